#pragma once
// TFormStateHoliday "Государственные праздники": the holidays of
// StateHoliday.ini in a grid (name, date as "9 Мая"); two combo boxes edit the
// focused date. Every activation reloads the file; "Сохранить" writes it.
#include <QStringList>
#include <QWidget>

#include <vector>

#include "core/ui/shell_window.h"
#include "online/holiday_file.h"

class QComboBox;
class QTableWidget;

namespace movra {

class HolidayWindow : public QWidget, public ShellWindow {
    Q_OBJECT
public:
    explicit HolidayWindow(QWidget* parent = nullptr);

    void load();
    void addRow();     // "Добавить"
    void deleteRow();  // "Удалить"
    bool save();       // "Сохранить": false when nothing was written
    // Sets the focused date through the combo boxes, as the user picks them.
    void pickDate(const QString& day, const QString& month);

    bool changed() const { return changed_; }
    // Edits not yet saved: a return to the window keeps them rather than
    // reloading the file over them.
    bool unsaved() const { return unsaved_; }
    QTableWidget* grid() const { return grid_; }
    QComboBox* dayBox() const { return cbDay_; }
    QComboBox* monthBox() const { return cbMonth_; }
    void afterCreate() override;

protected:
    // Unsaved holidays are asked about with "Отмена"; a failed save keeps the window.
    void closeEvent(QCloseEvent* e) override;

private:
    std::vector<HolidayRow> shownRows() const;
    void placeEditors();
    void comboChanged();

    QTableWidget* grid_;
    QComboBox* cbDay_;
    QComboBox* cbMonth_;
    QStringList sections_;
    IniFile read_;  // the file as loaded (or as last saved): a save writes only the changes since
    bool changed_ = false;
    bool unsaved_ = false;
    bool filling_ = false;
    QString refusal_;    // why the whole file was not loaded (empty: it was)
    QString toldError_;  // the file's fault last told (empty: none)
};

}  // namespace movra
