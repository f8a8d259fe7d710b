// "Собрать все", the assembly and the project reset on small projects made in
// a temporary folder, with the simulated firmware as the plug-in library.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <map>
#include <tuple>

#include "params/param_grid_commands.h"
#include "pipeline/build_command.h"
#include "compiler/component_model.h"
#include "compiler/derived_tables.h"
#include "compiler/plugin_loader.h"
#include "compiler/ram_var_name.h"
#include "platform/text_file.h"
#include "core/close_checks.h"
#include "core/project_session.h"
#include "core/main_state.h"
#include "core/project_file.h"
#include "core/shell_services.h"
#include "core/project_model.h"
#include "eco/eco_file.h"
#include "pipeline/generation_pass.h"
#include "lang/lang_file.h"
#include "lang/lang_project.h"
#include "lang/lang_tables.h"
#include "netlist_writer.h"
#include "core/base_id_lists.h"
#include "params/base_id.h"
#include "core/shell_services.h"
#include "consoleimage/spo_data.h"
#include "console/console_ini.h"
#include "test_support.h"

namespace movra {
namespace {

const QString kSimFw = QStringLiteral(MOVRA_SIMFW_PATH);

QStringList messageTexts(const test::ScopedUi& ui) {
    QStringList out;
    for (const DialogRecord& r : ui.dialogs.records())
        if (r.kind == QLatin1StringView("messageBox") || r.kind == QLatin1StringView("showMessage")) out << r.text;
    return out;
}

class BuildCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetAll();
        buildSettings().initPauseMs = 0;
        buildUiHooks().enableCommand = [this](const QString& c, bool on) { enabled[c] = on; };
        buildUiHooks().showCommand = [this](const QString& c, bool on) { visible[c] = on; };
        qunsetenv("MOVRA_SIMFW_INIT_FAIL");
    }
    void TearDown() override {
        qunsetenv("MOVRA_SIMFW_INIT_FAIL");
        resetAll();
    }
    static void resetAll() {
        ResetProjectModel();
        resetBuildUiHooks();
        resetProjectSession();
        resetMainState();
    }

    // A small project: a setpoint and a current value on one net.
    QString makeProject(const QStringList& members, int indexProj = 1, const QByteArray& extraIni = {}) {
        test::NetlistWriter w;
        w.header();
        w.component(QStringLiteral("UST1"), QStringLiteral("UST"))
            .value(QStringLiteral("Уставка"))
            .attr(QStringLiteral("IDGR"), QStringLiteral("1"))
            .attr(QStringLiteral("IDPRM"), QStringLiteral("1"))
            .pin(1, QStringLiteral("N1"));
        w.component(QStringLiteral("TEK1"), QStringLiteral("TEK"))
            .value(QStringLiteral("Параметр"))
            .attr(QStringLiteral("IDGR"), QStringLiteral("2"))
            .attr(QStringLiteral("IDPRM"), QStringLiteral("1"))
            .pin(1, QStringLiteral("N1"));
        w.netsFromPins();
        w.save(dir.filePath(QStringLiteral("p.net")));
        QByteArray pjk;
        for (const QString& m : members) pjk += m.toUtf8() + "\r\n";
        const QString path = dir.filePath(QStringLiteral("p.pjk"));
        test::writeAll(path, pjk);
        test::writeAll(dir.filePath(QStringLiteral("p.ini")),
                       "[Nastr]\r\nIndexProj=" + QByteArray::number(indexProj) + "\r\n" + extraIni);
        return path;
    }
    bool open(const QString& path) { return OpenProjectFile(path); }

    QTemporaryDir dir;
    test::ScopedUi ui;
    std::map<QString, bool> enabled;
    std::map<QString, bool> visible;
};

TEST_F(BuildCommandTest, WithoutProjectTypeOnlyTheMessage) {
    const QString path = makeProject({QStringLiteral("p.net"), kSimFw}, 0);
    ASSERT_TRUE(open(path));
    const QByteArray before = test::readAll(path);
    ui.dialogs.clear();
    N29Click();
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    const DialogRecord r = ui.dialogs.records().front();
    EXPECT_EQ(r.text, QStringLiteral(u"В настройках проекта не выбран тип проекта!\nФайл p.ini: [Nastr] IndexProj "
                                     u"отсутствует или равен 0."));
    EXPECT_EQ(r.caption, QStringLiteral("Информация"));
    EXPECT_EQ(r.flags & mb::IconMask, mb::IconInformation);
    EXPECT_EQ(test::readAll(path), before);
    EXPECT_TRUE(netlist().TblOpisComponentAll.empty());
}

// A build reads the parameter system anew: edits made since the last one are
// offered for saving first, as at exit, and Cancel leaves the project alone.
TEST_F(BuildCommandTest, UnsavedParameterEditsAreOfferedBeforeABuild) {
    const QString path = makeProject({QStringLiteral("gone.net"), kSimFw});
    ASSERT_TRUE(open(path));
    TParam p;
    p.FullName = QStringLiteral("old");
    model().TblParamRes = {p};
    p.FullName = QStringLiteral("edited");
    model().TblParam = {p};
    const QByteArray before = test::readAll(path);
    int eco = 0;
    const auto savedEco = shellServices().WriteEcoFile;
    shellServices().WriteEcoFile = [&] {
        ++eco;
        return true;
    };
    ui.dialogs.clear();
    ui.dialogs.queue(id::Cancel);
    N29Click();
    EXPECT_EQ(messageTexts(ui),
              QStringList{QStringLiteral(u"Система параметров была изменена. Хотите сохранить изменения?\n\nОни будут записаны в ECO файл. Сборка берет их из ECO файла, включенного в проект; в схему они попадут, когда схема примет этот ECO файл и netlist будет выгружен заново (тогда исключите ECO файл из проекта).")});
    EXPECT_EQ(model().TblParam[0].FullName, QStringLiteral("edited"));
    EXPECT_EQ(test::readAll(path), before);
    EXPECT_EQ(eco, 0);
    // Yes writes the ECO file, then the build goes on (here to the missing netlist).
    ui.dialogs.clear();
    ui.dialogs.queue(id::Yes);
    N29Click();
    EXPECT_EQ(eco, 1);
    EXPECT_EQ(messageTexts(ui).size(), 2);
    shellServices().WriteEcoFile = savedEco;
}

TEST_F(BuildCommandTest, MissingMemberStopsTheBuild) {
    const QString path = makeProject({QStringLiteral("gone.net"), kSimFw});
    ASSERT_TRUE(open(path));
    ui.dialogs.clear();
    N29Click();
    const QString missing = QDir::cleanPath(dir.filePath(QStringLiteral("gone.net")));
    EXPECT_EQ(messageTexts(ui), QStringList{QStringLiteral(u"Файл:") + missing + QStringLiteral(u" не найден")});
    EXPECT_FALSE(BuildBusy());
    EXPECT_FALSE(ProjectBuilt());
    EXPECT_EQ(pluginState().HDllLib, nullptr);
}

// A project moved away from its build: the relative library line names the
// line and what it should point at, in the box and the log.
TEST_F(BuildCommandTest, AMissingLibraryNamesItsLineOfTheProjectFile) {
    const QString path = makeProject({QStringLiteral("p.net"), QStringLiteral("../../build/plugin/movra_simfw.so")});
    ASSERT_TRUE(open(path));
    ui.dialogs.clear();
    N29Click();
    const QStringList texts = messageTexts(ui);
    ASSERT_EQ(texts.size(), 1);
    const QString missing = GetFullFileName(path, QStringLiteral("../../build/plugin/movra_simfw.so"));
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral(u"Файл:") + missing + QStringLiteral(u" не найден\nСтрока 2 файла проекта ")))
        << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(QStringLiteral("plugin/movra_simfw.so")));
    EXPECT_TRUE(ui.sink.logLines().contains(texts[0]));
    EXPECT_FALSE(ProjectBuilt());
}

// A listed language that is not there stops the build before anything is
// read, whatever the project's kind: its images would lack that language.
TEST_F(BuildCommandTest, MissingLanguageFileStopsTheBuild) {
    const QString path = makeProject({QStringLiteral("p.net"), kSimFw, QString(), QStringLiteral("gone.lng")});
    ASSERT_TRUE(open(path));
    baseID().BaseIDNet.resize(2);
    ui.dialogs.clear();
    N29Click();
    const QStringList texts = messageTexts(ui);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts.front().startsWith(QStringLiteral(u"Файл:") + QDir::cleanPath(dir.filePath(QStringLiteral("gone.lng"))) +
                                         QStringLiteral(u" не найден\nСтрока 4 файла проекта ")))
        << texts.front().toStdString();
    EXPECT_TRUE(netlist().TblOpisComponentAll.empty());
    EXPECT_FALSE(ProjectBuilt());
}

TEST_F(BuildCommandTest, MultilingualBuildLoadsTheLanguageFiles) {
    TListLang en;
    en.PageHead.NameLang = QStringLiteral("English");
    en.PageHead.Abbrev = QStringLiteral("ENU");
    en.PageHead.CodePageAnsi = QStringLiteral("1252");
    en.DopInf[0] = QStringLiteral("Address");
    en.DopInf[1] = QStringLiteral(u"Οδός");  // outside CP1251
    test::writeAll(dir.filePath(QStringLiteral("LanguageENU.lng")), langFileBytes(en));
    // A stored tree after the language file is no language.
    test::writeAll(dir.filePath(QStringLiteral("menu.tre")), QByteArray("tree"));
    const QString path = makeProject(
        {QStringLiteral("p.net"), kSimFw, QString(), QStringLiteral("LanguageENU.lng"), QStringLiteral("menu.tre")});
    ASSERT_TRUE(open(path));
    model().ProjectNastr.YesPoliLang = 1;  // a setting of the settings window, not of the project opening
    // Tree edits not written to the ECO file are replaced by the build.
    PultTreeChanged() = true;
    ASSERT_TRUE(AssembleProject()) << messageTexts(ui).join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(PultTreeChanged());
    const QStringList log = ui.sink.logLines();
    EXPECT_EQ(log.filter(QStringLiteral(u"Изменения дерева уставок")).size(), 1) << log.join(QLatin1Char('|')).toStdString();
    const QStringList lost = log.filter(QStringLiteral(u"кодовую страницу 1251"));
    ASSERT_EQ(lost.size(), 1) << log.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lost[0].contains(QStringLiteral(u"«Οδός»"))) << lost[0].toStdString();
    const auto& langs = langTables().ListLang;
    ASSERT_EQ(langs.size(), 1u) << messageTexts(ui).join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(langs[0].PageHead.NameLang, QStringLiteral("English"));
    EXPECT_EQ(langs[0].PrmUni.size(), model().TblParam.size());
    EXPECT_EQ(langs[0].DopInf[0], QStringLiteral("Address"));
    EXPECT_EQ(langTables().ListLangSaved.size(), 1u);
    EXPECT_EQ(langTables().DopInfSrc[0], QStringLiteral(u"Адрес"));
}

// A build stopped at the languages keeps the ones it read: the editor opens
// on them, and its save keeps every listed file, with its bytes, whether the
// build refused a file it could not read or a header the console cannot
// take (a code page or an abbreviation outside the catalogue).
TEST_F(BuildCommandTest, ASaveAfterALanguageWasRefusedKeepsEveryLanguage) {
    for (const char* abbrev : {"ENU", "DEU"}) {
        TListLang r;
        r.PageHead.NameLang = QString::fromLatin1(abbrev);
        r.PageHead.Abbrev = QString::fromLatin1(abbrev);
        r.PageHead.CodePageAnsi = QStringLiteral("1252");
        test::writeAll(dir.filePath(QStringLiteral("Language%1.lng").arg(QLatin1String(abbrev))), langFileBytes(r));
    }
    const QString path = makeProject({QStringLiteral("p.net"), kSimFw, QString(), QStringLiteral("LanguageENU.lng"),
                                      QStringLiteral("LanguageDEU.lng")});
    const QString enu = dir.filePath(QStringLiteral("LanguageENU.lng")), deu = dir.filePath(QStringLiteral("LanguageDEU.lng"));
    const auto build = [&] {
        EXPECT_TRUE(open(path));
        model().ProjectNastr.YesPoliLang = 1;
        return AssembleProject();
    };
    // The files as the editor writes them for this project.
    ASSERT_TRUE(build()) << messageTexts(ui).join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(SaveLanguages()) << messageTexts(ui).join(QLatin1Char('|')).toStdString();
    const QByteArray pjk = test::readAll(path), enuBytes = test::readAll(enu), deuBytes = test::readAll(deu);

    // A file the build cannot read.
    test::writeAll(deu, QByteArray("junk"));
    ui.dialogs.clear();
    ASSERT_FALSE(build());
    ASSERT_EQ(langTables().ListLang.size(), 1u);
    EXPECT_EQ(langTables().LangFilesUnloaded, QStringList{QStringLiteral("LanguageDEU.lng")});
    ASSERT_TRUE(SaveLanguages()) << messageTexts(ui).join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(test::readAll(path), pjk);
    EXPECT_EQ(test::readAll(enu), enuBytes);
    EXPECT_EQ(test::readAll(deu), QByteArray("junk"));

    // A header the console cannot take: each field named with its file.
    for (const auto& [page, abbrev, says] :
         {std::tuple{"7000", "DEU", u"кодовая страница (CodPageAnsi) \"7000\" не известна"},
          std::tuple{"1252", "xxx", u"сокращение языка (Acronym) \"xxx\" не из каталога языков"},
          // A code page the catalogue knows, but not this language's.
          std::tuple{"1251", "DEU", u"кодовая страница (CodPageAnsi) \"1251\" не того языка: у DEU (Acronym) она 1252"},
          // A second file of one language: both named.
          std::tuple{"1252", "ENU", u"язык ENU (Acronym) уже есть в проекте — это файл "}}) {
        SCOPED_TRACE(std::string(page) + " " + abbrev);
        TListLang bad;
        ASSERT_TRUE(parseLangFile(deuBytes, bad));
        bad.PageHead.CodePageAnsi = QString::fromLatin1(page);
        bad.PageHead.Abbrev = QString::fromLatin1(abbrev);
        const QByteArray badBytes = langFileBytes(bad);
        test::writeAll(deu, badBytes);
        ui.sink.clear();
        ASSERT_FALSE(build());
        EXPECT_FALSE(ProjectBuilt());
        const QStringList named = ui.sink.logLines().filter(QStringLiteral(u"Языковой файл ") + deu + QStringLiteral(": "));
        ASSERT_EQ(named.size(), 1) << ui.sink.logLines().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(named[0].contains(QString::fromUtf16(says))) << named[0].toStdString();
        if (QLatin1String(abbrev) == QLatin1String("ENU")) EXPECT_TRUE(named[0].endsWith(enu)) << named[0].toStdString();
        EXPECT_EQ(langTables().ListLang.size(), 2u);
        EXPECT_TRUE(langTables().LangFilesUnloaded.isEmpty());
        EXPECT_EQ(test::readAll(deu), badBytes);
        EXPECT_EQ(test::readAll(path), pjk);
    }
    // The header's own file name is its language's file (the folder, another
    // machine's, aside): one of another language's means the header was taken
    // from that file.
    for (const auto& [name, says] :
         {std::pair{"C:\\proj\\LanguageENU.lng",
                    u"имя файла в заголовке (FileName) \"C:\\proj\\LanguageENU.lng\" — не этот файл (LanguageDEU.lng)"},
          std::pair{"/home/u/LanguageDEU.lng", u""}, std::pair{"", u""}}) {
        SCOPED_TRACE(name);
        TListLang bad;
        ASSERT_TRUE(parseLangFile(deuBytes, bad));
        bad.FileName = QString::fromLatin1(name);
        test::writeAll(deu, langFileBytes(bad));
        ui.sink.clear();
        const bool built = build();
        const QStringList named = ui.sink.logLines()
                                      .filter(QStringLiteral(u"Языковой файл ") + deu + QStringLiteral(": "))
                                      .filter(QStringLiteral("(FileName)"));
        if (!*says) {
            EXPECT_TRUE(named.isEmpty()) << named.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(built);
            continue;
        }
        EXPECT_FALSE(built);
        ASSERT_EQ(named.size(), 1) << ui.sink.logLines().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(named[0].contains(QString::fromUtf16(says))) << named[0].toStdString();
    }
}

// A language file on the ECO file's line is no language of the build, nor is
// any other file there: the build is refused naming the line, never built
// with the language silently left out of the images.
TEST_F(BuildCommandTest, AMemberOnTheEcoLineOtherThanAnEcoFileIsRefusedNamingTheLine) {
    TListLang en;
    en.PageHead.NameLang = QStringLiteral("English");
    en.PageHead.Abbrev = QStringLiteral("ENU");
    en.PageHead.CodePageAnsi = QStringLiteral("1252");
    test::writeAll(dir.filePath(QStringLiteral("LanguageENU.lng")), langFileBytes(en));
    test::writeAll(dir.filePath(QStringLiteral("LanguageDEU.lng")), langFileBytes(en));
    test::writeAll(dir.filePath(QStringLiteral("notes.txt")), "x");
    for (const auto& [third, says] :
         {std::pair{"LanguageDEU.lng", u"строка 3 файла проекта p.pjk («LanguageDEU.lng»): на этой строке языковой файл "
                                       u"не берется в сборку"},
          std::pair{"notes.txt", u"строка 3 файла проекта p.pjk («notes.txt»): на третьей строке стоит ECO-файл"}}) {
        SCOPED_TRACE(third);
        const QString path = makeProject(
            {QStringLiteral("p.net"), kSimFw, QString::fromLatin1(third), QStringLiteral("LanguageENU.lng")});
        ASSERT_TRUE(open(path));
        model().ProjectNastr.YesPoliLang = 1;
        ui.sink.clear();
        ui.dialogs.clear();
        EXPECT_FALSE(AssembleProject());
        const QStringList texts = messageTexts(ui);
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_TRUE(texts.back().contains(QString::fromUtf16(says))) << texts.back().toStdString();
        EXPECT_FALSE(ui.sink.logLines().filter(QString::fromUtf16(says)).isEmpty());
    }
}

// A project file name with a line break would make a build stamp no reader
// can take: the build is refused, naming it, before anything is written.
TEST_F(BuildCommandTest, AProjectNameWithALineBreakIsRefused) {
    const QString path = makeProject({QStringLiteral("p.net"), kSimFw});
    const QString odd = dir.filePath(QStringLiteral("p\nq.pjk"));
    ASSERT_TRUE(QFile::rename(path, odd));
    test::writeAll(dir.filePath(QStringLiteral("p\nq.ini")), "[Nastr]\r\nIndexProj=1\r\n");
    ASSERT_TRUE(open(odd));
    ui.dialogs.clear();
    EXPECT_FALSE(AssembleProject());
    const QStringList texts = messageTexts(ui);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts.back().contains(QStringLiteral(u"в имени файла проекта «p\\nq.pjk» есть перевод строки")))
        << texts.back().toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("p\nq.built"))));
}

TEST_F(BuildCommandTest, UnloadableLibraryIsNotDeciphered) {
    // Loaded as the headless tools load (a window's consent is another test's).
    pluginLoadGuard() = PluginLoadGuard{};
    test::writeAll(dir.filePath(QStringLiteral("bad.so")), "not a library");
    const QString path = makeProject({QStringLiteral("p.net"), QStringLiteral("bad.so")});
    ASSERT_TRUE(open(path));
    ui.dialogs.clear();
    N29Click();
    const QStringList texts = messageTexts(ui);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.back(), QStringLiteral(u"Файл:") + QDir::cleanPath(dir.filePath(QStringLiteral("bad.so"))) +
                                QStringLiteral(u" не расшифрован"));
    EXPECT_FALSE(ProjectBuilt());
    EXPECT_FALSE(BuildBusy());
}

// A netlist the reader refuses naming the file and the line is said once; a
// refusal of the reader that names no file (the MB numbering) is followed by
// the box that names it.
TEST_F(BuildCommandTest, ARefusedNetlistIsSaidOnce) {
    const QString path = makeProject({QStringLiteral("p.net"), kSimFw});
    const QString net = QDir::cleanPath(dir.filePath(QStringLiteral("p.net")));
    const QByteArray good = test::readAll(net);
    struct Case {
        const char* what;
        QByteArray bytes;
        QStringList boxes;  // each box's text starts so
    };
    QByteArray stray = good;
    stray.insert(stray.indexOf("  (net "), "  (node \"UST1\" \"1\")\r\n");
    QByteArray mb = good;
    mb.replace("\"TEK1\"", "\"MB2\"");
    const Case cases[] = {
        {"a line outside its block", stray, {QStringLiteral(u"Ошибка чтения файла ") + net + QStringLiteral(u": строка ")}},
        {"a bracket too many", good + "  )\r\n", {QStringLiteral(u"Ошибка чтения файла ") + net + QStringLiteral(u": лишняя")}},
        {"no schematic", "(netlist \"N\"\r\n)\r\n", {QStringLiteral(u"Файл ") + net + QStringLiteral(u" не является")}},
        {"the MB numbering", mb,
         {QStringLiteral(u"Порядок функций с префиксом MB нарушен!"),
          QStringLiteral(u"Файл:") + net + QStringLiteral(u" не расшифрован")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::writeAll(net, c.bytes);
        ASSERT_TRUE(open(path));
        ui.dialogs.clear();
        N29Click();
        EXPECT_FALSE(ProjectBuilt());
        const QStringList texts = messageTexts(ui);
        ASSERT_EQ(texts.size(), c.boxes.size()) << texts.join(QLatin1Char('|')).toStdString();
        for (qsizetype i = 0; i < texts.size(); ++i)
            EXPECT_TRUE(texts[i].startsWith(c.boxes[i])) << texts[i].toStdString();
        resetAll();
    }
}

TEST_F(BuildCommandTest, MemberRolesAndMissingNetlistLine) {
    // A netlist named with a capital extension is no netlist.
    test::NetlistWriter w;
    w.header();
    w.save(dir.filePath(QStringLiteral("p2.NET")));
    const QString path = makeProject({QStringLiteral("p2.NET"), kSimFw});
    ASSERT_TRUE(open(path));
    ui.dialogs.clear();
    EXPECT_FALSE(AssembleProject());
    EXPECT_EQ(messageTexts(ui), QStringList{QStringLiteral(u"В проект не включен файл с расширением .net")});

    makeProject({QStringLiteral("p.net")});
    ASSERT_TRUE(open(path));
    ui.dialogs.clear();
    EXPECT_FALSE(AssembleProject());
    EXPECT_EQ(messageTexts(ui), QStringList{QStringLiteral(u"В проект не включен файл с расширением с расширение .dll")});
}

TEST_F(BuildCommandTest, MoreThanSixteenVersionsStopBeforeTheAssembly) {
    QByteArray ver = "[Ver]\r\n";
    for (int i = 0; i < 17; ++i) ver += "V" + QByteArray::number(i) + "=x\r\n";
    const QString path = makeProject({QStringLiteral("p.net"), kSimFw}, 1, ver);
    ASSERT_TRUE(open(path));
    ui.dialogs.clear();
    N29Click();
    EXPECT_EQ(messageTexts(ui),
              QStringList{QStringLiteral(u"Файл p.ini: [Ver] версий 17. Неверное количество версий! Количество версий должно быть меньше 16!")});
    EXPECT_TRUE(netlist().TblOpisComponentAll.empty());
    EXPECT_FALSE(BuildBusy());
}

TEST_F(BuildCommandTest, WholeBuildStartsTheSimulation) {
    test::writeAll(dir.filePath(QStringLiteral("p.eco")), "; eco\r\n;  ----\r\n");
    const QString path =
        makeProject({QStringLiteral("p.net"), kSimFw, QStringLiteral("p.eco")}, 1, "[Ver]\r\nV1=a\r\nV2=b\r\n");
    ASSERT_TRUE(open(path));
    // The parameter stage fills the netlist's Base ID list; stand in for it.
    baseID().BaseIDNet.resize(2);
    int stopped = 0, saved = 0, restored = 0;
    buildUiHooks().stopReaderThreads = [&] { ++stopped; };
    buildUiHooks().saveOpenWindows = [&] { ++saved; };
    // A window restored after the build sees the project built (the parameter
    // table shows no "last build failed" note).
    bool builtAtRestore = false;
    buildUiHooks().restoreOpenWindows = [&] {
        ++restored;
        builtAtRestore = ProjectBuilt() && staleParamTableNote().isEmpty();
    };
    ui.dialogs.clear();
    N29Click();
    EXPECT_TRUE(builtAtRestore);
    EXPECT_TRUE(ProjectBuilt()) << messageTexts(ui).join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(BuildBusy());
    EXPECT_EQ(pluginState().DllInitOK, 1);
    EXPECT_EQ(stopped, 1);
    EXPECT_GE(saved, 1);
    EXPECT_EQ(restored, 1);
    EXPECT_EQ(buildState().EcoList, (QStringList{QStringLiteral("; eco"), QStringLiteral(";  ----")}));
    EXPECT_EQ(derivedTables().CountVer, 2);
    EXPECT_EQ(derivedTables().FunctTextList.size(), 16);
    // Work memory from the image header, the copy and the dump buffer.
    std::uint32_t size = 0, bits = 0;
    ASSERT_TRUE(imageWorkMemSizes(false, size, bits));
    EXPECT_EQ(buildState().workMemSize, size);
    EXPECT_EQ(buildState().WorkMemWords() - buildState().WorkMem(), std::ptrdiff_t(bits));
    EXPECT_NE(buildState().WorkMemCopy(), nullptr);
    EXPECT_EQ(buildState().DumpBuffer.size(), DumpBufferSize);
    EXPECT_TRUE(enabled[cmd::DebugMenu]);
    EXPECT_TRUE(enabled[cmd::Functions]);
    EXPECT_TRUE(enabled[cmd::WriteFunctional]);
    EXPECT_FALSE(enabled[cmd::BaseId]);
    EXPECT_FALSE(visible[cmd::LangFile]);
    EXPECT_FALSE(visible[cmd::BridgePanel]);
}

TEST_F(BuildCommandTest, CloseEmptiesTheConsoleSoftwareData) {
    installBuildServices();
    ASSERT_TRUE(bool(shellServices().ClearSPOExtras));
    PrmSPOZur07().MassAppend.resize(3);
    shellServices().ClearSPOExtras();
    EXPECT_TRUE(PrmSPOZur07().MassAppend.empty());
    resetShellServices();
}

// The pause before the plug-in starts waits in the event loop: what is posted
// meanwhile runs, during the pause, and a second build asked for then is refused.
TEST_F(BuildCommandTest, PauseBeforeInitRunsTheEventLoopAndRefusesASecondBuild) {
    const QString path = makeProject({QStringLiteral("p.net"), kSimFw});
    ASSERT_TRUE(open(path));
    baseID().BaseIDNet.resize(2);
    buildSettings().initPauseMs = 50;
    int stopped = 0;
    buildUiHooks().stopReaderThreads = [&] { ++stopped; };
    const QString pauseText = QStringLiteral(u"Пауза перед инициализацией прошивки");
    bool ran = false, busy = false, inPause = false, pluginStarted = true;
    QTimer::singleShot(0, [&] {
        ran = true;
        busy = BuildBusy();
        const auto progress = ui.sink.progress();
        inPause = !progress.empty() && progress.back().text == pauseText;
        pluginStarted = pluginState().DllInitOK != 0;
        N29Click();
    });
    ui.dialogs.clear();
    N29Click();
    ASSERT_TRUE(ran);
    EXPECT_TRUE(busy);
    EXPECT_TRUE(inPause);
    EXPECT_FALSE(pluginStarted);
    EXPECT_EQ(stopped, 1);  // the second build did nothing
    EXPECT_TRUE(ProjectBuilt()) << messageTexts(ui).join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(BuildBusy());
    // The progress panel shows the pause from its start to its end.
    std::vector<std::pair<int, int>> pause;
    for (const auto& p : ui.sink.progress())
        if (p.text == pauseText) pause.emplace_back(p.position, p.maximum);
    ASSERT_GE(pause.size(), 2u);
    EXPECT_EQ(pause.front(), std::make_pair(0, 50));
    EXPECT_EQ(pause.back(), std::make_pair(50, 50));
}

TEST_F(BuildCommandTest, FailedInitLeavesTheProjectUnbuilt) {
    const QString path = makeProject({QStringLiteral("p.net"), kSimFw});
    ASSERT_TRUE(open(path));
    baseID().BaseIDNet.resize(2);
    qputenv("MOVRA_SIMFW_INIT_FAIL", "Сбой");
    N29Click();
    EXPECT_FALSE(ProjectBuilt());
    EXPECT_FALSE(BuildBusy());
    EXPECT_EQ(pluginState().DllInitOK, 0);
    EXPECT_FALSE(enabled[cmd::DebugMenu]);
    EXPECT_FALSE(enabled[cmd::Functions]);
    EXPECT_TRUE(enabled[cmd::Setpoints]);
    EXPECT_TRUE(enabled[cmd::UserFunc2]);
    EXPECT_FALSE(enabled[cmd::Templates]);
    EXPECT_FALSE(enabled[cmd::CreateEco]);
}

// The firmware starts on the image in memory before the build writes its
// files: a start that fails writes none, and the variable its failure names
// is found in the work-memory header the build held.
TEST_F(BuildCommandTest, AFailedFirmwareStartWritesNoFile) {
    const QString path = makeProject({QStringLiteral("p.net"), kSimFw});
    ASSERT_TRUE(open(path));
    baseID().BaseIDNet.resize(2);
    N29Click();
    ASSERT_TRUE(ProjectBuilt()) << messageTexts(ui).join(QLatin1Char('|')).toStdString();
    // A variable of the header the good build wrote, and that build's files.
    QStringList header;
    ASSERT_TRUE(readTextLines(tmsRamHeaderPath(path), header));
    qint64 offset = -1;
    QString name;
    for (const QString& line : header) {
        const qsizetype at = line.indexOf(QStringLiteral("/* 0x"));
        if (at < 0) continue;
        offset = line.mid(at + 5, line.indexOf(QStringLiteral("*/"), at) - at - 5).toLongLong(nullptr, 16);
        name = FindRamVarName(path, offset);
        if (name.endsWith(QLatin1Char(';'))) break;
    }
    ASSERT_TRUE(name.endsWith(QLatin1Char(';'))) << name.toStdString();
    QStringList made;
    for (const QString& f : QDir(dir.path()).entryList(QDir::Files))
        if (f != QLatin1String("p.pjk") && f != QLatin1String("p.net") && f != QLatin1String("p.ini") &&
            f != QLatin1String("p.log"))
            made << f;
    ASSERT_FALSE(made.isEmpty());
    for (const QString& f : made) ASSERT_TRUE(QFile::remove(dir.filePath(f)));

    qputenv("MOVRA_SIMFW_INIT_FAIL", "num:" + QByteArray::number(offset));
    ui.dialogs.clear();
    N29Click();
    EXPECT_FALSE(ProjectBuilt());
    EXPECT_EQ(pluginState().DllInitOK, 0);
    for (const QString& f : made) EXPECT_FALSE(QFile::exists(dir.filePath(f))) << f.toStdString();
    // The temporaries the build held its files in are gone too.
    for (const QString& f : QDir(dir.path()).entryList(QDir::Files))
        EXPECT_FALSE(f.contains(QStringLiteral(".tmp"))) << f.toStdString();
    EXPECT_EQ(messageTexts(ui), QStringList{QStringLiteral(u"Ошибка инициализации переменной  Имя = ") + name});
    EXPECT_FALSE(bool(heldHeaderReader()));
}

// A console project with Base ID support reads its type's Base ID file when it
// is loaded (the build loads it again) and takes the file's list as its
// working list once the parameters are compiled.
TEST_F(BuildCommandTest, BuildTakesTheBaseIDFileAsTheWorkingList) {
    const auto load = projectHooks().loadBaseIDFile;
    const auto save = shellServices().SaveBaseIDFile;
    installBaseIDHooks();
    struct Restore {
        decltype(load) l;
        decltype(save) s;
        ~Restore() {
            projectHooks().loadBaseIDFile = l;
            shellServices().SaveBaseIDFile = s;
        }
    } restore{load, save};
    const QString path =
        makeProject({QStringLiteral("p.net"), kSimFw}, 1, "YesSPO_Zuro07=1\r\nYesBaseID=1\r\n");
    std::vector<TBaseIDParam> file(3);
    for (int i = 0; i < 3; ++i) {
        file[std::size_t(i)].ID = 10 + i;
        file[std::size_t(i)].Name = QStringLiteral("P%1").arg(i);
    }
    test::writeAll(dir.filePath(QStringLiteral("RV57_BaseID_Prm.bin")), EncodeBaseIDFile(file, 1, 16));
    ASSERT_TRUE(open(path));
    EXPECT_EQ(baseID().BaseIDFile, file);
    EXPECT_TRUE(baseID().BaseIDWork.empty());
    N29Click();
    EXPECT_TRUE(ProjectBuilt()) << messageTexts(ui).join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(baseID().BaseIDNet.size(), model().TblParam.size());
    EXPECT_EQ(baseID().BaseIDWork, file);
    EXPECT_TRUE(baseID().WorkFilled);
}

// A Base ID file whose CRC is wrong is said at the reading and stops the
// build: no console data is numbered without the project's database, and
// the file stays as it is.
TEST_F(BuildCommandTest, ADamagedBaseIDFileStopsTheBuild) {
    const auto load = projectHooks().loadBaseIDFile;
    const auto save = shellServices().SaveBaseIDFile;
    installBaseIDHooks();
    struct Restore {
        decltype(load) l;
        decltype(save) s;
        ~Restore() {
            projectHooks().loadBaseIDFile = l;
            shellServices().SaveBaseIDFile = s;
        }
    } restore{load, save};
    const QString path =
        makeProject({QStringLiteral("p.net"), kSimFw}, 1, "YesSPO_Zuro07=1\r\nYesBaseID=1\r\n");
    std::vector<TBaseIDParam> file(2);
    file[0].ID = 10;
    file[1].ID = 11;
    QByteArray bytes = EncodeBaseIDFile(file, 1, 16);
    bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0x55);
    const QString bin = dir.filePath(QStringLiteral("RV57_BaseID_Prm.bin"));
    test::writeAll(bin, bytes);
    ASSERT_TRUE(open(path));
    N29Click();
    EXPECT_FALSE(ProjectBuilt());
    const QString all = messageTexts(ui).join(QLatin1Char('|')) + QLatin1Char('|') + ui.sink.logLines().join(QLatin1Char('|'));
    EXPECT_TRUE(all.contains(QStringLiteral(u"некорректное!"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral(u"Сборка прервана: файл базы данных ID параметров не загружен: CRC")))
        << all.toStdString();
    EXPECT_EQ(test::readAll(bin), bytes);
}

TEST_F(BuildCommandTest, BuildReloadsTheProjectItHasJustSaved) {
    const QString path = makeProject({QStringLiteral("p.net"), kSimFw});
    ASSERT_TRUE(open(path));
    // The member list edited in memory is saved and is what the build reads.
    projectFileState().ProjectFileList = {QStringLiteral("p.net"), kSimFw, QString(), QStringLiteral("new.lng")};
    ui.dialogs.clear();
    N29Click();
    const QStringList texts = messageTexts(ui);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts.front().contains(QStringLiteral(u"new.lng не найден\n"))) << texts.front().toStdString();
    EXPECT_TRUE(test::readAll(path).contains("new.lng"));
}

TEST_F(BuildCommandTest, ResetEmptiesTheModelAndUnloadsTheLibrary) {
    const QString path = makeProject({QStringLiteral("p.net"), kSimFw});
    ASSERT_TRUE(open(path));
    ASSERT_TRUE(LoadDllIFace(kSimFw));
    netlist().TblOpisComponentAll.resize(3);
    model().TblParam.resize(4);
    model().TblEdIzm.resize(2);
    model().BaseNames.resize(15);
    derivedTables().FunctTextList = {QStringLiteral("Func0")};
    derivedTables().ListVer = {QStringLiteral("a")};
    buildState().EcoList = {QStringLiteral("x")};
    baseID().BaseIDNet.resize(4);
    mainState().ProjectBuilt = 1;

    // A child window that refuses to close keeps everything.
    buildUiHooks().closeAllChildren = [] { return false; };
    EXPECT_FALSE(ResetProject(true));
    EXPECT_EQ(model().TblParam.size(), 4u);
    EXPECT_NE(pluginState().HDllLib, nullptr);
    // So does a build that runs.
    buildUiHooks().closeAllChildren = nullptr;
    mainState().BuildBusy = 1;
    EXPECT_FALSE(ResetProject(true));
    mainState().BuildBusy = 0;

    ASSERT_TRUE(ResetProject(true));
    EXPECT_TRUE(netlist().TblOpisComponentAll.empty());
    EXPECT_TRUE(model().TblParam.empty());
    EXPECT_TRUE(model().TblEdIzm.empty());
    EXPECT_TRUE(model().BaseNames.empty());
    EXPECT_TRUE(derivedTables().FunctTextList.isEmpty());
    EXPECT_TRUE(derivedTables().ListVer.isEmpty());
    EXPECT_TRUE(buildState().EcoList.isEmpty());
    EXPECT_TRUE(baseID().BaseIDNet.empty());
    EXPECT_EQ(pluginState().HDllLib, nullptr);
    EXPECT_EQ(pluginState().IFaceGUI, nullptr);
    EXPECT_FALSE(ProjectBuilt());
    EXPECT_EQ(projectFileState().ProjectPath, newProjectName());
    EXPECT_TRUE(projectFileState().ProjectFileList.isEmpty());
    EXPECT_FALSE(enabled[cmd::DebugMenu]);
    EXPECT_FALSE(enabled[cmd::EnableDebug]);
}

TEST_F(BuildCommandTest, NumberingReportJoinsItsParagraphs) {
    EXPECT_TRUE(NumberingReportText().isEmpty());
    BuildState& b = buildState();
    b.FuncNumGaps = 1;
    b.FuncNumGapsText = QStringLiteral("3, 5");
    b.PrmNumGaps = 1;
    b.PrmNumGapsText = QStringLiteral("UST2");
    EXPECT_EQ(NumberingReportText(),
              QStringLiteral(u"Пропуски в нумерации функций -  3, 5. Порядок функций изменен!!!\n\r"
                             u"Пропуски в нумерации уставок/параметров -  UST2. Нумерация  изменена!!!\n\r"
                             u" Необходимо сохранить ECO файл, подтятуть его в схему и сгенерировать NET!!\n\r\n\r"
                             u"Изменения записываются в ECO файл. ") + ecoEditsWhereNote());
    b.FuncNumGaps = 0;
    b.PrmNumGaps = 0;
    b.FuncOrderChanged = 1;
    EXPECT_EQ(NumberingReportText(),
              QStringLiteral(u"Изменился порядок функций. Проведена сортировка!!!\n\r\n\r"
                             u" Необходимо сохранить ECO файл, подтятуть его в схему и сгенерировать NET!!\n\r\n\r"
                             u"Изменения записываются в ECO файл. ") + ecoEditsWhereNote());
}

}  // namespace
}  // namespace movra

namespace movra {
namespace {

// A compile stage that stops on damaged netlist data says what it found and
// nothing else: no verdict blaming the library, no second load of it, no file.
TEST_F(BuildCommandTest, ACompileFailureTellsOnlyItsOwnReason) {
    struct Case {
        const char* from;
        const char* to;
        const char16_t* reason;
    };
    const Case cases[] = {
        {"\"IDGR\" \"1\"", "\"IDGR\" \"abc\"", u"Файл p.net: компонент UST1, атрибут IDGR = \"abc\": не число"},
        {"\"IDGR\" \"2\"", "\"IDGR\" \"256\"", u"Файл p.net: компонент TEK1, атрибут IDGR = \"256\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        const QString path = makeProject({QStringLiteral("p.net"), kSimFw});
        QByteArray net = test::readAll(dir.filePath(QStringLiteral("p.net")));
        ASSERT_TRUE(net.contains(c.from));
        net.replace(c.from, c.to);
        test::writeAll(dir.filePath(QStringLiteral("p.net")), net);
        QStringList before = QDir(dir.path()).entryList(QDir::Files);
        ASSERT_TRUE(open(path));
        ui.dialogs.clear();
        QStringList added;
        ui.sink.onLogLine = [&](const QString& l) { added << l; };
        N29Click();
        ui.sink.onLogLine = nullptr;
        EXPECT_TRUE(messageTexts(ui).isEmpty()) << messageTexts(ui).join(QLatin1Char('|')).toStdString();
        // The reason, and where this compilation's log was kept.
        ASSERT_EQ(ui.sink.logLines().size(), 2) << ui.sink.logLines().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(ui.sink.logLines()[0].startsWith(QString::fromUtf16(c.reason))) << ui.sink.logLines()[0].toStdString();
        EXPECT_EQ(ui.sink.logLines()[1],
                  QStringLiteral(u"Типы цепей этой компиляции: ") + QDir::toNativeSeparators(dir.filePath(QStringLiteral("p.log-failed"))));
        EXPECT_EQ(added.filter(QStringLiteral(u"Загрузка библиотеки")).size(), 1);
        EXPECT_FALSE(ProjectBuilt());
        EXPECT_FALSE(BuildBusy());
        EXPECT_EQ(pluginState().HDllLib, nullptr);
        // Only the kept compile log (and the lock of the open project).
        QStringList after = QDir(dir.path()).entryList(QDir::Files);
        for (QStringList* l : {&after, &before})
            for (const char* name : {"p.log-failed", "p.pjk.lock"}) l->removeAll(QString::fromLatin1(name));
        EXPECT_EQ(after, before);
    }
}

}  // namespace
}  // namespace movra
