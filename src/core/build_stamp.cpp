#include "core/build_stamp.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMap>

#include <nettle/sha2.h>

#include "core/ini_section_update.h"
#include "core/project_file.h"
#include "core/project_settings.h"
#include "platform/file_access.h"
#include "platform/ini_file.h"
#include "platform/strict_field.h"
#include "platform/text_file.h"

namespace movra {

namespace {
const QString& stampHead() {
    static const QString head = QStringLiteral("movra build outputs");
    return head;
}
}  // namespace

QString buildStampPath(const QString& projectPath) {
    const QFileInfo info(projectPath);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".built"));
}

// Every output of a build is hashed as it is written (tens of megabytes for
// a large netlist), and its file again when the project is opened: the digest is
// Nettle's, which uses the processor's SHA instructions where it has them,
// some ten times faster than QCryptographicHash's portable code, and which
// needs no set-up (OpenSSL's digest, set up for this one use, added some
// 2 MB to a build's resident memory).
QString fileSha256(const QString& path) {
    Sha256 hash;
    if (readUserFileInPieces(path, 1 << 20, [&](QByteArrayView piece) { hash.add(piece); }) != ReadOutcome::Read)
        return QString();
    return hash.hex();
}

struct Sha256::State {
    sha256_ctx ctx;
};

Sha256::Sha256() : state_(std::make_unique<State>()) { sha256_init(&state_->ctx); }
Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::add(QByteArrayView bytes) {
    sha256_update(&state_->ctx, std::size_t(bytes.size()), reinterpret_cast<const std::uint8_t*>(bytes.data()));
}

QString Sha256::hex() {
    std::uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&state_->ctx, SHA256_DIGEST_SIZE, digest);  // also starts the context afresh
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), SHA256_DIGEST_SIZE).toHex());
}

namespace {
// The stamp's text: its head, its state, whose it is, the kind's own lines
// (`extra`, each ending in a line break), the count and the files.
QByteArray stampText(const QString& head, const QString& projectPath, const std::vector<StampedOutput>& outputs,
                     bool complete, const QByteArray& extra = {}) {
    const QDir folder = QFileInfo(projectPath).dir();
    QByteArray text = head.toUtf8() + '\n';
    text += complete ? QByteArrayLiteral("state=complete\n") : QByteArrayLiteral("state=incomplete\n");
    // Whose outputs, and how many: a stamp copied from another project, or
    // one a line was cut from, is not taken as this set's.
    text += "project=" + QFileInfo(projectPath).fileName().toUtf8() + '\n';
    // The kind's own lines go before the files: a line cut from the end is caught by the count.
    text += extra;
    text += "count=" + QByteArray::number(qsizetype(outputs.size())) + '\n';
    // Names relative to the project's folder, so that a copied folder keeps its stamp.
    for (const auto& [path, hash] : outputs)
        text += hash.toLatin1() + ' ' + folder.relativeFilePath(QFileInfo(path).absoluteFilePath()).toUtf8() + '\n';
    return text;
}
}  // namespace

bool writeBuildStamp(const QString& projectPath, const std::vector<StampedOutput>& outputs, bool complete,
                     QString* error) {
    // The build's own file: replaced without a question, like the outputs it names.
    return replaceFileBytes(buildStampPath(projectPath), stampText(stampHead(), projectPath, outputs, complete), error);
}

namespace {
// The lines the setpoint tree's rewrite adds (see rewriteStampedOutputs).
bool isTreeLine(const QByteArray& line) { return line.startsWith("tree=") || line.startsWith("treefile="); }

// A build stamp as written: whole (its head, complete, of this project, its
// count matching its files) or not `ok`.
struct ReadStamp {
    bool ok = false;
    std::vector<std::pair<QString, QString>> files;  // name (relative), hash
    QByteArray tree;                                 // "unsaved", "saved" or empty
    QStringList treeFiles;
};
ReadStamp readStamp(const QString& projectPath) {
    ReadStamp out;
    const QString stamp = buildStampPath(projectPath);
    QByteArray bytes;
    if (pathKind(stamp) != PathKind::Regular || readUserFile(stamp, bytes) != ReadOutcome::Read) return out;
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.size() < 2 || QString::fromUtf8(lines[0]) != stampHead() || lines[1] != "state=complete") return out;
    QString whose;
    qsizetype count = -1;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.isEmpty()) continue;
        if (line.startsWith("project=")) whose = QString::fromUtf8(line.mid(8));
        else if (line.startsWith("count=")) {
            std::int64_t n = 0;
            if (parseField(QString::fromLatin1(line.mid(6)), countRange(1 << 20), n) == FieldFault::None)
                count = qsizetype(n);
        }
        else if (line.startsWith("tree=")) out.tree = line.mid(5);
        else if (line.startsWith("treefile=")) out.treeFiles << QString::fromUtf8(line.mid(9));
        else if (const qsizetype space = line.indexOf(' '); space > 0)
            out.files.emplace_back(QString::fromUtf8(line.mid(space + 1)), QString::fromLatin1(line.left(space)));
        else return out;
    }
    out.ok = whose == QFileInfo(projectPath).fileName() && count == qsizetype(out.files.size());
    return out;
}

bool writeTreeStamp(const QString& projectPath, const ReadStamp& st, QString* error) {
    const QDir folder = QFileInfo(projectPath).dir();
    std::vector<StampedOutput> outputs;
    for (const auto& [name, hash] : st.files) outputs.emplace_back(folder.filePath(name), hash);
    QByteArray extra;
    if (!st.tree.isEmpty()) {
        extra += "tree=" + st.tree + '\n';
        for (const QString& f : st.treeFiles) extra += "treefile=" + f.toUtf8() + '\n';
    }
    return replaceFileBytes(buildStampPath(projectPath), stampText(stampHead(), projectPath, outputs, true, extra), error);
}
}  // namespace

bool rewriteStampedOutputs(const QString& projectPath, const std::function<bool()>& write, bool editsUnsaved,
                           QString* error) {
    // Only a whole set is vouched for anew, and only the files this write
    // changed: hashed just before it and just after.
    const bool whole = checkBuildOutputs(projectPath).kind == BuildSetState::Whole;
    ReadStamp st = whole ? readStamp(projectPath) : ReadStamp{};
    const QDir folder = QFileInfo(projectPath).dir();
    std::vector<QString> before;
    for (const auto& f : st.files) before.push_back(fileSha256(folder.filePath(f.first)));
    if (!write()) return false;
    if (!st.ok) return true;
    QStringList changed;
    for (std::size_t i = 0; i < st.files.size(); ++i) {
        const QString now = fileSha256(folder.filePath(st.files[i].first));
        if (now == before[i]) continue;
        st.files[i].second = now;
        changed << st.files[i].first;
    }
    if (changed.isEmpty()) return true;
    // Files rewritten earlier stay named: their bytes decide whether they
    // still hold the tree's.
    for (const QString& f : changed)
        if (!st.treeFiles.contains(f)) st.treeFiles << f;
    // Written with no edit pending, the tables hold nothing the ECO file lacks.
    st.tree = editsUnsaved ? QByteArrayLiteral("unsaved") : QByteArrayLiteral("saved");
    return writeTreeStamp(projectPath, st, error);
}

bool markTreeEditsSaved(const QString& projectPath, QString* error) {
    ReadStamp st = readStamp(projectPath);
    if (!st.ok || st.tree != "unsaved") return true;
    st.tree = "saved";
    return writeTreeStamp(projectPath, st, error);
}

QStringList unsavedTreeOutputs(const QString& projectPath) {
    QStringList out;
    const ReadStamp st = readStamp(projectPath);
    if (!st.ok || st.tree != "unsaved") return out;
    const QDir folder = QFileInfo(projectPath).dir();
    for (const auto& [name, hash] : st.files)
        if (st.treeFiles.contains(name) && fileSha256(folder.filePath(name)) == hash) out << name;
    return out;
}

QString unsavedTreeOutputsText(const QString& projectPath) {
    const QStringList files = unsavedTreeOutputs(projectPath);
    if (files.isEmpty()) return QString();
    return QStringLiteral(u"Образ пульта проекта %1 (%2) записан деревом уставок с изменениями, которые не сохранены в "
                          u"ECO-файл. Сборка заменит его образом из схемы, и эти изменения пропадут.")
        .arg(QDir::toNativeSeparators(projectPath), files.join(QStringLiteral(", ")));
}

namespace {
// The outputs every build of the project writes (its image and header): a
// folder holding one of them holds a built set, stamped or not.
QStringList alwaysBuilt(const QString& projectPath) {
    const QFileInfo info(projectPath);
    return {info.dir().filePath(info.completeBaseName() + QStringLiteral(".mem")),
            info.dir().filePath(info.completeBaseName() + QStringLiteral("_Mem.h"))};
}
}  // namespace

QStringList stampedOutputFiles(const QString& projectPath) {
    QStringList out;
    const QString stamp = buildStampPath(projectPath);
    QByteArray bytes;
    if (pathKind(stamp) != PathKind::Regular || readUserFile(stamp, bytes) != ReadOutcome::Read) return out;
    const QDir folder = QFileInfo(projectPath).dir();
    for (const QByteArray& line : bytes.split('\n')) {
        const qsizetype space = line.indexOf(' ');
        if (space <= 0 || line.startsWith("movra ") || isTreeLine(line)) continue;
        // Only files of the project's own folder.
        const QFileInfo f(folder.filePath(QString::fromUtf8(line.mid(space + 1))));
        if (f.absolutePath() == folder.absolutePath() && pathKind(f.absoluteFilePath()) == PathKind::Regular)
            out << f.absoluteFilePath();
    }
    for (const QString& p : alwaysBuilt(projectPath))
        if (!out.contains(p) && pathKind(p) == PathKind::Regular) out << p;
    out << stamp;
    return out;
}

BuildSetState checkBuildOutputs(const QString& projectPath) {
    BuildSetState out;
    const QString stamp = buildStampPath(projectPath);
    QByteArray bytes;
    if (pathKind(stamp) != PathKind::Regular || readUserFile(stamp, bytes) != ReadOutcome::Read) {
        // No stamp (deleted, not a file) where built outputs stand: nothing
        // tells whether they are of one build.
        QStringList present;
        for (const QString& p : alwaysBuilt(projectPath))
            if (pathKind(p) != PathKind::Absent) present << QFileInfo(p).fileName();
        if (present.isEmpty()) return out;
        out.kind = BuildSetState::Mixed;
        out.notOfBuild = present;
        out.text = QStringLiteral(u"У файлов сборки проекта %1 (%2) нет отметки сборки %3 (или это не обычный файл): "
                                  u"не проверено, что они из одной сборки. Они не используются как собранный проект: "
                                  u"соберите проект заново.")
                       .arg(QDir::toNativeSeparators(projectPath), present.join(QStringLiteral(", ")),
                            QDir::toNativeSeparators(stamp));
        return out;
    }
    const QList<QByteArray> lines = bytes.split('\n');
    const QDir folder = QFileInfo(projectPath).dir();
    bool known = !lines.isEmpty() && QString::fromUtf8(lines[0]) == stampHead();
    out.cutShort = !known || lines.size() < 2 || lines[1] != "state=complete";
    // Its project and its count of outputs.
    QString whose;
    qsizetype count = -1, listed = 0;
    for (qsizetype i = 2; known && i < lines.size(); ++i) {
        if (lines[i].startsWith("project=")) whose = QString::fromUtf8(lines[i].mid(8));
        else if (lines[i].startsWith("count=")) {
            // A count that is not a number stays -1, unlike any list: the set is mixed.
            std::int64_t n = 0;
            if (parseField(QString::fromLatin1(lines[i].mid(6)), countRange(1 << 20), n) == FieldFault::None)
                count = qsizetype(n);
        }
    }
    const bool foreign = known && whose != QFileInfo(projectPath).fileName();
    for (qsizetype i = 2; known && !foreign && i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.isEmpty() || line.startsWith("project=") || line.startsWith("count=") || isTreeLine(line)) continue;
        ++listed;
        const qsizetype space = line.indexOf(' ');
        if (space <= 0) {
            out.cutShort = true;
            continue;
        }
        const QString name = QString::fromUtf8(line.mid(space + 1));
        const QString hash = QString::fromLatin1(line.left(space));
        (fileSha256(folder.filePath(name)) == hash ? out.ofBuild : out.notOfBuild) << name;
    }
    // An output every build writes that the stamp does not name is not of it.
    for (const QString& p : alwaysBuilt(projectPath))
        if (const QString name = QFileInfo(p).fileName();
            known && !foreign && pathKind(p) != PathKind::Absent && !out.ofBuild.contains(name) && !out.notOfBuild.contains(name))
            out.notOfBuild << name;
    const bool trimmed = known && !foreign && count != listed;
    if (trimmed) out.cutShort = true;
    // A commit cut short after its last rename left the whole new set.
    if (out.notOfBuild.isEmpty() && known && !foreign && !trimmed && !out.ofBuild.isEmpty()) {
        out.kind = BuildSetState::Whole;
        return out;
    }
    out.kind = BuildSetState::Mixed;
    out.text = QStringLiteral(u"Файлы сборки проекта %1 не из одной сборки%2: не из последней сборки - %3; из неё - %4. "
                              u"Они не используются как собранный проект: соберите проект заново.")
                   .arg(QDir::toNativeSeparators(projectPath),
                        out.cutShort ? QStringLiteral(u" (запись файлов сборки прервана)") : QString(),
                        out.notOfBuild.isEmpty() ? QStringLiteral(u"нет") : out.notOfBuild.join(QStringLiteral(", ")),
                        out.ofBuild.isEmpty() ? QStringLiteral(u"нет") : out.ofBuild.join(QStringLiteral(", ")));
    if (!known || trimmed) out.text = QStringLiteral(u"Отметка сборки %1 повреждена: файлы сборки проекта %2 не проверены. "
                                          u"Они не используются как собранный проект: соберите проект заново.")
                               .arg(QDir::toNativeSeparators(stamp), QDir::toNativeSeparators(projectPath));
    if (foreign)
        out.text = QStringLiteral(u"Отметка сборки %1 - не этого проекта (%2): файлы сборки проекта %3 не проверены. "
                                  u"Они не используются как собранный проект: соберите проект заново.")
                       .arg(QDir::toNativeSeparators(stamp), whose.isEmpty() ? QStringLiteral(u"проект не указан") : whose,
                            QDir::toNativeSeparators(projectPath));
    return out;
}

namespace {
const QString& langStampHead() {
    static const QString head = QStringLiteral("movra language save");
    return head;
}
}  // namespace

QString languageSetStampPath(const QString& projectPath) {
    const QFileInfo info(projectPath);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".lngset"));
}

bool writeLanguageSetStamp(const QString& projectPath, const std::vector<StampedOutput>& files,
                           const QStringList& listed, bool complete, QString* error, const QStringList& before) {
    QByteArray head = "languages=" + listed.join(QLatin1Char('|')).toUtf8() + '\n';
    if (!complete) {
        head += "before=" + before.join(QLatin1Char('|')).toUtf8() + '\n';
        for (const QString& name : before) {
            // As the build resolves the member line (..\shared\LanguageENU.lng, .\LanguageENU.lng).
            const QString hash = fileSha256(GetFullFileName(projectPath, name));
            head += "was=" + (hash.isEmpty() ? QByteArray("-") : hash.toLatin1()) + ' ' + name.toUtf8() + '\n';
        }
    }
    return replaceFileBytes(languageSetStampPath(projectPath), stampText(langStampHead(), projectPath, files, complete, head),
                            error);
}

namespace {
const QString& languageSaveSection() {
    static const QString section = QStringLiteral("LanguageSave");
    return section;
}
}  // namespace

bool recordLanguageSetStamp(const QString& projectPath, QString* error) {
    const QString settings = projectIniPath(projectPath);
    if (pathKind(settings) != PathKind::Regular) return true;
    IniFile ini(settings);
    if (!ini.errorString().isEmpty()) {
        if (error) *error = ini.errorString();
        return false;
    }
    const QString name = QFileInfo(languageSetStampPath(projectPath)).fileName();
    return replaceIniSectionAndSave(
        ini, languageSaveSection(), [&](IniFile& f) { f.writeString(languageSaveSection(), QStringLiteral("Stamp"), name); },
        error);
}

bool forgetLanguageSetStamp(const QString& projectPath, QString* error) {
    const QString settings = projectIniPath(projectPath);
    if (pathKind(settings) != PathKind::Regular) return true;
    IniFile ini(settings);
    if (!ini.sectionExists(languageSaveSection())) return true;
    return replaceIniSectionAndSave(ini, languageSaveSection(), [](IniFile&) {}, error);
}

namespace {
LanguageSetState checkOwnLanguageSet(const QString& projectPath, const QStringList& projectLines) {
    LanguageSetState out;
    const QString stamp = languageSetStampPath(projectPath);
    const PathKind kind = pathKind(stamp);
    if (kind == PathKind::Absent) {
        // Saved with a stamp, by the settings' word: the stamp was lost (a
        // deleted file), and nothing tells whether the files are of one save.
        // Settings that name another stamp are a copy's or a renamed
        // project's: they say nothing of this one.
        const QString settings = projectIniPath(projectPath);
        if (pathKind(settings) != PathKind::Regular) return out;
        const IniFile ini(settings);
        const QString named = ini.readString(languageSaveSection(), QStringLiteral("Stamp"), QString());
        // A stamp of another name that still stands beside the project is a
        // renamed project's (its own check names it); one that is gone is
        // this project's, lost with it, whatever its name.
        if (named.isEmpty() || named.contains(QLatin1Char('/')) || named.contains(QLatin1Char('\\'))) return out;
        const QString namedPath = QFileInfo(stamp).dir().filePath(named);
        if (named.compare(QFileInfo(stamp).fileName(), Qt::CaseInsensitive) != 0 &&
            pathKind(namedPath) != PathKind::Absent)
            return out;
        out.mixed = true;
        out.text = QStringLiteral(u"Отметки сохранения языков %1 нет, хотя языки проекта %2 сохранялись с ней (так "
                                  u"записано в [LanguageSave] файла %3): отметка удалена, и не проверено, что языковые "
                                  u"файлы из одного сохранения. Проект не собирается из них: откройте «Создание "
                                  u"языкового файла», проверьте тексты и сохраните языки (отметка будет записана "
                                  u"заново).")
                       .arg(QDir::toNativeSeparators(namedPath), QDir::toNativeSeparators(projectPath),
                            QDir::toNativeSeparators(settings));
        return out;
    }
    QByteArray bytes;
    const bool read = kind == PathKind::Regular && readUserFile(stamp, bytes) == ReadOutcome::Read;
    const QList<QByteArray> lines = bytes.split('\n');
    const bool known = read && lines.size() > 1 && QString::fromUtf8(lines[0]) == langStampHead();
    // Whose stamp comes first: a complete stamp of another project (or of
    // this one under another name) says nothing of these files.
    const bool complete = known && lines[1] == "state=complete";
    const QString advice = QStringLiteral(u"Проект не собирается из них: откройте «Создание языкового файла», проверьте "
                                          u"тексты и сохраните языки, или верните языковые файлы прежнего сохранения и удалите отметку %1.")
                               .arg(QDir::toNativeSeparators(stamp));
    QString whose, listedText, beforeText;
    bool hasBefore = false;
    QHash<QString, QString> was;
    qsizetype count = -1, counted = 0;
    QStringList ofSave, notOfSave;
    const QDir folder = QFileInfo(projectPath).dir();
    bool cut = !known;
    for (qsizetype i = 2; known && i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.isEmpty()) continue;
        if (line.startsWith("project=")) whose = QString::fromUtf8(line.mid(8));
        else if (line.startsWith("languages=")) listedText = QString::fromUtf8(line.mid(10));
        else if (line.startsWith("before=")) {
            hasBefore = true;
            beforeText = QString::fromUtf8(line.mid(7));
        } else if (line.startsWith("was=")) {
            const QByteArray rest = line.mid(4);
            const qsizetype space = rest.indexOf(' ');
            if (space > 0) was.insert(QString::fromUtf8(rest.mid(space + 1)).toLower(), QString::fromLatin1(rest.left(space)));
        }
        else if (line.startsWith("count=")) {
            std::int64_t n = 0;
            if (parseField(QString::fromLatin1(line.mid(6)), countRange(1 << 16), n) == FieldFault::None) count = qsizetype(n);
        } else {
            ++counted;
            const qsizetype space = line.indexOf(' ');
            if (space <= 0) {
                cut = true;
                continue;
            }
            const QString name = QString::fromUtf8(line.mid(space + 1));
            (fileSha256(folder.filePath(name)) == QString::fromLatin1(line.left(space)) ? ofSave : notOfSave) << name;
        }
    }
    const bool ours = whose == QFileInfo(projectPath).fileName();
    if (known && (count != counted || !ours)) cut = true;
    if (cut) {
        out.mixed = true;
        out.text = QStringLiteral(u"Отметка сохранения языков %1 повреждена или не этого проекта: не проверено, что "
                                  u"языковые файлы проекта %2 из одного сохранения. %3")
                       .arg(QDir::toNativeSeparators(stamp), QDir::toNativeSeparators(projectPath), advice);
        return out;
    }
    // The language files the project file lists, in its order.
    QStringList inProject, inProjectText;
    for (const QString& line : projectLines)
        if (const QString t = line.trimmed(); t.endsWith(QStringLiteral(".lng"), Qt::CaseInsensitive)) {
            inProject << QFileInfo(t).fileName();
            inProjectText << t;
        }
    QStringList meant = listedText.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    // Which languages, not their order: each file holds its own language.
    inProject.sort(Qt::CaseInsensitive);
    meant.sort(Qt::CaseInsensitive);
    // The files themselves, as the build reads them: .\LanguageENU.lng is the
    // LanguageENU.lng the save wrote, ..\shared\LanguageENU.lng is not.
    auto resolved = [&](const QStringList& members) {
        QStringList out;
        for (const QString& m : members) out << QFileInfo(GetFullFileName(projectPath, m)).absoluteFilePath();
        out.sort(Qt::CaseInsensitive);
        return out.join(QLatin1Char('|'));
    };
    const bool listSaved = resolved(inProjectText).compare(resolved(meant), Qt::CaseInsensitive) == 0;
    // Cut short after its last rename: the whole new set stands.
    if (notOfSave.isEmpty() && listSaved) return out;
    // A complete stamp is believed only of the files it names: another
    // project of the folder saving its languages over them, or an earlier
    // stamp put back, leaves files of two saves under it.
    const QString none = QStringLiteral(u"нет");
    const QString lists = listSaved ? QString()
                                    : QStringLiteral(u" Файл проекта называет языки %1, сохранялись %2.")
                                          .arg(inProject.isEmpty() ? QStringLiteral(u"(нет)") : inProject.join(QStringLiteral(", ")),
                                               meant.isEmpty() ? QStringLiteral(u"(нет)") : meant.join(QStringLiteral(", ")));
    if (complete) {
        out.mixed = true;
        out.text = QStringLiteral(u"Языковые файлы проекта %1 не те, что записало его последнее сохранение языков "
                                  u"(отметка %2): изменены после него - %3; как записаны - %4.")
                       .arg(QDir::toNativeSeparators(projectPath), QDir::toNativeSeparators(stamp),
                            notOfSave.isEmpty() ? none : notOfSave.join(QStringLiteral(", ")),
                            ofSave.isEmpty() ? none : ofSave.join(QStringLiteral(", "))) +
                   lists + QStringLiteral(u" Их мог заменить другой проект, читающий те же файлы. ") + advice;
        return out;
    }
    // Cut short before its first rename: the project still lists the files
    // it listed, each as it stood before the save.
    if (hasBefore) {
        QStringList old = beforeText.split(QLatin1Char('|'), Qt::SkipEmptyParts);
        old.sort(Qt::CaseInsensitive);
        // By the member lines as the project file spells them; older stamps
        // named the bare file names.
        QStringList spelled = inProjectText;
        spelled.sort(Qt::CaseInsensitive);
        const bool bare = inProject.join(QLatin1Char('|')).compare(old.join(QLatin1Char('|')), Qt::CaseInsensitive) == 0;
        bool oldWhole = bare || spelled.join(QLatin1Char('|')).compare(old.join(QLatin1Char('|')), Qt::CaseInsensitive) == 0;
        for (const QString& member : inProjectText)
            if (oldWhole) {
                const QString name = bare ? QFileInfo(member).fileName() : member;
                const QString hash = fileSha256(GetFullFileName(projectPath, member));
                oldWhole = !hash.isEmpty() && was.value(name.toLower()) == hash;
            }
        if (oldWhole) return out;
    }
    out.mixed = true;
    out.text = QStringLiteral(u"Языковые файлы проекта %1 не из одного сохранения (сохранение языков прервано): "
                              u"не из последнего сохранения - %2; из него - %3.")
                   .arg(QDir::toNativeSeparators(projectPath), notOfSave.isEmpty() ? none : notOfSave.join(QStringLiteral(", ")),
                        ofSave.isEmpty() ? none : ofSave.join(QStringLiteral(", "))) +
               lists + QLatin1Char(' ') + advice;
    return out;
}

// A language file belongs to the folder, not to one project: another
// project's save cut short between its files leaves the same mix for every
// project that reads them. Each such stamp is asked of the files this
// project lists: all of its new bytes or all as before are one save.
QString mixLeftByAnotherSave(const QString& projectPath, const QStringList& projectLines) {
    const QDir own = QFileInfo(projectPath).dir();
    // The language files this project reads, by the folder they stand in:
    // a project elsewhere listing ..\other\LanguageENU.lng reads that
    // folder's files, and that folder's saves are asked of them.
    QMap<QString, QStringList> byFolder;
    for (const QString& line : projectLines)
        if (const QString t = line.trimmed(); t.endsWith(QStringLiteral(".lng"), Qt::CaseInsensitive)) {
            const QString member = QString(t).replace(QLatin1Char('\\'), QLatin1Char('/'));
            const QFileInfo file(QDir::isAbsolutePath(member) ? member : own.filePath(member));
            byFolder[QDir::cleanPath(file.absolutePath())] << file.fileName();
        }
    const QString ownStamp = QFileInfo(languageSetStampPath(projectPath)).absoluteFilePath();
    for (auto at = byFolder.cbegin(); at != byFolder.cend(); ++at) {
        const QDir folder(at.key());
        const QStringList& read = at.value();
        for (const QString& name : folder.entryList({QStringLiteral("*.lngset")}, QDir::Files | QDir::Hidden, QDir::Name)) {
            const QString stamp = folder.filePath(name);
            if (QFileInfo(stamp).absoluteFilePath() == ownStamp) continue;
            QByteArray bytes;
            if (pathKind(stamp) != PathKind::Regular || readUserFile(stamp, bytes) != ReadOutcome::Read) continue;
            const QList<QByteArray> lines = bytes.split('\n');
            if (lines.size() < 2 || QString::fromUtf8(lines[0]) != langStampHead() || lines[1] == "state=complete") continue;
            QHash<QString, QString> fresh, was;
            for (qsizetype i = 2; i < lines.size(); ++i) {
                const QByteArray& line = lines[i];
                const bool before = line.startsWith("was=");
                if (!before && (line.isEmpty() || line.contains('='))) continue;
                const QByteArray rest = before ? line.mid(4) : line;
                const qsizetype space = rest.indexOf(' ');
                if (space <= 0) continue;
                (before ? was : fresh).insert(QString::fromUtf8(rest.mid(space + 1)).toLower(), QString::fromLatin1(rest.left(space)));
            }
            bool allNew = true, allOld = true;
            QStringList named;
            for (const QString& file : read) {
                const QString key = file.toLower();
                if (!fresh.contains(key) && !was.contains(key)) continue;
                named << file;
                const QString hash = fileSha256(folder.filePath(file));
                allNew = allNew && fresh.contains(key) && fresh.value(key) == hash;
                allOld = allOld && was.contains(key) && was.value(key) == hash;
            }
            if (named.size() < 2 || allNew || allOld) continue;
            return QStringLiteral(u"Языковые файлы проекта %1 не из одного сохранения: сохранение языков другого проекта "
                                  u"папки %4 прервано (отметка %2), а файлы %3 - и его. Проект не собирается из них: "
                                  u"сохраните языки того проекта еще раз, или верните языковые файлы прежнего сохранения и "
                                  u"удалите отметку %2.")
                .arg(QDir::toNativeSeparators(projectPath), QDir::toNativeSeparators(stamp), named.join(QStringLiteral(", ")),
                     QDir::toNativeSeparators(folder.absolutePath()));
        }
    }
    return QString();
}
}  // namespace

LanguageSetState checkLanguageSet(const QString& projectPath, const QStringList& projectLines) {
    LanguageSetState out = checkOwnLanguageSet(projectPath, projectLines);
    // Another project's save cut short is named even when this project's
    // stamp already refuses the files: it says where the mix came from.
    const QString other = mixLeftByAnotherSave(projectPath, projectLines);
    if (other.isEmpty()) return out;
    out.text = out.mixed ? out.text + QLatin1Char('\n') + other : other;
    out.mixed = true;
    return out;
}

namespace {
const QString& saveAsHead() {
    static const QString head = QStringLiteral("movra save as");
    return head;
}
}  // namespace

QString saveAsStampPath(const QString& projectPath) {
    const QFileInfo info(projectPath);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".saveas"));
}

bool writeSaveAsStamp(const QString& projectPath, const QString& source, const std::vector<StampedOutput>& companions,
                      const QStringList& removed, const QString& newProject, QString* error) {
    QByteArray extra = "from=" + QFileInfo(source).absoluteFilePath().toUtf8() + '\n';
    extra += "old=" + fileSha256(projectPath).toLatin1() + '\n';
    extra += "new=" + newProject.toLatin1() + '\n';
    for (const QString& r : removed) extra += "removed=" + QFileInfo(r).fileName().toUtf8() + '\n';
    return replaceFileBytes(saveAsStampPath(projectPath), stampText(saveAsHead(), projectPath, companions, false, extra),
                            error);
}

SaveAsSetState checkSaveAsSet(const QString& projectPath) {
    SaveAsSetState out;
    const QString stamp = saveAsStampPath(projectPath);
    const PathKind kind = pathKind(stamp);
    if (kind == PathKind::Absent) return out;
    out.kind = SaveAsSetState::CutShort;
    QByteArray bytes;
    const bool read = kind == PathKind::Regular && readUserFile(stamp, bytes) == ReadOutcome::Read;
    const QList<QByteArray> lines = bytes.split('\n');
    if (!read || lines.isEmpty() || QString::fromUtf8(lines[0]) != saveAsHead()) {
        out.text = QStringLiteral(u"Отметка прерванного сохранения %1 не читается: файлы проекта %2 могли быть частично "
                                  u"заменены файлами другого проекта. Проверьте их; удалите отметку, когда проект в порядке.")
                       .arg(QDir::toNativeSeparators(stamp), QDir::toNativeSeparators(projectPath));
        return out;
    }
    QString from, old, fresh, whose;
    QStringList replaced, kept, removed, notRemoved;
    const QDir folder = QFileInfo(projectPath).dir();
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.startsWith("from=")) from = QString::fromUtf8(line.mid(5));
        else if (line.startsWith("old=")) old = QString::fromLatin1(line.mid(4));
        else if (line.startsWith("new=")) fresh = QString::fromLatin1(line.mid(4));
        else if (line.startsWith("project=")) whose = QString::fromUtf8(line.mid(8));
        else if (line.startsWith("removed=")) {
            const QString name = QString::fromUtf8(line.mid(8));
            (pathKind(folder.filePath(name)) == PathKind::Absent ? removed : notRemoved) << name;
        } else if (const qsizetype space = line.indexOf(' '); space > 0 && !line.startsWith("count=")) {
            const QString name = QString::fromUtf8(line.mid(space + 1));
            (fileSha256(folder.filePath(name)) == QString::fromLatin1(line.left(space)) ? replaced : kept) << name;
        }
    }
    // A record of another name (the project renamed with it) says nothing
    // of these files: they may be of two projects all the same.
    if (whose != QFileInfo(projectPath).fileName()) {
        out.text = QStringLiteral(u"Отметка прерванного сохранения %1 - не этого проекта (в ней %2): файлы проекта %3 "
                                  u"могли быть частично заменены файлами проекта %4. Проверьте их; удалите отметку, "
                                  u"когда проект в порядке.")
                       .arg(QDir::toNativeSeparators(stamp), whose.isEmpty() ? QStringLiteral(u"(нет имени)") : whose,
                            QDir::toNativeSeparators(projectPath), QDir::toNativeSeparators(from));
        return out;
    }
    const QString now = fileSha256(projectPath);
    // The new project file stands with every file of the save: done, even
    // when it has the bytes of the one it replaced.
    if (!fresh.isEmpty() && now == fresh && kept.isEmpty() && notRemoved.isEmpty()) {
        out.kind = SaveAsSetState::Finished;
        return out;
    }
    // A record written before the new project file's hash was kept: a
    // project file other than the older one is the save's.
    if (fresh.isEmpty() && now != old) {
        out.kind = SaveAsSetState::Finished;
        return out;
    }
    // Nothing of the save reached the folder: the older project is whole.
    if (replaced.isEmpty() && removed.isEmpty() && (now == old || (!fresh.isEmpty() && now != fresh))) {
        out.kind = SaveAsSetState::None;
        return out;
    }
    const QString none = QStringLiteral(u"нет");
    const QString state = now == old ? QStringLiteral(u"файл проекта остался прежним")
                          : now == fresh ? QStringLiteral(u"файл проекта уже новый")
                                         : QStringLiteral(u"файл проекта изменен после этого");
    out.text = QStringLiteral(u"Сохранение проекта %1 как %2 было прервано: %3, но часть его файлов уже из проекта %1, "
                              u"а часть - нет.\nЗаменены: %4.\nУдалены: %5.\nНе заменены: %6.\n"
                              u"Проект собрал бы данные двух проектов. Сохраните проект %1 как %2 еще раз или верните "
                              u"прежние файлы; затем удалите отметку %7.")
                   .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(projectPath), state,
                        replaced.isEmpty() ? none : replaced.join(QStringLiteral(", ")),
                        removed.isEmpty() ? none : removed.join(QStringLiteral(", ")),
                        (kept + notRemoved).isEmpty() ? none : (kept + notRemoved).join(QStringLiteral(", ")),
                        QDir::toNativeSeparators(stamp));
    return out;
}

QString interruptedSaveAsText(const QString& projectPath) { return checkSaveAsSet(projectPath).text; }

QStringList saveAsLeftovers(const QString& projectPath) {
    QStringList out;
    const QString stamp = saveAsStampPath(projectPath);
    QByteArray bytes;
    if (pathKind(stamp) != PathKind::Regular || readUserFile(stamp, bytes) != ReadOutcome::Read) return out;
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.isEmpty() || QString::fromUtf8(lines[0]) != saveAsHead()) return out;
    const QDir folder = QFileInfo(projectPath).dir();
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const qsizetype space = line.indexOf(' ');
        if (space <= 0 || line.left(space).contains('=')) continue;
        const QFileInfo f(folder.filePath(QString::fromUtf8(line.mid(space + 1))));
        // Only files of the folder, with the bytes the save wrote.
        if (f.absolutePath() == folder.absolutePath() &&
            fileSha256(f.absoluteFilePath()) == QString::fromLatin1(line.left(space)))
            out << f.absoluteFilePath();
    }
    return out;
}

}  // namespace movra
