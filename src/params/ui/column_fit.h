#pragma once
// Column widths that show what a grid holds as it opens: no head cut at both
// ends and no value cut in the rows first shown. The user may still narrow or
// widen a column afterwards; the windows size their columns with this only
// when they lay them out.
#include <QtGlobal>

class QAbstractItemView;
class QFontMetrics;
class QString;

namespace movra {

// The width the text of a head needs: its longest blank-separated word when
// the heads wrap at their blanks, else the whole text.
int headTextNeed(const QFontMetrics& fm, const QString& head, bool wraps);

// The width column `column` of `grid` needs: its head (as above) and the
// widest display text of the first `rows` rows, each with `pad` pixels
// around it, at most `cap` pixels.
int fittedColumnWidth(const QAbstractItemView* grid, int column, bool headsWrap, int pad = 12, int rows = 200,
                      int cap = 420);

// A stored width widened so that no value of the column is cut (every row;
// the head is not counted): the width the widest value needs with `pad`
// pixels, or `width` when that is already enough. A width of 0 (a column
// hidden) stays 0; nothing is ever narrowed.
int widenToValues(const QAbstractItemView* grid, int column, int width, int pad = 12);

}  // namespace movra
