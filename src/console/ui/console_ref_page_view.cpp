#include "console/ui/console_ref_page_view.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "console/ui/console_grid_view.h"
#include "console/ui/console_widgets.h"

namespace movra {

ConsoleRefPageView::ConsoleRefPageView(RefTableKind kind, const RefPageNames& n, ConsoleFillingFlags& locks,
                                       std::function<bool()> bounded, QWidget* parent)
    : ConsolePageView(parent),
      id_(0, n.idMax),
      refs_(kind, {&grid_, &group_, &number_, &id_, &fullName_, &symbol_, &grNum_, n.columnEdit ? &columnEdit_ : nullptr},
            locks, std::move(bounded)) {
    view_ = new ConsoleGridView(grid_, QString::fromLatin1(n.grid), this);
    QGroupBox* lower = layOutPanels(view_, &upper_);
    auto* g = new QGridLayout(lower);
    // The name labels take the room left, whatever their text (so a name
    // written later moves nothing), and give way first: the buttons stay
    // whole at the editor's opening size, two pages side by side.
    int col = picker_.build(lower, g,
                            {n.groupSpin, n.numberSpin, n.symLabel, n.fullLabel, n.idSpin, n.grNumLabel, n.idMax, 0, true});
    col = picker_.placeLabelsBeside(g, col);
    if (n.columnEdit) {
        // The caption spans the field and the buttons: whole at the opening size.
        g->addWidget(new QLabel(QStringLiteral(u"Наименование столбца (до 20 симв.)"), lower), 0, col, 1, 3);
        columnLine_ = new QLineEdit(lower);
        columnLine_->setObjectName(QString::fromLatin1(n.columnEdit));
        g->addWidget(columnLine_, 1, col++);
        connect(columnLine_, &QLineEdit::textEdited, this,
                [this](const QString& t) { columnEdit_ = limitedText(columnLine_, t, kColumnNameLength); });
    }
    auto* write = new QPushButton(QStringLiteral(u"Редактировать"), lower);
    write->setObjectName(QString::fromLatin1(n.writeButton));
    auto* update = new QPushButton(QStringLiteral(u"Обновить"), lower);
    update->setObjectName(QString::fromLatin1(n.updateButton));
    update->setToolTip(QStringLiteral(u"Обновление по ID"));
    // Never narrower than their captions.
    for (QPushButton* b : {write, update}) b->setMinimumWidth(b->sizeHint().width());
    g->addWidget(write, 1, col);
    g->addWidget(update, 1, col + 1);

    // Only a change the user makes in a box reaches here (sync fills the
    // boxes with their signals blocked).
    picker_.connectSpins(this, group_, number_, &id_, [this] {
        typed_ = true;
        sync();
    });
    connect(write, &QPushButton::clicked, this, [this] {
        run([this] {
            if (refs_.Edit()) typed_ = false;
        });
    });
    connect(update, &QPushButton::clicked, this, [this] { run([this] { refs_.Update(); }); });
    connect(view_, &ConsoleGridView::rowSelected, this, [this] {
        run([this] {
            refs_.RowSelect();
            typed_ = false;
        });
    });
    connect(view_, &ConsoleGridView::rowClicked, this, [this] {
        run([this] {
            refs_.RowClick();
            typed_ = false;
        });
    });
    sync();
}

void ConsoleRefPageView::showRowInPickers() {
    refs_.RowClick();
    typed_ = false;
    sync();
}

void ConsoleRefPageView::sync() {
    picker_.sync(group_, number_, &id_, fullName_, symbol_, grNum_);
    if (columnLine_ && columnLine_->text() != columnEdit_) columnLine_->setText(columnEdit_);
    view_->refresh();
}

}  // namespace movra
