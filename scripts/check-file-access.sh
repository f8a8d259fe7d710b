#!/usr/bin/env bash
# Fails, naming file and line, where code outside src/platform/ opens a file
# by itself instead of through the platform's door (platform/file_access.h,
# text_file.h, ini_file.h), in a way the built objects cannot tell (a QFile's
# open is one symbol for reading and writing: scripts/check-file-symbols.sh
# reads what the objects call); and where a number is taken from text outside
# platform/strict_field (toInt, toDouble and their kin, value<int>, the C and
# C++ parsers, StrToIntDef and TryStrToInt, a stream's >>), however the call
# is split over lines. Reads src/, tools/ and plugin/, every C and C++ source
# and header. A line may stand in scripts/file-access-allowlist.txt, whole,
# with the reason it may do so; an entry no line matches any more fails.
#
# MOVRA_CHECK_ROOT names another tree to read (the check's own test).
. "$(dirname "${BASH_SOURCE[0]}")/help.sh"
set -euo pipefail
MOVRA_SCRIPTS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export MOVRA_SCRIPTS
cd "${MOVRA_CHECK_ROOT:-$(dirname "$0")/..}"
exec python3 - "$@" <<'PY'
import bisect, os, re, sys
sys.path.insert(0, os.environ['MOVRA_SCRIPTS'])
from allowlist import read_allowlist

ALLOWLIST = 'scripts/file-access-allowlist.txt'
ROOTS = ('src', 'tools', 'plugin')
SOURCES = ('.cpp', '.h', '.c', '.cc', '.cxx', '.hpp', '.hh')

# Patterns run over a file's code with comments removed, as one text: "\s*"
# between tokens spans line breaks, so a call split over lines matches as
# one; the line named is where the match starts.
rules = [
    ('opens a file for writing',
     re.compile(r'QIODevice(Base)?\s*::\s*(WriteOnly|ReadWrite|Append|Truncate|NewOnly|ExistingOnly)'
                r'|QFile(Device)?\s*::\s*(WriteOnly|ReadWrite|Append|Truncate|NewOnly)'
                r'|\bQSaveFile\b|\bstd\s*::\s*(o|)fstream\b|\bofstream\b|\bfilebuf\b'
                r'|\bf?re?open\s*\([^;]*,\s*"[^"]*[wa+]|\bO_(WRONLY|RDWR|CREAT|TRUNC|APPEND)\b')),
    ('opens a file for reading',
     re.compile(r'QIODevice(Base)?\s*::\s*ReadOnly|QFile(Device)?\s*::\s*ReadOnly|\bstd\s*::\s*ifstream\b|\bifstream\b'
                r'|\bfopen\s*\(')),
    ('takes a number outside platform/strict_field',
     re.compile(r'\.\s*(toInt|toUInt|toDouble|toFloat|toLong|toULong|toLongLong|toULongLong|toShort|toUShort)\s*\('
                r'|\bvalue\s*<\s*(int|unsigned|long|short|double|float|qint\d+|quint\d+|std::u?int\d+_t|qlonglong|qulonglong)\b'
                r'|(?<![\w])(atoi|atol|atoll|atof|strtol|strtoul|strtoll|strtoull|strtod|strtof|strtold|strtoimax|strtoumax'
                r'|stoi|stol|stoll|stoul|stoull|stod|stof|stold|sscanf|fscanf|scanf|from_chars)\s*\('
                r'|\b(StrToIntDef|StrToInt64Def|StrToInt|StrToInt64|TryStrToInt|TryStrToInt64|StrToFloat|TryStrToFloat)\s*\('
                r'|\bQTextStream\b|\b(std\s*::\s*)?(i|)stringstream\b|\bstd\s*::\s*istream\b')),
    ('reads a stored value leniently outside window code',
     re.compile(r'\breadOwnStored(Integer|Bool)\s*\(')),
]
exempt = {
    'opens a file for writing': lambda p: p.startswith('src/platform/'),
    'opens a file for reading': lambda p: p.startswith('src/platform/'),
    'takes a number outside platform/strict_field': lambda p: p.startswith('src/platform/strict_field.')
        or p.startswith('src/platform/delphi_numerics.'),
    'reads a stored value leniently outside window code': lambda p: '/ui/' in p,
}

# A value the program stored itself in a widget (a property, an item's data
# role) and takes back: a QVariant, not text from a file.
own_variant = re.compile(r'\b(?:property|data)\((?:[^()]|\([^()]*\))*\)\s*\.\s*to\w+\(\s*\)')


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


_comment_or_literal = re.compile(r'//[^\n]*|/\*.*?(?:\*/|\Z)|"(?:\\.|[^"\\\n])*"?|\'(?:\\.|[^\'\\\n])*\'?', re.S)


def code_lines(text):
    """Each line without its comments (string literals kept; a block comment
    leaves its line breaks, so lines keep their numbers)."""
    def blank(m):
        t = m.group(0)
        if t.startswith('//'):
            return ''
        if t.startswith('/*'):
            return '\n' * t.count('\n')
        return t
    return _comment_or_literal.sub(blank, text).split('\n')


# The code may hold " | " itself (flags): the first part is the path, the
# last the reason, the rest the line.
entries, malformed = read_allowlist(ALLOWLIST, wide='middle')
allowed = [(p[0], p[1], p[2], n) for n, p in entries]  # (path, whole line, reason, line number in the list)
bad = [f'{ALLOWLIST}:{n}: an entry is "path | the whole line | reason", each part given' for n in malformed]
used = set()

for root in ROOTS:
    for dirpath, dirs, files in os.walk(root):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(SOURCES):
                continue
            path = os.path.join(dirpath, name).replace(os.sep, '/')
            with open(path, encoding='utf-8', errors='replace') as f:
                lines = code_lines(f.read())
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
            variant_free = own_variant.sub(lambda m: ' ' * len(m.group(0)), text)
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
                ok = [i for i, (p, code, _, _) in enumerate(allowed) if p == path and code == whole]
                if ok:
                    used.update(ok)
                    continue
                for what in dict.fromkeys(hits[n]):
                    bad.append(f'{path}:{n + 1}: {what}: {whole}')

stale = [f'{ALLOWLIST}:{n}: no line of {p} is "{code}" any more: remove or update the entry'
         for i, (p, code, _, n) in enumerate(allowed) if i not in used]

if bad or stale:
    print('\n'.join(bad + stale))
    print(f'{len(bad)} file access(es) or number(s) outside the platform door, {len(stale)} stale entr(ies) '
          f'(see {ALLOWLIST})', file=sys.stderr)
    sys.exit(1)
print('file access: every file goes through the platform door or is listed with its reason')
PY
