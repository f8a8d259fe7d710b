// What the parts of the ECO library share among themselves and show no
// other subsystem: the writer's section line, how it splits a name and
// compares values, and what the save asks before replacing a file.
#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>

namespace movra::eco_detail {

// The hyphens of the writer's section lines (";  ----…").
extern const QString kHyphens;

// A name split at its first decimal digit; the tail must be a decimal number.
struct SplitName {
    QString prefix;
    qint64 number = 0;
};
std::optional<SplitName> splitName(const QString& name);

// The same value in the file's text and the netlist's: the same text, or
// the same whole number however written ("0101" and "101").
bool sameValue(const QString& own, const QString& value);

// The parameters' attributes the writer writes from the table (upper case).
QSet<QString> ecoParamAttrNames();
// The last good build noted `name` of component `comp` as the writer writes it.
bool ecoBuiltValueNoted(int comp, const QString& name);

// The note of the last save to a file the project does not list.
QString& outsideNote();
// `path` is the project's ECO member (the first ".eco" line).
bool ecoIsProjectMember(const QString& path);
// Where a save of `lines` over `chosen` writes: `chosen`, another free name,
// or "" (nothing), asked when `chosen` holds lines the save would lose.
QString ecoTargetKeepingLines(const QString& chosen, const QStringList& lines);

// An ID as a number (blanks around it and leading zeros allowed); nullopt
// when it is none.
std::optional<std::int64_t> idNumber(const QString& text);
// An ID as a key that is the same for the same number ("0101" is 101).
QString idKey(const QString& id);
// The attribute component a line for a missing one goes to, as the writer
// picks it; -1 when several hold the attribute or there is none.
int attributeComponentFor(const QString& attr);
// The component a renaming was written for, by its recorded ID, under a name
// the file has not moved; -1 when none or several. *name gets its name now.
int componentByRecordedId(const QList<std::pair<QString, QString>>& identity, const QHash<QString, int>& byName,
                          const QSet<int>& moved, QString* name, const QString& fileId,
                          const QHash<QString, QStringList>* sets);

}  // namespace movra::eco_detail
