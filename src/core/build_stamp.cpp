#include "core/build_stamp.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include "platform/file_access.h"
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
    // Names relative to the project's folder, so that a copied folder keeps its stamp.
    for (const auto& [path, hash] : outputs)
        text += hash.toLatin1() + ' ' + folder.relativeFilePath(QFileInfo(path).absoluteFilePath()).toUtf8() + '\n';
    // The build's own file: replaced without a question, like the outputs it names.
    return replaceFileBytes(buildStampPath(projectPath), text, error);
}

BuildSetState checkBuildOutputs(const QString& projectPath) {
    BuildSetState out;
    const QString stamp = buildStampPath(projectPath);
    QByteArray bytes;
    if (readUserFile(stamp, bytes) != ReadOutcome::Read) return out;
    const QList<QByteArray> lines = bytes.split('\n');
    const QDir folder = QFileInfo(projectPath).dir();
    const bool known = !lines.isEmpty() && QString::fromUtf8(lines[0]) == stampHead();
    out.cutShort = !known || lines.size() < 2 || lines[1] != "state=complete";
    for (qsizetype i = 2; known && i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.isEmpty()) continue;
        const qsizetype space = line.indexOf(' ');
        if (space <= 0) {
            out.cutShort = true;
            continue;
        }
        const QString name = QString::fromUtf8(line.mid(space + 1));
        const QString hash = QString::fromLatin1(line.left(space));
        (fileSha256(folder.filePath(name)) == hash ? out.ofBuild : out.notOfBuild) << name;
    }
    // A commit cut short after its last rename left the whole new set.
    if (out.notOfBuild.isEmpty() && known && !out.ofBuild.isEmpty()) {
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
    if (!known) out.text = QStringLiteral(u"Отметка сборки %1 повреждена: файлы сборки проекта %2 не проверены. "
                                          u"Они не используются как собранный проект: соберите проект заново.")
                               .arg(QDir::toNativeSeparators(stamp), QDir::toNativeSeparators(projectPath));
    return out;
}

}  // namespace movra
