// The language workbook of a large project: 20,000 parameters (names and
// help), 2,000 text lists of 5 texts, 500 groups, 200 journal records and 255
// messages; the workbook of one language written, and the same workbook read
// back with every item finding its row.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/project_model.h"
#include "lang/lang_editor.h"
#include "lang/lang_tables.h"
#include "office/lang_workbook.h"

namespace {

using namespace movra;

constexpr int kParams = 20000;

// Drops all status and panel text, so the import's time holds no interface work.
class NoProgress : public LangImportProgress {
public:
    void setStatusText(const QString&) override {}
    void setPanelText(const QString&) override {}
};

// Builds one language with Russian source texts and English translations for every kind of item.
// Parameter i gets group i/256 and index i%256: the last parameter, 19999, gets group 78 and index
// 31.
TListLang bigLanguage() {
    TListLang l;
    l.PageHead.NameLang = QStringLiteral(u"Английский (США)");
    l.PageHead.Abbrev = QStringLiteral("ENU");
    l.CountPrm = kParams;
    for (int i = 0; i < kParams; ++i) {
        TParamUni p;
        p.Name = QStringLiteral("P%1").arg(i);
        p.IDGR = std::uint8_t(i / 256);
        p.IDPRM = std::uint8_t(i % 256);
        p.FullName = QStringLiteral("Parameter %1").arg(i);
        p.OFSHLP = QStringLiteral("Help of parameter %1").arg(i);
        l.PrmUni.push_back(p);
        l.PrmNameSrc.push_back(QStringLiteral(u"Параметр %1").arg(i));
        l.PrmHelpSrc.push_back(QStringLiteral(u"Описание параметра %1").arg(i));
    }
    for (int j = 0; j < 2000; ++j) {
        TTextUni t;
        t.Name = QStringLiteral("List%1").arg(j);
        for (int k = 0; k < 5; ++k) {
            t.TextsSrc.push_back(QStringLiteral(u"Значение %1").arg(k));
            t.Texts.push_back(QStringLiteral("Value %1").arg(k));
        }
        l.ListTextUni.MListUni.push_back(t);
    }
    l.CountGrp = 500;
    for (int g = 0; g < l.CountGrp; ++g) {
        TGroupUni gr;
        gr.Gr = std::uint8_t(g);
        gr.Name = QStringLiteral("Group %1").arg(g);
        gr.Help = QStringLiteral("Group help %1").arg(g);
        l.GrpUni.push_back(gr);
        l.GrpNameSrc.push_back(QStringLiteral(u"Группа %1").arg(g));
        l.GrpHelpSrc.push_back(QStringLiteral(u"Описание группы %1").arg(g));
    }
    l.CountJrn = 200;
    for (int j = 0; j < l.CountJrn; ++j) {
        TJrnRecNUni r;
        r.Num = std::uint16_t(j);
        r.Name = QStringLiteral("Journal %1").arg(j);
        r.Help = QStringLiteral("Journal help %1").arg(j);
        l.JrnUni.push_back(r);
        l.JrnNameSrc.push_back(QStringLiteral(u"Журнал %1").arg(j));
        l.JrnHelpSrc.push_back(QStringLiteral(u"Описание журнала %1").arg(j));
    }
    LangTables& t = langTables();
    // Each of the 255 messages goes into the project's table and is copied as its source. Its
    // English text goes into MessPult, and both counts are set to 255 to match the items.
    t.MasMessPult = {1, 255, {}};
    l.CountMess = 255;
    l.MessPult.Count = l.MessPultSrc.Count = 255;
    for (int m = 0; m < 255; ++m) {
        t.MasMessPult.Items.push_back({std::uint8_t(m), QStringLiteral(u"Сообщение %1").arg(m)});
        l.MessPultSrc.Items.push_back(t.MasMessPult.Items.back());
        l.MessPult.Items.push_back({std::uint8_t(m), QStringLiteral("Message %1").arg(m)});
    }
    return l;
}

// The project gets 20,000 default parameters so that its table is as long as the language's rows.
// The language list is replaced by the single built language.
void setUpProject() {
    model().TblParam.resize(kParams);
    model().ProjectNastr.LengthHelp = 128;
    langTables().ListLang = {bigLanguage()};
}

void BM_ExportLanguage20000Params(benchmark::State& state) {
    setUpProject();
    QTemporaryDir dir;
    // The export is given the .xls name, but a run counts only if a file ending in .xlsx exists
    // afterwards.
    const QString file = dir.filePath(QStringLiteral("driveLanguageENU.xls"));
    for (auto _ : state) {
        if (!ExportLangToExcel(0, file) || !QFile::exists(dir.filePath(QStringLiteral("driveLanguageENU.xlsx")))) {
            state.SkipWithError("the workbook was not written");
            return;
        }
    }
}
BENCHMARK(BM_ExportLanguage20000Params)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportLanguage20000Params(benchmark::State& state) {
    setUpProject();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("driveLanguageENU.xls"));
    // The workbook is written once, outside the timing; each pass then reads it back from the
    // .xlsx path.
    ExportLangToExcel(0, file);
    const QString path = dir.filePath(QStringLiteral("driveLanguageENU.xlsx"));
    NoProgress progress;
    for (auto _ : state) {
        // Every translated name is cleared outside the timed part, so each import has to fill all
        // 20,000 names back in.
        state.PauseTiming();
        TListLang& l = langTables().ListLang[0];
        for (TParamUni& p : l.PrmUni) p.FullName.clear();
        state.ResumeTiming();
        if (!ImportLangFromExcel(path, progress)) {
            state.SkipWithError("the workbook was not read");
            return;
        }
    }
    // The last parameter must hold its exported name, "Parameter 19999", or the run is marked as
    // failed even though the reads succeeded.
    if (langTables().ListLang[0].PrmUni.back().FullName != QStringLiteral("Parameter %1").arg(kParams - 1))
        state.SkipWithError("the translations did not come back");
}
BENCHMARK(BM_ImportLanguage20000Params)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
