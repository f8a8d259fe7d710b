// A language file the program writes is read back by its next build: on the
// multilingual console demo, a language made and saved as the language editor
// does, saved again after the event page refused a parameter for a trend, is
// loaded by every following build with its text. A file the build cannot
// read stops it, and the language editor stays open to the user.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "console/console_event_page.h"
#include "core/build_stamp.h"
#include "core/project_file.h"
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
    // The demo copied with "Поддержка многоязычия" on (read as the main
    // window reads it at start), opened; its project file's path.
    QString multilingualDemo() {
        const QString pjk = copyDemo();
        QByteArray ini = readAll(file("demo_console.ini"));
        ini.replace("YesPoliLang=0\r\n", "YesPoliLang=1\r\n");
        writeAll(file("demo_console.ini"), ini);
        EXPECT_TRUE(OpenProjectFile(pjk));
        ReadNastr(pjk);
        EXPECT_EQ(model().ProjectNastr.YesPoliLang, 1);
        return pjk;
    }
};

TEST_F(LangReadBackTest, EveryLanguageSaveLoadsAgainInABuild) {
    multilingualDemo();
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

namespace {
TListLang newLanguage(const char16_t* name, const char* abbrev, const char* layout, const char* iso, const QString& text,
                      const char* codePage = "1251") {
    TLangPageHead head;
    head.NameLang = head.NameEng = head.NameNative = QString::fromUtf16(name);
    head.Abbrev = QString::fromLatin1(abbrev);
    head.KeyboardLayout = QString::fromLatin1(layout);
    head.CodePageAnsi = QString::fromLatin1(codePage);
    head.IsoName = QString::fromLatin1(iso);
    TListLang r;
    QString marker;
    InitNewLangRecord(r, head, 0, false, marker);
    if (!r.PrmUni.empty()) r.PrmUni[0].FullName = text;
    return r;
}
}  // namespace

// Run by tests/pipeline/kill_test.sh under strace, which kills it at one of
// its renames. On the multilingual project MOVRA_KILL_LANG_SAVE, step
// "first" builds and saves three languages (ENU, BEL, BGR); step "second"
// builds, changes a text of each and removes BEL, and saves: the editor's
// save of a changed set.
TEST_F(LangReadBackTest, LangSaveForTheKillTest) {
    const QString pjk = qEnvironmentVariable("MOVRA_KILL_LANG_SAVE");
    const QString step = qEnvironmentVariable("MOVRA_KILL_LANG_STEP");
    if (pjk.isEmpty()) GTEST_SKIP() << "run by tests/pipeline/kill_test.sh";
    ASSERT_TRUE(OpenProjectFile(pjk));
    ReadNastr(pjk);
    ASSERT_EQ(model().ProjectNastr.YesPoliLang, 1);
    ASSERT_TRUE(build()) << why().toStdString();
    if (step == QStringLiteral("first")) {
        langTables().ListLang = {newLanguage(u"English", "ENU", "00000409", "en_US", QStringLiteral("Speed 1"), "1252"),
                                 newLanguage(u"Белорусский", "BEL", "00000423", "be_BY", QStringLiteral(u"Хуткасць 1")),
                                 newLanguage(u"Болгарский", "BGR", "00000402", "bg_BG", QStringLiteral(u"Скорост 1"))};
    } else {
        auto& rows = langTables().ListLang;
        ASSERT_EQ(rows.size(), 3u) << why().toStdString();
        for (TListLang& r : rows) r.PrmUni[0].FullName.replace(QLatin1Char('1'), QLatin1Char('2'));
        rows.erase(rows.begin() + 1);
    }
    ASSERT_TRUE(SaveLanguages()) << why().toStdString();
}

// The languages of two saves side by side (a save cut short between its
// files) are named at the build, which refuses them, and the editor's next
// save makes the set whole again.
TEST_F(LangReadBackTest, LanguagesOfTwoSavesAreNamedAndNotBuilt) {
    const QString pjk = multilingualDemo();
    ASSERT_TRUE(build()) << why().toStdString();
    langTables().ListLang = {newLanguage(u"English", "ENU", "00000409", "en_US", QStringLiteral("Speed 1"), "1252"),
                             newLanguage(u"Болгарский", "BGR", "00000402", "bg_BG", QStringLiteral(u"Скорост 1"))};
    ASSERT_TRUE(SaveLanguages()) << why().toStdString();
    EXPECT_TRUE(readAll(languageSetStampPath(pjk)).contains("state=complete"));
    EXPECT_FALSE(checkLanguageSet(pjk, projectFileState().ProjectFileList).mixed);
    const QByteArray oldEnu = readAll(file("LanguageENU.lng"));
    ASSERT_TRUE(build()) << why().toStdString();
    // A second save killed after its English file: the English of the new
    // save beside the Bulgarian of the old one.
    for (TListLang& r : langTables().ListLang) r.PrmUni[0].FullName.replace(QLatin1Char('1'), QLatin1Char('2'));
    ASSERT_TRUE(SaveLanguages()) << why().toStdString();
    const QByteArray stampText = readAll(languageSetStampPath(pjk));
    ASSERT_NE(readAll(file("LanguageENU.lng")), oldEnu);
    writeAll(file("LanguageENU.lng"), oldEnu);
    QByteArray cut = stampText;
    cut.replace("state=complete", "state=incomplete");
    writeAll(languageSetStampPath(pjk), cut);
    const LanguageSetState set = checkLanguageSet(pjk, projectFileState().ProjectFileList);
    ASSERT_TRUE(set.mixed);
    EXPECT_TRUE(set.text.contains(QStringLiteral(u"не из последнего сохранения - LanguageENU.lng; из него - LanguageBGR.lng")))
        << set.text.toStdString();
    EXPECT_FALSE(build());
    EXPECT_TRUE(why().contains(QStringLiteral(u"не из одного сохранения"))) << why().toStdString();
    // The project file listing another set than the save meant is named too.
    QStringList lines = projectFileState().ProjectFileList;
    lines << QStringLiteral("LanguageBEL.lng");
    EXPECT_TRUE(checkLanguageSet(pjk, lines).text.contains(QStringLiteral(u"Файл проекта называет языки"))) << checkLanguageSet(pjk, lines).text.toStdString();
    // The opening says it in a box.
    ui.dialogs.clear();
    noteProjectSetAtOpening(pjk);
    EXPECT_TRUE(ui.dialogs.texts().join(QLatin1Char('|')).contains(QStringLiteral(u"не из одного сохранения")))
        << why().toStdString();
    // The editor opens on what the build loaded; its save makes the set whole.
    ASSERT_FALSE(langTables().ListLang.empty());
    ASSERT_TRUE(SaveLanguages()) << why().toStdString();
    EXPECT_FALSE(checkLanguageSet(pjk, projectFileState().ProjectFileList).mixed);
    EXPECT_TRUE(build()) << why().toStdString();
}

// The stamp a save writes before its files is judged by the bytes those
// files get: rows read from a folder the project was copied from (each .lng
// holds the path it was written to) or added in this session, a save cut
// short after its last file or before its first is whole. A stamp naming
// another project is never taken, complete or not.
TEST_F(LangReadBackTest, ASaveCutShortBeforeOrAfterItsFilesIsWhole) {
    const QString pjk = multilingualDemo();
    ASSERT_TRUE(build()) << why().toStdString();
    langTables().ListLang = {newLanguage(u"English", "ENU", "00000409", "en_US", QStringLiteral("Speed 1"), "1252"),
                             newLanguage(u"Болгарский", "BGR", "00000402", "bg_BG", QStringLiteral(u"Скорост 1"))};
    ASSERT_TRUE(SaveLanguages()) << why().toStdString();
    ASSERT_TRUE(build()) << why().toStdString();
    const QByteArray oldEnu = readAll(file("LanguageENU.lng")), oldBgr = readAll(file("LanguageBGR.lng"));
    const QByteArray complete = readAll(languageSetStampPath(pjk));
    // Rows as read in the folder the project was saved in before it was copied here.
    for (TListLang& r : langTables().ListLang) {
        r.FileName = QStringLiteral("C:\\elsewhere\\") + extractFileName(r.FileName);
        r.PrmUni[0].FullName.replace(QLatin1Char('1'), QLatin1Char('2'));
    }
    // Every file written, the project file unchanged, the complete mark not yet written.
    SaveAllLangFiles();
    ASSERT_NE(readAll(file("LanguageENU.lng")), oldEnu);
    EXPECT_TRUE(readAll(languageSetStampPath(pjk)).contains("state=incomplete"));
    const LanguageSetState afterLast = checkLanguageSet(pjk, projectFileState().ProjectFileList);
    EXPECT_FALSE(afterLast.mixed) << afterLast.text.toStdString();
    // Cut short before its first file: the old files stand, each as before.
    writeAll(file("LanguageENU.lng"), oldEnu);
    writeAll(file("LanguageBGR.lng"), oldBgr);
    const LanguageSetState beforeFirst = checkLanguageSet(pjk, projectFileState().ProjectFileList);
    EXPECT_FALSE(beforeFirst.mixed) << beforeFirst.text.toStdString();
    EXPECT_TRUE(build()) << why().toStdString();
    // One old file and one new: a mix, and the refusal names the stamp to delete.
    SaveAllLangFiles();
    writeAll(file("LanguageENU.lng"), oldEnu);
    const LanguageSetState mix = checkLanguageSet(pjk, projectFileState().ProjectFileList);
    ASSERT_TRUE(mix.mixed);
    EXPECT_TRUE(mix.text.contains(QStringLiteral(u"не из последнего сохранения - LanguageENU.lng; из него - LanguageBGR.lng")))
        << mix.text.toStdString();
    EXPECT_TRUE(mix.text.contains(QStringLiteral(u"удалите отметку ") + QDir::toNativeSeparators(languageSetStampPath(pjk))))
        << mix.text.toStdString();
    // The same mix left by another project of the folder, whose save was cut
    // short, is refused for this project too (its own stamp complete or gone),
    // naming that project's stamp.
    const QString otherStamp = file("other.lngset");
    QByteArray cutOther = readAll(languageSetStampPath(pjk));
    cutOther.replace("project=demo_console.pjk", "project=other.pjk");
    writeAll(otherStamp, cutOther);
    writeAll(languageSetStampPath(pjk), complete);
    const LanguageSetState byOther = checkLanguageSet(pjk, projectFileState().ProjectFileList);
    ASSERT_TRUE(byOther.mixed);
    EXPECT_TRUE(byOther.text.contains(QDir::toNativeSeparators(otherStamp))) << byOther.text.toStdString();
    EXPECT_FALSE(build());
    // «Сохранить как» would give the mix a name that looks whole: refused, nothing written.
    ui.dialogs.clear();
    ui.dialogs.queue(file("copy.pjk"));
    EXPECT_FALSE(SaveProjectAs());
    EXPECT_TRUE(ui.dialogs.texts().join(QLatin1Char('|')).contains(QStringLiteral(u"ничего не записано. Языковые файлы проекта")))
        << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(file("copy.pjk")));
    EXPECT_FALSE(QFileInfo::exists(file("copy.ini")));
    EXPECT_EQ(projectFileState().ProjectPath, pjk);
    // Its files all as before that save: nothing of it is read.
    writeAll(file("LanguageBGR.lng"), oldBgr);
    EXPECT_FALSE(checkLanguageSet(pjk, projectFileState().ProjectFileList).mixed);
    ASSERT_TRUE(QFile::remove(otherStamp));
    // Another project's complete stamp (or this one's under an old name) is not taken.
    QByteArray foreign = complete;
    foreign.replace("project=demo_console.pjk", "project=other.pjk");
    ASSERT_NE(foreign, complete);
    writeAll(languageSetStampPath(pjk), foreign);
    const LanguageSetState other = checkLanguageSet(pjk, projectFileState().ProjectFileList);
    ASSERT_TRUE(other.mixed);
    EXPECT_TRUE(other.text.contains(QStringLiteral(u"не этого проекта"))) << other.text.toStdString();
    EXPECT_FALSE(build());
}

// A stamp deleted after a save is not a project saved before stamps: the
// settings say the project has one, so its languages are not built until the
// editor saves them again. A project in another folder reading this folder's
// language files is asked of this folder's cut-short saves too.
TEST_F(LangReadBackTest, ALostStampAndAnotherFoldersCutShortSaveAreNamed) {
    const QString pjk = multilingualDemo();
    ASSERT_TRUE(build()) << why().toStdString();
    langTables().ListLang = {newLanguage(u"English", "ENU", "00000409", "en_US", QStringLiteral("Speed 1"), "1252"),
                             newLanguage(u"Болгарский", "BGR", "00000402", "bg_BG", QStringLiteral(u"Скорост 1"))};
    ASSERT_TRUE(SaveLanguages()) << why().toStdString();
    EXPECT_TRUE(readAll(projectIniPath(pjk)).contains("[LanguageSave]\r\nStamp=demo_console.lngset\r\n"));
    ASSERT_TRUE(build()) << why().toStdString();

    ASSERT_TRUE(QFile::remove(languageSetStampPath(pjk)));
    const LanguageSetState lost = checkLanguageSet(pjk, projectFileState().ProjectFileList);
    ASSERT_TRUE(lost.mixed);
    EXPECT_TRUE(lost.text.contains(QStringLiteral(u"Отметки сохранения языков ") +
                                   QDir::toNativeSeparators(languageSetStampPath(pjk)) + QStringLiteral(u" нет")))
        << lost.text.toStdString();
    EXPECT_FALSE(build());
    // Settings naming another stamp that stands beside the project (the
    // project renamed, its old stamp kept) say nothing of this one; one that
    // is gone was this project's, lost with it.
    const QByteArray settings = readAll(projectIniPath(pjk));
    QByteArray copied = settings;
    copied.replace("Stamp=demo_console.lngset", "Stamp=other.lngset");
    writeAll(projectIniPath(pjk), copied);
    const LanguageSetState renamedLost = checkLanguageSet(pjk, projectFileState().ProjectFileList);
    EXPECT_TRUE(renamedLost.mixed);
    EXPECT_TRUE(renamedLost.text.contains(QDir::toNativeSeparators(file("other.lngset")))) << renamedLost.text.toStdString();
    writeAll(file("other.lngset"), "movra language save\nstate=complete\nproject=other.pjk\ncount=0\n");
    EXPECT_FALSE(checkLanguageSet(pjk, projectFileState().ProjectFileList).mixed);
    ASSERT_TRUE(QFile::remove(file("other.lngset")));
    writeAll(projectIniPath(pjk), settings);
    // The editor's save writes the stamp anew.
    ASSERT_FALSE(langTables().ListLang.empty());
    ASSERT_TRUE(SaveLanguages()) << why().toStdString();
    EXPECT_FALSE(checkLanguageSet(pjk, projectFileState().ProjectFileList).mixed);
    EXPECT_TRUE(build()) << why().toStdString();

    const QByteArray oldEnu = readAll(file("LanguageENU.lng")), oldBgr = readAll(file("LanguageBGR.lng"));
    // A save cut short after its Bulgarian file; a project in a folder
    // below reads these files as ..\LanguageENU.lng.
    for (TListLang& r : langTables().ListLang) r.PrmUni[0].FullName.replace(QLatin1Char('1'), QLatin1Char('2'));
    SaveAllLangFiles();
    writeAll(file("LanguageENU.lng"), oldEnu);
    ASSERT_TRUE(checkLanguageSet(pjk, projectFileState().ProjectFileList).mixed);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("elsewhere")));
    const QString elsewhere = file("elsewhere/other.pjk");
    const QStringList lines{QStringLiteral("other.net"), QString(), QString(), QStringLiteral("..\\LanguageENU.lng"),
                            QStringLiteral("..\\LanguageBGR.lng")};
    const LanguageSetState far = checkLanguageSet(elsewhere, lines);
    ASSERT_TRUE(far.mixed);
    EXPECT_TRUE(far.text.contains(QDir::toNativeSeparators(languageSetStampPath(pjk)))) << far.text.toStdString();
    EXPECT_TRUE(far.text.contains(QStringLiteral("LanguageENU.lng, LanguageBGR.lng"))) << far.text.toStdString();
    // That save's files all as before it: nothing to say there either.
    writeAll(file("LanguageBGR.lng"), oldBgr);
    EXPECT_FALSE(checkLanguageSet(elsewhere, lines).mixed);
    // A copy under the same name in another folder has no stamp of its
    // own: its settings do not claim one.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("moved")));
    ui.dialogs.clear();
    ui.dialogs.queue(file("moved/demo_console.pjk"));
    ASSERT_TRUE(SaveProjectAs()) << why().toStdString();
    EXPECT_FALSE(readAll(file("moved/demo_console.ini")).contains("[LanguageSave]"));
    const LanguageSetState moved = checkLanguageSet(file("moved/demo_console.pjk"), projectFileState().ProjectFileList);
    EXPECT_FALSE(moved.mixed) << moved.text.toStdString();
}

// A complete stamp is believed only of the bytes it names: a file replaced
// since (another project of the folder saving its languages over it) is a
// mix, named and not built. A save started over a set already named mixed
// keeps it mixed when cut short before its first file, and language lines
// spelled with a path are hashed where the build reads them, so a save cut
// short before its first file leaves the old set whole.
TEST_F(LangReadBackTest, ACompleteStampIsCheckedAndAMixedSetStaysMixedThroughARepairSave) {
    const QString pjk = multilingualDemo();
    ASSERT_TRUE(build()) << why().toStdString();
    langTables().ListLang = {newLanguage(u"English", "ENU", "00000409", "en_US", QStringLiteral("Speed 1"), "1252"),
                             newLanguage(u"Болгарский", "BGR", "00000402", "bg_BG", QStringLiteral(u"Скорост 1"))};
    // Another save's BGR, then this project's own complete save.
    langTables().ListLang[1].PrmUni[0].FullName = QStringLiteral(u"Скорост 2");
    ASSERT_TRUE(SaveLanguages()) << why().toStdString();
    const QByteArray otherBgr = readAll(file("LanguageBGR.lng"));
    langTables().ListLang[1].PrmUni[0].FullName = QStringLiteral(u"Скорост 1");
    ASSERT_TRUE(SaveLanguages()) << why().toStdString();
    ASSERT_FALSE(checkLanguageSet(pjk, projectFileState().ProjectFileList).mixed);
    const QByteArray oldEnu = readAll(file("LanguageENU.lng")), oldBgr = readAll(file("LanguageBGR.lng"));
    ASSERT_NE(otherBgr, oldBgr);
    writeAll(file("LanguageBGR.lng"), otherBgr);
    const LanguageSetState replaced = checkLanguageSet(pjk, projectFileState().ProjectFileList);
    ASSERT_TRUE(replaced.mixed);
    EXPECT_TRUE(replaced.text.contains(QStringLiteral(u"изменены после него - LanguageBGR.lng"))) << replaced.text.toStdString();
    EXPECT_FALSE(build());
    // The repair save cut short before its first file: the mix stands, still refused.
    const QStringList lines = projectFileState().ProjectFileList;
    SaveAllLangFiles();
    writeAll(file("LanguageENU.lng"), oldEnu);
    writeAll(file("LanguageBGR.lng"), otherBgr);
    EXPECT_TRUE(readAll(languageSetStampPath(pjk)).contains("state=incomplete"));
    EXPECT_TRUE(checkLanguageSet(pjk, lines).mixed);
    // Finished (over the files written behind the editor's back), it is whole.
    ui.dialogs.queue(id::Yes);
    ui.dialogs.queue(id::Yes);
    ASSERT_TRUE(SaveLanguages()) << why().toStdString();
    ASSERT_FALSE(checkLanguageSet(pjk, projectFileState().ProjectFileList).mixed);
    // Lines spelled .\LanguageENU.lng: whole; a save cut short before its first file leaves it whole.
    QStringList dotted = projectFileState().ProjectFileList;
    for (QString& l : dotted)
        if (l.endsWith(QStringLiteral(".lng"), Qt::CaseInsensitive)) l = QStringLiteral(".\\") + l;
    projectFileState().ProjectFileList = dotted;
    ASSERT_FALSE(checkLanguageSet(pjk, dotted).mixed) << checkLanguageSet(pjk, dotted).text.toStdString();
    const QByteArray enu = readAll(file("LanguageENU.lng")), bgr = readAll(file("LanguageBGR.lng"));
    for (TListLang& r : langTables().ListLang) r.PrmUni[0].FullName.replace(QLatin1Char('1'), QLatin1Char('3'));
    SaveAllLangFiles();
    EXPECT_FALSE(readAll(languageSetStampPath(pjk)).contains("was=-"));
    writeAll(file("LanguageENU.lng"), enu);
    writeAll(file("LanguageBGR.lng"), bgr);
    const LanguageSetState kept = checkLanguageSet(pjk, dotted);
    EXPECT_FALSE(kept.mixed) << kept.text.toStdString();
}

}  // namespace
}  // namespace movra::test

#endif
