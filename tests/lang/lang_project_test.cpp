// Loading the project's languages at a build, and saving them from the editor.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <functional>

#include "platform/file_access.h"
#include "lang/lang_data.h"
#include "lang/lang_file.h"
#include "lang/lang_project.h"
#include "lang/text_lists.h"
#include "platform/ini_file.h"
#include "lang_fixture.h"

namespace movra::test {
namespace {

// Each test works in its own temporary folder: the project file, the language files and
// Language.ini all go there.
class LangProjectTest : public LangTest {
protected:
    void SetUp() override {
        LangTest::SetUp();
        // One project parameter, F in group 1 at number 0. Language rows are checked against it.
        model().TblParam = {makeParam(QStringLiteral("F"), S(u"Частота"), 1, 0)};
        langTables().DopInfSrc = DopInfDefault();
        // The project path points into dir, so list entries and Language.ini resolve relative to
        // it.
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("drive.pjk"));
        // Three fixed entries, the last one empty; language files are appended after them.
        projectFileState().ProjectFileList = {QStringLiteral("drive.net"), QStringLiteral("drive.so"), QString()};
    }
    // A language file named name for a language called lang.
    void langFile(const QString& name, const QString& lang, const QString& abbrev, const QString& fullName) {
        // A one-parameter row matching the project's F; only its language name, abbreviation and
        // translated full name vary.
        TListLang r;
        r.PageHead.NameLang = lang;
        r.PageHead.Abbrev = abbrev;
        r.CountPrm = 1;
        r.PrmUni.resize(1);
        r.PrmUni[0].Name = QStringLiteral("F");
        r.PrmUni[0].IDGR = 1;
        r.PrmUni[0].FullName = fullName;
        // The source name equals the project's full name, so the check raises no mismatch on load.
        r.PrmNameSrc = {S(u"Частота")};
        r.PrmHelpSrc = {QString()};
        r.LenHelp = 128;
        // The name on disk is taken as given, but a save writes to a name built from the
        // abbreviation, such as LanguageENU.lng.
        writeAll(dir.filePath(name), langFileBytes(r));
        // Appending keeps the list in the order the calls are made, and that order is the order
        // rows load in.
        projectFileState().ProjectFileList << name;
    }
    QTemporaryDir dir;
};

// A listed file that is not there is refused like one that cannot be read:
// the build would otherwise make images with one language fewer.
TEST_F(LangProjectTest, MissingFileIsRefusedAndTheRestLoaded) {
    // A and C exist, B is only listed; the blank entry in between is not refused.
    langFile(QStringLiteral("LanguageA.lng"), QStringLiteral("A"), QStringLiteral("AAA"), QStringLiteral("a"));
    projectFileState().ProjectFileList << QStringLiteral("LanguageB.lng") << QStringLiteral("  ");
    langFile(QStringLiteral("LanguageC.lng"), QStringLiteral("C"), QStringLiteral("CCC"), QStringLiteral("c"));
    QStringList refused;
    // 3 is the number of languages expected; a refused file makes the call return false even
    // though the others loaded.
    ASSERT_FALSE(PrepareLangData(true, 3, &refused));
    // Refused entries are full paths inside dir, not the bare list names.
    EXPECT_EQ(refused, QStringList{dir.filePath(QStringLiteral("LanguageB.lng"))});
    ASSERT_FALSE(ui.sink.logLines().empty());
    // A missing file is reported in the log and raises no dialog, unlike the unreadable file in
    // the next test.
    EXPECT_TRUE(ui.sink.logLines().back().contains(QStringLiteral("LanguageB.lng")));
    const auto& langs = langTables().ListLang;
    ASSERT_EQ(langs.size(), 2u);
    EXPECT_EQ(langs[0].PageHead.NameLang, QStringLiteral("A"));
    EXPECT_EQ(langs[1].PageHead.NameLang, QStringLiteral("C"));
    EXPECT_EQ(langs[1].PrmUni[0].FullName, QStringLiteral("c"));
    // RowLang is the row index after loading: C comes second among the rows, though third in the
    // list.
    EXPECT_EQ(langs[1].PageHead.RowLang, 1);
    ASSERT_EQ(langTables().ListLangSaved.size(), 2u);
    // The saved snapshot is taken from the loaded rows, so the change marks start clear.
    EXPECT_EQ(langTables().ListLangSaved[1].PrmUni, langs[1].PrmUni);
    EXPECT_TRUE(ui.dialogs.records().empty());
}

// A listed file that is a FIFO or a dangling link is refused as what it is,
// not told as missing, and nothing waits on it.
TEST_F(LangProjectTest, AFifoOrDanglingLinkIsNamedAsWhatItIs) {
    langFile(QStringLiteral("LanguageA.lng"), QStringLiteral("A"), QStringLiteral("AAA"), QStringLiteral("a"));
    const QString fifo = dir.filePath(QStringLiteral("LanguageB.lng")), dangling = dir.filePath(QStringLiteral("LanguageC.lng"));
    // A real FIFO: opening it for reading could wait for a writer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    // The link points to a file that is never created.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("none.lng")), dangling));
    projectFileState().ProjectFileList << QStringLiteral("LanguageB.lng") << QStringLiteral("LanguageC.lng");
    QStringList refused;
    // The call runs through withoutBlocking, so the test cannot stall on the FIFO.
    ASSERT_FALSE(withoutBlocking("PrepareLangData", [&] { return PrepareLangData(true, 3, &refused); }));
    EXPECT_EQ(refused, (QStringList{fifo, dangling}));
    const QStringList log = ui.sink.logLines();
    // Each path gets the message for its own kind, with no missing-file wording in the log.
    EXPECT_TRUE(log.contains(notReadableMessage(fifo, PathKind::Fifo))) << log.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(log.contains(notReadableMessage(dangling, PathKind::SymLink))) << log.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(log.filter(QStringLiteral(u"Нет языкового файла")).isEmpty());
}

// A file that exists but does not parse is refused. Unlike a missing one, it raises one dialog,
// and the project list is not changed.
TEST_F(LangProjectTest, RefusedFileLosesItsRowButKeepsItsEntry) {
    langFile(QStringLiteral("LanguageA.lng"), QStringLiteral("A"), QStringLiteral("AAA"), QStringLiteral("a"));
    // Four bytes of junk fail the parse.
    writeAll(dir.filePath(QStringLiteral("LanguageB.lng")), QByteArray("junk"));
    projectFileState().ProjectFileList << QStringLiteral("LanguageB.lng");
    langFile(QStringLiteral("LanguageC.lng"), QStringLiteral("C"), QStringLiteral("CCC"), QStringLiteral("c"));
    const QStringList before = projectFileState().ProjectFileList;
    QStringList refused;
    ASSERT_FALSE(PrepareLangData(true, 3, &refused));
    EXPECT_EQ(refused, QStringList{dir.filePath(QStringLiteral("LanguageB.lng"))});
    ASSERT_EQ(langTables().ListLang.size(), 2u);
    EXPECT_EQ(langTables().ListLang[1].PageHead.NameLang, QStringLiteral("C"));
    // The refused name stays in the project list, even though it has no row.
    EXPECT_EQ(projectFileState().ProjectFileList, before);
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_TRUE(ui.dialogs.texts()[0].startsWith(S(u"Ошибка открытия языкового файла ")));
}

// A language file the load refused (damaged) has no row; a save of the
// other languages keeps it as it is on disk, listed in the project and in
// Language.ini at its place, and a new row of the same language is refused
// rather than written over it.
TEST_F(LangProjectTest, ASaveKeepsARefusedLanguageFileListedAndUntouched) {
    // The file names carry the abbreviations, so a save of rows A and C writes back to the same
    // files.
    langFile(QStringLiteral("LanguageAAA.lng"), QStringLiteral("A"), QStringLiteral("AAA"), QStringLiteral("a"));
    writeAll(dir.filePath(QStringLiteral("LanguageBBB.lng")), QByteArray("junk"));
    projectFileState().ProjectFileList << QStringLiteral("LanguageBBB.lng");
    langFile(QStringLiteral("LanguageCCC.lng"), QStringLiteral("C"), QStringLiteral("CCC"), QStringLiteral("c"));
    const QStringList list = projectFileState().ProjectFileList;
    // Mirrors the list with CRLF endings; after the save, the bytes are compared for equality.
    const QByteArray pjk = "drive.net\r\ndrive.so\r\n\r\nLanguageAAA.lng\r\nLanguageBBB.lng\r\nLanguageCCC.lng\r\n";
    writeAll(dir.filePath(QStringLiteral("drive.pjk")), pjk);
    // Language.ini already counts three languages, the refused one included.
    writeAll(dir.filePath(QStringLiteral("Language.ini")), QByteArray("[KolLang]\r\n0=3\r\n"));
    ASSERT_FALSE(PrepareLangData(true, 3));
    ASSERT_EQ(langTables().ListLang.size(), 2u);
    // LangFilesUnloaded holds list names, not full paths.
    EXPECT_EQ(langTables().LangFilesUnloaded, QStringList{QStringLiteral("LanguageBBB.lng")});

    langTables().ListLang[1].PrmUni[0].FullName = QStringLiteral("cc");
    ui.dialogs.clear();
    // Dialog texts are printed if the save fails.
    ASSERT_TRUE(SaveLanguages()) << ui.dialogs.texts().join(u'\n').toStdString();
    // The refused file is neither rewritten nor removed.
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("LanguageBBB.lng"))), QByteArray("junk"));
    EXPECT_EQ(projectFileState().ProjectFileList, list);
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("drive.pjk"))), pjk);
    TListLang c;
    ASSERT_TRUE(parseLangFile(readAll(dir.filePath(QStringLiteral("LanguageCCC.lng"))), c));
    EXPECT_EQ(c.PrmUni[0].FullName, QStringLiteral("cc"));
    const IniFile ini(dir.filePath(QStringLiteral("Language.ini")));
    EXPECT_EQ(ini.readString(QStringLiteral("KolLang"), QStringLiteral("0"), QString()), QStringLiteral("3"));
    // Key 2 of PathLang still names the refused file, the third slot it had in the list.
    EXPECT_EQ(ini.readString(QStringLiteral("PathLang"), QStringLiteral("2"), QString()),
              dir.filePath(QStringLiteral("LanguageBBB.lng")));
    // The reload after the save refuses it again, and keeps it listed.
    ASSERT_EQ(langTables().ListLang.size(), 2u);
    EXPECT_EQ(langTables().LangFilesUnloaded, QStringList{QStringLiteral("LanguageBBB.lng")});

    // A row of the refused file's language: the save is refused naming it.
    langTables().ListLang[1].PageHead.Abbrev = QStringLiteral("BBB");
    // Row C now carries the abbreviation BBB, so it would be written to LanguageBBB.lng.
    ui.dialogs.clear();
    // The save fails rather than overwrite the damaged file, and that file's bytes stay the same.
    EXPECT_FALSE(SaveLanguages());
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("LanguageBBB.lng"))), QByteArray("junk"));
    ASSERT_FALSE(ui.dialogs.texts().isEmpty());
    EXPECT_TRUE(ui.dialogs.texts().last().contains(QStringLiteral("LanguageBBB.lng"))) << ui.dialogs.texts().last().toStdString();
    // The message asks for that file to be corrected, and the project list stays as it was.
    EXPECT_TRUE(ui.dialogs.texts().last().contains(QStringLiteral(u"исправьте файл")));
    EXPECT_EQ(projectFileState().ProjectFileList, list);
}

// Rows left from before are cleared when no language is expected, and the call returns false.
TEST_F(LangProjectTest, NoLanguagesAndTheConsoleSettingsCase) {
    langTables().ListLang.resize(2);
    // With a count of 0 the call returns false, and ListLang ends empty.
    EXPECT_FALSE(PrepareLangData(true, 0));
    EXPECT_TRUE(langTables().ListLang.empty());

    langFile(QStringLiteral("LanguageA.lng"), QStringLiteral("A"), QStringLiteral("AAA"), QStringLiteral("a"));
    // With these three settings, the load keeps no language rows.
    model().ProjectNastr.VerForZuro07 = 1;
    model().ProjectNastr.YesSPO_Zuro07 = 0;
    model().ProjectNastr.IndexProj = 5;
    // A readable listed language still lets the call succeed, but ListLang stays empty.
    EXPECT_TRUE(PrepareLangData(true, 1));
    EXPECT_TRUE(langTables().ListLang.empty());
    ASSERT_FALSE(ui.sink.progress().empty());
    // The warning goes to the progress output, not to a dialog.
    EXPECT_TRUE(ui.sink.progress().front().text.endsWith(S(u"\n\r Структура языковых данных будет нарушена.")));
    EXPECT_TRUE(ui.dialogs.records().empty());
}

// Without console data this drive family takes no language structures, but a
// listed language it cannot read still fails: the project would build as if
// it were there. The structures stay as they were.
TEST_F(LangProjectTest, TheConsoleSettingsCaseStillRefusesAListedLanguageItCannotRead) {
    // Same settings as above, so no rows are kept either way; what is checked is whether an
    // unreadable file still fails the call.
    model().ProjectNastr.VerForZuro07 = 1;
    model().ProjectNastr.YesSPO_Zuro07 = 0;
    model().ProjectNastr.IndexProj = 5;
    langFile(QStringLiteral("LanguageA.lng"), QStringLiteral("A"), QStringLiteral("AAA"), QStringLiteral("a"));
    const QStringList good = projectFileState().ProjectFileList;
    // A null array means the file is not written at all, so it is missing. "cut short" gives a
    // file that fails the parse.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("cut short")}) {
        SCOPED_TRACE(bytes.toStdString());
        projectFileState().ProjectFileList = good;
        // The list is reset on each pass; otherwise LanguageB.lng would be listed twice.
        if (bytes.isNull()) {
            projectFileState().ProjectFileList << QStringLiteral("LanguageB.lng");
        } else {
            writeAll(dir.filePath(QStringLiteral("LanguageB.lng")), bytes);
            projectFileState().ProjectFileList << QStringLiteral("LanguageB.lng");
        }
        QStringList refused;
        // The count of 2 includes LanguageB, and the call fails for the missing case and the
        // damaged case alike.
        EXPECT_FALSE(PrepareLangData(true, 2, &refused));
        EXPECT_EQ(refused, QStringList{dir.filePath(QStringLiteral("LanguageB.lng"))});
        EXPECT_TRUE(langTables().ListLang.empty());
    }
}

// The row named Русский has its parameter names replaced by the project's, so the stale name in
// the file raises no mismatch dialog.
TEST_F(LangProjectTest, SourceRowTakesTheProjectNamesSoTheCheckPasses) {
    langFile(QStringLiteral("LanguageR.lng"), S(u"Русский"), QStringLiteral("RUS"), S(u"Старое имя"));
    ASSERT_TRUE(PrepareLangData(true, 1));
    EXPECT_TRUE(ui.dialogs.records().empty());
    // "Старое имя" from the file gives way to the project's "Частота".
    EXPECT_EQ(langTables().ListLang[0].PrmUni[0].FullName, S(u"Частота"));
}

// The second parameter, U, gives the row two entries; some cases change U and some change F.
TEST_F(LangProjectTest, CheckReportsTheFirstDifference) {
    model().TblParam.push_back(makeParam(QStringLiteral("U"), S(u"Напряжение"), 1, 1));
    // Builds a row that agrees with the project, parameter by parameter, through ParamToParamUni.
    auto row = [](const QString& lang) {
        TListLang r;
        r.PageHead.NameLang = lang;
        for (const TParam& p : model().TblParam) {
            r.PrmUni.emplace_back();
            ParamToParamUni(p, r.PrmUni.back());
        }
        r.CountPrm = int(r.PrmUni.size());
        return r;
    };
    struct Case {
        const char* what;
        QString lang;
        std::function<void(TListLang&)> change;
        QStringList texts;
    } cases[] = {
        {"same", QStringLiteral("English"), [](TListLang&) {}, {}},
        {"name", QStringLiteral("English"), [](TListLang& r) { r.PrmUni[1].Name = QStringLiteral("X"); },
         {S(u"Несоответствие символьного обозначения параметры"), S(u"Несоответствие данных")}},
        {"group before number", QStringLiteral("English"),
         [](TListLang& r) {
             // Group differs on F and number on U, yet only the group message shows: the check
             // stops at the first difference.
             r.PrmUni[0].IDGR = 9;
             r.PrmUni[1].IDPRM = 9;
         },
         {S(u"Несоответствие номера группы"), S(u"Несоответствие данных")}},
        {"number", QStringLiteral("English"), [](TListLang& r) { r.PrmUni[1].IDPRM = 9; },
         {S(u"Несоответствие номера в группе"), S(u"Несоответствие данных")}},
        {"translated full name is no difference", QStringLiteral("English"),
         [](TListLang& r) { r.PrmUni[0].FullName = QStringLiteral("Freq"); }, {}},
        {"source full name", S(u"Русский"), [](TListLang& r) { r.PrmUni[0].FullName = S(u"Старое"); },
         {S(u"Несоответствие наименования параметра:Старое - Частота"),
          S(u"Есть несоответствия в данных! Установку продолжать?")}},
    };
    // Each case begins with a cleared dialog record and a fresh single row.
    for (const Case& c : cases) {
        ui.dialogs.clear();
        langTables().ListLang = {row(c.lang)};
        c.change(langTables().ListLang[0]);
        // The dialogs the check shows are compared, text by text and in order, with the case's
        // list.
        CheckLangRow(0, false);
        EXPECT_EQ(ui.dialogs.texts(), c.texts) << c.what;
    }
    // Yes to the question: every parameter text back to the project's.
    EXPECT_EQ(ui.dialogs.records().back().flags, mb::YesNoCancel | mb::IconInformation);
    // The Русский row from the last case now holds the project's name again.
    EXPECT_EQ(langTables().ListLang[0].PrmUni[0].FullName, S(u"Частота"));
    ui.dialogs.clear();
    // Answers are used in order: Ok closes the difference message, and No answers the question.
    ui.dialogs.queue(id::Ok);  // the difference
    ui.dialogs.queue(id::No);  // the question
    langTables().ListLang[0].PrmUni[0].FullName = S(u"Старое");
    CheckLangRow(0, false);
    // After No, the changed source name is left in the row.
    EXPECT_EQ(langTables().ListLang[0].PrmUni[0].FullName, S(u"Старое"));
}

// Loaded from LanguageA.lng, but a save writes LanguageENU.lng, named from the abbreviation ENU.
TEST_F(LangProjectTest, SaveWritesEveryLanguageAndLanguageIni) {
    langFile(QStringLiteral("LanguageA.lng"), QStringLiteral("English"), QStringLiteral("ENU"), QStringLiteral("Freq"));
    ASSERT_TRUE(PrepareLangData(true, 1));
    langTables().ListLang[0].PrmUni[0].FullName = QStringLiteral("Frequency");

    // Without Language.ini only the .lng files are written.
    ASSERT_TRUE(SaveLanguages());
    // The output name is built from the abbreviation, not from the file the row came from.
    const QString written = dir.filePath(QStringLiteral("LanguageENU.lng"));
    EXPECT_TRUE(QFileInfo::exists(written));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("Language.ini"))));
    // The reload from the project list brings back LanguageA.lng, which the save did not touch.
    TListLang s;
    ASSERT_TRUE(parseLangFile(readAll(written), s));
    EXPECT_EQ(s.PrmUni[0].FullName, QStringLiteral("Frequency"));
    EXPECT_EQ(s.FileName, written);

    // Language.ini now exists with an unrelated section and a PathLang holding two stale keys.
    writeAll(dir.filePath(QStringLiteral("Language.ini")), QByteArray("[Other]\r\nx=1\r\n[PathLang]\r\n0=old\r\n5=older\r\n"));
    // Without this queued Yes, the existing Language.ini would not be replaced.
    ui.dialogs.queue(id::Yes);  // written by "another program" since: replaced on "Да"
    ASSERT_TRUE(SaveLanguages());
    IniFile ini(dir.filePath(QStringLiteral("Language.ini")));
    EXPECT_EQ(ini.readString(QStringLiteral("KolLang"), QStringLiteral("0"), QStringLiteral("?")), QStringLiteral("1"));
    // PathLang is rewritten with one key per language, so the stale key 5 goes.
    EXPECT_EQ(ini.readSection(QStringLiteral("PathLang")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(ini.readString(QStringLiteral("Other"), QStringLiteral("x"), QStringLiteral("?")), QStringLiteral("1"));

    // The list given twice, a count that is no number and a line before the
    // first section: the list is written whole (one row per language, the
    // stale row gone), and the line that is not the list's stays.
    writeAll(dir.filePath(QStringLiteral("Language.ini")),
             QByteArray("stray line\r\n[KolLang]\r\n0=two\r\n[PathLang]\r\n0=a\r\n0=C:\\LanguageXXX.lng\r\n; note\r\n"));
    ui.dialogs.queue(id::Yes);
    // The save still succeeds although the ini has duplicate sections, a count that is not a
    // number, and text before the first section.
    ASSERT_TRUE(SaveLanguages());
    const QByteArray out = readAll(dir.filePath(QStringLiteral("Language.ini")));
    EXPECT_TRUE(out.startsWith("stray line\r\n[KolLang]\r\n0=1\r\n[PathLang]\r\n0=")) << out.toStdString();
    EXPECT_FALSE(out.contains("LanguageXXX")) << out.toStdString();
    EXPECT_FALSE(out.contains("0=a\r\n")) << out.toStdString();
    // One "0=" line under KolLang and one under PathLang, none left from the duplicates.
    EXPECT_EQ(out.count("0="), 2) << out.toStdString();
    EXPECT_TRUE(out.contains("; note\r\n"));
}

// A Language.ini that cannot be rewritten is said with the save's error,
// and the languages themselves are written and reloaded all the same.
TEST_F(LangProjectTest, ALanguageIniNotRewrittenIsSaid) {
    // Language.ini is put in the way, once as a folder and once as a read-only file, after the
    // languages have loaded.
    const QString iniPath = dir.filePath(QStringLiteral("Language.ini"));
    const QByteArray theirs("[KolLang]\r\n0=7\r\n");
    const struct {
        const char* what;
        std::function<void()> plant;
        const char* why;  // in the message
    } cases[] = {
        {"a folder", [&] { ASSERT_TRUE(QDir().mkpath(iniPath)); }, "Language.ini"},
        {"a read-only file",
         [&] {
             writeAll(iniPath, theirs);
             ASSERT_TRUE(QFile::setPermissions(iniPath, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
         },
         "только для чтения"},
    };
    // Each pass starts from a clean state: permissions given back, file or folder removed, tables
    // reset, list cut back to the three fixed entries.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Write permission first, so the read-only file from the last pass can be removed.
        QFile::setPermissions(iniPath, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(iniPath);
        QDir(iniPath).removeRecursively();
        langTables().reset();
        projectFileState().ProjectFileList.resize(3);
        langFile(QStringLiteral("LanguageA.lng"), QStringLiteral("English"), QStringLiteral("ENU"), QStringLiteral("Freq"));
        ASSERT_TRUE(PrepareLangData(true, 1));
        langTables().ListLang[0].PrmUni[0].FullName = QStringLiteral("Frequency");
        c.plant();
        ui.dialogs.clear();
        // The save reports failure, though the language file itself was written.
        EXPECT_FALSE(SaveLanguages());
        // Exactly one dialog, carrying both the save error and the reason.
        ASSERT_EQ(ui.dialogs.texts().size(), 1);
        const QString said = ui.dialogs.texts().front();
        EXPECT_TRUE(said.startsWith(QStringLiteral(u"Ошибка сохранения языкового файла!"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.why))) << said.toStdString();
        // The language is saved and reloaded; Language.ini is as it was.
        TListLang saved;
        ASSERT_TRUE(parseLangFile(readAll(dir.filePath(QStringLiteral("LanguageENU.lng"))), saved));
        EXPECT_EQ(saved.PrmUni[0].FullName, QStringLiteral("Frequency"));
        ASSERT_EQ(langTables().ListLang.size(), 1u);
        // Only the read-only case leaves a file here, and its bytes must match what was planted.
        if (QFileInfo(iniPath).isFile()) EXPECT_EQ(readAll(iniPath), theirs);
    }
    // Makes the file writable again after the last pass.
    QFile::setPermissions(iniPath, QFile::ReadOwner | QFile::WriteOwner);
}

// The list is reset to one that names no language file, so the save must add LanguageENU.lng.
TEST_F(LangProjectTest, FirstSaveAddsItsFilesToTheProjectAndKeepsTheRows) {
    langFile(QStringLiteral("LanguageA.lng"), QStringLiteral("English"), QStringLiteral("ENU"), QStringLiteral("Freq"));
    ASSERT_TRUE(PrepareLangData(true, 1));
    // A project whose list names no language file, only a stored tree after the fixed members.
    projectFileState().ProjectFileList = {QStringLiteral("drive.net"), QStringLiteral("drive.so"), QString(),
                                          QStringLiteral("menu.tre")};
    langTables().ListLang[0].PrmUni[0].FullName = QStringLiteral("Frequency");
    // The new name goes after the three fixed entries and before menu.tre.
    ASSERT_TRUE(SaveLanguages());

    ASSERT_EQ(langTables().ListLang.size(), 1u);
    EXPECT_EQ(langTables().ListLang[0].PrmUni[0].FullName, QStringLiteral("Frequency"));
    // The rows survive the save, the edit included; the project file is rewritten with CRLF lines
    // in the list's order.
    const QStringList expected = {QStringLiteral("drive.net"), QStringLiteral("drive.so"), QString(),
                                  QStringLiteral("LanguageENU.lng"), QStringLiteral("menu.tre")};
    EXPECT_EQ(projectFileState().ProjectFileList, expected);
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("drive.pjk"))), QByteArray("drive.net\r\ndrive.so\r\n\r\nLanguageENU.lng\r\nmenu.tre\r\n"));
    // The project file is written, so nothing is left marked as changed.
    EXPECT_FALSE(projectFileState().Changed);
    ASSERT_FALSE(ui.sink.logLines().isEmpty());
    // The log's last line names the file that was added.
    EXPECT_TRUE(ui.sink.logLines().last().contains(QStringLiteral("LanguageENU.lng"))) << ui.sink.logLines().last().toStdString();

    // A language file of the list that no row was saved to leaves the list, and the log says so.
    projectFileState().ProjectFileList.insert(3, QStringLiteral("LanguageOld.lng"));
    // LanguageOld.lng was not written by any row, so this save drops it from the list again.
    ASSERT_TRUE(SaveLanguages());
    EXPECT_EQ(projectFileState().ProjectFileList, expected);
    EXPECT_TRUE(ui.sink.logLines().last().contains(QStringLiteral("LanguageOld.lng")));
}

// A save with nothing to add to the project list leaves the project file
// and its settings as they are, whether the list ends short of the language
// lines or with blank ones.
TEST_F(LangProjectTest, SaveThatChangesNoListLeavesTheProjectFiles) {
    // Two lists, neither of which the save needs to extend: one ends before the blank fixed entry,
    // and one already names the language and ends with a blank.
    const QByteArray ini = "[Nastr]\r\nIndexProj=1\r\n";
    const struct {
        QStringList list;
        bool language;
        QByteArray pjk;
    } cases[] = {
        {{QStringLiteral("drive.net"), QStringLiteral("drive.so")}, false, "drive.net\r\ndrive.so\r\n"},
        {{QStringLiteral("drive.net"), QStringLiteral("drive.so"), QString(), QStringLiteral("LanguageENU.lng"),
          QString()},
         true,
         "drive.net\r\ndrive.so\r\n\r\nLanguageENU.lng\r\n\r\n"},
    };
    // ListLang is emptied at the start of each pass, so the first pass has no language to save.
    for (const auto& c : cases) {
        langTables().ListLang.clear();
        projectFileState().ProjectFileList = c.list;
        if (c.language) {
            langFile(QStringLiteral("LanguageENU.lng"), QStringLiteral("English"), QStringLiteral("ENU"),
                     QStringLiteral("Freq"));
            // langFile appended the name again, so the list is set back to the case's list.
            projectFileState().ProjectFileList = c.list;
            ASSERT_TRUE(PrepareLangData(true, 1));
        }
        // The project file and settings are written fresh, so the comparison after the save sees
        // only the save's own changes.
        writeAll(dir.filePath(QStringLiteral("drive.pjk")), c.pjk);
        writeAll(dir.filePath(QStringLiteral("drive.ini")), ini);
        ASSERT_TRUE(SaveLanguages()) << c.pjk.toStdString();
        EXPECT_EQ(readAll(dir.filePath(QStringLiteral("drive.pjk"))), c.pjk);
        // The settings only gain the record that the languages are saved
        // with a stamp (a stamp lost later is then told from none).
        EXPECT_EQ(readAll(dir.filePath(QStringLiteral("drive.ini"))), ini + "[LanguageSave]\r\nStamp=drive.lngset\r\n");
        // The list in memory stays as given, blank entries included.
        EXPECT_EQ(projectFileState().ProjectFileList, c.list);
        EXPECT_FALSE(projectFileState().Changed);
    }
}

// An entry counts as a language only by its .lng extension, in any letter case. tree.tre and the
// blank entry count for nothing.
TEST_F(LangProjectTest, OnlyLanguageFilesAreLanguages) {
    projectFileState().ProjectFileList << QStringLiteral("tree.tre") << QString();
    // The upper-case extension still counts as a language.
    langFile(QStringLiteral("LanguageA.LNG"), QStringLiteral("English"), QStringLiteral("ENU"), QStringLiteral("Freq"));
    writeAll(dir.filePath(QStringLiteral("tree.tre")), QByteArray("not a language"));
    // Only LanguageA.LNG is counted, so the count of 1 agrees with the call below.
    EXPECT_EQ(countProjectLangFiles(projectFileState().ProjectFileList), 1);
    ASSERT_TRUE(PrepareLangData(true, 1));
    ASSERT_EQ(langTables().ListLang.size(), 1u);
    EXPECT_EQ(langTables().ListLang[0].PageHead.NameLang, QStringLiteral("English"));
    EXPECT_TRUE(ui.dialogs.records().empty());
}

// The first save writes the file whose bytes are kept for comparison.
TEST_F(LangProjectTest, FailedSaveIsReportedAndKeepsTheOldFile) {
    langFile(QStringLiteral("LanguageA.lng"), QStringLiteral("English"), QStringLiteral("ENU"), QStringLiteral("Freq"));
    ASSERT_TRUE(PrepareLangData(true, 1));
    ASSERT_TRUE(SaveLanguages());
    const QByteArray old = readAll(dir.filePath(QStringLiteral("LanguageENU.lng")));
    // The abbreviation contains path parts, so it cannot form a file name.
    langTables().ListLang[0].PageHead.Abbrev = QStringLiteral("../../x");
    // The message quotes the abbreviation, and the earlier file keeps its bytes.
    EXPECT_FALSE(SaveLanguages());
    EXPECT_EQ(ui.dialogs.texts().last(), S(u"Ошибка сохранения языкового файла!\nнедопустимое сокращение языка «../../x»"));
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("LanguageENU.lng"))), old);
    // The save's busy mark is back to 0 even after the failure.
    EXPECT_EQ(langTables().LangSaveBusy, 0);
}

// A loading that failed part way leaves no row; every listed language counts
// as not loaded, so a save from the editor writes no language file and keeps
// the project's list and Language.ini as they were.
TEST_F(LangProjectTest, SetAsideLanguagesAreKeptByASave) {
    // Both files load into rows, and SetAside then empties the rows.
    langFile(QStringLiteral("LanguageENU.lng"), QStringLiteral("English"), QStringLiteral("ENU"), QStringLiteral("Freq"));
    langFile(QStringLiteral("LanguageDEU.lng"), QStringLiteral("Deutsch"), QStringLiteral("DEU"), QStringLiteral("Frequenz"));
    const QByteArray pjk = "drive.net\r\ndrive.so\r\n\r\nLanguageENU.lng\r\nLanguageDEU.lng\r\n";
    writeAll(dir.filePath(QStringLiteral("drive.pjk")), pjk);
    const QStringList list = projectFileState().ProjectFileList;
    const QByteArray enu = readAll(dir.filePath(QStringLiteral("LanguageENU.lng")));
    const QByteArray deu = readAll(dir.filePath(QStringLiteral("LanguageDEU.lng")));
    ASSERT_TRUE(PrepareLangData(true, 2));
    // Every listed language moves to LangFilesUnloaded, in list order, and no row remains.
    SetAsideProjectLanguages();
    EXPECT_TRUE(langTables().ListLang.empty());
    EXPECT_EQ(langTables().LangFilesUnloaded, (QStringList{QStringLiteral("LanguageENU.lng"), QStringLiteral("LanguageDEU.lng")}));
    // With no rows the save succeeds and leaves the list, the project file and each language file
    // as they were.
    ASSERT_TRUE(SaveLanguages()) << ui.dialogs.texts().join(u'\n').toStdString();
    EXPECT_EQ(projectFileState().ProjectFileList, list);
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("drive.pjk"))), pjk);
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("LanguageENU.lng"))), enu);
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("LanguageDEU.lng"))), deu);
}

// Two rows of one abbreviation would be one file listed twice: the save
// writes nothing, and the project keeps its list.
TEST_F(LangProjectTest, TwoRowsOfOneFileAreNotSaved) {
    // Both languages are saved once first, so each file on disk has a known content.
    langFile(QStringLiteral("LanguageENU.lng"), QStringLiteral("English"), QStringLiteral("ENU"), QStringLiteral("Freq"));
    langFile(QStringLiteral("LanguageDEU.lng"), QStringLiteral("Deutsch"), QStringLiteral("DEU"), QStringLiteral("Frequenz"));
    ASSERT_TRUE(PrepareLangData(true, 2));
    ASSERT_TRUE(SaveLanguages());
    const QStringList list = projectFileState().ProjectFileList;
    const QByteArray enu = readAll(dir.filePath(QStringLiteral("LanguageENU.lng")));
    const QByteArray deu = readAll(dir.filePath(QStringLiteral("LanguageDEU.lng")));
    // "enu" differs from ENU only in case, and the two rows are still refused as sharing one file.
    langTables().ListLang[1].PageHead.Abbrev = QStringLiteral("enu");
    // The message names both languages; neither file is written, and the list is unchanged.
    EXPECT_FALSE(SaveLanguages());
    EXPECT_TRUE(ui.dialogs.texts().last().startsWith(
        S(u"Ошибка сохранения языкового файла!\nязыки «English» и «Deutsch» записываются в один файл ")))
        << ui.dialogs.texts().last().toStdString();
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("LanguageENU.lng"))), enu);
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("LanguageDEU.lng"))), deu);
    EXPECT_EQ(projectFileState().ProjectFileList, list);
}

// A parameter is added to the project after loading, and the rows are resized to match.
TEST_F(LangProjectTest, ResizeRebuildsParameterRecordsAndSnapshot) {
    langFile(QStringLiteral("LanguageA.lng"), QStringLiteral("English"), QStringLiteral("ENU"), QStringLiteral("Freq"));
    ASSERT_TRUE(PrepareLangData(true, 1));
    model().TblParam.push_back(makeParam(QStringLiteral("U"), S(u"Напряжение"), 1, 1));
    // The row now has a record for U as well, and the snapshot is rebuilt from the rows.
    ResizeListLang(true);
    const TListLang& r = langTables().ListLang[0];
    EXPECT_EQ(r.CountPrm, 2);
    ASSERT_EQ(r.PrmUni.size(), 2u);
    EXPECT_EQ(r.PrmUni[0].FullName, S(u"Частота"));  // back to the source text
    EXPECT_EQ(langTables().ListLangSaved[0].PrmUni, r.PrmUni);
    // The snapshot's FileName is empty after the rebuild.
    EXPECT_TRUE(langTables().ListLangSaved[0].FileName.isEmpty());
}

// Only the given row is copied into the snapshot; it grows to the given count, and other rows keep
// their old records or stay empty.
TEST_F(LangProjectTest, SnapshotOfOneRowKeepsTheOthers) {
    langTables().ListLang.resize(3);
    for (int i = 0; i < 3; ++i) langTables().ListLang[std::size_t(i)].PageHead.NameLang = QString::number(i);
    langTables().ListLangSaved.resize(1);
    langTables().ListLangSaved[0].PageHead.NameLang = QStringLiteral("old");
    // Row 1 is copied; row 0 keeps "old", and row 2 is added empty.
    SnapshotLangRow(true, 3, 1);
    ASSERT_EQ(langTables().ListLangSaved.size(), 3u);
    EXPECT_EQ(langTables().ListLangSaved[0].PageHead.NameLang, QStringLiteral("old"));
    EXPECT_EQ(langTables().ListLangSaved[1].PageHead.NameLang, QStringLiteral("1"));
    EXPECT_TRUE(langTables().ListLangSaved[2].PageHead.NameLang.isEmpty());
    SnapshotLangRow(true, 3, 3);  // outside: nothing
    EXPECT_EQ(langTables().ListLangSaved.size(), 3u);
}

// Arrays are sized from the record's counts and from the console tables: here CountPrm 0 and two
// slow-state names.
TEST_F(LangProjectTest, ReserveFollowsCountsAndProjectTables) {
    consoleTables().NameSlowSostSU = {QStringLiteral("a"), QStringLiteral("b")};
    TListLang r;
    // The record is sized from its counts: CountPrm is 0, so PrmUni stays empty, and SlowSostName
    // takes two slots from NameSlowSostSU.
    ReserveListLang(r, false);
    EXPECT_TRUE(r.PrmUni.empty());
    EXPECT_EQ(r.SlowSostName.size(), 2u);
    r.CountJrn = 20;
    ReserveListLang(r, false);
    EXPECT_EQ(r.JrnNameSrc.size(), 20u);
    EXPECT_EQ(r.JrnHelpSrc.size(), 20u);
    r.CountMess = 256;
    // 256 is one past what the 8-bit MessPult.Count holds, and the call throws.
    EXPECT_THROW(ReserveListLang(r, false), std::range_error);
    TListLang d;
    d.CountPrm = 7;
    r.LenHelp = 99;
    // Only the text lengths are copied: d takes LenHelp 99 and keeps its own CountPrm of 7.
    CopyLangTextLengths(d, r);
    EXPECT_EQ(d.LenHelp, 99);
    EXPECT_EQ(d.CountPrm, 7);
}

}  // namespace
}  // namespace movra::test
