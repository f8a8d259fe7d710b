# Sourced by the scripts that configure a build folder: the compiler cache is
# used when this machine has it. A folder configured with a launcher the
# machine no longer has (a copied or older folder: "ccache: not found" at the
# first compile) is configured again with the machine's, never left failing.

# "ccache" when the machine has it, else nothing.
compiler_launcher() {
  if command -v ccache >/dev/null 2>&1; then echo ccache; fi
}

# True when folder $1 holds a configured build whose launcher is not this
# machine's (also when it has one and the machine none, or the other way).
launcher_stale() {
  local cache=$1/CMakeCache.txt have
  [ -f "$cache" ] || return 1
  have=$(sed -n 's/^CMAKE_CXX_COMPILER_LAUNCHER:[A-Z]*=//p' "$cache" | head -1)
  [ "$have" != "$(compiler_launcher)" ]
}

# The cmake arguments that set the machine's launcher (an empty one clears a
# launcher the cache still names).
launcher_args() {
  local l
  l=$(compiler_launcher)
  echo "-DCMAKE_CXX_COMPILER_LAUNCHER=$l -DCMAKE_C_COMPILER_LAUNCHER=$l"
}
