#include "link/drive_file_list.h"
#include "core/project_session.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include "core/project_file.h"
#include "link/drive_file_threads.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/workstation_dir.h"

namespace movra {

DriveFileSelection& driveFileSelection() {
    static DriveFileSelection s;
    return s;
}

void resetDriveFileSelection() { driveFileSelection() = DriveFileSelection{}; }

bool WriteFileDataIni(bool onlyCurrent, QString* error) {
    const QString path = projectIniPath();
    if (!QFileInfo::exists(path)) return false;
    ProjectSettingsState& st = projectSettings();
    // A list whose count could not be read was not loaded: writing the
    // entries known here would replace the ones on disk.
    if (st.FileDataRefused) {
        if (error)
            *error = QStringLiteral(u"Список файлов привода в %1 поврежден и не загружен, поэтому не перезаписан:\n")
                         .arg(QDir::toNativeSeparators(path)) +
                     st.FileDataDamage.summary();
        return false;
    }
    IniFile ini(path);
    const QString fd = QStringLiteral("FileData");
    // Rewritten where it stands, so that a save of an unchanged list leaves the file as it was.
    // Key by key: the user's comments and keys in the section stay.
    ini.writeString(fd, QStringLiteral("CountNumFile"), QString::number(st.MassFileGrafPrm.size()));
    ini.writeString(fd, QStringLiteral("CurrIndexFile"),
                    st.CurrIndexFileUnloaded.isEmpty() ? QString::number(st.CurrIndexFile) : st.CurrIndexFileUnloaded);
    for (std::size_t n = 0; n < st.MassFileGrafPrm.size(); ++n) {
        if (onlyCurrent && static_cast<int>(n) != st.CurrIndexFile) continue;
        const TFileGrafPrm& f = st.MassFileGrafPrm[n];
        const QString s = fd + QString::number(n);
        if (f.Damaged) {
            // As it stands on disk: left alone where it still stands there.
            if (ini.readSectionRaw(s) == f.Unloaded && ini.sectionExists(s) == !f.Unloaded.isEmpty()) continue;
            if (f.Unloaded.isEmpty()) ini.eraseSection(s);
            else ini.writeSectionRaw(s, f.Unloaded);
            continue;
        }
        ini.writeString(s, QStringLiteral("NameFileForWrite"), f.NameFileForWrite);
        ini.writeInteger(s, QStringLiteral("KolWord"), static_cast<int>(f.KolWord));
        ini.writeInteger(s, QStringLiteral("NumFile"), static_cast<int>(f.NumFile));
        ini.writeInteger(s, QStringLiteral("YesFileIndex"), f.YesFileIndex ? 1 : 0);
        ini.writeInteger(s, QStringLiteral("BlocUserFunc"), f.BlocUserFunc ? 1 : 0);
        ini.writeInteger(s, QStringLiteral("BlocGraf"), f.BlocGraf ? 1 : 0);
    }
    // The entries the user deleted: their sections past the list go whole
    // (left, they would read back as an entry past CountNumFile). Sections
    // the list never read stay as they are.
    for (std::size_t n = st.MassFileGrafPrm.size(); n < st.FileDataOnDisk; ++n) ini.eraseSection(fd + QString::number(n));
    if (!ini.save()) {
        if (error) *error = ini.errorString();
        return false;
    }
    st.FileDataOnDisk = st.MassFileGrafPrm.size();
    return true;
}

QStringList fileDataLinesNotOwned(std::size_t from) {
    QStringList out;
    const ProjectSettingsState& st = projectSettings();
    if (from >= st.FileDataOnDisk) return out;
    const IniFile ini(projectIniPath());
    static const QSet<QString> owned = {QStringLiteral("namefileforwrite"), QStringLiteral("kolword"),
                                        QStringLiteral("numfile"),          QStringLiteral("yesfileindex"),
                                        QStringLiteral("blocuserfunc"),     QStringLiteral("blocgraf")};
    for (std::size_t n = from; n < st.FileDataOnDisk; ++n) {
        const QString s = QStringLiteral("FileData") + QString::number(n);
        const QString place = QLatin1Char('[') + s + QLatin1Char(']');
        if (ini.sectionCount(s) > 1)
            out << place + QStringLiteral(u" (секция повторяется %1 раза)").arg(ini.sectionCount(s));
        for (const QString& c : ini.commentLines(s)) out << place + QLatin1Char(' ') + c;
        QSet<QString> seen;
        for (const QString& line : ini.readSectionRaw(s)) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            const QString key = eq > 0 ? line.left(eq).trimmed().toCaseFolded() : QString();
            // A key of its own, the first time: the list rewrites it.
            if (!key.isEmpty() && owned.contains(key) && !seen.contains(key)) {
                seen.insert(key);
                continue;
            }
            out << place + QLatin1Char(' ') + line;
        }
    }
    return out;
}

QString withoutBinExtension(const QString& name) {
    return name.endsWith(QStringLiteral(".bin"), Qt::CaseInsensitive) ? name.left(name.size() - 4) : name;
}

bool selectFileEntry(int index) {
    const ProjectSettingsState& st = projectSettings();
    if (index < 0 || index >= static_cast<int>(st.MassFileGrafPrm.size())) return false;
    const TFileGrafPrm& f = st.MassFileGrafPrm[static_cast<std::size_t>(index)];
    if (f.Damaged) return false;  // its values were not read
    DriveFileSelection& sel = driveFileSelection();
    // The entry's name may carry the ".bin" the saved file gets anyway.
    sel.name = withoutBinExtension(f.NameFileForWrite);
    sel.words = f.KolWord;
    sel.fileNo = f.NumFile;
    sel.indexed = f.YesFileIndex;
    sel.noUserFunc = f.BlocUserFunc;
    sel.noGraf = f.BlocGraf;
    return true;
}

QString driveFileBinPath(const QString& name, QString* error) {
    if (!isPlainFileName(name, error)) return QString();
    return projectFolder() + QLatin1Char('/') + name + QStringLiteral(".bin");
}

QString driveFileWriteStartPath() {
    const QString projects = workstationFile(QStringLiteral("Projects"));
    if (QFileInfo(projects).isDir()) return projects;
    const QString project = projectFileState().ProjectPath;
    const QFileInfo pf(project);
    if (!project.isEmpty() && pf.absoluteDir().exists()) return pf.absolutePath();
    return projects;
}

namespace {
const ProjectStateRegistrar kDriveFileSelectionUnit{"link.driveFileSelection", session_order::DriveFileSelection,
                                                    resetDriveFileSelection, [] {
                                                        const DriveFileSelection& s = driveFileSelection();
                                                        return s.name.isEmpty() && s.graphName.isEmpty() && s.words == 0 && s.fileNo == 0 &&
                                                               !s.indexed && !s.noUserFunc && !s.noGraf && !s.quickRead;
                                                    }};
}  // namespace

}  // namespace movra
