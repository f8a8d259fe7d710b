// The drive file windows offscreen: the known-file grid, the proposed names,
// a read and a write through them against a drive served inside the test,
// the user-file header they detect and save, and the coil test window.
#include "../drive_file_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include "link/coil_test.h"
#include "link/drive_file_list.h"
#include "link/ui/coil_test_window.h"
#include "link/ui/drive_file_windows.h"
#include "platform/text_file.h"

namespace movra::test {
namespace {

class DriveFileWindowTest : public DriveFileTest {
protected:
    void SetUp() override {
        DriveFileTest::SetUp();
        resetDriveFileSelection();
    }
    void TearDown() override {
        resetDriveFileSelection();
        DriveFileTest::TearDown();
    }
    static void fillEdits(DriveFileReadWindow& w, const QString& no, const QString& words, const QString& name) {
        w.fileNoEdit()->setText(no);
        w.wordsEdit()->setText(words);
        w.nameEdit()->setText(name);
    }
};

TEST_F(DriveFileWindowTest, GridAddEditDeleteAndRefusals) {
    DriveFileReadWindow w;
    w.fillGrid();
    EXPECT_EQ(w.grid()->rowCount(), 1);  // no [FileData]: one empty row
    for (int i = 1; i <= 4; ++i) {
        fillEdits(w, QString::number(i), QString::number(10 * i), QStringLiteral("F") + QString::number(i));
        ASSERT_TRUE(w.addEntry());
    }
    EXPECT_EQ(w.grid()->rowCount(), 4);
    w.selectRow(2);
    EXPECT_EQ(w.nameEdit()->text(), QStringLiteral("F2"));
    w.deleteEntry();
    const auto& list = projectSettings().MassFileGrafPrm;
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].NameFileForWrite, QStringLiteral("F1"));
    EXPECT_EQ(list[1].NameFileForWrite, QStringLiteral("F3"));
    EXPECT_EQ(list[2].NameFileForWrite, QStringLiteral("F4"));
    EXPECT_EQ(w.grid()->item(1, 3)->text(), QStringLiteral("F3"));
    EXPECT_EQ(w.grid()->item(1, 4)->text(), QStringLiteral(u"Нет"));

    fillEdits(w, QString(), QStringLiteral("1"), QStringLiteral("x"));
    EXPECT_FALSE(w.addEntry());
    fillEdits(w, QStringLiteral("300"), QStringLiteral("1"), QStringLiteral("x"));
    EXPECT_FALSE(w.addEntry());
    fillEdits(w, QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("../x"));
    EXPECT_FALSE(w.addEntry());
    EXPECT_EQ(ui.dialogs.texts().mid(0, 2), (QStringList{QStringLiteral(u"Заполните поля ввода!"),
                                                         QStringLiteral(u"Введите в полях ввода достоверные данные!")}));
    EXPECT_EQ(list.size(), 3u);
}

// [FileData] as the window's own "SAVE" writes it, with one entry damaged:
// the damage is shown, the entry is offered for no read, and "SAVE" (after
// an unrelated edit, or a delete before it) keeps its lines as on disk.
TEST_F(DriveFileWindowTest, ADamagedEntryIsShownAndSavedAsItStands) {
    const QString ini = projectIniPath();
    const QByteArray entry1 = "[FileData1]\r\nNameFileForWrite=Log\r\nKolWord=-1\r\nNumFile=7\r\nYesFileIndex=0\r\n"
                              "BlocUserFunc=1\r\nBlocGraf=0\r\n";
    const QByteArray file = "[Nastr]\r\nX=1\r\n[FileData]\r\nCountNumFile=3\r\nCurrIndexFile=0\r\n"
                            "[FileData0]\r\nNameFileForWrite=Osc\r\nKolWord=100\r\nNumFile=5\r\nYesFileIndex=1\r\n"
                            "BlocUserFunc=0\r\nBlocGraf=1\r\n" +
                            entry1 +
                            "[FileData2]\r\nNameFileForWrite=Trend\r\nKolWord=30\r\nNumFile=9\r\nYesFileIndex=0\r\n"
                            "BlocUserFunc=0\r\nBlocGraf=0\r\n";
    writeAll(ini, file);
    ReadFileDataIni();
    DriveFileReadWindow w;
    w.show();
    auto* damage = w.findChild<QLabel*>(QStringLiteral("FileDataDamage"));
    ASSERT_NE(damage, nullptr);
    EXPECT_TRUE(damage->isVisible());
    EXPECT_TRUE(damage->text().contains(QStringLiteral("[FileData1] KolWord = \"-1\""))) << damage->text().toStdString();
    EXPECT_EQ(w.grid()->rowCount(), 3);
    EXPECT_TRUE(w.grid()->item(1, 1)->text().contains(QStringLiteral(u"повреждена")));
    EXPECT_EQ(w.grid()->item(2, 3)->text(), QStringLiteral("Trend"));
    // "SAVE" unchanged: the file is as it was, byte for byte.
    w.saveEntries();
    EXPECT_EQ(readAll(ini).toStdString(), file.toStdString());
    // Chosen, it fills no edits and selects nothing to read.
    w.selectRow(2);
    EXPECT_TRUE(w.nameEdit()->text().isEmpty());
    EXPECT_TRUE(driveFileSelection().name.isEmpty());
    // An edit of another entry: the damaged one still stands as on disk.
    w.selectRow(3);
    w.wordsEdit()->setText(QStringLiteral("40"));
    ASSERT_TRUE(w.editEntry());
    w.saveEntries();
    QByteArray saved = readAll(ini);
    EXPECT_TRUE(saved.contains(entry1)) << saved.toStdString();
    EXPECT_TRUE(saved.contains("[FileData2]\r\nNameFileForWrite=Trend\r\nKolWord=40\r\n"));
    // The entry before it deleted: its lines move to its new place.
    w.selectRow(1);
    w.deleteEntry();
    w.saveEntries();
    saved = readAll(ini);
    EXPECT_TRUE(saved.contains("CountNumFile=2\r\n"));
    QByteArray moved = entry1;
    moved.replace("[FileData1]", "[FileData0]");
    EXPECT_TRUE(saved.contains(moved)) << saved.toStdString();
    EXPECT_TRUE(saved.contains("[FileData1]\r\nNameFileForWrite=Trend\r\n"));
}

// A count that is no count: nothing of the list is taken and "SAVE" writes nothing over it.
TEST_F(DriveFileWindowTest, AListWhoseCountIsDamagedIsNotWrittenOver) {
    const QString ini = projectIniPath();
    const QByteArray file = "[FileData]\r\nCountNumFile=abc\r\nCurrIndexFile=0\r\n[FileData0]\r\nNameFileForWrite=Osc\r\n";
    writeAll(ini, file);
    ReadFileDataIni();
    EXPECT_TRUE(projectSettings().MassFileGrafPrm.empty());
    DriveFileReadWindow w;
    w.show();
    fillEdits(w, QStringLiteral("3"), QStringLiteral("10"), QStringLiteral("New"));
    ASSERT_TRUE(w.addEntry());
    ui.dialogs.clear();
    w.saveEntries();
    EXPECT_EQ(readAll(ini), file);
    ASSERT_FALSE(ui.dialogs.texts().isEmpty());
    EXPECT_TRUE(ui.dialogs.texts().last().contains(QStringLiteral("CountNumFile = \"abc\"")));
}

// A list whose entries hold lines it does not own (a comment, a key of
// another program): deleting an entry before them would move them up onto
// another entry's values, so the window refuses, naming each; deleting the
// last entry takes exactly its section. A failed read (OK) writes nothing,
// an unsaved deletion included, and a failed quick read keeps the name.
TEST_F(DriveFileWindowTest, AnEntrysOwnLinesStayWithItOrTheDeletionIsRefused) {
    const QString ini = projectIniPath();
    const QByteArray e0 = "[FileData0]\r\nNameFileForWrite=drive_log\r\nKolWord=100\r\nNumFile=1\r\nYesFileIndex=1\r\n"
                          "BlocUserFunc=1\r\nBlocGraf=1\r\n";
    const QByteArray e1 = "[FileData1]\r\n; note one\r\nNameFileForWrite=second\r\nKolWord=10\r\nNumFile=2\r\n"
                          "YesFileIndex=0\r\nBlocUserFunc=0\r\nBlocGraf=0\r\nMy1=11\r\n";
    const QByteArray e2 = "[FileData2]\r\nNameFileForWrite=third\r\nKolWord=20\r\nNumFile=3\r\nYesFileIndex=0\r\n"
                          "BlocUserFunc=0\r\nBlocGraf=0\r\nMy2=22\r\n";
    const QByteArray after = "[After]\r\n; my note\r\nMyKey=42\r\n";
    const QByteArray file = "[FileData]\r\nCountNumFile=3\r\nCurrIndexFile=0\r\n" + e0 + e1 + e2 + after;
    writeAll(ini, file);
    ReadFileDataIni();
    ASSERT_TRUE(projectSettings().FileDataDamage.clean());
    {
        DriveFileReadWindow w;
        w.show();
        for (int row : {1, 2}) {
            SCOPED_TRACE(row);
            w.selectRow(row);
            ui.dialogs.clear();
            w.deleteEntry();
            ASSERT_FALSE(ui.dialogs.texts().isEmpty());
            const QString said = ui.dialogs.texts().last();
            EXPECT_TRUE(said.contains(QStringLiteral(u"Запись %1 не удалена").arg(row))) << said.toStdString();
            for (const char* line : {"[FileData1] ; note one", "[FileData1] My1=11", "[FileData2] My2=22"})
                EXPECT_TRUE(said.contains(QLatin1String(line))) << line;
            EXPECT_EQ(w.grid()->rowCount(), 3);
        }
        w.selectRow(1);
        w.saveEntries();
        EXPECT_EQ(readAll(ini).toStdString(), file.toStdString());
        // The last one goes with its own lines; nothing else changes.
        w.selectRow(3);
        w.deleteEntry();
        EXPECT_EQ(w.grid()->rowCount(), 2);
        // A failed read after it (OK): the deletion was not saved, nothing is written.
        FakeDrive drive;
        drive.silent = true;
        w.selectRow(1);
        ASSERT_TRUE(w.startRead());
        WaitReadFile();
        EXPECT_TRUE(ui.dialogs.texts().last().contains(QStringLiteral(u"не прочитан"))) << ui.dialogs.texts().last().toStdString();
        EXPECT_EQ(readAll(ini).toStdString(), file.toStdString());
    }
    {
        // A failed quick read: the entry keeps the name the user gave it.
        ReadFileDataIni();
        FakeDrive drive;
        drive.silent = true;
        DriveFileReadWindow w;
        w.selectRow(1);
        driveFileSelection().quickRead = true;
        ASSERT_TRUE(w.startRead());
        WaitReadFile();
        EXPECT_FALSE(driveFileSelection().quickRead);
        EXPECT_EQ(projectSettings().MassFileGrafPrm[0].NameFileForWrite, QStringLiteral("drive_log"));
        EXPECT_EQ(readAll(ini).toStdString(), file.toStdString());
    }
    // SAVE after deleting the last entry: exactly its section goes.
    ReadFileDataIni();
    DriveFileReadWindow w;
    w.selectRow(3);
    w.deleteEntry();
    w.saveEntries();
    EXPECT_EQ(readAll(ini).toStdString(),
              ("[FileData]\r\nCountNumFile=2\r\nCurrIndexFile=1\r\n" + e0 + e1 + after).toStdString());
}

// A [FileData<n>] given twice with other values: said at the read, the entry
// shown as damaged, and no deletion moves another entry into it.
TEST_F(DriveFileWindowTest, AnEntryGivenTwiceWithOtherValuesIsSaidAndKept) {
    const QString ini = projectIniPath();
    const QByteArray file = "[FileData]\r\nCountNumFile=2\r\nCurrIndexFile=0\r\n"
                            "[FileData0]\r\nNameFileForWrite=trend\r\nKolWord=100\r\nNumFile=1\r\nYesFileIndex=0\r\n"
                            "BlocUserFunc=0\r\nBlocGraf=0\r\n"
                            "[FileData1]\r\nNameFileForWrite=second\r\nKolWord=10\r\nNumFile=2\r\n"
                            "[After]\r\nMyKey=42\r\n"
                            "[FileData1]\r\nNameFileForWrite=other\r\nKolWord=77\r\nNumFile=9\r\n";
    writeAll(ini, file);
    ReadFileDataIni();
    const QString damage = projectSettings().FileDataDamage.summary();
    EXPECT_TRUE(damage.contains(QStringLiteral(u"[FileData1]"))) << damage.toStdString();
    EXPECT_TRUE(damage.contains(QStringLiteral(u"секция повторяется в строке 17 (первая — в строке 11)")))
        << damage.toStdString();
    DriveFileReadWindow w;
    w.show();
    EXPECT_TRUE(w.grid()->item(1, 1)->text().contains(QStringLiteral(u"повреждена")));
    w.selectRow(1);
    ui.dialogs.clear();
    w.deleteEntry();
    ASSERT_FALSE(ui.dialogs.texts().isEmpty());
    EXPECT_TRUE(ui.dialogs.texts().last().contains(QStringLiteral(u"[FileData1] (секция повторяется 2 раза)")))
        << ui.dialogs.texts().last().toStdString();
    w.saveEntries();
    EXPECT_EQ(readAll(ini).toStdString(), file.toStdString());
}

TEST_F(DriveFileWindowTest, IndexingProposesTheFirstFreeName) {
    writeAll(dir.filePath(QStringLiteral("Trend.bin")), "x");
    writeAll(dir.filePath(QStringLiteral("Trend_0.bin")), "x");
    DriveFileReadWindow w;
    w.nameEdit()->setText(QStringLiteral("Trend_3"));
    w.indexBox()->setChecked(true);
    EXPECT_EQ(w.nameEdit()->text(), QStringLiteral("Trend_1"));
}

TEST_F(DriveFileWindowTest, ReadSavesBesideTheProjectAndRefusesUnsafeNames) {
    FakeDrive drive;
    drive.setFile(4, bytesOf({1, 2, 3, 4}));
    DriveFileReadWindow w;
    fillEdits(w, QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("../../escape"));
    EXPECT_FALSE(w.startRead());
    EXPECT_TRUE(drive.frames().empty());
    EXPECT_TRUE(ui.dialogs.records().back().text.contains(QStringLiteral("../../escape")));
    // The refused name stays nowhere: the name typed over it is the one read.
    fillEdits(w, QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("sub/x"));
    EXPECT_FALSE(w.startRead());
    fillEdits(w, QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("Log4"));
    ASSERT_TRUE(w.startRead());
    WaitReadFile();
    QByteArray got;
    ASSERT_TRUE(readFileBytes(dir.filePath(QStringLiteral("Log4.bin")), got));
    EXPECT_EQ(toBytes(got), bytesOf({1, 2, 3, 4}));
}

TEST_F(DriveFileWindowTest, FailedReadIsReported) {
    FakeDrive drive;
    drive.silent = true;
    DriveFileReadWindow w;
    fillEdits(w, QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("Gone"));
    ASSERT_TRUE(w.startRead());
    WaitReadFile();
    EXPECT_EQ(ui.dialogs.records().back().text, QStringLiteral(u"Файл Gone.bin не прочитан!\nПривод не ответил"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Gone.bin"))));
}

TEST_F(DriveFileWindowTest, WriteWindowDropsAnOldHeaderAndWritesAFreshOne) {
    QByteArray body(40, 'b');
    body.replace(16, 14, "VERSION HEADER");
    body[8] = 0x05;  // version 5
    body[9] = 0;
    body[10] = 0x07;  // signature 7
    body[11] = 0;
    const QString src = dir.filePath(QStringLiteral("fw.bin"));
    ASSERT_TRUE(writeFileAtomic(src, userFileHeader(1, 2, body) + body));
    DriveFileWriteWindow w;
    ASSERT_TRUE(w.setFile(src, 8));
    EXPECT_TRUE(w.hadHeader());
    EXPECT_EQ(w.body(), body);
    EXPECT_EQ(w.versionEdit()->text(), QStringLiteral("5"));
    EXPECT_EQ(w.signatureEdit()->text(), QStringLiteral("7"));

    FakeDrive drive;
    ASSERT_TRUE(w.startWrite());
    WaitWriteFile();
    EXPECT_EQ(ui.dialogs.records().back().text, QStringLiteral(u"Файл в привод  записан!"));
    EXPECT_EQ(toQBytes(drive.files().at(8)), userFileHeader(5, 7, body) + body);

    ASSERT_TRUE(w.saveScp());
    QByteArray scp;
    ASSERT_TRUE(readFileBytes(dir.filePath(QStringLiteral("fw.SCP")), scp));
    EXPECT_EQ(scp, userFileHeader(5, 7, body) + body);
}

TEST_F(DriveFileWindowTest, WriteWindowWithoutFileOrLink) {
    DriveFileWriteWindow w;
    EXPECT_FALSE(w.setFile(dir.filePath(QStringLiteral("missing")), 8));
    EXPECT_EQ(ui.dialogs.records().back().text,
              QStringLiteral(u"Ошибка открытия файла ") + dir.filePath(QStringLiteral("missing")) + QLatin1Char('!'));
    EXPECT_FALSE(w.startWrite());
    EXPECT_EQ(ui.dialogs.records().back().text, QStringLiteral(u"Файл в привод не записан!"));

    const QString src = dir.filePath(QStringLiteral("plain.bin"));
    ASSERT_TRUE(writeFileAtomic(src, QByteArray(10, 'p')));
    ASSERT_TRUE(w.setFile(src, 8));
    ASSERT_TRUE(w.startWrite());  // no link: the thread ends at once
    WaitWriteFile();
    EXPECT_EQ(ui.dialogs.records().back().text, QStringLiteral(u"Файл в привод не записан!\nНет связи с приводом"));
}

// "Записать файл в привод" with a file that holds nothing (0 bytes, or a
// user-file header of an empty body): refused before anything is sent, and
// never told as written.
TEST_F(DriveFileWindowTest, AnEmptyFileIsRefusedBeforeAnythingIsSent) {
    const struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"0 bytes", QByteArray()}, {"header alone", userFileHeader(3, 4, QByteArray())}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString src = dir.filePath(QStringLiteral("empty.bin"));
        ASSERT_TRUE(writeFileAtomic(src, c.bytes));
        FakeDrive drive;
        DriveFileWriteWindow w;
        ASSERT_TRUE(w.setFile(src, 8));
        EXPECT_FALSE(w.startWrite());
        EXPECT_FALSE(driveFileThreads().Tread_WriteFile);
        EXPECT_EQ(ui.dialogs.records().back().text,
                  QStringLiteral(u"Файл в привод не записан!\nФайл пуст: в привод ничего не отправлено."));
        EXPECT_TRUE(drive.frames().empty());
    }
}

// "Записать файл в привод": a file number that is no drive file (empty, 0,
// past 255, past 32 bits) is refused where it is typed and nothing is sent
// (300 once went out as file 0); so is a version or signature past the
// header's 32 bits. Files 1 and 255 are written where they are named.
TEST_F(DriveFileWindowTest, AFileNumberOutOfRangeIsRefusedWithNothingSent) {
    const QString src = dir.filePath(QStringLiteral("plain.bin"));
    ASSERT_TRUE(writeFileAtomic(src, QByteArray(10, 'p')));
    const struct Case {
        const char* fileNo;
        const char* version;
        int written;  // the drive file written, or -1
        const char* said;
    } cases[] = {
        {"300", "0", -1, "номер файла «300» не годится (номер файла 1…255)"},
        {"0", "0", -1, "номер файла «0» не годится"},
        {"", "0", -1, "номер файла «» не годится"},
        {"256", "0", -1, "номер файла «256» не годится"},
        {"99999999999", "0", -1, "номер файла «99999999999» не годится"},
        {"8", "4294967296", -1, "Версия ПО «4294967296» не годится"},
        {"1", "", 1, "Файл в привод  записан!"},
        {"255", "7", 255, "Файл в привод  записан!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileNo);
        FakeDrive drive;
        DriveFileWriteWindow w;
        ASSERT_TRUE(w.setFile(src, 8));
        w.fileNoEdit()->setText(QString::fromLatin1(c.fileNo));
        w.versionEdit()->setText(QString::fromLatin1(c.version));
        if (c.written < 0) {
            EXPECT_FALSE(w.startWrite());
            EXPECT_FALSE(driveFileThreads().Tread_WriteFile);
            EXPECT_TRUE(drive.frames().empty());
            EXPECT_TRUE(ui.dialogs.records().back().text.contains(QString::fromUtf8(c.said)))
                << ui.dialogs.records().back().text.toStdString();
            continue;
        }
        ASSERT_TRUE(w.startWrite());
        WaitWriteFile();
        EXPECT_EQ(ui.dialogs.records().back().text, QString::fromUtf8(c.said));
        EXPECT_EQ(drive.files().count(std::uint8_t(c.written)), 1u);
        EXPECT_EQ(drive.files().count(0), 0u);
    }
}

// The read dialog likewise: a file number outside 1…255 typed is refused
// where typed, and nothing is asked of the drive.
TEST_F(DriveFileWindowTest, AReadOfAFileNumberOutOfRangeIsRefusedWithNothingSent) {
    for (const char* no : {"0", "256", "300", "x"}) {
        SCOPED_TRACE(no);
        FakeDrive drive;
        DriveFileReadWindow w;
        fillEdits(w, QString::fromLatin1(no), QStringLiteral("10"), QStringLiteral("F"));
        EXPECT_FALSE(w.startRead());
        EXPECT_FALSE(driveFileThreads().Tread_ReadFile);
        EXPECT_TRUE(drive.frames().empty());
        EXPECT_TRUE(ui.dialogs.records().back().text.contains(
            QStringLiteral(u"номер файла «%1» не годится (номер файла 1…255)").arg(QString::fromLatin1(no))))
            << ui.dialogs.records().back().text.toStdString();
        EXPECT_TRUE(driveFileSelection().name.isEmpty());
    }
}

TEST_F(DriveFileWindowTest, CoilWindowSendsTheHexNumberOfItsEdit) {
    FakeDrive drive;
    CoilTestWindow w;
    w.show();
    EXPECT_EQ(w.edit(3)->text(), QStringLiteral("3"));
    w.edit(0)->setText(QStringLiteral("1F"));
    EXPECT_TRUE(w.send(0, true));
    w.edit(1)->setText(QStringLiteral("1,"));
    EXPECT_FALSE(w.send(1, false));
    ASSERT_TRUE(waitUntil([&] { return drive.frames().size() == 1; }));
    EXPECT_EQ(drive.frames()[0], bytesOf({1, 0x05, 0x00, 0x1F, 0xFF, 0x00}));
    w.close();
}

// The coil window's edits are filled once from [NumBits]: a damaged number
// is said, a typed one survives a hide and show, and a close writes the
// typed edit alone, leaving what another program wrote meanwhile.
TEST_F(DriveFileWindowTest, CoilWindowWritesOnlyWhatTheUserTyped) {
    const QString ini = projectIniPath();
    writeAll(ini, "[NumBits]\r\n; bits note\r\nMyKey=5\r\nEdit2=XYZ\r\n[Other]\r\nA=1\r\n");
    CoilTestWindow w;
    w.show();
    EXPECT_EQ(w.edit(1)->text(), QStringLiteral("1"));
    EXPECT_TRUE(w.statusLine()->text().contains(QStringLiteral("Edit2 = \"XYZ\""))) << w.statusLine()->text().toStdString();
    w.edit(0)->setText(QStringLiteral("3C"));
    w.hide();
    w.show();
    EXPECT_EQ(w.edit(0)->text(), QStringLiteral("3C"));
    writeAll(ini, "[NumBits]\r\n; bits note\r\nMyKey=5\r\nEdit2=5\r\nEdit4=44\r\n[Other]\r\nA=1\r\n");
    w.close();
    EXPECT_EQ(readAll(ini).toStdString(),
              std::string("[NumBits]\r\n; bits note\r\nMyKey=5\r\nEdit2=5\r\nEdit4=44\r\nEdit1=3C\r\n[Other]\r\nA=1\r\n"));
}

}  // namespace
}  // namespace movra::test
