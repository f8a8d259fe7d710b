// Building the console setpoint tree for a large project: 20,000 parameters
// in 200 groups, every group a node of the tree.
#include <benchmark/benchmark.h>

#include "console/pult_tree.h"
#include "core/project_model.h"
#include "platform/dialogs.h"

namespace {

void fillProject() {
    using namespace movra;
    auto& m = model();
    m.reset();
    constexpr int kGroups = 200, kPerGroup = 100;
    for (int g = 0; g < kGroups; ++g) {
        TGroup grp;
        grp.Gr = std::uint8_t(g);
        grp.Name = QStringLiteral("Group %1").arg(g);
        m.TblGroup.push_back(grp);
    }
    // Numbers in each group run backwards so the sort has work to do.
    for (int i = 0; i < kGroups * kPerGroup; ++i) {
        TParam p;
        p.IDGR = std::uint8_t(i % kGroups);
        p.IDPRM = std::uint8_t(kPerGroup + 99 - i / kGroups);  // 199..100: never the unassigned 99/99
        p.FLGPRM = 3;
        p.FullName = QStringLiteral("Parameter %1").arg(i);
        m.TblParam.push_back(p);
    }
}

void BM_BuildPultTree(benchmark::State& state) {
    movra::ScriptedDialogs dialogs;
    movra::setDialogs(&dialogs);
    fillProject();
    std::size_t nodes = 0;
    for (auto _ : state) {
        std::vector<movra::PultTreeNode> roots;
        if (!movra::BuildPultTree(roots)) state.SkipWithError("refused");
        nodes = roots.size();
        benchmark::DoNotOptimize(roots);
    }
    state.counters["groups"] = double(nodes);
    movra::setDialogs(nullptr);
    movra::model().reset();
}
BENCHMARK(BM_BuildPultTree)->Unit(benchmark::kMillisecond);

}  // namespace
