#include "params/regmap_model.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <numeric>

#include "console/console_ini.h"
#include "console/console_ini_reader.h"
#include "core/console_tables.h"
#include "core/key_decl.h"
#include "core/param_lookup.h"
#include "core/project_model.h"
#include "core/project_session.h"
#include "core/value_format.h"
#include "lang/lang_data.h"
#include "lang/lang_lookups.h"
#include "lang/lang_tables.h"
#include "lang/lang_value_format.h"
#include "online/microprog_start.h"
#include "params/regmap_detail.h"
#include "platform/delphi_numerics.h"
#include "platform/dialogs.h"
#include "platform/ini_file.h"
#include "platform/ini_keep.h"
#include "platform/strict_field.h"

namespace movra {

namespace {

const ProjectStateRegistrar kRegMapUnit{"params.registerMaps", session_order::RegisterMaps, [] { regMap().reset(); },
                                        [] { return regMap().MassStrTab.empty() && regMap().CountStrTab == 0; }};

// <project>KonfigMapeReg.ini: the tables' count, each table's name and
// entry count ("Mass_StrSum__Mass_Str<i>"), each entry's group and number in
// the group ("Mass_StrSum__Mass_Str<i>__SpisParam<j>").
// clang-format off
constexpr KeyDecl kRegMapKeys[] = {
    {"Mass_StrSum", "Cont_Str", KeyKind::Count},
    {"Mass_StrSum__Mass_Str", "Name",           KeyKind::Text},
    {"Mass_StrSum__Mass_Str", "Cont_SpisParam", KeyKind::Count},
    {"Mass_StrSum__Mass_Str:__SpisParam", "Gr",  KeyKind::Number, kFieldU16},
    {"Mass_StrSum__Mass_Str:__SpisParam", "NGr", KeyKind::Number, kFieldU16},
};
// clang-format on
constexpr KeyDeclFile kRegMapFile{"KonfigMapeReg.ini", kRegMapKeys};
const KeyDecl& mapKey(const char* section, const char* key) { return declaredKey(kRegMapFile, section, key); }
QString mapKeyText(const char* section, const char* key) { return QString::fromLatin1(mapKey(section, key).key); }

const QString kSum = QString::fromLatin1(mapKey("Mass_StrSum", "Cont_Str").section);

QString tableSection(std::size_t i) { return QStringLiteral("Mass_StrSum__Mass_Str") + QString::number(i); }
QString entrySection(std::size_t i, std::size_t j) {
    return tableSection(i) + QStringLiteral("__SpisParam") + QString::number(j);
}

const KeptIniKind kMapSuffix{QStringLiteral("KonfigMapeReg.ini")};
const QString kTablePrefix = QStringLiteral("Mass_StrSum__Mass_Str");

// Every table and entry has a section of its own, so no count exceeds the
// number of sections: a larger one is damage, and a hand-edited value cannot
// make the reader allocate without bound.
FieldRange sectionCount(const IniFile& ini) { return countRange(std::int64_t(ini.sections().size())); }

// The counts of a file together are bounded the same way: a file whose tables
// claim more entries than it has sections for would have the reader allocate
// (tables x entries) for a few lines of text. It is refused whole, with the
// reason; an empty text when the counts fit.
QString oversizedCounts(const IniFile& ini, std::int32_t tables, std::int32_t sections) {
    std::int64_t entries = 0;
    for (std::int32_t i = 0; i < tables; ++i) {
        std::int64_t m = 0;
        // A count that is not one was reported on its own.
        if (parseField(ini.readString(tableSection(std::size_t(i)), mapKeyText("Mass_StrSum__Mass_Str", "Cont_SpisParam"),
                                     QString()),
                       countRange(sections), m) == FieldFault::None)
            entries += m;
    }
    if (std::int64_t(tables) + entries <= sections) return {};
    return QStringLiteral(u"Файл карты регистров %1 не загружен: в нём объявлено таблиц %2 и записей %3, "
                          u"а разделов только %4. Файл повреждён или изменён вручную.")
        .arg(QDir::toNativeSeparators(ini.path()))
        .arg(tables)
        .arg(entries)
        .arg(sections);
}

// The sections of the map in a file: the count's and every table's and entry's.
bool isMapSection(const QString& s) {
    return s.compare(kSum, Qt::CaseInsensitive) == 0 || s.startsWith(kTablePrefix, Qt::CaseInsensitive);
}
QStringList mapSections(const IniFile& ini) {
    QStringList out;
    for (const QString& s : ini.sections())
        if (isMapSection(s)) out << s;
    return out;
}

// The writer of the map's sections from a list of tables. A group or number
// not read (-1) is not written: no value is made up for a reference to a
// parameter (the entry then stays damaged, and named).
void writeTables(IniFile& ini, const std::vector<TStr_tab>& tables, std::int32_t count,
                 regmap_detail::ProgressScope* ps) {
    ini.writeInteger(kSum, QStringLiteral("Cont_Str"), count);
    if (count <= 0) return;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const TStr_tab& t = tables[i];
        const QString sec = tableSection(i);
        ini.writeString(sec, QStringLiteral("Name"), t.NameTab);
        ini.writeInteger(sec, QStringLiteral("Cont_SpisParam"), int(t.SpisParam.size()));
        for (std::size_t j = 0; j < t.SpisParam.size(); ++j) {
            const QString es = entrySection(i, j);
            for (const auto& [key, v] : {std::pair{"Gr", t.SpisParam[j].Gr}, std::pair{"NGr", t.SpisParam[j].NGr}})
                if (v >= 0) ini.writeInteger(es, QString::fromLatin1(key), v);
        }
        if (ps) ps->step(QStringLiteral(u"Заполнение данных таблицы ") + t.NameTab, std::int64_t(i), count);
    }
}

// The writer of the map's sections from MassStrTab.
void writeMap(IniFile& ini, regmap_detail::ProgressScope* ps) {
    writeTables(ini, regMap().MassStrTab, regMap().CountStrTab, ps);
}

// What could be read of a damaged map (a value that is not one left out):
// what the replace command writes over its damaged sections.
struct MapSalvage {
    std::vector<TStr_tab> tables;
    std::int32_t count = 0;
};
MapSalvage& mapSalvage() {
    static MapSalvage m;
    return m;
}

void writeSalvage(IniFile& ini) { writeTables(ini, mapSalvage().tables, mapSalvage().count, nullptr); }

// The sections a report's damage stands in ("[Sec] key", "[Sec]"); a damage
// of no section (the file's shape) is the count's section's.
QStringList damagedSections(const FieldReport& report) {
    QStringList out;
    for (const FieldDamage& d : report.damages()) {
        QString sec = kSum;
        if (d.place.startsWith(QLatin1Char('['))) {
            const qsizetype close = d.place.indexOf(QLatin1Char(']'));
            if (close > 1) sec = d.place.mid(1, close - 1);
        }
        if (!out.contains(sec, Qt::CaseInsensitive)) out << sec;
    }
    return out;
}

// The report's damaged places for the replace command. An entry's group and
// number name its parameter: a value not read is never made up by it.
void noteMapDamagePlaces(const FieldReport& report) {
    QSet<QString> references;
    for (const FieldDamage& d : report.damages())
        if (d.place.endsWith(QLatin1String("] Gr"), Qt::CaseInsensitive) ||
            d.place.endsWith(QLatin1String("] NGr"), Qt::CaseInsensitive))
            references.insert(d.place);
    noteKeptIniDamagePlaces(kMapSuffix, report, references);
}

// A damaged file: nothing of the map is loaded (its tables hang together by
// their numbers), and its sections stay as they are on disk at the next save
// unless the user replaces the damaged ones, named by the report; the others
// are not reached, and are read again once those are mended.
void mapNotLoaded(const IniFile& ini, const FieldReport& report = {}) {
    const QStringList damaged = report.clean() ? mapSections(ini) : damagedSections(report);
    noteUnloadedSections(kMapSuffix, ini.path(), damaged, [](IniFile& out) { writeMap(out, nullptr); });
    noteMapDamagePlaces(report);
    QStringList rest;
    for (const QString& s : mapSections(ini))
        if (!damaged.contains(s, Qt::CaseInsensitive)) rest << s;
    noteKeptIniNotReached(kMapSuffix, rest);
}

// Whether every damage of a report stands in the section of an entry within
// its table's count: the tables and their counts were read, so the map loads
// with those entries kept (an entry past a count is hidden data, and the
// whole map stays unloaded).
bool damageInEntriesAlone(const FieldReport& report, const std::vector<TStr_tab>& tables) {
    if (report.clean()) return false;
    QSet<QString> entries;
    for (std::size_t i = 0; i < tables.size(); ++i)
        for (std::size_t j = 0; j < tables[i].SpisParam.size(); ++j) entries.insert(entrySection(i, j).toLower());
    for (const FieldDamage& d : report.damages()) {
        const qsizetype close = d.place.indexOf(QLatin1Char(']'));
        if (!d.place.startsWith(QLatin1Char('[')) || close < 2 || !entries.contains(d.place.mid(1, close - 1).toLower()))
            return false;
    }
    return true;
}

// A map loaded but for damaged entries: their sections stay as on disk (the
// replace command may write over the damaged lines of them, never a group or
// number it could not read); every other section is loaded.
void mapEntriesNotLoaded(const IniFile& ini, const FieldReport& report) {
    noteUnloadedSections(kMapSuffix, ini.path(), damagedSections(report), [](IniFile& out) { writeMap(out, nullptr); });
    noteMapDamagePlaces(report);
}

// A file of 0 bytes: a map of no tables (nothing in it to keep or refuse).
bool emptyMapFile(const IniFile& ini) {
    return ini.fileExisted() && ini.readStamp().exists && ini.readStamp().size == 0;
}

// A map file saved in UTF-8 or UTF-16 would give tables of mojibake names:
// it is refused whole like a damaged one (see refuseForeignConsoleIni).
bool mapInForeignEncoding(const IniFile& ini, QString* text = nullptr) {
    return refuseForeignConsoleIni(ini, kMapSuffix, mapSections(ini), [](IniFile& out) { writeMap(out, nullptr); },
                                   text);
}

// The table count: a file without the map's section has none; in the section
// the writer always writes it.
void readTableCount(StrictIni& strict, std::int32_t& n) {
    const IniFile& ini = strict.ini();
    if (ini.sectionExists(kSum)) strict.required(kSum, mapKeyText("Mass_StrSum", "Cont_Str"), sectionCount(ini), n);
}

// What the program's writer never leaves: a table or an entry section past
// its count (hidden by the read, erased by the next save), and a line of the
// map that is not "key=value" or is cut. Noted; nothing of the file is loaded
// then. Entries are looked at for the first `tables` tables when `entries`.
void noteMapShape(const IniFile& ini, std::int32_t tables, bool entries, FieldReport& report) {
    for (const QString& sec : mapSections(ini)) {
        noteIniLineDamage(ini, sec, report);
        // The keys each kind of section has; another is read by no one.
        const bool sum = sec.compare(kSum, Qt::CaseInsensitive) == 0;
        const bool entry = !sum && sec.contains(QLatin1String("__SpisParam"), Qt::CaseInsensitive);
        const QStringList known = declaredKeys(kRegMapFile, sum     ? "Mass_StrSum"
                                                            : entry ? "Mass_StrSum__Mass_Str:__SpisParam"
                                                                    : "Mass_StrSum__Mass_Str");
        QStringList strangers;
        ini.forEachKey(sec, [&](QStringView k, qsizetype) {
            if (!known.contains(k.toString(), Qt::CaseInsensitive) && !strangers.contains(k.toString(), Qt::CaseInsensitive))
                strangers << k.toString();
        });
        for (const QString& k : strangers)
            report.invalid(StrictIni::place(sec, k), ini.readString(sec, k, QString()),
                           QStringLiteral(u"ключ не из этой секции: не прочитан"));
    }
    if (ini.sectionExists(tableSection(std::size_t(std::max(tables, 0)))))
        report.invalid(QStringLiteral("[%1]").arg(tableSection(std::size_t(std::max(tables, 0)))), QString(),
                       QStringLiteral(u"таблица за пределами счетчика Cont_Str = %1").arg(tables));
    if (!entries) return;
    for (std::int32_t i = 0; i < tables; ++i) {
        std::int64_t m = 0;
        const QString sec = tableSection(std::size_t(i));
        if (parseField(ini.readString(sec, mapKeyText("Mass_StrSum__Mass_Str", "Cont_SpisParam"), QString()), kFieldU16,
                       m) != FieldFault::None)
            continue;
        if (ini.sectionExists(entrySection(std::size_t(i), std::size_t(m))))
            report.invalid(QStringLiteral("[%1]").arg(entrySection(std::size_t(i), std::size_t(m))), QString(),
                           QStringLiteral(u"запись за пределами счетчика [%1] Cont_SpisParam = %2").arg(sec).arg(m));
    }
}

// Whether the table count stands: its own section is not damaged (the
// damage may be an entry's or a table's alone).
bool tableCountRead(const FieldReport& report) {
    for (const FieldDamage& d : report.damages())
        if (!d.place.startsWith(QLatin1Char('[')) ||
            d.place.startsWith(QStringLiteral("[%1]").arg(kSum), Qt::CaseInsensitive))
            return false;
    return true;
}

// The tables and their entries as the file holds them, every value checked
// (the counts bounded by oversizedCounts first).
// With `salvage` (what a damaged map holds, for its replacement), a table
// whose entry count is not one has the entries the file holds in a row.
std::vector<TStr_tab> readTables(StrictIni& strict, std::int32_t n, bool salvage = false) {
    const IniFile& ini = strict.ini();
    std::vector<TStr_tab> tables(std::size_t(std::max(n, 0)));
    for (std::size_t i = 0; i < tables.size(); ++i) {
        TStr_tab& t = tables[i];
        const QString sec = tableSection(i);
        strict.requiredString(sec, mapKeyText("Mass_StrSum__Mass_Str", "Name"), t.NameTab);
        std::int32_t m = 0;
        std::int32_t held = 0;  // the entries the file holds in a row
        while (ini.sectionExists(entrySection(i, std::size_t(held)))) ++held;
        const QString countKey = mapKeyText("Mass_StrSum__Mass_Str", "Cont_SpisParam");
        if (!strict.required(sec, countKey, sectionCount(ini), m)) {
            if (!salvage) continue;
            m = held;
        } else if (m > held) {
            // A count above the entries: they are the data, and what a
            // replacement writes the count of; none is made up.
            strict.report().invalid(StrictIni::place(sec, countKey), QString::number(m),
                                    QStringLiteral(u"счетчик не совпадает с записями: в файле их подряд %1").arg(held));
            m = held;
        }
        t.SpisParam.resize(std::size_t(m));
        for (std::size_t j = 0; j < t.SpisParam.size(); ++j) {
            TSpisParam& e = t.SpisParam[j];
            const QString es = entrySection(i, j);
            e.Gr = e.NGr = -1;
            for (const auto& [key, field] : {std::pair{"Gr", &e.Gr}, std::pair{"NGr", &e.NGr}}) {
                const KeyDecl& k = mapKey("Mass_StrSum__Mass_Str:__SpisParam", key);
                strict.required(es, QString::fromLatin1(k.key), k.range, *field);
            }
        }
    }
    return tables;
}

QString damagedMapText(const QString& path, const FieldReport& report) {
    return QStringLiteral(u"Файл карты регистров %1 поврежден и не загружен:\n%2\nФайл сохранится таким, как он есть.")
        .arg(QDir::toNativeSeparators(path), report.summary());
}

const TSpisParam* entryAt(int table, int entry) {
    const auto& tabs = regMap().MassStrTab;
    if (table < 0 || std::size_t(table) >= tabs.size()) return nullptr;
    const auto& list = tabs[std::size_t(table)].SpisParam;
    if (entry < 0 || std::size_t(entry) >= list.size()) return nullptr;
    return &list[std::size_t(entry)];
}

// The entry's parameter, or nullptr (index checked against the table).
const TParam* paramOf(int table, int entry, int* index = nullptr) {
    const TSpisParam* e = entryAt(table, entry);
    const auto& tbl = model().TblParam;
    if (!e || e->IndexPrm < 0 || std::size_t(e->IndexPrm) >= tbl.size()) return nullptr;
    if (index) *index = e->IndexPrm;
    return &tbl[std::size_t(e->IndexPrm)];
}

QString limitText(int table, int entry, ParamWord field) {
    int i = -1;
    const TParam* p = paramOf(table, entry, &i);
    if (!p) return QString();
    const int frmt = flgFormat(p->FLGPRM);
    if (frmt == NtxtFrmt) return QString::number(p->*field);
    const auto& tbl = model().TblParam;
    const std::uint16_t hi = std::size_t(i) + 1 < tbl.size() ? tbl[std::size_t(i) + 1].*field : 0;
    QString text;
    PrmValueToStr(text, p->*field, hi, i, p->Kind.contains(QLatin1String("UST")));
    if (frmt == Hex16Frmt || frmt == Hex32Frmt) {
        const qsizetype d = text.indexOf(QLatin1Char('$'));
        if (d >= 0) text.remove(d, 1);
        text.prepend(QLatin1String("0x"));
    }
    return text;
}

}  // namespace

RegMapState& regMap() {
    static RegMapState s;
    return s;
}

std::vector<QString>& StrTabNamesBase() { return langTables().NameStrTabW; }

QString KonfigMapeRegKind() { return kMapSuffix; }

QString KonfigMapeRegPath() { return consoleIniPath(QStringLiteral("KonfigMapeReg.ini")); }

namespace regmap_detail {

ProgressScope::ProgressScope(ReadProgressView* v, const QString& caption) : view(v) {
    if (view) view->begin(caption);
}
ProgressScope::~ProgressScope() {
    if (view) view->end();
}
void ProgressScope::step(const QString& text, std::int64_t done, std::int64_t total) {
    if (!view) return;
    const int pct = total > 0 ? int(done * 100 / total) : 0;
    // Only a changed text or percentage repaints: the loops step per row.
    if (pct == lastPct && text == lastText) return;
    lastPct = pct;
    lastText = text;
    view->step(text, pct);
}

const TListLang* language(int langIndex) {
    const auto& ll = langTables().ListLang;
    return langIndex >= 0 && std::size_t(langIndex) < ll.size() ? &ll[std::size_t(langIndex)] : nullptr;
}

const TParamUni* langParam(const TListLang* lang, int index) {
    if (!lang || index < 0 || std::size_t(index) >= lang->PrmUni.size()) return nullptr;
    return &lang->PrmUni[std::size_t(index)];
}

QString baseUnitText(int unit) {
    const auto& u = model().TblEdIzm;
    return unit >= 0 && std::size_t(unit) < u.size() ? u[std::size_t(unit)].Text : QString();
}

QString langUnitText(const TListLang& lang, int unit) {
    return unit >= 0 && std::size_t(unit) < lang.EdIzmText.size() ? lang.EdIzmText[std::size_t(unit)] : QString();
}

ListCounts::ListCounts(const TListLang* lang) {
    const auto& lists = lang ? lang->ListTextUni.MListUni : langTables().ListText.MListUni;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        first_.add(lists[i].Name, int(i));
        counts_.push_back(int(lists[i].Texts.size()));
    }
}
int ListCounts::count(const QString& name) const {
    const int i = first_.find(name);
    return i < 0 ? 0 : counts_[std::size_t(i)];
}

void fillValueTexts(TSpisParam& e, int langIndex, const TListLang* lang, const ListCounts& counts,
                    const QString& listName) {
    e.CountText = 0;
    e.MassText.clear();
    if (e.Frmt != NtxtFrmt) {
        e.CountText = 1;
        e.MassText.assign(1, QString());
        return;
    }
    e.CountText = counts.count(listName);
    e.MassText.assign(std::size_t(std::max(0, e.CountText)), QString());
    if (lang) FillListTextsLang(e.MassText, langIndex, e.IndexPrm, e.CountText);
    else FillListTexts(e.MassText, e.IndexPrm, e.CountText);
}

}  // namespace regmap_detail

using namespace regmap_detail;

bool SaveKonfigMapeReg(ReadProgressView* progress, QString* failure, const QString& saveTo) {
    ProgressScope ps(progress, QStringLiteral(u"Сохранение Ини файла"));
    const QString path = saveTo.isEmpty() ? KonfigMapeRegPath() : saveTo;
    RegMapState& s = regMap();
    // A project without the file gets one as soon as it has a table to keep;
    // with nothing to keep, no file is made.
    if (path.isEmpty() || (!QFileInfo::exists(path) && s.MassStrTab.empty() && s.CountStrTab <= 0)) return false;
    // Through the console files' saving path: the tables of a longer earlier
    // save are erased, what the last read could not load is kept as it is on
    // disk (or replaced after a question naming it), and a failed write
    // leaves the old file whole.
    QString error;
    if (saveConsoleIni(kMapSuffix, path, {kSum}, [&](IniFile& out) { writeMap(out, &ps); }, error, isMapSection))
        return true;
    if (failure) {
        *failure = error.isEmpty() ? QStringLiteral(u"запись не выполнена") : error;
        return false;
    }
    dialogs().messageBox(consoleIniNotSavedText(QStringLiteral(u"Настройки карты регистров не сохранены!"), path, error),
                         QStringLiteral(u"Предупреждение"), mb::IconWarning);
    return false;
}

void ReadIniKonfigMapeReg() {
    clearUnloadedSections(kMapSuffix);
    const QString path = KonfigMapeRegPath();
    if (path.isEmpty() || noteIfAbsent(path)) return;
    const IniFile ini(path);
    ini.noteLoaded();  // what it holds came from here: a later save asks if another program changed it
    auto& names = StrTabNamesBase();
    names.clear();
    regMap().CountStrTab = 0;
    if (emptyMapFile(ini)) {
        noteUnloadedSections(kMapSuffix, path, {}, [](IniFile& out) { writeMap(out, nullptr); });
        return;
    }
    if (mapInForeignEncoding(ini)) return;
    FieldReport report(path);
    StrictIni strict(ini, report);
    std::int32_t n = 0;
    readTableCount(strict, n);
    // The build takes the map as the builder does: every entry's values too,
    // so a map the builder refuses never builds.
    QString oversized;
    if (report.clean()) oversized = oversizedCounts(ini, n, std::int32_t(ini.sections().size()));
    if (!oversized.isEmpty()) report.invalid(QStringLiteral("[%1]").arg(kSum), QString(), oversized);
    if (report.clean()) noteMapShape(ini, n, true, report);
    // Every damage is named, not the first found: the tables are read
    // whenever their count was, past a damaged line elsewhere too.
    std::vector<QString> read;
    if (oversized.isEmpty() && tableCountRead(report))
        for (TStr_tab& t : readTables(strict, n)) read.push_back(std::move(t.NameTab));
    if (!report.clean()) {
        // Reported once here; the build stops on it and the builder keeps the file.
        dialogs().messageBox(damagedMapText(path, report), mainCaption(), mb::IconWarning);
        mapNotLoaded(ini, report);
        return;
    }
    names = std::move(read);
    regMap().CountStrTab = n;
}

KeptIniWrite KonfigMapeRegSalvageWriter() { return writeSalvage; }

void installRegMapIniHook() { consoleIniHooks().readIniKonfigMapeReg = [] { ReadIniKonfigMapeReg(); }; }

bool LoadKonfigMapeReg(int langIndex, ReadProgressView* progress) {
    RegMapState& s = regMap();
    s.MassStrTab.clear();
    s.CountStrTab = 0;
    s.loadRefused.clear();
    s.loadDamagedEntries.clear();
    s.loadNotes.clear();
    clearUnloadedSections(kMapSuffix);
    const QString path = KonfigMapeRegPath();
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        const IniFile ini(path);
        ini.noteLoaded();  // what it holds came from here: a later save asks if another program changed it
        mapSalvage() = {};
        if (emptyMapFile(ini)) {
            noteUnloadedSections(kMapSuffix, path, {}, [](IniFile& out) { writeMap(out, nullptr); });
            return true;
        }
        if (mapInForeignEncoding(ini, &s.loadRefused)) return false;
        const auto sections = std::int32_t(ini.sections().size());
        FieldReport report(path);
        StrictIni strict(ini, report);
        std::int32_t n = 0;
        readTableCount(strict, n);
        if (report.clean()) s.loadRefused = oversizedCounts(ini, n, sections);
        if (report.clean() && s.loadRefused.isEmpty()) noteMapShape(ini, n, true, report);
        if (!s.loadRefused.isEmpty()) {
            FieldReport counts(path);
            counts.invalid(QStringLiteral("[%1]").arg(kSum), QString(), s.loadRefused);
            mapNotLoaded(ini, counts);
            return false;
        }
        const bool countRead = tableCountRead(report);
        std::vector<TStr_tab> tables = readTables(strict, countRead ? n : 0);
        if (countRead && damageInEntriesAlone(report, tables)) {
            // One damaged entry locks itself alone: the other tables are
            // edited and saved, and the entry's bytes stay.
            mapSalvage() = {tables, n};
            s.MassStrTab = std::move(tables);
            s.CountStrTab = n;
            s.loadDamagedEntries = report.summary();
            mapEntriesNotLoaded(ini, report);
        } else if (!report.clean()) {
            // Nothing of a damaged file is offered as an edit, and the file is
            // never rewritten from what could be read of it unless the user
            // replaces its damaged sections by exactly that.
            s.loadRefused = damagedMapText(path, report);
            // The tables the file holds in a row stand for a count that is
            // not one.
            if (!countRead) {
                n = 0;
                while (ini.sectionExists(tableSection(std::size_t(n)))) ++n;
            }
            FieldReport scratch(path);
            StrictIni lenient(ini, scratch);
            tables = readTables(lenient, n, true);
            mapSalvage() = {std::move(tables), n};
            mapNotLoaded(ini, report);
            return false;
        } else {
            s.MassStrTab = std::move(tables);
            s.CountStrTab = n;
            noteUnloadedSections(kMapSuffix, path, {}, [](IniFile& out) { writeMap(out, nullptr); });
        }
    }
    DecodeKonfigMapeReg(langIndex, progress);
    // An entry whose parameter the netlist no longer has is kept as the file
    // has it, and named.
    for (std::size_t i = 0; i < s.MassStrTab.size(); ++i)
        for (std::size_t j = 0; j < s.MassStrTab[i].SpisParam.size(); ++j) {
            const TSpisParam& e = s.MassStrTab[i].SpisParam[j];
            // A damaged entry is named by the damage notice.
            if (e.IndexPrm < 0 && e.Gr >= 0 && e.NGr >= 0)
                s.loadNotes << QStringLiteral(u"Таблица «%1», запись %2: параметра %3.%4 нет в проекте")
                                   .arg(s.MassStrTab[i].NameTab)
                                   .arg(j + 1)
                                   .arg(e.Gr)
                                   .arg(e.NGr);
        }
    return true;
}

void DecodeKonfigMapeReg(int langIndex, ReadProgressView* progress) {
    RegMapState& s = regMap();
    std::int64_t total = 0;
    for (const TStr_tab& t : s.MassStrTab) total += std::int64_t(t.SpisParam.size());
    ProgressScope ps(progress, QStringLiteral(u"Расшифровка Ини файла и заполнение данных системы параметров"));
    const auto& tbl = model().TblParam;
    const ParamIndexSnapshot index(tbl);
    const TListLang* lang = language(langIndex);
    const ListCounts counts(lang);
    std::int64_t done = 0;
    try {
        for (TStr_tab& t : s.MassStrTab) {
            for (TSpisParam& e : t.SpisParam) {
                TSpisParam fresh;
                fresh.Gr = e.Gr;
                fresh.NGr = e.NGr;
                fresh.IndexPrm = index.indexGrNum(e.Gr, e.NGr);
                e = std::move(fresh);
                if (e.IndexPrm < 0) continue;
                const TParam& p = tbl[std::size_t(e.IndexPrm)];
                const TParamUni* u = langParam(lang, e.IndexPrm);
                e.AdrReg = prmCode(p.IDGR, p.IDPRM);
                e.YesWr = p.Kind.contains(QLatin1String("TEK")) ? 0 : 1;
                e.YesFill = 1;
                e.YesUst = e.YesWr;
                e.TextPrm = lang ? (u ? u->FullName : QString()) : p.FullName;
                e.NamePrm = p.Name;
                e.MinPrm = float(p.LOWLIM);
                e.MaxPrm = float(p.HIGHLIM);
                e.DefVal = float(p.DEFAULTSET);
                e.Frmt = std::uint8_t(flgFormat(p.FLGPRM));
                e.Stepen = std::uint8_t(flgDecimals(p.FLGPRM));
                e.NameFrmt = GetFrmtNamePrm(tbl, e.IndexPrm);
                e.EdIzm = lang ? langUnitText(*lang, p.UNITRAZM) : baseUnitText(p.UNITRAZM);
                e.NameText = p.TextNet;
                fillValueTexts(e, langIndex, lang, counts, lang ? (u ? u->TextNet : QString()) : e.NameText);
                e.HelpPrm = lang ? (u ? u->OFSHLP : QString()) : p.OFSHLP;
                e.YesIs = 1;
                e.YesSel = 0;
                e.Rezerv = 0;
                ps.step(QStringLiteral(u"Заполнение данных таблицы ") + t.NameTab, done, total);
                ++done;
            }
        }
    } catch (...) {
        // Decoding ends quietly; the entries not reached keep what the load gave them.
    }
}

void SortStrTab() {
    for (TStr_tab& t : regMap().MassStrTab)
        std::stable_sort(t.SpisParam.begin(), t.SpisParam.end(),
                         [](const TSpisParam& a, const TSpisParam& b) { return a.AdrReg < b.AdrReg; });
}

bool SpisParamExists(int table, int group, int number) {
    const auto& tabs = regMap().MassStrTab;
    if (table < 0 || std::size_t(table) >= tabs.size()) return false;
    for (const TSpisParam& e : tabs[std::size_t(table)].SpisParam)
        if (e.Gr == group && e.NGr == number) return true;
    return false;
}

void DeleteSpisParam(int table, int entry) {
    if (!entryAt(table, entry)) return;
    auto& list = regMap().MassStrTab[std::size_t(table)].SpisParam;
    list.erase(list.begin() + entry);
}

bool IsVarLimitKart(int table, int entry) {
    const TParam* p = paramOf(table, entry);
    return p && p->Kind.contains(QLatin1String("UST")) && flgVarLimits(p->FLGPRM);
}

bool IsVarUnitKart(int table, int entry) {
    const TParam* p = paramOf(table, entry);
    return p && flgVarPowUnit(p->FLGPRM);
}

QString GetMinTextKart(int table, int entry) { return limitText(table, entry, &TParam::LOWLIM); }
QString GetMaxTextKart(int table, int entry) { return limitText(table, entry, &TParam::HIGHLIM); }

int GetListMinKart(int table, int entry) {
    const TParam* p = paramOf(table, entry);
    return p && flgFormat(p->FLGPRM) == NtxtFrmt ? int(p->LOWLIM) : 0;
}

int GetListMaxKart(int table, int entry) {
    const TParam* p = paramOf(table, entry);
    return p && flgFormat(p->FLGPRM) == NtxtFrmt ? int(p->HIGHLIM) : 0;
}

int GetEditTypeKart(int table, int entry) {
    const TParam* p = paramOf(table, entry);
    return p ? flgEditType(p->FLGPRM) : 0;
}

QString GetBaseNameKart(int table, int entry) {
    const TParam* p = paramOf(table, entry);
    if (!p) return QString();
    const int b = flgBase(p->FLGPRM);
    const ProjectModel& m = model();
    if (b < 1 || std::size_t(b) > m.BaseNames.size() || b > BaseSlotCount) return QString();
    return m.MassBaseSpo[std::size_t(b - 1)].Name;
}

bool IsBasePrmKart(int table, int entry) {
    const TParam* p = paramOf(table, entry);
    if (!p) return false;
    for (const TBaseSpo_type& b : model().MassBaseSpo)
        if (b.Gr == p->IDGR && b.Num == p->IDPRM) return true;
    return false;
}

QString EditTypeText(int editType) {
    if (editType < 0 || editType > 2) return QString();
    return DopInfDefault()[std::size_t(41 + editType)];
}

QString EditTypeTextLang(int editType, int langIndex) {
    const TListLang* lang = language(langIndex);
    if (!lang) return EditTypeText(editType);
    if (editType < 0 || editType > 2) return QString();
    return lang->DopInf[std::size_t(41 + editType)];
}

int CountListTexts(const QString& listName) {
    for (const TText& t : langTables().ListText.MListUni)
        if (t.Name == listName) return int(t.Texts.size());
    return 0;
}

int CountListTextsLang(int langIndex, const QString& listName) {
    const TListLang* lang = language(langIndex);
    if (!lang) return 0;
    for (const TTextUni& t : lang->ListTextUni.MListUni)
        if (t.Name == listName) return int(t.Texts.size());
    return 0;
}

void FillListTexts(std::vector<QString>& texts, int paramIndex, int n) {
    const std::size_t k = std::min(texts.size(), std::size_t(std::max(n, 0)));
    for (std::size_t v = 0; v < k; ++v) PrmValueToStr(texts[v], std::uint16_t(v), 0, paramIndex, false);
}

void FillListTextsLang(std::vector<QString>& texts, int langIndex, int paramIndex, int n) {
    const std::size_t k = std::min(texts.size(), std::size_t(std::max(n, 0)));
    for (std::size_t v = 0; v < k; ++v) PrmValueToStrLang(texts[v], langIndex, std::uint16_t(v), 0, paramIndex, false);
}

}  // namespace movra
