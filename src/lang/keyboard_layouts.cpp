#include "lang/keyboard_layouts.h"

#include <QLocale>

#include <algorithm>

#include "core/shell_services.h"
#include "lang/lang_catalogue.h"
#include "lang/lang_data.h"
#include "lang/lang_tables.h"
#include "platform/dialogs.h"

namespace movra {

namespace {

const QString& noLayoutsText() {
    static const QString t = QStringLiteral(u"Раскладки клавиатуры не найдены. ");
    return t;
}

// The table entry of the system locale (by language and country, else by
// language), else US English.
std::vector<std::uint32_t> systemLayout(int max) {
    if (max <= 0) return {};
    const QString name = QLocale::system().name();  // "ru_RU"
    const QString lang = name.section(QLatin1Char('_'), 0, 0);
    std::uint32_t byLang = 0;
    for (std::uint32_t h : LangLayoutTable) {
        const LocaleInfo e = localeInfo(std::uint16_t(h & 0xFFFF));
        if (e.Iso639 + QLatin1Char('_') + e.Iso3166 == name) return {h};
        if (!byLang && e.Iso639 == lang) byLang = h;
    }
    return {byLang ? byLang : LangLayoutTable[1]};
}

std::vector<std::uint32_t> installed(int max) {
    const KeyboardLayoutState& s = keyboardLayouts();
    std::vector<std::uint32_t> v = s.installedLayouts ? s.installedLayouts(max) : systemLayout(max);
    if (int(v.size()) > max) v.resize(std::size_t(max));
    return v;
}

}  // namespace

KeyboardLayoutState& keyboardLayouts() {
    static KeyboardLayoutState s;
    return s;
}

void resetKeyboardLayouts() { keyboardLayouts() = KeyboardLayoutState{}; }

int SaveKeyboardLayouts() {
    KeyboardLayoutState& s = keyboardLayouts();
    s.SavedKeyboardLayouts.fill(0);
    const std::vector<std::uint32_t> v = installed(SavedKeyboardLayoutMax);
    std::copy(v.begin(), v.end(), s.SavedKeyboardLayouts.begin());
    s.SavedKeyboardLayoutCount = int(v.size());
    s.SessionGroupAtStart = s.sessionGroup ? s.sessionGroup() : -1;
    if (v.empty()) {
        dialogs().showMessage(noLayoutsText() + QStringLiteral("0") + QStringLiteral(u" языка"));
        return 0;
    }
    return s.SavedKeyboardLayoutCount;
}

void RestoreKeyboardLayouts() {
    KeyboardLayoutState& s = keyboardLayouts();
    const std::vector<std::uint32_t> now = installed(26);
    if (now.empty()) dialogs().showMessage(noLayoutsText());
    // Every installed layout stays: the program installed none of them. Only
    // the first remembered one that is still there becomes active again.
    int noted = -1;
    if (s.SavedKeyboardLayoutCount > 0) {
        const auto first = s.SavedKeyboardLayouts.begin();
        const auto last = first + std::min(s.SavedKeyboardLayoutCount, SavedKeyboardLayoutMax);
        for (std::uint32_t n : now) {
            const auto it = std::find(first, last, n);
            if (it != last && noted < 0) noted = int(it - first);
        }
    }
    s.LoadedLayouts.clear();
    if (noted >= 0) s.ActiveLayout = s.SavedKeyboardLayouts[std::size_t(noted)];
    // The user's own layout of the start comes back, whatever a language
    // column switched to since.
    if (s.SessionGroupAtStart >= 0 && s.lockSessionGroup && (!s.sessionGroup || s.sessionGroup() != s.SessionGroupAtStart))
        s.lockSessionGroup(s.SessionGroupAtStart);
    FreeListLang(langTables().ListLang);
}

std::uint32_t LoadKeyboardLayout(const QString& layoutId) {
    const std::uint32_t h = layoutHandleFromId(layoutId);
    if (!h) return 0;
    KeyboardLayoutState& s = keyboardLayouts();
    if (std::find(s.LoadedLayouts.begin(), s.LoadedLayouts.end(), h) == s.LoadedLayouts.end()) s.LoadedLayouts.push_back(h);
    s.ActiveLayout = h;
    return h;
}

void UnloadKeyboardLayout(std::uint32_t handle) {
    auto& v = keyboardLayouts().LoadedLayouts;
    v.erase(std::remove(v.begin(), v.end(), handle), v.end());
}

void ActivateKeyboardLayout(std::uint32_t handle) {
    if (handle) keyboardLayouts().ActiveLayout = handle;
}

void ActivateFirstSavedLayout() {
    const KeyboardLayoutState& s = keyboardLayouts();
    if (s.SavedKeyboardLayoutCount > 0) ActivateKeyboardLayout(s.SavedKeyboardLayouts[0]);
}

namespace {

// The XKB layouts that type each language of the catalogue, best first, by
// locale id. A layout is named as XKB names it ("ch(fr)": layout ch, variant
// fr); every name is one the XKB rules list.
struct XkbLayoutRow {
    std::uint16_t localeId;
    const char* layouts;  // comma-separated
};
const XkbLayoutRow kXkbLayouts[] = {
    {0x0419, "ru"},
    {0x0409, "us"},
    {0x041C, "al"},
    {0x0C09, "au,us"},
    {0x0809, "gb,us"},
    {0x1809, "ie,gb,us"},
    {0x1009, "ca(eng),us"},
    {0x2409, "us"},
    {0x1409, "us"},
    {0x1C09, "za,us"},
    {0x2009, "us"},
    {0x0436, "za,us"},
    {0x042D, "es"},
    {0x0423, "by"},
    {0x0402, "bg"},
    {0x040E, "hu"},
    {0x0813, "be"},
    {0x0413, "nl,us"},
    {0x0408, "gr"},
    {0x0406, "dk"},
    {0x0421, "id,us"},
    {0x040F, "is"},
    {0x2C0A, "latam,es"},
    {0x400A, "latam,es"},
    {0x200A, "latam,es"},
    {0x100A, "latam,es"},
    {0x480A, "latam,es"},
    {0x1C0A, "latam,es"},
    {0x240A, "latam,es"},
    {0x140A, "latam,es"},
    {0x080A, "latam,es"},
    {0x4C0A, "latam,es"},
    {0x180A, "latam,es"},
    {0x3C0A, "latam,es"},
    {0x280A, "latam,es"},
    {0x500A, "latam,es"},
    {0x440A, "latam,es"},
    {0x0C0A, "es"},
    {0x040A, "es"},
    {0x380A, "latam,es"},
    {0x340A, "latam,es"},
    {0x300A, "latam,es"},
    {0x0410, "it"},
    {0x0810, "ch(fr),ch,it"},
    {0x0403, "es(cat),es"},
    {0x0426, "lv"},
    {0x0427, "lt"},
    {0x042F, "mk"},
    {0x0C07, "at,de"},
    {0x1407, "ch,de"},
    {0x1007, "ch(fr),ch,de"},
    {0x0407, "de"},
    {0x0807, "ch,de"},
    {0x0414, "no"},
    {0x0814, "no"},
    {0x0415, "pl"},
    {0x0416, "br"},
    {0x0816, "pt"},
    {0x0418, "ro"},
    {0x0C1A, "rs"},
    {0x041B, "sk"},
    {0x0424, "si"},
    {0x041F, "tr"},
    {0x0422, "ua"},
    {0x0438, "fo"},
    {0x040B, "fi"},
    {0x080C, "be,fr"},
    {0x0C0C, "ca"},
    {0x140C, "ch(fr),fr"},
    {0x040C, "fr"},
    {0x100C, "ch(fr),fr"},
    {0x041A, "hr"},
    {0x0405, "cz"},
    {0x081D, "se,fi"},
    {0x0425, "ee"},
    // Chinese is typed through an input method, which reads Latin keys.
    {0x0804, "cn,us"},
    {0x0404, "tw,us"},
};

const XkbLayoutRow* xkbRow(const QString& layoutId) {
    const std::uint32_t h = layoutHandleFromId(layoutId);
    if (!h) return nullptr;
    for (const XkbLayoutRow& r : kXkbLayouts)
        if (r.localeId == std::uint16_t(h & 0xFFFF)) return &r;
    return nullptr;
}

QString layoutPart(const QString& xkbName) { return xkbName.section(QLatin1Char('('), 0, 0).trimmed().toLower(); }

// Whether the session layout `have` is what `want` names: the same layout
// and variant ("ca" is not "ca(eng)").
bool exactly(const QString& have, const QString& want) { return have.trimmed().toLower() == want; }
// Whether it types it at least as a variant: `want` names no variant and
// `have` is a variant of the layout ("us(intl)" still types English).
bool asVariant(const QString& have, const QString& want) {
    return !want.contains(QLatin1Char('(')) && layoutPart(have) == want;
}

}  // namespace

QStringList sessionLayoutNames(const QString& layoutId) {
    const XkbLayoutRow* r = xkbRow(layoutId);
    if (!r || !*r->layouts) return {};
    return QString::fromLatin1(r->layouts).split(QLatin1Char(','));
}

QString languageScript(int charset) {
    switch (charset) {
    case 204: return QStringLiteral(u"кириллица");
    case 161: return QStringLiteral(u"греческое письмо");
    case 177: return QStringLiteral(u"иврит");
    case 178: return QStringLiteral(u"арабское письмо");
    case 222: return QStringLiteral(u"тайское письмо");
    case 128: return QStringLiteral(u"японское письмо");
    case 129:
    case 130: return QStringLiteral(u"корейское письмо");
    case 134:
    case 136: return QStringLiteral(u"китайские иероглифы");
    default: return QStringLiteral(u"латиница");
    }
}

QString sessionLayoutName(const QString& layoutId) { return sessionLayoutNames(layoutId).value(0); }

SessionLayoutMatch matchSessionLayout(const QString& layoutId, const QStringList& sessionLayouts) {
    const QStringList wanted = sessionLayoutNames(layoutId);
    // An exact match wins wherever it stands in the session's list: the
    // French (Canada) layout "ca" comes before "ca(eng)" listed ahead of it.
    for (const QString& want : wanted)
        for (int i = 0; i < sessionLayouts.size(); ++i)
            if (exactly(sessionLayouts.at(i), want)) return {i, true, want};
    for (const QString& want : wanted)
        for (int i = 0; i < sessionLayouts.size(); ++i)
            if (asVariant(sessionLayouts.at(i), want)) return {i, false, want};
    return {};
}

int sessionLayoutFor(const QString& layoutId, const QStringList& sessionLayouts) {
    return matchSessionLayout(layoutId, sessionLayouts).index;
}

void installKeyboardLayoutServices() {
    ShellServices& sv = shellServices();
    sv.SaveKeyboardLayouts = [] { return SaveKeyboardLayouts(); };
    sv.RestoreKeyboardLayouts = [] { RestoreKeyboardLayouts(); };
}

}  // namespace movra
