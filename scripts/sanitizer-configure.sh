# Sourced by the sanitizer scripts: configures build folder $1 (when it has no
# build files yet) with the sanitizer flags $2, through ccache when present,
# and every test's time limit five times that of a plain build;
# a folder configured with a compiler cache the machine no longer has is
# configured again without it.
. "$(dirname "${BASH_SOURCE[0]}")/compiler-launcher.sh"

configure_sanitizer_build() {
  local dir=$1 flags=$2
  if [ -f "$dir/build.ninja" ]; then
    launcher_stale "$dir" || return 0
    echo "$dir: configured with a compiler launcher this machine does not have; configuring again" >&2
    # shellcheck disable=SC2046  # launcher_args prints separate arguments
    cmake -S . -B "$dir" $(launcher_args)
    return
  fi
  # shellcheck disable=SC2046
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(launcher_args) \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" \
    -DMOVRA_TEST_TIMEOUT_SCALE=5
}
