#pragma once
// The journal-parameter table's order and the text of a coefficient, as the
// journal headers write them and the ECO writer compares them.
#include <QChar>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/project_model.h"

namespace movra {

// A journal parameter's IDJRN when it is in no journal (the default of an
// absent attribute): no journal header holds it.
inline constexpr std::uint8_t kNoJournal = 99;

// Sorts a journal-parameter table by journal number, then number; equal keys
// keep their order.
template <typename Prm>
void sortByJournal(std::vector<Prm>& table) {
    std::stable_sort(table.begin(), table.end(), [](const Prm& a, const Prm& b) {
        if (a.IDJRN != b.IDJRN) return a.IDJRN < b.IDJRN;
        return a.IDPRM < b.IDPRM;
    });
}
void sortJrnPrms(std::vector<TJrnPrm>& table);

// A coefficient with three decimals (rounded to 8 significant digits first),
// with the given decimal separator.
QString koeffText(double k, QChar decimalSeparator);

}  // namespace movra
