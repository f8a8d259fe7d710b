// A language file of a large project (about 7 MB: 28,000 parameters with
// names and help in two languages) loaded, and saved as the language editor
// saves a language: the file written, then read back into its row.
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "core/project_model.h"
#include "lang/lang_file.h"
#include "lang/lang_tables.h"
#include "platform/text_file.h"

namespace {

using namespace movra;

constexpr int kParams = 28000;

void setUpProject() {
    ProjectModel& m = model();
    m.TblParam.clear();
    m.ProjectNastr.LengthHelp = 128;
    TListLang l;
    l.PageHead.NameLang = QStringLiteral(u"Английский (США)");
    l.PageHead.Abbrev = QStringLiteral("ENU");
    l.CountPrm = kParams;
    for (int i = 0; i < kParams; ++i) {
        TParam p;
        p.Name = QStringLiteral("P%1").arg(i);
        p.FullName = QStringLiteral(u"Параметр привода номер %1").arg(i);
        p.OFSHLP = QStringLiteral(u"Описание параметра привода номер %1 для наладчика").arg(i);
        p.IDGR = std::uint8_t(i / 256);
        p.IDPRM = std::uint8_t(i % 256);
        m.TblParam.push_back(p);
        TParamUni u;
        u.Name = p.Name;
        u.IDGR = p.IDGR;
        u.IDPRM = p.IDPRM;
        u.FullName = QStringLiteral("Drive parameter number %1").arg(i);
        u.OFSHLP = QStringLiteral("Help of drive parameter number %1 for the engineer").arg(i);
        l.PrmUni.push_back(u);
        l.PrmNameSrc.push_back(p.FullName);
        l.PrmHelpSrc.push_back(p.OFSHLP);
    }
    langTables().ListLang = {l};
}

// Writes the row once, so that a load finds a file.
QString writtenFile(QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("LanguageENU.lng"));
    SaveLangFile(path, 0);
    LoadLangFile(path, 0);
    return path;
}

void BM_LoadLangFile(benchmark::State& state) {
    setUpProject();
    QTemporaryDir dir;
    const QString path = writtenFile(dir);
    for (auto _ : state)
        if (!LoadLangFile(path, 0)) {
            state.SkipWithError("the file was refused");
            return;
        }
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
}
BENCHMARK(BM_LoadLangFile)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SaveLangFile(benchmark::State& state) {
    setUpProject();
    QTemporaryDir dir;
    const QString path = writtenFile(dir);
    for (auto _ : state) {
        SaveLangFile(path, 0);
        if (!LoadLangFile(path, 0)) {
            state.SkipWithError("the file was refused");
            return;
        }
    }
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
}
BENCHMARK(BM_SaveLangFile)->Unit(benchmark::kMillisecond)->Iterations(20);

// The two halves of a save apart: the bytes made, and the bytes written in
// place of the file (through a temporary and a rename, after the check that
// no other program changed it since its load).
void BM_LangFileBytes(benchmark::State& state) {
    setUpProject();
    QTemporaryDir dir;
    writtenFile(dir);
    for (auto _ : state) benchmark::DoNotOptimize(langFileBytes(langTables().ListLang[0]).size());
}
BENCHMARK(BM_LangFileBytes)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_WriteLangFileBytes(benchmark::State& state) {
    setUpProject();
    QTemporaryDir dir;
    const QString path = writtenFile(dir);
    const QByteArray bytes = langFileBytes(langTables().ListLang[0]);
    for (auto _ : state)
        if (!writeFileAtomic(path, bytes)) {
            state.SkipWithError("the file was not written");
            return;
        }
}
BENCHMARK(BM_WriteLangFileBytes)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
