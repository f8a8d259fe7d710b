#pragma once

// Enter in a dialog's editor ends the edit; it must not also press a button.
// A QDialog makes every push button it holds "auto default": Enter in a line
// edit or a spin box presses the focused or the first such button, which on
// an editor's page may replace what the user just typed (a "Default" that
// resets a page, an "Удалить", an Apply). enterPressesNoButton() turns that
// off for a window.

class QPushButton;
class QWidget;

namespace movra {

// Every push button of `window`, those it holds now and those it gains later,
// stops being auto default; Enter in an editor presses none of them, and Enter
// on a focused button presses that button. `keep`, when given, stays the
// window's default and takes every Enter: the OK of a small input dialog whose
// only job is the value being typed.
void enterPressesNoButton(QWidget* window, QPushButton* keep = nullptr);

}  // namespace movra
