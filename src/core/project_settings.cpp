#include "core/project_settings.h"
#include "core/project_session.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

#include "core/key_decl.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/special_param_table.h"
#include "platform/cp1251.h"
#include "platform/delphi_numerics.h"
#include "platform/dialogs.h"
#include "platform/file_guard.h"
#include "platform/ini_file.h"
#include "platform/main_sink.h"
#include "platform/paths.h"
#include "platform/strict_field.h"
#include "platform/file_access.h"

namespace movra {

namespace {

const QString kMissing = QStringLiteral("?");
const QString kNastr = QStringLiteral("Nastr");

QString key(const char* k) { return QString::fromLatin1(k); }

bool isMissing(const QString& v) { return v == kMissing; }

// The values the project window can set: a length past them would lay out
// texts the console cannot hold, a flag other than 0 or 1 means nothing.
constexpr FieldRange kNameLength{1, 255};
constexpr FieldRange kMessLength{1, 255};
constexpr FieldRange kUnitLength{8, 20};
constexpr FieldRange kHelpLength{1, 255};
constexpr FieldRange kProjectType{0, 6};

// The keys of the project settings file the build and the windows read:
// [Nastr] (lengths and switches), [SpezPrm] (the special words), the PC
// tool's lists and the drive-file list.
//
// The PC tool's lists: each count of [PrmVelmar] (a word of the console
// image), and its rows keyed 0, 1, ... in a section of its own, each a
// parameter's address (group * 128 + number): any parameter in the monitor
// list, setpoints in the edit list. The drive-file list: [FileData] gives
// the count, each entry stands in a section of its own, FileData0,
// FileData1, ... (declared as FileDataRow).
// clang-format off
constexpr KeyDecl kProjectIniKeys[] = {
    {"Nastr", "LengthName",    KeyKind::Number, kNameLength},
    {"Nastr", "LengthMess",    KeyKind::Number, kMessLength},
    {"Nastr", "LengthEdIzm",   KeyKind::Number, kUnitLength},
    {"Nastr", "LengthHelp",    KeyKind::Number, kHelpLength},
    {"Nastr", "YesMessPult",   KeyKind::Flag,   kFieldBool},
    {"Nastr", "YesPoliLang",   KeyKind::Flag,   kFieldBool},
    {"Nastr", "YesAddAttr",    KeyKind::Flag,   kFieldBool},
    {"Nastr", "YesLedName",    KeyKind::Flag,   kFieldBool},
    {"Nastr", "VerForPelta",   KeyKind::Flag,   kFieldBool},
    {"Nastr", "VerForZuro07",  KeyKind::Flag,   kFieldBool},
    {"Nastr", "YesSPO_Zuro07", KeyKind::Flag,   kFieldBool},
    {"Nastr", "YesVelmar",     KeyKind::Flag,   kFieldBool},
    {"Nastr", "YesUnicod",     KeyKind::Flag,   kFieldBool},
    {"Nastr", "IndexProj",     KeyKind::Number, kProjectType},
    {"Nastr", "YesBaseID",     KeyKind::Flag,   kFieldBool},
    {"Nastr", "CodAdrShbln",   KeyKind::Flag,   kFieldBool},
    // The words of the other project types: switches and bit masks.
    {"SpezPrm", "SwapDan",         KeyKind::Number, kFieldU16},
    {"SpezPrm", "numLogFile",      KeyKind::Number, kFieldU16},
    {"SpezPrm", "KodPuskStop",     KeyKind::Number, kFieldU16},
    {"SpezPrm", "KodBeginEndLog1", KeyKind::Number, kFieldU16},
    {"SpezPrm", "KodBeginEndLog2", KeyKind::Number, kFieldU16},
    {"SpezPrm", "KodBeginEndLog3", KeyKind::Number, kFieldU16},
    {"SpezPrm", "KodBeginEndLog4", KeyKind::Number, kFieldU16},
    {"SpezPrm", "KodBeginEndLog5", KeyKind::Number, kFieldU16},
    {"SpezPrm", "MaskLogN",        KeyKind::Number, kFieldU16},
    // Project types 5 and 6: the window's copy of the special parameters'
    // codes (the rows of the special-parameter table name them). The build
    // takes the codes from the netlist and checks them there, so here they
    // are words, not references.
    {"SpezPrm", "RecordTypeList",   KeyKind::Number, kFieldU16},
    {"SpezPrm", "EventGroupList",   KeyKind::Number, kFieldU16},
    {"SpezPrm", "EventColorList",   KeyKind::Number, kFieldU16},
    {"SpezPrm", "EditSourceList",   KeyKind::Number, kFieldU16},
    {"SpezPrm", "EventCauseList",   KeyKind::Number, kFieldU16},
    {"SpezPrm", "StatusZuro",       KeyKind::Number, kFieldU16},
    {"SpezPrm", "VsdFullCurrent",   KeyKind::Number, kFieldU16},
    {"SpezPrm", "VsdActiveCurrent", KeyKind::Number, kFieldU16},
    {"SpezPrm", "OutputFrequency",  KeyKind::Number, kFieldU16},
    {"SpezPrm", "MotorCurrentU",    KeyKind::Number, kFieldU16},
    {"SpezPrm", "MotorCurrentV",    KeyKind::Number, kFieldU16},
    {"SpezPrm", "MotorCurrentW",    KeyKind::Number, kFieldU16},
    {"SpezPrm", "OutputVoltage",    KeyKind::Number, kFieldU16},
    {"SpezPrm", "DcLinkVoltage",    KeyKind::Number, kFieldU16},
    {"SpezPrm", "TransformerRatio", KeyKind::Number, kFieldU16},
    {"PrmVelmar", "countMonitorPrm", KeyKind::Count, countRange(65535)},
    {"PrmVelmar", "countEditPrm",    KeyKind::Count, countRange(65535)},
    {"PrmVelmarCountMonitorPrm", "", KeyKind::Number, kFieldU16, RefTarget::Parameter},
    {"PrmVelmarCountEditPrm",    "", KeyKind::Number, kFieldU16, RefTarget::Setpoint},
    {"FileData", "CountNumFile",  KeyKind::Count,  countRange(65535)},
    {"FileData", "CurrIndexFile", KeyKind::Number, countRange(65535)},
    {"FileDataRow", "KolWord",          KeyKind::Number, FieldRange{0, 0x7FFFFFFF}},
    {"FileDataRow", "NumFile",          KeyKind::Number, kFieldU8},
    {"FileDataRow", "YesFileIndex",     KeyKind::Flag,   kFieldBool},
    {"FileDataRow", "BlocUserFunc",     KeyKind::Flag,   kFieldBool},
    {"FileDataRow", "BlocGraf",         KeyKind::Flag,   kFieldBool},
    {"FileDataRow", "NameFileForWrite", KeyKind::Text},
    // The console data files present when the project was last saved: their
    // names after the project's, as the program writes them, joined by ";".
    {"ProjectFiles", "Console", KeyKind::List},
};
// clang-format on
constexpr KeyDeclFile kProjectIniFile{"<project>.ini", kProjectIniKeys};

// [Common] of the program's own settings: the workstation's last project and
// its two reading choices ("True" or "False").
constexpr KeyDecl kWorkstationKeys[] = {
    {"Common", "ReadGroup", KeyKind::Flag},
    {"Common", "Read67Command", KeyKind::Flag},
    {"Common", "Path", KeyKind::Text},
};
constexpr KeyDeclFile kWorkstationFile{"movra.ini", kWorkstationKeys};

const KeyDecl& projectKey(const char* section, const char* key) { return declaredKey(kProjectIniFile, section, key); }

// A section whose header was lost lends its keys to the section before it,
// where no reader looks for them ([Ver] even takes each as a version of its
// own). Where the file lacks the section and one of its keys stands in
// another, the file is damaged, named by the line that tells it. A key the
// section lacks while it stands in another section (moved there by hand) is
// damage too: read as missing, its default would switch off what the file
// says (the console data, the Base IDs), and the build would go on as if
// nothing had been written.
void noteLostHeader(StrictIni& ini, const QString& section, const QSet<QString>& foldedKeys) {
    const QList<IniFile::KeyAgain> lines = ini.ini().keysStanding(foldedKeys);
    if (lines.isEmpty()) return;
    if (!ini.ini().sectionExists(section)) {
        const IniFile::KeyAgain& a = lines.front();
        ini.report().invalid(QLatin1Char('[') + section + QLatin1Char(']'), QString(),
                             QStringLiteral(u"секции нет в файле, а ее ключ %1 стоит в секции [%2], строка %3: "
                                            u"потерян заголовок секции [%4]?")
                                 .arg(a.key, a.section)
                                 .arg(a.line)
                                 .arg(section));
        return;
    }
    QSet<QString> named;
    for (const IniFile::KeyAgain& a : lines) {
        if (a.section.compare(section, Qt::CaseInsensitive) == 0 || ini.ini().valueExists(section, a.key) ||
            named.contains(a.key.toCaseFolded()))
            continue;
        named.insert(a.key.toCaseFolded());
        ini.report().invalid(StrictIni::place(section, a.key), ini.ini().readString(a.section, a.key, QString()),
                             QStringLiteral(u"ключа нет в секции [%1], а он стоит в секции [%2], строка %3: "
                                            u"перенесите его в [%1]")
                                 .arg(section, a.section)
                                 .arg(a.line));
    }
}

// Whether an unknown key may be a known one mistyped: the same name but for
// up to two letters added, dropped, changed or swapped ("YesSPO_Zuro7" for
// "YesSPO_Zuro07"). Case never parts two keys: the profile functions fold it.
bool likelyMisspelling(const QString& unknown, const QString& known) {
    const QString a = unknown.toCaseFolded(), b = known.toCaseFolded();
    if (std::abs(a.size() - b.size()) > 2) return false;
    // Optimal string alignment distance.
    const qsizetype n = a.size(), m = b.size();
    std::vector<std::vector<int>> d(static_cast<std::size_t>(n + 1), std::vector<int>(static_cast<std::size_t>(m + 1)));
    const auto at = [&](qsizetype i, qsizetype j) -> int& { return d[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]; };
    for (qsizetype i = 0; i <= n; ++i) at(i, 0) = static_cast<int>(i);
    for (qsizetype j = 0; j <= m; ++j) at(0, j) = static_cast<int>(j);
    for (qsizetype i = 1; i <= n; ++i)
        for (qsizetype j = 1; j <= m; ++j) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
        }
    return at(n, m) <= 2;
}

// The keys of `keys` the section lacks.
QStringList absentKeys(const IniFile& file, const QString& section, const QStringList& keys) {
    QStringList absent;
    for (const QString& k : keys)
        if (!file.valueExists(section, k)) absent << k;
    return absent;
}

// The keys the section holds that are none of `keys`.
QStringList unknownKeys(const IniFile& file, const QString& section, const QStringList& keys) {
    QSet<QString> known;
    for (const QString& k : keys) known.insert(k.toCaseFolded());
    QStringList unknown;
    for (const QString& k : file.readSection(section))
        if (!known.contains(k.toCaseFolded())) unknown << k;
    return unknown;
}

// The absent keys of `absent` an unknown key may stand for.
QStringList misspeltFor(const QString& unknown, const QStringList& absent) {
    QStringList out;
    for (const QString& k : absent)
        if (likelyMisspelling(unknown, k)) out << k;
    return out;
}

// A key the section never asks for that may be an absent key misspelt
// ("YesSPO_Zuro7" beside no "YesSPO_Zuro07"): read as nothing, the absent
// key would take its default and switch off what the file says, the build
// going on as if nothing had been written. Named with its line and the key
// it may stand for. Any other extra key ("Author") is the user's own: it
// loses nothing and stays, as a save keeps it. The section's keys are `keys`.
void noteUnknownKeys(StrictIni& ini, const QString& section, const QStringList& keys) {
    const QStringList absent = absentKeys(ini.ini(), section, keys);
    if (absent.isEmpty()) return;
    QHash<QString, QStringList> standsFor;
    for (const QString& k : unknownKeys(ini.ini(), section, keys))
        if (const QStringList f = misspeltFor(k, absent); !f.isEmpty()) standsFor.insert(k.toCaseFolded(), f);
    if (standsFor.isEmpty()) return;
    QSet<QString> folded;
    for (auto it = standsFor.cbegin(); it != standsFor.cend(); ++it) folded.insert(it.key());
    for (const IniFile::KeyAgain& a : ini.ini().keysStanding(folded)) {
        if (a.section.compare(section, Qt::CaseInsensitive) != 0 || !folded.remove(a.key.toCaseFolded())) continue;
        const QStringList f = standsFor.value(a.key.toCaseFolded());
        ini.report().invalid(StrictIni::place(section, a.key), ini.ini().readString(section, a.key, QString()),
                             QStringLiteral(u"секция [%1] такого ключа не читает (строка %2), а %3 %4 в ней нет: "
                                            u"исправьте имя ключа или удалите строку")
                                 .arg(section)
                                 .arg(a.line)
                                 .arg(f.size() == 1 ? QStringLiteral(u"ключа") : QStringLiteral(u"ключей"),
                                      f.join(QStringLiteral(", "))));
    }
}

QStringList nastrKeyNames() { return declaredKeys(kProjectIniFile, "Nastr"); }

// The keys [Nastr] lacks while the file holds them elsewhere: in another
// section, or in [Nastr] under a likely misspelt name. Their value was not
// loaded, so a save writes nothing for them (a default there would turn the
// refused file into one that builds without what it says).
QSet<QString> nastrKeysHeldElsewhere(const IniFile& file) {
    const QStringList keys = nastrKeyNames();
    const QStringList absent = absentKeys(file, kNastr, keys);
    QSet<QString> out;
    if (absent.isEmpty()) return out;
    QSet<QString> folded;
    for (const QString& k : absent) folded.insert(k.toCaseFolded());
    for (const IniFile::KeyAgain& a : file.keysStanding(folded))
        if (a.section.compare(kNastr, Qt::CaseInsensitive) != 0) out.insert(a.key.toCaseFolded());
    for (const QString& k : unknownKeys(file, kNastr, keys))
        for (const QString& f : misspeltFor(k, absent)) out.insert(f.toCaseFolded());
    return out;
}

// A length key: missing leaves the field(s) unchanged; a damaged value too,
// noted.
void readLength(StrictIni& ini, const KeyDecl& k, std::initializer_list<std::int32_t*> fields) {
    std::int32_t n = *fields.begin()[0];
    if (!ini.optional(kNastr, key(k.key), k.range, n)) return;
    for (auto* f : fields) *f = n;
}

// A flag cleared before it is read: set for "1", cleared for "0" or a missing key.
void readClearedFlag(StrictIni& ini, const KeyDecl& k, std::uint8_t& field) {
    field = 0;
    ini.optional(kNastr, key(k.key), k.range, field);
}

// A flag that keeps its value when the key is missing (or damaged).
void readKeptFlag(StrictIni& ini, const KeyDecl& k, std::uint8_t& field) {
    ini.optional(kNastr, key(k.key), k.range, field);
}

// IndexProj: missing (or damaged) leaves it; a project type also decides VerForZuro07.
void readIndexProj(StrictIni& ini, TProjectNastr& n) {
    const KeyDecl& k = projectKey("Nastr", "IndexProj");
    if (!ini.ini().valueExists(kNastr, key(k.key))) {
        if (ini.namesDefaults()) noteDefaultedValue(ini.ini(), kNastr, key(k.key), QString::number(n.IndexProj));
        return;
    }
    std::int32_t x = n.IndexProj;
    if (!ini.optional(kNastr, key(k.key), k.range, x)) return;
    n.IndexProj = x;
    n.VerForZuro07 = (x == 5 || x == 6) ? 1 : 0;
}

void readLengths(StrictIni& ini, TProjectNastr& n) {
    const auto K = [](const char* k) -> const KeyDecl& { return projectKey("Nastr", k); };
    readLength(ini, K("LengthName"), {&n.LengthName, &n.LengthName2, &n.LengthName3});
    readLength(ini, K("LengthMess"), {&n.LengthMess});
    readLength(ini, K("LengthEdIzm"), {&n.LengthEdIzm});
    readLength(ini, K("LengthHelp"), {&n.LengthHelp});
}

// The two readers of [Nastr] differ in two points: only the settings table
// keeps CodAdrShbln when the key is missing, and
// the order of IndexProj against the VerForZuro07 key (whichever comes later
// decides VerForZuro07). Every other key is read alike.
enum class NastrReader { Table, Loader };

// `nameDefaults`: each key the file lacks is named in the build's log with
// the value it kept (the build's own reading names them, once).
void readNastr(const IniFile& file, TProjectNastr& n, NastrReader reader, FieldReport& report,
               bool nameDefaults = false) {
    const auto K = [](const char* k) -> const KeyDecl& { return projectKey("Nastr", k); };
    StrictIni ini(file, report);
    ini.nameDefaults(nameDefaults);
    const bool table = reader == NastrReader::Table;
    // The program's writers never leave the settings file empty: a file of
    // zero bytes lost its settings, and a build from the defaults would not
    // be the project's.
    noteEmptyIniFile(file, report);
    noteIniLineDamage(file, kNastr, report);
    {
        const QStringList keys = nastrKeyNames();
        QSet<QString> nastrKeys;
        for (const QString& k : keys) nastrKeys.insert(k.toCaseFolded());
        noteLostHeader(ini, kNastr, nastrKeys);
        if (ini.ini().sectionExists(kNastr)) noteUnknownKeys(ini, kNastr, keys);
    }
    readLengths(ini, n);
    readClearedFlag(ini, K("YesMessPult"), n.YesMessPult);
    // Both read it: an opened multilingual project must stay multilingual,
    // or its build silently makes the single-language image.
    readKeptFlag(ini, K("YesPoliLang"), n.YesPoliLang);
    readKeptFlag(ini, K("YesUnicod"), n.YesUnicod);
    readKeptFlag(ini, K("YesBaseID"), n.YesBaseID);
    readKeptFlag(ini, K("YesAddAttr"), n.YesAddAttr);
    readKeptFlag(ini, K("YesLedName"), n.YesLedName);
    if (!table) readIndexProj(ini, n);
    readClearedFlag(ini, K("VerForPelta"), n.VerForPelta);
    readClearedFlag(ini, K("VerForZuro07"), n.VerForZuro07);
    readClearedFlag(ini, K("YesSPO_Zuro07"), n.YesSPO_Zuro07);
    readClearedFlag(ini, K("YesVelmar"), n.YesVelmar);
    if (table) readIndexProj(ini, n);
    if (table) readKeptFlag(ini, K("CodAdrShbln"), n.CodAdrShbln);
    else readClearedFlag(ini, K("CodAdrShbln"), n.CodAdrShbln);
}

// Reads [Nastr] of the file into n; the damage (and a file in another
// encoding, which is not read at all) goes to the project settings state.
void readNastrNoting(const IniFile& ini, TProjectNastr& n, NastrReader reader) {
    ProjectSettingsState& st = projectSettings();
    st.NastrDamage = FieldReport(ini.path());
    st.ProjectIniEncoding = ini.foreignEncoding();
    if (!st.ProjectIniEncoding.isEmpty()) return;
    readNastr(ini, n, reader, st.NastrDamage, reader == NastrReader::Loader);
    if (st.NastrDamage.clean()) return;
    // The settings table reads the file again right after the project is
    // opened: the same damage of the same file is said once per opening.
    const QString said = st.NastrDamage.summary();
    if (said == st.NastrDamageSaid) return;
    st.NastrDamageSaid = said;
    // The pane is shown: the damage is said when the project opens, not only
    // when a build later refuses it.
    mainSink().showLogPanel();
    mainSink().addLogLine(said, 0xFFFF0000);
}

const QString kSpezPrm = QStringLiteral("SpezPrm");
const QString kPrmVelmar = QStringLiteral("PrmVelmar");

// A word of [SpezPrm]: a code or an address of the console image, 0 when the
// key is missing (an older file); a damaged value leaves 0 and is noted.
void readSpezWord(StrictIni& ini, const KeyDecl& k, std::uint16_t& field) {
    field = 0;
    ini.optional(kSpezPrm, key(k.key), k.range, field);
}

void readSpezPrm(StrictIni& ini, int indexProj, TSpezPrmU07& u, TSpezPrmRV57& r) {
    const auto K = [](const char* k) -> const KeyDecl& { return projectKey("SpezPrm", k); };
    // The words of both project types: a file keeps its words when its type changes.
    QSet<QString> spezKeys;
    for (const QString& k : declaredKeys(kProjectIniFile, "SpezPrm")) spezKeys.insert(k.toCaseFolded());
    noteLostHeader(ini, kSpezPrm, spezKeys);
    // A key no project type has, or a line that is no key, is read by no
    // one: damage like a bad value, named, so the build stops on it.
    noteIniStrayLines(ini.ini(), kSpezPrm, ini.report());
    // A key of [Nastr] standing here is the settings reader's to judge.
    QSet<QString> known = spezKeys;
    for (const QString& k : nastrKeyNames()) known.insert(k.toCaseFolded());
    QStringList strangers;
    ini.ini().forEachKey(kSpezPrm, [&](QStringView k, qsizetype) {
        if (!known.contains(k.toString().toCaseFolded()) && !strangers.contains(k.toString(), Qt::CaseInsensitive))
            strangers << k.toString();
    });
    for (const QString& k : strangers)
        ini.report().invalid(StrictIni::place(kSpezPrm, k), ini.ini().readString(kSpezPrm, k, QString()),
                             QStringLiteral(u"ключ не из этой секции: не прочитан"));
    if (indexProj == 5 || indexProj == 6) {
        // The keys are those the special-parameters window writes.
        for (const SpezU07Row& row : kSpezU07Rows) readSpezWord(ini, K(row.iniKey), u.*row.field);
    } else {
        readSpezWord(ini, K("SwapDan"), r.SwapDan);
        readSpezWord(ini, K("numLogFile"), r.numLogFile);
        readSpezWord(ini, K("KodPuskStop"), r.KodPuskStop);
        readSpezWord(ini, K("KodBeginEndLog1"), r.KodBeginEndLog1);
        readSpezWord(ini, K("KodBeginEndLog2"), r.KodBeginEndLog2);
        readSpezWord(ini, K("KodBeginEndLog3"), r.KodBeginEndLog3);
        readSpezWord(ini, K("KodBeginEndLog4"), r.KodBeginEndLog4);
        readSpezWord(ini, K("KodBeginEndLog5"), r.KodBeginEndLog5);
        readSpezWord(ini, K("MaskLogN"), r.MaskLogN);
    }
}

// A list of [PrmVelmar]: the count its head promises, then that many rows
// keyed 0, 1, ... (as the list window writes them). A missing count (an
// older file) is an empty list; a row the count promises and the section
// lacks is damage, as is a value that is not a 16-bit word.
void readPrmVelmarList(StrictIni& ini, const KeyDecl& countKey, const KeyDecl& rowKey, std::vector<std::uint16_t>& list) {
    std::int64_t count = 0;
    list.clear();
    const QString section = QString::fromLatin1(rowKey.section);
    if (!ini.optional(kPrmVelmar, key(countKey.key), countKey.range, count)) return;
    list.assign(static_cast<std::size_t>(count), 0);
    for (std::int64_t k = 0; k < count; ++k) {
        const QString row = QString::fromLatin1(rowKey.key) + QString::number(k);
        std::uint16_t& code = list[static_cast<std::size_t>(k)];
        // A code as the list window writes it: "012771" or "+129" would be
        // judged (and named) as another text than the file's.
        if (ini.required(section, row, rowKey.range, code))
            if (const auto raw = ini.ini().value(section, row); raw && *raw != QString::number(code))
                ini.report().invalid(StrictIni::place(section, row), *raw,
                                     QStringLiteral(u"код записан не так, как его пишет окно списков (%1), и не прочитан")
                                         .arg(code));
    }
    // The list window writes its rows as 0, 1, ... (QString::number) and
    // keeps a key of a name (a user's "MyKey") as it stands. A key that
    // spells a number another way ("00", "+0", "-1") or past the count is
    // meant as a row, read as none, and the next save would erase the
    // all-digit ones: each is damage.
    noteIniShapeDamage(ini.ini(), section, ini.report());
    noteIniStrayLines(ini.ini(), section, ini.report());
    // A key spelt as the window writes a row (digits, no leading zero) past
    // the count is a row the count leaves out; any other is no row at all.
    const auto rowSpelling = [](QStringView k) {
        if (k.isEmpty() || (k.size() > 1 && k.front() == u'0')) return false;
        return std::all_of(k.begin(), k.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    QSet<QString> rows;
    for (std::int64_t r = 0; r < count; ++r) rows.insert(QString::number(r));
    QStringList strangers;
    // A key that starts with a digit (after a sign) is meant as a row:
    // "0x1", "1e0" and "1a" as much as "00" or "+0"; a name starts otherwise.
    const auto numberLike = [](QStringView k) {
        k = k.trimmed();
        if (!k.isEmpty() && (k.front() == u'+' || k.front() == u'-')) k = k.mid(1);
        return !k.isEmpty() && k.front() >= u'0' && k.front() <= u'9';
    };
    ini.ini().forEachKey(section, [&](QStringView k, qsizetype) {
        if (numberLike(k) && !rows.contains(k.toString()) && !strangers.contains(k.toString()))
            strangers << k.toString();
    });
    for (const QString& k : strangers) {
        const QString why =
            rowSpelling(k)
                ? QStringLiteral(u"строка за пределами счетчика %1 = %2").arg(key(countKey.key)).arg(count)
                : QStringLiteral(u"номер строки записан не так, как его пишет окно списков, и не прочитан "
                                 u"(строки списка — %1, числа без знака и ведущих нулей)")
                      .arg(count > 0 ? QStringLiteral("0..%1").arg(count - 1) : QStringLiteral(u"нет: счетчик 0"));
        ini.report().invalid(StrictIni::place(section, k), ini.ini().readString(section, k, QString()), why);
    }
}

void readPrmVelmar(StrictIni& ini, std::vector<std::uint16_t>& monitor, std::vector<std::uint16_t>& edit) {
    const auto K = [](const char* section, const char* key) -> const KeyDecl& {
        return declaredKey(kProjectIniFile, section, key);
    };
    noteLostHeader(ini, kPrmVelmar,
                   {key(K("PrmVelmar", "countMonitorPrm").key).toCaseFolded(),
                    key(K("PrmVelmar", "countEditPrm").key).toCaseFolded()});
    readPrmVelmarList(ini, K("PrmVelmar", "countMonitorPrm"), K("PrmVelmarCountMonitorPrm", ""), monitor);
    readPrmVelmarList(ini, K("PrmVelmar", "countEditPrm"), K("PrmVelmarCountEditPrm", ""), edit);
}

// [SpezPrm] and [PrmVelmar] of the file into scratch records: the damage only.
void readSpezAndVelmar(const IniFile& file, int indexProj, FieldReport& report) {
    StrictIni ini(file, report);
    TSpezPrmU07 u;
    TSpezPrmRV57 r;
    std::vector<std::uint16_t> monitor, edit;
    readSpezPrm(ini, indexProj, u, r);
    readPrmVelmar(ini, monitor, edit);
}

}  // namespace

const KeyDeclFile& projectIniKeyDecls() { return kProjectIniFile; }

ProjectSettingsState& projectSettings() {
    static ProjectSettingsState s;
    return s;
}

void resetProjectSettings() { projectSettings() = ProjectSettingsState{}; }

namespace {
QString boolText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }
}  // namespace

QString readWorkstationCommon() {
    const QString path = exeIniPath();
    auto& st = projectSettings();
    st.CommonDamage = FieldReport(path);
    st.CommonUnread.clear();
    if (!QFileInfo::exists(path)) return {};
    const IniFile ini(path);
    const QString c = QStringLiteral("Common");
    // A key given twice with other values is named and not taken: the
    // setting keeps its value, and the write leaves both lines.
    noteIniShapeDamage(ini, c, st.CommonDamage);
    const QList<IniFile::Repeat> repeats = ini.repeats(c);
    const auto givenAgain = [&repeats](const QString& key) {
        return std::any_of(repeats.cbegin(), repeats.cend(),
                           [&key](const IniFile::Repeat& r) { return r.key.compare(key, Qt::CaseInsensitive) == 0; });
    };
    const QString readGroup = declaredKeyText(kWorkstationFile, "Common", "ReadGroup"),
                  read67 = declaredKeyText(kWorkstationFile, "Common", "Read67Command"),
                  pathKey = declaredKeyText(kWorkstationFile, "Common", "Path");
    // [Common] given again with other keys or values: which copy is the
    // user's is not known. None is taken (no project is opened from it), and
    // the exit writes nothing into it (commonGivenTwice).
    if (std::any_of(repeats.cbegin(), repeats.cend(), [](const IniFile::Repeat& r) { return r.key.isEmpty(); })) {
        st.CommonUnread.insert(readGroup, boolText(st.ReadGroup));
        st.CommonUnread.insert(read67, boolText(st.Read67Command));
        st.CommonUnread.insert(pathKey, newProjectName());
        return {};
    }
    // "True" or "False" as the program writes them: another word ("true",
    // "no") is named and not taken, and its line stays at the exit while
    // the setting keeps the value the program had.
    const auto readBool = [&](const QString& key, bool& setting, bool missing) {
        if (givenAgain(key)) {
            st.CommonUnread.insert(key, boolText(setting));
            return;
        }
        const std::optional<QString> v = ini.value(c, key);
        if (!v) setting = missing;
        else if (*v == QStringLiteral("True")) setting = true;
        else if (*v == QStringLiteral("False")) setting = false;
        else {
            st.CommonDamage.invalid(QStringLiteral("[%1] %2").arg(c, key), *v, QStringLiteral(u"допустимо True или False"));
            st.CommonUnread.insert(key, boolText(setting));
        }
    };
    readBool(readGroup, st.ReadGroup, false);
    readBool(read67, st.Read67Command, true);
    if (givenAgain(pathKey)) {
        // No project is opened from it; the new project is no choice of the user's.
        st.CommonUnread.insert(pathKey, newProjectName());
        return {};
    }
    const QString p = ini.readString(c, pathKey, kMissing);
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
    // Only the keys written here are this program's: a comment or a key of
    // the user's in [Common] stays where it stands.
    const auto& st = projectSettings();
    // A key given twice that the read did not take keeps both its lines
    // while the setting is what the program kept in its place.
    const auto put = [&ini, &st, &c](const QString& key, const QString& value) {
        if (const auto it = st.CommonUnread.constFind(key); it != st.CommonUnread.constEnd() && *it == value) return;
        ini.writeString(c, key, value);
    };
    // A [Common] given twice was not taken (the start said so): nothing is
    // written into either copy.
    const QList<IniFile::Repeat> repeats = ini.repeats(c);
    if (std::any_of(repeats.cbegin(), repeats.cend(), [](const IniFile::Repeat& r) { return r.key.isEmpty(); }))
        return true;
    put(QStringLiteral("Path"), projectPath);
    put(QStringLiteral("ReadGroup"), boolText(st.ReadGroup));
    put(QStringLiteral("Read67Command"), boolText(st.Read67Command));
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
    if (noteIfAbsent(path)) return;
    const IniFile ini(path);
    ini.noteLoaded();
    readNastrNoting(ini, model().ProjectNastr, NastrReader::Table);
}

void ReadProjectIni() { ReadProjectIni(projectFileState().ProjectPath); }

void ReadProjectIni(const QString& projectPath) {
    const QString text = QStringLiteral(u"Чтение данных настроек проекта");
    try {
        mainSink().showProgress(text, 1, 6);
        const QString path = projectIniPath(projectPath);
        const IniFile ini(path);
        // The settings are taken from this read: a save of them compares with it.
        ini.noteLoaded();
        ProjectModel& m = model();
        projectSettings().NastrDamage = FieldReport(path);
        projectSettings().ProjectIniEncoding.clear();
        projectSettings().NastrDamageSaid.clear();  // an opening says its damage afresh
        // A link, a FIFO or a folder in its place is named, and nothing is taken from it.
        if (ini.unreadable()) mainSink().addLogLine(ini.readError(), 0xFFFF0000);
        if (ini.fileExisted()) readNastrNoting(ini, m.ProjectNastr, NastrReader::Loader);
        // A file in another encoding gives nothing: its keys would be read wrongly.
        if (!ini.foreignEncoding().isEmpty()) return;
        mainSink().showProgress(text, 2, 6);
        ProjectSettingsState& st = projectSettings();
        st.SpezPrmDamage = FieldReport(path);
        StrictIni spez(ini, st.SpezPrmDamage);
        // The special words go into every console image; the PC tool's
        // lists only into a Velmar data area.
        const TProjectNastr& n = m.ProjectNastr;
        spez.nameDefaults();
        readSpezPrm(spez, m.ProjectNastr.IndexProj, m.SpezPrmU07, m.SpezPrmRV57);
        mainSink().showProgress(text, 3, 6);
        FieldReport velmar(path);
        StrictIni velmarIni(ini, velmar);
        velmarIni.nameDefaults(!n.VerForZuro07 && n.YesVelmar && !n.YesSPO_Zuro07);
        readPrmVelmar(velmarIni, st.PrmVelmarMonitor, st.PrmVelmarEdit);
        mainSink().showProgress(text, 4, 6);
        // Lists read only in part are not offered for an edit, and their
        // sections stay as on disk (WritePrmVelmarIni refuses).
        st.PrmVelmarRefused = !velmar.clean();
        st.SpezPrmDamage.merge(velmar);
        if (!st.SpezPrmDamage.clean()) {
            mainSink().showLogPanel();
            mainSink().addLogLine(st.SpezPrmDamage.summary(), 0xFFFF0000);
        }
        mainSink().showProgress(text, 5, 6);
    } catch (...) {
        // A settings file that cannot be read leaves the rest as it is.
    }
}

void ReadFileDataIni() {
    auto& st = projectSettings();
    st.MassFileGrafPrm.clear();
    st.CurrIndexFile = 0;
    st.FileDataRefused = false;
    st.CurrIndexFileUnloaded.clear();
    st.FileDataOnDisk = 0;
    const QString path = projectIniPath();
    st.FileDataDamage = FieldReport(path);
    const IniFile file(path);
    file.noteLoaded();
    if (!file.foreignEncoding().isEmpty()) {
        st.FileDataRefused = true;
        st.FileDataDamage.invalid(QStringLiteral("[FileData]"), QString(),
                                  foreignEncodingMessage(path, file.foreignEncoding()));
        return;
    }
    const auto K = [](const char* k) -> const KeyDecl& { return projectKey("FileData", k); };
    const auto R = [](const char* k) -> const KeyDecl& { return projectKey("FileDataRow", k); };
    StrictIni ini(file, st.FileDataDamage);
    const QString fd = QStringLiteral("FileData");
    const KeyDecl& countKey = K("CountNumFile");
    std::int64_t count = 0;
    // A count given twice with other values cannot be told either.
    if (!noteIniShapeDamage(file, fd, st.FileDataDamage) ||
        !ini.optional(fd, key(countKey.key), countKey.range, count)) {
        // Without its count the entries cannot be told: none is taken and
        // nothing of the list is written back.
        st.FileDataRefused = true;
        return;
    }
    // An entry past the count would be hidden here and written over by the
    // next entry added.
    if (const QString past = fd + QString::number(count); file.sectionExists(past)) {
        st.FileDataDamage.invalid(QStringLiteral("[%1]").arg(past), QString(),
                                  QStringLiteral(u"запись за пределами счетчика CountNumFile = %1").arg(count));
        st.FileDataRefused = true;
        return;
    }
    st.MassFileGrafPrm.assign(static_cast<std::size_t>(count), TFileGrafPrm{});
    st.FileDataOnDisk = static_cast<std::size_t>(count);
    std::int64_t current = 0;
    const KeyDecl& currentKey = K("CurrIndexFile");
    if (ini.optional(fd, key(currentKey.key), currentKey.range, current))
        st.CurrIndexFile = static_cast<std::int32_t>(current);
    else
        st.CurrIndexFileUnloaded = file.readString(fd, key(currentKey.key), QString());
    for (int n = 0; n < count; ++n) {
        const QString s = fd + QString::number(n);
        TFileGrafPrm& f = st.MassFileGrafPrm[static_cast<std::size_t>(n)];
        const std::size_t before = st.FileDataDamage.size();
        if (!file.sectionExists(s)) {
            st.FileDataDamage.missing(QStringLiteral("[%1]").arg(s), QStringLiteral(u"запись списка, обещанная CountNumFile"));
        } else {
            // A copy of the entry with other values is not shown: the entry is
            // kept as it stands, every copy of it, and said.
            noteIniShapeDamage(file, s, st.FileDataDamage);
            // Keys the drive-file window leaves out keep their defaults (older
            // versions wrote neither BlocGraf nor, for an entry not yet read,
            // the numbers).
            ini.optional(s, key(R("KolWord").key), R("KolWord").range, f.KolWord);
            ini.optional(s, key(R("NumFile").key), R("NumFile").range, f.NumFile);
            ini.optionalBool(s, key(R("YesFileIndex").key), f.YesFileIndex);
            ini.optionalBool(s, key(R("BlocUserFunc").key), f.BlocUserFunc);
            ini.optionalBool(s, key(R("BlocGraf").key), f.BlocGraf);
            f.NameFileForWrite = file.readString(s, key(R("NameFileForWrite").key), QString());
        }
        if (st.FileDataDamage.size() == before) continue;
        f = TFileGrafPrm{};
        f.Damaged = true;
        f.Unloaded = file.readSectionRaw(s);
    }
}

namespace {
// The keys the damages name ("[Section] Key"); a whole section's damage
// ("[Nastr]" repeated) names none.
QStringList damagedKeysOf(const std::vector<FieldDamage>& damages) {
    QStringList keys;
    for (const FieldDamage& d : damages) {
        const qsizetype sp = d.place.indexOf(QLatin1Char(' '));
        if (sp > 0) keys << d.place.mid(sp + 1);
    }
    return keys;
}
}  // namespace

QStringList nastrDamagedKeys() {
    const ProjectSettingsState& st = projectSettings();
    QStringList keys = damagedKeysOf(st.NastrDamage.damages());
    // A key [Nastr] lacks while a misspelt line may stand for it: its
    // control holds a default, not the file's value.
    if (!st.NastrDamage.clean() && !st.NastrDamage.file().isEmpty()) {
        const QSet<QString> elsewhere = nastrKeysHeldElsewhere(IniFile(st.NastrDamage.file()));
        for (const QString& k : nastrKeyNames())
            if (elsewhere.contains(k.toCaseFolded()) && !keys.contains(k, Qt::CaseInsensitive)) keys << k;
    }
    return keys;
}

QString projectSettingsDamageText() {
    const ProjectSettingsState& st = projectSettings();
    if (!st.ProjectIniEncoding.isEmpty())
        return foreignEncodingMessage(st.NastrDamage.file(), st.ProjectIniEncoding);
    return st.NastrDamage.summary();
}

bool refuseDamagedProjectSettings(const QString& projectPath) {
    // Read again: the file may have been mended since the project was opened.
    const QString path = projectIniPath(projectPath);
    // A dangling link is not absent: it is refused below like a FIFO or a folder.
    if (pathKind(path) == PathKind::Absent) return false;
    const IniFile ini(path);
    QString text;
    if (ini.unreadable()) {
        text = ini.readError();
    } else if (!ini.foreignEncoding().isEmpty()) {
        text = foreignEncodingMessage(path, ini.foreignEncoding());
    } else {
        TProjectNastr scratch;
        FieldReport report(path);
        readNastr(ini, scratch, NastrReader::Loader, report);
        // The special words and the PC tool's lists go into the console image.
        readSpezAndVelmar(ini, scratch.IndexProj, report);
        // Every section the build reads from here (the versions too): a line
        // the profile functions would skip, or a cut last line, changes the image.
        FieldReport lines(path);
        noteIniLineDamage(ini, lines);
        // Each once: [Nastr] and [SpezPrm] readers name their own stray lines.
        const auto named = [&report](const FieldDamage& d) {
            return std::any_of(report.damages().begin(), report.damages().end(), [&d](const FieldDamage& e) {
                return e.place == d.place && e.value == d.value && e.reason == d.reason;
            });
        };
        for (const FieldDamage& d : lines.damages())
            if (!d.place.startsWith(QStringLiteral("[Nastr]"), Qt::CaseInsensitive) && !named(d))
                report.add(d.place, d.value, d.fault, d.reason);
        if (report.clean()) return false;
        text = report.summary();
    }
    dialogs().messageBox(QStringLiteral(u"Проект не собран: настройки проекта повреждены.\n") + text,
                         QStringLiteral(u"Ошибка"), mb::IconError);
    return true;
}

bool WriteNastr(const QString& projectPath, QString* error, bool createMissing, const QString& saveTo) {
    const QString path = projectIniPath(projectPath);
    if (saveTo.isEmpty() && !QFileInfo::exists(path) && !createMissing) return false;
    // A project never saved has no settings file to start the copy from.
    IniFile ini(saveTo.isEmpty() || projectPath != newProjectName() ? path : saveTo);
    if (!saveTo.isEmpty()) ini.setPath(saveTo);
    // A key whose value on disk was not loaded keeps its line: the model
    // holds a substitute for it, not what the user wrote. Lines the reader
    // did not take (a repeated key) stay as they are too.
    const bool damaged = projectSettings().NastrDamage.file() == path;
    QSet<QString> damagedKeys;
    if (damaged)
        for (const QString& k : nastrDamagedKeys()) damagedKeys.insert(k.toCaseFolded());
    QHash<QString, QString> kept;
    QStringList firstLines;  // each key's first line, in file order
    QStringList repeats;
    for (const QString& line : ini.readSectionRaw(kNastr)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) {
            // Not read, so kept as the user wrote it.
            repeats << line;
            continue;
        }
        const QString k = line.left(eq).trimmed().toCaseFolded();
        if (kept.contains(k)) {
            repeats << line;
            continue;
        }
        if (damagedKeys.contains(k)) kept.insert(k, line);
        else kept.insert(k, QString());
        firstLines << line;
    }
    // A key the file holds elsewhere was not loaded: the model has only a
    // default for it, and the next build must keep refusing until the user
    // moves or mends the line.
    const QSet<QString> elsewhere = nastrKeysHeldElsewhere(ini);
    QStringList lines;
    const TProjectNastr& n = model().ProjectNastr;
    QSet<QString> written;
    const auto put = [&](const char* k, const QString& v) {
        const QString name = key(k);
        written.insert(name.toCaseFolded());
        if (elsewhere.contains(name.toCaseFolded()) && !kept.contains(name.toCaseFolded())) return;
        const QString asOnDisk = kept.value(name.toCaseFolded());
        lines << (asOnDisk.isEmpty() ? name + QLatin1Char('=') + v : asOnDisk);
    };
    const auto num = [&](const char* k, std::int32_t v) { put(k, QString::number(v)); };
    const auto flag = [&](const char* k, std::uint8_t v) { put(k, v ? QStringLiteral("1") : QStringLiteral("0")); };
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
    // A key this program does not know (a later version's, or a name
    // mistyped by hand) was not read: it stays as the user wrote it.
    for (const QString& line : firstLines)
        if (!written.contains(line.left(line.indexOf(QLatin1Char('='))).trimmed().toCaseFolded())) lines << line;
    lines << repeats;
    // The section is rewritten where it stands, so the user's order of
    // sections survives the save; a second [Nastr] was not read and stays
    // as on disk.
    ini.writeSectionRaw(kNastr, lines);
    if (ini.save()) return true;
    if (error) *error = ini.errorString();
    return false;
}

QString spezPrmKeptText(const QString& key) {
    const ProjectSettingsState& st = projectSettings();
    if (st.SpezPrmDamage.file() != projectIniPath()) return QString();
    const QString place = StrictIni::place(kSpezPrm, key);
    for (const FieldDamage& d : st.SpezPrmDamage.damages())
        if (d.place.compare(place, Qt::CaseInsensitive) == 0) return d.value.isNull() ? QStringLiteral("") : d.value;
    return QString();
}

namespace {
// The damage of the last read of the open project's INI file whose place is
// (or is not) in [SpezPrm].
std::vector<FieldDamage> spezDamages(bool spez) {
    const ProjectSettingsState& st = projectSettings();
    std::vector<FieldDamage> out;
    if (st.SpezPrmDamage.file() != projectIniPath()) return out;
    const QString head = QLatin1Char('[') + kSpezPrm + QLatin1Char(']');
    for (const FieldDamage& d : st.SpezPrmDamage.damages())
        if (d.place.startsWith(head, Qt::CaseInsensitive) == spez) out.push_back(d);
    return out;
}

QString sectionDamageText(bool spez) {
    const ProjectSettingsState& st = projectSettings();
    if (!st.ProjectIniEncoding.isEmpty())
        return foreignEncodingMessage(st.NastrDamage.file(), st.ProjectIniEncoding);
    FieldReport part(st.SpezPrmDamage.file());
    for (const FieldDamage& d : spezDamages(spez)) part.add(d.place, d.value, d.fault, d.reason);
    return part.summary();
}
}  // namespace

void readSpezPrmDamage(const IniFile& file, int indexProj, FieldReport& report) {
    StrictIni ini(file, report);
    TSpezPrmU07 u;
    TSpezPrmRV57 r;
    // A key given twice with other values, or the section again with other
    // lines: the project's load names them before the words are read.
    noteIniShapeDamage(file, kSpezPrm, report);
    readSpezPrm(ini, indexProj, u, r);
}

QStringList spezPrmDamagedKeys() { return damagedKeysOf(spezDamages(true)); }

QString spezPrmDamageText() { return sectionDamageText(true); }
QString prmVelmarDamageText() { return sectionDamageText(false); }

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
        // What the read of [Common] did not take stays untaken through a
        // project reset (the exit resets the project before it writes).
        fresh.CommonDamage = std::move(s.CommonDamage);
        fresh.CommonUnread = std::move(s.CommonUnread);
        s = std::move(fresh);
    },
    [] {
        const ProjectSettingsState& s = projectSettings();
        return s.PrmVelmarMonitor.empty() && s.PrmVelmarEdit.empty() && s.MassFileGrafPrm.empty() &&
               s.CurrIndexFile == 0 && s.NastrDamage.clean() && s.ProjectIniEncoding.isEmpty() &&
               s.SpezPrmDamage.clean() && !s.PrmVelmarRefused;
    }};
}  // namespace

}  // namespace movra
