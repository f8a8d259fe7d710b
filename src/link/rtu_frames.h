#pragma once
// Answers of the drive as RTU frames (unit, function, data, CRC) that arrive
// on a byte stream without boundaries (RTU frames over TCP): where one frame
// ends and the next begins.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace movra {

// The length of the answer frame (with CRC) that starts the bytes, from its
// function code: the standard functions, exception answers and the device
// identification's objects; for any other function the length the request
// expects when the function is the request's (`requestFn`, `requestExpected`;
// 255 or 0: unknown). 0: more bytes are needed to tell; -1: not known.
int rtuAnswerLength(const std::uint8_t* b, std::size_t n, std::uint8_t requestFn, std::uint32_t requestExpected);

struct RtuFrameSpan {
    std::size_t offset = 0;
    std::size_t length = 0;
};

// The bytes cut into frames whose CRC holds, in arrival order. Bytes that begin
// no such frame are passed over up to the next offset where a whole frame of a
// known length begins; `restAt` is where bytes start that form no frame yet
// (`n` when none are left): a frame still arriving, or bytes of no frame.
struct RtuSplit {
    std::vector<RtuFrameSpan> frames;
    std::size_t restAt = 0;
};
RtuSplit splitRtuAnswers(const std::uint8_t* b, std::size_t n, std::uint8_t requestFn, std::uint32_t requestExpected);

}  // namespace movra
