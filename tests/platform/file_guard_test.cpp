#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>

#include "platform/dialogs.h"
#include "platform/file_access.h"
#include "platform/file_guard.h"
#include "platform/ini_file.h"
#include "platform/owner_lock.h"
#include "platform/text_file.h"
#include "test_support.h"

using namespace movra;
using movra::test::readAll;
using movra::test::writeAll;
using movra::test::RunningCopy;

class FileGuardTest : public ::testing::Test {
protected:
    void SetUp() override { clearFileGuard(); }
    void TearDown() override { clearFileGuard(); }
    QTemporaryDir dir;
    test::ScopedUi ui;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    int questions() const {
        int n = 0;
        for (const DialogRecord& r : ui.dialogs.records())
            if (r.text.contains(QStringLiteral(u"изменен другой программой"))) ++n;
        return n;
    }
};

namespace {

// One way the program reads a file and later saves what it loaded.
struct Reader {
    const char* name;
    // Reads the file; returns the save of what was read (true when written).
    std::function<std::function<bool(QString*)>(const QString&)> open;
};

const Reader kReaders[] = {
    {"IniFile",
     [](const QString& p) {
         auto ini = std::make_shared<IniFile>(p);
         return [ini](QString* error) {
             ini->writeString(QStringLiteral("Nastr"), QStringLiteral("YesLedName"), QStringLiteral("1"));
             const bool ok = ini->save();
             if (error) *error = ini->errorString();
             return ok;
         };
     }},
    {"IniFile loaded, read afresh at the save",
     [](const QString& p) {
         const IniFile first(p);
         first.noteLoaded();
         return [p](QString* error) {
             IniFile ini(p);
             ini.writeString(QStringLiteral("Nastr"), QStringLiteral("YesLedName"), QStringLiteral("1"));
             const bool ok = ini.save();
             if (error) *error = ini.errorString();
             return ok;
         };
     }},
    {"text lines",
     [](const QString& p) {
         QStringList lines;
         readTextLines(p, lines);
         noteFileLoaded(p, readAll(p));
         return [p, lines](QString* error) { return writeTextLines(p, lines + QStringList{QStringLiteral("x")}, error); };
     }},
    {"bytes",
     [](const QString& p) {
         QByteArray bytes;
         readFileBytes(p, bytes);
         noteFileLoaded(p, bytes);
         return [p, bytes](QString* error) { return writeFileAtomic(p, bytes + "x", error); };
     }},
};

const QByteArray kOnDisk = "[Nastr]\r\nYesBaseID=0\r\n";
// Another program's save: as many bytes, within the same clock tick.
const QByteArray kOther = "[Nastr]\r\nYesBaseID=1\r\n";

}  // namespace

TEST_F(FileGuardTest, AFileChangedByAnotherProgramIsReplacedOnlyWhenTheUserSaysSo) {
    for (const Reader& r : kReaders) {
        SCOPED_TRACE(r.name);
        const QString p = path("demo.ini");
        // Unchanged on disk: saved without a question.
        clearFileGuard();
        writeAll(p, kOnDisk);
        auto save = r.open(p);
        ui.dialogs.clear();
        QString error;
        EXPECT_TRUE(save(&error)) << error.toStdString();
        EXPECT_EQ(questions(), 0);
        // A second save of its own write asks nothing either.
        EXPECT_TRUE(save(&error));
        EXPECT_EQ(questions(), 0);

        // Changed by another program, "Отмена": the file stays as the other program left it.
        clearFileGuard();
        writeAll(p, kOnDisk);
        save = r.open(p);
        writeAll(p, kOther);
        ui.dialogs.clear();
        ui.dialogs.queue(id::Cancel);
        EXPECT_FALSE(save(&error));
        EXPECT_EQ(readAll(p), kOther);
        EXPECT_TRUE(error.contains(QStringLiteral("demo.ini"))) << error.toStdString();
        ASSERT_EQ(questions(), 1);
        EXPECT_TRUE(ui.dialogs.texts().front().contains(QStringLiteral("demo.ini")));
        // Still changed: the next save asks again; "Да" replaces it.
        ui.dialogs.queue(id::Yes);
        EXPECT_TRUE(save(&error));
        EXPECT_EQ(questions(), 2);
        EXPECT_NE(readAll(p), kOther);

        // Deleted by another program: nothing on disk to lose, written unasked.
        clearFileGuard();
        writeAll(p, kOnDisk);
        save = r.open(p);
        QFile::remove(p);
        ui.dialogs.clear();
        EXPECT_TRUE(save(&error));
        EXPECT_TRUE(QFile::exists(p));
        EXPECT_EQ(questions(), 0);
    }
}

TEST_F(FileGuardTest, AnotherProgramsSaveIsNoticedWhateverItsSizeAndAFolderInItsPlaceToo) {
    // A size that differs is a change without reading the file; one that
    // matches is decided by the bytes (the cases above).
    for (const QByteArray& other : {kOnDisk.left(5), kOnDisk + "more"}) {
        clearFileGuard();
        const QString p = path("sized.txt");
        writeAll(p, kOnDisk);
        noteFileLoaded(p, kOnDisk);
        writeAll(p, other);
        ui.dialogs.clear();
        ui.dialogs.queue(id::Cancel);
        EXPECT_FALSE(confirmFileReplace(p));
        EXPECT_EQ(questions(), 1);
    }
    // Something that is not a file matches no stamp: asked about.
    clearFileGuard();
    const QString p = path("folder");
    noteFileLoaded(p, kOnDisk);
    ASSERT_TRUE(QDir().mkdir(p));
    ui.dialogs.clear();
    ui.dialogs.queue(id::Cancel);
    EXPECT_FALSE(confirmFileReplace(p));
    EXPECT_EQ(questions(), 1);
}

TEST_F(FileGuardTest, AFileOfSeveralMegabytesIsToldApartByOneByte) {
    // Read from disk a piece at a time, a large file still matches its bytes
    // as loaded, and one byte changed past the first megabyte is noticed.
    QByteArray bytes(5 * 1024 * 1024 / 2, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + i / 4096);
    const QString p = path("big.lng");
    for (const qsizetype changedAt : {qsizetype(-1), qsizetype(1536 * 1024), bytes.size() - 1}) {
        clearFileGuard();
        writeAll(p, bytes);
        noteFileLoaded(p, bytes);
        QByteArray other = bytes;
        if (changedAt >= 0) other[changedAt] = char(other[changedAt] ^ 1);
        writeAll(p, other);
        ui.dialogs.clear();
        ui.dialogs.queue(id::Cancel);
        EXPECT_EQ(confirmFileReplace(p), changedAt < 0) << changedAt;
        EXPECT_EQ(questions(), changedAt < 0 ? 0 : 1) << changedAt;
    }
}

TEST_F(FileGuardTest, AnIniFileAnotherProgramCreatedAfterItWasFoundMissingIsNotReplacedUnasked) {
    const QString p = path("new.ini");
    IniFile ini(p);
    writeAll(p, kOther);
    ini.writeString(QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("1"));
    ui.dialogs.queue(id::Cancel);
    EXPECT_FALSE(ini.save());
    EXPECT_EQ(readAll(p), kOther);
    EXPECT_EQ(questions(), 1);
}

TEST_F(FileGuardTest, ALaterReadDoesNotHideAnotherProgramsChange) {
    // What the program holds was loaded earlier; a save that reads the file
    // again before writing must still see the other program's change.
    const QString p = path("x.ini");
    writeAll(p, kOnDisk);
    IniFile(p).noteLoaded();
    writeAll(p, kOther);
    IniFile again(p);
    // With nothing to change the file is not written, and nothing asked.
    EXPECT_TRUE(again.save());
    EXPECT_EQ(questions(), 0);
    again.writeString(QStringLiteral("Nastr"), QStringLiteral("YesBaseID"), QStringLiteral("2"));
    ui.dialogs.queue(id::Cancel);
    EXPECT_FALSE(again.save());
    EXPECT_EQ(readAll(p), kOther);
    // A reload takes the other program's version: no question then.
    IniFile(p).noteLoaded();
    ui.dialogs.clear();
    IniFile reloaded(p);
    reloaded.writeString(QStringLiteral("Nastr"), QStringLiteral("YesBaseID"), QStringLiteral("2"));
    EXPECT_TRUE(reloaded.save());
    EXPECT_EQ(questions(), 0);
    // Another save of this process in between is its own: not a question.
    clearFileGuard();
    writeAll(p, kOnDisk);
    IniFile(p).noteLoaded();
    IniFile stale(p);
    ASSERT_TRUE(writeFileAtomic(p, kOther));
    ui.dialogs.clear();
    IniFile mine(p);
    EXPECT_TRUE(mine.save());
    EXPECT_TRUE(stale.save());
    EXPECT_EQ(questions(), 0);
    // A file read, changed and saved in one go (nothing loaded) asks only
    // when it changed between its read and its save.
    clearFileGuard();
    IniFile once(p);
    writeAll(p, readAll(p) == kOther ? kOnDisk : kOther);
    ui.dialogs.queue(id::Cancel);
    EXPECT_FALSE(once.save());
    EXPECT_EQ(questions(), 1);
}

TEST_F(FileGuardTest, AFileNeverReadIsWrittenWithoutAQuestion) {
    const QString p = path("out.bin");
    writeAll(p, "old");
    EXPECT_TRUE(writeFileAtomic(p, "new"));
    EXPECT_EQ(questions(), 0);
    EXPECT_EQ(readAll(p), QByteArray("new"));
}

// --- the owner lock -------------------------------------------------------

TEST_F(FileGuardTest, OwnerLockCases) {
    const QString project = path("demo.pjk");
    writeAll(project, "demo.net\r\n");
    const QString lock = ownerLockPath(project);
    EXPECT_TRUE(lock.endsWith(QStringLiteral("demo.pjk.lock")));

    // No lock: taken, naming this process.
    EXPECT_EQ(takeOwnerLock(project), LockTake::Taken);
    LockHolder h;
    ASSERT_TRUE(readOwnerLock(project, h));
    EXPECT_EQ(h.pid, QCoreApplication::applicationPid());
    // Taken again by the same process: still its own.
    EXPECT_EQ(takeOwnerLock(project), LockTake::Taken);
    releaseOwnerLock(project);
    EXPECT_FALSE(QFile::exists(lock));

    // A lock whose process is gone: taken over silently.
    // (No process has an id that high: the kernel hands out far fewer.)
    const struct { const char* name; QByteArray text; } stale[] = {
        {"ended process", QByteArray::number(0x7ffffff0) + "\r\n" + QSysInfo::machineHostName().toUtf8() + "\r\n"},
        {"no process id", "abc\r\n"},
        {"empty", ""},
    };
    for (const auto& c : stale) {
        SCOPED_TRACE(c.name);
        writeAll(lock, c.text);
        EXPECT_EQ(takeOwnerLock(project, &h), LockTake::Taken);
        ASSERT_TRUE(readOwnerLock(project, h));
        EXPECT_EQ(h.pid, QCoreApplication::applicationPid());
    }

    // A lock of a running process that is not this program (its id handed on
    // after a restart) holds nothing: taken over.
    QProcess stranger;
    stranger.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(stranger.waitForStarted(30000));
    writeAll(lock, QByteArray::number(stranger.processId()) + "\r\n" + QSysInfo::machineHostName().toUtf8() + "\r\n");
    EXPECT_EQ(takeOwnerLock(project, &h), LockTake::Taken);
    ASSERT_TRUE(readOwnerLock(project, h));
    EXPECT_EQ(h.pid, QCoreApplication::applicationPid());
    stranger.kill();
    stranger.waitForFinished(30000);

    // A lock of a running copy of this program is left alone and its holder named.
    const RunningCopy copy;
    const QByteArray other = QByteArray::number(copy.pid) + "\r\n" + QSysInfo::machineHostName().toUtf8() + "\r\n";
    writeAll(lock, other);
    LockHolder holder;
    EXPECT_EQ(takeOwnerLock(project, &holder), LockTake::HeldByOther);
    EXPECT_EQ(holder.pid, copy.pid);
    // Not this process's lock: a release leaves it.
    releaseOwnerLock(project);
    EXPECT_EQ(readAll(lock), other);
    // Another host's lock cannot be looked at: taken as held.
    writeAll(lock, "1\r\nsome-other-host\r\n");
    EXPECT_EQ(takeOwnerLock(project, &holder), LockTake::HeldByOther);
}

TEST_F(FileGuardTest, ALockThatIsNotARegularFileIsNeverReadWrittenOrRemoved) {
    struct Shape {
        const char* name;
        std::function<void(const QString& lock, const QString& target)> make;
    };
    const Shape shapes[] = {
        {"link to the netlist", [](const QString& l, const QString& t) { ASSERT_TRUE(QFile::link(t, l)); }},
        {"dangling link",
         [](const QString& l, const QString& t) { ASSERT_TRUE(QFile::link(t + QStringLiteral(".new"), l)); }},
        {"FIFO", [](const QString& l, const QString&) { ASSERT_EQ(::mkfifo(QFile::encodeName(l).constData(), 0644), 0); }},
        {"folder", [](const QString& l, const QString&) { ASSERT_TRUE(QDir().mkpath(l)); }},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        QTemporaryDir sub;
        const QString project = sub.filePath(QStringLiteral("demo.pjk"));
        const QString net = sub.filePath(QStringLiteral("demo.net"));
        writeAll(project, "demo.net\r\n");
        writeAll(net, "the netlist");
        const QString lock = ownerLockPath(project);
        shape.make(lock, net);
        const QStringList before = QDir(sub.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        const QString kind = QFileInfo(lock).isSymLink() ? QFile::symLinkTarget(lock) : QString();
        // Each returns at once (a FIFO is never opened waiting for a writer).
        EXPECT_EQ(takeOwnerLock(project), LockTake::NotOurs);
        LockHolder h;
        EXPECT_FALSE(readOwnerLock(project, h));
        releaseOwnerLock(project);
        EXPECT_EQ(readAll(net), QByteArray("the netlist"));
        EXPECT_EQ(QDir(sub.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), before);
        EXPECT_EQ(QFileInfo(lock).isSymLink() ? QFile::symLinkTarget(lock) : QString(), kind);
        const QString message = ownerLockNotOursMessage(project);
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(lock))) << message.toStdString();
        EXPECT_FALSE(pathKindText(pathKind(lock)).isEmpty());
        EXPECT_TRUE(message.contains(pathKindText(pathKind(lock)))) << message.toStdString();
    }
}

// Saved in UTF-8 by another program since the read: this object's CP1251
// changes are not merged into it; the save is refused naming the encoding.
TEST_F(FileGuardTest, AFileSavedInAnotherEncodingSinceTheReadIsNotMergedInto) {
    const QString p = path("h.ini");
    writeAll(p, "[May]\nDay=1\nMonth=5\n");
    IniFile mine(p);
    mine.noteLoaded();
    const QByteArray theirs = "\xEF\xBB\xBF[May]\nDay=2\nMonth=5\n";
    writeAll(p, theirs);
    mine.writeString(QStringLiteral("May"), QStringLiteral("Day"), QStringLiteral("3"));
    EXPECT_FALSE(mine.save());
    EXPECT_TRUE(mine.errorString().contains(QStringLiteral("UTF-8"))) << mine.errorString().toStdString();
    EXPECT_EQ(readAll(p), theirs);
}

TEST_F(FileGuardTest, YesToAnotherProgramsChangeMergesOnlyThisObjectsChangesIntoTheFileAsItIsNow) {
    // Each case: what this object changes; what the other program wrote
    // meanwhile; the file after "Да"; the key the question must name.
    struct Case {
        const char* name;
        const char* key;
        const char* value;
        QByteArray theirs;
        QByteArray after;
        const char* clash;
        const char* kept = nullptr;  // a key taken out here and changed there
    };
    const QByteArray read = "[Link]\nSpeed=115200\nStopBit=1\nAddr=1\n";
    const Case cases[] = {
        {"another key changed there, a comment and a key added", "StopBit", "0",
         "[Link]\n; theirs\nSpeed=57600\nStopBit=1\nAddr=7\nOther=1\n",
         "[Link]\n; theirs\nSpeed=57600\nStopBit=0\nAddr=7\nOther=1\n", nullptr},
        {"the same key changed in both", "Addr", "3", "[Link]\nSpeed=57600\nStopBit=1\nAddr=7\n",
         "[Link]\nSpeed=57600\nStopBit=1\nAddr=3\n", "[Link] Addr"},
        {"both gave the key the same value", "Addr", "7", "[Link]\nSpeed=115200\nStopBit=1\nAddr=7\n",
         "[Link]\nSpeed=115200\nStopBit=1\nAddr=7\n", nullptr},
        // A key taken out here (no value) that the other program changed
        // keeps the other's value, and the question names it.
        {"a key taken out here, changed there", "Addr", nullptr, "[Link]\nSpeed=57600\nStopBit=1\nAddr=7\n",
         "[Link]\nSpeed=57600\nStopBit=1\nAddr=7\n", nullptr, "[Link] Addr"},
        {"a key taken out here, not changed there", "Addr", nullptr, "[Link]\nSpeed=57600\nStopBit=1\nAddr=1\n",
         "[Link]\nSpeed=57600\nStopBit=1\n", nullptr},
    };
    const QString p = path("movra.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearFileGuard();
        ui.dialogs.clear();
        writeAll(p, read);
        IniFile mine(p);
        mine.noteLoaded();
        writeAll(p, c.theirs);
        if (c.value) mine.writeString(QStringLiteral("Link"), QString::fromLatin1(c.key), QString::fromLatin1(c.value));
        else mine.deleteKey(QStringLiteral("Link"), QString::fromLatin1(c.key));
        ui.dialogs.queue(id::Cancel);
        EXPECT_FALSE(mine.save());
        EXPECT_EQ(readAll(p), c.theirs);
        ui.dialogs.queue(id::Yes);
        ASSERT_TRUE(mine.save()) << mine.errorString().toStdString();
        EXPECT_EQ(readAll(p), c.after);
        ASSERT_EQ(questions(), 2);
        const QString asked = ui.dialogs.records().back().text;
        EXPECT_TRUE(asked.contains(QStringLiteral(u"изменения другой программы останутся"))) << asked.toStdString();
        if (c.clash) EXPECT_TRUE(asked.contains(QString::fromLatin1(c.clash))) << asked.toStdString();
        else EXPECT_FALSE(asked.contains(QStringLiteral(u"те же ключи"))) << asked.toStdString();
        if (c.kept)
            EXPECT_TRUE(asked.contains(QStringLiteral(u"удалила ключи, которые другая изменила: %1. Они останутся со "
                                                      u"значениями другой программы")
                                           .arg(QString::fromLatin1(c.kept))))
                << asked.toStdString();
        else EXPECT_FALSE(asked.contains(QStringLiteral(u"удалила"))) << asked.toStdString();
        // Saved: a later save of nothing writes nothing and asks nothing
        // (the other program's values are not taken for this object's changes).
        EXPECT_TRUE(mine.save());
        EXPECT_EQ(questions(), 2);
        EXPECT_EQ(readAll(p), c.after);
    }
}
