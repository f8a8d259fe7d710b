#pragma once
// TForm23 "Выбор языка": the catalogue on the left, the project's languages on
// the right; "+" adds, "-" removes (one button, its caption set by the list
// last clicked), "OK" applies the choice to both language tables, "Х" closes
// without applying. Opened modally by the language editor.
#include <QDialog>

#include <vector>

#include "lang/lang_catalogue.h"
#include "lang/lang_tables.h"

class QListWidget;
class QToolButton;
class QWidget;

namespace movra {

class LangChoiceWindow : public QDialog {
    Q_OBJECT
public:
    explicit LangChoiceWindow(QWidget* parent = nullptr);

    const std::vector<TLangPageHead>& chosenLangs() const { return chosen_; }
    const LangCatalogue& catalogue() const { return catalogue_; }

    void FormShow();
    void FormResize();
    // Widens the window so that both lists show the longest catalogue name.
    void fitLongestName();
    void FormClose();
    void lstLangClick();
    void lstLangProjClick();
    void btnAddClick();
    void btnSaveClick();
    void btnCloseClick();
    void RefreshProjectLangList();

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void done(int r) override;

private:
    std::vector<TLangPageHead> chosen_;
    LangCatalogue catalogue_;
    QWidget* pnlVib0_ = nullptr;
    QWidget* pnlButt_ = nullptr;
    QListWidget* lstLang_ = nullptr;
    QListWidget* lstLangProj_ = nullptr;
    QToolButton* btnAdd_ = nullptr;
    QToolButton* btnSave_ = nullptr;
    QToolButton* btnClose_ = nullptr;
};

// Registers TForm23 as a start-up window and lets the pauses of a confirmed
// choice keep the windows painting.
void registerLangWindows();

}  // namespace movra
