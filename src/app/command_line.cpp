#include "app/command_line.h"

#include <QFileInfo>

namespace movra {

QString projectArgument(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a.startsWith(QLatin1Char('-'))) continue;
        if (a.endsWith(QStringLiteral(".pjk"), Qt::CaseInsensitive)) return QFileInfo(a).absoluteFilePath();
    }
    return QString();
}

}  // namespace movra
