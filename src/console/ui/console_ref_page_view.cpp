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
    : QWidget(parent),
      id_(0, n.idMax),
      refs_(kind, {&grid_, &group_, &number_, &id_, &fullName_, &symbol_, &grNum_, n.columnEdit ? &columnEdit_ : nullptr},
            locks, std::move(bounded)) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 5, 0);
    upper_ = new QGroupBox(this);
    auto* uv = new QVBoxLayout(upper_);
    view_ = new ConsoleGridView(grid_, QString::fromLatin1(n.grid), upper_);
    uv->addWidget(view_);
    v->addWidget(upper_, 1);

    auto* lower = new QGroupBox(this);
    auto* g = new QGridLayout(lower);
    const QString hint = QStringLiteral(u"Номер  группы");
    groupBox_ = namedSpinBox(n.groupSpin, 99, lower, hint);
    numberBox_ = namedSpinBox(n.numberSpin, 99, lower);
    idBox_ = namedSpinBox(n.idSpin, n.idMax, lower, hint);
    // The name labels take the room left, whatever their text (so a name
    // written later moves nothing), and give way first: the buttons stay
    // whole at the editor's opening size, two pages side by side.
    fullLabel_ = namedLabel(n.fullLabel, lower);
    symLabel_ = namedLabel(n.symLabel, lower);
    grNumLabel_ = namedLabel(n.grNumLabel, lower);
    for (QLabel* l : {fullLabel_, symLabel_, grNumLabel_}) l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* grCap = new QLabel(QStringLiteral(u"Группа"), lower);
    auto* numCap = new QLabel(QStringLiteral(u"В группе"), lower);
    auto* idCap = new QLabel(QStringLiteral("ID"), lower);
    g->addWidget(grCap, 0, 0);
    g->addWidget(groupBox_, 1, 0);
    g->addWidget(numCap, 0, 1);
    g->addWidget(numberBox_, 1, 1);
    g->addWidget(idCap, 0, 2);
    g->addWidget(idBox_, 1, 2);
    g->addWidget(grNumLabel_, 1, 3);
    g->addWidget(symLabel_, 0, 4);
    g->addWidget(fullLabel_, 1, 4);
    g->setColumnStretch(4, 1);
    pairEditors_ = {grCap, groupBox_, numCap, numberBox_};
    idEditors_ = {idCap, idBox_, grNumLabel_};
    int col = 5;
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
    v->addWidget(lower);

    connect(groupBox_, &QSpinBox::valueChanged, this, [this](int x) { run([&] { group_.setValue(x); }); });
    connect(numberBox_, &QSpinBox::valueChanged, this, [this](int x) { run([&] { number_.setValue(x); }); });
    connect(idBox_, &QSpinBox::valueChanged, this, [this](int x) { run([&] { id_.setValue(x); }); });
    connect(write, &QPushButton::clicked, this, [this] { run([this] { refs_.Edit(); }); });
    connect(update, &QPushButton::clicked, this, [this] { run([this] { refs_.Update(); }); });
    connect(view_, &ConsoleGridView::rowSelected, this, [this] { run([this] { refs_.RowSelect(); }); });
    connect(view_, &ConsoleGridView::rowClicked, this, [this] { run([this] { refs_.RowClick(); }); });
    sync();
}

void ConsoleRefPageView::showIdEditors(bool ids) {
    for (QWidget* w : pairEditors_) w->setVisible(!ids);
    for (QWidget* w : idEditors_) w->setVisible(ids);
}

void ConsoleRefPageView::sync() {
    syncSpinBox(groupBox_, group_);
    syncSpinBox(numberBox_, number_);
    syncSpinBox(idBox_, id_);
    fullLabel_->setText(fullName_);
    symLabel_->setText(symbol_);
    grNumLabel_->setText(grNum_);
    if (columnLine_ && columnLine_->text() != columnEdit_) columnLine_->setText(columnEdit_);
    view_->refresh();
}

}  // namespace movra
