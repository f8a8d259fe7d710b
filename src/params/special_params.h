#pragma once
// The special-parameter record as its editor window shows it: the fixed rows
// of the project type's layout (TSpezPrmU07 for types 5 and 6, TSpezPrmRV57
// for the others), then one row per work-list entry; the second-page words of
// the other types (start mask, five logs, byte swap); apply, cancel and the
// close question with the ECO file and the Base ID file.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

#include "core/project_model.h"
#include "params/record_edit.h"

namespace movra {

// Project types 5 and 6 use TSpezPrmU07.
bool isU07Project(int indexProj);
// Rows counted from 1 (grid row numbers under the head row).
int spezFixedRows(int indexProj);      // 15 or 17
int spezCompulsoryLimit(int indexProj);  // rows below it cannot be deleted: 15 or 12
QString spezRowCaption(int indexProj, int row);  // empty for work-list rows

// What the close question's "Yes" calls. Defaults: the ECO file of the
// project's language mode and the Base ID file; tests replace them.
struct SpecialParamsServices {
    // False when nothing was written (its file dialog cancelled).
    std::function<bool(bool multilingual)> writeEco;
    std::function<void(int indexProj)> saveBaseID;
};
SpecialParamsServices& specialParamsServices();
void resetSpecialParamsServices();

// Writes [SpezPrm] with the keys of the project type (only into an existing
// <project>.ini). False when the save failed.
// With `only`, just the words it accepts (by their key) are written: the
// others keep their lines as they stand on disk, so a row the user did not
// change is never rewritten from the model.
bool WriteSpezPrmIni(const QString& saveTo = QString(),  // saveTo: see writeProjectIniSections
                     const std::function<bool(const char* key)>& only = {});

class SpecialParamsEditor {
public:
    SpecialParamsEditor();

    // The window's show: layout by IndexProj, backup taken, applied cleared.
    void begin();
    int indexProj() const { return indexProj_; }
    bool u07() const { return isU07Project(indexProj_); }
    int fixedRows() const { return spezFixedRows(indexProj_); }
    int compulsoryLimit() const { return spezCompulsoryLimit(indexProj_); }
    int rowCount() const;  // fixed rows + work-list length
    bool isWorkRow(int row) const { return row > fixedRows() && row <= rowCount(); }
    std::uint16_t rowCode(int row) const;
    int workCount() const;

    // The [SpezPrm] words the last read of the project's INI file could not
    // take (begin() looks): their rows and controls are not offered for an
    // edit, and a save writes their text back as it stands on disk. All are
    // so when the file was not read at all (another encoding) or holds the
    // section again with other lines.
    bool wordDamaged(const QString& iniKey) const;
    // A fixed row whose word is damaged (types 5 and 6 keep each row in a key).
    bool rowLocked(int row) const;
    bool logLocked(int log) const;  // the log's word
    bool logMaskLocked() const;     // which logs there are, and how many
    // The window's red line: file, key and value of each damaged word.
    const QString& damageText() const { return damageText_; }
    // The words of the fixed rows whose value in the file differs from the
    // record the window shows (a build fills the record from the netlist's
    // attributes), named with both values; empty when none does.
    const QString& fileDifferenceText() const { return differenceText_; }

    // "Изменить": the row's code (a fixed field or a work-list entry).
    void setRowCode(int row, std::uint16_t code);
    // "Добавить": a new work-list entry at the end.
    void addWork(std::uint16_t code);
    enum class DeleteResult { Deleted, Compulsory, NotWorkRow };
    // "Удалить": only work-list rows are removed; a compulsory row is refused
    // with its message, another fixed row is left alone.
    DeleteResult deleteRow(int row);

    // Second page (types other than 5 and 6).
    TSpezPrmRV57& rv() { return model().SpezPrmRV57; }
    void setStartBit(int bit, bool on);
    void setLogPresent(int log, bool on);  // log 1..5
    void setLogBit(int log, int bit, bool on);
    void setLogInformational(int log, bool informational);
    std::uint16_t logCode(int log) const;
    void setSwap(bool swap) {
        if (!wordDamaged(QStringLiteral("SwapDan"))) rv().SwapDan = swap ? 1 : 0;
    }

    bool changed() const;
    bool applied() const { return applied_; }
    // "Отменить настройки": back to the last applied (or opened) record.
    void cancel();
    // "Применить настройки": writes [SpezPrm], and the ECO file (with the
    // Base ID file) when a row or the work list changed, since no INI key
    // holds them. False, nothing taken, when a write failed or the ECO file
    // dialog was cancelled.
    bool apply();
    // Close: the question is asked with changes pending, or after an apply
    // that wrote only the INI file (the ECO file still lacks it).
    bool closeNeedsQuestion() const { return ecoPending_ || changed(); }
    // The close question names what "Да" saves: the ECO file (rows and an
    // applied word the schematic does not hold yet), the [SpezPrm] words not
    // applied, or both. Without a parameter table (a failed build) the ECO
    // file cannot be written: the question says so, and "Да" saves what it
    // can (the words) or, when that is nothing, the question is "ОК" to close
    // without the edits, "Отмена" to stay.
    QString closeQuestionText() const;
    bool closeOnlyDrops() const;
    // The answer (id::Yes, id::No, id::Ok, id::Cancel); false: the window
    // stays. Yes writes what the question named; a cancelled ECO dialog keeps
    // the window and the edit. No (and ОК without an ECO to write) drops what
    // was not applied.
    bool closeAnswered(int answer);

private:
    std::uint16_t* fixedField(int row);
    std::uint16_t& logWord(int log);
    std::uint16_t& countRef();
    std::vector<std::uint16_t>& workRef();
    void sizeWork(int n);
    bool changedBeyondIni() const;
    // An INI word changed and not yet written.
    bool wordsPending() const;
    // The ECO file would carry something: an applied word, a row, the work list.
    bool ecoWanted() const;
    // The last ECO file written holds the console-07 words the window shows.
    bool ecoHoldsWords() const;
    // A parameter table to write the ECO file from (a failed build leaves none).
    static bool ecoWritable();
    // Whether the word of this [SpezPrm] key differs from the backup.
    bool wordChanged(const char* key) const;
    bool writeChangedWords() const;
    void takeBackup();
    bool saveEco();

    int indexProj_ = 0;
    bool applied_ = false;
    bool ecoPending_ = false;
    QStringList damagedWords_;
    bool iniRefused_ = false;
    bool sectionAgain_ = false;  // [SpezPrm] given again with other lines
    QString damageText_;
    // Fixed-row words whose file value differs from the record: folded key ->
    // the file's value. A row set with "Изменить" is written even when its
    // value equals the one shown, so the file takes what the window says.
    QHash<QString, std::uint16_t> fileDiffers_;
    QSet<QString> setRows_;  // folded keys of the fixed rows set since the last apply
    QString differenceText_;
    bool differsFromFileSet() const;  // a row set whose file value differs
    void nameFileDifferences();
    RecordBackup<TSpezPrmU07> u07_;
    // The console-07 words as the last ECO file written holds them: once the
    // ECO carries them, only their [SpezPrm] lines are still pending.
    std::optional<TSpezPrmU07> ecoWords_;
    RecordBackup<TSpezPrmRV57> rv57_;
};

}  // namespace movra
