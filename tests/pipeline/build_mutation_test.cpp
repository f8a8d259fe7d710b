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
// CMakeLists.txt): without the variable the cases are skipped. When the run
// ends, a table tells how the shape cases of each file ended (a shard's
// share, or all of them in a run of every part).
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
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
    // The files whose shape is mutated (all of them when empty): a file
    // another kind mutates already is not mutated again.
    std::vector<const char*> shapeFiles{};
};

const ProjectKind kProjects[] = {
    {"Demo", "examples/demo", "demo.pjk", {"demo.net", "demo.ini"}, ""},
    // The ECO file changes limits, defaults and texts of the demo, and holds
    // lines the build leaves to the schematic.
    {"DemoWithEco", "examples/demo", "demo.pjk", {"demo.net", "demo.ini", "tests/fixtures/pipeline/eco/demo.eco"},
     "demo.eco\r\n", false, {"demo.eco", "demo.pjk"}},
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
     "\r\nLanguageRUS.lng\r\nLanguageENU.lng\r\n",
     false,
     // The language files are binary: their shape is their header's fields.
     // The netlist is the demo's shape again (Demo mutates it).
     {"ml.ini", "ml.pjk"}},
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
                  CountUp, NoEquals, CutAtHalf, ZeroBytes, Utf8,
                  // The shape around the values (see shapeMutations).
                  LineDeleted, LineDoubled, LinesSwapped, LineUtf8, StrayLine };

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
        case Kind::LineDeleted: return "line deleted";
        case Kind::LineDoubled: return "line given twice";
        case Kind::LinesSwapped: return "line swapped with the next";
        case Kind::LineUtf8: return "line re-encoded as UTF-8";
        case Kind::StrayLine: return "stray line";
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

// The shape: each line of a text file deleted, given twice, swapped with the
// next, re-encoded as UTF-8 on its own (a line with text past ASCII), and a
// stray line put at each level of the file (before the first section and
// in each section of an INI file; at the netlist's level, in a component
// block, in a net block and after the netlist's end; among an ECO file's
// lines, after a command's fields, and the next command run into a command
// line; at the end of the project file). Blank lines are left alone:
// deleting or doubling one changes no shape. A mutation that gives the
// bytes of one before it (two equal lines swapped, a line doubled next to
// its twin) is tried once. Such a mutation is refused naming the file and
// a line (for an INI file, the section or key does), or builds the
// unmutated build's outputs byte for byte.
void shapeMutations(const QString& file, const QByteArray& good, std::vector<Mutation>& out) {
    QList<QByteArray> lines = good.split('\n');
    const bool lastEnded = lines.size() > 1 && lines.last().isEmpty();
    if (lastEnded) lines.removeLast();
    const auto join = [&](const QList<QByteArray>& ls) {
        QByteArray b = ls.join('\n');
        if (lastEnded) b += '\n';
        return b;
    };
    const auto blank = [](const QByteArray& l) { return l.trimmed().isEmpty(); };
    const bool ini = file.endsWith(QStringLiteral(".ini"));
    std::set<QByteArray> tried{good};
    // The section of each line and the key a line holds, for an INI file:
    // a missing key is named by its key, not its line.
    QString section;
    // The shape names what the line holds (see kAllowed): "[Section] Key#"
    // of an INI line, the item of a netlist line ("attr NAME", "node",
    // "compValue", ...), "member" of a project file line, "line" otherwise.
    QString shape;
    const auto add = [&](Kind kind, int line, const QList<QByteArray>& mutated, QStringList places) {
        QByteArray bytes = join(mutated);
        if (!tried.insert(bytes).second) return;
        out.push_back({file, shape + QStringLiteral(" line %1").arg(line), places, kind, std::move(bytes)});
    };
    const bool net = file.endsWith(QStringLiteral(".net"));
    const bool pjk = file.endsWith(QStringLiteral(".pjk"));
    static const QRegularExpression item(QStringLiteral("^\\((\\w+)(?: \"([^\"]*)\")?"));
    QString block;  // the component or net a netlist line stands in
    std::set<QString> doubled, swapped;  // the shapes tried
    // A line's shape without its place: a netlist item, an INI key.
    const auto shapeOf = [&](const QByteArray& bytes) {
        const QString t = fromCp1251(bytes).trimmed();
        if (net) {
            const auto m = item.match(t);
            return !m.hasMatch() ? t : m.captured(1) == QLatin1String("attr") ? QStringLiteral("attr ") + m.captured(2)
                                                                               : m.captured(1);
        }
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        return eq > 0 && !t.startsWith(QLatin1Char('[')) ? digitsAsHash(t.left(eq).trimmed()) : t;
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString text = fromCp1251(lines[i]).trimmed();
        QStringList places;
        shape = QStringLiteral("line");
        if (net) {
            const auto m = item.match(text);
            const QString word = m.hasMatch() ? m.captured(1) : text;
            if (word == QLatin1String("compInst") || word == QLatin1String("net")) block = m.captured(2);
            shape = word == QLatin1String("attr") ? QStringLiteral("attr ") + m.captured(2) : word;
            if (!block.isEmpty()) places << block;
        } else if (pjk) {
            shape = QStringLiteral("member");
            // A member's role is named by its file's extension.
            places << QStringLiteral(u"с расширением") << QFileInfo(text).fileName();
        }
        if (ini) {
            if (text.startsWith(QLatin1Char('['))) section = text.mid(1, text.indexOf(QLatin1Char(']')) - 1);
            const qsizetype eqAt = text.indexOf(QLatin1Char('='));
            shape = QLatin1Char('[') + section + QStringLiteral("] ") +
                    (eqAt > 0 && !text.startsWith(QLatin1Char('[')) ? digitsAsHash(text.left(eqAt).trimmed()) : QString());
            if (!section.isEmpty()) places << QLatin1Char('[') + section + QLatin1Char(']');
            const qsizetype eq = text.indexOf(QLatin1Char('='));
            if (eq > 0 && !text.startsWith(QLatin1Char('['))) places << text.left(eq).trimmed();
            // The next line's key too: a swap moves it.
            if (i + 1 < lines.size()) {
                const QString next = fromCp1251(lines[i + 1]).trimmed();
                const qsizetype e = next.indexOf(QLatin1Char('='));
                if (e > 0 && !next.startsWith(QLatin1Char('['))) places << next.left(e).trimmed();
            }
        }
        if (blank(lines[i])) continue;
        QList<QByteArray> m = lines;
        m.removeAt(i);
        add(Kind::LineDeleted, int(i + 1), m, places);
        // A line doubled, or swapped with the next, mostly builds the same
        // product, a whole build each: of an INI or netlist file, one line
        // of each shape (of each pair of shapes for a swap) is tried, as
        // the values are (the rows of a list share their reader's path).
        const QString nextShape = i + 1 < lines.size() ? shapeOf(lines[i + 1]) : QString();
        const bool byShape = ini || net;
        if (!byShape || doubled.insert(shape).second) {
            m = lines;
            m.insert(i, lines[i]);
            add(Kind::LineDoubled, int(i + 1), m, places);
        }
        if (i + 1 < lines.size() && lines[i] != lines[i + 1] &&
            (!byShape || swapped.insert(shape + u'|' + nextShape).second)) {
            m = lines;
            m.swapItemsAt(i, i + 1);
            add(Kind::LinesSwapped, int(i + 1), m, places);
        }
        if (std::any_of(lines[i].begin(), lines[i].end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
            m = lines;
            QByteArray utf8 = fromCp1251(lines[i]).toUtf8();
            m[i] = utf8;
            add(Kind::LineUtf8, int(i + 1), m, places);
        }
    }
    // Stray lines, one at each level.
    shape = QStringLiteral("stray");
    const auto strayAt = [&](qsizetype at, const QByteArray& line, const QStringList& places) {
        QList<QByteArray> m = lines;
        m.insert(at, line + '\r');
        add(Kind::StrayLine, int(at + 1), m, places);
    };
    if (ini) {
        strayAt(0, "stray", {});
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString text = fromCp1251(lines[i]).trimmed();
            if (text.startsWith(QLatin1Char('[')))
                strayAt(i + 1, "stray", {QLatin1Char('[') + text.mid(1, text.indexOf(QLatin1Char(']')) - 1) + QLatin1Char(']')});
        }
    } else if (file.endsWith(QStringLiteral(".net"))) {
        const auto first = [&](const char* mark) -> qsizetype {
            for (qsizetype i = 0; i < lines.size(); ++i)
                if (lines[i].trimmed().startsWith(mark)) return i;
            return -1;
        };
        if (const qsizetype h = first("(netlist "); h >= 0) strayAt(h + 1, "  (node \"STRAY\" \"1\")", {});
        if (const qsizetype c = first("(compInst "); c >= 0) strayAt(c + 1, "    (node \"STRAY\" \"1\")", {});
        if (const qsizetype n = first("(net "); n >= 0) strayAt(n + 1, "    (attr \"STRAY\" \"1\")", {});
        strayAt(lines.size(), "  (compInst \"STRAY\"", {});
    } else if (pjk) {
        strayAt(lines.size(), "stray.txt", {QStringLiteral("stray.txt")});
    } else {
        // An ECO file: a stray word among its lines; a word after a
        // command's fields, and the next command run into it (a line end
        // lost), on the first command line of its second half.
        strayAt(lines.size() / 2, "stray", {});
        const auto command = [](const QByteArray& l) {
            const QByteArray t = l.trimmed();
            return t.startsWith("Comp") || t.startsWith("Refdes");
        };
        for (qsizetype i = lines.size() / 2; i + 1 < lines.size(); ++i) {
            if (!command(lines[i]) || !command(lines[i + 1]) || lines[i].contains(';')) continue;
            const QByteArray own = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
            QList<QByteArray> m = lines;
            m[i] = own + " stray\r";
            add(Kind::StrayLine, int(i + 1), m, {});
            m = lines;
            m[i] = own + ' ' + lines[i + 1];
            m.removeAt(i + 1);
            add(Kind::StrayLine, int(i + 1), m, {});
            break;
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
    // The shape: lines that stand alone in the format, each a whole item.
    {".net", "attr .* line \\d+", {Kind::LineDeleted},
     "an attribute line deleted is the attribute removed (see above): the schematic editor leaves out the "
     "attributes a component does not use"},
    {".net", "compValue line \\d+", {Kind::LineDeleted},
     "the schematic editor writes no value line for a component without a value: a text or a name left "
     "empty (a constant or a formula without its value is refused naming the component)"},
    {".net", "node line \\d+", {Kind::LineDeleted},
     "a node line is one pin's connection: without it the pin is open, as the schematic editor writes an "
     "unconnected pin (a pin its block needs is refused by the compiler, naming the component)"},
    {".eco", "line line \\d+", {Kind::LineDeleted},
     "an ECO line is one change of its own: without it the ECO is another valid ECO (the change not made)"},
    {".net", "netlist line \\d+", {Kind::LineDeleted},
     "without its header line a file holds no schematic: it is refused as no netlist, naming the file"},
    {".pjk", "member line [3-9]", {Kind::LineDeleted, Kind::LinesSwapped},
     "after the netlist and the library, the members are the ECO file and the languages in their order: "
     "without one, or with two languages in the other order, the project is another valid project"},
    {".eco", "line line \\d+", {Kind::LineUtf8},
     "the ECO's only line with Cyrillic: re-encoded, the whole file is UTF-8 and is refused naming the file "
     "and the encoding (no line of it is CP1251 to tell the UTF-8 one by)"},
    {".pjk", "stray line \\d+", {Kind::StrayLine},
     "a member line names a file of the project: one that is not there is refused naming that file"},
    {".ini", "\\[(Nastr|Ver)\\] .* line \\d+", {Kind::LineDeleted},
     "an older settings file lacks the key, and a project has as many variants as [Ver] names"},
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

std::vector<Mutation> shapeMutationsOf(const ProjectKind& p, const Files& files) {
    std::vector<Mutation> out;
    const auto wanted = [&](const QString& name) {
        return p.shapeFiles.empty() ||
               std::any_of(p.shapeFiles.begin(), p.shapeFiles.end(), [&](const char* f) { return name == QLatin1String(f); });
    };
    for (const auto& [name, good] : files)
        if (wanted(name) && !name.endsWith(QStringLiteral(".lng"))) shapeMutations(name, good, out);
    if (wanted(QLatin1String(p.pjk))) shapeMutations(QLatin1String(p.pjk), projectFileText(p), out);
    return out;
}

// How the shape cases ended, per file and kind, over every project of the
// process: printed when the run ends (a CTest shard prints its share; one run
// of every part prints the whole table).
enum class End { Refused, Same, Allowed, Fault, Count };
using Summary = std::map<QString, std::map<Kind, std::array<int, int(End::Count)>>>;
Summary& shapeSummary() {
    static Summary s;
    return s;
}

class ShapeSummaryPrinter : public ::testing::Environment {
public:
    void TearDown() override {
        const Summary& s = shapeSummary();
        if (s.empty()) return;
        const Kind kinds[] = {Kind::LineDeleted, Kind::LineDoubled, Kind::LinesSwapped, Kind::LineUtf8, Kind::StrayLine};
        std::printf("\nShape cases per file: refused naming the file / built the same / allowlisted (built "
                    "otherwise, or refused naming no file)\n| file | cases |");
        for (Kind k : kinds) std::printf(" %s |", kindName(k));
        std::printf("\n|---|---|");
        for (std::size_t i = 0; i < std::size(kinds); ++i) std::printf("---|");
        std::printf("\n");
        std::array<int, int(End::Count)> total{};
        for (const auto& [file, byKind] : s) {
            int cases = 0;
            for (const auto& [kind, ends] : byKind)
                for (int i = 0; i < int(End::Count); ++i) cases += ends[std::size_t(i)], total[std::size_t(i)] += ends[std::size_t(i)];
            std::printf("| %s | %d |", qPrintable(file), cases);
            for (Kind k : kinds) {
                const auto it = byKind.find(k);
                if (it == byKind.end()) std::printf(" - |");
                else if (it->second[3] == 0) std::printf(" %d / %d / %d |", it->second[0], it->second[1], it->second[2]);
                else std::printf(" %d / %d / %d, %d faults |", it->second[0], it->second[1], it->second[2], it->second[3]);
            }
            std::printf("\n");
        }
        std::printf("Total: %d cases, %d refused, %d built the same, %d allowlisted, %d faults\n",
                    total[0] + total[1] + total[2] + total[3], total[0], total[1], total[2], total[3]);
    }
};
const auto* const kShapeSummaryPrinter = ::testing::AddGlobalTestEnvironment(new ShapeSummaryPrinter);

bool isShape(Kind k) {
    return k == Kind::LineDeleted || k == Kind::LineDoubled || k == Kind::LinesSwapped || k == Kind::LineUtf8 ||
           k == Kind::StrayLine;
}

// --- builds ------------------------------------------------------------------

// Each case builds in a fresh copy of its project, in memory where the
// machine has a RAM file system: thousands of builds each create and delete
// a folder of files, and the build syncs each file it writes to the disk:
// on a disk that is a third of a case's time, and nothing a case checks.
QString scratchTemplate() {
    static const QString dir = [] {
        const QFileInfo shm(QStringLiteral("/dev/shm"));
        return shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
    }();
    return dir + QStringLiteral("/movra-mutation-XXXXXX");
}

// The folder's files, without the project file ("Собрать все" saves it
// before it builds, whatever follows) and the failed compilation's own log
// (written under a name of its own, never an output, so the user can read
// why the netlist did not compile). The compile log is one of the outputs:
// a refused build leaves it as it was.
Files folder(const QDir& dir, const QString& pjk) {
    Files out;
    const QString failedLog = QFileInfo(pjk).completeBaseName() + QStringLiteral(".log-failed");
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
        if (f.fileName() == pjk || f.fileName() == failedLog) continue;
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
        QTemporaryDir dir(scratchTemplate());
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

    // Builds each mutation and returns what went wrong: a mutation is refused
    // naming its file and place, writing nothing, or builds the unmutated
    // outputs; an allowed one (kAllowed) may build others.
    QStringList judge(const ProjectKind& p, const Files& files, const Files& goodOutputs,
                      const std::vector<Mutation>& mutations, Summary* ends = nullptr);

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
    const QStringList faults = judge(p, files, goodOutputs, mutations);
    EXPECT_TRUE(faults.isEmpty()) << mutations.size() << " mutations, " << faults.size() << " faults:\n"
                                  << faults.join(QLatin1Char('\n')).toStdString();
}

// The shape of every file, as the values above.
TEST_P(BuildMutationTest, EveryLineOfTheBuild) {
    const ProjectKind& p = kProjects[GetParam() / kParts];
    const int part = GetParam() % kParts;
    const Files files = projectFiles(p);
    const BuildResult good = build(p, files, nullptr);
    ASSERT_TRUE(good.built) << good.messages.toStdString();
    const Files goodOutputs = written(good.before, good.after);
    const std::vector<Mutation> all = shapeMutationsOf(p, files);
    std::vector<Mutation> mutations;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (int(i % kParts) == part) mutations.push_back(all[i]);
    RecordProperty("mutations", int(mutations.size()));
    // How each kind of each file ended, for the record.
    const QStringList faults = judge(p, files, goodOutputs, mutations, &shapeSummary());
    EXPECT_TRUE(faults.isEmpty()) << mutations.size() << " mutations, " << faults.size() << " faults:\n"
                                  << faults.join(QLatin1Char('\n')).toStdString();
}

QStringList BuildMutationTest::judge(const ProjectKind& p, const Files& files, const Files& goodOutputs,
                                     const std::vector<Mutation>& mutations, Summary* ends) {
    static const QRegularExpression lineNumber(QStringLiteral(u"строк[а-я]* \\d+"));
    QStringList faults;
    for (const Mutation& m : mutations) {
        const BuildResult r = build(p, files, &m);
        const QString head = m.what() + QStringLiteral(": ");
        const Files out = r.built ? written(r.before, r.after) : Files{};
        // What a case proves: refused naming file and place, writing
        // nothing; or built the unmutated outputs byte for byte.
        QString fault;
        if (r.built && out != goodOutputs) {
            QStringList differ;
            for (const auto& [name, bytes] : out)
                if (!goodOutputs.count(name) || goodOutputs.at(name) != bytes) differ << name;
            for (const auto& [name, bytes] : goodOutputs)
                if (!out.count(name)) differ << name;
            fault = QStringLiteral("built, and the outputs differ: ") + differ.join(QStringLiteral(", "));
        } else if (!r.built) {
            const bool placeNamed =
                (m.places.isEmpty() && !isShape(m.kind)) ||
                std::any_of(m.places.begin(), m.places.end(),
                            [&](const QString& place) { return r.messages.contains(place, Qt::CaseInsensitive); }) ||
                (isShape(m.kind) && lineNumber.match(r.messages).hasMatch());
            if (!r.messages.contains(m.file, Qt::CaseInsensitive))
                fault = QStringLiteral("refused without naming the file: ") + r.messages.left(400);
            else if (!placeNamed)
                fault = QStringLiteral("refused without naming the place: ") + r.messages.left(400);
        }
        // A refused build never writes, allowlisted or not.
        const bool wrote = !r.built && r.after != r.before;
        if (wrote) faults << head + QStringLiteral("refused, but wrote ") + names(written(r.before, r.after));
        // An allowlisted case is another valid input: built from it, or
        // refused for what it asks.
        const bool allowedEnd = !fault.isEmpty() && allowed(m);
        if (!fault.isEmpty() && !allowedEnd) faults << head + fault;
        if (ends) {
            // An allowlisted refusal that names the file counts as refused
            // (a deleted node line refused naming the component, not the net).
            const End e = wrote || (!fault.isEmpty() && !allowedEnd) ? End::Fault
                          : r.built                                 ? (out == goodOutputs ? End::Same : End::Allowed)
                          : r.messages.contains(m.file, Qt::CaseInsensitive) ? End::Refused
                                                                             : End::Allowed;
            ++(*ends)[m.file][m.kind][std::size_t(e)];
        }
    }
    return faults;
}

INSTANTIATE_TEST_SUITE_P(Projects, BuildMutationTest, ::testing::Range(0, int(std::size(kProjects)) * kParts),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(kProjects[i.param / kParts].id) + "_part" +
                                    std::to_string(i.param % kParts);
                         });

}  // namespace
}  // namespace movra::test
