#!/usr/bin/env bash
# Fails, naming file and line, where code outside src/platform/ opens a file
# by itself instead of through the platform's door (platform/file_access.h,
# text_file.h, ini_file.h), in a way the built objects cannot tell (a QFile's
# open is one symbol for reading and writing: scripts/check-file-symbols.sh
# reads what the objects call); and where a number is taken from text outside
# platform/strict_field (toInt, toDouble, toReal, toInteger and their kin, as
# a member, through a pointer or a pointer to member; value<T>,
# qvariant_cast<T> and QMetaType's or QVariant's convert, unless T is plainly
# no number (a Qt class, bool, a pointer): an alias's or a template's T may
# be one; the C parsers strto*, wcsto*, ato*, *scanf, the C++ std::sto*,
# from_chars, by name wherever they stand; a string stream, std::cin or
# QTextStream; a macro naming a parser bare, a name pasted with ##;
# StrToIntDef and TryStrToInt), however the call is split over lines
# (scripts/source_rules.py). An integer from_chars is inlined whole and
# leaves no symbol: this check alone sees it; value<T> leaves a conversion
# and T's metatype, which the symbol check reads outside window code only. Reads every C and C++
# file git tracks (any extension a source, header or included file may have,
# .inl and module units too) but the tests, benchmarks and fuzz harnesses;
# every file the build (MOVRA_BUILD_DIR, else build/) compiles or forces in
# (-include), whatever its name, folder or whether git tracks it, and every
# header of the tree its objects read, one of tests/ too; and every file
# those include. Comments, raw strings and literals are read as the compiler
# reads them. A folder git ignores (a local .venv, out/) is no source.
#
# A line may stand in scripts/file-access-allowlist.txt, whole, with the
# reason it may do so in a few words; an entry allows one line (a second line
# alike needs an entry of its own), and an entry no line matches any more
# fails.
#
# MOVRA_CHECK_ROOT names another tree to read (the check's own test).
. "$(dirname "${BASH_SOURCE[0]}")/help.sh"
set -euo pipefail
MOVRA_SCRIPTS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export MOVRA_SCRIPTS
cd "${MOVRA_CHECK_ROOT:-$(dirname "$0")/..}"
exec "$MOVRA_PYTHON" - "$@" <<'PY'
import bisect, os, re, sys
sys.path.insert(0, os.environ['MOVRA_SCRIPTS'])
from allowlist import read_allowlist
from source_rules import NUMBER, PLATFORM_PARSER

NUMBER_OR_PLATFORM = re.compile(NUMBER.pattern + '|' + PLATFORM_PARSER.pattern, NUMBER.flags)

ALLOWLIST = 'scripts/file-access-allowlist.txt'
# The whole tree but the tests, the benchmarks' own programs and the fuzz
# harnesses (never part of the program) and build trees: a library in a new
# folder is read as well.
SKIP_DIRS = {'tests', 'bench', 'fuzz', 'examples', 'scripts'}
# Every extension a C or C++ file of the build may have, included files too
# (and any other file an #include names).
SOURCES = ('.cpp', '.h', '.c', '.cc', '.cxx', '.c++', '.cp', '.hpp', '.hh', '.hxx', '.h++', '.inl', '.ipp', '.tpp',
           '.txx', '.ixx', '.cppm', '.inc', '.def', '.tcc', '.ii', '.i', '.C', '.H', '.CPP', '.mpp', '.ccm', '.cxxm',
           '.c++m', '.CC', '.HPP', '.CXX', '.HXX', '.HH', '.IXX', '.TPP', '.INL')

# Patterns run over a file's code with comments removed, as one text: "\s*"
# between tokens spans line breaks, so a call split over lines matches as
# one; the line named is where the match starts.
rules = [
    ('opens a file for writing',
     re.compile(r'QIODevice(Base)?\s*::\s*(WriteOnly|ReadWrite|Append|Truncate|NewOnly|ExistingOnly)'
                r'|QFile(Device)?\s*::\s*(WriteOnly|ReadWrite|Append|Truncate|NewOnly)'
                r'|\bQSaveFile\b|\bstd\s*::\s*(o|)fstream\b|\b(basic_)?(o|io)fstream\b|\b(basic_)?filebuf\b|\b__basic_file\b'
                r'|\bstd\s*::\s*basic_fstream\b'
                r'|\b(fopen|fopen64|freopen|freopen64|fdopen|popen)\s*\([^;]*,\s*"[^"]*[wa+]|\bO_(WRONLY|RDWR|CREAT|TRUNC|APPEND)\b')),
    ('opens a file for reading',
     re.compile(r'QIODevice(Base)?\s*::\s*ReadOnly|QFile(Device)?\s*::\s*ReadOnly|\bstd\s*::\s*ifstream\b|\b(basic_)?ifstream\b'
                r'|\bfopen\s*\((?![^;]*,\s*"[^"]*[wa+])')),
    # (as scripts/source_rules.py reads it: the build compiles alone every
    # file whose listed lines match it)
    ('takes a number outside platform/strict_field', NUMBER_OR_PLATFORM),
    ('reads a stored value leniently outside window code',
     re.compile(r'\breadOwnStored(Integer|Bool)\s*\(')),
    # Inline assembly reaches the system by number (a syscall instruction)
    # and leaves no symbol for the symbol check to read.
    ('reaches the system through inline assembly',
     re.compile(r'(?<![\w])(asm|__asm__|__asm)\b\s*((volatile|__volatile__|inline|goto)\s*)*\(')),
]
exempt = {
    'opens a file for writing': lambda p: p.startswith('src/platform/'),
    'opens a file for reading': lambda p: p.startswith('src/platform/'),
    'takes a number outside platform/strict_field': lambda p: p.startswith('src/platform/strict_field.')
        or p.startswith('src/platform/delphi_numerics.'),
    'reads a stored value leniently outside window code': lambda p: '/ui/' in p,
    'reaches the system through inline assembly': lambda p: False,
}
# A file included by a name a macro makes: no reading of the tree can tell
# which file it is.
MACRO_INCLUDE = re.compile(r'^\s*#\s*(include|include_next|import)\b\s*(?!["<])\S')
INCLUDE = re.compile(r'^\s*#\s*(?:include|include_next|import)\s*["<]([^">]+)[">]')

# A value the program stored itself in a widget (a property, an item's data
# role) and takes back: a QVariant, not text from a file.
# Only a member call naming a role or a property by its name counts: a
# function of another kind that happens to be called data() does not.
own_variant = re.compile(r'(?:(?:(?:\.|->)\s*|\b)property\(\s*(?:"[^"]*"|k[A-Z]\w*)\s*\)'
                         r'|(?:\.|->)\s*data\((?:[^()]|\([^()]*\))*Role\b(?:[^()]|\([^()]*\))*\))'
                         r'\s*\.\s*to(?:Int|UInt|Double|LongLong|ULongLong|Bool)\(\s*\)')


def without_door_arguments(code):
    """The code with the arguments of each call of the door (openUserFile) left out:
    the mode given to the door is the door's business."""
    out, i = [], 0
    for m in re.finditer(r'\bopenUserFile\s*\(', code):
        if m.start() < i:
            continue
        out.append(code[i:m.end()])
        depth, j = 1, m.end()
        while j < len(code) and depth:
            depth += {'(': 1, ')': -1}.get(code[j], 0)
            j += 1
        out.append(' ' * (j - m.end() - 1) + ')')
        i = j
    out.append(code[i:])
    return ''.join(out)


# A raw string first (its text may hold "//", "/*" or quotes), then comments,
# string and character literals, each as the compiler reads them.
_comment_or_literal = re.compile(
    r'(?<![\w])(?:u8|u|U|L)?R"(?P<delim>[^()\\\s]{0,16})\(.*?\)(?P=delim)"'
    r'|//[^\n]*|/\*.*?(?:\*/|\Z)|"(?:\\.|[^"\\\n])*"?|(?<![\w])\'(?:\\.|[^\'\\\n])*\'?', re.S)


def without_literal_text(code):
    """The code with the text of each string and character literal blanked
    (its quotes and length kept)."""
    return re.sub(r'"(?:\\.|[^"\\\n])*"|(?<![\w])\'(?:\\.|[^\'\\\n])*\'',
                  lambda m: m.group(0)[0] + ' ' * (len(m.group(0)) - 2) + m.group(0)[-1], code)


def code_lines(text):
    """Each line without its comments (string literals kept; a block comment
    leaves its line breaks, so lines keep their numbers)."""
    def blank(m):
        t = m.group(0)
        if t.startswith('//'):
            return ''
        if t.startswith('/*'):
            return '\n' * t.count('\n')
        if m.group('delim') is not None:
            # A raw string's text is no code: kept as an empty literal, its lines kept.
            return '""' + '\n' * t.count('\n')
        return t
    return _comment_or_literal.sub(blank, text).split('\n')


# The code may hold " | " itself (flags): the first part is the path, the
# last the reason, the rest the line.
entries, malformed = read_allowlist(ALLOWLIST, wide='middle')
allowed = [(p[0], p[1], p[2], n) for n, p in entries]  # (path, whole line, reason, line number in the list)
bad = [f'{ALLOWLIST}:{n}: an entry is "path | the whole line | reason", each part given' for n in malformed]
bad += [f'{ALLOWLIST}:{n}: the reason "{r}" says too little: say in a few words why this line may do so'
        for p, code, r, n in allowed if len(r.split()) < 4]
used = set()

def git_files():
    """The files git tracks here, or None outside a git checkout."""
    import subprocess
    try:
        res = subprocess.run(['git', 'ls-files', '-z', '--cached'], capture_output=True)
    except OSError:
        return None
    if res.returncode != 0:
        return None
    return sorted({f for f in res.stdout.decode('utf-8', 'replace').split('\0') if f and os.path.isfile(f)})


def skipped(p):
    return p.split('/', 1)[0] in SKIP_DIRS


def build_tree(path, tracked):
    """True for a folder CMake configured as a build tree (its CMakeCache.txt
    names this very folder) that holds no file of the sources: a file named
    CMakeCache.txt alone makes no build tree."""
    cache = os.path.join(path, 'CMakeCache.txt')
    if not os.path.isfile(cache) or os.path.normpath(path) in tracked:
        return False
    try:
        with open(cache, encoding='utf-8', errors='replace') as f:
            m = re.search(r'^CMAKE_CACHEFILE_DIR:INTERNAL=(.*)$', f.read(), re.M)
    except OSError:
        return False
    return bool(m) and os.path.realpath(m.group(1).strip()) == os.path.realpath(path)


def walked_files():
    """Outside a git checkout: every file of the tree, hidden ones too, but
    git's own folder and the build trees."""
    out = []
    for dirpath, dirs, files in os.walk('.'):
        dirs[:] = sorted(d for d in dirs if d != '.git' and not build_tree(os.path.join(dirpath, d)[2:], set()))
        d = dirpath[2:] if dirpath.startswith('./') else ''
        out += [os.path.join(d, n).replace(os.sep, '/') if d else n for n in sorted(files)]
    return out


def build_named():
    """What the build (MOVRA_BUILD_DIR, else build/) compiles from the tree,
    whatever its extension or folder (a file given LANGUAGE CXX, a module
    unit), the files its compile options force in (-include, -imacros), and
    every header of the tree its objects read (ninja's record of each
    compile), for the objects that compile no test, benchmark or fuzz
    harness; paths relative to the tree. Nothing without a configured build."""
    import subprocess
    from build_graph import _statements, COMPILERS
    build = os.environ.get('MOVRA_BUILD_DIR', 'build')
    manifest = os.path.join(build, 'build.ninja')
    if not os.path.isfile(manifest):
        return set(), set()
    root, babs = os.path.realpath('.'), os.path.realpath(build)

    def in_tree(p, base):
        a = os.path.realpath(os.path.join(base, p))
        if a == babs or a.startswith(babs + '/') or not a.startswith(root + '/'):
            return None
        return os.path.relpath(a, root)
    compiled, forced, product = set(), set(), set()
    for outs, rule, explicit, implicit, var in _statements(manifest):
        if not (COMPILERS.match(rule) and outs and explicit):
            continue
        src = os.path.realpath(os.path.join(build, explicit[0]))
        real = [src]
        if src.startswith(babs + '/') and '/Unity/unity_' in src:
            try:
                with open(src, encoding='utf-8', errors='replace') as f:
                    real = [m.group(1) for m in re.finditer(r'^\s*#\s*include\s+"(.*)"', f.read(), re.M)]
            except OSError:
                pass
        rels = [in_tree(r, build) for r in real]
        if any(r and skipped(r) for r in rels):
            continue  # a test's, a benchmark's or a fuzz harness's own object
        product.add(outs[0])
        compiled |= {r for r in rels if r}
        words = var.get('FLAGS', '').split() + var.get('DEFINES', '').split() + var.get('INCLUDES', '').split()
        for k, w in enumerate(words):
            for opt in ('-include', '-imacros', '--include', '--imacros'):
                name = words[k + 1] if w == opt and k + 1 < len(words) else (
                    w[len(opt):].lstrip('=') if w.startswith(opt) and w != opt else None)
                if name:
                    r = in_tree(name, build)
                    if r:
                        forced.add(r)
    headers = set()
    res = subprocess.run(['ninja', '-C', build, '-t', 'deps'], capture_output=True, text=True)
    obj = None
    for line in res.stdout.splitlines():
        if line and not line.startswith(' '):
            obj = line.split(':', 1)[0] if line.split(':', 1)[0] in product else None
        elif obj and line.strip():
            r = in_tree(line.strip(), build)
            if r:
                headers.add(r)
    return compiled | forced, headers


def source_files():
    """The C and C++ files of the tree: the files git tracks (or, outside a
    checkout, every file but the build trees') with a source's or header's
    extension outside the tests, benchmarks and fuzz harnesses; every file the
    build compiles or forces in, and every header its objects read, wherever
    it stands and whatever it is called (an untracked file too, when the build
    names it); and every file one of them includes (a .def, a file without
    extension, a header of tests/ by its path). A file git ignores (a local
    .venv, out/, .cache/) and the build names not is no source."""
    tracked = git_files()
    every = tracked if tracked is not None else walked_files()
    named, headers = build_named()
    every = sorted(set(every) | {p for p in named | headers if os.path.isfile(p)})
    by_name = {}
    for p in every:
        if not skipped(p):
            by_name.setdefault(os.path.basename(p), []).append(p)
    present = set(every)
    todo = [p for p in every if (p.endswith(SOURCES) and not skipped(p)) or p in named or p in headers]
    chosen = set(todo)
    while todo:
        p = todo.pop()
        try:
            with open(p, encoding='utf-8', errors='replace') as f:
                text = f.read()
        except OSError:
            continue
        for line in text.split('\n'):
            m = INCLUDE.match(line)
            if not m:
                continue
            name = os.path.normpath(m.group(1)).replace(os.sep, '/')
            # By its path from the including file, wherever that leads in the tree.
            beside = os.path.normpath(os.path.join(os.path.dirname(p), name)).replace(os.sep, '/')
            found = [beside] if beside in present else []
            found += [q for q in by_name.get(os.path.basename(name), [])
                      if q == name or q.endswith('/' + name.lstrip('./'))]
            for q in found:
                if q not in chosen:
                    chosen.add(q)
                    todo.append(q)
    return sorted(chosen)


for _ in (0,):
    for path in source_files():
        for _ in (0,):
            with open(path, encoding='utf-8', errors='replace') as f:
                lines = code_lines(f.read())
            for n, l in enumerate(lines):
                if MACRO_INCLUDE.match(l):
                    bad.append(f'{path}:{n + 1}: includes a file a macro names, which the check cannot read: '
                               f'{l.strip()}')
            # The file as one text of code, each line's start noted.
            starts, joined = [], []
            pos = 0
            for l in lines:
                keep = '' if l.lstrip().startswith('#include') else l
                starts.append(pos)
                joined.append(keep)
                pos += len(keep) + 1
            text = '\n'.join(joined)
            door_free = without_door_arguments(text)
            # A number is read in code alone: a literal's text ("##", a
            # parser's name in a message) is none.
            variant_free = own_variant.sub(lambda m: ' ' * len(m.group(0)), without_literal_text(text))
            hits = {}
            for what, rx in rules:
                if exempt[what](path):
                    continue
                seen = variant_free if what.startswith('takes a number') else door_free
                for m in rx.finditer(seen):
                    n = bisect.bisect_right(starts, m.start()) - 1
                    hits.setdefault(n, []).append(what)
            for n in sorted(hits):
                whole = lines[n].strip()
                # An entry allows one line: a copy of a listed line in the
                # same file (or a parse split so that its tail reads like one)
                # is a second match, and needs an entry of its own.
                same = [i for i, (p, code, _, _) in enumerate(allowed) if p == path and code == whole]
                free = [i for i in same if i not in used]
                if free:
                    used.add(free[0])
                    continue
                whats = list(dict.fromkeys(hits[n]))
                if 'opens a file for writing' in whats and 'opens a file for reading' in whats:
                    whats.remove('opens a file for reading')
                for what in whats:
                    again = (f' (a second line like the one listed at {ALLOWLIST}:{allowed[same[0]][3]}: each '
                             f'entry allows one line)' if same else '')
                    bad.append(f'{path}:{n + 1}: {what}{again}: {whole}')

stale = [f'{ALLOWLIST}:{n}: no line of {p} is "{code}" any more: remove or update the entry'
         for i, (p, code, _, n) in enumerate(allowed) if i not in used]

if bad or stale:
    print('\n'.join(bad + stale))
    print(f'{len(bad)} file access(es) or number(s) outside the platform door, {len(stale)} stale entr(ies): '
          f'open files through src/platform/file_access.h (openUserFile and the save doors) and take numbers '
          f'through src/platform/strict_field.h; where no door fits, list "path | the whole line | reason in a '
          f'few words" in {ALLOWLIST}, one entry a line', file=sys.stderr)
    sys.exit(1)
print('file access: every file goes through the platform door or is listed with its reason')
PY
