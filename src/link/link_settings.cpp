#include "link/link_settings.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "link/link_state.h"
#include "link/serial_link.h"
#include "link/tcp_link.h"
#include "platform/file_guard.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/strict_field.h"

namespace movra {
namespace {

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
// is taken over. `load` gets the key's text (nullopt when the key is absent)
// and the report; a value it cannot take is damage and leaves the setting.
struct LinkKey {
    const QString& section;
    const char* key;
    std::function<QString()> text;
    std::function<void(const std::optional<QString>&, StrictIni&)> load;
};

// A decimal key of the values the window can set; a missing key keeps the
// setting, or takes `fallback`.
LinkKey intKey(const QString& section, const char* key, FieldRange range, std::function<int()> get,
               std::function<void(int)> set, std::optional<int> fallback) {
    return {section, key, [get] { return QString::number(get()); },
            [&section, key, range, get, set, fallback](const std::optional<QString>& v, StrictIni& ini) {
                if (!v) {
                    if (fallback) set(*fallback);
                    return;
                }
                std::int64_t n = 0;
                if (ini.report().read(StrictIni::place(section, QString::fromLatin1(key)), *v, range, n)) set(int(n));
            }};
}

LinkKey textKey(const QString& section, const char* key, QString& field, std::optional<QString> fallback) {
    return {section, key, [&field] { return field; },
            [&field, fallback](const std::optional<QString>& v, StrictIni&) {
                if (v) field = *v;
                else if (fallback) field = *fallback;
            }};
}

// The serial speed in baud, a positive whole number. A text that is none is
// damage: the setting takes the file's text itself, on which no port opens
// (never a guessed speed), the window shows "?" and "Применить" keeps the text
// until a speed is chosen. A missing key keeps the setting.
constexpr FieldRange kBaud{1, 0x7FFFFFFF};
LinkKey speedKey(const QString& section, QString& field) {
    return {section, "Speed", [&field] { return field; },
            [&section, &field](const std::optional<QString>& v, StrictIni& ini) {
                if (!v) return;
                std::int64_t n = 0;
                ini.report().read(StrictIni::place(section, QStringLiteral("Speed")), *v, kBaud, n);
                field = *v;
            }};
}

// A switch: "1" on, "0" off; missing is off.
LinkKey flagKey(const QString& section, const char* key, bool& field) {
    return {section, key, [&field] { return field ? QStringLiteral("1") : QStringLiteral("0"); },
            [&section, key, &field](const std::optional<QString>& v, StrictIni& ini) {
                if (!v) {
                    field = false;
                    return;
                }
                std::int64_t n = 0;
                if (ini.report().read(StrictIni::place(section, QString::fromLatin1(key)), *v, kFieldBool, n))
                    field = n != 0;
            }};
}

// The values the link settings window offers (and the protocol needs).
constexpr FieldRange kUnitAddress{0, 247};  // 0, the broadcast, keeps the drive's address
constexpr FieldRange kStopBits{0, 2};       // 1 is one and a half
constexpr FieldRange kTd2b{2, 2000};
constexpr FieldRange kLinkType{0, 2};
constexpr FieldRange kTcpPort{1, 65535};
constexpr FieldRange kAnswerTimeout{1, 40};
constexpr FieldRange kRequestPause{1, 100};
constexpr FieldRange kBlockTime{1, 180};
constexpr FieldRange kGuardTime{0, 5000};

// Every key of the four sections, in the order they are written.
std::vector<LinkKey> linkKeys() {
    LinkState& ls = linkState();
    SerialLinkState& sl = serialLink();
    LinkSettings& s = linkSettings();
    TcpLinkSettings& t = tcpLink().settings;
    const QString loopback = QStringLiteral("127.000.000.001");
    return {
        textKey(kComPort, "Num", sl.ComPortName, std::nullopt),
        speedKey(kComPort, sl.BaudText),
        // Address 0, the broadcast, which an older "Применить" could store, keeps
        // the drive's address: requests to it are never answered.
        intKey(kComPort, "Addr", kUnitAddress, [&ls] { return int(ls.ConfiguredDevAddr); },
               [&ls](int v) {
                   if (v == 0) return;
                   ls.ConfiguredDevAddr = std::uint8_t(v);
                   ls.DevAddr = std::uint8_t(v);
               },
               std::nullopt),
        intKey(kComPort, "StopBit", kStopBits, [&sl] { return int(sl.StopBits); }, [&sl](int v) { sl.StopBits = v; },
               std::nullopt),
        intKey(kComPort, "TD2B", kTd2b, [&s] { return s.TD2B; }, [&s](int v) { s.TD2B = v; }, 2),
        intKey(kComPort, "Adr2B", kUnitAddress, [&t] { return int(t.Adr2B); }, [&t](int v) { t.Adr2B = v; }, 0),
        intKey(kServ, "TipProtocolConect", kLinkType, [&ls] { return int(ls.TipProtocolConect); },
               [&ls](int v) { ls.TipProtocolConect = v; }, 0),
        intKey(kServTcp, "NomPort", kTcpPort, [&t] { return t.NomPort; }, [&t](int v) { t.NomPort = v; }, 502),
        textKey(kServTcp, "Adres", t.Adres, loopback),
        textKey(kServTcp, "Mask", s.Mask, defaultNetMask()),
        flagKey(kServTcp, "Yes_BlocTimeCommTCP", s.Yes_BlocTimeCommTCP),
        intKey(kServTcp, "BlocTimeCommTCP", kBlockTime, [&s] { return s.BlocTimeCommTCP; },
               [&s](int v) { s.BlocTimeCommTCP = v; }, 180),
        intKey(kServTcp, "Pause_CommTCP", kAnswerTimeout, [&ls] { return int(ls.Pause_CommTCP); },
               [&ls](int v) { ls.Pause_CommTCP = v; }, 30),
        intKey(kServTcp, "Pause_CommTCP_G", kRequestPause, [&t] { return t.Pause_CommTCP_G; },
               [&t](int v) { t.Pause_CommTCP_G = v; }, 30),
        intKey(kServTcpZ, "NomPortZ", kTcpPort, [&t] { return t.NomPortZ; }, [&t](int v) { t.NomPortZ = v; }, 23),
        textKey(kServTcpZ, "AdresZ", t.AdresZ, loopback),
        textKey(kServTcpZ, "MaskZ", s.MaskZ, defaultNetMask()),
        flagKey(kServTcpZ, "Yes_BlocTimeCommTCPz", s.Yes_BlocTimeCommTCPz),
        intKey(kServTcpZ, "BlocTimeCommTCPz", kBlockTime, [&s] { return s.BlocTimeCommTCPz; },
               [&s](int v) { s.BlocTimeCommTCPz = v; }, 180),
        intKey(kServTcpZ, "Pause_CommTCPz", kAnswerTimeout, [&ls] { return int(ls.Pause_CommTCPz); },
               [&ls](int v) { ls.Pause_CommTCPz = v; }, 30),
        intKey(kServTcpZ, "Pause_CommTCPz_G", kRequestPause, [&t] { return t.Pause_CommTCPz_G; },
               [&t](int v) { t.Pause_CommTCPz_G = v; }, 30),
        intKey(kServTcpZ, "GuardTimeZ", kGuardTime, [&t] { return t.GuardTimeZ; }, [&t](int v) { t.GuardTimeZ = v; },
               100),
    };
}

// A key whose value the read could not take: the text the setting had
// instead. Until the setting is changed, "Применить" leaves the file's text.
struct UnloadedKey {
    QString section;
    QString key;
    QString substitute;
};

struct LinkIniRead {
    QString path;
    FieldReport damage;
    std::vector<UnloadedKey> unloaded;
    // The file as read (or as last written): "Применить" writes the settings
    // that differ from it, into the file as it is then, so a key another
    // program changed since, and nobody changed here, keeps its value.
    std::optional<IniFile> ini;
    // Each key's setting as it was when the file was read or last written
    // ("section/key" to its text): a setting still at it was not changed
    // here, whatever the file says now.
    QHash<QString, QString> agreed;
};

QString agreedKey(const QString& section, const QString& key) { return section + QLatin1Char('/') + key; }

// A key the read could not take agrees with nothing: a value chosen for it is written.
void noteAgreed(LinkIniRead& last) {
    last.agreed.clear();
    for (const LinkKey& k : linkKeys()) {
        const QString key = QString::fromLatin1(k.key);
        if (std::none_of(last.unloaded.cbegin(), last.unloaded.cend(),
                         [&](const UnloadedKey& u) { return u.section == k.section && u.key == key; }))
            last.agreed.insert(agreedKey(k.section, key), k.text());
    }
}

LinkIniRead& lastRead() {
    static LinkIniRead r;
    return r;
}

}  // namespace

bool ReadLinkIni(const QString& iniPath) {
    const QString path = iniPathOr(iniPath);
    LinkIniRead& last = lastRead();
    last = LinkIniRead{};
    last.path = path;
    last.damage.setFile(path);
    if (!QFileInfo::exists(path)) return true;
    const IniFile& ini = last.ini.emplace(path);
    ini.noteLoaded();
    if (!ini.foreignEncoding().isEmpty()) {
        // Nothing of it is taken, and "Применить" does not write over it.
        last.damage.invalid(QString(), ini.foreignEncoding(), foreignEncodingMessage(path, ini.foreignEncoding()));
        return false;
    }
    StrictIni strict(ini, last.damage);
    // Lines before the first section: nobody reads them, a key typed there
    // is lost.
    noteIniPreambleDamage(ini, last.damage);
    // A key given twice with other values (or a section given again with
    // others): which one the user meant is not known. It is named, and such
    // a key is not taken: the setting keeps its value and "Применить" leaves
    // its lines as they are.
    QList<IniFile::Repeat> repeats;
    QStringList sections;
    for (const LinkKey& k : linkKeys())
        if (!sections.contains(k.section, Qt::CaseInsensitive)) {
            sections << k.section;
            noteIniShapeDamage(ini, k.section, last.damage);
            repeats << ini.repeats(k.section);
        }
    for (const LinkKey& k : linkKeys()) {
        const QString key = QString::fromLatin1(k.key);
        const bool givenAgain = std::any_of(repeats.cbegin(), repeats.cend(), [&](const IniFile::Repeat& r) {
            return r.section.compare(k.section, Qt::CaseInsensitive) == 0 && r.key.compare(key, Qt::CaseInsensitive) == 0;
        });
        if (givenAgain) {
            last.unloaded.push_back({k.section, key, k.text()});
            continue;
        }
        std::optional<QString> v;
        if (ini.valueExists(k.section, key)) v = ini.readString(k.section, key, QString());
        const std::size_t before = last.damage.size();
        k.load(v, strict);
        if (last.damage.size() != before) last.unloaded.push_back({k.section, key, k.text()});
    }
    noteAgreed(last);
    return last.damage.clean();
}

const FieldReport& linkIniDamage() { return lastRead().damage; }

void linkIniValueChosen(const QString& key) {
    auto& unloaded = lastRead().unloaded;
    unloaded.erase(std::remove_if(unloaded.begin(), unloaded.end(), [&](const UnloadedKey& u) { return u.key == key; }),
                   unloaded.end());
}

QStringList linkIniUnreadKeys() {
    QStringList keys;
    const LinkIniRead& last = lastRead();
    for (const LinkKey& k : linkKeys()) {
        const QString key = QString::fromLatin1(k.key);
        const auto it = std::find_if(last.unloaded.begin(), last.unloaded.end(), [&](const UnloadedKey& u) {
            return u.section == k.section && u.key == key;
        });
        if (it != last.unloaded.end() && it->substitute == k.text()) keys << key;
    }
    return keys;
}

namespace {

// Whether the file's text and the setting's mean the same value.
bool sameLinkValue(const QString& key, const QString& onDisk, const QString& text) {
    if (onDisk.trimmed() == text) return true;
    if (key == QStringLiteral("Adres") || key == QStringLiteral("AdresZ")) {
        QString a = onDisk, b = text;
        NormaliseIPv4(a);
        NormaliseIPv4(b);
        return a == b;
    }
    return false;
}

}  // namespace

bool WriteLinkIni(const QString& iniPath, QString* error) {
    const QString path = iniPathOr(iniPath);
    LinkIniRead& last = lastRead();
    const bool sameFile = fileGuardKey(last.path) == fileGuardKey(path);
    // Compared with the file as read, not as it is now: a setting the
    // window did not change is no change of this program's.
    IniFile ini = sameFile && last.ini ? *last.ini : IniFile(path);
    for (const LinkKey& k : linkKeys()) {
        const QString key = QString::fromLatin1(k.key);
        const QString text = k.text();
        // A value the read could not take stays as the file has it, unless the
        // setting was changed since.
        const auto unloaded = std::find_if(last.unloaded.begin(), last.unloaded.end(), [&](const UnloadedKey& u) {
            return u.section == k.section && u.key == key;
        });
        if (sameFile && unloaded != last.unloaded.end() && unloaded->substitute == text) continue;
        // A key given twice with other values holds no one value: the one
        // chosen is written on every line, the first line's value included.
        const QList<IniFile::Repeat> repeats = ini.repeats(k.section);
        const bool split = std::any_of(repeats.begin(), repeats.end(), [&](const IniFile::Repeat& r) {
            return !r.key.isEmpty() && r.key.compare(key, Qt::CaseInsensitive) == 0;
        });
        // A setting not changed here since the read is not written over
        // what another program may have put there since; one the file lacks
        // stays absent (its default is no change of the user's).
        if (const auto agreed = last.agreed.constFind(agreedKey(k.section, key));
            !split && sameFile && last.ini && agreed != last.agreed.constEnd() && sameLinkValue(key, *agreed, text))
            continue;
        // A value the file already holds, in its own spelling, stays as it is
        // written there ("127.000.000.001" is the address 127.0.0.1).
        if (const std::optional<QString> onDisk = ini.value(k.section, key);
            !split && onDisk && sameLinkValue(key, *onDisk, text))
            continue;
        // A key given twice reads back as damage unless every line of it
        // takes the value chosen.
        ini.writeStringEveryLine(k.section, key, text);
    }
    if (ini.save()) {
        if (sameFile) {
            last.ini = std::move(ini);
            noteAgreed(last);
        }
        return true;
    }
    if (error) *error = ini.errorString();
    return false;
}

}  // namespace movra
