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
