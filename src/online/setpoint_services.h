#pragma once
// What the setpoint tools need of the drive link beyond the setpoint reader and
// writer: the power-and-unit reader (0x67), the start-and-read sequence, the
// Ethernet check and the concurrent-polling check. The units that own them
// install their entries; an entry left empty falls back as noted.
#include <functional>

namespace movra {

struct SetpointServices {
    // StartReadVariableParams(period, 0 = once): false when refused. Missing: false.
    std::function<bool(int periodMs)> StartReadVariableParams;
    // Asks a running power-and-unit reader to stop. Missing: nothing.
    std::function<void()> StopReadVariableParams;
    // ThreadReadVariableParams is set. Missing: false.
    std::function<bool()> VariableParamsReaderRunning;
    // StartMicroProgAndRead(with the Ethernet check): setpoints, base table and
    // units read again, the main thread waiting. Missing: the setpoints are read
    // once and the setpoints' image values follow them.
    std::function<bool(bool checkEthernet)> StartMicroProgAndRead;
    // CheckEthernet. Missing: the rule on the link state (a TCP link type
    // without its link up shows "Нет соединения по Ethernet!!").
    std::function<bool()> CheckEthernet;
    // CheckConcurrentPolling. Missing: nothing.
    std::function<void()> CheckConcurrentPolling;
};

SetpointServices& setpointServices();
void resetSetpointServices();

// The calls through the entries, with their fallbacks.
bool ustStartReadVariableParams(int periodMs);
void ustStopReadVariableParams();
bool ustVariableParamsReaderRunning();
bool ustStartMicroProgAndRead(bool checkEthernet);
bool ustCheckEthernet();
void ustCheckConcurrentPolling();

}  // namespace movra
