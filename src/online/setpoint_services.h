#pragma once
// What the setpoint tools call of the drive link beyond the setpoint reader and
// writer: the power-and-unit reader (0x67), the start-and-read sequence, the
// Ethernet check and the concurrent-polling check.
namespace movra {

bool ustStartReadVariableParams(int periodMs);
void ustStopReadVariableParams();
bool ustVariableParamsReaderRunning();
// StartMicroProgAndRead: after a complete base table the live bases
// (BaseSpoValue) and the setpoints' image values (ValFile) follow the drive.
// False only when the Ethernet check refuses.
bool ustStartMicroProgAndRead(bool checkEthernet);
bool ustCheckEthernet();
void ustCheckConcurrentPolling();

}  // namespace movra
