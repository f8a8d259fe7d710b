// The PC tool's edit and monitor lists: add, edit and delete, cancel and
// apply, the three INI sections and the loader reading them back.
#include <gtest/gtest.h>

#include "param_editors_fixture.h"
#include "params/pc_tool_lists.h"

namespace movra::test {
namespace {

using PcToolListsTest = ParamEditorsTest;

TEST_F(PcToolListsTest, EditsApplyAndCancel) {
    PcToolListsEditor e;
    e.begin();
    e.add(PcList::Edit, prmCode(1, 2));
    e.add(PcList::Edit, prmCode(1, 3));
    EXPECT_TRUE(e.edit(PcList::Edit, 1, prmCode(4, 4)));
    EXPECT_FALSE(e.edit(PcList::Edit, 2, 1));
    EXPECT_FALSE(e.remove(PcList::Monitor, 0)) << "an empty list has nothing to delete";
    EXPECT_EQ(projectSettings().PrmVelmarEdit, (std::vector<std::uint16_t>{130, 516}));
    EXPECT_TRUE(e.closeNeedsQuestion());
    e.cancel();
    EXPECT_TRUE(projectSettings().PrmVelmarEdit.empty());
    EXPECT_FALSE(e.changed());
    e.add(PcList::Monitor, prmCode(2, 7));
    EXPECT_TRUE(e.apply());
    EXPECT_FALSE(e.closeNeedsQuestion()) << "applied: nothing pending";
}

// A project without <project>.ini gets one at Apply: the lists are read back
// at the next start. Something that is no file at the name is not written
// through; the edit then stays pending, and the user is told.
TEST_F(PcToolListsTest, ApplyMakesTheProjectIniTheProjectLacks) {
    ASSERT_FALSE(QFileInfo::exists(iniPath()));
    PcToolListsEditor e;
    e.begin();
    e.add(PcList::Monitor, prmCode(2, 7));
    ASSERT_TRUE(e.apply());
    EXPECT_EQ(readAll(iniPath()), QByteArray("[PrmVelmar]\r\ncountEditPrm=0\r\ncountMonitorPrm=1\r\n"
                                             "[PrmVelmarCountMonitorPrm]\r\n0=263\r\n"));
    resetProjectSettings();
    ReadProjectIni();
    EXPECT_EQ(projectSettings().PrmVelmarMonitor, std::vector<std::uint16_t>{263});
    EXPECT_FALSE(projectSettings().PrmVelmarRefused);

    ScopedUi ui;
    ASSERT_TRUE(QFile::remove(iniPath()));
    ASSERT_TRUE(QDir().mkdir(iniPath()));
    e.begin();
    e.add(PcList::Edit, prmCode(1, 2));
    EXPECT_FALSE(e.apply());
    EXPECT_TRUE(e.closeNeedsQuestion());
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_TRUE(ui.dialogs.texts()[0].startsWith(QStringLiteral(u"Настройки не записаны в файл "))) << ui.dialogs.texts()[0].toStdString();
    EXPECT_TRUE(QFileInfo(iniPath()).isDir());
}

// "Нет" at close puts the lists back as the file holds them; a failed write
// at "Да" or "Применить" leaves the edit pending, so the close asks again.
TEST_F(PcToolListsTest, DeclinedOrUnwrittenEditsDoNotStay) {
    writeIni("[Nastr]\r\nIndexProj=1\r\n[PrmVelmar]\r\ncountEditPrm=1\r\ncountMonitorPrm=0\r\n"
             "[PrmVelmarCountEditPrm]\r\n0=130\r\n");
    ReadProjectIni();
    PcToolListsEditor e;
    e.begin();
    ASSERT_TRUE(e.remove(PcList::Edit, 0));
    EXPECT_TRUE(e.closeAnswered(false));
    EXPECT_EQ(projectSettings().PrmVelmarEdit, std::vector<std::uint16_t>{130});
    EXPECT_FALSE(e.closeNeedsQuestion());

    // The file saved meanwhile in another encoding: it is not written over.
    const QByteArray utf8 = "\xEF\xBB\xBF[Nastr]\r\nIndexProj=1\r\n";
    writeAll(iniPath(), utf8);
    ASSERT_TRUE(e.remove(PcList::Edit, 0));
    EXPECT_FALSE(e.closeAnswered(true));
    EXPECT_FALSE(e.apply());
    EXPECT_TRUE(e.closeNeedsQuestion());
    EXPECT_TRUE(projectSettings().PrmVelmarEdit.empty());
    EXPECT_EQ(readAll(iniPath()), utf8);
}

TEST_F(PcToolListsTest, SectionsWrittenAndReadBack) {
    writeIni("[PrmVelmarCountEditPrm]\r\n0=1\r\n[Nastr]\r\nIndexProj=1\r\n[PrmVelmar]\r\ncountEditPrm=1\r\n");
    PcToolListsEditor e;
    e.begin();
    e.add(PcList::Monitor, prmCode(2, 7));
    e.add(PcList::Monitor, prmCode(0, 1));
    ASSERT_TRUE(e.apply());
    // The edit list is empty: a zero count and no section of its own.
    EXPECT_EQ(readAll(iniPath()), QByteArray("[Nastr]\r\nIndexProj=1\r\n[PrmVelmar]\r\ncountEditPrm=0\r\n"
                                             "countMonitorPrm=2\r\n[PrmVelmarCountMonitorPrm]\r\n0=263\r\n1=1\r\n"));
    e.add(PcList::Edit, prmCode(99, 99));
    ASSERT_TRUE(e.apply());
    // A list section made again stands after the sections already there.
    EXPECT_EQ(readAll(iniPath()), QByteArray("[Nastr]\r\nIndexProj=1\r\n[PrmVelmar]\r\ncountEditPrm=1\r\n"
                                             "countMonitorPrm=2\r\n[PrmVelmarCountMonitorPrm]\r\n0=263\r\n1=1\r\n"
                                             "[PrmVelmarCountEditPrm]\r\n0=12771\r\n"));

    const QString out = python(
        "import configparser,sys\n"
        "c=configparser.ConfigParser()\n"
        "c.read(sys.argv[1],encoding='cp1251')\n"
        "v=c['PrmVelmar']\n"
        "print(v['countEditPrm'],v['countMonitorPrm'],dict(c['PrmVelmarCountEditPrm']),"
        "dict(c['PrmVelmarCountMonitorPrm']))\n");
    if (out != QStringLiteral("<no python3>"))
        EXPECT_EQ(out, QStringLiteral("1 2 {'0': '12771'} {'0': '263', '1': '1'}"));

    resetProjectSettings();
    ReadProjectIni();
    EXPECT_EQ(projectSettings().PrmVelmarEdit, std::vector<std::uint16_t>{12771});
    EXPECT_EQ(projectSettings().PrmVelmarMonitor, (std::vector<std::uint16_t>{263, 1}));
}

TEST_F(PcToolListsTest, ListsReadOnlyInPartAreNotWrittenBack) {
    // Rows are read by their keys, each as many as the count promises.
    const struct {
        QByteArray monitorSection;
        int count;
        std::vector<std::uint16_t> expected;
        bool damaged;
    } cases[] = {
        {"1=20\r\n0=10\r\n", 2, {10, 20}, false},       // keys, not line order
        {"0=10\r\n1=20\r\n2=30\r\n", 2, {}, true},  // a row past the count: dropped, the save would erase it
        {"", 0, {}, false},
        {"0=10\r\n1=x\r\n2=30\r\n", 3, {}, true},      // not a number
        {"0=10\r\n", 3, {}, true},                       // rows the count promises are missing
        {"0=70000\r\n1=5\r\n", 2, {}, true},            // past 16 bits
        {"5=10\r\n0=20\r\n", 2, {}, true},              // row 1 missing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.monitorSection.toStdString());
        const QByteArray bytes = "[PrmVelmar]\r\ncountMonitorPrm=" + QByteArray::number(c.count) +
                                 "\r\n[PrmVelmarCountMonitorPrm]\r\n" + c.monitorSection;
        writeIni(bytes);
        resetProjectSettings();
        ReadProjectIni();
        EXPECT_EQ(projectSettings().PrmVelmarRefused, c.damaged);
        EXPECT_TRUE(projectSettings().PrmVelmarEdit.empty());
        if (!c.damaged) {
            EXPECT_EQ(projectSettings().PrmVelmarMonitor, c.expected);
            continue;
        }
        EXPECT_FALSE(projectSettings().SpezPrmDamage.clean());
        // An apply refuses, naming the damage; the file stays as it is.
        ui.dialogs.clear();
        PcToolListsEditor e;
        e.begin();
        e.add(PcList::Edit, prmCode(1, 2));
        EXPECT_FALSE(e.changed()) << "lists read in part take no edit";
        EXPECT_FALSE(e.apply());
        ASSERT_EQ(ui.dialogs.records().size(), 1u);
        EXPECT_TRUE(ui.dialogs.records()[0].text.contains(QStringLiteral("[PrmVelmarCountMonitorPrm]")));
        EXPECT_EQ(readAll(iniPath()), bytes);
    }
}

}  // namespace
}  // namespace movra::test
