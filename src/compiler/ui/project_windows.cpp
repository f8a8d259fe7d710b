/*
 * Provides the windows and commands that show or edit what a build collected. These are a modal
 * editor for the functional variant names, a modal choice of variants packed into a 16-bit word, a
 * list of text components, a bases grid with its own inline editor, and the drive identification
 * window. They read and write the shared tables from netlist(), model() and derivedTables(). The
 * bases editor also sends WM_RefreshParamGrid after each value it stores.
 * connectProjectWindowCommands binds each window to its command on the main window and sets which
 * build-dependent commands are enabled from the build state when it runs.
 */
#include "core/commands.h"
#include "compiler/ui/project_windows.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

#include "core/build_state.h"
#include "compiler/component_model.h"
#include "compiler/derived_tables.h"
#include "compiler/functional_variants.h"
#include "compiler/net_compiler.h"
#include "core/main_state.h"
#include "core/not_built.h"
#include "core/project_model.h"
#include "core/recovery_file.h"
#include "core/shell_services.h"
#include "core/ui/dialog_buttons.h"
#include "core/ui/ident_window.h"
#include "core/ui/main_window.h"
#include "core/ui/open_cell_edits.h"
#include "core/ui/shell_window.h"
#include "platform/delphi_numerics.h"
#include "platform/dialogs.h"
#include "platform/strict_field.h"
#include "platform/main_sink.h"

namespace movra {

namespace {

// Cells are read-only unless asked otherwise. Only the editable flag is cleared, and the other
// flags stay as they are.
QTableWidgetItem* cell(const QString& text, bool editable = false) {
    auto* item = new QTableWidgetItem(text);
    if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

}  // namespace

// ---------------------------------------------------------------------------
// Variant list editor

FunctionalDialog::FunctionalDialog(QWidget* parent) : QDialog(parent) {
    // Enter in an editor ends the edit and presses no button.
    enterPressesNoButton(this);
    setObjectName(QStringLiteral("FormFunctional"));
    setWindowTitle(QStringLiteral(u"Функциональное исполнение"));
    auto* col = new QVBoxLayout(this);
    grid_ = new QTableWidget(this);
    grid_->setColumnCount(1);
    grid_->setHorizontalHeaderLabels({QStringLiteral(u"Название")});
    grid_->horizontalHeader()->setStretchLastSection(true);
    // The numbers stand in the row heads: their title "№" in the corner above them.
    if (auto* corner = grid_->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        auto* title = new QLabel(QStringLiteral(u"№"), corner);
        title->setObjectName(QStringLiteral("NumberTitle"));
        title->setAlignment(Qt::AlignCenter);
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* fill = new QHBoxLayout(corner);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(title);
    }
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    col->addWidget(grid_);
    auto* row = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral(u"Добавить"), this);
    auto* del = new QPushButton(QStringLiteral(u"Удалить"), this);
    auto* ok = new QPushButton(QStringLiteral(u"Сохранить"), this);
    auto* cancel = new QPushButton(QStringLiteral(u"Отмена"), this);
    // Enter ends the name being typed in the grid; it presses no button, so
    // it neither adds rows nor saves behind the user's back.
    for (QPushButton* b : {add, del, ok, cancel}) row->addWidget(b);
    col->addLayout(row);
    connect(add, &QPushButton::clicked, this, &FunctionalDialog::addRow);
    connect(del, &QPushButton::clicked, this, &FunctionalDialog::deleteRow);
    // The dialog closes only when the save succeeds. A failed save leaves it open with the error
    // shown.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (save()) accept();
    });
    // "Отмена" is the user's own choice to drop the edits: no question.
    connect(cancel, &QPushButton::clicked, this, [this] {
        discard_ = true;
        reject();
    });

    // Each row head shows its 1-based number, and shownNames later uses that number as the
    // variant's position.
    const QStringList rows = functionalEditorRows();
    grid_->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        grid_->setVerticalHeaderItem(r, new QTableWidgetItem(QString::number(r + 1)));
        grid_->setItem(r, 0, cell(rows[r], true));
    }
    // This copy pairs each row's number with its trimmed name, so done() and save() count both a
    // renamed row and a deleted row as a change.
    loaded_ = shownRows();
    resize(360, 320);
}

QStringList FunctionalDialog::shownRows() const {
    QStringList out;
    for (int r = 0; r < grid_->rowCount(); ++r) {
        const QTableWidgetItem* head = grid_->verticalHeaderItem(r);
        // A row reads as its number, a tab and its trimmed name, so spaces added around a name do
        // not count as a change.
        out << (head ? head->text() : QString()) + QLatin1Char('\t') +
                   (grid_->item(r, 0) ? grid_->item(r, 0)->text().trimmed() : QString());
    }
    return out;
}

void FunctionalDialog::done(int r) {
    // Esc and × drop what was typed only when the user says so; a name still
    // in its cell editor is typed too.
    if (r == QDialog::Rejected && !discard_ && !commitOpenEdits(this)) return;
    // The question comes only for Esc or ×. The recovery writer hands SaveVerSection a file path
    // of its own.
    if (r == QDialog::Rejected && !discard_ && shownRows() != loaded_) {
        const int answer = askToSaveEdits(
            QStringLiteral(u"Названия исполнений были изменены. Хотите сохранить изменения?"),
            QStringLiteral(u"Предупреждение"), mb::YesNoCancel | mb::IconQuestion,
            {QStringLiteral("variants"), QStringLiteral(".ini"), QStringLiteral(u"названия исполнений"),
             [this](const QString& path) { return SaveVerSection(shownNames(), nullptr, path); }});
        if (answer == id::Cancel) return;
        // Yes saves first. A failed save keeps the window open; a good one turns the close into an
        // acceptance.
        if (answer == id::Yes) {
            if (!save()) return;
            r = QDialog::Accepted;
        }
    }
    // discard_ is cleared so that a later close of the same dialog asks again.
    discard_ = false;
    QDialog::done(r);
}

void FunctionalDialog::addRow() {
    // At most 16 rows, the same number as the variant check boxes. The new row's number is the row
    // count plus one.
    if (grid_->rowCount() >= 16) return;
    const int r = grid_->rowCount();
    grid_->insertRow(r);
    grid_->setVerticalHeaderItem(r, new QTableWidgetItem(QString::number(r + 1)));
    grid_->setItem(r, 0, cell(QString(), true));
    grid_->setCurrentCell(r, 0);
    // The user types the new variant's name at once.
    grid_->setFocus();
    grid_->editItem(grid_->item(r, 0));
}

void FunctionalDialog::deleteRow() {
    // With no current row, nothing is removed.
    const int r = grid_->currentRow();
    // The rows below move up and keep the numbers they show.
    if (r >= 0) grid_->removeRow(r);
}

QStringList FunctionalDialog::shownNames() const {
    QStringList names;
    for (int r = 0; r < grid_->rowCount(); ++r) {
        // The key is the number the row shows, so a deleted row leaves a gap.
        const int number = grid_->verticalHeaderItem(r) ? grid_->verticalHeaderItem(r)->text().toInt() : r + 1;
        while (names.size() < number) names << QString();
        // names is padded with empty strings up to the row's number, so rows numbered 1 and 3 give
        // three entries with the middle one empty. A row with no head falls back to its position.
        names[number - 1] = grid_->item(r, 0) ? grid_->item(r, 0)->text().trimmed() : QString();
    }
    return names;
}

bool FunctionalDialog::save() {
    // An open editor that cannot be committed fails the save.
    if (!commitOpenEdits(this)) return false;
    // Nothing changed: the file is left as it is.
    if (shownRows() == loaded_) return true;
    QString error;
    if (SaveVerSection(shownNames(), &error)) {
        // The written rows become the new copy to compare against, so closing afterwards asks
        // nothing.
        loaded_ = shownRows();
        return true;
    }
    // The error text from SaveVerSection is shown as it is, and the caller keeps the dialog open.
    dialogs().messageBox(error, mainCaption(), mb::IconError);
    return false;
}

// ---------------------------------------------------------------------------
// Variant choice

SelectVerDialog::SelectVerDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormSelectVer"));
    setWindowTitle(QStringLiteral(u"Функциональное назначение"));
    auto* col = new QVBoxLayout(this);
    auto* boxes = new QGridLayout;
    for (int i = 0; i < 16; ++i) {
        boxes_[std::size_t(i)] = new QCheckBox(this);
        boxes_[std::size_t(i)]->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        // The sixteen boxes fill two columns of eight. Box i goes to row i % 8 and column i / 8,
        // so index 8 starts the second column.
        boxes->addWidget(boxes_[std::size_t(i)], i % 8, i / 8);
    }
    refill();
    col->addLayout(boxes);
    auto* row = new QHBoxLayout;
    auto* all = new QPushButton(QStringLiteral(u"Выбрать все"), this);
    auto* none = new QPushButton(QStringLiteral(u"Снять все"), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral(u"Отмена"), this);
    // Enter is OK wherever the focus is; "Выбрать все", the first button,
    // would otherwise take it and tick every variant.
    for (QPushButton* b : {all, none, ok, cancel}) row->addWidget(b);
    enterPressesNoButton(this, ok);
    col->addLayout(row);
    connect(all, &QPushButton::clicked, this, &SelectVerDialog::selectAll);
    connect(none, &QPushButton::clicked, this, &SelectVerDialog::clearAll);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void SelectVerDialog::refill() {
    const DerivedTables& d = derivedTables();
    // At least one and at most 16 boxes show, whatever CountVer says. A missing name leaves a box
    // without text.
    shown_ = std::clamp<int>(d.CountVer, 1, 16);
    for (int i = 0; i < 16; ++i) {
        boxes_[std::size_t(i)]->setText(i < d.ListVer.size() ? d.ListVer[i] : QString());
        boxes_[std::size_t(i)]->setVisible(i < shown_);
    }
}

void SelectVerDialog::showEvent(QShowEvent* e) {
    // Names and the visible count are refreshed before the window appears, so they follow a build
    // that ran after construction.
    refill();
    QDialog::showEvent(e);
}

void SelectVerDialog::setWord(std::uint16_t word) {
    // Bit i ticks box i, hidden boxes included: word 5 ticks the first and third boxes.
    for (int i = 0; i < 16; ++i) boxes_[std::size_t(i)]->setChecked((word >> i) & 1u);
}

void SelectVerDialog::selectAll() {
    // Only the visible boxes are ticked, while clearAll clears all 16.
    for (int i = 0; i < shown_; ++i) boxes_[std::size_t(i)]->setChecked(true);
}

void SelectVerDialog::clearAll() {
    for (QCheckBox* b : boxes_) b->setChecked(false);
}

std::uint16_t SelectVerDialog::word() const {
    std::array<bool, 16> ticked{};
    // All 16 states go to FunctionalWord, hidden boxes included.
    for (int i = 0; i < 16; ++i) ticked[std::size_t(i)] = boxes_[std::size_t(i)]->isChecked();
    return FunctionalWord(ticked);
}

// ---------------------------------------------------------------------------
// Text components

TextSectionWindow::TextSectionWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral(u"Секция текстов"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    grid_ = new QTableWidget(this);
    grid_->setColumnCount(5);
    grid_->setHorizontalHeaderLabels({QStringLiteral("  compInst"), QStringLiteral("  originalName"),
                                      QStringLiteral("  compValue"), QStringLiteral("  pinNetName[1]"),
                                      QStringLiteral("  pinType[1]")});
    grid_->verticalHeader()->hide();
    col->addWidget(grid_);
    const auto& comps = netlist().TblOpisComponentAll;
    const auto& list = netCompiler().ListTextComp;
    grid_->setRowCount(int(list.size()));
    // Each row comes from ListTextComp as an index into the netlist component table. An index
    // outside that table leaves its row empty.
    for (int r = 0; r < int(list.size()); ++r) {
        const int i = list[std::size_t(r)];
        if (i < 0 || std::size_t(i) >= comps.size()) continue;
        const OpisComponent_type& c = comps[std::size_t(i)];
        const QString blank = QStringLiteral(" ");
        // Names and the first pin's net are cut to 50 characters. The value is shown whole.
        grid_->setItem(r, 0, cell(blank + c.compInst.left(50)));
        grid_->setItem(r, 1, cell(blank + c.originalName.left(50)));
        grid_->setItem(r, 2, cell(blank + c.compValue));
        grid_->setItem(r, 3, cell(blank + c.PinNet(1).left(50)));
        // The first pin's type shows as two uppercase hex digits, so 10 gives "0A".
        grid_->setItem(r, 4, cell(blank + QStringLiteral("%1").arg(c.PinType(1), 2, 16, QLatin1Char('0')).toUpper()));
    }
    // Columns 0, 1, 3 and 4 have fixed widths, and resizeEvent gives column 2 the rest.
    for (int c : {0, 1, 4}) grid_->setColumnWidth(c, 100);
    grid_->setColumnWidth(3, 200);
    resize(sizeHint());
}

void TextSectionWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Column 2 gets what the 500 fixed pixels and a margin of 25 leave, but never less than 50. At
    // a width of 700 it gets 175.
    grid_->setColumnWidth(2, std::max(50, grid_->width() - 100 - 100 - 200 - 100 - 25));
}

// ---------------------------------------------------------------------------
// Bases

BaseWindow::BaseWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form12"));
    setWindowTitle(QStringLiteral("Base"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    grid_ = new QTableWidget(this);
    grid_->setColumnCount(3);
    grid_->setHorizontalHeaderLabels({QStringLiteral("  Base"), QStringLiteral(u"  Значение"), QStringLiteral(u"  Параметры")});
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(19);
    grid_->horizontalHeader()->setStretchLastSection(true);
    // The grid never edits by itself. A double click opens edit_, a line edit laid over the cell.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Before a build the bases are not known yet: an empty grid says why.
    hint_ = new QLabel(this);
    hint_->setObjectName(QStringLiteral("EmptyHint"));
    hint_->setWordWrap(true);
    hint_->setMargin(6);
    hint_->hide();
    col->addWidget(hint_);
    col->addWidget(grid_);
    // edit_ lives on the viewport, so the viewport coordinates from visualItemRect place it
    // directly over the cell.
    edit_ = new QLineEdit(grid_->viewport());
    edit_->hide();
    edit_->installEventFilter(this);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, &BaseWindow::beginEdit);
    // editingFinished fires on Enter and when the editor loses focus, and both end in endEdit.
    connect(edit_, &QLineEdit::editingFinished, this, &BaseWindow::endEdit);
    // Commands, the window's close and a stop store the open value first; a
    // value past its field stays open (at a stop it is kept as text).
    registerCellEditors(
        this, this,
        [this](QString* why) {
            // With no open editor there is nothing to commit. A value outside the 16-bit range
            // refuses the commit and gives its reason, and anything else is stored by endEdit.
            if (!edit_->isVisible() || row_ < 0) return true;
            if (const QString refusal = openValueRefusal(); !refusal.isEmpty()) {
                if (why) *why = refusal;
                return false;
            }
            endEdit();
            return true;
        },
        [this] {
            // The description names the row counted from 1, the base, the column title and the
            // typed text.
            if (!edit_->isVisible() || row_ < 0) return QString();
            const QTableWidgetItem* base = grid_->item(row_, 0);
            return QStringLiteral(u"строка %1 «%2», столбец %3: «%4»")
                .arg(row_ + 1)
                .arg(base ? base->text().trimmed() : QString(), grid_->horizontalHeaderItem(column_)->text().trimmed(),
                     edit_->text());
        });
    refill();
    resize(sizeHint());
}

QString BaseWindow::openValueRefusal() const {
    // Only the value column is checked, and only an out-of-range number is refused. Any other
    // parse result gives no refusal.
    if (column_ != 1) return QString();
    std::int64_t v = 0;
    const QString text = edit_->text();
    if (parseField(text, kFieldU16, v) != FieldFault::OutOfRange) return QString();
    return QStringLiteral(u"Значение базы %1 не принято: %2.").arg(text, fieldRangeText(kFieldU16));
}

void BaseWindow::refill() {
    // Rows follow the model's base names. Each parameter comes from the derived tables at the same
    // row, or stays empty where that list is shorter.
    const auto& names = model().BaseNames;
    const QStringList& prms = derivedTables().BasePrmList;
    grid_->setRowCount(int(names.size()));
    for (int r = 0; r < int(names.size()); ++r) {
        grid_->setItem(r, 0, cell(QStringLiteral("  ") + names[std::size_t(r)].Text));
        grid_->setItem(r, 1, cell(QString::number(names[std::size_t(r)].Value)));
        grid_->setItem(r, 2, cell(r < prms.size() ? prms[r] : QString()));
    }
    // The hint shows only when there are no bases: one text for a built project without bases,
    // another before any build.
    const QString hint = !names.empty() ? QString()
                         : ProjectBuilt() ? QStringLiteral(u"В проекте нет баз.")
                                          : notBuiltText() + QStringLiteral(u"\nБазы появятся здесь после сборки.");
    hint_->setText(hint);
    hint_->setVisible(!hint.isEmpty());
}

void BaseWindow::beginEdit(int row, int column) {
    // Column 0, the base name, never opens the editor.
    if (row < 0 || row >= grid_->rowCount() || column < 1) return;
    row_ = row;
    column_ = column;
    const QRect rect = grid_->visualItemRect(grid_->item(row, column));
    // The editor sits 2 pixels inside the cell's top-left corner.
    edit_->setGeometry(rect.adjusted(2, 2, 0, 0));
    // Only digits for a value; digits and commas for a parameter list.
    static const QRegularExpression digits(QStringLiteral("[0-9]*")), list(QStringLiteral("[0-9,]*"));
    // A validator is made for each edit because the column decides which of the two patterns
    // applies.
    edit_->setValidator(new QRegularExpressionValidator(column == 1 ? digits : list, edit_));
    edit_->setText(grid_->item(row, column)->text());
    edit_->show();
    edit_->raise();
    edit_->setFocus();
}

bool BaseWindow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == edit_ && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Escape applies the typed text like Enter.
        if (key == Qt::Key_Escape) {
            endEdit();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void BaseWindow::endEdit() {
    // ending_ stops a second run from starting while this one hides the editor and moves the
    // focus, which can fire editingFinished again.
    if (ending_ || !edit_->isVisible() || row_ < 0) return;
    ending_ = true;
    const QString text = edit_->text();
    if (column_ == 1) {
        // The image and the ECO file hold a base as a 16-bit word, as the
        // build reads it back: a larger value is refused here, saying why,
        // not by the next build. An empty text stores nothing.
        std::int64_t v = 0;
        const FieldFault fault = parseField(text, kFieldU16, v);
        if (fault == FieldFault::OutOfRange) {
            // At a stop nobody reads a box: the refused text is kept with the
            // other refused texts (the stop's commit of open edits).
            if (!stopRequestedBySignal())
                dialogs().messageBox(openValueRefusal(), QStringLiteral(u"Ошибка"), mb::IconError);
        } else if (fault == FieldFault::None && std::size_t(row_) < model().BaseNames.size()) {
            // A value that reaches here fits 16 bits, so the 32-bit field keeps it exactly. The
            // parameter grid is then told to refresh.
            model().BaseNames[std::size_t(row_)].Value = std::int32_t(v);
            mainSink().send(WM_RefreshParamGrid, 0, 0);
        }
    } else {
        // The parameter list is padded with empty strings up to the edited row. The text is stored
        // as typed, limited only by the validator.
        QStringList& prms = derivedTables().BasePrmList;
        while (prms.size() <= row_) prms << QString();
        prms[row_] = text;
        mainSink().send(WM_RefreshParamGrid, 0, 0);
    }
    // Redrawing from the tables shows what was stored, so a refused or empty value shows the old
    // one again.
    refill();
    edit_->hide();
    grid_->setFocus();
    // -1 tells the commit and describe callbacks that no edit is open.
    row_ = column_ = -1;
    ending_ = false;
}

// ---------------------------------------------------------------------------
// Commands

namespace {

// "Идентификация привода": the identification the netlist gave, edited into
// the tables the image and the ECO file carry.
void openIdentWindow(MainWindow& main) {
    // When openChild reports the window already open, nothing new is made.
    if (main.openChild(QStringLiteral("TForm18"))) return;
    auto* w = new IdentWindow(netlistIdent(), model().ProjectNastr.YesSPO_Zuro07 != 0);
    // The identification before the last "Применить", which the ECO file
    // keeps carrying when the edit is declined for it.
    auto before = std::make_shared<FirmwareIdent>(netlistIdent());
    w->onApply = [before](const FirmwareIdent& id) {
        *before = netlistIdent();
        // Only these five identification fields of the netlist tables change.
        NetlistTables& t = netlist();
        t.VendorName = id.VendorName;
        t.ProductCode = id.ProductCode;
        t.VerNumber = id.VerNumber;
        t.VerDigits = id.VerDigits;
        t.VerSubNumber = id.VerSubNumber;
    };
    MainWindow* m = &main;
    w->declineEco = [before] {
        keepIdentOutOfEco(*before);
        mainSink().addLogLine(QStringLiteral(u"Идентификация привода применена, но в ECO файл не записана: ECO файл, "
                                             u"кто бы его ни записывал, несет прежнюю, пока изменение не применено "
                                             u"с ответом \"Да\"; следующая сборка берет идентификацию из схемы."),
                              LogColor(0xFF0000FF));
    };
    w->createEco = [m] {
        letIdentIntoEco();
        // The CreateEco command runs when it exists and is enabled. Otherwise the shell's
        // WriteEcoFile service runs if it is set, and if neither is available nothing happens.
        if (QAction* a = m->command(cmd::CreateEco); a && a->isEnabled()) a->trigger();
        else if (shellServices().WriteEcoFile) shellServices().WriteEcoFile();
    };
    main.addChild(w);
}

}  // namespace

// The enabled state of the build-dependent commands is set once, from ProjectBuilt and CountVer at
// the time of this call. WriteFunctional also needs more than one variant.
void connectProjectWindowCommands(MainWindow& window, FunctionalWriter writer) {
    MainWindow* w = &window;
    // Both child windows are registered by name, so openChild can build them on demand.
    registerChildWindow(QStringLiteral("TForm7"), [](QWidget* parent) { return new TextSectionWindow(parent); });
    registerChildWindow(QStringLiteral("TForm12"), [](QWidget* parent) { return new BaseWindow(parent); });
    window.setCommand(cmd::TextSection, [w] {
        if (!mainState().ProjectBuilt) return;  // the text list of the last build
        w->openChild(QStringLiteral("TForm7"));
    });
    // Bases open even before a build, and the window then shows its hint.
    window.setCommand(cmd::BaseValues, [w] { w->openChild(QStringLiteral("TForm12")); });
    window.setCommand(cmd::Ident, [w] { openIdentWindow(*w); });
    window.setCommand(cmd::Functional, [w] {
        // The editor is modal and saves by itself, so its result is not needed here.
        FunctionalDialog d(w);
        d.exec();
    });
    window.setCommand(cmd::WriteFunctional, [w, writer] {
        SelectVerDialog d(w);
        // Every box starts unticked, so only the variants chosen now go into the word.
        d.clearAll();
        if (d.exec() != QDialog::Accepted) return;
        const std::uint16_t word = d.word();
        const auto done = [](int status) {
            // Only a status of -1 is reported, as a failed write. Without a writer the same
            // message shows at once.
            if (status == -1)
                dialogs().messageBox(QStringLiteral(u"Файл в привод не записан!"), QStringLiteral(u"Ошибка"), mb::IconError);
        };
        // A write still running: the choice is shown but no second write starts.
        if (writer) writer(word, done);
        else done(-1);
    });
    // These show what a build collected: the build enables them.
    for (const QString& c : {cmd::TextSection, cmd::Functional, cmd::WriteFunctional})
        if (QAction* a = window.command(c)) a->setEnabled(mainState().ProjectBuilt != 0 && (c != cmd::WriteFunctional || derivedTables().CountVer > 1));
}

}  // namespace movra
