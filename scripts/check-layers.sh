#!/usr/bin/env bash
# Fails, naming file and line, on an include that points up the layer order,
# into another subsystem's windows from headless code, or from a subsystem's
# tests into a layer above it. The order, bottom up, is the one CMakeLists.txt
# builds the libraries in.
. "$(dirname "${BASH_SOURCE[0]}")/help.sh"
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 - "$@" <<'PY'
import os, re, sys

order = ['platform', 'core', 'lang', 'compiler', 'gen', 'console', 'consoleimage',
         'link', 'online', 'params', 'office', 'pipeline', 'app']
rank = {s: i for i, s in enumerate(order)}
include = re.compile(r'\s*#\s*include\s+"([^"]+)"')
bad = []

def check(path, sub, is_ui, is_test):
    with open(path, encoding='utf-8', errors='replace') as f:
        for n, line in enumerate(f, 1):
            m = include.match(line)
            if not m:
                continue
            parts = m.group(1).split('/')
            if len(parts) < 2 or parts[0] not in rank:
                continue
            target, target_ui = parts[0], len(parts) > 2 and parts[1] == 'ui'
            if rank[target] > rank[sub]:
                bad.append(f'{path}:{n}: {m.group(1)} is above {sub} in the layer order')
            elif target_ui and not is_ui and sub != 'app':
                bad.append(f'{path}:{n}: headless code includes the windows header {m.group(1)}')

for top, is_test in (('src', False), ('tests', True)):
    for dirpath, _, files in os.walk(top):
        parts = dirpath.split(os.sep)
        if len(parts) < 2 or parts[1] not in rank:
            continue
        sub = parts[1]
        is_ui = len(parts) > 2 and parts[2] == 'ui'
        for name in sorted(files):
            if name.endswith(('.cpp', '.h', '.c')):
                check(os.path.join(dirpath, name), sub, is_ui, is_test)

if bad:
    print('\n'.join(bad))
    print(f'{len(bad)} include(s) against the layer order', file=sys.stderr)
    sys.exit(1)
print('layers: every include follows the order')
PY
