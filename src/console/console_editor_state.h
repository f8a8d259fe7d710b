#pragma once
// The console-data editor's own state and the rules of its change control:
// the busy and filling flags, the private copies, the timer's change test,
// Apply, Cancel and the three questions at close. The window only wires its
// controls to these.
#include "console/console_editor_copies.h"

namespace movra {

// Set while the pages are filled: the page handlers return at once while
// their flag is set.
struct ConsoleFillingFlags {
    bool spins = false;       // spin-edit handlers
    bool grids = false;       // grid click, select and draw handlers
    bool checkBoxes = false;  // check-box handlers
    bool radios = false;      // event-kind radio buttons
    bool filters = false;     // filter kind boxes and name edits
    bool mechanisms = false;  // the mechanism boxes
    void setAll(bool on) { spins = grids = checkBoxes = radios = filters = on; }
    bool any() const { return spins || grids || checkBoxes || radios || filters; }
};

class ConsoleEditorState {
public:
    bool EditorBusy = false;
    ConsoleFillingFlags filling;
    // Set while the electricity-journal boxes are set from GurnalElectr, so
    // that their handlers do not write back.
    bool ElectrChecksUpdating = false;
    bool SettingsChanged = false;
    ConsoleEditorCopies backup;  // baseline of Cancel and of the change test
    ConsoleSavedCopies saved;    // baseline of the questions at close

    // At the end of the preparation for showing: both baselines.
    void takeCopiesAtShow();
    // The timer: SettingsChanged from the <project>_SPO.ini tables; nothing
    // while the window is being prepared. Returns SettingsChanged.
    bool Timer1Timer();
    // "Применить настройки": writes <project>_SPO.ini when its tables changed,
    // renews the Cancel baseline of every table and copies the filter names,
    // journal column heads and status-word names into the languages. When the
    // file cannot be written nothing else happens and the edits stay pending.
    bool Apply();
    // "Отменить настройки": the <project>_SPO.ini tables back to the
    // baseline. The event list, the routes and the SCADA access lists keep
    // their edits and their own questions at close.
    void Cancel();
    // Before closing: edits of the <project>_SPO.ini tables not applied are
    // asked about, naming the file. "Да" applies them, "Нет" drops them (that
    // file's tables back to the baseline, the others untouched), "Отмена"
    // keeps the window: false.
    bool ConfirmUnapplied();
    // Before closing, after ConfirmUnapplied: the three questions
    // (troubleshooting, SCADA access lists, events), each with "Отмена". "Да"
    // writes its file, and a failed write keeps the window (false); "Нет" puts
    // the table back as the file holds it; "Отмена" keeps the window (false).
    bool ConfirmSaved();
    // Closing: the route array, then the copies go.
    void Close();
};

// Texts of the three questions at close, in the order they are asked, each
// naming the project's file it writes; and the question about unapplied edits.
QString askTroublShutingText();
QString askDefaultASUText();
QString askTrendText();
QString askUnappliedText();

}  // namespace movra
