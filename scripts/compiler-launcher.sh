# Sourced by the scripts that configure a build folder: the compiler cache is
# used when this machine has it. A folder configured with a launcher the
# machine no longer has (a copied or older folder: "ccache: not found" at the
# first compile), or with another form of it, is configured again with the
# machine's, never left failing.

# "ccache" when the machine has it, else nothing.
compiler_launcher() {
  if command -v ccache >/dev/null 2>&1; then echo ccache; fi
}

# The launcher as CMake is given it: ccache, with the sloppiness that lets it
# cache the compiles of the tests' precompiled header and those that use it
# (the header's defines and time macros are the build's own, and the header
# is made anew by every fresh build); else nothing.
launcher_value() {
  local l
  l=$(compiler_launcher)
  [ -n "$l" ] || return 0
  echo "env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;$l"
}

# True when folder $1 holds a configured build whose launcher is not the one
# launcher_value gives (also when it has one and the machine none, or the
# other way).
launcher_stale() {
  local cache=$1/CMakeCache.txt have
  [ -f "$cache" ] || return 1
  have=$(sed -n 's/^CMAKE_CXX_COMPILER_LAUNCHER:[A-Z]*=//p' "$cache" | head -1)
  [ "$have" != "$(launcher_value)" ]
}

# The cmake arguments that set the machine's launcher (an empty one clears a
# launcher the cache still names).
launcher_args() {
  local l
  l=$(launcher_value)
  echo "-DCMAKE_CXX_COMPILER_LAUNCHER=$l -DCMAKE_C_COMPILER_LAUNCHER=$l"
}
