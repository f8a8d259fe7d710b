#include "link/link_settings.h"

#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "link/link_state.h"
#include "link/serial_link.h"
#include "link/tcp_link.h"
#include "platform/delphi_numerics.h"
#include "platform/ini_file.h"
#include "platform/paths.h"

namespace movra {
namespace {

const QString kMissing = QStringLiteral("?");
const QString kComPort = QStringLiteral("COM-port");
const QString kServ = QStringLiteral("Serv");
const QString kServTcp = QStringLiteral("ServTCP");
const QString kServTcpZ = QStringLiteral("ServTCPz");

QString iniPathOr(const QString& path) { return path.isEmpty() ? exeIniPath() : path; }

}  // namespace

LinkSettings& linkSettings() {
    static LinkSettings s;
    return s;
}

QString defaultNetMask() { return QStringLiteral("255.255.255.000"); }

void SetDefaultLinkSettings() {
    LinkState& ls = linkState();
    ls.TcpLinkUp = 0;
    ls.RtuTcpLinkUp = 0;
    ls.TipProtocolConect = 0;
    ls.Pause_CommTCP = 30;
    ls.Pause_CommTCPz = 30;
    LinkSettings& s = linkSettings();
    s = LinkSettings{};
    s.Mask = defaultNetMask();
    s.MaskZ = defaultNetMask();
    // Both servers are loopback until the file names others: no default dials another host.
    tcpLink().settings.setDefaults();
}

namespace {

// One key of the link sections: its text as written, and how a read value
// (kMissing when the key is absent) is taken over by the row's rule.
struct LinkKey {
    const QString& section;
    const char* key;
    std::function<QString()> text;
    std::function<void(const QString&)> load;
};

// A decimal key; without `fallback` a missing or bad value keeps the setting.
LinkKey intKey(const QString& section, const char* key, std::function<int()> get, std::function<void(int)> set,
               std::optional<int> fallback) {
    return {section, key, [get] { return QString::number(get()); },
            [get, set, fallback](const QString& v) {
                std::int32_t n = 0;
                if (v != kMissing && TryStrToInt(v, n)) set(n);
                else set(fallback ? *fallback : get());
            }};
}

LinkKey textKey(const QString& section, const char* key, QString& field, std::optional<QString> fallback) {
    return {section, key, [&field] { return field; },
            [&field, fallback](const QString& v) {
                if (v != kMissing) field = v;
                else if (fallback) field = *fallback;
            }};
}

// A switch: on only for the text "1".
LinkKey flagKey(const QString& section, const char* key, bool& field) {
    return {section, key, [&field] { return field ? QStringLiteral("1") : QStringLiteral("0"); },
            [&field](const QString& v) { field = v == QStringLiteral("1"); }};
}

// Every key of the four sections, in the order they are written.
std::vector<LinkKey> linkKeys() {
    LinkState& ls = linkState();
    SerialLinkState& sl = serialLink();
    LinkSettings& s = linkSettings();
    TcpLinkSettings& t = tcpLink().settings;
    const QString loopback = QStringLiteral("127.000.000.001");
    return {
        textKey(kComPort, "Num", sl.ComPortName, std::nullopt),
        textKey(kComPort, "Speed", sl.BaudText, std::nullopt),
        // Address 0, the broadcast, which an older "Применить" could store, keeps
        // the drive's address: requests to it are never answered.
        intKey(kComPort, "Addr", [&ls] { return int(ls.DevAddr); },
               [&ls](int v) {
                   if ((v & 0xFF) != 0) ls.DevAddr = std::uint8_t(v & 0xFF);
               },
               std::nullopt),
        intKey(kComPort, "StopBit", [&sl] { return int(sl.StopBits); }, [&sl](int v) { sl.StopBits = v; }, std::nullopt),
        intKey(kComPort, "TD2B", [&s] { return s.TD2B; }, [&s](int v) { s.TD2B = v; }, 2),
        intKey(kComPort, "Adr2B", [&t] { return int(t.Adr2B); }, [&t](int v) { t.Adr2B = v; }, 0),
        // A link type that is no number, or none of the three, is the serial port.
        intKey(kServ, "TipProtocolConect", [&ls] { return int(ls.TipProtocolConect); },
               [&ls](int v) { ls.TipProtocolConect = (v >= 0 && v <= 2) ? v : 0; }, 0),
        intKey(kServTcp, "NomPort", [&t] { return t.NomPort; }, [&t](int v) { t.NomPort = v; }, 502),
        textKey(kServTcp, "Adres", t.Adres, loopback),
        textKey(kServTcp, "Mask", s.Mask, defaultNetMask()),
        flagKey(kServTcp, "Yes_BlocTimeCommTCP", s.Yes_BlocTimeCommTCP),
        intKey(kServTcp, "BlocTimeCommTCP", [&s] { return s.BlocTimeCommTCP; }, [&s](int v) { s.BlocTimeCommTCP = v; },
               180),
        intKey(kServTcp, "Pause_CommTCP", [&ls] { return int(ls.Pause_CommTCP); }, [&ls](int v) { ls.Pause_CommTCP = v; },
               30),
        intKey(kServTcp, "Pause_CommTCP_G", [&t] { return t.Pause_CommTCP_G; }, [&t](int v) { t.Pause_CommTCP_G = v; },
               30),
        intKey(kServTcpZ, "NomPortZ", [&t] { return t.NomPortZ; }, [&t](int v) { t.NomPortZ = v; }, 23),
        textKey(kServTcpZ, "AdresZ", t.AdresZ, loopback),
        textKey(kServTcpZ, "MaskZ", s.MaskZ, defaultNetMask()),
        flagKey(kServTcpZ, "Yes_BlocTimeCommTCPz", s.Yes_BlocTimeCommTCPz),
        intKey(kServTcpZ, "BlocTimeCommTCPz", [&s] { return s.BlocTimeCommTCPz; },
               [&s](int v) { s.BlocTimeCommTCPz = v; }, 180),
        intKey(kServTcpZ, "Pause_CommTCPz", [&ls] { return int(ls.Pause_CommTCPz); },
               [&ls](int v) { ls.Pause_CommTCPz = v; }, 30),
        intKey(kServTcpZ, "Pause_CommTCPz_G", [&t] { return t.Pause_CommTCPz_G; },
               [&t](int v) { t.Pause_CommTCPz_G = v; }, 30),
        intKey(kServTcpZ, "GuardTimeZ", [&t] { return t.GuardTimeZ; },
               [&t](int v) { t.GuardTimeZ = std::clamp(v, 0, 5000); }, 100),
    };
}

}  // namespace

void ReadLinkIni(const QString& iniPath) {
    const QString path = iniPathOr(iniPath);
    if (!QFileInfo::exists(path)) return;
    const IniFile ini(path);
    for (const LinkKey& k : linkKeys()) k.load(ini.readString(k.section, QString::fromLatin1(k.key), kMissing));
}

bool WriteLinkIni(const QString& iniPath, QString* error) {
    IniFile ini(iniPathOr(iniPath));
    for (const LinkKey& k : linkKeys()) ini.writeString(k.section, QString::fromLatin1(k.key), k.text());
    if (ini.save()) return true;
    if (error) *error = ini.errorString();
    return false;
}

}  // namespace movra
