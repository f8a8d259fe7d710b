#!/usr/bin/env python3
"""Seeds the fuzzers' corpora from the test fixtures and the demo project.

    fuzz/make_seeds.py <corpus-dir>

makes <corpus-dir>/<fuzzer>/ for every harness (existing files are kept).
"""
import glob
import os
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def files(*patterns):
    out = []
    for p in patterns:
        out += sorted(glob.glob(os.path.join(ROOT, p), recursive=True))
    return out


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def crc16(data):
    crc = 0xFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return bytes([crc & 0xFF, crc >> 8])


def seeds():
    nets = files('examples/**/*.net', 'tests/fixtures/**/*.net')
    inis = files('examples/**/*.ini', 'tests/fixtures/**/*.ini')
    out = {'fuzz_netlist': [], 'fuzz_net_compiler': [], 'fuzz_build': [], 'fuzz_ini': [], 'fuzz_project_file': [],
           'fuzz_value_format': [], 'fuzz_modbus_answer': []}
    for n in nets:
        data = read(n)
        out['fuzz_netlist'] += [data, data + b'\n']  # both address widths
        out['fuzz_net_compiler'] += [data, data + b'\n']
        out['fuzz_build'] += [data, data + b'\n']
    out['fuzz_ini'] += [read(i) for i in inis]
    for pjk in files('examples/**/*.pjk', 'tests/fixtures/**/*.pjk'):
        ini = os.path.splitext(pjk)[0] + '.ini'
        out['fuzz_project_file'].append(read(pjk) + b'\0' + (read(ini) if os.path.exists(ini) else b''))

    # One parameter per display format with a text it reads.
    texts = {0: '1', 1: 'Вкл', 2: '$1F', 3: '-12,5', 4: '01:15', 5: '62:05', 6: '1,5E3', 7: '-2147483,648',
             8: '100:00:00', 9: '14.11.2023 22:13:20', 10: '10:05', 11: '29.02', 12: '655,35', 13: '4294967,295',
             14: '3:127', 15: '123456', 16: '12,3', 17: '0,007', 18: '192.168.001.010'}
    for code, text in texts.items():
        for decimals, flags in ((0, 0), (2, 0), (3, 1), (1, 2), (0, 0x10)):
            head = bytes([code, decimals, 1, flags]) + struct.pack('<iiH', decimals, 4096, 1000)
            t = text.replace(',', '.').replace(':', '.') if flags & 0x10 else text
            out['fuzz_value_format'].append(head + t.encode())

    # Answers: mode, function, expected length, error, request length, address, answer.
    def rtu(*b):
        return bytes(b) + crc16(bytes(b))
    answers = [
        (0x10 | 4, 3, 7, 0, 4, 1, rtu(1, 3, 2, 0, 5)),
        (0x10 | 4 | 8, 3, 7, 0, 4, 1, rtu(1, 0x83, 2)),
        (0x10, 0x66, 0, 0, 4, 1, rtu(1, 0x66, 4, 0, 0, 1, 2, 3, 4)),
        (0x20 | 0x10 | 4, 6, 8, 0, 4, 1, rtu(1, 6, 0, 1, 0, 7)),
        (0x01 | 4, 3, 7, 0, 4, 1, bytes([1, 3, 2, 0, 5])),
        (0x02 | 0x10, 0x10, 8, 4, 7, 1, rtu(1, 0x10, 0, 1, 0, 2)),
    ]
    ident = [1, 0x2B, 0x0E, 1, 1, 0, 0, 3, 0, 4] + list(b'MERV') + [1, 2] + list(b'QZ') + [2, 5] + list(b'37000')
    answers.append((0x10 | 0x40, 0x2B, 255, 0, 5, 0, rtu(*ident)))
    for mode, fn, rx, err, tx, addr, ans in answers:
        out['fuzz_modbus_answer'].append(bytes([mode, fn, rx, err, tx, addr]) + ans)
    tcp = bytes([0, 0, 0, 0, 0, 5, 1, 3, 2, 0, 5])
    out['fuzz_modbus_answer'] += [tcp, bytes(ident) + crc16(bytes(ident))]
    return out


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for name, items in seeds().items():
        d = os.path.join(sys.argv[1], name)
        os.makedirs(d, exist_ok=True)
        for i, data in enumerate(items):
            with open(os.path.join(d, 'seed%03d' % i), 'wb') as f:
                f.write(data)
        print('%-20s %d seeds' % (name, len(items)))


if __name__ == '__main__':
    main()
