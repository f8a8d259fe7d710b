#pragma once
// One generator run of the generation pass: which of the four firmware
// layouts it writes, for which target, the files it writes beside the
// project file, and the stage it has reached. A failure inside a run is a
// GenError thrown from where it happened; the run catches it and shows the
// generator's message, which names the stage.
#include <QString>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace movra {

// The four generators, chosen by YesBaseID and CodAdrShbln.
enum class GenLayout {
    Plain16,  // CreateTheSection: 16-bit words, plain descriptors
    Adr32,    // CreateTheSectionAdr32: 32-bit words, plain descriptors
    Id16,     // CreateTheSectionID: 16-bit words, descriptors with the parameter ID
    IdAdr32,  // CreateTheSectionIDAdr32: 32-bit words, descriptors with the parameter ID
};
constexpr bool isAdr32(GenLayout l) { return l == GenLayout::Adr32 || l == GenLayout::IdAdr32; }
constexpr bool hasParamId(GenLayout l) { return l == GenLayout::Id16 || l == GenLayout::IdAdr32; }
// The generator of a project: YesBaseID first, then CodAdrShbln.
GenLayout layoutFor(std::uint8_t yesBaseID, std::uint8_t codAdrShbln);
// "CreateTheSection", "CreateTheSectionAdr32", ...
QString generatorName(GenLayout l);

// Target numbers; the target number is also the divisor of every offset.
inline constexpr int TargetGeneric = 1;
inline constexpr int TargetTms = 2;

// A byte count in target units: bytes / target rounded, halves to even.
std::int64_t toTargetUnits(std::int64_t bytes, int target);

// The stages of a run, in the order a run reaches them. Each generator
// numbers them its own way (failureText shows that number).
enum class GenStep {
    // image start
    NewImage,
    HeaderPrefill,
    ConstFloatS32,
    ConstS16,
    FormulaPointers,
    // work-memory header
    FirstTek,
    AreaSizes,
    FuncEnum,
    BitDefines,
    FictBitHead,
    PartialBitWord,
    FictBitField,
    FullBitWords,
    FloatNets,
    S32Nets,
    S16Nets,
    FictS16,
    StateArrays,
    EndAllPrm,
    SaveRam,
    // non-volatile header
    NvGuard,
    NvSetpoints,
    NvStateSave,
    NvCrcSize,
    // image body
    Descriptors,
    DescAlign,
    UstFields,
    UstDescriptors,
    TekFields,
    TekDescriptors,
    HighestGroup,
    GroupTables,
    ReleaseGroups,
    FormulaCodes,
    FuncTableFields,
    FuncTable,
    CountFuncMBField,
    PntDefault,
    Defaults,
    IdentBlock,
    IdentVersion,  // from the version object's bytes on
    CloseImage,
    // listing and define header
    ListingFirstLine,
    ListingLines,
    ListingSave,
    DefineCandidates,
    DefineSave,
    // console images
    ConsoleImages,
};

// A failure inside a run: a file that cannot be written or read back, a value
// that does not fit its field, a bad index. `what` says what in detail (kept
// for tools and tests; the user sees the generator's stage message).
class GenError : public std::runtime_error {
public:
    explicit GenError(const QString& detail) : std::runtime_error(detail.toStdString()) {}
};

// The stage text of a generator: a number, or for CreateTheSectionIDAdr32 a label.
QString stageLabel(GenLayout l, GenStep s);
// The progress position of a stage.
int stageNumber(GenLayout l, GenStep s);

class GenRun {
public:
    GenRun(GenLayout layout, int target, QString projectPath);

    GenLayout layout() const { return layout_; }
    bool adr32() const { return isAdr32(layout_); }
    int target() const { return target_; }
    bool tms() const { return target_ == TargetTms; }
    const QString& projectPath() const { return projectPath_; }

    // The file beside the project file: its path with the extension replaced
    // by suffix + ("_TMS" + tmsSuffix for the TMS320 target). For example
    // targetFile("_RAM.h", "_TMS_RAM.h").
    QString targetFile(const QString& genericSuffix, const QString& tmsSuffix) const;
    // The project file's path with its extension replaced by suffix.
    QString projectFile(const QString& suffix) const;

    // A byte count in this run's target units.
    std::int64_t units(std::int64_t bytes) const { return toTargetUnits(bytes, target_); }

    // Enters a stage: remembers it and advances the progress panel when its
    // number moved.
    void step(GenStep s);
    GenStep stage() const { return stage_; }
    // The generator's message for a failure at the current stage.
    QString failureText() const;
    // The maximum of the progress panel: 35, or 30 for the two ID forms.
    int progressMax() const;

private:
    GenLayout layout_;
    int target_;
    QString projectPath_;
    GenStep stage_ = GenStep::NewImage;
    int shown_ = -1;
};

// The text of the progress panel during a run.
QString generationProgressText();


}  // namespace movra
