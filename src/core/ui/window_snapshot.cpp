#include "core/ui/window_snapshot.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>

#include "platform/text_file.h"

namespace movra {

namespace {

QString nameOf(const QObject* o) {
    return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
}

// The text the window shows beside a field: a label naming it as its buddy,
// or its row's label in a form; empty when none.
QString labelOf(const QWidget* w, const QWidget* window) {
    for (const QLabel* l : window->findChildren<QLabel*>())
        if (l->buddy() == w) return l->text().remove(QLatin1Char('&')).trimmed();
    if (const QWidget* parent = w->parentWidget())
        if (const auto* form = qobject_cast<const QFormLayout*>(parent->layout()))
            if (const auto* l = qobject_cast<const QLabel*>(form->labelForField(const_cast<QWidget*>(w))))
                return l->text().remove(QLatin1Char('&')).trimmed();
    return QString();
}

// A field as the user finds it: the tabs and groups it sits in, its label,
// then its internal name in brackets ("Параметры → Адрес (EditAdr)"); the
// internal name alone when the window shows nothing for it.
QString fieldName(const QWidget* w, const QWidget* window) {
    QStringList place;
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        const QWidget* stack = p->parentWidget();
        if (const auto* tabs = stack && qobject_cast<const QStackedWidget*>(stack)
                                   ? qobject_cast<const QTabWidget*>(stack->parentWidget())
                                   : nullptr) {
            if (const int at = tabs->indexOf(const_cast<QWidget*>(p)); at >= 0)
                place.prepend(tabs->tabText(at).remove(QLatin1Char('&')).trimmed());
        } else if (const auto* group = qobject_cast<const QGroupBox*>(p); group && !group->title().trimmed().isEmpty()) {
            place.prepend(group->title().remove(QLatin1Char('&')).trimmed());
        }
    }
    const QString label = labelOf(w, window);
    if (place.isEmpty() && label.isEmpty()) return nameOf(w);
    if (!label.isEmpty()) place << label;
    return place.join(QStringLiteral(u" → ")) + QStringLiteral(" (") + nameOf(w) + QLatin1Char(')');
}

void addView(const QAbstractItemView* view, const QWidget* window, QStringList& out) {
    const QAbstractItemModel* m = view->model();
    if (!m) return;
    const QString name = fieldName(view, window);
    const int cols = m->columnCount();
    QStringList heads;
    for (int c = 0; c < cols; ++c) heads << m->headerData(c, Qt::Horizontal).toString();
    if (!heads.join(QString()).isEmpty()) out << name + QStringLiteral(u" [—]: ") + heads.join(QStringLiteral(" | "));
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        bool any = false;
        for (int c = 0; c < cols; ++c) {
            const QString t = m->index(r, c).data(Qt::DisplayRole).toString();
            any = any || !t.isEmpty();
            cells << t;
        }
        if (any) out << QStringLiteral("%1 [%2]: %3").arg(name).arg(r + 1).arg(cells.join(QStringLiteral(" | ")));
    }
}

}  // namespace

QStringList windowSnapshot(const QWidget* window) {
    QStringList out;
    if (!window) return out;
    out << QStringLiteral(u"Окно: ") + window->windowTitle() + QStringLiteral(" (") + nameOf(window) + QLatin1Char(')');
    out << QStringLiteral(u"Текстовая копия того, что окно показывало при остановке программы: ни одно окно её не "
                          u"открывает; перенесите нужное в окно вручную и удалите файл, когда он не нужен.");
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        // Qt's own parts of a window (a tool bar's extension button, a
        // scroll area's viewport) and the headers of a view, told with the
        // view, are no data of the user's.
        if (w->objectName().startsWith(QStringLiteral("qt_")) || qobject_cast<const QHeaderView*>(w)) continue;
        if (const auto* e = qobject_cast<const QLineEdit*>(w)) {
            // A combo box's own line edit is told with the combo box.
            if (!qobject_cast<const QComboBox*>(e->parentWidget())) out << fieldName(e, window) + QStringLiteral(": ") + e->text();
        } else if (const auto* c = qobject_cast<const QComboBox*>(w)) {
            out << fieldName(c, window) + QStringLiteral(": ") + c->currentText();
        } else if (const auto* s = qobject_cast<const QAbstractSpinBox*>(w)) {
            out << fieldName(s, window) + QStringLiteral(": ") + s->text();
        } else if (const auto* t = qobject_cast<const QPlainTextEdit*>(w)) {
            out << fieldName(t, window) + QStringLiteral(": ") + t->toPlainText();
        } else if (const auto* t = qobject_cast<const QTextEdit*>(w)) {
            if (!t->isReadOnly()) out << fieldName(t, window) + QStringLiteral(": ") + t->toPlainText();
        } else if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
            if (b->isCheckable())
                out << fieldName(b, window) + QStringLiteral(": ") + b->text() + (b->isChecked() ? QStringLiteral(u" ☑") : QStringLiteral(u" ☐"));
        } else if (const auto* v = qobject_cast<const QAbstractItemView*>(w)) {
            // A combo box's list repeats its items.
            if (!qobject_cast<const QComboBox*>(v->parentWidget() ? v->parentWidget()->parentWidget() : nullptr))
                addView(v, window, out);
        }
    }
    return out;
}

RecoveryPlan snapshotRecovery(const QWidget* window, const QString& fileTag, const QString& what,
                              std::function<QStringList()> head) {
    const QPointer<const QWidget> held(window);
    return {fileTag, QStringLiteral(".txt"), what, [held, head = std::move(head)](const QString& path) {
                if (!held) return false;
                const QStringList lines = (head ? head() : QStringList()) + windowSnapshot(held);
                return writeTextLines(path, lines, nullptr, TextEncoding::Utf8);
            }};
}

}  // namespace movra
