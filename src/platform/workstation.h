#pragma once
// The user's locale as the program reads it: separators and date formats.
// Injectable, so tests pin "," decimal, "." date and ":" time separators.
#include <QChar>
#include <QString>

class QLocale;

namespace movra {

struct Workstation {
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QChar(0x00A0);
    QChar dateSeparator = QLatin1Char('.');
    QChar timeSeparator = QLatin1Char(':');
    QString shortDateFormat = QStringLiteral("dd.MM.yyyy");  // Qt pattern
    QString longTimeFormat = QStringLiteral("HH:mm:ss");     // Qt pattern

    // From QLocale::system().
    static Workstation fromSystem();
    // From a locale: its separators; a numeric short date (else dd.MM.yyyy) and
    // times as hours, minutes and seconds (never a time zone).
    static Workstation fromLocale(const QLocale& locale);
    // The pinned settings tests use: "," decimal, "." date, ":" time.
    static Workstation pinned();
};

// The settings in force (initially fromSystem()). The reference stays valid, and
// unchanged, after a later setWorkstation(); read it again to see the new settings.
const Workstation& workstation();
void setWorkstation(const Workstation& w);

}  // namespace movra
