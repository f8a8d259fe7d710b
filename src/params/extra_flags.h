#pragma once
// The extra-flag word of every parameter (SHORTNAME, "LedName" bytes 0-3) as
// 32 named flags, without the window: the project-wide flag names, the rules
// by which a bit may be set, the texts the flag grid shows, the column layout,
// and the [NameDopFlag] section of <project>.ini.
//
// The names belong to the open project: read from [NameDopFlag] when the
// project opens (ReadDopFlagNames), written back by the window. A damaged
// section is named and not loaded, and a save keeps it as it is on disk.
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/project_model.h"

namespace movra {

inline constexpr int DopFlagCount = 32;
using DopFlagNameList = std::array<QString, DopFlagCount>;

// The names of the run, index = bit number.
DopFlagNameList& DopFlagNames();
// Back to the built-in names: bit 0 "ASU Wr", bit 1 "USB Wr", the others empty.
void resetDopFlagNames();
// The spellings the window gives bits 0 and 1 each time it opens.
QString dopFlagAsuName();  // "ASU_Wr"
QString dopFlagUsbName();  // "USB_Wr"
// The names the project's file gives bits 0 and 1 (none where it gives none;
// a name given empty is given).
std::array<std::optional<QString>, 2> dopFlagFixedNamesAsRead();

// 1 + the highest bit whose name is not empty; 0 when none is.
int dopFlagShownBits(const DopFlagNameList& names);

// Columns of the flag grid: index, name, full name, address, mask, then bit n
// in column DopFlagFirstBitColumn + n.
inline constexpr int DopFlagFirstBitColumn = 5;

// The record may carry bit 0 ("ASU_Wr"): it has the User view or edit right.
bool dopFlagAsuAllowed(const TParam& p);
// Inverts bit `bit` of the record's word. Bit 0 can only be set on a record
// with the User right (clearing it always works); a second-word record (format
// 0) is left alone. True when the word changed.
bool ToggleDopFlag(TParam& p, int bit);
// "All ASUwr": bit 0 of every record becomes dopFlagAsuAllowed() when on, 0 when off.
void setAllAsuWr(std::vector<TParam>& tbl, bool on);
// "All USBwr": bit 1 of every record becomes "the name contains UST" when on, 0 when off.
void setAllUsbWr(std::vector<TParam>& tbl, bool on);

// Cell texts of the flag grid for a record (empty for a second-word record):
// "IDGR(IDPRM) = address", the address IDGR * 128 + IDPRM in decimal or as 8
// hexadecimal digits; the word in unsigned decimal or as 8 hexadecimal digits.
QString dopFlagAddressText(const TParam& p, bool hex);
QString dopFlagMaskText(const TParam& p, bool hex);

// The information box text for a cell of the flag grid: the record index,
// "  (" name ") " full name and, on a bit column, " ---   " bit "бит   " name
// (a double click writes "  ---   ").
QString dopFlagInfoText(const std::vector<TParam>& tbl, const DopFlagNameList& names, int row, int column,
                        bool doubleClick);

// Column widths of the flag grid for a grid `width` pixels wide showing k bit
// columns: unit u = (width - 35) / (k + 22); 2u, 3u, 9u, 4u, 4u, then u per bit.
std::vector<int> dopFlagColumnWidths(int width, int k);
// Column widths of the name grid: v = (width - 10) / 52; 3v and 49v.
std::vector<int> dopFlagNameColumnWidths(int width);

// Writes [NameDopFlag] of the INI file when it exists (the section erased
// first): "count" = 32 and "Name_0".."Name_31". False when the file does not
// exist or could not be written, with the reason in *error.
// The names of bits 0 and 1, which the window sets to its fixed spellings,
// are written as the file's read gave them when it gave them.
// `saveTo` not empty: a copy of the file with these names is written there
// instead (a recovery copy), and iniPath stays as it is.
bool SaveDopFlagNames(const QString& iniPath, const DopFlagNameList& names, QString* error = nullptr,
                      const QString& saveTo = QString());
// Reads [NameDopFlag] of the INI file into DopFlagNames(): "count" (at most
// 32) and "Name_0".."Name_<count-1>". A file or section without them keeps the
// built-in names. A damaged section (a count that is not one, a name key
// missing) is named in the log, nothing of it is taken, and the section stays
// as it is on disk at every save (platform/ini_keep.h): false then.
bool ReadDopFlagNames(const QString& iniPath);
// Why [NameDopFlag] was not loaded ("" when it was).
QString dopFlagNamesDamage();
// The kind under which [NameDopFlag] is kept (platform/ini_keep.h).
QString dopFlagNamesKind();
// Installs the project load's reading of [NameDopFlag].
void installExtraFlagHooks();

}  // namespace movra
