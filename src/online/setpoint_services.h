#pragma once
// What the setpoint tools call of the drive link beyond the setpoint reader and
// writer: the power-and-unit reader (0x67), the start-and-read sequence, the
// Ethernet check and the concurrent-polling check.
namespace movra {

bool ustStartReadVariableParams(int periodMs);
void ustStopReadVariableParams();
bool ustVariableParamsReaderRunning();
// StartMicroProgAndRead; then the setpoints' image values (ValFile) and the
// live bases of the value formatter take what the base reader computed.
bool ustStartMicroProgAndRead(bool checkEthernet);
bool ustCheckEthernet();
void ustCheckConcurrentPolling();

}  // namespace movra
