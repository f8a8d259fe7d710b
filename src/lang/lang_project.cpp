#include "lang/lang_project.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <stdexcept>

#include "core/build_stamp.h"
#include "core/project_file.h"
#include "lang/lang_catalogue.h"
#include "lang/lang_data.h"
#include "lang/lang_file.h"
#include "platform/file_access.h"
#include "platform/dialogs.h"
#include "platform/file_guard.h"
#include "platform/ini_file.h"
#include "platform/ini_keep.h"
#include "platform/strict_field.h"
#include "platform/text_file.h"
#include "platform/main_sink.h"

namespace movra {

namespace {

void errorBox(const QString& text) { dialogs().messageBox(text, mainCaption(), mb::Ok | mb::IconError); }

constexpr int kFirstLangEntry = 3;

}  // namespace

bool isLangMember(const QString& entry) {
    return fileExt(entry.trimmed()).compare(QStringLiteral(".lng"), Qt::CaseInsensitive) == 0;
}

int countProjectLangFiles(const QStringList& list) {
    int count = 0;
    for (int i = kFirstLangEntry; i < list.size(); ++i)
        if (isLangMember(list.at(i))) ++count;
    return count;
}

bool TakeLangFilesIntoProject() {
    ProjectFileState& pf = projectFileState();
    const QStringList before = pf.ProjectFileList;
    QStringList langs, others, dropped;
    for (const TListLang& r : langTables().ListLang) langs << extractFileName(langFilePath(r.PageHead.Abbrev));
    // A file the load refused has no row: it stays listed where it stood
    // among the languages, so a save never takes from the project a language
    // the user could not see.
    const QStringList& unloaded = langTables().LangFilesUnloaded;
    std::vector<std::pair<qsizetype, QString>> keptAt;  // after how many of the rows
    qsizetype rowsBefore = 0;
    for (int i = kFirstLangEntry; i < before.size(); ++i) {
        const QString& e = before.at(i);
        if (e.trimmed().isEmpty()) continue;
        if (!isLangMember(e)) others << e;
        else if (unloaded.contains(e)) keptAt.emplace_back(rowsBefore, e);
        else if (++rowsBefore; !langs.contains(extractFileName(e).trimmed(), Qt::CaseInsensitive)) dropped << e;
    }
    QStringList after = before.mid(0, kFirstLangEntry);
    while (after.size() < kFirstLangEntry) after << QString();
    std::size_t k = 0;
    for (qsizetype row = 0; row <= langs.size(); ++row) {
        for (; k < keptAt.size() && (keptAt[k].first <= row || row == langs.size()); ++k) after << keptAt[k].second;
        if (row < langs.size()) after << langs.at(row);
    }
    after << others;
    // Blank lines at the end say nothing: a list that differs only by them
    // (a project of two lines, no language) is the same list, and the
    // project file is not rewritten for a save that changed nothing.
    const auto withoutTail = [](QStringList l) {
        while (!l.isEmpty() && l.last().trimmed().isEmpty()) l.removeLast();
        return l;
    };
    if (withoutTail(after) == withoutTail(before)) return true;
    pf.ProjectFileList = after;
    QString line = QStringLiteral(u"Языковые файлы в списке проекта: ") + langs.join(QStringLiteral(", "));
    if (!dropped.isEmpty())
        line += QStringLiteral(u"; убраны из списка (файлы не удалены): ") + dropped.join(QStringLiteral(", "));
    bool saved = false;
    if (pf.ProjectPath != newProjectName()) saved = SaveProject();
    setProjectChanged(!saved);
    line += saved ? QStringLiteral(u"; файл проекта сохранён") : QStringLiteral(u"; сохраните проект");
    mainSink().addLogLine(line, LogBlack);
    return saved || pf.ProjectPath == newProjectName();
}

QString LangSetChangeText() {
    const LangTables& t = langTables();
    QStringList shown;
    for (const TListLang& r : t.ListLang) shown << r.PageHead.NameLang;
    if (shown == t.LangSetSaved) return QString();
    QStringList removed, added;
    for (const QString& n : t.LangSetSaved)
        if (!shown.contains(n)) removed << n;
    for (const QString& n : shown)
        if (!t.LangSetSaved.contains(n)) added << n;
    QString text = QStringLiteral(u"Изменен состав языков проекта");
    if (!removed.isEmpty()) text += QStringLiteral(u"; убраны: ") + removed.join(QStringLiteral(", "));
    if (!added.isEmpty()) text += QStringLiteral(u"; добавлены: ") + added.join(QStringLiteral(", "));
    if (removed.isEmpty() && added.isEmpty()) text += QStringLiteral(u" (порядок)");
    return text;
}

void CheckLangRow(int row, bool withSnapshot) {
    const TListLang& r = langTables().ListLang[std::size_t(row)];
    const auto& params = model().TblParam;
    const bool source = isSourceLanguage(r);
    bool fullNameDiffers = false, otherDiffers = false;
    const std::size_t n = std::min(params.size(), r.PrmUni.size());
    for (std::size_t i = 0; i < n && !fullNameDiffers && !otherDiffers; ++i) {
        const TParam& p = params[i];
        const TParamUni& u = r.PrmUni[i];
        if (u.Name != p.Name) {
            errorBox(QStringLiteral(u"Несоответствие символьного обозначения параметры"));
            otherDiffers = true;
        } else if (u.IDGR != p.IDGR) {
            errorBox(QStringLiteral(u"Несоответствие номера группы"));
            otherDiffers = true;
        } else if (u.IDPRM != p.IDPRM) {
            errorBox(QStringLiteral(u"Несоответствие номера в группе"));
            otherDiffers = true;
        } else if (source && u.FullName != p.FullName) {
            errorBox(QStringLiteral(u"Несоответствие наименования параметра:") + u.FullName + QStringLiteral(" - ") +
                     p.FullName);
            fullNameDiffers = true;
        }
    }
    if (fullNameDiffers) {
        if (dialogs().messageBox(QStringLiteral(u"Есть несоответствия в данных! Установку продолжать?"), mainCaption(),
                                 mb::YesNoCancel | mb::IconInformation) == id::Yes)
            ResizeListLang(withSnapshot);
    } else if (otherDiffers) {
        errorBox(QStringLiteral(u"Несоответствие данных"));
    }
}

bool PrepareLangData(bool withSnapshot, int count, QStringList* refused) {
    bool allRead = true;
    // The project's languages are taken from here on: Language.ini as it is
    // now is what its rewrite may replace unasked; a change another program
    // makes after this is asked about.
    const QString languageIni = languageIniPath();
    if (!knownFileStamp(languageIni).taken) noteFileStamp(languageIni, FileStamp::ofDisk(languageIni));
    const TProjectNastr& n = model().ProjectNastr;
    // A drive of this family whose console data is not prepared takes no
    // language structures; its listed languages must still be readable, or
    // the project would build as if they were.
    const bool checkOnly = !n.YesSPO_Zuro07 && n.VerForZuro07 && (n.IndexProj == 5 || n.IndexProj == 6);
    if (checkOnly)
        mainSink().showProgress(QStringLiteral(u"В настройках нет выбора подготовки данных для СПО Зуро 07!!!!") +
                                    QChar(10) + QChar(13) + QStringLiteral(u" Структура языковых данных будет нарушена."),
                                1, 1);
    auto& langs = langTables().ListLang;
    QStringList& unloaded = langTables().LangFilesUnloaded;
    unloaded.clear();
    if (count <= 0) {
        if (checkOnly) return true;
        FreeListLang(langs);
        return false;
    }
    const std::vector<TListLang> kept = checkOnly ? langs : std::vector<TListLang>{};
    try {
        langs.assign(std::size_t(count), TListLang{});
        ProjectFileState& pf = projectFileState();
        int loaded = 0;
        // A listed file that cannot be taken: logged, its row dropped, the
        // entry kept so the user can mend or replace the file.
        QString entry;
        const auto refuse = [&](const QString& path, const QString& why) {
            mainSink().addLogLine(why, LogBlack);
            allRead = false;
            if (refused) *refused << path;
            unloaded << entry;
            count = std::max(count - 1, 0);
            langs.resize(std::size_t(count));
        };
        for (int e = 3; e < pf.ProjectFileList.size(); ++e) {
            entry = pf.ProjectFileList.at(e);
            // Only language files are languages: a stored tree or any other
            // member after the fixed ones is not.
            if (entry.trimmed().isEmpty() || !isLangMember(entry)) continue;
            const QString path = GetFullFileName(pf.ProjectPath, entry);
            if (const PathKind kind = pathKind(path); kind != PathKind::Regular) {
                // Listed and not there (or not a file): a build without it would lack a language.
                refuse(path, kind == PathKind::Absent ? QStringLiteral(u"Нет языкового файла проекта: ") + path
                                                      : notReadableMessage(path, kind));
                continue;
            }
            // More entries than the build counted: there is no row for them.
            if (loaded >= count) continue;
            bool read = false;
            try {
                read = LoadLangFile(path, loaded);
            } catch (const std::exception& e) {
                refuse(path, QString::fromStdString(e.what()));
                continue;
            }
            if (!read) {
                // The refusal is shown.
                refuse(path, QStringLiteral(u"Языковой файл проекта не прочитан: ") + path);
                continue;
            }
            // A check that fails is a file not taken, as one the reader
            // refused: its row goes, its entry stays where the user put it.
            if (!checkOnly) {
                try {
                    CheckLangRow(loaded, withSnapshot);
                } catch (const std::exception& ex) {
                    refuse(path, QStringLiteral(u"Языковой файл %1 не прочитан: %2").arg(path, QString::fromLocal8Bit(ex.what())));
                    continue;
                } catch (...) {
                    refuse(path, QStringLiteral(u"Языковой файл %1 не прочитан").arg(path));
                    continue;
                }
            }
            ++loaded;
        }
        if (checkOnly) {
            langs = kept;
            return allRead;
        }
        langs.resize(std::size_t(std::min(count, loaded)));
        SnapshotLangData(withSnapshot, int(langs.size()));
    } catch (...) {
        if (checkOnly) langs = kept;
        return false;
    }
    return allRead;
}

void SetAsideProjectLanguages() {
    LangTables& t = langTables();
    FreeListLang(t.ListLang);
    FreeListLang(t.ListLangSaved);
    t.LangFilesUnloaded.clear();
    t.LangSetSaved.clear();
    const QStringList& list = projectFileState().ProjectFileList;
    for (int i = kFirstLangEntry; i < list.size(); ++i)
        if (!list.at(i).trimmed().isEmpty() && isLangMember(list.at(i))) t.LangFilesUnloaded << list.at(i);
}

namespace {

// The file name a header holds, its folder (either separator) dropped.
QString headerFileName(const QString& field) {
    const QString t = field.trimmed();
    return t.mid(std::max(t.lastIndexOf(QLatin1Char('/')), t.lastIndexOf(QLatin1Char('\\'))) + 1);
}

}  // namespace

QStringList projectLangHeadFaults() {
    const LangTables& t = langTables();
    const ProjectFileState& pf = projectFileState();
    QStringList lines;
    // The rows follow the loaded entries in the list's order.
    std::size_t row = 0;
    // The first file of each abbreviation: the console finds a language by
    // it, so a second file of one language would never be shown.
    QHash<QString, QString> firstOf;
    for (int i = kFirstLangEntry; i < pf.ProjectFileList.size() && row < t.ListLang.size(); ++i) {
        const QString& entry = pf.ProjectFileList.at(i);
        if (entry.trimmed().isEmpty() || !isLangMember(entry) || t.LangFilesUnloaded.contains(entry)) continue;
        const TLangPageHead& head = t.ListLang[row++].PageHead;
        const QString file = QDir::toNativeSeparators(GetFullFileName(pf.ProjectPath, entry));
        if (const QString fault = langHeadFault(head); !fault.isEmpty())
            lines << QStringLiteral(u"Языковой файл %1: %2").arg(file, fault);
        const QString abbrev = head.Abbrev.trimmed();
        if (abbrev.isEmpty()) continue;
        // The header's own file name (written with the folder of the machine
        // that saved it) is this file's: another one's means the header was
        // taken from another language's file.
        if (const QString named = headerFileName(t.ListLang[row - 1].FileName);
            !named.isEmpty() && named.compare(extractFileName(entry.trimmed()), Qt::CaseInsensitive) != 0)
            lines << QStringLiteral(u"Языковой файл %1: имя файла в заголовке (FileName) \"%2\" — не этот файл (%3): "
                                    u"заголовок взят из файла другого языка?")
                         .arg(file, t.ListLang[row - 1].FileName, extractFileName(entry.trimmed()));
        if (const auto it = firstOf.constFind(abbrev); it != firstOf.constEnd())
            lines << QStringLiteral(u"Языковой файл %1: язык %2 (Acronym) уже есть в проекте — это файл %3")
                         .arg(file, abbrev, *it);
        else
            firstOf.insert(abbrev, file);
    }
    return lines;
}

QStringList projectLangWidthNotes() {
    const LangTables& t = langTables();
    const ProjectFileState& pf = projectFileState();
    const TProjectNastr& n = model().ProjectNastr;
    QStringList lines;
    std::size_t row = 0;
    for (int i = kFirstLangEntry; i < pf.ProjectFileList.size() && row < t.ListLang.size(); ++i) {
        const QString& entry = pf.ProjectFileList.at(i);
        if (entry.trimmed().isEmpty() || !isLangMember(entry) || t.LangFilesUnloaded.contains(entry)) continue;
        const TListLang& r = t.ListLang[row++];
        // The console image lays a language's names out at the file's own
        // width: one other than the project's is said, never taken silently.
        if (r.LenPrmName != n.LengthName)
            lines << QStringLiteral(u"Языковой файл %1: ширина имен параметров (LenPrmName) %2, а в настройках проекта "
                                    u"LengthName=%3: в образ пульта имена этого языка записаны шириной файла (%2)")
                         .arg(QDir::toNativeSeparators(GetFullFileName(pf.ProjectPath, entry)))
                         .arg(r.LenPrmName)
                         .arg(n.LengthName);
    }
    return lines;
}

void ResizeListLang(bool withSnapshot) {
    const auto& params = model().TblParam;
    if (params.empty()) return;
    LangTables& t = langTables();
    auto rebuild = [&](TListLang& r) {
        r.CountPrm = std::int32_t(params.size());
        r.PrmUni.assign(params.size(), TParamUni{});
        for (std::size_t i = 0; i < params.size(); ++i) ParamToParamUni(params[i], r.PrmUni[i]);
        r.PrmUniRes.resize(params.size());
        r.PrmNameSrc.resize(params.size());
        r.PrmHelpSrc.resize(params.size());
    };
    for (std::size_t i = 0; i < t.ListLang.size(); ++i) {
        rebuild(t.ListLang[i]);
        if (withSnapshot && i < t.ListLangSaved.size()) {
            TListLang& s = t.ListLangSaved[i];
            s.PageHead = t.ListLang[i].PageHead;
            s.FileName.clear();
            rebuild(s);
        }
    }
}

QString langFilePath(const QString& abbrev) {
    return projectFolder() + QLatin1Char('/') + QString::fromUtf16(LangFilePrefix) + abbrev + QStringLiteral(".lng");
}

namespace {
// The project file's language entries once the save has listed the rows:
// each row's file and the files the load refused (listed as they stand).
QStringList languagesToList() {
    QStringList out;
    for (const TListLang& r : langTables().ListLang) out << extractFileName(langFilePath(r.PageHead.Abbrev));
    for (const QString& entry : langTables().LangFilesUnloaded) out << QFileInfo(entry.trimmed()).fileName();
    return out;
}
bool stampsLanguageSave() {
    const QString& project = projectFileState().ProjectPath;
    return !project.isEmpty() && project != newProjectName();
}
}  // namespace

void SaveAllLangFiles() {
    auto& langs = langTables().ListLang;
    const int rows = int(langs.size());
    // Two rows of one abbreviation would write one file, the second over the
    // first, and list it twice in the project, which then does not open.
    for (int i = 0; i < rows; ++i)
        for (int k = 0; k < i; ++k)
            if (langs[std::size_t(i)].PageHead.Abbrev.compare(langs[std::size_t(k)].PageHead.Abbrev, Qt::CaseInsensitive) == 0)
                throw std::runtime_error(QStringLiteral(u"языки «%1» и «%2» записываются в один файл %3; ничего не "
                                                        u"сохранено: выберите язык одной из строк заново")
                                             .arg(langs[std::size_t(k)].PageHead.NameLang, langs[std::size_t(i)].PageHead.NameLang,
                                                  QDir::toNativeSeparators(langFilePath(langs[std::size_t(i)].PageHead.Abbrev)))
                                             .toStdString());
    // Every row is checked before the first file is written: a refusal
    // part way would leave files of two saves.
    std::vector<StampedOutput> files;
    for (int i = 0; i < rows; ++i) {
        const QString abbrev = langs[std::size_t(i)].PageHead.Abbrev;
        if (!isValidLangAbbrev(abbrev))
            throw std::runtime_error(
                QStringLiteral(u"недопустимое сокращение языка «%1»").arg(abbrev).toStdString());
        const QString path = langFilePath(abbrev);
        // A file the load refused is the user's to mend: a row of the same
        // language does not write over what nobody has seen.
        const QStringList& refused = langTables().LangFilesRefused;
        for (const QString& entry : langTables().LangFilesUnloaded + refused)
            if ((refused.contains(entry) ? entry : GetFullFileName(projectFileState().ProjectPath, entry.trimmed())) ==
                path)
                throw std::runtime_error(QStringLiteral(u"файл %1 не сохранен: при чтении он не загружен (файл "
                                                        u"поврежден); исправьте файл или удалите его из проекта")
                                             .arg(QDir::toNativeSeparators(path))
                                             .toStdString());
        // A .lng file holds its own path: the hash is of the bytes written
        // there, with that path, not of the row as it was loaded elsewhere.
        TListLang written = langs[std::size_t(i)];
        written.FileName = path;
        files.emplace_back(path, QString::fromLatin1(
                                     QCryptographicHash::hash(langFileBytes(written), QCryptographicHash::Sha256).toHex()));
    }
    // The files, Language.ini and the project file are one set: the stamp
    // says so before the first of them is replaced (SaveLanguages marks it
    // complete after the last).
    if (stampsLanguageSave()) {
        QString error;
        // The files as the project file spells them, so each is hashed where
        // the build reads it. A set already named mixed is no "before" to
        // come back to: the stamp names none, and a save cut short over it
        // stays refused.
        QStringList before;
        const QStringList& lines = projectFileState().ProjectFileList;
        if (!checkLanguageSet(projectFileState().ProjectPath, lines).mixed)
            for (const QString& line : lines)
                if (const QString t = line.trimmed(); t.endsWith(QStringLiteral(".lng"), Qt::CaseInsensitive)) before << t;
        if (!writeLanguageSetStamp(projectFileState().ProjectPath, files, languagesToList(), false, &error, before))
            throw std::runtime_error(QStringLiteral(u"языковые файлы не сохранены: не записана отметка сохранения (%1)")
                                         .arg(error)
                                         .toStdString());
        // The settings say from now on that the project has a stamp: one
        // deleted later is not taken for a project saved before stamps.
        if (!recordLanguageSetStamp(projectFileState().ProjectPath, &error))
            throw std::runtime_error(QStringLiteral(u"языковые файлы не сохранены: в настройки проекта не записано, "
                                                    u"что у него есть отметка сохранения (%1)")
                                         .arg(error)
                                         .toStdString());
    }
    for (int i = 0; i < rows; ++i) {
        const QString path = files[std::size_t(i)].first;
        langs[std::size_t(i)].FileName = path;
        SaveLangFile(path, i);
        LoadLangFile(path, i);
        SnapshotLangRow(true, rows, i);
    }
}

QString languageIniPath() {
    return projectFolder() + QLatin1Char('/') + QString::fromUtf16(LangFilePrefix) + QStringLiteral(".ini");
}

bool WriteLanguageIni(QString* error) {
    const QString path = languageIniPath();
    // The list of files is kept only where the engineer keeps one: no file,
    // nothing to rewrite, and nothing failed.
    if (!QFileInfo::exists(path)) return true;
    const auto failed = [&](const QString& why) {
        if (error) {
            *error = why;
        } else {
            mainSink().showLogPanel();
            mainSink().addLogLine(why, 0xFFFF0000);
        }
        return false;
    };
    QByteArray bytes;
    QString why;
    if (readUserFile(path, bytes, &why) == ReadOutcome::Refused) return failed(why);
    if (const QString foreign = foreignTextEncoding(bytes); !foreign.isEmpty())
        return failed(foreignEncodingMessage(path, foreign) + QStringLiteral(u" Файл не перезаписан."));
    const auto& langs = langTables().ListLang;
    // Files the load refused stay listed after the rows.
    QStringList paths;
    for (const TListLang& r : langs) paths << r.FileName;
    for (const QString& entry : langTables().LangFilesUnloaded)
        paths << GetFullFileName(projectFileState().ProjectPath, entry.trimmed());
    IniFile made;
    made.writeInteger(QStringLiteral("KolLang"), QStringLiteral("0"), int(paths.size()));
    for (qsizetype i = 0; i < paths.size(); ++i) made.writeString(QStringLiteral("PathLang"), QString::number(i), paths.at(i));
    // The two sections are the list's own, written whole: a key of them given
    // twice, a stale row past the count or a value that was not a number goes;
    // every other line of the file (its other sections, comments, lines
    // before the first section) stays as it stands.
    const QByteArray out =
        replaceIniSectionsWhole(bytes, made, {QStringLiteral("KolLang"), QStringLiteral("PathLang")});
    if (out == bytes) return true;
    if (writeFileAtomic(path, out, &why)) return true;
    return failed(why.isEmpty() ? QStringLiteral(u"Файл %1 не записан").arg(QDir::toNativeSeparators(path)) : why);
}

bool SaveLanguages() {
    LangTables& t = langTables();
    t.LangSaveBusy = 1;
    bool ok = true;
    QString why;
    try {
        SaveAllLangFiles();
        // Language.ini not rewritten is said, not passed over: it no longer
        // lists the files just written. They are written, so the reload below
        // still runs and the rows follow them.
        QString iniError;
        if (!WriteLanguageIni(&iniError)) {
            ok = false;
            why = iniError;
        }
        // The reload below goes by the project list: it must name the files
        // just written, in the editor's order, or texts land in other rows.
        const bool listed = TakeLangFilesIntoProject();
        // The set is whole once its last file is written; a project file not
        // written leaves the stamp incomplete, and the opening and the build
        // name the languages as not of one save.
        if (listed && stampsLanguageSave()) {
            std::vector<StampedOutput> files;
            for (const TListLang& r : t.ListLang) {
                const QString path = langFilePath(r.PageHead.Abbrev);
                files.emplace_back(path, fileSha256(path));
            }
            QString stampError;
            if (!writeLanguageSetStamp(projectFileState().ProjectPath, files, languagesToList(), true, &stampError)) {
                ok = false;
                why = QStringLiteral(u"языковые файлы записаны, но отметка сохранения не обновлена (%1): сохраните "
                                     u"языки еще раз")
                          .arg(stampError);
            }
        }
        t.LangSaveBusy = 0;
        for (std::size_t i = 0; i < t.ListLang.size(); ++i) {
            const TListLang& r = t.ListLang[i];
            if (t.LangNamesExcluded.contains(r.PageHead.NameLang)) continue;
            const QString path = langFilePath(r.PageHead.Abbrev);
            if (QFileInfo::exists(path)) LoadLangFile(path, int(i));
        }
        // The refused files are listed still: the load passes them again.
        PrepareLangData(true, int(t.ListLang.size() + std::size_t(t.LangFilesUnloaded.size())));
    } catch (const std::exception& e) {
        // The writer's own words: the file and why (a failed write, or the
        // user's "Отмена" to replacing a file changed elsewhere).
        ok = false;
        why = QString::fromStdString(e.what());
    } catch (...) {
        ok = false;
    }
    t.LangSaveBusy = 0;
    if (!ok)
        dialogs().showMessage(QStringLiteral(u"Ошибка сохранения языкового файла!") +
                              (why.isEmpty() ? QString() : QLatin1Char('\n') + why));
    return ok;
}

}  // namespace movra
