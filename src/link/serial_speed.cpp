#include "link/serial_speed.h"

// The kernel's own termios definitions: they carry termios2 and BOTHER, which
// the C library's <termios.h> does not, and the two cannot share a file.
#include <asm/ioctls.h>
#include <asm/termbits.h>

extern "C" int ioctl(int fd, unsigned long request, ...);

namespace movra {

bool setSerialSpeed(int fd, int baud) {
    if (fd < 0 || baud <= 0) return false;
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0) return false;
    t.c_cflag &= ~static_cast<tcflag_t>(CBAUD);
    t.c_cflag |= BOTHER;
    t.c_ispeed = static_cast<speed_t>(baud);
    t.c_ospeed = static_cast<speed_t>(baud);
    // The input speed follows the output speed's own field.
    t.c_cflag &= ~static_cast<tcflag_t>(CBAUD << IBSHIFT);
    t.c_cflag |= static_cast<tcflag_t>(BOTHER << IBSHIFT);
    if (ioctl(fd, TCSETS2, &t) != 0) return false;
    struct termios2 back {};
    if (ioctl(fd, TCGETS2, &back) != 0) return false;
    return back.c_ospeed == static_cast<speed_t>(baud);
}

}  // namespace movra
