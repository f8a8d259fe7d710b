#pragma once
// The files one build makes (images, listings, headers) are one set: a
// reader must never take the image of one build with the header of another.
// The build commits its held outputs by renames, one file at a time; a kill
// between two of them would leave a mixed set that looks whole. So the set
// is stamped: before the first rename the stamp <project>.built says
// "incomplete" and names every output with the hash of its new bytes; after
// the last it says "complete". A reader of the outputs (the simulator, the
// opening of the project) checks the stamp and refuses a mixed set, naming
// which files are of the new build and which are not.
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace movra {

// <folder>/<project>.built
QString buildStampPath(const QString& projectPath);

// One output and the SHA-256 (hex) of its bytes.
using StampedOutput = std::pair<QString, QString>;

// The SHA-256 of a regular file's bytes in hex; empty when it cannot be read.
QString fileSha256(const QString& path);

// The SHA-256 of bytes given piece by piece (an output hashed as it is
// written, rather than read back from its file afterwards).
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(Sha256&&) noexcept;
    Sha256& operator=(Sha256&&) noexcept;

    void add(QByteArrayView bytes);
    // The digest in hex of the bytes added so far; the hasher starts afresh.
    QString hex();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Writes the stamp of the build of `projectPath` whose outputs are `outputs`
// (paths and their hashes), complete or not. False with *error on a failed write.
bool writeBuildStamp(const QString& projectPath, const std::vector<StampedOutput>& outputs, bool complete,
                     QString* error = nullptr);

struct BuildSetState {
    enum Kind { NoStamp, Whole, Mixed } kind = NoStamp;
    QStringList notOfBuild;  // outputs whose bytes are not the stamped build's (missing included)
    QStringList ofBuild;     // outputs that are
    bool cutShort = false;   // the stamp says the commit never finished
    // "Файлы сборки проекта ... не из одной сборки (сборка прервана): ...": empty unless Mixed.
    QString text;
};
// The files of the project's last build standing in its folder: those its
// stamp names, its image and header, and the stamp itself.
QStringList stampedOutputFiles(const QString& projectPath);
// Checks the outputs of `projectPath` against its stamp: one of another
// project, one short of a line, or none where the project's image or header
// stands, is Mixed.
BuildSetState checkBuildOutputs(const QString& projectPath);

// The setpoint tree's save writes the console images (and their listings)
// outside a build. Run through here, the stamp takes the bytes it wrote as
// the set's, so the next start does not count the project as unbuilt; this
// only when the set was whole just before the write (an output changed by
// anything else is still caught) and the write succeeded (a write cut short
// leaves a set the stamp rightly calls mixed). The stamp then records which
// outputs hold the tree's edits and whether those edits are in the ECO file
// (`editsUnsaved`): a rebuild replaces them from the schematic.
bool rewriteStampedOutputs(const QString& projectPath, const std::function<bool()>& write, bool editsUnsaved,
                           QString* error = nullptr);
// The tree's edits the outputs hold went into the ECO file.
bool markTreeEditsSaved(const QString& projectPath, QString* error = nullptr);
// The outputs that still hold the bytes the tree wrote with edits not saved
// to the ECO file (names relative to the project's folder); empty when none.
QStringList unsavedTreeOutputs(const QString& projectPath);
// "Образ пульта ... записан деревом уставок ...": what a rebuild would lose;
// empty when unsavedTreeOutputs is.
QString unsavedTreeOutputsText(const QString& projectPath);

// The language editor's save writes several files (each language's .lng,
// Language.ini, the project file) one rename at a time: a kill between two
// renames would leave the languages of two saves side by side, and the build
// would put them into the images as one project. So the save is stamped the
// way a build is: before its first rename <folder>/<project>.lngset says
// "incomplete", names each language file with the hash of its new bytes and
// the language files the project file is to list; after the last it says
// "complete". `before` names the language files the project listed before
// the save; their bytes as they stand are kept, so a save cut short before
// its first file is known to have left the old set whole.
QString languageSetStampPath(const QString& projectPath);
bool writeLanguageSetStamp(const QString& projectPath, const std::vector<StampedOutput>& files,
                           const QStringList& listed, bool complete, QString* error = nullptr,
                           const QStringList& before = {});
// Records in the project's settings ([LanguageSave] Stamp=) that its
// languages are saved with a stamp: the stamp missing afterwards is a lost
// one, not a project saved before stamps. Nothing is written when the
// record stands or the project has no settings file.
bool recordLanguageSetStamp(const QString& projectPath, QString* error = nullptr);
// Drops that record from a copy's settings ("Сохранить как"): the copy has
// no stamp of its own, and its languages were checked whole when copied.
bool forgetLanguageSetStamp(const QString& projectPath, QString* error = nullptr);
struct LanguageSetState {
    bool mixed = false;
    // "Языковые файлы проекта ... не из одного сохранения ...": empty unless mixed.
    QString text;
};
// The project's language files against the stamp of its last language save:
// no stamp (a project saved before stamps, and whose settings do not record
// one) or a complete one is whole; an
// incomplete one is whole only when every file it names holds its new bytes
// and `projectLines` (the project file's members) list the language files it
// names (in any order).
LanguageSetState checkLanguageSet(const QString& projectPath, const QStringList& projectLines);

// "Сохранить как" over an older project replaces that project's companion
// files one by one and its project file last: a kill between leaves the
// older project file with some new companions. <folder>/<project>.saveas is
// written before the first of them is touched (the source, the older project
// file's hash, the companions with the hashes of their new bytes, the files
// to be removed) and removed once the new project file stands.
QString saveAsStampPath(const QString& projectPath);
// `newProject` is the hash of the project file the save is to write: a
// project file of those bytes with every companion in place is the save
// done, whatever bytes the older one had.
bool writeSaveAsStamp(const QString& projectPath, const QString& source, const std::vector<StampedOutput>& companions,
                      const QStringList& removed, const QString& newProject, QString* error = nullptr);
struct SaveAsSetState {
    // None: no record. Finished: the save's every file stands (the record
    // was only left behind). CutShort: the folder holds files of both
    // projects, or a record that cannot be judged.
    enum Kind { None, Finished, CutShort } kind = None;
    QString text;  // empty unless CutShort
};
// Judged by what the record says of every file, not by the project file
// alone: an older project file edited since still names the mix.
SaveAsSetState checkSaveAsSet(const QString& projectPath);
// Empty unless checkSaveAsSet says CutShort; else the text naming the
// source, the files already replaced or removed, and what to do.
QString interruptedSaveAsText(const QString& projectPath);
// The files a record of an interrupted save says that save left in the
// folder: those that hold the bytes it wrote (absolute paths). A later save
// to the same name takes them as the other project's, not the user's.
QStringList saveAsLeftovers(const QString& projectPath);

}  // namespace movra
