#pragma once
// The console-data editor's private copies of the console tables: one copy,
// restore and compare per table. The copies are the baseline of Cancel and of
// the change test; each compare covers exactly the fields its page can change.
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

#include "core/console_tables.h"

namespace movra {

class ConsoleEditorCopies {
public:
    // Event list with its count and the mechanism mask (kept as 16 bits).
    void SaveMassTrendCopy();
    void RestoreMassTrendCopy();
    bool MassTrendChanged() const;
    // The ten event filters.
    void SaveFiltrCopy();
    void RestoreFiltrCopy();
    bool FiltrChanged() const;
    // Special, alarm-journal and start-journal parameters.
    void BackupDopPrm();
    void RestoreDopPrm();
    bool DopPrmChanged() const;
    void BackupErrGPrm();
    void RestoreErrGPrm();
    bool ErrGPrmChanged() const;
    void BackupPuskGPrm();
    void RestorePuskGPrm();
    bool PuskGPrmChanged() const;
    // U/f points and the recorder pairs.
    void BackupPrmUF();
    void RestorePrmUF();
    bool PrmUFChanged() const;
    void BackupPlotter();
    void RestorePlotter();
    bool PlotterChanged() const;
    // Parameters open to SCADA.
    void BackupLimitPrmASU();
    void RestoreLimitPrmASU();
    bool LimitPrmASUChanged() const;
    // Electricity meter slots and journal flags.
    void BackupPrmElectr();
    void RestorePrmElectr();
    bool PrmElectrChanged() const;
    void BackupGurnalElectr();
    void RestoreGurnalElectr();
    bool GurnalElectrChanged() const;
    // XML journal list.
    void BackupPrmXML();
    void RestorePrmXML();
    bool PrmXMLChanged() const;
    // Status words.
    void BackupSlowSostSU();
    void RestoreSlowSostSU();
    bool SlowSostSUChanged() const;
    // User SCADA and TMC protocols.
    void BackupPolzProtASU();
    void RestorePolzProtASU();
    bool PolzProtASUChanged() const;
    void BackupPolzProtTMC();
    void RestorePolzProtTMC();
    bool PolzProtTMCChanged() const;
    // The seven option flags.
    void CopyOptions();
    void RestoreOptions();
    bool OptionsChanged() const;
    // Troubleshooting routes with their three text limits.
    void CopyEventUToBackup();
    void RestoreEventUFromBackup();
    bool EventUChanged() const;
    // SCADA access lists.
    void BackupDefaultASU();
    void RestoreDefaultASU();
    bool DefaultASUChanged() const;

    // Every copy, every restore; FreeBackupCopies drops the dynamic copies.
    void CopyAllToBackup();
    void RestoreAllFromBackup();
    // The tables kept in <project>_SPO.ini back to their copies, and only
    // those: the event list, the routes and the SCADA access lists live in
    // files of their own, with their own questions, and keep their edits.
    void RestoreSpoTablesFromBackup();
    void FreeBackupCopies();
    // The tables kept in <project>_SPO.ini: true when one differs from its copy.
    bool SpoTablesChanged() const;

private:
    struct MassTrendCopy {
        std::vector<TTrend_type> list;
        std::int32_t count = 0;
        std::uint32_t mechanisms = 0;  // the whole word: an imported mask may use any bit
    } trend_;
    std::array<TFiltr, kFiltrCount> filtr_{};
    std::array<TDopPrmSPOZur07, kDopPrmCount> dopPrm_{};
    std::array<TPrmGrnSPOZur07, kErrGPrmCount> errG_{};
    std::array<TPrmGrnSPOZur07, kPuskGPrmCount> puskG_{};
    std::array<TPrmGrnSPOZur07, kPrmUFCount> prmUF_{};
    std::array<TPlotter07, kPlotterCount> plotter_{};
    TMasPrmDop_type limitASU_;
    std::vector<TMasPrmDop_type> electr_;
    std::vector<bool> gurnal_;
    TMasPrmDop_type xml_;
    std::vector<TStructSlowSost> slowSost_;
    std::vector<QString> nameSlowSost_;
    TNastrPolzProtASU nastrASU_;
    std::vector<TPrmIsxPolzProt> isxASU_;
    TProtSetup nastrTMC_;
    TMassPolzProtTMC massTMC_;
    TConsoleOptions options_;
    struct EventUCopy {
        std::vector<TEventU> list;
        std::int32_t DlNameWind = 0;
        std::int32_t DlHelpWind = 0;
        std::int32_t DlNameKnWind = 0;
    } eventU_;
    TDefaultASU defaultASU_;
};

// The close-time tables (event list, troubleshooting routes, SCADA access
// lists) as their own files last held them in this showing: Apply renews the
// Cancel baseline of every table but writes none of these three files, so the
// question at close is asked against this copy, renewed only when a file is
// written.
class ConsoleSavedCopies {
public:
    void takeAll();
    void takeMassTrend() { copies_.SaveMassTrendCopy(); }
    void takeEventU() { copies_.CopyEventUToBackup(); }
    void takeDefaultASU() { copies_.BackupDefaultASU(); }
    bool MassTrendChanged() const { return copies_.MassTrendChanged(); }
    bool EventUChanged() const { return copies_.EventUChanged(); }
    bool DefaultASUChanged() const { return copies_.DefaultASUChanged(); }
    void restoreMassTrend() { copies_.RestoreMassTrendCopy(); }
    void restoreEventU() { copies_.RestoreEventUFromBackup(); }
    void restoreDefaultASU() { copies_.RestoreDefaultASU(); }
    void free() { copies_.FreeBackupCopies(); }

private:
    ConsoleEditorCopies copies_;
};

// The mechanism mask after the editor was shown: only the mechanisms whose
// boxes the user can tick (bits 0 to 4 and 10) survive.
std::uint32_t mechanismMaskAfterShowing(std::uint32_t mask);
constexpr int kMechanismBoxes = 11;
// A mechanism box whose bit the showing clears (tags 5 to 9: disabled boxes,
// mechanisms this editor does not set up).
constexpr bool mechanismClearedAtShowing(int tag) { return tag >= 5 && tag <= 9; }

}  // namespace movra
