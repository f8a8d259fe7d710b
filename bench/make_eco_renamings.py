#!/usr/bin/env python3
# A project whose ECO member renumbers many parameters, as the program writes
# it for a large project: N current values (TEK<N+1> … TEK<2N>, each read
# from a constant's net, with an ID and its group and number), and an ECO
# file with N pairs of an identity record and a renaming to the temporary
# name, then N renamings to the final names TEK1 … TEK<N> (in reverse). With
# NORECORDS the same renamings without the records.
#
# At 2,000 parameters and more the console image outgrows its limit, so the
# build ends "Проект не собран" there, after the ECO file was checked and
# applied: what is timed is the netlist, the ECO file and the parameter
# table, the same on both sides of a comparison (at most 9,900: 99 groups of
# 100 numbers).
#
#   bench/make_eco_renamings.py N OUTDIR [PLUGIN] [NORECORDS]
#   build/tools/movra-build/movra-build OUTDIR/eco.pjk
#   bench/ab.sh -p OUTDIR REV -- movra-build OUTDIR/eco.pjk
import sys, os
USAGE = 'usage: bench/make_eco_renamings.py N OUTDIR [PLUGIN] [NORECORDS]\n' \
        'Writes OUTDIR/eco.net, eco.eco, eco.pjk and eco.ini: N parameters renamed by the ECO member.'
if len(sys.argv) > 1 and sys.argv[1] in ('-h', '--help'):
    print(USAGE)
    sys.exit(0)
if len(sys.argv) < 3 or not sys.argv[1].isdigit():
    sys.exit(USAGE)
repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
n = int(sys.argv[1]); out = sys.argv[2]
plugin = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 and sys.argv[3] else os.path.join(repo, 'build', 'plugin', 'movra_simfw.so')
records = not (len(sys.argv) > 4 and sys.argv[4] == 'NORECORDS')
os.makedirs(out, exist_ok=True)
L = ['(asciiHeader', '  (fileUnits Mil)', ')', '(netlist "Netlist_1"']
def group(k): return (k - 1) // 100
def number(k): return (k - 1) % 100
for k in range(1, n + 1):
    L += ['  (compInst "CONST%d"' % k, '    (compRef "CONST%d")' % k, '    (originalName "CONST")',
          '    (compValue "%d")' % k, '  )']
    L += ['  (compInst "TEK%d"' % (n + k), '    (compRef "TEK%d")' % (n + k), '    (originalName "TEK")',
          '    (compValue "P%d")' % k, '    (attr "ID" "%d" (isVisible False))' % (1000 + k),
          '    (attr "IDGR" "%d" (isVisible False))' % group(k), '    (attr "IDPRM" "%d" (isVisible False))' % number(k),
          '  )']
for k in range(1, n + 1):
    L += ['  (net "N%d"' % k, '    (node "CONST%d" "1")' % k, '    (node "TEK%d" "1")' % (n + k), '  )']
L.append(')')
open(os.path.join(out, 'eco.net'), 'w').write('\n'.join(L) + '\n')
E = [';# Movra ECO'] if records else []
for k in range(1, n + 1):
    if records:
        E.append(';# id "TEK%d" "VALUE" "P%d" "ID" "%d" "IDGR" "%d" "IDPRM" "%d"' % (n + k, k, 1000 + k, group(k), number(k)))
    E.append('RefdesChange "TEK%d" "TEK%d"' % (n + k, 60000 + n + k))
E.append(';  ----------------------')
for k in range(1, n + 1):
    E.append('RefdesChange "TEK%d" "TEK%d"' % (60000 + n + k, n + 1 - k))
E.append(';  ----------------------')
if records: E.append(';# end')
open(os.path.join(out, 'eco.eco'), 'w', newline='\r\n').write('\n'.join(E) + '\n')
open(os.path.join(out, 'eco.pjk'), 'w').write('eco.net\n' + plugin + '\neco.eco\n')
ini = open(os.path.join(repo, 'examples', 'demo', 'demo.ini'), 'rb').read().replace(b'CodAdrShbln=0', b'CodAdrShbln=1')
open(os.path.join(out, 'eco.ini'), 'wb').write(ini)
