// An edit lives across sessions. On a copy of the demo, sessions of edit ->
// "Создать ECO файл" -> the file in the project -> "Собрать все", in several
// orders of the edit sources (grid values, flags, help texts, a base value,
// the function order, the identification, a special parameter, and the
// edits the grid refuses): after every build the program holds every edit of
// every session on the parameter it was made on (named by the netlist) and
// nothing else changed; the file written after a build with no edit since
// says the same as the one the build read; the build's own numbering report
// never asks for the file again.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#include "compiler/component_model.h"
#include "compiler/derived_tables.h"
#include "eco/eco_line.h"
#include "compiler/func_order.h"
#include "core/build_state.h"
#include "core/close_checks.h"
#include "core/main_state.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_session.h"
#include "core/special_param_table.h"
#include "eco/eco_file.h"
#include "office/param_workbook.h"
#include "params/param_cell_edit.h"
#include "params/param_grid_commands.h"
#include "params/param_grid_model.h"
#include "pipeline/build_command.h"
#include "platform/cp1251.h"
#include "platform/text_file.h"
#include "test_support.h"

namespace movra {
namespace {

const QString kSessionSimFw = QStringLiteral(MOVRA_SIMFW_PATH);

// What a build leaves that an edit may change, each parameter under the
// name the netlist gives it.
struct Effective {
    std::map<QString, QString> params;
    QString ident, bases, special, tree;
    QStringList order;
    bool operator==(const Effective&) const = default;
};

QString paramText(const std::vector<TParam>& t, std::size_t i) {
    const TParam& p = t[i];
    QString s = QStringLiteral("%1 %2/%3 flg=%4 lo=%5 hi=%6 def=%7 id=%8 unit=%9")
                    .arg(p.FullName)
                    .arg(p.IDGR)
                    .arg(p.IDPRM)
                    .arg(p.FLGPRM, 0, 16)
                    .arg(p.LOWLIM)
                    .arg(p.HIGHLIM)
                    .arg(p.DEFAULTSET)
                    .arg(p.ID)
                    .arg(p.UNITRAZM);
    s += QStringLiteral(" sn=%1 ver=%2 help=%3 addr=%4").arg(p.SHORTNAME).arg(p.VER).arg(p.OFSHLP, p.ADDRPAR);
    if (i + 1 < t.size() && flgFormat(t[i + 1].FLGPRM) == 0)
        s += QStringLiteral(" high=%1/%2/%3").arg(t[i + 1].LOWLIM).arg(t[i + 1].HIGHLIM).arg(t[i + 1].DEFAULTSET);
    return s;
}

// By the netlist's own names, or by the names the build gives (byBuilt).
Effective capture(bool byBuilt = false) {
    Effective e;
    const auto& t = model().TblParam;
    const auto name = [&](int ci) {
        return byBuilt ? netlist().TblOpisComponentAll.at(std::size_t(ci)).compInst : netlistCompName(ci);
    };
    for (std::size_t i = 0; i < t.size(); ++i)
        if (flgFormat(t[i].FLGPRM) != 0) e.params[name(t[i].CompIndex)] = paramText(t, i);
    const NetlistTables& n = netlist();
    e.ident = QStringLiteral("%1 %2 %3 %4 %5")
                  .arg(n.VendorName, n.ProductCode)
                  .arg(n.VerNumber)
                  .arg(n.VerDigits)
                  .arg(n.VerSubNumber);
    for (const TBaseName& b : model().BaseNames) e.bases += b.Text + QLatin1Char('=') + QString::number(b.Value) + u';';
    for (const SpezRV57Row& r : kSpezRV57Rows) e.special += QString::number(model().SpezPrmRV57.*r.field) + u' ';
    for (int c : funcOrder().ListFuncNum) e.order << name(c);
    // The console's setpoint tree: groups and journal records.
    for (const TGroup& g : model().TblGroup)
        e.tree += QStringLiteral("%1 %2/%3/%4/%5/%6;").arg(g.Gr).arg(g.Name, g.Help).arg(g.Flags).arg(g.VERPO).arg(g.NUMFILE);
    const auto records = [&](const auto& recs) {
        for (const auto& r : recs) e.tree += QStringLiteral("J%1 %2/%3/%4;").arg(r.Num).arg(r.Name, r.Help).arg(r.Flags);
    };
    if (model().ProjectNastr.YesPoliLang) records(model().TblJrnRecN);
    else records(model().TblJrnRec);
    return e;
}

void expectSame(const Effective& got, const Effective& want) {
    EXPECT_EQ(got.ident, want.ident);
    EXPECT_EQ(got.bases, want.bases);
    EXPECT_EQ(got.special, want.special);
    EXPECT_EQ(got.order, want.order);
    EXPECT_EQ(got.tree, want.tree);
    EXPECT_EQ(got.params.size(), want.params.size());
    for (const auto& [name, text] : want.params) {
        const auto it = got.params.find(name);
        ASSERT_NE(it, got.params.end()) << name.toStdString();
        EXPECT_EQ(it->second.toStdString(), text.toStdString()) << name.toStdString();
    }
}

// The table row of the parameter the netlist names `name`.
int rowOf(const QString& name) {
    const auto& t = model().TblParam;
    for (std::size_t i = 0; i < t.size(); ++i)
        if (flgFormat(t[i].FLGPRM) != 0 && netlistCompName(t[i].CompIndex) == name) return int(i);
    ADD_FAILURE() << "no parameter " << name.toStdString();
    return -1;
}

// A grid edit that must be taken.
void typeInto(const char* param, int column, const QString& text) {
    QString why;
    const CommitResult r = commitCellText(model().TblParam, rowOf(QString::fromLatin1(param)), column, text, &why);
    EXPECT_EQ(r, CommitResult::Stored) << param << " " << column << ": " << why.toStdString();
}

// The parameter book exported by an earlier session, and the default of
// UST5 it holds, which the table no longer holds when the book is exported.
QString& bookPath() {
    static QString p;
    return p;
}
int bookDefault = 0;

class EcoSessions : public ::testing::Test {
protected:
    void SetUp() override {
        resetAll();
        bookPath().clear();
        buildSettings().initPauseMs = 0;
        for (const char* f : {"demo.net", "demo.ini"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(MOVRA_SOURCE_DIR "/examples/demo/") + QLatin1String(f),
                                    dir.filePath(QLatin1String(f))));
        QFile::setPermissions(dir.filePath(QStringLiteral("demo.ini")),
                              QFile::ReadOwner | QFile::WriteOwner);
        test::writeAll(dir.filePath(QStringLiteral("demo.pjk")),
                       QByteArray("demo.net\r\n") + kSessionSimFw.toUtf8() + "\r\n");
        ASSERT_TRUE(OpenProjectFile(dir.filePath(QStringLiteral("demo.pjk"))));
        // The first build, from the netlist alone; a numbering report would
        // be acknowledged and its save dialog cancelled (the unscripted answers).
        N29Click();
        ASSERT_TRUE(ProjectBuilt()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
        original = capture();
    }
    void TearDown() override { resetAll(); }
    static void resetAll() {
        ResetProjectModel();
        resetBuildUiHooks();
        resetProjectSession();
        resetMainState();
    }

    QString ecoPath() const { return dir.filePath(QStringLiteral("demo.eco")); }

    // "Создать ECO файл" at demo.eco, the file listed in the project.
    void saveEco() {
        ui.dialogs.queue(ecoPath());
        ASSERT_TRUE(CreateProjectEcoFile()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
        QStringList& members = projectFileState().ProjectFileList;
        while (members.size() < 3) members << QString();
        members[2] = QStringLiteral("demo.eco");
    }

    // "Собрать все"; the edits are in the ECO file, so the build's question
    // about unsaved edits is answered "Нет". The build must not report gaps
    // or a changed order: the file is the schematic's change.
    void build() {
        ui.dialogs.clear();
        if (detectCloseChanges(model()).params) ui.dialogs.queue(id::No);
        N29Click();
        const QString said = ui.dialogs.texts().join(QLatin1Char('|'));
        ASSERT_TRUE(ProjectBuilt()) << said.toStdString() << "\n" << ui.sink.logLines().join('\n').toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral(u"Необходимо сохранить ECO файл"))) << said.toStdString();
    }

    // A file written now, with no edit since the build, says what the
    // file the build read says.
    void expectSameFileAgain() {
        QStringList read;
        ASSERT_TRUE(readTextLines(ecoPath(), read));
        EXPECT_EQ(BuildEcoLines(false), read);
    }

    QTemporaryDir dir;
    test::ScopedUi ui;
    Effective original;
};

// The edit sources, each a step of a session (s: the session, from 1).
const std::map<std::string, std::function<void(int)>>& edits() {
    static const std::map<std::string, std::function<void(int)>> e = {
        {"grid value", [](int s) { typeInto("UST5", PgMax, QString::number(900 - 10 * s)); }},
        {"grid default", [](int s) { typeInto("UST1", PgDefault, QString::number(300 + s)); }},
        {"flag", [](int s) { typeInto("UST2", PgMask, QString::number(0xA0 + s, 16)); }},
        {"help", [](int s) { typeInto("TEK2", PgHelp, QStringLiteral(u"Справка %1").arg(s)); }},
        {"refused", [](int) {
             QString why;
             EXPECT_EQ(commitCellText(model().TblParam, rowOf(QStringLiteral("UST5")), PgFullName,
                                      QStringLiteral("Delay start"), &why),
                       CommitResult::Refused);
             EXPECT_TRUE(why.contains(QStringLiteral(u"Наименование задается в схеме"))) << why.toStdString();
             EXPECT_EQ(commitCellText(model().TblParam, rowOf(QStringLiteral("UST6")), PgMin, QStringLiteral("15"), &why),
                       CommitResult::Refused);
             EXPECT_TRUE(why.contains(QStringLiteral(u"Пределы задаются переменными"))) << why.toStdString();
         }},
        {"base", [](int s) { model().BaseNames.at(1).Value = 250 + s; }},
        {"order", [](int) {
             auto& o = funcOrder().ListFuncNum;
             ASSERT_GE(o.size(), 2u);
             std::swap(o[o.size() - 2], o[o.size() - 1]);
         }},
        {"identification", [](int s) { netlist().VerSubNumber = 7 + s; }},
        {"special", [](int s) { model().SpezPrmRV57.ADR_PassUser = std::uint16_t(s % 2 ? 129 : 133); }},
        // The engineer's book: exported holding a default the table then
        // leaves (as if typed into the book), imported in a later session,
        // after the numbering of a build has renamed the parameters.
        {"book export", [](int s) {
             const std::size_t row = std::size_t(rowOf(QStringLiteral("UST5")));
             const TParam kept = model().TblParam[row];
             typeInto("UST5", PgDefault, QString::number(60 + s));
             bookDefault = model().TblParam[row].DEFAULTSET;
             ASSERT_TRUE(ExportParamToExcel(&bookPath()));
             model().TblParam[row] = kept;
         }},
        {"book import", [](int) {
             ASSERT_FALSE(bookPath().isEmpty());
             ASSERT_TRUE(ImportParamFromExcel(bookPath()));
             EXPECT_EQ(model().TblParam[std::size_t(rowOf(QStringLiteral("UST5")))].DEFAULTSET, bookDefault);
         }},
        // The console's setpoint tree: a group's help and file number and a
        // journal record's help, as its windows change them.
        {"console tree", [](int s) {
             for (TGroup& g : model().TblGroup)
                 if (g.HasComp && !g.IsMenu) {
                     g.Help = QStringLiteral(u"Справка группы %1").arg(s);
                     g.NUMFILE = std::uint16_t(3 + s);
                     break;
                 }
             const QString help = QStringLiteral(u"Журнал %1").arg(s);
             if (model().ProjectNastr.YesPoliLang) {
                 ASSERT_FALSE(model().TblJrnRecN.empty());
                 model().TblJrnRecN.front().Help = help;
             } else {
                 ASSERT_FALSE(model().TblJrnRec.empty());
                 model().TblJrnRec.front().Help = help;
             }
             PultTreeChanged() = true;
         }},
    };
    return e;
}

struct SessionOrder {
    const char* name;
    std::vector<std::vector<std::string>> sessions;
};

const SessionOrder kOrders[] = {
    {"GridFirst",
     {{"grid value", "base"},
      {"grid default", "order", "console tree"},
      {"identification", "special", "refused"},
      {"flag", "help", "grid value"}}},
    {"WindowsFirst",
     {{"order", "identification", "special", "console tree"},
      {"base", "refused"},
      {"grid value", "flag"},
      {"help", "grid default", "base", "console tree"}}},
    {"EverythingEachTime",
     {{"grid value", "grid default", "flag", "help", "refused", "base", "order", "identification", "special",
       "console tree"},
      {"grid value", "base", "identification", "console tree"},
      {},
      {"flag", "order", "special", "grid default", "console tree"}}},
};

class EcoSessionOrders : public EcoSessions, public ::testing::WithParamInterface<SessionOrder> {};

TEST_P(EcoSessionOrders, EveryEditOfEverySessionHoldsOnItsParameter) {
    int s = 0;
    for (const auto& session : GetParam().sessions) {
        ++s;
        SCOPED_TRACE("session " + std::to_string(s));
        for (const std::string& e : session) edits().at(e)(s);
        const Effective want = capture();
        saveEco();
        build();
        expectSame(capture(), want);
        expectSameFileAgain();
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, EcoSessionOrders, ::testing::ValuesIn(kOrders),
                         [](const auto& info) { return std::string(info.param.name); });

// Item: a second save once a renumbering ECO file is in the project. UST5's
// limit and UST1's limit and a base value, in two sessions: both builds end
// built, and each limit is on the parameter it was typed on.
TEST_F(EcoSessions, ASecondSaveAfterTheRenumberingKeepsTheEditsOnTheirParameters) {
    typeInto("UST5", PgMax, QStringLiteral("900"));
    saveEco();
    build();
    const std::vector<TParam>& t = model().TblParam;
    EXPECT_EQ(t[std::size_t(rowOf(QStringLiteral("UST5")))].HIGHLIM, 900);
    // The numbering of the file: UST5 is no longer called so in the program.
    EXPECT_NE(t[std::size_t(rowOf(QStringLiteral("UST5")))].Name, QStringLiteral("UST5"));
    const Effective first = capture();

    typeInto("UST1", PgMax, QStringLiteral("1400"));
    model().BaseNames.at(1).Value = 250;
    saveEco();
    QStringList lines;
    ASSERT_TRUE(readTextLines(ecoPath(), lines));
    // The renamings start from the netlist's names: no identity chain.
    for (const QString& l : lines) {
        const EcoLine e = parseEcoLine(l);
        if (e.kind == EcoLine::Kind::Rename && e.fields.size() == 2 && !e.fields[0].contains(QLatin1String("600")))
            EXPECT_NE(e.fields[1], e.fields[0]);
    }
    build();
    EXPECT_EQ(model().TblParam[std::size_t(rowOf(QStringLiteral("UST5")))].HIGHLIM, 900);
    EXPECT_EQ(model().TblParam[std::size_t(rowOf(QStringLiteral("UST1")))].HIGHLIM, 1400);
    EXPECT_EQ(model().BaseNames.at(1).Value, 250);
    Effective want = first;
    want.params[QStringLiteral("UST1")] = capture().params[QStringLiteral("UST1")];
    want.bases = capture().bases;
    expectSame(capture(), want);
}

// Item: the build's own request to save the ECO file. With a file that holds
// a function order, a sub-version and a special parameter in the project, the
// build reports no gaps and no changed order, and a file written after it
// keeps all three.
TEST_F(EcoSessions, TheBuildKeepsTheOrderIdentificationAndSpecialParameterOfTheFile) {
    edits().at("order")(1);
    netlist().VerSubNumber = 7;
    model().SpezPrmRV57.ADR_PassUser = 129;
    const Effective want = capture();
    saveEco();
    QStringList lines;
    ASSERT_TRUE(readTextLines(ecoPath(), lines));
    EXPECT_TRUE(lines.contains(QStringLiteral("CompAttrAdd \"ATR1\" \"SubVersion\" \"7\"")));
    EXPECT_TRUE(lines.contains(QStringLiteral("CompAttrAdd \"ATR1\" \"ADR_PassUser\" \"129\"")));
    build();
    expectSame(capture(), want);
    expectSameFileAgain();
}

// An identification edit declined for the ECO file ("Нет" after
// "Применить") stays out of every later file, whoever writes it, until one
// is said "Да" to; a build takes the identification from the schematic again.
TEST_F(EcoSessions, ADeclinedIdentificationEditIsNotWrittenByALaterSave) {
    const FirmwareIdent before = netlistIdent();
    netlist().ProductCode = QStringLiteral("QZ9");
    keepIdentOutOfEco(before);
    saveEco();
    QStringList lines;
    ASSERT_TRUE(readTextLines(ecoPath(), lines));
    EXPECT_TRUE(lines.filter(QStringLiteral("\"Product\"")).isEmpty()) << lines.join(QLatin1Char('\n')).toStdString();
    letIdentIntoEco();
    saveEco();
    ASSERT_TRUE(readTextLines(ecoPath(), lines));
    EXPECT_TRUE(lines.contains(QStringLiteral("CompAttrAdd \"ATR1\" \"Product\" \"QZ9\"")))
        << lines.join(QLatin1Char('\n')).toStdString();
    keepIdentOutOfEco(before);
    build();
    EXPECT_EQ(ecoIdent(), netlistIdent());
}

// A file written right after a build, with no edit, holds no attribute line
// (only the numbering), and a build with it prints nothing about its lines.
TEST_F(EcoSessions, AFileWithoutEditsHoldsNoAttributeLineAndBuildsSilently) {
    saveEco();
    QStringList lines;
    ASSERT_TRUE(readTextLines(ecoPath(), lines));
    for (const QString& l : lines) EXPECT_NE(parseEcoLine(l).kind, EcoLine::Kind::Attribute) << l.toStdString();
    build();
    for (const QString& l : ui.sink.logLines()) EXPECT_FALSE(l.contains(QStringLiteral("demo.eco: строка"))) << l.toStdString();
    expectSame(capture(), original);
    expectSameFileAgain();
}

// A format word the build computes anyway, given by the file, changes
// nothing in the table or the image.
TEST_F(EcoSessions, AValueTheBuildComputesAnywayChangesNothing) {
    const QString mem = dir.filePath(QStringLiteral("demo_Mem.h"));
    const QByteArray before = test::readAll(mem);
    ASSERT_FALSE(before.isEmpty());
    const TParam& ust2 = model().TblParam[std::size_t(rowOf(QStringLiteral("UST2")))];
    test::writeAll(ecoPath(), QStringLiteral("CompAttrAdd \"UST2\" \"FLGPRM\" \"%1\"\r\n").arg(ust2.FLGPRM).toLatin1());
    projectFileState().ProjectFileList << QString() << QString();
    projectFileState().ProjectFileList[2] = QStringLiteral("demo.eco");
    build();
    expectSame(capture(), original);
    EXPECT_EQ(test::readAll(mem), before);
}

// A journal record's FLAGS the user set in the setpoint tree (6: levels
// "Techn" and "User", kind bits clear; the netlist holds 7) comes back in the
// next file as set, and so do its group's. The build gives the record (6 and
// 0xC7) or 0x20 = 38, the kind bit a journal record always has, and the group
// its "journal group" kind: no edit of anyone's.
TEST_F(EcoSessions, AJournalsAndItsGroupsFlagsComeBackInTheNextFileAsSetNotAsDerived) {
    ASSERT_FALSE(model().TblJrnRec.empty());
    ASSERT_EQ(model().TblJrnRec.front().Num, 1);
    // GRP2 holds the journal (its pin 2 on JRN1's net): the build sets its
    // kind bits to 3, (6 and 0xC7) or 0x18 = 30.
    const auto grp2 = [] {
        for (TGroup& g : model().TblGroup)
            if (g.Gr == 2 && !g.IsMenu) return &g;
        return static_cast<TGroup*>(nullptr);
    };
    ASSERT_NE(grp2(), nullptr);
    model().TblJrnRec.front().Flags = 6;
    grp2()->Flags = 6;
    PultTreeChanged() = true;
    saveEco();
    const auto flagsLines = [&] {
        QStringList read, got;
        EXPECT_TRUE(readTextLines(ecoPath(), read));
        for (const QString& l : read)
            if (l.contains(QStringLiteral("\"FLAGS\"")) && !l.startsWith(QLatin1Char(';'))) got << l;
        return got;
    };
    const QStringList asSet = {QStringLiteral("CompAttrAdd \"GRP2\" \"FLAGS\" \"6\""),
                               QStringLiteral("CompAttrModify \"JRN1\" \"FLAGS\" \"6\"")};
    EXPECT_EQ(flagsLines(), asSet);
    build();
    EXPECT_EQ(model().TblJrnRec.front().Flags, 38);
    EXPECT_EQ(grp2()->Flags, 30);
    // The next session, with no edit of either: the file says 6 again.
    saveEco();
    EXPECT_EQ(flagsLines(), asSet);
    build();
    EXPECT_EQ(model().TblJrnRec.front().Flags, 38);
    expectSameFileAgain();
    // A value the user sets then is written as set.
    model().TblJrnRec.front().Flags = 0x25;
    grp2()->Flags = 0x1D;
    PultTreeChanged() = true;
    saveEco();
    EXPECT_EQ(flagsLines(), (QStringList{QStringLiteral("CompAttrAdd \"GRP2\" \"FLAGS\" \"29\""),
                                         QStringLiteral("CompAttrModify \"JRN1\" \"FLAGS\" \"37\"")}));
}

// The schematic taking the file in, as its editor does: each renaming of the
// file, in order, on the netlist's text (the component, its reference and its
// nodes). The attribute edits are written into the text by the test itself.
QByteArray renamedAsTheSchematicDoes(QByteArray net, const QStringList& eco) {
    for (const QString& l : eco) {
        const EcoLine e = parseEcoLine(l);
        if (e.kind != EcoLine::Kind::Rename) continue;
        const QByteArray from = e.fields[0].toLatin1(), to = e.fields[1].toLatin1();
        net.replace("(compInst \"" + from + "\"", "(compInst \"" + to + "\"");
        net.replace("(compRef \"" + from + "\")", "(compRef \"" + to + "\")");
        net.replace("(node \"" + from + "\" ", "(node \"" + to + "\" ");
    }
    return net;
}

// One attribute of one component changed in the netlist's text, as a user
// types it in the schematic.
void setNetAttr(QByteArray& net, const char* comp, const char* attr, const char* from, const char* to) {
    const qsizetype at = net.indexOf(QByteArray("(compInst \"") + comp + "\"");
    ASSERT_GE(at, 0) << comp;
    const QByteArray was = QByteArray("(attr \"") + attr + "\" \"" + from + "\"";
    const qsizetype a = net.indexOf(was, at);
    ASSERT_GE(a, 0) << comp << " " << attr;
    ASSERT_LT(a, net.indexOf("\n  )", at)) << comp << " " << attr;
    net.replace(a, was.size(), QByteArray("(attr \"") + attr + "\" \"" + to + "\"");
}

// The files a build writes into the project's folder, by name.
std::map<QString, QByteArray> generatedFiles(const QString& folder) {
    std::map<QString, QByteArray> out;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files)) {
        const QString ext = f.suffix().toLower();
        if (ext == u"net" || ext == u"pjk" || ext == u"eco" || ext == u"ini" || ext == u"log") continue;
        out[f.fileName()] = test::readAll(f.absoluteFilePath());
    }
    return out;
}

// The last session's outputs are those of the netlist that took the file in:
// a build of the demo whose netlist has the typed edits written in by hand and
// the file's renumbering done, with no ECO file, writes the same files and
// holds the same table.
TEST_F(EcoSessions, TheOutputsAreThoseOfTheNetlistThatTookTheEditsIn) {
    typeInto("UST5", PgMax, QStringLiteral("900"));
    saveEco();
    build();
    typeInto("UST1", PgDefault, QStringLiteral("301"));
    saveEco();
    build();
    const Effective viaEco = capture(true);
    QStringList eco;
    ASSERT_TRUE(readTextLines(ecoPath(), eco));
    const std::map<QString, QByteArray> viaEcoFiles = generatedFiles(dir.path());
    ASSERT_TRUE(viaEcoFiles.count(QStringLiteral("demo_Mem.h")) && viaEcoFiles.count(QStringLiteral("demo_NVRAM.h")));

    QByteArray net = test::readAll(dir.filePath(QStringLiteral("demo.net")));
    setNetAttr(net, "UST5", "HIGHLIM", "1000", "900");
    setNetAttr(net, "UST1", "DEFAULTSET", "300", "301");
    net = renamedAsTheSchematicDoes(net, eco);
    QTemporaryDir hand;
    test::writeAll(hand.filePath(QStringLiteral("demo.net")), net);
    ASSERT_TRUE(QFile::copy(QStringLiteral(MOVRA_SOURCE_DIR "/examples/demo/demo.ini"), hand.filePath(QStringLiteral("demo.ini"))));
    QFile::setPermissions(hand.filePath(QStringLiteral("demo.ini")), QFile::ReadOwner | QFile::WriteOwner);
    test::writeAll(hand.filePath(QStringLiteral("demo.pjk")), QByteArray("demo.net\r\n") + kSessionSimFw.toUtf8() + "\r\n");
    resetAll();
    ASSERT_TRUE(OpenProjectFile(hand.filePath(QStringLiteral("demo.pjk"))));
    ui.dialogs.clear();
    N29Click();
    ASSERT_TRUE(ProjectBuilt()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    // The netlist is numbered as the file numbered it: nothing to report.
    EXPECT_TRUE(NumberingReportText().isEmpty()) << NumberingReportText().toStdString();
    expectSame(capture(true), viaEco);
    const std::map<QString, QByteArray> handFiles = generatedFiles(hand.path());
    ASSERT_EQ(handFiles.size(), viaEcoFiles.size());
    for (const auto& [name, bytes] : viaEcoFiles) {
        const auto it = handFiles.find(name);
        ASSERT_NE(it, handFiles.end()) << name.toStdString();
        EXPECT_TRUE(it->second == bytes) << name.toStdString();
    }
}

// A file the schematic has taken in that only renumbers: with the file still
// in the project, the build refuses it, naming it, instead of moving every
// name; out of the project, the build names each parameter as before.
TEST_F(EcoSessions, ARenumberingTheSchematicHasTakenInIsRefused) {
    saveEco();
    build();
    const Effective numbered = capture();
    std::map<QString, QString> builtNames;
    for (const TParam& p : model().TblParam)
        if (p.CompIndex >= 0) builtNames[netlistCompName(p.CompIndex)] = p.Name;
    QStringList eco;
    ASSERT_TRUE(readTextLines(ecoPath(), eco));
    bool renames = false;
    for (const QString& l : eco) {
        ASSERT_NE(parseEcoLine(l).kind, EcoLine::Kind::Attribute) << l.toStdString();
        renames = renames || parseEcoLine(l).kind == EcoLine::Kind::Rename;
    }
    ASSERT_TRUE(renames);
    const QString net = dir.filePath(QStringLiteral("demo.net"));
    test::writeAll(net, renamedAsTheSchematicDoes(test::readAll(net), eco));

    ui.dialogs.clear();
    N29Click();
    EXPECT_FALSE(ProjectBuilt());
    const QString said = ui.dialogs.texts().join(QLatin1Char('|'));
    EXPECT_TRUE(said.contains(QStringLiteral(u"ECO файл demo.eco: схема уже приняла этот ECO файл"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral(u"Исключите ECO файл из проекта"))) << said.toStdString();

    projectFileState().ProjectFileList[2].clear();
    ui.dialogs.clear();
    N29Click();
    ASSERT_TRUE(ProjectBuilt()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(NumberingReportText().isEmpty());
    for (const TParam& p : model().TblParam)
        if (p.CompIndex >= 0 && flgFormat(p.FLGPRM) != 0) {
            // The netlist's name now is the name the file gave.
            const auto it = std::find_if(builtNames.begin(), builtNames.end(),
                                         [&](const auto& kv) { return kv.second == p.Name; });
            ASSERT_NE(it, builtNames.end()) << p.Name.toStdString();
            EXPECT_EQ(numbered.params.at(it->first), capture().params.at(p.Name)) << p.Name.toStdString();
        }
}

// One attribute of one component set in the netlist's text as the schematic
// editor sets it from an ECO line: the attribute of that name, in any case,
// takes the value and the file's spelling; a component without it gains it.
void setNetAttrAsEco(QString& net, const QString& comp, const QString& attr, const QString& value) {
    const qsizetype at = net.indexOf(QStringLiteral("(compInst \"") + comp + QLatin1Char('"'));
    ASSERT_GE(at, 0) << comp.toStdString();
    const qsizetype end = net.indexOf(QStringLiteral("\n  )"), at);
    ASSERT_GT(end, at) << comp.toStdString();
    if (attr.compare(QStringLiteral("VALUE"), Qt::CaseInsensitive) == 0) {
        const qsizetype v = net.indexOf(QStringLiteral("(compValue \""), at);
        if (v >= 0 && v < end) {
            const qsizetype close = net.indexOf(QStringLiteral("\")"), v + 12);
            net.replace(v, close + 2 - v, QStringLiteral("(compValue \"") + value + QStringLiteral("\")"));
        } else {
            net.insert(end, QStringLiteral("\n    (compValue \"") + value + QStringLiteral("\")\r"));
        }
        return;
    }
    const QRegularExpression re(QStringLiteral("\\(attr \"") + QRegularExpression::escape(attr) + QStringLiteral("\" \"[^\"]*\""),
                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(net, at);
    if (m.hasMatch() && m.capturedStart() < end)
        net.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("(attr \"") + attr + QStringLiteral("\" \"") + value + QLatin1Char('"'));
    else
        net.insert(end, QStringLiteral("\n    (attr \"") + attr + QStringLiteral("\" \"") + value + QStringLiteral("\" (isVisible False))\r"));
}

// The schematic taking the file in, as its editor does: every line in file
// order on the netlist's text, the renamings and the attribute lines; line
// `skip` (from 1) left out.
QByteArray takenIn(const QByteArray& bytes, const QStringList& eco, int skip = 0) {
    QString net = fromCp1251(bytes);
    for (qsizetype k = 0; k < eco.size(); ++k) {
        if (k + 1 == skip) continue;
        const EcoLine e = parseEcoLine(eco[k]);
        if (e.kind == EcoLine::Kind::Rename) {
            const QString& from = e.fields[0];
            const QString& to = e.fields[1];
            net.replace(QStringLiteral("(compInst \"") + from + QLatin1Char('"'), QStringLiteral("(compInst \"") + to + QLatin1Char('"'));
            net.replace(QStringLiteral("(compRef \"") + from + QStringLiteral("\")"), QStringLiteral("(compRef \"") + to + QStringLiteral("\")"));
            net.replace(QStringLiteral("(node \"") + from + QStringLiteral("\" "), QStringLiteral("(node \"") + to + QStringLiteral("\" "));
        } else if (e.kind == EcoLine::Kind::Attribute) {
            setNetAttrAsEco(net, e.fields[0], e.fields[1], e.fields[2]);
        }
    }
    return toCp1251(net);
}

// The line number (1-based) of the file's last attribute line holding
// `text`; 0 for none.
int attributeLineWith(const QStringList& eco, const QString& text) {
    int at = 0;
    for (qsizetype k = 0; k < eco.size(); ++k)
        if (parseEcoLine(eco[k]).kind == EcoLine::Kind::Attribute && eco[k].contains(text)) at = int(k) + 1;
    return at;
}

// The line number (1-based) of the file's last attribute line; 0 for none.
int lastAttributeLine(const QStringList& eco) {
    int edit = 0;
    for (qsizetype k = 0; k < eco.size(); ++k)
        if (parseEcoLine(eco[k]).kind == EcoLine::Kind::Attribute) edit = int(k) + 1;
    return edit;
}

// The sessions of every order, each followed by the schematic taking the
// file in: whole, all but one line, whole and then one value changed in the
// schematic, whole with the attribute component renamed. Each state is built
// with the file still in the project (refused, naming the file, and nothing
// written) and without it (built, every edit the netlist holds on its own
// parameter, the same outputs as the build that applied the file).
class EcoSchematicStep : public EcoSessions, public ::testing::WithParamInterface<SessionOrder> {
protected:
    // "Собрать все" on the netlist text `net`: the build's verdict.
    // The program's renumbering taken into the schematic and built without
    // the ECO: the files written after it rename nothing. The netlist then.
    QByteArray renumberingTakenIn() {
        saveEco();
        build();
        QStringList first;
        EXPECT_TRUE(readTextLines(ecoPath(), first));
        const QByteArray net = takenIn(test::readAll(dir.filePath(QStringLiteral("demo.net"))), first);
        QString said;
        EXPECT_TRUE(buildOn(net, false, &said)) << said.toStdString();
        return net;
    }
    bool buildOn(const QByteArray& net, bool listed, QString* said) {
        test::writeAll(dir.filePath(QStringLiteral("demo.net")), net);
        projectFileState().ProjectFileList[2] = listed ? QStringLiteral("demo.eco") : QString();
        ui.dialogs.clear();
        if (detectCloseChanges(model()).params) ui.dialogs.queue(id::No);
        N29Click();
        *said = ui.dialogs.texts().join(QLatin1Char('|'));
        return ProjectBuilt();
    }
    // "Собрать все" again with "OK" at the build's offer (and, with
    // `setBack`, at its question about values as the file recorded them):
    // whether it built.
    bool okAtTheOffer(bool setBack = false) {
        ui.dialogs.clear();
        ui.dialogs.queue(id::Ok);
        if (setBack) ui.dialogs.queue(id::Ok);
        if (detectCloseChanges(model()).params) ui.dialogs.queue(id::No);
        N29Click();
        return ProjectBuilt();
    }
    // The command lines of the ECO file as it stands.
    QStringList ecoCommands() {
        QStringList all, commands;
        EXPECT_TRUE(readTextLines(ecoPath(), all));
        for (const QString& l : all)
            if (parseEcoLine(l).kind != EcoLine::Kind::Blank) commands << l;
        return commands;
    }
    // With the file listed: refused as taken in, every output as it was.
    void expectRefused(const QByteArray& net, const char* why) {
        SCOPED_TRACE(why);
        const std::map<QString, QByteArray> before = generatedFiles(dir.path());
        QString said;
        EXPECT_FALSE(buildOn(net, true, &said)) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral(u"ECO файл demo.eco: схема уже приняла этот ECO файл"))) << said.toStdString();
        EXPECT_TRUE(generatedFiles(dir.path()) == before);
    }
    // One grid edit (UST5's Max to 900) saved and built: the file, and in
    // *edit the number of its edit line.
    QStringList savedWithOneEdit(int* edit) {
        typeInto("UST5", PgMax, QStringLiteral("900"));
        saveEco();
        build();
        QStringList eco;
        EXPECT_TRUE(readTextLines(ecoPath(), eco));
        *edit = lastAttributeLine(eco);
        EXPECT_GT(*edit, 0);
        return eco;
    }
    // Without the file: built; the parameters by the names the netlist now gives.
    Effective builtWithout(const QByteArray& net, const char* why) {
        SCOPED_TRACE(why);
        QString said;
        EXPECT_TRUE(buildOn(net, false, &said)) << said.toStdString() << "\n"
                                                << ui.sink.logLines().join('\n').toStdString();
        return capture();
    }
};

TEST_P(EcoSchematicStep, EveryTakeInBuildsEveryEditOnItsParameterOrIsRefused) {
    const QByteArray original = test::readAll(dir.filePath(QStringLiteral("demo.net")));
    int s = 0;
    for (const auto& session : GetParam().sessions) {
        ++s;
        SCOPED_TRACE("session " + std::to_string(s));
        for (const std::string& e : session) edits().at(e)(s);
        saveEco();
        build();
        const Effective viaEco = capture(true);
        const std::map<QString, QByteArray> viaEcoFiles = generatedFiles(dir.path());
        QString ust5;  // the name the file gives the netlist's UST5
        for (const TParam& p : model().TblParam)
            if (p.CompIndex >= 0 && netlistCompName(p.CompIndex) == u"UST5") ust5 = p.Name;
        QStringList eco;
        ASSERT_TRUE(readTextLines(ecoPath(), eco));
        ASSERT_EQ(eco.last(), ecoEndMark());
        int lastAttr = 0;
        for (qsizetype k = 0; k < eco.size(); ++k)
            if (parseEcoLine(eco[k]).kind == EcoLine::Kind::Attribute) lastAttr = int(k) + 1;
        ASSERT_GT(lastAttr, 0);

        const QByteArray whole = takenIn(original, eco);
        expectRefused(whole, "whole");
        expectSame(builtWithout(whole, "whole"), viaEco);
        for (const auto& [name, bytes] : viaEcoFiles)
            EXPECT_TRUE(generatedFiles(dir.path())[name] == bytes) << name.toStdString();

        const QByteArray allButOne = takenIn(original, eco, lastAttr);
        expectRefused(allButOne, "all but one");
        {
            const Effective got = builtWithout(allButOne, "all but one");
            const QString skipped = parseEcoLine(eco[lastAttr - 1]).fields[0];
            for (const auto& [name, text] : viaEco.params)
                if (name != skipped) EXPECT_EQ(got.params.at(name).toStdString(), text.toStdString()) << name.toStdString();
        }

        QString changed = fromCp1251(whole);
        setNetAttrAsEco(changed, ust5, QStringLiteral("HIGHLIM"), QStringLiteral("777"));
        expectRefused(toCp1251(changed), "whole and one value changed");
        {
            Effective got = builtWithout(toCp1251(changed), "whole and one value changed");
            EXPECT_EQ(model().TblParam[std::size_t(rowOf(ust5))].HIGHLIM, 777);
            got.params[ust5] = viaEco.params.at(ust5);
            expectSame(got, viaEco);
        }

        QString atr = fromCp1251(whole);
        atr.replace(QStringLiteral("(compInst \"ATR3\""), QStringLiteral("(compInst \"ATR13\""));
        atr.replace(QStringLiteral("(compRef \"ATR3\")"), QStringLiteral("(compRef \"ATR13\")"));
        expectRefused(toCp1251(atr), "attribute component renamed");
        expectSame(builtWithout(toCp1251(atr), "attribute component renamed"), viaEco);
        EXPECT_TRUE(generatedFiles(dir.path())[QStringLiteral("demo_Mem.h")] == viaEcoFiles.at(QStringLiteral("demo_Mem.h")));

        // The same file as an older version wrote it (no header, identity or
        // end line), taken in all but one line: its renamings cannot be
        // checked against the schematic, and the build refuses the file
        // rather than rename a second time; every output as it was.
        {
            const QByteArray own = test::readAll(ecoPath());
            QStringList old;
            for (const QString& l : eco)
                if (parseEcoMark(l).kind == EcoMark::Kind::None) old << l;
            test::writeAll(ecoPath(), toCp1251(old.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
            const std::map<QString, QByteArray> before = generatedFiles(dir.path());
            QString said;
            EXPECT_FALSE(buildOn(takenIn(original, old, old.indexOf(eco[lastAttr - 1]) + 1), true, &said));
            EXPECT_TRUE(said.contains(QStringLiteral(u"ECO файл demo.eco: его переименования нельзя проверить по схеме")))
                << said.toStdString();
            EXPECT_TRUE(generatedFiles(dir.path()) == before);
            test::writeAll(ecoPath(), own);
        }
        // A schematic that only gives a parameter a new description has taken
        // nothing in: the file applies, every edit on its parameter.
        {
            QString described = fromCp1251(original);
            setNetAttrAsEco(described, QStringLiteral("UST5"), QStringLiteral("VALUE"), QStringLiteral("Described anew"));
            QString said;
            EXPECT_TRUE(buildOn(toCp1251(described), true, &said)) << said.toStdString();
            EXPECT_FALSE(said.contains(QStringLiteral(u"схема уже приняла"))) << said.toStdString();
        }

        // The session goes on from the netlist and the file it had.
        test::writeAll(dir.filePath(QStringLiteral("demo.net")), original);
        projectFileState().ProjectFileList[2] = QStringLiteral("demo.eco");
        build();
        expectSame(capture(true), viaEco);
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, EcoSchematicStep, ::testing::ValuesIn(kOrders),
                         [](const auto& info) { return std::string(info.param.name); });

// A value neither the file's nor the one the file replaced: a number moved
// by one (never onto the replaced value), a text lengthened.
QString thirdValue(const QString& value, const std::optional<QString>& was) {
    bool ok = false;
    const qlonglong v = value.toLongLong(&ok);
    if (!ok) return value + QStringLiteral(u" (схема)");
    for (const qlonglong c : {v + 1, v - 1, v + 2})
        if (c >= 0 && (!was || was->toLongLong() != c)) return QString::number(c);
    return QString::number(v + 3);
}

// Once the schematic has taken the renumbering in, a file renames nothing:
// its attribute lines carry the value each replaced. Each session's file,
// taken in whole and kept in the project, builds with every edit; taken in
// and then one value changed in the schematic, it is refused naming the
// file, the line and both values, and nothing is written (the line applied
// would silently put the old value back over the schematic's); the same file
// as an older version wrote it (no recorded values) applies as before.
// Two sessions of every edit source that names a parameter the renumbered
// netlist still has under the same name (its UST5 is another parameter, with
// limits given by nets).
using EcoSchematicValues = EcoSchematicStep;
const std::vector<std::vector<std::string>> kRenumberedSessions = {
    {"grid default", "flag", "help", "base", "order", "identification", "special", "console tree"},
    {"grid default", "help", "base", "order", "console tree"},
};

TEST_F(EcoSchematicValues, AValueTheSchematicChangedAfterTakingTheFileInIsRefusedNamingBoth) {
    saveEco();
    build();
    QStringList first;
    ASSERT_TRUE(readTextLines(ecoPath(), first));
    QByteArray net = takenIn(test::readAll(dir.filePath(QStringLiteral("demo.net"))), first);
    QString said;
    ASSERT_TRUE(buildOn(net, false, &said)) << said.toStdString();
    int s = 0;
    for (const auto& session : kRenumberedSessions) {
        ++s;
        SCOPED_TRACE("session " + std::to_string(s));
        for (const std::string& e : session) edits().at(e)(s);
        saveEco();
        build();
        const Effective viaEco = capture(true);
        QStringList eco;
        ASSERT_TRUE(readTextLines(ecoPath(), eco));
        const std::vector<EcoResolved> lines = resolveEcoLines(eco);
        int attrs = 0;
        for (const EcoResolved& r : lines) {
            ASSERT_NE(r.line.kind, EcoLine::Kind::Rename) << r.line.text.toStdString();
            if (r.line.kind != EcoLine::Kind::Attribute) continue;
            ++attrs;
            EXPECT_GT(r.wasLine, 0) << r.line.text.toStdString();
        }
        const QByteArray whole = takenIn(net, eco);
        EXPECT_TRUE(buildOn(whole, true, &said)) << said.toStdString();
        expectSame(capture(true), viaEco);
        ASSERT_GT(attrs, 3);

        const std::map<QString, QByteArray> built = generatedFiles(dir.path());
        for (const EcoResolved& r : lines) {
            if (r.line.kind != EcoLine::Kind::Attribute) continue;
            const QStringList& f = r.line.fields;
            SCOPED_TRACE(r.line.text.toStdString());
            const QString third = thirdValue(f[2], r.was);
            QString changed = fromCp1251(whole);
            setNetAttrAsEco(changed, f[0], f[1], third);
            EXPECT_FALSE(buildOn(toCp1251(changed), true, &said));
            EXPECT_TRUE(said.contains(QStringLiteral(u"ECO файл demo.eco: схема изменила значения, которые задает этот "
                                                     u"файл, после того как он был записан")))
                << said.toStdString();
            const QString logged = ui.sink.logLines().join(QLatin1Char('\n'));
            EXPECT_TRUE(logged.contains(QStringLiteral(u"Файл demo.eco: строка %1: «%2»: схема изменила %3 компонента "
                                                       u"%4 после того, как файл был записан: в файле «%5», в схеме «%6»")
                                            .arg(r.number)
                                            .arg(r.line.text, f[1], f[0], f[2], third)))
                << logged.toStdString();
            // Where to exclude the file, and how to have the offer again.
            EXPECT_TRUE(said.contains(QStringLiteral(u"Исключить ECO файл из проекта: Проект → «Просмотреть проект»")))
                << said.toStdString();
            EXPECT_TRUE(said.contains(QStringLiteral(u"Записать ECO файл заново без этих строк (останутся значения "
                                                     u"схемы): соберите проект снова")))
                << said.toStdString();
            EXPECT_TRUE(generatedFiles(dir.path()) == built);
        }

        // An older file: no recorded values, the file's value wins as before.
        // (Its function order, which the schematic holds, is left out: an
        // older order the schematic holds is refused, a take-in and a swap
        // of the blocks' names looking alike.)
        {
            const QByteArray own = test::readAll(ecoPath());
            QStringList old;
            for (const QString& l : eco) {
                const EcoLine e = parseEcoLine(l);
                if (e.kind == EcoLine::Kind::Attribute && KindOfInstance(e.fields.value(0)) == kind::Function &&
                    e.fields.value(1) == u"NUM")
                    continue;
                if (parseEcoMark(l).kind != EcoMark::Kind::Was) old << l;
            }
            test::writeAll(ecoPath(), toCp1251(old.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
            const EcoResolved* one = nullptr;
            for (const EcoResolved& r : lines)
                if (r.line.kind == EcoLine::Kind::Attribute && !one) one = &r;
            QString changed = fromCp1251(whole);
            setNetAttrAsEco(changed, one->line.fields[0], one->line.fields[1], thirdValue(one->line.fields[2], one->was));
            EXPECT_TRUE(buildOn(toCp1251(changed), true, &said)) << said.toStdString();
            expectSame(capture(true), viaEco);
            test::writeAll(ecoPath(), own);
        }

        // The session goes on from the schematic that took the file in.
        net = whole;
        ASSERT_TRUE(buildOn(net, false, &said)) << said.toStdString();
        expectSame(capture(true), viaEco);
    }
}

// A file of another project names no component of this netlist: refused
// once, naming the file, and nothing of it is applied.
TEST_F(EcoSessions, AFileOfAnotherProjectIsRefusedNamingIt) {
    // Files whose every line names a component the schematic lacks. Lines
    // that carry the program's record of their component (a group, a
    // journal, a journal parameter, a parameter by its ID) are this
    // project's, for components the schematic removed: each is named with
    // what its record says, never the file called another project's.
    struct Case {
        const char* name;
        const char* file;
        const char16_t* named;  // "" for a file of another project
    };
    const Case cases[] = {
        {"another project",
         "RefdesChange \"PAR7\" \"PAR60007\"\r\n"
         "CompAttrModify \"PAR60007\" \"HIGHLIM\" \"10\"\r\n"
         "CompAttrAdd \"OTHER1\" \"VALUE\" \"x\"\r\n",
         u""},
        {"a removed group",
         ";# was \"GRP7\" \"HELP\" \"VALUE\" \"Alarms\" \"NUM\" \"7\"\r\nCompAttrAdd \"GRP7\" \"HELP\" \"x\"\r\n",
         u"«CompAttrAdd \"GRP7\" \"HELP\" \"x\"» написана для «Alarms» (NUM 7), а компонента GRP7 в схеме нет"},
        {"a removed journal",
         ";# was \"JRN4\" \"HELP\" \"VALUE\" \"Stops\"\r\nCompAttrAdd \"JRN4\" \"HELP\" \"y\"\r\n",
         u"«CompAttrAdd \"JRN4\" \"HELP\" \"y\"» написана для «Stops», а компонента JRN4 в схеме нет"},
        {"a removed journal parameter",
         ";# was \"JPRM5\" \"K\" \"VALUE\" \"Start current\" \"IDJRN\" \"1\" \"IDPRM\" \"5\"\r\n"
         "CompAttrAdd \"JPRM5\" \"K\" \"2\"\r\n",
         u"«CompAttrAdd \"JPRM5\" \"K\" \"2\"» написана для «Start current» (IDJRN 1, IDPRM 5), а компонента JPRM5 в "
         u"схеме нет"},
        {"a removed parameter",
         ";# was \"UST9\" \"HIGHLIM\" \"1000\" \"ID\" \"109\"\r\nCompAttrModify \"UST9\" \"HIGHLIM\" \"900\"\r\n",
         u"CompAttrModify \"UST9\" \"HIGHLIM\" \"900\""},
    };
    projectFileState().ProjectFileList << QString() << QString();
    projectFileState().ProjectFileList[2] = QStringLiteral("demo.eco");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeAll(ecoPath(), QByteArray(c.file));
        ui.dialogs.clear();
        ui.sink.clear();
        N29Click();
        EXPECT_FALSE(ProjectBuilt());
        const QString logged = ui.sink.logLines().join(QLatin1Char('\n'));
        const QString said = ui.dialogs.texts().join(QLatin1Char('|'));
        const QString named = QString::fromUtf16(c.named);
        if (named.isEmpty()) {
            EXPECT_TRUE(logged.contains(QStringLiteral(u"Файл demo.eco: ни одна из его строк (3) не называет компонент "
                                                       u"этой схемы: это ECO файл другого проекта")))
                << logged.toStdString();
            EXPECT_FALSE(logged.contains(QStringLiteral(u"не найден"))) << logged.toStdString();
            // The message says it of the file, not of a count of lines.
            EXPECT_TRUE(said.contains(QStringLiteral(u"это ECO файл другого проекта"))) << said.toStdString();
            EXPECT_FALSE(said.contains(QStringLiteral(u"строк не применимы"))) << said.toStdString();
            continue;
        }
        EXPECT_FALSE((logged + said).contains(QStringLiteral(u"другого проекта"))) << (logged + said).toStdString();
        EXPECT_TRUE(logged.contains(named)) << logged.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral(u"в схеме нет"))) << said.toStdString();
    }
    // A line recorded for a removed parameter beside a line for nothing: the
    // file is judged whole (either another project's or its components
    // removed), both lines counted, not "1 line" of a refusal by lines.
    test::writeAll(ecoPath(), QByteArray(";# was \"UST9\" \"HIGHLIM\" \"1000\" \"ID\" \"109\"\r\n"
                                         "CompAttrModify \"UST9\" \"HIGHLIM\" \"900\"\r\n"
                                         "CompAttrModify \"UST99\" \"HIGHLIM\" \"5\"\r\n"));
    ui.dialogs.clear();
    ui.sink.clear();
    N29Click();
    EXPECT_FALSE(ProjectBuilt());
    const QString said = ui.dialogs.texts().join(QLatin1Char('|'));
    EXPECT_TRUE(said.contains(QStringLiteral(u"ни одна из его строк (2) не называет компонент этой схемы"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral(u"строка 2 «CompAttrModify \"UST9\" \"HIGHLIM\" \"900\"» (ID 109)")))
        << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral(u"строк не применимы"))) << said.toStdString();
}

// A fault an ECO line causes is named at the ECO file's line, not in the
// netlist, which holds another number.
TEST_F(EcoSessions, ACallNumberTheEcoSetIsNamedAtItsLine) {
    test::writeAll(ecoPath(), QByteArray("CompAttrModify \"U1\" \"NUM\" \"1\"\r\n"));
    projectFileState().ProjectFileList << QString() << QString();
    projectFileState().ProjectFileList[2] = QStringLiteral("demo.eco");
    ui.dialogs.clear();
    N29Click();
    EXPECT_FALSE(ProjectBuilt());
    const QString logged = ui.sink.logLines().join(QLatin1Char('\n'));
    EXPECT_TRUE(logged.contains(QStringLiteral(u"Файл demo.eco: строка 1 (NUM функции U1): Функции U1, U2  имеют "
                                               u"одинаковый номер 1!")))
        << logged.toStdString();
    EXPECT_FALSE(logged.contains(QStringLiteral(u"Файл demo.net: Функции"))) << logged.toStdString();
}

// A Base/identification-only file after the schematic renamed its attribute
// component (ATR1 to ATR11): the lines go to the attribute component the
// writer would pick now, said in the log; never "another project's".
TEST_F(EcoSessions, AttributeLinesFollowTheRenamedAttributeComponent) {
    QByteArray net = test::readAll(dir.filePath(QStringLiteral("demo.net")));
    net.replace("\"ATR1\"", "\"ATR11\"");
    test::writeAll(dir.filePath(QStringLiteral("demo.net")), net);
    test::writeAll(ecoPath(), QByteArray("CompAttrAdd \"ATR1\" \"Base2_Val\" \"250\"\r\n"
                                         "CompAttrAdd \"ATR1\" \"Product\" \"QZ3\"\r\n"));
    projectFileState().ProjectFileList << QString() << QString();
    projectFileState().ProjectFileList[2] = QStringLiteral("demo.eco");
    build();
    EXPECT_EQ(netlist().ProductCode, QStringLiteral("QZ3"));
    ASSERT_GT(model().BaseNames.size(), 2u);
    EXPECT_EQ(model().BaseNames[2].Value, 250);
    const QString logged = ui.sink.logLines().join(QLatin1Char('\n'));
    EXPECT_TRUE(logged.contains(QStringLiteral(u"Файл demo.eco: строка 2: компонента атрибутов ATR1 в схеме нет; "
                                               u"атрибут Product отнесен к компоненту атрибутов ATR11")))
        << logged.toStdString();
    EXPECT_FALSE(logged.contains(QStringLiteral(u"другого проекта"))) << logged.toStdString();
}

// Lines the netlist no longer applies (a component gone, a renaming from a
// name the schematic dropped and the edits under the name it would give):
// "Отмена", the default, leaves the file as it is and the build refused;
// OK writes it again without them, keeping every other line, and builds.
TEST_F(EcoSessions, TheFileIsWrittenAgainWithoutTheLinesThatNoLongerApplyWhenAsked) {
    const QByteArray file = "CompAttrModify \"UST1\" \"HIGHLIM\" \"900\"\r\n"
                            "CompAttrModify \"UST99\" \"HIGHLIM\" \"8\"\r\n"
                            "RefdesChange \"UST98\" \"UST3\"\r\n"
                            "CompAttrModify \"UST3\" \"HIGHLIM\" \"9\"\r\n";
    test::writeAll(ecoPath(), file);
    projectFileState().ProjectFileList << QString() << QString();
    projectFileState().ProjectFileList[2] = QStringLiteral("demo.eco");
    ui.dialogs.clear();
    N29Click();
    EXPECT_FALSE(ProjectBuilt());
    const QString asked = ui.dialogs.texts().join(QLatin1Char('|'));
    EXPECT_TRUE(asked.contains(QStringLiteral(u"строка 2: CompAttrModify \"UST99\" \"HIGHLIM\" \"8\"\nстрока 3: "
                                              u"RefdesChange \"UST98\" \"UST3\"\nстрока 4: CompAttrModify \"UST3\"")))
        << asked.toStdString();
    EXPECT_EQ(test::readAll(ecoPath()), file);

    ui.dialogs.clear();
    ui.dialogs.queue(id::Ok);
    N29Click();
    ASSERT_TRUE(ProjectBuilt()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString() << "\n"
                                << ui.sink.logLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(test::readAll(ecoPath()), QByteArray("CompAttrModify \"UST1\" \"HIGHLIM\" \"900\"\r\n"));
    EXPECT_EQ(model().TblParam[std::size_t(rowOf(QStringLiteral("UST1")))].HIGHLIM, 900);
    EXPECT_NE(model().TblParam[std::size_t(rowOf(QStringLiteral("UST3")))].HIGHLIM, 9);
}

// A project ECO file without the renumbering the netlist needs: the build's
// numbering save writes the renamings into that file, after the headers were
// written under the netlist's names. The verdict says to build again and
// names the renamings; the next build, which applies them, is simply built.
TEST_F(EcoSessions, ABuildWhoseNumberingSaveRenamesTheProjectsParametersSaysToBuildAgain) {
    // The schematic renamed UST5 to UST15: a gap the numbering closes.
    const QString net = dir.filePath(QStringLiteral("demo.net"));
    test::writeAll(net, renamedAsTheSchematicDoes(test::readAll(net), {QStringLiteral("RefdesChange \"UST5\" \"UST15\"")}));
    test::writeAll(ecoPath(), "CompAttrModify \"UST1\" \"HIGHLIM\" \"1400\"\r\n");
    projectFileState().ProjectFileList << QString() << QString();
    projectFileState().ProjectFileList[2] = QStringLiteral("demo.eco");
    ui.dialogs.clear();
    ui.dialogs.queue(id::Ok);      // the numbering report
    ui.dialogs.queue(ecoPath());   // the project's file, as proposed
    ui.dialogs.queue(id::Yes);     // replace it (every line is carried over)
    ASSERT_TRUE(N29Click()) << ui.dialogs.texts().join('|').toStdString();
    const QString verdict = BuildVerdictText(true, QString());
    EXPECT_TRUE(verdict.startsWith(QStringLiteral(u"Проект собран, но соберите проект снова")))
        << verdict.toStdString() << ui.dialogs.texts().join('|').toStdString() << ui.sink.logLines().join('\n').toStdString();
    EXPECT_TRUE(verdict.contains(QStringLiteral(u"UST15 → "))) << verdict.toStdString();
    QStringList lines;
    ASSERT_TRUE(readTextLines(ecoPath(), lines));
    EXPECT_TRUE(lines.join('\n').contains(QStringLiteral("RefdesChange"))) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.join('\n').contains(QStringLiteral("\"HIGHLIM\" \"1400\""))) << lines.join('\n').toStdString();
    build();
    EXPECT_EQ(BuildVerdictText(true, QString()), QStringLiteral(u"Проект собран"));
    EXPECT_EQ(model().TblParam[std::size_t(rowOf(QStringLiteral("UST1")))].HIGHLIM, 1400);
    EXPECT_NE(model().TblParam[std::size_t(rowOf(QStringLiteral("UST15")))].Name, QStringLiteral("UST15"));
}

// After a session the schematic renames a parameter the file renames
// (UST2, ID 102, becomes UST12): the file's renaming follows it by its
// recorded ID, the log says so, and every edit stays on its parameter.
TEST_F(EcoSessions, ARenamingFollowsAParameterTheSchematicRenamedSince) {
    edits().at("flag")(1);
    edits().at("grid default")(1);
    saveEco();
    build();
    const Effective want = capture(true);
    const QString net = dir.filePath(QStringLiteral("demo.net"));
    test::writeAll(net, renamedAsTheSchematicDoes(test::readAll(net), {QStringLiteral("RefdesChange \"UST2\" \"UST12\"")}));
    build();
    const QString logged = ui.sink.logLines().join(QLatin1Char('\n'));
    EXPECT_TRUE(logged.contains(QStringLiteral(u"компонента UST2 в схеме нет;"))) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral(u"с тем же ID теперь называется UST12: переименование применено к нему")))
        << logged.toStdString();
    expectSame(capture(true), want);
}

// The schematic renames a parameter the file renames and corrects its
// description in the same step (its ID and numbers stay): the same
// parameter, so the renaming follows it as above; only a component that
// differs in both its description and its numbers is another parameter.
TEST_F(EcoSessions, ARenamingFollowsAParameterTheSchematicRenamedAndRedescribed) {
    edits().at("flag")(1);
    edits().at("grid default")(1);
    saveEco();
    build();
    const Effective want = capture(true);
    const QString net = dir.filePath(QStringLiteral("demo.net"));
    QByteArray renamed =
        renamedAsTheSchematicDoes(test::readAll(net), {QStringLiteral("RefdesChange \"UST2\" \"UST12\"")});
    const qsizetype comp = renamed.indexOf("(compInst \"UST12\"");
    ASSERT_GE(comp, 0);
    const qsizetype value = renamed.indexOf("(compValue \"", comp);
    ASSERT_GT(value, comp);
    renamed.insert(value + qsizetype(sizeof("(compValue \"") - 1), "N ");
    test::writeAll(net, renamed);
    build();
    ASSERT_TRUE(ProjectBuilt()) << ui.sink.logLines().join(QLatin1Char('\n')).toStdString();
    const QString logged = ui.sink.logLines().join(QLatin1Char('\n'));
    EXPECT_TRUE(logged.contains(QStringLiteral(u"с тем же ID теперь называется UST12: переименование применено к нему")))
        << logged.toStdString();
    const Effective got = capture(true);
    EXPECT_EQ(got.params.size(), want.params.size());
}

// The schematic took the renumbering in, the program wrote the edits of a
// session, and then the schematic swapped the names of two parameters (the
// edited one among them): every edit stays on its own parameter, said in the
// log, and never lands on the parameter that now holds the name. With the
// ID of the edited parameter gone from the schematic the build is refused,
// naming the line and what the schematic has, every output unchanged.
TEST_F(EcoSchematicValues, AnEditStaysOnItsParameterWhenTheSchematicSwapsNames) {
    QByteArray net;
    ASSERT_NO_FATAL_FAILURE(net = renumberingTakenIn());
    QString said;
    typeInto("UST1", PgMin, QStringLiteral("100"));
    typeInto("UST7", PgMax, QStringLiteral("90000"));
    saveEco();
    build();
    const auto texts = [] {
        std::vector<QString> v;
        for (const auto& [name, text] : capture(true).params) v.push_back(text);
        std::sort(v.begin(), v.end());
        return v;
    };
    const std::vector<QString> want = texts();
    const QByteArray swapped =
        renamedAsTheSchematicDoes(net, {QStringLiteral("RefdesChange \"UST1\" \"UST99\""),
                                        QStringLiteral("RefdesChange \"UST7\" \"UST1\""),
                                        QStringLiteral("RefdesChange \"UST99\" \"UST7\"")});
    ui.sink.clear();
    ASSERT_TRUE(buildOn(swapped, true, &said)) << said.toStdString();
    EXPECT_EQ(texts(), want);
    const QString logged = ui.sink.logLines().join(QLatin1Char('\n'));
    EXPECT_TRUE(logged.contains(QStringLiteral(u"строка написана для компонента с ID 101, а UST1 в схеме — «")))
        << logged.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral(u"компонент с этим ID теперь называется UST7: строка применена к нему")))
        << logged.toStdString();

    // No component holds the ID any more: refused, nothing written.
    QString gone = fromCp1251(swapped);
    gone.replace(QStringLiteral("(attr \"ID\" \"101\""), QStringLiteral("(attr \"ID\" \"109\""));
    const std::map<QString, QByteArray> before = generatedFiles(dir.path());
    EXPECT_FALSE(buildOn(toCp1251(gone), true, &said));
    const QString refused = ui.sink.logLines().join(QLatin1Char('\n'));
    EXPECT_TRUE(refused.contains(QStringLiteral(u"написана для компонента с ID 101, а UST1 в схеме — «")))
        << refused.toStdString();
    EXPECT_TRUE(refused.contains(QStringLiteral(u"компонента с ID 101 в схеме нет"))) << refused.toStdString();
    EXPECT_TRUE(generatedFiles(dir.path()) == before);

    // The name is kept, only the ID changed (no swap): the component may be
    // the same one with a new ID or another one given the name. Refused as
    // unproven, never offered to be dropped as removed: "OK" to every
    // question leaves the file as it is.
    QString renumbered = fromCp1251(net);
    renumbered.replace(QStringLiteral("(attr \"ID\" \"101\""), QStringLiteral("(attr \"ID\" \"111\""));
    const QByteArray file = test::readAll(ecoPath());
    ui.sink.clear();
    EXPECT_FALSE(buildOn(toCp1251(renumbered), true, &said));
    const QString unproven = said + QLatin1Char('\n') + ui.sink.logLines().join(QLatin1Char('\n'));
    EXPECT_TRUE(unproven.contains(QStringLiteral(u"компонента с ID 101 в схеме нет: схема удалила его или изменила ему ID")))
        << unproven.toStdString();
    EXPECT_FALSE(unproven.contains(QStringLiteral(u"схема больше не содержит"))) << unproven.toStdString();
    EXPECT_FALSE(unproven.contains(QStringLiteral(u"схема его удалила"))) << unproven.toStdString();
    EXPECT_TRUE(generatedFiles(dir.path()) == before);
    EXPECT_FALSE(okAtTheOffer(true));
    EXPECT_EQ(test::readAll(ecoPath()), file);
}

// The schematic took the file in whole and then set one value back to the
// one it held when the file was written: the other line proves the take-in,
// so the build refuses rather than silently put the file's value back, and
// writes nothing.
TEST_F(EcoSchematicValues, AValueTheSchematicSetBackAfterTakingTheFileInIsRefused) {
    QByteArray net;
    ASSERT_NO_FATAL_FAILURE(net = renumberingTakenIn());
    QString said;
    typeInto("UST1", PgDefault, QStringLiteral("301"));
    typeInto("UST7", PgMax, QStringLiteral("90000"));
    saveEco();
    build();
    QStringList eco;
    ASSERT_TRUE(readTextLines(ecoPath(), eco));
    const QByteArray whole = takenIn(net, eco);
    ASSERT_TRUE(buildOn(whole, true, &said)) << said.toStdString();
    const std::map<QString, QByteArray> before = generatedFiles(dir.path());
    QString back = fromCp1251(whole);
    setNetAttrAsEco(back, QStringLiteral("UST1"), QStringLiteral("DEFAULTSET"), QStringLiteral("300"));
    ui.sink.clear();
    EXPECT_FALSE(buildOn(toCp1251(back), true, &said));
    const QString logged = ui.sink.logLines().join(QLatin1Char('\n'));
    EXPECT_TRUE(logged.contains(QStringLiteral(u"«CompAttrModify \"UST1\" \"DEFAULTSET\" \"301\"»: схема приняла другие "
                                               u"строки этого файла")))
        << logged.toStdString();
    // The offer says what is true of the line: the schematic holds the value
    // as recorded, which it never took in or set back; not "changed".
    EXPECT_TRUE(said.contains(QStringLiteral(u"\"DEFAULTSET\" \"301\" (в схеме прежнее значение, как при записи файла: "
                                             u"схема эту строку не приняла или вернула значение)")))
        << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral(u"значение изменено после записи файла"))) << said.toStdString();
    EXPECT_TRUE(generatedFiles(dir.path()) == before);
}

// The schematic took in the program's renumbering and not the edit after it
// (the issue's partial take-in): the build offers to write the file again
// without what the schematic took in, "Отмена" the default (refused, nothing
// written). The edit holds the value it replaced, which beside the renamings
// taken in may be a value set back: said so, and asked about. "OK" at both
// leaves the file with the edit alone, and the build puts it on its
// parameter, every name as the schematic gives it.
TEST_F(EcoSchematicValues, APartialTakeInIsWrittenAgainWithoutWhatTheSchematicTookInWhenAsked) {
    typeInto("UST5", PgMax, QStringLiteral("900"));
    saveEco();
    build();
    // By the names the file gives: the schematic's names once it took them in.
    const Effective withFile = capture(true);
    QStringList eco;
    ASSERT_TRUE(readTextLines(ecoPath(), eco));
    const int edit = lastAttributeLine(eco);
    ASSERT_GT(edit, 0);
    ASSERT_TRUE(eco[edit - 1].contains(QStringLiteral("\"HIGHLIM\" \"900\""))) << eco[edit - 1].toStdString();
    const QByteArray net = takenIn(test::readAll(dir.filePath(QStringLiteral("demo.net"))), eco, edit);
    const QByteArray file = test::readAll(ecoPath());
    const std::map<QString, QByteArray> before = generatedFiles(dir.path());

    QString said;
    EXPECT_FALSE(buildOn(net, true, &said));
    EXPECT_TRUE(said.contains(QStringLiteral(u"схема уже приняла эти строки"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral(u"(схема уже приняла)"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral(u"ECO файл demo.eco: схема уже приняла этот ECO файл: ")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral(u"по файлу не узнать, приняла ли их схема: строка %1 «%2»")
                                  .arg(edit)
                                  .arg(eco[edit - 1].trimmed())))
        << said.toStdString();
    EXPECT_EQ(test::readAll(ecoPath()), file);
    EXPECT_TRUE(generatedFiles(dir.path()) == before);

    ASSERT_TRUE(okAtTheOffer(true)) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString() << "\n"
                                    << ui.sink.logLines().join(QLatin1Char('\n')).toStdString();
    ASSERT_GE(ui.dialogs.texts().size(), 2);
    EXPECT_TRUE(ui.dialogs.texts()[1].contains(QStringLiteral(u"Взять значения файла вместо значений схемы?")));
    QStringList left;
    ASSERT_TRUE(readTextLines(ecoPath(), left));
    EXPECT_EQ(ecoCommands(), QStringList{eco[edit - 1]});
    EXPECT_TRUE(left.contains(eco[edit - 2])) << "the edit's value record stays";
    EXPECT_EQ(left.last(), ecoEndMark());
    // Every parameter, the edit among them, as the build with the file made it.
    expectSame(capture(true), withFile);
}

// A component removed from the netlist's text as a schematic deletes it: its
// block and its pins on every net.
QByteArray withoutComponent(QByteArray net, const QByteArray& name) {
    const qsizetype at = net.indexOf("  (compInst \"" + name + "\"");
    EXPECT_GE(at, 0) << name.toStdString();
    if (at < 0) return net;
    qsizetype end = net.indexOf("\n  )", at) + 4;
    while (end < net.size() && (net[end] == '\r' || net[end] == '\n')) ++end;
    net.remove(at, end - at);
    for (qsizetype pin = net.indexOf("(node \"" + name + "\" "); pin >= 0; pin = net.indexOf("(node \"" + name + "\" ")) {
        const qsizetype from = net.lastIndexOf('\n', pin) + 1;
        net.remove(from, net.indexOf('\n', pin) + 1 - from);
    }
    return net;
}

// After the take-in (all but the edit) the schematic renames a parameter the
// file renamed (still the only holder of its ID) or removes one: the build's
// offer lists the renamings as settled, naming what the schematic did; "OK"
// leaves the file with the edit alone and the build puts it on its parameter,
// the renamed one keeping the schematic's name. When the ID is held twice,
// nothing is offered: refused, the edit named by its text, nothing written.
TEST_F(EcoSchematicValues, AParameterTheSchematicRenamedOrRemovedAfterATakeInIsNamedInTheOffer) {
    typeInto("UST5", PgMax, QStringLiteral("900"));
    saveEco();
    build();
    const Effective withFile = capture(true);
    QStringList eco;
    ASSERT_TRUE(readTextLines(ecoPath(), eco));
    const int edit = lastAttributeLine(eco);
    ASSERT_GT(edit, 0);
    const QByteArray taken = takenIn(test::readAll(dir.filePath(QStringLiteral("demo.net"))), eco, edit);
    const QByteArray file = test::readAll(ecoPath());
    // "UST8" is the name the file gives the netlist's UST7 (ID 107), "UST6" its UST8.
    ASSERT_TRUE(eco.contains(QStringLiteral("RefdesChange \"UST60007\" \"UST8\"")));
    ASSERT_TRUE(eco.contains(QStringLiteral("RefdesChange \"UST60008\" \"UST6\"")));
    const QByteArray renamed = renamedAsTheSchematicDoes(taken, {QStringLiteral("RefdesChange \"UST8\" \"UST18\"")});
    struct Case {
        const char* what;
        QByteArray net;
        const char* mark;  // empty: nothing offered
        const char* gone;  // the name the file gives the parameter the schematic renamed or removed
    };
    QByteArray twice = renamed;
    setNetAttr(twice, "UST1", "ID", "101", "107");
    const Case cases[] = {
        {"renamed", renamed, "схема сама переименовала этот компонент («Коэффициент усил», ID 107) в UST18", "UST8"},
        {"removed", withoutComponent(taken, "UST6"), "компонента «Время наработки» (ID 108", "UST6"},
        {"renamed, its ID held twice", twice, "", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        test::writeAll(ecoPath(), file);
        const std::map<QString, QByteArray> before = generatedFiles(dir.path());
        QString said;
        EXPECT_FALSE(buildOn(k.net, true, &said));
        EXPECT_TRUE(said.contains(QStringLiteral(u"ECO файл demo.eco: схема уже приняла этот ECO файл: ")))
            << said.toStdString();
        // The edit the schematic has not taken in, named by its text.
        EXPECT_TRUE(said.contains(QStringLiteral(u"строка %1 «%2»").arg(edit).arg(eco[edit - 1].trimmed())))
            << said.toStdString();
        EXPECT_EQ(test::readAll(ecoPath()), file);
        EXPECT_TRUE(generatedFiles(dir.path()) == before);
        if (!*k.mark) {
            EXPECT_FALSE(said.contains(QStringLiteral(u"Записать ECO файл заново без них?"))) << said.toStdString();
            EXPECT_TRUE(said.contains(QStringLiteral(u"а таких компонентов в схеме несколько"))) << said.toStdString();
            continue;
        }
        EXPECT_TRUE(said.contains(QString::fromUtf8(k.mark))) << said.toStdString();

        ASSERT_TRUE(okAtTheOffer(true)) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString() << "\n"
                                        << ui.sink.logLines().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(ecoCommands(), QStringList{eco[edit - 1]});
        // The log says which of the lines left out the schematic did otherwise.
        EXPECT_TRUE(ui.sink.logLines().join('\n').contains(QStringLiteral(u"ECO файл demo.eco: без строка ") ))
            << ui.sink.logLines().join('\n').toStdString();
        // Every other parameter as the build with the file made it; the
        // renamed one under the schematic's name, the removed one gone.
        Effective want = withFile;
        const QString text = want.params.at(QString::fromLatin1(k.gone));
        want.params.erase(QString::fromLatin1(k.gone));
        if (QByteArray(k.what) == "renamed") want.params[QStringLiteral("UST18")] = text;
        const Effective got = capture(true);
        if (QByteArray(k.what) == "renamed") {
            expectSame(got, want);
        } else {
            // Removing a parameter moves the addresses of others: the edit
            // is compared on its own parameter.
            const QString editOn = parseEcoLine(eco[edit - 1]).fields[0];
            EXPECT_EQ(got.params.size(), want.params.size());
            ASSERT_TRUE(got.params.count(editOn)) << editOn.toStdString();
            EXPECT_TRUE(got.params.at(editOn).contains(QStringLiteral(" hi=900 "))) << got.params.at(editOn).toStdString();
        }
    }
}

// After a take-in of all but the edit, the schematic swaps the edit's
// parameter's name with another's: the offer writes the edit again under
// the name its parameter has now (the schematic applies lines by name), so
// a schematic that then takes that file in puts it on its own parameter,
// and the build with the file excluded keeps it there. Declined, the
// refusal quotes the edit for its parameter and the name to put it under.
TEST_F(EcoSchematicValues, AKeptEditIsWrittenUnderTheNameTheSchematicGaveItsParameter) {
    int edit = 0;
    const QStringList eco = savedWithOneEdit(&edit);
    ASSERT_GT(edit, 0);
    const QString comp = parseEcoLine(eco[edit - 1]).fields[0];
    const QString other = comp == QStringLiteral("UST3") ? QStringLiteral("UST2") : QStringLiteral("UST3");
    // The parameters are told by their ID: the program's own numbering
    // names them after each build.
    const auto idOf = [](const QString& text) { return text.section(QStringLiteral(" id="), 1).section(QLatin1Char(' '), 0, 0); };
    const auto withId = [](const Effective& e, const QString& id) {
        for (const auto& [name, text] : e.params)
            if (text.contains(QStringLiteral(" id=%1 ").arg(id))) return text;
        return QString();
    };
    const Effective first = capture(true);
    const QString editedId = idOf(first.params.at(comp)), otherId = idOf(first.params.at(other));
    ASSERT_TRUE(first.params.at(comp).contains(QStringLiteral(" hi=900 ")));
    const QByteArray taken = takenIn(test::readAll(dir.filePath(QStringLiteral("demo.net"))), eco, edit);
    const QByteArray swapped = renamedAsTheSchematicDoes(
        taken, {QStringLiteral("RefdesChange \"%1\" \"UST99\"").arg(comp),
                QStringLiteral("RefdesChange \"%1\" \"%2\"").arg(other, comp),
                QStringLiteral("RefdesChange \"UST99\" \"%1\"").arg(other)});
    const QByteArray file = test::readAll(ecoPath());
    const std::map<QString, QByteArray> before = generatedFiles(dir.path());
    QString rewritten = eco[edit - 1];
    rewritten.replace(QStringLiteral("\"%1\"").arg(comp), QStringLiteral("\"%1\"").arg(other));

    QString said;
    EXPECT_FALSE(buildOn(swapped, true, &said));
    EXPECT_TRUE(said.contains(QStringLiteral(u"строка %1: %2 → %3").arg(edit).arg(eco[edit - 1].trimmed(), rewritten.trimmed())))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral(u"в схеме вносите ее под именем %1)").arg(other))) << said.toStdString();
    // Not every line left out was taken in: the question says so.
    EXPECT_TRUE(said.contains(QStringLiteral(u"схема уже приняла эти строки или сама переименовала или удалила их "
                                             u"компоненты")))
        << said.toStdString();
    EXPECT_EQ(test::readAll(ecoPath()), file);
    EXPECT_TRUE(generatedFiles(dir.path()) == before);

    ASSERT_TRUE(okAtTheOffer(true)) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ecoCommands(), QStringList{rewritten});
    QStringList left;
    ASSERT_TRUE(readTextLines(ecoPath(), left));
    // The section comment above the edit names its parameter's name now too.
    EXPECT_TRUE(left.contains(QStringLiteral(";  %1 ----------------------").arg(other))) << left.join('\n').toStdString();
    EXPECT_FALSE(left.contains(QStringLiteral(";  %1 ----------------------").arg(comp))) << left.join('\n').toStdString();
    EXPECT_EQ(withId(capture(true), editedId), withId(first, editedId));
    EXPECT_EQ(withId(capture(true), otherId), withId(first, otherId));

    // The schematic takes that file in; the file excluded, the edit stays
    // on its parameter and the other keeps its own limit.
    ASSERT_TRUE(buildOn(takenIn(swapped, left), false, &said)) << said.toStdString();
    const Effective got = capture(true);
    EXPECT_EQ(withId(got, editedId), withId(first, editedId));
    EXPECT_EQ(withId(got, otherId), withId(first, otherId));
}

// A line without a record before a renaming the schematic took in is that
// renamed parameter's: the offer writes the file again without the renaming
// and its record, and the line goes under the name the parameter has now,
// never left under the old name the schematic gave another parameter since.
TEST_F(EcoSchematicValues, ALineBeforeARenamingTakenInGoesUnderItsParametersNameNow) {
    const auto defOf = [](const QString& text) { return text.section(QStringLiteral(" def="), 1).section(QLatin1Char(' '), 0, 0); };
    const QString renamedDef = defOf(original.params.at(QStringLiteral("UST3")));
    const QString reusedDef = defOf(original.params.at(QStringLiteral("UST5")));
    ASSERT_NE(renamedDef, QStringLiteral("1"));
    const QStringList eco = {
        ecoHeaderMark(),
        QStringLiteral("CompAttrModify \"UST3\" \"DEFAULTSET\" \"1\""),
        ecoIdentityMark(QStringLiteral("UST3"), {{QStringLiteral("ID"), QStringLiteral("103")}}),
        QStringLiteral("RefdesChange \"UST3\" \"UST13\""),
        ecoEndMark(),
    };
    ASSERT_TRUE(writeTextLines(ecoPath(), eco));
    projectFileState().ProjectFileList << QString();
    // The schematic took the renaming in and gave the freed name to UST5.
    const QByteArray net = renamedAsTheSchematicDoes(
        test::readAll(dir.filePath(QStringLiteral("demo.net"))),
        {QStringLiteral("RefdesChange \"UST3\" \"UST13\""), QStringLiteral("RefdesChange \"UST5\" \"UST3\"")});
    QString said;
    EXPECT_FALSE(buildOn(net, true, &said)) << said.toStdString();
    // The record gives no description: the component is said by its ID.
    const QString told = said + ui.sink.logLines().join('\n');
    EXPECT_TRUE(told.contains(QStringLiteral(u"написана для компонента (ID 103)"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral(u"«»"))) << told.toStdString();
    ASSERT_TRUE(okAtTheOffer()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ecoCommands(), QStringList{QStringLiteral("CompAttrModify \"UST13\" \"DEFAULTSET\" \"1\"")});
    const Effective got = capture(true);
    EXPECT_EQ(defOf(got.params.at(QStringLiteral("UST13"))), QStringLiteral("1"));
    EXPECT_EQ(defOf(got.params.at(QStringLiteral("UST3"))), reusedDef);
}

// After a take-in of all but the edit, the schematic removes the edit's
// parameter: the take-in offer says the edit stays and the build asks about
// it next (not that it applies it); taken, the next offer names it, and
// declined, the refusal says how to have the offer again and that the
// edit's component is gone, its change with nowhere to go (no exclusion
// advised).
TEST_F(EcoSchematicValues, AKeptEditWhoseParameterTheSchematicRemovedIsAskedAboutNotApplied) {
    int edit = 0;
    const QStringList eco = savedWithOneEdit(&edit);
    ASSERT_GT(edit, 0);
    const QByteArray comp = parseEcoLine(eco[edit - 1]).fields[0].toLatin1();
    const QByteArray net = withoutComponent(takenIn(test::readAll(dir.filePath(QStringLiteral("demo.net"))), eco, edit),
                                            comp.constData());
    const QByteArray file = test::readAll(ecoPath());
    QString said;
    EXPECT_FALSE(buildOn(net, true, &said));
    EXPECT_TRUE(said.contains(QStringLiteral(u"строки, компонента которых в схеме больше нет (1), останутся, и сборка "
                                             u"спросит о них следующим вопросом: строка %1 «%2»")
                                  .arg(edit)
                                  .arg(eco[edit - 1].trimmed())))
        << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral(u"сборка применит их"))) << said.toStdString();
    EXPECT_EQ(test::readAll(ecoPath()), file);

    EXPECT_FALSE(okAtTheOffer());
    const QStringList asked = ui.dialogs.texts();
    ASSERT_GE(asked.size(), 2);
    // (Numbered as the file written again holds it.)
    EXPECT_TRUE(asked.last().contains(QStringLiteral(u"Компонентов этих его строк (1) в схеме больше нет: строка ")))
        << asked.last().toStdString();
    EXPECT_TRUE(asked.last().contains(QStringLiteral(u"«%1»").arg(eco[edit - 1].trimmed()))) << asked.last().toStdString();
    EXPECT_FALSE(asked.last().contains(QStringLiteral(u"сключите"))) << asked.last().toStdString();
    EXPECT_TRUE(asked.last().contains(QStringLiteral(u"Записать ECO файл заново без строк, которые не применимы к "
                                                     u"схеме: соберите проект снова в окне программы")))
        << asked.last().toStdString();
    EXPECT_EQ(ecoCommands(), QStringList{eco[edit - 1]});
}

// The schematic took the whole file in and then changed the edit's value:
// the take-in offer says the line stays as a value the schematic changed,
// naming both values, and that the build asks about it next (not that it
// applies it); declined, the refusal says the same, with how to exclude the
// file and how to have the offer again. Taken, the offer leads to the
// changed-value question; declined, its refusal carries both how-tos too.
// Nothing is written until both offers are taken.
TEST_F(EcoSchematicValues, ALineTakenInAndThenChangedIsSaidAsChangedNotAsNotTakenIn) {
    int edit = 0;
    const QStringList eco = savedWithOneEdit(&edit);
    ASSERT_GT(edit, 0);
    const QString comp = parseEcoLine(eco[edit - 1]).fields[0];
    QString net = fromCp1251(takenIn(test::readAll(dir.filePath(QStringLiteral("demo.net"))), eco));
    setNetAttrAsEco(net, comp, QStringLiteral("HIGHLIM"), QStringLiteral("901"));
    const QByteArray file = test::readAll(ecoPath());
    const std::map<QString, QByteArray> before = generatedFiles(dir.path());
    const QString changed = QStringLiteral(u"строка %1: «%2»: схема изменила HIGHLIM компонента %3 после того, как файл "
                                           u"был записан: в файле «900», в схеме «901»")
                                .arg(edit)
                                .arg(eco[edit - 1].trimmed(), comp);
    const QString exclusionHow = QStringLiteral(u"Исключить ECO файл из проекта: Проект → «Просмотреть проект», строка "
                                                u"*.eco, клавиша Delete");
    const QString offerHow = QStringLiteral(u"соберите проект снова в окне программы (Проект → «Собрать все», Ctrl+R) "
                                            u"и ответьте «OK» на вопрос сборки.");

    QString said;
    EXPECT_FALSE(buildOn(toCp1251(net), true, &said));
    QStringList asked = ui.dialogs.texts();
    ASSERT_EQ(asked.size(), 2) << said.toStdString();
    EXPECT_TRUE(asked[0].contains(QStringLiteral(u"схема уже приняла эти строки"))) << asked[0].toStdString();
    EXPECT_TRUE(asked[0].contains(QStringLiteral(u"строки, значения которых схема изменила после записи файла (1), "
                                                 u"останутся, и сборка спросит о них следующим вопросом: ") +
                                  changed))
        << asked[0].toStdString();
    EXPECT_TRUE(asked[1].contains(QStringLiteral(u"Схема изменила значения его строк после записи файла (строк: 1): ") +
                                  changed))
        << asked[1].toStdString();
    EXPECT_TRUE(asked[1].contains(exclusionHow)) << asked[1].toStdString();
    EXPECT_TRUE(asked[1].contains(offerHow)) << asked[1].toStdString();
    for (const QString& text : asked) {
        EXPECT_FALSE(text.contains(QStringLiteral(u"еще не приняла"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral(u"сборка применит"))) << text.toStdString();
    }
    EXPECT_EQ(test::readAll(ecoPath()), file);
    EXPECT_TRUE(generatedFiles(dir.path()) == before);

    // The first offer taken, the second declined: the file keeps the changed
    // line alone, and the refusal says how on.
    ui.dialogs.clear();
    ui.dialogs.queue(id::Ok);
    N29Click();
    EXPECT_FALSE(ProjectBuilt());
    asked = ui.dialogs.texts();
    ASSERT_EQ(asked.size(), 3) << asked.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(asked[1].contains(QStringLiteral(u"(в схеме значение изменено после записи файла)")))
        << asked[1].toStdString();
    EXPECT_TRUE(asked[2].startsWith(QStringLiteral(u"ECO файл demo.eco: схема изменила значения, которые задает этот "
                                                   u"файл, после того как он был записан (строк: 1)")))
        << asked[2].toStdString();
    EXPECT_TRUE(asked[2].contains(exclusionHow)) << asked[2].toStdString();
    EXPECT_TRUE(asked[2].contains(QStringLiteral(u"Записать ECO файл заново без этих строк (останутся значения схемы): ") +
                                  offerHow))
        << asked[2].toStdString();
    QStringList left;
    ASSERT_TRUE(readTextLines(ecoPath(), left));
    EXPECT_EQ(left.filter(QRegularExpression(QStringLiteral("^(RefdesChange|CompAttr)"))), QStringList{eco[edit - 1]});
    EXPECT_TRUE(generatedFiles(dir.path()) == before);

    // The second offer taken: the schematic's value stands.
    ui.dialogs.clear();
    ui.dialogs.queue(id::Ok);
    N29Click();
    ASSERT_TRUE(ProjectBuilt()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(model().TblParam[std::size_t(rowOf(comp))].HIGHLIM, 901);
}

// The schematic took in all but one line and then changed a value it took
// in: after the first offer (and "OK" at its question about the line as the
// file recorded it), the changed-value refusal names the line it never took
// in and says excluding the file loses it, and advises exclusion nowhere
// (following that advice lost the edit with success told).
TEST_F(EcoSchematicValues, TheChangedValueRefusalNamesALineNotTakenInAndAdvisesNoExclusion) {
    typeInto("UST1", PgHelp, QStringLiteral("help one"));
    int edit = 0;
    const QStringList eco = savedWithOneEdit(&edit);
    const int help = attributeLineWith(eco, QStringLiteral("\"help one\""));
    ASSERT_GT(help, 0);
    const QString comp = parseEcoLine(eco[edit - 1]).fields[0];
    QString net = fromCp1251(takenIn(test::readAll(dir.filePath(QStringLiteral("demo.net"))), eco, help));
    setNetAttrAsEco(net, comp, QStringLiteral("HIGHLIM"), QStringLiteral("901"));
    QString said;
    ui.dialogs.clear();
    test::writeAll(dir.filePath(QStringLiteral("demo.net")), toCp1251(net));
    ui.dialogs.queue(id::Ok);  // the take-in offer
    ui.dialogs.queue(id::Ok);  // the value as recorded: the file's; the changed-value offer: Отмена
    N29Click();
    ASSERT_FALSE(ProjectBuilt());
    const QStringList asked = ui.dialogs.texts();
    ASSERT_EQ(asked.size(), 4) << asked.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(asked[1].contains(QStringLiteral(u"Взять значения файла вместо значений схемы?"))) << asked[1].toStdString();
    // The third question counts the file's one change, its record apart.
    EXPECT_TRUE(asked[2].contains(QStringLiteral(u"после того как файл был записан (1, и записи программы «;#» к ним: "
                                                 u"1):")))
        << asked[2].toStdString();
    const QString& refusal = asked[3];
    EXPECT_TRUE(refusal.contains(QStringLiteral(u"Значений этих его строк в схеме нет (1): строка ")))
        << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("help one"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral(u"исключенный из проекта, файл их не применит"))) << refusal.toStdString();
    EXPECT_FALSE(refusal.contains(QStringLiteral(u"если схема приняла его целиком"))) << refusal.toStdString();
    EXPECT_FALSE(refusal.contains(QStringLiteral(u"Исключить ECO файл из проекта:"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral(u"Записать ECO файл заново без этих строк"))) << refusal.toStdString();
}

// The take-in offer names `line` as one whose value the schematic holds as
// the file recorded it (never as one the build applies), and the question
// after it asks whether to take the file's value.
void expectSetBackAsked(const QStringList& asked, const QString& line) {
    EXPECT_TRUE(asked[0].contains(QStringLiteral(u"строки, в которых в схеме прежнее значение, как при записи файла "
                                                 u"(1): схема их не приняла или вернула значение")))
        << asked[0].toStdString();
    EXPECT_TRUE(asked[0].contains(line)) << asked[0].toStdString();
    EXPECT_FALSE(asked[0].contains(QStringLiteral(u"сборка применит"))) << asked[0].toStdString();
    EXPECT_TRUE(asked[1].contains(QStringLiteral(u"Взять значения файла вместо значений схемы?"))) << asked[1].toStdString();
    EXPECT_TRUE(asked[1].contains(line)) << asked[1].toStdString();
}

// The schematic took the file in whole and then set a value back to the one
// the file recorded: taken in and set back, or never taken in, nothing
// tells. The offer says so, and after its "OK" the build asks before the
// file loses the lines that show it; "Отмена" (the default) writes and
// applies nothing, "OK" applies the file's value on the user's word.
TEST_F(EcoSchematicValues, AValueSetBackAfterAWholeTakeInIsAskedAboutNotAppliedSilently) {
    typeInto("UST1", PgDefault, QStringLiteral("301"));
    int edit = 0;
    const QStringList eco = savedWithOneEdit(&edit);
    const int back = attributeLineWith(eco, QStringLiteral("\"301\""));
    ASSERT_GT(back, 0);
    const QString comp = parseEcoLine(eco[back - 1]).fields[0];
    QString net = fromCp1251(takenIn(test::readAll(dir.filePath(QStringLiteral("demo.net"))), eco));
    setNetAttrAsEco(net, comp, QStringLiteral("DEFAULTSET"), QStringLiteral("300"));
    const QByteArray file = test::readAll(ecoPath());
    const std::map<QString, QByteArray> before = generatedFiles(dir.path());
    test::writeAll(dir.filePath(QStringLiteral("demo.net")), toCp1251(net));
    const QString line = QStringLiteral(u"строка %1: %2").arg(back).arg(eco[back - 1].trimmed());

    for (const bool apply : {false, true}) {
        SCOPED_TRACE(apply ? "applied" : "declined");
        ui.dialogs.clear();
        ui.dialogs.queue(id::Ok);  // the take-in offer
        ui.dialogs.queue(apply ? id::Ok : id::Cancel);
        N29Click();
        const QStringList asked = ui.dialogs.texts();
        ASSERT_GE(asked.size(), 2) << asked.join(QLatin1Char('|')).toStdString();
        expectSetBackAsked(asked, line);
        if (!apply) {
            EXPECT_FALSE(ProjectBuilt());
            ASSERT_EQ(asked.size(), 3);
            EXPECT_TRUE(asked[2].startsWith(QStringLiteral(u"ECO файл demo.eco не изменен, проект не собран")))
                << asked[2].toStdString();
            EXPECT_EQ(test::readAll(ecoPath()), file);
            EXPECT_TRUE(generatedFiles(dir.path()) == before);
        } else {
            ASSERT_TRUE(ProjectBuilt()) << asked.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(model().TblParam[std::size_t(rowOf(comp))].DEFAULTSET, 301);
        }
    }
}

// An ID edit of a parameter the same file renumbers («Ток ограничения», the
// netlist's UST4, ID 104, named UST2 by the file and given ID 150 by it),
// beside a limit edit. The ID line is for that parameter whatever name the
// schematic gives it: a schematic holding 150 on it has taken the line in,
// and is never told it changed the ID, nor advised to put 150 on the
// parameter now named UST4. Taken in whole (and then renamed by the
// schematic) the file is offered for dropping; taken in but the limit, the
// offer keeps the limit, and OK builds every edit on its parameter.
TEST_F(EcoSchematicValues, AnIdEditOfARenumberedParameterIsSeenTakenIn) {
    const int row = rowOf(QStringLiteral("UST4"));
    ASSERT_GE(row, 0);
    ASSERT_EQ(model().TblParam[std::size_t(row)].ID, 104);
    model().TblParam[std::size_t(row)].ID = 150;
    typeInto("UST4", PgMax, QStringLiteral("900"));
    saveEco();
    build();
    const Effective withFile = capture(true);
    const auto highOf = [](std::int32_t id) {
        for (const TParam& p : model().TblParam)
            if (p.ID == id) return std::optional<decltype(p.HIGHLIM)>(p.HIGHLIM);
        return std::optional<decltype(TParam::HIGHLIM)>();
    };
    const auto limitBuilt = highOf(150), speedHigh = highOf(101);
    ASSERT_TRUE(limitBuilt && speedHigh);
    QStringList eco;
    ASSERT_TRUE(readTextLines(ecoPath(), eco));
    const int idLine = attributeLineWith(eco, QStringLiteral("\"ID\" \"150\""));
    const int limit = attributeLineWith(eco, QStringLiteral("\"HIGHLIM\""));
    ASSERT_GT(idLine, 0);
    ASSERT_GT(limit, 0);
    ASSERT_EQ(parseEcoLine(eco[idLine - 1]).fields[0], QStringLiteral("UST2"));
    // The ID line records what else its parameter is: once the schematic
    // takes 150 in, it may give the freed 104 to another parameter.
    EXPECT_EQ(eco[idLine - 2], QStringLiteral(u";# was \"UST2\" \"ID\" \"104\" \"VALUE\" \"Ток ограничения\" \"IDGR\" "
                                              u"\"1\" \"IDPRM\" \"4\""));
    const QByteArray net = test::readAll(dir.filePath(QStringLiteral("demo.net")));
    const QByteArray file = test::readAll(ecoPath());
    const QByteArray whole = takenIn(net, eco);
    // The schematic, having taken the ID line in, gives the freed ID 104 to
    // «Задание скорости» (UST1): the limit stays with «Ток ограничения»
    // (ID 150, its record's description and numbers), and UST1 is neither
    // its parameter nor a rival.
    const auto freedReused = [](const QByteArray& n) {
        QString text = fromCp1251(n);
        setNetAttrAsEco(text, QStringLiteral("UST1"), QStringLiteral("ID"), QStringLiteral("104"));
        return toCp1251(text);
    };
    struct Case {
        const char* what;
        QByteArray net;
        const char* mark;  // in the offer
        bool limitLeft = false;
    };
    const Case cases[] = {
        {"taken in whole", whole, "изменения этих строк не теряются"},
        {"taken in whole, renamed since", renamedAsTheSchematicDoes(whole, {QStringLiteral("RefdesChange \"UST2\" \"UST12\"")}),
         "схема сама переименовала этот компонент («Ток ограничения», ID 150) в UST12"},
        {"taken in whole, the freed ID given to another", freedReused(whole), "изменения этих строк не теряются"},
        {"taken in but the limit", takenIn(net, eco, limit), "перед записью сборка спросит, применить ли их", true},
        {"taken in but the limit, the freed ID given to another", freedReused(takenIn(net, eco, limit)),
         "перед записью сборка спросит, применить ли их", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        test::writeAll(ecoPath(), file);
        const std::map<QString, QByteArray> before = generatedFiles(dir.path());
        QString said;
        EXPECT_FALSE(buildOn(k.net, true, &said));
        EXPECT_TRUE(said.contains(QStringLiteral(u"ECO файл demo.eco: схема уже приняла"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral(u"Записать ECO файл заново без них?"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromUtf8(k.mark))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral(u"схема изменила ID"))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral(u"сборка не может"))) << said.toStdString();
        EXPECT_EQ(test::readAll(ecoPath()), file);
        EXPECT_TRUE(generatedFiles(dir.path()) == before);
        EXPECT_FALSE(said.contains(QStringLiteral(u"несколько"))) << said.toStdString();
        if (!k.limitLeft) {
            // Every line is in the schematic, on its parameter whatever its name now.
            EXPECT_FALSE(said.contains(QStringLiteral(u"еще не приняла"))) << said.toStdString();
            EXPECT_FALSE(said.contains(QStringLiteral(u"(частично)"))) << said.toStdString();
            continue;
        }
        // The limit, taken in by nothing, stays, asked about, and applies.
        ui.dialogs.clear();
        ui.dialogs.queue(id::Ok);
        ui.dialogs.queue(id::Ok);
        if (detectCloseChanges(model()).params) ui.dialogs.queue(id::No);
        N29Click();
        ASSERT_TRUE(ProjectBuilt()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(ecoCommands(), QStringList{eco[limit - 1]});
        if (k.net == freedReused(takenIn(net, eco, limit))) {
            // The limit on «Ток ограничения», none on «Задание скорости».
            EXPECT_EQ(highOf(150), limitBuilt);
            EXPECT_EQ(highOf(104), speedHigh);
            continue;
        }
        expectSame(capture(true), withFile);
    }
    // Excluded, the schematic's netlist holds both edits on their parameter.
    expectSame(builtWithout(whole, "excluded"), withFile);
}

// A value the schematic set back after taking the file in is asked about
// whatever else the file holds: the take-in offer names it as set back or
// not taken in (never as a line the build applies) and, after "OK", asks
// before anything is written; "Отмена" writes and applies nothing, "OK"
// applies the file's value and the rest goes on as before. The renamings
// the schematic took in show the take-in where no value line does (the
// edit changed since, or its parameter removed). A renaming whose parameter
// has its name before the file beside them (not taken in, or its old name
// given back) is asked about with the value, never applied unasked.
TEST_F(EcoSchematicValues, AValueSetBackIsAskedAboutWhateverElseTheFileHolds) {
    typeInto("UST1", PgDefault, QStringLiteral("301"));
    typeInto("UST8", PgHelp, QStringLiteral("help six"));  // a parameter the schematic may remove
    int edit = 0;
    const QStringList eco = savedWithOneEdit(&edit);
    edit = attributeLineWith(eco, QStringLiteral("\"900\""));
    ASSERT_GT(edit, 0);
    const int back = attributeLineWith(eco, QStringLiteral("\"301\""));
    ASSERT_GT(back, 0);
    const QString backComp = parseEcoLine(eco[back - 1]).fields[0];
    const QString editComp = parseEcoLine(eco[edit - 1]).fields[0];
    const int help = attributeLineWith(eco, QStringLiteral("\"help six\""));
    ASSERT_GT(help, 0);
    const QString helpComp = parseEcoLine(eco[help - 1]).fields[0];  // the name the file gives it
    const QByteArray original = test::readAll(dir.filePath(QStringLiteral("demo.net")));
    const QByteArray file = test::readAll(ecoPath());
    const QString backLine = QStringLiteral(u"строка %1: %2").arg(back).arg(eco[back - 1].trimmed());
    // The file without the renamings of the TEK parameters (a cycle of
    // their own), as a schematic that took in only the others has it.
    QStringList noTek = eco;
    QString tekRename;
    for (QString& l : noTek) {
        const EcoLine e = parseEcoLine(l);
        if (e.kind != EcoLine::Kind::Rename || !e.fields[0].startsWith(QStringLiteral("TEK"))) continue;
        if (tekRename.isEmpty()) tekRename = l.trimmed();
        l.clear();
    }
    ASSERT_FALSE(tekRename.isEmpty()) << eco.join('\n').toStdString();
    const auto setBack = [&](QByteArray net) {
        QString text = fromCp1251(net);
        setNetAttrAsEco(text, backComp, QStringLiteral("DEFAULTSET"), QStringLiteral("300"));
        return text;
    };
    const QString whole = setBack(takenIn(original, eco));
    // No value line as the file sets it left: the edit changed since, and
    // the help either changed too or gone with its parameter.
    QString changed = whole;
    setNetAttrAsEco(changed, editComp, QStringLiteral("HIGHLIM"), QStringLiteral("901"));
    const QString editChanged = changed;
    setNetAttrAsEco(changed, helpComp, QStringLiteral("OFSHLP"), QStringLiteral("help six, schematic"));
    struct Case {
        const char* what;
        QByteArray net;
        int followUps;  // questions after the set-back one that "OK" answers (-1: names asked too)
        int editHigh;   // the edit's limit once built
        bool removed;   // the help's parameter gone
    };
    const Case cases[] = {
        {"nothing else", toCp1251(whole), 0, 900, false},
        {"a value the schematic changed", toCp1251(changed), 1, 901, false},
        {"an edited parameter removed", withoutComponent(toCp1251(editChanged), helpComp.toLatin1()), 1, 901, true},
        {"a renaming not taken in", toCp1251(setBack(takenIn(original, noTek))), -1, 900, false},
    };
    for (const Case& k : cases) {
        for (const bool apply : {false, true}) {
            SCOPED_TRACE(std::string(k.what) + (apply ? ", applied" : ", declined"));
            test::writeAll(ecoPath(), file);
            test::writeAll(dir.filePath(QStringLiteral("demo.net")), k.net);
            const std::map<QString, QByteArray> before = generatedFiles(dir.path());
            ui.dialogs.clear();
            ui.dialogs.queue(id::Ok);  // the take-in offer
            ui.dialogs.queue(apply ? id::Ok : id::Cancel);
            for (int q = 0; q < k.followUps; ++q) ui.dialogs.queue(id::Ok);
            N29Click();
            const QStringList asked = ui.dialogs.texts();
            const QString all = asked.join(QLatin1Char('|'));
            ASSERT_FALSE(asked.isEmpty());
            ASSERT_GE(asked.size(), 2) << all.toStdString();
            if (k.followUps < 0) {
                EXPECT_TRUE(asked[0].contains(QStringLiteral(u"строки, в которых в схеме прежнее значение или имя, как при "
                                                             u"записи файла (")))
                    << asked[0].toStdString();
                EXPECT_TRUE(asked[0].contains(tekRename)) << asked[0].toStdString();
                EXPECT_FALSE(asked[0].contains(QStringLiteral(u"сборка применит"))) << asked[0].toStdString();
                EXPECT_TRUE(asked[1].contains(QStringLiteral(u"Взять значения и имена файла вместо значений и имен схемы?")))
                    << asked[1].toStdString();
                EXPECT_TRUE(asked[1].contains(tekRename)) << asked[1].toStdString();
            } else {
                expectSetBackAsked(asked, backLine);
            }
            if (!apply) {
                EXPECT_FALSE(ProjectBuilt());
                ASSERT_EQ(asked.size(), 3) << all.toStdString();
                EXPECT_TRUE(asked[2].startsWith(QStringLiteral(u"ECO файл demo.eco не изменен, проект не собран")))
                    << asked[2].toStdString();
                EXPECT_EQ(test::readAll(ecoPath()), file);
                EXPECT_TRUE(generatedFiles(dir.path()) == before);
                continue;
            }
            ASSERT_TRUE(ProjectBuilt()) << all.toStdString() << "\n" << ui.sink.logLines().join('\n').toStdString();
            // (A parameter removed leaves a gap in the numbering: told after the build.)
            if (!k.removed) EXPECT_EQ(asked.size(), 2 + std::max(k.followUps, 0)) << all.toStdString();
            EXPECT_EQ(model().TblParam[std::size_t(rowOf(backComp))].DEFAULTSET, 301);
            EXPECT_EQ(model().TblParam[std::size_t(rowOf(editComp))].HIGHLIM, k.editHigh);
            const bool hasHelp = std::any_of(model().TblParam.begin(), model().TblParam.end(),
                                             [&](const TParam& p) { return p.Name == helpComp; });
            EXPECT_EQ(hasHelp, !k.removed);
        }
    }
}

// The program's file for a user's renaming of «Время наработки» to a new
// name (UST8 → UST18 through UST60008) and a limit edit of UST4.
QStringList userRenamingFile() {
    return {
        ecoHeaderMark(),
        QStringLiteral(u";# id \"UST8\" \"VALUE\" \"Время наработки\" \"ID\" \"108\" \"IDGR\" \"1\" \"IDPRM\" \"10\""),
        QStringLiteral("RefdesChange \"UST8\" \"UST60008\""),
        QStringLiteral(";  ----------------------"),
        QStringLiteral("RefdesChange \"UST60008\" \"UST18\""),
        QStringLiteral(";  ----------------------"),
        QStringLiteral(";  UST4 ----------------------"),
        QStringLiteral(";# was \"UST4\" \"HIGHLIM\" \"200\" \"ID\" \"104\""),
        QStringLiteral("CompAttrModify \"UST4\" \"HIGHLIM\" \"250\""),
        ecoEndMark(),
    };
}

// The schematic took in only a value line of a file that also renames a
// parameter, then changed that value: the changed-value refusal names the
// renaming it lacks, says the file excluded would not apply it, and advises
// no exclusion (excluded as it advised, the renaming was lost with
// "Проект собран"). Its own way on, the file written again without the
// changed line, keeps the renaming.
TEST_F(EcoSchematicValues, TheChangedValueRefusalNamesARenamingNotTakenInAndAdvisesNoExclusion) {
    const QStringList file = userRenamingFile();
    test::writeAll(ecoPath(), toCp1251(file.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    for (QStringList& list = projectFileState().ProjectFileList; list.size() < 3;) list << QString();
    QString net = fromCp1251(test::readAll(dir.filePath(QStringLiteral("demo.net"))));
    ASSERT_TRUE(net.contains(QStringLiteral(u"Время наработки")));
    setNetAttrAsEco(net, QStringLiteral("UST4"), QStringLiteral("HIGHLIM"), QStringLiteral("300"));
    const QByteArray bytes = test::readAll(ecoPath());
    const std::map<QString, QByteArray> before = generatedFiles(dir.path());
    QString said;
    EXPECT_FALSE(buildOn(toCp1251(net), true, &said)) << said.toStdString();
    ASSERT_FALSE(ui.dialogs.texts().isEmpty()) << ui.sink.logLines().join('\n').toStdString();
    const QString refusal = ui.dialogs.texts().last();
    EXPECT_TRUE(refusal.contains(QStringLiteral(u"Переименований этих его строк в схеме нет (2): строка 3 "
                                                u"«RefdesChange \"UST8\" \"UST60008\"» (переименование «Время наработки» "
                                                u"(UST8, ID 108) в UST18); строка 5 «RefdesChange \"UST60008\" \"UST18\"»")))
        << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral(u"исключенный из проекта, файл их не применит"))) << refusal.toStdString();
    EXPECT_FALSE(refusal.contains(QStringLiteral(u"сключите"))) << refusal.toStdString();
    EXPECT_FALSE(refusal.contains(QStringLiteral(u"Исключить ECO файл из проекта:"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral(u"Записать ECO файл заново без этих строк"))) << refusal.toStdString();
    EXPECT_EQ(test::readAll(ecoPath()), bytes);
    EXPECT_TRUE(generatedFiles(dir.path()) == before);

    ASSERT_TRUE(okAtTheOffer()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    // The netlist's UST8 built as the renaming names it.
    QStringList names;
    for (const TParam& p : model().TblParam) names << p.Name + QLatin1Char('=') + netlistCompName(p.CompIndex);
    EXPECT_TRUE(names.contains(QStringLiteral("UST18=UST8"))) << names.join(' ').toStdString();
    EXPECT_EQ(model().TblParam[std::size_t(rowOf(QStringLiteral("UST4")))].HIGHLIM, 300);
    // The section of the line left out goes with it.
    QStringList left;
    ASSERT_TRUE(readTextLines(ecoPath(), left));
    EXPECT_FALSE(left.contains(QStringLiteral(";  UST4 ----------------------"))) << left.join('\n').toStdString();
    EXPECT_EQ(ecoCommands(), (QStringList{file[2], file[4]}));
}

// A user's renaming to a new name (UST8 → UST18 through UST60008) and a
// limit edit, as the schematic may hold them. Taken in whole, the renaming
// (which the build follows by ID and would leave as it is) shows the take-in:
// the limit set back is asked about, never applied over the schematic's
// value. Taken in only up to the temporary name, the rest of the chain is
// named as not taken in and no exclusion is advised; built without the file,
// the temporary name is warned of in the log.
TEST_F(EcoSchematicValues, ARenamingToANewNameIsToldTakenInWhateverTheBuildFollows) {
    const QStringList file = userRenamingFile();
    const QByteArray bytes = toCp1251(file.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    test::writeAll(ecoPath(), bytes);
    for (QStringList& list = projectFileState().ProjectFileList; list.size() < 3;) list << QString();
    const QByteArray original = test::readAll(dir.filePath(QStringLiteral("demo.net")));
    const auto withLimit = [](const QByteArray& net, const char* limit) {
        QString text = fromCp1251(net);
        setNetAttrAsEco(text, QStringLiteral("UST4"), QStringLiteral("HIGHLIM"), QString::fromLatin1(limit));
        return toCp1251(text);
    };
    const QByteArray setBack = withLimit(takenIn(original, file), "200");
    const QByteArray halfTaken = withLimit(takenIn(original, file, 5), "300");
    const std::map<QString, QByteArray> before = generatedFiles(dir.path());
    {
        SCOPED_TRACE("taken in whole, the limit set back");
        QString said;
        EXPECT_FALSE(buildOn(setBack, true, &said)) << said.toStdString();
        // The renamings the schematic holds are the take-in's proof: the
        // take-in offer, naming the line as set back.
        EXPECT_TRUE(said.contains(QStringLiteral(u"строки, в которых в схеме прежнее значение, как при записи файла (1): "
                                                 u"схема их не приняла или вернула значение, и какое из двух, не узнать; "
                                                 u"они останутся, и перед записью сборка спросит, применить ли их: "
                                                 u"строка 9: CompAttrModify \"UST4\" \"HIGHLIM\" \"250\"")))
            << said.toStdString();
        EXPECT_EQ(test::readAll(ecoPath()), bytes);
        EXPECT_TRUE(generatedFiles(dir.path()) == before);
    }
    {
        SCOPED_TRACE("the first renaming only, the limit changed");
        QString said;
        EXPECT_FALSE(buildOn(halfTaken, true, &said)) << said.toStdString();
        const QString refusal = ui.dialogs.texts().value(ui.dialogs.texts().size() - 1);
        EXPECT_TRUE(refusal.contains(QStringLiteral(u"Переименований этих его строк в схеме нет (1): строка 5 "
                                                    u"«RefdesChange \"UST60008\" \"UST18\"» (переименование «Время "
                                                    u"наработки» (UST60008, ID 108) в UST18)")))
            << refusal.toStdString();
        EXPECT_FALSE(refusal.contains(QStringLiteral(u"сключите"))) << refusal.toStdString();
        EXPECT_EQ(test::readAll(ecoPath()), bytes);
        EXPECT_TRUE(generatedFiles(dir.path()) == before);
    }
    {
        SCOPED_TRACE("the first renaming only, built without the file");
        ui.sink.clear();
        QString said;
        EXPECT_TRUE(buildOn(halfTaken, false, &said)) << said.toStdString();
        EXPECT_FALSE(ui.sink.logLines().filter(QStringLiteral(u"Предупреждение: параметр UST60008 («Время наработки», "
                                                              u"ID 108) назван как временное имя"))
                         .isEmpty())
            << ui.sink.logLines().join('\n').toStdString();
    }
    // The schematic renamed the parameter itself: after taking the file in
    // whole (the limit shows it) the build does not rename it a second time;
    // with nothing taken in it follows the schematic's rename by the ID.
    const auto renamed = [](const QByteArray& net, const char* from) {
        return takenIn(net, {QStringLiteral("RefdesChange \"%1\" \"UST28\"").arg(QLatin1String(from))});
    };
    const auto builtName = [&] {
        const QByteArray nvram = generatedFiles(dir.path())[QStringLiteral("demo_NVRAM.h")];
        return nvram.contains("UST28;") ? "UST28" : nvram.contains("UST18;") ? "UST18" : "none";
    };
    {
        SCOPED_TRACE("taken in whole, renamed since");
        test::writeAll(ecoPath(), bytes);
        QString said;
        const std::map<QString, QByteArray> built = generatedFiles(dir.path());
        EXPECT_FALSE(buildOn(renamed(takenIn(original, file), "UST18"), true, &said)) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral(u"строка 3: RefdesChange \"UST8\" \"UST60008\" (после записи файла схема "
                                                 u"сама переименовала этот компонент («Время наработки», ID 108) в UST28 "
                                                 u"— приняв перед тем переименование файла или вместо него (по файлу не "
                                                 u"узнать): его имя в схеме останется)")))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral(u"останется то, что сделала схема"))) << said.toStdString();
        EXPECT_EQ(test::readAll(ecoPath()), bytes);
        EXPECT_TRUE(generatedFiles(dir.path()) == built);
        EXPECT_TRUE(okAtTheOffer()) << ui.dialogs.texts().join('|').toStdString();
        EXPECT_TRUE(ecoCommands().isEmpty()) << ecoCommands().join('\n').toStdString();
        EXPECT_STREQ(builtName(), "UST28");
    }
    {
        // Nothing proves the take-in once the limit changed: the offer for
        // the changed line says the renaming it keeps will be redone.
        SCOPED_TRACE("taken in whole, renamed since, the limit changed");
        test::writeAll(ecoPath(), bytes);
        QString said;
        EXPECT_FALSE(buildOn(withLimit(renamed(takenIn(original, file), "UST18"), "300"), true, &said))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral(u"строка 3 «RefdesChange \"UST8\" \"UST60008\"» останется, и сборка "
                                                 u"применит ее к компоненту, который схема после записи файла назвала "
                                                 u"UST28 (тот же ID): он будет переименован в UST18")))
            << said.toStdString();
        EXPECT_EQ(test::readAll(ecoPath()), bytes);
    }
    {
        // The schematic gave the parameter its old name back after taking
        // the file in (the limit shows it): set back or never taken in,
        // nothing tells; asked about as a value so, never applied unasked.
        SCOPED_TRACE("taken in whole, the old name given back");
        test::writeAll(ecoPath(), bytes);
        QString said;
        const std::map<QString, QByteArray> built = generatedFiles(dir.path());
        EXPECT_FALSE(buildOn(takenIn(takenIn(original, file), {QStringLiteral("RefdesChange \"UST18\" \"UST8\"")}),
                             true, &said))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral(u"строка 3: RefdesChange \"UST8\" \"UST60008\" (в схеме прежнее имя, "
                                                 u"как при записи файла: схема это переименование не приняла или "
                                                 u"вернула имя)")))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral(u"строка 5: RefdesChange \"UST60008\" \"UST18\" (в схеме прежнее имя")))
            << said.toStdString();
        EXPECT_EQ(test::readAll(ecoPath()), bytes);
        EXPECT_TRUE(generatedFiles(dir.path()) == built);
        EXPECT_TRUE(okAtTheOffer()) << ui.dialogs.texts().join('|').toStdString();
        EXPECT_EQ(ecoCommands(), QStringList{file.at(8)}) << ecoCommands().join('\n').toStdString();
        const QByteArray nvram = generatedFiles(dir.path())[QStringLiteral("demo_NVRAM.h")];
        EXPECT_TRUE(nvram.contains("UST8;") && !nvram.contains("UST18;")) << nvram.toStdString();
    }
    {
        SCOPED_TRACE("nothing taken in, the schematic renamed it");
        test::writeAll(ecoPath(), bytes);
        QString said;
        EXPECT_TRUE(buildOn(renamed(original, "UST8"), true, &said)) << said.toStdString();
        EXPECT_FALSE(ui.sink.logLines()
                         .filter(QStringLiteral(u"теперь называется UST28: переименование применено к нему"))
                         .isEmpty())
            << ui.sink.logLines().join('\n').toStdString();
        EXPECT_STREQ(builtName(), "UST18");
        EXPECT_EQ(test::readAll(ecoPath()), bytes);
    }
}

// The program's renumbering of two parameters (UST4 → UST14, UST8 → UST18),
// each through its temporary name, as the schematic took it in: its first
// renamings only, whole, or in part, and then renamed one parameter its own
// way. The renamings to the temporary names show the schematic took the
// renamings in; they prove nothing of values.
QStringList renumberingFile() {
    return {
        ecoHeaderMark(),
        QStringLiteral(u";# id \"UST4\" \"VALUE\" \"Ток ограничения\" \"ID\" \"104\" \"IDGR\" \"1\" \"IDPRM\" \"4\""),
        QStringLiteral("RefdesChange \"UST4\" \"UST60004\""),
        QStringLiteral(u";# id \"UST8\" \"VALUE\" \"Время наработки\" \"ID\" \"108\" \"IDGR\" \"1\" \"IDPRM\" \"10\""),
        QStringLiteral("RefdesChange \"UST8\" \"UST60008\""),
        QStringLiteral(";  ----------------------"),
        QStringLiteral("RefdesChange \"UST60004\" \"UST14\""),
        QStringLiteral("RefdesChange \"UST60008\" \"UST18\""),
        QStringLiteral(";  ----------------------"),
        ecoEndMark(),
    };
}

TEST_F(EcoSchematicValues, ARenumberingTakenInPartIsToldAndNeverRenamesTwice) {
    const QStringList file = renumberingFile();
    const QByteArray bytes = toCp1251(file.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    for (QStringList& list = projectFileState().ProjectFileList; list.size() < 3;) list << QString();
    const QByteArray original = test::readAll(dir.filePath(QStringLiteral("demo.net")));
    // The netlist after the schematic took in the file's lines numbered so.
    const auto took = [&](std::initializer_list<int> numbers) {
        QStringList some;
        for (int n : numbers) some << file.at(n - 1);
        return takenIn(original, some);
    };
    const auto nvram = [&] { return generatedFiles(dir.path())[QStringLiteral("demo_NVRAM.h")]; };
    {
        // Nothing renamed since: the file finishes what the schematic began.
        SCOPED_TRACE("the first renamings only");
        test::writeAll(ecoPath(), bytes);
        QString said;
        EXPECT_TRUE(buildOn(took({3, 5}), true, &said)) << said.toStdString();
        EXPECT_TRUE(nvram().contains("UST14;") && nvram().contains("UST18;")) << nvram().toStdString();
        EXPECT_EQ(test::readAll(ecoPath()), bytes);
    }
    struct Row {
        const char* what;
        QStringList took;          // the lines the schematic took in, then its own renamings
        QStringList said;          // in the offer and the refusal
        QStringList left;          // the file's commands after «OK»
        QList<QByteArray> built;   // names in demo_NVRAM.h after «OK»
    };
    const Row rows[] = {
        {"the first renamings only, one parameter renamed since",
         {file.at(2), file.at(4), QStringLiteral("RefdesChange \"UST60008\" \"UST9\"")},
         {QStringLiteral(u"строка 5: RefdesChange \"UST8\" \"UST60008\" (после записи файла схема сама переименовала "
                         u"этот компонент («Время наработки», ID 108) в UST9"),
          QStringLiteral(u"схема уже приняла этот ECO файл (частично)"),
          QStringLiteral(u"строка 7 «RefdesChange \"UST60004\" \"UST14\"»"),
          QStringLiteral(u"а компонента UST8 в схеме нет; «Время наработки» (ID 108, IDGR 1, IDPRM 10) в схеме называется "
                         u"UST9"),
          // The kept chain's first renaming is taken in: only line 7 is to do.
          QStringLiteral(u"строки, которых схема еще не приняла (1), останутся")},
         {file.at(2), file.at(6)},
         {"UST9;", "UST14;"}},
        {"one chain taken in whole, the other at its temporary name",
         {file.at(2), file.at(4), file.at(6)},
         {QStringLiteral(u"строка 3: RefdesChange \"UST4\" \"UST60004\" (схема уже приняла)"),
          QStringLiteral(u"схема уже приняла этот ECO файл (частично)"),
          QStringLiteral(u"строка 8 «RefdesChange \"UST60008\" \"UST18\"»"),
          QStringLiteral(u"строки, которых схема еще не приняла (1), останутся")},
         {file.at(4), file.at(7)},
         {"UST14;", "UST18;"}},
        {"taken in whole",
         {file.at(2), file.at(4), file.at(6), file.at(7)},
         {QStringLiteral(u"строка 8: RefdesChange \"UST60008\" \"UST18\" (схема уже приняла)"),
          QStringLiteral(u"схема уже приняла этот ECO файл: "), QStringLiteral(u"Все его изменения уже в схеме"),
          QStringLiteral(u"а компонента UST4 в схеме нет; «Ток ограничения» (ID 104, IDGR 1, IDPRM 4) в схеме называется "
                         u"UST14")},
         {},
         {"UST14;", "UST18;"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        test::writeAll(ecoPath(), bytes);
        const QByteArray net = takenIn(original, row.took);
        ui.sink.clear();
        const std::map<QString, QByteArray> before = generatedFiles(dir.path());
        QString said;
        EXPECT_FALSE(buildOn(net, true, &said)) << said.toStdString();
        said += QLatin1Char('|') + ui.sink.logLines().join(QLatin1Char('|'));
        for (const QString& text : row.said) EXPECT_TRUE(said.contains(text)) << text.toStdString() << "\n" << said.toStdString();
        // Never the text of a component the schematic does not hold.
        EXPECT_FALSE(said.contains(QStringLiteral(u"а UST8 в схеме —"))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral(u"а UST4 в схеме —"))) << said.toStdString();
        EXPECT_EQ(test::readAll(ecoPath()), bytes);
        EXPECT_TRUE(generatedFiles(dir.path()) == before);
        EXPECT_TRUE(okAtTheOffer()) << ui.dialogs.texts().join('|').toStdString();
        EXPECT_EQ(ecoCommands(), row.left) << ecoCommands().join('\n').toStdString();
        for (const QByteArray& name : row.built) EXPECT_TRUE(nvram().contains(name)) << name.toStdString();
        EXPECT_FALSE(nvram().contains("UST6000")) << nvram().toStdString();
    }
}

// The program's renumbering with one chain taken in (UST4 → UST14) and the
// other's parameter under its name before the file (UST8): the schematic
// did not take that chain in, or gave the old name back, and nothing tells
// which. The take-in offer names it as set back, never as a line the build
// applies; after «OK» the build asks with the values: «Отмена» writes and
// builds nothing, «OK» applies the file's names on the user's word.
TEST_F(EcoSchematicValues, ANameSetBackBesideARenamingTakenInIsAskedAboutNotApplied) {
    const QStringList file = renumberingFile();
    const QByteArray bytes = toCp1251(file.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    for (QStringList& list = projectFileState().ProjectFileList; list.size() < 3;) list << QString();
    const QByteArray net = takenIn(test::readAll(dir.filePath(QStringLiteral("demo.net"))), {file.at(2), file.at(6)});
    const auto nvram = [&] { return generatedFiles(dir.path())[QStringLiteral("demo_NVRAM.h")]; };
    for (const bool apply : {false, true}) {
        SCOPED_TRACE(apply ? "applied" : "declined");
        test::writeAll(ecoPath(), bytes);
        const std::map<QString, QByteArray> before = generatedFiles(dir.path());
        QString said;
        EXPECT_FALSE(buildOn(net, true, &said)) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral(u"строки, в которых в схеме прежнее имя, как при записи файла (2): "
                                                 u"схема их не приняла или вернула имя")))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral(u"строка 5: RefdesChange \"UST8\" \"UST60008\""))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral(u"сборка применит"))) << said.toStdString();
        // How to have the offer again says what the next question is about: names.
        EXPECT_TRUE(said.contains(QStringLiteral(u"где в схеме прежнее имя: «OK» возьмет имена файла"))) << said.toStdString();
        EXPECT_EQ(test::readAll(ecoPath()), bytes);
        EXPECT_TRUE(generatedFiles(dir.path()) == before);

        ui.dialogs.clear();
        ui.dialogs.queue(id::Ok);  // the take-in offer
        ui.dialogs.queue(apply ? id::Ok : id::Cancel);
        if (detectCloseChanges(model()).params) ui.dialogs.queue(id::No);
        N29Click();
        const QStringList asked = ui.dialogs.texts();
        ASSERT_GE(asked.size(), 2) << asked.join('|').toStdString();
        EXPECT_TRUE(asked[1].contains(QStringLiteral(u"Взять имена файла вместо имен схемы?"))) << asked[1].toStdString();
        EXPECT_TRUE(asked[1].contains(QStringLiteral(u"строка 5: RefdesChange \"UST8\" \"UST60008\"")))
            << asked[1].toStdString();
        if (!apply) {
            EXPECT_FALSE(ProjectBuilt());
            ASSERT_EQ(asked.size(), 3) << asked.join('|').toStdString();
            EXPECT_TRUE(asked[2].startsWith(QStringLiteral(u"ECO файл demo.eco не изменен, проект не собран")))
                << asked[2].toStdString();
            EXPECT_EQ(test::readAll(ecoPath()), bytes);
            EXPECT_TRUE(generatedFiles(dir.path()) == before);
            continue;
        }
        ASSERT_TRUE(ProjectBuilt()) << asked.join('|').toStdString();
        EXPECT_EQ(ecoCommands(), (QStringList{file.at(4), file.at(7)})) << ecoCommands().join('\n').toStdString();
        EXPECT_TRUE(nvram().contains("UST14;") && nvram().contains("UST18;")) << nvram().toStdString();
    }
}

// A 32-bit parameter left at a temporary name: its second word is a row of
// its own without the description, and the warning is still one, with it.
TEST_F(EcoSchematicValues, ATemporaryNameIsWarnedOncePerParameterWithItsDescription) {
    for (QStringList& list = projectFileState().ProjectFileList; list.size() < 3;) list << QString();
    const QByteArray net = takenIn(test::readAll(dir.filePath(QStringLiteral("demo.net"))),
                                   {QStringLiteral("RefdesChange \"TEK3\" \"TEK60003\""),
                                    QStringLiteral("RefdesChange \"JPRM1\" \"JPRM60001\"")});
    QString said;
    EXPECT_TRUE(buildOn(net, false, &said)) << said.toStdString();
    const QStringList warned = ui.sink.logLines().filter(QStringLiteral(u"Предупреждение: параметр TEK60003"));
    ASSERT_EQ(warned.size(), 1) << warned.join('\n').toStdString();
    EXPECT_TRUE(warned.front().startsWith(
        QStringLiteral(u"Предупреждение: параметр TEK60003 («Выход регулятора», ID 203) назван как временное имя")))
        << warned.front().toStdString();
    // A journal parameter left so is warned too, once, with what it is.
    const QStringList journal = ui.sink.logLines().filter(QStringLiteral(u"Предупреждение: параметр журнала JPRM60001"));
    ASSERT_EQ(journal.size(), 1) << ui.sink.logLines().join('\n').toStdString();
    EXPECT_TRUE(journal.front().startsWith(QStringLiteral(
        u"Предупреждение: параметр журнала JPRM60001 («Сумма при пуске», IDJRN 1, IDPRM 1) назван как временное имя")))
        << journal.front().toStdString();
}

// «Отмена» at the build's setpoint-tree question stops the build before it
// sets the last one's product aside, as the grid's question does: no failed
// build is told, the table stays that build's, the tree's edit saveable.
// «Нет» lets the build replace the edit, and its log says so.
TEST_F(EcoSchematicValues, CancelAtTheTreeQuestionIsNoFailedBuildAndKeepsTheTreeEditSaveable) {
    build();
    ASSERT_TRUE(ProjectBuilt());
    PultTreeChanged() = true;
    const QString question = QStringLiteral(u"Дерево уставок было изменено. Хотите сохранить изменения в ECO-файле?");
    ui.dialogs.clear();
    ui.dialogs.queue(id::Cancel);
    N29Click();
    EXPECT_EQ(ui.dialogs.texts(), QStringList{question});
    EXPECT_TRUE(ProjectBuilt());
    EXPECT_FALSE(ParamTableStale());
    EXPECT_TRUE(PultTreeChanged());

    // The edit saveable: the save dialog opens (cancelled here).
    ui.dialogs.clear();
    ui.dialogs.queue(QString());
    EXPECT_FALSE(CreateProjectEcoFile());
    ASSERT_FALSE(ui.dialogs.records().empty());
    EXPECT_EQ(ui.dialogs.records().back().kind, QStringLiteral("saveFileName"));
    EXPECT_TRUE(ui.dialogs.texts().filter(QStringLiteral(u"последняя сборка проекта не удалась")).isEmpty());

    ui.dialogs.clear();
    ui.sink.clear();
    ui.dialogs.queue(id::No);
    N29Click();
    EXPECT_TRUE(ProjectBuilt()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(PultTreeChanged());
    EXPECT_EQ(ui.dialogs.texts(), QStringList{question});
    EXPECT_TRUE(ui.sink.logLines().contains(
        QStringLiteral(u"Изменения дерева уставок, не записанные в ECO-файл, заменены данными схемы")))
        << ui.sink.logLines().join(QLatin1Char('\n')).toStdString();
}

// After a refused build the table in memory is the last good build's, not the
// netlist's: no path writes an ECO file from it (the command, the recovery
// copy, the build's question, the exit's question), each says why and keeps
// the file; an edit that reached the table is dropped only when the user says
// so. The build that then succeeds brings its windows back with the table
// counted as its own.
TEST_F(EcoSchematicValues, AfterARefusedBuildNoPathWritesTheEcoFileFromTheOldTable) {
    int edit = 0;
    const QStringList eco = savedWithOneEdit(&edit);
    ASSERT_GT(edit, 0);
    const QByteArray net = takenIn(test::readAll(dir.filePath(QStringLiteral("demo.net"))), eco, edit);
    const QByteArray file = test::readAll(ecoPath());
    QString said;
    ASSERT_FALSE(buildOn(net, true, &said));  // the offer declined
    ASSERT_TRUE(ParamTableStale());

    // An edit in the old table (the grid refuses them; another window may not).
    typeInto("UST1", PgHelp, QStringLiteral("help"));
    const QString refusal = QStringLiteral(u"ECO файл не записан: последняя сборка проекта не удалась");
    ui.dialogs.clear();
    ui.dialogs.queue(ecoPath());
    EXPECT_FALSE(CreateProjectEcoFile());
    EXPECT_TRUE(ui.dialogs.texts().join('|').contains(refusal)) << ui.dialogs.texts().join('|').toStdString();
    EXPECT_FALSE(writeProjectEcoFileTo(dir.filePath(QStringLiteral("copy.eco"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("copy.eco"))));

    // The build's question and the exit's: "Нет" keeps the edit and stops.
    ui.dialogs.clear();
    ui.dialogs.queue(id::No);
    N29Click();
    EXPECT_FALSE(ProjectBuilt());
    QString asked = ui.dialogs.texts().join('|');
    EXPECT_TRUE(asked.contains(refusal)) << asked.toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral(u"Продолжить без этих изменений?"))) << asked.toStdString();
    ui.dialogs.clear();
    ui.dialogs.queue(id::No);
    EXPECT_FALSE(offerToSaveParamChanges(detectCloseChanges(model()), QStringLiteral("t"), true));
    EXPECT_TRUE(detectCloseChanges(model()).params);
    EXPECT_EQ(test::readAll(ecoPath()), file);

    // "Да": the build goes on without the edit (the file excluded, as the
    // refusal advises); its restored windows see no stale table.
    QString noteAtRestore = QStringLiteral("not restored");
    const auto restore = buildUiHooks().restoreOpenWindows;
    buildUiHooks().restoreOpenWindows = [&] { noteAtRestore = staleParamTableNote(); };
    projectFileState().ProjectFileList[2] = QString();
    ui.dialogs.clear();
    ui.dialogs.queue(id::Yes);
    N29Click();
    buildUiHooks().restoreOpenWindows = restore;
    ASSERT_TRUE(ProjectBuilt()) << ui.dialogs.texts().join('|').toStdString();
    EXPECT_EQ(noteAtRestore, QString());
    EXPECT_FALSE(ParamTableStale());
    EXPECT_EQ(test::readAll(ecoPath()), file);
}

// A second ECO member would be a listed change the image lacks: the build
// fails, naming both. An ECO member whose extension is written otherwise
// than ".eco" is refused, naming it, rather than ignored.
TEST_F(EcoSessions, ASecondEcoMemberOrOneSpelledOtherwiseIsRefusedNamingIt) {
    typeInto("UST5", PgMax, QStringLiteral("900"));
    saveEco();
    test::writeAll(dir.filePath(QStringLiteral("other.eco")), QByteArray("CompAttrModify \"UST1\" \"HIGHLIM\" \"7\"\r\n"));
    projectFileState().ProjectFileList << QStringLiteral("other.eco");
    ui.dialogs.clear();
    N29Click();
    EXPECT_FALSE(ProjectBuilt());
    QString said = ui.dialogs.texts().join(QLatin1Char('|'));
    EXPECT_TRUE(said.contains(QStringLiteral(u"в проекте несколько ECO файлов (demo.eco, other.eco)"))) << said.toStdString();

    projectFileState().ProjectFileList.removeLast();
    ASSERT_TRUE(QFile::rename(ecoPath(), dir.filePath(QStringLiteral("demo.ECO"))));
    projectFileState().ProjectFileList[2] = QStringLiteral("demo.ECO");
    ui.dialogs.clear();
    N29Click();
    EXPECT_FALSE(ProjectBuilt());
    said = ui.dialogs.texts().join(QLatin1Char('|'));
    EXPECT_TRUE(said.contains(QStringLiteral(u"файл проекта demo.ECO не прочитан как ECO файл"))) << said.toStdString();
}

// The build applies the ECO file the project lists when it builds, as it is
// on disk then: taken out of the project, the file applies nothing (its
// lines from the build before are not kept); another member, or the same one
// changed on disk, applies what it says now; the project opened again reads
// its own member or none.
TEST_F(EcoSessions, ABuildAppliesOnlyTheEcoFileTheProjectListsNow) {
    // The headers and images the build writes, by name.
    const auto outputs = [&] {
        std::map<QString, QByteArray> out;
        for (const QFileInfo& f : QDir(dir.path()).entryInfoList({QStringLiteral("*.h"), QStringLiteral("*.mem")}, QDir::Files))
            out[f.fileName()] = test::readAll(f.filePath());
        return out;
    };
    const auto plain = outputs();
    ASSERT_FALSE(plain.empty());
    // The outputs that differ from those of the netlist alone.
    const auto differing = [&] {
        QStringList out;
        for (const auto& [name, bytes] : outputs())
            if (!plain.count(name) || plain.at(name) != bytes) out << name;
        return out.join(QStringLiteral(", ")).toStdString();
    };
    const QString pjk = dir.filePath(QStringLiteral("demo.pjk"));
    const auto withLimit = [&](const char* limit) {
        typeInto("UST5", PgMax, QString::fromLatin1(limit));
        return capture();
    };
    const Effective e900 = withLimit("900");
    saveEco();
    build();
    expectSame(capture(), e900);
    ASSERT_NE(differing(), "");

    // Excluded: the build is the netlist's alone.
    projectFileState().ProjectFileList[2].clear();
    build();
    expectSame(capture(), original);
    EXPECT_EQ(differing(), "");
    // So after opening the project again (the build saved it without the file).
    ASSERT_TRUE(OpenProjectFile(pjk));
    build();
    expectSame(capture(), original);
    EXPECT_EQ(differing(), "");

    // Another member in its place: its own value.
    const QByteArray file = test::readAll(ecoPath());
    ASSERT_TRUE(file.contains("\"HIGHLIM\" \"900\"")) << file.toStdString();
    test::writeAll(dir.filePath(QStringLiteral("other.eco")), QByteArray(file).replace("\"HIGHLIM\" \"900\"", "\"HIGHLIM\" \"880\""));
    const Effective e880 = withLimit("880");
    projectFileState().ProjectFileList[2] = QStringLiteral("other.eco");
    build();
    expectSame(capture(), e880);
    // The first member back, changed on disk since it was written.
    test::writeAll(ecoPath(), QByteArray(file).replace("\"HIGHLIM\" \"900\"", "\"HIGHLIM\" \"870\""));
    const Effective e870 = withLimit("870");
    projectFileState().ProjectFileList[2] = QStringLiteral("demo.eco");
    build();
    expectSame(capture(), e870);
    ASSERT_TRUE(OpenProjectFile(pjk));
    build();
    expectSame(capture(), e870);
    // Excluded once more, after a member that changed.
    projectFileState().ProjectFileList[2].clear();
    build();
    expectSame(capture(), original);
    EXPECT_EQ(differing(), "");
}

// The engineer's book, exported before the numbering of a build renames the
// parameters and imported in a later session: its row lands on the parameter
// it was exported from, and the build keeps it there.
// Disabled: the importer takes a row by the name first, so after the
// renaming the book's "UST7" row and the row of the parameter now called
// UST7 meet on one parameter and the whole book is refused ("параметр уже
// задан в строке 9 другими значениями"). Enable once rows go by identity.
TEST_F(EcoSessions, AnOldBookAfterTheRenumberingLandsOnItsParameters) {
    edits().at("book export")(1);
    const Effective before = capture();
    saveEco();
    build();
    expectSame(capture(), before);
    edits().at("book import")(2);
    const Effective want = capture();
    Effective expected = before;
    expected.params[QStringLiteral("UST5")] = want.params.at(QStringLiteral("UST5"));
    expectSame(want, expected);
    saveEco();
    build();
    expectSame(capture(), want);
    expectSameFileAgain();
}


// The exclusion path followed to the end: the schematic took in every line
// but one value (UST5's HIGHLIM 900) and then renamed UST5 to UST15; the
// file is excluded, as the refusal advises, and the build's numbering save
// asks for a file. It never proposes demo.eco, which the project no longer
// lists; chosen anyway, the save names the line it would lose and Enter
// keeps the file; "Нет" writes a new file beside it; only "Да" replaces it.
TEST_F(EcoSchematicValues, TheNumberingSaveAfterAnExclusionNeverDropsTheExcludedFilesEditUnasked) {
    typeInto("UST5", PgMax, QStringLiteral("900"));
    typeInto("UST1", PgDefault, QStringLiteral("301"));
    saveEco();
    build();
    QStringList eco;
    ASSERT_TRUE(readTextLines(ecoPath(), eco));
    const int edit = attributeLineWith(eco, QStringLiteral("\"HIGHLIM\" \"900\""));
    ASSERT_GT(edit, 0);
    const QString lost = eco[edit - 1].trimmed();
    QByteArray net = takenIn(test::readAll(dir.filePath(QStringLiteral("demo.net"))), eco, edit);
    net = renamedAsTheSchematicDoes(net, {QStringLiteral("RefdesChange \"UST5\" \"UST15\"")});
    const QByteArray excluded = test::readAll(ecoPath());
    const QString beside = dir.filePath(QStringLiteral("demo (2).eco"));
    struct Answer {
        const char* what;
        QVariant answer;  // none: Enter
        bool replaced, besideWritten;
    };
    const Answer answers[] = {
        {"Enter", QVariant(), false, false},
        {"Отмена", id::Cancel, false, false},
        {"Нет", id::No, false, true},
        {"Да", id::Yes, true, false},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.what);
        test::writeAll(ecoPath(), excluded);
        QFile::remove(beside);
        test::writeAll(dir.filePath(QStringLiteral("demo.net")), net);
        projectFileState().ProjectFileList[2].clear();
        ui.dialogs.clear();
        if (detectCloseChanges(model()).params) ui.dialogs.queue(id::No);
        ui.dialogs.queue(id::Ok);       // the numbering report
        ui.dialogs.queue(ecoPath());    // demo.eco chosen in the save dialog
        if (a.answer.isValid()) ui.dialogs.queue(a.answer);
        N29Click();
        ASSERT_TRUE(ProjectBuilt()) << ui.dialogs.texts().join('|').toStdString();
        const QStringList asked = ui.dialogs.texts();
        ASSERT_GE(asked.size(), 3) << asked.join('|').toStdString();
        EXPECT_TRUE(asked.join('|').contains(QStringLiteral(u"Необходимо сохранить ECO файл"))) << asked.join('|').toStdString();
        const QString& question = asked.last();
        EXPECT_TRUE(question.contains(QStringLiteral(u"которых новый файл не перенесет"))) << question.toStdString();
        EXPECT_TRUE(question.contains(QStringLiteral(u"строка %1 «%2»").arg(edit).arg(lost))) << question.toStdString();
        // Only the line the schematic lacks: the others it took in.
        EXPECT_TRUE(question.contains(QStringLiteral(u"(1)"))) << question.toStdString();
        if (a.replaced) {
            QStringList now;
            ASSERT_TRUE(readTextLines(ecoPath(), now));
            EXPECT_FALSE(now.join('\n').contains(QStringLiteral("\"HIGHLIM\" \"900\"")));
        } else {
            EXPECT_EQ(test::readAll(ecoPath()), excluded);
        }
        EXPECT_EQ(QFileInfo::exists(beside), a.besideWritten);
        // The next numbering save proposes a free name, not the excluded file.
        test::writeAll(ecoPath(), excluded);
        EXPECT_NE(proposedEcoPath(), ecoPath());
    }
}


// What a save that replaces a file names of the file's lines, against the
// demo netlist as built (UST1 ID 101 HIGHLIM 1500, UST2 ID 102): a swap is
// never carried over by its names existing, a renaming of a component the
// netlist lacks is named, a value is carried over only as written, a line
// without a record never meets a recorded line of the name, and the user's
// comments count.
TEST_F(EcoSessions, ASaveNamesEveryLineOfTheFileItReplacesThatItDoesNotCarry) {
    const auto ident = [](const char* name, const char* id) {
        return ecoIdentityMark(QLatin1String(name), {{QStringLiteral("ID"), QLatin1String(id)}});
    };
    const auto was = [](const char* name, const char* attr, const char* held, const char* id) {
        return ecoWasMark(QLatin1String(name), QLatin1String(attr), QString::fromLatin1(held), QLatin1String(id));
    };
    const QStringList swap = {
        ecoHeaderMark(),
        ident("UST1", "101"), QStringLiteral("RefdesChange \"UST1\" \"UST60001\""),
        ident("UST2", "102"), QStringLiteral("RefdesChange \"UST2\" \"UST60002\""),
        QStringLiteral("RefdesChange \"UST60001\" \"UST2\""),
        QStringLiteral("RefdesChange \"UST60002\" \"UST1\""),
        ecoEndMark(),
    };
    const QStringList empty = {ecoHeaderMark(), ecoEndMark()};
    const QStringList handOn = {
        ecoWasMark(QStringLiteral("UST1"), QStringLiteral("OFSHLP"), std::nullopt, QStringLiteral("101")),
        QStringLiteral("CompAttrModify \"UST1\" \"OFSHLP\" \"help a\""),
        ident("UST1", "101"), QStringLiteral("RefdesChange \"UST1\" \"UST9\""),
        ident("UST2", "102"), QStringLiteral("RefdesChange \"UST2\" \"UST1\""),
    };
    struct Row {
        const char* what;
        QStringList old, now;
        QList<int> named;
    };
    const Row rows[] = {
        {"a swap the new file lacks", swap, empty, {3, 5}},
        {"a swap the new file holds", swap, swap, {}},
        {"a renaming the netlist holds taken in",
         {ident("UST0", "101"), QStringLiteral("RefdesChange \"UST0\" \"UST1\"")}, empty, {}},
        {"a renaming onto a name another component holds",
         {ident("UST1", "101"), QStringLiteral("RefdesChange \"UST1\" \"UST2\"")}, empty, {2}},
        {"a renaming of a component the netlist lacks",
         {ident("UST99", "999"), QStringLiteral("RefdesChange \"UST99\" \"UST98\"")}, empty, {2}},
        {"a renaming without a record of names the netlist lacks",
         {QStringLiteral("RefdesChange \"ZZ1\" \"ZZ2\"")}, empty, {1}},
        {"a value the new file writes otherwise",
         {was("UST1", "HIGHLIM", "1500", "101"), QStringLiteral("CompAttrModify \"UST1\" \"HIGHLIM\" \"900\"")},
         {was("UST1", "HIGHLIM", "1500", "101"), QStringLiteral("CompAttrModify \"UST1\" \"HIGHLIM\" \"950\"")}, {2}},
        {"a value the new file writes the same",
         {was("UST1", "HIGHLIM", "1500", "101"), QStringLiteral("CompAttrModify \"UST1\" \"HIGHLIM\" \"900\"")},
         {was("UST1", "HIGHLIM", "1500", "101"), QStringLiteral("CompAttrModify \"UST1\" \"HIGHLIM\" \"0900\"")}, {}},
        {"a line without a record beside another component's recorded line of the name",
         {QStringLiteral("CompAttrModify \"UST1\" \"HIGHLIM\" \"900\"")},
         {was("UST1", "HIGHLIM", "1500", "102"), QStringLiteral("CompAttrModify \"UST1\" \"HIGHLIM\" \"800\"")}, {1}},
        {"a line without a record under a name the file swaps",
         swap.mid(0, 7) + QStringList{QStringLiteral("CompAttrModify \"UST1\" \"HIGHLIM\" \"1500\"")},
         swap.mid(0, 7), {8}},
        // The file hands UST1 on to ID 102 before a line without a record:
        // the line is 102's, as the build applies it, not ambiguous.
        {"a line without a record after the file hands its name on, carried over for that component",
         handOn + QStringList{QStringLiteral("CompAttrModify \"UST1\" \"HIGHLIM\" \"1234\"")},
         handOn + QStringList{was("UST1", "HIGHLIM", "1500", "102"),
                              QStringLiteral("CompAttrModify \"UST1\" \"HIGHLIM\" \"1234\"")},
         {}},
        {"a line without a record after the file hands its name on, carried over for the other",
         handOn + QStringList{QStringLiteral("CompAttrModify \"UST1\" \"HIGHLIM\" \"1234\"")},
         handOn + QStringList{was("UST1", "HIGHLIM", "1500", "101"),
                              QStringLiteral("CompAttrModify \"UST1\" \"HIGHLIM\" \"1234\"")},
         {7}},
        {"a value the netlist holds", {QStringLiteral("CompAttrModify \"UST1\" \"HIGHLIM\" \"1500\"")}, empty, {}},
        {"the user's comments",
         {ecoHeaderMark(), QStringLiteral(u"; проверить UST3 после наладки"),
          QStringLiteral(";CompAttrModify \"UST3\" \"HIGHLIM\" \"900\""), ecoEndMark()},
         empty, {2, 3}},
        {"the user's comments carried over", {QStringLiteral(u"; заметка")}, {QStringLiteral(u"; заметка")}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QStringList want;
        for (int n : row.named)
            want << QStringLiteral(u"строка %1 «%2»").arg(n).arg(row.old.at(n - 1).trimmed());
        EXPECT_EQ(ecoLinesNotCarriedOver(dir.filePath(QStringLiteral("other.eco")), row.old, row.now).join('\n'),
                  want.join('\n'));
    }
}



// The value of attribute `attr` of the netlist component now named `name`
// after the build (its description for VALUE); nullopt: none such.
std::optional<QString> builtAttr(const QString& name, const QString& attr) {
    for (const auto& c : netlist().TblOpisComponentAll)
        if (c.compInst == name) {
            QString v;
            if (attr == u"VALUE") return c.wholeValue();
            if (netlistAttrLine(c.ListAttr, attr, v)) return v;
            return std::nullopt;
        }
    return std::nullopt;
}

int componentNamed(const QString& name) {
    const auto& comps = netlist().TblOpisComponentAll;
    for (std::size_t i = 0; i < comps.size(); ++i)
        if (comps[i].compInst == name) return int(i);
    return -1;
}

// A save over the file the last build read: a line of it the writer never
// writes (a constant's value, a text's, a block's comment) is not carried
// over by the build having read it. The save names it, and Enter keeps the
// file byte for byte; a line the writer writes again is not named.
TEST_F(EcoSessions, ASaveOverTheFileTheBuildReadNamesTheLinesTheWriterNeverWrites) {
    const QStringList lines = {
        QStringLiteral("CompAttrModify \"CONST1\" \"VALUE\" \"12\""),
        QStringLiteral(u"CompAttrModify \"TEXT1\" \"VALUE\" \"0-Автомат\""),
        QStringLiteral("CompAttrModify \"U1\" \"COMMENT\" \"block a\""),
        QStringLiteral("CompAttrModify \"UST1\" \"HIGHLIM\" \"900\""),
    };
    const QByteArray written = toCp1251(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    test::writeAll(ecoPath(), written);
    projectFileState().ProjectFileList << QStringLiteral("demo.eco");
    build();
    ASSERT_EQ(builtAttr(QStringLiteral("CONST1"), QStringLiteral("VALUE")), QStringLiteral("12"));
    ui.dialogs.clear();
    ui.dialogs.queue(ecoPath());  // Enter at the question: the file stays
    EXPECT_FALSE(CreateProjectEcoFile());
    const QString question = ui.dialogs.texts().join('|');
    EXPECT_TRUE(question.contains(QStringLiteral(u"которых новый файл не перенесет и значений которых в схеме нет (3)")))
        << question.toStdString();
    for (int n : {1, 2, 3})
        EXPECT_TRUE(question.contains(QStringLiteral(u"строка %1 «%2»").arg(n).arg(lines.at(n - 1))))
            << question.toStdString();
    EXPECT_EQ(test::readAll(ecoPath()), written);
}


// A save that replaces a file knows a line of a component without an ID (a
// group, a function block) by what its record says the component is, not by
// its name: a schematic that swapped two groups' names moves the line with
// its group, and a line without a record goes with the record of its name.
TEST_F(EcoSessions, ASaveKnowsAComponentWithoutAnIdByItsRecordNotItsName) {
    const int g1 = componentNamed(QStringLiteral("GRP1")), g2 = componentNamed(QStringLiteral("GRP2"));
    const int u1 = componentNamed(QStringLiteral("U1")), u2 = componentNamed(QStringLiteral("U2"));
    ASSERT_TRUE(g1 >= 0 && g2 >= 0 && u1 >= 0 && u2 >= 0);
    const auto was = [](const char* name, const char* attr, int of, bool block = false) {
        return ecoWasMark(QLatin1String(name), QLatin1String(attr), netlistHeldValue(of, QLatin1String(attr)), QString(),
                          block ? ecoBlockIdentity(of) : ecoComponentIdentity(of));
    };
    const QString help = QStringLiteral("CompAttrModify \"%1\" \"HELP\" \"x\"");
    const QString numfile = QStringLiteral("CompAttrModify \"%1\" \"NUMFILE\" \"7\"");
    struct Row {
        const char* what;
        QStringList old, now;
        QList<int> named;
    };
    const Row rows[] = {
        {"a group's line the new file writes under the name the schematic swapped",
         {was("GRP1", "HELP", g1), help.arg("GRP1")}, {was("GRP2", "HELP", g1), help.arg("GRP2")}, {}},
        {"the other group's line under the same name",
         {was("GRP1", "HELP", g2), help.arg("GRP1")}, {was("GRP1", "HELP", g1), help.arg("GRP1")}, {2}},
        {"a line without a record under the name of the other group's record",
         {was("GRP1", "NUMFILE", g2), numfile.arg("GRP1"), help.arg("GRP1")},
         {was("GRP1", "NUMFILE", g1), numfile.arg("GRP1"), was("GRP1", "HELP", g1), help.arg("GRP1")}, {2, 3}},
        {"a line without a record carried with its group's record",
         {was("GRP1", "NUMFILE", g2), numfile.arg("GRP1"), help.arg("GRP1")},
         {was("GRP2", "NUMFILE", g2), numfile.arg("GRP2"), was("GRP2", "HELP", g2), help.arg("GRP2")}, {}},
        {"the other block's line under the same name",
         {was("U1", "NUM", u2, true), QStringLiteral("CompAttrModify \"U1\" \"NUM\" \"19\"")},
         {was("U1", "NUM", u1, true), QStringLiteral("CompAttrModify \"U1\" \"NUM\" \"19\"")}, {2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QStringList want;
        for (int n : row.named) want << QStringLiteral(u"строка %1 «%2»").arg(n).arg(row.old.at(n - 1).trimmed());
        EXPECT_EQ(ecoLinesNotCarriedOver(dir.filePath(QStringLiteral("other.eco")), row.old, row.now).join('\n'),
                  want.join('\n'));
    }
}

// The demo with a second journal record (on group 1's text) and a second
// journal parameter (of journal 2): the netlist a schematic can swap two
// journals' or two journal parameters' names in.
QByteArray withSecondJournal(const QByteArray& demo) {
    QString net = fromCp1251(demo);
    const qsizetype at = net.indexOf(QStringLiteral("  (compInst \"ATR1\""));
    net.insert(at, QStringLiteral(u"  (compInst \"JRN2\"\r\n    (compRef \"JRN2\")\r\n    (originalName \"JRN\")\r\n"
                                  u"    (compValue \"Журнал аварий\")\r\n    (attr \"FLAGS\" \"3\" (isVisible False))\r\n  )\r\n"
                                  u"  (compInst \"JPRM2\"\r\n    (compRef \"JPRM2\")\r\n    (originalName \"JPRM\")\r\n"
                                  u"    (compValue \"Ток при аварии\")\r\n    (attr \"IDJRN\" \"2\" (isVisible False))\r\n"
                                  u"    (attr \"IDPRM\" \"1\" (isVisible False))\r\n    (attr \"K\" \"1\" (isVisible False))\r\n  )\r\n"));
    const auto node = [&](const QString& netName, const QString& node) {
        const qsizetype n = net.indexOf(QStringLiteral("(net \"%1\"").arg(netName));
        const qsizetype eol = net.indexOf(QLatin1Char('\n'), n);
        net.insert(eol + 1, QStringLiteral("    (node \"%1\" \"1\")\r\n").arg(node));
    };
    node(QStringLiteral("TXT_GRP1"), QStringLiteral("JRN2"));
    node(QStringLiteral("N_COUNT"), QStringLiteral("JPRM2"));
    return toCp1251(net);
}

// Older lines without a record beside recorded ones, for every kind the
// writer records: the schematic swapped the component's name with another
// of its kind (parameters, groups, journals, journal parameters, function
// blocks), or renamed it. The recorded line follows its component; the
// line without a record follows the same component (the file's own record
// shows what the name meant), never lands on the other by name.
TEST_F(EcoSchematicValues, ALineWithoutARecordNeverLandsOnTheComponentTheRecordsShowSwapped) {
    struct Row {
        const char* what;
        QString a, b;             // b empty: a is renamed to a + "7"
        QString recorded, value;  // the line with its record
        QString bare, bareValue;  // the line without one
    };
    const Row rows[] = {
        {"parameters swapped", QStringLiteral("UST1"), QStringLiteral("UST2"), QStringLiteral("OFSHLP"),
         QStringLiteral("help a"), QStringLiteral("ADDRPAR"), QStringLiteral("addr a")},
        {"groups swapped", QStringLiteral("GRP1"), QStringLiteral("GRP2"), QStringLiteral("NUMFILE"), QStringLiteral("7"),
         QStringLiteral("HELP"), QStringLiteral(u"Справка группы a")},
        {"journal parameters swapped", QStringLiteral("JPRM1"), QStringLiteral("JPRM2"), QStringLiteral("K"),
         QStringLiteral("2.500"), QStringLiteral("VALUE"), QStringLiteral(u"Сумма при пуске 2")},
        {"journals swapped", QStringLiteral("JRN1"), QStringLiteral("JRN2"), QStringLiteral("FLAGS"), QStringLiteral("6"),
         QStringLiteral("HELP"), QStringLiteral(u"Справка журнала a")},
        {"blocks swapped", QStringLiteral("U1"), QStringLiteral("U2"), QStringLiteral("NUM"), QStringLiteral("19"),
         QStringLiteral("COMMENT"), QStringLiteral("block a")},
        {"journal parameter renamed", QStringLiteral("JPRM1"), QString(), QStringLiteral("K"), QStringLiteral("2.500"),
         QStringLiteral("VALUE"), QStringLiteral(u"Сумма при пуске 2")},
        {"journal renamed", QStringLiteral("JRN1"), QString(), QStringLiteral("FLAGS"), QStringLiteral("6"),
         QStringLiteral("HELP"), QStringLiteral(u"Справка журнала a")},  // its net gives the journal parameter the new number
        {"parameter renamed", QStringLiteral("UST3"), QString(), QStringLiteral("OFSHLP"), QStringLiteral("help a"),
         QStringLiteral("ADDRPAR"), QStringLiteral("addr a")},
    };
    for (QStringList& list = projectFileState().ProjectFileList; list.size() < 3;) list << QString();
    const QByteArray original = withSecondJournal(test::readAll(dir.filePath(QStringLiteral("demo.net"))));
    {
        QString said;
        ASSERT_TRUE(buildOn(original, false, &said)) << said.toStdString() << "\n"
                                                     << ui.sink.logLines().join('\n').toStdString();
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const int ci = componentNamed(row.a);
        ASSERT_GE(ci, 0);
        const QString id = netlistCompId(ci);
        const bool block = row.recorded == u"NUM";
        const QStringList file = {
            ecoHeaderMark(),
            ecoWasMark(row.a, row.recorded, netlistHeldValue(ci, row.recorded), id,
                       block ? ecoBlockIdentity(ci)
                             : id.isEmpty() ? ecoComponentIdentity(ci) : QList<std::pair<QString, QString>>{}),
            QStringLiteral("CompAttrModify \"%1\" \"%2\" \"%3\"").arg(row.a, row.recorded, row.value),
            QStringLiteral("CompAttrModify \"%1\" \"%2\" \"%3\"").arg(row.a, row.bare, row.bareValue),
            ecoEndMark(),
        };
        test::writeAll(ecoPath(), toCp1251(file.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        const QString now = row.b.isEmpty() ? row.a + QLatin1Char('7') : row.b;
        QByteArray net =
            row.b.isEmpty()
                ? renamedAsTheSchematicDoes(original, {QStringLiteral("RefdesChange \"%1\" \"%2\"").arg(row.a, now)})
                : renamedAsTheSchematicDoes(original, {QStringLiteral("RefdesChange \"%1\" \"X99\"").arg(row.a),
                                                       QStringLiteral("RefdesChange \"%1\" \"%2\"").arg(row.b, row.a),
                                                       QStringLiteral("RefdesChange \"X99\" \"%1\"").arg(row.b)});
        // A journal's number is in its name: the schematic that renumbers
        // journals points their parameters at the new numbers too.
        if (row.a == QStringLiteral("JRN1") && row.b.isEmpty()) setNetAttr(net, "JPRM1", "IDJRN", "1", "17");
        if (row.a == QStringLiteral("JRN1") && !row.b.isEmpty()) {
            setNetAttr(net, "JPRM1", "IDJRN", "1", "2");
            setNetAttr(net, "JPRM2", "IDJRN", "2", "1");
        }
        ui.sink.clear();
        QString said;
        ASSERT_TRUE(buildOn(net, true, &said)) << said.toStdString() << "\n" << ui.sink.logLines().join('\n').toStdString();
        EXPECT_EQ(builtAttr(now, row.recorded), row.value);
        EXPECT_EQ(builtAttr(now, row.bare), row.bareValue);
        if (!row.b.isEmpty()) EXPECT_NE(builtAttr(row.a, row.bare), row.bareValue);
        const QString logged = ui.sink.logLines().join('\n');
        EXPECT_TRUE(logged.contains(QStringLiteral(u"строка 4: у строки нет записи программы «;#», но строка 3"))) << logged.toStdString();
        // A renaming without a record, of the name before the recorded line
        // or of the name it gives after it: by name it would rename the
        // other component (swapped) or none (the schematic renamed it
        // otherwise), never the recorded one. Refused, naming the record
        // that shows it, not offered to be dropped as a removed component's;
        // "OK" to every question leaves the file and the outputs as they are.
        for (const bool after : {false, true}) {
            SCOPED_TRACE(after ? "a renaming without a record before the recorded line" : "a renaming without a record");
            const QString renamed = row.a + QStringLiteral("9");
            QStringList bare = file;
            if (after) {
                bare.insert(1, QStringLiteral("RefdesChange \"%1\" \"%2\"").arg(row.a, renamed));
                bare[2] = ecoWasMark(renamed, row.recorded, netlistHeldValue(ci, row.recorded), id,
                                     block ? ecoBlockIdentity(ci)
                                           : id.isEmpty() ? ecoComponentIdentity(ci) : QList<std::pair<QString, QString>>{});
                bare[3] = QStringLiteral("CompAttrModify \"%1\" \"%2\" \"%3\"").arg(renamed, row.recorded, row.value);
                bare.removeAt(4);
            } else {
                bare[3] = QStringLiteral("RefdesChange \"%1\" \"%2\"").arg(row.a, renamed);
            }
            const QByteArray bytes = toCp1251(bare.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
            test::writeAll(ecoPath(), bytes);
            const std::map<QString, QByteArray> before = generatedFiles(dir.path());
            ui.sink.clear();
            EXPECT_FALSE(buildOn(net, true, &said));
            const QString all = said + QLatin1Char('\n') + ui.sink.logLines().join('\n');
            EXPECT_TRUE(all.contains(QStringLiteral(u"строка %1: «RefdesChange \"%2\" \"%3\"»: у строки нет записи программы")
                                         .arg(after ? 2 : 4)
                                         .arg(row.a, renamed)))
                << all.toStdString();
            EXPECT_TRUE(all.contains(row.b.isEmpty() ? QStringLiteral(u"схема переименовала тот компонент иначе")
                                                     : QStringLiteral(u"по имени переименование досталось бы другому компоненту")))
                << all.toStdString();
            EXPECT_FALSE(all.contains(QStringLiteral(u"схема больше не содержит"))) << all.toStdString();
            EXPECT_TRUE(generatedFiles(dir.path()) == before);
            EXPECT_FALSE(okAtTheOffer(true));
            EXPECT_EQ(test::readAll(ecoPath()), bytes);
        }
    }
    // The same with the record of a renaming (";# id": the kinds whose
    // renamings the program records, parameters and journal parameters).
    // The recorded renaming shows which component the file called `a`: a
    // line without a record on `a` before it follows that component; a line
    // on `b` (the name the schematic gave that component) before or after
    // it, or a renaming of `b` after it, was written for the other one and
    // is refused naming the record, never applied by name nor offered to be
    // dropped as a removed component's.
    for (const Row& row : rows) {
        const bool jprm = row.recorded == u"K";
        if (row.b.isEmpty() || (row.recorded != u"OFSHLP" && !jprm)) continue;
        SCOPED_TRACE(std::string(row.what) + ", a recorded renaming");
        const int ci = componentNamed(row.a);
        ASSERT_GE(ci, 0);
        QList<std::pair<QString, QString>> identity{{QStringLiteral("VALUE"), netlistCompValue(ci)}};
        for (const char* a : jprm ? std::initializer_list<const char*>{"IDJRN", "IDPRM"}
                                  : std::initializer_list<const char*>{"ID", "IDGR", "IDPRM"}) {
            QString value;
            netlistAttrLine(netlistCompAttrs(ci), QLatin1String(a), value);
            identity.append({QLatin1String(a), value});
        }
        const QString renamed = row.a + QStringLiteral("8");
        const QStringList recorded = {ecoIdentityMark(row.a, identity),
                                      QStringLiteral("RefdesChange \"%1\" \"%2\"").arg(row.a, renamed)};
        const auto bareOn = [&](const QString& name) {
            return QStringLiteral("CompAttrModify \"%1\" \"%2\" \"%3\"").arg(name, row.bare, row.bareValue);
        };
        const QByteArray net = renamedAsTheSchematicDoes(original, {QStringLiteral("RefdesChange \"%1\" \"X99\"").arg(row.a),
                                                                    QStringLiteral("RefdesChange \"%1\" \"%2\"").arg(row.b, row.a),
                                                                    QStringLiteral("RefdesChange \"X99\" \"%1\"").arg(row.b)});
        const auto write = [&](const QStringList& body) {
            const QByteArray bytes = toCp1251((QStringList{ecoHeaderMark()} + body + QStringList{ecoEndMark()})
                                                  .join(QStringLiteral("\r\n")) +
                                              QStringLiteral("\r\n"));
            test::writeAll(ecoPath(), bytes);
            return bytes;
        };
        if (jprm) {
            // A renaming of a component without an ID under swapped names
            // is not followed (its record cannot tell the two apart for
            // sure): the file is refused naming it, the lines after aside.
            SCOPED_TRACE("the name of the record before it: the renaming refused");
            write(QStringList{bareOn(row.a)} + recorded);
            const std::map<QString, QByteArray> before = generatedFiles(dir.path());
            QString said;
            EXPECT_FALSE(buildOn(net, true, &said));
            EXPECT_TRUE(said.contains(QStringLiteral(u"строка 4 «%1» написана для").arg(recorded.at(1)))) << said.toStdString();
            EXPECT_TRUE(generatedFiles(dir.path()) == before);
        } else {
            SCOPED_TRACE("the name of the record before it: followed");
            write(QStringList{bareOn(row.a)} + recorded);
            ui.sink.clear();
            QString said;
            ASSERT_TRUE(buildOn(net, true, &said)) << said.toStdString() << "\n"
                                                   << ui.sink.logLines().join('\n').toStdString();
            EXPECT_EQ(builtAttr(renamed, row.bare), row.bareValue);
            EXPECT_NE(builtAttr(row.a, row.bare), row.bareValue);
            const QString logged = ui.sink.logLines().join('\n');
            EXPECT_TRUE(logged.contains(QStringLiteral(u"строка 2: у строки нет записи программы «;#», но строка 4")))
                << logged.toStdString();
        }
        struct Refused {
            const char* what;
            QStringList body;
            int line;
        };
        const Refused refused[] = {
            {"the other name before it", QStringList{bareOn(row.b)} + recorded, 2},
            {"the other name after it", recorded + QStringList{bareOn(row.b)}, 4},
            {"a renaming of the other name after it",
             recorded + QStringList{QStringLiteral("RefdesChange \"%1\" \"%2\"").arg(row.b, row.b + QStringLiteral("9"))}, 4},
        };
        for (const Refused& r : refused) {
            SCOPED_TRACE(r.what);
            const QByteArray bytes = write(r.body);
            const std::map<QString, QByteArray> before = generatedFiles(dir.path());
            ui.sink.clear();
            QString said;
            EXPECT_FALSE(buildOn(net, true, &said));
            const QString all = said + QLatin1Char('\n') + ui.sink.logLines().join('\n');
            if (jprm) {
                EXPECT_TRUE(all.contains(QStringLiteral(u"«%1» написана для").arg(recorded.at(1)))) << all.toStdString();
            } else {
                EXPECT_TRUE(all.contains(QStringLiteral(u"строка %1: «%2»: у строки нет записи программы")
                                             .arg(r.line)
                                             .arg(r.body.at(r.line - 2))))
                    << all.toStdString();
                EXPECT_TRUE(all.contains(QStringLiteral(u"записана для компонента, который файл называет %1").arg(row.a)))
                    << all.toStdString();
            }
            EXPECT_FALSE(all.contains(QStringLiteral(u"схема больше не содержит"))) << all.toStdString();
            EXPECT_TRUE(generatedFiles(dir.path()) == before);
            EXPECT_FALSE(okAtTheOffer(true));
            EXPECT_EQ(test::readAll(ecoPath()), bytes);
        }
    }
    {
        // The file's record shows UST1 (ID 101) now named UST2: a line
        // without a record on UST2 was written for the component now
        // called UST1. Refused, said as that, and never deleted on "OK".
        SCOPED_TRACE("a line without a record on a name the records show on the other parameter");
        const int u1 = componentNamed(QStringLiteral("UST1"));
        ASSERT_GE(u1, 0);
        const QStringList file = {
            ecoHeaderMark(),
            ecoWasMark(QStringLiteral("UST1"), QStringLiteral("OFSHLP"), netlistHeldValue(u1, QStringLiteral("OFSHLP")),
                       netlistCompId(u1)),
            QStringLiteral("CompAttrModify \"UST1\" \"OFSHLP\" \"help a\""),
            QStringLiteral("CompAttrModify \"UST2\" \"ADDRPAR\" \"addr b\""),
            ecoEndMark(),
        };
        const QByteArray bytes = toCp1251(file.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        test::writeAll(ecoPath(), bytes);
        const QByteArray net = renamedAsTheSchematicDoes(original, {QStringLiteral("RefdesChange \"UST1\" \"X99\""),
                                                                    QStringLiteral("RefdesChange \"UST2\" \"UST1\""),
                                                                    QStringLiteral("RefdesChange \"X99\" \"UST2\"")});
        ui.sink.clear();
        QString said;
        const bool built = buildOn(net, true, &said);
        const QString all = said + QLatin1Char('\n') + ui.sink.logLines().join('\n');
        EXPECT_FALSE(all.contains(QStringLiteral(u"схема больше не содержит"))) << all.toStdString();
        EXPECT_FALSE(built);
        EXPECT_TRUE(all.contains(QStringLiteral(u"строка 4: «CompAttrModify \"UST2\" \"ADDRPAR\" \"addr b\"»: у строки нет "
                                                u"записи программы")))
            << all.toStdString();
        EXPECT_FALSE(okAtTheOffer(true));
        EXPECT_EQ(test::readAll(ecoPath()), bytes);
    }
    {
        SCOPED_TRACE("blocks swapped");
        const int u1 = componentNamed(QStringLiteral("U1"));
        ASSERT_GE(u1, 0);
        const QStringList file = {
            ecoHeaderMark(),
            ecoWasMark(QStringLiteral("U1"), QStringLiteral("NUM"), netlistHeldValue(u1, QStringLiteral("NUM")), QString(),
                       ecoBlockIdentity(u1)),
            QStringLiteral("CompAttrModify \"U1\" \"NUM\" \"5\""),
            QStringLiteral("CompAttrModify \"U2\" \"NUM\" \"0\""),
            ecoEndMark(),
        };
        test::writeAll(ecoPath(), toCp1251(file.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        const QByteArray net = renamedAsTheSchematicDoes(original, {QStringLiteral("RefdesChange \"U1\" \"X99\""),
                                                                    QStringLiteral("RefdesChange \"U2\" \"U1\""),
                                                                    QStringLiteral("RefdesChange \"X99\" \"U2\"")});
        ui.sink.clear();
        const std::map<QString, QByteArray> before = generatedFiles(dir.path());
        QString said;
        EXPECT_FALSE(buildOn(net, true, &said));
        const QString all = said + QLatin1Char('\n') + ui.sink.logLines().join('\n');
        EXPECT_TRUE(all.contains(QStringLiteral(u"строка 4: «CompAttrModify \"U2\" \"NUM\" \"0\"»: у строки нет записи программы")))
            << all.toStdString();
        EXPECT_TRUE(generatedFiles(dir.path()) == before);
        // Not offered for deletion as a line naming what the schematic
        // lacks: "OK" to every question leaves the file as it is.
        EXPECT_FALSE(all.contains(QStringLiteral(u"схема больше не содержит"))) << all.toStdString();
        const QByteArray bytes = test::readAll(ecoPath());
        EXPECT_FALSE(okAtTheOffer(true));
        EXPECT_EQ(test::readAll(ecoPath()), bytes);
    }
    {
        // The file itself hands the name on between the recorded line and
        // the line without a record: by the file's order that line is the
        // component the name then names, not the recorded line's.
        SCOPED_TRACE("a renaming of the file between the record and the line");
        const QStringList file = {
            ecoHeaderMark(),
            ecoWasMark(QStringLiteral("UST1"), QStringLiteral("OFSHLP"),
                       netlistHeldValue(componentNamed(QStringLiteral("UST1")), QStringLiteral("OFSHLP")),
                       QStringLiteral("101")),
            QStringLiteral("CompAttrModify \"UST1\" \"OFSHLP\" \"help a\""),
            ecoIdentityMark(QStringLiteral("UST1"), {{QStringLiteral("ID"), QStringLiteral("101")}}),
            QStringLiteral("RefdesChange \"UST1\" \"UST9\""),
            ecoIdentityMark(QStringLiteral("UST2"), {{QStringLiteral("ID"), QStringLiteral("102")}}),
            QStringLiteral("RefdesChange \"UST2\" \"UST1\""),
            QStringLiteral("CompAttrModify \"UST1\" \"HIGHLIM\" \"91234\""),
            ecoEndMark(),
        };
        test::writeAll(ecoPath(), toCp1251(file.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        ui.sink.clear();
        QString said;
        ASSERT_TRUE(buildOn(original, true, &said)) << said.toStdString() << "\n"
                                                    << ui.sink.logLines().join('\n').toStdString();
        EXPECT_EQ(netlistCompId(componentNamed(QStringLiteral("UST1"))), QStringLiteral("102"));
        EXPECT_EQ(builtAttr(QStringLiteral("UST1"), QStringLiteral("HIGHLIM")), QStringLiteral("91234"));
        EXPECT_EQ(builtAttr(QStringLiteral("UST9"), QStringLiteral("OFSHLP")), QStringLiteral("help a"));
        EXPECT_NE(builtAttr(QStringLiteral("UST9"), QStringLiteral("HIGHLIM")), QStringLiteral("91234"));
    }
}


// A file of values alone that the schematic took in whole builds the
// netlist's own project and says the file can be excluded; a file the
// schematic has not taken in applies and says nothing of the kind.
TEST_F(EcoSchematicValues, AValuesOnlyFileTakenInWholeSaysItCanBeExcluded) {
    for (QStringList& list = projectFileState().ProjectFileList; list.size() < 3;) list << QString();
    const QByteArray original = test::readAll(dir.filePath(QStringLiteral("demo.net")));
    const int u1 = componentNamed(QStringLiteral("UST1"));
    ASSERT_GE(u1, 0);
    const QStringList file = {
        ecoHeaderMark(),
        ecoWasMark(QStringLiteral("UST1"), QStringLiteral("HIGHLIM"), QStringLiteral("1500"), QStringLiteral("101")),
        QStringLiteral("CompAttrModify \"UST1\" \"HIGHLIM\" \"900\""),
        ecoWasMark(QStringLiteral("UST1"), QStringLiteral("DEFAULTSET"), QStringLiteral("300"), QStringLiteral("101")),
        QStringLiteral("CompAttrModify \"UST1\" \"DEFAULTSET\" \"301\""),
        ecoEndMark(),
    };
    test::writeAll(ecoPath(), toCp1251(file.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    const QString note = QStringLiteral(u"Файл demo.eco: схема уже содержит все значения, которые он задает (2): файл "
                                        u"ничего не меняет, и его можно исключить из проекта");
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "taken in whole" : "not taken in");
        QByteArray net = original;
        if (whole) {
            setNetAttr(net, "UST1", "HIGHLIM", "1500", "900");
            setNetAttr(net, "UST1", "DEFAULTSET", "300", "301");
        }
        ui.sink.clear();
        QString said;
        ASSERT_TRUE(buildOn(net, true, &said)) << said.toStdString();
        EXPECT_EQ(ui.sink.logLines().join('\n').contains(note), whole) << ui.sink.logLines().join('\n').toStdString();
    }
}

// A damaged record of the program's (cut mid-line, a quote not closed,
// fields missing) is named with its line and what is wrong, and nothing
// else is judged: the lines after it would be read by name and blamed with
// false reasons. Nothing is written.
TEST_F(EcoSchematicValues, ADamagedRecordIsNamedAsSuch) {
    for (QStringList& list = projectFileState().ProjectFileList; list.size() < 3;) list << QString();
    const QByteArray net = test::readAll(dir.filePath(QStringLiteral("demo.net")));
    struct Row {
        const char* what;
        QString record, wrong;
    };
    const Row rows[] = {
        {"cut mid-line", QStringLiteral(";# id \"UST4\" \"ID\" \"10"), QStringLiteral(u"кавычка не закрыта")},
        {"no pairs", QStringLiteral(";# id \"UST4\""), QStringLiteral(u"нет имени компонента и пар")},
        {"a pair cut", QStringLiteral(";# id \"UST4\" \"ID\" \"104\" \"IDGR\""),
         QStringLiteral(u"после имени компонента пары «атрибут» «значение» неполные")},
        {"an empty ID", QStringLiteral(";# was \"UST1\" \"HIGHLIM\" \"1500\" \"ID\" \"\""),
         QStringLiteral(u"пары «атрибут» «значение» неполные: пустое имя атрибута или пустой ID")},
        // Spelt otherwise, a record would be read as a comment.
        {"a blank between ; and #", QStringLiteral("; # was \"UST1\" \"HIGHLIM\" \"1500\" \"ID\" \"101\""),
         QStringLiteral(u"записана не так, как ее пишет программа")},
        {"upper case", QStringLiteral(";# WAS \"UST1\" \"HIGHLIM\" \"1500\" \"ID\" \"101\""),
         QStringLiteral(u"записана не так, как ее пишет программа")},
        {"an identity record in upper case", QStringLiteral(";# ID \"UST4\" \"ID\" \"104\""),
         QStringLiteral(u"записана не так, как ее пишет программа")},
        {"a no-break space between ; and #", QStringLiteral(u";\u00A0# was \"UST1\" \"HIGHLIM\" \"1500\" \"ID\" \"101\""),
         QStringLiteral(u"записана не так, как ее пишет программа")},
        {"; doubled", QStringLiteral(";;# was \"UST1\" \"HIGHLIM\" \"1500\" \"ID\" \"101\""),
         QStringLiteral(u"записана не так, как ее пишет программа")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QStringList file = {
            ecoHeaderMark(),
            row.record,
            row.record.contains(QStringLiteral("was"), Qt::CaseInsensitive) ? QStringLiteral("CompAttrModify \"UST1\" \"HIGHLIM\" \"900\"")
                                                       : QStringLiteral("RefdesChange \"UST4\" \"UST60004\""),
            ecoIdentityMark(QStringLiteral("UST2"), {{QStringLiteral("ID"), QStringLiteral("102")}}),
            QStringLiteral("RefdesChange \"UST2\" \"UST4\""),
            ecoEndMark(),
        };
        test::writeAll(ecoPath(), toCp1251(file.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        const std::map<QString, QByteArray> before = generatedFiles(dir.path());
        ui.sink.clear();
        QString said;
        EXPECT_FALSE(buildOn(net, true, &said));
        const QString all = said + QLatin1Char('\n') + ui.sink.logLines().join('\n');
        EXPECT_TRUE(all.contains(QStringLiteral(u"строка 2"))) << all.toStdString();
        EXPECT_TRUE(all.contains(row.record)) << all.toStdString();
        EXPECT_TRUE(all.contains(QStringLiteral(u"запись программы «;#» повреждена: ") + row.wrong)) << all.toStdString();
        EXPECT_TRUE(all.contains(QStringLiteral(u"записи программы «;#» повреждены"))) << all.toStdString();
        // No reason given for the lines after it.
        EXPECT_FALSE(all.contains(QStringLiteral(u"получил бы имя"))) << all.toStdString();
        EXPECT_FALSE(all.contains(QStringLiteral(u"строка 5"))) << all.toStdString();
        EXPECT_TRUE(generatedFiles(dir.path()) == before);
    }
    // A comment of the user's that only begins like a record (no quoted
    // fields after the word) cannot be one: it stays a comment.
    for (const char* comment : {";# ID of UST1 is 101 - do not touch", "; # was changed by hand", ";# was: see the log"}) {
        SCOPED_TRACE(comment);
        const QStringList file = {ecoHeaderMark(), QLatin1String(comment),
                                  QStringLiteral("CompAttrModify \"UST1\" \"HIGHLIM\" \"900\""), ecoEndMark()};
        test::writeAll(ecoPath(), toCp1251(file.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        ui.sink.clear();
        QString said;
        EXPECT_TRUE(buildOn(net, true, &said)) << said.toStdString() << "\n" << ui.sink.logLines().join('\n').toStdString();
        EXPECT_EQ(builtAttr(QStringLiteral("UST1"), QStringLiteral("HIGHLIM")), QStringLiteral("900"));
    }
}

// The schematic swapped two components' names, and a record of the program's
// before a line is not that line's (another attribute, another component, a
// record run into another line): read as a comment, it would leave the line
// judged by its name, and the edit would land on the other component. The
// record is named as damaged with its line, nothing else is judged, nothing
// is written; a save that would replace the file names the record among the
// lines it does not carry over. One row per kind that has records.
TEST_F(EcoSchematicValues, ARecordNotOfTheLineAfterItIsNamedAsDamaged) {
    for (QStringList& list = projectFileState().ProjectFileList; list.size() < 3;) list << QString();
    const QByteArray net = test::readAll(dir.filePath(QStringLiteral("demo.net")));
    const auto swapped = [&](const char* a, const char* b) {
        return renamedAsTheSchematicDoes(net, {QStringLiteral("RefdesChange \"%1\" \"SWAP99\"").arg(QLatin1String(a)),
                                               QStringLiteral("RefdesChange \"%1\" \"%2\"").arg(QLatin1String(b), QLatin1String(a)),
                                               QStringLiteral("RefdesChange \"SWAP99\" \"%1\"").arg(QLatin1String(b))});
    };
    struct Row {
        const char* what;
        QByteArray net;
        QString record, line, wrong;
    };
    const Row rows[] = {
        {"a parameter, another attribute", swapped("UST1", "UST4"),
         QStringLiteral(";# was \"UST1\" \"DEFAULTSET\" \"300\" \"ID\" \"101\""),
         QStringLiteral("CompAttrModify \"UST1\" \"HIGHLIM\" \"1400\""), QStringLiteral(u"записана для «UST1» «DEFAULTSET»")},
        {"a parameter, another name", swapped("UST1", "UST4"),
         QStringLiteral(";# was \"UST4\" \"HIGHLIM\" \"200\" \"ID\" \"104\""),
         QStringLiteral("CompAttrModify \"UST1\" \"HIGHLIM\" \"1400\""), QStringLiteral(u"записана для «UST4» «HIGHLIM»")},
        {"a group", swapped("GRP1", "GRP2"),
         QStringLiteral(u";# was \"GRP2\" \"NUM\" \"2\" \"VALUE\" \"Текущие\" \"NUM\" \"2\""),
         QStringLiteral(u"CompAttrAdd \"GRP2\" \"HELP\" \"Текущие значения\""), QStringLiteral(u"записана для «GRP2» «NUM»")},
        {"a journal parameter", net,
         QStringLiteral(u";# was \"JPRM1\" \"IDPRM\" \"1\" \"VALUE\" \"Сумма при пуске\" \"IDJRN\" \"1\" \"IDPRM\" \"1\""),
         QStringLiteral("CompAttrModify \"JPRM1\" \"K\" \"3\""), QStringLiteral(u"записана для «JPRM1» «IDPRM»")},
        {"a function block", swapped("U1", "U2"),
         QStringLiteral(";# was \"U1\" \"NUM\" \"0\" \"ORIGINALNAME\" \"ADD\" \"NUM\" \"0\""),
         QStringLiteral("CompAttrModify \"U2\" \"NUM\" \"21\""), QStringLiteral(u"записана для «U1» «NUM»")},
        {"a renaming's identity", net,
         QStringLiteral(u";# id \"UST2\" \"VALUE\" \"x\" \"ID\" \"102\""),
         QStringLiteral("RefdesChange \"UST4\" \"UST14\""), QStringLiteral(u"записана для переименования «UST2»")},
        {"a record with no line after it", net,
         QStringLiteral(";# was \"UST1\" \"HIGHLIM\" \"1500\" \"ID\" \"101\""), QString(),
         QStringLiteral(u"записана для «UST1» «HIGHLIM», а после нее нет строки, для которой она записана")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QStringList file = {ecoHeaderMark(), row.record};
        if (!row.line.isEmpty()) file << row.line;
        file << ecoEndMark();
        test::writeAll(ecoPath(), toCp1251(file.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        const std::map<QString, QByteArray> before = generatedFiles(dir.path());
        ui.sink.clear();
        QString said;
        EXPECT_FALSE(buildOn(row.net, true, &said));
        const QString all = said + QLatin1Char('\n') + ui.sink.logLines().join('\n');
        EXPECT_TRUE(all.contains(QStringLiteral(u"строка 2 = \"") + row.record)) << all.toStdString();
        EXPECT_TRUE(all.contains(QStringLiteral(u"запись программы «;#» повреждена: ") + row.wrong)) << all.toStdString();
        EXPECT_FALSE(all.contains(QStringLiteral(u"строка 3:"))) << all.toStdString();
        EXPECT_TRUE(generatedFiles(dir.path()) == before);
        // A save over the file names the record it would drop.
        EXPECT_TRUE(ecoLinesNotCarriedOver(ecoPath(), file, {ecoHeaderMark(), ecoEndMark()})
                        .contains(QStringLiteral(u"строка 2 «%1»").arg(row.record)));
    }
}

// A line recorded for an ID whose name is on a component without an ID: the
// ID's holder under another name is the component (the schematic swapped the
// names and took the other one's ID off), and with no holder the line is
// refused as unproven, never applied to the ID-less one by its name, nor
// offered to be dropped as a removed component's.
TEST_F(EcoSchematicValues, ANameOnAComponentWithoutAnIdDoesNotTakeALineRecordedForAnId) {
    for (QStringList& list = projectFileState().ProjectFileList; list.size() < 3;) list << QString();
    const QString net = fromCp1251(test::readAll(dir.filePath(QStringLiteral("demo.net"))));
    const auto withoutId = [](QString text, const char* id) {
        text.remove(QRegularExpression(QStringLiteral("\\r?\\n\\s*\\(attr \"ID\" \"%1\"[^\\n]*").arg(QLatin1String(id))));
        return text;
    };
    const QString swapped = fromCp1251(renamedAsTheSchematicDoes(toCp1251(net), {QStringLiteral("RefdesChange \"UST1\" \"UST99\""),
                                                                               QStringLiteral("RefdesChange \"UST4\" \"UST1\""),
                                                                               QStringLiteral("RefdesChange \"UST99\" \"UST4\"")}));
    const QStringList file = {ecoHeaderMark(), QStringLiteral(";# was \"UST1\" \"HIGHLIM\" \"1500\" \"ID\" \"101\""),
                              QStringLiteral("CompAttrModify \"UST1\" \"HIGHLIM\" \"1400\""), ecoEndMark()};
    test::writeAll(ecoPath(), toCp1251(file.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));

    // Swapped, and the component now named UST1 (ID 104) lost its ID: the
    // edit follows ID 101 to UST4.
    ui.sink.clear();
    QString said;
    ASSERT_TRUE(buildOn(toCp1251(withoutId(swapped, "104")), true, &said)) << said.toStdString();
    const QString logged = ui.sink.logLines().join(QLatin1Char('\n'));
    EXPECT_TRUE(logged.contains(QStringLiteral(u"компонент с этим ID теперь называется UST4: строка применена к нему")))
        << logged.toStdString();
    const auto it = std::find_if(model().TblParam.begin(), model().TblParam.end(),
                                 [](const TParam& p) { return p.ID == 101; });
    ASSERT_NE(it, model().TblParam.end());
    EXPECT_EQ(it->HIGHLIM, 1400);

    // ID 101 taken off its component, not swapped (UST1) or swapped (now
    // UST4, the name on ID 104): refused, naming the one without an ID, no
    // offer to drop the line; "OK" to every question leaves the file.
    const struct {
        const char* what;
        QString net;
        const char16_t* idLess;
    } unproven[] = {
        {"not swapped", withoutId(net, "101"), u"ID 101 в схеме нет ни у кого, а у UST1 ID нет вовсе"},
        {"swapped", withoutId(swapped, "101"),
         u"ID 101 в схеме нет ни у кого, а у «Задание скорости» (UST4) ID нет вовсе"},
    };
    for (const auto& k : unproven) {
        SCOPED_TRACE(k.what);
        const QByteArray bytes = test::readAll(ecoPath());
        const std::map<QString, QByteArray> before = generatedFiles(dir.path());
        ui.sink.clear();
        EXPECT_FALSE(buildOn(toCp1251(k.net), true, &said));
        const QString refused = said + QLatin1Char('\n') + ui.sink.logLines().join(QLatin1Char('\n'));
        EXPECT_TRUE(refused.contains(QString::fromUtf16(k.idLess))) << refused.toStdString();
        EXPECT_FALSE(refused.contains(QStringLiteral(u"Записать ECO файл заново без них?"))) << refused.toStdString();
        EXPECT_FALSE(refused.contains(QStringLiteral(u"схема его удалила"))) << refused.toStdString();
        EXPECT_FALSE(refused.contains(QStringLiteral(u"схема больше не содержит"))) << refused.toStdString();
        EXPECT_TRUE(generatedFiles(dir.path()) == before);
        EXPECT_FALSE(okAtTheOffer(true));
        EXPECT_EQ(test::readAll(ecoPath()), bytes);
    }

    // A line only for a component the schematic removed: said to have
    // nowhere to go, not to stay "only in the file on disk" once excluded.
    const QStringList removed = {ecoHeaderMark(), QStringLiteral(";# was \"UST9\" \"HIGHLIM\" \"100\" \"ID\" \"999\""),
                                 QStringLiteral("CompAttrModify \"UST9\" \"HIGHLIM\" \"300\""), ecoEndMark()};
    test::writeAll(ecoPath(), toCp1251(removed.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    ui.sink.clear();
    EXPECT_FALSE(buildOn(toCp1251(net), true, &said));
    const QString gone = said + QLatin1Char('\n') + ui.sink.logLines().join(QLatin1Char('\n'));
    EXPECT_TRUE(gone.contains(QStringLiteral(u"Компонентов этих его строк (1) в схеме больше нет: строка 3")))
        << gone.toStdString();
    EXPECT_FALSE(gone.contains(QStringLiteral(u"останутся только в файле на диске"))) << gone.toStdString();
}

// A renamed parameter whose description and number the file's own lines
// change, taken in by the schematic whole: the component is known as the
// renaming's by what the file made of it, and the file is said taken in
// (to be excluded); taken in but for one value, that value is asked about,
// not refused as an unproven component.
TEST_F(EcoSchematicValues, ARenamingWhoseFileChangesTheDescriptionAndNumberIsKnownTakenIn) {
    for (QStringList& list = projectFileState().ProjectFileList; list.size() < 3;) list << QString();
    const QByteArray net = test::readAll(dir.filePath(QStringLiteral("demo.net")));
    const QStringList file = {
        ecoHeaderMark(),
        QStringLiteral(u";# id \"UST3\" \"VALUE\" \"Режим работы\" \"ID\" \"103\" \"IDGR\" \"1\" \"IDPRM\" \"6\""),
        QStringLiteral("RefdesChange \"UST3\" \"UST13\""),
        QStringLiteral(u";# was \"UST13\" \"VALUE\" \"Режим работы\" \"ID\" \"103\""),
        QStringLiteral(u"CompAttrModify \"UST13\" \"VALUE\" \"Режим привода\""),
        QStringLiteral(";# was \"UST13\" \"IDPRM\" \"6\" \"ID\" \"103\""),
        QStringLiteral("CompAttrModify \"UST13\" \"IDPRM\" \"12\""),
        QStringLiteral(";# was \"UST13\" \"DEFAULTSET\" \"0\" \"ID\" \"103\""),
        QStringLiteral("CompAttrModify \"UST13\" \"DEFAULTSET\" \"1\""),
        ecoEndMark(),
    };
    test::writeAll(ecoPath(), toCp1251(file.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    QByteArray part = renamedAsTheSchematicDoes(net, {file.at(2)});
    part.replace(toCp1251(QStringLiteral(u"(compValue \"Режим работы\")")), toCp1251(QStringLiteral(u"(compValue \"Режим привода\")")));
    setNetAttr(part, "UST13", "IDPRM", "6", "12");
    QByteArray whole = part;
    setNetAttr(whole, "UST13", "DEFAULTSET", "0", "1");

    QString said;
    EXPECT_FALSE(buildOn(whole, true, &said));
    QString all = said + QLatin1Char('\n') + ui.sink.logLines().join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral(u"схема уже приняла этот ECO файл"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral(u"Все его изменения уже в схеме. Исключите ECO файл из проекта."))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral(u"не доказать"))) << all.toStdString();

    ui.sink.clear();
    EXPECT_FALSE(buildOn(part, true, &said));
    all = said + QLatin1Char('\n') + ui.sink.logLines().join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral(u"строка 9 «CompAttrModify \"UST13\" \"DEFAULTSET\" \"1\"» (в схеме прежнее значение")))
        << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral(u"не доказать"))) << all.toStdString();
}

// An attribute line the build would apply and never read (a misspelt name,
// an attribute the component's kind does not have) is refused, naming the
// line, and nothing is written; the display texts the writer writes beside
// a parameter's format and any attribute of a function block apply.
TEST_F(EcoSchematicValues, AnAttributeTheBuildDoesNotReadIsRefusedNamingTheLine) {
    for (QStringList& list = projectFileState().ProjectFileList; list.size() < 3;) list << QString();
    const QByteArray net = test::readAll(dir.filePath(QStringLiteral("demo.net")));
    struct Row {
        const char* comp;
        const char* attr;
        const char* value;
        bool refused;
    };
    const Row rows[] = {
        {"UST1", "HIGHLIMIT", "900", true},  {"UST1", "PrmOpis", "text", true}, {"GRP1", "HELPTEXT", "x", true},
        {"JRN1", "NUMFILE", "3", true},       {"JPRM1", "LOWLIM", "1", true},    {"UST1", "highlim", "900", false},
        {"UST1", "FORMAT", "XX", false},      {"JPRM1", "FORMAT", "XX", false},  {"U1", "COMMENT", "x", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.comp) + " " + row.attr);
        const QString line = QStringLiteral("CompAttrModify \"%1\" \"%2\" \"%3\"")
                                 .arg(QLatin1String(row.comp), QLatin1String(row.attr), QLatin1String(row.value));
        test::writeAll(ecoPath(), toCp1251(QStringLiteral("; by hand\r\n") + line + QStringLiteral("\r\n")));
        const std::map<QString, QByteArray> before = generatedFiles(dir.path());
        ui.sink.clear();
        QString said;
        const bool built = buildOn(net, true, &said);
        const QString all = said + QLatin1Char('\n') + ui.sink.logLines().join('\n');
        EXPECT_EQ(built, !row.refused) << all.toStdString();
        if (!row.refused) continue;
        EXPECT_TRUE(all.contains(QStringLiteral(u"строка 2: «%1»: атрибут %2 у компонента %3 сборка не читает")
                                     .arg(line, QLatin1String(row.attr), QLatin1String(row.comp))))
            << all.toStdString();
        EXPECT_TRUE(generatedFiles(dir.path()) == before);
    }
}

}  // namespace
}  // namespace movra

namespace movra {
namespace {

// A parameter's number edited after a renumbering was taken in moves the
// special parameters that point at it (here «Пароль пользователя» and a
// working-list entry, 1/5 → 1/11), and the file carries both the number and
// the pointers. The schematic taking in the pointers but not the number: with
// the file listed, the number line is asked about and applies with the
// pointers; without it, the netlist's pointer names no parameter and the
// build is refused naming it, leaving the pointers as they stood, never
// none («12771») in their window.
TEST_F(EcoSchematicValues, ARenumberedNumberEditKeepsTheSpecialParametersPointingAtItsParameter) {
    model().SpezPrmRV57.ADR_PassUser = 133;
    typeInto("UST5", PgMax, QStringLiteral("900"));
    const QByteArray net = renumberingTakenIn();
    ASSERT_EQ(model().SpezPrmRV57.ADR_PassUser, 133);
    int row = -1;
    for (std::size_t i = 0; i < model().TblParam.size(); ++i) {
        const TParam& p = model().TblParam[i];
        if (flgFormat(p.FLGPRM) != 0 && p.IDGR == 1 && p.IDPRM == 5) row = int(i);
    }
    ASSERT_GE(row, 0);
    ASSERT_EQ(model().TblParam[std::size_t(row)].ID, 105);
    ASSERT_EQ(commitCellList(model().TblParam, row, PgNumber, 11, QStringLiteral("11"), 0), CommitResult::Stored);
    EXPECT_EQ(model().SpezPrmRV57.ADR_PassUser, 139);
    saveEco();
    QStringList eco;
    ASSERT_TRUE(readTextLines(ecoPath(), eco));
    const int number = attributeLineWith(eco, QStringLiteral("\"IDPRM\" \"11\""));
    ASSERT_GT(number, 0);
    ASSERT_GT(attributeLineWith(eco, QStringLiteral("\"ADR_PASSUSER\" \"139\"")), 0);
    QString said;
    ASSERT_TRUE(buildOn(net, true, &said)) << said.toStdString();
    EXPECT_EQ(model().SpezPrmRV57.ADR_PassUser, 139);
    const QByteArray file = test::readAll(ecoPath());

    const QByteArray pointersOnly = takenIn(net, eco, number);
    ASSERT_FALSE(buildOn(pointersOnly, true, &said));
    EXPECT_TRUE(said.contains(QStringLiteral(u"перед записью сборка спросит, применить ли их"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral(u"не доказать"))) << said.toStdString();
    EXPECT_EQ(model().SpezPrmRV57.ADR_PassUser, 139);
    EXPECT_EQ(test::readAll(ecoPath()), file);

    ASSERT_FALSE(buildOn(pointersOnly, false, &said));
    EXPECT_TRUE(said.contains(QStringLiteral(u"атрибут ADR_PASSUSER = \"139\": недопустимо"))) << said.toStdString();
    EXPECT_EQ(model().SpezPrmRV57.ADR_PassUser, 139);

    // "OK" at the offer and at the question: the number applies, the pointers with it.
    projectFileState().ProjectFileList[2] = QStringLiteral("demo.eco");
    ASSERT_TRUE(okAtTheOffer(true)) << ui.dialogs.texts().join('|').toStdString();
    EXPECT_EQ(model().SpezPrmRV57.ADR_PassUser, 139);
    const auto numberOf105 = [] {
        for (const TParam& p : model().TblParam)
            if (p.ID == 105) return int(p.IDPRM);
        return -1;
    };
    EXPECT_EQ(numberOf105(), 11);
}

}  // namespace
}  // namespace movra
