#!/usr/bin/env bash
# Every test under AddressSanitizer and UndefinedBehaviorSanitizer, built in a
# folder of its own (build-asan, or MOVRA_ASAN_BUILD_DIR). Any report fails
# the run. Arguments go to CTest (e.g. -R test_params).
set -euo pipefail
cd "$(dirname "$0")/.."
DIR=${MOVRA_ASAN_BUILD_DIR:-build-asan}
if [ ! -f "$DIR/build.ninja" ]; then
  launcher=()
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  san="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
  cmake -S . -B "$DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
    -DCMAKE_CXX_FLAGS="$san" -DCMAKE_C_FLAGS="$san" \
    -DCMAKE_EXE_LINKER_FLAGS="$san" -DCMAKE_SHARED_LINKER_FLAGS="$san"
fi
cmake --build "$DIR" --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen
# Qt's own libraries are not instrumented; leaks at exit of Qt singletons are
# not the program's faults, so leak checking stays off and the rest halts.
export ASAN_OPTIONS="detect_leaks=0:halt_on_error=1:abort_on_error=1:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$PWD/scripts/ubsan.supp"
cd "$DIR"
exec ctest --output-on-failure --parallel "$(nproc)" "$@"
