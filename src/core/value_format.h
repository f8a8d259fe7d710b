#pragma once
// Raw register values of the drive shown and edited as text, by the display
// format in bits 0-4 of a parameter's format word.
//
// Every value text follows the user's separators (workstation()): the decimal
// separator in fixed-point texts, the time separator in times, the date
// separator in dates; hexadecimal texts begin with "$". The grids repaint
// through these routines, so they allocate nothing beyond the result text.
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace movra {

struct TParam;
using TParamUni = TParam;

// Display format codes (FLGPRM bits 0-4).
enum DisplayFormat : int {
    sec2Frmt = 0,
    NtxtFrmt = 1,
    Hex16Frmt = 2,
    int16Frmt = 3,
    HourMinFrmt = 4,
    MinSecFrmt = 5,
    floatFrmt = 6,
    int32Frmt = 7,
    HmsFrmt = 8,
    UTimeFrmt = 9,
    adrFrmt = 10,
    MonDayFrmt = 11,
    uns16Frmt = 12,
    uns32Frmt = 13,
    refJrnFmt = 14,
    Hex32Frmt = 15,
    ConfigFrmt = 16,
    OsUpdateFrmt = 17,
    IPv4Frmt = 18,
};
inline constexpr int DisplayFormatCount = 19;

// ---------------------------------------------------------------------------
// Raw value to text. Lo is bits 0-15, Hi bits 16-31 of the value (for a
// two-register parameter Hi is the value of the next record). Each clears the
// text first and answers True when a text was produced; a bad index, format 0
// or a list index without a text give False and an empty text. Formats 19..31
// give True and an empty text.
//
// UseBase applies the base scaling of int16Frmt values by BaseViewMode.

// Decimal power from FLGPRM, base coefficient from BaseNames.
bool PrmValueToStr(QString& text, std::uint16_t Lo, std::uint16_t Hi, int Index, bool UseBase);
// Decimal power from TblPrmUnitPow; ByDrive takes the bases from the drive's
// live values (BaseSpoValue); a parameter on base 4 that is no base selector
// itself is shown through the product of bases 2 and 3.
bool PrmValueToStrEx(QString& text, std::uint16_t Lo, std::uint16_t Hi, int Index, bool UseBase,
                     bool ByDrive);
// The same as PrmValueToStrEx (kept for the callers that want the wide form).
bool PrmValueToWideStr(QString& text, std::uint16_t Lo, std::uint16_t Hi, int Index, bool UseBase,
                       bool ByDrive);
// As PrmValueToStrEx, with an int16Frmt word read unsigned (0..65535): the
// image value of a based setpoint in a setpoint file, which the drive reads so.
bool PrmUnsignedValueToStrEx(QString& text, std::uint16_t Lo, std::uint16_t Hi, int Index, bool UseBase,
                             bool ByDrive);

// A list value that has no text of its own (a drive or a file holding a
// number past the list) is shown as its number: an empty cell would hide it.
// Leaves the text alone for any other value.
void ShowListNumberWithoutText(QString& text, std::uint16_t Lo, int Index);

// ---------------------------------------------------------------------------
// Text to raw value. False for a bad index, an empty text, a text that does
// not convert, or a value that does not fit the register(s) of the format;
// Value is then left as it was. For a two-register format the caller stores
// the low word in the record and the high word in the next one; a signed
// value comes back as its 32-bit two's complement.
bool StrToPrmValue(QStringView text, std::uint32_t& Value, std::uint16_t Index, bool UseBase);
// Decimal power from TblPrmUnitPow; base values from the drive's live values.
bool StrToPrmValueEx(QStringView text, std::uint32_t& Value, std::uint16_t Index, bool UseBase);
// The inverse of PrmValueToStrEx with the view and the drive's live bases
// (UseBase and ByDrive set; with UnsignedWord, of PrmUnsignedValueToStrEx):
// a based int16Frmt text is taken back through the same view, base (the
// product rule of base 4 included) and decimals it was shown with, rounded to
// the nearest word (ties to even), which must fit 0..65535 with UnsignedWord,
// else -32768..32767. Every other record as StrToPrmValueEx with the view.
bool StrToPrmValueByDrive(QStringView text, std::uint32_t& Value, std::uint16_t Index, bool UnsignedWord);

// A base-referenced int16Frmt value as the drive sees it once its base is
// applied (value * coefficient / 4096, rounded, kept in the signed 16-bit
// range); every other value unchanged.
std::uint16_t ScalePrmValue(std::uint16_t Value, int Index);

// Whether two decimal texts ("." or "," as the point, an exponent allowed)
// stand for the same number: "5", "5,00" and "0,5e1" do, "-0" and "0" do. A
// text that is not a decimal number matches nothing.
bool sameDecimalNumber(QStringView a, QStringView b);

// ---------------------------------------------------------------------------
// "sec2Frmt" .. "IPv4Frmt"; empty for codes outside 0..18.
QString GetFrmtName(int code);
// The format name of a record ("refFrmt" for code 10); empty for a bad index.
QString GetFrmtNamePrm(const std::vector<TParam>& table, int Index);
QString GetFrmtNamePrmW(const std::vector<TParamUni>& table, int Index);
// Registers a value of the format occupies: 2 for 6, 7, 8, 9, 13, 15, 18, else 1.
int GetFrmtRegCount(int code);
// The value of record `row` (words lo, hi) in the order of its display format,
// for comparing it with the record's limits: int16 and int32 signed, float as
// a float, other formats unsigned. The high word counts only for a format of
// two registers whose next record is its second word.
double orderedParamValue(const std::vector<TParam>& tbl, int row, std::uint16_t lo, std::uint16_t hi);

// The format pickers of the parameter window: width 1 lists the 16-bit formats,
// width 2 the 32-bit ones. An index outside the list (or another width) comes
// back unchanged; a code not in the list gives index 0.
int FrmtIndexToCode(int width, int index);
int FrmtCodeToIndex(int width, int code);

// The first "." becomes "," when the user's decimal separator is not "."; then
// the first "," becomes "." when it is not ",".
void ToLocalDecimalSeparator(QString& text);
// The first "," becomes ".".
void CommaToPoint(QString& text);


}  // namespace movra
