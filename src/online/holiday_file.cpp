#include "online/holiday_file.h"

#include <QHash>
#include <QSet>

#include "platform/cp1251.h"
#include "platform/ini_file.h"
#include "platform/strict_field.h"
#include "platform/text_file.h"
#include "platform/workstation_dir.h"

namespace movra {

namespace {
const QString kDay = QStringLiteral("Day");
const QString kMonth = QStringLiteral("Month");
}  // namespace

QString stateHolidayPath() { return workstationFile(QStringLiteral("StateHoliday.ini")); }

const QStringList& nominativeMonths() {
    static const QStringList names = {
        QStringLiteral(u"Январь"), QStringLiteral(u"Февраль"), QStringLiteral(u"Март"),
        QStringLiteral(u"Апрель"), QStringLiteral(u"Май"),     QStringLiteral(u"Июнь"),
        QStringLiteral(u"Июль"),   QStringLiteral(u"Август"),  QStringLiteral(u"Сентябрь"),
        QStringLiteral(u"Октябрь"), QStringLiteral(u"Ноябрь"), QStringLiteral(u"Декабрь")};
    return names;
}

QString genitiveMonth(int month) {
    if (month < 1 || month > 12) return QString();
    const QString n = nominativeMonths()[month - 1];
    if (month == 3 || month == 8) return n + QStringLiteral(u"а");
    return n.left(n.size() - 1) + QStringLiteral(u"я");
}

int monthFromGenitive(const QString& text) {
    if (text.isEmpty()) return 0;
    QString n;
    if (text == QStringLiteral(u"Марта") || text == QStringLiteral(u"Августа"))
        n = text.left(text.size() - 1);
    else if (text == QStringLiteral(u"Мая"))
        n = QStringLiteral(u"Май");
    else
        n = text.left(text.size() - 1) + QStringLiteral(u"ь");
    return static_cast<int>(nominativeMonths().indexOf(n)) + 1;
}

int holidayMonthLength(int month) {
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month >= 1 && month <= 12 ? days[month - 1] : 0;
}

namespace {
// The last day a holiday of the month can fall on in some year: 29 February
// is a date, 31 February none.
int lastHolidayDay(int month) { return month == 2 ? 29 : holidayMonthLength(month); }
}  // namespace

QString holidayKeptText() {
    return QStringLiteral(u"Записи с ошибками не загружены и остаются в файле как есть.");
}

QString holidaySkippedText() {
    return QStringLiteral(u"Праздники с ошибками в календаре не отмечены, остальные отмечены.");
}

bool holidayRowDate(const HolidayRow& row, int& day, int& month) {
    const qsizetype blank = row.date.indexOf(QLatin1Char(' '));
    if (blank <= 0) return false;
    std::int64_t day64 = 0;
    const bool ok = parseField(QStringView(row.date).left(blank), FieldRange{1, 31}, day64) == FieldFault::None;
    const int d = int(day64);
    const int m = monthFromGenitive(row.date.mid(blank + 1));
    if (!ok || m < 1 || d < 1 || d > lastHolidayDay(m)) return false;
    day = d;
    month = m;
    return true;
}

HolidayList loadStateHolidays(const QString& path) {
    HolidayList out;
    out.read = IniFile(path);
    const IniFile& ini = out.read;
    ini.noteLoaded();
    // A link, a FIFO or a folder at the name (or a file that cannot be read):
    // said, nothing loaded, and the name is never saved over.
    if (ini.unreadable()) {
        out.error = ini.readError();
        out.refused = true;
        return out;
    }
    // Names read in the wrong encoding would come back misread at the next
    // save: nothing is loaded, and the file (which IniFile never overwrites
    // then) stays as it is.
    if (!ini.foreignEncoding().isEmpty()) {
        out.error = foreignEncodingMessage(path, ini.foreignEncoding()) + QLatin1Char('\n') + holidayKeptText();
        out.refused = true;
        return out;
    }
    // A NUL byte is no part of a CP1251 text: what the file holds would not
    // come back from the next save as it was (the save would be refused as
    // another encoding). Nothing is loaded, and the file is kept.
    QByteArray raw;
    if (readFileBytes(path, raw) && raw.contains('\0')) {
        out.error = QStringLiteral(u"Файл %1 содержит нулевые байты и не загружен.\n").arg(path) + holidayKeptText();
        out.refused = true;
        return out;
    }
    QStringList bad;
    // A holiday or a key given twice with other values, a line saved as
    // UTF-8, a line before the first holiday: which one is meant is not the
    // program's guess. The holiday is named and kept in the file as it is.
    FieldReport shape(path);
    noteIniPreambleDamage(ini, shape);
    bad << shape.messages();
    QHash<QString, bool> shapeClean;  // per holiday name, case-folded
    for (const QString& s : ini.sections()) {
        const QString folded = s.toCaseFolded();
        if (!shapeClean.contains(folded)) {
            FieldReport r(path);
            shapeClean.insert(folded, noteIniShapeDamage(ini, s, r));
            bad << r.messages();
        }
        if (!shapeClean.value(folded)) continue;
        // A blank section name is no holiday name the window can show or
        // write back: the entry is named and kept in the file as it is.
        if (s.trimmed().isEmpty()) {
            bad << QStringLiteral(u"Праздник без названия в файле ") + path + QLatin1Char('!');
            continue;
        }
        // A month 1..12 and a day 1..31, each a number as it stands: "1 2"
        // or a word would load as a date the next save could not write back.
        std::int64_t month = 0, day = 0;
        // The entry, the key, its value as it stands and what the key takes.
        const auto fault = [&](const char16_t* what, const QString& key, FieldFault f, FieldRange range) {
            return QStringLiteral(u"Неверный %1 праздника \"%2\" в файле %3: [%2] %4 = \"%5\": %6, %7!")
                .arg(QString::fromUtf16(what), s, path, key, ini.readString(s, key, QString()), fieldFaultText(f),
                     fieldRangeText(range));
        };
        if (const FieldFault f = parseField(ini.readString(s, kMonth, QString()), FieldRange{1, 12}, month);
            f != FieldFault::None) {
            bad << fault(u"месяц", kMonth, f, FieldRange{1, 12});
            continue;
        }
        if (const FieldFault f = parseField(ini.readString(s, kDay, QString()), FieldRange{1, 31}, day);
            f != FieldFault::None) {
            bad << fault(u"день", kDay, f, FieldRange{1, 31});
            continue;
        }
        // A day past the month's end ("31 Февраля") is no date any year has.
        if (day > lastHolidayDay(int(month))) {
            bad << QStringLiteral(u"Неверная дата праздника \"%1\" в файле %2: [%1] %3 = \"%4\", %5 = \"%6\": "
                                  u"в месяце %7 дней не больше %8!")
                       .arg(s, path, kDay, ini.readString(s, kDay, QString()), kMonth,
                            ini.readString(s, kMonth, QString()), nominativeMonths()[int(month) - 1])
                       .arg(lastHolidayDay(int(month)));
            continue;
        }
        out.rows.push_back({s, QString::number(day) + QLatin1Char(' ') + genitiveMonth(int(month)), s});
        // Only what was loaded is replaced by the next save: an entry that
        // could not be read stays in the file as it is.
        out.sections << s;
    }
    if (!bad.isEmpty())
        out.error = bad.join(QLatin1Char('\n')) + QLatin1Char('\n') + holidayKeptText();
    return out;
}

bool isValidHolidayName(const QString& name, QString* why) {
    bool ok = !name.trimmed().isEmpty() && name == name.trimmed() && !name.contains(QLatin1Char(']')) &&
              !name.trimmed().startsWith(QLatin1Char('[')) && fitsCp1251(name);
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c == QChar(0x2028) || c == QChar(0x2029)) ok = false;
    if (!ok && why)
        *why = QStringLiteral(u"Недопустимое название праздника \"") + name +
               QStringLiteral(u"\": нельзя пробелы в начале и в конце, \"]\", \"[\" в начале, перевод строки и символы вне "
                             u"кодировки Windows-1251!");
    return ok;
}

QString holidayRowsFault(const std::vector<HolidayRow>& rows) {
    QStringList faults;
    QHash<QString, int> firstRow;  // section names are case-insensitive
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const HolidayRow& r = rows[i];
        const int n = int(i) + 1;
        if (r.name.isEmpty() && r.date.isEmpty()) continue;
        if (r.date.isEmpty()) {
            faults << QStringLiteral(u"Строка %1 \"%2\": нет даты.").arg(n).arg(r.name);
            continue;
        }
        if (r.name.isEmpty()) {
            faults << QStringLiteral(u"Строка %1 (%2): нет названия.").arg(n).arg(r.date);
            continue;
        }
        if (int day = 0, month = 0; !holidayRowDate(r, day, month)) {
            faults << QStringLiteral(u"Строка %1 \"%2\": нет такой даты \"%3\".").arg(n).arg(r.name, r.date);
            continue;
        }
        // Compared as the file holds it: blanks at the ends are no part of a section name.
        const QString key = r.name.trimmed().toCaseFolded();
        if (const auto it = firstRow.constFind(key); it != firstRow.constEnd())
            faults << QStringLiteral(u"Строки %1 и %2: одно название \"%3\" у двух праздников.").arg(*it).arg(n).arg(r.name);
        else
            firstRow.insert(key, n);
    }
    if (faults.isEmpty()) return QString();
    return QStringLiteral(u"Праздники не сохранены:\n") + faults.join(QLatin1Char('\n')) +
           QStringLiteral(u"\nДополните строки или дайте праздникам разные названия.");
}

std::vector<HolidayRow> holidayRowsThatCanBeWritten(const std::vector<HolidayRow>& rows, QStringList* leftOut) {
    std::vector<HolidayRow> kept;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const HolidayRow& r = rows[i];
        if (r.name.isEmpty() && r.date.isEmpty()) continue;
        QString why;
        if (!holidayRowsFault({r}).isEmpty()) {
            // The row's own fault, without the sentence around it.
            why = r.date.isEmpty()   ? QStringLiteral(u"нет даты")
                  : r.name.isEmpty() ? QStringLiteral(u"нет названия")
                                     : QStringLiteral(u"нет такой даты");
        } else if (!isValidHolidayName(r.name, &why)) {
        } else {
            kept.push_back(r);
            if (holidayRowsFault(kept).isEmpty()) continue;
            kept.pop_back();
            why = QStringLiteral(u"это название уже есть у праздника выше");
        }
        if (leftOut)
            *leftOut << QStringLiteral(u"строка %1 «%2» «%3» (не принято: %4)").arg(int(i) + 1).arg(r.name, r.date, why);
    }
    return kept;
}

bool saveStateHolidays(const QString& path, const QStringList& loadedSections, const std::vector<HolidayRow>& rows,
                       QString* error) {
    IniFile ini(path);
    return saveStateHolidays(ini, loadedSections, rows, error);
}

bool saveStateHolidays(IniFile& read, const QStringList& loadedSections, const std::vector<HolidayRow>& rows,
                       QString* error) {
    const QString path = read.path();
    // Every row the user filled in reaches the file, or nothing is written.
    if (const QString fault = holidayRowsFault(rows); !fault.isEmpty()) {
        if (error) *error = fault;
        return false;
    }
    for (const HolidayRow& r : rows) {
        if (r.name.isEmpty() || r.date.isEmpty()) continue;
        if (!isValidHolidayName(r.name, error)) return false;
    }
    IniFile ini = read;
    // A row named as an entry the load did not take (a damaged one, kept in
    // the file as it is) would be written over it: refused, naming it.
    QStringList unloaded;
    for (const HolidayRow& r : rows) {
        if (r.name.isEmpty() || r.date.isEmpty()) continue;
        if (ini.sectionExists(r.name) && !loadedSections.contains(r.name, Qt::CaseInsensitive))
            unloaded << QLatin1Char('[') + r.name + QLatin1Char(']');
    }
    if (!unloaded.isEmpty()) {
        if (error)
            *error = unloaded.size() == 1
                         ? QStringLiteral(u"Праздники не сохранены: в файле %1 запись %2 не загружена (в ней ошибки), "
                                          u"а праздник того же названия записался бы поверх неё. Дайте празднику "
                                          u"другое название или исправьте файл.")
                               .arg(path, unloaded.first())
                         : QStringLiteral(u"Праздники не сохранены: в файле %1 записи %2 не загружены (в них ошибки), "
                                          u"а праздники тех же названий записались бы поверх них. Дайте праздникам "
                                          u"другие названия или исправьте файл.")
                               .arg(path, unloaded.join(QStringLiteral(", ")));
        return false;
    }
    // A row loaded from a section stays in it: a renamed holiday keeps its
    // place, comments and keys of its own; a holiday taken out of the list
    // goes with its section whole.
    const auto loaded = [&loadedSections](const QString& origin) {
        return !origin.isEmpty() && loadedSections.contains(origin, Qt::CaseInsensitive);
    };
    QSet<QString> kept;  // case-folded origins of the rows written
    for (const HolidayRow& r : rows)
        if (!r.name.isEmpty() && !r.date.isEmpty() && loaded(r.origin)) kept.insert(r.origin.toCaseFolded());
    for (const QString& s : loadedSections)
        if (!kept.contains(s.toCaseFolded())) ini.eraseSection(s);
    // Renames go through names no holiday can have (a control character),
    // so that two holidays may swap their names.
    std::vector<std::pair<QString, QString>> moves;  // the passing name, the new one
    for (const HolidayRow& r : rows) {
        if (r.name.isEmpty() || r.date.isEmpty() || !loaded(r.origin) || r.name == r.origin) continue;
        const QString passing = QChar(0x01) + QString::number(moves.size());
        if (!ini.renameSection(r.origin, passing)) {
            if (error) *error = QStringLiteral(u"Праздники не сохранены: ") + ini.errorString();
            return false;
        }
        moves.push_back({passing, r.name});
    }
    for (const auto& [passing, name] : moves)
        if (!ini.renameSection(passing, name)) {
            if (error) *error = QStringLiteral(u"Праздники не сохранены: ") + ini.errorString();
            return false;
        }
    for (const HolidayRow& r : rows) {
        if (r.name.isEmpty() || r.date.isEmpty()) continue;
        int day = 0, month = 0;
        holidayRowDate(r, day, month);  // every row written has a date (holidayRowsFault)
        // A number the file spells its own way ("07") and that tells the
        // same day stays as it is written.
        const auto put = [&ini, &r](const QString& key, int value) {
            std::int64_t now = 0;
            if (parseField(ini.readString(r.name, key, QString()), FieldRange{1, 31}, now) == FieldFault::None &&
                now == value)
                return;
            ini.writeInteger(r.name, key, value);
        };
        put(kDay, day);
        put(kMonth, month);
    }
    // Every row shown is in the file as it will stand, or nothing is saved:
    // a save is never said done for a holiday it did not write.
    QStringList lost;
    for (const HolidayRow& r : rows) {
        if (r.name.isEmpty() || r.date.isEmpty()) continue;
        int day = 0, month = 0;
        holidayRowDate(r, day, month);
        std::int64_t d = 0, m = 0;
        if (!ini.sectionExists(r.name) ||
            parseField(ini.readString(r.name, kDay, QString()), FieldRange{1, 31}, d) != FieldFault::None ||
            parseField(ini.readString(r.name, kMonth, QString()), FieldRange{1, 12}, m) != FieldFault::None ||
            d != day || m != month)
            lost << QLatin1Char('"') + r.name + QLatin1Char('"');
    }
    if (!lost.isEmpty()) {
        if (error)
            *error = QStringLiteral(u"Праздники не сохранены: в файле %1 не записались бы праздники %2.")
                         .arg(path, lost.join(QStringLiteral(", ")));
        return false;
    }
    // Windows-1251 bytes of some names ("Рё") also read as UTF-8: such a file
    // would be refused at its next load as another encoding. It is not
    // written; the user is told which names to change.
    // (A file on disk in another encoding is refused by the save itself, which names it.)
    if (ini.foreignEncoding().isEmpty() && !ini.unreadable() && !foreignTextEncoding(ini.toBytes()).isEmpty()) {
        if (error) {
            QStringList names;
            for (const HolidayRow& r : rows)
                if (!r.name.isEmpty() && !r.date.isEmpty() && !foreignTextEncoding(toCp1251(r.name)).isEmpty())
                    names << QLatin1Char('"') + r.name + QLatin1Char('"');
            *error = QStringLiteral(u"Праздники не сохранены: в кодировке Windows-1251 файл читался бы как текст UTF-8 "
                                    u"и при следующем открытии не загрузился бы") +
                     (names.isEmpty() ? QStringLiteral(u".") : QStringLiteral(u" (названия %1).").arg(names.join(QStringLiteral(", ")))) +
                     QStringLiteral(u"\nИзмените названия праздников.");
        }
        return false;
    }
    if (ini.save()) {
        read = std::move(ini);
        return true;
    }
    if (error) *error = ini.errorString();
    return false;
}

}  // namespace movra
