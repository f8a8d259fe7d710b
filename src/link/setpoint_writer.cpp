#include "link/setpoint_writer.h"
#include "core/project_session.h"

#include <algorithm>

#include "core/project_model.h"
#include "core/project_settings.h"
#include "link/link_state.h"
#include "link/request_pool.h"
#include "link/scale_readers.h"
#include "link/setpoint_reader.h"
#include "platform/main_sink.h"
#include "platform/sync.h"

namespace movra {
namespace {

const QString kWriteDone = QStringLiteral(u"Запись успешна завершена");
const QString kPoolRefused = QStringLiteral(u"Проблемы сетевой службы");
const QString kVerifyFailed = QStringLiteral(u"Ошибка контроля записи");
const QString kNoAnswer = QStringLiteral(u"Не получен ответ от контроллера");
const QString kStopped = QStringLiteral(u"Запись прервана пользователем");
const QString kQueued = QStringLiteral(u"Идёт запись: значение будет записано после неё");
const QString kNotWritten = QStringLiteral(u"; не записаны: ");

QString valueLine(std::size_t index, std::uint16_t value) {
    return QString::number(index) + QLatin1Char(';') + QString::number(value);
}

// The high-word record of a 32-bit pair follows record i.
bool hasHighWord(const std::vector<TParam>& tbl, std::size_t i) {
    return i + 1 < tbl.size() && flgFormat(tbl[i + 1].FLGPRM) == 0;
}

// The TCP rows of the link table: answers must be exact and refusals are not accepted.
bool tcpRow() {
    const LinkState& ls = linkState();
    const int type = ls.TipProtocolConect;
    return (ls.TcpLinkUp && type == 1) || (ls.RtuTcpLinkUp && type == 2);
}

}  // namespace

TThreadWriteUstToControl::TThreadWriteUstToControl(bool byGroups, bool verify)
    : ByGroups(byGroups), Verify(verify), ResultText(kWriteDone) {
    const std::vector<TParam>& tbl = model().TblParam;
    for (std::size_t i = 0; i < tbl.size(); ++i) {
        if (tbl[i].Changed != 1) continue;
        Value v{i, tbl[i].ValNew, hasHighWord(tbl, i), 0};
        WorkList << valueLine(i, v.lo);
        if (v.pair) {
            v.hi = tbl[i + 1].ValNew;
            WorkList << QLatin1Char('+') + QString::number(v.hi);
        }
        Taken.push_back(v);
    }
}

TThreadWriteUstToControl::Outcome TThreadWriteUstToControl::exchange(const DriveRequest& request,
                                                                      std::uint32_t* values) {
    DriveRequest req = request;
    const std::uint8_t function = req.data[1];
    const bool isRead = function == fn::ReadRegisters;
    const LinkRow row = linkRow();
    if (tcpRow()) {
        // A write the drive refuses comes back as an exception: accepted, so the
        // engineer reads why ("Неверные данные") rather than "no answer".
        req.exactLen = true;
        req.acceptErr = !isRead;
    } else if (!isRead) {
        // On the serial row a refusal of the drive comes back as an accepted answer.
        req.exactLen = false;
        req.acceptErr = true;
    }
    movra::Event event(false, false);
    const int slot = QueueRequest(&event, req.txLen, req.rxExpected, req.bytes(), req.exactLen, req.acceptErr,
                                  row.timeoutMs, row.addCRC);
    if (slot == 0) {
        ResultText = kPoolRefused;
        return Outcome::NotSent;
    }
    while (!event.wait(Millis(100))) {
        if (Terminated()) {
            ReleaseRequest(slot);
            return Outcome::NoAnswer;
        }
    }
    const PoolAnswer a = ReadAnswer(slot);
    ReleaseRequest(slot);
    if (a.RxLen == 0) {
        // A damaged answer or one not this request's is told as what it was,
        // not as a silence; either way the drive may have taken the value.
        const QString fault = a.answerFault();
        if (isRead) ResultText = fault.isEmpty() ? kVerifyFailed : kVerifyFailed + QStringLiteral(u": ") + fault;
        else ResultText = fault.isEmpty() ? kNoAnswer : fault;
        return Outcome::NoAnswer;
    }
    const std::uint8_t answerFn = a.Rx[1];
    if (answerFn == 0x86 || answerFn == 0x90) {
        ResultText = writeExceptionText(a.Rx[2]);
        return Outcome::Refused;
    }
    if (answerFn == fn::WriteRegister || answerFn == fn::WriteRegisters) return Outcome::Answered;
    if (answerFn == fn::ReadRegisters) {
        const int n = req.data[5];
        // Address, function, byte count and the registers; a CRC only where the
        // request carried one (Modbus TCP answers have none).
        const std::uint32_t need = static_cast<std::uint32_t>(3 + 2 * n + (row.addCRC ? 2 : 0));
        if (a.RxLen < need) {
            ResultText = kVerifyFailed;
            return Outcome::NoAnswer;
        }
        for (int i = 0; i < n && values; ++i)
            values[i] = a.word(i);
        return Outcome::Answered;
    }
    // An answer of another kind (a refused read-back among them) says nothing
    // of what the drive now holds.
    if (isRead) ResultText = kVerifyFailed;
    return Outcome::NoAnswer;
}

void TThreadWriteUstToControl::Execute() {
    const PollingOperationGuard polling;
    while (!WorkList.isEmpty() && !Terminated()) {
        const QString line = WorkList.first();
        const int semi = line.indexOf(QLatin1Char(';'));
        const int i = line.left(semi).toInt();
        const std::uint32_t v = line.mid(semi + 1).toUInt();
        const std::vector<TParam>& tbl = model().TblParam;
        if (i < 0 || static_cast<std::size_t>(i) >= tbl.size()) break;
        const std::uint16_t reg = ByGroups ? groupRegister(tbl[static_cast<std::size_t>(i)].IDGR,
                                                           tbl[static_cast<std::size_t>(i)].IDPRM)
                                           : linearRegister(i);
        const std::uint8_t addr = linkState().DevAddr;
        const bool pair = WorkList.size() > 1 && WorkList.at(1).startsWith(QLatin1Char('+'));
        const std::uint32_t w = pair ? WorkList.at(1).mid(1).toUInt() : 0;
        const DriveRequest write = pair ? writeTwoRegistersRequest(addr, reg, (w << 16) | v)
                                        : writeRegisterRequest(addr, reg, static_cast<std::uint16_t>(v));
        const Value value{std::size_t(i), std::uint16_t(v), pair, std::uint16_t(w)};
        // A write sent without a confirmation may still be carried out (a
        // drive that answers late, a link lost after the request left): its
        // value is unknown. A refusal or a request never sent leaves the old one.
        const Outcome wrote = exchange(write, nullptr);
        if (wrote != Outcome::Answered) {
            if (wrote == Outcome::NoAnswer) Unconfirmed.push_back(value);
            // The drive's "wrong data" alone does not say which value, nor
            // the likely cause: a value past the limits the drive holds.
            if (wrote == Outcome::Refused && ResultText == writeExceptionText(3))
                ResultText += QStringLiteral(u": привод не принял значение %1 уставки %2 (вне ее пределов в приводе?)")
                                  .arg(pair ? QString::number((w << 16) | v) : QString::number(v),
                                       tbl[static_cast<std::size_t>(i)].Name.isEmpty()
                                           ? QStringLiteral(u"№%1").arg(i)
                                           : tbl[static_cast<std::size_t>(i)].Name);
            break;
        }
        clock().sleepFor(Millis(10));
        if (Verify) {
            std::uint32_t got[2] = {0, 0};
            if (exchange(readRegistersRequest(addr, reg, pair ? 2 : 1), got) != Outcome::Answered) {
                // The read-back's own words, with what came in its place.
                if (!ResultText.startsWith(kVerifyFailed)) ResultText = kVerifyFailed;
                Unconfirmed.push_back(value);
                break;
            }
            const bool same = pair ? (got[0] + got[1] * 65536u == v + w * 65536u) : got[0] == v;
            if (!same) {
                // The drive answered with what it holds: that value is read.
                ResultText = kVerifyFailed;
                ReadBack.push_back(Value{std::size_t(i), std::uint16_t(got[0]), pair, std::uint16_t(got[1])});
                break;
            }
        }
        Confirmed.push_back(value);
        WorkList.removeFirst();
        if (!WorkList.isEmpty() && WorkList.first().startsWith(QLatin1Char('+'))) WorkList.removeFirst();
    }
    if (Terminated()) ResultText = kStopped;
}

// ---------------------------------------------------------------------------

SetpointWriterState& setpointWriter() {
    static SetpointWriterState s;
    return s;
}

namespace {
// What a project reset clears: the running write and its outcome. The
// window's hook is installed once at start-up and outlives every project.
void resetWriterKeepingHook() {
    SetpointWriterState& s = setpointWriter();
    if (s.thread) {
        s.thread->Terminate();
        s.thread->WaitFor();
        s.thread.reset();
    }
    s.WriteUstMode = 0;
    s.Queued = false;
    s.QueuedMode = 0;
    s.LastResultText.clear();
}
}  // namespace

void resetSetpointWriter() {
    resetWriterKeepingHook();
    setpointWriter().ShowResult = nullptr;
}

namespace {
// The end handler, on the main thread once the writer has ended: true when
// every value it took was written. Only a value the drive confirmed becomes
// the drive's (or the file's); a mark whose value the writer took goes either
// way; a mark set or changed while the writer ran stays for the next round.
bool writerEnded(int mode) {
    SetpointWriterState& s = setpointWriter();
    if (!s.thread) return false;
    TThreadWriteUstToControl& t = *s.thread;
    const bool written = t.WorkList.isEmpty() && t.ResultText == kWriteDone;
    s.LastResultText = t.ResultText;
    std::vector<TParam>& tbl = model().TblParam;
    const bool toFile = mode != 0;
    const auto sameAsMark = [&tbl](const TThreadWriteUstToControl::Value& v) {
        return v.index < tbl.size() && tbl[v.index].ValNew == v.lo &&
               (!v.pair || (v.index + 1 < tbl.size() && tbl[v.index + 1].ValNew == v.hi));
    };
    // A value the drive confirmed, or gave back in place of the one written,
    // is the drive's.
    const auto takeDriveValue = [&tbl, toFile](const TThreadWriteUstToControl::Value& v) {
        if (v.index >= tbl.size()) return;
        tbl[v.index].ValDrive = v.lo;
        if (v.pair && v.index + 1 < tbl.size()) tbl[v.index + 1].ValDrive = v.hi;
        markSetpointValueConfirmed(int(v.index));
        if (!toFile) return;
        // The file editor's image value follows the drive's word by the base
        // reader's rule (a based setpoint's register is in its base's units).
        // A word with no image rule of its own (no setpoint) is taken as it
        // is; a based word whose base value is not known leaves the image as
        // it was (its base's units are no image word), and the file editor
        // then says its value is not known.
        if (const std::optional<std::uint16_t> image = zavSetImage(tbl[v.index], v.lo)) tbl[v.index].ValFile = *image;
        else if (flgBase(tbl[v.index].FLGPRM) == 0) tbl[v.index].ValFile = v.lo;
        if (v.pair && v.index + 1 < tbl.size()) tbl[v.index + 1].ValFile = v.hi;
    };
    for (const TThreadWriteUstToControl::Value& v : t.Confirmed) takeDriveValue(v);
    for (const TThreadWriteUstToControl::Value& v : t.ReadBack) takeDriveValue(v);
    // Sent and not confirmed: neither the old value nor the new one is known.
    for (const TThreadWriteUstToControl::Value& v : t.Unconfirmed)
        if (v.index < tbl.size()) markSetpointValueUnconfirmed(int(v.index), t.ResultText);
    for (const TThreadWriteUstToControl::Value& v : t.Taken)
        if (sameAsMark(v)) tbl[v.index].Changed = 0;
    s.thread.reset();
    mainSink().post(WM_UstWritten, 0, 0);
    return written;
}

// The names of the marked parameters, and their marks taken off: the edits a
// failed write leaves unwritten.
QString dropMarks() {
    QStringList names;
    for (TParam& p : model().TblParam) {
        if (p.Changed != 1) continue;
        p.Changed = 0;
        names << p.Name;
    }
    return names.join(QStringLiteral(", "));
}

bool anyMarked() {
    const std::vector<TParam>& tbl = model().TblParam;
    return std::any_of(tbl.begin(), tbl.end(), [](const TParam& p) { return p.Changed == 1; });
}

}  // namespace

bool StartWriteUstToControl(int mode) {
    SetpointWriterState& s = setpointWriter();
    if (s.thread) {
        // Called from the running write's wait: the marks wait for their own round.
        s.Queued = true;
        s.QueuedMode = mode;
        const int running = s.WriteUstMode.exchange(mode);
        if (s.ShowResult) s.ShowResult(kQueued);
        s.WriteUstMode = running;
        return false;
    }
    bool ok = true;
    bool wrote = false;
    while (anyMarked()) {
        if (!ok) {
            // Edits made while a write that failed ran are not sent after it.
            s.LastResultText += kNotWritten + dropMarks();
            break;
        }
        if (wrote) {
            // A further round only for the edits queued while this one ran.
            if (!s.Queued) break;
            mode = s.QueuedMode;
            s.Queued = false;
        }
        s.thread = std::make_unique<TThreadWriteUstToControl>(mode == 0 ? projectSettings().ReadGroup : false, true);
        s.WriteUstMode = mode;
        s.thread->Start();
        s.thread->WaitFor(true);
        ok = writerEnded(mode);
        wrote = true;
    }
    s.Queued = false;
    if (wrote && s.ShowResult) s.ShowResult(s.LastResultText);
    return ok;
}

bool setpointWriteRunning() { return static_cast<bool>(setpointWriter().thread); }

QString setpointWriteQueuedText() { return kQueued; }

void StopWriteUstToControl() {
    SetpointWriterState& s = setpointWriter();
    if (s.thread) s.thread->Terminate();
}

namespace {
const ProjectStateRegistrar kSetpointWriterUnit{"link.setpointWriter", session_order::SetpointWriter,
                                                resetWriterKeepingHook, [] {
                                                    const SetpointWriterState& s = setpointWriter();
                                                    return !s.thread && s.WriteUstMode == 0 &&
                                                           s.LastResultText.isEmpty();
                                                }};
}  // namespace

HookList hookList(const SetpointWriterState& s) {
    return {
        requiredHook("ShowResult", s.ShowResult),
    };
}

}  // namespace movra
