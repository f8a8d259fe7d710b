#pragma once
// The XML journal list of the console software (drive parameters with the
// name each has in the console's XML file), and the two switches of the
// auto-adaptation and dynamogram pages, which nothing stores.
#include <QString>
#include <QStringList>

#include "console/console_refs.h"
#include "core/console_tables.h"

namespace movra {

// "№", "Наименование Prm", "Gr Prm", "InGr Prm", "Sym Prm", "Наим. Prm для XML"
// and one empty data row.
void InitGridPrmXML(ConsoleGridModel& grid);
// One row per entry, numbered from 0; an empty list leaves one empty data row.
void RefrPrmXML(ConsoleGridModel& grid);
// The whole list from the grid, data row i giving entry i - 1; a row whose
// group or number is not a number gives 0, 0 and empty texts.
void GridToPrmXML(const ConsoleGridModel& grid);

extern const char16_t* const kAskXmlName;      // "Введите символьное обозначение параметра для файла XML!"
extern const char16_t* const kAlreadyChosen;   // "Параметр уже выбран!"

// The XML page's controls and its operations.
class ConsoleXmlPage {
public:
    ConsoleXmlPage(ConsoleFillingFlags& locks, std::function<bool()> bounded);

    ConsoleGridModel& grid() { return grid_; }
    ConsoleRefPage& refs() { return refs_; }
    ConsoleSpin& groupSpin() { return group_; }   // SpinEdXML1
    ConsoleSpin& numberSpin() { return number_; } // SpinEdXML2
    const QString& fullName() const { return fullName_; }  // LabXML1
    const QString& symbol() const { return symbol_; }      // LabXML2
    QString& xmlName() { return xmlName_; }                // EdXML1

    // Entry index into the controls; outside the list they are cleared.
    void ShowPrmXMLEntry(int index);
    // The refill of the grid and the current row's entry into the controls.
    void Refresh();
    // "Добавить", "Редактировать", "Удалить": false when nothing changed.
    bool Add();
    bool Edit();
    bool Delete();
    // Row click and selection.
    void RowClick();
    void RowSelect();

private:
    // Another entry than `except` with the spins' pair or with the XML name.
    bool taken(int except) const;
    void writeRow(int r);
    void reselect(int r);

    ConsoleFillingFlags& locks_;
    ConsoleGridModel grid_;
    ConsoleSpin group_{0, 99}, number_{0, 99};
    QString fullName_, symbol_, xmlName_;
    ConsoleRefPage refs_;
};

// The auto-adaptation record: the editor sets the mode only; the parameter and
// the two lists are room for what the page lays out.
struct TAutoadapt_type {
    bool AutoAdaptMode = false;
    TPrmDop_type PrmMode;
    TMasPrmDop_type Events;
    TMasPrmDop_type Prms;
};
// The dynamogram record: the editor sets the switch only.
struct TDinamogr_type {
    bool DinamogrOn = false;
    std::int32_t CountDinamogr = 1;
    std::int32_t AdrX = 20737;
    std::int32_t AdrY = 20997;
    std::int32_t Period = 10;
    std::int32_t CountPoints = 128;
    std::int32_t MaxRegs = 128;
    TPrmDop_type PrmX;
    TPrmDop_type PrmY;
};
// Both live for the whole run, start off and are never saved.
TAutoadapt_type& autoadapt();
TDinamogr_type& dinamogr();

// "№", "Наименование тренда", "ID тренда" / "№", "Наименование Prm", "Gr Prm",
// "InGr Prm", "Sym Prm", each with one empty data row.
void InitGridAutoAEvents(ConsoleGridModel& grid);
void InitGridAutoAPrm(ConsoleGridModel& grid);
// The IDs of the console events of kind 8, 9, 10, 11 or 13 that carry a
// parameter, in list order.
QStringList FillAutoAEventList();

}  // namespace movra
