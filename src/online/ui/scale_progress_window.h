#pragma once
// The progress window of the start-and-read sequence (TForm21): the step's
// text, its percentage and a bar from 0 to 100.
#include <QDialog>

#include "link/scale_readers.h"
#include "online/microprog_start.h"

class QLabel;
class QProgressBar;

namespace movra {

class ScaleProgressWindow : public QDialog, public ReadProgressView {
    Q_OBJECT
public:
    explicit ScaleProgressWindow(QWidget* parent = nullptr);
    void begin(const QString& caption) override;
    void step(const QString& text, int percent) override;
    void end() override;

    QLabel* label1() const { return label1_; }
    QLabel* label2() const { return label2_; }
    QProgressBar* bar() const { return bar_; }

private:
    QLabel* label1_;
    QLabel* label2_;
    QProgressBar* bar_;
};

}  // namespace movra
