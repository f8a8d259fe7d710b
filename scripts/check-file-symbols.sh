#!/usr/bin/env bash
# Fails where a library of the program, the simulated firmware or a program's
# own objects call a function that opens, creates, replaces, moves or removes
# a file by itself instead of through the platform's door (src/platform/):
# the check reads the undefined symbols of the built objects (nm), so no
# spelling of the call in the source gets past it. A symbol may be allowed for
# one library in scripts/file-symbol-allowlist.txt, with its reason; an entry
# that no longer matches fails the check.
#
# The same reading keeps the workbook cell door: an object that calls a member
# of SheetBlock handing out a cell (cell, text, isEmpty, mergedAway, cells,
# takeCells), readCellField or readFirstSheet outside the door's own files
# (workbook_reader.cpp and sheet_columns.cpp of the office library), or makes
# a DeclaredBookForTest anywhere in the program, fails, named with its object
# (the office library is built a unit per file for it). An entry
#   library/object.o | cell door | reason
# in the same allowlist allows one object; it fails when that object no
# longer reads a cell.
#
#   scripts/check-file-symbols.sh [BUILD_DIR]     (default: $MOVRA_BUILD_DIR or build)
#   scripts/check-file-symbols.sh --only FILE...  (those objects alone, no allowlist)
#
# With no built tree there is nothing to read: it says so and passes (the
# source check, scripts/check-file-access.sh, still runs).
set -euo pipefail
cd "$(dirname "$0")/.."
MOVRA_SCRIPTS=$PWD/scripts exec python3 - "$@" <<'PY'
import json, os, re, subprocess, sys
sys.path.insert(0, os.environ['MOVRA_SCRIPTS'])
from allowlist import read_allowlist

# Another list for the check's own test.
ALLOWLIST = os.environ.get('MOVRA_FILE_SYMBOL_ALLOWLIST', 'scripts/file-symbol-allowlist.txt')

# Functions that reach a file by name, demangled as nm -C prints them. Plain C
# names match whole (with or without a version suffix); the others by prefix
# up to the argument list, so every overload is one rule.
C_NAMES = {
    'open', 'open64', 'openat', 'openat64', '__open_2', '__open64_2', '__openat_2',
    'fopen', 'fopen64', 'freopen', 'freopen64', 'creat', 'creat64',
    'truncate', 'truncate64', 'rename', 'renameat', 'renameat2', 'unlink', 'unlinkat',
    'remove', 'mkfifo', 'mkfifoat', 'mknod', 'mknodat', 'link', 'linkat', 'symlink',
    'symlinkat', 'mkdir', 'mkdirat', 'rmdir', 'dlopen', 'dlmopen', 'mkstemp', 'mkstemps',
    'mkostemp', 'mkostemps', 'tmpfile', 'tmpfile64',
    'zip_open', 'zip_source_file', 'zip_source_file_create', 'zip_source_filep',
    'workbook_new', 'workbook_new_opt', 'freexl_open', 'freexl_open_info',
}
CXX_PATTERNS = [re.compile(p) for p in (
    r'^std::basic_(i|o|)fstream<',
    r'^std::basic_filebuf<.*>::open\(',
    r'^std::filesystem::(__cxx11::)?(remove|remove_all|rename|copy|copy_file|copy_symlink|create_directory|'
    r'create_directories|create_hard_link|create_symlink|create_directory_symlink|resize_file|permissions)\(',
    r'^QFile::(open|rename|remove|copy|link|moveToTrash|resize|setPermissions|setFileName)\(',
    # A QFile made with a name: its open is a virtual call, which names no symbol.
    r'^QFile::QFile\(QString const&',
    r'^QFileDevice::(open|resize|setPermissions|setFileTime)\(',
    r'^QSaveFile::',
    r'^QTemporaryFile::',
    r'^QTemporaryDir::',
    r'^QLockFile::',
    r'^QDir::(remove|rename|mkdir|mkpath|rmdir|rmpath|removeRecursively)\(',
    r'^QImage::save\(',
    r'^QPixmap::save\(',
    r'^QImageWriter::',
    r'^QSettings::QSettings\(',
    r'^QPdfWriter::QPdfWriter\(',
    r'^QProcess::setStandard(Input|Output|Error)File\(',
    r'^QLibrary::',
    r'^QPluginLoader::',
    r'^pugi::xml_document::(load_file|save_file)\(',
)]


def file_symbol(name):
    base = name.split('@', 1)[0]
    if base in C_NAMES:
        return True
    return any(p.search(name) for p in CXX_PATTERNS)


# The workbook cell door: what hands out a cell of a sheet, and the objects
# that may call it (in the office library). A test's own declared book is
# never made by the program, so it has no door object.
DOOR_PATTERNS = [re.compile(p) for p in (
    r'^movra::SheetBlock::(cell|text|isEmpty|mergedAway|cells|takeCells)\(',
    r'^movra::readCellField\(',
    r'^movra::readFirstSheet\(',
    r'^movra::DeclaredBookForTest::',
)]
DOOR_LIBRARY = 'movra_office'
DOOR_OBJECTS = {'workbook_reader.cpp.o', 'sheet_columns.cpp.o'}
DOOR_RULE = 'cell door'


def door_symbol(name):
    return any(p.search(name) for p in DOOR_PATTERNS)


def door_allowed_in(unit, obj, sym):
    return unit == DOOR_LIBRARY and obj in DOOR_OBJECTS and not sym.startswith('movra::DeclaredBookForTest::')


def read_symbol(name):
    return file_symbol(name) or door_symbol(name)


_cache = {}


def file_symbols_of(path):
    """(object, symbol) of the file-reaching undefined symbols of one built file,
    read again only when the file changed since the last run."""
    st = os.stat(path)
    stamp = [st.st_mtime_ns, st.st_size]
    hit = _cache.get(path)
    if hit and hit['stamp'] == stamp:
        hit['used'] = True
        return [tuple(x) for x in hit['syms']]
    syms = sorted({(obj, sym) for obj, sym in undefined(path) if read_symbol(sym)})
    _cache[path] = {'stamp': stamp, 'syms': syms, 'used': True}
    return syms


def undefined(path):
    """(object, symbol) of every undefined symbol of an archive, object or shared library."""
    shared = path.endswith('.so') or '.so.' in os.path.basename(path)
    cmd = ['nm', '-C', '-u', '-A'] + (['-D'] if shared else []) + [path]
    out = subprocess.run(cmd, capture_output=True, text=True)
    if out.returncode != 0:
        raise SystemExit(f'{path}: nm failed: {out.stderr.strip()}')
    for line in out.stdout.splitlines():
        # "lib.a:obj.o:                 U symbol" or "lib.so:                 U symbol"
        m = re.match(r'^(.*?):\s+U (.*)$', line)
        if not m:
            continue
        where, sym = m.group(1), m.group(2).strip()
        obj = where.split(':')[-1] if where.count(':') else os.path.basename(where)
        yield os.path.basename(obj), sym


def unit_name(path):
    """The name a library or program goes by in the allowlist."""
    base = os.path.basename(path)
    m = re.match(r'^lib(.*)\.a$', base)
    if m:
        return m.group(1)
    if base.endswith('.so'):
        return base[:-3]
    m = re.search(r'CMakeFiles/([^/]+)\.dir/', path)
    return m.group(1) if m else base


def built_units(build):
    """Every library of the program, the simulated firmware and the programs' own objects."""
    units = {}
    for name in sorted(os.listdir(build)):
        if re.match(r'^libmovra_.*\.a$', name) and 'test_support' not in name and 'fuzz' not in name \
                and 'bench' not in name:
            units[unit_name(name)] = [os.path.join(build, name)]
    plugin = os.path.join(build, 'plugin')
    if os.path.isdir(plugin):
        for name in sorted(os.listdir(plugin)):
            if name.endswith('.so'):
                units[unit_name(name)] = [os.path.join(plugin, name)]
    # Programs: their objects outside the libraries (main.cpp of each).
    import glob
    for d in sorted(glob.glob(os.path.join(build, 'CMakeFiles', 'movra*.dir')) +
                    glob.glob(os.path.join(build, 'tools', '*', 'CMakeFiles', 'movra*.dir'))):
        name = os.path.basename(d)[:-len('.dir')]
        if name.startswith('movra_'):
            continue
        objs = sorted(glob.glob(os.path.join(d, '**', '*.o'), recursive=True))
        if objs:
            units[name] = objs
    return units


def main(argv):
    if argv[:1] == ['--only']:
        units = {unit_name(p): [p] for p in argv[1:]}
        allowed = {}
        strict_stale = False
    else:
        build = argv[0] if argv else os.environ.get('MOVRA_BUILD_DIR', 'build')
        if not os.path.isfile(os.path.join(build, 'build.ninja')) or \
                not os.path.isfile(os.path.join(build, 'libmovra_platform.a')):
            print(f'file symbols: no built tree in {build}/ (nothing to read; scripts/test.sh builds first)')
            return 0
        units = built_units(build)
        cache_path = os.path.join(build, 'file-symbols.cache.json')
        # The cache holds what the rules picked: other rules, another cache.
        rules = ' '.join(sorted(C_NAMES)) + ' ' + ' '.join(p.pattern for p in CXX_PATTERNS + DOOR_PATTERNS)
        try:
            with open(cache_path, encoding='utf-8') as f:
                cached = json.load(f)
            if cached.get('rules') == rules:
                _cache.update(cached.get('files', {}))
        except (OSError, ValueError, AttributeError):
            pass
        # A reason may hold " | " (open flags).
        entries, malformed = read_allowlist(ALLOWLIST, wide='reason')
        for n in malformed:
            print(f'{ALLOWLIST}:{n}: an entry is "library | symbol | reason", each part given')
            return 1
        allowed = {}
        for n, parts in entries:
            if parts[1] == DOOR_RULE and parts[0].count('/') != 1:
                print(f'{ALLOWLIST}:{n}: a cell door entry is "library/object.o | {DOOR_RULE} | reason"')
                return 1
            allowed[(parts[0], parts[1])] = n
        strict_stale = True
    bad = []
    used = set()
    for unit, paths in sorted(units.items()):
        seen = set()
        for path in paths:
            for obj, sym in (file_symbols_of(path) if strict_stale else undefined(path)):
                if door_symbol(sym):
                    # Another library's door object is no door: the library counts.
                    if door_allowed_in(unit, obj, sym):
                        continue
                    key = (f'{unit}/{obj}', DOOR_RULE)
                    if key in allowed:
                        used.add(key)
                        continue
                    what = ('declares a book for tests in the program' if 'DeclaredBookForTest' in sym
                            else 'reads a workbook cell outside the cell door')
                    bad.append(f'{unit} ({obj}): {sym} {what}')
                    continue
                if unit == 'movra_platform':
                    continue  # the file door itself
                if not file_symbol(sym) or (unit, sym) in seen:
                    continue
                seen.add((unit, sym))
                base = sym.split('@', 1)[0]
                key = (unit, base)
                if key in allowed:
                    used.add(key)
                    continue
                bad.append(f'{unit} ({obj}): {base}')
    if strict_stale:
        try:
            keep = {k: {'stamp': v['stamp'], 'syms': v['syms']} for k, v in _cache.items() if v.get('used')}
            with open(cache_path + '.tmp', 'w', encoding='utf-8') as f:
                json.dump({'rules': rules, 'files': keep}, f)
            os.replace(cache_path + '.tmp', cache_path)
        except OSError:
            pass
    stale = [f'{ALLOWLIST}:{n}: {u} no longer uses {s}: remove the entry'
             for (u, s), n in allowed.items() if (u, s) not in used and u.split('/')[0] in units]
    # A library or program not built in this tree is not read (a partial
    # build); its entries are checked where it is built.
    if bad:
        print('\n'.join(bad))
        door = sum(1 for b in bad if b.endswith(('outside the cell door', 'in the program')))
        if len(bad) > door:
            print(f'{len(bad) - door} call(s) that reach a file by name outside the platform door '
                  f'(go through src/platform/file_access.h, or list library | symbol | reason in {ALLOWLIST})',
                  file=sys.stderr)
        if door:
            print(f'{door} call(s) that read a workbook cell outside the cell door (read through the column '
                  f'tables of office/sheet_columns.h, or list library/object.o | {DOOR_RULE} | reason in {ALLOWLIST})',
                  file=sys.stderr)
    if strict_stale and stale:
        print('\n'.join(stale))
    if bad or (strict_stale and stale):
        return 1
    print(f'file symbols: {len(units)} libraries and programs reach files only through the platform door '
          f'and read workbook cells only through the cell door, or as listed with their reason')
    return 0


sys.exit(main(sys.argv[1:]))
PY
