/*
 * Works out, for each generator run, the progress number and the failure message its generator
 * shows at each stage, and builds the paths of files beside the project file. layoutFor picks one
 * of four layouts from two project flags. kStages gives the number that each layout shows for each
 * GenStep. GenRun::step records the current stage and moves the progress panel, and failureText
 * later reads that stage back to name where a run failed. Until step is first called, the stage is
 * NewImage.
 */
#include "gen/gen_run.h"

#include <array>
#include <cstddef>

#include "core/project_file.h"
#include "platform/delphi_numerics.h"
#include "platform/main_sink.h"

namespace movra {

namespace {

// Stage numbers of each generator; CreateTheSectionIDAdr32 shows labels of
// its own. Rows in the order of GenStep.
struct StageRow {
    int plain;     // CreateTheSection
    int adr32;     // CreateTheSectionAdr32
    int id;        // CreateTheSectionID
    int idAdr32;   // CreateTheSectionIDAdr32 (its label)
};
// The array holds one row per GenStep, sized by the last enumerator, and the rows must stay in
// enum order because row() indexes by the enum's value. For example, FuncEnum has value 7, so it
// takes the row {4, 4, 3, 6}.
constexpr std::array<StageRow, std::size_t(GenStep::ConsoleImages) + 1> kStages{{
    {1, 1, 1, 1},     // NewImage
    {1, 1, 1, 2},     // HeaderPrefill
    {2, 1, 2, 2},     // ConstFloatS32
    {3, 2, 2, 3},     // ConstS16
    {3, 3, 2, 4},     // FormulaPointers
    {4, 3, 2, 4},     // FirstTek
    {4, 3, 2, 5},     // AreaSizes
    {4, 4, 3, 6},     // FuncEnum
    {5, 5, 4, 7},     // BitDefines
    {6, 6, 4, 8},     // FictBitHead
    {6, 6, 5, 8},     // PartialBitWord
    {7, 7, 5, 8},     // FictBitField
    {7, 7, 6, 9},     // FullBitWords
    {8, 8, 7, 10},    // FloatNets
    {9, 9, 8, 10},    // S32Nets
    {10, 10, 9, 11},  // S16Nets
    {11, 11, 9, 11},  // FictS16
    {12, 12, 10, 11}, // StateArrays
    {12, 12, 10, 12}, // EndAllPrm
    {12, 13, 10, 12}, // SaveRam
    {13, 13, 11, 12}, // NvGuard
    {13, 14, 11, 12}, // NvSetpoints
    {14, 15, 12, 14}, // NvStateSave
    {14, 15, 12, 15}, // NvCrcSize
    {15, 16, 13, 15}, // Descriptors
    {16, 17, 13, 15}, // DescAlign
    {16, 17, 14, 16}, // UstFields
    {16, 18, 14, 16}, // UstDescriptors
    {17, 18, 15, 17}, // TekFields
    {17, 19, 15, 17}, // TekDescriptors
    {18, 20, 15, 17}, // HighestGroup
    {18, 20, 16, 17}, // GroupTables
    {19, 21, 16, 18}, // ReleaseGroups
    {20, 22, 17, 18}, // FormulaCodes
    {20, 22, 18, 18}, // FuncTableFields
    {21, 23, 18, 18}, // FuncTable
    {21, 23, 19, 18}, // CountFuncMBField
    {22, 23, 19, 19}, // PntDefault
    {22, 24, 19, 19}, // Defaults
    {22, 24, 19, 19}, // IdentBlock
    {22, 24, 20, 19}, // IdentVersion
    {23, 25, 20, 20}, // CloseImage
    {24, 25, 20, 20}, // ListingFirstLine
    {24, 25, 21, 20}, // ListingLines
    {24, 26, 21, 20}, // ListingSave
    {25, 27, 22, 21}, // DefineCandidates
    {26, 28, 23, 22}, // DefineSave
    {27, 29, 24, 23}, // ConsoleImages
}};

// There is no bounds check, so s must be one of the declared GenStep values.
const StageRow& row(GenStep s) { return kStages[std::size_t(s)]; }

}  // namespace

GenLayout layoutFor(std::uint8_t yesBaseID, std::uint8_t codAdrShbln) {
    // Any nonzero byte counts as set. YesBaseID chooses between the ID and plain descriptor forms,
    // and CodAdrShbln chooses between 32-bit and 16-bit words; for example, (1, 0) gives Id16.
    if (yesBaseID) return codAdrShbln ? GenLayout::IdAdr32 : GenLayout::Id16;
    return codAdrShbln ? GenLayout::Adr32 : GenLayout::Plain16;
}

QString generatorName(GenLayout l) {
    switch (l) {
        case GenLayout::Plain16: return QStringLiteral("CreateTheSection");
        case GenLayout::Adr32: return QStringLiteral("CreateTheSectionAdr32");
        case GenLayout::Id16: return QStringLiteral("CreateTheSectionID");
        case GenLayout::IdAdr32: return QStringLiteral("CreateTheSectionIDAdr32");
    }
    return {};
}

std::int64_t toTargetUnits(std::int64_t bytes, int target) {
    // The generic target keeps the byte count unchanged. Any other target divides by the target
    // number and rounds, so 5 bytes at target 2 gives 2.5, which becomes 2.
    if (target == 1) return bytes;
    return Round(double(bytes) / double(target));
}

int stageNumber(GenLayout l, GenStep s) {
    const StageRow& r = row(s);
    switch (l) {
        case GenLayout::Plain16: return r.plain;
        case GenLayout::Adr32: return r.adr32;
        case GenLayout::Id16: return r.id;
        case GenLayout::IdAdr32: return r.idAdr32;
    }
    return 0;
}

QString stageLabel(GenLayout l, GenStep s) { return QString::number(stageNumber(l, s)); }

QString generationProgressText() { return QStringLiteral(u"Выделение памяти MemoMicroProgram"); }

GenRun::GenRun(GenLayout layout, int target, QString projectPath)
    : layout_(layout), target_(target), projectPath_(std::move(projectPath)) {}

QString GenRun::targetFile(const QString& genericSuffix, const QString& tmsSuffix) const {
    // The TMS target takes tmsSuffix; every other target takes genericSuffix.
    return projectFile(tms() ? tmsSuffix : genericSuffix);
}

QString GenRun::projectFile(const QString& suffix) const { return changeFileExt(projectPath_, suffix); }

void GenRun::step(GenStep s) {
    stage_ = s;
    const int n = stageNumber(layout_, s);
    // shown_ starts at -1, so the first step always updates the panel. Later steps that share a
    // number, such as NewImage and HeaderPrefill under Plain16 (both 1), do not redraw it.
    if (n != shown_) {
        shown_ = n;
        mainSink().showProgress(generationProgressText(), n, progressMax());
    }
}

int GenRun::progressMax() const { return hasParamId(layout_) ? 30 : 35; }

// Each layout has its own wording built around the current stage's label. For example, an Adr32
// run that fails at FuncEnum produces "CreateTheSectionAdr32 Error распределения памяти(4)!".
QString GenRun::failureText() const {
    const QString n = stageLabel(layout_, stage_);
    switch (layout_) {
        case GenLayout::Plain16:
        case GenLayout::Id16: return QStringLiteral(u"Ошибка распределения памяти ") + n + QStringLiteral("!");
        case GenLayout::Adr32:
            return QStringLiteral(u"CreateTheSectionAdr32 Error распределения памяти(") + n + QStringLiteral(")!");
        case GenLayout::IdAdr32: return QStringLiteral(u"CreateTheSectionIDAdr32 -шаг № ") + n;
    }
    return {};
}

}  // namespace movra
