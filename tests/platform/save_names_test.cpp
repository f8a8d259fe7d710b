// Names of files the program writes where the user keeps his own: the free
// name beside a taken one, a save dialog's answer completed with its
// extension (and the question when the completed name is taken), and the
// question an export at a fixed name asks.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include "platform/dialogs.h"
#include "platform/file_guard.h"
#include "test_support.h"

using namespace movra;
using movra::test::readAll;
using movra::test::writeAll;

namespace {

class SaveNamesTest : public ::testing::Test {
protected:
    void SetUp() override { clearFileGuard(); }
    void TearDown() override { clearFileGuard(); }
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    QStringList texts(const QString& kind) const {
        QStringList out;
        for (const DialogRecord& r : ui.dialogs.records())
            if (r.kind == kind) out << r.text;
        return out;
    }
    QTemporaryDir dir;
    test::ScopedUi ui;
};

TEST_F(SaveNamesTest, AFreeNameSkipsEveryTakenOneIncludingLinks) {
    EXPECT_EQ(unusedFileName(path("a.xlsx")), path("a.xlsx"));
    writeAll(path("a.xlsx"), "x");
    writeAll(path("a (2).xlsx"), "x");
    // A dangling link is taken: a write there would create its target.
    ASSERT_EQ(::symlink("/nonexistent/target", QFile::encodeName(path("a (3).xlsx")).constData()), 0);
    EXPECT_EQ(unusedFileName(path("a.xlsx")), path("a (4).xlsx"));
    // No extension; a point in a folder name is no extension.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("f.d")));
    writeAll(path("f.d/Makefile"), "x");
    EXPECT_EQ(unusedFileName(path("f.d/Makefile")), path("f.d/Makefile (2)"));
}

TEST_F(SaveNamesTest, TheSuffixComesFromTheFirstPatternAndCompletesOnlyANameWithoutIt) {
    struct Case {
        const char16_t* filter;
        const char* suffix;
    };
    const Case filters[] = {
        {u"Файл ECO(*.eco)|*.eco", "eco"},
        {u"Файлы уставок (*.dtu)|*.dtu", "dtu"},
        {u"Файл уставок (*.STTL)|*.STTL|Файл уставок (*.dtu)|*.dtu", "STTL"},
        {u"Все|*.*", ""},
        {u"Файлы календаря|*.dta;*.bak", "dta"},
    };
    for (const Case& c : filters)
        EXPECT_EQ(filterDefaultSuffix(QString::fromUtf16(c.filter)), QString::fromLatin1(c.suffix))
            << QString::fromUtf16(c.filter).toStdString();

    struct Name {
        const char* chosen;
        const char* completed;
    };
    const Name names[] = {{"/p/mine", "/p/mine.eco"},
                          {"/p/mine.eco", "/p/mine.eco"},
                          {"/p/mine.ECO", "/p/mine.ECO"},
                          {"/p/mine.v2", "/p/mine.v2.eco"},
                          {"/p/eco", "/p/eco.eco"},
                          {"", ""}};
    for (const Name& n : names)
        EXPECT_EQ(completeSaveName(QString::fromLatin1(n.chosen), QStringLiteral("eco")), QString::fromLatin1(n.completed))
            << n.chosen;
}

// "mine" typed where "mine.eco" is: the dialog asked about "mine", so the
// program asks about "mine.eco"; "Нет" (the default) gives no name at all.
TEST_F(SaveNamesTest, ACompletedNameThatIsTakenIsAskedAbout) {
    const QString filter = QStringLiteral(u"Файл ECO(*.eco)|*.eco");
    writeAll(path("mine.eco"), "mine");

    ui.dialogs.queue(path("mine"));
    EXPECT_TRUE(saveFileNameCompleted(QStringLiteral(u"Сохранить ECO файл"), dir.path(), filter).isEmpty());
    ASSERT_EQ(texts(QStringLiteral("messageBox")).size(), 1);
    EXPECT_TRUE(texts(QStringLiteral("messageBox"))[0].contains(QDir::toNativeSeparators(path("mine.eco"))));

    ui.dialogs.clear();
    ui.dialogs.queue(path("mine"));
    ui.dialogs.queue(id::Yes);
    EXPECT_EQ(saveFileNameCompleted(QString(), dir.path(), filter), path("mine.eco"));

    // The dialog itself returned the whole name (it asked), or the completed
    // name is free: no second question.
    ui.dialogs.clear();
    ui.dialogs.queue(path("mine.eco"));
    EXPECT_EQ(saveFileNameCompleted(QString(), dir.path(), filter), path("mine.eco"));
    ui.dialogs.queue(path("other"));
    EXPECT_EQ(saveFileNameCompleted(QString(), dir.path(), filter), path("other.eco"));
    EXPECT_TRUE(texts(QStringLiteral("messageBox")).isEmpty());
    EXPECT_EQ(readAll(path("mine.eco")), "mine");
}

TEST_F(SaveNamesTest, AnExportAsksAboutAFileItDidNotWriteAndLogsTheOutcome) {
    const QString target = path("SpisTrend.xlsx");
    EXPECT_EQ(exportTargetAsking(target), target);  // nothing there
    EXPECT_TRUE(ui.dialogs.records().empty());

    writeAll(target, "edited in an office program");
    struct Case {
        int answer;
        QString expected;
    };
    for (const Case& c : {Case{id::Yes, target}, Case{id::No, path("SpisTrend (2).xlsx")}, Case{id::Cancel, QString()}}) {
        ui.dialogs.clear();
        ui.dialogs.queue(c.answer);
        EXPECT_EQ(exportTargetAsking(target), c.expected) << c.answer;
        const QStringList asked = texts(QStringLiteral("messageBox"));
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].contains(QDir::toNativeSeparators(target)));
        EXPECT_TRUE(asked[0].contains(QStringLiteral("SpisTrend (2).xlsx")));
    }
    EXPECT_TRUE(ui.sink.logLines().filter(QDir::toNativeSeparators(target)).filter(S(u"не записан")).size() == 1);

    // What this process wrote there last is its own: replaced unasked, until
    // another program changes it.
    noteExportWritten(target, S(u"Список событий"));
    EXPECT_EQ(ui.sink.logLines().filter(S(u"Список событий: записан файл ") + QDir::toNativeSeparators(target)).size(), 1);
    ui.dialogs.clear();
    EXPECT_EQ(exportTargetAsking(target), target);
    EXPECT_TRUE(ui.dialogs.records().empty());
    writeAll(target, "edited again");
    EXPECT_EQ(exportTargetAsking(target), path("SpisTrend (2).xlsx"));  // the default answer: a new file
    EXPECT_EQ(ui.dialogs.records().size(), 1u);
}

TEST_F(SaveNamesTest, AnExportNeverReplacesWhatIsNoRegularFile) {
    const QString target = path("Dostup_ASU.xlsx");
    writeAll(path("notes.txt"), "notes");
    ASSERT_EQ(::symlink(QFile::encodeName(path("notes.txt")).constData(), QFile::encodeName(target).constData()), 0);
    EXPECT_EQ(exportTargetAsking(target), path("Dostup_ASU (2).xlsx"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("DopFlagPrm.xlsx")));
    EXPECT_EQ(exportTargetAsking(path("DopFlagPrm.xlsx")), path("DopFlagPrm (2).xlsx"));
    EXPECT_EQ(readAll(path("notes.txt")), "notes");
}

}  // namespace
