/*
 * Tests two path guards. isPlainFileName accepts a bare file name and refuses empty or blank
 * names, "." and "..", either kind of separator, a drive prefix and control characters. It can
 * fill an optional reason text. isInsideFolder tells whether a path lies in a folder once parent
 * parts and links are resolved.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/paths.h"
#include "test_support.h"

using namespace movra;

TEST(PlainFileName, RefusesFoldersDrivesAndParentPartsOnly) {
    // Points inside a name are accepted: only a name that is "." or "..", spaces around included,
    // counts as a folder reference.
    const struct {
        const char16_t* name;
        bool ok;
    } cases[] = {
        {u"Trend", true},        {u"Осциллограмма_3", true}, {u"a.b", true},       {u"x..y", true},
        {u"..x", true},          {u"x..", true},             {u"...", true},       {u".hidden", true},
        {u"", false},            {u"  ", false},             {u".", false},        {u"..", false},
        {u" .. ", false},        {u"../x", false},           {u"../../x", false},  {u"x/..", false},
        {u"sub/x", false},       {u"sub\\x", false},         {u"..\\x", false},    {u"C:x", false},
        {u"/etc/passwd", false}, {u"a\nb", false},           {u"a\tb", false},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        QString why;
        EXPECT_EQ(isPlainFileName(name, &why), c.ok) << name.toStdString();
        // The reason stays empty for an accepted name and equals refusedFileNameText of the name
        // when it is refused.
        EXPECT_EQ(why, c.ok ? QString() : refusedFileNameText(name)) << name.toStdString();
    }
    EXPECT_FALSE(isPlainFileName(QStringLiteral("../x")));  // no message wanted
}

TEST(InsideFolder, FollowsLinksAndParentParts) {
    QTemporaryDir dir;
    const QString root = dir.path();
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/proj/sub")));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/projx")));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/other")));
    for (const char* f : {"/proj/sub/lib.so", "/projx/lib.so", "/other/lib.so"})
        test::writeAll(root + QString::fromLatin1(f), QByteArray("x"));
    // A link inside the project to a file in "other": isInsideFolder must judge it by its target,
    // not its own place.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/other/lib.so"), root + QStringLiteral("/proj/link.so")));
    const QString proj = root + QStringLiteral("/proj");
    const struct {
        const char* path;
        bool inside;
    } cases[] = {
        {"/proj/sub/lib.so", true},
        {"/proj/sub/../sub/lib.so", true},
        {"/proj", true},
        {"/proj/../other/lib.so", false},
        {"/projx/lib.so", false},  // a folder whose name only begins like the project's
        {"/proj/link.so", false},  // a link inside pointing outside
        {"/proj/missing.so", false},
    };
    // A path that does not exist is not inside, even when its text begins with the folder.
    for (const auto& c : cases)
        EXPECT_EQ(isInsideFolder(root + QString::fromLatin1(c.path), proj), c.inside) << c.path;
    // A trailing separator on the folder changes nothing; an empty folder contains nothing.
    EXPECT_TRUE(isInsideFolder(root + QStringLiteral("/proj/sub/lib.so"), proj + QStringLiteral("/")));
    EXPECT_FALSE(isInsideFolder(root + QStringLiteral("/proj/sub/lib.so"), QString()));
}
