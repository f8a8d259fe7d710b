#include "core/project_lock.h"

#include <QDir>
#include <QFileInfo>

#include "core/project_file.h"
#include "core/project_session.h"
#include "platform/dialogs.h"
#include "platform/file_guard.h"
#include "platform/owner_lock.h"

namespace movra {
namespace {

struct LockState {
    QString project;  // the project last asked for
    bool held = false;
    // A copy that ends normally leaves no lock behind.
    ~LockState() {
        if (held) releaseOwnerLock(project);
    }
};

LockState& lockState() {
    static LockState s;
    return s;
}

}  // namespace

QString projectHeldMessage(const QString& projectPath, qint64 pid, const QString& host) {
    QString who = QStringLiteral(u"процесс %1").arg(pid);
    if (!host.isEmpty()) who += QStringLiteral(u" на компьютере %1").arg(host);
    return QStringLiteral(u"Проект %1 уже открыт другой копией программы (%2).\n"
                          u"Файл проекта, который другая копия изменит, не будет заменен без вопроса.")
        .arg(QDir::toNativeSeparators(projectPath), who);
}

void holdProjectLock(const QString& projectPath) {
    const QString path = QFileInfo(projectPath).absoluteFilePath();
    LockState& s = lockState();
    if (s.project == path) return;
    releaseProjectLock();
    s.project = path;
    // A new project that was never saved has no file to hold.
    if (projectPath.isEmpty() || projectPath == newProjectName() || !QFileInfo(path).isFile()) return;
    LockHolder holder;
    if (takeOwnerLock(path, &holder) == LockTake::Taken) {
        s.held = true;
        return;
    }
    dialogs().messageBox(projectHeldMessage(path, holder.pid, holder.host), QStringLiteral(u"Предупреждение"),
                         mb::Ok | mb::IconWarning);
}

void releaseProjectLock() {
    LockState& s = lockState();
    if (s.held) releaseOwnerLock(s.project);
    s.held = false;
    s.project.clear();
}

QString heldProjectLock() {
    const LockState& s = lockState();
    return s.held ? s.project : QString();
}

namespace {
// Closing the project lets go of its lock and of what was known of its files:
// the next project's files are compared with what it reads.
const ProjectStateRegistrar kProjectLockUnit{"core.projectLock", session_order::ProjectLock,
                                             [] {
                                                 releaseProjectLock();
                                                 clearFileGuard();
                                             },
                                             [] {
                                                 // Only the open project's own lock may be held.
                                                 const QString held = heldProjectLock();
                                                 return held.isEmpty() ||
                                                        held == QFileInfo(projectFileState().ProjectPath)
                                                                    .absoluteFilePath();
                                             }};
}  // namespace

}  // namespace movra
