// The section-keeping write: what a writer does not own comes back byte for
// byte, every copy of a section takes the writer's values, and the kept
// record tells a user's change from the editor's own text.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <sys/stat.h>

#include "platform/ini_file.h"
#include "platform/ini_keep.h"
#include "test_support.h"

using namespace movra;
using movra::test::readAll;
using movra::test::writeAll;

namespace {

// Builds the writer's side of a keeping write, an IniFile that holds only the one section given,
// set raw from its lines.
IniFile made(const QString& section, const QStringList& lines) {
    IniFile ini;
    ini.writeSectionRaw(section, lines);
    return ini;
}

// Each test works on a.ini in its own temporary directory.
class IniKeepTest : public ::testing::Test {
protected:
    // Clears the record that noteKeptIniRead leaves, so a read noted in one test is not seen by
    // the next.
    void TearDown() override { forgetKeptIni(); }
    QString path() const { return dir.filePath(QStringLiteral("a.ini")); }
    QTemporaryDir dir;
    QString error;
};

TEST_F(IniKeepTest, WritingKeepsEveryLineTheWriterDoesNotOwn) {
    struct Case {
        const char* name;
        QByteArray file;
        QStringList lines;  // the writer's [S]
        QByteArray expected;
    };
    // Each case pairs the bytes on disk and the writer's [S] with the bytes expected after the
    // write; the writer owns only the keys it gives, so "My" and comments are never its own.
    const Case cases[] = {
        {"the same values: not written", "stray\r\n[S]\r\n; note\r\nA = 1\r\nMy=7\r\n", {"A=1"},
         "stray\r\n[S]\r\n; note\r\nA = 1\r\nMy=7\r\n"},
        {"a value changes in place, comment and unknown key stay", "[S]\r\n; note\r\nA=1\r\nMy=7\r\nB=2\r\n\r\n[T]\r\nx=1\r\n",
         {"A=5", "B=2"}, "[S]\r\n; note\r\nA=5\r\nMy=7\r\nB=2\r\n\r\n[T]\r\nx=1\r\n"},
        {"every copy of the section", "[S]\r\nA=1\r\n[T]\r\nx=1\r\n[S]\r\nA=1\r\n", {"A=2"},
         "[S]\r\nA=2\r\n[T]\r\nx=1\r\n[S]\r\nA=2\r\n"},
        {"a repeated key keeps telling one value", "[S]\r\nA=1\r\nA=1\r\n", {"A=3"}, "[S]\r\nA=3\r\nA=3\r\n"},
        {"a new key after the writer's key before it", "[S]\r\nA=1\r\n; mine\r\nC=3\r\n\r\n", {"A=1", "B=2", "C=3"},
         "[S]\r\nA=1\r\nB=2\r\n; mine\r\nC=3\r\n\r\n"},
        {"a new section at the end of a file cut mid-line", "[T]\r\nx=1", {"A=1"}, "[T]\r\nx=1\r\n[S]\r\nA=1\r\n"},
        {"LF line ends stay LF", "; top\n[S]\nA=1\nMy=2\n", {"A=4"}, "; top\n[S]\nA=4\nMy=2\n"},
        {"a line keeps its own end, a changed one takes the file's", "[S]\nA=1\r\n; n\r\nB=1\n",
         {"A=1", "B=2"}, "[S]\nA=1\r\n; n\r\nB=2\n"},
    };
    // Each case writes its own file bytes first, so no case starts from what the last one left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(path(), c.file);
        // The two empty arguments give no erased sections and no test for owned keys, so only keys
        // in the writer's [S] can change.
        ASSERT_TRUE(writeIniKeeping(path(), made(QStringLiteral("S"), c.lines), {}, {}, error)) << error.toStdString();
        EXPECT_EQ(readAll(path()), c.expected);
    }
}

// An erased section keeps what is not its own (a key of the user's, and
// then its comments beside it); comments alone go with it.
TEST_F(IniKeepTest, OwnedKeysTheWriterDropsGoAndAnErasedSectionKeepsWhatIsNotItsOwn) {
    // Marks a key of one digit as the writer's own, in any section: "0", "1" and "2" are owned,
    // "My" is not.
    const auto numbers = [](const QString&, const QString& key) { return key.size() == 1 && key[0].isDigit(); };
    // Traced: [L] keeps 0=5 and My=1 but loses 1=6 and 2=7, owned and not given; [E] holds only an
    // owned key and a blank, so it goes whole; [F] loses 0=1 but keeps its header, comment and
    // My=3; [H] has a note and an owned key only, so it goes too; [G] is not touched.
    writeAll(path(), "[L]\r\n0=5\r\n1=6\r\nMy=1\r\n2=7\r\n[E]\r\n0=1\r\n\r\n[F]\r\n; keep me\r\n0=1\r\nMy=3\r\n"
                     "[H]\r\n; only a note\r\n0=1\r\n[G]\r\nz=1\r\n");
    IniFile out = made(QStringLiteral("L"), {QStringLiteral("0=5")});
    ASSERT_TRUE(writeIniKeeping(path(), out, {QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("H")}, numbers,
                                error));
    EXPECT_EQ(readAll(path()), QByteArray("[L]\r\n0=5\r\nMy=1\r\n[F]\r\n; keep me\r\nMy=3\r\n[G]\r\nz=1\r\n"));
}

TEST_F(IniKeepTest, AnEditedSectionGivenTwiceIsWrittenInBothCopiesAndReadsBackTheSame) {
    writeAll(path(), "[S]\r\nA=1\r\nB=1\r\n[T]\r\nx=1\r\n[S]\r\nA=1\r\nB=1\r\n");
    QStringList rows{QStringLiteral("A=1"), QStringLiteral("B=1")};
    const auto write = [&rows](IniFile& ini) { ini.writeSectionRaw(QStringLiteral("S"), rows); };
    // Records the file as read under "k", with the writer's state at that time made by write, so
    // A=1 and B=1.
    noteKeptIniRead(QStringLiteral("k"), path(), {}, write);
    // Changed after the read is noted, so the save sees B as the user's edit.
    rows[1] = QStringLiteral("B=2");
    ASSERT_TRUE(saveKeptIni(QStringLiteral("k"), path(), {QStringLiteral("S")}, write, error)) << error.toStdString();
    const IniFile back(path());
    // Both copies of [S] were given B=2, so reading back finds no copy telling a value the other
    // does not.
    EXPECT_TRUE(back.repeats(QStringLiteral("S")).isEmpty());
    EXPECT_EQ(readAll(path()), QByteArray("[S]\r\nA=1\r\nB=2\r\n[T]\r\nx=1\r\n[S]\r\nA=1\r\nB=2\r\n"));
}

// A save into a new file elsewhere (the recovery file at a stop signal) is
// the file read with the user's edit: put in its place, it loses no line.
TEST_F(IniKeepTest, ACopyElsewhereIsTheFileReadWithTheEdit) {
    const QByteArray file = "; top\n[S]\n; n\nA=1\nB=1\nMy=2\n[T]\nx=1\n[S]\nA=1\nB=1\n";
    writeAll(path(), file);
    QStringList rows{QStringLiteral("A=1"), QStringLiteral("B=1")};
    const auto write = [&rows](IniFile& ini) { ini.writeSectionRaw(QStringLiteral("S"), rows); };
    noteKeptIniRead(QStringLiteral("k"), path(), {}, write);
    rows[1] = QStringLiteral("B=2");
    // A new file beside a.ini; a.ini itself must come out as it was.
    const QString copy = dir.filePath(QStringLiteral("recovery.ini"));
    ASSERT_TRUE(saveKeptIni(QStringLiteral("k"), copy, {QStringLiteral("S")}, write, error)) << error.toStdString();
    // The leading comment, "; n", My=2, the LF ends and the second copy of [S] all come from the
    // file read, with B=2 put in both copies.
    EXPECT_EQ(readAll(copy), QByteArray("; top\n[S]\n; n\nA=1\nB=2\nMy=2\n[T]\nx=1\n[S]\nA=1\nB=2\n"));
    EXPECT_EQ(readAll(path()), file);
}

// The whole-file writer (IniFile::save) is a function of the bytes on
// disk and the writer's changes: what it does not own comes back as it
// stood, line ends included, and a save with no change writes nothing.
TEST_F(IniKeepTest, AnIniFileSaveWritesOnlyItsChangesIntoTheBytesOnDisk) {
    // Yields the file's inode number, or 0 when stat fails; the same inode and bytes after save
    // are taken to mean the file was not written again.
    const auto inode = [](const QString& p) {
        struct stat st {};
        return ::stat(QFile::encodeName(p).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    struct Case {
        const char* name;
        QByteArray file;
        std::function<void(IniFile&)> edit;
        // The bytes written are then the file's bytes as they were.
        QByteArray expected;  // empty: the file is not written at all
    };
    const QString c = QStringLiteral("Common");
    // Turns a Latin-1 literal into the key or value string.
    const auto key = [](const char* k) { return QString::fromLatin1(k); };
    const Case cases[] = {
        {"no change: not written", "; top\n[S]\n; n\nA=1\n[S]\nA=1\n", [](IniFile&) {}, {}},
        {"a section erased and written again with the same keys (workstation [Common]): not written",
         "; ws\n[Common]\n; note\nPath=/p\nReadGroup=False\nMyKey=1\n[Other]\nA=1\n",
         [&](IniFile& ini) {
             // The values written are those already on disk, so after the erase and rewrite
             // nothing differs from the file and save writes nothing.
             ini.writeString(c, key("Path"), key("/p"));
             ini.writeString(c, key("ReadGroup"), key("False"));
         },
         {}},
        {"one value: in place, in every copy, LF kept",
         "; top\n[S]\n; n\nA=1\nMy=2\n[T]\nx=1\n[S]\nA=1\n",
         [&](IniFile& ini) { ini.writeString(key("S"), key("A"), key("5")); },
         "; top\n[S]\n; n\nA=5\nMy=2\n[T]\nx=1\n[S]\nA=5\n"},
        {"a copy that told other values keeps them and gets no new key", "[S]\nA=1\n[S]\nA=2\n",
         [&](IniFile& ini) {
             // The first copy takes A=5 and gets B=3 after its last key; the second copy told A=2,
             // so it keeps A=2 and gets no B.
             ini.writeString(key("S"), key("A"), key("5"));
             ini.writeString(key("S"), key("B"), key("3"));
         },
         "[S]\nA=5\nB=3\n[S]\nA=2\n"},
        {"a new section (window state) takes the file's line ends", "[S]\nA=1\n",
         [&](IniFile& ini) { ini.writeInteger(key("Form6ColWidths"), key("0"), 40); },
         "[S]\nA=1\n[Form6ColWidths]\n0=40\n"},
        {"a column-width section rewritten whole: unchanged widths not written", "[W]\n0=40\n1=50\n[S]\nA=1\n",
         [&](IniFile& ini) {
             // The widths written back equal those on disk, so erasing and rewriting [W] leaves
             // nothing to write.
             ini.eraseSection(key("W"));
             ini.writeInteger(key("W"), key("0"), 40);
             ini.writeInteger(key("W"), key("1"), 50);
         },
         {}},
        {"a section erased and a new one made: the new one at the end", "; top\n[A]\nx=1\n[B]\ny=2\n",
         [&](IniFile& ini) {
             // [A] goes with its lines, and the new [R] is put at the end of the file, after [B].
             ini.eraseSection(key("A"));
             ini.writeString(key("R"), key("x"), key("1"));
         },
         "; top\n[B]\ny=2\n[R]\nx=1\n"},
        {"a key taken out goes, the comment stays", "[S]\r\n; n\r\nA=1\r\nB=2\r\n",
         [&](IniFile& ini) { ini.deleteKey(key("S"), key("B")); }, "[S]\r\n; n\r\nA=1\r\n"},
        // The comments inside a section are its own: left under its header
        // they would read back as a section without keys.
        {"a section erased goes whole, its comments with it", "[S]\nA=1\n[E]\n; mine\nB=1\n; end\n\n[F]\nC=1\n",
         [&](IniFile& ini) {
             // [E] goes with its comments and blank line, and [F] goes as well, so only [S] is
             // left.
             ini.eraseSection(key("E"));
             ini.eraseSection(key("F"));
         },
         "[S]\nA=1\n"},
        {"a section renamed keeps its place, comments and other keys; a changed key in it",
         "; top\n[A]\n; a note\nx=1\nMy=2\n\n[B]\ny=2\n",
         [&](IniFile& ini) {
             // renameSection reports whether it renamed; [R] keeps [A]'s place, its note and My=2,
             // and x takes the new value.
             ASSERT_TRUE(ini.renameSection(key("A"), key("R")));
             ini.writeString(key("R"), key("x"), key("5"));
         },
         "; top\n[R]\n; a note\nx=5\nMy=2\n\n[B]\ny=2\n"},
        {"a section renamed in every copy, twice over", "[A]\r\nx=1\r\n[T]\r\n[A]\r\nx=1\r\n",
         [&](IniFile& ini) {
             // Two renames in a row end with [R] in both copies; the empty [T] between them stays.
             ASSERT_TRUE(ini.renameSection(key("A"), key("Q")));
             ASSERT_TRUE(ini.renameSection(key("Q"), key("R")));
         },
         "[R]\r\nx=1\r\n[T]\r\n[R]\r\nx=1\r\n"},
        {"two sections swap names", "[A]\n; a\nx=1\n[B]\n; b\nx=2\n",
         [&](IniFile& ini) {
             // Passes through the name T, which is not in the file; the headers swap while each
             // body stays where it stood.
             ASSERT_TRUE(ini.renameSection(key("A"), key("T")));
             ASSERT_TRUE(ini.renameSection(key("B"), key("A")));
             ASSERT_TRUE(ini.renameSection(key("T"), key("B")));
         },
         "[B]\n; a\nx=1\n[A]\n; b\nx=2\n"},
        {"a section erased and another renamed onto its name", "[A]\n; a\nx=1\n[B]\n; b\nx=2\n[C]\nz=1\n",
         [&](IniFile& ini) {
             // [A]'s old lines go, and [B]'s header, comment and key are written under the name A
             // in [B]'s place.
             ini.eraseSection(key("A"));
             ASSERT_TRUE(ini.renameSection(key("B"), key("A")));
         },
         "[A]\n; b\nx=2\n[C]\nz=1\n"},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        writeAll(path(), cs.file);
        // Taken before the file is loaded, to tell afterwards whether save replaced it.
        const auto before = inode(path());
        IniFile ini(path());
        cs.edit(ini);
        // Save reports success even when it has nothing to write.
        ASSERT_TRUE(ini.save()) << ini.errorString().toStdString();
        // An empty expectation means the bytes must be unchanged and the file must not have been
        // written at all.
        if (cs.expected.isEmpty()) {
            EXPECT_EQ(readAll(path()), cs.file);
            EXPECT_EQ(inode(path()), before) << "written with no change";
        } else {
            EXPECT_EQ(readAll(path()), cs.expected);
        }
    }
}

}  // namespace
