#include "platform/dialogs.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

namespace movra {
namespace {
ScriptedDialogs& defaultDialogs() {
    static ScriptedDialogs d;
    return d;
}
std::atomic<Dialogs*> g_dialogs{nullptr};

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

int firstButtonOfSet(int buttons) {
    if (buttons & btn::Yes) return id::Yes;
    if (buttons & btn::Ok) return id::Ok;
    if (buttons & btn::Abort) return id::Abort;
    if (buttons & btn::Retry) return id::Retry;
    if (buttons & btn::No) return id::No;
    if (buttons & btn::Cancel) return id::Cancel;
    return id::Ok;
}
}  // namespace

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
    r.offMainThread = app && QThread::currentThread() != app->thread();
    {
        std::lock_guard lock(mutex_);
        records_.push_back(r);
    }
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

void ScriptedDialogs::showMessage(const QString& text) {
    add({QStringLiteral("showMessage"), text, mainCaption(), 0, id::Ok});
}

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

void ScriptedDialogs::clear() {
    std::lock_guard lock(mutex_);
    records_.clear();
    answers_.clear();
}

}  // namespace movra
