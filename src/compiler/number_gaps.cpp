/*
 * Lists the numbers from `from` to `to` that `used` lacks, as prefixed text items, spelling long
 * missing runs as one range and cutting the list at `cap` items.
 */
#include "compiler/number_gaps.h"

#include <algorithm>

namespace movra {

QStringList missingNumberRuns(std::vector<qint64> used, qint64 from, qint64 to, const QString& prefix, qsizetype cap) {
    std::sort(used.begin(), used.end());
    // Sorted and unique, one forward walk finds the gaps: used {5,3,3,9} over 1..10 gives runs
    // 1-2, 4, 6-8 and 10.
    used.erase(std::unique(used.begin(), used.end()), used.end());
    QStringList items;
    bool full = false;
    auto add = [&](const QString& item) {
        if (full) return;
        // A negative cap means no limit; otherwise the item past the cap becomes "..." and later
        // adds are ignored.
        if (cap >= 0 && items.size() == cap) {
            items << QStringLiteral("...");
            full = true;
            return;
        }
        items << item;
    };
    auto addRun = [&](qint64 first, qint64 last) {  // missing first..last
        if (last - first + 1 > MissingRunSpelledOut) {
            add(prefix + QString::number(first) + QLatin1Char('-') + prefix + QString::number(last));
            return;
        }
        for (qint64 n = first; n <= last && !full; ++n) add(prefix + QString::number(n));
    };
    qint64 next = from;
    for (qint64 n : used) {
        if (n < next) continue;
        if (n > to) break;
        if (n > next) addRun(next, n - 1);
        next = n + 1;
        if (full) return items;
    }
    if (next <= to) addRun(next, to);
    return items;
}

}  // namespace movra
