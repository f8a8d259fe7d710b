/*
 * Tests the line-based text file helpers. splitTextLines decodes bytes and splits at CR LF, LF or
 * a lone CR. joinTextLines ends each line with CR LF. writeTextLines and readTextLines round-trip
 * a file, and writeFileAtomic fails without changing anything on disk.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/text_file.h"
#include "test_support.h"

using namespace movra;
using movra::test::readAll;
using movra::test::writeAll;

TEST(TextFile, SplitsEveryLineEnd) {
    // A final line end adds no empty last line, empty input gives no lines, and "\r\n" alone gives
    // one empty line; in "a\r\r\nb" the lone CR and the CR LF after it are two ends.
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
    // TextEncoding::Utf8 also drops a leading byte-order mark; without it, each letter is one
    // byte.
    EXPECT_EQ(splitTextLines(QByteArray("\xEF\xBB\xBF\xD0\xAF\n"), TextEncoding::Utf8), QStringList{QStringLiteral(u"Я")});
    // Every line, the last too, ends with CR LF; an empty list gives no bytes at all.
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
    // The file holds the default single-byte encoding with CR LF ends, as the bytes show.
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
    // A missing file makes readTextLines fail and fill the error text, and the given list keeps
    // its old contents.
    EXPECT_FALSE(readTextLines(dir.filePath(QStringLiteral("none.txt")), lines, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(lines, QStringList{QStringLiteral("kept")});
}

// Failures no permission bit makes (root ignores those): the target is a folder,
// or a component of its parent path is a file. Nothing on disk changes and no
// temporary file is left beside the target.
TEST(TextFile, FailedAtomicWriteLeavesOldFile) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("f.bin"));
    ASSERT_TRUE(QDir().mkpath(folder));
    writeAll(folder + QStringLiteral("/inside"), QByteArray("kept"));
    const QString plain = dir.filePath(QStringLiteral("plain"));
    writeAll(plain, QByteArray("old contents"));
    const struct { QString target; const char* why; } cases[] = {
        {folder, "the target is a folder"},
        {plain + QStringLiteral("/f.bin"), "the parent path is a file"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(writeFileAtomic(c.target, QByteArray("new"), &error)) << c.why;
        // Both targets end in "f.bin", and the error text must name it.
        EXPECT_TRUE(error.contains(QStringLiteral("f.bin"))) << c.why << ": " << error.toStdString();
        EXPECT_EQ(readAll(folder + QStringLiteral("/inside")), QByteArray("kept")) << c.why;
        EXPECT_EQ(readAll(plain), QByteArray("old contents")) << c.why;
        // The folder must still hold exactly the two entries made above.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("f.bin"), QStringLiteral("plain")}))
            << c.why;
    }
}
