#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include "platform/text_file.h"
#include "test_support.h"

using namespace movra;
using movra::test::readAll;
using movra::test::writeAll;

TEST(TextFile, SplitsEveryLineEnd) {
    const struct { QByteArray bytes; QStringList lines; } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"\r\n", {""}},
        {"a\n\rb", {"a", "", "b"}},   // LF then a lone CR: two line ends
        {"a\r\r\nb", {"a", "", "b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitTextLines(c.bytes), c.lines) << c.bytes.toStdString();
}

TEST(TextFile, EncodingsAtTheBoundary) {
    EXPECT_EQ(splitTextLines(QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2\r\n")), QStringList{QStringLiteral(u"Привет")});
    EXPECT_EQ(splitTextLines(QByteArray("\xEF\xBB\xBF\xD0\xAF\n"), TextEncoding::Utf8), QStringList{QStringLiteral(u"Я")});
    EXPECT_EQ(joinTextLines({QStringLiteral(u"Я"), QString(), QStringLiteral("z")}), QByteArray("\xDF\r\n\r\nz\r\n"));
    EXPECT_EQ(joinTextLines({QStringLiteral(u"Я")}, TextEncoding::Utf8), QByteArray("\xD0\xAF\r\n"));
    EXPECT_EQ(joinTextLines({}), QByteArray());
}

TEST(TextFile, WriteThenReadRoundTrips) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.txt"));
    const QStringList lines{QStringLiteral(u"строка"), QString(), QStringLiteral("end")};
    QString error;
    ASSERT_TRUE(writeTextLines(path, lines, &error)) << error.toStdString();
    EXPECT_EQ(readAll(path), QByteArray("\xF1\xF2\xF0\xEE\xEA\xE0\r\n\r\nend\r\n"));
    QStringList back;
    ASSERT_TRUE(readTextLines(path, back, &error));
    EXPECT_EQ(back, lines);
    ASSERT_TRUE(writeTextLines(path, {QStringLiteral("short")}, &error));  // replaces, never appends
    EXPECT_EQ(readAll(path), QByteArray("short\r\n"));
}

TEST(TextFile, MissingFileReportsError) {
    QTemporaryDir dir;
    QStringList lines{QStringLiteral("kept")};
    QString error;
    EXPECT_FALSE(readTextLines(dir.filePath(QStringLiteral("none.txt")), lines, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(lines, QStringList{QStringLiteral("kept")});
}

TEST(TextFile, FailedAtomicWriteLeavesOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    QTemporaryDir dir;
    const QString sub = dir.filePath(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkpath(sub));
    const QString path = sub + QStringLiteral("/f.bin");
    writeAll(path, QByteArray("old contents"));
    QFile::setPermissions(sub, QFile::ReadOwner | QFile::ExeOwner);
    QString error;
    EXPECT_FALSE(writeFileAtomic(path, QByteArray("new"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("f.bin"))) << error.toStdString();
    EXPECT_EQ(readAll(path), QByteArray("old contents"));
    QFile::setPermissions(sub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
