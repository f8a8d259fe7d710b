// Damaged netlists: every numeric attribute the compiler reads, mutated in
// turn from a good component, is reported with its component, attribute and
// value and fails the stage; limits that cross, a default outside its limits
// and two parameters of one ID fail it too; a schematic naming a missing
// component or one component twice, or saved in another encoding, is refused
// at the read with the fault named where it is.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "compiler/component_model.h"
#include "compiler/groups_builder.h"
#include "compiler/net_compiler.h"
#include "compiler/netlist_reader.h"
#include "compiler/param_builder.h"
#include "compiler/sort_orders.h"
#include "core/project_model.h"
#include "netlist_writer.h"
#include "test_support.h"

namespace movra {
namespace {

using Attrs = std::vector<std::pair<QString, QString>>;

// The good parameters every mutation starts from: a 16-bit setpoint with
// every attribute the stage reads, and a 32-bit one.
const Attrs kUst1 = {{"IDGR", "1"},        {"IDPRM", "1"},      {"ID", "101"},         {"UNITRAZM", "2"},
                     {"VER", "3"},         {"FLGPRM", "2097155"}, {"LOWLIM", "0"},     {"HIGHLIM", "1500"},
                     {"DEFAULTSET", "300"}, {"SHORTNAME", "4"}};
const Attrs kUst2 = {{"IDGR", "1"},      {"IDPRM", "2"},         {"ID", "102"},
                     {"LOWLIM", "0"},    {"HIGHLIM", "100000"},  {"DEFAULTSET", "70000"}};

class NetlistDamage : public ::testing::Test {
protected:
    void SetUp() override {
        resetNetlist();
        model().reset();
        resetBaseID();
        netlist().SourcePath = QStringLiteral("/x/demo.net");
    }
    void TearDown() override {
        resetNetlist();
        model().reset();
        resetBaseID();
    }
    void add(const QString& inst, const QString& proto, std::uint8_t type1, const Attrs& attrs) {
        OpisComponent_type c;
        c.compInst = inst;
        c.originalName = proto;
        c.KindComp = KindOfInstance(inst);
        c.CountPin = 1;
        c.NumOpisFunc = 0;
        c.setPinNet(1, QStringLiteral("N_") + inst);
        c.setPinType(1, type1);
        for (const auto& [name, v] : attrs) c.ListAttr << QStringLiteral("\"%1\" \"%2\")").arg(name, v);
        netlist().TblOpisComponentAll.push_back(c);
        prm.push_back(int(netlist().TblOpisComponentAll.size()) - 1);
    }
    bool build() {
        ParamStageInput in;
        in.prmComps = prm;
        stableSortIndexes(in.prmComps, CompareParamComp);
        in.pinFlag = [](int, int) -> std::uint8_t { return 0x10; };
        messages.clear();
        return BuildParamTable(in, messages);
    }
    static Attrs with(Attrs attrs, const QString& name, const QString& value) {
        for (auto& [n, v] : attrs)
            if (n == name) v = value;
        return attrs;
    }
    std::vector<int> prm;
    QStringList messages;
};

TEST_F(NetlistDamage, GoodParametersBuild) {
    add(QStringLiteral("UST1"), QStringLiteral("UST"), nettype::S16, kUst1);
    add(QStringLiteral("UST2"), QStringLiteral("UST_4BYTE"), nettype::S32, kUst2);
    ASSERT_TRUE(build()) << messages.join('\n').toStdString();
    const auto& t = model().TblParam;
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].HIGHLIM, 1500);
    EXPECT_EQ(t[0].UNITRAZM, 2);
    EXPECT_EQ(t[0].VER, 3);
    EXPECT_EQ(t[0].SHORTNAME, 4u);
    EXPECT_EQ(t[1].DEFAULTSET, 70000 - 65536);
    EXPECT_EQ(t[2].DEFAULTSET, 1);
}

// Each numeric attribute mutated in turn: not a number, a fraction, past its
// field, negative where the field is unsigned. The stage fails with one line
// that names the component, the attribute and the value, and leaves no table.
TEST_F(NetlistDamage, EveryMutatedAttributeFailsTheStageNamingIt) {
    struct Case {
        const char* comp;
        const char* attr;
        const char* value;
        const char* fault;
    };
    const Case cases[] = {
        {"UST1", "IDGR", "abc", "не число"},          {"UST1", "IDGR", "1.5", "не число"},
        {"UST1", "IDGR", "256", "вне пределов поля"}, {"UST1", "IDGR", "-1", "вне пределов поля"},
        {"UST1", "IDPRM", "1x", "не число"},          {"UST1", "IDPRM", "300", "вне пределов поля"},
        {"UST1", "IDPRM", "-5", "вне пределов поля"}, {"UST1", "ID", "abc", "не число"},
        {"UST1", "ID", "2.5", "не число"},            {"UST1", "ID", "4294967296", "вне пределов поля"},
        {"UST1", "UNITRAZM", "abc", "не число"},      {"UST1", "UNITRAZM", "65536", "вне пределов поля"},
        {"UST1", "UNITRAZM", "-1", "вне пределов поля"}, {"UST1", "VER", "1,5", "не число"},
        {"UST1", "VER", "70000", "вне пределов поля"}, {"UST1", "VER", "-2", "вне пределов поля"},
        {"UST1", "FLGPRM", "abc", "не число"},        {"UST1", "FLGPRM", "4294967296", "вне пределов поля"},
        {"UST1", "FLGPRM", "-1", "вне пределов поля"}, {"UST1", "SHORTNAME", "three", "не число"},
        {"UST1", "SHORTNAME", "-1", "вне пределов поля"},
        {"UST1", "SHORTNAME", "99999999999", "вне пределов поля"},
        {"UST1", "HIGHLIM", "abc", "не число"},       {"UST1", "HIGHLIM", "1.5", "не число"},
        {"UST1", "HIGHLIM", "70000", "вне пределов поля"},
        {"UST1", "HIGHLIM", "4294967296", "вне пределов поля"},
        {"UST1", "LOWLIM", "-32769", "вне пределов поля"}, {"UST1", "DEFAULTSET", "abc", "не число"},
        {"UST1", "DEFAULTSET", "99999999999", "вне пределов поля"},
        {"UST2", "HIGHLIM", "4294967296", "вне пределов поля"}, {"UST2", "LOWLIM", "0.5", "не число"},
        {"UST2", "DEFAULTSET", "99999999999", "вне пределов поля"},
        {"UST2", "DEFAULTSET", "-2147483649", "вне пределов поля"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.comp) + " " + k.attr + " " + k.value);
        SetUp();
        prm.clear();
        const bool first = QLatin1StringView(k.comp) == QLatin1StringView("UST1");
        add(QStringLiteral("UST1"), QStringLiteral("UST"), nettype::S16,
            first ? with(kUst1, QString::fromLatin1(k.attr), QString::fromLatin1(k.value)) : kUst1);
        add(QStringLiteral("UST2"), QStringLiteral("UST_4BYTE"), nettype::S32,
            first ? kUst2 : with(kUst2, QString::fromLatin1(k.attr), QString::fromLatin1(k.value)));
        EXPECT_FALSE(build());
        EXPECT_TRUE(model().TblParam.empty());
        const QString want = QStringLiteral(u"Файл demo.net: компонент %1, атрибут %2 = \"%3\": %4")
                                 .arg(QString::fromLatin1(k.comp), QString::fromLatin1(k.attr),
                                      QString::fromLatin1(k.value), QString::fromUtf8(k.fault));
        ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
        EXPECT_TRUE(messages[0].startsWith(want)) << messages[0].toStdString();
    }
}

// Values in their fields that are still valid: a signed 16-bit limit, the
// top of a 32-bit field, an empty value (the attribute left blank).
TEST_F(NetlistDamage, SignedAndEmptyValuesStayValid) {
    add(QStringLiteral("UST1"), QStringLiteral("UST"), nettype::S16,
        with(with(with(kUst1, "LOWLIM", "-100"), "DEFAULTSET", "-50"), "VER", ""));
    add(QStringLiteral("UST2"), QStringLiteral("UST_4BYTE"), nettype::S32,
        with(with(kUst2, "LOWLIM", "-1"), "ID", "-7"));
    ASSERT_TRUE(build()) << messages.join('\n').toStdString();
    const auto& t = model().TblParam;
    EXPECT_EQ(t[0].LOWLIM, 0xFF9C);
    EXPECT_EQ(t[0].DEFAULTSET, 0xFFCE);
    EXPECT_EQ(t[0].VER, 0);
    EXPECT_EQ(t[1].LOWLIM, 0xFFFF);
    EXPECT_EQ(t[2].LOWLIM, 0xFFFF);
    EXPECT_EQ(t[1].ID, -7);
}

TEST_F(NetlistDamage, LimitsAndDefaultMustAgree) {
    struct Case {
        const char* comp;
        Attrs attrs;
        const char16_t* message;
    };
    const Case cases[] = {
        {"UST1", with(kUst1, "DEFAULTSET", "3000"),
         u"У параметра UST1 значение по умолчанию DEFAULTSET 3000 вне пределов 0..1500!"},
        {"UST1", with(kUst1, "LOWLIM", "2000"), u"У параметра UST1 нижний предел LOWLIM 2000 больше верхнего HIGHLIM 1500!"},
        // A signed format: 65436 is -100, below the default.
        {"UST1", with(with(kUst1, "LOWLIM", "65436"), "DEFAULTSET", "-101"),
         u"У параметра UST1 значение по умолчанию DEFAULTSET -101 вне пределов -100..1500!"},
        {"UST2", with(kUst2, "DEFAULTSET", "100001"),
         u"У параметра UST2 значение по умолчанию DEFAULTSET 100001 вне пределов 0..100000!"},
        {"UST2", with(kUst2, "LOWLIM", "-1"), nullptr},  // signed 32-bit: -1 below the default
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.message ? QString::fromUtf16(k.message).toStdString() : std::string("valid"));
        SetUp();
        prm.clear();
        const bool first = QLatin1StringView(k.comp) == QLatin1StringView("UST1");
        add(QStringLiteral("UST1"), QStringLiteral("UST"), nettype::S16, first ? k.attrs : kUst1);
        add(QStringLiteral("UST2"), QStringLiteral("UST_4BYTE"), nettype::S32, first ? kUst2 : k.attrs);
        if (!k.message) {
            EXPECT_TRUE(build()) << messages.join('\n').toStdString();
            continue;
        }
        EXPECT_FALSE(build());
        EXPECT_EQ(messages, QStringList{QString::fromUtf16(k.message)});
    }
}

TEST_F(NetlistDamage, TwoParametersOfOneIdAreReported) {
    add(QStringLiteral("UST1"), QStringLiteral("UST"), nettype::S16, kUst1);
    add(QStringLiteral("UST2"), QStringLiteral("UST_4BYTE"), nettype::S32, with(kUst2, "ID", "101"));
    add(QStringLiteral("UST3"), QStringLiteral("UST"), nettype::S16, {{"IDGR", "1"}, {"IDPRM", "5"}});
    add(QStringLiteral("UST4"), QStringLiteral("UST"), nettype::S16, {{"IDGR", "1"}, {"IDPRM", "6"}});
    EXPECT_FALSE(build());
    // ID 0 (none yet) is shared freely; the second entry of UST2 is not a parameter of its own.
    EXPECT_EQ(messages, QStringList{QStringLiteral(u"У параметров UST1 и UST2 одинаковый ID 101!")});
}

// Groups, menus and journal parameters read their attributes the same way.
class GroupDamage : public NetlistDamage {
protected:
    void SetUp() override {
        NetlistDamage::SetUp();
        savedReset_ = netCompilerHooks().resetProject;
        netCompilerHooks().resetProject = [](bool) { return true; };
        TParam p;
        p.IDGR = 1;
        p.IDPRM = 1;
        p.FLGPRM = 3;
        model().TblParam.push_back(p);
    }
    void TearDown() override {
        netCompilerHooks().resetProject = savedReset_;
        NetlistDamage::TearDown();
    }
    void addPlain(const QString& inst, const Attrs& attrs) {
        OpisComponent_type c;
        c.compInst = inst;
        c.originalName = inst.left(3);
        c.compValue = inst;
        c.KindComp = KindOfInstance(inst);
        c.setPinNet(1, QStringLiteral("N_") + inst);
        for (const auto& [name, v] : attrs) c.ListAttr << QStringLiteral("\"%1\" \"%2\")").arg(name, v);
        netlist().TblOpisComponentAll.push_back(c);
    }
    test::ScopedUi ui;

private:
    std::function<bool(bool)> savedReset_;
};

TEST_F(GroupDamage, GroupMenuAndJournalAttributesAreReadStrictly) {
    struct Case {
        const char* comp;
        const char* attr;
        const char* value;
        bool (*stage)();
    };
    const Case cases[] = {
        {"GRP1", "FLAGS", "abc", BuildGroups},    {"GRP1", "FLAGS", "256", BuildGroups},
        {"GRP1", "VERPO", "1.5", BuildGroups},    {"GRP1", "NUMFILE", "-1", BuildGroups},
        {"GRP1", "NUM", "x", BuildGroups},        {"MENU1", "FLAGS", "1.0", BuildMenus},
        {"MENU1", "LEVEL", "300", BuildMenus},    {"MENU1", "LINK1", "65536", BuildMenus},
        {"JPRM1", "IDJRN", "abc", BuildJrnPrm},   {"JPRM1", "IDPRM", "-1", BuildJrnPrm},
        {"JPRM1", "K", "abc", BuildJrnPrm},       {"JPRM1", "UNITRAZM", "70000", BuildJrnPrm},
        {"JPRM1", "FLGPRM", "3x", BuildJrnPrm},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.comp) + " " + k.attr + " " + k.value);
        netlist().TblOpisComponentAll.clear();
        ui.sink.clear();
        addPlain(QString::fromLatin1(k.comp), {{QString::fromLatin1(k.attr), QString::fromLatin1(k.value)}});
        EXPECT_FALSE(k.stage());
        const QString want = QStringLiteral(u"Файл demo.net: компонент %1, атрибут %2 = \"%3\"")
                                 .arg(QString::fromLatin1(k.comp), QString::fromLatin1(k.attr), QString::fromLatin1(k.value));
        const QStringList lines = ui.sink.logLines();
        ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines[0].startsWith(want)) << lines[0].toStdString();
    }
    // The same components with good values pass, 0 in FLAGS keeping the default.
    netlist().TblOpisComponentAll.clear();
    addPlain(QStringLiteral("GRP1"), {{"FLAGS", "0"}, {"VERPO", "7"}, {"NUM", "-3"}});
    addPlain(QStringLiteral("MENU1"), {{"FLAGS", "0"}, {"LEVEL", "2"}, {"LINK1", "129"}});
    addPlain(QStringLiteral("JPRM1"), {{"IDJRN", "4"}, {"K", "0,5"}, {"FLGPRM", ""}});
    ASSERT_TRUE(BuildGroups());
    EXPECT_EQ(model().TblGroup.at(0).Flags, 15);
    EXPECT_EQ(model().TblGroup.at(0).VERPO, 7);
    ASSERT_TRUE(BuildMenus());
    EXPECT_EQ(model().TblMenuU.at(0).LEVEL, 2);
    EXPECT_EQ(model().TblMenuU.at(0).Links, std::vector<std::uint16_t>{129});
    ASSERT_TRUE(BuildJrnPrm());
    EXPECT_EQ(model().TblJrnPrm.at(0).IDJRN, 4);
    EXPECT_FLOAT_EQ(model().TblJrnPrm.at(0).K, 0.5f);
    EXPECT_EQ(model().TblJrnPrm.at(0).FLGPRM, 3u | flg::Journal);
}

// ---------------------------------------------------------------------------
// The read of the netlist file.

using test::NetlistWriter;

class NetlistFileDamage : public ::testing::Test {
protected:
    void SetUp() override {
        resetNetlist();
        model().reset();
        model().ProjectNastr.LengthName = 16;
        w.header();
        w.component(QStringLiteral("UST1"), QStringLiteral("UST")).value(QStringLiteral(u"Задание скорости"));
        w.component(QStringLiteral("U1"), QStringLiteral("ADD"));
    }
    void TearDown() override {
        resetNetlist();
        model().reset();
    }
    QString save(const QByteArray& bytes) {
        const QString path = dir.filePath(QStringLiteral("drive.net"));
        test::writeAll(path, bytes);
        return path;
    }
    QStringList shown() const { return ui.dialogs.texts(); }
    QTemporaryDir dir;
    test::ScopedUi ui;
    NetlistWriter w;
};

TEST_F(NetlistFileDamage, MissingAndTwiceDeclaredComponentsAreNamedOnce) {
    w.component(QStringLiteral("UST1"), QStringLiteral("UST"));
    w.net(QStringLiteral("N_A")).node(QStringLiteral("UST1"), 1).node(QStringLiteral("U1"), 1);
    w.net(QStringLiteral("N_B")).node(QStringLiteral("U1"), 2).node(QStringLiteral("U99"), 1).node(QStringLiteral("U99"), 2);
    EXPECT_FALSE(ReadNetList(save(w.bytes())));
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown()[0], QStringLiteral(u"компонент UST1 объявлен дважды\nnet N_B: компонент U99 не найден"));
}

TEST_F(NetlistFileDamage, ForeignEncodingsAreRefused) {
    w.net(QStringLiteral("N_A")).node(QStringLiteral("UST1"), 1).node(QStringLiteral("U1"), 1);
    const QByteArray cp1251 = w.bytes();
    const QString text = w.lines().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    ASSERT_TRUE(ReadNetList(save(cp1251)));
    EXPECT_TRUE(shown().isEmpty());

    struct Case {
        QByteArray bytes;
        const char* encoding;
    };
    QByteArray utf16;
    for (QChar c : text) {
        utf16.append(char(c.unicode() & 0xFF));
        utf16.append(char(c.unicode() >> 8));
    }
    const Case cases[] = {
        {text.toUtf8(), "UTF-8"},
        {QByteArray("\xEF\xBB\xBF") + text.toUtf8(), "UTF-8"},
        {utf16, "UTF-16"},
        {QByteArray("\xFF\xFE") + utf16, "UTF-16"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.encoding);
        ui.dialogs.clear();
        EXPECT_FALSE(ReadNetList(save(k.bytes)));
        ASSERT_EQ(shown().size(), 1);
        EXPECT_EQ(shown()[0], foreignEncodingMessage(dir.filePath(QStringLiteral("drive.net")),
                                                     QString::fromLatin1(k.encoding)));
    }
}

TEST_F(NetlistFileDamage, EachCutNameIsLoggedOnce) {
    w.component(QStringLiteral("UST2"), QStringLiteral("UST")).value(QStringLiteral(u"Коэффициент усиления"));
    w.component(QStringLiteral("U2"), QStringLiteral("ADD")).value(QStringLiteral(u"Длинное значение блока"));
    w.component(QStringLiteral("TEXT1"), QStringLiteral("TEXT")).value(QStringLiteral(u"1-Текст со знаком минус"));
    w.net(QStringLiteral("N_A")).node(QStringLiteral("UST1"), 1).node(QStringLiteral("U1"), 1);
    ASSERT_TRUE(ReadNetList(save(w.bytes())));
    // Only the names the console shows in a fixed field; a text with "-" is not cut.
    EXPECT_EQ(ui.sink.logLines(),
              QStringList{QStringLiteral(u"Наименование UST2 «Коэффициент усиления» длиннее 16 символов, "
                                         u"сохранено «Коэффициент усил»")});
}

TEST_F(NetlistFileDamage, BadVersionNamesItsComponent) {
    w.component(QStringLiteral("ATR1"), QStringLiteral("ATR")).attr(QStringLiteral("VERSION"), QStringLiteral("3.7a"));
    w.net(QStringLiteral("N_A")).node(QStringLiteral("UST1"), 1);
    EXPECT_FALSE(ReadNetList(save(w.bytes())));
    ASSERT_EQ(shown().size(), 1);
    EXPECT_TRUE(shown()[0].contains(QStringLiteral(u"компонент ATR1, атрибут VERSION = \"3.7a\": не число")))
        << shown()[0].toStdString();
}

}  // namespace
}  // namespace movra
