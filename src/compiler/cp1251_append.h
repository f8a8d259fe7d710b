#pragma once
// Appending a text in the code page to a byte array without a temporary
// array per text: the compile log and the generated headers convert hundreds
// of thousands of lines.
#include <QByteArray>
#include <QString>

#include "platform/cp1251.h"

namespace movra {

// The bytes toCp1251(text) gives (a surrogate pair is one "?"), appended.
inline void appendCp1251(QByteArray& out, QStringView text) {
    const qsizetype n = text.size();
    const qsizetype start = out.size();
    out.resize(start + n);  // at most one byte per character
    char* d = out.data() + start;
    const char16_t* s = text.utf16();
    qsizetype w = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = s[i];
        if (u < 0x80) {  // the code page keeps ASCII as it is
            d[w++] = static_cast<char>(u);
            continue;
        }
        const QChar c(u);
        if (c.isHighSurrogate() && i + 1 < n && QChar(s[i + 1]).isLowSurrogate()) {
            d[w++] = '?';
            ++i;
            continue;
        }
        d[w++] = toCp1251Char(c);
    }
    out.truncate(start + w);
}

}  // namespace movra
