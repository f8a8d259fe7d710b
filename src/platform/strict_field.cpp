#include "platform/strict_field.h"

#include <QFileInfo>
#include <QSet>

#include <charconv>
#include <cmath>
#include <system_error>

#include "platform/cp1251.h"
#include "platform/delphi_numerics.h"
#include "platform/ini_file.h"

namespace movra {

FieldFault parseField(QStringView text, FieldRange range, std::int64_t& out) {
    // Hexadecimal is "$" or "0x": a bare "x" ("x1", "-x1") is a typing slip,
    // not a number, though the lenient parser below would take it.
    bool negative = false, hex = false;
    {
        QStringView t = text.trimmed();
        if (!t.isEmpty() && (t[0] == u'-' || t[0] == u'+')) {
            negative = t[0] == u'-';
            t = t.mid(1);
        }
        if (!t.isEmpty() && (t[0] == u'x' || t[0] == u'X')) return FieldFault::NotANumber;
        hex = t.startsWith(u'$') || t.startsWith(QLatin1StringView("0x"), Qt::CaseInsensitive);
    }
    std::int64_t v = 0;
    if (!TryStrToInt64(text, v)) {
        // A number too long for 64 bits is still a number: it is past the field.
        const QStringView t = text.trimmed();
        bool digits = !t.isEmpty();
        for (qsizetype i = 0; i < t.size() && digits; ++i)
            digits = t[i].isDigit() || (i == 0 && (t[i] == u'-' || t[i] == u'+') && t.size() > 1);
        return digits ? FieldFault::OutOfRange : FieldFault::NotANumber;
    }
    // Sixteen hexadecimal digits from 8 up wrap to a negative number in 64
    // bits: the text is a number past any field, not -1.
    if (hex && v != 0 && (v < 0) != negative) return FieldFault::OutOfRange;
    if (!range.contains(v)) return FieldFault::OutOfRange;
    out = v;
    return FieldFault::None;
}

FieldFault parseRealField(QStringView text, double min, double max, double& out) {
    QString t = text.trimmed().toString();
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return FieldFault::NotANumber;
    if (v < min || v > max) return FieldFault::OutOfRange;
    out = v;
    return FieldFault::None;
}

namespace {

// The number's own bytes: blanks around it and a leading "+" (which
// from_chars does not take) left out; false when nothing or a second sign
// is left.
bool markupNumber(std::string_view& t) {
    constexpr std::string_view blanks = " \t\r\n\v\f";
    const std::size_t first = t.find_first_not_of(blanks);
    if (first == std::string_view::npos) return false;
    t = t.substr(first, t.find_last_not_of(blanks) - first + 1);
    if (t.front() == '+') {
        t.remove_prefix(1);
        return !t.empty() && t.front() != '+' && t.front() != '-';
    }
    return true;
}

}  // namespace

FieldFault parseMarkupField(std::string_view text, FieldRange range, std::int64_t& out) {
    if (!markupNumber(text)) return FieldFault::NotANumber;
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (end != text.data() + text.size()) return FieldFault::NotANumber;
    if (ec == std::errc::result_out_of_range) return FieldFault::OutOfRange;
    if (ec != std::errc()) return FieldFault::NotANumber;
    if (!range.contains(v)) return FieldFault::OutOfRange;
    out = v;
    return FieldFault::None;
}

FieldFault parseMarkupReal(std::string_view text, double min, double max, double& out) {
    if (!markupNumber(text)) return FieldFault::NotANumber;
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (end != text.data() + text.size()) return FieldFault::NotANumber;
    if (ec == std::errc::result_out_of_range) return FieldFault::OutOfRange;
    if (ec != std::errc() || !std::isfinite(v)) return FieldFault::NotANumber;
    if (v < min || v > max) return FieldFault::OutOfRange;
    out = v;
    return FieldFault::None;
}

QString fieldFaultText(FieldFault fault) {
    switch (fault) {
        case FieldFault::None: return {};
        case FieldFault::NotANumber: return QStringLiteral(u"не число");
        case FieldFault::OutOfRange: return QStringLiteral(u"вне пределов поля");
        case FieldFault::Missing: return QStringLiteral(u"отсутствует");
        case FieldFault::Invalid: return QStringLiteral(u"недопустимо");
    }
    return {};
}

QString fieldRangeText(FieldRange range) {
    return QStringLiteral(u"допустимо %1..%2").arg(range.min).arg(range.max);
}

QString FieldDamage::message() const {
    // A damage of the whole file has no place and no value: the file and the
    // reason are the message ("Файл p.ini пуст (0 байт): ...").
    if (place.isEmpty() && value.isNull() && !reason.isEmpty())
        return (file.isEmpty() ? QStringLiteral(u"Файл ") : QStringLiteral(u"Файл %1 ").arg(QFileInfo(file).fileName())) +
               reason;
    QString s;
    if (!file.isEmpty()) s = QStringLiteral(u"Файл %1: ").arg(QFileInfo(file).fileName());
    s += place;
    // A value of a thousand characters (a workbook cell, a line of a damaged
    // file) is named by its beginning and its length: each message stays one
    // readable line of the log and of a message box.
    constexpr qsizetype kShown = 100;
    if (fault != FieldFault::Missing)
        s += value.size() <= kShown ? QStringLiteral(u" = \"%1\"").arg(value)
                                    : QStringLiteral(u" = \"%1…\" (%2 знаков)").arg(value.left(kShown)).arg(value.size());
    s += QStringLiteral(u": ") + fieldFaultText(fault);
    if (!reason.isEmpty()) s += QStringLiteral(u" (%1)").arg(reason);
    return s;
}

void FieldReport::add(const QString& place, const QString& value, FieldFault fault, const QString& reason) {
    damages_.push_back(FieldDamage{file_, place, value, fault, reason});
}

void FieldReport::merge(const FieldReport& other) {
    damages_.insert(damages_.end(), other.damages_.begin(), other.damages_.end());
}

QStringList FieldReport::messages() const {
    QStringList out;
    out.reserve(qsizetype(damages_.size()));
    for (const FieldDamage& d : damages_) out << d.message();
    return out;
}

QString restCountLine(qsizetype rest) { return QStringLiteral(u"… и еще %1").arg(rest); }

QStringList firstLinesAndCount(const QStringList& lines, int most) {
    QStringList out = lines.mid(0, most);
    if (lines.size() > most) out << restCountLine(lines.size() - most);
    return out;
}

QStringList FieldReport::firstMessages(int most) const {
    QStringList lines;
    const int n = int(damages_.size());
    for (int i = 0; i < n && i < most; ++i) lines << damages_[std::size_t(i)].message();
    if (n > most) lines << restCountLine(n - most);
    return lines;
}

QString FieldReport::summary(int most) const { return firstMessages(most).join(u'\n'); }

bool FieldReport::read(const QString& place, QStringView text, FieldRange range, std::int64_t& out) {
    const FieldFault f = parseField(text, range, out);
    if (f == FieldFault::None) return true;
    add(place, text.toString(), f, f == FieldFault::OutOfRange ? fieldRangeText(range) : QString());
    return false;
}

bool FieldReport::readReal(const QString& place, QStringView text, double min, double max, double& out) {
    const FieldFault f = parseRealField(text, min, max, out);
    if (f == FieldFault::None) return true;
    add(place, text.toString(), f,
        f == FieldFault::OutOfRange ? QStringLiteral(u"допустимо %1..%2").arg(min).arg(max) : QString());
    return false;
}

StrictIni::StrictIni(const IniFile& ini, FieldReport& report) : ini_(ini), report_(report) {
    if (report_.file().isEmpty()) report_.setFile(ini.path());
}

QString StrictIni::place(const QString& section, const QString& key) {
    return QStringLiteral(u"[%1] %2").arg(section, key);
}

std::optional<QString> StrictIni::raw(const QString& section, const QString& key) const {
    const IniFile::KeyAt at = ini_.lookup(section, key);
    if (!at) return std::nullopt;
    return at.value().toString();
}

// The place and value texts are only built for a damage: a file of many keys
// read well costs no text per key.
bool StrictIni::parsed(const QString& section, const QString& key, QStringView text, FieldRange range,
                       std::int64_t& out) {
    const FieldFault f = parseField(text, range, out);
    if (f == FieldFault::None) return true;
    report_.add(place(section, key), text.toString(), f,
                f == FieldFault::OutOfRange ? fieldRangeText(range) : QString());
    return false;
}

bool StrictIni::number(const QString& section, const QString& key, std::optional<QStringView> text, FieldRange range,
                       std::int64_t& out, bool required) {
    if (text) return parsed(section, key, *text, range, out);
    if (!required) {
        if (nameDefaults_) noteDefaultedValue(ini_, section, key, QString::number(out));
        return true;
    }
    report_.missing(place(section, key));
    return false;
}

bool StrictIni::optional(const QString& section, const QString& key, FieldRange range, std::int64_t& out) {
    return number(section, key, ini_.lookup(section, key).found(), range, out, false);
}

bool StrictIni::required(const QString& section, const QString& key, FieldRange range, std::int64_t& out) {
    return number(section, key, ini_.lookup(section, key).found(), range, out, true);
}

bool StrictIni::optionalBool(const QString& section, const QString& key, bool& out) {
    std::int64_t v = out ? 1 : 0;
    if (!optional(section, key, kFieldBool, v)) return false;
    out = v != 0;
    return true;
}

bool StrictIni::requiredBool(const QString& section, const QString& key, bool& out) {
    std::int64_t v = out ? 1 : 0;
    if (!required(section, key, kFieldBool, v)) return false;
    out = v != 0;
    return true;
}

bool StrictIni::requiredString(const QString& section, const QString& key, QString& out) {
    const auto text = raw(section, key);
    if (!text) {
        report_.missing(place(section, key));
        return false;
    }
    out = *text;
    return true;
}

namespace {

// Length of the valid UTF-8 sequence starting at i (0 when invalid), and
// whether it encodes a Cyrillic letter (U+0400..U+04FF).
int utf8Sequence(const QByteArray& b, qsizetype i, bool& cyrillic) {
    const auto c = static_cast<unsigned char>(b[i]);
    int len = 0;
    if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c >= 0xE0 && c <= 0xEF) len = 3;
    else if (c >= 0xF0 && c <= 0xF4) len = 4;
    else return 0;
    if (i + len > b.size()) return 0;
    for (int k = 1; k < len; ++k)
        if ((static_cast<unsigned char>(b[i + k]) & 0xC0) != 0x80) return 0;
    cyrillic = len == 2 && (c == 0xD0 || c == 0xD1 || c == 0xD2 || c == 0xD3);
    return len;
}

// True when `bytes` is valid UTF-8; `multi` says whether it held a character
// past ASCII, `cyrillic` whether one of them was a Cyrillic letter.
bool validUtf8(const QByteArray& bytes, bool& multi, bool& cyrillic) {
    for (qsizetype i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        bool cyr = false;
        const int len = utf8Sequence(bytes, i, cyr);
        if (len == 0) return false;
        multi = true;
        cyrillic = cyrillic || cyr;
        i += len;
    }
    return true;
}

}  // namespace

QString foreignTextEncoding(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) return QStringLiteral("UTF-8");
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) return QStringLiteral("UTF-16");
    // UTF-16 without a byte-order mark: text of one byte per character leaves
    // every other byte zero; CP1251 text holds no zero bytes at all.
    const qsizetype probe = std::min<qsizetype>(bytes.size(), 4096);
    if (probe >= 4) {
        qsizetype zeros = 0;
        for (qsizetype i = 0; i < probe; ++i)
            if (bytes[i] == '\0') ++zeros;
        if (zeros * 4 >= probe) return QStringLiteral("UTF-16");
    }
    // Valid UTF-8 that holds Cyrillic letters: CP1251 Cyrillic text is never
    // valid UTF-8 (its letters 0xE0..0xFF stand alone), so this is unmistakable.
    bool multi = false, sawCyrillic = false;
    if (!validUtf8(bytes, multi, sawCyrillic)) return {};
    return sawCyrillic ? QStringLiteral("UTF-8") : QString();
}

QString foreignEncodingMessage(const QString& file, const QString& encoding) {
    return QStringLiteral(u"Файл %1 сохранен в кодировке %2, а читается в Windows-1251: "
                          u"сохраните его в кодировке Windows-1251 (ANSI) и повторите.")
        .arg(QFileInfo(file).fileName(), encoding);
}

bool utf8TextLine(QByteArrayView line) {
    bool multi = false, cyr = false;
    const QByteArray bytes = QByteArray::fromRawData(line.data(), line.size());
    if (!validUtf8(bytes, multi, cyr) || !multi) return false;
    // Text this file could hold as CP1251: a line of CP1251 that happens to
    // be valid UTF-8 decodes to letters CP1251 has not.
    const QString text = QString::fromUtf8(bytes);
    return !text.contains(QChar::ReplacementCharacter) && fromCp1251(toCp1251(text)) == text;
}

bool noteIniShapeDamage(const IniFile& ini, const QString& section, FieldReport& report) {
    const std::size_t before = report.size();
    const QString place = QLatin1Char('[') + section + QLatin1Char(']');
    for (const IniFile::Repeat& r : ini.repeats(section)) {
        if (r.key.isEmpty())
            report.invalid(place, QString(),
                           QStringLiteral(u"секция повторяется в строке %1 (первая — в строке %2) с другими ключами "
                                          u"или значениями: какая из них верна, не известно")
                               .arg(r.otherLine)
                               .arg(r.firstLine));
        else
            report.invalid(StrictIni::place(section, r.key), r.other,
                           QStringLiteral(u"ключ повторяется с другим значением: «%1» в строке %2, «%3» в строке %4")
                               .arg(r.first)
                               .arg(r.firstLine)
                               .arg(r.other)
                               .arg(r.otherLine));
    }
    for (const int line : ini.utf8Lines(section))
        report.invalid(place, QString(),
                       QStringLiteral(u"строка %1 сохранена в кодировке UTF-8, а файл читается в Windows-1251: "
                                      u"сохраните ее в кодировке Windows-1251 (ANSI)")
                           .arg(line));
    return report.size() == before;
}

bool noteIniLineDamage(const IniFile& ini, const QString& section, FieldReport& report) {
    const bool shape = noteIniShapeDamage(ini, section, report);
    return noteIniStrayLines(ini, section, report) && shape;
}

bool noteIniStrayLines(const IniFile& ini, const QString& section, FieldReport& report) {
    const std::size_t before = report.size();
    const QString place = QLatin1Char('[') + section + QLatin1Char(']');
    for (const QString& line : ini.strayLines(section))
        report.invalid(place, line, QStringLiteral(u"строка без \"=\": ключ и значение не прочитаны"));
    const QStringList all = ini.sections();
    if (ini.cutMidLine() && !all.isEmpty() && all.last().compare(section, Qt::CaseInsensitive) == 0)
        report.invalid(place, QString(), QStringLiteral(u"файл обрезан: последняя строка не закончена"));
    return report.size() == before;
}

bool noteIniPreambleDamage(const IniFile& ini, FieldReport& report) {
    const std::size_t before = report.size();
    for (const auto& [line, text] : ini.preambleLines())
        report.invalid(QStringLiteral(u"строка %1").arg(line), text,
                       QStringLiteral(u"строка стоит до первой секции: ее не читает никто"));
    return report.size() == before;
}

bool noteIniLineDamage(const IniFile& ini, FieldReport& report) {
    const std::size_t before = report.size();
    noteIniPreambleDamage(ini, report);
    QStringList all;
    for (const QString& s : ini.sections())
        if (!all.contains(s, Qt::CaseInsensitive)) all << s;
    for (const QString& s : all) noteIniLineDamage(ini, s, report);
    if (all.isEmpty() && ini.cutMidLine())
        report.invalid(QStringLiteral(u"конец файла"), QString(), QStringLiteral(u"файл обрезан: последняя строка не закончена"));
    return report.size() == before;
}

bool noteEmptyIniFile(const IniFile& ini, FieldReport& report) {
    if (!ini.fileExisted() || !ini.readStamp().exists || ini.readStamp().size != 0) return false;
    report.invalid(QString(), QString(), QStringLiteral(u"пуст (0 байт): данные из него не прочитаны"));
    return true;
}

namespace {
// The lines of one build, each under its file and place (case-folded): a
// line not said yet is replaced by a later read of the same place.
struct DefaultedKeys {
    std::vector<std::pair<QString, QString>> pending;
    QSet<QString> said;
};
DefaultedKeys& defaultedKeys() {
    static DefaultedKeys d;
    return d;
}

void noteDefaulted(const QString& file, const QString& place, const QString& line) {
    DefaultedKeys& d = defaultedKeys();
    const QString at = (file + QLatin1Char('\n') + place).toCaseFolded();
    if (d.said.contains(at)) return;
    for (auto& [where, text] : d.pending)
        if (where == at) {
            text = line;
            return;
        }
    d.pending.emplace_back(at, line);
}
}  // namespace

void noteDefaultedKey(const QString& file, const QString& place, const QString& value) {
    const QString name = QFileInfo(file).fileName();
    noteDefaulted(name, place,
                  QStringLiteral(u"Файл %1: %2 нет в файле, взято значение по умолчанию %3").arg(name, place, value));
}

void noteDefaultedSection(const QString& file, const QString& section) {
    const QString name = QFileInfo(file).fileName();
    const QString place = QLatin1Char('[') + section + QLatin1Char(']');
    noteDefaulted(name, place,
                  QStringLiteral(u"Файл %1: %2 нет в файле, взяты значения по умолчанию").arg(name, place));
}

void noteDefaultedValue(const IniFile& ini, const QString& section, const QString& key, const QString& value) {
    if (!ini.fileExisted()) return;
    if (!ini.sectionExists(section)) {
        noteDefaultedSection(ini.path(), section);
        return;
    }
    // A key moved into another section is in the file, only not where it is
    // read: the line says where it stands, so the value is not taken for lost.
    QStringList elsewhere;
    for (const IniFile::KeyAgain& k : ini.keysStanding({key.toCaseFolded()}))
        if (k.section.compare(section, Qt::CaseInsensitive) != 0)
            elsewhere << QStringLiteral(u"[%1] (строка %2)").arg(k.section).arg(k.line);
    const QString place = StrictIni::place(section, key);
    if (elsewhere.isEmpty()) {
        noteDefaultedKey(ini.path(), place, value);
        return;
    }
    const QString name = QFileInfo(ini.path()).fileName();
    noteDefaulted(name, place,
                  QStringLiteral(u"Файл %1: %2 нет в своей секции, взято значение по умолчанию %3; ключ стоит в %4 — "
                                 u"перенесите его в [%5]")
                      .arg(name, place, value, elsewhere.join(QStringLiteral(", ")), section));
}

QStringList takeDefaultedKeys() {
    DefaultedKeys& d = defaultedKeys();
    QStringList out;
    for (const auto& [at, line] : d.pending) {
        out << line;
        d.said.insert(at);
    }
    d.pending.clear();
    return out;
}

void resetDefaultedKeys() { defaultedKeys() = DefaultedKeys{}; }

}  // namespace movra
