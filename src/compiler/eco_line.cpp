#include "compiler/eco_line.h"

namespace movra {

EcoLine parseEcoLine(const QString& line) {
    EcoLine out;
    QString bare;  // the text outside the fields, where the command stands
    qsizetype end = line.size();
    qsizetype open = -1;  // position of the quote that opened the current field
    for (qsizetype k = 0; k < line.size(); ++k) {
        const QChar c = line.at(k);
        if (open >= 0) {
            if (c == QLatin1Char('"')) {
                out.fields << line.mid(open + 1, k - open - 1);
                open = -1;
            }
        } else if (c == QLatin1Char('"')) {
            open = k;
        } else if (c == QLatin1Char(';')) {
            end = k;
            break;
        } else {
            bare += c;
        }
    }
    // A field left open runs to the line's end; it is not a field, and the
    // line lacks it.
    out.text = line.left(end).trimmed();
    if (out.text.isEmpty()) return out;
    if (bare.contains(u"RefdesChange"))
        out.kind = EcoLine::Kind::Rename;
    else if (bare.contains(u"CompAttrModify") || bare.contains(u"CompAttrAdd"))
        out.kind = EcoLine::Kind::Attribute;
    else
        out.kind = EcoLine::Kind::Unknown;
    return out;
}

}  // namespace movra
