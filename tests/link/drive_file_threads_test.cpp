// The drive file threads against a drive served inside the test: the frames
// they send (worked out by hand), the user-file header, the byte orders of the
// saved files and the outcomes the windows report.
#include "drive_file_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "link/drive_file_list.h"
#include "link/scale_readers.h"
#include "link/ust_transfer.h"
#include "platform/ini_file.h"
#include "platform/text_file.h"
#include "serial_fixture.h"
#include "test_support.h"

#include <thread>

namespace movra::test {
namespace {

// 1,000 bytes whose CRC-16/MODBUS is 0x88FC (worked out with a bitwise CRC).
QByteArray thousandBytes() {
    QByteArray b(1000, '\0');
    for (int i = 0; i < 1000; ++i) b[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    return b;
}

TEST(UserFileHeader, LittleEndianFieldsAndBodyCrc) {
    const QByteArray h = userFileHeader(0x11223344u, 0xAABBCCDDu, thousandBytes());
    EXPECT_EQ(toBytes(h), bytesOf({0x44, 0x33, 0x22, 0x11, 0xDD, 0xCC, 0xBB, 0xAA, 0xE8, 0x03, 0x00, 0x00, 0xFC, 0x88,
                                   0x00, 0x00}));
}

TEST(UserFileHeader, BodyDetectionAndVersionHeader) {
    const QByteArray body = thousandBytes();
    bool had = true;
    EXPECT_EQ(userFileBody(body, &had), body);
    EXPECT_FALSE(had);
    const QByteArray withHeader = userFileHeader(1, 2, body) + body;
    EXPECT_EQ(userFileBody(withHeader, &had), body);
    EXPECT_TRUE(had);
    // A header whose CRC does not match is part of the body.
    QByteArray broken = withHeader;
    broken[12] = static_cast<char>(broken[12] ^ 1);
    EXPECT_EQ(userFileBody(broken, &had), broken);
    EXPECT_FALSE(had);

    QByteArray v(40, '\0');
    v[8] = 0x34;
    v[9] = 0x12;  // version 0x1234
    v[10] = 0x02;
    v[11] = 0x01;  // signature 0x0102
    v.replace(17, 14, "VERSION HEADER");
    VersionHeader vh = findVersionHeader(v);
    EXPECT_TRUE(vh.found);
    EXPECT_EQ(vh.version, 0x1234);
    EXPECT_EQ(vh.signature, 0x0102);
    v.replace(17, 14, QByteArray(14, 'x'));
    v.replace(26, 14, "VERSION HEADER");  // starts inside the window but ends past it
    EXPECT_FALSE(findVersionHeader(v).found);
}

using DriveFileThreadsTest = DriveFileTest;

TEST_F(DriveFileThreadsTest, FunctionalWordFrameAndAcknowledgement) {
    FakeDrive drive;
    TThread_WriteFunctional t(0x0102);
    t.Start();
    t.WaitFor();
    ASSERT_EQ(drive.frames().size(), 1u);
    EXPECT_EQ(drive.frames()[0], bytesOf({0x01, 0x69, 0x12, 0, 0, 0, 0, 0x02, 0x01, 0x02, 0xC1, 0x10}));
    EXPECT_EQ(t.Status, 0);
    EXPECT_EQ(ui.dialogs.texts(), QStringList{QStringLiteral(u"Файл успешно записан!")});
    // Titled as every other box of the program, not with the program's file name.
    EXPECT_EQ(ui.dialogs.records().back().caption, mainCaption());
}

TEST_F(DriveFileThreadsTest, AMessageBoxAskedFromAWorkerIsShownByTheMainThread) {
    ui.dialogs.queue(id::No);
    int answer = 0;
    std::thread worker([&answer] { answer = messageBoxFromAnyThread(QStringLiteral("?"), QString(), mb::YesNo); });
    // The worker waits for the main thread, which shows the box when it handles its events.
    ASSERT_TRUE(waitUntil([&] { return !ui.dialogs.records().empty(); }));
    worker.join();
    EXPECT_EQ(answer, id::No);
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_FALSE(ui.dialogs.records()[0].offMainThread);

    // Given up before the main thread got to it: never shown.
    std::atomic<bool> giveUp{true};
    answer = -1;
    std::thread late([&] { answer = messageBoxFromAnyThread(QStringLiteral("!"), QString(), mb::Ok, &giveUp); });
    late.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(ui.dialogs.records().size(), 1u);
}

// The setpoint file's read and the base table's read say why they failed:
// the drive's refusal with its exception code, or its silence.
TEST_F(DriveFileThreadsTest, RefusedReadsAreToldAsRefusalsNotAsSilence) {
    const struct Case {
        const char* name;
        bool refuse;
        const char16_t* why;
    } cases[] = {
        {"refused", true, u"Отказ привода: исключение 2"},
        {"silent", false, u"Привод не ответил"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDrive drive;
        if (c.refuse) drive.answerOverride = [](const Bytes& f) { return Bytes{f[0], std::uint8_t(f[1] | 0x80), 0x02}; };
        else drive.silent = true;
        TTread_ReadUst ust(4, dir.filePath(QStringLiteral("ust.bin")), 40);
        ust.Start();
        ust.WaitFor();
        EXPECT_EQ(ust.Status, -1);
        EXPECT_EQ(ust.Failure, QString::fromUtf16(c.why));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("ust.bin"))));
        TThread_ReadBase bases;
        bases.Start();
        bases.WaitFor();
        EXPECT_FALSE(bases.complete());
        EXPECT_EQ(bases.failure(), QString::fromUtf16(c.why));
        QString why;
        EXPECT_FALSE(ReadDriveBases(&why));
        EXPECT_EQ(why, QString::fromUtf16(c.why));
    }
}

TEST_F(DriveFileThreadsTest, FunctionalWordRefusedOrUnansweredIsNotReportedAsWritten) {
    FakeDrive drive;
    drive.answerOverride = [](const Bytes& f) { return Bytes{f[0], 0xE9, 0x04}; };
    TThread_WriteFunctional refused(7);
    refused.Start();
    refused.WaitFor();
    EXPECT_EQ(refused.Status, -1);
    drive.answerOverride = nullptr;
    drive.silent = true;
    TThread_WriteFunctional silent(7);
    silent.Start();
    silent.WaitFor();
    EXPECT_EQ(silent.Status, -1);
    // No success box; the command's end handler reports status -1.
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());
}

TEST_F(DriveFileThreadsTest, WritersEndAtOnceWithoutLink) {
    TThread_WriteFunctional f(1);
    f.Start();
    f.WaitFor();
    TTread_WriteFile w(8, QByteArray(10, 'a'), 1, 2);
    w.Start();
    w.WaitFor();
    EXPECT_EQ(f.Status, -1);
    EXPECT_EQ(w.Status, -1);
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());
}

TEST_F(DriveFileThreadsTest, ThousandByteBodyGoesToFile8InEightBlocksBehindItsHeader) {
    FakeDrive drive;
    const QByteArray body = thousandBytes();
    TTread_WriteFile t(8, body, 0xAABBCCDDu, 0x11223344u);
    t.Start();
    t.WaitFor();
    EXPECT_EQ(t.Status, 0);
    const std::vector<Bytes> frames = drive.frames();
    ASSERT_EQ(frames.size(), 16u);
    for (int k = 0; k < 8; ++k) {
        const Bytes& w = frames[static_cast<std::size_t>(k)];
        const int words = k < 7 ? 66 : 46;
        const int offset = 66 * k;
        EXPECT_EQ(Bytes(w.begin(), w.begin() + 8),
                  bytesOf({1, 0x69, 8, 0, 0, offset >> 8, offset & 0xFF, words}))
            << k;
        EXPECT_EQ(w.size(), 8u + 2u * words);
        const Bytes& r = frames[static_cast<std::size_t>(8 + k)];
        EXPECT_EQ(r, bytesOf({1, 0x68, 8, 0, 0, offset >> 8, offset & 0xFF, words})) << k;
    }
    // The first block starts with the header: length 1,000, CRC 0x88FC.
    EXPECT_EQ(Bytes(frames[0].begin() + 8, frames[0].begin() + 24),
              bytesOf({0x44, 0x33, 0x22, 0x11, 0xDD, 0xCC, 0xBB, 0xAA, 0xE8, 0x03, 0, 0, 0xFC, 0x88, 0, 0}));
    const Bytes stored = drive.files().at(8);
    EXPECT_EQ(toQBytes(Bytes(stored.begin() + 16, stored.end())), body);
}

// The drive falls silent at the fourth block of eight: the failure says why,
// how far the write got and that the drive's file is now partly new; a drive
// that refuses the first block leaves it as it was.
TEST_F(DriveFileThreadsTest, AWriteThatStopsShortSaysHowFarItGot) {
    const struct Case {
        const char* name;
        int failAt;  // the write frame that gets no good answer
        bool refuse;
        const char16_t* text;
    } cases[] = {
        {"silent at block 4", 3, false,
         u"Привод не ответил\nПодтверждено блоков: 3 из 8 (396 из 1016 байт). Файл в приводе теперь смешанный: "
         u"начало новое, остальное прежнее. Блок 4 мог быть всё же записан: привод его не подтвердил и не отказал."},
        {"first block refused", 0, true,
         u"Отказ привода: исключение 4\nПривод не подтвердил ни одного блока из 8: файл в приводе, вероятно, прежний."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDrive drive;
        int writes = 0;
        drive.answerOverride = [&](const Bytes& f) -> Bytes {
            if (writes++ < c.failAt) return {f[0], 0x69, f[7]};  // acknowledged
            if (c.refuse) return {f[0], 0xE9, 0x04};
            return {};  // silent from here on
        };
        TTread_WriteFile t(8, thousandBytes(), 0, 0);
        t.Start();
        t.WaitFor();
        EXPECT_EQ(t.Status, -1);
        EXPECT_EQ(t.Failure, QString::fromUtf16(c.text));
    }
}

TEST_F(DriveFileThreadsTest, ReadBackDifferenceAndEmptyBody) {
    FakeDrive drive;
    drive.answerOverride = [&](const Bytes& f) -> Bytes {
        if (f[1] == 0x69) return {f[0], 0x69, f[7]};
        Bytes a(f.begin(), f.begin() + 7);
        a.push_back(static_cast<std::uint8_t>(2 * f[7]));
        a.resize(8 + 2 * f[7], 0x55);
        return a;
    };
    TTread_WriteFile differs(3, QByteArray(20, 'x'), 0, 0);
    differs.Start();
    differs.WaitFor();
    EXPECT_EQ(differs.Status, -2);
    // An empty body sends nothing and is never told as written: the drive's
    // file is as it was. File 8 too, whose user-file header would otherwise
    // go in front of the empty body (16 bytes of length 0 replacing the file).
    for (const int fileNo : {3, 8}) {
        SCOPED_TRACE(fileNo);
        const std::size_t before = drive.frames().size();
        TTread_WriteFile empty(fileNo, QByteArray(), 0, 0);
        empty.Start();
        empty.WaitFor();
        EXPECT_EQ(empty.Status, -1);
        EXPECT_EQ(empty.Failure, QStringLiteral(u"Файл пуст: в привод ничего не отправлено."));
        EXPECT_EQ(drive.frames().size(), before);
    }
}

TEST_F(DriveFileThreadsTest, ReadFileByteOrders) {
    FakeDrive drive;
    Bytes content(200);
    for (int i = 0; i < 200; ++i) content[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    drive.setFile(5, content);
    drive.setFile(7, content);
    const QString p5 = dir.filePath(QStringLiteral("f5.bin")), p7 = dir.filePath(QStringLiteral("f7.bin"));
    for (const auto& [file, path] : {std::pair{5, p5}, std::pair{7, p7}}) {
        TTread_ReadFile t(file, path, 100);
        t.Start();
        t.WaitFor();
        EXPECT_EQ(t.Status, 0);
    }
    const std::vector<Bytes> frames = drive.frames();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0], bytesOf({1, 0x68, 5, 0, 0, 0, 0, 66}));
    EXPECT_EQ(frames[1], bytesOf({1, 0x68, 5, 0, 0, 0, 66, 34}));
    QByteArray got5, got7;
    ASSERT_TRUE(readFileBytes(p5, got5));
    ASSERT_TRUE(readFileBytes(p7, got7));
    EXPECT_EQ(toBytes(got5), content);
    ASSERT_EQ(got7.size(), 200);
    EXPECT_EQ(static_cast<std::uint8_t>(got7[0]), 1);
    EXPECT_EQ(static_cast<std::uint8_t>(got7[1]), 0);
    EXPECT_EQ(static_cast<std::uint8_t>(got7[199]), 198);
    // Two steps of the bar per block plus the first.
    int steps = 0;
    for (const auto& m : ui.sink.messages())
        if (m.msg == WM_ProgressStep && m.wParam == 1) {
            ++steps;
            EXPECT_EQ(m.lParam, 2);
        }
    EXPECT_EQ(steps, 6);
}

TEST_F(DriveFileThreadsTest, SilentDriveEndsTheReadWithNothingSaved) {
    FakeDrive drive;
    drive.silent = true;
    const QString path = dir.filePath(QStringLiteral("none.bin"));
    TTread_ReadFile t(2, path, 10);
    t.Start();
    t.WaitFor();
    EXPECT_EQ(t.Status, -1);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(DriveFileThreadsTest, StartersRegisterAndReapOnce) {
    FakeDrive drive;
    int got = 99;
    ASSERT_TRUE(StartWriteFile(4, QByteArray(4, 'a'), 0, 0, [&](int s) { got = s; }));
    EXPECT_FALSE(StartWriteFile(4, QByteArray(4, 'a'), 0, 0, {}));
    WaitWriteFile();
    EXPECT_EQ(got, 0);
    EXPECT_FALSE(driveFileThreads().Tread_WriteFile);
    // The posted end handler finds the thread gone.
    QCoreApplication::processEvents();
    EXPECT_EQ(got, 0);

    ui.dialogs.clear();
    EXPECT_FALSE(StartWriteForPult(dir.filePath(QStringLiteral("Drive_Pult.mem")), {}));
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_TRUE(ui.dialogs.records()[0].text.contains(QStringLiteral("Drive_Pult.mem")));
}

TEST_F(DriveFileThreadsTest, ConsoleImageGoesToFile1InFileOrder) {
    FakeDrive drive;
    const QString path = pultImagePath();
    EXPECT_EQ(path, dir.filePath(QStringLiteral("Drive_Pult.mem")));
    ASSERT_TRUE(writeFileAtomic(path, QByteArray("\x01\x02\x03\x04", 4)));
    int got = 99;
    ASSERT_TRUE(StartWriteForPult(path, [&](int s) { got = s; }));
    EXPECT_TRUE(driveFileThreads().WriteForPultRunning);
    WaitWriteForPult();
    EXPECT_EQ(got, 0);
    EXPECT_FALSE(driveFileThreads().WriteForPultRunning);
    EXPECT_EQ(drive.frames().front(), bytesOf({1, 0x69, 1, 0, 0, 0, 0, 2, 1, 2, 3, 4}));
}

TEST_F(DriveFileThreadsTest, FileDataSectionRoundTrip) {
    const QString ini = projectIniPath();
    ASSERT_TRUE(writeFileAtomic(ini, QByteArray("[Nastr]\r\nX=1\r\n")));
    auto& st = projectSettings();
    st.MassFileGrafPrm = {{QStringLiteral("Osc"), 100, 5, true, false, true},
                          {QStringLiteral("Log"), 30, 7, false, true, false}};
    st.CurrIndexFile = 1;
    ASSERT_TRUE(WriteFileDataIni());
    const auto saved = st.MassFileGrafPrm;
    st.MassFileGrafPrm.clear();
    st.CurrIndexFile = 0;
    ReadFileDataIni();
    EXPECT_EQ(st.MassFileGrafPrm, saved);
    EXPECT_EQ(st.CurrIndexFile, 1);
    EXPECT_EQ(IniFile(ini).readString(QStringLiteral("Nastr"), QStringLiteral("X"), QString()), QStringLiteral("1"));
    EXPECT_TRUE(driveFileBinPath(QStringLiteral("../up")).isEmpty());
    EXPECT_EQ(driveFileBinPath(QStringLiteral("Osc")), dir.filePath(QStringLiteral("Osc.bin")));
}

// An entry the user deletes ("DEL", then "SAVE") leaves the file with its
// section: the list is written as it now stands, the section past it goes,
// and every line the list does not own (a comment, another section, a
// section the list never read) stays as it stood, line ends included.
TEST_F(DriveFileThreadsTest, ADeletedEntryLeavesTheFileAndNothingElseDoes) {
    const QByteArray head = "; drives\n[Nastr]\nX=1\n[FileData]\n; list note\nCountNumFile=";
    const QByteArray e0 = "[FileData0]\nNameFileForWrite=osc\nKolWord=100\nNumFile=1\nYesFileIndex=0\nBlocUserFunc=0\nBlocGraf=0\n";
    const QByteArray e1 = "[FileData1]\nNameFileForWrite=mid\nKolWord=20\nNumFile=2\nYesFileIndex=0\nBlocUserFunc=0\nBlocGraf=0\n";
    const QByteArray e2 = "[FileData2]\nNameFileForWrite=last\nKolWord=30\nNumFile=3\nYesFileIndex=1\nBlocUserFunc=0\nBlocGraf=1\n";
    const QByteArray stray = "[FileData7]\nNameFileForWrite=stray\n[After]\nA=1\n";
    const QByteArray file = head + "3\nCurrIndexFile=1\n" + e0 + e1 + e2 + stray;
    const struct Case {
        const char* name;
        std::vector<int> deleted;  // entries deleted one after another, as the window does
        QByteArray expected;
    } cases[] = {
        {"nothing deleted: not a byte changes", {}, file},
        {"the last one", {2}, head + "2\nCurrIndexFile=1\n" + e0 + e1 + stray},
        {"the middle one: the last moves up into its section", {1},
         head + "2\nCurrIndexFile=1\n" + e0 +
             "[FileData1]\nNameFileForWrite=last\nKolWord=30\nNumFile=3\nYesFileIndex=1\nBlocUserFunc=0\nBlocGraf=1\n" + stray},
        {"every one", {0, 0, 0}, head + "0\nCurrIndexFile=0\n" + stray},
    };
    const QString ini = projectIniPath();
    auto& st = projectSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFileAtomic(ini, file));
        ReadFileDataIni();
        ASSERT_TRUE(st.FileDataDamage.clean()) << st.FileDataDamage.summary().toStdString();
        ASSERT_EQ(st.MassFileGrafPrm.size(), 3u);
        std::vector<TFileGrafPrm> left = st.MassFileGrafPrm;
        for (int i : c.deleted) {
            st.CurrIndexFile = i;
            st.MassFileGrafPrm.erase(st.MassFileGrafPrm.begin() + i);
            if (st.CurrIndexFile >= static_cast<int>(st.MassFileGrafPrm.size()))
                st.CurrIndexFile = std::max(0, static_cast<int>(st.MassFileGrafPrm.size()) - 1);
            left.erase(left.begin() + i);
        }
        if (c.deleted.empty()) st.CurrIndexFile = 1;
        QString error;
        ASSERT_TRUE(WriteFileDataIni(false, &error)) << error.toStdString();
        EXPECT_EQ(test::readAll(ini), c.expected);
        // Its own reader takes the file: the list as the user left it.
        ReadFileDataIni();
        EXPECT_TRUE(st.FileDataDamage.clean()) << st.FileDataDamage.summary().toStdString();
        EXPECT_EQ(st.MassFileGrafPrm, left);
        // A second save of the same list changes nothing.
        ASSERT_TRUE(WriteFileDataIni(false, &error)) << error.toStdString();
        EXPECT_EQ(test::readAll(ini), c.expected);
    }
}

// The write command's open dialog: "Projects" beside the program when it exists,
// else the project's folder rather than a file name that names nothing.
TEST_F(DriveFileThreadsTest, WriteDialogStartsInProjectsOrTheProjectFolder) {
    QTemporaryDir home;
    const QByteArray old = qgetenv("MOVRA_HOME");
    qputenv("MOVRA_HOME", home.path().toUtf8());
    EXPECT_EQ(driveFileWriteStartPath(), QFileInfo(projectFileState().ProjectPath).absolutePath());
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Projects")));
    EXPECT_EQ(driveFileWriteStartPath(), home.path() + QStringLiteral("/Projects"));
    if (old.isEmpty()) qunsetenv("MOVRA_HOME");
    else qputenv("MOVRA_HOME", old);
}

}  // namespace
}  // namespace movra::test
