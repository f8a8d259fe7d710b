#include "gen/build_output.h"

#include <QDir>

#include <algorithm>
#include <utility>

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

BuildOutputs::Entry& BuildOutputs::place(const QString& path) {
    Entry* entry = nullptr;
    for (Entry& e : entries_)
        if (e.path == path) entry = &e;
    if (!entry) {
        entries_.push_back({path, {}, {}, false, {}, {}});
        entry = &entries_.back();
        // Temporaries of an earlier build that was killed while writing go.
        if (!path.isEmpty()) removeStaleTemporaries(path);
    }
    // A file written again in the same build: only its last bytes count.
    removeTemporary(entry->temporary);
    *entry = {path, {}, {}, false, {}, {}};
    if (path.isEmpty()) entry->failure = QStringLiteral(u"Не задано имя файла");
    return *entry;
}

void BuildOutputs::hold(const QString& path, const QByteArray& bytes, OutputRule rule) {
    Entry& entry = place(path);
    if (!entry.failure.isEmpty()) return;
    Sha256 hash;
    hash.add(bytes);
    entry.sha256 = hash.hex();
    // A header that already holds these bytes keeps its file and time stamp;
    // what it was is remembered, so a change made to it meanwhile is noticed.
    if (rule == OutputRule::KeepIfSame && userFileHolds(path, bytes, &entry.kept)) {
        entry.unchanged = true;
        return;
    }
    entry.temporary = writeTemporaryBeside(path, bytes, &entry.failure);
}

void BuildOutputs::drop(std::vector<Entry>& entries, std::size_t from) {
    for (std::size_t k = from; k < entries.size(); ++k) {
        Entry& e = entries[k];
        const auto rule = std::find_if(keepOnFailure_.begin(), keepOnFailure_.end(),
                                       [&](const auto& r) { return r.first == e.path; });
        if (rule == keepOnFailure_.end()) {
            removeTemporary(e.temporary);
            e.temporary.clear();
            continue;
        }
        if (e.temporary.isEmpty() && e.failure.isEmpty()) continue;
        // A rename beside its target: the bytes are not copied. Bytes that
        // never reached their temporary (a read-only folder, a full disk)
        // are lost, and that is said.
        Kept kept{rule->second, e.failure, {}};
        if (!e.temporary.isEmpty() && !replaceWithTemporary(e.temporary, rule->second, &kept.error) &&
            kept.error.isEmpty())
            kept.error = QStringLiteral(u"Файл %1 не записан.").arg(QDir::toNativeSeparators(rule->second));
        if (!kept.error.isEmpty() && pathKind(rule->second) != PathKind::Absent) removeUserFile(rule->second, &kept.earlier);
        kept_.push_back(std::move(kept));
        e.temporary.clear();
    }
}

void BuildOutputs::keepOnFailure(const QString& path, const QString& as) { keepOnFailure_.emplace_back(path, as); }

void BuildOutputs::discard() {
    drop(entries_, 0);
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

QString BuildOutputs::heldFile(const QString& path) const {
    for (const Entry& e : entries_)
        if (e.path == path) return e.unchanged ? e.path : e.temporary;
    return {};
}

QString BuildOutputs::heldSha256(const QString& path) const {
    for (const Entry& e : entries_)
        if (e.path == path) return e.unchanged || !e.temporary.isEmpty() ? e.sha256 : QString();
    return {};
}

bool BuildOutputs::commit(QString* error, const std::function<bool(QString*)>& beforeRenames) {
    // Closed first: whatever happens below, the scope holds nothing more.
    renamed_ = 0;
    std::vector<Entry> entries = std::move(entries_);
    entries_.clear();
    discard();
    auto fail = [this, &entries](std::size_t from) {
        drop(entries, from);
        return false;
    };
    // Every target is checked before any is replaced.
    for (const Entry& e : entries) {
        if (!e.failure.isEmpty()) {
            setError(error, e.failure);
            return fail(0);
        }
        if (e.unchanged) {
            if (fileIdentity(e.path) == e.kept) continue;
            setError(error, QStringLiteral(u"Файл %1 изменен другой программой во время сборки.")
                                .arg(QDir::toNativeSeparators(e.path)));
            return fail(0);
        }
        // A link, a FIFO or a folder at an output's name fails the build
        // before any file is changed.
        if (!writableTarget(e.path, error)) return fail(0);
    }
    if (beforeRenames && !beforeRenames(error)) return fail(0);
    // A rename replaces its target in one step.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if (e.unchanged) continue;
        // A file kept on failure keeps its temporary when its own rename
        // fails: it is then kept under its own name like the rest.
        const bool keep = std::any_of(keepOnFailure_.begin(), keepOnFailure_.end(),
                                      [&](const auto& r) { return r.first == e.path; });
        if (!replaceWithTemporary(e.temporary, e.path, error, keep)) return fail(keep ? i : i + 1);
        ++renamed_;
    }
    return true;
}

BuildOutputWriter::BuildOutputWriter(const QString& path, OutputRule rule) : path_(path), rule_(rule) {
    scope_ = current();
    inScope_ = scope_ && !path.isEmpty();
    if (!inScope_) return;
    // A kept header is compared with its file as it comes and written only
    // from where it differs: a rebuild that changes nothing writes nothing.
    if (rule == OutputRule::KeepIfSame) comparison_ = std::make_unique<FileComparison>(path);
    else temporary_ = std::make_unique<TemporaryBeside>(path);
}

BuildOutputWriter::~BuildOutputWriter() = default;

void BuildOutputWriter::divergeFromFile() {
    // The pieces so far equal the file's first bytes: those are copied from
    // it into the temporary, and the rest is written as it comes.
    temporary_ = std::make_unique<TemporaryBeside>(path_);
    if (!comparison_->copyMatched(*temporary_))
        copyFailure_ = QStringLiteral(u"Файл %1 изменен другой программой во время сборки.").arg(QDir::toNativeSeparators(path_));
    comparison_.reset();
}

void BuildOutputWriter::append(QByteArrayView piece) {
    if (finished_) return;
    if (!inScope_) {
        gathered_.append(piece);
        return;
    }
    hash_.add(piece);
    if (comparison_) {
        comparison_->feed(piece);
        if (comparison_->matching()) return;
        divergeFromFile();
    }
    // A temporary that failed keeps its reason for the commit.
    temporary_->append(piece);
}

bool BuildOutputWriter::finish(QString* error) {
    if (finished_) return true;
    finished_ = true;
    if (!inScope_) return writeBuildOutput(path_, std::exchange(gathered_, QByteArray()), error, rule_);
    if (current() != scope_) {
        // The scope it was begun in is closed: its build is over.
        if (temporary_) temporary_->discard();
        setError(error, QStringLiteral(u"Файл %1 не записан: сборка уже закончена.").arg(QDir::toNativeSeparators(path_)));
        return false;
    }
    BuildOutputs::Entry& entry = scope_->place(path_);
    entry.sha256 = hash_.hex();
    if (comparison_) {
        if (comparison_->same(&entry.kept)) {
            // Unchanged: the header keeps its file and time stamp.
            entry.unchanged = true;
            return true;
        }
        // Every piece matched but the file is longer, or is not there.
        divergeFromFile();
    }
    if (!copyFailure_.isEmpty()) {
        temporary_->discard();
        entry.failure = copyFailure_;
        return true;
    }
    entry.temporary = temporary_->finish(&entry.failure);
    return true;
}

}  // namespace movra
