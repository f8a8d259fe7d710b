/*
 * Reads every parameter's current value from the drive on a worker thread, and tracks for each
 * parameter whether its value is fresh, old, refused, never read or unconfirmed. In group mode,
 * buildReadGroupLists and groupReadBatches turn the parameter table into runs of consecutive
 * registers; linear mode slices the table by index instead. A cycle queues each read through
 * queueRead, flush waits for the answers in bulk, and store writes ValDrive and records the
 * outcome through markRead. All findings live in the one SetpointReaderState, under refreshMutex:
 * the reader writes it and the window's query functions read it. Only reapSetpointReader, on the
 * main thread, destroys the thread object, either from the posted end handler or after
 * StopReadUstFromControll or WaitReadUstFromControll.
 */
#include "link/setpoint_reader.h"
#include "core/project_session.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <thread>
#include <numeric>

#include "core/project_model.h"
#include "core/project_settings.h"
#include "link/drive_frames.h"
#include "link/link_state.h"
#include "link/request_pool.h"
#include "platform/delphi_numerics.h"
#include "platform/main_sink.h"

namespace movra {
namespace {

// The outstanding list holds 65 entries; one wait takes at most 64 events.
constexpr std::size_t kLinearFlushAt = 64;
// Group mode reads at most 61 runs before it waits for them.
constexpr std::size_t kGroupFlushAt = 61;
// Linear register addresses carry a 14-bit index.
constexpr int kMaxLinearCount = 0x4000;

// Only these format codes count as 32-bit; the table record right after such a parameter, with
// format 0, holds its high word.
bool is32BitFormat(int f) { return f == 6 || f == 7 || f == 8 || f == 9 || f == 13 || f == 15 || f == 18; }

// Pads to at least two digits, so 5 gives "05" and 127 gives "127"; the lists are sorted and
// searched by this text.
QString numberText(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Turns the padded text back into the number; text that does not parse gives 0.
int numberOf(const ReadGroupEntry& e) { return StrToIntDef(e.number, 0); }

// Register j lies inside the answer (its data before the CRC).
bool answerHolds(const PoolAnswer& a, int j) { return static_cast<std::uint32_t>(4 + 2 * j) < a.RxLen; }

}  // namespace

ReadGroupLists buildReadGroupLists() {
    ReadGroupLists groups;
    const std::vector<TParam>& tbl = model().TblParam;
    for (std::size_t i = 0; i < tbl.size(); ++i) {
        const TParam& p = tbl[i];
        // Records with neither a group nor a number are in no list at all.
        if (p.IDGR == NoGroup && p.IDPRM == NoNumber) continue;
        // Groups beyond 99 have no list, and a number above 127 no register of its group.
        if (p.IDGR >= kReadGroups || p.IDPRM > 127) continue;
        ReadGroupEntry e;
        e.number = numberText(p.IDPRM);
        e.index = static_cast<int>(i);
        const int f = flgFormat(p.FLGPRM);
        // A 32-bit parameter counts for 2 words only when a format-0 record follows it; otherwise
        // it counts for none.
        if (is32BitFormat(f)) e.words = (i + 1 < tbl.size() && flgFormat(tbl[i + 1].FLGPRM) == 0) ? 2 : 0;
        else e.words = f == 0 ? 0 : 1;
        groups[p.IDGR].push_back(e);
    }
    // Each of the kReadGroups lists is sorted separately, after every record is placed.
    for (auto& list : groups) {
        // Text order; equal numbers keep the table's order.
        std::stable_sort(list.begin(), list.end(),
                         [](const ReadGroupEntry& a, const ReadGroupEntry& b) { return a.number < b.number; });
    }
    return groups;
}

// The list must come sorted from buildReadGroupLists. Example: numbers "01","02","03","05" with
// words 1,2,0,1 give two batches: start 1, count 3, rxExpected 2*3+5 = 11; then start 5, count 1,
// rxExpected 7.
std::vector<ReadBatch> groupReadBatches(int group, const std::vector<ReadGroupEntry>& list) {
    std::vector<ReadBatch> batches;
    if (list.empty()) return batches;
    int start = numberOf(list.front());
    int words = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        words += list[i].words;
        const bool last = i + 1 == list.size();
        // A run continues only while the next number is exactly one more; a gap, or a repeated
        // number, starts a new batch.
        if (!last && numberOf(list[i + 1]) == numberOf(list[i]) + 1) continue;
        ReadBatch b;
        b.reg = groupRegister(static_cast<std::uint8_t>(group), static_cast<std::uint8_t>(start));
        // The count spans the numbers, while rxExpected comes from the summed words.
        b.count = static_cast<std::uint8_t>(numberOf(list[i]) - start + 1);
        b.rxExpected = static_cast<std::uint32_t>(2 * words + 5);
        batches.push_back(b);
        // After the last entry, no next run exists to start.
        if (!last) {
            start = numberOf(list[i + 1]);
            words = 0;
        }
    }
    return batches;
}

// ---------------------------------------------------------------------------

TTreadReadUstFromControll::TTreadReadUstFromControll(int count, bool byGroups, int periodMs)
    : count_(std::min(count, kMaxLinearCount)), byGroups_(byGroups), periodMs_(std::max(0, periodMs)) {
    // The group lists are a snapshot of the table taken when the reader is built, not when a cycle
    // runs.
    if (byGroups_) groups_ = buildReadGroupLists();
    // Reserved to the size the outstanding list can reach.
    outstanding_.reserve(65);
}

void TTreadReadUstFromControll::Execute() {
    const PollingOperationGuard polling;
    std::unique_ptr<PeriodicTimer> timer;
    // Without a period there is no timer, and the single cycle runs once.
    if (periodMs_ > 0) timer = std::make_unique<PeriodicTimer>(Millis(periodMs_));
    bool first = true;
    while (!Terminated()) {
        if (timer && !first) {
            // The next period, waited for in steps of 100 ms.
            int r = 0;
            // Waiting in 100 ms slices lets Terminate end the wait within about one slice; a
            // negative result ends the reader.
            while ((r = timer->waitSlice(Millis(100))) == 0 && !Terminated()) {
            }
            if (r < 0 || Terminated()) break;
        }
        first = false;  // the first cycle starts at once
        // The pause is honoured only here, between cycles, when no slot is held.
        if (!holdWhilePaused()) break;
        outstanding_.clear();
        {
            // The per-cycle counters restart, so the query functions report the cycle in progress.
            SetpointReaderState& st = setpointReader();
            std::lock_guard lk(st.refreshMutex);
            st.cycleNotRefreshed = 0;
            st.cycleRefused = 0;
        }
        // A false result means the reader was told to stop during the pause.
        if (!Pause(50)) break;
        if (byGroups_) groupCycle();
        else linearCycle();
        if (periodMs_ == 0) break;
        const int type = linkState().TipProtocolConect;
        // Protocol types 1 and 2 get an extra 20 ms between cycles.
        if (type == 1 || type == 2) Pause(20);
    }
    if (timer) timer->stop();
    // Answers still queued when the loop breaks are waited for, so their slots are released.
    if (!outstanding_.empty()) flush();
}

bool TTreadReadUstFromControll::holdWhilePaused() {
    while (pauseRequested_ && !Terminated()) {
        // Parked() reports true while this loop runs; WaitSetpointReaderParked polls it.
        parked_ = true;
        clock().sleepFor(Millis(10));
    }
    parked_ = false;
    return !Terminated();
}

// Builds one 0x03 request for the drive address and hands it to the pool with its own event.
bool TTreadReadUstFromControll::queueRead(std::uint16_t reg, std::uint8_t count, std::uint32_t rxExpected) {
    DriveRequest req = readRegistersRequest(linkState().DevAddr, reg, count);
    req.rxExpected = rxExpected;
    const LinkRow row = linkRow();
    Outstanding o;
    o.event = std::make_unique<movra::Event>(false, false);
    o.reg = reg;
    o.count = count;
    // Slot 0 means the pool refused. The event stays owned by the Outstanding entry until flush
    // releases the slot.
    o.slot = QueueRequest(o.event.get(), req.txLen, req.rxExpected, req.bytes(), true, false, row.timeoutMs, row.addCRC);
    if (o.slot == 0) return false;
    outstanding_.push_back(std::move(o));
    return true;
}

bool TTreadReadUstFromControll::noLinkToServe() {
    const LinkState& ls = linkState();
    return ls.LinkUp == 0 && !ls.DebugEnabled;
}

// Group mode splits reg into group (the high bits) and first number (the low 7 bits), then looks
// up each number's entry by text. Linear mode takes the low 14 bits as the first table index.
void TTreadReadUstFromControll::markRead(std::uint16_t reg, std::uint8_t count, bool refreshed, const QString& refusal) {
    std::vector<int> indices;
    if (byGroups_) {
        const int g = reg >> 7;
        if (g >= kReadGroups) return;
        const auto& list = groups_[static_cast<std::size_t>(g)];
        for (int j = 0; j < count; ++j) {
            const QString text = numberText((reg & 0x7F) + j);
            const auto it = std::find_if(list.begin(), list.end(), [&](const ReadGroupEntry& e) { return e.number == text; });
            if (it != list.end()) indices.push_back(it->index);
        }
    } else {
        for (int j = 0; j < count; ++j) indices.push_back((reg & 0x3FFF) + j);
    }
    SetpointReaderState& st = setpointReader();
    std::lock_guard lk(st.refreshMutex);
    const std::size_t size = model().TblParam.size();
    // When the table size changed, the vectors are refilled at the new size, which drops their
    // earlier flags.
    if (st.notRefreshed.size() != size) st.notRefreshed.assign(size, 0);
    if (st.everRead.size() != size) st.everRead.assign(size, 0);
    for (int i : indices) {
        if (i < 0 || static_cast<std::size_t>(i) >= size) continue;
        st.notRefreshed[static_cast<std::size_t>(i)] = refreshed ? 0 : 1;
        if (refreshed) {
            // A read gives the drive's value: whatever a write left unknown is known again.
            st.everRead[static_cast<std::size_t>(i)] = 1;
            // A refreshed value is no longer unconfirmed, and any earlier refusal for it is erased
            // just below.
            st.unconfirmed.erase(i);
        }
        if (!refreshed && !refusal.isEmpty()) st.refusedValues[i] = refusal;
        else st.refusedValues.erase(i);
        if (!refreshed) ++st.cycleNotRefreshed;
        // A value counts as refused only when it was not refreshed and a refusal text came with
        // it.
        if (!refreshed && !refusal.isEmpty()) ++st.cycleRefused;
    }
    if (!refreshed && !refusal.isEmpty()) st.refusalText = refusal;
}

void TTreadReadUstFromControll::endUnserved(const std::vector<ReadBatch>& rest) {
    // Reads already queued are waited for first, so their answers are still stored.
    if (!outstanding_.empty()) flush();
    if (Terminated()) return;
    // These reads carry no refusal text, so they count as not refreshed but not as refused.
    for (const ReadBatch& b : rest) markRead(b.reg, b.count, false);
    sendToMainWindow(WM_RefreshDebugGrid, 1, 0);
}

void TTreadReadUstFromControll::afterRefusal() {
    // The pool is freed of this reader's own slots, and no refusal time accrues, so
    // refusalsOutlasted stays false while anything is outstanding.
    if (!outstanding_.empty()) {
        flush();
        return;
    }
    const int pause = setpointReader().refusalPauseMs;
    Pause(pause);
    // At least 1 ms is added, so a pause of 0 still reaches the limit. With the defaults of 10 and
    // 5000, the cycle gives up after 500 refusals in a row.
    refusedMs_ += std::max(pause, 1);
}

bool TTreadReadUstFromControll::refusalsOutlasted() const {
    return outstanding_.empty() && refusedMs_ >= setpointReader().giveUpAfterRefusalsMs;
}

void TTreadReadUstFromControll::linearCycle() {
    const int maxBatch = maxRegistersPerRead();
    int s = 0;
    while (s < count_ && !Terminated()) {
        int n = std::min(maxBatch, count_ - s);
        {
            // A 32-bit pair never straddles two requests.
            const std::vector<TParam>& tbl = model().TblParam;
            const std::size_t next = static_cast<std::size_t>(s + n);
            // If the next record is a high word, the batch ends one register early. Example: with
            // maxBatch 10 and tbl[10] of format 0, the batch is 0..8, and the next one starts at 9
            // with its pair.
            if (s + n < count_ && next < tbl.size() && flgFormat(tbl[next].FLGPRM) == 0 && n > 1) --n;
        }
        if (!queueRead(linearRegister(s), static_cast<std::uint8_t>(n), 2u * static_cast<std::uint32_t>(n) + 5)) {
            if (noLinkToServe() || refusalsOutlasted()) {
                // The serial port failed and the link searches for the drive:
                // this cycle ends with its values marked as not refreshed.
                std::vector<ReadBatch> rest;
                // Counts are 8-bit, so the rest is split into chunks of 255. Example: with count_
                // 600 and s 100, the chunks are 255 from 100 and 245 from 355.
                for (int r = s; r < count_; r += 0xFF) {
                    ReadBatch b;
                    b.reg = linearRegister(r);
                    b.count = static_cast<std::uint8_t>(std::min(0xFF, count_ - r));
                    rest.push_back(b);
                }
                endUnserved(rest);
                return;
            }
            // s does not advance, so the loop retries from the same index.
            afterRefusal();  // the same registers are asked for again
            continue;
        }
        // An accepted request restarts the refusal clock.
        refusedMs_ = 0;
        s += n;
        if (outstanding_.size() >= kLinearFlushAt) flush();
    }
    if (!outstanding_.empty()) flush();
}

void TTreadReadUstFromControll::groupCycle() {
    for (int g = 0; g < kReadGroups && !Terminated(); ++g) {
        if (groups_[static_cast<std::size_t>(g)].empty()) continue;
        const std::vector<ReadBatch> batches = groupReadBatches(g, groups_[static_cast<std::size_t>(g)]);
        for (std::size_t k = 0; k < batches.size(); ++k) {
            const ReadBatch& b = batches[k];
            // A refused run is asked for again on its own: joined to the next run
            // across the gap it would name registers the answer does not carry.
            while (!Terminated() && !queueRead(b.reg, b.count, b.rxExpected)) {
                if (noLinkToServe() || refusalsOutlasted()) {
                    // No link to serve the cycle: the rest of it is not refreshed.
                    std::vector<ReadBatch> rest(batches.begin() + static_cast<long>(k), batches.end());
                    for (int h = g + 1; h < kReadGroups; ++h) {
                        const auto more = groupReadBatches(h, groups_[static_cast<std::size_t>(h)]);
                        rest.insert(rest.end(), more.begin(), more.end());
                    }
                    endUnserved(rest);
                    return;
                }
                afterRefusal();
            }
            refusedMs_ = 0;
            // A stop ends this group's batches; the outer loop condition then ends the cycle.
            if (Terminated()) break;
            if (outstanding_.size() >= kGroupFlushAt) flush();
        }
    }
    if (!outstanding_.empty()) flush();
}

void TTreadReadUstFromControll::flush() {
    std::vector<movra::Event*> events;
    events.reserve(outstanding_.size());
    for (const Outstanding& o : outstanding_) events.push_back(o.event.get());
    bool all = true;
    // Waits for all the events together, in 100 ms slices, so a stop is noticed.
    while (!waitAll(events, Millis(100))) {
        if (Terminated()) {
            all = false;
            break;
        }
    }
    // After an interrupted wait nothing is stored, and the values keep their earlier flags.
    if (all && !Terminated()) store();
    {
        std::lock_guard lock(requestPool().PoolLock);
        // Slots are released under the pool lock, and only after that are the events destroyed, so
        // no slot outlives its event.
        for (const Outstanding& o : outstanding_) ReleaseRequest(o.slot);
    }
    outstanding_.clear();  // the events go with their entries
}

void TTreadReadUstFromControll::store() {
    std::vector<TParam>& tbl = model().TblParam;
    for (const Outstanding& o : outstanding_) {
        const PoolAnswer a = ReadAnswer(o.slot);
        // A refused read, or a bad answer, is told apart from a missing answer.
        markRead(o.reg, o.count, a.RxLen != 0, a.answerFault());
        if (a.RxLen == 0) continue;
        if (byGroups_) {
            const int g = o.reg >> 7;
            const int firstNumber = o.reg & 0x7F;
            if (g >= kReadGroups) continue;
            const auto& list = groups_[static_cast<std::size_t>(g)];
            // The j-th register is the parameter numbered firstNumber + j; numbers without an
            // entry in the list are skipped.
            for (int j = 0; j < o.count && answerHolds(a, j); ++j) {
                const QString text = numberText(firstNumber + j);
                const auto it = std::find_if(list.begin(), list.end(), [&](const ReadGroupEntry& e) { return e.number == text; });
                if (it == list.end() || static_cast<std::size_t>(it->index) >= tbl.size()) continue;
                tbl[static_cast<std::size_t>(it->index)].ValDrive = a.word(j);
            }
        } else {
            const int first = o.reg & 0x3FFF;
            // Registers past what the answer holds, or past the table's end, are left untouched.
            for (int j = 0; j < o.count && answerHolds(a, j); ++j) {
                const std::size_t idx = static_cast<std::size_t>(first + j);
                if (idx < tbl.size()) tbl[idx].ValDrive = a.word(j);
            }
        }
    }
    // Sent once per flush, after every answer of that flush is stored.
    sendToMainWindow(WM_RefreshDebugGrid, 1, 0);
}

// ---------------------------------------------------------------------------

SetpointReaderState& setpointReader() {
    // One state for the whole program, created on first use.
    static SetpointReaderState s;
    return s;
}

namespace {

// The end handler, on the main thread once the reader has ended.
void reapSetpointReader() {
    SetpointReaderState& s = setpointReader();
    // While a main-thread wait runs, that wait reaps the reader itself; later calls find no thread
    // and do nothing.
    if (s.waiting || !s.thread || !s.thread->Finished()) return;
    s.thread->WaitFor();
    // Destroys the finished thread object; only after this can a new reader start.
    s.thread.reset();
    if (s.CheckConcurrentPolling) s.CheckConcurrentPolling();
}

// What the reader found stale or refused, forgotten.
void forgetFindings(SetpointReaderState& s) {
    std::lock_guard lk(s.refreshMutex);
    s.notRefreshed.clear();
    s.refusedValues.clear();
    s.everRead.clear();
    s.unconfirmed.clear();
    s.cycleNotRefreshed = 0;
    s.cycleRefused = 0;
    s.refusalText.clear();
}

}  // namespace

// A running reader is stopped first. Then the hook is dropped and both settings return to their
// defaults.
void resetSetpointReader() {
    SetpointReaderState& s = setpointReader();
    if (s.thread) StopReadUstFromControll();
    s.CheckConcurrentPolling = nullptr;
    s.refusalPauseMs = 10;
    s.giveUpAfterRefusalsMs = 5000;
    forgetFindings(s);
}

bool StartReadUstFromControll(int periodMs) {
    SetpointReaderState& s = setpointReader();
    if (s.thread) return false;
    // The table size is clamped in the constructor to 0x4000.
    s.thread = std::make_unique<TTreadReadUstFromControll>(static_cast<int>(model().TblParam.size()),
                                                          projectSettings().ReadGroup, periodMs);
    // The reaping is posted to the main thread, because it destroys the very thread object that
    // runs this handler.
    s.thread->AfterEnd = [] { postToMainThread(&reapSetpointReader); };
    s.thread->Start();
    return true;
}

void StopReadUstFromControll() {
    SetpointReaderState& s = setpointReader();
    if (!s.thread) return;
    s.thread->Terminate();
    // waiting makes a posted end handler that runs meanwhile leave the reaping to this call.
    s.waiting = true;
    s.thread->WaitFor();
    s.waiting = false;
    reapSetpointReader();
}

// For a reader that ends by itself, such as a period-0 single cycle; it sends no stop.
void WaitReadUstFromControll() {
    SetpointReaderState& s = setpointReader();
    if (!s.thread) return;
    s.waiting = true;
    s.thread->WaitFor();
    s.waiting = false;
    reapSetpointReader();
}

bool setpointReaderRegistered() { return setpointReader().thread != nullptr; }

bool setpointValueRefreshed(int index) {
    SetpointReaderState& s = setpointReader();
    std::lock_guard lk(s.refreshMutex);
    // Indices out of range, or never tracked, count as refreshed.
    return index < 0 || static_cast<std::size_t>(index) >= s.notRefreshed.size() ||
           s.notRefreshed[static_cast<std::size_t>(index)] == 0;
}

QString setpointValueRefusal(int index) {
    SetpointReaderState& s = setpointReader();
    std::lock_guard lk(s.refreshMutex);
    const auto it = s.refusedValues.find(index);
    return it == s.refusedValues.end() ? QString() : it->second;
}

// The checks run in order of precedence: unconfirmed, then never read, then old, then fresh. why
// is emptied first, so Fresh leaves it empty.
DriveValueState setpointValueState(int index, QString* why) {
    SetpointReaderState& s = setpointReader();
    std::lock_guard lk(s.refreshMutex);
    const auto say = [why](const QString& text) {
        if (why) *why = text;
    };
    say(QString());
    if (const auto it = s.unconfirmed.find(index); it != s.unconfirmed.end()) {
        say(QStringLiteral(u"Значение в приводе неизвестно: запись не подтверждена (%1)").arg(it->second));
        return DriveValueState::Unconfirmed;
    }
    const std::size_t i = static_cast<std::size_t>(index);
    if (index < 0 || i >= s.everRead.size() || s.everRead[i] == 0) {
        say(QStringLiteral(u"Значение не прочитано из привода"));
        return DriveValueState::NeverRead;
    }
    if (i < s.notRefreshed.size() && s.notRefreshed[i] != 0) {
        const auto r = s.refusedValues.find(index);
        say(r == s.refusedValues.end() ? QStringLiteral(u"Значение не обновлено: привод не ответил")
                                       : r->second + QStringLiteral(u", значение не обновлено"));
        return DriveValueState::Old;
    }
    return DriveValueState::Fresh;
}

void markSetpointValueUnconfirmed(int index, const QString& why) {
    SetpointReaderState& s = setpointReader();
    std::lock_guard lk(s.refreshMutex);
    s.unconfirmed[index] = why;
}

void markSetpointValueConfirmed(int index) {
    SetpointReaderState& s = setpointReader();
    std::lock_guard lk(s.refreshMutex);
    // Erased even for an index outside the table, before the range check.
    s.unconfirmed.erase(index);
    // The drive read the value back equal: it is known as a read would give it.
    const std::size_t size = model().TblParam.size();
    if (index < 0 || static_cast<std::size_t>(index) >= size) return;
    if (s.everRead.size() != size) s.everRead.assign(size, 0);
    s.everRead[static_cast<std::size_t>(index)] = 1;
    // notRefreshed is cleared only if it already covers the index; it is not resized here.
    if (static_cast<std::size_t>(index) < s.notRefreshed.size()) s.notRefreshed[static_cast<std::size_t>(index)] = 0;
    s.refusedValues.erase(index);
}

int setpointValuesNotRefreshed() {
    SetpointReaderState& s = setpointReader();
    std::lock_guard lk(s.refreshMutex);
    return s.cycleNotRefreshed;
}

int setpointValuesRefused(QString* refusalText) {
    SetpointReaderState& s = setpointReader();
    std::lock_guard lk(s.refreshMutex);
    if (refusalText) *refusalText = s.refusalText;
    return s.cycleRefused;
}

void markSetpointValuesOld() {
    SetpointReaderState& s = setpointReader();
    {
        std::lock_guard lk(s.refreshMutex);
        const std::size_t size = model().TblParam.size();
        // everRead is kept, so earlier values show as Old rather than NeverRead.
        s.notRefreshed.assign(size, 1);
        s.refusedValues.clear();
        s.cycleNotRefreshed = static_cast<int>(size);
        s.cycleRefused = 0;
    }
    // Posted after the mutex is released.
    mainSink().post(WM_RefreshDebugGrid, 1, kSetpointValuesLeftOld);
}

bool PauseSetpointReader() {
    SetpointReaderState& s = setpointReader();
    // A finished reader is not asked to pause, so the caller must not resume it.
    if (!s.thread || s.thread->Finished()) return false;
    s.thread->RequestPause();
    return true;
}

bool WaitSetpointReaderParked(int timeoutMs) {
    QCoreApplication* app = QCoreApplication::instance();
    const bool mainThread = app && QThread::currentThread() == app->thread();
    int waited = 0;
    for (;;) {
        // Looked up anew each time: the reader may be stopped and reaped meanwhile.
        const TTreadReadUstFromControll* t = setpointReader().thread.get();
        if (!t || t->Parked()) return true;
        // waited counts only the 5 ms sleeps, so the real wait can run longer than timeoutMs. With
        // a timeout of 0, the state is checked once.
        if (timeoutMs >= 0 && waited >= timeoutMs) return false;
        // The reader's last round sends to the main window before it parks.
        if (mainThread) QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        waited += 5;
    }
}

void ResumeSetpointReader() {
    SetpointReaderState& s = setpointReader();
    // Clears the pause request; a reader parked in holdWhilePaused leaves it within about 10 ms.
    if (s.thread) s.thread->Resume();
}

namespace {
// The reader and what it found stale; its settings stay.
const ProjectStateRegistrar kSetpointReaderUnit{"link.setpointReader", session_order::SetpointReader,
                                                [] {
                                                    // Stops the reader and forgets its findings;
                                                    // refusalPauseMs and giveUpAfterRefusalsMs are kept.
                                                    SetpointReaderState& s = setpointReader();
                                                    if (s.thread) StopReadUstFromControll();
                                                    forgetFindings(s);
                                                },
                                                [] {
                                                    // True only with no reader registered, empty
                                                    // notRefreshed, everRead and unconfirmed, and a zero
                                                    // cycle count.
                                                    SetpointReaderState& s = setpointReader();
                                                    std::lock_guard lk(s.refreshMutex);
                                                    return !s.thread && s.notRefreshed.empty() &&
                                                           s.everRead.empty() && s.unconfirmed.empty() &&
                                                           s.cycleNotRefreshed == 0;
                                                }};
}  // namespace

// Lists CheckConcurrentPolling as a required hook under its name.
HookList hookList(const SetpointReaderState& s) {
    return {
        requiredHook("CheckConcurrentPolling", s.CheckConcurrentPolling),
    };
}

}  // namespace movra
