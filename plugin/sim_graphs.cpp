// The graph channels of the simulated firmware: four records of 100,000
// samples, 1 ms apart, long enough to try the quick-graph window's reduction,
// scrolling and zooming without a drive:
//   0 "speed"   a sine of amplitude 100 and period 2 s,
//   1 "current" a ramp from 0 to 1000,
//   2 "voltage" a step from 0 to 500 at sample 50,000,
//   3 "torque"  a damped sine of amplitude 400.
// The switch MOVRA_SIMFW_GRAF_NAN=1 puts one NaN into "voltage" (sample
// 75,000), for the window's refusal of bad data.
//
// The samples are worked out once per load of the library; each load and
// Init points the channels at them again (a record read by IndividualFunc
// replaces them until then). The program only reads them. A build loads and
// starts the firmware once, and a test builds hundreds of times.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "sim_firmware.h"

namespace simfw {

namespace {
constexpr std::uint32_t kSamples = 100000;
constexpr double kPeriod = 0.001;
const char* const kNames[] = {"speed", "current", "voltage", "torque"};
constexpr int kUsed = 4;

double sample(int channel, std::uint32_t i) {
    const double t = i * kPeriod;
    switch (channel) {
    case 0: return 100.0 * std::sin(2.0 * M_PI * t / 2.0);
    case 1: return 1000.0 * i / (kSamples - 1);
    case 2: return i < kSamples / 2 ? 0.0 : 500.0;
    default: return 400.0 * std::exp(-t / 40.0) * std::sin(2.0 * M_PI * t / 5.0);
    }
}
// Qt 6.4's string hash (every QHash or QSet with string keys, so any Qt host,
// with or without a GUI) leaves the upper halves of the vector registers in
// use on x86 processors with VAES and AVX512VL. Each call from the SSE code
// below into libm's AVX versions of sin and exp then pays an SSE/AVX switch,
// and the loop runs some twenty times slower: they are cleared first, and
// nothing in the loop hashes a string (bench/upper_state.cpp).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("avx"))) void clearUpperHalves() { __builtin_ia32_vzeroupper(); }
bool canClearUpperHalves() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}
#else
void clearUpperHalves() {}
bool canClearUpperHalves() { return false; }
#endif

const std::vector<double>& samples(int channel) {
    static const auto all = [] {
        if (canClearUpperHalves()) clearUpperHalves();
        std::array<std::vector<double>, kUsed> out;
        for (int c = 0; c < kUsed; ++c) {
            out[std::size_t(c)].resize(kSamples);
            for (std::uint32_t i = 0; i < kSamples; ++i) out[std::size_t(c)][i] = sample(c, i);
        }
        return out;
    }();
    return all[std::size_t(channel)];
}
}  // namespace

void fillGraphChannels() {
    Sim& s = sim();
    TRIFaceGUI& f = s.iface;
    for (int c = 0; c < MOVRA_GRAF_CHANNELS; ++c) {
        s.graf[c].clear();
        f.GrafChannels[c].Data = nullptr;
        std::memset(f.GrafChannels[c].Name, 0, sizeof f.GrafChannels[c].Name);
    }
    f.GrafPeriod = kPeriod;
    f.GrafCount = kSamples;
    f.GrafMode = 0;
    f.GrafChannelCount = kUsed;
    for (int c = 0; c < kUsed; ++c) {
        f.GrafChannels[c].Data = const_cast<double*>(samples(c).data());
        std::snprintf(f.GrafChannels[c].Name, sizeof f.GrafChannels[c].Name, "%s", kNames[c]);
    }
    if (switchValue("MOVRA_SIMFW_GRAF_NAN") == "1") {
        s.graf[2] = samples(2);
        s.graf[2][75000] = std::numeric_limits<double>::quiet_NaN();
        f.GrafChannels[2].Data = s.graf[2].data();
    }
}

}  // namespace simfw
