/*
 * Tests the request pool that carries drive requests to a serial or Modbus TCP link, or to a local
 * exchange entry when no link is up. A request goes through QueueRequest, which returns a slot
 * number from 1 to kPoolSlots or 0 when it is refused. A link thread then takes it with
 * TakePendingRequest and hands the answer back through FinishServedRequest, which checks the
 * answer and wakes the requester's event. The requester reads the result with ReadAnswer and frees
 * the slot with ReleaseRequest. Further tests cover identification parsing, Modbus TCP framing
 * checks and the race between requesters that give up and a link thread still serving their slot.
 */
#include "link_fixture.h"

#include <string>

#include <atomic>
#include <cstring>
#include <random>
#include <thread>

#include "link/drive_frames.h"

namespace movra::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Helpers that play both sides of the pool on one thread: queueOnLink acts as the requester, serve
// acts as the link thread, and slot reads a pool slot directly by its number.
class RequestPoolTest : public LinkTest {
protected:
    // Queues `req` on an up serial link (nothing serves it until the test does).
    int queueOnLink(const Bytes& req, std::uint32_t rxExpected, bool exact, bool acceptErr, bool crc = true,
                    movra::Event* ev = nullptr) {
        // With LinkUp set, QueueRequest leaves the request pending for a link thread instead of
        // answering it at once, so the test decides when and how it is served.
        linkState().LinkUp = 1;
        return QueueRequest(ev, static_cast<std::uint32_t>(req.size()), rxExpected, req.data(), exact, acceptErr, 5000,
                            crc);
    }
    // Serves the pending request with `answer` as the link thread would.
    void serve(const Bytes& answer, std::uint32_t error = 0) {
        ServedRequest r;
        // A fatal assertion inside this void helper only returns from serve; the calling test goes
        // on and fails on its own expectations.
        ASSERT_TRUE(TakePendingRequest(r));
        FinishServedRequest(r, answer.data(), static_cast<std::uint32_t>(answer.size()), error, QString());
    }
    // Slot numbers start at 1 and index the slot array as they are, so slot(kPoolSlots) reads the
    // last slot the pool hands out.
    const TPool& slot(int i) { return requestPool().slots[static_cast<std::size_t>(i)]; }
};

// After the fixture's reset no link is up and the simulation is off, so the request is refused
// with slot 0 and nothing is sent to the UI.
TEST_F(RequestPoolTest, RefusesWithoutLinkOrSimulation) {
    const Bytes req = {1, 3, 0, 0, 0, 1};
    EXPECT_EQ(QueueRequest(nullptr, 6, 7, req.data(), true, false, 5000, true), 0);
    EXPECT_TRUE(ui.sink.messages().empty());
}

// A link the user switched on that does not reach the drive (its port went
// away, its connection is being taken down): the simulation never answers in
// the drive's place, the request ends at once without an answer.
TEST_F(RequestPoolTest, SwitchedOnLinkWithoutTheDriveNeverFallsBackToTheSimulation) {
    linkState().DebugEnabled = true;
    int simulated = 0;
    // The simulated entry counts its calls and writes a fixed answer of 5 bytes plus 2 CRC bytes,
    // 7 in all, into the buffer.
    setLocalExchangeEntry([&](std::uint8_t* buf, std::uint8_t, std::uint8_t) {
        ++simulated;
        const Bytes answer = withCrc({1, 3, 2, 0, 100});
        std::memcpy(buf, answer.data(), answer.size());
        return int(answer.size());
    });
    const Bytes req = {1, 3, 0, 0, 0, 1};
    // Protocol types 0 and 2 are both checked: with the link switched on but LinkUp still 0, each
    // request must end at once with no data and error 255.
    for (const int type : {0, 2}) {
        SCOPED_TRACE(type);
        linkState().TipProtocolConect = type;
        linkState().LinkSwitchedOn = true;
        movra::Event ev;
        const int s = QueueRequest(&ev, 6, 7, req.data(), true, false, 5000, true);
        ASSERT_NE(s, 0);
        // The event is already set when QueueRequest returns, so no link thread is involved.
        EXPECT_TRUE(ev.isSet());
        EXPECT_EQ(ReadAnswer(s).RxLen, 0u);
        EXPECT_EQ(ReadAnswer(s).ErrorCode, 255u);
        // The slot is freed so each pass of the loop, and the check after it, starts with a free
        // pool.
        ReleaseRequest(s);
        EXPECT_EQ(simulated, 0);
    }
    // Switched off, the simulation answers again.
    linkState().LinkSwitchedOn = false;
    movra::Event ev;
    const int s = QueueRequest(&ev, 6, 7, req.data(), true, false, 5000, true);
    // 7 bytes is the simulated answer with its CRC, taken whole.
    EXPECT_EQ(ReadAnswer(s).RxLen, 7u);
    ReleaseRequest(s);
    EXPECT_EQ(simulated, 1);
}

TEST_F(RequestPoolTest, FullPoolRefusesOnLinkAndLocally) {
    movra::Event ev;
    const Bytes req = {1, 3, 0, 0, 0, 1};
    // Slots are handed out in order, 1 up to kPoolSlots, while none is released; the next request
    // gets 0.
    for (int i = 1; i <= kPoolSlots; ++i) ASSERT_EQ(queueOnLink(req, 7, true, false, true, &ev), i);
    EXPECT_EQ(queueOnLink(req, 7, true, false, true, &ev), 0);

    resetRequestPool();
    linkState().LinkUp = 0;
    linkState().DebugEnabled = true;
    int calls = 0;
    setLocalExchangeEntry([&calls](std::uint8_t* buf, std::uint8_t, std::uint8_t) {
        ++calls;
        // The entry finds the framed request in buf and overwrites it with its answer, here
        // echoing the request's unit address from buf[0].
        const Bytes a = withCrc({buf[0], 3, 2, 0, 5});
        std::memcpy(buf, a.data(), a.size());
        return static_cast<int>(a.size());
    });
    for (int i = 1; i <= kPoolSlots; ++i)
        ASSERT_EQ(QueueRequest(&ev, 6, 7, req.data(), true, false, 5000, true), i);
    // Each local request calls the entry once, and its slot stays busy until released, so local
    // requests fill the pool just as link requests do.
    EXPECT_EQ(calls, kPoolSlots);
    // A refused request never reaches the entry, so the call count stays at kPoolSlots.
    EXPECT_EQ(QueueRequest(&ev, 6, 7, req.data(), true, false, 5000, true), 0);
    EXPECT_EQ(calls, kPoolSlots);
    // Every answer was completed and accepted; the exchange-mode message went out each time.
    EXPECT_EQ(slot(kPoolSlots).RxLen, 7u);
    EXPECT_TRUE(ev.isSet());
    const auto msgs = ui.sink.messages();
    ASSERT_FALSE(msgs.empty());
    // The last UI message is WM_ExchangeMode with wParam 1, sent rather than posted.
    EXPECT_EQ(msgs.back().msg, WM_ExchangeMode);
    EXPECT_EQ(msgs.back().wParam, 1);
    EXPECT_EQ(msgs.back().lParam, 0);
    EXPECT_TRUE(msgs.back().sent);
}

TEST_F(RequestPoolTest, FramesByLinkType) {
    const Bytes req = {1, 3, 0x40, 0x00, 0x00, 0x02};
    // Serial: request + CRC high byte of the result first.
    int s = queueOnLink(req, 9, true, false);
    ASSERT_EQ(s, 1);
    EXPECT_EQ(slot(s).TxLen, 8u);
    EXPECT_EQ(Bytes(slot(s).Tx.begin(), slot(s).Tx.begin() + 8), withCrc(req));

    // Modbus TCP without CRC: the 6-byte header then the request.
    linkState().TcpLinkUp = 1;
    // The header is the transaction id 0, the protocol id 0 and the length 6, which counts the
    // unit and function bytes that follow; 6 header bytes plus 6 request bytes give 12.
    s = queueOnLink(req, 9, true, false, false);
    ASSERT_EQ(s, 2);
    EXPECT_EQ(slot(s).TxLen, 12u);
    EXPECT_EQ(Bytes(slot(s).Tx.begin(), slot(s).Tx.begin() + 12),
              Bytes({0, 0, 0, 0, 0, 6, 1, 3, 0x40, 0x00, 0x00, 0x02}));
    // A Modbus TCP socket never carries an RTU checksum, whatever the requester asked.
    s = queueOnLink(req, 9, true, false, true);
    // Asking for a CRC changes nothing on TCP: AddCRC is cleared and the frame stays 12 bytes.
    EXPECT_EQ(slot(s).TxLen, 12u);
    EXPECT_EQ(slot(s).AddCRC, 0);
    EXPECT_EQ(Bytes(slot(s).Tx.begin(), slot(s).Tx.begin() + 12),
              Bytes({0, 0, 0, 0, 0, 6, 1, 3, 0x40, 0x00, 0x00, 0x02}));

    // A frame that cannot fit 256 bytes is refused.
    Bytes big(255, 0);
    big[0] = 1;
    big[1] = 0x10;
    // TcpLinkUp is still set here, and 255 bytes exceed 256 either way: with the 6-byte header
    // they make 261, with a CRC they would make 257.
    EXPECT_EQ(queueOnLink(big, 8, true, false, true), 0);
}

// One served answer and whether the pool must take it; accepted means RxLen equals the answer's
// size and ErrorCode is 0.
struct ValidationCase {
    const char* name;
    Bytes request;
    std::uint32_t rxExpected;
    bool exact;
    bool acceptErr;
    bool crc;
    Bytes answer;  // as stored by the link
    bool accepted;
};

TEST_F(RequestPoolTest, ValidatesAnswers) {
    const Bytes rd = {1, 3, 0, 0, 0, 2};
    const Bytes wr = {1, 6, 0, 1, 0, 3};
    const Bytes ident = {0, 0x2B, 0x0E, 0x01, 0x00};
    // Worked sizes: the two-register read answers 1,3 and a byte count of 4, then 4 data bytes and
    // the CRC, 9 bytes in all. The single-register write answers with an echo of its 6 bytes plus
    // the CRC, 8 bytes. An exception is the unit, 0x80 or'ed with the function (0x86 for function
    // 6), a code and the CRC, 5 bytes. An identification probe sent to unit 0 is taken from any
    // unit, here 9.
    const std::vector<ValidationCase> cases = {
        {"exact length", rd, 9, true, false, true, withCrc({1, 3, 4, 0, 1, 0, 2}), true},
        {"short answer", rd, 9, true, false, true, withCrc({1, 3, 4, 0, 1, 0}), false},
        {"wrong function", rd, 9, true, false, true, withCrc({1, 4, 4, 0, 1, 0, 2}), false},
        {"exception refused", wr, 8, true, false, true, withCrc({1, 0x86, 2}), false},
        {"exception accepted", wr, 8, false, true, true, withCrc({1, 0x86, 2}), true},
        {"exception of another function", wr, 8, false, true, true, withCrc({1, 0x83, 2}), false},
        {"echo with AcceptErr", wr, 8, false, true, true, withCrc({1, 6, 0, 1, 0, 3}), true},
        {"any length its function gives", rd, 9, false, false, true, withCrc({1, 3, 4, 0, 1, 0, 2}), true},
        {"read short of its own byte count", rd, 9, false, false, true, withCrc({1, 3, 4, 0, 1}), false},
        {"write answer two bytes short", wr, 8, false, false, true, withCrc({1, 6, 0, 1, 0}), false},
        {"identification short of its last object", ident, 255, false, false, true,
         withCrc({9, 0x2B, 0x0E, 1, 1, 0, 0, 3, 0, 1, 'V', 1, 1, 'P', 2, 1}), false},
        {"write answer cut before its value", wr, 8, false, false, true, withCrc({1, 6, 0, 1}), false},
        {"echo of another register", wr, 8, true, false, true, withCrc({1, 6, 0, 2, 0, 3}), false},
        {"echo of another value", wr, 8, true, false, true, withCrc({1, 6, 0, 1, 0, 4}), false},
        {"read of another count", rd, 9, false, false, true, withCrc({1, 3, 2, 0, 1}), false},
        {"five bytes not an exception", wr, 8, false, false, true, withCrc({1, 6, 0}), false},
        {"answer from another unit", rd, 9, true, false, true, withCrc({2, 3, 4, 0, 1, 0, 2}), false},
        {"exception from another unit", wr, 8, false, true, true, withCrc({7, 0x86, 2}), false},
        {"probe answered from any address", ident, 255, false, false, true,
         withCrc({9, 0x2B, 0x0E, 1, 1, 0, 0, 3, 0, 1, 'V', 1, 1, 'P', 2, 1, '1'}), true},
        {"identification that does not read", ident, 255, false, false, true, withCrc({9, 0x2B, 0x0E, 1, 1, 0}), false},
        {"identification without a digit in its version", ident, 255, false, false, true,
         withCrc({9, 0x2B, 0x0E, 1, 1, 0, 0, 3, 0, 1, 'V', 1, 1, 'P', 2, 1, 'x'}), false},
        {"probe refuses other functions", {0, 3, 0, 0, 0, 1}, 7, true, false, true, withCrc({9, 3, 2, 0, 1}), false},
        {"no CRC check on a serial request without CRC", rd, 9, true, false, false, {1, 3}, true},
        {"damaged bytes of the right length", rd, 9, true, false, true, {1, 3, 4, 0, 1, 0, 2, 0x12, 0x34}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetRequestPool();
        movra::Event ev;
        // ExchCounters[2] is read before each case so that only the error counted by this case is
        // compared.
        const unsigned errorsBefore = mainState().ExchCounters[2];
        const int s = queueOnLink(c.request, c.rxExpected, c.exact, c.acceptErr, c.crc, &ev);
        ASSERT_EQ(s, 1);
        serve(c.answer);
        EXPECT_TRUE(ev.isSet());
        EXPECT_EQ(slot(s).Signalled, 1);
        // A refused answer leaves RxLen at 0, so the requester never sees its bytes.
        EXPECT_EQ(slot(s).RxLen, c.accepted ? c.answer.size() : 0u);
        // The drive's own exception to a request that takes none is a refusal, said as such.
        const bool refusal = std::string(c.name) == "exception refused";
        // Only the exception to a request that does not accept one gets kRefusedErrorCode; every
        // other refused answer gets 255.
        EXPECT_EQ(slot(s).ErrorCode, c.accepted ? 0u : refusal ? kRefusedErrorCode : 255u);
        // Every answer not taken is an error of the exchange, and says what was
        // wrong; so is a refusal its requester takes.
        const bool counted = !c.accepted || std::string(c.name) == "exception accepted";
        EXPECT_EQ(mainState().ExchCounters[2], errorsBefore + (counted ? 1u : 0u));
        if (!c.accepted && !refusal)
            EXPECT_TRUE(slot(s).ErrorText.startsWith(QStringLiteral(u"Неверный ответ привода: "))) << slot(s).ErrorText.toStdString();
    }
}

TEST_F(RequestPoolTest, ModbusTcpAnswersAreCheckedWithoutCrc) {
    // Type 1 with TcpLinkUp frames requests for Modbus TCP; the answers below are stored without
    // header or CRC, and their unit, function, length and echo are still checked.
    linkState().TcpLinkUp = 1;
    linkState().TipProtocolConect = 1;
    const Bytes rd = {1, 3, 0, 0, 0, 2};
    const Bytes wr = {1, 6, 0, 1, 0, 3};
    const std::vector<ValidationCase> cases = {
        {"exact", rd, 9, true, false, false, {1, 3, 4, 0, 1, 0, 2}, true},
        {"short", rd, 9, true, false, false, {1, 3, 4, 0, 1}, false},
        {"short of its byte count, any length asked", rd, 9, false, false, false, {1, 3, 4, 0, 1}, false},
        {"write answer cut before its value", wr, 8, false, false, false, {1, 6, 0, 1}, false},
        {"wrong function", rd, 9, true, false, false, {1, 4, 4, 0, 1, 0, 2}, false},
        {"exception refused", wr, 8, true, false, false, {1, 0x86, 2}, false},
        {"exception accepted", wr, 8, false, true, false, {1, 0x86, 2}, true},
        {"another unit", rd, 9, true, false, false, {5, 3, 4, 0, 1, 0, 2}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetRequestPool();
        movra::Event ev;
        const int s = queueOnLink(c.request, c.rxExpected, c.exact, c.acceptErr, c.crc, &ev);
        // The slot number is not asserted here; serve fails the case if nothing is pending.
        serve(c.answer);
        EXPECT_EQ(slot(s).RxLen, c.accepted ? c.answer.size() : 0u);
        // The drive's own exception to a request that takes none is a refusal, said as such.
        const bool refusal = std::string(c.name) == "exception refused";
        EXPECT_EQ(slot(s).ErrorCode, c.accepted ? 0u : refusal ? kRefusedErrorCode : 255u);
    }
}

TEST_F(RequestPoolTest, LinkErrorCodeIsKept) {
    movra::Event ev;
    const int s = queueOnLink({1, 3, 0, 0, 0, 1}, 7, true, false, true, &ev);
    ServedRequest r;
    ASSERT_TRUE(TakePendingRequest(r));
    // An answer with no data and error 64 from the link keeps that code instead of the 255 used
    // for bad answers.
    FinishServedRequest(r, nullptr, 0, 64, QString());
    EXPECT_EQ(slot(s).RxLen, 0u);
    EXPECT_EQ(slot(s).ErrorCode, 64u);
}

TEST_F(RequestPoolTest, ServesLowestSlotFirstAndFreesSlotsWithoutEvent) {
    movra::Event ev;
    queueOnLink({1, 5, 0, 1, 0xFF, 0}, 8, true, false);  // no event
    queueOnLink({1, 3, 0, 0, 0, 1}, 7, true, false, true, &ev);
    ServedRequest r;
    ASSERT_TRUE(TakePendingRequest(r));
    EXPECT_EQ(r.slot, 1);
    // Slot 1 has no event, so no requester will release it; finishing it frees it at once.
    FinishServedRequest(r, nullptr, 0, 0, QString());
    EXPECT_EQ(slot(1).Busy, 0);
    ASSERT_TRUE(TakePendingRequest(r));
    EXPECT_EQ(r.slot, 2);
    // Slot 2 was the only other request, so nothing is left to take.
    EXPECT_FALSE(TakePendingRequest(r));
}

TEST_F(RequestPoolTest, CancelAllWakesWaitersAndFreesTheRest) {
    movra::Event a, b;
    queueOnLink({1, 3, 0, 0, 0, 1}, 7, true, false, true, &a);  // slot 1, spared
    queueOnLink({1, 3, 0, 0, 0, 1}, 7, true, false, true, &b);  // slot 2
    queueOnLink({1, 5, 0, 1, 0xFF, 0}, 8, true, false);         // slot 3, no event
    // Slot 1 is spared and stays pending; slot 2 is signalled with no data for its waiter; slot 3,
    // which has no event, is freed outright.
    CancelAllRequests(1);
    EXPECT_FALSE(a.isSet());
    EXPECT_TRUE(b.isSet());
    EXPECT_EQ(slot(2).Signalled, 1);
    EXPECT_EQ(slot(2).RxLen, 0u);
    EXPECT_EQ(slot(3).Busy, 0);
    // A cancelled request is not sent any more.
    ServedRequest r;
    ASSERT_TRUE(TakePendingRequest(r));
    EXPECT_EQ(r.slot, 1);
    EXPECT_FALSE(TakePendingRequest(r));
}

TEST_F(RequestPoolTest, LocalExchangeChecksThePluginAnswer) {
    linkState().DebugEnabled = true;
    Bytes reply;
    int result = 0;
    // The entry must get unit address 1 and the 6 request bytes plus CRC, 8 bytes; the int it
    // returns is taken as the length of the answer it wrote.
    setLocalExchangeEntry([&](std::uint8_t* buf, std::uint8_t len, std::uint8_t addr) {
        EXPECT_EQ(addr, 1);
        EXPECT_EQ(len, 8);
        std::memcpy(buf, reply.data(), reply.size());
        return result;
    });
    const Bytes req = {1, 3, 0, 0, 0, 1};
    movra::Event ev;

    // A 5-byte answer plus CRC, so the entry reports 7 bytes.
    reply = withCrc({1, 3, 2, 0x12, 0x34});
    result = 7;
    int s = QueueRequest(&ev, 6, 7, req.data(), true, false, 5000, true);
    EXPECT_TRUE(ev.isSet());
    EXPECT_EQ(ReadAnswer(s).RxLen, 7u);
    ReleaseRequest(s);

    // reply[6] is the second CRC byte; flipping its bits fails the CRC check, so the answer is
    // refused with error 255.
    reply[6] ^= 0x55;  // bad CRC
    s = QueueRequest(&ev, 6, 7, req.data(), true, false, 5000, true);
    EXPECT_EQ(ReadAnswer(s).RxLen, 0u);
    EXPECT_EQ(ReadAnswer(s).ErrorCode, 255u);
    ReleaseRequest(s);

    // The entry reports 4 bytes, fewer than even the 5-byte exception frame holds.
    result = 4;  // too short to be an answer
    s = QueueRequest(&ev, 6, 7, req.data(), true, false, 5000, true);
    EXPECT_EQ(ReadAnswer(s).RxLen, 0u);
    ReleaseRequest(s);

    // The plug-in entry fails: the main window is told, every waiter wakes.
    movra::Event other;
    linkState().LinkUp = 1;
    // One request is left pending on the link, then LinkUp is cleared so the next request goes to
    // the failing entry; the link request's waiter must wake too.
    const int waiting = QueueRequest(&other, 6, 7, req.data(), true, false, 5000, true);
    linkState().LinkUp = 0;
    // The sink is cleared so that only the messages of the failure are searched.
    ui.sink.clear();
    result = -1;
    s = QueueRequest(&ev, 6, 7, req.data(), true, false, 5000, true);
    EXPECT_TRUE(other.isSet());
    EXPECT_EQ(ReadAnswer(s).RxLen, 0u);
    bool failureShown = false;
    for (const auto& m : ui.sink.messages())
        if (m.msg == WM_ExchangeMode && m.wParam == 0 && m.lParam == 0 && m.sent) failureShown = true;
    EXPECT_TRUE(failureShown);
    ReleaseRequest(s);
    ReleaseRequest(waiting);
}

// --- Identification ------------------------------------------------------------

Bytes identAnswer(std::uint8_t addr, const QByteArray& s0, const QByteArray& s1, const QByteArray& s2, bool crc = true) {
    // Header of a device identification answer: unit, function 0x2B, MEI type 0x0E, read code 1,
    // conformity level 1, more-follows 0, next object 0, and 3 objects; then the length of object
    // 0, its bytes, and objects 1 and 2 as id, length and bytes.
    Bytes a = {addr, 0x2B, 0x0E, 0x01, 0x01, 0x00, 0x00, 0x03, 0x00, static_cast<std::uint8_t>(s0.size())};
    for (char c : s0) a.push_back(static_cast<std::uint8_t>(c));
    a.push_back(0x01);
    a.push_back(static_cast<std::uint8_t>(s1.size()));
    for (char c : s1) a.push_back(static_cast<std::uint8_t>(c));
    a.push_back(0x02);
    a.push_back(static_cast<std::uint8_t>(s2.size()));
    for (char c : s2) a.push_back(static_cast<std::uint8_t>(c));
    // Serial answers carry a CRC; Modbus TCP answers are built without it.
    return crc ? withCrc(a) : a;
}

TEST_F(RequestPoolTest, ParsesIdentification) {
    const Bytes a = identAnswer(7, "VEND", "PROD", "ver 1.02");
    ASSERT_TRUE(ParseDeviceIdent(a.data(), static_cast<std::uint32_t>(a.size())));
    // The status text joins the three objects with spaces and adds the address; the revision 102
    // comes from the digits of "ver 1.02".
    EXPECT_EQ(mainState().statusText(), QStringLiteral(u"VEND PROD ver 1.02, адрес 7"));
    EXPECT_EQ(linkState().DevRevision, 102);
    EXPECT_EQ(linkState().DevAddr, 7);
    ASSERT_FALSE(ui.sink.messages().empty());
    EXPECT_EQ(ui.sink.messages().back().msg, WM_StatusText);

    // On Modbus TCP the answer has no CRC.
    linkState().TipProtocolConect = 1;
    const Bytes t = identAnswer(3, "V", "P", "12", false);
    ASSERT_TRUE(ParseDeviceIdent(t.data(), static_cast<std::uint32_t>(t.size())));
    EXPECT_EQ(linkState().DevRevision, 12);
    // With type 1 the serial answer, which still has its CRC, is refused.
    EXPECT_FALSE(ParseDeviceIdent(a.data(), static_cast<std::uint32_t>(a.size())));

    // A TCP server echoes the probe's unit 0: the drive's address stays, since
    // requests to the broadcast address 0 are never answered.
    const Bytes echo = identAnswer(0, "V", "P", "13", false);
    // The echoed unit 0 is parsed, but DevAddr keeps 3 from the previous answer.
    ASSERT_TRUE(ParseDeviceIdent(echo.data(), static_cast<std::uint32_t>(echo.size())));
    EXPECT_EQ(linkState().DevRevision, 13);
    EXPECT_EQ(linkState().DevAddr, 3);
}

// A drive that answered as unit 9, then another one: each identification
// starts from the configured address and an empty status bar, so a Modbus TCP
// server echoing the probe's unit 0 is not addressed as the previous drive.
TEST_F(RequestPoolTest, EachIdentificationStartsFromNothing) {
    linkState().ConfiguredDevAddr = 1;
    const Bytes nine = identAnswer(9, "OLD", "DRIVE", "ver 1.00");
    ASSERT_TRUE(ParseDeviceIdent(nine.data(), static_cast<std::uint32_t>(nine.size())));
    EXPECT_EQ(linkState().DevAddr, 9);
    // beginIdentification puts DevAddr back to ConfiguredDevAddr, sets the revision to 0 and
    // clears the status text.
    beginIdentification();
    EXPECT_EQ(linkState().DevAddr, 1);
    EXPECT_EQ(linkState().DevRevision, 0);
    EXPECT_TRUE(mainState().statusText().isEmpty());
    linkState().TipProtocolConect = 1;
    const Bytes echo = identAnswer(0, "NEW", "DRIVE", "ver 2.00", false);
    ASSERT_TRUE(ParseDeviceIdent(echo.data(), static_cast<std::uint32_t>(echo.size())));
    // The echoed unit 0 now leaves the configured address 1, not the previous drive's 9.
    EXPECT_EQ(mainState().statusText(), QStringLiteral(u"NEW DRIVE ver 2.00, адрес 1"));
    // A bad answer says why.
    QString why;
    // Cut to 12 bytes, the answer is refused, and why is filled with the reason.
    EXPECT_FALSE(ParseDeviceIdent(echo.data(), 12, &why));
    EXPECT_FALSE(why.isEmpty());
}

TEST_F(RequestPoolTest, RefusesBadIdentification) {
    linkState().DevAddr = 5;
    linkState().DevRevision = 44;
    std::vector<std::pair<const char*, Bytes>> bad;
    bad.emplace_back("no digits", identAnswer(7, "VEND", "PROD", "ver"));
    bad.emplace_back("revision too large", identAnswer(7, "VEND", "PROD", "99999999999"));
    bad.emplace_back("short", Bytes(15, 0));
    Bytes good = identAnswer(7, "VEND", "PROD", "ver 1.02");
    // Hostile object lengths: each points past the answer.
    Bytes l0 = good;
    // Byte 9 is the length of object 0.
    l0[9] = 250;
    bad.emplace_back("L0 beyond the answer", l0);
    Bytes l1 = good;
    // After the 10 header bytes and the 4 bytes of "VEND", byte 14 is object id 1 and byte 15 its
    // length.
    l1[4 + 11] = 200;
    bad.emplace_back("L1 beyond the answer", l1);
    Bytes l2 = good;
    // Byte 20 is object id 2 and byte 21 its length: 10 header bytes, 4 bytes of "VEND", 2 bytes
    // of id and length, then 4 bytes of "PROD".
    l2[4 + 4 + 13] = 255;
    bad.emplace_back("L2 beyond the answer", l2);
    // 17 bytes end inside "PROD".
    Bytes trunc(good.begin(), good.begin() + 17);
    bad.emplace_back("truncated", trunc);
    Bytes longer = good;
    longer.push_back(0);
    bad.emplace_back("trailing byte", longer);
    for (auto& [name, a] : bad) {
        SCOPED_TRACE(name);
        mainState().setStatusText(QStringLiteral("old"));
        // Every refused answer clears the status text, even though the test set it to "old" before
        // the call.
        EXPECT_FALSE(ParseDeviceIdent(a.data(), static_cast<std::uint32_t>(a.size())));
        EXPECT_TRUE(mainState().statusText().isEmpty());
    }
    // No refused answer may change the address or the revision set before the loop.
    EXPECT_EQ(linkState().DevAddr, 5);
    EXPECT_EQ(linkState().DevRevision, 44);
    for (const auto& m : ui.sink.messages()) EXPECT_NE(m.msg, WM_StatusText);
}

TEST(ModbusTcpAnswer, FramingChecks) {
    std::size_t n = 0;
    const Bytes ok = {0, 0, 0, 0, 0, 5, 1, 3, 2, 0, 7};
    // Bytes 4 and 5 hold the count of bytes after the 6-byte header; here 5, so the frame is
    // complete at 11 bytes and n reports 11.
    EXPECT_EQ(checkModbusTcpAnswer(ok.data(), ok.size(), n), TcpAnswerState::Complete);
    EXPECT_EQ(n, 11u);
    // Fewer bytes than the header and its count call for, whether 8 or 3, need more.
    EXPECT_EQ(checkModbusTcpAnswer(ok.data(), 8, n), TcpAnswerState::NeedMore);
    EXPECT_EQ(checkModbusTcpAnswer(ok.data(), 3, n), TcpAnswerState::NeedMore);
    const Bytes zero = {0, 0, 0, 0, 0, 0};
    // A count of 0 or of 255 makes the frame bad.
    EXPECT_EQ(checkModbusTcpAnswer(zero.data(), zero.size(), n), TcpAnswerState::Bad);
    const Bytes big = {0, 0, 0, 0, 0, 255};
    EXPECT_EQ(checkModbusTcpAnswer(big.data(), big.size(), n), TcpAnswerState::Bad);
    const Bytes tid = {0x12, 0x34, 0, 0, 0, 5, 1, 3, 2, 0, 7};  // the link matches the transaction itself
    EXPECT_EQ(checkModbusTcpAnswer(tid.data(), tid.size(), n), TcpAnswerState::Complete);
    const Bytes pid = {0, 0, 0, 1, 0, 5, 1, 3, 2, 0, 7};
    // A protocol id other than 0 makes the frame bad, while a transaction id other than 0 does
    // not.
    EXPECT_EQ(checkModbusTcpAnswer(pid.data(), pid.size(), n), TcpAnswerState::Bad);
}

// --- The slot race ---------------------------------------------------------------

TEST_F(RequestPoolTest, AbandonedSlotIsNotReusedWhileServed) {
    movra::Event a, b;
    const int sa = queueOnLink({1, 3, 0, 1, 0, 1}, 7, true, false, true, &a);
    ServedRequest taken;
    ASSERT_TRUE(TakePendingRequest(taken));
    // The link thread already holds this slot; the requester releasing it must not let the slot be
    // reused before FinishServedRequest.
    ReleaseRequest(sa);  // the requester gives up
    const int sb = queueOnLink({1, 3, 0, 2, 0, 1}, 7, true, false, true, &b);
    // The second request gets another slot because slot sa stays busy while it is served.
    EXPECT_NE(sb, sa);
    const Bytes stale = withCrc({1, 3, 2, 0, 1});
    // This answer belongs to the abandoned request and must not reach b or its slot.
    FinishServedRequest(taken, stale.data(), static_cast<std::uint32_t>(stale.size()), 0, QString());
    EXPECT_EQ(slot(sa).Busy, 0);  // freed now that the link is done with it
    // Neither event is set: a was given up and b's request was never served.
    EXPECT_FALSE(a.isSet());
    EXPECT_FALSE(b.isSet());
    EXPECT_EQ(slot(sb).Answered, 0);
    EXPECT_EQ(slot(sb).RxLen, 0u);
}

TEST_F(RequestPoolTest, RequestersThatGiveUpNeverSeeAnotherRequestsAnswer) {
    linkState().LinkUp = 1;
    std::atomic<bool> done{false};
    std::atomic<int> served{0};
    // The link echoes the register address of each request as the register value.
    std::thread link([&] {
        std::mt19937 rng(1);
        while (!done) {
            ServedRequest r;
            if (!TakePendingRequest(r)) {
                std::this_thread::yield();
                continue;
            }
            if (rng() % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(rng() % 200));
            // A valid 7-byte read answer whose register value is the request's register address,
            // so a requester can tell an answer to another request.
            const Bytes a = withCrc({r.Tx[0], 3, 2, r.Tx[2], r.Tx[3]});
            FinishServedRequest(r, a.data(), static_cast<std::uint32_t>(a.size()), 0, QString());
            ++served;
        }
    });
    std::atomic<int> mismatches{0};
    std::atomic<int> answered{0};
    std::vector<std::thread> requesters;
    for (int t = 0; t < 6; ++t) {
        requesters.emplace_back([&, t] {
            std::mt19937 rng(static_cast<unsigned>(100 + t));
            movra::Event ev;
            for (int i = 0; i < 400; ++i) {
                // Each thread uses its own registers, t*1000 up to t*1000+399, at most 5399, so
                // every request is told apart by its register.
                const std::uint16_t reg = static_cast<std::uint16_t>(t * 1000 + i);
                const DriveRequest req = readRegistersRequest(1, reg, 1);
                const int s = QueueRequest(&ev, req.txLen, req.rxExpected, req.bytes(), true, false, 5000, true);
                // A full pool gives slot 0; that request is skipped.
                if (s == 0) continue;
                // Some requesters give up at once, the others wait for their answer.
                const bool patient = rng() % 2 == 0;
                // An impatient requester polls once with no wait and releases the slot, possibly
                // while the link thread still holds it.
                if (patient ? ev.wait(Millis(5000)) : ev.wait(Millis(0))) {
                    const PoolAnswer a = ReadAnswer(s);
                    if (a.RxLen == 7) {
                        ++answered;
                        // Bytes 3 and 4 of the answer are the register value; any other register
                        // means it came from another request.
                        if (((a.Rx[3] << 8) | a.Rx[4]) != reg) ++mismatches;
                    }
                }
                ReleaseRequest(s);
                // The event is reset so the next request on this thread does not see this one's
                // signal.
                ev.reset();
            }
        });
    }
    for (auto& th : requesters) th.join();
    // Let the link finish what it still holds.
    for (int i = 0; i < 1000; ++i) {
        bool busy = false;
        {
            std::lock_guard lock(requestPool().PoolLock);
            for (int s = 1; s <= kPoolSlots; ++s) busy = busy || slot(s).Busy;
        }
        if (!busy) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The link thread is stopped only once the slots are free, so no slot is left mid-service.
    done = true;
    link.join();
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(answered, 0);
    std::lock_guard lock(requestPool().PoolLock);
    // Every slot must end free, including those released while they were served.
    for (int s = 1; s <= kPoolSlots; ++s) EXPECT_EQ(slot(s).Busy, 0) << s;
}

}  // namespace
}  // namespace movra::test
