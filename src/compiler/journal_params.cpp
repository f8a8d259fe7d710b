#include "compiler/journal_params.h"

#include <cmath>

#include "platform/delphi_numerics.h"

namespace movra {

void sortJrnPrms(std::vector<TJrnPrm>& table) { sortByJournal(table); }

QString koeffText(double k, QChar decimalSeparator) {
    if (std::isnan(k)) return QStringLiteral("NAN");
    if (std::isinf(k)) return k > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Eight significant digits, then three decimals: digits beyond the eighth
    // come out as zeros.
    const double r = QString::number(k, 'g', 8).toDouble();
    if (std::fabs(r) >= 1e8) {
        QString s = QString::number(r, 'E', 7);  // more integer digits than the precision
        return s.replace(QLatin1Char('.'), decimalSeparator);
    }
    return formatFixed(r, 3, decimalSeparator);
}

}  // namespace movra
