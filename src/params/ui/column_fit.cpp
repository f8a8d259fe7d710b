/*
 * Measures display texts with the grid's font metrics to give column widths. headTextNeed sizes a
 * head either whole or by its widest blank-separated word. fittedColumnWidth adds to that the
 * widest line of the first rows, pads the result and caps it. widenToValues scans every row and
 * only ever grows a stored width, skipping texts that a digit-width bound already shows will fit
 * and measuring each distinct text once.
 */
#include "params/ui/column_fit.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QSet>
#include <QString>

#include <algorithm>

namespace movra {

int headTextNeed(const QFontMetrics& fm, const QString& head, bool wraps) {
    if (!wraps) return fm.horizontalAdvance(head);
    int need = 0;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // A head that wraps at its blanks can break at any of them, so its widest word is the
    // narrowest width that cuts no word; a head that is all blanks needs 0.
    for (const QString& word : head.split(blanks, Qt::SkipEmptyParts)) need = std::max(need, fm.horizontalAdvance(word));
    return need;
}

int fittedColumnWidth(const QAbstractItemView* grid, int column, bool headsWrap, int pad, int rows, int cap) {
    const QAbstractItemModel* m = grid ? grid->model() : nullptr;
    // With no grid, no model or a column out of range, the width is 0.
    if (!m || column < 0 || column >= m->columnCount()) return 0;
    const QFontMetrics fm = grid->fontMetrics();
    int need = headTextNeed(fm, m->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(), headsWrap);
    // Only the first `rows` rows are read, so a long table costs at most that many lookups; a
    // wider value further down may still be cut.
    const int n = std::min(rows, m->rowCount());
    for (int r = 0; r < n; ++r) {
        const QString text = m->data(m->index(r, column), Qt::DisplayRole).toString();
        // A text of several lines needs its longest line.
        static const QRegularExpression breaks(QStringLiteral("[\r\n]+"));
        for (const QString& line : text.split(breaks, Qt::SkipEmptyParts))
            need = std::max(need, fm.horizontalAdvance(line));
    }
    // The cap counts the padding: with pad 12 and cap 420, a need of 500 gives 420 and a need of
    // 100 gives 112.
    return std::min(need + pad, cap);
}

int widenToValues(const QAbstractItemView* grid, int column, int width, int pad) {
    const QAbstractItemModel* m = grid ? grid->model() : nullptr;
    // A hidden column's 0 and any bad input come back unchanged.
    if (!m || width <= 0 || column < 0 || column >= m->columnCount()) return width;
    const QFontMetrics fm = grid->fontMetrics();
    // A text no wider than its length in the widest digits surely fits when
    // that bound fits: most values are not measured at all.
    const int digit = fm.horizontalAdvance(QStringLiteral("0"));
    static const QRegularExpression breaks(QStringLiteral("[\r\n]+"));
    // need starts at the stored width, so the result is never narrower than it, and each wider
    // text raises the bar for the texts after it.
    int need = width;
    QSet<QString> seen;
    for (int r = 0, rows = m->rowCount(); r < rows; ++r) {
        const QString text = m->data(m->index(r, column), Qt::DisplayRole).toString();
        if (text.isEmpty()) continue;
        bool digitsOnly = true;
        for (const QChar ch : text)
            if (!ch.isDigit() && ch != QLatin1Char('.') && ch != QLatin1Char(',') && ch != QLatin1Char(':') &&
                ch != QLatin1Char('-') && ch != QLatin1Char(' ')) {
                digitsOnly = false;
                break;
            }
        // Example: with a digit 7 pixels wide and pad 12, "12.5" is bounded by 4*7+12 = 40, so
        // under a need of 60 it is skipped without being measured.
        if (digitsOnly && int(text.size()) * digit + pad <= need) continue;
        // Most texts repeat down a column ("Да", a unit, a format): each is measured once.
        if (seen.contains(text)) continue;
        seen.insert(text);
        for (const QString& line : text.split(breaks, Qt::SkipEmptyParts))
            need = std::max(need, fm.horizontalAdvance(line) + pad);
    }
    return need;
}

}  // namespace movra
