#pragma once
// A small 16-bit firmware image the simulator runs on when the project has not
// been built yet: eight setpoints and four current values of 16 bits.
#include <cstdint>
#include <vector>

namespace movra::drivesim {

// Parameters 0..7: setpoints, default 1000 * (r + 1), setpoint 1 with decimal
// power 2; parameters 8..11: current values, 0 at start. Parameter i answers at
// register 0x4000 + i; setpoint r is also number r of group 1 (register
// 128 + r) and current value k number k of group 2 (register 256 + k).
std::vector<std::uint8_t> demoImage();

// The work-memory size and the start of the word variables that an image's
// header names; false when the header is neither the 16-bit nor the 32-bit form.
bool imageLayout(const std::vector<std::uint8_t>& image, bool& adr32, std::uint32_t& workMemBytes,
                 std::uint32_t& bitBytes);

}  // namespace movra::drivesim
