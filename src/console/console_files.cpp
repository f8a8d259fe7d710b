// The event list file, the SCADA access file and the troubleshooting file of
// a console project.
#include <QFileInfo>

#include <algorithm>

#include "console/console_ini.h"
#include "console/console_routes.h"
#include "core/console_tables.h"
#include "core/shell_services.h"
#include "core/project_file.h"
#include "core/project_settings.h"
#include "platform/delphi_numerics.h"
#include "platform/dialogs.h"
#include "platform/ini_file.h"
#include "platform/main_sink.h"

namespace movra {

ConsoleIniHooks& consoleIniHooks() {
    static ConsoleIniHooks h;
    return h;
}

void ReadConsoleIni() {
    auto& pf = projectFileState();
    if (pf.ConsoleIniRead) return;
    ReadIniSPO();
    if (consoleIniHooks().readIniKonfigMapeReg) consoleIniHooks().readIniKonfigMapeReg();
    ReadIniTroublShuting();
    ReadIniTrend();
    ReadIniDostupASU();
    pf.ConsoleIniRead = true;
}

void installConsoleServices() {
    projectHooks().readConsoleData = [] {
        ReadConsoleIni();
        if (consoleIniHooks().prepareEventULng) consoleIniHooks().prepareEventULng();
        else PrepareEventULng();
    };
    // The built-in names of the console's extra, meter and graph parameters,
    // set when the main window starts and before any project is read.
    shellServices().InitConsoleDefaults = [] {
        InitNamesDopPrmSPO();
        InitNamesPrmGrn4();
        InitNamesPrmGrn6();
    };
}


namespace {

const QString kMissing = QStringLiteral("?");

bool parseInt(const QString& v, std::int32_t& out) { return v != kMissing && TryStrToInt(v, out); }

// An unsigned 32-bit value written as its unsigned decimal.
bool parseU32(const QString& v, std::uint32_t& out) {
    std::int32_t s = 0;
    if (parseInt(v, s)) {
        out = static_cast<std::uint32_t>(s);
        return true;
    }
    return parseUnsignedId(v, out);
}

// A count that a well-formed file can hold: every row writes at least one key,
// so no section holds more rows than keys. The keys are counted once per file:
// counting them per row made reading quadratic.
qsizetype keyCount(const IniFile& ini, const QString& section) { return ini.readSection(section).size(); }
bool countFits(std::int64_t count, std::int64_t limit, qsizetype keys) { return count <= limit && count <= keys; }

// The main window's progress, moved only when its percentage changes: a
// repaint per row would cost more than the reading.
class ThrottledProgress {
public:
    ThrottledProgress(QString text, std::int64_t maximum) : text_(std::move(text)), maximum_(std::max<std::int64_t>(maximum, 1)) {}
    void show(std::int64_t step) {
        const std::int64_t pct = step * 100 / maximum_;
        if (pct == last_) return;
        last_ = pct;
        mainSink().showProgress(text_, static_cast<int>(std::min<std::int64_t>(step, INT32_MAX)),
                                static_cast<int>(std::min<std::int64_t>(maximum_, INT32_MAX)));
    }

private:
    QString text_;
    std::int64_t maximum_;
    std::int64_t last_ = -1;
};

QString removeLineBreaks(QString s) {
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    return s;
}

QString num(std::int64_t v) { return QString::number(v); }
QString flag(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

bool parseUnsignedId(const QString& text, std::uint32_t& out) {
    std::int64_t wide = 0;
    if (!TryStrToInt64(text, wide) || wide < 0 || wide > 0xFFFFFFFFLL) return false;
    out = static_cast<std::uint32_t>(wide);
    return true;
}

void reportBadConsoleIni(const QString& path, const QString& section, const QString& key, const QString& value,
                         BadIniOutcome outcome) {
    const QString what = outcome == BadIniOutcome::NothingLoaded
                             ? QStringLiteral(u"Данные из файла не загружены.")
                             : QStringLiteral(u"Секция [%1] и следующие за ней не загружены.").arg(section);
    dialogs().messageBox(QStringLiteral(u"Файл %1 поврежден: значение %2=%3 в секции [%4] недопустимо. ")
                                 .arg(path, key, value, section) + what,
                         mainCaption(), mb::IconWarning);
}

// ---------------------------------------------------------------------------
// <project>_Trend.ini

void ReadIniTrend() {
    auto& t = consoleTables();
    t.DMassTrend_type.clear();
    const QString path = consoleIniPath(QStringLiteral("_Trend.ini"));
    if (path.isEmpty() || !QFileInfo::exists(path)) return;
    const IniFile ini(path);
    const QString sec = QStringLiteral("MassTrend_type");
    const auto str = [&](const QString& key) { return ini.readString(sec, key, kMissing); };
    const auto word = [&](const QString& key, std::uint16_t& field) {
        field = 0;
        std::int32_t v = 0;
        if (parseInt(str(key), v) && v >= 0 && v <= 65535) field = static_cast<std::uint16_t>(v);
    };

    int step = 1;
    int maximum = 20;
    mainSink().showProgress(QStringLiteral(u"Чтение данных настройки СПО Зуро 07"), step, maximum);

    const qsizetype keys = keyCount(ini, sec);
    std::int32_t count = 0;
    if (!parseInt(str(QStringLiteral("count")), count) || count < 0) count = 0;
    if (!countFits(count, 65536, keys)) {
        reportBadConsoleIni(path, sec, QStringLiteral("count"), str(QStringLiteral("count")));
        return;
    }
    std::vector<TTrend_type> list(static_cast<std::size_t>(count));
    // First pass: the parameter counts, to size the lists and the progress.
    // Each parameter writes keys of its own, so all events together cannot
    // claim more parameters than the section has keys.
    std::int64_t params = 0;
    for (int i = 0; i < count; ++i) {
        TTrend_type& e = list[static_cast<std::size_t>(i)];
        const QString key = QStringLiteral("CountPrm") + QString::number(i);
        word(key, e.CountPrm);
        params += e.CountPrm;
        if (params > keys) {
            reportBadConsoleIni(path, sec, key, str(key));
            return;
        }
        maximum += e.CountPrm;
    }
    ThrottledProgress progress(QStringLiteral(u"Чтение данных настройки трендов СПО Зуро 07 "), maximum);
    for (int i = 0; i < count; ++i) {
        TTrend_type& e = list[static_cast<std::size_t>(i)];
        const QString n = QString::number(i);
        word(QStringLiteral("ID") + n, e.ID);
        word(QStringLiteral("nGr") + n, e.nGr);
        word(QStringLiteral("InGr") + n, e.InGr);
        word(QStringLiteral("Typ") + n, e.Typ);
        word(QStringLiteral("TypIndEvent") + n, e.TypIndEvent);
        word(QStringLiteral("MaskFiltr") + n, e.MaskFiltr);
        e.MassAdrPrm.assign(e.CountPrm, TPrm_type{});
        for (int j = 0; j < e.CountPrm; ++j) {
            progress.show(++step);
            TPrm_type& p = e.MassAdrPrm[static_cast<std::size_t>(j)];
            const QString base = QStringLiteral("MassAdrPrm") + n;
            const QString m = QString::number(j);
            word(base + QStringLiteral("Gr") + m, p.Gr);
            word(base + QStringLiteral("InGr") + m, p.InGr);
            std::uint32_t id = 0;
            if (parseU32(str(base + QStringLiteral("ID") + m), id)) p.ID = id;
            const QString col = str(base + QStringLiteral("NamCool") + m);
            if (col != kMissing) p.NamCool = col;
        }
    }
    t.DMassTrend_type = std::move(list);
    t.CountMassTrend = count;
    std::uint32_t mask = 0;
    t.FiltrMexSPO = parseU32(ini.readString(QStringLiteral("FiltrMexSPO"), QStringLiteral("Value"), kMissing), mask) ? mask : 0;
}

bool SaveIniTrend(const IniSaveProgress& progress) {
    const QString path = consoleIniPath(QStringLiteral("_Trend.ini"));
    if (path.isEmpty()) return false;
    const QString caption = QStringLiteral(u"Сохранение Ини файла Trend.ini");
    if (progress) progress(caption, QString(), QString(), 0);
    const auto& t = consoleTables();
    IniFile ini(path);
    const QString sec = QStringLiteral("MassTrend_type");
    ini.eraseSection(sec);
    ini.eraseSection(QStringLiteral("FiltrMexSPO"));
    const auto& list = t.MassTrend_type;
    ini.writeString(sec, QStringLiteral("count"), num(static_cast<std::int64_t>(list.size())));
    for (std::size_t i = 0; i < list.size(); ++i) {
        const TTrend_type& e = list[i];
        const QString n = QString::number(i);
        const QString label = QStringLiteral(u"Сохранение массива трендов ") + num(static_cast<std::int64_t>(list.size() - i)) +
                              QStringLiteral(" - ") + e.Name;
        if (progress) progress(caption, label, QString(), 0);
        ini.writeString(sec, QStringLiteral("ID") + n, num(e.ID));
        ini.writeString(sec, QStringLiteral("nGr") + n, num(e.nGr));
        ini.writeString(sec, QStringLiteral("InGr") + n, num(e.InGr));
        ini.writeString(sec, QStringLiteral("Typ") + n, num(e.Typ));
        ini.writeString(sec, QStringLiteral("TypIndEvent") + n, num(e.TypIndEvent));
        ini.writeString(sec, QStringLiteral("MaskFiltr") + n, num(e.MaskFiltr));
        // The count always matches the parameters written.
        ini.writeString(sec, QStringLiteral("CountPrm") + n, num(static_cast<std::int64_t>(e.MassAdrPrm.size())));
        for (std::size_t j = 0; j < e.MassAdrPrm.size(); ++j) {
            const TPrm_type& p = e.MassAdrPrm[j];
            const QString base = QStringLiteral("MassAdrPrm") + n;
            const QString m = QString::number(j);
            ini.writeString(sec, base + QStringLiteral("Gr") + m, num(p.Gr));
            ini.writeString(sec, base + QStringLiteral("InGr") + m, num(p.InGr));
            ini.writeString(sec, base + QStringLiteral("ID") + m, num(p.ID));
            ini.writeString(sec, base + QStringLiteral("NamCool") + m, p.NamCool);
            if (progress) {
                const int pct = static_cast<int>(100 * static_cast<std::int64_t>(j) / static_cast<std::int64_t>(e.MassAdrPrm.size()));
                progress(caption, label, QString::number(pct) + QLatin1Char('%'), pct);
            }
        }
    }
    ini.writeString(QStringLiteral("FiltrMexSPO"), QStringLiteral("Value"), num(t.FiltrMexSPO));
    if (ini.save()) return true;
    dialogs().messageBox(ini.errorString(), mainCaption(), mb::IconError);
    return false;
}

// ---------------------------------------------------------------------------
// <project>Dostup_ASU.ini

void ReadIniDostupASU() {
    const QString path = consoleIniPath(QStringLiteral("Dostup_ASU.ini"));
    if (path.isEmpty() || !QFileInfo::exists(path)) return;
    const IniFile ini(path);
    const QString sec = QStringLiteral("DefaultASU");
    TDefaultASU read;
    const qsizetype keys = keyCount(ini, sec);
    // A value outside 0..65535 does not fit its field: the file is bad.
    const auto word = [&](const QString& key, std::uint16_t& out) {
        const QString v = ini.readString(sec, key, kMissing);
        std::int32_t x = 0;
        if (!parseInt(v, x)) x = 0;
        if (x < 0 || x > 65535) {
            reportBadConsoleIni(path, sec, key, v);
            return false;
        }
        out = static_cast<std::uint16_t>(x);
        return true;
    };
    const auto list = [&](const char* countKey, const char* itemKey, std::uint16_t& count, std::vector<std::uint16_t>& codes) {
        if (!word(QString::fromLatin1(countKey), count)) return false;
        if (!countFits(count, 65535, keys)) {
            reportBadConsoleIni(path, sec, QString::fromLatin1(countKey), QString::number(count));
            return false;
        }
        codes.assign(count, 0);
        for (int i = 0; i < count; ++i)
            if (!word(QString::fromLatin1(itemKey) + QString::number(i), codes[static_cast<std::size_t>(i)])) return false;
        return true;
    };
    if (!list("CountTek", "AdrPrmTek", read.CountTek, read.AdrPrmTek)) return;
    if (!list("CountUst", "AdrPrmUst", read.CountUst, read.AdrPrmUst)) return;
    consoleTables().DefaultASU = std::move(read);
}

bool SaveIniDostupASU(const IniSaveProgress& progress) {
    const QString path = consoleIniPath(QStringLiteral("Dostup_ASU.ini"));
    if (path.isEmpty()) return false;
    if (progress) progress(QStringLiteral(u"Сохранение Ини Dostup_ASU "), QString(), QString(), 0);
    const TDefaultASU& a = consoleTables().DefaultASU;
    IniFile ini(path);
    const QString sec = QStringLiteral("DefaultASU");
    ini.eraseSection(sec);
    ini.writeString(sec, QStringLiteral("CountTek"), num(a.CountTek));
    if (a.CountTek != 0)
        for (std::size_t i = 0; i < a.AdrPrmTek.size(); ++i) ini.writeString(sec, QStringLiteral("AdrPrmTek") + num(static_cast<std::int64_t>(i)), num(a.AdrPrmTek[i]));
    ini.writeString(sec, QStringLiteral("CountUst"), num(a.CountUst));
    if (a.CountUst != 0)
        for (std::size_t i = 0; i < a.AdrPrmUst.size(); ++i) ini.writeString(sec, QStringLiteral("AdrPrmUst") + num(static_cast<std::int64_t>(i)), num(a.AdrPrmUst[i]));
    // Written through a temporary file: a failed write leaves the old file whole.
    if (ini.save()) return true;
    dialogs().messageBox(QStringLiteral(u"Настройки Dostup_ASU не сохранены!"), QStringLiteral(u"Предупреждение"), mb::IconWarning);
    return false;
}

// ---------------------------------------------------------------------------
// <project>TroublShuting.ini

namespace {

struct WindKey {
    const char* name;
    std::int32_t TWindTr::*number;
    QString TWindTr::*text;
    bool TWindTr::*flag;
};
// The window keys in write order.
const WindKey kWindKeys[] = {
    {"countCharNameWind", &TWindTr::countCharNameWind, nullptr, nullptr},
    {"NameWind", nullptr, &TWindTr::NameWind, nullptr},
    {"countCharHelp", &TWindTr::countCharHelp, nullptr, nullptr},
    {"NameHelp", nullptr, &TWindTr::NameHelp, nullptr},
    {"countCharNameKnYes", &TWindTr::countCharNameKnYes, nullptr, nullptr},
    {"NameKnYes", nullptr, &TWindTr::NameKnYes, nullptr},
    {"countCharNameKnNot", &TWindTr::countCharNameKnNot, nullptr, nullptr},
    {"NameKnNot", nullptr, &TWindTr::NameKnNot, nullptr},
    {"countCharNameKnESC", &TWindTr::countCharNameKnESC, nullptr, nullptr},
    {"NameKnESC", nullptr, &TWindTr::NameKnESC, nullptr},
    {"NomWindYes", &TWindTr::NomWindYes, nullptr, nullptr},
    {"NomWindNot", &TWindTr::NomWindNot, nullptr, nullptr},
    {"WindEnd", nullptr, nullptr, &TWindTr::WindEnd},
    {"YesKnESC", nullptr, nullptr, &TWindTr::YesKnESC},
    {"YesNorm", nullptr, nullptr, &TWindTr::YesNorm},
    {"NomWindParent", &TWindTr::NomWindParent, nullptr, nullptr},
    {"IndWind", &TWindTr::IndWind, nullptr, nullptr},
    {"ColorBrush", &TWindTr::ColorBrush, nullptr, nullptr},
    {"ColorFont", &TWindTr::ColorFont, nullptr, nullptr},
};

}  // namespace

void ReadIniTroublShuting() {
    auto& t = consoleTables();
    t.DlNameWind = 100;
    t.DlHelpWind = 400;
    t.DlNameKnWind = 20;
    const QString path = consoleIniPath(QStringLiteral("TroublShuting.ini"));
    if (path.isEmpty() || !QFileInfo::exists(path)) return;
    const IniFile ini(path);
    const QString lim = QStringLiteral("DlNameInt");
    for (auto [key, field] : {std::pair{"DlNameWind", &t.DlNameWind}, std::pair{"DlHelpWind", &t.DlHelpWind},
                              std::pair{"DlNameKnWind", &t.DlNameKnWind}}) {
        std::int32_t v = 0;
        if (parseInt(ini.readString(lim, QString::fromLatin1(key), kMissing), v)) *field = v;
    }

    const QString sec = QStringLiteral("EventU");
    const auto str = [&](const QString& key) { return ini.readString(sec, key, kMissing); };
    const auto number = [&](const QString& key, std::int32_t& field, std::int64_t lo, std::int64_t hi) {
        std::int32_t v = 0;
        if (parseInt(str(key), v) && v >= lo && v <= hi) field = v;
    };
    const qsizetype keys = keyCount(ini, sec);
    std::int32_t count = 0;
    if (!parseInt(str(QStringLiteral("Count")), count) || count < 0) count = 0;
    if (!countFits(count, 1 << 20, keys)) {
        reportBadConsoleIni(path, sec, QStringLiteral("Count"), str(QStringLiteral("Count")));
        return;
    }
    std::vector<TEventU> list(static_cast<std::size_t>(count));
    std::int64_t windows = 0;  // of all routes: each writes keys of its own
    for (int i = 0; i < count; ++i) {
        TEventU& e = list[static_cast<std::size_t>(i)];
        const QString n = QString::number(i);
        e.Name = str(QStringLiteral("Name") + n);  // "?" when missing, as stored
        std::int32_t v = 0;
        number(QStringLiteral("FlgMenu") + n, v = 0, 0, 255);
        e.FlgMenu = static_cast<std::uint8_t>(v);
        e.Gr = 0;
        e.InGr = 0;
        number(QStringLiteral("Gr") + n, e.Gr, INT32_MIN, INT32_MAX);
        number(QStringLiteral("InGr") + n, e.InGr, INT32_MIN, INT32_MAX);
        number(QStringLiteral("AdrPrm") + n, v = 0, 0, 65535);
        e.AdrPrm = static_cast<std::uint16_t>(v);
        e.index = 0;
        number(QStringLiteral("index") + n, e.index, INT32_MIN, INT32_MAX);
        number(QStringLiteral("Level") + n, v = 0, 0, 65535);
        e.Level = static_cast<std::uint16_t>(v);
        std::int32_t b = 0;
        e.InMegGr = parseInt(str(QStringLiteral("InMegGr") + n), b) && b == 1;
        e.YesMarsh = parseInt(str(QStringLiteral("YesMarsh") + n), b) && b == 1;
        e.contWind = 0;
        number(QStringLiteral("contWind") + n, e.contWind, 0, INT32_MAX);
        windows += e.contWind;
        if (!countFits(e.contWind, 1 << 16, keys) || windows > keys) {
            reportBadConsoleIni(path, sec, QStringLiteral("contWind") + n, str(QStringLiteral("contWind") + n));
            return;
        }
        e.MassWind.assign(static_cast<std::size_t>(e.contWind), TWindTr{});
        for (int j = 0; j < e.contWind; ++j) {
            TWindTr& w = e.MassWind[static_cast<std::size_t>(j)];
            w.countCharNameWind = t.DlNameWind;
            w.countCharHelp = t.DlHelpWind;
            w.countCharNameKnYes = w.countCharNameKnNot = w.countCharNameKnESC = t.DlNameKnWind;
            const QString base = n + QStringLiteral("MassWind") + QString::number(j);
            for (const WindKey& k : kWindKeys) {
                const QString key = base + QString::fromLatin1(k.name);
                if (k.number) {
                    number(key, w.*(k.number), INT32_MIN, INT32_MAX);
                } else if (k.text) {
                    w.*(k.text) = str(key);
                } else {
                    // The Cancel button's flag is read back like the others, so
                    // a route keeps its Cancel buttons from one load to the next.
                    w.*(k.flag) = parseInt(str(key), b) && b == 1;
                }
            }
        }
    }
    // An alarm before any alarm word, or away from its word's address, is
    // nothing the program writes: the file is damaged, and neither the editor
    // nor the console image takes a route from it.
    if (const int bad = brokenEventUEntry(list); bad >= 0) {
        const bool afterWord =
            std::any_of(list.begin(), list.begin() + bad, [](const TEventU& e) { return e.InMegGr; });
        const QString k = (afterWord ? QStringLiteral("AdrPrm") : QStringLiteral("InMegGr")) + QString::number(bad);
        reportBadConsoleIni(path, sec, k, str(k));
        return;
    }
    t.EventU = std::move(list);
}

bool SaveIniTroublShuting(const IniSaveProgress& progress) {
    const QString path = consoleIniPath(QStringLiteral("TroublShuting.ini"));
    if (path.isEmpty()) return false;
    const QString caption = QStringLiteral(u"Сохранение Ини TroublShuting ");
    if (progress) progress(caption, QString(), QString(), 0);
    const auto& t = consoleTables();
    IniFile ini(path);
    ini.eraseSection(QStringLiteral("DlNameInt"));
    ini.eraseSection(QStringLiteral("EventU"));
    const QString lim = QStringLiteral("DlNameInt");
    ini.writeString(lim, QStringLiteral("DlNameWind"), num(t.DlNameWind));
    ini.writeString(lim, QStringLiteral("DlHelpWind"), num(t.DlHelpWind));
    ini.writeString(lim, QStringLiteral("DlNameKnWind"), num(t.DlNameKnWind));
    const QString sec = QStringLiteral("EventU");
    const auto n = static_cast<std::int64_t>(t.EventU.size());
    ini.writeString(sec, QStringLiteral("Count"), num(n));
    for (std::int64_t i = 0; i < n; ++i) {
        const TEventU& e = t.EventU[static_cast<std::size_t>(i)];
        const QString s = QString::number(i);
        ini.writeString(sec, QStringLiteral("Name") + s, e.Name);
        ini.writeString(sec, QStringLiteral("FlgMenu") + s, num(e.FlgMenu));
        ini.writeString(sec, QStringLiteral("Gr") + s, num(e.Gr));
        ini.writeString(sec, QStringLiteral("InGr") + s, num(e.InGr));
        ini.writeString(sec, QStringLiteral("AdrPrm") + s, num(e.AdrPrm));
        ini.writeString(sec, QStringLiteral("index") + s, num(e.index));
        ini.writeString(sec, QStringLiteral("Level") + s, num(e.Level));
        ini.writeString(sec, QStringLiteral("InMegGr") + s, flag(e.InMegGr));
        ini.writeString(sec, QStringLiteral("YesMarsh") + s, flag(e.YesMarsh));
        ini.writeString(sec, QStringLiteral("contWind") + s, num(e.contWind));
        for (std::size_t j = 0; j < e.MassWind.size() && static_cast<std::int64_t>(j) < e.contWind; ++j) {
            const TWindTr& w = e.MassWind[j];
            const QString base = s + QStringLiteral("MassWind") + QString::number(j);
            for (const WindKey& k : kWindKeys) {
                const QString key = base + QString::fromLatin1(k.name);
                if (k.number) ini.writeString(sec, key, num(w.*(k.number)));
                else if (k.text) ini.writeString(sec, key, removeLineBreaks(w.*(k.text)));
                else ini.writeString(sec, key, flag(w.*(k.flag)));
            }
        }
        if (progress) {
            const int pct = static_cast<int>(i * 100 / n);
            progress(caption, QStringLiteral(u"Сохранение маршрутов TroublS "), QString::number(pct) + QLatin1Char('%'), pct);
        }
    }
    // Written through a temporary file: a failed write leaves the old file whole.
    if (ini.save()) return true;
    dialogs().messageBox(QStringLiteral(u"Настройки TroublShuting не сохранены!"), QStringLiteral(u"Предупреждение"),
                         mb::IconWarning);
    return false;
}

HookList hookList(const ConsoleIniHooks& s) {
    return {
        requiredHook("readIniKonfigMapeReg", s.readIniKonfigMapeReg),
        optionalHook("prepareEventULng", s.prepareEventULng),  // unset runs PrepareEventULng()
    };
}

}  // namespace movra
