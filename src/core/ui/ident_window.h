#pragma once
// The drive identification window (TForm18): vendor, product, version and
// sub-version of the firmware. It edits a copy of the identification and hands
// it back through onApply; the version file is written beside the project.
#include <QWidget>

#include <functional>

#include "core/firmware_ident.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace movra {

class IdentWindow : public QWidget {
    Q_OBJECT
public:
    // ident: the identification shown; showSubVersion: YesSPO_Zuro07.
    IdentWindow(const FirmwareIdent& ident, bool showSubVersion, QWidget* parent = nullptr);

    // Called by "Применить" with the new identification (before the version
    // file is written); then createEco runs when the user agrees to it.
    std::function<void(const FirmwareIdent&)> onApply;
    std::function<void()> createEco;  // "Создать ECO файл"
    // The applied identification is not for the ECO file: "Нет" to its
    // question, or a version field refused after the texts were taken over.
    std::function<void()> declineEco;

    // "Применить". False when a version field holds no number (nothing written).
    bool apply();
    const FirmwareIdent& ident() const { return ident_; }
    // A field holds other text than the identification last shown or applied.
    bool edited() const;

Q_SIGNALS:
    void activated();
    void closed();

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    FirmwareIdent ident_;
    bool showSubVersion_;
    QLineEdit* vendor_;
    QLineEdit* product_;
    QLineEdit* version_;
    QLineEdit* subVersion_;
    QLabel* subVersionLabel_;
    QPushButton* applyButton_;
    bool applied_ = false;  // closing after "Применить"
};

}  // namespace movra
