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

bool askReplaceDamagedSections(const QString& kind) {
    const QString path = keptIniPath(kind);
    const QStringList sections = keptIniUnloaded(kind);
    if (sections.isEmpty()) return false;
    QStringList names;
    for (const QString& s : sections) names << QLatin1Char('[') + s + QLatin1Char(']');
    const QString text =
        QStringLiteral(u"Заменить в файле %1 секции %2 данными редактора?\n"
                       u"Эти секции при чтении не загружены (файл поврежден): редактор их данных не показывает, "
                       u"и всё, что в них записано в файле, будет потеряно при следующем сохранении.\n"
                       u"«Отмена» оставит их в файле такими, как они есть.")
            .arg(QDir::toNativeSeparators(path), names.join(QStringLiteral(", ")));
    if (!askRepair(text)) return false;
    replaceKeptIniSections(kind, sections);
    return true;
}

}  // namespace movra
