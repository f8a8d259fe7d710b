#pragma once
// The link settings of the workstation file <exe>.ini: [COM-port] for the
// serial link, [Serv] for the link type, [ServTCP] for Modbus TCP and
// [ServTCPz] for RTU frames over TCP. The built-in defaults come first; the
// file, when it exists, overrides what it holds and parses.
#include <QString>

#include "platform/strict_field.h"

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
// the file exists; a missing key keeps the rule of its row. A value that is
// not a number, or past what the window can set, is damage: the setting keeps
// its value and the damage is in linkIniDamage(). False when there was any.
bool ReadLinkIni(const QString& iniPath = QString());
// What the last ReadLinkIni could not take (file, key, value).
const FieldReport& linkIniDamage();
// The keys the last read could not take whose settings still hold the
// substitute (unchanged since): a window marks them as not read.
QStringList linkIniUnreadKeys();
// The window chose a value for an unread key: the next write writes it, even
// when it equals the substitute the setting held.
void linkIniValueChosen(const QString& key);

// Writes the four sections (the link settings window's "Применить"); a key
// whose value the last read could not take keeps the file's text while its
// setting is unchanged. False with *error when the file could not be written.
bool WriteLinkIni(const QString& iniPath = QString(), QString* error = nullptr);

}  // namespace movra
