// Every reference key the build readers declare, pointed at nothing, at
// another target, at a target of the wrong kind, past its target's range
// and twice at one target: each must be refused naming the key and what
// stands there, and the good file must pass. The cases are keyed by the
// declarations: a reference a reader declares without a case table here
// fails the test, so a new reference cannot be left out of it.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <map>
#include <string>

#include "compiler/component_model.h"
#include "compiler/derived_tables.h"
#include "compiler/groups_builder.h"
#include "compiler/key_decl.h"
#include "compiler/netlist_events.h"
#include "console/console_ini.h"
#include "console/console_key_decls.h"
#include "console/console_routes.h"
#include "console/console_events.h"
#include "console/console_scada_access.h"
#include "gen/journal_headers.h"
#include "core/console_tables.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_settings.h"
#include "consoleimage/spo_refs.h"
#include "core/special_param_table.h"
#include "test_support.h"

namespace movra::test {
namespace {

// One mutation of a good input and what its refusal must name; `says` empty:
// the mutation is a spelling of the same reference and must pass.
struct Mutation {
    // The case name; the special-parameter, menu and base-list cases also use it as the key that
    // looks up their input value.
    const char* what;
    // Sets up the faulty input for this case; it is empty where the input comes from a value
    // looked up by the case name instead.
    std::function<void()> apply;
    // A substring that the refusal text must contain.
    QString says;
};

// The readers keep their tables in global state, so the fixture and each helper below reset the
// tables they fill before filling them again.
class ReferenceDeclarationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetProjectFileState();
        model().reset();
        resetConsoleTables();
        resetEventTables();
        resetNetlist();
        resetDerivedTables();
        clearUnloadedSections();
        // Naming the project Pump makes the readers look for Pump-prefixed files in the temporary
        // directory, which is where readRoutes writes its file.
        projectFileState().ProjectPath = dir.path() + QStringLiteral("/Pump.pjk");
        model().ProjectNastr.VerForZuro07 = 1;
    }
    // Resetting again here keeps these tables from leaking into tests that run afterwards.
    void TearDown() override {
        resetEventTables();
        resetConsoleTables();
        resetNetlist();
        resetDerivedTables();
        model().reset();
    }

    // The netlist's alarm words: TEK6 at 300 with three alarms, TEK7 at 302
    // with two; the file: word 300 and its alarm 1.
    void alarms() {
        // The good file matches the netlist: word 300 is TEK6 and its alarm 1 is "Обрыв фазы".
        // TEK7 has the same text at index 1, so a case must also change the index to reach a
        // different alarm on TEK7.
        resetEventTables();
        resetConsoleTables();
        TEventNet w6;
        w6.TekName = QStringLiteral("TEK6");
        w6.EventPrmAdr = 300;
        for (const char16_t* t : {u"Перегрев", u"Обрыв фазы", u"Перегрузка"}) w6.MassValue.push_back(TREvt{QString::fromUtf16(t)});
        TEventNet w7;
        w7.TekName = QStringLiteral("TEK7");
        w7.EventPrmAdr = 302;
        for (const char16_t* t : {u"Пробой", u"Обрыв фазы"}) w7.MassValue.push_back(TREvt{QString::fromUtf16(t)});
        eventTables().MassGEventNet = {TGGEventNet{QStringLiteral("G"), 1, {w6, w7}}};
        TEventU word;
        word.InMegGr = true;
        word.AdrPrm = 300;
        TEventU alarm;
        alarm.Name = QStringLiteral(u"Обрыв фазы");
        alarm.AdrPrm = 300;
        alarm.index = 1;
        consoleTables().EventU = {word, alarm};
    }
    // The live EventU table that the alarm mutations edit in place.
    static std::vector<TEventU>& rows() { return consoleTables().EventU; }
    QString alarmFaults() { return RouteIndexFaults().join(QLatin1Char('\n')); }

    // The demo's routes file with one text replaced, read as the build reads it.
    QString readRoutes(const char* from, const char* to) {
        // The check that the text is present fails a case whose target text is missing from the
        // demo file, instead of letting it read an unchanged file and pass; QByteArray::replace
        // changes every occurrence.
        QByteArray bytes = readAll(QStringLiteral(MOVRA_SOURCE_DIR "/examples/demo/demo_consoleTroublShuting.ini"));
        EXPECT_TRUE(bytes.contains(from)) << from;
        bytes.replace(from, to);
        writeAll(dir.path() + QStringLiteral("/PumpTroublShuting.ini"), bytes);
        // Dialogs and unloaded sections are cleared, so the returned text holds only this read's
        // messages.
        ui.dialogs.clear();
        clearUnloadedSections();
        ReadIniTroublShuting();
        return ui.dialogs.texts().join(QLatin1Char('\n'));
    }

    // A parameter of the table; the second word of a 32-bit one (no
    // description) shares its owner's component.
    static void addParam(int g, int n, const char* name, const char* kind, const char* full) {
        // CompIndex is group × 10 + number, except for a row with an empty full name (a second
        // word), which takes its owner's number n − 1: UST2 at 1/2 and its second word at 1/3 both
        // get 12.
        TParam p;
        p.Name = QString::fromLatin1(name);
        p.Kind = QString::fromLatin1(kind);
        p.FullName = QString::fromLatin1(full);
        p.IDGR = std::uint8_t(g);
        p.IDPRM = std::uint8_t(n);
        p.CompIndex = g * 10 + (full[0] ? n : n - 1);
        model().TblParam.push_back(p);
    }

    // The parameters 1/1, 1/4 and the 32-bit UST2 at 1/2 (its second word
    // 1/3), and a base list given by its attribute line.
    QString baseFaults(const QStringList& lines) {
        // Parameter codes in the base lists are written as four digits, group then number, so 0101
        // is UST1, 0103 is UST2's second word and 0105 is one past group 1's four numbers.
        model().TblParam.clear();
        addParam(1, 1, "UST1", "UST", "One");
        addParam(1, 2, "UST2", "UST_4BYTE", "Two");
        addParam(1, 3, "UST2", "UST_4BYTE", "");
        addParam(1, 4, "UST4", "UST", "Four");
        resetNetlist();
        netlist().SourcePath = QStringLiteral("/x/demo.net");
        // ATR1 is a BASE16 instance without attributes; ATR2 carries the attribute lines under
        // test.
        for (const auto& [inst, proto, attrs] :
             {std::tuple{"ATR1", "BASE16", QStringList{}}, std::tuple{"ATR2", "ATTRIBUTES", lines}}) {
            OpisComponent_type c;
            c.compInst = QString::fromLatin1(inst);
            c.originalName = QString::fromLatin1(proto);
            c.KindComp = KindOfInstance(c.compInst);
            c.ListAttr = attrs;
            netlist().TblOpisComponentAll.push_back(c);
        }
        // CreateBaseTables reports a fault by throwing AssemblyError; an empty result means the
        // lines were accepted.
        try {
            CreateBaseTables();
        } catch (const AssemblyError& e) {
            return e.text();
        }
        return QString();
    }
    // The parameters of baseFaults and a netlist of one component holding one
    // attribute.
    void oneComponent(const char* inst, const char* proto, const QString& attr, const QString& value) {
        // Only the parameter table from baseFaults is kept: the netlist is replaced by a single
        // component.
        baseFaults({});
        resetNetlist();
        netlist().SourcePath = QStringLiteral("/x/demo.net");
        OpisComponent_type c;
        c.compInst = QString::fromLatin1(inst);
        c.originalName = QString::fromLatin1(proto);
        c.KindComp = KindOfInstance(c.compInst);
        c.ListAttr = {QStringLiteral("\"%1\" \"%2\"").arg(attr, value)};
        netlist().TblOpisComponentAll.push_back(c);
    }
    // A special parameter's attribute of its project family over the same
    // parameters, read as the build reads it.
    QString spezFaults(const std::string& family, const QString& attr, const QString& value) {
        oneComponent("ATR1", "ATTRIBUTES", attr, value);
        // IndexProj selects the family whose special parameters RestoreSpezPrm reads.
        model().ProjectNastr.IndexProj = family == "SpezU07" ? 5 : 1;
        try {
            RestoreSpezPrm();
        } catch (const AssemblyError& e) {
            return e.text();
        }
        return QString();
    }
    // The values each special parameter's code is tried with, by case.
    static const std::map<std::string, QString>& spezValues() {
        // Codes are group × 128 + number: 133 is 1/5 (no such parameter), 130 is UST2, 131 its
        // second word, and 65535 is 511/127. 65536 does not fit the field, and the expected
        // messages take 12771 as "no reference", so a leading zero before it must be refused as
        // another spelling.
        static const std::map<std::string, QString> v = {
            {"no parameter there", QStringLiteral("133")},  {"zero", QStringLiteral("0")},
            {"far past", QStringLiteral("65535")},           {"past the field", QStringLiteral("65536")},
            {"the second word of a 32-bit parameter", QStringLiteral("131")},
            {"a name for a code", QStringLiteral("UST1")}, {"none", QStringLiteral("12771")},
            {"none spelt otherwise", QStringLiteral("012771")},
            {"the 32-bit parameter itself", QStringLiteral("130")},
        };
        return v;
    }
    // Every apply here is empty, because the test loop takes each case's value from spezValues by
    // name.
    static std::vector<Mutation> spezCases() {
        return {
            {"no parameter there", [] {}, QStringLiteral(u"нет параметра с группой 1 и номером 5")},
            {"zero", [] {}, QStringLiteral(u"нет параметра с группой 0 и номером 0")},
            {"far past", [] {}, QStringLiteral(u"нет параметра с группой 511 и номером 127")},
            {"past the field", [] {}, QStringLiteral(u"= \"65536\"")},
            {"the second word of a 32-bit parameter", [] {},
             QStringLiteral(u"второй регистр 32-битного параметра UST2 (его адрес 130)")},
            {"a name for a code", [] {}, QStringLiteral(u"не целое число")},
            {"none", [] {}, QString()},
            {"none spelt otherwise", [] {}, QStringLiteral(u"читается как 12771, а 12771 значит «ссылки нет»")},
            {"the 32-bit parameter itself", [] {}, QString()},
        };
    }
    // A menu's link, read as the build reads it: the log lines of the stage.
    QString menuFaults(const QString& value) {
        // BuildMenus returns true when the link is accepted; otherwise its log lines are the
        // refusal.
        oneComponent("MENU1", "MENU", QStringLiteral("LINK1"), value);
        ui.sink.clear();
        if (BuildMenus()) return QString();
        return ui.sink.logLines().join(QLatin1Char('\n'));
    }
    // The menu link takes the same values and messages as a special parameter, except that a name
    // is refused with the key and value quoted.
    static std::vector<Mutation> menuCases() {
        std::vector<Mutation> out = spezCases();
        for (Mutation& m : out)
            if (std::string(m.what) == "a name for a code") m.says = QStringLiteral(u"LINK1 = \"UST1\"");
        return out;
    }
    // The SCADA access lists over setpoints UST1 (1/1) and the 32-bit UST2
    // (1/2, its second word 1/3), current values TEK1 (2/1) and the 32-bit
    // TEK2 (2/2, 2/3); one code in one list, checked as the build checks.
    static QString asuFaults(AccessList list, const std::vector<std::uint16_t>& codes) {
        model().TblParam.clear();
        addParam(1, 1, "UST1", "UST", "One");
        addParam(1, 2, "UST2", "UST_4BYTE", "Two");
        addParam(1, 3, "UST2", "UST_4BYTE", "");
        addParam(2, 1, "TEK1", "TEK", "Three");
        addParam(2, 2, "TEK2", "TEK_4BYTE", "Four");
        addParam(2, 3, "TEK2", "TEK_4BYTE", "");
        resetConsoleTables();
        accessCodes(list) = codes;
        accessCount(list) = std::uint16_t(codes.size());
        return AccessCodesWithoutParameter().join(QLatin1Char('\n'));
    }
    static std::vector<Mutation> asuCases(AccessList list) {
        const bool tek = list == AccessList::Tek;
        // The cases only store the list and codes in asuCode; the test loop reads them back and
        // calls asuFaults with them.
        const auto code = [list](std::uint16_t c) { return [list, c] { asuCode() = {list, {c}}; }; };
        return {
            {"no parameter there", code(2 * 128 + 5), QStringLiteral(u"нет параметра с этим адресом")},
            {"zero", code(0), QStringLiteral(u"= \"0\": нет параметра с этим адресом")},
            {"far past", code(65535), QStringLiteral(u"= \"65535\": нет параметра")},
            {"a parameter of the other kind", code(tek ? 129 : 257),
             tek ? QStringLiteral(u"UST1 — уставка (UST), а это список текущих параметров")
                 : QStringLiteral(u"TEK1 — текущий параметр (TEK), а это список уставок")},
            {"the second word of a 32-bit parameter", code(tek ? 259 : 131),
             tek ? QStringLiteral(u"второй регистр 32-битного параметра TEK2 (его адрес 258)")
                 : QStringLiteral(u"второй регистр 32-битного параметра UST2 (его адрес 130)")},
            {"a parameter of its kind", code(tek ? 257 : 129), QString()},
            {"a 32-bit parameter of its kind", code(tek ? 258 : 130), QString()},
            {"two entries on one target", [list, tek] { asuCode() = {list, {std::uint16_t(tek ? 257 : 129), std::uint16_t(tek ? 258 : 130), std::uint16_t(tek ? 257 : 129)}}; },
             tek ? QStringLiteral(u"AdrPrmTek2 = \"257\": TEK1 уже в списке (строка 0)")
                 : QStringLiteral(u"AdrPrmUst2 = \"129\": UST1 уже в списке (строка 0)")},
        };
    }
    // The netlist's events: net 4 with "Перегрев" (index 0, one parameter:
    // UST1 at 1/1) and "Обрыв" (index 1, none), at positions 0 and 1; the
    // saved rows as the file gives them, their choices carried as the build
    // carries them. What was not carried is named in the log.
    QString trendFaults(const std::vector<TTrend_type>& saved) {
        // CreateMassTrend builds the rows from the netlist events; the saved rows then replace
        // them, and AddMassTend logs whatever of the saved rows it could not carry over.
        baseFaults({});
        resetEventTables();
        resetConsoleTables();
        TEventNet net;
        net.EventNum = 4;
        TREvt hot{QStringLiteral(u"Перегрев")};
        hot.ValueIndex = 0;
        hot.countPrm = 1;
        hot.MassPrm = {TTrendPrm{1, 1}};
        TREvt cut{QStringLiteral(u"Обрыв")};
        cut.ValueIndex = 1;
        net.MassValue = {hot, cut};
        eventTables().MassGEventNet = {TGGEventNet{QStringLiteral("G"), 2, {net}}};
        CreateMassTrend();
        consoleTables().DMassTrend_type = saved;
        ui.sink.clear();
        AddMassTend(SavedTrendParams::Whole);
        return ui.sink.logLines().join(QLatin1Char('\n'));
    }
    // CountPrm is taken from the array's size, so the two always agree.
    static TTrend_type trendRow(int id, int net, int index, const char16_t* name, std::vector<std::pair<int, int>> prms = {}) {
        TTrend_type e;
        e.ID = std::uint16_t(id);
        e.nGr = std::uint16_t(net);
        e.InGr = std::uint16_t(index);
        e.Name = QString::fromUtf16(name);
        e.Typ = 13;
        for (const auto& [g, n] : prms) e.MassAdrPrm.push_back(TPrm_type{std::uint16_t(g), std::uint16_t(n)});
        e.CountPrm = std::uint16_t(e.MassAdrPrm.size());
        return e;
    }
    // Static storage lets mutation lambdas that capture nothing hand their rows to the test loop;
    // each case overwrites it before it is read.
    static std::vector<TTrend_type>& trendRows() {
        static std::vector<TTrend_type> rows;
        return rows;
    }
    // The PC tool's lists over the parameters of the access lists, checked
    // as the build checks them.
    static QString pcToolFaults(bool edit, std::vector<std::uint16_t> codes) {
        asuFaults(AccessList::Tek, {257});
        ProjectSettingsState& ps = projectSettings();
        ps.PrmVelmarEdit.clear();
        ps.PrmVelmarMonitor.clear();
        (edit ? ps.PrmVelmarEdit : ps.PrmVelmarMonitor) = std::move(codes);
        return PcToolListFaults().join(QLatin1Char('\n'));
    }
    static std::vector<std::uint16_t>& pcToolCodes() {
        static std::vector<std::uint16_t> codes;
        return codes;
    }
    static std::vector<Mutation> pcToolCases(bool edit) {
        const auto codes = [](std::vector<std::uint16_t> c) { return [c] { pcToolCodes() = c; }; };
        std::vector<Mutation> v = {
            {"no parameter there", codes({2 * 128 + 5}), QStringLiteral(u"нет параметра с этим адресом (группа 2, номер 5)")},
            {"zero", codes({0}), QStringLiteral(u"= \"0\": нет параметра")},
            {"far past", codes({65535}), QStringLiteral(u"= \"65535\": нет параметра")},
            {"the second word of a 32-bit parameter", codes({edit ? std::uint16_t(131) : std::uint16_t(259)}),
             edit ? QStringLiteral(u"второй регистр 32-битного параметра UST2 (его адрес 130)")
                  : QStringLiteral(u"второй регистр 32-битного параметра TEK2 (его адрес 258)")},
            {"one parameter twice", codes({129, 130, 129}), QStringLiteral(u"UST1 уже в списке (строка 0)")},
            {"parameters of the list", codes({129, 130}), QString()},
        };
        // The edit list accepts setpoints only, while the monitor list accepts current values and
        // setpoints alike.
        if (edit) v.push_back({"a current value in the edit list", codes({257}), QStringLiteral(u"TEK1 — не уставка")});
        else v.push_back({"current values and setpoints", codes({257, 258, 129}), QString()});
        return v;
    }
    // Shared between asuCases' lambdas and the test loop; it holds the list and codes of the last
    // case applied.
    static std::pair<AccessList, std::vector<std::uint16_t>>& asuCode() {
        static std::pair<AccessList, std::vector<std::uint16_t>> c{AccessList::Tek, {}};
        return c;
    }
    // For example, prm(0, "0101") gives the line "BASE0_PRM" "0101".
    static QString prm(int k, const char* list) {
        return QStringLiteral("\"BASE%1_PRM\" \"%2\"").arg(k).arg(QString::fromLatin1(list));
    }

    // The map is keyed by "file/section/key", exactly as the test builds keys from the
    // declarations; every table must match a declared reference, and every declared reference must
    // have a table.
    std::map<std::string, std::vector<Mutation>> tables() {
        const QString file = QStringLiteral(u"[EventU] ");
        // Keyed by name, only the text cases apply; keyed by index, the index cases are added to
        // them.
        const auto alarmCases = [&](bool byName) {
            std::vector<Mutation> v = {
                {"another alarm's text", [] { rows()[1].Name = QStringLiteral(u"Перегрузка"); },
                 QStringLiteral(u"Перегрузка в файле, авария 1 слова TEK6 — это Обрыв фазы")},
                {"the text in another case", [] { rows()[1].Name = QStringLiteral(u"обрыв фазы"); },
                 QStringLiteral(u"обрыв фазы в файле")},
                {"the text blank", [] { rows()[1].Name = QStringLiteral("  "); }, QStringLiteral(u"в файле, авария 1")},
                {"blanks around the text", [] { rows()[1].Name = QStringLiteral(u" Обрыв фазы "); }, QString()},
                {"the word's parameter for a text", [] { rows()[1].Name = QStringLiteral("TEK6"); },
                 QStringLiteral(u"TEK6 в файле")},
            };
            const std::vector<Mutation> byIndex = {
                {"one past the word", [] { rows()[1].index = 3; }, QStringLiteral(u"аварии с индексами 0..2")},
                {"far past", [] { rows()[1].index = 65535; }, QStringLiteral(u"index1 = \"65535\"")},
                {"zero: another alarm", [] { rows()[1].index = 0; }, QStringLiteral(u"авария 0 слова TEK6 — это Перегрев")},
                {"two alarms on one place", [] { rows().push_back(rows()[1]); },
                 QStringLiteral(u"этот индекс уже у аварии index1 слова TEK6")},
            };
            if (!byName) v.insert(v.end(), byIndex.begin(), byIndex.end());
            return v;
        };
        std::map<std::string, std::vector<Mutation>> t;
        t["TroublShuting.ini/EventU/Name"] = alarmCases(true);
        t["TroublShuting.ini/EventU/index"] = alarmCases(false);
        t["TroublShuting.ini/EventU/AdrPrm"] = {
            {"a word the netlist lacks", [] { rows()[0].AdrPrm = rows()[1].AdrPrm = 301; },
             QStringLiteral(u"AdrPrm0 = \"301\": в проекте нет слова аварий с таким адресом")},
            {"zero", [] { rows()[0].AdrPrm = rows()[1].AdrPrm = 0; }, QStringLiteral(u"AdrPrm0 = \"0\"")},
            // Another word whose alarm at the index is another: named.
            {"another word's address", [] { rows()[0].AdrPrm = rows()[1].AdrPrm = 302; rows()[1].index = 0; },
             QStringLiteral(u"авария 0 слова TEK7 — это Пробой")},
            {"a word given twice", [] { rows().push_back(rows()[0]); },
             QStringLiteral(u"слово аварий с этим адресом уже дано строкой 0")},
            {"a route on the word row", [] { rows()[0].YesMarsh = true; rows()[0].contWind = 3; },
             QStringLiteral(u"строка слова аварий (InMegGr=1) с маршрутом")},
        };
        // In the demo file, NomWindYes is 1 and NomWindNot is 2; each case replaces that one line.
        // These cases make their own checks inside apply and leave `says` empty, because the test
        // loop only calls apply for this section.
        for (const char* key : {"NomWindYes", "NomWindNot"}) {
            const std::string k = key;
            const QByteArray good = "1MassWind0" + QByteArray(key) + (k == "NomWindYes" ? "=1\r\n" : "=2\r\n");
            const auto to = [k, key](const char* v) { return "1MassWind0" + QByteArray(key) + "=" + v + "\r\n"; };
            std::vector<Mutation>& v = t["TroublShuting.ini/EventU:MassWind/" + k];
            for (const auto& [what, value, says] :
                 {std::tuple{"zero", "0", u"в маршруте нет окна с этим номером"},
                  std::tuple{"one past the route", "3", u"в маршруте нет окна с этим номером"},
                  std::tuple{"far past", "65535", u"в маршруте нет окна с этим номером"},
                  std::tuple{"past the field", "65536", u"65536"},
                  std::tuple{"not a number", "x", u"не число"}}) {
                // The byte arrays are copied into the lambda, so they stay valid after this loop
                // ends.
                const QByteArray from = good, into = to(value);
                const QString told = QString::fromUtf16(says);
                v.push_back({what, [this, from, into, told, key] {
                                 const QString text = readRoutes(from.constData(), into.constData());
                                 // Each refusal must name the key and the reason.
                                 EXPECT_TRUE(text.contains(QStringLiteral("1MassWind0") + QString::fromLatin1(key)))
                                     << text.toStdString();
                                 EXPECT_TRUE(text.contains(told)) << text.toStdString();
                             },
                             QString()});
            }
        }
        // The window a window was opened from: one of the route's (0, the
        // first window, included).
        {
            // Window 0, the first window, is an allowed parent, so the lower bound is checked with
            // −1; another window of the route, 2, must read without any message.
            std::vector<Mutation>& v = t["TroublShuting.ini/EventU:MassWind/NomWindParent"];
            for (const auto& [what, value, says] :
                 {std::tuple{"one past the route", "3", u"в маршруте нет окна с этим номером"},
                  std::tuple{"far past", "65535", u"в маршруте нет окна с этим номером"},
                  std::tuple{"negative", "-1", u"в маршруте нет окна с этим номером"},
                  std::tuple{"not a number", "x", u"не число"},
                  std::tuple{"another window of the route", "2", u""}}) {
                const QByteArray into = QByteArray("1MassWind1NomWindParent=") + value + "\r\n";
                const QString told = QString::fromUtf16(says);
                v.push_back({what, [this, into, told] {
                                 const QString text = readRoutes("1MassWind1NomWindParent=0\r\n", into.constData());
                                 if (told.isEmpty()) {
                                     EXPECT_EQ(text, QString());
                                     return;
                                 }
                                 EXPECT_TRUE(text.contains(QStringLiteral("1MassWind1NomWindParent"))) << text.toStdString();
                                 EXPECT_TRUE(text.contains(told)) << text.toStdString();
                             },
                             QString()});
            }
        }
        // Every apply is empty: the test loop supplies each case's attribute lines from baseLists
        // by name.
        t["netlist/ATTRIBUTES/_PRM"] = {
            {"no parameter there", [] {}, QStringLiteral(u"нет параметра с кодом 0909")},
            {"zero", [] {}, QStringLiteral(u"нет параметра с кодом 0000")},
            {"one past the group", [] {}, QStringLiteral(u"нет параметра с кодом 0105")},
            {"far past", [] {}, QStringLiteral(u"нет параметра с кодом 9999")},
            {"the second word of a 32-bit parameter", [] {}, QStringLiteral(u"второй регистр 32-битного параметра UST2")},
            {"a name for a code", [] {}, QStringLiteral(u"код «UST1» не из четырех цифр")},
            {"the code without its leading zero", [] {}, QStringLiteral(u"код «101» не из четырех цифр")},
            {"two spellings of one base", [] {}, QStringLiteral(u"ключ записан не так, как его пишет программа (BASE1_PRM")},
            {"blanks around the codes", [] {}, QString()},
        };
        // A trend row names its event by position, net and index, and its text.
        const auto rowsOf = [](std::vector<TTrend_type> rows) { return [rows] { trendRows() = rows; }; };
        // The netlist has net 4 with events at positions 0 and 1; event 60, position 2 and net 5
        // do not exist. A saved text that belongs to the other event is reported with the event's
        // current place, 1, 4, 1.
        t["_Trend.ini/MassTrend_type/ID"] = {
            {"an event the netlist lacks", rowsOf({trendRow(60, 4, 0, u"Пробой")}),
             QStringLiteral(u"ID0/nGr0/InGr0 = 60, 4, 0: в схеме нет такого события")},
            {"one past the events", rowsOf({trendRow(2, 4, 2, u"")}),
             QStringLiteral(u"ID0/nGr0/InGr0 = 2, 4, 2: в схеме нет такого события")},
            {"another net", rowsOf({trendRow(0, 5, 0, u"Перегрев")}), QStringLiteral(u"= 0, 5, 0: в схеме нет такого события")},
            {"another event's text at the place", rowsOf({trendRow(0, 4, 0, u"Обрыв")}),
             QStringLiteral(u"Обрыв\" теперь 1, 4, 1")},
            {"two rows on one event", rowsOf({trendRow(0, 4, 0, u"Перегрев"), trendRow(0, 4, 0, u"Перегрев")}),
             QStringLiteral(u"ID1/nGr1/InGr1 = 0, 4, 0: событие \"Перегрев\" уже взято из строки ID0")},
            {"the text with blanks around it", rowsOf({trendRow(0, 4, 0, u" Перегрев ", {{1, 1}})}), QString()},
            {"the event itself", rowsOf({trendRow(1, 4, 1, u"Обрыв")}), QString()},
        };
        // The event "Перегрев" has only parameter 1/1; 1/4 exists in the table but does not belong
        // to the event, so it is dropped just like 9/9.
        t["_Trend.ini/MassTrend_type:MassAdrPrm/Gr"] = {
            {"a parameter the event lacks", rowsOf({trendRow(0, 4, 0, u"Перегрев", {{1, 1}, {9, 9}})}),
             QStringLiteral(u"удалены: MassAdrPrm0Gr1/InGr1 = 9, 9")},
            {"another parameter's numbers", rowsOf({trendRow(0, 4, 0, u"Перегрев", {{1, 4}})}),
             QStringLiteral(u"удалены: MassAdrPrm0Gr0/InGr0 = 1, 4")},
            {"zero", rowsOf({trendRow(0, 4, 0, u"Перегрев", {{0, 0}})}), QStringLiteral(u"MassAdrPrm0Gr0/InGr0 = 0, 0")},
            {"the event's own parameter", rowsOf({trendRow(0, 4, 0, u"Перегрев", {{1, 1}})}), QString()},
        };
        t["<project>.ini/PrmVelmarCountMonitorPrm/"] = pcToolCases(false);
        t["<project>.ini/PrmVelmarCountEditPrm/"] = pcToolCases(true);
        t["Dostup_ASU.ini/DefaultASU/AdrPrmTek"] = asuCases(AccessList::Tek);
        t["Dostup_ASU.ini/DefaultASU/AdrPrmUst"] = asuCases(AccessList::Ust);
        // Every special parameter of the table, and the working list, of
        // each family: a parameter's code, judged by one check.
        for (const SpezU07Row& r : kSpezU07Rows) t[std::string("netlist/SpezU07/") + r.netName] = spezCases();
        for (const SpezRV57Row& r : kSpezRV57Rows) t[std::string("netlist/SpezRV57/") + r.netName] = spezCases();
        t["netlist/SpezU07/ADR_WORK"] = spezCases();
        t["netlist/SpezRV57/ADR_WORK"] = spezCases();
        t["netlist/Menu/LINK"] = menuCases();
        // A journal parameter names its journal by number (99: none).
        const auto jrn = [](int idjrn) {
            return [idjrn] { model().TblJrnPrm[0].IDJRN = std::uint8_t(idjrn); };
        };
        t["netlist/JrnParam/IDJRN"] = {
            {"a journal the project lacks", jrn(7), QStringLiteral(u"параметр журнала JPRM1 («Ток») называет IDJRN 7")},
            {"zero", jrn(0), QStringLiteral(u"называет IDJRN 0, а журнала с этим номером в проекте нет (журналы: 1, 3)")},
            {"far past", jrn(255), QStringLiteral(u"называет IDJRN 255")},
            {"another journal", jrn(3), QString()},
            {"no journal", jrn(99), QString()},
        };
        return t;
    }

    // Journals 1 and 3, one parameter of journal 1; the headers' texts as
    // the build makes them.
    static QString journalFaults(const Mutation& m) {
        ProjectModel& p = model();
        p.TblEdIzm = {TEdIzm{QStringLiteral("nul"), QString()}};
        p.TblGroup.assign(3, TGroup{});
        TJrnRec a, b;
        a.Num = 1;
        a.Group = 1;
        b.Num = 3;
        b.Group = 2;
        p.TblJrnRec = {a, b};
        TJrnPrm prm;
        prm.Name = QStringLiteral("JPRM1");
        prm.FullName = QStringLiteral(u"Ток");
        prm.IDJRN = 1;
        prm.IDPRM = 1;
        p.TblJrnPrm = {prm};
        m.apply();
        try {
            journalHeaderTexts(false, QStringLiteral("G"));
        } catch (const JournalRangeError& e) {
            return QString::fromStdString(e.what());
        }
        return QString();
    }

    // Holds the Pump files that the readers open.
    QTemporaryDir dir;
    ScopedUi ui;
};

TEST_F(ReferenceDeclarationsTest, EveryDeclaredReferenceRefusesEveryWrongTarget) {
    auto t = tables();
    // The inputs of the base-list cases, keyed by case name. The literal 01 is an octal 1, so the
    // second line starts as BASE1 and is then respelt BASE01, giving two spellings of one base.
    const std::map<std::string, QStringList> baseLists = {
        {"no parameter there", {prm(0, "0101,0909")}},
        {"zero", {prm(0, "0000")}},
        {"one past the group", {prm(0, "0105")}},
        {"far past", {prm(0, "9999")}},
        {"the second word of a 32-bit parameter", {prm(0, "0103")}},
        {"a name for a code", {prm(0, "UST1")}},
        {"the code without its leading zero", {prm(0, "101")}},
        {"two spellings of one base", {prm(1, "0101"), prm(01, "0104").replace(QStringLiteral("BASE1"), QStringLiteral("BASE01"))}},
        {"blanks around the codes", {prm(0, " 0101 , 0104 ,")}},
    };
    // Counts the cases run, so that an empty set of declarations cannot pass unnoticed.
    int run = 0;
    for (const KeyDeclFile* f : {&troublKeyDecls(), &baseAttrKeyDecls(), &netlistAttrKeyDecls(), &specialAttrKeyDecls(),
                                 &asuKeyDecls(), &trendKeyDecls(), &projectIniKeyDecls()}) {
        for (const KeyDecl* d : declaredReferences(*f)) {
            // Built the same way as the keys of tables(), so a declaration and its cases meet only
            // when file, section and key all match.
            const std::string key = std::string(f->file) + "/" + d->section + "/" + d->key;
            SCOPED_TRACE(key);
            const auto it = t.find(key);
            ASSERT_NE(it, t.end()) << "a declared reference without a case table here: add its cases";
            ASSERT_FALSE(it->second.empty());
            for (const Mutation& m : it->second) {
                SCOPED_TRACE(m.what);
                ++run;
                // Each family builds its own input and checks it in its own branch, then continues
                // with the next case.
                if (std::string(d->section) == "JrnParam") {
                    const QString says = journalFaults(m);
                    if (m.says.isEmpty()) EXPECT_EQ(says, QString());
                    else EXPECT_TRUE(says.contains(m.says)) << says.toStdString();
                    continue;
                }
                if (f == &projectIniKeyDecls()) {
                    m.apply();
                    const QString says = pcToolFaults(std::string(d->section) == "PrmVelmarCountEditPrm", pcToolCodes());
                    if (m.says.isEmpty()) EXPECT_EQ(says, QString());
                    else EXPECT_TRUE(says.contains(m.says)) << says.toStdString();
                    continue;
                }
                if (f == &trendKeyDecls()) {
                    m.apply();
                    const QString says = trendFaults(trendRows());
                    if (m.says.isEmpty()) EXPECT_EQ(says, QString());
                    else EXPECT_TRUE(says.contains(m.says)) << says.toStdString();
                    continue;
                }
                if (f == &asuKeyDecls()) {
                    m.apply();
                    const QString says = asuFaults(asuCode().first, asuCode().second);
                    if (m.says.isEmpty()) EXPECT_EQ(says, QString());
                    else EXPECT_TRUE(says.contains(m.says)) << says.toStdString();
                    continue;
                }
                if (f == &specialAttrKeyDecls()) {
                    // ADR_WORK is read with an index, so its attribute name gets a "0" appended;
                    // the refusal must name the attribute as well.
                    const QString attr = QString::fromLatin1(d->key) +
                                         (std::string(d->key) == "ADR_WORK" ? QStringLiteral("0") : QString());
                    const QString says = spezFaults(d->section, attr, spezValues().at(m.what));
                    if (m.says.isEmpty()) {
                        EXPECT_EQ(says, QString());
                    } else {
                        EXPECT_TRUE(says.contains(m.says)) << says.toStdString();
                        EXPECT_TRUE(says.contains(attr)) << says.toStdString();
                    }
                    continue;
                }
                if (std::string(d->section) == "Menu") {
                    const QString says = menuFaults(spezValues().at(m.what));
                    if (m.says.isEmpty()) {
                        EXPECT_EQ(says, QString());
                    } else {
                        EXPECT_TRUE(says.contains(m.says)) << says.toStdString();
                        EXPECT_TRUE(says.contains(QStringLiteral("LINK1"))) << says.toStdString();
                    }
                    continue;
                }
                if (std::string(d->section) == "ATTRIBUTES") {
                    const QString says = baseFaults(baseLists.at(m.what));
                    if (m.says.isEmpty()) EXPECT_EQ(says, QString());
                    else EXPECT_TRUE(says.contains(m.says)) << says.toStdString();
                    continue;
                }
                // The route-window cases make their checks inside apply.
                if (std::string(d->section) == "EventU:MassWind") {
                    m.apply();
                    continue;
                }
                // What remains are the EventU keys: the good file is rebuilt and must pass first,
                // so any message reported afterwards comes from the mutation.
                alarms();
                ASSERT_EQ(alarmFaults(), QString());  // the good file passes
                m.apply();
                const QString says = alarmFaults();
                if (m.says.isEmpty()) EXPECT_EQ(says, QString());
                else EXPECT_TRUE(says.contains(m.says)) << says.toStdString();
            }
            // Erasing each key once its cases have run leaves only the tables that no reader
            // declares.
            t.erase(it);
        }
    }
    // Every case table belongs to a declared reference.
    for (const auto& [key, cases] : t) ADD_FAILURE() << key << ": cases of a reference no reader declares";
    EXPECT_GE(run, 38);
    // The good files pass: the demo's routes, a base list of codes.
    EXPECT_EQ(readRoutes("Count=4", "Count=4"), QString());
    EXPECT_EQ(baseFaults({prm(0, "0101"), prm(1, "0104")}), QString());
}

}  // namespace
}  // namespace movra::test
