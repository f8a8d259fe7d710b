// The event list file, the SCADA access file and the troubleshooting file of
// a console project.
#include <QFileInfo>
#include <QHash>

#include <algorithm>

#include "console/console_ini.h"
#include "console/console_routes.h"
#include "core/console_tables.h"
#include "core/shell_services.h"
#include "core/project_file.h"
#include "core/project_session.h"
#include "core/project_settings.h"
#include "platform/delphi_numerics.h"
#include "platform/dialogs.h"
#include "platform/ini_file.h"
#include "platform/main_sink.h"

namespace movra {

ConsoleIniHooks& consoleIniHooks() {
    static ConsoleIniHooks h;
    return h;
}

void ReadConsoleIni() {
    auto& pf = projectFileState();
    if (pf.ConsoleIniRead) return;
    ReadIniSPO();
    if (consoleIniHooks().readIniKonfigMapeReg) consoleIniHooks().readIniKonfigMapeReg();
    ReadIniTroublShuting();
    ReadIniTrend();
    ReadIniDostupASU();
    pf.ConsoleIniRead = true;
}

void installConsoleServices() {
    projectHooks().readConsoleData = [] {
        ReadConsoleIni();
        if (consoleIniHooks().prepareEventULng) consoleIniHooks().prepareEventULng();
        else PrepareEventULng();
    };
    // The built-in names of the console's extra, meter and graph parameters,
    // set when the main window starts and before any project is read.
    shellServices().InitConsoleDefaults = [] {
        InitNamesDopPrmSPO();
        InitNamesPrmGrn4();
        InitNamesPrmGrn6();
    };
}


namespace {

const QString kMissing = QStringLiteral("?");

bool parseInt(const QString& v, std::int32_t& out) { return v != kMissing && TryStrToInt(v, out); }

// A count that a well-formed file can hold: every row writes at least one key,
// so no section holds more rows than keys. The keys are counted once per file:
// counting them per row made reading quadratic.
bool countFits(std::int64_t count, std::int64_t limit, qsizetype keys) { return count <= limit && count <= keys; }

// The main window's progress, moved only when its percentage changes: a
// repaint per row would cost more than the reading.
class ThrottledProgress {
public:
    ThrottledProgress(QString text, std::int64_t maximum) : text_(std::move(text)), maximum_(std::max<std::int64_t>(maximum, 1)) {}
    void show(std::int64_t step) {
        const std::int64_t pct = step * 100 / maximum_;
        if (pct == last_) return;
        last_ = pct;
        mainSink().showProgress(text_, static_cast<int>(std::min<std::int64_t>(step, INT32_MAX)),
                                static_cast<int>(std::min<std::int64_t>(maximum_, INT32_MAX)));
    }

private:
    QString text_;
    std::int64_t maximum_;
    std::int64_t last_ = -1;
};

QString removeLineBreaks(QString s) {
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    return s;
}

QString num(std::int64_t v) { return QString::number(v); }
QString flag(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

bool parseUnsignedId(const QString& text, std::uint32_t& out) {
    std::int64_t wide = 0;
    if (!TryStrToInt64(text, wide) || wide < 0 || wide > 0xFFFFFFFFLL) return false;
    out = static_cast<std::uint32_t>(wide);
    return true;
}

namespace {

// What the last read of a console INI file left unloaded, and the writer's
// text of those sections as the tables stood after that read.
struct UnloadedRecord {
    QString path;
    QStringList sections;
    QHash<QString, QStringList> asLoaded;
};

QHash<QString, UnloadedRecord>& unloadedRecords() {
    static QHash<QString, UnloadedRecord> records;
    return records;
}

// Reset right after the console tables whose reading it describes.
const ProjectStateRegistrar kUnloadedUnit{"console.unloadedIniSections", session_order::ConsoleTables + 1,
                                          [] { unloadedRecords().clear(); },
                                          [] { return unloadedRecords().isEmpty(); }};

bool containsSection(const QStringList& list, const QString& section) {
    return list.contains(section, Qt::CaseInsensitive);
}

bool askReplaceUnloaded(const QString& path, const QStringList& sections) {
    QStringList names;
    for (const QString& s : sections) names << QLatin1Char('[') + s + QLatin1Char(']');
    const QString text =
        QStringLiteral(u"Файл %1 поврежден: секции %2 при чтении не загружены, а их данные с тех пор изменены.\r\n"
                       u"Заменить эти секции в файле данными редактора?\r\n"
                       u"«Нет» оставит их в файле такими, как они есть.")
            .arg(path, names.join(QStringLiteral(", ")));
    return dialogs().messageBox(text, QStringLiteral(u"Предупреждение"), mb::YesNo | mb::IconQuestion) == id::Yes;
}

}  // namespace

void clearUnloadedSections(const QString& suffix) {
    if (suffix.isEmpty()) unloadedRecords().clear();
    else unloadedRecords().remove(suffix);
}

void noteUnloadedSections(const QString& suffix, const QString& path, const QStringList& sections,
                          const ConsoleIniWrite& write) {
    UnloadedRecord r;
    r.path = path;
    r.sections = sections;
    IniFile asLoaded;
    write(asLoaded);
    for (const QString& s : sections) r.asLoaded.insert(s.toLower(), asLoaded.readSectionRaw(s));
    unloadedRecords().insert(suffix, std::move(r));
}

QStringList unloadedSections(const QString& suffix) { return unloadedRecords().value(suffix).sections; }

QStringList damagedConsoleIniFiles() {
    QStringList paths;
    for (const UnloadedRecord& r : std::as_const(unloadedRecords()))
        if (!r.sections.isEmpty()) paths << r.path;
    paths.sort();
    return paths;
}

bool saveConsoleIni(const QString& suffix, const QString& path, const QStringList& owned, const ConsoleIniWrite& write,
                    QString& error) {
    IniFile fresh;
    write(fresh);
    // The sections the last read did not load stay as the file has them,
    // unless the user changed their data and agrees to replace them.
    QStringList keep;
    const auto it = unloadedRecords().constFind(suffix);
    if (it != unloadedRecords().constEnd() && it->path == path) {
        QStringList changed;
        for (const QString& s : it->sections) {
            if (fresh.readSectionRaw(s) == it->asLoaded.value(s.toLower())) keep << s;
            else changed << s;
        }
        if (!changed.isEmpty() && !askReplaceUnloaded(path, changed)) keep += changed;
    }
    IniFile ini(path);
    for (const QString& s : owned)
        if (!containsSection(keep, s)) ini.eraseSection(s);
    for (const QString& s : fresh.sections())
        if (!containsSection(keep, s)) ini.writeSectionRaw(s, fresh.readSectionRaw(s));
    if (!ini.save()) {
        error = ini.errorString();
        return false;
    }
    // The sections written are the file's now; only the kept ones stay
    // unloaded. Looked up again: the question ran an event loop.
    const auto written = unloadedRecords().find(suffix);
    if (written != unloadedRecords().end() && written->path == path) {
        if (keep.isEmpty()) unloadedRecords().erase(written);
        else written->sections = keep;
    }
    return true;
}

void reportBadConsoleIni(const QString& path, const QString& section, const QString& key, const QString& value,
                         BadIniOutcome outcome) {
    const QString what = outcome == BadIniOutcome::NothingLoaded
                             ? QStringLiteral(u"Данные из файла не загружены.")
                             : QStringLiteral(u"Секция [%1] и следующие за ней не загружены.").arg(section);
    dialogs().messageBox(QStringLiteral(u"Файл %1 поврежден: значение %2=%3 в секции [%4] недопустимо. ")
                                 .arg(path, key, value, section) + what,
                         mainCaption(), mb::IconWarning);
}

// ---------------------------------------------------------------------------
// Fields of the event list, the SCADA access and the troubleshooting files

namespace {

// A value that no field of its key can hold: the file is bad.
struct BadValue {
    QString section;
    QString key;
    QString value;
};

// The keys of one section. A missing key or a text that is not a number
// leaves the field's value; a number outside the field's range makes the
// file bad (BadValue), as a count beyond what the file holds does.
class SectionReader {
public:
    SectionReader(const IniFile& ini, QString section) : ini_(ini), sec_(std::move(section)) {}
    QString str(const QString& key) const { return ini_.readString(sec_, key, kMissing); }
    [[noreturn]] void bad(const QString& key) const { throw BadValue{sec_, key, str(key)}; }
    std::int64_t number(const QString& key, std::int64_t lo, std::int64_t hi, std::int64_t def) const {
        const QString v = str(key);
        std::int64_t x = 0;
        if (v == kMissing || !TryStrToInt64(v, x)) return def;
        if (x < lo || x > hi) bad(key);
        return x;
    }
    template <class T>
    void field(const QString& key, T& out, std::int64_t lo, std::int64_t hi) const {
        out = static_cast<T>(number(key, lo, hi, static_cast<std::int64_t>(out)));
    }
    bool flag(const QString& key) const {
        std::int32_t b = 0;
        return parseInt(str(key), b) && b == 1;
    }
    qsizetype keys() const { return ini_.readSection(sec_).size(); }
    const QString& section() const { return sec_; }

private:
    const IniFile& ini_;
    QString sec_;
};

// A u32 as the files write it (unsigned decimal; a negative one from an old
// file as its 32-bit pattern).
constexpr std::int64_t kU32Lo = INT32_MIN;
constexpr std::int64_t kU32Hi = 0xFFFFFFFFLL;

const QString kTrendSuffix = QStringLiteral("_Trend.ini");
const QString kAsuSuffix = QStringLiteral("Dostup_ASU.ini");
const QString kTroublSuffix = QStringLiteral("TroublShuting.ini");

// Reports a bad file and notes the sections its read left unloaded: the bad
// one and those read after it (`sections` in read order).
void fileIsBad(const QString& suffix, const QString& path, const BadValue& bad, const QStringList& sections,
               const ConsoleIniWrite& write) {
    const qsizetype from = std::max<qsizetype>(sections.indexOf(bad.section), 0);
    reportBadConsoleIni(path, bad.section, bad.key, bad.value,
                        from == 0 ? BadIniOutcome::NothingLoaded : BadIniOutcome::SectionAndRestSkipped);
    noteUnloadedSections(suffix, path, sections.mid(from), write);
}

}  // namespace

// ---------------------------------------------------------------------------
// <project>_Trend.ini

namespace {

const QStringList kTrendSections = {QStringLiteral("MassTrend_type"), QStringLiteral("FiltrMexSPO")};

void writeTrend(IniFile& ini, const IniSaveProgress& progress) {
    const QString caption = QStringLiteral(u"Сохранение Ини файла Trend.ini");
    const auto& t = consoleTables();
    const QString sec = QStringLiteral("MassTrend_type");
    const auto& list = t.MassTrend_type;
    ini.writeString(sec, QStringLiteral("count"), num(static_cast<std::int64_t>(list.size())));
    for (std::size_t i = 0; i < list.size(); ++i) {
        const TTrend_type& e = list[i];
        const QString n = QString::number(i);
        const QString label = QStringLiteral(u"Сохранение массива трендов ") + num(static_cast<std::int64_t>(list.size() - i)) +
                              QStringLiteral(" - ") + e.Name;
        if (progress) progress(caption, label, QString(), 0);
        ini.writeString(sec, QStringLiteral("ID") + n, num(e.ID));
        ini.writeString(sec, QStringLiteral("nGr") + n, num(e.nGr));
        ini.writeString(sec, QStringLiteral("InGr") + n, num(e.InGr));
        ini.writeString(sec, QStringLiteral("Typ") + n, num(e.Typ));
        ini.writeString(sec, QStringLiteral("TypIndEvent") + n, num(e.TypIndEvent));
        ini.writeString(sec, QStringLiteral("MaskFiltr") + n, num(e.MaskFiltr));
        // The count always matches the parameters written.
        ini.writeString(sec, QStringLiteral("CountPrm") + n, num(static_cast<std::int64_t>(e.MassAdrPrm.size())));
        for (std::size_t j = 0; j < e.MassAdrPrm.size(); ++j) {
            const TPrm_type& p = e.MassAdrPrm[j];
            const QString base = QStringLiteral("MassAdrPrm") + n;
            const QString m = QString::number(j);
            ini.writeString(sec, base + QStringLiteral("Gr") + m, num(p.Gr));
            ini.writeString(sec, base + QStringLiteral("InGr") + m, num(p.InGr));
            ini.writeString(sec, base + QStringLiteral("ID") + m, num(p.ID));
            ini.writeString(sec, base + QStringLiteral("NamCool") + m, p.NamCool);
            if (progress) {
                const int pct = static_cast<int>(100 * static_cast<std::int64_t>(j) / static_cast<std::int64_t>(e.MassAdrPrm.size()));
                progress(caption, label, QString::number(pct) + QLatin1Char('%'), pct);
            }
        }
    }
    ini.writeString(QStringLiteral("FiltrMexSPO"), QStringLiteral("Value"), num(t.FiltrMexSPO));
}

}  // namespace

void ReadIniTrend() {
    auto& t = consoleTables();
    t.DMassTrend_type.clear();
    clearUnloadedSections(kTrendSuffix);
    const QString path = consoleIniPath(kTrendSuffix);
    if (path.isEmpty() || !QFileInfo::exists(path)) return;
    const IniFile ini(path);
    ini.noteLoaded();  // what it holds came from here: a later save asks if another program changed it
    const SectionReader r(ini, QStringLiteral("MassTrend_type"));
    const auto word = [&](const QString& key, std::uint16_t& field) {
        field = 0;
        r.field(key, field, 0, 65535);
    };

    int step = 1;
    int maximum = 20;
    mainSink().showProgress(QStringLiteral(u"Чтение данных настройки СПО Зуро 07"), step, maximum);

    try {
        const qsizetype keys = r.keys();
        std::int32_t count = 0;
        if (!parseInt(r.str(QStringLiteral("count")), count) || count < 0) count = 0;
        if (!countFits(count, 65536, keys)) r.bad(QStringLiteral("count"));
        std::vector<TTrend_type> list(static_cast<std::size_t>(count));
        // First pass: the parameter counts, to size the lists and the progress.
        // Each parameter writes keys of its own, so all events together cannot
        // claim more parameters than the section has keys.
        std::int64_t params = 0;
        for (int i = 0; i < count; ++i) {
            TTrend_type& e = list[static_cast<std::size_t>(i)];
            const QString key = QStringLiteral("CountPrm") + QString::number(i);
            word(key, e.CountPrm);
            params += e.CountPrm;
            if (params > keys) r.bad(key);
            maximum += e.CountPrm;
        }
        ThrottledProgress progress(QStringLiteral(u"Чтение данных настройки трендов СПО Зуро 07 "), maximum);
        for (int i = 0; i < count; ++i) {
            TTrend_type& e = list[static_cast<std::size_t>(i)];
            const QString n = QString::number(i);
            word(QStringLiteral("ID") + n, e.ID);
            word(QStringLiteral("nGr") + n, e.nGr);
            word(QStringLiteral("InGr") + n, e.InGr);
            word(QStringLiteral("Typ") + n, e.Typ);
            word(QStringLiteral("TypIndEvent") + n, e.TypIndEvent);
            word(QStringLiteral("MaskFiltr") + n, e.MaskFiltr);
            e.MassAdrPrm.assign(e.CountPrm, TPrm_type{});
            for (int j = 0; j < e.CountPrm; ++j) {
                progress.show(++step);
                TPrm_type& p = e.MassAdrPrm[static_cast<std::size_t>(j)];
                const QString base = QStringLiteral("MassAdrPrm") + n;
                const QString m = QString::number(j);
                word(base + QStringLiteral("Gr") + m, p.Gr);
                word(base + QStringLiteral("InGr") + m, p.InGr);
                r.field(base + QStringLiteral("ID") + m, p.ID, kU32Lo, kU32Hi);
                const QString col = r.str(base + QStringLiteral("NamCool") + m);
                if (col != kMissing) p.NamCool = col;
            }
        }
        t.DMassTrend_type = std::move(list);
        t.CountMassTrend = count;
        std::uint32_t mask = 0;
        SectionReader(ini, QStringLiteral("FiltrMexSPO")).field(QStringLiteral("Value"), mask, kU32Lo, kU32Hi);
        t.FiltrMexSPO = mask;
    } catch (const BadValue& bad) {
        fileIsBad(kTrendSuffix, path, bad, kTrendSections, [](IniFile& out) { writeTrend(out, {}); });
    }
}

bool SaveIniTrend(const IniSaveProgress& progress) {
    const QString path = consoleIniPath(kTrendSuffix);
    if (path.isEmpty()) return false;
    if (progress) progress(QStringLiteral(u"Сохранение Ини файла Trend.ini"), QString(), QString(), 0);
    QString error;
    if (saveConsoleIni(kTrendSuffix, path, kTrendSections, [&](IniFile& out) { writeTrend(out, progress); }, error))
        return true;
    dialogs().messageBox(error, mainCaption(), mb::IconError);
    return false;
}

// ---------------------------------------------------------------------------
// <project>Dostup_ASU.ini

namespace {

const QStringList kAsuSections = {QStringLiteral("DefaultASU")};

void writeDostupASU(IniFile& ini) {
    const TDefaultASU& a = consoleTables().DefaultASU;
    const QString sec = QStringLiteral("DefaultASU");
    ini.writeString(sec, QStringLiteral("CountTek"), num(a.CountTek));
    if (a.CountTek != 0)
        for (std::size_t i = 0; i < a.AdrPrmTek.size(); ++i) ini.writeString(sec, QStringLiteral("AdrPrmTek") + num(static_cast<std::int64_t>(i)), num(a.AdrPrmTek[i]));
    ini.writeString(sec, QStringLiteral("CountUst"), num(a.CountUst));
    if (a.CountUst != 0)
        for (std::size_t i = 0; i < a.AdrPrmUst.size(); ++i) ini.writeString(sec, QStringLiteral("AdrPrmUst") + num(static_cast<std::int64_t>(i)), num(a.AdrPrmUst[i]));
}

}  // namespace

void ReadIniDostupASU() {
    clearUnloadedSections(kAsuSuffix);
    const QString path = consoleIniPath(kAsuSuffix);
    if (path.isEmpty() || !QFileInfo::exists(path)) return;
    const IniFile ini(path);
    ini.noteLoaded();  // what it holds came from here: a later save asks if another program changed it
    const SectionReader r(ini, QStringLiteral("DefaultASU"));
    const qsizetype keys = r.keys();
    // A value outside 0..65535 does not fit its field: the file is bad.
    const auto word = [&](const QString& key) { return static_cast<std::uint16_t>(r.number(key, 0, 65535, 0)); };
    const auto list = [&](const char* countKey, const char* itemKey, std::uint16_t& count, std::vector<std::uint16_t>& codes) {
        count = word(QString::fromLatin1(countKey));
        if (!countFits(count, 65535, keys)) r.bad(QString::fromLatin1(countKey));
        codes.assign(count, 0);
        for (int i = 0; i < count; ++i) codes[static_cast<std::size_t>(i)] = word(QString::fromLatin1(itemKey) + QString::number(i));
    };
    try {
        TDefaultASU read;
        list("CountTek", "AdrPrmTek", read.CountTek, read.AdrPrmTek);
        list("CountUst", "AdrPrmUst", read.CountUst, read.AdrPrmUst);
        consoleTables().DefaultASU = std::move(read);
    } catch (const BadValue& bad) {
        fileIsBad(kAsuSuffix, path, bad, kAsuSections, writeDostupASU);
    }
}

bool SaveIniDostupASU(const IniSaveProgress& progress) {
    const QString path = consoleIniPath(kAsuSuffix);
    if (path.isEmpty()) return false;
    if (progress) progress(QStringLiteral(u"Сохранение Ини Dostup_ASU "), QString(), QString(), 0);
    // Written through a temporary file: a failed write leaves the old file whole.
    QString error;
    if (saveConsoleIni(kAsuSuffix, path, kAsuSections, writeDostupASU, error)) return true;
    dialogs().messageBox(QStringLiteral(u"Настройки Dostup_ASU не сохранены!"), QStringLiteral(u"Предупреждение"), mb::IconWarning);
    return false;
}

// ---------------------------------------------------------------------------
// <project>TroublShuting.ini

namespace {

struct WindKey {
    const char* name;
    std::int32_t TWindTr::*number;
    QString TWindTr::*text;
    bool TWindTr::*flag;
    // The range of a number: the console image keeps the lengths, the window
    // numbers and the transitions in 16-bit words.
    std::int64_t lo = INT32_MIN;
    std::int64_t hi = INT32_MAX;
};
constexpr std::int64_t kWordLo = 0;
constexpr std::int64_t kWordHi = 65535;
// The window keys in write order.
const WindKey kWindKeys[] = {
    {"countCharNameWind", &TWindTr::countCharNameWind, nullptr, nullptr, kWordLo, kWordHi},
    {"NameWind", nullptr, &TWindTr::NameWind, nullptr},
    {"countCharHelp", &TWindTr::countCharHelp, nullptr, nullptr, kWordLo, kWordHi},
    {"NameHelp", nullptr, &TWindTr::NameHelp, nullptr},
    {"countCharNameKnYes", &TWindTr::countCharNameKnYes, nullptr, nullptr, kWordLo, kWordHi},
    {"NameKnYes", nullptr, &TWindTr::NameKnYes, nullptr},
    {"countCharNameKnNot", &TWindTr::countCharNameKnNot, nullptr, nullptr, kWordLo, kWordHi},
    {"NameKnNot", nullptr, &TWindTr::NameKnNot, nullptr},
    {"countCharNameKnESC", &TWindTr::countCharNameKnESC, nullptr, nullptr, kWordLo, kWordHi},
    {"NameKnESC", nullptr, &TWindTr::NameKnESC, nullptr},
    {"NomWindYes", &TWindTr::NomWindYes, nullptr, nullptr, kWordLo, kWordHi},
    {"NomWindNot", &TWindTr::NomWindNot, nullptr, nullptr, kWordLo, kWordHi},
    {"WindEnd", nullptr, nullptr, &TWindTr::WindEnd},
    {"YesKnESC", nullptr, nullptr, &TWindTr::YesKnESC},
    {"YesNorm", nullptr, nullptr, &TWindTr::YesNorm},
    {"NomWindParent", &TWindTr::NomWindParent, nullptr, nullptr},
    {"IndWind", &TWindTr::IndWind, nullptr, nullptr, kWordLo, kWordHi},
    {"ColorBrush", &TWindTr::ColorBrush, nullptr, nullptr},
    {"ColorFont", &TWindTr::ColorFont, nullptr, nullptr},
};

const QStringList kTroublSections = {QStringLiteral("DlNameInt"), QStringLiteral("EventU")};

void writeTroublShuting(IniFile& ini, const IniSaveProgress& progress) {
    const QString caption = QStringLiteral(u"Сохранение Ини TroublShuting ");
    const auto& t = consoleTables();
    const QString lim = QStringLiteral("DlNameInt");
    ini.writeString(lim, QStringLiteral("DlNameWind"), num(t.DlNameWind));
    ini.writeString(lim, QStringLiteral("DlHelpWind"), num(t.DlHelpWind));
    ini.writeString(lim, QStringLiteral("DlNameKnWind"), num(t.DlNameKnWind));
    const QString sec = QStringLiteral("EventU");
    const auto n = static_cast<std::int64_t>(t.EventU.size());
    ini.writeString(sec, QStringLiteral("Count"), num(n));
    for (std::int64_t i = 0; i < n; ++i) {
        const TEventU& e = t.EventU[static_cast<std::size_t>(i)];
        const QString s = QString::number(i);
        ini.writeString(sec, QStringLiteral("Name") + s, e.Name);
        ini.writeString(sec, QStringLiteral("FlgMenu") + s, num(e.FlgMenu));
        ini.writeString(sec, QStringLiteral("Gr") + s, num(e.Gr));
        ini.writeString(sec, QStringLiteral("InGr") + s, num(e.InGr));
        ini.writeString(sec, QStringLiteral("AdrPrm") + s, num(e.AdrPrm));
        ini.writeString(sec, QStringLiteral("index") + s, num(e.index));
        ini.writeString(sec, QStringLiteral("Level") + s, num(e.Level));
        ini.writeString(sec, QStringLiteral("InMegGr") + s, flag(e.InMegGr));
        ini.writeString(sec, QStringLiteral("YesMarsh") + s, flag(e.YesMarsh));
        ini.writeString(sec, QStringLiteral("contWind") + s, num(e.contWind));
        for (std::size_t j = 0; j < e.MassWind.size() && static_cast<std::int64_t>(j) < e.contWind; ++j) {
            const TWindTr& w = e.MassWind[j];
            const QString base = s + QStringLiteral("MassWind") + QString::number(j);
            for (const WindKey& k : kWindKeys) {
                const QString key = base + QString::fromLatin1(k.name);
                if (k.number) ini.writeString(sec, key, num(w.*(k.number)));
                else if (k.text) ini.writeString(sec, key, removeLineBreaks(w.*(k.text)));
                else ini.writeString(sec, key, flag(w.*(k.flag)));
            }
        }
        if (progress) {
            const int pct = static_cast<int>(i * 100 / n);
            progress(caption, QStringLiteral(u"Сохранение маршрутов TroublS "), QString::number(pct) + QLatin1Char('%'), pct);
        }
    }
}

}  // namespace

void ReadIniTroublShuting() {
    auto& t = consoleTables();
    t.DlNameWind = 100;
    t.DlHelpWind = 400;
    t.DlNameKnWind = 20;
    clearUnloadedSections(kTroublSuffix);
    const QString path = consoleIniPath(kTroublSuffix);
    if (path.isEmpty() || !QFileInfo::exists(path)) return;
    const IniFile ini(path);
    ini.noteLoaded();  // what it holds came from here: a later save asks if another program changed it
    const SectionReader r(ini, QStringLiteral("EventU"));
    try {
        // The limits become the windows' text lengths, 16-bit words in the image.
        const SectionReader lim(ini, QStringLiteral("DlNameInt"));
        std::int32_t limits[3] = {t.DlNameWind, t.DlHelpWind, t.DlNameKnWind};
        lim.field(QStringLiteral("DlNameWind"), limits[0], kWordLo, kWordHi);
        lim.field(QStringLiteral("DlHelpWind"), limits[1], kWordLo, kWordHi);
        lim.field(QStringLiteral("DlNameKnWind"), limits[2], kWordLo, kWordHi);
        t.DlNameWind = limits[0];
        t.DlHelpWind = limits[1];
        t.DlNameKnWind = limits[2];

        const qsizetype keys = r.keys();
        std::int32_t count = 0;
        if (!parseInt(r.str(QStringLiteral("Count")), count) || count < 0) count = 0;
        if (!countFits(count, 1 << 20, keys)) r.bad(QStringLiteral("Count"));
        std::vector<TEventU> list(static_cast<std::size_t>(count));
        std::int64_t windows = 0;  // of all routes: each writes keys of its own
        for (int i = 0; i < count; ++i) {
            TEventU& e = list[static_cast<std::size_t>(i)];
            const QString n = QString::number(i);
            e.Name = r.str(QStringLiteral("Name") + n);  // "?" when missing, as stored
            e.Gr = e.InGr = 0;  // a missing group reads as 0
            r.field(QStringLiteral("FlgMenu") + n, e.FlgMenu, 0, 255);
            r.field(QStringLiteral("Gr") + n, e.Gr, INT32_MIN, INT32_MAX);
            r.field(QStringLiteral("InGr") + n, e.InGr, INT32_MIN, INT32_MAX);
            r.field(QStringLiteral("AdrPrm") + n, e.AdrPrm, 0, 65535);
            // The route's number and window count go into 16-bit words of the image.
            r.field(QStringLiteral("index") + n, e.index, 0, 65535);
            r.field(QStringLiteral("Level") + n, e.Level, 0, 65535);
            e.InMegGr = r.flag(QStringLiteral("InMegGr") + n);
            e.YesMarsh = r.flag(QStringLiteral("YesMarsh") + n);
            const QString windKey = QStringLiteral("contWind") + n;
            r.field(windKey, e.contWind, 0, 65535);
            windows += e.contWind;
            if (windows > keys) r.bad(windKey);
            e.MassWind.assign(static_cast<std::size_t>(e.contWind), TWindTr{});
            for (int j = 0; j < e.contWind; ++j) {
                TWindTr& w = e.MassWind[static_cast<std::size_t>(j)];
                w.countCharNameWind = t.DlNameWind;
                w.countCharHelp = t.DlHelpWind;
                w.countCharNameKnYes = w.countCharNameKnNot = w.countCharNameKnESC = t.DlNameKnWind;
                const QString base = n + QStringLiteral("MassWind") + QString::number(j);
                for (const WindKey& k : kWindKeys) {
                    const QString key = base + QString::fromLatin1(k.name);
                    if (k.number) r.field(key, w.*(k.number), k.lo, k.hi);
                    else if (k.text) w.*(k.text) = r.str(key);
                    // The Cancel button's flag is read back like the others, so
                    // a route keeps its Cancel buttons from one load to the next.
                    else w.*(k.flag) = r.flag(key);
                }
            }
        }
        // An alarm before any alarm word, or away from its word's address, is
        // nothing the program writes: the file is damaged, and neither the editor
        // nor the console image takes a route from it.
        if (const int bad = brokenEventUEntry(list); bad >= 0) {
            const bool afterWord =
                std::any_of(list.begin(), list.begin() + bad, [](const TEventU& e) { return e.InMegGr; });
            r.bad((afterWord ? QStringLiteral("AdrPrm") : QStringLiteral("InMegGr")) + QString::number(bad));
        }
        t.EventU = std::move(list);
    } catch (const BadValue& bad) {
        fileIsBad(kTroublSuffix, path, bad, kTroublSections, [](IniFile& out) { writeTroublShuting(out, {}); });
    }
}

bool SaveIniTroublShuting(const IniSaveProgress& progress) {
    const QString path = consoleIniPath(kTroublSuffix);
    if (path.isEmpty()) return false;
    if (progress) progress(QStringLiteral(u"Сохранение Ини TroublShuting "), QString(), QString(), 0);
    // Written through a temporary file: a failed write leaves the old file whole.
    QString error;
    if (saveConsoleIni(kTroublSuffix, path, kTroublSections,
                       [&](IniFile& out) { writeTroublShuting(out, progress); }, error))
        return true;
    dialogs().messageBox(QStringLiteral(u"Настройки TroublShuting не сохранены!"), QStringLiteral(u"Предупреждение"),
                         mb::IconWarning);
    return false;
}

HookList hookList(const ConsoleIniHooks& s) {
    return {
        requiredHook("readIniKonfigMapeReg", s.readIniKonfigMapeReg),
        optionalHook("prepareEventULng", s.prepareEventULng),  // unset runs PrepareEventULng()
    };
}

}  // namespace movra
