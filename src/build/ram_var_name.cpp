/*
 * Looks up, in the "_TMS_RAM.h" header beside the project file, the variable name on the line
 * tagged with a given address.
 */
#include "build/ram_var_name.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/cp1251.h"

namespace movra {

QString tmsRamHeaderPath(const QString& projectPath) {
    const QFileInfo fi(projectPath);
    return QDir(fi.path()).filePath(fi.completeBaseName() + QStringLiteral(u"_TMS_RAM.h"));
}

QString FindRamVarName(const QString& projectPath, qint64 address) {
    QString hex = QString::number(address, 16).toUpper();
    if (hex.size() < 4) hex = hex.rightJustified(4, QLatin1Char('0'));
    const QString search = QStringLiteral(u"/* 0x") + hex + QStringLiteral(u"*/");

    QFile f(tmsRamHeaderPath(projectPath));
    // Without a readable header, the tag itself is returned.
    if (!f.open(QIODevice::ReadOnly)) return search;
    const QByteArray bytes = f.readAll();
    // Lines end with CR LF (or LF); a header is small, so it is searched whole.
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        const QString text = fromCp1251(line);
        if (!text.contains(search)) continue;
        // The name is the last word of the line, up to its first ';' ("... int speed;" gives
        // "speed;"); a tagged line with no ';' there gives an empty string.
        const QString rest = text.mid(text.lastIndexOf(QLatin1Char(' ')) + 1);
        const qsizetype semi = rest.indexOf(QLatin1Char(';'));
        return semi < 0 ? QString() : rest.left(semi + 1);
    }
    return search;
}

}  // namespace movra
