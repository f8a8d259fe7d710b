#include "core/ui/open_cell_edits.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "core/recovery_file.h"
#include "platform/dialogs.h"
#include "platform/text_file.h"

namespace movra {
namespace {

struct Registered {
    QPointer<QObject> owner;
    QPointer<QWidget> window;
    CellEditCommit commit;
    CellEditText openText;
};

// Kept across projects on purpose: the windows register as they are made.
std::vector<Registered>& registry() {
    static std::vector<Registered> list;
    return list;
}

bool inside(const QWidget* scope, const QWidget* w) { return w && (!scope || scope == w || scope->isAncestorOf(w)); }

bool refused(const QString& why) {
    dialogs().messageBox(why.isEmpty() ? refusedCellText() : why, mainCaption(), mb::Ok | mb::IconWarning);
    return false;
}

// The delegate's editor open in a view: the one over the current cell, else
// the editor in the viewport that holds the focus. (No view of this program
// keeps persistent editors or index widgets, which would count too.)
QWidget* openEditor(QAbstractItemView* view) {
    if (QWidget* e = view->indexWidget(view->currentIndex())) return e;
    QWidget* w = QApplication::focusWidget();
    while (w && w->parentWidget() != view->viewport()) w = w->parentWidget();
    if (!w) return nullptr;
    const QModelIndex at = view->indexAt(w->geometry().center());
    return at.isValid() && view->indexWidget(at) == w ? w : nullptr;
}

// The line edit or spin box that holds the focus inside `scope` with a text
// typed and not yet left: what leaving it would store is stored now. A spin
// box takes its typed text as its value; a line edit tells its owner the
// editing finished, as the focus leaving it would. A text its validator does
// not accept is left as it is (leaving the field would not store it either).
void commitFocusedField(QWidget* scope) {
    QWidget* f = QApplication::focusWidget();
    if (!inside(scope, f)) return;
    QAbstractSpinBox* spin = qobject_cast<QAbstractSpinBox*>(f);
    if (!spin && f && f->parentWidget()) spin = qobject_cast<QAbstractSpinBox*>(f->parentWidget());
    if (spin) {
        const auto* line = spin->findChild<QLineEdit*>();
        if (!line || !line->isModified() || spin->isReadOnly()) return;
        spin->interpretText();
        Q_EMIT spin->editingFinished();
        return;
    }
    auto* line = qobject_cast<QLineEdit*>(f);
    if (!line || line->isReadOnly() || !line->isModified() || !line->hasAcceptableInput()) return;
    Q_EMIT line->editingFinished();
    // Stored: the next way out does not store it again.
    line->setModified(false);
}

}  // namespace

QString refusedCellText() { return QStringLiteral(u"Значение в ячейке не принято."); }

void keepRefusedTextsAtStop(const QStringList& lines) {
    if (lines.isEmpty()) return;
    keepInRecoveryFile(QStringLiteral("open_cells"), QStringLiteral(".txt"), recoveryKindText(QStringLiteral("open_cells")),
                       [&](const QString& path) {
                           return writeFileAtomic(path, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
                       });
}

void registerCellEditors(QObject* owner, QWidget* window, CellEditCommit commit, CellEditText openText) {
    auto& list = registry();
    std::erase_if(list, [](const Registered& r) { return !r.owner || !r.window; });
    list.push_back({owner, window, std::move(commit), std::move(openText)});
}

bool cellEditorsRegistered(const QWidget* window) {
    return std::any_of(registry().begin(), registry().end(),
                       [&](const Registered& r) { return r.owner && window && inside(window, r.window); });
}

void commitItemViewEdit(QAbstractItemView* view) {
    QWidget* editor = view ? openEditor(view) : nullptr;
    if (!editor) return;
    QAbstractItemDelegate* delegate = view->itemDelegate();
    if (!delegate) return;
    // As Enter in the editor: the view has the delegate of the editor's cell
    // write the value, then closes the editor.
    Q_EMIT delegate->commitData(editor);
    Q_EMIT delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool commitOpenEdits(QWidget* scope) {
    // A commit may show a message or close a window: the list is walked on a copy.
    const std::vector<Registered> list = registry();
    // On a stop nobody reads a refusal: the refused texts are kept as text
    // and every other window's edits go on to their recovery files.
    QStringList keptAsText;
    for (const Registered& r : list) {
        if (!r.owner || !inside(scope, r.window)) continue;
        QString why;
        if (!r.commit || r.commit(&why)) continue;
        if (!stopRequestedBySignal()) return refused(why);
        const QString typed = r.openText ? r.openText() : QString();
        keptAsText << QStringLiteral(u"%1: %2 (не принято: %3)")
                          .arg(r.window->windowTitle().isEmpty() ? r.window->objectName() : r.window->windowTitle(),
                               typed.isEmpty() ? QStringLiteral(u"текст ячейки") : typed,
                               why.isEmpty() ? refusedCellText() : why);
    }
    keepRefusedTextsAtStop(keptAsText);
    QList<QWidget*> roots;
    if (scope) roots << scope;
    else roots = QApplication::topLevelWidgets();
    for (QWidget* root : roots) {
        QList<QAbstractItemView*> views = root->findChildren<QAbstractItemView*>();
        if (auto* v = qobject_cast<QAbstractItemView*>(root)) views.prepend(v);
        for (QAbstractItemView* v : views) commitItemViewEdit(v);
    }
    commitFocusedField(scope);
    return true;
}

}  // namespace movra
