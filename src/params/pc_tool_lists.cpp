#include "params/pc_tool_lists.h"

#include <algorithm>

#include "core/project_settings.h"
#include "params/record_edit.h"
#include "platform/dialogs.h"
#include "platform/ini_file.h"

namespace movra {

namespace {
PcToolLists current() {
    const auto& s = projectSettings();
    return {s.PrmVelmarEdit, s.PrmVelmarMonitor};
}
}  // namespace

bool WritePrmVelmarIni(const QString& saveTo) {
    const QString head = QStringLiteral("PrmVelmar");
    const QString edit = QStringLiteral("PrmVelmarCountEditPrm");
    const QString monitor = QStringLiteral("PrmVelmarCountMonitorPrm");
    // Lists read only in part would be written without what was not read.
    if (projectSettings().PrmVelmarRefused) {
        dialogs().messageBox(QStringLiteral(u"Списки [PrmVelmar] не записаны: в файле настроек проекта они повреждены "
                                            u"и прочитаны не полностью.\n") +
                                 projectSettings().SpezPrmDamage.summary(),
                             QStringLiteral(u"Ошибка"), mb::IconError);
        return false;
    }
    return writeProjectIniSections({head, monitor, edit}, [&](IniFile& ini) {
        const auto& s = projectSettings();
        ini.writeInteger(head, QStringLiteral("countEditPrm"), int(s.PrmVelmarEdit.size()));
        ini.writeInteger(head, QStringLiteral("countMonitorPrm"), int(s.PrmVelmarMonitor.size()));
        for (std::size_t i = 0; i < s.PrmVelmarEdit.size(); ++i)
            ini.writeInteger(edit, QString::number(i), s.PrmVelmarEdit[i]);
        for (std::size_t i = 0; i < s.PrmVelmarMonitor.size(); ++i)
            ini.writeInteger(monitor, QString::number(i), s.PrmVelmarMonitor[i]);
    }, saveTo, [&](const QString& section, const QString& key) {
        // The lists own their entries' keys, the ones a shorter list no
        // longer has too; a key of another name is the user's.
        if (section.compare(head, Qt::CaseInsensitive) == 0) return false;
        return !key.isEmpty() && std::all_of(key.begin(), key.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    });
}

void PcToolListsEditor::begin() { backup_ = current(); }

bool PcToolListsEditor::refused() const {
    const auto& s = projectSettings();
    return s.PrmVelmarRefused || !s.ProjectIniEncoding.isEmpty();
}

QString PcToolListsEditor::damageText() const { return prmVelmarDamageText(); }

std::vector<std::uint16_t>& PcToolListsEditor::list(PcList which) {
    auto& s = projectSettings();
    return which == PcList::Edit ? s.PrmVelmarEdit : s.PrmVelmarMonitor;
}

void PcToolListsEditor::add(PcList which, std::uint16_t code) {
    // The count is a 16-bit word of the INI file and the console image.
    if (!refused() && list(which).size() < 65535) list(which).push_back(code);
}

bool PcToolListsEditor::edit(PcList which, int index, std::uint16_t code) {
    auto& l = list(which);
    if (refused() || index < 0 || index >= int(l.size())) return false;
    l[std::size_t(index)] = code;
    return true;
}

bool PcToolListsEditor::remove(PcList which, int index) {
    auto& l = list(which);
    if (refused() || index < 0 || index >= int(l.size())) return false;
    l.erase(l.begin() + index);
    return true;
}

bool PcToolListsEditor::changed() const { return !(current() == backup_); }

void PcToolListsEditor::cancel() {
    auto& s = projectSettings();
    s.PrmVelmarEdit = backup_.edit;
    s.PrmVelmarMonitor = backup_.monitor;
}

bool PcToolListsEditor::apply() {
    // The lists are taken only once they are in the file: a failed write
    // leaves them pending, so the close still asks about them.
    if (!WritePrmVelmarIni()) return false;
    backup_ = current();
    return true;
}

bool PcToolListsEditor::closeAnswered(bool yes) {
    if (yes) return apply();
    // Declined: the lists go back to what the file holds, so the next
    // console image is not built from them.
    cancel();
    return true;
}

}  // namespace movra
