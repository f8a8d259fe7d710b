// Identity: which component of the netlist a line or a record of the file
// is, by the ID, description and numbers it recorded.
#include "eco/eco_line.h"
#include "eco/eco_internal.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "compiler/attr_spelling.h"
#include "compiler/component_model.h"

#include "core/project_model.h"
#include "core/project_session.h"
#include "platform/strict_field.h"

namespace movra {

using namespace eco_detail;

bool isEcoJournalNetKey(const QString& key) {
    return key.compare(QString::fromUtf16(kEcoJournalNetKey), Qt::CaseInsensitive) == 0;
}

int ecoPinNetKey(const QString& key) {
    if (!key.startsWith(QLatin1String("NET"), Qt::CaseInsensitive)) return 0;
    std::int64_t pin = 0;
    return parseField(QStringView(key).mid(3), FieldRange{1, 1023}, pin) == FieldFault::None ? int(pin) : 0;
}

bool isEcoBlockNameKey(const QString& key) {
    return key.compare(QString::fromUtf16(kEcoBlockNameKey), Qt::CaseInsensitive) == 0;
}

QString ecoIdentityHeld(int ci, const QString& key) {
    const auto& comps = netlist().TblOpisComponentAll;
    if (ci < 0 || std::size_t(ci) >= comps.size()) return QString();
    if (isEcoValueAttr(key)) return netlistHeldValue(ci, QStringLiteral("VALUE")).value_or(netlistCompValue(ci));
    if (const int pin = ecoPinNetKey(key)) return comps[std::size_t(ci)].PinNet(pin);
    if (isEcoBlockNameKey(key)) return comps[std::size_t(ci)].originalName.text();
    QString v;
    netlistAttrLine(netlistCompAttrs(ci), key, v);
    return v;
}

bool ecoKindRecordedByIdentity(std::uint8_t k) {
    return k == kind::Group || k == kind::MenuGroup || k == kind::Journal || k == kind::JrnParam;
}

QList<std::pair<QString, QString>> ecoComponentIdentity(int ci) {
    const auto& comps = netlist().TblOpisComponentAll;
    if (ci < 0 || std::size_t(ci) >= comps.size() || !netlistCompId(ci).isEmpty()) return {};
    const std::uint8_t k = comps[std::size_t(ci)].KindComp;
    if (!ecoKindRecordedByIdentity(k)) return {};
    // The description as the netlist holds it whole; an attribute it lacks
    // is recorded empty (none).
    QList<std::pair<QString, QString>> out{{QStringLiteral("VALUE"), netlistHeldValue(ci, QStringLiteral("VALUE")).value_or(QString())}};
    const auto add = [&](const char* attr) {
        QString v;
        netlistAttrLine(netlistCompAttrs(ci), QLatin1String(attr), v);
        out.append({QLatin1String(attr), v});
    };
    if (k == kind::Group || k == kind::MenuGroup) add("NUM");
    if (k == kind::Journal) out.append({QString::fromUtf16(kEcoJournalNetKey), ecoIdentityHeld(ci, QString::fromUtf16(kEcoJournalNetKey))});
    if (k == kind::JrnParam) {
        add("IDJRN");
        add("IDPRM");
    }
    return out;
}

QList<std::pair<QString, QString>> ecoBlockIdentity(int ci) {
    const auto& comps = netlist().TblOpisComponentAll;
    if (ci < 0 || std::size_t(ci) >= comps.size() || comps[std::size_t(ci)].KindComp != kind::Function) return {};
    const OpisComponent_type& c = comps[std::size_t(ci)];
    QList<std::pair<QString, QString>> out{{QString::fromUtf16(kEcoBlockNameKey), c.originalName.text()}};
    QString num;
    netlistAttrLine(netlistCompAttrs(ci), QStringLiteral("NUM"), num);
    out.append({QStringLiteral("NUM"), num});
    for (const ComponentPin& p : c.pins())
        if (!p.net.isEmpty()) out.append({QStringLiteral("NET%1").arg(p.pin), QString(p.net)});
    return out;
}

namespace eco_detail {
// The attribute component an attribute line for a missing attribute
// component goes to, as the writer picks it: the one whose lines hold the
// attribute, else the first attribute component; -1 when several hold it
// or there is none.
int attributeComponentFor(const QString& attr) {
    const auto& comps = netlist().TblOpisComponentAll;
    const QString spelled = netlistAttrSpelling(attr);
    std::vector<int> all, holding;
    for (std::size_t i = 0; i < comps.size(); ++i) {
        if (comps[i].KindComp != kind::Attr) continue;
        all.push_back(int(i));
        for (const QString& line : comps[i].ListAttr) {
            if (!line.startsWith(QLatin1Char('"'))) continue;
            const qsizetype end = line.indexOf(QLatin1Char('"'), 1);
            const QStringView name = end < 0 ? QStringView() : QStringView(line).mid(1, end - 1);
            if (name.compare(attr, Qt::CaseInsensitive) == 0 || name.compare(spelled, Qt::CaseInsensitive) == 0) {
                holding.push_back(int(i));
                break;
            }
        }
    }
    if (holding.size() == 1) return holding.front();
    // None holds it: the first, where the writer puts such an attribute.
    if (holding.empty() && !all.empty()) return all.front();
    return -1;
}
}  // namespace eco_detail

namespace eco_detail {
// An ID as a number (the schematic may spell it with blanks around it or
// leading zeros); nullopt when it is none.
std::optional<std::int64_t> idNumber(const QString& text) {
    std::int64_t v = 0;
    if (parseField(QStringView(text).trimmed(), FieldRange{std::numeric_limits<std::int64_t>::min(),
                                                           std::numeric_limits<std::int64_t>::max()},
                   v) != FieldFault::None)
        return std::nullopt;
    return v;
}

// The component a renaming was written for when the schematic has renamed it
// since (UST2 is now UST12): the one component, under a name the file has
// not moved, that is the recorded one by isRecordedComponentById (the
// recorded ID, or the one the file itself gives it later, `fileId`, with
// the rest of the record kept); -1 when the file recorded no ID, or none or
// several are it. *name gets its name now.
int componentByRecordedId(const QList<std::pair<QString, QString>>& identity, const QHash<QString, int>& byName,
                          const QSet<int>& moved, QString* name, const QString& fileId,
                          const QHash<QString, QStringList>* sets) {
    int found = -1;
    for (auto it = byName.cbegin(); it != byName.cend(); ++it) {
        if (moved.contains(it.value())) continue;
        const std::optional<bool> is = isRecordedComponentById(it.value(), identity, fileId, sets);
        if (!is) return -1;
        if (!*is) continue;
        if (found >= 0) return -1;
        found = it.value();
        *name = it.key();
    }
    return found;
}
}  // namespace eco_detail

namespace eco_detail {
// An ID as a key that is the same for the same number ("0101" is 101).
QString idKey(const QString& id) {
    const QString t = id.trimmed();
    const std::optional<std::int64_t> n = idNumber(t);
    return n ? QStringLiteral("#%1").arg(*n) : t;
}
}  // namespace eco_detail

bool sameEcoNumber(const QString& a, const QString& b) {
    const std::optional<std::int64_t> x = idNumber(a), y = idNumber(b);
    return x && y ? *x == *y : a.trimmed() == b.trimmed();
}

std::optional<bool> isRecordedComponentById(int ci, const QList<std::pair<QString, QString>>& identity,
                                            const QString& fileId, const QHash<QString, QStringList>* sets) {
    QString id;
    for (const auto& [attr, value] : identity)
        if (attr.compare(u"ID", Qt::CaseInsensitive) == 0) id = value.trimmed();
    if (id.isEmpty()) return std::nullopt;
    if (ci < 0) return false;
    // No ID of its own, or another: not the component, whatever else it
    // shares with the record.
    const QString own = netlistCompId(ci);
    if (own.isEmpty()) return false;
    if (!sameEcoNumber(own, id) && (fileId.isEmpty() || !sameEcoNumber(own, fileId))) return false;
    // The ID alone proves nothing (the schematic may have given a removed
    // component's ID to another, or the file moves it): the holder keeps
    // the rest of the record too, its description or its numbers.
    return keepsRecordedDescriptionOrNumbers(ci, identity, sets);
}

bool keepsRecordedDescriptionOrNumbers(int ci, const QList<std::pair<QString, QString>>& identity,
                                       const QHash<QString, QStringList>* sets) {
    if (ci < 0) return false;
    bool sameText = true, sameNumbers = true;
    for (const auto& [attr, value] : identity) {
        if (attr.compare(u"ID", Qt::CaseInsensitive) == 0) continue;
        QStringList values{value};
        if (sets)
            for (const auto& [setAttr, set] : sets->asKeyValueRange())
                if (setAttr.compare(attr, Qt::CaseInsensitive) == 0 ||
                    (isEcoValueAttr(attr) && isEcoValueAttr(setAttr)))
                    values += set;
        if (isEcoValueAttr(attr)) {
            sameText = std::any_of(values.begin(), values.end(), [&](const QString& v) {
                return netlistCompValue(ci) == v || netlistHeldValue(ci, QStringLiteral("VALUE")).value_or(QString()) == v;
            });
            continue;
        }
        QString own;
        const bool held = netlistAttrLine(netlistCompAttrs(ci), attr, own);
        if (std::none_of(values.begin(), values.end(),
                         [&](const QString& v) { return held ? sameEcoNumber(own, v) : v.isEmpty(); }))
            sameNumbers = false;
    }
    return sameText || sameNumbers;
}


}  // namespace movra
