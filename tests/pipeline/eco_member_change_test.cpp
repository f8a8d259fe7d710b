// The project's ECO member changed in «Просмотреть проект» (excluded, another
// listed in its place) after a build that applied the old one: the table in
// memory holds the old file's edits. Nothing written from then on may carry
// them into another file, or drop the new member's own lines; edits not yet
// written are asked about first (the exit's question), and «Отмена» keeps the
// member list. Once an ECO file is written, its edits are no longer asked about.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "compiler/component_model.h"
#include "core/build_state.h"
#include "core/close_checks.h"
#include "core/main_state.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_session.h"
#include "core/shell_services.h"
#include "eco/eco_file.h"
#include "params/param_cell_edit.h"
#include "params/param_grid_model.h"
#include "pipeline/build_command.h"
#include "test_support.h"

namespace movra {
namespace {

const QString kMemberSimFw = QStringLiteral(MOVRA_SIMFW_PATH);
const QByteArray kDemoEco = "CompAttrModify \"UST1\" \"LOWLIM\" \"5\"\r\n";
const QByteArray kOtherEco = "CompAttrModify \"UST1\" \"HIGHLIM\" \"1400\"\r\n";
const QString kChangedQuestion = QStringLiteral(u"Система параметров была изменена. Хотите сохранить изменения?");

class EcoMemberChange : public ::testing::Test {
protected:
    void SetUp() override {
        resetAll();
        installBuildServices();
        buildSettings().initPauseMs = 0;
        for (const char* f : {"demo.net", "demo.ini"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(MOVRA_SOURCE_DIR "/examples/demo/") + QLatin1String(f),
                                    dir.filePath(QLatin1String(f))));
        QFile::setPermissions(dir.filePath(QStringLiteral("demo.ini")), QFile::ReadOwner | QFile::WriteOwner);
        test::writeAll(path("demo.eco"), kDemoEco);
        test::writeAll(path("other.eco"), kOtherEco);
        test::writeAll(path("demo.pjk"), QByteArray("demo.net\r\n") + kMemberSimFw.toUtf8() + "\r\ndemo.eco\r\n");
        ASSERT_TRUE(OpenProjectFile(path("demo.pjk")));
        build();
        ASSERT_EQ(ust1().LOWLIM, 5);  // demo.eco applied
        ASSERT_EQ(ust1().HIGHLIM, 1500);
    }
    void TearDown() override { resetAll(); }
    static void resetAll() {
        ResetProjectModel();
        resetBuildUiHooks();
        resetShellServices();
        resetProjectSession();
        resetMainState();
    }

    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }

    void build() {
        ui.dialogs.clear();
        N29Click();
        ASSERT_TRUE(ProjectBuilt()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString() << "\n"
                                    << ui.sink.logLines().join('\n').toStdString();
    }

    static int rowOf(const char* name) {
        const auto& t = model().TblParam;
        for (std::size_t i = 0; i < t.size(); ++i)
            if (flgFormat(t[i].FLGPRM) != 0 && netlistCompName(t[i].CompIndex) == QLatin1String(name)) return int(i);
        ADD_FAILURE() << "no parameter " << name;
        return 0;
    }
    static const TParam& ust1() { return model().TblParam.at(std::size_t(rowOf("UST1"))); }
    static void typeInto(const char* param, int column, const QString& text) {
        QString why;
        EXPECT_EQ(commitCellText(model().TblParam, rowOf(param), column, text, &why), CommitResult::Stored)
            << why.toStdString();
    }

    // The project window's Delete on the member row, and its «*.eco» button
    // with a file chosen: the code the window's messages run.
    bool exclude(const char* member) {
        const ProjectWindowSelection sel{2, QLatin1String(member)};
        return ProjectFileMessage(1, 2, &sel);
    }
    bool listAsEco(const char* file) {
        ui.dialogs.queue(path(file));
        const ProjectWindowSelection sel{2, projectFileState().ProjectFileList.value(2)};
        return ProjectFileMessage(0, 2, &sel);
    }

    // Every writer of the ECO file, after the member changed and before a
    // build: none writes (the files stay byte for byte), and nothing asks
    // to save edits of a table that is no longer there.
    void expectNothingWritable() {
        const QByteArray demo = test::readAll(path("demo.eco"));
        const QByteArray other = test::readAll(path("other.eco"));
        EXPECT_FALSE(ProjectBuilt());
        EXPECT_TRUE(model().TblParam.empty());
        ui.dialogs.queue(path("other.eco"));
        EXPECT_FALSE(CreateProjectEcoFile());  // the command, the build's and the exit's «Да»
        EXPECT_FALSE(writeProjectEcoFileTo(path("other.eco")));  // a stop's recovery copy
        const CloseChanges c = detectCloseChanges(model());
        EXPECT_FALSE(c.params || c.journal || c.setpoints);
        EXPECT_EQ(test::readAll(path("demo.eco")), demo);
        EXPECT_EQ(test::readAll(path("other.eco")), other);
        // The grid says why it is empty: not «the last build failed».
        EXPECT_FALSE(buildState().LastBuildFailed);
    }

    QTemporaryDir dir;
    test::ScopedUi ui;
};

// Finding 1b whole: built with demo.eco, an edit in the grid, demo.eco
// swapped for other.eco. The question comes before the list changes; each
// answer keeps other.eco's own line and never writes demo.eco's into it.
struct SwapCase {
    const char* name;
    int answer;           // to «Система параметров была изменена…»
    bool listChanges;     // the swap is made
    bool editInDemoEco;   // «Да» wrote the edit into demo.eco, the file it was made against
};

class EcoMemberSwap : public EcoMemberChange, public ::testing::WithParamInterface<SwapCase> {};

TEST_P(EcoMemberSwap, TheOldMembersTableIsNeverWrittenIntoTheNewMember) {
    const SwapCase& c = GetParam();
    typeInto("UST5", PgMax, QStringLiteral("900"));
    const QStringList before = projectFileState().ProjectFileList;
    // «Да» writes into the file the table was built with.
    EXPECT_EQ(proposedEcoPath(), path("demo.eco"));
    // The «*.eco» button over the listed member: the file chosen first, then
    // the question; «Да» then saves at demo.eco.
    ui.dialogs.clear();
    ui.dialogs.queue(path("other.eco"));
    ui.dialogs.queue(c.answer);
    if (c.answer == id::Yes) ui.dialogs.queue(path("demo.eco"));
    const ProjectWindowSelection sel{2, QStringLiteral("demo.eco")};
    EXPECT_EQ(ProjectFileMessage(0, 2, &sel), c.listChanges);
    const QStringList said = ui.dialogs.texts();
    ASSERT_GE(said.size(), 2);
    EXPECT_TRUE(said[1].startsWith(kChangedQuestion)) << said.join('|').toStdString();
    EXPECT_EQ(test::readAll(path("other.eco")), kOtherEco);
    const QByteArray demo = test::readAll(path("demo.eco"));
    if (c.editInDemoEco) {
        EXPECT_TRUE(demo.contains("\"LOWLIM\" \"5\"")) << demo.toStdString();
        EXPECT_TRUE(demo.contains("\"HIGHLIM\" \"900\"")) << demo.toStdString();
    } else {
        EXPECT_EQ(demo, kDemoEco);
    }
    if (!c.listChanges) {
        // «Отмена»: the member list, the build and the edit as they were.
        EXPECT_EQ(projectFileState().ProjectFileList, before);
        EXPECT_TRUE(ProjectBuilt());
        EXPECT_EQ(model().TblParam.at(std::size_t(rowOf("UST5"))).HIGHLIM, 900);
        return;
    }
    EXPECT_EQ(projectFileState().ProjectFileList.value(2), QStringLiteral("other.eco"));
    expectNothingWritable();

    // The next build: other.eco's edit, not demo.eco's.
    build();
    EXPECT_FALSE(ui.dialogs.texts().join('|').contains(kChangedQuestion));
    EXPECT_EQ(ust1().HIGHLIM, 1400);
    EXPECT_EQ(ust1().LOWLIM, 0);
    EXPECT_EQ(test::readAll(path("other.eco")), kOtherEco);
}

INSTANTIATE_TEST_SUITE_P(Answers, EcoMemberSwap,
                         ::testing::Values(SwapCase{"Yes", id::Yes, true, true}, SwapCase{"No", id::No, true, false},
                                           SwapCase{"Cancel", id::Cancel, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same swap in the window's two steps (Delete, then «*.eco»): the
// exclusion lets the build go, the listing then asks nothing.
TEST_F(EcoMemberChange, ExcludedThenAnotherListedKeepsTheNewMembersLine) {
    ui.dialogs.clear();
    ASSERT_TRUE(exclude("demo.eco"));
    EXPECT_TRUE(ui.dialogs.texts().isEmpty()) << ui.dialogs.texts().join('|').toStdString();  // nothing unsaved
    expectNothingWritable();
    ASSERT_TRUE(listAsEco("other.eco"));
    EXPECT_EQ(projectFileState().ProjectFileList.value(2), QStringLiteral("other.eco"));
    expectNothingWritable();
    build();
    EXPECT_EQ(ust1().HIGHLIM, 1400);
    EXPECT_EQ(ust1().LOWLIM, 0);
}

// Finding 1: excluded, then a file written and the member listed again: the
// excluded edit comes back only from the file the user kept it in.
TEST_F(EcoMemberChange, AnExcludedEditDoesNotComeBackUnasked) {
    ASSERT_TRUE(exclude("demo.eco"));
    expectNothingWritable();
    build();  // without the file: the netlist's value
    EXPECT_EQ(ust1().LOWLIM, 0);
    typeInto("UST5", PgMax, QStringLiteral("900"));
    ui.dialogs.queue(path("demo.eco"));  // over the excluded file
    // Its edit the schematic lacks is named before the file is replaced.
    ui.dialogs.queue(id::Yes);
    ASSERT_TRUE(CreateProjectEcoFile()) << ui.dialogs.texts().join('|').toStdString();
    EXPECT_TRUE(ui.dialogs.texts().join('|').contains(QStringLiteral(u"строка 1 «CompAttrModify \"UST1\" \"LOWLIM\" \"5\"»")))
        << ui.dialogs.texts().join('|').toStdString();
    const QByteArray written = test::readAll(path("demo.eco"));
    EXPECT_FALSE(written.contains("LOWLIM")) << written.toStdString();
    ASSERT_TRUE(listAsEco("demo.eco"));
    build();
    EXPECT_EQ(ust1().LOWLIM, 0);
    EXPECT_EQ(model().TblParam.at(std::size_t(rowOf("UST5"))).HIGHLIM, 900);
}

// Re-listing the same file changes nothing: the build stays.
TEST_F(EcoMemberChange, TheSameMemberListedAgainKeepsTheBuild) {
    typeInto("UST5", PgMax, QStringLiteral("900"));
    ui.dialogs.clear();
    ASSERT_TRUE(listAsEco("demo.eco"));
    EXPECT_EQ(ui.dialogs.texts().size(), 1);  // the file dialog only
    EXPECT_TRUE(ProjectBuilt());
    EXPECT_EQ(model().TblParam.at(std::size_t(rowOf("UST5"))).HIGHLIM, 900);
}

// Finding 2: once «Создать ECO файл» wrote the edits, the build does not ask
// to save them again; an edit after the write (an undo too) is asked about.
TEST_F(EcoMemberChange, WrittenEditsAreNotAskedAboutAgain) {
    typeInto("UST5", PgMax, QStringLiteral("900"));
    EXPECT_TRUE(detectCloseChanges(model()).params);
    ui.dialogs.queue(path("demo.eco"));
    ASSERT_TRUE(CreateProjectEcoFile());
    EXPECT_FALSE(detectCloseChanges(model()).params);
    typeInto("UST5", PgMax, QStringLiteral("1000"));  // back to the netlist's value: the file still says 900
    EXPECT_TRUE(detectCloseChanges(model()).params);
    typeInto("UST5", PgMax, QStringLiteral("900"));
    EXPECT_FALSE(detectCloseChanges(model()).params);
    build();
    EXPECT_FALSE(ui.dialogs.texts().join('|').contains(kChangedQuestion)) << ui.dialogs.texts().join('|').toStdString();
    EXPECT_EQ(model().TblParam.at(std::size_t(rowOf("UST5"))).HIGHLIM, 900);
    EXPECT_EQ(ust1().LOWLIM, 5);
    // The build took new reserve copies: a new edit is asked about again.
    typeInto("UST5", PgMax, QStringLiteral("800"));
    EXPECT_TRUE(detectCloseChanges(model()).params);
}

}  // namespace
}  // namespace movra
