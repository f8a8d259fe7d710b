/*
 * Maps an attribute name given in any case to its netlist spelling. Fixed names, the net names of
 * the two special-parameter tables and numbered BASE/ADR_WORK names come back in upper case,
 * "PRODUCER" becomes "PRODECER", and any other name comes back unchanged.
 */
#include "compiler/attr_spelling.h"

#include <QSet>

#include "core/special_param_table.h"

namespace movra {

namespace {

// The names in their netlist spelling: the attributes of parameters, groups,
// menus, journals, journal parameters, functions and the attribute components.
const QSet<QString>& fixedNames() {
    // Built once, on first use, from the literal list and the two tables.
    static const QSet<QString> names = [] {
        QSet<QString> s;
        for (const char* n : {"LOWLIM", "HIGHLIM", "DEFAULTSET", "ID", "IDGR", "IDPRM", "UNITRAZM", "OFSHLP",
                              "ADDRPAR", "SHORTNAME", "FLGPRM", "VER", "FORMAT", "BASE", "FUNC", "FLAGS", "HELP",
                              "VERPO", "NUMFILE", "NUM", "LEVEL", "IDJRN", "K", "PRODECER", "PRODUCT", "VERSION",
                              "SUBVERSION"})
            s.insert(QString::fromLatin1(n));
        for (const SpezU07Row& r : kSpezU07Rows) s.insert(QString::fromLatin1(r.netName));
        for (const SpezRV57Row& r : kSpezRV57Rows) s.insert(QString::fromLatin1(r.netName));
        return s;
    }();
    return names;
}

bool digitsOnly(QStringView s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// BASE<n>_VAL, BASE<n>_PRM, ADR_WORK<n>, upper case.
bool numberedName(const QString& upper) {
    // "BASE12_VAL" checks "12"; "BASE_VAL" leaves nothing between prefix and suffix, which
    // digitsOnly rejects.
    if (upper.startsWith(u"BASE") && (upper.endsWith(u"_VAL") || upper.endsWith(u"_PRM")))
        return digitsOnly(QStringView(upper).mid(4, upper.size() - 8));
    if (upper.startsWith(u"ADR_WORK")) return digitsOnly(QStringView(upper).mid(8));
    return false;
}

}  // namespace

QString netlistAttrSpelling(QStringView name) {
    const QString upper = name.toString().toUpper();
    // Checked first, because the set holds only the netlist's "PRODECER".
    if (upper == u"PRODUCER") return QStringLiteral("PRODECER");
    if (fixedNames().contains(upper) || numberedName(upper)) return upper;
    // Unknown names keep their own case, so "Base1" stays as written.
    return name.toString();
}

QString ecoWriterSpelling(QStringView name) {
    const QString netlist = netlistAttrSpelling(name);
    // "Base2_Val" differs from "BASE2_VAL" only by case and is kept; "Producer" becomes
    // "PRODECER".
    return netlist.compare(name, Qt::CaseInsensitive) == 0 ? name.toString() : netlist;
}

bool isKnownAttrName(QStringView name) {
    const QString upper = name.toString().toUpper();
    return upper == u"PRODUCER" || fixedNames().contains(upper) || numberedName(upper);
}

}  // namespace movra
