#pragma once
// What a read of a user's INI file left unloaded, and the save that keeps it.
//
// Every editor of an INI file that can be partly loaded (a damaged value
// stops its section, or the file) goes through here, so all of them keep the
// same rule:
// - a section the read did not load, and every section whose written form
//   derives from one that was not (a count from the size of a table), is
//   written back exactly as the bytes on disk;
// - a save writes only the sections whose data changed since the read (the
//   writer's text now against its text right after the read); a section the
//   user did not change keeps its bytes, duplicates and comments included;
// - a change that needs a section that was not loaded refuses the whole save,
//   naming the section: there is no question whose answer writes the editor's
//   defaults over data the user never saw. Replacing a damaged section is a
//   command of its own (replaceKeptIniSections), which the window asks for
//   with "Отмена" as the default.
//
// Records are kept per kind of file ("_SPO.ini", "KonfigMapeReg.ini",
// "<project>.ini [NameDopFlag]"...). Each kind is declared once with
// KeptIniKind, so the table test of every editor can list them all.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <any>
#include <functional>
#include <utility>
#include <vector>

namespace movra {

class IniFile;
class FieldReport;

// Writes an editor's sections from its tables into an INI object.
using KeptIniWrite = std::function<void(IniFile&)>;

// A kind of kept file: its name and the sections derived from others (a
// section, then the sections its written form is computed from).
struct KeptIniKindInfo {
    QString kind;
    std::vector<std::pair<QString, QStringList>> derived;
};
// Declares a kind at start-up (a static object in the editor's source).
class KeptIniKind {
public:
    explicit KeptIniKind(QString kind, std::vector<std::pair<QString, QStringList>> derived = {});
    const QString& kind() const { return kind_; }
    operator const QString&() const { return kind_; }  // NOLINT: used where a kind's name is asked for

private:
    QString kind_;
};
// Every kind declared, in the order of declaration.
std::vector<KeptIniKindInfo> keptIniKinds();

// A read of `path` ended: `unloaded` are the sections it did not load (empty
// for a clean read). The writer's text of every section, as the tables stand
// now, is kept to tell a user's change at the next save. `why` is the
// damage as the reader named it (place and value), for a refusal that comes
// later (a build) to say it again.
void noteKeptIniRead(const QString& kind, const QString& path, const QStringList& unloaded, const KeptIniWrite& write,
                     const QString& why = {});
// Forgets what was noted of a kind (a reader starting again); an empty kind
// forgets every kind.
void forgetKeptIni(const QString& kind = {});
// The sections of the kind's file that are kept as on disk: the ones the read
// did not load and those derived from them.
QStringList keptIniUnloaded(const QString& kind);
// The file the kind's last read read ("" when none was noted).
QString keptIniPath(const QString& kind);
// The files whose last read left something unloaded, by path, sorted.
QStringList keptIniDamagedFiles();
// One line per kind whose last read left something unloaded, sorted: the
// file's name, the sections not loaded and the damage its reader named
// ("demo.ini: секция [NameDopFlag] не загружена: …").
QStringList keptIniDamageLines();

// Another file of a kind read aside (a recovery copy taken into the tables):
// while the object lives, reads note what they took as always (the aside
// read's unloaded sections are keptIniUnloaded(kind)); when it goes, the
// kind's record is again what the read of its own file noted, so the next
// save compares the tables with that file and writes what the aside read
// brought as changes.
class KeptIniReadAside {
public:
    explicit KeptIniReadAside(QString kind);
    ~KeptIniReadAside();
    KeptIniReadAside(const KeptIniReadAside&) = delete;
    KeptIniReadAside& operator=(const KeptIniReadAside&) = delete;

private:
    QString kind_;
    std::any saved_;  // the kind's record before, empty when there was none
};

// The user chose to replace these kept sections by the editor's data: the
// next save writes them as the editor has them, changed or not.
void replaceKeptIniSections(const QString& kind, const QStringList& sections);

// Sections the read did not reach because of a fault elsewhere (lines before
// the first section, a row count that stands in a damaged section): they are
// kept as on disk like damaged ones, but they are not at fault, so the
// replace command never offers them; they are read again once the fault is
// mended (KeptIniReread).
void noteKeptIniNotReached(const QString& kind, const QStringList& sections);
// The places the kind's last read named damaged ("[Sec] key", "[Sec]"),
// noted after noteKeptIniRead: the replace command writes over those lines
// of a damaged section and no sound one. The places of `held` are damaged
// values the editor makes up nothing for (a reference to a parameter): the
// command never writes over them either.
void noteKeptIniDamagePlaces(const QString& kind, const FieldReport& report, const QSet<QString>& held = {});
// The sections of the kind's file its last read found damaged themselves
// (not those not reached, not those derived), not yet replaced.
QStringList keptIniDamaged(const QString& kind);

// What replacing one damaged section by the editor's data writes over: the
// file's lines that go (the damage among them), the editor's lines that come
// in their place, and how many lines stand in both.
struct KeptIniReplacement {
    QString section;
    QStringList lost;
    QStringList added;
    qsizetype same = 0;
    // Lines of `lost` the read took as sound (their key not named damaged)
    // that the editor does not write again: the section is not replaced.
    QStringList sound;
    // Lines of `added` whose key the file's section lacks: rows or values
    // the editor would make up. The section is not replaced either.
    QStringList invented;
};
// Why a section with sound lines lost or lines made up is not replaced, naming them.
QString keptIniSoundLinesText(const KeptIniReplacement& r);
std::vector<KeptIniReplacement> keptIniReplacementPreview(const QString& kind, const QStringList& sections,
                                                          const KeptIniWrite& write);
// The replace command's write: each of `sections` (damaged ones) is written
// at once as the editor has it, whole — every key and stray line of every
// copy of it that the editor does not write goes, its comments stay — and
// the sections derived from them take the editor's changed keys; every other
// byte of the file stays. The sections written count as loaded from then on.
// False with the reason in `error` (the file not read, another encoding, a
// failed write: the file is then as it was).
bool replaceKeptIniSectionsWhole(const QString& kind, const QStringList& sections, const KeptIniWrite& write,
                                 QString& error);

// `bytes` with each of `sections` written whole as `made` has it: its first
// copy takes exactly those lines (its comments stay), further copies go, one
// `made` lacks goes but for its comments, one the file lacks is added at the
// end; every other byte stays.
QByteArray replaceIniSectionsWhole(const QByteArray& bytes, const IniFile& made, const QStringList& sections);

// A read of a kind's file again, to take only some sections from it (the
// ones not loaded before: a window's edits elsewhere must stay): made before
// the reader runs; finish() then keeps, of what the reader noted, only the
// sections of `attempted` that loaded, and the record of every other section
// stays as it was. It returns the sections taken; the others of `attempted`
// stay unloaded with the new read's reason.
class KeptIniReread {
public:
    explicit KeptIniReread(QString kind);
    ~KeptIniReread();
    KeptIniReread(const KeptIniReread&) = delete;
    KeptIniReread& operator=(const KeptIniReread&) = delete;
    QStringList finish(const QStringList& attempted);

private:
    QString kind_;
    std::any saved_;
    bool done_ = false;
};

// Saves the sections of `path` that `write` makes, by the rule above.
// `owned` (and the file's sections `alsoOwned` accepts) are the editor's:
// one that the writer no longer makes is erased when its data changed, and
// when the file was never read (a new file or a copy elsewhere) every owned
// section is written as the editor has it; a new file elsewhere (a
// recovery file) while the kind's file was read is that file's bytes with
// the user's changes, a change to a section not loaded included (the file
// itself is not touched). Sections are written by
// writeIniKeeping: every copy of a section, and the lines of a written
// section that are not the editor's, stay. The rest of the file is kept,
// and a failed write leaves the old file whole. False with the reason in
// `error`: a refused save (kept sections the change needs) or a failed write.
bool saveKeptIni(const QString& kind, const QString& path, const QStringList& owned, const KeptIniWrite& write,
                 QString& error, const std::function<bool(const QString&)>& alsoOwned = {});

// Whether a key of a section (case-folded) is the writer's own.
using KeptIniKeyOwner = std::function<bool(const QString& section, const QString& foldedKey)>;

// Writes the sections of `made` into the file at `path`, each into every
// copy of it the file holds, and erases the sections of `erase` that `made`
// lacks. In a section written, a key `made` gives, a row key of a table it
// writes (the same name but for the digits: "ID_7" beside "ID_0") or a key
// `owns` accepts takes the written value (every line of it) or goes; a new key stands after the
// writer's key before it. Every other line (comments, blank lines, keys the
// writer does not know, lines before the first section, other sections)
// stays as it stood, byte for byte; an erased section whose every key is
// owned goes whole, one with other lines keeps them under its header. The
// file is not written when nothing changes; a failed write leaves it whole.
// False with the reason in `error`: a file that could not be read or is in
// another encoding (never written over), a bad section name, a failed write.
// Whether a key's value in a section differs from the file as read (for a
// line without a key: `foldedKey` empty and the trimmed line as `value`,
// which differs when the read did not give that line).
using KeptIniLineChanged =
    std::function<bool(const QString& section, const QString& foldedKey, const QString& value)>;
// With `changed`, only the writer's changes are merged (see mergeIniKeeping).
bool writeIniKeeping(const QString& path, const IniFile& made, const QStringList& erase, const KeptIniKeyOwner& owns,
                     QString& error, const KeptIniLineChanged& changed = {});

// The same merge on bytes: `out` is `bytes` with the sections of `made`
// written and those of `erase` erased by the rule above (equal to `bytes`
// when nothing changes). A line keeps its own end; a changed or new line
// takes the file's. With `changed`, only the writer's changes are merged:
// a key it did not change is left as each copy of its section has it (a
// copy that lacks it does not get it); a changed key takes its new value in
// every copy on each line that held the value as read, while a line that
// told another (a repeat the reader did not take) stays as it stood, and it
// is added only to the copies identical to the first as read; only
// the keys `owns` accepts go when the writer drops them (no table rows by
// their name). A new section goes at the end. False with the reason in
// `error` for a bad section name.
bool mergeIniKeeping(const QByteArray& bytes, const IniFile& made, const QStringList& erase,
                     const KeptIniKeyOwner& owns, QByteArray& out, QString& error,
                     const KeptIniLineChanged& changed = {});

// `bytes` with the header of every copy of each section `renames` names
// (the name as read, the name now) given the new name, and every copy of
// the sections `drop` names taken out whole; every other byte stays.
QByteArray renameIniSections(const QByteArray& bytes, const QList<std::pair<QString, QString>>& renames,
                             const QStringList& drop = {});

// The lines before the file's first section that are neither blank nor
// comments, with their numbers from 1 (a reader takes none of them, and the
// readers of these files stop at them). Empty for a file that cannot be read.
QList<std::pair<int, QString>> iniStrayLinesBeforeFirstSection(const QString& path);
// Takes exactly those lines out of the file; every other byte stays. False
// with the reason in `error` (a file not read, another encoding, a failed
// write); true when there was none.
bool removeIniStrayLinesBeforeFirstSection(const QString& path, QString& error);

// The refusal's text for a file and the kept sections a change needs.
QString keptIniRefusalText(const QString& path, const QStringList& sections);

}  // namespace movra
