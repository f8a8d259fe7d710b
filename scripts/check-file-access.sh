#!/usr/bin/env bash
# Fails, naming file and line, where code outside src/platform/ opens a file
# by itself instead of through the platform's door (platform/file_access.h,
# text_file.h, ini_file.h): a file opened for writing (QFile or QSaveFile in a
# write mode, std::ofstream, fopen with "w"/"a"/"+", open() with O_WRONLY,
# O_RDWR or O_CREAT), a file replaced or removed by itself (rename, copy, a
# library creating it by name, remove, unlink) or one opened for reading (QFile in a read mode, std::ifstream,
# fopen with "r"); and where a number is taken from text outside
# platform/strict_field (toInt, toUInt, toDouble and their kin, atoi, strtol,
# stoi, sscanf, from_chars). A line may stand in scripts/file-access-allowlist.txt
# with the reason it may do so.
. "$(dirname "${BASH_SOURCE[0]}")/help.sh"
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 - "$@" <<'PY'
import os, re, sys

ALLOWLIST = 'scripts/file-access-allowlist.txt'
ROOTS = ('src', 'tools')

rules = [
    ('opens a file for writing',
     re.compile(r'QIODevice::(WriteOnly|ReadWrite|Append|Truncate)|\bQSaveFile\b(?!\.h>)|\bstd::(o|)fstream\b|\bofstream\b'
                r'|\bfopen\s*\([^;]*,\s*"[^"]*[wa+]|\bO_(WRONLY|RDWR|CREAT)\b')),
    ('replaces or removes a file by itself',
     re.compile(r'(?<![\w.>])(std::|::)?rename\s*\(|\bQ(File|Dir)::rename\b|\bQFile::copy\b|\bZIP_CREATE\b'
                r'|\bworkbook_new(_opt)?\s*\(|\bQFile::remove\b|(?<![\w.>])(::)?unlink\s*\(')),
    ('opens a file for reading',
     re.compile(r'QIODevice::ReadOnly|\bstd::ifstream\b|\bfopen\s*\([^;]*,\s*"r"')),
    ('takes a number outside platform/strict_field',
     re.compile(r'\.(toInt|toUInt|toDouble|toFloat|toLong|toULong|toLongLong|toULongLong|toShort|toUShort)\s*\('
                r'|(?<![\w:])(std::)?(atoi|atol|atoll|atof|strtol|strtoul|strtoll|strtoull|strtod|strtof|stoi|stol|stoll'
                r'|stoul|stoull|stod|stof|sscanf)\s*\(|\bfrom_chars\b')),
]
exempt = {
    'opens a file for writing': lambda p: p.startswith('src/platform/'),
    'opens a file for reading': lambda p: p.startswith('src/platform/'),
    'replaces or removes a file by itself': lambda p: p.startswith('src/platform/'),
    'takes a number outside platform/strict_field': lambda p: p.startswith('src/platform/strict_field.'),
}

# A value the program stored itself in a widget (a property, an item's data
# role) and takes back: a QVariant, not text from a file.
own_variant = re.compile(r'\b(?:property|data)\((?:[^()]|\([^()]*\))*\)\s*\.\s*to\w+\(\s*\)')

# The door itself, given the mode a reader or a log wants.
door = re.compile(r'\bopenUserFile\s*\(.*')

allowed = []  # (path, fragment, reason, line number in the list)
bad = []
if os.path.exists(ALLOWLIST):
    with open(ALLOWLIST, encoding='utf-8') as f:
        for n, line in enumerate(f, 1):
            text = line.rstrip('\n')
            if not text.strip() or text.lstrip().startswith('#'):
                continue
            parts = [p.strip() for p in text.split(' | ')]
            # The code may hold " | " itself (flags): the first part is the
            # path, the last the reason, the rest the code.
            if len(parts) > 3:
                parts = [parts[0], ' | '.join(parts[1:-1]), parts[-1]]
            if len(parts) != 3 or not all(parts):
                bad.append(f'{ALLOWLIST}:{n}: an entry is "path | code on the line | reason", each part given')
                continue
            allowed.append((parts[0], parts[1], parts[2], n))
used = set()

def code_of(line, state):
    """The line without comments; state['block'] carries a /* comment over lines."""
    out = ''
    i = 0
    in_str = False
    while i < len(line):
        if state['block']:
            end = line.find('*/', i)
            if end < 0:
                return out
            state['block'] = False
            i = end + 2
            continue
        c = line[i]
        if in_str:
            out += c
            if c == '\\' and i + 1 < len(line):
                out += line[i + 1]
                i += 2
                continue
            if c == '"':
                in_str = False
            i += 1
            continue
        if c == '"':
            in_str = True
            out += c
            i += 1
            continue
        if line.startswith('//', i):
            return out
        if line.startswith('/*', i):
            state['block'] = True
            i += 2
            continue
        out += c
        i += 1
    return out

for root in ROOTS:
    for dirpath, _, files in os.walk(root):
        for name in sorted(files):
            if not name.endswith(('.cpp', '.h', '.c')):
                continue
            path = os.path.join(dirpath, name).replace(os.sep, '/')
            state = {'block': False}
            with open(path, encoding='utf-8', errors='replace') as f:
                for n, line in enumerate(f, 1):
                    code = code_of(line.rstrip('\n'), state)
                    if not code.strip() or code.lstrip().startswith('#include'):
                        continue
                    for what, rx in rules:
                        seen = own_variant.sub('', code) if what.startswith('takes a number') else door.sub('', code)
                        if exempt[what](path) or not rx.search(seen):
                            continue
                        hit = [i for i, (p, frag, _, _) in enumerate(allowed) if p == path and frag in code]
                        if hit:
                            used.update(hit)
                            continue
                        bad.append(f'{path}:{n}: {what}: {code.strip()}')

for i, (p, frag, _, n) in enumerate(allowed):
    if i not in used:
        print(f'{ALLOWLIST}:{n}: warning: no line of {p} holds "{frag}" any more', file=sys.stderr)

if bad:
    print('\n'.join(bad))
    print(f'{len(bad)} file access(es) outside the platform door (see {ALLOWLIST})', file=sys.stderr)
    sys.exit(1)
print('file access: every file goes through the platform door or is listed with its reason')
PY
