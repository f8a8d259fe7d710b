// The net compiler on small netlists, against the simulated firmware's
// function table or a table made for the case.
#include <gtest/gtest.h>

#include <QFileInfo>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "compiler/component_model.h"
#include "compiler/formula_encoder.h"
#include "compiler/func_order.h"
#include "compiler/net_compiler.h"
#include "compiler/netlist_reader.h"
#include "compiler/plugin_loader.h"
#include "compiler/runner_counters.h"
#include "compiler/sort_orders.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "netlist_writer.h"
#include "platform/cp1251.h"
#include "test_support.h"

// Readable failure output for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace movra {
namespace {

using test::NetlistWriter;

QByteArray blanks(int n) { return QByteArray(n, ' '); }
QByteArray cp(const char16_t* s) { return toCp1251(QString::fromUtf16(s)); }

// A function table made for one case.
class CustomTable {
public:
    void add(const std::string& name, std::vector<unsigned char> pins, std::uint16_t block = 0) {
        names_.push_back(name);
        pins_.push_back(std::move(pins));
        blocks_.push_back(block);
    }
    const TRIFaceGUI* iface() {
        funcs_.clear();
        for (std::size_t k = 0; k < names_.size(); ++k) {
            OpisFuncMicroProg_type f{};
            f.NameFunc = names_[k].c_str();
            f.PinDesc = pins_[k].data();
            f.CountPinFunc = static_cast<std::uint16_t>(pins_[k].size());
            f.SizeRamFunc = 2;
            f.IsBlockFunc = blocks_[k];
            funcs_.push_back(f);
        }
        rec_ = TRIFaceGUI{};
        rec_.TblFunc = funcs_.data();
        rec_.CountFunc = static_cast<std::uint32_t>(funcs_.size());
        return &rec_;
    }

private:
    std::deque<std::string> names_;
    std::deque<std::vector<unsigned char>> pins_;
    std::vector<std::uint16_t> blocks_;
    std::vector<OpisFuncMicroProg_type> funcs_;
    TRIFaceGUI rec_{};
};

constexpr unsigned char F = MOVRA_PIN_FLOAT, W = MOVRA_PIN_S16, B = MOVRA_PIN_BIT, T = MOVRA_PIN_TXT;
constexpr unsigned char O = MOVRA_PIN_OUTPUT, P = MOVRA_PIN_PASSIVE;

class NetCompilerTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetNetlist();
        resetNetCompiler();
        resetFuncOrder();
        model().reset();
        resetProjectFileState();
        projectPath = dir.filePath(QStringLiteral("Drive.pjk"));
        projectFileState().ProjectPath = projectPath;
        projectFileState().ProjectFileList = QStringList{QStringLiteral("drive.net"), QStringLiteral("simfw.so")};
        netCompilerHooks().resetProject = [this](bool newProject) {
            resets.push_back(newProject);
            return true;
        };
    }
    void TearDown() override {
        ReleaseDllIFace(PluginRelease::Reset);
        netCompilerHooks() = NetCompilerHooks{};
        resetNetlist();
        resetNetCompiler();
        resetFuncOrder();
        model().reset();
        resetProjectFileState();
    }

    // Reads the netlist with the project's width.
    void read(NetlistWriter& w, bool adr32) {
        model().ProjectNastr.CodAdrShbln = adr32 ? 1 : 0;
        w.netsFromPins();
        const QString path = dir.filePath(QStringLiteral("drive.net"));
        w.save(path);
        ASSERT_TRUE(ReadNetList(path));
        ui.sink.clear();  // only the compiler's own reports count
    }
    // Compiles against the simulated firmware through the build's entry points.
    bool compile(NetlistWriter& w, bool adr32 = false) {
        read(w, adr32);
        EXPECT_TRUE(adr32 ? LoadDllIFaceAdr32(QStringLiteral(MOVRA_SIMFW_PATH))
                          : LoadDllIFace(QStringLiteral(MOVRA_SIMFW_PATH)));
        ui.sink.clear();  // the line naming the library is the loader's, not the compiler's
        return adr32 ? PrepareStructAdr32(0) : PrepareStructAdr16(0);
    }
    bool compileWith(NetlistWriter& w, CustomTable& table, bool adr32 = false) {
        read(w, adr32);
        return compileNets(adr32, table.iface(), projectPath, 0);
    }
    // The index of the simulated function `name` whose pin `pin` has `type`.
    int simFunc(const char* name, int pin, unsigned char type) const {
        const TRIFaceGUI* f = loadedIFace();
        for (std::uint32_t k = 0; f && k < f->CountFunc; ++k)
            if (std::string(f->TblFunc[k].NameFunc) == name && (FuncFlagChar(f, k, pin) & 0x0F) == type)
                return static_cast<int>(k);
        return -2;
    }
    // The log's lines after the line a failed compilation names the netlist
    // with (FailureNamesTheNetlist checks it).
    QStringList log() const {
        QStringList l = ui.sink.logLines();
        if (!l.isEmpty() && l.first().startsWith(QStringLiteral(u"Ошибка в схеме "))) l.removeFirst();
        return l;
    }
    QByteArray compileLog() const { return test::readAll(dir.filePath(QStringLiteral("Drive.log"))); }
    const OpisComponent_type& comp(const QString& inst) const {
        for (const auto& c : netlist().TblOpisComponentAll)
            if (c.compInst == inst) return c;
        ADD_FAILURE() << inst.toStdString();
        return netlist().TblOpisComponentAll.front();
    }
    const TNetVar* net16(const QString& name) const {
        for (const auto& v : netlist().TblNetVar16)
            if (v.NameNet == name) return &v;
        return nullptr;
    }
    QStringList names16(const std::vector<int>& list) const {
        QStringList out;
        for (int i : list) out.append(netlist().TblNetVar16.at(static_cast<std::size_t>(i)).NameNet);
        return out;
    }

    QTemporaryDir dir;
    test::ScopedUi ui;
    QString projectPath;
    std::vector<bool> resets;
};

// A net typed FLOAT by its first function and S16 by a second: both report
// lines, the net keeps FLOAT, and the compile log lists every net with its
// typing position.
TEST_F(NetCompilerTest, TypeConflictIsReportedAndLogged) {
    NetlistWriter w;
    w.header();
    w.component(S(u"U1"), S(u"I2F")).pin(1, S(u"NW")).pin(2, S(u"NF"));
    w.component(S(u"U2"), S(u"Z1")).pin(1, S(u"NF")).pin(2, S(u"Выход"));
    EXPECT_FALSE(compile(w));

    EXPECT_EQ(log(), (QStringList{S(u"Для net: NF определение типов не соответствует друг другу!"),
                                  S(u"       расшифровка:  тип net - FLOAT_PIN_TYPE новый тип  - S16_PIN_TYPE компонет U2/Z1 ножка 1")}));
    EXPECT_TRUE(ui.sink.logPanelShown());
    EXPECT_EQ(ui.sink.logColor(), 0xFF000000u);
    EXPECT_EQ(resets, std::vector<bool>{false});
    ASSERT_NE(net16(S(u"NF")), nullptr);
    EXPECT_EQ(net16(S(u"NF"))->TypeNet, nettype::Float);

    // Name padded to 30, type name to column 55, then "//  " and the position.
    const QByteArray expected = cp(u"           Типы NET") + "\r\n" +
                                "NW" + blanks(28) + "S16_PIN_TYPE" + blanks(13) + "//  1\r\n" +
                                "NF" + blanks(28) + "FLOAT_PIN_TYPE" + blanks(11) + "//  2\r\n" +
                                cp(u"Выход") + blanks(25) + "S16_PIN_TYPE" + blanks(13) + "//  3\r\n";
    EXPECT_EQ(compileLog(), expected);
}

// A compile log that cannot be written (made read-only, a FIFO in its place)
// stops the build, naming the file: the project is not said to be built
// beside last build's log, and the file stays as it was.
TEST_F(NetCompilerTest, ACompileLogThatCannotBeWrittenStopsTheBuild) {
    const QString path = dir.filePath(QStringLiteral("Drive.log"));
    for (bool asFifo : {false, true}) {
        SCOPED_TRACE(asFifo ? "FIFO" : "read-only");
        QFile::remove(path);
        if (asFifo) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        } else {
            test::writeAll(path, "last build\r\n");
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
        }
        NetlistWriter w;
        w.header();
        w.component(S(u"U1"), S(u"SCALE")).attr(S(u"NUM"), S(u"0")).pin(1, S(u"NA")).pin(2, S(u"NB")).pin(3, S(u"NC"));
        w.component(S(u"U2"), S(u"I2F")).attr(S(u"NUM"), S(u"1")).pin(1, S(u"NA")).pin(2, S(u"NB"));
        EXPECT_FALSE(compile(w));
        const QString said = log().join(QLatin1Char('\n'));
        EXPECT_EQ(log().filter(QDir::toNativeSeparators(path)).size(), 1) << said.toStdString();
        EXPECT_TRUE(said.contains(asFifo ? S(u"канал (FIFO)") : S(u"только для чтения"))) << said.toStdString();
        if (!asFifo) EXPECT_EQ(test::readAll(path), QByteArray("last build\r\n"));
    }
}

// Nets driven only by overloaded outputs that nothing can resolve stay
// untyped; the components have no prototype.
TEST_F(NetCompilerTest, UnresolvableOverloadsLeaveNetsUntyped) {
    NetlistWriter w;
    w.header();
    w.component(S(u"CONST1"), S(u"CONST")).value(S(u"1")).pin(1, S(u"NX"));
    w.component(S(u"CONST2"), S(u"CONST")).value(S(u"2")).pin(1, S(u"ОченьДлинноеИмяЦепиБольшеТридцатиСимволовЕщё"));
    EXPECT_FALSE(compile(w));
    EXPECT_EQ(log(), (QStringList{S(u"Для CompIns: CONST1/CONST не определен прототип!"),
                                  S(u"Для CompIns: CONST2/CONST не определен прототип!"),
                                  S(u"Для net: NX, ОченьДлинноеИмяЦепиБольшеТридцатиСимволовЕщё не определены типы!")}));
    // A name longer than the pad is not cut.
    const QByteArray expected = cp(u"           Типы NET") + "\r\n" +
                                "NX" + blanks(28) + cp(u"НЕ ОПРЕДЕЛЕНО") + blanks(12) + "//\r\n" +
                                cp(u"ОченьДлинноеИмяЦепиБольшеТридцатиСимволовЕщё") + cp(u"НЕ ОПРЕДЕЛЕНО") + "//\r\n";
    EXPECT_EQ(compileLog(), expected);
}

// A build holds the compile log until it succeeds: a compilation that fails
// gives the held log its whole text and writes no file of its own (the build
// keeps what it holds under a name of its own).
TEST_F(NetCompilerTest, AFailedCompilationHeldByABuildWritesOnlyToTheHeldLog) {
    struct Held final : PieceOutput {
        explicit Held(QByteArray& into) : bytes(into) {}
        void append(QByteArrayView piece) override { bytes.append(piece); }
        bool finish(QString&) override { return true; }
        QByteArray& bytes;
    };
    QByteArray held;
    netCompilerHooks().openCompileLog = [&held](const QString&) -> std::unique_ptr<PieceOutput> {
        return std::make_unique<Held>(held);
    };
    NetlistWriter w;
    w.header();
    w.component(S(u"CONST1"), S(u"CONST")).value(S(u"1")).pin(1, S(u"NX"));
    const bool built = compile(w);
    netCompilerHooks().openCompileLog = nullptr;
    EXPECT_FALSE(built);
    EXPECT_EQ(held, cp(u"           Типы NET") + "\r\n" + "NX" + blanks(28) + cp(u"НЕ ОПРЕДЕЛЕНО") + blanks(12) + "//\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("Drive.log*")}, QDir::AllEntries | QDir::Hidden), QStringList{});
}

// A compile log of megabytes is written out a piece at a time: every line
// comes once, in its place, across the pieces.
TEST_F(NetCompilerTest, ALongCompileLogIsWrittenWhole) {
    constexpr int Count = 20000;  // 59 bytes a line: more than one megabyte
    NetlistWriter w;
    w.header();
    for (int i = 0; i < Count; ++i) w.component(QStringLiteral("CONST%1").arg(i), S(u"CONST")).value(S(u"1")).pin(1, QStringLiteral("N%1").arg(i));
    EXPECT_FALSE(compile(w));
    QByteArray expected = cp(u"           Типы NET") + "\r\n";
    for (int i = 0; i < Count; ++i) {
        const QByteArray name = "N" + QByteArray::number(i);
        expected += name + blanks(30 - int(name.size())) + cp(u"НЕ ОПРЕДЕЛЕНО") + blanks(12) + "//\r\n";
    }
    ASSERT_GT(expected.size(), 1 << 20);
    EXPECT_TRUE(compileLog() == expected);  // a difference would print megabytes
}

// Two overloads that differ only in pin 2, whose net a third component
// types: the mismatching one is dropped and the component resolved.
TEST_F(NetCompilerTest, OverloadChosenByTypedNet) {
    NetlistWriter w;
    w.header();
    w.component(S(u"U1"), S(u"SCALE")).attr(S(u"NUM"), S(u"0")).pin(1, S(u"NA")).pin(2, S(u"NB")).pin(3, S(u"NC"));
    w.component(S(u"U2"), S(u"I2F")).attr(S(u"NUM"), S(u"1")).pin(1, S(u"NA")).pin(2, S(u"NB"));
    w.component(S(u"U3"), S(u"Z1")).attr(S(u"NUM"), S(u"2")).pin(1, S(u"NC")).pin(2, S(u"ND"));
    functionRunnerCounters().CycleFunStep = 5;
    functionRunnerCounters().CycleFunCycle = 7;
    ASSERT_TRUE(compile(w)) << log().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log().isEmpty());
    EXPECT_EQ(comp(S(u"U1")).NumOpisFunc, simFunc("SCALE", 2, F));
    EXPECT_EQ(comp(S(u"U1")).CountPin, 3);
    EXPECT_EQ(comp(S(u"U1")).PinType(2), F);
    EXPECT_EQ(comp(S(u"U1")).PinType(3), W);
    // Typing order: U2 and U3 in the first pass, U1 adds nothing new.
    EXPECT_EQ(net16(S(u"NA"))->OrderTypeNet, 1);
    EXPECT_EQ(net16(S(u"NB"))->OrderTypeNet, 2);
    EXPECT_EQ(net16(S(u"NC"))->OrderTypeNet, 3);
    EXPECT_EQ(functionRunnerCounters().CycleFunStep, 0);
    EXPECT_EQ(functionRunnerCounters().CycleFunCycle, 0);
}

// A parameter's untyped value net counts as S16 when the overload is chosen,
// as S32 for a 4-byte parameter; a typed net picks the overload of its type.
TEST_F(NetCompilerTest, ParameterOverloadFollowsItsValueNet) {
    NetlistWriter w;
    w.header();
    w.component(S(u"UST1"), S(u"UST")).pin(1, S(u"NP"));
    w.component(S(u"UST2"), S(u"UST_4BYTE")).pin(1, S(u"NL"));
    w.component(S(u"TEK2"), S(u"TEK_4BYTE")).pin(1, S(u"NL"));
    w.component(S(u"UST3"), S(u"UST_4BYTE")).pin(1, S(u"NF"));
    w.component(S(u"TYPE1"), S(u"TYPE_FLOAT")).pin(1, S(u"NF"));
    w.component(S(u"TEK3"), S(u"TEK_4BYTE")).pin(1, S(u"NF2"));
    w.component(S(u"U1"), S(u"I2F")).attr(S(u"NUM"), S(u"1")).pin(1, S(u"NP")).pin(2, S(u"NF2"));
    ASSERT_TRUE(compile(w)) << log().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log().isEmpty());
    constexpr unsigned char L = MOVRA_PIN_S32;
    EXPECT_EQ(comp(S(u"UST1")).NumOpisFunc, simFunc("UST", 1, W));
    EXPECT_EQ(net16(S(u"NP"))->TypeNet, nettype::S16);
    EXPECT_EQ(comp(S(u"UST2")).NumOpisFunc, simFunc("UST_4BYTE", 1, L));
    EXPECT_EQ(comp(S(u"TEK2")).NumOpisFunc, simFunc("TEK_4BYTE", 1, L));
    EXPECT_EQ(net16(S(u"NL"))->TypeNet, nettype::S32);
    EXPECT_EQ(comp(S(u"UST3")).NumOpisFunc, simFunc("UST_4BYTE", 1, F));
    EXPECT_EQ(comp(S(u"TEK3")).NumOpisFunc, simFunc("TEK_4BYTE", 1, F));
    EXPECT_NE(simFunc("UST_4BYTE", 1, F), simFunc("UST_4BYTE", 1, L));
    EXPECT_EQ(net16(S(u"NF2"))->TypeNet, nettype::Float);
}

// Unconnected outputs and passive pins pass; every unconnected input is one report.
TEST_F(NetCompilerTest, UnconnectedInputsAreReportedOncePerPin) {
    NetlistWriter w;
    w.header();
    w.component(S(u"U1"), S(u"TON")).pin(1, S(u"NB"));    // pin 2 input open, 3 and 4 outputs open
    w.component(S(u"U2"), S(u"AND2")).pin(3, S(u"NB2"));  // pins 1 and 2 open
    w.component(S(u"TEXT1"), S(u"TEXT"));                 // passive pin open
    EXPECT_FALSE(compile(w));
    EXPECT_EQ(log(), (QStringList{S(u"Для компонента: U1 не определен pin номер 2"),
                                  S(u"Для компонента: U2 не определен pin номер 1"),
                                  S(u"Для компонента: U2 не определен pin номер 2")}));
}

// A passive net may reach an input only on pins 2 and 4 of a text parameter.
TEST_F(NetCompilerTest, PassiveNetOnInput) {
    {
        NetlistWriter w;
        w.header();
        w.component(S(u"TEXT1"), S(u"TEXT")).value(S(u"1-Вкл")).pin(1, S(u"NT"));
        w.component(S(u"TEK1"), S(u"TEK_TEXT")).pin(1, S(u"NW")).pin(2, S(u"NT"));
        w.component(S(u"U1"), S(u"MSG")).pin(1, S(u"NB")).pin(2, S(u"NT"));
        EXPECT_FALSE(compile(w));
        EXPECT_EQ(log(), QStringList{S(u"Net: NT (PASSIVE_PIN_MODE) подключена к входу 2 U1 !")});
    }
    ui.sink.clear();
    resets.clear();
    {
        // Pins 1..4 all text inputs: 2 and 4 pass, 1 and 3 are reported.
        CustomTable t;
        t.add("TEXT", {P | T});
        t.add("UST_TEXT4", {T, T, T, T});
        NetlistWriter w;
        w.header();
        w.component(S(u"TEXT1"), S(u"TEXT")).pin(1, S(u"NT"));
        w.component(S(u"UST1"), S(u"UST_TEXT4")).pin(1, S(u"NT")).pin(2, S(u"NT")).pin(3, S(u"NT")).pin(4, S(u"NT"));
        EXPECT_FALSE(compileWith(w, t));
        EXPECT_EQ(log(), (QStringList{S(u"Net: NT (PASSIVE_PIN_MODE) подключена к входу 1 UST1 !"),
                                      S(u"Net: NT (PASSIVE_PIN_MODE) подключена к входу 3 UST1 !")}));
        EXPECT_EQ(resets, std::vector<bool>{false});
    }
    ui.sink.clear();
    resets.clear();
    {
        // A passive net on an input is said alone: two outputs on a net wait for its mending.
        NetlistWriter w;
        w.header();
        w.component(S(u"TEXT1"), S(u"TEXT")).value(S(u"1-Вкл")).pin(1, S(u"NT"));
        w.component(S(u"U1"), S(u"MSG")).pin(1, S(u"NB")).pin(2, S(u"NT"));
        w.component(S(u"UST1"), S(u"UST")).pin(1, S(u"NS"));
        w.component(S(u"UST2"), S(u"UST")).pin(1, S(u"NS"));
        EXPECT_FALSE(compile(w));
        EXPECT_EQ(log(), QStringList{S(u"Net: NT (PASSIVE_PIN_MODE) подключена к входу 2 U1 !")});
    }
}

// A net takes its value from one output; each second one is named with the
// net and both components (constants on one net have a report of their own).
TEST_F(NetCompilerTest, TwoOutputsOnOneNetAreRefused) {
    struct Case {
        const char* name;
        std::function<void(NetlistWriter&)> extra;
        const char16_t* message;
    };
    const Case cases[] = {
        {"two block outputs",
         [](NetlistWriter& w) { w.component(S(u"U2"), S(u"NOT")).attr(S(u"NUM"), S(u"1")).pin(1, S(u"NB")).pin(2, S(u"NY")); },
         u"Файл drive.net: У net: NY два выхода - U1 (вывод 2) и U2 (вывод 2)!"},
        {"a block output on a setpoint's net",
         [](NetlistWriter& w) { w.component(S(u"UST1"), S(u"UST")).pin(1, S(u"NW")); },
         u"Файл drive.net: У net: NW два выхода - U3 (вывод 2) и UST1 (вывод 1)!"},
        {"two setpoints",
         [](NetlistWriter& w) {
             w.component(S(u"UST1"), S(u"UST")).pin(1, S(u"NS"));
             w.component(S(u"UST2"), S(u"UST")).pin(1, S(u"NS"));
         },
         u"Файл drive.net: У net: NS два выхода - UST1 (вывод 1) и UST2 (вывод 1)!"},
        {"a formula and a constant",
         [](NetlistWriter& w) {
             w.component(S(u"FRM1"), S(u"FRM")).value(S(u"!(A==B)")).pin(1, S(u"NW"));
             w.component(S(u"CONST1"), S(u"CONST")).value(S(u"5")).pin(1, S(u"NW"));
         },
         u"Файл drive.net: У net: NW два выхода - U3 (вывод 2) и FRM1 (вывод 1)!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ui.sink.clear();
        resets.clear();
        NetlistWriter w;
        w.header();
        w.component(S(u"U1"), S(u"NOT")).attr(S(u"NUM"), S(u"0")).pin(1, S(u"NB")).pin(2, S(u"NY"));
        w.component(S(u"U3"), S(u"Z1")).attr(S(u"NUM"), S(u"2")).pin(1, S(u"NV")).pin(2, S(u"NW"));
        w.component(S(u"CONST9"), S(u"CONST")).value(S(u"1")).pin(1, S(u"NV"));
        w.component(S(u"CONST8"), S(u"CONST")).value(S(u"1")).pin(1, S(u"NB"));
        c.extra(w);
        EXPECT_FALSE(compile(w));
        EXPECT_TRUE(log().contains(QString::fromUtf16(c.message))) << log().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(resets, std::vector<bool>{false});
    }
}

// Every name the work-memory header declares must be a C name the header
// does not use already: a header that does not compile is no build.
TEST_F(NetCompilerTest, NetNamesThatAreNoCNamesAreRefused) {
    struct Case {
        const char16_t* net;
        const char16_t* reason;
    };
    const Case cases[] = {
        {u"N A", u"допустимы только латинские буквы, цифры и \"_\", а есть \" \""},
        {u"N-A", u"допустимы только латинские буквы, цифры и \"_\", а есть \"-\""},
        {u"Скорость", u"допустимы только латинские буквы, цифры и \"_\", а есть \"С\""},
        {u"int", u"слово языка C или тип заголовка"},
        {u"s16", u"слово языка C или тип заголовка"},
        {u"Fict_Float", u"имя Fict_Float заголовок дает своей переменной"},
        {u"Fict_S16_1", u"имя Fict_S16_… заголовок дает своим переменным"},
        {u"State_U1", u"имя State_U1 заголовок дает своей переменной"},
        {u"Net_5", u"в заголовке совпадает с именем Net_5 цепи 5"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf16(c.net);
        SCOPED_TRACE(name.toStdString());
        TearDown();
        SetUp();
        ui.sink.clear();
        NetlistWriter w;
        w.header();
        w.component(S(u"U1"), S(u"Z1")).attr(S(u"NUM"), S(u"0")).pin(1, S(u"5")).pin(2, name);
        w.component(S(u"CONST1"), S(u"CONST")).value(S(u"1")).pin(1, S(u"5"));
        EXPECT_FALSE(compile(w));
        EXPECT_EQ(log(), QStringList{QStringLiteral(u"Файл drive.net: Имя net \"%1\" не годится для заголовка _RAM.h: %2!")
                                         .arg(name, QString::fromUtf16(c.reason))})
            << log().join(QLatin1Char('\n')).toStdString();
    }
    // A block's name stands in the header as it is.
    for (const char16_t* block : {u"U-1", u"1U", u"int"}) {
        SCOPED_TRACE(QString::fromUtf16(block).toStdString());
        TearDown();
        SetUp();
        NetlistWriter w;
        w.header();
        w.component(QString::fromUtf16(block), S(u"Z1")).attr(S(u"NUM"), S(u"0")).pin(1, S(u"NA")).pin(2, S(u"NB"));
        w.component(S(u"CONST1"), S(u"CONST")).value(S(u"1")).pin(1, S(u"NA"));
        EXPECT_FALSE(compile(w));
        ASSERT_EQ(log().size(), 1) << log().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(log()[0].startsWith(QStringLiteral(u"Файл drive.net: Имя блока \"%1\" не годится для заголовка _RAM.h: ")
                                            .arg(QString::fromUtf16(block))))
            << log()[0].toStdString();
    }
    // Names the header prefixes stay valid: a word net starting with a digit,
    // a bit net starting with "_".
    TearDown();
    SetUp();
    NetlistWriter w;
    w.header();
    w.component(S(u"U1"), S(u"Z1")).attr(S(u"NUM"), S(u"0")).pin(1, S(u"5")).pin(2, S(u"_w"));
    w.component(S(u"CONST1"), S(u"CONST")).value(S(u"1")).pin(1, S(u"5"));
    w.component(S(u"U2"), S(u"NOT")).attr(S(u"NUM"), S(u"1")).pin(1, S(u"0_BIT")).pin(2, S(u"_b"));
    w.component(S(u"CONST2"), S(u"CONST")).value(S(u"1")).pin(1, S(u"0_BIT"));
    ASSERT_TRUE(compile(w)) << log().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(HeaderMemberName(S(u"0_BIT"), true), S(u"B_0_BIT"));
    EXPECT_EQ(HeaderMemberName(S(u"5"), false), S(u"Net_5"));
}

// A constant on a bit net gets no word in the image and reads 0 in the
// drive: a non-zero one is told as a warning naming component, net and
// value, and the compilation goes on.
TEST_F(NetCompilerTest, ANonZeroConstantOnABitNetIsTold) {
    NetlistWriter w;
    w.header();
    w.component(S(u"U1"), S(u"NOT")).attr(S(u"NUM"), S(u"0")).pin(1, S(u"ONE_BIT")).pin(2, S(u"_a"));
    w.component(S(u"U2"), S(u"NOT")).attr(S(u"NUM"), S(u"1")).pin(1, S(u"ZERO_BIT")).pin(2, S(u"_b"));
    w.component(S(u"CONST1"), S(u"CONST")).value(S(u"1")).pin(1, S(u"ONE_BIT"));
    w.component(S(u"CONST2"), S(u"CONST")).value(S(u"0")).pin(1, S(u"ZERO_BIT"));
    ASSERT_TRUE(compile(w)) << log().join(QLatin1Char('\n')).toStdString();
    QStringList warnings;
    for (const QString& l : log())
        if (l.contains(S(u"Предупреждение"))) warnings << l;
    ASSERT_EQ(warnings.size(), 1) << log().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(warnings[0].endsWith(S(u"Предупреждение: константа CONST1 = \"1\" на битовой цепи ONE_BIT не занимает "
                                       u"слова в образе, в приводе она читается как 0")))
        << warnings[0].toStdString();
}

// A bit constant other than 0 or 1 is refused, as on a word net, naming the
// component, the value and the net.
TEST_F(NetCompilerTest, ABitConstantOtherThanZeroOrOneIsRefused) {
    for (const char16_t* bad : {u"2", u"70000", u"-1", u"1.5"}) {
        NetlistWriter w;
        w.header();
        w.component(S(u"U1"), S(u"NOT")).attr(S(u"NUM"), S(u"0")).pin(1, S(u"ONE_BIT")).pin(2, S(u"_a"));
        w.component(S(u"CONST1"), S(u"CONST")).value(QString::fromUtf16(bad)).pin(1, S(u"ONE_BIT"));
        EXPECT_FALSE(compile(w)) << QString::fromUtf16(bad).toStdString();
        const QString all = log().join(QLatin1Char('\n'));
        EXPECT_TRUE(all.contains(S(u"Константа CONST1 = \"") + QString::fromUtf16(bad) + S(u"\" не помещается в цепь ONE_BIT")))
            << all.toStdString();
    }
}

// Constants with one value on two nets: the later net is absorbed, its pins
// move to the earlier net, the absorption file is written, and the
// compilation goes on. Formula and constant nets lead their typed list.
TEST_F(NetCompilerTest, EqualConstantsAbsorbNets) {
    NetlistWriter w;
    w.header();
    w.component(S(u"U1"), S(u"Z1")).attr(S(u"NUM"), S(u"0")).pin(1, S(u"NA")).pin(2, S(u"NO1"));
    w.component(S(u"U2"), S(u"Z1")).attr(S(u"NUM"), S(u"1")).pin(1, S(u"NB")).pin(2, S(u"NO2"));
    w.component(S(u"U3"), S(u"Z1")).attr(S(u"NUM"), S(u"2")).pin(1, S(u"NFRM")).pin(2, S(u"A0"));
    w.component(S(u"CONST1"), S(u"CONST")).value(S(u"5")).pin(1, S(u"NA"));
    w.component(S(u"CONST2"), S(u"CONST")).value(S(u"5")).pin(1, S(u"NB"));
    w.component(S(u"FRM1"), S(u"FRM")).value(S(u"!(A==B)")).pin(1, S(u"NFRM"));
    w.component(S(u"U4"), S(u"NOT")).attr(S(u"NUM"), S(u"3")).pin(1, S(u"1_BIT")).pin(2, S(u"0_BIT"));
    w.component(S(u"U5"), S(u"NOT")).attr(S(u"NUM"), S(u"4")).pin(1, S(u"0_BIT")).pin(2, S(u"AB"));
    ASSERT_TRUE(compile(w)) << log().join(QLatin1Char('\n')).toStdString();

    EXPECT_EQ(log(), QStringList{S(u"net: NA поглотила net: NB")});
    EXPECT_EQ(test::readAll(dir.filePath(QStringLiteral("AbsorptionNet_Drive.txt"))), cp(u"net: NA поглотила net: NB") + "\r\n");
    EXPECT_EQ(net16(S(u"NB")), nullptr);
    EXPECT_EQ(comp(S(u"CONST2")).PinNet(1), S(u"NA"));
    EXPECT_EQ(comp(S(u"U2")).PinNet(1), S(u"NA"));

    const NetCompilerState& s = netCompiler();
    EXPECT_EQ(s.PoolConstS16, (std::vector<std::uint32_t>{5}));
    EXPECT_EQ(comp(S(u"CONST2")).ConstIndex, 0);
    EXPECT_EQ(net16(S(u"NA"))->IdxConstNet, 0);
    EXPECT_EQ(net16(S(u"NFRM"))->IdxFrmNet, 0);
    EXPECT_EQ(net16(S(u"NO1"))->IdxConstNet, -1);
    ASSERT_EQ(s.FormulaCode.size(), 1u);
    EXPECT_EQ(s.FormulaCode[0], QByteArray::fromHex("000B01081208FF"));
    EXPECT_EQ(names16(s.ListNetS16), (QStringList{S(u"NA"), S(u"NFRM"), S(u"A0"), S(u"NO1"), S(u"NO2")}));
    EXPECT_EQ(names16(s.ListNetBit), (QStringList{S(u"0_BIT"), S(u"1_BIT"), S(u"AB")}));
    EXPECT_EQ(names16(s.ListNetAll), (QStringList{S(u"0_BIT"), S(u"1_BIT"), S(u"AB"), S(u"NA"), S(u"NFRM"), S(u"A0"),
                                                  S(u"NO1"), S(u"NO2")}));
    EXPECT_EQ(s.ListConstComp.size(), 2u);
    EXPECT_EQ(s.ListFuncComp.size(), 5u);
    EXPECT_TRUE(resets.empty());
}

TEST_F(NetCompilerTest, NamedConstantsLongerThanTheNameLengthCompile) {
    // REQUEST_STOP_MASK has 17 characters: more than the default name length
    // the value is cut to, yet parsed whole.
    model().ProjectNastr.LengthName = 16;
    NetlistWriter w;
    w.header();
    w.component(S(u"U1"), S(u"Z1")).attr(S(u"NUM"), S(u"0")).pin(1, S(u"NA")).pin(2, S(u"NO1"));
    w.component(S(u"CONST1"), S(u"CONST")).value(S(u"REQUEST_STOP_MASK")).pin(1, S(u"NA"));
    model().ProjectNastr.LengthName = 16;
    ASSERT_TRUE(compile(w)) << log().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(comp(S(u"CONST1")).compValue, S(u"REQUEST_STOP_MAS"));
    EXPECT_EQ(netCompiler().PoolConstS16, (std::vector<std::uint32_t>{0x0101}));
}

TEST_F(NetCompilerTest, TypedNetListsInCodePageOrder) {
    // A name before its longer continuations, upper case and "_" before
    // lower case (code page bytes); constant nets first.
    NetlistWriter w;
    w.header();
    const QStringList names{S(u"b"), S(u"AB"), S(u"A"), S(u"A1"), S(u"B")};
    int k = 0;
    for (const QString& n : names)
        w.component(S(u"U%1").arg(++k), S(u"Z1")).attr(S(u"NUM"), QString::number(k - 1)).pin(1, n).pin(2, n + S(u"_o"));
    w.component(S(u"CONST1"), S(u"CONST")).value(S(u"7")).pin(1, S(u"b"));
    ASSERT_TRUE(compile(w)) << log().join(QLatin1Char('\n')).toStdString();
    const QStringList s16 = names16(netCompiler().ListNetS16);
    EXPECT_EQ(s16, (QStringList{S(u"b"), S(u"A"), S(u"A1"), S(u"A1_o"), S(u"AB"), S(u"AB_o"), S(u"A_o"), S(u"B"),
                                S(u"B_o"), S(u"b_o")}));
    const auto& l = netCompiler().ListNetS16;
    EXPECT_TRUE(std::is_sorted(l.begin(), l.end(), [](int a, int b) { return CompareTypedNets(a, b) < 0; }));
}

TEST_F(NetCompilerTest, TwoConstantsOnOneNetFail) {
    NetlistWriter w;
    w.header();
    w.component(S(u"U1"), S(u"Z1")).pin(1, S(u"NA")).pin(2, S(u"NO"));
    w.component(S(u"CONST1"), S(u"CONST")).value(S(u"1")).pin(1, S(u"NA"));
    w.component(S(u"CONST2"), S(u"CONST")).value(S(u"2")).pin(1, S(u"NA"));
    w.component(S(u"CONST3"), S(u"CONST")).value(S(u"3")).pin(1, S(u"NA"));
    EXPECT_FALSE(compile(w));
    EXPECT_EQ(log(), (QStringList{S(u"Константы CONST1 и CONST2 подключены к одной цепи NA!"),
                                  S(u"Константы CONST1 и CONST3 подключены к одной цепи NA!"),
                                  S(u"Константы CONST2 и CONST3 подключены к одной цепи NA!")}));
    EXPECT_EQ(resets, std::vector<bool>{false});
}

TEST_F(NetCompilerTest, UnknownFormulaFails) {
    NetlistWriter w;
    w.header();
    w.component(S(u"U1"), S(u"Z1")).pin(1, S(u"NF")).pin(2, S(u"NO"));
    w.component(S(u"FRM1"), S(u"FRM")).value(S(u"!(A== B)")).pin(1, S(u"NF"));
    EXPECT_FALSE(compile(w));
    EXPECT_EQ(log(), QStringList{S(u"Файл %1: Не расшифрована формула: !(A== B) (компонент FRM1)!").arg(QFileInfo(netlist().SourcePath).fileName())});
    // The schematic's fault names its file.
    ASSERT_FALSE(ui.sink.logLines().isEmpty());
    EXPECT_EQ(ui.sink.logLines().first(), log().first());
}

// Prototype and block checks, in both widths: kinds 11 and 12 swap between
// exempt and checked.
TEST_F(NetCompilerTest, PrototypeAndBlockChecks) {
    struct Case {
        bool adr32;
        QStringList expected;
    };
    const Case cases[] = {
        {false, {S(u"Для CompIns: U1/NOSUCH не определен прототип!"),
                 S(u"Для CompIns: U2/PLAIN тип прототипа не соответствует типу блока!"),
                 S(u"Для CompIns: UST1/BLK тип прототипа не соответствует типу блока!"),
                 S(u"Для CompIns: MENU1/BLK тип прототипа не соответствует типу блока!")}},
        {true, {S(u"Для CompIns: U1/NOSUCH не определен прототип!"),
                S(u"Для CompIns: U2/PLAIN тип прототипа не соответствует типу блока!"),
                S(u"Для CompIns: UST1/BLK тип прототипа не соответствует типу блока!"),
                S(u"Для CompIns: JPRM1/BLK тип прототипа не соответствует типу блока!")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adr32);
        ui.sink.clear();
        CustomTable t;
        t.add("BLK", {P | T}, 1);
        t.add("PLAIN", {P | T}, 0);
        NetlistWriter w;
        w.header();
        w.component(S(u"U1"), S(u"NOSUCH"));
        w.component(S(u"U2"), S(u"PLAIN"));
        w.component(S(u"U3"), S(u"BLK"));
        w.component(S(u"UST1"), S(u"BLK"));
        w.component(S(u"ATR1"), S(u"NOSUCH"));  // attributes need no prototype
        w.component(S(u"GRP1"), S(u"BLK"));
        w.component(S(u"JPRM1"), S(u"BLK"));
        w.component(S(u"MENU1"), S(u"BLK"));
        w.raw(QStringLiteral("(net \"UNUSED\""));
        w.raw(QStringLiteral(")"));
        EXPECT_FALSE(compileWith(w, t, c.adr32));
        QStringList expected = c.expected;
        expected.append(S(u"Для net: UNUSED не определены типы!"));
        EXPECT_EQ(log(), expected);
    }
}

// The 32-bit form resolves a single candidate at function index 1024 or above
// only in the rounds, so its open inputs are not reported; it types the
// 32-bit net table and numbers its progress texts.
TEST_F(NetCompilerTest, Adr32ResolvesHighFunctionIndexesLate) {
    for (bool adr32 : {false, true}) {
        SCOPED_TRACE(adr32);
        ui.sink.clear();
        resetNetCompiler();
        CustomTable t;
        for (int k = 0; k < 1024; ++k) t.add("F" + std::to_string(k), {W}, 1);
        t.add("HIGH", {W, W}, 1);
        NetlistWriter w;
        w.header();
        w.component(S(u"U1"), S(u"HIGH")).pin(1, S(u"N1"));
        const bool ok = compileWith(w, t, adr32);
        if (!adr32) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(log(), QStringList{S(u"Для компонента: U1 не определен pin номер 2")});
            EXPECT_EQ(ui.sink.progress().front().text, S(u"Подготовка структур Adr16 из net"));
            continue;
        }
        EXPECT_TRUE(ok) << log().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(comp(S(u"U1")).NumOpisFunc, 1024);
        ASSERT_EQ(netlist().TblNetVar32.size(), 1u);
        EXPECT_EQ(netlist().TblNetVar32[0].TypeNet, nettype::S16);
        EXPECT_EQ(netCompiler().ListNetS16, std::vector<int>{0});
        const auto progress = ui.sink.progress();
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.front().text, S(u"Подготовка структур Adr32 из net1"));
        EXPECT_EQ(progress.front().maximum, 30);
        EXPECT_EQ(progress.back().position, 32);
    }
}

TEST_F(NetCompilerTest, ProgressOf16BitForm) {
    NetlistWriter w;
    w.header();
    w.component(S(u"U1"), S(u"Z1")).pin(1, S(u"NA")).pin(2, S(u"NB"));
    ASSERT_TRUE(compile(w));
    const auto progress = ui.sink.progress();
    ASSERT_FALSE(progress.empty());
    for (const auto& p : progress) {
        EXPECT_EQ(p.text, S(u"Подготовка структур Adr16 из net"));
        EXPECT_EQ(p.maximum, 30);
    }
    EXPECT_EQ(progress.back().position, 27);
}

// A function with more pins than a component record holds is reported and
// not laid out; so is a pin descriptor with an unknown type.
TEST_F(NetCompilerTest, OversizedFunctionsAndUnknownPinTypes) {
    for (bool adr32 : {false, true}) {
        SCOPED_TRACE(adr32);
        ui.sink.clear();
        CustomTable t;
        t.add("WIDE1024", std::vector<unsigned char>(1024, O | W), 1);
        t.add("WIDE2000", std::vector<unsigned char>(2000, O | W), 1);
        t.add("ODD", {W, 0x07}, 1);
        t.add("OK", {O | W}, 1);
        NetlistWriter w;
        w.header();
        w.component(S(u"U1"), S(u"WIDE1024")).pin(1, S(u"N1"));
        w.component(S(u"U2"), S(u"WIDE2000"));
        w.component(S(u"U3"), S(u"ODD")).pin(1, S(u"N1")).pin(2, S(u"N2"));
        w.component(S(u"U4"), S(u"OK")).pin(1, S(u"N1"));
        EXPECT_FALSE(compileWith(w, t, adr32));
        EXPECT_EQ(log(), (QStringList{S(u"Для компонента: U1 количество pin > 1024"),
                                      S(u"Для компонента: U2 количество pin > 1024"),
                                      S(u"Для компонента: U3/ODD неизвестный тип ножки 2 (7)!")}));
        // The net of the oversized function is typed by the others only.
        QByteArray log = compileLog();
        EXPECT_TRUE(log.contains("N1" + blanks(28) + "S16_PIN_TYPE" + blanks(13) + "//  1\r\n"));
        EXPECT_TRUE(log.contains("N2" + blanks(28) + cp(u"Ошибка компиляции") + blanks(8) + "//  2\r\n"));
    }
}

// Without any reset installed the failed compilation empties the netlist
// tables and the compiler's lists; the project's file list stays.
TEST_F(NetCompilerTest, FailedCompilationResetsModelKeepingFiles) {
    netCompilerHooks().resetProject = nullptr;
    bool projectReset = false;
    projectHooks().resetProject = [&](bool newProject) {
        EXPECT_FALSE(newProject);
        projectReset = true;
        resetNetlist();
        resetNetCompiler();
        return true;
    };
    NetlistWriter w;
    w.header();
    w.component(S(u"U1"), S(u"NOSUCH")).pin(1, S(u"N1"));
    EXPECT_FALSE(compile(w));
    EXPECT_TRUE(projectReset);
    projectHooks().resetProject = nullptr;

    EXPECT_FALSE(compile(w));
    EXPECT_TRUE(netlist().TblOpisComponentAll.empty());
    EXPECT_TRUE(netlist().TblNetVar16.empty());
    EXPECT_EQ(projectFileState().ProjectFileList.size(), 2);
    EXPECT_EQ(projectFileState().ProjectPath, projectPath);
}

// A project without nets writes only the first line of the compile log.
TEST_F(NetCompilerTest, ProjectWithoutNets) {
    OpisComponent_type atr;
    atr.compInst = S(u"ATR1");
    atr.originalName = S(u"ATR");
    atr.KindComp = kind::Attr;
    netlist().TblOpisComponentAll.push_back(atr);
    CustomTable t;
    EXPECT_TRUE(compileNets(false, t.iface(), projectPath, 0));
    EXPECT_EQ(compileLog(), cp(u"           Типы NET") + "\r\n");
    EXPECT_TRUE(netCompiler().ListNetAll.empty());
}

// Net names sort by their bytes in the Windows Russian code page.
TEST(NetCompilerOrder, CompareTextsByCodePage) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int expected;
    };
    const Case cases[] = {
        {u"A", u"B", -1},      {u"AB", u"A", 1},       {u"N10", u"N10", 0},
        {u"ё", u"А", -1},      // 0xB8 before 0xC0, though U+0451 follows U+0410
        {u"a", u"Я", -1},      {u"中", u"?", 0},       // no code-page byte: "?"
        {u"x\U0001F600", u"x?", 0}, {u"x\U0001F600y", u"x?z", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.a).toStdString());
        EXPECT_EQ(CompareTexts(QString::fromUtf16(c.a), QString::fromUtf16(c.b)), c.expected);
        EXPECT_EQ(CompareTexts(QString::fromUtf16(c.b), QString::fromUtf16(c.a)), -c.expected);
    }
}

TEST_F(NetCompilerTest, ReadyMarksByName) {
    auto& nets = netlist().TblNetVar16;
    nets.resize(3);
    nets[0].NameNet = S(u"A");
    nets[1].NameNet = S(u"B");
    nets[2].NameNet = S(u"A");
    EXPECT_EQ(IsNetVarReady(S(u"A")), 0);
    EXPECT_EQ(IsNetVarReady(S(u"C")), -1);
    SetNetVarReady(S(u"A"));
    EXPECT_EQ(nets[0].ReadyNet, 1);
    EXPECT_EQ(nets[2].ReadyNet, 1);
    EXPECT_EQ(nets[1].ReadyNet, 0);
    // The table changed under the same size: the marks follow the names.
    nets[1].NameNet = S(u"C");
    SetNetVarReady(S(u"C"));
    EXPECT_EQ(nets[1].ReadyNet, 1);
    EXPECT_EQ(IsNetVarReady(S(u"C")), 1);
}

}  // namespace
}  // namespace movra
