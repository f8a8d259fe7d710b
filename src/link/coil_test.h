#pragma once
// The coil and register test: two writers that queue a request without an
// event and never look at the answer (function 0x05 to the drive, function
// 0x06 to the bridge at unit 254), and the eight coil numbers the test window
// keeps in [NumBits] of <project>.ini.
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

namespace movra {

constexpr int kCoilEdits = 8;
using CoilTexts = std::array<QString, kCoilEdits>;

// What became of one coil write, in the test window's words.
struct CoilWriteResult {
    bool confirmed = false;  // the drive echoed the write
    bool refused = false;    // it answered with an exception
    bool simulated = false;  // no drive was on the link: the simulation answered
    QString text;
};

// SendWriteCoil: queues 0x05 (coil, value) for DevAddr on the current link
// row. Without `done` nobody waits and the pool frees the slot once the
// exchange completed (always true). With `done`, a thread of its own waits
// for the answer and `done` gets the outcome on the main thread; false, with
// nothing sent, while an earlier write still waits.
bool SendWriteCoil(std::uint16_t coil, std::uint16_t value,
                   std::function<void(const CoilWriteResult&)> done = {});
// A coil write still waits for its answer.
bool coilWriteRunning();
// Waits for a running coil write and drops its outcome (window closed, tests).
void stopCoilWrite();
// SendWriteRegister: queues 0x06 (register, value) for unit 254 on the serial
// row whatever the link (CRC unless a Modbus TCP link is up, 5000 ms).
void SendWriteRegister(std::uint16_t reg, std::uint16_t value);

// A coil number as the test window's edits hold it: 1..4 hexadecimal digits.
bool parseCoilText(const QString& text, std::uint16_t* coil);
// The value a send button writes: 0 or 0xFF00.
constexpr std::uint16_t coilValue(bool on) { return on ? 0xFF00 : 0x0000; }

// [NumBits] Edit1..Edit8 as the window shows them: the coil number's text as
// it was typed (1..4 hexadecimal digits; older files hold the same digits),
// default N - 1; the defaults when the file does not exist, and for a key
// that holds no coil number (named in *damaged: `Edit2 = "XYZ"`; the file
// keeps it as it stands).
CoilTexts readNumBits(const QString& iniPath, QStringList* damaged = nullptr);
// Writes into [NumBits] the edits the user changed: a text that differs from
// what the window opened with (`opened`) and is a coil number, as typed
// ("1A" stays "1A"). Every other key stays as the file has it now (another
// program's value included), and so do the section's comments and other
// keys; nothing changed, nothing is written. False when there is no file or
// it could not be written.
bool writeNumBits(const QString& iniPath, const CoilTexts& opened, const CoilTexts& texts, QString* error = nullptr);

}  // namespace movra
