#!/usr/bin/env python3
# A whole project for timing the headless build (movra-build) on large
# netlists: the cells of bench/net_compiler.cpp (eight numbered function
# blocks, a constant, and for the first 1,000 cells a current value in groups
# of 100), with the demo's project settings and the simulated firmware.
#
#   bench/make_big_project.py COMPONENTS ADR32(0|1) OUTDIR [PLUGIN]
#   build/tools/movra-build/movra-build OUTDIR/big.pjk
import sys, os
USAGE = 'usage: bench/make_big_project.py COMPONENTS ADR32(0|1) OUTDIR [PLUGIN]\n' \
        'Writes OUTDIR/big.net, big.pjk and big.ini: a project of COMPONENTS cells for movra-build.'
if len(sys.argv) > 1 and sys.argv[1] in ('-h', '--help'):
    print(USAGE)
    sys.exit(0)
if len(sys.argv) < 4 or sys.argv[2] not in ('0', '1') or not sys.argv[1].isdigit():
    sys.exit(USAGE)
repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
comps = int(sys.argv[1]); adr32 = sys.argv[2] == '1'; out = sys.argv[3]
plugin = os.path.abspath(sys.argv[4]) if len(sys.argv) > 4 else os.path.join(repo, 'build', 'plugin', 'movra_simfw.so')
cells = comps // 10
os.makedirs(out, exist_ok=True)
L = ['(asciiHeader', '  (fileUnits Mil)', ')', '(netlist "Netlist_1"']
nets = {}
order = []
num = 0
def comp(inst, proto, pins, attrs=(), value=None):
    L.append('  (compInst "%s"' % inst); L.append('    (compRef "%s")' % inst)
    L.append('    (originalName "%s")' % proto)
    if value is not None: L.append('    (compValue "%s")' % value)
    for a, v in attrs: L.append('    (attr "%s" "%s" (isVisible False))' % (a, v))
    L.append('  )')
    for p, n in pins:
        if n not in nets: nets[n] = []; order.append(n)
        nets[n].append((inst, p))
for k in range(1, cells + 1):
    u = 'U%d_' % k
    def blk(s, proto, pins):
        global num
        comp(u + s, proto, pins, [('NUM', str(num))]); num += 1
    blk('1', 'I2F', [(1, 'W%d' % k), (2, 'F%d' % k)])
    blk('2', 'MUL', [(1, 'F%d' % k), (2, 'F%d' % k), (3, 'FF%d' % k)])
    blk('3', 'F2I', [(1, 'FF%d' % k), (2, 'WW%d' % k)])
    blk('4', 'ADD', [(1, 'W%d' % k), (2, 'WW%d' % k), (3, 'WS%d' % k)])
    blk('5', 'CMP_GT', [(1, 'WS%d' % k), (2, 'W%d' % k), (3, 'B%d' % k)])
    blk('6', 'AND2', [(1, 'B%d' % k), (2, 'BT%d' % (k - 1)), (3, 'BA%d' % k)])
    blk('7', 'TON', [(1, 'BA%d' % k), (2, 'CW%d' % k), (3, 'BT%d' % k), (4, 'WT%d' % k)])
    blk('8', 'Z1', [(1, 'WT%d' % k), (2, 'W%d' % (k + 1))])
    comp('CONST%d' % k, 'CONST', [(1, 'CW%d' % k)], value=str(k % 50))
    if k <= 1000:
        comp('TEK%d' % k, 'TEK', [(1, 'FF%d' % k)], [('IDGR', str(1 + (k - 1) // 100)), ('IDPRM', str((k - 1) % 100))], value='P%d' % k)
for n in order:
    L.append('  (net "%s"' % n)
    for i, p in nets[n]: L.append('    (node "%s" "%d")' % (i, p))
    L.append('  )')
L.append(')')
open(os.path.join(out, 'big.net'), 'w').write('\n'.join(L) + '\n')
open(os.path.join(out, 'big.pjk'), 'w').write('big.net\n' + plugin + '\n')
ini = open(os.path.join(repo, 'examples', 'demo', 'demo.ini'), 'rb').read().replace(b'CodAdrShbln=0', b'CodAdrShbln=%d' % (1 if adr32 else 0))
open(os.path.join(out, 'big.ini'), 'wb').write(ini)
