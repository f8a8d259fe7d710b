// Every way the platform reads and writes a user's file, over every thing a
// name in a project folder may be: only the chosen regular file is ever read
// or changed, nothing waits on a FIFO, each refusal names the file and what
// stands there, and a file another program created or changed after this
// process read (or wrote) it is not replaced without a question.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <condition_variable>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/dialogs.h"
#include "platform/file_access.h"
#include "platform/file_guard.h"
#include "platform/ini_file.h"
#include "platform/owner_lock.h"
#include "platform/text_file.h"
#include "test_support.h"

using namespace movra;
using movra::test::readAll;
using movra::test::withoutBlocking;
using movra::test::writeAll;

namespace {

// What one way of access does with the chosen path.
using Save = std::function<bool(QString*)>;
struct Access {
    const char* name;
    // Reads the path as this way reads.
    std::function<bool(const QString&, QString*)> read;
    // Reads the path as a reader that keeps what it read (noting the read);
    // returns the later save of what it holds with one change.
    std::function<Save(const QString&)> open;
};

const QByteArray kText = "[A]\r\nb=1\r\n";

// What a reader does that takes a file whole: it notes what it read (or that
// nothing was there).
void noteRead(const QString& p, const QByteArray* bytes) {
    if (bytes) noteFileLoaded(p, *bytes);
    else if (pathKind(p) == PathKind::Absent) noteFileStamp(p, FileStamp::absent());
}

const Access kAccesses[] = {
    {"IniFile",
     [](const QString& p, QString* e) {
         const IniFile ini(p);
         *e = ini.errorString();
         return e->isEmpty() && ini.fileExisted();
     },
     [](const QString& p) -> Save {
         auto ini = std::make_shared<IniFile>(p);
         ini->noteLoaded();
         return [ini](QString* e) {
             ini->writeString(QStringLiteral("A"), QStringLiteral("c"), QStringLiteral("2"));
             const bool ok = ini->save();
             *e = ini->errorString();
             return ok;
         };
     }},
    {"text lines",
     [](const QString& p, QString* e) {
         QStringList lines;
         return readTextLines(p, lines, e);
     },
     [](const QString& p) -> Save {
         QStringList lines;
         const bool read = readTextLines(p, lines);
         const QByteArray bytes = joinTextLines(lines);
         noteRead(p, read ? &bytes : nullptr);
         return [p, lines](QString* e) { return writeTextLines(p, lines + QStringList{QStringLiteral("c=2")}, e); };
     }},
    {"bytes",
     [](const QString& p, QString* e) {
         QByteArray bytes;
         return readFileBytes(p, bytes, e);
     },
     [](const QString& p) -> Save {
         QByteArray bytes;
         const bool read = readFileBytes(p, bytes);
         noteRead(p, read ? &bytes : nullptr);
         return [p, bytes](QString* e) { return writeFileAtomic(p, bytes + "c=2\r\n", e); };
     }},
    // A log written in place: no stamp, it appends rather than replaces.
    {"streamed or appended",
     [](const QString& p, QString* e) {
         QFile f;
         return openUserFile(p, f, QIODevice::ReadOnly, e);
     },
     [](const QString& p) -> Save {
         return [p](QString* e) {
             QFile f;
             return openUserFile(p, f, QIODevice::WriteOnly | QIODevice::Append, e) && f.write("c=2\r\n") == 5;
         };
     }},
};

}  // namespace

class FileAccessTest : public ::testing::Test {
protected:
    void SetUp() override { clearFileGuard(); }
    void TearDown() override { clearFileGuard(); }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Every name in the folder with what it is and holds.
    std::map<QString, QByteArray> snapshot() const {
        std::map<QString, QByteArray> out;
        QDirIterator it(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            const PathKind kind = pathKind(p);
            QByteArray what = QByteArray::number(int(kind)) + ":";
            if (kind == PathKind::Regular) what += readAll(p);
            if (kind == PathKind::SymLink) what += QFile::symLinkTarget(p).toUtf8();
            out[QDir(dir.path()).relativeFilePath(p)] = what;
        }
        return out;
    }
    int questions() const {
        int n = 0;
        for (const QString& t : ui.dialogs.texts())
            if (t.contains(QStringLiteral(u"изменен другой программой"))) ++n;
        return n;
    }
    QTemporaryDir dir;
    test::ScopedUi ui;
};

TEST_F(FileAccessTest, OnlyARegularFileIsReadOrWrittenAndEachRefusalNamesTheFileAndWhatItIs) {
    // What stands at the chosen name, and how it is told in the refusal.
    struct Shape {
        const char* name;
        std::function<void(const QString& chosen, const QString& other)> make;
        const char* told;  // empty: a regular file, read and written
    };
    const Shape shapes[] = {
        {"regular file", [](const QString& c, const QString&) { writeAll(c, kText); }, ""},
        {"link to another file", [](const QString& c, const QString& o) { ASSERT_TRUE(QFile::link(o, c)); },
         "символическая ссылка"},
        {"dangling link",
         [](const QString& c, const QString& o) { ASSERT_TRUE(QFile::link(o + QStringLiteral(".missing"), c)); },
         "символическая ссылка"},
        {"FIFO", [](const QString& c, const QString&) { ASSERT_EQ(::mkfifo(QFile::encodeName(c).constData(), 0644), 0); },
         "канал (FIFO)"},
        {"folder", [](const QString& c, const QString&) { ASSERT_TRUE(QDir().mkpath(c)); }, "папка"},
    };
    for (const Access& a : kAccesses) {
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(std::string(a.name) + " / " + shape.name);
            clearFileGuard();
            ui.dialogs.clear();
            QTemporaryDir sub(dir.filePath(QStringLiteral("case-XXXXXX")));
            const QString chosen = sub.filePath(QStringLiteral("demo.ini"));
            const QString other = sub.filePath(QStringLiteral("notes.txt"));
            writeAll(other, "the user's notes\r\n");
            shape.make(chosen, other);
            const auto before = snapshot();
            QString readError, writeError;
            const bool read = withoutBlocking(a.name, [&] { return a.read(chosen, &readError); });
            const bool written = withoutBlocking(a.name, [&] { return a.open(chosen)(&writeError); });
            EXPECT_EQ(questions(), 0);
            EXPECT_EQ(readAll(other), QByteArray("the user's notes\r\n"));
            if (!*shape.told) {
                EXPECT_TRUE(read) << readError.toStdString();
                EXPECT_TRUE(written) << writeError.toStdString();
                EXPECT_TRUE(readAll(chosen).contains("c=2"));
                continue;
            }
            EXPECT_FALSE(read);
            EXPECT_FALSE(written);
            // Nothing in the folder changed: not the name, not what a link leads
            // to, no file created where a dangling link points, no temporary left.
            EXPECT_EQ(snapshot(), before);
            for (const QString& e : {readError, writeError}) {
                EXPECT_TRUE(e.contains(QDir::toNativeSeparators(chosen))) << e.toStdString();
                EXPECT_TRUE(e.contains(QString::fromUtf8(shape.told))) << e.toStdString();
            }
        }
    }
}

TEST_F(FileAccessTest, AFileCreatedOrChangedByAnotherProgramAfterTheReadIsAskedAbout) {
    const QByteArray others = "[A]\r\nb=other\r\n";
    for (const Access& a : kAccesses) {
        if (std::string(a.name) == "streamed or appended") continue;
        SCOPED_TRACE(a.name);
        const QString p = path("trend.ini");
        struct Step {
            const char* name;
            bool absentAtRead;
            bool savedFirst;  // this process saved before the other program changed the file
        };
        for (const Step& step : {Step{"absent, created here, changed by another", true, true},
                                 Step{"absent, created by another before the save", true, false},
                                 Step{"changed by another after the read", false, false},
                                 Step{"saved here, then changed by another", false, true}}) {
            SCOPED_TRACE(step.name);
            clearFileGuard();
            ui.dialogs.clear();
            QFile::remove(p);
            if (!step.absentAtRead) writeAll(p, kText);
            const Save save = a.open(p);
            QString error;
            if (step.savedFirst) {
                ASSERT_TRUE(save(&error)) << error.toStdString();
                // A second save of this process's own file asks nothing.
                ASSERT_TRUE(save(&error)) << error.toStdString();
                EXPECT_EQ(questions(), 0);
            }
            writeAll(p, others);
            ui.dialogs.queue(id::Cancel);
            EXPECT_FALSE(save(&error));
            EXPECT_EQ(questions(), 1);
            EXPECT_EQ(readAll(p), others);
            EXPECT_TRUE(error.contains(QDir::toNativeSeparators(p))) << error.toStdString();
            ui.dialogs.queue(id::Yes);
            EXPECT_TRUE(save(&error)) << error.toStdString();
            // An INI file takes only its changes since its own last save into
            // the file as the other program left it: `c=2` was saved before
            // and is no change now, so the other program's version stands.
            if (std::string(a.name) == "IniFile" && step.savedFirst) EXPECT_EQ(readAll(p), others);
            else EXPECT_TRUE(readAll(p).contains("c=2"));
        }
    }
}

TEST_F(FileAccessTest, AReadIsBoundedAndTakesAFileOfProcWhoseSizeIsZero) {
    const QString p = path("big.net");
    writeAll(p, QByteArray(100, 'x'));
    QByteArray bytes;
    QString error;
    EXPECT_EQ(readUserFile(p, bytes, &error, 99), ReadOutcome::Refused);
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(p)) && error.contains(QStringLiteral(u"слишком велик")))
        << error.toStdString();
    EXPECT_EQ(readUserFile(p, bytes, &error, 100), ReadOutcome::Read);
    EXPECT_EQ(bytes.size(), 100);
    EXPECT_EQ(readUserFile(path("none"), bytes, &error), ReadOutcome::Absent);
    // The kernel reports 0 bytes for it; the read goes to the end all the same.
    ASSERT_EQ(readUserFile(QStringLiteral("/proc/self/status"), bytes, &error), ReadOutcome::Read);
    EXPECT_TRUE(bytes.contains("Umask:"));
}

TEST_F(FileAccessTest, AWriteKeepsThePermissionsAndLeavesNoTemporary) {
    const QString p = path("demo.ini");
    writeAll(p, "old");
    ASSERT_TRUE(QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(replaceFileBytes(p, "new"));
    EXPECT_EQ(readAll(p), QByteArray("new"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(p).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("demo.ini")});
}

TEST_F(FileAccessTest, ATemporaryOfAWriterThatNoLongerRunsIsRemovedByTheNextWrite) {
    const QString p = path("demo.bin");
    writeAll(p, "old");
    // A copy killed while writing (no process has an id that high), one of a
    // process that is not this program, and one of this process (being written
    // by another thread): only the first two go. Names that only look alike stay.
    pid_t notOurs = ::fork();
    if (notOurs == 0) {
        ::execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    ASSERT_GT(notOurs, 0);
    const QString dead = path("demo.bin.tmp2147483000-abcDEF");
    const QString stranger = path("demo.bin.tmp") + QString::number(notOurs) + QStringLiteral("-a1b2c3");
    const QString own = path("demo.bin.tmp") + QString::number(::getpid()) + QStringLiteral("-zzzzzz");
    const QStringList kept = {path("demo.bin.tmp"), path("demo.bin.tmp12-abc"), path("demo.bin.tmpx-abcdef"),
                              path("other.bin.tmp2147483000-abcdef")};
    for (const QString& f : QStringList{dead, stranger, own} + kept) writeAll(f, "half");
    // /proc shows the child as sleep only once it has run exec.
    for (int i = 0; i < 200 && !QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(notOurs)).endsWith(QStringLiteral("sleep")); ++i)
        ::usleep(10000);
    EXPECT_EQ(removeStaleTemporaries(p), 2);
    EXPECT_FALSE(QFile::exists(dead));
    EXPECT_FALSE(QFile::exists(stranger));
    EXPECT_TRUE(QFile::exists(own));
    for (const QString& f : kept) EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
    ::kill(notOurs, SIGKILL);
    ::waitpid(notOurs, nullptr, 0);
}

TEST_F(FileAccessTest, AFileItsUserMadeReadOnlyIsReadButNeverReplacedOrAppendedTo) {
    // Decided from the file's mode, so it holds for a process that could
    // write it anyway (the tests run as root too).
    for (const Access& a : kAccesses) {
        SCOPED_TRACE(a.name);
        clearFileGuard();
        ui.dialogs.clear();
        const QString p = path("demo_console.ini");
        QFile::remove(p);
        writeAll(p, kText);
        ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0444), 0);
        QString readError, writeError;
        EXPECT_TRUE(a.read(p, &readError)) << readError.toStdString();
        EXPECT_FALSE(a.open(p)(&writeError));
        EXPECT_TRUE(writeError.contains(QDir::toNativeSeparators(p)) && writeError.contains(QStringLiteral(u"только для чтения")))
            << writeError.toStdString();
        EXPECT_EQ(readAll(p), kText);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(p).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0444u);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("demo_console.ini")});
        ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0644), 0);
    }
    // The bare doors say the same.
    const QString p = path("demo_console.mem");
    writeAll(p, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0400), 0);
    QString error;
    EXPECT_FALSE(writableTarget(p, &error));
    EXPECT_EQ(error, readOnlyMessage(p));
    const QString tmp = writeTemporaryBeside(p, "new");
    ASSERT_FALSE(tmp.isEmpty());
    EXPECT_FALSE(replaceWithTemporary(tmp, p, &error));
    EXPECT_EQ(readAll(p), QByteArray("old"));
    EXPECT_FALSE(QFile::exists(tmp));
}

TEST_F(FileAccessTest, TheSystemsReasonIsToldInRussianOnce) {
    EXPECT_EQ(systemErrorText(ENOSPC), QStringLiteral(u"на диске нет места"));
    EXPECT_EQ(systemErrorText(EACCES), QStringLiteral(u"нет доступа"));
    // A rare one keeps the system's text, with its number.
    EXPECT_TRUE(systemErrorText(ENOTSOCK).endsWith(QStringLiteral(u"(ошибка %1)").arg(ENOTSOCK)));
    // A write into a folder that is gone: the file's name and the reason, said once.
    QString error;
    const QString p = path("gone/demo.ini");
    EXPECT_FALSE(replaceFileBytes(p, "x", &error));
    EXPECT_EQ(error.count(QStringLiteral(u"Не удалось записать файл")), 1) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral(u"нет такого файла или папки"))) << error.toStdString();
}

TEST_F(FileAccessTest, ATemporaryThatAPackageLibraryLeftBesideOursIsOneOfTheFiles) {
    struct Case {
        const char* name;
        bool temporary;
    };
    const Case cases[] = {
        {"Param.docx.tmp2147483000-abcDEF", true},
        {"Param.docx.tmp2147483000-abcDEF.Xy12z9", true},
        {"Param.docx.tmp2147483000-abcDEF.Xy12z", false},
        {"Param.docx.tmp2147483000-abcDEF.Xy12z90", false},
        {"Param.docx.tmp2147483000-abcDEF.Xy1-z9", false},
        {"Param.docx.Xy12z9", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isTemporaryOf(QString::fromLatin1(c.name), QStringLiteral("Param.docx")), c.temporary) << c.name;
    const QString p = path("Param.docx");
    writeAll(p, "doc");
    writeAll(path("Param.docx.tmp2147483000-abcDEF.Xy12z9"), "half");
    EXPECT_EQ(removeStaleTemporaries(p), 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Param.docx")});
}
