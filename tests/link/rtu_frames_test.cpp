// Answers cut out of a byte stream of RTU frames: whole, glued to another,
// behind noise, and still arriving.
#include <gtest/gtest.h>

#include <vector>

#include "link/rtu_frames.h"

namespace movra {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Frames with their CRCs worked out by hand.
const Bytes kRead10 = {0x01, 0x03, 0x04, 0x00, 0x10, 0x00, 0x11, 0x3B, 0xFA};
const Bytes kRead30 = {0x01, 0x03, 0x04, 0x00, 0x30, 0x00, 0x31, 0x3B, 0xE8};
const Bytes kException = {0x01, 0x83, 0x02, 0xC0, 0xF1};
const Bytes kIdent = {0x01, 0x2B, 0x0E, 0x01, 0x01, 0x00, 0x00, 0x02, 0x00, 0x01,
                      0x41, 0x01, 0x02, 0x42, 0x43, 0x28, 0x4F};
// A 0x68 answer of one word: its length comes from the request.
const Bytes kFileWord = {0x01, 0x68, 0x0E, 0x00, 0x00, 0x00, 0x01, 0x02, 0x12, 0x34, 0xC2, 0xC7};

TEST(RtuFrames, SplitsWhatArrives) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::uint8_t fn;
        std::uint32_t expected;
        std::vector<std::size_t> offsets;  // of the frames found
        std::size_t restAt;
    };
    const Bytes noise = {0x55, 0x03, 0xFF};
    const Case cases[] = {
        {"one answer", kRead10, 0x03, 9, {0}, 9},
        {"copy glued before the answer", cat({kRead10, kRead30}), 0x03, 9, {0, 9}, 18},
        {"noise before the answer", cat({noise, kRead30}), 0x03, 9, {3}, 12},
        {"answer, then the next one half come", cat({kRead10, Bytes(kRead30.begin(), kRead30.begin() + 4)}), 0x03, 9,
         {0}, 9},
        {"exception answer", kException, 0x03, 9, {0}, 5},
        {"identification by its objects", cat({kIdent, kException}), 0x2B, 255, {0, 17}, 22},
        {"drive function by the request's length", cat({kFileWord, kRead10}), 0x68, 12, {0, 12}, 21},
        {"drive function, no length known: where the CRC holds", kFileWord, 0x66, 255, {0}, 12},
        {"bad CRC", Bytes{0x01, 0x03, 0x02, 0x00, 0x10, 0x00, 0x00}, 0x03, 7, {}, 0},
        {"nothing whole yet", Bytes(kRead10.begin(), kRead10.begin() + 5), 0x03, 9, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RtuSplit s = splitRtuAnswers(c.bytes.data(), c.bytes.size(), c.fn, c.expected);
        std::vector<std::size_t> offsets;
        for (const RtuFrameSpan& f : s.frames) offsets.push_back(f.offset);
        EXPECT_EQ(offsets, c.offsets);
        EXPECT_EQ(s.restAt, c.restAt);
    }
    // Fed a byte at a time, the answer is whole only with its last byte.
    for (std::size_t n = 1; n < kRead10.size(); ++n)
        EXPECT_TRUE(splitRtuAnswers(kRead10.data(), n, 0x03, 9).frames.empty()) << n;
}

}  // namespace
}  // namespace movra
