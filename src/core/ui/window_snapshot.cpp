#include "core/ui/window_snapshot.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include "platform/text_file.h"

namespace movra {

namespace {

QString nameOf(const QObject* o) {
    return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
}

void addView(const QAbstractItemView* view, QStringList& out) {
    const QAbstractItemModel* m = view->model();
    if (!m) return;
    const QString name = nameOf(view);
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
            if (!qobject_cast<const QComboBox*>(e->parentWidget())) out << nameOf(e) + QStringLiteral(": ") + e->text();
        } else if (const auto* c = qobject_cast<const QComboBox*>(w)) {
            out << nameOf(c) + QStringLiteral(": ") + c->currentText();
        } else if (const auto* s = qobject_cast<const QAbstractSpinBox*>(w)) {
            out << nameOf(s) + QStringLiteral(": ") + s->text();
        } else if (const auto* t = qobject_cast<const QPlainTextEdit*>(w)) {
            out << nameOf(t) + QStringLiteral(": ") + t->toPlainText();
        } else if (const auto* t = qobject_cast<const QTextEdit*>(w)) {
            if (!t->isReadOnly()) out << nameOf(t) + QStringLiteral(": ") + t->toPlainText();
        } else if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
            if (b->isCheckable())
                out << nameOf(b) + QStringLiteral(": ") + b->text() + (b->isChecked() ? QStringLiteral(u" ☑") : QStringLiteral(u" ☐"));
        } else if (const auto* v = qobject_cast<const QAbstractItemView*>(w)) {
            // A combo box's list repeats its items.
            if (!qobject_cast<const QComboBox*>(v->parentWidget() ? v->parentWidget()->parentWidget() : nullptr))
                addView(v, out);
        }
    }
    return out;
}

RecoveryPlan snapshotRecovery(const QWidget* window, const QString& fileTag, const QString& what) {
    const QPointer<const QWidget> held(window);
    return {fileTag, QStringLiteral(".txt"), what, [held](const QString& path) {
                return held && writeTextLines(path, windowSnapshot(held), nullptr, TextEncoding::Utf8);
            }};
}

}  // namespace movra
