#pragma once
// The document settings dialog: the user picks the project language of a
// parameter export and, for the parameter document, whether it is one table
// ("Сетка"). Made at start-up and kept for the whole run; its language
// buttons exist only while it is shown.
#include <QDialog>

#include <vector>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace movra {

class MainWindow;
struct TListLang;

class DocumentSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit DocumentSettingsDialog(QWidget* parent = nullptr);

    // The 0-based row of ListLang the user chose; -1 when the dialog was
    // cancelled or closed without a choice.
    int SelectedLang = -1;
    // Set by the caller before showing: shows the group "Оформление  таблицы".
    bool ShowTableStyle = false;
    // True only while a language button is being configured, so that the
    // clicks the configuration fires are not taken for the user's.
    bool LangButtonsBuilding = false;

    // One radio button per language row: its abbreviation and index as
    // caption, its full name as tool tip. Every button stays visible: the
    // buttons wrap into further rows and the dialog grows to hold them.
    void BuildLanguageButtons(int count, const std::vector<TListLang>& rows);
    void ClearLanguageButtons();
    const std::vector<QRadioButton*>& languageButtons() const { return buttons_; }

    QGroupBox* rgExcVibLng = nullptr;
    QRadioButton* rbRab = nullptr;
    QPushButton* btn2 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;

    // The dialog of a main window (its start-up window "TForm24").
    static DocumentSettingsDialog* of(MainWindow& window);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void rbRabClick(QRadioButton* sender);
    void btn2Click();
    void CheckBox1Click();
    void placeControls(int groupWidth, int groupHeight);

    std::vector<QRadioButton*> buttons_;
};

}  // namespace movra
