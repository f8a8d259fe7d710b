// "Собрать все" on a copy of the console demo: what the console-data editor
// and the console image get from it, and how console data that cannot be
// taken whole stops the build before anything is generated from it.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "eco/eco_line.h"
#include "compiler/func_order.h"
#include "compiler/netlist_events.h"
#include "console/pult_tree.h"
#include "consoleimage/spo_data.h"
#include "core/console_tables.h"
#include "core/project_model.h"
#include "eco/eco_file.h"
#include "params/extra_flags.h"
#include "core/project_file.h"
#include "platform/cp1251.h"
#include "platform/dialogs.h"
#include "platform/text_file.h"
#include "console_demo_project.h"

namespace movra::test {
namespace {

const char* const kImages[] = {"demo_console_Pult.mem", "demo_console_PultTMS.mem"};

class ConsoleDemoBuildTest : public ConsoleDemoTest {
protected:
    QStringList messages() const {
        QStringList out;
        for (const DialogRecord& r : ui.dialogs.records())
            if (r.kind == QLatin1StringView("messageBox") || r.kind == QLatin1StringView("showMessage")) out << r.text;
        return out;
    }
    QStringList messagesWith(const QString& part) const { return messages().filter(part); }
    void expectNoImage() {
        for (const char* image : kImages) EXPECT_FALSE(QFileInfo::exists(file(image))) << image;
    }
    // The files of the project folder with their bytes and times. The compile
    // log is the compiler's report of every compilation, failed or not (a
    // failed build keeps it under a name of its own); the project file is
    // saved by "Собрать все" before it builds.
    struct Snapshot {
        std::map<QString, std::pair<QByteArray, QDateTime>> files;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot folder() const {
        Snapshot s;
        for (const QFileInfo& f : QDir(dir.path()).entryInfoList(QDir::Files | QDir::Hidden)) {
            if (f.fileName() == QLatin1StringView("demo_console.log") ||
                f.fileName() == QLatin1StringView("demo_console.log-failed") ||
                f.fileName() == QLatin1StringView("demo_console.pjk"))
                continue;
            s.files[f.fileName()] = {readAll(f.filePath()), f.lastModified()};
        }
        return s;
    }
    // The files whose bytes or time differ.
    static QStringList changed(const Snapshot& a, const Snapshot& b) {
        QStringList out;
        for (const auto& [name, file] : a.files)
            if (!b.files.count(name) || b.files.at(name) != file) out << name;
        for (const auto& [name, file] : b.files)
            if (!a.files.count(name)) out << name;
        return out;
    }
    static QStringList names(const Snapshot& s) {
        QStringList out;
        for (const auto& [name, file] : s.files) out << name;
        return out;
    }
};

TEST_F(ConsoleDemoBuildTest, BuildEnablesTheEditorAndPutsTheRouteIntoTheImage) {
    ASSERT_TRUE(buildDemo()) << messages().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(model().ProjectNastr.VerForZuro07);
    EXPECT_TRUE(enabled[cmd::Spo]);

    // The alarm word with its three alarms; the first alarm has a route of three windows.
    const auto& alarms = consoleTables().EventU;
    ASSERT_EQ(alarms.size(), 4u);
    EXPECT_TRUE(alarms[0].InMegGr);
    EXPECT_EQ(alarms[1].Name, QStringLiteral(u"Перегрев"));
    EXPECT_TRUE(alarms[1].YesMarsh);
    EXPECT_EQ(alarms[1].contWind, 3);
    // One route entry per alarm; only the first has windows.
    const auto& routes = PrmSPOZur07().MassTroubl;
    ASSERT_EQ(routes.size(), 3u);
    EXPECT_EQ(routes[0].contWind, 3);
    EXPECT_EQ(routes[1].contWind, 0);

    // The route as the data area holds it: the route head (address 2*128+9,
    // alarm 0, a route, three windows), then its first window of 47 bytes.
    const QByteArray route = QByteArray::fromHex(
        "0901"
        "0000"
        "01"
        "0300"
        "00000000"
        "01000000"
        "02000000"
        "03000000"
        "04000000"   // the five text slots
        "0100"
        "0200"       // "Да" to window 1, "Нет" to window 2
        "6400"
        "9001"
        "1400"
        "1400"
        "1400"       // text lengths 100, 400, 20, 20, 20
        "00"
        "01"
        "00"         // not the last window, a Cancel button, not a normal end
        "0000"       // window 0
        "a6caf000"   // sky blue
        "080000ff"); // window text colour
    for (const char* image : kImages) {
        const QByteArray bytes = readAll(file(image));
        ASSERT_FALSE(bytes.isEmpty()) << image;
        EXPECT_TRUE(bytes.contains(route)) << image;
    }
}

// A value its field cannot take: the reader names it once per build, the
// build stops after the assembly (so "SPO" stays to mend the data), and no
// image is made from what could be loaded.
TEST_F(ConsoleDemoBuildTest, BadValueInAConsoleFileStopsTheBuildBeforeAnyImage) {
    const QString path = copyDemo();
    writeAll(file("demo_console_SPO.ini"), "[DopPrmSPOZur07]\r\ncount=1\r\nID_0=7\r\nInGrp_0=300\r\n");
    ASSERT_TRUE(OpenProjectFile(path));
    ui.dialogs.clear();
    N29Click();
    EXPECT_FALSE(ProjectBuilt());
    const QStringList bad = messagesWith(QStringLiteral(u"[DopPrmSPOZur07] InGrp_0 = \"300\": вне пределов поля"));
    ASSERT_EQ(bad.size(), 1) << messages().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(bad[0].startsWith(QStringLiteral(u"Файл %1 поврежден:").arg(file("demo_console_SPO.ini"))));
    EXPECT_TRUE(bad[0].endsWith(QStringLiteral(u"Секция [DopPrmSPOZur07] не загружена; остальные секции файла загружены.")));
    EXPECT_EQ(messages().size(), 1) << messages().join(QLatin1Char('|')).toStdString();
    // The stop names the file and the damaged section alone: the sections
    // after it were read.
    const QStringList stop = ui.sink.logLines().filter(QStringLiteral(u"Сборка прервана: "));
    ASSERT_EQ(stop.size(), 1) << ui.sink.logLines().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(stop[0].startsWith(QStringLiteral(u"Сборка прервана: файлы проекта повреждены и загружены не "
                                                  u"полностью: demo_console_SPO.ini: секция [DopPrmSPOZur07] не загружена")))
        << stop[0].toStdString();
    EXPECT_EQ(BuildStopReason(), stop[0].mid(QStringLiteral(u"Сборка прервана: ").size()));
    expectNoImage();
    EXPECT_TRUE(enabled[cmd::Spo]);
    EXPECT_TRUE(PrmSPOZur07().MassAppend.empty());
}

// The extra-flag names of the project file, damaged: the stop names the
// file, the section and the value that stopped it, not the file alone.
TEST_F(ConsoleDemoBuildTest, DamagedExtraFlagNamesStopTheBuildNamingSectionAndValue) {
    const QString path = copyDemo();
    QByteArray ini = readAll(file("demo_console.ini"));
    ini += "[NameDopFlag]\r\ncount=40\r\n";
    writeAll(file("demo_console.ini"), ini);
    // The window reads the names with the project, as the program does.
    installExtraFlagHooks();
    struct Unhook {
        ~Unhook() { projectHooks().readWindowSections = {}; }
    } unhook;
    ASSERT_TRUE(OpenProjectFile(path));
    ui.dialogs.clear();
    N29Click();
    EXPECT_FALSE(ProjectBuilt());
    const QStringList stop = ui.sink.logLines().filter(QStringLiteral(u"Сборка прервана: "));
    ASSERT_EQ(stop.size(), 1) << ui.sink.logLines().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(stop[0].contains(QStringLiteral(u"demo_console.ini: секция [NameDopFlag] не загружена — ")))
        << stop[0].toStdString();
    EXPECT_TRUE(stop[0].contains(QStringLiteral(u"[NameDopFlag] count = \"40\""))) << stop[0].toStdString();
    EXPECT_FALSE(stop[0].contains(QLatin1Char('\n')));
    expectNoImage();
}

// Console values that are not numbers, rows a count promises that are gone,
// numbers inside their field that name nothing: each stops the build with no
// image, naming the file, key and value.
TEST_F(ConsoleDemoBuildTest, ConsoleValuesThatMeanNothingStopTheBuild) {
    const QByteArray troubl = readAll(QStringLiteral(MOVRA_SOURCE_DIR "/examples/demo/demo_consoleTroublShuting.ini"));
    const struct {
        const char* file;
        QByteArray text;
        const char16_t* named;
    } cases[] = {
        {"demo_consoleTroublShuting.ini", QByteArray(troubl).replace("Count=4", "Count=abc"), u"[EventU] Count = \"abc\""},
        {"demo_consoleTroublShuting.ini", QByteArray(troubl).replace("1MassWind0NomWindNot=2", "1MassWind0NomWindNot=7"),
         u"[EventU] 1MassWind0NomWindNot = \"7\""},
        {"demo_consoleTroublShuting.ini", QByteArray(troubl).replace("contWind1=3", "contWind1=5"), u"[EventU]"},
        {"demo_console_Trend.ini", "[MassTrend_type]\r\ncount=1\r\nID0=0\r\nnGr0=0\r\nInGr0=0\r\nTyp0=99\r\n"
                                   "TypIndEvent0=1\r\nMaskFiltr0=0\r\nCountPrm0=0\r\n", u"Typ0 = \"99\""},
        {"demo_consoleDostup_ASU.ini", "[DefaultASU]\r\nCountTek=2x\r\nCountUst=0\r\n", u"CountTek = \"2x\""},
        {"demo_consoleDostup_ASU.ini", "[DefaultASU]\r\nCountTek=1\r\nAdrPrmTek0=9999\r\nCountUst=0\r\n",
         u"AdrPrmTek0 = \"9999\""},
        {"demo_console_SPO.ini", "[SlowSostSU]\r\nCount=x1\r\n", u"[SlowSostSU] Count = \"x1\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + std::string(" ") + QString::fromUtf16(c.named).toStdString());
        for (const char* f : {"demo_console.net", "demo_console.ini", "demo_consoleTroublShuting.ini"})
            QFile::remove(file(f));
        const QString path = copyDemo();
        writeAll(file(c.file), c.text);
        ui.dialogs.clear();
        ui.sink.clear();
        ASSERT_TRUE(OpenProjectFile(path));
        N29Click();
        EXPECT_FALSE(ProjectBuilt());
        const QString all = messages().join(QLatin1Char('|')) + QLatin1Char('|') + ui.sink.logLines().join(QLatin1Char('|'));
        EXPECT_TRUE(all.contains(QString::fromUtf16(c.named))) << all.toStdString();
        expectNoImage();
        EXPECT_EQ(readAll(file(c.file)), c.text);  // nothing rewrote the file
        QFile::remove(file(c.file));
    }
}

// A reference of a console file that does not reach what it names (a
// parameter by name, ID, group and number; an alarm by its word and index):
// the build stops naming the file's value and what stands there, with no
// image and every file as it was. The same reference in order builds as the
// file says.
TEST_F(ConsoleDemoBuildTest, AReferenceThatDoesNotReachWhatItNamesStopsTheBuild) {
    const QByteArray troubl = readAll(QStringLiteral(MOVRA_SOURCE_DIR "/examples/demo/demo_consoleTroublShuting.ini"));
    // The project's full settings file, whose every reference is in order,
    // with one row's values replaced within its section.
    const QByteArray full = readAll(QStringLiteral(MOVRA_SOURCE_DIR "/tests/fixtures/console/full_SPO.ini"));
    const auto with = [&](const char* section, std::initializer_list<std::pair<const char*, const char*>> values) {
        QByteArray text = full;
        const qsizetype start = text.indexOf(QByteArray("[") + section + "]\r\n");
        for (const auto& [from, to] : values) {
            const qsizetype at = text.indexOf(from, start);
            EXPECT_GE(at, 0) << from;
            if (at >= 0) text.replace(at, qsizetype(qstrlen(from)), to);
        }
        return text;
    };
    const auto errG = [&](const char* id, const char* group, const char* number) {
        return with("ErrGPrmSPOZur07", {{"ID_1=101\r\n", (QByteArray("ID_1=") + id + "\r\n").constData()},
                                        {"InGrp_1=1\r\n", (QByteArray("InGrp_1=") + group + "\r\n").constData()},
                                        {"InOfGrp_1=1\r\n", (QByteArray("InOfGrp_1=") + number + "\r\n").constData()}});
    };
    const auto word = [&](const char* name, const char* id, const char* group, const char* number) {
        return with("SlowSostSU", {{"ID_0=104\r\n", (QByteArray("ID_0=") + id + "\r\n").constData()},
                                   {"IDGr_0=1\r\n", (QByteArray("IDGr_0=") + group + "\r\n").constData()},
                                   {"IDPrm_0=4\r\n", (QByteArray("IDPrm_0=") + number + "\r\n").constData()},
                                   {"compInst_0=UST4\r\n", (QByteArray("compInst_0=") + name + "\r\n").constData()}});
    };
    const struct {
        const char* file;
        QByteArray text;
        const char16_t* named;
    } cases[] = {
        {"demo_console_SPO.ini", errG("4294967295", "9", "99"),
         u"Файл demo_console_SPO.ini: [ErrGPrmSPOZur07] ID_1 = \"4294967295\": нет параметра с таким ID; "
         u"[ErrGPrmSPOZur07] InGrp_1, InOfGrp_1 = \"9, 99\": нет параметра с такой группой и номером (в файле UST1)"},
        // UST2's numbers under UST1's name: the parameters renumbered.
        {"demo_console_SPO.ini", errG("102", "1", "2"),
         u"[ErrGPrmSPOZur07] NameSym_1, ID_1, InGrp_1, InOfGrp_1 = \"UST1, 102, 1, 2\": UST1 в файле, ID 102 — это "
         u"UST2, 1/2 — это UST2"},
        {"demo_console_SPO.ini", word("", "999", "9", "99"), u"[SlowSostSU] ID_0 = \"999\": нет параметра с таким ID"},
        {"demo_console_SPO.ini", word("NOSUCH", "0", "1", "4"),
         u"[SlowSostSU] compInst_0 = \"NOSUCH\": нет параметра с таким именем"},
        {"demo_consoleTroublShuting.ini", QByteArray(troubl).replace("index1=0", "index1=16"),
         u"Файл demo_consoleTroublShuting.ini: [EventU] index1 = \"16\": в слове аварий TEK6 аварии с индексами 0..2"},
        {"demo_consoleTroublShuting.ini", QByteArray(troubl).replace("index2=1", "index2=0"),
         u"[EventU] index2 = \"0\": этот индекс уже у аварии index1 слова TEK6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + std::string(" ") + QString::fromUtf16(c.named).toStdString());
        for (const char* f : {"demo_console.net", "demo_console.ini", "demo_consoleTroublShuting.ini", "demo_console_SPO.ini"})
            QFile::remove(file(f));
        const QString path = copyDemo();
        writeAll(file(c.file), c.text);
        ui.dialogs.clear();
        ui.sink.clear();
        ASSERT_TRUE(OpenProjectFile(path));
        const Snapshot before = folder();
        N29Click();
        EXPECT_FALSE(ProjectBuilt());
        const QStringList log = ui.sink.logLines();
        EXPECT_TRUE(log.join(QLatin1Char('|')).contains(QString::fromUtf16(c.named))) << log.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral(u"Сборка прервана: в файлах данных пульта есть ссылки, которые не находят в "
                                                u"проекте того, что называют")));
        expectNoImage();
        EXPECT_EQ(changed(before, folder()), QStringList{});
    }
    // In order: the image's record holds what the file says.
    for (const char* f : {"demo_console.net", "demo_console.ini", "demo_consoleTroublShuting.ini"}) QFile::remove(file(f));
    const QString path = copyDemo();
    writeAll(file("demo_console_SPO.ini"), word("", "201", "2", "1"));  // a word by its numbers alone
    ASSERT_TRUE(OpenProjectFile(path));
    N29Click();
    ASSERT_TRUE(ProjectBuilt()) << ui.sink.logLines().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(static_cast<const TPrmRefSPO&>(PrmSPOZur07().MasParLEv[1]), (TPrmRefSPO{101, 1, 1}));
    ASSERT_EQ(PrmSPOZur07().MassPrmStatus.size(), 2u);
    EXPECT_EQ(static_cast<const TPrmRefSPO&>(PrmSPOZur07().MassPrmStatus[0]), (TPrmRefSPO{201, 2, 1}));
}

// The project's own full console settings file names the demo's parameters
// whole: the console demo builds with it.
TEST_F(ConsoleDemoBuildTest, TheFullConsoleSettingsFixtureBuildsWithTheDemo) {
    const QString path = copyDemo();
    ASSERT_TRUE(QFile::copy(QStringLiteral(MOVRA_SOURCE_DIR "/tests/fixtures/console/full_SPO.ini"),
                            file("demo_console_SPO.ini")));
    ASSERT_TRUE(OpenProjectFile(path));
    N29Click();
    EXPECT_TRUE(ProjectBuilt()) << ui.sink.logLines().join(QLatin1Char('|')).toStdString()
                                << messages().join(QLatin1Char('|')).toStdString();
}

// Data the reader takes but the console software's record cannot hold (more
// than 255 status words): one box, the reason in the log pane, no image, and
// neither the image blocks nor the memory layout report it again.
TEST_F(ConsoleDemoBuildTest, ConsoleDataTheRecordCannotHoldStopsTheBuildWithOneMessage) {
    const QString path = copyDemo();
    QByteArray spo = "[SlowSostSU]\r\nCount=256\r\n";
    for (int i = 0; i < 256; ++i) {
        const QByteArray n = QByteArray::number(i);
        // Each word names the demo's UST1 whole: only the count is too many.
        spo += "ID_" + n + "=101\r\nIDGr_" + n + "=1\r\nIDPrm_" + n + "=1\r\nCountRash_" + n + "=0\r\ncompInst_" + n +
               "=UST1\r\n";
    }
    writeAll(file("demo_console_SPO.ini"), spo);
    ASSERT_TRUE(OpenProjectFile(path));
    ui.dialogs.clear();
    N29Click();
    EXPECT_FALSE(ProjectBuilt());
    EXPECT_EQ(messages(), QStringList{QStringLiteral(u"Ошибка переноса данных для СПО  после чтения INI!")});
    EXPECT_TRUE(ui.sink.logLines().contains(
        QStringLiteral(u"Сборка прервана: данные СПО не подготовлены: Значение 256 не помещается в поле "
                       u"CountPrmStatus данных СПО")))
        << ui.sink.logLines().join(QLatin1Char('|')).toStdString();
    expectNoImage();
}

// A journal header that cannot be written (a folder stands where it goes):
// its box, and the project stays unbuilt.
TEST_F(ConsoleDemoBuildTest, JournalHeaderThatCannotBeWrittenLeavesTheProjectUnbuilt) {
    const QString path = copyDemo();
    ASSERT_TRUE(QDir().mkpath(file("demo_console_JPrm.h")));
    ASSERT_TRUE(OpenProjectFile(path));
    const Snapshot before = folder();
    N29Click();
    EXPECT_FALSE(ProjectBuilt());
    EXPECT_EQ(messagesWith(QStringLiteral("demo_console_JPrm.h")).size(), 1)
        << messages().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(ui.sink.logLines().contains(QStringLiteral(u"Сборка прервана: файлы сборки не записаны")))
        << ui.sink.logLines().join(QLatin1Char('|')).toStdString();
    // Everything else the build made (images, headers, listings) was written
    // to none of its files: the journal header is the last of them.
    const Snapshot after = folder();
    EXPECT_EQ(changed(before, after), QStringList{});
}

// A build that fails after an earlier one succeeded leaves that build's files
// as they were, byte for byte and with their times; the next good build
// writes them, and a header whose text did not change keeps its time.
TEST_F(ConsoleDemoBuildTest, AFailedBuildLeavesTheFilesOfTheLastBuild) {
    ASSERT_TRUE(buildDemo()) << messages().join(QLatin1Char('|')).toStdString();
    const Snapshot built = folder();
    for (const char* image : kImages) ASSERT_TRUE(built.files.count(QString::fromLatin1(image))) << image;
    ASSERT_TRUE(built.files.count(QStringLiteral("demo_console_TMS_RAM.h")));
    ASSERT_TRUE(built.files.count(QStringLiteral("demo_console_define.h")));

    // Damage found only at the last stage: everything before it was made anew.
    ASSERT_TRUE(QFile::remove(file("demo_console_TMS_Jrn.h")));
    ASSERT_TRUE(QDir().mkpath(file("demo_console_TMS_Jrn.h")));
    const QByteArray goodLog = readAll(file("demo_console.log"));
    const QDateTime goodLogTime = QFileInfo(file("demo_console.log")).lastModified();
    ASSERT_FALSE(goodLog.isEmpty());
    Snapshot before = folder();
    ui.sink.clear();
    N29Click();
    EXPECT_FALSE(ProjectBuilt());
    EXPECT_EQ(changed(before, folder()), QStringList{});
    // This build's compile log is kept under its own name, which the pane
    // gives (the netlist did not change, so its lines are the last build's);
    // the last good build's log stays as it was, and the pane says whose it is.
    EXPECT_EQ(readAll(file("demo_console.log")), goodLog);
    EXPECT_EQ(QFileInfo(file("demo_console.log")).lastModified(), goodLogTime);
    EXPECT_EQ(readAll(file("demo_console.log-failed")), goodLog);
    EXPECT_TRUE(ui.sink.logLines().contains(QStringLiteral(u"Типы цепей этой компиляции: ") +
                                            QDir::toNativeSeparators(file("demo_console.log-failed")) +
                                            QStringLiteral(u" (demo_console.log остался от последней удачной сборки)")))
        << ui.sink.logLines().join(QLatin1Char('|')).toStdString();
    for (const QString& f : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(f.contains(QStringLiteral(".tmp"))) << f.toStdString();

    // The next good build's log is the latest: the failed one's goes.
    ASSERT_TRUE(QDir(file("demo_console_TMS_Jrn.h")).removeRecursively());
    N29Click();
    ASSERT_TRUE(ProjectBuilt()) << messages().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(file("demo_console.log-failed")));
    const Snapshot rebuilt = folder();
    EXPECT_EQ(names(rebuilt), names(built));
    const QString header = QStringLiteral("demo_console_TMS_RAM.h");
    EXPECT_EQ(rebuilt.files.at(header), built.files.at(header));
}

// The pane calls <project>.log the last good build's only when the build
// stamp shows it as one whole build's output.
TEST_F(ConsoleDemoBuildTest, AFailedBuildCallsTheLogTheLastGoodOneOnlyWhenTheStampSaysSo) {
    enum class Log { Good, Interrupted, Folder };
    ASSERT_TRUE(buildDemo()) << messages().join(QLatin1Char('|')).toStdString();
    for (const Log log : {Log::Good, Log::Interrupted, Log::Folder}) {
        SCOPED_TRACE(int(log));
        N29Click();  // the last build good, whatever the case before left
        ASSERT_TRUE(ProjectBuilt()) << messages().join(QLatin1Char('|')).toStdString();
        if (log == Log::Interrupted) {
            // A build killed between its renames left the stamp open.
            QByteArray stamp = readAll(file("demo_console.built"));
            ASSERT_TRUE(stamp.contains("state=complete"));
            stamp.replace("state=complete", "state=incomplete");
            writeAll(file("demo_console.built"), stamp);
        }
        if (log == Log::Folder) {
            ASSERT_TRUE(QFile::remove(file("demo_console.log")));
            ASSERT_TRUE(QDir().mkpath(file("demo_console.log")));
        }
        ASSERT_TRUE(QFile::remove(file("demo_console_TMS_Jrn.h")));
        ASSERT_TRUE(QDir().mkpath(file("demo_console_TMS_Jrn.h")));
        ui.sink.clear();
        N29Click();
        EXPECT_FALSE(ProjectBuilt());
        const QString kept = QStringLiteral(u"Типы цепей этой компиляции: ") +
                             QDir::toNativeSeparators(file("demo_console.log-failed"));
        EXPECT_TRUE(ui.sink.logLines().contains(
            log == Log::Good ? kept + QStringLiteral(u" (demo_console.log остался от последней удачной сборки)") : kept))
            << ui.sink.logLines().join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(QDir(file("demo_console_TMS_Jrn.h")).removeRecursively());
        if (log == Log::Folder) ASSERT_TRUE(QDir(file("demo_console.log")).removeRecursively());
    }
}

}  // namespace
}  // namespace movra::test

namespace movra::test {
namespace {

// The events of the current-value words as the build left them: number,
// parameter code and number of values.
std::vector<std::tuple<int, int, int>> alarmEvents() {
    std::vector<std::tuple<int, int, int>> out;
    for (const TGGEventNet& g : eventTables().MassGEventNet)
        for (const TEventNet& e : g.MassGrEvent)
            if (!e.TekName.isEmpty()) out.emplace_back(e.EventNum, e.EventPrmAdr, e.CountValue);
    return out;
}

// The program's own ECO file of the console demo, as the setpoint tree's save
// writes it, builds: no line its build refuses (a special parameter the
// settings leave at 0 names no parameter and gets no line), and its
// renamings keep the alarm word's events on the parameter they read.
TEST_F(ConsoleDemoBuildTest, TheProgramsOwnEcoBuildsAndKeepsTheAlarmEvents) {
    ASSERT_TRUE(buildDemo()) << messages().join(QLatin1Char('|')).toStdString();
    const auto before = alarmEvents();
    ASSERT_FALSE(before.empty());
    for (const auto& [num, adr, count] : before) EXPECT_GT(count, 0) << num;
    const QString eco = file("demo_console.eco");
    PultTreeChanged() = true;
    ASSERT_TRUE(writeProjectEcoFileTo(eco));
    QStringList lines;
    ASSERT_TRUE(readTextLines(eco, lines));
    bool renames = false;
    for (const QString& l : lines) {
        EXPECT_FALSE(l.contains(QLatin1String("\"0\"")) && l.contains(QLatin1String("ATR"))) << l.toStdString();
        renames = renames || parseEcoLine(l).kind == EcoLine::Kind::Rename;
    }
    EXPECT_TRUE(renames);
    QStringList& members = projectFileState().ProjectFileList;
    while (members.size() < 3) members << QString();
    members[2] = QStringLiteral("demo_console.eco");
    ui.dialogs.clear();
    N29Click();
    ASSERT_TRUE(ProjectBuilt()) << messages().join(QLatin1Char('|')).toStdString() << "\n"
                                << ui.sink.logLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(alarmEvents(), before);
}

// The console settings name their parameters by the schematic's names: the
// program's own ECO file, renumbering the parameters, must build beside
// them. A reference given by a name the ECO renamed is followed to its new
// name where its ID and numbers say so (the log names the renamings), and
// reaches the same parameter as before; one the ECO's renaming does not
// explain is refused naming that renaming.
TEST_F(ConsoleDemoBuildTest, TheProgramsOwnEcoBuildsBesideTheConsoleSettingsThatNameTheOldNames) {
    const QString spo = file("demo_console_SPO.ini");
    ASSERT_TRUE(QFile::copy(QStringLiteral(MOVRA_SOURCE_DIR "/tests/fixtures/console/full_SPO.ini"), spo));
    ASSERT_TRUE(buildDemo()) << messages().join(QLatin1Char('|')).toStdString();
    const auto ufIds = [] {
        std::vector<std::int64_t> ids;
        for (const TPrmGraf& g : PrmSPOZur07().MassPrmUF)
            ids.push_back(g.Index == 0xFFFF ? -1 : std::int64_t(model().TblParam[g.Index].ID));
        return ids;
    };
    const auto before = ufIds();
    const QString eco = file("demo_console.eco");
    PultTreeChanged() = true;
    ASSERT_TRUE(writeProjectEcoFileTo(eco));
    QStringList& members = projectFileState().ProjectFileList;
    while (members.size() < 3) members << QString();
    members[2] = QStringLiteral("demo_console.eco");
    ASSERT_TRUE(SaveProject());
    PultTreeChanged() = false;
    // As the headless build and the next session find it: the settings as
    // their file holds them.
    ASSERT_TRUE(OpenProjectFile(file("demo_console.pjk")));
    ui.dialogs.clear();
    ui.sink.clear();
    N29Click();
    ASSERT_TRUE(ProjectBuilt()) << messages().join(QLatin1Char('|')).toStdString() << "\n"
                                << ui.sink.logLines().join(QLatin1Char('\n')).toStdString();
    const QStringList note = ui.sink.logLines().filter(QStringLiteral(u"именами схемы до переименований ECO файла"));
    ASSERT_EQ(note.size(), 1) << ui.sink.logLines().join(QLatin1Char('\n')).toStdString() << messages().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(note[0].startsWith(QStringLiteral(u"Файл demo_console_SPO.ini называет параметры именами схемы до "
                                                  u"переименований ECO файла demo_console.eco; ссылки взяты по их ID "
                                                  u"и номерам под новыми именами: ")))
        << note[0].toStdString();
    EXPECT_EQ(ufIds(), before);

    // A reference whose ID is another parameter's: the renaming does not
    // explain it, and the refusal says what the ECO renamed.
    QByteArray bytes = readAll(spo);
    const QByteArray from = "ID_1=102\r\nInGrp_1=1\r\nInOfGrp_1=2\r\nNameSym_1=UST2";
    ASSERT_TRUE(bytes.contains(from));
    bytes.replace(from, "ID_1=101\r\nInGrp_1=1\r\nInOfGrp_1=1\r\nNameSym_1=UST2");
    writeAll(spo, bytes);
    ASSERT_TRUE(OpenProjectFile(file("demo_console.pjk")));
    ui.sink.clear();
    N29Click();
    EXPECT_FALSE(ProjectBuilt());
    const QStringList refused = ui.sink.logLines().filter(QStringLiteral("NameSym_1, ID_1"));
    ASSERT_FALSE(refused.isEmpty()) << ui.sink.logLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(refused[0].contains(QStringLiteral(u"; ECO файл demo_console.eco переименовал UST2 в ")))
        << refused[0].toStdString();
}

// The program's renumbering of journal parameters, each renaming with the
// record of its journal parameter (description, IDJRN, IDPRM), is followed
// by that record as a parameters' renumbering is by the ID: taken in for its
// first renamings only (the journal parameters under the program's
// temporary names), the rest applies; with a value the file sets taken in
// too, the verdict is a partial take-in naming what the schematic lacks; a
// whole take-in is told as taken in.
TEST_F(ConsoleDemoBuildTest, AJournalParameterRenumberingTakenInIsFollowedByItsRecord) {
    const QString pjk = copyDemo();
    // Two journal parameters under names the numbering changes: JPRM3 and
    // JPRM5 become JPRM1 and JPRM2.
    const QString netPath = file("demo_console.net");
    QString net = fromCp1251(readAll(netPath));
    net.replace(QStringLiteral("\"JPRM1\""), QStringLiteral("\"JPRM3\""));
    net.insert(net.indexOf(QStringLiteral("  (compInst \"ATR1\"")),
               QStringLiteral("  (compInst \"JPRM5\"\r\n    (compRef \"JPRM5\")\r\n    (originalName \"JPRM\")\r\n"
                              "    (compValue \"Current\")\r\n    (attr \"IDJRN\" \"1\" (isVisible False))\r\n"
                              "    (attr \"IDPRM\" \"2\" (isVisible False))\r\n    (attr \"K\" \"1\" (isVisible False))\r\n  )\r\n"));
    net.replace(QStringLiteral("(node \"JPRM3\" \"1\")"), QStringLiteral("(node \"JPRM3\" \"1\")\r\n    (node \"JPRM5\" \"1\")"));
    writeAll(netPath, toCp1251(net));
    ASSERT_TRUE(OpenProjectFile(pjk));
    N29Click();
    ASSERT_TRUE(ProjectBuilt()) << messages().join(QLatin1Char('|')).toStdString();

    const QString eco = file("demo_console.eco");
    QStringList lines;
    const auto writeEco = [&] {
        ASSERT_TRUE(writeProjectEcoFileTo(eco));
        ASSERT_TRUE(readTextLines(eco, lines));
    };
    // The schematic takes lines in as its editor does: a renaming renames
    // the component, its reference and its pins; K is set on the component.
    const auto takeIn = [&](const QString& from, const QStringList& take) {
        QString held = from;
        for (const QString& l : take) {
            const EcoLine e = parseEcoLine(l);
            if (e.kind == EcoLine::Kind::Attribute) {
                const QString block = QStringLiteral("(compInst \"%1\"").arg(e.fields[0]);
                const qsizetype at = held.indexOf(QStringLiteral("(attr \"K\" \"1\""), held.indexOf(block));
                held.replace(at, 14, QStringLiteral("(attr \"K\" \"%1\"").arg(e.fields[2]));
                continue;
            }
            for (const char* form : {"(compInst \"%1\"", "(compRef \"%1\")", "(node \"%1\" "})
                held.replace(QString::fromLatin1(form).arg(e.fields[0]), QString::fromLatin1(form).arg(e.fields[1]));
        }
        writeAll(netPath, toCp1251(held));
        return held;
    };
    // The demo's parameters are renumbered too: the schematic has taken
    // that in first, so the file renumbers only the journal parameters.
    writeEco();
    QStringList renames, others;
    for (const QString& l : lines)
        if (parseEcoLine(l).kind == EcoLine::Kind::Rename && !l.contains(QLatin1String("JPRM"))) others << l;
    net = takeIn(net, others);
    N29Click();
    ASSERT_TRUE(ProjectBuilt()) << messages().join(QLatin1Char('|')).toStdString();
    // And one edit of a journal parameter.
    for (TJrnPrm& p : model().TblJrnPrm)
        if (p.FullName == QStringLiteral("Current")) p.K = 2.5f;
    writeEco();
    QString edit;
    for (const QString& l : lines) {
        if (parseEcoLine(l).kind == EcoLine::Kind::Rename) renames << l;
        if (parseEcoLine(l).kind == EcoLine::Kind::Attribute) edit = l;
    }
    ASSERT_EQ(renames, (QStringList{QStringLiteral("RefdesChange \"JPRM3\" \"JPRM60003\""),
                                    QStringLiteral("RefdesChange \"JPRM5\" \"JPRM60005\""),
                                    QStringLiteral("RefdesChange \"JPRM60003\" \"JPRM1\""),
                                    QStringLiteral("RefdesChange \"JPRM60005\" \"JPRM2\"")}))
        << lines.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(edit.startsWith(QStringLiteral("CompAttrModify \"JPRM2\" \"K\""))) << edit.toStdString();
    QStringList& members = projectFileState().ProjectFileList;
    while (members.size() < 3) members << QString();
    members[2] = QStringLiteral("demo_console.eco");
    const auto build = [&] {
        ui.dialogs.clear();
        ui.sink.clear();
        N29Click();
        return ProjectBuilt();
    };
    const auto names = [] {
        QStringList out;
        for (const TJrnPrm& p : model().TblJrnPrm) out << p.Name + QLatin1Char(' ') + p.FullName;
        return out;
    };
    const QStringList numbered{QStringLiteral("JPRM1 Сумма при пуске"), QStringLiteral("JPRM2 Current")};

    // The first renamings taken in: the journal parameters are JPRM60003
    // and JPRM60005; the file renames them on to their numbers.
    takeIn(net, {renames[0], renames[1]});
    ASSERT_TRUE(build()) << messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(names(), numbered);
    EXPECT_FLOAT_EQ(model().TblJrnPrm[1].K, 2.5f);
    // The log says what happened: the schematic gave the first names, and
    // the file's first renamings change nothing.
    const QString logged = ui.sink.logLines().join(QLatin1Char('\n'));
    EXPECT_TRUE(logged.contains(QStringLiteral(u"строка %1: компонента JPRM3 в схеме нет; «Сумма при пуске» (IDJRN 1, "
                                               u"IDPRM 1) в схеме уже называется JPRM60003, как его называет эта строка "
                                               u"(схема приняла это переименование): строка ничего не меняет")
                                    .arg(lines.indexOf(renames[0]) + 1)))
        << logged.toStdString();
    EXPECT_FALSE(logged.contains(QStringLiteral(u"переименование применено к нему"))) << logged.toStdString();

    // The same with the edit taken in: the file's value is the schematic's.
    takeIn(net, {renames[0], renames[1], edit});
    ASSERT_TRUE(build()) << messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(names(), numbered);

    // One journal parameter's renamings taken in whole, the other's not:
    // not taken in, or its old name given back, nothing tells; the other's
    // renamings are named as such, to be asked about, never applied unasked.
    takeIn(net, {renames[0], renames[2]});
    EXPECT_FALSE(build());
    QString said = messages().join(QLatin1Char('|'));
    EXPECT_TRUE(said.contains(QStringLiteral(u"схема уже приняла этот ECO файл"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral(u"«RefdesChange \"JPRM5\" \"JPRM60005\"» (переименование «Current» (JPRM5) "
                                             u"в JPRM2) (в схеме прежнее имя")))
        << said.toStdString();

    // Whole: told as taken in.
    takeIn(net, renames + QStringList{edit});
    EXPECT_FALSE(build());
    said = messages().join(QLatin1Char('|'));
    EXPECT_TRUE(said.contains(QStringLiteral(u"схема уже приняла"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral(u"Все его изменения уже в схеме"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral(u"написаны для других компонентов"))) << said.toStdString();

    // Nothing taken in; the schematic renamed a journal parameter itself and
    // changed the edited value: the offer to drop the changed line says the
    // renaming that stays reaches it by what its record matched (a journal
    // parameter has no ID).
    takeIn(net, {QStringLiteral("RefdesChange \"JPRM5\" \"JPRM9\""), QStringLiteral("CompAttrModify \"JPRM9\" \"K\" \"3\"")});
    EXPECT_FALSE(build());
    said = messages().join(QLatin1Char('|'));
    EXPECT_TRUE(said.contains(QStringLiteral(u"после записи файла назвала JPRM9 (те же описание и номера: «Current» (")))
        << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral(u"(тот же ID)"))) << said.toStdString();

    // The renamings alone, one chain taken in whole and the other renamed
    // by the schematic to a name of its own: the schematic's name stays,
    // said as such, with the way to write the file again.
    QStringList renamesOnly = lines;
    const qsizetype e = renamesOnly.indexOf(edit);
    ASSERT_GT(e, 0);
    renamesOnly.removeAt(e);
    if (renamesOnly[e - 1].startsWith(QStringLiteral(";# was"))) renamesOnly.removeAt(e - 1);
    ASSERT_TRUE(writeTextLines(eco, renamesOnly));
    takeIn(net, {renames[0], renames[2], renames[1], QStringLiteral("RefdesChange \"JPRM60005\" \"JPRM9\"")});
    EXPECT_FALSE(build());
    said = messages().join(QLatin1Char('|'));
    EXPECT_TRUE(said.contains(QStringLiteral(u"где схема после записи файла сама переименовала или удалила компонент")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral(u"ответьте «OK» на вопрос сборки"))) << said.toStdString();
}

// A group's element kind set in the setpoint tree ("Группа журналов (JRN)")
// is written into the ECO file, read back by the build through it, and read
// back from the netlist once the schematic takes the FLAGS line in. A group
// that holds journal records is "Журнал" whatever its FLAGS say: the editor
// refuses another kind, and a FLAGS the link overrides is named in the log.
TEST_F(ConsoleDemoBuildTest, ASetpointTreeKindChangeIsWrittenAndReadBack) {
    ASSERT_TRUE(buildDemo()) << messages().join(QLatin1Char('|')).toStdString();
    const auto position = [](int gr) {
        const auto& groups = model().TblGroup;
        for (std::size_t i = 0; i < groups.size(); ++i)
            if (!groups[i].IsMenu && groups[i].Gr == gr) return int(i);
        return -1;
    };
    const auto groupFlags = [&](int gr) {
        const int g = position(gr);
        return g < 0 ? -1 : int(model().TblGroup[std::size_t(g)].Flags);
    };
    const int journalGroup = makeFlags(7, pultkind::JournalGroup);
    // GRP2 holds the journal record JRN1.
    ASSERT_EQ(flagsKind(groupFlags(2)), pultkind::Journal);
    EXPECT_TRUE(pultKindRefusal(position(2), journalGroup).contains(QStringLiteral(u"содержит журнальные записи")));
    EXPECT_TRUE(pultKindRefusal(position(2), makeFlags(3, pultkind::Journal)).isEmpty());
    EXPECT_TRUE(pultKindRefusal(position(1), journalGroup).isEmpty());

    ASSERT_NE(groupFlags(1), journalGroup);
    model().TblGroup[std::size_t(position(1))].Flags = std::uint8_t(journalGroup);
    PultTreeChanged() = true;
    const QString eco = file("demo_console.eco");
    ASSERT_TRUE(writeProjectEcoFileTo(eco));
    PultTreeChanged() = false;  // written, as the tree's save leaves it
    QStringList lines;
    ASSERT_TRUE(readTextLines(eco, lines));
    const QString flagsLine = QStringLiteral("\"GRP1\" \"FLAGS\" \"%1\"").arg(journalGroup);
    EXPECT_EQ(lines.filter(flagsLine).size(), 1) << lines.join(QLatin1Char('\n')).toStdString();

    QStringList& members = projectFileState().ProjectFileList;
    while (members.size() < 3) members << QString();
    members[2] = QStringLiteral("demo_console.eco");
    ui.dialogs.clear();
    N29Click();
    ASSERT_TRUE(ProjectBuilt()) << messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(groupFlags(1), journalGroup);

    // The schematic takes the FLAGS line in (and GRP2 gets one by hand); the
    // ECO is excluded.
    members[2].clear();
    QByteArray net = readAll(file("demo_console.net"));
    for (const auto& [inst, flags] : {std::pair<QByteArray, int>{"GRP1", journalGroup}, {"GRP2", journalGroup}}) {
        const qsizetype at = net.indexOf("(compInst \"" + inst + "\"");
        ASSERT_GE(at, 0);
        const qsizetype close = net.indexOf("\r\n  )", at);
        ASSERT_GT(close, at);
        net.insert(close, "\r\n    (attr \"FLAGS\" \"" + QByteArray::number(flags) + "\" (isVisible False))");
    }
    writeAll(file("demo_console.net"), net);
    ui.dialogs.clear();
    ui.sink.clear();
    N29Click();
    ASSERT_TRUE(ProjectBuilt()) << messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(groupFlags(1), journalGroup);
    EXPECT_EQ(flagsKind(groupFlags(2)), pultkind::Journal);
    const QString logged = ui.sink.logLines().join(QLatin1Char('\n'));
    EXPECT_TRUE(logged.contains(QStringLiteral(u"Группа GRP2: вид 4 из атрибута FLAGS = \"%1\" заменен видом 3 "
                                               u"(«Журнал»)")
                                    .arg(journalGroup)))
        << logged.toStdString();
    EXPECT_FALSE(logged.contains(QStringLiteral(u"Группа GRP1: вид"))) << logged.toStdString();
}


// The schematic's renaming of components, as it takes a renaming in: the
// component, its references and its pins.
QByteArray renamedInNetlist(QByteArray net, const QByteArray& from, const QByteArray& to) {
    net.replace("(compInst \"" + from + "\"", "(compInst \"" + to + "\"");
    net.replace("(compRef \"" + from + "\")", "(compRef \"" + to + "\")");
    net.replace("(node \"" + from + "\" ", "(node \"" + to + "\" ");
    return net;
}
QByteArray groupsSwapped(QByteArray net) {
    net = renamedInNetlist(net, "GRP1", "GRPX");
    net = renamedInNetlist(net, "GRP2", "GRP1");
    return renamedInNetlist(net, "GRPX", "GRP2");
}
// The schematic adds a group GRP3, by default a copy of GRP1 («Уставки», NUM 1).
QByteArray groupCopied(QByteArray net, const QByteArray& value = "\xd3\xf1\xf2\xe0\xe2\xea\xe8",
                       const QByteArray& num = "1") {
    const QByteArray eol = net.contains("\r\n") ? "\r\n" : "\n";
    net.replace("  (compInst \"GRP2\"", "  (compInst \"GRP3\"" + eol + "    (compRef \"GRP3\")" + eol +
                                           "    (originalName \"GRP\")" + eol +
                                           "    (compValue \"" + value + "\")" + eol + "    (attr \"NUM\" \"" + num +
                                           "\" (isVisible False))" + eol + "  )" + eol +
                                           "  (compInst \"GRP2\"");
    net.replace("  (net \"TXT_GRP2\"", "  (net \"TXT_GRP3\"" + eol + "    (node \"GRP3\" \"2\")" + eol + "  )" + eol +
                                          "  (net \"TXT_GRP2\"");
    return net;
}

// A setpoint-tree line is written for its group as the group is (its
// description and NUM, in the record the schematic skips), not for the name
// the group has: a schematic that swaps the names of two groups, with or
// without taking the file in first, does not move the edit onto the other
// group. A group the schematic no longer has is named, not guessed; a line
// of an earlier version's file, which records nothing of the group, is
// applied by name in a plain build but not offered for rewriting once the
// schematic has taken the file in.
TEST_F(ConsoleDemoBuildTest, ATreeLineStaysOnTheGroupItWasWrittenFor) {
    ASSERT_TRUE(buildDemo()) << messages().join(QLatin1Char('|')).toStdString();
    const auto flagsOf = [](const QString& name) {
        for (const TGroup& g : model().TblGroup)
            if (!g.IsMenu && g.Name == name) return int(g.Flags);
        return -1;
    };
    const QString setpoints = QStringLiteral(u"Уставки"), current = QStringLiteral(u"Текущие");
    const int journalGroup = makeFlags(7, pultkind::JournalGroup);
    for (TGroup& g : model().TblGroup)
        if (!g.IsMenu && g.Name == setpoints) g.Flags = std::uint8_t(journalGroup);
    PultTreeChanged() = true;
    const QString eco = file("demo_console.eco");
    ASSERT_TRUE(writeProjectEcoFileTo(eco));
    PultTreeChanged() = false;
    QStringList written;
    ASSERT_TRUE(readTextLines(eco, written));
    // GRP1 of the demo: «Уставки», NUM 1, no FLAGS.
    const QString record = QStringLiteral(u";# was \"GRP1\" \"FLAGS\" \"VALUE\" \"Уставки\" \"NUM\" \"1\"");
    const QString flagsLine = QStringLiteral("CompAttrAdd \"GRP1\" \"FLAGS\" \"%1\"").arg(journalGroup);
    const qsizetype at = written.indexOf(flagsLine);
    ASSERT_GT(at, 0) << written.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(written.at(at - 1), record);
    QStringList oldFile = written;  // as an earlier version wrote it
    oldFile[at - 1] = QStringLiteral(";# was \"GRP1\" \"FLAGS\"");
    // The schematic takes in every line but the FLAGS line and its record.
    const auto takenInButFlags = [&](QByteArray net) {
        for (const QString& l : written) {
            const EcoLine line = parseEcoLine(l);
            if (line.kind == EcoLine::Kind::Rename)
                net = renamedInNetlist(net, line.fields[0].toLatin1(), line.fields[1].toLatin1());
            else if (line.kind == EcoLine::Kind::Attribute) EXPECT_EQ(l, flagsLine);
        }
        return net;
    };
    const QByteArray net = readAll(file("demo_console.net"));
    QStringList& members = projectFileState().ProjectFileList;
    while (members.size() < 3) members << QString();
    members[2] = QStringLiteral("demo_console.eco");

    enum class Ends { Built, Refused };
    struct Case {
        const char* name;
        QByteArray net;
        const QStringList* file;
        bool okAtOffer;
        Ends ends;
        QString said;  // part of a message, or of the log when built
    };
    const Case cases[] = {
        {"names swapped, nothing taken in", groupsSwapped(net), &written, false, Ends::Built,
         QStringLiteral(u"написана для «Уставки» (NUM 1), а GRP1 в схеме — «Текущие» (NUM 2); этот компонент теперь "
                        u"называется GRP2: строка применена к нему")},
        {"names swapped after a partial take-in, OK at the offer", groupsSwapped(takenInButFlags(net)), &written, true,
         Ends::Built, QStringLiteral(u"CompAttrAdd \"GRP1\" \"FLAGS\" \"%1\" → CompAttrAdd \"GRP2\" \"FLAGS\"").arg(journalGroup)},
        {"group renamed and redescribed", groupsSwapped(net).replace("(compValue \"\xd3\xf1\xf2\xe0\xe2\xea\xe8\")",
                                                                     "(compValue \"\xd3\xf1\xf2\xe0\xe2\xea\xe8 2\")"),
         &written, false, Ends::Refused,
         QStringLiteral(u"написана для «Уставки» (NUM 1), а GRP1 в схеме — «Текущие» (NUM 2); компонента с этим "
                        u"описанием и номерами в схеме нет")},
        {"old record, nothing taken in", net, &oldFile, false, Ends::Built, QString()},
        {"old record, names swapped after a partial take-in", groupsSwapped(takenInButFlags(net)), &oldFile, true,
         Ends::Refused,
         QStringLiteral(u"строка %1 «%2»: для какого компонента она написана, в файле не записано").arg(at + 1).arg(flagsLine)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(file("demo_console.net"), c.net);
        ASSERT_TRUE(writeTextLines(eco, *c.file));
        const QByteArray before = readAll(eco);
        ui.dialogs.clear();
        ui.sink.clear();
        // OK at the offer, and OK at the question that follows it: the
        // schematic took the other lines in, the FLAGS line holds the value
        // it recorded (no FLAGS), so whether it was set back is the user's
        // to say.
        if (c.okAtOffer) {
            ui.dialogs.queue(id::Ok);
            ui.dialogs.queue(id::Ok);
        }
        N29Click();
        const QString said = messages().join(QLatin1Char('|')) + ui.sink.logLines().join(QLatin1Char('|'));
        EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
        if (c.ends == Ends::Refused) {
            EXPECT_FALSE(ProjectBuilt());
            EXPECT_EQ(readAll(eco), before);
            EXPECT_FALSE(said.contains(QStringLiteral(u"сборка применит их"))) << said.toStdString();
            continue;
        }
        ASSERT_TRUE(ProjectBuilt()) << said.toStdString();
        if (c.okAtOffer)
            EXPECT_TRUE(said.contains(QStringLiteral(u"в схеме прежнее значение, как при записи файла, в строках (1):\n"
                                                     u"строка %1: %2").arg(at + 1).arg(flagsLine)))
                << said.toStdString();
        EXPECT_EQ(flagsOf(setpoints), journalGroup);
        EXPECT_EQ(flagsKind(flagsOf(current)), pultkind::Journal);
    }

    // Two groups that fit the record only because the schematic gave both
    // its NUM, or a line whose group is gone beside two groups sharing a
    // NUM: the build refuses such a netlist on its own, so no line is
    // offered for dropping; the duplicate is named, the file kept.
    const QByteArray redescribed = groupsSwapped(net).replace("(compValue \"\xd3\xf1\xf2\xe0\xe2\xea\xe8\")",
                                                              "(compValue \"\xd3\xf1\xf2\xe0\xe2\xea\xe8 2\")");
    const struct {
        const char* name;
        QByteArray net;
        QString said;
        QString undecided;  // the line the duplicate leaves undecided, if any
    } duplicates[] = {
        {"a copy of the group", groupCopied(net),
         QStringLiteral(u"Группы GRP1 и GRP3 имеют одинаковый порядковый номер NUM = 1 (в схеме)"),
         QStringLiteral(u"строка %1: %2").arg(at + 1).arg(flagsLine)},
        {"the line's group gone, another pair sharing a NUM", groupCopied(redescribed, "Xy", "2"),
         QStringLiteral(u"Группы GRP3 и GRP1 имеют одинаковый порядковый номер NUM = 2 (в схеме)"), QString()},
    };
    for (const auto& c : duplicates) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.net, net);
        writeAll(file("demo_console.net"), c.net);
        ASSERT_TRUE(writeTextLines(eco, written));
        const Snapshot before = folder();
        ui.dialogs.clear();
        ui.sink.clear();
        ui.dialogs.queue(id::Ok);  // were the drop offered, it would be taken
        N29Click();
        const QString said = messages().join(QLatin1Char('|'));
        EXPECT_FALSE(ProjectBuilt());
        EXPECT_TRUE(changed(before, folder()).isEmpty()) << changed(before, folder()).join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral(u"Записать ECO файл заново"))) << said.toStdString();
        EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
        EXPECT_TRUE(said.contains(c.undecided)) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral(u"не изменен"))) << said.toStdString();
    }
}

// The NUM lines of a setpoint-tree save are those the dragged order needs
// and no more: a group whose place among its siblings the user left keeps
// the schematic's NUM and gets no line (the schematic may renumber it later),
// and the build of the file gives the order the tree was saved in. The demo's
// MGRP1 (NUM 1) holds GRP1 «Уставки» (NUM 1) and GRP2 «Текущие» (NUM 2); a
// third child GRP3 «Резерв» (NUM 3) is added for the reversal.
TEST_F(ConsoleDemoBuildTest, ATreeSaveWritesNumLinesOnlyForTheGroupsTheDragMoved) {
    ASSERT_TRUE(OpenProjectFile(copyDemo()));
    QByteArray net = readAll(file("demo_console.net"));
    const QByteArray eol = net.contains("\r\n") ? "\r\n" : "\n";
    net = groupCopied(net, "\xd0\xe5\xe7\xe5\xf0\xe2", "3");  // «Резерв»
    net.replace("    (node \"GRP2\" \"1\")", "    (node \"GRP2\" \"1\")" + eol + "    (node \"GRP3\" \"1\")");
    // UST8 goes into group 3, which a group needs to be built.
    const qsizetype ust8 = net.indexOf("(compInst \"UST8\"");
    ASSERT_GE(ust8, 0);
    const QByteArray group1 = "(attr \"IDGR\" \"1\"";
    net.replace(net.indexOf(group1, ust8), group1.size(), "(attr \"IDGR\" \"3\"");
    const QString setpoints = QStringLiteral(u"Уставки"), current = QStringLiteral(u"Текущие"),
                  reserve = QStringLiteral(u"Резерв");
    const auto wasLine = [](const char* comp, const QString& value, int num) {
        return QStringLiteral(u";# was \"%1\" \"NUM\" \"%2\" \"VALUE\" \"%3\" \"NUM\" \"%2\"")
            .arg(QLatin1String(comp)).arg(num).arg(value);
    };
    const struct {
        const char* name;
        QStringList order;     // MGRP1's children after the drags
        QStringList numLines;  // worked out by hand
    } cases[] = {
        {"no change", {setpoints, current, reserve}, {}},
        // GRP2 dragged onto GRP1: GRP2, GRP1, GRP3. Kept in order are GRP2
        // and GRP3 (GRP1 between them would find no NUM free between 2 and
        // 3: two lines), or GRP1 and GRP3, with GRP2 just below 1: one line.
        {"one drag back", {current, setpoints, reserve},
         {wasLine("GRP2", current, 2), QStringLiteral("CompAttrModify \"GRP2\" \"NUM\" \"0\"")}},
        // GRP1 dragged onto GRP3: GRP2, GRP3, GRP1: only GRP1 moves, after 3.
        {"one drag forward", {current, reserve, setpoints},
         {wasLine("GRP1", setpoints, 1), QStringLiteral("CompAttrModify \"GRP1\" \"NUM\" \"4\"")}},
        // Reversed: GRP3 keeps 3, GRP2 and GRP1 follow it as 4 and 5.
        {"reversed", {reserve, current, setpoints},
         {wasLine("GRP2", current, 2), QStringLiteral("CompAttrModify \"GRP2\" \"NUM\" \"4\""),
          wasLine("GRP1", setpoints, 1), QStringLiteral("CompAttrModify \"GRP1\" \"NUM\" \"5\"")}},
    };
    const QString eco = file("demo_console.eco");
    const QString pjk = file("demo_console.pjk");
    const QByteArray project = readAll(pjk);
    // The children of the first megagroup, in the tree the program builds.
    const auto children = [] {
        std::vector<PultTreeNode> roots;
        EXPECT_TRUE(BuildPultTree(roots));
        QStringList out;
        for (const PultTreeNode& r : roots)
            for (const PultTreeNode& c : r.children)
                if (c.stateIndex == -1) out << model().TblGroup[std::size_t(c.imageIndex)].Name;
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(file("demo_console.net"), net);
        writeAll(pjk, project);
        QFile::remove(eco);
        resetBuiltProject();
        ASSERT_TRUE(OpenProjectFile(pjk));
        ui.dialogs.clear();
        N29Click();
        ASSERT_TRUE(ProjectBuilt()) << (messages() + ui.sink.logLines()).join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(children(), (QStringList{setpoints, current, reserve}));
        // The tree's save, as the window walks its nodes after the drags.
        std::vector<PultTreeNode> roots;
        ASSERT_TRUE(BuildPultTree(roots));
        std::vector<int> walk;
        for (const PultTreeNode& r : roots) {
            walk.push_back(r.imageIndex);
            for (const QString& name : c.order)
                for (const PultTreeNode& ch : r.children)
                    if (ch.stateIndex == -1 && model().TblGroup[std::size_t(ch.imageIndex)].Name == name)
                        walk.push_back(ch.imageIndex);
        }
        SavePultTreeOrder(walk);
        ASSERT_EQ(children(), c.order);
        PultTreeChanged() = true;
        ASSERT_TRUE(writeProjectEcoFileTo(eco));
        PultTreeChanged() = false;
        QStringList written, nums;
        ASSERT_TRUE(readTextLines(eco, written));
        for (qsizetype k = 0; k < written.size(); ++k) {
            const EcoLine l = parseEcoLine(written[k]);
            if (l.kind == EcoLine::Kind::Attribute && l.fields.value(0).startsWith(QLatin1String("GRP")) &&
                l.fields.value(1) == QLatin1String("NUM"))
                nums << written[k - 1] << written[k];
        }
        EXPECT_EQ(nums, c.numLines) << written.join(QLatin1Char('\n')).toStdString();
        // Built with the file, the tree has the order it was saved in.
        writeAll(pjk, project + "demo_console.eco\r\n");
        ASSERT_TRUE(OpenProjectFile(pjk));
        ui.dialogs.clear();
        N29Click();
        ASSERT_TRUE(ProjectBuilt()) << messages().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(children(), c.order);
    }
}

// A function block's NUM line (the function order) is written for the block
// as it is: its function, its NUM and the nets on its pins, in the record
// the schematic skips. A schematic that swaps two blocks' names does not
// move the call numbers onto the other block; a block the schematic no
// longer has is named, the build refused; a line without the record (an
// earlier version's file) reads by name as it always did. The demo's U1 is
// ADD (NUM 0; pins 1, 2, 3 on N_SPEED_REF, N_OFFSET, N_SUM), U2 is CMP_GT
// (NUM 1; N_SUM, N_FRM, N_GT).
TEST_F(ConsoleDemoBuildTest, ABlockNumberLineStaysOnTheBlockItWasWrittenFor) {
    ASSERT_TRUE(buildDemo()) << messages().join(QLatin1Char('|')).toStdString();
    // The call number of the block of function `proto`.
    const auto callOf = [](const char* proto) {
        const auto& order = funcOrder().ListFuncNum;
        const auto& comps = netlist().TblOpisComponentAll;
        for (std::size_t i = 0; i < order.size(); ++i)
            if (order[i] >= 0 && comps[std::size_t(order[i])].originalName.text() == QLatin1String(proto)) return int(i);
        return -1;
    };
    ASSERT_EQ(callOf("ADD"), 0);
    ASSERT_EQ(callOf("CMP_GT"), 1);
    auto& order = funcOrder().ListFuncNum;
    std::swap(order[0], order[1]);
    const QString eco = file("demo_console.eco");
    ASSERT_TRUE(writeProjectEcoFileTo(eco));
    QStringList written;
    ASSERT_TRUE(readTextLines(eco, written));
    // In call order: U2 first.
    const QStringList lines{
        QStringLiteral(";# was \"U2\" \"NUM\" \"1\" \"ORIGINALNAME\" \"CMP_GT\" \"NUM\" \"1\" \"NET1\" \"N_SUM\" "
                       "\"NET2\" \"N_FRM\" \"NET3\" \"N_GT\""),
        QStringLiteral("CompAttrModify \"U2\" \"NUM\" \"0\""),
        QStringLiteral(";# was \"U1\" \"NUM\" \"0\" \"ORIGINALNAME\" \"ADD\" \"NUM\" \"0\" \"NET1\" \"N_SPEED_REF\" "
                       "\"NET2\" \"N_OFFSET\" \"NET3\" \"N_SUM\""),
        QStringLiteral("CompAttrModify \"U1\" \"NUM\" \"1\""),
    };
    const qsizetype at = written.indexOf(lines[0]);
    ASSERT_GE(at, 0) << written.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(written.mid(at, 4), lines);
    QStringList oldFile = written;  // as an earlier version wrote it
    oldFile[at] = QStringLiteral(";# was \"U2\" \"NUM\" \"1\"");
    oldFile[at + 2] = QStringLiteral(";# was \"U1\" \"NUM\" \"0\"");

    const QByteArray net = readAll(file("demo_console.net"));
    const auto swapped = [](QByteArray n) {
        n = renamedInNetlist(n, "U1", "UX");
        n = renamedInNetlist(n, "U2", "U1");
        return renamedInNetlist(n, "UX", "U2");
    };
    // The function order alone, as an earlier version wrote it.
    const QStringList oldNumbers{QStringLiteral(";# Movra ECO"), oldFile[at], oldFile[at + 1], oldFile[at + 2],
                                 oldFile[at + 3], QStringLiteral(";# end")};
    // The same with a line the schematic does not hold.
    QStringList oldNumbersAndMore = oldNumbers;
    oldNumbersAndMore.insert(oldNumbersAndMore.size() - 1, QStringLiteral("CompAttrModify \"U2\" \"COMMENT\" \"x\""));
    // The schematic renames a net on ADD's pin 2: ADD is still U1.
    QByteArray netRenamed = net;
    netRenamed.replace("\"N_OFFSET\"", "\"N_OFFS\"");
    ASSERT_NE(netRenamed, net);
    // Two ADD blocks whose names the schematic swapped, and a net renamed:
    // the named one is ADD but on none of the recorded nets, the other
    // keeps two of them. Which is meant, nothing tells.
    QByteArray twoAdds = swapped(netRenamed);
    twoAdds.replace("(originalName \"CMP_GT\")", "(originalName \"ADD\")");
    // The schematic puts a NOT block in place of ADD: the same name and nets.
    QByteArray replaced = net;
    replaced.replace("(originalName \"ADD\")", "(originalName \"SUB\")");
    ASSERT_NE(replaced, net);
    // The call numbers the schematic holds: taken in, then U1 moved to 11.
    const auto numbered = [](QByteArray n, const QByteArray& u1, const QByteArray& u2) {
        for (const auto& [comp, num] : {std::pair{QByteArray("U1"), u1}, std::pair{QByteArray("U2"), u2}}) {
            const qsizetype from = n.indexOf("(attr \"NUM\" \"", n.indexOf("(compInst \"" + comp + "\"")) + 13;
            n.replace(from, n.indexOf('"', from) - from, num);
        }
        return n;
    };
    const QByteArray movedAfter = numbered(net, "11", "0");
    // An even older file: no value recorded for the lines.
    const QStringList noRecord{QStringLiteral(";# Movra ECO"), oldFile[at + 1], oldFile[at + 3], QStringLiteral(";# end")};
    QStringList& members = projectFileState().ProjectFileList;
    while (members.size() < 3) members << QString();
    members[2] = QStringLiteral("demo_console.eco");
    const struct {
        const char* name;
        QByteArray net;
        const QStringList* file;
        int add, cmp;   // the call numbers built, -1: refused
        QString said;   // part of the refusal
        QString notSaid = QStringLiteral("\x01");
    } cases[] = {
        {"as written", net, &written, 1, 0, QString()},
        {"names swapped", swapped(net), &written, 1, 0, QString()},
        {"old record, as written: by name", net, &oldFile, 1, 0, QString()},
        // Without the record nothing tells the swap from a schematic that
        // took the NUM lines in and not the file's renamings: the renamings
        // are asked about, never applied unasked, and the call numbers are
        // not put on the other block with success told.
        {"old record, names swapped: undecidable", swapped(net), &oldFile, -1, -1,
         QStringLiteral(u"схема держит значения (или имена), которые строки заменяли при записи файла, хотя приняла "
                        u"другие строки этого файла")},
        {"a net renamed on the block's pin: kept on it, told", netRenamed, &written, 1, 0,
         QStringLiteral(u"а U1 в схеме — блок ADD (NUM 0, вывод 1 на цепи N_SPEED_REF, вывод 2 на цепи N_OFFS, вывод 3 "
                        u"на цепи N_SUM); цепи схема могла переименовать")},
        {"two blocks of the function, a net renamed: both named", twoAdds, &written, -1, -1,
         QStringLiteral(u"U1 — блок ADD (NUM 1, вывод 1 на цепи N_SUM, вывод 2 на цепи N_FRM, вывод 3 на цепи N_GT), "
                        u"U2 — блок ADD (NUM 0, вывод 1 на цепи N_SPEED_REF, вывод 2 на цепи N_OFFS, вывод 3 на цепи "
                        u"N_SUM); какой из них имелся в виду, не узнать")},
        {"old numbers only, as written: built", net, &oldNumbers, 1, 0, QString()},
        // Taken in (U2 holds the file's number), then the schematic moved U1:
        // neither the file's number nor the recorded one.
        {"old numbers only, taken in, then a block moved: refused, all named", movedAfter, &oldNumbers, -1, -1,
         QStringLiteral(u"«CompAttrModify \"U1\" \"NUM\" \"1\"»: схема изменила NUM компонента U1 после того, как "
                        u"файл был записан: в файле «1», в схеме «11» (при записи файла в схеме было «0»)")},
        // No record of the blocks' functions: a take-in and then a move, a
        // swap of the blocks' names with a move, or no take-in at all look
        // alike; by name the order could land on the other blocks unsaid.
        {"no values recorded, taken in, then a block moved: refused, named", movedAfter, &noRecord, -1, -1,
         QStringLiteral(u"Файл demo_console.eco: номера функций в строках (2 «CompAttrModify \"U2\" \"NUM\" \"0\"») в "
                        u"схеме уже такие, как он задает, а в строках (3 «CompAttrModify \"U1\" \"NUM\" \"1\"»: в "
                        u"файле «1», в схеме «11») — нет. Без записи о функции блока")},
        {"no values recorded, names swapped, a block moved: refused", numbered(swapped(net), "11", "0"), &noRecord, -1,
         -1,
         QStringLiteral(u"Проверьте порядок функций в схеме, удалите из файла эти строки и задайте порядок в "
                        u"программе заново")},
        // Each number is then as the schematic holds it by name: a swap and
        // a take-in look alike, and building would lose the order unsaid.
        {"old numbers only, names swapped: said, not built", swapped(net), &oldNumbers, -1, -1,
         QStringLiteral(u"перестановку имен блоков от принятия файла не отличить")},
        // Other lines beside them change nothing of that: refused too, the
        // numbering lines named for deletion (the build is the same without them).
        {"old numbers beside another line, names swapped: said, not built", swapped(net), &oldNumbersAndMore, -1, -1,
         QStringLiteral(u"перестановку имен блоков от принятия файла не отличить, и собранный так проект мог бы молча "
                        u"потерять заданный порядок вызова функций. Удалите из файла эти строки")},
        // Dropping U1's line alone would leave U2 on U1's number.
        {"the block replaced: half the order is not offered", replaced, &written, -1, -1,
         QStringLiteral(u"функции U1, U2 получили бы одинаковый номер 0 (строка"),
         QStringLiteral(u"ответьте «OK» на вопрос сборки")},
        {"the block replaced", replaced, &written, -1, -1,
         QStringLiteral(u"«CompAttrModify \"U1\" \"NUM\" \"1\"» написана для блока ADD (NUM 0, вывод 1 на цепи "
                        u"N_SPEED_REF, вывод 2 на цепи N_OFFSET, вывод 3 на цепи N_SUM), а U1 в схеме — блок SUB (NUM 0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(file("demo_console.net"), c.net);
        ASSERT_TRUE(writeTextLines(eco, *c.file));
        const Snapshot before = folder();
        ui.dialogs.clear();
        ui.sink.clear();
        N29Click();
        const QString said = messages().join(QLatin1Char('|')) + ui.sink.logLines().join(QLatin1Char('|'));
        if (c.add < 0) {
            EXPECT_FALSE(ProjectBuilt());
            EXPECT_TRUE(changed(before, folder()).isEmpty()) << changed(before, folder()).join(QLatin1Char(' ')).toStdString();
            EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
            EXPECT_FALSE(said.contains(c.notSaid)) << said.toStdString();
            continue;
        }
        ASSERT_TRUE(ProjectBuilt()) << said.toStdString();
        EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
        EXPECT_EQ(callOf("ADD"), c.add);
        EXPECT_EQ(callOf("CMP_GT"), c.cmp);
    }
    members[2].clear();
}

}  // namespace
}  // namespace movra::test
