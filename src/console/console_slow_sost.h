#pragma once
// The status words of the console software and their page in the
// console-data editor: the table of words (the editing surface the list is
// rebuilt from), the table of the selected word's decoding rows (stored into
// the word after every change), adding, editing and deleting words and rows,
// the two default settings, "Обновить" and the page's part of the validity
// check. The widgets only show these models and hand the user's actions in.
#include <QChar>
#include <QString>

#include <cstdint>
#include <functional>

#include "console/console_editor_state.h"
#include "console/console_grid_model.h"
#include "console/console_refs.h"

namespace movra {

// Texts of the page's messages.
extern const char16_t* const kSlowSostIdUndefined;  // "ID неопределен !!!"
extern const char16_t* const kSlowSostTaken;        // "Параметр уже выбран!"

// Duplicate tests over SlowSostSU; each shows kSlowSostTaken when true. The
// "Other" tests pass over the word at `position`.
bool SlowSostHasID(std::uint32_t id);
bool SlowSostHasPair(int group, int number);
bool SlowSostHasOtherID(int position, std::uint32_t id);
bool SlowSostHasOtherPair(int position, int group, int number);

// NameSlowSostSU from the words: one "<state 0>  /  <state 1>" per decoding row.
void RebuildNameSlowSostSU();
// The two default words, and the default decoding of word 0 or 1.
void SetDefaultSlowSostSU();
void SetDefaultSlowSostMasks(int word);

// The validity check of the status words: true when a word does not resolve
// or has no symbolic name. When true and something was collected, `text`
// becomes "Несоответствие  в параметрах:" LF CR and the collected names;
// otherwise it is left as it was.
bool CheckSlowSostSU(QString& text);

// A character the mask column accepts: 0-9, A-F, a-f.
bool slowSostMaskKey(QChar c);

class ConsoleSlowSostPage {
public:
    // locks: the editor's filling flags; bounded: the state of the form-wide
    // "Контроль nGr- <--> nOfGr " box.
    ConsoleSlowSostPage(ConsoleFillingFlags& locks, std::function<bool()> bounded = {});
    ConsoleSlowSostPage(const ConsoleSlowSostPage&) = delete;
    ConsoleSlowSostPage& operator=(const ConsoleSlowSostPage&) = delete;

    ConsoleGridModel& sostGrid() { return sost_; }  // StrGrid_Sost
    ConsoleGridModel& maskGrid() { return mask_; }  // StrGrid_RashSost
    ConsoleSpin& idSpin() { return id_; }          // SpinEditSID
    ConsoleSpin& groupSpin() { return group_; }    // SpinEditSGr
    ConsoleSpin& numberSpin() { return number_; }  // SpinEditSNGr
    const QString& fullName() const { return fullName_; }  // LabelSNamPrm
    const QString& symbol() const { return symbol_; }      // LabelSsymPrm
    const QString& grNum() const { return grNum_; }        // LabelID
    const QString& maskCaption() const { return maskCaption_; }  // GroBoxSost2
    ConsoleRefPage& refs() { return refs_; }

    void InitGridsSlowSost();
    void RefrSlowSostSU();
    void RefrMaskGrid(int word);
    void GridToSlowSostSU();
    void MaskGridToSlowSost(int word);

    // Buttons of the word group.
    void ButtonSaddClick();
    void ButtonSEditClick();
    void ButtonSDelClick();
    void ButtonSDefClick();
    QStringList ButtonSUbdClick();  // "Обновить"; returns the stale word left, if any
    // Buttons of the decoding rows.
    void Button29Click();
    void Button31Click();
    void Button32Click();
    // The word table's click and selection (the model's current row is the
    // chosen one); selectSostRow moves the row the way a user does.
    void StrGrid_SostClick();
    void StrGrid_SostSelectCell();
    void selectSostRow(int row);
    // In-place editing of the decoding table: whether a typed key is kept,
    // and the cell's new text.
    bool StrGrid_RashSostKeyPress(int col, QChar key) const;
    void StrGrid_RashSostSetEditText(int row, int col, const QString& text);
    // Entering the page: the row click, then the list from the table.
    void SubPageEntered();

private:
    int selectedWord() const { return sost_.row() - 1; }
    void fillSostRow(int row, std::uint32_t id, int group, int number, const QString& sym, const QString& name);

    ConsoleFillingFlags& locks_;
    ConsoleGridModel sost_{6, 2};
    ConsoleGridModel mask_{4, 2};
    ConsoleSpin id_{0, 99999999}, group_{0, 99}, number_{0, 99};
    QString fullName_, symbol_, grNum_, maskCaption_;
    ConsoleRefPage refs_;
};

}  // namespace movra
