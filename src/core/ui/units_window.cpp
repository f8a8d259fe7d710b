/*
 * A modal, read-only dialog lists the units-of-measure constants one per line, in a bold
 * fixed-pitch font without wrapping. Its text is rebuilt each time it is shown, and lines() reads
 * that text back.
 */
#include "core/ui/units_window.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "core/units_constants.h"

namespace movra {

UnitsWindow::UnitsWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FMovra_EdIzm"));
    setWindowTitle(QStringLiteral(u"Константы единиц измерения физических величин"));
    setModal(true);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("Memo1"));
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setBold(true);
    memo_->setFont(f);
    auto* l = new QVBoxLayout(this);
    l->addWidget(memo_);
    resize(520, 600);
}

// Before the first show the memo is empty, so this returns one empty string.
QStringList UnitsWindow::lines() const { return memo_->toPlainText().split(QLatin1Char('\n')); }

void UnitsWindow::showEvent(QShowEvent* e) {
    // Cleared first so that showing the dialog again does not append the lines a second time; the
    // cursor then goes to the start so the list opens at its top.
    memo_->clear();
    for (const QString& line : edIzmConstLines()) memo_->appendPlainText(line);
    memo_->moveCursor(QTextCursor::Start);
    QDialog::showEvent(e);
}

}  // namespace movra
