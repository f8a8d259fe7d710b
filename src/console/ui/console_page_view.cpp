/*
 * Builds the shared layout of the parameter pages and the group/number/ID picker. layOutPanels
 * stacks the grid's group box, which takes the spare height, above an editor box returned to the
 * caller. ConsoleParamPicker::build places captions in row 0 and editors in row 1 of a grid layout
 * and returns the next free column for placeLabelsBeside. connectSpins, sync and showIdEditors
 * then tie these editors to the page's ConsoleSpin models and switch between the pair and ID
 * editors.
 */
#include "console/ui/console_page_view.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "console/console_refs.h"
#include "console/ui/console_widgets.h"

namespace movra {

QGroupBox* ConsolePageView::layOutPanels(QWidget* grid, QGroupBox** upper) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 5, 0);
    auto* top = new QGroupBox(this);
    auto* tv = new QVBoxLayout(top);
    tv->addWidget(grid);
    v->addWidget(top, 1);
    auto* lower = new QGroupBox(this);
    v->addWidget(lower);
    // The upper box is handed out only when the caller asks for it.
    if (upper) *upper = top;
    return lower;
}

int ConsoleParamPicker::build(QWidget* panel, QGridLayout* g, const ParamPickerNames& n) {
    const QString hint = QStringLiteral(u"Номер  группы");
    groupBox = namedSpinBox(n.groupSpin, 99, panel, hint);
    numberBox = namedSpinBox(n.numberSpin, 99, panel);
    // The labels give way first: the buttons beside them stay whole.
    fullLabel = namedLabel(n.fullLabel, panel, n.labelWidth);
    symLabel = namedLabel(n.symLabel, panel, n.labelWidth);
    // An Ignored horizontal policy lets a long parameter name shrink its label rather than widen
    // the row.
    for (QLabel* l : {fullLabel, symLabel}) l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* grCap = new QLabel(QStringLiteral(u"Группа"), panel);
    auto* numCap = new QLabel(QStringLiteral(u"В группе"), panel);
    g->addWidget(grCap, 0, 0);
    g->addWidget(groupBox, 1, 0);
    g->addWidget(numCap, 0, 1);
    g->addWidget(numberBox, 1, 1);
    pairEditors_ = {grCap, groupBox, numCap, numberBox};
    // The return is 2 for group and number only, 3 with the ID spin, and 4 with the ID spin and
    // grNumLabel.
    if (!n.idSpin) return 2;
    // The ID spin gets the group spin's hint only when idHint is set; otherwise an empty hint is
    // passed.
    idBox = namedSpinBox(n.idSpin, n.idMax, panel, n.idHint ? hint : QString());
    auto* idCap = new QLabel(QStringLiteral("ID"), panel);
    g->addWidget(idCap, 0, 2);
    g->addWidget(idBox, 1, 2);
    idEditors_ = {idCap, idBox};
    if (!n.grNumLabel) return 3;
    grNumLabel = namedLabel(n.grNumLabel, panel, n.labelWidth);
    grNumLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    g->addWidget(grNumLabel, 1, 3);
    // grNumLabel joins the ID editors, so showIdEditors shows it only together with the ID spin.
    idEditors_.push_back(grNumLabel);
    return 4;
}

int ConsoleParamPicker::placeLabelsBeside(QGridLayout* g, int col) const {
    g->addWidget(symLabel, 0, col);
    g->addWidget(fullLabel, 1, col);
    g->setColumnStretch(col, 1);
    return col + 1;
}

void ConsoleParamPicker::connectSpins(QObject* context, ConsoleSpin& group, ConsoleSpin& number, ConsoleSpin* id,
                                      const std::function<void()>& after) const {
    // The model spin is captured by reference and must outlive the connection; the connection ends
    // with `context`, and `after` is copied into each handler.
    const auto hand = [context, after](QSpinBox* box, ConsoleSpin& model) {
        QObject::connect(box, &QSpinBox::valueChanged, context, [&model, after](int x) {
            model.setValue(x);
            after();
        });
    };
    hand(groupBox, group);
    hand(numberBox, number);
    if (idBox && id) hand(idBox, *id);
}

void ConsoleParamPicker::sync(const ConsoleSpin& group, const ConsoleSpin& number, const ConsoleSpin* id,
                              const QString& full, const QString& symbol, const QString& grNum) const {
    syncSpinBox(groupBox, group);
    syncSpinBox(numberBox, number);
    if (idBox && id) syncSpinBox(idBox, *id);
    fullLabel->setText(full);
    symLabel->setText(symbol);
    // grNum is ignored when the picker was built without grNumLabel.
    if (grNumLabel) grNumLabel->setText(grNum);
}

void ConsoleParamPicker::showIdEditors(bool ids) const {
    for (QWidget* w : pairEditors_) w->setVisible(!ids);
    for (QWidget* w : idEditors_) w->setVisible(ids);
}

}  // namespace movra
