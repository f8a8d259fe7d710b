#include "compiler/plugin_loader.h"

#include <dlfcn.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

#include <cstring>

#include "compiler/ram_var_name.h"
#include "core/key_decl.h"
#include "core/project_file.h"
#include "platform/cp1251.h"
#include "platform/dialogs.h"
#include "platform/file_access.h"
#include "platform/ini_file.h"
#include "platform/main_sink.h"
#include "platform/paths.h"

namespace movra {

namespace {

QString dlErrorText() {
    const char* e = dlerror();
    return e ? QString::fromLocal8Bit(e) : QString();
}

void errorBox(const QString& text) { dialogs().messageBox(text, projectCaption(), mb::Ok | mb::IconError); }

// The library's record of the project's form.
TRIFaceGUI* formIFace(bool adr32) {
    PluginState& s = pluginState();
    return adr32 ? s.IFaceGUIAdr32 : s.IFaceGUI;
}

void clearErrorText(TRIFaceGUI& iface) { iface.ErrorText[0] = '\0'; }

// Replaces the text from "Num" to its end by " Имя = " + the variable's name.
// "Num" is followed by three characters (such as " = ") and the offset; a text
// whose offset cannot be read is left as it is.
bool replaceNumByName(QString& text, const QString& projectPath) {
    const qsizetype pos = text.indexOf(QStringLiteral(u"Num"));
    if (pos < 0) return false;
    const QString rest = text.mid(pos + 6).trimmed();
    bool ok = false;
    const qint64 offset = rest.toLongLong(&ok, 10);
    if (!ok || offset < 0) return false;
    text = text.left(pos) + QStringLiteral(u" Имя = ") + FindRamVarName(projectPath, offset);
    return true;
}

// The project folder with its trailing separator, as the library expects it.
QByteArray projectDirBytes(const QString& projectPath) {
    QString dir = QFileInfo(projectPath).absolutePath();
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    return QFile::encodeName(dir);
}

// The program's own settings keep each library the user let run: its path
// and its content's hash, "Library<n>" and "Hash<n>".
constexpr KeyDecl kConsentKeys[] = {
    {"PluginLibraries", "Library", KeyKind::Text},
    {"PluginLibraries", "Hash", KeyKind::Text},
};
constexpr KeyDeclFile kConsentFile{"movra.ini", kConsentKeys};
const QString kConsentKey = declaredKeyText(kConsentFile, "PluginLibraries", "Library");
const QString kConsentHashKey = declaredKeyText(kConsentFile, "PluginLibraries", "Hash");

QString consentSection() { return QString::fromUtf16(PluginConsentSection); }

// A consent is for a file at a path with a content: a library replaced at the
// same path (a project received again, a file swapped in the folder) is asked
// about again.
bool hasConsent(const QString& path, const QString& hash) {
    const IniFile ini(exeIniPath());
    const QString section = consentSection();
    for (const QString& key : ini.readSection(section)) {
        if (!key.startsWith(kConsentKey, Qt::CaseInsensitive)) continue;
        // exact: letter case names another file
        if (ini.readString(section, key, QString()) != path) continue;
        const QString n = key.mid(kConsentKey.size());
        if (ini.readString(section, kConsentHashKey + n, QString()).compare(hash, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

// Keeps the consent for path with its content's hash; nothing when movra.ini
// could not hold the path exactly (the question then comes again next time).
void keepConsent(const QString& path, const QString& hash) {
    IniFile ini(exeIniPath());
    const QString section = consentSection();
    int n = 0;
    while (ini.valueExists(section, kConsentKey + QString::number(n))) ++n;
    const QString key = kConsentKey + QString::number(n);
    IniFile probe = ini;
    if (!probe.writeString(section, key, path) ||
        !probe.writeString(section, kConsentHashKey + QString::number(n), hash) ||
        IniFile::fromBytes(probe.toBytes()).readString(section, key, QString()) != path)
        return;
    ini = probe;
    if (!ini.save())
        mainSink().addLogLine(QStringLiteral(u"Согласие на загрузку библиотеки не сохранено: ") + ini.errorString(),
                              LogBlack);
}

// Libraries whose loading the log pane has shown in this run.
QSet<QString>& announcedLibraries() {
    static QSet<QString> paths;
    return paths;
}

bool loadInto(const QString& path, bool adr32) {
    if (!QFileInfo::exists(path)) {
        errorBox(QStringLiteral(u"Файл:") + path + QStringLiteral(u" не найден"));
        return false;
    }
    // Always an absolute path: a bare name would make the loader search the
    // system's library folders instead of the project's file.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // What a link leads to must be a library file: the loader would wait for
    // ever on a FIFO.
    const QString real = QFileInfo(absolute).canonicalFilePath();
    if (const PathKind kind = pathKind(real.isEmpty() ? absolute : real); kind != PathKind::Regular) {
        errorBox(notReadableMessage(absolute, kind));
        return false;
    }
    PluginState& s = pluginState();
    s.LastLoadRefused = false;
    if (!pluginLoadAllowed(absolute, projectFileState().ProjectPath)) {
        s.LastLoadRefused = true;
        mainSink().addLogLine(QStringLiteral(u"Библиотека не загружена (отказ пользователя): ") + absolute, LogBlack);
        mainSink().showLogPanel();
        return false;
    }
    if (s.HDllLib) ReleaseDllIFace(PluginRelease::Reset);

    // Named before its start-up code runs; the first load of a library in a
    // run is shown, as its code runs in the program.
    mainSink().addLogLine(QStringLiteral(u"Загрузка библиотеки: ") + absolute, LogBlack);
    if (!announcedLibraries().contains(absolute)) {
        announcedLibraries().insert(absolute);
        mainSink().showLogPanel();
    }
    if (pluginLoadGuard().announce) pluginLoadGuard().announce(absolute);
    const QByteArray file = QFile::encodeName(absolute);
    QString message;
    {
        PluginCallLock lock;
        dlerror();
        void* handle = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            message = QStringLiteral(u"Error LoadLibrary ") + path + QStringLiteral(u": ") + dlErrorText();
        } else {
            s.HDllLib = handle;
            s.LoadedPath = path;
            dlerror();
            auto init = reinterpret_cast<TInitDllIFace>(dlsym(handle, MOVRA_PLUGIN_INIT_EXPORT));
            if (!init) {
                // The library stays loaded until the next load or reset.
                message = QStringLiteral(u"Error GetProcAddress ") + path + QStringLiteral(u": ") + dlErrorText();
            } else if (TRIFaceGUI* rec = init(); !rec) {
                message = QStringLiteral(u"Error InitDllIFace ") + path + QStringLiteral(u": null");
            } else if (adr32) {
                s.IFaceGUIAdr32 = rec;
            } else {
                s.IFaceGUI = rec;
            }
        }
    }
    if (message.isEmpty()) return true;
    // The box waits for the user: never while holding the plug-in lock.
    dialogs().messageBox(message, QStringLiteral(u"Ошибка"), mb::Ok | mb::IconError);
    return false;
}

}  // namespace

PluginLoadGuard& pluginLoadGuard() {
    static PluginLoadGuard g;
    return g;
}

QString libraryContentHash(const QString& path, QString* error) {
    QByteArray bytes;
    if (readUserFile(path, bytes, error) != ReadOutcome::Read) {
        if (error && error->isEmpty())
            *error = QStringLiteral(u"Файл:") + path + QStringLiteral(u" не найден");
        return {};
    }
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

bool pluginLoadAllowed(const QString& path, const QString& projectPath) {
    if (pluginLoadGuard().policy != PluginLoadPolicy::ConfirmOutside) return true;
    // Installed with the program: trusted as the program is.
    if (isInsideFolder(path, programDir())) return true;
    // The consent is for the file itself, wherever links lead to it.
    const QString real = QFileInfo(path).canonicalFilePath();
    if (real.isEmpty()) return false;
    QString why;
    const QString hash = libraryContentHash(real, &why);
    if (hash.isEmpty()) {
        mainSink().addLogLine(why, LogBlack);
        return false;
    }
    if (hasConsent(real, hash)) return true;
    // A library in the project's folder came with the project, from wherever
    // the project came from: its code is as foreign as one elsewhere.
    const bool inProject = !projectPath.isEmpty() && isInsideFolder(path, QFileInfo(projectPath).absolutePath());
    const QString where = inProject ? QStringLiteral(u"Библиотека проекта находится в папке проекта и ещё не "
                                                     u"загружалась из этого места с этим содержимым:\n")
                                    : QStringLiteral(u"Библиотека проекта находится вне папки проекта и папки программы:\n");
    const int answer = dialogs().messageBox(
        where + real +
            QStringLiteral(u"\n\nПри загрузке библиотеки выполняется её код. Загружайте только библиотеку, "
                           u"которой доверяете.\n\nЗагрузить библиотеку?"),
        projectCaption(), mb::YesNo | mb::IconWarning | mb::DefButton2);
    if (answer != id::Yes) return false;
    keepConsent(real, hash);
    return true;
}

PluginState& pluginState() {
    static PluginState s;
    return s;
}

std::recursive_mutex& pluginCallMutex() {
    static std::recursive_mutex m;
    return m;
}

void resetPluginState() {
    PluginState& s = pluginState();
    {
        PluginCallLock lock;
        if (TRIFaceGUI* rec = loadedIFace(); rec && rec->Cleanup) rec->Cleanup();
        s.IFaceGUI = nullptr;
        s.IFaceGUIAdr32 = nullptr;
        if (s.HDllLib) dlclose(s.HDllLib);
        s.HDllLib = nullptr;
        s.LoadedPath.clear();
    }
    s.DllInitOK = 0;
    s.hideLogPanel = nullptr;
    s.requestMainClose = nullptr;
    s.clearGraphs = nullptr;
}

TRIFaceGUI* loadedIFace() {
    PluginState& s = pluginState();
    return s.IFaceGUI ? s.IFaceGUI : s.IFaceGUIAdr32;
}

QString pluginErrorText(const TRIFaceGUI& iface) {
    QByteArray bytes(iface.ErrorText, qsizetype(strnlen(iface.ErrorText, sizeof iface.ErrorText)));
    auto decodeUtf8 = [](const QByteArray& b, QString& out) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        out = utf8(b);
        return !utf8.hasError();
    };
    QString text;
    if (decodeUtf8(bytes, text)) return text;
    // A UTF-8 text cut at the end of the field may end inside a character:
    // drop that character's lead byte and continuation bytes.
    auto at = [&](qsizetype i) { return static_cast<unsigned char>(bytes.at(i)); };
    qsizetype i = bytes.size() - 1;
    while (i >= 0 && bytes.size() - 1 - i < 3 && (at(i) & 0xC0) == 0x80) --i;
    if (i >= 0 && (at(i) & 0xC0) == 0xC0 && decodeUtf8(bytes.left(i), text)) return text;
    return fromCp1251(bytes);
}

QString pluginLibraryText(const char* s) {
    if (!s) return QString();
    const QByteArray bytes(s);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    return fromCp1251(bytes);
}

bool LoadDllIFace(const QString& path) { return loadInto(path, false); }
bool LoadDllIFaceAdr32(const QString& path) { return loadInto(path, true); }

void ReleaseDllIFace(PluginRelease why) {
    PluginState& s = pluginState();
    bool failed = false;
    {
        PluginCallLock lock;
        if (!s.HDllLib && !loadedIFace()) return;
        if (TRIFaceGUI* rec = loadedIFace(); rec && rec->Cleanup) {
            clearErrorText(*rec);
            failed = rec->Cleanup() != 0;
        }
        s.IFaceGUI = nullptr;
        s.IFaceGUIAdr32 = nullptr;
        if (s.HDllLib) dlclose(s.HDllLib);
        s.HDllLib = nullptr;
        s.LoadedPath.clear();
    }
    // A library loaded next starts uninitialised: nothing may call into it
    // before its own Init.
    s.DllInitOK = 0;
    // The library is unloaded all the same; the failure is reported afterwards.
    if (failed) {
        errorBox(why == PluginRelease::MainClose ? QStringLiteral(u"Ошибка отгрузки библиотеки!")
                                                 : QStringLiteral(u"Исключительная ситуация при вызове IFaceGUI.Cleanup !"));
    }
}

void InitOpisPrmDll(const QString& fileName, const PluginProject& project) {
    PluginState& s = pluginState();
    // The library opens the setpoint file itself: it gets a name only when a
    // regular file stands there (absent it names itself), never a link or a FIFO.
    if (const PathKind kind = pathKind(fileName); kind != PathKind::Absent && kind != PathKind::Regular) {
        s.DllInitOK = 0;
        errorBox(notReadableMessage(fileName, kind));
        mainSink().send(WM_RefreshDebug, 0, 0);
        if (s.clearGraphs) s.clearGraphs();
        return;
    }
    bool failed = true;
    QString errorText;
    {
        PluginCallLock lock;
        TRIFaceGUI* rec = formIFace(project.adr32);
        if (rec && rec->Init) {
            const QByteArray dir = projectDirBytes(project.projectPath);
            // A folder that does not fit is not cut (a cut path names another
            // folder): the library then gets no folder at all.
            const qsizetype n = dir.size() < MOVRA_IFACE_TEXT_SIZE ? dir.size() : 0;
            std::memcpy(rec->ProjectDir, dir.constData(), size_t(n));
            rec->ProjectDir[n] = '\0';
            clearErrorText(*rec);
            const QByteArray ust = QFile::encodeName(fileName);
            failed = rec->Init(project.workMem, project.imageHeader,
                               fileName.isEmpty() ? nullptr : ust.constData()) != 0;
            errorText = pluginErrorText(*rec).trimmed();
        }
        s.DllInitOK = failed ? 0 : 1;
    }
    if (!failed && !errorText.isEmpty()) {
        // A text left by a successful Init is its warnings, one a line: the
        // firmware started, so the build goes on and the log tells them.
        for (QString line : errorText.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            replaceNumByName(line, project.projectPath);
            mainSink().addLogLine(QStringLiteral(u"Предупреждение микропрограммы: ") + line.trimmed(), LogBlack);
        }
        mainSink().showLogPanel();
    }
    if (failed) {
        if (!errorText.isEmpty()) {
            replaceNumByName(errorText, project.projectPath);
            errorBox(errorText);
        } else {
            errorBox(QStringLiteral(u"Ошибка функции инициализации! Проверьте соответствие выбранной dll (по "
                                    u"структуре OpisPrm_type)  настройкам поддержки ID!!!"));
            if (s.hideLogPanel) s.hideLogPanel();
            if (!project.adr32 && s.requestMainClose) s.requestMainClose();
        }
    }
    mainSink().send(WM_RefreshDebug, 0, 0);
    if (s.clearGraphs) s.clearGraphs();
}

bool CallOpisPrmFunction(int k, std::int32_t& value, const PluginProject& project) {
    PluginState& s = pluginState();
    if (!s.DllInitOK) {
        errorBox(QStringLiteral(u"Память не проинициализирована!"));
        return false;
    }
    if (!project.listFuncNum || k < 0 || std::size_t(k) >= project.listFuncNum->size() || !project.block) return false;
    const PluginBlock block = project.block((*project.listFuncNum)[std::size_t(k)]);

    bool failed = true;
    QString errorText;
    {
        PluginCallLock lock;
        TRIFaceGUI* rec = formIFace(project.adr32);
        if (rec && rec->CallFunc && project.imageHeader) {
            clearErrorText(*rec);
            std::int32_t result = 0;
            const auto* entry = static_cast<const std::uint8_t*>(project.imageHeader) + block.adrMicroProg;
            failed = rec->CallFunc(entry, project.workMemWords, &result) != 0;
            if (failed)
                errorText = pluginErrorText(*rec).trimmed();
            else
                value = result;
        }
    }
    if (!failed) return true;
    if (errorText.isEmpty()) {
        errorBox(QStringLiteral(u"Ошибка функции - ") + block.originalName);
    } else {
        if (replaceNumByName(errorText, project.projectPath)) errorText += QLatin1Char('.');
        errorText += QStringLiteral(u" Функция - ") + block.compInst + QLatin1Char(' ') + block.originalName;
        dialogs().messageBox(errorText, QStringLiteral(u"Exception"), mb::Ok | mb::IconError);
    }
    return false;
}

unsigned char FuncFlagChar(int k, int p) {
    if (k < 0 || p < 1) return 0;
    return ::FuncFlagChar(pluginState().IFaceGUI, std::uint32_t(k), std::uint32_t(p));
}

unsigned char FuncFlagCharAdr32(int k, int p) {
    if (k < 0 || p < 1) return 0;
    return ::FuncFlagCharAdr32(pluginState().IFaceGUIAdr32, std::uint32_t(k), std::uint32_t(p));
}

int pluginExchange(std::uint8_t* frame, std::uint8_t length, std::uint8_t unit, QString* error) {
    PluginCallLock lock;
    TRIFaceGUI* rec = loadedIFace();
    if (!rec || !rec->Exchange) return -1;
    clearErrorText(*rec);
    std::uint8_t answer = 0;
    if (rec->Exchange(frame, length, unit, &answer) != 0) {
        if (error) *error = pluginErrorText(*rec).trimmed();
        return -1;
    }
    return answer;
}

HookList hookList(const PluginState& s) {
    return {
        requiredHook("hideLogPanel", s.hideLogPanel),
        requiredHook("requestMainClose", s.requestMainClose),
        optionalHook("clearGraphs", s.clearGraphs),  // installed while a graphs window is open
    };
}

HookList hookList(const PluginLoadGuard& s) {
    return {
        optionalHook("announce", s.announce),  // only the headless build prints the path
    };
}

}  // namespace movra
