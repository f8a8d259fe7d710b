#include "platform/ini_keep.h"

#include <QDir>
#include <QSet>

#include "platform/ini_file.h"

namespace movra {

namespace {

std::vector<KeptIniKindInfo>& kinds() {
    static std::vector<KeptIniKindInfo> k;
    return k;
}

// What the last read of one kind's file took.
struct Record {
    QString path;
    QStringList damaged;                   // the sections the read did not load, as named
    QHash<QString, QStringList> asLoaded;  // folded name -> the writer's lines right after the read
    QHash<QString, QString> names;         // folded name -> the name as written
    QSet<QString> replaced;                // folded names the user chose to replace
};

QHash<QString, Record>& records() {
    static QHash<QString, Record> r;
    return r;
}

QString folded(const QString& s) { return s.toCaseFolded(); }

bool containsFolded(const QStringList& list, const QString& s) { return list.contains(s, Qt::CaseInsensitive); }

const KeptIniKindInfo* kindInfo(const QString& kind) {
    for (const KeptIniKindInfo& k : kinds())
        if (k.kind == kind) return &k;
    return nullptr;
}

// The damaged sections still kept, then the sections derived from them.
QStringList unloadedOf(const QString& kind, const Record& r) {
    QStringList out;
    for (const QString& s : r.damaged)
        if (!r.replaced.contains(folded(s))) out << s;
    if (out.isEmpty()) return out;
    if (const KeptIniKindInfo* k = kindInfo(kind))
        for (const auto& [section, sources] : k->derived) {
            if (containsFolded(out, section) || r.replaced.contains(folded(section))) continue;
            for (const QString& src : sources)
                if (containsFolded(out, src)) {
                    out << section;
                    break;
                }
        }
    return out;
}

}  // namespace

KeptIniKind::KeptIniKind(QString kind, std::vector<std::pair<QString, QStringList>> derived) : kind_(std::move(kind)) {
    kinds().push_back({kind_, std::move(derived)});
}

std::vector<KeptIniKindInfo> keptIniKinds() { return kinds(); }

void noteKeptIniRead(const QString& kind, const QString& path, const QStringList& unloaded, const KeptIniWrite& write) {
    Record r;
    r.path = path;
    r.damaged = unloaded;
    IniFile asLoaded;
    write(asLoaded);
    for (const QString& s : asLoaded.sections()) {
        r.asLoaded.insert(folded(s), asLoaded.readSectionRaw(s));
        r.names.insert(folded(s), s);
    }
    records().insert(kind, std::move(r));
}

void forgetKeptIni(const QString& kind) {
    if (kind.isEmpty()) records().clear();
    else records().remove(kind);
}

QStringList keptIniUnloaded(const QString& kind) {
    const auto it = records().constFind(kind);
    return it == records().constEnd() ? QStringList() : unloadedOf(kind, *it);
}

QString keptIniPath(const QString& kind) { return records().value(kind).path; }

QStringList keptIniDamagedFiles() {
    QStringList paths;
    for (auto it = records().cbegin(); it != records().cend(); ++it)
        if (!unloadedOf(it.key(), *it).isEmpty() && !paths.contains(it->path)) paths << it->path;
    paths.sort();
    return paths;
}

void replaceKeptIniSections(const QString& kind, const QStringList& sections) {
    const auto it = records().find(kind);
    if (it == records().end()) return;
    for (const QString& s : sections) {
        it->replaced.insert(folded(s));
        if (!it->names.contains(folded(s))) it->names.insert(folded(s), s);
    }
}

QString keptIniRefusalText(const QString& path, const QStringList& sections) {
    QStringList names;
    for (const QString& s : sections) names << QLatin1Char('[') + s + QLatin1Char(']');
    return QStringLiteral(u"Файл %1 не сохранен: %2 при чтении не загружен%3 (файл поврежден), а изменения "
                          u"требуют %4 записи: исправьте файл или удалите секцию (или замените её данными "
                          u"редактора командой «Заменить поврежденные секции»).\nФайл остался таким, как он есть.")
        .arg(QDir::toNativeSeparators(path),
             (sections.size() == 1 ? QStringLiteral(u"секция ") : QStringLiteral(u"секции ")) +
                 names.join(QStringLiteral(", ")),
             sections.size() == 1 ? QStringLiteral(u"а") : QStringLiteral(u"ы"),
             sections.size() == 1 ? QStringLiteral(u"её") : QStringLiteral(u"их"));
}

bool saveKeptIni(const QString& kind, const QString& path, const QStringList& owned, const KeptIniWrite& write,
                 QString& error, const std::function<bool(const QString&)>& alsoOwned) {
    IniFile fresh;
    write(fresh);
    IniFile ini(path);
    const QByteArray before = ini.fileExisted() ? ini.toBytes() : QByteArray();
    QStringList mine = owned;
    if (alsoOwned)
        for (const QString& s : ini.sections())
            if (alsoOwned(s) && !containsFolded(mine, s)) mine << s;
    const QStringList made = fresh.sections();

    const auto rec = records().find(kind);
    const bool known = rec != records().end() && rec->path == path;
    // The sections written (with their lines) and erased, to note after the write.
    QList<std::pair<QString, QStringList>> written;
    QStringList erased;
    if (!known) {
        // A file never read: the editor's sections as it has them.
        for (const QString& s : mine)
            if (!containsFolded(made, s) && ini.sectionExists(s)) ini.eraseSection(s);
        for (const QString& s : made) ini.writeSectionRaw(s, fresh.readSectionRaw(s));
    } else {
        const QStringList unloaded = unloadedOf(kind, *rec);
        QStringList candidates = made;
        for (auto it = rec->asLoaded.cbegin(); it != rec->asLoaded.cend(); ++it)
            if (!containsFolded(candidates, it.key())) candidates << rec->names.value(it.key(), it.key());
        for (const QString& f : std::as_const(rec->replaced))
            if (!containsFolded(candidates, f)) candidates << rec->names.value(f, f);
        QStringList blocked;
        for (const QString& s : candidates) {
            const QString f = folded(s);
            const bool now = containsFolded(made, s);
            const bool then = rec->asLoaded.contains(f);
            const QStringList lines = now ? fresh.readSectionRaw(s) : QStringList();
            const bool same = now == then && (!now || lines == rec->asLoaded.value(f));
            if (same && !rec->replaced.contains(f)) continue;  // the user's file keeps its bytes
            if (containsFolded(unloaded, s)) {
                blocked << s;
                continue;
            }
            if (now) {
                ini.writeSectionRaw(s, lines);
                written.append({s, lines});
            } else if (containsFolded(mine, s)) {
                if (ini.sectionExists(s)) ini.eraseSection(s);
                erased << s;
            }
        }
        if (!blocked.isEmpty()) {
            error = keptIniRefusalText(path, blocked);
            return false;
        }
    }
    // Nothing to change: the file is left alone, even one this program would
    // not write over (another encoding).
    const bool unchanged = ini.fileExisted() && ini.toBytes() == before;
    if (!unchanged && !ini.save()) {
        error = ini.errorString();
        return false;
    }
    // The sections written are the file's now.
    const auto after = records().find(kind);
    if (known && after != records().end() && after->path == path) {
        for (const auto& [section, lines] : std::as_const(written)) {
            // A named local: a lambda captures a structured binding only from clang 16.
            const QString& s = section;
            after->asLoaded.insert(folded(s), lines);
            after->names.insert(folded(s), s);
            after->replaced.remove(folded(s));
            after->damaged.removeIf([&](const QString& d) { return d.compare(s, Qt::CaseInsensitive) == 0; });
        }
        for (const QString& s : std::as_const(erased)) {
            after->asLoaded.remove(folded(s));
            after->replaced.remove(folded(s));
            after->damaged.removeIf([&](const QString& d) { return d.compare(s, Qt::CaseInsensitive) == 0; });
        }
    }
    return true;
}

}  // namespace movra
