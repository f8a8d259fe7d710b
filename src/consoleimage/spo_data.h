#pragma once
// The console software's data: the record PrmSPOZur07 that the build fills
// from the console tables, the parameter table and the project's languages
// (PrepareSPOData), and the two structures of the console image made from
// the project's special parameters and from that record: the
// special-parameter block (WriteSpezPrm) and the data area at the end of the
// console-software block (WriteSPODataArea).
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

#include "consoleimage/pult_stream.h"
#include "consoleimage/spo_refs.h"

namespace movra {

// A drive parameter as the console software names it: ID, group and number
// in group (one byte each).
struct TPrmRefSPO {
    std::int32_t ID = 0;
    std::uint8_t Gr = 0;
    std::uint8_t InGr = 0;
    bool operator==(const TPrmRefSPO&) const = default;
};

struct TDopSpPrm : TPrmRefSPO {
    QString Name;  // code name in the console software
    bool operator==(const TDopSpPrm&) const = default;
};

// A graph or U/f parameter with the index it refers to (a journal column or a
// parameter of TblParam; 0xFFFF none).
struct TPrmGraf : TPrmRefSPO {
    std::uint16_t Index = 0xFFFF;
    bool operator==(const TPrmGraf&) const = default;
};

struct TPlotterSPO {
    TPrmRefSPO Prm;
    TPrmRefSPO Ust;
    bool operator==(const TPlotterSPO&) const = default;
};

struct TPrmStatus : TPrmRefSPO {
    std::int32_t CountRash = 0;
    std::vector<std::uint16_t> CombByte;
    std::vector<std::uint16_t> IndexBit;
    bool operator==(const TPrmStatus&) const = default;
};

// The user TMC protocol: the source and the value parameter of each pair.
struct TProtTMC {
    std::vector<TPrmRefSPO> Ist;
    std::vector<TPrmRefSPO> Value;
    bool operator==(const TProtTMC&) const = default;
};

struct THeadTableSPO : TPrmRefSPO {
    std::int32_t Index = 0;
    std::int32_t ColKind = 0;
    std::int32_t ColSubKind = 0;
    bool operator==(const THeadTableSPO&) const = default;
};

struct TMassTrendSPO {
    std::uint16_t ID = 0;
    std::uint16_t nGr = 0;
    std::uint16_t InGr = 0;
    std::uint16_t Typ = 0;
    std::uint16_t TypIndEvent = 0;
    std::uint16_t MaskFiltr = 0;
    bool operator==(const TMassTrendSPO&) const = default;
};

// The attributes of one parameter of TblParam.
struct TPrmAppend {
    std::int32_t ID = 0;
    std::uint32_t SHORTNAME = 0;
    QString Name;
    std::uint32_t FLGPRM = 0;
    std::uint16_t UNITRAZM = 0;
    std::int16_t LOWLIM = 0;
    std::int16_t HIGHLIM = 0;
    std::int16_t DEFAULTSET = 0;
    bool operator==(const TPrmAppend&) const = default;
};

// One window of a troubleshooting route: its five texts by number in the
// route-window text list of the language sections.
struct TTroublShutWind {
    std::uint32_t NameWind = 0;
    std::uint32_t NameHelp = 0;
    std::uint32_t NameKnYes = 0;
    std::uint32_t NameKnNot = 0;
    std::uint32_t NameKnESC = 0;
    std::uint16_t NomWindYes = 0;
    std::uint16_t NomWindNot = 0;
    std::uint16_t countCharNameWind = 0;
    std::uint16_t countCharHelp = 0;
    std::uint16_t countCharNameKnYes = 0;
    std::uint16_t countCharNameKnNot = 0;
    std::uint16_t countCharNameKnESC = 0;
    std::uint8_t WindEnd = 0;
    std::uint8_t YesKnESC = 0;
    std::uint8_t YesNorm = 0;
    std::uint16_t IndWind = 0;
    std::uint32_t ColorBrush = 0;
    std::uint32_t ColorFont = 0;
    bool operator==(const TTroublShutWind&) const = default;
};
constexpr int kRouteWindowSize = 47;
constexpr int kRouteHeadSize = 7;

struct TTroublShutNarshr {
    std::uint16_t AdrPrm = 0;
    std::uint16_t index = 0;
    std::uint8_t YesMarsh = 0;
    std::uint16_t contWind = 0;
    std::vector<TTroublShutWind> Wind;  // as long as contWind
    bool operator==(const TTroublShutNarshr&) const = default;
};

struct TDefaultASUSPO {
    std::uint16_t CountTek = 0;
    std::vector<std::uint16_t> AdrPrmTek;
    std::uint16_t CountUst = 0;
    std::vector<std::uint16_t> AdrPrmUst;
    bool operator==(const TDefaultASUSPO&) const = default;
};

// The four parameters that set up a user protocol, in the order PrmAdr,
// PrmSpeed, PrmStopByte, PrmEdIzm.
using TProtSetupSPO = std::array<TPrmRefSPO, 4>;

// The console software's data record. The counts and values of the head are
// set by PrepareSPOData; the pointer fields exist only in the image.
struct TPrmSPOZURO07 {
    std::uint32_t SizeDataSPO = 0;
    std::uint16_t CountLangSPO = 0;
    std::uint16_t ReservSPO = 0;
    std::uint16_t CountDopSpPrm = 0;
    std::uint32_t MaskBoolVar = 0;
    std::uint8_t Count_ParLEv = 0;
    std::uint8_t Count_ParPEv = 0;
    std::uint8_t CountFiltr = 0;
    std::uint8_t CountParPlotter = 0;
    std::uint8_t countPrmUF = 0;
    std::uint8_t CountPrmStatus = 0;
    std::uint8_t CountPrmPolzProtASU = 0;
    TProtSetupSPO ProtASU{};
    TProtSetupSPO ProtTMC{};
    std::uint8_t CountPrmPolzProtTMC = 0;
    std::uint16_t Count_HeadTable = 0;
    std::uint32_t CountTrend = 0;
    std::uint32_t CountEventU = 0;

    std::vector<TDopSpPrm> DopSpPrm;
    std::vector<TPrmGraf> MasParLEv;
    std::vector<TPrmGraf> MasParPEv;
    std::vector<std::uint16_t> CheckBoxFiltr;
    std::vector<TPlotterSPO> masParPlotter;
    std::vector<TPrmGraf> MassPrmUF;
    std::vector<TPrmStatus> MassPrmStatus;
    std::vector<TPrmRefSPO> PolzProtASU;
    TProtTMC PolzProtTMC;
    std::vector<THeadTableSPO> HeadTableSPO;
    std::vector<TMassTrendSPO> MassTrend;
    std::vector<TPrmAppend> MassAppend;
    std::vector<TTroublShutNarshr> MassTroubl;
    TDefaultASUSPO DefaultASUSPO;

    bool operator==(const TPrmSPOZURO07&) const = default;
};

// The record of the process; empty at start and whenever a project is opened.
TPrmSPOZURO07& PrmSPOZur07();

// Fills PrmSPOZur07 from the console tables, the parameter table and the
// project's languages, exactly as the tables say: the build refuses before
// it the references that do not reach what they name (SpoReferenceFaults,
// spo_refs.h). A count, group or index that does not fit its field throws
// ConsoleImageError and leaves the record filled up to that point.
void PrepareSPOData();
// Empties the record's lists and the SCADA lists of the console tables (the
// program is closing); the counts stay.
void ClearSPOExtras();

void SetOptionBit(bool ticked, std::uint32_t bit, std::uint32_t& mask);
// Index of the first journal column whose column text contains the text,
// both without leading and trailing blanks and control characters; 0xFFFF
// when none does or the text is blank.
std::uint16_t FindHeadColumn(const QString& text);
// Index of the first parameter of TblParam whose name equals the text, both
// trimmed as above; 0xFFFF when none. In its own namespace: the language
// unit has a look-up of the same name that compares untrimmed names.
namespace spo {
std::uint16_t FindParamByName(const QString& text);
}

// The special-parameter block at `pos` (today always the stream's end): the
// role words of the project's special-parameter record and its work
// addresses, zero-padded to a multiple of 4 from the block's start. True with
// `count` set to the number of words without the padding; false when the
// work-address list is shorter than its count (nothing written, `count` left
// as it was). The target does not change the block.
bool WriteSpezPrm(PultStream& s, qsizetype pos, int target, int& count);

// The console-software block's table of contents (26 bytes in the image of
// the multilingual generator with 32-bit addresses).
struct TSpoBlockHead {
    std::uint16_t CountSection = 0;
    std::uint16_t CountBase = 0;
    std::uint32_t PBase = 0;
    std::uint16_t CountLang = 0;
    std::uint32_t PLangAcronym = 0;
    std::uint16_t YesSectionTrend = 0;
    std::uint32_t PntSectionTrend = 0;
    std::uint16_t YesDataArea = 0;
    std::uint32_t PntAdrPrmVelmar = 0;
    bool operator==(const TSpoBlockHead&) const = default;
};

// The data area of PrmSPOZur07 at byte position S (the stream's end): a head
// of 136 bytes and fourteen sections, each zero-padded to a multiple of 4
// counted from S. Sets the summary's YesDataArea and PntAdrPrmVelmar and
// appends the area's log lines. `limit` is the most bytes the area may take.
// False, with nothing written into the image, when a value does not fit its
// field, a list is shorter than its count or the area outgrows the limit; a
// parameter entry or route that fails is reported by its index, written
// zero-padded to its full size, and the area goes on.
bool WriteSPODataArea(PultStream& s, qsizetype S, int target, qsizetype limit, TSpoBlockHead& summary,
                      QStringList& log);

// Structure offset of a byte position as a 32-bit field: position /
// (2 * target), rounded half to even.
std::uint32_t spoPointer(qsizetype pos, int target);
// A log line of the console-software block: label, decimal, "(0x", at least
// four upper-case hexadecimal digits, ")".
QString spoLogLine(const QString& label, std::uint64_t value);

}  // namespace movra
