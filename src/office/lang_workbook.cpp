#include "office/lang_workbook.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

#include "core/project_model.h"
#include "lang/lang_data.h"
#include "lang/lang_editor.h"
#include "lang/lang_tables.h"
#include "office/office_conventions.h"
#include "office/sheet_columns.h"
#include "office/workbook_reader.h"
#include "office/workbook_writer.h"
#include "platform/delphi_numerics.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"
#include "platform/text_trim.h"

namespace movra {

namespace {

const QString kDopInf = QStringLiteral(u"Дополнительная информация");
const QString kEdIzm = QStringLiteral(u"Единицы измерения");
const QString kMess = QStringLiteral(u"Сообщения");
const QString kJrnHelp = QStringLiteral(u"Help журналов");
const QString kJrnName = QStringLiteral(u"Наименования журналов");
const QString kGrpHelp = QStringLiteral(u"Help групп");
const QString kGrpName = QStringLiteral(u"Наименования групп");
const QString kLists = QStringLiteral(u"Списки текстовых параметров");
const QString kPrmHelp = QStringLiteral(u"Help параметров");
const QString kPrmName = QStringLiteral(u"Наименование параметров");
const QString kHeads = QStringLiteral(u"Столбцы таблицы параметров");
const QString kFiltr = QStringLiteral(u"Фильтры событий");
const QString kSost = QStringLiteral(u"Состояние СУ");
const QString kMapeReg = QStringLiteral(u"Карта регистров");
const QString kTrShut = QStringLiteral(u"TroublShuting");

const QString kNo = QStringLiteral(u"№");
const QString kRus = QStringLiteral(u"Русский");
const QString kRusBlank = QStringLiteral(u"Русский ");

// An entry of a language array; empty past its end (a record whose arrays are
// shorter than its counts is written with empty cells, not read past its end).
template <class V>
QString textAt(const V& v, std::int64_t i) {
    return i >= 0 && std::size_t(i) < v.size() ? QString(v[std::size_t(i)]) : QString();
}
template <class V, class F>
QString fieldAt(const V& v, std::int64_t i, F f) {
    return i >= 0 && std::size_t(i) < v.size() ? f(v[std::size_t(i)]) : QString();
}

// ---------------------------------------------------------------- export

class LangBookBuilder {
public:
    explicit LangBookBuilder(const QString& langName) : langName_(langName) {}
    // A sheet in front of the active one, named, with its header (the language's
    // name last) and rows as one text block of `cols` columns.
    void sheet(const QString& name, QStringList header, std::vector<QStringList>& rows, int cols) {
        const int s = book.addSheet();
        book.setSheetName(s, name);
        header << langName_;
        rows.insert(rows.begin(), header);
        book.writeTextBlock(s, 1, 1, rows, cols);
        FormatSheetHeader(book, s);
    }
    WorkbookWriter book;

private:
    QString langName_;
};

void buildLangWorkbook(const TListLang& l, LangBookBuilder& b) {
    const LangTables& t = langTables();
    std::vector<QStringList> rows;
    auto pairs = [&](const QString& name, std::int64_t count, const std::vector<QString>& src,
                     const std::vector<QString>& text) {
        if (count <= 0) return;
        rows.clear();
        for (std::int64_t i = 0; i < count; ++i) rows.push_back({num(i), textAt(src, i), textAt(text, i)});
        b.sheet(name, {kNo, kRusBlank}, rows, 3);
    };

    rows.clear();
    const auto& docTexts = DopInfDefault();
    for (int i = 0; i < DopInfCount; ++i)
        rows.push_back({num(i), docTexts[std::size_t(i)], l.DopInf[std::size_t(i)]});
    b.sheet(kDopInf, {kNo, kRus}, rows, 4);

    if (l.CountEdIzm > 0) {
        rows.clear();
        for (std::int64_t i = 0; i < l.CountEdIzm; ++i)
            rows.push_back({num(i), textAt(l.EdIzmCode, i), textAt(l.EdIzmTextSrc, i), textAt(l.EdIzmText, i)});
        b.sheet(kEdIzm, {kNo, QStringLiteral("Symbol "), kRus}, rows, 4);
    }

    if (l.MessPult.Count > 0) {
        rows.clear();
        const auto& src = t.MasMessPult.Items;
        for (std::int64_t i = 0; i < l.MessPult.Count; ++i)
            rows.push_back({fieldAt(src, i, [](const auto& d) { return num(d.Code); }),
                            fieldAt(src, i, [](const auto& d) { return d.Text; }),
                            fieldAt(l.MessPult.Items, i, [](const auto& d) { return d.Text; })});
        b.sheet(kMess, {QStringLiteral("ID"), kRusBlank}, rows, 3);
    }

    if (l.CountJrn > 0) {
        auto jrn = [&](const QString& name, const std::vector<QString>& src, QString TJrnRecNUni::*text) {
            rows.clear();
            for (std::int64_t i = 0; i < l.CountJrn; ++i)
                rows.push_back({fieldAt(l.JrnUni, i, [](const auto& j) { return num(j.Num); }), textAt(src, i),
                                fieldAt(l.JrnUni, i, [&](const auto& j) { return j.*text; })});
            b.sheet(name, {QStringLiteral("IDRec"), kRusBlank}, rows, 3);
        };
        jrn(kJrnHelp, l.JrnHelpSrc, &TJrnRecNUni::Help);
        jrn(kJrnName, l.JrnNameSrc, &TJrnRecNUni::Name);
    }

    if (l.CountGrp > 0) {
        auto gr = [](const auto& g) { return num(g.Gr); };
        rows.clear();
        for (std::int64_t i = 0; i < l.CountGrp; ++i)
            rows.push_back({fieldAt(l.GrpUni, i, gr), textAt(l.GrpNameSrc, i), textAt(l.GrpHelpSrc, i),
                            fieldAt(l.GrpUni, i, [](const auto& g) { return g.Help; })});
        b.sheet(kGrpHelp, {QStringLiteral("NumGrp"), QStringLiteral(u"Наименование группы"), kRus}, rows, 4);
        rows.clear();
        for (std::int64_t i = 0; i < l.CountGrp; ++i)
            rows.push_back({fieldAt(l.GrpUni, i, gr), textAt(l.GrpNameSrc, i),
                            fieldAt(l.GrpUni, i, [](const auto& g) { return g.Name; })});
        b.sheet(kGrpName, {QStringLiteral("NumGrp"), kRus}, rows, 3);
    }

    if (!l.PrmUni.empty()) {
        rows.clear();
        const auto& lists = l.ListTextUni.MListUni;
        for (std::size_t j = 0; j < lists.size(); ++j) {
            const TTextUni& list = lists[j];
            // A list without texts takes no row: the next list's first row
            // would overwrite its number and name.
            for (std::size_t k = 0; k < list.TextsSrc.size(); ++k)
                rows.push_back({k == 0 ? num(qint64(j)) : QString(), k == 0 ? list.Name : QString(), num(qint64(k)),
                                list.TextsSrc[k], textAt(list.Texts, qint64(k))});
        }
        b.sheet(kLists, {kNo, QStringLiteral(u"Параметр"), QStringLiteral(u"№№"), kRus}, rows, 7);

        const std::int64_t P = std::int64_t(model().TblParam.size());
        auto ids = [&](std::int64_t i) {
            return QStringList{fieldAt(l.PrmUni, i, [](const auto& p) { return p.Name; }),
                               fieldAt(l.PrmUni, i, [](const auto& p) { return num(p.IDGR); }),
                               fieldAt(l.PrmUni, i, [](const auto& p) { return num(p.IDPRM); })};
        };
        const QStringList idHeads{QStringLiteral("compInst"), QStringLiteral("IDGr"), QStringLiteral("IDPrm")};
        rows.clear();
        for (std::int64_t i = 0; i < P; ++i)
            rows.push_back(ids(i) << textAt(l.PrmNameSrc, i) << textAt(l.PrmHelpSrc, i)
                                  << fieldAt(l.PrmUni, i, [](const auto& p) { return p.OFSHLP; }));
        b.sheet(kPrmHelp, QStringList(idHeads) << QStringLiteral(u"Параметр") << kRus, rows, 6);
        rows.clear();
        for (std::int64_t i = 0; i < P; ++i)
            rows.push_back(ids(i) << textAt(l.PrmNameSrc, i)
                                  << fieldAt(l.PrmUni, i, [](const auto& p) { return p.FullName; }));
        b.sheet(kPrmName, QStringList(idHeads) << QStringLiteral(u"Наименование"), rows, 5);
    }

    if (l.HeadTab.Count != 0) {
        rows.clear();
        for (std::int64_t i = 0; i < l.HeadTab.Count; ++i)
            rows.push_back({fieldAt(l.HeadTabSrc.Items, i, [](const auto& h) { return h.FullName; }),
                            fieldAt(l.HeadTab.Items, i, [](const auto& h) { return h.Key; }),
                            fieldAt(l.HeadTabSrc.Items, i, [](const auto& h) { return h.Heading; }),
                            fieldAt(l.HeadTab.Items, i, [](const auto& h) { return h.Heading; })});
        b.sheet(kHeads,
                {QStringLiteral(u"Наименование параметра"), QStringLiteral(u"Символьное обозначение "), kRusBlank},
                rows, 4);
    }

    pairs(kFiltr, l.CountFiltr, l.FiltrNameSrc, l.FiltrName);
    pairs(kSost, l.CountSlowSost, l.SlowSostNameSrc, l.SlowSostName);
    pairs(kMapeReg, l.CountMapeReg, l.MapeRegNameSrc, l.MapeRegName);
    pairs(kTrShut, l.CountTrShut, l.TrShutTextSrc, l.TrShutText);
}

// ---------------------------------------------------------------- import

// A message code that is not a number: ends the import.
struct BadMessageCode : std::runtime_error {
    explicit BadMessageCode(const QString& text) : std::runtime_error("bad message code"), message(text) {}
    QString message;
};

// What an import did with the cells of a workbook: the texts it changed, and
// every translation it did not take, with its sheet and cell and why.
struct LangImportTally {
    explicit LangImportTally(const QString& path) : refused(path) {}
    FieldReport refused;
    int taken = 0;
    int unreadSheets = 0;  // named in the log up to kNamedUnreadSheets, then counted
};

constexpr int kNamedUnreadSheets = 20;

void logUnreadSheetCount(const QString& path, const LangImportTally& tally) {
    if (tally.unreadSheets > kNamedUnreadSheets)
        logWorkbookFailure(QStringLiteral(u"Книга %1: листов не прочитано: %2").arg(path).arg(tally.unreadSheets));
}

class SheetImport {
public:
    SheetImport(const QString& name, const SheetBlock& block, LangImportProgress& progress, LangImportTally& tally)
        : name_(name), b_(block), progress_(progress), tally_(tally) {}

    // The rows an item's scan reaches: 2 down to the last row of the block
    // that holds anything. A row with an empty source text, or one empty in
    // every column, ends nothing: the program's own export writes rows whose
    // source is empty, and the rows below them are texts like the others.
    int usableRows() const {
        int last = 1;
        for (const auto& [at, cell] : b_.cells())
            if (at.first > last && (cell.kind != SheetCell::Empty || cell.noValue)) last = at.first;
        return last;
    }
    // Takes the text of cell (r, c) into `dst` (limit < 0: no limit on its
    // length). A text longer than the language file holds, an error value or
    // a formula without its result is refused and counted, `dst` kept.
    bool take(QString& dst, int r, int c, int limit) {
        used_.insert(r);
        const SheetCell* cell = b_.cell(r, c);
        const QString place = cellPlace(name_, r, c);
        if (cell && cell->noValue) {
            tally_.refused.invalid(place, cell->text, noValueText());
            return false;
        }
        if (b_.mergedAway(r, c)) {
            tally_.refused.invalid(place, text(r, c), mergedAwayText());
            return false;
        }
        const QString t = text(r, c);
        // An emptied cell erases no translation: the export writes every one,
        // so a blank where a text stood is a cell lost, not a text meant.
        if (trimBlanks(t).isEmpty() && !trimBlanks(dst).isEmpty()) {
            tally_.refused.missing(place, QStringLiteral(u"пустая ячейка: перевод «%1» не стерт").arg(dst));
            return false;
        }
        if (limit >= 0 && t.size() > limit) {
            tally_.refused.invalid(place, t, QStringLiteral(u"длиннее %1 знаков (%2)").arg(limit).arg(t.size()));
            return false;
        }
        if (dst != t) {
            dst = t;
            ++tally_.taken;
        }
        return true;
    }
    // Rows 2..last with a translation in column `col` that no item took: their
    // source text is not the project's (edited, or with blanks the sheet does
    // not trim).
    void reportUntaken(int last, int col) {
        if (!anyLanguage_) return;  // the sheet was not read: said once by its header
        for (int r = 2; r <= last; ++r)
            if (!used_.contains(r) && !trimBlanks(text(r, col)).isEmpty())
                tally_.refused.invalid(cellPlace(name_, r, col), text(r, col),
                                       QStringLiteral(u"исходный текст строки не найден в проекте"));
    }
    // An item the sheet has no row for.
    void missing(const QString& what, const QString& why) {
        tally_.refused.missing(QStringLiteral(u"лист «%1», %2").arg(name_, what), why);
    }
    bool filled(int r, int c) const { return !b_.isEmpty(r, c); }
    bool rowEmpty(int r) const {
        for (int c = 1; c <= b_.cols(); ++c)
            if (filled(r, c)) return false;
        return true;
    }
    QString text(int r, int c) const { return b_.text(r, c); }
    // The first row for each key among rows 2..last (keys of empty text included).
    QHash<QString, int> firstRows(int last, const std::function<QString(int)>& key) const {
        QHash<QString, int> rows;
        rows.reserve(std::max(0, last - 1));
        for (int r = 2; r <= last; ++r) {
            const QString k = key(r);
            if (!rows.contains(k)) rows.insert(k, r);
        }
        return rows;
    }
    void show(int item) { progress_.show(name_ + QStringLiteral("  ") + QString::number(b_.rows() - item)); }
    // The languages whose name equals the header of column `col` (blanks
    // around either do not count); a header naming no language of the
    // project is reported, its column taken by none.
    template <class F>
    void forLanguages(int col, F f) {
        const QString header = trimBlanks(text(1, col));
        for (TListLang& l : langTables().ListLang)
            if (trimBlanks(l.PageHead.NameLang) == header) {
                anyLanguage_ = true;
                f(l);
            }
        if (!anyLanguage_)
            tally_.refused.invalid(cellPlace(name_, 1, col), text(1, col),
                                   QStringLiteral(u"такого языка в проекте нет: лист не прочитан"));
    }

private:
    QString name_;
    const SheetBlock& b_;
    LangImportProgress& progress_;
    LangImportTally& tally_;
    QSet<int> used_;
    bool anyLanguage_ = false;
};

// A sheet whose items are found by one key column.
struct KeyedSheet {
    int countCol, stopCol, keyCol, transCol;
    bool trimmed;
    int limit;  // < 0: none
    bool showBeforeScan = false;
    bool indexInA = false;  // column A holds the item's index ("№")
};
using ItemList = std::vector<std::pair<QString, QString*>>;  // source text, language text

// The row of item i among rows 2..last: the row the export wrote it in (the
// one whose "№" names it, else the item's own place), when that row's key
// still matches; else the first row whose key matches. Source texts repeat
// ("Да", "Min", two parameters of one name), so the first match alone would
// give every repeat the first one's translation. 0 when no row matches.
int itemRow(int i, int last, const std::function<bool(int)>& keyMatches, const QHash<QString, int>& indexRows,
            const std::function<int()>& firstMatch) {
    const int placed = indexRows.value(QString::number(i), 0);
    if (placed >= 2 && placed <= last && keyMatches(placed)) return placed;
    if (i + 2 <= last && keyMatches(i + 2)) return i + 2;
    return firstMatch();
}

void importKeyed(SheetImport& s, int langCol, const KeyedSheet& k, const std::function<void(TListLang&, ItemList&)>& items) {
    const int last = s.usableRows();
    auto key = [&](int r) { return k.trimmed ? trimBlanks(s.text(r, k.keyCol)) : s.text(r, k.keyCol); };
    const auto rows = s.firstRows(last, key);
    const QHash<QString, int> indexRows =
        k.indexInA ? s.firstRows(last, [&](int r) { return trimBlanks(s.text(r, 1)); }) : QHash<QString, int>();
    s.forLanguages(langCol, [&](TListLang& l) {
        ItemList list;
        items(l, list);
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (k.showBeforeScan) s.show(int(i));
            const QString source = k.trimmed ? trimBlanks(list[i].first) : list[i].first;
            const int row = itemRow(int(i), last, [&](int r) { return key(r) == source; }, indexRows,
                                    [&] { return rows.value(source, 0); });
            if (!row) {
                // A row deleted leaves the item's text as it was: said, not silent.
                if (!trimBlanks(source).isEmpty() && !trimBlanks(*list[i].second).isEmpty())
                    s.missing(QStringLiteral(u"«%1»").arg(source),
                              QStringLiteral(u"строки с этим исходным текстом в книге нет: перевод не изменен"));
                continue;
            }
            if (!k.showBeforeScan) s.show(int(i));
            s.take(*list[i].second, row, k.transCol, k.limit);
        }
    });
    s.reportUntaken(last, k.transCol);
}

template <class V, class F>
void collect(ItemList& out, std::int64_t count, const std::vector<QString>& src, V& dst, F field) {
    for (std::int64_t i = 0; i < count && std::size_t(i) < src.size() && std::size_t(i) < dst.size(); ++i)
        out.emplace_back(src[std::size_t(i)], &field(dst[std::size_t(i)]));
}
QString& self(QString& s) { return s; }

void importMessages(SheetImport& s, const SheetBlock& b) {
    // Key: A equal in value to the code and B exactly the text. A code cell that
    // is no number ends the import when an item's scan reaches it.
    const int last = s.usableRows();
    int bad = 0;
    QString badText;
    QHash<QString, int> rows;
    std::vector<QString> keys(std::size_t(std::max(last + 1, 0)));
    for (int r = 2; r <= last; ++r) {
        if (s.rowEmpty(r)) continue;
        // A code is a whole number 0..255: anything else matches no message
        // and is not taken for another code.
        std::int64_t code = 0;
        FieldReport damage;
        if (!readCellField(damage, kMess, r, 1, b.cell(r, 1), kFieldU8, code, false)) {
            bad = r;
            badText = damage.damages().front().message();
            break;
        }
        const QString k = QString::number(code) + QChar(u'\n') + s.text(r, 2);
        keys[std::size_t(r)] = k;
        if (!rows.contains(k)) rows.insert(k, r);
    }
    const int lastKeyed = bad ? bad - 1 : last;
    s.forLanguages(3, [&](TListLang& l) {
        for (int i = 0; i < l.MessPult.Count && std::size_t(i) < l.MessPultSrc.Items.size() &&
                        std::size_t(i) < l.MessPult.Items.size();
             ++i) {
            const TDescriptorMessPultUni& src = l.MessPultSrc.Items[std::size_t(i)];
            const QString key = QString::number(src.Code) + QChar(u'\n') + src.Text;
            const int row = itemRow(i, lastKeyed, [&](int r) { return keys[std::size_t(r)] == key; }, {},
                                    [&] { return rows.value(key, 0); });
            if (!row) {
                if (bad) throw BadMessageCode(badText);
                continue;
            }
            s.show(i);
            s.take(l.MessPult.Items[std::size_t(i)].Text, row, 3, -1);
        }
    });
    s.reportUntaken(lastKeyed, 3);
}

void importHeads(SheetImport& s) {
    // Column A names the parameter; a row without it is found by its symbol in B.
    const int last = s.usableRows();
    const auto byName = s.firstRows(last, [&](int r) { return s.filled(r, 1) ? trimBlanks(s.text(r, 1)) : QString(QChar(0)); });
    const auto bySymbol = s.firstRows(last, [&](int r) { return s.filled(r, 1) ? QString(QChar(0)) : trimBlanks(s.text(r, 2)); });
    s.forLanguages(4, [&](TListLang& l) {
        for (std::size_t i = 0; i < l.HeadTab.Count && i < l.HeadTab.Items.size() && i < l.HeadTabSrc.Items.size(); ++i) {
            const THeadTableLUni& src = l.HeadTabSrc.Items[i];
            const QString name = trimBlanks(src.FullName), symbol = trimBlanks(src.Key);
            auto keyMatches = [&](int r) {
                return s.filled(r, 1) ? trimBlanks(s.text(r, 1)) == name : trimBlanks(s.text(r, 2)) == symbol;
            };
            const int row = itemRow(int(i), last, keyMatches, {}, [&] {
                const int a = byName.value(name, 0), b = bySymbol.value(symbol, 0);
                return a && b ? std::min(a, b) : std::max(a, b);
            });
            if (!row) continue;
            s.show(int(i));
            s.take(l.HeadTab.Items[i].Heading, row, 4, -1);
        }
    });
    s.reportUntaken(last, 4);
}

void importLists(SheetImport& s, const SheetBlock& b, int T) {
    const int lengthName = model().ProjectNastr.LengthName;
    const int lastRow = std::max(std::min(T + 1, b.rows()), s.usableRows());
    s.forLanguages(5, [&](TListLang& l) {
        auto& lists = l.ListTextUni.MListUni;
        QHash<QString, std::vector<TTextUni*>> byName;
        for (TTextUni& list : lists) byName[trimBlanks(list.Name)].push_back(&list);
        for (int r = 2; r <= lastRow; ++r) {
            if (!s.filled(r, 2)) continue;
            int blockRows = 1;
            while (r + blockRows <= lastRow && !s.filled(r + blockRows, 2)) ++blockRows;
            const auto it = byName.constFind(trimBlanks(s.text(r, 2)));
            if (it == byName.cend()) continue;
            // A block whose "№" names a list of its parameter belongs to that
            // list alone (several lists may share a parameter name); any other
            // block goes to every list of the name.
            std::vector<TTextUni*> takers = *it;
            std::int64_t number = -1;
            if (parseField(trimBlanks(s.text(r, 1)), countRange(std::int64_t(lists.size()) - 1), number) == FieldFault::None &&
                std::find(takers.begin(), takers.end(), &lists[std::size_t(number)]) != takers.end())
                takers = {&lists[std::size_t(number)]};
            for (TTextUni* list : takers) {
                const int n = int(std::min(list->TextsSrc.size(), list->Texts.size()));
                for (int t = 0; t < n && t < blockRows; ++t) {
                    if (trimBlanks(s.text(r + t, 4)) != trimBlanks(list->TextsSrc[std::size_t(t)])) continue;
                    s.show(r + t);
                    s.take(list->Texts[std::size_t(t)], r + t, 5, lengthName);
                }
            }
        }
    });
    s.reportUntaken(lastRow, 5);
}

// The name and help of the second register of a 32-bit parameter are no
// texts of their own (the editor does not let them be edited): a workbook row
// that changes one is refused and counted, the text kept.
class SecondRegisterGuard {
public:
    SecondRegisterGuard(QString TParamUni::*field, const QString& sheet, LangImportTally& tally)
        : field_(field), sheet_(sheet), tally_(tally) {
        for (const TListLang& l : langTables().ListLang) {
            std::vector<QString> kept;
            for (const TParamUni& p : l.PrmUni) kept.push_back(p.*field_);
            before_.push_back(std::move(kept));
        }
    }
    ~SecondRegisterGuard() {
        auto& langs = langTables().ListLang;
        for (std::size_t k = 0; k < langs.size() && k < before_.size(); ++k) {
            TListLang& l = langs[k];
            for (std::size_t i = 0; i < l.PrmUni.size() && i < before_[k].size(); ++i) {
                TParamUni& p = l.PrmUni[i];
                if ((p.FLGPRM & flg::FormatMask) != 0 || p.*field_ == before_[k][i]) continue;
                tally_.refused.invalid(QStringLiteral(u"лист «%1», %2 (%3)").arg(sheet_, p.Name, l.PageHead.NameLang),
                                       p.*field_, QStringLiteral(u"второй регистр 32-битного параметра не переводится"));
                p.*field_ = before_[k][i];
                --tally_.taken;
            }
        }
    }

private:
    QString TParamUni::*field_;
    QString sheet_;
    LangImportTally& tally_;
    std::vector<std::vector<QString>> before_;
};

void importSheet(WorkbookReader& book, int sheet, const QString& sheetName, LangImportProgress& progress,
                 LangImportTally& tally) {
    FieldReport& refused = tally.refused;
    // A name the sheet was given with blanks around it is still the sheet.
    const QString name = trimBlanks(sheetName);
    const auto& langs = langTables().ListLang;
    const TListLang& first = langs.front();
    const TProjectNastr& n = model().ProjectNastr;
    int rows = 0, cols = 0;
    auto read = [&](std::int64_t r, int c) {
        rows = int(std::clamp<std::int64_t>(r, 1, WorkbookWriter::MaxRows));
        cols = c;
    };
    int T = 0;
    if (name == kPrmName) read(first.CountPrm + 5, 5);
    else if (name == kPrmHelp) read(first.CountPrm + 5, 6);
    else if (name == kGrpName) read(first.CountGrp + 5, 3);
    else if (name == kGrpHelp) read(first.CountGrp + 5, 4);
    else if (name == kJrnName) read(first.CountJrn + 5, 3);
    else if (name == kJrnHelp) read(first.CountJrn + 5, 3);
    else if (name == kEdIzm) read(first.CountEdIzm + 5, 4);
    else if (name == kDopInf) read(124, 4);
    else if (name == kMess) read(first.MessPult.Count + 4, 4);
    else if (name == kHeads) read(first.HeadTab.Count + 4, 4);
    else if (name == kFiltr) read(first.CountFiltr + 4, 4);
    else if (name == kSost) read(first.CountSlowSost + 4, 4);
    else if (name == kMapeReg) read(first.CountMapeReg + 4, 4);
    else if (name == kTrShut) read(first.CountTrShut + 4, 4);
    else if (name == kLists) {
        for (const TTextUni& list : first.ListTextUni.MListUni) T += int(list.TextsSrc.size());
        read(T + 5, 7);
    } else {
        // A sheet of another name that holds anything (a sheet renamed by
        // hand) is said; an empty one, as a new workbook has, is not.
        SheetBlock head;
        if (book.readBlock(sheet, 1, 1, 20, 10, head) && !head.cells().empty())
            refused.invalid(QStringLiteral(u"лист «%1»").arg(sheetName), QString(),
                            QStringLiteral(u"лист с таким именем не относится к книге языка: не прочитан"));
        return;
    }

    SheetBlock b;
    QString why;
    if (!book.readBlock(sheet, 1, 1, rows, cols, b, &why)) {
        // A book of many sheets past its reading budget fails on each: the
        // first are named, the rest counted at the end.
        if (++tally.unreadSheets <= kNamedUnreadSheets)
            logWorkbookFailure(QStringLiteral(u"Лист «%1» не прочитан: %2").arg(name, why));
        return;
    }
    SheetImport s(sheetName, b, progress, tally);
    auto prm = [](TParamUni& p) -> QString& { return p.FullName; };
    auto prmHelp = [](TParamUni& p) -> QString& { return p.OFSHLP; };
    auto grpName = [](TGroupUni& g) -> QString& { return g.Name; };
    auto grpHelp = [](TGroupUni& g) -> QString& { return g.Help; };
    auto jrnName = [](TJrnRecNUni& j) -> QString& { return j.Name; };
    auto jrnHelp = [](TJrnRecNUni& j) -> QString& { return j.Help; };

    if (name == kPrmName) {
        const SecondRegisterGuard guard(&TParamUni::FullName, name, tally);
        importKeyed(s, 5, {1, 2, 4, 5, true, n.LengthName, true},
                    [&](TListLang& l, ItemList& o) { collect(o, l.CountPrm, l.PrmNameSrc, l.PrmUni, prm); });
    } else if (name == kPrmHelp) {
        const SecondRegisterGuard guard(&TParamUni::OFSHLP, name, tally);
        importKeyed(s, 6, {1, 1, 5, 6, true, n.LengthHelp},
                    [&](TListLang& l, ItemList& o) { collect(o, l.CountPrm, l.PrmHelpSrc, l.PrmUni, prmHelp); });
    }
    else if (name == kGrpName)
        importKeyed(s, 3, {2, 2, 2, 3, true, n.LengthName},
                    [&](TListLang& l, ItemList& o) { collect(o, l.CountGrp, l.GrpNameSrc, l.GrpUni, grpName); });
    else if (name == kGrpHelp)
        importKeyed(s, 4, {2, 2, 3, 4, true, n.LengthHelp},
                    [&](TListLang& l, ItemList& o) { collect(o, l.CountGrp, l.GrpHelpSrc, l.GrpUni, grpHelp); });
    else if (name == kJrnName)
        importKeyed(s, 3, {2, 2, 2, 3, true, n.LengthMess},
                    [&](TListLang& l, ItemList& o) { collect(o, l.CountJrn, l.JrnNameSrc, l.JrnUni, jrnName); });
    else if (name == kJrnHelp)
        importKeyed(s, 3, {2, 2, 2, 3, true, n.LengthHelp},
                    [&](TListLang& l, ItemList& o) { collect(o, l.CountJrn, l.JrnHelpSrc, l.JrnUni, jrnHelp); });
    else if (name == kEdIzm)
        importKeyed(s, 4, {1, 3, 3, 4, true, n.LengthEdIzm, false, true},
                    [&](TListLang& l, ItemList& o) { collect(o, l.CountEdIzm, l.EdIzmTextSrc, l.EdIzmText, self); });
    else if (name == kDopInf)
        importKeyed(s, 3, {2, 2, 2, 3, true, -1, false, true}, [&](TListLang& l, ItemList& o) {
            const auto& src = DopInfDefault();
            for (int i = 0; i < DopInfCount; ++i) o.emplace_back(src[std::size_t(i)], &l.DopInf[std::size_t(i)]);
        });
    else if (name == kMess)
        importMessages(s, b);
    else if (name == kHeads)
        importHeads(s);
    else if (name == kFiltr)
        importKeyed(s, 3, {2, 2, 2, 3, false, -1, false, true},
                    [&](TListLang& l, ItemList& o) { collect(o, l.CountFiltr, l.FiltrNameSrc, l.FiltrName, self); });
    else if (name == kSost)
        importKeyed(s, 3, {2, 1, 2, 3, false, -1, false, true}, [&](TListLang& l, ItemList& o) {
            collect(o, l.CountSlowSost, l.SlowSostNameSrc, l.SlowSostName, self);
        });
    else if (name == kMapeReg)
        importKeyed(s, 3, {2, 1, 2, 3, false, -1, false, true}, [&](TListLang& l, ItemList& o) {
            collect(o, l.CountMapeReg, l.MapeRegNameSrc, l.MapeRegName, self);
        });
    else if (name == kTrShut)
        importKeyed(s, 3, {2, 1, 2, 3, false, -1, false, true}, [&](TListLang& l, ItemList& o) {
            collect(o, l.CountTrShut, l.TrShutTextSrc, l.TrShutText, self);
        });
    else if (name == kLists)
        importLists(s, b, T);
}

}  // namespace

const QStringList& langWorkbookSheetNames() {
    static const QStringList names{kDopInf, kEdIzm, kMess,   kJrnHelp, kJrnName, kGrpHelp, kGrpName, kLists,
                                   kPrmHelp, kPrmName, kHeads, kFiltr,   kSost,    kMapeReg, kTrShut};
    return names;
}

QString TruncLangText(int maxLength, const QString& text) {
    if (maxLength < 0 || text.size() <= maxLength) return text;
    return text.left(maxLength);
}

bool ExportLangToExcel(int language, const QString& file, QString* written) {
    const auto& langs = langTables().ListLang;
    if (file.isEmpty() || language < 0 || std::size_t(language) >= langs.size()) return false;
    const TListLang& l = langs[std::size_t(language)];
    // The abbreviation comes from a language file and names the workbook.
    if (!isSafeLangAbbrev(l.PageHead.Abbrev)) {
        logWorkbookFailure(QStringLiteral(u"Книга %1 не записана: сокращение языка «%2» не может быть частью имени файла")
                               .arg(workbookSaveName(file), l.PageHead.Abbrev));
        return true;
    }
    // A workbook of that name may hold translations typed in a spreadsheet
    // program since the last export: a new one goes beside it, never over it.
    const QFileInfo asked(workbookSaveName(file));
    const QString path = unusedWorkbookName(asked.absolutePath(), asked.completeBaseName());
    LangBookBuilder b(l.PageHead.NameLang);
    buildLangWorkbook(l, b);
    b.book.activate(1);
    if (!saveWorkbookOrLog(b.book, path)) return true;
    if (written) *written = path;
    mainSink().showLogPanel();
    mainSink().addLogLine(QStringLiteral(u"Шаблон языка «%1» записан в файл %2").arg(l.PageHead.NameLang, path), LogBlack);
    return true;
}

bool ImportLangFromExcel(const QString& file, LangImportProgress& progress) {
    const QString path = findWorkbookFile(file);
    // The file was chosen in a dialog: gone since then, it is said so (the
    // caller adds nothing for a true result).
    if (!QFileInfo::exists(path)) {
        reportMissingWorkbook(path);
        return true;
    }
    WorkbookReader book;
    if (!openWorkbookOrLog(book, path)) return false;
    // Without languages no header can name one.
    LangImportTally tally(path);
    if (!langTables().ListLang.empty()) {
        // A refused message code refuses the workbook: the sheets read before
        // it are not kept either.
        const auto before = langTables().ListLang;
        try {
            for (int i = 1; i <= book.sheetCount(); ++i) importSheet(book, i, book.sheetName(i), progress, tally);
        } catch (const BadMessageCode& e) {
            langTables().ListLang = before;
            progress.clear();
            logUnreadSheetCount(path, tally);
            logRefusedCells(path, tally.refused, QStringLiteral(u"тексты книги не приняты"));
            dialogs().messageBox(e.message, mainCaption(), mb::Ok | mb::IconError);
            return true;
        }
    }
    progress.clear();
    logUnreadSheetCount(path, tally);
    logRefusedCells(path, tally.refused,
                    QStringLiteral(u"эти тексты не изменены; принято текстов: %1").arg(tally.taken));
    return true;
}

void installLangWorkbookHooks() {
    LangWorkbookHooks& h = langWorkbookHooks();
    h.exportLanguage = [](int language, const QString& file) { return ExportLangToExcel(language, file); };
    h.importLanguage = ImportLangFromExcel;
}

}  // namespace movra
