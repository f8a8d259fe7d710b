#pragma once
// The Windows Russian code page, exactly, independent of ICU and the locale.
// Every 8-bit text file of a project passes through here at its boundary.
#include <QByteArray>
#include <QString>
#include <QStringView>

namespace movra {

// One character to its CP1251 byte; a character CP1251 cannot hold becomes '?'.
char toCp1251Char(QChar c);
// One CP1251 byte to its character (every byte has one).
QChar fromCp1251Char(char b);

QByteArray toCp1251(QStringView text);
QString fromCp1251(QByteArrayView bytes);

// True when every character of the text has a CP1251 byte.
bool fitsCp1251(QStringView text);

}  // namespace movra
