// IniFile::fromBytes on arbitrary bytes: every reader over every section,
// a stable round trip (what is saved reads back to the same file), and a
// value written into a section of the file reads back unchanged after a save.
//
// A keyed read scans its section from the top, so reading every key of a
// section costs keys x lines; with the console fixtures as seeds (sections of
// hundreds of keys) that alone held the harness to a few inputs a second. The
// keyed reads therefore take a bounded choice of keys per section: the first
// ones, where duplicates and odd spellings are met first, and the last one,
// which scans the whole section.
#include "fuzz_support.h"

#include "platform/cp1251.h"
#include "platform/ini_file.h"
#include "platform/strict_field.h"

using namespace movra;

namespace {

constexpr qsizetype kKeysRead = 16;

// The keys of a section whose values the harness reads one by one.
QStringList keysToRead(const QStringList& keys) {
    if (keys.size() <= kKeysRead + 1) return keys;
    QStringList some = keys.first(kKeysRead);
    some.append(keys.last());
    return some;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::init();
    const QByteArray bytes = fuzz::bytesOf(data, size);
    IniFile ini = IniFile::fromBytes(bytes);
    const QStringList sections = ini.sections();
    for (const QString& s : sections) {
        FUZZ_CHECK(ini.sectionExists(s));
        const QStringList keys = ini.readSection(s);
        for (const QString& k : keysToRead(keys)) {
            FUZZ_CHECK(ini.valueExists(s, k));
            ini.readString(s, k, QStringLiteral("?"));
            FieldReport report;
            StrictIni strict(ini, report);
            std::int64_t n = -1;
            bool b = false;
            const bool numberRead = strict.optional(s, k, kField32, n);
            FUZZ_CHECK(numberRead == report.clean());
            strict.optionalBool(s, k, b);
        }
        ini.readSectionRaw(s);
        ini.readSectionValues(s);
    }

    // Saved bytes parse to a file that saves to the same bytes.
    const QByteArray saved = ini.toBytes();
    FUZZ_CHECK(IniFile::fromBytes(saved).toBytes() == saved);

    // A value written into a section the file has (or a new one) reads back
    // after a save; the other sections keep their values.
    const QString section = sections.isEmpty() ? QStringLiteral("Fuzz") : sections.front();
    const QString value = QStringLiteral("v=1;[x]");
    IniFile edited = IniFile::fromBytes(bytes);
    edited.writeString(section, QStringLiteral("FuzzKey"), value);
    const IniFile reread = IniFile::fromBytes(edited.toBytes());
    FUZZ_CHECK(reread.readString(section, QStringLiteral("FuzzKey"), QStringLiteral("?")) == value);
    for (const QString& s : sections) {
        if (QString::compare(s, section, Qt::CaseInsensitive) == 0) continue;
        for (const QString& k : keysToRead(ini.readSection(s)))
            FUZZ_CHECK(reread.readString(s, k, QStringLiteral("?")) == ini.readString(s, k, QStringLiteral("?")));
    }

    // Erasing the first section leaves the others readable.
    edited.eraseSection(section);
    FUZZ_CHECK(!IniFile::fromBytes(edited.toBytes()).sectionExists(section));
    return 0;
}
