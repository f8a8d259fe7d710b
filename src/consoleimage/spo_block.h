#pragma once
// The console-software block of the console images that carry the console
// software's data: the fifteen bases with their value tables, the acronyms of
// the project languages, the netlist's event groups and, depending on the
// project, the console software's data area or the data area of the maker's
// PC tool. The block is written at the end of the image; each section is
// assembled in a buffer of its own and copied into the image in one step.
#include <QByteArray>
#include <QList>
#include <QStringList>

#include "consoleimage/pult_stream.h"
#include "consoleimage/spo_data.h"

namespace movra {

// The size every image generator reserves for its image; the block's section
// buffers may grow to it and no further.
inline constexpr qsizetype kPultMemReserve = 33554558;

// The acronyms of the project's languages: the ISO name of every language of
// ListLang, in order, without leading and trailing characters of code 32 or
// less, in CP1251; empty without languages.
QList<QByteArray> spoLangAcronyms();

// Refills the fifteen base slots (MassBaseSpo) from BaseNames, BasePrmList and
// the parameter table. Nothing changes without BaseNames. A base coefficient
// above 65535, or fewer than fifteen bases, throws ConsoleImageError; a base
// parameter text that is not a number, or a value table too short for the
// fixed values of the first two bases, leaves that base without a table and
// with the address 0.
void PrepareBaseSpo();

// The section writers. Each writes its section at `pos` (the image's end) and
// returns false with nothing written when a value does not fit its field or
// the section outgrows `limit` bytes. WriteBaseSection lets the exceptions of
// PrepareBaseSpo through.
bool WriteBaseSection(PultStream& s, qsizetype pos, qsizetype limit);
bool WriteLangAcronyms(PultStream& s, qsizetype pos, const QList<QByteArray>& acronyms, qsizetype limit);
bool WriteTrendSection(PultStream& s, qsizetype pos, qsizetype limit);
// The PC tool's area of 90 counted words (longer when its lists and languages
// need more). Sets the summary's YesDataArea and PntAdrPrmVelmar.
bool WriteVelmarDataArea(PultStream& s, qsizetype pos, int target, qsizetype limit, TSpoBlockHead& summary);

// The whole block at the stream's end (the caller chooses where that is; the
// block needs no particular alignment of its start). Fills `summary` (passed
// zeroed), appends the block's log lines, and shows one message per failed
// section; the sections after a failed one start where it would have. False
// when any section failed; the stream then still ends after what was written.
// Exceptions of PrepareBaseSpo leave it.
bool WriteSPOBlock(PultStream& s, TSpoBlockHead& summary, const QList<QByteArray>& acronyms, qsizetype limit,
                   int target, QStringList& log);

}  // namespace movra
