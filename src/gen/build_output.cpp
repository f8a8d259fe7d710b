#include "gen/build_output.h"

#include "gen/gen_run.h"
#include "gen/header_writer.h"
#include "platform/file_access.h"
#include "platform/text_file.h"

namespace movra {

namespace {

BuildOutputs*& current() {
    static BuildOutputs* open = nullptr;
    return open;
}

void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

}  // namespace

void writeRunOutput(const QString& path, const QByteArray& bytes, OutputRule rule) {
    QString error;
    if (!writeBuildOutput(path, bytes, &error, rule)) throw GenError(error);
}

bool buildOutputsHeld() { return current() != nullptr; }

bool writeBuildOutput(const QString& path, const QByteArray& bytes, QString* error, OutputRule rule) {
    if (BuildOutputs* open = current()) {
        open->hold(path, bytes, rule);
        return true;
    }
    if (rule == OutputRule::KeepIfSame) return saveHeaderBytes(path, bytes, error) != HeaderSave::Failed;
    return writeFileAtomic(path, bytes, error);
}

BuildOutputs::BuildOutputs() : outer_(current()) { current() = this; }

BuildOutputs::~BuildOutputs() { discard(); }

void BuildOutputs::hold(const QString& path, const QByteArray& bytes, OutputRule rule) {
    // Held until the build ends: a text grown line by line keeps up to as
    // much room again as it holds, which is given back here.
    QByteArray held = bytes;
    if (held.capacity() - held.size() > held.size() / 16) held.squeeze();
    for (Entry& e : entries_)
        if (e.path == path) {
            e.bytes = std::move(held);
            e.rule = rule;
            return;
        }
    entries_.push_back({path, std::move(held), rule});
}

void BuildOutputs::discard() {
    entries_.clear();
    if (!open_) return;
    open_ = false;
    if (current() == this) current() = outer_;
}

QStringList BuildOutputs::paths() const {
    QStringList out;
    for (const Entry& e : entries_) out << e.path;
    return out;
}

const QByteArray* BuildOutputs::held(const QString& path) const {
    for (const Entry& e : entries_)
        if (e.path == path) return &e.bytes;
    return nullptr;
}

bool BuildOutputs::commit(QString* error) {
    // Closed first: whatever happens below, the scope holds nothing more.
    std::vector<Entry> entries = std::move(entries_);
    discard();
    struct Pending {
        QString temporary;
        QString target;
    };
    std::vector<Pending> pending;
    auto dropPending = [&pending] {
        for (const Pending& p : pending) removeTemporary(p.temporary);
    };
    for (const Entry& e : entries) {
        if (e.path.isEmpty()) {
            dropPending();
            setError(error, QStringLiteral(u"Не задано имя файла"));
            return false;
        }
        if (e.rule == OutputRule::KeepIfSame && fileHoldsBytes(e.path, e.bytes)) continue;
        // A link, a FIFO or a folder at an output's name fails the build before
        // any file is changed; temporaries of an earlier build that was killed
        // while writing go.
        if (!writableTarget(e.path, error)) {
            dropPending();
            return false;
        }
        removeStaleTemporaries(e.path);
        const QString temporary = writeTemporaryBeside(e.path, e.bytes, error);
        if (temporary.isEmpty()) {
            dropPending();
            return false;
        }
        pending.push_back({temporary, e.path});
    }
    // Every file is written; a rename replaces its target in one step.
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const Pending& p = pending[i];
        if (!replaceWithTemporary(p.temporary, p.target, error)) {
            for (std::size_t k = i + 1; k < pending.size(); ++k) removeTemporary(pending[k].temporary);
            return false;
        }
    }
    return true;
}

}  // namespace movra
