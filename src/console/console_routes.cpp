/*
 * Checks and rebuilds the console's troubleshooting alarm list EventU against the netlist's alarm
 * words, and flattens its routes into EventULng and NameWindLng. EventU is a flat sequence in
 * which each word row (InMegGr set) heads the alarm rows that follow it with the same AdrPrm.
 * brokenEventUEntry tests that shape, and RebuildEventUFromNet regenerates the list from the
 * netlist when it is empty or broken. RouteIndexFaults only reports alarm rows that do not match
 * the netlist and changes nothing. PrepareEventULng fills both route arrays in two passes over
 * EventU, in one order, so the text indices from the first pass point into the list the second
 * pass builds.
 */
#include "console/console_routes.h"

#include <QFileInfo>
#include <QHash>

#include <stdexcept>

#include "compiler/netlist_events.h"
#include "core/console_tables.h"
#include "core/project_model.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"
#include "platform/text_trim.h"

namespace movra {

// Walks the rows once, remembering the latest word row. An alarm row is accepted only when a word
// row came before it and has the same AdrPrm. An empty list, or one with word rows only, gives -1.
int brokenEventUEntry(const std::vector<TEventU>& list) {
    const TEventU* word = nullptr;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const TEventU& e = list[i];
        if (e.InMegGr) word = &e;
        else if (!word || e.AdrPrm != word->AdrPrm) return static_cast<int>(i);
    }
    return -1;
}

QStringList RouteIndexFaults() {
    const auto& list = consoleTables().EventU;
    const QString file = QFileInfo(consoleIniPath(QStringLiteral("TroublShuting.ini"))).fileName();
    // Formats one report line with the INI file's short name, so every fault names its keys, their
    // values and the reason.
    const auto at = [&](const QString& keys, const QString& values, const QString& reason) {
        return QStringLiteral(u"Файл %1: [EventU] %2 = \"%3\": %4").arg(file, keys, values, reason);
    };
    // The netlist's alarm words by address.
    QHash<std::uint16_t, const TEventNet*> words;
    // Only the first word seen for an address is kept, across all event groups, so a later word
    // with the same address is never compared.
    for (const TGGEventNet& g : eventTables().MassGEventNet)
        for (const TEventNet& w : g.MassGrEvent)
            if (!words.contains(w.EventPrmAdr)) words.insert(w.EventPrmAdr, &w);
    QStringList out;
    // An alarm row with an unknown address is reported once per address, while every word row with
    // one is reported.
    QHash<std::uint16_t, bool> wordReported;
    QHash<std::uint32_t, int> taken;  // address << 16 | index: the first alarm there
    QHash<std::uint16_t, int> wordRow;  // address: the first word row there
    for (std::size_t i = 0; i < list.size(); ++i) {
        const TEventU& e = list[i];
        const QString n = QString::number(i);
        const TEventNet* word = words.value(e.AdrPrm, nullptr);
        if (!word) {
            if (e.InMegGr || !wordReported.value(e.AdrPrm)) {
                out << at(QStringLiteral("AdrPrm") + n, QString::number(e.AdrPrm),
                          QStringLiteral(u"в проекте нет слова аварий с таким адресом"));
                wordReported.insert(e.AdrPrm, true);
            }
            continue;
        }
        if (e.InMegGr) {
            // A word row is a heading: the image carries no route under it, so
            // a route marked on it would be lost without a word, and a second
            // heading of one word would split its alarms.
            if (e.YesMarsh || e.contWind > 0)
                out << at(QStringLiteral("InMegGr%1, YesMarsh%1, contWind%1").arg(n),
                          QStringLiteral("1, %1, %2").arg(int(e.YesMarsh)).arg(e.contWind),
                          QStringLiteral(u"строка слова аварий (InMegGr=1) с маршрутом: у слова маршрута не бывает, "
                                         u"маршрут ставится на аварию слова"));
            // The first word row of an address is recorded, and any later one is reported against
            // that row's index.
            if (const auto it = wordRow.constFind(e.AdrPrm); it != wordRow.constEnd())
                out << at(QStringLiteral("InMegGr%1, AdrPrm%1").arg(n), QStringLiteral("1, %1").arg(e.AdrPrm),
                          QStringLiteral(u"слово аварий с этим адресом уже дано строкой %1").arg(*it));
            else
                wordRow.insert(e.AdrPrm, int(i));
            continue;
        }
        const auto alarms = static_cast<std::int32_t>(word->MassValue.size());
        // The word by its current parameter, as the netlist names it.
        const QString wordName = trimBlanks(word->TekName).isEmpty() ? QStringLiteral(u"по адресу %1").arg(e.AdrPrm)
                                                                     : trimBlanks(word->TekName);
        // The range is checked before the key is built, so the index packed into the low 16 bits
        // is never negative.
        if (e.index < 0 || e.index >= alarms) {
            out << at(QStringLiteral("index") + n, QString::number(e.index),
                      alarms == 0 ? QStringLiteral(u"в слове аварий %1 нет аварий").arg(wordName)
                                  : QStringLiteral(u"в слове аварий %1 аварии с индексами 0..%2")
                                        .arg(wordName)
                                        .arg(alarms - 1));
            continue;
        }
        // Example: AdrPrm 0x0102 with index 3 gives key 0x01020003, one key per alarm of a word.
        const std::uint32_t key = (std::uint32_t(e.AdrPrm) << 16) | std::uint32_t(e.index);
        // A second row with the same address and index is reported against the first one and is
        // not compared by name.
        if (const auto it = taken.constFind(key); it != taken.constEnd()) {
            out << at(QStringLiteral("index") + n, QString::number(e.index),
                      QStringLiteral(u"этот индекс уже у аварии index%1 слова %2").arg(*it).arg(wordName));
            continue;
        }
        taken.insert(key, int(i));
        const QString there = trimBlanks(word->MassValue[std::size_t(e.index)].ValueText);
        // Names are compared after trimming, so only a change of text, not of padding, is
        // reported.
        if (trimBlanks(e.Name) != there)
            out << at(QStringLiteral("Name%1, index%1").arg(n), QStringLiteral("%1, %2").arg(trimBlanks(e.Name)).arg(e.index),
                      QStringLiteral(u"%1 в файле, авария %2 слова %3 — это %4")
                          .arg(trimBlanks(e.Name))
                          .arg(e.index)
                          .arg(wordName, there));
    }
    return out;
}

void RebuildEventUFromNet() {
    auto& list = consoleTables().EventU;
    // An empty name is no damage: a word's name is its event group's text,
    // which may be empty, and the program writes it so.
    const bool damaged = brokenEventUEntry(list) >= 0;
    // A non-empty, well-formed list is kept with its routes. Only an empty or broken one is
    // replaced, and a broken one is announced first.
    if (!list.empty() && !damaged) return;
    if (damaged)
        dialogs().messageBox(QStringLiteral(u"Структура хххTroublShuting.ini нарушена! Заполнение дерева уставок бедет "
                                            u"реализовано из файла Net."),
                             mainCaption(), mb::IconWarning);
    // The old rows, routes included, are dropped before the netlist's words are written in.
    list.clear();
    for (const TGGEventNet& g : eventTables().MassGEventNet) {
        for (std::size_t j = 0; j < g.MassGrEvent.size(); ++j) {
            const TEventNet& w = g.MassGrEvent[j];
            const std::uint16_t a = w.EventPrmAdr;
            TEventU word;
            word.Name = w.EventText;
            // The address splits into groups of 128: address 300 gives Gr 2 and InGr 44.
            word.Gr = a / 128;
            word.InGr = a - 128 * word.Gr;
            word.AdrPrm = a;
            word.index = w.EventNum;
            // Word rows are numbered by their place in their event group, and alarm rows by their
            // place in their word.
            word.Level = static_cast<std::uint16_t>(j);
            word.FlgMenu = static_cast<std::uint8_t>(j);
            word.InMegGr = true;
            list.push_back(word);
            for (std::size_t k = 0; k < w.MassValue.size(); ++k) {
                TEventU alarm;
                alarm.Name = w.MassValue[k].ValueText;
                // Alarm rows carry no group position of their own: -1 in Gr and InGr, with the
                // word's address in AdrPrm.
                alarm.Gr = -1;
                alarm.InGr = -1;
                alarm.AdrPrm = a;
                alarm.index = static_cast<std::int32_t>(k);
                alarm.Level = static_cast<std::uint16_t>(k);
                alarm.FlgMenu = static_cast<std::uint8_t>(k);
                list.push_back(alarm);
            }
        }
    }
}

namespace {

// Narrows to a 16-bit field and throws std::out_of_range for any value outside 0..65535.
// PrepareEventULng catches it and returns false.
std::uint16_t word16(std::int64_t v) {
    if (v < 0 || v > 65535) throw std::out_of_range("16-bit field");
    return static_cast<std::uint16_t>(v);
}

}  // namespace

bool PrepareEventULng() {
    // Without VerForZuro07 nothing is built and the arrays are left as they are, which counts as
    // success.
    if (!model().ProjectNastr.VerForZuro07) return true;
    auto& t = consoleTables();
    try {
        t.EventULng.clear();
        // k is the running index into NameWindLng. It advances by five per window, one for each
        // text the second loop appends.
        std::int32_t k = 0;
        const int n = static_cast<int>(t.EventU.size());
        for (int i = 0; i < n; ++i) {
            // Progress counts every row, word rows included, though only alarm rows produce
            // entries.
            mainSink().showProgress(QStringLiteral(u"Подготовка массива маршрута для ФОП и языковой секции"), i + 1, n);
            const TEventU& e = t.EventU[static_cast<std::size_t>(i)];
            if (e.InMegGr) continue;
            // contWind must be non-negative and at least the number of windows, because Wind is
            // sized by contWind and then indexed by window below.
            if (e.contWind < 0 || static_cast<std::size_t>(e.contWind) < e.MassWind.size())
                throw std::out_of_range("route windows");
            TEventULng r;
            r.AdrPrm = e.AdrPrm;
            r.index = e.index;
            r.YesMarsh = e.YesMarsh ? 1 : 0;
            r.contWind = e.contWind;
            r.Wind.resize(static_cast<std::size_t>(e.contWind));
            // The entry is pushed before its windows are filled, so they are written through
            // back().
            t.EventULng.push_back(r);
            for (std::size_t w = 0; w < e.MassWind.size(); ++w) {
                const TWindTr& s = e.MassWind[w];
                TWindLng& d = t.EventULng.back().Wind[w];
                // Example: if an alarm's two windows come first, they get indices 0..4 and 5..9,
                // and the next window starts at 10.
                d.IdxNameWind = k;
                d.IdxNameHelp = k + 1;
                d.IdxNameKnYes = k + 2;
                d.IdxNameKnNot = k + 3;
                d.IdxNameKnESC = k + 4;
                d.NomWindYes = word16(s.NomWindYes);
                d.NomWindNot = word16(s.NomWindNot);
                d.countCharNameWind = word16(s.countCharNameWind);
                d.countCharHelp = word16(s.countCharHelp);
                d.countCharNameKnYes = word16(s.countCharNameKnYes);
                d.countCharNameKnNot = word16(s.countCharNameKnNot);
                d.countCharNameKnESC = word16(s.countCharNameKnESC);
                d.WindEnd = s.WindEnd ? 1 : 0;
                d.YesKnESC = s.YesKnESC ? 1 : 0;
                d.YesNorm = s.YesNorm ? 1 : 0;
                d.IndWind = word16(s.IndWind);
                d.ColorBrush = s.ColorBrush;
                d.ColorFont = s.ColorFont;
                k += 5;
            }
        }
        t.NameWindLng.clear();
        for (const TEventU& e : t.EventU) {
            // Rows skipped here have no windows to give: the check above forces MassWind to be
            // empty when contWind is 0, so the texts line up with the indices from the first loop.
            if (e.InMegGr || e.contWind <= 0) continue;
            for (const TWindTr& w : e.MassWind)
                for (const QString* s : {&w.NameWind, &w.NameHelp, &w.NameKnYes, &w.NameKnNot, &w.NameKnESC})
                    t.NameWindLng.push_back(trimBlanks(*s));
        }
    } catch (const std::exception&) {
        // The arrays stay as far as they were built.
        return false;
    }
    return true;
}

}  // namespace movra
