// The ECO loop: a build that finds numbering gaps writes the ECO file; with
// that file as the project's member the next build reads the renamings and
// the attribute changes back.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "pipeline/build_command.h"
#include "compiler/component_model.h"
#include "compiler/derived_tables.h"
#include "compiler/plugin_loader.h"
#include "core/project_session.h"
#include "core/main_state.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "eco/eco_file.h"
#include "netlist_writer.h"
#include "core/base_id_lists.h"
#include "platform/text_file.h"
#include "test_support.h"

namespace movra {
namespace {

const QString kRoundtripSimFw = QStringLiteral(MOVRA_SIMFW_PATH);

class EcoRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        resetAll();
        buildSettings().initPauseMs = 0;
    }
    void TearDown() override { resetAll(); }
    static void resetAll() {
        ResetProjectModel();
        resetBuildUiHooks();
        resetProjectSession();
        resetMainState();
    }
    QString writeProject(const QStringList& members) {
        QByteArray pjk;
        for (const QString& m : members) pjk += m.toUtf8() + "\r\n";
        const QString path = dir.filePath(QStringLiteral("p.pjk"));
        test::writeAll(path, pjk);
        return path;
    }
    const TParam* param(const QString& name) const {
        for (const TParam& p : model().TblParam)
            if (p.Name == name) return &p;
        return nullptr;
    }

    QTemporaryDir dir;
    test::ScopedUi ui;
};

TEST_F(EcoRoundTrip, RenamesAndAttributesHoldInTheNextBuild) {
    test::NetlistWriter w;
    w.header();
    w.component(QStringLiteral("UST5"), QStringLiteral("UST"))
        .value(QStringLiteral("Speed"))
        .attr(QStringLiteral("IDGR"), QStringLiteral("1"))
        .attr(QStringLiteral("IDPRM"), QStringLiteral("2"))
        .pin(1, QStringLiteral("N1"));
    w.component(QStringLiteral("UST2"), QStringLiteral("UST"))
        .value(QStringLiteral("Torque"))
        .attr(QStringLiteral("IDGR"), QStringLiteral("1"))
        .attr(QStringLiteral("IDPRM"), QStringLiteral("1"))
        .pin(1, QStringLiteral("N2"));
    w.component(QStringLiteral("TEK7"), QStringLiteral("TEK"))
        .value(QStringLiteral("Current"))
        .attr(QStringLiteral("IDGR"), QStringLiteral("2"))
        .attr(QStringLiteral("IDPRM"), QStringLiteral("1"))
        .pin(1, QStringLiteral("N1"));
    w.netsFromPins();
    w.save(dir.filePath(QStringLiteral("p.net")));
    test::writeAll(dir.filePath(QStringLiteral("p.ini")), "[Nastr]\r\nIndexProj=1\r\n");
    const QString eco = dir.filePath(QStringLiteral("p.eco"));

    // 1. The gaps in the names (UST1, UST3, UST4, TEK1...) are reported and
    // the build asks where to save the ECO file.
    ASSERT_TRUE(OpenProjectFile(writeProject({QStringLiteral("p.net"), kRoundtripSimFw})));
    ui.dialogs.queue(id::Ok);
    ui.dialogs.queue(eco);
    N29Click();
    ASSERT_TRUE(ProjectBuilt()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    QStringList lines;
    ASSERT_TRUE(readTextLines(eco, lines)) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("RefdesChange \"UST5\" \"UST60005\"")));
    EXPECT_TRUE(lines.contains(QStringLiteral("RefdesChange \"UST60005\" \"UST2\"")));
    EXPECT_TRUE(lines.contains(QStringLiteral("RefdesChange \"UST60002\" \"UST1\"")));
    EXPECT_TRUE(lines.contains(QStringLiteral("RefdesChange \"TEK60007\" \"TEK1\"")));

    // 2. An editor changes a limit and a help text; the ECO command writes
    // them under the name the renamings give the component.
    for (TParam& p : model().TblParam)
        if (p.Name == QLatin1String("UST5")) {
            p.HIGHLIM = 777;
            p.OFSHLP = QStringLiteral("help text");
        }
    ui.dialogs.queue(eco);
    CreateProjectEcoFile();
    ASSERT_TRUE(readTextLines(eco, lines));
    EXPECT_TRUE(lines.contains(QStringLiteral("CompAttrAdd \"UST2\" \"HIGHLIM\" \"777\"")));
    EXPECT_LT(lines.indexOf(QStringLiteral("RefdesChange \"UST60005\" \"UST2\"")),
              lines.indexOf(QStringLiteral("CompAttrAdd \"UST2\" \"HIGHLIM\" \"777\"")));

    // 3. With the ECO file as a member the next build has the new names and
    // numbering and the changed attributes: the netlist as the schematic
    // would give it once it took the file in, so no numbering report asks
    // for the file again.
    ASSERT_TRUE(OpenProjectFile(writeProject({QStringLiteral("p.net"), kRoundtripSimFw, QStringLiteral("p.eco")})));
    ui.dialogs.clear();
    N29Click();
    ASSERT_TRUE(ProjectBuilt()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    // The edits are in the ECO file already: the build does not ask to save
    // them again.
    EXPECT_FALSE(ui.dialogs.texts().join(QLatin1Char('|')).contains(QStringLiteral(u"Хотите сохранить изменения")))
        << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(ui.dialogs.texts().join(QLatin1Char('|')).contains(QStringLiteral(u"Пропуски в нумерации")))
        << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    const TParam* speed = param(QStringLiteral("UST2"));
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->FullName, QStringLiteral("Speed"));
    EXPECT_EQ(speed->HIGHLIM, 777);
    EXPECT_EQ(speed->OFSHLP, QStringLiteral("help text"));
    ASSERT_NE(param(QStringLiteral("UST1")), nullptr);
    EXPECT_EQ(param(QStringLiteral("UST1"))->FullName, QStringLiteral("Torque"));
    ASSERT_NE(param(QStringLiteral("TEK1")), nullptr);
    EXPECT_EQ(param(QStringLiteral("UST5")), nullptr);

    // 4. A second file written now, with no edit since, says the same as the
    // first: the renamings from the netlist's names, the edits under the
    // final names, and no identity chain.
    const QString again = dir.filePath(QStringLiteral("again.eco"));
    ui.dialogs.queue(again);
    ASSERT_TRUE(CreateProjectEcoFile());
    QStringList second;
    ASSERT_TRUE(readTextLines(again, second));
    EXPECT_EQ(second, lines);
    EXPECT_FALSE(second.contains(QStringLiteral("RefdesChange \"UST60002\" \"UST2\"")) &&
                 second.contains(QStringLiteral("RefdesChange \"UST2\" \"UST60002\"")));
}

}  // namespace
}  // namespace movra
