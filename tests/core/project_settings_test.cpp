#include <gtest/gtest.h>

#include <tuple>

#include "core/project_settings.h"
#include "platform/strict_field.h"
#include "platform/ini_file.h"
#include "project_fixture.h"

namespace movra::test {
namespace {

class ProjectSettingsTest : public ProjectFixture {
protected:
    QString pjk() const { return path(QStringLiteral("p.pjk")); }
    void openWithIni(const QByteArray& ini) {
        write(QStringLiteral("p.pjk"), "a.net\r\n");
        write(QStringLiteral("p.ini"), ini);
        ASSERT_TRUE(OpenProjectFile(pjk()));
    }
};

TEST_F(ProjectSettingsTest, MissingKeysKeepTheirValuesAndFlagsTakeZeroOrOne) {
    TProjectNastr& n = model().ProjectNastr;
    n.YesPoliLang = 1;
    n.YesAddAttr = 1;
    n.YesMessPult = 1;
    n.VerForPelta = 1;
    write(QStringLiteral("p.ini"), "[Nastr]\r\nLengthMess=40\r\n");
    resetDefaultedKeys();
    // The settings window's reading names nothing: the build's does.
    ReadNastr(pjk());
    EXPECT_TRUE(takeDefaultedKeys().isEmpty());
    EXPECT_EQ(n.LengthName, 16);   // missing: unchanged
    EXPECT_EQ(n.LengthMess, 40);
    EXPECT_EQ(n.LengthHelp, 128);
    EXPECT_EQ(n.YesPoliLang, 1);   // kept when missing
    EXPECT_EQ(n.YesAddAttr, 1);
    EXPECT_EQ(n.YesMessPult, 0);   // cleared before it is read
    EXPECT_EQ(n.VerForPelta, 0);
    EXPECT_TRUE(projectSettings().NastrDamage.clean());
    EXPECT_TRUE(ui.dialogs.records().empty());
}

// The build's reading of the settings names each key the file lacks with
// the value it took, and a section the file lacks whole once: every key and
// section removed in turn from a full file gives exactly its line, however
// often the file is read in the build; the full file names nothing. The
// special words go into every console image and are named always; the PC
// tool's lists only where the build writes them (a Velmar project).
TEST_F(ProjectSettingsTest, EveryAbsentKeyOrSectionIsNamedOnceByTheBuildsReading) {
    const QList<QByteArray> full = QByteArray(
        "[Nastr]\r\nLengthName=16\r\nLengthMess=40\r\nLengthEdIzm=8\r\nLengthHelp=128\r\nYesMessPult=0\r\n"
        "YesPoliLang=0\r\nYesAddAttr=1\r\nYesLedName=0\r\nVerForPelta=0\r\nVerForZuro07=0\r\nYesSPO_Zuro07=0\r\n"
        "YesVelmar=1\r\nYesUnicod=0\r\nIndexProj=1\r\nYesBaseID=0\r\nCodAdrShbln=0\r\n"
        "[SpezPrm]\r\nSwapDan=1\r\nnumLogFile=2\r\nKodPuskStop=3\r\nKodBeginEndLog1=4\r\nKodBeginEndLog2=5\r\n"
        "KodBeginEndLog3=6\r\nKodBeginEndLog4=7\r\nKodBeginEndLog5=8\r\nMaskLogN=9\r\n"
        "[PrmVelmar]\r\ncountMonitorPrm=0\r\ncountEditPrm=0\r\n")
                                     .split('\n');
    write(QStringLiteral("p.pjk"), "a.net\r\n");
    const auto readTwice = [&](const QByteArray& ini) {
        write(QStringLiteral("p.ini"), ini);
        resetProjectSettings();
        model().reset();
        resetDefaultedKeys();
        ReadProjectIni(pjk());
        ReadProjectIni(pjk());
        EXPECT_TRUE(projectSettings().NastrDamage.clean());
        EXPECT_TRUE(projectSettings().SpezPrmDamage.clean()) << projectSettings().SpezPrmDamage.summary().toStdString();
        return takeDefaultedKeys();
    };
    EXPECT_EQ(readTwice(full.join('\n')), QStringList{});
    int cases = 0;
    QString section;
    for (qsizetype i = 0; i < full.size(); ++i) {
        const QString line = QString::fromLatin1(full[i]).trimmed();
        if (line.isEmpty()) continue;
        QList<QByteArray> cut = full;
        QString expected;
        if (line.startsWith(QLatin1Char('['))) {
            section = line;
            qsizetype end = i + 1;
            while (end < full.size() && !full[end].startsWith('[')) ++end;
            if (end == full.size()) --end;  // the last line end stays
            cut.remove(i, end - i);
            expected = QStringLiteral(u"Файл p.ini: %1 нет в файле, взяты значения по умолчанию").arg(section);
        } else {
            cut.removeAt(i);
            expected = QStringLiteral(u"Файл p.ini: %1 %2 нет в файле, взято значение по умолчанию ")
                           .arg(section, line.left(line.indexOf(QLatin1Char('='))));
        }
        SCOPED_TRACE(line.toStdString());
        const QStringList said = readTwice(cut.join('\n'));
        ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
        EXPECT_TRUE(said[0].startsWith(expected)) << said[0].toStdString();
        ++cases;
    }
    EXPECT_EQ(cases, 30);
    // A project that writes no Velmar area names no list of it.
    QByteArray console = full.join('\n');
    console.replace("YesVelmar=1", "YesVelmar=0");
    console.replace("[PrmVelmar]\r\ncountMonitorPrm=0\r\ncountEditPrm=0\r\n", "");
    EXPECT_EQ(readTwice(console), QStringList{});
    // The value taken is the one said: a cleared flag 0, a kept length as the model had it.
    QByteArray lacking = full.join('\n');
    lacking.replace("YesMessPult=0\r\n", "").replace("LengthHelp=128\r\n", "");
    EXPECT_EQ(readTwice(lacking),
              (QStringList{QStringLiteral(u"Файл p.ini: [Nastr] LengthHelp нет в файле, взято значение по умолчанию 128"),
                           QStringLiteral(u"Файл p.ini: [Nastr] YesMessPult нет в файле, взято значение по умолчанию 0")}));
    // A key moved into another section while its own lacks it is damage
    // named where it stands: read as missing, its default would switch off
    // what the file says (here the console data), and the build goes no
    // further. A key standing in its own section as well is read from there.
    // The settings read once from `bytes`.
    const auto readOnce = [&](const QByteArray& bytes) {
        write(QStringLiteral("p.ini"), bytes);
        resetProjectSettings();
        model().reset();
        ReadProjectIni(pjk());
    };
    const struct {
        const char* from;
        const char* to;
        const char* place;
    } moves[] = {
        {"YesSPO_Zuro07=0\r\n", "[SpezPrm]\r\nYesSPO_Zuro07=1\r\n", "[Nastr] YesSPO_Zuro07"},
        {"MaskLogN=9\r\n", "[Nastr]\r\nMaskLogN=9\r\n", "[SpezPrm] MaskLogN"},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.place);
        QByteArray moved = full.join('\n');
        moved.replace(m.from, "").replace(QByteArray(m.to).split('\n').front() + '\n', m.to);
        readOnce(moved);
        const FieldReport& damage = QByteArray(m.place).startsWith("[Nastr]") ? projectSettings().NastrDamage
                                                                               : projectSettings().SpezPrmDamage;
        ASSERT_EQ(damage.size(), 1u) << damage.summary().toStdString();
        EXPECT_EQ(damage.damages().front().place, QString::fromLatin1(m.place));
        EXPECT_TRUE(damage.messages().front().contains(u"строка")) << damage.summary().toStdString();
    }
    readOnce(full.join('\n').replace("YesSPO_Zuro07=0\r\n", "").replace("[SpezPrm]\r\n",
                                                                      "[SpezPrm]\r\nYesSPO_Zuro07=1\r\n"));
    EXPECT_EQ(projectSettings().NastrDamage.summary().toStdString(),
              QStringLiteral(u"Файл p.ini: [Nastr] YesSPO_Zuro07 = \"1\": недопустимо (ключа нет в секции [Nastr], а он "
                             u"стоит в секции [SpezPrm], строка 18: перенесите его в [Nastr])").toStdString());
    ui.dialogs.clear();
    EXPECT_TRUE(refuseDamagedProjectSettings(pjk()));
    // A key [Nastr] never asks for while one it asks for is absent (a
    // misspelt one) is damage named with its line and the absent key, not a
    // default taken in silence; beside every key of the section it stays.
    readOnce(full.join('\n').replace("YesSPO_Zuro07=0", "YesSPO_Zuro7=1"));
    EXPECT_EQ(projectSettings().NastrDamage.summary().toStdString(),
              QStringLiteral(u"Файл p.ini: [Nastr] YesSPO_Zuro7 = \"1\": недопустимо (секция [Nastr] такого ключа не "
                             u"читает (строка 12), а ключа YesSPO_Zuro07 в ней нет: исправьте имя ключа или удалите "
                             u"строку)")
                  .toStdString());
    QByteArray extra = full.join('\n');
    extra.replace("YesSPO_Zuro07=0\r\n", "YesSPO_Zuro07=0\r\nMyKey=7\r\n");
    EXPECT_EQ(readTwice(extra), QStringList{});
    QByteArray both = full.join('\n');
    both.replace("[SpezPrm]\r\n", "[SpezPrm]\r\nYesSPO_Zuro07=1\r\n");
    EXPECT_EQ(readTwice(both), QStringList{});
}

// A key no project type has in [SpezPrm], or a line there that is no key,
// is read by no one: the build's reading names it as damage (the special
// window shows it, the build refuses), where it once built unsaid.
TEST_F(ProjectSettingsTest, AnUnknownKeyOrAStrayLineInTheSpecialWordsIsDamage) {
    write(QStringLiteral("p.pjk"), "a.net\r\n");
    const QByteArray head = "[Nastr]\r\nLengthName=16\r\nIndexProj=1\r\n[SpezPrm]\r\nSwapDan=1\r\n";
    for (const QByteArray& extra : {QByteArray("MyKey=42\r\n"), QByteArray("stray words\r\n")}) {
        SCOPED_TRACE(extra.trimmed().toStdString());
        write(QStringLiteral("p.ini"), head + extra + "numLogFile=2\r\n");
        resetProjectSettings();
        model().reset();
        ReadProjectIni(pjk());
        const FieldReport& damage = projectSettings().SpezPrmDamage;
        ASSERT_EQ(damage.size(), 1u) << damage.summary().toStdString();
        EXPECT_TRUE(damage.summary().contains(QString::fromLatin1(extra.trimmed().left(5)))) << damage.summary().toStdString();
        ui.dialogs.clear();
        EXPECT_TRUE(refuseDamagedProjectSettings(pjk()));
    }
}

// A key the file holds outside [Nastr] (moved into another section, or in
// [Nastr] under a misspelt name) was never loaded: a save of the window
// writes no default for it, so the next build still refuses until the user
// mends the line; the window locks its control. A free key of the user's
// own ("Author") is no misspelling, whatever keys are absent, and stays.
TEST_F(ProjectSettingsTest, ASaveWritesNoDefaultForAKeyTheFileHoldsElsewhere) {
    write(QStringLiteral("p.pjk"), "a.net\r\n");
    const QByteArray head = "[Ver]\r\nVer1=1\r\n[Nastr]\r\nLengthName=16\r\nYesPoliLang=0\r\nIndexProj=5\r\n"
                            "VerForZuro07=1\r\nYesBaseID=0\r\n";
    const struct {
        const char* name;
        QByteArray file;
        const char* stays;  // the line that stands for the key, kept as it is
    } cases[] = {
        {"moved into [Ver]", QByteArray(head).replace("Ver1=1\r\n", "Ver1=1\r\nYesSPO_Zuro07=1\r\n"), "YesSPO_Zuro07=1"},
        {"misspelt", head + "YesSPO_Zuro7=1\r\n", "YesSPO_Zuro7=1"},
        {"misspelt, letters swapped", head + "YesSPO_Zruo07=1\r\n", "YesSPO_Zruo07=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(QStringLiteral("p.ini"), c.file);
        resetProjectSettings();
        model().reset();
        ReadProjectIni(pjk());
        ASSERT_FALSE(projectSettings().NastrDamage.clean());
        EXPECT_TRUE(nastrDamagedKeys().contains(QStringLiteral("YesSPO_Zuro07"), Qt::CaseInsensitive))
            << nastrDamagedKeys().join(u',').toStdString();
        model().ProjectNastr.YesLedName = 1;  // the user's change elsewhere in the window
        ASSERT_TRUE(WriteNastr(pjk(), nullptr, true));
        const QByteArray saved = read(QStringLiteral("p.ini"));
        EXPECT_FALSE(saved.mid(saved.indexOf("[Nastr]")).contains("YesSPO_Zuro07=")) << saved.constData();
        EXPECT_TRUE(saved.contains(c.stays)) << saved.constData();
        EXPECT_TRUE(saved.contains("YesLedName=1")) << saved.constData();
        ui.dialogs.clear();
        EXPECT_TRUE(refuseDamagedProjectSettings(pjk()));
    }
    // The user's own key beside absent ones: no damage, kept at a save.
    for (const QByteArray& own : {QByteArray("Author=\xc8\xe2\xe0\xed\xee\xe2\r\n"), QByteArray("MyKey=7\r\n")}) {
        write(QStringLiteral("p.ini"), head + own);
        resetProjectSettings();
        model().reset();
        ReadProjectIni(pjk());
        EXPECT_TRUE(projectSettings().NastrDamage.clean()) << projectSettings().NastrDamage.summary().toStdString();
        ASSERT_TRUE(WriteNastr(pjk(), nullptr, true));
        EXPECT_TRUE(read(QStringLiteral("p.ini")).contains(own));
        EXPECT_TRUE(read(QStringLiteral("p.ini")).contains("YesSPO_Zuro07=0"));
    }
}

TEST_F(ProjectSettingsTest, LengthNameFillsItsCopiesAndFlagsAreZeroOrOne) {
    write(QStringLiteral("p.ini"),
          "[nastr]\r\nLengthName = 24\r\nYesPoliLang=1\r\nYesAddAttr=0\r\nYesBaseID=0\r\nCodAdrShbln=1\r\n");
    model().ProjectNastr.YesAddAttr = 1;
    model().ProjectNastr.YesBaseID = 1;
    ReadNastr(pjk());
    const TProjectNastr& n = model().ProjectNastr;
    EXPECT_EQ(n.LengthName, 24);
    EXPECT_EQ(n.LengthName2, 24);
    EXPECT_EQ(n.LengthName3, 24);
    EXPECT_EQ(n.YesPoliLang, 1);
    EXPECT_EQ(n.YesAddAttr, 0);
    EXPECT_EQ(n.YesBaseID, 0);
    EXPECT_EQ(n.CodAdrShbln, 1);
}

// The [Nastr] the program's own writer makes, mutated value by value: each
// damaged value is named once with file, key and value, the rest reads as
// unmutated, and the window's save (WriteNastr) keeps the damaged line as it
// stands while writing what was changed.
TEST_F(ProjectSettingsTest, EveryDamagedNastrValueIsNamedAndKeptAtTheSave) {
    write(QStringLiteral("p.pjk"), "a.net\r\n");
    TProjectNastr& n = model().ProjectNastr;
    n.LengthName = n.LengthName2 = n.LengthName3 = 20;
    n.YesPoliLang = 1;
    n.IndexProj = 5;
    n.VerForZuro07 = 1;
    n.YesSPO_Zuro07 = 1;
    ASSERT_TRUE(WriteNastr(pjk(), nullptr, true));
    const QByteArray good = read(QStringLiteral("p.ini"));
    model().reset();
    ReadProjectIni(pjk());
    ASSERT_TRUE(projectSettings().NastrDamage.clean()) << projectSettings().NastrDamage.summary().toStdString();
    const TProjectNastr asRead = model().ProjectNastr;

    const struct {
        const char* key;
        std::vector<const char*> bad;
    } keys[] = {
        {"LengthName", {"abc", "1.5", "99999999999", "-5", "0", "256"}},
        {"LengthMess", {"abc", "300", "-1"}},
        {"LengthEdIzm", {"x", "30", "7"}},
        {"LengthHelp", {"1.5", "256", "0"}},
        {"YesMessPult", {"yes", "2"}},
        {"YesPoliLang", {"2", "-1"}},
        {"YesAddAttr", {"yes", "1.0"}},
        {"YesLedName", {"2"}},
        {"VerForPelta", {"x"}},
        {"VerForZuro07", {"5"}},
        {"YesSPO_Zuro07", {"2", ""}},
        {"YesVelmar", {"on"}},
        {"YesUnicod", {"9"}},
        {"IndexProj", {"abc", "7", "-1", "5a"}},
        {"YesBaseID", {"true"}},
        {"CodAdrShbln", {"U32"}},
    };
    for (const auto& k : keys) {
        for (const char* bad : k.bad) {
            SCOPED_TRACE(std::string(k.key) + "=" + bad);
            const QByteArray line = QByteArray(k.key) + "=";
            const QByteArray mutated = withIniValue(good, k.key, bad);
            ASSERT_FALSE(mutated.isEmpty());
            write(QStringLiteral("p.ini"), mutated);
            model().reset();
            ReadProjectIni(pjk());
            const FieldReport& damage = projectSettings().NastrDamage;
            ASSERT_EQ(damage.size(), 1u) << damage.summary().toStdString();
            EXPECT_EQ(damage.damages().front().place, QStringLiteral("[Nastr] ") + QString::fromLatin1(k.key));
            EXPECT_EQ(damage.damages().front().value, QString::fromLatin1(bad));
            EXPECT_TRUE(damage.messages().front().contains(QStringLiteral("p.ini")));
            EXPECT_EQ(nastrDamagedKeys(), QStringList{QString::fromLatin1(k.key)});
            // The build names it before anything else is said about the project.
            ui.dialogs.clear();
            EXPECT_TRUE(refuseDamagedProjectSettings(pjk()));
            ASSERT_EQ(ui.dialogs.texts().size(), 1);
            EXPECT_TRUE(ui.dialogs.texts().front().contains(QString::fromLatin1(k.key)));
            EXPECT_TRUE(ui.dialogs.texts().front().contains(QStringLiteral("p.ini")));
            // A save of another change keeps the damaged line as on disk.
            model().ProjectNastr.YesLedName = 1;
            ASSERT_TRUE(WriteNastr(pjk()));
            const QByteArray saved = read(QStringLiteral("p.ini"));
            EXPECT_TRUE(saved.contains("\n" + line + bad + "\r\n")) << saved.toStdString();
            if (QByteArray(k.key) != "YesLedName") EXPECT_TRUE(saved.contains("\nYesLedName=1\r\n"));
        }
    }
    // Unmutated again: the same load, nothing to say.
    write(QStringLiteral("p.ini"), good);
    model().reset();
    ReadProjectIni(pjk());
    EXPECT_TRUE(projectSettings().NastrDamage.clean());
    EXPECT_EQ(model().ProjectNastr, asRead);
    EXPECT_FALSE(refuseDamagedProjectSettings(pjk()));
}

TEST_F(ProjectSettingsTest, ARepeatedKeyOrASecondNastrIsDamageAndStaysAtTheSave) {
    const QByteArray ini = "[Nastr]\r\nLengthName=20\r\nLengthName=30\r\nIndexProj=1\r\n"
                           "[Ver]\r\nV=1\r\n[Nastr]\r\nYesBaseID=1\r\n";
    write(QStringLiteral("p.ini"), ini);
    ReadProjectIni(pjk());
    EXPECT_EQ(model().ProjectNastr.LengthName, 20);  // the first wins
    EXPECT_EQ(model().ProjectNastr.YesBaseID, 0);
    const QStringList messages = projectSettings().NastrDamage.messages();
    // The key with both values and their lines; the second section with its line.
    EXPECT_EQ(messages,
              (QStringList{QStringLiteral(u"Файл p.ini: [Nastr] LengthName = \"30\": недопустимо (ключ повторяется с другим "
                                          u"значением: «20» в строке 2, «30» в строке 3)"),
                           QStringLiteral(u"Файл p.ini: [Nastr] = \"\": недопустимо (секция повторяется в строке 7 (первая — в строке 1) "
                                          u"с другими ключами или значениями: какая из них верна, не известно)")}))
        << messages.join(u'\n').toStdString();
    ASSERT_TRUE(WriteNastr(pjk()));
    const QByteArray saved = read(QStringLiteral("p.ini"));
    EXPECT_TRUE(saved.startsWith("[Nastr]\r\nLengthName=20\r\n")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("LengthName=30\r\n"));
    EXPECT_TRUE(saved.endsWith("[Ver]\r\nV=1\r\n[Nastr]\r\nYesBaseID=1\r\n")) << saved.toStdString();
}

// A settings section whose header was lost lends its keys to the section
// before it: [Ver] would take each as a version of its own. The file is
// damaged, named by the section and the line its first key stands at, and
// the build refuses it.
TEST_F(ProjectSettingsTest, ASettingsSectionWhoseHeaderWasLostIsNamed) {
    const struct {
        const char* name;
        QByteArray ini;
        const char* says;
    } cases[] = {
        {"[SpezPrm] after [Ver]", "[Nastr]\r\nIndexProj=1\r\n[Ver]\r\nV1=a\r\nSwapDan=0\r\nMaskLogN=0\r\n",
         "[SpezPrm] = \"\": недопустимо (секции нет в файле, а ее ключ SwapDan стоит в секции [Ver], строка 5: "
         "потерян заголовок секции [SpezPrm]?)"},
        {"[SpezPrm] of a console type", "[Nastr]\r\nIndexProj=5\r\n[Ver]\r\nV1=a\r\nRecordTypeList=0\r\n",
         "ее ключ RecordTypeList стоит в секции [Ver], строка 5"},
        {"[Nastr] after [Ver]", "[Ver]\r\nV1=a\r\nLengthName=16\r\nIndexProj=1\r\n",
         "[Nastr] = \"\": недопустимо (секции нет в файле, а ее ключ LengthName стоит в секции [Ver], строка 3"},
        {"[PrmVelmar] after [SpezPrm]", "[Nastr]\r\nIndexProj=1\r\n[SpezPrm]\r\nSwapDan=0\r\ncountMonitorPrm=0\r\n",
         "ее ключ countMonitorPrm стоит в секции [SpezPrm], строка 5: потерян заголовок секции [PrmVelmar]?"},
    };
    write(QStringLiteral("p.pjk"), "a.net\r\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(QStringLiteral("p.ini"), c.ini);
        model().reset();
        ReadProjectIni(pjk());
        ui.dialogs.clear();
        EXPECT_TRUE(refuseDamagedProjectSettings(pjk()));
        ASSERT_EQ(ui.dialogs.texts().size(), 1);
        EXPECT_TRUE(ui.dialogs.texts().front().contains(QString::fromUtf8(c.says)))
            << ui.dialogs.texts().front().toStdString();
        EXPECT_TRUE(ui.dialogs.texts().front().contains(QStringLiteral("p.ini")));
    }
    // The same keys under their own headers are no damage.
    write(QStringLiteral("p.ini"), "[Ver]\r\nV1=a\r\n[Nastr]\r\nIndexProj=1\r\n[SpezPrm]\r\nSwapDan=0\r\n"
                                   "[PrmVelmar]\r\ncountMonitorPrm=0\r\n");
    model().reset();
    ReadProjectIni(pjk());
    ui.dialogs.clear();
    EXPECT_FALSE(refuseDamagedProjectSettings(pjk()));
}

// The settings are saved in place: the sections before and after [Nastr]
// keep their order and their bytes, the blank line between them included.
TEST_F(ProjectSettingsTest, SavingTheSettingsKeepsTheOrderOfTheSections) {
    const QByteArray before = "[Ver]\r\nV1=a\r\n\r\n";
    const QByteArray after = "\r\n[FileData]\r\nX=1\r\n";
    write(QStringLiteral("p.pjk"), "a.net\r\n");
    write(QStringLiteral("p.ini"), before + "[Nastr]\r\nIndexProj=1\r\n" + after);
    ReadProjectIni(pjk());
    model().ProjectNastr.LengthName = 20;
    ASSERT_TRUE(WriteNastr(pjk()));
    const QByteArray saved = read(QStringLiteral("p.ini"));
    // The key the file has stays where it stands; each one it lacks follows
    // the writer's key before it.
    EXPECT_TRUE(saved.startsWith(before + "[Nastr]\r\nIndexProj=1\r\nYesBaseID=0\r\nCodAdrShbln=0\r\nLengthName=20\r\n"))
        << saved.toStdString();
    EXPECT_TRUE(saved.endsWith("YesUnicod=0\r\n" + after)) << saved.toStdString();
}

TEST_F(ProjectSettingsTest, AProjectIniInAnotherEncodingIsRefusedNamingFileAndEncoding) {
    const struct {
        const char* name;
        QByteArray bytes;
        const char* encoding;
    } cases[] = {
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF[Nastr]\r\nIndexProj=5\r\n", "UTF-8"},
        {"UTF-16", QByteArray("\xFF\xFE[\0N\0a\0s\0t\0r\0]\0\r\0\n\0", 20), "UTF-16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(QStringLiteral("p.ini"), c.bytes);
        model().reset();
        ReadProjectIni(pjk());
        EXPECT_EQ(projectSettings().ProjectIniEncoding, QString::fromLatin1(c.encoding));
        EXPECT_TRUE(projectSettingsDamageText().contains(QStringLiteral("p.ini")));
        ui.dialogs.clear();
        EXPECT_TRUE(refuseDamagedProjectSettings(pjk()));
        ASSERT_EQ(ui.dialogs.texts().size(), 1);
        EXPECT_TRUE(ui.dialogs.texts().front().contains(QString::fromLatin1(c.encoding)));
        EXPECT_FALSE(ui.dialogs.texts().front().contains(QStringLiteral(u"не выбран тип проекта")));
        // Never written over.
        QString error;
        EXPECT_FALSE(WriteNastr(pjk(), &error));
        EXPECT_EQ(read(QStringLiteral("p.ini")), c.bytes);
    }
}

TEST_F(ProjectSettingsTest, ReadOrderDecidesVerForZuro07) {
    struct Case {
        QByteArray ini;
        int nastr, projectIni;
    } cases[] = {
        // IndexProj comes after the key in ReadNastr, before it in ReadProjectIni.
        {"[Nastr]\r\nVerForZuro07=0\r\nIndexProj=5\r\n", 1, 0},
        {"[Nastr]\r\nVerForZuro07=1\r\nIndexProj=2\r\n", 0, 1},
        // Without IndexProj both take the key.
        {"[Nastr]\r\nVerForZuro07=1\r\n", 1, 1},
        {"[Nastr]\r\nIndexProj=6\r\n", 1, 0},
    };
    for (const auto& c : cases) {
        model().reset();
        write(QStringLiteral("p.ini"), c.ini);
        ReadNastr(pjk());
        EXPECT_EQ(model().ProjectNastr.VerForZuro07, c.nastr) << c.ini.constData();
        model().reset();
        ReadProjectIni(pjk());
        EXPECT_EQ(model().ProjectNastr.VerForZuro07, c.projectIni) << c.ini.constData();
    }
}

TEST_F(ProjectSettingsTest, OpeningTakesTheMultilingualFlagOfTheProjectAndClearsAddressWidth) {
    model().ProjectNastr.YesPoliLang = 1;
    model().ProjectNastr.CodAdrShbln = 1;
    openWithIni("[Nastr]\r\nYesPoliLang=0\r\n");
    EXPECT_EQ(model().ProjectNastr.YesPoliLang, 0);
    EXPECT_EQ(model().ProjectNastr.CodAdrShbln, 0);
    // Another project, opened after a reset of the session, keeps its own flag.
    write(QStringLiteral("p.ini"), "[Nastr]\r\nYesPoliLang=1\r\n");
    resetProjectSession();
    ASSERT_TRUE(OpenAnotherProject(pjk()));
    EXPECT_EQ(model().ProjectNastr.YesPoliLang, 1);
    write(QStringLiteral("p.ini"), "[Nastr]\r\nYesUnicod=1\r\n");
    ASSERT_TRUE(OpenProjectFile(pjk()));
    EXPECT_EQ(model().ProjectNastr.YesPoliLang, 1);  // kept when missing
    const auto progress = ui.sink.progress();
    ASSERT_GE(progress.size(), 5u);
    EXPECT_EQ(progress[0].text, QStringLiteral(u"Чтение данных настроек проекта"));
    EXPECT_EQ(progress[0].maximum, 6);
    EXPECT_EQ(progress[4].position, 5);
}

TEST_F(ProjectSettingsTest, NastrIsWrittenOnlyIntoAnExistingFile) {
    model().ProjectNastr.IndexProj = 5;
    EXPECT_FALSE(WriteNastr(pjk()));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("p.ini"))));

    write(QStringLiteral("p.ini"), "[Nastr]\r\nOld=1\r\n[Ver]\r\nV1=a\r\n");
    TProjectNastr& n = model().ProjectNastr;
    n.LengthName = 20;
    n.YesPoliLang = 1;
    n.YesSPO_Zuro07 = 1;
    n.CodAdrShbln = 1;
    ASSERT_TRUE(WriteNastr(pjk()));
    // Every key in the table's order, where the section stood; a key the
    // program does not know stays where it was written.
    EXPECT_EQ(read(QStringLiteral("p.ini")),
              QByteArray("[Nastr]\r\nOld=1\r\nLengthName=20\r\nLengthMess=32\r\nLengthEdIzm=8\r\nLengthHelp=128\r\n"
                         "YesMessPult=0\r\nYesPoliLang=1\r\nYesAddAttr=0\r\nYesLedName=0\r\nVerForPelta=0\r\n"
                         "VerForZuro07=0\r\nYesSPO_Zuro07=1\r\nYesVelmar=0\r\nYesUnicod=0\r\nIndexProj=5\r\n"
                         "YesBaseID=0\r\nCodAdrShbln=1\r\n"
                         "[Ver]\r\nV1=a\r\n"));
}

TEST_F(ProjectSettingsTest, SpezPrmFillsTheBlockOfTheProjectType) {
    openWithIni("[Nastr]\r\nIndexProj=5\r\n[SpezPrm]\r\nRecordTypeList=12\r\nStatusZuro=65535\r\n"
                "TransformerRatio=7\r\nSwapDan=3\r\n");
    const auto& u = model().SpezPrmU07;
    EXPECT_EQ(u.RECORDTYPELIST, 12);
    EXPECT_EQ(u.STATUSZURO, 65535);
    EXPECT_EQ(u.EVENTCOLORLIST, 0);  // missing (an older file): cleared
    EXPECT_EQ(u.TRANSFORMERRATIO, 7);
    EXPECT_EQ(model().SpezPrmRV57.SwapDan, 0);  // a key of the other type is not read
    EXPECT_TRUE(projectSettings().SpezPrmDamage.clean());

    model().reset();
    openWithIni("[Nastr]\r\nIndexProj=1\r\n[SpezPrm]\r\nSwapDan=3\r\nnumLogFile=4\r\nKodPuskStop=5\r\n"
                "KodBeginEndLog1=6\r\nKodBeginEndLog5=10\r\n");
    const auto& r = model().SpezPrmRV57;
    EXPECT_EQ(r.SwapDan, 3);
    EXPECT_EQ(r.numLogFile, 4);
    EXPECT_EQ(r.KodPuskStop, 5);
    EXPECT_EQ(r.KodBeginEndLog1, 6);
    EXPECT_EQ(r.KodBeginEndLog5, 10);
    EXPECT_EQ(r.MaskLogN, 0);
    EXPECT_EQ(r.ADR_STAT1, NoPrmCode);  // the netlist's codes are not touched
}

// A line the profile functions would skip, and a file cut mid-line, would
// change the build without a word: both are damage, named with their
// section, and the save keeps the line as the user wrote it.
TEST_F(ProjectSettingsTest, ALineWithoutEqualsOrACutLastLineIsDamage) {
    write(QStringLiteral("p.ini"), "[Nastr]\r\nIndexProj=1\r\nYesSPO_Zuro07 1\r\n[Ver]\r\nV1=Main\r\nV2=Exte");
    ReadProjectIni(pjk());
    const QStringList messages = projectSettings().NastrDamage.messages();
    ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("[Nastr]")) && messages[0].contains(QStringLiteral("YesSPO_Zuro07 1")));
    EXPECT_TRUE(refuseDamagedProjectSettings(pjk()));
    ASSERT_FALSE(ui.dialogs.records().empty());
    const QString box = ui.dialogs.records().back().text;
    EXPECT_TRUE(box.contains(QStringLiteral("YesSPO_Zuro07 1"))) << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("[Ver]")) && box.contains(QStringLiteral(u"обрезан"))) << box.toStdString();
    ASSERT_TRUE(WriteNastr(pjk()));
    EXPECT_TRUE(read(QStringLiteral("p.ini")).contains("\r\nYesSPO_Zuro07 1\r\n"));
}

// Damage of [Nastr] is logged once per opening, though the settings table
// reads the file again right after it; the build still refuses naming it.
TEST_F(ProjectSettingsTest, NastrDamageIsLoggedOncePerOpening) {
    const struct {
        const char* what;
        QByteArray ini;
        QString said;  // the whole message, as the engineer reads it
    } cases[] = {
        {"zero bytes", "", QStringLiteral(u"Файл p.ini пуст (0 байт): данные из него не прочитаны")},
        {"a damaged key", "[Nastr]\r\nLengthName=abc\r\n",
         QStringLiteral(u"Файл p.ini: [Nastr] LengthName = \"abc\": не число")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write(QStringLiteral("p.pjk"), "a.net\r\n");
        write(QStringLiteral("p.ini"), c.ini);
        for (int opening = 0; opening < 2; ++opening) {
            ui.sink.clear();
            ui.dialogs.clear();
            ASSERT_TRUE(OpenProjectFile(pjk()));
            ReadNastr(pjk());
            EXPECT_EQ(ui.sink.logLines().filter(QStringLiteral("p.ini")), QStringList{c.said});
            EXPECT_TRUE(ui.sink.logPanelShown());  // said when the project opens, not hidden until a build
            EXPECT_TRUE(refuseDamagedProjectSettings(pjk()));
            ASSERT_EQ(ui.dialogs.texts().size(), 1);
            EXPECT_TRUE(ui.dialogs.texts().front().endsWith(QStringLiteral("\n") + c.said))
                << ui.dialogs.texts().front().toStdString();
        }
    }
}

// A good [SpezPrm] and [PrmVelmar] as the program writes them; each value
// mutated in turn, and each counted row removed.
TEST_F(ProjectSettingsTest, EveryDamagedSpezPrmOrPrmVelmarValueIsNamedAndStopsTheBuild) {
    const QByteArray good =
        "[Nastr]\r\nIndexProj=1\r\n"
        "[SpezPrm]\r\nSwapDan=1\r\nnumLogFile=2\r\nKodPuskStop=3\r\nKodBeginEndLog1=4\r\nKodBeginEndLog2=5\r\n"
        "KodBeginEndLog3=6\r\nKodBeginEndLog4=7\r\nKodBeginEndLog5=8\r\nMaskLogN=9\r\n"
        "[PrmVelmar]\r\ncountEditPrm=2\r\ncountMonitorPrm=3\r\n"
        "[PrmVelmarCountMonitorPrm]\r\n0=100\r\n1=101\r\n2=102\r\n"
        "[PrmVelmarCountEditPrm]\r\n0=200\r\n1=201\r\n";
    openWithIni(good);
    ASSERT_TRUE(projectSettings().SpezPrmDamage.clean()) << projectSettings().SpezPrmDamage.summary().toStdString();
    EXPECT_EQ(projectSettings().PrmVelmarMonitor, (std::vector<std::uint16_t>{100, 101, 102}));
    EXPECT_EQ(projectSettings().PrmVelmarEdit, (std::vector<std::uint16_t>{200, 201}));
    EXPECT_EQ(model().SpezPrmRV57.MaskLogN, 9);
    EXPECT_FALSE(refuseDamagedProjectSettings(pjk()));

    const struct {
        const char* line;   // as in the good file
        const char* place;  // what the message names
        bool velmar;
    } values[] = {
        {"SwapDan=1", "[SpezPrm] SwapDan", false},
        {"KodPuskStop=3", "[SpezPrm] KodPuskStop", false},
        {"MaskLogN=9", "[SpezPrm] MaskLogN", false},
        {"countEditPrm=2", "[PrmVelmar] countEditPrm", true},
        {"countMonitorPrm=3", "[PrmVelmar] countMonitorPrm", true},
        {"1=101", "[PrmVelmarCountMonitorPrm] 1", true},
        {"0=200", "[PrmVelmarCountEditPrm] 0", true},
    };
    const char* const bad[] = {"abc", "1.5", "65536", "-1", ""};
    const auto check = [&](const QByteArray& bytes, const char* place, bool velmar, const std::string& what) {
        SCOPED_TRACE(what);
        model().reset();
        resetProjectSettings();
        ui.dialogs.clear();
        openWithIni(bytes);
        const FieldReport& d = projectSettings().SpezPrmDamage;
        ASSERT_EQ(d.size(), 1u) << d.summary().toStdString();
        EXPECT_TRUE(d.messages().front().contains(QString::fromLatin1(place))) << d.summary().toStdString();
        EXPECT_EQ(projectSettings().PrmVelmarRefused, velmar);
        // The build stops, naming it.
        EXPECT_TRUE(refuseDamagedProjectSettings(pjk()));
        ASSERT_FALSE(ui.dialogs.records().empty());
        EXPECT_TRUE(ui.dialogs.records().back().text.startsWith(QStringLiteral(u"Проект не собран")));
        EXPECT_TRUE(ui.dialogs.records().back().text.contains(QString::fromLatin1(place)));
        if (!velmar) {
            // The damaged word is kept on disk as it stands.
            const QString keyName = QString::fromLatin1(place).section(QLatin1Char(' '), 1);
            EXPECT_FALSE(spezPrmKeptText(keyName).isNull());
        }
    };
    for (const auto& v : values)
        for (const char* b : bad) {
            const QByteArray line(v.line);
            const QByteArray mutated = line.left(line.indexOf('=') + 1) + b;
            QByteArray bytes = good;
            bytes.replace(line + "\r\n", mutated + "\r\n");
            check(bytes, v.place, v.velmar, mutated.toStdString());
        }
    // A code spelt otherwise than the list window writes it is named as the
    // file has it, never as the number it reads as.
    for (const auto& [line, spelt, place] :
         {std::tuple{"1=101", "1=0101", "[PrmVelmarCountMonitorPrm] 1 = \"0101\""},
          std::tuple{"0=200", "0=+200", "[PrmVelmarCountEditPrm] 0 = \"+200\""}}) {
        QByteArray bytes = good;
        bytes.replace(QByteArray(line) + "\r\n", QByteArray(spelt) + "\r\n");
        check(bytes, place, true, spelt);
    }
    // A row the count promises and the file lacks.
    for (const char* row : {"2=102", "1=201"}) {
        QByteArray bytes = good;
        bytes.replace(QByteArray(row) + "\r\n", "");
        const char* place = QByteArray(row) == "2=102" ? "[PrmVelmarCountMonitorPrm] 2" : "[PrmVelmarCountEditPrm] 1";
        check(bytes, place, true, std::string("without ") + row);
    }
    // A count lowered by one: the row past it would be dropped and erased by
    // the next save; it is damage instead.
    for (const auto& [line, lowered, place] :
         {std::tuple{"countMonitorPrm=3", "countMonitorPrm=2", "[PrmVelmarCountMonitorPrm] 2"},
          std::tuple{"countEditPrm=2", "countEditPrm=1", "[PrmVelmarCountEditPrm] 1"}}) {
        QByteArray bytes = good;
        bytes.replace(QByteArray(line), QByteArray(lowered));
        check(bytes, place, true, lowered);
    }
    // A row key not spelt as the list window writes it (0, 1, ...) is read
    // as no row: its value would vanish, an all-digit one ("00") be erased by
    // the next save. Each is damage, as is a row far past the count. (A key
    // of a name is the user's own, kept by the save: the editors' test.)
    for (const auto& [added, place] : {std::pair{"00=9999", "[PrmVelmarCountEditPrm] 00"},
                                       std::pair{"+0=130", "[PrmVelmarCountEditPrm] +0"},
                                       std::pair{"01=130", "[PrmVelmarCountEditPrm] 01"},
                                       std::pair{"-1=130", "[PrmVelmarCountEditPrm] -1"},
                                       std::pair{"7=130", "[PrmVelmarCountEditPrm] 7"},
                                       std::pair{" 0 = 130 ", "[PrmVelmarCountEditPrm] 0"},
                                       std::pair{"0x1=130", "[PrmVelmarCountEditPrm] 0x1"},
                                       std::pair{"1e0=130", "[PrmVelmarCountEditPrm] 1e0"},
                                       std::pair{"1a=130", "[PrmVelmarCountEditPrm] 1a"}}) {
        QByteArray bytes = good;
        bytes.replace("[PrmVelmarCountEditPrm]\r\n", "[PrmVelmarCountEditPrm]\r\n" + QByteArray(added) + "\r\n");
        check(bytes, place, true, added);
    }
}

TEST_F(ProjectSettingsTest, FileDataEntriesReadStrictly) {
    projectFileState().ProjectPath = pjk();
    write(QStringLiteral("p.ini"),
          "[FileData]\r\nCountNumFile=3\r\nCurrIndexFile=1\r\n"
          "[FileData0]\r\nNameFileForWrite=fw.bin\r\nKolWord=100\r\nNumFile=8\r\nYesFileIndex=1\r\nBlocUserFunc=0\r\n"
          "[FileData1]\r\nNumFile=-1\r\nNameFileForWrite=b\r\n"
          "[FileData2]\r\nNameFileForWrite=c\r\n");
    ReadFileDataIni();
    const auto& st = projectSettings();
    ASSERT_EQ(st.MassFileGrafPrm.size(), 3u);
    EXPECT_EQ(st.CurrIndexFile, 1);
    EXPECT_EQ(st.MassFileGrafPrm[0], (TFileGrafPrm{QStringLiteral("fw.bin"), 100, 8, true, false}));
    // A negative file number: the entry is not taken, its lines are kept.
    EXPECT_TRUE(st.MassFileGrafPrm[1].Damaged);
    EXPECT_EQ(st.MassFileGrafPrm[1].Unloaded, (QStringList{QStringLiteral("NumFile=-1"), QStringLiteral("NameFileForWrite=b")}));
    // Keys the window may leave out keep their defaults.
    EXPECT_EQ(st.MassFileGrafPrm[2], (TFileGrafPrm{QStringLiteral("c"), 0, 0, false, false}));
    ASSERT_EQ(st.FileDataDamage.size(), 1u);
    EXPECT_TRUE(st.FileDataDamage.messages().front().contains(QStringLiteral("[FileData1] NumFile")));
    EXPECT_FALSE(st.FileDataRefused);

    // A count lower than the entries: the list is refused (and so never
    // written over), naming the first entry past it.
    write(QStringLiteral("p.ini"), "[FileData]\r\nCountNumFile=1\r\nCurrIndexFile=0\r\n"
                                   "[FileData0]\r\nNameFileForWrite=a\r\n[FileData1]\r\nNameFileForWrite=b\r\n");
    ReadFileDataIni();
    EXPECT_TRUE(st.FileDataRefused);
    ASSERT_EQ(st.FileDataDamage.size(), 1u);
    EXPECT_TRUE(st.FileDataDamage.messages().front().contains(QStringLiteral("[FileData1]")));
}

TEST_F(ProjectSettingsTest, ConsoleDataReadOnOpeningAConsoleProjectOnly) {
    int reads = 0;
    projectHooks().readConsoleData = [&] { ++reads; };
    openWithIni("[Nastr]\r\nYesSPO_Zuro07=0\r\n");
    EXPECT_EQ(reads, 0);
    openWithIni("[Nastr]\r\nYesSPO_Zuro07=1\r\n");
    EXPECT_EQ(reads, 1);
}

TEST_F(ProjectSettingsTest, WorkstationCommonRoundTrip) {
    EXPECT_EQ(readWorkstationCommon(), QString());
    EXPECT_FALSE(projectSettings().ReadGroup);
    EXPECT_TRUE(projectSettings().Read67Command);

    writeAll(exeIniPath(), "[COM-port]\r\nNum=COM3\r\n[Common]\r\nPath=?\r\nReadGroup=true\r\nRead67Command=0\r\n");
    EXPECT_EQ(readWorkstationCommon(), QString());
    EXPECT_FALSE(projectSettings().ReadGroup);     // only "True"
    EXPECT_TRUE(projectSettings().Read67Command);  // only "False" clears it

    projectSettings().ReadGroup = true;
    projectSettings().Read67Command = false;
    ASSERT_TRUE(writeWorkstationCommon(QStringLiteral("/x/p.pjk")));
    EXPECT_EQ(readAll(exeIniPath()),
              QByteArray("[COM-port]\r\nNum=COM3\r\n[Common]\r\nPath=/x/p.pjk\r\nReadGroup=True\r\nRead67Command=False\r\n"));
    resetProjectSettings();
    EXPECT_EQ(readWorkstationCommon(), QStringLiteral("/x/p.pjk"));
    EXPECT_TRUE(projectSettings().ReadGroup);
    EXPECT_FALSE(projectSettings().Read67Command);

    // Written again at each start and exit with nothing changed: the user's
    // comment and key, the section's place and the line ends stay.
    const QByteArray own = "; workstation notes\n[Common]\n; common note\nPath=/x/p.pjk\nReadGroup=True\n"
                           "Read67Command=False\nMyKey=1\n[Other]\nA=1\n";
    writeAll(exeIniPath(), own);
    readWorkstationCommon();
    ASSERT_TRUE(writeWorkstationCommon(QStringLiteral("/x/p.pjk")));
    EXPECT_EQ(readAll(exeIniPath()), own);
    // Another project: only its line changes.
    ASSERT_TRUE(writeWorkstationCommon(QStringLiteral("/y/q.pjk")));
    QByteArray other = own;
    other.replace("Path=/x/p.pjk", "Path=/y/q.pjk");
    EXPECT_EQ(readAll(exeIniPath()), other);
}

// [Common] with a key given twice with other values: named as the other
// sections' repeats are, not taken (the setting keeps its value), and its
// lines stay at the write until the user changes the setting.
TEST_F(ProjectSettingsTest, AWorkstationCommonKeyGivenTwiceIsNamedAndNotTaken) {
    const QByteArray file = "[Common]\nPath=/x/p.pjk\nReadGroup=True\nRead67Command=False\nReadGroup=False\n"
                            "Path=/y/q.pjk\n";
    writeAll(exeIniPath(), file);
    resetProjectSettings();
    EXPECT_EQ(readWorkstationCommon(), QString());  // which project is meant is not known
    EXPECT_FALSE(projectSettings().ReadGroup);      // kept, not taken
    EXPECT_FALSE(projectSettings().Read67Command);  // given once: taken
    const QString said = projectSettings().CommonDamage.summary();
    EXPECT_TRUE(said.contains(QStringLiteral(u"[Common] ReadGroup"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral(u"ключ повторяется с другим значением: «True» в строке 3, «False» в строке 5")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral(u"[Common] Path"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral(u"Read67Command"))) << said.toStdString();
    // The exit with the new project and nothing changed: the file as it was.
    ASSERT_TRUE(writeWorkstationCommon(newProjectName()));
    EXPECT_EQ(readAll(exeIniPath()), file);
    // A project opened is the user's choice: it goes into the line the
    // reader looks at first, and the repeat stays as it stood (still named
    // at the next start). "Читать по группам" ticked says what the first
    // line already holds: nothing to write there.
    projectSettings().ReadGroup = true;
    ASSERT_TRUE(writeWorkstationCommon(QStringLiteral("/z/r.pjk")));
    EXPECT_EQ(readAll(exeIniPath()), QByteArray("[Common]\nPath=/z/r.pjk\nReadGroup=True\nRead67Command=False\n"
                                                "ReadGroup=False\nPath=/y/q.pjk\n"));
    // A clean [Common] leaves no damage behind.
    writeAll(exeIniPath(), "[Common]\nPath=/x/p.pjk\n");
    readWorkstationCommon();
    EXPECT_TRUE(projectSettings().CommonDamage.clean());
    EXPECT_TRUE(projectSettings().CommonUnread.isEmpty());
}

// A boolean that is not "True"/"False" is named and not taken, and its line
// stays at the exit; a [Common] given twice is not taken at all and the exit
// writes into neither copy.
TEST_F(ProjectSettingsTest, AWorkstationCommonValueOrSectionNotTakenIsNamedAndKept) {
    const QByteArray words = "; ws note\r\n[Common]\r\nPath=/x/p.pjk\r\nReadGroup=true\r\nRead67Command=no\r\n";
    writeAll(exeIniPath(), words);
    resetProjectSettings();
    EXPECT_EQ(readWorkstationCommon(), QStringLiteral("/x/p.pjk"));
    EXPECT_FALSE(projectSettings().ReadGroup);     // kept at the program's value
    EXPECT_TRUE(projectSettings().Read67Command);
    const QString said = projectSettings().CommonDamage.summary();
    EXPECT_TRUE(said.contains(QStringLiteral(u"[Common] ReadGroup = \"true\""))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral(u"[Common] Read67Command = \"no\""))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral(u"допустимо True или False"))) << said.toStdString();
    ASSERT_TRUE(writeWorkstationCommon(QStringLiteral("/x/p.pjk")));
    EXPECT_EQ(readAll(exeIniPath()), words);
    // Ticked by the user: written.
    projectSettings().ReadGroup = true;
    ASSERT_TRUE(writeWorkstationCommon(QStringLiteral("/x/p.pjk")));
    EXPECT_EQ(readAll(exeIniPath()),
              QByteArray("; ws note\r\n[Common]\r\nPath=/x/p.pjk\r\nReadGroup=True\r\nRead67Command=no\r\n"));

    const QByteArray twice = "[Common]\nPath=/x/p.pjk\n[Other]\nX=1\n[Common]\nReadGroup=True\nRead67Command=False\n";
    writeAll(exeIniPath(), twice);
    resetProjectSettings();
    EXPECT_EQ(readWorkstationCommon(), QString());  // no project opened from it
    EXPECT_FALSE(projectSettings().CommonDamage.clean());
    projectSettings().ReadGroup = true;
    ASSERT_TRUE(writeWorkstationCommon(QStringLiteral("/z/r.pjk")));
    EXPECT_EQ(readAll(exeIniPath()), twice);
}

TEST_F(ProjectSettingsTest, ProjectIniNameFollowsTheProjectWhateverItsCase) {
    write(QStringLiteral("P.INI"), "[Nastr]\r\nLengthHelp=64\r\n");
    ReadNastr(path(QStringLiteral("P.pjk")));
    // "P.ini" is missing, "P.INI" exists: it is taken.
    EXPECT_EQ(model().ProjectNastr.LengthHelp, 64);
    EXPECT_EQ(projectIniPath(path(QStringLiteral("P.pjk"))), path(QStringLiteral("P.INI")));
}

}  // namespace
}  // namespace movra::test
