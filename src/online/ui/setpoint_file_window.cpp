#include "online/ui/setpoint_file_window.h"

#include <QPointer>

#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/build_state.h"
#include "core/close_checks.h"
#include "compiler/derived_tables.h"
#include "core/param_lookup.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_settings.h"
#include "core/ui/open_cell_edits.h"
#include "core/recovery_file.h"
#include "core/ui/stop_signals.h"
#include "core/value_format.h"
#include "gen/mem_image.h"
#include "link/scale_readers.h"
#include "link/setpoint_reader.h"
#include "link/setpoint_writer.h"
#include "link/ust_transfer.h"
#include "online/setpoint_edit.h"
#include "online/setpoint_list_file.h"
#include "online/setpoint_services.h"
#include "online/ui/setpoint_base_params_window.h"
#include "online/ui/setpoint_cell_editors.h"
#include "online/ui/setpoint_file_choice.h"
#include "online/ui/setpoint_grid_ui.h"
#include "online/ui/runner_placement.h"
#include "online/ust_image.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"

namespace movra {
namespace {

constexpr int kFileColumns = 10;
const QString kFileWidths = QStringLiteral("FormCreateFileUstColWidths");
const QColor kCurrent(170, 170, 89);
const QColor kReadOnly(255, 255, 128);
const QColor kChanged(157, 255, 189);
const QColor kBasePrm(198, 198, 0);
const QColor kNameChanged(0, 255, 0);
const QColor kVarUnitChanged(0, 191, 63);
const QString kDtuFilter = QStringLiteral(u"Файлы уставок (*.dtu)|*.dtu");

const TParam* reserve(int i) {
    const auto& tbl = model().TblParamRes;
    return i >= 0 && std::size_t(i) < tbl.size() ? &tbl[std::size_t(i)] : nullptr;
}
bool isTek(const TParam& p) { return p.Kind.contains(QStringLiteral("TEK")); }

int unitOf(const std::vector<TPrmUnitPow>& t, int i) {
    return i >= 0 && std::size_t(i) < t.size() ? t[std::size_t(i)].Unit : -1;
}
// The snapshot of the unit table taken when the editor is shown.
std::vector<TPrmUnitPow>& unitSnapshot() {
    static std::vector<TPrmUnitPow> s;
    return s;
}
bool unitChanged(int i) { return unitOf(model().TblPrmUnitPow, i) != unitOf(unitSnapshot(), i); }

// A limit or the default: a word in image units (4096 = the base) like the
// value beside it, shown by the same view, the drive's bases and decimals.
QString limitText(int p, std::uint16_t TParam::*field) {
    const TParam& r = model().TblParam[std::size_t(p)];
    if (flgFormat(r.FLGPRM) == NtxtFrmt && field != &TParam::DEFAULTSET) return QString::number(r.*field);
    return ustImageWordText(p, r.*field, nextRecordWord(p, field));
}

int setpointRows() { return std::min<int>(int(ustSetpointCount()), int(model().TblParam.size())); }

}  // namespace

QString ustFileCellText(int p, int column) {
    const TParam* r = setpointRecord(p);
    if (!r || isTek(*r)) return {};
    switch (column) {
    case 0: return QString::number(p);
    case 1: return r->Name;
    case 2: return r->FullName;
    case 3:
        // No read has answered for it: blank (greyed, saying why), not a "0".
        if (ustFileValueNeverRead(p)) return {};
        return ustImageValueText(p, r->ValFile, nextRecordWord(p, &TParam::ValFile));
    case 4: return flgFormat(r->FLGPRM) < 1 ? QString() : ustImageUnit(p, ustOwnUnitText(p));
    case 5: return limitText(p, &TParam::LOWLIM);
    case 6: return limitText(p, &TParam::HIGHLIM);
    case 7: return QString::number(r->IDGR);
    case 8: return QString::number(r->IDPRM);
    case 9: return limitText(p, &TParam::DEFAULTSET);
    default: return {};
    }
}

QColor ustFileCellBackground(int p, int column, bool current) {
    const TParam* r = setpointRecord(p);
    if (!r || isTek(*r)) return {};
    const TParam* res = reserve(p);
    const int format = flgFormat(r->FLGPRM);
    switch (column) {
    case 0: return current ? kCurrent : QColor();
    case 1:
        if (ustFileChanged(p) || unitChanged(p)) return kNameChanged;
        return current ? kCurrent : QColor();
    case 2:
    case 5:
    case 6: return kReadOnly;
    case 3:
        if (IsBasePrm(p)) return kBasePrm;
        return ustFileChanged(p) ? kChanged : QColor();
    case 4:
        if (format > 1 && unitChanged(p)) return flgVarPowUnit(r->FLGPRM) ? kVarUnitChanged : kChanged;
        return kReadOnly;
    case 7: return format != 0 && res && res->IDGR != r->IDGR ? kChanged : kReadOnly;
    case 8: return format != 0 && res && res->IDPRM != r->IDPRM ? kChanged : kReadOnly;
    case 9: {
        const TParam* n = setpointRecord(p + 1);
        const TParam* nres = reserve(p + 1);
        const bool pair = n && flgFormat(n->FLGPRM) == 0;
        const bool changed = (res && res->DEFAULTSET != r->DEFAULTSET) ||
                             (pair && nres && nres->DEFAULTSET != n->DEFAULTSET);
        return changed ? kChanged : kReadOnly;
    }
    default: return {};
    }
}

SetpointFileWindow::SetpointFileWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FormCreateFileUst"));
    setWindowTitle(QStringLiteral(u"Формирование файла уставок"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1100, 600);

    auto* bar = new QHBoxLayout;
    const struct {
        const char* name;
        const char16_t* text;
        const char16_t* hint;
        void (SetpointFileWindow::*run)();
    } buttons[] = {
        {"SpeedButton6", u"Сохранить", u"Сохранить файл уставок", &SetpointFileWindow::saveFile},
        {"SpeedButton5", u"Открыть", u"Открыть файл уставок", &SetpointFileWindow::openFile},
        {"SpeedButton4", u"Записать в привод", u"Записать файл уставок в привод", &SetpointFileWindow::writeFileToDrive},
        {"SpeedButton7", u"Прочитать и сохранить", u"Прочитать текущие уставки с привода и сохранить на диск ",
         &SetpointFileWindow::readCurrentAndSave},
        {"SpeedButton1", u"Файл привода на диск", u"Прочитать файл уставок с привода и сохранить на диск",
         &SetpointFileWindow::readDriveFile},
        {"SpeedButton8", u"Параметры баз", u"Задание параметров влияющих на базы", &SetpointFileWindow::baseParams},
    };
    for (const auto& b : buttons) {
        QToolButton* tb = makeSetpointButton(this, QString::fromLatin1(b.name), QString::fromUtf16(b.text), QString::fromUtf16(b.hint));
        // Each button reads or writes the grid's values: a value still being
        // typed is stored first.
        connect(tb, &QToolButton::clicked, this, [this, run = b.run] {
            if (commitOpenEdits(this)) (this->*run)();
        });
        bar->addWidget(tb);
    }
    bar->addStretch();
    // The views and the firmware switch stand in a row of their own: beside
    // the six buttons they made the window wider than a 1280-pixel screen.
    auto* viewRow = new QHBoxLayout;
    const char16_t* viewTexts[] = {u"по Base", u"Проценты", u"Без пересчета"};
    for (int i = 0; i < 3; ++i) {
        views_[i] = new QRadioButton(QString::fromUtf16(viewTexts[i]), this);
        views_[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        connect(views_[i], &QRadioButton::clicked, this, [this, i] { setView(i); });
        viewRow->addWidget(views_[i]);
    }
    offBox_ = new QCheckBox(QStringLiteral(u"Отключена микропрограмма"), this);
    offBox_->setObjectName(QStringLiteral("CheckBox1"));
    connect(offBox_, &QCheckBox::clicked, this, [this](bool on) { setFirmwareOff(on); });
    viewRow->addWidget(offBox_);
    viewRow->addStretch();

    grid_ = makeSetpointGrid(this, setpointFileGridHeaders());
    grid_->installEventFilter(this);
    editors_ = new UstCellEditors(grid_);
    editors_->fitRowHeight();
    editors_->onEnd = [this](UstEditor kind, UstCellEditors::End how) { endEdit(int(kind), int(how)); };
    editors_->editOnDoubleClick(3, [this](int row) { startEdit(row); });
    // A command, the close or a stop stores an open value as leaving the
    // cell would; a text the file cannot take stays open and refused (a stop
    // keeps it as text), never dropped without a word.
    editors_->refusalOnLeave = [this] {
        if (editors_->kind() != UstEditor::Text || editors_->unchanged()) return QString();
        return fileTextRefusal(editors_->record(), editors_->text());
    };

    info_ = new QTextEdit(this);
    info_->setObjectName(QStringLiteral("RichEdit_Hand"));
    info_->setReadOnly(true);
    info_->setFont(QFont(QStringLiteral("Courier New"), 9));
    info_->setStyleSheet(QStringLiteral("background-color: rgb(195, 195, 195);"));
    info_->setFixedWidth(300);
    info_->setFixedHeight(80);
    // Until a row is chosen the box has nothing to say: it stays hidden. It
    // stands beside the grid, never over it: a floating box hid the values of
    // the grid's right columns.
    info_->hide();
    timer1_ = new QTimer(this);
    timer1_->setInterval(20);
    // A new link session drops the drive's bases, a read takes them: the
    // marks of values shown by them follow.
    auto* basesWatch = new QTimer(this);
    basesWatch->setInterval(500);
    connect(basesWatch, &QTimer::timeout, this, [this] {
        if (shownBasesKnown_ != int(ustDriveBasesKnown()) && !editors_->isOpen()) refreshGrid();
    });
    basesWatch->start();
    connect(timer1_, &QTimer::timeout, this, [this] {
        const QString t = infoText();
        if (info_->toPlainText() != t) info_->setPlainText(t);
        info_->setFixedHeight(FirmwareOff() ? 320 : 80);
        info_->setVisible(!t.isEmpty());
    });
    connect(grid_, &QTableWidget::currentCellChanged, this, [this] {
        if (!timer1_->isActive()) timer1_->start();
        refreshGrid();
    });

    status_ = makeSetpointStatusPanel(this);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->addLayout(bar);
    lay->addLayout(viewRow);
    auto* body = new QHBoxLayout;
    body->addWidget(grid_, 1);
    body->addWidget(info_, 0, Qt::AlignTop);
    lay->addLayout(body, 1);
    lay->addWidget(status_);

    const int mode = model().BaseViewMode;
    if (mode >= 0 && mode < 3) views_[mode]->setChecked(true);
    QTimer::singleShot(0, this, [this] { restoreWindowPlacement(this); });
}

SetpointFileWindow::~SetpointFileWindow() = default;

void SetpointFileWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (shownOnce_) return;
    shownOnce_ = true;
    ProjectModel& m = model();
    offBox_->setVisible(m.ProjectNastr.VerForZuro07 != 0);
    if (m.ProjectNastr.VerForZuro07) {
        // A console project's editor starts offline, on the defaults.
        offBox_->setChecked(true);
        setFirmwareOff(true);
        setView(BaseViewRaw);
        for (TParam& p : m.TblParam) {
            p.ValDrive = p.DEFAULTSET;
            SetSpecPrmValue(p.IDGR, p.IDPRM, p.ValDrive);
        }
        // A default is an image word (4096 = the base), as the value is.
        for (TParam& p : m.TblParam) p.ValFile = p.DEFAULTSET;
        markAllUstFileValuesOwn(true);
        setView(BaseViewByBase);
    }
    restoreColumnWidths(grid_, kFileWidths, 12);
    // The snapshots against which changes are coloured.
    for (std::size_t i = 0; i < std::min(m.TblParam.size(), m.TblParamRes.size()); ++i)
        m.TblParamRes[i].ValFile = m.TblParam[i].ValFile;
    unitSnapshot() = m.TblPrmUnitPow;
    refreshGrid();
}

void SetpointFileWindow::shellMessage(int msg, std::intptr_t wParam, std::intptr_t) {
    // A write's end, and a read or a lost link that changed what is known of the values.
    if ((msg == WM_UstWritten && wParam == 0) || (msg == WM_RefreshDebugGrid && wParam == 1)) refreshGrid();
}

QString SetpointFileWindow::cellText(int row, int column) const { return ustFileCellText(row, column); }

void SetpointFileWindow::refreshGrid() {
    shownBasesKnown_ = int(ustDriveBasesKnown());
    const int rows = std::max(1, setpointRows());
    if (grid_->rowCount() != rows) grid_->setRowCount(rows);
    const int current = grid_->currentRow();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < kFileColumns; ++c) {
            QTableWidgetItem* it = setCellText(grid_, r, c, r < setpointRows() ? cellText(r, c) : QString());
            const QColor bg = r < setpointRows() ? ustFileCellBackground(r, c, r == current) : QColor();
            it->setBackground(bg.isValid() ? QBrush(bg) : QBrush());
            if (c == 3 || c == 5 || c == 6 || c == 9) markUnreadBaseCell(it, r < setpointRows() ? r : -1, c, palette());
        }
}

bool SetpointFileWindow::valueIsUnknown(int row) const { return !ustFileValueUnknown(row).isEmpty(); }

bool SetpointFileWindow::refuseUnknownValues() {
    // Values the drive has not given would be saved as if they were its.
    const QStringList unknown = ustFileValuesUnknown();
    if (unknown.isEmpty()) return false;
    const QString text = QStringLiteral(u"Файл уставок не сохранён: значения уставок не известны (%1):\n%2\n"
                                        u"Прочитайте уставки из привода или откройте файл уставок.")
                             .arg(unknown.size())
                             .arg(unknown.join(QLatin1Char('\n')));
    status_->setText(text.section(QLatin1Char('\n'), 0, 0));
    dialogs().messageBox(text, QStringLiteral(u"Сохранение файла уставок"), mb::IconWarning);
    return true;
}

bool SetpointFileWindow::saveImage(const QString& file) {
    if (refuseUnknownValues()) return false;
    if (!WriteUstImage(file)) return false;
    buildState().UstFileName = file;
    recoveryDataSaved(QStringLiteral("setpoints"));
    return true;
}

QString SetpointFileWindow::infoText() const {
    const int p = grid_->currentRow();
    const TParam* r = setpointRecord(p);
    if (!r) return {};
    const ProjectModel& m = model();
    // WriteValue and Curr are the drive's words (a based setpoint's in its
    // base's units), the image value and the limits image words: each shown
    // in the view's unit, as the grid shows them.
    auto driveWord = [&](std::uint16_t TParam::*field) { return ustRegisterText(p, r->*field, nextRecordWord(p, field)); };
    auto imageWord = [&](std::uint16_t TParam::*field) {
        return ustImageWordText(p, r->*field, nextRecordWord(p, field));
    };
    QString s = QStringLiteral("WriteValue=") + driveWord(&TParam::ValNew) + QLatin1Char('\r') +
                QStringLiteral("Curr=") + driveWord(&TParam::ValDrive) + QLatin1Char('\r') + QStringLiteral("ZavSet=") +
                ustImageValueText(p, r->ValFile, nextRecordWord(p, &TParam::ValFile)) + QLatin1Char('\r') +
                QStringLiteral("LowLim=") + imageWord(&TParam::LOWLIM) + QLatin1Char('\r') +
                QStringLiteral("HighLim=") + imageWord(&TParam::HIGHLIM) + QStringLiteral("\n\r");
    if (FirmwareOff()) {
        s += QStringLiteral(u"Реальные значения баз:\r");
        for (int i = 0; i < BaseSlotCount; ++i)
            s += m.MassBaseSpo[std::size_t(i)].Name.leftJustified(10) + QStringLiteral(" ---- ") +
                 QString::number(m.BaseSpoValue[std::size_t(i)]).rightJustified(8) + QLatin1Char('\r');
    }
    return s;
}

void SetpointFileWindow::setFirmwareOff(bool on) {
    FirmwareOff() = on;
    ProjectModel& m = model();
    for (int i = 0; i < BaseSlotCount; ++i) {
        const std::size_t k = std::size_t(i);
        m.BaseSpoValue[k] = k < m.BaseNames.size() ? std::uint16_t(m.BaseNames[k].Value) : 0;
    }
    refreshGrid();
}

void SetpointFileWindow::setView(int mode) {
    model().BaseViewMode = mode;
    if (mode >= 0 && mode < 3) views_[mode]->setChecked(true);
    refreshGrid();
}

bool SetpointFileWindow::startEdit(int row) {
    const TParam* r = setpointRecord(row);
    if (!r || row >= setpointRows() || IsBasePrm(row)) return false;
    return editors_->open(row, 3, row, r->ValFile, nextRecordWord(row, &TParam::ValFile), ustFileCellText(row, 3));
}

void SetpointFileWindow::endEdit(int kindValue, int howValue) {
    const auto kind = UstEditor(kindValue);
    const auto how = UstCellEditors::End(howValue);
    const int p = editors_->record();
    // An editor left as it opened changes nothing (its text is the value as shown).
    if (editors_->unchanged()) {
        refreshGrid();
        grid_->setFocus();
        return;
    }
    // Esc drops what was typed. Online a value reaches the drive only by
    // Enter; left otherwise, it is the file's value only.
    if (how == UstCellEditors::End::Escape) {
        refreshGrid();
        grid_->setFocus();
        return;
    }
    const bool off = FirmwareOff();
    const UstFileEditTarget target = off ? UstFileEditTarget::Offline
                                     : how == UstCellEditors::End::Enter ? UstFileEditTarget::Drive
                                                                         : UstFileEditTarget::FileOnly;
    switch (kind) {
    case UstEditor::Text: {
        const QPointer<SetpointFileWindow> self(this);
        const UstFileEditResult r = fileTextEdit(p, editors_->text(), target);
        if (!self) return;  // a base read for the value waited with the events handled
        if (!r.refusal.isEmpty()) {
            // Said where it was typed; nothing is sent. At a stop nobody
            // reads a box: the log names the text and why it was not taken.
            refreshGrid();
            status_->setText(r.refusal);
            if (stopRequestedBySignal())
                mainSink().addLogLine(QStringLiteral(u"Формирование файла уставок: значение «%1» не принято: %2")
                                          .arg(editors_->text(), r.refusal),
                                      0xFFFF0000);
            else
                dialogs().messageBox(r.refusal, QStringLiteral(u"Ошибка"), mb::IconError);
            grid_->setFocus();
            return;
        }
        if (r.rangeError)
            dialogs().messageBox(ustFileRangeErrorText(), QStringLiteral(u"Ошибка"), mb::IconError);
        writtenNote_ = r.written;
        break;
    }
    case UstEditor::Mask: fileMaskEdit(p, editors_->text(), target); break;
    case UstEditor::List: fileListEdit(p, editors_->listItem(), target); break;
    case UstEditor::DateTime: fileDateEdit(p, editors_->unixSeconds(), target); break;
    default: break;
    }
    refreshGrid();
    if (target == UstFileEditTarget::Drive) send();
    grid_->setFocus();
}

void SetpointFileWindow::send() {
    status_->clear();
    if (FirmwareOff()) return;
    // The values being sent are the drive's from now on, not the file's own:
    // the writer gives them to the file once the drive confirms them.
    for (int i = 0; i < int(model().TblParam.size()); ++i)
        if (model().TblParam[std::size_t(i)].Changed == 1) markUstFileValueOwn(i, false);
    // The write waits for the drive with the events handled: whatever closed
    // this window meanwhile, nothing of it is touched after.
    const QPointer<SetpointFileWindow> self(this);
    const QString note = std::exchange(writtenNote_, QString());
    if (StartWriteUstToControl(1)) {
        // A value the drive's base holds otherwise than typed is told beside the success.
        if (self && !note.isEmpty())
            status_->setText((status_->text().isEmpty() ? QStringLiteral(u"Значение записано в привод") : status_->text()) +
                             QStringLiteral(u"; ") + note);
        ustStartMicroProgAndRead(false);
    }
    if (self) refreshGrid();
}

QString SetpointFileWindow::chooseSetpointFile(bool forSave) {
    const QString proposed = proposedSetpointFile();
    if (forSave) {
        return saveFileNameCompleted(QStringLiteral(u"Сохранить файл уставок"), proposed, kDtuFilter);
    }
    const QString filter = model().ProjectNastr.VerForZuro07
                               ? QStringLiteral(u"Файл уставок (*.STTL)|*.STTL|Файл уставок (*.dtu)|*.dtu|"
                                                u"Все (*.STTL, *.dtu)|*.STTL;*.dtu")
                               : kDtuFilter;
    return dialogs().openFileName(QStringLiteral(u"Открыть файл уставок"), proposed, filter);
}

void SetpointFileWindow::saveFile() {
    // Refused before a name is asked for: the name would be asked in vain.
    if (refuseUnknownValues()) {
        refreshGrid();
        return;
    }
    const QString file = chooseSetpointFile(true);
    if (file.isEmpty()) return;
    saveImage(file);
    refreshGrid();
}

namespace {

bool anyFileValueChanged() {
    for (int i = 0; i < int(model().TblParam.size()); ++i)
        if (ustFileChanged(i)) return true;
    return false;
}

}  // namespace

bool SetpointFileWindow::askSaveChanges(bool dropOnNo) {
    if (!anyFileValueChanged()) return true;
    const int answer = askToSaveEdits(QStringLiteral(u"Значения уставок изменены. Хотите сохранить уставки?"),
                                      QStringLiteral(u"Предупреждение"), mb::YesNoCancel | mb::IconQuestion,
                                      ustFileRecovery());
    if (answer == id::Cancel) return false;
    if (answer == id::Yes) {
        const QString file = chooseSetpointFile(true);
        return !file.isEmpty() && saveImage(file);
    }
    if (dropOnNo) {
        ProjectModel& m = model();
        for (std::size_t i = 0; i < std::min(m.TblParam.size(), m.TblParamRes.size()); ++i)
            m.TblParam[i].ValFile = m.TblParamRes[i].ValFile;
    }
    return true;
}

void SetpointFileWindow::openFile() {
    if (!askSaveChanges(false)) return;
    const QString file = chooseSetpointFile(false);
    if (file.isEmpty()) return;
    loadFile(file);
}

bool SetpointFileWindow::openFile(const QString& file) {
    if (!askSaveChanges(false)) return false;
    loadFile(file);
    return true;
}

void SetpointFileWindow::loadFile(const QString& file) {
    ReadUstImage(file, FirmwareOff());
    buildState().UstFileName = file;
    refreshGrid();
}

void SetpointFileWindow::writeFileToDrive() {
    if (!ustCheckEthernet()) return;
    const int fileNo = chooseSetpointDriveFile(QStringLiteral(u"Запись файла уставок"), this);
    if (fileNo == 0) return;
    const QString file = chooseSetpointFile(false);
    if (file.isEmpty()) return;
    bool changed = false;
    for (int i = 0; i < int(model().TblParam.size()) && !changed; ++i) changed = ustFileChanged(i);
    if (file == buildState().UstFileName && changed &&
        askToSaveEdits(QStringLiteral(u"Значения уставок изменены. Хотите сохранить уставки?"),
                       QStringLiteral(u"Предупреждение"), mb::YesNo | mb::IconQuestion, ustFileRecovery()) == id::Yes &&
        !saveImage(file))
        return;
    StartWriteUstFile(fileNo, file);
}

void SetpointFileWindow::readCurrentAndSave() {
    // Without a link the check says so and nothing is read or saved; a read
    // that ended short (the link lost) leaves the window saying so too.
    if (!ustStartMicroProgAndRead(true)) {
        status_->setText(QStringLiteral(u"Файл уставок не сохранён: чтение уставок из привода не завершено."));
        return;
    }
    refreshGrid();
    // The file holds what was read, or nothing: a value the drive did not
    // give would be saved as an old one.
    QStringList notRead;
    for (const QString& entry : ustFileValuesUnknown(true)) notRead << entry.section(QStringLiteral(u" — "), 0, 0);
    if (!notRead.isEmpty()) {
        const QString text = QStringLiteral(u"Уставки не прочитаны из привода (%1 из %2): %3. Файл уставок не сохранён.")
                                 .arg(notRead.size())
                                 .arg(ustRecordCount(model().TblParam))
                                 .arg(notRead.join(QStringLiteral(", ")));
        status_->setText(text);
        dialogs().messageBox(text, QStringLiteral(u"Ошибка"), mb::IconError);
        return;
    }
    const QString file = chooseSetpointFile(true);
    if (file.isEmpty()) return;
    saveImage(file);
    refreshGrid();
}

void SetpointFileWindow::readDriveFile() {
    if (!ustCheckEthernet()) return;
    const int fileNo = chooseSetpointDriveFile(QStringLiteral(u"Сохранение файла уставок"), this);
    if (fileNo == 0) return;
    const QString file = chooseSetpointFile(true);
    if (file.isEmpty()) return;
    if (!StartReadUstFile(fileNo, file, ustImageBytes(ustSetpointCount())))
        dialogs().messageBox(QStringLiteral(u"Обмен файлом уставок с приводом уже идет."), QStringLiteral(u"Ошибка"),
                             mb::IconError);
}

void SetpointFileWindow::baseParams() {
    SetpointBaseParamsWindow w(this);
    w.exec();
    refreshGrid();
}

bool SetpointFileWindow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == grid_ && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && grid_->currentColumn() == 3) {
            startEdit(grid_->currentRow());
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void SetpointFileWindow::closeEvent(QCloseEvent* e) {
    if (!askSaveChanges(true)) {
        e->ignore();
        return;
    }
    storeColumnWidths(grid_, kFileWidths);
    saveWindowPlacement(this);
    FirmwareOff() = false;
    QWidget::closeEvent(e);
}

}  // namespace movra
