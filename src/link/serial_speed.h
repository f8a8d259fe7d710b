#pragma once
// Sets any speed a serial port accepts, not only the fixed termios table
// (250000 and the like), through the kernel's termios2 interface.

namespace movra {

// Sets input and output speed of the open port `fd` to `baud` bits per
// second, leaving every other setting as it is. False when the port refuses.
bool setSerialSpeed(int fd, int baud);

}  // namespace movra
