#include "core/project_lock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include "core/project_file.h"
#include "core/project_session.h"
#include "platform/dialogs.h"
#include "platform/file_guard.h"
#include "platform/main_sink.h"
#include "platform/owner_lock.h"

namespace movra {
namespace {

struct LockState {
    QString project;  // the project last asked for
    bool held = false;
    // Another running copy held the lock at opening: this copy takes it over
    // when that copy lets it go, so a third copy is still told.
    bool waiting = false;
    // Owned by the application object; gone with it.
    QPointer<QTimer> retry;
    // A copy that ends normally leaves no lock behind.
    ~LockState() {
        if (held) releaseOwnerLock(project);
    }
};

LockState& lockState() {
    static LockState s;
    return s;
}

// How often a copy that was told of another one looks whether it has gone.
constexpr int kRetakeMs = 2000;

void startRetakeTimer() {
    LockState& s = lockState();
    QCoreApplication* app = QCoreApplication::instance();
    // Only where the main loop runs (the window); the headless build ends first.
    if (!app || QThread::currentThread() != app->thread()) return;
    if (!s.retry) {
        s.retry = new QTimer(app);
        s.retry->setInterval(kRetakeMs);
        QObject::connect(s.retry, &QTimer::timeout, [] { retakeProjectLock(); });
    }
    s.retry->start();
}

void stopRetakeTimer() {
    if (QTimer* t = lockState().retry) t->stop();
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
    switch (takeOwnerLock(path, &holder)) {
    case LockTake::Taken: s.held = true; return;
    case LockTake::NotOurs:
        // A link, a FIFO or a folder at the lock's name: named, and left alone.
        dialogs().messageBox(ownerLockNotOursMessage(path), QStringLiteral(u"Предупреждение"), mb::Ok | mb::IconWarning);
        return;
    case LockTake::HeldByOther: break;
    }
    s.waiting = true;
    startRetakeTimer();
    dialogs().messageBox(projectHeldMessage(path, holder.pid, holder.host), QStringLiteral(u"Предупреждение"),
                         mb::Ok | mb::IconWarning);
}

bool retakeProjectLock() {
    LockState& s = lockState();
    if (!s.waiting || s.project.isEmpty()) {
        stopRetakeTimer();
        return s.held;
    }
    LockHolder holder;
    switch (takeOwnerLock(s.project, &holder)) {
    case LockTake::HeldByOther: return false;  // still open there
    case LockTake::NotOurs: break;              // something else stands there now: never touched
    case LockTake::Taken:
        s.held = true;
        mainSink().addLogLine(QStringLiteral(u"Другая копия программы закрыла проект %1: блокировка проекта "
                                             u"перешла к этой копии.")
                                  .arg(QDir::toNativeSeparators(s.project)),
                              LogBlack);
        break;
    }
    s.waiting = false;
    stopRetakeTimer();
    return s.held;
}

void releaseProjectLock() {
    LockState& s = lockState();
    if (s.held) releaseOwnerLock(s.project);
    s.held = false;
    s.waiting = false;
    stopRetakeTimer();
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
