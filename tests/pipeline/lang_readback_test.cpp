// A language file the program writes is read back by its next build: on the
// multilingual console demo, a language made and saved as the language editor
// does, saved again after the event page refused a parameter for a trend, is
// loaded by every following build with its text. A file the build cannot
// read stops it, and the language editor stays open to the user.
#include <gtest/gtest.h>

#include "console/console_event_page.h"
#include "console/console_events.h"
#include "core/console_tables.h"
#include "core/project_settings.h"
#include "lang/lang_choice.h"
#include "lang/lang_file.h"
#include "lang/lang_project.h"
#include "lang/lang_tables.h"
#include "console_demo_project.h"

#ifdef MOVRA_SIMFW_PATH

namespace movra::test {
namespace {

class LangReadBackTest : public ConsoleDemoTest {
protected:
    void TearDown() override {
        langTables().reset();
        ConsoleDemoTest::TearDown();
    }
    bool build() {
        ui.dialogs.clear();
        N29Click();
        return ProjectBuilt();
    }
    QString enuText() const {
        for (const TListLang& r : langTables().ListLang)
            if (r.PageHead.Abbrev == QStringLiteral("ENU") && !r.PrmUni.empty()) return r.PrmUni[0].FullName;
        return QStringLiteral("<no ENU>");
    }
    QString why() const {
        return ui.dialogs.texts().join(QLatin1Char('|')) + QLatin1Char('|') + ui.sink.logLines().join(QLatin1Char('|'));
    }
};

TEST_F(LangReadBackTest, EveryLanguageSaveLoadsAgainInABuild) {
    const QString pjk = copyDemo();
    // "Поддержка многоязычия", read as the main window reads it at start.
    QByteArray ini = readAll(file("demo_console.ini"));
    ini.replace("YesPoliLang=0\r\n", "YesPoliLang=1\r\n");
    writeAll(file("demo_console.ini"), ini);
    ASSERT_TRUE(OpenProjectFile(pjk));
    ReadNastr(pjk);
    ASSERT_EQ(model().ProjectNastr.YesPoliLang, 1);
    ASSERT_TRUE(build()) << why().toStdString();

    // "Создание языкового файла": English, one text typed, saved.
    TLangPageHead head;
    head.NameLang = head.NameEng = head.NameNative = QStringLiteral("English");
    head.Abbrev = QStringLiteral("ENU");
    head.KeyboardLayout = QStringLiteral("00000409");
    head.CodePageAnsi = QStringLiteral("1252");
    head.IsoName = QStringLiteral("en_US");
    TListLang english;
    QString marker;
    InitNewLangRecord(english, head, 0, false, marker);
    ASSERT_FALSE(english.PrmUni.empty());
    english.PrmUni[0].FullName = QStringLiteral("Speed");
    langTables().ListLang = {english};
    ASSERT_TRUE(SaveLanguages()) << why().toStdString();
    ASSERT_TRUE(TakeLangFilesIntoProject());
    ASSERT_TRUE(build()) << why().toStdString();
    EXPECT_EQ(enuText(), QStringLiteral("Speed"));

    // "Перечень событий": a parameter with a column name for each event; the
    // trends refuse it, so the heads the language carries stay the project's.
    ConsoleFillingFlags locks;
    ConsoleEventPage page(locks);
    page.RefrMassTrend();
    page.RefrMassPrmTrend();
    const auto heads = consoleTables().HeadTable.size();
    int refused = 0;
    for (int row = 1; row < page.trendGrid().rowCount(); ++row) {
        page.trendGrid().setRow(row);
        page.StGr_TrendClick();
        const int e = page.selectedEvent();
        ASSERT_GE(e, 0);
        if (KindMayHavePrm(consoleTables().MassTrend_type[std::size_t(e)].Typ)) continue;
        page.prmGrid().setRow(1);
        page.StGr_PrmTrendClick();
        page.prmGroup.setValue(1);
        page.prmNumber.setValue(1);
        page.columnEdit = QStringLiteral("Speed");
        EXPECT_FALSE(page.Button6Click()) << row;
        ++refused;
    }
    EXPECT_GT(refused, 0);
    EXPECT_EQ(consoleTables().HeadTable.size(), heads);
    ASSERT_TRUE(SaveLanguages()) << why().toStdString();
    ASSERT_TRUE(build()) << why().toStdString();
    EXPECT_EQ(enuText(), QStringLiteral("Speed"));
    // And once more, as it was read: a save of what a build loaded loads again.
    ASSERT_TRUE(SaveLanguages()) << why().toStdString();
    ASSERT_TRUE(build()) << why().toStdString();
    EXPECT_EQ(enuText(), QStringLiteral("Speed"));
    EXPECT_FALSE(LangFilesRefused());

    // A language file the build cannot read stops it, and says the editor
    // may be opened to write the file again.
    writeAll(file("LanguageENU.lng"), QByteArray("\x01\x02\x03", 3));
    EXPECT_FALSE(build());
    EXPECT_TRUE(LangFilesRefused());
    EXPECT_TRUE(ui.sink.logLines().join(QLatin1Char('|')).contains(QStringLiteral(u"Создание языкового файла")))
        << why().toStdString();
}

}  // namespace
}  // namespace movra::test

#endif
