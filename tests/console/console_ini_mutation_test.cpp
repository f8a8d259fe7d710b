// Every console INI reader against its good file mutated value by value: a
// number that is not one, a fraction, a value past every field, a key of a
// counted row removed. Each mutation is reported once naming its section and
// key (or the row), nothing of the damaged section is taken, and a save right
// after keeps what was not loaded byte for byte; a removed key that the reader
// may do without loads as the good file does.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>

#include "console/console_ini.h"
#include "core/console_tables.h"
#include "core/project_file.h"
#include "platform/cp1251.h"
#include "platform/ini_file.h"
#include "platform/strict_field.h"
#include "console_fixture.h"
#include "test_support.h"

namespace movra::test {
namespace {

struct Reader {
    const char* id;
    const char* name;
    const char* suffix;
    std::function<QByteArray()> goodFile;
    std::function<void()> read;
    std::function<bool()> save;
    // Sections whose keys older files may lack: without one the reader takes
    // its default, without a word.
    QStringList optionalSections = {};
};

struct Line {
    QString section;
    QString key;
    QString value;
    int index;  // line number in the file
};

std::vector<Line> keyLines(const QList<QByteArray>& lines) {
    std::vector<Line> out;
    QString section;
    for (int i = 0; i < lines.size(); ++i) {
        const QString l = QString::fromLatin1(lines[i]).trimmed();
        if (l.startsWith(QLatin1Char('['))) {
            section = l.mid(1, l.size() - 2);
            continue;
        }
        const qsizetype eq = l.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        out.push_back({section, l.left(eq), l.mid(eq + 1), i});
    }
    return out;
}

// One key of each shape per section (digits stand for any row): the mutation
// of row 0 and of the last row covers every field without reading the file a
// thousand times.
QString shape(const Line& l) {
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    QString k = l.key;
    return l.section + QLatin1Char('/') + k.replace(digits, QStringLiteral("#"));
}

bool isRowCount(const QString& key) {
    return (key.contains(QStringLiteral("count"), Qt::CaseInsensitive) ||
            key.startsWith(QStringLiteral("cont"), Qt::CaseInsensitive)) &&
           !key.contains(QStringLiteral("countChar"), Qt::CaseInsensitive);
}

bool isNumber(const QString& v) {
    bool ok = false;
    v.toLongLong(&ok);
    return ok;
}

class ConsoleIniMutationTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        resetConsoleState();
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("Pump.pjk"));
    }
    QString path(const char* suffix) const { return dir.filePath(QStringLiteral("Pump") + QLatin1String(suffix)); }

    // Reads `bytes`; the dialogs it showed.
    QStringList readFile(const Reader& r, const QByteArray& bytes) {
        resetConsoleTables();
        clearUnloadedSections();
        writeAll(path(r.suffix), bytes);
        ui.dialogs.clear();
        r.read();
        return ui.dialogs.texts();
    }
    // What a save of the tables as read writes (into a fresh file).
    QByteArray savedTables(const Reader& r) {
        const QString p = path(r.suffix);
        QFile::remove(p);
        clearUnloadedSections();
        EXPECT_TRUE(r.save());
        return readAll(p);
    }

    void runMutations(const Reader& r) {
        const QByteArray good = r.goodFile();
        ASSERT_FALSE(good.isEmpty());
        ASSERT_TRUE(readFile(r, good).isEmpty()) << readFile(r, good).join(QLatin1Char('\n')).toStdString();
        const QByteArray baseline = savedTables(r);

        const QList<QByteArray> lines = good.split('\n');
        std::set<QString> seen;
        int mutated = 0;
        std::vector<Line> keys = keyLines(lines);
        // Row 0 and the last row of each shape.
        // Values are mutated in the first row of each shape; keys are removed
        // from the first and the last row.
        std::vector<std::pair<Line, bool>> chosen;
        for (const Line& l : keys)
            if (seen.insert(shape(l)).second) chosen.push_back({l, true});
        seen.clear();
        for (auto it = keys.rbegin(); it != keys.rend(); ++it)
            if (seen.insert(shape(*it)).second) chosen.push_back({*it, false});

        for (const auto& [l, values] : chosen) {
            const auto mutatedFile = [&](const QByteArray* value) {
                QList<QByteArray> m = lines;
                if (value) m[l.index] = l.key.toLatin1() + '=' + *value + '\r';
                else m.removeAt(l.index);
                return m.join('\n');
            };
            const auto expectReported = [&](const QByteArray& file, const QStringList& dialogs, const char* what) {
                SCOPED_TRACE(QStringLiteral("%1 [%2] %3 %4").arg(QLatin1String(r.name), l.section, l.key,
                                                                  QLatin1String(what)).toStdString());
                ASSERT_EQ(dialogs.size(), 1) << dialogs.join(QLatin1Char('\n')).toStdString();
                const QString text = dialogs[0];
                EXPECT_TRUE(text.contains(QLatin1Char('[') + l.section + QLatin1Char(']'))) << text.toStdString();
                EXPECT_TRUE(text.contains(l.key) || text.contains(QStringLiteral(u"строка"))) << text.toStdString();
                const QStringList unloaded = unloadedSections(QLatin1String(r.suffix));
                // The rows of a count in another section are damage there.
                EXPECT_TRUE(unloaded.contains(l.section, Qt::CaseInsensitive) ||
                            (!unloaded.isEmpty() && std::strcmp(what, "count lowered by one") == 0))
                    << unloaded.join(u',').toStdString();
                // A save right after keeps what was not loaded as the file has it.
                ui.dialogs.clear();
                ASSERT_TRUE(r.save());
                EXPECT_TRUE(ui.dialogs.texts().isEmpty());
                const IniFile before = IniFile::fromBytes(file);
                const IniFile after(path(r.suffix));
                for (const QString& s : unloaded)
                    EXPECT_EQ(after.readSectionRaw(s), before.readSectionRaw(s)) << s.toStdString();
                ++mutated;
            };
            if (values && isNumber(l.value)) {
                for (const QByteArray v : {QByteArray("x1"), l.value.toLatin1() + ".5", QByteArray("99999999999"),
                                           QByteArray("-99999999999"), QByteArray()}) {
                    const QByteArray file = mutatedFile(&v);
                    expectReported(file, readFile(r, file), v.constData());
                }
            }
            // A row count (of the first and of the last row) lowered by one:
            // the row past it is damage, not dropped (and erased by the next
            // save). A text length ("countChar...") is a value, not a count.
            if (isNumber(l.value) && isRowCount(l.key) && l.value.toLongLong() > 0) {
                const QByteArray v = QByteArray::number(l.value.toLongLong() - 1);
                const QByteArray file = mutatedFile(&v);
                expectReported(file, readFile(r, file), "count lowered by one");
            }
            // The key's line without "=": the profile functions would skip it.
            if (values) {
                QList<QByteArray> m = lines;
                m[l.index] = l.key.toLatin1() + ' ' + l.value.toLatin1() + '\r';
                const QByteArray file = m.join('\n');
                expectReported(file, readFile(r, file), "without =");
            }
            // The key removed: reported, or (a key the reader can do without)
            // a load identical to the good one.
            const QByteArray file = mutatedFile(nullptr);
            const QStringList dialogs = readFile(r, file);
            if (dialogs.isEmpty() && r.optionalSections.contains(l.section)) continue;
            if (dialogs.isEmpty()) {
                EXPECT_EQ(savedTables(r), baseline) << r.name << " without " << l.section.toStdString() << " "
                                                    << l.key.toStdString();
            } else {
                expectReported(file, dialogs, "removed");
            }
        }
        EXPECT_GT(mutated, 20);
    }

    QTemporaryDir dir;
    ScopedUi ui;
};

const Reader kReaders[] = {
    {"Spo", "_SPO.ini", "_SPO.ini", [] { return readAll(fixturePath(QStringLiteral("console/full_SPO.ini"))); },
     [] { ReadIniSPO(); }, [] { return SaveIniSPO(); }, {QStringLiteral("YesReadFileUsr")}},
    {"Troubleshooting", "TroublShuting.ini", "TroublShuting.ini",
     [] { return readAll(QStringLiteral(MOVRA_SOURCE_DIR "/examples/demo/demo_consoleTroublShuting.ini")); },
     [] { ReadIniTroublShuting(); }, [] { return SaveIniTroublShuting(); }, {QStringLiteral("DlNameInt")}},
    {"Trend", "_Trend.ini", "_Trend.ini",
     [] {
         return QByteArray(
             "[MassTrend_type]\r\ncount=2\r\n"
             "ID0=0\r\nnGr0=3\r\nInGr0=0\r\nTyp0=7\r\nTypIndEvent0=1\r\nMaskFiltr0=128\r\nCountPrm0=0\r\n"
             "ID1=1\r\nnGr1=3\r\nInGr1=1\r\nTyp1=13\r\nTypIndEvent1=3\r\nMaskFiltr1=8\r\nCountPrm1=2\r\n"
             "MassAdrPrm1Gr0=2\r\nMassAdrPrm1InGr0=5\r\nMassAdrPrm1ID0=3000000000\r\nMassAdrPrm1NamCool0=Tok\r\n"
             "MassAdrPrm1Gr1=1\r\nMassAdrPrm1InGr1=1\r\nMassAdrPrm1ID1=7\r\nMassAdrPrm1NamCool1=Ud\r\n"
             "[FiltrMexSPO]\r\nValue=1027\r\n");
     },
     [] { ReadIniTrend(); }, [] { return SaveIniTrend(); }, {QStringLiteral("FiltrMexSPO")}},
    {"ScadaAccess", "Dostup_ASU.ini", "Dostup_ASU.ini",
     [] {
         return QByteArray("[DefaultASU]\r\nCountTek=2\r\nAdrPrmTek0=261\r\nAdrPrmTek1=262\r\n"
                           "CountUst=1\r\nAdrPrmUst0=517\r\n");
     },
     [] { ReadIniDostupASU(); }, [] { return SaveIniDostupASU(); }},
};

TEST_P(ConsoleIniMutationTest, EveryValueAndRowMutated) { runMutations(kReaders[GetParam()]); }

// The good file saved in UTF-8 (with and without a byte-order mark) or
// UTF-16 would read as CP1251 mojibake: it is refused whole, named once with
// its encoding, nothing of it is loaded, the build stops on it, and a save
// right after leaves the file as it is.
TEST_P(ConsoleIniMutationTest, FileInAnotherEncodingRefusedWhole) {
    const Reader& r = kReaders[GetParam()];
    // A Cyrillic comment: a file in UTF-8 is told by its Cyrillic letters.
    const QString text = QStringLiteral(u"; Данные пульта\r\n") + fromCp1251(r.goodFile());
    const QByteArray empty = savedTables(r);
    const QString utf16(QStringLiteral("UTF-16"));
    const std::pair<QByteArray, QString> cases[] = {
        {text.toUtf8(), QStringLiteral("UTF-8")},
        {"\xEF\xBB\xBF" + text.toUtf8(), QStringLiteral("UTF-8")},
        {QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2), utf16},
    };
    for (const auto& [bytes, encoding] : cases) {
        SCOPED_TRACE(encoding.toStdString() + (bytes.startsWith("\xEF") ? " BOM" : ""));
        const QStringList shown = readFile(r, bytes);
        ASSERT_EQ(shown.size(), 1) << shown.join(u'\n').toStdString();
        EXPECT_TRUE(shown[0].contains(foreignEncodingMessage(path(r.suffix), encoding))) << shown[0].toStdString();
        EXPECT_EQ(damagedConsoleIniFiles(), QStringList{path(r.suffix)});
        // Nothing loaded: the tables save as the empty ones do.
        const QByteArray asRead = [&] {
            const QStringList keep = unloadedSections(QLatin1String(r.suffix));
            const QByteArray saved = savedTables(r);
            readFile(r, bytes);
            EXPECT_EQ(unloadedSections(QLatin1String(r.suffix)), keep);
            return saved;
        }();
        EXPECT_EQ(asRead, empty);
        ui.dialogs.clear();
        EXPECT_TRUE(r.save());
        EXPECT_TRUE(ui.dialogs.texts().isEmpty()) << ui.dialogs.texts().join(u'\n').toStdString();
        EXPECT_EQ(readAll(path(r.suffix)), bytes);
    }
}

// No writer of these files makes one of zero bytes, nor ends a file
// without a line break: an emptied file is refused whole, a cut one names
// its last section, and a save right after leaves either as it is.
TEST_P(ConsoleIniMutationTest, EmptyOrCutFileIsDamage) {
    const Reader& r = kReaders[GetParam()];
    const QByteArray good = r.goodFile();
    for (const QByteArray& bytes : {QByteArray(), good.left(good.lastIndexOf('\n', good.size() - 2) + 3)}) {
        SCOPED_TRACE(bytes.isEmpty() ? "zero bytes" : "cut");
        const QStringList shown = readFile(r, bytes);
        ASSERT_EQ(shown.size(), 1) << shown.join(u'\n').toStdString();
        EXPECT_TRUE(shown[0].contains(bytes.isEmpty() ? QStringLiteral(u"0 байт") : QStringLiteral(u"обрезан")))
            << shown[0].toStdString();
        EXPECT_EQ(damagedConsoleIniFiles(), QStringList{path(r.suffix)});
        ui.dialogs.clear();
        const QStringList unloaded = unloadedSections(QLatin1String(r.suffix));
        EXPECT_FALSE(unloaded.isEmpty());
        EXPECT_TRUE(r.save());
        if (bytes.isEmpty()) {
            EXPECT_EQ(readAll(path(r.suffix)), bytes);
            continue;
        }
        const IniFile before = IniFile::fromBytes(bytes);
        const IniFile after(path(r.suffix));
        for (const QString& s : unloaded) EXPECT_EQ(after.readSectionRaw(s), before.readSectionRaw(s)) << s.toStdString();
    }
}

// A section header deleted: its keys join the section before it. Whether
// they are strangers there, repeat its keys with other values, or repeat
// them with the same values (two protocol set-ups alike), the reading names
// the lost section or the one that took its keys, and does not take the
// file as one that lacks the section.
TEST_P(ConsoleIniMutationTest, EverySectionHeaderDeletedIsNamed) {
    const Reader& r = kReaders[GetParam()];
    QByteArray good = r.goodFile();
    // The telemechanics set-up like the SCADA one and right after it (no
    // SCADA rows): its keys repeat those before them with the same values.
    if (QLatin1String(r.suffix) == QLatin1String("_SPO.ini")) {
        const qsizetype rows = good.indexOf("[MassPrmIsxPolzProtASU]");
        good.remove(rows, good.indexOf("[NastrPolzProtTMC]") - rows);
        good.replace(good.indexOf("countPrmIsxProt=2"), 17, "countPrmIsxProt=0");
        for (const char* k : {"PrmAdr", "PrmSpeed", "PrmStopByte", "PrmEdIzm"}) {
            const QByteArray asu = "[NastrPolzProtASU]", tmc = "[NastrPolzProtTMC]";
            for (const char* f : {"_ID=", "_Gr=", "_InGr="}) {
                const QByteArray key = QByteArray(k) + f;
                const qsizetype a = good.indexOf(key, good.indexOf(asu)), t = good.indexOf(key, good.indexOf(tmc));
                const QByteArray value = good.mid(a + key.size(), good.indexOf('\r', a) - a - key.size());
                good.replace(t + key.size(), good.indexOf('\r', t) - t - key.size(), value);
            }
        }
    }
    ASSERT_TRUE(readFile(r, good).isEmpty()) << readFile(r, good).join(u'\n').toStdString();
    const QList<QByteArray> lines = good.split('\n');
    QString before;
    int tried = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString l = QString::fromLatin1(lines[i]).trimmed();
        if (!l.startsWith(QLatin1Char('['))) continue;
        const QString section = l.mid(1, l.indexOf(QLatin1Char(']')) - 1);
        QList<QByteArray> m = lines;
        m.removeAt(i);
        const QStringList shown = readFile(r, m.join('\n'));
        SCOPED_TRACE(section.toStdString());
        ++tried;
        ASSERT_EQ(shown.size(), 1) << shown.join(u'\n').toStdString();
        // The first section's keys stand before any section: named by their line.
        const QStringList names = {QLatin1Char('[') + section + QLatin1Char(']'),
                                   before.isEmpty() ? QStringLiteral(u"строка") : QLatin1Char('[') + before + QLatin1Char(']')};
        EXPECT_TRUE(std::any_of(names.begin(), names.end(), [&](const QString& n) { return shown[0].contains(n); }))
            << shown[0].toStdString();
        EXPECT_FALSE(damagedConsoleIniFiles().isEmpty());
        before = section;
    }
    EXPECT_GT(tried, 0);
    // The set-ups alike: the lost header is named with the line its first key stands at again.
    if (QLatin1String(r.suffix) == QLatin1String("_SPO.ini")) {
        QByteArray lost = good;
        lost.replace("[NastrPolzProtTMC]\r\n", "");
        const QStringList shown = readFile(r, lost);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].contains(QStringLiteral(u"[NastrPolzProtTMC]")) &&
                    shown[0].contains(QStringLiteral(u"секции нет в файле, а ее ключ PrmAdr_ID стоит еще раз в секции "
                                                     u"[NastrPolzProtASU], строка ")))
            << shown[0].toStdString();
        EXPECT_TRUE(unloadedSections(QLatin1String(r.suffix)).contains(QStringLiteral("NastrPolzProtTMC")))
            << unloadedSections(QLatin1String(r.suffix)).join(u',').toStdString() << shown[0].toStdString();
    }
}

// What an older file lacks takes its default, and the build names it: each
// key removed in turn (the first and the last row of each shape) and each
// section removed whole either is refused, or reads naming exactly that key
// ("[Sec] Key нет в файле, взято значение по умолчанию N") or that section
// ("[Sec] нет в файле, взяты значения по умолчанию"), once however often the
// file is read. A key the reader does not take back names nothing and
// changes nothing. The whole file names nothing.
TEST_P(ConsoleIniMutationTest, EveryAbsentKeyOrSectionThatTakesItsDefaultIsNamed) {
    const Reader& r = kReaders[GetParam()];
    const QByteArray good = r.goodFile();
    resetDefaultedKeys();
    ASSERT_TRUE(readFile(r, good).isEmpty());
    EXPECT_EQ(takeDefaultedKeys(), QStringList{});
    const QByteArray baseline = savedTables(r);
    const QString file = QStringLiteral("Pump") + QLatin1String(r.suffix);
    const QList<QByteArray> lines = good.split('\n');
    // What is removed: a key's line, or a section's header with its lines.
    struct Cut {
        QString section, key;
        qsizetype from, to;  // lines [from, to)
    };
    std::vector<Cut> cuts;
    std::set<QString> seen;
    const std::vector<Line> keys = keyLines(lines);
    for (const Line& l : keys)
        if (seen.insert(shape(l)).second) cuts.push_back({l.section, l.key, l.index, l.index + 1});
    seen.clear();
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
        if (seen.insert(shape(*it)).second) cuts.push_back({it->section, it->key, it->index, it->index + 1});
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith('[')) continue;
        qsizetype end = i + 1;
        while (end < lines.size() && !lines[end].startsWith('[')) ++end;
        if (end == lines.size() && lines.last().isEmpty()) --end;  // the last line end stays
        const QString l = QString::fromLatin1(lines[i]).trimmed();
        cuts.push_back({l.mid(1, l.indexOf(QLatin1Char(']')) - 1), QString(), i, end});
    }
    int named = 0, sections = 0;
    for (const Cut& c : cuts) {
        SCOPED_TRACE(QStringLiteral("%1 [%2] %3").arg(QLatin1String(r.name), c.section, c.key).toStdString());
        QList<QByteArray> m = lines;
        m.remove(c.from, c.to - c.from);
        // A file of one section keeps a comment: one of zero bytes is refused.
        QByteArray cut = m.join('\n');
        if (cut.trimmed().isEmpty()) cut = "; older file\r\n";
        resetDefaultedKeys();
        if (!readFile(r, cut).isEmpty()) continue;  // refused: the damage is named instead
        readFile(r, cut);  // read again in the same build
        const QStringList said = takeDefaultedKeys();
        const QString place = QLatin1Char('[') + c.section + QLatin1Char(']');
        if (c.key.isEmpty()) {
            EXPECT_EQ(said, QStringList{QStringLiteral(u"Файл %1: %2 нет в файле, взяты значения по умолчанию")
                                            .arg(file, place)});
            ++sections;
        } else if (said.isEmpty()) {
            EXPECT_EQ(savedTables(r), baseline) << "a key taken with its default, unnamed";
        } else {
            ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
            EXPECT_TRUE(said[0].startsWith(QStringLiteral(u"Файл %1: %2 %3 нет в файле, взято значение по умолчанию ")
                                               .arg(file, place, c.key)))
                << said[0].toStdString();
            ++named;
        }
    }
    // Every reader has keys or sections an older file may lack.
    EXPECT_GT(named + sections, 0);
    if (QLatin1String(r.suffix) != QLatin1String("_SPO.ini")) return;
    // An older file without the user protocols: each set-up named as a
    // section, its keys not, and no row section it has none of.
    QByteArray older = good;
    for (const char* sec : {"[NastrPolzProtASU]", "[MassPrmIsxPolzProtASU]", "[NastrPolzProtTMC]"}) {
        const qsizetype from = older.indexOf(sec);
        ASSERT_GE(from, 0) << sec;
        older.remove(from, older.indexOf("\n[", from) + 1 - from);
    }
    resetDefaultedKeys();
    ASSERT_TRUE(readFile(r, older).isEmpty()) << readFile(r, older).join(u'\n').toStdString();
    EXPECT_EQ(takeDefaultedKeys(),
              (QStringList{QStringLiteral(u"Файл Pump_SPO.ini: [NastrPolzProtASU] нет в файле, взяты значения по умолчанию"),
                           QStringLiteral(u"Файл Pump_SPO.ini: [NastrPolzProtTMC] нет в файле, взяты значения по умолчанию")}));
}

INSTANTIATE_TEST_SUITE_P(Readers, ConsoleIniMutationTest, ::testing::Range(0, int(std::size(kReaders))),
                         [](const ::testing::TestParamInfo<int>& i) { return std::string(kReaders[i.param].id); });

}  // namespace
}  // namespace movra::test
