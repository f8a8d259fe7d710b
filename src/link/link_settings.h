#pragma once
// The link settings of the workstation file <exe>.ini: [COM-port] for the
// serial link, [Serv] for the link type, [ServTCP] for Modbus TCP and
// [ServTCPz] for RTU frames over TCP. The built-in defaults come first; the
// file, when it exists, overrides what it holds and parses.
#include <QString>

namespace movra {

// The link settings that neither the link state, the serial link nor the TCP
// link keeps (the servers, their ports and pauses, Adr2B are the TCP link's).
struct LinkSettings {
    int TD2B = 2;  // exchange time-out of the 2B probe
    // Modbus TCP.
    QString Mask;
    bool Yes_BlocTimeCommTCP = false;
    int BlocTimeCommTCP = 180;  // minutes
    // RTU frames over TCP.
    QString MaskZ;
    bool Yes_BlocTimeCommTCPz = false;
    int BlocTimeCommTCPz = 180;
};

// Kept across projects on purpose: the workstation's link settings.
LinkSettings& linkSettings();

QString defaultNetMask();  // "255.255.255.000"

// SetDefaultLinkSettings: the link type, the TCP flags, the probe settings and
// both servers to their built-in values (the serial port keeps its own).
void SetDefaultLinkSettings();

// Reads the four sections of `iniPath` (the workstation file when empty) when
// the file exists; every missing or bad key keeps the rule of its row.
void ReadLinkIni(const QString& iniPath = QString());

// Writes the four sections (the link settings window's "Применить"); false with
// *error when the file could not be written.
bool WriteLinkIni(const QString& iniPath = QString(), QString* error = nullptr);

}  // namespace movra
