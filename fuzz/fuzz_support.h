#pragma once
// What every harness needs once per process: a core application, a program
// folder of its own, the pinned workstation settings, and dialogs and a sink
// that keep nothing between inputs.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace movra::fuzz {

// Idempotent; call at the top of LLVMFuzzerTestOneInput.
void init();
// Forgets the dialog records of the previous input.
void clearRecords();
// The messages shown for the current input so far.
QStringList messages();
// A scratch folder for this process.
QString scratchDir();
// Writes bytes to scratchDir()/name and returns its path.
QString writeScratch(const QString& name, const QByteArray& bytes);

inline QByteArray bytesOf(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Reads a workbook as the program's imports do: the first sheet as the message
// workbook reads it, then every sheet (up to 20) found by position and by
// name, a block from (row0, col0) of each; checks that every cell lies in the
// block asked for and a sheet name finds a sheet no later than its own.
void walkWorkbook(const QString& path, int row0, int col0);

// Aborts (a crash libFuzzer reports) when a property of the output fails.
[[noreturn]] void fail(const char* what);
#define FUZZ_CHECK(cond) \
    do {                 \
        if (!(cond)) ::movra::fuzz::fail(#cond); \
    } while (0)

}  // namespace movra::fuzz
