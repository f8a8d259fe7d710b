#pragma once
// Small helpers shared by the test executables.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include "platform/dialogs.h"
#include "platform/main_sink.h"

namespace movra {

// A QString from a UTF-16 literal (u"..."), for the Cyrillic texts of the tests.
inline QString S(const char16_t* s) { return QString::fromUtf16(s); }

}  // namespace movra

namespace movra::test {

// tests/fixtures/<rel>
QString fixturePath(const QString& rel);
QByteArray readAll(const QString& path);
void writeAll(const QString& path, const QByteArray& bytes);
// INI text (CR LF) with the value of the first line "key=..." replaced; empty
// when no line starts with the key (a mutation test's file from a good one).
QByteArray withIniValue(const QByteArray& ini, const QByteArray& key, const QByteArray& value);

// A second copy of the program under test: a child of the test process (the
// same executable) that waits until it is ended, with the object.
class RunningCopy {
public:
    RunningCopy();
    ~RunningCopy();
    RunningCopy(const RunningCopy&) = delete;
    RunningCopy& operator=(const RunningCopy&) = delete;
    const qint64 pid;
};

// Installs a fresh ScriptedDialogs and RecordingSink for the test's lifetime.
class ScopedUi {
public:
    ScopedUi();
    ~ScopedUi();
    ScriptedDialogs dialogs;
    RecordingSink sink;
};

}  // namespace movra::test
