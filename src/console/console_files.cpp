// The event list file, the SCADA access file and the troubleshooting file of
// a console project.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

#include "console/console_event_page.h"
#include "console/console_events.h"
#include "console/console_ini.h"
#include "console/console_ini_reader.h"
#include "console/console_key_decls.h"
#include "console/console_troubl.h"
#include "console/console_routes.h"
#include "core/console_tables.h"
#include "core/shell_services.h"
#include "core/project_file.h"
#include "core/project_session.h"
#include "core/project_settings.h"
#include "core/recovery_file.h"
#include "platform/delphi_numerics.h"
#include "platform/dialogs.h"
#include "platform/ini_file.h"
#include "platform/ini_keep.h"
#include "platform/file_access.h"
#include "platform/main_sink.h"
#include "platform/text_file.h"
#include "platform/file_guard.h"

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

// Reset right after the console tables whose reading it describes.
const ProjectStateRegistrar kUnloadedUnit{"console.unloadedIniSections", session_order::ConsoleTables + 1,
                                          [] { forgetKeptIni(); }, [] { return keptIniDamagedFiles().isEmpty(); }};

QString consoleIniNotSavedText(const QString& head, const QString& path, const QString& error) {
    QString text = head + QLatin1Char('\n') + QDir::toNativeSeparators(path);
    if (!error.isEmpty()) text += QLatin1Char('\n') + error;
    return text;
}

// ---------------------------------------------------------------------------
// Fields of the event list, the SCADA access and the troubleshooting files

namespace {

const KeptIniKind kTrendSuffix{QStringLiteral("_Trend.ini")};
const KeptIniKind kAsuSuffix{QStringLiteral("Dostup_ASU.ini")};
const KeptIniKind kTroublSuffix{QStringLiteral("TroublShuting.ini")};

// A console file written in place: data a window took from a recovery file
// of its kind are saved, and that file is retired. True.
bool savedInPlace(const char* recoveryTag, const QString& saveTo) {
    if (saveTo.isEmpty()) recoveryDataSaved(QString::fromLatin1(recoveryTag));
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// <project>_Trend.ini

namespace {

const QStringList kTrendSections = {QStringLiteral("MassTrend_type"), QStringLiteral("FiltrMexSPO")};

void writeTrend(IniFile& ini, const IniSaveProgress& progress) {
    const QString caption = QStringLiteral(u"Сохранение Ини файла Trend.ini");
    const auto& t = consoleTables();
    const QString sec = QStringLiteral("MassTrend_type");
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
        // The event's text says which alarm the choices were made for: an
        // alarm that moves in its word takes them along (AddMassTend).
        if (!e.Name.isEmpty()) ini.writeString(sec, QStringLiteral("Name") + n, e.Name);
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
}

}  // namespace

void ReadIniTrend(const QString& from) {
    auto& t = consoleTables();
    t.DMassTrend_type.clear();
    clearUnloadedSections(kTrendSuffix);
    const QString path = from.isEmpty() ? consoleIniPath(kTrendSuffix) : from;
    if (path.isEmpty() || noteIfAbsent(path)) return;
    const IniFile ini(path);
    ini.noteLoaded();  // what it holds came from here: a later save asks if another program changed it
    if (refuseForeignConsoleIni(ini, kTrendSuffix, kTrendSections, [](IniFile& out) { writeTrend(out, {}); })) return;
    FieldReport report(path);
    ConsoleIniReader r(ini, report);
    const QString sec = QStringLiteral("MassTrend_type");
    // Each key as the file's declaration gives it, with its row's number.
    const auto K = [](const char* key) { return declaredKey(trendKeyDecls(), "MassTrend_type", key); };
    const auto P = [](const char* key) { return declaredKey(trendKeyDecls(), "MassTrend_type:MassAdrPrm", key); };
    const auto word = [&](const KeyDecl& d, const QString& row, std::uint16_t& field) {
        r.number(sec, QString::fromLatin1(d.key) + row, d.range, field, true);
    };

    int step = 1;
    int maximum = 20;
    mainSink().showProgress(QStringLiteral(u"Чтение данных настройки СПО Зуро 07"), step, maximum);

    ConsoleSectionLoop loop(r);
    std::vector<TTrend_type> list;
    const bool listRead = loop.read(sec, [&] {
        const int count = r.rowsCount(sec, QString::fromLatin1(K("count").key), K("count").range.max, [&](int i) {
            return r.ini().valueExists(sec, QStringLiteral("CountPrm") + QString::number(i));
        });
        list.resize(static_cast<std::size_t>(count));
        // First pass: the parameter counts, to size the lists and the progress.
        // Each parameter writes keys of its own, so all events together cannot
        // claim more parameters than the section has keys.
        std::int64_t params = 0;
        for (int i = 0; i < count; ++i) {
            TTrend_type& e = list[static_cast<std::size_t>(i)];
            const QString key = QString::fromLatin1(K("CountPrm").key) + QString::number(i);
            word(K("CountPrm"), QString::number(i), e.CountPrm);
            params += e.CountPrm;
            if (!r.fitsKeys(sec, key, params, QStringLiteral(u"в секции столько параметров нет"))) e.CountPrm = 0;
            maximum += e.CountPrm;
        }
        ThrottledProgress progress(QStringLiteral(u"Чтение данных настройки трендов СПО Зуро 07 "), maximum);
        for (int i = 0; i < count; ++i) {
            TTrend_type& e = list[static_cast<std::size_t>(i)];
            const QString n = QString::number(i);
            word(K("ID"), n, e.ID);
            word(K("nGr"), n, e.nGr);
            word(K("InGr"), n, e.InGr);
            // Older files do not name the event: it is then found by its place.
            const QString name = QString::fromLatin1(K("Name").key) + n;
            if (r.has(sec, name)) r.text(sec, name, e.Name, true);
            // The kinds name a filter kind and a decoding kind the console has.
            const auto kind = [&](const KeyDecl& d, std::uint16_t& field, int kinds, const QString& what) {
                const QString key = QString::fromLatin1(d.key) + n;
                if (r.number(sec, key, d.range, field, true) && field >= kinds)
                    r.invalid(sec, key, QStringLiteral(u"нет такого вида %1 (0..%2)").arg(what).arg(kinds - 1));
            };
            kind(K("Typ"), e.Typ, kTrendKinds, QStringLiteral(u"события"));
            kind(K("TypIndEvent"), e.TypIndEvent, kRashKinds, QStringLiteral(u"расшифровки"));
            word(K("MaskFiltr"), n, e.MaskFiltr);
            e.MassAdrPrm.assign(e.CountPrm, TPrm_type{});
            for (int j = 0; j < e.CountPrm; ++j) {
                progress.show(++step);
                TPrm_type& p = e.MassAdrPrm[static_cast<std::size_t>(j)];
                const QString base = QStringLiteral("MassAdrPrm") + n;
                const QString m = QString::number(j);
                const auto key = [&](const KeyDecl& d) { return base + QString::fromLatin1(d.key) + m; };
                r.number(sec, key(P("Gr")), P("Gr").range, p.Gr, true);
                r.number(sec, key(P("InGr")), P("InGr").range, p.InGr, true);
                r.number(sec, key(P("ID")), P("ID").range, p.ID, true);
                r.text(sec, key(P("NamCool")), p.NamCool, true);
            }
        }
    });
    // The list is saved from the rebuilt one (MassTrend_type), which a
    // damaged file's list does not join.
    if (listRead) {
        t.CountMassTrend = static_cast<std::int32_t>(list.size());
        t.DMassTrend_type = std::move(list);
    }
    // A damaged section holds what could be read of it: a sound mask beside
    // an unknown key is what its replacement writes.
    std::uint32_t mask = 0;
    const KeyDecl& filter = declaredKey(trendKeyDecls(), "FiltrMexSPO", "Value");
    loop.read(QStringLiteral("FiltrMexSPO"), [&] {
        r.number(QStringLiteral("FiltrMexSPO"), QString::fromLatin1(filter.key), filter.range, mask, false);
    });
    t.FiltrMexSPO = mask;
    loop.finish(kTrendSuffix, path, [](IniFile& out) { writeTrend(out, {}); });
}

bool SaveIniTrend(const IniSaveProgress& progress, const QString& saveTo) {
    const QString path = saveTo.isEmpty() ? consoleIniPath(kTrendSuffix) : saveTo;
    if (path.isEmpty()) return false;
    if (progress) progress(QStringLiteral(u"Сохранение Ини файла Trend.ini"), QString(), QString(), 0);
    QString error;
    if (saveConsoleIni(kTrendSuffix, path, kTrendSections, [&](IniFile& out) { writeTrend(out, progress); }, error))
        return savedInPlace("console_events", saveTo);
    dialogs().messageBox(error, mainCaption(), mb::IconError);
    return false;
}

// ---------------------------------------------------------------------------
// <project>Dostup_ASU.ini

namespace {

const QStringList kAsuSections = {QStringLiteral("DefaultASU")};

void writeDostupASU(IniFile& ini) {
    const TDefaultASU& a = consoleTables().DefaultASU;
    const QString sec = QStringLiteral("DefaultASU");
    ini.writeString(sec, QStringLiteral("CountTek"), num(a.CountTek));
    if (a.CountTek != 0)
        for (std::size_t i = 0; i < a.AdrPrmTek.size(); ++i) ini.writeString(sec, QStringLiteral("AdrPrmTek") + num(static_cast<std::int64_t>(i)), num(a.AdrPrmTek[i]));
    ini.writeString(sec, QStringLiteral("CountUst"), num(a.CountUst));
    if (a.CountUst != 0)
        for (std::size_t i = 0; i < a.AdrPrmUst.size(); ++i) ini.writeString(sec, QStringLiteral("AdrPrmUst") + num(static_cast<std::int64_t>(i)), num(a.AdrPrmUst[i]));
}

}  // namespace

void ReadIniDostupASU(const QString& from) {
    clearUnloadedSections(kAsuSuffix);
    const QString path = from.isEmpty() ? consoleIniPath(kAsuSuffix) : from;
    if (path.isEmpty() || noteIfAbsent(path)) return;
    const IniFile ini(path);
    ini.noteLoaded();  // what it holds came from here: a later save asks if another program changed it
    if (refuseForeignConsoleIni(ini, kAsuSuffix, kAsuSections, writeDostupASU)) return;
    FieldReport report(path);
    ConsoleIniReader r(ini, report);
    const QString sec = QStringLiteral("DefaultASU");
    const auto K = [](const char* key) { return declaredKey(asuKeyDecls(), "DefaultASU", key); };
    // Each list: its count, then as many codes (16-bit words).
    const auto list = [&](const KeyDecl& countKey, const KeyDecl& itemKey, std::uint16_t& count,
                          std::vector<std::uint16_t>& codes) {
        count = static_cast<std::uint16_t>(
            r.rowsCount(sec, QString::fromLatin1(countKey.key), countKey.range.max, [&](int i) {
                return r.ini().valueExists(sec, QString::fromLatin1(itemKey.key) + QString::number(i));
            }));
        codes.assign(count, 0);
        for (int i = 0; i < count; ++i) {
            const QString key = QString::fromLatin1(itemKey.key) + QString::number(i);
            std::uint16_t& code = codes[static_cast<std::size_t>(i)];
            // A code as the program writes it: "012771" or "+129" would be
            // judged (and named) as another text than the file's.
            if (r.number(sec, key, itemKey.range, code, true))
                if (const auto raw = r.ini().value(sec, key); raw && *raw != QString::number(code))
                    r.invalid(sec, key,
                              QStringLiteral(u"код записан не так, как его пишет программа (%1), и не прочитан").arg(code));
        }
    };
    ConsoleSectionLoop loop(r);
    TDefaultASU read;
    loop.read(sec, [&] {
        list(K("CountTek"), K("AdrPrmTek"), read.CountTek, read.AdrPrmTek);
        list(K("CountUst"), K("AdrPrmUst"), read.CountUst, read.AdrPrmUst);
    });
    // A damaged list holds what could be read of it: what a replacement writes.
    consoleTables().DefaultASU = std::move(read);
    loop.finish(kAsuSuffix, path, writeDostupASU);
}

bool SaveIniDostupASU(const IniSaveProgress& progress, const QString& saveTo) {
    const QString path = saveTo.isEmpty() ? consoleIniPath(kAsuSuffix) : saveTo;
    if (path.isEmpty()) return false;
    if (progress) progress(QStringLiteral(u"Сохранение Ини Dostup_ASU "), QString(), QString(), 0);
    // Written through a temporary file: a failed write leaves the old file whole.
    QString error;
    if (saveConsoleIni(kAsuSuffix, path, kAsuSections, writeDostupASU, error)) return savedInPlace("console_asu", saveTo);
    dialogs().messageBox(consoleIniNotSavedText(QStringLiteral(u"Настройки Dostup_ASU не сохранены!"), path, error),
                         QStringLiteral(u"Предупреждение"), mb::IconWarning);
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
    // The field of a number is the file's declaration's (troublKeyDecls).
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

const QStringList kTroublSections = {QStringLiteral("DlNameInt"), QStringLiteral("EventU")};

void writeTroublShuting(IniFile& ini, const IniSaveProgress& progress) {
    const QString caption = QStringLiteral(u"Сохранение Ини TroublShuting ");
    const auto& t = consoleTables();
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
}

}  // namespace

void ReadIniTroublShuting(const QString& from) {
    auto& t = consoleTables();
    t.DlNameWind = 100;
    t.DlHelpWind = 400;
    t.DlNameKnWind = 20;
    clearUnloadedSections(kTroublSuffix);
    const QString path = from.isEmpty() ? consoleIniPath(kTroublSuffix) : from;
    if (path.isEmpty() || noteIfAbsent(path)) return;
    const IniFile ini(path);
    ini.noteLoaded();  // what it holds came from here: a later save asks if another program changed it
    if (refuseForeignConsoleIni(ini, kTroublSuffix, kTroublSections,
                                [](IniFile& out) { writeTroublShuting(out, {}); }))
        return;
    FieldReport report(path);
    ConsoleIniReader r(ini, report);
    // Every key through the file's declaration: its text and its range.
    const KeyDeclFile& decls = troublKeyDecls();
    const auto K = [&](const char* section, const char* key, const QString& row = {}) {
        return declaredKeyText(decls, section, key, row);
    };
    const auto R = [&](const char* section, const char* key) { return declaredKey(decls, section, key).range; };
    const QString sec = QStringLiteral("EventU");
    ConsoleSectionLoop loop(r);
    // The limits become the windows' text lengths, 16-bit words in the
    // image; an older file without them keeps the defaults. A damaged
    // section holds what could be read of it (what its replacement writes).
    const QString lim = QStringLiteral("DlNameInt");
    loop.read(lim, [&] {
        std::int32_t limits[3] = {t.DlNameWind, t.DlHelpWind, t.DlNameKnWind};
        r.number(lim, K("DlNameInt", "DlNameWind"), R("DlNameInt", "DlNameWind"), limits[0], false);
        r.number(lim, K("DlNameInt", "DlHelpWind"), R("DlNameInt", "DlHelpWind"), limits[1], false);
        r.number(lim, K("DlNameInt", "DlNameKnWind"), R("DlNameInt", "DlNameKnWind"), limits[2], false);
        t.DlNameWind = limits[0];
        t.DlHelpWind = limits[1];
        t.DlNameKnWind = limits[2];
    });
    std::vector<TEventU> list;
    loop.read(sec, [&] {
        const std::size_t mark = r.mark();
        // A count not read stands for the routes the file holds in a row.
        const int count = r.rowsCount(sec, K("EventU", "Count"), R("EventU", "Count").max, [&](int i) {
            const QString n = QString::number(i);
            return r.ini().valueExists(sec, K("EventU", "Name", n)) || r.ini().valueExists(sec, K("EventU", "contWind", n));
        });
        list.resize(static_cast<std::size_t>(count));
        std::int64_t windows = 0;  // of all routes: each writes keys of its own
        for (int i = 0; i < count; ++i) {
            TEventU& e = list[static_cast<std::size_t>(i)];
            const QString n = QString::number(i);
            if (!r.rowPresent(sec, {K("EventU", "Name", n), K("EventU", "contWind", n)}, n)) continue;
            e.Gr = e.InGr = 0;
            r.text(sec, K("EventU", "Name", n), e.Name, true);
            r.number(sec, K("EventU", "FlgMenu", n), R("EventU", "FlgMenu"), e.FlgMenu, true);
            bool place = r.number(sec, K("EventU", "Gr", n), R("EventU", "Gr"), e.Gr, true);
            place = r.number(sec, K("EventU", "InGr", n), R("EventU", "InGr"), e.InGr, true) && place;
            place = r.number(sec, K("EventU", "AdrPrm", n), R("EventU", "AdrPrm"), e.AdrPrm, true) && place;
            // The route's number and window count go into 16-bit words of the image.
            r.number(sec, K("EventU", "index", n), R("EventU", "index"), e.index, true);
            r.number(sec, K("EventU", "Level", n), R("EventU", "Level"), e.Level, true);
            place = r.flag(sec, K("EventU", "InMegGr", n), e.InMegGr, true) && place;
            r.flag(sec, K("EventU", "YesMarsh", n), e.YesMarsh, true);
            // A word row's group and number are its address's (AdrPrm = group
            // * 128 + number); an alarm row has none (-1, -1). Two places for
            // one word that disagree are damage: which was meant is unknown.
            if (place) {
                const std::int64_t gr = e.InMegGr ? e.AdrPrm / 128 : -1;
                const std::int64_t inGr = e.InMegGr ? e.AdrPrm % 128 : -1;
                if (e.Gr != gr || e.InGr != inGr)
                    r.invalid(sec, K("EventU", "Gr", n),
                              e.InMegGr ? QStringLiteral(u"группа и номер Gr%1/InGr%1 = %2/%3, а адрес слова AdrPrm%1 = %4 — "
                                                         u"это %5/%6")
                                              .arg(n).arg(e.Gr).arg(e.InGr).arg(e.AdrPrm).arg(gr).arg(inGr)
                                        : QStringLiteral(u"у строки аварии группы и номера нет (Gr%1/InGr%1 = -1/-1), а "
                                                         u"здесь %2/%3")
                                              .arg(n).arg(e.Gr).arg(e.InGr));
            }
            const QString windKey = K("EventU", "contWind", n);
            // A damaged window count, or one other than the windows the file
            // holds in a row: those windows are the route's data; they are
            // read, and a replacement writes their count.
            e.contWind = r.rowsCount(sec, windKey, R("EventU", "contWind").max, [&](int j) {
                const QString base = n + QStringLiteral("MassWind") + QString::number(j);
                return std::any_of(std::begin(kWindKeys), std::end(kWindKeys), [&](const WindKey& k) {
                    return r.ini().valueExists(sec, base + K("EventU:MassWind", k.name));
                });
            });
            windows += e.contWind;
            if (!r.fitsKeys(sec, windKey, windows, QStringLiteral(u"в секции столько окон нет"))) r.endSection(sec, mark);
            e.MassWind.assign(static_cast<std::size_t>(e.contWind), TWindTr{});
            // Windows whose row or a number of it was not read (and said so):
            // their transitions are not judged again.
            std::vector<bool> unread(static_cast<std::size_t>(e.contWind), false);
            for (int j = 0; j < e.contWind; ++j) {
                TWindTr& w = e.MassWind[static_cast<std::size_t>(j)];
                w.countCharNameWind = t.DlNameWind;
                w.countCharHelp = t.DlHelpWind;
                w.countCharNameKnYes = w.countCharNameKnNot = w.countCharNameKnESC = t.DlNameKnWind;
                const QString base = n + QStringLiteral("MassWind") + QString::number(j);
                QStringList keys;
                for (const WindKey& k : kWindKeys) keys << base + K("EventU:MassWind", k.name);
                if (!r.rowPresent(sec, keys, base)) {
                    unread[std::size_t(j)] = true;
                    continue;
                }
                for (qsizetype x = 0; x < keys.size(); ++x) {
                    const WindKey& k = kWindKeys[x];
                    const QString& key = keys[x];
                    if (k.number) {
                        if (!r.number(sec, key, R("EventU:MassWind", k.name), w.*(k.number), true)) {
                            unread[std::size_t(j)] = true;
                            // A reference (a window a transition leads to) is the
                            // user's to name: nothing is made up for it.
                            if (declaredKey(decls, "EventU:MassWind", k.name).ref != RefTarget::None) r.hold(sec, key);
                        }
                    }
                    else if (k.text) r.text(sec, key, w.*(k.text), true);
                    // The Cancel button's flag is read back like the others, so
                    // a route keeps its Cancel buttons from one load to the next.
                    else r.flag(sec, key, w.*(k.flag), true);
                }
            }
            // A window's number names it in the route: two windows of one
            // number would make a transition to it lead to either.
            for (int j = 0; j < e.contWind; ++j) {
                if (unread[std::size_t(j)]) continue;
                const TWindTr& w = e.MassWind[static_cast<std::size_t>(j)];
                for (int i = 0; i < j; ++i)
                    if (!unread[std::size_t(i)] && e.MassWind[static_cast<std::size_t>(i)].IndWind == w.IndWind) {
                        r.invalid(sec, n + QStringLiteral("MassWind") + QString::number(j) + K("EventU:MassWind", "IndWind"),
                                  QStringLiteral(u"номер окна %1 уже у окна %2 маршрута (%3MassWind%2): переход на этот "
                                                 u"номер вел бы в одно из двух")
                                      .arg(w.IndWind)
                                      .arg(i)
                                      .arg(n));
                        break;
                    }
            }
            // A transition leads to a window of the same route.
            for (int j = 0; j < e.contWind; ++j) {
                const TWindTr& w = e.MassWind[static_cast<std::size_t>(j)];
                if (w.WindEnd || unread[std::size_t(j)]) continue;
                const QString base = n + QStringLiteral("MassWind") + QString::number(j);
                for (const auto& [k, target] : {std::pair{"NomWindYes", w.NomWindYes}, std::pair{"NomWindNot", w.NomWindNot}})
                    if (target == 0 || !routeHasWindow(e, target)) {
                        r.invalid(sec, base + QString::fromLatin1(k),
                                  QStringLiteral(u"в маршруте нет окна с этим номером"));
                        r.hold(sec, base + QString::fromLatin1(k));
                    }
            }
            // The window a window was opened from is one of the route too (the
            // first window's is 0, itself), the last window's as much.
            for (int j = 0; j < e.contWind; ++j) {
                const TWindTr& w = e.MassWind[static_cast<std::size_t>(j)];
                if (unread[std::size_t(j)] || routeHasWindow(e, w.NomWindParent)) continue;
                r.invalid(sec, n + QStringLiteral("MassWind") + QString::number(j) + K("EventU:MassWind", "NomWindParent"),
                          QStringLiteral(u"в маршруте нет окна с этим номером"));
            }
        }
        // An alarm before any alarm word, or away from its word's address, is
        // nothing the program writes: the file is damaged, and neither the editor
        // nor the console image takes a route from it.
        if (report.size() == mark) {
            if (const int bad = brokenEventUEntry(list); bad >= 0) {
                const bool afterWord =
                    std::any_of(list.begin(), list.begin() + bad, [](const TEventU& e) { return e.InMegGr; });
                r.invalid(sec, (afterWord ? QStringLiteral("AdrPrm") : QStringLiteral("InMegGr")) + QString::number(bad),
                          afterWord ? QStringLiteral(u"авария не на адресе своего слова")
                                    : QStringLiteral(u"авария перед первым словом аварий"));
            }
        }
    });
    t.EventU = std::move(list);
    loop.finish(kTroublSuffix, path, [](IniFile& out) { writeTroublShuting(out, {}); });
}

bool SaveIniTroublShuting(const IniSaveProgress& progress, const QString& saveTo) {
    const QString path = saveTo.isEmpty() ? consoleIniPath(kTroublSuffix) : saveTo;
    if (path.isEmpty()) return false;
    if (progress) progress(QStringLiteral(u"Сохранение Ини TroublShuting "), QString(), QString(), 0);
    // Written through a temporary file: a failed write leaves the old file whole.
    QString error;
    if (saveConsoleIni(kTroublSuffix, path, kTroublSections,
                       [&](IniFile& out) { writeTroublShuting(out, progress); }, error))
        return savedInPlace("console_troubleshooting", saveTo);
    dialogs().messageBox(consoleIniNotSavedText(QStringLiteral(u"Настройки TroublShuting не сохранены!"), path, error),
                         QStringLiteral(u"Предупреждение"), mb::IconWarning);
    return false;
}

void CopyConsoleSection(const QString& kind, const QString& section, ConsoleTables& to, const ConsoleTables& from) {
    const auto is = [&section](const char* name) { return section.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (kind == QLatin1String("_SPO.ini")) {
        CopySpoSection(section, to, from);
    } else if (kind == kTrendSuffix.kind()) {
        if (is("MassTrend_type")) {
            to.DMassTrend_type = from.DMassTrend_type;
            to.CountMassTrend = from.CountMassTrend;
        } else if (is("FiltrMexSPO")) {
            to.FiltrMexSPO = from.FiltrMexSPO;
        }
    } else if (kind == kTroublSuffix.kind()) {
        if (is("DlNameInt")) {
            to.DlNameWind = from.DlNameWind;
            to.DlHelpWind = from.DlHelpWind;
            to.DlNameKnWind = from.DlNameKnWind;
        } else if (is("EventU")) {
            to.EventU = from.EventU;
        }
    } else if (kind == kAsuSuffix.kind() && is("DefaultASU")) {
        to.DefaultASU = from.DefaultASU;
    }
}

namespace {

struct ConsoleFileKind {
    const KeptIniKind* kind;
    void (*read)(const QString&);
    ConsoleIniWrite (*writer)();
};

const ConsoleFileKind* consoleFileKind(const QString& kind) {
    static const ConsoleFileKind kinds[] = {
        {nullptr, ReadIniSPO, spoIniWriter},
        {&kTrendSuffix, ReadIniTrend, [] { return ConsoleIniWrite([](IniFile& out) { writeTrend(out, {}); }); }},
        {&kTroublSuffix, ReadIniTroublShuting,
         [] { return ConsoleIniWrite([](IniFile& out) { writeTroublShuting(out, {}); }); }},
        {&kAsuSuffix, ReadIniDostupASU, [] { return ConsoleIniWrite(writeDostupASU); }},
    };
    for (const ConsoleFileKind& k : kinds)
        if ((k.kind ? k.kind->kind() : QStringLiteral("_SPO.ini")) == kind) return &k;
    return nullptr;
}

}  // namespace

ConsoleIniWrite consoleIniWriter(const QString& kind) {
    const ConsoleFileKind* k = consoleFileKind(kind);
    return k ? k->writer() : ConsoleIniWrite();
}

QStringList RereadConsoleSections(const QString& kind, const QStringList& sections) {
    const ConsoleFileKind* k = consoleFileKind(kind);
    if (!k || sections.isEmpty()) return {};
    ConsoleTables& t = consoleTables();
    const ConsoleTables mine = t;
    KeptIniReread reread(kind);
    k->read(QString());
    const QStringList taken = reread.finish(sections);
    const ConsoleTables fromFile = t;
    t = mine;
    for (const QString& s : taken) CopyConsoleSection(kind, s, t, fromFile);
    return taken;
}

HookList hookList(const ConsoleIniHooks& s) {
    return {
        requiredHook("readIniKonfigMapeReg", s.readIniKonfigMapeReg),
        optionalHook("prepareEventULng", s.prepareEventULng),  // unset runs PrepareEventULng()
    };
}

}  // namespace movra

// ---------------------------------------------------------------------------
// Recovery files of the console editor

namespace movra {

namespace {
struct RecoveryKind {
    const char* tag;
    const char* suffix;
    void (*read)(const QString&);
};
const RecoveryKind kRecoveryKinds[] = {{"console_settings", "_SPO.ini", ReadIniSPO},
                                       {"console_troubleshooting", "TroublShuting.ini", ReadIniTroublShuting},
                                       {"console_asu", "Dostup_ASU.ini", ReadIniDostupASU},
                                       {"console_events", "_Trend.ini", ReadIniTrend}};
const RecoveryKind* recoveryKind(const QString& tag) {
    for (const RecoveryKind& k : kRecoveryKinds)
        if (tag == QLatin1String(k.tag)) return &k;
    return nullptr;
}
}  // namespace

QString consoleRecoverySuffix(const QString& tag) {
    const RecoveryKind* k = recoveryKind(tag);
    return k ? QString::fromLatin1(k->suffix) : QString();
}

namespace {
// Whether `section` is among `sections`, as the readers match names.
bool holdsSection(const QStringList& sections, const QString& section) {
    return sections.contains(section, Qt::CaseInsensitive);
}
}  // namespace

bool ReadConsoleRecovery(const QString& tag, const QString& path, QString& why) {
    const RecoveryKind* k = recoveryKind(tag);
    if (!k) {
        why = QStringLiteral(u"это не файл данных пульта.");
        return false;
    }
    const QString suffix = QString::fromLatin1(k->suffix);
    ConsoleTables& t = consoleTables();
    const ConsoleTables before = t;
    // What the read of the project's own file left unloaded: kept as on disk
    // whatever the recovery holds.
    const QStringList ownUnloaded = keptIniUnloaded(suffix);
    const auto readAside = [&](const QString& from, QStringList& unloaded) {
        const KeptIniReadAside aside(suffix);
        k->read(from);
        unloaded = keptIniUnloaded(suffix);
        return keptIniPath(suffix) == from;
    };
    QStringList unloaded;
    if (!readAside(path, unloaded)) {
        t = before;
        why = QStringLiteral(u"файл не прочитан.");
        return false;
    }
    // A recovery is a full copy of the project's file. One that lacks some of
    // its sections (cut short, another version's) or holds a damaged one is
    // taken section by section: its sound sections over the project's file,
    // the project's own data for the rest, so nothing the recovery does not
    // hold is defaulted or written.
    const QString own = consoleIniPath(suffix);
    const IniFile recovery(path);
    const IniFile mine(own);
    QStringList fromProject;  // the sections taken from the project's file, named in the log
    for (const QString& section : mine.sections())
        if (!holdsSection(recovery.sections(), section) && !holdsSection(fromProject, section)) fromProject << section;
    for (const QString& section : unloaded)
        if (!holdsSection(fromProject, section)) fromProject << section;
    if (!fromProject.isEmpty()) {
        t = before;
        QStringList sound;
        IniFile merged = IniFile::fromBytes(mine.toBytes());
        for (const QString& section : recovery.sections()) {
            if (holdsSection(unloaded, section) || holdsSection(sound, section)) continue;
            merged.eraseSection(section);
            merged.writeSectionRaw(section, recovery.readSectionRaw(section));
            sound << section;
        }
        if (sound.isEmpty()) {
            why = QStringLiteral(u"файл поврежден (не загружено: %1); из него ничего не взято.")
                      .arg(fromProject.join(QStringLiteral(", ")));
            return false;
        }
        // Read from a temporary beside the recovery file (a name no opening
        // takes for a recovery), then removed.
        const QString staged = path + QStringLiteral(".tmp%1-merged").arg(QCoreApplication::applicationPid());
        QString error;
        if (!writeFileAtomic(staged, merged.toBytes(), &error)) {
            why = QStringLiteral(u"не удалось соединить его с файлом %1 (%2); из него ничего не взято.")
                      .arg(QFileInfo(own).fileName(), error);
            return false;
        }
        QStringList stillUnloaded;
        const bool read = readAside(staged, stillUnloaded);
        removeUserFile(staged);
        QStringList newlyDamaged;
        for (const QString& section : stillUnloaded)
            if (!holdsSection(ownUnloaded, section)) newlyDamaged << section;
        if (!read || !newlyDamaged.isEmpty()) {
            t = before;
            why = QStringLiteral(u"файл поврежден (не загружено: %1); из него ничего не взято.")
                      .arg((newlyDamaged.isEmpty() ? fromProject : newlyDamaged).join(QStringLiteral(", ")));
            return false;
        }
        mainSink().addLogLine(
            QStringLiteral(u"Файл восстановления %1 взят по секциям: %2 - из файла восстановления; %3 - из файла %4 "
                           u"(в файле восстановления %5).")
                .arg(QDir::toNativeSeparators(path), sound.join(QStringLiteral(", ")), fromProject.join(QStringLiteral(", ")),
                     QFileInfo(own).fileName(),
                     unloaded.isEmpty() ? QStringLiteral(u"их нет") : QStringLiteral(u"нет или повреждены")),
            LogColor(0xFF0000FF));
    }
    // What the project load does after these files: the events are rebuilt
    // from the netlist with the recovered kinds and column names, the
    // alarm routes get their slots.
    if (tag == QLatin1String("console_events")) {
        InitMassTrend(path);
        // Each event's filter mask follows its kind, as the event page sets
        // it when a kind is chosen (the build works it out the same way).
        for (TTrend_type& e : t.MassTrend_type) e.MaskFiltr = FiltrMask(e.Typ);
    }
    if (tag == QLatin1String("console_troubleshooting")) {
        if (consoleIniHooks().prepareEventULng) consoleIniHooks().prepareEventULng();
        else PrepareEventULng();
    }
    mainSink().addLogLine(QStringLiteral(u"Данные файла восстановления %1 взяты в редактор данных пульта; они не "
                                         u"сохранены, пока их не сохранят в %2.")
                              .arg(QDir::toNativeSeparators(path), QFileInfo(consoleIniPath(suffix)).fileName()),
                          LogBlack);
    return true;
}

bool saveConsoleIni(const QString& suffix, const QString& path, const QStringList& owned, const ConsoleIniWrite& write,
                    QString& error, const std::function<bool(const QString&)>& alsoOwned) {
    if (!saveKeptIni(suffix, path, owned, write, error, alsoOwned)) return false;
    // The data are saved whatever the record does: a record not written is
    // said, and the build goes on without requiring the file.
    if (QString why; !recordConsoleFile(projectFileState().ProjectPath, suffix, path, &why))
        mainSink().addLogLine(QStringLiteral(u"Файл %1 записан, но в настройках проекта он не отмечен как файл проекта: %2")
                                  .arg(QDir::toNativeSeparators(path), why),
                              0xFFFF0000);
    return true;
}

}  // namespace movra
