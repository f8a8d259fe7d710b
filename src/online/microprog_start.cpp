/*
 * Runs the start-and-read sequence. Each reader that is not yet registered is started in a fixed
 * order, and progress is reported through the installed view. Every step after the first waits for
 * its reader and then pauses 5 ms; the function runner is not waited for. The view lives in a
 * function-local static set by setReadProgressView, and end always follows begin, even when a step
 * throws.
 */
#include "online/microprog_start.h"

#include "core/shell_services.h"
#include "link/link_state.h"
#include "link/scale_readers.h"
#include "link/setpoint_reader.h"
#include "online/runner_function_table.h"
#include "platform/sync.h"

namespace movra {

namespace {

// The exchange log hook is optional; when it is unset nothing is logged. Note the hook takes the
// kind first.
void logProtocol(const QString& text, const QString& kind) {
    if (shellServices().LogExchange) shellServices().LogExchange(kind, text);
}

// A function-local static, so it is null until a view is installed; null means no window.
ReadProgressView*& progressView() {
    static ReadProgressView* v = nullptr;
    return v;
}

}  // namespace

void setReadProgressView(ReadProgressView* view) { progressView() = view; }

void StartMicroProgAndRead(bool checkLink) {
    ScaleState& s = scaleState();
    // An unset CheckEthernet lets the sequence go on.
    if (checkLink && s.CheckEthernet && !s.CheckEthernet()) return;
    // Taken once, so the same view gets begin, step and end even if another is installed
    // meanwhile.
    ReadProgressView* view = progressView();
    auto step = [view](const QString& text, int percent) {
        if (view) view->step(text, percent);
    };
    if (view) view->begin(QStringLiteral(u"Подготовка данных..."));
    try {
        // A step whose reader is already registered is skipped, so a repeated call starts nothing
        // twice; the percentages 20, 40, 60 and 80 then jump.
        if (!functionRunnerRegistered()) {
            step(QStringLiteral(u"Запуск  микропрограммы"), 20);
            StartThreadCycleFun(10, -1);
            logProtocol(QStringLiteral(u"Запуск  микропрограммы--->"), QStringLiteral("(ThreadCycleFun)"));
            clock().sleepFor(Millis(5));
        }
        if (!setpointReaderRegistered()) {
            step(QStringLiteral(u"Чтение параметров"), 40);
            StartReadUstFromControll(0);
            logProtocol(QStringLiteral(u"Запуск чтения параметров--->"), QStringLiteral("(TreadReadUstFromControll)"));
            WaitReadUstFromControll();
            clock().sleepFor(Millis(5));
        }
        if (!baseReaderRegistered()) {
            step(QStringLiteral(u"Чтение базы"), 60);
            StartReadBase();
            logProtocol(QStringLiteral(u"Запуск чтения базы--->"), QStringLiteral("Tread_ReadBase"));
            WaitReadBase();
            clock().sleepFor(Millis(5));
        }
        if (!variableParamsReaderRegistered()) {
            step(QStringLiteral(u"Чтение ед.измерения, степеней"), 80);
            StartReadVariableParams(0);
            logProtocol(QStringLiteral(u"Запуск чтения ед.измерения, степеней--->"),
                        QStringLiteral("ThreadReadVariableParams"));
            WaitReadVariableParams();
        }
    } catch (...) {
        // A failing step ends the sequence; the progress window goes all the same.
    }
    if (view) view->end();
}

}  // namespace movra
