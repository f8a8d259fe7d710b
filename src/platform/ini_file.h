#pragma once
// INI files with Windows profile semantics: section and key names are
// case-insensitive, the first of duplicate keys wins, values are trimmed, the
// caller gives the missing value (the code base uses "?"), a section's raw lines
// can be read in order, erasing a section removes it, rewriting keeps the other
// sections and their order, new sections are appended. Files are CP1251 with
// CR LF and are written through a temporary file and a rename.
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "platform/file_guard.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace movra {

class IniFile {
public:
    IniFile() = default;
    // Reads the file when it exists (a missing file is an empty INI; an unreadable
    // one too, with errorString() set).
    explicit IniFile(const QString& path);
    // Parses INI text (CP1251 bytes, CR LF, LF or CR line ends).
    static IniFile fromBytes(const QByteArray& bytes, const QString& path = QString());
    // The whole file as it would be saved (CP1251, CR LF).
    QByteArray toBytes() const;
    void setPath(const QString& path) {
        if (path != path_) {
            read_ = FileStamp();
            onDiskKnown_ = false;  // the bytes read are another file's
        }
        path_ = path;
    }

    const QString& path() const { return path_; }
    bool fileExisted() const { return existed_; }
    // Something stood at the name that could not be read (a link, a FIFO, a
    // folder, an unreadable file); readError() says what. It is never saved over.
    bool unreadable() const { return readFailed_; }
    const QString& readError() const { return readError_; }
    // The encoding of a file that was saved in UTF-8 or UTF-16 (see
    // foreignTextEncoding), "" for CP1251. Such a file is read as it stands
    // (its readers refuse it, naming the encoding) and never saved over.
    const QString& foreignEncoding() const { return foreign_; }
    // The file's last line has no line break: every writer of these files
    // ends each line, so the file was cut short (its last value may be cut).
    bool cutMidLine() const { return cutMidLine_; }
    // The file as this object read it (taken == false for fromBytes).
    const FileStamp& readStamp() const { return read_; }
    // Marks the file as loaded (file_guard.h): what the caller took from it
    // is held in memory, and a later save of it asks when the file changed.
    // A file that was absent is noted as absent: one that appears before the
    // save was made by another program and is asked about.
    void noteLoaded() const { noteFileStamp(path_, read_); }

    QString readString(const QString& section, const QString& key, const QString& def) const;
    // No number is read here: a number from a file goes through StrictIni
    // (platform/strict_field.h), which reports damage instead of a default.

    // A value's line breaks become blanks. A section or key name that the file
    // could not hold as one name (see validSectionName, validKeyName) is refused:
    // false with errorString() set, and nothing is changed.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);  // "1" / "0"
    // As writeString, and a key given more than once in the section takes
    // the value on every line of it, so the file reads back one value.
    bool writeStringEveryLine(const QString& section, const QString& key, const QString& value);

    bool sectionExists(const QString& section) const;
    // How many times the section's header stands in the file (the first one
    // is the one read and written).
    int sectionCount(const QString& section) const;
    // The keys of the section (its first occurrence) that stand more than
    // once, once each, in file order, each with the value of its first
    // repetition (the value a reader did not take).
    QList<std::pair<QString, QString>> duplicateKeys(const QString& section) const;
    // The shape of the file as read, for the readers that report damage
    // (the look-ups above take the first of duplicates). Lines are numbered
    // from 1 as the file was read; a writer's changes are not counted.
    struct Repeat {
        QString section;
        QString key;           // empty: the section's header stands again, with other keys or values
        QString first, other;  // the key's two values
        int firstLine = 0, otherLine = 0;
    };
    // The keys each occurrence of the section gives twice with different
    // values (once per key), and each later occurrence of its header whose
    // keys or values are not those of the first. The same value twice, or
    // a section copied whole, is not a repetition.
    QList<Repeat> repeats(const QString& section) const;
    // The lines no look-up reads because their key stands earlier in the
    // same section (the first of duplicates wins), for the keys named
    // (case-folded), in file order. A section whose header was lost lends
    // its keys to the one before it, after that one's own: where that one
    // has keys of the same names, these are the lines that tell it.
    struct KeyAgain {
        QString section;
        QString key;
        int line = 0;          // numbered as in Repeat
        qsizetype at = 0;      // the line's position in its section, as KeyAt::line
    };
    QList<KeyAgain> keysGivenAgain(const QSet<QString>& foldedKeys) const;
    // Every line, in any section, whose key is one of these (case-folded),
    // first of its section or not, in file order: where a section the file
    // lacks has keys of names no other section uses, these lines tell its
    // lost header.
    QList<KeyAgain> keysStanding(const QSet<QString>& foldedKeys) const;
    // The lines of the section (all its occurrences) that are UTF-8 text
    // (see utf8TextLine) in a file read as CP1251.
    QList<int> utf8Lines(const QString& section) const;
    // The lines before the first section that are neither blank nor
    // comments (the profile functions never read them), with their numbers.
    QList<std::pair<int, QString>> preambleLines() const;
    bool valueExists(const QString& section, const QString& key) const;
    // The value when the key is there (one look-up for what valueExists and
    // readString would find in two).
    std::optional<QString> value(const QString& section, const QString& key) const;
    // The number of keys of the section (readSection's length, without the list).
    qsizetype keyCount(const QString& section) const;

    // A key as a reader finds it: its value as value() gives it, and the
    // line's position in its section, which tells the keys a reader took
    // from those it left. A short value is held in the object itself: a
    // reader of many keys makes no text per key.
    class KeyAt {
    public:
        KeyAt() {}  // NOLINT: the value's room is not cleared for an absent key
        qsizetype line = -1;  // -1: the key is absent
        explicit operator bool() const { return line >= 0; }
        // Valid while this object lives.
        QStringView value() const { return long_.isNull() ? QStringView(short_, size_) : QStringView(long_); }
        // The value, or nullopt when the key is absent (for the strict readers).
        std::optional<QStringView> found() const {
            return line >= 0 ? std::optional<QStringView>(value()) : std::nullopt;
        }

    private:
        friend class IniFile;
        static constexpr qsizetype kShort = 40;
        char16_t short_[kShort];
        qsizetype size_ = 0;
        QString long_;
    };
    KeyAt lookup(const QString& section, QStringView key) const;
    // The section's keys in file order (the first of duplicates), each with
    // its line as lookup gives it. The key's view is valid during the call
    // only: a file's lines are kept as its bytes and decoded when asked for.
    void forEachKey(const QString& section, const std::function<void(QStringView key, qsizetype line)>& visit) const;
    // The section's lines that are neither blank, a comment nor "key=value"
    // (trimmed, in order): the profile functions skip them.
    QStringList strayLines(const QString& section) const;
    QStringList sections() const;                          // in file order
    QStringList readSection(const QString& section) const;  // key names in order (first of duplicates)
    // The section's lines in order, trimmed (blank lines and ";" comments left out).
    QStringList readSectionRaw(const QString& section) const;
    // The section's ";" comment lines in order, trimmed (what readSectionRaw leaves out but blank lines).
    QStringList commentLines(const QString& section) const;
    // "key=value" per key, in order.
    QStringList readSectionValues(const QString& section) const;
    void eraseSection(const QString& section);
    // Gives the section (every copy of it) another name: its lines and its
    // place stay, and a save writes only its header anew (with its keys'
    // changes). False with errorString() for a bad name, a section that is
    // not there or a name another section already has.
    bool renameSection(const QString& from, const QString& to);
    void deleteKey(const QString& section, const QString& key);
    // Replaces the section's lines by these raw lines (created at the end when absent).
    // Refused like writeString for a bad section name or a line that would read
    // back as a section header.
    bool writeSectionRaw(const QString& section, const QStringList& lines);

    // A section name the file holds as written: no "]" and no line break.
    static bool validSectionName(const QString& section);
    // A key name the file holds as written: not blank, no "=" and no line break,
    // and not starting with "[" (a section header) or ";" (a comment).
    static bool validKeyName(const QString& key);

    // Writes the file (temporary file + rename). A file that was read is
    // written as its bytes on disk with this object's changes since (see
    // mergeIniKeeping): a section no writer changed keeps its bytes, a
    // changed one keeps its comments, unknown lines, every copy and line
    // ends, and nothing is written when nothing changed. False with errorString() on failure;
    // the old file is then left whole. A file that existed but could not be read, or
    // was in another encoding, is not overwritten; nor one another program changed
    // since this process read it, unless the user says so (see file_guard.h). A write refused earlier does not stop the others being saved.
    bool save();
    QString errorString() const { return error_; }

    // The characters of a line, as CP1251 bytes or as UTF-16 text: the
    // source file's own helpers work on it.
    class LineView;

private:
    // Names (of keys or sections) to their positions, matched as
    // case-folded text without making the folded text: a slot holds the
    // folded name's hash and the position, and a probe compares the name at
    // that position with the one asked for. A look-up makes no text and
    // touches one small slot. A slot is chosen by the hash's top bits, so
    // names added in the order of their hashes fill the slots front to back.
    class FoldedIndex {
    public:
        void clear();
        void reserve(qsizetype count);
        qsizetype size() const { return count_; }
        // The position of a name equal to `name`, -1 when none.
        template <class NameAt>
        qsizetype find(const LineView& name, std::uint32_t hash, const NameAt& nameAt) const;
        // Adds `name` at `pos` unless an equal name is there (the first wins);
        // true when added.
        template <class NameAt>
        bool insert(const LineView& name, std::uint32_t hash, qsizetype pos, const NameAt& nameAt);
        // Adds a name known to be absent.
        void insertNew(std::uint32_t hash, qsizetype pos);

    private:
        struct Slot {
            std::uint32_t hash = 0;
            std::int32_t pos = -1;  // -1: empty
        };
        std::size_t home(std::uint32_t hash) const { return std::size_t(hash) >> shift_; }
        std::vector<Slot> slots_;
        int shift_ = 32;
        qsizetype count_ = 0;
    };
    // A line of a section. While it stands as the file had it, it is its
    // CP1251 bytes in the file as read (bytes_), decoded only when asked
    // for; a line a writer changed or added holds its text. A file of
    // millions of lines so costs a small record a line beside its bytes,
    // not a text of its own each, made and touched for the first time.
    struct Line {
        std::uint32_t at = 0;    // the offset in bytes_, or the index in the section's texts
        std::int32_t size = -1;  // the length in bytes; -1: a text
    };
    struct Section {
        QString name;
        QString header;            // the "[name]" line as stored
        // Lists that grow in place (by realloc) when a writer adds lines:
        // a section of millions of lines is never held twice on the way.
        QList<Line> lines;   // the lines of the section, in order, as stored
        QStringList texts;   // the lines a writer made
        // Each key to the line of its first occurrence, built when a key is
        // not found near the one found last, and kept up to date by the
        // writers: a key is found without scanning the section, so reading or
        // writing a file key by key costs its size, not its size squared. A
        // reader that asks for the keys in file order never needs it.
        mutable FoldedIndex keys{};
        mutable bool slotsMade = false;
        // Per line: it holds the first occurrence of its key (made on the
        // first look-up).
        mutable std::vector<bool> firstKey{};
        mutable qsizetype keyTotal = 0;  // the keys, the first of duplicates only
        // The line of the key found last: readers ask for keys in about the
        // order they stand, so the lines after it are tried before the index.
        mutable qsizetype lastFound = 0;
        mutable bool keysIndexed = false;
    };
    // A section of these text lines.
    static Section madeSection(const QString& name, const QStringList& lines);
    LineView lineAt(const Section& s, qsizetype i) const;
    // The file line of each section's header, in order (see Repeat).
    std::vector<int> headerLines() const;
    QList<KeyAgain> keyLines(const QSet<QString>& foldedKeys, bool againOnly) const;
    // Puts the text in the place of line i.
    static void setLineText(Section& s, qsizetype i, QString text);
    // Index just after the last line that is not blank (new keys go there, so the blank
    // lines that separate a section from the next one stay at its end).
    qsizetype insertionPoint(const Section& s) const;
    // The line index of the section's first key of that name, -1 when absent.
    qsizetype keyLine(const Section& s, QStringView key) const;
    void indexKeys(const Section& s) const;
    void makeSlots(const Section& s) const;
    Section* find(const QString& section);
    const Section* find(const QString& section) const;
    void addSection(Section s);
    void reindex();
    bool refuse(const QString& what);  // false, with errorString() = what and the file
    // The bytes on disk with this object's changes since they were read or saved.
    // Merged into `base` (the bytes on disk now, when another program
    // changed them since the read), with the keys both changed in `clash`
    // and the keys this object took out and the other changed (they keep
    // the other's value) in `kept`.
    bool mergedWithChanges(QByteArray& out, const QByteArray* base = nullptr, QStringList* clash = nullptr,
                           QStringList* kept = nullptr);
    QString path_;
    bool existed_ = false;
    bool readFailed_ = false;  // an existing file that could not be read is never overwritten
    QString readError_;        // why it could not be read (a link, a FIFO, a folder ...)
    QString foreign_;          // an existing file in another encoding is never overwritten
    bool cutMidLine_ = false;
    FileStamp read_;           // the file as this object read it
    QByteArray bytes_;      // the file as read: the lines no writer changed
    QByteArray onDisk_;     // the file as last read or saved by this object
    bool onDiskKnown_ = false;
    QStringList preamble_;  // lines before the first section
    // The sections renamed since the bytes on disk were read or saved: the
    // name there, the name now.
    QList<std::pair<QString, QString>> renames_;
    std::vector<Section> sections_;
    // Each name to the first section of that name: a file with many
    // sections read key by key must not cost sections times keys.
    FoldedIndex index_;
    // The section found last and the name it was asked by (an index: it
    // holds in a copy of the object too).
    mutable qsizetype lastSection_ = -1;
    mutable QString lastSectionName_;
    QString error_;
};

}  // namespace movra
