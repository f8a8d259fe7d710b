// The parameter stage with an ECO list: the file's lines go into the
// netlist's records before the table is read, and a refused value names its line.
#include <gtest/gtest.h>

#include "../compiler/param_stage_fixture.h"
#include "test_support.h"

namespace movra {
namespace {

// ---------------------------------------------------------------------------
// ECO changes on top of the netlist.

TEST_F(ParamStage, EcoRenamesBeforeTheChecks) {
    add(QStringLiteral("UST4"), QStringLiteral("UST"), nettype::S16, {{"IDGR", "1"}, {"IDPRM", "1"}});
    add(QStringLiteral("UST5"), QStringLiteral("UST"), nettype::S16, {{"IDGR", "1"}, {"IDPRM", "2"}});
    const QStringList eco{
        QStringLiteral(";  UST4 ----------------------"),
        QStringLiteral("RefdesChange \"UST4\" \"UST60004\""),
        QStringLiteral("RefdesChange \"UST60004\" \"UST9\"  ; comment \"x\" \"y\""),
        QStringLiteral("CompAttrModify \"UST9\" \"IDPRM\" \"2\""),
        QStringLiteral("RefdesChange \"UST77\" \"UST1\""),  // no such parameter
    };
    EXPECT_FALSE(build(&eco));
    EXPECT_EQ(messages, QStringList{QStringLiteral(u"У параметров UST5 и UST9 повторяются группа/номер - 1/2!")});
}

// An ECO line gives the table what the same attribute written into the
// netlist gives: the file is the schematic's change, applied to the netlist's
// records before the table is read. A value the build computes anyway (the
// format word of a parameter without one) changes nothing.
TEST_F(ParamStage, EcoLinesGiveWhatTheSameNetlistAttributesGive) {
    struct Comp {
        const char* inst;
        const char* proto;
        std::uint8_t type;
        Attrs attrs;
    };
    const std::vector<Comp> comps = {
        {"UST1", "UST", nettype::S16, {{"IDGR", "1"}, {"IDPRM", "1"}, {"LOWLIM", "3"}, {"HIGHLIM", "10"}, {"DEFAULTSET", "4"}}},
        {"UST2", "UST_4BYTE", nettype::S32, {{"IDGR", "1"}, {"IDPRM", "2"}, {"DEFAULTSET", "70000"}, {"HIGHLIM", "100000"}}},
        {"UST3", "UST_4BYTE", nettype::S32, {{"IDGR", "1"}, {"IDPRM", "4"}}},
        {"TEK1", "TEK", nettype::S16, {{"IDGR", "2"}, {"IDPRM", "1"}}},
        {"TEK2", "TEK_TEXT", nettype::S16, {{"IDGR", "2"}, {"IDPRM", "2"}}},
    };
    const QString longText(200, QLatin1Char('a'));
    const Attrs edits[] = {
        // UST1
        {{"UNITRAZM", "12"}, {"LOWLIM", "-2"}, {"DEFAULTSET", "7"}, {"OFSHLP", "help text"}, {"ADDRPAR", longText},
         {"SHORTNAME", "2"}, {"ID", "55"}, {"FLGPRM", QString::number(0x200000 | 0x800 | 14)}, {"VALUE", S(u"Новое")}},
        // UST2
        {{"LOWLIM", "70000"}, {"HIGHLIM", "-2"}, {"FLGPRM", QString::number(0x300000 | 0x1000 | 9 | UstDefault)}},
        // UST3: the word the build gives a 32-bit setpoint without one.
        {{"FLGPRM", QString::number(7 | UstDefault)}},
        // TEK1, TEK2
        {{"FLGPRM", QString::number(4 | UstDefault | 0x4000)}, {"VER", "3"}},
        {{"FLGPRM", QString::number(1 | View)}},
    };
    auto install = [&](bool edited) {
        resetNetlist();
        resetEcoNetlistState();
        prm.clear();
        text.clear();
        for (std::size_t k = 0; k < comps.size(); ++k) {
            Attrs attrs = comps[k].attrs;
            QString value = QStringLiteral("v") + QString::fromLatin1(comps[k].inst);
            for (const auto& [name, v] : edited ? edits[k] : Attrs{}) {
                if (name == u"VALUE") {
                    value = v;
                    continue;
                }
                auto it = std::find_if(attrs.begin(), attrs.end(), [&](const auto& a) { return a.first == name; });
                if (it != attrs.end()) it->second = v;
                else attrs.emplace_back(name, v);
            }
            add(QString::fromLatin1(comps[k].inst), QString::fromLatin1(comps[k].proto), comps[k].type, attrs, value);
        }
    };
    QStringList eco;
    for (std::size_t k = 0; k < comps.size(); ++k)
        for (const auto& [name, v] : edits[k])
            eco << QStringLiteral("CompAttrModify \"%1\" \"%2\" \"%3\"").arg(QString::fromLatin1(comps[k].inst), name, v);

    install(true);
    ASSERT_TRUE(build()) << messages.join('\n').toStdString();
    const std::vector<TParam> fromNetlist = model().TblParam;
    install(false);
    ASSERT_TRUE(build(&eco)) << messages.join('\n').toStdString();
    const std::vector<TParam>& fromEco = model().TblParam;
    ASSERT_EQ(fromEco.size(), fromNetlist.size());
    for (std::size_t i = 0; i < fromEco.size(); ++i) {
        SCOPED_TRACE(fromEco[i].Name.toStdString() + " entry " + std::to_string(i));
        EXPECT_TRUE(fromEco[i] == fromNetlist[i]);
        EXPECT_EQ(fromEco[i].FLGPRM, fromNetlist[i].FLGPRM);
        EXPECT_EQ(fromEco[i].LOWLIM, fromNetlist[i].LOWLIM);
    }
    EXPECT_EQ(param("UST1").ID, 55);
    EXPECT_EQ(param("UST1").FullName, S(u"Новое"));
    EXPECT_EQ(param("UST1").ADDRPAR, QString(128, QLatin1Char('a')));
    // The netlist's own table stays what the netlist alone gives.
    ASSERT_NE(netlistParam(0), nullptr);
    EXPECT_EQ(netlistParam(0)->HIGHLIM, 10);
    EXPECT_EQ(netlistParam(0)->LOWLIM, 3);
    EXPECT_EQ(netlistParam(0)->FullName, QStringLiteral("vUST1"));

    // The word the build computes anyway, given by the file, changes nothing.
    const QStringList same{QStringLiteral("CompAttrAdd \"UST3\" \"FLGPRM\" \"%1\"").arg(7 | UstDefault)};
    install(false);
    ASSERT_TRUE(build()) << messages.join('\n').toStdString();
    const std::vector<TParam> plain = model().TblParam;
    install(false);
    ASSERT_TRUE(build(&same));
    ASSERT_EQ(model().TblParam.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) EXPECT_TRUE(model().TblParam[i] == plain[i]) << i;
}

TEST_F(ParamStage, EcoRenamingOfThirtyTwoBitParameterRenamesBothEntries) {
    add(QStringLiteral("UST7"), QStringLiteral("UST_4BYTE"), nettype::S32, {{"IDGR", "1"}, {"IDPRM", "1"}});
    const QStringList eco{QStringLiteral("RefdesChange \"UST7\" \"UST60007\""),
                          QStringLiteral("RefdesChange \"UST60007\" \"UST1\"")};
    ASSERT_TRUE(build(&eco));
    ASSERT_EQ(model().TblParam.size(), 2u);
    EXPECT_EQ(model().TblParam[0].Name, "UST1");
    EXPECT_EQ(model().TblParam[1].Name, "UST1");
}

// A limit, a default or a number the ECO file set is refused naming the file
// and its line, not the netlist the build read the rest from.
TEST_F(ParamStage, ARefusedValueFromTheEcoFileNamesItsLine) {
    netlist().SourcePath = QStringLiteral("/x/demo.net");
    add(QStringLiteral("UST1"), QStringLiteral("UST"), nettype::S16, kUst1);
    add(QStringLiteral("UST2"), QStringLiteral("UST_4BYTE"), nettype::S32, kUst2);
    struct Case {
        const char* line;
        const char16_t* message;
    };
    const Case cases[] = {
        {"CompAttrModify \"UST1\" \"HIGHLIM\" \"-1\"",
         u"Файл demo.net: компонент UST1; файл demo.eco: строка 2 (HIGHLIM): У параметра UST1 нижний предел LOWLIM 0 "
         u"больше верхнего HIGHLIM -1!"},
        {"CompAttrModify \"UST2\" \"DEFAULTSET\" \"-1\"",
         u"Файл demo.eco: строка 2 (DEFAULTSET); файл demo.net: компонент UST2: У параметра UST2 значение по умолчанию "
         u"DEFAULTSET -1 вне пределов 0..100000!"},
        {"CompAttrModify \"UST1\" \"IDPRM\" \"100\"",
         u"Файл demo.eco: строка 2 (IDPRM): У параметра UST1 не корректный номер в группе IDPRM 100 (допустимо 0..99)!"},
        // The default from the netlist, the limit from the file: both named, the default's first.
        {"CompAttrModify \"UST1\" \"HIGHLIM\" \"200\"",
         u"Файл demo.net: компонент UST1; файл demo.eco: строка 2 (HIGHLIM): У параметра UST1 значение по умолчанию "
         u"DEFAULTSET 300 вне пределов 0..200!"},
        // The file gives UST1 the ID UST2 holds in the netlist: the duplicate
        // is the file's line, whichever of the two the check meets second.
        {"CompAttrModify \"UST1\" \"ID\" \"102\"",
         u"Файл demo.eco: строка 2 (ID): У параметров UST1 и UST2 одинаковый ID 102!"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        const QStringList eco = {QStringLiteral(";  a comment"), QString::fromLatin1(k.line)};
        EXPECT_FALSE(build(&eco));
        EXPECT_EQ(messages, QStringList{QString::fromUtf16(k.message)});
    }
}

}  // namespace
}  // namespace movra
