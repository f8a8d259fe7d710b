// Setpoint file transfer: the block split worked out by hand, the drive's
// refusal, and a whole transfer to and from movra-drivesim while the periodic
// setpoint reader runs.
#include "setpoint_drivesim.h"

#include "link/drive_frames.h"
#include "link/ust_transfer.h"
#include "platform/text_file.h"

namespace movra::test {
namespace {

TEST(SetpointTransferBlocks, SplitOfFilesAndImages) {
    // 128 + 4 * 100 = 528 bytes: 4 blocks of 66 words.
    const auto a = fileWriteBlocks(528);
    ASSERT_EQ(a.size(), 4u);
    for (const auto& b : a) EXPECT_EQ(b.words, 66u);
    EXPECT_EQ(a[3].wordOffset, 198u);
    // 532 bytes: a fifth block of 2 words at word 264.
    const auto b = fileWriteBlocks(532);
    ASSERT_EQ(b.size(), 5u);
    EXPECT_EQ(b[4].words, 2u);
    EXPECT_EQ(b[4].wordOffset, 264u);
    // A firmware with 30 setpoints: 248 bytes, one block of 66 words and one of 58.
    EXPECT_EQ(ustImageBytes(30), 248u);
    const auto r = fileReadBlocks(ustImageBytes(30) / 2);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].words, 66u);
    EXPECT_EQ(r[1].words, 58u);
    EXPECT_EQ(r[1].wordOffset, 66u);
}

#ifdef MOVRA_DRIVESIM_PATH

TEST_F(SetpointDrivesimTest, RefusedFirstRequestReportsNotWritten) {
    // No link and no simulation: the pool refuses the first block.
    const QString f = dir.filePath(QStringLiteral("u.dtu"));
    writeAll(f, QByteArray(528, 'x'));
    ASSERT_TRUE(StartWriteUstFile(ustfile::User1, f));
    EXPECT_EQ(ustTransfer().lastWriteStatus, -1);
    // The failure says why.
    EXPECT_EQ(ui.dialogs.texts(), QStringList{QStringLiteral(u"Файл в привод не записан!\nНет связи с приводом")});
    EXPECT_FALSE(ustTransfer().Tread_WriteUst);
}

TEST_F(SetpointDrivesimTest, WritesVerifiesAndReadsBackWithThePeriodicReaderRunning) {
    ASSERT_TRUE(startSimLinked());
    demoProject();
    // The setpoint image of the simulator's firmware: 8 setpoints.
    for (std::size_t i = 0; i < 8; ++i) model().TblParam[i].ValFile = std::uint16_t(100 + i);
    const QString f = dir.filePath(QStringLiteral("set.dtu"));
    ASSERT_TRUE(WriteUstImage(f));
    const QByteArray image = readAll(f);
    ASSERT_EQ(image.size(), 160);

    ASSERT_TRUE(StartReadUstFromControll(50));
    ASSERT_TRUE(waitUntil([] { return model().TblParam[0].ValDrive == 1000; }));
    ASSERT_TRUE(StartWriteUstFile(ustfile::User2, f));
    EXPECT_EQ(ustTransfer().lastWriteStatus, 0);
    // Told as the other file writers tell it.
    EXPECT_EQ(ui.dialogs.texts(), QStringList{QStringLiteral(u"Файл успешно записан!")});
    // Titled as every other box of the program, not with the program's file name.
    EXPECT_EQ(ui.dialogs.records().back().caption, mainCaption());
    // The reader goes on after the transfer.
    ASSERT_TRUE(setpointReaderRegistered());
    EXPECT_FALSE(setpointReader().thread->PauseRequested());
    model().TblParam[1].ValDrive = 0;
    EXPECT_TRUE(waitUntil([] { return model().TblParam[1].ValDrive == 2000; }));

    const QString back = dir.filePath(QStringLiteral("back.dtu"));
    ASSERT_TRUE(StartReadUstFile(ustfile::User2, back, ustImageBytes(8)));
    EXPECT_FALSE(StartReadUstFile(ustfile::User2, back, ustImageBytes(8)));  // one reader at a time
    WaitReadUstFile();
    EXPECT_EQ(ustTransfer().lastReadStatus, 0);
    EXPECT_EQ(readAll(back), image);
    StopReadUstFromControll();

    // The file read back loads into the table.
    for (auto& p : model().TblParam) p.ValFile = 0;
    ASSERT_TRUE(ReadUstImage(back));
    EXPECT_EQ(model().TblParam[7].ValFile, 107);
}

TEST_F(SetpointDrivesimTest, PausedReaderHoldsNoSlotAndGoesOnWhenResumed) {
    ASSERT_TRUE(startSimLinked());
    demoProject();
    // Nothing to pause when no reader runs.
    EXPECT_FALSE(PauseSetpointReader());
    ASSERT_TRUE(StartReadUstFromControll(20));
    ASSERT_TRUE(PauseSetpointReader());
    ASSERT_TRUE(WaitSetpointReaderParked(5000));
    {
        std::lock_guard lock(requestPool().PoolLock);
        for (int i = 1; i <= kPoolSlots; ++i) EXPECT_EQ(requestPool().slots[std::size_t(i)].Busy, 0) << i;
    }
    model().TblParam[0].ValDrive = 0;
    clock().sleepFor(Millis(100));
    EXPECT_EQ(model().TblParam[0].ValDrive, 0);  // no round while paused
    ResumeSetpointReader();
    EXPECT_TRUE(waitUntil([] { return model().TblParam[0].ValDrive == 1000; }));
    StopReadUstFromControll();
}

TEST_F(SetpointDrivesimTest, ReadWithoutAnAnswerFailsWithoutTouchingTheDisk) {
    // No link: the pool refuses the first block.
    const QString out = dir.filePath(QStringLiteral("none.dtu"));
    ASSERT_TRUE(StartReadUstFile(ustfile::Factory, out, ustImageBytes(8)));
    WaitReadUstFile();
    EXPECT_EQ(ustTransfer().lastReadStatus, -1);
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_EQ(ui.dialogs.texts(), QStringList{QStringLiteral(u"Файл уставок с привода не прочитан!\nНет связи с приводом")});
}

#endif

}  // namespace
}  // namespace movra::test
