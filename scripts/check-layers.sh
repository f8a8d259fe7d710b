#!/usr/bin/env bash
# Fails on an include that points up the layer order, into another
# subsystem's windows from headless code, or from a subsystem's tests into a
# layer above it. The order, bottom up, is the one CMakeLists.txt builds the
# libraries in.
#
# Two readings, so no spelling gets past:
#   - what the compiler itself read for each object of a built tree (its
#     dependency files, `ninja -t deps`): every header, however it was
#     named (<office/x.h>, "../office/x.h", a .hpp, #include MACRO, through
#     another header), placed by its path;
#   - the include lines of every source and header under src/ and tests/
#     (.h, .hpp, .inl ... too), named by file and line: "x/y.h", <x/y.h> and
#     relative names resolved against the file's folder; an include through
#     a macro is refused there (write the header's name).
#
#   scripts/check-layers.sh [BUILD_DIR]   (default: $MOVRA_BUILD_DIR or build;
#                                          without a built tree, the include lines only)
#   scripts/check-layers.sh --self-test   (plants each way around it; fails unless every one is caught)
. "$(dirname "${BASH_SOURCE[0]}")/help.sh"
set -euo pipefail
here_script="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
scripts_dir="$(cd "$(dirname "$0")" && pwd)"
if [[ "${1:-}" == "--self-test" ]]; then
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  t="$scratch/tree"
  mkdir -p "$t"/src/{core,office/ui,core/extra,shared,movra_bench_x} "$t"/tools/tool "$t"/plugin "$t"/lib2 "$t"/tests/core
  printf '#pragma once\ninline int office_x() { return 1; }\n' > "$t/src/office/x.h"
  printf '#pragma once\ninline int office_hpp() { return 1; }\n' > "$t/src/office/y.hpp"
  printf '#pragma once\ninline int window_w() { return 1; }\n' > "$t/src/office/ui/w.h"
  printf '#pragma once\n#include "office/x.h"\n' > "$t/src/core/via.h"
  # Each form, in a file of its own; the forms the compiler alone can place
  # (a macro, a header that includes another) are caught only in the build.
  printf '#include "office/x.h"\n' > "$t/src/core/plain.cpp"
  printf '#include <office/x.h>\n' > "$t/src/core/angle.cpp"
  printf '#include "../office/x.h"\n' > "$t/src/core/relative.cpp"
  printf '#include "office/y.hpp"\n' > "$t/src/core/hpp_target.cpp"
  printf '#include "office/x.h"\ninline int in_hpp() { return office_x(); }\n' > "$t/src/core/header.hpp"
  printf '#include "header.hpp"\n' > "$t/src/core/uses_hpp.cpp"
  printf '#include "office/x.h"\n' > "$t/src/core/cc_file.cc"
  printf '#include "office/x.h"\n' > "$t/src/core/parse.inl"
  printf '#include "parse.inl"\n' > "$t/src/core/uses_inl.cpp"
  printf '#define HEADER "office/x.h"\n#include HEADER\n' > "$t/src/core/macro.cpp"
  printf '#include "via.h"\n' > "$t/src/core/through_a_header.cpp"
  printf '#include "office/ui/w.h"\n' > "$t/src/office/headless.cpp"
  printf '#include "office/x.h"\n' > "$t/src/core/extra/added.cpp"
  printf '#include "office/ui/w.h"\nint main() { return 0; }\n' > "$t/tools/tool/main.cpp"
  printf '#include "office/x.h"\n' > "$t/tests/core/t.cpp"
  printf '#include "office/ui/w.h"\nint plugin_f() { return window_w(); }\n' > "$t/plugin/firmware.cpp"
  printf '#include "office/x.h"\nint fine() { return 0; }\n' > "$t/src/office/fine.cpp"
  cat > "$t/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(Layers CXX)
set(CMAKE_UNITY_BUILD ON)
include_directories(src)
add_library(movra_core STATIC src/core/plain.cpp src/core/angle.cpp src/core/relative.cpp src/core/hpp_target.cpp
  src/core/uses_hpp.cpp src/core/cc_file.cc src/core/uses_inl.cpp src/core/macro.cpp src/core/through_a_header.cpp)
target_sources(movra_core PRIVATE src/core/extra/added.cpp)
add_library(movra_office STATIC src/office/headless.cpp src/office/fine.cpp)
add_executable(helper tools/tool/main.cpp)
add_library(firmware MODULE plugin/firmware.cpp)
add_executable(test_core tests/core/t.cpp)
CMAKE
  printf 'int main() { return 0; }\n' >> "$t/tests/core/t.cpp"
  cmake -S "$t" -B "$t/build" -G Ninja >/dev/null 2>&1 || { echo "layers self-test: the scratch project did not configure"; exit 1; }
  ninja -C "$t/build" >/dev/null 2>&1 || { echo "layers self-test: the scratch project did not build"; exit 1; }
  out=$(cd "$t" && MOVRA_CHECK_ROOT="$t" "$here_script" "$t/build" 2>&1) && { echo "layers self-test: the planted tree passed"; exit 1; }
  fail=0
  while IFS='|' read -r form file text; do
    if ! grep -F -- "$file" <<<"$out" | grep -qF -- "$text"; then echo "layers self-test: not caught: $form"; fail=1; fi
  done <<'TABLE'
a plain upward include|src/core/plain.cpp:1:|office/x.h is above core
an include in angle brackets|src/core/angle.cpp:1:|office/x.h is above core
a relative include|src/core/relative.cpp:1:|office/x.h is above core
an include of a .hpp|src/core/hpp_target.cpp:1:|office/y.hpp is above core
an include in a .hpp header|src/core/header.hpp:1:|office/x.h is above core
an include in a .cc file|src/core/cc_file.cc:1:|office/x.h is above core
an include in an .inl file|src/core/parse.inl:1:|office/x.h is above core
an include through a macro, by its spelling|src/core/macro.cpp:2:|an include through a macro
an include through a macro, in the build|src/core/macro.cpp|read src/office/x.h
an include through another header, in the build|src/core/through_a_header.cpp|read src/office/x.h
a file added to a library's list|src/core/extra/added.cpp:1:|office/x.h is above core
a window header from headless code|src/office/headless.cpp:1:|headless code includes the windows header office/ui/w.h
a window header from headless code, in the build|src/office/headless.cpp|read the windows header src/office/ui/w.h
a window header from a tool|tools/tool/main.cpp|read the windows header src/office/ui/w.h
a window header from the plug-in|plugin/firmware.cpp|read the windows header src/office/ui/w.h
a test above its layer|tests/core/t.cpp:1:|office/x.h is above core
TABLE
  if grep -qF 'src/office/fine.cpp:' <<<"$out"; then echo "layers self-test: an include down the order was named"; fail=1; fi
  [[ $fail == 0 ]] && echo "layers self-test: every way around the layer order is caught"
  [[ $fail == 0 ]] || { echo "--- what the check said:"; echo "$out"; }
  exit $fail
fi
build_arg=${1:-${MOVRA_BUILD_DIR:-build}}
cd "${MOVRA_CHECK_ROOT:-$(dirname "$0")/..}"
MOVRA_SCRIPTS=$scripts_dir exec "$MOVRA_PYTHON" - "$build_arg" <<'PY'
import os, re, subprocess, sys
sys.path.insert(0, os.environ['MOVRA_SCRIPTS'])

order = ['platform', 'core', 'lang', 'compiler', 'eco', 'gen', 'console', 'consoleimage',
         'link', 'online', 'params', 'office', 'pipeline', 'app']
rank = {s: i for i, s in enumerate(order)}
EXTS = ('.cpp', '.h', '.c', '.cc', '.cxx', '.c++', '.hpp', '.hh', '.hxx', '.h++', '.inl', '.ipp', '.tpp', '.txx',
        '.inc', '.ixx', '.cppm')
include = re.compile(r'\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>|(\S.*))')
root = os.getcwd()
bad = []


def placed(path):
    """(subsystem, is a window file) of a path under src/, or None."""
    rel = os.path.relpath(path, root).split(os.sep)
    if len(rel) < 3 or rel[0] != 'src' or rel[1] not in rank:
        return None
    return rel[1], len(rel) > 3 and rel[2] == 'ui'


def check_lines(path, sub, is_ui, is_test):
    with open(path, encoding='utf-8', errors='replace') as f:
        for n, line in enumerate(f, 1):
            m = include.match(line)
            if not m:
                continue
            if m.group(3) is not None:
                if not m.group(3).startswith(('//', '/*')):
                    bad.append(f'{path}:{n}: an include through a macro cannot be checked by its name: '
                               f'write the header\'s name')
                continue
            name = m.group(1) or m.group(2)
            # The name as the compiler finds it: next to the file, else from src/.
            cands = [os.path.normpath(os.path.join(os.path.dirname(path), name)),
                     os.path.normpath(os.path.join('src', name))]
            target = None
            for c in cands:
                p = placed(os.path.join(root, c))
                if p and (os.path.exists(c) or c == cands[-1]):
                    target, shown = p, os.path.relpath(c, 'src')
                    break
            if not target:
                continue
            tsub, t_ui = target
            if rank[tsub] > rank[sub]:
                bad.append(f'{path}:{n}: {shown} is above {sub} in the layer order')
            elif t_ui and not is_ui and not is_test and sub != 'app':
                bad.append(f'{path}:{n}: headless code includes the windows header {shown}')


for top, is_test in (('src', False), ('tests', True)):
    for dirpath, dirs, files in os.walk(top):
        dirs.sort()
        parts = dirpath.split(os.sep)
        if len(parts) < 2 or parts[1] not in rank:
            continue
        sub = parts[1]
        is_ui = len(parts) > 2 and parts[2] == 'ui'
        for name in sorted(files):
            if name.endswith(EXTS):
                check_lines(os.path.join(dirpath, name), sub, is_ui, is_test)

# What the compiler read, object by object.
build = sys.argv[1]
read_build = os.path.isfile(os.path.join(build, 'build.ninja'))
if read_build:
    from build_graph import Graph
    graph = Graph(build)
    res = subprocess.run(['ninja', '-C', build, '-t', 'deps'], capture_output=True, text=True)
    if res.returncode != 0:
        print(f'layers: ninja -t deps failed in {build}: {res.stderr.strip()}')
        sys.exit(1)
    deps, obj = {}, None
    for line in res.stdout.splitlines():
        if line and not line.startswith(' '):
            obj = line.split(':', 1)[0]
            deps[obj] = []
        elif obj and line.strip():
            deps[obj].append(os.path.normpath(os.path.join(build, line.strip())))
    for o, headers in sorted(deps.items()):
        if o not in graph.objects:
            continue
        target, _ = graph.objects[o]
        sources = graph.unity_sources(o) if graph.is_unity(o) else [graph.rel(graph.objects[o][1])]
        m = re.match(r'^movra_(.*?)(_ui)?$', target)
        t = re.match(r'^test_(.*)$', target)
        if m and m.group(1) in rank:
            # The start-up wiring (app) joins every subsystem's windows.
            sub, is_ui, is_test = m.group(1), bool(m.group(2)) or m.group(1) == 'app', False
        elif t and t.group(1) in rank:
            sub, is_ui, is_test = t.group(1), True, True
        elif any(s.startswith(('tests/', 'bench/', 'fuzz/')) for s in sources):
            continue
        elif target == 'movra':
            sub, is_ui, is_test = 'app', True, False
        else:
            # A tool, the plug-in, a library of another name: headless, and
            # free of the order otherwise (it stands above every layer).
            sub, is_ui, is_test = 'app', False, False
        where = f'{target} ({", ".join(sources)})'
        for h in headers:
            p = placed(h)
            if not p:
                continue
            hsub, h_ui = p
            shown = os.path.relpath(h, root)
            if rank[hsub] > rank[sub]:
                bad.append(f'{where} read {shown}, which is above {sub} in the layer order')
            elif h_ui and not is_ui and not is_test:
                bad.append(f'{where} read the windows header {shown} from headless code')

if bad:
    print('\n'.join(dict.fromkeys(bad)))
    print(f'{len(dict.fromkeys(bad))} include(s) against the layer order: include only headers of your own layer '
          f'or below it ({" < ".join(order)}), and window headers (*/ui/) only from window code; a line named '
          f'"read" is what the compiler read for that object, through whichever header or macro led to it',
          file=sys.stderr)
    sys.exit(1)
print('layers: every include follows the order' + ('' if read_build else
      f' (by the include lines only: no built tree in {build}/ to read what the compiler read)'))
PY
