#pragma once
// The pieces of the value formatter that the per-language formatter of the
// language layer shares; nothing else should need them.
#include <QString>

#include <cstdint>

namespace movra {

struct ProjectModel;

namespace detail {

// x × Num / 4096 × 10^−ExtraShift; Decimals, when not −1, replaces d.
struct BaseScale {
    bool scaled = false;
    double num = 0;
    int extraShift = 0;
    int decimals = -1;
    bool unsignedWord = false;  // an int16Frmt word read as 0..65535
};

enum class BaseRule {
    Names,         // coefficient of BaseNames
    DriveProduct,  // by ByDrive, with the product rule for base 4
    Drive,         // by ByDrive, no product rule
};

void clearValueText(QString& text);
int decimalsFromDriveFor(const ProjectModel& m, int index, std::uint32_t flgprm);
// group and number identify the record for the product rule of base 4.
BaseScale baseScale(const ProjectModel& m, std::uint32_t flgprm, int group, int number, bool useBase, BaseRule rule,
                    bool byDrive);
bool formatScaledValue(QString& text, int code, int d, std::uint16_t lo, std::uint16_t hi, const BaseScale& scale);

}  // namespace detail
}  // namespace movra
