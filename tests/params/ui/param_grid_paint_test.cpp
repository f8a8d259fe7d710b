// The parameter-system grid keeps its cells' laid-out texts between paints:
// its picture must stay the one a plain drawText of every cell gives (marks,
// selection, a text wider than its cell, a narrower column), and follow a
// changed value and a changed font.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyledItemDelegate>

#include "compiler/derived_tables.h"
#include "core/project_model.h"
#include "core/project_session.h"
#include "params/param_grid_model.h"
#include "params/ui/param_grid_window.h"
#include "platform/workstation.h"
#include "test_support.h"

namespace movra {
namespace {

// Every cell drawn with drawText, clipped to the cell.
class DrawTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const auto mark = CellMark(index.data(ParamGridModel::MarkRole).toInt());
        const QString text = index.data(Qt::DisplayRole).toString();
        painter->save();
        QColor pen = option.palette.text().color();
        if (mark != CellMark::None) {
            painter->fillRect(option.rect, QColor(QRgb(0xFF000000u | cellMarkRgb(mark))));
            pen = Qt::black;
        } else if (option.state & QStyle::State_Selected) {
            painter->fillRect(option.rect, option.palette.highlight());
            pen = option.palette.highlightedText().color();
        }
        painter->setPen(pen);
        painter->setClipRect(option.rect);
        const QRect r = option.rect.adjusted(index.column() == 1 ? 1 : 8, 3, 0, 0);
        painter->drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        painter->restore();
    }
};

class ParamGridPaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetProjectSession();
        model().reset();
        resetDerivedTables();
        setWorkstation(Workstation::pinned());
        for (int i = 0; i < 30; ++i) {
            TParam p;
            p.Name = QStringLiteral("P%1").arg(i);
            p.FullName = i % 4 ? QStringLiteral(u"Параметр %1").arg(i)
                               : QStringLiteral(u"Очень длинное название параметра номер %1").arg(i);
            p.Kind = QStringLiteral("UST_INT");
            p.FLGPRM = 3;
            p.LOWLIM = std::uint16_t(i * 7);
            p.HIGHLIM = std::uint16_t(1000 + i);
            model().TblParam.push_back(p);
        }
        model().TblParamRes = model().TblParam;
        // Changed since the build: marked cells.
        for (int i = 0; i < 30; i += 3) model().TblParam[std::size_t(i)].HIGHLIM += 5;
    }
    void TearDown() override {
        model().reset();
        resetDerivedTables();
        resetProjectSession();
    }

    // The grid's picture with its own delegate and with drawText's.
    static std::pair<QImage, QImage> pictures(ParamGridWindow& w) {
        QApplication::processEvents();
        QAbstractItemDelegate* own = w.grid()->itemDelegate();
        const QImage mine = w.grid()->viewport()->grab().toImage();
        DrawTextDelegate plain;
        w.grid()->setItemDelegate(&plain);
        const QImage theirs = w.grid()->viewport()->grab().toImage();
        w.grid()->setItemDelegate(own);
        return {mine, theirs};
    }

    test::ScopedUi ui;
};

TEST_F(ParamGridPaintTest, CellsLookAsDrawnWithDrawText) {
    ParamGridWindow w;
    w.resize(1200, 500);
    w.show();
    QApplication::processEvents();
    // A column narrower than its texts, and a selected cell.
    w.grid()->setColumnWidth(2, 40);
    w.grid()->setCurrentIndex(w.gridModel()->index(4, 5));

    auto [mine, theirs] = pictures(w);
    EXPECT_EQ(mine, theirs);
    // Painted again from the kept texts: the same picture.
    EXPECT_EQ(w.grid()->viewport()->grab().toImage(), mine);

    // A changed value shows.
    const QImage before = mine;
    model().TblParam[1].LOWLIM = 4321;
    w.ShowStringGrid1();
    std::tie(mine, theirs) = pictures(w);
    EXPECT_EQ(mine, theirs);
    EXPECT_NE(mine, before);

    // Another font lays the texts out anew.
    QFont big = w.grid()->font();
    big.setPointSize(big.pointSize() + 3);
    w.grid()->setFont(big);
    std::tie(mine, theirs) = pictures(w);
    EXPECT_EQ(mine, theirs);
    w.close();
}

}  // namespace
}  // namespace movra
