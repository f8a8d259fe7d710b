// How the request pool takes the answers the TCP links store: an exception
// answer is one with bit 7 of its function code set, and the exchange journal
// files it as a refused command, not as a good exchange.
#include "link_fixture.h"

namespace movra::test {
namespace {

class TcpAnswerChecks : public LinkTest {};

TEST_F(TcpAnswerChecks, ExceptionAnswersNeedBit7AndAreJournalledAsErrors) {
    struct Case {
        const char* name;
        int link;  // 1 Modbus TCP (answer without header), 2 RTU over TCP (answer with CRC)
        Bytes answer;
        bool accepted;
        const char* status;
    };
    const Case cases[] = {
        {"tcp exception", 1, bytesOf({1, 0x83, 0x02}), true, "Брак команды"},
        {"tcp 3 bytes without bit 7", 1, bytesOf({1, 0x03, 0x02}), false, "Брак команды"},
        {"tcp read", 1, bytesOf({1, 0x03, 0x02, 0x00, 0x07}), true, "Норма"},
        {"rtu exception", 2, withCrc(bytesOf({1, 0x83, 0x02})), true, "Брак команды"},
        {"rtu 5 bytes without bit 7", 2, withCrc(bytesOf({1, 0x03, 0x02})), false, "Брак команды"},
        {"rtu read", 2, withCrc(bytesOf({1, 0x03, 0x02, 0x00, 0x07})), true, "Норма"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetRequestPool();
        resetExchangeJournalState();
        linkState().LinkUp = 1;
        linkState().TipProtocolConect = c.link;
        linkState().TcpLinkUp = c.link == 1;
        linkState().RtuTcpLinkUp = c.link == 2;
        const Bytes read = {1, 0x03, 0x00, 0x10, 0x00, 0x01};
        movra::Event ev;
        // A read that accepts an exception answer, as the drive operations send it.
        const int s = QueueRequest(&ev, 6, 7, read.data(), true, true, 1000, c.link == 2);
        ASSERT_NE(s, 0);
        ServedRequest r;
        ASSERT_TRUE(TakePendingRequest(r));
        {
            std::unique_lock jl(exchangeJournal().ExchJournalLock);
            JournalExchange(JournalDirection::Request, 0x03, int(r.TxLen));
        }
        FinishServedRequest(r, c.answer.data(), std::uint32_t(c.answer.size()), 0, QString());
        const PoolAnswer a = ReadAnswer(s);
        EXPECT_EQ(a.RxLen, c.accepted ? c.answer.size() : 0u);
        EXPECT_EQ(a.ErrorCode, c.accepted ? 0u : 255u);
        const ExchJournal& ring = exchangeJournal().rings[DriveExchange];
        EXPECT_EQ(ring.entries[0].statusText, QString::fromUtf8(c.status));
        ReleaseRequest(s);
    }
}

}  // namespace
}  // namespace movra::test
