// "Сохранить как" into another folder takes the whole project along: built
// there, the console demo gives the very images it gives where it was, and a
// companion file already at the target is asked about, never replaced unasked.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include "console_demo_project.h"
#include "core/build_stamp.h"
#include "core/console_tables.h"
#include "core/project_settings.h"
#include "core/base_id_lists.h"
#include "core/project_model.h"
#include "eco/eco_file.h"
#include "online/holiday_file.h"
#include "params/base_id.h"

#include <QCoreApplication>
#include <QThread>

namespace movra::test {
namespace {

const char* const kOutputs[] = {"demo_console_Pult.mem", "demo_console_PultTMS.mem"};

class SaveAsTest : public ConsoleDemoTest {
protected:
    QStringList texts() const {
        QStringList out;
        for (const DialogRecord& r : ui.dialogs.records()) out << r.text;
        return out;
    }
    QString copyFile(const char* name) const { return dir.filePath(QStringLiteral("copy/") + QLatin1String(name)); }
};

TEST_F(SaveAsTest, TheProjectSavedInAnotherFolderBuildsTheSameImages) {
    ASSERT_TRUE(buildDemo()) << texts().join(QLatin1Char('|')).toStdString();
    std::map<QString, QByteArray> original;
    for (const char* f : kOutputs) original[QString::fromLatin1(f)] = readAll(file(f));
    // The demo's console settings, the window list and the watch list beside
    // its settings, all as a user's project has them.
    writeAll(file("demo_console.wt"), "X1\r\n");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("copy")));

    ui.dialogs.clear();
    ui.dialogs.queue(copyFile("demo_console"));  // typed without ".pjk"
    ASSERT_TRUE(SaveProjectAs()) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(projectFileState().ProjectPath, copyFile("demo_console.pjk"));
    // Members still name the files where they are.
    EXPECT_EQ(GetFullFileName(projectFileState().ProjectPath, projectFileState().ProjectFileList[0]),
              file("demo_console.net"));
    // The companions are copied whole, each copy in the log.
    for (const char* f : {"demo_console.ini", "demo_consoleTroublShuting.ini", "demo_console.wt"}) {
        // The copy's settings also name the console files it took.
        if (QByteArray(f) == "demo_console.ini")
            EXPECT_EQ(readAll(copyFile(f)), readAll(file(f)) + "[ProjectFiles]\r\nConsole=TroublShuting.ini\r\n") << f;
        else
            EXPECT_EQ(readAll(copyFile(f)), readAll(file(f))) << f;
        EXPECT_EQ(ui.sink.logLines().filter(QDir::toNativeSeparators(copyFile(f))).size(), 1) << f;
    }

    resetBuiltProject();
    ASSERT_TRUE(OpenProjectFile(copyFile("demo_console.pjk")));
    N29Click();
    ASSERT_TRUE(ProjectBuilt()) << texts().join(QLatin1Char('|')).toStdString();
    for (const auto& [name, bytes] : original) {
        EXPECT_FALSE(bytes.isEmpty()) << name.toStdString();
        EXPECT_EQ(readAll(dir.filePath(QStringLiteral("copy/") + name)), bytes) << name.toStdString();
    }
}

// The console message book travels with the project, and a workbook and its
// older twin keep their times: which of the two the copy reads is chosen by
// them, so a copy written in another order must not make the old one newer.
TEST_F(SaveAsTest, TheMessageBookAndWorkbookTwinsAreCopiedWithTheirTimes) {
    ASSERT_TRUE(buildDemo()) << texts().join(QLatin1Char('|')).toStdString();
    ui.dialogs.clear();
    const QDateTime older = QDateTime::fromString(QStringLiteral("2026-12-01T10:00:00.250"), Qt::ISODate);
    const std::pair<const char*, QDateTime> books[] = {{"demo_consoleMessagePult.xlsx", older.addDays(9)},
                                                       {"demo_consoleMessagePult.xls", older},
                                                       {"TroublShuting.xlsx", older.addDays(9)},
                                                       {"TroublShuting.xls", older}};
    for (const auto& [name, when] : books) {
        writeAll(file(name), QByteArray("book ") + name);
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("copy")));
    ui.dialogs.queue(copyFile("demo_console.pjk"));
    ASSERT_TRUE(SaveProjectAs()) << texts().join(QLatin1Char('|')).toStdString();
    for (const auto& [name, when] : books) {
        EXPECT_EQ(readAll(copyFile(name)), QByteArray("book ") + name) << name;
        EXPECT_EQ(QFileInfo(copyFile(name)).lastModified(), when) << name;
    }
}

TEST_F(SaveAsTest, ACompanionAlreadyAtTheTargetIsAskedAbout) {
    ASSERT_TRUE(OpenProjectFile(copyDemo()));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("copy")));
    const QByteArray theirs = "[Nastr]\r\nIndexProj=1\r\n";
    writeAll(copyFile("demo_console.ini"), theirs);

    // "Отмена": nothing is written, the project stays where it was.
    ui.dialogs.queue(copyFile("demo_console.pjk"));
    ui.dialogs.queue(id::Cancel);
    EXPECT_FALSE(SaveProjectAs());
    EXPECT_FALSE(QFileInfo::exists(copyFile("demo_console.pjk")));
    EXPECT_FALSE(QFileInfo::exists(copyFile("demo_consoleTroublShuting.ini")));
    EXPECT_EQ(projectFileState().ProjectPath, file("demo_console.pjk"));
    ASSERT_EQ(texts().filter(QDir::toNativeSeparators(copyFile("demo_console.ini"))).size(), 1);

    // The default answer keeps it and copies the rest, saying so.
    ui.dialogs.clear();
    ui.dialogs.queue(copyFile("demo_console.pjk"));
    ASSERT_TRUE(SaveProjectAs());
    EXPECT_EQ(readAll(copyFile("demo_console.ini")), theirs);
    EXPECT_EQ(readAll(copyFile("demo_consoleTroublShuting.ini")), readAll(file("demo_consoleTroublShuting.ini")));
    EXPECT_EQ(ui.sink.logLines().filter(QDir::toNativeSeparators(copyFile("demo_console.ini"))).filter(S(u"оставлен")).size(),
              1);
}

// A save-as that cannot copy every file of the project writes no project
// file and keeps the project open where it was: a copy short of a file is
// never taken as a project (nor is one a kill cut short, since the project
// file is written last: tests/pipeline/kill_test.sh).
TEST_F(SaveAsTest, ACopyShortOfAFileWritesNoProjectFile) {
    ASSERT_TRUE(OpenProjectFile(copyDemo()));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("copy/demo_consoleTroublShuting.ini")));
    ui.dialogs.queue(copyFile("demo_console.pjk"));
    EXPECT_FALSE(SaveProjectAs());
    EXPECT_FALSE(QFileInfo::exists(copyFile("demo_console.pjk")));
    EXPECT_EQ(projectFileState().ProjectPath, file("demo_console.pjk"));
    EXPECT_FALSE(texts().filter(S(u"Файл проекта не записан")).isEmpty()) << texts().join(u'|').toStdString();
}

// Over an older project, a copy cut short leaves that project's own project
// file as it was (the new one would replace it last), and the box says which
// of its files were already replaced.
TEST_F(SaveAsTest, ACopyShortOfAFileKeepsTheOlderProjectFileAtTheTarget) {
    ASSERT_TRUE(OpenProjectFile(copyDemo()));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("copy/demo_consoleTroublShuting.ini")));
    const QByteArray older = "older.net\r\n";
    writeAll(copyFile("demo_console.pjk"), older);
    writeAll(copyFile("demo_console.ini"), "[Main]\r\n");
    ui.dialogs.queue(copyFile("demo_console.pjk"));
    ui.dialogs.queue(id::Yes);  // replace the older project's files
    EXPECT_FALSE(SaveProjectAs());
    EXPECT_EQ(readAll(copyFile("demo_console.pjk")), older);
    EXPECT_EQ(projectFileState().ProjectPath, file("demo_console.pjk"));
    const QStringList box = texts().filter(S(u"оставлен как был"));
    ASSERT_EQ(box.size(), 1) << texts().join(u'|').toStdString();
    EXPECT_TRUE(box[0].contains(QDir::toNativeSeparators(copyFile("demo_console.ini")))) << box[0].toStdString();
}

// Over an older project, a save that fails past the copy (here its project
// file, which cannot be replaced) leaves that project's project file as it
// was and names the files of it the copy already replaced, so the folder is
// not taken for the older project whole.
TEST_F(SaveAsTest, AFailurePastTheCopyNamesTheOlderProjectsFilesAlreadyReplaced) {
    ASSERT_TRUE(OpenProjectFile(copyDemo()));
    const QByteArray older = "older.net\r\n";
    writeAll(copyFile("demo_console.pjk"), older);
    writeAll(copyFile("demo_console.ini"), "[Main]\r\n");
    if (!setImmutable(copyFile("demo_console.pjk"), true)) GTEST_SKIP() << "no immutable files here";
    ui.dialogs.queue(copyFile("demo_console.pjk"));
    ui.dialogs.queue(id::Yes);  // replace the older project's files
    const bool saved = SaveProjectAs();
    setImmutable(copyFile("demo_console.pjk"), false);
    EXPECT_FALSE(saved);
    EXPECT_EQ(readAll(copyFile("demo_console.pjk")), older);
    EXPECT_NE(readAll(copyFile("demo_console.ini")), QByteArray("[Main]\r\n"));
    const QStringList box = texts().filter(S(u"оставлен как был, но его файлы уже заменены или удалены"));
    ASSERT_EQ(box.size(), 1) << texts().join(u'|').toStdString();
    EXPECT_TRUE(box[0].contains(QDir::toNativeSeparators(copyFile("demo_console.ini")))) << box[0].toStdString();
    EXPECT_TRUE(box[0].contains(QDir::toNativeSeparators(copyFile("demo_console.pjk")))) << box[0].toStdString();
}

// A target name that makes a file of the save one of the open project's
// own (demo_console saved as demo_console_Trend writes demo_console_Trend.ini,
// the project's trend table) is refused before anything is written, naming
// both files; the case of the name does not hide it.
TEST_F(SaveAsTest, ATargetWhoseFileIsOneOfTheOpenProjectsOwnIsRefused) {
    const QString pjk = copyDemo();
    struct Case {
        const char* target;
        const char* hit;  // the open project's file the save would write
    };
    for (const Case& c : {Case{"demo_console_Trend.pjk", "demo_console_Trend.ini"},
                          Case{"demo_consoleTroublShuting.pjk", "demo_consoleTroublShuting.ini"},
                          Case{"DEMO_CONSOLE_trend.pjk", "demo_console_Trend.ini"}}) {
        SCOPED_TRACE(c.target);
        ui.dialogs.clear();
        const QByteArray trend = "[MassTrend_type]\r\ncount=0\r\n[FiltrMexSPO]\r\nValue=1\r\n";
        writeAll(file("demo_console_Trend.ini"), trend);
        ASSERT_TRUE(OpenProjectFile(pjk));
        const QStringList before = QDir(dir.path()).entryList(QDir::Files);
        const QByteArray troubles = readAll(file("demo_consoleTroublShuting.ini"));
        ui.dialogs.queue(file(c.target));
        ui.dialogs.queue(id::Yes);
        EXPECT_FALSE(SaveProjectAs());
        EXPECT_EQ(readAll(file("demo_console_Trend.ini")), trend);
        EXPECT_EQ(readAll(file("demo_consoleTroublShuting.ini")), troubles);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before);
        const QStringList box = texts().filter(S(u"ничего не записано"));
        ASSERT_EQ(box.size(), 1) << texts().join(u'|').toStdString();
        EXPECT_TRUE(box[0].contains(QDir::toNativeSeparators(file(c.hit)))) << box[0].toStdString();
        EXPECT_TRUE(box[0].contains(QDir::toNativeSeparators(pjk))) << box[0].toStdString();
        EXPECT_EQ(projectFileState().ProjectPath, pjk);
    }
}

// An older project's build at the target is another netlist's: on any
// answer (the default «Нет» here) its outputs and stamp go, named in the
// question, so nothing passes them off as the new project's build.
TEST_F(SaveAsTest, AnOlderProjectsBuildAtTheTargetIsRemovedOnAnyAnswer) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("copy")));
    const QString pjk = copyFile("copy.pjk");
    writeAll(pjk, "copy.net\r\n");
    writeAll(copyFile("copy.ini"), "[Nastr]\r\n");
    writeAll(copyFile("copy.mem"), "older image");
    writeAll(copyFile("copy_Mem.h"), "older header");
    ASSERT_TRUE(writeBuildStamp(pjk, {{copyFile("copy.mem"), fileSha256(copyFile("copy.mem"))},
                                      {copyFile("copy_Mem.h"), fileSha256(copyFile("copy_Mem.h"))}},
                                true));
    ASSERT_EQ(checkBuildOutputs(pjk).kind, BuildSetState::Whole);
    // The log of its last failed compilation, outside the stamped set.
    writeAll(copyFile("copy.log-failed"), "older project's failed compile log");
    ASSERT_TRUE(OpenProjectFile(copyDemo()));
    ui.dialogs.queue(pjk);  // no answer queued: the default «Нет»
    ASSERT_TRUE(SaveProjectAs()) << texts().join(u'|').toStdString();
    for (const char* f : {"copy.mem", "copy_Mem.h", "copy.built", "copy.log-failed"})
        EXPECT_FALSE(QFileInfo::exists(copyFile(f))) << f;
    EXPECT_NE(checkBuildOutputs(pjk).kind, BuildSetState::Whole);
    EXPECT_EQ(readAll(copyFile("copy.ini")), QByteArray("[Nastr]\r\n"));  // kept, as answered
    const QStringList box = texts().filter(S(u"Результаты сборки прежнего проекта"));
    ASSERT_EQ(box.size(), 1) << texts().join(u'|').toStdString();
    EXPECT_TRUE(box[0].contains(QDir::toNativeSeparators(copyFile("copy.mem")))) << box[0].toStdString();
    EXPECT_TRUE(box[0].contains(QDir::toNativeSeparators(copyFile("copy.log-failed")))) << box[0].toStdString();
}

// A save into a folder with no project yet records its files before the
// first write: cut short, what it left is known to the next save to that
// name, which replaces or removes it whatever the answer (and keeps the
// user's own file there, as answered).
TEST_F(SaveAsTest, WhatACutShortSaveIntoAnEmptyFolderLeftIsNotTakenByTheNextSave) {
    const QString pjk = copyFile("demo_console.pjk");
    ASSERT_TRUE(OpenProjectFile(copyDemo()));
    writeAll(file("demo_console_SPO.ini"), "[SlowSostSU]\r\nCount=0\r\n");
    // The save stops at a name it cannot write.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("copy/demo_consoleKonfigMapeReg.ini")));
    writeAll(file("demo_consoleKonfigMapeReg.ini"), "[K]\r\n");
    ui.dialogs.queue(pjk);
    EXPECT_FALSE(SaveProjectAs());
    ASSERT_FALSE(QFileInfo::exists(pjk));
    const QStringList left = saveAsLeftovers(pjk);
    EXPECT_TRUE(left.contains(copyFile("demo_console_SPO.ini"))) << left.join(u' ').toStdString();
    EXPECT_TRUE(left.contains(copyFile("demo_consoleTroublShuting.ini"))) << left.join(u' ').toStdString();
    ASSERT_TRUE(QDir(copyFile("demo_consoleKonfigMapeReg.ini")).removeRecursively());
    // Another project of the same name, without SPO and with other troubleshooting routes.
    ASSERT_TRUE(QFile::remove(file("demo_console_SPO.ini")));
    ASSERT_TRUE(QFile::remove(file("demo_consoleKonfigMapeReg.ini")));
    writeAll(file("demo_consoleTroublShuting.ini"), "[Other]\r\n");
    writeAll(copyFile("demo_console.wt"), "user's own\r\n");  // not the save's
    ASSERT_TRUE(OpenProjectFile(file("demo_console.pjk")));
    ui.dialogs.clear();
    ui.dialogs.queue(pjk);  // no answer queued: the default «Нет»
    ASSERT_TRUE(SaveProjectAs()) << texts().join(u'|').toStdString();
    EXPECT_FALSE(QFileInfo::exists(copyFile("demo_console_SPO.ini")));
    EXPECT_EQ(readAll(copyFile("demo_consoleTroublShuting.ini")), QByteArray("[Other]\r\n"));
    EXPECT_EQ(readAll(copyFile("demo_console.wt")), QByteArray("user's own\r\n"));
    EXPECT_FALSE(QFileInfo::exists(saveAsStampPath(pjk)));
    const QStringList box = texts().filter(S(u"прерванным сохранением"));
    ASSERT_EQ(box.size(), 1) << texts().join(u'|').toStdString();
    EXPECT_TRUE(box[0].contains(QDir::toNativeSeparators(copyFile("demo_console_SPO.ini")))) << box[0].toStdString();
}

// A project another running copy of the program has open (its lock names
// that copy) is not saved over: refused before any file is written.
TEST_F(SaveAsTest, AProjectOpenInAnotherCopyIsRefusedBeforeAnythingIsWritten) {
    ASSERT_TRUE(OpenProjectFile(copyDemo()));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("copy")));
    writeAll(copyFile("demo_console.pjk"), "older.net\r\n");
    writeAll(copyFile("demo_console.ini"), "[Main]\r\n");
    writeAll(copyFile("demo_consoleTroublShuting.ini"), "x");
    // Another station's copy: its process cannot be looked at, so it counts as running.
    writeAll(copyFile("demo_console.pjk.lock"), "4242\nother-station\n");
    QStringList before = QDir(dir.filePath(QStringLiteral("copy"))).entryList(QDir::Files);
    ui.dialogs.queue(copyFile("demo_console.pjk"));
    ui.dialogs.queue(id::Yes);
    EXPECT_FALSE(SaveProjectAs());
    ASSERT_FALSE(texts().isEmpty());
    EXPECT_TRUE(texts().filter(S(u"Файлы проекта уже есть")).isEmpty()) << "refused before the companions are asked about";
    EXPECT_TRUE(texts().last().contains(S(u"открыт другой копией программы")) && texts().last().contains(S(u"other-station")))
        << texts().last().toStdString();
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("copy"))).entryList(QDir::Files), before);
    EXPECT_EQ(readAll(copyFile("demo_console.ini")), QByteArray("[Main]\r\n"));
    EXPECT_EQ(readAll(copyFile("demo_consoleTroublShuting.ini")), QByteArray("x"));
    EXPECT_EQ(projectFileState().ProjectPath, file("demo_console.pjk"));
}

// Files named after the target that the project has none of (an earlier
// copy's troubleshooting routes) are named with the rest; "Да" removes them,
// so the new project never builds with another project's data.
TEST_F(SaveAsTest, AnEarlierSavesFileTheProjectLacksIsNamedAndRemoved) {
    ASSERT_TRUE(OpenProjectFile(copyDemo()));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("copy")));
    writeAll(copyFile("demo_console_SPO.ini"), "[SlowSostSU]\r\nCount=0\r\n");
    ui.dialogs.queue(copyFile("demo_console.pjk"));
    ui.dialogs.queue(id::Yes);
    ASSERT_TRUE(SaveProjectAs()) << texts().join(u'|').toStdString();
    ASSERT_EQ(texts().filter(QDir::toNativeSeparators(copyFile("demo_console_SPO.ini"))).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(copyFile("demo_console_SPO.ini")));
    EXPECT_EQ(ui.sink.logLines().filter(QDir::toNativeSeparators(copyFile("demo_console_SPO.ini"))).size(), 1);
}

// The console files a copy took are members it needs: one lost later is
// named at the opening and refuses the build, naming it.
TEST_F(SaveAsTest, ACopyThatLostAConsoleFileSaysSoAndDoesNotBuild) {
    ASSERT_TRUE(OpenProjectFile(copyDemo()));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("copy")));
    ui.dialogs.queue(copyFile("demo_console.pjk"));
    ASSERT_TRUE(SaveProjectAs());
    EXPECT_EQ(requiredConsoleFiles(copyFile("demo_console.pjk")), QStringList{copyFile("demo_consoleTroublShuting.ini")});
    ASSERT_TRUE(QFile::remove(copyFile("demo_consoleTroublShuting.ini")));
    resetBuiltProject();
    ui.dialogs.clear();
    ui.sink.clear();
    ASSERT_TRUE(OpenProjectFile(copyFile("demo_console.pjk")));
    noteProjectSetAtOpening(copyFile("demo_console.pjk"));
    EXPECT_EQ(ui.sink.logLines().filter(QDir::toNativeSeparators(copyFile("demo_consoleTroublShuting.ini"))).size(), 1)
        << ui.sink.logLines().join(u'\n').toStdString();
    N29Click();
    EXPECT_FALSE(ProjectBuilt());
    EXPECT_FALSE(texts().filter(copyFile("demo_consoleTroublShuting.ini")).isEmpty()) << texts().join(u'|').toStdString();
}

// One rule for the original and a copy: a console file "Применить настройки"
// wrote into the project is a member from then on (the other members named
// stay), and the project without it refuses to build, naming it.
TEST_F(SaveAsTest, TheOriginalThatLostTheConsoleFileItsApplyWroteDoesNotBuild) {
    const QString pjk = copyDemo();
    writeAll(file("demo_console.ini"), readAll(file("demo_console.ini")) + "[ProjectFiles]\r\nConsole=TroublShuting.ini\r\n");
    ASSERT_TRUE(OpenProjectFile(pjk));
    ReadIniSPO();
    consoleTables().FiltrMexSPO += 7;
    ASSERT_TRUE(SaveIniSPO()) << texts().join(u'|').toStdString();
    EXPECT_EQ(requiredConsoleFiles(file("demo_console.pjk")),
              (QStringList{file("demo_consoleTroublShuting.ini"), file("demo_console_SPO.ini")}))
        << ui.sink.logLines().join(u'\n').toStdString();
    ASSERT_TRUE(QFile::remove(file("demo_console_SPO.ini")));
    ui.dialogs.clear();
    N29Click();
    EXPECT_FALSE(ProjectBuilt());
    EXPECT_FALSE(texts().filter(file("demo_console_SPO.ini")).isEmpty()) << texts().join(u'|').toStdString();
}

// A "Сохранить как" over an older project is judged by what its record says
// of every file, not by the project file's bytes alone: the older project
// file edited since still names the mix, the build refuses it (as
// movra-build does), a save-as of it is refused, and a save that got past
// its project file (of the very bytes the older one had) is done, its
// record retired at the opening.
TEST_F(SaveAsTest, ASaveOverAnOlderProjectCutShortIsNamedByItsFiles) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("copy")));
    const QString pjk = copyFile("copy.pjk");
    const QByteArray olderPjk = "copy.net\r\n" + simFirmwarePath().toUtf8() + "\r\n";
    const QByteArray olderIni = "[Nastr]\r\nYesPoliLang=0\r\n";
    writeAll(copyFile("copy.net"), readAll(QStringLiteral(MOVRA_SOURCE_DIR "/examples/demo/demo.net")));
    writeAll(copyFile("copy.ini"), olderIni);
    writeAll(copyFile("copy.wt"), "X9\r\n");  // the older project's only: removed by the save
    writeAll(pjk, olderPjk);
    ASSERT_TRUE(OpenProjectFile(copyDemo()));
    ui.dialogs.queue(pjk);
    ui.dialogs.queue(id::Yes);
    ASSERT_TRUE(SaveProjectAs()) << texts().join(u'|').toStdString();
    ASSERT_FALSE(QFileInfo::exists(saveAsStampPath(pjk)));
    const QByteArray newPjk = readAll(pjk), newIni = readAll(copyFile("copy.ini")),
                     newTrouble = readAll(copyFile("copyTroublShuting.ini"));
    const auto sha = [](const QByteArray& b) {
        return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
    };
    const std::vector<StampedOutput> incoming{{copyFile("copy.ini"), sha(newIni)},
                                              {copyFile("copyTroublShuting.ini"), sha(newTrouble)}};
    // The folder as a kill left it: `pjkNow` when the record was written
    // (the older project file), then the files as listed.
    const auto cutAt = [&](const QByteArray& pjkThen, const QString& from, const QByteArray& ini, bool troubleNew,
                           bool wtRemoved) {
        writeAll(pjk, pjkThen);
        ASSERT_TRUE(writeSaveAsStamp(pjk, from, incoming, {copyFile("copy.wt")}, sha(newPjk)));
        writeAll(copyFile("copy.ini"), ini);
        if (troubleNew) writeAll(copyFile("copyTroublShuting.ini"), newTrouble);
        else QFile::remove(copyFile("copyTroublShuting.ini"));
        if (wtRemoved) QFile::remove(copyFile("copy.wt"));
        else writeAll(copyFile("copy.wt"), "X9\r\n");
    };
    const QString from = file("demo_console.pjk");
    struct Case {
        const char* what;
        QByteArray pjkNow;  // the project file after the kill (and any hand edit)
        QByteArray ini;
        bool troubleNew, wtRemoved;
        SaveAsSetState::Kind kind;
        const char* says;
    };
    const Case cases[] = {
        {"settings replaced, the older project file", olderPjk, newIni, false, true, SaveAsSetState::CutShort,
         "файл проекта остался прежним"},
        {"the same, the older project file edited by hand", olderPjk + "\r\n", newIni, false, true,
         SaveAsSetState::CutShort, "файл проекта изменен после этого"},
        {"nothing replaced yet", olderPjk, olderIni, false, false, SaveAsSetState::None, ""},
        {"nothing replaced, the project file edited since", olderPjk + "\r\n", olderIni, false, false,
         SaveAsSetState::None, ""},
        {"every file of the save, the new project file", newPjk, newIni, true, true, SaveAsSetState::Finished, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cutAt(olderPjk, from, c.ini, c.troubleNew, c.wtRemoved);
        writeAll(pjk, c.pjkNow);
        const SaveAsSetState state = checkSaveAsSet(pjk);
        EXPECT_EQ(state.kind, c.kind) << state.text.toStdString();
        if (*c.says) {
            const QString says = QString::fromUtf8(c.says);
            EXPECT_TRUE(state.text.contains(says)) << state.text.toStdString();
            EXPECT_TRUE(state.text.contains(QStringLiteral(u"Заменены: copy.ini.\nУдалены: copy.wt.\nНе заменены: "
                                                           u"copyTroublShuting.ini.")))
                << state.text.toStdString();
        }
    }

    // A save whose project file has the older one's bytes (the same project
    // saved over its own earlier copy), stopped after the project file and
    // before its record went: whole, said nowhere, the record retired.
    cutAt(newPjk, from, newIni, true, true);
    ASSERT_EQ(checkSaveAsSet(pjk).kind, SaveAsSetState::Finished);
    ui.dialogs.clear();
    ui.sink.clear();
    ASSERT_TRUE(OpenProjectFile(pjk));
    noteProjectSetAtOpening(pjk);
    EXPECT_TRUE(texts().filter(QStringLiteral(u"было прервано")).isEmpty()) << texts().join(u'|').toStdString();
    EXPECT_FALSE(QFileInfo::exists(saveAsStampPath(pjk)));
    EXPECT_EQ(ui.sink.logLines().filter(QStringLiteral(u"было завершено")).size(), 1);
    // Once retired, a later edit of a file is no cut-short save.
    writeAll(copyFile("copy.wt"), "X1\r\n");
    EXPECT_EQ(checkSaveAsSet(pjk).kind, SaveAsSetState::None);

    // Cut short, the older project file edited since: the opening names it,
    // the build refuses it naming the files, and a save-as of it is refused
    // with nothing written.
    cutAt(olderPjk, from, newIni, false, true);
    writeAll(pjk, olderPjk + "\r\n");
    resetBuiltProject();
    ui.dialogs.clear();
    ASSERT_TRUE(OpenProjectFile(pjk));
    noteProjectSetAtOpening(pjk);
    EXPECT_EQ(texts().filter(QStringLiteral(u"было прервано")).size(), 1) << texts().join(u'|').toStdString();
    ui.dialogs.clear();
    N29Click();
    EXPECT_FALSE(ProjectBuilt());
    EXPECT_EQ(texts().filter(QStringLiteral(u"Заменены: copy.ini")).size(), 1) << texts().join(u'|').toStdString();
    EXPECT_FALSE(QFileInfo::exists(copyFile("copy.mem")));
    ui.dialogs.clear();
    ui.dialogs.queue(copyFile("next.pjk"));
    EXPECT_FALSE(SaveProjectAs());
    EXPECT_EQ(texts().filter(QStringLiteral(u"ничего не записано")).size(), 1) << texts().join(u'|').toStdString();
    EXPECT_FALSE(QFileInfo::exists(copyFile("next.pjk")));
    EXPECT_FALSE(QFileInfo::exists(copyFile("next.ini")));

    // The project renamed with its record: the record names another project
    // and is not passed over.
    ASSERT_TRUE(QFile::rename(saveAsStampPath(pjk), copyFile("proj.saveas")));
    writeAll(copyFile("proj.pjk"), olderPjk);
    const SaveAsSetState renamed = checkSaveAsSet(copyFile("proj.pjk"));
    EXPECT_EQ(renamed.kind, SaveAsSetState::CutShort);
    EXPECT_TRUE(renamed.text.contains(QStringLiteral(u"не этого проекта"))) << renamed.text.toStdString();
}

// Run by tests/pipeline/kill_test.sh under strace, which kills it at one of
// its renames: saves the project MOVRA_KILL_SAVE_AS_FROM as MOVRA_KILL_SAVE_AS_TO.
TEST_F(SaveAsTest, SaveAsForTheKillTest) {
    const QString from = qEnvironmentVariable("MOVRA_KILL_SAVE_AS_FROM"), to = qEnvironmentVariable("MOVRA_KILL_SAVE_AS_TO");
    if (from.isEmpty() || to.isEmpty()) GTEST_SKIP() << "run by tests/pipeline/kill_test.sh";
    ASSERT_TRUE(OpenProjectFile(from));
    ui.dialogs.queue(to);
    // Over an older project: "Да", its files are replaced.
    if (qEnvironmentVariableIsSet("MOVRA_KILL_SAVE_AS_OVER")) ui.dialogs.queue(id::Yes);
    ASSERT_TRUE(SaveProjectAs()) << texts().join(u'|').toStdString();
}

// Run by tests/pipeline/kill_test.sh after a save over an older project was
// killed: the opening of MOVRA_KILL_OPEN names a cut-short save in a box
// exactly when MOVRA_KILL_OPEN_MIXED says the older project file stands with
// some new files.
TEST_F(SaveAsTest, OpeningAfterTheKillTest) {
    const QString pjk = qEnvironmentVariable("MOVRA_KILL_OPEN");
    if (pjk.isEmpty()) GTEST_SKIP() << "run by tests/pipeline/kill_test.sh";
    ASSERT_TRUE(OpenProjectFile(pjk));
    ui.dialogs.clear();
    noteProjectSetAtOpening(pjk);
    const bool named = !texts().filter(QStringLiteral(u"было прервано")).isEmpty();
    EXPECT_EQ(named, qEnvironmentVariable("MOVRA_KILL_OPEN_MIXED") == QStringLiteral("1")) << texts().join(u'|').toStdString();
}


// Run by tests/pipeline/kill_test.sh: one save of a single file the user
// edits, killed by the script at each of its writes, fsyncs and renames.
// MOVRA_KILL_FILE_SAVE names it: "holidays" (the holiday file
// MOVRA_KILL_FILE_PROJECT names, two rows), "console" (the console
// settings' Apply in the project MOVRA_KILL_FILE_PROJECT, the mechanism
// filter changed).
// With MOVRA_KILL_READY set, the kill test traces only the save: the work
// before it (a build) is done, the file it names is made, and the save waits
// for the tracer to attach (the process's TracerPid).
void waitForTheTracer() {
    const QString ready = qEnvironmentVariable("MOVRA_KILL_READY");
    if (ready.isEmpty()) return;
    writeAll(ready, QByteArray::number(QCoreApplication::applicationPid()));
    for (int i = 0; i < 3000; ++i) {
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            const QByteArray text = status.readAll();
            const qsizetype at = text.indexOf("TracerPid:");
            if (at >= 0 && text.mid(at + 10, text.indexOf('\n', at) - at - 10).trimmed() != "0") return;
        }
        QThread::msleep(10);
    }
    FAIL() << "no tracer attached";
}

TEST_F(SaveAsTest, SingleFileSaveForTheKillTest) {
    const QString kind = qEnvironmentVariable("MOVRA_KILL_FILE_SAVE");
    if (kind.isEmpty()) GTEST_SKIP() << "run by tests/pipeline/kill_test.sh";
    const QString project = qEnvironmentVariable("MOVRA_KILL_FILE_PROJECT");
    if (kind == QStringLiteral("eco")) {
        // "Создать ECO файл" after a limit edit, as the window's command
        // writes it: the first save (no file yet) writes 1400, every later
        // one 1300 over it, answering "Да" to replacing the older value.
        ASSERT_TRUE(OpenProjectFile(project));
        N29Click();
        ASSERT_TRUE(ProjectBuilt()) << texts().join(u'|').toStdString();
        const QString eco = QFileInfo(project).absoluteDir().filePath(QStringLiteral("demo_console.eco"));
        const bool first = !QFileInfo::exists(eco);
        bool edited = false;
        for (TParam& p : model().TblParam)
            if (p.Name == QLatin1String("UST1")) {
                p.HIGHLIM = first ? 1400 : 1300;
                edited = true;
            }
        ASSERT_TRUE(edited);
        ui.dialogs.queue(eco);
        ui.dialogs.queue(id::Yes);
        waitForTheTracer();
        ASSERT_TRUE(CreateProjectEcoFile()) << texts().join(u'|').toStdString();
        return;
    }
    if (kind == QStringLiteral("baseid")) {
        // The Base ID window's save of an edited list: one entry, then two.
        ASSERT_TRUE(OpenProjectFile(project));
        model().ProjectNastr.YesBaseID = 1;
        model().ProjectNastr.IndexProj = 1;
        LoadBaseIDFile(1);
        TBaseIDParam a;
        a.ID = 7;
        a.Name = QStringLiteral(u"Скорость");
        a.Max = 1500;
        TBaseIDParam b = a;
        b.ID = 8;
        b.Name = QStringLiteral(u"Ток");
        const bool first = !QFileInfo::exists(BaseIDFilePath(1));
        baseID().BaseIDWork = first ? std::vector<TBaseIDParam>{a} : std::vector<TBaseIDParam>{a, b};
        NoteBaseIDWorkChanged();
        waitForTheTracer();
        ASSERT_EQ(SaveBaseIDFile(1), BaseIDSave::Saved) << texts().join(u'|').toStdString();
        return;
    }
    if (kind == QStringLiteral("holidays")) {
        // As the window saves: over the sections it loaded.
        const QString& path = project;
        const HolidayList loaded = loadStateHolidays(path);
        QString why;
        ASSERT_TRUE(saveStateHolidays(path, loaded.sections,
                                      {{QStringLiteral(u"Новый год"), QStringLiteral(u"1 Января"), {}},
                                       {QStringLiteral(u"День энергетика"), QStringLiteral(u"22 Декабря"), {}}},
                                      &why))
            << why.toStdString();
        return;
    }
    ASSERT_EQ(kind, QStringLiteral("console"));
    ASSERT_TRUE(OpenProjectFile(project));
    ReadIniSPO();
    consoleTables().FiltrMexSPO += 7;
    ASSERT_TRUE(SaveIniSPO()) << texts().join(u'|').toStdString();
}

}  // namespace
}  // namespace movra::test
