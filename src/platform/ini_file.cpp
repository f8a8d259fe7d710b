#include "platform/ini_file.h"

#include <QFileInfo>

#include "platform/file_access.h"

#include "platform/delphi_numerics.h"
#include "platform/file_guard.h"
#include "platform/strict_field.h"
#include "platform/text_file.h"

namespace movra {
namespace {

bool sameName(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) == 0; }

// Names that sameName takes as equal have the same folded form.
QString folded(const QString& name) { return name.toCaseFolded(); }

bool isIgnorable(const QString& trimmed) { return trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')); }

// "[name]" (text after "]" is ignored); false for any other line.
bool parseHeader(const QString& line, QString& name) {
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('['))) return false;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
    return true;
}

// "key=value" with both sides trimmed; a value enclosed in a pair of single or
// double quotes loses them, as the Windows profile functions return it.
bool parseKeyLine(const QString& line, QString& key, QString* value = nullptr) {
    const QString t = line.trimmed();
    if (isIgnorable(t)) return false;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0) return false;
    key = t.left(eq).trimmed();
    if (key.isEmpty()) return false;
    if (value) {
        QString v = t.mid(eq + 1).trimmed();
        if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) && v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        *value = v;
    }
    return true;
}

bool hasLineBreak(const QString& s) { return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n')); }

// A value or raw line must stay one line in the file.
QString oneLine(const QString& s) {
    if (!s.contains(QLatin1Char('\r')) && !s.contains(QLatin1Char('\n'))) return s;
    QString out = s;
    out.replace(QLatin1String("\r\n"), QLatin1String(" "));
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

// Index just after the last line that is not blank (new keys go there, so the blank
// lines that separate a section from the next one stay at its end).
qsizetype insertionPoint(const QStringList& lines) {
    qsizetype i = lines.size();
    while (i > 0 && lines[i - 1].trimmed().isEmpty()) --i;
    return i;
}

}  // namespace

IniFile::IniFile(const QString& path) : path_(path) {
    if (path.isEmpty()) return;
    QByteArray bytes;
    switch (readUserFile(path, bytes, &error_)) {
    case ReadOutcome::Absent:
        // A file another program creates before the save is not replaced unasked.
        read_ = FileStamp::absent();
        return;
    case ReadOutcome::Refused:
        // A link, a FIFO, a folder or an unreadable file: read as empty, never saved over.
        existed_ = true;
        readFailed_ = true;
        readError_ = error_;
        return;
    case ReadOutcome::Read: break;
    }
    existed_ = true;
    foreign_ = foreignTextEncoding(bytes);
    // A lone CR at the end of a CR LF file is a line break cut in half too.
    cutMidLine_ = !bytes.isEmpty() && !bytes.endsWith('\n') && !(bytes.endsWith('\r') && !bytes.contains('\n'));
    read_ = FileStamp::ofBytes(bytes);
    IniFile parsed = fromBytes(bytes, path);
    preamble_ = std::move(parsed.preamble_);
    sections_ = std::move(parsed.sections_);
    index_ = std::move(parsed.index_);
}

IniFile IniFile::fromBytes(const QByteArray& bytes, const QString& path) {
    IniFile ini;
    ini.path_ = path;
    Section* current = nullptr;
    for (const QString& line : splitTextLines(bytes, TextEncoding::Cp1251)) {
        QString name;
        if (parseHeader(line, name)) {
            ini.addSection(Section{name, line, {}});
            current = &ini.sections_.back();
        } else if (current) {
            current->lines.append(line);
        } else {
            ini.preamble_.append(line);
        }
    }
    return ini;
}

QByteArray IniFile::toBytes() const {
    QStringList all = preamble_;
    for (const Section& s : sections_) {
        all.append(s.header);
        all.append(s.lines);
    }
    return joinTextLines(all, TextEncoding::Cp1251);
}

IniFile::Section* IniFile::find(const QString& section) {
    const auto it = index_.constFind(folded(section));
    return it == index_.constEnd() ? nullptr : &sections_[it.value()];
}

const IniFile::Section* IniFile::find(const QString& section) const {
    const auto it = index_.constFind(folded(section));
    return it == index_.constEnd() ? nullptr : &sections_[it.value()];
}

void IniFile::addSection(Section s) {
    const QString key = folded(s.name);
    if (!index_.contains(key)) index_.insert(key, sections_.size());
    sections_.push_back(std::move(s));
}

void IniFile::reindex() {
    index_.clear();
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        const QString key = folded(sections_[i].name);
        if (!index_.contains(key)) index_.insert(key, i);
    }
}

qsizetype IniFile::keyLine(const Section& s, const QString& key) {
    if (!s.keysIndexed) {
        s.keys.clear();
        s.keys.reserve(s.lines.size());
        for (qsizetype i = 0; i < s.lines.size(); ++i) {
            // The key as parseKeyLine finds it, taken on a view: one text per
            // line (its folded form), not four.
            const QStringView t = QStringView(s.lines[i]).trimmed();
            if (t.isEmpty() || t.front() == QLatin1Char(';')) continue;
            const qsizetype eq = t.indexOf(QLatin1Char('='));
            if (eq <= 0) continue;
            const QStringView k = t.left(eq).trimmed();
            if (k.isEmpty()) continue;
            QString f = k.toString().toCaseFolded();
            if (!s.keys.contains(f)) s.keys.insert(std::move(f), i);  // the first of duplicates wins
        }
        s.keysIndexed = true;
    }
    return s.keys.value(folded(key.trimmed()), -1);
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    const Section* s = find(section);
    if (!s) return def;
    const qsizetype at = keyLine(*s, key);
    if (at < 0) return def;
    QString k, v;
    parseKeyLine(s->lines[at], k, &v);
    return v;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const {
    const QString s = readString(section, key, QString());
    if (s.isEmpty()) return def;
    return StrToIntDef(s, def);
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
    return readInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::validSectionName(const QString& section) {
    return !hasLineBreak(section) && !section.contains(QLatin1Char(']'));
}

bool IniFile::validKeyName(const QString& key) {
    const QString k = key.trimmed();
    return !k.isEmpty() && !hasLineBreak(k) && !k.contains(QLatin1Char('=')) && !k.startsWith(QLatin1Char('[')) &&
           !k.startsWith(QLatin1Char(';'));
}

bool IniFile::refuse(const QString& what) {
    error_ = what + QStringLiteral(u" (INI-файл %1)").arg(path_);
    return false;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    // A name holding "=", "]" or a line break would be read back as other keys
    // or sections: such a write is refused and the file model left as it was.
    if (!validSectionName(section)) return refuse(QStringLiteral(u"Недопустимое имя секции \"%1\"").arg(section));
    if (!validKeyName(key))
        return refuse(QStringLiteral(u"Недопустимое имя ключа \"%1\" в секции [%2]").arg(key, section));
    const QString k = key.trimmed();
    const QString v = oneLine(value);
    Section* s = find(section);
    if (!s) {
        const QString name = section.trimmed();
        addSection(Section{name, QLatin1Char('[') + name + QLatin1Char(']'), {k + QLatin1Char('=') + v}});
        return true;
    }
    if (const qsizetype at = keyLine(*s, k); at >= 0) {
        QString stored;
        parseKeyLine(s->lines[at], stored);
        s->lines[at] = stored + QLatin1Char('=') + v;
        return true;
    }
    // Only blank lines follow the insertion point, so no indexed line moves.
    const qsizetype at = insertionPoint(s->lines);
    s->lines.insert(at, k + QLatin1Char('=') + v);
    s->keys.insert(folded(k), at);
    return true;
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value) {
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value) {
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::sectionExists(const QString& section) const { return find(section) != nullptr; }

int IniFile::sectionCount(const QString& section) const {
    int n = 0;
    for (const Section& s : sections_)
        if (sameName(s.name, section)) ++n;
    return n;
}

QList<std::pair<QString, QString>> IniFile::duplicateKeys(const QString& section) const {
    QList<std::pair<QString, QString>> out;
    const Section* s = find(section);
    if (!s) return out;
    QHash<QString, bool> reported;
    for (qsizetype i = 0; i < s->lines.size(); ++i) {
        QString k, v;
        if (!parseKeyLine(s->lines[i], k, &v) || keyLine(*s, k) == i) continue;
        const QString f = folded(k);
        if (reported.contains(f)) continue;
        reported.insert(f, true);
        out.append({k, v});
    }
    return out;
}

bool IniFile::valueExists(const QString& section, const QString& key) const {
    const Section* s = find(section);
    return s && keyLine(*s, key) >= 0;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const {
    const Section* s = find(section);
    if (!s) return std::nullopt;
    const qsizetype at = keyLine(*s, key);
    if (at < 0) return std::nullopt;
    QString k, v;
    parseKeyLine(s->lines[at], k, &v);
    return v;
}

qsizetype IniFile::keyCount(const QString& section) const {
    const Section* s = find(section);
    if (!s) return 0;
    keyLine(*s, QString());  // builds the section's key index
    return s->keys.size();
}

QStringList IniFile::sections() const {
    QStringList out;
    for (std::size_t i = 0; i < sections_.size(); ++i)
        if (index_.value(folded(sections_[i].name)) == i) out.append(sections_[i].name);
    return out;
}

QStringList IniFile::readSection(const QString& section) const {
    QStringList out;
    const Section* s = find(section);
    if (!s) return out;
    for (qsizetype i = 0; i < s->lines.size(); ++i) {
        QString k;
        // A key's first line is the one the index holds.
        if (parseKeyLine(s->lines[i], k) && keyLine(*s, k) == i) out.append(k);
    }
    return out;
}

QStringList IniFile::readSectionRaw(const QString& section) const {
    QStringList out;
    const Section* s = find(section);
    if (!s) return out;
    for (const QString& line : s->lines) {
        const QString t = line.trimmed();
        if (!isIgnorable(t)) out.append(t);
    }
    return out;
}

QStringList IniFile::readSectionValues(const QString& section) const {
    QStringList out;
    const Section* s = find(section);
    if (!s) return out;
    for (qsizetype i = 0; i < s->lines.size(); ++i) {
        QString k, v;
        if (parseKeyLine(s->lines[i], k, &v) && keyLine(*s, k) == i) out.append(k + QLatin1Char('=') + v);
    }
    return out;
}

void IniFile::eraseSection(const QString& section) {
    std::erase_if(sections_, [&](const Section& s) { return sameName(s.name, section); });
    reindex();
}

void IniFile::deleteKey(const QString& section, const QString& key) {
    Section* s = find(section);
    if (!s) return;
    if (keyLine(*s, key) < 0) return;
    s->lines.removeIf([&](const QString& line) {
        QString k;
        return parseKeyLine(line, k) && sameName(k, key.trimmed());
    });
    s->keysIndexed = false;
}

bool IniFile::writeSectionRaw(const QString& section, const QStringList& lines) {
    if (!validSectionName(section)) return refuse(QStringLiteral(u"Недопустимое имя секции \"%1\"").arg(section));
    QStringList clean;
    clean.reserve(lines.size());
    for (const QString& l : lines) {
        clean.append(oneLine(l));
        // A line read back as a header would start a section of its own.
        if (clean.back().trimmed().startsWith(QLatin1Char('[')))
            return refuse(QStringLiteral(u"Недопустимая строка \"%1\" в секции [%2]").arg(l, section));
    }
    Section* s = find(section);
    if (!s) {
        const QString name = section.trimmed();
        addSection(Section{name, QLatin1Char('[') + name + QLatin1Char(']'), clean});
        return true;
    }
    // Keep the blank lines that separate the section from the next one.
    const QStringList tail = s->lines.mid(insertionPoint(s->lines));
    s->lines = clean + tail;
    s->keysIndexed = false;
    return true;
}

bool IniFile::save() {
    error_.clear();
    if (path_.isEmpty()) {
        error_ = QStringLiteral(u"Не задано имя INI-файла");
        return false;
    }
    if (readFailed_) {
        error_ = QStringLiteral(u"Файл %1 не был прочитан и не перезаписывается").arg(path_);
        if (!readError_.isEmpty()) error_ += QStringLiteral(u": ") + readError_;
        return false;
    }
    if (!foreign_.isEmpty()) {
        error_ = foreignEncodingMessage(path_, foreign_) + QStringLiteral(u" Файл не перезаписан.");
        return false;
    }
    const QByteArray bytes = toBytes();
    if (!writeFileAtomic(path_, bytes, &error_, read_.taken ? &read_ : nullptr)) return false;
    read_ = FileStamp::ofBytes(bytes);
    existed_ = true;
    return true;
}

}  // namespace movra
