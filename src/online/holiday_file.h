#pragma once
// The state holidays of the workstation: StateHoliday.ini beside the program,
// one section per holiday named after it, with the keys Day and Month. The
// holiday window shows a date as "9 Мая" (day, blank, month in the genitive).
#include <QString>
#include <QStringList>

#include "platform/ini_file.h"

#include <vector>

namespace movra {

// StateHoliday.ini in the workstation folder.
QString stateHolidayPath();

// "Январь" ... "Декабрь".
const QStringList& nominativeMonths();
// The genitive of month 1..12 ("Марта", "Мая", "Января"); empty outside 1..12.
QString genitiveMonth(int month);
// Month 1..12 of a genitive text, 0 when it names none.
int monthFromGenitive(const QString& text);
// Days of a month by the fixed table (February 28); 0 outside 1..12.
int holidayMonthLength(int month);

struct HolidayRow {
    QString name;
    QString date;    // "9 Мая", or empty
    QString origin;  // the section the row was loaded from (a rename changes `name` only); empty for a new row
};

struct HolidayList {
    std::vector<HolidayRow> rows;
    QStringList sections;  // the sections loaded as rows: what a save erases
    QString error;         // one line per section that could not be loaded
    bool refused = false;  // the whole file was not loaded (its encoding, NUL bytes)
    // The file as read: a later save writes only what the rows change in
    // it, into the file as it is then (another program's changes stay).
    IniFile read;
};
// Reads the file; a section whose Month is missing or not a number 1..12, or
// whose Day is not a number 1..31, is not loaded: it is named in `error` and
// left out of `sections`, so the next save keeps it in the file as it is. A
// file saved in UTF-8 or UTF-16, or holding NUL bytes, loads nothing and
// `error` says so (a save does not overwrite it). A section with a blank name
// is named in `error` and kept in the file.
HolidayList loadStateHolidays(const QString& path);
// The day and month of a loaded row ("9 Мая" gives 9 and 5); false for a
// row without a date or with one no year has ("31 Февраля"; 29 February is one).
bool holidayRowDate(const HolidayRow& row, int& day, int& month);
// The last line of a report of holidays not marked in the calendar:
// "Праздники с ошибками не отмечены, остальные отмечены."
QString holidaySkippedText();
// The last line of `error`: "Записи с ошибками не загружены и остаются в файле как есть."
QString holidayKeptText();

// A holiday name that can be a section name: not empty, no blank at either
// end (the file would hold it without them), no "]", no leading "[", no line
// break or other control character, every character in CP1251.
bool isValidHolidayName(const QString& name, QString* why = nullptr);

// What keeps rows from being saved, naming the rows (from 1): a row with a name
// and no date, a date and no name, a date no year has, or a name another row has already (the
// name is the section). Empty when every row can be written; empty rows are
// no rows.
QString holidayRowsFault(const std::vector<HolidayRow>& rows);

// The rows that can be written together, for a place that must keep what it
// can (a stop's recovery): each row in turn, left out with its reason when it
// has a fault of its own (holidayRowsFault, a name that cannot be a section)
// or the name of a row kept before it. `leftOut` gets one line a row left
// out: "строка N «name» «date» (не принято: reason)" (rows from 1).
std::vector<HolidayRow> holidayRowsThatCanBeWritten(const std::vector<HolidayRow>& rows, QStringList* leftOut);

// Writes every row with a name and a date. A row loaded from a section
// (its origin one of the sections read at the last load) writes into that
// section, renamed when its name changed: the section keeps its place, its
// comments and the keys the program does not know. A loaded section no row
// comes from goes whole, its comments with it; a new row is appended.
// Nothing is written when a row is refused (holidayRowsFault) or a name
// cannot be a section name (*error says which).
// Every row written is checked to read back with its date, or nothing is.
bool saveStateHolidays(const QString& path, const QStringList& loadedSections, const std::vector<HolidayRow>& rows,
                       QString* error = nullptr);
// The same against the file as it was read (HolidayList::read): only the
// rows' changes since that read go into the file as it is now, so a holiday
// another program changed or took out, and the user did not touch, stays as
// that program left it (the file guard asks, naming keys both changed). On
// success `read` holds the file as saved.
bool saveStateHolidays(IniFile& read, const QStringList& loadedSections, const std::vector<HolidayRow>& rows,
                       QString* error = nullptr);

}  // namespace movra
