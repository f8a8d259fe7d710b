#include "link/link_settings.h"

#include <QFileInfo>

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

// A decimal key: `fallback` when it is missing or does not parse.
int readInt(const IniFile& ini, const QString& section, const QString& key, int fallback) {
    const QString v = ini.readString(section, key, kMissing);
    std::int32_t n = 0;
    if (v == kMissing || !TryStrToInt(v, n)) return fallback;
    return n;
}

// A text key: `fallback` when it is missing.
QString readText(const IniFile& ini, const QString& section, const QString& key, const QString& fallback) {
    const QString v = ini.readString(section, key, kMissing);
    return v == kMissing ? fallback : v;
}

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

void ReadLinkIni(const QString& iniPath) {
    const QString path = iniPathOr(iniPath);
    if (!QFileInfo::exists(path)) return;
    const IniFile ini(path);
    LinkState& ls = linkState();
    SerialLinkState& sl = serialLink();
    LinkSettings& s = linkSettings();
    TcpLinkSettings& t = tcpLink().settings;

    sl.ComPortName = readText(ini, kComPort, QStringLiteral("Num"), sl.ComPortName);
    sl.BaudText = readText(ini, kComPort, QStringLiteral("Speed"), sl.BaudText);
    ls.DevAddr = std::uint8_t(readInt(ini, kComPort, QStringLiteral("Addr"), ls.DevAddr) & 0xFF);
    sl.StopBits = readInt(ini, kComPort, QStringLiteral("StopBit"), sl.StopBits);
    s.TD2B = readInt(ini, kComPort, QStringLiteral("TD2B"), 2);
    t.Adr2B = readInt(ini, kComPort, QStringLiteral("Adr2B"), 0);

    // A link type that is no number, or none of the three, is the serial port.
    const int type = readInt(ini, kServ, QStringLiteral("TipProtocolConect"), 0);
    ls.TipProtocolConect = (type >= 0 && type <= 2) ? type : 0;

    t.NomPort = readInt(ini, kServTcp, QStringLiteral("NomPort"), 502);
    t.Adres = readText(ini, kServTcp, QStringLiteral("Adres"), QStringLiteral("127.000.000.001"));
    s.Mask = readText(ini, kServTcp, QStringLiteral("Mask"), defaultNetMask());
    s.Yes_BlocTimeCommTCP = ini.readString(kServTcp, QStringLiteral("Yes_BlocTimeCommTCP"), kMissing) == QStringLiteral("1");
    ls.Pause_CommTCP = readInt(ini, kServTcp, QStringLiteral("Pause_CommTCP"), 30);
    t.Pause_CommTCP_G = readInt(ini, kServTcp, QStringLiteral("Pause_CommTCP_G"), 30);
    s.BlocTimeCommTCP = readInt(ini, kServTcp, QStringLiteral("BlocTimeCommTCP"), 180);

    t.NomPortZ = readInt(ini, kServTcpZ, QStringLiteral("NomPortZ"), 23);
    t.AdresZ = readText(ini, kServTcpZ, QStringLiteral("AdresZ"), QStringLiteral("127.000.000.001"));
    s.MaskZ = readText(ini, kServTcpZ, QStringLiteral("MaskZ"), defaultNetMask());
    s.Yes_BlocTimeCommTCPz =
        ini.readString(kServTcpZ, QStringLiteral("Yes_BlocTimeCommTCPz"), kMissing) == QStringLiteral("1");
    ls.Pause_CommTCPz = readInt(ini, kServTcpZ, QStringLiteral("Pause_CommTCPz"), 30);
    t.Pause_CommTCPz_G = readInt(ini, kServTcpZ, QStringLiteral("Pause_CommTCPz_G"), 30);
    s.BlocTimeCommTCPz = readInt(ini, kServTcpZ, QStringLiteral("BlocTimeCommTCPz"), 180);
}

bool WriteLinkIni(const QString& iniPath, QString* error) {
    IniFile ini(iniPathOr(iniPath));
    const LinkState& ls = linkState();
    const SerialLinkState& sl = serialLink();
    const LinkSettings& s = linkSettings();
    const TcpLinkSettings& t = tcpLink().settings;
    const auto num = [&](const QString& sec, const char* key, int v) {
        ini.writeString(sec, QString::fromLatin1(key), QString::number(v));
    };
    const auto text = [&](const QString& sec, const char* key, const QString& v) {
        ini.writeString(sec, QString::fromLatin1(key), v);
    };
    text(kComPort, "Num", sl.ComPortName);
    text(kComPort, "Speed", sl.BaudText);
    num(kComPort, "Addr", ls.DevAddr);
    num(kComPort, "StopBit", sl.StopBits);
    num(kComPort, "TD2B", s.TD2B);
    num(kComPort, "Adr2B", t.Adr2B);
    num(kServ, "TipProtocolConect", ls.TipProtocolConect);
    num(kServTcp, "NomPort", t.NomPort);
    text(kServTcp, "Adres", t.Adres);
    text(kServTcp, "Mask", s.Mask);
    num(kServTcp, "Yes_BlocTimeCommTCP", s.Yes_BlocTimeCommTCP ? 1 : 0);
    num(kServTcp, "BlocTimeCommTCP", s.BlocTimeCommTCP);
    num(kServTcp, "Pause_CommTCP", ls.Pause_CommTCP);
    num(kServTcp, "Pause_CommTCP_G", t.Pause_CommTCP_G);
    num(kServTcpZ, "NomPortZ", t.NomPortZ);
    text(kServTcpZ, "AdresZ", t.AdresZ);
    text(kServTcpZ, "MaskZ", s.MaskZ);
    num(kServTcpZ, "Yes_BlocTimeCommTCPz", s.Yes_BlocTimeCommTCPz ? 1 : 0);
    num(kServTcpZ, "BlocTimeCommTCPz", s.BlocTimeCommTCPz);
    num(kServTcpZ, "Pause_CommTCPz", ls.Pause_CommTCPz);
    num(kServTcpZ, "Pause_CommTCPz_G", t.Pause_CommTCPz_G);
    if (ini.save()) return true;
    if (error) *error = ini.errorString();
    return false;
}

}  // namespace movra
