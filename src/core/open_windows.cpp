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
    QStringList listed;
    for (const QString& name : windowNames) listed << QLatin1Char('T') + name;
    // The list owns the keys of windows ("T" and a window's name, which
    // begins with "Form" or "TForm"); a key of the user's stays with its
    // comment. No window open leaves the section standing empty: the list
    // says so, and an older list elsewhere is not read in its place.
    const auto owned = [&listed](const QString& key) {
        return key.startsWith(QStringLiteral("TForm"), Qt::CaseInsensitive) ||
               key.startsWith(QStringLiteral("TTForm"), Qt::CaseInsensitive) || listed.contains(key, Qt::CaseInsensitive);
    };
    for (const QString& key : ini.readSection(section))
        if (owned(key) && !listed.contains(key, Qt::CaseInsensitive)) ini.deleteKey(section, key);
    if (!ini.sectionExists(section)) ini.writeSectionRaw(section, {});
    for (const QString& key : listed) ini.writeString(section, key, QStringLiteral("1"));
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
