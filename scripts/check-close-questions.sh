#!/usr/bin/env bash
# Fails, naming file and line, where a window asks whether to save its edits
# in a message box of its own (a "… Сохранить …?" text, or the Да/Нет/Отмена
# buttons of a question on the way out) instead of through askToSaveEdits
# (core/recovery_file.h): only that door keeps the edits in a recovery file
# when a stop signal ends the program and nobody can answer. A question that
# is not about edits is listed below with its reason.
#
# It also fails where a window asks that question without first storing a
# text still open in its editor (a cell, a line edit, a spin box): every
# window file under src/*/ui/ that calls askToSaveEdits calls commitOpenEdits
# (core/ui/open_cell_edits.h), the one door that stores them, unless the
# store is made for it elsewhere (listed below with the reason); and nothing
# but that door calls commitItemViewEdit itself.
#
# --self-test plants each way around the checks in a scratch tree and fails
# unless every one is caught.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ "${1:-}" == "-h" || "${1:-}" == "--help" ]]; then
    sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'
    exit 0
fi
if [[ "${1:-}" == "--self-test" ]]; then
    here="$PWD/scripts/check-close-questions.sh"
    scratch="$(mktemp -d)"
    trap 'rm -rf "$scratch"' EXIT
    plant() {  # name, file, text: the check must fail on it
        rm -rf "$scratch/tree" && mkdir -p "$scratch/tree/src/core" "$scratch/tree/src/x/ui"
        printf '%s\n' 'int askToSaveEdits(){return 0;}' >"$scratch/tree/src/core/recovery_file.cpp"
        printf '%s\n' "$3" >"$scratch/tree/src/$2"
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
    # A window that stores first passes.
    rm -rf "$scratch/tree" && mkdir -p "$scratch/tree/src/core" "$scratch/tree/src/x/ui"
    printf '%s\n' 'int askToSaveEdits(){return 0;}' >"$scratch/tree/src/core/recovery_file.cpp"
    printf '%s\n' 'void f(){ if (!commitOpenEdits(this)) return; askToSaveEdits(q, t, 0, plan); }' >"$scratch/tree/src/x/ui/ok.cpp"
    if ! MOVRA_CHECK_ROOT="$scratch/tree" "$here" >/dev/null 2>&1; then echo "self-test: a window that stores first was refused"; fail=1; fi
    [[ $fail == 0 ]] && echo "close questions self-test: every way around the checks is caught"
    exit $fail
fi
if [[ -n "${MOVRA_CHECK_ROOT:-}" ]]; then cd "$MOVRA_CHECK_ROOT"; fi
exec python3 - "$@" <<'PY'
import os, re, sys

DOOR = 'src/core/recovery_file.cpp'
# A direct message-box call and the text up to its closing parenthesis.
call = re.compile(r'\b(messageBox|messageDlg|MessageDlgRus|QMessageBox::(question|warning|information))\s*\(')
question = re.compile(r'[Сс]охранить[^"]*\?|\bYesNoCancel\b')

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

faults = []
for root, _, files in os.walk('src'):
    for name in sorted(files):
        if not name.endswith(('.cpp', '.h')):
            continue
        path = os.path.join(root, name)
        if path == DOOR:
            continue
        src = open(path, encoding='utf-8').read()
        if path not in DOOR_STORE and re.search(r'\bcommitItemViewEdit\s*\(', src):
            line = src[:re.search(r'\bcommitItemViewEdit\s*\(', src).start()].count('\n') + 1
            faults.append(f'{path}:{line}: stores a view\'s editor around commitOpenEdits, the one door')
        if '/ui/' in path and path.endswith('.cpp') and re.search(r'\baskToSaveEdits\s*\(', src) \
                and not re.search(r'\bcommitOpenEdits\s*\(', src):
            listed = [i for i, (p, _) in enumerate(STORED_ELSEWHERE) if p == path]
            if listed:
                stored_used.update(listed)
            else:
                line = src[:re.search(r'\baskToSaveEdits\s*\(', src).start()].count('\n') + 1
                faults.append(f'{path}:{line}: asks about edits without storing the open editor first (commitOpenEdits)')
        for m in call.finditer(src):
            text = call_text(src, src.index('(', m.start()))
            if question.search(text) and not allowed(path, text):
                line = src.count('\n', 0, m.start()) + 1
                faults.append(f'{path}:{line}: asks to save edits around askToSaveEdits')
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
