#!/usr/bin/env bash
# Fails where an object linked into the program, a tool, the simulated
# firmware or any other program or plug-in the project builds (not a test or
# benchmark executable) calls, by itself instead of through the platform's
# doors (src/platform/):
#   - a function that opens, creates, replaces, moves or removes a file, runs
#     another program or reaches the system by number (popen, QProcess::start,
#     fork, dlsym, syscall, chmod, QPrinter::setOutputFileName, ...);
#   - a function that takes a number from text (QString::toInt and its kin,
#     QVariant::toInt outside window code, strto*, wcsto*, sscanf, a stream's
#     >> into a number, from_chars, ...), or turns a QVariant into a number
#     (value<T>, qvariant_cast<T>: inlined, they leave the conversion and
#     the number's metatype, whatever the source calls T);
#   - a reader of a workbook's cells outside the cell door (the objects of
#     src/office/workbook_reader.cpp and src/office/sheet_columns.cpp).
# It reads what the build links from the build itself (build.ninja): every
# program and plug-in, every library they link, wherever it is defined and
# however it is named, and every object by its own name; an archive or
# object linked from outside the build that is not a system library fails,
# also when a link option hands it over (-Wl,…, -Xlinker, -L a folder). A
# program is left unread only when it is a test (it links the test framework
# and CTest runs it), a benchmark or a fuzz harness, each of its own folder;
# one that compiles a source of tests/, bench/ or fuzz/ fails. The door is
# the files of src/platform/, not whatever else its library compiles.
# The undefined symbols of the objects (nm) are what they call, so no spelling
# of the call in the source gets past it.
#
# An object may be allowed one symbol (or one rule) in
# scripts/file-symbol-allowlist.txt, at as many places as it counts:
#   target/source.o | symbol as nm -C prints it | uses | reason of some words
# e.g. "movra_link/src/link/serial_port.cpp.o | open | 1 | ..." (the symbol
# "number" allows that object every parser of numbers); the places are the
# source lines its debug information gives each call (a use more fails,
# naming them). The file named
# is compiled alone (CMakeLists.txt reads the list), so its object is its own;
# an entry no object needs any more fails. A number taken in a file with a
# listed number line in the source check's list
# (scripts/file-access-allowlist.txt) is left to that check, line by line, in
# the ways those lines take one and on those lines only (a parse of another
# kind, or one on another line, still fails); that file is compiled alone too, so no other file's number passes
# under its name. A unity batch that holds a file either list names fails.
#
#   scripts/check-file-symbols.sh [BUILD_DIR]     (default: $MOVRA_BUILD_DIR or build)
#   scripts/check-file-symbols.sh --only FILE...  (those archives or objects alone, no allowlist)
#
# With no built tree there is nothing to read: it says so and fails (build
# first).
. "$(dirname "${BASH_SOURCE[0]}")/help.sh"
set -euo pipefail
cd "$(dirname "$0")/.."
MOVRA_SCRIPTS=$PWD/scripts exec "$MOVRA_PYTHON" - "$@" <<'PY'
import json, os, re, subprocess, sys
sys.path.insert(0, os.environ['MOVRA_SCRIPTS'])
from allowlist import read_allowlist, number_lines, symbol_files
from build_graph import Graph, SYSTEM

# Another list for the check's own test.
ALLOWLIST = os.environ.get('MOVRA_FILE_SYMBOL_ALLOWLIST', 'scripts/file-symbol-allowlist.txt')
SOURCE_ALLOWLIST = os.environ.get('MOVRA_FILE_ACCESS_ALLOWLIST', 'scripts/file-access-allowlist.txt')

# Functions that reach a file by name, demangled as nm -C prints them. Plain C
# names match whole (with or without a version suffix); the others by prefix
# up to the argument list, so every overload is one rule.
C_NAMES = {
    'open', 'open64', 'openat', 'openat64', '__open_2', '__open64_2', '__openat_2', '__openat64_2',
    'fopen', 'fopen64', 'freopen', 'freopen64', 'creat', 'creat64', 'fdopen',
    'truncate', 'truncate64', 'rename', 'renameat', 'renameat2', 'unlink', 'unlinkat',
    'remove', 'mkfifo', 'mkfifoat', 'mknod', 'mknodat', 'link', 'linkat', 'symlink',
    'symlinkat', 'mkdir', 'mkdirat', 'rmdir', 'dlopen', 'dlmopen', 'mkstemp', 'mkstemps',
    'mkostemp', 'mkostemps', 'mkstemp64', 'mkostemp64', 'tmpfile', 'tmpfile64', 'mkdtemp', 'tmpnam', 'tempnam',
    'chmod', 'fchmodat', 'lchmod', 'chown', 'lchown', 'fchownat', 'utime', 'utimes', 'lutimes', 'utimensat',
    'futimesat', 'name_to_handle_at', 'open_by_handle_at',
    # Another program, or the system by number, reaches any file.
    'popen', 'system', 'fork', 'vfork', 'execv', 'execve', 'execvp', 'execvpe', 'execl', 'execle', 'execlp',
    'fexecve', 'execveat', 'posix_spawn', 'posix_spawnp', 'syscall', 'dlsym', 'dlvsym', 'clone', 'clone3',
    '_Fork', '__fork', '__clone', '__clone2', 'wordexp',
    # A name in the shared-memory folder is a file too, and so is the path a
    # local socket is bound to (any bind: the family is a value, no symbol).
    'shm_open', 'shm_unlink', 'sem_open', 'sem_unlink', 'mq_open', 'mq_unlink', 'bind', 'memfd_create',
    # glibc's other exported names for the same calls (the same address in
    # libc.so), and its file and process calls of other kinds.
    '__open', '__open64', '_IO_fopen', '_IO_fdopen', '_IO_popen', '_IO_file_fopen', '_IO_file_open',
    '_IO_proc_open', '__libc_system', '__libc_fork', '__vfork', 'mkstemps64', 'mkostemps64', '__xmknod',
    '__xmknodat', 'updwtmp', 'logwtmp', 'utmpname', 'setmntent', 'setxattr', 'lsetxattr', 'removexattr',
    'lremovexattr', 'forkpty', 'daemon', 'rexec', 'rexec_af', 'rcmd', 'rcmd_af', 'chroot', 'acct', 'mount',
    'umount', 'umount2', 'swapon', 'swapoff', 'posix_spawn_file_actions_addopen',
    'zip_open', 'zip_source_file', 'zip_source_file_create', 'zip_source_filep',
    'workbook_new', 'workbook_new_opt', 'freexl_open', 'freexl_open_info', 'gsf_input_stdio_new',
}
CXX_PATTERNS = [re.compile(p) for p in (
    r'^((VTT|vtable|construction vtable) for )?std::basic_(i|o|)fstream<',
    r'^std::basic_filebuf<.*>::open\(',
    # What a stream of its own traits leaves: the whole stream is compiled
    # into the object, but for libstdc++'s file underneath.
    r'^std::__basic_file<.*>::open\(',
    r'^std::(experimental::)?filesystem::(v1::)?(__cxx11::)?(remove|remove_all|rename|copy|copy_file|copy_symlink|create_directory|'
    r'create_directories|create_hard_link|create_symlink|create_directory_symlink|resize_file|permissions|'
    r'last_write_time)\(',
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
    r'^QPicture::(save|load)\(',
    r'^QImageWriter::',
    r'^QTextDocumentWriter::',
    r'^QPrinter::setOutputFileName\(',
    r'^QSettings::QSettings\(',
    r'^QPdfWriter::QPdfWriter\(',
    r'^QProcess::(setStandard(Input|Output|Error)File|start|startDetached|execute|startCommand|open)\(',
    r'^QLibrary::',
    r'^QPluginLoader::',
    r'^pugi::xml_document::(load_file|save_file)\(',
    # Qt classes that read or write a file by its name, or hand a name or an
    # address to something that does (a file: address too).
    r'^QImage::(load\(|QImage\((QString const&|char const\*, char const\*))',
    r'^QPixmap::(load\(|QPixmap\(QString const&)',
    r'^QBitmap::(fromFile\(|QBitmap\(QString const&)',
    r'^QIcon::(QIcon\(QString const&|addFile\()',
    r'^QImageReader::',
    r'^QMovie::(QMovie\(QString const&|setFileName\()',
    r'^QTranslator::load\(',
    r'^QResource::(registerResource|unregisterResource)\(',
    r'^QFileDialog::(saveFileContent|getOpenFileContent)\(',
    r'^QFileSystemModel::',
    r'^QLocalServer::(removeServer|listen)\(',
    r'^QNetworkDiskCache::',
    r'^QNetworkAccessManager::(get|put|post|head|sendCustomRequest|deleteResource|createRequest)\(',
    # A name in the shared-memory folder, made by Qt inside QtCore.
    r'^QSharedMemory::',
    r'^QSystemSemaphore::',
    # GLib's, GIO's and libgsf's own calls of files and programs by name.
    r'^g_(unlink|remove|rename|mkdir|mkdir_with_parents|rmdir|creat|open|fopen|freopen|chmod|utime|'
    r'file_set_contents|file_set_contents_full|mkstemp|mkstemp_full|mkdtemp|mkdtemp_full|file_open_tmp|'
    r'dir_make_tmp|spawn\w*|subprocess\w*|file_new_for_path|file_new_for_uri|file_new_for_commandline_arg\w*|'
    r'file_new_tmp\w*|file_parse_name|key_file_save_to_file|module_open\w*|app_info_launch\w*|'
    r'app_info_create_from_commandline)(@|$)',
    r'^gsf_(input|output|infile|outfile)_(stdio|gio|mmap)_new\w*(@|$)',
    r'^gsf_input_gio_new_for_(path|uri)(@|$)',
    r'^QDesktopServices::openUrl\(',
    r'^QFontDatabase::addApplicationFont\(',
    r'^QSvgRenderer::(load\(QString const&|QSvgRenderer\(QString const&)',
    # A process made at all: started through QIODevice::open (a virtual
    # call, which names no symbol) it runs what setProgram named.
    r'^QProcess::(QProcess|setProgram|setArguments)\(',
)]

# Functions that take a number from text: the platform's doors
# (platform/strict_field.h) name the file and place of a bad one.
NUMBER_C = {
    'atoi', 'atol', 'atoll', 'atof', 'atoq',
    'strtol', 'strtoul', 'strtoll', 'strtoull', 'strtoq', 'strtouq', 'strtod', 'strtof', 'strtold',
    'strtoimax', 'strtoumax', 'strtol_l', 'strtoul_l', 'strtoll_l', 'strtoull_l', 'strtod_l', 'strtof_l',
    'strtold_l', '__strtol_internal', '__strtoul_internal', '__strtoll_internal', '__strtoull_internal',
    '__strtod_internal', '__strtof_internal', '__strtold_internal',
    '__isoc23_strtol', '__isoc23_strtoul', '__isoc23_strtoll', '__isoc23_strtoull', '__isoc23_strtoimax',
    '__isoc23_strtoumax',
    'wcstol', 'wcstoul', 'wcstoll', 'wcstoull', 'wcstoq', 'wcstouq', 'wcstod', 'wcstof', 'wcstold',
    'wcstoimax', 'wcstoumax', '__isoc23_wcstol', '__isoc23_wcstoul', '__isoc23_wcstoll', '__isoc23_wcstoull',
    'sscanf', 'vsscanf', 'fscanf', 'vfscanf', 'scanf', 'vscanf', 'swscanf', 'vswscanf', 'fwscanf', 'wscanf',
    '__isoc99_sscanf', '__isoc99_vsscanf', '__isoc99_fscanf', '__isoc99_vfscanf', '__isoc99_scanf',
    '__isoc99_vscanf', '__isoc99_swscanf', '__isoc99_vswscanf', '__isoc99_fwscanf', '__isoc99_wscanf',
    '__isoc23_sscanf', '__isoc23_vsscanf', '__isoc23_fscanf', '__isoc23_scanf', '__isoc23_swscanf',
    # glibc's other exported names for the same parsers.
    '_IO_sscanf', '_IO_vfscanf', '__vfscanf', '__vsscanf',
}
NUMBER_TYPES = (r'(short|unsigned short|int|unsigned int|long|unsigned long|long long|unsigned long long|'
                r'float|double|long double|bool)')
NUMBER_PATTERNS = [re.compile(p) for p in (
    r'^Q(String|ByteArray|StringView|Latin1String|Utf8StringView|AnyStringView|ByteArrayView|Locale)::'
    r'(to(U?Int|U?Long|U?LongLong|U?Short|Double|Float)|toIntegral_helper|toUnsignedIntegral_helper)\(',
    r'^QJsonValue(Ref|ConstRef)?::to(Int|Integer|Double)\(',
    r'^QCborValue(Ref|ConstRef)?::to(Integer|Double)\(',
    r'^QTextStream::operator>>\(' + NUMBER_TYPES + r'&\)',
    r'^std::(w?istream|basic_istream<[^>]*>)::operator>>\(' + NUMBER_TYPES + r'&\)',
    r'^(std::(w?istream|basic_istream<[^>]*>)& )?std::(w?istream|basic_istream<[^>]*>)::_M_extract<',
    r'^std::num_get<',
    r'^std::from_chars\(',
    r'^std::(__cxx11::)?sto(i|l|ll|ul|ull|f|d|ld)\(',
    r'^__gnu_cxx::__stoa<',
    # Qt's own parsers, exported by QtCore (declared by hand, they are called all the same).
    r'^q(str|strn)to(d|ll|ull|f)\(',
    r'^(QLocaleData|QLocalePrivate)::',
    r'^qt_asciiToDouble\(',
    # A facet of its own traits is compiled into the object: what is left is
    # the table of digits only num_get reads.
    r'^std::__num_base::_S_atoms_in',
    r'^std::__convert_to_v<',
    # Versions, dates and times read from text, and GLib's parsers.
    r'^QVersionNumber::fromString\(',
    r'^Q(Date|Time|DateTime)::fromString\(',
    r'^QLocale::to(Date|Time|DateTime)\(',
    r'^g_(ascii_)?strto(d|ll|ull)(@|$)',
    r'^g_ascii_string_to_(un)?signed(@|$)',
)]
# A QVariant a window stored itself (an item's data role, a property) and
# takes back: its own state, not text. Headless code has no such state.
VARIANT_NUMBER = re.compile(r'^QVariant::to(U?Int|U?LongLong|Double|Float|Real)\(')
# value<T> and qvariant_cast<T> are inlined templates: what they leave is a
# call of the conversion and the address of T's metatype. An object with both,
# for a number T, turns a QVariant (a text too) into a number, however the
# source spells T (an alias, a template's or a macro's parameter).
VARIANT_CONVERT = re.compile(r'^Q(MetaType|Variant)::convert\(')
NUMBER_METATYPE = re.compile(r'^QtPrivate::QMetaTypeInterfaceWrapper<(?P<type>(signed |unsigned )?char|short|'
                             r'unsigned short|int|unsigned int|long|unsigned long|long long|unsigned long long|'
                             r'float|double|long double)>::metaType$')


def file_symbol(name):
    base = name.split('@', 1)[0]
    if base in C_NAMES:
        return True
    return any(p.search(name) for p in CXX_PATTERNS)


# Every C parser of the strto and wcsto families (strtof64, strtod_l,
# __strtol_internal, __isoc23_strtol, ...), not strtok or wcstombs.
NUMBER_C_FAMILY = re.compile(r'^(__isoc\d+_|__)?(strto|wcsto)(l|ul|ll|ull|q|uq|d|f|ld|imax|umax|f(16|32|64|128)x?|bf16)'
                             r'(_l|_internal)?$')


def number_c(base):
    return base in NUMBER_C or bool(NUMBER_C_FAMILY.match(base))


def number_symbol(name):
    base = name.split('@', 1)[0]
    if number_c(base):
        return True
    return any(p.search(name) for p in NUMBER_PATTERNS) or bool(VARIANT_NUMBER.search(name))


# The workbook cell door: what hands out a cell of a sheet, and the objects
# that may call it (named by their source). A test's own declared book is
# never made by the program, so it has no door object.
DOOR_PATTERNS = [re.compile(p) for p in (
    r'^movra::SheetBlock::(cell|text|isEmpty|mergedAway|cells|takeCells)\(',
    r'^movra::readCellField\(',
    r'^movra::readFirstSheet\(',
    r'^movra::DeclaredBookForTest::',
)]
DOOR_OBJECTS = {'movra_office/src/office/workbook_reader.cpp.o', 'movra_office/src/office/sheet_columns.cpp.o'}
DOOR_RULE = 'cell door'
NUMBER_RULE = 'number'
# The platform's own files are the door of files and numbers (by their path:
# another file added to the platform's library is read like any other).
PLATFORM_DIR = 'src/platform/'


def door_symbol(name):
    return any(p.search(name) for p in DOOR_PATTERNS)


def read_symbol(name):
    return (file_symbol(name) or door_symbol(name) or number_symbol(name) or bool(VARIANT_CONVERT.search(name))
            or bool(NUMBER_METATYPE.search(name)))


def listed_way(sym, lines):
    """True when one of a file's listed lines (the source check's list) takes
    a number the way the symbol does: the listed lines account for the
    object's numbers only in their own ways, so a parse of another kind hidden
    in the file still fails."""
    text = '\n'.join(lines)
    has = lambda rx: re.search(rx, text) is not None
    m = re.match(r'^Q[\w:]*::(to\w+)\(', sym)
    if m:
        if m.group(1) in ('toIntegral_helper', 'toUnsignedIntegral_helper'):
            return has(r'\bto(U?Int|U?Short|U?Long|U?LongLong)\b')
        return has(r'\b' + m.group(1) + r'\b')
    if ' into ' in sym:
        return has(r'\bvalue\s*<|\bqvariant_cast\b|\bconvert\b')
    base = sym.split('@', 1)[0]
    if 'scanf' in base:
        return has(r'scanf\b')
    if number_c(base) or re.match(r'^(std::(__cxx11::)?sto\w+\(|__gnu_cxx::__stoa<)', sym):
        return has(r'(?<![\w])(ato\w+|strto\w+|wcsto\w+|sto(i|l|ll|ul|ull|f|d|ld))\b')
    if sym.startswith('std::from_chars('):
        return has(r'\bfrom_chars\b')
    if re.search(r'operator>>|_M_extract<|^std::num_get<', sym):
        return has(r'stream\b|\bQTextStream\b|\bw?cin\b')
    return False


def variant_numbers(syms, headless=True):
    """The symbols of one object as the rules read them: a conversion and a
    number's metatype together are one number taken (named "<conversion>
    into <type>"). Outside window code a conversion alone is one too (the
    type may be a value the object makes, QMetaType(QMetaType::Int)); in a
    window it is its own stored value."""
    converts = [s for s in syms if VARIANT_CONVERT.search(s)]
    types = [m.group('type') for s in syms for m in [NUMBER_METATYPE.search(s)] if m]
    out = [s for s in syms if not VARIANT_CONVERT.search(s) and not NUMBER_METATYPE.search(s)]
    if headless and converts and not types:
        return out + converts[:1]
    return out + [f'{c} into {t}' for c in converts[:1] for t in types]


RULES = ' '.join(sorted(C_NAMES | NUMBER_C)) + ' ' + ' '.join(
    p.pattern for p in CXX_PATTERNS + DOOR_PATTERNS + NUMBER_PATTERNS + [VARIANT_NUMBER, VARIANT_CONVERT, NUMBER_METATYPE, NUMBER_C_FAMILY])
# What the objects are read for (nm's undefined and weak lines), with the
# rules: a cache read under other rules is read again.
RULES += ' nm:Uwv headless-convert'
_cache = {}


def undefined(paths):
    """{path: [(member, symbol)]} of every undefined symbol of archives, objects or shared libraries."""
    out = {p: [] for p in paths}
    if not paths:
        return out
    shared = [p for p in paths if p.endswith('.so') or '.so.' in os.path.basename(p)]
    for group, extra in ((shared, ['-D']), ([p for p in paths if p not in shared], [])):
        for i in range(0, len(group), 200):
            chunk = group[i:i + 200]
            res = subprocess.run(['nm', '-C', '-u', '-A'] + extra + chunk, capture_output=True, text=True)
            if res.returncode != 0:
                raise SystemExit(f'file symbols: nm failed: {res.stderr.strip()}')
            for line in res.stdout.splitlines():
                # "lib.a:obj.o:                 U symbol" or "obj.o:                 U symbol"
                # U, and a weak reference (w, v): bound to the library's
                # call at run time all the same.
                m = re.match(r'^(.*?):\s+[Uwv] (.*)$', line)
                if not m:
                    continue
                where, sym = m.group(1), m.group(2).strip()
                for p in chunk:
                    if where == p or where.startswith(p + ':'):
                        member = where[len(p) + 1:] if where != p else os.path.basename(p)
                        out[p].append((os.path.basename(member), sym))
                        break
    return out


def read_symbols(paths):
    """{path: [(member, symbol)]} of the symbols the rules pick, each file read
    again only when it changed since the last run."""
    res, todo = {}, []
    for p in paths:
        st = os.stat(p)
        stamp = [st.st_mtime_ns, st.st_size]
        hit = _cache.get(p)
        if hit and hit['stamp'] == stamp:
            hit['used'] = True
            res[p] = [tuple(x) for x in hit['syms']]
        else:
            todo.append((p, stamp))
    fresh = undefined([p for p, _ in todo])
    for p, stamp in todo:
        syms = sorted({(o, s) for o, s in fresh[p] if read_symbol(s)})
        _cache[p] = {'stamp': stamp, 'syms': syms, 'used': True}
        res[p] = syms
    return res


def call_sites(path, source_dir, want):
    """{symbol: [site]} of the calls of the symbols `want` picks in one object,
    a site the frames of its source (file relative to the source tree, line),
    innermost first, as the object's debug information tells them (an inlined
    call keeps the line that made it); an address taken into a table of data is
    the site [(table section, offset)]; without debug information a call is its
    own place [(section, offset)]."""
    res = subprocess.run(['readelf', '-rW', '-C', path], capture_output=True, text=True)
    if res.returncode != 0:
        raise SystemExit(f'file symbols: readelf failed on {path}: {res.stderr.strip()}')
    sections, cur = {}, None
    for line in res.stdout.splitlines():
        m = re.match(r"^Relocation section '\.rela?(\.[^']*)'", line)
        if m:
            cur = m.group(1)
            continue
        if cur is None or cur.startswith(('.debug', '.eh_frame', '.gcc_except_table')):
            continue
        f = line.split(None, 4)
        if len(f) < 5 or not re.match(r'^[0-9a-f]+$', f[0]):
            continue
        sym = re.sub(r'\s[+-]\s[0-9a-f]+$', '', f[4]).strip()
        if want(sym):
            sections.setdefault(cur, []).append((f[0], sym))
    out = {}
    for sec, hits in sections.items():
        if not sec.startswith('.text'):
            for off, sym in hits:
                out.setdefault(sym, []).append([[sec, int(off, 16)]])
            continue
        a2l = subprocess.run(['addr2line', '-e', path, '-j', sec, '-i', '-a'] + ['0x' + o for o, _ in hits],
                             capture_output=True, text=True)
        chains, chain = [], None
        for line in a2l.stdout.splitlines():
            if re.match(r'^0x[0-9a-f]+$', line):
                chain = []
                chains.append(chain)
            elif chain is not None:
                m = re.match(r'^(.*):(\d+)', line)
                if m and m.group(1) != '??' and m.group(2) != '0':
                    chain.append([in_source_tree(m.group(1), source_dir), int(m.group(2))])
        for k, (off, sym) in enumerate(hits):
            frames = chains[k] if k < len(chains) and chains[k] else [[sec, int(off, 16)]]
            out.setdefault(sym, []).append(frames)
    return out


_in_tree = {}


def in_source_tree(path, source_dir):
    """A file the debug information names, relative to the source tree: an
    object a compiler cache compiled in another checkout of the same sources
    names that checkout's files, which stand here under the same path."""
    key = (path, source_dir)
    if key not in _in_tree:
        f = os.path.normpath(path)
        out = f
        if source_dir and f.startswith(source_dir.rstrip('/') + '/'):
            out = os.path.relpath(f, source_dir)
        elif source_dir and os.path.isabs(f):
            parts = f.strip('/').split('/')
            for k in range(1, len(parts)):
                rel = '/'.join(parts[k:])
                if os.path.isfile(os.path.join(source_dir, rel)):
                    out = rel
                    break
        _in_tree[key] = out
    return _in_tree[key]


def site_place(frames, own):
    """Where a call is made, as its object's source shows it: the innermost
    frame in the object's own source file (the line that spells the call,
    inside any helper inlined into another), else the outermost; with the
    frames of its own source it is inlined into (a helper inlined into two
    callers is two places, though one line spells its call)."""
    mine = [k for k, f in enumerate(frames) if f[0] == own]
    k = mine[0] if mine else len(frames) - 1
    via = ''.join(f' (inlined at {f[0]}:{f[1]})' for f in frames[k + 1:] if f[0] == own)
    return (frames[k][0], frames[k][1], via)


_source_lines = {}


def without_comment(line):
    """A line of code without its // comment (a "//" inside a literal is no comment)."""
    quote, i = None, 0
    while i < len(line):
        c = line[i]
        if quote:
            if c == '\\':
                i += 1
            elif c == quote:
                quote = None
        elif c in '"\'':
            quote = c
        elif line.startswith('//', i):
            return line[:i]
        i += 1
    return line


def listed_statement(file, line, texts, source_dir):
    """True when the line is one of the file's listed lines, or continues a
    statement one of them begins (a call split over lines)."""
    if file not in _source_lines:
        try:
            with open(os.path.join(source_dir or '.', file), encoding='utf-8', errors='replace') as f:
                _source_lines[file] = [without_comment(l).strip() for l in f.read().split('\n')]
        except OSError:
            _source_lines[file] = []
    lines, wanted = _source_lines[file], set(texts)
    k = line - 1
    for back in range(6):
        if k - back < 0 or k - back >= len(lines):
            return False
        text = lines[k - back]
        if back and text.endswith((';', '{', '}')):
            return False
        if text in wanted:
            return True
    return False


TEST_FRAMEWORK = re.compile(r'(^|/)lib(gtest|gtest_main|gmock|gmock_main)\.(a|so)(\.[0-9.]+)?$|^-l(gtest|gmock)')
BENCH_FRAMEWORK = re.compile(r'(^|/)libbenchmark(_main)?\.(a|so)(\.[0-9.]+)?$|^-lbenchmark')


RENAMES = re.compile(r'^--?(wrap|defsym|just-symbols|script|default-script|dT)(=|$)|^-T')


def renaming_options(flags):
    """The options of a link that hand the linker a renaming of symbols
    (given to the linker through -Wl, or -Xlinker, or to the driver)."""
    out, i = [], 0
    while i < len(flags):
        f = flags[i]
        if f.startswith('-Wl,'):
            words = f[4:].split(',')
            out += [f'-Wl,{w}' + (f',{words[j + 1]}' if '=' not in w and j + 1 < len(words) else '')
                    for j, w in enumerate(words) if RENAMES.match(w)]
        elif f == '-Xlinker' and i + 1 < len(flags):
            if RENAMES.match(flags[i + 1]):
                out.append(f'-Xlinker {flags[i + 1]}')
            i += 1
        elif RENAMES.match(f):
            out.append(f)
        i += 1
    return out


def placed(graph):
    """(objects to read: {object path: (target, object name, sources)}, what cannot be placed,
    the roots read). A root is left unread only when it is what it says: a test
    links the test framework and CTest runs it; a benchmark links the
    benchmark library and a fuzz harness libFuzzer, each of its own folder
    alone. Any other program or plug-in is read, and one that compiles a
    source of the tests, benchmarks or fuzz harnesses fails."""
    in_dir = lambda src, dirs: bool(graph.source) and any(
        src.startswith(os.path.join(graph.source, d) + '/') for d in dirs)
    ctest = graph.ctest_programs()
    installed = graph.installed()

    def linked_words(out):
        """Every library the root links, through the libraries it links."""
        words, todo, seen = [], [out], set()
        while todo:
            link, key = graph.link_of(todo.pop())
            if not link or key in seen:
                continue
            seen.add(key)
            words += link[3] + [w for w in link[5] if w.startswith('-l')]
            todo += [f for f in link[3] if graph.link_of(f)[0]]
        return words

    roots, mixed = [], []
    for out, link in graph.links.items():
        if link[0] == 'static_library':
            continue
        srcs = graph.own_sources(link)
        words = linked_words(out)
        if (link[0] == 'executable' and graph._abs(out) in ctest and graph._abs(out) not in installed
                and any(TEST_FRAMEWORK.search(w) for w in words)):
            continue  # a test (one the build installs is a program, whatever else it is)
        if srcs and all(in_dir(s, ('bench',)) for s in srcs) and any(BENCH_FRAMEWORK.search(w) for w in words):
            continue  # a benchmark
        if srcs and all(in_dir(s, ('fuzz',)) for s in srcs) and any(
                w.startswith('-fsanitize=') and 'fuzzer' in w.split('=', 1)[1].split(',') for w in link[5]):
            continue  # a fuzz harness
        odd = sorted({graph.rel(s) for s in srcs if in_dir(s, ('tests', 'bench', 'fuzz'))})
        if odd:
            mixed.append(f'{link[1]}: compiles {", ".join(odd)}, a source of the tests, benchmarks or fuzz '
                         f'harnesses, into a program that is none of them (a test links the test framework and '
                         f'is run by CTest): the check reads it all the same; move the file out of that folder')
        roots.append(out)
    objects, unplaced, seen = {}, [], set()

    def walk(out, by):
        link, key = graph.link_of(out)
        if key in seen:
            return
        seen.add(key)
        for o in link[2]:
            if o in graph.objects:
                target, src = graph.objects[o]
                objects[o] = (target, graph.object_name(o),
                              graph.unity_sources(o) if graph.is_unity(o) else [graph.rel(src)])
            else:
                unplaced.append(f'{by}: links the object {graph.rel(o)}, which this build does not compile')
        for f in link[3]:
            sub, _ = graph.link_of(f)
            if sub:
                walk(f, by)
            elif os.path.isabs(f) and is_system(f) and not graph.in_trees(f):
                continue  # a library of the system
            else:
                unplaced.append(f'{by}: links {graph.rel(f)}, which this build does not make '
                                f'(build it from source here, as a library of CMakeLists.txt)')

    for r in sorted(roots):
        walk(r, graph.links[r][1])
        for d in graph.links[r][4]:
            if not (os.path.isabs(d) and is_system(d) and not graph.in_trees(d)):
                unplaced.append(f'{graph.links[r][1]}: searches {graph.rel(d)} for libraries (-L), which holds '
                                f'none this build makes')
    # A library asked for by name alone (-lNAME) is the one the linker finds
    # first: it must be a library of the system, wherever the link found it.
    for key in sorted(seen):
        link = graph.links.get(key)
        if not link:
            continue
        for name in graph.bare_libraries(link[5]):
            found = find_library(name, link[4])
            if found is None:
                unplaced.append(f'{link[1]}: links -l{name}, which no library folder of the system holds (found '
                                f'through LIBRARY_PATH or a folder of the build machine): name the library\'s '
                                f'target or its package')
            elif not is_system(found) or graph.in_trees(found):
                unplaced.append(f'{link[1]}: links -l{name}, which the linker finds as {graph.rel(found)}, a '
                                f'library this build does not make')
        # A link option that renames or defines symbols (--wrap=X makes a call
        # of __real_X one of X, --defsym gives a call another target, a linker
        # script may do both): no object then names what it calls.
        for opt in renaming_options(link[5]):
            unplaced.append(f'{link[1]}: links with {opt}, which renames or defines symbols, so the objects do not '
                            f'name what they call: remove the option')
    for target, rsp in graph.missing_rsp:
        unplaced.append(f'{target}: hands the linker the response file {rsp}, which cannot be read')
    # A program or object a custom command makes is made outside the build's
    # own compile and link rules: the check cannot tell what it calls.
    made = {os.path.realpath(graph._abs(o)) for o in graph.links}
    for outs, command in graph.custom:
        if COMPILES.search(command):
            unplaced.append(f'{", ".join(graph.rel(o) for o in outs)}: a custom command runs a compiler or '
                            f'linker ({command[:120]}{"…" if len(command) > 120 else ""}): build it with '
                            f'add_executable or add_library, so the check reads it')
            continue
        for o in outs:
            path = graph._abs(o.replace('${cmake_ninja_workdir}', ''))
            if os.path.realpath(path) in made or not os.path.isfile(path):
                continue
            try:
                with open(path, 'rb') as fh:
                    elf = fh.read(4) == b'\x7fELF'
            except OSError:
                elf = False
            if elf and not same_as_linked(path, made):
                unplaced.append(f'{graph.rel(path)}: a custom command makes this program or object, which no '
                                f'link of the build does: build it with add_executable or add_library, so the '
                                f'check reads it')
    return objects, sorted(set(unplaced)) + mixed, roots


# A custom command's words that run a compiler or linker.
COMPILES = re.compile(r'(^|[\s/;&|(])((\w+-)*(c\+\+|g\+\+|gcc|cc|clang|clang\+\+|ld|ld\.bfd|ld\.gold|ld\.lld|lld|'
                      r'collect2|as|cpp)(-\d+(\.\d+)*)?)(\s|$)')


def is_system(path):
    """A file or folder of the distribution's own libraries (/usr/local is the
    machine's, not the distribution's)."""
    return path.startswith(SYSTEM) and not path.startswith('/usr/local/')


def same_as_linked(path, made):
    """True when a file is a copy of one the build links."""
    import filecmp
    size = os.path.getsize(path)
    return any(os.path.isfile(m) and os.path.getsize(m) == size and filecmp.cmp(path, m, shallow=False)
               for m in made)


_library_dirs = None


def find_library(name, link_dirs):
    """The file the linker takes for -lNAME: the first folder of the link's
    -L folders, LIBRARY_PATH, the compiler's and the linker's own that holds
    libNAME.so or libNAME.a; None when none does."""
    global _library_dirs
    if _library_dirs is None:
        env = {k: v for k, v in os.environ.items() if k != 'LIBRARY_PATH'}
        dirs = [d for d in os.environ.get('LIBRARY_PATH', '').split(':') if d]
        for cmd, rx in ((['c++', '-print-search-dirs'], r'^libraries: =(.*)$'),
                        (['ld', '--verbose'], None)):
            try:
                text = subprocess.run(cmd, capture_output=True, text=True, env=env).stdout
            except OSError:
                continue
            if rx:
                for m in re.finditer(rx, text, re.M):
                    dirs += [d for d in m.group(1).split(':') if d]
            else:
                dirs += re.findall(r'SEARCH_DIR\("=?([^"]*)"\)', text)
        _library_dirs = [os.path.normpath(d) for d in dirs]
    for d in list(link_dirs) + _library_dirs:
        for f in (f'lib{name}.so', f'lib{name}.a'):
            p = os.path.join(d, f)
            if os.path.exists(p):
                return os.path.realpath(p)
    return None


def older_than_sources(build, graph, objects):
    """Why the build tree is older than its sources (empty when it is not):
    a folder the build globs that holds other files than it compiles, a
    CMakeLists.txt newer than the build file, an object ninja would compile
    again."""
    import tempfile
    out = []
    verify = os.path.join(build, 'CMakeFiles', 'VerifyGlobs.cmake')
    if os.path.isfile(verify):
        with open(verify, encoding='utf-8', errors='replace') as f:
            text = re.sub(r'file\(TOUCH_NOCREATE[^)]*\)', '', f.read())
        with tempfile.TemporaryDirectory() as tmp:
            script = os.path.join(tmp, 'verify.cmake')
            with open(script, 'w', encoding='utf-8') as f:
                f.write(text)
            res = subprocess.run(['cmake', '-P', script], capture_output=True, text=True, cwd=build)
        if 'GLOB mismatch' in res.stdout + res.stderr:
            out.append('a folder the build lists by pattern holds files it does not compile, or lost some')
    manifest = os.path.join(build, 'build.ninja')
    made = os.stat(manifest).st_mtime_ns
    try:
        with open(os.path.join(build, '.ninja_log'), encoding='utf-8', errors='replace') as f:
            for line in f:
                p = line.rstrip('\n').split('\t')
                if len(p) >= 4 and p[3] == 'build.ninja' and p[2].isdigit():
                    made = max(made, int(p[2]))
    except OSError:
        pass
    newer = [i for i in graph.manifest_inputs
             if not i.endswith('cmake.verify_globs') and os.path.exists(i) and os.stat(i).st_mtime_ns > made]
    if newer:
        out.append(f'{graph.rel(newer[0])} changed after the build file was made')
    # Ninja itself tells which objects it would compile again (dry run; the
    # build file is read through another name, so it is not made again).
    with tempfile.TemporaryDirectory() as tmp:
        wrapper = os.path.join(tmp, 'check.ninja')
        with open(wrapper, 'w', encoding='utf-8') as f:
            f.write('include build.ninja\n')
        res = subprocess.run(['ninja', '-C', build, '-f', wrapper, '-n', '-d', 'explain'] + objects,
                             capture_output=True, text=True)
    if res.returncode != 0:
        out.append(f'ninja cannot tell: {(res.stderr or res.stdout).strip()[:200]}')
    else:
        why = re.findall(r'ninja explain: output (\S+) older than most recent input (\S+)', res.stderr + res.stdout)
        runs = [l for l in res.stdout.splitlines() if re.match(r'^\[\d+/\d+\]', l)]
        if runs:
            first = f'{graph.rel(why[0][1])} is newer than {why[0][0]}' if why else runs[0]
            out.append(f'{len(runs)} step(s) to run, such as: {first}')
    return out


def main(argv):
    strict = argv[:1] != ['--only']
    if not strict:
        # Archives or objects alone: named by their file and member.
        paths = argv[1:]
        units = {}
        for p in paths:
            unit = re.sub(r'^lib(.*)\.a$', r'\1', os.path.basename(p))
            units[p] = unit
        syms = undefined(paths)
        found = []
        for p in paths:
            members = {}
            for member, sym in syms[p]:
                if read_symbol(sym):
                    members.setdefault(member, []).append(sym)
            for member, picked in members.items():
                for sym in variant_numbers(picked):
                    found.append((units[p], f'{units[p]}/{member}', sym, [member]))
        allowed, numbers_listed, unplaced, count, batched = {}, {}, [], len(paths), []
        sites_of, source_dir = {}, None
    else:
        build = argv[0] if argv else os.environ.get('MOVRA_BUILD_DIR', 'build')
        if not os.path.isfile(os.path.join(build, 'build.ninja')):
            print(f'file symbols: no built tree in {build}/, so nothing was read: build first '
                  f'(scripts/setup.sh, or cmake --build {build}), or name the build folder')
            return 1
        graph = Graph(build)
        sites_of, source_dir = {}, graph.source
        objects, unplaced, roots = placed(graph)
        missing = [o for o in objects if not os.path.isfile(os.path.join(build, o))]
        if missing:
            print(f'file symbols: {len(missing)} object(s) not built in {build}/ (such as {missing[0]}): '
                  f'build first (cmake --build {build})')
            return 1
        # What the sources are now, not what they were at the last build: the
        # check refuses a tree older than its sources (it does not build).
        old = older_than_sources(build, graph, sorted(objects))
        if old:
            print(f'file symbols: the build in {build}/ is older than its sources, so the check would read what '
                  f'they were, not what they are; refused, nothing was read ({"; ".join(old)}): build first '
                  f'(cmake --build {build})')
            return 1
        cache_path = os.path.join(build, 'file-symbols.cache.json')
        try:
            with open(cache_path, encoding='utf-8') as f:
                cached = json.load(f)
            if cached.get('rules') == RULES:
                _cache.update(cached.get('files', {}))
        except (OSError, ValueError, AttributeError):
            pass
        syms = read_symbols([os.path.join(build, o) for o in sorted(objects)])
        found = []
        for o, (target, name, sources) in sorted(objects.items()):
            for sym in variant_numbers([sym for _, sym in syms[os.path.join(build, o)]],
                                       headless=not target.endswith('_ui')):
                found.append((target, name, sym, sources))
        count = len(roots)
        entries, malformed = read_allowlist(ALLOWLIST, wide='reason')
        for n in malformed:
            print(f'{ALLOWLIST}:{n}: an entry is "target/source.o | symbol | uses | reason", each part given')
            return 1
        allowed = {}
        for n, parts in entries:
            m = re.match(r'^(\d+)\s+\|\s+(.*)$', parts[2])
            if not m or int(m.group(1)) < 1:
                print(f'{ALLOWLIST}:{n}: an entry names how many places of its object call the symbol, '
                      f'"target/source.o | symbol | uses | reason" (the check names them when they differ)')
                return 1
            parts = [parts[0], parts[1], m.group(2), int(m.group(1))]
            if not re.match(r'^[^/ ]+/.+\.o$', parts[0]):
                print(f'{ALLOWLIST}:{n}: an entry names one object, as "target/source.o" '
                      f'(such as movra_link/src/link/serial_port.cpp.o), not "{parts[0]}"')
                return 1
            if len(parts[2].split()) < 4:
                print(f'{ALLOWLIST}:{n}: the reason "{parts[2]}" says too little: say in a few words why '
                      f'this object may call it')
                return 1
            if (parts[0], parts[1]) in allowed:
                print(f'{ALLOWLIST}:{n}: {parts[0]} | {parts[1]} is listed twice')
                return 1
            allowed[(parts[0], parts[1])] = (n, parts[3])
        in_source = lambda p: p if os.path.isabs(p) else os.path.join(graph.source or '.', p)
        numbers_listed = number_lines(in_source(SOURCE_ALLOWLIST))
        # A file either list names is compiled alone (CMakeLists.txt reads
        # both lists): in a unity batch, the other files of the batch would
        # make their calls under its name. A build configured otherwise fails.
        alone = set(numbers_listed) | set(symbol_files(ALLOWLIST))
        batched = [f'{name}: a unity batch holds {", ".join(s for s in sources if s in alone)}, which a list '
                   f'names and the build must compile alone: configure the build again (cmake -S . -B {build})'
                   for _, (target, name, sources) in sorted(objects.items())
                   if (len(sources) > 1 or '/Unity/unity_' in name) and any(s in alone for s in sources)]
        # Where each call of a listed object is made (its debug information):
        # an entry allows as many places as it names, and a number taken in a
        # file with listed lines is taken on one of them.
        listed_objects = {o for o, _ in allowed}
        need = [(o, name, sources[0]) for o, (target, name, sources) in objects.items()
                if name in listed_objects or (len(sources) == 1 and '/Unity/unity_' not in name
                                              and sources[0] in numbers_listed)]

        def sites_for(item):
            o, name, source = item
            p = os.path.join(build, o)
            hit = _cache[p]
            if 'sites' not in hit:
                picked = {s for _, s in hit['syms']}
                hit['sites'] = call_sites(p, graph.source, lambda s: s in picked) if picked else {}
            return name, source, hit['sites']

        from concurrent.futures import ThreadPoolExecutor
        with ThreadPoolExecutor(4) as pool:
            for name, source, s in pool.map(sites_for, need):
                sites_of[name] = (source, s)
        try:
            keep = {k: {key: v[key] for key in ('stamp', 'syms', 'sites') if key in v}
                    for k, v in _cache.items() if v.get('used')}
            with open(cache_path + '.tmp', 'w', encoding='utf-8') as f:
                json.dump({'rules': RULES, 'files': keep}, f)
            os.replace(cache_path + '.tmp', cache_path)
        except OSError:
            pass

    bad, used = [], {}
    files = cells = numbers = 0

    def use(entry, sym):
        used.setdefault(entry, []).append(sym)

    def places(name, syms):
        """The distinct places of an object that call any of the symbols."""
        source, sites = sites_of.get(name, (None, {}))
        return sorted({site_place(frames, source) for s in syms for frames in sites.get(s, [])},
                      key=lambda x: (str(x[0]), x[1], x[2]))
    for target, name, sym, sources in found:
        base = sym.split('@', 1)[0]
        batch = len(sources) > 1 or '/Unity/unity_' in name
        where = (f'{name} (a unity batch of {", ".join(sources)}: list the file that calls it and it '
                 f'is compiled alone)' if batch else name)
        if door_symbol(sym):
            if name in DOOR_OBJECTS and 'DeclaredBookForTest' not in sym:
                continue
            if (name, DOOR_RULE) in allowed:
                use((name, DOOR_RULE), sym)
                continue
            what = ('declares a book for tests in the program' if 'DeclaredBookForTest' in sym
                    else 'reads a workbook cell outside the cell door')
            bad.append(f'{where}: {sym} {what}')
            cells += 1
            continue
        if sources and all(s.startswith(PLATFORM_DIR) for s in sources):
            continue  # the doors themselves: the files of src/platform/, whatever target compiles them
        if (number_symbol(sym) or VARIANT_CONVERT.search(sym)) and not file_symbol(sym):
            if (VARIANT_NUMBER.search(sym) or VARIANT_CONVERT.search(sym)) and target.endswith('_ui'):
                continue  # a window's own stored value
            key = base.split(' into ', 1)[0]
            if (name, key) in allowed or (name, NUMBER_RULE) in allowed:
                use((name, key) if (name, key) in allowed else (name, NUMBER_RULE), key)
                continue
            if not batch and sources[0] in numbers_listed:
                if listed_way(sym, numbers_listed[sources[0]]):
                    # Its lines are listed, one by one, in the source check's
                    # list: each call is made on one of them.
                    source, sites = sites_of.get(name, (None, {}))
                    off = sorted({site_place(frames, source) for frames in sites.get(key, [])
                                  if not any(f[0] in numbers_listed
                                             and listed_statement(f[0], f[1], numbers_listed[f[0]], source_dir)
                                             for f in frames)}, key=lambda x: (str(x[0]), x[1]))
                    if any(str(a).startswith('.') for a, _, _ in off):
                        bad.append(f'{where}: {base}: the object holds no line information, so the check cannot '
                                   f'tell which lines take numbers: build with debug information (RelWithDebInfo)')
                        numbers += 1
                    elif off:
                        bad.append(f'{where}: {base} takes a number at {", ".join(sorted({f"{a}:{b}" for a, b, _ in off}))}, '
                                   f'a line {SOURCE_ALLOWLIST} does not list for {sources[0]}')
                        numbers += 1
                    continue
                bad.append(f'{where}: {base} takes a number in a way none of the lines {SOURCE_ALLOWLIST} lists '
                           f'for {sources[0]} does')
                numbers += 1
                continue
            bad.append(f'{where}: {base} takes a number from text')
            numbers += 1
            continue
        if (name, base) in allowed:
            use((name, base), sym)
            continue
        bad.append(f'{where}: {base} reaches a file or another program')
        files += 1
    stale = [f'{ALLOWLIST}:{n}: {o} no longer calls {s} (or is no longer built in a program): remove the entry'
             for (o, s), (n, _) in allowed.items() if (o, s) not in used]
    # An entry allows the places it counts: one more is a use nobody listed.
    for (o, s), syms in sorted(used.items()):
        n, uses = allowed[(o, s)]
        at = places(o, syms)
        where = ', '.join(f'{a}:{b}{v}' for a, b, v in at)
        if len(at) > uses:
            bad.append(f'{o}: {s} is called at {len(at)} places ({where}); {ALLOWLIST}:{n} allows {uses}: '
                       f'each use needs its reason')
            files += 1
        elif len(at) < uses:
            stale.append(f'{ALLOWLIST}:{n}: {o} calls {s} at {len(at)} place(s) now ({where}), the entry says '
                         f'{uses}: update its count')
    if unplaced:
        print('\n'.join(unplaced))
        print(f'{len(unplaced)} archive(s) or object(s) linked from outside the build: the check cannot read '
              f'what they call', file=sys.stderr)
    if bad:
        print('\n'.join(bad))
        if files:
            print(f'{files} call(s) that reach a file or another program outside the platform door: go through '
                  f'src/platform/file_access.h (openUserFile, the save and remove doors), or, where no door '
                  f'fits, list "target/source.o | symbol | uses | reason" in {ALLOWLIST}', file=sys.stderr)
        if numbers:
            print(f'{numbers} number(s) taken from text outside the platform door: go through '
                  f'src/platform/strict_field.h; where no door fits, list the line in {SOURCE_ALLOWLIST} (the source '
                  f'check) with its reason, or, where the source shows no such line (a template, a macro), '
                  f'"target/source.o | {NUMBER_RULE} | uses | reason" in {ALLOWLIST}', file=sys.stderr)
        if cells:
            print(f'{cells} call(s) that read a workbook cell outside the cell door: read through the column '
                  f'tables of office/sheet_columns.h, or list "target/source.o | {DOOR_RULE} | uses | reason" in '
                  f'{ALLOWLIST}', file=sys.stderr)
    if stale:
        print('\n'.join(stale))
    if batched:
        print('\n'.join(batched))
    if bad or stale or unplaced or batched:
        return 1
    print(f'file symbols: {count} programs and plug-ins, {len(found) and len({f[1] for f in found})} objects '
          f'calling a checked symbol: every file, program and number goes through the platform door and every '
          f'workbook cell through the cell door, or as listed with its reason')
    return 0


sys.exit(main(sys.argv[1:]))
PY
