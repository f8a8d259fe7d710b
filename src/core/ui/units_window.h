#pragma once
// The units-constant window (TFMovra_EdIzm): the constants of the units of
// measure that attributes may name, one line each, shown modally.
#include <QDialog>

class QPlainTextEdit;

namespace movra {

class UnitsWindow : public QDialog {
    Q_OBJECT
public:
    explicit UnitsWindow(QWidget* parent = nullptr);
    QStringList lines() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QPlainTextEdit* memo_;
};

}  // namespace movra
