#include "link/request_pool.h"

#include "compiler/plugin_loader.h"
#include "link/drive_frames.h"
#include "link/exchange_journal.h"
#include "link/link_state.h"
#include "link/rtu_frames.h"
#include "link/serial_link.h"
#include "core/main_state.h"
#include "platform/modbus_crc.h"
#include "platform/main_sink.h"
#include "platform/delphi_numerics.h"

#include <chrono>
#include <cstring>

namespace movra {
namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

bool validSlot(int slot) { return slot >= 1 && slot <= kPoolSlots; }

const QString kDriveUnreachedText = QStringLiteral(u"Нет связи с приводом");

// Answer checks of a request sent with a CRC (crcLen 2) or of a Modbus TCP
// request whose answer was stored without header and CRC (crcLen 0): empty
// when the answer is this request's, else what is wrong with it.
QString answerFault(const TPool& s, std::uint32_t crcLen) {
    const std::uint32_t h = s.HeaderLen;
    const std::uint8_t addr = s.Tx[h];
    const std::uint8_t fn = s.Tx[h + 1];
    const std::uint32_t len = s.RxLen;
    const auto lengthFault = [&] {
        return QStringLiteral(u"длина ответа %1 байт").arg(len + (2 - crcLen)) +
               (s.ExactLen ? QStringLiteral(u" вместо %1").arg(s.RxExpected) : QString());
    };
    if (len >= 255 || len < 2) return lengthFault();
    // Bytes that came damaged (an RTU frame over TCP that made no whole frame).
    if (crcLen == 2 && (len < 4 || !checkModbusCRC(s.Rx.data(), len)))
        return QStringLiteral(u"контрольная сумма не сошлась");
    const std::uint8_t rxFn = s.Rx[1];
    // An exception answer has bit 7 of its function code set.
    const bool exceptionLen = len == 3 + crcLen && s.AcceptErr && (rxFn & 0x80) && (rxFn & 0x7F) == fn;
    bool lengthOk;
    if (s.ExactLen) {
        lengthOk = len + (2 - crcLen) == s.RxExpected || exceptionLen;
    } else {
        lengthOk = len > 3 + crcLen || exceptionLen;
    }
    // A standard function's answer says its own length (a read's byte count,
    // a write's echo, the identification's objects): a frame whole in its
    // framing that ends sooner or later than that came cut or padded.
    if (!(rxFn & 0x80)) {
        const int shape = rtuAnswerLength(s.Rx.data(), len, fn, 255);
        if (shape == 0 || (shape > 0 && std::uint32_t(shape) != len + (2 - crcLen))) lengthOk = false;
    }
    // A request to one drive is answered by that drive only: an answer from
    // another unit (a gateway with several drives behind it) is refused.
    if (addr != 0 && s.Rx[0] != addr)
        return QStringLiteral(u"ответил адрес %1 вместо %2").arg(int(s.Rx[0])).arg(int(addr));
    const bool fnOk = (rxFn == fn && !s.AcceptErr) || ((rxFn & 0x7F) == fn && s.AcceptErr);
    if (!fnOk || (addr == 0 && rxFn != 0x2B))
        return QStringLiteral(u"функция %1 вместо %2").arg(IntToHex(rxFn, 2), IntToHex(fn, 2));
    if (!lengthOk) return lengthFault();
    // An answer whose echoed fields are another request's never completes this one.
    const AnswerEcho echo = compareAnswerEcho(s.Tx.data() + h, s.TxLen - h, s.Rx.data(), len, crcLen);
    if (echo == AnswerEcho::CutShort) return lengthFault();
    if (echo == AnswerEcho::Other) return QStringLiteral(u"ответ на другой запрос");
    // An identification that does not read is no answer to it either.
    if (fn == 0x2B && !(rxFn & 0x80)) {
        DeviceIdent id;
        const QString why = decodeDeviceIdent(s.Rx.data(), len, crcLen, id);
        if (!why.isEmpty()) return QStringLiteral(u"опознание не разобрано: ") + why;
    }
    return QString();
}

// An exception answer of the unit asked to the function asked: the drive
// refused the request.
bool driveRefused(const TPool& s, std::uint32_t crcLen) {
    const std::uint32_t h = s.HeaderLen;
    const std::uint8_t addr = s.Tx[h];
    const std::uint8_t fn = s.Tx[h + 1];
    return s.RxLen == 3 + crcLen && s.Rx[1] == (fn | 0x80) && (addr == 0 || s.Rx[0] == addr);
}

std::int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock().now().time_since_epoch()).count();
}

}  // namespace

QString badAnswerText(const QString& fault) { return QStringLiteral(u"Неверный ответ привода: ") + fault; }

QString PoolAnswer::answerFault() const {
    if (RxLen != 0) return {};
    if (refused() || ErrorText.startsWith(badAnswerText(QString()))) return ErrorText;
    if (ErrorCode == kDamagedAnswerErrorCode)
        return badAnswerText(QStringLiteral(u"контрольная сумма не сходится, ") + ErrorText);
    return {};
}

QString refusalText(int exceptionCode) {
    return QStringLiteral(u"Отказ привода: исключение ") + QString::number(exceptionCode);
}

RequestPool& requestPool() {
    static RequestPool p;
    return p;
}

void resetRequestPool() {
    RequestPool& p = requestPool();
    Lock lock(p.PoolLock);
    for (TPool& s : p.slots) s = TPool{};
    p.nextSeq = 0;
    p.localEntry = nullptr;
}

void setLocalExchangeEntry(LocalExchangeEntry entry) {
    RequestPool& p = requestPool();
    Lock lock(p.PoolLock);
    p.localEntry = std::move(entry);
}

int QueueRequest(movra::Event* event, std::uint32_t TxLen, std::uint32_t RxExpected, const std::uint8_t* Data,
                 bool ExactLen, bool AcceptErr, std::uint32_t TimeoutMs, bool AddCRC) {
    LinkState& ls = linkState();
    const bool linkUp = ls.LinkUp != 0;
    // A link the user switched on that does not reach the drive now (a port
    // that went away, a connection being taken down): the request is the
    // drive's to answer, so it ends unanswered rather than on the simulation.
    const bool driveUnreached = !linkUp && ls.LinkSwitchedOn;
    if (!linkUp && !driveUnreached && !ls.DebugEnabled) return 0;

    RequestPool& p = requestPool();
    int taken = 0;
    {
        Lock lock(p.PoolLock);
        const bool tcp = ls.TcpLinkUp != 0;
        // A Modbus TCP socket carries no RTU checksum, whatever link type the
        // requester took its row from (a type switched while connected).
        if (tcp) AddCRC = false;
        const std::uint32_t header = tcp ? 6 : 0;
        const std::uint32_t frameLen = header + TxLen + (AddCRC ? 2 : 0);
        // A frame must carry an address and a function code and fit the slot; the
        // header's length field is 16 bits.
        if (Data && TxLen >= 2 && frameLen <= static_cast<std::uint32_t>(kFrameMax)) {
            for (int i = 1; i <= kPoolSlots; ++i) {
                if (p.slots[static_cast<std::size_t>(i)].Busy == 0) {
                    taken = i;
                    break;
                }
            }
        }
        if (taken) {
            TPool& s = p.slots[static_cast<std::size_t>(taken)];
            s.Busy = 1;
            s.Answered = 0;
            s.Event = event;
            s.Signalled = 0;
            s.AddCRC = AddCRC ? 1 : 0;
            s.Seq = ++p.nextSeq;
            s.InService = 0;
            s.Abandoned = 0;
            s.Simulated = 0;
            s.AnswerTime = QDateTime();
            s.JournalEntry = 0;
            s.HeaderLen = static_cast<std::uint8_t>(header);
            if (tcp) {
                s.Tx[0] = 0;
                s.Tx[1] = 0;
                s.Tx[2] = 0;
                s.Tx[3] = 0;
                s.Tx[4] = static_cast<std::uint8_t>(TxLen >> 8);
                s.Tx[5] = static_cast<std::uint8_t>(TxLen & 0xFF);
            }
            std::memcpy(s.Tx.data() + header, Data, TxLen);
            if (AddCRC) appendModbusCRC(s.Tx.data() + header, TxLen);
            s.TxLen = frameLen;
            s.RxExpected = RxExpected;
            s.ExactLen = ExactLen ? 1 : 0;
            s.AcceptErr = AcceptErr ? 1 : 0;
            s.TimeoutMs = TimeoutMs;
            s.Rx.fill(0);
            s.RxLen = 0;
            s.ErrorText.clear();
            s.ErrorCode = 0;
        }
    }
    notifyMainWindow(WM_ExchangeMode, 1, linkUp || driveUnreached ? 1 : 0);
    if (taken && driveUnreached) {
        Lock lock(p.PoolLock);
        TPool& s = p.slots[static_cast<std::size_t>(taken)];
        s.Answered = 1;
        s.ErrorCode = 255;
        s.ErrorText = kDriveUnreachedText;
        CompleteRequest(taken);
    } else if (!linkUp && taken) {
        LocalExchange(taken);
    }
    return taken;
}

void CompleteRequest(int slot) {
    if (!validSlot(slot)) return;
    RequestPool& p = requestPool();
    LinkState& ls = linkState();
    Lock lock(p.PoolLock);
    TPool& s = p.slots[static_cast<std::size_t>(slot)];
    const std::uint32_t lenBefore = s.RxLen;

    bool check = false;
    std::uint32_t crcLen = 2;
    if (s.AddCRC) {
        check = true;
    } else if (s.HeaderLen == 6) {
        // Modbus TCP answers carry no CRC, but their function and exception codes
        // and their length are checked like any other answer.
        check = true;
        crcLen = 0;
    }
    const bool refusal = check && driveRefused(s, crcLen);
    if (refusal && ls.LinkUp) {
        // The drive took the request and refused it: an error of the exchange,
        // told as a refusal rather than as a missing answer.
        ++mainState().ExchCounters[(ls.TcpLinkUp || ls.RtuTcpLinkUp) ? 5u : 2u];
    }
    if (refusal && !s.AcceptErr) {
        if (s.ErrorText.isEmpty()) s.ErrorText = refusalText(s.Rx[2]);
        s.RxLen = 0;
        s.ErrorCode = kRefusedErrorCode;
    } else if (check) {
        const QString fault = s.RxLen > 0 ? answerFault(s, crcLen) : QString();
        if (s.RxLen > 0 && fault.isEmpty()) {
            if (ls.LastExchangeAlive) ls.LastExchangeStampMs = steadyMs();
        } else {
            if (s.RxLen > 0) {
                // Something came back, but not this request's answer: an error
                // of the exchange, counted and named, never taken as data nor
                // told as silence.
                if (ls.LinkUp) ++mainState().ExchCounters[(ls.TcpLinkUp || ls.RtuTcpLinkUp) ? 5u : 2u];
                if (s.ErrorText.isEmpty()) s.ErrorText = badAnswerText(fault);
            }
            s.RxLen = 0;
            if (s.ErrorCode == 0) s.ErrorCode = 255;
        }
    }

    if (ls.TcpLinkUp || ls.RtuTcpLinkUp) {
        std::unique_lock jl(exchangeJournal().ExchJournalLock);
        const QString* text = s.ErrorText.isEmpty() ? nullptr : &s.ErrorText;
        // A received frame is counted whole, as a sent one is: the Modbus TCP
        // header the link took off is counted back.
        const int len = static_cast<int>(lenBefore) + (lenBefore > 0 ? s.HeaderLen : 0);
        if (s.RxLen > 0 && s.ErrorCode == 0) {
            JournalExchange(JournalDirection::Answer, s.Rx[1], len, text, s.AnswerTime, s.JournalEntry);
            // An exception answer reaches its requester, but the drive refused the command.
            if (s.Rx[1] & 0x80) JournalResult(false, 255, s.ErrorText);
            else JournalResult(true, 0, s.ErrorText);
        } else if (s.ErrorCode == 64 || s.ErrorCode == 66 || s.ErrorCode == 128) {
            JournalExchange(JournalDirection::Answer, s.Tx[s.HeaderLen + 1u], len, text, s.AnswerTime, s.JournalEntry);
            JournalResult(false, static_cast<int>(s.ErrorCode), s.ErrorText);
        } else {
            // A refused or damaged answer completes its own request's row: the
            // function named is the answer's only when it is the request's
            // (an exception answer's has its top bit set).
            const int asked = s.Tx[s.HeaderLen + 1u];
            const int fn = (s.Rx[1] & 0x7F) == asked ? s.Rx[1] : asked;
            JournalExchange(JournalDirection::Answer, fn, len, text, s.AnswerTime, s.JournalEntry);
            JournalResult(false, static_cast<int>(s.ErrorCode), s.ErrorText);
        }
    }

    if (s.Event) {
        s.Event->set();
        s.Signalled = 1;
    } else {
        s.Busy = 0;
    }
}

void CancelAllRequests(int spare) {
    RequestPool& p = requestPool();
    Lock lock(p.PoolLock);
    for (int i = 1; i <= kPoolSlots; ++i) {
        if (i == spare) continue;
        TPool& s = p.slots[static_cast<std::size_t>(i)];
        if (!s.Busy || s.Abandoned) continue;
        if (s.Event) {
            s.Event->set();
            s.Signalled = 1;
        } else if (!s.InService) {
            s.Busy = 0;
        } else {
            // The link still serves it: it frees the slot when it is done.
            s.Abandoned = 1;
        }
    }
}

void LocalExchange(int slot) {
    if (!validSlot(slot)) return;
    RequestPool& p = requestPool();
    std::array<std::uint8_t, kFrameMax> buf{};
    std::uint32_t txLen;
    LocalExchangeEntry entry;
    {
        Lock lock(p.PoolLock);
        const TPool& s = p.slots[static_cast<std::size_t>(slot)];
        txLen = s.TxLen;
        std::memcpy(buf.data(), s.Tx.data(), txLen);
        entry = p.localEntry;
    }
    int len = -1;
    const std::uint8_t addr = linkState().DevAddr;
    try {
        // The loaded plug-in's exchange entry, called under the plug-in lock,
        // unless a test or a tool installed its own.
        len = entry ? entry(buf.data(), static_cast<std::uint8_t>(txLen), addr)
                    : pluginExchange(buf.data(), static_cast<std::uint8_t>(txLen), addr);
    } catch (...) {
        len = -1;
    }
    if (len < 0) {
        notifyMainWindow(WM_ExchangeMode, 0, 0);
        len = 0;
        CancelAllRequests(0);
    }
    if (len > kFrameMax) len = 0;
    if (len < 5) len = 0;
    else if (!checkModbusCRC(buf.data(), static_cast<std::size_t>(len))) len = 0;

    Lock lock(p.PoolLock);
    TPool& s = p.slots[static_cast<std::size_t>(slot)];
    std::memcpy(s.Rx.data(), buf.data(), static_cast<std::size_t>(len));
    s.RxLen = static_cast<std::uint32_t>(len);
    s.Simulated = 1;
    s.Answered = 1;
    CompleteRequest(slot);
}

QString decodeDeviceIdent(const std::uint8_t* a, std::uint32_t len, std::uint32_t crcLen, DeviceIdent& out) {
    out = DeviceIdent{};
    if (!a || len < 14 + crcLen) return QStringLiteral(u"ответ короче %1 байт").arg(14 + crcLen);
    // Every object length comes from the peer: each one is read only where the
    // answer has a byte, and the total is checked before any text is taken.
    const QString lengths = QStringLiteral(u"длины объектов не сходятся с длиной ответа %1").arg(len);
    const std::uint32_t l0 = a[9];
    if (l0 + 11 >= len) return lengths;
    const std::uint32_t l1 = a[l0 + 11];
    if (l0 + l1 + 13 >= len) return lengths;
    const std::uint32_t l2 = a[l0 + l1 + 13];
    if (len != l0 + l1 + l2 + 14 + crcLen) return lengths;
    auto text = [a](std::uint32_t from, std::uint32_t n) {
        QString s;
        s.reserve(static_cast<qsizetype>(n));
        for (std::uint32_t i = 0; i < n; ++i) s.append(QChar(static_cast<char16_t>(a[from + i])));
        return s;
    };
    out.vendor = text(10, l0);
    out.product = text(l0 + 12, l1);
    out.version = text(l0 + l1 + 14, l2);
    std::int64_t rev = 0;
    int digits = 0;
    for (QChar c : out.version) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) continue;
        rev = rev * 10 + (c.unicode() - '0');
        ++digits;
        if (rev > 0x7FFFFFFF) return QStringLiteral(u"номер версии \"%1\" слишком велик").arg(out.version);
    }
    if (digits == 0) return QStringLiteral(u"в версии \"%1\" нет цифр").arg(out.version);
    out.revision = static_cast<int>(rev);
    out.unit = a[0];
    return QString();
}

bool ParseDeviceIdent(const std::uint8_t* a, std::uint32_t len, QString* why) {
    LinkState& ls = linkState();
    DeviceIdent id;
    const QString fault = decodeDeviceIdent(a, len, ls.TipProtocolConect == 1 ? 0 : 2, id);
    if (!fault.isEmpty()) {
        mainState().setStatusText(QString());
        if (why) *why = fault;
        return false;
    }
    ls.DevRevision = id.revision;
    // A Modbus TCP server answers with the unit it was asked, and the probe
    // asks unit 0: address 0 is the broadcast, which no drive answers. The
    // address then is the configured one (set when the identification began).
    if (id.unit != 0) ls.DevAddr = id.unit;
    // The unit that answered: every later request goes to it.
    mainState().setStatusText(id.vendor + QLatin1Char(' ') + id.product + QLatin1Char(' ') + id.version +
                              QStringLiteral(u", адрес ") + QString::number(int(ls.DevAddr)));
    mainSink().post(WM_StatusText, 0, 0);
    return true;
}

void beginIdentification() {
    LinkState& ls = linkState();
    ls.DevAddr = ls.ConfiguredDevAddr.load();
    ls.DevRevision = 0;
    if (!mainState().statusText().isEmpty()) {
        mainState().setStatusText(QString());
        mainSink().post(WM_StatusText, 0, 0);
    }
}

bool TakePendingRequest(ServedRequest& out) {
    RequestPool& p = requestPool();
    Lock lock(p.PoolLock);
    for (int i = 1; i <= kPoolSlots; ++i) {
        TPool& s = p.slots[static_cast<std::size_t>(i)];
        // A cancelled request (signalled) waits only for its requester to free it.
        if (!s.Busy || s.Answered || s.Signalled || s.InService || s.Abandoned) continue;
        s.InService = 1;
        out.slot = i;
        out.seq = s.Seq;
        out.TxLen = s.TxLen;
        std::memcpy(out.Tx.data(), s.Tx.data(), s.TxLen);
        out.RxExpected = s.RxExpected;
        out.ExactLen = s.ExactLen;
        out.AcceptErr = s.AcceptErr;
        out.TimeoutMs = s.TimeoutMs;
        out.AddCRC = s.AddCRC;
        out.HeaderLen = s.HeaderLen;
        out.AnswerTime = QDateTime();
        out.JournalEntry = 0;
        return true;
    }
    return false;
}

void FinishServedRequest(const ServedRequest& req, const std::uint8_t* rx, std::uint32_t rxLen,
                         std::uint32_t errorCode, const QString& errorText) {
    if (!validSlot(req.slot)) return;
    RequestPool& p = requestPool();
    Lock lock(p.PoolLock);
    TPool& s = p.slots[static_cast<std::size_t>(req.slot)];
    if (s.Seq != req.seq || !s.Busy) return;  // not the request that was taken
    s.InService = 0;
    if (s.Abandoned) {
        s.Abandoned = 0;
        s.Event = nullptr;
        s.Busy = 0;
        return;
    }
    if (rxLen > static_cast<std::uint32_t>(kFrameMax)) rxLen = 0;
    if (rx && rxLen) std::memcpy(s.Rx.data(), rx, rxLen);
    s.RxLen = rx ? rxLen : 0;
    s.ErrorCode = errorCode;
    s.ErrorText = errorText;
    s.AnswerTime = req.AnswerTime;
    s.JournalEntry = req.JournalEntry;
    s.Answered = 1;
    CompleteRequest(req.slot);
}

PoolAnswer ReadAnswer(int slot) {
    PoolAnswer a;
    if (!validSlot(slot)) return a;
    RequestPool& p = requestPool();
    Lock lock(p.PoolLock);
    const TPool& s = p.slots[static_cast<std::size_t>(slot)];
    a.RxLen = s.RxLen;
    std::memcpy(a.Rx.data(), s.Rx.data(), std::min<std::size_t>(s.RxLen, kFrameMax));
    a.ErrorCode = s.ErrorCode;
    a.ErrorText = s.ErrorText;
    a.simulated = s.Simulated != 0;
    return a;
}

void ReleaseRequest(int slot) {
    if (!validSlot(slot)) return;
    RequestPool& p = requestPool();
    Lock lock(p.PoolLock);
    TPool& s = p.slots[static_cast<std::size_t>(slot)];
    // The requester's event goes away with it.
    s.Event = nullptr;
    if (s.InService) {
        s.Abandoned = 1;
        return;
    }
    s.Busy = 0;
}

TcpAnswerState checkModbusTcpAnswer(const std::uint8_t* buf, std::size_t got, std::size_t& frameLen) {
    frameLen = 0;
    // The protocol identifier is 0; the transaction identifier is the link's
    // to match against what it sent.
    for (std::size_t i = 2; i < std::min<std::size_t>(got, 4); ++i)
        if (buf[i] != 0) return TcpAnswerState::Bad;
    if (got < 6) return TcpAnswerState::NeedMore;
    const std::size_t len = (static_cast<std::size_t>(buf[4]) << 8) | buf[5];
    if (len == 0 || len > 254) return TcpAnswerState::Bad;
    if (got < 6 + len) return TcpAnswerState::NeedMore;
    frameLen = 6 + len;
    return TcpAnswerState::Complete;
}

HookList hookList(const RequestPool& s) {
    return {
        optionalHook("localEntry", s.localEntry),  // tests and tools replace the plug-in's entry
    };
}

}  // namespace movra
