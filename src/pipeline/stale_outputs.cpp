/*
 * Reads build stamp files, which hold a header line and then "hash name" lines, to learn which
 * outputs a build wrote. It removes those outputs of the last build that this build no longer
 * writes. A file is removed only when it is regular, has a name beginning with the project's stem,
 * is named by no other project's stamp in the folder, and still has its recorded SHA-256. Any
 * other such file is kept, with a reason. staleOutputLines turns the result into log lines,
 * removed files first.
 */
#include "pipeline/stale_outputs.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include "core/build_stamp.h"
#include "platform/file_access.h"

namespace movra {

namespace {

// The outputs a stamp file names, in the folder of `projectPath`; with
// `ownOnly`, only when the stamp is that project's.
std::vector<StampedOutput> stampedOutputs(const QString& stamp, const QString& projectPath, bool ownOnly) {
    // Empty when the stamp is not a readable regular file, has fewer than three lines, or lacks
    // the header. With several project= lines, the last one decides.
    std::vector<StampedOutput> out;
    QByteArray bytes;
    if (pathKind(stamp) != PathKind::Regular || readUserFile(stamp, bytes) != ReadOutcome::Read) return out;
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.size() < 3 || !lines[0].startsWith("movra build outputs")) return out;
    bool own = false;
    for (const QByteArray& line : lines)
        if (line.startsWith("project=")) own = QString::fromUtf8(line.mid(8)) == QFileInfo(projectPath).fileName();
    if (ownOnly && !own) return out;
    const QDir folder = QFileInfo(projectPath).dir();
    // Starts at the third line, past the header and the line after it.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.isEmpty() || line.startsWith("project=") || line.startsWith("count=") || line.startsWith("state="))
            continue;
        const qsizetype space = line.indexOf(' ');
        // A hash is hex: a "key=value" line (the setpoint tree's) names no output.
        if (space <= 0 || line.left(space).contains('=')) continue;
        // For example, "ab12 Pump_ram.h" gives (folder/Pump_ram.h, "ab12"). A name such as
        // "sub/x.h" or "../x.h" resolves outside the folder and is dropped below.
        const QFileInfo f(folder.filePath(QString::fromUtf8(line.mid(space + 1))));
        // Only the project's own folder.
        if (f.absolutePath() != folder.absolutePath()) continue;
        out.emplace_back(f.absoluteFilePath(), QString::fromLatin1(line.left(space)));
    }
    return out;
}

}  // namespace

std::vector<StampedOutput> LastBuildOutputs(const QString& projectPath) {
    // Only outputs of a stamp written for this project file, so a stamp left by another project of
    // the same name's folder yields nothing.
    return stampedOutputs(buildStampPath(projectPath), projectPath, true);
}

StaleOutputs RemoveStaleOutputs(const QString& projectPath, const std::vector<StampedOutput>& last,
                                const QStringList& written) {
    StaleOutputs out;
    QSet<QString> now;
    for (const QString& p : written) now.insert(QFileInfo(p).absoluteFilePath());
    // A file of a name every project of the folder may write (Const.h), or
    // one another project's stamp names, may be that project's output now:
    // the bytes alone do not make it this project's to remove.
    const QFileInfo pjk(projectPath);
    const QString stem = pjk.completeBaseName();
    const QString ownStamp = QFileInfo(buildStampPath(projectPath)).absoluteFilePath();
    QSet<QString> others;
    const QDir folder = pjk.dir();
    // Each other *.built in the folder, hidden ones included, is read whatever project it names,
    // and its entries are resolved against this folder.
    for (const QString& name : folder.entryList({QStringLiteral("*.built")}, QDir::Files | QDir::Hidden, QDir::Name)) {
        const QString stamp = folder.absoluteFilePath(name);
        if (stamp == ownStamp) continue;
        for (const StampedOutput& o : stampedOutputs(stamp, projectPath, false)) others.insert(o.first);
    }
    // Silent skips come first: files still written and files already gone. For stem "Pump",
    // "Pump_ram.h" and "Pump.bin" pass the name check, while "Const.h" and "Pumpx.h" are kept.
    for (const auto& [path, hash] : last) {
        if (now.contains(path)) continue;
        const PathKind kind = pathKind(path);
        if (kind == PathKind::Absent) continue;
        if (kind != PathKind::Regular) {
            out.kept << QStringLiteral(u"%1: не обычный файл").arg(QDir::toNativeSeparators(path));
            continue;
        }
        const QString name = QFileInfo(path).fileName();
        if (!name.startsWith(stem + u'_') && !name.startsWith(stem + u'.')) {
            out.kept << QStringLiteral(u"%1: имя не этого проекта (его может писать и другой проект папки)")
                            .arg(QDir::toNativeSeparators(path));
            continue;
        }
        if (others.contains(path)) {
            out.kept << QStringLiteral(u"%1: его называет и сборка другого проекта папки").arg(QDir::toNativeSeparators(path));
            continue;
        }
        // Any edit since the stamp was written keeps the file.
        if (fileSha256(path) != hash) {
            out.kept << QStringLiteral(u"%1: изменен после прошлой сборки").arg(QDir::toNativeSeparators(path));
            continue;
        }
        QString why;
        if (removeUserFile(path, &why)) out.removed << path;
        else out.kept << QStringLiteral(u"%1: не удален (%2)").arg(QDir::toNativeSeparators(path), why);
    }
    return out;
}

// The kept entries already carry their path and reason, and are placed whole into the message.
QStringList staleOutputLines(const StaleOutputs& s) {
    QStringList out;
    for (const QString& p : s.removed)
        out << QStringLiteral(u"Файл прошлой сборки удален: %1 (эта сборка его не пишет)").arg(QDir::toNativeSeparators(p));
    for (const QString& k : s.kept)
        out << QStringLiteral(u"Файл прошлой сборки оставлен, хотя эта сборка его не пишет: %1. Он не из этой сборки: "
                              u"удалите его или перенесите.")
                   .arg(k);
    return out;
}

}  // namespace movra
