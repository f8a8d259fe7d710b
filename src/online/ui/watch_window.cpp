#include "online/ui/watch_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "compiler/build_command.h"
#include "core/project_file.h"
#include "link/dump_reader.h"
#include "link/scale_readers.h"
#include "online/ui/runner_placement.h"
#include "platform/main_sink.h"

namespace movra {

namespace {
const QString kAdd = QStringLiteral("+");
}

WatchWindow::WatchWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form10"));
    setWindowTitle(QStringLiteral("Watch"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* top = new QHBoxLayout;
    const char16_t* captions[] = {u"Чтение данных", u"Чтение данных по времени", u"Остановить чтение данных"};
    for (int i = 0; i < 3; ++i) {
        buttons_[i] = new QPushButton(QString::fromUtf16(captions[i]), this);
        top->addWidget(buttons_[i]);
    }
    connect(buttons_[0], &QPushButton::clicked, this, &WatchWindow::readOnceClick);
    connect(buttons_[1], &QPushButton::clicked, this, &WatchWindow::readPeriodicClick);
    connect(buttons_[2], &QPushButton::clicked, this, &WatchWindow::stopClick);
    period_ = new QSpinBox(this);
    period_->setRange(100, 10000);
    period_->setSingleStep(10);
    period_->setValue(500);
    period_->setSuffix(QStringLiteral(u" мс"));
    top->addWidget(period_);
    local_ = new QRadioButton(QStringLiteral(u"локальная"), this);
    drive_ = new QRadioButton(QStringLiteral(u"по СОМ"), this);
    local_->setChecked(true);
    top->addWidget(local_);
    top->addWidget(drive_);
    dec_ = new QCheckBox(QStringLiteral("Dec"), this);
    dec_->setChecked(true);
    top->addWidget(dec_);
    top->addStretch();
    connect(local_, &QRadioButton::toggled, this, [this] {
        cancelEdit();
        repaintValues();
    });
    connect(dec_, &QCheckBox::toggled, this, [this] {
        cancelEdit();
        repaintValues();
    });

    grid_ = new QTableWidget(this);
    grid_->setColumnCount(5);
    grid_->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("address"),
                                      QStringLiteral("Value"), QStringLiteral("Value_IQ")});
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setColumnWidth(0, 160);
    grid_->setColumnWidth(1, 50);  // "FLOAT" whole in the default font
    grid_->setColumnWidth(2, 70);
    grid_->setColumnWidth(3, 70);
    grid_->installEventFilter(this);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        if (col == 0 && row == grid_->rowCount() - 1) openChooser();
    });
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row, int col) {
        if (col == 3) beginEdit(row);
    });
    auto closeEditor = [this] { cancelEdit(); };
    connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, this, closeEditor);
    connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, this, closeEditor);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionMoved, this, closeEditor);
    connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (chooser_->isVisible()) placeOverCell(chooser_, grid_->rowCount() - 1, 0, 22);
    });

    chooser_ = new QComboBox(grid_->viewport());
    chooser_->setEditable(true);
    chooser_->hide();
    chooser_->installEventFilter(this);
    chooser_->lineEdit()->installEventFilter(this);
    editor_ = new QLineEdit(grid_->viewport());
    editor_->hide();
    editor_->installEventFilter(this);
    grid_->verticalHeader()->setDefaultSectionSize(chooser_->sizeHint().height() - 2);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->addLayout(top);
    lay->addWidget(grid_);

    timer1_ = new QTimer(this);
    timer1_->setInterval(100);
    connect(timer1_, &QTimer::timeout, this, [this] {
        if (dumpReaderKind() != 0) return;
        timer1_->stop();
        (parentWidget() ? parentWidget() : static_cast<QWidget*>(this))->close();
    });

    if (ProjectBuilt()) loadWatchList(projectFileState().ProjectPath);
    setReading(dumpReaderKind() == kDumpKindWatch);
    rebuild();
    resize(520, 360);
    QTimer::singleShot(0, this, [this] { restoreWindowPlacement(this); });
}

WatchWindow::~WatchWindow() = default;

bool WatchWindow::hex() const { return !dec_->isChecked(); }
bool WatchWindow::local() const { return local_->isChecked(); }

void WatchWindow::rebuild() {
    vars_ = projectNetVars();
    const std::vector<int>& list = watchLists().ListWatch();
    // Without a build there is no list: one empty row.
    const int rows = vars_.empty() ? 1 : int(list.size()) + 1;
    grid_->setRowCount(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 5; ++c) {
            auto* it = new QTableWidgetItem;
            it->setForeground(Qt::black);
            grid_->setItem(r, c, it);
        }
    grid_->item(rows - 1, 0)->setText(kAdd);
    grid_->item(rows - 1, 0)->setToolTip(QStringLiteral(u"Добавить переменную (двойной щелчок)"));
    repaintValues();
}

void WatchWindow::repaintValues() {
    const std::vector<int>& list = watchLists().ListWatch();
    const WatchMemory m = local() ? workMemVars() : driveMemVars();
    const std::uint32_t start = imageVarAreaStart();
    const bool h = hex();
    for (int r = 0; r + 1 < grid_->rowCount() && std::size_t(r) < list.size(); ++r) {
        const int k = list[std::size_t(r)];
        if (k < 0 || std::size_t(k) >= vars_.size()) continue;
        const WatchVar& v = vars_[std::size_t(k)];
        grid_->item(r, 0)->setText(v.name);
        if (grid_->item(r, 0)->icon().isNull()) grid_->item(r, 0)->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
        grid_->item(r, 1)->setText(watchTypeText(v.type));
        grid_->item(r, 2)->setText(watchAddressText(v, start, h));
        grid_->item(r, 3)->setText(watchValueText(v, m, h));
        grid_->item(r, 4)->setText(watchIqText(v, m, h));
    }
}

void WatchWindow::shellMessage(int msg, std::intptr_t wParam, std::intptr_t) {
    if (msg == WM_RefreshDebug || (msg == WM_RefreshDebugGrid && wParam == kDumpKindWatch)) repaintValues();
}

void WatchWindow::placeOverCell(QWidget* w, int row, int col, int indent) {
    const QRect r = grid_->visualRect(grid_->model()->index(row, col));
    const int width = col == 0 ? r.width() - 20 : r.width() - indent;
    w->setGeometry(r.x() + indent, r.y(), std::max(40, width), r.height());
}

void WatchWindow::openChooser() {
    if (vars_.empty()) return;
    const std::vector<int>& list = watchLists().ListWatch();
    chooser_->clear();
    for (int k : projectListNetVar()) {
        if (k < 0 || std::size_t(k) >= vars_.size()) continue;
        if (std::find(list.begin(), list.end(), k) != list.end()) continue;
        chooser_->addItem(vars_[std::size_t(k)].name);
    }
    chooser_->setCurrentIndex(-1);
    chooser_->setEditText(QString());
    placeOverCell(chooser_, grid_->rowCount() - 1, 0, 22);
    chooser_->show();
    chooser_->setFocus();
}

void WatchWindow::acceptChooser(const QString& name) {
    if (exiting_) return;
    exiting_ = true;
    chooser_->hide();
    exiting_ = false;
    if (chooser_->findText(name, Qt::MatchExactly) >= 0) {
        const int k = findNetVar(vars_, name);
        if (k >= 0) {
            watchLists().ListWatch().push_back(k);
            rebuild();
        }
    }
    grid_->setFocus();
}

void WatchWindow::removeRow(int row) {
    std::vector<int>& list = watchLists().ListWatch();
    if (row < 0 || std::size_t(row) >= list.size()) return;
    cancelEdit();
    list.erase(list.begin() + row);
    rebuild();
}

void WatchWindow::beginEdit(int row) {
    cancelEdit();
    const std::vector<int>& list = watchLists().ListWatch();
    if (!local() || row < 0 || std::size_t(row) >= list.size()) return;
    const int k = list[std::size_t(row)];
    if (k < 0 || std::size_t(k) >= vars_.size()) return;
    const WatchVar& v = vars_[std::size_t(k)];
    editRow_ = row;
    editor_->setMaxLength(watchEditMaxLength(v.type, hex()) > 0 ? watchEditMaxLength(v.type, hex()) : 32767);
    editor_->setText(watchEditText(v, workMemVars(), hex()));
    placeOverCell(editor_, row, 3, 2);
    editor_->show();
    editor_->setFocus();
    editor_->selectAll();
}

void WatchWindow::acceptEdit() {
    if (exiting_ || editRow_ < 0) return;
    exiting_ = true;
    const std::vector<int>& list = watchLists().ListWatch();
    if (std::size_t(editRow_) < list.size()) {
        const int k = list[std::size_t(editRow_)];
        if (k >= 0 && std::size_t(k) < vars_.size())
            watchWriteValue(vars_[std::size_t(k)], workMemVars(), hex(), editor_->text());
    }
    editRow_ = -1;
    editor_->hide();
    exiting_ = false;
    repaintValues();
    grid_->setFocus();
}

void WatchWindow::cancelEdit() {
    if (editRow_ < 0 && !editor_->isVisible()) return;
    exiting_ = true;
    editRow_ = -1;
    editor_->hide();
    exiting_ = false;
}

bool WatchWindow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == editor_) {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Escape) {
                cancelEdit();
                grid_->setFocus();
                return true;
            }
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                acceptEdit();
                return true;
            }
            const std::vector<int>& list = watchLists().ListWatch();
            if (!k->text().isEmpty() && editRow_ >= 0 && std::size_t(editRow_) < list.size()) {
                const int type = vars_[std::size_t(list[std::size_t(editRow_)])].type;
                const bool ctrl = k->modifiers() & Qt::ControlModifier;
                if (!ctrl && k->key() != Qt::Key_Backspace && k->key() != Qt::Key_Delete &&
                    !watchEditCharAllowed(type, hex(), k->text().at(0)))
                    return true;
            }
        } else if (e->type() == QEvent::FocusOut && editor_->isVisible()) {
            acceptEdit();
        }
    } else if (watched == chooser_ || watched == chooser_->lineEdit()) {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Escape) {
                exiting_ = true;
                chooser_->hide();
                exiting_ = false;
                grid_->setFocus();
                return true;
            }
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                acceptChooser(chooser_->currentText());
                return true;
            }
        } else if (e->type() == QEvent::FocusOut && chooser_->isVisible() && !chooser_->view()->isVisible() &&
                   !chooser_->hasFocus() && !chooser_->lineEdit()->hasFocus()) {
            acceptChooser(chooser_->currentText());
        }
    } else if (watched == grid_ && e->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
            removeRow(grid_->currentRow());
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void WatchWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    cancelEdit();
}

void WatchWindow::setReading(bool on) {
    buttons_[0]->setEnabled(!on);
    buttons_[1]->setEnabled(!on);
    period_->setEnabled(!on);
    buttons_[2]->setEnabled(on);
}

void WatchWindow::startReading(int periodMs) {
    ScaleState& links = scaleState();
    if (dumpReaderKind() != 0) return;
    if (links.CheckEthernet && !links.CheckEthernet()) return;
    if (periodMs > 0 && links.CheckConcurrentPolling) links.CheckConcurrentPolling();
    const WatchMemory drive = driveMemVars();
    if (!drive.valid()) return;
    // The variable area: the drive's memory from the variables' start, at most
    // what one dump may read.
    const std::size_t length = std::min<std::size_t>(drive.wordBytes, kMaxDumpBytes);
    setReading(true);
    QPointer<WatchWindow> self(this);
    StartReadDump(kDumpKindWatch, drive.vars, drive.wordBytes, periodMs, int(length), [self] {
        if (self) self->setReading(false);
        if (scaleState().CheckConcurrentPolling) scaleState().CheckConcurrentPolling();
    });
}

void WatchWindow::readOnceClick() { startReading(0); }
void WatchWindow::readPeriodicClick() { startReading(period_->value()); }
void WatchWindow::stopClick() { RequestStopReadDump(); }

void WatchWindow::closeEvent(QCloseEvent* e) {
    if (dumpReaderKind() == kDumpKindWatch) {
        RequestStopReadDump();
        timer1_->start();
        e->ignore();
        return;
    }
    saveWatchList(projectFileState().ProjectPath);
    saveWindowPlacement(this);
    QWidget::closeEvent(e);
}

}  // namespace movra
