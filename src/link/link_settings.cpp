#include "link/link_settings.h"

#include <QFileInfo>
#include <QStringList>

#include "link/link_state.h"
#include "link/serial_link.h"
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

QString NormaliseIPv4(const QString& address) {
    const QString t = address.trimmed();
    if (t.count(QLatin1Char('.')) < 3) return address;
    const int d1 = t.indexOf(QLatin1Char('.'));
    const int d2 = t.indexOf(QLatin1Char('.'), d1 + 1);
    const int d3 = t.indexOf(QLatin1Char('.'), d2 + 1);
    const QString parts[4] = {t.left(d1), t.mid(d1 + 1, d2 - d1 - 1), t.mid(d2 + 1, d3 - d2 - 1), t.mid(d3 + 1)};
    QStringList out;
    for (QString p : parts) {
        while (p.size() > 1 && p.startsWith(QLatin1Char('0'))) p.remove(0, 1);
        out << p;
    }
    return out.join(QLatin1Char('.'));
}

QString defaultServerAddress() { return QStringLiteral("127.0.0.1"); }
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
    s.Adres = defaultServerAddress();
    s.AdresZ = defaultServerAddress();
    s.Mask = defaultNetMask();
    s.MaskZ = defaultNetMask();
}

void ReadLinkIni(const QString& iniPath) {
    const QString path = iniPathOr(iniPath);
    if (!QFileInfo::exists(path)) return;
    const IniFile ini(path);
    LinkState& ls = linkState();
    SerialLinkState& sl = serialLink();
    LinkSettings& s = linkSettings();

    sl.ComPortName = readText(ini, kComPort, QStringLiteral("Num"), sl.ComPortName);
    sl.BaudText = readText(ini, kComPort, QStringLiteral("Speed"), sl.BaudText);
    ls.DevAddr = std::uint8_t(readInt(ini, kComPort, QStringLiteral("Addr"), ls.DevAddr) & 0xFF);
    sl.StopBits = readInt(ini, kComPort, QStringLiteral("StopBit"), sl.StopBits);
    s.TD2B = readInt(ini, kComPort, QStringLiteral("TD2B"), 2);
    s.Adr2B = readInt(ini, kComPort, QStringLiteral("Adr2B"), 0);

    // A link type that is no number, or none of the three, is the serial port.
    const int type = readInt(ini, kServ, QStringLiteral("TipProtocolConect"), 0);
    ls.TipProtocolConect = (type >= 0 && type <= 2) ? type : 0;

    s.NomPort = readInt(ini, kServTcp, QStringLiteral("NomPort"), 502);
    s.Adres = readText(ini, kServTcp, QStringLiteral("Adres"), defaultServerAddress());
    s.Mask = readText(ini, kServTcp, QStringLiteral("Mask"), defaultNetMask());
    s.Yes_BlocTimeCommTCP = ini.readString(kServTcp, QStringLiteral("Yes_BlocTimeCommTCP"), kMissing) == QStringLiteral("1");
    ls.Pause_CommTCP = readInt(ini, kServTcp, QStringLiteral("Pause_CommTCP"), 30);
    s.Pause_CommTCP_G = readInt(ini, kServTcp, QStringLiteral("Pause_CommTCP_G"), 30);
    s.BlocTimeCommTCP = readInt(ini, kServTcp, QStringLiteral("BlocTimeCommTCP"), 180);

    s.NomPortZ = readInt(ini, kServTcpZ, QStringLiteral("NomPortZ"), 23);
    s.AdresZ = readText(ini, kServTcpZ, QStringLiteral("AdresZ"), defaultServerAddress());
    s.MaskZ = readText(ini, kServTcpZ, QStringLiteral("MaskZ"), defaultNetMask());
    s.Yes_BlocTimeCommTCPz =
        ini.readString(kServTcpZ, QStringLiteral("Yes_BlocTimeCommTCPz"), kMissing) == QStringLiteral("1");
    ls.Pause_CommTCPz = readInt(ini, kServTcpZ, QStringLiteral("Pause_CommTCPz"), 30);
    s.Pause_CommTCPz_G = readInt(ini, kServTcpZ, QStringLiteral("Pause_CommTCPz_G"), 30);
    s.BlocTimeCommTCPz = readInt(ini, kServTcpZ, QStringLiteral("BlocTimeCommTCPz"), 180);
}

bool WriteLinkIni(const QString& iniPath, QString* error) {
    IniFile ini(iniPathOr(iniPath));
    const LinkState& ls = linkState();
    const SerialLinkState& sl = serialLink();
    const LinkSettings& s = linkSettings();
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
    num(kComPort, "Adr2B", s.Adr2B);
    num(kServ, "TipProtocolConect", ls.TipProtocolConect);
    num(kServTcp, "NomPort", s.NomPort);
    text(kServTcp, "Adres", s.Adres);
    text(kServTcp, "Mask", s.Mask);
    num(kServTcp, "Yes_BlocTimeCommTCP", s.Yes_BlocTimeCommTCP ? 1 : 0);
    num(kServTcp, "BlocTimeCommTCP", s.BlocTimeCommTCP);
    num(kServTcp, "Pause_CommTCP", ls.Pause_CommTCP);
    num(kServTcp, "Pause_CommTCP_G", s.Pause_CommTCP_G);
    num(kServTcpZ, "NomPortZ", s.NomPortZ);
    text(kServTcpZ, "AdresZ", s.AdresZ);
    text(kServTcpZ, "MaskZ", s.MaskZ);
    num(kServTcpZ, "Yes_BlocTimeCommTCPz", s.Yes_BlocTimeCommTCPz ? 1 : 0);
    num(kServTcpZ, "BlocTimeCommTCPz", s.BlocTimeCommTCPz);
    num(kServTcpZ, "Pause_CommTCPz", ls.Pause_CommTCPz);
    num(kServTcpZ, "Pause_CommTCPz_G", s.Pause_CommTCPz_G);
    if (ini.save()) return true;
    if (error) *error = ini.errorString();
    return false;
}

}  // namespace movra
