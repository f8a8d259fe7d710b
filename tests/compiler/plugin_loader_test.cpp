// The firmware plug-in loader against the simulated firmware library.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <cstring>
#include <functional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "compiler/plugin_loader.h"
#include "core/project_file.h"
#include "compiler/ram_var_name.h"
#include "platform/cp1251.h"
#include "test_support.h"

using namespace movra;

namespace {

const QString kSimFw = QStringLiteral(MOVRA_SIMFW_PATH);
const QString kNoInit = QStringLiteral(MOVRA_SIMFW_NOINIT_PATH);

const char* const kSwitches[] = {"MOVRA_SIMFW_INIT_FAIL", "MOVRA_SIMFW_CALL_FAIL", "MOVRA_SIMFW_CLEANUP_FAIL",
                                 "MOVRA_SIMFW_EXCHANGE_FAIL", "MOVRA_SIMFW_LOG", "MOVRA_SIMFW_SIGN",
                                 "MOVRA_SIMFW_FORM", "MOVRA_SIMFW_INDIVIDUAL_FAIL"};

std::uint16_t crc16(const std::vector<std::uint8_t>& b, std::size_t n) {
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= b[i];
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

std::vector<std::uint8_t> withCrc(std::vector<std::uint8_t> f) {
    const std::uint16_t c = crc16(f, f.size());
    f.push_back(std::uint8_t(c));
    f.push_back(std::uint8_t(c >> 8));
    return f;
}

void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}
std::uint16_t get16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

// A small 16-bit firmware image, laid out by hand:
//   work memory: bit area 4 bytes, then floats a@0 b@4 q@8 Fict@12,
//                s16 x@20 y@22 sum@24, 36 bytes in all;
//   descriptors (20 bytes each): setpoint 0 -> x, current value 1 -> sum;
//   function table at 132: ADD(s16) x y sum, at 140: DIV a b q;
//   defaults at 148: x = 7; identification block at 150 (18 bytes).
struct Image16 {
    std::vector<std::uint8_t> bytes;
    Image16(std::uint16_t addS16, std::uint16_t div) {
        bytes.assign(168, 0);
        std::fill(bytes.begin(), bytes.begin() + 92, 0xFF);
        put16(bytes, 4, 0x1234);  // Sign
        put16(bytes, 6, 168);     // SizeImage
        put16(bytes, 8, 36);      // SizeAllPrm
        put16(bytes, 10, 8);      // SizeAllNV
        // The areas, constant tables (none) and version: zero.
        std::fill(bytes.begin() + 12, bytes.begin() + 42, 0);
        put16(bytes, 18, 4);      // SizeBit
        put16(bytes, 68, 0xFFFF); // PntGroup: none
        put16(bytes, 70, 0);
        put16(bytes, 72, 92);     // PntUst
        put16(bytes, 74, 1);
        put16(bytes, 76, 112);    // PntTek
        put16(bytes, 78, 1);
        put16(bytes, 80, 132);    // PntFunc
        put16(bytes, 82, 2);
        put16(bytes, 84, 148);    // PntDefault
        put16(bytes, 88, 150);    // PntIdent
        put16(bytes, 90, 18);     // LengthIdent
        put16(bytes, 92, 20);     // setpoint descriptor: address of x, format word 3
        put16(bytes, 100, 3);
        put16(bytes, 112, 24);    // current-value descriptor: address of sum
        put16(bytes, 120, 3);
        const std::uint16_t fn[] = {addS16, 20, 22, 24, div, 0, 4, 8};
        for (int i = 0; i < 8; ++i) put16(bytes, 132 + 2 * i, fn[i]);
        put16(bytes, 148, 7);
        const std::uint8_t ident[] = {0x2B, 0x0E, 1, 1, 0, 0, 3, 0, 1, 'V', 1, 1, 'P', 2, 3, 'v', '1', '0'};
        std::memcpy(bytes.data() + 150, ident, sizeof ident);
    }
};

class PluginLoader : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* k : kSwitches) unsetenv(k);
        resetPluginState();
        projectPath = dir.filePath(QStringLiteral("Drive.pjk"));
        workMem.assign(36, 0xAA);
    }
    void TearDown() override {
        resetPluginState();
        for (const char* k : kSwitches) unsetenv(k);
    }

    QStringList texts() const { return ui.dialogs.texts(); }
    // The log lines of the firmware's warnings.
    QStringList firmwareWarnings() const {
        return ui.sink.logLines().filter(QRegularExpression(QStringLiteral(u"^Предупреждение микропрограммы: ")));
    }

    // The index of the function `name` whose pin 1 has the given type.
    int functionIndex(const char* name, unsigned char pin1Type) const {
        const TRIFaceGUI* f = loadedIFace();
        for (std::uint32_t k = 0; k < f->CountFunc; ++k)
            if (std::strcmp(f->TblFunc[k].NameFunc, name) == 0 && (f->TblFunc[k].PinDesc[0] & 0x0F) == pin1Type)
                return int(k);
        return -1;
    }

    // Loads the firmware and prepares an image for it.
    void loadWithImage(bool adr32 = false) {
        ASSERT_TRUE(adr32 ? LoadDllIFaceAdr32(kSimFw) : LoadDllIFace(kSimFw));
        image = std::make_unique<Image16>(std::uint16_t(functionIndex("ADD", MOVRA_PIN_S16)),
                                          std::uint16_t(functionIndex("DIV", MOVRA_PIN_FLOAT)));
    }

    PluginProject project(bool adr32 = false) {
        PluginProject p;
        p.adr32 = adr32;
        p.projectPath = projectPath;
        p.workMem = workMem.data();
        p.workMemWords = workMem.data() + 4;
        p.imageHeader = image ? image->bytes.data() : nullptr;
        p.listFuncNum = &listFuncNum;
        p.block = [](int c) {
            return c == 0 ? PluginBlock{132, QStringLiteral("ADD1"), QStringLiteral("ADD")}
                          : PluginBlock{140, QStringLiteral("DIV1"), QStringLiteral("DIV")};
        };
        return p;
    }

    void writeTmsRamHeader(const QStringList& lines) {
        test::writeAll(dir.filePath(QStringLiteral("Drive_TMS_RAM.h")), toCp1251(lines.join(QStringLiteral("\r\n"))));
    }

    void setFloat(std::size_t at, float v) { std::memcpy(workMem.data() + 4 + at, &v, 4); }
    float getFloat(std::size_t at) const {
        float v;
        std::memcpy(&v, workMem.data() + 4 + at, 4);
        return v;
    }

    std::vector<std::uint8_t> exchange(std::vector<std::uint8_t> request) {
        std::vector<std::uint8_t> buf(MOVRA_EXCHANGE_BUFFER_SIZE, 0);
        std::copy(request.begin(), request.end(), buf.begin());
        const int n = pluginExchange(buf.data(), std::uint8_t(request.size()), 1);
        if (n < 0) return {0xEE};
        buf.resize(std::size_t(n));
        return buf;
    }

    test::ScopedUi ui;
    QTemporaryDir dir;
    QString projectPath;
    std::vector<std::uint8_t> workMem;
    std::unique_ptr<Image16> image;
    std::vector<int> listFuncNum{0, 1};
};

TEST_F(PluginLoader, RefusesMissingFileUnloadableFileAndLibraryWithoutExport) {
    const QString missing = dir.filePath(QStringLiteral("absent.so"));
    EXPECT_FALSE(LoadDllIFace(missing));
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_EQ(ui.dialogs.records()[0].text, QStringLiteral(u"Файл:") + missing + QStringLiteral(u" не найден"));
    EXPECT_EQ(ui.dialogs.records()[0].caption, projectCaption());
    EXPECT_EQ(ui.dialogs.records()[0].flags & mb::IconMask, mb::IconError);

    const QString garbage = dir.filePath(QStringLiteral("garbage.so"));
    test::writeAll(garbage, "not a library");
    EXPECT_FALSE(LoadDllIFace(garbage));
    const auto r1 = ui.dialogs.records().at(1);
    EXPECT_TRUE(r1.text.startsWith(QStringLiteral("Error LoadLibrary ") + garbage + QStringLiteral(": "))) << r1.text.toStdString();
    EXPECT_GT(r1.text.size(), (QStringLiteral("Error LoadLibrary ") + garbage + QStringLiteral(": ")).size());
    EXPECT_EQ(r1.caption, QStringLiteral(u"Ошибка"));
    EXPECT_EQ(pluginState().HDllLib, nullptr);

    EXPECT_FALSE(LoadDllIFaceAdr32(kNoInit));
    const auto r2 = ui.dialogs.records().at(2);
    EXPECT_TRUE(r2.text.startsWith(QStringLiteral("Error GetProcAddress ") + kNoInit + QStringLiteral(": ")));
    EXPECT_TRUE(r2.text.contains(QStringLiteral("InitDllIFace"))) << r2.text.toStdString();
    EXPECT_EQ(r2.caption, QStringLiteral(u"Ошибка"));
    // The library stays loaded, without a record, until the next load or reset.
    EXPECT_NE(pluginState().HDllLib, nullptr);
    EXPECT_EQ(loadedIFace(), nullptr);
    EXPECT_TRUE(LoadDllIFace(kSimFw));
    EXPECT_NE(pluginState().IFaceGUI, nullptr);
}

TEST_F(PluginLoader, TakesTheRecordOfTheProjectsFormAndReadsPinFlags) {
    ASSERT_TRUE(LoadDllIFaceAdr32(kSimFw));
    EXPECT_EQ(pluginState().IFaceGUI, nullptr);
    ASSERT_NE(pluginState().IFaceGUIAdr32, nullptr);
    const int add16 = functionIndex("ADD", MOVRA_PIN_S16), addF = functionIndex("ADD", MOVRA_PIN_FLOAT);
    ASSERT_GE(add16, 0);
    ASSERT_GE(addF, 0);
    EXPECT_NE(add16, addF);  // an overloaded name
    EXPECT_EQ(FuncFlagCharAdr32(add16, 3), MOVRA_PIN_OUTPUT | MOVRA_PIN_S16);
    EXPECT_EQ(FuncFlagCharAdr32(add16, 4), 0);  // past the last pin
    EXPECT_EQ(FuncFlagChar(add16, 1), 0);       // no 16-bit record loaded
    EXPECT_EQ(pluginState().IFaceGUIAdr32->Sign, 0x1234u);
}

TEST_F(PluginLoader, ReloadCallsCleanupOfThePreviousLibraryFirst) {
    const QString log = dir.filePath(QStringLiteral("calls.log"));
    setenv("MOVRA_SIMFW_LOG", log.toLocal8Bit().constData(), 1);
    ASSERT_TRUE(LoadDllIFace(kSimFw));
    ASSERT_TRUE(LoadDllIFace(kSimFw));
    // A failing Cleanup is reported, and the library is replaced all the same.
    setenv("MOVRA_SIMFW_CLEANUP_FAIL", "1", 1);
    ASSERT_TRUE(LoadDllIFaceAdr32(kSimFw));
    EXPECT_EQ(texts(), QStringList{QStringLiteral(u"Исключительная ситуация при вызове IFaceGUI.Cleanup !")});
    EXPECT_EQ(pluginState().IFaceGUI, nullptr);
    EXPECT_NE(pluginState().IFaceGUIAdr32, nullptr);
    ReleaseDllIFace(PluginRelease::MainClose);
    EXPECT_EQ(texts().last(), QStringLiteral(u"Ошибка отгрузки библиотеки!"));
    EXPECT_EQ(pluginState().HDllLib, nullptr);
    EXPECT_EQ(loadedIFace(), nullptr);
    const QString calls = QString::fromUtf8(test::readAll(log));
    EXPECT_EQ(calls, QStringLiteral("InitDllIFace\nCleanup\nInitDllIFace\nCleanup\nInitDllIFace\nCleanup\n"));
}

TEST_F(PluginLoader, InitFailureWithoutTextShowsTheLongMessage) {
    for (bool adr32 : {false, true}) {
        SCOPED_TRACE(adr32);
        ui.dialogs.clear();
        ui.sink.clear();
        int hidden = 0, closeAsked = 0;
        loadWithImage(adr32);
        pluginState().hideLogPanel = [&] { ++hidden; };
        pluginState().requestMainClose = [&] { ++closeAsked; };
        pluginState().DllInitOK = 1;
        setenv("MOVRA_SIMFW_INIT_FAIL", "empty", 1);
        InitOpisPrmDll(QString(), project(adr32));
        unsetenv("MOVRA_SIMFW_INIT_FAIL");
        EXPECT_EQ(pluginState().DllInitOK, 0);
        EXPECT_EQ(texts(), QStringList{QStringLiteral(u"Ошибка функции инициализации! Проверьте соответствие выбранной "
                                                      u"dll (по структуре OpisPrm_type)  настройкам поддержки ID!!!")});
        EXPECT_EQ(hidden, 1);
        EXPECT_EQ(closeAsked, adr32 ? 0 : 1);  // only the 16-bit form asks the main window to close
        ASSERT_EQ(ui.sink.messages().size(), 1u);
        EXPECT_EQ(ui.sink.messages()[0].msg, WM_RefreshDebug);
        EXPECT_TRUE(ui.sink.messages()[0].sent);
    }
}

TEST_F(PluginLoader, InitFailureNamingAWorkMemoryOffsetShowsTheVariableName) {
    writeTmsRamHeader({QStringLiteral("/* 0x0002*/    float              Fict_Float;"),
                       QStringLiteral("/* 0x0012*/    float              Speed;"),
                       QStringLiteral("/* 0x0012*/    float              Later;")});
    loadWithImage();
    // The switch file in the project folder names the failure.
    test::writeAll(dir.filePath(QStringLiteral("movra_simfw.cfg")), "# test\nMOVRA_SIMFW_INIT_FAIL = num:18\n");
    InitOpisPrmDll(QString(), project());
    EXPECT_EQ(pluginState().DllInitOK, 0);
    ASSERT_EQ(texts().size(), 1);
    EXPECT_EQ(texts()[0], QStringLiteral(u"Ошибка инициализации переменной  Имя = Speed;"));
    EXPECT_EQ(ui.dialogs.records()[0].caption, projectCaption());

    // The library got the project folder with its trailing separator.
    EXPECT_EQ(QString::fromUtf8(pluginState().IFaceGUI->ProjectDir), dir.path() + QLatin1Char('/'));

    // An offset the header does not hold: the search text stands for the name.
    test::writeAll(dir.filePath(QStringLiteral("movra_simfw.cfg")), "MOVRA_SIMFW_INIT_FAIL=num:99\n");
    InitOpisPrmDll(QString(), project());
    EXPECT_EQ(texts()[1], QStringLiteral(u"Ошибка инициализации переменной  Имя = /* 0x0063*/"));
}

TEST_F(PluginLoader, CallsNumberedBlocksAfterInitOnly) {
    loadWithImage();
    std::int32_t value = -5;
    EXPECT_FALSE(CallOpisPrmFunction(0, value, project()));
    EXPECT_EQ(texts(), QStringList{QStringLiteral(u"Память не проинициализирована!")});
    EXPECT_EQ(ui.dialogs.records()[0].caption, projectCaption());

    InitOpisPrmDll(QString(), project());
    ASSERT_EQ(pluginState().DllInitOK, 1) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(get16(workMem.data() + 4 + 20), 7);  // the setpoint took its default
    put16(workMem, 4 + 22, 35);
    EXPECT_TRUE(CallOpisPrmFunction(0, value, project()));
    EXPECT_EQ(get16(workMem.data() + 4 + 24), 42);

    ui.dialogs.clear();
    for (int k : {2, -1}) EXPECT_FALSE(CallOpisPrmFunction(k, value, project())) << k;
    PluginProject noList = project();
    noList.listFuncNum = nullptr;
    EXPECT_FALSE(CallOpisPrmFunction(0, value, noList));
    EXPECT_TRUE(texts().isEmpty());
}

TEST_F(PluginLoader, CallFailureNamesTheCalledBlock) {
    writeTmsRamHeader({QStringLiteral("/* 0x0004*/    float              Divisor;")});
    loadWithImage();
    InitOpisPrmDll(QString(), project());
    ASSERT_EQ(pluginState().DllInitOK, 1);
    setFloat(0, 3.0f);
    setFloat(4, 0.0f);
    std::int32_t value = 0;
    EXPECT_FALSE(CallOpisPrmFunction(1, value, project()));
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    // The divisor b lies 4 bytes into the floats, after a 4-byte bit area:
    // TMS320 word 2 + 2 = 4.
    EXPECT_EQ(ui.dialogs.records()[0].text, QStringLiteral(u"Деление на ноль  Имя = Divisor;. Функция - DIV1 DIV"));
    EXPECT_EQ(ui.dialogs.records()[0].caption, QStringLiteral("Exception"));

    setFloat(4, 2.0f);
    EXPECT_TRUE(CallOpisPrmFunction(1, value, project()));
    EXPECT_FLOAT_EQ(getFloat(8), 1.5f);

    setenv("MOVRA_SIMFW_CALL_FAIL", "empty", 1);
    EXPECT_FALSE(CallOpisPrmFunction(1, value, project()));
    EXPECT_EQ(texts().last(), QStringLiteral(u"Ошибка функции - DIV"));
    EXPECT_EQ(ui.dialogs.records().back().caption, projectCaption());
}

TEST_F(PluginLoader, StartsFromASetpointFileOfTheSameFirmware) {
    loadWithImage();
    auto dtu = [&](std::uint16_t sign, std::uint32_t value) {
        std::vector<std::uint8_t> b(128, 0xFF);
        b[2] = std::uint8_t(sign >> 8), b[3] = std::uint8_t(sign);  // big-endian words
        b[4] = 0, b[5] = 1;
        // The slot: two big-endian words, the low word first.
        for (int shift : {8, 0, 24, 16}) b.push_back(std::uint8_t(value >> shift));
        // The standard CRC of bytes 2.., stored high byte first.
        const std::uint16_t c = crc16(std::vector<std::uint8_t>(b.begin() + 2, b.end()), b.size() - 2);
        b[0] = std::uint8_t(c >> 8), b[1] = std::uint8_t(c);
        const QString path = dir.filePath(QStringLiteral("start.dtu"));
        test::writeAll(path, QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())));
        return path;
    };
    InitOpisPrmDll(dtu(0x1234, 0x0102), project());
    ASSERT_EQ(pluginState().DllInitOK, 1) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(get16(workMem.data() + 4 + 20), 0x0102);

    InitOpisPrmDll(dtu(0x4321, 42), project());
    EXPECT_EQ(pluginState().DllInitOK, 0);
    EXPECT_EQ(texts(), QStringList{QStringLiteral(u"Файл уставок не соответствует прошивке!")});
}

TEST_F(PluginLoader, ExchangeAnswersFromTheWorkMemory) {
    // The CRC helper against the well-known frame 01 03 00 00 00 01 84 0A.
    ASSERT_EQ(withCrc({1, 3, 0, 0, 0, 1}), (std::vector<std::uint8_t>{1, 3, 0, 0, 0, 1, 0x84, 0x0A}));
    loadWithImage();
    // Before Init: exception 4 (device failure).
    EXPECT_EQ(exchange(withCrc({1, 3, 0, 0, 0, 1})), withCrc({1, 0x83, 4}));
    InitOpisPrmDll(QString(), project());
    ASSERT_EQ(pluginState().DllInitOK, 1);
    put16(workMem, 4 + 24, 0x1234);

    struct Case {
        const char* what;
        std::vector<std::uint8_t> request, answer;
    };
    const Case cases[] = {
        {"read both parameters", withCrc({1, 3, 0x40, 0, 0, 2}), withCrc({1, 3, 4, 0, 7, 0x12, 0x34})},
        {"write the setpoint", withCrc({1, 6, 0x40, 0, 0x01, 0x02}), withCrc({1, 6, 0x40, 0, 0x01, 0x02})},
        {"read it back", withCrc({1, 3, 0x40, 0, 0, 1}), withCrc({1, 3, 2, 0x01, 0x02})},
        {"write several", withCrc({1, 0x10, 0x40, 0, 0, 1, 2, 0xAB, 0xCD}), withCrc({1, 0x10, 0x40, 0, 0, 1})},
        {"current values are read-only", withCrc({1, 6, 0x40, 1, 0, 1}), withCrc({1, 0x86, 2})},
        {"past the last parameter", withCrc({1, 3, 0x40, 1, 0, 2}), withCrc({1, 0x83, 2})},
        {"by group, in an image without groups", withCrc({1, 3, 0, 0, 0, 1}), withCrc({1, 0x83, 2})},
        {"raw work memory", withCrc({1, 3, 0x80, 0x0E, 0, 1}), withCrc({1, 3, 2, 0x12, 0x34})},
        {"zero registers", withCrc({1, 3, 0x40, 0, 0, 0}), withCrc({1, 0x83, 3})},
        {"unknown function", withCrc({1, 0x41, 0, 0}), withCrc({1, 0xC1, 1})},
        {"identification",
         withCrc({1, 0x2B, 0x0E, 1, 0}),
         withCrc({1, 0x2B, 0x0E, 1, 1, 0, 0, 3, 0, 1, 'V', 1, 1, 'P', 2, 3, 'v', '1', '0'})},
        {"another unit", withCrc({2, 3, 0x40, 0, 0, 1}), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(exchange(c.request), c.answer) << c.what;
    EXPECT_EQ(get16(workMem.data() + 4 + 20), 0xABCD);

    auto bad = withCrc({1, 3, 0x40, 0, 0, 1});
    bad.back() ^= 0xFF;
    EXPECT_TRUE(exchange(bad).empty());
    // A broadcast write is carried out and not answered.
    EXPECT_TRUE(exchange(withCrc({0, 6, 0x40, 0, 0, 9})).empty());
    EXPECT_EQ(get16(workMem.data() + 4 + 20), 9);
}

TEST_F(PluginLoader, UserFunctionFillsTheGraphChannels) {
    loadWithImage();
    TRIFaceGUI* f = loadedIFace();
    EXPECT_EQ(f->GrafChannelCount, 4);
    EXPECT_STREQ(f->GrafChannels[0].Name, "speed");
    EXPECT_EQ(f->GrafChannels[4].Data, nullptr);
    ASSERT_NE(f->IndividualFunc, nullptr);
    // Two samples of four interleaved channels.
    const QString rec = dir.filePath(QStringLiteral("rec.bin"));
    test::writeAll(rec, QByteArray::fromHex("0100020003000400ffff0000e8030500"));
    PluginCallLock lock;
    ASSERT_EQ(f->IndividualFunc(QFile::encodeName(rec).constData()), 0);
    EXPECT_EQ(f->GrafCount, 2u);
    EXPECT_EQ(f->GrafMode, 1);
    EXPECT_EQ(f->GrafChannels[0].Data[1], -1.0);
    EXPECT_EQ(f->GrafChannels[2].Data[1], 1000.0);
    EXPECT_NE(f->IndividualFunc(QFile::encodeName(dir.filePath(QStringLiteral("none.bin"))).constData()), 0);
    EXPECT_TRUE(pluginErrorText(*f).startsWith(QStringLiteral(u"Файл не найден: ")));
}

// An image with one constant of each kind, four 16-bit constants (4, 6, 10
// and -3 = 0xFFFD, in the pool's order) and two formulas, ((A-B)*C)/A and
// ((B-C)*D)/A, whose pointers end the 16-bit table:
//   92 float 2.5 | 96 s32 70000 | 100 s16 4 6 10 0xFFFD | 108 pointers 132 142
//   | 112 one current-value descriptor | 132, 142 the codes | 152 the (empty)
//   function table.
// Work memory: bit area 4, float net @0, s32 net @8, s16 nets @16..22
// (constants), @24 and @26 (formulas).
TEST_F(PluginLoader, InitLoadsConstantsAndComputesFormulas) {
    ASSERT_TRUE(LoadDllIFace(kSimFw));
    image = std::make_unique<Image16>(0, 0);
    std::vector<std::uint8_t>& b = image->bytes;
    b.assign(152, 0);
    std::fill(b.begin() + 42, b.begin() + 68, 0xFF);
    const std::pair<int, int> header[] = {
        {4, 0x1234}, {6, 152}, {8, 36}, {10, 0}, {12, 0}, {14, 8}, {16, 16}, {18, 4},
        {24, 92}, {26, 1}, {28, 96}, {30, 1}, {32, 100}, {34, 6},  // 4 constants + 2 formulas
        {68, 0xFFFF}, {70, 0}, {72, 112}, {74, 0}, {76, 112}, {78, 1},
        {80, 152}, {82, 0}, {84, 152}, {88, 152}, {90, 0}};
    for (const auto& [at, v] : header) put16(b, std::size_t(at), std::uint16_t(v));
    const float f = 2.5f;
    std::memcpy(b.data() + 92, &f, 4);
    put16(b, 96, 70000 & 0xFFFF);
    put16(b, 98, 70000 >> 16);
    const std::uint16_t s16[] = {4, 6, 10, 0xFFFD, 132, 142};
    for (int i = 0; i < 6; ++i) put16(b, std::size_t(100 + 2 * i), s16[i]);
    put16(b, 112, 24);  // the current value shows formula 0
    put16(b, 120, 3);
    const std::uint8_t codes[] = {0x00, 0x05, 0x01, 0x08, 0x01, 0x02, 0x09, 0x02, 0x00, 0xFF,
                                  0x01, 0x05, 0x02, 0x08, 0x01, 0x03, 0x09, 0x02, 0x00, 0xFF};
    std::memcpy(b.data() + 132, codes, sizeof codes);

    InitOpisPrmDll(QString(), project());
    ASSERT_EQ(pluginState().DllInitOK, 1) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(getFloat(0), 2.5f);
    std::int32_t l = 0;
    std::memcpy(&l, workMem.data() + 4 + 8, 4);
    EXPECT_EQ(l, 70000);
    const std::int16_t want[] = {4, 6, 10, -3, (4 - 6) * 10 / 4, (6 - 10) * -3 / 4};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(std::int16_t(get16(workMem.data() + 4 + 16 + 2 * i)), want[i]) << i;
    EXPECT_EQ(get16(workMem.data() + 4 + 12), 0);  // what lies past the tables stays clear
    EXPECT_EQ(get16(workMem.data() + 4 + 28), 0);

    // A = 0: both formulas divide by zero. The firmware starts all the same:
    // each formula takes 0, and the log warns of each with its code, its
    // inputs and its net (work-memory offsets 14 and 15: no _RAM.h names them).
    put16(b, 100, 0);
    ui.dialogs.clear();
    ui.sink.clear();
    InitOpisPrmDll(QString(), project());
    ASSERT_EQ(pluginState().DllInitOK, 1) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts().isEmpty()) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(get16(workMem.data() + 4 + 24), 0);
    EXPECT_EQ(get16(workMem.data() + 4 + 26), 0);
    EXPECT_EQ(get16(workMem.data() + 4 + 16), 0);  // the constants are loaded as they are
    EXPECT_EQ(get16(workMem.data() + 4 + 18), 6);
    const QString inputs = QStringLiteral(u" при A=0, B=6, C=10, D=-3, её значение 0: Имя = ");
    const QStringList warnings = {
        QStringLiteral(u"Предупреждение микропрограммы: Деление на ноль в формуле ((A-B)*C)/A") + inputs +
            FindRamVarName(projectPath, 14),
        QStringLiteral(u"Предупреждение микропрограммы: Деление на ноль в формуле ((B-C)*D)/A") + inputs +
            FindRamVarName(projectPath, 15),
    };
    EXPECT_EQ(firmwareWarnings(), warnings);

    // Init again with A back: the warnings are gone with their cause.
    put16(b, 100, 4);
    ui.sink.clear();
    InitOpisPrmDll(QString(), project());
    ASSERT_EQ(pluginState().DllInitOK, 1);
    EXPECT_TRUE(firmwareWarnings().isEmpty()) << firmwareWarnings().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(std::int16_t(get16(workMem.data() + 4 + 24)), (4 - 6) * 10 / 4);
}

// More formulas dividing by zero than ErrorText holds: the lines that fit,
// then how many more there are; each line whole.
TEST_F(PluginLoader, ManyFormulaWarningsAreCountedNotCut) {
    ASSERT_TRUE(LoadDllIFace(kSimFw));
    image = std::make_unique<Image16>(0, 0);
    std::vector<std::uint8_t>& b = image->bytes;
    // No float or 32-bit constants; 16-bit table at 92: constant 0 (A), then
    // five pointers to one code each (A/A), codes at 104.., function table after.
    constexpr int kFormulas = 5, kCodes = 104, kCodeSize = 4;
    constexpr int kEnd = kCodes + kFormulas * kCodeSize;
    b.assign(kEnd, 0);
    std::fill(b.begin() + 42, b.begin() + 68, 0xFF);
    const std::pair<int, int> header[] = {
        {4, 0x1234}, {6, kEnd}, {8, 36}, {10, 0}, {12, 0}, {14, 0}, {16, 16}, {18, 4},
        {24, 0}, {26, 0}, {28, 0}, {30, 0}, {32, 92}, {34, 1 + kFormulas},
        {68, 0xFFFF}, {70, 0}, {72, kEnd}, {74, 0}, {76, kEnd}, {78, 0},
        {80, kEnd}, {82, 0}, {84, kEnd}, {88, kEnd}, {90, 0}};
    for (const auto& [at, v] : header) put16(b, std::size_t(at), std::uint16_t(v));
    for (int k = 0; k < kFormulas; ++k) {
        put16(b, std::size_t(94 + 2 * k), std::uint16_t(kCodes + kCodeSize * k));
        const std::uint8_t code[kCodeSize] = {0x00, 0x02, 0x00, 0xFF};  // A/A, the end mark, no pad
        std::memcpy(b.data() + kCodes + kCodeSize * k, code, kCodeSize);
    }
    InitOpisPrmDll(QString(), project());
    ASSERT_EQ(pluginState().DllInitOK, 1) << texts().join(QLatin1Char('|')).toStdString();
    const QStringList lines = firmwareWarnings();
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral(u"Деление на ноль ещё в формулах: %1").arg(kFormulas - (lines.size() - 1))))
        << lines.join(QLatin1Char('|')).toStdString();
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        EXPECT_TRUE(lines[i].contains(QStringLiteral(u"формуле A/A при A=0, B=0, C=0, D=0, её значение 0: Имя = ")))
            << lines[i].toStdString();
}

// A 32-bit image: bit area 8 bytes (bits 32.. in the word just below the
// non-bit variables), floats ref@0 fb@4 kp@8 ki@12 lim@16 out@20, PI state
// @24, s16 preset@32 elapsed@34, TON state @40; 56 bytes of work memory.
// Blocks at 180: AND2 bits 32,33 -> 34; at 196: PI; at 228: TON in bit 35,
// preset, Q bit 36, elapsed.
TEST_F(PluginLoader, RunsBlocksOnA32BitImage) {
    ASSERT_TRUE(LoadDllIFaceAdr32(kSimFw));
    auto put32 = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
    };
    std::vector<std::uint8_t> img(252, 0);
    std::fill(img.begin() + 80, img.begin() + 132, 0xFF);  // reserved fields
    put32(img, 4, 0x1234);
    put32(img, 8, 252);   // SizeImage
    put32(img, 12, 56);   // SizeAllPrm
    put32(img, 32, 8);    // SizeBit
    put32(img, 132, 0xFFFFFFFF);  // no groups
    put32(img, 140, 180), put32(img, 148, 180);  // no parameters
    put32(img, 156, 180), put32(img, 160, 3);    // PntFunc, QuantityFunc
    put32(img, 164, 252), put32(img, 172, 252);
    const std::uint32_t andK = std::uint32_t(functionIndex("AND2", MOVRA_PIN_BIT));
    const std::uint32_t piK = std::uint32_t(functionIndex("PI", MOVRA_PIN_FLOAT));
    const std::uint32_t tonK = std::uint32_t(functionIndex("TON", MOVRA_PIN_BIT));
    const std::uint32_t fn[] = {andK, 0x80000020, 0x80000021, 0x80000022,
                                piK, 24, 0, 4, 8, 12, 16, 20,
                                tonK, 40, 0x80000023, 32, 0x80000024, 34};
    for (std::size_t i = 0; i < std::size(fn); ++i) put32(img, 180 + 4 * i, fn[i]);

    workMem.assign(56, 0);
    PluginProject p;
    p.adr32 = true;
    p.projectPath = projectPath;
    p.workMem = workMem.data();
    p.workMemWords = workMem.data() + 8;
    p.imageHeader = img.data();
    p.listFuncNum = &listFuncNum;
    listFuncNum = {0, 1, 2};
    p.block = [](int c) {
        const std::uint32_t at[] = {180, 196, 228};
        return PluginBlock{at[c], QStringLiteral("B%1").arg(c), QStringLiteral("X")};
    };
    InitOpisPrmDll(QString(), p);
    ASSERT_EQ(pluginState().DllInitOK, 1) << texts().join(QLatin1Char('|')).toStdString();

    std::uint8_t& bits = workMem[4];  // bits 32..39 of the word below the variables
    std::int32_t r = 0;
    bits = 0b011;
    ASSERT_TRUE(CallOpisPrmFunction(0, r, p)) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(bits, 0b111);
    bits = 0b101;
    ASSERT_TRUE(CallOpisPrmFunction(0, r, p));
    EXPECT_EQ(bits, 0b001);

    auto setF = [&](std::size_t at, float v) { std::memcpy(workMem.data() + 8 + at, &v, 4); };
    auto getF = [&](std::size_t at) {
        float v;
        std::memcpy(&v, workMem.data() + 8 + at, 4);
        return v;
    };
    setF(0, 10), setF(4, 4), setF(8, 0.5f), setF(12, 1), setF(16, 10);
    const float piOut[] = {9, 10, 10};  // 0.5*6 + 6, then held at the limit
    for (float want : piOut) {
        ASSERT_TRUE(CallOpisPrmFunction(1, r, p));
        EXPECT_FLOAT_EQ(getF(20), want);
    }

    bits = 0b1000;  // TON input on
    put16(workMem, 8 + 32, 2);
    ASSERT_TRUE(CallOpisPrmFunction(2, r, p));
    EXPECT_EQ(bits & 0b10000, 0);
    EXPECT_EQ(get16(workMem.data() + 8 + 34), 1);
    ASSERT_TRUE(CallOpisPrmFunction(2, r, p));
    EXPECT_EQ(bits & 0b10000, 0b10000);
    EXPECT_EQ(get16(workMem.data() + 8 + 34), 2);

    // A bit number outside the bit area fails the call.
    put32(img, 180 + 4, 0x80000060);
    EXPECT_FALSE(CallOpisPrmFunction(0, r, p));
    EXPECT_EQ(texts().last(), QStringLiteral(u"Ошибка номера бита 96 Функция - B0 X"));
}

// The function runner and the local exchange call the library from two
// threads; the plug-in lock keeps their calls apart (run under ThreadSanitizer).
TEST_F(PluginLoader, CallsFromTwoThreadsAreSerialised) {
    loadWithImage();
    InitOpisPrmDll(QString(), project());
    ASSERT_EQ(pluginState().DllInitOK, 1);
    put16(workMem, 4 + 22, 1);
    std::atomic<int> badAnswers{0};
    std::thread link([&] {
        for (int i = 0; i < 300; ++i) {
            std::vector<std::uint8_t> buf(MOVRA_EXCHANGE_BUFFER_SIZE, 0);
            const auto req = withCrc({1, 3, 0x40, 1, 0, 1});
            std::copy(req.begin(), req.end(), buf.begin());
            if (pluginExchange(buf.data(), std::uint8_t(req.size()), 1) != 7) ++badAnswers;
        }
    });
    const PluginProject p = project();
    std::int32_t r = 0;
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(CallOpisPrmFunction(0, r, p));
    link.join();
    EXPECT_EQ(badAnswers, 0);
    EXPECT_EQ(get16(workMem.data() + 4 + 24), 8);  // 7 + 1
}

TEST(PluginErrorText, ReadsUtf8OrWindows1251WithinTheField) {
    TRIFaceGUI rec{};
    auto textOf = [&](const QByteArray& bytes) {
        std::memset(rec.ErrorText, 0, sizeof rec.ErrorText);
        std::memcpy(rec.ErrorText, bytes.constData(), std::min<std::size_t>(bytes.size(), sizeof rec.ErrorText));
        return pluginErrorText(rec);
    };
    EXPECT_EQ(textOf(QStringLiteral(u"Ошибка Num = 5").toUtf8()), QStringLiteral(u"Ошибка Num = 5"));
    EXPECT_EQ(textOf(toCp1251(u"Ошибка")), QStringLiteral(u"Ошибка"));
    // A full field without a terminating zero, and a text cut inside its 128th letter.
    const QByteArray many = QString(200, QChar(u'ы')).toUtf8();
    EXPECT_EQ(textOf(many.left(256)), QString(128, QChar(u'ы')));
    EXPECT_EQ(textOf(many.left(255)), QString(127, QChar(u'ы')));
}

TEST(FindRamVarName, FindsTheDeclaredNameByAddress) {
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("My.Drive.pjk"));
    EXPECT_EQ(tmsRamHeaderPath(project), dir.filePath(QStringLiteral("My.Drive_TMS_RAM.h")));
    EXPECT_EQ(FindRamVarName(project, 0x12), QStringLiteral("/* 0x0012*/"));  // no header yet
    // Upper case, at least the width, never cut.
    EXPECT_EQ(ramAddressComment(0x1ABCD, 4), QStringLiteral("/* 0x1ABCD*/"));
    EXPECT_EQ(ramAddressComment(0, 8), QStringLiteral("/* 0x00000000*/"));
    EXPECT_EQ(ramAddressComment(0xDEADBEEF, 8), QStringLiteral("/* 0xDEADBEEF*/"));
    EXPECT_EQ(ramAddressComment(0xFEDCBA9876543210ull, 4), QStringLiteral("/* 0xFEDCBA9876543210*/"));
    test::writeAll(tmsRamHeaderPath(project),
                   toCp1251(QStringLiteral(u"// распределение\r\n"
                                           u"/* 0x0012*/    s16                Скорость;\r\n"
                                           u"/* 0x1ABCD*/    s32                Big;\r\n"
                                           u"/* 0x0020*/    s16                State_PI1[4];       //PI\r\n"
                                           u"/* 0x00000030*/    s32                Wide;\r\n")));
    struct Case {
        qint64 address;
        QString name;
    };
    const Case cases[] = {{0x12, QStringLiteral(u"Скорость;")},
                          {0x1ABCD, QStringLiteral("Big;")},
                          {0x13, QStringLiteral("/* 0x0013*/")},
                          // The comment after a padded state array is not the name.
                          {0x20, QStringLiteral("State_PI1[4];")},
                          // A header of a 32-bit layout, eight digits.
                          {0x30, QStringLiteral("Wide;")}};
    for (const Case& c : cases) EXPECT_EQ(FindRamVarName(project, c.address), c.name) << c.address;
}

}  // namespace

// Which library is loaded unasked: the project's folder and the program's
// folder are trusted, anything else needs the user's consent once per file.
class PluginConsent : public ::testing::Test {
protected:
    void SetUp() override {
        resetPluginState();
        resetProjectFileState();
        pluginLoadGuard() = PluginLoadGuard{};
        home = dir.filePath(QStringLiteral("home"));
        ASSERT_TRUE(QDir().mkpath(home));
        savedHome = qgetenv("MOVRA_HOME");
        qputenv("MOVRA_HOME", home.toLocal8Bit());
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("proj/Drive.pjk"));
        inside = dir.filePath(QStringLiteral("proj/lib/sim.so"));
        outside = dir.filePath(QStringLiteral("other/sim.so"));
        for (const QString& p : {inside, outside}) test::writeAll(p, test::readAll(kSimFw));
        real = QFileInfo(outside).canonicalFilePath();
    }
    void TearDown() override {
        resetPluginState();
        resetProjectFileState();
        pluginLoadGuard() = PluginLoadGuard{};
        qputenv("MOVRA_HOME", savedHome);
    }
    QString question(const QString& path) const {
        return QStringLiteral(u"Библиотека проекта находится вне папки проекта и папки программы:\n") + path +
               QStringLiteral(u"\n\nПри загрузке библиотеки выполняется её код. Загружайте только библиотеку, "
                              u"которой доверяете.\n\nЗагрузить библиотеку?");
    }
    QString insideQuestion(const QString& path) const {
        return QStringLiteral(u"Библиотека проекта находится в папке проекта и ещё не загружалась из этого места с этим "
                              u"содержимым:\n") +
               path +
               QStringLiteral(u"\n\nПри загрузке библиотеки выполняется её код. Загружайте только библиотеку, "
                              u"которой доверяете.\n\nЗагрузить библиотеку?");
    }
    QString consents() const {
        return QString::fromLatin1(test::readAll(home + QStringLiteral("/movra.ini")));
    }
    // "Library<n>=<path>\r\nHash<n>=<sha256 of the file>\r\n"
    static QString consent(int n, const QString& path) {
        const QString hash = QString::fromLatin1(
            QCryptographicHash::hash(test::readAll(path), QCryptographicHash::Sha256).toHex());
        return QStringLiteral("Library%1=%2\r\nHash%1=%3\r\n").arg(n).arg(path, hash);
    }

    test::ScopedUi ui;
    QTemporaryDir dir;
    QByteArray savedHome;
    QString home, inside, outside;
    QString real;  // outside with any link in the temporary folder's path resolved
};

TEST_F(PluginConsent, HeadlessToolsLoadAnyLibraryButNameItFirst) {
    QStringList announced;
    pluginLoadGuard().announce = [&](const QString& p) { announced.append(p); };
    ASSERT_TRUE(LoadDllIFace(outside));
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());
    EXPECT_EQ(ui.sink.logLines(), QStringList{QStringLiteral(u"Загрузка библиотеки: ") + outside});
    EXPECT_EQ(announced, QStringList{outside});
    // A relative name is shown as the absolute path that is loaded.
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.filePath(QStringLiteral("other"))));
    const bool loaded = LoadDllIFace(QStringLiteral("sim.so"));
    QDir::setCurrent(cwd);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(announced.last(), QFileInfo(outside).absoluteFilePath());
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/movra.ini")));
}

TEST_F(PluginConsent, WindowAsksOnceForALibraryOutsideTheKnownFolders) {
    pluginLoadGuard().policy = PluginLoadPolicy::ConfirmOutside;
    // The program's folder needs no question; the fixture library lies in the
    // build folder beside the test program.
    ASSERT_TRUE(LoadDllIFace(kSimFw));
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());

    // "Нет": nothing is loaded (the library loaded before is kept) and nothing kept.
    ui.sink.setLogLines({}, LogBlack);
    ui.dialogs.queue(id::No);
    EXPECT_FALSE(LoadDllIFaceAdr32(outside));
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    const DialogRecord q = ui.dialogs.records()[0];
    EXPECT_EQ(q.text, question(real));
    EXPECT_EQ(q.caption, projectCaption());
    EXPECT_EQ(q.flags, mb::YesNo | mb::IconWarning | mb::DefButton2);
    EXPECT_EQ(ui.sink.logLines(),
              QStringList{QStringLiteral(u"Библиотека не загружена (отказ пользователя): ") + outside});
    EXPECT_EQ(pluginState().IFaceGUIAdr32, nullptr);
    EXPECT_NE(pluginState().IFaceGUI, nullptr);
    EXPECT_FALSE(consents().contains(real));

    // "Да": loaded, and the consent kept, so the next load does not ask.
    ui.dialogs.clear();
    ui.sink.setLogLines({}, LogBlack);
    ui.dialogs.queue(id::Yes);
    ASSERT_TRUE(LoadDllIFace(outside));
    EXPECT_EQ(ui.dialogs.texts(), QStringList{question(real)});
    EXPECT_EQ(ui.sink.logLines(), QStringList{QStringLiteral(u"Загрузка библиотеки: ") + outside});
    EXPECT_EQ(consents(), QStringLiteral("[PluginLibraries]\r\n") + consent(0, real));
    ui.dialogs.clear();
    ASSERT_TRUE(LoadDllIFace(outside));
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());
}

TEST_F(PluginConsent, ALibraryInTheProjectFolderOrOneReplacedAtItsPathIsAskedAbout) {
    pluginLoadGuard().policy = PluginLoadPolicy::ConfirmOutside;
    const QString realInside = QFileInfo(inside).canonicalFilePath();
    // It came with the project: asked about, naming it, before its code runs.
    ui.dialogs.queue(id::No);
    EXPECT_FALSE(LoadDllIFace(inside));
    EXPECT_EQ(ui.dialogs.texts(), QStringList{insideQuestion(realInside)});
    EXPECT_EQ(pluginState().HDllLib, nullptr);
    ui.dialogs.clear();
    ui.dialogs.queue(id::Yes);
    ASSERT_TRUE(LoadDllIFace(inside));
    EXPECT_EQ(consents(), QStringLiteral("[PluginLibraries]\r\n") + consent(0, realInside));
    ui.dialogs.clear();
    ASSERT_TRUE(LoadDllIFace(inside));
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());
    // Another library put in its place: the consent was for the other content.
    resetPluginState();
    test::writeAll(inside, test::readAll(QStringLiteral(MOVRA_SIMFW_NOINIT_PATH)));
    ui.dialogs.clear();
    ui.dialogs.queue(id::No);
    EXPECT_FALSE(LoadDllIFace(inside));
    EXPECT_EQ(ui.dialogs.texts(), QStringList{insideQuestion(realInside)});
    // A consent of the old form (a path without a content) is asked about again too.
    test::writeAll(home + QStringLiteral("/movra.ini"),
                   (QStringLiteral("[PluginLibraries]\r\nLibrary0=") + realInside + QStringLiteral("\r\n")).toLocal8Bit());
    ui.dialogs.clear();
    ui.dialogs.queue(id::No);
    EXPECT_FALSE(LoadDllIFace(inside));
    EXPECT_EQ(ui.dialogs.texts().size(), 1);
}

TEST_F(PluginConsent, ConsentIsForTheRealFileWithItsExactName) {
    pluginLoadGuard().policy = PluginLoadPolicy::ConfirmOutside;
    // A link inside the project's folder to a library elsewhere is outside;
    // the question names the file the link leads to.
    const QString link = dir.filePath(QStringLiteral("proj/link.so"));
    ASSERT_TRUE(QFile::link(outside, link));
    ui.dialogs.queue(id::No);
    EXPECT_FALSE(LoadDllIFace(link));
    EXPECT_EQ(ui.dialogs.texts(), QStringList{question(real)});
    EXPECT_EQ(pluginState().HDllLib, nullptr);

    // A consent kept for a name that differs only in letter case is another file's.
    const QString upper = QFileInfo(real).absolutePath() + QStringLiteral("/SIM.so");
    test::writeAll(home + QStringLiteral("/movra.ini"),
                   (QStringLiteral("[PluginLibraries]\r\nLibrary0=") + upper + QStringLiteral("\r\n")).toLocal8Bit());
    ui.dialogs.clear();
    ui.dialogs.queue(id::Yes);
    ASSERT_TRUE(LoadDllIFace(link));
    EXPECT_EQ(ui.dialogs.texts(), QStringList{question(real)});
    EXPECT_EQ(consents(),
              QStringLiteral("[PluginLibraries]\r\nLibrary0=") + upper + QStringLiteral("\r\n") + consent(1, real));
}

namespace {

// The simulated firmware opens the project folder's switch file, the log it
// names, the setpoint file and the record file itself. A project folder may
// come from anyone: none of them is read or written through a link, none
// blocks on a FIFO, the switch file names no file outside its folder, and each
// refusal names the file.
class PluginFiles : public PluginLoader {
protected:
    QString folder() const { return dir.path() + QLatin1Char('/'); }
    QString file(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    static void fifo(const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0644), 0); }
    static void link(const QString& target, const QString& p) { ASSERT_TRUE(QFile::link(target, p)); }
    // Init through the program, with no setpoint file; the texts it showed.
    QStringList init(const QString& ust = QString()) {
        ui.dialogs.clear();
        test::withoutBlocking("Init", [&] { InitOpisPrmDll(ust, project()); });
        return texts();
    }
    QTemporaryDir outside;
};

TEST_F(PluginFiles, ASwitchFileThatIsNotARegularFileIsRefusedNamingIt) {
    const QString notes = outside.filePath(QStringLiteral("notes.cfg"));
    test::writeAll(notes, "MOVRA_SIMFW_INIT_FAIL=from the link\n");
    const QString cfg = file("movra_simfw.cfg");
    struct Shape {
        const char* name;
        std::function<void()> make;
        const char* told;
    };
    const Shape shapes[] = {
        {"FIFO", [&] { fifo(cfg); }, "канал (FIFO)"},
        {"link", [&] { link(notes, cfg); }, "символическая ссылка"},
        {"dangling link", [&] { link(notes + QStringLiteral(".none"), cfg); }, "символическая ссылка"},
        {"folder", [&] { ASSERT_TRUE(QDir().mkpath(cfg)); }, "папка"},
    };
    loadWithImage();
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        QFile::remove(cfg);
        QDir(cfg).removeRecursively();
        s.make();
        const QStringList shown = init();
        EXPECT_EQ(pluginState().DllInitOK, 0);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].contains(cfg) && shown[0].contains(QString::fromUtf8(s.told))) << shown[0].toStdString();
        EXPECT_FALSE(shown[0].contains(QStringLiteral("from the link")));
    }
    ASSERT_TRUE(QDir().rmdir(cfg));
    EXPECT_TRUE(init().isEmpty());
    EXPECT_EQ(pluginState().DllInitOK, 1);
}

TEST_F(PluginFiles, TheSwitchFilesLogStaysInTheProjectFolder) {
    loadWithImage();
    const QString notes = outside.filePath(QStringLiteral("notes.txt"));
    test::writeAll(notes, "mine\n");
    ASSERT_TRUE(QDir(outside.path()).mkpath(QStringLiteral("sub")));
    link(outside.path(), file("away"));
    const QString cfg = file("movra_simfw.cfg");
    const QByteArray refused[] = {
        "MOVRA_SIMFW_LOG=" + QFile::encodeName(notes),           // absolute, outside
        "MOVRA_SIMFW_LOG=../" + QFile::encodeName(QFileInfo(outside.path()).fileName()) + "/notes.txt",
        "MOVRA_SIMFW_LOG=away/notes.txt",                         // a linked folder inside
        "MOVRA_SIMFW_LOG=" + QFile::encodeName(folder()) + "../notes.txt",
    };
    for (const QByteArray& line : refused) {
        SCOPED_TRACE(line.toStdString());
        test::writeAll(cfg, "# received with the project\n" + line + "\n");
        const QStringList shown = init();
        EXPECT_EQ(pluginState().DllInitOK, 0);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].contains(cfg) && shown[0].contains(QStringLiteral("MOVRA_SIMFW_LOG"))) << shown[0].toStdString();
        {
            PluginCallLock lock;
            loadedIFace()->Cleanup();
        }
        EXPECT_EQ(test::readAll(notes), QByteArray("mine\n"));
        EXPECT_EQ(QDir(outside.path()).entryList(QDir::Files), QStringList{QStringLiteral("notes.txt")});
    }
    // A name in the folder (a relative one counts from the folder) is written.
    test::writeAll(cfg, "MOVRA_SIMFW_LOG=calls.log\n");
    EXPECT_TRUE(init().isEmpty());
    EXPECT_EQ(test::readAll(file("calls.log")), QByteArray("Init -\n"));
    // A log that is a link, a FIFO or read-only is named, and nothing is written.
    const QString log = file("calls.log");
    for (int shape = 0; shape < 3; ++shape) {
        SCOPED_TRACE(shape);
        QFile::remove(log);
        if (shape == 0) link(notes, log);
        if (shape == 1) fifo(log);
        if (shape == 2) {
            test::writeAll(log, "kept\n");
            ASSERT_EQ(::chmod(QFile::encodeName(log).constData(), 0444), 0);
        }
        const QStringList shown = init();
        EXPECT_EQ(pluginState().DllInitOK, 0);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].contains(log)) << shown[0].toStdString();
        EXPECT_EQ(test::readAll(notes), QByteArray("mine\n"));
    }
    EXPECT_EQ(test::readAll(log), QByteArray("kept\n"));
}

TEST_F(PluginFiles, TheCallLogStaysOnTheFileOpenedWhenItsFolderBecomesALink) {
    loadWithImage();
    ASSERT_TRUE(QDir().mkpath(file("sub")));
    const QString cfg = file("movra_simfw.cfg");
    test::writeAll(cfg, "MOVRA_SIMFW_LOG=sub/sim.log\n");
    ASSERT_TRUE(init().isEmpty());
    // While the firmware runs, its folder is swapped for a link to a folder
    // outside the project: the calls still go to the file opened at Init.
    ASSERT_TRUE(QDir().rename(file("sub"), file("sub.kept")));
    link(outside.path(), file("sub"));
    {
        PluginCallLock lock;
        loadedIFace()->Cleanup();
    }
    EXPECT_FALSE(QFileInfo::exists(outside.filePath(QStringLiteral("sim.log"))));
    EXPECT_EQ(test::readAll(file("sub.kept/sim.log")), QByteArray("Init -\nCleanup\n"));
    // The next Init finds the link on the way and refuses the log.
    const QStringList shown = init();
    EXPECT_EQ(pluginState().DllInitOK, 0);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("sub")) && shown[0].contains(QStringLiteral(u"символическая ссылка")))
        << shown[0].toStdString();
    EXPECT_TRUE(QDir(outside.path()).entryList(QDir::Files).isEmpty());

    // A log that is a second name of a file outside (a hard link) is refused.
    const QString notes = outside.filePath(QStringLiteral("notes.txt"));
    test::writeAll(notes, "mine\n");
    ASSERT_EQ(::link(QFile::encodeName(notes).constData(), QFile::encodeName(file("calls.log")).constData()), 0);
    test::writeAll(cfg, "MOVRA_SIMFW_LOG=calls.log\n");
    const QStringList twice = init();
    EXPECT_EQ(pluginState().DllInitOK, 0);
    ASSERT_EQ(twice.size(), 1);
    EXPECT_TRUE(twice[0].contains(file("calls.log")) && twice[0].contains(QStringLiteral(u"жёсткие ссылки")))
        << twice[0].toStdString();
    EXPECT_EQ(test::readAll(notes), QByteArray("mine\n"));
}

TEST_F(PluginFiles, TheSetpointAndRecordFilesAreReadOnlyWhenRegular) {
    loadWithImage();
    test::writeAll(outside.filePath(QStringLiteral("start.dtu")), QByteArray(200, '\0'));
    test::writeAll(outside.filePath(QStringLiteral("rec.bin")), QByteArray::fromHex("0100020003000400"));
    const QString ust = file("start.dtu"), rec = file("rec.bin");
    for (bool asFifo : {true, false}) {
        SCOPED_TRACE(asFifo ? "FIFO" : "link");
        QFile::remove(ust);
        QFile::remove(rec);
        if (asFifo) {
            fifo(ust);
            fifo(rec);
        } else {
            link(outside.filePath(QStringLiteral("start.dtu")), ust);
            link(outside.filePath(QStringLiteral("rec.bin")), rec);
        }
        const QString told = asFifo ? QStringLiteral(u"канал (FIFO)") : QStringLiteral(u"символическая ссылка");
        // The program gives the library no such name...
        const QStringList shown = init(ust);
        EXPECT_EQ(pluginState().DllInitOK, 0);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].contains(ust) && shown[0].contains(told)) << shown[0].toStdString();
        // ...and the library, given one all the same, refuses it by itself.
        TRIFaceGUI* f = loadedIFace();
        PluginCallLock lock;
        const QByteArray ustName = QFile::encodeName(ust), recName = QFile::encodeName(rec);
        EXPECT_NE(test::withoutBlocking("Init", [&] { return f->Init(workMem.data(), image->bytes.data(), ustName.constData()); }), 0);
        EXPECT_TRUE(pluginErrorText(*f).contains(ust) && pluginErrorText(*f).contains(told)) << pluginErrorText(*f).toStdString();
        EXPECT_NE(test::withoutBlocking("IndividualFunc", [&] { return f->IndividualFunc(recName.constData()); }), 0);
        EXPECT_TRUE(pluginErrorText(*f).contains(rec) && pluginErrorText(*f).contains(told)) << pluginErrorText(*f).toStdString();
    }
}

TEST(PluginErrorTextCut, ALongFailureIsCutBeforeAWholeCharacter) {
    // A setpoint file whose name fills the field: the text stays UTF-8.
    ASSERT_TRUE(LoadDllIFace(kSimFw));
    TRIFaceGUI* f = loadedIFace();
    std::string name = "/nonexistent/";
    for (int i = 0; i < 200; ++i) name += "ж";
    std::vector<std::uint8_t> mem(64, 0);
    Image16 image(0, 0);
    {
        PluginCallLock lock;
        EXPECT_NE(f->Init(mem.data(), image.bytes.data(), name.c_str()), 0);
    }
    const QByteArray raw(f->ErrorText);
    EXPECT_TRUE(QString::fromUtf8(raw).startsWith(QStringLiteral(u"Файл уставок не найден: /nonexistent/жжж")));
    EXPECT_TRUE(QUtf8StringView(raw).isValidUtf8());
    resetPluginState();
}

}  // namespace
