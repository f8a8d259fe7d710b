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
# holds the buttons and roles of a form (OK, Cancel, Close, Help, Apply,
# Reset, Restore Defaults, Open; accept, reject, apply, reset, help, action)
# only, and no button of a window's own is captioned "Не сохранять",
# "Закрыть без сохранения" (or the like); the Yes/No/Cancel of a question are
# spelled in the call that asks (never held in a constant, never a number,
# never two button sets joined or flags added up); a window's way out
# (closeEvent, done, reject) asks no Yes/No question of the dialogs door,
# and no window makes "Да"/"Нет" buttons of its own.
# A store counts when it runs on every way to the question (directly, kept,
# returned, in an if's initializer, or through a function that only returns
# it): no sizeof around it, no test before it that can skip it (a guard
# counts only for a question asked under the same guard), in a block that
# holds the question; nothing else is called commitOpenEdits, and no name the
# check reads is pasted together (##). Every C and C++ file of the tree is
# read, line splices joined (tools/ and plugin/ too, any extension in any
# case, .in templates, folders behind links, any file a source includes, a
# test's source the build gives a program) but the tests, benchmarks, fuzz
# harnesses and out-of-source build trees.
#
# --self-test plants each way around the checks in a scratch tree and fails
# unless every one is caught.
. "$(dirname "${BASH_SOURCE[0]}")/help.sh"
set -euo pipefail
cd "$(dirname "$0")/.."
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
    fresh() {
        rm -rf "$scratch/tree" && mkdir -p "$scratch/tree/src/core" "$scratch/tree/src/x/ui"
        printf '%s\n' 'int askToSaveEdits(){return 0;}' >"$scratch/tree/src/core/recovery_file.cpp"
    }
    # name, shell commands run in a fresh tree: the check must fail on it
    plant_sh() {
        fresh
        (cd "$scratch/tree" && eval "$2")
        if MOVRA_CHECK_ROOT="$scratch/tree" "$here" >/dev/null 2>&1; then
            echo "self-test: not caught: $1"; return 1
        fi
    }
    # name, shell commands run in a fresh tree: the check must pass it
    pass_sh() {
        fresh
        (cd "$scratch/tree" && eval "$2")
        if ! MOVRA_CHECK_ROOT="$scratch/tree" "$here" >/dev/null 2>&1; then
            echo "self-test: a legitimate window was refused: $1"
            MOVRA_CHECK_ROOT="$scratch/tree" "$here" 2>&1 | sed 's/^/    /'
            return 1
        fi
    }
    ask_box='void f(QWidget* w){ QMessageBox::question(w, "", tr("Сохранить изменения?"), QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel); }'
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
    # Spellings the compiler joins or adds up: a line splice inside a name,
    # button sets joined or flags added into Yes/No/Cancel.
    plant 'a line splice inside QMessageBox' x/ui/z1.cpp 'void f(QWidget* w){ QMess\
ageBox::question(w, "", tr("x")); }' || fail=1
    plant 'a line splice inside askToSaveEdits' x/ui/z2.cpp 'void W::closeEvent(QCloseEvent* e){ askToSa\
veEdits(this, t, 0, plan); }' || fail=1
    plant 'Yes/No/Cancel as OkCancel | AbortRetryIgnore' x/z3.cpp 'void f(const QString& text){ dialogs().messageBox(text, "", mb::OkCancel | mb::AbortRetryIgnore); }' || fail=1
    plant 'Yes/No/Cancel as added flags' x/z4.cpp 'void f(const QString& text){ dialogs().messageDlg(text, DlgKind::Confirmation, btn::Yes | btn::Ok + btn::Ok | btn::Yes + btn::Yes); }' || fail=1
    plant 'a "close without saving" button' x/ui/z5.cpp 'void f(QDialogButtonBox* b){ b->button(QDialogButtonBox::Ok)->setText(tr("Сохранить")); b->button(QDialogButtonBox::Close)->setText(tr("Закрыть без сохранения")); }' || fail=1
    plant 'the door pasted by a generic macro' x/ui/z9.cpp '#define CAT(a, b) a##b
#define ASK CAT(askTo, SaveEdits)
void f(){ ASK(q, t, 0, plan); }' || fail=1
    plant 'a Yes/No close question with its text in a variable' x/ui/za.cpp 'void W::closeEvent(QCloseEvent* e){ const QString text = tr("Сохранить изменения в таблице?"); if (dialogs().messageBox(text, windowTitle(), mb::YesNo | mb::IconQuestion) == id::Yes) save(); e->accept(); }' || fail=1
    plant 'a Yes/No close question in other words' x/ui/zb.cpp 'void W::closeEvent(QCloseEvent* e){ if (modified_ && dialogs().messageBox(tr("Данные не сохранены. Закрыть окно?"), windowTitle(), mb::YesNo | mb::IconQuestion) != id::Yes) { e->ignore(); return; } e->accept(); }' || fail=1
    plant 'a dialog of "Да"/"Нет"/"Отмена" push buttons' x/ui/zc.cpp 'bool W::askOnClose(){ QDialog d(this); new QLabel(tr("Сохранить изменения перед закрытием?"), &d); auto* y = new QPushButton(tr("Да"), &d); auto* n = new QPushButton(tr("Нет"), &d); new QPushButton(tr("Отмена"), &d); return d.exec() != 0; }' || fail=1
    plant 'a store jumped over' x/ui/z6.cpp 'void W::closeEvent(QCloseEvent* e){ if (fast_) goto ask; commitOpenEdits(this); ask: askToSaveEdits(this, t, 0, plan); }' || fail=1
    plant 'a store compiled out' x/ui/z7.cpp 'void W::closeEvent(QCloseEvent* e){ trace();
#if 0
    commitOpenEdits(this);
#endif
    askToSaveEdits(this, t, 0, plan); }' || fail=1
    plant 'a store of a part of the window' x/ui/z8.cpp 'void W::closeEvent(QCloseEvent* e){ if (!commitOpenEdits(statusBar())) return; askToSaveEdits(this, t, 0, plan); }' || fail=1
    plant 'a window file in the platform folder' platform/ui/save_prompt.cpp "$ask_box" || fail=1
    # Files that are part of the program wherever they lie and however they
    # are named.
    plant_sh 'a test source added to the program' 'mkdir -p tests/support && printf "%s\n" "$ask_box" >tests/support/ask.cpp && printf "%s\n" "add_executable(movra src/main.cpp)" "target_sources(movra PRIVATE \${CMAKE_SOURCE_DIR}/tests/support/ask.cpp)" >CMakeLists.txt' || fail=1
    plant_sh 'a .CPP source' 'printf "%s\n" "$ask_box" >src/x/ui/p.CPP' || fail=1
    plant_sh 'a configure_file template' 'printf "%s\n" "$ask_box" >src/x/ui/p.cpp.in' || fail=1
    plant_sh 'a source folder passed off as a build tree' 'mkdir -p tools/zz/CMakeFiles && touch tools/zz/CMakeCache.txt && printf "%s\n" "$ask_box" >tools/zz/p.cpp' || fail=1
    plant_sh 'a source folder behind a link' 'mkdir -p "$scratch/outside" && printf "%s\n" "$ask_box" >"$scratch/outside/p.cpp" && ln -s "$scratch/outside" src/office' || fail=1
    # What a legitimate window spells passes.
    pass_sh 'a form with Apply and Restore Defaults' 'printf "%s\n" "void f(QDialog* d){ new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply | QDialogButtonBox::RestoreDefaults, d); }" >src/x/ui/ok1.cpp' || fail=1
    pass_sh 'scoped standard buttons' 'printf "%s\n" "void f(QDialog* d){ new QDialogButtonBox(QDialogButtonBox::StandardButton::Ok | QDialogButtonBox::StandardButton::Cancel, d); }" >src/x/ui/ok2.cpp' || fail=1
    pass_sh 'a button of its own with the accept role' 'printf "%s\n" "void f(QDialogButtonBox* b){ b->addButton(tr(\"Выбрать\"), QDialogButtonBox::AcceptRole); b->addButton(QDialogButtonBox::Cancel); }" >src/x/ui/ok3.cpp' || fail=1
    pass_sh 'a store through a helper that returns it' 'printf "%s\n" "bool Ed::storeEdits(){ return commitOpenEdits(this); }" "void Ed::closeEvent(QCloseEvent* e){ if (!storeEdits()) return; askToSaveEdits(this, t, 0, plan); }" >src/x/ui/ok4.cpp' || fail=1
    pass_sh 'a store in an if with an initializer' 'printf "%s\n" "void Ed::closeEvent(QCloseEvent* e){ if (const bool ok = commitOpenEdits(this); !ok) { e->ignore(); return; } askToSaveEdits(this, t, 0, plan); }" >src/x/ui/ok5.cpp' || fail=1
    pass_sh 'a store kept under an attribute' 'printf "%s\n" "void Ed::closeEvent(QCloseEvent* e){ [[maybe_unused]] const bool ok = commitOpenEdits(this); askToSaveEdits(this, t, 0, plan); }" >src/x/ui/ok6.cpp' || fail=1
    pass_sh 'a vendored library that pastes its own names' 'mkdir -p third_party/tiny && printf "%s\n" "#define TINY_CAT(a, b) a##b" "#define TINY_FN(n) TINY_CAT(tiny_, n)" "int TINY_FN(count) = 0;" >third_party/tiny/tiny.h && printf "%s\n" "void f(){ if (!commitOpenEdits(this)) return; askToSaveEdits(q, t, 0, plan); }" >src/x/ui/ok9.cpp' || fail=1
    pass_sh 'an in-source build at the root' 'mkdir -p CMakeFiles && printf "%s\n" "CMAKE_CACHEFILE_DIR:INTERNAL=$scratch/tree" "CMAKE_HOME_DIRECTORY:INTERNAL=$scratch/tree" >CMakeCache.txt && printf "%s\n" "project(x)" >CMakeLists.txt && printf "%s\n" "void f(){ if (!commitOpenEdits(this)) return; askToSaveEdits(q, t, 0, plan); }" >src/x/ui/ok7.cpp' || fail=1
    pass_sh 'a warning whose Retry is added when it may be retried' 'printf "%s\n" "void f(const QString& text, bool canRetry){ int buttons = btn::Ok | btn::Cancel; if (canRetry) buttons |= btn::Retry; dialogs().messageDlg(text, DlgKind::Warning, buttons); }" >src/x/ok8.cpp' || fail=1
    pass_sh 'a test program of its own' 'mkdir -p tests/support && printf "%s\n" "$ask_box" >tests/support/fake.cpp && printf "%s\n" "add_executable(test_x tests/x_test.cpp)" >tests/CMakeLists.txt' || fail=1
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
exec "$MOVRA_PYTHON" - "$@" <<'PY'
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
    ('src/pipeline/build_command.cpp', 'Записать ECO файл заново без них',
     'asks whether to write the ECO file again without the lines the schematic no longer applies, default "Отмена"; nothing typed in a window is at stake'),
    ('src/eco/eco_save.cpp', 'replaceQuestion',
     'asks whether an ECO save replaces a file holding lines it does not carry over (or writes under a free name), default "Отмена"; nothing typed in a window is at stake'),
    ('src/core/close_checks.cpp', 'Продолжить без этих изменений',
     'asked where the edits cannot be written (the table is out of date after a failed build, the writer refuses): default "Нет" keeps them and cancels; nothing is written either way'),
    ('src/platform/dialogs.cpp', '', 'the dialogs themselves'),
    ('src/platform/dialogs.h', '', 'the dialogs themselves'),
    ('src/platform/file_guard.cpp', '', 'the platform\'s own refusals, through the dialogs'),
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
EXTS_MORE = ('.c++', '.h++', '.cp', '.hp', '.tcc', '.txx', '.ixx', '.cppm', '.mpp', '.ccm', '.cxxm', '.c++m', '.def')


def is_source(name):
    """A C or C++ file by its name: any case of the extension (CMake compiles
    a .CPP as C++), and a configure_file template of one (x.cpp.in)."""
    name = name.lower()
    if name.endswith('.in'):
        name = name[:-3]
    return name.endswith(EXTS) or name.endswith(EXTS_MORE)


def splice(text):
    """The text with its line splices joined, as the compiler joins them
    before it reads a name (QMess\\<newline>ageBox is QMessageBox); the lines
    taken in are added back after the joined line, so later lines keep their
    numbers."""
    if '\\\n' not in text and '\\\r\n' not in text:
        return text
    lines = text.split('\n')
    out, carry = [], 0
    for i, line in enumerate(lines):
        last = i == len(lines) - 1
        body = line[:-1] if line.endswith('\r') else line
        if body.endswith('\\') and not last:
            out.append(body[:-1])
            carry += 1
            continue
        out.append(line + '\n' * carry + ('' if last else '\n'))
        carry = 0
    return ''.join(out)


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


def cache_entry(cache, key):
    m = re.search(r'^' + key + r':[A-Z]+=(.*)$', cache, re.M)
    return os.path.realpath(m.group(1).strip()) if m else None


def build_tree(folder, names):
    """An out-of-source build tree of CMake: its cache names a folder of this
    name as the one it describes and another one as the sources', and no
    CMakeLists.txt is beside it. A cache and a CMakeFiles/ copied next to
    sources (or an in-source build) do not hide the sources."""
    if 'CMakeCache.txt' not in names or 'CMakeLists.txt' in names \
            or not os.path.isdir(os.path.join(folder, 'CMakeFiles')):
        return False
    with open(os.path.join(folder, 'CMakeCache.txt'), encoding='utf-8', errors='replace') as f:
        cache = f.read()
    # A tree copied or moved keeps its folder's name in the cache.
    here = os.path.realpath(folder)
    own, home = cache_entry(cache, 'CMAKE_CACHEFILE_DIR'), cache_entry(cache, 'CMAKE_HOME_DIRECTORY')
    return bool(own and home) and os.path.basename(own) == os.path.basename(here) and home != here \
        and os.path.basename(home) != os.path.basename(here)


def read_source(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        files[path] = splice(f.read())


forms = {}  # Designer forms: read for their widgets only
cmake = {}  # the build's own files, for the sources they name
seen_dirs = set()
# Folder links are followed (CMake's globs go through them), each real
# folder once.
for root, dirs, names in os.walk('.', followlinks=True):
    real = os.path.realpath(root)
    if real in seen_dirs or build_tree(root, names):
        dirs[:] = []
        continue
    seen_dirs.add(real)
    if root == '.':
        dirs[:] = [d for d in dirs if d not in SKIP_TOP]
    # An in-source build's own files: what it generates is not the program's.
    dirs[:] = sorted(d for d in dirs if d != 'CMakeFiles' and not d.endswith('_autogen'))
    for name in sorted(names):
        path = os.path.normpath(os.path.join(root, name))
        if is_source(name):
            read_source(path)
        elif name.endswith('.ui'):
            with open(path, encoding='utf-8', errors='replace') as f:
                forms[path] = f.read()
        elif name == 'CMakeLists.txt' or name.endswith('.cmake'):
            with open(path, encoding='utf-8', errors='replace') as f:
                cmake[path] = f.read()
# A source under tests/, bench/ or fuzz/ that the build's own files name
# outside those folders (a program or a library given a test's file with
# add_executable or target_sources) is read as any other.
for path, text in cmake.items():
    text = re.sub(r'#[^\n]*', '', text)
    for m in re.finditer(r'(?:\$\{(?:CMAKE_SOURCE_DIR|PROJECT_SOURCE_DIR|CMAKE_CURRENT_SOURCE_DIR|CMAKE_CURRENT_LIST_DIR)\}/)?'
                         r'((?:[\w.+-]+/)*(?:tests|bench|fuzz)/[\w./+-]+)', text):
        for base in (os.path.dirname(path), '.'):
            cand = os.path.normpath(os.path.join(base, m.group(1)))
            if cand not in files and not cand.startswith('..') and os.path.isfile(cand) and is_source(cand):
                read_source(cand)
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
                read_source(cand)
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
# A function that only returns the door's store (bool storeEdits() { return
# commitOpenEdits(this); }) stores as the door does, when every function of
# that name is one.
_storer = re.compile(r'\s*return\s+(?:(?:movra)?::\s*)?commitOpenEdits\s*\([^;{}]*\)\s*;\s*$')
_kinds = {}
for _, name, body, _ in funcs:
    _kinds.setdefault(name, set()).add(bool(_storer.match(body)))
STORERS = sorted(n for n, k in _kinds.items() if k == {True} and n != 'commitOpenEdits')
STORE = re.compile(r'\b(?:' + '|'.join(['commitOpenEdits'] + STORERS) + r')\s*\(')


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
STORE_HEAD = re.compile(r'(?:\[\[[^\[\]]*\]\]\s*)*'
                        r'(?:(?:\(void\)\s*)|(?:(?:const\s+)?(?:bool|auto)\s+\w+\s*[=({]\s*)|return\s+!?\s*'
                        r'|(?:else\s+)?if\s*\(\s*(?:(?:const\s+)?(?:bool|auto)\s+\w+\s*[=({]\s*'
                        r'|(?P<guard>(?:[^()|?;]|\([^()]*\))+?\s*&&\s*)?\(?\s*!?\s*))?'
                        r'(?:(?:movra)?::\s*)?$')


def stores_before(body, at):
    """True when a store runs on every way to `at` in `body`: it is evaluated
    (no sizeof, decltype or noexcept around it, no test before it that can
    skip it), in a block that also holds `at`; a store behind a guard counts
    only for a question asked under the same guard."""
    # A jump or a preprocessor condition before the question can pass the
    # store by (goto over it; #if 0 around it).
    if re.search(r'\bgoto\b|^[ \t]*#[ \t]*(?:if|ifdef|ifndef|elif|else)\b', body[:at], re.M):
        return False
    for m in STORE.finditer(body, 0, at):
        # The scope stored is the window itself (this, a window variable, a
        # widget's window()), not some part of it (statusBar()).
        if m.group(0).startswith('commitOpenEdits'):
            arg = body[m.end():paren_end(body, m.end() - 1)].strip()
            if not re.fullmatch(r'|this|&?\w+|\w+\s*->\s*window\s*\(\s*\)', arg):
                continue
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


# The functions a window leaves by.
CLOSE_PATHS = {'closeEvent', 'done', 'reject', 'accept', 'hideEvent', 'closing', 'queryClose', 'canClose',
               'FormCloseQuery', 'FormClose'}


def line_of(text, at):
    return text.count('\n', 0, at) + 1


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
    # A Yes/No question asked on the way out of a window (its closeEvent,
    # done, reject) is taken for a save question whatever its text says or
    # wherever the text is kept: "Закрыть без сохранения?" asks the same.
    for (cls, name), a, b in functions(code):
        if name not in CLOSE_PATHS:
            continue
        for m in re.finditer(r'\b(?:messageBox|messageDlg|MessageDlgRus)\s*\(', code[a:b]):
            text = call_text(src, a + m.end() - 1)
            buttons = code_only(text)
            if re.search(r'\bmb\s*::\s*YesNo(?:Cancel)?\b|\bbtn\s*::\s*No\b', buttons) and not allowed(path, text):
                faults.append(f'{path}:{line_of(code, a + m.start())}: {name}() asks a Yes/No question on the way '
                              f'out: a question about edits goes through askToSaveEdits (core/recovery_file.h)')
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
BUTTON_BOX_OK = {'Ok', 'Cancel', 'Close', 'Help', 'Apply', 'Reset', 'RestoreDefaults', 'Open', 'NoButton',
                 'AcceptRole', 'RejectRole', 'HelpRole', 'ApplyRole', 'ResetRole', 'ActionRole',
                 'accepted', 'rejected', 'clicked', 'helpRequested', 'button', 'buttons', 'standardButton',
                 'buttonRole', 'staticMetaObject'}
# Qualifiers before the name that counts (QDialogButtonBox::StandardButton::Ok).
BUTTON_BOX_QUAL = r'(?:(?:StandardButtons?|ButtonRole|ButtonLayout)\s*::\s*)?'



PLATFORM_DOOR = ('src/platform/dialogs.cpp', 'src/platform/dialogs.h', 'src/platform/file_guard.cpp')


def in_door(path):
    # The dialogs themselves, not the whole platform folder: a window file
    # put there asks as any other.
    return path in DIALOGS_DOOR or path in PLATFORM_DOOR


# A name the check reads, pasted together by a macro (ask##ToSaveEdits), is
# called where no text shows it. A vendored library's own pasting (a##b of
# its own names) makes none of them: pasting fails only where the pieces of
# one of those names are all spelled somewhere in the tree.
WATCHED = ('askToSaveEdits', 'commitOpenEdits', 'commitItemViewEdit', 'QMessageBox', 'QInputDialog',
           'QDialogButtonBox', 'messageBox', 'messageDlg', 'MessageDlgRus', 'question', 'YesNoCancel', 'Discard')
pastable = []
if any('##' in code_only(src) for src in files.values()):
    # The macros that paste, and those that reach them; the words they are
    # given (and the words their own bodies paste) are the pieces a name can
    # be made of.
    defs = {}
    for src in files.values():
        for m in re.finditer(r'^[ \t]*#[ \t]*define[ \t]+(\w+)\(([^)]*)\)([^\n]*)', code_only(src), re.M):
            defs.setdefault(m.group(1), []).append(m.group(3))
    pasting = {n for n, bodies in defs.items() if any('##' in b for b in bodies)}
    while True:
        more = {n for n, bodies in defs.items() if n not in pasting
                and any(re.search(r'\b(?:' + '|'.join(sorted(pasting)) + r')\b', b) for b in bodies)} if pasting else set()
        if not more:
            break
        pasting |= more
    words = set()
    for n in pasting:
        for b in defs[n]:
            words.update(re.findall(r'\w+', b))
    if pasting:
        inv = re.compile(r'\b(?:' + '|'.join(sorted(pasting)) + r')\s*\(')
        for src in files.values():
            code = code_only(src)
            for m in inv.finditer(code):
                words.update(re.findall(r'\w+', code[m.end():paren_end(code, m.end() - 1)]))
    # A pasting file that defines no macro (## at its own call) pastes its
    # own words.
    for src in files.values():
        code = code_only(src)
        if '##' in code and not re.search(r'^[ \t]*#[ \t]*define\b[^\n]*##', code, re.M):
            words.update(re.findall(r'\w+', code))
    for w in WATCHED:
        for i in range(1, len(w)):
            if w[:i] in words and w[i:] in words:
                pastable.append(w)
            for j in range(i + 1, len(w)):
                if w[:i] in words and w[i:j] in words and w[j:] in words:
                    pastable.append(w)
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
        for m in re.finditer(r'\bQDialogButtonBox\s*::\s*' + BUTTON_BOX_QUAL + r'(\w+)', code):
            if m.group(1) not in BUTTON_BOX_OK:
                faults.append(f'{path}:{line_of(code, m.start())}: gives a button box QDialogButtonBox::{m.group(1)}; '
                              f'a form\'s box holds OK, Cancel, Close and Help only: a save question goes through '
                              f'askToSaveEdits (core/recovery_file.h)')
                break
    # A button whose whole caption is the "don't save" answer belongs to a
    # save question built by hand (a QDialog with push buttons of its own).
    if not in_door(path):
        for m in re.finditer(r'(?<![\w])(?:u8|u|U|L)?"\s*&?(?:Не\s+сохранять|Не\s+записывать|Без\s+сохранения|'
                             r'Don\'?t\s+[Ss]ave|Discard|[^"?.!\n]{0,30}\b[Бб]ез\s+(?:сохранени|записи)[^"?.!\n]{0,12})\s*"', src):
            faults.append(f'{path}:{line_of(src, m.start())}: a "don\'t save" button of its own: a save question goes '
                          f'through askToSaveEdits (core/recovery_file.h)')
            break
    # A "Да"/"Нет" button of a window's own makes a question by hand, out of
    # the dialogs door's sight.
    if not in_door(path):
        for m in re.finditer(r'(?:\b(?:QPushButton|QToolButton|QCommandLinkButton|addButton)\s*\(|\bbutton\s*\([^()]*\)\s*->\s*setText\s*\()'
                             r'\s*(?:(?:tr|QObject::tr|QStringLiteral|QString::fromUtf8|QString)\s*\(\s*)?(?:u8|u|U|L)?'
                             r'"&?(?:Да|Нет|Yes|No)"', src):
            faults.append(f'{path}:{line_of(src, m.start())}: a "Да"/"Нет" button of its own: ask through dialogs(), a '
                          f'save question through askToSaveEdits (core/recovery_file.h)')
            break
    # A name the check reads must be spelled out: one pasted together by a
    # macro (ASK(ToSaveEdits) -> askToSaveEdits) is called where no text
    # shows it.
    m = re.search(r'##', code)
    if m and pastable:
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
                         and not re.search(r'(?:\w(?<!\breturn)(?<!\bco_return)(?<!\belse)(?<!\bdo)(?<!\bnot)(?<!\band)'
                                           r'(?<!\bor)(?<!\bcase)|[*&>])\s+$', before)) \
                or re.search(r'\bmovra\s*::\s*$', before)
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
        for m in re.finditer(r'\bYesNoCancel\b|\bbtn\s*::\s*No\b', code):
            if not any(a <= m.start() < b for a, b in asks):
                faults.append(f'{path}:{line_of(code, m.start())}: holds the buttons of a question apart from the '
                              f'call that asks: spell them in the askToSaveEdits or dialogs() call')
                break
        # Button sets are named one by one and joined with |: two sets joined
        # (OkCancel | AbortRetryIgnore is 3, YesNoCancel) or flags added
        # (btn::Ok + btn::Ok is btn::Cancel) make buttons no name shows.
        for m in re.finditer(r'\b(?:mb|btn)\s*::\s*\w+(?:\s*(?:[-+*^|]|<<|>>)\s*\(?\s*(?:mb|btn)\s*::\s*\w+\s*\)?)+', code):
            expr = m.group(0)
            sets = re.findall(r'\bmb\s*::\s*(Ok|OkCancel|AbortRetryIgnore|YesNoCancel|YesNo|RetryCancel)\b', expr)
            if re.search(r'[-+*^]|<<|>>', expr) or len(sets) > 1:
                faults.append(f'{path}:{line_of(code, m.start())}: makes a question\'s buttons by arithmetic or by '
                              f'joining two button sets: name the one set (mb::) or join the buttons (btn::) with |')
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
    for m in re.finditer(r'QDialogButtonBox::' + BUTTON_BOX_QUAL + r'(\w+)', form):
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
