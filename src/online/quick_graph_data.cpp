#include "online/quick_graph_data.h"
#include "core/ini_section_update.h"
#include "core/project_session.h"

#include "link/drive_file_list.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "compiler/plugin_loader.h"
#include "core/project_file.h"
#include "core/project_settings.h"
#include "platform/delphi_numerics.h"
#include "platform/dialogs.h"
#include "platform/file_access.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/strict_field.h"
#include "platform/workstation.h"

namespace movra {

namespace {

QuickGraphState& storage() {
    static QuickGraphState s;
    return s;
}

void errorBox(const QString& text) { dialogs().messageBox(text, mainCaption(), mb::Ok | mb::IconError); }

const QString kSection = QStringLiteral("Graf_CheckBoxes");

// A channel name of the record: at most its 32 bytes, UTF-8 or else CP1251.
QString channelName(const TGrafChannel& ch) {
    char buf[MOVRA_GRAF_NAME_SIZE + 1] = {};
    std::copy(ch.Name, ch.Name + MOVRA_GRAF_NAME_SIZE, buf);
    return pluginLibraryText(buf);
}

}  // namespace

QuickGraphState& quickGraphState() { return storage(); }

void resetQuickGraphState() { storage() = QuickGraphState{}; }

void freeQuickGraphStreams() {
    QuickGraphState& s = storage();
    for (QuickGraphStream& st : s.QuickGraphStreams) st = QuickGraphStream{};
    s.QuickChannelCount = 0;
}

bool PrepareQuickGraphData(const TRIFaceGUI& iface) {
    QuickGraphState& s = storage();
    freeQuickGraphStreams();
    s.names = {};
    const std::uint32_t n = iface.GrafCount;

    // The channels as this side sees them. The curves "good" (slot 20) and
    // "111d" (slot 30) copy channels 0 and 1; they are only made when the
    // source has samples and the slot is not one of the plug-in's own
    // channels, and the plug-in's record is left as it is.
    std::array<const double*, QuickGraphChannels> data{};
    for (int c = 0; c < QuickGraphChannels; ++c) {
        data[std::size_t(c)] = iface.GrafChannels[c].Data;
        if (data[std::size_t(c)]) s.names[std::size_t(c)] = channelName(iface.GrafChannels[c]);
    }
    const struct {
        int source, target;
        const char* name;
    } extras[] = {{0, 20, "good"}, {1, 30, "111d"}};
    for (const auto& e : extras) {
        if (!data[std::size_t(e.source)] || data[std::size_t(e.target)]) continue;
        data[std::size_t(e.target)] = data[std::size_t(e.source)];
        s.names[std::size_t(e.target)] = QString::fromLatin1(e.name);
    }

    s.kolvPoint = n;
    s.GraphTimeStep = iface.GrafPeriod;
    s.GraphMode = iface.GrafMode;
    s.GraphChannelCount = std::min<int>(iface.GrafChannelCount, QuickGraphChannels);
    if (iface.GrafChannelCount == 0 || n == 0) {
        errorBox(QStringLiteral(u"Отсутствуют данные для графиков!"));
        return false;
    }
    bool ok = true;
    for (int c = 0; c < s.GraphChannelCount; ++c) {
        const double* src = data[std::size_t(c)];
        if (!src) continue;
        ++s.QuickChannelCount;
        QuickGraphStream& st = s.QuickGraphStreams[std::size_t(c)];
        try {
            st.samples.assign(src, src + n);
            st.present = true;
        } catch (const std::bad_alloc&) {
            st = QuickGraphStream{};
            ok = false;
        }
    }
    if (s.QuickChannelCount == 0) {
        errorBox(QStringLiteral(u"kolvPoint*sizeof(double) не совпадает!"));
        return false;
    }
    return ok;
}

bool PrepareQuickGraphData() {
    PluginCallLock lock;
    const TRIFaceGUI* iface = loadedIFace();
    if (!iface) {
        freeQuickGraphStreams();
        errorBox(QStringLiteral(u"Отсутствуют данные для графиков!"));
        return false;
    }
    return PrepareQuickGraphData(*iface);
}

bool ValidateQuickGraphData() {
    for (const QuickGraphStream& st : storage().QuickGraphStreams) {
        if (!st.present) continue;
        for (double v : st.samples)
            if (std::isnan(v)) return false;
    }
    return true;
}

bool callIndividualFunc(const QString& path) {
    // The library opens the file itself: it gets a name only when a regular
    // file stands there (absent it names itself), never a link or a FIFO.
    if (const PathKind kind = pathKind(path); kind != PathKind::Absent && kind != PathKind::Regular) {
        errorBox(notReadableMessage(path, kind));
        return false;
    }
    PluginCallLock lock;
    TRIFaceGUI* iface = loadedIFace();
    if (!iface || !iface->IndividualFunc) {
        errorBox(QStringLiteral(u"Функция IFaceGUI.IndividualFunc не проинициализирована!"));
        return false;
    }
    const QByteArray p = QFile::encodeName(path);
    iface->ErrorText[0] = '\0';
    if (iface->IndividualFunc(p.constData()) != 0) {
        // The firmware's own reason, when it gave one, says what to fix.
        const QString reason = pluginErrorText(*iface).trimmed();
        errorBox(QStringLiteral(u"Ошибка вызова функции IFaceGUI.IndividualFunc!") +
                 (reason.isEmpty() ? QString() : QLatin1Char('\n') + reason));
        return false;
    }
    storage().recordRead = true;
    return true;
}

QString graphFilePath() {
    return projectFolder() + QLatin1Char('/') + driveFileSelection().graphName + QStringLiteral(".bin");
}

QString quickGraphCaption() {
    const QString& name = driveFileSelection().graphName;
    if (!name.isEmpty()) {
        const QString plain = projectFolder() + QLatin1Char('/') + name;
        for (const QString& path : {plain, plain + QStringLiteral(".bin")})
            if (pathKind(path) == PathKind::Regular) return QStringLiteral(u"График файла: ") + QDir::toNativeSeparators(path);
    }
    return QStringLiteral(u"Быстрые графики");
}

QString quickGraphWindowCaption() {
    if (storage().recordRead) return quickGraphCaption();
    return QStringLiteral(u"Быстрые графики: образцы библиотеки микропрограммы, записанные ею при запуске, "
                          u"а не запись из привода (запись читает «Вызов пользовательской функции»)");
}

bool sbIndFuncClick() {
    // The name comes from [FileData<n>] of the project's INI file, which may
    // have come from elsewhere: it must stay a file of the project folder. An
    // empty name (no current entry) keeps its old meaning, "<folder>/.bin".
    const QString& name = driveFileSelection().graphName;
    const QString how = QStringLiteral(u"прочитайте его из привода («Прочитать файл из привода») или выберите "
                                       u"(«Вызов пользовательской функции с выбором файла»)");
    // Without a graph file there is nothing to unpack: the library would be
    // handed "<folder>/.bin" and answer with its own internals.
    if (name.isEmpty()) {
        errorBox(QStringLiteral(u"Файл записи не задан: ") + how + QLatin1Char('.'));
        return false;
    }
    QString why;
    if (!isPlainFileName(name, &why)) {
        errorBox(why);
        return false;
    }
    const QString path = graphFilePath();
    if (pathKind(path) == PathKind::Absent) {
        errorBox(QStringLiteral(u"Файл записи %1 не найден: ").arg(QDir::toNativeSeparators(path)) + how + QLatin1Char('.'));
        return false;
    }
    return callIndividualFunc(path);
}

bool runIndividualFuncOnFile(const QString& chosenPath) {
    if (chosenPath.isEmpty()) return false;
    if (!callIndividualFunc(chosenPath)) return false;
    driveFileSelection().graphName = QFileInfo(chosenPath).fileName();
    return true;
}

GraphFileReadRequest prepareGraphFileRead() {
    ReadFileDataIni();
    QString& graphName = driveFileSelection().graphName;
    const ProjectSettingsState& ps = projectSettings();
    const int cur = ps.CurrIndexFile;
    GraphFileReadRequest r;
    // The read dialog shows entry CurrIndexFile as its current row; an index
    // outside the list counts as none.
    if (cur < 1 || std::size_t(cur) >= ps.MassFileGrafPrm.size()) {
        graphName.clear();
    } else {
        const TFileGrafPrm& e = ps.MassFileGrafPrm[std::size_t(cur)];
        graphName = e.NameFileForWrite;
        r.numFile = e.NumFile;
        r.kolWord = e.KolWord;
        r.yesFileIndex = e.YesFileIndex;
    }
    r.fileName = GetFileNameBin(r.yesFileIndex, graphName);
    return r;
}

// ---------------------------------------------------------------------------

void loadChannelPoints(const double* data, std::size_t count, const TimeWindow& w, double timeStep, float coef,
                       QList<QPointF>& out) {
    out.clear();
    const std::uint32_t W = w.TimeWindowWidth, P = w.TimeWindowPos;
    const std::uint32_t g = W / 1000;
    std::size_t pos = 0;
    double time = 0.0;
    if (double(P) - double(W) / 2.0 > 0.0) {
        pos = std::size_t(P - W / 2);
        time = (double(P) - double(W) / 2.0) * timeStep;
    }
    if (!data) count = 0;
    const double k = double(coef);
    double last = 0.0;
    if (g < 3) {
        out.reserve(qsizetype(W));
        for (std::uint32_t i = 0; i < W; ++i) {
            if (pos < count) last = data[pos];
            ++pos;
            out.append(QPointF(time, last * k));
            time += timeStep;
        }
        return;
    }
    const std::uint32_t groups = (W + g - 1) / g;
    out.reserve(qsizetype(groups) * 2);
    const double groupTime = double(g) * timeStep;
    for (std::uint32_t n = 0; n < groups; ++n) {
        double lo, hi;
        if (pos + g <= count) {
            const double* p = data + pos;
            lo = hi = p[0];
            for (std::uint32_t i = 1; i < g; ++i) {
                const double v = p[i];
                lo = v < lo ? v : lo;
                hi = v > hi ? v : hi;
            }
            last = p[g - 1];
        } else {
            // The record ends inside this group: each read past it repeats
            // the last sample read.
            lo = std::numeric_limits<double>::infinity();
            hi = -lo;
            for (std::size_t i = pos; i < pos + g; ++i) {
                if (i < count) last = data[i];
                lo = std::min(lo, last);
                hi = std::max(hi, last);
            }
        }
        pos += g;
        out.append(QPointF(time, lo * k));
        out.append(QPointF(time, hi * k));
        time += groupTime;
    }
}

namespace {

// The window's edges around its centre, clipped to the record, give the centre.
void recentre(TimeWindow& w, std::uint32_t kolvPoint) {
    double left = double(w.TimeWindowPos) - double(w.TimeWindowWidth) / 2.0;
    double right = double(w.TimeWindowPos) + double(w.TimeWindowWidth) / 2.0;
    right = std::min(right, double(kolvPoint));
    left = std::max(left, 0.0);
    const std::int64_t c = Round(left + right) / 2;
    w.TimeWindowPos = std::uint32_t(std::max<std::int64_t>(c, 0));
}

}  // namespace

void scrollTimeWindow(TimeWindow& w, int wheelDelta, std::uint32_t kolvPoint) {
    const std::int64_t step = Round(double(w.TimeWindowWidth) * 0.1);
    const double half = double(w.TimeWindowWidth) / 2.0;
    const std::int64_t p = w.TimeWindowPos;
    if (wheelDelta >= 0) {
        if (double(p - step) >= half) w.TimeWindowPos = std::uint32_t(p - step);
    } else {
        if (double(p + step) <= double(kolvPoint) - half) w.TimeWindowPos = std::uint32_t(p + step);
    }
}

void zoomTimeWindow(TimeWindow& w, int wheelDelta, std::uint32_t kolvPoint) {
    const std::int64_t step = Round(double(w.TimeWindowWidth) * 0.2);
    std::int64_t width = w.TimeWindowWidth;
    if (wheelDelta > 0) width = std::min<std::int64_t>(width + step, kolvPoint);
    else width = std::max<std::int64_t>(width - step, 100);
    // A record shorter than 100 samples is shown whole.
    width = std::min<std::int64_t>(width, kolvPoint);
    w.TimeWindowWidth = std::uint32_t(std::max<std::int64_t>(width, 0));
    recentre(w, kolvPoint);
}

void zoomTimeWindowTo(TimeWindow& w, double t0, double t1, double timeStep, std::uint32_t kolvPoint) {
    if (!(timeStep > 0.0) || !std::isfinite(t0) || !std::isfinite(t1)) return;
    if (t1 < t0) std::swap(t0, t1);
    const double s0 = std::max(t0 / timeStep, 0.0), s1 = std::min(t1 / timeStep, double(kolvPoint));
    if (!(s1 > s0)) return;
    std::int64_t width = Round(s1 - s0);
    width = std::clamp<std::int64_t>(width, std::min<std::int64_t>(100, kolvPoint), kolvPoint);
    w.TimeWindowWidth = std::uint32_t(width);
    w.TimeWindowPos = std::uint32_t(std::max<std::int64_t>(Round((s0 + s1) / 2.0), 0));
    recentre(w, kolvPoint);
}

AxisRange valueAxisRange(double min, double max) {
    const double lo = min - std::fabs(min * 0.1), hi = max + std::fabs(max * 0.1);
    if (!(lo < hi)) return {-10.0, 10.0};
    return {lo, hi};
}

bool timeAxisRange(const TimeWindow& w, double timeStep, double largestTime, AxisRange& out) {
    const double start = (double(w.TimeWindowPos) - double(w.TimeWindowWidth / 2)) * timeStep;
    if (start > largestTime) return false;
    out = {start, largestTime};
    return true;
}

void zoomValueRange(double& min, double& max, int wheelDelta, double curvesMax, double curvesMin) {
    const double s = 0.05 * curvesMax;
    if (wheelDelta > 0) {
        max = std::min(max + s, curvesMax);
        min = std::max(min - s, curvesMin);
    } else {
        max = std::max(max - s, 0.01 * curvesMax);
        min = std::min(min + s, 0.01 * curvesMin);
    }
}

// ---------------------------------------------------------------------------

bool parseCoefficient(const QString& text, float& out) {
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    // The coefficient is kept as a single: a number beyond its range would
    // turn into infinity.
    if (!ok || !std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max())) return false;
    out = float(v);
    return true;
}

QString quickCoefKey(int c) { return QStringLiteral("K") + QString::number(c); }
QString quickShownKey(int c) { return QStringLiteral("Ch") + QString::number(c); }

QuickGraphSettings readGrafCheckBoxes(const QString& iniPath) {
    QuickGraphSettings s;
    if (!QFileInfo::exists(iniPath)) return s;
    const IniFile ini(iniPath);
    if (!ini.sectionExists(kSection)) return s;
    StrictIni strict(ini, s.damage);
    // A value that is not one of its field keeps its default on screen and
    // its text in the file.
    auto keep = [&](const QString& key) {
        if (const std::optional<QString> text = ini.value(kSection, key)) s.kept[key] = *text;
    };
    for (int c = 0; c < QuickGraphChannels; ++c) {
        QuickChannelSetting& ch = s.channels[std::size_t(c)];
        const QString coefKey = quickCoefKey(c);
        if (const std::optional<QString> text = ini.value(kSection, coefKey)) {
            // The coefficient is kept as a single: a number beyond its range
            // would turn into infinity.
            double k = 1.0;
            const double most = double(std::numeric_limits<float>::max());
            if (s.damage.readReal(StrictIni::place(kSection, coefKey), *text, -most, most, k)) ch.coef = float(k);
            else keep(coefKey);
        }
        if (!strict.optionalBool(kSection, quickShownKey(c), ch.shown)) keep(quickShownKey(c));
    }
    const QString indexKey = QStringLiteral("cbIndex");
    if (!strict.optional(kSection, indexKey, FieldRange{0, std::numeric_limits<int>::max()}, s.cbIndex)) keep(indexKey);
    return s;
}

bool writeGrafCheckBoxes(const QString& iniPath, const QuickGraphSettings& s, QString* error) {
    if (!QFileInfo::exists(iniPath)) return false;
    if (s.edited.empty()) return true;
    // The file as it stands with the user's values put in: a save merges
    // only these into the bytes on disk (a key written is no row of a table
    // whose other rows go).
    IniFile ini(iniPath);
    const QChar sep = workstation().decimalSeparator;
    auto put = [&s](IniFile& out, const QString& key, const QString& value) {
        if (!s.edited.contains(key)) return;
        const auto kept = s.kept.find(key);
        out.writeString(kSection, key, kept == s.kept.end() ? value : kept->second);
    };
    // Only what the user set: a value the file holds, or lacks, stays so
    // until the user changes it; so do the section's comments and the keys
    // it does not know.
    const auto fill = [&](IniFile& out) {
        for (int c = 0; c < QuickGraphChannels; ++c) {
            const QuickChannelSetting& ch = s.channels[std::size_t(c)];
            put(out, quickShownKey(c), ch.shown ? QStringLiteral("1") : QStringLiteral("0"));
            QString k = QString::number(double(ch.coef), 'g', 7);
            k.replace(QLatin1Char('.'), sep);
            put(out, quickCoefKey(c), k);
        }
        put(out, QStringLiteral("cbIndex"), QString::number(s.cbIndex));
    };
    fill(ini);
    if (ini.save()) return true;
    if (error) *error = ini.errorString();
    return false;
}

namespace {
const ProjectStateRegistrar kQuickGraphUnit{"online.quickGraph", session_order::QuickGraph, resetQuickGraphState, [] {
    const QuickGraphState& s = quickGraphState();
    const QuickGraphState fresh;
    return s.QuickChannelCount == 0 && s.names == fresh.names && s.kolvPoint == 0 && s.GraphTimeStep == 0.0 &&
           s.GraphMode == 0 && s.GraphChannelCount == 0 &&
           std::all_of(s.QuickGraphStreams.begin(), s.QuickGraphStreams.end(),
                       [](const QuickGraphStream& st) { return !st.present && st.samples.empty(); });
}};
}  // namespace

}  // namespace movra
