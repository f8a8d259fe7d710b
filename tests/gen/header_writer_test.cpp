// Compare-and-replace of generated headers: an unchanged header keeps its
// file and time stamp, no temporary file stays behind, a changed one is
// replaced, a failed write is reported and leaves the old header whole.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "gen/gen_run.h"
#include "gen/header_writer.h"
#include "gen/mem_image.h"
#include "gen/ram_headers.h"
#include "gen_fixture.h"
#include "file_time.h"
#include "test_support.h"

namespace movra {
namespace {

using test::age;
using test::kOld;
using test::mtime;

TEST(HeaderWriter, CreateKeepReplace) {
    QTemporaryDir dir;
    const QString h = dir.filePath(QStringLiteral("p_RAM.h"));
    const QStringList lines{QStringLiteral("#ifndef A"), QStringLiteral(u"// распределение"), QStringLiteral(" ")};

    EXPECT_EQ(saveHeaderLines(h, lines), HeaderSave::Created);
    EXPECT_EQ(test::readAll(h), QByteArray("#ifndef A\r\n// \xF0\xE0\xF1\xEF\xF0\xE5\xE4\xE5\xEB\xE5\xED\xE8\xE5\r\n \r\n"));
    age(h);

    EXPECT_EQ(saveHeaderLines(h, lines), HeaderSave::Unchanged);
    EXPECT_EQ(mtime(h), kOld);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("p_RAMTMP.h"))));

    // Same length, one byte different: replaced.
    const QStringList other{QStringLiteral("#ifndef B"), lines[1], lines[2]};
    EXPECT_EQ(saveHeaderLines(h, other), HeaderSave::Replaced);
    EXPECT_NE(mtime(h), kOld);
    EXPECT_TRUE(test::readAll(h).startsWith("#ifndef B\r\n"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("p_RAMTMP.h"))));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("p_RAM.h")});
}

TEST(HeaderWriter, FileHoldsBytesBySizeAndBytes) {
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a"));
    test::writeAll(a, "abc");
    EXPECT_TRUE(fileHoldsBytes(a, "abc"));
    EXPECT_FALSE(fileHoldsBytes(a, "abd"));
    EXPECT_FALSE(fileHoldsBytes(a, "abcd"));
    EXPECT_FALSE(fileHoldsBytes(a, "ab"));
    EXPECT_FALSE(fileHoldsBytes(dir.filePath(QStringLiteral("none")), ""));
    // Larger than one piece of the comparison, differing only in its last byte.
    QByteArray big(200 * 1024 + 7, 'x');
    test::writeAll(a, big);
    EXPECT_TRUE(fileHoldsBytes(a, big));
    big[big.size() - 1] = 'y';
    EXPECT_FALSE(fileHoldsBytes(a, big));
    // A folder is no header.
    EXPECT_FALSE(fileHoldsBytes(dir.path(), ""));
}

TEST(HeaderWriter, FailedWriteIsReportedAndOldHeaderStays) {
    QTemporaryDir dir;
    QString error;
    EXPECT_EQ(saveHeaderLines(dir.filePath(QStringLiteral("no/such/x.h")), {QStringLiteral("a")}, &error), HeaderSave::Failed);
    EXPECT_FALSE(error.isEmpty());

    // A folder in the header's place cannot be read, so it counts as
    // different, and cannot be replaced: the failure is reported.
    const QString h = dir.filePath(QStringLiteral("y.h"));
    QDir().mkpath(h);
    error.clear();
    EXPECT_EQ(saveHeaderLines(h, {QStringLiteral("new")}, &error), HeaderSave::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(h).isDir());
}

// Rebuilding an unchanged project: both headers of both targets keep their
// time stamps, and the checksum is still taken from the existing file.
TEST(HeaderWriter, UnchangedRebuildKeepsTimeStamps) {
    test::ScopedUi ui;
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("demo.pjk"));
    const QStringList names{QStringLiteral("demo_RAM.h"), QStringLiteral("demo_NVRAM.h"), QStringLiteral("demo_TMS_RAM.h"),
                            QStringLiteral("demo_TMS_NVRAM.h")};
    std::uint16_t crc[2] = {0, 0};
    for (int pass = 0; pass < 2; ++pass) {
        for (int target : {TargetTms, TargetGeneric}) {
            test::GenProject p = test::GenProject::example(false);
            GenRun run(GenLayout::Plain16, target, project);
            BeginMemImage(run);
            WorkMemSources src = p.sources();
            WorkMemLayout lay;
            ASSERT_TRUE(WriteRamHeader(run, src, lay));
            WriteNvRamHeader(run, src, lay);
            if (target == TargetGeneric) crc[pass] = std::uint16_t(memHeaderField(false, MemField::CrcNV));
        }
        if (pass == 0)
            for (const QString& n : names) age(dir.filePath(n));
    }
    for (const QString& n : names) EXPECT_EQ(mtime(dir.filePath(n)), kOld) << n.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*TMP.h")}, QDir::Files), QStringList{});
    EXPECT_EQ(crc[0], crc[1]);
    EXPECT_NE(crc[0], 0);
}

}  // namespace
}  // namespace movra
