#pragma once
// A clean project model for the setpoint tests: setpoint records built by
// hand, the firmware's version and setpoint count pinned, and an independent
// CRC (bit by bit) for files written by the tests themselves.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>

#include <cstdint>
#include <initializer_list>

#include "core/project_session.h"
#include "core/project_model.h"
#include "link/scale_readers.h"
#include "link/setpoint_reader.h"
#include "online/setpoint_edit.h"
#include "online/ust_image.h"
#include "test_support.h"

namespace movra::test {

// CRC-16/MODBUS bit by bit, the standard value (sent low byte first).
inline std::uint16_t crc16Modbus(const QByteArray& data) {
    std::uint16_t crc = 0xFFFF;
    for (char c : data) {
        crc ^= std::uint8_t(c);
        for (int i = 0; i < 8; ++i) crc = (crc & 1) ? std::uint16_t((crc >> 1) ^ 0xA001) : std::uint16_t(crc >> 1);
    }
    return crc;
}

inline QByteArray bytes(std::initializer_list<int> v) {
    QByteArray b;
    for (int x : v) b.append(char(x));
    return b;
}

// A setpoint file from its body (bytes 2..): the checksum as the file keeps it,
// the standard CRC high byte first.
inline QByteArray withFileCrc(const QByteArray& body) {
    const std::uint16_t crc = crc16Modbus(body);
    return bytes({crc >> 8, crc & 0xFF}) + body;
}

class SetpointTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetProjectSession();
        overrideUstFirmwareIdent(UstFirmwareIdent{0x0102, 0});
    }
    void TearDown() override {
        overrideUstFirmwareIdent(std::nullopt);
        overrideDriveBaseAnswer(std::nullopt);
        resetProjectSession();
    }
    // Appends a record; returns its index.
    static int add(const QString& name, int format, std::uint16_t curr = 0, int base = 0, int decimals = 0) {
        TParam p;
        p.Name = name;
        p.Kind = name.contains(QStringLiteral("UST")) ? QStringLiteral("UST") : QStringLiteral("TEK");
        p.FLGPRM = flgWithDecimals(flgWithBase(std::uint32_t(format), base), decimals);
        p.ValDrive = curr;
        p.IDGR = 1;
        p.IDPRM = std::uint8_t(model().TblParam.size());
        model().TblParam.push_back(p);
        model().TblParamRes.push_back(p);
        model().TblPrmUnitPow.push_back({decimals, 0});
        return int(model().TblParam.size()) - 1;
    }
    // Every record's value counts as read from the drive.
    static void markAllRead() {
        for (int i = 0; i < int(model().TblParam.size()); ++i) markSetpointValueConfirmed(i);
    }
    static void setCount(std::uint32_t count) { overrideUstFirmwareIdent(UstFirmwareIdent{0x0102, count}); }
    // The drive's base table as a read from the drive leaves it: base 1 is
    // `b1`, the others 0 (BaseSpoValue follows); and the table the drive
    // answers when it is read again, right before a based value is written.
    static void driveBases(std::uint16_t b1) {
        std::array<std::uint16_t, kBaseCount> bases{};
        bases[0] = b1;
        takeDriveBaseTable(bases);
        overrideDriveBaseAnswer(bases);
    }

    ScopedUi ui;
    QTemporaryDir dir;
};

}  // namespace movra::test
