#!/usr/bin/env bash
# Fails, naming file and line, where a window asks whether to save its edits
# in a message box of its own (a "… Сохранить …?" text, or the Да/Нет/Отмена
# buttons of a question on the way out) instead of through askToSaveEdits
# (core/recovery_file.h): only that door keeps the edits in a recovery file
# when a stop signal ends the program and nobody can answer. A question that
# is not about edits is listed below with its reason.
. "$(dirname "${BASH_SOURCE[0]}")/help.sh"
set -euo pipefail
cd "$(dirname "$0")/.."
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
        for m in call.finditer(src):
            text = call_text(src, src.index('(', m.start()))
            if question.search(text) and not allowed(path, text):
                line = src.count('\n', 0, m.start()) + 1
                faults.append(f'{path}:{line}: asks to save edits around askToSaveEdits')
for i, (p, piece, _) in enumerate(ALLOWED):
    if i not in used and not p.endswith('/') and piece:
        faults.append(f'{p}: the allowed question "{piece}" is no longer there; drop its line')
for f in faults:
    print(f)
if faults:
    print(f'{len(faults)} save question(s) asked around the door', file=sys.stderr)
    sys.exit(1)
print('close questions: every save question goes through askToSaveEdits')
PY
