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
        names << name;
        if (namesOnly) return;
        const int s = book.addSheet();
        book.setSheetName(s, name);
        header << langName_;
        rows.insert(rows.begin(), header);
        book.writeTextBlock(s, 1, 1, rows, cols);
        FormatSheetHeader(book, s);
    }
    WorkbookWriter book;
    QStringList names;        // the sheets written, in the order written
    bool namesOnly = false;   // only name the sheets, write none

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

// The columns of each sheet, as the export writes them. The number columns
// name the row (an index, a message code, a parameter's group and number):
// read and checked like any cell, an edit is not taken. The source texts are
// the keys the rows are found by: an edited one finds no item, and its row is
// counted as not taken. The last column holds the translation, headed by the
// language's name; a blank there is taken only where the item has no text.
SheetColumn idColumn(int col, const QString& name, FieldRange range, BlankCell blank = BlankCell::Damage) {
    SheetColumn c = numberColumn(col, name, range, blank);
    c.informational = true;
    return c;
}
SheetColumn sourceColumn(int col, const QString& name, BlankCell blank = BlankCell::EmptyText) {
    SheetColumn c = shownColumn(col, name);
    c.blank = blank;
    return c;
}
SheetColumn translationColumn(int col) {
    return textColumn(col, QStringLiteral(u"Перевод"), BlankCell::EmptyWhereNoText);
}

const BookTables& langSheetTables() {
    static const BookTables tables = [] {
        const QString rus = kRus;
        auto pair = [&](const QString& sheet, const QString& index, FieldRange range) {
            return SheetTable{sheet, 2, {idColumn(1, index, range), sourceColumn(2, rus), translationColumn(3)}};
        };
        auto prm = [&](const QString& sheet, std::vector<SheetColumn> rest) {
            std::vector<SheetColumn> cols{sourceColumn(1, QStringLiteral("compInst")),
                                          idColumn(2, QStringLiteral("IDGr"), kFieldU8),
                                          idColumn(3, QStringLiteral("IDPrm"), kFieldU8)};
            cols.insert(cols.end(), rest.begin(), rest.end());
            return SheetTable{sheet, 2, std::move(cols)};
        };
        BookTables t{QStringLiteral("Language"), {}};
        t.sheets = {
            pair(kDopInf, kNo, countRange(DopInfCount - 1)),
            {kEdIzm, 2, {idColumn(1, kNo, kFieldU16), sourceColumn(2, QStringLiteral("Symbol")), sourceColumn(3, rus),
                         translationColumn(4)}},
            pair(kMess, QStringLiteral("ID"), kFieldU8),
            pair(kJrnHelp, QStringLiteral("IDRec"), kFieldU16),
            pair(kJrnName, QStringLiteral("IDRec"), kFieldU16),
            {kGrpHelp, 2, {idColumn(1, QStringLiteral("NumGrp"), kFieldU8),
                           sourceColumn(2, QStringLiteral(u"Наименование группы")), sourceColumn(3, rus),
                           translationColumn(4)}},
            pair(kGrpName, QStringLiteral("NumGrp"), kFieldU8),
            // «№» and «Параметр» stand in a list's first row only.
            {kLists, 2, {idColumn(1, kNo, kFieldU16, BlankCell::NoRow),
                         sourceColumn(2, QStringLiteral(u"Параметр"), BlankCell::NoRow),
                         idColumn(3, QStringLiteral(u"№№"), kFieldU16), sourceColumn(4, rus), translationColumn(5)}},
            prm(kPrmHelp, {sourceColumn(4, QStringLiteral(u"Параметр")), sourceColumn(5, rus), translationColumn(6)}),
            prm(kPrmName, {sourceColumn(4, QStringLiteral(u"Наименование")), translationColumn(5)}),
            {kHeads, 2, {sourceColumn(1, QStringLiteral(u"Наименование параметра")),
                         sourceColumn(2, QStringLiteral(u"Символьное обозначение")), sourceColumn(3, rus),
                         translationColumn(4)}},
            pair(kFiltr, kNo, kFieldU16),
            pair(kSost, kNo, kFieldU16),
            pair(kMapeReg, kNo, kFieldU16),
            pair(kTrShut, kNo, kFieldU16),
        };
        return t;
    }();
    return tables;
}

// What an import did with the cells of a workbook: the texts it changed, and
// every translation it did not take, with its sheet and cell and why.
struct LangImportTally {
    explicit LangImportTally(const QString& path) : refused(path), damage(path) {}
    FieldReport refused;  // counted, not taken: the rest of the book is
    FieldReport damage;   // a cell holds no value it may hold: the book is refused whole
    int taken = 0;
    int unreadSheets = 0;  // named in the log up to kNamedUnreadSheets, then counted
};

constexpr int kNamedUnreadSheets = 20;

void logUnreadSheetCount(const QString& path, const LangImportTally& tally) {
    if (tally.unreadSheets > kNamedUnreadSheets)
        logWorkbookFailure(QStringLiteral(u"Книга %1: листов не прочитано: %2").arg(path).arg(tally.unreadSheets));
}

// One sheet read through its column table: every cell of the key and index
// columns once, up front (a cell that holds no value, a blank where a value
// must stand or a damaged number is noted as damage), the translations as
// the items take them.
class SheetImport {
public:
    SheetImport(const SheetBlock& block, const SheetTable& table, LangImportProgress& progress, LangImportTally& tally)
        : b_(block), table_(table), door_(block, table_, tally.damage), progress_(progress), tally_(tally) {
        transCol_ = table_.columns.back().col;
        last_ = door_.lastRow();
        const std::size_t n = std::size_t(std::max(last_ + 1, 0));
        filled_.assign(n, false);
        cells_.resize(std::size_t(transCol_));
        numbers_.resize(std::size_t(transCol_));
        for (const SheetColumn& c : table_.columns) {
            if (c.col == transCol_) continue;
            cells_[std::size_t(c.col - 1)].assign(n, QString());
            if (!c.text) numbers_[std::size_t(c.col - 1)].assign(n, -1);
        }
        for (int r = table_.firstRow; r <= last_; ++r) {
            // An empty row ends nothing: the rows below it are read.
            if (door_.rowBlank(r)) continue;
            filled_[std::size_t(r)] = true;
            for (const SheetColumn& c : table_.columns) {
                if (c.col == transCol_) continue;
                QString& v = cells_[std::size_t(c.col - 1)][std::size_t(r)];
                std::int64_t x = 0;
                bool blank = false;
                if (c.text) door_.text(r, c.col, v);
                else if (door_.number(r, c.col, x, &blank) && !blank) {
                    v = QString::number(x);
                    numbers_[std::size_t(c.col - 1)][std::size_t(r)] = x;
                }
            }
        }
        findTwins();
    }
    SheetCellDoor& door() { return door_; }
    int first() const { return table_.firstRow; }
    int last() const { return last_; }
    // Whether row r holds anything in a column of the sheet.
    bool filled(int r) const { return r >= first() && r <= last_ && filled_[std::size_t(r)]; }
    // The cell of a key or index column as read: a number as its value, a
    // damaged or empty cell empty.
    QString cell(int r, int c) const {
        return filled(r) ? cells_[std::size_t(c - 1)][std::size_t(r)] : QString();
    }
    // The number of a number column as read; -1 when the cell is empty or
    // damaged (every number column of the book is unsigned).
    std::int64_t number(int r, int c) const {
        return filled(r) ? numbers_[std::size_t(c - 1)][std::size_t(r)] : -1;
    }
    // Takes the translation of row r into `dst` (limit < 0: no limit on its
    // length). A text longer than the language file holds is counted as not
    // taken, `dst` kept; a damaged cell (an empty one where a text stood
    // included) is noted as damage.
    bool take(QString& dst, int r, int limit) {
        used_.insert(r);
        if (damaged_.contains(r)) return false;
        QString t = dst;
        if (!door_.text(r, transCol_, t)) {
            damaged_.insert(r);
            return false;
        }
        if (limit >= 0 && t.size() > limit) {
            tally_.refused.invalid(cellPlace(table_.sheet, r, transCol_), t,
                                   QStringLiteral(u"длиннее %1 знаков (%2)").arg(limit).arg(t.size()));
            return false;
        }
        if (dst != t) {
            dst = t;
            ++tally_.taken;
        }
        return true;
    }
    // Rows with a translation that no item took: their source text is not the
    // project's (edited, or with blanks the sheet does not trim), or the row
    // repeats another. Their cells are read all the same: damage there
    // refuses the book too.
    void reportUntaken() {
        for (int r = first(); r <= last_; ++r) {
            if (!filled(r) || used_.contains(r)) continue;
            QString t;
            const auto twin = twins_.constFind(r);
            if (door_.text(r, transCol_, t) && anyLanguage_ && !trimBlanks(t).isEmpty())
                tally_.refused.invalid(cellPlace(table_.sheet, r, transCol_), t,
                                       twin != twins_.cend()
                                           ? QStringLiteral(u"строка повторяет строку %1: перевод не принят").arg(*twin)
                                           : QStringLiteral(u"исходный текст строки не найден в проекте"));
        }
    }
    // An item the sheet has no row for.
    void missing(const QString& what, const QString& why) {
        tally_.refused.missing(QStringLiteral(u"лист «%1», %2").arg(table_.sheet, what), why);
    }
    void show(int item) { progress_.show(table_.sheet + QStringLiteral("  ") + QString::number(b_.rows() - item)); }
    // The languages whose name equals the heading of the translation column
    // (blanks around either do not count); a heading naming no language of
    // the project is reported, its column taken by none.
    template <class F>
    void forLanguages(F f) {
        const QString header = trimBlanks(door_.heading(1, transCol_));
        for (TListLang& l : langTables().ListLang)
            if (trimBlanks(l.PageHead.NameLang) == header) {
                anyLanguage_ = true;
                f(l);
            }
        if (!anyLanguage_)
            tally_.refused.invalid(cellPlace(table_.sheet, 1, transCol_), door_.heading(1, transCol_),
                                   QStringLiteral(u"такого языка в проекте нет: лист не прочитан"));
    }

private:
    // A row whose numbers and source texts repeat an earlier row's (its
    // list's number and parameter too, on the lists sheet) names the same
    // item: with another translation one of the two would be lost, so the
    // book is refused naming both rows. That on a sheet whose rows a number
    // names; elsewhere (the journal heads, the messages by code and text)
    // equal rows may be two items, and a repeat no item takes is counted as
    // not taken, naming the row it repeats.
    void findTwins() {
        // (A message's code may stand on two messages of one text.)
        const bool numbered = trimBlanks(table_.sheet) != kMess &&
                              std::any_of(table_.columns.begin(), table_.columns.end(),
                                          [](const SheetColumn& c) { return !c.text; });
        QHash<QString, int> firstOf;
        std::vector<QString> carried(static_cast<std::size_t>(transCol_));
        for (int r = first(); r <= last_; ++r) {
            if (!filled(r)) continue;
            QString identity;
            for (const SheetColumn& c : table_.columns) {
                if (c.col == transCol_) continue;
                const QString& v = cells_[std::size_t(c.col - 1)][std::size_t(r)];
                // A list's number and parameter stand in its first row only.
                QString& kept = carried[std::size_t(c.col - 1)];
                if (c.blank != BlankCell::NoRow || !v.isEmpty()) kept = v;
                identity += kept + QChar(u'\x1f');
            }
            const auto seen = firstOf.constFind(identity);
            if (seen == firstOf.cend()) {
                firstOf.insert(identity, r);
                continue;
            }
            twins_.insert(r, *seen);
            // Elsewhere the repeat is counted as not taken when no item takes it.
            if (!numbered) continue;
            // Read apart (a damaged translation is noted where it is taken).
            FieldReport unused;
            SheetCellDoor quiet(b_, table_, unused);
            QString mine, theirs;
            if (quiet.text(r, transCol_, mine) && quiet.text(*seen, transCol_, theirs) &&
                trimBlanks(mine) != trimBlanks(theirs))
                door_.invalid(r, transCol_,
                              QStringLiteral(u"строка повторяет строку %1 с другим переводом («%2»): какой из них "
                                             u"верен, не ясно")
                                  .arg(*seen)
                                  .arg(theirs));
        }
    }

    const SheetBlock& b_;
    SheetTable table_;
    SheetCellDoor door_;
    LangImportProgress& progress_;
    LangImportTally& tally_;
    int transCol_ = 1;
    int last_ = 1;
    std::vector<bool> filled_;
    std::vector<std::vector<QString>> cells_;  // by column, then row
    std::vector<std::vector<std::int64_t>> numbers_;  // of the number columns, the same way
    QSet<int> used_, damaged_;
    QHash<int, int> twins_;  // a repeated row -> the row it repeats
    bool anyLanguage_ = false;
};

// An item of a sheet: the key its row is found by (its source text), its
// text in the language, and what names it in the sheet's index columns
// (empty: nothing does).
struct Item {
    QString key;
    QString* text;
    QString index;
};
using ItemList = std::vector<Item>;

// How a sheet's rows are found: the key of a row, and what its index columns
// name (none: the sheet has no index).
struct KeyedSheet {
    std::function<QString(int)> rowKey;
    std::function<QString(int)> rowIndex;
    int limit = -1;  // < 0: none
};

// Finds the row of each item. Source texts repeat ("Да", "Min", two
// parameters of one name), so the first match alone would give every repeat
// the first one's translation:
//  - a row whose index names the item (and no other) is its row while its key
//    matches; when its source was changed the item has no row (another row
//    of the same source is another item's, its translation not this one's);
//  - else, as many rows of the key as items: the n-th item of a key takes the
//    n-th row (an empty row inserted, rows sorted by another column);
//  - more rows than items: the first row of the key when the item is the
//    key's only one (the other rows are named as not taken);
//  - else which row is whose cannot be told (a row's place says nothing once
//    a row was inserted or deleted above it), so the item takes none (named
//    when its text would be kept).
class RowFinder {
public:
    RowFinder(const SheetImport& s, const KeyedSheet& k, const ItemList& items) : k_(k), items_(items) {
        for (int r = s.first(); r <= s.last(); ++r) {
            if (!s.filled(r)) continue;
            rowsOfKey_[k.rowKey(r)].push_back(r);
            if (!k.rowIndex) continue;
            const QString index = k.rowIndex(r);
            if (!index.isEmpty() && !indexRows_.contains(index)) indexRows_.insert(index, r);
        }
        for (const Item& item : items) {
            occurrence_.push_back(itemsOfKey_[item.key]++);
            if (!item.index.isEmpty()) ++itemsOfIndex_[item.index];
        }
    }
    enum class NoRow { Absent, Fewer, More, Edited };
    // 0: no row, and why.
    int row(std::size_t i, NoRow& why) const {
        const Item& item = items_[i];
        why = NoRow::Absent;
        const std::vector<int> none;
        const auto found = rowsOfKey_.constFind(item.key);
        const std::vector<int>& rows = found == rowsOfKey_.cend() ? none : *found;
        if (k_.rowIndex && !item.index.isEmpty() && itemsOfIndex_.value(item.index) == 1) {
            if (const int placed = indexRows_.value(item.index, 0)) {
                if (k_.rowKey(placed) == item.key) return placed;
                why = NoRow::Edited;
                return 0;
            }
        }
        const std::size_t n = std::size_t(itemsOfKey_.value(item.key));
        if (rows.size() == n) return rows[std::size_t(occurrence_[i])];
        if (rows.size() > n) {
            if (n == 1) return rows.front();
            why = NoRow::More;
            return 0;
        }
        if (!rows.empty()) why = NoRow::Fewer;
        return 0;
    }

private:
    const KeyedSheet& k_;
    const ItemList& items_;
    QHash<QString, std::vector<int>> rowsOfKey_;
    QHash<QString, int> indexRows_;
    QHash<QString, int> itemsOfKey_, itemsOfIndex_;
    std::vector<int> occurrence_;
};

void importKeyed(SheetImport& s, const KeyedSheet& k, const std::function<void(TListLang&, ItemList&)>& items) {
    s.forLanguages([&](TListLang& l) {
        ItemList list;
        items(l, list);
        const RowFinder finder(s, k, list);
        for (std::size_t i = 0; i < list.size(); ++i) {
            s.show(int(i));
            RowFinder::NoRow why = RowFinder::NoRow::Absent;
            const int row = finder.row(i, why);
            if (!row) {
                // A row deleted or edited leaves the item's text as it was:
                // said, not silent.
                if (!trimBlanks(list[i].key).isEmpty() && !trimBlanks(*list[i].text).isEmpty())
                    s.missing(QStringLiteral(u"«%1»").arg(QString(list[i].key).replace(QChar(u'\n'), QChar(u' '))),
                              why == RowFinder::NoRow::Edited
                                  ? QStringLiteral(u"в строке этого текста исходный текст изменен: перевод не изменен")
                              : why == RowFinder::NoRow::Fewer
                                  ? QStringLiteral(u"строк с этим исходным текстом в книге меньше, чем текстов в "
                                                   u"проекте: перевод не изменен")
                              : why == RowFinder::NoRow::More
                                  ? QStringLiteral(u"строк с этим исходным текстом в книге больше, чем текстов в "
                                                   u"проекте: перевод не изменен")
                                  : QStringLiteral(u"строки с этим исходным текстом в книге нет: перевод не изменен"));
                continue;
            }
            s.take(*list[i].text, row, k.limit);
        }
    });
    s.reportUntaken();
}

// The items of a language array: source i keys the text of field(dst[i]).
template <class V, class F, class I>
void collect(ItemList& out, std::int64_t count, const std::vector<QString>& src, V& dst, bool trimmed, F field, I index) {
    for (std::int64_t i = 0; i < count && std::size_t(i) < src.size() && std::size_t(i) < dst.size(); ++i) {
        auto& d = dst[std::size_t(i)];
        out.push_back({trimmed ? trimBlanks(src[std::size_t(i)]) : src[std::size_t(i)], &field(d), index(i, d)});
    }
}
QString& self(QString& s) { return s; }

// A sheet keyed by the source text in `keyCol`, its rows named by their
// index in column A (or by nothing).
KeyedSheet keyedBy(const SheetImport& s, int keyCol, bool trimmed, int limit, bool indexInA) {
    KeyedSheet k;
    k.rowKey = [&s, keyCol, trimmed](int r) { return trimmed ? trimBlanks(s.cell(r, keyCol)) : s.cell(r, keyCol); };
    if (indexInA) k.rowIndex = [&s](int r) { return s.cell(r, 1); };
    k.limit = limit;
    return k;
}

QString paramIdentity(const QString& name, const QString& group, const QString& number) {
    return trimBlanks(name) + QChar(u'\n') + group + QChar(u'\n') + number;
}

void importLists(SheetImport& s) {
    const int lengthName = model().ProjectNastr.LengthName;
    // A list's first row holds its number and its parameter; the rows below
    // it, up to the next first row, its texts (empty rows among them end
    // nothing).
    std::vector<int> starts;
    for (int r = s.first(); r <= s.last(); ++r) {
        if (!s.filled(r)) continue;
        const bool number = !s.door().blank(r, 1), name = !s.door().blank(r, 2);
        if (number && !name) s.door().invalid(r, 2, QStringLiteral(u"номер списка без имени параметра"));
        else if (name && !number) s.door().invalid(r, 1, QStringLiteral(u"имя параметра без номера списка"));
        if (name) starts.push_back(r);
    }
    s.forLanguages([&](TListLang& l) {
        auto& lists = l.ListTextUni.MListUni;
        QHash<QString, std::vector<TTextUni*>> byName;
        for (TTextUni& list : lists) byName[trimBlanks(list.Name)].push_back(&list);
        for (std::size_t b = 0; b < starts.size(); ++b) {
            const int r = starts[b];
            const int end = b + 1 < starts.size() ? starts[b + 1] : s.last() + 1;
            std::vector<int> block;
            for (int q = r; q < end; ++q)
                if (s.filled(q)) block.push_back(q);
            const auto it = byName.constFind(trimBlanks(s.cell(r, 2)));
            if (it == byName.cend()) continue;
            // A block whose "№" names a list of its parameter belongs to that
            // list alone (several lists may share a parameter name); any other
            // block goes to every list of the name.
            std::vector<TTextUni*> takers = *it;
            const std::int64_t number = s.number(r, 1);
            if (number >= 0 && std::size_t(number) < lists.size() &&
                std::find(takers.begin(), takers.end(), &lists[std::size_t(number)]) != takers.end())
                takers = {&lists[std::size_t(number)]};
            for (TTextUni* list : takers) {
                const std::size_t n = std::min(list->TextsSrc.size(), list->Texts.size());
                for (std::size_t t = 0; t < block.size(); ++t) {
                    // The text's place: its "№№" when that names a text of
                    // the same source, else its place in the block.
                    const int q = block[t];
                    const std::int64_t at = s.number(q, 3);
                    std::size_t k = at >= 0 && std::size_t(at) < n &&
                                            trimBlanks(s.cell(q, 4)) == trimBlanks(list->TextsSrc[std::size_t(at)])
                                        ? std::size_t(at)
                                        : t;
                    if (k >= n || trimBlanks(s.cell(q, 4)) != trimBlanks(list->TextsSrc[k])) continue;
                    s.show(q);
                    s.take(list->Texts[k], q, lengthName);
                }
            }
        }
    });
    s.reportUntaken();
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

// Whether a sheet holds anything in its first rows and columns.
bool sheetHoldsAnything(WorkbookReader& book, int sheet, const QString& name) {
    constexpr int kRows = 20, kCols = 10;
    SheetBlock head;
    if (!book.readBlock(sheet, 1, 1, kRows, kCols, head)) return false;
    SheetTable any{name, 1, {}};
    for (int c = 1; c <= kCols; ++c) any.columns.push_back(textColumn(c, QString()));
    FieldReport unused;
    return SheetCellDoor(head, any, unused).lastRow() >= 1;
}

void importSheet(WorkbookReader& book, int sheet, const QString& sheetName, LangImportProgress& progress,
                 LangImportTally& tally) {
    // A name the sheet was given with blanks around it is still the sheet.
    const QString name = trimBlanks(sheetName);
    const SheetTable* declared = langSheetTables().sheet(name);
    if (!declared) {
        // A sheet of another name that holds anything (a sheet renamed by
        // hand) is said; an empty one, as a new workbook has, is not.
        if (sheetHoldsAnything(book, sheet, sheetName))
            tally.refused.invalid(QStringLiteral(u"лист «%1»").arg(sheetName), QString(),
                                  QStringLiteral(u"лист с таким именем не относится к книге языка: не прочитан"));
        return;
    }
    const auto& langs = langTables().ListLang;
    const TListLang& first = langs.front();
    const TProjectNastr& n = model().ProjectNastr;
    // The rows the export writes, and a few more.
    std::int64_t rows = 0;
    if (name == kPrmName || name == kPrmHelp) rows = first.CountPrm + 5;
    else if (name == kGrpName || name == kGrpHelp) rows = first.CountGrp + 5;
    else if (name == kJrnName || name == kJrnHelp) rows = first.CountJrn + 5;
    else if (name == kEdIzm) rows = first.CountEdIzm + 5;
    else if (name == kDopInf) rows = 124;
    else if (name == kMess) rows = first.MessPult.Count + 4;
    else if (name == kHeads) rows = first.HeadTab.Count + 4;
    else if (name == kFiltr) rows = first.CountFiltr + 4;
    else if (name == kSost) rows = first.CountSlowSost + 4;
    else if (name == kMapeReg) rows = first.CountMapeReg + 4;
    else if (name == kTrShut) rows = first.CountTrShut + 4;
    else if (name == kLists) {
        for (const TTextUni& list : first.ListTextUni.MListUni) rows += std::int64_t(list.TextsSrc.size());
        rows += 5;
    }
    const int cols = declared->columns.back().col;

    SheetBlock b;
    QString why;
    if (!book.readBlock(sheet, 1, 1, int(std::clamp<std::int64_t>(rows, 1, WorkbookWriter::MaxRows)), cols, b, &why)) {
        // A book of many sheets past its reading budget fails on each: the
        // first are named, the rest counted at the end.
        if (++tally.unreadSheets <= kNamedUnreadSheets)
            logWorkbookFailure(QStringLiteral(u"Лист «%1» не прочитан: %2").arg(name, why));
        return;
    }
    SheetTable table = *declared;
    table.sheet = sheetName;  // named in the log as the book has it
    SheetImport s(b, table, progress, tally);
    auto prm = [](TParamUni& p) -> QString& { return p.FullName; };
    auto prmHelp = [](TParamUni& p) -> QString& { return p.OFSHLP; };
    auto grpName = [](TGroupUni& g) -> QString& { return g.Name; };
    auto grpHelp = [](TGroupUni& g) -> QString& { return g.Help; };
    auto jrnName = [](TJrnRecNUni& j) -> QString& { return j.Name; };
    auto jrnHelp = [](TJrnRecNUni& j) -> QString& { return j.Help; };
    auto byNumber = [](std::int64_t i, const auto&) { return QString::number(i); };
    auto byParam = [](std::int64_t, const TParamUni& p) {
        return paramIdentity(p.Name, QString::number(p.IDGR), QString::number(p.IDPRM));
    };
    auto byGroup = [](std::int64_t, const TGroupUni& g) { return QString::number(g.Gr); };
    auto byJournal = [](std::int64_t, const TJrnRecNUni& j) { return QString::number(j.Num); };
    const auto paramRows = [&](int keyCol, int limit) {
        KeyedSheet k = keyedBy(s, keyCol, true, limit, false);
        k.rowIndex = [&s](int r) { return paramIdentity(s.cell(r, 1), s.cell(r, 2), s.cell(r, 3)); };
        return k;
    };

    if (name == kPrmName) {
        const SecondRegisterGuard guard(&TParamUni::FullName, name, tally);
        importKeyed(s, paramRows(4, n.LengthName), [&](TListLang& l, ItemList& o) {
            collect(o, l.CountPrm, l.PrmNameSrc, l.PrmUni, true, prm, byParam);
        });
    } else if (name == kPrmHelp) {
        const SecondRegisterGuard guard(&TParamUni::OFSHLP, name, tally);
        importKeyed(s, paramRows(5, n.LengthHelp), [&](TListLang& l, ItemList& o) {
            collect(o, l.CountPrm, l.PrmHelpSrc, l.PrmUni, true, prmHelp, byParam);
        });
    } else if (name == kGrpName)
        importKeyed(s, keyedBy(s, 2, true, n.LengthName, true), [&](TListLang& l, ItemList& o) {
            collect(o, l.CountGrp, l.GrpNameSrc, l.GrpUni, true, grpName, byGroup);
        });
    else if (name == kGrpHelp)
        importKeyed(s, keyedBy(s, 3, true, n.LengthHelp, true), [&](TListLang& l, ItemList& o) {
            collect(o, l.CountGrp, l.GrpHelpSrc, l.GrpUni, true, grpHelp, byGroup);
        });
    else if (name == kJrnName)
        importKeyed(s, keyedBy(s, 2, true, n.LengthMess, true), [&](TListLang& l, ItemList& o) {
            collect(o, l.CountJrn, l.JrnNameSrc, l.JrnUni, true, jrnName, byJournal);
        });
    else if (name == kJrnHelp)
        importKeyed(s, keyedBy(s, 2, true, n.LengthHelp, true), [&](TListLang& l, ItemList& o) {
            collect(o, l.CountJrn, l.JrnHelpSrc, l.JrnUni, true, jrnHelp, byJournal);
        });
    else if (name == kEdIzm)
        importKeyed(s, keyedBy(s, 3, true, n.LengthEdIzm, true), [&](TListLang& l, ItemList& o) {
            collect(o, l.CountEdIzm, l.EdIzmTextSrc, l.EdIzmText, true, self, byNumber);
        });
    else if (name == kDopInf)
        importKeyed(s, keyedBy(s, 2, true, -1, true), [&](TListLang& l, ItemList& o) {
            const auto& src = DopInfDefault();
            for (int i = 0; i < DopInfCount; ++i)
                o.push_back({trimBlanks(src[std::size_t(i)]), &l.DopInf[std::size_t(i)], QString::number(i)});
        });
    else if (name == kMess) {
        // Key: A equal in value to the code and B exactly the text.
        KeyedSheet k;
        k.rowKey = [&s](int r) { return s.cell(r, 1) + QChar(u'\n') + s.cell(r, 2); };
        importKeyed(s, k, [&](TListLang& l, ItemList& o) {
            for (int i = 0; i < l.MessPult.Count && std::size_t(i) < l.MessPultSrc.Items.size() &&
                            std::size_t(i) < l.MessPult.Items.size();
                 ++i) {
                const TDescriptorMessPultUni& src = l.MessPultSrc.Items[std::size_t(i)];
                o.push_back({QString::number(src.Code) + QChar(u'\n') + src.Text, &l.MessPult.Items[std::size_t(i)].Text, {}});
            }
        });
    } else if (name == kHeads) {
        // Column A names the parameter; a row without it is found by its symbol in B.
        KeyedSheet k;
        k.rowKey = [&s](int r) {
            const QString a = trimBlanks(s.cell(r, 1));
            return a.isEmpty() ? QStringLiteral("S") + trimBlanks(s.cell(r, 2)) : QStringLiteral("N") + a;
        };
        importKeyed(s, k, [&](TListLang& l, ItemList& o) {
            for (std::size_t i = 0; i < l.HeadTab.Count && i < l.HeadTab.Items.size() && i < l.HeadTabSrc.Items.size(); ++i) {
                const THeadTableLUni& src = l.HeadTabSrc.Items[i];
                const QString a = trimBlanks(src.FullName);
                o.push_back({a.isEmpty() ? QStringLiteral("S") + trimBlanks(src.Key) : QStringLiteral("N") + a,
                             &l.HeadTab.Items[i].Heading, {}});
            }
        });
    } else if (name == kFiltr)
        importKeyed(s, keyedBy(s, 2, false, -1, true), [&](TListLang& l, ItemList& o) {
            collect(o, l.CountFiltr, l.FiltrNameSrc, l.FiltrName, false, self, byNumber);
        });
    else if (name == kSost)
        importKeyed(s, keyedBy(s, 2, false, -1, true), [&](TListLang& l, ItemList& o) {
            collect(o, l.CountSlowSost, l.SlowSostNameSrc, l.SlowSostName, false, self, byNumber);
        });
    else if (name == kMapeReg)
        importKeyed(s, keyedBy(s, 2, false, -1, true), [&](TListLang& l, ItemList& o) {
            collect(o, l.CountMapeReg, l.MapeRegNameSrc, l.MapeRegName, false, self, byNumber);
        });
    else if (name == kTrShut)
        importKeyed(s, keyedBy(s, 2, false, -1, true), [&](TListLang& l, ItemList& o) {
            collect(o, l.CountTrShut, l.TrShutTextSrc, l.TrShutText, false, self, byNumber);
        });
    else if (name == kLists)
        importLists(s);
}

}  // namespace

BookTables langWorkbookTables() { return langSheetTables(); }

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
        // A damaged cell refuses the workbook: the sheets read before or
        // after it are not kept either.
        const auto before = langTables().ListLang;
        // A hidden sheet is never data: whoever edits the book does not see
        // it. Every sheet the export writes for these languages must stand
        // in the book, visible: a sheet deleted, renamed or hidden would
        // leave its texts as they were while the rest is taken.
        for (int i = 1; i <= book.sheetCount(); ++i) {
            if (!book.sheetHidden(i)) {
                importSheet(book, i, book.sheetName(i), progress, tally);
            } else if (!langSheetTables().sheet(trimBlanks(book.sheetName(i))) && sheetHoldsAnything(book, i, book.sheetName(i))) {
                tally.refused.invalid(QStringLiteral(u"лист «%1»").arg(book.sheetName(i)), QString(),
                                      QStringLiteral(u"скрытый лист не прочитан"));
            }
        }
        // The sheets an export of any of the languages writes (a language
        // with an empty set has no sheet for it, and the book may be of it).
        QStringList written;
        for (std::size_t k = 0; k < langTables().ListLang.size(); ++k) {
            LangBookBuilder expected(QString{});
            expected.namesOnly = true;
            buildLangWorkbook(langTables().ListLang[k], expected);
            if (k == 0) written = expected.names;
            else written.removeIf([&](const QString& n) { return !expected.names.contains(n); });
        }
        for (const QString& name : written) {
            int visible = 0, hidden = 0;
            for (int i = 1; i <= book.sheetCount(); ++i)
                if (trimBlanks(book.sheetName(i)) == name) (book.sheetHidden(i) ? hidden : visible) = i;
            if (visible) continue;
            tally.damage.missing(QStringLiteral(u"лист «%1»").arg(name),
                                 hidden ? QStringLiteral(u"лист скрыт, а скрытый лист не читается (покажите его)")
                                        : QStringLiteral(u"в книге нет листа с таким именем (переименован или удален?)"));
        }
        if (!tally.damage.clean()) {
            langTables().ListLang = before;
            progress.clear();
            logUnreadSheetCount(path, tally);
            const QString outcome = QStringLiteral(u"книга не принята, тексты языков не изменены");
            logRefusedCells(path, tally.damage, outcome);
            dialogs().messageBox(
                QStringLiteral(u"Книга %1 не принята, тексты языков не изменены:\n%2").arg(path, tally.damage.summary()),
                mainCaption(), mb::Ok | mb::IconError);
            return true;
        }
    }
    progress.clear();
    logUnreadSheetCount(path, tally);
    const QString taken = QStringLiteral(u"принято текстов: %1").arg(tally.taken);
    if (!tally.refused.clean()) {
        logRefusedCells(path, tally.refused, QStringLiteral(u"эти тексты не изменены; ") + taken);
    } else {
        // A clean book says what it brought too: the user learns the import ran.
        mainSink().showLogPanel();
        mainSink().addLogLine(QStringLiteral(u"Книга %1: %2").arg(path, taken), LogBlack);
    }
    return true;
}

void installLangWorkbookHooks() {
    LangWorkbookHooks& h = langWorkbookHooks();
    h.exportLanguage = [](int language, const QString& file) { return ExportLangToExcel(language, file); };
    h.importLanguage = ImportLangFromExcel;
}

}  // namespace movra
