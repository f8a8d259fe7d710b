// Answers of the drive as the request pool takes them: the first bytes choose
// the request (link type, function, expected length, flags, error code), the
// rest is the answer, served by a link thread or by the local exchange. The
// same bytes also go through the Modbus TCP framing check, the device
// identification decoder and the 0x66 answer store.
#include "fuzz_support.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "link/drive_frames.h"
#include "link/exchange_journal.h"
#include "link/link_state.h"
#include "link/request_pool.h"

using namespace movra;

namespace {

constexpr std::size_t kHead = 6;

void servedOrLocal(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t mode = data[0];
    const std::uint8_t fnCode = data[1];
    const std::uint8_t rxExpected = data[2];
    const std::uint8_t errSel = data[3];
    const std::uint8_t txLen = static_cast<std::uint8_t>(2 + data[4] % 254);
    const std::uint8_t addr = data[5];
    const std::uint8_t* answer = data + kHead;
    const std::size_t answerLen = size - kHead;

    resetRequestPool();
    resetLinkState();
    LinkState& ls = linkState();
    ls.TipProtocolConect = (mode >> 6) & 1;
    const bool local = mode & 0x20;
    if (local) {
        ls.DebugEnabled = true;
    } else {
        ls.LinkUp = 1;
        ls.TcpLinkUp = mode & 1;
        ls.RtuTcpLinkUp = (mode >> 1) & 1;
    }
    std::array<std::uint8_t, kFrameMax> req{};
    req[0] = addr;
    req[1] = fnCode;
    for (std::size_t i = 2; i < txLen; ++i) req[i] = static_cast<std::uint8_t>(i);

    if (local) {
        setLocalExchangeEntry([&](std::uint8_t* buf, std::uint8_t, std::uint8_t) {
            std::memcpy(buf, answer, std::min<std::size_t>(answerLen, kFrameMax));
            return static_cast<int>(std::min<std::size_t>(answerLen, 1000));
        });
    }
    movra::Event ev;
    const int slot = QueueRequest((mode & 0x80) ? &ev : nullptr, txLen, rxExpected, req.data(), mode & 4, mode & 8,
                                  5000, mode & 0x10);
    if (!slot) return;
    if (!local) {
        ServedRequest r;
        if (TakePendingRequest(r)) {
            static constexpr std::uint32_t kErrors[] = {0, 0, 0, 0, 64, 66, 128, 255, 10060, 1};
            const std::uint32_t err = kErrors[errSel % std::size(kErrors)];
            FinishServedRequest(r, answer, static_cast<std::uint32_t>(answerLen), err,
                                (errSel & 0x80) ? QStringLiteral("text") : QString());
        }
    }
    const PoolAnswer a = ReadAnswer(slot);
    FUZZ_CHECK(a.RxLen <= kFrameMax);
    // An accepted answer is never longer than what came, and carries the request's function.
    if (a.RxLen > 0 && a.ErrorCode == 0 && (mode & 0x10)) {
        FUZZ_CHECK(a.RxLen <= answerLen);
        FUZZ_CHECK(a.Rx[1] == fnCode || (a.Rx[1] & 0x7F) == fnCode);
    }
    ReleaseRequest(slot);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::init();

    std::size_t frameLen = 0;
    const TcpAnswerState st = checkModbusTcpAnswer(data, size, frameLen);
    if (st == TcpAnswerState::Complete) FUZZ_CHECK(frameLen >= 7 && frameLen <= size && frameLen <= 260);

    // The bytes are read from a copy of exactly their length, so a read past
    // the answer is caught.
    resetLinkState();
    linkState().TipProtocolConect = size % 2;
    ParseDeviceIdent(data, static_cast<std::uint32_t>(size));

    if (size >= 2) {
        std::array<std::uint8_t, 128> target{};
        const std::uint8_t words = data[0] % 61;
        const MemoryChunk chunk{static_cast<std::uint16_t>(data[1]), words, static_cast<std::uint32_t>(data[1]) * 2u};
        storeMemoryAnswer(target.data(), target.size(), chunk, data + 2, static_cast<std::uint32_t>(size - 2));
    }

    if (size >= kHead) servedOrLocal(data, size);
    resetRequestPool();
    return 0;
}
