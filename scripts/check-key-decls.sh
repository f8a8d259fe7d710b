#!/usr/bin/env bash
# Fails, naming file, line and key, where a reader of a build's files reads a
# key its file's key declaration (core/key_decl.h) lacks. The readers are
# found in the code, not listed here: every function of the readers' folders
# (src/compiler, src/lang, src/gen, src/console, src/consoleimage,
# src/params, and the settings reader of core) that takes or makes a
# reader (ConsoleIniReader, LangReader, StrictIni, IniFile), calls a read
# primitive (GetAttrStr, ReadAttrField, an ini's valueExists/readString/
# readSection...), or names a key declaration. Each is judged against the
# declarations it names, or, when it names none (a helper given its keys),
# those of the functions that call it, in any of those files: a key it
# spells (a literal that is a name, a named text constant it uses, a row of
# a table it walks, a key built with .arg) that they lack fails, and so
# does a key spelt by a reader that reads through no declaration at all. A
# key handed to a read primitive as a text that is no name cannot be held by
# a declaration and fails too. Texts a value is compared with (==,
# startsWith, contains...) are marks, not keys. Writers (functions named
# write.../save...) read nothing and are not judged.
#
# MOVRA_CHECK_ROOT names another tree to read; --self-test plants undeclared
# reads in a copy of the tree and fails unless every one is named.
. "$(dirname "${BASH_SOURCE[0]}")/help.sh"
set -euo pipefail
PY=$MOVRA_PYTHON
ROOT=$(cd "${MOVRA_CHECK_ROOT:-$(dirname "$0")/..}" && pwd)
SELF=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")

if [ "${1:-}" = "--self-test" ]; then
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  fails=0
  # The readers and their declarations, as the tree holds them.
  copy_readers() {
    rm -rf "$scratch/tree"
    mkdir -p "$scratch/tree"
    cp -R "$ROOT/src" "$scratch/tree/src"
    mkdir -p "$scratch/tree/tests/consoleimage"
    cp "$ROOT/tests/consoleimage/reference_declarations_test.cpp" "$scratch/tree/tests/consoleimage/"
  }
  # Each plant: reader file, function, the line planted after its opening
  # brace, the key the check must name, and a helper planted before the
  # function (its lines parted by "\n"), if any.
  while IFS='|' read -r file func line key before; do
    [ -z "$file" ] && continue
    copy_readers
    "$PY" - "$scratch/tree/$file" "$func" "$line" "${before:-}" <<'PY'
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
    if out=$(MOVRA_CHECK_ROOT="$scratch/tree" "$SELF" 2>&1); then
      echo "check-key-decls self-test: planted read of \"$key\" in $func not named" >&2; fails=1
    elif ! grep -q "\"$key\"" <<<"$out"; then
      echo "check-key-decls self-test: planted read of \"$key\" in $func failed without naming it: $out" >&2; fails=1
    fi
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
src/console/console_spo_ini.cpp|readAll|r.number(sDopPrm, QStringLiteral("SpoPlanted"), kFieldU16, planted, true);|SpoPlanted
src/console/console_spo_ini.cpp|readStates|const QString planted = key("StatePlanted", 0);|StatePlanted
src/console/console_spo_ini.cpp|ReadIniSPO|const bool planted = ini.valueExists(QStringLiteral("PrmUF_SPOZur07"), QStringLiteral("SpoPlanted2"));|SpoPlanted2
src/lang/lang_file.cpp|parseLang|(void)declaredKey(kLangFile, "Header", "LngPlanted");|LngPlanted
src/lang/lang_project.cpp|projectLangHeadFaults|const bool planted = IniFile(QString()).valueExists(QStringLiteral("Lang"), QStringLiteral("LangPlanted"));|LangPlanted
src/compiler/param_builder.cpp|fillParam|const auto fp = &plantedK; const QString planted = fp({});|PLANTK|static QString plantedK(const Lines& a) { return GetAttrStr(QStringLiteral("PLANTK"), a); }
src/compiler/param_builder.cpp|fillParam|const QString planted = GetAttrStr(QStringLiteral("Plant-L"), {});|Plant-L
src/compiler/netlist_reader.cpp|ReadProducerAttr|const bool planted = QString().contains(QLatin1StringView("\"PLANTQ\""));|PLANTQ
src/params/regmap_model.cpp|readTables|const bool planted = ini.valueExists(QStringLiteral("Mass_StrSum"), QStringLiteral("MapPlanted"));|MapPlanted
PLANTS
  # A new function of the folder reading through each read primitive found in
  # the headers (not only the two the check once named).
  copy_readers
  cat >"$scratch/tree/src/compiler/planted_primitives.cpp" <<'CPP'
#include "compiler/component_model.h"
namespace movra {
void plantedFloat(const OpisComponent_type& c, FieldReport& r) {
    float f = 0;
    GetAttrFloat(QStringLiteral("PLANTFA"), c.ListAttr, f);
    ReadAttrFloat(c, QStringLiteral("PLANTFB"), f, r);
}
void plantedValue(const OpisComponent_type& c, FieldReport& r) {
    std::int64_t v = 0;
    ReadAttrValue(c, QStringLiteral("PLANTVA"), QString(), FieldRange{0, 1}, v, r);
}
}  // namespace movra
CPP
  out=$(MOVRA_CHECK_ROOT="$scratch/tree" "$SELF" 2>&1) || true
  for key in PLANTFA PLANTFB PLANTVA; do
    if ! grep -q "\"$key\"" <<<"$out"; then
      echo "check-key-decls self-test: a read of $key through a primitive found in the headers not named" >&2; fails=1
    fi
  done
  # A helper in another file of the folder, that the reader calls.
  copy_readers
  printf '#include "compiler/component_model.h"\nnamespace movra {\nQString plantedHelperN() {\n    return GetAttrStr(QStringLiteral("PLANTN"), {});\n}\n}  // namespace movra\n' \
    >"$scratch/tree/src/compiler/planted_helper.cpp"
  sed -i '0,/^void fillParam(/s//QString plantedHelperN();\n&/' "$scratch/tree/src/compiler/param_builder.cpp"
  "$PY" - "$scratch/tree/src/compiler/param_builder.cpp" <<'PY'
import re, sys
p = sys.argv[1]
t = open(p, encoding='utf-8').read()
m = re.search(r'^[^\n;{}]*\bfillParam\([^;{]*\)\s*\{', t, re.M)
t = t[:m.end()] + '\n    const QString planted = plantedHelperN();\n' + t[m.end():]
open(p, 'w', encoding='utf-8').write(t)
PY
  if out=$(MOVRA_CHECK_ROOT="$scratch/tree" "$SELF" 2>&1) || ! grep -q '"PLANTN"' <<<"$out"; then
    echo "check-key-decls self-test: a helper in another file of the folder not followed: $out" >&2; fails=1
  fi
  # A reader of a new file that reads through no declaration.
  copy_readers
  printf '#include "platform/ini_file.h"\nnamespace movra {\nbool plantedReader(const IniFile& ini) {\n    return ini.valueExists(QStringLiteral("Sec"), QStringLiteral("PlantedUnlisted"));\n}\n}  // namespace movra\n' \
    >"$scratch/tree/src/params/planted_reader.cpp"
  if out=$(MOVRA_CHECK_ROOT="$scratch/tree" "$SELF" 2>&1) || ! grep -q '"PlantedUnlisted"' <<<"$out"; then
    echo "check-key-decls self-test: a reader no list names not found: $out" >&2; fails=1
  fi
  # A row of the settings' field table whose key the declaration lacks.
  copy_readers
  sed -i 's/{spoKey("DopPrmSPOZur07", "NamePrm_")/{spoKey("DopPrmSPOZur07", "SpoRowPlanted")/' "$scratch/tree/src/console/console_spo_ini.cpp"
  if out=$(MOVRA_CHECK_ROOT="$scratch/tree" "$SELF" 2>&1) || ! grep -q '"SpoRowPlanted"' <<<"$out"; then
    echo "check-key-decls self-test: a field table's undeclared key not named: $out" >&2; fails=1
  fi
  # A reference declared in a file whose declaration the reference test does not run.
  copy_readers
  sed -i 's/{"Mass_StrSum__Mass_Str:__SpisParam", "Gr",  KeyKind::Number, kFieldU16},/{"Mass_StrSum__Mass_Str:__SpisParam", "Gr",  KeyKind::Number, kFieldU16, RefTarget::Parameter, "NGr"},/' \
    "$scratch/tree/src/params/regmap_model.cpp"
  if out=$(MOVRA_CHECK_ROOT="$scratch/tree" "$SELF" 2>&1) || ! grep -q 'kRegMapKeys declares references' <<<"$out"; then
    echo "check-key-decls self-test: a declaration's references no case runs over not named: $out" >&2; fails=1
  fi
  # A key table a reader walks, grown by a name the declaration lacks.
  copy_readers
  sed -i 's/{"ColorFont", &TWindTr::ColorFont, nullptr, nullptr},/&\n    {"PlantedWindKey", \&TWindTr::ColorFont, nullptr, nullptr},/' \
    "$scratch/tree/src/console/console_files.cpp"
  if out=$(MOVRA_CHECK_ROOT="$scratch/tree" "$SELF" 2>&1) || ! grep -q '"PlantedWindKey"' <<<"$out"; then
    echo "check-key-decls self-test: a key table's undeclared name not named" >&2; fails=1
  fi
  # A row of the special-parameter table, read by its netlist name, that the
  # declaration lacks.
  copy_readers
  sed -i 's/{&TSpezPrmRV57::ADR_STATLOG, "ADR_STATLOG"/{\&TSpezPrmRV57::ADR_STATLOG, "ADR_PLANTEDROW"/' \
    "$scratch/tree/src/core/special_param_table.cpp"
  if out=$(MOVRA_CHECK_ROOT="$scratch/tree" "$SELF" 2>&1) || ! grep -q '"ADR_PLANTEDROW"' <<<"$out"; then
    echo "check-key-decls self-test: a special-parameter row's undeclared name not named" >&2; fails=1
  fi
  # A row of the special-parameter table whose settings key the declaration lacks.
  copy_readers
  sed -i 's/u"Коэффициент трансформации", "TransformerRatio"/u"Коэффициент трансформации", "TransformerPlanted"/' \
    "$scratch/tree/src/core/special_param_table.cpp"
  if out=$(MOVRA_CHECK_ROOT="$scratch/tree" "$SELF" 2>&1) || ! grep -q '"TransformerPlanted"' <<<"$out"; then
    echo "check-key-decls self-test: a special-parameter row's undeclared settings key not named" >&2; fails=1
  fi
  # The tree as it is passes.
  if ! out=$("$SELF" 2>&1); then echo "check-key-decls self-test: the tree fails: $out" >&2; fails=1; fi
  [ $fails -eq 0 ] && echo "check-key-decls self-test: every planted undeclared read named"
  exit $fails
fi

cd "$ROOT"
exec "$PY" - <<'PY'
import re, sys, os

# The folders whose files hold the build's readers of project files (and the
# settings reader of core); every function there is looked at.
SCAN_DIRS = ['src/compiler', 'src/lang', 'src/gen', 'src/console', 'src/consoleimage', 'src/params']
SCAN_FILES = ['src/core/project_settings.cpp', 'src/core/special_param_table.cpp']
# Where declarations may stand (a reader may name one of another layer).
DECL_DIRS = ['src']

def strip_comments(text):
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i)
            i = n if j < 0 else j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append('\n' * text.count('\n', i, j))
            i = j
        elif c in '"\'':
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            out.append(text[i:j + 1])
            i = j + 1
        else:
            out.append(c)
            i += 1
    return ''.join(out)

def block_after(text, start, open_='{', close='}'):
    i = text.index(open_, start)
    depth, j, in_str = 0, i, None
    while j < len(text):
        c = text[j]
        if in_str:
            if c == '\\':
                j += 2
                continue
            if c == in_str:
                in_str = None
        elif c in '"\'':
            in_str = c
        elif c == open_:
            depth += 1
        elif c == close:
            depth -= 1
            if depth == 0:
                return i, j + 1
        j += 1
    raise ValueError('unbalanced')

def sources(dirs, files=()):
    out = []
    for d in dirs:
        for base, subdirs, names in os.walk(d):
            subdirs[:] = sorted(s for s in subdirs if s != 'ui')
            for n in sorted(names):
                if n.endswith('.cpp'):
                    out.append(os.path.join(base, n))
    out += [f for f in files if os.path.exists(f)]
    return sorted(set(out))

faults = []
texts = {}
def text_of(path):
    if path not in texts:
        texts[path] = strip_comments(open(path, encoding='utf-8').read())
    return texts[path]

def line_of(text, pos):
    return text.count('\n', 0, pos) + 1

LITERAL = re.compile(r'(?<![A-Za-z0-9_])(?:u8|u|U|L)?"((?:[^"\\\n]|\\.)*)"')
IDENT = re.compile(r'^[A-Za-z_][A-Za-z0-9_]*$')

# --- the declarations, found in the code ------------------------------------
tables = {}      # table name -> set of (section, key)
tablefile = {}   # table name -> path
declfiles = {}   # KeyDeclFile name -> table name
accessors = {}   # accessor function -> KeyDeclFile name
for path in sources(DECL_DIRS):
    if '/ui/' in path:
        continue
    t = text_of(path)
    for m in re.finditer(r'\bKeyDecl\s+([A-Za-z_][A-Za-z0-9_]*)\s*\[\s*\]\s*=', t):
        a, b = block_after(t, m.end())
        tables[m.group(1)] = set(re.findall(r'\{\s*"([^"]*)"\s*,\s*"([^"]*)"', t[a:b]))
        tablefile[m.group(1)] = path
    for m in re.finditer(r'\bKeyDeclFile\s+([A-Za-z_][A-Za-z0-9_]*)\s*\{\s*"[^"]*"\s*,\s*([A-Za-z_][A-Za-z0-9_]*)\s*\}', t):
        declfiles[m.group(1)] = m.group(2)
    for m in re.finditer(r'\bKeyDeclFile\s*&\s*([A-Za-z_][A-Za-z0-9_]*)\s*\(\s*\)\s*\{\s*return\s+([A-Za-z_][A-Za-z0-9_]*)\s*;', t):
        accessors[m.group(1)] = m.group(2)
DECL_NAMES = dict(declfiles)
for acc, df in accessors.items():
    if df in declfiles:
        DECL_NAMES[acc] = declfiles[df]
all_pairs = set().union(*tables.values()) if tables else set()
all_names = {k for _, k in all_pairs} | {p for s, _ in all_pairs for p in s.split(':')}

# --- the functions of the scanned files -------------------------------------
DEF = re.compile(r'^(?:(?=[A-Za-z_])[^\n;{}()]*?'
                 r'|[ \t]+(?:(?:static|inline|constexpr|virtual|explicit)\s+)*(?!return\b|else\b|case\b|co_return\b)'
                 r'[A-Za-z_][A-Za-z0-9_:<>,*& \t]*[ \t*&]+)'
                 r'\b([A-Za-z_][A-Za-z0-9_]*)\(([^;{]*)\)\s*(?:const\s*)?(?:noexcept\s*)?(?:override\s*)?(?:->\s*[^{;]*)?\{', re.M)
LAMBDA_DEF = re.compile(r'\b(?:static\s+)?(?:const\s+)?auto\s+([A-Za-z_][A-Za-z0-9_]*)\s*=\s*\[[^\]]*\]\s*(\([^)]*\))?[^;{()]*\{')
funcs = []   # (path, name, params, start, a, b)
for path in sources(SCAN_DIRS, SCAN_FILES):
    t = text_of(path)
    for dm in DEF.finditer(t):
        name = dm.group(1)
        if name in ('if', 'for', 'while', 'switch', 'catch'):
            continue
        try:
            a, b = block_after(t, dm.end() - 1)
        except ValueError:
            continue
        funcs.append((path, name, dm.group(2), dm.start(), a, b))
    # A lambda held in a file-scope or static variable is a helper called by
    # its name.
    for dm in LAMBDA_DEF.finditer(t):
        # At file scope, or kept in a static variable: a helper, not a
        # reader's own local lookup.
        line_start = t.rfind('\n', 0, dm.start()) + 1
        if t[line_start:dm.start()].strip() or not (dm.group(0).startswith('static') or dm.start() == line_start):
            continue
        try:
            a, b = block_after(t, dm.end() - 1)
        except ValueError:
            continue
        funcs.append((path, dm.group(1), dm.group(2) or '', dm.start(), a, b))

# Nested definitions (a local lambda) belong to the function around them.
by_name = {}
for f in funcs:
    by_name.setdefault(f[1], []).append(f)

# --- which functions read keys ---------------------------------------------
READER_TYPE = r'\b(?:ConsoleIniReader|SpoReader|LangReader|StrictIni|IniFile)\b'
# The read primitives come from the code: every function of the readers'
# headers (and the readers' own files) that takes an attribute's name with
# the lines or the component it reads, or an ini section with its key; a
# writer, a remover or a renamer is none. The two hand-named ones stay as a
# floor, so a header moved elsewhere cannot empty the list unseen.
PRIM_NAMES = {'GetAttrStr', 'ReadAttrField'}
PRIM_MEMBERS = {'valueExists', 'readString', 'readSection', 'readSectionValues', 'forEachKey'}
PRIM_DECL = re.compile(r'\b([A-Za-z_][A-Za-z0-9_]*)\s*\(([^;{}()]*(?:\([^()]*\)[^;{}()]*)*)\)\s*(?:const\s*)?[;{]')
# Member names too common to tell an ini read from a map's or a counter's
# (value, lookup, number: a reader holding a StrictIni is one anyway) or
# that make no read (place builds a message's place).
NOT_PRIM_MEMBERS = {'value', 'lookup', 'place', 'number', 'noteDefaultedValue'}
NOT_READ = re.compile(r'(?i)^(write|save|delete|remove|rename|erase|set)')
for root in ['src/compiler', 'src/platform', 'src/core', 'src/console', 'src/lang', 'src/params']:
    for dirpath, _, names in os.walk(root):
        for name in names:
            if not name.endswith(('.h', '.cpp')):
                continue
            t = strip_comments(open(os.path.join(dirpath, name), encoding='utf-8', errors='replace').read())
            for m in PRIM_DECL.finditer(t):
                fn, params = m.group(1), m.group(2)
                if NOT_READ.match(fn) or fn in ('if', 'for', 'while', 'switch', 'return'):
                    continue
                attr = re.search(r'(?:const\s+QString\s*&|QStringView)\s*(?:name|attr|key)\b', params) and \
                    re.search(r'\b(?:Lines|OpisComponent_type)\b', params)
                ini = re.search(r'(?:const\s+QString\s*&|QStringView)\s*section\b', params) and \
                    re.search(r'(?:const\s+QString\s*&|QStringView)\s*key\b', params)
                if attr:
                    PRIM_NAMES.add(fn)
                elif ini and name in ('ini_file.h', 'strict_field.h') and fn not in NOT_PRIM_MEMBERS:
                    PRIM_MEMBERS.add(fn)
if not {'GetAttrFloat', 'ReadAttrFloat', 'ReadAttrRefField', 'ReadAttrValue', 'attrValue'} <= PRIM_NAMES:
    sys.exit('check-key-decls: the attribute read primitives could not be found in the headers: %s' % sorted(PRIM_NAMES))
PRIMITIVE = re.compile(r'\b(?:' + '|'.join(sorted(PRIM_NAMES)) + r')\s*\(|\.\s*(?:' + '|'.join(sorted(PRIM_MEMBERS)) +
                       r')\s*\('
                       r'|' + READER_TYPE + r'\s+[A-Za-z_][A-Za-z0-9_]*\s*[({]')
WRITER = re.compile(r'(?i)(write|save)')
def body(f):
    return text_of(f[0])[f[4]:f[5]]
def mentions_decl(s):
    return {DECL_NAMES[m.group(1)] for m in re.finditer(r'\b([A-Za-z_][A-Za-z0-9_]*)\b', s) if m.group(1) in DECL_NAMES}

MENTION = re.compile(r'(?<![A-Za-z0-9_])([A-Za-z_][A-Za-z0-9_]*)\b(?!\s*=[^=])')
direct = {}
for f in funcs:
    direct[f] = mentions_decl(body(f))
# A lookup wrapper (given a section and a key as texts) names its declaration
# wherever it is called.
# So does a function whose body only returns what a lookup gives (the keys
# of a section, a key's text).
def is_wrapper_shape(f):
    return 'const char*' in f[2] or re.fullmatch(r'\{\s*return\b[^;]*;\s*\}', body(f))
wrappers = {f[1]: direct[f] for f in funcs if direct[f] and is_wrapper_shape(f)}
# A wrapper of a wrapper is one too.
while True:
    grown = False
    for f in funcs:
        if not is_wrapper_shape(f):
            continue
        got = set(direct[f])
        for m in set(x.group(1) for x in MENTION.finditer(body(f))):
            if m in wrappers and m != f[1]:
                got |= wrappers[m]
        if got and got != wrappers.get(f[1], set()) and not got <= wrappers.get(f[1], set()):
            wrappers[f[1]] = wrappers.get(f[1], set()) | got
            grown = True
    if not grown:
        break

def helpers_of(f, anywhere=False):
    # The functions f calls or hands on (a call through a pointer or a
    # callback names the function too): those of its own file, and with
    # `anywhere` those of the other scanned files when its own has none.
    s = body(f)
    out = []
    for m in set(x.group(1) for x in MENTION.finditer(s)):
        if m not in by_name or m == f[1]:
            continue
        own = [g for g in by_name[m] if g[0] == f[0]]
        out += own if own or not anywhere else by_name[m]
    return [g for g in out if not WRITER.match(g[1])]

callers = {}
for f in funcs:
    for g in helpers_of(f, True):
        callers.setdefault(g, set()).add(f)

def decls_of(f, seen=None):
    d = set(direct[f])
    for m in set(x.group(1) for x in MENTION.finditer(body(f))):
        if m in wrappers:
            d |= wrappers[m]
    return d

is_reader = {}
for f in funcs:
    if WRITER.match(f[1]):
        continue
    params_reader = re.search(READER_TYPE, f[2]) is not None
    # A member of a reader class reads for whoever calls it.
    ft = text_of(f[0])
    at = ft.find(f[1] + '(', f[3], f[4])
    member = at >= 0 and re.search(r'\b(?:ConsoleIniReader|LangReader|StrictIni)\s*::\s*$', ft[ft.rfind('\n', 0, f[3]) + 1:at])
    if params_reader or member or PRIMITIVE.search(body(f)) or decls_of(f):
        is_reader[f] = True


LOOKUP2 = re.compile(r'\b(?:declaredKey|declaredKeyText|declaredKeys)\s*\(\s*([A-Za-z_][A-Za-z0-9_:]*)(?:\(\))?\s*,\s*"([^"]*)"(?:\s*,\s*"([^"]*)")?')
WRAPCALL = re.compile(r'\b([A-Za-z_][A-Za-z0-9_]*)\s*\(\s*"([^"]*)"\s*,\s*"([^"]*)"')
# A local lookup bound to a section: const auto K = [..](const char* key) { return declaredKey(decl, "Sec", key); }
BOUND = re.compile(r'\bauto\s+([A-Za-z_][A-Za-z0-9_]*)\s*=\s*\[[^\]]*\]\s*\(\s*const\s+char\s*\*\s*[A-Za-z_]+\s*\)[^{;]*\{\s*return\s+'
                   r'(?:declaredKey|declaredKeyText|([A-Za-z_][A-Za-z0-9_]*))\s*\(\s*(?:([A-Za-z_][A-Za-z0-9_]*)(?:\(\))?\s*,\s*)?"([^"]*)"')
MARK_CALL = re.compile(r'\b(?:startsWith|endsWith|contains|numberAfter|IndexedAttrName|compare)\s*\(')
KEY_ARG = [  # read primitives and the argument that is the key
    (re.compile(r'\bGetAttrStr\s*\('), 0), (re.compile(r'\bReadAttrField\s*\('), 1),
    (re.compile(r'\.\s*(?:valueExists|readString|has|number|text|flag|optional|optionalBool)\s*\('), 1),
]

def split_args(s, start):
    # The arguments of the call whose "(" is at start.
    a, b = block_after(s, start, '(', ')')
    inner, args, depth, cur = s[a + 1:b - 1], [], 0, ''
    i = 0
    while i < len(inner):
        c = inner[i]
        if c == '"':
            j = i + 1
            while j < len(inner) and inner[j] != '"':
                j += 2 if inner[j] == '\\' else 1
            cur += inner[i:j + 1]
            i = j + 1
            continue
        if c in '([{<' and not (c == '<' and depth == 0 and False):
            depth += c != '<'
        if c in ')]}':
            depth -= 1
        if c == ',' and depth == 0:
            args.append(cur)
            cur = ''
        else:
            cur += c
        i += 1
    args.append(cur)
    return args

def tname(dname):
    return tables.get(dname, set())

# Named constants that hold a text (static const char kKey[] = "KEY";
# const QString kSec = QStringLiteral("Sec")): their text is judged where
# they are used. And file-scope tables whose rows start with a text: their
# row names are judged where a reader walks them.
consts = {}
rowtables = {}
for path in sources(SCAN_DIRS, SCAN_FILES):
    t = text_of(path)
    for cm in re.finditer(r'^(?:static\s+|inline\s+)?(?:const|constexpr)\b[^;{}=()\n]*?\b([A-Za-z_][A-Za-z0-9_]*)\s*(?:\[\s*\])?\s*=\s*'
                          r'(?:QStringLiteral\s*\(|QLatin1StringView\s*\(|QLatin1String\s*\(|QString::fromLatin1\s*\()?\s*'
                          r'((?:u8|u|U|L)?"(?:[^"\\]|\\.)*")\s*\)?\s*;', t, re.M):
        consts.setdefault(cm.group(1), []).append((path, cm.start(2)))
    for tm in re.finditer(r'^(?:static\s+)?(?:const|constexpr)\s+([^;=()\n]*?)\b([A-Za-z_][A-Za-z0-9_]*)\s*(?:\[\s*\])?\s*=\s*\{', t, re.M):
        try:
            a, b = block_after(t, tm.end() - 1)
        except ValueError:
            continue
        # Every text of every row that is not a lookup's own argument.
        inner = t[a + 1:b - 1]
        skip = set()
        for lm in re.finditer(r'\b[A-Za-z_][A-Za-z0-9_]*\s*\(\s*(?:[A-Za-z_][A-Za-z0-9_:]*(?:\(\))?\s*,\s*)?"[^"]*"(?:\s*,\s*"[^"]*")?', inner):
            skip |= {x.start() for x in LITERAL.finditer(inner, lm.start(), lm.end())}
        rows = []
        for rm in re.finditer(r'\{', inner):
            # A row: the texts of one innermost brace pair.
            try:
                ra, rb = block_after(inner, rm.start())
            except ValueError:
                continue
            if '{' in inner[ra + 1:rb - 1]:
                continue
            rtexts = [(a + 1 + lm.start(), lm.group(1)) for lm in LITERAL.finditer(inner, ra, rb)]
            rows.append([(at, v) if at - a - 1 not in skip else (at, None) for at, v in rtexts])
        if any(rows):
            tmatch = re.search(r'(?:std::array\s*<\s*|\b)([A-Za-z_][A-Za-z0-9_]*)\s*(?:<[^>]*>)?\s*(?:,\s*\d+\s*>)?\s*$', tm.group(1).strip())
            rowtables.setdefault(tm.group(2), []).append((path, tmatch.group(1) if tmatch else '', rows))

# The text members of each struct, in order: a row's texts are its text
# members' values, so the member a reader takes names the text it reads.
text_members = {}
for path in sources(['src']) + [os.path.join(b_, n) for b_, _, ns in os.walk('src') for n in ns if n.endswith('.h')]:
    if '/ui/' in path:
        continue
    t = text_of(path)
    for sm in re.finditer(r'\bstruct\s+([A-Za-z_][A-Za-z0-9_]*)\s*\{', t):
        try:
            a, b = block_after(t, sm.end() - 1)
        except ValueError:
            continue
        text_members.setdefault(sm.group(1), [mm.group(1) for mm in re.finditer(
            r'\bconst\s+(?:char|char16_t)\s*\*\s*(?:const\s+)?([A-Za-z_][A-Za-z0-9_]*)\s*(?:=[^;]*)?;', t[a:b])])

LOCALDECL = re.compile(r'\bKeyDeclFile\s*&\s*([A-Za-z_][A-Za-z0-9_]*)\s*=\s*([A-Za-z_][A-Za-z0-9_]*)')

def own_decls(f):
    d = decls_of(f)
    for m in LOCALDECL.finditer(body(f)):
        if m.group(2) in DECL_NAMES:
            d.add(DECL_NAMES[m.group(2)])
    return d

for f in sorted(is_reader, key=lambda x: (x[0], x[3])):
    path, func = f[0], f[1]
    s = body(f)
    base = f[4]
    gw = lambda p, path=path: f'{path}:{line_of(text_of(path), p)}'
    local = dict(DECL_NAMES)
    for m in LOCALDECL.finditer(s):
        if m.group(2) in DECL_NAMES:
            local[m.group(1)] = DECL_NAMES[m.group(2)]
    # The declarations it reads through: its own, else those of the
    # functions that call it (a helper given its keys by its caller).
    decls = own_decls(f)
    inherited = not decls
    if inherited:
        seen, todo = {f}, [f]
        while todo:
            g = todo.pop()
            for c in callers.get(g, ()):
                if c in seen:
                    continue
                seen.add(c)
                dc = own_decls(c)
                if dc:
                    decls |= dc
                else:
                    todo.append(c)
    pairs = set().union(*(tname(d) for d in decls)) if decls else set()
    own_secs, bound = set(), {}
    for m in LOOKUP2.finditer(s):
        own_secs.add(m.group(2))
    for m in BOUND.finditer(s):
        bound[m.group(1)] = m.group(4)
        own_secs.add(m.group(4))
    for m in WRAPCALL.finditer(s):
        if m.group(1) in wrappers:
            own_secs.add(m.group(2))
    # A lookup whose section is not a text (a family chosen at run time, a
    # section handed in) may read any section of its declaration.
    if re.search(r'\b(?:declaredKey|declaredKeyText|declaredKeys)\s*\(\s*[A-Za-z_][A-Za-z0-9_:]*(?:\(\))?\s*,(?!\s*")', s):
        own_secs = set()
    parts = {p for o in own_secs for p in o.split(':')}
    secs = {x for x, _ in pairs if x in own_secs or x.split(':')[0] in parts} if own_secs and not inherited \
        else {x for x, _ in pairs}
    names = {k for x, k in pairs if x in secs} | {p for x in secs for p in x.split(':')}
    looked = set()
    for m in LOOKUP2.finditer(s):
        looked |= {m.start(2), m.start(3)} if m.group(3) is not None else {m.start(2)}
        dn = local.get(m.group(1))
        if dn is None:
            faults.append(f'{gw(base + m.start())}: {func} reads through "{m.group(1)}", which the check cannot tell '
                          f'for a key declaration')
            continue
        if m.group(3) is None:
            if not any(sec == m.group(2) for sec, _ in tname(dn)):
                faults.append(f'{gw(base + m.start())}: {func} walks the keys of section "{m.group(2)}", '
                              f'which {tablefile[dn]} ({dn}) does not declare')
        elif (m.group(2), m.group(3)) not in tname(dn):
            faults.append(f'{gw(base + m.start())}: {func} reads [{m.group(2)}] "{m.group(3)}", '
                          f'which {tablefile[dn]} ({dn}) does not declare')
    for m in WRAPCALL.finditer(s):
        if m.group(1) in wrappers:
            looked |= {m.start(2), m.start(3)}
            if not any((m.group(2), m.group(3)) in tname(dn) for dn in wrappers[m.group(1)]):
                faults.append(f'{gw(base + m.start())}: {func} reads [{m.group(2)}] "{m.group(3)}", '
                              f'which {", ".join(sorted(wrappers[m.group(1)]))} does not declare')
    for m in BOUND.finditer(s):
        looked.add(m.start(4))
    for name, sec in bound.items():
        for m in re.finditer(r'(?<![A-Za-z0-9_.>])' + re.escape(name) + r'\s*\(\s*"([^"]*)"\s*\)', s):
            looked.add(m.start(1))
            if not any((sec, m.group(1)) in tname(dn) for dn in decls):
                faults.append(f'{gw(base + m.start())}: {func} reads [{sec}] "{m.group(1)}", '
                              f'which {", ".join(sorted(decls))} does not declare')
    # A local lookup given section and key, K("sec", "key"): of the reader's declarations.
    for m in re.finditer(r'(?<![A-Za-z0-9_.>])([A-Z])\s*\(\s*"([^"]*)"\s*,\s*"([^"]*)"', s):
        if m.group(1) in wrappers:
            continue
        looked |= {m.start(2), m.start(3)}
        if not any((m.group(2), m.group(3)) in tname(dn) for dn in decls):
            faults.append(f'{gw(base + m.start())}: {func} reads [{m.group(2)}] "{m.group(3)}", '
                          f'which {", ".join(sorted(decls)) or "no key declaration"} does not declare')
    # A text a value is compared with (a recovery's kind, a prototype's
    # mark) names no key.
    for m in re.finditer(r'[!=]=\s*(?:QLatin1String(?:View)?\s*\(|QStringLiteral\s*\()?\s*(?:u8|u|U|L)?"', s):
        looked.add(m.end())
    for m in MARK_CALL.finditer(s):
        try:
            a, b = block_after(s, m.end() - 1, '(', ')')
        except ValueError:
            continue
        # (A name with its own quotes, "\"PRODUCT\"", is looked for as an
        # attribute's name: a read, never a mark.)
        for lm in LITERAL.finditer(s, a, b):
            if not re.fullmatch(r'\\"[A-Za-z_][A-Za-z0-9_]*\\"', lm.group(1)):
                looked.add(lm.start(1))
    # A value given to a member (a default the reader starts from) is no key.
    for m in re.finditer(r'(?:\.|->)\s*[A-Za-z_][A-Za-z0-9_]*\s*=\s*(?:QStringLiteral\s*\(|QLatin1String(?:View)?\s*\()?\s*(?:u8|u|U|L)?"', s):
        looked.add(m.end())
    # A key handed to a read primitive as a text that is no name: no
    # declaration holds one, and the check could not tell it from a message.
    for rx, n in KEY_ARG:
        for m in rx.finditer(s):
            try:
                args = split_args(s, m.end() - 1)
            except ValueError:
                continue
            if len(args) > n:
                lm = re.fullmatch(r'\s*(?:QStringLiteral\s*\(|QLatin1StringView\s*\(|QString::fromLatin1\s*\()?\s*'
                                  r'(?:u8|u|U|L)?"((?:[^"\\]|\\.)*)"\s*\)?\s*', args[n])
                if lm and not IDENT.match(lm.group(1)):
                    faults.append(f'{gw(base + m.start())}: {func} reads the key "{lm.group(1)}", which is no name '
                                  f'a key declaration holds')
    lits = [(path, base + lm.start(), lm.group(1), s[lm.end():lm.end() + 8]) for lm in LITERAL.finditer(s)
            if lm.start(1) not in looked]
    for name in set(x.group(1) for x in MENTION.finditer(s)):
        for cpath, at in consts.get(name, ()):
            if cpath != path and not cpath.startswith(os.path.dirname(path)):
                continue
            ct = text_of(cpath)
            lm = LITERAL.match(ct, at)
            if lm:
                lits.append((cpath, at, lm.group(1), ct[lm.end():lm.end() + 8]))
        for tpath, rtype, rows in rowtables.get(name, ()):
            if tpath != path and not tpath.startswith('src/core/'):
                continue
            # The texts the reader takes of each row: those of the members it
            # names (r.netName), else the row's first text, its name.
            members = text_members.get(rtype, [])
            used = [i for i, mname in enumerate(members) if re.search(r'(?:\.|->)\s*' + mname + r'\b', s)]
            for row in rows:
                for i in used or [0]:
                    if i >= len(row) or row[i][1] is None:
                        continue
                    at, value = row[i]
                    if IDENT.match(value) and value not in names:
                        faults.append(f'{tpath}:{line_of(text_of(tpath), at)}: {func} walks the table {name}, whose row '
                                      f'names "{value}", which {", ".join(sorted(decls)) or "no key declaration"} does not declare')
    for lpath, at, value, after in lits:
        if re.match(r'\s*\)?\s*\.arg\s*\(', after) and '%' in value:
            value = re.sub(r'%\d+', '', value)
        # A key matched with its own quotes ("\"PRODUCT\"").
        quoted = re.fullmatch(r'\\"([A-Za-z_][A-Za-z0-9_]*)\\"', value)
        if quoted:
            value = quoted.group(1)
        if not IDENT.match(value) or value in names:
            continue
        where = f'{lpath}:{line_of(text_of(lpath), at)}'
        if not decls:
            faults.append(f'{where}: {func} reads the key "{value}" through no key declaration')
        else:
            faults.append(f'{where}: {func} spells the key "{value}", which {", ".join(sorted(decls))} does not declare')

# A lookup outside any function (a table's row naming its key by a lookup,
# a constant made by one) is judged where it stands.
for path in sources(SCAN_DIRS, SCAN_FILES):
    t = text_of(path)
    for m in LOOKUP2.finditer(t):
        dn = DECL_NAMES.get(m.group(1))
        if dn is not None and m.group(3) is not None and (m.group(2), m.group(3)) not in tname(dn):
            faults.append(f'{path}:{line_of(t, m.start())}: reads [{m.group(2)}] "{m.group(3)}", '
                          f'which {tablefile[dn]} ({dn}) does not declare')
    for m in WRAPCALL.finditer(t):
        if m.group(1) in wrappers and not any((m.group(2), m.group(3)) in tname(dn) for dn in wrappers[m.group(1)]):
            faults.append(f'{path}:{line_of(t, m.start())}: reads [{m.group(2)}] "{m.group(3)}", '
                          f'which {", ".join(sorted(wrappers[m.group(1)]))} does not declare')

# Every declaration with a reference key is run by the reference test
# (tests/consoleimage/reference_declarations_test.cpp) over every wrong
# target: a declaring file its list of declarations lacks fails here.
REF_TEST = 'tests/consoleimage/reference_declarations_test.cpp'
try:
    rt = strip_comments(open(REF_TEST, encoding='utf-8').read())
    lm = re.search(r'for\s*\(\s*const\s+KeyDeclFile\s*\*\s*\w+\s*:\s*\{([^}]*)\}', rt)
    listed = set(re.findall(r'&\s*([A-Za-z_][A-Za-z0-9_]*)\s*\(\s*\)', lm.group(1))) if lm else set()
    if not lm:
        faults.append(f'{REF_TEST}: its loop over the declaring files not found')
    for dfile, table in declfiles.items():
        tp = tablefile.get(table)
        if not tp:
            continue
        ttext = text_of(tp)
        m = re.search(r'\bKeyDecl\s+' + re.escape(table) + r'\s*\[\s*\]\s*=', ttext)
        a, b = block_after(ttext, m.end())
        if not re.search(r'RefTarget::(?!None\b)\w+', ttext[a:b]):
            continue
        accs = {acc for acc, df in accessors.items() if df == dfile}
        if not accs & listed:
            faults.append(f'{tp}: {table} declares references, but {REF_TEST} runs no case over '
                          f'{" or ".join(sorted(accs)) or dfile + " (it has no accessor)"}')
except OSError as e:
    faults.append(f'{REF_TEST}: not readable ({e.strerror})')

for x in sorted(set(faults)):
    print('check-key-decls: ' + x, file=sys.stderr)
sys.exit(1 if faults else 0)
PY
