/*
 * Sends coil and register writes through the request pool and keeps the test window's coil numbers
 * in the project's ini file. A coil write either goes out with nobody waiting, or runs on a
 * CoilWriter thread held in one static slot that turns the answer into a CoilWriteResult for the
 * caller's callback. Register writes always go out unwatched to kBridgeUnit. readNumBits and
 * writeNumBits both use parseCoilText to decide which texts count as coil numbers.
 */
#include "link/coil_test.h"

#include <QFileInfo>

#include <optional>

#include "link/block_transfer.h"
#include "link/drive_frames.h"
#include "link/dump_thread_slot.h"
#include "link/link_state.h"
#include "link/request_pool.h"
#include "platform/ini_file.h"

namespace movra {

namespace {

const QString kSection = QStringLiteral("NumBits");

// Keys are 1-based: index 0 maps to "Edit1".
QString editKey(int i) { return QStringLiteral("Edit") + QString::number(i + 1); }

}  // namespace

namespace {

// Waits for one coil write's answer.
class CoilWriter : public DriveThread {
public:
    explicit CoilWriter(DriveRequest req) : req_(req) {}
    // Terminating and waiting here keeps the thread from outliving req_ and result.
    ~CoilWriter() override { TerminateAndWait(); }
    CoilWriteResult result;

protected:
    // The simulated cases are tested before the real ones, so an answer from the simulation is
    // never reported as confirmed by the drive.
    void Execute() override {
        movra::Event event(false, false);
        PoolAnswer a;
        const ExchangeOutcome o = exchangeRequest(req_, linkRow(), event, a, &terminateFlag());
        if (o == ExchangeOutcome::Refused) {
            result.text = QStringLiteral(u"Запрос не отправлен: нет связи с приводом");
        } else if (o == ExchangeOutcome::Stopped) {
            result.text = QStringLiteral(u"Ответ не дождались");
        } else if (a.RxLen != 0 && a.simulated) {
            // No drive was on the link: the simulation took the write.
            result.simulated = true;
            result.text = QStringLiteral(u"Записано в симуляцию микропрограммы: привод не на связи");
        } else if (a.simulated && a.refused()) {
            // The simulation refused, not a drive: none was on the link.
            result.simulated = true;
            result.refused = true;
            // The head is taken from the code-0 refusal text minus its last character. What
            // follows that head in ErrorText is the exception code; when the head is absent, the
            // whole ErrorText is used.
            const QString head = refusalText(0).chopped(1);  // "Отказ привода: исключение "
            const QString code = a.ErrorText.startsWith(head) ? a.ErrorText.mid(head.size()) : a.ErrorText;
            result.text = QStringLiteral(u"Отказ симуляции микропрограммы: исключение ") + code +
                          QStringLiteral(u" (привод не на связи)");
        } else if (a.RxLen != 0) {
            result.confirmed = true;
            result.text = QStringLiteral(u"Запись подтверждена приводом");
        } else if (a.refused()) {
            result.refused = true;
            result.text = a.ErrorText;
        } else if (const QString bad = a.answerFault(); !bad.isEmpty()) {
            result.text = QStringLiteral(u"Ошибка: ") + bad;
        } else if (!a.ErrorText.isEmpty()) {
            result.text = QStringLiteral(u"Ошибка: ") + a.ErrorText;
        } else {
            result.text = QStringLiteral(u"Ошибка: привод не ответил");
        }
    }

private:
    DriveRequest req_;
};

// A function-local static, built on first use and shared by every call.
DriveThreadSlot<CoilWriter>& coilWriter() {
    static DriveThreadSlot<CoilWriter> slot;
    return slot;
}

// While stopCoilWrite runs this is true, so a completion callback that runs meanwhile skips done.
bool dropOutcome = false;

}  // namespace

bool SendWriteCoil(std::uint16_t coil, std::uint16_t value, std::function<void(const CoilWriteResult&)> done) {
    const DriveRequest req = writeCoilRequest(linkState().DevAddr, coil, value);
    // Without a callback, the request is queued with a null event, the slot number is ignored, and
    // the function returns true even when the pool refused it.
    if (!done) {
        const LinkRow row = linkRow();
        QueueRequest(nullptr, req.txLen, req.rxExpected, req.bytes(), req.exactLen, req.acceptErr, row.timeoutMs,
                     row.addCRC);
        return true;
    }
    // Cleared before each start so that a new write reports its outcome.
    dropOutcome = false;
    return coilWriter().start(std::make_unique<CoilWriter>(req), [done = std::move(done)](CoilWriter& w) {
        if (!dropOutcome) done(w.result);
    });
}

bool coilWriteRunning() { return coilWriter().registered(); }

void stopCoilWrite() {
    // The flag is set around stop so an outcome delivered during it is dropped, then cleared so
    // the next write reports again.
    dropOutcome = true;
    coilWriter().stop();
    dropOutcome = false;
}

void SendWriteRegister(std::uint16_t reg, std::uint16_t value) {
    // Sent to the bridge unit on the row chosen by linkRow(true), whatever DevAddr is.
    const DriveRequest req = writeRegisterRequest(kBridgeUnit, reg, value);
    const LinkRow row = linkRow(true);
    QueueRequest(nullptr, req.txLen, req.rxExpected, req.bytes(), req.exactLen, req.acceptErr, row.timeoutMs,
                 row.addCRC);
}

bool parseCoilText(const QString& text, std::uint16_t* coil) {
    const QString t = text.trimmed();
    // At most four hex digits fit in 16 bits, so the cast below cannot truncate; for example "1A"
    // parses to 26.
    if (t.isEmpty() || t.size() > 4) return false;
    bool ok = false;
    const uint v = t.toUInt(&ok, 16);
    if (!ok) return false;
    *coil = static_cast<std::uint16_t>(v);
    return true;
}

CoilTexts readNumBits(const QString& iniPath, QStringList* damaged) {
    CoilTexts out;
    const bool exists = QFileInfo::exists(iniPath);
    // A missing file leaves every key at its default.
    const IniFile ini = exists ? IniFile(iniPath) : IniFile();
    for (int i = 0; i < kCoilEdits; ++i) {
        const std::optional<QString> stored = exists ? ini.value(kSection, editKey(i)) : std::nullopt;
        const QString text = stored ? stored->trimmed() : QString();
        std::uint16_t coil = 0;
        const bool ok = parseCoilText(text, &coil);
        // Defaults are 0-based: a bad Edit3 shows "2". Only keys present but unparsable are
        // reported in damaged; missing keys are not.
        out[static_cast<std::size_t>(i)] = ok ? text : QString::number(i);
        if (!ok && stored && damaged) *damaged << QStringLiteral("%1 = \"%2\"").arg(editKey(i), *stored);
    }
    return out;
}

bool writeNumBits(const QString& iniPath, const CoilTexts& opened, const CoilTexts& texts, QString* error) {
    // A missing file returns false without setting an error text.
    if (!QFileInfo::exists(iniPath)) return false;
    IniFile ini(iniPath);
    for (int i = 0; i < kCoilEdits; ++i) {
        // The window's edits hold hexadecimal digits: saved as typed, so
        // what opens next time is what was sent. An edit that still shows
        // what it opened with is no change (a default the file lacks, or
        // shows in place of a text that is no number), and neither is a
        // text that is no number.
        const QString text = texts[static_cast<std::size_t>(i)].trimmed();
        std::uint16_t coil = 0;
        // Texts equal to what the window opened with, and texts that are not coil numbers, leave
        // the file's key as it stands.
        if (text == opened[static_cast<std::size_t>(i)].trimmed() || !parseCoilText(text, &coil)) continue;
        ini.writeString(kSection, editKey(i), text);
    }
    // The error text is set only when saving fails.
    if (ini.save()) return true;
    if (error) *error = ini.errorString();
    return false;
}

}  // namespace movra
