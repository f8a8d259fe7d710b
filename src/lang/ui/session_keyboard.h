#pragma once
// The keyboard layouts of the desktop session (X11 with XKB). The program
// only switches among the layouts the user already has (XKB groups); it adds
// and removes none. Everywhere else nothing is available and every call is
// harmless.
#include <QStringList>

namespace movra {

class SessionKeyboard {
public:
    // The session's layouts in group order ("us", "ru", "de(neo)"); empty
    // when they cannot be read (not X11, no XKB).
    static QStringList layouts();
    // The active group, or -1.
    static int group();
    // Makes group the active one; false when that could not be asked.
    static bool lockGroup(int group);
};

}  // namespace movra
