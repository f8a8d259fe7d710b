/*
 * Runs drive requests through the request pool and builds whole-file transfers out of them.
 * exchangeRequest is the single round trip every block goes through: queue, wait on the event,
 * copy the answer, release the slot. writeFileBlocks first sends every block and then reads each
 * one back and compares it, while readFileBlocks reads block after block and appends the words.
 * Failures reach opt.failure as text from exchangeFailureText and partialWriteText, the status
 * moves through opt.status, and progress is posted to the main sink.
 */
#include "link/block_transfer.h"

#include "link/link_state.h"
#include "platform/main_sink.h"

#include <cstring>

namespace movra {

ExchangeOutcome exchangeRequest(const DriveRequest& req, const LinkRow& row, movra::Event& event,
                                PoolAnswer& answer, const std::atomic<bool>* stop) {
    // A slot of 0 means the pool took nothing, so there is neither a slot to release nor an event
    // to wait for.
    const int slot = QueueRequest(&event, req.txLen, req.rxExpected, req.bytes(), req.exactLen, req.acceptErr,
                                  row.timeoutMs, row.addCRC);
    if (slot == 0) return ExchangeOutcome::Refused;
    if (stop) {
        // Waiting in 100 ms slices lets a stop request be seen within about that time. The 1 s
        // loop below ends only when the event fires.
        while (!event.wait(Millis(100))) {
            if (stop->load()) {
                ReleaseRequest(slot);
                return ExchangeOutcome::Stopped;
            }
        }
    } else {
        while (!event.wait(Millis(1000))) {
        }
    }
    // The answer is copied out before the slot is released; the stop path releases the slot
    // without reading it.
    answer = ReadAnswer(slot);
    ReleaseRequest(slot);
    return ExchangeOutcome::Answered;
}

int fileWriterPauseMs() {
    const int type = linkState().TipProtocolConect;
    // Link types 1 and 2 get 20 ms; every other value gets 15 ms.
    return (type == 1 || type == 2) ? 20 : 15;
}

namespace {

// A null stop flag means the transfer never ends on request.
bool stopped(const BlockTransferOptions& opt) { return opt.stop && opt.stop->load(); }

void setStatus(const BlockTransferOptions& opt, int v) {
    if (opt.status) opt.status->store(v);
}

void fail(const BlockTransferOptions& opt, const QString& why) {
    if (opt.failure) *opt.failure = why;
}

// Each post carries the total block count, once before the first block and again after each block;
// nothing is posted when progressBar is negative.
void progressStep(const BlockTransferOptions& opt, std::size_t blocks) {
    if (opt.progressBar >= 0)
        mainSink().post(WM_ProgressStep, opt.progressBar, static_cast<std::intptr_t>(blocks));
}

}  // namespace

// Pool refusal and stop come first, then a fault in the answer, then the answer's error text, and
// finally the plain no-answer text.
QString exchangeFailureText(ExchangeOutcome outcome, const PoolAnswer& answer) {
    if (outcome == ExchangeOutcome::Refused) return QStringLiteral(u"Нет связи с приводом");
    if (outcome == ExchangeOutcome::Stopped) return QStringLiteral(u"Обмен остановлен");
    // A refusal, or an answer that was not the request's, says what it was.
    if (const QString fault = answer.answerFault(); !fault.isEmpty()) return fault;
    if (!answer.ErrorText.isEmpty()) return answer.ErrorText;
    return QStringLiteral(u"Привод не ответил");
}

QString partialWriteText(std::size_t confirmed, std::size_t blocks, std::size_t confirmedBytes, std::size_t bytes,
                         bool unknownBlock) {
    // The suspect block is named 1-based: with confirmed 3 of 10, the text names block 4, the one
    // that failed.
    const QString next = unknownBlock && confirmed < blocks
                             ? QStringLiteral(u" Блок %1 мог быть всё же записан: привод его не подтвердил и не отказал.")
                                   .arg(confirmed + 1)
                             : QString();
    if (confirmed == 0)
        return QStringLiteral(u"Привод не подтвердил ни одного блока из %1: файл в приводе, вероятно, прежний.")
                   .arg(blocks) +
               next;
    return QStringLiteral(u"Подтверждено блоков: %1 из %2 (%3 из %4 байт). Файл в приводе теперь смешанный: "
                          u"начало новое, остальное прежнее.")
               .arg(confirmed)
               .arg(blocks)
               .arg(confirmedBytes)
               .arg(bytes) +
           next;
}

int writeFileBlocks(const QByteArray& source, const BlockTransferOptions& opt) {
    const std::vector<FileBlock> blocks = fileWriteBlocks(static_cast<std::size_t>(source.size()));
    const std::size_t count = blocks.size();
    setStatus(opt, -1);
    progressStep(opt, count);
    movra::Event event(false, false);
    const std::uint8_t addr = linkState().DevAddr;

    // Even an empty source has already set status -1 and posted progress before this return.
    if (count == 0) {
        // Nothing to send is no write: the drive's file stays as it was.
        fail(opt, QStringLiteral(u"Файл пуст: в привод ничего не отправлено."));
        return -1;
    }
    // The drive's base table changes under this write (wholly, in part or not
    // at all): a table read before it, or while it runs, converts nothing more.
    struct BaseTableWrite {
        const bool on;
        // The counter is bumped here and again in the destructor, so each return below, early ones
        // included, moves it by two for the base table; any value taken before or during the write
        // no longer matches.
        explicit BaseTableWrite(bool o) : on(o) {
            if (on) ++linkState().BaseTableWrites;
        }
        ~BaseTableWrite() {
            if (on) ++linkState().BaseTableWrites;
        }
    } const baseTableWrite(opt.file == drivefile::BaseTable);
    for (const FileBlock& b : blocks) {
        if (stopped(opt)) {
            // Stopped between blocks: the ones confirmed are in the drive.
            const std::size_t confirmed = static_cast<std::size_t>(&b - blocks.data());
            fail(opt, QStringLiteral(u"Запись прервана пользователем") +
                          (confirmed == 0 ? QString()
                                          : QLatin1Char('\n') + partialWriteText(confirmed, count,
                                                                                  static_cast<std::size_t>(b.byteOffset),
                                                                                  static_cast<std::size_t>(source.size()),
                                                                                  false)));
            return -1;
        }
        const QByteArray data = blockBytes(source, b);
        const DriveRequest req = writeFileRequest(addr, opt.file, b.wordOffset,
                                                  reinterpret_cast<const std::uint8_t*>(data.constData()),
                                                  static_cast<std::uint8_t>(b.words));
        PoolAnswer answer;
        const ExchangeOutcome o = exchangeRequest(req, linkRow(), event, answer, opt.stop);
        // An exchange that is answered but has RxLen 0 counts as a failure too.
        if (o != ExchangeOutcome::Answered || answer.RxLen == 0) {
            const std::size_t confirmed = static_cast<std::size_t>(&b - blocks.data());
            // Nothing went out at all: the drive's file is untouched, and the reason says so.
            const bool nothingSent = confirmed == 0 && o == ExchangeOutcome::Refused;
            fail(opt, exchangeFailureText(o, answer) +
                          (nothingSent ? QString()
                                       : QLatin1Char('\n') + partialWriteText(confirmed, count,
                                                                               static_cast<std::size_t>(b.byteOffset),
                                                                               static_cast<std::size_t>(source.size()),
                                                                               !answer.refused())));
            return -1;
        }
        progressStep(opt, count);
    }

    // From here on every failure returns -2, because the write pass itself finished.
    setStatus(opt, -2);
    for (const FileBlock& b : blocks) {
        if (stopped(opt)) return -2;
        const QByteArray data = blockBytes(source, b);
        const DriveRequest req = readFileRequest(addr, opt.file, b.wordOffset, static_cast<std::uint8_t>(b.words));
        PoolAnswer answer;
        // With readSerialEverywhere the read-back can use a different link row from the write.
        const ExchangeOutcome o = exchangeRequest(req, linkRow(opt.readSerialEverywhere), event, answer, opt.stop);
        if (o != ExchangeOutcome::Answered || answer.RxLen == 0) {
            fail(opt, exchangeFailureText(o, answer));
            return -2;
        }
        // The words start at byte 8 of Rx, two bytes each. A block of 66 words needs RxLen of at
        // least 140, and 132 bytes are compared.
        if (answer.RxLen < 8 + 2 * b.words ||
            std::memcmp(answer.Rx.data() + 8, data.constData(), 2 * b.words) != 0)
            {
            fail(opt, QStringLiteral(u"прочитанный блок (слово %1) не совпал с записанным").arg(b.wordOffset));
            return -2;
        }
        progressStep(opt, count);
        // The pause comes only after a block that verified.
        if (opt.pauseAfterVerifyMs > 0) clock().sleepFor(Millis(opt.pauseAfterVerifyMs));
    }
    setStatus(opt, 0);
    return 0;
}

bool readFileBlocks(std::uint32_t words, QByteArray& target, const BlockTransferOptions& opt) {
    // The blocks are made one at a time: the word count comes from the
    // project file and may be far more than any drive holds.
    const std::size_t count = (std::size_t(words) + kFileBlockWords - 1) / kFileBlockWords;
    progressStep(opt, count);
    movra::Event event(false, false);
    const std::uint8_t addr = linkState().DevAddr;
    // The 64-bit w cannot wrap when words is close to the 32-bit limit; the last block takes only
    // the words that remain.
    for (std::uint64_t w = 0; w < words; w += kFileBlockWords) {
        FileBlock b;
        b.wordOffset = static_cast<std::uint32_t>(w);
        b.words = static_cast<std::uint32_t>(std::min<std::uint64_t>(kFileBlockWords, words - w));
        // On a false return, target keeps the blocks already appended.
        if (stopped(opt)) return false;
        const DriveRequest req = readFileRequest(addr, opt.file, b.wordOffset, static_cast<std::uint8_t>(b.words));
        PoolAnswer answer;
        const ExchangeOutcome o = exchangeRequest(req, linkRow(opt.readSerialEverywhere), event, answer, opt.stop);
        if (o != ExchangeOutcome::Answered || answer.RxLen == 0) {
            fail(opt, exchangeFailureText(o, answer));
            return false;
        }
        // A reply shorter than the header plus the block's words is rejected before anything from
        // it is appended.
        if (answer.RxLen < 8 + 2 * b.words) {
            fail(opt, QStringLiteral(u"Неверный ответ привода: блок короче запрошенного"));
            return false;
        }
        appendFileWords(target, opt.file, answer.Rx.data() + 8, b.words);
        progressStep(opt, count);
    }
    return true;
}

}  // namespace movra
