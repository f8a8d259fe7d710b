#pragma once
// The keys a build reader reads, declared once per file: the key, what kind
// of value it holds and its range, and for a key that names something
// elsewhere (a parameter, an alarm word, a route window...) what it names and
// which fields of its row must agree with what they find there. A reader
// takes its keys from its file's declaration (declaredKey), never spells one
// of its own: scripts/check-key-decls.sh fails on a key read in a declaring
// reader that the declaration lacks. The reference checks walk the same
// declarations, so a reference field cannot be left out of them.
#include <QString>
#include <QStringList>
#include <QStringView>

#include <span>
#include <vector>

#include "platform/strict_field.h"

namespace movra {

enum class KeyKind {
    Count,   // a count of rows
    Number,  // a number of its range
    Flag,    // 0 or 1
    Text,    // a text
    List,    // a list of codes in one value
};

// What a reference key names.
enum class RefTarget {
    None,
    Parameter,     // a parameter of the table (by name, ID, group and number)
    Setpoint,      // a parameter that is a setpoint
    AlarmWord,     // an alarm word of the netlist (by its address)
    Alarm,         // an alarm of its word (by its index)
    RouteWindow,   // a window of the same route (by its number)
    Journal,       // a journal record (by its number)
    Event,         // an event of the netlist's event groups (by its position, net and index in the net)
};

struct KeyDecl {
    const char* section;  // the section, or the component kind of a netlist attribute
    const char* key;      // the key; a row's keys add the row's number to it
    KeyKind kind;
    FieldRange range{};
    RefTarget ref = RefTarget::None;
    // The other keys of the row that name the same target and must agree
    // with it (comma-separated), empty for none.
    const char* agree = "";
};

// One file's declarations: its name as the messages give it, and its keys.
struct KeyDeclFile {
    const char* file;
    std::span<const KeyDecl> keys;
};

// The key `key` of `section` as `decls` declares it. A key the declaration
// lacks is a reader's fault, never the user's: it throws std::logic_error,
// so that a test of the reader fails where the check script did not look.
const KeyDecl& declaredKey(const KeyDeclFile& decls, const char* section, const char* key);
// Its key text, with the row's number when given.
QString declaredKeyText(const KeyDeclFile& decls, const char* section, const char* key, const QString& row = {});

// The reference keys of `file`, in declaration order.
std::vector<const KeyDecl*> declaredReferences(const KeyDeclFile& file);

// The keys `file` declares for `section`, in declaration order.
QStringList declaredKeys(const KeyDeclFile& file, const char* section);

}  // namespace movra
