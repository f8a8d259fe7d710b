#!/usr/bin/python3
"""Makes the workbooks the reader benchmark opens: small files that cost a
reader much, as they may come from elsewhere.

    bench/make_hostile_workbooks.py <folder>

Files already there are kept (making them takes a while). The old binary
workbook needs Debian's python3-xlwt, hence the system interpreter.
"""
import os
import random
import shutil
import sys
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'


def col_name(c):
    s = ''
    while c:
        c, r = divmod(c - 1, 26)
        s = chr(65 + r) + s
    return s


def workbook(path, sheets, strings=None, sizes=None):
    """sheets: (name, iterator of XML pieces); strings likewise or None.
    sizes: member -> the size its headers state instead of the true one."""
    tmp = path + '.part'
    with zipfile.ZipFile(tmp, 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr('[Content_Types].xml', '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>')
        z.writestr('xl/workbook.xml', '<workbook %s><sheets>%s</sheets></workbook>' % (NS, ''.join(
            '<sheet name="%s" sheetId="%d"/>' % (n, i + 1) for i, (n, _) in enumerate(sheets))))
        members = [('xl/worksheets/sheet%d.xml' % (i + 1), body) for i, (_, body) in enumerate(sheets)]
        if strings is not None:
            members.append(('xl/sharedStrings.xml', strings))
        for name, body in members:
            with z.open(name, 'w', force_zip64=True) as f:
                buf = []
                n = 0
                for piece in body:
                    buf.append(piece)
                    n += len(piece)
                    if n > 1 << 20:
                        f.write(''.join(buf).encode())
                        buf, n = [], 0
                f.write(''.join(buf).encode())
    if sizes:
        understate(tmp, sizes)
    os.replace(tmp, path)


def understate(path, sizes):
    """Writes a smaller uncompressed size into a member's headers (zip64 kept out)."""
    with open(path, 'r+b') as f:
        data = bytearray(f.read())
        for sig, size_at, name_len_at, name_at in ((b'PK\x03\x04', 22, 26, 30), (b'PK\x01\x02', 24, 28, 46)):
            i = data.find(sig)
            while i >= 0:
                ln = int.from_bytes(data[i + name_len_at:i + name_len_at + 2], 'little')
                name = data[i + name_at:i + name_at + ln].decode()
                if name in sizes and int.from_bytes(data[i + size_at:i + size_at + 4], 'little') != 0xFFFFFFFF:
                    data[i + size_at:i + size_at + 4] = sizes[name].to_bytes(4, 'little')
                i = data.find(sig, i + 4)
        f.seek(0)
        f.write(data)


def sheet(rows):
    yield '<worksheet %s><sheetData>' % NS
    yield from rows
    yield '</sheetData></worksheet>'


def dense_rows(count, cols, cell):
    for r in range(1, count + 1):
        yield '<row r="%d">%s</row>' % (r, ''.join(cell(r, c) for c in range(1, cols + 1)))


def string_list(texts):
    yield '<sst %s count="%d" uniqueCount="%d">' % (NS, len(texts), len(texts))
    yield from ('<si><t>%s</t></si>' % t for t in texts)
    yield '</sst>'


def head_sheet():
    return sheet(['<row r="1"><c r="A1" t="inlineStr"><is><t>Text</t></is></c></row>'])


def make(folder):
    os.makedirs(folder, exist_ok=True)

    def want(name):
        path = os.path.join(folder, name)
        return None if os.path.exists(path) else path

    # A parameter workbook whose parameter sheet has every row a sheet can
    # have, 20 one-digit cells each: some 1.6 MB packed.
    p = want('param_million_rows.xlsx')
    if p:
        cells = '<c><v>1</v></c>' * 20
        rows = ('<row r="%d">%s</row>' % (r, cells) for r in range(1, 1048577))
        workbook(p, [('Texts', head_sheet()), ('Params', sheet(rows))])

    # Some 400 MB of blanks inside a sheet: 400 KB packed.
    p = want('blanks_400mb.xlsx')
    if p:
        blanks = (' ' * (1 << 20) for _ in range(400))
        workbook(p, [('Sheet', sheet(iter([next(blanks)] + list(blanks) + ['<row r="1"><c r="A1"><v>1</v></c></row>'])))])

    # One cell whose text is some 400 MB of blanks: 400 KB packed.
    p = want('cell_blanks_400mb.xlsx')
    if p:
        blanks = (' ' * (1 << 20) for _ in range(400))
        rows = iter(['<row r="1"><c r="A1" t="inlineStr"><is><t>'] + list(blanks) + ['x</t></is></c></row>'])
        workbook(p, [('Sheet', sheet(rows))])

    # The same blanks as the one shared string the sheet uses.
    p = want('string_blanks_400mb.xlsx')
    if p:
        rows = ['<row r="1"><c r="A1" t="s"><v>0</v></c></row>']
        blanks = (' ' * (1 << 20) for _ in range(400))
        strings = iter(['<sst %s><si><t>' % NS] + list(blanks) + ['x</t></si></sst>'])
        workbook(p, [('Sheet', sheet(rows))], strings=strings)

    # One shared string of 62 million characters in 62 rich-text runs, each
    # run below what a single run may hold: only the whole cell is too long.
    p = want('string_runs_62m.xlsx')
    if p:
        rows = ['<row r="1"><c r="A1" t="s"><v>0</v></c></row>']
        run = '<r><t>' + 'a' * 1000000 + '</t></r>'
        strings = iter(['<sst %s><si>' % NS] + [run] * 62 + ['</si></sst>'])
        workbook(p, [('Sheet', sheet(rows))], strings=strings)

    # The same as the inline text of one cell.
    p = want('inline_runs_62m.xlsx')
    if p:
        run = '<r><t>' + 'a' * 1000000 + '</t></r>'
        rows = iter(['<row r="1"><c r="A1" t="inlineStr"><is>'] + [run] * 62 + ['</is></c></row>'])
        workbook(p, [('Sheet', sheet(rows))])

    # Shared strings whose one entity expands to 10^9 characters.
    p = want('strings_entity_bomb.xlsx')
    if p:
        ents = ['<!ENTITY e0 "%s">' % ('a' * 10)]
        ents += ['<!ENTITY e%d "%s">' % (i, ('&e%d;' % (i - 1)) * 10) for i in range(1, 9)]
        rows = ['<row r="1"><c r="A1" t="s"><v>0</v></c></row>']
        strings = ['<!DOCTYPE sst [%s]><sst %s><si><t>&e8;</t></si></sst>' % (''.join(ents), NS)]
        workbook(p, [('Sheet', sheet(rows))], strings=iter(strings))

    # A million shared strings of which the sheet uses two.
    p = want('strings_million.xlsx')
    if p:
        rows = ['<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>']
        strings = ['<sst %s count="1000000" uniqueCount="1000000">' % NS]
        strings += ('<si><t>Строка номер %d</t></si>' % i for i in range(1000000))
        strings += ['</sst>']
        workbook(p, [('Sheet', sheet(rows))], strings=iter(strings))

    # Twenty one-cell sheets, each asking for a string near the end of a list
    # of 300,000: a reader that goes back to the list's start for every
    # sheet reads it twenty times.
    p = want('sheets_late_strings.xlsx')
    if p:
        n = 300000
        sheets = [('S%d' % (k + 1), sheet(['<row r="1"><c r="A1" t="s"><v>%d</v></c></row>' % (n - 20 + k)]))
                  for k in range(20)]
        strings = ['<sst %s count="%d" uniqueCount="%d">' % (NS, n, n)]
        strings += ('<si><t>Строка номер %d</t></si>' % i for i in range(n))
        strings += ['</sst>']
        workbook(p, sheets, strings=iter(strings))

    # Three million shared strings, the sheet using the last two.
    p = want('strings_3m_last.xlsx')
    if p:
        n = 3000000
        rows = ['<row r="1"><c r="A1" t="s"><v>%d</v></c><c r="B1" t="s"><v>%d</v></c></row>' % (n - 2, n - 1)]
        strings = ['<sst %s count="%d" uniqueCount="%d">' % (NS, n, n)]
        strings += ('<si><t>%d</t></si>' % i for i in range(n))
        strings += ['</sst>']
        workbook(p, [('Sheet', sheet(rows))], strings=iter(strings))

    # A message sheet of a million rows (number, text, number) of which an
    # import reads 65,002: some 17 MB packed.
    p = want('messages_million_rows.xlsx')
    if p:
        def msg(r, c):
            if c == 2:
                return '<c r="B%d" t="inlineStr"><is><t>Событие %d узла %d</t></is></c>' % (r, r % 4096, r % 97)
            return '<c r="%s%d"><v>%d</v></c>' % (col_name(c), r, r * 31 % 65536)
        workbook(p, [('Messages', sheet(dense_rows(1000000, 3, msg)))])

    # The console message workbook a build reads: 255 messages, and below
    # them 64,745 rows of notes in two columns, each a shared string of its
    # own (some 11 letters drawn at random, so that the book packs to about
    # 2 MB). A build takes the messages and passes over the notes.
    p = want('message_notes_2mb.xlsx')
    if p:
        rnd = random.Random(105)
        letters = 'абвгдеёжзийклмнопрстуфхцчшщъыьэюя '
        notes = [''.join(rnd.choice(letters) for _ in range(11)) for _ in range(2 * 64745)]
        texts = ['Сообщение %d' % k for k in range(255)] + notes
        rows = ['<row r="1"><c r="A1" t="inlineStr"><is><t>Код</t></is></c></row>']
        rows += ('<row r="%d"><c r="A%d"><v>%d</v></c><c r="B%d" t="s"><v>%d</v></c></row>' % (r, r, r - 3, r, r - 3)
                 for r in range(3, 258))
        rows += ('<row r="%d"><c r="B%d" t="s"><v>%d</v></c><c r="C%d" t="s"><v>%d</v></c></row>'
                 % (r, r, 255 + 2 * (r - 258), r, 256 + 2 * (r - 258)) for r in range(258, 65003))
        workbook(p, [('Msg', sheet(rows))], strings=string_list(texts))

    # The same messages, the notes below them all one shared string as long
    # as a cell holds: a reader that makes the text again for every cell
    # that names it holds 4 GB.
    p = want('message_one_long_string.xlsx')
    if p:
        texts = ['Сообщение %d' % k for k in range(255)] + ['ж' * 32767]
        rows = ['<row r="%d"><c r="A%d"><v>%d</v></c><c r="B%d" t="s"><v>%d</v></c></row>' % (r, r, r - 3, r, r - 3)
                for r in range(3, 258)]
        rows += ('<row r="%d"><c r="B%d" t="s"><v>255</v></c></row>' % (r, r) for r in range(258, 65003))
        workbook(p, [('Msg', sheet(iter(rows)))], strings=string_list(texts))

    # An extra-flags workbook of some 3 MB: its mask sheet filled over the
    # whole block the import reads (6,500 rows x 100 columns) with numbers
    # drawn at random, so that no row names its parameter and every row is
    # refused.
    p = want('dopflag_refused_3mb.xlsx')
    if p:
        rnd = random.Random(3)
        rows = dense_rows(6500, 100, lambda r, c: '<c r="%s%d"><v>%d</v></c>' % (col_name(c), r, rnd.randrange(2000)))
        names = sheet(['<row r="2"><c r="A2"><v>0</v></c><c r="B2" t="inlineStr"><is><t>Флаг</t></is></c></row>'])
        workbook(p, [('Список масок параметров', sheet(rows)), ('Наимен.доп.флагов параметров', names)])

    # The same mask sheet declaring a document type of its own, which sends
    # it to the slower parser that keeps the entity rules.
    p = want('dopflag_document_type.xlsx')
    if p:
        rnd = random.Random(3)
        rows = dense_rows(6500, 100, lambda r, c: '<c r="%s%d"><v>%d</v></c>' % (col_name(c), r, rnd.randrange(2000)))
        typed = ('<!DOCTYPE worksheet [<!ENTITY n "1">]>' + piece if i == 0 else piece
                 for i, piece in enumerate(sheet(rows)))
        workbook(p, [('Список масок параметров', typed)])

    # An extra-flags workbook whose name sheet fills the block with one
    # shared string as long as a cell holds: 650,000 cells naming it.
    p = want('dopflag_one_long_string.xlsx')
    if p:
        rows = dense_rows(6500, 100, lambda r, c: '<c r="%s%d" t="s"><v>0</v></c>' % (col_name(c), r))
        workbook(p, [('Наимен.доп.флагов параметров', sheet(rows))], strings=string_list(['ж' * 32767]))

    # A sheet whose headers say 1 KB while it inflates to 100 MB.
    p = want('understated_size.xlsx')
    if p:
        rows = ('<row r="%d"><c r="A%d"><v>1</v></c></row>' % (r, r) for r in range(1, 3000000))
        workbook(p, [('Sheet', sheet(rows))], sizes={'xl/worksheets/sheet1.xml': 1024})

    # An old binary workbook with every row it can have, 10 columns of numbers
    # and texts, and the file FreeXL once read outside its buffers on.
    p = want('rows_65536.xls')
    if p:
        import xlwt
        book = xlwt.Workbook(encoding='utf-8')
        s = book.add_sheet('Lines')
        for r in range(65536):
            for c in range(10):
                s.write(r, c, r * c if c % 2 else 'T%d' % (r % 500))
        book.save(p)
    p = want('codepage_overread.xls')
    if p:
        shutil.copy(os.path.join(ROOT, 'tests', 'fixtures', 'workbooks', 'xls-codepage-overread.xls'), p)


if __name__ == '__main__':
    if len(sys.argv) == 2 and sys.argv[1] in ('-h', '--help'):
        print(__doc__)
        sys.exit(0)
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    make(sys.argv[1])
    for n in sorted(os.listdir(sys.argv[1])):
        print('%-30s %10d bytes' % (n, os.path.getsize(os.path.join(sys.argv[1], n))))
