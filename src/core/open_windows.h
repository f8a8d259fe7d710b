#pragma once
// The rules of the open-window list that do not need a display: the texts of
// the "Окно" menu entries, how an entry's text is matched back to a window
// caption, and the keys of [OpenWindows] in <project>.ini.
#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace movra {

class IniFile;

// Fixed items of the "Окно" menu: "Каскадом", "Упорядочить", -, "Свернуть все",
// -, "Закрыть все", -. Window entries follow them.
constexpr int CountFixWinMenu = 7;

// Entry k (from 0) of the window part of the menu: the number k+1, a blank and
// the caption.
QString windowEntryText(int k, const QString& caption);

// What CheckSubMenuWin compares with a window's caption: the entry text without
// a leading "&", without its number and without the blank after the number.
QString entryCaptionForCheck(const QString& entryText);

// What MySubMenuWin compares with the captions of the open windows: a leading
// "&" removed, then the first two characters, then one more when it is a blank
// (so one- and two-digit numbers are both stripped).
QString entryCaptionForChoice(const QString& entryText);

// ListWin: the open child windows in the order they were opened. W is the
// window type (a widget in the program, anything in tests).
template <class W>
class OpenWindowList {
public:
    void append(W* w) { items_.push_back(w); }
    // Removes the first occurrence; false when the window is not listed.
    bool remove(W* w) {
        auto it = std::find(items_.begin(), items_.end(), w);
        if (it == items_.end()) return false;
        items_.erase(it);
        return true;
    }
    bool contains(W* w) const { return std::find(items_.begin(), items_.end(), w) != items_.end(); }
    int indexOf(W* w) const {
        auto it = std::find(items_.begin(), items_.end(), w);
        return it == items_.end() ? -1 : int(it - items_.begin());
    }
    const std::vector<W*>& items() const { return items_; }
    int size() const { return int(items_.size()); }
    bool empty() const { return items_.empty(); }
    void clear() { items_.clear(); }

private:
    std::vector<W*> items_;
};

// [OpenWindows]: one key "T" + window name per open child window, value "1".
constexpr const char16_t* OpenWindowsSection = u"OpenWindows";

// The keys RestoreOpenWindows looks for, in the order it opens them.
const QStringList& restorableWindowKeys();

// Writes [OpenWindows] with one key per name (names without the "T"), in the
// given order; an empty list leaves the section empty; saves the file
// (created when absent). False with
// *error set when the file cannot be written.
bool writeOpenWindows(const QString& iniPath, const QStringList& windowNames, QString* error = nullptr);

// The restorable keys present in [OpenWindows] of the INI file (their values
// are not examined), in restore order.
QStringList openWindowKeysToRestore(const QString& iniPath);

}  // namespace movra
