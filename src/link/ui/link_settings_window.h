#pragma once
// The link settings window (TForm15, "Настрoйки связи"): the serial port, its
// speed, stop bits and the identification probe's address and time-out, the
// link type, and the servers of the two TCP links. "Применить" takes the
// values over and writes the link sections of the workstation INI file.
#include <QDialog>
#include <QStringList>

#include <functional>
#include <vector>
#include <QRect>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QTimer;
class QWidget;

namespace movra {

class LinkSettingsWindow : public QDialog {
    Q_OBJECT
public:
    explicit LinkSettingsWindow(QWidget* parent = nullptr);

    // The port list, from the system's serial ports; the current port is added
    // when it is not among them (a pseudo-terminal or a typed device path).
    void fillPorts();
    // "Применить": false, with a message, when a port field holds no port
    // number (nothing is applied) or when the INI file could not be written.
    bool apply();
    // Values typed and not yet taken by "Применить".
    bool pendingEdits() const;
    // The address check of the selected TCP protocol (the timer's fourth tick).
    void checkAddress();

    QComboBox* portBox() const { return boxNumPort_; }
    QComboBox* speedBox() const { return boxSpeed_; }
    QComboBox* stopBitBox() const { return boxStopBit_; }
    QSpinBox* adr2BSpin() const { return spinEdit2_; }
    QSpinBox* td2BSpin() const { return spinEdit1_; }
    QButtonGroup* protocolGroup() const { return protocol_; }
    QLineEdit* portEdit(int type) const { return type == 1 ? portTcp_ : portRtu_; }
    QLineEdit* addressEdit(int type) const { return type == 1 ? addrTcp_ : addrRtu_; }
    QLineEdit* timeoutEdit(int type) const { return type == 1 ? timeoutTcp_ : timeoutRtu_; }
    QLineEdit* pauseEdit(int type) const { return type == 1 ? pauseTcp_ : pauseRtu_; }
    QLabel* addressCheckLabel() const { return checkLabel_; }
    // The red line naming the settings whose value in the file was not read.
    QLabel* damageLabel() const { return damage_; }
    QWidget* panel(int type) const { return type == 1 ? panelTcp_ : panelRtu_; }

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // "Закрыть", × and Esc: values not applied are asked about.
    void done(int r) override;

private:
    QStringList fieldValues() const;
    // The fields back to what the link uses.
    void revert();
    QStringList shown_;  // the fields as shown or last applied
    // The number fields with their fallback and where "Применить" puts them.
    struct NumberField {
        QLineEdit* edit;
        int fallback;
        std::function<void(int)> store;
    };
    std::vector<NumberField> numberFields_;
    // The line edits of the settings with their keys in the INI file.
    std::vector<std::pair<const char*, QLineEdit*>> keyedEdits() const;
    QWidget* makePanel(int type);
    // A link type chosen shows its panel; the link takes it on "Применить".
    void protocolChosen(int type);
    // The link type the radio buttons show (the link's own until "Применить").
    int chosenType() const;
    // Hands the chosen type to the link (closing the old one), with the tool
    // bar's hints and the address check of its server.
    void applyLinkType(int type);
    void loadFromSettings();
    // Settings whose value in the file was not read show "?" (not the
    // substitute as a choice), under a line naming the damage.
    void markUnread();

    QTabWidget* pages_;
    QLabel* damage_ = nullptr;
    QComboBox* boxNumPort_;
    QComboBox* boxSpeed_;
    QComboBox* boxStopBit_;
    QSpinBox* spinEdit2_;
    QSpinBox* spinEdit1_;
    QButtonGroup* protocol_;
    QWidget* panelTcp_ = nullptr;
    QWidget* panelRtu_ = nullptr;
    QLineEdit* portTcp_ = nullptr;
    QLineEdit* addrTcp_ = nullptr;
    QLineEdit* maskTcp_ = nullptr;
    QLineEdit* timeoutTcp_ = nullptr;
    QLineEdit* pauseTcp_ = nullptr;
    QLineEdit* portRtu_ = nullptr;
    QLineEdit* addrRtu_ = nullptr;
    QLineEdit* maskRtu_ = nullptr;
    QLineEdit* timeoutRtu_ = nullptr;
    QLineEdit* pauseRtu_ = nullptr;
    QLabel* checkLabel_;
    QTimer* checkTimer_;
    int ticks_ = 0;
    QRect placement_;  // where it was when last hidden
};

}  // namespace movra
