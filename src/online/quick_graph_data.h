#pragma once
// The samples behind the quick-graphs window and the commands that produce
// them: the plug-in's user function, the copy of its graph channels into
// QuickGraphStreams, the NaN check, the drive-file read request, and the
// arithmetic of the window (the time window over the record, the minimum /
// maximum reduction, the axis ranges, the value zoom) and its stored settings
// [Graf_CheckBoxes].
//
// Everything runs on the main thread; the plug-in is read under its lock.
#include <QList>
#include <QPointF>
#include <QString>

#include <array>
#include <map>
#include <set>
#include <cstdint>
#include <vector>

#include "compiler/plugin_iface.h"
#include "platform/strict_field.h"

namespace movra {

inline constexpr int QuickGraphChannels = MOVRA_GRAF_CHANNELS;

// One filled slot of QuickGraphStreams: the channel's kolvPoint samples.
struct QuickGraphStream {
    bool present = false;
    std::vector<double> samples;
};

struct QuickGraphState {
    // Copies of the graph channels, by channel number.
    std::array<QuickGraphStream, QuickGraphChannels> QuickGraphStreams;
    std::array<QString, QuickGraphChannels> names;  // channel names as the plug-in gave them
    int QuickChannelCount = 0;
    // What the window needs of the plug-in's record, taken with the copy.
    std::uint32_t kolvPoint = 0;
    double GraphTimeStep = 0.0;
    std::uint16_t GraphMode = 0;
    int GraphChannelCount = 0;
    // The user function read a record into the channels since the library
    // was last started; until then they hold what the library put there at
    // its start (the simulated firmware's sample curves), no record.
    bool recordRead = false;
};
QuickGraphState& quickGraphState();
// Back to the start-up state (tests).
void resetQuickGraphState();
// Frees the streams (closing the quick-graphs window).
void freeQuickGraphStreams();

// PrepareQuickGraphData: copies the channels of the record into the streams.
// False after its message when there is nothing to show. The record's own
// channels are never written: the two extra curves ("good", a copy of channel 0
// in slot 20, and "111d", a copy of channel 1 in slot 30) are made on this
// side, and only when their source has samples and their slot is free.
bool PrepareQuickGraphData(const TRIFaceGUI& iface);
// The same on the loaded plug-in, under its lock; false (with the message of
// an empty record) when none is loaded.
bool PrepareQuickGraphData();
// ValidateQuickGraphData: false when any sample of any filled slot is NaN.
bool ValidateQuickGraphData();

// The user function on `path`. False after "Функция IFaceGUI.IndividualFunc
// не проинициализирована!" (no plug-in or no function) or "Ошибка вызова
// функции IFaceGUI.IndividualFunc!" (the call failed).
bool callIndividualFunc(const QString& path);
// <project folder><driveFileSelection().graphName>.bin
QString graphFilePath();
// The caption of the quick-graph window: "График файла: " and the graph file
// the data came from, when a name is known and such a file exists (the name
// as chosen, or with ".bin"); else "Быстрые графики", naming no file.
QString quickGraphCaption();
// The window's caption: quickGraphCaption() once a record was read; before,
// it says that the curves are the library's samples, not a record.
QString quickGraphWindowCaption();
// sbIndFuncClick: the user function on graphFilePath(). A graph file name that is
// not a plain file name (isPlainFileName: a folder, a drive or "..") is refused
// with its message and never reaches the plug-in; so are no name at all and a
// file that is not there, each said with what to do.
bool sbIndFuncClick();
// sbIndFunc1Click without its dialog: the user function on a chosen file;
// on success driveFileSelection().graphName becomes the file's name (with its extension).
// An empty path (the dialog was cancelled) changes nothing.
bool runIndividualFuncOnFile(const QString& chosenPath);

// What N3Click hands to the drive-file read dialog.
struct GraphFileReadRequest {
    QString fileName;         // the proposed name of the file to write
    std::uint32_t numFile = 0;
    std::uint32_t kolWord = 0;
    bool yesFileIndex = false;  // "Индексация файлов (0 - 255)"
};
// N3Click without its dialog: the drive-file list re-read, the current
// entry taken into the state (all empty when "CurrIndexFile" is below 1), and
// the request for the read dialog.
GraphFileReadRequest prepareGraphFileRead();

// --- the time window and the curves ------------------------------------------

struct TimeWindow {
    std::uint32_t TimeWindowPos = 0;    // centre sample
    std::uint32_t TimeWindowWidth = 0;  // samples
};

// LoadChannelSeries: the points of one curve for the time window. Below 3000
// samples every sample is a point; from 3000 on each group of W div 1000
// samples gives its minimum and its maximum at the group's time. Reads past
// the end of the data repeat the last sample read (0 before any).
void loadChannelPoints(const double* data, std::size_t count, const TimeWindow& w, double timeStep, float coef,
                       QList<QPointF>& out);

// ScrollTimeWindow / ZoomTimeWindow on the window, for a wheel delta.
void scrollTimeWindow(TimeWindow& w, int wheelDelta, std::uint32_t kolvPoint);
void zoomTimeWindow(TimeWindow& w, int wheelDelta, std::uint32_t kolvPoint);
// A zoom rectangle's time range [t0, t1] as the new window (clipped as for
// the wheel zoom).
void zoomTimeWindowTo(TimeWindow& w, double t0, double t1, double timeStep, std::uint32_t kolvPoint);

struct AxisRange {
    double min = 0.0, max = 0.0;
    bool operator==(const AxisRange&) const = default;
};
// The value axis for the stored value range (−10..10 when empty or inverted).
AxisRange valueAxisRange(double min, double max);
// The time axis: from the window's start to the largest time among the points;
// false (leave the axis alone) when the start lies beyond it.
bool timeAxisRange(const TimeWindow& w, double timeStep, double largestTime, AxisRange& out);
// ZoomValueAxis on the stored range, M and m the extremes of the curves.
void zoomValueRange(double& min, double& max, int wheelDelta, double curvesMax, double curvesMin);

// --- [Graf_CheckBoxes] --------------------------------------------------------

struct QuickChannelSetting {
    float coef = 1.0f;
    bool shown = true;
};
struct QuickGraphSettings {
    std::array<QuickChannelSetting, QuickGraphChannels> channels;
    int cbIndex = 0;
    // The keys whose values could not be read ("K3", "Ch0", "cbIndex"), with
    // their text as it stands in the file. The default stands in for such a
    // value on screen, and a save writes the text back unchanged until the
    // user sets that value (set() forgets it).
    std::map<QString, QString> kept;
    // What could not be read, for the window to tell.
    FieldReport damage;
    // The keys the user set since the read: a save writes these and no
    // other (a window opened and closed writes nothing, a default the user
    // never chose never reaches the file).
    std::set<QString> edited;
    void set(const QString& key) {
        kept.erase(key);
        edited.insert(key);
    }
};
// The keys of channel c's coefficient and check box.
QString quickCoefKey(int c);
QString quickShownKey(int c);
// Reads the section of <project>.ini: defaults for what is missing; a value
// that is no number of its field (a coefficient past a single's range, a
// check box other than 0 or 1) is reported in `damage` and kept as it stands.
QuickGraphSettings readGrafCheckBoxes(const QString& iniPath);
// Writes the values the user set (QuickGraphSettings::edited) into the
// section when the file exists; every other line of it stays as it stands.
// False when it does not exist or cannot be written.
bool writeGrafCheckBoxes(const QString& iniPath, const QuickGraphSettings& s, QString* error = nullptr);
// A coefficient text as the edit takes it ("," or "."); false when it is no number.
bool parseCoefficient(const QString& text, float& out);

}  // namespace movra
