#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include "platform/cp1251.h"
#include "platform/ini_file.h"
#include "test_support.h"

using namespace movra;
using movra::test::readAll;
using movra::test::writeAll;

namespace {

QByteArray cp(const char16_t* text) { return toCp1251(QStringView(text)); }

// A project INI as the old program left it: a preamble comment, blank lines
// between sections, odd spacing, a duplicate key, a section the program does not
// know, and a line without "=".
const char16_t kSample[] =
    u"; создано программой\r\n"
    u"[Nastr]\r\n"
    u"IndexProj = 3\r\n"
    u"YesPoliLang=1\r\n"
    u"indexproj=7\r\n"
    u"Name=  Привод ПЧ-1  \r\n"
    u"\r\n"
    u"[Неизвестная]\r\n"
    u"просто строка\r\n"
    u"x=1\r\n"
    u"\r\n"
    u"[Ver]\r\n"
    u"Ver=12\r\n";

}  // namespace

class IniFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name = QStringLiteral("p.ini")) const { return dir.filePath(name); }
};

TEST_F(IniFileTest, ReadsWithProfileSemantics) {
    writeAll(path(), cp(kSample));
    IniFile ini(path());
    EXPECT_TRUE(ini.fileExisted());
    const struct { const char16_t* section; const char16_t* key; const char16_t* value; } cases[] = {
        {u"Nastr", u"IndexProj", u"3"},          // first duplicate wins
        {u"NASTR", u"INDEXPROJ", u"3"},          // names are case-insensitive
        {u"nastr", u"yespolilang", u"1"},
        {u"Nastr", u"Name", u"Привод ПЧ-1"},     // value trimmed
        {u"неизвестная", u"X", u"1"},            // Cyrillic section name, any case
        {u"Ver", u"Ver", u"12"},
        {u"Nastr", u"Missing", u"?"},
        {u"Nothing", u"Ver", u"?"},
        {u"Неизвестная", u"просто строка", u"?"}, // a line without "=" is no key
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.readString(QString::fromUtf16(c.section), QString::fromUtf16(c.key), QStringLiteral("?")),
                  QString::fromUtf16(c.value))
            << QString::fromUtf16(c.section).toStdString() << "/" << QString::fromUtf16(c.key).toStdString();
    EXPECT_EQ(ini.sections(), (QStringList{QStringLiteral("Nastr"), QStringLiteral(u"Неизвестная"), QStringLiteral("Ver")}));
    EXPECT_EQ(ini.readSection(QStringLiteral("nastr")),
              (QStringList{QStringLiteral("IndexProj"), QStringLiteral("YesPoliLang"), QStringLiteral("Name")}));
    EXPECT_EQ(ini.readSectionRaw(QStringLiteral(u"Неизвестная")), (QStringList{QStringLiteral(u"просто строка"), QStringLiteral("x=1")}));
    EXPECT_EQ(ini.readSectionValues(QStringLiteral("Nastr")),
              (QStringList{QStringLiteral("IndexProj=3"), QStringLiteral("YesPoliLang=1"), QStringLiteral(u"Name=Привод ПЧ-1")}));
    EXPECT_TRUE(ini.valueExists(QStringLiteral("VER"), QStringLiteral("ver")));
    EXPECT_FALSE(ini.valueExists(QStringLiteral("Ver"), QStringLiteral("Nope")));
}

TEST_F(IniFileTest, UnchangedRoundTripIsByteExact) {
    const QByteArray bytes = cp(kSample);
    writeAll(path(), bytes);
    IniFile ini(path());
    ASSERT_TRUE(ini.save()) << ini.errorString().toStdString();
    EXPECT_EQ(readAll(path()), bytes);
}

TEST_F(IniFileTest, WritesKeepOtherSectionsAndOrder) {
    writeAll(path(), cp(kSample));
    IniFile ini(path());
    ini.writeString(QStringLiteral("nastr"), QStringLiteral("indexproj"), QStringLiteral("5"));  // the line read
    ini.writeString(QStringLiteral("Nastr"), QStringLiteral("New"), QStringLiteral("Да"));       // before the blank line
    ini.writeInteger(QStringLiteral("Ver"), QStringLiteral("Build"), 42);
    ini.writeBool(QStringLiteral("Common"), QStringLiteral("Flag"), true);                       // new section at the end
    ini.writeBool(QStringLiteral("Common"), QStringLiteral("Off"), false);
    ASSERT_TRUE(ini.save());
    const QByteArray expected = cp(
        u"; создано программой\r\n"
        u"[Nastr]\r\n"
        u"IndexProj=5\r\n"
        u"YesPoliLang=1\r\n"
        u"indexproj=7\r\n"  // a repeat the reader did not take stays
        u"Name=  Привод ПЧ-1  \r\n"
        u"New=Да\r\n"
        u"\r\n"
        u"[Неизвестная]\r\n"
        u"просто строка\r\n"
        u"x=1\r\n"
        u"\r\n"
        u"[Ver]\r\n"
        u"Ver=12\r\n"
        u"Build=42\r\n"
        u"[Common]\r\n"
        u"Flag=1\r\n"
        u"Off=0\r\n");
    EXPECT_EQ(readAll(path()), expected);
    IniFile again(path());
    EXPECT_EQ(again.readString(QStringLiteral("NASTR"), QStringLiteral("New"), QStringLiteral("?")), QStringLiteral(u"Да"));
}

TEST_F(IniFileTest, EraseDeleteAndRawSections) {
    writeAll(path(), cp(kSample));
    IniFile ini(path());
    ini.eraseSection(QStringLiteral(u"НЕИЗВЕСТНАЯ"));
    ini.deleteKey(QStringLiteral("Nastr"), QStringLiteral("INDEXPROJ"));  // every duplicate goes
    ini.writeSectionRaw(QStringLiteral("Ver"), {QStringLiteral("a"), QStringLiteral("b=2")});
    ini.writeSectionRaw(QStringLiteral("List"), {QStringLiteral(u"строка 1"), QStringLiteral(u"строка 2")});
    EXPECT_FALSE(ini.sectionExists(QStringLiteral(u"Неизвестная")));
    EXPECT_EQ(ini.readString(QStringLiteral("Nastr"), QStringLiteral("IndexProj"), QStringLiteral("?")), QStringLiteral("?"));
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(readAll(path()), cp(u"; создано программой\r\n"
                                  u"[Nastr]\r\n"
                                  u"YesPoliLang=1\r\n"
                                  u"Name=  Привод ПЧ-1  \r\n"
                                  u"\r\n"
                                  u"[Ver]\r\n"
                                  u"a\r\n"
                                  u"b=2\r\n"
                                  u"[List]\r\n"  // a new section at the end
                                  u"строка 1\r\n"
                                  u"строка 2\r\n"));
    IniFile again(path());
    EXPECT_EQ(again.readSectionRaw(QStringLiteral("list")), (QStringList{QStringLiteral(u"строка 1"), QStringLiteral(u"строка 2")}));
}

TEST_F(IniFileTest, ToleratesLfAndMissingFinalLineEnd) {
    writeAll(path(), QByteArray("[A]\nk=v\n[B]\rx = 1"));
    IniFile ini(path());
    EXPECT_EQ(ini.readString(QStringLiteral("a"), QStringLiteral("K"), QStringLiteral("?")), QStringLiteral("v"));
    EXPECT_EQ(ini.readString(QStringLiteral("b"), QStringLiteral("X"), QStringLiteral("?")), QStringLiteral("1"));
    // Nothing changed: nothing written.
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(readAll(path()), QByteArray("[A]\nk=v\n[B]\rx = 1"));
    // Only the changed and new lines change, each with the file's line end;
    // every other line keeps its own.
    ini.writeString(QStringLiteral("B"), QStringLiteral("x"), QStringLiteral("2"));
    ini.writeString(QStringLiteral("A"), QStringLiteral("n"), QStringLiteral("3"));
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(readAll(path()), QByteArray("[A]\nk=v\nn=3\n[B]\rx=2\n"));
    IniFile again(path());
    EXPECT_EQ(again.readString(QStringLiteral("b"), QStringLiteral("X"), QStringLiteral("?")), QStringLiteral("2"));
}

TEST_F(IniFileTest, QuotesAndValuesOnOneLine) {
    IniFile ini(path());
    EXPECT_FALSE(ini.fileExisted());
    ini.writeString(QStringLiteral("S"), QStringLiteral("Quoted"), QStringLiteral("\" a b \""));
    ini.writeString(QStringLiteral("S"), QStringLiteral("Broken"), QStringLiteral("one\r\ntwo\nthree"));
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("Quoted"), QStringLiteral("?")), QStringLiteral(" a b "));
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("Broken"), QStringLiteral("?")), QStringLiteral("one two three"));
    ASSERT_TRUE(ini.save());
    EXPECT_TRUE(ini.fileExisted());
    EXPECT_EQ(readAll(path()), QByteArray("[S]\r\nQuoted=\" a b \"\r\nBroken=one two three\r\n"));
}

// Failures no permission bit makes, so they hold for root too: the file's path
// names a folder, or its parent path is a file. The save fails, nothing on disk
// changes and no temporary file is left.
TEST_F(IniFileTest, FailedSaveLeavesOldFileWhole) {
    const QString sub = dir.filePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkpath(sub));
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    const QByteArray old = cp(kSample);
    writeAll(blocker, old);
    for (const QString& target : {sub, blocker + QStringLiteral("/p.ini")}) {
        IniFile ini;
        ini.setPath(target);
        ini.writeString(QStringLiteral("Nastr"), QStringLiteral("IndexProj"), QStringLiteral("9"));
        EXPECT_FALSE(ini.save()) << target.toStdString();
        EXPECT_FALSE(ini.errorString().isEmpty());
        EXPECT_FALSE(ini.fileExisted());
        EXPECT_EQ(readAll(blocker), old);
        EXPECT_TRUE(QDir(sub).isEmpty());
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("blocker"), QStringLiteral("sub")}));
    }
}

// A path that exists but cannot be read (a folder: no user can read it as a
// file) is refused before any write is tried, and what is there stays.
TEST_F(IniFileTest, UnreadableFileIsNotOverwritten) {
    const QString target = dir.filePath(QStringLiteral("p.ini"));
    ASSERT_TRUE(QDir().mkpath(target));
    writeAll(target + QStringLiteral("/inside"), QByteArray("kept"));
    IniFile ini(target);
    EXPECT_TRUE(ini.fileExisted());
    EXPECT_FALSE(ini.errorString().isEmpty());
    ini.writeString(QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c"));
    EXPECT_FALSE(ini.save());
    EXPECT_EQ(ini.errorString(), QStringLiteral(u"Файл %1 не был прочитан и не перезаписывается: Файл %1 не может быть "
                                                u"прочитан: это папка.")
                                     .arg(target));
    EXPECT_EQ(readAll(target + QStringLiteral("/inside")), QByteArray("kept"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("p.ini")});
}

// A file size limit makes the write of the temporary file itself fail part way.
TEST_F(IniFileTest, FailedWriteLeavesOldFileWhole) {
    const QByteArray old = cp(kSample);
    writeAll(path(), old);
    IniFile ini(path());
    for (int i = 0; i < 50; ++i) ini.writeInteger(QStringLiteral("Big"), QStringLiteral("Key%1").arg(i), i);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = ini.save();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(ini.errorString().isEmpty());
    EXPECT_EQ(readAll(path()), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("p.ini")});  // no temporary file left
}

TEST_F(IniFileTest, DuplicateSectionsAndEmptyValues) {
    const IniFile ini = IniFile::fromBytes(QByteArray("[A]\r\n"
                                                      "hex=$10\r\n"
                                                      "neg= -5 \r\n"
                                                      "bad=12x\r\n"
                                                      "empty=\r\n"
                                                      "true=True\r\n"
                                                      "two=2\r\n"
                                                      "[a]\r\n"
                                                      "later=1\r\n"
                                                      "hex=99\r\n"));
    EXPECT_EQ(ini.readString(QStringLiteral("A"), QStringLiteral("hex"), QStringLiteral("?")), QStringLiteral("$10"));
    EXPECT_EQ(ini.readString(QStringLiteral("A"), QStringLiteral("later"), QStringLiteral("?")), QStringLiteral("?"));
    EXPECT_EQ(ini.readString(QStringLiteral("A"), QStringLiteral("empty"), QStringLiteral("?")), QString());  // present but empty
    EXPECT_EQ(ini.sections(), QStringList{QStringLiteral("A")});  // the first of duplicate sections is the one read

    IniFile copy = ini;
    copy.eraseSection(QStringLiteral("a"));  // removes both
    EXPECT_EQ(copy.toBytes(), QByteArray());
}

TEST_F(IniFileTest, SaveWithoutPathReports) {
    IniFile ini;
    ini.writeString(QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c"));
    EXPECT_FALSE(ini.save());
    EXPECT_FALSE(ini.errorString().isEmpty());
}

// Sections are found through an index of their names, so a file with many
// sections read key by key costs no more than its size: the index must keep
// the profile rules through every change of the section list.
TEST_F(IniFileTest, SectionLookUpFollowsEveryChangeOfTheList) {
    QByteArray text;
    for (int i = 0; i < 500; ++i) text += "[S" + QByteArray::number(i) + "]\r\nk=" + QByteArray::number(i) + "\r\n";
    text += cp(u"[Раздел]\r\nk=first\r\n[s7]\r\nk=dup\r\n");
    IniFile ini = IniFile::fromBytes(text);
    const auto read = [&ini](const QString& section) { return ini.readString(section, QStringLiteral("K"), QStringLiteral("?")); };
    EXPECT_EQ(read(QStringLiteral("s499")), QStringLiteral("499"));
    EXPECT_EQ(read(QStringLiteral(u"РАЗДЕЛ")), QStringLiteral("first"));
    EXPECT_EQ(read(QStringLiteral("S7")), QStringLiteral("7"));  // the first of duplicate sections
    EXPECT_EQ(read(QStringLiteral("S500")), QStringLiteral("?"));
    EXPECT_EQ(ini.sections().size(), 501);
    EXPECT_EQ(ini.sections().back(), QStringLiteral(u"Раздел"));

    EXPECT_EQ(read(QStringLiteral("S8")), QStringLiteral("8"));  // found last: asked again, taken at once
    ini.eraseSection(QStringLiteral("s7"));  // both go; the sections after them move up
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("S7")));
    EXPECT_EQ(read(QStringLiteral("S8")), QStringLiteral("8"));
    EXPECT_EQ(read(QStringLiteral(u"раздел")), QStringLiteral("first"));

    ini.writeString(QStringLiteral("s7"), QStringLiteral("k"), QStringLiteral("new"));  // appended
    ini.writeSectionRaw(QStringLiteral(u"Новый"), {QStringLiteral("a=1")});
    EXPECT_EQ(read(QStringLiteral("S7")), QStringLiteral("new"));
    EXPECT_EQ(ini.readString(QStringLiteral(u"НОВЫЙ"), QStringLiteral("a"), QStringLiteral("?")), QStringLiteral("1"));
    EXPECT_EQ(ini.sections().mid(499), (QStringList{QStringLiteral(u"Раздел"), QStringLiteral("s7"), QStringLiteral(u"Новый")}));
    EXPECT_EQ(IniFile::fromBytes(ini.toBytes()).sections(), ini.sections());
}

// Keys are found through an index; it must follow every change of a
// section's lines: first of duplicates, case, keys added after blank lines,
// keys deleted and lines replaced whole.
TEST_F(IniFileTest, KeyLookUpFollowsEveryChangeOfTheSection) {
    IniFile ini = IniFile::fromBytes(cp(kSample));
    const auto read = [&ini](const char* key) {
        return ini.readString(QStringLiteral("Nastr"), QString::fromLatin1(key), QStringLiteral("?"));
    };
    EXPECT_EQ(read("INDEXPROJ"), QStringLiteral("3"));
    EXPECT_EQ(ini.readSection(QStringLiteral("nastr")),
              (QStringList{QStringLiteral("IndexProj"), QStringLiteral("YesPoliLang"), QStringLiteral("Name")}));

    ini.writeString(QStringLiteral("Nastr"), QStringLiteral("indexPROJ"), QStringLiteral("4"));  // the first one
    ini.writeString(QStringLiteral("Nastr"), QStringLiteral("Added"), QStringLiteral("a"));      // before the blank line
    EXPECT_EQ(read("IndexProj"), QStringLiteral("4"));
    EXPECT_EQ(read("added"), QStringLiteral("a"));
    EXPECT_EQ(read("Name"), QStringLiteral(u"Привод ПЧ-1"));
    EXPECT_FALSE(ini.toBytes().contains("IndexProj = 3"));
    EXPECT_TRUE(ini.toBytes().contains(cp(u"Name=  Привод ПЧ-1  \r\nAdded=a\r\n\r\n[Неизвестная]")));

    ini.deleteKey(QStringLiteral("Nastr"), QStringLiteral("INDEXPROJ"));  // both lines go
    EXPECT_EQ(read("IndexProj"), QStringLiteral("?"));
    EXPECT_EQ(read("Added"), QStringLiteral("a"));
    EXPECT_FALSE(ini.valueExists(QStringLiteral("Nastr"), QStringLiteral("indexproj")));

    ini.writeSectionRaw(QStringLiteral("Nastr"), {QStringLiteral("b=2"), QStringLiteral("B=3"), QStringLiteral("c=4")});
    EXPECT_EQ(read("Added"), QStringLiteral("?"));
    EXPECT_EQ(read("b"), QStringLiteral("2"));
    EXPECT_EQ(ini.readSectionValues(QStringLiteral("Nastr")), (QStringList{QStringLiteral("b=2"), QStringLiteral("c=4")}));
    ini.writeString(QStringLiteral("Nastr"), QStringLiteral("C"), QStringLiteral("5"));
    EXPECT_EQ(read("c"), QStringLiteral("5"));
    EXPECT_EQ(IniFile::fromBytes(ini.toBytes()).readSectionValues(QStringLiteral("Nastr")),
              ini.readSectionValues(QStringLiteral("Nastr")));
}

// A large section is read in file order, backwards and by strides, as the
// readers ask for keys: each look-up must give the first of keys that differ
// only in case (Latin or Cyrillic), however the look-ups before it went, and
// keys written into the indexed section must be found after it grew.
TEST_F(IniFileTest, KeysOfALargeSectionAreFoundInAnyOrder) {
    const int n = 3000;
    QByteArray text = "[Big]\r\n";
    QHash<QString, QString> first;  // folded key -> value of its first line
    QStringList order;              // keys in file order, first occurrences
    const auto add = [&](const QString& key, const QString& value) {
        text += toCp1251(key + QLatin1Char('=') + value) + "\r\n";
        if (first.contains(key.toCaseFolded())) return;
        first.insert(key.toCaseFolded(), value);
        order << key;
    };
    for (int i = 0; i < n; ++i) {
        add(QStringLiteral("Key%1").arg(i), QString::number(i));
        // A repetition in other case now and then, right after or later.
        if (i % 7 == 0) add(QStringLiteral("KEY%1").arg(i), QStringLiteral("dup"));
        if (i % 11 == 0 && i > 0) add(QStringLiteral("key%1").arg(i - 5), QStringLiteral("late"));
    }
    add(QStringLiteral(u"Ключ"), QStringLiteral("ru"));
    add(QStringLiteral(u"КЛЮЧ"), QStringLiteral("dup"));
    text += "\r\n[After]\r\nx=1\r\n";
    IniFile ini = IniFile::fromBytes(text);
    const QString big = QStringLiteral("Big");
    const auto expectAll = [&](const QList<qsizetype>& indexes, const char* how) {
        for (const qsizetype i : indexes) {
            const QString key = order[i].toUpper();  // any case finds it
            ASSERT_EQ(ini.readString(big, key, QStringLiteral("?")), first.value(key.toCaseFolded()))
                << how << " " << key.toStdString();
        }
    };
    QList<qsizetype> forward, backward, strided;
    for (qsizetype i = 0; i < order.size(); ++i) {
        forward << i;
        backward.prepend(i);
        strided << (i * 37) % order.size();
    }
    expectAll(forward, "forward");
    expectAll(backward, "backward");
    expectAll(strided, "strided");
    // Each key asked twice in a row, then the next: as a row's presence is
    // checked before its keys are read.
    for (qsizetype i = 0; i + 1 < order.size(); i += 2) expectAll({i, i, i + 1, i}, "again");
    // A key asked for just above a later repetition of it.
    for (int i = 5; i < n; ++i) {
        const QString key = QStringLiteral("KEY%1").arg(i - 5);
        ini.readString(big, QStringLiteral("key%1").arg(i), QString());
        ASSERT_EQ(ini.readString(big, key, QStringLiteral("?")), first.value(key.toCaseFolded())) << key.toStdString();
    }
    EXPECT_EQ(ini.keyCount(big), order.size());
    EXPECT_EQ(ini.readSection(big), order);
    EXPECT_EQ(ini.readString(big, QStringLiteral("Key%1").arg(n), QStringLiteral("?")), QStringLiteral("?"));
    EXPECT_EQ(ini.readString(QStringLiteral("after"), QStringLiteral("X"), QStringLiteral("?")), QStringLiteral("1"));

    // New keys go in before the blank line and are found among the others;
    // an existing key in other case is rewritten, not added.
    for (int i = 0; i < n; ++i) ini.writeString(big, QStringLiteral("New%1").arg(i), QString::number(-i));
    ini.writeString(big, QStringLiteral("key0"), QStringLiteral("changed"));
    EXPECT_EQ(ini.keyCount(big), order.size() + n);
    for (int i = n - 1; i >= 0; i -= 13)
        EXPECT_EQ(ini.readString(big, QStringLiteral("NEW%1").arg(i), QStringLiteral("?")), QString::number(-i));
    EXPECT_EQ(ini.readString(big, QStringLiteral("Key0"), QStringLiteral("?")), QStringLiteral("changed"));
    EXPECT_EQ(ini.readString(big, QStringLiteral("Key1"), QStringLiteral("?")), QStringLiteral("1"));
    const IniFile back = IniFile::fromBytes(ini.toBytes());
    EXPECT_EQ(back.readSectionValues(big), ini.readSectionValues(big));
    EXPECT_EQ(back.sections(), (QStringList{big, QStringLiteral("After")}));
}

// A file rewritten key by key many times over keeps every line it did not
// change, byte for byte; a copy taken on the way keeps what it held; text
// CP1251 cannot hold reads back as written and is saved as "?" (one for a
// character outside the 16-bit range).
TEST_F(IniFileTest, ManyRewritesKeepTheOtherLinesAndCopies) {
    IniFile ini = IniFile::fromBytes(cp(kSample));
    const QString nastr = QStringLiteral("Nastr");
    const QString longValue(300, QLatin1Char('v'));
    IniFile copy;
    for (int i = 0; i < 2000; ++i) {
        ini.writeString(nastr, QStringLiteral("name"), longValue + QString::number(i));
        ini.writeString(QStringLiteral("Ver"), QStringLiteral("Ver"), QString::number(i));
        if (i == 500) copy = ini;
        ASSERT_EQ(ini.readString(nastr, QStringLiteral("IndexProj"), QStringLiteral("?")), QStringLiteral("3")) << i;
    }
    ini.writeSectionRaw(QStringLiteral(u"неизвестная"), {QStringLiteral(u"просто строка"), QStringLiteral("y=2")});
    for (int i = 0; i < 2000; ++i) ini.writeString(QStringLiteral("Ver"), QStringLiteral("Tmp"), longValue);
    ini.deleteKey(QStringLiteral("Ver"), QStringLiteral("tmp"));
    ini.writeString(nastr, QStringLiteral("Sign"), QStringLiteral(u"€ 😀 Ω ок"));
    EXPECT_EQ(ini.readString(nastr, QStringLiteral("sign"), QString()), QStringLiteral(u"€ 😀 Ω ок"));
    EXPECT_EQ(ini.toBytes(), cp(u"; создано программой\r\n"
                                u"[Nastr]\r\n"
                                u"IndexProj = 3\r\n"
                                u"YesPoliLang=1\r\n"
                                u"indexproj=7\r\n") +
                                 "Name=" + QByteArray(300, 'v') + "1999\r\n" +
                                 QByteArray("Sign=\x88 ? ? \xEE\xEA\r\n") +
                                 cp(u"\r\n"
                                    u"[Неизвестная]\r\n"
                                    u"просто строка\r\n"
                                    u"y=2\r\n"
                                    u"\r\n"
                                    u"[Ver]\r\n"
                                    u"Ver=1999\r\n"));
    EXPECT_EQ(copy.readString(nastr, QStringLiteral("Name"), QString()), longValue + QStringLiteral("500"));
    EXPECT_EQ(copy.readString(QStringLiteral("Ver"), QStringLiteral("Ver"), QString()), QStringLiteral("500"));
    EXPECT_TRUE(copy.toBytes().startsWith(cp(u"; создано программой\r\n[Nastr]\r\nIndexProj = 3\r\n")));
}

// Lines nobody wrote stay the file's bytes: every byte of the code page
// comes back as it stood, blanks the code page has (NBSP) are trimmed, and a
// key of the file matches the same name asked for in any case; a copy and
// the caller's buffer are independent of the object.
TEST_F(IniFileTest, LinesKeptAsTheFilesBytesReadAndSaveAsText) {
    QByteArray every;
    for (int b = 0x80; b <= 0xFF; ++b) every.append(char(b));
    const QByteArray file = QByteArray("; \xEA\xEE\xEC\xEC\xE5\xED\xF2\xE0\xF0\xE8\xE9\r\n"  // "; комментарий"
                                       "[\xD0\xE0\xE7\xE4\xE5\xEB]\n"                      // "[Раздел]", LF only
                                       "All=") + every + "\r\n" + "Stray " + every + "\r"  // a lone CR
                            "\xA0\xC8\xEC\xFF\xA0=\xA0 v \xA0\r\n"                        // "\u00A0Имя\u00A0=\u00A0 v \u00A0"
                            "Q=\"quoted\"\r\n"
                            "\xC8\xEC\xFF=second\r\n";                                    // "Имя" again: not read
    QByteArray borrowedBuffer = file;
    IniFile ini = IniFile::fromBytes(QByteArray::fromRawData(borrowedBuffer.constData(), borrowedBuffer.size()));
    borrowedBuffer.fill('x');  // the object holds its own bytes
    const QString sec = QStringLiteral(u"раздел");
    EXPECT_EQ(ini.readString(sec, QStringLiteral("all"), QString()), fromCp1251(every));
    EXPECT_EQ(ini.readString(sec, QStringLiteral(u"иМЯ"), QString()), QStringLiteral("v"));
    EXPECT_EQ(ini.readString(sec, QStringLiteral("q"), QString()), QStringLiteral("quoted"));
    EXPECT_EQ(ini.lookup(sec, QStringLiteral(u"ИМЯ")).line, 2);
    EXPECT_EQ(ini.strayLines(sec), QStringList{QStringLiteral("Stray ") + fromCp1251(every)});
    EXPECT_EQ(ini.readSection(sec), (QStringList{QStringLiteral("All"), QStringLiteral(u"Имя"), QStringLiteral("Q")}));
    EXPECT_EQ(ini.duplicateKeys(sec), (QList<std::pair<QString, QString>>{{QStringLiteral(u"Имя"), QStringLiteral("second")}}));
    QByteArray crlf = file;
    crlf.replace("]\n", "]\r\n");
    crlf.replace(every + "\r\xA0", every + "\r\n\xA0");
    EXPECT_EQ(ini.toBytes(), crlf);

    // Every byte at both ends of a key and of a value is trimmed, or kept,
    // as the decoded text is.
    for (int b = 0; b < 256; ++b) {
        // (Quotes around a value are taken off: asserted above.)
        if (b == '\r' || b == '\n' || b == '=' || b == '[' || b == ';' || b == '"' || b == '\'') continue;
        const QByteArray c(1, char(b));
        const QByteArray line = c + "k" + c + "=" + c + "v" + c;
        const IniFile one = IniFile::fromBytes("[S]\r\n" + line + "\r\n");
        const QString text = fromCp1251(line);
        const QString key = text.left(text.indexOf(QLatin1Char('='))).trimmed();
        const QString value = text.mid(text.indexOf(QLatin1Char('=')) + 1).trimmed();
        EXPECT_EQ(one.readSection(QStringLiteral("S")), QStringList{key}) << b;
        EXPECT_EQ(one.readString(QStringLiteral("S"), key, QStringLiteral("?")), value) << b;
    }

    // A copy changed is the copy's own; the file's other lines keep their bytes.
    IniFile copy = ini;
    ASSERT_TRUE(copy.writeString(sec, QStringLiteral(u"имя"), QStringLiteral(u"новое")));
    EXPECT_EQ(ini.readString(sec, QStringLiteral(u"Имя"), QString()), QStringLiteral("v"));
    QByteArray changed = crlf;
    changed.replace("\xA0\xC8\xEC\xFF\xA0=\xA0 v \xA0", "\xC8\xEC\xFF=\xED\xEE\xE2\xEE\xE5");
    EXPECT_EQ(copy.toBytes(), changed);
    ASSERT_TRUE(copy.writeString(sec, QStringLiteral("q"), QStringLiteral("new")));  // a written line after it
    copy.deleteKey(sec, QStringLiteral(u"ИМЯ"));  // both lines of the key go
    EXPECT_EQ(copy.readSection(sec), (QStringList{QStringLiteral("All"), QStringLiteral("Q")}));
    EXPECT_EQ(copy.readString(sec, QStringLiteral("Q"), QString()), QStringLiteral("new"));
    EXPECT_TRUE(copy.toBytes().endsWith("Stray " + every + "\r\nQ=new\r\n"));
    EXPECT_EQ(ini.readSection(sec).size(), 3);
}

// A name the file cannot hold as written would come back as other keys or
// sections; the writer refuses it and leaves the file as it was.
TEST_F(IniFileTest, WriterRefusesNamesThatWouldSplitIntoOthers) {
    const QByteArray before = cp(u"[Nastr]\r\nIndexProj=3\r\n");
    const struct {
        const char16_t* section;
        const char16_t* key;
        bool ok;
    } cases[] = {
        {u"Nastr", u"a=b", false},         // "a" with the value "b=x"
        {u"Nastr", u"=b", false},
        {u"Nastr", u"a\r\nb", false},      // two lines
        {u"Nastr", u"a\nIndexProj", false},
        {u"Nastr", u"[Other]", false},     // a section header
        {u"Nastr", u";note", false},       // a comment, never read back
        {u"Nastr", u"  ", false},
        {u"Nastr", u"", false},
        {u"New", u"a=b", false},           // also when the section is new
        {u"A]B", u"k", false},             // section "A" and the text "B]" lost
        {u"A\r\n[B", u"k", false},
        {u"A\nk=1", u"k", false},
        {u"Nastr", u"a]b", true},          // "]" is harmless in a key
        {u"Nastr", u"a;b", true},
        {u"Nastr", u" Имя ключа ", true},  // trimmed as before
        {u"[A", u"k", true},               // "[" inside a section header is harmless
        {u"Раздел 1", u"k", true},
    };
    for (const auto& c : cases) {
        const QString section = QString::fromUtf16(c.section), key = QString::fromUtf16(c.key);
        const std::string what = (section + QLatin1Char('/') + key).toStdString();
        IniFile ini = IniFile::fromBytes(before, path());
        EXPECT_EQ(ini.writeString(section, key, QStringLiteral("x")), c.ok) << what;
        EXPECT_EQ(ini.errorString().isEmpty(), c.ok) << what;
        if (c.ok) {
            const IniFile again = IniFile::fromBytes(ini.toBytes());
            EXPECT_EQ(again.readString(section, key, QStringLiteral("?")), QStringLiteral("x")) << what;
            EXPECT_EQ(again.readString(QStringLiteral("Nastr"), QStringLiteral("IndexProj"), QStringLiteral("?")),
                      QStringLiteral("3"));
        } else {
            EXPECT_EQ(ini.toBytes(), before) << what;
            EXPECT_TRUE(ini.errorString().contains(path())) << ini.errorString().toStdString();
        }
    }
    // writeInteger and writeBool go through the same check; a refused write
    // does not stop the good ones from being saved.
    IniFile ini = IniFile::fromBytes(before, path());
    EXPECT_FALSE(ini.writeInteger(QStringLiteral("Nastr"), QStringLiteral("n=1"), 5));
    EXPECT_FALSE(ini.writeBool(QStringLiteral("S]"), QStringLiteral("b"), true));
    EXPECT_TRUE(ini.writeInteger(QStringLiteral("Nastr"), QStringLiteral("n"), 5));
    ASSERT_TRUE(ini.save()) << ini.errorString().toStdString();
    EXPECT_EQ(readAll(path()), cp(u"[Nastr]\r\nIndexProj=3\r\nn=5\r\n"));
}

TEST_F(IniFileTest, RawSectionWriterRefusesHeadersAndBadSectionNames) {
    const QByteArray before = cp(u"[List]\r\na\r\n");
    IniFile ini = IniFile::fromBytes(before, path());
    EXPECT_FALSE(ini.writeSectionRaw(QStringLiteral("List"), {QStringLiteral("b"), QStringLiteral(" [Nastr]")}));
    EXPECT_FALSE(ini.writeSectionRaw(QStringLiteral("L]x"), {QStringLiteral("b")}));
    EXPECT_FALSE(ini.writeSectionRaw(QStringLiteral("L\nx"), {QStringLiteral("b")}));
    EXPECT_EQ(ini.toBytes(), before);
    EXPECT_TRUE(ini.writeSectionRaw(QStringLiteral("List"), {QStringLiteral("b=[1]"), QStringLiteral("c\r\n[d]")}));
    EXPECT_EQ(ini.toBytes(), cp(u"[List]\r\nb=[1]\r\nc [d]\r\n"));  // a line break inside a line became a blank
}

namespace movra {

TEST(IniFileStrict, RepeatedKeysAndSectionsAreToldAndAFileInAnotherEncodingIsNeverSaved) {
    const IniFile ini = IniFile::fromBytes("[A]\r\nk=1\r\nK=2\r\nj=3\r\nk=4\r\n[B]\r\nx=1\r\n[a]\r\nk=5\r\n");
    EXPECT_EQ(ini.sectionCount(QStringLiteral("A")), 2);
    EXPECT_EQ(ini.sectionCount(QStringLiteral("B")), 1);
    EXPECT_EQ(ini.sectionCount(QStringLiteral("C")), 0);
    const auto d = ini.duplicateKeys(QStringLiteral("a"));
    ASSERT_EQ(d.size(), 1);
    EXPECT_EQ(d[0].first, QStringLiteral("K"));
    EXPECT_EQ(d[0].second, QStringLiteral("2"));
    EXPECT_EQ(ini.readString(QStringLiteral("A"), QStringLiteral("k"), QString()), QStringLiteral("1"));  // first wins
    EXPECT_TRUE(ini.duplicateKeys(QStringLiteral("B")).isEmpty());

    QTemporaryDir dir;
    for (const QByteArray& bytes : {QByteArray("\xEF\xBB\xBF[A]\r\nk=1\r\n"), QByteArray("[A]\r\nk=\xD0\x98\r\n"),
                                    QByteArray("\xFF\xFE[\0A\0]\0", 8)}) {
        const QString path = dir.filePath(QStringLiteral("u.ini"));
        test::writeAll(path, bytes);
        IniFile f(path);
        EXPECT_FALSE(f.foreignEncoding().isEmpty());
        f.writeString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("2"));
        EXPECT_FALSE(f.save());
        EXPECT_TRUE(f.errorString().contains(QStringLiteral("u.ini"))) << f.errorString().toStdString();
        EXPECT_EQ(test::readAll(path), bytes);
    }
}

}  // namespace movra
