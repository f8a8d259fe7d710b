#pragma once
// One strict way of reading a number from a file the user owns or can edit
// (netlist attributes, INI keys, workbook cells, lines of a list file).
//
// A value is either read as it stands, or it is damage: present but not a
// number of its field (letters, a fraction, a blank where a number must be),
// past what its field can hold, or missing where a count promises it. Damage
// is never replaced by a default, wrapped or cut: it is collected with the
// file, the place and the value as they stand, so that a build fails with one
// message per damaged value and a window shows it instead of offering the
// substitute as an edit. A key the program's own writer may leave out keeps
// its default (read it with StrictIni::optional).
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace movra {

class IniFile;

// The values a field of a file can hold. A 16-bit field takes -32768..65535
// and a 32-bit one -2^31..2^32-1, so a value written signed or unsigned
// reads back (a signed -1 stays valid).
struct FieldRange {
    std::int64_t min = 0;
    std::int64_t max = 0;
    constexpr bool contains(std::int64_t v) const { return v >= min && v <= max; }
};
inline constexpr FieldRange kField8{-128, 255};
inline constexpr FieldRange kField16{-32768, 65535};
inline constexpr FieldRange kField32{std::numeric_limits<std::int32_t>::min(),
                                     std::int64_t(std::numeric_limits<std::uint32_t>::max())};
inline constexpr FieldRange kFieldU8{0, 255};
inline constexpr FieldRange kFieldU16{0, 65535};
inline constexpr FieldRange kFieldU32{0, std::int64_t(std::numeric_limits<std::uint32_t>::max())};
inline constexpr FieldRange kFieldBool{0, 1};
// A count of rows: never negative, and at most `most`.
constexpr FieldRange countRange(std::int64_t most) { return FieldRange{0, most}; }

enum class FieldFault {
    None,
    NotANumber,  // letters, a fraction, a blank where a number must be
    OutOfRange,  // a number past what the field holds
    Missing,     // a key or row that a count promises and the file lacks
    Invalid,     // a number inside the field that names nothing (the caller's reason says why)
};

// Parses `text` as an integer of the field: blanks around it, a sign, decimal,
// "$" or "0x" hexadecimal, as the rest of the program reads integers. An empty
// text is NotANumber. `out` is set only when the result is None.
FieldFault parseField(QStringView text, FieldRange range, std::int64_t& out);

// Parses a real number ("." or "," as the decimal separator, an exponent
// allowed); NaN and infinities are NotANumber, values past [min, max]
// OutOfRange.
FieldFault parseRealField(QStringView text, double min, double max, double& out);

// Faults told to a person name the first twenty and count the rest: a file
// damaged from end to end still gives a message or a log one can read, and a
// log panel that does not stall on its length.
inline constexpr int kNamedAtMost = 20;
// The first `most` lines as they are, then "… и еще N" for the rest.
QStringList firstLinesAndCount(const QStringList& lines, int most = kNamedAtMost);
QString restCountLine(qsizetype rest);  // "… и еще N"

// Numbers as a program writes them into markup (a workbook's XML, a helper
// tool's output), read from the bytes without making a text: blanks around
// and a sign allowed; an integer in decimal digits alone, a real number with
// "." as the decimal separator and an exponent allowed. NaN and infinities
// are NotANumber, values past the field OutOfRange.
FieldFault parseMarkupField(std::string_view text, FieldRange range, std::int64_t& out);
FieldFault parseMarkupReal(std::string_view text, double min, double max, double& out);

struct FieldDamage {
    QString file;    // path or name of the file
    QString place;   // "[Nastr] LengthName", "UST1 HIGHLIM", "строка 12"
    QString value;   // as it stands in the file
    FieldFault fault = FieldFault::None;
    QString reason;  // what the field takes, or why a number names nothing
    // "Файл demo.ini: [Nastr] LengthName = "abc": не число"
    QString message() const;
};

// The short Russian text of a fault: "не число", "вне пределов поля", ...
QString fieldFaultText(FieldFault fault);
// "допустимо -32768..65535"
QString fieldRangeText(FieldRange range);

// The damage one read of one or more files finds. Readers fill it; the caller
// reports it once (a build fails on any, a window lists it).
class FieldReport {
public:
    FieldReport() = default;
    explicit FieldReport(QString file) : file_(std::move(file)) {}
    // The file the next damages are in.
    void setFile(const QString& file) { file_ = file; }
    const QString& file() const { return file_; }

    void add(const QString& place, const QString& value, FieldFault fault, const QString& reason = {});
    // A number inside its field that names nothing (a kind that does not exist,
    // a window past the route's end).
    void invalid(const QString& place, const QString& value, const QString& reason) {
        add(place, value, FieldFault::Invalid, reason);
    }
    void missing(const QString& place, const QString& reason = {}) { add(place, QString(), FieldFault::Missing, reason); }
    void merge(const FieldReport& other);
    void clear() { damages_.clear(); }

    bool clean() const { return damages_.empty(); }
    std::size_t size() const { return damages_.size(); }
    const std::vector<FieldDamage>& damages() const { return damages_; }
    // One line per damage, in the order found.
    QStringList messages() const;
    // The messages joined by line breaks, at most `most` of them and a line
    // saying how many more, for a message box.
    QString summary(int most = kNamedAtMost) const;
    // The first `most` messages and the count line, for the log.
    QStringList firstMessages(int most = kNamedAtMost) const;

    // Reads `text` as a value of the field into `out`. True when read; false
    // (out unchanged) when damaged, the damage noted at `place`.
    bool read(const QString& place, QStringView text, FieldRange range, std::int64_t& out);
    template <class T>
    bool read(const QString& place, QStringView text, FieldRange range, T& out) {
        std::int64_t v = 0;
        if (!read(place, text, range, v)) return false;
        out = static_cast<T>(v);
        return true;
    }
    bool readReal(const QString& place, QStringView text, double min, double max, double& out);

private:
    QString file_;
    std::vector<FieldDamage> damages_;
};

// The keys of an INI file read strictly into a report. Places read
// "[Section] Key".
class StrictIni {
public:
    StrictIni(const IniFile& ini, FieldReport& report);
    const IniFile& ini() const { return ini_; }
    FieldReport& report() { return report_; }
    // A reader of a file the build reads names in the build's log each key
    // absent from the file that kept its default (noteDefaultedValue).
    void nameDefaults(bool on = true) { nameDefaults_ = on; }
    bool namesDefaults() const { return nameDefaults_; }

    // A key that older files (or the program's own writer) may leave out:
    // absent keeps `out` and is true; present and a number of the field sets
    // `out`; present and not is damage (false, out kept).
    bool optional(const QString& section, const QString& key, FieldRange range, std::int64_t& out);
    // A key that must stand (a row a count promises): absent is damage too.
    bool required(const QString& section, const QString& key, FieldRange range, std::int64_t& out);
    template <class T>
    bool optional(const QString& section, const QString& key, FieldRange range, T& out) {
        std::int64_t v = static_cast<std::int64_t>(out);
        if (!optional(section, key, range, v)) return false;
        out = static_cast<T>(v);
        return true;
    }
    template <class T>
    bool required(const QString& section, const QString& key, FieldRange range, T& out) {
        std::int64_t v = static_cast<std::int64_t>(out);
        if (!required(section, key, range, v)) return false;
        out = static_cast<T>(v);
        return true;
    }
    // 0 or 1 (a Windows boolean as this program writes it).
    bool optionalBool(const QString& section, const QString& key, bool& out);
    bool requiredBool(const QString& section, const QString& key, bool& out);
    // A text that must stand: absent is damage.
    bool requiredString(const QString& section, const QString& key, QString& out);
    // For a reader that looked the key up itself: `text` is the key's value,
    // nullopt when it is absent (damage when `required`, else `out` kept).
    bool number(const QString& section, const QString& key, std::optional<QStringView> text, FieldRange range,
                std::int64_t& out, bool required);

    static QString place(const QString& section, const QString& key);

private:
    // The key's raw text, or nullopt when the key is absent.
    std::optional<QString> raw(const QString& section, const QString& key) const;
    // `text` read as a number of the field; a damage is noted at the key.
    bool parsed(const QString& section, const QString& key, QStringView text, FieldRange range, std::int64_t& out);
    const IniFile& ini_;
    FieldReport& report_;
    bool nameDefaults_ = false;
};

// The lines of an INI section that are not "key=value" (nor blank nor a
// comment): the profile functions would skip them, so a value the user wrote
// would silently not be read. Noted at "[section]" with the line as its value;
// when the section is the last of a file cut mid-line, that too. True when the
// section has neither.
bool noteIniLineDamage(const IniFile& ini, const QString& section, FieldReport& report);
// The same for every section of the file, and the lines before the first
// section (noteIniPreambleDamage).
bool noteIniLineDamage(const IniFile& ini, FieldReport& report);
// The shape of one section as noteIniLineDamage notes it besides its stray
// lines: a key given twice with different values (file, key, both values and
// their lines), a later header of the section with other keys or values, and
// a line saved as UTF-8 in the CP1251 file. True when there is none.
bool noteIniShapeDamage(const IniFile& ini, const QString& section, FieldReport& report);
// The stray lines and the cut last line of noteIniLineDamage alone.
bool noteIniStrayLines(const IniFile& ini, const QString& section, FieldReport& report);
// The lines before the first section that are neither blank nor comments:
// no reader looks there, so a key the user wrote there is lost.
bool noteIniPreambleDamage(const IniFile& ini, FieldReport& report);
// A line of a file read as CP1251 that was saved as UTF-8: valid UTF-8 with
// characters past ASCII, all of which CP1251 holds (the text meant).
bool utf8TextLine(QByteArrayView line);
// A file that exists and holds zero bytes, where the program's writers never
// make one: noted as a damage of the whole file (no place) and true.
bool noteEmptyIniFile(const IniFile& ini, FieldReport& report);

// Text files that are read as CP1251 but were saved in another encoding
// (UTF-8 holding Cyrillic, UTF-16 or a byte-order mark). An empty text when
// the bytes are plausible CP1251; else the name of the encoding found, for a
// message that says what to do.
QString foreignTextEncoding(const QByteArray& bytes);
// "Файл X сохранен в кодировке UTF-8, а ожидается Windows-1251: сохраните его в Windows-1251."
QString foreignEncodingMessage(const QString& file, const QString& encoding);

// Keys a file lacks that took their default, as an older file does: the
// build names each once in its log, so that a key lost from a file is seen
// even where the default builds another product. Noted by the readers as
// they read; takeDefaultedKeys gives the lines not given yet, and
// resetDefaultedKeys starts a new build's list. A file read again in one
// build names a key once, with the value its last read took.
void noteDefaultedKey(const QString& file, const QString& place, const QString& value);
// A section the file lacks whole, whose keys all took their defaults: named
// once ("[Sec] нет в файле, взяты значения по умолчанию"), its keys not.
void noteDefaultedSection(const QString& file, const QString& section);
// Key `key` of `section`, absent from the file `ini`, took `value`: the
// section is named when the file lacks it, else the key. Nothing for a file
// that does not exist (a reader that reads one names it itself).
void noteDefaultedValue(const IniFile& ini, const QString& section, const QString& key, const QString& value);
QStringList takeDefaultedKeys();
void resetDefaultedKeys();

}  // namespace movra
