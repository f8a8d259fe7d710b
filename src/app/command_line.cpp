/*
 * Reads the command line: finds the project file to open, or the help or version text that is
 * printed in place of starting. Both scans begin at index 1, so the program path at index 0 is
 * never taken as a project or an option.
 */
#include "app/command_line.h"

#include <QFileInfo>

namespace movra {

QString projectArgument(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        // Dash options are skipped here. A value following an option, such as "offscreen" after
        // "-platform", is still checked, and is kept only if it ends in ".pjk".
        if (a.startsWith(QLatin1Char('-'))) continue;
        // For "movra -platform offscreen Demo.PJK", "offscreen" fails the suffix test and Demo.PJK
        // matches despite its letter case. It is then resolved against the current folder.
        if (a.endsWith(QStringLiteral(".pjk"), Qt::CaseInsensitive)) return QFileInfo(a).absoluteFilePath();
    }
    return QString();
}

QString commandLineAnswer(const QStringList& arguments, const QString& version) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        // The first matching option in argument order wins, so "movra --version -h" prints the
        // version, not the usage. Matching is exact and case-sensitive.
        if (a == QLatin1String("-h") || a == QLatin1String("--help"))
            return QStringLiteral(u"Использование: movra [проект.pjk] [параметры Qt]\n"
                                  u"\n"
                                  u"Открывает главное окно с проектом, названным в командной строке, или с последним\n"
                                  u"открытым проектом.\n"
                                  u"\n"
                                  u"  проект.pjk         проект, который открыть (первый аргумент с расширением .pjk)\n"
                                  u"  -h, --help         эта справка\n"
                                  u"  --version          версия программы\n"
                                  u"  -platform ИМЯ      параметры Qt, например -platform offscreen\n"
                                  u"\n"
                                  u"Сборка без окон: movra-build --help; имитатор привода: movra-drivesim --help.\n");
        if (a == QLatin1String("--version")) return QStringLiteral("movra ") + version + QLatin1Char('\n');
    }
    return QString();
}

}  // namespace movra
