#pragma once
// The red line over a window that names what the read of a user's file could
// not take (file, place and value), so that the window never shows a
// substitute as if it were the file's value. Hidden while there is nothing
// to say.
#include <QString>

class QLabel;
class QWidget;

namespace movra {

QLabel* makeDamageLabel(QWidget* parent, const QString& objectName);
// Shows `damage` under `lead` (the window's word on what happens to it), or
// hides the label when `damage` is empty.
void showDamage(QLabel* label, const QString& damage, const QString& lead = QString());

// The line of a damage banner for a kept file's kind ("" when its read was
// whole): the file and its sections not loaded, or, when lines before the
// first section stopped the read, those lines (the sections are not the
// fault).
QString keptIniDamageNotice(const QString& kind);

// The repair of a kind's file whose read stopped at lines before its first
// section: asks, naming the lines, whether to take out exactly them
// ("Отмена" the default; the sections, good, load at the next read). True
// when the file has such lines (whatever the answer), false when the
// file's fault is another: then askReplaceDamagedSections is the repair.
bool offerStrayLinesRemoval(const QString& kind);

// The command "Заменить поврежденные секции" of an editor whose file was read
// in part: asks, naming the file, its sections kept as on disk (see
// platform/ini_keep.h) and that their data there is lost, with "Отмена" as
// the default button. True when the user chose to replace them: the next save
// then writes them as the editor has them.
bool askReplaceDamagedSections(const QString& kind);

}  // namespace movra
