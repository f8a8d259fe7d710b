// Damaged netlists: the group, menu and journal attributes, mutated in turn,
// are reported with their component, attribute and value and fail the stage
// (the parameter attributes are in param_builder_test); a schematic naming a
// missing component or one component twice, or saved in another encoding, is
// refused at the read with the fault named where it is; a cut name is logged.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "compiler/component_model.h"
#include "compiler/groups_builder.h"
#include "compiler/net_compiler.h"
#include "compiler/netlist_reader.h"
#include "core/project_model.h"
#include "netlist_writer.h"
#include "test_support.h"

namespace movra {
namespace {

using Attrs = std::vector<std::pair<QString, QString>>;

// Groups, menus and journal parameters read their attributes strictly.
class GroupDamage : public ::testing::Test {
protected:
    void SetUp() override {
        resetNetlist();
        model().reset();
        netlist().SourcePath = QStringLiteral("/x/demo.net");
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
        resetNetlist();
        model().reset();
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
    // The stage run over one component holding one attribute fails with one
    // log line, naming the component, the attribute and the value: that line.
    QString refused(const char* comp, const char* attr, const char* value, bool (*stage)()) {
        netlist().TblOpisComponentAll.clear();
        ui.sink.clear();
        addPlain(QString::fromLatin1(comp), {{QString::fromLatin1(attr), QString::fromLatin1(value)}});
        EXPECT_FALSE(stage());
        const QString want = QStringLiteral(u"Файл demo.net: компонент %1, атрибут %2 = \"%3\"")
                                 .arg(QString::fromLatin1(comp), QString::fromLatin1(attr), QString::fromLatin1(value));
        const QStringList lines = ui.sink.logLines();
        EXPECT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
        if (lines.isEmpty()) return {};
        EXPECT_TRUE(lines[0].startsWith(want)) << lines[0].toStdString();
        return lines[0];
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
        // An empty value is damage too, never the default nor the end of the attributes.
        {"GRP1", "NUM", "", BuildGroups},
        {"MENU1", "LINK1", "", BuildMenus},       {"JPRM1", "FLGPRM", "", BuildJrnPrm},
        {"JPRM1", "K", "", BuildJrnPrm},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.comp) + " " + k.attr + " " + k.value);
        refused(k.comp, k.attr, k.value, k.stage);
    }
    // The same components with good values pass, 0 in FLAGS keeping the default.
    netlist().TblOpisComponentAll.clear();
    addPlain(QStringLiteral("GRP1"), {{"FLAGS", "0"}, {"VERPO", "7"}, {"NUM", "-3"}});
    addPlain(QStringLiteral("MENU1"), {{"FLAGS", "0"}, {"LEVEL", "2"}, {"LINK1", "129"}});
    addPlain(QStringLiteral("JPRM1"), {{"IDJRN", "4"}, {"K", "0,5"}});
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

// A reference that names nothing is refused naming the component, the
// attribute and the value: a menu link to no parameter or to the upper
// register of a 32-bit one, and the "none" values (LINK 12771, IDJRN 99)
// spelt otherwise, which would drop the reference out of every output.
TEST_F(GroupDamage, AReferenceThatNamesNothingIsRefused) {
    // TEK2, a 32-bit parameter at 2/2, its upper register a row at 2/3.
    for (int number : {2, 3}) {
        TParam t;
        t.Name = QStringLiteral("TEK2");
        t.Kind = QStringLiteral("TEK_4BYTE");
        t.FullName = number == 2 ? QStringLiteral("Tok") : QString();
        t.IDGR = 2;
        t.IDPRM = std::uint8_t(number);
        t.CompIndex = 7;
        model().TblParam.push_back(t);
    }
    struct Case {
        const char* comp;
        const char* attr;
        const char* value;
        bool (*stage)();
        const char* why;
    };
    const Case cases[] = {
        {"MENU1", "LINK1", "9999", BuildMenus, "нет параметра с группой 78 и номером 15"},
        {"MENU1", "LINK2", "259", BuildMenus, "второй регистр 32-битного параметра TEK2 (его адрес 258)"},
        {"MENU1", "LINK1", "012771", BuildMenus, "читается как 12771, а 12771 значит «ссылки нет»"},
        {"MENU1", "LINK1", "0x31E3", BuildMenus, "читается как 12771"},
        {"JPRM1", "IDJRN", "099", BuildJrnPrm, "читается как 99, а 99 значит «ссылки нет»"},
        {"JPRM1", "IDJRN", "+99", BuildJrnPrm, "читается как 99"},
        {"JPRM1", "IDJRN", "$63", BuildJrnPrm, "читается как 99"},
        // Blanks are another spelling too, and the file's own text is quoted.
        {"JPRM1", "IDJRN", " 99", BuildJrnPrm, "IDJRN = \" 99\": недопустимо (читается как 99"},
        {"MENU1", "LINK1", " 12771", BuildMenus, "LINK1 = \" 12771\": недопустимо (читается как 12771"},
        {"MENU1", "LINK1", "12771 ", BuildMenus, "LINK1 = \"12771 \": недопустимо (читается как 12771"},
        {"MENU1", "LINK1", "012771", BuildMenus, "LINK1 = \"012771\""},
        // The links are LINK1…LINK9: another character is a key never written.
        {"MENU1", "LINK0", "258", BuildMenus, "ключ записан не так, как его пишет программа (LINK1…LINK9)"},
        {"MENU1", "LINKx", "258", BuildMenus, "ключ записан не так, как его пишет программа (LINK1…LINK9)"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.comp) + " " + k.attr + " " + k.value);
        const QString line = refused(k.comp, k.attr, k.value, k.stage);
        EXPECT_TRUE(line.contains(QString::fromUtf8(k.why))) << line.toStdString();
    }
    // The program's own spellings: 12771 is no link, 99 no journal; a code of
    // a parameter (TEK2's lower register, 1/1) is a link.
    netlist().TblOpisComponentAll.clear();
    addPlain(QStringLiteral("MENU1"), {{"LINK1", "12771"}, {"LINK2", "258"}, {"LINK3", "129"}});
    addPlain(QStringLiteral("JPRM1"), {{"IDJRN", "99"}});
    ASSERT_TRUE(BuildMenus());
    EXPECT_EQ(model().TblMenuU.at(0).Links, (std::vector<std::uint16_t>{258, 129}));
    ASSERT_TRUE(BuildJrnPrm());
    EXPECT_EQ(model().TblJrnPrm.at(0).IDJRN, 99);
    // One parameter linked twice from one menu is one link given twice.
    netlist().TblOpisComponentAll.clear();
    addPlain(QStringLiteral("MENU1"), {{"LINK1", "258"}, {"LINK9", "258"}});
    ui.sink.clear();
    EXPECT_FALSE(BuildMenus());
    EXPECT_TRUE(ui.sink.logLines().join('\n').contains(QStringLiteral(u"LINK9 = \"258\": недопустимо (параметр с кодом 258 уже связан")))
        << ui.sink.logLines().join('\n').toStdString();
    netlist().TblOpisComponentAll.clear();
    addPlain(QStringLiteral("MENU1"), {{"LINK9", "258"}});
    ASSERT_TRUE(BuildMenus());
}

// A journal record links to the group its component's pin 1 meets, also
// past the 65,535th component of the netlist (a shorter index named another
// component, whose net met no group or another one).
TEST_F(GroupDamage, AJournalPastTheFirst65535ComponentsLinksToItsOwnGroup) {
    netlist().TblOpisComponentAll.clear();
    auto comp = [](const QString& inst, const QString& pin1, const QString& pin2) {
        OpisComponent_type c;
        c.compInst = inst;
        c.KindComp = KindOfInstance(inst);
        c.setPinNet(1, pin1);
        c.setPinNet(2, pin2);
        return c;
    };
    auto& comps = netlist().TblOpisComponentAll;
    comps.push_back(comp(QStringLiteral("GRP1"), QStringLiteral("G1"), QStringLiteral("A")));
    comps.push_back(comp(QStringLiteral("GRP2"), QStringLiteral("G2"), QStringLiteral("B")));
    comps.resize(65536 + 1, comp(QStringLiteral("TEXT1"), QStringLiteral("T"), QStringLiteral("T")));
    comps.push_back(comp(QStringLiteral("JRN1"), QStringLiteral("B"), QString()));  // index 65537: 1 in 16 bits
    std::vector<TGroup> groups(2);
    for (int g = 0; g < 2; ++g) {
        groups[std::size_t(g)].HasComp = true;
        groups[std::size_t(g)].CompIndex = g;
    }
    std::vector<TJrnRec> recs(1);
    recs[0].CompIndex = 65537;
    recs[0].Group = -1;
    LinkJrnRecToGroups(recs, groups);
    EXPECT_EQ(recs[0].CompIndex, 65537);
    EXPECT_EQ(recs[0].Group, 1);
    EXPECT_EQ(groups[1].Flags & 0x38, 0x18);
    EXPECT_NE(groups[0].Flags & 0x38, 0x18);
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
    const QString path = save(w.bytes());
    EXPECT_FALSE(ReadNetList(path));
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown()[0], QStringLiteral(u"Ошибка чтения файла %1:\nкомпонент UST1 объявлен дважды\n"
                                         u"net N_B: компонент U99 не найден").arg(path));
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

// A name longer than the records keep is said once, where it stands: never
// cut into another name, nor followed by "not found" at each of its pins.
TEST_F(NetlistFileDamage, ANameTooLongIsSaidOnce) {
    const QString longName = QStringLiteral("U") + QString(50, QLatin1Char('X'));  // 51 characters
    w.component(longName, QStringLiteral("ADD"));
    w.net(QStringLiteral("N_A")).node(longName, 1).node(QStringLiteral("U1"), 1);
    w.net(QStringLiteral("N_") + QString(49, QLatin1Char('B'))).node(longName, 2).node(QStringLiteral("U1"), 2);
    EXPECT_FALSE(ReadNetList(save(w.bytes())));
    ASSERT_EQ(shown().size(), 1);
    QStringList lines = shown()[0].split(u'\n');
    ASSERT_EQ(lines.size(), 3) << shown()[0].toStdString();
    EXPECT_TRUE(lines.takeFirst().startsWith(QStringLiteral(u"Ошибка чтения файла ")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(u"имя компонента «%1» длиннее 50 символов").arg(longName)))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral(u"строка "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral(u"имя цепи «N_BBB"))) << lines[1].toStdString();
}

// An attribute the build does not read, on a component whose attributes it
// reads, is most often misspelt: it is named in the log.
TEST_F(NetlistFileDamage, UnknownAttributesAreNamed) {
    w.component(QStringLiteral("UST2"), QStringLiteral("UST")).attr(QStringLiteral("DEFAULSET"), QStringLiteral("5"))
        .attr(QStringLiteral("DEFAULTSET"), QStringLiteral("5"));
    w.component(QStringLiteral("MENU1"), QStringLiteral("MENU")).attr(QStringLiteral("LINK1"), QStringLiteral("5"))
        .attr(QStringLiteral("LINK12"), QStringLiteral("5"));
    w.component(QStringLiteral("U2"), QStringLiteral("ADD")).attr(QStringLiteral("ANYTHING"), QStringLiteral("5"));
    w.net(QStringLiteral("N_A")).node(QStringLiteral("UST1"), 1);
    ASSERT_TRUE(ReadNetList(save(w.bytes())));
    EXPECT_EQ(ui.sink.logLines(),
              (QStringList{QStringLiteral(u"Файл drive.net: компонент UST2: атрибут DEFAULSET программе неизвестен и не прочитан"),
                           QStringLiteral(u"Файл drive.net: компонент MENU1: атрибут LINK12 программе неизвестен и не прочитан")}));
}

// A file that holds no schematic is said to be none, never a read that
// fails without a word nor a text in another encoding.
TEST_F(NetlistFileDamage, AFileThatIsNoNetlistSaysSo) {
    QByteArray binary("\x7F" "ELF\x02\x01\x01", 7);
    for (int i = 0; i < 256; ++i) binary.append(char(i % 3 == 0 ? 0 : i));
    const QByteArray cases[] = {binary, QByteArray(), QByteArray("just some text\r\nno schematic\r\n")};
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.left(16).toHex().toStdString());
        ui.dialogs.clear();
        EXPECT_FALSE(ReadNetList(save(bytes)));
        ASSERT_EQ(shown().size(), 1);
        EXPECT_EQ(shown()[0], QStringLiteral(u"Файл %1 не является netlist-файлом: в нем нет ни одного компонента и цепи схемы")
                                  .arg(dir.filePath(QStringLiteral("drive.net"))));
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
