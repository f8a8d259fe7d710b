// movra-build PROJECT.pjk
//
// Runs "Собрать все" on a project without a window: every question is
// answered with its default, the lines of the log pane and the text of every
// message are printed (UTF-8, one per line, messages prefixed by their
// title), and the exit code is 0 only when the project ended built. A line
// the opening logged is left out when the build's next message states it
// (damaged settings: the refusal names the damage, read once).
//
// The project's plug-in library is loaded without a question, wherever it
// lies: the user runs this tool on purpose on a project, and the scripted
// answers would say "yes" to any question anyway (and must not leave a
// consent behind for the window). Its full path is printed before it is
// loaded, once, as the log line "Загрузка библиотеки: <path>" (each printed
// line is flushed at once), so a run on a project from elsewhere shows what
// code it ran even when that code ends the run.
#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <mutex>
#include <utility>

#include "pipeline/build_command.h"
#include "compiler/plugin_loader.h"
#include "core/project_file.h"
#include "core/project_settings.h"
#include "params/base_id.h"
#include "params/extra_flags.h"
#include "params/regmap_model.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"

namespace {

void print(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The log lines of the opening are held until what follows them is printed:
// the opening only prepares the build, and the build reads the settings again
// and names their damage in its refusal. A held line whose every line the next
// message states is not printed, so the reason is read once, beside the refusal.
class Transcript {
public:
    void log(const QString& line) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (opening_) {
            held_ << line;
            return;
        }
        flushHeld(QString());
        print(line);
    }
    void message(const QString& text) {
        const std::lock_guard<std::mutex> lock(mutex_);
        flushHeld(text);
        print(text);
    }
    // The build starts: from here on every line is printed at once.
    void openingDone() {
        const std::lock_guard<std::mutex> lock(mutex_);
        opening_ = false;
    }
    void finish() {
        const std::lock_guard<std::mutex> lock(mutex_);
        opening_ = false;
        flushHeld(QString());
    }

private:
    void flushHeld(const QString& next) {
        const QStringList stated = next.split(QLatin1Char('\n'));
        for (const QString& line : std::as_const(held_)) {
            bool repeated = !next.isEmpty();
            for (const QString& part : line.split(QLatin1Char('\n')))
                if (!part.trimmed().isEmpty() && !stated.contains(part)) repeated = false;
            if (!repeated) print(line);
        }
        held_.clear();
    }
    std::mutex mutex_;
    bool opening_ = true;
    QStringList held_;
};

bool isMessage(const movra::DialogRecord& r) {
    return r.kind == QLatin1StringView("messageBox") || r.kind == QLatin1StringView("messageDlg") ||
           r.kind == QLatin1StringView("showMessage");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    static const char* kUsage =
        "Usage: movra-build PROJECT.pjk\n"
        "Builds the project as \"Собрать все\" does, without a window: every question\n"
        "takes its default answer; the log lines and messages are printed.\n"
        "The project's plug-in library is loaded wherever it lies; its path is\n"
        "printed before it is loaded (\"Загрузка библиотеки: PATH\").\n"
        "Exit code: 0 built, 1 not built, 2 bad arguments.\n";
    if (args.size() == 2 && (args.at(1) == QLatin1StringView("--help") || args.at(1) == QLatin1StringView("-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.size() != 2 || args.at(1).startsWith(QLatin1Char('-'))) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const QString project = QFileInfo(args.at(1)).absoluteFilePath();

    Transcript transcript;
    movra::ScriptedDialogs dialogs;
    dialogs.onRecord = [&transcript](const movra::DialogRecord& r) {
        if (isMessage(r)) transcript.message(QStringLiteral("[") + r.caption + QStringLiteral("] ") + r.text);
    };
    movra::RecordingSink sink;
    sink.onLogLine = [&transcript](const QString& line) { transcript.log(line); };
    movra::setDialogs(&dialogs);
    movra::setMainSink(&sink);

    // The loader's log line names the library before its code runs and is
    // printed (and flushed) at once: a second line on stderr would read as a
    // second load.
    movra::PluginLoadGuard& guard = movra::pluginLoadGuard();
    guard.policy = movra::PluginLoadPolicy::LoadNamed;

    movra::buildSettings().initPauseMs = 0;
    movra::installBuildServices();
    movra::projectHooks().resetProject = [](bool newProject) { return movra::ResetProject(newProject); };
    // What the program's start-up wires for a project load, the headless
    // parts of it: the register-map table names the console and language
    // data are sized by.
    movra::installRegMapIniHook();
    // The extra flags' names: a damaged [NameDopFlag] stops this build as it
    // stops the program's.
    movra::installExtraFlagHooks();

    int rc = 1;
    // The build reads the project again with its console INI files; read at
    // the opening as well, every damaged file would be reported twice. The
    // opening here only prepares the build, so the files are read once, by it.
    auto& readConsoleData = movra::projectHooks().readConsoleData;
    const auto consoleReader = std::exchange(readConsoleData, nullptr);
    const bool opened = movra::OpenProjectFile(project);
    readConsoleData = consoleReader;
    if (opened) {
        // As the program does when it starts on a project: the settings table
        // of [Nastr] (the only reader of YesPoliLang) after the project load.
        movra::ReadNastr(project);
        transcript.openingDone();
        // The build reads the project again, and the Base ID file with it, as
        // the program's build does; installed only now, the reader tells its
        // messages (file missing, bad checksum or count) once.
        movra::installBaseIDHooks();
        rc = movra::N29Click() ? 0 : 1;
    }
    // A project file the opening refused is a build refused too: said so
    // after its reason.
    transcript.finish();
    print(movra::BuildVerdictText(rc == 0, QString()));
    movra::ResetProjectModel();
    movra::setDialogs(nullptr);
    movra::setMainSink(nullptr);
    return rc;
}
