#pragma once
// How headless code asks the user. The GUI answers with Qt dialogs on the main
// thread; tests and the headless build use ScriptedDialogs, which records every
// text and answers from a queue.
#include <QString>
#include <QStringList>
#include <QVariant>

#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace movra {

// Message-box flags and results keep the Windows values, so callers read like
// the message boxes they replace.
namespace mb {
constexpr int Ok = 0x00, OkCancel = 0x01, AbortRetryIgnore = 0x02, YesNoCancel = 0x03, YesNo = 0x04,
              RetryCancel = 0x05;
constexpr int IconError = 0x10, IconQuestion = 0x20, IconWarning = 0x30, IconInformation = 0x40;
constexpr int ButtonMask = 0x0F, IconMask = 0xF0;
// The second button is the default one (Enter presses it; scripted answers take it).
constexpr int DefButton2 = 0x100;
}  // namespace mb
namespace id {
constexpr int Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7;
}  // namespace id

// MessageDlgRus kinds: the dialog's title follows the kind.
enum class DlgKind { Warning = 0, Error = 1, Information = 2, Confirmation = 3, Custom = 4 };
// MessageDlgRus button set (bit flags); the result is the id:: value of the pressed button.
namespace btn {
constexpr int Yes = 1, No = 2, Ok = 4, Cancel = 8, Abort = 16, Retry = 32, Ignore = 64, All = 128;
// Not a button: Enter answers the button that keeps things as they are
// ("Отмена", else "Нет") instead of the first one. For a question whose
// "Да" replaces what someone else wrote.
constexpr int DefaultKeeps = 256;
}
QString dlgKindTitle(DlgKind kind);  // "Предупреждение", "Ошибка", "Информация", "Подтверждение", ""

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A Windows-style message box: text, caption, mb:: flags; returns an id:: value.
    virtual int messageBox(const QString& text, const QString& caption, int flags) = 0;
    // MessageDlgRus: title by kind, Russian button captions; returns an id:: value.
    virtual int messageDlg(const QString& text, DlgKind kind, int buttons) = 0;
    // ShowMessage: plain information box titled with the program's caption.
    virtual void showMessage(const QString& text) = 0;
    // File choice; an empty result means cancelled.
    virtual QString openFileName(const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QString saveFileName(const QString& caption, const QString& dir, const QString& filter) = 0;
    // InputQuery: true when confirmed; value holds the start text and receives the answer.
    virtual bool inputQuery(const QString& caption, const QString& prompt, QString& value) = 0;
    // A named modal dialog the build asks for (for example "FuncOrder"); data in and out.
    // Returns false when the user cancelled.
    virtual bool modal(const QString& name, QVariant& data) = 0;
};

// The one Dialogs of the process. Starts as a ScriptedDialogs answering defaults.
Dialogs& dialogs();
// Installs d (not owned); nullptr restores the default.
void setDialogs(Dialogs* d);

struct DialogRecord {
    QString kind;     // "messageBox", "messageDlg", "showMessage", "openFileName", "saveFileName", "inputQuery", "modal"
    QString text;     // message text, prompt, or modal name
    QString caption;  // caption or title
    int flags = 0;    // mb:: flags, btn:: buttons, or DlgKind as int
    int result = 0;   // what was answered (id:: value or 1/0)
    // Asked from a thread other than the application's: a real dialog there
    // would be a widget made off the GUI thread (tests check none is).
    bool offMainThread = false;
};

// Records every call; answers from a queue, or with the default: the first
// button of the set (Yes, Ok, Abort, Retry), empty file names, unchanged input,
// and modal dialogs accepted with their data unchanged. Thread-safe.
class ScriptedDialogs : public Dialogs {
public:
    int messageBox(const QString& text, const QString& caption, int flags) override;
    int messageDlg(const QString& text, DlgKind kind, int buttons) override;
    void showMessage(const QString& text) override;
    QString openFileName(const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& dir, const QString& filter) override;
    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override;
    bool modal(const QString& name, QVariant& data) override;

    // Queue an answer: an id:: value for boxes, a QString for file names and
    // input, a bool or a replacement QVariant for modal dialogs.
    void queue(const QVariant& answer);
    std::vector<DialogRecord> records() const;
    QStringList texts() const;  // the text of every record, in order
    void clear();
    // Called with each record as it is made (the headless build prints them).
    std::function<void(const DialogRecord&)> onRecord;

private:
    bool takeAnswer(QVariant& out);
    void add(const DialogRecord& r);
    mutable std::mutex mutex_;
    std::deque<QVariant> answers_;
    std::vector<DialogRecord> records_;
};

// The answer a box gives when it is closed without a choice, as Esc closes
// it: "Отмена" where it has one, else "Нет", else (Abort/Retry/Ignore)
// "Прервать", else "ОК". For mb:: flags and for btn:: button sets.
int escapeAnswerOfFlags(int flags);
int escapeAnswerOfSet(int buttons);

// Names of files the program writes where the user may keep a file of his own.
//
// A free name for a new file: `path` itself when nothing is there, else
// "<name> (2).<ext>", "<name> (3).<ext>", ... the first that does not exist.
QString unusedFileName(const QString& path);
// The extension of a filter's first pattern ("Файл ECO(*.eco)|*.eco" gives
// "eco"); empty when the first pattern names no single extension ("*.*").
QString filterDefaultSuffix(const QString& filter);
// A name from a save dialog completed with `suffix` ("eco"): the name as it
// is when it already ends with "." + suffix (in any letter case).
QString completeSaveName(const QString& chosen, const QString& suffix);
// "Файл X уже существует. Заменить его?"
QString replaceExistingQuestion(const QString& path);
// The save dialog for a file of one kind. Its answer is completed with
// `suffix` (the filter's first extension when empty); a dialog that returned
// the name without it asked about another file than the one written, so when
// the completed name exists the user is asked here whether to replace it
// ("Нет", the default, gives an empty result as a cancelled dialog does).
QString saveFileNameCompleted(const QString& caption, const QString& dir, const QString& filter,
                              const QString& suffix = QString());

// How an export at a fixed name treats a file already there that this
// process did not write (another export, an edit in an office program):
// the user is asked, naming it, and "Да" replaces it, "Нет" (the default)
// writes a new file under a free name beside it, "Отмена" writes nothing.
// Returns the path to write, or empty when cancelled. A file this process
// wrote there last (noteExportWritten) is replaced unasked.
QString exportTargetAsking(const QString& path);
// The question exportTargetAsking asks; `freeName` is the new file's name.
QString exportExistsQuestion(const QString& path, const QString& freeName);
// Notes a file an export wrote as this process's own, and says in the log
// pane "<what>: записан файл <path>".
void noteExportWritten(const QString& path, const QString& what);
// Says in the log pane that an export wrote nothing to `path` (cancelled).
void logExportCancelled(const QString& path);

// The caption of the main window, the default title of message boxes.
inline QString mainCaption() { return QStringLiteral(u"Мовра для создания микропрограмм"); }

}  // namespace movra
