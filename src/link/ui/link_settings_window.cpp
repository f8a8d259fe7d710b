#include "link/ui/link_settings_window.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QHostInfo>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPortInfo>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/ui/window_snapshot.h"
#include "core/ui/damage_label.h"
#include "core/ui/dialog_buttons.h"
#include "core/ui/main_window.h"
#include "link/link_control.h"
#include "link/link_settings.h"
#include "link/link_state.h"
#include "link/serial_link.h"
#include "link/tcp_link.h"
#include "platform/dialogs.h"
#include "platform/strict_field.h"

namespace movra {
namespace {

const QStringList kSpeeds = {QStringLiteral("9600"),   QStringLiteral("19200"),  QStringLiteral("38400"),
                             QStringLiteral("57600"),  QStringLiteral("115200"), QStringLiteral("230400"),
                             QStringLiteral("250000"), QStringLiteral("460800"), QStringLiteral("921600")};

// The field takes 1..40 seconds (30 by default): the label says so.
const QString kTimeoutLabel = QStringLiteral(u"Максимальное время ожидание ответа (1-40сек)");
const QString kPauseLabel = QStringLiteral(u"Максимальная пауза между запросами (1-100мсек)");

// A field of whole numbers lo..hi that, left with no number, comes back to
// `fallback`. "Применить" takes its value.
QLineEdit* numberField(QWidget* parent, int lo, int hi, int fallback) {
    auto* e = new QLineEdit(parent);
    e->setValidator(new QIntValidator(lo, hi, e));
    QObject::connect(e, &QLineEdit::editingFinished, e, [e, fallback] {
        bool ok = false;
        const int v = e->text().toInt(&ok);
        if (!ok || v < 0) e->setText(QString::number(fallback));
    });
    return e;
}

}  // namespace

LinkSettingsWindow::LinkSettingsWindow(QWidget* parent) : QDialog(parent) {
    // Enter in an editor ends the edit and presses no button.
    enterPressesNoButton(this);
    setObjectName(QStringLiteral("Form15"));
    setWindowTitle(QStringLiteral(u"Настройки связи"));
    pages_ = new QTabWidget(this);

    // Page "Последовательный порт".
    auto* serial = new QWidget(pages_);
    boxNumPort_ = new QComboBox(serial);
    boxNumPort_->setObjectName(QStringLiteral("BoxNumPort"));
    boxNumPort_->setEditable(true);  // a pseudo-terminal or any device path can be typed
    boxNumPort_->setMinimumWidth(220);
    boxSpeed_ = new QComboBox(serial);
    boxSpeed_->setObjectName(QStringLiteral("BoxSpeed"));
    boxSpeed_->addItems(kSpeeds);
    boxStopBit_ = new QComboBox(serial);
    boxStopBit_->setObjectName(QStringLiteral("BoxStopBit"));
    // 1.5 (the file's "1") is shown as it stands, not taken for 2.
    boxStopBit_->addItems({QStringLiteral("sb1"), QStringLiteral("sb1.5"), QStringLiteral("sb2")});
    spinEdit2_ = new QSpinBox(serial);
    spinEdit2_->setObjectName(QStringLiteral("SpinEdit2"));
    spinEdit2_->setRange(0, 247);
    spinEdit1_ = new QSpinBox(serial);
    spinEdit1_->setObjectName(QStringLiteral("SpinEdit1"));
    spinEdit1_->setRange(2, 2000);
    auto* sf = new QFormLayout(serial);
    sf->addRow(QStringLiteral(u"Порт"), boxNumPort_);
    sf->addRow(QStringLiteral(u"Скорость"), boxSpeed_);
    sf->addRow(QStringLiteral(u"Стоповые биты"), boxStopBit_);
    // The serial link finds its drive by a broadcast probe and then talks to
    // whichever unit answered; the address is the probe's of RTU over TCP.
    auto* adrLabel = new QLabel(QStringLiteral(u"Адрес автоопределения для 2B (1 - Ethernet, 0 - RS485, RS232)\n"
                                               u"Используется связью Modbus RTU TCP; по RS-485, RS-232 "
                                               u"работа идет с ответившим приводом"),
                                serial);
    adrLabel->setWordWrap(true);
    sf->addRow(adrLabel, spinEdit2_);
    auto* tdLabel = new QLabel(QStringLiteral(u"ВЗ обмена по СОМ для 2В (1000-Ethernet,2- RS485, RS232)"), serial);
    tdLabel->setWordWrap(true);
    sf->addRow(tdLabel, spinEdit1_);
    pages_->addTab(serial, QStringLiteral(u"Последовательный порт"));

    // Page "Связь".
    auto* link = new QWidget(pages_);
    protocol_ = new QButtonGroup(this);
    auto* radios = new QVBoxLayout;
    const QString names[3] = {QStringLiteral("RS-485, RS-232"), QStringLiteral("Modbus TCP"),
                              QStringLiteral("Modbus RTU TCP")};
    for (int tag = 0; tag < 3; ++tag) {
        auto* r = new QRadioButton(names[tag], link);
        r->setObjectName(QStringLiteral("RadioProtocol%1").arg(tag));
        protocol_->addButton(r, tag);
        radios->addWidget(r);
    }
    connect(protocol_, &QButtonGroup::idClicked, this, [this](int tag) { protocolChosen(tag); });
    panelTcp_ = makePanel(1);
    panelRtu_ = makePanel(2);
    checkLabel_ = new QLabel(link);
    checkLabel_->setObjectName(QStringLiteral("LabelAddressCheck"));
    auto* ll = new QVBoxLayout(link);
    ll->addLayout(radios);
    ll->addWidget(panelTcp_);
    ll->addWidget(panelRtu_);
    ll->addWidget(checkLabel_);
    ll->addStretch();
    pages_->addTab(link, QStringLiteral(u"Связь"));
    // Turning the page shows the link's values again, but never over values
    // typed and not yet applied.
    connect(pages_, &QTabWidget::currentChanged, this, [this](int) {
        if (!pendingEdits()) loadFromSettings();
    });

    auto* applyButton = new QPushButton(QStringLiteral(u"Применить"), this);
    applyButton->setObjectName(QStringLiteral("btnApply"));
    auto* closeButton = new QPushButton(QStringLiteral(u"Закрыть"), this);
    closeButton->setObjectName(QStringLiteral("btnClose"));
    connect(applyButton, &QPushButton::clicked, this, [this] { apply(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(applyButton);
    buttons->addWidget(closeButton);
    auto* l = new QVBoxLayout(this);
    damage_ = makeDamageLabel(this, QStringLiteral("LinkIniDamage"));
    l->addWidget(damage_);
    l->addWidget(pages_);
    l->addLayout(buttons);

    checkTimer_ = new QTimer(this);
    checkTimer_->setInterval(1000);
    connect(checkTimer_, &QTimer::timeout, this, [this] {
        if (++ticks_ < 4) return;
        ticks_ = 0;
        checkTimer_->stop();
        checkAddress();
    });
    fillPorts();
}

QWidget* LinkSettingsWindow::makePanel(int type) {
    auto* p = new QWidget(this);
    p->setObjectName(type == 1 ? QStringLiteral("PanelTCP") : QStringLiteral("PanelRTUTCP"));
    // No validator: one would drop a mistyped letter ("7OOOO" with the letter
    // O) without a sign and leave "7" to be applied. "Применить" refuses what
    // is no port number, naming it.
    auto* port = new QLineEdit(p);
    auto* addr = new QLineEdit(p);
    auto* mask = new QLineEdit(p);
    mask->hide();  // the network mask is kept, not shown
    LinkState& ls = linkState();
    TcpLinkSettings& t = tcpLink().settings;
    QLineEdit* timeout = numberField(p, 1, 40, 30);
    QLineEdit* pause = numberField(p, 1, 100, 30);
    numberFields_.push_back({timeout, 30, [type, &ls](int v) { (type == 1 ? ls.Pause_CommTCP : ls.Pause_CommTCPz) = v; }});
    numberFields_.push_back({pause, 30, [type, &t](int v) { (type == 1 ? t.Pause_CommTCP_G : t.Pause_CommTCPz_G) = v; }});
    auto* f = new QFormLayout(p);
    f->setContentsMargins(0, 0, 0, 0);
    f->addRow(QStringLiteral(u"Номер порта"), port);
    f->addRow(QStringLiteral(u"IP адрес сервера"), addr);
    f->addRow(kTimeoutLabel, timeout);
    f->addRow(kPauseLabel, pause);
    if (type == 1) {
        portTcp_ = port, addrTcp_ = addr, maskTcp_ = mask, timeoutTcp_ = timeout, pauseTcp_ = pause;
        // Typing an address starts its check over.
        connect(addr, &QLineEdit::textEdited, this, [this] {
            ticks_ = 0;
            checkTimer_->start();
        });
    } else {
        portRtu_ = port, addrRtu_ = addr, maskRtu_ = mask, timeoutRtu_ = timeout, pauseRtu_ = pause;
    }
    return p;
}

void LinkSettingsWindow::fillPorts() {
    const QString current = serialLink().ComPortName;
    boxNumPort_->clear();
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) boxNumPort_->addItem(info.portName());
    int at = boxNumPort_->findText(current);
    if (at < 0 && !current.isEmpty()) {
        // A port the system does not list (a pseudo-terminal, a typed path) stays selectable.
        boxNumPort_->addItem(current);
        at = boxNumPort_->count() - 1;
    }
    boxNumPort_->setCurrentIndex(at >= 0 ? at : 0);
    const int speed = boxSpeed_->findText(serialLink().BaudText);
    boxSpeed_->setCurrentIndex(speed >= 0 ? speed : boxSpeed_->findText(QStringLiteral("230400")));
    boxStopBit_->setCurrentIndex(std::clamp(int(serialLink().StopBits), 0, 2));
}

void LinkSettingsWindow::loadFromSettings() {
    const LinkState& ls = linkState();
    const LinkSettings& s = linkSettings();
    const TcpLinkSettings& t = tcpLink().settings;
    portTcp_->setText(QString::number(t.NomPort));
    addrTcp_->setText(t.Adres);
    maskTcp_->setText(s.Mask);
    timeoutTcp_->setText(QString::number(ls.Pause_CommTCP));
    pauseTcp_->setText(QString::number(t.Pause_CommTCP_G));
    portRtu_->setText(QString::number(t.NomPortZ));
    addrRtu_->setText(t.AdresZ);
    maskRtu_->setText(s.MaskZ);
    timeoutRtu_->setText(QString::number(ls.Pause_CommTCPz));
    pauseRtu_->setText(QString::number(t.Pause_CommTCPz_G));
    markUnread();
}

namespace {
const QString kUnread = QStringLiteral("?");
}  // namespace

std::vector<std::pair<const char*, QLineEdit*>> LinkSettingsWindow::keyedEdits() const {
    return {
        {"NomPort", portTcp_},  {"Pause_CommTCP", timeoutTcp_},  {"Pause_CommTCP_G", pauseTcp_},
        {"NomPortZ", portRtu_}, {"Pause_CommTCPz", timeoutRtu_}, {"Pause_CommTCPz_G", pauseRtu_},
    };
}

void LinkSettingsWindow::markUnread() {
    const QStringList unread = linkIniUnreadKeys();
    const auto isUnread = [&](const char* key) { return unread.contains(QString::fromLatin1(key)); };
    // A choice list shows "?" until a value is chosen; "Применить" keeps the file's text then.
    for (auto [key, box] : {std::pair{"StopBit", boxStopBit_}, std::pair{"Speed", boxSpeed_}}) {
        const int at = box->findText(kUnread);
        if (isUnread(key)) {
            if (at < 0) box->addItem(kUnread);
            box->setCurrentIndex(box->findText(kUnread));
        } else if (at >= 0) {
            box->removeItem(at);
        }
    }
    for (auto [key, spin] : {std::pair{"TD2B", spinEdit1_}, std::pair{"Adr2B", spinEdit2_}}) {
        const QSignalBlocker block(spin);
        spin->setSpecialValueText(isUnread(key) ? kUnread : QString());
        if (isUnread(key)) spin->setValue(spin->minimum());
    }
    for (const auto& [key, edit] : keyedEdits()) {
        if (!isUnread(key)) continue;
        edit->clear();
        edit->setPlaceholderText(kUnread);
    }
    FieldReport still(linkIniDamage().file());
    for (const FieldDamage& d : linkIniDamage().damages())
        if (unread.contains(d.place.section(QLatin1Char(' '), -1))) still.add(d.place, d.value, d.fault, d.reason);
    showDamage(damage_, still.clean() ? QString() : still.summary(),
               QStringLiteral(u"Значения файла настроек связи, которые не загружены (\"?\"; пока их не изменить, "
                              u"при «Применить» они останутся в файле как есть):"));
}

void LinkSettingsWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    fillPorts();
    {
        const QSignalBlocker b1(spinEdit2_), b2(spinEdit1_);
        spinEdit2_->setValue(tcpLink().settings.Adr2B);
        spinEdit1_->setValue(linkSettings().TD2B);
    }
    const int type = linkState().TipProtocolConect;
    if (QAbstractButton* b = protocol_->button(type)) b->setChecked(true);
    loadFromSettings();
    panelTcp_->setVisible(type == 1);
    panelRtu_->setVisible(type == 2);
    checkLabel_->clear();
    if (placement_.isValid()) setGeometry(placement_);
    shown_ = fieldValues();
}

QStringList LinkSettingsWindow::fieldValues() const {
    QStringList v = {boxNumPort_->currentText().trimmed(), boxSpeed_->currentText(), boxStopBit_->currentText(),
                     QString::number(spinEdit2_->value()), QString::number(spinEdit1_->value()),
                     portTcp_->text(), addrTcp_->text(), portRtu_->text(), addrRtu_->text()};
    for (const NumberField& f : numberFields_) v << f.edit->text();
    v << QString::number(chosenType());
    return v;
}

bool LinkSettingsWindow::pendingEdits() const { return !shown_.isEmpty() && fieldValues() != shown_; }

void LinkSettingsWindow::revert() {
    const int type = linkState().TipProtocolConect;
    if (QAbstractButton* b = protocol_->button(type)) b->setChecked(true);
    protocolChosen(type);
    fillPorts();
    loadFromSettings();
    const QSignalBlocker b1(spinEdit2_), b2(spinEdit1_);
    spinEdit2_->setValue(tcpLink().settings.Adr2B);
    spinEdit1_->setValue(linkSettings().TD2B);
    shown_ = fieldValues();
}

void LinkSettingsWindow::done(int r) {
    // The link keeps using the values it has until "Применить": typed ones
    // are asked about, never dropped without a word nor shown again as if
    // they were in use.
    if (isVisible() && pendingEdits()) {
        const int answer = askToSaveEdits(
            QStringLiteral(u"Настройки связи изменены и не применены. Применить их?"), QStringLiteral(u"Предупреждение"),
            mb::YesNoCancel | mb::IconQuestion, snapshotRecovery(this, QStringLiteral("link"), QStringLiteral(u"настройки связи")));
        if (answer == id::Cancel || (answer == id::Yes && !apply())) return;
        if (answer == id::No) revert();
    }
    checkTimer_->stop();
    QDialog::done(r);
}

void LinkSettingsWindow::hideEvent(QHideEvent* e) {
    // The place and size it had are where it opens next time: the pages and
    // panels it fills on show would otherwise size and centre it anew.
    placement_ = geometry();
    QDialog::hideEvent(e);
}

void LinkSettingsWindow::closeEvent(QCloseEvent* e) {
    checkTimer_->stop();
    QDialog::closeEvent(e);
}

int LinkSettingsWindow::chosenType() const {
    const int id = protocol_->checkedId();
    return id >= 0 ? id : int(linkState().TipProtocolConect);
}

void LinkSettingsWindow::protocolChosen(int type) {
    // Only the panel of the type follows the click: the running link, a read
    // or a write on it go on until "Применить" (and "Закрыть" asks).
    panelTcp_->setVisible(type == 1);
    panelRtu_->setVisible(type == 2);
    checkLabel_->clear();
    if (type == 1 || type == 2) {
        ticks_ = 0;
        checkTimer_->start();
    } else {
        checkTimer_->stop();
    }
}

void LinkSettingsWindow::applyLinkType(int type) {
    if (linkState().TipProtocolConect == type) return;
    linkControl().linkTypeChosen(type);
    if (MainWindow* main = MainWindow::instance()) {
        if (type == 1)
            main->setTcpButtonHints(QStringLiteral(u"Установить соединение TCP Ethernet"),
                                    QStringLiteral(u"Разорвать соединение TCP Ethernet"));
        else if (type == 2)
            main->setTcpButtonHints(QStringLiteral(u"Установить соединение Modbus RTU TCP"),
                                    QStringLiteral(u"Разорвать соединение Modbus RTU TCP"));
        else
            main->setTcpButtonHints(QString(), QString());
    }
    linkControl().EnableLinkControls();
}

void LinkSettingsWindow::checkAddress() {
    const int type = chosenType();
    if (type != 1 && type != 2) return;
    QString address = addressEdit(type)->text();
    NormaliseIPv4(address);
    const auto show = [label = QPointer<QLabel>(checkLabel_)](const QHostInfo& info) {
        if (!label) return;
        for (const QHostAddress& a : info.addresses()) {
            if (a.protocol() != QAbstractSocket::IPv4Protocol) continue;
            label->setText(QStringLiteral(u"Сервер ") + a.toString() + QStringLiteral(u" существует"));
            return;
        }
        // The number of the resolver's "host not found".
        label->setText(QStringLiteral(u"Сервер не существует (11001)"));
    };
    QHostAddress numeric;
    if (numeric.setAddress(address) && numeric.protocol() == QAbstractSocket::IPv4Protocol) {
        QHostInfo info;
        info.setAddresses({numeric});
        show(info);
        return;
    }
    QHostInfo::lookupHost(address, this, show);
}

bool LinkSettingsWindow::apply() {
    std::int64_t ports[2] = {};
    const QStringList unreadKeys = linkIniUnreadKeys();
    for (int k = 0; k < 2; ++k) {
        QLineEdit* e = k == 0 ? portTcp_ : portRtu_;
        if (parseField(e->text(), countRange(65535), ports[k]) == FieldFault::None) continue;
        // A port the file's value of which was not read, left empty ("?"):
        // it keeps its setting, and the file keeps its text.
        const QString key = k == 0 ? QStringLiteral("NomPort") : QStringLiteral("NomPortZ");
        if (e->text().trimmed().isEmpty() && unreadKeys.contains(key)) {
            ports[k] = k == 0 ? tcpLink().settings.NomPort : tcpLink().settings.NomPortZ;
            continue;
        }
        dialogs().messageBox(QStringLiteral(u"Номер порта \"%1\" не является числом от 0 до 65535. Настройки не "
                                            u"применены.")
                                 .arg(e->text()),
                             QStringLiteral(u"Предупреждение"), mb::IconWarning);
        e->setFocus();
        e->selectAll();
        return false;
    }
    SerialLinkState& sl = serialLink();
    LinkState& ls = linkState();
    LinkSettings& s = linkSettings();
    TcpLinkSettings& t = tcpLink().settings;
    // The serial port, its speed and stop bits, and the drive's address.
    sl.ComPortName = boxNumPort_->currentText().trimmed();
    // A choice made in place of "?" is written, whatever the substitute was.
    const QStringList unread = linkIniUnreadKeys();
    for (auto [key, box] : {std::pair{"StopBit", boxStopBit_}, std::pair{"Speed", boxSpeed_}})
        if (box->currentText() != kUnread && unread.contains(QString::fromLatin1(key)))
            linkIniValueChosen(QString::fromLatin1(key));
    // So is a value typed into a field that showed "?", even the one the
    // file's first line gives (a key given twice holds no one value).
    for (const auto& [key, edit] : keyedEdits())
        if (!edit->text().trimmed().isEmpty() && unread.contains(QString::fromLatin1(key)))
            linkIniValueChosen(QString::fromLatin1(key));
    if (boxSpeed_->currentText() != kUnread) sl.BaudText = boxSpeed_->currentText();
    if (boxStopBit_->currentText() != kUnread)
        sl.StopBits = boxStopBit_->currentText() == QStringLiteral("sb2")     ? 2
                      : boxStopBit_->currentText() == QStringLiteral("sb1.5") ? 1
                                                                              : 0;
    // The probe address 0 (serial links) is the broadcast: requests to it are
    // never answered, so the drive's address is taken only when it is one.
    if (spinEdit2_->value() != 0) {
        ls.ConfiguredDevAddr = std::uint8_t(spinEdit2_->value());
        ls.DevAddr = std::uint8_t(spinEdit2_->value());
    }
    // The two TCP endpoints (their ports checked above). A TCP link
    // connected to a server that changes is closed first: its answers would
    // come from the old drive under the new settings.
    // The status bar's "address:port" of the chosen TCP link names its server.
    const QString serverBefore = linkPanelText(1);
    bool ok = false;
    t.NomPort = int(ports[0]);
    t.Adres = addrTcp_->text();
    NormaliseIPv4(t.Adres);
    s.Mask = maskTcp_->text();
    t.NomPortZ = int(ports[1]);
    t.Adr2B = spinEdit2_->value();
    s.TD2B = spinEdit1_->value();
    for (const NumberField& f : numberFields_) {
        const int v = f.edit->text().toInt(&ok);
        f.store(ok && v >= 0 ? v : f.fallback);
    }
    t.AdresZ = addrRtu_->text();
    NormaliseIPv4(t.AdresZ);
    s.MaskZ = maskRtu_->text();
    LinkControl& lc = linkControl();
    // The link type chosen takes effect here, closing the link of the old one.
    const int typeBefore = ls.TipProtocolConect;
    applyLinkType(chosenType());
    const int type = ls.TipProtocolConect;
    if (type == typeBefore && (type == 1 || type == 2) && linkPanelText(1) != serverBefore) {
        lc.closeLinks(QStringLiteral(u"Связь закрыта: изменен адрес или порт сервера"));
        lc.SetModemButtons(0);
    }
    lc.showLinkPanels();
    QString err;
    const bool written = WriteLinkIni(QString(), &err);
    // The identification probe's address and time-out fields show the values
    // the link keeps, without reacting to their own change.
    {
        const QSignalBlocker b1(spinEdit2_), b2(spinEdit1_);
        spinEdit2_->setValue(t.Adr2B);
        spinEdit1_->setValue(s.TD2B);
    }
    // A value chosen for an unread setting is the file's now.
    markUnread();
    // The link runs on them now: said, so that a setting not in the file is
    // never taken for the file's after a restart.
    if (!written)
        dialogs().messageBox(QStringLiteral(u"Настройки не сохранены!") + (err.isEmpty() ? QString() : QStringLiteral("\n") + err) +
                                 QStringLiteral(u"\nСвязь работает с ними до закрытия программы; после перезапуска "
                                                u"будут настройки из файла."),
                             QStringLiteral(u"Предупреждение"), mb::IconWarning);
    // The link takes the new settings at once; written, they are no longer pending.
    RestartSerialLink();
    if (written) shown_ = fieldValues();
    return written;
}

}  // namespace movra
