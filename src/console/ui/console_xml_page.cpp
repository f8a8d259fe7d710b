/*
 * Builds the editor's "XML" sub-page and lays out the auto-adaptation, dynamogram,
 * calculated-parameter and special-decoding pages on the console editor window. installXmlPages
 * places a ConsoleXmlPageView on TabSheetXML and creates a SpareGrids object, owned by the window,
 * that holds the models of the grids that only show their heads. It then builds the other four
 * pages and chains refills onto the editor's hooks. The XML view sends its buttons and grid
 * signals into ConsoleXmlPage and copies the page's state back into its widgets through sync().
 * The two switches write straight into autoadapt() and dinamogr() and show or hide their dependent
 * widgets; the fillAutoADinamogr hook sets the switches back from those values.
 */
#include "console/ui/console_xml_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "console/ui/console_editor_window.h"
#include "console/ui/console_grid_view.h"
#include "console/ui/console_widgets.h"

namespace movra {

namespace {

// Keyboard tracking is off, so valueChanged fires when editing ends (Enter or focus loss), not on
// every typed digit. The range is set before the value, so the value is clamped into it. An empty
// name leaves the object name unset.
QSpinBox* spin(QWidget* parent, const QString& name, int min, int max, int value = 0) {
    auto* s = new QSpinBox(parent);
    if (!name.isEmpty()) s->setObjectName(name);
    s->setRange(min, max);
    s->setValue(value);
    s->setKeyboardTracking(false);
    return s;
}

QPushButton* button(QWidget* parent, const char16_t* text) { return new QPushButton(QString::fromUtf16(text), parent); }

// A row of buttons.
QWidget* buttons(QWidget* parent, std::initializer_list<const char16_t*> texts) {
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    for (const char16_t* t : texts) l->addWidget(button(w, t));
    // The trailing stretch keeps the buttons packed to the left; with zero margins the row lines
    // up with the grid above it.
    l->addStretch(1);
    return w;
}

// A group with a grid of its own (the grids of the pages without data stay
// empty: they show the head and one empty row).
QGroupBox* gridGroup(QWidget* parent, const char16_t* title, ConsoleGridModel* model, const QString& gridName) {
    auto* g = new QGroupBox(QString::fromUtf16(title), parent);
    auto* l = new QVBoxLayout(g);
    auto* view = new ConsoleGridView(*model, gridName, g);
    // Every column gets a width multiple of 3 except the first (the "№" column), which gets 1; a
    // two-column model gives {1, 3}. The model needs at least one column, or widths[0] is out of
    // range.
    std::vector<int> widths(std::size_t(model->colCount()), 3);
    widths[0] = 1;
    view->setColumnMultiples(widths);
    l->addWidget(view);
    return g;
}

// A parameter picked by group and number, with its label.
QWidget* pairPicker(QWidget* parent, const char16_t* title) {
    auto* g = new QGroupBox(QString::fromUtf16(title), parent);
    auto* l = new QGridLayout(g);
    l->addWidget(new QLabel(QStringLiteral(u"Группа"), g), 0, 0);
    // Both the group and the number spin take 0..99 and start at 0.
    l->addWidget(spin(g, QString(), 0, 99), 1, 0);
    l->addWidget(new QLabel(QStringLiteral(u"В группе"), g), 0, 1);
    l->addWidget(spin(g, QString(), 0, 99), 1, 1);
    // An empty label in the third column takes the spare width (stretch 1), so the two spins keep
    // their natural size.
    l->addWidget(new QLabel(g), 1, 2);
    l->setColumnStretch(2, 1);
    return g;
}

// The fixed description shown under an algorithm.
QWidget* description(QWidget* parent, const char16_t* title) {
    auto* g = new QGroupBox(QString::fromUtf16(title), parent);
    auto* l = new QVBoxLayout(g);
    auto* text = new QPlainTextEdit(g);
    text->setReadOnly(true);
    // The same read-only text appears under every description box, whichever algorithm or decoding
    // is chosen.
    text->setPlainText(QStringLiteral(u"Входные данные:\nВыходные данные:\nВычисление\nId := IactPed * 1.226*Fout/47.70;"));
    l->addWidget(text);
    return g;
}

// Models of the grids that only show their heads; they live as long as the editor.
struct SpareGrids : QObject {
    // As QObject children of the editor, the models are destroyed with it, so the grid views built
    // on them never outlive their models.
    explicit SpareGrids(QObject* parent) : QObject(parent) {}
    ConsoleGridModel autoAEvents{3, 2}, autoAPrm{5, 2};
    ConsoleGridModel calcAlg{2, 2}, calcTrends{2, 2}, calcInputs{2, 2};
    ConsoleGridModel decAlg{2, 2}, decTrends{2, 2}, decInputs{2, 2};
};

void oneColumnHead(ConsoleGridModel& g, const char16_t* head) {
    // Row 0 holds the head: "№" in the first column and the given caption in the second.
    g.setRowTexts(0, {QStringLiteral(u"№"), QString::fromUtf16(head)});
}

// The list of algorithms on the left of the calculation and decoding pages,
// a QGridLayout put on the host; the layout is returned for the rest.
QGridLayout* algorithmListLayout(QWidget* host, ConsoleGridModel* model, const QString& gridName) {
    auto* l = new QGridLayout(host);
    auto* list = gridGroup(host, u"Список актуальных алгоритмов", model, gridName);
    list->layout()->addWidget(buttons(list, {u"Добавить", u"Редактировать", u"Удалить"}));
    // The list spans rows 0 and 1 of column 0; the callers put their other panels in columns 1 and
    // 2.
    l->addWidget(list, 0, 0, 2, 1);
    return l;
}

// "Вычисляемые параметры": a list of algorithms, the choice among the fixed
// ones and their inputs. Nothing here is stored.
void buildCalcPage(QWidget* host, SpareGrids& m) {
    QGridLayout* l = algorithmListLayout(host, &m.calcAlg, QStringLiteral("StGridCalc1"));
    auto* choice = new QGroupBox(QStringLiteral(u"Выбор алгоритма"), host);
    auto* cl = new QVBoxLayout(choice);
    auto* algs = new QComboBox(choice);
    // The names of the algorithms the console software knows; those without
    // a name of their own carry their number only.
    const char16_t* const known[] = {u"1. Вычисление Id", nullptr,          u"3. Дисбаланс U",
                                     u"4. Дисбаланс I",  u"5. U ПЭД",       nullptr,
                                     u"7. Баланс I",     u"8. Перенос Prm(Ust=0) "};
    // Fills 19 entries, so combo index i-1 is algorithm i. Numbers 1..8 take their text from
    // known, 13 and 14 have their own text, and the rest show only their number. For example, i=2
    // hits a null entry and shows "2.", and i=10 shows "10.".
    for (int i = 1; i <= 19; ++i) {
        const char16_t* name = i <= 8 ? known[i - 1] : (i == 13 ? u"13. Prm в столбец" : i == 14 ? u"14. Знач. из списка " : nullptr);
        algs->addItem(name ? QString::fromUtf16(name) : QString::number(i) + QStringLiteral("."));
    }
    cl->addWidget(algs);
    l->addWidget(choice, 0, 1);
    l->addWidget(description(host, u"Назначение алгоритма"), 1, 1);
    auto* column = new QGroupBox(QStringLiteral(u"Наименование результирующего столбца "), host);
    auto* col = new QHBoxLayout(column);
    col->addWidget(new QLineEdit(QStringLiteral("Dop"), column));
    col->addWidget(new QRadioButton(QStringLiteral(u"Дополнительный"), column));
    col->addWidget(new QRadioButton(QStringLiteral(u"Существующий "), column));
    l->addWidget(column, 2, 1);
    // Trends go in row 0 of column 2; the inputs below span rows 1 and 2, beside the choice, the
    // description and the result column.
    auto* trends = gridGroup(host, u"Список трендов", &m.calcTrends, QStringLiteral("StGridCalc2"));
    trends->layout()->addWidget(buttons(trends, {u"Добавить", u"Удалить"}));
    l->addWidget(trends, 0, 2);
    auto* inputs = gridGroup(host, u"Входные параметры", &m.calcInputs, QStringLiteral("StGridCalc3"));
    inputs->layout()->addWidget(buttons(inputs, {u"Добавить", u"Удалить"}));
    l->addWidget(inputs, 1, 2, 2, 1);
}

// "Спец.расшифровка событий": the same kind of layout for a special decoding.
void buildDecodingPage(QWidget* host, SpareGrids& m) {
    QGridLayout* l = algorithmListLayout(host, &m.decAlg, QStringLiteral("StGridDec1"));
    auto* setup = new QGroupBox(QStringLiteral(u"Настройка расшифровки"), host);
    auto* sl = new QGridLayout(setup);
    sl->addWidget(new QLabel(QStringLiteral(u"Выбор параметра"), setup), 0, 0);
    sl->addWidget(new QComboBox(setup), 0, 1);
    // The description spans both columns of the setup grid, under the parameter choice; the trend
    // list goes in row 2 below it.
    sl->addWidget(description(setup, u"Описание расшифровки"), 1, 0, 1, 2);
    auto* trends = gridGroup(setup, u"Список трендов", &m.decTrends, QStringLiteral("StGridDec2"));
    trends->layout()->addWidget(buttons(trends, {u"Добавить", u"Удалить"}));
    sl->addWidget(trends, 2, 0, 1, 2);
    l->addWidget(setup, 0, 1, 2, 1);
    auto* inputs = gridGroup(host, u"Входные параметры", &m.decInputs, QStringLiteral("StGridDec3"));
    // The parameter and setpoint pickers are stacked under the input grid inside the same group,
    // followed by a single edit button.
    inputs->layout()->addWidget(pairPicker(inputs, u"Параметр"));
    inputs->layout()->addWidget(pairPicker(inputs, u"Уставка"));
    inputs->layout()->addWidget(buttons(inputs, {u"Редактировать"}));
    l->addWidget(inputs, 0, 2, 2, 1);
}

void buildAutoAPage(QWidget* host, SpareGrids& m, ConsoleXmlPages& p) {
    auto* l = new QGridLayout(host);
    p.autoAdapt = new QCheckBox(QStringLiteral(u"Режим автоадаптации"), host);
    p.autoAdapt->setObjectName(QStringLiteral("ChBoxAutA"));
    l->addWidget(p.autoAdapt, 0, 0);
    auto* events = gridGroup(host, u"События блокируемые в режиме автоадаптации", &m.autoAEvents,
                             QStringLiteral("StGridA1"));
    p.autoAEvents = new QComboBox(events);
    p.autoAEvents->setObjectName(QStringLiteral("CombBoxAut1"));
    events->layout()->addWidget(p.autoAEvents);
    // The button rows sit outside their groups, in grid row 2 under each list. This lets them be
    // shown and hidden as separate widgets.
    auto* eventButtons = buttons(host, {u"Добавить", u"Редактировать", u"Удалить"});
    auto* prms = gridGroup(host, u"Параметры блокируемые в режиме автоадаптации", &m.autoAPrm,
                           QStringLiteral("StGridA2"));
    // Adds a picker with an empty title under the parameter grid.
    prms->layout()->addWidget(pairPicker(prms, u""));
    auto* prmButtons = buttons(host, {u"Добавить", u"Редактировать", u"Удалить"});
    auto* mode = pairPicker(host, u"Параметр изменения режима   автоадаптации");
    l->addWidget(events, 1, 0);
    l->addWidget(eventButtons, 2, 0);
    l->addWidget(prms, 1, 1);
    l->addWidget(prmButtons, 2, 1);
    l->addWidget(mode, 1, 2);
    // Only the row holding the grids stretches, so the checkbox and the button rows keep their
    // height.
    l->setRowStretch(1, 1);
    // These five widgets are what ShowAutoAGroups hides and shows. The checkbox itself is not
    // among them, so it stays visible and the mode can always be switched back on.
    p.autoAGroups = {events, eventButtons, prms, prmButtons, mode};
}

void buildDinPage(QWidget* host, ConsoleXmlPages& p) {
    auto* l = new QVBoxLayout(host);
    p.dinamogr = new QCheckBox(QStringLiteral(u"Механизм чтения динамограммы"), host);
    p.dinamogr->setObjectName(QStringLiteral("ChBoxDin"));
    l->addWidget(p.dinamogr);
    auto* panel = new QGroupBox(host);
    auto* g = new QGridLayout(panel);
    int row = 0;
    // Each call puts the caption in column 0 and the widget in column 1 of the next row. After the
    // six calls below, row is 6, so the Default button lands under the last line.
    const auto line = [&](const char16_t* caption, QWidget* w) {
        g->addWidget(new QLabel(QString::fromUtf16(caption), panel), row, 0);
        g->addWidget(w, row++, 1);
    };
    line(u"Количество  динамограмм ", spin(panel, QString(), 1, 5, 1));
    line(u"Нач. адрес регистра позиций динамограммы 1 (Х)", new QLineEdit(QStringLiteral("20737"), panel));
    line(u"Нач. адрес регистра данные динамограммы 1 (Y)", new QLineEdit(QStringLiteral("20997"), panel));
    // The polling period takes 1..20 seconds and starts at 10; the point count and the per-request
    // register limit both take 1..128 and start at 128.
    line(u"Период опроса(сек)", spin(panel, QString(), 1, 20, 10));
    line(u"Количество точек", spin(panel, QString(), 1, 128, 128));
    line(u"Максимальное количество регистров (слов) при запросе данных динамограммы",
         spin(panel, QString(), 1, 128, 128));
    // The X and Y parameters beside the numbers.
    g->addWidget(pairPicker(panel, u"Номер параметра X динамограммы"), 0, 2, 3, 1);
    // The Y picker spans rows 3..5 of column 2, under the X picker in rows 0..2, beside the six
    // numeric lines.
    g->addWidget(pairPicker(panel, u"Номер параметра Y динамограммы"), 3, 2, 3, 1);
    g->addWidget(button(panel, u"Default"), row, 0);
    g->setColumnStretch(2, 1);
    l->addWidget(panel);
    l->addStretch(1);
    // The panel is kept so ShowDinPanel can hide it. The switch sits outside the panel and stays
    // visible.
    p.dinPanel = panel;
}

}  // namespace

// ---------------------------------------------------------------------------

ConsoleXmlPageView::ConsoleXmlPageView(ConsoleFillingFlags& locks, std::function<bool()> bounded, QWidget* parent)
    : ConsolePageView(parent), page_(locks, std::move(bounded)) {
    view_ = new ConsoleGridView(page_.grid(), QStringLiteral("StringGrXML"), this);
    // Six columns, with the second given the widest share (7 against 1..4 for the others).
    view_->setColumnMultiples({1, 7, 2, 2, 3, 4});
    QGroupBox* lower = layOutPanels(view_);
    auto* g = new QGridLayout(lower);
    // The returned column is the first free one after the picker's widgets; the name field and the
    // buttons are placed from there.
    int col = picker_.build(lower, g, {"SpinEdXML1", "SpinEdXML2", "LabXML2", "LabXML1", nullptr, nullptr, 0, 200});
    col = picker_.placeLabelsBeside(g, col);
    nameEdit_ = new QLineEdit(lower);
    nameEdit_->setObjectName(QStringLiteral("EdXML1"));
    auto* add = button(lower, u"Добавить");
    add->setObjectName(QStringLiteral("ButtXML1"));
    auto* edit = button(lower, u"Редактировать");
    edit->setObjectName(QStringLiteral("ButtXML2"));
    auto* del = button(lower, u"Удалить");
    del->setObjectName(QStringLiteral("ButtXML3"));
    g->addWidget(new QLabel(QStringLiteral(u"Наим. Prm для XML (до 20 симв.)"), lower), 0, col);
    g->addWidget(nameEdit_, 1, col);
    g->addWidget(add, 1, col + 1);
    g->addWidget(edit, 1, col + 2);
    g->addWidget(del, 1, col + 3);

    // Any change of the group or number spin re-syncs the whole view from the page.
    picker_.connectSpins(this, page_.groupSpin(), page_.numberSpin(), nullptr, [this] { sync(); });
    connect(nameEdit_, &QLineEdit::textEdited, this,
            [this](const QString& t) { page_.xmlName() = limitedText(nameEdit_, t, kColumnNameLength); });
    connect(add, &QPushButton::clicked, this, [this] { run([this] { page_.Add(); }); });
    connect(edit, &QPushButton::clicked, this, [this] { run([this] { page_.Edit(); }); });
    connect(del, &QPushButton::clicked, this, [this] { run([this] { page_.Delete(); }); });
    connect(view_, &ConsoleGridView::rowSelected, this, [this] { run([this] { page_.RowSelect(); }); });
    connect(view_, &ConsoleGridView::rowClicked, this, [this] { run([this] { page_.RowClick(); }); });
    // Fills the widgets once from the page as constructed.
    sync();
}

void ConsoleXmlPageView::sync() {
    picker_.sync(page_.groupSpin(), page_.numberSpin(), nullptr, page_.fullName(), page_.symbol(), QString());
    // The text is set only when it differs, because setText would move the cursor while the user
    // is typing.
    if (nameEdit_->text() != page_.xmlName()) nameEdit_->setText(page_.xmlName());
    view_->refresh();
}

void ShowAutoAGroups(const ConsoleXmlPages& p) {
    // Visibility follows the global auto-adaptation mode, not the checkbox state, so both must
    // agree before this is called.
    for (QWidget* w : p.autoAGroups) w->setVisible(autoadapt().AutoAdaptMode);
}

void ShowDinPanel(const ConsoleXmlPages& p) {
    // The null check allows a ConsoleXmlPages whose dynamogram page was never built.
    if (p.dinPanel) p.dinPanel->setVisible(dinamogr().DinamogrOn);
}

ConsoleXmlPages installXmlPages(ConsoleEditorWindow& w) {
    ConsoleXmlPages p;
    ConsoleFillingFlags& flags = w.state().filling;
    QCheckBox* contr = w.findChild<QCheckBox*>(QStringLiteral("ChBox_contr"));
    QWidget* xmlHost = w.page(QStringLiteral("TabSheetXML"));
    // The bounded predicate is true only when the ChBox_contr checkbox exists and is checked. A
    // window without it gives false.
    p.xml = new ConsoleXmlPageView(flags, [contr] { return contr && contr->isChecked(); }, xmlHost);
    auto* xl = new QVBoxLayout(xmlHost);
    xl->setContentsMargins(2, 2, 0, 2);
    xl->addWidget(p.xml);

    // Parented to the window, so the models live as long as the editor and are freed with it.
    auto* grids = new SpareGrids(&w);
    for (ConsoleGridModel* g : {&grids->calcAlg, &grids->decAlg}) oneColumnHead(*g, u"Алгоритм");
    for (ConsoleGridModel* g : {&grids->calcTrends, &grids->decTrends}) oneColumnHead(*g, u"ID тренда");
    for (ConsoleGridModel* g : {&grids->calcInputs, &grids->decInputs}) oneColumnHead(*g, u"Наименование Prm");
    // The auto-adaptation grids get their real heads here; the other six get a two-column head
    // below.
    InitGridAutoAEvents(grids->autoAEvents);
    InitGridAutoAPrm(grids->autoAPrm);
    buildCalcPage(w.page(QStringLiteral("TabSheet11")), *grids);
    buildDecodingPage(w.page(QStringLiteral("TabSheet14")), *grids);
    buildAutoAPage(w.page(QStringLiteral("TabSheet_AutoA")), *grids, p);
    buildDinPage(w.page(QStringLiteral("TabSheet15")), p);

    // The switches live outside the change control: what they hold stays for
    // the rest of the run, and Apply and Cancel leave it alone.
    QObject::connect(p.autoAdapt, &QCheckBox::toggled, &w, [p, &flags](bool on) {
        // While flags.checkBoxes is set, the toggle changes neither the global mode nor the
        // visibility.
        if (flags.checkBoxes) return;
        autoadapt().AutoAdaptMode = on;
        ShowAutoAGroups(p);
    });
    QObject::connect(p.dinamogr, &QCheckBox::toggled, &w, [p, &flags](bool on) {
        if (flags.checkBoxes) return;
        dinamogr().DinamogrOn = on;
        ShowDinPanel(p);
    });

    ConsoleXmlPageView* xml = p.xml;
    ConsoleEditorPageHooks& h = w.hooks();
    // A full refill re-initialises the XML grid and both auto-adaptation grids, then re-syncs the
    // XML view.
    chain(h.fillXMLGridAutoA, [xml, grids] {
        InitGridPrmXML(xml->page().grid());
        InitGridAutoAEvents(grids->autoAEvents);
        InitGridAutoAPrm(grids->autoAPrm);
        xml->sync();
    });
    // Shared by the content refill and Cancel: both reload the XML grid's rows from the data and
    // re-sync the view.
    const auto refill = [xml] {
        RefrPrmXML(xml->page().grid());
        xml->sync();
    };
    chain(h.fillXMLContents, refill);
    chain(h.cancelXML, refill);
    // setChecked emits toggled only when the state changes, and the handler then writes the same
    // value back. The explicit Show calls cover the case where the state did not change.
    chain(h.fillAutoADinamogr, [p] {
        p.autoAEvents->clear();
        p.autoAEvents->addItems(FillAutoAEventList());
        p.autoAdapt->setChecked(autoadapt().AutoAdaptMode);
        ShowAutoAGroups(p);
        p.dinamogr->setChecked(dinamogr().DinamogrOn);
        ShowDinPanel(p);
    });
    // Activating the XML sub-page re-runs RowClick to load the current row, then syncs the
    // widgets.
    chain(h.subPageActivated[QStringLiteral("TabSheetXML")], [xml] {
        xml->page().RowClick();
        xml->sync();
    });
    // Returned by value; the copy holds the same widget pointers as the ones the lambdas above
    // captured.
    return p;
}

}  // namespace movra
