/*
 * Shows the progress of the start-and-read sequence in a dialog: begin clears and shows it, step
 * sets the text, the percentage and the bar, and end hides it. Begin and step process pending
 * events so the window repaints in the middle of the sequence.
 */
#include "online/ui/scale_progress_window.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace movra {

ScaleProgressWindow::ScaleProgressWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form21"));
    label1_ = new QLabel(this);
    label2_ = new QLabel(this);
    bar_ = new QProgressBar(this);
    // The percent given to step goes straight onto this 0–100 range; the bar's own text is hidden
    // because label2 already shows it.
    bar_->setRange(0, 100);
    bar_->setTextVisible(false);
    auto* row = new QHBoxLayout;
    row->addWidget(label1_, 1);
    row->addWidget(label2_);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(row);
    lay->addWidget(bar_);
    setMinimumWidth(360);
}

void ScaleProgressWindow::begin(const QString& caption) {
    setWindowTitle(caption);
    label1_->clear();
    label2_->clear();
    bar_->setValue(0);
    show();
    QCoreApplication::processEvents();
}

void ScaleProgressWindow::step(const QString& text, int percent) {
    label1_->setText(text);
    label2_->setText(QString::number(percent) + QStringLiteral("%"));
    bar_->setValue(percent);
    QCoreApplication::processEvents();
}

void ScaleProgressWindow::end() { hide(); }

}  // namespace movra
