#pragma once
// The references of <project>_SPO.ini: every value that names a parameter
// (by its name, its ID, its group and number) or a journal column, looked up
// in the parameter table the build made from the netlist. A reference is in
// order when each part it gives finds the same one parameter; one that finds
// nothing, or whose parts find different parameters, is a fault naming the
// file, the keys, the values and what stands there instead.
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
};

// The parameter table indexed once for a walk over many references.
class ParamRefTable {
public:
    explicit ParamRefTable(const std::vector<TParam>& tbl);
    // What is wrong with the reference, without the file's name ("[section]
    // keys = values: reason"); empty when it is in order. With Base IDs the
    // console finds a parameter by its ID: a reference without one is a fault.
    QString fault(const ParamRefSite& ref, bool baseId) const;

private:
    int byName(const QString& name) const;
    int byId(std::uint32_t id) const;
    int byPair(std::int64_t group, std::int64_t number) const;
    QString label(int index) const;

    const std::vector<TParam>& tbl_;
    std::vector<std::pair<QString, int>> names_;  // trimmed names, sorted; first in table order
};

// Every parameter reference of <project>_SPO.ini that reaches the console
// image, as the console tables hold them, in the file's reading order.
std::vector<ParamRefSite> SpoParamRefs();

// The faults of <project>_SPO.ini's references against this build's
// parameter table and journal columns, and of the troubleshooting routes'
// alarms against the netlist's alarm words (RouteIndexFaults), one line
// each: "Файл <file>: [section] keys = values: reason". Empty when every
// reference is in order.
QStringList SpoReferenceFaults();

}  // namespace movra
