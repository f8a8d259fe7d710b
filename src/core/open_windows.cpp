#include "core/open_windows.h"

#include "platform/ini_file.h"

namespace movra {

QString windowEntryText(int k, const QString& caption) {
    return QString::number(k + 1) + QLatin1Char(' ') + caption;
}

QString entryCaptionForCheck(const QString& entryText) {
    QString s = entryText;
    if (s.startsWith(QLatin1Char('&'))) s.remove(0, 1);
    int i = 0;
    while (i < s.size() && s.at(i).isDigit()) ++i;
    if (i < s.size() && s.at(i) == QLatin1Char(' ')) ++i;
    return s.mid(i);
}

QString entryCaptionForChoice(const QString& entryText) {
    QString s = entryText;
    if (s.startsWith(QLatin1Char('&'))) s.remove(0, 1);
    s.remove(0, 2);
    if (s.startsWith(QLatin1Char(' '))) s.remove(0, 1);
    return s;
}

const QStringList& restorableWindowKeys() {
    static const QStringList keys{
        QStringLiteral("TForm28"), QStringLiteral("TForm8"),  QStringLiteral("TForm9"),
        QStringLiteral("TForm10"), QStringLiteral("TForm11"), QStringLiteral("TForm14"),
        QStringLiteral("TForm16"), QStringLiteral("TFormSocket"), QStringLiteral("TForm17"),
        // The parameter table stays open over a rebuild and shows the rebuilt table.
        QStringLiteral("TForm6")};
    return keys;
}

bool writeOpenWindows(const QString& iniPath, const QStringList& windowNames, QString* error) {
    IniFile ini(iniPath);
    const QString section = QString::fromUtf16(OpenWindowsSection);
    ini.eraseSection(section);
    for (const QString& name : windowNames) ini.writeString(section, QLatin1Char('T') + name, QStringLiteral("1"));
    if (ini.save()) return true;
    if (error) *error = ini.errorString();
    return false;
}

QStringList openWindowKeysToRestore(const QString& iniPath) {
    const IniFile ini(iniPath);
    const QString section = QString::fromUtf16(OpenWindowsSection);
    QStringList out;
    for (const QString& key : restorableWindowKeys())
        if (ini.valueExists(section, key)) out << key;
    return out;
}

}  // namespace movra
