#include "core/ui/damage_label.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>

#include "platform/dialogs.h"
#include "platform/ini_keep.h"

namespace movra {

QLabel* makeDamageLabel(QWidget* parent, const QString& objectName) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setStyleSheet(QStringLiteral("color: #b00000;"));
    label->hide();
    return label;
}

void showDamage(QLabel* label, const QString& damage, const QString& lead) {
    label->setVisible(!damage.isEmpty());
    label->setText(damage.isEmpty() || lead.isEmpty() ? damage : lead + QLatin1Char('\n') + damage);
}

namespace {

const QString& repairCaption() {
    static const QString caption = QStringLiteral(u"Заменить поврежденные секции");
    return caption;
}

// The repair question: "Отмена" is the default and leaves the file as it is.
bool askRepair(const QString& text) {
    return dialogs().messageBox(text, repairCaption(), mb::OkCancel | mb::DefButton2 | mb::IconWarning) == id::Ok;
}

// The stray lines of a kind's file whose read left sections unloaded (none
// when the read was whole: the lines are then no fault of this read).
QList<std::pair<int, QString>> strayLinesOf(const QString& kind) {
    const QString path = keptIniPath(kind);
    if (path.isEmpty() || keptIniUnloaded(kind).isEmpty()) return {};
    return iniStrayLinesBeforeFirstSection(path);
}

QStringList strayLineNames(const QList<std::pair<int, QString>>& stray) {
    QStringList lines;
    for (const auto& [n, text] : stray) lines << QStringLiteral(u"строка %1: «%2»").arg(n).arg(text);
    return lines;
}

}  // namespace

QString keptIniDamageNotice(const QString& kind) {
    const QStringList unloaded = keptIniUnloaded(kind);
    if (unloaded.isEmpty()) return {};
    const QString file = QFileInfo(keptIniPath(kind)).fileName();
    // Lines before the first section stop the read there, so every section
    // is unloaded though none is damaged: the lines are the fault to name.
    if (const auto stray = strayLinesOf(kind); !stray.isEmpty())
        return QStringLiteral(u"%1: до первой секции стоят строки, которые никто не читает (%2), "
                              u"поэтому не загружена ни одна секция")
            .arg(file, strayLineNames(stray).join(QStringLiteral("; ")));
    QStringList names;
    for (const QString& s : unloaded) names << QLatin1Char('[') + s + QLatin1Char(']');
    return QStringLiteral(u"%1: %2").arg(file, names.join(QStringLiteral(", ")));
}

bool offerStrayLinesRemoval(const QString& kind) {
    const QList<std::pair<int, QString>> stray = strayLinesOf(kind);
    if (stray.isEmpty()) return false;
    const QString path = keptIniPath(kind);
    const QString text =
        QStringLiteral(u"В файле %1 до первой секции стоят строки, которые никто не читает:\n%2\n"
                       u"Из-за них секции файла при чтении не загружены. Удалить эти строки? Остальное в файле "
                       u"не изменится; секции загрузятся при следующей сборке проекта (Ctrl+R).\n"
                       u"«Отмена» оставит файл таким, как он есть.")
            .arg(QDir::toNativeSeparators(path), strayLineNames(stray).join(QLatin1Char('\n')));
    if (!askRepair(text)) return true;
    QString why;
    if (!removeIniStrayLinesBeforeFirstSection(path, why))
        dialogs().messageBox(QStringLiteral(u"Строки не удалены: ") + why, repairCaption(), mb::Ok | mb::IconError);
    return true;
}

namespace {

// At most this many lines of a section are listed; the rest are counted.
constexpr int kLinesShown = 6;

QString linesText(const QStringList& lines) {
    QStringList shown;
    for (qsizetype i = 0; i < lines.size() && i < kLinesShown; ++i) shown << QStringLiteral(u"«%1»").arg(lines[i]);
    QString out = shown.join(QStringLiteral(", "));
    if (lines.size() > kLinesShown) out += QStringLiteral(u" и ещё %1").arg(lines.size() - kLinesShown);
    return out;
}

// What the replacement of one section writes over what, on a line or two.
QString replacementText(const KeptIniReplacement& r) {
    QString text = QLatin1Char('[') + r.section + QStringLiteral("]: ");
    QStringList parts;
    if (!r.lost.isEmpty())
        parts << QStringLiteral(u"из файла уйдут строки (%1): %2").arg(r.lost.size()).arg(linesText(r.lost));
    if (!r.added.isEmpty())
        parts << QStringLiteral(u"редактор запишет (%1): %2").arg(r.added.size()).arg(linesText(r.added));
    if (parts.isEmpty()) parts << QStringLiteral(u"строки файла и редактора совпадают");
    parts << QStringLiteral(u"без изменений строк: %1").arg(r.same);
    return text + parts.join(QStringLiteral("; "));
}

}  // namespace

QStringList askReplaceDamagedSections(const QString& kind, const KeptIniWrite& write) {
    const QString path = keptIniPath(kind);
    const QStringList damaged = keptIniDamaged(kind);
    if (damaged.isEmpty() || !write) return {};
    // A section whose replacement would write over lines the read took as
    // sound is not offered: it is named with them, and only the others go.
    QStringList sections, lines, refused;
    for (const KeptIniReplacement& r : keptIniReplacementPreview(kind, damaged, write)) {
        if (!r.sound.isEmpty() || !r.invented.isEmpty()) {
            refused << keptIniSoundLinesText(r);
            continue;
        }
        // The editor holds what the file holds: writing it would change no
        // byte and mend nothing, and the command would be offered again.
        if (r.lost.isEmpty() && r.added.isEmpty()) {
            refused << QStringLiteral(u"[%1] не заменяется: редактор записал бы те же строки, что стоят в файле, "
                                      u"и повреждение осталось бы. Исправьте файл.")
                           .arg(r.section);
            continue;
        }
        sections << r.section;
        lines << replacementText(r);
    }
    if (sections.isEmpty()) {
        dialogs().messageBox(QStringLiteral(u"В файле %1 ничего не заменено:\n%2\nФайл остался таким, как он есть.")
                                 .arg(QDir::toNativeSeparators(path), refused.join(QLatin1Char('\n'))),
                             repairCaption(), mb::Ok | mb::IconWarning);
        return {};
    }
    QString text =
        QStringLiteral(u"Заменить в файле %1 поврежденные секции данными редактора?\n%2\n"
                       u"Редактор прочитал из этих секций всё, что в них не повреждено; остальные секции файла "
                       u"не изменятся.\n«Отмена» оставит файл таким, как он есть.")
            .arg(QDir::toNativeSeparators(path), lines.join(QLatin1Char('\n')));
    if (!refused.isEmpty()) text += QLatin1Char('\n') + refused.join(QLatin1Char('\n'));
    const QStringList notReached = keptIniUnloaded(kind);
    QStringList after;
    for (const QString& s : notReached)
        if (!damaged.contains(s, Qt::CaseInsensitive)) after << QLatin1Char('[') + s + QLatin1Char(']');
    if (!after.isEmpty())
        text += QStringLiteral(u"\nСекции %1 не повреждены (не прочитаны из-за поврежденных): они не заменяются, "
                               u"а будут прочитаны из файла заново.")
                    .arg(after.join(QStringLiteral(", ")));
    if (!askRepair(text)) return {};
    return sections;
}

bool runReplaceDamagedSections(const QString& kind, const KeptIniWrite& write, const RereadSections& reread) {
    QStringList replaced;
    if (offerStrayLinesRemoval(kind)) {
        // Removed or not, the sections themselves are not replaced.
        if (!iniStrayLinesBeforeFirstSection(keptIniPath(kind)).isEmpty()) return false;
    } else {
        replaced = askReplaceDamagedSections(kind, write);
        if (replaced.isEmpty()) return false;
        QString why;
        if (!replaceKeptIniSectionsWhole(kind, replaced, write, why)) {
            dialogs().messageBox(QStringLiteral(u"Секции не заменены: ") + why, repairCaption(), mb::Ok | mb::IconError);
            return false;
        }
    }
    // The sections written and those not loaded are read back from the
    // file: what loads is the editor's, what does not stays marked (the
    // reader tells why, as at any read).
    QStringList again = keptIniUnloaded(kind);
    for (const QString& s : replaced)
        if (!again.contains(s, Qt::CaseInsensitive)) again << s;
    if (reread) reread(again);
    return true;
}

}  // namespace movra
