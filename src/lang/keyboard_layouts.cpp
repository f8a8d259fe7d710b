#include "lang/keyboard_layouts.h"

#include <QLocale>

#include <algorithm>
#include <optional>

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

// The locale of a layout id, or nothing for a text that is no layout id.
std::optional<LocaleInfo> layoutLocale(const QString& layoutId) {
    const std::uint32_t h = layoutHandleFromId(layoutId);
    if (!h) return std::nullopt;
    return localeInfo(std::uint16_t(h & 0xFFFF));
}

}  // namespace

QString sessionLayoutName(const QString& layoutId) {
    const std::optional<LocaleInfo> e = layoutLocale(layoutId);
    if (!e) return {};
    return (e->Iso3166.isEmpty() ? e->Iso639 : e->Iso3166).toLower();
}

int sessionLayoutFor(const QString& layoutId, const QStringList& sessionLayouts) {
    const std::optional<LocaleInfo> e = layoutLocale(layoutId);
    if (!e) return -1;
    for (const QString& want : {e->Iso3166.toLower(), e->Iso639.toLower()}) {
        if (want.isEmpty()) continue;
        for (int i = 0; i < sessionLayouts.size(); ++i)
            if (sessionLayouts.at(i).section(QLatin1Char('('), 0, 0).trimmed().toLower() == want) return i;
    }
    return -1;
}

void installKeyboardLayoutServices() {
    ShellServices& sv = shellServices();
    sv.SaveKeyboardLayouts = [] { return SaveKeyboardLayouts(); };
    sv.RestoreKeyboardLayouts = [] { RestoreKeyboardLayouts(); };
}

}  // namespace movra
