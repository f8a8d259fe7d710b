/*
 * Three windows for the drive's files, all sharing state held in projectSettings(),
 * driveFileSelection() and driveFileThreads(). The read window edits the project's list of drive
 * files (MassFileGrafPrm, with CurrIndexFile as the current entry) and starts a read through
 * StartReadFile, which ends in readDone. The quick-read window shows one OK button per list entry;
 * pressing it selects that entry, sets quickRead and calls the read window's startRead. For a
 * quick read, readDone then runs the user-function and quick-graph commands and stores a new name
 * for the entry. The write window loads a file body with setFile and then either sends it with
 * StartWriteFile or saves it next to the source as .SCP with a header.
 */
#include "core/commands.h"
#include "core/ui/dialog_buttons.h"
#include "link/ui/drive_file_windows.h"

#include "core/ui/damage_label.h"

#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/project_file.h"
#include "core/ui/main_window.h"
#include "link/drive_file_list.h"
#include "link/drive_file_threads.h"
#include "platform/file_access.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/text_file.h"

namespace movra {

namespace {

// Text for the three flag columns of the read window's grid.
QString yesNo(bool v) { return v ? QStringLiteral(u"Да") : QStringLiteral(u"Нет"); }

QLineEdit* digitsEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // At most ten decimal digits. Ten digits can go past 32 bits (9999999999, for example), so
    // editNumber still checks the range.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), e));
    return e;
}

QPushButton* button(QWidget* parent, const QString& text, const char* name) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // No button becomes the default when it gets focus, so Enter in an edit presses nothing.
    b->setAutoDefault(false);
    return b;
}

// A number of an edit: false when empty or not a number.
bool editNumber(const QLineEdit* e, std::uint32_t& out) {
    bool ok = false;
    // Empty text or text that is not a number fails the conversion; "4294967296" converts but is
    // over 0xFFFFFFFF and is refused.
    const qulonglong v = e->text().trimmed().toULongLong(&ok);
    if (!ok || v > 0xFFFFFFFFull) return false;
    out = static_cast<std::uint32_t>(v);
    return true;
}

void errorBox(const QString& text) { dialogs().messageBox(text, drivefiletext::errorTitle(), mb::IconError); }

// A field of the user-file header (32 bits): an empty field is 0, a number
// past the field is refused where it is typed, never cut to another.
bool headerNumber(QLineEdit* e, const QString& name, std::uint32_t& out) {
    // out is set to 0 first, so an empty field yields 0 and a refused field never carries a value
    // left over from before.
    out = 0;
    if (e->text().trimmed().isEmpty() || editNumber(e, out)) return true;
    errorBox(QStringLiteral(u"%1 «%2» не годится: нужно число 0…4294967295").arg(name, e->text().trimmed()));
    // Focus goes back to the field that was refused.
    e->setFocus();
    return false;
}

// Runs a main-window command when it is there and enabled.
void runCommand(const QString& handler) {
    // If there is no main window, or the command is missing or disabled, nothing runs.
    MainWindow* w = MainWindow::instance();
    QAction* a = w ? w->command(handler) : nullptr;
    if (a && a->isEnabled()) a->trigger();
}

}  // namespace

// ---------------------------------------------------------------------------
// TForm19

DriveFileReadWindow::DriveFileReadWindow(QWidget* parent) : QDialog(parent) {
    // Enter in an editor ends the edit and presses no button.
    enterPressesNoButton(this);
    setObjectName(QStringLiteral("Form19"));
    setWindowTitle(QStringLiteral(u"Прочитать файл из привода"));
    setModal(true);

    fileNo_ = digitsEdit(this, "Edit2");
    words_ = digitsEdit(this, "Edit3");
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("Edit1"));
    index_ = new QCheckBox(QStringLiteral(u"Индексация файлов (0 - 255)"), this);
    noUserFunc_ = new QCheckBox(QStringLiteral(u"Блокировка вызова пользовательской функции"), this);
    noGraf_ = new QCheckBox(QStringLiteral(u"Блокировка вызова  графика"), this);

    // Seven columns: the row number, then the six values of an entry. fillGrid fills and
    // layoutColumns sizes the same seven.
    grid_ = new QTableWidget(this);
    grid_->setObjectName(QStringLiteral("StringGrid1"));
    grid_->setColumnCount(7);
    grid_->setHorizontalHeaderLabels({QStringLiteral(u"№"), QStringLiteral(u"Номер "), QStringLiteral(u"Кол-во слов"),
                                      QStringLiteral(u"Имя"), QStringLiteral(u"Индексация"),
                                      QStringLiteral(u"Not UserFunc"), QStringLiteral(u"Not Graf")});
    grid_->horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter) | Qt::Alignment(Qt::TextWordWrap));
    grid_->verticalHeader()->hide();
    // Cells cannot be edited; the three flags are toggled by double-clicking instead.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* hint = new QLabel(QStringLiteral(u"(Для файлов № 4,5,6 переворачивание байт!!!)"), this);
    damage_ = makeDamageLabel(this, QStringLiteral("FileDataDamage"));
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    bar_->hide();

    auto* ok = button(this, QStringLiteral("OK"), "btnOK");
    auto* cancelButton = button(this, QStringLiteral("Cancel"), "btnCancel");
    auto* add = button(this, QStringLiteral("ADD"), "btnAdd");
    auto* edit = button(this, QStringLiteral("EDIT"), "btnEdit");
    auto* del = button(this, QStringLiteral("DEL"), "btnDel");
    auto* save = button(this, QStringLiteral("SAVE"), "btnSave");

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral(u"Номер файла:"), fileNo_);
    form->addRow(QStringLiteral(u"Кол.слов:"), words_);
    form->addRow(QStringLiteral(u"Имя файла:"), name_);
    auto* boxes = new QVBoxLayout;
    boxes->addWidget(index_);
    boxes->addWidget(noUserFunc_);
    boxes->addWidget(noGraf_);
    boxes->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(form, 1);
    top->addLayout(boxes);
    auto* editButtons = new QHBoxLayout;
    for (QPushButton* b : {add, edit, del, save}) editButtons->addWidget(b);
    editButtons->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(hint);
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(cancelButton);
    auto* l = new QVBoxLayout(this);
    l->addLayout(top);
    l->addLayout(editButtons);
    l->addWidget(damage_);
    l->addWidget(grid_, 1);
    l->addWidget(bar_);
    l->addLayout(bottom);
    resize(640, 420);

    connect(ok, &QPushButton::clicked, this, [this] { startRead(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    connect(add, &QPushButton::clicked, this, [this] { addEntry(); });
    connect(edit, &QPushButton::clicked, this, [this] { editEntry(); });
    connect(del, &QPushButton::clicked, this, [this] { deleteEntry(); });
    connect(save, &QPushButton::clicked, this, [this] { saveEntries(); });
    // The table's rows start at 0, while selectRow counts from 1.
    connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int) { selectRow(row + 1); });
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        auto& list = projectSettings().MassFileGrafPrm;
        // Only columns 4 to 6, the three flags, react to a double-click; clicks on other columns
        // and rows outside the list are ignored.
        if (row < 0 || row >= static_cast<int>(list.size()) || col < 4) return;
        TFileGrafPrm& f = list[static_cast<std::size_t>(row)];
        if (f.Damaged) return;  // its values were not read: nothing to toggle
        // Column 4 is the index flag, column 5 the user-function block, and any other column (here
        // only 6) the graph block.
        bool& flag = col == 4 ? f.YesFileIndex : col == 5 ? f.BlocUserFunc : f.BlocGraf;
        flag = !flag;
        // fillGrid rebuilds every item, so the row is selected again afterwards.
        fillGrid();
        selectRow(row + 1);
    });
    // Toggling indexing or finishing the name edit asks GetFileNameBin for a name. selectRow
    // blocks index_'s signals so that loading an entry does not rewrite its stored name.
    connect(index_, &QCheckBox::toggled, this, [this] { proposeName(); });
    connect(name_, &QLineEdit::editingFinished, this, [this] { proposeName(); });
}

void DriveFileReadWindow::proposeName() {
    const QString proposed = GetFileNameBin(index_->isChecked(), name_->text());
    // The edit is written only when the proposed name differs from the current text.
    if (proposed != name_->text()) name_->setText(proposed);
}

void DriveFileReadWindow::fillGrid() {
    const auto& list = projectSettings().MassFileGrafPrm;
    // An empty list still shows one blank row. clearContents removes items but leaves spans in
    // place, hence the check for spans below.
    grid_->setRowCount(std::max<int>(1, static_cast<int>(list.size())));
    grid_->clearContents();
    for (int r = 0; r < static_cast<int>(list.size()); ++r) {
        const TFileGrafPrm& f = list[static_cast<std::size_t>(r)];
        if (f.Damaged) {
            grid_->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
            auto* note = new QTableWidgetItem(QStringLiteral(u"запись повреждена: сохраняется в файле как есть"));
            note->setForeground(QColor(0xb0, 0, 0));
            grid_->setItem(r, 1, note);
            // A damaged entry shows its number in column 0 and a single note spanning columns 1 to
            // 6.
            grid_->setSpan(r, 1, 1, 6);
            continue;
        }
        // A row that held a damaged entry before (for example, before a deletion moved entries up)
        // loses its span so its six cells are shown again.
        if (grid_->columnSpan(r, 1) > 1) grid_->setSpan(r, 1, 1, 1);
        const QStringList cells = {QString::number(r + 1),        QString::number(f.NumFile), QString::number(f.KolWord),
                                   f.NameFileForWrite,            yesNo(f.YesFileIndex),      yesNo(f.BlocUserFunc),
                                   yesNo(f.BlocGraf)};
        for (int c = 0; c < 7; ++c) grid_->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    const int current = projectSettings().CurrIndexFile;
    // The selection follows CurrIndexFile only when that index is a row of the table.
    if (current >= 0 && current < grid_->rowCount()) grid_->selectRow(current);
    const FieldReport& damage = projectSettings().FileDataDamage;
    showDamage(damage_, damage.clean() ? QString() : damage.summary(5),
               QStringLiteral(u"Не загружено из файла настроек проекта (сохраняется как есть):"));
    layoutColumns();
}

void DriveFileReadWindow::layoutColumns() {
    // Viewport width minus 25 is split into 15 equal units, the sum of share. A 640-pixel viewport
    // gives (640-25)/15 = 41, so the name column gets 4×41 = 164 unless its words need more room.
    const int w = std::max(1, (grid_->viewport()->width() - 25) / 15);
    static constexpr int share[7] = {1, 2, 2, 4, 2, 2, 2};
    // A heading wraps between its words, never inside one: a column is at
    // least as wide as its longest word ("Индексация"), its margins included.
    const QFontMetrics fm(grid_->horizontalHeader()->font());
    // Twice the header margin plus 8 pixels, added to the widest word of each heading.
    const int margins = 2 * grid_->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, grid_) + 8;
    for (int c = 0; c < 7; ++c) {
        int word = 0;
        if (const QTableWidgetItem* head = grid_->horizontalHeaderItem(c))
            for (const QString& part : head->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
                word = std::max(word, fm.horizontalAdvance(part));
        // Each column gets its share of the width, but never less than its longest heading word
        // plus margins.
        grid_->setColumnWidth(c, std::max(share[c] * w, word + margins));
    }
    // Word-wrapped headings: room for two lines.
    grid_->horizontalHeader()->setMinimumHeight(2 * grid_->fontMetrics().lineSpacing() + 8);
}

void DriveFileReadWindow::selectRow(int row) {
    const auto& list = projectSettings().MassFileGrafPrm;
    // row counts from 1; a value outside the list is ignored.
    if (row < 1 || row > static_cast<int>(list.size())) return;
    // CurrIndexFile is set before the entry is checked, so EDIT and DEL act on a damaged row the
    // user clicked.
    projectSettings().CurrIndexFile = row - 1;
    projectSettings().CurrIndexFileUnloaded.clear();  // the user chose one
    const TFileGrafPrm& f = list[static_cast<std::size_t>(row - 1)];
    if (!selectFileEntry(row - 1)) {
        // A damaged entry has no values to show: the edits are left for a new one.
        resetDriveFileSelection();
        fileNo_->clear();
        words_->clear();
        name_->clear();
        grid_->selectRow(row - 1);
        return;
    }
    fileNo_->setText(QString::number(f.NumFile));
    words_->setText(QString::number(f.KolWord));
    name_->setText(f.NameFileForWrite);
    // Keeps proposeName from firing while the entry's own index flag is loaded.
    const QSignalBlocker block(index_);
    index_->setChecked(f.YesFileIndex);
    noUserFunc_->setChecked(f.BlocUserFunc);
    noGraf_->setChecked(f.BlocGraf);
    grid_->selectRow(row - 1);
}

bool DriveFileReadWindow::entryFromEdits(TFileGrafPrm& out) {
    // All three fields must be filled before any of them is checked.
    if (fileNo_->text().trimmed().isEmpty() || words_->text().trimmed().isEmpty() || name_->text().trimmed().isEmpty()) {
        dialogs().showMessage(QStringLiteral(u"Заполните поля ввода!"));
        return false;
    }
    std::uint32_t fileNo = 0, words = 0;
    // The file number may be 0 to 255 here; the word count may be any 32-bit value.
    if (!editNumber(fileNo_, fileNo) || !editNumber(words_, words) || fileNo > 255) {
        dialogs().showMessage(QStringLiteral(u"Введите в полях ввода достоверные данные!"));
        return false;
    }
    QString why;
    // isPlainFileName supplies the reason that is shown when the name is refused.
    if (!isPlainFileName(name_->text().trimmed(), &why)) {
        errorBox(why);
        return false;
    }
    out.NumFile = fileNo;
    out.KolWord = words;
    out.NameFileForWrite = name_->text().trimmed();
    out.YesFileIndex = index_->isChecked();
    out.BlocUserFunc = noUserFunc_->isChecked();
    out.BlocGraf = noGraf_->isChecked();
    return true;
}

bool DriveFileReadWindow::addEntry() {
    TFileGrafPrm f;
    if (!entryFromEdits(f)) return false;
    auto& st = projectSettings();
    // The new entry is appended and becomes the current one.
    st.MassFileGrafPrm.push_back(f);
    st.CurrIndexFile = static_cast<int>(st.MassFileGrafPrm.size()) - 1;
    fillGrid();
    return true;
}

bool DriveFileReadWindow::editEntry() {
    TFileGrafPrm f;
    if (!entryFromEdits(f)) return false;
    auto& st = projectSettings();
    const int i = st.CurrIndexFile;
    // With no current entry, the typed values are checked but nothing changes and false is
    // returned.
    if (i < 0 || i >= static_cast<int>(st.MassFileGrafPrm.size())) return false;
    st.MassFileGrafPrm[static_cast<std::size_t>(i)] = f;
    fillGrid();
    return true;
}

void DriveFileReadWindow::deleteEntry() {
    auto& st = projectSettings();
    const int i = st.CurrIndexFile;
    if (i < 0 || i >= static_cast<int>(st.MassFileGrafPrm.size())) return;
    // The entries after it move up into the sections before them, key by key:
    // a line of theirs the list does not own would stay with another entry.
    if (i + 1 < static_cast<int>(st.MassFileGrafPrm.size())) {
        const QStringList kept = fileDataLinesNotOwned(static_cast<std::size_t>(i));
        if (!kept.isEmpty()) {
            errorBox(QStringLiteral(u"Запись %1 не удалена: записи после нее сдвинулись бы на ее место, а эти строки "
                                    u"файла %2 остались бы при другой записи:\n")
                         .arg(i + 1)
                         .arg(QDir::toNativeSeparators(projectIniPath())) +
                     kept.join(QLatin1Char('\n')) +
                     QStringLiteral(u"\nПеренесите или удалите их в файле, или удаляйте записи с последней."));
            return;
        }
    }
    st.MassFileGrafPrm.erase(st.MassFileGrafPrm.begin() + i);
    // The current index is kept inside the shortened list: deleting index 2 of three entries
    // leaves current 1, and deleting the only entry leaves 0.
    if (st.CurrIndexFile >= static_cast<int>(st.MassFileGrafPrm.size()))
        st.CurrIndexFile = std::max(0, static_cast<int>(st.MassFileGrafPrm.size()) - 1);
    fillGrid();
}

void DriveFileReadWindow::saveEntries() {
    QString error;
    // A failure that comes with no message shows no box.
    if (!WriteFileDataIni(false, &error) && !error.isEmpty()) errorBox(error);
}

bool DriveFileReadWindow::startRead() {
    DriveFileSelection& sel = driveFileSelection();
    // The file to read: the selection, or else what the edits say. The edits
    // become the selection only once their name is accepted, so a refused
    // name never stays behind the one typed to correct it.
    DriveFileSelection wanted = sel;
    // The selection is incomplete if it has no name, file number 0 or word count 0, and any of
    // these means the edits are used instead.
    const bool fromEdits = sel.name.isEmpty() || sel.fileNo == 0 || sel.words == 0;
    if (fromEdits) {
        if (name_->text().trimmed().isEmpty() || fileNo_->text().trimmed().isEmpty() ||
            words_->text().trimmed().isEmpty()) {
            dialogs().showMessage(QStringLiteral(u"Не определен файл!"));
            return false;
        }
        std::uint32_t fileNo = 0, words = 0;
        // The number typed is the file asked for, or nothing is asked: the
        // drive's files are 1…255, and a file 0 is none of them.
        if (!editNumber(fileNo_, fileNo) || fileNo < 1 || fileNo > 255) {
            errorBox(QStringLiteral(u"Файл из привода не прочитан: номер файла «%1» не годится (номер файла 1…255)")
                         .arg(fileNo_->text().trimmed()));
            fileNo_->setFocus();
            return false;
        }
        if (!editNumber(words_, words)) {
            dialogs().showMessage(QStringLiteral(u"Введите достоверные данные!"));
            return false;
        }
        wanted.name = withoutBinExtension(name_->text().trimmed());
        wanted.fileNo = fileNo;
        wanted.words = words;
    }
    // While a read is running, OK does nothing; neither the selection nor the edits are touched.
    if (driveFileThreads().Tread_ReadFile) return false;
    QString why;
    // An empty path means driveFileBinPath refused the name and put the reason in why.
    const QString path = driveFileBinPath(wanted.name, &why);
    if (path.isEmpty()) {
        errorBox(why);
        // A refused selection goes too: the next OK takes the edits.
        if (!fromEdits) {
            sel.name.clear();
            sel.fileNo = 0;
            sel.words = 0;
        }
        return false;
    }
    if (fromEdits) {
        sel.name = wanted.name;
        sel.fileNo = wanted.fileNo;
        sel.words = wanted.words;
    }
    // The name is copied for the callback, so readDone reports the file this read was started for.
    const QString name = sel.name;
    // The bar counts words, capped at the largest int: 0xFFFFFFFF words gives a range of 0 to
    // 2147483647.
    bar_->setRange(0, static_cast<int>(std::min<std::uint32_t>(sel.words, 0x7FFFFFFF)));
    bar_->setValue(0);
    if (!StartReadFile(static_cast<int>(sel.fileNo), path, sel.words,
                       [this, name](int status) { readDone(status, name, driveFileThreads().LastFailure); }))
        return false;
    bar_->show();
    // The list (and its current entry) is written once the file is read: a
    // failed read leaves the project's file as it stands, an unsaved edit of
    // the list included.
    return true;
}

void DriveFileReadWindow::readDone(int status, const QString& name, const QString& why) {
    // Status -1 is a failed read; any other value means the file was read.
    if (status == -1) {
        bar_->hide();
        errorBox(QStringLiteral(u"Файл ") + name + QStringLiteral(u".bin не прочитан!") +
                 (why.isEmpty() ? QString() : QLatin1Char('\n') + why));
    }
    bar_->hide();
    DriveFileSelection& sel = driveFileSelection();
    if (status == -1) {
        // Nothing was read: no graph to show, no next name for the entry, and
        // nothing of the list written.
        sel.quickRead = false;
        // readLine in the quick-read window starts reads on this window without showing it, so the
        // window is closed only if it is visible.
        if (isVisible()) accept();
        return;
    }
    // The file just read is the one the user function and the quick graphs take.
    sel.graphName = name;
    // A plain read saves the list here. A quick read saves it further down, once the entry's name
    // has changed.
    if (!sel.quickRead) WriteFileDataIni(false);
    if (sel.quickRead) {
        sel.quickRead = false;
        if (!sel.noUserFunc) runCommand(cmd::UserFunc);
        if (!sel.noGraf) runCommand(cmd::QuickGraphs);
        auto& st = projectSettings();
        const int i = st.CurrIndexFile;
        if (i >= 0 && i < static_cast<int>(st.MassFileGrafPrm.size())) {
            TFileGrafPrm& f = st.MassFileGrafPrm[static_cast<std::size_t>(i)];
            // After a quick read, the current entry takes the name GetFileNameBin gives for its
            // index flag, and the selection takes that name too.
            f.NameFileForWrite = GetFileNameBin(f.YesFileIndex, f.NameFileForWrite);
            sel.name = f.NameFileForWrite;
            WriteFileDataIni(true);
        }
    }
    if (isVisible()) accept();
}

void DriveFileReadWindow::cancel() {
    // Cancel during a read asks the read to stop and leaves the dialog open.
    if (driveFileThreads().Tread_ReadFile) {
        StopReadFile();
        return;
    }
    reject();
}

void DriveFileReadWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // "Прочитать файл из привода" prepares the current entry of the list and
    // hands the fields over as properties: they fill the edits once.
    if (property("graphFileName").isValid()) {
        const int current = projectSettings().CurrIndexFile;
        if (current < 1 || !selectFileEntry(current)) {
            // quickRead is kept across the reset, because resetting the selection would clear the
            // mode the graph command chose.
            const bool quick = driveFileSelection().quickRead;
            resetDriveFileSelection();
            driveFileSelection().quickRead = quick;
        }
        fileNo_->setText(QString::number(property("graphNumFile").toUInt()));
        words_->setText(QString::number(property("graphKolWord").toUInt()));
        {
            const QSignalBlocker block(index_);
            index_->setChecked(property("graphYesFileIndex").toBool());
        }
        noUserFunc_->setChecked(driveFileSelection().noUserFunc);
        noGraf_->setChecked(driveFileSelection().noGraf);
        name_->setText(property("graphFileName").toString());
        // The properties are cleared so that a later show does not fill the edits again.
        for (const char* p : {"graphFileName", "graphNumFile", "graphKolWord", "graphYesFileIndex"})
            setProperty(p, QVariant());
    }
    // The grid is rebuilt on every show so that it reflects list changes made elsewhere.
    fillGrid();
}

void DriveFileReadWindow::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    layoutColumns();
}

// ---------------------------------------------------------------------------
// TForm28

DriveFileQuickReadWindow::DriveFileQuickReadWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form28"));
    setWindowTitle(QStringLiteral(u"Прочитать файл из привода"));
    // The window is destroyed once closed.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    panel_ = new QWidget(scroll);
    lines_ = new QVBoxLayout(panel_);
    scroll->setWidget(panel_);
    auto* cancelButton = button(this, QStringLiteral("Cancel"), "btnCancel");
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        // Inside an MDI area, the frame is closed so that the subwindow goes as well; a
        // free-standing window closes itself.
        if (auto* f = qobject_cast<QMdiSubWindow*>(parentWidget())) f->close();
        else close();
    });
    auto* l = new QVBoxLayout(this);
    l->addWidget(scroll, 1);
    l->addWidget(cancelButton, 0, Qt::AlignRight);
    resize(420, 260);
}

void DriveFileQuickReadWindow::rebuild() {
    // The list is reloaded from the project file before the rows are rebuilt.
    ReadFileDataIni();
    // Every row is an HBox layout: its widgets are deleted, then the row itself. The stretch added
    // at the end is removed the same way.
    while (QLayoutItem* item = lines_->takeAt(0)) {
        if (QLayout* sub = item->layout()) {
            while (QLayoutItem* w = sub->takeAt(0)) {
                delete w->widget();
                delete w;
            }
        }
        delete item->widget();
        delete item;
    }
    buttons_.clear();
    const auto& list = projectSettings().MassFileGrafPrm;
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        const TFileGrafPrm& f = list[static_cast<std::size_t>(i)];
        auto* row = new QHBoxLayout;
        auto* edit = new QLineEdit(QStringLiteral(u" № ") + QString::number(f.NumFile) + QStringLiteral("   ") +
                                       f.NameFileForWrite,
                                   panel_);
        edit->setReadOnly(true);
        // A damaged entry shows its list position (index + 1) instead of a file number.
        if (f.Damaged) edit->setText(QStringLiteral(u" № %1: запись повреждена").arg(i + 1));
        QStringList flags;
        if (f.YesFileIndex) flags << QStringLiteral(u" автоиндексация");
        if (f.BlocUserFunc) flags << QStringLiteral(u" not UserFunc");
        if (f.BlocGraf) flags << QStringLiteral(u" not Graf");
        edit->setToolTip(flags.join(QStringLiteral(", ")));
        auto* ok = new QPushButton(QStringLiteral("OK"), panel_);
        ok->setFixedWidth(60);
        ok->setProperty("tag", i);
        // A damaged entry cannot be read, so its OK button is disabled.
        ok->setEnabled(!f.Damaged);
        connect(ok, &QPushButton::clicked, this, [this, i] { readLine(i); });
        row->addWidget(edit, 1);
        row->addWidget(ok);
        lines_->addLayout(row);
        buttons_.push_back(ok);
    }
    // The stretch keeps the rows at the top of the scroll area.
    lines_->addStretch();
}

void DriveFileQuickReadWindow::readLine(int index) {
    auto& st = projectSettings();
    // CurrIndexFile is set even if the entry is refused below.
    st.CurrIndexFile = index;
    if (!selectFileEntry(index)) {
        dialogs().showMessage(QStringLiteral(u"Введите файл в меню \"Отладка->Прочитать файл с привода\" !!!"));
        return;
    }
    DriveFileSelection& sel = driveFileSelection();
    // quickRead must be set before startRead so that readDone runs the commands. It is cleared
    // again if there is no reader window or the read did not start.
    sel.quickRead = true;
    MainWindow* w = MainWindow::instance();
    auto* reader = w ? qobject_cast<DriveFileReadWindow*>(w->startupWindow(QStringLiteral("TForm19"))) : nullptr;
    if (!reader || !reader->startRead()) sel.quickRead = false;
}

void DriveFileQuickReadWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The rows are rebuilt on every show so that they match the current list.
    rebuild();
}

// ---------------------------------------------------------------------------
// TForm25

DriveFileWriteWindow::DriveFileWriteWindow(QWidget* parent) : QDialog(parent) {
    // Enter in an editor ends the edit and presses no button.
    enterPressesNoButton(this);
    setObjectName(QStringLiteral("Form25"));
    setWindowTitle(QStringLiteral(u"Запись файла  в привод"));
    setModal(true);
    fileNo_ = digitsEdit(this, "Edit2");
    version_ = digitsEdit(this, "Edit1");
    signature_ = digitsEdit(this, "Edit3");
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    bar_->hide();
    auto* ok = button(this, QStringLiteral("OK"), "btnOK");
    auto* cancelButton = button(this, QStringLiteral("Cancel"), "btnCancel");
    auto* save = button(this, QStringLiteral(u"Сохранение файла"), "btnSave");
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral(u"Номер файла:"), fileNo_);
    form->addRow(QStringLiteral(u"Версия ПО"), version_);
    form->addRow(QStringLiteral(u"Сигнатура"), signature_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(save);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancelButton);
    auto* l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addWidget(bar_);
    l->addLayout(buttons);
    resize(380, 180);
    connect(ok, &QPushButton::clicked, this, [this] { startWrite(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    connect(save, &QPushButton::clicked, this, [this] { saveScp(); });
}

bool DriveFileWriteWindow::setFile(const QString& path, int fileNo) {
    // All loaded state is reset first, so a file that cannot be read leaves loaded_ false and the
    // header fields at 0.
    path_ = path;
    fileNo_->setText(QString::number(fileNo));
    body_.clear();
    loaded_ = false;
    hadHeader_ = false;
    QByteArray file;
    if (!readFileBytes(path, file)) {
        errorBox(QStringLiteral(u"Ошибка открытия файла ") + path + QLatin1Char('!'));
        version_->setText(QStringLiteral("0"));
        signature_->setText(QStringLiteral("0"));
        return false;
    }
    // The body is the file without its header, if it had one; hadHeader_ records whether it did.
    body_ = userFileBody(file, &hadHeader_);
    loaded_ = true;
    const VersionHeader v = findVersionHeader(body_);
    // Version and signature show 0 when the body has no version header.
    version_->setText(QString::number(v.found ? v.version : 0));
    signature_->setText(QString::number(v.found ? v.signature : 0));
    return true;
}

bool DriveFileWriteWindow::startWrite() {
    if (driveFileThreads().Tread_WriteFile) return false;
    std::uint32_t fileNo = 0, version = 0, signature = 0;
    // A number typed is the number sent, or nothing is sent: a file number
    // past the drive's files, or none, once went out as file 0, and a drive
    // with a file 0 would have taken the bytes there.
    if (!editNumber(fileNo_, fileNo) || fileNo < 1 || fileNo > 255) {
        errorBox(QStringLiteral(u"Файл в привод не записан: номер файла «%1» не годится (номер файла 1…255)")
                     .arg(fileNo_->text().trimmed()));
        fileNo_->setFocus();
        return false;
    }
    // The header fields are optional: an empty field is sent as 0.
    if (!headerNumber(version_, QStringLiteral(u"Версия ПО"), version) ||
        !headerNumber(signature_, QStringLiteral(u"Сигнатура"), signature))
        return false;
    // If setFile failed, the "not written" message is shown without sending anything.
    if (!loaded_) {
        writeDone(-1);
        return false;
    }
    // Nothing to write is refused before anything is sent.
    if (body_.isEmpty()) {
        writeDone(-1, drivefiletext::emptyFile());
        return false;
    }
    // The bar counts bytes of the body.
    bar_->setRange(0, std::max<int>(1, static_cast<int>(body_.size())));
    bar_->setValue(0);
    if (!StartWriteFile(static_cast<int>(fileNo), body_, signature, version, [this](int s) { writeDone(s, driveFileThreads().LastFailure); }))
        return false;
    bar_->show();
    return true;
}

void DriveFileWriteWindow::writeDone(int status, const QString& why) {
    // A failure says why, and how far the write got.
    const QString reason = why.isEmpty() ? QString() : QLatin1Char('\n') + why;
    // The bar goes before the verdict: a write that stopped short never stands full beside it.
    bar_->hide();
    // -1 means not written, -2 means the check after writing failed, and any other status means
    // the file was written.
    if (status == -1)
        errorBox(drivefiletext::notWritten() + reason);
    else if (status == -2)
        errorBox(drivefiletext::verifyFailed() + reason);
    else
        dialogs().messageBox(drivefiletext::writtenToDrive(), QString(), mb::IconInformation);
    bar_->hide();
    // The dialog closes after the verdict only if it is still visible.
    if (isVisible()) accept();
}

bool DriveFileWriteWindow::saveScp() {
    if (!loaded_) return false;
    std::uint32_t version = 0, signature = 0;
    if (!headerNumber(version_, QStringLiteral(u"Версия ПО"), version) ||
        !headerNumber(signature_, QStringLiteral(u"Сигнатура"), signature))
        return false;
    const QFileInfo fi(path_);
    // The .SCP file sits next to the source and keeps its full base name: /data/a.b.bin gives
    // /data/a.b.SCP.
    const QString target = fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".SCP");
    QString error;
    // The header is built from the typed version and signature and put in front of the body;
    // writeFileAtomic reports a failure through error.
    if (!writeFileAtomic(target, userFileHeader(version, signature, body_) + body_, &error)) {
        errorBox(notWrittenText(target, error));
        return false;
    }
    if (isVisible()) accept();
    return true;
}

void DriveFileWriteWindow::cancel() {
    // Cancel during a write asks the write to stop and leaves the dialog open.
    if (driveFileThreads().Tread_WriteFile) {
        StopWriteFile();
        return;
    }
    reject();
}

}  // namespace movra
