// The writer: the ECO lines of the program's data (renamings, then each
// component's attributes with the records of what it was), and the command
// that writes them to a file.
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

namespace eco_detail {

const QString kHyphens = QStringLiteral("----------------------");  // 22

// A name split at its first decimal digit; the tail must be a decimal number.
std::optional<SplitName> splitName(const QString& name) {
    qsizetype k = 0;
    while (k < name.size() && !(name[k] >= QLatin1Char('0') && name[k] <= QLatin1Char('9'))) ++k;
    if (k == name.size()) return std::nullopt;
    const QString tail = name.mid(k);
    if (tail.size() > 9) return std::nullopt;
    for (QChar c : tail)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    return SplitName{name.left(k), tail.toLongLong()};
}

constexpr FieldRange kAnyInteger{std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()};

// The same value in the file's text and the netlist's: the same text, or
// the same whole number however written ("0101" and "101").
bool sameValue(const QString& own, const QString& value) {
    if (own == value) return true;
    std::int64_t a = 0, b = 0;
    return parseField(own.trimmed(), kAnyInteger, a) == FieldFault::None &&
           parseField(value.trimmed(), kAnyInteger, b) == FieldFault::None && a == b;
}

}  // namespace eco_detail

using namespace eco_detail;

namespace {

const QString kSeparator = QStringLiteral(";  ") + kHyphens;

QString quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// The values of the attributes other than the parameters' as the last build
// left them, by component index and attribute name (upper case): what the
// build made of the netlist (and the ECO file it applied), so that a later
// file writes only what was edited since, or came from that ECO file.
// Every build notes them, one or more for each block of the netlist: the
// key is a number (the component and the name's own number) and a whole
// number is kept as a number, so that a netlist of 90,000 blocks costs no
// string for each of them. The call numbers, one for nearly every block,
// sit in a table indexed by the component (a few bytes each, no hashing);
// the rarer names in hash tables.
class BuiltValues {
public:
    void clear() {
        names_.clear();
        lastName_.clear();
        lastId_ = -1;
        denseId_ = -1;
        dense_.clear();
        dense_.shrink_to_fit();
        denseSet_.clear();
        denseSet_.shrink_to_fit();
        denseCount_ = 0;
        numbers_.clear();
        texts_.clear();
    }
    bool isEmpty() const { return denseCount_ == 0 && numbers_.isEmpty() && texts_.isEmpty(); }
    // The numbers of `name` noted by component index, for components
    // 0 … count - 1: they come for nearly every component. False when
    // another name has the table (its numbers then go to the hash table).
    bool denseNumbers(const QString& name, std::size_t count) {
        const int id = nameId(name);
        if (denseId_ >= 0 && denseId_ != id) return false;
        denseId_ = id;
        if (dense_.size() < count) {
            dense_.resize(count, 0);
            denseSet_.resize(count, 0);
        }
        // A number of that name noted before moves into the table.
        numbers_.removeIf([this](const std::pair<const quint64&, std::uint32_t&>& e) {
            const int comp = int(quint32(e.first >> 32));
            if (!isDense(comp, int(quint32(e.first)))) return false;
            setDenseNumber(comp, e.second);
            return true;
        });
        return true;
    }
    // A number of the name given to denseNumbers(), for a component below
    // its count: the last value noted holds, as with setNumber().
    void setDenseNumber(int comp, std::uint32_t value) {
        if (!texts_.isEmpty()) texts_.remove(pack(comp, denseId_));
        dense_[std::size_t(comp)] = value;
        if (!denseSet_[std::size_t(comp)]) {
            denseSet_[std::size_t(comp)] = 1;
            ++denseCount_;
        }
    }
    // The last value noted for a component's attribute holds.
    void setNumber(int comp, const QString& name, std::uint32_t value) {
        const int id = nameId(name);
        if (isDense(comp, id)) {
            setDenseNumber(comp, value);
            return;
        }
        const quint64 k = pack(comp, id);
        texts_.remove(k);
        numbers_.insert(k, value);
    }
    void setText(int comp, const QString& name, const QString& value) {
        const int id = nameId(name);
        const quint64 k = pack(comp, id);
        if (isDense(comp, id)) {
            if (denseSet_[std::size_t(comp)]) {
                denseSet_[std::size_t(comp)] = 0;
                --denseCount_;
            }
        } else {
            numbers_.remove(k);
        }
        texts_.insert(k, value);
    }
    // Whether the last build left the attribute with this value (a number
    // compared as the file writes it).
    bool holds(int comp, const QString& name, const QString& value) const {
        const auto id = names_.constFind(name.toUpper());
        if (id == names_.cend()) return false;
        const quint64 k = pack(comp, *id);
        if (isDense(comp, *id)) {
            if (denseSet_[std::size_t(comp)]) return ecoIntText(dense_[std::size_t(comp)]) == value;
        } else if (const auto n = numbers_.constFind(k); n != numbers_.cend()) {
            return ecoIntText(*n) == value;
        }
        const auto t = texts_.constFind(k);
        return t != texts_.cend() && *t == value;
    }

    // Whether the writer gave the attribute of the component a value at all
    // (it writes that attribute of it).
    bool noted(int comp, const QString& name) const {
        const auto id = names_.constFind(name.toUpper());
        if (id == names_.cend()) return false;
        if (isDense(comp, *id) && denseSet_[std::size_t(comp)]) return true;
        const quint64 k = pack(comp, *id);
        return numbers_.contains(k) || texts_.contains(k);
    }

private:
    static quint64 pack(int comp, int nameId) { return (quint64(quint32(comp)) << 32) | quint32(nameId); }
    bool isDense(int comp, int id) const { return id == denseId_ && comp >= 0 && std::size_t(comp) < dense_.size(); }
    int nameId(const QString& name) {
        // The values come name after name (every call number is "NUM"): the
        // name last seen, as given, needs no upper-casing nor lookup.
        if (lastId_ < 0 || name != lastName_) {
            const QString upper = name.toUpper();
            auto id = names_.constFind(upper);
            if (id == names_.cend()) id = names_.insert(upper, int(names_.size()));
            lastName_ = name;
            lastId_ = *id;
        }
        return lastId_;
    }
    QHash<QString, int> names_;  // an attribute's name (upper case) -> its number
    QString lastName_;           // the name nameId() was last given, as given
    int lastId_ = -1;            // and its number
    int denseId_ = -1;                    // the name kept by component index
    std::vector<std::uint32_t> dense_;    // its numbers, by component index
    std::vector<std::uint8_t> denseSet_;  // whether one is noted (else a text or none)
    std::size_t denseCount_ = 0;          // how many are
    QHash<quint64, std::uint32_t> numbers_;
    QHash<quint64, QString> texts_;
};

BuiltValues& builtValues() {
    static BuiltValues v;
    return v;
}
const ProjectStateRegistrar kBuiltEcoValuesUnit{"gen.builtEcoValues", session_order::PultTreeChanged + 1,
                                                [] { builtValues().clear(); },
                                                [] { return builtValues().isEmpty(); }};

class EcoWriter {
public:
    explicit EcoWriter(bool multilingual, BuiltValues* collect = nullptr)
        : multi_(multilingual), collect_(collect) {}

    QStringList build() {
        const ProjectModel& m = model();
        attrComp_ = attributeComponent();
        // The first line tells the build that the program wrote the file, so
        // it requires the end line the writer adds last.
        lines_ << ecoHeaderMark();
        // The renamings first, from the netlist's names: every later line
        // names a component as the build and the schematic find it then.
        paramRenames();
        lines_ << kSeparator << kSeparator;
        paramSection();
        lines_ << kSeparator << kSeparator;
        funcNumbers();
        attrSection();
        groups();
        if (multi_) journals(m.TblJrnRecN, model().TblJrnPrmN);
        else journals(m.TblJrnRec, model().TblJrnPrm);
        specialParams();
        lines_ << ecoEndMark();
        return lines_;
    }

    // Only the parameters' renamings: the names they would give.
    QStringList paramRenamesOnly() {
        paramRenames();
        return renamed;
    }

    QStringList renamed;  // "UST5 → UST3": parameters the file renumbers

    // The attributes the file writes of every parameter (upper case).
    QSet<QString> paramAttrNames() const {
        QSet<QString> names;
        for (const auto& [name, value] : paramAttrs(TParam{}, nullptr)) names.insert(name);
        return names;
    }

private:
    void line(const QString& command, const QString& comp, const QString& name, const QString& value) {
        lines_ << command + QLatin1Char(' ') + quoted(comp) + QLatin1Char(' ') + quoted(name) + QLatin1Char(' ') +
                      quoted(value);
    }
    // An attribute line, after the value the netlist held when it was
    // written: the build then tells a line the schematic took in, or has
    // not, from one whose value the schematic changed since.
    void attrLine(bool listed, const QString& comp, const QString& name, const QString& value, int compIndex) {
        // With the component's ID: the line follows its component, and never
        // edits another one the schematic gives this name later.
        // A component without an ID (a group, a journal) by what it is.
        // An ID line records what else the component is (its description
        // and numbers): once the schematic takes the new ID in, it may give
        // the freed one to another component, which the ID alone would not
        // tell apart.
        const bool idLine = name.compare(u"ID", Qt::CaseInsensitive) == 0;
        lines_ << ecoWasMark(comp, name, compIndex >= 0 ? netlistHeldValue(compIndex, name) : std::nullopt,
                             idLine ? QString() : netlistCompId(compIndex),
                             idLine && !netlistCompId(compIndex).isEmpty() ? idLineIdentity(compIndex)
                             : netlistCompId(compIndex).isEmpty() && !ecoBlockIdentity(compIndex).isEmpty()
                                 ? ecoBlockIdentity(compIndex)
                                 : ecoComponentIdentity(compIndex));
        line(listed ? QStringLiteral("CompAttrModify") : QStringLiteral("CompAttrAdd"), comp, name, value);
    }
    // What an ID line's record says of its component besides the ID: as a
    // renaming's identity record has it.
    static QList<std::pair<QString, QString>> idLineIdentity(int compIndex) {
        QList<std::pair<QString, QString>> id{{QStringLiteral("VALUE"), netlistCompValue(compIndex)}};
        for (const char* a : {"IDGR", "IDPRM"}) {
            QString value;
            netlistAttrLine(netlistCompAttrs(compIndex), QLatin1String(a), value);
            id.append({QLatin1String(a), value});
        }
        return id;
    }
    // A line when the program's value differs from the netlist's: changed
    // when the component has the attribute, added when it has not. `absent`
    // is the value the build takes when the netlist gives none.
    // `asBuilt` false: the value is not compared with what the last build
    // made (a group's NUM the writer works out from the netlist's own).
    void attr(const QString& comp, const QString& name, const QString& value, int compIndex,
              const std::optional<QString>& absent = std::nullopt, bool asBuilt = true) {
        if (collect_) {
            collect_->setText(compIndex, name, value);
            return;
        }
        EcoValueError::check(comp, QString(), comp);
        EcoValueError::check(comp, name, value);
        // As the build made it from the netlist, and not from the ECO file: no edit.
        if (asBuilt && builtValues().holds(compIndex, name, value) && !ecoSetAttribute(compIndex, name)) return;
        QString own;
        bool has = false;
        if (isEcoValueAttr(name)) {
            own = netlistCompValue(compIndex);
            has = true;
        } else if (compIndex >= 0) {
            has = netlistAttrLine(netlistCompAttrs(compIndex), name, own);
        }
        if (has ? sameValue(own, value) : (absent && sameValue(*absent, value))) return;
        // Spelled as the schematic holds the attribute, or as the build reads
        // it: the line taken in changes the attribute the build reads.
        const QString stored = compIndex >= 0 ? netlistAttrName(netlistCompAttrs(compIndex), name) : QString();
        const bool listed = !stored.isEmpty();
        attrLine(listed, comp, listed ? stored : ecoWriterSpelling(name), value, compIndex);
    }
    void attrInt(const QString& comp, const QString& name, std::uint32_t v, int compIndex,
                 const std::optional<QString>& absent = std::nullopt) {
        if (collect_) {
            collect_->setNumber(compIndex, name, v);
            return;
        }
        attr(comp, name, ecoIntText(v), compIndex, absent);
    }

    // The FLAGS a journal record's component holds (with the applied ECO
    // file's lines) when the build made the record's flags from it: the build
    // sets the record's kind bits (a journal record), and those derived bits
    // are not what the user or the schematic set. Written back, they would
    // come as an edit nobody made (7 coming back as 39). A value the user
    // changed since in the setpoint tree derives from nothing the component
    // holds and is written as set.
    static std::uint32_t jrnFlagsSet(std::uint8_t flags, int compIndex) {
        const auto& comps = netlist().TblOpisComponentAll;
        if (compIndex < 0 || std::size_t(compIndex) >= comps.size()) return flags;
        QString text;
        if (!netlistAttrLine(comps[std::size_t(compIndex)].ListAttr, QStringLiteral("FLAGS"), text)) return flags;
        std::int64_t held = 0;
        if (parseField(text.trimmed(), kFieldU8, held) != FieldFault::None) return flags;
        return jrnRecFlags(int(held)) == flags ? std::uint32_t(held) : flags;
    }

    // The same for a group: the build gives a group that holds a journal
    // record the kind "journal group" (bits 3-5 set to 3) whatever its FLAGS,
    // and takes 0 for the default.
    static std::uint32_t groupFlagsSet(const TGroup& g, std::size_t index) {
        const auto& comps = netlist().TblOpisComponentAll;
        if (g.CompIndex < 0 || std::size_t(g.CompIndex) >= comps.size()) return g.Flags;
        const OpisComponent_type& gc = comps[std::size_t(g.CompIndex)];
        QString text;
        if (!netlistAttrLine(gc.ListAttr, QStringLiteral("FLAGS"), text)) return g.Flags;
        std::int64_t held = 0;
        if (parseField(text.trimmed(), kFieldU8, held) != FieldFault::None) return g.Flags;
        std::uint32_t built = held != 0 ? std::uint32_t(held) : (g.IsMenu ? 7u : 15u);
        if (holdsJournalRecord(gc, index)) built = (built & 0xC7) | 0x18;
        return built == g.Flags ? std::uint32_t(held) : g.Flags;
    }
    // Group `index` holds a journal record: a record the build linked to it,
    // whose component's first pin is on the group's second pin's net.
    static bool holdsJournalRecord(const OpisComponent_type& gc, std::size_t index) {
        const auto& comps = netlist().TblOpisComponentAll;
        const auto linked = [&](const auto& records) {
            for (const auto& r : records)
                if (r.Group == std::int32_t(index) && r.CompIndex >= 0 && std::size_t(r.CompIndex) < comps.size() &&
                    comps[std::size_t(r.CompIndex)].PinNet(1) == gc.PinNet(2))
                    return true;
            return false;
        };
        return linked(model().TblJrnRec) || linked(model().TblJrnRecN);
    }

    static int attributeComponent() {
        const auto& comps = netlist().TblOpisComponentAll;
        for (std::size_t i = 0; i < comps.size(); ++i)
            if (comps[i].KindComp == kind::Attr) return int(i);
        return -1;
    }
    // The attribute component that holds `name` in the netlist (the build
    // reads bases, identification and special parameters from any of them),
    // else the first one.
    int attrHolder(const QString& name) const {
        const auto& comps = netlist().TblOpisComponentAll;
        QString value;
        for (std::size_t i = 0; i < comps.size(); ++i)
            if (comps[i].KindComp == kind::Attr && netlistAttrLine(netlistCompAttrs(int(i)), name, value)) return int(i);
        return attrComp_;
    }
    // An attribute of the attribute components.
    void atr(const QString& name, const QString& value, const std::optional<QString>& absent = std::nullopt) {
        const int c = attrHolder(name);
        attr(netlist().TblOpisComponentAll[std::size_t(c)].compInst, name, value, c, absent);
    }

    static QString unitText(std::uint16_t unit) {
        const auto& units = model().TblEdIzm;
        return unit < units.size() ? QLatin1Char(' ') + units[unit].Text : QString();
    }
    static QString decimalsText(std::uint32_t flg) {
        const int n = flgDecimals(flg);
        return n > 0 ? QLatin1Char('_') + QString(n, QLatin1Char('X')) : QString();
    }

    // The attributes of a parameter as the file writes them; `second` holds
    // the high words of a 32-bit parameter.
    QList<std::pair<QString, QString>> paramAttrs(const TParam& p, const TParam* second) const {
        const ProjectModel& m = model();
        const DerivedTables& d = derivedTables();
        auto word = [&](std::uint16_t TParam::*f) {
            return ecoIntText(second ? pair32(p.*f, second->*f) : std::uint32_t(p.*f));
        };
        QList<std::pair<QString, QString>> a;
        a.append({QStringLiteral("LOWLIM"), word(&TParam::LOWLIM)});
        a.append({QStringLiteral("HIGHLIM"), word(&TParam::HIGHLIM)});
        a.append({QStringLiteral("DEFAULTSET"), word(&TParam::DEFAULTSET)});
        a.append({QStringLiteral("ID"), ecoIntText(std::uint32_t(p.ID))});
        a.append({QStringLiteral("IDGR"), ecoIntText(p.IDGR)});
        a.append({QStringLiteral("IDPRM"), ecoIntText(p.IDPRM)});
        a.append({QStringLiteral("UNITRAZM"), ecoIntText(p.UNITRAZM)});
        a.append({QStringLiteral("OFSHLP"), p.OFSHLP});
        if (!multi_) a.append({QStringLiteral("ADDRPAR"), p.ADDRPAR});
        a.append({QStringLiteral("SHORTNAME"), ecoIntText(p.SHORTNAME)});
        a.append({QStringLiteral("FLGPRM"), ecoIntText(p.FLGPRM)});
        a.append({QStringLiteral("VALUE"), p.FullName});
        a.append({QStringLiteral("VER"), ecoIntText(p.VER)});
        QString format;
        if (flgFormat(p.FLGPRM) == 1) format = QStringLiteral("XX");
        else if (flgVarPowUnit(p.FLGPRM)) format = QStringLiteral("YY ZZ");
        else format = QStringLiteral("XX") + decimalsText(p.FLGPRM) + unitText(p.UNITRAZM);
        a.append({QStringLiteral("FORMAT"), format});
        const int base = flgBase(p.FLGPRM);
        QString baseText;
        if (base > 0)
            baseText = std::size_t(base) <= m.BaseNames.size() ? m.BaseNames[std::size_t(base) - 1].Text
                                                               : QString::number(base);
        a.append({QStringLiteral("BASE"), baseText});
        const int f = flgFunc(p.FLGPRM);
        a.append({QStringLiteral("FUNC"), f < d.FunctTextList.size() ? d.FunctTextList[f] : QString()});
        return a;
    }

    // Parameters: what the program holds that the netlist alone does not
    // give, under the name the renamings leave.
    void paramSection() {
        const auto& tbl = model().TblParam;
        for (std::size_t i = 0; i < tbl.size(); ++i) {
            const TParam& p = tbl[i];
            if (flgFormat(p.FLGPRM) == 0) continue;
            const QString n = finalName(i);
            EcoValueError::check(n, QString(), n);
            const bool pair = i + 1 < tbl.size() && flgFormat(tbl[i + 1].FLGPRM) == 0;
            const auto mine = paramAttrs(p, pair ? &tbl[i + 1] : nullptr);
            const TParam* own = netlistParam(p.CompIndex);
            // Noting the build's values needs no comparison with the
            // netlist's own: a parameter's lines note nothing then.
            const auto theirs =
                own && !collect_ ? paramAttrs(*own, netlistParamSecond(p.CompIndex)) : decltype(mine){};
            const qsizetype before = lines_.size();
            lines_ << QStringLiteral(";  ") + n + QLatin1Char(' ') + kHyphens;
            for (qsizetype k = 0; k < mine.size(); ++k) {
                const auto& [name, value] = mine[k];
                // Without the netlist's own table (no build yet) the component's
                // attribute lines tell what differs.
                if (!own) {
                    attr(n, name, value, p.CompIndex);
                    continue;
                }
                EcoValueError::check(n, name, value);
                if (collect_ || theirs[k].second == value) continue;
                QString stored;
                const bool listed = p.CompIndex >= 0 && netlistAttrLine(netlistCompAttrs(p.CompIndex), name, stored);
                attrLine(listed, n, name, value, p.CompIndex);
            }
            if (lines_.size() == before + 1) lines_.removeLast();
            else lines_ << kSeparator;
        }
    }

    // The name of table entry i once the file's renamings are done.
    QString finalName(std::size_t i) const {
        const auto it = final_.constFind(int(i));
        return it == final_.cend() ? model().TblParam[i].Name : *it;
    }

    // Temporary names (+60000), then the final numbering: each from the
    // component's name in the netlist, and only for a parameter whose name
    // the numbering changes.
    void paramRenames() {
        const auto& tbl = model().TblParam;
        std::vector<int> cand;
        for (std::size_t i = 0; i < tbl.size(); ++i)
            if (flgFormat(tbl[i].FLGPRM) != 0) cand.push_back(int(i));
        std::vector<QString> own(tbl.size());
        std::vector<std::optional<SplitName>> split(tbl.size());
        for (int i : cand) {
            const TParam& p = tbl[std::size_t(i)];
            own[std::size_t(i)] = p.CompIndex >= 0 ? netlistCompName(p.CompIndex) : p.Name;
            split[std::size_t(i)] = splitName(own[std::size_t(i)]);
        }

        std::vector<int> sorted = cand;
        std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) {
            return ComparePrm(tbl[std::size_t(a)], tbl[std::size_t(b)]) < 0;
        });
        std::vector<int> position(tbl.size(), 0);
        for (std::size_t k = 0; k < sorted.size(); ++k) position[std::size_t(sorted[k])] = int(k);
        int firstTek = int(sorted.size());
        for (std::size_t k = 0; k < sorted.size(); ++k)
            if (tbl[std::size_t(sorted[k])].Kind.contains(QLatin1String("TEK"))) {
                firstTek = int(k);
                break;
            }
        int r = 0;
        for (int i : cand) {
            const TParam& p = tbl[std::size_t(i)];
            if (flgFormat(p.FLGPRM) == 14) continue;
            if (p.Kind.contains(QLatin1String("TEK"))) break;
            ++r;
        }
        std::vector<int> moved;
        for (int i : cand) {
            const auto& s = split[std::size_t(i)];
            if (!s) {
                final_.insert(i, own[std::size_t(i)]);
                continue;
            }
            int p = position[std::size_t(i)];
            if (p >= firstTek) p -= firstTek;
            if (flgFormat(tbl[std::size_t(i)].FLGPRM) == 14) p = r++;
            const QString name = s->prefix + QString::number(p + 1);
            final_.insert(i, name);
            if (name != own[std::size_t(i)]) moved.push_back(i);
        }
        QHash<int, QString> temporary;
        for (int i : moved) {
            EcoValueError::check(own[std::size_t(i)], QString(), own[std::size_t(i)]);
            temporary.insert(i, uniqueTemporary(*split[std::size_t(i)]));
            identity(own[std::size_t(i)], tbl[std::size_t(i)].CompIndex, {"ID", "IDGR", "IDPRM"});
            lines_ << QStringLiteral("RefdesChange ") + quoted(own[std::size_t(i)]) + QLatin1Char(' ') +
                          quoted(temporary.value(i));
        }
        lines_ << kSeparator << kSeparator;
        for (int i : moved) {
            lines_ << QStringLiteral("RefdesChange ") + quoted(temporary.value(i)) +
                          QLatin1Char(' ') + quoted(final_.value(i));
            renamed << own[std::size_t(i)] + QStringLiteral(u" → ") + final_.value(i);
        }
    }

    // A temporary name (the number + 60000) that no component of the netlist
    // has and no other renaming of the file gives: "UST03" and "UST3" would
    // both be UST60003, and the second renaming would be refused.
    QString uniqueTemporary(const SplitName& s) {
        if (used_.isEmpty()) {
            const std::size_t n = netlist().TblOpisComponentAll.size();
            for (std::size_t i = 0; i < n; ++i) used_.insert(netlistCompName(int(i)));
        }
        qint64 number = s.number + 60000;
        while (used_.contains(s.prefix + QString::number(number))) ++number;
        const QString name = s.prefix + QString::number(number);
        used_.insert(name);
        return name;
    }

    // The identity of the component a renaming is written for, from the
    // netlist as read: the build renames only that component, and refuses a
    // renaming the schematic has done already.
    void identity(const QString& name, int compIndex, std::initializer_list<const char*> attrs) {
        if (compIndex < 0) return;
        QList<std::pair<QString, QString>> id;
        id.append({QStringLiteral("VALUE"), netlistCompValue(compIndex)});
        for (const char* a : attrs) {
            QString value;
            netlistAttrLine(netlistCompAttrs(compIndex), QLatin1String(a), value);
            id.append({QLatin1String(a), value});
        }
        lines_ << ecoIdentityMark(name, id);
    }

    // Call numbers of the block functions.
    void funcNumbers() {
        const auto& comps = netlist().TblOpisComponentAll;
        const auto& order = funcOrder().ListFuncNum;
        const bool dense = collect_ && collect_->denseNumbers(QStringLiteral("NUM"), comps.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            const int c = order[i];
            if (c < 0 || std::size_t(c) >= comps.size()) continue;
            // Noted straight into the table the numbers were given above.
            if (dense) {
                collect_->setDenseNumber(c, std::uint32_t(i));
                continue;
            }
            attrInt(comps[std::size_t(c)].compInst, QStringLiteral("NUM"), std::uint32_t(i), c);
        }
    }

    // Bases and the firmware identity on the attribute component; the
    // identity's values without an attribute are the build's own.
    void attrSection() {
        if (attrComp_ < 0) return;
        const auto& bases = model().BaseNames;
        const QStringList& prms = derivedTables().BasePrmList;
        for (std::size_t i = 0; i < bases.size(); ++i) {
            const QString b = QStringLiteral("Base") + QString::number(i);
            atr(b + QStringLiteral("_Val"), ecoIntText(std::uint32_t(bases[i].Value)), QString::number(DefaultBaseCoef));
            // A base without parameters: one blank, as the schematic writes it.
            const QString list = qsizetype(i) < prms.size() ? prms[qsizetype(i)] : QString();
            atr(b + QStringLiteral("_Prm"), list.isEmpty() ? QStringLiteral(" ") : list, QStringLiteral(" "));
        }
        // An identification edit the user declined for the ECO file stays
        // out of it, whichever later save writes the file.
        const FirmwareIdent id = ecoIdent();
        atr(QStringLiteral("Producer"), id.VendorName, QStringLiteral("MERVA"));
        atr(QStringLiteral("Product"), id.ProductCode, QStringLiteral("QZ"));
        atr(QStringLiteral("Version"), ecoVersionText(id.VerNumber, id.VerDigits), ecoVersionText(37000, 3));
        atr(QStringLiteral("SubVersion"), ecoIntText(std::uint32_t(id.VerSubNumber)), QStringLiteral("0"));
    }

    // The NUM lines the groups' order needs, by position in the group table:
    // the order the table has now (the setpoint tree's, once saved) given
    // with as few of the netlist's own NUMs changed as can be. A group whose
    // place among its siblings the user left keeps the schematic's NUM and
    // gets no line: a save of an untouched tree writes none, and a schematic
    // that renumbers such a group later meets no stale line of the file. Only
    // the order among the children of one parent (and among the top-level
    // ones) is the tree's; the build sorts by NUM, then the group number, a
    // group before a menu group.
    static std::map<std::size_t, std::uint32_t> groupNumbers() {
        const auto& groups = model().TblGroup;
        constexpr std::int64_t kNoNum = std::int64_t(1) << 40;  // after every NUM, as the build puts it
        constexpr std::int64_t kTop = std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1;
        struct Item {
            std::size_t at;
            std::int64_t own;
            int gr;
            int menu;
            bool operator<(const Item& o) const { return std::tie(own, gr, menu) < std::tie(o.own, o.gr, o.menu); }
        };
        std::map<int, std::vector<Item>> siblings;
        for (std::size_t i = 0; i < groups.size(); ++i) {
            const TGroup& g = groups[i];
            if (g.CompIndex < 0 || std::size_t(g.CompIndex) >= netlist().TblOpisComponentAll.size() ||
                (!g.HasComp && !g.IsMenu))
                continue;
            QString text;
            std::int64_t own = kNoNum;
            std::int64_t n = 0;
            if (netlistAttrLine(netlistCompAttrs(g.CompIndex), QStringLiteral("NUM"), text) &&
                parseField(text.trimmed(), kAnyInteger, n) == FieldFault::None && n >= 0 && n < kTop)
                own = n;
            siblings[g.Parent].push_back({i, own, g.Gr, g.IsMenu ? 1 : 0});
        }
        // Of each list, a longest run already in the netlist's order keeps
        // its NUMs: the first such run or the last, whichever leaves fewer
        // lines once the others are placed (the first where as few).
        QSet<qint64> used[2];  // the NUMs of the groups that keep theirs, by kind: no two groups of a kind share one
        for (const auto& [parent, list] : siblings)
            for (const Item& item : list)
                if (item.own != kNoNum) used[item.menu].insert(item.own);
        std::map<std::size_t, std::uint32_t> out;
        for (const auto& sibling : siblings) {
            // A named reference, not a structured binding: the lambda below
            // captures it, which C++20 compilers do not all accept.
            const auto& list = sibling.second;
            const std::size_t n = list.size();
            std::vector<int> from(n, 1), to(n, 1);  // the longest run from, and to, each
            for (std::size_t i = n; i-- > 0;)
                for (std::size_t j = i + 1; j < n; ++j)
                    if (list[i] < list[j]) from[i] = std::max(from[i], from[j] + 1);
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = 0; j < i; ++j)
                    if (list[j] < list[i]) to[i] = std::max(to[i], to[j] + 1);
            std::vector<bool> first(n, false), last(n, false);
            if (n > 0) {
                std::size_t at = std::size_t(std::max_element(from.begin(), from.end()) - from.begin());
                for (;;) {
                    first[at] = true;
                    std::size_t next = n;
                    for (std::size_t j = at + 1; j < n && next == n; ++j)
                        if (list[at] < list[j] && from[j] == from[at] - 1) next = j;
                    if (next == n) break;
                    at = next;
                }
                const int most = *std::max_element(to.begin(), to.end());
                at = n;
                while (to[--at] != most) {}
                for (;;) {
                    last[at] = true;
                    std::size_t prev = n;
                    for (std::size_t j = at; j-- > 0 && prev == n;)
                        if (list[j] < list[at] && to[j] == to[at] - 1) prev = j;
                    if (prev == n) break;
                    at = prev;
                }
            }
            // Every other one of the list is placed: NUMs free in its kind
            // between those of the kept ones around it; where there are not
            // enough, a kept neighbour is placed too.
            const auto place = [&](std::vector<bool> keep) {
                QSet<qint64> free[2] = {used[0], used[1]};
                for (std::size_t k = 0; k < n; ++k)
                    if (!keep[k] && list[k].own != kNoNum) free[list[k].menu].remove(list[k].own);
                for (;;) {
                    std::map<std::size_t, std::uint32_t> given;
                    QSet<qint64> taken[2] = {free[0], free[1]};
                    std::size_t start = 0;  // the first of the run
                    std::optional<std::size_t> blocked;
                    for (std::size_t k = 0; k <= n && !blocked; ++k) {
                        if (k < n && !keep[k]) continue;
                        std::vector<std::int64_t> values;
                        if (k > start) {
                            const std::int64_t lo = start > 0 ? list[start - 1].own : -1;
                            const std::int64_t hi = k < n ? std::min(list[k].own, kTop) : kTop;
                            if (start == 0 && k < n) {
                                // Before the first kept one: the NUMs just below it.
                                std::int64_t v = hi;
                                for (std::size_t item = k; item-- > start;) {
                                    do --v;
                                    while (v >= 0 && taken[list[item].menu].contains(v));
                                    if (v < 0) break;
                                    values.insert(values.begin(), v);
                                }
                            } else if (lo < kNoNum) {
                                std::int64_t v = lo;
                                for (std::size_t item = start; item < k; ++item) {
                                    do ++v;
                                    while (v < hi && taken[list[item].menu].contains(v));
                                    if (v >= hi) break;
                                    values.push_back(v);
                                }
                            }
                            if (values.size() != k - start) {
                                // Room enough always after the last of the list
                                // once nothing before it is kept.
                                if (start == 0 && k == n) return given;
                                blocked = k < n && lo < kNoNum ? k : start - 1;
                                break;
                            }
                        }
                        for (std::size_t item = start; item < k; ++item) {
                            given[item] = std::uint32_t(values[item - start]);
                            taken[list[item].menu].insert(values[item - start]);
                        }
                        start = k + 1;
                    }
                    if (!blocked) return given;
                    keep[*blocked] = false;
                    if (list[*blocked].own != kNoNum) free[list[*blocked].menu].remove(list[*blocked].own);
                }
            };
            auto given = place(first);
            if (last != first)
                if (auto other = place(last); other.size() < given.size()) given = std::move(other);
            for (const auto& [item, v] : given) {
                if (list[item].own != kNoNum) used[list[item].menu].remove(list[item].own);
                used[list[item].menu].insert(v);
                out[list[item].at] = v;
            }
        }
        return out;
    }

    // Groups and menu groups that have a component of their own.
    void groups() {
        const auto numbers = collect_ ? std::map<std::size_t, std::uint32_t>{} : groupNumbers();
        for (const TGroup& g : model().TblGroup) {
            if (!g.HasComp && !g.IsMenu) continue;
            const QString c = (g.IsMenu ? QStringLiteral("MGRP") : QStringLiteral("GRP")) + QString::number(g.Gr);
            // Without an attribute the build gives the defaults below.
            attr(c, QStringLiteral("Value"), g.Name, g.CompIndex);
            attrInt(c, QStringLiteral("FLAGS"), groupFlagsSet(g, std::size_t(&g - model().TblGroup.data())),
                    g.CompIndex, QString::number(g.IsMenu ? 7 : 15));
            attr(c, QStringLiteral("HELP"), g.Help, g.CompIndex, QString());
            attrInt(c, QStringLiteral("VERPO"), g.VERPO, g.CompIndex, QStringLiteral("0"));
            attrInt(c, QStringLiteral("NUMFILE"), g.NUMFILE, g.CompIndex, QStringLiteral("0"));
            if (collect_) {
                collect_->setNumber(g.CompIndex, QStringLiteral("NUM"), std::uint32_t(g.Order));
                continue;
            }
            const auto num = numbers.find(std::size_t(&g - model().TblGroup.data()));
            if (num != numbers.end())
                attr(c, QStringLiteral("NUM"), ecoIntText(num->second), g.CompIndex, std::nullopt, false);
        }
    }

    // Journals, journal parameters and their numbering: renamings from the
    // netlist's names first, then the attributes under the final names.
    template <typename Rec, typename Prm>
    void journals(const std::vector<Rec>& recs, std::vector<Prm>& prms) {
        for (const Rec& r : recs) {
            const QString c = QStringLiteral("JRN") + QString::number(r.Num);
            attr(c, QStringLiteral("Value"), r.Name, r.CompIndex);
            attrInt(c, QStringLiteral("FLAGS"), jrnFlagsSet(r.Flags, r.CompIndex), r.CompIndex,
                    QString::number(JrnRecFlagsDefault));
            attr(c, QStringLiteral("HELP"), r.Help, r.CompIndex, QString());
        }
        lines_ << kSeparator << kSeparator;
        sortJrnPrms(prms);
        std::vector<QString> own(prms.size()), fin(prms.size());
        std::vector<std::size_t> moved;
        for (std::size_t k = 0; k < prms.size(); ++k) {
            own[k] = netlistCompName(prms[k].CompIndex);
            if (own[k].isEmpty()) own[k] = prms[k].Name;
            fin[k] = own[k];
            if (const auto s = splitName(own[k])) fin[k] = s->prefix + QString::number(k + 1);
            if (fin[k] != own[k]) moved.push_back(k);
        }
        std::vector<QString> temporary(prms.size());
        for (std::size_t k : moved) {
            temporary[k] = uniqueTemporary(*splitName(own[k]));
            identity(own[k], prms[k].CompIndex, {"IDJRN", "IDPRM"});
            lines_ << QStringLiteral("RefdesChange ") + quoted(own[k]) + QLatin1Char(' ') + quoted(temporary[k]);
        }
        lines_ << kSeparator << kSeparator;
        for (std::size_t k : moved)
            lines_ << QStringLiteral("RefdesChange ") + quoted(temporary[k]) + QLatin1Char(' ') + quoted(fin[k]);
        lines_ << kSeparator;
        const QChar sep = workstation().decimalSeparator;
        for (std::size_t k = 0; k < prms.size(); ++k) {
            const Prm& p = prms[k];
            const QString& n = fin[k];
            const qsizetype before = lines_.size();
            attr(n, QStringLiteral("Value"), p.FullName, p.CompIndex);
            attrInt(n, QStringLiteral("IDJRN"), p.IDJRN, p.CompIndex);
            attrInt(n, QStringLiteral("IDPRM"), p.IDPRM, p.CompIndex);
            attrInt(n, QStringLiteral("UNITRAZM"), p.UNITRAZM, p.CompIndex);
            attrInt(n, QStringLiteral("FLGPRM"), p.FLGPRM, p.CompIndex);
            attr(n, QStringLiteral("K"), koeffText(p.K, sep), p.CompIndex);
            attr(n, QStringLiteral("FORMAT"), QStringLiteral("XX") + decimalsText(p.FLGPRM) + unitText(p.UNITRAZM),
                 p.CompIndex);
            if (lines_.size() > before) lines_ << kSeparator;
        }
    }

    // Special parameters of the project type; a code the netlist does not
    // give is none (12771) in the build.
    void specialParams() {
        if (attrComp_ < 0) return;
        const ProjectModel& m = model();
        const QString none = QString::number(NoPrmCode);
        // A code that names no parameter (0 in a console project's settings
        // that never set it) is refused by the build as an attribute: it is
        // left out, as the build's own "none", rather than break the build.
        auto code = [&](const char* name, std::uint16_t v) {
            if (v != NoPrmCode && !ParamCodeExists(v)) return;
            atr(QLatin1String(name), QString::number(v), none);
        };
        auto work = [&](const std::vector<std::uint16_t>& list, int count) {
            const int n = std::min<int>(count, int(list.size()));
            for (int i = 0; i < n; ++i)
                if (ParamCodeExists(list[std::size_t(i)]))
                    atr(QStringLiteral("ADR_Work") + QString::number(i), QString::number(list[std::size_t(i)]));
        };
        if (m.ProjectNastr.IndexProj == 5 || m.ProjectNastr.IndexProj == 6) {
            const TSpezPrmU07& s = m.SpezPrmU07;
            for (const SpezU07Row& r : kSpezU07Rows) code(r.ecoName, s.*r.field);
            work(s.ADR_WORK, s.CountWork);
        } else {
            const TSpezPrmRV57& s = m.SpezPrmRV57;
            for (const SpezRV57Row& r : kSpezRV57Rows) code(r.ecoName, s.*r.field);
            work(s.ADR_WORK, s.CountWork);
        }
        lines_ << kSeparator;
    }

    bool multi_;
    BuiltValues* collect_ = nullptr;
    int attrComp_ = -1;
    QHash<int, QString> final_;  // table entry -> its name after the renamings
    QSet<QString> used_;         // the netlist's names and the temporary names given
    QStringList lines_;
};

}  // namespace

bool& PultTreeChanged() {
    static bool changed = false;
    return changed;
}

EcoValueError::EcoValueError(const QString& component, const QString& attribute, const QString& fault)
    : std::runtime_error("a text the ECO file cannot carry"),
      message_(attribute.isEmpty()
                   ? QStringLiteral(u"ECO файл не создан: имя %1 содержит %2.").arg(component, fault)
                   : QStringLiteral(u"ECO файл не создан: значение атрибута %1 параметра %2 содержит %3.")
                         .arg(attribute, component, fault)) {}

void EcoValueError::check(const QString& component, const QString& attribute, const QString& text) {
    if (text.contains(QLatin1Char('"'))) throw EcoValueError(component, attribute, QStringLiteral(u"двойную кавычку"));
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
        throw EcoValueError(component, attribute, QStringLiteral(u"перевод строки"));
    if (const QString lost = charsOutsideCp1251(text); !lost.isEmpty())
        throw EcoValueError(component, attribute,
                            QStringLiteral(u"знаки «%1», которых нет в кодировке Windows-1251").arg(lost));
}

QString ecoIntText(std::uint32_t v) { return QString::number(v); }

QString ecoVersionText(std::int32_t verNumber, std::int32_t verDigits) {
    QString s = QString::number(std::uint32_t(verNumber));
    if (verDigits <= 0) return s + QLatin1Char('.');
    // A digit stays before the point, so the build reads the same version back.
    if (s.size() <= verDigits) s = s.rightJustified(verDigits + 1, QLatin1Char('0'));
    s.insert(s.size() - verDigits, QLatin1Char('.'));
    return s;
}

void noteBuiltEcoValues() {
    BuiltValues values;
    try {
        EcoWriter(model().ProjectNastr.YesPoliLang != 0, &values).build();
    } catch (const EcoValueError&) {
        // A text the file cannot carry: it is refused when the file is written.
    }
    builtValues() = std::move(values);
}

QStringList BuildEcoLines(bool multilingual, QStringList* renamed) {
    EcoWriter w(multilingual);
    QStringList lines = w.build();
    if (renamed) *renamed = w.renamed;
    return lines;
}

std::optional<QStringList> ParamRenamesNeeded() {
    try {
        return EcoWriter(false).paramRenamesOnly();
    } catch (const EcoValueError&) {
        return std::nullopt;
    }
}

QString proposedEcoPath() {
    const ProjectFileState& st = projectFileState();
    // The file the build read: the table, its edits included, was built with
    // it (a change of the member lets that build go), so it is the file they
    // belong in.
    for (const QString& member : st.ProjectFileList)
        if (fileExt(member) == QLatin1String(".eco")) return GetFullFileName(st.ProjectPath, member);
    QString name = QStringLiteral("Test.eco");
    for (const QString& member : st.ProjectFileList)
        if (fileExt(member) == QLatin1String(".net")) {
            name = extractFileName(changeFileExt(GetFullFileName(st.ProjectPath, member), QStringLiteral(".eco")));
            break;
        }
    // A file of that name the project does not list may be one excluded
    // from it, the only copy of its edits: never proposed as the one to
    // replace (chosen anyway, the save names what it would lose).
    return unusedFileName(projectFolder() + QLatin1Char('/') + name);
}

namespace {
// The ECO lines made and written to `path`; false with the reason (a value
// that does not fit, a failed write) in *error.
bool writeEcoLinesTo(const QString& path, bool multilingual, QString* error) {
    QStringList lines;
    try {
        lines = BuildEcoLines(multilingual);
    } catch (const EcoValueError& e) {
        *error = e.message();
        return false;
    }
    return writeTextLines(path, lines, error);
}
}  // namespace

QString lastEcoOutsideProjectNote() { return std::exchange(outsideNote(), QString()); }

namespace {
QStringList& memberRenames() {
    static QStringList renamed;
    return renamed;
}
}  // namespace

QStringList takeLastEcoMemberRenames() { return std::exchange(memberRenames(), QStringList()); }

QString ecoBuiltButRenumberedText(const QStringList& renamed) {
    return QStringLiteral(u"Проект собран, но соберите проект снова: заголовки и образы этой сборки называют параметры "
                          u"прежними именами, а записанный ECO файл проекта перенумеровывает их (%1)")
        .arg(renamed.join(QStringLiteral(", ")));
}

bool WriteEcoFile(bool multilingual) {
    if (model().TblParam.empty()) return false;
    // Every path that writes the file comes here (the command, the questions
    // at a build, a window's close and the exit, the numbering report): a
    // table out of date would put edits on other parameters and write back
    // values the schematic changed since.
    if (ParamTableStale()) {
        dialogs().messageBox(staleTableEcoRefusal(), QStringLiteral(u"Ошибка"), mb::IconError);
        return false;
    }
    const QString chosen = saveFileNameCompleted(QStringLiteral(u"Сохранить ECO файл"), proposedEcoPath(),
                                                 QStringLiteral(u"Файл ECO(*.eco)|*.eco"));
    if (chosen.isEmpty()) return false;
    QString error;
    QStringList renamed;
    QStringList lines;
    try {
        lines = BuildEcoLines(multilingual, &renamed);
    } catch (const EcoValueError& e) {
        dialogs().messageBox(e.message(), QStringLiteral(u"Ошибка"), mb::IconError);
        return false;
    }
    // A file already there may hold edits nothing else holds (one excluded
    // from the project, whose lines the schematic did not take in).
    const QString path = ecoTargetKeepingLines(chosen, lines);
    if (path.isEmpty()) return false;
    if (!writeTextLines(path, lines, &error)) {
        dialogs().messageBox(error, QStringLiteral(u"Ошибка"), mb::IconError);
        return false;
    }
    // The name is the user's choice (its extension completed): the log says which file it is.
    mainSink().addLogLine(QStringLiteral(u"ECO файл записан: ") + QDir::toNativeSeparators(path), LogBlack);
    // A renumbering changes the names every header of the build gives the
    // parameters: said here, where it is decided.
    if (!renamed.isEmpty())
        mainSink().addLogLine(renamedNote(renamed), LogBlack);
    PultTreeChanged() = false;
    // The grid's and the journal parameters' edits, the bases and the
    // function order it carries are no longer unsaved edits: a build or the
    // exit asks only about what changes after this.
    markEcoEditsWritten();
    markBaseValuesSaved();
    funcOrder().OrderUnsavedProject.clear();
    const QString note = ecoWrittenNote(path);
    outsideNote() = ecoIsProjectMember(path) ? QString() : note;
    memberRenames() = ecoIsProjectMember(path) ? renamed : QStringList();
    mainSink().addLogLine(note, LogBlack);
    mainSink().showLogPanel();
    return true;
}

QString renamedNote(const QStringList& renamed) {
    return QStringLiteral(u"ECO файл перенумеровывает параметры (имя в схеме → имя в сборке): %1. С ним в проекте "
                          u"сборка и ее заголовки (_NVRAM.h, _Mem.h и другие) называют параметры новыми именами.")
        .arg(renamed.join(QStringLiteral(", ")));
}

QString ecoWrittenNote(const QString& path) {
    const ProjectFileState& st = projectFileState();
    QString member;
    // The member the build reads: the first ".eco" line, extension as written.
    for (const QString& line : st.ProjectFileList)
        if (fileExt(line) == QLatin1String(".eco")) {
            member = GetFullFileName(st.ProjectPath, line);
            break;
        }
    const QString text = QStringLiteral(u"Изменения записаны в ECO файл ") + QDir::toNativeSeparators(path) +
                         QStringLiteral(u". ");
    if (!member.isEmpty() && QFileInfo(member).absoluteFilePath() == QFileInfo(path).absoluteFilePath())
        return text + ecoEditsWhereNote();
    return text + QStringLiteral(u"Этот файл не входит в проект: сборка их не увидит, пока он не включен в проект "
                                 u"как файл *.eco или пока схема не примет его и netlist не будет выгружен заново.");
}

void CreateFileEco() { WriteEcoFile(false); }
void CreateFileEcoN() { WriteEcoFile(true); }

bool CreateProjectEcoFile() { return WriteEcoFile(model().ProjectNastr.YesPoliLang != 0); }

bool writeProjectEcoFileTo(const QString& path) {
    if (model().TblParam.empty()) return false;
    if (ParamTableStale()) {
        mainSink().addLogLine(staleTableEcoRefusal(), LogColor(0xFFFF0000));
        return false;
    }
    QString error;
    if (writeEcoLinesTo(path, model().ProjectNastr.YesPoliLang != 0, &error)) return true;
    mainSink().addLogLine(error, LogColor(0xFFFF0000));
    return false;
}

namespace {
const ProjectStateRegistrar kPultTreeChangedUnit{"gen.pultTreeChanged", session_order::PultTreeChanged,
                                                 [] { PultTreeChanged() = false; }, [] { return !PultTreeChanged(); }};
}  // namespace

namespace eco_detail {
QSet<QString> ecoParamAttrNames() { return EcoWriter(true).paramAttrNames(); }
bool ecoBuiltValueNoted(int comp, const QString& name) { return builtValues().noted(comp, name); }
}  // namespace eco_detail

}  // namespace movra
