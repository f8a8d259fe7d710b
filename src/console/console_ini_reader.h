#pragma once
// The one way the console INI files (_SPO.ini, TroublShuting.ini, _Trend.ini,
// Dostup_ASU.ini) read their keys: every number through the strict field
// reader, so that a value that is not a number of its field, is past it, or a
// row that a count promises and the file lacks is noted as damage with its
// section, key and value, never replaced by a default. A file's reader reads
// section by section; the first section with damage ends the reading, and
// that section and the later ones stay unloaded (kept as on disk at the next
// save).
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <vector>

#include "console/console_ini.h"
#include "platform/ini_file.h"
#include "platform/strict_field.h"

namespace movra {

// A signed 32-bit number of the tables (colours, parent windows, groups).
inline constexpr FieldRange kInt32Field{std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};

// Thrown to end a file's reading at the section named.
struct ConsoleIniStop {
    QString section;
};

class ConsoleIniReader {
public:
    ConsoleIniReader(const IniFile& ini, FieldReport& report);

    FieldReport& report() { return report_; }
    const IniFile& ini() const { return ini_; }
    bool has(const QString& sec, const QString& key) const;
    // The text of a key, empty when absent.
    QString raw(const QString& sec, const QString& key) const;
    // How many keys a section has: every counted row writes at least one key
    // of its own, so no well-formed section counts more rows.
    qsizetype keysIn(const QString& sec) const;
    // Whether the keys of `rowSec` (`sec` when empty) can hold `total` rows
    // (or states, windows) counted so far; when not, damage at the count's
    // key, with `reason`.
    bool fitsKeys(const QString& sec, const QString& key, std::int64_t total, const QString& reason,
                  const QString& rowSec = {});

    // A count of rows in 0..most. Absent: 0 when the section is absent too
    // (an older file without it) and not `required`; damage otherwise. A count beyond the keys of `rowSec` (the
    // section holding the rows, `sec` when empty) is damage: a file cannot
    // hold it. Damage gives 0.
    int count(const QString& sec, const QString& key, std::int64_t most, const QString& rowSec = {},
              bool required = false);
    // A count whose rows are the data; `held(i)` tells whether row i stands
    // in the file. A count not read, or other than the rows the file holds
    // from row 0 in a row, is damage at its key, and those rows are what is
    // read (and what a replacement of the section writes with their count).
    int rowsCount(const QString& sec, const QString& key, std::int64_t most, const std::function<bool(int)>& held,
                  const QString& rowSec = {}, bool required = false);
    // Rows past a count stand as sound data: a replacement never takes them
    // out, though they are named as damage.
    const QSet<QString>& pastCountPlaces() const { return pastCount_; }
    // A damaged value the editor can only make up (a reference to a window
    // of the route): a replacement never writes over its line.
    void hold(const QString& sec, const QString& key);
    const QSet<QString>& heldPlaces() const { return held_; }
    // A number of the field. A present key must be a number of the field; an
    // absent one is damage when `required`, else it keeps `out`.
    bool number(const QString& sec, const QString& key, FieldRange range, std::int64_t& out, bool required);
    template <class T>
    bool number(const QString& sec, const QString& key, FieldRange range, T& out, bool required) {
        std::int64_t v = static_cast<std::int64_t>(out);
        if (!number(sec, key, range, v, required)) return false;
        out = static_cast<T>(v);
        return true;
    }
    // 0 or 1.
    bool flag(const QString& sec, const QString& key, bool& out, bool required);
    // A text: taken when present; absent is damage when `required`.
    bool text(const QString& sec, const QString& key, QString& out, bool required);
    // A key the file lacks kept `value` (a number, or a text as
    // quotedDefault gives it): named in the build's log, as every number and
    // text the reader takes absent is.
    void defaulted(const QString& sec, const QString& key, const QString& value) const;
    static QString quotedDefault(const QString& text);
    // A counted row whose keys are all absent is noted once as missing
    // ("[sec] строка N"), and false tells the caller to read none of its keys.
    bool rowPresent(const QString& sec, const QStringList& keys, const QString& row);
    // A value inside its field that names nothing.
    void invalid(const QString& sec, const QString& key, const QString& reason);

    // The damage noted so far, to tell whether a section added any.
    std::size_t mark() const { return report_.size(); }
    // Ends the reading at `sec` when the section noted damage since `mark`.
    // The section's shape (a key or the section given twice with other
    // values, a UTF-8 line; with the first section, lines before it) is
    // damage of the section too, noted once.
    void endSection(const QString& sec, std::size_t mark) const;
    // The end of a section read whole: its lines that are not "key=value",
    // a cut last line, rows past its counts, and (for a section the file
    // lacks) its keys standing again in another section are damage too; then
    // as endSection. A row past a count is a key the reader did not look at
    // whose name, digits aside, is that of a key it read (a later row of the
    // same list), or any unread numbered key of a section whose count read 0.
    void closeSection(const QString& sec, std::size_t mark);

private:
    // What the reader looked at in one section: the lines of the keys it
    // found, and the row shapes (rowShape, case-folded) of the numbered keys
    // it asked for that the file lacks.
    struct Looked {
        std::vector<bool> lines;
        QSet<QString> absentShapes;
        // Every key asked for that the file lacks (case-folded): of a section
        // the file lacks, they tell whether its header was lost.
        QSet<QString> absentKeys;
        bool has(qsizetype line) const { return std::size_t(line) < lines.size() && lines[std::size_t(line)]; }
    };
    Looked& looked(const QString& sec) const;
    void noteShape(const QString& sec) const;
    // A section the file lacks while a key asked for in it stands again in
    // another section, after every line that section's reader took: its
    // header was lost, and its keys joined the section before it, where the
    // first of the same names is read in their place. Told when both
    // sections are read, whichever comes first.
    struct LostKey {
        QString lost;     // the section the file lacks
        IniFile::KeyAgain again;
    };
    void noteLostHeader(const QString& sec, const Looked& l);
    void noteLostKeys(const QString& sec, const Looked& l);
    bool afterTaken(const Looked& l, qsizetype at) const;
    void reportLost(const LostKey& k);
    // Keys a lost section asked for that stand again in a section not read yet.
    std::vector<LostKey> lostKeys_;
    // Sections (case-folded) whose shape is noted.
    mutable QSet<QString> shapeNoted_;
    // The key looked up and noted as looked at.
    IniFile::KeyAt take(const QString& sec, const QString& key) const;
    const IniFile& ini_;
    FieldReport& report_;
    StrictIni strict_;
    // Per section (case-folded); the last one asked for is kept at hand, as
    // a reader asks for one section's keys in a row.
    mutable std::map<QString, Looked> looked_;
    mutable QString lastSec_;
    mutable Looked* last_ = nullptr;
    QSet<QString> held_;
    QSet<QString> pastCount_;
    // Sections (case-folded) whose rows a count of 0 promised.
    QSet<QString> zeroCounts_;
    // Sections (case-folded) whose rows a count in another section promised:
    // that count's place and value.
    QHash<QString, QString> countPlaces_;
};

// The sections of one file read in turn: a section whose reading noted damage
// (ConsoleIniStop) is named damaged and the next one is read all the same;
// what the damaged one's body did read stays in the tables (the page of it is
// locked, and the save keeps its bytes unless the user replaces it: then it
// is what the replacement writes). Lines before the first section stop every
// section (none of them is at fault, the lines are).
class ConsoleSectionLoop {
public:
    explicit ConsoleSectionLoop(ConsoleIniReader& r);
    // Reads one section through `body`; false when it was damaged (or not
    // reached: lines before the first section).
    template <class Body>
    bool read(const QString& sec, const Body& body) {
        if (stopped_) {
            notReached_ << sec;
            return false;
        }
        const std::size_t mark = r_.mark();
        try {
            body();
            r_.closeSection(sec, mark);
            return true;
        } catch (const ConsoleIniStop&) {
            damaged_ << sec;
            return false;
        }
    }
    // A section not read because what it needs stands in a damaged one (a
    // row count).
    void skip(const QString& sec) { notReached_ << sec; }
    const QStringList& damaged() const { return damaged_; }
    const QStringList& notReached() const { return notReached_; }
    bool whole() const { return damaged_.isEmpty() && notReached_.isEmpty(); }
    // Lines before the first section stopped every section.
    bool stopped() const { return stopped_; }
    // Notes the read's end for the file's kind: the damage reported once (the
    // sections not loaded named, the others loaded), and the sections kept.
    void finish(const QString& kind, const QString& path, const ConsoleIniWrite& write) const;

private:
    ConsoleIniReader& r_;
    bool stopped_ = false;
    QStringList damaged_;
    QStringList notReached_;
};


// Reports a damaged console INI file once: its damage, and what was not
// loaded (the whole file, or the section named and those after it).
void reportDamagedConsoleIni(const QString& path, const FieldReport& report, const QString& section,
                             BadIniOutcome outcome);

// A console INI file saved in UTF-8 or UTF-16 would read as CP1251 mojibake
// and go into the console image, and one of zero bytes (no writer makes one)
// would build a console without its data: such a file is refused whole.
// False for a CP1251 file with content. Otherwise nothing is loaded, the file is named once (a message
// box, or `text` when the caller shows it itself) and every section of the
// file, of its writer and of `sections` is noted unloaded: kept as on disk
// at the next save, and the build stops on it.
bool refuseForeignConsoleIni(const IniFile& ini, const QString& suffix, const QStringList& sections,
                             const ConsoleIniWrite& write, QString* text = nullptr);

}  // namespace movra
