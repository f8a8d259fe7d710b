#pragma once
// One line of an ECO change file as the build reads it, and the file applied
// to the loaded netlist as the schematic editor would take it in. The build
// applies every line it reads; the check, the application and the writer read
// a line here so they agree with each other.
//
// A field is the text between a double quote and the next one, taken as it
// stands (blanks, semicolons and all). A semicolon outside a field starts a
// comment. The command is the word outside the fields; a command word inside
// a quoted value does not make the line that command. Outside its fields a
// line holds its command and blanks only, and as many fields as its command
// takes: any other text, or a field more, is not a line the program wrote
// (a line pasted into another, two lines run together), and the writer,
// which writes the whole file anew, would drop it.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "compiler/component_model.h"
#include "compiler/eco_netlist_state.h"
#include "platform/strict_field.h"

namespace movra {

struct EcoLine {
    enum class Kind { Blank, Rename, Attribute, Unknown };
    Kind kind = Kind::Blank;
    QString text;        // the line up to its comment, trimmed: what a message quotes
    QStringList fields;  // the closed quoted fields, in order
    // Of a command line: the first text outside its fields that is not its
    // command, or its first field past those its command takes ("" when
    // none). Such a line is never applied.
    QString stray;
};

EcoLine parseEcoLine(const QString& line);

// The name each renaming line of `parsed` gives in the end (what the later
// renamings make of the name it gives); empty for the other lines. Found
// from the last line back, once.
std::vector<QString> ecoFinalNames(const std::vector<EcoLine>& parsed);

// The program's own comment lines, which the schematic editor skips as
// comments: the first line of a file the program wrote, the identity of the
// component a renaming is written for (its name, then attribute and value
// pairs, VALUE the full name; an empty value: the netlist had none), and the
// end line the writer always adds, without which a file of the program's was
// cut.
//   ;# Movra ECO
//   ;# id "UST4" "VALUE" "Ток ограничения" "ID" "104" "IDGR" "1" "IDPRM" "4"
//   ;# end
// Before an attribute line, the value the netlist held when the file was
// written (no third field: the component had no such attribute), so the build
// tells a value the schematic took in, or still holds as it was, from one the
// schematic changed since:
//   ;# was "UST3" "HIGHLIM" "800"
// and, when the component had an ID, that ID last: the line is for that
// component, whatever name the schematic gives it since (a swap of names in
// the schematic must not move the edit onto another parameter):
//   ;# was "UST3" "HIGHLIM" "800" "ID" "103"
// A component without an ID (a group, a menu group, a journal record, a
// journal parameter) is recorded by what it is instead, in pairs after the
// value (ecoComponentIdentity): a group swapped by name in the schematic is
// then not the one the line was written for.
//   ;# was "GRP2" "FLAGS" "VALUE" "Текущие" "NUM" "2"
// The pairs follow the name, the attribute and the value when there is one:
// an even count of fields has no value.
struct EcoMark {
    enum class Kind { None, Header, Identity, End, Was };
    Kind kind = Kind::None;
    QStringList fields;  // of an identity line, or of a was line (its name, attribute and value)
    QString id;          // of a was line: the component's ID, "" when not recorded
    QList<std::pair<QString, QString>> identity;  // of a was line: the other pairs recorded
};
EcoMark parseEcoMark(const QString& line);
// Of a line that begins as the program's record of a component (";# id",
// ";# was") but is not one whole (cut mid-line, a quote not closed, fields
// missing or out of pairs, an empty ID): what is wrong with it. "" for any
// other line. Read as a comment, such a record would leave the line after
// it without its component's identity, and that line would be judged by
// its name alone.
QString ecoMarkDamage(const QString& line);
// The program's records in `lines` that are damaged (ecoMarkDamage) or are
// not of the command line after them: a was record stands right before the
// attribute line of its component and attribute, an identity record right
// before the renaming of its component (blank and comment lines between
// aside). A record of another name or attribute (a line edited by hand, two
// records run together) leaves that line judged by its name alone: under
// swapped names the edit would land on the other component. Each is given
// as its line number (from 1) and what is wrong with it.
std::vector<std::pair<int, QString>> ecoRecordFaults(const QStringList& lines);
QString ecoHeaderMark();
QString ecoEndMark();
QString ecoIdentityMark(const QString& name, const QList<std::pair<QString, QString>>& identity);
QString ecoWasMark(const QString& comp, const QString& attr, const std::optional<QString>& held,
                   const QString& id = QString(), const QList<std::pair<QString, QString>>& identity = {});
// What identifies component ci of the netlist as read where it has no ID,
// as the writer records it and the build checks it: of a group or a menu
// group its description and NUM, of a journal record its description and
// the net on its pin 1 (the group it is linked to: two journals of one
// description are told apart by it), of a journal parameter its
// description, IDJRN and IDPRM. Empty for a component with an ID and for
// any other kind.
QList<std::pair<QString, QString>> ecoComponentIdentity(int ci);
// What identifies a function block (it has neither ID nor description): its
// function (the netlist's originalName, key ORIGINALNAME), its NUM and the
// net on each connected pin (keys NET1, NET2, …), as the writer records it
// before the block's NUM line (the function order):
//   ;# was "U1" "NUM" "1" "ORIGINALNAME" "PI" "NUM" "1" "NET1" "N_ERR" "NET2" "N_OUT"
// A schematic that swaps two blocks' names moves the line to the block it
// was written for. Empty for any other kind.
QList<std::pair<QString, QString>> ecoBlockIdentity(int ci);
inline constexpr char16_t kEcoBlockNameKey[] = u"ORIGINALNAME";
bool isEcoBlockNameKey(const QString& key);
// The pin of an identity key NET<pin> (0: not such a key).
int ecoPinNetKey(const QString& key);
// A record of a function block (it names the block's function).
inline bool isBlockRecord(const QList<std::pair<QString, QString>>& identity) {
    for (const auto& [key, value] : identity)
        if (isEcoBlockNameKey(key)) return true;
    return false;
}
// The key of a journal record's identity that holds its pin-1 net: not an
// attribute, the schematic's wiring, which no line of a file changes.
inline constexpr char16_t kEcoJournalNetKey[] = u"NET1";
bool isEcoJournalNetKey(const QString& key);
// What component ci of the netlist as read holds for one key of an
// identity: its description whole, its pin-1 net, or the attribute's value
// ("" when it has none).
QString ecoIdentityHeld(int ci, const QString& key);
// The kinds whose lines the writer records so: a line for one without the
// record (a file of an earlier version) names its component by name alone.
bool ecoKindRecordedByIdentity(std::uint8_t kind);

// A line of the file with the netlist component it names once the renamings
// before it are done (-1: no component has that name then). A line whose
// fields are cut short names none either.
struct EcoResolved {
    int number = 0;  // from 1
    EcoLine line;
    int comp = -1;
    bool whole = false;  // has every field its command needs, none empty
    bool taken = false;  // a renaming to a name another component has then: not done
    // Of a renaming the program wrote: the component it was written for
    // (attribute and value pairs) and the line that says so (0: none).
    QList<std::pair<QString, QString>> identity;
    int identityLine = 0;
    // An attribute line for an attribute component the netlist no longer
    // has by that name (the schematic renamed ATR1 to ATR11): applied to the
    // netlist's attribute component, the one that holds the attribute or the
    // first. `retargeted` is the name the line gives.
    QString retargeted;
    // A renaming of a component the schematic has renamed since (the name is
    // gone, the recorded ID is on one component): applied to that component,
    // whose name now this is.
    QString followed;
    // Of an attribute line the program wrote: the value the netlist held
    // when the file was written (nullopt: no such attribute) and the line
    // that says so (0: none, an older file or a line added by hand).
    std::optional<QString> was;
    int wasLine = 0;
    // Of an attribute line whose record gives its component's ID: that ID.
    // `moved` is the component that holds the line's name in the schematic
    // but another ID (-1: none); the line then applies to the one component
    // of its kind holding the recorded ID (`followed` is its name now), or to
    // none (`comp` -1) when no component or several hold it.
    QString recordedId;
    int moved = -1;  // also of a renaming followed by ID: the component holding its name
    // Of an attribute line whose record gives what its component is (a
    // component without an ID): those pairs. The line applies to the
    // component under its name when that one is it, else to the one
    // component of the same kind that is (`followed`, `moved` as above), or
    // to none (`comp` -1, `idHolders` the several that fit).
    QList<std::pair<QString, QString>> recordedIdentity;
    bool partly = false;  // the several each hold only part of the record (none is it whole)
    // Of a renaming: the name the file's renamings give its component in the end.
    QString finalName;
    // Of a renaming whose component the file itself gives another ID later
    // (an ID line recorded for the ID the renaming records): that new ID. A
    // schematic that took the file in holds it on the component.
    // Of an attribute line recorded for an ID the file's own ID line
    // replaces: that new ID.
    QString fileId;
    std::vector<int> idHolders;  // when the line applies to none: the components holding the ID
    // The holders in idHolders hold the recorded ID or the file's new one,
    // but the file's record does not prove any is the component (it records
    // nothing else of it, or they differ from it): named, never edited.
    bool holdersUnproven = false;
    // Of a journal line: the schematic renames nets freely, so the name of
    // the net on pin 1 the record gives proves nothing. Set where that name
    // is not the one the journal the line reaches holds (kept: the only
    // journal of its description) or where the line reaches none for it
    // (idHolders: the journals of the description, none or several).
    bool journalNetUnproven = false;
    // Of a function block's line kept on the named block of the recorded
    // function whose nets are not all as recorded (renamed by the schematic):
    // the log names the recorded nets and the present ones.
    bool blockNetsRenamed = false;
    // Of an attribute line without a record (written by hand or by an older
    // program) whose component the file's own records show the schematic has
    // renamed or swapped: the recorded line that shows it. The line follows
    // the component the recorded lines of its name reach (`followed`,
    // `moved`), or reaches none (`comp` -1: those lines disagree or reach
    // none, or its name is now on a component the file recorded under
    // another name): never the other component by name.
    int bySibling = 0;
    // Of a renaming whose record gives an ID: the file's own ID lines give
    // that ID to a component that had another, so the ID alone no longer
    // tells the two apart.
    bool idGiven = false;
    // Of a renaming whose record gives an ID: the values the file's own
    // recorded lines for that ID set (by attribute, upper case). A schematic
    // that took the file in holds them where the record has the old ones
    // (a description and a number both changed by the file).
    QHash<QString, QStringList> idSets;
};
std::vector<EcoResolved> resolveEcoLines(const QStringList& lines);

// Two values of a recorded number (an ID, a NUM) are the same number: as
// whole numbers where both are (blanks and leading zeros aside), else as
// texts trimmed. Every identity rule compares numbers so.
bool sameEcoNumber(const QString& a, const QString& b);

// Component ci of the netlist as read keeps what a record of the file says of
// it besides its ID (`identity`, attribute and value pairs): its description
// as the writer records it (the netlist's value text as kept, cut to the name
// length) or its numbers (every other recorded attribute: a whole number
// compared as a number, an empty value for no such attribute). One of the
// two may change under a component (a description corrected), not both:
// another component given the ID differs in both.
// With `sets` (the values the file's own lines set on that component, by
// attribute in upper case), a description or a number the file sets counts
// as kept: a schematic that took those lines in holds them.
bool keepsRecordedDescriptionOrNumbers(int ci, const QList<std::pair<QString, QString>>& identity,
                                       const QHash<QString, QStringList>* sets = nullptr);

// The one rule of "the same component" where a record gives an ID, for the
// build's resolution and the classification alike: component ci of the
// netlist as read is the recorded one when it holds that ID (or `fileId`,
// the one the file itself gives it later) and keeps its description or its
// numbers as recorded (keepsRecordedDescriptionOrNumbers): an ID alone may
// be one the schematic gave another component. nullopt: the record has no ID.
std::optional<bool> isRecordedComponentById(int ci, const QList<std::pair<QString, QString>>& identity,
                                            const QString& fileId = QString(),
                                            const QHash<QString, QStringList>* sets = nullptr);

// Applies the whole lines that name a component to the loaded netlist's
// records, in file order: a renaming renames the component, an attribute line
// sets the component's attribute (the value text for VALUE), adding the line
// when the component has none. Attribute names are matched regardless of case,
// as the schematic editor matches them. Lines that name no component are left
// to the check, which refuses them. A file applied to the same records before
// is taken back first.
void applyEcoToNetlist(const std::vector<EcoResolved>& lines, const QString& file);

}  // namespace movra
