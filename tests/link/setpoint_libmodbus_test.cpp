// An independent RTU peer: a libmodbus server on a pseudo-terminal answers the
// setpoint reader's 0x03 (linear and by groups) and the setpoint writer's 0x06
// and 0x10. libmodbus does not answer broadcasts, so a bridge between the
// link's line and the server's line answers the identification probe and
// passes every other byte through.
#include "serial_fixture.h"
#include "serial_pty_peer.h"

#include <modbus.h>

#include <QFile>

namespace movra::test {
namespace {

// Stands in for a drive with two pseudo-terminal pairs: the link opens linkSide_'s slave, the
// libmodbus server opens serverSide_'s slave, and the bridge thread copies bytes between the two
// masters.
class LibmodbusDrive {
public:
    LibmodbusDrive() {
        // Holding registers 0 to 0x403F only, so a register at 0x4040 or beyond is outside the
        // map.
        mapping_ = modbus_mapping_new(0, 0, 0x4000 + 64, 0);
        const QByteArray path = QFile::encodeName(serverSide_.slavePath);
        ctx_ = modbus_new_rtu(path.constData(), 115200, 'N', 8, 1);
        if (!ctx_ || !mapping_) return;
        modbus_set_slave(ctx_, 1);
        // On a failed connect ready_ stays false and neither thread starts, which is why the
        // destructor checks joinable.
        if (modbus_connect(ctx_) != 0) return;
        // A 50 ms wait lets modbus_receive return without a request, so serve sees stop_ soon
        // after it is set.
        modbus_set_indication_timeout(ctx_, 0, 50000);
        ready_ = true;
        server_ = std::thread([this] { serve(); });
        bridge_ = std::thread([this] { bridge(); });
    }
    ~LibmodbusDrive() {
        // Both loops wake within 50 ms (serve's timeout) or 10 ms (bridge's poll), so the joins
        // return soon after stop_ is set.
        stop_ = true;
        if (server_.joinable()) server_.join();
        if (bridge_.joinable()) bridge_.join();
        if (ctx_) {
            modbus_close(ctx_);
            modbus_free(ctx_);
        }
        if (mapping_) modbus_mapping_free(mapping_);
    }
    bool ready() const { return ready_; }
    QString linkPath() const { return linkSide_.slavePath; }
    // Reference straight into the server's map; r must be below 0x4040.
    std::uint16_t& reg(int r) { return mapping_->tab_registers[r]; }

private:
    void serve() {
        std::uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
        while (!stop_) {
            const int rc = modbus_receive(ctx_, query);
            if (rc > 0) modbus_reply(ctx_, query, rc, mapping_);
        }
    }
    // Only the 7-byte broadcast probe (address 0x00, function 0x2B) is answered here, as unit 1,
    // because libmodbus does not answer broadcasts.
    void bridge() {
        Frame fromLink;
        while (!stop_) {
            pollfd p[2] = {{linkSide_.master, POLLIN, 0}, {serverSide_.master, POLLIN, 0}};
            if (::poll(p, 2, 10) <= 0) continue;
            std::uint8_t buf[512];
            if (p[0].revents & POLLIN) {
                const ssize_t n = ::read(linkSide_.master, buf, sizeof buf);
                if (n > 0) fromLink.insert(fromLink.end(), buf, buf + n);
                // A probe split over several reads waits in fromLink until all 7 bytes are in.
                if (fromLink.size() >= 7 && fromLink[0] == 0x00 && fromLink[1] == 0x2B) {
                    const Frame ident = identAnswer(1, "LIBMODBUS", "PEER", "3.1.6");
                    writeAll(linkSide_.master, ident.data(), ident.size());
                    fromLink.erase(fromLink.begin(), fromLink.begin() + 7);
                }
                // Bytes left after the probe that begin with a nonzero unit address go to the
                // server in one write, then the buffer is emptied.
                if (!fromLink.empty() && fromLink[0] != 0x00) {
                    writeAll(serverSide_.master, fromLink.data(), fromLink.size());
                    fromLink.clear();
                }
            }
            // Server answers pass back unchanged, however the reads split them.
            if (p[1].revents & POLLIN) {
                const ssize_t n = ::read(serverSide_.master, buf, sizeof buf);
                if (n > 0) writeAll(linkSide_.master, buf, static_cast<std::size_t>(n));
            }
        }
    }

    PtyPair linkSide_;
    PtyPair serverSide_;
    modbus_t* ctx_ = nullptr;
    modbus_mapping_t* mapping_ = nullptr;
    bool ready_ = false;
    std::atomic<bool> stop_{false};
    std::thread server_;
    std::thread bridge_;
};

TEST_F(SerialTest, LibmodbusServerAnswersReaderAndWriter) {
    LibmodbusDrive drive;
    ASSERT_TRUE(drive.ready());
    // The linear reader maps record i to register 0x4000 + i, so records 0 to 9 expect 100 to 109.
    for (int i = 0; i < 10; ++i) drive.reg(0x4000 + i) = static_cast<std::uint16_t>(100 + i);
    // Register 3 * 128 + 7 = 391 is what group 3, number 7 reads in group mode.
    drive.reg(3 * 128 + 7) = 0xBEEF;
    ASSERT_TRUE(linkUpOn(drive.linkPath()));
    EXPECT_EQ(mainState().statusText(), QStringLiteral(u"LIBMODBUS PEER 3.1.6, адрес 1"));

    makeParams(10);
    auto& tbl = model().TblParam;
    tbl[5].FLGPRM = 7;  // 32-bit, high word in record 6
    tbl[6].FLGPRM = 0;
    ASSERT_TRUE(StartReadUstFromControll(0));
    WaitReadUstFromControll();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(tbl[static_cast<std::size_t>(i)].ValDrive, 100 + i) << i;

    tbl[2].Changed = 1;
    tbl[2].ValNew = 4242;
    tbl[5].Changed = 1;
    // The 32-bit value 0x00095678 is split across the pair: record 5 holds its low word, record 6
    // its high word.
    tbl[5].ValNew = 0x5678;
    tbl[6].ValNew = 0x0009;
    ASSERT_TRUE(StartWriteUstToControl(0));
    EXPECT_EQ(setpointWriter().LastResultText, QStringLiteral(u"Запись успешна завершена"));
    EXPECT_EQ(drive.reg(0x4002), 4242);
    EXPECT_EQ(drive.reg(0x4005), 0x5678);  // low word first
    EXPECT_EQ(drive.reg(0x4006), 0x0009);

    // By groups: one parameter at group 3, number 7.
    tbl[1].IDGR = 3;
    tbl[1].IDPRM = 7;
    projectSettings().ReadGroup = true;
    ASSERT_TRUE(StartReadUstFromControll(0));
    WaitReadUstFromControll();
    EXPECT_EQ(tbl[1].ValDrive, 0xBEEF);

    // A register beyond the server's map: libmodbus refuses with "illegal data address".
    projectSettings().ReadGroup = false;
    // Record 0x40 maps to register 0x4000 + 0x40 = 0x4040, the first register past the map.
    tbl.resize(0x40 + 1);
    tbl[0x40].FLGPRM = 3;
    tbl[0x40].Changed = 1;
    tbl[0x40].ValNew = 1;
    EXPECT_FALSE(StartWriteUstToControl(0));
    EXPECT_EQ(setpointWriter().LastResultText, QStringLiteral(u"Неверный адрес"));
}

}  // namespace
}  // namespace movra::test
