#pragma once
// A parameter reference of the console files (by its name, its ID, its
// group and number) and the one check every reader of them uses: the build
// before it writes the console image, the editor's "Проверка достоверности"
// and its "Обновить". A reference is in order when each part it gives finds
// the same one parameter and it carries the pair the console reads (and,
// with Base IDs, the ID); otherwise the check names the keys, the values and
// what stands there instead.
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace movra {

struct TParam;

// One parameter reference as a console file writes it. A part is given when
// it is not blank: a name of more than blanks, an ID other than 0, a pair
// other than -1/-1 (and, where the list writes an unset row so, other than a
// 0/0 that no parameter bears).
struct ParamRefSite {
    QString section;
    QString nameKey;  // empty: the section writes no name
    QString idKey;
    QString groupKey;
    QString numberKey;
    QString name;
    std::uint32_t id = 0;
    std::int64_t group = -1;
    std::int64_t number = -1;
    bool zeroPairUnset = false;
    // A reference that must name a parameter (a status word decodes one).
    bool required = false;
    // Where the table keeps the reference, for the references an editor's
    // "Обновить" renews in place (the user protocols); null elsewhere.
    std::uint32_t* idField = nullptr;
    std::int32_t* groupField = nullptr;
    std::int32_t* numberField = nullptr;
};

// The parameter table indexed once for a walk over many references.
class ParamRefTable {
public:
    explicit ParamRefTable(const std::vector<TParam>& tbl);
    // What is wrong with the reference, without the file's name ("[section]
    // keys = values: reason"); empty when it is in order. With Base IDs the
    // console finds a parameter by its ID: a reference without one is a fault.
    QString fault(const ParamRefSite& ref, bool baseId) const;
    // The one parameter every given part of the reference finds (its index
    // in the table); -1 with `why` empty when the reference gives no part,
    // -1 with `why` saying what disagrees or finds nothing otherwise. Unlike
    // fault(), a reference without its pair still resolves by its other
    // parts: "Обновить" fills the pair of such a reference in.
    int resolve(const ParamRefSite& ref, bool baseId, QString& why) const;
    // resolve() for an editor's "Обновить": a symbol renamed in the project
    // (it finds no parameter) does not make the reference stale when its
    // other parts still say which parameter it means: its ID and pair agree
    // on one, or its pair finds the parameter whose full text the row shows.
    // A symbol that finds another parameter stays stale.
    int resolveRenamed(const ParamRefSite& ref, const QString& shownText, QString& why) const;
    bool pairUnset(const ParamRefSite& ref) const;
    const TParam& param(int index) const;
    // The names the references gave from before the build's ECO file
    // renamed their parameters, as "UST2 → UST3" (each once, in the order
    // resolve() met them).
    const QStringList& followedEcoRenames() const { return followed_; }

private:
    int byName(const QString& name) const;
    int byId(std::uint32_t id) const;
    int byPair(std::int64_t group, std::int64_t number) const;
    QString label(int index) const;
    // The ECO file's renaming of `name` ("" when it renamed no component of
    // that name); its text for a refusal.
    QString ecoRenamed(const QString& name) const;
    QString ecoRenameText(const QString& name) const;

    const std::vector<TParam>& tbl_;
    std::vector<std::pair<QString, int>> names_;  // trimmed names, sorted; first in table order
    // The build's schematic carries the names the ECO file gave: a console
    // file written before it names the parameters by the schematic's own.
    QHash<QString, QString> ecoRenames_;  // schematic's name -> the ECO file's
    QString ecoFile_;
    mutable QStringList followed_;
};

// Every parameter reference of <project>_SPO.ini that reaches the console
// image, as the console tables hold them, in the file's reading order.
std::vector<ParamRefSite> SpoParamRefs();

// The message of an editor's "Обновить" that left stale references as
// they were, one line each.
QString staleReferencesText(const QStringList& stale);

// The references of one section of SpoParamRefs(), each with its fault;
// empty when all are in order.
QStringList SectionReferenceFaults(const QStringList& sections);

}  // namespace movra
