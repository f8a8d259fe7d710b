// The special-parameter record as its editor sees it: rows of both layouts,
// the work list, deleting, the log words of the second page, [SpezPrm] per
// project type, and the close question's services.
#include <gtest/gtest.h>

#include "param_editors_fixture.h"
#include "platform/ini_file.h"

namespace movra::test {
namespace {

class SpecialParamsTest : public ParamEditorsTest {
protected:
    SpecialParamsEditor start(int indexProj) {
        model().ProjectNastr.IndexProj = indexProj;
        SpecialParamsEditor e;
        e.begin();
        return e;
    }
};

TEST_F(SpecialParamsTest, RowsFollowTheProjectTypesLayout) {
    // Captions of the first, a middle and the last fixed row of each layout,
    // and where the work list starts.
    EXPECT_EQ(spezRowCaption(5, 1), QStringLiteral(u"Список типов записей"));
    EXPECT_EQ(spezRowCaption(6, 14), QStringLiteral(u"Напряжение ЗПТ (Ud)"));
    EXPECT_EQ(spezRowCaption(5, 16), QString());
    EXPECT_EQ(spezRowCaption(2, 1), QStringLiteral(u"Cловo состояния 1"));
    EXPECT_EQ(spezRowCaption(2, 12), QStringLiteral(u"Набор параметров"));
    EXPECT_EQ(spezRowCaption(0, 17), QStringLiteral(u"Cловo состояния лога"));
    EXPECT_EQ(spezRowCaption(2, 18), QString());

    // Row 17 edits the log state word (third in the record), row 3 the user password.
    SpecialParamsEditor e = start(2);
    EXPECT_EQ(e.rowCount(), 17);
    e.setRowCode(17, prmCode(3, 5));
    e.setRowCode(3, 7);
    EXPECT_EQ(model().SpezPrmRV57.ADR_STATLOG, 389);
    EXPECT_EQ(model().SpezPrmRV57.ADR_PassUser, 7);
    EXPECT_EQ(model().SpezPrmRV57.ADR_STAT2, NoPrmCode);
    EXPECT_EQ(e.rowCode(17), 389);

    model().SpezPrmU07.ADR_WORK = {11, 12};
    model().SpezPrmU07.CountWork = 2;
    SpecialParamsEditor u = start(5);
    EXPECT_EQ(u.rowCount(), 17);
    EXPECT_EQ(u.rowCode(16), 11);
    u.setRowCode(15, 389);
    u.setRowCode(17, 300);
    EXPECT_EQ(model().SpezPrmU07.TRANSFORMERRATIO, 389);
    EXPECT_EQ(model().SpezPrmU07.ADR_WORK, (std::vector<std::uint16_t>{11, 300}));
}

TEST_F(SpecialParamsTest, WorkListAddAndDelete) {
    struct Case {
        int indexProj;
        int row;
        SpecialParamsEditor::DeleteResult result;
        bool message;
    };
    using R = SpecialParamsEditor::DeleteResult;
    const Case cases[] = {
        {2, 1, R::Compulsory, true},   {2, 11, R::Compulsory, true}, {2, 12, R::NotWorkRow, false},
        {2, 17, R::NotWorkRow, false}, {2, 18, R::Deleted, false},   {2, 20, R::NotWorkRow, false},
        {5, 14, R::Compulsory, true},  {5, 15, R::NotWorkRow, false}, {5, 16, R::Deleted, false},
    };
    for (const Case& c : cases) {
        ui.dialogs.clear();
        model().SpezPrmRV57 = {};
        model().SpezPrmU07 = {};
        SpecialParamsEditor e = start(c.indexProj);
        e.addWork(100);
        e.addWork(200);
        const auto before = e.rowCode(e.fixedRows());
        EXPECT_EQ(e.deleteRow(c.row), c.result) << c.indexProj << " row " << c.row;
        EXPECT_EQ(ui.dialogs.texts(),
                  c.message ? QStringList{QStringLiteral(u"Удаление обязательного параметра невозможно!")} : QStringList{})
            << c.row;
        const bool deleted = c.result == R::Deleted;
        EXPECT_EQ(e.workCount(), deleted ? 1 : 2);
        EXPECT_EQ(e.rowCode(e.fixedRows() + 1), deleted ? 200 : 100);
        EXPECT_EQ(e.rowCode(e.fixedRows()), before) << "the fixed rows keep their fields";
    }
    // Deleting down to nothing leaves an empty list with a zero count.
    model().SpezPrmRV57 = {};
    SpecialParamsEditor e = start(2);
    e.addWork(1);
    EXPECT_EQ(e.deleteRow(18), R::Deleted);
    EXPECT_EQ(e.deleteRow(18), R::NotWorkRow);
    EXPECT_EQ(model().SpezPrmRV57.CountWork, 0);
    EXPECT_TRUE(model().SpezPrmRV57.ADR_WORK.empty());
}

TEST_F(SpecialParamsTest, LogMasksCodesAndTypes) {
    SpecialParamsEditor e = start(2);
    e.setLogPresent(1, true);
    e.setLogBit(1, 4, true);
    e.setLogPresent(3, true);
    EXPECT_EQ(model().SpezPrmRV57.MaskLogN, 5);
    EXPECT_EQ(model().SpezPrmRV57.numLogFile, 2);
    e.setLogPresent(1, false);
    EXPECT_EQ(model().SpezPrmRV57.MaskLogN, 4);
    EXPECT_EQ(model().SpezPrmRV57.numLogFile, 1);
    EXPECT_EQ(e.logCode(1), 0) << "a log taken away loses its code";

    e.setLogPresent(2, true);
    e.setLogBit(2, 0, true);
    e.setLogBit(2, 1, true);
    e.setLogInformational(2, true);
    EXPECT_EQ(model().SpezPrmRV57.KodBeginEndLog2, 32771);
    e.setLogInformational(2, false);
    EXPECT_EQ(model().SpezPrmRV57.KodBeginEndLog2, 3);

    e.setStartBit(0, true);
    e.setStartBit(15, true);
    e.setStartBit(16, true);  // no such bit
    EXPECT_EQ(model().SpezPrmRV57.KodPuskStop, 0x8001);
    e.setSwap(true);
    EXPECT_EQ(model().SpezPrmRV57.SwapDan, 1);
}

TEST_F(SpecialParamsTest, CancelRestoresAndApplyTakesTheBackup) {
    model().SpezPrmRV57.ADR_WORK = {5};
    model().SpezPrmRV57.CountWork = 1;
    bool ecoWritten = false;  // the ECO file dialog cancelled
    int ecoCalls = 0;
    specialParamsServices().writeEco = [&](bool) {
        ++ecoCalls;
        return ecoWritten;
    };
    SpecialParamsEditor e = start(2);
    EXPECT_FALSE(e.changed());
    EXPECT_FALSE(e.closeNeedsQuestion());
    e.setRowCode(18, 9);
    EXPECT_TRUE(e.changed());
    e.cancel();
    EXPECT_FALSE(e.changed());
    EXPECT_EQ(model().SpezPrmRV57.ADR_WORK, std::vector<std::uint16_t>{5});

    // A log word is held by [SpezPrm]: Apply takes it without the ECO file,
    // whose question then waits for the close.
    e.setLogPresent(1, true);
    EXPECT_TRUE(e.closeNeedsQuestion());
    EXPECT_TRUE(e.apply());
    EXPECT_EQ(ecoCalls, 0);
    EXPECT_FALSE(e.changed());
    EXPECT_TRUE(e.applied());
    EXPECT_TRUE(e.closeNeedsQuestion()) << "the ECO file does not hold the applied words yet";

    // The work list is held by no INI key: Apply writes the ECO file, and a
    // cancelled dialog takes nothing, so Apply stays pending.
    e.addWork(6);
    EXPECT_FALSE(e.apply());
    EXPECT_EQ(ecoCalls, 1);
    EXPECT_TRUE(e.changed());
    ecoWritten = true;
    EXPECT_TRUE(e.apply());
    EXPECT_EQ(ecoCalls, 2);
    EXPECT_FALSE(e.changed());
    EXPECT_FALSE(e.closeNeedsQuestion()) << "the ECO file holds everything";
    e.cancel();
    EXPECT_EQ(model().SpezPrmRV57.CountWork, 2) << "cancel goes back to the applied state";
    // The project had no <project>.ini: the applied words are in a new one,
    // and only they (a word not changed is not written from the model).
    EXPECT_EQ(readAll(iniPath()), QByteArray("[SpezPrm]\r\nnumLogFile=1\r\nMaskLogN=1\r\n"));
}

TEST_F(SpecialParamsTest, SpezPrmHoldsTheKeysOfTheProjectType) {
    const QByteArray head = "[Nastr]\r\nLengthName=40\r\n[SpezPrm]\r\nRecordTypeList=1\r\nSwapDan=1\r\n[Other]\r\nA=b\r\n";
    // Type 5: the codes changed, no log keys; a word the user did not change
    // is not written from the model, nor is a word of the other type removed.
    writeIni(head);
    SpecialParamsEditor u = start(5);
    u.setRowCode(1, prmCode(3, 5));
    u.setRowCode(15, 0);
    ASSERT_TRUE(u.apply());
    // The section keeps its place; the other type's word, which the window
    // never shows, stays as the user wrote it.
    EXPECT_EQ(readAll(iniPath()), QByteArray("[Nastr]\r\nLengthName=40\r\n[SpezPrm]\r\n"
                                             "RecordTypeList=389\r\nTransformerRatio=0\r\nSwapDan=1\r\n"
                                             "[Other]\r\nA=b\r\n"));

    // Type 2: the second-page words changed, values as they are.
    writeIni(head);
    model().ProjectNastr.IndexProj = 2;
    ReadProjectIni();
    SpecialParamsEditor r = start(2);
    r.setLogPresent(1, true);
    r.setLogPresent(3, true);
    r.setLogBit(3, 15, true);
    r.setLogBit(3, 2, true);
    r.setStartBit(1, true);
    r.setSwap(false);
    ASSERT_TRUE(r.apply());
    const QByteArray rv = "[Nastr]\r\nLengthName=40\r\n[SpezPrm]\r\nRecordTypeList=1\r\nSwapDan=0\r\nnumLogFile=2\r\n"
                          "KodPuskStop=2\r\nKodBeginEndLog3=32772\r\nMaskLogN=5\r\n[Other]\r\nA=b\r\n";
    EXPECT_EQ(readAll(iniPath()), rv);

    // An outside reader takes the section as written.
    const QString out = python(
        "import configparser,sys\n"
        "c=configparser.ConfigParser()\n"
        "c.optionxform=str\n"
        "c.read(sys.argv[1],encoding='cp1251')\n"
        "print(' '.join(k+'='+v for k,v in c['SpezPrm'].items()))\n");
    if (out == QStringLiteral("<no python3>")) GTEST_SKIP() << "python3 not installed";
    EXPECT_EQ(out, QStringLiteral("RecordTypeList=1 SwapDan=0 numLogFile=2 KodPuskStop=2 KodBeginEndLog3=32772 MaskLogN=5"));

    // And the project loader reads the words back.
    model().SpezPrmRV57 = {};
    ReadProjectIni();
    EXPECT_EQ(model().SpezPrmRV57.KodBeginEndLog3, 32772);
    EXPECT_EQ(model().SpezPrmRV57.MaskLogN, 5);
    EXPECT_EQ(model().SpezPrmRV57.numLogFile, 2);
}

TEST_F(SpecialParamsTest, LoaderReadsMissingSpezPrmAsZero) {
    writeIni("[Nastr]\r\nIndexProj=2\r\n");
    model().SpezPrmRV57.SwapDan = 1;
    model().SpezPrmRV57.KodBeginEndLog5 = 9;
    model().SpezPrmRV57.MaskLogN = 3;
    ReadProjectIni();
    const TSpezPrmRV57& r = model().SpezPrmRV57;
    for (std::uint16_t v : {r.SwapDan, r.numLogFile, r.KodPuskStop, r.KodBeginEndLog1, r.KodBeginEndLog2,
                            r.KodBeginEndLog3, r.KodBeginEndLog4, r.KodBeginEndLog5, r.MaskLogN})
        EXPECT_EQ(v, 0);
}

TEST_F(SpecialParamsTest, CloseAnswersCallTheServicesOfTheProject) {
    struct Case {
        int answer;
        bool ecoWritten;  // false: the ECO file dialog cancelled
        bool poliLang;
        bool baseId;
        bool closes;
        QStringList calls;
        std::uint16_t kept;  // ADR_STAT1 afterwards
    };
    const Case cases[] = {
        // No drops the edit no file holds: the next opening shows the files.
        {id::No, true, true, true, true, {}, NoPrmCode},
        {id::Cancel, true, false, true, false, {}, 5},
        {id::Yes, true, false, false, true, {QStringLiteral("eco")}, 5},
        {id::Yes, true, true, false, true, {QStringLiteral("ecoN")}, 5},
        {id::Yes, true, false, true, true, {QStringLiteral("eco"), QStringLiteral("baseid:2")}, 5},
        {id::Yes, true, true, true, true, {QStringLiteral("ecoN"), QStringLiteral("baseid:2")}, 5},
        // Yes, then the file dialog cancelled: the window and the edit stay.
        {id::Yes, false, false, true, false, {QStringLiteral("eco")}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.answer << c.ecoWritten << c.poliLang << c.baseId);
        QStringList calls;
        specialParamsServices().writeEco = [&](bool n) {
            calls << (n ? QStringLiteral("ecoN") : QStringLiteral("eco"));
            return c.ecoWritten;
        };
        specialParamsServices().saveBaseID = [&](int t) { calls << QStringLiteral("baseid:%1").arg(t); };
        model().ProjectNastr.YesPoliLang = c.poliLang;
        model().ProjectNastr.YesBaseID = c.baseId;
        model().SpezPrmRV57 = {};
        // A built project: the ECO file has a parameter table to be written from.
        setParams({{1, 1}});
        SpecialParamsEditor e = start(2);
        e.setRowCode(1, 5);
        EXPECT_EQ(e.closeAnswered(c.answer), c.closes);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(model().SpezPrmRV57.ADR_STAT1, c.kept);
        EXPECT_EQ(e.changed(), !c.closes);
        EXPECT_EQ(e.closeNeedsQuestion(), !c.closes);
    }
}

// `EventColorList=abc`, every other word 0, the model's rows as a build
// leaves them (12771): the window shows that row not loaded and takes no
// edit of it; an edit of row 1 writes row 1 alone: `abc` and the 13 other
// rows keep their bytes.
TEST_F(SpecialParamsTest, ADamagedWordIsNotLoadedKeptAndOnlyTheRowChangedIsWritten) {
    QByteArray file = "[Nastr]\r\nIndexProj=5\r\n[SpezPrm]\r\n";
    for (const char* k : {"RecordTypeList", "EventGroupList", "EventColorList", "EditSourceList", "EventCauseList",
                          "StatusZuro", "VsdFullCurrent", "VsdActiveCurrent", "OutputFrequency", "MotorCurrentU",
                          "MotorCurrentV", "MotorCurrentW", "OutputVoltage", "DcLinkVoltage", "TransformerRatio"})
        file += QByteArray(k) + (QByteArray(k) == "EventColorList" ? "=abc\r\n" : "=0\r\n");
    file += "[Other]\r\nA=b\r\n";
    writeIni(file);
    model().ProjectNastr.IndexProj = 5;
    ReadProjectIni();
    resetSpezPrm(model().SpezPrmU07);
    SpecialParamsEditor e = start(5);
    EXPECT_TRUE(e.rowLocked(3));
    EXPECT_TRUE(e.damageText().contains(QStringLiteral("EventColorList"))) << e.damageText().toStdString();
    e.setRowCode(3, prmCode(1, 1));
    e.setRowCode(1, prmCode(3, 5));
    ASSERT_TRUE(e.apply());
    QByteArray expected = file;
    expected.replace("RecordTypeList=0", "RecordTypeList=389");
    EXPECT_EQ(readAll(iniPath()), expected);
    // Closing after another edit, "Да": again only that row.
    specialParamsServices().writeEco = [](bool) { return true; };
    e.setRowCode(2, prmCode(3, 6));
    ASSERT_TRUE(e.closeAnswered(id::Yes));
    expected.replace("EventGroupList=0", "EventGroupList=390");
    EXPECT_EQ(readAll(iniPath()), expected);

    // Damaged on disk after the project was read: the next opening shows it
    // not loaded too, and a save keeps it.
    expected.replace("StatusZuro=0", "StatusZuro=?5");
    writeIni(expected);
    SpecialParamsEditor again = start(5);
    EXPECT_TRUE(again.rowLocked(6));
    EXPECT_TRUE(again.damageText().contains(QStringLiteral("StatusZuro"))) << again.damageText().toStdString();
    again.setRowCode(4, prmCode(3, 7));
    ui.dialogs.queue(id::Yes);  // the file changed since the project read it: replaced on "Да"
    ASSERT_TRUE(again.apply());
    expected.replace("EditSourceList=0", "EditSourceList=391");
    EXPECT_EQ(readAll(iniPath()), expected);

    // A key no project type has and a stray line, put there after the read:
    // the next opening names both (through the build's reader), and a save
    // of another row keeps them byte for byte.
    expected.replace("[SpezPrm]\r\n", "[SpezPrm]\r\nMyKey=42\r\nstray words\r\n");
    writeIni(expected);
    SpecialParamsEditor third = start(5);
    EXPECT_TRUE(third.damageText().contains(QStringLiteral("MyKey"))) << third.damageText().toStdString();
    EXPECT_TRUE(third.damageText().contains(QStringLiteral("stray words"))) << third.damageText().toStdString();
    EXPECT_EQ(third.damageText().count(QStringLiteral("stray words")), 1) << third.damageText().toStdString();
    third.setRowCode(5, prmCode(3, 8));
    ui.dialogs.queue(id::Yes);
    ASSERT_TRUE(third.apply());
    expected.replace("EventCauseList=0", "EventCauseList=392");
    EXPECT_EQ(readAll(iniPath()), expected);

    // A word given twice with other values: which is the user's is not
    // known, so the opening names it and its row is not loaded.
    expected.replace("StatusZuro=?5\r\n", "StatusZuro=5\r\n;keep me\r\nStatusZuro=7\r\n");
    writeIni(expected);
    SpecialParamsEditor fourth = start(5);
    EXPECT_TRUE(fourth.rowLocked(6));
    EXPECT_TRUE(fourth.damageText().contains(QStringLiteral("StatusZuro"))) << fourth.damageText().toStdString();
}

// A word given twice with other values, or [SpezPrm] given again with other
// lines, found at the project's read or put there after it: which text is
// the user's is not known, so the word (or, for the section, every word) is
// locked, and a save of another row changes that row's line and no other
// byte. The same word given twice with one value is sound: both lines follow.
// "Да" wrote the ECO file, then the [SpezPrm] write was refused ("Отмена" to
// a file changed by another program): the next close asks for the words
// alone and writes no second ECO file.
TEST_F(SpecialParamsTest, AfterTheEcoIsWrittenOnlyTheRefusedWordsAreAskedFor) {
    const QByteArray file = "[Nastr]\r\nIndexProj=5\r\n[SpezPrm]\r\nRecordTypeList=0\r\n";
    writeIni(file);
    model().ProjectNastr.IndexProj = 5;
    ReadProjectIni();
    setParams({{1, 1}});
    int ecos = 0;
    specialParamsServices().writeEco = [&](bool) { return ++ecos, true; };
    SpecialParamsEditor e = start(5);
    e.setRowCode(1, prmCode(1, 1));
    EXPECT_TRUE(e.closeQuestionText().contains(QStringLiteral(u"Сохранить ECO файл и ")));
    const QByteArray changed = file + "Mine=1\r\n";
    writeIni(changed);
    ui.dialogs.queue(id::Cancel);
    EXPECT_FALSE(e.closeAnswered(id::Yes));
    EXPECT_EQ(ecos, 1);
    EXPECT_EQ(readAll(iniPath()), changed);
    EXPECT_FALSE(e.closeQuestionText().contains(QStringLiteral("ECO"))) << e.closeQuestionText().toStdString();
    EXPECT_TRUE(e.closeQuestionText().contains(QStringLiteral(u"Сохранить специальные параметры")));
    ui.dialogs.queue(id::Yes);
    EXPECT_TRUE(e.closeAnswered(id::Yes));
    EXPECT_EQ(ecos, 1);
    EXPECT_EQ(readAll(iniPath()), QByteArray("[Nastr]\r\nIndexProj=5\r\n[SpezPrm]\r\nRecordTypeList=129\r\nMine=1\r\n"));
}

TEST_F(SpecialParamsTest, AWordGivenTwiceOrTheSectionAgainIsLockedAndKeptByteForByte) {
    const QByteArray keys[] = {"RecordTypeList", "EventGroupList", "EventColorList", "EditSourceList",
                               "EventCauseList", "StatusZuro",     "VsdFullCurrent", "VsdActiveCurrent",
                               "OutputFrequency", "MotorCurrentU", "MotorCurrentV",  "MotorCurrentW",
                               "OutputVoltage",  "DcLinkVoltage",  "TransformerRatio"};
    QByteArray sound = "[Nastr]\r\nIndexProj=5\r\n[SpezPrm]\r\n";
    for (const QByteArray& k : keys) sound += k + "=0\r\n";
    sound += "[Other]\r\nA=b\r\n";
    struct Case {
        const char* name;
        QByteArray from, to;  // the sound file's text replaced
        bool readAtLoad;      // the damage was there when the project was read
        int lockedRow;        // 0: every row locked (the section again)
    };
    const Case cases[] = {
        {"word twice, at load", "StatusZuro=0\r\n", "StatusZuro=5\r\n;keep me\r\nStatusZuro=7\r\n", true, 6},
        {"word twice, after load", "StatusZuro=0\r\n", "StatusZuro=5\r\nStatusZuro=7\r\n", false, 6},
        {"section again, at load", "[Other]", "[SpezPrm]\r\nStatusZuro=5\r\n[Other]", true, 0},
        {"section again, after load", "[Other]", "[SpezPrm]\r\nStatusZuro=5\r\n[Other]", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetProjectSettings();
        QByteArray file = sound;
        file.replace(c.from, c.to);
        writeIni(c.readAtLoad ? file : sound);
        model().ProjectNastr.IndexProj = 5;
        ReadProjectIni();
        writeIni(file);
        resetSpezPrm(model().SpezPrmU07);
        SpecialParamsEditor e = start(5);
        EXPECT_FALSE(e.damageText().isEmpty());
        for (int row = 1; row <= 15; ++row)
            EXPECT_EQ(e.rowLocked(row), c.lockedRow == 0 || row == c.lockedRow) << "row " << row;
        const int edited = c.lockedRow == 1 ? 2 : 1;
        e.setRowCode(edited, prmCode(3, 5));
        ui.dialogs.queue(id::Yes);  // a file changed since the read is replaced on "Да"
        ASSERT_TRUE(e.apply());
        QByteArray expected = file;
        if (c.lockedRow != 0) expected.replace("RecordTypeList=0", "RecordTypeList=389");
        EXPECT_EQ(readAll(iniPath()), expected);
    }

    // One value given twice is one word: a change reaches both lines.
    resetProjectSettings();
    QByteArray twice = sound;
    twice.replace("StatusZuro=0\r\n", "StatusZuro=0\r\n;keep me\r\nStatusZuro=0\r\n");
    writeIni(twice);
    ReadProjectIni();
    SpecialParamsEditor e = start(5);
    EXPECT_FALSE(e.rowLocked(6));
    e.setRowCode(6, prmCode(3, 5));
    ASSERT_TRUE(e.apply());
    twice.replace("StatusZuro=0", "StatusZuro=389");
    EXPECT_EQ(readAll(iniPath()), twice);
}

}  // namespace
}  // namespace movra::test

namespace movra::test {
namespace {

// A build fills the rows from the netlist's attributes: a row whose value
// the file holds otherwise is named with both values, and setting it with
// "Изменить" writes it even when the value set is the one shown.
TEST_F(SpecialParamsTest, ARowTheFileHoldsOtherwiseIsNamedAndWrittenWhenSet) {
    const char* keys[] = {"RecordTypeList", "EventGroupList", "EventColorList", "EditSourceList",
                          "EventCauseList", "StatusZuro",     "VsdFullCurrent", "VsdActiveCurrent",
                          "OutputFrequency", "MotorCurrentU", "MotorCurrentV",  "MotorCurrentW",
                          "OutputVoltage",  "DcLinkVoltage",  "TransformerRatio"};
    QByteArray file = "[Nastr]\r\nIndexProj=5\r\n[SpezPrm]\r\n";
    for (const char* k : keys) file += QByteArray(k) + "=12771\r\n";
    file.replace("EventColorList=12771", "EventColorList=1000");
    file.replace("StatusZuro=12771", "StatusZuro=5");
    writeIni(file);
    resetSpezPrm(model().SpezPrmU07);  // as the build leaves the record
    SpecialParamsEditor e = start(5);
    const QString said = e.fileDifferenceText();
    EXPECT_TRUE(said.contains(QStringLiteral(u"EventColorList: в файле 1000 (группа 7, № 104), в окне 12771")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral(u"StatusZuro: в файле 5"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("RecordTypeList")));
    EXPECT_FALSE(e.changed());
    // Row 3 set to the value shown: an edit, written.
    e.setRowCode(3, NoPrmCode);
    EXPECT_TRUE(e.changed());
    ASSERT_TRUE(e.apply());
    QByteArray expected = file;
    expected.replace("EventColorList=1000", "EventColorList=12771");
    EXPECT_EQ(readAll(iniPath()), expected);
    EXPECT_FALSE(e.fileDifferenceText().contains(QStringLiteral("EventColorList")));
    EXPECT_TRUE(e.fileDifferenceText().contains(QStringLiteral("StatusZuro")));
    EXPECT_FALSE(e.changed());
}

}  // namespace
}  // namespace movra::test
