/*
 * Reads two kinds of scale data from the drive on worker threads: each parameter's decimal power
 * and unit through batched 0x67 requests, repeated on a period, and the table of 15 base values
 * through one file read. The base reader's end handler either hands a complete table to the
 * project model and rescales every setpoint's image value, or drops the drive's table, zeroes
 * BaseSpoValue and warns. All state lives in one static ScaleState: the two reader slots, the main
 * window's hooks, and the drive's table tagged with the link session and base-table write count it
 * was read under. driveBaseTable gives the table only while both tags still match LinkState. Reset
 * paths stop both readers before touching the state.
 */
#include "link/scale_readers.h"
#include "core/project_session.h"

#include <algorithm>
#include <cmath>

#include "core/project_file.h"
#include "core/project_model.h"
#include "core/shell_services.h"
#include "link/block_transfer.h"
#include "link/drive_frames.h"
#include "link/link_state.h"
#include "link/request_pool.h"
#include "link/setpoint_reader.h"
#include "platform/delphi_numerics.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"

namespace movra {

static_assert(kBaseCount == BaseSlotCount, "the base table fills the model's base slots");

namespace {

// At most this many requests of one cycle wait at a time (the outstanding
// list holds 65 entries).
constexpr std::size_t kMaxOutstanding = 64;
// The least time a refused request is offered again before the reader gives up.
constexpr int kMinRefusalWaitMs = 1000;


// Protocol types 1 and 2 count as TCP links; on them Execute adds 20 ms to each period.
bool onTcpLink() {
    const int t = linkState().TipProtocolConect;
    return t == 1 || t == 2;
}

// The base reader's end handler: the bases and the rescale from a complete
// table only.
void baseReaderEnded(TThread_ReadBase& t) {
    // takeDriveBaseTable must come first: rescaleZavSet reads the BaseSpoValue it has just filled.
    ScaleState& s = scaleState();
    if (t.complete()) {
        takeDriveBaseTable(t.bases());
        rescaleZavSet();
        return;
    }
    // The bases of a drive read earlier (before a reconnection, maybe another
    // drive) are not this drive's: the netlist's bases serve, as at a fresh start.
    model().BaseSpoValue.fill(0);
    s.driveBases.reset();
    // A stopped read leaves failure empty, so the generic text keeps driveBaseTableMissingText
    // from showing an empty reason.
    s.driveBasesFailure = t.failure().isEmpty() ? QStringLiteral(u"нет полного ответа привода") : t.failure();
    QString text =
        QStringLiteral(u"Таблица базовых величин не прочитана из привода: значения Base и уставки не пересчитаны.");
    if (!t.failure().isEmpty()) text += QLatin1Char('\n') + t.failure();
    dialogs().messageBox(text, projectCaption(), mb::IconWarning);
}

}  // namespace

// ---------------------------------------------------------------------------

std::vector<PowUnitBatch> powUnitBatches(int length, int maxPerRead, const std::function<int(int)>& formatOf) {
    // Example: length 10, maxPerRead 4, formatOf(4) == 0 gives {0,3}, {3,4}, {7,3} when
    // formatOf(7) is not 0. The n > 1 guard keeps every batch at least one long, so s always
    // advances while maxPerRead is at least 1.
    std::vector<PowUnitBatch> out;
    int s = 0;
    while (s < length) {
        int n = std::min(maxPerRead, length - s);
        if (s + n < length && n > 1 && formatOf(s + n) == 0) --n;
        out.push_back({std::uint16_t(s), std::uint8_t(n)});
        s += n;
    }
    return out;
}

// The answer's pairs follow its byte count at offset 3, one power byte then one unit byte per
// parameter, in the order of the batch.
QString storePowersUnits(const PowUnitBatch& batch, const std::uint8_t* answer, std::uint32_t answerLen) {
    ProjectModel& m = model();
    const std::size_t units = m.TblEdIzm.size();
    // The pairs the answer holds: its byte count, within what arrived.
    const int held = answerLen >= 3 ? int(std::min<std::uint32_t>(answer[2], answerLen - 3) / 2) : 0;
    for (int j = 0; j < batch.count && j < held; ++j) {
        const std::size_t idx = std::size_t(batch.first) + std::size_t(j);
        // A batch reaching past the parameter table stops storing there.
        if (idx >= m.TblParam.size()) break;
        // A parameter without the run-time flag keeps its earlier entry; its pair in the answer is
        // skipped.
        if (!flgVarPowUnit(m.TblParam[idx].FLGPRM)) continue;
        const int power = answer[3 + 2 * j], unit = answer[4 + 2 * j];
        // Accepted ranges are power 0..15 and unit 0..units; a unit equal to the table's length
        // passes.
        const bool badUnit = std::size_t(unit) > units, badPower = power > 15;
        // Pairs before the bad one stay stored; the rest of this answer is not read.
        if (badUnit || badPower) {
            QString text = QStringLiteral(u"Неверные данные для параметра ") + m.TblParam[idx].Name + QStringLiteral("!");
            if (badUnit) text += QStringLiteral(u" Код единицы измерения - ") + QString::number(unit) + QStringLiteral(".");
            if (badPower) text += QStringLiteral(u" Степень - ") + QString::number(power);
            return text;
        }
        // The table is grown to TblParam's size on the first store, so idx is always in range
        // below.
        if (m.TblPrmUnitPow.size() < m.TblParam.size()) m.TblPrmUnitPow.resize(m.TblParam.size());
        m.TblPrmUnitPow[idx].Pow = power;
        m.TblPrmUnitPow[idx].Unit = unit;
    }
    return {};
}

// A period of 0 or less makes one cycle only. A false Pause (termination) ends the thread.
void TThreadReadVariableParams::Execute() {
    const PollingOperationGuard polling;  // the TCP link supervision waits meanwhile
    while (!Terminated()) {
        if (!cycle()) return;
        if (periodMs_ <= 0) return;
        if (onTcpLink()) Pause(20);
        if (!Pause(periodMs_)) return;
    }
}

// Queues up to kMaxOutstanding requests, then flush waits for all their events, stores the answers
// in batch order and frees every slot. The next requests go out only after that.
bool TThreadReadVariableParams::cycle() {
    struct Outstanding {
        std::unique_ptr<movra::Event> event;
        int slot = 0;
        PowUnitBatch batch;
    };
    std::vector<Outstanding> outstanding;
    bool bad = false;
    auto flush = [&] {
        std::vector<movra::Event*> events;
        for (const Outstanding& o : outstanding) events.push_back(o.event.get());
        bool all = true;
        // Waits in 100 ms steps so termination is seen. A terminated wait stores nothing but still
        // frees the slots.
        while (!waitAll(events, Millis(100)))
            if (Terminated()) {
                all = false;
                break;
            }
        if (all && !Terminated() && !bad) {
            for (const Outstanding& o : outstanding) {
                const PoolAnswer a = ReadAnswer(o.slot);
                // An unanswered request leaves its parameters' previous powers and units.
                if (a.RxLen == 0) continue;
                const QString text = storePowersUnits(o.batch, a.Rx.data(), a.RxLen);
                if (!text.isEmpty()) {
                    // The box waits for the main thread unless the terminate flag is raised. After
                    // bad data no further answer of this cycle is stored.
                    messageBoxFromAnyThread(text, projectCaption(), mb::IconError, &terminateFlag());
                    bad = true;
                    break;
                }
            }
        }
        {
            // Slots are freed under the pool's lock even when storing was skipped, so a cycle
            // never leaves requests held.
            std::lock_guard lock(requestPool().PoolLock);
            for (const Outstanding& o : outstanding) ReleaseRequest(o.slot);
        }
        outstanding.clear();
    };

    // Termination during the opening pause ends the thread without a request.
    if (!Pause(scaleState().cyclePauseMs)) return false;
    const std::vector<TParam>& tbl = model().TblParam;
    const auto batches = powUnitBatches(int(tbl.size()), maxRegistersPerRead(), [&tbl](int i) {
        // Indices past the table report format 1, so a batch is never shortened there.
        return std::size_t(i) < tbl.size() ? int(tbl[std::size_t(i)].FLGPRM & flg::FormatMask) : 1;
    });
    std::size_t k = 0;
    int refusedMs = 0;
    while (k < batches.size() && !Terminated() && !bad) {
        const PowUnitBatch& b = batches[k];
        DriveRequest req = readPowersUnitsRequest(linkState().DevAddr, b.first, b.count);
        const LinkRow row = linkRow();
        Outstanding o;
        o.event = std::make_unique<movra::Event>(false, false);
        o.batch = b;
        // A slot of 0 means the pool refused the request.
        o.slot = QueueRequest(o.event.get(), req.txLen, req.rxExpected, req.bytes(), true, false, row.timeoutMs, row.addCRC);
        if (o.slot == 0) {
            // Refused: free this cycle's answered requests, or wait a little, then retry the same batch.
            // With nothing of its own outstanding the refusal is not the reader's to wait out for
            // ever: it ends once the request's own time-out has passed.
            if (!outstanding.empty()) {
                flush();
            } else if (refusedMs >= std::max<int>(int(row.timeoutMs), kMinRefusalWaitMs)) {
                refused_ = true;
                return false;
            } else {
                Pause(10);
                refusedMs += 10;
            }
            continue;
        }
        // The wait is counted per batch: an accepted request starts the next batch's wait from
        // zero.
        refusedMs = 0;
        outstanding.push_back(std::move(o));
        ++k;
        // Flushing at 64 keeps the cycle within the pool's outstanding list.
        if (outstanding.size() >= kMaxOutstanding) flush();
    }
    if (!outstanding.empty()) flush();
    if (bad) return false;
    // The grid refresh is sent only after a cycle that ended with no bad data and no termination.
    if (!Terminated()) sendToMainWindow(WM_RefreshDebugGrid, 1, 0, &terminateFlag());
    return true;
}

// ---------------------------------------------------------------------------

bool takeBaseValues(const std::uint8_t* answer, std::uint32_t answerLen, std::array<std::uint16_t, kBaseCount>& bases) {
    // Address, function, file, offset (4), byte count, then 30 data bytes.
    if (!answer || answerLen < 8 + 2 * kBaseCount) return false;
    // Each base is big-endian. Example: bytes 0x01, 0x2C give 300. The length check needs 8 + 30 =
    // 38 bytes.
    for (int i = 0; i < kBaseCount; ++i)
        bases[std::size_t(i)] = std::uint16_t(answer[8 + 2 * i] << 8 | answer[9 + 2 * i]);
    return true;
}

void TThread_ReadBase::Execute() {
    const PollingOperationGuard polling;  // the TCP link supervision waits meanwhile
    // Both are cleared so a reused reader never reports an earlier run's result.
    complete_ = false;
    failure_.clear();
    movra::Event event(false, false);
    PoolAnswer a;
    const ExchangeOutcome o = exchangeRequest(readFileRequest(linkState().DevAddr, drivefile::BaseTable, 1, kBaseCount),
                                              linkRow(), event, a, &terminateFlag());
    // A stopped exchange sets neither the bases nor a failure.
    if (o == ExchangeOutcome::Stopped) return;
    if (o == ExchangeOutcome::Answered && takeBaseValues(a.Rx.data(), a.RxLen, bases_)) complete_ = true;
    else if (o == ExchangeOutcome::Refused || a.RxLen == 0) failure_ = exchangeFailureText(o, a);
    else failure_ = QStringLiteral(u"Неверный ответ привода: таблица короче 15 базовых величин");
}

std::uint16_t scaledZavSet(std::uint16_t curr, std::uint16_t base) {
    if (base == 0) return curr;
    // Rounding the tenfold value and dividing by 10 keeps one decimal before Trunc. Example: curr
    // 1, base 3 gives 13653.33, rounded 13653, then 1365.3, then 1365. A curr of 1000 with a base
    // of 2000 gives 2048.
    const double scaled = double(Round(double(curr) / double(base) * 4096.0 * 10.0)) / 10.0;
    const std::int64_t v = Trunc(scaled);
    // A curr above its base scales past 4096. Example: curr 65535 with base 1 gives about 268
    // million, held at 65535.
    return std::uint16_t(std::clamp<std::int64_t>(v, 0, 65535));
}

std::optional<std::uint16_t> zavSetImage(const TParam& p, std::uint16_t word) {
    if (!p.Kind.contains(QStringLiteral("UST"))) return std::nullopt;
    const int b = flgBase(p.FLGPRM);
    // Base index b is 1-based: BaseSpoValue[b - 1] serves it, and 0 means the register is taken as
    // it is.
    if (b == 0) return word;
    const ProjectModel& m = model();
    if (b > kBaseCount || std::size_t(b) > m.BaseSpoValue.size()) return std::nullopt;
    const std::uint16_t base = m.BaseSpoValue[std::size_t(b - 1)];
    if (base == 0) return std::nullopt;
    return scaledZavSet(word, base);
}

// Parameters whose image is none keep ValFile as it was.
void rescaleZavSet() {
    for (TParam& p : model().TblParam)
        if (const std::optional<std::uint16_t> v = zavSetImage(p, p.ValDrive)) p.ValFile = *v;
}

// ---------------------------------------------------------------------------

ScaleState& scaleState() {
    static ScaleState s;
    return s;
}

// Both readers stop before the whole state, their slots included, is replaced by a default one.
void resetScaleState() {
    StopReadVariableParams();
    StopReadBase();
    scaleState() = ScaleState{};
}

QString powersUnitsNotReadText() {
    return QStringLiteral(u"Степени и единицы измерения параметров не прочитаны из привода: запросы не приняты "
                          u"(нет связи с приводом и не включена отладка, или очередь запросов занята).");
}

bool StartReadVariableParams(int periodMs) {
    return scaleState().powersReader.start(std::make_unique<TThreadReadVariableParams>(periodMs),
                                           [](TThreadReadVariableParams& t) {
                                               // The end handler tells a refused reader's failure,
                                               // then runs the CheckConcurrentPolling hook when one
                                               // is set.
                                               if (t.refused())
                                                   dialogs().messageBox(powersUnitsNotReadText(), projectCaption(),
                                                                        mb::IconWarning);
                                               if (scaleState().CheckConcurrentPolling) scaleState().CheckConcurrentPolling();
                                           });
}
void WaitReadVariableParams() { scaleState().powersReader.wait(); }
void StopReadVariableParams() { scaleState().powersReader.stop(); }
bool variableParamsReaderRegistered() { return scaleState().powersReader.registered(); }

void overrideDriveBaseAnswer(const std::optional<std::array<std::uint16_t, kBaseCount>>& bases) {
    scaleState().basesAnswerOverride = bases;
}

std::optional<std::array<std::uint16_t, kBaseCount>> ReadDriveBases(QString* failure) {
    // With an override no thread runs and the failure text is left untouched.
    if (const auto& o = scaleState().basesAnswerOverride) return o;
    // A local reader has no end handler: its table reaches only the caller, never ScaleState or
    // the model.
    TThread_ReadBase reader;
    reader.Start();
    // The caller's window waits for the answer: its clicks wait too.
    reader.WaitFor(false);
    if (failure) *failure = reader.failure();
    if (!reader.complete()) return std::nullopt;
    return reader.bases();
}

void takeDriveBaseTable(const std::array<std::uint16_t, kBaseCount>& bases) {
    ScaleState& s = scaleState();
    // The session and write count are taken with the table, so a later reconnection or base-table
    // write hides it from driveBaseTable.
    s.driveBases = bases;
    s.driveBasesSession = linkState().LinkSession;
    s.driveBasesWrites = linkState().BaseTableWrites;
    s.driveBasesFailure.clear();
    ProjectModel& m = model();
    // Only the slots both tables have are copied.
    for (std::size_t i = 0; i < bases.size() && i < m.BaseSpoValue.size(); ++i) m.BaseSpoValue[i] = bases[i];
}

void forgetDriveBaseTable(const QString& failure) {
    ScaleState& s = scaleState();
    s.driveBases.reset();
    s.driveBasesFailure = failure.isEmpty() ? QStringLiteral(u"нет полного ответа привода") : failure;
}

std::optional<std::array<std::uint16_t, kBaseCount>> driveBaseTable() {
    const ScaleState& s = scaleState();
    const LinkState& ls = linkState();
    if (!s.driveBases || s.driveBasesSession != ls.LinkSession || s.driveBasesWrites != ls.BaseTableWrites)
        return std::nullopt;
    return s.driveBases;
}

QString driveBaseTableMissingText() {
    const ScaleState& s = scaleState();
    QString text = QStringLiteral(u"базы привода не прочитаны");
    // A stale session is told before a later write, and a recorded failure only when neither
    // applies.
    if (s.driveBases && s.driveBasesSession != linkState().LinkSession)
        text += QStringLiteral(u" (прочитанные относятся к связи до переподключения или до перерыва в ответах привода)");
    else if (s.driveBases && s.driveBasesWrites != linkState().BaseTableWrites)
        text += QStringLiteral(u" (таблица баз записана в привод после того, как была прочитана)");
    else if (!s.driveBasesFailure.isEmpty())
        text += QStringLiteral(u" (") + s.driveBasesFailure + QLatin1Char(')');
    return text;
}

bool readDriveBaseTable() {
    // Going through the slot runs baseReaderEnded, so the model and rescale follow this read as
    // after any other.
    if (!StartReadBase()) return false;
    WaitReadBase();
    return driveBaseTable().has_value();
}

bool StartReadBase() { return scaleState().baseReader.start(std::make_unique<TThread_ReadBase>(), &baseReaderEnded); }
void WaitReadBase() { scaleState().baseReader.wait(); }
void StopReadBase() { scaleState().baseReader.stop(); }
bool baseReaderRegistered() { return scaleState().baseReader.registered(); }


namespace {
// The readers; the values they read live in the project model, and the link
// checks are the main window's wiring and stay.
const ProjectStateRegistrar kScaleReadersUnit{
    "link.scaleReaders", session_order::ScaleReaders,
    [] {
        // The project-state reset stops both readers before dropping the drive's table. Its check
        // passes only with neither reader registered and no table held.
        StopReadVariableParams();
        StopReadBase();
        // The project's model drops the bases it held (BaseSpoValue): the
        // drive's table is read again before a based value is written.
        scaleState().driveBases.reset();
        scaleState().driveBasesFailure.clear();
    },
    [] { return !variableParamsReaderRegistered() && !baseReaderRegistered() && !scaleState().driveBases; }};
}  // namespace

// Both main-window hooks are listed as required for the start-up check.
HookList hookList(const ScaleState& s) {
    return {
        requiredHook("CheckEthernet", s.CheckEthernet),
        requiredHook("CheckConcurrentPolling", s.CheckConcurrentPolling),
    };
}

}  // namespace movra
