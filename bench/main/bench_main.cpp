// The main of every benchmark: Google Benchmark's own, then the objects kept
// across cases (windows, the application) torn down in order, so a run that
// printed its figures also ends with code 0.
#include <benchmark/benchmark.h>

#include "bench_teardown.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    movra::bench::tearDown();
    return 0;
}
