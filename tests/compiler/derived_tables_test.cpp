// The tables the assembly derives: versions, units, reserve copies, bases,
// special parameters, function texts and the attribute readers they use.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "compiler/component_model.h"
#include "compiler/derived_tables.h"
#include "compiler/net_compiler.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/units_constants.h"
#include "platform/cp1251.h"
#include "test_support.h"

namespace movra {
namespace {

// A stored attribute line as an exporter writes it (the tail after the value
// is cut by the reader): "NAME" "value".
QString attrLine(const QString& name, const QString& value) {
    return QLatin1Char('"') + name + QStringLiteral("\" \"") + value + QLatin1Char('"');
}

class DerivedTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        model().reset();
        resetNetlist();
        resetDerivedTables();
        resetProjectFileState();
    }
    void TearDown() override {
        model().reset();
        resetNetlist();
        resetDerivedTables();
        resetProjectFileState();
    }
    OpisComponent_type& add(const QString& inst, const QString& proto, const QStringList& attrs = {}) {
        OpisComponent_type c;
        c.compInst = inst;
        c.originalName = proto;
        c.KindComp = KindOfInstance(inst);
        c.ListAttr = attrs;
        netlist().SourcePath = QStringLiteral("/x/demo.net");
        netlist().TblOpisComponentAll.push_back(c);
        return netlist().TblOpisComponentAll.back();
    }
    void addParam(int group, int number) {
        TParam p;
        p.IDGR = std::uint8_t(group);
        p.IDPRM = std::uint8_t(number);
        model().TblParam.push_back(p);
    }
    test::ScopedUi ui;
};

TEST(ParseAttrAddrValue, StoredLines) {
    struct Case {
        const char* name;
        QString line;
        bool ok;
        int index;
        int value;
    };
    const Case cases[] = {
        {"ADR_WORK", attrLine(QStringLiteral("ADR_WORK3"), QStringLiteral("215")), true, 3, 215},
        {"ADR_STAT1", attrLine(QStringLiteral("ADR_STAT1"), QStringLiteral("215")), true, -1, 215},
        {"ADR_WORK", attrLine(QStringLiteral("ADR_WORK12"), QStringLiteral("0")), true, 12, 0},
        // The name is the whole first token: a position that is not digits
        // only, or the name inside another, is another attribute.
        {"ADR_WORK", attrLine(QStringLiteral("ADR_WORK"), QStringLiteral("7")), true, -1, 7},
        {"ADR_WORK", attrLine(QStringLiteral("ADR_WORKx"), QStringLiteral("7")), false, -1, 0},
        {"ADR_WORK", attrLine(QStringLiteral("ADR_WORK+1"), QStringLiteral("7")), false, -1, 0},
        {"ADR_WORK", attrLine(QStringLiteral("OLD_ADR_WORK1"), QStringLiteral("7")), false, -1, 0},
        {"ADR_STAT1", attrLine(QStringLiteral(" ADR_STAT1"), QStringLiteral("7")), false, -1, 0},
        // A plain attribute line keeps the block's closing bracket: the same
        // value as a line with options (it was refused as no number).
        {"ADR_STAT1", attrLine(QStringLiteral("ADR_STAT1"), QStringLiteral("215")) + QLatin1Char(')'), true, -1, 215},
        {"ADR_WORK", attrLine(QStringLiteral("ADR_WORK1"), QStringLiteral("133")) + QLatin1Char(')'), true, 1, 133},
        // Anything else after the value is no stored form.
        {"ADR_STAT1", attrLine(QStringLiteral("ADR_STAT1"), QStringLiteral("215")) + QStringLiteral(" \"7\""), false, -1, 0},
        {"ADR_STAT1", attrLine(QStringLiteral("ADR_STAT1"), QStringLiteral("215")) + QStringLiteral("))"), false, -1, 0},
        {"ADR_STAT1", attrLine(QStringLiteral("ADR_STAT2"), QStringLiteral("215")), false, -1, 0},
        {"ADR_STAT1", attrLine(QStringLiteral("ADR_STAT1"), QStringLiteral("2x5")), false, -1, 0},
        {"ADR_STAT1", QStringLiteral("\"ADR_STAT1\""), false, -1, 0},
        {"ADR_STAT1", QStringLiteral("\"ADR_STAT1\" \""), false, -1, 0},
        {"ADR_STAT1", attrLine(QStringLiteral("ADR_STAT1"), QString()), false, -1, 0},
    };
    for (const Case& c : cases) {
        int index = 99, value = 99;
        EXPECT_EQ(ParseAttrAddrValue(QString::fromLatin1(c.name), c.line, index, value), c.ok) << c.line.toStdString();
        if (!c.ok) continue;
        EXPECT_EQ(index, c.index) << c.line.toStdString();
        EXPECT_EQ(value, c.value) << c.line.toStdString();
    }
}

TEST_F(DerivedTablesTest, IndexPrmByCodeTakesTwoDigitsOfGroupAndNumber) {
    addParam(5, 12);
    addParam(1, 1);
    addParam(5, 12);
    EXPECT_EQ(IndexPrmByCode(QStringLiteral("0512")), 0);
    EXPECT_EQ(IndexPrmByCode(QStringLiteral("0101")), 1);
    EXPECT_EQ(IndexPrmByCode(QStringLiteral("0102")), -1);
    // Four digits and nothing else: "70000" is no group 70, number 00.
    for (const char* bad : {"05x2", "051", "70000", "01012", "+101", "0x65", ""})
        EXPECT_THROW(IndexPrmByCode(QString::fromLatin1(bad)), AssemblyError) << bad;
}

TEST_F(DerivedTablesTest, BasesDefaultWithoutAttributesAndEmptyWithoutBase16) {
    CreateBaseTables();
    EXPECT_TRUE(model().BaseNames.empty());
    EXPECT_TRUE(derivedTables().BasePrmList.isEmpty());
    EXPECT_EQ(derivedTables().BasePrmCount, 0);

    add(QStringLiteral("ATR1"), QStringLiteral("BASE16"));
    CreateBaseTables();
    ASSERT_EQ(model().BaseNames.size(), 15u);
    for (int n = 1; n <= 15; ++n) {
        EXPECT_EQ(model().BaseNames[std::size_t(n - 1)].Text, QStringLiteral("\"Base") + QString::number(n) + QLatin1Char('"'));
        EXPECT_EQ(model().BaseNames[std::size_t(n - 1)].Value, 100);
    }
    EXPECT_EQ(derivedTables().BasePrmList, QStringList(15, QString()));
}

TEST_F(DerivedTablesTest, BaseTextsCoefficientsAndParameterLists) {
    addParam(1, 1);
    addParam(1, 4);
    add(QStringLiteral("ATR1"), QStringLiteral("BASE16"),
        {attrLine(QStringLiteral("Base1"), QStringLiteral("Скорость")),
         attrLine(QStringLiteral("Base12"), QStringLiteral("Ток"))});
    add(QStringLiteral("ATR2"), QStringLiteral("ATTRIBUTES"),
        {attrLine(QStringLiteral("BASE0_VAL"), QStringLiteral("1500")),
         attrLine(QStringLiteral("BASE0_PRM"), QStringLiteral("0101,0104, 0101,")),
         attrLine(QStringLiteral("BASE1_PRM"), QStringLiteral(" ")),
         attrLine(QStringLiteral("BASE11_PRM"), QStringLiteral("0104"))});
    CreateBaseTables();
    const auto& names = model().BaseNames;
    ASSERT_EQ(names.size(), 15u);
    EXPECT_EQ(names[0].Text, QStringLiteral("Скорость"));
    EXPECT_EQ(names[0].Value, 1500);
    EXPECT_EQ(names[1].Text, QStringLiteral("\"Base2\""));
    EXPECT_EQ(names[11].Text, QStringLiteral("Ток"));
    EXPECT_EQ(names[11].Value, 100);
    EXPECT_EQ(derivedTables().BasePrmList.at(0), QStringLiteral("0101,0104, 0101,"));
    // Repeats, a trailing comma and a single blank (a base without
    // parameters) add nothing.
    EXPECT_EQ(derivedTables().BasePrmIdx, (std::vector<int>{0, 1}));
    EXPECT_EQ(derivedTables().BasePrmCount, 2);
}

// A base attribute whose position is no number is named by its line; a value
// that is not one of its field, or a code naming no parameter, by file,
// component, attribute and value.
TEST_F(DerivedTablesTest, MalformedBaseAttributesFailNamingTheAttribute) {
    struct Case {
        const char* name;
        const char* value;
        const char* named;  // what the message holds besides file and component
    };
    const Case cases[] = {
        {"BASE-1_VAL", "5", "\"BASE-1_VAL\" \"5\""},  // negative position
        {"BASE-3_PRM", "0101", "\"BASE-3_PRM\" \"0101\""},
        {"BASEA_VAL", "5", "\"BASEA_VAL\" \"5\""},
        {"BASE2_VAL", "5.5", "BASE2_VAL = \"5.5\""},
        {"BASE2_VAL", "70000", "BASE2_VAL = \"70000\""},
        {"BASE2_VAL", "-1", "BASE2_VAL = \"-1\""},
        {"BASE2_VAL", "", "BASE2_VAL = \"\""},
        {"BASE1_PRM", "01x1", "BASE1_PRM = \"01x1\""},  // code not decimal
        {"BASE1_PRM", "70000", "BASE1_PRM = \"70000\""},  // not group 70, number 00
        {"BASE1_PRM", "4294967296", "BASE1_PRM = \"4294967296\""},
        {"BASE1_PRM", "", "BASE1_PRM = \"\""},
        {"BASE1_PRM", "   ", "BASE1_PRM = \"   \""},  // blanks are no list; one blank is
        {"BASE2_VAL", "  ", "BASE2_VAL = \"  \""},
        {"BASE1_PRM", "0101,0909", "BASE1_PRM = \"0101,0909\""},  // no parameter 09/09
    };
    addParam(1, 1);
    for (const Case& c : cases) {
        const QString line = attrLine(QString::fromLatin1(c.name), QString::fromLatin1(c.value));
        resetNetlist();
        add(QStringLiteral("ATR1"), QStringLiteral("BASE16"));
        add(QStringLiteral("ATR2"), QStringLiteral("ATTRIBUTES"), {line});
        try {
            CreateBaseTables();
            ADD_FAILURE() << "accepted " << line.toStdString();
        } catch (const AssemblyError& e) {
            EXPECT_TRUE(e.text().startsWith(QStringLiteral(u"Файл demo.net: компонент ATR2"))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QString::fromLatin1(c.named))) << e.text().toStdString();
        }
    }
}

// One base's value or list given by two lines (two spellings of its index,
// or the same line twice) is one key given twice: refused naming both lines,
// never the later one silently taking the base. A code naming the second
// register of a 32-bit parameter names no parameter of its own.
TEST_F(DerivedTablesTest, ABaseKeyGivenTwiceOrAnUpperRegisterCodeIsRefused) {
    addParam(1, 1);
    addParam(1, 4);
    addParam(1, 5);
    TParam wide;
    wide.Name = QStringLiteral("UST2");
    wide.Kind = QStringLiteral("UST_4BYTE");
    wide.FullName = QStringLiteral("Two words");
    wide.CompIndex = 7;
    wide.IDGR = 1;
    wide.IDPRM = 2;
    model().TblParam.push_back(wide);
    TParam high = wide;
    high.FullName.clear();
    high.IDPRM = 3;
    model().TblParam.push_back(high);
    struct Case {
        QStringList lines;
        const char* says;
    };
    const Case cases[] = {
        {{attrLine(QStringLiteral("BASE1_PRM"), QStringLiteral("0104")), attrLine(QStringLiteral("BASE01_PRM"), QStringLiteral("0105"))},
         "BASE01_PRM = \"0105\""},
        {{attrLine(QStringLiteral("BASE1_VAL"), QStringLiteral("200")), attrLine(QStringLiteral("BASE01_VAL"), QStringLiteral("999"))},
         "BASE01_VAL = \"999\""},
        {{attrLine(QStringLiteral("BASE1_VAL"), QStringLiteral("200")), attrLine(QStringLiteral("BASE1_VAL"), QStringLiteral("200"))},
         "BASE1_VAL = \"200\""},
        {{attrLine(QStringLiteral("BASE0_PRM"), QStringLiteral("0103"))}, "0103"},
        {{attrLine(QStringLiteral("BASE0_PRM"), QStringLiteral("0101, 0103"))}, "0103"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.join(QLatin1Char(' ')).toStdString());
        resetNetlist();
        add(QStringLiteral("ATR1"), QStringLiteral("BASE16"));
        add(QStringLiteral("ATR2"), QStringLiteral("ATTRIBUTES"), c.lines);
        try {
            CreateBaseTables();
            ADD_FAILURE() << "accepted";
        } catch (const AssemblyError& e) {
            EXPECT_TRUE(e.text().contains(QString::fromLatin1(c.says))) << e.text().toStdString();
            if (c.lines.size() == 2 && c.lines[1].contains(QStringLiteral("BASE01")))
                // One spelling is the program's: the other is refused as such.
                EXPECT_TRUE(e.text().contains(QStringLiteral(u"ключ записан не так, как его пишет программа"))) << e.text().toStdString();
            else if (c.lines.size() == 2)
                EXPECT_TRUE(e.text().contains(c.lines[0])) << e.text().toStdString();  // the first line too
            else
                EXPECT_TRUE(e.text().contains(QStringLiteral(u"второй регистр 32-битного параметра UST2 (его код 0102)")))
                    << e.text().toStdString();
        }
    }
    // The base's own parameter is the first code of its list, by the same resolution.
    EXPECT_EQ(BaseListParam(QStringLiteral(" 0105 , 0101,")), 2);
    EXPECT_EQ(BaseListParam(QStringLiteral(" ")), -1);
    QString why;
    EXPECT_EQ(BaseListParam(QStringLiteral("0103"), &why), -1);
    EXPECT_FALSE(why.isEmpty());
}

// A base number past the base list names no base: its value or its list
// would be dropped while the build says it was built, so the line is refused
// naming the list (and with no BASE16 component, that there are no bases).
TEST_F(DerivedTablesTest, BaseAttributesBeyondTheBasesAreRefusedNamingTheList) {
    addParam(1, 1);
    struct Case {
        bool bases;
        QString line;
        const char* says;
    };
    const Case cases[] = {
        {true, attrLine(QStringLiteral("BASE15_PRM"), QStringLiteral("0101")), "вне списка баз 0..14"},
        {true, attrLine(QStringLiteral("BASE99_VAL"), QStringLiteral("5")), "номер базы 99 вне списка баз 0..14"},
        {true, attrLine(QStringLiteral("BASE015_VAL"), QStringLiteral("5")), "BASE15_VAL: номер без ведущих нулей"},
        {false, attrLine(QStringLiteral("BASE0_VAL"), QStringLiteral("5")), "нет компонента BASE16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        resetNetlist();
        if (c.bases) add(QStringLiteral("ATR1"), QStringLiteral("BASE16"));
        add(QStringLiteral("ATR2"), QStringLiteral("ATTRIBUTES"),
            {attrLine(QStringLiteral("BASE3_VAL"), QStringLiteral("250")), c.line});
        try {
            CreateBaseTables();
            ADD_FAILURE() << "accepted";
        } catch (const AssemblyError& e) {
            EXPECT_TRUE(e.text().startsWith(QStringLiteral(u"Файл demo.net: компонент ATR2"))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.says))) << e.text().toStdString();
        }
    }
    // The last base of the list is one.
    resetNetlist();
    add(QStringLiteral("ATR1"), QStringLiteral("BASE16"));
    add(QStringLiteral("ATR2"), QStringLiteral("ATTRIBUTES"), {attrLine(QStringLiteral("BASE14_VAL"), QStringLiteral("7"))});
    ASSERT_NO_THROW(CreateBaseTables());
    EXPECT_EQ(model().BaseNames[14].Value, 7);
}

// An attribute is named by its whole first token: another name that holds a
// key (OLD_ADR_WORK1, ADR_STAT10, OUTPUTFREQUENCY_OLD, OLD_BASE1_PRM) feeds
// nothing, and a second spelling of one key (ADR_WORK01) is the key given twice.
TEST_F(DerivedTablesTest, AttributesAreMatchedByTheirWholeName) {
    model().ProjectNastr.IndexProj = 1;
    addParam(2, 1);  // 257
    addParam(2, 2);  // 258
    addParam(1, 4);  // 0104
    addParam(1, 5);  // 0105
    const auto line = [](const char* name, const char* value) {
        return attrLine(QString::fromLatin1(name), QString::fromLatin1(value));
    };
    // Beside the read key, a name that only holds it changes nothing.
    resetNetlist();
    add(QStringLiteral("ATR1"), QStringLiteral("ATTRIBUTES"),
        {line("ADR_STAT1", "257"), line("OLD_ADR_STAT1", "258"), line("ADR_STAT1_OLD", "258"), line("ADR_WORK0", "258"),
         line("ADR_WORK1", "257"),
         line("OLD_ADR_WORK1", "258"), line("ADR_WORK_OLD", "258")});
    ResetSpezPrm();
    ASSERT_NO_THROW(RestoreSpezPrm());
    EXPECT_EQ(model().SpezPrmRV57.ADR_STAT1, 257);
    ASSERT_EQ(model().SpezPrmRV57.ADR_WORK.size(), 2u);
    EXPECT_EQ(model().SpezPrmRV57.ADR_WORK[1], 257);

    for (const auto& [first, second] : {std::pair{"ADR_STAT1", "ADR_STAT1"}, std::pair{"ADR_WORK1", "ADR_WORK1"}}) {
        SCOPED_TRACE(second);
        resetNetlist();
        add(QStringLiteral("ATR1"), QStringLiteral("ATTRIBUTES"), {line(first, "257"), line(second, "258")});
        ResetSpezPrm();
        try {
            RestoreSpezPrm();
            ADD_FAILURE() << "accepted";
        } catch (const AssemblyError& e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral(u"это один ключ, данный дважды"))) << e.text().toStdString();
        }
    }

    resetNetlist();
    add(QStringLiteral("ATR1"), QStringLiteral("BASE16"));
    add(QStringLiteral("ATR2"), QStringLiteral("ATTRIBUTES"),
        {line("BASE1_PRM", "0104"), line("OLD_BASE1_PRM", "0105"), line("BASE1_VAL", "200"), line("BASE1_VAL_OLD", "300")});
    ASSERT_NO_THROW(CreateBaseTables());
    EXPECT_EQ(derivedTables().BasePrmList[1], QStringLiteral("0104"));
    EXPECT_EQ(model().BaseNames[1].Value, 200);

    // What the build reads on an attribute component, as the netlist's log of
    // unread attributes and the ECO check ask it.
    for (const char* read : {"ADR_WORK1", "adr_work1", "ADR_STAT1", "OUTPUTFREQUENCY", "BASE1_PRM", "BASE14_VAL", "Base3",
                             "Func0", "PRODUCT", "LOGIC_SUB_VERSION"})
        EXPECT_TRUE(attrComponentReads(QString::fromLatin1(read))) << read;
    for (const char* unread : {"OLD_ADR_WORK1", "ADR_WORK+1", "ADR_STAT10", " ADR_STAT1", "OUTPUTFREQUENCY_OLD",
                               "OLD_BASE1_PRM", "BASE+1_PRM", "ADR_WORK"})
        EXPECT_FALSE(attrComponentReads(QString::fromLatin1(unread))) << unread;
}

// A special parameter's key is read only as the program writes it: any other
// spelling of a key of either family (a leading zero, a number past the
// family, a blank, another case, a sign) would leave the parameter "none"
// with the value lost, and the other family's keys, which reach no image of
// this project, are checked as strictly: both stop the build naming the line.
TEST_F(DerivedTablesTest, ASpecialKeySpeltAnotherWayOrTheOtherFamilysDamagedValueIsRefused) {
    addParam(2, 1);  // 257
    addParam(2, 4);  // 260
    struct Case {
        int type;  // 1: the family of ADR_STAT1.., 6: the one of RECORDTYPELIST..
        const char* name;
        const char* value;
        const char* says;
    };
    const Case cases[] = {
        {1, "ADR_STAT02", "260", "ADR_STAT1, ADR_STAT2"},
        {1, "ADR_STAT0", "260", "ADR_STAT1, ADR_STAT2"},
        {1, "ADR_STAT3", "260", "ADR_STAT1, ADR_STAT2"},
        // Separators lost or added: the key still, never another attribute.
        {1, "ADR_STAT", "260", "ADR_STAT1, ADR_STAT2"},
        {1, "ADR_STAT2_", "260", "ADR_STAT1, ADR_STAT2"},
        {1, "ADR-STAT2", "260", "ADR_STAT1, ADR_STAT2"},
        {1, "ADRSTAT2", "260", "ADR_STAT1, ADR_STAT2"},
        {1, " ADR_STAT1", "260", "не прочитан"},
        {1, "ADR_STAT1 ", "260", "не прочитан"},
        {1, "adr_stat2", "260", "не прочитан"},
        {1, "SAVENAB01", "260", "SAVENAB1, SAVENAB2"},
        {1, "ADR_WORK01", "260", "ADR_WORK<n>"},
        {1, "ADR_WORK-2", "260", "ADR_WORK<n>"},
        {1, "ADR_WORKx", "260", "ADR_WORK<n>"},
        {1, "STATUSZURO2", "260", "не прочитан"},
        {1, "STATUSZURO", "xyz", "не целое число"},
        {1, "RECORDTYPELIST", "0x31E3", "не целое число"},
        {1, "OUTPUTFREQUENCY", "9999", "нет параметра"},
        {1, "EVENTCAUSELIST", "012771", "значит «ссылки нет»"},
        {6, "ADR_STAT2", "abc", "не целое число"},
        {6, "ADR_STAT2", "0x31E3", "не целое число"},
        {6, "ADR_PASSUSER", "258", "нет параметра"},
        {6, "ADR_STAT02", "260", "ADR_STAT1, ADR_STAT2"},
        {6, "RECORDTYPELIST01", "260", "не прочитан"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.name + " = " + c.value);
        resetNetlist();
        model().ProjectNastr.IndexProj = c.type;
        add(QStringLiteral("ATR1"), QStringLiteral("ATTRIBUTES"),
            {attrLine(QString::fromLatin1(c.name), QString::fromLatin1(c.value))});
        try {
            RestoreSpezPrm();
            ADD_FAILURE() << "built";
        } catch (const AssemblyError& e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral(u"атрибут %1 = \"%2\"").arg(QString::fromLatin1(c.name),
                                                                                       QString::fromLatin1(c.value))))
                << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.says))) << e.text().toStdString();
        }
    }
    // The other family's keys with good values, and 12771 as written, pass.
    for (const int type : {1, 6}) {
        resetNetlist();
        model().ProjectNastr.IndexProj = type;
        add(QStringLiteral("ATR1"), QStringLiteral("ATTRIBUTES"),
            {attrLine(QStringLiteral("ADR_STAT2"), QStringLiteral("260")),
             attrLine(QStringLiteral("STATUSZURO"), QStringLiteral("12771")),
             attrLine(QStringLiteral("RECORDTYPELIST"), QStringLiteral("257"))});
        EXPECT_NO_THROW(RestoreSpezPrm()) << type;
    }
}

// A working list is given from position 0 on: a position the netlist skips,
// in a list that did not hold it, would reach the image as address 0.
TEST_F(DerivedTablesTest, AGapInTheWorkingListIsRefused) {
    model().ProjectNastr.IndexProj = 1;
    addParam(2, 1);  // 257
    struct Case {
        QStringList names;
        const char* says;  // empty: accepted
    };
    const Case cases[] = {
        {{QStringLiteral("ADR_WORK1")}, "нет позиции ADR_WORK0, а список слов идет до ADR_WORK1"},
        {{QStringLiteral("ADR_WORK0"), QStringLiteral("ADR_WORK2")}, "нет позиции ADR_WORK1, а список слов идет до ADR_WORK2"},
        {{QStringLiteral("ADR_WORK3"), QStringLiteral("ADR_WORK0")}, "нет позиции ADR_WORK1"},
        {{QStringLiteral("ADR_WORK1"), QStringLiteral("ADR_WORK0")}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.join(QLatin1Char(' ')).toStdString());
        resetNetlist();
        QStringList lines;
        for (const QString& n : c.names) lines << attrLine(n, QStringLiteral("257"));
        add(QStringLiteral("ATR1"), QStringLiteral("ATTRIBUTES"), lines);
        ResetSpezPrm();
        model().SpezPrmRV57.ADR_WORK.clear();
        try {
            RestoreSpezPrm();
            EXPECT_STREQ(c.says, "") << "accepted";
        } catch (const AssemblyError& e) {
            EXPECT_TRUE(*c.says && e.text().contains(QString::fromUtf8(c.says))) << e.text().toStdString();
        }
    }
}

TEST_F(DerivedTablesTest, SpecialParametersOfTheOtherProjectTypes) {
    model().ProjectNastr.IndexProj = 1;
    addParam(2, 1);    // 257
    addParam(2, 44);   // 300
    addParam(1, 87);   // 215
    addParam(1, 1);    // 129
    model().SpezPrmRV57.ADR_WORK = {1, 2, 3, 4, 5, 6};
    add(QStringLiteral("ATR1"), QStringLiteral("ATTRIBUTES"),
        {attrLine(QStringLiteral("ADR_STAT1"), QStringLiteral("257")),
         attrLine(QStringLiteral("ADR_PASSUSER"), QStringLiteral("300")),
         attrLine(QStringLiteral("ADR_WORK3"), QStringLiteral("215")),
         attrLine(QStringLiteral("ADR_WORK1"), QStringLiteral("129")),
         attrLine(QStringLiteral("RECORDTYPELIST"), QStringLiteral("257"))});
    // A component that is no attribute component is not read.
    add(QStringLiteral("U1"), QStringLiteral("ADD"), {attrLine(QStringLiteral("ADR_STAT2"), QStringLiteral("1"))});
    RestoreSpezPrm();
    const TSpezPrmRV57& s = model().SpezPrmRV57;
    EXPECT_EQ(s.ADR_STAT1, 257);
    EXPECT_EQ(s.ADR_STAT2, NoPrmCode);
    EXPECT_EQ(s.ADR_PassUser, 300);
    EXPECT_EQ(s.ADR_EPassUser, NoPrmCode);
    EXPECT_EQ(s.YesPass, 1);
    EXPECT_EQ(s.YesWork, 1);
    EXPECT_EQ(s.CountWork, 4);
    EXPECT_EQ(s.ADR_WORK, (std::vector<std::uint16_t>{1, 129, 3, 215}));
    EXPECT_EQ(model().SpezPrmU07.RECORDTYPELIST, NoPrmCode);
}

TEST_F(DerivedTablesTest, SpecialParametersOfProjectTypesFiveAndSix) {
    model().ProjectNastr.IndexProj = 6;
    addParam(0, 7);
    addParam(0, 9);
    add(QStringLiteral("ATR1"), QStringLiteral("ATTRIBUTES"),
        {attrLine(QStringLiteral("RECORDTYPELIST"), QStringLiteral("7")),
         attrLine(QStringLiteral("ADR_WORK0"), QStringLiteral("9")),
         attrLine(QStringLiteral("ADR_STAT1"), QStringLiteral("9"))});
    RestoreSpezPrm();
    const TSpezPrmU07& s = model().SpezPrmU07;
    EXPECT_EQ(s.RECORDTYPELIST, 7);
    EXPECT_EQ(s.EVENTGROUPLIST, NoPrmCode);
    EXPECT_EQ(s.CountWork, 1);
    EXPECT_EQ(s.ADR_WORK, (std::vector<std::uint16_t>{9}));
    EXPECT_EQ(model().SpezPrmRV57.ADR_STAT1, NoPrmCode);
}

// A code or a word that is empty, not a number of 0..65535, or a code naming
// no parameter would otherwise leave the reset "none" in the image, or point
// at nothing: each is named by file, component, attribute and value.
TEST_F(DerivedTablesTest, BadSpecialParameterValuesFailTheAssembly) {
    model().ProjectNastr.IndexProj = 1;
    addParam(2, 1);  // 257
    TParam tek2;     // a 32-bit parameter at 2/4 (260) and its upper register 2/5 (261)
    tek2.Name = QStringLiteral("TEK2");
    tek2.Kind = QStringLiteral("TEK_4BYTE");
    tek2.FullName = QStringLiteral("Two words");
    tek2.CompIndex = 3;
    tek2.IDGR = 2;
    tek2.IDPRM = 4;
    model().TblParam.push_back(tek2);
    tek2.FullName.clear();
    tek2.IDPRM = 5;
    model().TblParam.push_back(tek2);
    struct Case {
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"ADR_STAT1", "65536"},  {"ADR_STAT1", "70000"},   {"ADR_STAT1", "-1"},     {"ADR_STAT1", ""},
        {"ADR_STAT1", "0x101"},  {"ADR_STAT1", "abc"},     {"ADR_STAT1", "258"},    // no parameter 2/2
        {"ADR_PASSUSER", "4294967296"},                    {"LOGIC_VERSION", "70000"},
        {"LOGIC_SUB_VERSION", ""},                         {"ADR_WORK0", "1"},      // no parameter 0/1
        {"ADR_WORK", "257"},     // no position
        {"ADR_WORK65535", "257"},  // count beyond 16 bits
        {"ADR_WORK-2", "257"},   {"ADR_WORK+1", "257"},    {"ADR_WORKx", "257"},
        // The upper register of TEK2 (2/5): its code names half of TEK2.
        {"ADR_WORK1", "261"},    {"ADR_STAT1", "261"},     {"ADR_PASSUSER", "261"},
    };
    for (const Case& c : cases) {
        const QString line = attrLine(QString::fromLatin1(c.name), QString::fromLatin1(c.value));
        resetNetlist();
        ResetSpezPrm();
        add(QStringLiteral("ATR1"), QStringLiteral("ATTRIBUTES"), {line});
        try {
            RestoreSpezPrm();
            ADD_FAILURE() << "accepted " << line.toStdString();
        } catch (const AssemblyError& e) {
            const QString named = QStringLiteral(u"Файл demo.net: компонент ATR1, атрибут %1 = \"%2\"")
                                      .arg(QString::fromLatin1(c.name), QString::fromLatin1(c.value));
            EXPECT_TRUE(e.text().startsWith(named)) << e.text().toStdString();
            if (QByteArray(c.value) == "261")
                EXPECT_TRUE(e.text().contains(QStringLiteral(u"второй регистр 32-битного параметра TEK2 (его адрес 260)")))
                    << e.text().toStdString();
        }
    }
    EXPECT_LE(model().SpezPrmRV57.ADR_WORK.size(), 1u);
    // 12771 names no parameter on purpose: none.
    resetNetlist();
    add(QStringLiteral("ATR1"), QStringLiteral("ATTRIBUTES"), {attrLine(QStringLiteral("ADR_STAT2"), QStringLiteral("12771"))});
    ASSERT_NO_THROW(RestoreSpezPrm());
    EXPECT_EQ(model().SpezPrmRV57.ADR_STAT2, NoPrmCode);
}

TEST_F(DerivedTablesTest, FunctionTextsFillTheMissingOnes) {
    CreateFunctTextList();
    ASSERT_EQ(derivedTables().FunctTextList.size(), 16);
    EXPECT_EQ(derivedTables().FunctTextList.at(15), QStringLiteral("Func15"));

    add(QStringLiteral("ATR1"), QStringLiteral("NAMEFUNC16"),
        {attrLine(QStringLiteral("Func10"), QStringLiteral("Десятая")),
         attrLine(QStringLiteral("Func1"), QStringLiteral("Первая"))});
    CreateFunctTextList();
    const QStringList& t = derivedTables().FunctTextList;
    ASSERT_EQ(t.size(), 16);
    EXPECT_EQ(t.at(0), QStringLiteral("Func0"));
    EXPECT_EQ(t.at(1), QStringLiteral("Первая"));
    EXPECT_EQ(t.at(10), QStringLiteral("Десятая"));
    EXPECT_EQ(t.at(11), QStringLiteral("Func11"));
}

// A base's or a function's name the program does not read under the spelling
// it was given would leave the image with the default name ("Base2") in its
// place: every other spelling, a second line, a second name component and a
// name on another component stop the build naming the line.
TEST_F(DerivedTablesTest, ANameSpeltAnotherWayIsRefusedNeverTheDefault) {
    struct Case {
        const char* proto;
        const char* good;
        const char* bad;
        bool elsewhere;  // on an ATTRIBUTES component, beside a good name component
    };
    const Case cases[] = {
        {"BASE16", "Base2", "Base02", false}, {"BASE16", "Base2", "BASE2", false},  {"BASE16", "Base2", "Base0", false},
        {"BASE16", "Base2", "Base16", false}, {"BASE16", "Base2", "Base99", false}, {"BASE16", "Base2", "Basex", false},
        {"BASE16", "Base2", "Base2 ", false}, {"BASE16", "Base2", "base2", false},  {"BASE16", "Base2", "Base2", false},
        {"BASE16", "Base2", "Base3", true},   {"BASE16", "Base2", "BASE03", true},
        {"NAMEFUNC16", "Func1", "Func01", false}, {"NAMEFUNC16", "Func1", "FUNC1", false},
        {"NAMEFUNC16", "Func1", "Func16", false}, {"NAMEFUNC16", "Func1", "Func1 ", false},
        {"NAMEFUNC16", "Func1", "Func1", false},  {"NAMEFUNC16", "Func1", "Func2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.proto) + " " + c.bad + (c.elsewhere ? " elsewhere" : ""));
        resetNetlist();
        const QString proto = QString::fromLatin1(c.proto);
        const QString bad = attrLine(QString::fromLatin1(c.bad), QStringLiteral(u"Ток"));
        QStringList own = {attrLine(QString::fromLatin1(c.good), QStringLiteral(u"Скорость"))};
        if (!c.elsewhere) own << bad;
        add(QStringLiteral("ATR1"), proto, own);
        if (c.elsewhere) add(QStringLiteral("ATR2"), QStringLiteral("ATTRIBUTES"), {bad});
        try {
            if (proto == u"BASE16")
                CreateBaseTables();
            else
                CreateFunctTextList();
            ADD_FAILURE() << "built";
        } catch (const AssemblyError& e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral(u"атрибут %1 = \"Ток\"").arg(QString::fromLatin1(c.bad))))
                << e.text().toStdString();
        }
    }
    // A second name component: one of them would be dropped.
    for (const char* proto : {"BASE16", "NAMEFUNC16"}) {
        SCOPED_TRACE(proto);
        resetNetlist();
        add(QStringLiteral("ATR1"), QString::fromLatin1(proto));
        add(QStringLiteral("ATR2"), QString::fromLatin1(proto));
        EXPECT_THROW(QByteArray(proto) == "BASE16" ? CreateBaseTables() : CreateFunctTextList(), AssemblyError);
    }
}

TEST_F(DerivedTablesTest, UnitsFromTextComponentsOrTheBuiltInTable) {
    CreateEdIzm();
    ASSERT_EQ(model().TblEdIzm.size(), std::size_t(EdIzmConstCount));
    EXPECT_EQ(derivedTables().CountEdIzm, 66);
    EXPECT_EQ(model().TblEdIzm[2], (TEdIzm{QStringLiteral("VRasm"), QStringLiteral("В")}));

    auto& t1 = add(QStringLiteral("TEXT1"), QStringLiteral("TEXT"));
    t1.compValue = QStringLiteral("0- в ");
    t1.setPinNet(1, QStringLiteral("TXT_ED_IZM"));
    auto& t2 = add(QStringLiteral("TEXT2"), QStringLiteral("TEXT"));
    t2.compValue = QStringLiteral("1-попугаи");
    t2.setPinNet(1, QStringLiteral("TXT_ED_IZM"));
    auto& t3 = add(QStringLiteral("TEXT3"), QStringLiteral("TEXT"));
    t3.compValue = QStringLiteral("0-Авто");
    t3.setPinNet(1, QStringLiteral("TXT_MODE"));
    CreateEdIzm();
    ASSERT_EQ(model().TblEdIzm.size(), 2u);
    EXPECT_EQ(model().TblEdIzm[0], (TEdIzm{QStringLiteral("VRasm"), QStringLiteral(" в ")}));
    EXPECT_EQ(model().TblEdIzm[1], (TEdIzm{QString(), QStringLiteral("попугаи")}));
    EXPECT_EQ(derivedTables().CountEdIzm, 2);
}

TEST_F(DerivedTablesTest, UnitsFollowTheOrderOfTheTextListNotOfTheNetlist) {
    // The parameters' unit indexes count in the compiler's text order (by the
    // number before "-"); the netlist has the two texts the other way round.
    auto text = [&](const char* inst, const QString& value) {
        auto& t = add(QString::fromLatin1(inst), QStringLiteral("TEXT"));
        t.compValue = value;
        t.setPinNet(1, QStringLiteral("TXT_ED_IZM"));
    };
    text("TEXT1", QStringLiteral("1-А"));
    text("TEXT2", QStringLiteral("0-В"));
    text("TEXT3", QStringLiteral("2-Гц"));
    const auto expectOrder = [] {
        ASSERT_EQ(model().TblEdIzm.size(), 3u);
        EXPECT_EQ(model().TblEdIzm[0].Text, QStringLiteral("В"));
        EXPECT_EQ(model().TblEdIzm[1].Text, QStringLiteral("А"));
        EXPECT_EQ(model().TblEdIzm[2].Text, QStringLiteral("Гц"));
    };
    CreateEdIzm();  // before a compilation: the same order is made here
    expectOrder();
    netCompiler().ListTextComp = {1, 0, 2};  // as the compiler sorted them
    CreateEdIzm();
    expectOrder();
    resetNetCompiler();
}

TEST_F(DerivedTablesTest, ReserveCopiesTakePowerAndUnit) {
    TParam p;
    p.Name = QStringLiteral("UST1");
    p.FLGPRM = flgWithDecimals(3u, 2);
    p.UNITRAZM = 7;
    model().TblParam = {p, TParam{}};
    model().TblParamRes = {TParam{}, TParam{}, TParam{}};
    ASSERT_TRUE(CreateReserveTables());
    EXPECT_EQ(model().TblParamRes, model().TblParam);
    EXPECT_EQ(model().TblPrmUnitPow, (std::vector<TPrmUnitPow>{{2, 7}, {0, 0}}));
    EXPECT_EQ(model().TblPrmUnitPowRes, model().TblPrmUnitPow);
}

TEST_F(DerivedTablesTest, VersionsOfTheProjectIni) {
    QTemporaryDir dir;
    projectFileState().ProjectPath = dir.filePath(QStringLiteral("p.pjk"));
    auto writeVer = [&](int n) {
        QByteArray ini = "[Nastr]\r\nIndexProj=1\r\n[Ver]\r\n";
        for (int i = 1; i <= n; ++i) ini += "V" + QByteArray::number(i) + "=" + toCp1251(QStringLiteral(u"Исполнение ")) + QByteArray::number(i) + "\r\n";
        test::writeAll(dir.filePath(QStringLiteral("p.ini")), ini);
    };

    ASSERT_TRUE(ReadVerIni());  // no file
    EXPECT_EQ(derivedTables().CountVer, 1);
    EXPECT_TRUE(derivedTables().ListVer.isEmpty());

    writeVer(1);
    ASSERT_TRUE(ReadVerIni());
    EXPECT_EQ(derivedTables().CountVer, 1);
    EXPECT_EQ(derivedTables().ListVer, QStringList{QStringLiteral("Исполнение 1")});

    writeVer(16);
    ASSERT_TRUE(ReadVerIni());
    EXPECT_EQ(derivedTables().CountVer, 16);
    EXPECT_EQ(derivedTables().ListVer.at(15), QStringLiteral("Исполнение 16"));
    EXPECT_TRUE(ui.dialogs.records().empty());

    writeVer(17);
    EXPECT_FALSE(ReadVerIni());
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    const DialogRecord r = ui.dialogs.records().front();
    EXPECT_EQ(r.text, QStringLiteral(u"Файл p.ini: [Ver] версий 17. Неверное количество версий! Количество версий должно быть меньше 16!"));
    EXPECT_EQ(r.caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(r.flags & mb::IconMask, mb::IconError);
}

}  // namespace
}  // namespace movra
