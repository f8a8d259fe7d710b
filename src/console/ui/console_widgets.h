#pragma once

// Small pieces the console editor's page views share: the named editors of
// their lower panels, the spin editors filled from the page models, and the
// chaining of the editor's fill hooks.

#include <QLabel>
#include <QLineEdit>
#include <QToolTip>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QString>
#include <QToolButton>

#include <algorithm>
#include <functional>

#include "console/console_editor_state.h"
#include "console/console_refs.h"

namespace movra {

// A spin editor 0..max that reports a typed value once, when it is complete.
inline QSpinBox* namedSpinBox(const QString& name, int max, QWidget* parent, const QString& hint = QString()) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(0, max);
    if (!hint.isEmpty()) s->setToolTip(hint);
    s->setKeyboardTracking(false);
    return s;
}
inline QSpinBox* namedSpinBox(const char* name, int max, QWidget* parent, const QString& hint = QString()) {
    return namedSpinBox(QString::fromLatin1(name), max, parent, hint);
}

// A label the page writes into (a parameter's name, symbol, group number).
// With a width its room is reserved: a text written later never widens it,
// so the fields beside it stay where the pointer expects them.
inline QLabel* namedLabel(const QString& name, QWidget* parent, int minWidth = 0) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    if (minWidth > 0) {
        l->setMinimumWidth(minWidth);
        l->setSizePolicy(QSizePolicy::Ignored, l->sizePolicy().verticalPolicy());
    }
    return l;
}

// The journal column names and XML names the console keeps.
inline constexpr int kColumnNameLength = 20;

// A text typed into a field of `most` characters: what fits is kept, and a
// longer text is cut with a word beside the field instead of silently.
inline QString limitedText(QLineEdit* edit, const QString& typed, int most) {
    if (typed.size() <= most) return typed;
    const QString kept = typed.left(most);
    const int cursor = std::min(edit->cursorPosition(), int(most));
    edit->setText(kept);
    edit->setCursorPosition(cursor);
    QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())),
                       QStringLiteral(u"Не более %1 символов: лишнее отброшено.").arg(most), edit);
    return kept;
}
inline QLabel* namedLabel(const char* name, QWidget* parent, int minWidth = 0) {
    return namedLabel(QString::fromLatin1(name), parent, minWidth);
}

// A button that Enter in the page's editors does not press.
inline QPushButton* namedButton(const char* name, const QString& text, QWidget* parent,
                                const QString& hint = QString()) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty()) b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}

// A page's workbook button, captioned as the parameter grid's: "→ xls"
// writes the page's data into its workbook, "← xls" reads them back. The
// workbook exchange connects them by name.
enum class WorkbookWay { Export, Import };
inline QToolButton* workbookButton(const char* name, WorkbookWay way, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    const bool out = way == WorkbookWay::Export;
    b->setText(out ? QStringLiteral(u"→ xls") : QStringLiteral(u"← xls"));
    b->setToolTip(out ? QStringLiteral(u"Экспорт данных в .xls") : QStringLiteral(u"Импорт данных с .xls"));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// Shows a page model's spin in its editor without reporting it back as a
// user's change; a range the model has not bounded yet stays min..min.
inline void syncSpinBox(QSpinBox* box, const ConsoleSpin& s) {
    const QSignalBlocker block(box);
    box->setRange(s.minValue(), std::max(s.minValue(), s.maxValue()));
    box->setValue(s.value());
}

// Adds f to an editor hook, after what the hook already runs.
template <typename F>
void chain(std::function<void()>& hook, F f) {
    hook = [prev = hook, f] {
        if (prev) prev();
        f();
    };
}

// Runs a handler whose lock the editor's preparation still holds.
inline void withSpinsUnlocked(ConsoleFillingFlags& flags, const std::function<void()>& f) {
    const bool spins = flags.spins;
    flags.spins = false;
    f();
    flags.spins = spins;
}

}  // namespace movra
