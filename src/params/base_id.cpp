#include "params/base_id.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_session.h"
#include "core/project_settings.h"
#include "core/recovery_file.h"
#include "core/shell_services.h"
#include "lang/lang_lookups.h"
#include "platform/dialogs.h"
#include "platform/file_access.h"
#include "platform/file_guard.h"
#include "platform/main_sink.h"
#include "platform/modbus_crc.h"
#include "platform/text_file.h"

namespace movra {

namespace {

void put16(QByteArray& b, std::uint16_t v) {
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

void put32(QByteArray& b, std::uint32_t v) {
    put16(b, std::uint16_t(v & 0xFFFF));
    put16(b, std::uint16_t(v >> 16));
}

std::uint16_t get16(const QByteArray& b, qsizetype at) {
    return std::uint16_t(std::uint8_t(b[at]) | (std::uint8_t(b[at + 1]) << 8));
}

std::uint32_t get32(const QByteArray& b, qsizetype at) { return get16(b, at) | (std::uint32_t(get16(b, at + 2)) << 16); }

// The standard CRC-16/MODBUS value of data[0..len).
std::uint16_t crcOf(const char* data, qsizetype len) {
    return standardCrc16(ModbusCRC16(reinterpret_cast<const std::uint8_t*>(data), std::size_t(len)));
}

QString missingText(const QString& path) {
    return QStringLiteral(u"Файл базы данных ID параметров ") + QDir::toNativeSeparators(path) +
           QStringLiteral(u"  отсутствует!\n Cкопируйте файл базы  проекта или сгенерируйте его в Мовра!");
}

QString badCrcText(const QString& path) {
    return QStringLiteral(u"CRC файла базы данных ID параметров %1 некорректное!").arg(QDir::toNativeSeparators(path));
}

QString badStructureText(const QString& path) {
    return QStringLiteral(u"Ошибка структуры файла базы данных ID параметров %1 - некорректное количество параметров!")
        .arg(QDir::toNativeSeparators(path));
}

// The Base ID file the last load found damaged, and why: its list was not
// loaded, so a save must not replace it without a question.
struct NotLoaded {
    QString path;
    QString reason;
};
NotLoaded& notLoaded() {
    static NotLoaded n;
    return n;
}
const ProjectStateRegistrar kNotLoadedUnit{"params.baseIdNotLoaded", session_order::BaseID + 1,
                                           [] { notLoaded() = {}; }, [] { return notLoaded().path.isEmpty(); }};

void refused(const QString& path, const QString& text) {
    notLoaded() = {path, text};
    dialogs().showMessage(text);
}

bool validType(int indexProj) { return indexProj >= 0 && indexProj < int(projectTypeNames().size()); }

// The record count an existing file declares, or 0 when it holds none (or is
// too short to tell).
std::uint32_t storedRecordCount(const QString& path) {
    QFile f;
    if (!openUserFile(path, f, QIODevice::ReadOnly)) return 0;
    const QByteArray head = f.read(BaseIDHeaderSize);
    if (head.size() < BaseIDHeaderSize) return 0;
    return get32(head, 8);
}

// The message that lists the names a save had to shorten.
QString cutNamesText(const QStringList& names, int nameLength) {
    constexpr int shown = 20;
    QString list = names.mid(0, shown).join(QStringLiteral(", "));
    if (names.size() > shown) list += QStringLiteral(u" и ещё %1").arg(names.size() - shown);
    return QStringLiteral(u"Наименования параметров длиннее %1 символов записаны в файл базы данных ID параметров "
                          u"укороченными: ")
               .arg(nameLength) +
           list;
}

}  // namespace

QString ProjectTypeName(int indexProj) {
    const QStringList names = projectTypeNames();
    return (indexProj >= 0 && indexProj < names.size()) ? names[indexProj] : QString();
}

QString BaseIDFilePath(int indexProj) {
    if (!validType(indexProj)) return QString();
    const QString folder = QFileInfo(projectFileState().ProjectPath).absolutePath();
    return QDir(folder).filePath(ProjectTypeName(indexProj) + QStringLiteral("_BaseID_Prm.bin"));
}

QByteArray EncodeBaseIDFile(const std::vector<TBaseIDParam>& list, int type, int nameLength, QStringList* cut) {
    const int L = std::max(nameLength, 0);
    QByteArray b;
    b.reserve(BaseIDHeaderSize + qsizetype(list.size()) * (BaseIDRecordFixed + 2 * qsizetype(L)));
    put16(b, 0);  // the check word, filled in below
    put16(b, 0);  // reserved
    put32(b, std::uint32_t(type));
    put32(b, std::uint32_t(list.size()));
    put32(b, std::uint32_t(L));
    for (const TBaseIDParam& e : list) {
        put32(b, std::uint32_t(e.ID));
        put32(b, e.Flags);
        put16(b, e.Min);
        put16(b, e.Max);
        put32(b, e.Mask);
        put16(b, e.Version);
        // A name longer than the slot keeps what fits rather than reading
        // back blank.
        const qsizetype n = std::min<qsizetype>(e.Name.size(), L);
        if (e.Name.size() > L && cut) cut->append(e.Name);
        for (qsizetype p = 0; p < L; ++p) put16(b, p < n ? e.Name[p].unicode() : 0);
    }
    const std::uint16_t crc = crcOf(b.constData() + 2, b.size() - 2);
    b[0] = char(crc >> 8);
    b[1] = char(crc & 0xFF);
    return b;
}

BaseIDDecode DecodeBaseIDFile(const QByteArray& bytes, std::vector<TBaseIDParam>& out) {
    const qsizetype size = bytes.size();
    if (size < 2) return BaseIDDecode::BadStructure;
    // The check word covers whole pairs from offset 2; an odd last byte is left out.
    const qsizetype covered = ((size - 2) / 2) * 2;
    const std::uint16_t stored = std::uint16_t((std::uint8_t(bytes[0]) << 8) | std::uint8_t(bytes[1]));
    if (crcOf(bytes.constData() + 2, covered) != stored) return BaseIDDecode::BadCrc;
    if (size < BaseIDHeaderSize) return BaseIDDecode::BadStructure;
    const std::uint32_t n = get32(bytes, 8);
    const std::uint32_t L = get32(bytes, 12);
    if (L > std::uint32_t(BaseIDMaxNameLength) || n > std::uint32_t(BaseIDMaxRecords))
        return BaseIDDecode::BadStructure;
    const qsizetype record = BaseIDRecordFixed + 2 * qsizetype(L);
    if (qsizetype(n) != (size - BaseIDHeaderSize) / record) return BaseIDDecode::BadStructure;

    std::vector<TBaseIDParam> list(n);
    qsizetype at = BaseIDHeaderSize;
    for (TBaseIDParam& e : list) {
        e.ID = std::int32_t(get32(bytes, at));
        e.Flags = get32(bytes, at + 4);
        e.Min = get16(bytes, at + 8);
        e.Max = get16(bytes, at + 10);
        e.Mask = get32(bytes, at + 12);
        e.Version = get16(bytes, at + 16);
        const qsizetype name = at + BaseIDRecordFixed;
        qsizetype len = 0;
        while (len < qsizetype(L) && get16(bytes, name + 2 * len) != 0) ++len;
        e.Name.resize(len);
        for (qsizetype p = 0; p < len; ++p) e.Name[p] = QChar(get16(bytes, name + 2 * p));
        at += record;
    }
    out = std::move(list);
    return BaseIDDecode::Ok;
}

void LoadBaseIDFile(int indexProj) {
    const QString path = BaseIDFilePath(indexProj);
    if (path.isEmpty()) return;
    notLoaded() = {};
    if (pathKind(path) == PathKind::Absent) {
        // A file another program (another project of this type) writes
        // there later is not replaced unasked.
        noteFileStamp(path, FileStamp::absent());
        dialogs().showMessage(missingText(path));
        return;
    }
    // A file that exists but cannot be read is as good as missing, yet it
    // holds what it holds: a save must not replace it unasked. A link, a FIFO
    // or a folder in its place is named as such.
    QFile f;
    QString why;
    if (!openUserFile(path, f, QIODevice::ReadOnly, &why)) {
        refused(path, pathKind(path) == PathKind::Regular ? missingText(path) : why);
        return;
    }
    // A file beyond the format's limits is refused before it is read whole.
    const qint64 limit = BaseIDHeaderSize + qint64(BaseIDMaxRecords + 1) * (BaseIDRecordFixed + 2 * BaseIDMaxNameLength);
    if (f.size() > limit) {
        refused(path, badStructureText(path));
        return;
    }
    const QByteArray bytes = f.readAll();
    // Its save asks before replacing another program's change (the file is
    // shared by every project of its type in the folder).
    noteFileLoaded(path, bytes);
    switch (DecodeBaseIDFile(bytes, baseID().BaseIDFile)) {
        case BaseIDDecode::Ok: break;
        case BaseIDDecode::BadCrc: refused(path, badCrcText(path)); break;
        case BaseIDDecode::BadStructure: refused(path, badStructureText(path)); break;
    }
}

QString BaseIDFileNotLoaded(int indexProj) {
    const QString path = BaseIDFilePath(indexProj);
    return !path.isEmpty() && notLoaded().path == path ? notLoaded().reason : QString();
}

BaseIDSave SaveBaseIDFile(int indexProj, QString* failure) {
    if (indexProj < 1 || indexProj > 5) return BaseIDSave::Skipped;
    const TProjectNastr& n = model().ProjectNastr;
    // Every caller saves only in a project with Base ID support; the
    // synchronisation window's close relies on this check.
    if (!n.YesBaseID) return BaseIDSave::Skipped;
    BaseIDState& s = baseID();
    // A list no build or editor of this project filled would replace the
    // project type's whole database with whatever was left in memory.
    if (!s.WorkFilled) return BaseIDSave::NotFilled;
    const QString path = BaseIDFilePath(indexProj);
    // The file on disk was not loaded (damaged): its records are not in the
    // working list, so writing it would lose them. Replacing it is a choice
    // of its own, named with what is lost; the default keeps the file.
    if (notLoaded().path == path && QFile::exists(path) &&
        dialogs().messageBox(QStringLiteral(u"Файл базы данных ID параметров %1 поврежден и не был загружен: "
                                            u"его записи не показаны и при замене будут потеряны.\n"
                                            u"Заменить файл списком из %2 записей?\n"
                                            u"«Отмена» оставит файл таким, как он есть: исправьте файл или "
                                            u"удалите его.")
                                 .arg(QDir::toNativeSeparators(path))
                                 .arg(s.BaseIDWork.size()),
                             mainCaption(), mb::OkCancel | mb::DefButton2 | mb::IconWarning) != id::Ok)
        return BaseIDSave::Declined;
    if (s.BaseIDWork.empty() && storedRecordCount(path) > 0 &&
        dialogs().messageBox(QStringLiteral(u"Список базы ID параметров пуст. Заменить файл базы данных ID параметров ") +
                                 QDir::toNativeSeparators(path) + QStringLiteral(u" пустым списком?"),
                             mainCaption(), mb::YesNo | mb::DefButton2 | mb::IconQuestion) != id::Yes)
        return BaseIDSave::Declined;

    const QString failed = QStringLiteral(u"Не удалось записать файл базы данных ID параметров ") +
                           QDir::toNativeSeparators(path);
    if (s.BaseIDWork.size() > std::size_t(BaseIDMaxRecords) || n.LengthName < 0 ||
        n.LengthName > BaseIDMaxNameLength) {
        const QString why = QStringLiteral(u"список или длина наименования вне пределов формата файла.");
        if (failure) *failure = why;
        else dialogs().messageBox(failed + QStringLiteral(": ") + why, mainCaption(), mb::Ok | mb::IconError);
        return BaseIDSave::Failed;
    }
    QStringList cut;
    const QByteArray bytes = EncodeBaseIDFile(s.BaseIDWork, indexProj, n.LengthName, &cut);
    // Changed by another program since it was read: the user decides, and
    // "Отмена" keeps it. The answer holds for the file as it is now.
    if (!confirmFileReplace(path)) return BaseIDSave::Declined;
    noteFileStamp(path, FileStamp::ofDisk(path));
    QString why;
    if (!writeFileAtomic(path, bytes, &why)) {
        if (failure) *failure = why;
        else dialogs().messageBox(failed + QStringLiteral(":\n") + why, mainCaption(), mb::Ok | mb::IconError);
        return BaseIDSave::Failed;
    }
    s.WorkUnsaved = false;
    recoveryDataSaved(QStringLiteral("baseid"));
    if (notLoaded().path == path) notLoaded() = {};
    if (!cut.isEmpty())
        dialogs().messageBox(cutNamesText(cut, n.LengthName), mainCaption(), mb::Ok | mb::IconWarning);
    return BaseIDSave::Saved;
}

bool MergeBaseIDFile() {
    BaseIDState& s = baseID();
    if (s.BaseIDNet.empty() || s.BaseIDFile.empty()) return true;
    const int count = int(s.BaseIDFile.size());
    s.BaseIDWork.resize(s.BaseIDFile.size());
    ProgressThrottle progress(mainSink());
    const QString text = QStringLiteral(u"Проверка вхождения BaseIDNet в BaseIDFile");
    for (int i = 0; i < count; ++i) {
        progress.report(text, i + 1, count);
        const TBaseIDParam& f = s.BaseIDFile[std::size_t(i)];
        TBaseIDParam& w = s.BaseIDWork[std::size_t(i)];
        const std::uint16_t variants = w.VariantMask;
        w = f;
        w.VariantMask = variants;
    }
    s.WorkFilled = true;
    return true;
}

void NoteBaseIDWorkChanged() {
    baseID().WorkFilled = true;
    baseID().WorkUnsaved = true;
}

bool WriteBaseIDWorkTo(int indexProj, const QString& path) {
    const TProjectNastr& n = model().ProjectNastr;
    if (!validType(indexProj) || baseID().BaseIDWork.size() > std::size_t(BaseIDMaxRecords) || n.LengthName < 0 ||
        n.LengthName > BaseIDMaxNameLength)
        return false;
    return writeFileAtomic(path, EncodeBaseIDFile(baseID().BaseIDWork, indexProj, n.LengthName), nullptr);
}

int AskToSaveBaseID(int indexProj) {
    const QString path = BaseIDFilePath(indexProj);
    return askToSaveEdits(
        QStringLiteral(u"Список базы ID параметров изменен. Сохранить его в %1?").arg(QFileInfo(path).fileName()),
        QStringLiteral(u"Предупреждение"), mb::YesNoCancel | mb::IconQuestion,
        {QStringLiteral("baseid"), QStringLiteral(".bin"), QStringLiteral(u"изменения списка базы ID параметров"),
         [indexProj](const QString& to) { return WriteBaseIDWorkTo(indexProj, to); }});
}

bool OfferToSaveBaseID() { return OfferToSaveBaseIDOfType(model().ProjectNastr.IndexProj); }

bool OfferToSaveBaseIDOfType(int type) {
    if (!baseID().WorkUnsaved || !model().ProjectNastr.YesBaseID || type < 1 || type > 5) return true;
    const int answer = AskToSaveBaseID(type);
    if (answer == id::Cancel) return false;
    if (answer != id::Yes) return true;
    return SaveBaseIDFile(type) == BaseIDSave::Saved;
}

void LoadBaseIDListOfType(int type) {
    BaseIDState& s = baseID();
    // The lists held belong to the type the project had: none of them may
    // be shown or saved under the new one.
    s.BaseIDFile.clear();
    s.BaseIDWork.clear();
    s.WorkFilled = false;
    s.WorkUnsaved = false;
    notLoaded() = {};
    if (!model().ProjectNastr.YesBaseID) return;
    LoadBaseIDFile(type);
    MergeBaseIDFile();
}

int FreeBaseIDFile() {
    const auto& list = baseID().BaseIDWork;
    const std::size_t n = list.size();
    // taken[v] for v in 1..n; anything else cannot be the answer.
    std::vector<char> taken(n + 2, 0);
    for (const TBaseIDParam& e : list)
        if (e.ID >= 1 && std::size_t(e.ID) <= n) taken[std::size_t(e.ID)] = 1;
    for (std::size_t v = 1; v <= n; ++v)
        if (!taken[v]) return int(v);
    return int(n) + 1;
}

int FreeBaseIDNet() {
    const auto& list = baseID().BaseIDNet;
    const std::size_t n = list.size();
    std::vector<char> taken(n + 1, 0);
    for (const TBaseIDParam& e : list)
        if (e.ID >= 0 && std::size_t(e.ID) < n) taken[std::size_t(e.ID)] = 1;
    for (std::size_t v = 0; v < n; ++v)
        if (!taken[v]) return int(v);
    return int(n);
}

int FindBaseIDMatch(bool enabled, bool byID, bool byName, bool byMin, bool byMax, bool byFlags, bool byMask,
                    bool byVersion, int netIndex) {
    const BaseIDState& s = baseID();
    if (!enabled || s.BaseIDWork.empty() || netIndex < 0 || std::size_t(netIndex) >= s.BaseIDNet.size()) return -1;
    const TBaseIDParam& net = s.BaseIDNet[std::size_t(netIndex)];
    for (std::size_t i = 0; i < s.BaseIDWork.size(); ++i) {
        const TBaseIDParam& w = s.BaseIDWork[i];
        if (byID && w.ID != net.ID) continue;
        if (byMin && w.Min != net.Min) continue;
        if (byMax && w.Max != net.Max) continue;
        if (byFlags && w.Flags != net.Flags) continue;
        if (byMask && w.Mask != net.Mask) continue;
        if (byVersion && w.Version != net.Version) continue;
        if (byName && !SameTrimmedWideText(w.Name, net.Name)) continue;
        return int(i);
    }
    return -1;
}

std::size_t BaseIDMatcher::KeyHash::operator()(const Key& k) const noexcept {
    std::size_t h = qHash(k.name);
    const auto mix = [&h](std::uint64_t v) { h ^= std::hash<std::uint64_t>{}(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(std::uint32_t(k.id));
    mix(k.flags);
    mix(k.mask);
    mix((std::uint64_t(k.min) << 32) | (std::uint64_t(k.max) << 16) | k.version);
    return h;
}

BaseIDMatcher::BaseIDMatcher(const std::vector<TBaseIDParam>& work, const BaseIDCriteria& criteria)
    : criteria_(criteria) {
    first_.reserve(work.size());
    for (std::size_t i = 0; i < work.size(); ++i) first_.try_emplace(keyOf(work[i]), int(i));
}

BaseIDMatcher::Key BaseIDMatcher::keyOf(const TBaseIDParam& e) const {
    Key k;
    if (criteria_.id) k.id = e.ID;
    if (criteria_.flags) k.flags = e.Flags;
    if (criteria_.mask) k.mask = e.Mask;
    if (criteria_.min) k.min = e.Min;
    if (criteria_.max) k.max = e.Max;
    if (criteria_.version) k.version = e.Version;
    if (criteria_.name) k.name = SameTrimmedWideTextKey(e.Name);
    return k;
}

int BaseIDMatcher::find(const TBaseIDParam& net) const {
    const auto it = first_.find(keyOf(net));
    return it == first_.end() ? -1 : it->second;
}

std::vector<int> FindBaseIDMatches(bool enabled, const BaseIDCriteria& criteria) {
    const BaseIDState& s = baseID();
    std::vector<int> out(s.BaseIDNet.size(), -1);
    if (!enabled || s.BaseIDWork.empty()) return out;
    const BaseIDMatcher matcher(s.BaseIDWork, criteria);
    for (std::size_t k = 0; k < out.size(); ++k) out[k] = matcher.find(s.BaseIDNet[k]);
    return out;
}

QString VariantMaskText(std::uint16_t mask, bool digits) {
    QString t;
    if (digits) {
        for (int bit = 5; bit >= 0; --bit) t += (mask >> bit) & 1 ? QLatin1Char('1') : QLatin1Char('0');
        return t;
    }
    for (int bit = 0; bit <= 5; ++bit) {
        if (!((mask >> bit) & 1)) continue;
        if (!t.isEmpty()) t += QStringLiteral(", \n\r");
        t += ProjectTypeName(bit);
    }
    return t;
}

void installBaseIDHooks() {
    projectHooks().loadBaseIDFile = [](int indexProj) { LoadBaseIDFile(indexProj); };
    shellServices().SaveBaseIDFile = [](int indexProj) { SaveBaseIDFile(indexProj); };
}

}  // namespace movra
