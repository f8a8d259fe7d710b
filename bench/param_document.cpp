// The parameter document at the sizes a large drive brings: the single table
// of 5,000 parameters (source language) and the card document of 500 cards
// (one language), each made from its template and saved.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "core/main_state.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "lang/lang_data.h"
#include "lang/lang_tables.h"
#include "office/param_document.h"
#include "office/word_document.h"
#include "test_support.h"

namespace {

using namespace movra;

// A minimal .docx package around a body, written with python3's zipfile.
void writeDocx(const QString& path, const QString& body) {
    // The script takes the output path and the body markup as its first two arguments. It writes a
    // zip holding the content-types part, the package relationship and word/document.xml, whose
    // body is the given markup followed by an empty section-properties element.
    const char* script = R"PY(
import sys, zipfile
W = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main'
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('[Content_Types].xml', '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
    z.writestr('_rels/.rels', '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>')
    z.writestr('word/document.xml', '<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="%s"><w:body>%s<w:sectPr/></w:body></w:document>' % (W, sys.argv[2]))
)PY";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path, body});
    // Blocks for up to 60,000 ms so that the package is on disk before the export that follows
    // opens it.
    p.waitForFinished(60000);
}

// The text goes inside one paragraph with one run. arg substitutes it once, so a placeholder such
// as %1% passed as text reaches the cell as typed.
QString cell(const QString& text) { return QStringLiteral("<w:tc><w:p><w:r><w:t>%1</w:t></w:r></w:p></w:tc>").arg(text); }
// Cells are appended in the order given, and an empty string still yields a cell with an empty
// run, so a row of six empty strings keeps six columns.
QString row(const QStringList& cells) {
    QString r = QStringLiteral("<w:tr>");
    for (const QString& c : cells) r += cell(c);
    return r + QStringLiteral("</w:tr>");
}

// Parameter i goes to group i / 100 and number i % 100, so 5,000 records fill groups 0..49 with
// numbers 0..99 in order; for i = 4321 that is group 43, number 21, high limit 5321.
std::vector<TParam> params(int n) {
    std::vector<TParam> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        TParam& p = out[std::size_t(i)];
        p.FullName = QStringLiteral(u"Параметр номер %1").arg(i);
        p.IDGR = std::uint8_t(i / 100);
        p.IDPRM = std::uint8_t(i % 100);
        p.FLGPRM = 12u | (0x3Fu << 5) | (2u << 14);  // uns16, every flag, editable always
        p.LOWLIM = 0, p.HIGHLIM = std::uint16_t(1000 + i), p.DEFAULTSET = 10;
        p.OFSHLP = QStringLiteral(u"Справка к параметру %1").arg(i);
        p.UNITRAZM = 1;
    }
    return out;
}

void BM_SingleTable5000(benchmark::State& state) {
    QTemporaryDir dir;
    // The project path points into the temporary directory, which also holds the template
    // Param.docx; the result checked at the end is big_Param.docx beside them.
    projectFileState().ProjectPath = dir.filePath(QStringLiteral("big.pjk"));
    model().TblParam = params(5000);
    model().TblEdIzm = {{QStringLiteral("no"), QString()}, {QStringLiteral("rpm"), QStringLiteral(u"об/мин")}};
    // The template is a paragraph holding %1% and a two-row, six-column table whose first cell
    // holds %2%.
    writeDocx(dir.filePath(QStringLiteral("Param.docx")),
              QStringLiteral("<w:p><w:r><w:t>%1%</w:t></w:r></w:p><w:tbl>") + row({"%2%", "", "", "", "", ""}) +
                  row({"", "", "", "", "", ""}) + QStringLiteral("</w:tbl><w:p/>"));
    for (auto _ : state) {
        QString out;
        if (!ExportParamToWord(&out)) state.SkipWithError("export failed");
        benchmark::DoNotOptimize(out);
    }
    WordDocument doc;
    // Runs once, after the timed loop: 5,000 rows plus one more, each of six cells, give 30,006
    // cell texts.
    if (!doc.open(dir.filePath(QStringLiteral("big_Param.docx"))) || doc.cellTexts().size() != 5001 * 6)
        state.SkipWithError("the document does not hold 5,000 rows");
}
BENCHMARK(BM_SingleTable5000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Cards500(benchmark::State& state) {
    QTemporaryDir dir;
    projectFileState().ProjectPath = dir.filePath(QStringLiteral("big.pjk"));
    model().TblParam = params(500);
    TListLang l;
    l.PageHead.NameEng = QStringLiteral("English");
    // Each of the DopInfCount additional entries takes its default, index by index.
    for (int i = 0; i < DopInfCount; ++i) l.DopInf[std::size_t(i)] = DopInfDefault()[std::size_t(i)];
    l.EdIzmText = {QString(), QStringLiteral("rpm")};
    // The language's parameter list is a copy of the source table, so its names equal the source
    // FullName values checked at the end.
    l.PrmUni = model().TblParam;
    langTables().ListLang = {l};
    mainState().WordGridOption = 0;
    QString card = QStringLiteral("<w:tbl>");
    for (int r = 0; r < 6; ++r) {
        QStringList cells;
        // Cell (r, c) holds T(r*6+c+1), so row 2, column 3 holds T16; only the top-left cell is
        // the %1% placeholder.
        for (int c = 0; c < 6; ++c) cells << (r == 0 && c == 0 ? QStringLiteral("%1%") : QStringLiteral("T%1").arg(r * 6 + c + 1));
        card += row(cells);
    }
    writeDocx(dir.filePath(QStringLiteral("ParamN.dot")), card + QStringLiteral("</w:tbl><w:p/>"));
    writeDocx(dir.filePath(QStringLiteral("_ParamN.docx")), QStringLiteral("<w:p><w:r><w:t>Cards</w:t></w:r></w:p>"));
    for (auto _ : state) {
        QString out;
        // An empty output path counts as a failure, just as a false return does.
        if (!ExportParamToWordLang(0, &out) || out.isEmpty()) state.SkipWithError("export failed");
        benchmark::DoNotOptimize(out);
    }
    WordDocument doc;
    // 500 cards of 36 cells give 18,000 texts; index 499*36+2 = 17,966 is the third cell of the
    // last card, which must hold the name of parameter 499.
    if (!doc.open(dir.filePath(QStringLiteral("big_ParamEnglish.docx"))) || doc.cellTexts().size() != 500 * 36 ||
        doc.cellTexts().value(499 * 36 + 2) != QStringLiteral(u"Параметр номер 499"))
        state.SkipWithError("the document does not hold 500 filled cards");
}
BENCHMARK(BM_Cards500)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
