/*
 * Holds the table of unit-of-measure constants, where each entry's position is its value, and
 * builds the text lines of the units-constant window from it. edIzmConstLines produces one line
 * per entry, in value order, by calling edIzmConstLine.
 */
#include "core/units_constants.h"

namespace movra {

// Index = constant value. The texts are kept exactly as the drives know them:
// 16 carries a Latin "O", 31 and 33 read "м2", 64 ends with a blank, and 0 and
// 65 are a single blank.
const std::array<EdIzmConstEntry, EdIzmConstCount> EdIzmConst = {{
    {u"bezRasm", u" "},  // 0
    {u"mVRasm", u"мВ"},  // 1
    {u"VRasm", u"В"},  // 2
    {u"kVRasm", u"кВ"},  // 3
    {u"mARasm", u"мА"},  // 4
    {u"ARasm", u"А"},  // 5
    {u"kARasm", u"кА"},  // 6
    {u"HzRasm", u"Гц"},  // 7
    {u"kHzRasm", u"кГц"},  // 8
    {u"VARasm", u"ВА"},  // 9
    {u"kVARasm", u"кВА"},  // 10
    {u"WRasm", u"Вт"},  // 11
    {u"kWRasm", u"кВт"},  // 12
    {u"mOmRasm", u"мОм"},  // 13
    {u"OmRasm", u"Ом"},  // 14
    {u"kOmRasm", u"кОм"},  // 15
    {u"MGOmRasm", u"МOм"},  // 16
    {u"mkHLRasm", u"мкГн"},  // 17
    {u"mHLRasm", u"мГн"},  // 18
    {u"mkSRasm", u"мкс"},  // 19
    {u"mSRasm", u"мс"},  // 20
    {u"SRasm", u"сек"},  // 21
    {u"minRasm", u"мин"},  // 22
    {u"HourRasm", u"ч"},  // 23
    {u"mmRasm", u"мм"},  // 24
    {u"cmRasm", u"см"},  // 25
    {u"dmRasm", u"дм"},  // 26
    {u"mRasm", u"м"},  // 27
    {u"obMinRsm", u"об/мин"},  // 28
    {u"CelsRasm", u"°С"},  // 29
    {u"ProcRasm", u"%"},  // 30
    {u"mKvRasm", u"м2"},  // 31
    {u"mKubRasm", u"м3"},  // 32
    {u"mKubPminRasm", u"м2/мин"},  // 33
    {u"mKubPhRasm", u"м3/ч"},  // 34
    {u"opisRasm", u"опис"},  // 35
    {u"atmRasm", u"атм"},  // 36
    {u"litrRasm", u"л"},  // 37
    {u"gRasm", u"g"},  // 38
    {u"HzSRasm", u"Гц/с"},  // 39
    {u"VSRasm", u"В/с"},  // 40
    {u"ProcSRasm", u"%/с"},  // 41
    {u"kmRasm", u"км"},  // 42
    {u"m_S2Rasm", u"м/с2"},  // 43
    {u"kPaRasm", u"кПа"},  // 44
    {u"MPaRasm", u"МПа"},  // 45
    {u"kg_cm2Rasm", u"кГс/см2"},  // 46
    {u"psiRasm", u"psi"},  // 47
    {u"FarengRasm", u"°F"},  // 48
    {u"kubSecRasm", u"куб/с"},  // 49
    {u"kW_hRasm", u"кВт*ч"},  // 50
    {u"MW_hRasm", u"МВт*ч"},  // 51
    {u"VpKm_hRasm", u"В/км"},  // 52
    {u"MWar_hRasm", u"МВАр*ч"},  // 53
    {u"rad_hRasm", u"рад"},  // 54
    {u"rad_sec_hRasm", u"рад/с"},  // 55
    {u"rad_sec2_hRasm", u"рад/с2"},  // 56
    {u"kg_m2_hRasm", u"кг*м2"},  // 57
    {u"Vb_hRasm", u"Вб"},  // 58
    {u"Nm_hRasm", u"Н*м"},  // 59
    {u"grad_hRasm", u"град"},  // 60
    {u"Hn_hRasm", u"Гн"},  // 61
    {u"_1_sec_hRasm", u"1/с"},  // 62
    {u"kg_hRasm", u"кг"},  // 63
    {u"KWar_hRasm", u"кВАр "},  // 64
    {u"noneRasm", u" "},  // 65
}};

// EdIzmConst.at throws std::out_of_range for any value outside 0..65, so a caller must pass a
// value below EdIzmConstCount or be ready to catch the exception.
QString edIzmConstLine(int value) {
    const EdIzmConstEntry& e = EdIzmConst.at(static_cast<std::size_t>(value));
    const QString unit = QString::fromUtf16(e.unit);
    QString name = QString::fromUtf16(e.name);
    // leftJustified only pads and never cuts, so a name longer than 20 characters is kept whole.
    // For value 5, "ARasm" is padded to 20 characters and the line ends "= 5;    //" followed by
    // that entry's unit text.
    if (!unit.isEmpty()) name = name.leftJustified(20, QLatin1Char(' '));
    return name + QStringLiteral("= ") + QString::number(value) + QStringLiteral(";    //") + unit;
}

QStringList edIzmConstLines() {
    QStringList out;
    // The loop runs from 0 to EdIzmConstCount − 1, so line i of the result is the constant whose
    // value is i.
    for (int i = 0; i < EdIzmConstCount; ++i) out << edIzmConstLine(i);
    return out;
}

}  // namespace movra
