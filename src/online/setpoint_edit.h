#pragma once
// The edit rules of the setpoint tools: which keys a value editor lets through,
// and how a committed edit marks a value for the setpoint writer (the setpoint
// read/write window and the base-parameter window) or changes the image value
// (the setpoint file editor, online and offline).
#include <QChar>
#include <QString>

#include <cstdint>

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
// its fixed-point text), an IPv4 text 15. An editor opening with a longer
// text takes that text's length.
int ustEditMaxLength(int format);
// Format 18: the text as four groups of three digits joined by "." (missing
// digits "0"), built from the digits typed so far.
QString ustIPv4EditText(const QString& typed);
// The editor's start text of an IPv4 value text ("192.168.1.1"): each group in
// three digits ("192.168.001.001").
QString ustIPv4StartText(const QString& valueText);

// --- Marks for the setpoint writer (read/write window, base parameters) ---
// The text through StrToPrmValueEx without the view: the low word to
// WriteValue, the high word to the next record's when that is a high-word
// record, and the mark set. False (nothing changed) when it does not parse.
bool markTextEdit(int index, const QString& text);
// Blanks of a masked text become "0"; then as markTextEdit for the low word.
bool markMaskEdit(int index, const QString& text);
// The list item's index becomes the value.
bool markListEdit(int index, int item);
// Unix seconds: low word here, high word to the next record.
void markDateEdit(int index, std::uint32_t unixSeconds);

// --- The setpoint file editor ---
struct UstFileEditResult {
    bool changed = false;    // the image value changed (and the value was marked)
    bool rangeError = false; // an offline conversion did not fit 16 bits
};
// Text editor commit of the file editor: StrToPrmValue without the view; a
// value equal to the snapshot changes nothing. Offline (firmwareOff) the value
// is converted to image units by the view and the drive value follows in the
// base's units; a base-selecting parameter moves its base.
UstFileEditResult fileTextEdit(int index, const QString& text, bool firmwareOff);
// The other editors of the file editor (offline they change the values directly
// and leave nothing marked).
bool fileMaskEdit(int index, const QString& text, bool firmwareOff);
bool fileListEdit(int index, int item, bool firmwareOff);
void fileDateEdit(int index, std::uint32_t unixSeconds, bool firmwareOff);
// Whether a record's image value (or its pair's) differs from the snapshot.
bool ustFileChanged(int index);

// A based value in image units (4096 = the base) to the base's units, ties to even.
std::uint32_t imageToBaseUnits(std::uint16_t image, std::uint16_t base);
// A word of a based setpoint in the drive's units (a value as the drive holds
// it, a limit, a default) in the image units of the setpoint file, by the rule
// the base reader rescales a value read from the drive with, so that the value
// formatter shows it in the same scale as the image value in every view. The
// word as it is for any other record, and while the base value is 0.
std::uint16_t ustImageUnits(int index, std::uint16_t driveWord);
// A based setpoint (not the low word of a pair): its slot of a setpoint file
// holds image units unsigned, 0..65535, and the drive reads them so.
bool ustImageUnsigned(int index);
// An image value (with the next record's word for a pair) as the file editor
// shows it by the view: a based setpoint's word read unsigned, as the drive
// reads it, every other word as its format says.
QString ustImageValueText(int index, std::uint16_t image, std::uint16_t hi);
// A word in the drive's units (a limit, the default, the value read) as the
// view shows it (PrmLimitToStr with the drive's bases): in the scale of the
// image value ustImageValueText shows; a negative limit stays negative.
QString ustDriveWordText(int index, std::uint16_t driveWord, std::uint16_t hi);

// The setpoint file editor's box "Отключена микропрограмма" is ticked: values
// then go to and come from files only. Cleared when the editor closes.
bool& FirmwareOff();
// The parameter influences the bases (the netlist names it).
bool IsBasePrm(int index);

}  // namespace movra
