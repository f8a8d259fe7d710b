/*
 * Helpers that drive two outside programs for the office tests: a python3 that can import openpyxl
 * and xlwt runs scripts given inline, and LibreOffice headless converts files. runPython underlies
 * dumpWorkbook and writeDocx, which parse its output as JSON or compare it to "ok". Conversions
 * are made one at a time across test programs through a lock file in the temp folder, and each
 * call gets its own temporary profile folder. Every failure is reported with ADD_FAILURE and an
 * empty or null result, so callers test for emptiness rather than stopping.
 */
#include "core/console_tables.h"
#include "office_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace movra::test {

namespace {

// The Debian python3 that has openpyxl and xlwt (a python3 first on PATH may be another one).
QString pythonWithOpenpyxl() {
    // python3Path() is tried before the python3 on PATH, and the first one whose import check
    // exits with 0 wins. Each check may take up to 30 seconds.
    for (const QString& exe : {python3Path(), QStringLiteral("python3")}) {
        QProcess p;
        p.start(exe, {QStringLiteral("-c"), QStringLiteral("import openpyxl, xlwt")});
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return exe;
    }
    // A null string when neither interpreter has both modules.
    return QString();
}

}  // namespace

QString runPython(const QString& script, const QStringList& args) {
    // The probe runs once per test program. An empty result makes every later call fail at once,
    // with no new probe.
    static const QString exe = pythonWithOpenpyxl();
    if (exe.isEmpty()) {
        ADD_FAILURE() << "python3-openpyxl or python3-xlwt is not installed (scripts/setup.sh installs them)";
        return QString();
    }
    QProcess p;
    // The script goes in through -c, so args become sys.argv[1] onward.
    p.start(exe, QStringList{QStringLiteral("-c"), script} + args);
    if (!p.waitForFinished(60000)) {
        ADD_FAILURE() << "python3 did not finish";
        return QString();
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << p.readAllStandardError().toStdString();
        return QString();
    }
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // A run that succeeds with no output still returns an empty, non-null string, so callers can
    // tell it from the null string of a failure.
    return out.isNull() ? QStringLiteral("") : out;
}

QString pyText(const QString& text) {
    QString s = text;
    // Backslashes are doubled before quotes are escaped. The other order would double the
    // backslash put before each quote. Example: a'b\c becomes 'a\'b\\c'.
    s.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return QStringLiteral("'") + s + QStringLiteral("'");
}

QString sofficePath() { return QStandardPaths::findExecutable(QStringLiteral("soffice")); }

QString sofficeConvert(const QString& file, const QString& filter, const QString& outExt, const QString& outDir,
                       const QString& inFilter) {
    // One file through the batch path: its converted path, or empty when the list is empty after a
    // failure.
    const QStringList out = sofficeConvertAll({file}, filter, outExt, outDir, inFilter);
    return out.isEmpty() ? QString() : out.front();
}

QStringList sofficeConvertAll(const QStringList& files, const QString& filter, const QString& outExt,
                              const QString& outDir, const QString& inFilter) {
    const QString soffice = sofficePath();
    if (soffice.isEmpty()) {
        ADD_FAILURE() << "LibreOffice is not installed";
        return {};
    }
    // The path LibreOffice is expected to write. completeBaseName drops only the last suffix, so
    // a.b.docx with outExt "odt" gives outDir/a.b.odt.
    const auto made = [&](const QString& file) {
        return QDir(outDir).filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".") + outExt);
    };
    // One profile folder serves every run of this call and is removed when the function returns.
    QTemporaryDir profile;
    // A hundred files a run: the lock below is never held so long that
    // another test program's conversion waiting for it gives up.
    constexpr int kPerRun = 100;
    QString said;
    // Files go in batches of kPerRun: 250 files give runs of 100, 100 and 50.
    for (int from = 0; from < files.size(); from += kPerRun) {
        // One conversion at a time, across the test programs as well.
        // A lock file older than any conversion can be is stale: a test program
        // killed between making the file and writing its owner into it leaves an
        // empty one that no owner check can ever clear (a run is given at
        // most three minutes below, and a second a file more).
        const int limit = 180000 + 1000 * kPerRun;
        // The lock is made inside the loop, so it is released after each batch and another program
        // may convert between batches.
        QLockFile lock(QDir::temp().filePath(QStringLiteral("movra-soffice-tests.lock")));
        // 880000 ms, longer than any run may last, so a live holder's lock is never taken as
        // stale.
        lock.setStaleLockTime(600000 + limit);
        // Several test entries may queue for it at once (the both-formats
        // table is eight of them): a waiter gives up only well past what a
        // queue of them takes, and under the entries' own time limit.
        if (!lock.tryLock(1200000)) {
            ADD_FAILURE() << "another LibreOffice conversion did not end within 20 minutes";
            return {};
        }
        // A run over many files may end early (by itself, with success): it
        // is run again over the files it did not convert, as long as each
        // run converts some.
        QStringList left = files.mid(from, kPerRun);
        while (!left.isEmpty()) {
            QStringList args{QStringLiteral("--headless"), QStringLiteral("--norestore"),
                             QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString()};
            if (!inFilter.isEmpty()) args << QStringLiteral("--infilter=") + inFilter;
            args << QStringLiteral("--convert-to") << filter << QStringLiteral("--outdir") << outDir << left;
            QProcess p;
            p.start(soffice, args);
            // On timeout, crash or nonzero exit, the whole call fails. The lock is released when
            // the function returns.
            if (!p.waitForFinished(limit) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
                ADD_FAILURE() << "LibreOffice failed: " << p.readAllStandardError().toStdString();
                return {};
            }
            // Only the last run's standard output is kept, for the failure message below.
            said = QString::fromLocal8Bit(p.readAllStandardOutput());
            QStringList still;
            for (const QString& file : left)
                if (!QFileInfo::exists(made(file))) still << file;
            // A run that converted none of its files ends the retries. Example: of 100 files 60
            // are made, so 40 are run again; if that run makes none, the loop stops and the 40 are
            // reported.
            if (still.size() == left.size()) break;
            left = still;
        }
        if (!left.isEmpty()) {
            ADD_FAILURE() << "LibreOffice made no " << made(left.front()).toStdString() << ": " << said.toStdString();
            return {};
        }
    }
    QStringList out;
    // The paths come from made() in input order, not from LibreOffice's output, and each has been
    // checked to exist.
    for (const QString& file : files) out << made(file);
    return out;
}

QStringList WorkbookDump::row(const QString& sheet, int r) const {
    const auto it = cells.find(sheet);
    // r is 1-based. An unknown sheet, or r outside 1..rows, gives an empty list.
    return it == cells.end() || r < 1 || std::size_t(r) > it->second.size() ? QStringList()
                                                                             : it->second[std::size_t(r - 1)];
}

QString WorkbookDump::at(const QString& sheet, int r, int col) const {
    const QStringList values = row(sheet, r);
    // col is 1-based. Trailing empty cells were trimmed on reading, so columns past a row's last
    // written cell give an empty string.
    return col >= 1 && col <= values.size() ? values[col - 1] : QString();
}

int WorkbookDump::rows(const QString& sheet) const {
    const auto it = cells.find(sheet);
    return it == cells.end() ? 0 : int(it->second.size());
}

WorkbookDump dumpWorkbook(const QString& path) {
    // The script turns each value into text with str(). notText counts written cells whose number
    // format is not '@' or whose value is not a str; notTextFormat counts only the format.
    const QString out = runPython(QStringLiteral(
        "import openpyxl, json, sys\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "res = {'sheets': wb.sheetnames, 'cells': {}, 'notText': 0, 'notTextFormat': 0}\n"
        "for ws in wb.worksheets:\n"
        "    res['cells'][ws.title] = [['' if c.value is None else str(c.value) for c in row] for row in ws.iter_rows()]\n"
        "    written = [c for row in ws.iter_rows() for c in row if c.value is not None]\n"
        "    res['notText'] += sum(1 for c in written if c.number_format != '@' or not isinstance(c.value, str))\n"
        "    res['notTextFormat'] += sum(1 for c in written if c.number_format != '@')\n"
        "print(json.dumps(res))\n"), {path});
    WorkbookDump d;
    // When runPython failed, out is null and parses to an empty object, so the dump has no sheets
    // and zero counts. The failure has already been added.
    const QJsonObject o = QJsonDocument::fromJson(out.toUtf8()).object();
    for (const QJsonValue& v : o[QStringLiteral("sheets")].toArray()) d.sheets << v.toString();
    const QJsonObject cells = o[QStringLiteral("cells")].toObject();
    // Cells are keyed by sheet title. The order of the sheets is kept only in d.sheets.
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        std::vector<QStringList> rows;
        for (const QJsonValue& r : it.value().toArray()) {
            QStringList row;
            for (const QJsonValue& c : r.toArray()) row << c.toString();
            // openpyxl pads rows to the sheet's width.
            while (!row.isEmpty() && row.last().isEmpty()) row.removeLast();
            rows.push_back(row);
        }
        d.cells[it.key()] = rows;
    }
    d.notTextCells = o[QStringLiteral("notText")].toInt();
    d.notTextFormats = o[QStringLiteral("notTextFormat")].toInt();
    return d;
}

// Makes small PNG pictures in the Python scripts: png(width, height, (r, g, b)).
extern const char* const kPngPy = R"PY(
import struct, zlib
def png(w, h, rgb):
    raw = b''.join(b'\x00' + bytes(rgb) * w for _ in range(h))
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))
)PY";

void writeDocx(const QString& path, const QString& bodyXml, const QJsonObject& extra) {
    const char* script = R"PY(
import sys, json, zipfile
path, body, extra = sys.argv[1], sys.argv[2], json.loads(sys.argv[3])
W = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main'
ct = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
      '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
      '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
      '<Default Extension="xml" ContentType="application/xml"/>'
      + ''.join('<Default Extension="%s" ContentType="%s"/>' % tuple(d) for d in extra.get('defaults', [])) +
      '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'
      '<Override PartName="/word/settings.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"/>'
      + ''.join('<Override PartName="%s" ContentType="%s"/>' % tuple(o) for o in extra.get('overrides', [])) +
      '</Types>')
rels = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>'
        '</Relationships>')
drels = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings" Target="settings.xml"/>'
        + ''.join('<Relationship Id="%s" Type="%s" Target="%s"%s/>' % (r[0], r[1], r[2], ' TargetMode="%s"' % r[3] if r[3] else '')
                  for r in extra.get('rels', [])) +
        '</Relationships>')
doc = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w="%s" %s><w:body>%s'
       '<w:sectPr/></w:body></w:document>' % (W, extra.get('ns', ''), body))
settings = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:settings xmlns:w="%s"><w:zoom w:percent="100"/></w:settings>' % W
with zipfile.ZipFile(path, 'w') as z:
    z.writestr('[Content_Types].xml', ct)
    z.writestr('_rels/.rels', rels)
    z.writestr('word/_rels/document.xml.rels', drels)
    z.writestr('word/document.xml', doc)
    z.writestr('word/settings.xml', settings)
    for name, text in extra.get('parts', {}).items(): z.writestr(name, text)
    for name, (w, h, r, g, b) in extra.get('png', {}).items(): z.writestr(name, png(w, h, (r, g, b)))
print('ok')
)PY";
    // extra travels as compact JSON in argv[3], where the script reads it with json.loads.
    const QString json = QString::fromUtf8(QJsonDocument(extra).toJson(QJsonDocument::Compact));
    // kPngPy goes first so the script can call png(). The script prints "ok" only after the zip is
    // closed. ASSERT_EQ returns from this function on a mismatch.
    ASSERT_EQ(runPython(QString::fromUtf8(kPngPy) + QString::fromUtf8(script), {path, bodyXml, json}).trimmed(), "ok");
}

// arg makes a single pass, so a text such as "%2" lands literally in the run instead of being read
// as a placeholder.
QString run(const char* text) { return QStringLiteral("<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">%1</w:t></w:r>").arg(QString::fromUtf8(text)); }
QString cell(const QString& runs) { return QStringLiteral("<w:tc><w:p>%1</w:p></w:tc>").arg(runs); }

// Six columns of 1500 twips, one for each cell of the header and data rows.
QString grid6() { return QStringLiteral("<w:tblGrid>") + QStringLiteral("<w:gridCol w:w=\"1500\"/>").repeated(6) + QStringLiteral("</w:tblGrid>"); }

QString singleTableBody() {
    // The first header cell holds "%2%" split as "%2" and "%" over two runs, so a search has to
    // join runs. Five empty cells complete the six.
    QString header = cell(run("%2") + run("%"));
    for (int k = 0; k < 5; ++k) header += cell(QString());
    QString data;
    for (int k = 0; k < 6; ++k) data += cell(QString());
    // The title paragraph splits "%1%" across the runs "Title: %" and "1% end".
    return QStringLiteral("<w:p>") + run("Title: %") + run("1% end") + QStringLiteral("</w:p><w:tbl>") + grid6() + QStringLiteral("<w:tr>") + header +
           QStringLiteral("</w:tr><w:tr>") + data + QStringLiteral("</w:tr></w:tbl>");
}

// The console tables some workbook writes or reads that differ.
QStringList consoleDiff(const ConsoleTables& a, const ConsoleTables& b) {
    QStringList d;
// Each field is compared with its own ==, and its name is added when the two differ. A field not
// listed below is never compared.
#define MOVRA_FIELD(f) \
    if (!(a.f == b.f)) d << QStringLiteral(#f);
    MOVRA_FIELD(DopPrmSPOZur07) MOVRA_FIELD(ErrGPrmSPOZur07) MOVRA_FIELD(PuskGPrmSPOZur07) MOVRA_FIELD(PrmUF_SPOZur07)
    MOVRA_FIELD(MassPlotter) MOVRA_FIELD(MassLimitPrmASU_z) MOVRA_FIELD(MassPrmElectr_z) MOVRA_FIELD(GurnalElectr)
    MOVRA_FIELD(MassPrmXML_Mass) MOVRA_FIELD(SlowSostSU) MOVRA_FIELD(NastrPolzProtASU)
    MOVRA_FIELD(MassPrmIsxPolzProtASU) MOVRA_FIELD(NastrPolzProtTMC) MOVRA_FIELD(MassPolzProtTMC)
    MOVRA_FIELD(FiltrMexSPO) MOVRA_FIELD(MassTrend_type) MOVRA_FIELD(CountMassTrend) MOVRA_FIELD(FiltrTrend)
    MOVRA_FIELD(EventU) MOVRA_FIELD(DlNameWind) MOVRA_FIELD(DlHelpWind) MOVRA_FIELD(DlNameKnWind)
    MOVRA_FIELD(DefaultASU)
#undef MOVRA_FIELD
    return d;
}

}  // namespace movra::test
