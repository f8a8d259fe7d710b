#include "console/console_events.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QFileInfo>
#include <QStringList>

#include "compiler/netlist_events.h"
#include "console/console_workbooks.h"
#include "core/console_tables.h"
#include "core/param_lookup.h"
#include "core/project_model.h"
#include "lang/lang_tables.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"
#include "platform/text_trim.h"

namespace movra {

namespace {

constexpr const char16_t* kTrendKindNames[kTrendKinds] = {
    u"Авария", u"Редактирование", u"Пользовательский", u"Пуск", u"Стоп", u"Вкл.питания", u"Выкл.питания", u"Событие",
    u"Событие+Prm", u"Ток", u"Напряжение", u"ТМС", u"Электроэнергия", u"Авария+Prm", u"Зима/лето"};
constexpr const char16_t* kRashKindNames[] = {u"Not", u"Событие", u"Редактирование", u"Событие+Prm",
                                              u"Пользовательский"};

struct FiltrDefault {
    const char16_t* name;
    std::initializer_list<int> kinds;
};

void showError(const QString& text, const QString& caption) { dialogs().messageBox(text, caption, mb::IconError); }

std::uint16_t word16(std::int64_t v) {
    if (v < 0 || v > 65535) throw std::out_of_range("16-bit field");
    return static_cast<std::uint16_t>(v);
}

}  // namespace

QString NameTypeTrend(int kind) {
    return kind >= 0 && kind < kTrendKinds ? QString::fromUtf16(kTrendKindNames[kind]) : QString();
}

QString NameTypeRash(int kind) {
    return kind >= 0 && kind < 5 ? QString::fromUtf16(kRashKindNames[kind]) : QString();
}

std::uint16_t FiltrMask(int kind) {
    if (kind < 0 || kind >= kFiltrChecks) return 0;
    std::uint16_t mask = 0;
    const auto& f = consoleTables().FiltrTrend;
    for (int i = 0; i < kFiltrCount; ++i)
        if (f[i].CheckFiltr[kind]) mask |= static_cast<std::uint16_t>(1u << i);
    return mask;
}

void SetFiltrDefault() {
    static const FiltrDefault defaults[kFiltrCount] = {
        {u"Пуск", {3, 5}},      {u"Стоп", {4, 6}},        {u"Запись", {1}},       {u"Останов", {0, 13}},
        {u"Напряжение", {10}},  {u"Телеметрия", {11}},    {u"Токи", {9}},         {u"Сообщение", {7, 8, 14}},
        {u"Пользователь", {2}}, {u"Электроенергия", {12}},
    };
    auto& f = consoleTables().FiltrTrend;
    for (int i = 0; i < kFiltrCount; ++i) {
        f[i].Name = QString::fromUtf16(defaults[i].name);
        f[i].CheckFiltr.fill(false);
        for (int k : defaults[i].kinds) f[i].CheckFiltr[k] = true;
    }
}

namespace {

// Each event of the netlist's event groups in the list's order, with its
// position there (its ID after a rebuild) and its net; `netDone` after the
// events of each net.
template <class Fn, class NetDone>
void forEachNetlistEvent(Fn&& fn, NetDone&& netDone) {
    std::size_t position = 0;
    for (const TGGEventNet& g : eventTables().MassGEventNet)
        for (const TEventNet& net : g.MassGrEvent) {
            for (const TREvt& ev : net.MassValue) fn(position++, net, ev);
            netDone();
        }
}

// The group and number of parameter j of an event as the rebuild lists them:
// the project lists them last-first; a count past the list gives zeroes.
std::pair<std::int32_t, std::int32_t> netlistPrmRef(const TREvt& ev, std::size_t j) {
    if (j >= ev.MassPrm.size()) return {0, 0};
    const TTrendPrm& ref = ev.MassPrm[ev.MassPrm.size() - 1 - j];
    return {ref.Gr, ref.InGr};
}

}  // namespace

void CreateMassTrend() {
    const auto& params = model().TblParam;
    if (params.empty()) {
        dialogs().messageBox(QStringLiteral(u"Не создана система параметров!"), QStringLiteral(u"Ошибка"), mb::IconError);
        return;
    }
    auto& t = consoleTables();
    t.MassTrend_type.clear();
    forEachNetlistEvent([&](std::size_t position, const TEventNet& net, const TREvt& ev) {
        TTrend_type e;
        e.ID = word16(static_cast<std::int64_t>(position));
        e.Name = ev.ValueText;
        e.Sym = QStringLiteral("Tend") + QString::number(e.ID);
        e.nGr = word16(net.EventNum);
        e.InGr = word16(ev.ValueIndex);
        e.CountPrm = word16(ev.countPrm);
        e.MassAdrPrm.resize(e.CountPrm);
        for (std::size_t j = 0; j < e.MassAdrPrm.size() && j < ev.MassPrm.size(); ++j) {
            TPrm_type& p = e.MassAdrPrm[j];
            const auto [gr, n] = netlistPrmRef(ev, j);
            p.Gr = word16(gr);
            p.InGr = word16(n);
            const int idx = IndexPrmGrNum(p.Gr, p.InGr);
            p.ID = idx >= 0 ? static_cast<std::uint32_t>(params[static_cast<std::size_t>(idx)].ID) : 0;
            p.Sym = GetNamePrmGrNum(p.Gr, p.InGr);
            p.Name = GetTextPrmGrNum(p.Gr, p.InGr);
        }
        t.MassTrend_type.push_back(std::move(e));
    }, [&] { t.CountMassTrend = static_cast<std::int32_t>(t.MassTrend_type.size()); });
    t.CountMassTrend = static_cast<std::int32_t>(t.MassTrend_type.size());
}

std::optional<TrendPrmRefs> NetlistTrendPrms(const TTrend_type& event) {
    std::optional<TrendPrmRefs> found;
    forEachNetlistEvent([&](std::size_t position, const TEventNet& net, const TREvt& ev) {
        if (found || position != event.ID || net.EventNum != event.nGr || ev.ValueIndex != event.InGr) return;
        TrendPrmRefs refs;
        for (std::int32_t j = 0; j < ev.countPrm && j <= 0xFFFF; ++j) refs.push_back(netlistPrmRef(ev, std::size_t(j)));
        found = std::move(refs);
    }, [] {});
    return found;
}

void EditType_MassTend() {
    for (TTrend_type& e : consoleTables().MassTrend_type) {
        if (e.Typ == 0 && e.CountPrm > 0) e.Typ = 13;
        else if (e.Typ == 13 && e.CountPrm == 0) e.Typ = 0;
        e.TypIndEvent = e.CountPrm > 0 ? 3 : 1;
    }
}

namespace {

// An event is found again by its ID, net and index in the net.
std::uint64_t eventKey(const TTrend_type& e) {
    return (std::uint64_t(e.ID) << 32) | (std::uint64_t(e.nGr) << 16) | std::uint64_t(e.InGr);
}
// A parameter of the rebuilt list by its group and number: its ID follows the
// parameter table and may have changed since the list was saved.
std::uint32_t pairKey(const TPrm_type& p) { return (std::uint32_t(p.Gr) << 16) | p.InGr; }

QString prmSymbol(const TPrm_type& p) {
    const QString sym = GetNamePrmGrNum(p.Gr, p.InGr);
    return sym.isEmpty() ? p.Sym : sym;
}

QString prmLabel(const TPrm_type& p) {
    const QString sym = prmSymbol(p);
    const QString pair = QStringLiteral("(%1, %2)").arg(p.Gr).arg(p.InGr);
    return sym.isEmpty() ? pair : sym + QLatin1Char(' ') + pair;
}

// What the saved list could not carry is named by file and key: the saved
// event at `row` is the event <row> of <project>_Trend.ini.
// The file the saved list was read from when it was not the project's own
// (a recovery file taken into the editor): the messages name that one.
QString& trendSourceShown() {
    static QString source;
    return source;
}

QString trendFilePlace() {
    const QString& source = trendSourceShown();
    return QStringLiteral(u"Файл %1: [MassTrend_type] ")
        .arg(QFileInfo(source.isEmpty() ? consoleIniPath(QStringLiteral("_Trend.ini")) : source).fileName());
}

// A saved parameter no parameter of the rebuilt event matches: its keys, its
// group and number, and what it named (its symbol and column name).
QString droppedPrmLabel(const TPrm_type& p, std::size_t row, std::size_t j) {
    QStringList named;
    if (const QString sym = prmSymbol(p); !sym.isEmpty()) named << sym;
    if (!p.NamCool.isEmpty()) named << QStringLiteral(u"столбец \"%1\"").arg(p.NamCool);
    QString label = QStringLiteral("MassAdrPrm%1Gr%2/InGr%2 = %3, %4").arg(row).arg(j).arg(p.Gr).arg(p.InGr);
    if (!named.isEmpty()) label += QStringLiteral(" (") + named.join(QStringLiteral(", ")) + QLatin1Char(')');
    return label;
}

// The rebuilt event c keeps its parameters as the netlist gives them; those
// the saved list (its event at `row`) also has take their saved column names.
// Returns the log line that names what the netlist added and dropped, empty
// when nothing did.
QString mergeSavedParams(TTrend_type& c, const TTrend_type& s, std::size_t row) {
    std::unordered_map<std::uint32_t, const TPrm_type*> saved;
    saved.reserve(s.MassAdrPrm.size());
    for (const TPrm_type& p : s.MassAdrPrm) saved.emplace(pairKey(p), &p);
    std::unordered_set<std::uint32_t> rebuilt;
    rebuilt.reserve(c.MassAdrPrm.size());
    QStringList added, dropped;
    for (TPrm_type& q : c.MassAdrPrm) {
        rebuilt.insert(pairKey(q));
        const auto f = saved.find(pairKey(q));
        if (f == saved.end()) added << prmLabel(q);
        else q.NamCool = f->second->NamCool;
    }
    for (std::size_t j = 0; j < s.MassAdrPrm.size(); ++j)
        if (!rebuilt.count(pairKey(s.MassAdrPrm[j]))) dropped << droppedPrmLabel(s.MassAdrPrm[j], row, j);
    if (added.isEmpty() && dropped.isEmpty()) return QString();
    QString line = trendFilePlace() + QStringLiteral(u"событие %1 \"%2\" (группа %3, № %4): параметры тренда взяты из netlist")
                                          .arg(c.ID)
                                          .arg(c.Name)
                                          .arg(c.nGr)
                                          .arg(c.InGr);
    if (!added.isEmpty()) line += QStringLiteral(u"; добавлены: ") + added.join(QStringLiteral(", "));
    if (!dropped.isEmpty()) line += QStringLiteral(u"; удалены: ") + dropped.join(QStringLiteral(", "));
    return line;
}

// A saved event the netlist no longer has: its choices are not carried.
QString droppedEventLine(const TTrend_type& s, std::size_t row) {
    return trendFilePlace() + QStringLiteral(u"ID%1/nGr%1/InGr%1 = %2, %3, %4: в схеме нет такого события, "
                                             u"выбранные для него вид (%5) и столбцы не перенесены")
                                  .arg(row)
                                  .arg(s.ID)
                                  .arg(s.nGr)
                                  .arg(s.InGr)
                                  .arg(s.Typ);
}

QString bookPlace() {
    return QStringLiteral(u"Книга %1: ").arg(QFileInfo(trendListWorkbookFile()).fileName());
}

// A workbook row for an event the netlist does not have: its column names
// are not carried.
QString droppedBookEventLine(const TTrend_type& s) {
    return bookPlace() + QStringLiteral(u"событие ID %1, группа %2, № %3: в схеме нет такого события, "
                                        u"столбцы строки не перенесены")
                             .arg(s.ID)
                             .arg(s.nGr)
                             .arg(s.InGr);
}

}  // namespace

void AddMassTend(SavedTrendParams params) {
    auto& t = consoleTables();
    // The first rebuilt event of each key, found in constant time.
    std::unordered_map<std::uint64_t, std::size_t> index;
    index.reserve(t.MassTrend_type.size());
    for (std::size_t i = 0; i < t.MassTrend_type.size(); ++i) index.emplace(eventKey(t.MassTrend_type[i]), i);
    // A saved event that names its alarm (files written since events carry
    // their text) is the rebuilt event of that text in the same word: an
    // alarm that moved in its word takes its choices along, and one that
    // left it takes none to whichever alarm now stands at its place.
    const auto sameText = [](const TTrend_type& a, const TTrend_type& b) {
        return trimBlanks(a.Name) == trimBlanks(b.Name);
    };
    const auto byText = [&](const TTrend_type& s) -> std::optional<std::size_t> {
        std::optional<std::size_t> hit;
        for (std::size_t i = 0; i < t.MassTrend_type.size(); ++i) {
            const TTrend_type& c = t.MassTrend_type[i];
            if (c.nGr != s.nGr || !sameText(c, s)) continue;
            if (hit) return std::nullopt;  // two alarms of one text: the place cannot be told
            hit = i;
        }
        return hit;
    };
    // Which saved row gives each rebuilt event its choices. A row whose place
    // and text both match is surest and is settled first; then a row whose
    // alarm moved in its word (found by its text); last a row whose place
    // holds an alarm of another text that no row claims: that alarm was
    // renamed, not moved, and keeps its choice. No row overrides a row
    // settled before it, and every row not carried is named.
    const std::size_t rows = t.DMassTrend_type.size();
    std::vector<std::optional<std::size_t>> place(rows), target(rows);
    std::vector<std::optional<std::size_t>> owner(t.MassTrend_type.size());
    const auto rowPlace = [&](std::size_t row) {
        const TTrend_type& s = t.DMassTrend_type[row];
        return QStringLiteral(u"ID%1/nGr%1/InGr%1 = %2, %3, %4").arg(row).arg(s.ID).arg(s.nGr).arg(s.InGr);
    };
    const auto claim = [&](std::size_t row, std::size_t at) {
        if (owner[at]) return false;
        owner[at] = row;
        target[row] = at;
        return true;
    };
    const auto byPlaceOnly = [&](const TTrend_type& s) {
        // A workbook's texts are the user's to edit, and only its column
        // names are taken: it is found by its place. So is a file that does
        // not name its events.
        return params != SavedTrendParams::Whole || trimBlanks(s.Name).isEmpty();
    };
    QStringList changes;
    std::vector<QString> lineOf(rows);
    for (std::size_t row = 0; row < rows; ++row) {
        const TTrend_type& s = t.DMassTrend_type[row];
        if (const auto found = index.find(eventKey(s)); found != index.end()) place[row] = found->second;
        if (place[row] && (byPlaceOnly(s) || sameText(t.MassTrend_type[*place[row]], s)) && !claim(row, *place[row]))
            lineOf[row] = trendFilePlace() + rowPlace(row) +
                          QStringLiteral(u": событие \"%1\" уже взято из строки ID%2; выбранные вид (%3) и столбцы "
                                         u"не перенесены")
                              .arg(trimBlanks(t.MassTrend_type[*place[row]].Name))
                              .arg(*owner[*place[row]])
                              .arg(s.Typ);
    }
    for (std::size_t row = 0; row < rows; ++row) {
        const TTrend_type& s = t.DMassTrend_type[row];
        if (target[row] || !lineOf[row].isEmpty() || byPlaceOnly(s)) continue;
        const auto moved = byText(s);
        if (!moved || !claim(row, *moved)) continue;
        const TTrend_type& c = t.MassTrend_type[*moved];
        lineOf[row] = trendFilePlace() + rowPlace(row) +
                      QStringLiteral(u": событие \"%1\" теперь %2, %3, %4; выбранный для него вид (%5) перенесён туда")
                          .arg(trimBlanks(s.Name))
                          .arg(c.ID)
                          .arg(c.nGr)
                          .arg(c.InGr)
                          .arg(s.Typ);
    }
    for (std::size_t row = 0; row < rows; ++row) {
        const TTrend_type& s = t.DMassTrend_type[row];
        if (target[row] || !lineOf[row].isEmpty()) continue;
        if (!place[row]) {
            lineOf[row] = params == SavedTrendParams::Whole ? droppedEventLine(s, row) : droppedBookEventLine(s);
            continue;
        }
        const QString there = trimBlanks(t.MassTrend_type[*place[row]].Name);
        const QString head = trendFilePlace() + rowPlace(row) +
                             QStringLiteral(u": в файле событие \"%1\", в схеме на этом месте \"%2\"; ")
                                 .arg(trimBlanks(s.Name), there);
        if (claim(row, *place[row]))
            lineOf[row] = head + QStringLiteral(u"событие переименовано, выбранный вид (%1) оставлен за ним").arg(s.Typ);
        else
            lineOf[row] = head + QStringLiteral(u"оно взято из строки ID%1; выбранные вид (%2) и столбцы не перенесены")
                                     .arg(*owner[*place[row]])
                                     .arg(s.Typ);
    }
    for (std::size_t row = 0; row < rows; ++row) {
        const TTrend_type& s = t.DMassTrend_type[row];
        if (!lineOf[row].isEmpty()) changes << lineOf[row];
        const std::optional<std::size_t> at = target[row];
        if (!at) continue;
        TTrend_type& c = t.MassTrend_type[*at];
        c.Typ = s.Typ;
        c.TypIndEvent = s.TypIndEvent;
        if (params == SavedTrendParams::Whole) {
            // The netlist says which parameters an event has; the saved list
            // gives them back their column names. An event that gained its
            // first parameters or lost its last takes the kinds that go with
            // that, as a fresh event would.
            const QString line = mergeSavedParams(c, s, row);
            if (line.isEmpty()) continue;
            changes << line;
            const bool had = !s.MassAdrPrm.empty(), has = !c.MassAdrPrm.empty();
            if (had != has) {
                if (has && c.Typ == 0) c.Typ = 13;
                else if (!has && c.Typ == 13) c.Typ = 0;
                if (has && c.TypIndEvent == 1) c.TypIndEvent = 3;
                else if (!has && c.TypIndEvent == 3) c.TypIndEvent = 1;
            }
            continue;
        }
        // A workbook gives only column names, to the parameters the event has.
        QStringList notTaken;
        for (const TPrm_type& p : s.MassAdrPrm) {
            const auto q = std::find_if(c.MassAdrPrm.begin(), c.MassAdrPrm.end(), [&](const TPrm_type& x) {
                return x.ID == p.ID && x.Gr == p.Gr && x.InGr == p.InGr;
            });
            if (q != c.MassAdrPrm.end()) q->NamCool = p.NamCool;
            else if (!trimBlanks(p.NamCool).isEmpty())
                notTaken << QStringLiteral(u"%1, %2 (столбец \"%3\")").arg(p.Gr).arg(p.InGr).arg(p.NamCool);
        }
        if (!notTaken.isEmpty())
            changes << bookPlace() +
                           QStringLiteral(u"событие %1 \"%2\" (группа %3, № %4): у события в схеме нет параметров %5; "
                                          u"их столбцы не перенесены")
                               .arg(c.ID)
                               .arg(trimBlanks(c.Name))
                               .arg(c.nGr)
                               .arg(c.InGr)
                               .arg(notTaken.join(QStringLiteral("; ")));
    }
    for (const QString& line : changes) mainSink().addLogLine(line, LogBlack);
}

void InitMassTrend(const QString& readFrom) {
    trendSourceShown() = readFrom;
    const struct Reset {
        ~Reset() { trendSourceShown().clear(); }
    } reset;
    // The ID of a rebuilt event is taken from its position: more than 65536
    // events fail the step.
    QString step;
    try {
        step = QStringLiteral("CreateMassTrend");
        CreateMassTrend();
        step = QStringLiteral("EditType_MassTend");
        EditType_MassTend();
        step = QStringLiteral("AddMassTend");
        AddMassTend(SavedTrendParams::Whole);
        consoleTables().DMassTrend_type.clear();
        // The editor's grids (RefrMassTrend, RefrMassPrmTrend) refill when it is shown.
    } catch (...) {
        showError(QStringLiteral(u"Ошибка отображения  фильтров событий ") + step, mainCaption());
    }
}

QString UnitTextTrendPrm(int event, int prm) {
    const auto& list = consoleTables().MassTrend_type;
    if (event < 0 || static_cast<std::size_t>(event) >= list.size()) return QString();
    const TTrend_type& e = list[static_cast<std::size_t>(event)];
    if (prm < 0 || static_cast<std::size_t>(prm) >= e.MassAdrPrm.size()) return QString();
    const TPrm_type& p = e.MassAdrPrm[static_cast<std::size_t>(prm)];
    const auto& params = model().TblParam;
    int unit = -1;
    for (const TParam& x : params)
        if (x.IDGR == p.Gr && x.IDPRM == p.InGr) unit = x.UNITRAZM;
    if (unit < 0) return QString();
    QString text;
    const auto& langs = langTables().ListLang;
    if (!langs.empty() && unit < langs.front().CountEdIzm && !langs.front().EdIzmText.empty() &&
        static_cast<std::size_t>(unit) < langs.front().EdIzmText.size()) {
        text = langs.front().EdIzmText[static_cast<std::size_t>(unit)];
    } else if (static_cast<std::size_t>(unit) < model().TblEdIzm.size()) {
        text = model().TblEdIzm[static_cast<std::size_t>(unit)].Text;
    }
    if (text == QStringLiteral(u"Нет") || text == QStringLiteral(u"нет")) return QString();
    return text;
}

QString UnitTextPrmGrNum(int group, int number) {
    QString text;
    const auto& units = model().TblEdIzm;
    for (const TParam& x : model().TblParam)
        if (x.IDGR == group && x.IDPRM == number && x.UNITRAZM < units.size()) text = units[x.UNITRAZM].Text;
    return text;
}

bool IsHeadTableName(const QString& name) {
    const auto& h = consoleTables().HeadTable;
    return std::any_of(h.begin(), h.end(), [&](const THeadTable& x) { return x.Name == name; });
}

namespace {

THeadTable headEntry(std::int32_t id, std::int32_t gr, std::int32_t inGr, const QString& name, const QString& column,
                     const QString& prm, std::int32_t typ, std::int32_t typDop) {
    return {id, gr, inGr, name.left(kHeadNameLen), column.left(kHeadColumnLen), prm, typ, typDop};
}

void addGraphRows(const TPrmGrnSPOZur07* rows, int n, const QString& progress) {
    auto& heads = consoleTables().HeadTable;
    for (int r = 0; r < n; ++r) {
        mainSink().showProgress(progress, r + 1, n);
        const TPrmGrnSPOZur07& g = rows[r];
        if (IsHeadTableName(g.NameSym.left(kHeadNameLen))) continue;
        const QString unit = UnitTextPrmGrNum(g.InGrp, g.InOfGrp);
        const QString column = unit.isEmpty() ? g.NameColumn : g.NameColumn + (QLatin1Char(',') + unit).trimmed();
        heads.push_back(headEntry(static_cast<std::int32_t>(g.ID), g.InGrp, g.InOfGrp, g.NameSym, column, g.NamePrm, 0, 0));
    }
}

}  // namespace

void PrepareHeadTable(int /*mode*/) {
    if (!model().ProjectNastr.VerForZuro07) return;
    auto& t = consoleTables();
    t.HeadTable.clear();
    try {
        // Parameters of the events, one column per symbol.
        const int events = static_cast<int>(t.MassTrend_type.size());
        for (int k = 0; k < events; ++k) {
            mainSink().showProgress(QStringLiteral(u"Подготовка массива HeadTable"), k + 1, events);
            const TTrend_type& e = t.MassTrend_type[static_cast<std::size_t>(k)];
            for (std::size_t l = 0; l < e.MassAdrPrm.size(); ++l) {
                const TPrm_type& p = e.MassAdrPrm[l];
                if (IsHeadTableName(p.Sym.left(kHeadNameLen))) continue;
                const QString column =
                    p.NamCool + (QLatin1Char(',') + UnitTextTrendPrm(k, static_cast<int>(l))).trimmed();
                t.HeadTable.push_back(headEntry(static_cast<std::int32_t>(p.ID), p.Gr, p.InGr, p.Sym, column, p.Name,
                                                (e.Typ == 10 || e.Typ == 11) ? 1 : 0, 0));
            }
        }
        // Alarm-journal and start-journal graph parameters.
        addGraphRows(t.ErrGPrmSPOZur07.data(), kErrGPrmCount, QStringLiteral(u"Подготовка массива аварийных графиков"));
        addGraphRows(t.PuskGPrmSPOZur07.data(), kPuskGPrmCount, QStringLiteral(u"Подготовка массива пусковых графиков"));
        // One column per user event.
        int n = 0;
        for (const TTrend_type& e : t.MassTrend_type) {
            if (e.Typ != 2) continue;
            ++n;
            t.HeadTable.push_back(headEntry(0, -1, -1, QStringLiteral("DopP") + QString::number(n),
                                            QStringLiteral(u"Пользоват.тренд ") + QString::number(n) + QStringLiteral(",*"),
                                            QString(), 3, 0));
        }
        // The fixed columns.
        t.HeadTable.push_back(headEntry(0, -1, -1, QStringLiteral("Dop1"), QStringLiteral(u"Состояние СУ"), QString(), 4, 3));
        t.HeadTable.push_back(headEntry(0, -1, -1, QStringLiteral("Dop2"), QStringLiteral(u"Направл. вращ."), QString(), 0, 3));
        t.HeadTable.push_back(headEntry(0, -1, -1, QStringLiteral("DopBrushColor"), QStringLiteral(u"Цвет фона"), QString(), 0, 2));
        t.HeadTable.push_back(headEntry(0, -1, -1, QStringLiteral("DopFontColor"), QStringLiteral(u"Цвет шрифта"), QString(), 0, 2));
    } catch (...) {
        // The heads made so far stay.
    }
}

void RefrHeadTableLng() {
    const auto& heads = consoleTables().HeadTable;
    // One count byte: the console holds at most 255 columns.
    const std::size_t count = std::min<std::size_t>(heads.size(), 255);
    for (TListLang& l : langTables().ListLang) {
        const std::vector<THeadTableLUni> old = l.HeadTab.Items;
        const bool source = isSourceLanguage(l);
        l.HeadTab.Count = static_cast<std::uint8_t>(count);
        l.HeadTabSrc.Count = static_cast<std::uint8_t>(count);
        l.HeadTab.Items.resize(count);
        l.HeadTabSrc.Items.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            const THeadTable& h = heads[i];
            if (source) {
                THeadTableLUni& e = l.HeadTab.Items[i];
                e.Key = h.Name;
                e.FullName = h.NamePrm;
                const auto kept = std::find_if(old.begin(), old.end(), [&](const THeadTableLUni& o) { return o.Key == h.Name; });
                if (kept != old.end()) e.Heading = kept->Heading;
            }
            THeadTableLUni& s = l.HeadTabSrc.Items[i];
            s.Key = h.Name;
            s.Heading = source ? h.NameColumn : QString();
            s.FullName = h.NamePrm;
        }
    }
}

void RefrFiltrLng() {
    const auto& f = consoleTables().FiltrTrend;
    for (TListLang& l : langTables().ListLang) {
        const bool source = isSourceLanguage(l);
        l.CountFiltr = kFiltrCount;
        l.FiltrName.resize(kFiltrCount);
        l.FiltrNameSrc.resize(kFiltrCount);
        for (int i = 0; i < kFiltrCount; ++i) {
            l.FiltrNameSrc[static_cast<std::size_t>(i)] = f[i].Name;
            if (source) l.FiltrName[static_cast<std::size_t>(i)] = f[i].Name;
        }
    }
}

namespace {

// The translations of a list of texts after the source list changed. A row
// keeps the translation at its position while its source text is the one the
// translation was made for; a row whose text moved (a word deleted or added
// before it) takes the translation of the row it came from; a row edited in
// place keeps the old translation for the translator to revise; a new text
// starts untranslated.
std::vector<QString> followedTranslations(const std::vector<QString>& oldSrc, const std::vector<QString>& oldTr,
                                          const std::vector<QString>& newSrc) {
    auto translationAt = [&](std::size_t i) { return i < oldTr.size() ? oldTr[i] : QString(); };
    auto standsInPlace = [&](std::size_t j) { return j < oldSrc.size() && j < newSrc.size() && newSrc[j] == oldSrc[j]; };
    std::vector<QString> out(newSrc.size());
    std::vector<bool> taken(oldSrc.size(), false);
    auto take = [&](std::size_t i, std::size_t j) {
        out[i] = translationAt(j);
        taken[j] = true;
    };
    for (std::size_t i = 0; i < newSrc.size(); ++i) {
        if (standsInPlace(i)) {
            take(i, i);
            continue;
        }
        // A row that moved: the old row with its text, unless that row is
        // claimed where it stands.
        std::size_t j = 0;
        while (j < oldSrc.size() && (taken[j] || oldSrc[j] != newSrc[i] || standsInPlace(j))) ++j;
        if (j < oldSrc.size()) {
            take(i, j);
            continue;
        }
        // A row edited in place keeps the old translation; a new row none.
        if (i < oldSrc.size() && !taken[i] && std::find(newSrc.begin(), newSrc.end(), oldSrc[i]) == newSrc.end())
            take(i, i);
    }
    return out;
}

}  // namespace

void RefrSlowSostLng() {
    std::vector<QString> texts;
    for (const TStructSlowSost& w : consoleTables().SlowSostSU)
        for (std::size_t j = 0; j < w.CombNamSost0.size() && j < w.CombNamSost1.size(); ++j)
            texts.push_back(w.CombNamSost0[j] + QStringLiteral("  /  ") + w.CombNamSost1[j]);
    for (TListLang& l : langTables().ListLang) {
        if (isSourceLanguage(l))
            l.SlowSostName = texts;
        else
            l.SlowSostName = followedTranslations(l.SlowSostNameSrc, l.SlowSostName, texts);
        l.SlowSostNameSrc = texts;
        l.CountSlowSost = static_cast<std::int32_t>(l.SlowSostName.size());
    }
}

}  // namespace movra
