/*
 * Holds the process-wide Dialogs slot and ScriptedDialogs, the answerer used when none is
 * installed. ScriptedDialogs takes each answer from a queue filled by queue() or, when the queue
 * is empty, from the default button of the call, and it records every call together with the
 * answer it gave. The file helpers route their questions through dialogs(), so whichever Dialogs
 * is installed answers them: they complete save names, find a free "name (n)" file and decide
 * whether an export may replace an existing file. noteExportWritten stores the stamp that lets a
 * later exportTargetAsking replace its own export without asking.
 */
#include "platform/dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <atomic>

#include "platform/file_guard.h"
#include "platform/main_sink.h"

namespace movra {
namespace {
// A function-local static, built on first use; dialogs() falls back to it whenever the slot is
// null.
ScriptedDialogs& defaultDialogs() {
    static ScriptedDialogs d;
    return d;
}
// Null means "use defaultDialogs". Only the pointer is atomic, so the object it points to must
// outlive its installation.
std::atomic<Dialogs*> g_dialogs{nullptr};

// The unscripted answer for messageBox, which is its default button. DefButton2 picks the second
// button of the set, so YesNo|DefButton2 gives No and AbortRetryIgnore|DefButton2 gives Retry. A
// set with no second button falls through to its first button, and a lone Ok gives Ok.
int firstButtonOfFlags(int flags) {
    if (flags & mb::DefButton2) {
        switch (flags & mb::ButtonMask) {
        case mb::OkCancel:
        case mb::RetryCancel: return id::Cancel;
        case mb::AbortRetryIgnore: return id::Retry;
        case mb::YesNoCancel:
        case mb::YesNo: return id::No;
        default: break;
        }
    }
    switch (flags & mb::ButtonMask) {
    case mb::OkCancel: return id::Ok;
    case mb::AbortRetryIgnore: return id::Abort;
    case mb::YesNoCancel:
    case mb::YesNo: return id::Yes;
    case mb::RetryCancel: return id::Retry;
    default: return id::Ok;
    }
}

// DefaultKeeps makes Cancel (or else No) the default when the set has it. Otherwise the preference
// is Yes, Ok, Abort, Retry, No, Cancel: Yes|No|Cancel gives Yes, or Cancel with DefaultKeeps. An
// empty set gives Ok.
int firstButtonOfSet(int buttons) {
    if (buttons & btn::DefaultKeeps) {
        if (buttons & btn::Cancel) return id::Cancel;
        if (buttons & btn::No) return id::No;
    }
    if (buttons & btn::Yes) return id::Yes;
    if (buttons & btn::Ok) return id::Ok;
    if (buttons & btn::Abort) return id::Abort;
    if (buttons & btn::Retry) return id::Retry;
    if (buttons & btn::No) return id::No;
    if (buttons & btn::Cancel) return id::Cancel;
    return id::Ok;
}
}  // namespace

// Cancel wherever the set has it, No for YesNo, Abort for AbortRetryIgnore, and Ok for any other
// set.
int escapeAnswerOfFlags(int flags) {
    switch (flags & mb::ButtonMask) {
    case mb::OkCancel:
    case mb::YesNoCancel:
    case mb::RetryCancel: return id::Cancel;
    case mb::YesNo: return id::No;
    case mb::AbortRetryIgnore: return id::Abort;
    default: return id::Ok;
    }
}

// Cancel wins over No; a set with neither gives Ok.
int escapeAnswerOfSet(int buttons) {
    if (buttons & btn::Cancel) return id::Cancel;
    if (buttons & btn::No) return id::No;
    return id::Ok;
}

// Used as the recorded caption of messageDlg; a kind not listed gives an empty caption.
QString dlgKindTitle(DlgKind kind) {
    switch (kind) {
    case DlgKind::Warning: return QStringLiteral(u"Предупреждение");
    case DlgKind::Error: return QStringLiteral(u"Ошибка");
    case DlgKind::Information: return QStringLiteral(u"Информация");
    case DlgKind::Confirmation: return QStringLiteral(u"Подтверждение");
    default: return QString();
    }
}

Dialogs& dialogs() {
    Dialogs* d = g_dialogs.load();
    return d ? *d : defaultDialogs();
}

void setDialogs(Dialogs* d) { g_dialogs.store(d); }

// Front first, under the lock. It returns false on an empty queue, and the caller then falls back
// to the default button.
bool ScriptedDialogs::takeAnswer(QVariant& out) {
    std::lock_guard lock(mutex_);
    if (answers_.empty()) return false;
    out = answers_.front();
    answers_.pop_front();
    return true;
}

void ScriptedDialogs::add(const DialogRecord& record) {
    DialogRecord r = record;
    const QCoreApplication* app = QCoreApplication::instance();
    // False when no application object exists yet.
    r.offMainThread = app && QThread::currentThread() != app->thread();
    {
        std::lock_guard lock(mutex_);
        records_.push_back(r);
    }
    // Called after the lock is released, so the callback may call records() or texts() without
    // deadlocking on the non-recursive mutex.
    if (onRecord) onRecord(r);
}

int ScriptedDialogs::messageBox(const QString& text, const QString& caption, int flags) {
    QVariant a;
    const int result = takeAnswer(a) ? a.value<int>() : firstButtonOfFlags(flags);
    add({QStringLiteral("messageBox"), text, caption, flags, result});
    return result;
}

int ScriptedDialogs::messageDlg(const QString& text, DlgKind kind, int buttons) {
    QVariant a;
    const int result = takeAnswer(a) ? a.value<int>() : firstButtonOfSet(buttons);
    add({QStringLiteral("messageDlg"), text, dlgKindTitle(kind), buttons, result});
    return result;
}

// Takes no queued answer, so a script need not queue one for a plain message; the record always
// says Ok.
void ScriptedDialogs::showMessage(const QString& text) {
    add({QStringLiteral("showMessage"), text, mainCaption(), 0, id::Ok});
}

// The record keeps the chosen path as its text and marks 1 when a name came back and 0 when it
// came back empty. The folder and the filter are ignored.
QString ScriptedDialogs::openFileName(const QString& caption, const QString&, const QString&) {
    QVariant a;
    const QString result = takeAnswer(a) ? a.toString() : QString();
    add({QStringLiteral("openFileName"), result, caption, 0, result.isEmpty() ? 0 : 1});
    return result;
}

QString ScriptedDialogs::saveFileName(const QString& caption, const QString&, const QString&) {
    QVariant a;
    const QString result = takeAnswer(a) ? a.toString() : QString();
    add({QStringLiteral("saveFileName"), result, caption, 0, result.isEmpty() ? 0 : 1});
    return result;
}

// A Bool answer decides the result and leaves the value alone. Any other answer replaces the value
// and counts as confirmed. With no answer, the call confirms and the value is unchanged.
bool ScriptedDialogs::inputQuery(const QString& caption, const QString& prompt, QString& value) {
    QVariant a;
    bool ok = true;
    if (takeAnswer(a)) {
        if (a.typeId() == QMetaType::Bool) ok = a.toBool();
        else value = a.toString();
    }
    add({QStringLiteral("inputQuery"), prompt, caption, 0, ok ? 1 : 0});
    return ok;
}

bool ScriptedDialogs::modal(const QString& name, QVariant& data) {
    QVariant a;
    bool ok = true;
    if (takeAnswer(a)) {
        if (a.typeId() == QMetaType::Bool) ok = a.toBool();
        else data = a;
    }
    add({QStringLiteral("modal"), name, QString(), 0, ok ? 1 : 0});
    return ok;
}

// Answers are consumed in order by the next call of any kind except showMessage, so a script must
// queue them in the order the questions come.
void ScriptedDialogs::queue(const QVariant& answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(answer);
}

std::vector<DialogRecord> ScriptedDialogs::records() const {
    std::lock_guard lock(mutex_);
    return records_;
}

QStringList ScriptedDialogs::texts() const {
    std::lock_guard lock(mutex_);
    QStringList out;
    for (const auto& r : records_) out << r.text;
    return out;
}

// Drops pending answers too, so leftovers from one run do not answer the next.
void ScriptedDialogs::clear() {
    std::lock_guard lock(mutex_);
    records_.clear();
    answers_.clear();
}

// Tries "stem (2).ext", then "(3)" and so on, and returns the first free name: "out.txt" gives
// "out (2).txt", "a.tar.gz" gives "a.tar (2).gz" and "README" gives "README (2)". The loop ends
// only on a free name.
QString unusedFileName(const QString& path) {
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return path;
    const QFileInfo fi(path);
    const QDir dir = fi.absoluteDir();
    const QString suffix = fi.suffix();
    const QString stem = suffix.isEmpty() ? fi.fileName() : fi.completeBaseName();
    const QString ext = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    for (int n = 2;; ++n) {
        const QString candidate = dir.filePath(stem + QStringLiteral(" (%1)").arg(n) + ext);
        // A dangling link counts as taken: a write there would follow it.
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink()) return candidate;
    }
}

// "Text|*.txt;*.log" takes "*.txt" and gives "txt". Without '|', the whole filter is the pattern
// list. A first pattern that is not one plain extension, such as "*.*", gives an empty suffix.
QString filterDefaultSuffix(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    const QString patterns = parts.size() > 1 ? parts[1] : parts.value(0);
    const QString first = patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts).value(0).trimmed();
    static const QRegularExpression kOneExtension(QStringLiteral(R"(^\*\.([A-Za-z0-9_]+)$)"));
    const QRegularExpressionMatch m = kOneExtension.match(first);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The check ignores case, so "a.TXT" stays as it is with suffix "txt", while "a" becomes "a.txt".
QString completeSaveName(const QString& chosen, const QString& suffix) {
    if (chosen.isEmpty() || suffix.isEmpty()) return chosen;
    const QString ext = QLatin1Char('.') + suffix;
    return chosen.endsWith(ext, Qt::CaseInsensitive) ? chosen : chosen + ext;
}

QString replaceExistingQuestion(const QString& path) {
    return QStringLiteral(u"Файл %1 уже существует. Заменить его?").arg(QDir::toNativeSeparators(path));
}

QString saveFileNameCompleted(const QString& caption, const QString& dir, const QString& filter,
                              const QString& suffix) {
    const QString chosen = dialogs().saveFileName(caption, dir, filter);
    const QString completed = completeSaveName(chosen, suffix.isEmpty() ? filterDefaultSuffix(filter) : suffix);
    // When completion added nothing, the chosen name is returned without a question of this
    // function's own.
    if (completed == chosen) return chosen;
    const QFileInfo target(completed);
    if (!target.exists() && !target.isSymLink()) return completed;
    // The default is No, so the unscripted answer refuses the replacement. Any answer but Yes
    // returns an empty name.
    const int answer = dialogs().messageBox(replaceExistingQuestion(completed), caption.isEmpty() ? mainCaption() : caption,
                                            mb::YesNo | mb::IconWarning | mb::DefButton2);
    return answer == id::Yes ? completed : QString();
}

QString exportExistsQuestion(const QString& path, const QString& freeName) {
    return QStringLiteral(u"Файл %1 уже существует.\n"
                          u"\"Да\" - заменить его, \"Нет\" - записать новый файл %2, \"Отмена\" - ничего не записывать.")
        .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(QFileInfo(freeName).fileName()));
}

QString exportTargetAsking(const QString& path) {
    const QFileInfo target(path);
    // A free path, including one that is not a dangling link, is used as it is.
    if (!target.exists() && !target.isSymLink()) return path;
    // The export this process wrote there last, unchanged since: nothing of
    // anyone else's is replaced.
    const FileStamp known = knownFileStamp(path);
    // The stamp must exist and match the disk, so an export changed since, or never noted, is
    // asked about.
    if (target.isFile() && !target.isSymLink() && known.taken && known.exists && known.sameAs(FileStamp::ofDisk(path)))
        return path;
    // Computed before the question, because the question text names it as the "No" choice.
    const QString freeName = unusedFileName(path);
    // Only a regular file can be replaced; a link, a folder or a pipe keeps its place.
    if (!target.isFile() || target.isSymLink()) return freeName;
    // DefButton2 makes No the default, so the unscripted answer writes the free name and leaves
    // the existing file alone.
    const int answer = dialogs().messageBox(exportExistsQuestion(path, freeName), mainCaption(),
                                            mb::YesNoCancel | mb::IconQuestion | mb::DefButton2);
    if (answer == id::Yes) return path;
    if (answer == id::No) return freeName;
    logExportCancelled(path);
    return QString();
}

void noteExportWritten(const QString& path, const QString& what) {
    // The stamp taken right after the write is what lets exportTargetAsking replace this file
    // later without asking.
    noteFileStamp(path, FileStamp::ofDisk(path));
    mainSink().showLogPanel();
    mainSink().addLogLine(what + QStringLiteral(u": записан файл ") + QDir::toNativeSeparators(path), LogBlack);
}

void logExportCancelled(const QString& path) {
    mainSink().showLogPanel();
    mainSink().addLogLine(QStringLiteral(u"Файл %1 не записан: замена отменена").arg(QDir::toNativeSeparators(path)),
                          LogBlack);
}

}  // namespace movra
