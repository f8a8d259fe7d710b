#pragma once

#include <QString>
#include <QStringList>

namespace movra {

// The fixed texts the link writes into the main window's status-bar panels.
// They live in one place so the window can reserve room for the widest of
// each panel (linkPanelTexts) and the code that shows them cannot drift.
namespace link_panel {
inline const QString kDeviceOnline = QStringLiteral(u"Устройство на связи");
inline const QString kNoLink = QStringLiteral(u"Нет связи ");
inline const QString kLost = QStringLiteral(u"Связь с контроллером потеряна!");
inline const QString kLostRestoring =
    QStringLiteral(u"Связь с контроллером потеряна! Ожидайте, идет восстановление соединения");
inline const QString kLinkOn = QStringLiteral(u"Связь с приводом ВКЛ");
inline const QString kLinkOff = QStringLiteral(u"Связь с приводом ВЫКЛ");
inline const QString kNotAnswering = QStringLiteral(u": привод не отвечает");
inline const QString kAnswerWithError = QStringLiteral(u": ответ привода с ошибкой");
inline const QString kSocketOff = QStringLiteral(u"Сокет отключен ");
inline const QString kSocketNotCreated = QStringLiteral(u"Сокет не создан");
inline const QString kSocketConnected = QStringLiteral(u"Сокет подключен ");
inline const QString kDeviceFound = QStringLiteral(u"СУ обнаружено.");
inline const QString kDeviceNotFound = QStringLiteral(u"СУ не обнаружена");
inline const QString kCreatingSocket = QStringLiteral(u"Создание сокета");
// The first letter is a Latin C in the text the users know.
inline const QString kSocketClosed = QStringLiteral(u"Cокет закрыт");
inline const QString kModbusTcp = QStringLiteral("Modbus TCP");
inline const QString kModbusRtuTcp = QStringLiteral("Modbus RTU TCP");
inline QString portUnavailable(const QString& port) {
    return kLinkOn + QStringLiteral(u": порт ") + port + QStringLiteral(u" недоступен");
}
inline QString unansweredInARow(int n) { return kLinkOn + QStringLiteral(u", без ответа подряд: ") + QString::number(n); }
// A TCP link whose drive let n requests in a row time out: not "на связи".
inline QString deviceNotAnswering(int n) {
    return QStringLiteral(u"Устройство не отвечает, без ответа подряд: ") + QString::number(n);
}
// The last of n requests in a row without a good answer got a bad one.
inline QString badAnswerInARow(int n) {
    return kLinkOn + QStringLiteral(u", неверный ответ; без верного ответа подряд: ") + QString::number(n);
}
}  // namespace link_panel

// The texts panel index may show, with a worst case for the variable ones
// (a serial device path, an IPv4 address and port); empty for the panels the
// link does not write.
QStringList linkPanelTexts(int index);

}  // namespace movra
