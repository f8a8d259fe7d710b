#pragma once
// The edit rules of the setpoint tools: which keys a value editor lets through,
// and how a committed edit marks a value for the setpoint writer (the setpoint
// read/write window and the base-parameter window) or changes the image value
// (the setpoint file editor, online and offline).
#include <QChar>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

#include "core/recovery_file.h"

namespace movra {

// The editor a value of a record gets.
enum class UstEditor { None, Text, Mask, List, DateTime };
// None for format 0, a current value ("TEK" in its kind) or a bad index.
UstEditor ustEditorFor(int index);

// A typed character the text editor lets through for the format (backspace and
// the clipboard keys are the caller's). `decimals` is the record's decimal power.
bool ustEditKeyAllowed(int format, int decimals, QChar ch);
// The characters a value editor of the format takes when typing a new value:
// room for the longest text of a 16-bit (10), 32-bit (12) or float value (48:
// its fixed-point text), an IPv4 text 15, an hours-minutes-seconds text 13. An editor opening with a longer
// text takes that text's length.
int ustEditMaxLength(int format);
// Format 18: the text as four groups of three digits joined by "." (missing
// digits "0"), built from the digits typed so far.
QString ustIPv4EditText(const QString& typed);
// The editor's start text of an IPv4 value text ("192.168.1.1"): each group in
// three digits ("192.168.001.001").
QString ustIPv4StartText(const QString& valueText);

// --- The read/write window: the drive's registers in the view's unit ---
// A based 16-bit setpoint (not a pair) holds its base's units in its register
// while its limits and default are image words (4096 = the base). The window
// shows both in one unit per view, by the drive's live base (the netlist's
// while the drive's is not read): "по Base" the base's units (the register as
// it stands), "Проценты" per cent of the base with one decimal, "Без
// пересчета" image words. ustWindowBase is that base, 0 for every other
// record, whose register and limits show as they stand.
std::uint16_t ustWindowBase(int index);
QString ustRegisterText(int index, std::uint16_t lo, std::uint16_t hi);
QString ustLimitText(int index, std::uint16_t word, std::uint16_t hi);
// The decimals a value of the window is shown with in the current view (the
// register's own unless a based register is shown in "Проценты" (1) or "Без
// пересчета" (0)): its editor takes that many.
int ustWindowDecimals(int index);
// The unit shown beside them: the parameter's own, "%" in "Проценты", none
// in "Без пересчета" (for a based setpoint).
QString ustWindowUnit(int index, const QString& ownUnit);
// The inverse of ustRegisterText (rounded to the nearest register word);
// false when the text does not convert or does not fit the register.
bool ustRegisterFromText(int index, const QString& text, std::uint32_t& reg);

// A register value (low and high word) of the window against the record's
// limits: true when within them, or when the record gives none (0..0) or is
// a based register (its limits are in image words). Otherwise `limits` gets
// them as the window shows them, "low … high".
bool ustWithinLimits(int index, std::uint32_t value, QString* limits = nullptr);

// --- What a typed value sends to the drive ---
// One conversion for both windows that write a typed value into the running
// drive (the read/write window and the setpoint file editor): the text as
// the current view shows the value, into the word(s) the drive's register
// takes. A based setpoint's register holds its base's units, 0..32767 (its
// 16-bit field read signed by the drive) and no more than its 16-bit image
// word holds (16 bases): "по Base" the register with its decimals,
// "Проценты" per cent and "Без пересчета" image words (4096 = the base), all
// checked and converted by the drive's own base as its base table was read
// on this link, never the netlist's. Every other record as its format reads
// the text, within its limits.
struct UstTypedWrite {
    bool ok = false;
    std::uint16_t lo = 0;
    std::uint16_t hi = 0;  // the next record's word, when that holds the high word
    bool pair = false;
    // Refused only because the view converts by the drive's base and its
    // base table is not known.
    bool baseMissing = false;
    // Refused as outside the setpoint's field (negative, or past it).
    bool pastField = false;
    QString refusal;  // why not, to be said where the value was typed
    // A based value the drive's base cannot hold as typed: the value the
    // word sent stands for, as the view shows it ("2,0 %" for 1,5 % typed
    // with a base of 100); empty when it is the value typed.
    QString written;
};
// What a window says beside the writer's result when the value written
// differs from the value typed (empty when it does not).
QString ustWrittenNote(const QString& typed, const UstTypedWrite& w);
// Reads the drive's base table (one request) and takes it for this session
// (takeFreshDriveBases); false, with `why` set, when no complete table came,
// and then no table is known (the one read before may be stale).
bool ustRefreshDriveBases(QString* why = nullptr);
// The text of the parameter's own unit (the unit and power table's), empty
// for format 0 or a unit past the units table.
QString ustOwnUnitText(int index);
// The drive's base table was read completely in this link session (and not
// written since by this program).
bool ustDriveBasesKnown();
// Whether the read/write window's cell of a record (the value, or a limit
// when `limit`) is shown by a base that was not read from the drive in this
// link session: a based setpoint whose cell the view converts by its base.
bool ustWindowCellByUnreadBase(int index, bool limit);
// The same for the file editor's value (`value`), limits and default: image
// words shown by the base in "по Base"; and a value the drive gave (not the
// file's own) in every view, as its image word was made from the register
// by a base the drive may no longer hold. Never while the firmware is off.
bool ustImageCellByUnreadBase(int index, bool value);
// The file editor's value of a setpoint is one the drive was to give and no
// read has answered for yet (not the file's own, no write pending, the
// firmware on): shown blank, as the read/write window shows it, never as the
// 0 the table starts with.
bool ustFileValueNeverRead(int index);
// The mark such a cell carries beside its value, and why.
QString ustUnreadBaseMark();
QString ustUnreadBaseReason();
UstTypedWrite ustTypedWrite(int index, const QString& text);
// ustTypedWrite for a value about to be written: a based setpoint's value is
// converted by the base the drive holds now, its base table read in one
// request right before; a table that cannot be read refuses the value, named.
UstTypedWrite ustTypedWriteReadingBases(int index, const QString& text);
// Takes a complete base table just read from the drive for this session: the
// drive's bases (BaseSpoValue), and, when they changed, the file values the
// drive gave rescaled by them (the file's own values stay).
void takeFreshDriveBases(const std::array<std::uint16_t, 15>& bases);
// Marks an accepted write for the setpoint writer: ValNew (the pair's high
// word in the next record) and the mark.
void markTypedWrite(int index, const UstTypedWrite& w);
// The drive's base a based setpoint's register is converted by, from the
// drive's base table; 0 when it is not known (or no based setpoint).
std::uint16_t ustDriveBase(int index);

// --- Marks for the setpoint writer (read/write window, base parameters) ---
// The text back through the view it is shown in (ustRegisterFromText): the
// low word to WriteValue, the high word to the next record's when that is a
// high-word record, and the mark set. False (nothing changed) when it does
// not parse.
bool markTextEdit(int index, const QString& text);
// Blanks of a masked text become "0"; then as markTextEdit for the low word.
bool markMaskEdit(int index, const QString& text);
// The list item's index becomes the value.
bool markListEdit(int index, int item);
// Unix seconds: low word here, high word to the next record.
void markDateEdit(int index, std::uint32_t unixSeconds);

// --- The setpoint file editor ---
// Where a committed edit of the file editor goes.
enum class UstFileEditTarget {
    // The firmware is off: the file value and the drive value take it at once.
    Offline,
    // Online, the editor left without Enter: the file's value only; nothing is
    // marked for the drive.
    FileOnly,
    // Online, by Enter: marked for the drive; the file value takes it only
    // once the drive confirmed it (the writer's end), so a refused value never
    // becomes the file's.
    Drive,
};
struct UstFileEditResult {
    bool changed = false;    // the image value changed, or the value was marked
    bool rangeError = false; // an offline conversion did not fit 16 bits
    // Online by Enter: the value refused for the drive (ustTypedWrite), and why.
    QString refusal;
    // Online by Enter: what the value sent differs by from the value typed
    // (ustWrittenNote), to be said with the writer's result.
    QString written;
};
// Text editor commit of the file editor: the text goes back through the view
// it is shown with (ustImageValueFromText) into the image value; the text
// shown, or the value the file holds, changes nothing. The word marked for
// the drive is the image value in the drive's units (ustDriveWordOf);
// offline a base-selecting parameter moves its base.
UstFileEditResult fileTextEdit(int index, const QString& text, UstFileEditTarget target);
// Why fileTextEdit would not take `text` into the file's value as the
// editor left (not by Enter) takes it: a number past 16 bits of the image,
// or no value of the parameter; empty when it would (or the text is the
// value shown).
QString fileTextRefusal(int index, const QString& text);
// "Ошибка диапазона: значение не помещается в 16 бит образа уставок."
QString ustFileRangeErrorText();
// The other editors of the file editor; a list item below 0 changes nothing.
bool fileMaskEdit(int index, const QString& text, UstFileEditTarget target);
bool fileListEdit(int index, int item, UstFileEditTarget target);
void fileDateEdit(int index, std::uint32_t unixSeconds, UstFileEditTarget target);

// Which file values are the file's own (opened from a file, typed in without
// sending, the console defaults) rather than the drive's as read.
void markUstFileValueOwn(int index, bool own);
void markAllUstFileValuesOwn(bool own);
// Why the file editor's value of a record is not known (empty when it is):
// online, a value that is not the file's own must be the drive's as last read
// (read, with its base, and not written since without a confirmation).
// `ignoreOwn` asks whether the value is the drive's, whatever the file holds.
QString ustFileValueUnknown(int index, bool ignoreOwn = false);
// The setpoints whose file value is not known, "name — why" each.
QStringList ustFileValuesUnknown(bool ignoreOwn = false);
// What a stop keeps of the file editor's values when nobody can answer its
// question: with every value known (the file's own or the drive's as read),
// the setpoint file (.dtu) WriteUstImage writes; otherwise a text file (.txt)
// of the known values only, as the editor shows them, that names the ones it
// left out and why: a value the drive may not hold must never open later as
// the file's own.
RecoveryPlan ustFileRecovery();
// The text of that file for the current values ("NAME = value" lines, then
// the left-out setpoints, "NAME — why"); `leftOut` receives their names.
QString ustFileRecoveryText(QStringList* leftOut = nullptr);
// Whether a record's image value (or its pair's) differs from the snapshot.
bool ustFileChanged(int index);

// A based value in image units (4096 = the base) to the base's units, ties to even.
std::uint32_t imageToBaseUnits(std::uint16_t image, std::uint16_t base);
// A based setpoint (not the low word of a pair): its slot of a setpoint file
// holds image units unsigned, 0..65535, and the drive reads them so.
bool ustImageUnsigned(int index);
// An image value (with the next record's word for a pair) as the file editor
// shows it by the view: a based setpoint's word read unsigned, as the drive
// reads it, every other word as its format says.
QString ustImageValueText(int index, std::uint16_t image, std::uint16_t hi);
// The decimals the file editor shows a value with in the current view: a
// based 16-bit value's 1 in "Проценты", 0 in "Без пересчета", otherwise the
// record's own. Its editor takes that many.
int ustImageDecimals(int index);
// The unit the file editor shows beside such a value: "%" in "Проценты", none
// in "Без пересчета", otherwise the parameter's own.
QString ustImageUnit(int index, const QString& ownUnit);
// A limit or default (an image word like the value, read signed) as the file
// editor shows it: the same view, the drive's bases and decimals as the value.
QString ustImageWordText(int index, std::uint16_t word, std::uint16_t hi);
// The inverse of ustImageValueText: a text typed in the file editor back
// into the image value, through the view, bases and decimals it is shown
// with. A based register takes the image word the drive reads as the
// register the read/write window makes of the same text in the same view
// (ustRegisterFromText), so both windows send the same word. False when it
// does not convert or does not fit the image word.
bool ustImageValueFromText(int index, const QString& text, std::uint32_t& value);
// The word the drive holds for an image value: a based setpoint's register is
// in its base's units (image x base / 4096, ties to even), with the drive's
// live base; every other word, and one whose base is not known, unchanged.
std::uint16_t ustDriveWordOf(int index, std::uint16_t image);

// The setpoint file editor's box "Отключена микропрограмма" is ticked: values
// then go to and come from files only. Cleared when the editor closes.
bool& FirmwareOff();
// The parameter influences the bases (the netlist names it).
bool IsBasePrm(int index);

}  // namespace movra
