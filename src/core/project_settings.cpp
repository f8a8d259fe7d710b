#include "core/project_settings.h"
#include "core/project_session.h"

#include <QFileInfo>

#include "core/project_file.h"
#include "core/project_model.h"
#include "platform/cp1251.h"
#include "platform/delphi_numerics.h"
#include "platform/ini_file.h"
#include "platform/main_sink.h"
#include "platform/paths.h"

namespace movra {

namespace {

const QString kMissing = QStringLiteral("?");
const QString kNastr = QStringLiteral("Nastr");

QString key(const char* k) { return QString::fromLatin1(k); }

bool isMissing(const QString& v) { return v == kMissing; }

// A length key: missing or not a number leaves the field(s) unchanged.
void readLength(const IniFile& ini, const char* name, std::initializer_list<std::int32_t*> fields) {
    const QString v = ini.readString(kNastr, key(name), kMissing);
    std::int32_t n = 0;
    if (isMissing(v) || !TryStrToInt(v, n)) return;
    for (auto* f : fields) *f = n;
}

// A flag cleared before it is read: set exactly for the text "1".
void readClearedFlag(const IniFile& ini, const char* name, std::uint8_t& field) {
    field = ini.readString(kNastr, key(name), kMissing) == QStringLiteral("1") ? 1 : 0;
}

// A flag that keeps its value when the key is missing.
void readKeptFlag(const IniFile& ini, const char* name, std::uint8_t& field) {
    const QString v = ini.readString(kNastr, key(name), kMissing);
    if (isMissing(v)) return;
    field = v == QStringLiteral("1") ? 1 : 0;
}

// IndexProj: missing leaves it, not a number gives 0, a number also decides VerForZuro07.
void readIndexProj(const IniFile& ini, TProjectNastr& n) {
    const QString v = ini.readString(kNastr, QStringLiteral("IndexProj"), kMissing);
    if (isMissing(v)) return;
    std::int32_t x = 0;
    if (!TryStrToInt(v, x)) {
        n.IndexProj = 0;
        return;
    }
    n.IndexProj = x;
    n.VerForZuro07 = (x == 5 || x == 6) ? 1 : 0;
}

void readLengths(const IniFile& ini, TProjectNastr& n) {
    readLength(ini, "LengthName", {&n.LengthName, &n.LengthName2, &n.LengthName3});
    readLength(ini, "LengthMess", {&n.LengthMess});
    readLength(ini, "LengthEdIzm", {&n.LengthEdIzm});
    readLength(ini, "LengthHelp", {&n.LengthHelp});
}

// The two readers of [Nastr] differ in two points: only the settings table
// keeps CodAdrShbln when the key is missing, and
// the order of IndexProj against the VerForZuro07 key (whichever comes later
// decides VerForZuro07). Every other key is read alike.
enum class NastrReader { Table, Loader };

void readNastr(const IniFile& ini, TProjectNastr& n, NastrReader reader) {
    const bool table = reader == NastrReader::Table;
    readLengths(ini, n);
    readClearedFlag(ini, "YesMessPult", n.YesMessPult);
    // Both read it: an opened multilingual project must stay multilingual,
    // or its build silently makes the single-language image.
    readKeptFlag(ini, "YesPoliLang", n.YesPoliLang);
    readKeptFlag(ini, "YesUnicod", n.YesUnicod);
    readKeptFlag(ini, "YesBaseID", n.YesBaseID);
    readKeptFlag(ini, "YesAddAttr", n.YesAddAttr);
    readKeptFlag(ini, "YesLedName", n.YesLedName);
    if (!table) readIndexProj(ini, n);
    readClearedFlag(ini, "VerForPelta", n.VerForPelta);
    readClearedFlag(ini, "VerForZuro07", n.VerForZuro07);
    readClearedFlag(ini, "YesSPO_Zuro07", n.YesSPO_Zuro07);
    readClearedFlag(ini, "YesVelmar", n.YesVelmar);
    if (table) readIndexProj(ini, n);
    if (table) readKeptFlag(ini, "CodAdrShbln", n.CodAdrShbln);
    else readClearedFlag(ini, "CodAdrShbln", n.CodAdrShbln);
}

// A 16-bit unsigned value; 0 when missing, not a number or out of range.
std::uint16_t readWord(const IniFile& ini, const QString& section, const char* name) {
    const QString v = ini.readString(section, key(name), kMissing);
    std::int32_t x = 0;
    if (isMissing(v) || !TryStrToInt(v, x) || x < 0 || x > 65535) return 0;
    return static_cast<std::uint16_t>(x);
}

void readSpezPrm(const IniFile& ini, ProjectModel& m) {
    const QString s = QStringLiteral("SpezPrm");
    if (m.ProjectNastr.IndexProj == 5 || m.ProjectNastr.IndexProj == 6) {
        auto& u = m.SpezPrmU07;
        u.RECORDTYPELIST = readWord(ini, s, "RecordTypeList");
        u.EVENTGROUPLIST = readWord(ini, s, "EventGroupList");
        u.EVENTCOLORLIST = readWord(ini, s, "EventColorList");
        u.EDITSOURCELIST = readWord(ini, s, "EditSourceList");
        u.EVENTCAUSELIST = readWord(ini, s, "EventCauseList");
        u.STATUSZURO = readWord(ini, s, "StatusZuro");
        u.VSDFULLCURRENT = readWord(ini, s, "VsdFullCurrent");
        u.VSDACTIVECURRENT = readWord(ini, s, "VsdActiveCurrent");
        u.OUTPUTFREQUENCY = readWord(ini, s, "OutputFrequency");
        u.MOTORCURRENTU = readWord(ini, s, "MotorCurrentU");
        u.MOTORCURRENTV = readWord(ini, s, "MotorCurrentV");
        u.MOTORCURRENTW = readWord(ini, s, "MotorCurrentW");
        u.OUTPUTVOLTAGE = readWord(ini, s, "OutputVoltage");
        u.DCLINKVOLTAGE = readWord(ini, s, "DcLinkVoltage");
        u.TRANSFORMERRATIO = readWord(ini, s, "TransformerRatio");
    } else {
        auto& r = m.SpezPrmRV57;
        r.SwapDan = readWord(ini, s, "SwapDan");
        r.numLogFile = readWord(ini, s, "numLogFile");
        r.KodPuskStop = readWord(ini, s, "KodPuskStop");
        r.KodBeginEndLog1 = readWord(ini, s, "KodBeginEndLog1");
        r.KodBeginEndLog2 = readWord(ini, s, "KodBeginEndLog2");
        r.KodBeginEndLog3 = readWord(ini, s, "KodBeginEndLog3");
        r.KodBeginEndLog4 = readWord(ini, s, "KodBeginEndLog4");
        r.KodBeginEndLog5 = readWord(ini, s, "KodBeginEndLog5");
        r.MaskLogN = readWord(ini, s, "MaskLogN");
    }
}

// Line k of the form key=value stores value into word k; a line without "="
// leaves its word; a line past the list or a bad number ends the section.
void readWordList(const IniFile& ini, const QString& section, std::vector<std::uint16_t>& list) {
    const QStringList lines = ini.readSectionRaw(section);
    for (int k = 0; k < lines.size(); ++k) {
        if (k >= static_cast<int>(list.size())) return;
        const QString& line = lines.at(k);
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        std::int32_t x = 0;
        if (!TryStrToInt(line.mid(eq + 1).trimmed(), x) || x < 0 || x > 65535) return;
        list[static_cast<std::size_t>(k)] = static_cast<std::uint16_t>(x);
    }
}

void readPrmVelmar(const IniFile& ini, ProjectSettingsState& st) {
    const QString s = QStringLiteral("PrmVelmar");
    const std::uint16_t countEdit = readWord(ini, s, "countEditPrm");
    const std::uint16_t countMonitor = readWord(ini, s, "countMonitorPrm");
    st.PrmVelmarMonitor.assign(countMonitor, 0);
    readWordList(ini, QStringLiteral("PrmVelmarCountMonitorPrm"), st.PrmVelmarMonitor);
    mainSink().showProgress(QStringLiteral(u"Чтение данных настроек проекта"), 4, 6);
    st.PrmVelmarEdit.assign(countEdit, 0);
    readWordList(ini, QStringLiteral("PrmVelmarCountEditPrm"), st.PrmVelmarEdit);
}

}  // namespace

ProjectSettingsState& projectSettings() {
    static ProjectSettingsState s;
    return s;
}

void resetProjectSettings() { projectSettings() = ProjectSettingsState{}; }

QString readWorkstationCommon() {
    const QString path = exeIniPath();
    if (!QFileInfo::exists(path)) return {};
    const IniFile ini(path);
    const QString c = QStringLiteral("Common");
    auto& st = projectSettings();
    st.ReadGroup = ini.readString(c, QStringLiteral("ReadGroup"), kMissing) == QStringLiteral("True");
    st.Read67Command = ini.readString(c, QStringLiteral("Read67Command"), kMissing) != QStringLiteral("False");
    const QString p = ini.readString(c, QStringLiteral("Path"), kMissing);
    return isMissing(p) ? QString() : p;
}

bool writeWorkstationCommon(const QString& projectPath, QString* error) {
    // [Common] is CP1251: a path it cannot hold would come back as "?".
    if (!fitsCp1251(projectPath)) {
        if (error) *error = QStringLiteral(u"Путь \"") + projectPath +
                            QStringLiteral(u"\" содержит символы, которых нет в кодировке Windows-1251.");
        return false;
    }
    IniFile ini(exeIniPath());
    const QString c = QStringLiteral("Common");
    if (ini.sectionExists(c)) ini.eraseSection(c);
    const auto& st = projectSettings();
    const auto boolText = [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); };
    ini.writeString(c, QStringLiteral("Path"), projectPath);
    ini.writeString(c, QStringLiteral("ReadGroup"), boolText(st.ReadGroup));
    ini.writeString(c, QStringLiteral("Read67Command"), boolText(st.Read67Command));
    if (ini.save()) return true;
    if (error) *error = ini.errorString();
    return false;
}

QString projectIniPath(const QString& projectPath) {
    const QString ini = changeFileExt(projectPath, QStringLiteral(".ini"));
    return GetFullFileName(projectPath, extractFileName(ini));
}

QString projectIniPath() { return projectIniPath(projectFileState().ProjectPath); }

void ReadNastr(const QString& projectPath) {
    if (projectPath.isEmpty()) return;
    const QString path = projectIniPath(projectPath);
    if (!QFileInfo::exists(path)) return;
    readNastr(IniFile(path), model().ProjectNastr, NastrReader::Table);
}

void ReadProjectIni() { ReadProjectIni(projectFileState().ProjectPath); }

void ReadProjectIni(const QString& projectPath) {
    const QString text = QStringLiteral(u"Чтение данных настроек проекта");
    try {
        mainSink().showProgress(text, 1, 6);
        const QString path = projectIniPath(projectPath);
        const IniFile ini(path);
        ProjectModel& m = model();
        if (ini.fileExisted()) readNastr(ini, m.ProjectNastr, NastrReader::Loader);
        mainSink().showProgress(text, 2, 6);
        readSpezPrm(ini, m);
        mainSink().showProgress(text, 3, 6);
        readPrmVelmar(ini, projectSettings());
        mainSink().showProgress(text, 5, 6);
    } catch (...) {
        // A settings file that cannot be read leaves the rest as it is.
    }
}

void ReadFileDataIni() {
    auto& st = projectSettings();
    try {
        const IniFile ini(projectIniPath());
        const QString fd = QStringLiteral("FileData");
        const int count = ini.readInteger(fd, QStringLiteral("CountNumFile"), 0);
        // A count no drive-file window writes ends the reading with nothing.
        if (count < 0 || count > 65535) {
            st.MassFileGrafPrm.clear();
            return;
        }
        st.MassFileGrafPrm.assign(static_cast<std::size_t>(count), TFileGrafPrm{});
        st.CurrIndexFile = ini.readInteger(fd, QStringLiteral("CurrIndexFile"), 0);
        for (int n = 0; n < count; ++n) {
            const QString s = QStringLiteral("FileData") + QString::number(n);
            TFileGrafPrm& f = st.MassFileGrafPrm[static_cast<std::size_t>(n)];
            f.NameFileForWrite = ini.readString(s, QStringLiteral("NameFileForWrite"), QString());
            const int kol = ini.readInteger(s, QStringLiteral("KolWord"), 0);
            if (kol < 0) return;
            f.KolWord = static_cast<std::uint32_t>(kol);
            const int num = ini.readInteger(s, QStringLiteral("NumFile"), 0);
            if (num < 0) return;
            f.NumFile = static_cast<std::uint32_t>(num);
            f.YesFileIndex = ini.readInteger(s, QStringLiteral("YesFileIndex"), 0) == 1;
            f.BlocUserFunc = ini.readInteger(s, QStringLiteral("BlocUserFunc"), 0) == 1;
            f.BlocGraf = ini.readInteger(s, QStringLiteral("BlocGraf"), 0) == 1;
        }
    } catch (...) {
        // Whatever was read stays; the rest keeps its defaults.
    }
}

bool WriteNastr(const QString& projectPath, QString* error, bool createMissing) {
    const QString path = projectIniPath(projectPath);
    if (!QFileInfo::exists(path) && !createMissing) return false;
    IniFile ini(path);
    ini.eraseSection(kNastr);
    const TProjectNastr& n = model().ProjectNastr;
    const auto num = [&](const char* k, std::int32_t v) { ini.writeString(kNastr, key(k), QString::number(v)); };
    const auto flag = [&](const char* k, std::uint8_t v) {
        ini.writeString(kNastr, key(k), v ? QStringLiteral("1") : QStringLiteral("0"));
    };
    num("LengthName", n.LengthName);
    num("LengthMess", n.LengthMess);
    num("LengthEdIzm", n.LengthEdIzm);
    num("LengthHelp", n.LengthHelp);
    flag("YesMessPult", n.YesMessPult);
    flag("YesPoliLang", n.YesPoliLang);
    flag("YesAddAttr", n.YesAddAttr);
    flag("YesLedName", n.YesLedName);
    flag("VerForPelta", n.VerForPelta);
    flag("VerForZuro07", n.VerForZuro07);
    flag("YesSPO_Zuro07", n.YesSPO_Zuro07);
    flag("YesVelmar", n.YesVelmar);
    flag("YesUnicod", n.YesUnicod);
    num("IndexProj", n.IndexProj);
    flag("YesBaseID", n.YesBaseID);
    flag("CodAdrShbln", n.CodAdrShbln);
    if (ini.save()) return true;
    if (error) *error = ini.errorString();
    return false;
}

QStringList projectTypeNames() {
    return {QStringLiteral("Not"), QStringLiteral("RV57"), QStringLiteral("RV62"),
            QStringLiteral("OSK"), QStringLiteral("Pelta"), QStringLiteral("Zuro07_universal")};
}

namespace {
// [Common] of <exe>.ini belongs to the workstation and stays; the rest came
// from the project's own INI file.
const ProjectStateRegistrar kProjectSettingsUnit{
    "core.projectSettings", session_order::ProjectSettings,
    [] {
        ProjectSettingsState& s = projectSettings();
        ProjectSettingsState fresh;
        fresh.ReadGroup = s.ReadGroup;
        fresh.Read67Command = s.Read67Command;
        s = std::move(fresh);
    },
    [] {
        const ProjectSettingsState& s = projectSettings();
        return s.PrmVelmarMonitor.empty() && s.PrmVelmarEdit.empty() && s.MassFileGrafPrm.empty() &&
               s.CurrIndexFile == 0;
    }};
}  // namespace

}  // namespace movra
