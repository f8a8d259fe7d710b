#include "core/build_stamp.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include "platform/file_access.h"
#include "platform/strict_field.h"
#include "platform/text_file.h"

namespace movra {

namespace {
const QString& stampHead() {
    static const QString head = QStringLiteral("movra build outputs");
    return head;
}
}  // namespace

QString buildStampPath(const QString& projectPath) {
    const QFileInfo info(projectPath);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".built"));
}

QString fileSha256(const QString& path) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (readUserFileInPieces(path, 1 << 20, [&](QByteArrayView piece) { hash.addData(piece); }) != ReadOutcome::Read)
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

bool writeBuildStamp(const QString& projectPath, const std::vector<StampedOutput>& outputs, bool complete,
                     QString* error) {
    const QDir folder = QFileInfo(projectPath).dir();
    QByteArray text = stampHead().toUtf8() + '\n';
    text += complete ? QByteArrayLiteral("state=complete\n") : QByteArrayLiteral("state=incomplete\n");
    // Whose outputs, and how many: a stamp copied from another project, or
    // one a line was cut from, is not taken as this set's.
    text += "project=" + QFileInfo(projectPath).fileName().toUtf8() + '\n';
    text += "count=" + QByteArray::number(qsizetype(outputs.size())) + '\n';
    // Names relative to the project's folder, so that a copied folder keeps its stamp.
    for (const auto& [path, hash] : outputs)
        text += hash.toLatin1() + ' ' + folder.relativeFilePath(QFileInfo(path).absoluteFilePath()).toUtf8() + '\n';
    // The build's own file: replaced without a question, like the outputs it names.
    return replaceFileBytes(buildStampPath(projectPath), text, error);
}

namespace {
// The outputs every build of the project writes (its image and header): a
// folder holding one of them holds a built set, stamped or not.
QStringList alwaysBuilt(const QString& projectPath) {
    const QFileInfo info(projectPath);
    return {info.dir().filePath(info.completeBaseName() + QStringLiteral(".mem")),
            info.dir().filePath(info.completeBaseName() + QStringLiteral("_Mem.h"))};
}
}  // namespace

QStringList stampedOutputFiles(const QString& projectPath) {
    QStringList out;
    const QString stamp = buildStampPath(projectPath);
    QByteArray bytes;
    if (pathKind(stamp) != PathKind::Regular || readUserFile(stamp, bytes) != ReadOutcome::Read) return out;
    const QDir folder = QFileInfo(projectPath).dir();
    for (const QByteArray& line : bytes.split('\n')) {
        const qsizetype space = line.indexOf(' ');
        if (space <= 0 || line.startsWith("movra ")) continue;
        // Only files of the project's own folder.
        const QFileInfo f(folder.filePath(QString::fromUtf8(line.mid(space + 1))));
        if (f.absolutePath() == folder.absolutePath() && pathKind(f.absoluteFilePath()) == PathKind::Regular)
            out << f.absoluteFilePath();
    }
    for (const QString& p : alwaysBuilt(projectPath))
        if (!out.contains(p) && pathKind(p) == PathKind::Regular) out << p;
    out << stamp;
    return out;
}

BuildSetState checkBuildOutputs(const QString& projectPath) {
    BuildSetState out;
    const QString stamp = buildStampPath(projectPath);
    QByteArray bytes;
    if (pathKind(stamp) != PathKind::Regular || readUserFile(stamp, bytes) != ReadOutcome::Read) {
        // No stamp (deleted, not a file) where built outputs stand: nothing
        // tells whether they are of one build.
        QStringList present;
        for (const QString& p : alwaysBuilt(projectPath))
            if (pathKind(p) != PathKind::Absent) present << QFileInfo(p).fileName();
        if (present.isEmpty()) return out;
        out.kind = BuildSetState::Mixed;
        out.notOfBuild = present;
        out.text = QStringLiteral(u"У файлов сборки проекта %1 (%2) нет отметки сборки %3 (или это не обычный файл): "
                                  u"не проверено, что они из одной сборки. Они не используются как собранный проект: "
                                  u"соберите проект заново.")
                       .arg(QDir::toNativeSeparators(projectPath), present.join(QStringLiteral(", ")),
                            QDir::toNativeSeparators(stamp));
        return out;
    }
    const QList<QByteArray> lines = bytes.split('\n');
    const QDir folder = QFileInfo(projectPath).dir();
    bool known = !lines.isEmpty() && QString::fromUtf8(lines[0]) == stampHead();
    out.cutShort = !known || lines.size() < 2 || lines[1] != "state=complete";
    // Its project and its count of outputs.
    QString whose;
    qsizetype count = -1, listed = 0;
    for (qsizetype i = 2; known && i < lines.size(); ++i) {
        if (lines[i].startsWith("project=")) whose = QString::fromUtf8(lines[i].mid(8));
        else if (lines[i].startsWith("count=")) {
            // A count that is not a number stays -1, unlike any list: the set is mixed.
            std::int64_t n = 0;
            if (parseField(QString::fromLatin1(lines[i].mid(6)), countRange(1 << 20), n) == FieldFault::None)
                count = qsizetype(n);
        }
    }
    const bool foreign = known && whose != QFileInfo(projectPath).fileName();
    for (qsizetype i = 2; known && !foreign && i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.isEmpty() || line.startsWith("project=") || line.startsWith("count=")) continue;
        ++listed;
        const qsizetype space = line.indexOf(' ');
        if (space <= 0) {
            out.cutShort = true;
            continue;
        }
        const QString name = QString::fromUtf8(line.mid(space + 1));
        const QString hash = QString::fromLatin1(line.left(space));
        (fileSha256(folder.filePath(name)) == hash ? out.ofBuild : out.notOfBuild) << name;
    }
    // An output every build writes that the stamp does not name is not of it.
    for (const QString& p : alwaysBuilt(projectPath))
        if (const QString name = QFileInfo(p).fileName();
            known && !foreign && pathKind(p) != PathKind::Absent && !out.ofBuild.contains(name) && !out.notOfBuild.contains(name))
            out.notOfBuild << name;
    const bool trimmed = known && !foreign && count != listed;
    if (trimmed) out.cutShort = true;
    // A commit cut short after its last rename left the whole new set.
    if (out.notOfBuild.isEmpty() && known && !foreign && !trimmed && !out.ofBuild.isEmpty()) {
        out.kind = BuildSetState::Whole;
        return out;
    }
    out.kind = BuildSetState::Mixed;
    out.text = QStringLiteral(u"Файлы сборки проекта %1 не из одной сборки%2: не из последней сборки - %3; из неё - %4. "
                              u"Они не используются как собранный проект: соберите проект заново.")
                   .arg(QDir::toNativeSeparators(projectPath),
                        out.cutShort ? QStringLiteral(u" (запись файлов сборки прервана)") : QString(),
                        out.notOfBuild.isEmpty() ? QStringLiteral(u"нет") : out.notOfBuild.join(QStringLiteral(", ")),
                        out.ofBuild.isEmpty() ? QStringLiteral(u"нет") : out.ofBuild.join(QStringLiteral(", ")));
    if (!known || trimmed) out.text = QStringLiteral(u"Отметка сборки %1 повреждена: файлы сборки проекта %2 не проверены. "
                                          u"Они не используются как собранный проект: соберите проект заново.")
                               .arg(QDir::toNativeSeparators(stamp), QDir::toNativeSeparators(projectPath));
    if (foreign)
        out.text = QStringLiteral(u"Отметка сборки %1 - не этого проекта (%2): файлы сборки проекта %3 не проверены. "
                                  u"Они не используются как собранный проект: соберите проект заново.")
                       .arg(QDir::toNativeSeparators(stamp), whose.isEmpty() ? QStringLiteral(u"проект не указан") : whose,
                            QDir::toNativeSeparators(projectPath));
    return out;
}

}  // namespace movra
