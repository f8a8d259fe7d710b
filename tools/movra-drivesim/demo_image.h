#pragma once
// A small 16-bit firmware image the simulator runs on when the project has not
// been built yet: eight setpoints and four current values of 16 bits.
#include <cstdint>
#include <vector>

namespace movra::drivesim {

// Register r < 8: setpoint r, default 1000 * (r + 1), setpoint 1 with decimal
// power 2; registers 8..11: current values, 0 at start.
std::vector<std::uint8_t> demoImage();

// The work-memory size and the start of the word variables that an image's
// header names; false when the header is neither the 16-bit nor the 32-bit form.
bool imageLayout(const std::vector<std::uint8_t>& image, bool& adr32, std::uint32_t& workMemBytes,
                 std::uint32_t& bitBytes);

}  // namespace movra::drivesim
