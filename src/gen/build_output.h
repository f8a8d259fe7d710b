#pragma once
// The files a build makes (images, listings, headers, Const.h, the Java
// lists, the language layout log) replace their targets only when the whole
// build succeeded: a failed build leaves the project folder as it was.
//
// While a BuildOutputs scope is open, writeBuildOutput puts each file at once
// into a temporary file beside its target (the bytes are not kept: a large
// project's outputs are tens of megabytes) and the scope remembers it. The
// build commits the scope once every stage has passed: the targets are
// checked (a link, a FIFO or a folder at a name, a kept header changed by
// another program during the build) and only when all of them pass are the
// temporaries renamed over their targets. A temporary that could not be
// written (a full disk, a read-only folder) fails the commit, naming the
// file, and changes nothing. A scope closed without a commit (any failure, an
// exception) removes its temporaries. Without an open scope (a single command
// such as "Создать ECO файл", a tool, a test of one writer) the file is
// written at once, through a temporary file and a rename.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

#include "platform/file_access.h"

namespace movra {

enum class OutputRule {
    Replace,     // the file is written anew
    KeepIfSame,  // a header that holds the same bytes keeps its file and time stamp
};

// Writes (or, inside an open scope, holds) one output of the build. False,
// with *error set, when a direct write failed; holding never fails here (a
// temporary that could not be written fails the commit).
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

    // Puts every held file in its place and closes the scope. False, with
    // *error naming the file, when one could not be written or replaced;
    // then no file was changed.
    bool commit(QString* error = nullptr);
    // Drops every held file (its temporary goes) and closes the scope.
    void discard();

    // The paths held, in the order first written.
    QStringList paths() const;
    // The file that holds a path's bytes until the commit (its temporary, or
    // the target itself when a kept header is unchanged); empty when none.
    QString heldFile(const QString& path) const;

private:
    struct Entry {
        QString path;
        QString temporary;    // the bytes, beside the target; empty when unchanged or failed
        QString failure;      // why the temporary could not be written
        bool unchanged = false;  // a kept header that already holds the bytes
        FileIdentity kept;    // that header as it was compared
    };
    friend bool writeBuildOutput(const QString&, const QByteArray&, QString*, OutputRule);
    void hold(const QString& path, const QByteArray& bytes, OutputRule rule);

    std::vector<Entry> entries_;
    BuildOutputs* outer_ = nullptr;
    bool open_ = true;
};

}  // namespace movra
