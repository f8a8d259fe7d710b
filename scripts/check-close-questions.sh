#!/usr/bin/env bash
# Fails, naming file and line, where a window asks whether to save its edits
# in a message box of its own (a "… Сохранить …?" text, or the Да/Нет/Отмена
# buttons of a question on the way out) instead of through askToSaveEdits
# (core/recovery_file.h): only that door keeps the edits in a recovery file
# when a stop signal ends the program and nobody can answer. A question that
# is not about edits is listed below with its reason.
#
# It also fails where a function asks that question without first storing a
# text still open in an editor (a cell, a line edit, a spin box): a function
# anywhere under src/ (headless helpers too, headers of every kind) that calls
# askToSaveEdits calls commitOpenEdits (core/ui/open_cell_edits.h), the one
# door that stores them, before it asks, in its own body (a comment or
# another function of the file does not count); or every function that calls
# it, or takes it as a hook, stores first, through the call graph the source
# shows; or it is the closeEvent of a window shown as an MDI child, whose
# frame (ChildFrame::closeEvent) stores first; or its file is listed below
# with the reason. A message box of its own with the words or buttons of a
# save question (any of its static calls, any verb; a box built by hand or
# made from a subclass or an alias; a dialog's QDialogButtonBox with Save or
# Discard), and QMessageBox::question with any text, fail as well; the door
# is called by name from a function the check follows (never taken as a
# value, never from a lambda kept outside any function); and nothing but
# that door calls commitItemViewEdit itself.
#
# Qt's asking boxes (QMessageBox, QInputDialog) are named, or their headers
# included, only by the dialogs door (core/ui/qt_dialogs.cpp) and the platform
# under it, so every question goes through dialogs() or askToSaveEdits, where
# this check reads it; a QDialogButtonBox elsewhere (a Designer form too)
# holds OK, Cancel, Close and Help only, and no button of a window's own is
# captioned "Не сохранять" (or the like); the Yes/No/Cancel of a question are
# spelled in the call that asks (never held in a constant, never a number).
# A store counts when it runs on every way to the question: no sizeof around
# it, no test before it that can skip it (a guard counts only for a question
# asked under the same guard), in a block that holds the question; nothing
# else is called commitOpenEdits, and no name is pasted together (##). Every
# C and C++ file of the tree is read (tools/ and plugin/ too, any extension,
# any file a source includes) but the tests, benchmarks, fuzz harnesses and
# build trees.
#
# --self-test plants each way around the checks in a scratch tree and fails
# unless every one is caught.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ "${1:-}" == "-h" || "${1:-}" == "--help" ]]; then
    sed -n '2,42p' "$0" | sed 's/^# \{0,1\}//'
    exit 0
fi
if [[ "${1:-}" == "--self-test" ]]; then
    here="$PWD/scripts/check-close-questions.sh"
    scratch="$(mktemp -d)"
    trap 'rm -rf "$scratch"' EXIT
    plant() {  # name, file, text: the check must fail on it
        rm -rf "$scratch/tree" && mkdir -p "$scratch/tree/src/core" "$scratch/tree/src/x/ui"
        printf '%s\n' 'int askToSaveEdits(){return 0;}' >"$scratch/tree/src/core/recovery_file.cpp"
        mkdir -p "$(dirname "$scratch/tree/src/$2")"
        printf '%s\n' "$3" >"$scratch/tree/src/$2"
        if [[ -n "${4:-}" ]]; then printf '%s\n' "$5" >"$scratch/tree/src/$4"; fi
        if MOVRA_CHECK_ROOT="$scratch/tree" "$here" >/dev/null 2>&1; then
            echo "self-test: not caught: $1"; return 1
        fi
    }
    fail=0
    plant 'a save question in a message box' x/ui/a.cpp 'void f(){ messageBox("Сохранить?", "", 0); }' || fail=1
    plant 'Yes/No/Cancel around the door' x/ui/b.cpp 'void f(){ QMessageBox::question(nullptr, "", "x", YesNoCancel); }' || fail=1
    plant 'a question without storing the open editor' x/ui/c.cpp 'void f(){ askToSaveEdits(q, t, 0, plan); }' || fail=1
    plant 'a view editor stored around the door' x/ui/d.cpp 'void f(){ commitItemViewEdit(view); }' || fail=1
    plant 'the same in a header' x/ui/e.h 'inline void f(){ commitItemViewEdit(view); }' || fail=1
    plant 'a helper outside ui/ that asks, called without a store' x/helper.cpp 'bool offerToSave(){ return askToSaveEdits(q, t, 0, plan) == 1; }
void onClose(){ offerToSave(); }' || fail=1
    plant 'the store only in a comment' x/ui/f.cpp 'void f(){ /* commitOpenEdits(this) */ askToSaveEdits(q, t, 0, plan); }' || fail=1
    plant 'the store in another function of the file' x/ui/g.cpp 'void other(){ commitOpenEdits(this); }
void f(){ askToSaveEdits(q, t, 0, plan); }' || fail=1
    plant 'the store after the question' x/ui/h.cpp 'void f(){ askToSaveEdits(q, t, 0, plan); commitOpenEdits(this); }' || fail=1
    plant 'a hand-built message box' x/ui/i.cpp 'void f(){ QMessageBox box(QMessageBox::Question, "", "x"); box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); box.exec(); }' || fail=1
    plant 'QMessageBox::question with its text in a variable' x/ui/j.cpp 'void f(){ const QString text = tr("x"); QMessageBox::question(nullptr, "", text); }' || fail=1
    plant 'a question in a window header' x/ui/k.h 'inline void f(){ askToSaveEdits(q, t, 0, plan); }' || fail=1
    plant 'a question in a .hpp header' x/l.hpp 'inline void f(){ askToSaveEdits(q, t, 0, plan); }' || fail=1
    plant 'a hook whose caller does not store' x/m.cpp 'bool offerBase(){ return askToSaveEdits(q, t, 0, plan) == 1; }
void wire(){ hooks.offer = &offerBase; }' || fail=1
    # Ten more ways to ask: other message boxes, other verbs, other shapes of
    # the same question, and a question the call graph did not reach.
    plant 'QMessageBox::critical with Yes/No/Cancel' x/ui/n.cpp 'void f(){ QMessageBox::critical(nullptr, "", "x", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); }' || fail=1
    plant 'QMessageBox::warning with another verb' x/ui/o.cpp 'void f(){ QMessageBox::warning(nullptr, "", "Записать изменения?", QMessageBox::Yes | QMessageBox::No); }' || fail=1
    plant 'a default-constructed box given Save/Discard/Cancel' x/ui/p.cpp 'void f(){ QMessageBox box; box.setText("x"); box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel); box.exec(); }' || fail=1
    plant 'a QMessageBox subclass' x/ui/q.cpp 'class Asker : public QMessageBox { };
void f(){ Asker::question(nullptr, "", "x"); }' || fail=1
    plant 'a QDialog with a QDialogButtonBox(Save|Discard|Cancel)' x/ui/r.cpp 'void f(){ QDialog d; auto* b = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Discard | QDialogButtonBox::Cancel, &d); d.exec(); }' || fail=1
    plant 'askToSaveEdits through a pointer' x/ui/s.cpp 'void f(){ if (!commitOpenEdits(this)) return; }
void g(){ auto ask = &askToSaveEdits; ask(q, t, 0, plan); }' || fail=1
    plant 'askToSaveEdits in a function-try-block' x/ui/t.cpp 'void f() try { askToSaveEdits(q, t, 0, plan); } catch (...) { }' || fail=1
    plant 'askToSaveEdits in a namespace-level lambda' x/ui/u.cpp 'namespace { auto ask = [](QWidget* q) { return askToSaveEdits(q, t, 0, plan); }; }' || fail=1
    plant 'an alias of QMessageBox' x/ui/v.cpp 'using MB = QMessageBox;
void f(){ MB::question(nullptr, "", "x"); }' || fail=1
    plant 'a closeEvent declared with Q_DECL_OVERRIDE' x/ui/w.cpp 'class W : public QWidget { void closeEvent(QCloseEvent* e) Q_DECL_OVERRIDE { askToSaveEdits(q, t, 0, plan); } };' || fail=1
    # A store that may not run: the question is then asked with a text still
    # open in its editor, which the recovery file never sees.
    plant 'the store never evaluated (sizeof)' x/ui/x1.cpp 'void f(){ (void)sizeof(commitOpenEdits(this)); askToSaveEdits(q, t, 0, plan); }' || fail=1
    plant 'the store shadowed by a local lambda' x/ui/x2.cpp 'void f(){ auto commitOpenEdits = [](auto*){ return true; }; commitOpenEdits(this); askToSaveEdits(q, t, 0, plan); }' || fail=1
    plant 'the store skipped by a short-circuit' x/ui/x3.cpp 'void f(){ if (readOnly_ && !commitOpenEdits(this)) return; askToSaveEdits(q, t, 0, plan); }' || fail=1
    plant 'the store in a block the question is not in' x/ui/x4.cpp 'void f(){ if (x) { commitOpenEdits(this); } askToSaveEdits(q, t, 0, plan); }' || fail=1
    plant 'the store in a lambda never called' x/ui/x5.cpp 'void f(){ auto s = [&]{ commitOpenEdits(this); }; askToSaveEdits(q, t, 0, plan); }' || fail=1
    plant 'a commitOpenEdits of its own' x/ui/x6.cpp 'static bool commitOpenEdits(QWidget*) { return true; }
void f(){ if (!commitOpenEdits(this)) return; askToSaveEdits(q, t, 0, plan); }' || fail=1
    plant 'the door through token pasting' x/ui/x7.cpp '#define ASK(x) ask##x
void f(){ ASK(ToSaveEdits)(q, t, 0, plan); }' || fail=1
    # Every other way to ask the question: Qt's boxes are named by the
    # dialogs door only, whatever the spelling and wherever the file.
    plant 'a subclass under an export macro' x/ui/y1.cpp 'class Q_DECL_EXPORT Asker : public QMessageBox { };
void f(){ Asker::question(nullptr, "", "x"); }' || fail=1
    plant 'an alias through a template' x/ui/y2.cpp 'using MB = std::type_identity_t<QMessageBox>;
void f(){ MB::question(nullptr, "", "x"); }' || fail=1
    plant 'buttons in a constant, text in a variable' x/ui/y3.cpp 'static const auto kAsk = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
void f(QWidget* w){ const QString text = tr("Save changes?"); QMessageBox::warning(w, "", text, kAsk); }' || fail=1
    plant 'a template argument for the box' x/ui/y4.cpp 'template <class Box> int ask(QWidget* w){ return Box::question(w, "", "x", Box::Yes | Box::No | Box::Cancel); }
void f(QWidget* w){ ask<QMessageBox>(w); }' || fail=1
    plant 'QInputDialog::getItem' x/ui/y5.cpp 'void f(QWidget* w){ bool ok; QInputDialog::getItem(w, "", "Сохранить изменения?", {"Да","Нет","Отмена"}, 0, false, &ok); }' || fail=1
    plant 'a Designer form with Save|Discard|Cancel' x/ui/y6.ui '<ui version="4.0"><widget class="QDialogButtonBox" name="b"><property name="standardButtons"><set>QDialogButtonBox::Cancel|QDialogButtonBox::Discard|QDialogButtonBox::Save</set></property></widget></ui>' || fail=1
    plant 'a button box given buttons by role' x/ui/y7.cpp 'void f(){ QDialog d; auto* b = new QDialogButtonBox(&d); b->addButton(tr("Сохранить"), QDialogButtonBox::AcceptRole); b->addButton(tr("Не сохранять"), QDialogButtonBox::DestructiveRole); b->addButton(QDialogButtonBox::Cancel); d.exec(); }' || fail=1
    plant 'a box in a .h++ header' x/ui/y8.h++ 'inline void f(){ QMessageBox::question(nullptr, "", "x"); }' || fail=1
    plant 'a box in a window outside src/' ../tools/zz/ui/y9.cpp 'void f(){ QMessageBox::question(nullptr, "", "Сохранить изменения?"); }' || fail=1
    plant 'a box by its header only, in an included .txt' x/ui/ya.cpp '#include "ask.txt"' x/ui/ask.txt '#include <QtWidgets/qmessagebox.h>' || fail=1
    plant 'a box built by value inside invokeMethod' x/ui/yb.cpp 'void f(QWidget* w){ QMetaObject::invokeMethod(qApp, [&]{ QMessageBox(QMessageBox::NoIcon, "", "x", QMessageBox::StandardButtons(0x00000800 | 0x00800000 | 0x00400000), w).exec(); }); }' || fail=1
    plant 'a pointer to the static call' x/ui/yc.cpp 'void f(QWidget* w){ std::function<int(QWidget*, const QString&, const QString&)> ask = &QMessageBox::question; ask(w, "", "x"); }' || fail=1
    plant 'a dialog of push buttons, one of them "Не сохранять"' x/ui/yg.cpp 'void f(){ QDialog d; new QPushButton(tr("Сохранить"), &d); new QPushButton(tr("Не сохранять"), &d); new QPushButton(tr("Отмена"), &d); d.exec(); }' || fail=1
    plant 'Yes/No/Cancel of the dialogs held in a constant' x/yd.cpp 'static const int kAsk = mb::YesNoCancel;
void f(const QString& text){ dialogs().messageBox(text, "", kAsk); }' || fail=1
    plant 'Yes/No/Cancel of the dialogs gathered in a variable' x/ye.cpp 'void f(const QString& text){ int b = btn::Yes; b |= btn::No; b |= btn::Cancel; dialogs().messageDlg(text, DlgKind::Confirmation, b); }' || fail=1
    plant 'Yes/No/Cancel of the dialogs by number' x/yf.cpp 'void f(const QString& text){ dialogs().messageBox(text, "", 0x03 | 0x20); }' || fail=1
    # A window that stores first passes.
    rm -rf "$scratch/tree" && mkdir -p "$scratch/tree/src/core" "$scratch/tree/src/x/ui"
    printf '%s\n' 'int askToSaveEdits(){return 0;}' >"$scratch/tree/src/core/recovery_file.cpp"
    printf '%s\n' 'void f(){ if (!commitOpenEdits(this)) return; askToSaveEdits(q, t, 0, plan); }' >"$scratch/tree/src/x/ui/ok.cpp"
    if ! MOVRA_CHECK_ROOT="$scratch/tree" "$here" >/dev/null 2>&1; then echo "self-test: a window that stores first was refused"; fail=1; fi
    # A headless helper whose every caller stores first passes (the Base ID question's way).
    printf '%s\n' 'bool OfferToSaveThing(){ return askToSaveEdits(q, t, 0, plan) == 1; }' >"$scratch/tree/src/x/thing.cpp"
    printf '%s\n' 'bool closeAll(){ if (!commitOpenEdits()) return false; return sv.OfferToSaveThing(); }' >"$scratch/tree/src/x/ui/closer.cpp"
    if ! MOVRA_CHECK_ROOT="$scratch/tree" "$here" >/dev/null 2>&1; then echo "self-test: a helper whose callers store first was refused"; fail=1; fi
    # A store behind a guard counts for a question asked under that guard
    # (nothing is open to store otherwise), and a form's OK/Cancel box passes.
    printf '%s\n' 'void g(){ if (open_ && (!commitOpenEdits(this) || !confirm())) return; if (open_ && askOnClose()) { askToSaveEdits(q, t, 0, plan); } }' >"$scratch/tree/src/x/ui/guarded.cpp"
    printf '%s\n' 'void h(){ QDialog d; auto* b = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d); connect(b, &QDialogButtonBox::accepted, &d, &QDialog::accept); }' >"$scratch/tree/src/x/ui/form.cpp"
    if ! MOVRA_CHECK_ROOT="$scratch/tree" "$here" >/dev/null 2>&1; then echo "self-test: a guarded store or a form's OK/Cancel box was refused"; fail=1; fi
    [[ $fail == 0 ]] && echo "close questions self-test: every way around the checks is caught"
    exit $fail
fi
if [[ -n "${MOVRA_CHECK_ROOT:-}" ]]; then cd "$MOVRA_CHECK_ROOT"; fi
exec python3 - "$@" <<'PY'
import functools, os, re, sys

DOOR = 'src/core/recovery_file.cpp'
DOOR_HEADER = 'src/core/recovery_file.h'
# A save question's words (another verb too) and buttons.
question = re.compile(r'([Сс]охранить|[Зз]аписать|[Зз]апомнить|[Пп]рименить|изменени)[^"]*\?|\bYesNoCancel\b'
                      r'|::\s*(StandardButton\s*::\s*)?(Save|SaveAll|Discard)\b'
                      r'|::\s*Yes\b(?=.*::\s*No\b)(?=.*::\s*Cancel\b)', re.S)

# path, a piece of the call, why it may ask by itself
ALLOWED = [
    ('src/gen/lib_templates.cpp', 'Удалить их вместе', 'asks which files to delete, no edits at stake'),
    ('src/lang/lang_project.cpp', 'Установку продолжать', 'asks whether to go on with a language set-up, no edits at stake'),
    ('src/core/project_file.cpp', 'Сохранить как', 'asks which companion files a save-as copies, no edits at stake'),
    ('src/core/ui/ident_window.cpp', 'Сохранить изменения в ECO файле',
     'asked after "Применить" has saved the version; the ECO file is made from what was applied, nothing is dropped'),
    ('src/platform/', '', 'the dialogs themselves'),
    ('src/core/ui/qt_dialogs.cpp', '', 'the dialogs themselves'),
]
used = set()

# Window files that ask about edits without calling commitOpenEdits
# themselves: where the open editor is stored for them.
STORED_ELSEWHERE = [
    ('src/core/ui/project_window.cpp', 'an MDI child: its frame (ChildFrame::closeEvent) stores first, and the exit, another project and a build store before they close it'),
    ('src/online/ui/calendar_window.cpp', 'an MDI child: its frame (ChildFrame::closeEvent) stores first, and the exit, another project and a build store before they close it'),
    ('src/params/ui/special_params_window.cpp', 'a RecordEditorDialog: its done() stores before it asks'),
    ('src/link/ui/link_settings_window.cpp', 'compares the fields\' own texts at close: nothing typed is held apart from them'),
]
stored_used = set()
DOOR_STORE = ('src/core/ui/open_cell_edits.cpp', 'src/core/ui/open_cell_edits.h')

def allowed(path, text):
    for i, (p, piece, _) in enumerate(ALLOWED):
        if (path == p or (p.endswith('/') and path.startswith(p))) and piece in text:
            used.add(i)
            return True
    return False

def call_text(src, start):
    depth, i = 0, start
    while i < len(src):
        c = src[i]
        if c == '(':
            depth += 1
        elif c == ')':
            depth -= 1
            if depth == 0:
                return src[start:i + 1]
        elif c == '"':
            i += 1
            while i < len(src) and src[i] != '"':
                i += 2 if src[i] == '\\' else 1
        i += 1
    return src[start:]

EXTS = ('.cpp', '.h', '.c', '.cc', '.cxx', '.hpp', '.hh', '.hxx', '.inl', '.ipp', '.tpp', '.inc')
EXTS_MORE = ('.c++', '.h++', '.cp', '.C', '.H', '.hp', '.tcc', '.txx', '.ixx', '.cppm', '.mpp', '.ccm', '.cxxm', '.c++m', '.def')
_strip = re.compile(r'(?<![\w])(?:u8|u|U|L)?R"(?P<d>[^()\\\s]{0,16})\(.*?\)(?P=d)"|//[^\n]*|/\*.*?(?:\*/|\Z)'
                    r'|"(?:\\.|[^"\\\n])*"?|(?<![\w])\'(?:\\.|[^\'\\\n])*\'?', re.S)


@functools.lru_cache(maxsize=None)
def code_only(text):
    """The text with comments and literals blanked (same length, same lines):
    a word in a comment or a string is no call."""
    return _strip.sub(lambda m: re.sub(r'[^\n]', ' ', m.group(0)), text)


@functools.lru_cache(maxsize=None)
def functions(code):
    """(name, body start, body end) of each function body that is not inside
    another one (a member defined in a class counts), found by its braces."""
    out, stack = [], []  # stack: (kind, start, name)
    for m in re.finditer(r'[{}]', code):
        if m.group(0) == '{':
            inside = any(k == 'f' for k, _, _ in stack)
            head = code[max(0, m.start() - 400):m.start()]
            # A signature holds no ";" and no "{" (an initializer's braces
            # aside): the text before them is no part of it, and reading it
            # again at each brace made the check slow.
            head = head[max(head.rfind(';'), head.rfind('{')) + 1:]
            head = head[len(head) - len(head.lstrip()):]
            sig = re.search(r'(?:(\w+)\s*::\s*)?(\w+)\s*\((?:[^()]|\([^()]*\))*\)\s*'
                            r'(?:(?:const|volatile|noexcept(?:\s*\([^()]*\))?|override|final|Q_DECL_\w+|&&?)\s*)*'
                            r'(?:->\s*[\w:<>&*\s]+)?(?::[^;{}]*)?(?:\btry\s*)?$', head)
            if not inside and sig and sig.group(2) not in ('if', 'for', 'while', 'switch', 'catch'):
                stack.append(('f', m.end(), (sig.group(1) or '', sig.group(2))))
            else:
                stack.append(('b', m.end(), None))
        elif stack:
            kind, start, name = stack.pop()
            if kind == 'f':
                out.append((name, start, m.start()))
    return out


faults = []
files = {}

# Every C and C++ file of the tree (any spelling of its extension, a file
# some source includes whatever it is called, and Designer forms), in every
# folder but the tests, benchmarks and fuzz harnesses, the version control's
# own and the build trees: a window in tools/ or plugin/ asks as one in src/.
SKIP_TOP = {'tests', 'bench', 'fuzz', '.git'}


def build_tree(folder, names):
    return 'CMakeCache.txt' in names and os.path.isdir(os.path.join(folder, 'CMakeFiles'))


forms = {}  # Designer forms: read for their widgets only
for root, dirs, names in os.walk('.'):
    if build_tree(root, names):
        dirs[:] = []
        continue
    if root == '.':
        dirs[:] = [d for d in dirs if d not in SKIP_TOP]
    dirs.sort()
    for name in sorted(names):
        path = os.path.normpath(os.path.join(root, name))
        if name.endswith(EXTS) or name.endswith(EXTS_MORE):
            with open(path, encoding='utf-8', errors='replace') as f:
                files[path] = f.read()
        elif name.endswith('.ui'):
            with open(path, encoding='utf-8', errors='replace') as f:
                forms[path] = f.read()
# A file a source includes is source, whatever its name ends with (a .def, a
# .txt): what it spells is compiled where it is included.
pending = list(files)
while pending:
    path = pending.pop()
    for inc in re.findall(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', files[path], re.M):
        for base in (os.path.dirname(path), 'src', '.'):
            cand = os.path.normpath(os.path.join(base, inc))
            if cand not in files and not cand.startswith('..') and os.path.isfile(cand) \
                    and not cand.split(os.sep)[0] in SKIP_TOP:
                with open(cand, encoding='utf-8', errors='replace') as f:
                    files[cand] = f.read()
                pending.append(cand)

# The message box under every name it has here: an alias (using, typedef, a
# macro) or a class made from it asks the same questions.
BOXES = {'QMessageBox'}
while True:
    names = '|'.join(sorted(BOXES))
    more = set()
    for src in files.values():
        code = code_only(src)
        more.update(re.findall(r'\busing\s+(\w+)\s*=\s*(?:::)?(?:' + names + r')\b\s*;', code))
        more.update(re.findall(r'\btypedef\s+(?:::)?(?:' + names + r')\s+(\w+)\s*;', code))
        more.update(re.findall(r'#\s*define\s+(\w+)\s+(?:::)?(?:' + names + r')\b', code))
        more.update(re.findall(r'\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?:[^{;]*\b(?:' + names + r')\b[^{;]*\{', code))
    if more <= BOXES:
        break
    BOXES |= more
BOX = '(?:' + '|'.join(sorted(BOXES)) + ')'
# A direct message-box call and the text up to its closing parenthesis.
call = re.compile(r'\b(messageBox|messageDlg|MessageDlgRus|' + BOX + r'\s*::\s*(question|warning|information|critical))\s*\(')

# Every function of the tree, with its code (comments and literals blanked).
funcs = []  # (path, name, body code, body start offset)
for path, src in files.items():
    code = code_only(src)
    for (cls, name), a, b in functions(code):
        funcs.append((path, name, code[a:b], cls))
ASK = re.compile(r'\baskToSaveEdits\s*\(')
STORE = re.compile(r'\bcommitOpenEdits\s*\(')


def match_end(code, start, open_, close):
    """Where the bracket opened at `start` closes (the end of the text when
    it does not)."""
    depth = 0
    for j in range(start, len(code)):
        if code[j] == open_:
            depth += 1
        elif code[j] == close:
            depth -= 1
            if depth == 0:
                return j
    return len(code)


def paren_end(code, start):
    return match_end(code, start, '(', ')')


def block_end(code, start):
    """The end of the brace block or statement that begins at `start`."""
    i = start
    while i < len(code) and code[i].isspace():
        i += 1
    if i < len(code) and code[i] == '{':
        return match_end(code, i, '{', '}')
    depth = 0
    for j in range(i, len(code)):
        depth += {'(': 1, ')': -1, '{': 1, '}': -1}.get(code[j], 0)
        if code[j] == ';' and depth == 0:
            return j
    return len(code)


def innermost_block(code, at):
    """(start, end) of the innermost brace block holding `at`."""
    depth = 0
    for j in range(at - 1, -1, -1):
        if code[j] == '}':
            depth += 1
        elif code[j] == '{':
            if depth == 0:
                return j, block_end(code, j)
            depth -= 1
    return 0, len(code)


# How a store may begin its statement so that it runs whenever the statement
# does: alone, kept, returned, or the first test of an `if` (negated or not),
# optionally behind a guard the question is asked under as well.
STORE_HEAD = re.compile(r'(?:(?:\(void\)\s*)|(?:(?:const\s+)?(?:bool|auto)\s+\w+\s*[=({]\s*)|return\s+!?\s*'
                        r'|(?:else\s+)?if\s*\(\s*(?P<guard>(?:[^()|?;]|\([^()]*\))+?\s*&&\s*)?\(?\s*!?\s*)?'
                        r'(?:(?:movra)?::\s*)?$')


def stores_before(body, at):
    """True when a store runs on every way to `at` in `body`: it is evaluated
    (no sizeof, decltype or noexcept around it, no test before it that can
    skip it), in a block that also holds `at`; a store behind a guard counts
    only for a question asked under the same guard."""
    for m in STORE.finditer(body, 0, at):
        head_from = max(body.rfind(';', 0, m.start()), body.rfind('{', 0, m.start()),
                        body.rfind('}', 0, m.start())) + 1
        head = body[head_from:m.start()].strip()
        h = STORE_HEAD.match(head)
        if not h or not (h.end() == len(head)):
            continue
        a, b = innermost_block(body, m.start())
        if not (a < at < b):
            continue
        guard = h.group('guard')
        if guard:
            g = re.escape(guard.strip()[:-2].strip())
            ok = False
            for c in re.finditer(r'\bif\s*\(\s*' + g + r'\s*(?:&&|\))', body[m.end():at]):
                cond = m.end() + c.start() + body[m.end() + c.start():].index('(')
                close = paren_end(body, cond)
                if close < at <= block_end(body, close + 1):
                    ok = True
            if not ok:
                continue
        return True
    return False


# The windows the main window shows as its MDI children: their frame
# (ChildFrame::closeEvent) stores every open editor before it closes them, so
# their own closeEvent is reached only after a store.
MDI = set()
frame_stores = False
for path, src in files.items():
    code = code_only(src)
    for m in re.finditer(r'\bregisterChildWindow\s*\(', code):
        MDI.update(re.findall(r'\bnew\s+(\w+)\s*\(', src[m.start():m.start() + 300]))
    f = re.search(r'\bclass\s+ChildFrame\b[^;{]*\{', code)
    if f:
        close = re.search(r'void\s+closeEvent\s*\([^)]*\)\s*override\s*\{(.*?)QMdiSubWindow::closeEvent', code[f.end():], re.S)
        frame_stores = bool(close and STORE.search(close.group(1)))


def closed_by_frame(cls, name):
    return frame_stores and name == 'closeEvent' and cls in MDI


# Where each name is called or taken as a value (a hook), function by function.
uses = {}
for k, (path, caller, body, _) in enumerate(funcs):
    for m in re.finditer(r'(?<![\w~])(\w+)\s*\(|&\s*(?:\w+::)*(\w+)\b', body):
        uses.setdefault(m.group(1) or m.group(2), []).append((k, m.start(), m.group(2) is not None))
_stored = {}


def stored_for(name, seen=frozenset(), owner=''):
    """True when every call of the function `name` (or a use of it as a value,
    a hook) in the tree stores the open editors first, itself or through its
    own callers; false when it has none (Qt calls it: a close event)."""
    if (owner, name) in _stored:
        return _stored[(owner, name)]
    if name in seen:
        return True  # a cycle: decided by its other callers
    found, ok = False, True
    for k, at, as_value in uses.get(name, []):
        path, caller, body, cls = funcs[k]
        if caller == name:
            continue
        # A member of a class is called only where its class is known.
        if owner and cls != owner and not re.search(r'\b' + owner + r'\b', files[path] + files.get(
                os.path.splitext(path)[0] + '.h', '')):
            continue
        found = True
        # Taken as a value (a button's table), it runs later through the
        # function that took it: that one stores first, anywhere in it.
        stored = STORE.search(body) if as_value else stores_before(body, at)
        if not (stored or closed_by_frame(cls, caller) or stored_for(caller, seen | {name}, cls)):
            ok = False
            break
    result = found and ok
    if not seen:
        _stored[(owner, name)] = result
    return result


for path, src in files.items():
    if path == DOOR:
        continue
    code = code_only(src)
    if path not in DOOR_STORE and re.search(r'\bcommitItemViewEdit\s*\(', code):
        line = code[:re.search(r'\bcommitItemViewEdit\s*\(', code).start()].count('\n') + 1
        faults.append(f'{path}:{line}: stores a view\'s editor around commitOpenEdits, the one door')
    listed = [k for k, (p, _) in enumerate(STORED_ELSEWHERE) if p == path]
    for (cls, name), a, b in functions(code):
        body = code[a:b]
        for m in ASK.finditer(body):
            if stores_before(body, m.start()):
                continue
            if listed:
                stored_used.update(listed)
                continue
            if stored_for(name, frozenset(), cls) or closed_by_frame(cls, name):
                continue
            line = code.count('\n', 0, a + m.start()) + 1
            faults.append(f'{path}:{line}: {name}() asks about edits without storing the open editors first: call '
                          f'commitOpenEdits (core/ui/open_cell_edits.h) before askToSaveEdits in {name}(), or in '
                          f'every function that calls {name}() before the call')
    # The door is asked by name, inside a function the check follows: taken
    # as a value (a pointer to call later) or asked outside any function (a
    # lambda kept at namespace level), nobody can tell what stores first.
    if path != DOOR_HEADER:
        bodies = [(a, b) for _, a, b in functions(code)]
        for m in re.finditer(r'\baskToSaveEdits\b', code):
            line = code.count('\n', 0, m.start()) + 1
            if not re.match(r'\s*\(', code[m.end():]):
                if not re.search(r'\bint\s+$', code[max(0, m.start() - 40):m.start()]):
                    faults.append(f'{path}:{line}: takes askToSaveEdits as a value: call it by name, after '
                                  f'commitOpenEdits, where the check sees both')
            elif not any(a <= m.start() < b for a, b in bodies):
                faults.append(f'{path}:{line}: asks about edits outside any function the check can follow (a '
                              f'lambda kept at namespace level): ask from a function that calls commitOpenEdits first')
    for m in call.finditer(code):
        text = call_text(src, src.index('(', m.start()))
        if (question.search(text) or m.group(2) == 'question') and not allowed(path, text):
            line = src.count('\n', 0, m.start()) + 1
            faults.append(f'{path}:{line}: asks to save edits around askToSaveEdits (core/recovery_file.h)')
    # A message box or a dialog built by hand with the buttons of a save
    # question (however it was made: a default constructor, a subclass, a
    # button box of a plain dialog).
    if not allowed(path, ''):
        for m in re.finditer(r'\b(?:' + BOX[3:-1] + r'|QDialogButtonBox)\s*::\s*(?:StandardButton\s*::\s*)?'
                             r'(Save|SaveAll|Discard)\b', code):
            line = code.count('\n', 0, m.start()) + 1
            faults.append(f'{path}:{line}: gives a box the buttons of a save question: ask through askToSaveEdits '
                          f'(core/recovery_file.h)')
            break
    for m in re.finditer(r'\b' + BOX + r'\b[^;]*;', code):
        stmt = code[m.start():m.end()]
        if re.search(r'\b' + BOX + r'\s*(?:\*\s*)?\w+\s*[({=;]|new\s+' + BOX + r'\b|<\s*' + BOX + r'\s*>', stmt) and not allowed(path, ''):
            window = code[m.start():m.start() + 2000]
            if re.search(BOX + r'\s*::\s*(Save|Discard|Yes|No|Cancel)\b|YesNoCancel', window):
                line = code.count('\n', 0, m.start()) + 1
                faults.append(f'{path}:{line}: builds its own save question (a QMessageBox with Yes/No/Cancel or '
                              f'Save buttons): ask through askToSaveEdits (core/recovery_file.h)')
                break
# Qt's own asking boxes are named only by the dialogs door (and the platform
# under it): every question the program asks then goes through the Dialogs
# calls, where the check reads its text and buttons, and a save question
# through askToSaveEdits. However a box outside would be spelled (a subclass
# under an export macro, an alias through a template, a template argument, a
# pointer to its static call, a constructor inside invokeMethod, buttons held
# in a constant), it names the class or includes its header.
DIALOGS_DOOR = ('src/core/ui/qt_dialogs.cpp',)
ASKING_CLASSES = re.compile(r'\b(QMessageBox|QInputDialog)\b|\b(qmessagebox|qinputdialog)\.h\b|<\s*Q(?:MessageBox|InputDialog)\s*>',
                            re.I)
# A button box outside the door holds the buttons of a form (OK, Cancel,
# Close, Help) and nothing else: a Save, a Discard, a button added with a
# role of its own ("Не сохранять" as DestructiveRole) make a save question.
BUTTON_BOX_OK = {'Ok', 'Cancel', 'Close', 'Help', 'accepted', 'rejected', 'clicked', 'helpRequested', 'button',
                 'staticMetaObject'}


def in_door(path):
    return path in DIALOGS_DOOR or path.startswith('src/platform/')


def line_of(text, at):
    return text.count('\n', 0, at) + 1


for path, src in files.items():
    code = code_only(src)
    # Directives keep the header names a string literal would hide.
    directives = ''.join(l if l.lstrip().startswith('#') else re.sub(r'[^\n]', ' ', l)
                         for l in src.splitlines(True))
    if not in_door(path):
        for text in (code, directives):
            m = ASKING_CLASSES.search(text)
            if m:
                faults.append(f'{path}:{line_of(text, m.start())}: names {m.group(0).strip("<> ")}, which only the '
                              f'dialogs door (core/ui/qt_dialogs.cpp) may: ask through dialogs(), a save question '
                              f'through askToSaveEdits (core/recovery_file.h)')
                break
        for m in re.finditer(r'\bQDialogButtonBox\s*::\s*(\w+)', code):
            if m.group(1) not in BUTTON_BOX_OK:
                faults.append(f'{path}:{line_of(code, m.start())}: gives a button box QDialogButtonBox::{m.group(1)}; '
                              f'a form\'s box holds OK, Cancel, Close and Help only: a save question goes through '
                              f'askToSaveEdits (core/recovery_file.h)')
                break
    # A button whose whole caption is the "don't save" answer belongs to a
    # save question built by hand (a QDialog with push buttons of its own).
    if not in_door(path):
        for m in re.finditer(r'(?<![\w])(?:u8|u|U|L)?"\s*&?(?:Не\s+сохранять|Не\s+записывать|Без\s+сохранения|'
                             r'Don\'?t\s+[Ss]ave|Discard)\s*"', src):
            faults.append(f'{path}:{line_of(src, m.start())}: a "don\'t save" button of its own: a save question goes '
                          f'through askToSaveEdits (core/recovery_file.h)')
            break
    # A name the check reads must be spelled out: one pasted together by a
    # macro (ASK(ToSaveEdits) -> askToSaveEdits) is called where no text
    # shows it.
    m = re.search(r'##', code)
    if m:
        faults.append(f'{path}:{line_of(code, m.start())}: pastes a name together (##): the checks cannot read what '
                      f'it calls; spell the name out')
    # commitOpenEdits is the door's own: anything else of that name (a lambda,
    # a variable, a member, a macro) stores nothing, and a store through it
    # would only look like one.
    if path not in DOOR_STORE:
        bodies = [(a, b) for _, a, b in functions(code)]
        for m in re.finditer(r'\bcommitOpenEdits\b', code):
            before = code[max(0, m.start() - 40):m.start()]
            after = code[m.end():m.end() + 3]
            free_call = (re.match(r'\s*\(', code[m.end():]) and not re.search(r'(?:\.|->|\w\s*::)\s*$', before)
                         and not re.search(r'(?:\w|[*&>])\s+$', before)) or re.search(r'\bmovra\s*::\s*$', before)
            if not free_call or not any(a <= m.start() < b for a, b in bodies):
                faults.append(f'{path}:{line_of(code, m.start())}: declares or takes a commitOpenEdits of its own: '
                              f'only core/ui/open_cell_edits.h stores the open editors; call it by name')
                break
    # The three answers of a save question (Yes, No and Cancel) are spelled
    # in the call that asks, where the check reads them with its text: held
    # in a constant or a variable, a question could carry them unseen.
    if not in_door(path):
        asks = [(m.start(), paren_end(code, m.end() - 1))
                for m in re.finditer(r'\b(?:askToSaveEdits|messageBox|messageDlg|MessageDlgRus)\s*\(', code)]
        for m in re.finditer(r'\bYesNoCancel\b|\bbtn\s*::\s*(?:No|Cancel)\b', code):
            if not any(a <= m.start() < b for a, b in asks):
                faults.append(f'{path}:{line_of(code, m.start())}: holds the buttons of a question apart from the '
                              f'call that asks: spell them in the askToSaveEdits or dialogs() call')
                break
        # Buttons given by number (3 is Yes/No/Cancel) read as no button at all.
        for m in re.finditer(r'\b(?:messageBox|messageDlg|MessageDlgRus)\s*\(', code):
            text = call_text(code, code.index('(', m.start()))
            args, depth, cur = [], 0, ''
            for c in text[1:-1]:
                if c == ',' and depth == 0:
                    args.append(cur)
                    cur = ''
                    continue
                depth += {'(': 1, ')': -1, '{': 1, '}': -1, '<': 0}.get(c, 0)
                cur += c
            args.append(cur)
            if len(args) >= 3 and re.search(r'(?<![\w.])\d', args[-1]):
                faults.append(f'{path}:{line_of(code, m.start())}: gives a question its buttons by number: name them '
                              f'(mb::, btn::)')
for path, form in forms.items():
    m = re.search(r'\bQ(?:MessageBox|InputDialog)\b', form)
    if m:
        faults.append(f'{path}:{line_of(form, m.start())}: a form with {m.group(0)}: ask through the dialogs door')
    for m in re.finditer(r'QDialogButtonBox::(\w+)', form):
        if m.group(1) not in BUTTON_BOX_OK:
            faults.append(f'{path}:{line_of(form, m.start())}: a form\'s button box with QDialogButtonBox::'
                          f'{m.group(1)}: a save question goes through askToSaveEdits (core/recovery_file.h)')
            break
for i, (p, piece, _) in enumerate(ALLOWED):
    if os.path.isdir('src/core/ui') and i not in used and not p.endswith('/') and piece:
        faults.append(f'{p}: the allowed question "{piece}" is no longer there; drop its line')
if os.path.isdir('src/core/ui'):
    for i, (p, _) in enumerate(STORED_ELSEWHERE):
        if i not in stored_used:
            faults.append(f'{p}: listed as storing elsewhere but asks no question or stores itself now; drop its line')
for f in faults:
    print(f)
if faults:
    print(f'{len(faults)} save question(s) asked around the door', file=sys.stderr)
    sys.exit(1)
print('close questions: every save question goes through askToSaveEdits')
PY
