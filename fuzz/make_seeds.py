#!/usr/bin/python3
"""Seeds the fuzzers' corpora from the test fixtures and the demo project.

    fuzz/make_seeds.py <corpus-dir>

makes <corpus-dir>/<fuzzer>/ for every harness (existing files are kept).
The workbook seeds need Debian's python3-openpyxl and python3-xlwt, hence the
system interpreter.
"""
import datetime
import glob
import io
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


def modbus_crc(data):
    """The CRC-16/MODBUS register value (a frame sends its low byte first)."""
    crc = 0xFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def workbooks():
    """Small sheets of three columns: numbers, texts (Cyrillic too), an
    empty cell, a formula and a date, as .xlsx and as an old .xls."""
    import openpyxl
    import xlwt
    rows = [(1, 'Пуск', 'Start'), (2, 'Стоп', None), (65001, '', 'x' * 40), (-7, 3.5, '=A1+A2'),
            (datetime.date(2024, 2, 29), 'Авария "1"', 'tab\tin')]
    out = []
    wb = openpyxl.Workbook()
    ws = wb.active
    for r in rows:
        ws.append(list(r))
    ws.cell(row=12, column=3, value='far below')
    buf = io.BytesIO()
    wb.save(buf)
    out.append(buf.getvalue())
    wb = openpyxl.Workbook()
    wb.active.append([10, 'один'])
    buf = io.BytesIO()
    wb.save(buf)
    out.append(buf.getvalue())
    # Several sheets found by name (one with a trailing blank) and by position.
    wb = openpyxl.Workbook()
    wb.active.title = 'Сообщения '
    wb.active['B3'] = '007'
    wb.create_sheet('Фильтры событий').append(['N', 'Name'])
    wb.create_sheet('Сообщения')['A1'] = 5
    buf = io.BytesIO()
    wb.save(buf)
    out.append(buf.getvalue())

    book = xlwt.Workbook(encoding='utf-8')
    sheet = book.add_sheet('Лист1')
    for i, r in enumerate(rows[:4]):
        for j, v in enumerate(r):
            if v is None:
                continue
            if isinstance(v, str) and v.startswith('='):
                sheet.write(i, j, xlwt.Formula(v[1:]))
            else:
                sheet.write(i, j, v)
    book.add_sheet('second').write(0, 0, 'not read')
    buf = io.BytesIO()
    book.save(buf)
    out.append(buf.getvalue())
    # Findings kept as regression seeds: workbooks a reader once failed on.
    out += [read(f) for f in files('tests/fixtures/workbooks/*')]
    return out


def lang_files():
    """Language files for the harness's project (4 parameters in groups 1 and 2,
    the last with a list of two texts, 2 units, group 1, 2 console messages, 2
    column heads, 1 troubleshooting window): one with every count 0 and one
    that fills every section the project has."""
    def w(text):  # UTF-16LE without U+0000, then the terminator
        return text.replace('\0', '').encode('utf-16-le') + b'\0\0'

    def d(n):
        return struct.pack('<I', n)

    def header(counts):
        out = w('C:/P/LanguageENU.lng') + w('Английский') + w('English') + w('English') + w('00000409')
        out += w('1252') + w('ENU') + w('en') + d(0)
        # CountPrm, CountEdIzm, CountGrp, CountJrn, lists, CountMess, CountHeadTab,
        # CountFiltr, CountSlowSost, CountMapeReg, CountTrShut.
        out += b''.join(d(c) for c in counts)
        return out + b''.join(d(n) for n in (16, 8, 32, 64, 16, 8, 32))  # the seven lengths, each below 255

    fixed = b''.join(w('Текст %d' % i if i % 3 else '') for i in range(119))
    empty = header([0] * 11) + d(0) + d(0) + d(0) + d(0) + fixed

    body = header([4, 2, 1, 0, 1, 2, 2, 10, 0, 0, 1])
    prms = [('P0', 'Name 0', 1, 0), ('P1', 'Name 1', 1, 1), ('P2', 'Name 2', 2, 0), ('P3', 'Name 3', 2, 1)]
    body += b''.join(w(p[0]) for p in prms) + b''.join(w(p[1]) for p in prms)
    body += bytes(p[2] for p in prms) + bytes(p[3] for p in prms)
    body += b''.join(w('Full ' + p[1]) for p in prms) + b''.join(w('Help') for p in prms)
    body += b''.join(w('') for p in prms)
    body += d(2) + bytes([2, 1]) + w('L') + w('A') + w('B') + w('a') + w('b')  # the text list of P3
    body += w('-') + w('Amp') + w('-') + w('A') + w('NONE') + w('A')  # units: texts, sources, codes
    body += d(1) + d(0) + w('Drive') + d(0) + w('Привод') + w('') + w('')  # group 1
    body += d(2) + d(1) + d(2) + w('M') + w('N')  # messages
    body += d(2) + d(1) + d(2) + w('m') + w('n')  # source messages
    body += d(2) + w('P0') + w('P1') + w('Head 0') + w('Head 1') + w('Name 0') + w('Name 1')
    body += d(2) + w('P0') + w('P1') + w('h0') + w('h1') + w('Name 0') + w('Name 1')
    body += b''.join(w('F%d' % i) for i in range(10)) + b''.join(w('Фильтр %d' % i) for i in range(10))
    body += w('Window') + w('w')  # troubleshooting
    body += fixed
    return [empty, body]


def setpoint_files():
    """Setpoint files for the harness's tables: byte 0 chooses the table
    (1 + bits 0-2 setpoint records; bit 3 pairs, bit 4 bases, bit 5 a console
    project), then the file: CRC (low byte of the swapped CRC first), version
    and count as big-endian words, the header's rest, a 4-byte slot per record."""
    def image(n, console, slots):
        head = struct.pack('>HH', 0x0102, n)
        if console:
            head += struct.pack('>HH', 0, 0)  # the console software version (none in the harness)
            head += b''.join(struct.pack('>HH', 1000, 0x80 + i) for i in range(15))
            head += b'\xff' * 58
        else:
            head += b'\xff' * 122
        body = head + b''.join(struct.pack('>HH', lo, hi) for lo, hi in slots)
        return struct.pack('>H', modbus_crc(body)) + body

    out = []
    out.append(bytes([3]) + image(4, False, [(1, 0), (2, 0), (65535, 0), (0, 0)]))
    # Pairs: records 1 and 4 of 0..5 are high halves.
    out.append(bytes([8 | 5]) + image(6, False, [(0x5678, 0x1234), (0, 0), (7, 0), (8, 0), (0, 0), (9, 0)]))
    # Bases (record i has base i mod 3): a based value is the number shifted left by 12 bits.
    out.append(bytes([16 | 2]) + image(3, False, [(5, 0), (0x2000, 0x0001), (0xF000, 0x000F)]))
    out.append(bytes([32 | 1]) + image(2, True, [(100, 0), (200, 0)]))
    out.append(bytes([64 | 32 | 16 | 1]) + image(2, True, [(10, 0), (0x1000, 0)]))
    return out


def drive_files():
    """A calendar file (2025 with its weekends and 1 January off), StateHoliday.ini,
    and a user file with its 16-byte header and a version header in the body."""
    def day_map(year):
        m = bytearray(46)
        days = [31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]
        pos = 0
        for month in range(1, 13):
            for day in range(1, days[month - 1] + 1):
                pos += 1
                try:
                    date = datetime.date(year, month, day)
                except ValueError:
                    continue  # 29 February of a common year keeps its empty position
                if date.weekday() >= 5 or (month, day) == (1, 1):
                    m[pos // 8] |= 1 << (pos % 8)
        return bytes(m)
    calendar = struct.pack('<H', 2025) + day_map(2025) + day_map(2026)
    holidays = ('[Новый год]\r\nDay=1\r\nMonth=1\r\n\r\n[День Победы]\r\nDay=9\r\nMonth=5\r\n'
                '[Рождество]\r\nMonth=1\r\nDay=7\r\n').encode('cp1251')
    body = bytes(8) + struct.pack('<HH', 37, 0x5A5A) + bytes(4) + b'VERSION HEADER  ' + bytes(range(32))
    user = struct.pack('<IIII', 37, 0x5A5A, len(body), modbus_crc(body)) + body
    return [calendar, holidays, user, body]


def base_id_files():
    """Base ID files: the check word (CRC-16/MODBUS of the rest, high byte
    first), reserved word, type, record count, name length, then the records
    (ID, flags, min, max, mask, version, the name in UTF-16LE filled to the length)."""
    def f(typ, L, recs, extra=b''):
        body = struct.pack('<HIII', 0, typ, len(recs), L)
        for i, flags, lo, hi, mask, ver, name in recs:
            u = name.encode('utf-16-le')
            body += struct.pack('<iIHHIH', i, flags, lo, hi, mask, ver) + u + b'\0' * (2 * L - len(u))
        data = body + extra
        return struct.pack('>H', modbus_crc(data[:len(data) // 2 * 2])) + data
    two = [(1, 3, 0, 100, 0, 0, 'Скорость'), (2, 0x23, 5, 65535, 0x01020304, 2, 'Ток')]
    return [f(1, 16, []), f(1, 16, two), f(1, 8, two, b'\x5a'), f(5, 0, [(3, 0, 0, 0, 0, 0, '')])]


def pult_trees():
    """Stored setpoint trees: "TPF0", the tree view's class and name, a few
    properties, "Items.Data" as binary (top count, then per node its record
    size, image, selected image, state, overlay, data, child count and the
    text as a CP1251 short string, children after their parent), the ends of
    the property and child lists; one inside a form."""
    def short(b):
        return bytes([len(b)]) + b

    def node(text, state, image, sel, kids=()):
        t = text.encode('cp1251')
        out = struct.pack('<iiiiiii', 25 + len(t), image, sel, state, -1, 0, len(kids)) + short(t)
        return out + b''.join(node(*k) for k in kids)

    def tree(nodes, name=b'TreeViewPult'):
        data = struct.pack('<i', len(nodes)) + b''.join(node(*n) for n in nodes)
        return (short(b'TTreeView') + short(name) + short(b'Left') + b'\x02\x08' + short(b'Items.Data') + b'\x0a' +
                struct.pack('<i', len(data)) + data + short(b'ReadOnly') + b'\x09' + b'\0\0')
    groups = [('M05 Привод', -1, 0, 7, [('01 Двигатель', -1, 1, 15, [('0101 Ток', 1, -1, 0)])]),
              ('Список', -2, 4, 0, [('Пункт', 3, -1, 0)]), ('02 Пуск', -1, 2, 8)]
    form = (b'TPF0' + short(b'TForm3') + short(b'Form3') + short(b'Caption') + b'\x06' + short(b'x') + b'\0' +
            tree(groups) + b'\0')
    return [b'TPF0' + tree([]), b'TPF0' + tree(groups), form]


def xls_answers():
    """Answers of movra-xlsread as fuzz_xls_output takes them: per run a byte
    for how it ended (0: code 0, 2: code 2, 3: no end of its own), then its
    output; runs split by NUL, the sheet list first, then the blocks. The
    byte is a digit, whose low two bits are what counts: never a NUL."""
    def run(how, *records):
        return bytes([0x30 + how]) + b''.join(r.encode() + b'\n' for r in records)
    listing = run(0, 'S\tЛист1', 'S\tтаб\\tв имени', 'S\tЛист1', 'E')
    block = run(0, 'N\t1\t1\t65001', 'T\t1\t2\tПуск\tс табуляцией', 'T\t2\t1\tобратная \\\\ черта\\n',
                'N\t3\t3\t-2.5', 'E')
    return [
        listing + b'\0' + block,
        listing + b'\0' + run(2, 'X\tsheet') + b'\0' + block,
        listing + b'\0' + run(2, 'X\tbig') + b'\0' + run(3, 'N\t1\t1\t1'),
        run(2, 'X\topen'),
        run(0, 'S\tx') + b'\0' + run(0, 'N\t1\t1\t1', 'T\t1'),
    ]


def seeds():
    nets = files('examples/**/*.net', 'tests/fixtures/**/*.net')
    inis = files('examples/**/*.ini', 'tests/fixtures/**/*.ini')
    out = {'fuzz_netlist': [], 'fuzz_net_compiler': [], 'fuzz_build': [], 'fuzz_ini': [], 'fuzz_project_file': [],
           'fuzz_value_format': [], 'fuzz_modbus_answer': [], 'fuzz_workbook': workbooks(),
           'fuzz_lang_file': lang_files(), 'fuzz_setpoint_file': setpoint_files(), 'fuzz_drive_files': drive_files(),
           'fuzz_base_id_file': base_id_files(), 'fuzz_pult_tree_file': pult_trees(),
           'fuzz_xls_output': xls_answers()}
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
