#include "core/ui/window_placement.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>

#include "core/ini_section_update.h"
#include "core/project_file.h"
#include "core/project_settings.h"
#include "core/ui/failed_save.h"
#include "core/ui/own_ini_values.h"
#include "platform/ini_file.h"
#include "platform/main_sink.h"

namespace movra {

QString windowStateIniPath(const QString& projectPath) {
    if (projectPath.isEmpty() || !QFileInfo(projectPath).isFile()) return QString();
    // The project file's whole name and an ending of its own: no project's
    // settings file (<name>.ini) nor any other file a build reads can be named
    // so, whatever another project in the folder is called.
    return projectPath + QStringLiteral(".windowstate");
}

QString windowStateIniPath() { return windowStateIniPath(projectFileState().ProjectPath); }

QString windowStateReadPath(const QString& section) {
    const QString own = windowStateIniPath();
    if (own.isEmpty()) return own;
    if (QFileInfo::exists(own) && IniFile(own).sectionExists(section)) return own;
    const QString old = projectIniPath();
    if (QFileInfo::exists(old) && IniFile(old).sectionExists(section)) return old;
    return own;
}

namespace {
// The frame the main window puts a child into, else the window itself.
const QWidget* frameOf(const QWidget* w) { return w->parentWidget() ? w->parentWidget() : w; }
QString sectionOf(const QWidget* w) { return w->objectName() + QStringLiteral("Placement"); }
}  // namespace

void restoreWindowPlacement(QWidget* window) {
    if (!window) return;
    const QString s = sectionOf(window);
    const IniFile ini(windowStateReadPath(s));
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
    // Stored on a larger screen, or beside a log pane that now takes room.
    fitIntoVisibleArea(window);
}

void fitIntoVisibleArea(QWidget* window) {
    if (!window) return;
    auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    // Neither framed nor a window of its own (not yet put into its frame): nothing to fit.
    if (!frame && !window->isWindow()) return;
    QWidget* target = frame ? static_cast<QWidget*>(frame) : window;
    if (target->isMaximized() || target->isFullScreen()) return;
    QRect area;
    if (frame) {
        if (QMdiArea* mdi = frame->mdiArea()) area = mdi->viewport()->rect();
    } else if (const QScreen* screen = target->screen()) {
        area = screen->availableGeometry();
    }
    if (area.isEmpty()) return;
    // A window of its own is placed by its outer frame; a child by its frame widget.
    const QRect outer = frame ? target->geometry() : target->frameGeometry();
    const QSize decoration = outer.size() - target->geometry().size();
    QRect g = outer;
    g.setSize(g.size().boundedTo(area.size()));
    g.moveLeft(std::clamp(g.left(), area.left(), std::max(area.left(), area.right() + 1 - g.width())));
    g.moveTop(std::clamp(g.top(), area.top(), std::max(area.top(), area.bottom() + 1 - g.height())));
    if (g == outer) return;
    if (frame) {
        frame->setGeometry(g);
    } else {
        target->resize(g.size() - decoration);
        target->move(g.topLeft());
    }
}

namespace {
// At a stop the placement a close could not write goes into a recovery copy
// of the settings file, wherever one can be written.
RecoveryPlan placementRecovery(const QWidget* window) {
    return settingsFileRecovery(QStringLiteral("placement"), windowStateIniPath(),
                                [window = QPointer<const QWidget>(window)](const QString& to, QString* e) {
                                    return saveWindowPlacement(window, e, to);
                                });
}
}  // namespace

bool saveWindowPlacement(const QWidget* window, QString* error, const QString& saveTo) {
    if (!window) return true;
    const QString path = saveTo.isEmpty() ? windowStateIniPath() : saveTo;
    // A project not yet on disk keeps no window state.
    if (path.isEmpty()) return true;
    const QWidget* frame = frameOf(window);
    const QString s = sectionOf(window);
    // The first write into the window-state file starts from what the
    // project's settings file held, so a key of the user's there comes along.
    IniFile ini(path);
    if (saveTo.isEmpty() && !ini.sectionExists(s)) {
        const QString from = windowStateReadPath(s);
        if (from != path) ini.writeSectionRaw(s, IniFile(from).readSectionRaw(s));
    }
    // A window that stands where the file says leaves the file alone.
    QString why;
    const bool saved = replaceIniSectionAndSave(ini, s, [&](IniFile& out) {
        out.writeInteger(s, QStringLiteral("Left"), frame->x());
        out.writeInteger(s, QStringLiteral("Top"), frame->y());
        out.writeInteger(s, QStringLiteral("Width"), frame->width());
        out.writeInteger(s, QStringLiteral("Height"), frame->height());
    }, &why);
    if (saved) return true;
    if (error) {
        *error = why;
        return false;
    }
    // A caller that does not take the reason leaves it to be said here, and
    // at a stop the placement is kept as the close that asks keeps it.
    mainSink().addLogLine(QStringLiteral(u"Положение окна не сохранено: ") +
                              (why.isEmpty() ? QDir::toNativeSeparators(path) : why),
                          0xFFFF0000);
    if (saveTo.isEmpty() && stopRequestedBySignal()) {
        const RecoveryPlan keep = placementRecovery(window);
        keepInRecoveryFile(keep);
    }
    return false;
}

bool savePlacementOrAsk(const QWidget* window) {
    QString why;
    return saveWindowPlacement(window, &why) ||
           closeWithoutSaving(QStringLiteral(u"Положение окна"), windowStateIniPath(), why, placementRecovery(window));
}

}  // namespace movra
