"""The allowlists of the source and symbol checks (scripts/check-file-access.sh,
scripts/check-file-symbols.sh), read one way: an entry a line,
"first | middle | reason", each part given; blank lines and lines starting
with "#" are no entries."""


def read_allowlist(path, wide):
    """([(line number, [first, middle, reason])], [line numbers of malformed
    entries]) of the list at `path` (none when it does not exist). `wide` names
    the part that may itself hold " | ": 'middle' (a line of code with flags)
    or 'reason'."""
    import os
    entries, malformed = [], []
    if not os.path.exists(path):
        return entries, malformed
    with open(path, encoding='utf-8') as f:
        for n, line in enumerate(f, 1):
            text = line.rstrip('\n')
            if not text.strip() or text.lstrip().startswith('#'):
                continue
            if wide == 'reason':
                parts = [p.strip() for p in text.split(' | ', 2)]
            else:
                parts = [p.strip() for p in text.split(' | ')]
                if len(parts) > 3:
                    parts = [parts[0], ' | '.join(parts[1:-1]), parts[-1]]
            if len(parts) != 3 or not all(parts):
                malformed.append(n)
                continue
            entries.append((n, parts))
    return entries, malformed


def number_lines(path):
    """{file: [its listed lines]} of the source check's list
    (scripts/file-access-allowlist.txt), for the lines that take a number the
    symbol check would see: their objects' numbers are left to the source
    check, line by line."""
    from source_rules import NUMBER
    entries, _ = read_allowlist(path, wide='middle')
    out = {}
    for _, p in entries:
        if NUMBER.search(p[1]):
            out.setdefault(p[0], []).append(p[1])
    return out


def number_files(path):
    """The files number_lines names."""
    return sorted(number_lines(path))


def symbol_files(path):
    """The source files of the objects the symbol check's list
    (scripts/file-symbol-allowlist.txt) allows a call."""
    import re
    entries, _ = read_allowlist(path, wide='reason')
    return sorted({m.group(1) for _, p in entries for m in [re.match(r'^[^/ ]+/(.+)\.o$', p[0])] if m})


if __name__ == '__main__':
    # "allowlist.py alone SYMBOL_LIST SOURCE_LIST": the files the build
    # compiles alone, outside the unity batches, one a line.
    import os
    import sys
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    if sys.argv[1:2] != ['alone'] or len(sys.argv) != 4:
        sys.exit('usage: allowlist.py alone SYMBOL_LIST SOURCE_LIST')
    print('\n'.join(sorted(set(symbol_files(sys.argv[2])) | set(number_files(sys.argv[3])))))
