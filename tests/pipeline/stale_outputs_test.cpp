// A build that writes fewer outputs than the last one: what the last build's
// stamp names and this build does not write is removed when it still holds
// that build's bytes, and named, never removed, when it does not.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/build_stamp.h"
#include "pipeline/stale_outputs.h"
#include "test_support.h"

namespace movra::test {
namespace {

TEST(StaleOutputs, OnlyTheLastBuildsUntouchedFilesThisBuildDoesNotWriteAreRemoved) {
    QTemporaryDir dir;
    const QDir d(dir.path());
    const QString project = d.filePath(QStringLiteral("p.pjk"));
    const auto file = [&](const char* name) { return d.filePath(QString::fromLatin1(name)); };
    for (const char* name : {"p.mem", "p_Mem.h", "p_JPrm.h", "p_TMS_Jrn.h", "p_Pult.mem"}) writeAll(file(name), name);
    writeAll(file("mine.txt"), "the user's");
    std::vector<StampedOutput> stamped;
    for (const char* name : {"p.mem", "p_Mem.h", "p_JPrm.h", "p_TMS_Jrn.h", "p_Pult.mem"})
        stamped.emplace_back(file(name), fileSha256(file(name)));
    ASSERT_TRUE(writeBuildStamp(project, stamped, true));
    const std::vector<StampedOutput> last = LastBuildOutputs(project);
    ASSERT_EQ(last.size(), 5u);
    // Since that build: the user edited one header; another is gone.
    writeAll(file("p_TMS_Jrn.h"), "edited");
    QFile::remove(file("p_Pult.mem"));
    // This build writes the image and its header only.
    const StaleOutputs s = RemoveStaleOutputs(project, last, {file("p.mem"), file("p_Mem.h")});
    EXPECT_EQ(s.removed, QStringList{file("p_JPrm.h")});
    ASSERT_EQ(s.kept.size(), 1);
    EXPECT_TRUE(s.kept[0].contains(QStringLiteral(u"p_TMS_Jrn.h: изменен после прошлой сборки"))) << s.kept[0].toStdString();
    for (const char* name : {"p.mem", "p_Mem.h", "p_TMS_Jrn.h", "mine.txt"}) EXPECT_TRUE(QFileInfo::exists(file(name))) << name;
    EXPECT_FALSE(QFileInfo::exists(file("p_JPrm.h")));
    const QStringList lines = staleOutputLines(s);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral(u"Файл прошлой сборки удален: "))) << lines[0].toStdString();
    // Another project's stamp lists nothing of this one.
    EXPECT_TRUE(LastBuildOutputs(d.filePath(QStringLiteral("q.pjk"))).empty());
}

// A name every project of the folder may write (Const.h), or one another
// project's stamp names, is never this project's to remove, whatever its
// bytes: the other project's build may stand on it now.
TEST(StaleOutputs, AFileAnotherProjectOfTheFolderMayOwnIsNamedNotRemoved) {
    QTemporaryDir dir;
    const QDir d(dir.path());
    const auto file = [&](const char* name) { return d.filePath(QString::fromLatin1(name)); };
    const QString p = file("p.pjk");
    const QString q = file("q.pjk");
    for (const char* name : {"p.mem", "Const.h", "p_JPrm.h", "q_Pult.mem"}) writeAll(file(name), name);
    // p's last build wrote all four (q_Pult.mem by an older name); q's stamp
    // names q_Pult.mem and the shared Const.h.
    std::vector<StampedOutput> pOut, qOut;
    for (const char* name : {"p.mem", "Const.h", "p_JPrm.h", "q_Pult.mem"}) pOut.emplace_back(file(name), fileSha256(file(name)));
    for (const char* name : {"Const.h", "q_Pult.mem"}) qOut.emplace_back(file(name), fileSha256(file(name)));
    ASSERT_TRUE(writeBuildStamp(p, pOut, true));
    ASSERT_TRUE(writeBuildStamp(q, qOut, true));
    // p's build now writes its image alone.
    const StaleOutputs s = RemoveStaleOutputs(p, LastBuildOutputs(p), {file("p.mem")});
    EXPECT_EQ(s.removed, QStringList{file("p_JPrm.h")});
    ASSERT_EQ(s.kept.size(), 2) << s.kept.join(u'\n').toStdString();
    EXPECT_TRUE(s.kept[0].contains(QStringLiteral(u"Const.h: имя не этого проекта"))) << s.kept[0].toStdString();
    EXPECT_TRUE(s.kept[1].contains(QStringLiteral(u"q_Pult.mem: имя не этого проекта"))) << s.kept[1].toStdString();
    for (const char* name : {"p.mem", "Const.h", "q_Pult.mem"}) EXPECT_TRUE(QFileInfo::exists(file(name))) << name;
    // A file named after p that q's stamp names too stays.
    writeAll(file("p_JPrm.h"), "again");
    qOut.emplace_back(file("p_JPrm.h"), fileSha256(file("p_JPrm.h")));
    ASSERT_TRUE(writeBuildStamp(q, qOut, true));
    const StaleOutputs t = RemoveStaleOutputs(p, {{file("p_JPrm.h"), fileSha256(file("p_JPrm.h"))}}, {file("p.mem")});
    EXPECT_TRUE(t.removed.isEmpty());
    ASSERT_EQ(t.kept.size(), 1);
    EXPECT_TRUE(t.kept[0].contains(QStringLiteral(u"сборка другого проекта"))) << t.kept[0].toStdString();
}

}  // namespace
}  // namespace movra::test
