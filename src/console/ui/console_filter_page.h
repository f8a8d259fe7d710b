#pragma once
// The page "Фильтры событий": ten filter groups F0..F9 of fifteen kind boxes
// and a name edit each, the "Default" button, the console option boxes and
// the two ID fields of the event page.
#include <QWidget>

#include <array>

#include "core/console_tables.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace movra {

// Asked before "Default" replaces the ten filters.
extern const char16_t* const kFiltrDefaultQuestion;

struct ConsoleFillingFlags;

class ConsoleFilterPage : public QWidget {
    Q_OBJECT
public:
    ConsoleFilterPage(ConsoleFillingFlags& filling, QWidget* parent = nullptr);

    // Shows FiltrTrend: captions, kind boxes and name edits.
    void RefrFiltr();
    // RefrFiltr without reading the page back midway: after "Default" and
    // after Cancel, so that no box shows a tick the table no longer holds.
    void ShowFilters();
    // Reads the groups back: name from the caption, marks from the boxes.
    void ReadFiltrPage();
    // The group's caption takes its name edit's text.
    void FiltrNameFromEdit(int filter);
    // "Default".
    void Button1Click();
    // A kind box was clicked; a name edit was left.
    void CheckBox1Click();
    void Edit2Exit(int filter);

    // The seven option boxes follow the flags; a click sets its flag.
    void FillOptionBoxes();
    void optionClicked(int option);

    QGroupBox* filterGroup(int filter) const { return groups_[std::size_t(filter)]; }
    QCheckBox* kindBox(int filter, int kind) const;
    QLineEdit* nameEdit(int filter) const { return edits_[std::size_t(filter)]; }
    QCheckBox* optionBox(int option) const { return options_[std::size_t(option)]; }
    // The red line naming the sections of _SPO.ini this page shows and the
    // last read did not load.
    QLabel* damageLabel() const { return damage_; }
    static constexpr int kOptions = 7;

private:
    // Boxes of a section the last read did not load show no tick (neither
    // ticked nor unticked) and take no click: the file's value was not read,
    // and the save keeps the section as on disk.
    void markUnread();
    ConsoleFillingFlags& filling_;
    std::array<QGroupBox*, kFiltrCount> groups_{};
    std::array<QLineEdit*, kFiltrCount> edits_{};
    std::array<QCheckBox*, kOptions> options_{};
    QLabel* damage_ = nullptr;
    QWidget* default_ = nullptr;
};

}  // namespace movra
