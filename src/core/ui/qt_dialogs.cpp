/*
 * Implements the program's dialog service on Qt: message boxes, file pickers, text input and named
 * modal handlers. Each one runs on the GUI thread through onMainThread, so a worker thread can
 * call it and wait for the answer. Message boxes are built by runBox from lists of ButtonSpec,
 * which map Qt's buttons back to integer ids, and bringToFront raises the program before it asks.
 * Filters of the form "name|patterns" are converted to Qt's syntax, and starting folders are
 * steered away from the program's own folder.
 */
#include "core/ui/qt_dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

namespace movra {

QtDialogs::QtDialogs(QWidget* mainWindow) : main_(mainWindow) {}

// On the GUI thread, or before an application exists, f runs directly; from any other thread the
// caller blocks until the GUI thread has run f. The lambda may therefore capture by reference, and
// R must be default-constructible and assignable.
template <class F>
auto QtDialogs::onMainThread(F f) -> decltype(f()) {
    using R = decltype(f());
    if (!qApp || QThread::currentThread() == qApp->thread()) return f();
    R result{};
    QMetaObject::invokeMethod(qApp, [&] { result = f(); }, Qt::BlockingQueuedConnection);
    return result;
}

namespace {

// Only the icon bits of flags count; any other value gives a box with no icon.
QMessageBox::Icon iconOfFlags(int flags) {
    switch (flags & mb::IconMask) {
    case mb::IconError: return QMessageBox::Critical;
    case mb::IconQuestion: return QMessageBox::Question;
    case mb::IconWarning: return QMessageBox::Warning;
    case mb::IconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

QMessageBox::Icon iconOfKind(DlgKind kind) {
    switch (kind) {
    case DlgKind::Warning: return QMessageBox::Warning;
    case DlgKind::Error: return QMessageBox::Critical;
    case DlgKind::Information: return QMessageBox::Information;
    case DlgKind::Confirmation: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
    }
}

// Brings the program to the front before it asks, as a box behind another
// application would go unseen.
void bringToFront(QWidget* main) {
    if (!main || QApplication::activeWindow()) return;
    bringProgramToFront(main);
    QCoreApplication::processEvents();
}

// id is what runBox returns when this button is clicked; role decides where Qt places the button.
struct ButtonSpec {
    int id;
    const char16_t* caption;
    QMessageBox::ButtonRole role;
};

// Returns the id of the clicked button, or escapeId when the box closes without a listed button
// being clicked. A defaultIndex past the end falls back to the first button.
int runBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
           const std::vector<ButtonSpec>& buttons, int escapeId, std::size_t defaultIndex = 0) {
    QMessageBox box(icon, title, text, QMessageBox::NoButton, parent);
    // Keeps the box above other windows, so a question is not left hidden behind them.
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    std::vector<std::pair<QAbstractButton*, int>> map;
    QAbstractButton* escape = nullptr;
    for (const auto& b : buttons) {
        QPushButton* pb = box.addButton(QString::fromUtf16(b.caption), b.role);
        map.emplace_back(pb, b.id);
        if (b.id == escapeId) escape = pb;
    }
    if (!map.empty())
        box.setDefaultButton(static_cast<QPushButton*>(map[defaultIndex < map.size() ? defaultIndex : 0].first));
    if (escape) box.setEscapeButton(escape);
    box.exec();
    for (const auto& [button, result] : map)
        if (button == box.clickedButton()) return result;
    return escapeId;
}

}  // namespace

// Does nothing while any window of the program is active. Otherwise it restores and raises the
// main window, raises the other visible modal windows above it, and raises and activates the
// current modal window last.
void bringProgramToFront(QWidget* main) {
    if (!main || QApplication::activeWindow()) return;
    if (main->isMinimized()) main->showNormal();
    main->raise();
    // A modal window stays above the window it blocks; the one that has the
    // input last, so it is on top and active.
    QWidget* top = QApplication::activeModalWidget();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != main && w != top && w->isVisible() && w->isModal()) w->raise();
    if (top && top->isVisible()) {
        top->raise();
        top->activateWindow();
    } else {
        main->activateWindow();
    }
}

// The button group in flags picks the buttons and the escape id. That id is Cancel unless the
// group says otherwise: Abort for AbortRetryIgnore, No for YesNo, Ok for a lone OK. With
// DefButton2, YesNo makes "Нет" the default (index 1).
int QtDialogs::messageBox(const QString& text, const QString& caption, int flags) {
    return onMainThread([&] {
        bringToFront(main_);
        std::vector<ButtonSpec> b;
        int escape = id::Cancel;
        switch (flags & mb::ButtonMask) {
        case mb::OkCancel: b = {{id::Ok, u"ОК", QMessageBox::AcceptRole}, {id::Cancel, u"Отмена", QMessageBox::RejectRole}}; break;
        case mb::AbortRetryIgnore:
            b = {{id::Abort, u"Прервать", QMessageBox::RejectRole}, {id::Retry, u"Повтор", QMessageBox::AcceptRole},
                 {id::Ignore, u"Пропустить", QMessageBox::AcceptRole}};
            escape = id::Abort;
            break;
        case mb::YesNoCancel:
            b = {{id::Yes, u"Да", QMessageBox::YesRole}, {id::No, u"Нет", QMessageBox::NoRole},
                 {id::Cancel, u"Отмена", QMessageBox::RejectRole}};
            break;
        case mb::YesNo: b = {{id::Yes, u"Да", QMessageBox::YesRole}, {id::No, u"Нет", QMessageBox::NoRole}}; escape = id::No; break;
        case mb::RetryCancel: b = {{id::Retry, u"Повтор", QMessageBox::AcceptRole}, {id::Cancel, u"Отмена", QMessageBox::RejectRole}}; break;
        default: b = {{id::Ok, u"ОК", QMessageBox::AcceptRole}}; escape = id::Ok; break;
        }
        return runBox(main_, iconOfFlags(flags), caption, text, b, escape, (flags & mb::DefButton2) ? 1 : 0);
    });
}

// buttons is a bit set, and the buttons appear in the order of the table below, whatever the bit
// order. Escape is Cancel if present, else No, else the first button. Example: Yes|No|DefaultKeeps
// gives escape id::No, found at index 1, so "&Нет" becomes the default.
int QtDialogs::messageDlg(const QString& text, DlgKind kind, int buttons) {
    return onMainThread([&] {
        bringToFront(main_);
        // Yes, No and Cancel carry Russian captions; the others keep the usual ones.
        static const std::vector<std::pair<int, ButtonSpec>> all{
            {btn::Yes, {id::Yes, u"&Да", QMessageBox::YesRole}},
            {btn::No, {id::No, u"&Нет", QMessageBox::NoRole}},
            {btn::Ok, {id::Ok, u"OK", QMessageBox::AcceptRole}},
            {btn::Cancel, {id::Cancel, u"&Отмена", QMessageBox::RejectRole}},
            {btn::Abort, {id::Abort, u"&Abort", QMessageBox::RejectRole}},
            {btn::Retry, {id::Retry, u"&Retry", QMessageBox::AcceptRole}},
            {btn::Ignore, {id::Ignore, u"&Ignore", QMessageBox::AcceptRole}},
            {btn::All, {8, u"&All", QMessageBox::AcceptRole}}};
        std::vector<ButtonSpec> b;
        for (const auto& [bit, spec] : all)
            if (buttons & bit) b.push_back(spec);
        // An empty bit set still shows a single OK, so the box can always be closed.
        if (b.empty()) b.push_back({id::Ok, u"OK", QMessageBox::AcceptRole});
        const int escape = (buttons & btn::Cancel) ? id::Cancel : (buttons & btn::No) ? id::No : b.front().id;
        std::size_t defaultIndex = 0;
        if (buttons & btn::DefaultKeeps)
            for (std::size_t i = 0; i < b.size(); ++i)
                if (b[i].id == escape) defaultIndex = i;
        return runBox(main_, iconOfKind(kind), dlgKindTitle(kind), text, b, escape, defaultIndex);
    });
}

// The result of runBox is discarded; the caption is always mainCaption().
void QtDialogs::showMessage(const QString& text) {
    onMainThread([&] {
        bringToFront(main_);
        return runBox(main_, QMessageBox::NoIcon, mainCaption(), text, {{id::Ok, u"OK", QMessageBox::AcceptRole}}, id::Ok);
    });
}

// Entries are taken in name/pattern pairs, and a trailing name without patterns is dropped.
// Example: "Text (*.txt)|*.txt;*.log" becomes "Text (*.txt *.log)", since the old parenthesised
// part is replaced by the patterns themselves.
QString qtFileFilter(const QString& windowsFilter) {
    const QStringList parts = windowsFilter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString name = parts[i].trimmed();
        const QString patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        // Qt takes the patterns from the parentheses of the name.
        if (name.contains(QLatin1Char('(')) && name.endsWith(QLatin1Char(')')))
            out << name.left(name.lastIndexOf(QLatin1Char('('))).trimmed() + QStringLiteral(" (") + patterns + QLatin1Char(')');
        else
            out << name + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    // A filter with no '|' forms no pair, so it is passed on unchanged rather than lost.
    if (out.isEmpty() && !windowsFilter.isEmpty()) out << windowsFilter;
    return out.join(QStringLiteral(";;"));
}

// Example: empty gives the home folder, an existing folder gives its absolute path, and the
// relative "proj.ini" gives "<home>/proj.ini".
QString fileDialogStart(const QString& proposed) {
    const QString home = QDir::homePath();
    if (proposed.isEmpty()) return home;
    const QFileInfo info(proposed);
    if (info.isDir()) return info.absoluteFilePath();
    // A bare name or a folder that is gone would open the dialog in the
    // program's working folder, where Enter would write beside the binary.
    if (info.isRelative() || !info.absoluteDir().exists()) return QDir(home).filePath(info.fileName());
    // A folder of the program's that does not exist (its "Projects") would
    // open the dialog in the program's own folder, its parent.
    if (!info.exists() && info.absolutePath() == QFileInfo(QCoreApplication::applicationDirPath()).absoluteFilePath())
        return home;
    return proposed;
}

// QFileDialog returns an empty string when the user cancels.
QString QtDialogs::openFileName(const QString& caption, const QString& dir, const QString& filter) {
    return onMainThread(
        [&] { return QFileDialog::getOpenFileName(main_, caption, fileDialogStart(dir), qtFileFilter(filter)); });
}

QString QtDialogs::saveFileName(const QString& caption, const QString& dir, const QString& filter) {
    return onMainThread([&] {
        QFileDialog dlg(main_, caption, fileDialogStart(dir), qtFileFilter(filter));
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        // A name typed without its extension gets the chosen kind's one
        // before the dialog looks for it, so its own question about
        // replacing a file sees the name that will be written.
        const QStringList windowsParts = filter.split(QLatin1Char('|'));
        // The dialog's kind k uses pattern part 2k+1 of the original filter. A negative or
        // out-of-range index gives an empty suffix, so no extension is added.
        auto suffixOfKind = [windowsParts](int kind) {
            if (kind < 0 || 2 * kind + 1 >= windowsParts.size()) return QString();
            return filterDefaultSuffix(QStringLiteral("|") + windowsParts[2 * kind + 1]);
        };
        dlg.setDefaultSuffix(suffixOfKind(0));
        // The list is read back from the dialog, so the index of the selected entry in it serves
        // as the pair index into windowsParts.
        const QStringList kinds = dlg.nameFilters();
        QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg,
                         [&dlg, kinds, suffixOfKind](const QString& kind) {
                             dlg.setDefaultSuffix(suffixOfKind(int(kinds.indexOf(kind))));
                         });
        if (dlg.exec() != QDialog::Accepted) return QString();
        return dlg.selectedFiles().value(0);
    });
}

// value is both the text offered at start and the result; it changes only when the user confirms.
bool QtDialogs::inputQuery(const QString& caption, const QString& prompt, QString& value) {
    return onMainThread([&] {
        bool ok = false;
        const QString v = QInputDialog::getText(main_, caption, prompt, QLineEdit::Normal, value, &ok);
        if (ok) value = v;
        return ok;
    });
}

// A name with no registered handler returns true without showing anything. The handler gets the
// main window and data, which it may read and change.
bool QtDialogs::modal(const QString& name, QVariant& data) {
    return onMainThread([&] {
        const auto it = modals_.constFind(name);
        if (it == modals_.constEnd()) return true;
        return (*it)(main_, data);
    });
}

void QtDialogs::registerModal(const QString& name, ModalHandler handler) { modals_.insert(name, std::move(handler)); }

// The static pointer makes every call after a successful one return true without loading again. A
// failed load deletes the translator and leaves the pointer null, so a later call tries again. The
// translator is owned by the application object.
bool installRussianQtTranslations() {
    static QTranslator* qtbase = nullptr;
    if (qtbase) return true;
    auto* t = new QTranslator(QCoreApplication::instance());
    if (!t->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    qtbase = t;
    return true;
}

}  // namespace movra
