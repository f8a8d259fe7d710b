#include "office/dop_prm_workbook.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "console/console_dop_prm.h"
#include "core/console_tables.h"
#include "core/project_file.h"
#include "office/office_conventions.h"
#include "office/workbook_reader.h"
#include "office/workbook_writer.h"
#include "platform/delphi_numerics.h"
#include "platform/dialogs.h"

namespace movra {

const char16_t* const kDopPrmSheetNames[13] = {
    u"Список специальных параметров",
    u"Список парам.авар.журналов",
    u"Список парам.пуск.журналов",
    u"Список парам.UF",
    u"Список парам.самописца",
    u"Список дост.парам.АСУ",
    u"Парам.сч.электричества",
    u"Парам.журн.электрич.",
    u"Список парам.XML",
    u"Словосостояние СУ",
    // The Latin q at the end of "Пользовательски" is part of the names.
    u"Пользовательскиq протокол АСУ",
    u"Пользовательскиq протокол ТМС",
    u"фильтры поддер.механизмов SPO",
};

namespace {

enum Sheet : int {
    SpecialSheet,
    AlarmSheet,
    StartSheet,
    UFSheet,
    PlotterSheet,
    LimitASUSheet,
    ElectrSheet,
    ElectrJournalSheet,
    XMLSheet,
    SlowSostSheet,
    ProtASUSheet,
    ProtTMCSheet,
    MechanismSheet,
};

QString sheetName(Sheet s) { return QString::fromUtf16(kDopPrmSheetNames[s]); }
// The worksheet a table goes to: 1..9, then 11..14.
int worksheetOf(Sheet s) { return s < SlowSostSheet ? int(s) + 1 : int(s) + 2; }

constexpr int kWorksheets = 20;
// The image counts status words in one byte.
constexpr int kMaxSlowSostIndex = 254;
// Longest list a count cell may ask for, as the console's INI files allow.
constexpr int kMaxListRows = 65535;

const QString kFileName = QStringLiteral("DopPrmZuro07.xls");

QString N(std::int64_t v) { return QString::number(v); }
QString T(const char16_t* s) { return QString::fromUtf16(s); }

QStringList refHeads() {
    return {T(u"№"),  T(u"Обозн. в СПО"), T(u"Наименов. для поиска"), T(u"Симв.обозначение Prm"),
            T(u"ID"), T(u"Группа"),       T(u"В группе"),             T(u"Наименование Prm")};
}

QStringList refRow(int i, const TDopPrmSPOZur07& p) {
    return {N(i), p.NameVal_SPO, p.NameSearchPrm, p.NameSym, N(p.ID), N(p.InGrp), N(p.InOfGrp), p.NamePrm};
}

using Rows = std::vector<QStringList>;

void put(WorkbookWriter& book, Sheet s, const Rows& rows, int cols) {
    const int n = worksheetOf(s);
    book.setSheetName(n, sheetName(s));
    Rows block = rows;
    block.resize(std::max<std::size_t>(block.size(), 1));
    book.writeTextBlock(n, 1, 1, block, cols);
    FormatSheetHeader(book, n);
}

template <typename Array>
void putGrn(WorkbookWriter& book, Sheet s, const Array& table) {
    QStringList head = refHeads();
    head << T(u"Наименование Column Prm");
    Rows rows = {head};
    for (std::size_t i = 0; i < table.size(); ++i) rows.push_back(refRow(int(i), table[i]) << table[i].NameColumn);
    put(book, s, rows, 9);
}

const char16_t* const kPlotterPurposes[kPlotterCount] = {u"Полный ток ПЭД", u"Активный ток ПЭД", u"Ток ПЭД фазы А",
                                                         u"Ток ПЭД фазы В", u"Ток ПЭД фазы С"};
const char16_t* const kElectrGroups[kElectrArrays] = {u"Уставки",  u"Данные",    u"Предыдущие",
                                                      u"Текущие", u"Суммарные", u"Добыча"};

QStringList protHead() { return {QStringLiteral("-----"), T(u"№"), T(u"ID параметра"), T(u"группа"), T(u"№ в группе")}; }

void setupRows(Rows& rows, const TProtSetup& s) {
    const std::pair<const char*, const TPrmRef*> refs[] = {
        {"PrmAdr", &s.PrmAdr}, {"PrmSpeed", &s.PrmSpeed}, {"PrmStopByte", &s.PrmStopByte}, {"PrmEdIzm", &s.PrmEdIzm}};
    for (const auto& [label, r] : refs) rows.push_back({QString::fromLatin1(label), N(r->ID), N(r->Gr), N(r->InGr)});
}

void writeSheets(WorkbookWriter& book) {
    const ConsoleTables& t = consoleTables();

    Rows special = {refHeads()};
    for (std::size_t i = 0; i < t.DopPrmSPOZur07.size(); ++i) special.push_back(refRow(int(i), t.DopPrmSPOZur07[i]));
    put(book, SpecialSheet, special, 8);
    putGrn(book, AlarmSheet, t.ErrGPrmSPOZur07);
    putGrn(book, StartSheet, t.PuskGPrmSPOZur07);

    Rows uf = {{T(u"№"), T(u"Назначение"), T(u"Наименование"), T(u"ID"), T(u"Группа"), T(u"В группе"),
                T(u"Cимв.обозн.")}};
    for (std::size_t i = 0; i < t.PrmUF_SPOZur07.size(); ++i) {
        const TPrmGrnSPOZur07& p = t.PrmUF_SPOZur07[i];
        uf.push_back({N(int(i)), p.NameSearchPrm, p.NamePrm, N(p.ID), N(p.InGrp), N(p.InOfGrp), p.NameSym});
    }
    put(book, UFSheet, uf, 7);

    Rows plot = {{T(u"№"), T(u"Назначение Prm"), T(u"Наименование Prm"), T(u"ID Prm"), T(u"Gr Prm"), T(u"InGr Prm"),
                  T(u"Sym Prm"), T(u"Назначение Ust"), T(u"Наименование Ust"), T(u"ID Ust"), T(u"Gr Ust"),
                  T(u"InGr Ust"), T(u"Sym Ust")}};
    for (std::size_t i = 0; i < t.MassPlotter.size(); ++i) {
        const TPlotter07& p = t.MassPlotter[i];
        plot.push_back({N(int(i)), T(kPlotterPurposes[i]), p.NamePar, N(p.IDprm), N(p.InGrpPrm), N(p.InOfGrpPrm),
                        p.SymNamePar, T(u"Ном. ток двиг"), p.NameUst, N(p.IDust), N(p.InGrpUst), N(p.InOfGrpUst),
                        p.SymNameUst});
    }
    put(book, PlotterSheet, plot, 14);

    if (!t.MassLimitPrmASU_z.empty()) {
        Rows asu = {{T(u"№"), T(u"Наименование Prm"), T(u"ID Prm"), T(u"Gr Prm"), T(u"InGr Prm"), T(u"Sym Prm")}};
        for (std::size_t i = 0; i < t.MassLimitPrmASU_z.size(); ++i) {
            const TPrmDop_type& p = t.MassLimitPrmASU_z[i];
            asu.push_back({N(int(i)), p.Name, N(p.ID), N(p.Gr), N(p.InGr), p.Sym});
        }
        put(book, LimitASUSheet, asu, 7);
    }

    std::size_t longest = 0;
    for (const TMasPrmDop_type& g : t.MassPrmElectr_z) longest = std::max(longest, g.size());
    if (longest > 0) {
        const int groups = int(t.MassPrmElectr_z.size());
        Rows electr(longest + 1, QStringList());
        for (int g = 0; g < groups; ++g) {
            electr[0] << T(u"№") << T(u"Наименование Prm") << T(u"Gr Prm") << T(u"InGr Prm") << T(u"Sym Prm");
            const TMasPrmDop_type& group = t.MassPrmElectr_z[std::size_t(g)];
            for (std::size_t i = 0; i < longest; ++i) {
                QStringList& row = electr[i + 1];
                while (row.size() < 5 * g) row << QString();
                if (i < group.size()) {
                    const TPrmDop_type& p = group[i];
                    row << N(int(i)) << p.Name << N(p.Gr) << N(p.InGr) << p.Sym;
                }
            }
        }
        put(book, ElectrSheet, electr, 5 * groups + 1);
    }

    if (!t.GurnalElectr.empty()) {
        Rows journal(2);
        for (std::size_t b = 0; b < t.GurnalElectr.size(); ++b) {
            journal[0] << (b < std::size_t(kElectrArrays) ? T(kElectrGroups[b]) : QString());
            journal[1] << (t.GurnalElectr[b] ? QStringLiteral("1") : QStringLiteral("0"));
        }
        put(book, ElectrJournalSheet, journal, int(t.GurnalElectr.size()) + 1);
    }

    if (!t.MassPrmXML_Mass.empty()) {
        Rows xml = {{T(u"№"), T(u"Наименование Prm"), T(u"Gr Prm"), T(u"InGr Prm"), T(u"Sym Prm"), T(u"Name Prm XML")}};
        for (std::size_t i = 0; i < t.MassPrmXML_Mass.size(); ++i) {
            const TPrmDop_type& p = t.MassPrmXML_Mass[i];
            xml.push_back({N(int(i)), p.Name, N(p.Gr), N(p.InGr), p.Sym, p.NameSearchPrm});
        }
        put(book, XMLSheet, xml, 6);
    }

    if (!t.SlowSostSU.empty()) {
        // One block per word: the word and its first state share a row, one
        // empty row follows a word that has states. Each head stands over its
        // data: the name in column 5, the number of states in column 6.
        Rows sost = {{T(u"№"), T(u"ID параметра"), T(u"группа"), T(u"№ в группе"), T(u"compInst"),
                      T(u"количество состояний"), T(u"№"), T(u"Маска"), T(u"наименование состояния 0"),
                      T(u"наименование состояния 1")}};
        for (std::size_t k = 0; k < t.SlowSostSU.size(); ++k) {
            const TStructSlowSost& w = t.SlowSostSU[k];
            const int states = std::max(w.CountRash, 0);
            const std::size_t first = sost.size();
            sost.resize(first + std::size_t(std::max(states, 1)));
            sost[first] = {N(int(k)), N(w.ID), N(w.IDGr), N(w.IDPrm), w.compInst, N(w.CountRash)};
            for (int j = 0; j < states; ++j) {
                const auto js = std::size_t(j);
                QStringList& row = sost[first + js];
                while (row.size() < 6) row << QString();
                row << N(j) << N(js < w.CombByte.size() ? w.CombByte[js] : 0)
                    << (js < w.CombNamSost0.size() ? w.CombNamSost0[js] : QString())
                    << (js < w.CombNamSost1.size() ? w.CombNamSost1[js] : QString());
            }
            if (states > 0 && k + 1 < t.SlowSostSU.size()) sost.emplace_back();
        }
        put(book, SlowSostSheet, sost, 10);
    }

    const int asuCount = std::max(t.NastrPolzProtASU.countPrmIsxProt, 0);
    Rows asu = {protHead(), {QStringLiteral("countPrmIsxProt"), N(t.NastrPolzProtASU.countPrmIsxProt)}};
    setupRows(asu, t.NastrPolzProtASU);
    for (int i = 0; i < asuCount; ++i) {
        QStringList row = {QStringLiteral("MassPrmIsxPolzProtASU_") + N(i), N(i)};
        if (std::size_t(i) < t.MassPrmIsxPolzProtASU.size()) {
            const TPrmIsxPolzProt& p = t.MassPrmIsxPolzProtASU[std::size_t(i)];
            row << N(p.ID) << N(p.Gr) << N(p.InGr);
        }
        asu.push_back(row);
    }
    asu.resize(std::size_t(asuCount) + 10);
    put(book, ProtASUSheet, asu, 15);

    const int pairs = int(t.MassPolzProtTMC.Rows.size());
    Rows tmc = {protHead(), {QStringLiteral("countPrmIsxProt"), N(pairs)}};
    setupRows(tmc, t.NastrPolzProtTMC);
    for (int i = 0; i < pairs; ++i) {
        const TPolzProtTMCRow& p = t.MassPolzProtTMC.Rows[std::size_t(i)];
        tmc.push_back({QStringLiteral("MassPolzProtTMC_PrmIst") + N(i), N(i), N(p.PrmIst_ID), N(p.PrmIst_Gr),
                       N(p.PrmIst_InGr)});
    }
    tmc.emplace_back();
    for (int i = 0; i < pairs; ++i) {
        const TPolzProtTMCRow& p = t.MassPolzProtTMC.Rows[std::size_t(i)];
        tmc.push_back({QStringLiteral("MassPolzProtTMC_PrmValue") + N(i), N(i), N(p.PrmValue_ID), N(p.PrmValue_Gr),
                       N(p.PrmValue_InGr)});
    }
    tmc.resize(std::size_t(2 * pairs) + 10);
    put(book, ProtTMCSheet, tmc, 15);

    put(book, MechanismSheet, {{}, {QStringLiteral("FiltrMexSPO"), N(t.FiltrMexSPO)}}, 2);
}

// ---------------------------------------------------------------------------
// Reading

// The import stops at a cell the format forbids, naming the sheet, the row
// and the cell with its text.
[[noreturn]] void fail(Sheet s, int row, int col, const QString& text, const QString& what) {
    throw DopPrmImportError(QStringLiteral(u"лист «%1», строка %2, ячейка %3 («%4»): %5")
                                .arg(sheetName(s))
                                .arg(row)
                                .arg(ExcelCellName(col - 1, row), text, what)
                                .toStdString());
}

// One worksheet's block as the rules read it: texts, and numbers read
// strictly (platform/strict_field.h): a cell that holds a value but no whole
// number of its field is damage, noted in the report; the caller then keeps
// every table as it was.
class SheetRows {
public:
    SheetRows(const SheetBlock& block, Sheet sheet, FieldReport& damage) : b_(block), sheet_(sheet), d_(damage) {}
    QString text(int row, int col) const { return b_.text(row, col); }
    bool empty(int row, int col) const { return text(row, col).isEmpty(); }
    // A signed 32-bit number; false for an empty cell, and (noted as damage)
    // for one that holds no such number.
    bool number(int row, int col, std::int32_t& v) const { return read(row, col, kCellInt32, v); }
    // The number in a cell, else `onEmpty` for an empty cell and `onBad` for
    // a damaged one (noted).
    std::int32_t num(int row, int col, std::int32_t onEmpty, std::int32_t onBad) const {
        if (empty(row, col)) return onEmpty;
        std::int32_t v = 0;
        return number(row, col, v) ? v : onBad;
    }
    std::int32_t num(int row, int col, std::int32_t def) const { return num(row, col, def, def); }
    // An ID as the sheet shows it, unsigned 32-bit; false for an empty cell
    // and (noted) a text that is no number or a number outside 0..4294967295.
    bool unsignedId(int row, int col, std::int64_t& v) const { return read(row, col, kFieldU32, v); }
    // A parameter ID: 0 when empty or damaged (noted).
    std::uint32_t id(int row, int col) const {
        std::int64_t v = 0;
        return unsignedId(row, col, v) ? std::uint32_t(v) : 0;
    }
    // A count or index (read from the cell at col) that is not allowed below 0 or above `max`.
    std::int32_t bounded(int row, int col, std::int32_t v, std::int32_t max, const char16_t* what) const {
        if (v < 0 || v > max)
            fail(sheet_, row, col, text(row, col), QString::fromUtf16(what) + QStringLiteral(u" вне 0..") + N(max));
        return v;
    }
    // The rows a scan that stops at an empty column A covers.
    int lastFilledRun() const {
        int r = 2;
        while (r <= kReadRows && !empty(r, 1)) ++r;
        return r - 1;
    }

private:
    template <class T>
    bool read(int row, int col, FieldRange range, T& v) const {
        if (empty(row, col)) return false;
        return readCellField(d_, sheetName(sheet_), row, col, b_.cell(row, col), range, v, false);
    }
    const SheetBlock& b_;
    Sheet sheet_;
    FieldReport& d_;
};

template <typename Entry, std::size_t Size, typename Fill>
void readFixed(const SheetRows& s, std::array<Entry, Size>& table, Fill fill) {
    const int last = s.lastFilledRun();
    for (int r = 2; r <= last && std::size_t(r - 2) < Size; ++r) fill(r, table[std::size_t(r - 2)]);
}

void readRefRow(const SheetRows& s, int r, TDopPrmSPOZur07& p, std::int32_t onBadGroup) {
    p.NameVal_SPO = s.text(r, 2);
    p.NameSearchPrm = s.text(r, 3);
    p.NameSym = s.text(r, 4);
    p.ID = s.id(r, 5);
    p.InGrp = s.num(r, 6, 0, onBadGroup);
    p.InOfGrp = s.num(r, 7, 0, onBadGroup);
    p.NamePrm = s.text(r, 8);
}

// A parameter named in five columns from first on: name, ID, group, number
// in group and symbol; an empty or bad group or number reads as onEmpty.
void readParamCells(const SheetRows& s, int r, int first, std::int32_t onEmpty, QString& name, std::uint32_t& id,
                    std::int32_t& group, std::int32_t& number, QString& sym) {
    name = s.text(r, first);
    id = s.id(r, first + 1);
    group = s.num(r, first + 2, onEmpty);
    number = s.num(r, first + 3, onEmpty);
    sym = s.text(r, first + 4);
}

void readSheet(Sheet sheet, const SheetBlock& block, FieldReport& damage) {
    ConsoleTables& t = consoleTables();
    const SheetRows s(block, sheet, damage);
    switch (sheet) {
    case SpecialSheet:
        readFixed(s, t.DopPrmSPOZur07, [&](int r, TDopPrmSPOZur07& p) { readRefRow(s, r, p, 0); });
        break;
    case AlarmSheet:
        readFixed(s, t.ErrGPrmSPOZur07, [&](int r, TPrmGrnSPOZur07& p) {
            readRefRow(s, r, p, -1);
            p.NameColumn = s.text(r, 9);
        });
        break;
    case StartSheet:
        readFixed(s, t.PuskGPrmSPOZur07, [&](int r, TPrmGrnSPOZur07& p) {
            readRefRow(s, r, p, 0);
            p.NameColumn = s.text(r, 9);
        });
        break;
    case UFSheet:
        readFixed(s, t.PrmUF_SPOZur07, [&](int r, TPrmGrnSPOZur07& p) {
            p.NameSearchPrm = s.text(r, 2);
            readParamCells(s, r, 3, -1, p.NamePrm, p.ID, p.InGrp, p.InOfGrp, p.NameSym);
        });
        break;
    case PlotterSheet:
        readFixed(s, t.MassPlotter, [&](int r, TPlotter07& p) {
            readParamCells(s, r, 3, 0, p.NamePar, p.IDprm, p.InGrpPrm, p.InOfGrpPrm, p.SymNamePar);
            readParamCells(s, r, 9, 0, p.NameUst, p.IDust, p.InGrpUst, p.InOfGrpUst, p.SymNameUst);
        });
        break;
    case LimitASUSheet: {
        // The sheet does not carry the search name: an entry keeps its own.
        const std::vector<TPrmDop_type> before = std::move(t.MassLimitPrmASU_z);
        t.MassLimitPrmASU_z.clear();
        for (int r = 2; r <= kReadRows; ++r) {
            if (s.empty(r, 1)) continue;
            const std::size_t k = t.MassLimitPrmASU_z.size();
            TPrmDop_type p;
            if (k < before.size()) p.NameSearchPrm = before[k].NameSearchPrm;
            readParamCells(s, r, 2, -1, p.Name, p.ID, p.Gr, p.InGr, p.Sym);
            t.MassLimitPrmASU_z.push_back(p);
        }
        break;
    }
    case ElectrSheet: {
        // Each band fills its group from the first entry on; rows past a
        // group's last entry are passed over, as the fixed tables do.
        const int groups = std::min<int>(int(t.MassPrmElectr_z.size()), kElectrArrays);
        std::vector<std::size_t> next(std::size_t(std::max(groups, 0)), 0);
        for (int r = 2; r <= kReadRows; ++r) {
            for (int g = 0; g < groups; ++g) {
                const int c = 5 * g + 1;
                if (s.empty(r, c)) continue;
                TMasPrmDop_type& group = t.MassPrmElectr_z[std::size_t(g)];
                std::size_t& k = next[std::size_t(g)];
                if (k >= group.size()) continue;
                TPrmDop_type& p = group[k++];
                p.Name = s.text(r, c + 1);
                p.Gr = s.num(r, c + 2, 0);
                p.InGr = s.num(r, c + 3, 0);
                p.Sym = s.text(r, c + 4);
            }
        }
        break;
    }
    case ElectrJournalSheet:
        if (s.empty(2, 1)) break;
        for (std::size_t b = 0; b < t.GurnalElectr.size(); ++b) t.GurnalElectr[b] = s.text(2, int(b) + 1) == u"1";
        break;
    case XMLSheet: {
        const int last = s.lastFilledRun();
        // The sheet does not carry the ID: an entry keeps its own, a new one has 0.
        auto& list = t.MassPrmXML_Mass;
        if (last >= 2) list.resize(std::size_t(last - 1));
        for (int r = 2; r <= last; ++r) {
            TPrmDop_type& p = list[std::size_t(r - 2)];
            p.Name = s.text(r, 2);
            p.Gr = s.num(r, 3, 0);
            p.InGr = s.num(r, 4, 0);
            p.Sym = s.text(r, 5);
            p.NameSearchPrm = s.text(r, 6);
        }
        break;
    }
    case SlowSostSheet: {
        auto& list = t.SlowSostSU;
        list.clear();
        std::int32_t word = 0, states = 0;
        for (int r = 2; r <= kReadRows; ++r) {
            if (!s.empty(r, 1)) {
                s.number(r, 1, word);
                s.bounded(r, 1, word, kMaxSlowSostIndex, u"номер слова состояния");
                list.resize(std::size_t(word) + 1);
                TStructSlowSost& w = list[std::size_t(word)];
                std::int32_t id = s.num(r, 2, 0);
                w.ID = std::uint16_t(s.bounded(r, 2, id, 0xFFFF, u"ID слова состояния"));
                w.IDGr = s.num(r, 3, 0);
                w.IDPrm = s.num(r, 4, 0);
                w.compInst = s.text(r, 5);
                w.CountRash = s.bounded(r, 6, s.num(r, 6, 0), kMaxListRows, u"количество состояний");
                w.CombByte.resize(std::size_t(w.CountRash));
                w.CombNamSost0.resize(std::size_t(w.CountRash));
                w.CombNamSost1.resize(std::size_t(w.CountRash));
                states = w.CountRash;
            }
            if (s.empty(r, 7) || states <= 0) continue;
            const std::int32_t j = s.num(r, 7, 0);
            if (j < 0) fail(sheet, r, 7, s.text(r, 7), QStringLiteral(u"отрицательный номер состояния"));
            TStructSlowSost& w = list[std::size_t(word)];
            if (j >= w.CountRash) continue;
            const auto js = std::size_t(j);
            w.CombByte[js] = std::uint16_t(s.bounded(r, 8, s.num(r, 8, 0), 0xFFFF, u"маска состояния"));
            w.CombNamSost0[js] = s.text(r, 9);
            w.CombNamSost1[js] = s.text(r, 10);
        }
        break;
    }
    case ProtASUSheet:
    case ProtTMCSheet: {
        const bool asu = sheet == ProtASUSheet;
        TProtSetup& setup = asu ? static_cast<TProtSetup&>(t.NastrPolzProtASU) : t.NastrPolzProtTMC;
        const std::pair<const char*, TPrmRef*> refs[] = {{"PrmAdr", &setup.PrmAdr},
                                                         {"PrmSpeed", &setup.PrmSpeed},
                                                         {"PrmStopByte", &setup.PrmStopByte},
                                                         {"PrmEdIzm", &setup.PrmEdIzm}};
        // A list row: index, ID, group, number; false when the row is to be passed over.
        const auto listRow = [&](int r, std::size_t length, std::size_t& i, TPrmRef& ref) {
            std::int32_t v[4];
            std::int64_t id = 0;
            for (int c = 0; c < 4; ++c)
                if (c != 1 && !s.number(r, c + 2, v[c])) return false;
            if (!s.unsignedId(r, 3, id) || v[0] < 0 || std::size_t(v[0]) >= length) return false;
            i = std::size_t(v[0]);
            ref = {std::uint32_t(id), v[2], v[3]};
            return true;
        };
        for (int r = 2; r <= kReadRows; ++r) {
            const QString a = s.text(r, 1);
            if (a.isEmpty()) continue;
            if (asu && a == u"countPrmIsxProt") {
                const std::int32_t n = s.bounded(r, 2, s.num(r, 2, 0), kMaxListRows, u"количество параметров");
                t.NastrPolzProtASU.countPrmIsxProt = n;
                t.MassPrmIsxPolzProtASU.assign(std::size_t(n), TPrmIsxPolzProt{});
                continue;
            }
            bool matched = false;
            for (const auto& [label, ref] : refs) {
                if (a != QLatin1String(label)) continue;
                matched = true;
                std::int64_t id = 0;
                ref->ID = s.unsignedId(r, 2, id) ? std::uint32_t(id) : 0;
                // The unit row of the SCADA protocol keeps a group or number whose cell is empty.
                const bool keepEmpty = asu && ref == &setup.PrmEdIzm;
                if (!keepEmpty || !s.empty(r, 3)) ref->Gr = s.num(r, 3, 0);
                if (!keepEmpty || !s.empty(r, 4)) ref->InGr = s.num(r, 4, 0);
            }
            if (matched) continue;
            if (asu) {
                std::size_t i = 0;
                TPrmRef ref;
                if (a.contains(u"MassPrmIsxPolzProtASU_") && listRow(r, t.MassPrmIsxPolzProtASU.size(), i, ref))
                    t.MassPrmIsxPolzProtASU[i] = {ref.ID, ref.Gr, ref.InGr};
                continue;
            }
            auto& rows = t.MassPolzProtTMC.Rows;
            if (a.contains(u"countPrmIsxProt")) {
                const std::int32_t n = s.bounded(r, 2, s.num(r, 2, 0), kMaxListRows, u"количество пар");
                t.MassPolzProtTMC.countPrmIsxProt = n;
                rows.assign(std::size_t(n), TPolzProtTMCRow{0, -1, -1, 0, -1, -1});
            } else if (a.contains(u"PrmIst")) {
                std::size_t i = 0;
                TPrmRef ref;
                if (listRow(r, rows.size(), i, ref)) {
                    rows[i].PrmIst_ID = ref.ID;
                    rows[i].PrmIst_Gr = ref.Gr;
                    rows[i].PrmIst_InGr = ref.InGr;
                }
            } else if (a.contains(u"PrmValue")) {
                std::size_t i = 0;
                TPrmRef ref;
                if (listRow(r, rows.size(), i, ref)) {
                    rows[i].PrmValue_ID = ref.ID;
                    rows[i].PrmValue_Gr = ref.Gr;
                    rows[i].PrmValue_InGr = ref.InGr;
                }
            }
        }
        break;
    }
    case MechanismSheet:
        for (int r = 2; r <= kReadRows; ++r) {
            if (s.text(r, 1) != u"FiltrMexSPO") continue;
            t.FiltrMexSPO = 0;
            std::int64_t v = 0;
            if (s.unsignedId(r, 2, v)) {
                t.FiltrMexSPO = std::uint32_t(v);
                break;
            }
        }
        break;
    }
}

}  // namespace

QString dopPrmWorkbookName() { return filePath(projectFileState().ProjectPath) + kFileName; }

bool ExportDopPrmExcel() {
    WorkbookWriter book;
    while (book.sheetCount() < kWorksheets) book.addSheet();
    writeSheets(book);
    book.activate(1);
    const QString path = exportTargetAsking(workbookSaveName(dopPrmWorkbookName()));
    if (path.isEmpty()) return false;
    QString why;
    if (book.save(path, &why)) {
        noteExportWritten(path, QStringLiteral(u"Дополнительные параметры"));
        return true;
    }
    logWorkbookFailure(why);
    dialogs().showMessage(QStringLiteral(u"Файл ") + QDir::toNativeSeparators(path) +
                          QStringLiteral(u" не сохранен! Возможно, он открыт другой программой."));
    return false;
}

bool ImportDopPrmExcel(QObject* activeChild, const QString& file) {
    (void)activeChild;
    const QString path = findWorkbookFile(file);
    if (!QFileInfo::exists(path)) return false;
    WorkbookReader book;
    QString why;
    if (!book.open(path, &why)) {
        logUnreadWorkbook(QDir::toNativeSeparators(path), why);
        return false;
    }
    // A workbook is taken whole or not at all: a refused cell or a stop
    // leaves every table as it was.
    const ConsoleTables before = consoleTables();
    FieldReport damage(path);
    Not8BitTexts not8Bit(path);
    try {
        for (int i = 1; i <= book.sheetCount(); ++i) {
            SheetBlock block;
            if (!book.readBlock(i, 1, 1, kReadRows, kReadCols, block, &why))
                throw DopPrmImportError(why.toStdString());
            const QString name = book.sheetName(i);
            for (int s = SpecialSheet; s <= MechanismSheet; ++s)
                if (name == sheetName(Sheet(s))) {
                    readSheet(Sheet(s), block, damage);
                    not8Bit.check(name, block);
                }
        }
        not8Bit.finish();
    } catch (...) {
        consoleTables() = before;
        throw;
    }
    if (!damage.clean()) {
        consoleTables() = before;
        logRefusedCells(path, damage, QStringLiteral(u"книга не принята, таблицы не изменены"));
        throw DopPrmImportError(damage.summary(5).toStdString());
    }
    return true;
}

void installDopPrmWorkbookHooks() {
    DopPrmWorkbookHooks& h = dopPrmWorkbookHooks();
    h.exportWorkbook = [] { ExportDopPrmExcel(); };
    h.importWorkbook = [](const QString& file) { return ImportDopPrmExcel(nullptr, file); };
}

}  // namespace movra
