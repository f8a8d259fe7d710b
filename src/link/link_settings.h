#pragma once
// The link settings of the workstation file <exe>.ini: [COM-port] for the
// serial link, [Serv] for the link type, [ServTCP] for Modbus TCP and
// [ServTCPz] for RTU frames over TCP. The built-in defaults come first; the
// file, when it exists, overrides what it holds and parses.
#include <QString>

namespace movra {

// The settings of the TCP links and of the identification probes that are not
// kept by the link state or the serial link.
struct LinkSettings {
    int TD2B = 2;   // exchange time-out of the 2B probe
    int Adr2B = 1;  // address of the 2B probe
    // Modbus TCP.
    int NomPort = 502;
    QString Adres;  // built-in default: loopback, so no default dials another host
    QString Mask;
    bool Yes_BlocTimeCommTCP = false;
    int BlocTimeCommTCP = 180;   // minutes
    int Pause_CommTCP_G = 30;    // ms between requests
    // RTU frames over TCP.
    int NomPortZ = 23;
    QString AdresZ;
    QString MaskZ;
    bool Yes_BlocTimeCommTCPz = false;
    int BlocTimeCommTCPz = 180;
    int Pause_CommTCPz_G = 30;
};

LinkSettings& linkSettings();

// NormaliseIPv4: with three dots or more, the four parts without leading
// zeros ("192.168.001.010" -> "192.168.1.10"), trimmed; otherwise unchanged.
QString NormaliseIPv4(const QString& address);

// The built-in server address of both TCP links.
QString defaultServerAddress();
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
