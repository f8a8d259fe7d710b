#!/usr/bin/env bash
# Compiles the fuzz harnesses and every library they link with clang, the
# compiler fuzz/README.md builds them with (Debian's clang, 14 on Debian 12),
# in a build folder of its own (build-clang, or MOVRA_CLANG_BUILD_DIR). CI
# runs it after scripts/test.sh, so that code only GCC accepts (a structured
# binding captured by a lambda, which clang 14 refuses) fails CI instead of
# the next fuzzing session. Only compiled, without optimisation, debug
# information or the sanitizers, and not linked: the compiler's verdict is
# what is checked; fuzz/README.md builds the harnesses to run them.
# (-fsyntax-only would spare clang's code generation, some fifth of a unit's
# time here, but the build links a tool and archives some libraries before
# later units' Qt code generation, and those need objects.)
. "$(dirname "${BASH_SOURCE[0]}")/help.sh"
set -euo pipefail
cd "$(dirname "$0")/.."
DIR=${MOVRA_CLANG_BUILD_DIR:-build-clang}
if ! command -v clang++ >/dev/null || ! command -v clang >/dev/null; then
  echo "Installing: clang"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends clang
fi
. scripts/compiler-launcher.sh
if [ ! -f "$DIR/build.ninja" ]; then
  # shellcheck disable=SC2046  # launcher_args prints separate arguments
  CC=clang CXX=clang++ cmake -S . -B "$DIR" -G Ninja -DMOVRA_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug \
    "-DCMAKE_C_FLAGS_DEBUG=-O0 -g0" "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g0" $(launcher_args)
elif launcher_stale "$DIR"; then
  echo "$DIR: configured with a compiler launcher this machine does not have; configuring again" >&2
  # shellcheck disable=SC2046
  cmake -S . -B "$DIR" $(launcher_args)
fi
targets=()
for f in fuzz/fuzz_*.cpp; do
  name=$(basename "$f" .cpp)
  [ "$name" = fuzz_support ] || targets+=("$name")
done
# The objects of the harnesses and of every library they link (each one's Qt
# code generation runs first, as the build orders it); every unit clang
# refuses is named, not only the first (-k 0).
ninja -C "$DIR" build.ninja >/dev/null  # the build file brought up to date first
mapfile -t objects < <(ninja -C "$DIR" -t inputs "${targets[@]}" | grep '\.o$')
if [ "${#objects[@]}" -eq 0 ]; then
  echo "clang: no unit of the fuzz harnesses found in $DIR" >&2
  exit 1
fi
ninja -C "$DIR" -k 0 -j "$(nproc)" "${objects[@]}"
echo "clang: the fuzz harnesses and the libraries they link compile (${#objects[@]} units)"
