#include "link/coil_test.h"

#include <QFileInfo>

#include "link/drive_frames.h"
#include "link/link_state.h"
#include "link/request_pool.h"
#include "platform/ini_file.h"

namespace movra {

namespace {

const QString kSection = QStringLiteral("NumBits");

QString editKey(int i) { return QStringLiteral("Edit") + QString::number(i + 1); }

}  // namespace

bool SendWriteCoil(std::uint16_t coil, std::uint16_t value) {
    const DriveRequest req = writeCoilRequest(linkState().DevAddr, coil, value);
    const LinkRow row = linkRow();
    QueueRequest(nullptr, req.txLen, req.rxExpected, req.bytes(), req.exactLen, req.acceptErr, row.timeoutMs,
                 row.addCRC);
    return true;
}

void SendWriteRegister(std::uint16_t reg, std::uint16_t value) {
    const DriveRequest req = writeRegisterRequest(kBridgeUnit, reg, value);
    const LinkRow row = linkRow(true);
    QueueRequest(nullptr, req.txLen, req.rxExpected, req.bytes(), req.exactLen, req.acceptErr, row.timeoutMs,
                 row.addCRC);
}

bool parseCoilText(const QString& text, std::uint16_t* coil) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 4) return false;
    bool ok = false;
    const uint v = t.toUInt(&ok, 16);
    if (!ok) return false;
    *coil = static_cast<std::uint16_t>(v);
    return true;
}

CoilTexts readNumBits(const QString& iniPath) {
    CoilTexts out;
    const bool exists = QFileInfo::exists(iniPath);
    const IniFile ini = exists ? IniFile(iniPath) : IniFile();
    for (int i = 0; i < kCoilEdits; ++i)
        out[static_cast<std::size_t>(i)] = QString::number(exists ? ini.readInteger(kSection, editKey(i), i) : i);
    return out;
}

bool writeNumBits(const QString& iniPath, const CoilTexts& texts, QString* error) {
    if (!QFileInfo::exists(iniPath)) return false;
    IniFile ini(iniPath);
    const CoilTexts old = readNumBits(iniPath);
    ini.eraseSection(kSection);
    for (int i = 0; i < kCoilEdits; ++i) {
        bool ok = false;
        int v = texts[static_cast<std::size_t>(i)].trimmed().toInt(&ok, 10);
        if (!ok) v = old[static_cast<std::size_t>(i)].toInt();
        ini.writeInteger(kSection, editKey(i), v);
    }
    if (ini.save()) return true;
    if (error) *error = ini.errorString();
    return false;
}

}  // namespace movra
