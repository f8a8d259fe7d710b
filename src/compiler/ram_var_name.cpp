#include "compiler/ram_var_name.h"

#include <QStringList>

#include "compiler/hex_text.h"
#include "core/project_file.h"
#include "platform/delphi_numerics.h"
#include "platform/text_file.h"

namespace movra {

QString ramAddressComment(std::uint64_t address, int digits) {
    // One per line of the RAM headers: written straight into a buffer.
    QChar buf[5 + 16 + 2];
    QChar* d = buf;
    for (char c : {'/', '*', ' ', '0', 'x'}) *d++ = QLatin1Char(c);
    appendUpperHex(d, address, digits);
    for (char c : {'*', '/'}) *d++ = QLatin1Char(c);
    return QString(buf, d - buf);
}

QString tmsRamHeaderPath(const QString& projectPath) {
    // The name the work-memory header generator gives the file.
    return changeFileExt(projectPath, QStringLiteral("_TMS_RAM.h"));
}

namespace {

QString searchText(qint64 address, int digits) { return ramAddressComment(static_cast<quint32>(address), digits); }

// The declared name of a header line: the part after its last blank up to and
// including the first ";". A trailing comment ("//" and the prototype after
// the padded declaration of a state array) does not count.
QString declaredName(QString text, qsizetype searchEnd) {
    const qsizetype comment = text.indexOf(QStringLiteral(u"//"), searchEnd);
    if (comment >= 0) text.truncate(comment);
    while (!text.isEmpty() && text.back() == QLatin1Char(' ')) text.chop(1);
    const QString rest = text.mid(text.lastIndexOf(QLatin1Char(' ')) + 1);
    const qsizetype semi = rest.indexOf(QLatin1Char(';'));
    return semi < 0 ? QString() : rest.left(semi + 1);
}

}  // namespace

HeldHeaderReader& heldHeaderReader() {
    static HeldHeaderReader reader;
    return reader;
}

QString FindRamVarName(const QString& projectPath, qint64 address) {
    const QString search = searchText(address, 4);
    // A header is small, so it is searched whole.
    QStringList lines;
    const QString path = tmsRamHeaderPath(projectPath);
    const HeldHeaderReader& held = heldHeaderReader();
    if (!(held && held(path, lines)) && !readTextLines(path, lines)) return search;
    // The 32-bit layouts write the addresses with eight digits.
    for (const QString& s : {search, searchText(address, 8)}) {
        for (const QString& text : lines) {
            const qsizetype at = text.indexOf(s);
            if (at >= 0) return declaredName(text, at + s.size());
        }
    }
    return search;
}

}  // namespace movra
