#include "gen/build_output.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "gen/gen_run.h"
#include "gen/header_writer.h"
#include "platform/text_file.h"

namespace movra {

namespace {

BuildOutputs*& current() {
    static BuildOutputs* open = nullptr;
    return open;
}

void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

QString writeFailure(const QString& path, const QString& why) {
    return QStringLiteral(u"Не удалось записать файл %1: %2").arg(QDir::toNativeSeparators(path), why);
}

// The process's file-creation mask, read without changing it: setting it to
// 0 for a moment (the only other way to read it) would give a file another
// thread creates meanwhile open permissions. The kernel reports it in
// /proc/self/status; only where that cannot be read is it set and put back.
mode_t processUmask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (!line.startsWith("Umask:")) continue;
            bool ok = false;
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok) return mode_t(mask & 0777);
        }
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// A new file gets the permissions a plain create would give it (0666 less the
// process's umask); a replaced one keeps its own.
QFileDevice::Permissions permissionsFor(const QString& target) {
    const QFileInfo info(target);
    if (info.exists()) return info.permissions();
    const mode_t mode = 0666 & ~processUmask();
    QFileDevice::Permissions p;
    if (mode & S_IRUSR) p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & S_IWUSR) p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & S_IRGRP) p |= QFileDevice::ReadGroup;
    if (mode & S_IWGRP) p |= QFileDevice::WriteGroup;
    if (mode & S_IROTH) p |= QFileDevice::ReadOther;
    if (mode & S_IWOTH) p |= QFileDevice::WriteOther;
    return p;
}

// The bytes in a temporary file beside the target, synced; its name, or an
// empty text after *error was set.
QString writeTemporary(const QString& target, const QByteArray& bytes, QString* error) {
    // A rename over a folder would fail only after other files were replaced.
    if (QFileInfo(target).isDir()) {
        setError(error, writeFailure(target, QStringLiteral(u"на месте файла папка")));
        return {};
    }
    QTemporaryFile f(target + QStringLiteral(".XXXXXX"));
    f.setAutoRemove(false);
    if (!f.open()) {
        setError(error, writeFailure(target, f.errorString()));
        return {};
    }
    const QString name = f.fileName();
    const bool written = f.write(bytes) == bytes.size() && f.flush() && ::fsync(f.handle()) == 0 &&
                         f.setPermissions(permissionsFor(target));
    if (!written) {
        setError(error, writeFailure(target, f.errorString()));
        f.close();
        QFile::remove(name);
        return {};
    }
    f.close();
    return name;
}

}  // namespace

void writeRunOutput(const QString& path, const QByteArray& bytes, OutputRule rule) {
    QString error;
    if (!writeBuildOutput(path, bytes, &error, rule)) throw GenError(error);
}

bool buildOutputsHeld() { return current() != nullptr; }

bool writeBuildOutput(const QString& path, const QByteArray& bytes, QString* error, OutputRule rule) {
    if (BuildOutputs* open = current()) {
        open->hold(path, bytes, rule);
        return true;
    }
    if (rule == OutputRule::KeepIfSame) return saveHeaderBytes(path, bytes, error) != HeaderSave::Failed;
    return writeFileAtomic(path, bytes, error);
}

BuildOutputs::BuildOutputs() : outer_(current()) { current() = this; }

BuildOutputs::~BuildOutputs() { discard(); }

void BuildOutputs::hold(const QString& path, const QByteArray& bytes, OutputRule rule) {
    // Held until the build ends: a text grown line by line keeps up to as
    // much room again as it holds, which is given back here.
    QByteArray held = bytes;
    if (held.capacity() - held.size() > held.size() / 16) held.squeeze();
    for (Entry& e : entries_)
        if (e.path == path) {
            e.bytes = std::move(held);
            e.rule = rule;
            return;
        }
    entries_.push_back({path, std::move(held), rule});
}

void BuildOutputs::discard() {
    entries_.clear();
    if (!open_) return;
    open_ = false;
    if (current() == this) current() = outer_;
}

QStringList BuildOutputs::paths() const {
    QStringList out;
    for (const Entry& e : entries_) out << e.path;
    return out;
}

const QByteArray* BuildOutputs::held(const QString& path) const {
    for (const Entry& e : entries_)
        if (e.path == path) return &e.bytes;
    return nullptr;
}

bool BuildOutputs::commit(QString* error) {
    // Closed first: whatever happens below, the scope holds nothing more.
    std::vector<Entry> entries = std::move(entries_);
    discard();
    struct Pending {
        QString temporary;
        QString target;
    };
    std::vector<Pending> pending;
    auto dropPending = [&pending] {
        for (const Pending& p : pending) QFile::remove(p.temporary);
    };
    for (const Entry& e : entries) {
        if (e.path.isEmpty()) {
            dropPending();
            setError(error, QStringLiteral(u"Не задано имя файла"));
            return false;
        }
        if (e.rule == OutputRule::KeepIfSame && fileHoldsBytes(e.path, e.bytes)) continue;
        const QString temporary = writeTemporary(e.path, e.bytes, error);
        if (temporary.isEmpty()) {
            dropPending();
            return false;
        }
        pending.push_back({temporary, e.path});
    }
    // Every file is written; a rename replaces its target in one step.
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const Pending& p = pending[i];
        if (std::rename(QFile::encodeName(p.temporary).constData(), QFile::encodeName(p.target).constData()) != 0) {
            setError(error, writeFailure(p.target, QString::fromLocal8Bit(std::strerror(errno))));
            for (std::size_t k = i; k < pending.size(); ++k) QFile::remove(pending[k].temporary);
            return false;
        }
    }
    return true;
}

}  // namespace movra
