/*
 * Holds the language catalogue: two parallel tables of layout handles and font character sets,
 * plus per-locale data (names, code page, abbreviation, ISO codes) found by the low 16 bits of
 * each handle. FillLangPageHeads joins them row by row into a LangCatalogue and the shared
 * LangPageHeads list, dropping rows that throw or whose name repeats. langHeadFault checks a
 * language file's header against that locale data. layoutHandleFromId turns a layout id text back
 * into a table handle. Every lookup scans its table in order, so the first matching row wins.
 */
#include "lang/lang_catalogue.h"

#include "platform/strict_field.h"

#include <exception>

#include "lang/lang_lookups.h"
#include "platform/cp1251.h"

namespace movra {

// This table is read in parallel with LangCharsetTable, index for index. Only the low 16 bits are
// used here, as the locale id looked up in kLocales; the whole value is passed on as the handle.
const std::array<std::uint32_t, LangTableSize> LangLayoutTable = {
    0x04190419, 0x04090409, 0x041C041C, 0x04090C09, 0x08090809, 0x18091809, 0x10091009, 0x24092409, 0x04091409,
    0x04091C09, 0x20092009, 0x04090436, 0x042D042D, 0x04230423, 0x04020402, 0x040E040E, 0x08130813, 0x04130413,
    0x04080408, 0x04060406, 0x04090421, 0x040F040F, 0x2C0A2C0A, 0x400A400A, 0x200A200A, 0x100A100A, 0x480A480A,
    0x1C0A1C0A, 0x240A240A, 0x140A140A, 0x080A080A, 0x4C0A4C0A, 0x180A180A, 0x3C0A3C0A, 0x280A280A, 0x500A500A,
    0x440A440A, 0x0C0A0C0A, 0x040A040A, 0x380A380A, 0x340A340A, 0x300A300A, 0x04100410, 0x04100810, 0x04030403,
    0x04260426, 0x04270427, 0x042F042F, 0x04070C07, 0x04071407, 0x04071007, 0x04070407, 0x08070807, 0x04140414,
    0x08140814, 0x04150415, 0x04160416, 0x08160816, 0x04180418, 0x0C1A0C1A, 0x041B041B, 0x04240424, 0x041F041F,
    0x04220422, 0x04380438, 0x040B040B, 0x080C080C, 0x0C0C0C0C, 0x040C140C, 0x040C040C, 0x100C100C, 0x041A041A,
    0x04050405, 0x041D081D, 0x04250425, 0x08040804, 0x04040404,
};

// Holds one value per LangLayoutTable entry at the same index; FillLangPageHeads stores it as the
// header's Charset.
const std::array<std::int32_t, LangTableSize> LangCharsetTable = {
    204, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 204, 204, 204, 0, 0, 161, 0, 0, 0, 0, 0, 0, 0,
    0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   0,   0,   0, 0, 0,   186, 186, 0, 0, 0, 0, 0,
    0,   0, 0, 0, 0, 0, 204, 204, 204, 204, 162, 204, 0, 0, 0, 0, 0, 0, 0, 204, 204, 0, 0, 134, 136,
};

namespace {

// One locale's data, as localeInfo hands it out; id is matched against the low 16 bits of a layout
// handle.
struct LocaleRow {
    std::uint16_t id;
    const char16_t* name;
    const char16_t* eng;
    int codePage;
    const char16_t* abbrev;
    const char16_t* native;
    const char16_t* iso639;
    const char16_t* iso3166;
};

// The locale data of every locale the table names.
const LocaleRow kLocales[] = {
    {0x0419, u"Русский (Россия)", u"Russian", 1251, u"RUS", u"русский", u"ru", u"RU"},
    {0x0409, u"Английский (США)", u"English", 1252, u"ENU", u"English", u"en", u"US"},
    {0x041C, u"Албанский (Албания)", u"Albanian", 1250, u"SQI", u"shqip", u"sq", u"AL"},
    {0x0C09, u"Английский (Австралия)", u"English", 1252, u"ENA", u"English", u"en", u"AU"},
    {0x0809, u"Английский (Великобритания)", u"English", 1252, u"ENG", u"English", u"en", u"GB"},
    {0x1809, u"Английский (Ирландия)", u"English", 1252, u"ENI", u"English", u"en", u"IE"},
    {0x1009, u"Английский (Канада)", u"English", 1252, u"ENC", u"English", u"en", u"CA"},
    {0x2409, u"Английский (Карибский бассейн)", u"English", 1252, u"ENB", u"English", u"en", u"029"},
    {0x1409, u"Английский (Новая Зеландия)", u"English", 1252, u"ENZ", u"English", u"en", u"NZ"},
    {0x1C09, u"Английский (Южная Африка)", u"English", 1252, u"ENS", u"English", u"en", u"ZA"},
    {0x2009, u"Английский (Ямайка)", u"English", 1252, u"ENJ", u"English", u"en", u"JM"},
    {0x0436, u"Африкаанс (Южная Африка)", u"Afrikaans", 1252, u"AFK", u"Afrikaans", u"af", u"ZA"},
    {0x042D, u"Баскский (Испания)", u"Basque", 1252, u"EUQ", u"euskara", u"eu", u"ES"},
    {0x0423, u"Белорусский (Беларусь)", u"Belarusian", 1251, u"BEL", u"беларуская", u"be", u"BY"},
    {0x0402, u"Болгарский (Болгария)", u"Bulgarian", 1251, u"BGR", u"български", u"bg", u"BG"},
    {0x040E, u"Венгерский (Венгрия)", u"Hungarian", 1250, u"HUN", u"magyar", u"hu", u"HU"},
    {0x0813, u"Нидерландский (Бельгия)", u"Dutch", 1252, u"NLB", u"Nederlands", u"nl", u"BE"},
    {0x0413, u"Нидерландский (Нидерланды)", u"Dutch", 1252, u"NLD", u"Nederlands", u"nl", u"NL"},
    {0x0408, u"Греческий (Греция)", u"Greek", 1253, u"ELL", u"ελληνικά", u"el", u"GR"},
    {0x0406, u"Датский (Дания)", u"Danish", 1252, u"DAN", u"dansk", u"da", u"DK"},
    {0x0421, u"Индонезийский (Индонезия)", u"Indonesian", 1252, u"IND", u"Bahasa Indonesia", u"id", u"ID"},
    {0x040F, u"Исландский (Исландия)", u"Icelandic", 1252, u"ISL", u"íslenska", u"is", u"IS"},
    {0x2C0A, u"Испанский (Аргентина)", u"Spanish", 1252, u"ESS", u"español", u"es", u"AR"},
    {0x400A, u"Испанский (Боливия)", u"Spanish", 1252, u"ESB", u"español", u"es", u"BO"},
    {0x200A, u"Испанский (Венесуэла)", u"Spanish", 1252, u"ESV", u"español", u"es", u"VE"},
    {0x100A, u"Испанский (Гватемала)", u"Spanish", 1252, u"ESG", u"español", u"es", u"GT"},
    {0x480A, u"Испанский (Гондурас)", u"Spanish", 1252, u"ESH", u"español", u"es", u"HN"},
    {0x1C0A, u"Испанский (Доминиканская Республика)", u"Spanish", 1252, u"ESD", u"español", u"es", u"DO"},
    {0x240A, u"Испанский (Колумбия)", u"Spanish", 1252, u"ESO", u"español", u"es", u"CO"},
    {0x140A, u"Испанский (Коста-Рика)", u"Spanish", 1252, u"ESC", u"español", u"es", u"CR"},
    {0x080A, u"Испанский (Мексика)", u"Spanish", 1252, u"ESM", u"español", u"es", u"MX"},
    {0x4C0A, u"Испанский (Никарагуа)", u"Spanish", 1252, u"ESI", u"español", u"es", u"NI"},
    {0x180A, u"Испанский (Панама)", u"Spanish", 1252, u"ESA", u"español", u"es", u"PA"},
    {0x3C0A, u"Испанский (Парагвай)", u"Spanish", 1252, u"ESZ", u"español", u"es", u"PY"},
    {0x280A, u"Испанский (Перу)", u"Spanish", 1252, u"ESR", u"español", u"es", u"PE"},
    {0x500A, u"Испанский (Пуэрто-Рико)", u"Spanish", 1252, u"ESU", u"español", u"es", u"PR"},
    {0x440A, u"Испанский (Сальвадор)", u"Spanish", 1252, u"ESE", u"español", u"es", u"SV"},
    {0x0C0A, u"Испанский (Испания)", u"Spanish", 1252, u"ESN", u"español", u"es", u"ES"},
    {0x040A, u"Испанский (Испания, традиционная сортировка)", u"Spanish", 1252, u"ESP", u"español", u"es", u"ES"},
    {0x380A, u"Испанский (Уругвай)", u"Spanish", 1252, u"ESY", u"español", u"es", u"UY"},
    {0x340A, u"Испанский (Чили)", u"Spanish", 1252, u"ESL", u"español", u"es", u"CL"},
    {0x300A, u"Испанский (Эквадор)", u"Spanish", 1252, u"ESF", u"español", u"es", u"EC"},
    {0x0410, u"Итальянский (Италия)", u"Italian", 1252, u"ITA", u"italiano", u"it", u"IT"},
    {0x0810, u"Итальянский (Швейцария)", u"Italian", 1252, u"ITS", u"italiano", u"it", u"CH"},
    {0x0403, u"Каталанский (Испания)", u"Catalan", 1252, u"CAT", u"català", u"ca", u"ES"},
    {0x0426, u"Латышский (Латвия)", u"Latvian", 1257, u"LVI", u"latviešu", u"lv", u"LV"},
    {0x0427, u"Литовский (Литва)", u"Lithuanian", 1257, u"LTH", u"lietuvių", u"lt", u"LT"},
    {0x042F, u"Македонский (Македония)", u"Macedonian", 1251, u"MKI", u"македонски јазик", u"mk", u"MK"},
    {0x0C07, u"Немецкий (Австрия)", u"German", 1252, u"DEA", u"Deutsch", u"de", u"AT"},
    {0x1407, u"Немецкий (Лихтенштейн)", u"German", 1252, u"DEC", u"Deutsch", u"de", u"LI"},
    {0x1007, u"Немецкий (Люксембург)", u"German", 1252, u"DEL", u"Deutsch", u"de", u"LU"},
    {0x0407, u"Немецкий (Германия)", u"German", 1252, u"DEU", u"Deutsch", u"de", u"DE"},
    {0x0807, u"Немецкий (Швейцария)", u"German", 1252, u"DES", u"Deutsch", u"de", u"CH"},
    {0x0414, u"Норвежский, букмол (Норвегия)", u"Norwegian (Bokmål)", 1252, u"NOR", u"norsk (bokmål)", u"nb", u"NO"},
    {0x0814, u"Норвежский, нюнорск (Норвегия)", u"Norwegian (Nynorsk)", 1252, u"NON", u"norsk (nynorsk)", u"nn", u"NO"},
    {0x0415, u"Польский (Польша)", u"Polish", 1250, u"PLK", u"polski", u"pl", u"PL"},
    {0x0416, u"Португальский (Бразилия)", u"Portuguese", 1252, u"PTB", u"Português", u"pt", u"BR"},
    {0x0816, u"Португальский (Португалия)", u"Portuguese", 1252, u"PTG", u"português", u"pt", u"PT"},
    {0x0418, u"Румынский (Румыния)", u"Romanian", 1250, u"ROM", u"română", u"ro", u"RO"},
    {0x0C1A, u"Сербский (кириллица, Сербия)", u"Serbian", 1251, u"SRB", u"српски", u"sr", u"CS"},
    {0x041B, u"Словацкий (Словакия)", u"Slovak", 1250, u"SKY", u"slovenčina", u"sk", u"SK"},
    {0x0424, u"Словенский (Словения)", u"Slovenian", 1250, u"SLV", u"slovenski", u"sl", u"SI"},
    {0x041F, u"Турецкий (Турция)", u"Turkish", 1254, u"TRK", u"Türkçe", u"tr", u"TR"},
    {0x0422, u"Украинский (Украина)", u"Ukrainian", 1251, u"UKR", u"українська", u"uk", u"UA"},
    {0x0438, u"Фарерский (Фарерские острова)", u"Faroese", 1252, u"FOS", u"føroyskt", u"fo", u"FO"},
    {0x040B, u"Финский (Финляндия)", u"Finnish", 1252, u"FIN", u"suomi", u"fi", u"FI"},
    {0x080C, u"Французский (Бельгия)", u"French", 1252, u"FRB", u"français", u"fr", u"BE"},
    {0x0C0C, u"Французский (Канада)", u"French", 1252, u"FRC", u"français", u"fr", u"CA"},
    {0x140C, u"Французский (Люксембург)", u"French", 1252, u"FRL", u"français", u"fr", u"LU"},
    {0x040C, u"Французский (Франция)", u"French", 1252, u"FRA", u"français", u"fr", u"FR"},
    {0x100C, u"Французский (Швейцария)", u"French", 1252, u"FRS", u"français", u"fr", u"CH"},
    {0x041A, u"Хорватский (Хорватия)", u"Croatian", 1250, u"HRV", u"hrvatski", u"hr", u"HR"},
    {0x0405, u"Чешский (Чехия)", u"Czech", 1250, u"CSY", u"čeština", u"cs", u"CZ"},
    {0x081D, u"Шведский (Финляндия)", u"Swedish", 1252, u"SVF", u"svenska", u"sv", u"FI"},
    {0x0425, u"Эстонский (Эстония)", u"Estonian", 1257, u"ETI", u"eesti", u"et", u"EE"},
    {0x0804, u"Китайский (упрощенное письмо, КНР)", u"Chinese (Simplified)", 936, u"CHS", u"中文(简体)", u"zh", u"CN"},
    {0x0404, u"Китайский (традиционное письмо, Тайвань)", u"Chinese (Traditional)", 950, u"CHT", u"中文(繁體)", u"zh",
     u"TW"},
};

// Gives four uppercase, zero-padded hex digits: 0x0C09 gives "0C09" and 0x409 gives "0409".
QString hex4(std::uint16_t v) { return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper(); }

// Trims both sides and ignores case, so " english " matches "English".
bool sameName(const QString& a, QStringView b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

// A name the catalogue gives a language: its Russian name (with or without
// the country), its English or its native name.
bool namesLanguage(const QString& text, const LocaleRow& r) {
    // For "Русский (Россия)", paren is 7, so the bare "Русский" matches too. A name without " ("
    // gives -1, and then only the full form counts.
    const QStringView name(r.name);
    const qsizetype paren = name.indexOf(u" (");
    return sameName(text, name) || (paren > 0 && sameName(text, name.left(paren))) || sameName(text, r.eng) ||
           sameName(text, r.native);
}

// The header's identity fields against the language its abbreviation names:
// a name of another language (the source language's «Русский» above all,
// which makes the build take the source texts for the language's own), an
// ISO name or a keyboard layout of another language. A field left blank (an
// older file) is not judged.
QStringList identityFaults(const TLangPageHead& head, const LocaleRow& own) {
    QStringList out;
    const QString abbrev = QString::fromUtf16(own.abbrev);
    // Returns the first other row, in table order, that the text names. A blank text, or one that
    // also names the own row, is never judged, so "English" in an ENA header passes although ENU
    // shares that English name.
    const auto otherNamed = [&](const QString& text) -> const LocaleRow* {
        if (text.trimmed().isEmpty() || namesLanguage(text, own)) return nullptr;
        for (const LocaleRow& r : kLocales)
            if (&r != &own && namesLanguage(text, r)) return &r;
        return nullptr;
    };
    const std::pair<const char16_t*, const QString*> names[] = {
        {u"NameLang", &head.NameLang}, {u"NameEng", &head.NameEng}, {u"NameNative", &head.NameNative}};
    // Each of the three name fields is judged on its own, so one header can give up to three name
    // faults besides the ISO and layout ones.
    for (const auto& [field, text] : names) {
        // "Русский" in the name marks the source language wherever it stands.
        const bool source = text->contains(QStringLiteral(u"Русский")) && abbrev != QLatin1StringView("RUS");
        const LocaleRow* other = otherNamed(*text);
        // A field flagged only for «Русский», naming no catalogue row, is reported as language
        // RUS.
        if (source || other)
            out << QStringLiteral(u"название (%1) \"%2\" — это язык %3, а сокращение (Acronym) %4")
                       .arg(QString::fromUtf16(field), *text,
                            other ? QString::fromUtf16(other->abbrev) : QStringLiteral("RUS"), abbrev);
    }
    // This is the ISO name the own row expects, e.g. "ru_RU" for RUS. The header's is trimmed but
    // compared case-sensitively, so "ru_ru" is a fault.
    const QString iso = QString::fromUtf16(own.iso639) + QLatin1Char('_') + QString::fromUtf16(own.iso3166);
    if (!head.IsoName.trimmed().isEmpty() && head.IsoName.trimmed() != iso)
        out << QStringLiteral(u"ISO-имя (IsoName) \"%1\" не того языка: у %2 (Acronym) оно %3").arg(head.IsoName, abbrev, iso);
    if (const QString layout = head.KeyboardLayout.trimmed(); !layout.isEmpty()) {
        // Hexadecimal digits, as the catalogue writes them.
        std::int64_t v = 0;
        const bool ok = parseField(QStringLiteral("0x") + layout, kFieldU32, v) == FieldFault::None;
        // A text that does not parse is a fault, and so is one whose low 16 bits are another
        // locale. For RUS, "00000419" passes, while "00000409" is reported along with the expected
        // "00000419".
        if (!ok || (v & 0xFFFF) != own.id)
            out << QStringLiteral(u"раскладка (KeyboardLayout) \"%1\" не того языка: у %2 (Acronym) она 0000%3")
                       .arg(layout, abbrev, hex4(own.id));
    }
    return out;
}

}  // namespace

// Searches the rows in order. An id that no row has yields a default LocaleInfo. The code page
// comes back as decimal text and the id as hex4, so 0x0409 yields "1252" and "0409".
LocaleInfo localeInfo(std::uint16_t localeId) {
    for (const LocaleRow& r : kLocales) {
        if (r.id != localeId) continue;
        return {QString::fromUtf16(r.name),   QString::fromUtf16(r.eng),    QString::number(r.codePage),
                hex4(r.id),                   QString::fromUtf16(r.abbrev), QString::fromUtf16(r.native),
                QString::fromUtf16(r.iso639), QString::fromUtf16(r.iso3166)};
    }
    return {};
}

// Returns every fault of the header joined by "; ", or an empty string when there is none. The
// code page is checked against all rows. The matching-code-page and identity checks need the
// abbreviation to name a row.
QString langHeadFault(const TLangPageHead& head) {
    QStringList codePages, faults;
    bool pageKnown = false;
    const LocaleRow* language = nullptr;
    // One pass gathers each distinct code page in table order for the message and tells whether
    // the header's page is any of them. It also takes the first row whose abbreviation equals the
    // header's exactly, case included.
    for (const LocaleRow& r : kLocales) {
        const QString page = QString::number(r.codePage);
        if (!codePages.contains(page)) codePages << page;
        pageKnown = pageKnown || head.CodePageAnsi == page;
        if (!language && head.Abbrev == QStringView(r.abbrev)) language = &r;
    }
    if (!pageKnown)
        faults << QStringLiteral(u"кодовая страница (CodPageAnsi) \"%1\" не известна (известны %2)")
                      .arg(head.CodePageAnsi, codePages.join(QStringLiteral(", ")));
    // With no catalogue row there is nothing to compare the code page or the names with, so only
    // this fault is added.
    if (!language)
        faults << QStringLiteral(u"сокращение языка (Acronym) \"%1\" не из каталога языков").arg(head.Abbrev);
    // The console shows a language's texts in its code page: a header that
    // labels a language with another would show them garbled.
    else if (pageKnown && head.CodePageAnsi != QString::number(language->codePage))
        faults << QStringLiteral(u"кодовая страница (CodPageAnsi) \"%1\" не того языка: у %2 (Acronym) она %3")
                      .arg(head.CodePageAnsi, head.Abbrev)
                      .arg(language->codePage);
    if (language) faults << identityFaults(head, *language);
    return faults.join(QStringLiteral("; "));
}

// Shared by every caller and replaced whole by FillLangPageHeadsFrom; it stays empty until that
// runs.
std::vector<TLangPageHead>& LangPageHeads() {
    static std::vector<TLangPageHead> heads;
    return heads;
}

// Reads exactly count units, which units must hold. Zero units are skipped rather than ending the
// text: {'a', 0, 'b'} gives "ab".
QString WStrFromUnitArray(const char16_t* units, std::size_t count) {
    QString s;
    for (std::size_t i = 0; i < count; ++i)
        if (units[i] != 0) s.append(QChar(units[i]));
    return s;
}

// An empty text is never found. Each entry is encoded to code page 1251 and decoded back before
// SameTrimmedWideText compares it with the text, which is left unconverted.
bool ListHasText(const QString& text, const QStringList& list) {
    if (text.isEmpty()) return false;
    for (const QString& e : list)
        if (SameTrimmedWideText(fromCp1251(toCp1251(e)), text)) return true;
    return false;
}

// Clears c, then fills its parallel lists with one entry per accepted row. It then rebuilds
// LangPageHeads from them, so the headers and the catalogue entries share indexes.
void FillLangPageHeadsFrom(LangCatalogue& c, const std::vector<LocaleInfo>& infos,
                           const std::vector<std::uint32_t>& handles, const std::vector<std::int32_t>& charsets) {
    c = LangCatalogue{};
    // Rows past the shortest of the three inputs are ignored.
    const std::size_t n = std::min({infos.size(), handles.size(), charsets.size()});
    for (std::size_t i = 0; i < n; ++i) {
        // One entry that fails is left out; the others are still offered.
        try {
            // Copies the row so that its native name can be changed while infos stays as given.
            LocaleInfo e = infos[i];
            // Uppercases the first character of the native name: "русский" becomes "Русский".
            if (!e.NameNative.isEmpty()) e.NameNative[0] = e.NameNative.toUpper()[0];
            QString name = e.Name;
            // A name already taken is dropped, unless it contains «Турецкий» after the code page
            // 1251 round trip. Such a name is kept with "F" appended, so a second "Турецкий
            // (Турция)" becomes "Турецкий (Турция)F".
            if (ListHasText(name, c.Names)) {
                if (!fromCp1251(toCp1251(name)).contains(QStringLiteral(u"Турецкий"))) continue;
                name += QLatin1Char('F');
            }
            c.Names << name;
            c.EngNames << e.NameEng;
            c.CodePages << e.CodePageAnsi;
            // Gives "0000" followed by the four hex digits of the locale id, e.g. "00000409".
            c.LayoutIds << QStringLiteral("0000") + e.DefaultLangId;
            c.Abbrevs << e.Abbrev;
            c.NativeNames << e.NameNative;
            c.Charsets << QString::number(charsets[i]);
            c.IsoNames << e.Iso639 + QLatin1Char('_') + e.Iso3166;
            c.Handles.push_back(handles[i]);
        } catch (const std::exception&) {
        }
    }
    auto& heads = LangPageHeads();
    // Replaces any earlier headers; k indexes c and heads alike.
    heads.assign(std::size_t(c.size()), TLangPageHead{});
    for (int k = 0; k < c.size(); ++k) {
        TLangPageHead& h = heads[std::size_t(k)];
        h.NameLang = c.Names[k];
        h.NameEng = c.EngNames[k];
        h.CodePageAnsi = c.CodePages[k];
        h.KeyboardLayout = c.LayoutIds[k];
        h.Abbrev = c.Abbrevs[k];
        h.NameNative = c.NativeNames[k];
        h.IsoName = c.IsoNames[k];
        bool ok = false;
        const int cs = c.Charsets[k].toInt(&ok);
        // A charset text that is not an integer becomes 0.
        h.Charset = ok ? cs : 0;
    }
}

// Each handle's low 16 bits select the locale data, and the full handles and LangCharsetTable go
// along with it, row for row.
void FillLangPageHeads(LangCatalogue& c) {
    std::vector<LocaleInfo> infos;
    infos.reserve(LangTableSize);
    for (std::uint32_t h : LangLayoutTable) infos.push_back(localeInfo(std::uint16_t(h & 0xFFFF)));
    FillLangPageHeadsFrom(c, infos, std::vector<std::uint32_t>(LangLayoutTable.begin(), LangLayoutTable.end()),
                          std::vector<std::int32_t>(LangCharsetTable.begin(), LangCharsetTable.end()));
}

// Reads the trimmed id as hex, and only its low 16 bits matter. "00000C09" gives locale 0x0C09 and
// so the table entry 0x04090C09. An id outside the table, such as "00001234", gives 0x12341234. An
// empty, non-hex or over-32-bit text, or one whose low half is 0, gives 0.
std::uint32_t layoutHandleFromId(const QString& layoutId) {
    bool ok = false;
    const std::uint32_t v = layoutId.trimmed().toUInt(&ok, 16);
    if (!ok || layoutId.trimmed().isEmpty()) return 0;
    const std::uint16_t locale = std::uint16_t(v & 0xFFFF);
    if (locale == 0) return 0;
    for (std::uint32_t h : LangLayoutTable)
        if ((h & 0xFFFF) == locale) return h;
    return (std::uint32_t(locale) << 16) | locale;
}

}  // namespace movra
