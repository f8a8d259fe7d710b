#include "office/workbook_importers.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>

#include "office/asu_workbook.h"
#include "office/dop_prm_workbook.h"
#include "office/dopflag_workbook.h"
#include "office/lang_workbook.h"
#include "office/message_workbook.h"
#include "office/param_workbook.h"
#include "office/trend_workbook.h"
#include "office/troubl_workbook.h"

namespace movra {

const std::vector<WorkbookImporter>& workbookImporters() {
    static const std::vector<WorkbookImporter> importers = {
        {"parameters", paramWorkbookTables},
        {"languages", langWorkbookTables},
        {"console messages", messageWorkbookTables},
        {"event list", trendWorkbookTables},
        {"troubleshooting routes", troublWorkbookTables},
        {"SCADA access", dostupASUWorkbookTables},
        {"extra flags", dopFlagWorkbookTables},
        {"console extra parameters", dopPrmWorkbookTables},
    };
    return importers;
}

namespace {

struct Declared {
    QMutex lock;
    std::vector<BookTables> forTests;
    // The tables found declared, by how they read (a door is made per row
    // in some importers: the list's books are built again only on a miss).
    QSet<QString> found;
};

Declared& declared() {
    static Declared d;
    return d;
}

bool sameColumn(const SheetColumn& a, const SheetColumn& b) {
    return a.name == b.name && a.text == b.text && a.range.min == b.range.min && a.range.max == b.range.max &&
           a.blank == b.blank && a.informational == b.informational;
}

bool declares(const SheetTable& listed, const SheetTable& t) {
    if (listed.firstRow != t.firstRow || listed.rowKey != t.rowKey) return false;
    if (listed.sheet == t.sheet)
        return std::all_of(t.columns.begin(), t.columns.end(), [&](const SheetColumn& c) {
            return std::any_of(listed.columns.begin(), listed.columns.end(),
                               [&](const SheetColumn& l) { return sameColumn(l, c); });
        });
    // Under another sheet name: the same columns in the same places, so that a
    // small table of another importer does not pass for part of a listed one.
    return listed.columns.size() == t.columns.size() &&
           std::equal(t.columns.begin(), t.columns.end(), listed.columns.begin(),
                      [](const SheetColumn& a, const SheetColumn& b) { return a.col == b.col && sameColumn(a, b); });
}

bool declaredIn(const std::vector<BookTables>& books, const SheetTable& t) {
    for (const BookTables& b : books)
        for (const SheetTable& s : b.sheets)
            if (declares(s, t)) return true;
    return false;
}

// How a table reads, as one text: equal texts, equal tables for the door.
QString reading(const SheetTable& t) {
    QString s = t.sheet + u'\x1f' + QString::number(t.firstRow) + u'\x1f' + t.rowKey;
    for (const SheetColumn& c : t.columns)
        s += QStringLiteral("\x1e%1\x1f%2\x1f%3\x1f%4\x1f%5\x1f%6\x1f%7")
                 .arg(c.col)
                 .arg(c.name)
                 .arg(int(c.text))
                 .arg(c.range.min)
                 .arg(c.range.max)
                 .arg(int(c.blank))
                 .arg(int(c.informational));
    return s;
}

}  // namespace

bool isDeclaredSheetTable(const SheetTable& table) {
    Declared& d = declared();
    const QString key = reading(table);
    QMutexLocker hold(&d.lock);
    if (d.found.contains(key)) return true;
    std::vector<BookTables> books = d.forTests;
    for (const WorkbookImporter& i : workbookImporters()) books.push_back(i.tables());
    if (!declaredIn(books, table)) return false;
    d.found.insert(key);
    return true;
}

DeclaredBookForTest::DeclaredBookForTest(BookTables book) : book_(book.book) {
    Declared& d = declared();
    QMutexLocker hold(&d.lock);
    d.forTests.push_back(std::move(book));
}

DeclaredBookForTest::~DeclaredBookForTest() {
    Declared& d = declared();
    QMutexLocker hold(&d.lock);
    const auto it = std::find_if(d.forTests.rbegin(), d.forTests.rend(),
                                 [&](const BookTables& b) { return b.book == book_; });
    if (it != d.forTests.rend()) d.forTests.erase(std::next(it).base());
    // What it declared is declared no more.
    d.found.clear();
}

}  // namespace movra
