// The setpoint reader: its batches by linear address (serial and TCP sizes,
// the 32-bit pair boundary), its group lists and runs, where the answers are
// stored, periodic reading and stopping, against a recorded local drive.
#include "serial_fixture.h"

#include <mutex>

#include "link/drive_frames.h"

namespace movra::test {
namespace {

struct Read {
    std::uint16_t reg;
    int count;
};

// A drive on the pool's local exchange: answers 0x03 with register r holding
// r XOR 0x5A00, and records every read.
class RecordedDrive {
public:
    RecordedDrive() {
        setLocalExchangeEntry([this](std::uint8_t* buf, std::uint8_t len, std::uint8_t) { return answer(buf, len); });
        linkState().DebugEnabled = true;
    }
    std::vector<Read> reads() const {
        std::lock_guard lk(mutex_);
        return reads_;
    }
    void clear() {
        std::lock_guard lk(mutex_);
        reads_.clear();
    }
    static std::uint16_t valueOf(std::uint16_t reg) { return static_cast<std::uint16_t>(reg ^ 0x5A00); }
    std::atomic<bool> silent{false};
    std::atomic<bool> refuse{false};  // answers with exception 2 (illegal address)

private:
    int answer(std::uint8_t* buf, std::uint8_t len) {
        if (len != 8 || buf[1] != 0x03) return 0;
        const std::uint16_t reg = static_cast<std::uint16_t>(buf[2] << 8 | buf[3]);
        const int n = buf[5];
        {
            std::lock_guard lk(mutex_);
            reads_.push_back({reg, n});
        }
        if (silent) return 0;
        if (refuse) {
            buf[1] = 0x83;
            buf[2] = 0x02;
            appendModbusCRC(buf, 3);
            return 5;
        }
        buf[2] = static_cast<std::uint8_t>(2 * n);
        for (int i = 0; i < n; ++i) {
            const std::uint16_t v = valueOf(static_cast<std::uint16_t>(reg + i));
            buf[3 + 2 * i] = static_cast<std::uint8_t>(v >> 8);
            buf[4 + 2 * i] = static_cast<std::uint8_t>(v);
        }
        appendModbusCRC(buf, static_cast<std::size_t>(3 + 2 * n));
        return 5 + 2 * n;
    }
    mutable std::mutex mutex_;
    std::vector<Read> reads_;
};

class SetpointReaderTest : public SerialTest {
protected:
    // A parameter record with its group, number and format word.
    static void add(int group, int number, int format) {
        TParam p;
        p.IDGR = static_cast<std::uint8_t>(group);
        p.IDPRM = static_cast<std::uint8_t>(number);
        p.FLGPRM = static_cast<std::uint32_t>(format);
        model().TblParam.push_back(p);
    }
};

std::vector<int> counts(const std::vector<Read>& reads) {
    std::vector<int> out;
    for (const Read& r : reads) out.push_back(r.count);
    return out;
}

TEST_F(SetpointReaderTest, LinearBatchesBySizeOfLinkAndPairBoundary) {
    struct Case {
        const char* name;
        int linkType;
        int highWordAt;  // a record of format 0 (-1 none)
        std::vector<int> counts;
        std::vector<std::uint16_t> regs;
    } cases[] = {
        {"serial", 0, -1, {123, 123, 4}, {0x4000, 0x4000 + 123, 0x4000 + 246}},
        {"TCP", 1, -1, {100, 100, 50}, {0x4000, 0x4000 + 100, 0x4000 + 200}},
        {"RTU over TCP", 2, -1, {100, 100, 50}, {0x4000, 0x4000 + 100, 0x4000 + 200}},
        {"pair kept together", 0, 123, {122, 123, 5}, {0x4000, 0x4000 + 122, 0x4000 + 245}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedDrive drive;
        makeParams(250);
        if (c.highWordAt >= 0) {
            model().TblParam[static_cast<std::size_t>(c.highWordAt - 1)].FLGPRM = 7;
            model().TblParam[static_cast<std::size_t>(c.highWordAt)].FLGPRM = 0;
        }
        linkState().TipProtocolConect = c.linkType;
        ASSERT_TRUE(StartReadUstFromControll(0));
        EXPECT_FALSE(StartReadUstFromControll(0));  // one reader at a time
        WaitReadUstFromControll();
        EXPECT_FALSE(setpointReaderRegistered());
        const auto reads = drive.reads();
        EXPECT_EQ(counts(reads), c.counts);
        for (std::size_t i = 0; i < reads.size() && i < c.regs.size(); ++i) EXPECT_EQ(reads[i].reg, c.regs[i]);
        for (int i : {0, 122, 123, 249})
            EXPECT_EQ(model().TblParam[static_cast<std::size_t>(i)].ValDrive, RecordedDrive::valueOf(0x4000 + i)) << i;
        // Every slot is free again.
        for (int s = 1; s <= kPoolSlots; ++s) EXPECT_EQ(requestPool().slots[static_cast<std::size_t>(s)].Busy, 0);
    }
    const auto msgs = ui.sink.messages();
    EXPECT_TRUE(std::any_of(msgs.begin(), msgs.end(),
                            [](const auto& m) { return m.msg == WM_RefreshDebugGrid && m.wParam == 1 && m.sent; }));
}

TEST_F(SetpointReaderTest, GroupListsSortAsTextAndCountRegisters) {
    add(3, 11, 3);   // 0
    add(3, 100, 3);  // 1
    add(3, 10, 3);   // 2
    add(99, 99, 3);  // 3: never read by groups
    add(4, 1, 7);    // 4: 32-bit with its high word next
    add(4, 2, 0);    // 5
    add(4, 3, 7);    // 6: 32-bit without a high word record
    add(4, 4, 3);    // 7
    add(99, 5, 3);   // 8: group 99 with a number is read
    const ReadGroupLists g = buildReadGroupLists();
    std::vector<QString> numbers;
    for (const auto& e : g[3]) numbers.push_back(e.number);
    EXPECT_EQ(numbers, (std::vector<QString>{QStringLiteral("10"), QStringLiteral("100"), QStringLiteral("11")}));
    std::vector<int> words;
    for (const auto& e : g[4]) words.push_back(e.words);
    EXPECT_EQ(words, (std::vector<int>{2, 0, 0, 1}));
    ASSERT_EQ(g[99].size(), 1u);
    EXPECT_EQ(g[99][0].index, 8);

    // Group 3 with numbers 1, 2, 3, 7, 8: registers 385 (3) and 391 (2).
    std::vector<ReadGroupEntry> list;
    for (int n : {1, 2, 3, 7, 8}) list.push_back({QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')), n, 1});
    const auto batches = groupReadBatches(3, list);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].reg, 385);
    EXPECT_EQ(batches[0].count, 3);
    EXPECT_EQ(batches[0].rxExpected, 11u);
    EXPECT_EQ(batches[1].reg, 391);
    EXPECT_EQ(batches[1].count, 2);
    EXPECT_EQ(batches[1].rxExpected, 9u);
}

TEST_F(SetpointReaderTest, GroupModeReadsRunsAndStoresByNumber) {
    RecordedDrive drive;
    const auto& tbl = model().TblParam;
    add(3, 1, 3);
    add(3, 2, 7);  // 32-bit, high word at 3/3
    add(3, 3, 0);
    add(3, 7, 3);
    add(3, 8, 3);
    add(99, 99, 3);
    add(0, 5, 3);
    projectSettings().ReadGroup = true;
    ASSERT_TRUE(StartReadUstFromControll(0));
    WaitReadUstFromControll();
    const auto reads = drive.reads();
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_EQ(reads[0].reg, 5);  // group 0 first
    EXPECT_EQ(reads[0].count, 1);
    EXPECT_EQ(reads[1].reg, 385);
    EXPECT_EQ(reads[1].count, 3);
    EXPECT_EQ(reads[2].reg, 391);
    EXPECT_EQ(reads[2].count, 2);
    EXPECT_EQ(tbl[0].ValDrive, RecordedDrive::valueOf(385));
    EXPECT_EQ(tbl[2].ValDrive, RecordedDrive::valueOf(387));  // the high word by its own number
    EXPECT_EQ(tbl[4].ValDrive, RecordedDrive::valueOf(392));
    EXPECT_EQ(tbl[5].ValDrive, 0);  // 99/99 is never read
    EXPECT_EQ(tbl[6].ValDrive, RecordedDrive::valueOf(5));
}

TEST_F(SetpointReaderTest, UnansweredReadsLeaveValuesAndPeriodicReadingStops) {
    RecordedDrive drive;
    makeParams(10);
    model().TblParam[3].ValDrive = 777;
    drive.silent = true;
    ASSERT_TRUE(StartReadUstFromControll(0));
    WaitReadUstFromControll();
    EXPECT_EQ(model().TblParam[3].ValDrive, 777);
    // The old value is marked as one the read did not refresh, and the read says so.
    EXPECT_FALSE(setpointValueRefreshed(3));
    EXPECT_EQ(setpointValuesNotRefreshed(), 10);

    drive.silent = false;
    drive.clear();
    ASSERT_TRUE(StartReadUstFromControll(20));
    ASSERT_TRUE(waitUntil([&] { return drive.reads().size() >= 3; }));
    StopReadUstFromControll();
    EXPECT_FALSE(setpointReaderRegistered());
    const std::size_t after = drive.reads().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(drive.reads().size(), after);
    EXPECT_EQ(model().TblParam[3].ValDrive, RecordedDrive::valueOf(0x4003));
    EXPECT_TRUE(setpointValueRefreshed(3));
    EXPECT_EQ(setpointValuesNotRefreshed(), 0);
}

TEST_F(SetpointReaderTest, RefusedReadsAreToldApartFromMissingAnswers) {
    RecordedDrive drive;
    makeParams(10);
    model().TblParam[3].ValDrive = 777;
    drive.refuse = true;
    ASSERT_TRUE(StartReadUstFromControll(0));
    WaitReadUstFromControll();
    EXPECT_EQ(model().TblParam[3].ValDrive, 777);
    EXPECT_FALSE(setpointValueRefreshed(3));
    EXPECT_EQ(setpointValuesNotRefreshed(), 10);
    QString why;
    EXPECT_EQ(setpointValuesRefused(&why), 10);
    EXPECT_EQ(why, QStringLiteral(u"Отказ привода: исключение 2"));
    // Each value the refusal left old says so (the window's tooltip).
    EXPECT_EQ(setpointValueRefusal(3), QStringLiteral(u"Отказ привода: исключение 2"));

    // A silent drive is no refusal.
    drive.refuse = false;
    drive.silent = true;
    ASSERT_TRUE(StartReadUstFromControll(0));
    WaitReadUstFromControll();
    EXPECT_EQ(setpointValuesNotRefreshed(), 10);
    EXPECT_EQ(setpointValuesRefused(), 0);
    EXPECT_TRUE(setpointValueRefusal(3).isEmpty());
}

TEST_F(SetpointReaderTest, WithoutALinkACycleEndsWithItsValuesNotRefreshed) {
    // The serial port failed and its link searches for the drive: the pool
    // refuses for want of a link, not of a slot.
    struct Case {
        const char* name;
        bool byGroups;
    } cases[] = {{"linear", false}, {"groups", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model().TblParam.clear();
        resetSetpointReader();
        for (int i = 0; i < 300; ++i) add(i / 100, i % 100, 3);
        projectSettings().ReadGroup = c.byGroups;
        ASSERT_TRUE(StartReadUstFromControll(0));
        ASSERT_TRUE(waitUntil([] { return !setpointReaderRegistered(); }));
        EXPECT_EQ(setpointValuesNotRefreshed(), 300);
        EXPECT_FALSE(setpointValueRefreshed(0));
        EXPECT_FALSE(setpointValueRefreshed(299));
        const auto msgs = ui.sink.messages();
        EXPECT_TRUE(std::any_of(msgs.begin(), msgs.end(),
                                [](const auto& m) { return m.msg == WM_RefreshDebugGrid && m.wParam == 1 && m.sent; }));
    }
}

TEST_F(SetpointReaderTest, RefusedRequestsAreRetriedUntilStopped) {
    // Every slot of the pool is taken: the pool refuses every request.
    RecordedDrive drive;
    makeParams(5);
    const std::uint8_t frame[6] = {1, 0x03, 0x40, 0x00, 0x00, 0x01};
    std::vector<std::unique_ptr<movra::Event>> events;
    std::vector<int> held;
    for (int i = 0; i < kPoolSlots; ++i) {
        events.push_back(std::make_unique<movra::Event>());
        held.push_back(QueueRequest(events.back().get(), 6, 7, frame, true, false, 5000, true));
    }
    ASSERT_EQ(std::count(held.begin(), held.end(), 0), 0);
    drive.clear();
    int polls = 0;
    setpointReader().CheckConcurrentPolling = [&] { ++polls; };
    ASSERT_TRUE(StartReadUstFromControll(0));
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    EXPECT_TRUE(setpointReaderRegistered());
    StopReadUstFromControll();
    EXPECT_FALSE(setpointReaderRegistered());
    EXPECT_EQ(polls, 1);
    EXPECT_TRUE(drive.reads().empty());
    // Refusals that outlast their bound end the cycle with its values not
    // refreshed: a window waiting for the read opens instead of hanging.
    setpointReader().giveUpAfterRefusalsMs = 200;
    ASSERT_TRUE(StartReadUstFromControll(0));
    ASSERT_TRUE(waitUntil([] { return !setpointReaderRegistered(); }));
    EXPECT_EQ(setpointValuesNotRefreshed(), 5);
    EXPECT_TRUE(drive.reads().empty());
    // Once the slots are free, the same reader goes through.
    for (int slot : held) ReleaseRequest(slot);
    ASSERT_TRUE(StartReadUstFromControll(0));
    WaitReadUstFromControll();
    EXPECT_EQ(counts(drive.reads()), (std::vector<int>{5}));
}

}  // namespace
}  // namespace movra::test
