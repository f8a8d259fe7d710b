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
// Text editor commit of the file editor: the text goes back through the view
// it is shown with (ustImageValueFromText) into the image value; the text
// shown, or a value equal to the snapshot, changes nothing. The word marked
// for the drive is the image value in the drive's units (ustDriveWordOf),
// online and offline; offline the drive value takes it at once and a
// base-selecting parameter moves its base.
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
// A based setpoint (not the low word of a pair): its slot of a setpoint file
// holds image units unsigned, 0..65535, and the drive reads them so.
bool ustImageUnsigned(int index);
// An image value (with the next record's word for a pair) as the file editor
// shows it by the view: a based setpoint's word read unsigned, as the drive
// reads it, every other word as its format says.
QString ustImageValueText(int index, std::uint16_t image, std::uint16_t hi);
// A limit or default (an image word like the value, read signed) as the file
// editor shows it: the same view, the drive's bases and decimals as the value.
QString ustImageWordText(int index, std::uint16_t word, std::uint16_t hi);
// The inverse of ustImageValueText: a text typed in the file editor back
// into the image value, through the view, bases and decimals it is shown
// with. False when it does not convert or does not fit the image word.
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
