// Setpoint files against bytes worked out by hand, and files written by the
// tests (independent CRC) read back into the parameter table.
#include "setpoint_fixture.h"

#include "compiler/component_model.h"
#include "platform/modbus_crc.h"
#include "link/link_state.h"
#include "link/request_pool.h"

#include <QFile>

namespace movra::test {
namespace {

// The drive's table of bases as the simulation serves it (file 14, from word
// 1, each base high byte first) for as long as it lives.
struct DriveBases {
    // Installs a local exchange hook that answers only frames whose byte 1 is 0x68 and byte 2 is
    // 14; any other frame gets 0. The answer puts the byte count 2 × BaseSlotCount in byte 7 and
    // the bases from byte 8, then a CRC over those 8 + 2n bytes, so the returned length is 10 +
    // 2n. The table is captured by value and stays fixed while the object lives.
    explicit DriveBases(std::array<std::uint16_t, BaseSlotCount> bases) {
        linkState().DebugEnabled = true;
        setLocalExchangeEntry([bases](std::uint8_t* buf, std::uint8_t, std::uint8_t) {
            if (buf[1] != 0x68 || buf[2] != 14) return 0;
            buf[7] = 2 * BaseSlotCount;
            for (int i = 0; i < BaseSlotCount; ++i) {
                buf[8 + 2 * i] = std::uint8_t(bases[std::size_t(i)] >> 8);
                buf[9 + 2 * i] = std::uint8_t(bases[std::size_t(i)]);
            }
            appendModbusCRC(buf, 8 + 2 * BaseSlotCount);
            return 10 + 2 * BaseSlotCount;
        });
    }
    // Resetting the request pool and link state ends the served table with the object's scope, so
    // later reads in the same test find no drive.
    ~DriveBases() {
        resetRequestPool();
        resetLinkState();
    }
};

// Version and count are each written high byte first, then 122 bytes of 0xFF, for 126 bytes in
// all. withFileCrc prepends the 2 checksum bytes to make the 128-byte header. For example,
// header(0x0102, 5) is 01 02 00 05 followed by the padding.
QByteArray header(int version, int count) {
    QByteArray h = bytes({version >> 8, version & 0xFF, count >> 8, count & 0xFF});
    h.append(QByteArray(122, char(0xFF)));
    return h;  // bytes 2..127
}

// With no setpoints the file is just the checksum and the padded header.
TEST_F(SetpointTest, EmptyProjectWritesHeaderOnly) {
    const QString f = dir.filePath(QStringLiteral("a.dtu"));
    ASSERT_TRUE(WriteUstImage(f));
    const QByteArray body = header(0x0102, 0);
    EXPECT_EQ(readAll(f), withFileCrc(body));
    EXPECT_EQ(readAll(f).size(), 128);
}

TEST_F(SetpointTest, ChecksumIsStoredLowByteFirst) {
    // ModbusCRC16 of "123456789" is 0x374B: the file begins 0x4B, 0x37.
    const QByteArray image = QByteArray(2, '\0') + QByteArray("123456789");
    // ustImageChecksum and the standard CRC are byte-swapped forms of one value.
    EXPECT_EQ(ustImageChecksum(image), 0x374B);
    EXPECT_EQ(crc16Modbus("123456789"), 0x4B37);
}

// Each setpoint gets a 4-byte slot, each word high byte first. A plain value is followed by a zero
// word. A based value is shifted left by 12 and written low word first: 0x12 becomes 0x00012000,
// giving 20 00 00 01. A pair takes 8 bytes, low record then high record, then zeros. The TEK
// record writes nothing.
TEST_F(SetpointTest, SlotsOfPlainBasedAndPairSetpoints) {
    add(QStringLiteral("UST_A"), 3, 0x1234);
    add(QStringLiteral("UST_B"), 3, 0x12, 1);
    add(QStringLiteral("UST_C"), 7, 0x5678);
    add(QStringLiteral("UST_Ch"), 0, 0x1234);
    add(QStringLiteral("TEK_X"), 3, 7);
    setCount(5);
    // The file editor's file holds the values it shows: the image values.
    for (TParam& p : model().TblParam) p.ValFile = p.ValDrive;
    const QString f = dir.filePath(QStringLiteral("b.dtu"));
    ASSERT_TRUE(WriteUstImage(f));
    QByteArray body = header(0x0102, 5);
    body += bytes({0x12, 0x34, 0, 0});
    body += bytes({0x20, 0x00, 0x00, 0x01});
    body += bytes({0x56, 0x78, 0x12, 0x34, 0, 0, 0, 0});
    EXPECT_EQ(readAll(f), withFileCrc(body));
    // After writing nothing counts as changed.
    for (std::size_t i = 0; i < model().TblParam.size(); ++i)
        EXPECT_EQ(model().TblParamRes[i].ValFile, model().TblParam[i].ValFile);
}

// The conversion is Trunc(Round(curr × 4096 × 10 / base) / 10). For 100 of 1000: 409.6 × 10 =
// 4096, which is 409 after the cut. For 20 of 21: 39009.52 rounds to 39010, giving 3901. Base
// number 2 reads bases[1].
TEST_F(SetpointTest, BasedValuesAreCutToTenthsAndRounded) {
    const struct {
        std::uint16_t curr, base, file;
    } cases[] = {{100, 1000, 409}, {20, 21, 3901}, {1000, 1000, 4096}, {0, 7, 0}};
    for (const auto& c : cases) {
        model().reset();
        add(QStringLiteral("UST"), 3, c.curr, 2);
        std::array<std::uint16_t, BaseSlotCount> bases{};
        bases[1] = c.base;
        UstRangeError err;
        const auto v = ustFileValues(model().TblParam, bases, &err);
        ASSERT_EQ(v.size(), 1u);
        EXPECT_EQ(v[0], c.file) << c.curr << "/" << c.base;
    }
    // A base value of 0 keeps the image value.
    model().TblParam[0].ValFile = 77;
    UstRangeError err;
    // An empty table makes every base 0.
    EXPECT_EQ(ustFileValues(model().TblParam, {}, &err)[0], 77);
}

TEST_F(SetpointTest, ScaledValueAbove65535IsARangeError) {
    add(QStringLiteral("UST"), 3, 2000, 1);
    std::array<std::uint16_t, BaseSlotCount> bases{};
    bases[0] = 100;  // 2000 / 100 * 4096 = 81920
    UstRangeError err;
    // On a range error the vector comes back empty and err carries the message.
    EXPECT_TRUE(ustFileValues(model().TblParam, bases, &err).empty());
    EXPECT_TRUE(err.text.startsWith(QStringLiteral(u"Ошибка диапазона")));
}

// The file editor saves the values it shows (ValFile), a value typed there
// included, not the value last read from or written to the drive.
TEST_F(SetpointTest, WriteUstImageSavesTheShownFileValues) {
    const int plain = add(QStringLiteral("UST5"), 3, 65);
    const int based = add(QStringLiteral("UST_B"), 3, 2000, 1);
    model().BaseSpoValue[0] = 100;  // the drive value would be 81920 image units
    model().TblParam[std::size_t(plain)].ValFile = 61;
    model().TblParam[std::size_t(based)].ValFile = 0x0800;
    setCount(2);
    const QString f = dir.filePath(QStringLiteral("c.dtu"));
    ASSERT_TRUE(WriteUstImage(f));
    QByteArray body = header(0x0102, 2);
    body += bytes({0x00, 0x3D, 0, 0});           // 61
    body += bytes({0x00, 0x00, 0x00, 0x80});     // 0x0800 << 12 = 0x00800000: low word 0, high word 0x80
    EXPECT_EQ(readAll(f), withFileCrc(body));
    // A good save raises no dialog.
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());
}

// With VerForZuro07 set, the header carries the console block in place of most of the 0xFF
// padding.
TEST_F(SetpointTest, ConsoleBlockAndTheReadWindowsVariant) {
    model().ProjectNastr.VerForZuro07 = 1;
    netlist().VerNumber = 37000;
    model().BaseSpoValue[0] = 0x0102;
    model().MassBaseSpo[0].AdrPrm = 0x0304;
    model().BaseSpoValue[14] = 0xA0B0;
    model().MassBaseSpo[14].AdrPrm = 0xC0D0;
    add(QStringLiteral("UST"), 3, 0x0042);
    model().TblParam[0].ValFile = 0x0042;
    setCount(1);
    const QString f = dir.filePath(QStringLiteral("d.dtu"));
    ASSERT_TRUE(WriteUstImage(f));
    // Bytes 4–5 hold the netlist's version, 37000 = 0x9088, followed by a zero word. Then come 15
    // four-byte entries, base value then address, with unset entries zero. Then 58 bytes of 0xFF
    // keep the header at 126 bytes.
    QByteArray body = bytes({0x01, 0x02, 0x00, 0x01, 0x90, 0x88, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04});
    for (int i = 1; i < 14; ++i) body += bytes({0, 0, 0, 0});
    body += bytes({0xA0, 0xB0, 0xC0, 0xD0});
    body += QByteArray(58, char(0xFF));
    body += bytes({0x00, 0x42, 0, 0});
    EXPECT_EQ(readAll(f), withFileCrc(body));

    // The read/write window's variant writes no console block.
    const QString g = dir.filePath(QStringLiteral("e.dtu"));
    markAllRead();
    ASSERT_TRUE(SaveReadUstImage(g));
    EXPECT_EQ(readAll(g), withFileCrc(header(0x0102, 1) + bytes({0x00, 0x42, 0, 0})));
    // The netlist version is put back by hand so later tests see 0.
    netlist().VerNumber = 0;
}

TEST_F(SetpointTest, SaveReadUstImageWritesBasedValuesInImageUnits) {
    // A based slot holds image units (4096 = the base value) whoever writes it,
    // by the bases the drive holds, read before saving: 18 of base 1000 is
    // Trunc(Round(737.28) / 10) = 73 = 0x49, slot 0x49000; 18 of base 200 is
    // Trunc(Round(3686.4) / 10) = 368 = 0x170, slot 0x170000.
    add(QStringLiteral("UST_B"), 3, 0x0012, 1);
    add(QStringLiteral("UST_C"), 3, 0x0012, 2);
    setCount(2);
    markAllRead();
    const QString f = dir.filePath(QStringLiteral("f.dtu"));
    // The session's bases deliberately differ from the drive's, to show that the file uses the
    // drive's.
    model().BaseSpoValue[0] = 7;
    model().BaseSpoValue[1] = 9;
    {
        const DriveBases drive({1000, 200});
        ASSERT_TRUE(SaveReadUstImage(f));
    }
    // The drive's bases serve the file only: the session's stay until the user reads them.
    EXPECT_EQ(model().BaseSpoValue[0], 7);
    EXPECT_EQ(model().BaseSpoValue[1], 9);
    // 0x49 << 12 = 0x00049000 gives 90 00 00 04, and 0x170 << 12 = 0x00170000 gives 00 00 00 17.
    EXPECT_EQ(readAll(f),
              withFileCrc(header(0x0102, 2) + bytes({0x90, 0x00, 0x00, 0x04}) + bytes({0x00, 0x00, 0x00, 0x17})));
    // No snapshot is taken.
    EXPECT_EQ(model().TblParam[0].ValFile, 0);

    // A base the drive holds as 0, or bases that cannot be read: nothing is saved.
    QFile::remove(f);
    {
        // A based setpoint whose drive base is 0 cannot be converted, so the save is refused.
        const DriveBases drive({1000, 0});
        EXPECT_FALSE(SaveReadUstImage(f));
    }
    // Without the hook the base table cannot be read, and that save is refused as well; neither
    // refusal creates the file.
    EXPECT_FALSE(SaveReadUstImage(f));
    EXPECT_FALSE(QFile::exists(f));
    EXPECT_EQ(ui.dialogs.texts(),
              (QStringList{QStringLiteral(u"Файл уставок не сохранён: базовая величина 2 в приводе равна 0, уставку "
                                          u"UST_C не перевести в доли базы."),
                           QStringLiteral(u"Файл уставок не сохранён: таблица базовых величин не прочитана из "
                                          u"привода, а уставка UST_B хранится в файле в долях своей базы.\nНет связи с приводом")}));
}

// --- Reading ------------------------------------------------------------------

class SetpointReadTest : public SetpointTest {
protected:
    // Six records, of which five are setpoints (one a pair) and one is a TEK record, with the
    // firmware count pinned at 5.
    void SetUp() override {
        SetpointTest::SetUp();
        add(QStringLiteral("UST_A"), 3);
        add(QStringLiteral("UST_B"), 3, 0, 1);
        add(QStringLiteral("UST_C"), 7);
        add(QStringLiteral("UST_Ch"), 0);
        add(QStringLiteral("UST_D"), 3);
        add(QStringLiteral("TEK_X"), 3);
        setCount(5);
    }
    // Slots in order: UST_A 0x1234; UST_B based 0x00012000, meaning 0x12; the UST_C/UST_Ch pair;
    // UST_D 0xBEEF with a high word of 0xAAAA.
    QByteArray goodBody() const {
        return header(0x0102, 5) + bytes({0x12, 0x34, 0, 0}) + bytes({0x20, 0x00, 0x00, 0x01}) +
               bytes({0x56, 0x78, 0x12, 0x34, 0, 0, 0, 0}) + bytes({0xBE, 0xEF, 0xAA, 0xAA});
    }
    // Each call overwrites the same in.dtu.
    QString file(const QByteArray& content) {
        const QString f = dir.filePath(QStringLiteral("in.dtu"));
        writeAll(f, content);
        return f;
    }
    std::vector<std::uint16_t> imageValues() const {
        std::vector<std::uint16_t> v;
        for (const TParam& p : model().TblParam) v.push_back(p.ValFile);
        return v;
    }
};

// The TEK record stays 0. Equal TblParamRes values mean the load counts as saved.
TEST_F(SetpointReadTest, LoadsEverySlotKindAndCountsAsSaved) {
    ASSERT_TRUE(ReadUstImage(file(withFileCrc(goodBody()))));
    EXPECT_EQ(imageValues(), (std::vector<std::uint16_t>{0x1234, 0x12, 0x5678, 0x1234, 0xBEEF, 0}));
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(model().TblParamRes[i].ValFile, model().TblParam[i].ValFile);
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());
}

// The cases are: one CRC bit flipped; version low byte 0x02 changed to 0x03; count 5 changed to 6;
// the last slot dropped under a valid CRC; a file cut to 60 bytes inside its header, reported as
// short rather than as a CRC fault; and foreign bytes.
TEST_F(SetpointReadTest, RefusedFilesLoadNothing) {
    QByteArray badCrc = withFileCrc(goodBody());
    badCrc[0] = char(badCrc[0] ^ 1);
    QByteArray otherVersion = goodBody();
    otherVersion[1] = 0x03;
    QByteArray otherCount = goodBody();
    otherCount[3] = 0x06;
    const QByteArray whole = withFileCrc(goodBody());
    const struct {
        QByteArray content;
        QString text;
    } cases[] = {
        {badCrc, QStringLiteral(u"CRC файла уставок %1 некорректное!").arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("in.dtu"))))},
        {withFileCrc(otherVersion), QStringLiteral(u"Уставки несовместимы с текущей версией ПО!")},
        {withFileCrc(otherCount), QStringLiteral(u"Не совпадает количество уставок!")},
        {withFileCrc(goodBody().left(goodBody().size() - 4)),
         QStringLiteral(u"Файл уставок короче, чем указано в его заголовке! Уставки не загружены.")},
        {whole.left(60), QStringLiteral(u"Файл уставок короче, чем указано в его заголовке! Уставки не загружены.")},
        {QByteArray("PK\x03\x04 not a setpoint file at all, but long enough to pass the header size of 128 bytes "
                    "................................................"),
         QStringLiteral(u"CRC файла уставок %1 некорректное!").arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("in.dtu"))))},
    };
    for (const auto& c : cases) {
        ui.dialogs.clear();
        EXPECT_FALSE(ReadUstImage(file(c.content)));
        EXPECT_EQ(ui.dialogs.texts(), QStringList{c.text});
        // A refused file leaves every ValFile at 0.
        EXPECT_EQ(imageValues(), std::vector<std::uint16_t>(6, 0));
    }
}

// A slot outside its parameter's limits opens as it stands (a save writes it
// back unchanged) and is named with file, parameter, value and limits.
TEST_F(SetpointReadTest, SlotsOutsideTheirLimitsOpenAsTheyStandAndAreNamed) {
    auto& tbl = model().TblParam;
    tbl[0].LOWLIM = 0;
    tbl[0].HIGHLIM = 1500;             // UST_A holds 0x1234 = 4660
    tbl[4].LOWLIM = std::uint16_t(-100);
    tbl[4].HIGHLIM = 100;              // UST_D holds 0xBEEF = -16657 as int16
    tbl[1].LOWLIM = 0;
    tbl[1].HIGHLIM = 0xFFFF;           // UST_B is based: its slot holds base fractions, not checked
    // Values outside their limits still load, and one dialog names them all.
    ASSERT_TRUE(ReadUstImage(file(withFileCrc(goodBody()))));
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    const QString said = ui.dialogs.texts().front();
    EXPECT_TRUE(said.contains(QStringLiteral(u"Файл in.dtu: UST_A = \"4660\"")) && said.contains(QStringLiteral("0..1500")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral(u"UST_D = \"-16657\"")) && said.contains(QStringLiteral("-100..100")));
    EXPECT_FALSE(said.contains(QStringLiteral("UST_B")));
    EXPECT_EQ(tbl[0].ValFile, 0x1234);
    EXPECT_EQ(tbl[4].ValFile, 0xBEEF);
    // Inside the limits: nothing is said.
    tbl[0].HIGHLIM = 0x7FFF;
    tbl[4].LOWLIM = std::uint16_t(-32768);
    ui.dialogs.clear();
    ASSERT_TRUE(ReadUstImage(file(withFileCrc(goodBody()))));
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());
}

TEST_F(SetpointReadTest, BasedValueBeyond16BitsIsARangeError) {
    QByteArray body = goodBody();
    // Offset 130 is UST_B's based slot, after the 126-byte header and UST_A's 4 bytes. All ones
    // shifted right by 12 gives 0xFFFFF, which does not fit 16 bits.
    body.replace(126 + 4, 4, bytes({0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_FALSE(ReadUstImage(file(withFileCrc(body))));
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_EQ(ui.dialogs.records()[0].caption, QStringLiteral(u"Ошибка"));
    // A range error refuses the whole file.
    EXPECT_EQ(imageValues(), std::vector<std::uint16_t>(6, 0));
}

TEST_F(SetpointReadTest, ConsoleFilesCarryBasesAndTheirVersion) {
    model().ProjectNastr.VerForZuro07 = 1;
    netlist().VerNumber = 37000;
    QByteArray body = goodBody();
    // Version 0x9088 = 37000, a zero word, then base 1's entry: value 0x03E8 = 1000 at address
    // 0x0102.
    body.replace(4, 8, bytes({0x90, 0x88, 0x00, 0x00, 0x03, 0xE8, 0x01, 0x02}));
    ASSERT_TRUE(ReadUstImage(file(withFileCrc(body))));
    EXPECT_EQ(model().BaseSpoValue[0], 1000);
    EXPECT_EQ(model().MassBaseSpo[0].Koef, 1000);
    EXPECT_EQ(model().MassBaseSpo[0].AdrPrm, 0x0102);

    // A version mismatch refuses the file and leaves the session's bases untouched.
    netlist().VerNumber = 37001;
    model().BaseSpoValue[0] = 5;
    EXPECT_FALSE(ReadUstImage(file(withFileCrc(body))));
    EXPECT_EQ(ui.dialogs.texts().last(), QStringLiteral(u"Не совпадает версия ПО Зуро 07!"));
    EXPECT_EQ(model().BaseSpoValue[0], 5);
    netlist().VerNumber = 0;
}

TEST_F(SetpointReadTest, OfflineBasedValuesGoToTheDriveValueInBaseUnits) {
    model().BaseSpoValue[0] = 1000;
    // The second argument loads offline, so based values also go to ValDrive.
    ASSERT_TRUE(ReadUstImage(file(withFileCrc(goodBody())), true));
    // 0x12 = 18 image units of base 1000: Round(18 * 1000 / 4096) = 4.
    EXPECT_EQ(model().TblParam[1].ValFile, 0x12);
    EXPECT_EQ(model().TblParam[1].ValDrive, 4);
    // A plain record's drive value is not touched.
    EXPECT_EQ(model().TblParam[0].ValDrive, 0);
}

// A round trip: SaveReadUstImage writes the drive values with base 1 served as 1000, and
// ReadUstImage brings them back as file values.
TEST_F(SetpointReadTest, WrittenFileReadsBack) {
    auto& tbl = model().TblParam;
    tbl[0].ValDrive = 11;
    tbl[2].ValDrive = 0x5678;
    tbl[3].ValDrive = 0x0001;
    tbl[4].ValDrive = 0xFFFF;
    markAllRead();
    const QString f = dir.filePath(QStringLiteral("round.dtu"));
    {
        const DriveBases drive({1000});
        ASSERT_TRUE(SaveReadUstImage(f));
    }
    ASSERT_TRUE(ReadUstImage(f));
    // UST_B's drive value of 0 converts to 0, and the TEK record stays 0.
    EXPECT_EQ(imageValues(), (std::vector<std::uint16_t>{11, 0, 0x5678, 1, 0xFFFF, 0}));
}

}  // namespace
}  // namespace movra::test
