// Every file a build reads, mutated value by value, against "Собрать все"
// in-process: the demo, the demo with an ECO file, the console demo and the
// two-language fixture. The mutations come from the files themselves (no
// list of keys is kept here): each numeric INI key, netlist attribute and ECO
// value becomes not a number, a fraction, a number past every field at either
// end, a number past 16 bits, -1, its own value in hexadecimal, empty, or is
// removed; a count is lowered and raised by one; a key line loses its "=";
// each file is cut at half, emptied, and (text files) saved as UTF-8 with
// Cyrillic. Each
// mutated build either fails, naming the file and the place, and leaves the
// folder as it was, or ends built with outputs byte-identical to the
// unmutated build's. Where a mutation legitimately changes the outputs, the
// key is listed below with its reason.
//
// The builds share the program's global state, so they run one after another
// in a process; CTest runs the cases in shards (MOVRA_BUILD_MUTATIONS set, see
// CMakeLists.txt): without the variable the cases are skipped.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "console/console_ini.h"
#include "consoleimage/console_image.h"
#include "core/project_settings.h"
#include "platform/cp1251.h"
#include "console_demo_project.h"

namespace movra::test {
namespace {

struct ProjectKind {
    const char* id;
    const char* folder;  // under the source tree
    const char* pjk;
    std::vector<const char*> files;
    // The project file's members after the netlist and the library.
    const char* moreMembers;
    // The console files the fixture lacks (_SPO.ini, _Trend.ini,
    // Dostup_ASU.ini) are written by the program's own writers from the
    // tables a build of the fixture leaves, so that their readers are
    // mutated in a build too.
    bool writeConsoleFiles = false;
};

const ProjectKind kProjects[] = {
    {"Demo", "examples/demo", "demo.pjk", {"demo.net", "demo.ini"}, ""},
    // The ECO file changes limits, defaults and texts of the demo, and holds
    // lines the build leaves to the schematic.
    {"DemoWithEco", "examples/demo", "demo.pjk", {"demo.net", "demo.ini", "tests/fixtures/pipeline/eco/demo.eco"},
     "demo.eco\r\n"},
    {"ConsoleDemo",
     "examples/demo",
     "demo_console.pjk",
     {"demo_console.net", "demo_console.ini", "demo_consoleTroublShuting.ini"},
     "",
     true},
    {"TwoLanguages",
     "tests/fixtures/consoleimage/multilang",
     "ml.pjk",
     {"ml.net", "ml.ini", "LanguageRUS.lng", "LanguageENU.lng"},
     "\r\nLanguageRUS.lng\r\nLanguageENU.lng\r\n"},
};

// A file of the list: a name in the project's folder, or a path from the
// source tree's root (a fixture kept elsewhere).
QString sourceFile(const ProjectKind& p, const QString& file) {
    const QString root = QStringLiteral(MOVRA_SOURCE_DIR "/");
    return file.contains(QLatin1Char('/')) ? root + file : root + QLatin1String(p.folder) + QLatin1Char('/') + file;
}

QByteArray projectFileText(const ProjectKind& p) {
    const QByteArray net = QByteArray(p.files.front());
    return net + "\r\n" + simFirmwarePath().toUtf8() + "\r\n" + p.moreMembers;
}

// --- mutations ---------------------------------------------------------------

enum class Kind { NotANumber, Fraction, PastTop, PastBottom, Past16, MinusOne, Hex, Empty, Removed, CountDown,
                  CountUp, NoEquals, CutAtHalf, ZeroBytes, Utf8 };

const char* kindName(Kind k) {
    switch (k) {
        case Kind::NotANumber: return "not a number";
        case Kind::Fraction: return "fraction";
        case Kind::PastTop: return "past the field (top)";
        case Kind::PastBottom: return "past the field (bottom)";
        case Kind::Past16: return "70000 (past 16 bits)";
        case Kind::MinusOne: return "-1";
        case Kind::Hex: return "hexadecimal";
        case Kind::Empty: return "empty";
        case Kind::Removed: return "removed";
        case Kind::CountDown: return "count lowered by one";
        case Kind::CountUp: return "count raised by one";
        case Kind::NoEquals: return "line without =";
        case Kind::CutAtHalf: return "cut at half";
        case Kind::ZeroBytes: return "zero bytes";
        case Kind::Utf8: return "UTF-8 with Cyrillic";
    }
    return "";
}

struct Mutation {
    QString file;   // the file's name in the project folder
    QString shape;  // "[Section] Key#", "UST attr LOWLIM", "" for the whole file
    QStringList places;  // any of them names the place in a message (case-insensitive)
    Kind kind;
    QByteArray bytes;  // the mutated file
    QString what() const {
        return file + QLatin1Char(' ') + shape + QStringLiteral(": ") + QLatin1String(kindName(kind));
    }
};

const QRegularExpression& integerText() {
    static const QRegularExpression re(QStringLiteral("^\\s*[-+]?(\\d+|\\$[0-9A-Fa-f]+|0[xX][0-9A-Fa-f]+)\\s*$"));
    return re;
}

QString digitsAsHash(QString s) {
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    return s.replace(digits, QStringLiteral("#"));
}

// The values every numeric field is mutated into.
std::vector<std::pair<Kind, QByteArray>> valueMutations(const QByteArray& value) {
    std::vector<std::pair<Kind, QByteArray>> out = {{Kind::NotANumber, "x1"},
                                                    {Kind::Fraction, value.trimmed() + ".5"},
                                                    // Past every 32-bit field, signed or not.
                                                    {Kind::PastTop, "4294967296"},
                                                    {Kind::PastBottom, "-2147483649"},
                                                    // Past a 16-bit field, and below an unsigned one.
                                                    {Kind::Past16, "70000"},
                                                    {Kind::MinusOne, "-1"},
                                                    {Kind::Empty, ""}};
    // The same number in hexadecimal: read as it, or refused.
    bool ok = false;
    const qulonglong n = value.trimmed().toULongLong(&ok, 10);
    if (ok) out.push_back({Kind::Hex, "0x" + QByteArray::number(n, 16).toUpper()});
    return out;
}

bool isCountKey(const QString& key) {
    return key.contains(QStringLiteral("count"), Qt::CaseInsensitive) ||
           key.startsWith(QStringLiteral("cont"), Qt::CaseInsensitive);
}

// The whole-file mutations; a text file also in UTF-8, with a Cyrillic
// comment that tells the encoding.
void fileMutations(const QString& file, const QByteArray& good, bool text, std::vector<Mutation>& out) {
    out.push_back({file, {}, {}, Kind::CutAtHalf, good.left(good.size() / 2)});
    out.push_back({file, {}, {}, Kind::ZeroBytes, {}});
    if (text) {
        const QByteArray comment = file.endsWith(QStringLiteral(".net")) ? "" : "; \xD0\x94\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5\r\n";
        out.push_back({file, {}, {}, Kind::Utf8, comment + fromCp1251(good).toUtf8()});
    }
}

// One key of each shape (its first row): a mutation of every row would
// rebuild the project thousands of times for the same reader path.
void iniMutations(const QString& file, const QByteArray& good, std::vector<Mutation>& out) {
    const QList<QByteArray> lines = good.split('\n');
    QString section;
    std::set<QString> seen;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = fromCp1251(lines[i]).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            section = line.mid(1, line.indexOf(QLatin1Char(']')) - 1);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        const QString key = line.left(eq).trimmed();
        const QByteArray value = toCp1251(line.mid(eq + 1));
        const QString shape = QLatin1Char('[') + section + QStringLiteral("] ") + digitsAsHash(key);
        if (!seen.insert(shape.toLower()).second) continue;
        const QStringList places = {key, QLatin1Char('[') + section + QLatin1Char(']')};
        const auto with = [&](Kind kind, const std::optional<QByteArray>& v) {
            QList<QByteArray> m = lines;
            if (!v) m.removeAt(i);
            else m[i] = toCp1251(key) + *v + '\r';
            out.push_back({file, shape, places, kind, m.join('\n')});
        };
        with(Kind::NoEquals, QByteArray(" ") + value);
        if (!integerText().match(QString::fromLatin1(value)).hasMatch()) continue;
        for (const auto& [kind, v] : valueMutations(value)) with(kind, QByteArray("=") + v);
        with(Kind::Removed, std::nullopt);
        bool ok = false;
        const long long n = value.trimmed().toLongLong(&ok);
        if (ok && isCountKey(key)) {
            if (n > 0) with(Kind::CountDown, "=" + QByteArray::number(n - 1));
            with(Kind::CountUp, "=" + QByteArray::number(n + 1));
        }
    }
}

// The netlist's attributes: (attr "NAME" "value" ...) inside (compInst
// "REF" ... (originalName "PROTO") ...). One attribute of each prototype and
// name.
void netlistMutations(const QString& file, const QByteArray& good, std::vector<Mutation>& out) {
    const QList<QByteArray> lines = good.split('\n');
    static const QRegularExpression inst(QStringLiteral("^\\s*\\(compInst \"([^\"]*)\""));
    static const QRegularExpression proto(QStringLiteral("^\\s*\\(originalName \"([^\"]*)\""));
    static const QRegularExpression attr(QStringLiteral("^(\\s*\\(attr \"([^\"]*)\" \")([^\"]*)(\".*)$"));
    QString ref, prototype;
    std::set<QString> seen;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = fromCp1251(lines[i]);
        if (const auto m = inst.match(line); m.hasMatch()) ref = m.captured(1);
        if (const auto m = proto.match(line); m.hasMatch()) prototype = m.captured(1);
        const auto m = attr.match(line);
        if (!m.hasMatch() || !integerText().match(m.captured(3)).hasMatch()) continue;
        const QString name = m.captured(2);
        const QString shape = prototype + QStringLiteral(" attr ") + name;
        if (!seen.insert(shape).second) continue;
        const QStringList places = {ref, name};
        const auto with = [&](Kind kind, const std::optional<QByteArray>& v) {
            QList<QByteArray> mutated = lines;
            if (!v) mutated.removeAt(i);
            else mutated[i] = toCp1251(m.captured(1)) + *v + toCp1251(m.captured(4));
            out.push_back({file, shape, places, kind, mutated.join('\n')});
        };
        for (const auto& [kind, v] : valueMutations(toCp1251(m.captured(3)))) with(kind, v);
        with(Kind::Removed, std::nullopt);
    }
}

// The ECO file's values: CompAttrModify "COMP" "ATTR" "value", each line's
// numeric value.
void ecoMutations(const QString& file, const QByteArray& good, std::vector<Mutation>& out) {
    const QList<QByteArray> lines = good.split('\n');
    static const QRegularExpression attr(QStringLiteral("^(\\s*CompAttr\\w+ \"([^\"]*)\" \"([^\"]*)\" \")([^\"]*)(\".*)$"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = fromCp1251(lines[i]);
        const auto m = attr.match(line);
        if (!m.hasMatch() || !integerText().match(m.captured(4)).hasMatch()) continue;
        const QString shape = QStringLiteral("line %1 %2 %3").arg(i + 1).arg(m.captured(2), m.captured(3));
        const QStringList places = {QStringLiteral(u"строка %1").arg(i + 1)};
        for (const auto& [kind, v] : valueMutations(toCp1251(m.captured(4)))) {
            QList<QByteArray> mutated = lines;
            mutated[i] = toCp1251(m.captured(1)) + v + toCp1251(m.captured(5));
            out.push_back({file, shape, places, kind, mutated.join('\n')});
        }
    }
}

// Mutations allowed to build other outputs or to be refused without naming
// file and place, each with its reason: the file's suffix, a pattern of the
// shape (a regular expression over the whole shape), and the kinds.
struct Allowed {
    const char* fileSuffix;
    const char* shape;
    std::initializer_list<Kind> kinds;
    const char* reason;
};
const Allowed kAllowed[] = {
    {".ini", ".*countChar.*", {Kind::CountDown, Kind::CountUp},
     "a window text's length, not a count of rows: any value in its field is another valid length"},
    {".ini", "\\[Nastr\\] .*", {Kind::Removed},
     "an older settings file lacks the key: the setting takes its default (a missing project type is "
     "refused as no type chosen)"},
    {".net", ".* attr .*", {Kind::Removed},
     "the schematic editor leaves out the attributes a component does not use: an absent attribute is "
     "the component's default (an absent special parameter is none, an absent base list no parameters)"},
    {".net", "JPRM attr K", {Kind::Fraction, Kind::PastTop, Kind::PastBottom, Kind::Past16, Kind::MinusOne},
     "the journal parameter's coefficient is a real number: a fraction, a negative value and one past 32 "
     "bits are coefficients too"},
    {".net", ".* attr ID", {Kind::MinusOne, Kind::Past16},
     "a parameter's ID is a 32-bit number: -1 (4294967295) and 70000 are IDs"},
    {".net", ".* attr NUM", {Kind::MinusOne, Kind::Past16},
     "a block's call number and a group's place are 32-bit numbers that only order: -1 and 70000 order too"},
    {".net", ".* attr FLGPRM", {Kind::Past16}, "the flag word is 32 bits: 70000 is a flag word"},
    {".net", ".* attr LOWLIM", {Kind::MinusOne},
     "a 16-bit limit is written signed or unsigned: -1 is a low limit of a signed parameter (on an unsigned "
     "one it is 65535, and the limits' order is refused naming the file)"},
    {".net", "UST_4BYTE attr (LOWLIM|HIGHLIM)", {Kind::Past16}, "a 32-bit parameter's limits take 70000"},
    {".net", "UST_LIM attr (HIGHLIM|DEFAULTSET)", {Kind::MinusOne},
     "a parameter with variable limits holds no range to check its default against: any 16-bit word, -1 "
     "(65535) too"},
    {".eco", "line \\d+ \\w+ SHORTNAME", {Kind::Past16}, "the short-name word is 32 bits: 70000 is one"},
    {".eco", "line \\d+ \\w+ ID", {Kind::MinusOne, Kind::Past16},
     "the build applies a parameter's ID from the file as from the netlist: -1 (4294967295) and 70000 are IDs"},
    {".eco", "line \\d+ \\w+ NUM", {Kind::MinusOne, Kind::Past16},
     "the build applies a block's call number from the file as from the netlist: -1 and 70000 order too"},
    {"TroublShuting.ini", "\\[EventU\\] #MassWind#Color(Brush|Font)", {Kind::MinusOne, Kind::Past16},
     "a window's colour is a 32-bit value: -1 and 70000 are colours"},
    {"_Trend.ini", "\\[FiltrMexSPO\\] Value", {Kind::MinusOne, Kind::Past16},
     "the mechanisms' mask is a 32-bit word of the console image"},
    {"_SPO.ini", "\\[\\w+\\] (ID_#|IDprm_#|IDust_#|Prm\\w+_ID)", {Kind::Past16},
     "a parameter's ID is a 32-bit number: 70000 is an ID"},
};

bool allowed(const Mutation& m) {
    for (const Allowed& a : kAllowed) {
        if (!m.file.endsWith(QLatin1String(a.fileSuffix))) continue;
        if (std::find(a.kinds.begin(), a.kinds.end(), m.kind) == a.kinds.end()) continue;
        const QRegularExpression shape(QRegularExpression::anchoredPattern(QString::fromLatin1(a.shape)));
        if (shape.match(m.shape).hasMatch()) return true;
    }
    return false;
}

using Files = std::map<QString, QByteArray>;

std::vector<Mutation> mutationsOf(const ProjectKind& p, const Files& files) {
    std::vector<Mutation> out;
    for (const auto& [name, good] : files) {
        if (name.endsWith(QStringLiteral(".ini"))) iniMutations(name, good, out);
        else if (name.endsWith(QStringLiteral(".net"))) netlistMutations(name, good, out);
        else if (name.endsWith(QStringLiteral(".eco"))) ecoMutations(name, good, out);
        fileMutations(name, good, !name.endsWith(QStringLiteral(".lng")), out);
    }
    // The project file: its members.
    fileMutations(QLatin1String(p.pjk), projectFileText(p), false, out);
    return out;
}

// --- builds ------------------------------------------------------------------

// The folder's files, without the compile log and the project file ("Собрать
// все" saves both before it builds, whatever follows).
Files folder(const QDir& dir, const QString& pjk) {
    Files out;
    const QString log = QFileInfo(pjk).completeBaseName() + QStringLiteral(".log");
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
        if (f.fileName() == log || f.fileName() == pjk) continue;
        out[f.fileName()] = readAll(f.filePath());
    }
    return out;
}

// What a build wrote: the files new or changed against `before`.
Files written(const Files& before, const Files& after) {
    Files out;
    for (const auto& [name, bytes] : after) {
        const auto it = before.find(name);
        if (it == before.end() || it->second != bytes) out[name] = bytes;
    }
    return out;
}

QString names(const Files& files) {
    QStringList out;
    for (const auto& [name, bytes] : files) out << name;
    return out.join(QStringLiteral(", "));
}

struct BuildResult {
    bool built = false;
    QString messages;  // every box and log line, joined
    Files before;      // the folder as the build found it
    Files after;
};

class BuildMutationTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        if (!qEnvironmentVariableIsSet("MOVRA_BUILD_MUTATIONS")) GTEST_SKIP() << "run by the mutation shards";
        readConsoleData = projectHooks().readConsoleData;
        installConsoleServices();
    }
    void TearDown() override {
        if (readConsoleData) projectHooks().readConsoleData = readConsoleData;
        resetBuildUiHooks();
        resetBuiltProject();
        consoleImageSettings() = ConsoleImageSettings{};
    }

    // A fresh copy of the project with `mutated` (when given) in place of its
    // file, built.
    BuildResult build(const ProjectKind& p, const Files& files, const Mutation* mutated,
                      const std::function<void(const QDir&)>& afterBuild = {}) {
        resetBuiltProject();
        resetBuildUiHooks();
        consoleImageSettings() = ConsoleImageSettings{};
        buildSettings().initPauseMs = 0;
        ScopedUi ui;
        QTemporaryDir dir;
        const QString pjk = QLatin1String(p.pjk);
        for (const auto& [name, bytes] : files) writeAll(dir.filePath(name), bytes);
        writeAll(dir.filePath(pjk), projectFileText(p));
        if (mutated) writeAll(dir.filePath(mutated->file), mutated->bytes);
        BuildResult r;
        // Opening takes the project's lock: the folder as the build finds it.
        const bool opened = OpenProjectFile(dir.filePath(pjk));
        r.before = folder(QDir(dir.path()), pjk);
        if (opened) {
            ReadNastr(dir.filePath(pjk));  // the settings table, as the main window reads it
            N29Click();
            r.built = ProjectBuilt();
        }
        QStringList texts;
        for (const DialogRecord& d : ui.dialogs.records()) texts << d.text;
        texts << ui.sink.logLines();
        r.messages = texts.join(QLatin1Char('\n'));
        r.after = folder(QDir(dir.path()), pjk);
        if (afterBuild) afterBuild(QDir(dir.path()));
        return r;
    }

    // The project's files: the fixture's, and (see ProjectKind) the console
    // files its build's tables give.
    Files projectFiles(const ProjectKind& p) {
        Files files;
        for (const char* f : p.files)
            files[QFileInfo(QLatin1String(f)).fileName()] = readAll(sourceFile(p, QLatin1String(f)));
        if (!p.writeConsoleFiles) return files;
        build(p, files, nullptr, [&](const QDir& dir) {
            SaveIniSPO();
            SaveIniTrend();
            SaveIniDostupASU();
            const QString base = QFileInfo(QLatin1String(p.pjk)).completeBaseName();
            for (const char* suffix : {"_SPO.ini", "_Trend.ini", "Dostup_ASU.ini"}) {
                const QString name = base + QLatin1String(suffix);
                EXPECT_TRUE(dir.exists(name)) << name.toStdString();
                if (dir.exists(name)) files[name] = readAll(dir.filePath(name));
            }
        });
        return files;
    }

    std::function<void()> readConsoleData;
};

// Each project's mutations in parts, so that the shards share them out.
constexpr int kParts = 4;

TEST_P(BuildMutationTest, EveryFileOfTheBuild) {
    const ProjectKind& p = kProjects[GetParam() / kParts];
    const int part = GetParam() % kParts;
    const Files files = projectFiles(p);
    const BuildResult good = build(p, files, nullptr);
    ASSERT_TRUE(good.built) << good.messages.toStdString();
    const Files goodOutputs = written(good.before, good.after);
    ASSERT_FALSE(goodOutputs.empty());

    const std::vector<Mutation> all = mutationsOf(p, files);
    std::vector<Mutation> mutations;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (int(i % kParts) == part) mutations.push_back(all[i]);
    RecordProperty("files", names(files).toStdString());
    RecordProperty("mutations", int(mutations.size()));
    QStringList faults;
    for (const Mutation& m : mutations) {
        const BuildResult r = build(p, files, &m);
        const QString head = m.what() + QStringLiteral(": ");
        if (allowed(m)) {
            // Another valid input: built from it, or refused for what it asks.
            if (!r.built && r.after != r.before)
                faults << head + QStringLiteral("refused, but wrote ") + names(written(r.before, r.after));
            continue;
        }
        if (r.built) {
            if (written(r.before, r.after) == goodOutputs) continue;
            QStringList differ;
            const Files out = written(r.before, r.after);
            for (const auto& [name, bytes] : out)
                if (!goodOutputs.count(name) || goodOutputs.at(name) != bytes) differ << name;
            for (const auto& [name, bytes] : goodOutputs)
                if (!out.count(name)) differ << name;
            faults << head + QStringLiteral("built, and the outputs differ: ") + differ.join(QStringLiteral(", "));
            continue;
        }
        if (r.after != r.before) faults << head + QStringLiteral("refused, but wrote ") + names(written(r.before, r.after));
        if (!r.messages.contains(m.file, Qt::CaseInsensitive))
            faults << head + QStringLiteral("refused without naming the file: ") + r.messages.left(400);
        else if (!m.places.isEmpty() &&
                 std::none_of(m.places.begin(), m.places.end(),
                              [&](const QString& place) { return r.messages.contains(place, Qt::CaseInsensitive); }))
            faults << head + QStringLiteral("refused without naming the place: ") + r.messages.left(400);
    }
    EXPECT_TRUE(faults.isEmpty()) << mutations.size() << " mutations, " << faults.size() << " faults:\n"
                                  << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Projects, BuildMutationTest, ::testing::Range(0, int(std::size(kProjects)) * kParts),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(kProjects[i.param / kParts].id) + "_part" +
                                    std::to_string(i.param % kParts);
                         });

}  // namespace
}  // namespace movra::test
