#!/usr/bin/env bash
# Fails, naming file, line and key, where a build reader that reads through
# its file's key declaration (core/key_decl.h) reads a key the
# declaration lacks: a key spelt in the reader rather than taken from the
# declaration, a declared-key lookup (K("section", "key"), R(...),
# declaredKey, declaredKeyText) of a pair the declaration does not hold, or
# a name of a key table the reader walks that it does not hold. So a field
# cannot be read without joining the declaration, and the reference checks
# that walk the declarations see every reference a reader takes.
#
# The readers kept so are listed below (file, function, declaration file and
# table, and the key tables they walk); a reader joins by reading through its
# declaration and standing here. Read with each reader: the helpers it calls
# in its file and in the shared helper files of its folder (SHARED), and the
# functions of its file that call it (judged against the whole declaration,
# since they call other readers too).
#
# MOVRA_CHECK_ROOT names another tree to read; --self-test plants undeclared
# reads in a copy of each reader and fails unless every one is named.
. "$(dirname "${BASH_SOURCE[0]}")/help.sh"
set -euo pipefail
PY=$MOVRA_PYTHON
ROOT=$(cd "${MOVRA_CHECK_ROOT:-$(dirname "$0")/..}" && pwd)
SELF=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")

# shellcheck disable=SC2317  # the plants are functions run through start
if [ "${1:-}" = "--self-test" ]; then
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  fails=0
  # Each plant is checked in a copy of its own, as many at once as there are
  # processors; what each found wrong is printed after all of them, in order.
  jobs=$(nproc)
  count=0
  start() {  # function and its arguments, run beside the others
    count=$((count + 1))
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    "$@" "$scratch/tree$count" >"$scratch/said$count" 2>&1 &
  }
  # The readers and their declarations, as the tree holds them, copied once
  # (a program started costs more here than the copy itself), then whole into
  # folder $1 for each plant.
  for f in src/console/console_files.cpp src/console/console_key_decls.cpp src/console/console_ini_reader.cpp \
      src/compiler/derived_tables.cpp \
      src/compiler/param_builder.cpp src/compiler/groups_builder.cpp src/compiler/key_decl.cpp \
      src/core/special_param_table.cpp src/core/project_settings.cpp; do
    mkdir -p "$scratch/readers/$(dirname "$f")" && cp "$ROOT/$f" "$scratch/readers/$f"
  done
  copy_readers() {
    cp -r "$scratch/readers" "$1"
  }
  # Each plant: reader file, function, the line planted after its opening
  # brace, the key the check must name, and a helper planted before the
  # function (its lines parted by "\n"), if any.
  plant() {  # file func line key before tree
    local file=$1 func=$2 line=$3 key=$4 before=$5 tree=$6 out
    copy_readers "$tree"
    "$PY" - "$tree/$file" "$func" "$line" "$before" <<'PY'
import re, sys
path, func, line, before = sys.argv[1:5]
text = open(path, encoding='utf-8').read()
m = re.search(r'^[^\n;{}]*\b' + re.escape(func) + r'\([^;{]*\)\s*\{', text, re.M)
assert m, func
text = text[:m.end()] + '\n    ' + line + '\n' + text[m.end():]
if before:
    text = text[:m.start()] + before.replace('\\n', '\n') + '\n\n' + text[m.start():]
open(path, 'w', encoding='utf-8').write(text)
PY
    if out=$(MOVRA_CHECK_ROOT="$tree" "$SELF" 2>&1); then
      echo "check-key-decls self-test: planted read of \"$key\" in $func not named"
    elif ! grep -q "\"$key\"" <<<"$out"; then
      echo "check-key-decls self-test: planted read of \"$key\" in $func failed without naming it: $out"
    fi
  }
  while IFS='|' read -r file func line key before; do
    [ -z "$file" ] && continue
    start plant "$file" "$func" "$line" "$key" "${before:-}"
  done <<'PLANTS'
src/console/console_files.cpp|ReadIniTroublShuting|r.number(QStringLiteral("EventU"), QStringLiteral("Planted") + QString::number(0), kFieldU16, t.DlNameWind, true);|Planted
src/console/console_files.cpp|ReadIniTroublShuting|r.flag(QStringLiteral("EventU"), declaredKeyText(troublKeyDecls(), "EventU", "NotDeclared"), flag, true);|NotDeclared
src/compiler/derived_tables.cpp|CreateBaseTables|const QString planted = GetAttrStr(QStringLiteral("BASE_EXTRA"), {});|BASE_EXTRA
src/compiler/param_builder.cpp|fillParam|ReadAttrField(c, QStringLiteral(u"STEP"), kFieldU16, p.VER, damage);|STEP
src/compiler/groups_builder.cpp|buildJrnPrmTable|const QString planted = GetAttrStr(QString::fromLatin1("JRNEXTRA"), {});|JRNEXTRA
src/core/project_settings.cpp|readPrmVelmar|readPrmVelmarList(ini, K("PrmVelmar", "countPlanted"), K("PrmVelmarCountEditPrm", ""), edit);|countPlanted
src/core/project_settings.cpp|readPrmVelmarList|ini.optional(kPrmVelmar, key("countExtraPrm"), countKey.range, count);|countExtraPrm
src/console/console_files.cpp|ReadIniTrend|r.number(sec, QStringLiteral("TrendExtra"), kFieldU16, planted, true);|TrendExtra
src/console/console_files.cpp|ReadIniTrend|const KeyDecl* planted = &declaredKey(trendKeyDecls(), "MassTrend_type", "Undeclared");|Undeclared
src/console/console_files.cpp|ReadIniTrend|const KeyDecl* planted = &P("NotAKey");|NotAKey
src/console/console_files.cpp|ReadIniDostupASU|r.number(sec, QStringLiteral("AdrPrmExtra0"), kFieldU16, planted, true);|AdrPrmExtra0
src/console/console_files.cpp|ReadIniDostupASU|const KeyDecl& planted = K("CountExtra");|CountExtra
src/compiler/groups_builder.cpp|applyGroupAttrs|const QString planted = GetAttrStr(QStringLiteral("GRPEXTRA"), c.ListAttr);|GRPEXTRA
src/compiler/groups_builder.cpp|fillJrnRecords|const QString planted = K("JRNRECEXTRA");|JRNRECEXTRA
src/compiler/groups_builder.cpp|BuildMenus|const QString planted = GetAttrStr(QStringLiteral(u"MENUEXTRA"), {});|MENUEXTRA
src/compiler/derived_tables.cpp|RestoreSpezPrm|const QString planted = GetAttrStr(QStringLiteral("ADR_EXTRA"), {});|ADR_EXTRA
src/compiler/derived_tables.cpp|RestoreSpezPrm|const QString planted = declaredKeyText(kSpezAttrFile, "SpezRV57", "ADR_UNDECLARED");|ADR_UNDECLARED
src/compiler/groups_builder.cpp|applyGroupAttrs|const QString planted = GetAttrStr(QStringLiteral("IDJRN"), c.ListAttr);|IDJRN
src/compiler/groups_builder.cpp|BuildMenus|const QString planted = K("IDJRN");|IDJRN
src/compiler/param_builder.cpp|fillParam|const QString planted = GetAttrStr(QStringLiteral("LINK"), {});|LINK
src/compiler/groups_builder.cpp|fillJrnRecords|const QString planted = declaredKeyText(netlistAttrKeyDecls(), "Group", "FLAGS");|FLAGS
src/compiler/derived_tables.cpp|baseIndex|const QString planted = GetAttrStr(QStringLiteral("BASE_EXTRA"), {});|BASE_EXTRA
src/compiler/derived_tables.cpp|ParseAttrAddrValue|const QString planted = GetAttrStr(QStringLiteral("ADR_EXTRA"), {});|ADR_EXTRA
src/compiler/groups_builder.cpp|applyGroupAttrs|const QString planted = K("GRPEXTRA");|GRPEXTRA
src/core/project_settings.cpp|readNastr|readKeptFlag(ini, K("YesPlanted"), n.YesBaseID);|YesPlanted
src/core/project_settings.cpp|readNastr|ini.optional(kNastr, QStringLiteral("LengthExtra"), kNameLength, n.LengthName);|LengthExtra
src/core/project_settings.cpp|readLengths|readLength(ini, K("LengthPlanted"), {&n.LengthHelp});|LengthPlanted
src/core/project_settings.cpp|readIndexProj|const KeyDecl& planted = projectKey("Nastr", "IndexExtra");|IndexExtra
src/core/project_settings.cpp|readKeptFlag|ini.optional(kNastr, key("FlagPlanted"), k.range, field);|FlagPlanted
src/core/project_settings.cpp|readSpezPrm|readSpezWord(ini, K("MaskPlanted"), r.MaskLogN);|MaskPlanted
src/core/project_settings.cpp|readSpezWord|ini.optional(kSpezPrm, QStringLiteral("WordPlanted"), k.range, field);|WordPlanted
src/core/project_settings.cpp|ReadFileDataIni|const KeyDecl& planted = K("CountPlanted");|CountPlanted
src/core/project_settings.cpp|ReadFileDataIni|const KeyDecl& planted = R("RowPlanted");|RowPlanted
src/core/project_settings.cpp|ReadFileDataIni|const bool planted = file.valueExists(QStringLiteral("FileData"), QStringLiteral("FilePlanted"));|FilePlanted
src/console/console_ini_reader.cpp|number|const bool planted = has(sec, QStringLiteral("SharedPlanted"));|SharedPlanted
src/core/project_settings.cpp|readSpezAndVelmar|const bool planted = ini.ini().valueExists(kPrmVelmar, QStringLiteral("CallerPlanted"));|CallerPlanted
src/compiler/groups_builder.cpp|BuildGroups|const QString planted = GetAttrStr(QStringLiteral("CALLEREXTRA"), {});|CALLEREXTRA
src/core/project_settings.cpp|readSpezPrm|const QStringList planted = declaredKeys(kProjectIniFile, "NoSuchSection");|NoSuchSection
src/compiler/param_builder.cpp|fillParam|const QString planted = PlantedB::get();|PLANTB|struct PlantedB {\n    static QString get() { return GetAttrStr(QStringLiteral("PLANTB"), {}); }\n};
src/compiler/param_builder.cpp|fillParam|const QString planted = plantns::plantedB2();|PLANTB2|namespace plantns {\n    QString plantedB2() {\n        return GetAttrStr(QStringLiteral("PLANTB2"), {});\n    }\n}  // namespace plantns
src/compiler/param_builder.cpp|fillParam|const auto planted = plantedD<QStringList>({});|PLANTD|template <typename T>\nT plantedD(const T& t) {\n    GetAttrStr(QStringLiteral("PLANTD"), {});\n    return t;\n}
src/compiler/param_builder.cpp|fillParam|const QString planted = GetAttrStr(QStringLiteral("PLANTE%1").arg(0), {});|PLANTE
src/compiler/param_builder.cpp|fillParam|const QString planted = plantedG();|PLANTG|static const auto plantedG = [] { return GetAttrStr(QStringLiteral("PLANTG"), {}); };
src/compiler/param_builder.cpp|fillParam|const QString planted = GetAttrStr(QString::fromLatin1(kPlantH), {});|PLANTH|static const char kPlantH[] = "PLANTH";
PLANTS
  # A key table a reader walks, grown by a name the declaration lacks.
  key_table() {
    copy_readers "$1"
    sed -i 's/{"ColorFont", &TWindTr::ColorFont, nullptr, nullptr},/&\n    {"PlantedWindKey", \&TWindTr::ColorFont, nullptr, nullptr},/' \
      "$1/src/console/console_files.cpp"
    if out=$(MOVRA_CHECK_ROOT="$1" "$SELF" 2>&1) || ! grep -q '"PlantedWindKey"' <<<"$out"; then
      echo "check-key-decls self-test: a key table's undeclared name not named"
    fi
  }
  start key_table
  # A row of the special-parameter table, read by its netlist name, that the
  # declaration lacks.
  special_row() {
    copy_readers "$1"
    sed -i 's/{&TSpezPrmRV57::ADR_STATLOG, "ADR_STATLOG"/{\&TSpezPrmRV57::ADR_STATLOG, "ADR_PLANTEDROW"/' \
      "$1/src/core/special_param_table.cpp"
    if out=$(MOVRA_CHECK_ROOT="$1" "$SELF" 2>&1) || ! grep -q '"ADR_PLANTEDROW"' <<<"$out"; then
      echo "check-key-decls self-test: a special-parameter row's undeclared name not named"
    fi
  }
  start special_row
  # A row of the special-parameter table whose settings key the declaration lacks.
  special_key() {
    copy_readers "$1"
    sed -i 's/u"Коэффициент трансформации", "TransformerRatio"/u"Коэффициент трансформации", "TransformerPlanted"/' \
      "$1/src/core/special_param_table.cpp"
    if out=$(MOVRA_CHECK_ROOT="$1" "$SELF" 2>&1) || ! grep -q '"TransformerPlanted"' <<<"$out"; then
      echo "check-key-decls self-test: a special-parameter row's undeclared settings key not named"
    fi
  }
  start special_key
  # The tree as it is passes.
  as_is() {
    if ! out=$("$SELF" 2>&1); then echo "check-key-decls self-test: the tree fails: $out"; fi
  }
  start as_is
  wait
  for i in $(seq 1 "$count"); do
    if [ -s "$scratch/said$i" ]; then
      cat "$scratch/said$i" >&2
      fails=1
    fi
  done
  [ $fails -eq 0 ] && echo "check-key-decls self-test: every planted undeclared read named"
  exit $fails
fi

cd "$ROOT"
# The program is handed over whole (-c): read from its input, Python reads
# it a byte at a time, a system call per byte, fifty runs in the self-test.
code=$(cat <<'PY'
import re, sys

# reader file, function, declaration file, declaration table, [(key table,
# section)], the section of its one-argument lookups K("key") ('KeyDecl&': a
# reader given its keys' declarations as arguments, which looks up none), and
# the literals it compares that are no keys (prototype marks, component
# prefixes).
# The helpers a folder's readers share, defined in other files: the console
# readers read through their reader object (ConsoleIniReader).
SHARED = {'src/console/': ['src/console/console_ini_reader.cpp']}

READERS = [
    ('src/console/console_files.cpp', 'ReadIniTroublShuting',
     'src/console/console_key_decls.cpp', 'kTroublKeys', [('kWindKeys', 'EventU:MassWind')], None, set()),
    ('src/compiler/derived_tables.cpp', 'CreateBaseTables',
     'src/compiler/derived_tables.cpp', 'kBaseAttrKeys', [], None, {'BASE'}),
    ('src/compiler/param_builder.cpp', 'fillParam',
     'src/compiler/key_decl.cpp', 'kNetlistAttrKeys', [], 'Param', {'TEK', '_LIM', '_FORMAT', '_VISIBLE', 'UST_TEXT', 'TEK_TEXT'}),
    ('src/compiler/groups_builder.cpp', 'buildJrnPrmTable',
     'src/compiler/key_decl.cpp', 'kNetlistAttrKeys', [], 'JrnParam', {'JPRM'}),
    ('src/core/project_settings.cpp', 'readPrmVelmar',
     'src/core/project_settings.cpp', 'kProjectIniKeys', [], None, set()),
    # Given its keys' declarations by readPrmVelmar: it spells none.
    ('src/core/project_settings.cpp', 'readPrmVelmarList',
     'src/core/project_settings.cpp', 'kProjectIniKeys', [], 'KeyDecl&', set()),
    # [Nastr]: the reader and its helpers, each given its key's declaration.
    ('src/core/project_settings.cpp', 'readNastr',
     'src/core/project_settings.cpp', 'kProjectIniKeys', [], 'Nastr', set()),
    ('src/core/project_settings.cpp', 'readLengths',
     'src/core/project_settings.cpp', 'kProjectIniKeys', [], 'Nastr', set()),
    ('src/core/project_settings.cpp', 'readIndexProj',
     'src/core/project_settings.cpp', 'kProjectIniKeys', [], None, set()),
    ('src/core/project_settings.cpp', 'readLength',
     'src/core/project_settings.cpp', 'kProjectIniKeys', [], 'KeyDecl&', set()),
    ('src/core/project_settings.cpp', 'readClearedFlag',
     'src/core/project_settings.cpp', 'kProjectIniKeys', [], 'KeyDecl&', set()),
    ('src/core/project_settings.cpp', 'readKeptFlag',
     'src/core/project_settings.cpp', 'kProjectIniKeys', [], 'KeyDecl&', set()),
    # [SpezPrm]: the other types' words by name, types 5 and 6 by the keys
    # the rows of the special-parameter table give (their fifth field).
    ('src/core/project_settings.cpp', 'readSpezPrm',
     'src/core/project_settings.cpp', 'kProjectIniKeys',
     [('src/core/special_param_table.cpp:kSpezU07Rows#3', 'SpezPrm')], 'SpezPrm', set()),
    ('src/core/project_settings.cpp', 'readSpezWord',
     'src/core/project_settings.cpp', 'kProjectIniKeys', [], 'KeyDecl&', set()),
    # [FileData] and its entries FileData<n> (declared as FileDataRow).
    ('src/core/project_settings.cpp', 'ReadFileDataIni',
     'src/core/project_settings.cpp', 'kProjectIniKeys', [], {'K': 'FileData', 'R': 'FileDataRow'}, set()),
    ('src/console/console_files.cpp', 'ReadIniTrend',
     'src/console/console_key_decls.cpp', 'kTrendKeys', [], {'K': 'MassTrend_type', 'P': 'MassTrend_type:MassAdrPrm', 'F': 'FiltrMexSPO'}, set()),
    ('src/console/console_files.cpp', 'ReadIniDostupASU',
     'src/console/console_key_decls.cpp', 'kAsuKeys', [], 'DefaultASU', set()),
    ('src/compiler/groups_builder.cpp', 'applyGroupAttrs',
     'src/compiler/key_decl.cpp', 'kNetlistAttrKeys', [], 'Group', set()),
    # Called by BuildGroups, which names its components by their prefixes.
    ('src/compiler/groups_builder.cpp', 'fillJrnRecords',
     'src/compiler/key_decl.cpp', 'kNetlistAttrKeys', [], 'Jrn', {'GRP', 'MGRP', 'JRN'}),
    ('src/compiler/groups_builder.cpp', 'BuildMenus',
     'src/compiler/key_decl.cpp', 'kNetlistAttrKeys', [], 'Menu', {'MENU'}),
    # The special parameters: one-argument lookups name a key of either
    # family, and the rows of the special-parameter table are read by their
    # netlist names (the first text of each row).
    ('src/compiler/derived_tables.cpp', 'RestoreSpezPrm',
     'src/compiler/derived_tables.cpp', 'kSpezAttrKeys',
     [('src/core/special_param_table.cpp:kSpezU07Rows', 'SpezU07'),
      ('src/core/special_param_table.cpp:kSpezRV57Rows', 'SpezRV57')], ('SpezU07', 'SpezRV57'), set()),
]

# What changes the state of the scans below; everything between is copied
# or skipped whole, not a character at a time.
_COMMENT_OR_QUOTE = re.compile(r'//|/\*|["\']')
_BLOCK_CHARS = re.compile(r'[{}"\'\\]')

def strip_comments(text):
    # Comments out, strings and line numbers kept.
    out, i, n = [], 0, len(text)
    while i < n:
        m = _COMMENT_OR_QUOTE.search(text, i)
        if not m:
            out.append(text[i:])
            break
        out.append(text[i:m.start()])
        i = m.start()
        if m.group() == '//':
            j = text.find('\n', i)
            i = n if j < 0 else j
        elif m.group() == '/*':
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append('\n' * text.count('\n', i, j))
            i = j
        else:
            c = m.group()
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == '\\' else 1
            out.append(text[i:j + 1])
            i = j + 1
    return ''.join(out)

_sources = {}

def source_text(path):
    # A file's text without comments, read once: the readers share files, and
    # the self-test runs the check once per plant.
    if path not in _sources:
        _sources[path] = strip_comments(open(path, encoding='utf-8').read())
    return _sources[path]

def block_after(text, start):
    # The text from the brace at or after start to its matching brace.
    i = text.index('{', start)
    depth = 0
    j = i
    in_str = None
    while True:
        m = _BLOCK_CHARS.search(text, j)
        if not m:
            raise ValueError('unbalanced braces')
        j = m.start()
        c = text[j]
        if in_str:
            if c == '\\':
                j += 2
                continue
            if c == in_str:
                in_str = None
        elif c in '"\'':
            in_str = c
        elif c == '{':
            depth += 1
        elif c == '}':
            depth -= 1
            if depth == 0:
                return i, j + 1
        j += 1

def line_of(text, pos):
    return text.count('\n', 0, pos) + 1

faults = []
IDENT = re.compile(r'^[A-Za-z_][A-Za-z0-9_]*$')
# A literal, narrow or wide (u"", U"", L"", u8""): a key is spelt either way;
# the messages, in Russian, are never names.
LITERAL = re.compile(r'(?<![A-Za-z0-9_])(?:u8|u|U|L)?"((?:[^"\\]|\\.)*)"')
LOOKUP = re.compile(r'\b(?:K|R|declaredKey|declaredKeyText|projectKey)\s*\(\s*(?:[A-Za-z_][A-Za-z0-9_:]*(?:\(\))?\s*,\s*)?"([^"]*)"\s*,\s*"([^"]*)"')
DECLKEYS = re.compile(r'\bdeclaredKeys\s*\(\s*[A-Za-z_][A-Za-z0-9_:]*(?:\(\))?\s*,\s*"([^"]*)"\s*\)')
LOOKUP1 = re.compile(r'\b(?:K|R)\s*\(\s*"([^"]*)"\s*\)')

for reader, func, declfile, table, keytables, section1, nokeys in READERS:
    try:
        decl_text = source_text(declfile)
        text = source_text(reader)
    except OSError as e:
        faults.append(f'{e.filename}: not readable ({e.strerror})')
        continue
    m = re.search(r'\bKeyDecl\s+' + re.escape(table) + r'\s*\[\s*\]\s*=', decl_text)
    if not m:
        faults.append(f'{declfile}: declaration table {table} not found')
        continue
    a, b = block_after(decl_text, m.end())
    pairs = set(re.findall(r'\{\s*"([^"]*)"\s*,\s*"([^"]*)"', decl_text[a:b]))
    # The reader is bound to its section(s): a key of another section of the
    # same declaration (IDJRN of a journal parameter read for a group) is
    # as undeclared for it as one of no section.
    if isinstance(section1, dict):
        own = set(section1.values())
    elif isinstance(section1, tuple):
        own = set(section1)
    elif isinstance(section1, str) and section1 != 'KeyDecl&':
        own = {section1}
    else:
        own = {s for s, _ in pairs}
    own_parts = {part for s in own for part in s.split(':')}
    sections = {s for s, _ in pairs if s in own or s.split(':')[0] in own_parts}
    names = {k for s, k in pairs if s in sections} | {part for s in sections for part in s.split(':')}
    fm = re.search(r'^[^\n;{}]*\b' + re.escape(func) + r'\([^;{]*\)\s*\{', text, re.M)
    if not fm:
        faults.append(f'{reader}: reader {func} not found')
        continue
    start = fm.start()
    a, b = block_after(text, fm.end() - 1)
    # The helpers of the netlist readers' files that a reader calls (and
    # theirs) read for it, so a key read there is the reader's too. (The
    # console files' readers also call the shared helpers of their reader
    # object, in the files SHARED names; those are read for them too. A
    # helper given its key as an argument spells none, so its key is judged
    # where the reader spells it. A writer the reader hands on (the bytes a
    # replacement of a damaged section would write) reads nothing: names
    # starting "write" or "save" are not followed.)
    own_len = len(text)
    shared = []
    for prefix, files in SHARED.items():
        if reader.startswith(prefix):
            for sf in files:
                try:
                    shared.append((len(text) + 1, sf))
                    text = text + '\n' + source_text(sf)
                except OSError as e:
                    faults.append(f'{e.filename}: not readable ({e.strerror})')
    def where(pos):
        if pos < own_len:
            return f'{reader}:{line_of(text, pos)}'
        for at, sf in reversed(shared):
            if pos >= at:
                return f'{sf}:{text.count(chr(10), at, pos) + 1}'
        return f'{reader}:?'
    defs = {}
    # A definition starts its line, or, indented (a member of a struct, a
    # function of a named namespace), has a type before its name: a call
    # that hands on a lambda (indented in its caller, nothing but a
    # keyword, "=" or "(" before it) is none.
    DEF = re.compile(r'^(?:(?=[A-Za-z_])[^\n;{}()]*?'
                     r'|[ \t]+(?:(?:static|inline|constexpr|virtual|explicit)\s+)*(?!return\b|else\b|case\b|co_return\b)'
                     r'[A-Za-z_][A-Za-z0-9_:<>,*& \t]*[ \t*&]+)'
                     r'\b([A-Za-z_][A-Za-z0-9_]*)\([^;{]*\)\s*(?:const\s*)?(?:noexcept\s*)?(?:override\s*)?\{', re.M)
    for dm in DEF.finditer(text):
        if dm.group(1) in ('if', 'for', 'while', 'switch', 'catch') or re.match(r'(?i)(write|save)', dm.group(1)):
            continue
        try:
            da, db = block_after(text, dm.end() - 1)
        except ValueError:
            continue
        defs.setdefault(dm.group(1), []).append((da, db))
    # A lambda kept in a static variable (static const auto helper = [] {...})
    # is a helper called by the variable's name (a reader's own local lambdas,
    # K and R, are its lookups, judged where they are called).
    for dm in re.finditer(r'\bstatic\s+(?:const\s+)?auto\s+([A-Za-z_][A-Za-z0-9_]*)\s*=\s*\[[^\]]*\]\s*(?:\([^)]*\))?[^;{()]*\{', text):
        try:
            da, db = block_after(text, dm.end() - 1)
        except ValueError:
            continue
        if not re.match(r'(?i)(write|save)', dm.group(1)):
            defs.setdefault(dm.group(1), []).append((da, db))
    # A named constant that holds a text (static const char kKey[] = "KEY";
    # constexpr auto kKey = u"KEY"): used by its name, its text is judged
    # where it is used.
    consts = {}
    for cm in re.finditer(r'\b(?:static\s+const|static\s+constexpr|constexpr)\b[^;{}=()]*?\b([A-Za-z_][A-Za-z0-9_]*)\s*(?:\[\s*\])?\s*=\s*'
                          r'(?:QStringLiteral\s*\(|QLatin1StringView\s*\(|QLatin1String\s*\(|QString::fromLatin1\s*\()?\s*'
                          r'((?:u8|u|U|L)?"(?:[^"\\]|\\.)*")\s*\)?\s*;', text):
        consts.setdefault(cm.group(1), []).append(cm.start(2))
    # A call by name, or by name with template arguments (helper<QStringList>(...)).
    CALL = re.compile(r'\b([A-Za-z_][A-Za-z0-9_]*)\s*(?:<[^;(){}<>]*(?:<[^;(){}<>]*>)?[^;(){}<>]*>)?\s*\(')
    segments, todo, seen_f = [(a, b)], [(a, b)], {func}
    while todo:
        sa, sb = todo.pop()
        for cm in CALL.finditer(text, sa, sb):
            name = cm.group(1)
            if name in defs and name not in seen_f:
                seen_f.add(name)
                for seg in defs[name]:
                    segments.append(seg)
                    todo.append(seg)
    # The functions of the reader's file that call it read for it too (a
    # key read beside the call, in its caller, is the reader's field); their
    # other calls are other readers', judged by their own entries.
    callers = set()
    own_call = re.compile(r'(?<![A-Za-z0-9_.>])' + re.escape(func) + r'\s*\(')
    for name, segs in defs.items():
        if name == func:
            continue
        for seg in segs:
            if seg[0] < own_len and own_call.search(text, seg[0], seg[1]):
                segments.append(seg)
                callers.add(seg)
    # Nested definitions (lambdas aside) are met once.
    segments = sorted(set(segments))
    kept = []
    for seg in segments:
        if not any(o[0] <= seg[0] and seg[1] <= o[1] for o in kept):
            kept.append(seg)
    body = text[a:b]
    given = section1 == 'KeyDecl&'
    lookups1_all = []
    if isinstance(section1, dict):
        lookups1_all = [(re.compile(r'\b' + name + r'\s*\(\s*"([^"]*)"\s*\)'), (sec,)) for name, sec in section1.items()]
    elif section1 and not given:
        lookups1_all = [(LOOKUP1, (section1,) if isinstance(section1, str) else section1)]
    if given and 'const KeyDecl&' not in text[start:a]:
        faults.append(f'{reader}:{line_of(text, start)}: {func} is given no key declaration')
    if not given and not LOOKUP.search(body) and not any(rx.search(body) for rx, _ in lookups1_all):
        faults.append(f'{reader}:{line_of(text, start)}: {func} reads no key through its declaration {table}')
    # A caller reads other sections for other readers: a key there is judged
    # against the whole declaration, not the reader's sections alone.
    all_sections = {s for s, _ in pairs}
    all_names = {k for _, k in pairs} | {part for s in all_sections for part in s.split(':')}
    for sa, sb in kept:
        sbody = text[sa:sb]
        seg_sections, seg_names = (all_sections, all_names) if (sa, sb) in callers else (sections, names)
        looked = set()
        # One-argument lookups: K("key") or R("key") of the reader's section (or
        # of each of its sections), or, given by lookup name, each name's own.
        lookups1 = []
        if isinstance(section1, dict):
            lookups1 = [(re.compile(r'\b' + name + r'\s*\(\s*"([^"]*)"\s*\)'), (sec,)) for name, sec in section1.items()]
        elif section1 and section1 != 'KeyDecl&':
            lookups1 = [(LOOKUP1, (section1,) if isinstance(section1, str) else section1)]
        for rx, secs in lookups1:
            for lm in rx.finditer(sbody):
                looked.add(lm.start(1))
                for sec1 in secs:
                    if (sec1, lm.group(1)) not in pairs:
                        faults.append(f'{where(sa + lm.start())}: {func} reads [{sec1}] "{lm.group(1)}", '
                                      f'which {declfile} ({table}) does not declare')
        for lm in LOOKUP.finditer(sbody):
            sec, key = lm.group(1), lm.group(2)
            looked.add(lm.start(1))
            looked.add(lm.start(2))
            if (sec, key) not in pairs or sec not in seg_sections:
                faults.append(f'{where(sa + lm.start())}: {func} reads [{sec}] "{key}", '
                              f'which {declfile} ({table}) does not declare')
        # A walk of a declared section's keys (declaredKeys(file, "Nastr")).
        for lm in DECLKEYS.finditer(sbody):
            looked.add(lm.start(1))
            if not any(sec == lm.group(1) for sec, _ in pairs):
                faults.append(f'{where(sa + lm.start())}: {func} walks the keys of section "{lm.group(1)}", '
                              f'which {declfile} ({table}) does not declare')
        # The literals of the segment, and those of the named constants it
        # uses (judged at the constant's own line).
        lits = [(sa + lm.start(), lm.group(1), sbody[lm.end():lm.end() + 8]) for lm in LITERAL.finditer(sbody)
                if lm.start(1) not in looked]
        for name, ats in consts.items():
            if re.search(r'(?<![A-Za-z0-9_.>])' + re.escape(name) + r'\b(?!\s*(?:\[\s*\])?\s*=[^=])', sbody):
                for at in ats:
                    lm = LITERAL.match(text, at)
                    if lm and not (sa <= at < sb):
                        lits.append((at, lm.group(1), text[lm.end():lm.end() + 8]))
        for at, value, after in lits:
            # A key built with .arg ("KEY%1"): its letters are the key's.
            if re.match(r'\s*\)?\s*\.arg\s*\(', after) and '%' in value:
                value = re.sub(r'%\d+', '', value)
            if IDENT.match(value) and value not in seg_names and value not in nokeys:
                faults.append(f'{where(at)}: {func} spells the key "{value}", '
                              f'which {declfile} ({table}) does not declare')
    for kt, sec in keytables:
        # A table of the reader's own file, or "path:table" of another file,
        # whose rows are read by their first text ("table#n": by their
        # text n, counted from 0).
        nth = None
        if '#' in kt:
            kt, n = kt.split('#', 1)
            nth = int(n)
        ktext, kpath, kname = text, reader, kt
        if ':' in kt:
            kpath, kname = kt.split(':', 1)
            try:
                ktext = source_text(kpath)
            except OSError as e:
                faults.append(f'{e.filename}: not readable ({e.strerror})')
                continue
        km = re.search(r'\b' + re.escape(kname) + r'\s*(?:\[\s*\]\s*)?=', ktext)
        if not km:
            faults.append(f'{kpath}: key table {kname} not found')
            continue
        ka, kb = block_after(ktext, km.end())
        if nth is None:
            rows = [(em.start(), em.group(1)) for em in re.finditer(r'\{[^{}"]*?"([^"]*)"', ktext[ka:kb])]
        else:
            rows = []
            for rm in re.finditer(r'\{([^{}]*)\}', ktext[ka + 1:kb - 1]):
                texts = LITERAL.findall(rm.group(1))
                if len(texts) <= nth:
                    faults.append(f'{kpath}:{line_of(ktext, ka + 1 + rm.start())}: a row of key table {kname} has no text {nth}')
                else:
                    rows.append((1 + rm.start(), texts[nth]))
        for at, name in rows:
            if (sec, name) not in pairs:
                faults.append(f'{kpath}:{line_of(ktext, ka + at)}: key table {kname} names "{name}", '
                              f'which {declfile} ({table}) does not declare under [{sec}]')

for f in faults:
    print('check-key-decls: ' + f, file=sys.stderr)
sys.exit(1 if faults else 0)
PY
)
exec "$PY" -c "$code"
