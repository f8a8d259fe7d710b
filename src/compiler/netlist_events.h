#pragma once
// Events and trends derived from the journal-group (JG) and trend (JT) blocks
// of the netlist. An event-group block carries one event per pin 1..31 (the
// net on the pin); the values of an event are the value texts of the current
// parameter on that net. A trend block names, through CONST components on its
// pins, the parameters it records (pins 1..31) and the event states that start
// it (pins 65..96). The netlist reader runs ResolveJTConsts and FormNetToTrend
// at the end of a read; the assembly runs FormNetToTrend_toPogl once the
// parameter table and the special parameters exist (compiler/netlist_trends.h).
//
// Codes: parameter address = group * 128 + number; event number = (position
// of the block in number order) * 32 + pin - 1; event-state code = event
// number * 256 + value index.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace movra {

// One trend parameter of an event value (packed in the console image).
struct TTrendPrm {
    std::int32_t Gr = 0;
    std::int32_t InGr = 0;
    float Koef = 0.0f;  // always 0.0
    std::int32_t Pos = 0;
    std::uint8_t Flag = 1;
    bool operator==(const TTrendPrm&) const = default;
};

// One value (state) of an event.
struct TREvt {
    QString ValueText;
    std::int32_t Reserved = 0;
    std::int32_t countPrm = 0;
    std::int32_t ValueIndex = 0;
    QString TrendName;
    std::vector<TTrendPrm> MassPrm;
};

// One event: the net on a pin of an event-group block.
struct TEventNet {
    QString EventText;
    QString EventText2;
    QString EventNetName;
    QString Spare1, Spare2, Spare3;
    std::int32_t EventNum = 0;
    std::int32_t CountValue = 0;
    std::uint16_t EventPrmAdr = 0;
    QString TekName;
    // The netlist component of TekName: the parameter is found by it, since
    // an ECO file's renamings give the name to another parameter.
    int TekComp = -1;
    std::vector<TREvt> MassValue;
};

// One event-group block.
struct TGGEventNet {
    QString Name;
    std::int32_t countEvent = 0;
    std::vector<TEventNet> MassGrEvent;
};
using GGEventNet = std::vector<TGGEventNet>;

// The flat form the console image stores.
struct TEventTreeEntry {
    std::uint16_t Pos = 0;
    std::uint8_t Gr = 0;
    std::uint8_t InGr = 0;
    float Koef = 0.0f;
    bool operator==(const TEventTreeEntry&) const = default;
};
struct TEventTree {
    std::uint16_t Code = 0;  // group position * 32 + value index
    std::uint16_t CountPrm = 0;
    std::vector<TEventTreeEntry> Prm;
    bool operator==(const TEventTree&) const = default;
};
struct TGroupEvent {
    std::uint16_t PrmAdr = 0;
    std::uint16_t CountValue = 0;
    std::uint16_t EventNum = 0;
    std::vector<TEventTree> Values;
    bool operator==(const TGroupEvent&) const = default;
};
struct TSumEventNet {
    std::uint16_t Count = 0;
    std::uint16_t EventGroupListAdr = 0;
    std::vector<TGroupEvent> Events;
};

struct EventTables {
    GGEventNet MassGEventNet;
    TSumEventNet SumEventNet;
};
EventTables& eventTables();
void resetEventTables();

// Finds the constants attached to the trend-parameter pins of the JT blocks.
// A constant there whose value is no integer is noted in `faults`.
void ResolveJTConsts(QStringList* faults = nullptr);
// Builds the event tree from the JG and JT blocks. Blocks numbered beyond the
// block count + 1, and second blocks of one number, take no place: they are
// named with the netlist in one error box and the result is false; so is a
// constant on a trend's event pin whose value is no integer. `faults` are
// earlier ones of the same read, reported in the same box.
bool FormNetToTrend(QStringList faults = {});

// The group position of the first event (group by group) numbered eventNum
// with more than valueIndex values, with the event's position; -1 when none.
int FindEventByNumber(int eventNum, int valueIndex, int& eventPos);
// Index of the last parameter named exactly `name`, or -1.
int IndexPrmByName(const QString& name);
// The current parameter an event reads, by its netlist component (by its
// name for an event without one); -1 when none.
int IndexPrmOfEvent(const TEventNet& e);
// The number of value texts of a list parameter (display format 1) with at
// least one text, or -1.
int GetPrmTextCount(int index);
QString GetPrmText(int valueIndex, int index);
// "Группа событий:  " + the text of an event with that number and value.
QString GetEventGroupText(int eventNum, int valueIndex);
// The name of the event whose alarm word is the parameter at `prmAdr`
// (group * 128 + number), as GetEventGroupText names it; "" when no event of
// the netlist has that word.
QString EventNameOfWord(std::uint16_t prmAdr);
// An error box of the netlist read: it carries the main window's caption,
// project included.
void showNetlistError(const QString& text);

}  // namespace movra
