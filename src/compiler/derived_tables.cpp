#include "compiler/derived_tables.h"
#include "compiler/eco_netlist_state.h"
#include "core/project_session.h"

#include <QFileInfo>

#include <algorithm>
#include <map>
#include <optional>

#include "compiler/component_model.h"
#include "compiler/key_decl.h"
#include "compiler/net_compiler.h"
#include "compiler/param_builder.h"
#include "compiler/sort_orders.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_settings.h"
#include "core/special_param_table.h"
#include "core/units_constants.h"
#include "platform/dialogs.h"
#include "platform/ini_file.h"
#include "platform/main_sink.h"
#include "platform/strict_field.h"

namespace movra {

namespace {

DerivedTables& storage() {
    static DerivedTables t;
    return t;
}

const QChar Quote = QLatin1Char('"');

// The text between the n-th and the (n+1)-th double quote (1-based); the rest
// of the line when there is no closing quote; "" when there are fewer than n.
QString betweenQuotes(const QString& line, int n) {
    qsizetype pos = -1;
    for (int i = 0; i < n; ++i) {
        pos = line.indexOf(Quote, pos + 1);
        if (pos < 0) return QString();
    }
    const qsizetype end = line.indexOf(Quote, pos + 1);
    return end < 0 ? line.mid(pos + 1) : line.mid(pos + 1, end - pos - 1);
}

// A decimal number: digits with an optional sign, nothing else.
bool parseDecimal(const QString& text, int& out) {
    if (text.isEmpty()) return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isDigit() && c.unicode() < 128) continue;
        if (i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+')) && text.size() > 1) continue;
        return false;
    }
    bool ok = false;
    out = text.toInt(&ok, 10);
    return ok;
}

// The attribute component that holds a line, "" when none does.
QString componentOf(const QString& line) {
    for (const OpisComponent_type& c : netlist().TblOpisComponentAll)
        if (c.KindComp == kind::Attr && c.ListAttr.contains(line)) return c.compInst;
    return QString();
}

// The fault of an attribute line named with its netlist and the attribute
// component that holds it, so the user finds it in the schematic.
QString attrError(const QString& what, const QString& line) {
    QString where = NetlistFilePrefix();
    if (const QString comp = componentOf(line); !comp.isEmpty())
        where += QStringLiteral(u"компонент %1: ").arg(comp);
    return where + what + QStringLiteral(u" в атрибуте ") + line;
}

// A value of the attribute component that is not one of its field, or names
// nothing, noted with the netlist, the component, the attribute and the value
// as they stand.
void noteAttrDamage(FieldReport& report, const QString& line, FieldFault fault, const QString& reason = {}) {
    // A value the applied ECO file set is named at the file's line.
    const auto& comps = netlist().TblOpisComponentAll;
    int ci = -1;
    for (std::size_t i = 0; i < comps.size() && ci < 0; ++i)
        if (comps[i].KindComp == kind::Attr && comps[i].ListAttr.contains(line)) ci = int(i);
    const QString attr = betweenQuotes(line, 1);
    noteAttrDamageAt(report, ci, attr, AttrPlace(componentOf(line), attr), betweenQuotes(line, 3), fault, reason);
}

// The damage found, every value named: the assembly stops on it.
void throwIfDamaged(const FieldReport& report) {
    if (!report.clean()) throw AssemblyError(report.summary());
}

bool isProjectU07() {
    const int t = model().ProjectNastr.IndexProj;
    return t == 5 || t == 6;
}

// The text components in the compiler's order (by the net on pin 1, then by
// the number that starts the value): the parameters' unit indexes count in
// that order. Before a compilation the same order is made here.
std::vector<int> textComponents() {
    const auto& comps = netlist().TblOpisComponentAll;
    const std::vector<int>& compiled = netCompiler().ListTextComp;
    const bool current = std::all_of(compiled.begin(), compiled.end(), [&](int i) {
        return i >= 0 && std::size_t(i) < comps.size() && comps[std::size_t(i)].KindComp == kind::Text;
    });
    if (!compiled.empty() && current) return compiled;
    std::vector<int> list;
    for (std::size_t i = 0; i < comps.size(); ++i)
        if (comps[i].KindComp == kind::Text) list.push_back(int(i));
    stableSortIndexes(list, CompareTextComp);
    return list;
}

}  // namespace

DerivedTables& derivedTables() { return storage(); }
void resetDerivedTables() { storage() = DerivedTables{}; }

// ---------------------------------------------------------------------------

bool ReadVerIni() {
    DerivedTables& d = storage();
    const QString ini = projectIniPath();
    mainSink().showProgress(QStringLiteral(u"Чтение файла ") + ini, 1, 1);
    d.ListVer.clear();
    if (QFileInfo::exists(ini)) {
        const IniFile file(ini);
        if (file.errorString().isEmpty()) d.ListVer = file.readSectionValues(variantSection());
    }
    if (d.ListVer.size() > MaxVerCount) {
        dialogs().messageBox(QStringLiteral(u"Файл %1: [Ver] версий %2. ").arg(extractFileName(ini)).arg(d.ListVer.size()) +
                                 QStringLiteral(u"Неверное количество версий! Количество версий должно быть меньше 16!"),
                             QStringLiteral(u"Ошибка"), mb::IconError);
        return false;
    }
    d.CountVer = std::uint16_t(d.ListVer.size() < 2 ? 1 : d.ListVer.size());
    for (QString& v : d.ListVer) {
        const qsizetype eq = v.indexOf(QLatin1Char('='));
        if (eq >= 0) v = v.mid(eq + 1);
    }
    return true;
}

// ---------------------------------------------------------------------------

void CreateEdIzm() {
    mainSink().showProgress(QStringLiteral(u"Формирование единиц измерения"), 1, 1);
    try {
        const auto& comps = netlist().TblOpisComponentAll;
        QStringList texts;
        for (int i : textComponents()) {
            const OpisComponent_type& c = comps.at(std::size_t(i));
            if (c.PinNet(1) != QLatin1StringView("TXT_ED_IZM")) continue;
            const qsizetype dash = c.compValue.text().indexOf(QLatin1Char('-'));
            texts << (dash >= 0 ? c.compValue.text().mid(dash + 1) : c.compValue.text());
        }
        std::vector<TEdIzm> table;
        if (texts.isEmpty()) {
            for (const EdIzmConstEntry& e : EdIzmConst)
                table.push_back({QString::fromUtf16(e.name), QString::fromUtf16(e.unit)});
        } else {
            for (const QString& t : texts) {
                TEdIzm entry{QString(), t};
                const QString key = t.toUpper().trimmed();
                for (const EdIzmConstEntry& e : EdIzmConst) {
                    if (QString::fromUtf16(e.unit).toUpper().trimmed() == key) {
                        entry.Ident = QString::fromUtf16(e.name);
                        break;
                    }
                }
                table.push_back(entry);
            }
        }
        model().TblEdIzm = std::move(table);
        storage().CountEdIzm = std::int32_t(model().TblEdIzm.size());
    } catch (const std::exception&) {
        dialogs().showMessage(QStringLiteral("Error CreateEdIzm"));
    }
}

// ---------------------------------------------------------------------------

bool CreateReserveTables() {
    mainSink().showProgress(QStringLiteral(u"создание резервных таблиц - для сравнения"), 1, 1);
    ProjectModel& m = model();
    int step = 0;
    try {
        m.TblParamRes.clear();
        // A file written from the table before is no measure of this one.
        m.forgetEcoWritten();
        step = 1;
        m.TblPrmUnitPow.clear();
        step = 2;
        m.TblPrmUnitPowRes.clear();
        step = 3;
        const std::size_t n = m.TblParam.size();
        m.TblParamRes.resize(n);
        step = 4;
        m.TblPrmUnitPow.resize(n);
        step = 5;
        m.TblPrmUnitPowRes.resize(n);
        step = 6;
        for (std::size_t i = 0; i < n; ++i) {
            const TParam& p = m.TblParam[i];
            m.TblParamRes[i] = p;
            const TPrmUnitPow pair{flgDecimals(p.FLGPRM), p.UNITRAZM};
            m.TblPrmUnitPow[i] = pair;
            m.TblPrmUnitPowRes[i] = pair;
        }
    } catch (const std::exception&) {
        dialogs().showMessage(QStringLiteral(u"Error создание резервных таблиц") + QString::number(step));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------

bool ParamCodeExists(std::uint16_t code) {
    const int g = prmCodeGroup(code), n = prmCodeNumber(code);
    for (const TParam& p : model().TblParam)
        if (p.IDGR == g && p.IDPRM == n) return true;
    return false;
}

QString ParamCodeFault(std::uint16_t code) {
    const auto& tbl = model().TblParam;
    const int g = prmCodeGroup(code), n = prmCodeNumber(code);
    for (std::size_t i = 0; i < tbl.size(); ++i) {
        if (tbl[i].IDGR != g || tbl[i].IDPRM != n) continue;
        // The upper register of a 32-bit parameter has a code of its own in
        // the table but is no parameter: a special parameter set to it would
        // read or write half of its owner.
        if (const QString upper = UpperRegisterText(tbl, int(i)); !upper.isEmpty())
            return QStringLiteral(u"код %1 (группа %2, номер %3) — %4").arg(code).arg(g).arg(n).arg(upper);
        return {};
    }
    return QStringLiteral(u"нет параметра с группой %1 и номером %2 (код = группа * 128 + номер; %3 — нет параметра)")
        .arg(g)
        .arg(n)
        .arg(NoPrmCode);
}

namespace {

// Four decimal digits: two of the group, two of the number.
bool isFourDigitCode(const QString& code) {
    if (code.size() != 4) return false;
    return std::all_of(code.begin(), code.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

int IndexPrmByCode(const QString& code) {
    if (!isFourDigitCode(code))
        throw AssemblyError(QStringLiteral(u"Неверный код параметра базы \"") + code + QStringLiteral(u"\""));
    // Four digits checked above: each pair is 0..99.
    const auto pair = [&](qsizetype at) { return (code.at(at).unicode() - u'0') * 10 + (code.at(at + 1).unicode() - u'0'); };
    const int group = pair(0), number = pair(2);
    const auto& tbl = model().TblParam;
    for (std::size_t i = 0; i < tbl.size(); ++i)
        if (tbl[i].IDGR == std::uint8_t(group) && tbl[i].IDPRM == std::uint8_t(number)) return int(i);
    return -1;
}

int UpperWordOwner(const std::vector<TParam>& tbl, int idx) {
    if (idx <= 0 || std::size_t(idx) >= tbl.size()) return -1;
    const TParam& lo = tbl[std::size_t(idx - 1)];
    const TParam& hi = tbl[std::size_t(idx)];
    if (!is32BitProto(lo.Kind) || hi.Name != lo.Name || hi.CompIndex != lo.CompIndex || !hi.FullName.isEmpty()) return -1;
    return idx - 1;
}

QString UpperRegisterText(const std::vector<TParam>& tbl, int idx) {
    const int owner = UpperWordOwner(tbl, idx);
    if (owner < 0) return {};
    const TParam& o = tbl[std::size_t(owner)];
    return QStringLiteral(u"второй регистр 32-битного параметра %1 (его адрес %2)").arg(o.Name).arg(o.IDGR * 128 + o.IDPRM);
}

QString RepeatedCodeText(const std::vector<std::uint16_t>& codes, std::size_t i, const QString& name) {
    for (std::size_t j = 0; j < i && j < codes.size(); ++j)
        if (codes[j] == codes[i]) return QStringLiteral(u"%1 уже в списке (строка %2)").arg(name).arg(j);
    return {};
}

namespace {

QString codeOf(const TParam& p) {
    return QStringLiteral("%1%2").arg(int(p.IDGR), 2, 10, QLatin1Char('0')).arg(int(p.IDPRM), 2, 10, QLatin1Char('0'));
}

}  // namespace

std::vector<BaseListCode> ResolveBasePrmList(const QString& entry) {
    std::vector<BaseListCode> out;
    if (entry.isEmpty() || entry == QLatin1StringView(" ")) return out;
    const auto& tbl = model().TblParam;
    for (const QString& piece : entry.split(QLatin1Char(','))) {
        // Blanks around a code and an empty piece after a trailing comma are
        // the list's layout, not codes.
        const QString code = piece.trimmed();
        if (code.isEmpty()) continue;
        BaseListCode c;
        c.code = code;
        if (!isFourDigitCode(code)) {
            c.why = QStringLiteral(u"код «%1» не из четырех цифр: две цифры группы и две цифры номера").arg(code);
        } else if ((c.index = IndexPrmByCode(code)) < 0) {
            c.why = QStringLiteral(u"нет параметра с кодом %1 (группа %2, номер %3)").arg(code, code.left(2), code.mid(2));
        } else if (const int owner = UpperWordOwner(tbl, c.index); owner >= 0) {
            c.why = QStringLiteral(u"код %1 — второй регистр 32-битного параметра %2 (его код %3)")
                        .arg(code, tbl[std::size_t(owner)].Name, codeOf(tbl[std::size_t(owner)]));
            c.index = -1;
        }
        out.push_back(c);
    }
    return out;
}

int BaseListParam(const QString& entry, QString* why) {
    for (const BaseListCode& c : ResolveBasePrmList(entry)) {
        if (c.index < 0 && why) *why = c.why;
        return c.index;
    }
    return -1;
}

namespace {

// k of an attribute line named "BASE<k><mark>": decimal digits only, else
// the build stops. A k past the base list names no base: the value
// or the list would be dropped, so the line is damage naming the list (-1).
int baseIndex(FieldReport& report, const QString& line, const QString& mark, int count) {
    const QString token = betweenQuotes(line, 1);
    const int k = IndexedAttrName(token.trimmed().toUpper(), u"BASE", mark);
    if (k < 0)
        throw AssemblyError(attrError(QStringLiteral(u"Неверный номер базы"), line));
    // One spelling, the program's: BASE01_VAL, " BASE1_VAL" or base1_val
    // beside BASE1_VAL would be a second key for one base, and alone a key
    // the schematic editor never wrote.
    if (token != QStringLiteral("BASE") + QString::number(k) + mark) {
        noteAttrDamage(report, line, FieldFault::Invalid,
                       QStringLiteral(u"ключ записан не так, как его пишет программа (BASE%1%2: номер без ведущих нулей "
                                      u"и пробелов), и не прочитан")
                           .arg(k)
                           .arg(mark));
        return -1;
    }
    if (k >= count) {
        noteAttrDamage(report, line, FieldFault::Invalid,
                       count > 0 ? QStringLiteral(u"номер базы %1 вне списка баз 0..%2 (баз в компоненте BASE16: %3)")
                                       .arg(k)
                                       .arg(count - 1)
                                       .arg(count)
                                 : QStringLiteral(u"номер базы %1, а баз в проекте нет (нет компонента BASE16)").arg(k));
        return -1;
    }
    return k;
}

// Whether the line's attribute is named "BASE...<mark>" (its number is then
// read strictly): another name that holds the mark (OLD_BASE1_PRM) is not it.
bool isBaseAttr(const QString& line, const QString& mark) {
    const QString token = betweenQuotes(line, 1).trimmed().toUpper();
    return line.startsWith(Quote) && token.startsWith(QLatin1StringView("BASE")) && token.endsWith(mark);
}

// The text after `mark` + `" "` up to the next double quote.
QString valueAfter(const QString& line, const QString& mark) {
    const QString full = mark + QStringLiteral("\" \"");
    const qsizetype p = line.indexOf(full);
    if (p < 0) return QString();
    const qsizetype from = p + full.size();
    const qsizetype end = line.indexOf(Quote, from);
    return end < 0 ? line.mid(from) : line.mid(from, end - from);
}

// A base attribute whose base an earlier line set already: damage naming
// both lines (true); else the line is recorded as the base's (false).
bool givenTwice(FieldReport& report, std::map<int, QString>& seen, int k, const QString& line) {
    const auto [at, fresh] = seen.emplace(k, line);
    if (fresh) return false;
    noteAttrDamage(report, line, FieldFault::Invalid,
                   QStringLiteral(u"база %1 уже задана строкой %2: это один ключ, данный дважды").arg(k).arg(at->second.trimmed()));
    return true;
}

// The keys of the bases in the netlist: the base names of the BASE16
// component ("Base<n>", n = 1..15) and, on the attribute components, each
// base's value and parameter list ("BASE<k>_VAL", "BASE<k>_PRM"). A list
// names parameters by four-digit codes; its first code is the base's own
// parameter, the one the console image's base table carries.
// clang-format off
constexpr KeyDecl kBaseAttrKeys[] = {
    {"BASE16",     "Base", KeyKind::Text},
    // The product's identity on the attribute component, read as text.
    {"ATTRIBUTES", "PRODECER",   KeyKind::Text},
    {"ATTRIBUTES", "PRODUCT",    KeyKind::Text},
    {"ATTRIBUTES", "VERSION",    KeyKind::Text},
    {"ATTRIBUTES", "SUBVERSION", KeyKind::Text},
    {"ATTRIBUTES", "_VAL", KeyKind::Number, kFieldU16},
    {"ATTRIBUTES", "_PRM", KeyKind::List,   {}, RefTarget::Parameter, "IDGR,IDPRM"},
};
// clang-format on
constexpr KeyDeclFile kBaseAttrFile{"netlist", kBaseAttrKeys};

}  // namespace

const KeyDeclFile& baseAttrKeyDecls() { return kBaseAttrFile; }

namespace {

// A component of names: the bases' (BASE16: "Base1".."Base15") or the
// functions' (NAMEFUNC16: "Func0".."Func15").
struct NameComponent {
    const char* original;
    QStringView prefix;
    int first, last;
    const char16_t* what;
};
constexpr NameComponent kBaseNames{"BASE16", u"Base", 1, BaseCount, u"имя базы"};
constexpr NameComponent kFuncNames{"NAMEFUNC16", u"Func", 0, FunctTextCount - 1, u"имя функции"};

// n of a name written as the program writes it ("Base2"), else -1.
int namedIndex(const NameComponent& nc, QStringView token) {
    const int n = IndexedAttrName(token, nc.prefix, {});
    return n >= nc.first && n <= nc.last && token.mid(nc.prefix.size()) == QString::number(n) ? n : -1;
}

// Whether an attribute named `token` is meant as one of these names: its
// prefix in any case, a base's value or list (BASE<k>_VAL/_PRM) aside.
bool meantAsName(const NameComponent& nc, QStringView token) {
    // " Base2" or a tab before it is the name spelt another way, never
    // another attribute.
    token = token.trimmed();
    if (!token.startsWith(nc.prefix, Qt::CaseInsensitive)) return false;
    const QString upper = token.toString().toUpper();
    return !(nc.prefix == u"Base" && (upper.endsWith(u"_VAL") || upper.endsWith(u"_PRM")));
}

// The names the component gives, by n - first (empty where it gives none),
// or nothing without the component. A name meant as one of these but
// written another way (Base02, BASE2, Base16, "Base2 "), one given twice,
// a second component, or a name on another attribute component would be
// lost from the image with a default in its place: each is damage.
std::optional<std::vector<std::optional<QString>>> readNameComponent(FieldReport& report, const NameComponent& nc) {
    const auto& comps = netlist().TblOpisComponentAll;
    const OpisComponent_type* source = nullptr;
    for (const OpisComponent_type& c : comps) {
        if (c.originalName != QLatin1StringView(nc.original)) continue;
        if (source) {
            report.add(QStringLiteral(u"компонент %1").arg(c.compInst), QString::fromLatin1(nc.original),
                       FieldFault::Invalid,
                       QStringLiteral(u"второй компонент %1 (первый — %2): имена читаются из одного")
                           .arg(QString::fromLatin1(nc.original), source->compInst));
            continue;
        }
        source = &c;
    }
    const QString spelt = QStringLiteral(u"%1 записано не так, как его пишет программа (%2%3…%2%4), и не прочитано")
                              .arg(QString::fromUtf16(nc.what), nc.prefix.toString())
                              .arg(nc.first)
                              .arg(nc.last);
    // On another attribute component only a name with its number is taken
    // as one of these (BASE1_VAL_OLD there is another attribute).
    const auto numbered = [&nc](const QString& token) {
        return IndexedAttrName(token.trimmed().toUpper(), nc.prefix.toString().toUpper(), {}) >= 0;
    };
    for (const OpisComponent_type& c : comps) {
        if (&c == source || (c.KindComp != kind::Attr && c.originalName != QLatin1StringView(nc.original))) continue;
        for (const QString& line : c.ListAttr)
            if (line.startsWith(Quote) && numbered(betweenQuotes(line, 1)))
                noteAttrDamage(report, line, FieldFault::Invalid,
                               QStringLiteral(u"%1 читается только в компоненте %2 (%3)")
                                   .arg(QString::fromUtf16(nc.what), QString::fromLatin1(nc.original),
                                        source ? source->compInst : QStringLiteral(u"его в проекте нет")));
    }
    if (!source) return std::nullopt;
    std::vector<std::optional<QString>> out(std::size_t(nc.last - nc.first + 1));
    std::map<int, QString> given;
    for (const QString& line : source->ListAttr) {
        if (!line.startsWith(Quote)) continue;
        const QString token = betweenQuotes(line, 1);
        if (!meantAsName(nc, token)) continue;
        const int n = namedIndex(nc, token);
        if (n < 0) {
            noteAttrDamage(report, line, FieldFault::Invalid, spelt);
            continue;
        }
        if (const auto [at, fresh] = given.emplace(n, line); !fresh) {
            noteAttrDamage(report, line, FieldFault::Invalid,
                           QStringLiteral(u"%1 уже задан строкой %2: это один ключ, данный дважды")
                               .arg(token, at->second.trimmed()));
            continue;
        }
        out[std::size_t(n - nc.first)] = betweenQuotes(line, 3);
    }
    return out;
}

}  // namespace

void CreateBaseTables() {
    ProjectModel& m = model();
    DerivedTables& d = storage();
    const auto& comps = netlist().TblOpisComponentAll;
    const int total = int(comps.size());
    const QString progress = QStringLiteral(u"Подготовка  таблицы баз, базообразующих параметров");
    ProgressThrottle throttle(mainSink());

    const auto K = [](const char* section, const char* key, const QString& row = {}) {
        return declaredKeyText(kBaseAttrFile, section, key, row);
    };

    m.BaseNames.clear();
    d.BasePrmList.clear();
    FieldReport report = NetlistReport();
    if (const auto names = readNameComponent(report, kBaseNames)) {
        for (int n = 1; n <= BaseCount; ++n) {
            // A base the component does not name keeps its default name.
            const auto& given = (*names)[std::size_t(n - kBaseNames.first)];
            m.BaseNames.push_back({given.value_or(Quote + K("BASE16", "Base", QString::number(n)) + Quote), DefaultBaseCoef});
            d.BasePrmList << QString();
        }
    }

    const QString val = K("ATTRIBUTES", "_VAL");
    const QString prm = K("ATTRIBUTES", "_PRM");
    // The line that gave each base its value and its list: "BASE01_PRM"
    // beside "BASE1_PRM" is one key given twice, never a later one winning.
    std::map<int, QString> valLines, prmLines;
    for (int i = 0; i < total; ++i) {
        throttle.report(progress, i, total);
        const OpisComponent_type& c = comps[std::size_t(i)];
        if (c.KindComp != kind::Attr) continue;
        for (const QString& line : c.ListAttr) {
            if (!isBaseAttr(line, val)) continue;
            const int k = baseIndex(report, line, val, int(m.BaseNames.size()));
            if (k < 0 || givenTwice(report, valLines, k, line)) continue;
            // The coefficient is a 16-bit word of the image.
            std::int64_t coef = 0;
            const QString text = valueAfter(line, val);
            if (text.trimmed().isEmpty()) {
                noteAttrDamage(report, line, FieldFault::NotANumber, QStringLiteral(u"пустое значение"));
                continue;
            }
            const FieldRange range = declaredKey(kBaseAttrFile, "ATTRIBUTES", "_VAL").range;
            const FieldFault f = parseField(text, range, coef);
            if (f != FieldFault::None) {
                noteAttrDamage(report, line, f, f == FieldFault::OutOfRange ? fieldRangeText(range) : QString());
                continue;
            }
            m.BaseNames[std::size_t(k)].Value = std::int32_t(coef);
        }
    }
    for (int i = 0; i < total; ++i) {
        throttle.report(progress, i, total);
        const OpisComponent_type& c = comps[std::size_t(i)];
        if (c.KindComp != kind::Attr) continue;
        for (const QString& line : c.ListAttr) {
            if (!isBaseAttr(line, prm)) continue;
            const int k = baseIndex(report, line, prm, int(d.BasePrmList.size()));
            if (k < 0 || givenTwice(report, prmLines, k, line)) continue;
            const QString entry = valueAfter(line, prm);
            // A single blank is the list of a base without parameters; an
            // empty value, or more blanks than one, is one the schematic
            // editor never writes: a list typed over with blanks is damage,
            // never a base quietly left without its parameters.
            if (entry.isEmpty() || (entry != QLatin1StringView(" ") && entry.trimmed().isEmpty())) {
                noteAttrDamage(report, line, FieldFault::NotANumber, QStringLiteral(u"пустое значение"));
                continue;
            }
            for (const BaseListCode& c : ResolveBasePrmList(entry))
                if (c.index < 0)
                    noteAttrDamage(report, line, isFourDigitCode(c.code) ? FieldFault::Invalid : FieldFault::NotANumber,
                                   c.why);
            d.BasePrmList[k] = entry;
        }
    }
    throwIfDamaged(report);

    d.BasePrmIdx.clear();
    d.BasePrmCount = 0;
    for (const QString& entry : d.BasePrmList) {
        if (entry.isEmpty() || entry == QLatin1StringView(" ")) continue;
        for (const BaseListCode& c : ResolveBasePrmList(entry)) {
            const int idx = c.index;
            if (std::find(d.BasePrmIdx.begin(), d.BasePrmIdx.end(), idx) != d.BasePrmIdx.end()) continue;
            d.BasePrmIdx.push_back(idx);
            ++d.BasePrmCount;
        }
    }
    markBaseValuesSaved();
    // The identification is the netlist's again: no declined edit is left.
    letIdentIntoEco();
    throttle.report(progress, total, total);
}

bool baseValuesChanged() {
    const DerivedTables& d = storage();
    const auto& names = model().BaseNames;
    if (names.empty()) return false;
    if (names.size() != d.BaseNamesRes.size()) return true;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i].Value != d.BaseNamesRes[i].Value) return true;
    return d.BasePrmList != d.BasePrmListRes;
}

FirmwareIdent netlistIdent() {
    const NetlistTables& t = netlist();
    FirmwareIdent id;
    id.VendorName = t.VendorName;
    id.ProductCode = t.ProductCode;
    id.VerNumber = t.VerNumber;
    id.VerDigits = t.VerDigits;
    id.VerSubNumber = t.VerSubNumber;
    return id;
}

void keepIdentOutOfEco(const FirmwareIdent& before) {
    // Declined twice: the ECO file still knows only the one before the first.
    auto& kept = storage().IdentKeptFromEco;
    if (!kept) kept = before;
}

void letIdentIntoEco() { storage().IdentKeptFromEco.reset(); }

FirmwareIdent ecoIdent() {
    const auto& kept = storage().IdentKeptFromEco;
    return kept ? *kept : netlistIdent();
}

void markBaseValuesSaved() {
    DerivedTables& d = storage();
    d.BaseNamesRes = model().BaseNames;
    d.BasePrmListRes = d.BasePrmList;
}

// ---------------------------------------------------------------------------

int IndexedAttrName(QStringView token, QStringView prefix, QStringView suffix) {
    const qsizetype n = token.size() - prefix.size() - suffix.size();
    if (n <= 0 || n > 5 || !token.startsWith(prefix) || !token.endsWith(suffix)) return -1;
    int k = 0;
    for (const QChar c : token.mid(prefix.size(), n)) {
        if (c.unicode() < '0' || c.unicode() > '9') return -1;
        k = k * 10 + (c.unicode() - '0');
    }
    return k;
}

bool ParseAttrAddrValue(const QString& name, const QString& line, int& index, int& value) {
    index = -1;
    value = 0;
    // The stored line starts with the quoted name: the name is that whole
    // token, never a text somewhere in the line (OLD_ADR_WORK1 is not ADR_WORK1).
    if (name.isEmpty() || !line.startsWith(Quote)) return false;
    const qsizetype close = line.indexOf(Quote, 1);
    if (close < 0) return false;
    const QStringView token = QStringView(line).mid(1, close - 1);
    if (token != name && (index = IndexedAttrName(token, name, {})) < 0) return false;
    // The value is the line's second quoted text. The netlist stores an
    // attribute with its options ("(isVisible False)") cut after the value's
    // closing quote, and a plain one with the block's closing parenthesis
    // after it: both hold the same value.
    const qsizetype open = line.indexOf(Quote, close + 1);
    if (open < 0) return false;
    const qsizetype end = line.indexOf(Quote, open + 1);
    if (end < 0) return false;
    const QStringView after = QStringView(line).mid(end + 1).trimmed();
    if (!after.isEmpty() && after != u")") return false;
    return parseDecimal(line.mid(open + 1, end - open - 1), value);
}

void ResetSpezPrm() {
    if (isProjectU07()) resetSpezPrm(model().SpezPrmU07);
    else resetSpezPrm(model().SpezPrmRV57);
}

namespace {

// The attributes of the special parameters on the attribute components, per
// project family (project types 5 and 6, "SpezU07"; the others, "SpezRV57"):
// each a parameter's code (group * 128 + number, 12771 none), the working
// list ADR_WORK<n> the same, and the two version words. The rows of the
// special-parameter table (core/special_param_table.cpp) are read by their
// netlist names, which stand here.
// clang-format off
constexpr KeyDecl kSpezAttrKeys[] = {
    {"SpezU07", "RECORDTYPELIST",   KeyKind::Number, kFieldU16, RefTarget::Parameter},
    {"SpezU07", "EVENTGROUPLIST",   KeyKind::Number, kFieldU16, RefTarget::Parameter},
    {"SpezU07", "EVENTCOLORLIST",   KeyKind::Number, kFieldU16, RefTarget::Parameter},
    {"SpezU07", "EDITSOURCELIST",   KeyKind::Number, kFieldU16, RefTarget::Parameter},
    {"SpezU07", "EVENTCAUSELIST",   KeyKind::Number, kFieldU16, RefTarget::Parameter},
    {"SpezU07", "STATUSZURO",       KeyKind::Number, kFieldU16, RefTarget::Parameter},
    {"SpezU07", "VSDFULLCURRENT",   KeyKind::Number, kFieldU16, RefTarget::Parameter},
    {"SpezU07", "VSDACTIVECURRENT", KeyKind::Number, kFieldU16, RefTarget::Parameter},
    {"SpezU07", "OUTPUTFREQUENCY",  KeyKind::Number, kFieldU16, RefTarget::Parameter},
    {"SpezU07", "MOTORCURRENTU",    KeyKind::Number, kFieldU16, RefTarget::Parameter},
    {"SpezU07", "MOTORCURRENTV",    KeyKind::Number, kFieldU16, RefTarget::Parameter},
    {"SpezU07", "MOTORCURRENTW",    KeyKind::Number, kFieldU16, RefTarget::Parameter},
    {"SpezU07", "OUTPUTVOLTAGE",    KeyKind::Number, kFieldU16, RefTarget::Parameter},
    {"SpezU07", "DCLINKVOLTAGE",    KeyKind::Number, kFieldU16, RefTarget::Parameter},
    {"SpezU07", "TRANSFORMERRATIO", KeyKind::Number, kFieldU16, RefTarget::Parameter},
    {"SpezU07", "ADR_WORK",         KeyKind::Number, kFieldU16, RefTarget::Parameter},
    {"SpezU07", "LOGIC_VERSION",    KeyKind::Number, kFieldU16},
    {"SpezU07", "LOGIC_SUB_VERSION", KeyKind::Number, kFieldU16},
    {"SpezRV57", "ADR_STAT1",       KeyKind::Number, kFieldU16, RefTarget::Parameter},
    {"SpezRV57", "ADR_STAT2",       KeyKind::Number, kFieldU16, RefTarget::Parameter},
    {"SpezRV57", "ADR_PASSUSER",    KeyKind::Number, kFieldU16, RefTarget::Parameter},
    {"SpezRV57", "ADR_EPASSUSER",   KeyKind::Number, kFieldU16, RefTarget::Parameter},
    {"SpezRV57", "ADR_PASSTEXN",    KeyKind::Number, kFieldU16, RefTarget::Parameter},
    {"SpezRV57", "ADR_EPASSTEXN",   KeyKind::Number, kFieldU16, RefTarget::Parameter},
    {"SpezRV57", "ADR_PASSMASTER",  KeyKind::Number, kFieldU16, RefTarget::Parameter},
    {"SpezRV57", "ADR_EPASSMASTER", KeyKind::Number, kFieldU16, RefTarget::Parameter},
    {"SpezRV57", "ADR_MULTILANG",   KeyKind::Number, kFieldU16, RefTarget::Parameter},
    {"SpezRV57", "ADR_ERRORTEK",    KeyKind::Number, kFieldU16, RefTarget::Parameter},
    {"SpezRV57", "ADR_ERRORFICT",   KeyKind::Number, kFieldU16, RefTarget::Parameter},
    {"SpezRV57", "NABPARAM",        KeyKind::Number, kFieldU16, RefTarget::Parameter},
    {"SpezRV57", "SAVENAB1",        KeyKind::Number, kFieldU16, RefTarget::Parameter},
    {"SpezRV57", "SAVENAB2",        KeyKind::Number, kFieldU16, RefTarget::Parameter},
    {"SpezRV57", "RECOVNAB1",       KeyKind::Number, kFieldU16, RefTarget::Parameter},
    {"SpezRV57", "RECOVNAB2",       KeyKind::Number, kFieldU16, RefTarget::Parameter},
    {"SpezRV57", "ADR_STATLOG",     KeyKind::Number, kFieldU16, RefTarget::Parameter},
    {"SpezRV57", "ADR_WORK",        KeyKind::Number, kFieldU16, RefTarget::Parameter},
    {"SpezRV57", "LOGIC_VERSION",   KeyKind::Number, kFieldU16},
    {"SpezRV57", "LOGIC_SUB_VERSION", KeyKind::Number, kFieldU16},
};
// clang-format on
constexpr KeyDeclFile kSpezAttrFile{"netlist", kSpezAttrKeys};

struct SpezField {
    QString name;  // the netlist attribute
    std::uint16_t* field;
    bool password;
};

// The special parameters of the project's family, from the one table, each
// by its declared key (an undeclared row throws: a reader's fault).
std::vector<SpezField> spezFields(bool u07) {
    ProjectModel& m = model();
    std::vector<SpezField> out;
    if (u07) {
        for (const SpezU07Row& r : kSpezU07Rows)
            out.push_back({declaredKeyText(kSpezAttrFile, "SpezU07", r.netName), &(m.SpezPrmU07.*r.field), false});
    } else {
        for (const SpezRV57Row& r : kSpezRV57Rows)
            out.push_back({declaredKeyText(kSpezAttrFile, "SpezRV57", r.netName), &(m.SpezPrmRV57.*r.field), r.password});
    }
    return out;
}

// How an attribute on an attribute component stands to the special
// parameters' keys. The netlist reader has given a known name the
// netlist's own case already; a name is then read only as the program
// writes it.
enum class SpezSpelling { None, Own, OtherFamily, Misspelt };

QString withoutTrailingDigits(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isDigit()) --n;
    return s.left(n);
}

// The keys `token` is written like, empty when it is meant as none of them:
// a key's stem (its name without a trailing number) in any case and blanks,
// then anything but a further word ("_OLD"): ADR_STAT02, ADR_STAT3 and
// adr_stat2 are ADR_STAT1 and ADR_STAT2 spelt another way, ADR_WORK01,
// ADR_WORK+1 and ADR_WORKx the working list's.
QStringList spezKeysLike(const QString& token) {
    const QString t = token.trimmed().toUpper();
    // The letters and digits alone: ADR-STAT2, ADRSTAT2, ADR_STAT2_ are
    // ADR_STAT2 with its separators lost or added.
    const auto squashed = [](const QString& text) {
        QString out;
        for (QChar c : text)
            if (c.isLetterOrNumber()) out += c.toUpper();
        return out;
    };
    const QString st = squashed(token);
    QStringList out;
    for (const char* family : {"SpezU07", "SpezRV57"})
        for (const QString& k : declaredKeys(kSpezAttrFile, family)) {
            const QString stem = withoutTrailingDigits(k);
            if (out.contains(k)) continue;
            const QString sstem = squashed(stem);
            const QString rest = st.startsWith(sstem) ? st.mid(sstem.size()) : QString();
            const bool digits = st.startsWith(sstem) && std::all_of(rest.cbegin(), rest.cend(), [](QChar c) { return c.isDigit(); });
            if (t == k || digits ||
                (t.startsWith(stem) && t.size() > stem.size() && !t.mid(stem.size()).contains(QLatin1Char('_'))))
                out << k;
        }
    return out;
}

SpezSpelling spezSpelling(const QString& token, bool u07) {
    const char* own = u07 ? "SpezU07" : "SpezRV57";
    const char* other = u07 ? "SpezRV57" : "SpezU07";
    const QString work = declaredKeyText(kSpezAttrFile, own, "ADR_WORK");
    if (declaredKeys(kSpezAttrFile, own).contains(token)) return SpezSpelling::Own;
    // A position of the working list: digits without a leading zero.
    if (const int n = IndexedAttrName(token, work, {}); n >= 0 && token == work + QString::number(n))
        return SpezSpelling::Own;
    if (declaredKeys(kSpezAttrFile, other).contains(token)) return SpezSpelling::OtherFamily;
    return spezKeysLike(token).isEmpty() ? SpezSpelling::None : SpezSpelling::Misspelt;
}

}  // namespace

const KeyDeclFile& specialAttrKeyDecls() { return kSpezAttrFile; }

namespace {
// The product's identity attributes, as the declaration holds them (the
// base keys' marks, "_VAL" and "_PRM", aside).
QStringList identityAttributes() {
    QStringList out;
    for (const QString& k : declaredKeys(kBaseAttrFile, "ATTRIBUTES"))
        if (!k.startsWith(QLatin1Char('_'))) out << k;
    return out;
}
}  // namespace

bool attrComponentReads(QStringView name) {
    using namespace Qt::StringLiterals;
    const QString upper = name.toString().toUpper();
    static const QStringList plain = [] {
        QStringList out = identityAttributes();
        for (const char* family : {"SpezU07", "SpezRV57"})
            for (const QString& k : declaredKeys(kSpezAttrFile, family))
                if (!out.contains(k)) out << k;
        return out;
    }();
    if (plain.contains(upper) && upper != u"ADR_WORK") return true;
    const auto K = [](const char* key) { return declaredKeyText(kBaseAttrFile, "ATTRIBUTES", key); };
    // A base's or a function's name is read as the program writes it; the
    // name reader refuses any other spelling of it.
    // The working list as the special-parameter reader takes it: a position
    // without a leading zero (ADR_WORK01 is refused there).
    const int work = IndexedAttrName(upper, u"ADR_WORK", {});
    return (work >= 0 && upper == u"ADR_WORK"_s + QString::number(work)) || IndexedAttrName(upper, u"BASE", K("_VAL")) >= 0 ||
           IndexedAttrName(upper, u"BASE", K("_PRM")) >= 0 || namedIndex(kBaseNames, name) >= 0 ||
           namedIndex(kFuncNames, name) >= 0;
}

QStringList attrComponentAttributes() {
    using namespace Qt::StringLiterals;
    QStringList out = identityAttributes();
    out << u"Base1…Base15"_s << u"Func0…Func15"_s << u"BASE<k>_VAL"_s << u"BASE<k>_PRM"_s << u"ADR_WORK<n>"_s;
    for (const char* family : {"SpezU07", "SpezRV57"})
        for (const QString& k : declaredKeys(kSpezAttrFile, family))
            if (!out.contains(k) && k != u"ADR_WORK") out << k;
    return out;
}

void RestoreSpezPrm() {
    mainSink().showProgress(QStringLiteral(u"Восстановление специальных параметров"), 1, 1);
    ResetSpezPrm();
    ProjectModel& m = model();
    DerivedTables& d = storage();
    const bool u07 = isProjectU07();
    const std::vector<SpezField> fields = spezFields(u07);
    std::uint16_t& count = u07 ? m.SpezPrmU07.CountWork : m.SpezPrmRV57.CountWork;
    std::vector<std::uint16_t>& work = u07 ? m.SpezPrmU07.ADR_WORK : m.SpezPrmRV57.ADR_WORK;
    const char* const family = u07 ? "SpezU07" : "SpezRV57";
    const auto K = [family](const char* key) { return declaredKeyText(kSpezAttrFile, family, key); };
    const QString workName = K("ADR_WORK");
    std::map<int, QString> workLines;  // the line of each position of the working list
    const std::size_t workHeld = work.size();  // positions the list held before the netlist's

    const auto& comps = netlist().TblOpisComponentAll;
    const int total = int(comps.size());
    ProgressThrottle throttle(mainSink());
    FieldReport report = NetlistReport();
    // The value of the attribute `name` on the line, when the line is one:
    // a word of 0..65535, and with `code` a parameter's code (group * 128 +
    // number) that names a parameter of the project, or 12771, none. Anything
    // else (empty, not a decimal number, past the word, naming no parameter)
    // is damage: the special parameter would otherwise keep its reset value,
    // or point at nothing, unseen.
    // The line that gave each key its value: a second line of one key is the
    // key given twice, never a later one winning (another spelling of a key
    // is refused before it is read).
    std::map<QString, QString> given;
    const auto readWord = [&report, &given, &workName](const QString& name, const QString& line, bool code,
                                                       int& index, std::uint16_t& out) {
        index = -1;
        const QString token = line.startsWith(Quote) ? betweenQuotes(line, 1) : QString();
        const bool indexed = name == workName;
        if (token != name && !(indexed && token.startsWith(name))) return false;
        // ADR_WORK followed by anything but digits names no position.
        if (token != name && (index = IndexedAttrName(token, name, {})) < 0) {
            noteAttrDamage(report, line, FieldFault::Invalid,
                           QStringLiteral(u"неверная позиция %1: нужен номер 0..%2 из одних цифр после имени")
                               .arg(name)
                               .arg(MaxWorkPrmPosition));
            return false;
        }
        const QString key = index < 0 ? name : name + QString::number(index);
        if (const auto [at, fresh] = given.emplace(key, line); !fresh) {
            noteAttrDamage(report, line, FieldFault::Invalid,
                           QStringLiteral(u"%1 уже задан строкой %2: это один ключ, данный дважды")
                               .arg(key, at->second.trimmed()));
            return false;
        }
        int value = 0;
        const bool parsed = ParseAttrAddrValue(name, line, index, value);
        if (!parsed) {
            const QString text = betweenQuotes(line, 3).trimmed();
            noteAttrDamage(report, line, FieldFault::NotANumber,
                           text.isEmpty() ? QStringLiteral(u"пустое значение") : QStringLiteral(u"не целое число"));
            return false;
        }
        if (value < 0 || value > 65535) {
            noteAttrDamage(report, line, FieldFault::OutOfRange, fieldRangeText(kFieldU16));
            return false;
        }
        // 12771 is "none": another spelling of it ("012771") would leave the
        // special parameter unset without a word.
        if (const QString why = code ? NoneSpeltOtherwise(betweenQuotes(line, 3), value, NoPrmCode) : QString();
            !why.isEmpty()) {
            noteAttrDamage(report, line, FieldFault::Invalid, why);
            return false;
        }
        if (code && value != NoPrmCode) {
            if (const QString why = ParamCodeFault(std::uint16_t(value)); !why.isEmpty()) {
                noteAttrDamage(report, line, FieldFault::Invalid, why);
                return false;
            }
        }
        out = std::uint16_t(value);
        return true;
    };
    for (int i = 0; i < total; ++i) {
        throttle.report(QStringLiteral(u"Восстановление специальных параметров"), i, total);
        const OpisComponent_type& c = comps[std::size_t(i)];
        if (c.KindComp != kind::Attr) continue;
        for (const QString& line : c.ListAttr) {
            int index = -1;
            std::uint16_t word = 0;
            const QString token = line.startsWith(Quote) ? betweenQuotes(line, 1) : QString();
            switch (spezSpelling(token, u07)) {
            case SpezSpelling::None: continue;
            case SpezSpelling::Misspelt: {
                // Read under no key, the special parameter would keep its
                // reset value, "none", without a word.
                QStringList like = spezKeysLike(token);
                if (like.contains(workName)) like = {workName + QStringLiteral(u"<n>, n = 0..%1").arg(MaxWorkPrmPosition)};
                noteAttrDamage(report, line, FieldFault::Invalid,
                               QStringLiteral(u"ключ записан не так, как его пишет программа (%1; номер без ведущих "
                                              u"нулей и пробелов), и не прочитан")
                                   .arg(like.join(QStringLiteral(", "))));
                continue;
            }
            case SpezSpelling::OtherFamily:
                // The other project family's key reaches no image of this
                // project, but a damaged value is still refused: it would be
                // taken as it stands once the project's type is switched.
                readWord(token, line, true, index, word);
                continue;
            case SpezSpelling::Own: break;
            }
            if (readWord(K("LOGIC_VERSION"), line, false, index, word)) d.LogicVersion = word;
            if (readWord(K("LOGIC_SUB_VERSION"), line, false, index, word)) d.LogicSubVersion = word;
            for (const SpezField& f : fields) {
                if (!readWord(f.name, line, true, index, word)) continue;
                *f.field = word;
                if (f.password) m.SpezPrmRV57.YesPass = 1;
            }
            if (readWord(workName, line, true, index, word)) {
                // The position sizes the list: it must be there and fit the count.
                if (index < 0 || index > MaxWorkPrmPosition) {
                    noteAttrDamage(report, line, FieldFault::Invalid,
                                   QStringLiteral(u"неверная позиция ADR_WORK: нужен номер 0..%1 после имени")
                                       .arg(MaxWorkPrmPosition));
                    continue;
                }
                if (index + 1 > count) count = std::uint16_t(index + 1);
                work.resize(count);
                work[std::size_t(index)] = word;
                workLines.emplace(index, line);
                if (!u07) m.SpezPrmRV57.YesWork = 1;
            }
        }
    }
    // The list is as long as its last position: a position before it that
    // no line gives, and the list did not hold, would reach the image as
    // address 0, a word no one wrote.
    for (int n = int(workHeld); n < int(count) && !workLines.empty(); ++n)
        if (!workLines.count(n)) {
            const auto& [last, line] = *workLines.rbegin();
            noteAttrDamage(report, line, FieldFault::Invalid,
                           QStringLiteral(u"нет позиции %1%2, а список слов идет до %1%3: позиции рабочего списка "
                                          u"задаются подряд с 0 (пропуск попал бы в образ адресом 0)")
                               .arg(workName)
                               .arg(n)
                               .arg(last));
            break;
        }
    throwIfDamaged(report);
    throttle.report(QStringLiteral(u"Восстановление специальных параметров"), total, total);
}

// ---------------------------------------------------------------------------

void CreateFunctTextList() {
    DerivedTables& d = storage();
    d.FunctTextList.clear();
    const auto& comps = netlist().TblOpisComponentAll;
    const int total = int(comps.size());
    ProgressThrottle throttle(mainSink());
    throttle.report(QStringLiteral(u"Заполнение StringListFunctText"), 0, total);
    FieldReport report = NetlistReport();
    const auto names = readNameComponent(report, kFuncNames);
    throwIfDamaged(report);
    for (int n = 0; n < FunctTextCount; ++n) {
        // A function the component does not name keeps its default name.
        const std::optional<QString> given = names ? (*names)[std::size_t(n)] : std::nullopt;
        d.FunctTextList << given.value_or(QStringLiteral("Func") + QString::number(n));
    }
    throttle.report(QStringLiteral(u"Заполнение StringListFunctText"), total, total);
}

// ---------------------------------------------------------------------------

void CheckParamUnits() {
    const std::size_t units = model().TblEdIzm.size();
    QStringList faults;
    for (const TParam& p : model().TblParam) {
        // The second entry of a 32-bit parameter repeats its main entry's unit.
        if (flgFormat(p.FLGPRM) == 0 || p.UNITRAZM < units) continue;
        faults << paramValuePlace(p, {u"UNITRAZM"}) +
                      QStringLiteral(u"У параметра %1 единица измерения UNITRAZM %2 вне таблицы единиц 0..%3!")
                          .arg(p.Name)
                          .arg(p.UNITRAZM)
                          .arg(qsizetype(units) - 1);
    }
    if (!faults.isEmpty()) throw AssemblyError(firstLinesAndCount(faults).join(QLatin1Char('\n')));
}

bool BuildDerivedTables() {
    CreateEdIzm();
    CheckParamUnits();
    if (!CreateReserveTables()) return false;
    CreateBaseTables();
    RestoreSpezPrm();
    CreateFunctTextList();
    return true;
}

namespace {
const ProjectStateRegistrar kDerivedTablesUnit{"compiler.derivedTables", session_order::DerivedTables,
                                               resetDerivedTables, [] {
                                                   const DerivedTables& d = derivedTables();
                                                   return d.ListVer.isEmpty() && d.CountVer == 1 && d.CountEdIzm == 0 &&
                                                          d.BasePrmList.isEmpty() && d.BasePrmIdx.empty() &&
                                                          d.BasePrmCount == 0 && d.FunctTextList.isEmpty();
                                               }};
}  // namespace

}  // namespace movra
