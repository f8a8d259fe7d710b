#include "params/record_edit.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_settings.h"
#include "platform/dialogs.h"
#include "platform/ini_file.h"
#include "platform/ini_keep.h"

namespace movra {

GroupRange parameterGroupRange() {
    const auto& tbl = model().TblParam;
    if (tbl.empty()) return {};
    const auto [lo, hi] =
        std::minmax_element(tbl.begin(), tbl.end(), [](const TParam& a, const TParam& b) { return a.IDGR < b.IDGR; });
    return {lo->IDGR, hi->IDGR};
}

bool writeProjectIniSections(const QStringList& erase, const std::function<void(IniFile&)>& write,
                             const QString& saveTo, const KeptIniKeyOwner& ownsKey,
                             const KeptIniLineChanged& changed) {
    if (!saveTo.isEmpty()) {
        const QString own = projectFileState().ProjectPath.isEmpty() ? QString() : projectIniPath();
        IniFile ini(!own.isEmpty() && QFileInfo(own).isFile() ? own : saveTo);
        ini.setPath(saveTo);
        for (const QString& s : erase) ini.eraseSection(s);
        write(ini);
        return ini.save();
    }
    if (projectFileState().ProjectPath.isEmpty()) return true;
    const QString path = projectIniPath();
    // A project without its <project>.ini gets one: these edits live nowhere
    // else, and a save into no file would lose them at the next start.
    // The sections are written into every copy of them the file holds, and
    // their comments and the keys this writer does not make stay.
    IniFile made;
    write(made);
    QString why;
    if (writeIniKeeping(path, made, erase, ownsKey, why, changed)) return true;
    dialogs().messageBox(QStringLiteral(u"Настройки не записаны в файл %1: %2")
                             .arg(QDir::toNativeSeparators(path), why),
                         QStringLiteral(u"Предупреждение"), mb::IconWarning);
    return false;
}

}  // namespace movra
