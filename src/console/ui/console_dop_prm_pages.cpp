#include "console/ui/console_dop_prm_pages.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <exception>
#include <utility>

#include "console/console_dop_prm.h"
#include "console/ui/console_editor_window.h"
#include "console/ui/console_grid_view.h"
#include "console/ui/console_widgets.h"
#include "console/ui/console_ref_page_view.h"
#include "core/console_tables.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/recovery_file.h"
#include "core/ui/open_cell_edits.h"
#include "platform/dialogs.h"
#include "platform/text_file.h"

namespace movra {

namespace {

const RefPageNames kSpecial{"StrGrid_DopPrmZuro07", "SpinEditGr", "SpinEditNGr", "SpinEdit4", "LabelPrm", "LabelSym",
                            "Label29", "Button10", "Button33", nullptr, 9999999};
const RefPageNames kAlarm{"StrGrid_ErrGn", "SpinErrGr", "SpinErrNGr", "SpEditID", "LabelErrPrm", "LabelErrSym",
                          "Label30", "Button9", "Button34", "EditErrColumn"};
const RefPageNames kStart{"StrGrid_PuskGn", "SpinPuskGr", "SpinPuskNGr", "SpinEdit5", "LabelPuskPrm", "LabelPuskSym",
                          "Label31", "Button11", "Button46", "EditPuskColumn"};

ConsoleRefPageView* makePage(ConsoleEditorWindow& w, const char* frame, RefTableKind kind, const RefPageNames& names) {
    QWidget* host = w.page(QString::fromLatin1(frame));
    QCheckBox* contr = w.findChild<QCheckBox*>(QStringLiteral("ChBox_contr"));
    auto* page = new ConsoleRefPageView(kind, names, w.state().filling,
                                        [contr] { return contr && contr->isChecked(); }, host);
    auto* l = new QVBoxLayout(host);
    l->setContentsMargins(2, 2, 0, 2);
    l->addWidget(page);
    return page;
}

void addWorkbookButtons(ConsoleEditorWindow& w) {
    QWidget* panel = w.dopPrmToolPanel();
    auto* l = new QHBoxLayout(panel);
    l->setContentsMargins(4, 8, 4, 2);
    const struct {
        const char* name;
        const char16_t* hint;
        QStyle::StandardPixmap icon;
        void (*click)(ConsoleEditorWindow&);
    } buttons[] = {
        {"SpeedButton1", u"Экспорт данных в .xls", QStyle::SP_DialogSaveButton, SpeedButton1Click},
        {"SpeedButton2", u"Импорт данных с .xls", QStyle::SP_DialogOpenButton, SpeedButton2Click},
    };
    for (const auto& d : buttons) {
        auto* b = new QToolButton(panel);
        b->setObjectName(QString::fromLatin1(d.name));
        b->setToolTip(QString::fromUtf16(d.hint));
        b->setIcon(w.style()->standardIcon(d.icon));
        b->setAutoRaise(true);
        b->setIconSize(QSize(24, 24));
        // The workbook is written from, or read into, the tables as they are:
        // a text still open in a cell editor is stored first.
        QObject::connect(b, &QToolButton::clicked, &w, [&w, click = d.click] {
            if (commitOpenEdits(&w)) click(w);
        });
        l->addWidget(b);
    }
}

// The grids the import can change, filled again from the tables with the
// page handlers quiet. Not the showing's fill: that one also narrows the
// mechanism mask, puts back the fixed U/f and recorder purposes and may
// rebuild the troubleshooting list from the netlist, and each would undo or
// lose what was just imported. The Cancel baselines stay, so Cancel undoes
// an import.
void refillAfterImport(ConsoleEditorWindow& w) {
    ConsoleEditorState& st = w.state();
    const ConsoleEditorPageHooks& h = w.hooks();
    st.filling.setAll(true);
    try {
        runHook(h.fillEventPage);
        runHook(h.fillLimitASUGrid);
        runHook(h.fillElectrContents);
        runHook(h.fillXMLContents);
        st.ElectrChecksUpdating = true;
        runHook(h.fillElectrJournalBoxes);
        st.ElectrChecksUpdating = false;
        runHook(h.fillDopPrmContents);
        runHook(h.fillUFPlotterContents);
        runHook(h.fillPolzProt);
        runHook(h.showCurrentRows);
    } catch (...) {
        // As at showing: the rest of the refill is skipped without a word.
    }
    st.ElectrChecksUpdating = false;
    st.filling.setAll(false);
    // The boxes show the imported mask as it is (as after Cancel).
    w.setMechanismBoxes(consoleTables().FiltrMexSPO);
    runHook(h.afterImport);
}

}  // namespace

void SpeedButton1Click(ConsoleEditorWindow&) {
    if (const auto& write = dopPrmWorkbookHooks().exportWorkbook) write();
}

void SpeedButton2Click(ConsoleEditorWindow& w) {
    const QString file = filePath(projectFileState().ProjectPath) + QStringLiteral("DopPrmZuro07.xls");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString message;
    try {
        const auto& read = dopPrmWorkbookHooks().importWorkbook;
        if (!read || !read(file))
            message = QStringLiteral(u"Программа Excel не установлена или файл ") + file + QStringLiteral(u" не существует!!");
    } catch (const std::exception& e) {
        // The reader names the sheet, row and cell it stopped at.
        message = QStringLiteral(u"Неверный формат данных, удостоверьтесь в правильности выбора файла!\n") +
                  QString::fromStdString(e.what());
    } catch (...) {
        message = QStringLiteral(u"Неверный формат данных, удостоверьтесь в правильности выбора файла!");
    }
    QApplication::restoreOverrideCursor();
    if (!message.isEmpty()) dialogs().messageBox(message, w.windowTitle(), mb::Ok | mb::IconError);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    refillAfterImport(w);
    QApplication::restoreOverrideCursor();
    // The troubleshooting page shows the route windows of its selected node
    // and its tree collapsed, as after Cancel.
    if (w.PageControl1()->currentWidget() == w.page(QStringLiteral("TabSh_TroublSut")) && w.hooks().cancelTroubl)
        w.hooks().cancelTroubl();
}

ConsoleDopPrmPages installDopPrmPages(ConsoleEditorWindow& w) {
    addWorkbookButtons(w);
    ConsoleDopPrmPages p;
    p.special = makePage(w, "TabSheet3", RefTableKind::Special, kSpecial);
    p.alarm = makePage(w, "TabSheet4", RefTableKind::AlarmJournal, kAlarm);
    p.start = makePage(w, "TabSheet5", RefTableKind::StartJournal, kStart);
    p.special->gridView()->setColumnMultiples({1, 5, 2, 2, 2, 2, 7});
    p.alarm->gridView()->setColumnMultiples({1, 5, 2, 2, 2, 2, 5, 5});
    p.start->gridView()->setColumnMultiples({1, 5, 2, 2, 2, 2, 5, 5});

    ConsoleRefPageView* special = p.special;
    ConsoleRefPageView* alarm = p.alarm;
    ConsoleRefPageView* start = p.start;
    special->refs().tableRows = [] { return kDopPrmCount; };
    special->refs().writeRow = [special](int r) { GridRowToDopPrm(special->grid(), r); };
    special->refs().refill = [special] { RefrDopPrmSPO(special->grid()); };
    alarm->refs().tableRows = [] { return kErrGPrmCount; };
    alarm->refs().writeRow = [alarm](int r) { GridRowToErrG(alarm->grid(), r); };
    alarm->refs().refill = [alarm] { RefrErrGPrm(alarm->grid()); };
    start->refs().tableRows = [] { return kPuskGPrmCount; };
    start->refs().writeRow = [start](int r) { GridRowToPuskG(start->grid(), r); };
    start->refs().refill = [start] { RefrPuskGPrm(start->grid()); };

    ConsoleEditorPageHooks& h = w.hooks();
    chain(h.initJournalEditors, [alarm] { alarm->showIdEditors(model().ProjectNastr.YesBaseID != 0); });
    chain(h.fillDopPrmHeads, [special, alarm, start] {
        InitGridDopPrm(special->grid());
        InitGridErrG(alarm->grid());
        InitGridPuskG(start->grid());
    });
    // A refill shows each grid's current row in its pickers too: a picker
    // never shows a value the row does not hold, which a close would then
    // offer to write into the row.
    const auto refill = [special, alarm, start] {
        for (ConsoleRefPageView* v : {special, alarm, start}) {
            v->refs().refill();
            v->showRowInPickers();
        }
    };
    chain(h.fillDopPrmContents, refill);
    chain(h.cancelDopPrm, refill);
    // The labels show the current rows' parameters; the preparation still
    // holds the spin lock, which would keep these handlers quiet.
    ConsoleFillingFlags& flags = w.state().filling;
    chain(h.showCurrentRows, [special, alarm, start, &flags] {
        withSpinsUnlocked(flags, [&] {
            special->refs().InGrSpinChanged();
            alarm->refs().GrSpinChanged();
            start->refs().GrSpinChanged();
        });
        for (ConsoleRefPageView* v : {special, alarm, start}) v->sync();
    });
    // The reference pages by the name of their tab.
    const std::array<std::pair<const char*, ConsoleRefPageView*>, 3> refPages{
        {{"TabSheet3", special}, {"TabSheet4", alarm}, {"TabSheet5", start}}};
    h.confirmPendingPicks = [&w, refPages] {
        for (auto [name, view] : refPages) {
            const QString typed = view->typedPick();
            if (typed.isEmpty()) continue;
            QWidget* page = w.page(QString::fromLatin1(name));
            const QString where = page ? w.PageControl2()->tabText(w.PageControl2()->indexOf(page)) : QString();
            const int row = view->grid().row();
            const int answer = askToSaveEdits(
                QStringLiteral(u"На странице «%1» набраны %2, но не внесены в строку %3 (кнопка «Редактировать»). Внести их?")
                    .arg(where, typed)
                    .arg(row),
                QStringLiteral(u"Предупреждение"), mb::YesNoCancel | mb::IconQuestion,
                {QStringLiteral("dopprm_typed"), QStringLiteral(".txt"), QStringLiteral(u"набранные параметры"),
                 [where, typed, row](const QString& path) {
                     return writeTextLines(path, {QStringLiteral(u"%1, строка %2: %3").arg(where).arg(row).arg(typed)}, nullptr);
                 }});
            if (answer == id::Cancel) return false;
            if (answer == id::Yes) {
                // A refused write (no column name, no such parameter) said
                // why: the window stays so the user can mend it.
                const bool written = view->refs().Edit();
                view->sync();
                if (!written) return false;
            } else {
                // "Нет": the spins show the row's own parameter again.
                view->showRowInPickers();
            }
        }
        return true;
    };
    for (auto [name, view] : refPages) {
        chain(h.subPageActivated[QString::fromLatin1(name)], [view] { view->showRowInPickers(); });
    }
    return p;
}

}  // namespace movra
