#include "console/console_editor_state.h"

#include "console/console_events.h"
#include "console/console_ini.h"
#include "console/console_routes.h"
#include "platform/dialogs.h"

namespace movra {

const char16_t* const kAskTroublShuting =
    u"В данные Troubleshooting внесены изменения!Сохранить в Troubleshooting.INI?";
const char16_t* const kAskDefaultASU = u"В данные DefaultASU внесены изменения!Сохранить в DefaultASU.INI?";
const char16_t* const kAskTrend = u"В данные событий внесены изменения!Сохранить в _Trend.ini?";

namespace {

bool askSave(const char16_t* text) {
    return dialogs().messageBox(QString::fromUtf16(text), QStringLiteral(u"Предупреждение"),
                                mb::YesNo | mb::IconQuestion) == id::Yes;
}

}  // namespace

void ConsoleEditorState::takeCopiesAtShow() {
    backup.CopyAllToBackup();
    saved.takeAll();
}

bool ConsoleEditorState::Timer1Timer() {
    if (EditorBusy) return SettingsChanged;
    SettingsChanged = backup.SpoTablesChanged();
    return SettingsChanged;
}

bool ConsoleEditorState::Apply() {
    // A change made since the last tick is written too. A failed write was
    // reported; the edits stay pending, so Apply and Cancel stay on.
    if ((SettingsChanged || backup.SpoTablesChanged()) && !SaveIniSPO()) {
        SettingsChanged = true;
        return false;
    }
    backup.CopyAllToBackup();
    RefrFiltrLng();
    RefrHeadTableLng();
    RefrSlowSostLng();
    SettingsChanged = false;
    return true;
}

void ConsoleEditorState::Cancel() { backup.RestoreAllFromBackup(); }

void ConsoleEditorState::Close() {
    PrepareEventULng();
    if (saved.EventUChanged() && askSave(kAskTroublShuting) && SaveIniTroublShuting()) saved.takeEventU();
    if (saved.DefaultASUChanged() && askSave(kAskDefaultASU) && SaveIniDostupASU()) saved.takeDefaultASU();
    if (saved.MassTrendChanged() && askSave(kAskTrend) && SaveIniTrend()) saved.takeMassTrend();
    backup.FreeBackupCopies();
    saved.free();
    EditorBusy = false;
}

}  // namespace movra
