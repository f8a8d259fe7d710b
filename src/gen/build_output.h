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

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/build_stamp.h"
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

class BuildOutputs;

// An output made piece by piece (the large headers): inside an open scope
// each piece goes at once to the output's temporary, and a kept header is
// compared with its file on the way, so the whole text is never in memory;
// without a scope the pieces are gathered and written by writeBuildOutput at
// the end. Dropped unfinished (a failed stage, an exception), it leaves
// nothing behind.
class BuildOutputWriter {
public:
    explicit BuildOutputWriter(const QString& path, OutputRule rule = OutputRule::Replace);
    ~BuildOutputWriter();
    BuildOutputWriter(const BuildOutputWriter&) = delete;
    BuildOutputWriter& operator=(const BuildOutputWriter&) = delete;

    void append(QByteArrayView piece);
    // As writeBuildOutput with all the pieces.
    bool finish(QString* error = nullptr);

private:
    void divergeFromFile();
    QString path_;
    OutputRule rule_;
    std::unique_ptr<TemporaryBeside> temporary_;  // inside a scope
    std::unique_ptr<FileComparison> comparison_;  // a kept header inside a scope
    QByteArray gathered_;                         // without a scope
    Sha256 hash_;                                 // of every piece, inside a scope
    QString copyFailure_;                         // the kept header's start could not be copied
    BuildOutputs* scope_ = nullptr;
    bool inScope_ = false;
    bool finished_ = false;
};

class BuildOutputs {
public:
    BuildOutputs();
    // Drops what was not committed.
    ~BuildOutputs();
    BuildOutputs(const BuildOutputs&) = delete;
    BuildOutputs& operator=(const BuildOutputs&) = delete;

    // Puts every held file in its place and closes the scope. False, with
    // *error naming the file, when one could not be written or replaced;
    // then no file was changed. `beforeRenames` runs once every target
    // passed its checks, before the first rename (the build marks its set
    // as being replaced there); false from it fails the commit unchanged.
    bool commit(QString* error = nullptr, const std::function<bool(QString*)>& beforeRenames = {});
    // Drops every held file (its temporary goes) and closes the scope.
    void discard();
    // How many files the last commit renamed into place (a failed one may
    // have renamed none).
    std::size_t renamed() const { return renamed_; }

    // A held output that a failed build keeps under a name of its own (the
    // compile log: its lines find what stopped the build): when the scope
    // closes without a commit, or a commit fails before that file was
    // renamed, its held bytes are renamed to `as` instead of dropped. Its
    // target, the last build's, stays as it was. When the bytes cannot be
    // kept (their temporary or its rename failed) an earlier file at `as`
    // is removed, so that it never passes for this build's.
    void keepOnFailure(const QString& path, const QString& as);
    struct Kept {
        QString path;   // the name it was kept under
        QString error;  // why it could not be; empty when it was
        QString earlier;  // an earlier build's file at `path` that stays: why it was not removed
    };
    // What the scope's close kept so (or failed to keep).
    const std::vector<Kept>& kept() const { return kept_; }

    // The paths held, in the order first written.
    QStringList paths() const;
    // The file that holds a path's bytes until the commit (its temporary, or
    // the target itself when a kept header is unchanged); empty when none.
    QString heldFile(const QString& path) const;
    // The SHA-256 (hex) of the bytes held for a path, taken as they were
    // written (the build stamp names it without reading the file back);
    // empty when heldFile is.
    QString heldSha256(const QString& path) const;

private:
    struct Entry {
        QString path;
        QString temporary;    // the bytes, beside the target; empty when unchanged or failed
        QString failure;      // why the temporary could not be written
        bool unchanged = false;  // a kept header that already holds the bytes
        FileIdentity kept;    // that header as it was compared
        QString sha256;       // of the bytes held
    };
    friend bool writeBuildOutput(const QString&, const QByteArray&, QString*, OutputRule);
    friend class BuildOutputWriter;
    void hold(const QString& path, const QByteArray& bytes, OutputRule rule);
    // The entry of path, emptied (its earlier temporary removed).
    Entry& place(const QString& path);
    // Drops entries[from...]: each temporary goes, or is kept by its rule.
    void drop(std::vector<Entry>& entries, std::size_t from);

    std::vector<Entry> entries_;
    std::vector<std::pair<QString, QString>> keepOnFailure_;  // path, kept as
    std::vector<Kept> kept_;
    std::size_t renamed_ = 0;
    BuildOutputs* outer_ = nullptr;
    bool open_ = true;
};

}  // namespace movra
