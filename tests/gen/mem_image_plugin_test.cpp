// The simulated firmware starts on the images the generators build: it finds
// the header form, lays the setpoint defaults into the work memory through
// the descriptors and answers the identification request from the block.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>

#include "compiler/plugin_loader.h"
#include "platform/modbus_crc.h"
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

    // Registers: parameter i at 0x4000 + i, and group * 128 + number through the
    // image's group tables (P1 is number 1 of group 0, P2 number 0 of group 2, T1
    // number 0 of group 0; P1's high word has no number). T1's pin has no
    // variable, so its descriptor addresses word 0, P1's low word.
    auto exchange = [](std::vector<std::uint8_t> request) {
        std::vector<std::uint8_t> buf(MOVRA_EXCHANGE_BUFFER_SIZE, 0);
        std::copy(request.begin(), request.end(), buf.begin());
        appendModbusCRC(buf.data(), request.size());
        const int len = pluginExchange(buf.data(), std::uint8_t(request.size() + 2), 1);
        buf.resize(std::size_t(std::max(len - 2, 0)));  // without the CRC
        return buf;
    };
    using Bytes = std::vector<std::uint8_t>;
    EXPECT_EQ(exchange({1, 3, 0x40, 0, 0, 4}), (Bytes{1, 3, 8, 0, 50, 0, 3, 0, 4, 0, 50}));
    EXPECT_EQ(exchange({1, 3, 0, 1, 0, 1}), (Bytes{1, 3, 2, 0, 50}));
    EXPECT_EQ(exchange({1, 3, 1, 0, 0, 1}), (Bytes{1, 3, 2, 0, 4}));
    EXPECT_EQ(exchange({1, 3, 0, 0, 0, 1}), (Bytes{1, 3, 2, 0, 50}));
    EXPECT_EQ(exchange({1, 3, 0, 2, 0, 1}), (Bytes{1, 0x83, 2}));   // no number 2 in group 0
    EXPECT_EQ(exchange({1, 3, 0, 0x80, 0, 1}), (Bytes{1, 0x83, 2}));  // group 1 is empty
    EXPECT_EQ(exchange({1, 3, 1, 0x80, 0, 1}), (Bytes{1, 0x83, 2}));  // group 3 does not exist
    // P2's limits are -1..5: a value beyond them is refused with exception 3.
    EXPECT_EQ(exchange({1, 6, 1, 0, 0, 77}), (Bytes{1, 0x86, 3}));
    EXPECT_EQ(words[12] | words[13] << 8, 4);
    EXPECT_EQ(exchange({1, 6, 1, 0, 0xFF, 0xFF}), (Bytes{1, 6, 1, 0, 0xFF, 0xFF}));
    EXPECT_EQ(exchange({1, 6, 1, 0, 0, 5}), (Bytes{1, 6, 1, 0, 0, 5}));
    EXPECT_EQ(words[12] | words[13] << 8, 5);
    EXPECT_EQ(exchange({1, 6, 0, 0, 0, 1}), (Bytes{1, 0x86, 2}));  // T1 is a current value
}

INSTANTIATE_TEST_SUITE_P(Layouts, PluginOnImage,
                         ::testing::Values(GenLayout::Plain16, GenLayout::Id16, GenLayout::Adr32, GenLayout::IdAdr32));

}  // namespace
}  // namespace movra::test

#endif
