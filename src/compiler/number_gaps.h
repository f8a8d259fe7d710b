#pragma once
// The missing numbers of a numbering (function call numbers, parameter
// numbers), written for a message: single numbers one by one, long runs as
// "first-last", so a stray huge number cannot flood the message.
#include <QString>
#include <QStringList>

#include <vector>

namespace movra {

// A run of more missing numbers than this is written as one item.
inline constexpr qint64 MissingRunSpelledOut = 100;

// The numbers from..to that `used` lacks, ascending, each as prefix + n; a run
// of more than MissingRunSpelledOut numbers is one item prefix + first + "-" +
// prefix + last. After `cap` items (no cap when negative) one item "..." ends
// the list.
QStringList missingNumberRuns(std::vector<qint64> used, qint64 from, qint64 to, const QString& prefix,
                              qsizetype cap = -1);

}  // namespace movra
