// Ending on a stop signal, the program asks nothing: setpoint values a close
// would have asked about go into a recovery file beside the project, never
// over a file of the user's, and the log says where.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <csignal>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QTemporaryDir>

#include "core/build_stamp.h"
#include "core/close_checks.h"
#include "platform/dialogs.h"
#include "platform/file_guard.h"
#include "core/recovery_file.h"
#include "core/shell_services.h"
#include "platform/text_file.h"
#include "project_fixture.h"

namespace movra::test {
namespace {

class RecoveryFileTest : public ProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        // The last place a recovery goes is home: the test's own folder.
        oldHome_ = qgetenv("HOME");
        QDir().mkpath(path(QStringLiteral("home-of-test")));
        qputenv("HOME", path(QStringLiteral("home-of-test")).toLocal8Bit());
        projectFileState().ProjectPath = path(QStringLiteral("drive.pjk"));
        shellServices().WriteUstImage = [this](const QString& file) {
            written << file;
            writeAll(file, values);
            return true;
        };
    }
    void TearDown() override {
        setStopRequestedBySignal(false);
        resetShellServices();
        qputenv("HOME", oldHome_);
        ProjectFixture::TearDown();
    }
    QByteArray oldHome_;
    QStringList written;
    QByteArray values = "values";
    // The record a stop writes beside a recovery file: this project's, with
    // no saved file named (the times then tell its age).
    void recordAsOurs(const QString& file) const { writeAll(recoveryOwnerPath(file), ourRecord()); }
    // ... and the project as it stands (no project file, no members).
    static QByteArray ourRecord() {
        const QString project = projectFileState().ProjectPath;
        return project.toUtf8() + "\nproject_sha256=" +
               (QFileInfo(project).isFile() ? fileSha256(project).toLatin1() : QByteArray()) + '\n';
    }
};

TEST_F(RecoveryFileTest, SetpointsAskedAboutAtTheEndGoToARecoveryFileOnAStopSignal) {
    write(QStringLiteral("drive.dtu"), "user's own");
    setStopRequestedBySignal(true);
    EXPECT_TRUE(offerToSaveSetpoints(QStringLiteral("t"), true));
    EXPECT_TRUE(ui.dialogs.records().empty()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(QFileInfo(written[0]).fileName().startsWith(QStringLiteral("drive_recovery_setpoints_")));
    EXPECT_EQ(read(QStringLiteral("drive.dtu")), QByteArray("user's own"));
    // Other values kept within the same second take a name of their own.
    values = "other values";
    EXPECT_TRUE(offerToSaveSetpoints(QStringLiteral("t"), true));
    ASSERT_EQ(written.size(), 2);
    EXPECT_NE(written[0], written[1]);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("drive_recovery_setpoints_*.dtu")}).size(), 2);
}

// A window and then the main window may both keep the same edits at one
// stop: the same bytes make one file, said once; other bytes, or a later
// stop, a file of their own.
TEST_F(RecoveryFileTest, TheSameEditsKeptTwiceInOneStopMakeOneFileSaidOnce) {
    const struct {
        const char* what;
        QByteArray second;
        bool newStop;
        int files, said;
    } cases[] = {
        {"the same values", "values", false, 1, 1},
        {"other values", "other values", false, 2, 2},
        {"the same values at a later stop", "values", true, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& f : QDir(dir.path()).entryList({QStringLiteral("drive_recovery_*")}))
            QFile::remove(dir.filePath(f));
        ui.sink.clear();
        setStopRequestedBySignal(true);
        values = "values";
        EXPECT_TRUE(offerToSaveSetpoints(QStringLiteral("t"), true));
        if (c.newStop) setStopRequestedBySignal(true);
        values = c.second;
        EXPECT_TRUE(offerToSaveSetpoints(QStringLiteral("t"), true));
        const QStringList files = QDir(dir.path()).entryList({QStringLiteral("drive_recovery_setpoints_*.dtu")});
        EXPECT_EQ(files.size(), c.files) << files.join(u' ').toStdString();
        EXPECT_EQ(ui.sink.logLines().filter(QStringLiteral(u"файл восстановления")).size(), c.said)
            << ui.sink.logLines().join(u'\n').toStdString();
        // Every file named in the log is there.
        for (const QString& line : ui.sink.logLines())
            EXPECT_TRUE(std::any_of(files.begin(), files.end(), [&](const QString& f) { return line.endsWith(f); }))
                << line.toStdString();
    }
}

TEST_F(RecoveryFileTest, AFailedRecoveryWriteIsToldAndTheEndGoesOn) {
    shellServices().WriteUstImage = [](const QString&) { return false; };
    setStopRequestedBySignal(true);
    EXPECT_FALSE(keepInRecoveryFile(QStringLiteral("setpoints"), QStringLiteral(".dtu"), QStringLiteral(u"значения уставок"),
                                    [](const QString&) { return false; }));
    ASSERT_FALSE(ui.sink.logLines().isEmpty());
    // Each place tried is named, with why it failed.
    const QString said = ui.sink.logLines().last();
    EXPECT_TRUE(said.startsWith(QStringLiteral(u"Несохранённые значения уставок не удалось сохранить: ")) &&
                said.contains(QDir::toNativeSeparators(dir.path()) + QStringLiteral("/drive_recovery_setpoints_")))
        << said.toStdString();
    EXPECT_TRUE(offerToSaveSetpoints(QStringLiteral("t"), true));
    EXPECT_TRUE(ui.dialogs.records().empty());
}

// The door: normally the question is asked and its answer returned, nothing
// written; on a stop signal nothing is asked, the plan writes, and the answer
// is "Нет" so the way out goes on. A project never saved keeps its edits in
// the home folder, not wherever the program was started.
TEST_F(RecoveryFileTest, TheOneSaveQuestionAsksOrKeepsTheEditsOnAStop) {
    QStringList kept;
    const RecoveryPlan plan{QStringLiteral("names"), QStringLiteral(".ini"), QStringLiteral(u"названия"),
                            [&](const QString& file) {
                                kept << file;
                                return writeTextLines(file, {QStringLiteral("x")});
                            }};
    ui.dialogs.queue(id::Cancel);
    EXPECT_EQ(askToSaveEdits(QStringLiteral(u"Сохранить?"), QStringLiteral("t"), mb::YesNoCancel, plan), id::Cancel);
    EXPECT_EQ(ui.dialogs.texts(), QStringList{QStringLiteral(u"Сохранить?")});
    EXPECT_TRUE(kept.isEmpty());

    ui.dialogs.clear();
    setStopRequestedBySignal(true);
    EXPECT_EQ(askToSaveEdits(QStringLiteral(u"Сохранить?"), QStringLiteral("t"), mb::YesNoCancel, plan), id::No);
    EXPECT_TRUE(ui.dialogs.records().empty());
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(QFileInfo(kept[0]).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(kept[0]).fileName().startsWith(QStringLiteral("drive_recovery_names_")));

    const QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    projectFileState().ProjectPath = newProjectName();
    EXPECT_EQ(askToSaveEdits(QStringLiteral(u"Сохранить?"), QStringLiteral("t"), mb::YesNoCancel, plan), id::No);
    qputenv("HOME", oldHome);
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(QFileInfo(kept[1]).absolutePath(), QFileInfo(home.path()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(kept[1]).fileName().startsWith(QStringLiteral("NewProject_recovery_names_")));
}

// A project folder its user made read-only (told by its mode, so also when
// the program could write there anyway) does not lose the edits: they go to
// the workstation's folder, else home, and the log says where and why.
TEST_F(RecoveryFileTest, AReadOnlyProjectFolderSendsTheRecoveryFileElsewhereAndSaysWhere) {
    const QTemporaryDir station, home;
    const QByteArray oldStation = qgetenv("MOVRA_HOME"), oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    QStringList kept;
    const auto keep = [&] {
        return keepInRecoveryFile(QStringLiteral("names"), QStringLiteral(".ini"), QStringLiteral(u"названия"),
                                  [&](const QString& file) {
                                      kept << file;
                                      return writeTextLines(file, {QStringLiteral("x")});
                                  });
    };
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup));
    for (bool withStation : {true, false}) {
        SCOPED_TRACE(withStation);
        if (withStation) qputenv("MOVRA_HOME", station.path().toLocal8Bit());
        else qunsetenv("MOVRA_HOME");
        kept.clear();
        ui.sink.clear();
        EXPECT_TRUE(keep());
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(QFileInfo(kept[0]).absolutePath(), QFileInfo(withStation ? station.path() : home.path()).absoluteFilePath());
        EXPECT_TRUE(QFileInfo(kept[0]).fileName().startsWith(QStringLiteral("drive_recovery_names_")));
        ASSERT_FALSE(ui.sink.logLines().isEmpty());
        const QString said = ui.sink.logLines().last();
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(kept[0])) && said.contains(QDir::toNativeSeparators(dir.path())) &&
                    said.contains(QStringLiteral(u"недоступна для записи")))
            << said.toStdString();
        // Kept in a folder every project of that name shares: it records whose
        // it is, and only that project finds it there.
        const QList<QByteArray> record = readAll(recoveryOwnerPath(kept[0])).split('\n');
        EXPECT_EQ(record[0], QFileInfo(projectFileState().ProjectPath).absoluteFilePath().toUtf8());
        // And what the stop found where it could not write.
        const auto away = std::find_if(record.begin(), record.end(), [](const QByteArray& l) { return l.startsWith("away="); });
        EXPECT_TRUE(away != record.end() && QString::fromUtf8(*away).contains(QStringLiteral(u"недоступна для записи")));
        const auto finds = [&](const QString& project) {
            const std::vector<RecoveryFile> found = recoveryFilesOf(project);
            return std::any_of(found.begin(), found.end(), [&](const RecoveryFile& f) { return f.path == kept[0]; });
        };
        EXPECT_TRUE(finds(projectFileState().ProjectPath));
        const QTemporaryDir namesake;
        EXPECT_FALSE(finds(QDir(namesake.path()).filePath(QStringLiteral("drive.pjk"))));
        QFile::remove(kept[0]);
        QFile::remove(recoveryOwnerPath(kept[0]));
    }
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*_recovery_*")}).isEmpty());
    if (oldStation.isNull()) qunsetenv("MOVRA_HOME");
    else qputenv("MOVRA_HOME", oldStation);
    qputenv("HOME", oldHome);
}

// The recovery files of the open project are found by name, with their kind
// and time; another project's, a file of the user's and a second file of
// one second are told apart. A kind a window opens is offered once a
// session, and only when its window can open it (before or after a build).
TEST_F(RecoveryFileTest, TheRecoveryFilesBesideAProjectAreFoundAndOfferedOnce) {
    for (const char* name : {"drive_recovery_setpoints_20261215_054046.dtu", "drive_recovery_special_typed_20261215_054046.txt",
                             "drive_recovery_setpoints_20261215_054046 (2).dtu", "other_recovery_params_20261215_054046.eco",
                             "drive.eco"})
        writeAll(path(QString::fromLatin1(name)), "x");
    const std::vector<RecoveryFile> found = recoveryFilesOf(projectFileState().ProjectPath);
    ASSERT_EQ(found.size(), 3u);
    QStringList tags;
    for (const RecoveryFile& f : found) {
        tags << f.tag + f.extension;
        EXPECT_EQ(f.written, QStringLiteral("15.12.2026 05:40:46"));
    }
    tags.sort();
    EXPECT_EQ(tags, (QStringList{"setpoints.dtu", "setpoints.dtu", "special_typed.txt"}));
    EXPECT_TRUE(recoveryFilesOf(newProjectName()).empty());

    QStringList opened;
    registerRecoveryOpener(QStringLiteral("special_typed"), QStringLiteral("W"), true,
                           [&](const QString& p) { return opened << p, true; });
    ui.dialogs.clear();
    EXPECT_EQ(offerRecoveryFiles(projectFileState().ProjectPath), 3);
    EXPECT_TRUE(ui.dialogs.records().empty()) << "offered before the build its window needs";
    // Three of this project; the other project's (no other.pjk here) is named as one whose project is gone.
    EXPECT_EQ(ui.sink.logLines().filter(QStringLiteral(u"Файл восстановления")).size(), 4) << ui.sink.logLines().join(u'\n').toStdString();
    EXPECT_EQ(ui.sink.logLines().filter(QStringLiteral(u"other.pjk в этой папке нет")).size(), 1);
    ui.dialogs.queue(id::Yes);
    offerRecoveryFiles(projectFileState().ProjectPath, true);
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_TRUE(ui.dialogs.texts()[0].contains(QStringLiteral("drive_recovery_special_typed_20261215_054046.txt")));
    ASSERT_EQ(opened.size(), 1);
    ui.dialogs.clear();
    offerRecoveryFiles(projectFileState().ProjectPath, true);
    EXPECT_TRUE(ui.dialogs.records().empty());
    EXPECT_EQ(opened.size(), 1);
}

// A recovery file is a claim that its data is newer than what is saved: it is
// offered with its age against the file it would replace ("Нет" the default
// when the saved file is newer), and once answered it leaves the stage: "Нет"
// renames it, and data taken into a window renames it when the window saves
// it. A file a stop put into MOVRA_HOME is named and offered as one beside
// the project; a temporary a kill left is no recovery file.
TEST_F(RecoveryFileTest, ARecoveryIsOfferedWithItsAgeAndRetiredOnceAnswered) {
    const QTemporaryDir station;
    const QByteArray oldStation = qgetenv("MOVRA_HOME");
    qputenv("MOVRA_HOME", station.path().toLocal8Bit());
    write(QStringLiteral("saved.bin"), "saved now");
    const QString saved = path(QStringLiteral("saved.bin"));
    QStringList opened;
    registerRecoveryOpener(QStringLiteral("agetest"), QStringLiteral("W"), false,
                           [&](const QString& p) { return opened << p, true; }, [saved] { return saved; });
    const struct {
        const char* what;
        const char* name;
        bool inStation;
        int answer;
        bool saveAfter;
        bool warned;     // the saved file is newer: said, "Нет" by default
        bool retired;    // renamed, not offered again
        const char* owner = "";  // in MOVRA_HOME: the project it records ("" this one, null none)
    } cases[] = {
        {"older, declined", "drive_recovery_agetest_20010101_000000.bin", false, id::No, false, true, true},
        {"newer, taken, not saved", "drive_recovery_agetest_20990101_000000.bin", false, id::Yes, false, false, false},
        {"newer, taken and saved", "drive_recovery_agetest_20990101_000001.bin", false, id::Yes, true, false, true},
        {"older, taken and saved", "drive_recovery_agetest_20010101_000001.bin", false, id::Yes, true, true, true},
        {"in MOVRA_HOME, declined", "drive_recovery_agetest_20990101_000002.bin", true, id::No, false, false, true},
        // Another project of the same name, or a file that records none, is
        // named with whose it is and never offered here.
        {"in MOVRA_HOME, another project's", "drive_recovery_agetest_20990101_000003.bin", true, id::Yes, false, false, false,
         "/elsewhere/drive.pjk"},
        {"in MOVRA_HOME, whose unknown", "drive_recovery_agetest_20990101_000004.bin", true, id::Yes, false, false, false,
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = c.inStation ? station.path() : dir.path();
        const QString file = QDir(folder).filePath(QString::fromLatin1(c.name));
        writeAll(file, "recovered");
        // A temporary a kill left while a recovery file was written is not offered.
        writeAll(file + QStringLiteral(".tmp4242-aB3dE9"), "cut");
        if (c.inStation && c.owner)
            writeAll(recoveryOwnerPath(file), *c.owner ? QByteArray(c.owner) : ourRecord());
        if (!c.inStation) recordAsOurs(file);
        ui.dialogs.clear();
        ui.sink.clear();
        opened.clear();
        ui.dialogs.queue(c.answer);
        offerRecoveryFiles(projectFileState().ProjectPath);
        if (c.inStation && (!c.owner || *c.owner)) {
            EXPECT_TRUE(ui.dialogs.records().empty()) << ui.dialogs.texts().join(u'|').toStdString();
            EXPECT_TRUE(opened.isEmpty());
            const QStringList named = ui.sink.logLines().filter(QStringLiteral(u"здесь он не предлагается"));
            ASSERT_EQ(named.size(), 1) << ui.sink.logLines().join(u'\n').toStdString();
            EXPECT_TRUE(named[0].contains(QDir::toNativeSeparators(file)));
            if (c.owner) EXPECT_TRUE(named[0].contains(QStringLiteral("/elsewhere/drive.pjk"))) << named[0].toStdString();
            EXPECT_TRUE(QFileInfo::exists(file));
            const std::vector<RecoveryFile> found = recoveryFilesOf(projectFileState().ProjectPath);
            EXPECT_TRUE(std::none_of(found.begin(), found.end(), [&](const RecoveryFile& f) { return f.path == file; }));
            QFile::remove(file);
            QFile::remove(recoveryOwnerPath(file));
            QFile::remove(file + QStringLiteral(".tmp4242-aB3dE9"));
            continue;
        }
        ASSERT_EQ(ui.dialogs.records().size(), 1u) << ui.dialogs.texts().join(u'|').toStdString();
        // records() returns a copy: a reference into it would dangle.
        const DialogRecord asked = ui.dialogs.records()[0];
        EXPECT_TRUE(asked.text.contains(QDir::toNativeSeparators(file))) << asked.text.toStdString();
        EXPECT_EQ(asked.text.contains(QStringLiteral(u"старее сохранённых")), c.warned) << asked.text.toStdString();
        EXPECT_EQ((asked.flags & mb::DefButton2) != 0, c.warned);
        const QStringList named = ui.sink.logLines().filter(QDir::toNativeSeparators(file));
        EXPECT_FALSE(named.isEmpty()) << "named at opening";
        EXPECT_TRUE(ui.sink.logLines().filter(QStringLiteral(".tmp4242")).isEmpty());
        EXPECT_EQ(opened.size(), c.answer == id::Yes ? 1 : 0);
        if (c.saveAfter) recoveryDataSaved(QStringLiteral("agetest"));
        EXPECT_EQ(QFileInfo::exists(file), !c.retired);
        if (c.retired) {
            const QString answered = QDir(folder).filePath(QString::fromLatin1(c.name).replace(
                QStringLiteral("drive_recovery_"), QStringLiteral("drive_answered_recovery_")));
            EXPECT_EQ(readAll(answered), QByteArray("recovered"));
            EXPECT_FALSE(ui.sink.logLines().filter(QStringLiteral(u"больше не предлагается")).isEmpty())
                << ui.sink.logLines().join(u'\n').toStdString();
        }
        // The next opening (a later session) finds it only while it is unanswered.
        const std::vector<RecoveryFile> found = recoveryFilesOf(projectFileState().ProjectPath);
        EXPECT_EQ(std::count_if(found.begin(), found.end(), [&](const RecoveryFile& f) { return f.path == file; }),
                  c.retired ? 0 : 1);
        for (const RecoveryFile& f : found) EXPECT_FALSE(f.path.contains(QStringLiteral(".tmp"))) << f.path.toStdString();
        QFile::remove(file);
        QFile::remove(file + QStringLiteral(".tmp4242-aB3dE9"));
    }
    if (oldStation.isNull()) qunsetenv("MOVRA_HOME");
    else qputenv("MOVRA_HOME", oldStation);
}

// Two stops kept the same kind: the newest is offered first, each question
// names the other file with its time, and the older one, offered while the
// window holds the newer one's data, says so with "Нет" by default; "Нет"
// retires only the file it answers. Data taken and then dropped with "Нет"
// at the window's save question is no longer held: a later save of other
// data does not retire (nor claim to have saved) its file.
TEST_F(RecoveryFileTest, RecoveriesOfOneKindAreOfferedNewestFirstAndADroppedOneStays) {
    const QString older = path(QStringLiteral("drive_recovery_twotest_20990101_000010.bin"));
    const QString newer = path(QStringLiteral("drive_recovery_twotest_20990101_000020.bin"));
    writeAll(older, "one entry");
    writeAll(newer, "three entries");
    recordAsOurs(older);
    recordAsOurs(newer);
    QStringList opened;
    registerRecoveryOpener(QStringLiteral("twotest"), QStringLiteral("W"), false,
                           [&](const QString& p) { return opened << p, true; });
    ui.dialogs.queue(id::Yes);
    ui.dialogs.queue(id::No);
    offerRecoveryFiles(projectFileState().ProjectPath);
    ASSERT_EQ(ui.dialogs.records().size(), 2u);
    const std::vector<DialogRecord> records = ui.dialogs.records();
    const DialogRecord& first = records[0];
    const DialogRecord& second = records[1];
    EXPECT_TRUE(first.text.contains(QStringLiteral("000020.bin\n"))) << first.text.toStdString();
    EXPECT_TRUE(first.text.contains(QStringLiteral(u"01.01.2099 00:00:10, старее"))) << first.text.toStdString();
    EXPECT_EQ(first.flags & mb::DefButton2, 0);
    EXPECT_TRUE(second.text.contains(QStringLiteral("000010.bin\n")) && second.text.contains(QStringLiteral(u"уже открыло")) &&
                second.text.contains(QDir::toNativeSeparators(newer)))
        << second.text.toStdString();
    EXPECT_NE(second.flags & mb::DefButton2, 0);
    EXPECT_EQ(opened, QStringList{newer});
    EXPECT_FALSE(QFileInfo::exists(older));
    EXPECT_TRUE(QFileInfo::exists(newer));

    // "Нет" at the window's save question drops the taken data.
    ui.sink.clear();
    ui.dialogs.queue(id::No);
    EXPECT_EQ(askToSaveEdits(QStringLiteral("save?"), QStringLiteral("W"), mb::YesNoCancel,
                             {QStringLiteral("twotest"), QStringLiteral(".bin"), QStringLiteral("x"), {}}),
              id::No);
    recoveryDataSaved(QStringLiteral("twotest"));  // the window saved other data later
    EXPECT_TRUE(QFileInfo::exists(newer));
    EXPECT_TRUE(ui.sink.logLines().filter(QStringLiteral(u"перенесён и сохранён")).isEmpty())
        << ui.sink.logLines().join(u'\n').toStdString();
    EXPECT_FALSE(ui.sink.logLines().filter(QStringLiteral(u"будет предложен")).isEmpty());
    const std::vector<RecoveryFile> found = recoveryFilesOf(projectFileState().ProjectPath);
    EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const RecoveryFile& f) { return f.path == newer; }));
}

// Only an explicit "Нет" retires a recovery file. Esc (or closing the box)
// keeps it for the next session; a stop signal that answers a question for
// the user keeps that file and every one not yet asked.
TEST_F(RecoveryFileTest, OnlyAnExplicitNoRetiresAnOfferedRecovery) {
    const QString esc = path(QStringLiteral("drive_recovery_kinda_20990101_000030.bin"));
    const QString stopped = path(QStringLiteral("drive_recovery_kindb_20990101_000020.bin"));
    const QString never = path(QStringLiteral("drive_recovery_kindc_20990101_000010.bin"));
    for (const QString& f : {esc, stopped, never}) writeAll(f, "data");
    QStringList opened;
    for (const char* kind : {"kinda", "kindb", "kindc"})
        registerRecoveryOpener(QString::fromLatin1(kind), QStringLiteral("W"), false,
                               [&](const QString& p) { return opened << p, true; });
    ui.dialogs.queue(id::Cancel);  // Esc on the first question
    ui.dialogs.queue(id::No);      // the stop's answer to the second (the box's escape)
    ui.dialogs.onRecord = [this](const DialogRecord&) {
        if (ui.dialogs.records().size() == 2) setStopRequestedBySignal(true);
    };
    offerRecoveryFiles(projectFileState().ProjectPath);
    ui.dialogs.onRecord = nullptr;
    ASSERT_EQ(ui.dialogs.records().size(), 2u) << ui.dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(ui.dialogs.records()[0].flags & mb::ButtonMask, mb::YesNoCancel);
    EXPECT_TRUE(ui.dialogs.records()[0].text.contains(QStringLiteral(u"\"Отмена\" - файл остаётся")));
    EXPECT_TRUE(opened.isEmpty());
    for (const QString& f : {esc, stopped, never}) EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
    EXPECT_TRUE(ui.sink.logLines().filter(QStringLiteral(u"больше не предлагается")).isEmpty())
        << ui.sink.logLines().join(u'\n').toStdString();
    EXPECT_EQ(recoveryFilesOf(projectFileState().ProjectPath).size(), 3u);
}

// Data taken from a recovery file is as old as that file. A stop while the
// window still holds it unchanged writes nothing new (the file stays to be
// offered); changed, the new file carries the origin's stamp, so a saved file
// written since is still said to be newer and "Нет" is its default.
TEST_F(RecoveryFileTest, ARecoveryWrittenFromTakenDataKeepsTheAgeOfItsOrigin) {
    const QString origin = path(QStringLiteral("drive_recovery_origintest_20010101_000000.bin"));
    writeAll(origin, "old data");
    recordAsOurs(origin);
    write(QStringLiteral("saved.bin"), "saved later");
    const QString saved = path(QStringLiteral("saved.bin"));
    registerRecoveryOpener(QStringLiteral("origintest"), QStringLiteral("W"), false,
                           [](const QString&) { return true; }, [saved] { return saved; });
    ui.dialogs.queue(id::Yes);
    offerRecoveryFiles(projectFileState().ProjectPath);
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    QByteArray held = "old data";
    const RecoveryPlan plan{QStringLiteral("origintest"), QStringLiteral(".bin"), QStringLiteral("x"),
                            [&](const QString& p) { return writeAll(p, held), true; }};
    setStopRequestedBySignal(true);
    EXPECT_EQ(askToSaveEdits(QStringLiteral("save?"), QStringLiteral("W"), mb::YesNoCancel, plan), id::No);
    std::vector<RecoveryFile> found = recoveryFilesOf(projectFileState().ProjectPath);
    ASSERT_EQ(found.size(), 1u) << "nothing new for unchanged data";
    EXPECT_EQ(found[0].path, origin);
    EXPECT_FALSE(ui.sink.logLines().filter(QStringLiteral(u"те же данные")).isEmpty())
        << ui.sink.logLines().join(u'\n').toStdString();

    setStopRequestedBySignal(false);
    setStopRequestedBySignal(true);  // a later stop, the data edited since it was taken
    held = "old data, edited";
    askToSaveEdits(QStringLiteral("save?"), QStringLiteral("W"), mb::YesNoCancel, plan);
    setStopRequestedBySignal(false);
    found = recoveryFilesOf(projectFileState().ProjectPath);
    ASSERT_EQ(found.size(), 2u);
    const auto edited = std::find_if(found.begin(), found.end(), [&](const RecoveryFile& f) { return f.path != origin; });
    ASSERT_NE(edited, found.end());
    EXPECT_EQ(readAll(edited->path), QByteArray("old data, edited"));
    EXPECT_EQ(edited->written, QStringLiteral("01.01.2001 00:00:00"));
    ui.dialogs.clear();
    ui.dialogs.queue(id::Cancel);
    offerRecoveryFiles(projectFileState().ProjectPath);
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_TRUE(ui.dialogs.records()[0].text.contains(QStringLiteral(u"старее сохранённых")))
        << ui.dialogs.records()[0].text.toStdString();
    EXPECT_NE(ui.dialogs.records()[0].flags & mb::DefButton2, 0);
}

// The offers and the stop's messages name each kind in the interface's own
// words: no internal or English names.
TEST_F(RecoveryFileTest, EveryKindIsNamedInRussian) {
    ASSERT_GE(recoveryKinds().size(), 20u);
    for (const RecoveryKindInfo& k : recoveryKinds()) {
        const QString text = recoveryKindText(k.tag);
        EXPECT_EQ(text, k.what);
        // The names the interface itself spells in Latin letters aside.
        EXPECT_FALSE(QString(text).remove(QRegularExpression(QStringLiteral("\\b(ECO|ID)\\b"))).contains(
            QRegularExpression(QStringLiteral("[A-Za-z]"))))
            << k.tag.toStdString() << ": " << text.toStdString();
    }
}

// A recovery file whose project was renamed or removed by hand is named at
// the opening of a project in its folder (never offered there); answered
// files and this project's own are not named as such.
TEST_F(RecoveryFileTest, ARecoveryWhoseProjectIsGoneIsNamedAtOpening) {
    const QString orphan = path(QStringLiteral("old_recovery_console_events_20261215_192803.ini"));
    writeAll(orphan, "x");
    writeAll(path(QStringLiteral("old_answered_recovery_console_events_20261215_192803.ini")), "x");
    writeAll(path(QStringLiteral("other.pjk")), "x");
    writeAll(path(QStringLiteral("other_recovery_console_events_20261215_192803.ini")), "x");
    writeAll(path(QStringLiteral("old_recovery_console_events_20261215_192803.ini.tmp42-abcdef")), "x");
    ui.sink.clear();
    offerRecoveryFiles(projectFileState().ProjectPath);
    const QStringList named = ui.sink.logLines().filter(QStringLiteral(u"в этой папке нет"));
    ASSERT_EQ(named.size(), 1) << ui.sink.logLines().join(u'\n').toStdString();
    EXPECT_TRUE(named[0].contains(QDir::toNativeSeparators(orphan)) && named[0].contains(QStringLiteral("old.pjk")) &&
                named[0].contains(QStringLiteral(u"данные событий")) && named[0].contains(QStringLiteral("15.12.2026 19:28:03")))
        << named[0].toStdString();
    EXPECT_TRUE(ui.dialogs.records().empty());
}


// Every kind of recovery file, each with a window that opens it and a saved
// file it would replace (named after the project, as the real windows name
// theirs): the test windows go when the test ends.
class EveryKindTest : public RecoveryFileTest {
protected:
    void SetUp() override {
        RecoveryFileTest::SetUp();
        for (const RecoveryKindInfo& k : recoveryKinds())
            registerRecoveryOpener(
                k.tag, QStringLiteral("W"), false, [this](const QString& p) { return opened << p, true; },
                [tag = k.tag] { return savedOf(projectFileState().ProjectPath, tag); });
    }
    void TearDown() override {
        for (const RecoveryKindInfo& k : recoveryKinds()) registerRecoveryOpener(k.tag, QString(), false, {}, {});
        RecoveryFileTest::TearDown();
    }
    static QString savedOf(const QString& project, const QString& tag) {
        const QFileInfo p(project);
        return p.absoluteDir().filePath(p.completeBaseName() + QLatin1Char('_') + tag + QStringLiteral(".sav"));
    }
    // A stop keeps `bytes` of kind `tag` for the open project; the file.
    QString keep(const QString& tag, const QByteArray& bytes) {
        setStopRequestedBySignal(true);
        QString file;
        EXPECT_TRUE(keepInRecoveryFile(tag, QStringLiteral(".rec"), recoveryKindText(tag), [&](const QString& p) {
            file = p;
            return writeAll(p, bytes), true;
        }));
        setStopRequestedBySignal(false);
        return file;
    }
    static void touch(const QString& file, const QDateTime& when) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    QStringList opened;
};

// A recovery records its project and the bytes of the saved file it was
// made from: the file as the program read it. Offered when that file is as
// it was (whatever its time says); never offered when the file was saved or
// replaced since (a copy carrying an older time too), nor when another
// program replaced it after the window read it and before the stop, nor when
// it records another project: each is named, with why, and stays on disk. A
// file the program never read is recorded as such, and the offer warns,
// "Нет" by default. The record says what the project was at the stop (its
// project file and members by their bytes): another project put at the same
// path (a checkout, an unpacked copy), with a member of its own or without
// the saved file the stop had, is offered only with what differs named and
// "Нет" by default, as is a record that says nothing of the project.
TEST_F(EveryKindTest, ARecoveryIsOfferedOnlyToItsProjectOverTheFileItWasMadeFrom) {
    const QString project = projectFileState().ProjectPath;
    writeAll(project, "drive.net\r\nlib.so\r\n");
    writeAll(path(QStringLiteral("drive.net")), "netlist A\n");
    projectFileState().ProjectFileList = {QStringLiteral("drive.net"), QStringLiteral("lib.so")};
    for (const RecoveryKindInfo& k : recoveryKinds()) {
        SCOPED_TRACE(k.tag.toStdString());
        const QString saved = savedOf(project, k.tag);
        writeAll(saved, "saved before the stop");
        enum Case {
            AsSaved, SavedSince, AnotherProjects, NoSavedFileThenOne, ChangedOutsideBeforeTheStop, NeverRead,
            ReReadAfterAnOutsideChange, AnotherProjectInItsPlace, AMemberChangedSince, SavedFileGoneSince,
            NoProjectRecorded, TheLibraryRebuilt, NeverReadAndNoneThenOrNow, ACrLfCheckout, AMemberAdded,
            TheRecoveryIsAMember
        };
        for (Case c : {AsSaved, SavedSince, AnotherProjects, NoSavedFileThenOne, ChangedOutsideBeforeTheStop, NeverRead,
                       ReReadAfterAnOutsideChange, AnotherProjectInItsPlace, AMemberChangedSince, SavedFileGoneSince,
                       NoProjectRecorded, TheLibraryRebuilt, NeverReadAndNoneThenOrNow, ACrLfCheckout, AMemberAdded,
                       TheRecoveryIsAMember}) {
            SCOPED_TRACE(int(c));
            clearFileGuard();
            if (c == NoSavedFileThenOne || c == NeverReadAndNoneThenOrNow) QFile::remove(saved);
            // The window read the file (as each real window's reader notes it).
            if (c != NeverRead && c != NeverReadAndNoneThenOrNow) noteFileLoaded(saved, readAll(saved));
            // Another program replaces it while the window holds its edits.
            if (c == ChangedOutsideBeforeTheStop || c == ReReadAfterAnOutsideChange) writeAll(saved, "another program's save");
            // Another part of the program (a build) reads that change: the
            // window's edits are still of the first read.
            if (c == ReReadAfterAnOutsideChange) noteFileLoaded(saved, readAll(saved));
            QString file = keep(k.tag, "edits of " + k.tag.toUtf8());
            ASSERT_FALSE(file.isEmpty());
            if (c >= NeverRead) {
                // A name of its own: the first case's file (of this second) was offered already.
                const QString other = path(QStringLiteral("drive_recovery_%1_20200101_0000%2.rec").arg(k.tag).arg(int(c), 2, 10, QLatin1Char('0')));
                ASSERT_TRUE(QFile::rename(file, other) && QFile::rename(recoveryOwnerPath(file), recoveryOwnerPath(other)));
                file = other;
            }
            const QByteArray record = readAll(recoveryOwnerPath(file));
            EXPECT_TRUE(record.startsWith(project.toUtf8() + '\n')) << record.toStdString();
            EXPECT_TRUE(record.contains("saved=" + saved.toUtf8() + '\n')) << record.toStdString();
            // The project file's text by its bytes with LF line ends.
            Sha256 lf;
            lf.add("drive.net\nlib.so\n");
            EXPECT_TRUE(record.contains("project_sha256=" + lf.hex().toLatin1() + "\nmember=" +
                                        fileSha256(path(QStringLiteral("drive.net"))).toLatin1() + " drive.net\n"))
                << record.toStdString();
            EXPECT_FALSE(record.contains("lib.so")) << record.toStdString();
            const QByteArray state = c == NoSavedFileThenOne || c == NeverReadAndNoneThenOrNow ? QByteArray("sha256=\n")
                                     : c == NeverRead        ? QByteArray("read=unknown\n")
                                     : c == ReReadAfterAnOutsideChange
                                         ? "sha256=" + fileSha256(saved).toLatin1() + "\nreread=outside\n"
                                     : c == ChangedOutsideBeforeTheStop
                                         ? "outside=" + fileSha256(saved).toLatin1() + '\n'
                                         : "sha256=" + fileSha256(saved).toLatin1() + '\n';
            EXPECT_TRUE(record.contains(state)) << record.toStdString();
            // The saved file's time is no guide: set later than the stop where
            // the bytes are the same, earlier where they changed.
            if (c == AsSaved) touch(saved, QDateTime::currentDateTime().addSecs(3600));
            if (c == SavedSince || c == NoSavedFileThenOne) {
                writeAll(saved, "saved after the stop");
                touch(saved, QDateTime(QDate(2001, 1, 1), QTime(0, 0)));
            }
            if (c == AnotherProjects) writeAll(recoveryOwnerPath(file), "/elsewhere/drive.pjk\n");
            // Another project unpacked over this one: its own project file,
            // and none of the saved file the stop had.
            if (c == AnotherProjectInItsPlace) {
                writeAll(project, "other.net\r\nlib.so\r\n");
                QFile::remove(saved);
            }
            // The same texts with other line ends: the same project.
            if (c == ACrLfCheckout) {
                writeAll(project, "drive.net\nlib.so\n");
                writeAll(path(QStringLiteral("drive.net")), "netlist A\r\r\n");
            }
            // The project file lists one more member (the ECO recovery the
            // log advised to include): still the same project.
            if (c == AMemberAdded) writeAll(project, "drive.net\r\nlib.so\r\nadded.eco\r\n");
            // The recovery itself is now the file its kind reads.
            if (c == TheRecoveryIsAMember) {
                writeAll(project, "drive.net\r\nlib.so\r\n" + QFileInfo(file).fileName().toUtf8() + "\r\n");
                registerRecoveryOpener(k.tag, QStringLiteral("W"), false, [this](const QString& p) { return opened << p, true; },
                                       [file] { return file; });
            }
            // The same project file and saved file, another netlist.
            if (c == AMemberChangedSince) writeAll(path(QStringLiteral("drive.net")), "netlist B");
            if (c == SavedFileGoneSince) QFile::remove(saved);
            if (c == NoProjectRecorded) writeAll(recoveryOwnerPath(file), record.left(record.indexOf("project_sha256=")));
            if (c == TheLibraryRebuilt) writeAll(path(QStringLiteral("lib.so")), "rebuilt");
            ui.dialogs.clear();
            ui.sink.clear();
            opened.clear();
            ui.dialogs.queue(id::Yes);
            offerRecoveryFiles(project);
            const QString log = ui.sink.logLines().join(u'\n');
            const char* differs =
                c == AnotherProjectInItsPlace ? "файл проекта drive.pjk изменён после остановки: в нём нет файла drive.net"
                : c == AMemberChangedSince    ? "drive.net изменён после остановки"
                : c == SavedFileGoneSince     ? "был при остановке и удалён после неё"
                : c == NoProjectRecorded      ? "не записано, каким был проект при остановке"
                                              : nullptr;
            const bool warned = c == NeverRead || c == ReReadAfterAnOutsideChange || differs;
            const bool plain = c == AsSaved || c == TheLibraryRebuilt || c == NeverReadAndNoneThenOrNow ||
                               c == ACrLfCheckout || c == AMemberAdded;
            if (c == TheRecoveryIsAMember) {
                // Named as the project's own file: never offered over itself,
                // never said newer than itself nor to be included.
                registerRecoveryOpener(k.tag, QStringLiteral("W"), false, [this](const QString& p) { return opened << p, true; },
                                       [tag = k.tag] { return savedOf(projectFileState().ProjectPath, tag); });
                EXPECT_TRUE(ui.dialogs.records().empty()) << ui.dialogs.texts().join(u'|').toStdString();
                const QStringList named = ui.sink.logLines().filter(QDir::toNativeSeparators(file));
                ASSERT_EQ(named.size(), 1) << log.toStdString();
                EXPECT_TRUE(named[0].contains(QStringLiteral(u"включён в проект"))) << named[0].toStdString();
                for (const QString& no : {QStringLiteral(u"включите"), QStringLiteral(u"новее"), QStringLiteral(u"ВНИМАНИЕ"),
                                          QStringLiteral(u"изменён после остановки")})
                    EXPECT_FALSE(named[0].contains(no)) << named[0].toStdString();
                QFile::remove(file);
                QFile::remove(recoveryOwnerPath(file));
            } else if (plain || warned) {
                ASSERT_EQ(ui.dialogs.records().size(), 1u) << log.toStdString();
                const DialogRecord& asked = ui.dialogs.records()[0];
                EXPECT_TRUE(asked.text.contains(QDir::toNativeSeparators(file)));
                EXPECT_EQ(asked.text.contains(QStringLiteral(u"ВНИМАНИЕ: не записано, из какого содержания файла")),
                          c == NeverRead)
                    << asked.text.toStdString();
                EXPECT_EQ(asked.text.contains(QStringLiteral(u"был изменён другой программой, пока программа держала")),
                          c == ReReadAfterAnOutsideChange)
                    << asked.text.toStdString();
                // Another project only where a member's name or the saved file says so.
                EXPECT_EQ(asked.text.contains(QStringLiteral(u"ВНИМАНИЕ: проект не тот")),
                          differs != nullptr && c != AMemberChangedSince)
                    << asked.text.toStdString();
                EXPECT_EQ(asked.text.contains(QStringLiteral(u"ВНИМАНИЕ: файлы проекта изменены после остановки")),
                          c == AMemberChangedSince)
                    << asked.text.toStdString();
                if (differs) {
                    EXPECT_TRUE(asked.text.contains(QString::fromUtf8(differs))) << asked.text.toStdString();
                    EXPECT_TRUE(log.contains(QString::fromUtf8(differs))) << log.toStdString();
                }
                if (plain)
                    EXPECT_FALSE(asked.text.contains(QStringLiteral(u"ВНИМАНИЕ"))) << asked.text.toStdString();
                EXPECT_EQ(asked.flags & mb::DefButton2, warned ? mb::DefButton2 : 0);
                EXPECT_EQ(asked.flags & 0x70, warned ? mb::IconWarning : mb::IconQuestion);
                EXPECT_EQ(opened, QStringList{file});
                recoveryDataSaved(k.tag);
            } else {
                EXPECT_TRUE(ui.dialogs.records().empty()) << ui.dialogs.texts().join(u'|').toStdString();
                EXPECT_TRUE(opened.isEmpty());
                const QStringList named = ui.sink.logLines().filter(QDir::toNativeSeparators(file));
                ASSERT_FALSE(named.isEmpty()) << log.toStdString();
                EXPECT_TRUE(named[0].contains(c == AnotherProjects ? QStringLiteral("/elsewhere/drive.pjk")
                                              : c == ChangedOutsideBeforeTheStop
                                                  ? QStringLiteral(u"до остановки изменила другая программа")
                                                  : QStringLiteral(u"изменён после остановки")))
                    << named[0].toStdString();
                EXPECT_TRUE(QFileInfo::exists(file));
                QFile::remove(file);
                QFile::remove(recoveryOwnerPath(file));
            }
            writeAll(saved, "saved before the stop");
            writeAll(project, "drive.net\r\nlib.so\r\n");
            writeAll(path(QStringLiteral("drive.net")), "netlist A\n");
        }
        QFile::remove(saved);
    }
}

// A window's settings kept at a stop are a copy of the settings file with
// the window's own save made into it: the record names that file with its
// bytes at the stop, and the opening says whether it changed since (copying
// the recovery back would then drop that change) or is as it was.
TEST_F(RecoveryFileTest, ASettingsCopyIsNamedWithTheFileItCopiesAndWhetherItChangedSince) {
    const QString ini = path(QStringLiteral("drive.ini"));
    writeAll(ini, "[Form1]\r\nLeft=1\r\n");
    const RecoveryPlan plan = settingsFileRecovery(QStringLiteral("placement"), ini, [](const QString& to, QString*) {
        QByteArray bytes = readAll(to);
        writeAll(to, bytes + "[Form2]\r\nLeft=2\r\n");
        return true;
    });
    for (const bool changedSince : {false, true}) {
        SCOPED_TRACE(changedSince);
        setStopRequestedBySignal(true);
        ASSERT_TRUE(keepInRecoveryFile(plan));
        setStopRequestedBySignal(false);
        const std::vector<RecoveryFile> kept = recoveryFilesOf(projectFileState().ProjectPath);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(readAll(kept[0].path), QByteArray("[Form1]\r\nLeft=1\r\n[Form2]\r\nLeft=2\r\n"));
        EXPECT_TRUE(readAll(recoveryOwnerPath(kept[0].path)).contains("saved=" + ini.toUtf8() + "\nsha256=" + fileSha256(ini).toLatin1() + '\n'));
        if (changedSince) writeAll(ini, "[Form1]\r\nLeft=1\r\n[Later]\r\nX=1\r\n");
        ui.sink.clear();
        offerRecoveryFiles(projectFileState().ProjectPath);
        const QStringList named = ui.sink.logLines().filter(QDir::toNativeSeparators(kept[0].path));
        ASSERT_EQ(named.size(), 1) << ui.sink.logLines().join(u'\n').toStdString();
        EXPECT_EQ(named[0].contains(QStringLiteral(u"изменён после остановки")), changedSince) << named[0].toStdString();
        EXPECT_EQ(named[0].contains(QStringLiteral(u"файл с остановки не изменился")), !changedSince) << named[0].toStdString();
        EXPECT_FALSE(named[0].contains(QStringLiteral(u"для просмотра"))) << named[0].toStdString();
        EXPECT_TRUE(ui.dialogs.records().empty());
        QFile::remove(kept[0].path);
        QFile::remove(recoveryOwnerPath(kept[0].path));
    }
}

// "Сохранить как" over an older project whose stops left recovery files of
// every kind (beside it, and one in MOVRA_HOME recording its path): the save
// names each and retires it; the copy's opening offers none of them, and no
// file of the older project's data is lost (each stays, renamed).
TEST_F(EveryKindTest, SaveAsOverAnOlderProjectRetiresItsRecoveries) {
    const QTemporaryDir station;
    const QByteArray oldStation = qgetenv("MOVRA_HOME");
    qputenv("MOVRA_HOME", station.path().toLocal8Bit());
    QDir().mkpath(path(QStringLiteral("older")));
    QDir().mkpath(path(QStringLiteral("src")));
    write(QStringLiteral("older/copy.pjk"), "copy.net\r\n");
    write(QStringLiteral("older/copy.net"), "older net\r\n");
    write(QStringLiteral("src/drive.pjk"), "drive.net\r\n");
    write(QStringLiteral("src/drive.net"), "net\r\n");
    const QString target = path(QStringLiteral("older/copy.pjk"));
    ASSERT_TRUE(OpenProjectFile(target));
    QStringList left;
    for (const RecoveryKindInfo& k : recoveryKinds()) {
        writeAll(savedOf(target, k.tag), "older project's");
        left << keep(k.tag, "older project's edits");
    }
    // One a stop had to put into MOVRA_HOME, recording the target's path.
    const QString away = QDir(station.path()).filePath(QStringLiteral("copy_recovery_calendar_20261215_101010.rec"));
    writeAll(away, "older project's edits");
    writeAll(recoveryOwnerPath(away), target.toUtf8() + '\n');
    left << away;
    // Another project's of this name in MOVRA_HOME is not the target's: it stays.
    const QString namesakes = QDir(station.path()).filePath(QStringLiteral("copy_recovery_calendar_20261215_101011.rec"));
    writeAll(namesakes, "x");
    writeAll(recoveryOwnerPath(namesakes), "/elsewhere/copy.pjk\n");
    // Nor one in the target's folder recording another project of this name
    // (that project's stop put it there, its own folder full): it stays, on
    // offer to its own project.
    const QString neighbours = path(QStringLiteral("older/copy_recovery_setpoints_20261215_101012.rec"));
    writeAll(neighbours, "another project's edits");
    writeAll(recoveryOwnerPath(neighbours), "/elsewhere/copy.pjk\n");

    ASSERT_TRUE(OpenAnotherProject(path(QStringLiteral("src/drive.pjk"))));
    ui.dialogs.clear();
    ui.sink.clear();
    ui.dialogs.queue(target);
    for (int i = 0; i < 4; ++i) ui.dialogs.queue(id::Yes);
    ASSERT_TRUE(SaveProjectAs()) << ui.dialogs.texts().join(u'|').toStdString();
    const QString said = ui.dialogs.texts().join(u'\n') + u'\n' + ui.sink.logLines().join(u'\n');
    for (const QString& f : left) {
        SCOPED_TRACE(f.toStdString());
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(f))) << "not named";
        EXPECT_FALSE(QFileInfo::exists(f)) << "not retired";
        const QString answered = QString(f).replace(QStringLiteral("copy_recovery_"), QStringLiteral("copy_answered_recovery_"));
        EXPECT_EQ(readAll(answered), QByteArray("older project's edits"));
    }
    EXPECT_TRUE(QFileInfo::exists(namesakes));
    EXPECT_EQ(readAll(neighbours), QByteArray("another project's edits")) << "another project's recovery retired";
    EXPECT_TRUE(QFileInfo::exists(recoveryOwnerPath(neighbours)));
    // The copy's opening: nothing offered, none named as its own.
    ASSERT_TRUE(OpenAnotherProject(target));
    ui.dialogs.clear();
    opened.clear();
    offerRecoveryFiles(target);
    offerRecoveryFiles(target, true);
    EXPECT_TRUE(ui.dialogs.records().empty()) << ui.dialogs.texts().join(u'|').toStdString();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(recoveryFilesOf(target).empty());
    if (oldStation.isNull()) qunsetenv("MOVRA_HOME");
    else qputenv("MOVRA_HOME", oldStation);
}

namespace {
// Files may grow to `bytes` at most while it stands: a write past that fails
// as on a full disk (the signal it sends is ignored meanwhile); renames and
// removals are untouched.
class FullDisk {
public:
    explicit FullDisk(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &before_);
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit now = before_;
        now.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &now);
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, oldSignal_);
    }
private:
    rlimit before_{};
    void (*oldSignal_)(int) = nullptr;
};
QString answeredName(const QString& f) {
    return QString(f).replace(QStringLiteral("_recovery_"), QStringLiteral("_answered_recovery_"));
}
}  // namespace

// "Нет" to an offered recovery on a full disk: the file is renamed (a
// rename needs no room), keeps its bytes, and is never offered again.
TEST_F(EveryKindTest, ANoOnAFullDiskRetiresTheRecoveryAndItIsNotOfferedAgain) {
    const QString project = projectFileState().ProjectPath;
    const QByteArray big(64 * 1024, 'e');
    for (const RecoveryKindInfo& k : recoveryKinds()) {
        SCOPED_TRACE(k.tag.toStdString());
        const QString file = keep(k.tag, big);
        ASSERT_FALSE(file.isEmpty());
        ui.dialogs.clear();
        ui.sink.clear();
        ui.dialogs.queue(id::No);
        {
            const FullDisk full(4096);
            offerRecoveryFiles(project);
        }
        EXPECT_EQ(ui.dialogs.records().size(), 1u);
        EXPECT_FALSE(QFileInfo::exists(file)) << ui.sink.logLines().join(u'\n').toStdString();
        EXPECT_EQ(readAll(answeredName(file)), big);
        EXPECT_TRUE(QFileInfo::exists(recoveryOwnerPath(answeredName(file))));
        ui.dialogs.clear();
        offerRecoveryFiles(project);
        EXPECT_TRUE(ui.dialogs.records().empty()) << ui.dialogs.texts().join(u'|').toStdString();
        QFile::remove(answeredName(file));
        QFile::remove(recoveryOwnerPath(answeredName(file)));
    }
}

// "Сохранить как" over an older project whose recovery cannot be retired:
// on a full disk it is renamed all the same and the copy is saved; an
// immutable one (of each kind in turn) stops the save before anything is
// written, named with why, the older project whole and every other recovery
// back under its name.
TEST_F(EveryKindTest, SaveAsOverARecoveryThatCannotBeRetiredStopsBeforeWriting) {
    QDir().mkpath(path(QStringLiteral("older")));
    QDir().mkpath(path(QStringLiteral("src")));
    write(QStringLiteral("src/drive.pjk"), "drive.net\r\n");
    write(QStringLiteral("src/drive.net"), "net\r\n");
    const QString target = path(QStringLiteral("older/copy.pjk"));
    const QByteArray big(64 * 1024, 'o');
    const auto olderWithRecoveries = [&] {
        write(QStringLiteral("older/copy.pjk"), "copy.net\r\n");
        write(QStringLiteral("older/copy.net"), "older net\r\n");
        EXPECT_TRUE(OpenAnotherProject(target));
        QStringList left;
        for (const RecoveryKindInfo& k : recoveryKinds()) left << keep(k.tag, big);
        EXPECT_TRUE(OpenAnotherProject(path(QStringLiteral("src/drive.pjk"))));
        ui.dialogs.clear();
        ui.sink.clear();
        ui.dialogs.queue(target);
        for (int i = 0; i < 4; ++i) ui.dialogs.queue(id::Yes);
        return left;
    };
    {
        const QStringList left = olderWithRecoveries();
        {
            const FullDisk full(4096);
            EXPECT_TRUE(SaveProjectAs()) << ui.dialogs.texts().join(u'|').toStdString();
        }
        for (const QString& f : left) {
            EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
            EXPECT_EQ(readAll(answeredName(f)), big) << f.toStdString();
        }
        EXPECT_NE(readAll(target), QByteArray("copy.net\r\n"));
        EXPECT_TRUE(recoveryFilesOf(target).empty());
        for (const QString& f : QDir(path(QStringLiteral("older"))).entryList({QStringLiteral("*_answered_recovery_*")}))
            QFile::remove(path(QStringLiteral("older/") + f));
    }
    for (std::size_t i = 0; i < recoveryKinds().size(); ++i) {
        SCOPED_TRACE(recoveryKinds()[i].tag.toStdString());
        const QStringList left = olderWithRecoveries();
        if (!setImmutable(left[int(i)], true)) GTEST_SKIP() << "no immutable files here";
        EXPECT_FALSE(SaveProjectAs());
        setImmutable(left[int(i)], false);
        const QString said = ui.dialogs.texts().join(u'\n');
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(left[int(i)])) && said.contains(QStringLiteral(u"Ничего не записано")))
            << said.toStdString();
        EXPECT_EQ(readAll(target), QByteArray("copy.net\r\n")) << "the older project file was replaced";
        EXPECT_EQ(readAll(path(QStringLiteral("older/copy.net"))), QByteArray("older net\r\n"));
        for (const QString& f : left) EXPECT_EQ(readAll(f), big) << f.toStdString();
        EXPECT_TRUE(QDir(path(QStringLiteral("older"))).entryList({QStringLiteral("*_answered_recovery_*")}).isEmpty());
        for (const QString& f : left) {
            QFile::remove(f);
            QFile::remove(recoveryOwnerPath(f));
        }
    }
}

// A stop's recovery write whose place fails with a box (a full disk) shows
// nothing: the box's text names the failed place in the log and the data
// goes on to MOVRA_HOME, recorded as this project's and offered there.
TEST_F(EveryKindTest, AFailedPlaceAsksNothingAndTheRecoveryGoesWhereItCan) {
    const QTemporaryDir station;
    const QByteArray oldStation = qgetenv("MOVRA_HOME");
    qputenv("MOVRA_HOME", station.path().toLocal8Bit());
    const QString project = projectFileState().ProjectPath;
    for (const RecoveryKindInfo& k : recoveryKinds()) {
        SCOPED_TRACE(k.tag.toStdString());
        ui.dialogs.clear();
        ui.sink.clear();
        setStopRequestedBySignal(true);
        QString kept;
        EXPECT_TRUE(keepInRecoveryFile(k.tag, QStringLiteral(".rec"), k.what, [&](const QString& p) {
            if (QFileInfo(p).absolutePath() == QFileInfo(project).absolutePath()) {
                dialogs().messageBox(QStringLiteral(u"Не удалось записать файл %1: на диске нет места").arg(p),
                                     QStringLiteral(u"Ошибка"), mb::Ok | mb::IconError);
                return false;
            }
            kept = p;
            return writeAll(p, "edits"), true;
        }));
        setStopRequestedBySignal(false);
        EXPECT_TRUE(ui.dialogs.records().empty()) << ui.dialogs.texts().join(u'|').toStdString();
        ASSERT_EQ(QFileInfo(kept).absolutePath(), QFileInfo(station.path()).absoluteFilePath());
        const QString said = ui.sink.logLines().last();
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(kept)) && said.contains(QStringLiteral(u"на диске нет места")) &&
                    said.contains(QDir::toNativeSeparators(dir.path())))
            << said.toStdString();
        EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*_recovery_*")}).isEmpty()) << "a part left behind";
        const std::vector<RecoveryFile> found = recoveryFilesOf(project);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].path, kept);
        // Its offer says what the stop found in the project folder (a full
        // disk), not that the folder was closed to writing.
        ui.sink.clear();
        ui.dialogs.clear();
        ui.dialogs.queue(id::Cancel);
        offerRecoveryFiles(project);
        const QStringList offered = ui.sink.logLines().filter(QDir::toNativeSeparators(kept));
        ASSERT_FALSE(offered.isEmpty());
        EXPECT_TRUE(offered[0].contains(QStringLiteral(u"на диске нет места")) &&
                    !offered[0].contains(QStringLiteral(u"недоступна для записи")))
            << offered[0].toStdString();
        QFile::remove(kept);
        QFile::remove(recoveryOwnerPath(kept));
    }
    if (oldStation.isNull()) qunsetenv("MOVRA_HOME");
    else qputenv("MOVRA_HOME", oldStation);
}

}  // namespace
}  // namespace movra::test
