// The simulated firmware starts on the images the generators build: it finds
// the header form, lays the setpoint defaults into the work memory through
// the descriptors and answers the identification request from the block.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "build/plugin_loader.h"
#include "link/modbus_crc.h"
#include "mem_image_fixture.h"
#include "test_support.h"

#ifdef MOVRA_SIMFW_PATH

namespace movra::test {
namespace {

struct PluginOnImage : ::testing::TestWithParam<GenLayout> {
    ScopedUi ui;
    QTemporaryDir dir;
    void SetUp() override { resetPluginState(); }
    void TearDown() override {
        resetPluginState();
        ReleaseMicroProgStream();
    }
};

TEST_P(PluginOnImage, InitReadsDefaultsAndIdentFromTheImage) {
    const GenLayout layout = GetParam();
    const bool adr32 = isAdr32(layout);
    const QString lib = QStringLiteral(MOVRA_SIMFW_PATH);
    ASSERT_TRUE(adr32 ? LoadDllIFaceAdr32(lib) : LoadDllIFace(lib));
    TinyProject p(adr32, TargetGeneric);
    GenRun run(layout, TargetGeneric, dir.filePath(QStringLiteral("tiny.pjk")));
    p.run(run);

    std::uint32_t size = 0, bits = 0;
    ASSERT_TRUE(imageWorkMemSizes(adr32, size, bits));
    ASSERT_EQ(size, 40u);
    std::vector<std::uint8_t> workMem(size, 0xAA);
    PluginProject project;
    project.adr32 = adr32;
    project.projectPath = dir.filePath(QStringLiteral("tiny.pjk"));
    project.workMem = workMem.data();
    project.workMemWords = workMem.data() + bits;
    project.imageHeader = MicroProgStream().constData();
    InitOpisPrmDll(QString(), project);
    ASSERT_EQ(pluginState().DllInitOK, 1) << ui.dialogs.texts().join(QLatin1Char('\n')).toStdString();

    // Defaults: P1 (50, high word 3) at the float F1, P2 (4) at the s16 S1.
    const std::uint8_t* words = workMem.data() + bits;
    EXPECT_EQ(words[0] | words[1] << 8, 50);
    EXPECT_EQ(words[2] | words[3] << 8, 3);
    EXPECT_EQ(words[12] | words[13] << 8, 4);

    std::uint8_t frame[MOVRA_EXCHANGE_BUFFER_SIZE] = {1, 0x2B, 0x0E, 0x01, 0x00};
    appendModbusCRC(frame, 5);
    const int n = pluginExchange(frame, 7, 1);
    ASSERT_EQ(n, 1 + 27 + 2);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(frame + 1), 27), tinyIdentBlock());
}

INSTANTIATE_TEST_SUITE_P(Layouts, PluginOnImage,
                         ::testing::Values(GenLayout::Plain16, GenLayout::Id16, GenLayout::Adr32, GenLayout::IdAdr32));

}  // namespace
}  // namespace movra::test

#endif
