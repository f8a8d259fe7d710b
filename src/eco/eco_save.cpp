// What a save would replace: the lines of a file on disk that the new file
// does not carry over and the netlist does not hold, and the question
// before such a file is replaced.
#include "eco/eco_file.h"
#include "eco/eco_internal.h"
#include "core/project_session.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>
#include <utility>
#include <limits>
#include <optional>
#include <tuple>
#include <vector>

#include "compiler/attr_spelling.h"
#include "core/build_state.h"
#include "compiler/component_model.h"
#include "core/close_checks.h"
#include "compiler/derived_tables.h"
#include "eco/eco_line.h"
#include "compiler/func_order.h"
#include "compiler/netlist_reader.h"
#include "compiler/param_builder.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "compiler/journal_params.h"
#include "lang/code_page_check.h"
#include "core/special_param_table.h"
#include "platform/dialogs.h"
#include "platform/file_guard.h"
#include "platform/main_sink.h"
#include "platform/text_file.h"
#include "platform/workstation.h"

namespace movra {

using namespace eco_detail;

namespace eco_detail {
QString& outsideNote() {
    static QString note;
    return note;
}

// The build reads the first ".eco" member, extension as written.
bool ecoIsProjectMember(const QString& path) {
    const ProjectFileState& st = projectFileState();
    for (const QString& line : st.ProjectFileList)
        if (fileExt(line) == QLatin1String(".eco"))
            return QFileInfo(GetFullFileName(st.ProjectPath, line)).absoluteFilePath() == QFileInfo(path).absoluteFilePath();
    return false;
}
}  // namespace eco_detail

namespace {

// What one command line of an ECO file changes, keyed so that a line of
// another file for the same change meets it: the component by the ID its
// record gives (a renumbering gives it another name), or, of a component
// without an ID (a group, a journal record, a journal parameter, a function
// block), by the component its record of what it is reaches in the netlist
// as read (a schematic that swaps two groups' names moves the line with its
// group), else by its name.
struct EcoChange {
    int number = 0;  // from 1
    QString text;
    bool rename = false;
    QString comp;   // the name the line gives (of a renaming: its old name)
    QString to;     // of a renaming: the name it gives
    QString id;     // recorded ID, "" when none
    // Of a line recorded by what its component is: the one component of
    // the netlist as read that is it (-1: none or several), and the key
    // that stands for it ("" when not so recorded).
    int reached = -1;
    QString who;
    QString attr;   // upper case
    QString value;  // of an attribute line; of a renaming, the name the file gives in the end
    bool chained = false;  // a renaming of a name an earlier renaming gave (a temporary name)
    // A line without a record under a name the file's own records give
    // several components (a swap): which one it was written for, not known.
    bool ambiguous = false;
    QString recordKey() const {
        if (!id.isEmpty()) return QLatin1Char('#') + id;
        return who;
    }
    QString key() const {
        if (ambiguous) return QStringLiteral("!%1").arg(number);
        const QString recorded = recordKey();
        return recorded.isEmpty() ? QLatin1Char('@') + comp : recorded;
    }
};

// Component ci of the netlist as read holds every pair of `identity` as
// recorded (a description whole or as the build keeps it, numbers compared
// as numbers, a block's function and the nets on its pins); the attribute
// the line sets (`attr`) may hold the line's value instead (the schematic
// took the line in).
bool holdsWholeRecord(int ci, const QList<std::pair<QString, QString>>& identity, const QString& attr,
                      const QString& set) {
    const auto holds = [&](const QString& key, const QString& value) {
        if (isEcoValueAttr(key)) return netlistCompValue(ci) == value || ecoIdentityHeld(ci, key) == value;
        return sameValue(ecoIdentityHeld(ci, key), value);
    };
    for (const auto& [key, value] : identity)
        if (!holds(key, value) && !(key.compare(attr, Qt::CaseInsensitive) == 0 && holds(key, set))) return false;
    return true;
}

// The one component of kind `k` in the netlist as read that the record
// `identity` of a line setting `attr` to `set` is of: the one holding all of
// it, else (not a block, whose record has no description) the one keeping
// its description or its numbers; -1 when none or several.
int componentOfRecord(std::uint8_t k, const QList<std::pair<QString, QString>>& identity, const QString& attr,
                      const QString& set) {
    const auto& comps = netlist().TblOpisComponentAll;
    const auto only = [&](const auto& fits) {
        int found = -1;
        for (std::size_t i = 0; i < comps.size(); ++i) {
            if (comps[i].KindComp != k || !fits(int(i))) continue;
            if (found >= 0) return -2;
            found = int(i);
        }
        return found;
    };
    const int whole = only([&](int ci) { return holdsWholeRecord(ci, identity, attr, set); });
    if (whole != -1 || isBlockRecord(identity)) return std::max(whole, -1);
    return std::max(only([&](int ci) { return keepsRecordedDescriptionOrNumbers(ci, identity); }), -1);
}

// The key of a record of what a component is: the component it reaches,
// else the record itself (a record that reaches none meets only the same
// record).
QString recordedComponentKey(int reached, const QString& comp, const QList<std::pair<QString, QString>>& identity) {
    if (reached >= 0) return QStringLiteral("%%1").arg(reached);
    QString out = QStringLiteral("?") + QString::number(KindOfInstance(comp));
    for (const auto& [key, value] : identity) out += QChar(0) + key.toUpper() + QChar(0) + value;
    return out;
}

std::vector<EcoChange> ecoChanges(const QStringList& lines) {
    std::vector<EcoLine> parsed;
    parsed.reserve(std::size_t(lines.size()));
    for (const QString& l : lines) parsed.push_back(parseEcoLine(l));
    const std::vector<QString> finals = ecoFinalNames(parsed);
    std::vector<EcoChange> out;
    QSet<QString> given;  // the names the renamings so far gave
    EcoMark mark;
    for (std::size_t k = 0; k < parsed.size(); ++k) {
        const EcoLine& l = parsed[k];
        if (l.kind == EcoLine::Kind::Blank) {
            const EcoMark m = parseEcoMark(lines.at(qsizetype(k)));
            if (m.kind == EcoMark::Kind::Was || m.kind == EcoMark::Kind::Identity) mark = m;
            continue;
        }
        EcoChange c;
        c.number = int(k) + 1;
        c.text = l.text;
        if ((l.kind == EcoLine::Kind::Rename && l.fields.size() >= 2) ||
            (l.kind == EcoLine::Kind::Attribute && l.fields.size() >= 3)) {
            c.comp = l.fields[0];
            c.rename = l.kind == EcoLine::Kind::Rename;
            if (c.rename) {
                c.to = l.fields[1];
                c.value = finals[k];
                c.chained = given.contains(c.comp);
                given.insert(l.fields[1]);
                if (mark.kind == EcoMark::Kind::Identity && mark.fields.value(0) == c.comp)
                    for (qsizetype f = 1; f + 1 < mark.fields.size(); f += 2)
                        if (mark.fields.at(f).compare(u"ID", Qt::CaseInsensitive) == 0)
                            c.id = mark.fields.at(f + 1).trimmed();
            } else {
                c.attr = l.fields[1].toUpper();
                c.value = l.fields[2];
                if (mark.kind == EcoMark::Kind::Was && mark.fields.value(0) == c.comp &&
                    mark.fields.value(1).compare(l.fields[1], Qt::CaseInsensitive) == 0) {
                    c.id = mark.id;
                    if (c.id.isEmpty() && !mark.identity.isEmpty()) {
                        c.reached = componentOfRecord(KindOfInstance(c.comp), mark.identity, c.attr, c.value);
                        c.who = recordedComponentKey(c.reached, c.comp, mark.identity);
                    }
                }
            }
        }
        mark = EcoMark{};
        out.push_back(std::move(c));
    }
    // A line without a record goes by the components the file's own records
    // give its name as the file means it at that line, as the build follows
    // it: a renaming that takes the name or gives it makes it another
    // component's from there on, so a name is known with how many such
    // renamings come before the line. One component, that one; more (the
    // file's records give that name to several), none can be told.
    QHash<QString, int> renamings;
    const auto epochOf = [&](const QString& name) { return name + QChar(0) + QString::number(renamings.value(name)); };
    std::vector<QString> epoch(out.size());
    QHash<QString, std::map<QString, const EcoChange*>> recordsOf;
    QHash<QString, QString> movedFrom;  // a name's epoch a renaming without a record began -> the one it left
    for (std::size_t i = 0; i < out.size(); ++i) {
        const EcoChange& c = out[i];
        if (c.comp.isEmpty()) continue;
        if (!c.rename) {
            epoch[i] = epochOf(c.comp);
            if (!c.recordKey().isEmpty()) recordsOf[epoch[i]].insert({c.recordKey(), &c});
            continue;
        }
        const QString from = epochOf(c.comp);
        ++renamings[c.comp];
        ++renamings[c.to];
        const QString to = epochOf(c.to);
        if (c.recordKey().isEmpty()) {
            movedFrom.insert(to, from);
            continue;
        }
        recordsOf[from].insert({c.recordKey(), &c});
        recordsOf[to].insert({c.recordKey(), &c});
    }
    // (The recorded lines pointed at are never the ones changed here.)
    for (std::size_t i = 0; i < out.size(); ++i) {
        EcoChange& c = out[i];
        if (c.rename || c.comp.isEmpty() || !c.recordKey().isEmpty()) continue;
        // A renaming without a record hands on what the name it took had.
        QString at = epoch[i];
        for (int hops = 0; !recordsOf.contains(at) && movedFrom.contains(at) && hops < int(out.size()); ++hops)
            at = movedFrom.value(at);
        const auto it = recordsOf.constFind(at);
        if (it == recordsOf.cend()) continue;
        if (it->size() > 1) {
            c.ambiguous = true;
            continue;
        }
        const EcoChange& from = *it->begin()->second;
        c.id = from.id;
        c.reached = from.reached;
        c.who = from.who;
    }
    return out;
}

// The comment lines of a file that are the user's (notes, a command line
// commented out), not the program's own marks and section lines.
bool ecoUserComment(const QString& line) {
    const QString t = line.trimmed();
    if (t.isEmpty() || (line.startsWith(QStringLiteral(";  ")) && t.endsWith(kHyphens))) return false;
    return parseEcoLine(line).kind == EcoLine::Kind::Blank && parseEcoMark(line).kind == EcoMark::Kind::None;
}

// The lines of `old` (a file a save would replace) that `now` (the lines
// the save writes) does not carry over and whose change the netlist as read
// does not hold either: replaced, the file would lose them, and they may be
// the only copy of an edit (a file excluded from the project whose edits the
// schematic did not take in). Carried over: the same renaming of the same
// component, or the same value of the same attribute of the same component
// (by the ID its record gives; a line without one by its name, when the
// file's records do not give the name to several components). Held: the
// netlist's component of the recorded ID (or, without one, of the name)
// holds the value, or of a renaming the final name (without an ID: the old
// name gone and the final name there). A renaming of a component the
// netlist lacks, or onto a name another component holds, is never held.
// Read: the file at `path` is the one the last build applied, and the line
// is as the build read it (the program's data holds it; left out now, the
// program's value since stands). The user's comment lines the new file does
// not hold are named too, and the program's records that are damaged or
// not of the line after them (ecoRecordFaults). "строка N «…»" each.
}  // namespace

QStringList ecoLinesNotCarriedOver(const QString& path, const QStringList& old, const QStringList& now) {
    // The file the last build applied: the program's data holds what it
    // read of it (a line edited on disk since is not among those).
    const EcoNetlistState& applied = ecoNetlistState();
    const bool readByBuild =
        applied.applied && QFileInfo(applied.file).absoluteFilePath() == QFileInfo(path).absoluteFilePath();
    QSet<QString> nowText, nowRename, nowComments;
    QMultiHash<QString, QString> nowAttr;  // component key and attribute → the value written
    for (const QString& l : now)
        if (ecoUserComment(l)) nowComments.insert(l.trimmed());
    for (const EcoChange& c : ecoChanges(now)) {
        if (c.comp.isEmpty()) {
            nowText.insert(c.text);
            continue;
        }
        if (c.rename) {
            if (!c.chained) nowRename.insert(c.key() + QChar(0) + c.value);
        } else {
            nowAttr.insert(c.key() + QChar(0) + c.attr, c.value);
        }
    }
    const auto& comps = netlist().TblOpisComponentAll;
    QHash<QString, int> byName;
    QMultiHash<QString, int> byId;
    for (std::size_t i = comps.size(); i-- > 0;) {
        byName.insert(netlistCompName(int(i)), int(i));
        if (const QString id = netlistCompId(int(i)); !id.isEmpty()) byId.insert(id, int(i));
    }
    // The names the old file's renamings without a record leave, back to the
    // names they came from.
    QHash<QString, QString> origin;
    std::map<int, QString> lost;  // in the file's order
    const auto note = [&](int number, const QString& text) {
        lost[number] = QStringLiteral(u"строка %1 «%2»").arg(number).arg(text);
    };
    for (qsizetype k = 0; k < old.size(); ++k)
        if (ecoUserComment(old[k]) && !nowComments.contains(old[k].trimmed())) note(int(k) + 1, old[k].trimmed());
    // A record of the program's that is damaged or not of the line after
    // it: the file written anew holds no such record, and what it said of
    // the line's component is lost with it.
    for (const auto& [number, why] : ecoRecordFaults(old)) note(number, old.at(number - 1).trimmed());
    // The parameters, whose renamings and attributes the writer writes from
    // the table.
    QSet<int> params;
    for (const TParam& p : model().TblParam)
        if (flgFormat(p.FLGPRM) != 0 && p.CompIndex >= 0) params.insert(p.CompIndex);
    const QSet<QString> paramAttrs = ecoParamAttrNames();
    // A line the build read whose change the writer writes itself (else a
    // constant's value, a text's, a block's comment would go unnamed).
    const auto writerCarries = [&](const EcoChange& c) {
        const auto r = applied.read.constFind(c.text);
        if (r == applied.read.cend() || *r < 0 || c.comp.isEmpty()) return false;
        if (params.contains(*r)) return c.rename || paramAttrs.contains(netlistAttrSpelling(c.attr).toUpper());
        return !c.rename && ecoBuiltValueNoted(*r, netlistAttrSpelling(c.attr));
    };
    for (const EcoChange& c : ecoChanges(old)) {
        if (readByBuild && writerCarries(c)) continue;
        if (c.comp.isEmpty()) {
            // A line the program does not know: written anew, the file drops it.
            if (!nowText.contains(c.text)) note(c.number, c.text);
            continue;
        }
        if (c.rename) {
            if (c.chained) continue;  // judged with the renaming that starts its chain
            if (nowRename.contains(c.key() + QChar(0) + c.value)) continue;
            bool held = false;
            if (!c.id.isEmpty()) {
                const QList<int> holders = byId.values(c.id);
                held = std::any_of(holders.begin(), holders.end(),
                                   [&](int ci) { return netlistCompName(ci) == c.value; });
            } else {
                origin.insert(c.value, c.comp);
                held = byName.contains(c.value) && !byName.contains(c.comp);
            }
            if (!held) note(c.number, c.text);
            continue;
        }
        const QList<QString> written = nowAttr.values(c.key() + QChar(0) + c.attr);
        if (std::any_of(written.begin(), written.end(), [&](const QString& v) { return sameValue(v, c.value); }))
            continue;
        QList<int> candidates = !c.id.isEmpty() ? byId.values(c.id) : c.reached >= 0 ? QList<int>{c.reached} : QList<int>{};
        // A record of what the component is that reaches none is not met by
        // the name, which the schematic may have given another one.
        if (candidates.isEmpty() && !c.ambiguous && c.who.isEmpty()) {
            if (const int ci = byName.value(c.comp, -1); ci >= 0) candidates << ci;
            if (const int ci = byName.value(origin.value(c.comp), -1); ci >= 0) candidates << ci;
        }
        const bool held = std::any_of(candidates.begin(), candidates.end(), [&](int ci) {
            const std::optional<QString> v = netlistHeldValue(ci, c.attr);
            return v && sameValue(*v, c.value);
        });
        if (!held) note(c.number, c.text);
    }
    QStringList out;
    for (const auto& [number, text] : lost) out << text;
    return out;
}

namespace eco_detail {

// Where a save would replace a file holding lines it does not carry over:
// the user is told which and chooses; Enter keeps the file. The path to
// write, another free name, or "" (nothing is written).
QString ecoTargetKeepingLines(const QString& chosen, const QStringList& lines) {
    const QFileInfo fi(chosen);
    if (!fi.exists() || (fi.isFile() && fi.size() == 0)) return chosen;
    QStringList old;
    QString error;
    QString what;
    QStringList log;
    if (!readEcoFile(chosen, old, &error)) {
        what = QStringLiteral(u"Прочитать его, чтобы сравнить с новым, не удалось: %1").arg(error);
    } else {
        const QStringList lost = ecoLinesNotCarriedOver(chosen, old, lines);
        if (lost.isEmpty()) return chosen;
        what = QStringLiteral(u"В нем есть строки, которых новый файл не перенесет и значений которых в схеме "
                              u"нет (%1): %2. Заменив файл, вы их потеряете.")
                   .arg(lost.size())
                   .arg(ecoListCapped(lost));
        if (lost.size() > kEcoListShown) log = lost;
    }
    const QString free = unusedFileName(chosen);
    const QString replaceQuestion =
        QStringLiteral(u"Файл %1 уже существует. %2\n\n«Да» — заменить его; «Нет» — записать ECO файл под новым "
                       u"именем %3, оставив этот файл как есть; «Отмена» — ничего не записывать.")
            .arg(QDir::toNativeSeparators(chosen), what, QFileInfo(free).fileName());
    for (const QString& l : log)
        mainSink().addLogLine(QStringLiteral(u"Файл %1: %2").arg(fi.fileName(), l), LogBlack);
    switch (dialogs().messageDlg(replaceQuestion, DlgKind::Warning,
                                 btn::Yes | btn::No | btn::Cancel | btn::DefaultKeeps)) {
    case id::Yes:
        return chosen;
    case id::No:
        return free;
    default:
        mainSink().addLogLine(QStringLiteral(u"ECO файл не записан: файл %1 оставлен как есть.")
                                  .arg(QDir::toNativeSeparators(chosen)),
                              LogBlack);
        return QString();
    }
}
}  // namespace eco_detail

}  // namespace movra
