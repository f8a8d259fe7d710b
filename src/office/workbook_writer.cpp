#include "office/workbook_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <xlsxwriter.h>

#include "office/office_conventions.h"

namespace movra {

WorkbookWriter::WorkbookWriter() {
    sheets_.push_back(Sheet{QStringLiteral(u"Лист1"), {}, false});
    made_ = 1;
}

QString WorkbookWriter::sheetName(int sheet) const {
    return sheet >= 1 && sheet <= sheetCount() ? sheets_[std::size_t(sheet - 1)].name : QString();
}

void WorkbookWriter::activate(int sheet) {
    if (sheet >= 1 && sheet <= sheetCount()) active_ = sheet;
}

int WorkbookWriter::addSheet() {
    ++made_;
    const int at = active_;
    sheets_.insert(sheets_.begin() + (at - 1), Sheet{QStringLiteral(u"Лист%1").arg(made_), {}, false});
    active_ = at;
    return at;
}

bool WorkbookWriter::setSheetName(int sheet, const QString& name) {
    if (sheet < 1 || sheet > sheetCount()) return false;
    sheets_[std::size_t(sheet - 1)].name = name;
    return true;
}

WorkbookWriter::Cell* WorkbookWriter::cellAt(int sheet, int row, int col) {
    if (sheet < 1 || sheet > sheetCount()) return nullptr;
    Sheet& s = sheets_[std::size_t(sheet - 1)];
    if (row < 1 || col < 1 || row > MaxRows || col > MaxCols) {
        s.outOfRange = true;
        return nullptr;
    }
    if (s.rows.size() < std::size_t(row)) s.rows.resize(std::size_t(row));
    std::vector<Cell>& r = s.rows[std::size_t(row - 1)];
    if (r.size() < std::size_t(col)) r.resize(std::size_t(col));
    return &r[std::size_t(col - 1)];
}

const WorkbookWriter::Cell* WorkbookWriter::cellAt(int sheet, int row, int col) const {
    if (sheet < 1 || sheet > sheetCount() || row < 1 || col < 1) return nullptr;
    const Sheet& s = sheets_[std::size_t(sheet - 1)];
    if (s.rows.size() < std::size_t(row)) return nullptr;
    const std::vector<Cell>& r = s.rows[std::size_t(row - 1)];
    return r.size() < std::size_t(col) ? nullptr : &r[std::size_t(col - 1)];
}

void WorkbookWriter::writeTextBlock(int sheet, int row0, int col0, const std::vector<QStringList>& rows, int cols) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QStringList& values = rows[i];
        // The last cell first, so the row grows once.
        if (cols > 0 && !cellAt(sheet, row0 + int(i), col0 + cols - 1)) continue;
        for (int j = 0; j < cols; ++j) {
            Cell* c = cellAt(sheet, row0 + int(i), col0 + j);
            if (!c) break;
            c->textFormat = true;
            c->text = j < values.size() ? values[j] : QString();
        }
    }
}

void WorkbookWriter::setFill(int sheet, int row, int col, int colorIndex) {
    if (Cell* c = cellAt(sheet, row, col)) c->fill = paletteRgb(colorIndex) >= 0 ? std::uint8_t(colorIndex) : 0;
}

void WorkbookWriter::setThinBorders(int sheet, int row0, int col0, int row1, int col1) {
    for (int r = row0; r <= row1; ++r)
        for (int c = col1; c >= col0; --c)
            if (Cell* cell = cellAt(sheet, r, c)) cell->borders = true;
            else break;
}

void WorkbookWriter::setBoldFont(int sheet, int row0, int col0, int row1, int col1, int size) {
    const std::uint8_t s = std::uint8_t(std::clamp(size, 1, 255));
    for (int r = row0; r <= row1; ++r)
        for (int c = col1; c >= col0; --c)
            if (Cell* cell = cellAt(sheet, r, c)) cell->boldSize = s;
            else break;
}

QString WorkbookWriter::text(int sheet, int row, int col) const {
    const Cell* c = cellAt(sheet, row, col);
    return c ? c->text : QString();
}

namespace {

QString failed(const QString& path, const QString& why) {
    return QStringLiteral(u"Книга %1 не записана: %2").arg(QDir::toNativeSeparators(path), why);
}

}  // namespace

bool WorkbookWriter::save(const QString& path, QString* error) const {
    auto fail = [&](const QString& why) {
        if (error) *error = failed(path, why);
        return false;
    };
    if (path.isEmpty()) return fail(QStringLiteral(u"не задано имя файла"));
    for (const Sheet& s : sheets_)
        if (s.outOfRange) return fail(QStringLiteral(u"ячейка за пределами листа %1").arg(s.name));

    // The new workbook goes to a temporary file beside the old one, which it
    // replaces only once it is complete.
    const QFileInfo target(path);
    QTemporaryFile tmp(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!tmp.open()) return fail(tmp.errorString());
    const QString tmpName = tmp.fileName();
    tmp.close();

    lxw_workbook_options options{};
    // Rows go out in order, so each row is written as it comes (texts inline):
    // a large sheet then costs a fraction of the time and memory.
    options.constant_memory = LXW_TRUE;
    const QByteArray tmpPath = QFile::encodeName(tmpName);
    lxw_workbook* wb = workbook_new_opt(tmpPath.constData(), &options);
    if (!wb) return fail(QStringLiteral(u"нет памяти для книги"));

    QString why;
    std::map<std::uint32_t, lxw_format*> formats;
    auto formatOf = [&](const Cell& c) -> lxw_format* {
        const std::uint32_t key = std::uint32_t(c.textFormat) | std::uint32_t(c.borders) << 1 |
                                  std::uint32_t(c.fill) << 2 | std::uint32_t(c.boldSize) << 10;
        if (key == 0) return nullptr;
        auto it = formats.find(key);
        if (it != formats.end()) return it->second;
        lxw_format* f = workbook_add_format(wb);
        if (c.textFormat) format_set_num_format(f, "@");
        if (c.borders) format_set_border(f, LXW_BORDER_THIN);
        if (c.fill) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, lxw_color_t(paletteRgb(c.fill)));
        }
        if (c.boldSize) {
            format_set_bold(f);
            format_set_font_size(f, c.boldSize);
        }
        formats.emplace(key, f);
        return f;
    };

    std::vector<lxw_worksheet*> sheets;
    for (const Sheet& s : sheets_) {
        const QByteArray name = s.name.toUtf8();
        const lxw_error check = workbook_validate_sheet_name(wb, name.constData());
        lxw_worksheet* ws = check == LXW_NO_ERROR ? workbook_add_worksheet(wb, name.constData()) : nullptr;
        if (!ws) {
            why = QStringLiteral(u"недопустимое имя листа \"%1\" (%2)")
                      .arg(s.name, QString::fromUtf8(lxw_strerror(check == LXW_NO_ERROR ? LXW_ERROR_MEMORY_MALLOC_FAILED : check)));
            break;
        }
        sheets.push_back(ws);
    }
    for (std::size_t k = 0; why.isEmpty() && k < sheets.size(); ++k) {
        const Sheet& s = sheets_[k];
        for (std::size_t r = 0; why.isEmpty() && r < s.rows.size(); ++r) {
            const std::vector<Cell>& row = s.rows[r];
            for (std::size_t c = 0; c < row.size(); ++c) {
                const Cell& cell = row[c];
                lxw_format* f = formatOf(cell);
                lxw_error e = LXW_NO_ERROR;
                if (!cell.text.isEmpty()) {
                    e = worksheet_write_string(sheets[k], lxw_row_t(r), lxw_col_t(c), cell.text.toUtf8().constData(), f);
                } else if (f) {
                    e = worksheet_write_blank(sheets[k], lxw_row_t(r), lxw_col_t(c), f);
                }
                if (e != LXW_NO_ERROR) {
                    why = QStringLiteral(u"лист %1, ячейка %2: %3")
                              .arg(s.name, ExcelCellName(int(c), int(r) + 1), QString::fromUtf8(lxw_strerror(e)));
                    break;
                }
            }
        }
    }
    if (why.isEmpty() && active_ >= 1 && std::size_t(active_) <= sheets.size()) worksheet_activate(sheets[std::size_t(active_ - 1)]);
    const lxw_error closed = workbook_close(wb);  // frees the workbook in every case
    if (!why.isEmpty()) return fail(why);
    if (closed != LXW_NO_ERROR) {
        const int err = errno;
        return fail(QString::fromUtf8(lxw_strerror(closed)) +
                    (closed == LXW_ERROR_CREATING_XLSX_FILE || closed == LXW_ERROR_CREATING_TMPFILE
                         ? QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err))
                         : QString()));
    }
    // The new file keeps the old one's permissions; a new one gets the usual ones.
    QFile::setPermissions(tmpName, target.exists() ? QFile::permissions(path)
                                                   : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                         QFile::ReadOther);
    if (std::rename(tmpPath.constData(), QFile::encodeName(path).constData()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    tmp.setAutoRemove(false);
    return true;
}

void FormatSheetHeader(WorkbookWriter& book, int sheetIndex) {
    if (sheetIndex < 1 || sheetIndex > book.sheetCount()) return;
    book.setBoldFont(sheetIndex, 1, 1, 1, 10, 12);
}

}  // namespace movra
