// The main of every benchmark: Google Benchmark's own, then the objects kept
// across cases (windows, the application) torn down in order, so a run that
// printed its figures also ends with code 0.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench_teardown.h"

int main(int argc, char** argv) {
    // "-h" is the usual way to ask: answered as "--help" (the usage, code 0),
    // not refused as an unknown argument.
    static char help[] = "--help";
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-h") == 0) argv[i] = help;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    movra::bench::tearDown();
    return 0;
}
