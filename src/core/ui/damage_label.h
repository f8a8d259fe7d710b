#pragma once
// The red line over a window that names what the read of a user's file could
// not take (file, place and value), so that the window never shows a
// substitute as if it were the file's value. Hidden while there is nothing
// to say.
#include <QString>
#include <QStringList>

#include <functional>

#include "platform/ini_keep.h"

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
// in part, for one kind of file: lines before the first section are offered
// for removal (offerStrayLinesRemoval); otherwise the damaged sections alone
// (not the ones not reached because of them) are named, each with what its
// replacement writes over what (the file's lines that go, the editor's that
// come), with "Отмена" as the default button. "OK" writes them at once
// (keptIni: replaceKeptIniSectionsWhole). Then every section of the file
// not loaded is read again through `reread` (it takes into the editor the
// ones that load now, and returns them); a section that still does not load
// is told, and the window's notice stays. True when the file changed.
using RereadSections = std::function<QStringList(const QStringList& sections)>;
bool runReplaceDamagedSections(const QString& kind, const KeptIniWrite& write, const RereadSections& reread);

// The question alone: the sections the user chose to replace (empty when
// none is damaged or the user cancelled).
QStringList askReplaceDamagedSections(const QString& kind, const KeptIniWrite& write);

}  // namespace movra
