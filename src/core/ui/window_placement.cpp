#include "core/ui/window_placement.h"

#include <QFileInfo>
#include <QWidget>

#include "core/ini_section_update.h"
#include "core/project_settings.h"
#include "core/ui/failed_save.h"
#include "core/ui/own_ini_values.h"
#include "platform/ini_file.h"

namespace movra {

namespace {
// The frame the main window puts a child into, else the window itself.
const QWidget* frameOf(const QWidget* w) { return w->parentWidget() ? w->parentWidget() : w; }
QString sectionOf(const QWidget* w) { return w->objectName() + QStringLiteral("Placement"); }
}  // namespace

void restoreWindowPlacement(QWidget* window) {
    if (!window) return;
    const IniFile ini(projectIniPath());
    const QString s = sectionOf(window);
    if (!ini.sectionExists(s)) return;
    const int w = readOwnStoredInteger(ini, s, QStringLiteral("Width"), 0), h = readOwnStoredInteger(ini, s, QStringLiteral("Height"), 0);
    if (w < 50 || h < 50 || w > 10000 || h > 10000) return;
    QWidget* frame = const_cast<QWidget*>(frameOf(window));
    // A window opened maximised (the active one was) stays maximised: the
    // stored placement becomes the one it returns to, and resizing it in place
    // would leave it marked maximised at its small size.
    const bool maximized = frame->isMaximized();
    if (maximized) frame->showNormal();
    frame->resize(w, h);
    frame->move(readOwnStoredInteger(ini, s, QStringLiteral("Left"), frame->x()), readOwnStoredInteger(ini, s, QStringLiteral("Top"), frame->y()));
    if (maximized) frame->showMaximized();
}

bool saveWindowPlacement(const QWidget* window, QString* error) {
    if (!window || !QFileInfo::exists(projectIniPath())) return true;
    IniFile ini(projectIniPath());
    const QWidget* frame = frameOf(window);
    const QString s = sectionOf(window);
    // A window that stands where the file says leaves the file alone.
    return replaceIniSectionAndSave(ini, s, [&](IniFile& out) {
        out.writeInteger(s, QStringLiteral("Left"), frame->x());
        out.writeInteger(s, QStringLiteral("Top"), frame->y());
        out.writeInteger(s, QStringLiteral("Width"), frame->width());
        out.writeInteger(s, QStringLiteral("Height"), frame->height());
    }, error);
}

bool savePlacementOrAsk(const QWidget* window) {
    QString why;
    return saveWindowPlacement(window, &why) ||
           closeWithoutSaving(QStringLiteral(u"Положение окна"), projectIniPath(), why);
}

}  // namespace movra
