#pragma once
// Trimming as the run-time library the drive's files were made with trims:
// every character up to the blank goes at both ends, control characters too.
// QString::trimmed differs: it keeps control characters such as U+0001 and
// drops Unicode spaces above U+0020.
#include <QString>
#include <QStringView>

namespace movra {

inline QStringView trimBlanks(QStringView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 0x20) ++b;
    while (e > b && s[e - 1].unicode() <= 0x20) --e;
    return s.mid(b, e - b);
}

inline QString trimBlanks(const QString& s) { return trimBlanks(QStringView(s)).toString(); }

}  // namespace movra
