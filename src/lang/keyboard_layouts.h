#pragma once
// Keyboard layouts. The program records which layout each language wants and
// which one it would have active; it never adds or removes a layout of the
// system, so the layouts the user installed stay whatever the program did,
// and the one the session had active at the start is active again at the
// close.
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace movra {

inline constexpr int SavedKeyboardLayoutMax = 10;

// Kept across projects on purpose: written once at start, read at close.
struct KeyboardLayoutState {
    std::array<std::uint32_t, SavedKeyboardLayoutMax> SavedKeyboardLayouts{};
    int SavedKeyboardLayoutCount = 0;
    // Layouts a language choice asked for, in order, each once.
    std::vector<std::uint32_t> LoadedLayouts;
    // The layout the program wants active now (0: none asked for).
    std::uint32_t ActiveLayout = 0;
    // The layouts the user has; at most `max` are listed. Empty when they
    // cannot be listed. Default: the layout of the system locale.
    std::function<std::vector<std::uint32_t>(int max)> installedLayouts;
    // The desktop session's active layout (its index in the session's list)
    // and the way to make one active: the windows that switch it install
    // them. Without them the session is left alone.
    std::function<int()> sessionGroup;
    std::function<bool(int group)> lockSessionGroup;
    // The session's active layout when the program started (-1: not known).
    int SessionGroupAtStart = -1;
};
KeyboardLayoutState& keyboardLayouts();
void resetKeyboardLayouts();  // tests

// The layouts installed now, at most 10; 0 (reported) when none can be
// listed. The session's active layout is remembered too.
int SaveKeyboardLayouts();
// Makes the first remembered layout that is still installed the active one,
// puts back the session's layout that was active at the start, forgets the
// layouts the program asked for, and frees ListLang.
void RestoreKeyboardLayouts();

// A language's layout by its id text ("00000409"): recorded as loaded and
// active; returns its handle (0 for a text that is no layout id).
std::uint32_t LoadKeyboardLayout(const QString& layoutId);
// Forgets a layout the program asked for; a layout the user has stays.
void UnloadKeyboardLayout(std::uint32_t handle);
void ActivateKeyboardLayout(std::uint32_t handle);
// The first remembered layout becomes the active one (nothing when none was).
void ActivateFirstSavedLayout();

// The desktop session's keyboard layouts are named by XKB ("us", "ru",
// "ch(fr)"). Each language of the catalogue, by its layout id ("0000041F"),
// is typed on the XKB layouts listed for it, best first; a layout id outside
// the catalogue (a language file made elsewhere) has none.
QStringList sessionLayoutNames(const QString& layoutId);
// The first of them: the layout the user would add; empty for none.
QString sessionLayoutName(const QString& layoutId);
// The writing system of a font character set ("кириллица" for 204), named
// where no keyboard layout is known for a language.
QString languageScript(int charset);
// The session layout that types the language. A layout the session has
// exactly as listed (layout and variant) wins, the first listed first,
// wherever it stands in the session's list; only when there is none, a
// variant of a listed layout that names no variant ("us(intl)" for "us").
struct SessionLayoutMatch {
    int index = -1;      // in the session's list; -1 for none
    bool exact = false;  // the layout as listed, not a variant of it
    QString wanted;      // the listed layout it stands for
};
SessionLayoutMatch matchSessionLayout(const QString& layoutId, const QStringList& sessionLayouts);
// Its index alone.
int sessionLayoutFor(const QString& layoutId, const QStringList& sessionLayouts);

// Sets ShellServices::SaveKeyboardLayouts and RestoreKeyboardLayouts.
void installKeyboardLayoutServices();

}  // namespace movra
