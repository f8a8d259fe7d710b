#pragma once
// The files a build makes (images, listings, headers, Const.h, the Java
// lists, the language layout log) are written only when the whole build
// succeeded: a failed build leaves the project folder as it was.
//
// While a BuildOutputs scope is open, writeBuildOutput holds each file in
// memory instead of writing it. The build commits the scope once every stage
// has passed: every changed file is first written to a temporary file beside
// its target, and only when all of them are written are they renamed over
// their targets, so a failed write (a full disk, a read-only folder) changes
// nothing either. A scope closed without a commit (any failure, an exception)
// drops what it holds. Without an open scope (a single command such as
// "Создать ECO файл", a tool, a test of one writer) the file is written at
// once, through a temporary file and a rename.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace movra {

enum class OutputRule {
    Replace,     // the file is written anew
    KeepIfSame,  // a header that holds the same bytes keeps its file and time stamp
};

// Writes (or, inside an open scope, holds) one output of the build. False,
// with *error set, when a direct write failed; holding never fails.
bool writeBuildOutput(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                      OutputRule rule = OutputRule::Replace);

// The same inside a generator run: a failed write throws GenError.
void writeRunOutput(const QString& path, const QByteArray& bytes, OutputRule rule = OutputRule::Replace);

// True while a build holds its outputs.
bool buildOutputsHeld();

class BuildOutputs {
public:
    BuildOutputs();
    // Drops what was not committed.
    ~BuildOutputs();
    BuildOutputs(const BuildOutputs&) = delete;
    BuildOutputs& operator=(const BuildOutputs&) = delete;

    // Writes every held file and closes the scope. False, with *error naming
    // the file, when one could not be written; then no file was changed.
    bool commit(QString* error = nullptr);
    // Drops every held file and closes the scope.
    void discard();

    // The paths held, in the order first written.
    QStringList paths() const;
    // The bytes held for a path, or null when none.
    const QByteArray* held(const QString& path) const;

private:
    struct Entry {
        QString path;
        QByteArray bytes;
        OutputRule rule;
    };
    friend bool writeBuildOutput(const QString&, const QByteArray&, QString*, OutputRule);
    void hold(const QString& path, const QByteArray& bytes, OutputRule rule);

    std::vector<Entry> entries_;
    BuildOutputs* outer_ = nullptr;
    bool open_ = true;
};

}  // namespace movra
