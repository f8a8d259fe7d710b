#pragma once
// The journal headers of the build: `<project>_JPrm.h` (the descriptor table
// of the journal parameters for the generic target), `<project>_TMS_JPrm.h`
// (their rows for the TMS320 target, one block per journal group) and
// `<project>_TMS_Jrn.h` (the journal rows for the TMS320 target).
// CreateJrnPrmHeaders reads the single-language journal tables,
// CreateJrnPrmHeadersN the multilingual ones; otherwise they are the same.
// Each header goes through the compare-and-replace rule, so unchanged tables
// keep the files and their time stamps.
#include <QChar>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

#include "compiler/journal_params.h"
#include "core/project_model.h"

namespace movra {

// Sort the journal-parameter table in place by journal number, then number;
// equal keys keep their order.
void SortJrnPrm();
void SortJrnPrmN();

// The text, a comma, then blanks up to width (none when already as long).
QString PadComma(const QString& text, int width);

// Parameters with display format 14 whose group is the journal number, plus
// the journal parameters of that journal (the table of the project's language
// mode). Throws JournalRangeError above 255.
int CountJrnPrms(int journal);


// A text for a C string literal: backslash and double quote escaped.
QString cStringText(const QString& text);

// A journal, parameter or row number beyond a byte, or a units index outside
// the units table.
class JournalRangeError : public std::range_error {
public:
    explicit JournalRangeError(const QString& what) : std::range_error(what.toStdString()) {}
};

// The three texts; empty lists when nothing is to be written (no journal
// parameter that belongs to a journal record). Throws JournalRangeError.
struct JournalHeaderTexts {
    QStringList jprm;     // _JPrm.h
    QStringList tmsJprm;  // _TMS_JPrm.h
    QStringList tmsJrn;   // _TMS_Jrn.h
    bool empty() const { return jprm.isEmpty(); }
};
// guard: the project file name with its extension replaced by "_JPrm_h".
JournalHeaderTexts journalHeaderTexts(bool multilingual, const QString& guard);

// Writes the three headers beside the project file. False after a message
// when one could not be made or written; headers written before stay.
bool WriteJrnPrmHeaders(bool multilingual);
void CreateJrnPrmHeaders();
void CreateJrnPrmHeadersN();

}  // namespace movra
