// The outputs of a build are held (in temporaries beside their targets) until
// it commits them: a scope dropped without a commit leaves nothing behind, a
// commit replaces every file or (when one cannot be written) none, and an
// unchanged header keeps its time.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

#include "gen/build_output.h"
#include "file_time.h"
#include "test_support.h"

namespace movra {
namespace build_output_test {

using test::age;
using test::kOld;
using test::mtime;

class BuildOutput : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden); }
    QTemporaryDir dir;
};

TEST_F(BuildOutput, WithoutAScopeAFileIsWrittenAtOnce) {
    EXPECT_FALSE(buildOutputsHeld());
    ASSERT_TRUE(writeBuildOutput(path("a.mem"), "image"));
    EXPECT_EQ(test::readAll(path("a.mem")), QByteArray("image"));
    age(path("a.mem"));
    ASSERT_TRUE(writeBuildOutput(path("a.mem"), "image", nullptr, OutputRule::KeepIfSame));
    EXPECT_EQ(mtime(path("a.mem")), kOld);
}

TEST_F(BuildOutput, AScopeDroppedWithoutCommitWritesNothing) {
    test::writeAll(path("old.h"), "old");
    {
        BuildOutputs outputs;
        EXPECT_TRUE(buildOutputsHeld());
        ASSERT_TRUE(writeBuildOutput(path("new.mem"), "image"));
        ASSERT_TRUE(writeBuildOutput(path("old.h"), "changed", nullptr, OutputRule::KeepIfSame));
        EXPECT_EQ(outputs.paths(), (QStringList{path("new.mem"), path("old.h")}));
        EXPECT_FALSE(QFileInfo::exists(path("new.mem")));
    }
    EXPECT_FALSE(buildOutputsHeld());
    EXPECT_EQ(entries(), QStringList{QStringLiteral("old.h")});
    EXPECT_EQ(test::readAll(path("old.h")), QByteArray("old"));
}

TEST_F(BuildOutput, CommitWritesTheLastBytesOfEachFileAndKeepsAnUnchangedHeader) {
    test::writeAll(path("same.h"), "same");
    age(path("same.h"));
    test::writeAll(path("image.mem"), "old image");
    BuildOutputs outputs;
    writeBuildOutput(path("image.mem"), "first pass");
    writeBuildOutput(path("same.h"), "same", nullptr, OutputRule::KeepIfSame);
    writeBuildOutput(path("image.mem"), "second pass");
    writeBuildOutput(path("new.h"), "new", nullptr, OutputRule::KeepIfSame);
    QString error;
    ASSERT_TRUE(outputs.commit(&error)) << error.toStdString();
    EXPECT_FALSE(buildOutputsHeld());
    EXPECT_EQ(test::readAll(path("image.mem")), QByteArray("second pass"));
    EXPECT_EQ(test::readAll(path("new.h")), QByteArray("new"));
    EXPECT_EQ(mtime(path("same.h")), kOld);
    // No temporary file is left beside them.
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("image.mem"), QStringLiteral("new.h"), QStringLiteral("same.h")}));
    // After the commit a write goes straight to its file again.
    ASSERT_TRUE(writeBuildOutput(path("later.txt"), "x"));
    EXPECT_TRUE(QFileInfo::exists(path("later.txt")));
}

TEST_F(BuildOutput, AFileThatCannotBeWrittenLeavesEveryFileAsItWas) {
    test::writeAll(path("a.mem"), "old a");
    ASSERT_TRUE(QDir().mkpath(path("b.h")));  // a folder where a header goes
    BuildOutputs outputs;
    writeBuildOutput(path("a.mem"), "new a");
    writeBuildOutput(path("b.h"), "new b");
    writeBuildOutput(path("c.h"), "new c");
    QString error;
    EXPECT_FALSE(outputs.commit(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("b.h"))) << error.toStdString();
    EXPECT_EQ(test::readAll(path("a.mem")), QByteArray("old a"));
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("a.mem"), QStringLiteral("b.h")}));
}

// A held file with a name to keep it under (the compile log) is renamed
// there when the build fails, by a scope closed without a commit or by a
// commit that fails before its rename; its target and every other file stay
// as they were, and a good commit keeps nothing.
TEST_F(BuildOutput, AFailedBuildKeepsTheFileItWasToldToUnderItsOwnName) {
    // LogRenameFails: the log's own rename fails after every check passed
    // (a folder put at its name meanwhile): its bytes are kept all the same.
    enum class End { Dropped, CommitRefused, LogRenameFails, Committed };
    for (const End end : {End::Dropped, End::CommitRefused, End::LogRenameFails, End::Committed}) {
        SCOPED_TRACE(int(end));
        QTemporaryDir d;
        const auto at = [&](const char* name) { return d.filePath(QString::fromLatin1(name)); };
        test::writeAll(at("p.log"), "last good log");
        test::writeAll(at("p.log-failed"), "older failed log");
        if (end == End::CommitRefused) ASSERT_TRUE(QDir().mkpath(at("z.h")));  // checked after the log
        std::vector<BuildOutputs::Kept> kept;
        {
            BuildOutputs outputs;
            outputs.keepOnFailure(at("p.log"), at("p.log-failed"));
            writeBuildOutput(at("a.mem"), "image");
            writeBuildOutput(at("p.log"), "this build's log");
            writeBuildOutput(at("z.h"), "header");
            const auto folderAtLog = [&](QString*) {
                return QFile::rename(at("p.log"), at("p.log.aside")) && QDir().mkpath(at("p.log"));
            };
            if (end == End::LogRenameFails) EXPECT_FALSE(outputs.commit(nullptr, folderAtLog));
            else if (end != End::Dropped) EXPECT_EQ(outputs.commit(), end == End::Committed);
            else outputs.discard();
            EXPECT_EQ(outputs.renamed(), end == End::Committed ? 3u : end == End::LogRenameFails ? 1u : 0u);
            kept = outputs.kept();
            if (end == End::LogRenameFails) {
                ASSERT_TRUE(QDir().rmdir(at("p.log")));
                ASSERT_TRUE(QFile::rename(at("p.log.aside"), at("p.log")));
            }
        }
        const bool failed = end != End::Committed;
        ASSERT_EQ(kept.size(), failed ? 1u : 0u);
        if (failed) {
            EXPECT_EQ(kept[0].path, at("p.log-failed"));
            EXPECT_TRUE(kept[0].error.isEmpty()) << kept[0].error.toStdString();
        }
        EXPECT_EQ(test::readAll(at("p.log")), QByteArray(failed ? "last good log" : "this build's log"));
        EXPECT_EQ(test::readAll(at("p.log-failed")), QByteArray(failed ? "this build's log" : "older failed log"));
        EXPECT_EQ(QFileInfo::exists(at("a.mem")), end == End::Committed || end == End::LogRenameFails);
        QStringList names = QDir(d.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        EXPECT_EQ(names.filter(QStringLiteral(".tmp")), QStringList{});
    }
}

// A log that cannot be kept is said, and an earlier build's file under the
// kept name never passes for this build's: it goes, or it is named.
TEST_F(BuildOutput, AFileThatCannotBeKeptIsSaidAndAnEarlierOneIsNotLeftAsThisBuilds) {
    struct Case {
        const char* name;
        bool earlierReadOnly;  // the earlier kept file cannot be removed
    };
    for (const Case c : {Case{"earlier removed", false}, Case{"earlier read-only", true}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir d;
        const auto at = [&](const char* name) { return d.filePath(QString::fromLatin1(name)); };
        test::writeAll(at("p.log-failed"), "older failed log");
        if (c.earlierReadOnly) QFile::setPermissions(at("p.log-failed"), QFile::ReadOwner);
        std::vector<BuildOutputs::Kept> kept;
        {
            BuildOutputs outputs;
            // The log's temporary cannot be written (its folder is missing).
            outputs.keepOnFailure(at("gone/p.log"), at("p.log-failed"));
            writeBuildOutput(at("gone/p.log"), "this build's log");
            outputs.discard();
            kept = outputs.kept();
        }
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].path, at("p.log-failed"));
        EXPECT_TRUE(kept[0].error.contains(QStringLiteral("p.log"))) << kept[0].error.toStdString();
        EXPECT_EQ(QFileInfo::exists(at("p.log-failed")), c.earlierReadOnly);
        EXPECT_EQ(kept[0].earlier.contains(QStringLiteral(u"только для чтения")), c.earlierReadOnly)
            << kept[0].earlier.toStdString();
    }
}

TEST_F(BuildOutput, AHeldFileWaitsInOneTemporaryBesideItsTarget) {
    test::writeAll(path("a.mem"), "old");
    BuildOutputs outputs;
    writeBuildOutput(path("a.mem"), "first pass");
    writeBuildOutput(path("a.mem"), "second pass");
    // One temporary of this process beside the target, holding the last
    // bytes; the target is as it was.
    const QString held = outputs.heldFile(path("a.mem"));
    const QString prefix = QStringLiteral("a.mem.tmp%1-").arg(::getpid());
    ASSERT_TRUE(QFileInfo(held).fileName().startsWith(prefix)) << held.toStdString();
    EXPECT_EQ(QFileInfo(held).absolutePath(), QFileInfo(path("a.mem")).absolutePath());
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("a.mem"), QFileInfo(held).fileName()}));
    EXPECT_EQ(test::readAll(held), QByteArray("second pass"));
    EXPECT_EQ(test::readAll(path("a.mem")), QByteArray("old"));
    // An unchanged kept header is held by the header itself.
    test::writeAll(path("same.h"), "same");
    writeBuildOutput(path("same.h"), "same", nullptr, OutputRule::KeepIfSame);
    EXPECT_EQ(outputs.heldFile(path("same.h")), path("same.h"));
    EXPECT_TRUE(outputs.heldFile(path("other")).isEmpty());
    // The build stamp names each held file's SHA-256, taken as it was written
    // (digests from sha256sum): the last bytes, the kept header's own.
    EXPECT_EQ(outputs.heldSha256(path("a.mem")), QStringLiteral("e11216f906b304b691b62b59044868fc9f3737b61f291169334823d640153c32"));
    EXPECT_EQ(outputs.heldSha256(path("same.h")), QStringLiteral("0967115f2813a3541eaef77de9d9d5773f1c0c04314b0bbfe4ff3b3b1c55b5d5"));
    EXPECT_TRUE(outputs.heldSha256(path("other")).isEmpty());
}

TEST_F(BuildOutput, AKeptHeaderChangedDuringTheBuildFailsTheCommit) {
    // Another program's save of the header meanwhile is not overwritten, and
    // nothing else is replaced either.
    test::writeAll(path("same.h"), "same");
    test::writeAll(path("a.mem"), "old a");
    BuildOutputs outputs;
    writeBuildOutput(path("a.mem"), "new a");
    writeBuildOutput(path("same.h"), "same", nullptr, OutputRule::KeepIfSame);
    test::writeAll(path("same.h"), "another program's");
    QString error;
    EXPECT_FALSE(outputs.commit(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("same.h"))) << error.toStdString();
    EXPECT_EQ(test::readAll(path("same.h")), QByteArray("another program's"));
    EXPECT_EQ(test::readAll(path("a.mem")), QByteArray("old a"));
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("a.mem"), QStringLiteral("same.h")}));
}

TEST_F(BuildOutput, ATemporaryThatCannotBeWrittenFailsTheCommitNamingItsFile) {
    test::writeAll(path("a.mem"), "old a");
    BuildOutputs outputs;
    EXPECT_TRUE(writeBuildOutput(path("a.mem"), "new a"));
    EXPECT_TRUE(writeBuildOutput(path("gone/b.h"), "new b"));  // its folder is missing
    EXPECT_TRUE(outputs.heldFile(path("gone/b.h")).isEmpty());
    EXPECT_TRUE(outputs.heldSha256(path("gone/b.h")).isEmpty());
    QString error;
    EXPECT_FALSE(outputs.commit(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("b.h"))) << error.toStdString();
    EXPECT_EQ(test::readAll(path("a.mem")), QByteArray("old a"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("a.mem")});
}

TEST_F(BuildOutput, AnOutputMadeInPiecesIsHeldAsAWholeOne) {
    test::writeAll(path("same.h"), "abcdef");
    age(path("same.h"));
    test::writeAll(path("grown.h"), "abc");
    // A header is written only from where it differs from its file: the
    // start it shares with the file is taken from the file.
    test::writeAll(path("middle.h"), "abcdef");
    test::writeAll(path("shrunk.h"), "abcdefgh");
    {
        BuildOutputs outputs;
        {
            // Dropped unfinished (a failed stage): nothing is left of it.
            BuildOutputWriter dropped(path("dropped.mem"));
            dropped.append("part");
            EXPECT_EQ(entries().size(), 5);
        }
        EXPECT_EQ(entries().size(), 4);
        const struct {
            const char* name;
            QList<QByteArray> pieces;
        } kCases[] = {{"same.h", {"abc", "", "def"}}, {"grown.h", {"abc", "def"}}, {"new.h", {"x", "y"}},
                      {"middle.h", {"ab", "cX", "ef"}}, {"shrunk.h", {"abc", "def"}}};
        for (const auto& c : kCases) {
            BuildOutputWriter w(path(c.name), OutputRule::KeepIfSame);
            for (const QByteArray& piece : c.pieces) w.append(piece);
            ASSERT_TRUE(w.finish());
        }
        EXPECT_EQ(outputs.heldFile(path("same.h")), path("same.h"));
        EXPECT_EQ(test::readAll(outputs.heldFile(path("grown.h"))), QByteArray("abcdef"));
        EXPECT_EQ(test::readAll(path("grown.h")), QByteArray("abc"));
        // Each one's SHA-256 is of all its pieces, whether they were compared
        // with the file, copied from it or written (digests from sha256sum).
        const QString abcdef = QStringLiteral("bef57ec7f53a6d40beb640a780a639c83bc29ac8a9816f1fc6c5c6dcd93c4721");
        EXPECT_EQ(outputs.heldSha256(path("same.h")), abcdef);
        EXPECT_EQ(outputs.heldSha256(path("grown.h")), abcdef);
        EXPECT_EQ(outputs.heldSha256(path("shrunk.h")), abcdef);
        EXPECT_EQ(outputs.heldSha256(path("new.h")), QStringLiteral("769a4e6d0003189c7e96c5d9b7e810a0d11c3a12832527ec94b0f86d277f51ca"));
        EXPECT_EQ(outputs.heldSha256(path("middle.h")), QStringLiteral("860936e4bfe4c31ced8e1f05d6fbbffe826acd8bb686ea785deb477128973c9d"));
        EXPECT_TRUE(outputs.heldSha256(path("dropped.mem")).isEmpty());
        ASSERT_TRUE(outputs.commit());
    }
    EXPECT_EQ(mtime(path("same.h")), kOld);
    EXPECT_EQ(test::readAll(path("grown.h")), QByteArray("abcdef"));
    EXPECT_EQ(test::readAll(path("new.h")), QByteArray("xy"));
    EXPECT_EQ(test::readAll(path("middle.h")), QByteArray("abcXef"));
    EXPECT_EQ(test::readAll(path("shrunk.h")), QByteArray("abcdef"));
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("grown.h"), QStringLiteral("middle.h"), QStringLiteral("new.h"),
                                      QStringLiteral("same.h"), QStringLiteral("shrunk.h")}));
    // Without a scope the pieces are written at the end.
    BuildOutputWriter direct(path("direct.mem"));
    direct.append("a");
    direct.append("b");
    EXPECT_FALSE(QFileInfo::exists(path("direct.mem")));
    ASSERT_TRUE(direct.finish());
    EXPECT_EQ(test::readAll(path("direct.mem")), QByteArray("ab"));
}

// The start a header shares with its file is copied from the file only while
// the file is still the one compared: changed in place meanwhile, the build
// fails naming it and the other program's bytes stay.
TEST_F(BuildOutput, AKeptHeaderChangedInPlaceWhileItIsMadeFailsTheCommit) {
    test::writeAll(path("h.h"), "abcdef");
    BuildOutputs outputs;
    BuildOutputWriter w(path("h.h"), OutputRule::KeepIfSame);
    w.append("abc");
    test::writeAll(path("h.h"), "ABCdef");
    w.append("XYZ");
    ASSERT_TRUE(w.finish());
    QString error;
    EXPECT_FALSE(outputs.commit(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("h.h"))) << error.toStdString();
    EXPECT_EQ(test::readAll(path("h.h")), QByteArray("ABCdef"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("h.h")});
}

TEST_F(BuildOutput, ANewFileGetsTheUsualPermissionsAndAReplacedOneKeepsItsOwn) {
    test::writeAll(path("kept.h"), "old");
    const auto own = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    ASSERT_TRUE(QFile::setPermissions(path("kept.h"), own));
    BuildOutputs outputs;
    writeBuildOutput(path("kept.h"), "new");
    writeBuildOutput(path("fresh.h"), "new");
    ASSERT_TRUE(outputs.commit());
    EXPECT_EQ(QFileInfo(path("kept.h")).permissions(), own);
    // A temporary file is created for its owner alone; the output gets what
    // a plain new file gets.
    test::writeAll(path("plain.h"), "x");
    EXPECT_EQ(QFileInfo(path("fresh.h")).permissions(), QFileInfo(path("plain.h")).permissions());
}

}  // namespace build_output_test
}  // namespace movra
