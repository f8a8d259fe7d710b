// The Base ID file against files from an independent writer (Python struct and
// crcmod, following the file's rules), the guards of the save, the merge after
// a build, the free-ID searches, the match of netlist entries and the variant
// mask text.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <random>

#include "core/project_file.h"
#include "core/shell_services.h"
#include "core/project_model.h"
#include "core/project_session.h"
#include "params/base_id.h"
#include "test_support.h"

namespace movra::test {
namespace {


TBaseIDParam entry(std::int32_t id, const QString& name, std::uint32_t flags = 3, std::uint16_t min = 0,
                   std::uint16_t max = 100, std::uint32_t mask = 0, std::uint16_t version = 0) {
    TBaseIDParam e;
    e.ID = id;
    e.Name = name;
    e.Flags = flags;
    e.Min = min;
    e.Max = max;
    e.Mask = mask;
    e.Version = version;
    return e;
}

// Writes files by the rules of the format, independently of the program:
// write(name, type, L, records, n=None, extra=b'', badcrc=False, cut=False).
// A name longer than L is stored as L zero code units, or, with cut, as its
// first L characters.
const char* const kWriter = R"PY(
import struct, sys, os, crcmod.predefined
crc16 = crcmod.predefined.mkCrcFun('modbus')
out = sys.argv[1]
def write(name, typ, L, recs, n=None, extra=b'', badcrc=False, cut=False):
    body = struct.pack('<HIII', 0, typ, len(recs) if n is None else n, L)
    for (i, flags, mn, mx, mask, ver, text) in recs:
        u = text.encode('utf-16-le')
        if len(text) > L:
            u = u[:2 * L] if cut else b''
        body += struct.pack('<iIHHIH', i, flags, mn, mx, mask, ver) + u + b'\0' * (2 * L - len(u))
    data = body + extra
    c = crc16(data[:len(data) // 2 * 2]) ^ (1 if badcrc else 0)
    open(os.path.join(out, name), 'wb').write(struct.pack('>H', c) + data)
two = [(5, 0x23, 1, 0xFFFF, 0x01020304, 2, 'Ток'), (-1, 0, 0, 0, 0, 0, '')]
write('empty.bin', 1, 16, [])
write('odd.bin', 2, 16, two, extra=b'\x5a')
write('shortL.bin', 3, 4, [(1, 0, 0, 0, 0, 0, 'Скор'), (2, 0, 0, 0, 0, 0, 'Ток')])
write('badcrc.bin', 1, 16, two, badcrc=True)
write('badcount.bin', 1, 16, two, n=3)
write('lengths.bin', 1, 4, [(1, 0, 0, 0, 0, 0, 'ABCD'), (2, 0, 0, 0, 0, 0, 'ABCDE')])
write('lengths_cut.bin', 1, 4, [(1, 0, 0, 0, 0, 0, 'ABCD'), (2, 0, 0, 0, 0, 0, 'ABCDE')], cut=True)
write('huge_l.bin', 1, 40000, [])
)PY";

class BaseIDTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetProjectSession();
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("p.pjk"));
        model().ProjectNastr.YesBaseID = 1;
        model().ProjectNastr.LengthName = 16;
    }
    void TearDown() override { resetProjectSession(); }

    QString pathOf(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // The independent writer's files in the test folder; false (with a
    // failure) when Debian's python3 with crcmod is not there.
    bool writeFiles() {
        QProcess p;
        p.start(python3Path(), {QStringLiteral("-c"), QString::fromUtf8(kWriter), dir.path()});
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            ADD_FAILURE() << "python3-crcmod is needed (scripts/setup.sh installs it): "
                          << p.readAllStandardError().toStdString();
            return false;
        }
        return true;
    }

    // Copies a written file into place as the Base ID file of a project type.
    void install(const char* name, int type) {
        QFile::remove(BaseIDFilePath(type));
        ASSERT_TRUE(QFile::copy(pathOf(name), BaseIDFilePath(type)));
    }

    QTemporaryDir dir;
    ScopedUi ui;
};

TEST_F(BaseIDTest, WriterLaysOutTheRecordByHand) {
    // Type 2, one record, names of 3 code units; the check word is the
    // CRC-16/MODBUS of everything after it, high byte first.
    const QByteArray expected = QByteArray::fromHex(
        "b357"
        "0000" "02000000" "01000000" "03000000"
        "04030201" "0d0c0b0a" "feff" "0201" "44332211" "0700"
        "4100" "3604" "0000");
    const std::vector<TBaseIDParam> list{entry(0x01020304, S(u"Aж"), 0x0A0B0C0D, 0xFFFE, 0x0102, 0x11223344, 7)};
    EXPECT_EQ(EncodeBaseIDFile(list, 2, 3).toHex().toStdString(), expected.toHex().toStdString());
    std::vector<TBaseIDParam> back;
    ASSERT_EQ(DecodeBaseIDFile(expected, back), BaseIDDecode::Ok);
    EXPECT_EQ(back, list);
}

TEST_F(BaseIDTest, FilesOfAnIndependentWriter) {
    if (!writeFiles()) return;
    const std::vector<TBaseIDParam> two{entry(5, S(u"Ток"), 0x23, 1, 0xFFFF, 0x01020304, 2), entry(-1, QString(), 0, 0, 0)};

    // An empty list: 16 bytes, read back empty, written alike.
    std::vector<TBaseIDParam> list{entry(9, QStringLiteral("x"))};
    const QByteArray empty = readAll(pathOf("empty.bin"));
    EXPECT_EQ(empty.size(), 16);
    EXPECT_EQ(DecodeBaseIDFile(empty, list), BaseIDDecode::Ok);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(EncodeBaseIDFile({}, 1, 16), empty);

    // A trailing odd byte is outside the check word and the record count.
    const QByteArray odd = readAll(pathOf("odd.bin"));
    ASSERT_EQ(DecodeBaseIDFile(odd, list), BaseIDDecode::Ok);
    EXPECT_EQ(list, two);
    EXPECT_EQ(EncodeBaseIDFile(two, 2, 16), odd.chopped(1));

    EXPECT_EQ(DecodeBaseIDFile(readAll(pathOf("badcrc.bin")), list), BaseIDDecode::BadCrc);
    EXPECT_EQ(DecodeBaseIDFile(readAll(pathOf("badcount.bin")), list), BaseIDDecode::BadStructure);
    EXPECT_EQ(DecodeBaseIDFile(readAll(pathOf("huge_l.bin")), list), BaseIDDecode::BadStructure);
    EXPECT_EQ(list, two);  // refused files leave the list alone

    // A name of exactly L code units has no zero fill; one longer is kept
    // cut to L rather than blanked (the other writer blanks it).
    ASSERT_EQ(DecodeBaseIDFile(readAll(pathOf("lengths.bin")), list), BaseIDDecode::Ok);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Name, QStringLiteral("ABCD"));
    EXPECT_EQ(list[1].Name, QString());
    QStringList cut;
    EXPECT_EQ(EncodeBaseIDFile({entry(1, QStringLiteral("ABCD"), 0, 0, 0), entry(2, QStringLiteral("ABCDE"), 0, 0, 0)}, 1,
                               4, &cut),
              readAll(pathOf("lengths_cut.bin")));
    EXPECT_EQ(cut, QStringList{QStringLiteral("ABCDE")});

    // Another name length: read with the file's own, saved with the project's.
    ASSERT_EQ(DecodeBaseIDFile(readAll(pathOf("shortL.bin")), list), BaseIDDecode::Ok);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Name, S(u"Скор"));
    EXPECT_EQ(list[1].Name, S(u"Ток"));
    std::vector<TBaseIDParam> again;
    ASSERT_EQ(DecodeBaseIDFile(EncodeBaseIDFile(list, 3, 16), again), BaseIDDecode::Ok);
    EXPECT_EQ(again, list);
}

TEST_F(BaseIDTest, LoadTellsEachRefusalAndKeepsTheList) {
    if (!writeFiles()) return;
    baseID().BaseIDFile = {entry(7, QStringLiteral("kept"))};
    const auto kept = baseID().BaseIDFile;
    const QString missing = S(u"Файл базы данных ID параметров ") + BaseIDFilePath(1) +
                            S(u"  отсутствует!\n Cкопируйте файл базы  проекта или сгенерируйте его в Мовра!");
    LoadBaseIDFile(1);
    install("badcrc.bin", 1);
    LoadBaseIDFile(1);
    install("badcount.bin", 1);
    LoadBaseIDFile(1);
    EXPECT_EQ(ui.dialogs.texts(),
              (QStringList{missing, S(u"CRC файла базы данных ID параметров %1 некорректное!").arg(QDir::toNativeSeparators(BaseIDFilePath(1))),
                           S(u"Ошибка структуры файла базы данных ID параметров %1 - некорректное количество параметров!")
                               .arg(QDir::toNativeSeparators(BaseIDFilePath(1)))}));
    EXPECT_EQ(baseID().BaseIDFile, kept);

    // Type 0 reads "Not_BaseID_Prm.bin"; a type beyond the table reads nothing.
    EXPECT_TRUE(BaseIDFilePath(0).endsWith(QStringLiteral("/Not_BaseID_Prm.bin")));
    install("odd.bin", 0);
    LoadBaseIDFile(0);
    EXPECT_EQ(baseID().BaseIDFile.size(), 2u);
    ui.dialogs.clear();
    LoadBaseIDFile(6);
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());
}

// After the build's load found the file damaged, an edit ("+ ID") and a
// close must not write a short list over it unasked: the question names the
// file, "Нет" leaves it byte for byte, and the window's note says why the base
// is empty.
TEST_F(BaseIDTest, ADamagedFileIsReplacedOnlyAfterAQuestion) {
    if (!writeFiles()) return;
    model().ProjectNastr.YesBaseID = 1;
    install("badcrc.bin", 1);
    const QString path = BaseIDFilePath(1);
    const QByteArray before = readAll(path);
    LoadBaseIDFile(1);
    EXPECT_FALSE(BaseIDFileNotLoaded(1).isEmpty());
    EXPECT_TRUE(BaseIDFileNotLoaded(1).contains(QDir::toNativeSeparators(path)));
    baseID().BaseIDWork = {entry(1, S(u"Новый"))};
    NoteBaseIDWorkChanged();
    ui.dialogs.clear();
    // The replacement is a choice of its own, named with what is lost; its
    // default (the answer of Enter) keeps the file.
    ui.dialogs.queue(id::Cancel);
    EXPECT_EQ(SaveBaseIDFile(1), BaseIDSave::Declined);
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_TRUE(ui.dialogs.texts()[0].contains(QDir::toNativeSeparators(path)));
    EXPECT_TRUE(ui.dialogs.texts()[0].contains(QStringLiteral(u"будут потеряны")));
    EXPECT_EQ(readAll(path), before);
    ui.dialogs.queue(id::Ok);
    EXPECT_EQ(SaveBaseIDFile(1), BaseIDSave::Saved);
    EXPECT_TRUE(BaseIDFileNotLoaded(1).isEmpty());
    std::vector<TBaseIDParam> list;
    ASSERT_EQ(DecodeBaseIDFile(readAll(path), list), BaseIDDecode::Ok);
    EXPECT_EQ(list.size(), 1u);
}

TEST_F(BaseIDTest, SaveWritesOnlyAListThisProjectFilled) {
    BaseIDState& s = baseID();
    const QString path = BaseIDFilePath(1);
    const std::vector<TBaseIDParam> list{entry(1, S(u"Скорость")), entry(2, S(u"Ток"))};

    // Nothing filled the working list yet: the database is left alone.
    s.BaseIDWork = list;
    EXPECT_EQ(SaveBaseIDFile(1), BaseIDSave::NotFilled);
    EXPECT_FALSE(QFile::exists(path));

    s.BaseIDNet = list;
    s.BaseIDFile = list;
    ASSERT_TRUE(MergeBaseIDFile());
    EXPECT_EQ(SaveBaseIDFile(0), BaseIDSave::Skipped);
    EXPECT_EQ(SaveBaseIDFile(6), BaseIDSave::Skipped);
    model().ProjectNastr.YesBaseID = 0;
    EXPECT_EQ(SaveBaseIDFile(1), BaseIDSave::Skipped);
    model().ProjectNastr.YesBaseID = 1;
    ASSERT_EQ(SaveBaseIDFile(1), BaseIDSave::Saved);
    EXPECT_EQ(readAll(path), EncodeBaseIDFile(list, 1, 16));
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());

    // An empty list over a file with records: asked, and No keeps the file.
    s.BaseIDWork.clear();
    ui.dialogs.queue(id::No);
    EXPECT_EQ(SaveBaseIDFile(1), BaseIDSave::Declined);
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_EQ(ui.dialogs.records()[0].text,
              S(u"Список базы ID параметров пуст. Заменить файл базы данных ID параметров ") + path +
                  S(u" пустым списком?"));
    EXPECT_EQ(readAll(path), EncodeBaseIDFile(list, 1, 16));
    ui.dialogs.queue(id::Yes);
    EXPECT_EQ(SaveBaseIDFile(1), BaseIDSave::Saved);
    EXPECT_EQ(readAll(path).size(), 16);
    // An empty file is replaced by an empty list without a question.
    ui.dialogs.clear();
    EXPECT_EQ(SaveBaseIDFile(1), BaseIDSave::Saved);
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());

    // Another project starts unfilled.
    resetProjectSession();
    projectFileState().ProjectPath = dir.filePath(QStringLiteral("p.pjk"));
    model().ProjectNastr.YesBaseID = 1;
    EXPECT_EQ(SaveBaseIDFile(1), BaseIDSave::NotFilled);
    NoteBaseIDWorkChanged();
    EXPECT_EQ(SaveBaseIDFile(1), BaseIDSave::Saved);
}

// A switch of the project type from Zuro07 to RV57: the edited Zuro07 list
// is offered for the Zuro07 file (never the RV57 one), then the RV57 file's
// list replaces it, and a save under RV57 writes that list back, not the
// other type's.
TEST_F(BaseIDTest, ATypeSwitchOffersTheFormerListAndLoadsTheNewTypesFile) {
    BaseIDState& s = baseID();
    const std::vector<TBaseIDParam> zuro{entry(1, S(u"Скорость")), entry(2, S(u"Ток"))};
    const std::vector<TBaseIDParam> rv57{entry(7, S(u"Частота"))};
    writeAll(BaseIDFilePath(1), EncodeBaseIDFile(rv57, 1, 16));
    model().ProjectNastr.IndexProj = 5;
    s.BaseIDNet = zuro;
    s.BaseIDWork = zuro;
    NoteBaseIDWorkChanged();

    ui.dialogs.queue(id::Cancel);
    EXPECT_FALSE(OfferToSaveBaseIDOfType(5));
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_TRUE(ui.dialogs.texts()[0].contains(QStringLiteral("Zuro07_universal_BaseID_Prm.bin"))) << ui.dialogs.texts()[0].toStdString();
    ui.dialogs.queue(id::Yes);
    EXPECT_TRUE(OfferToSaveBaseIDOfType(5));
    EXPECT_EQ(readAll(BaseIDFilePath(5)), EncodeBaseIDFile(zuro, 5, 16));
    EXPECT_EQ(readAll(BaseIDFilePath(1)), EncodeBaseIDFile(rv57, 1, 16));

    model().ProjectNastr.IndexProj = 1;
    LoadBaseIDListOfType(1);
    EXPECT_EQ(s.BaseIDFile, rv57);
    ASSERT_EQ(s.BaseIDWork.size(), 1u);
    EXPECT_EQ(s.BaseIDWork[0].ID, 7);
    EXPECT_FALSE(s.WorkUnsaved);
    ASSERT_EQ(SaveBaseIDFile(1), BaseIDSave::Saved);
    EXPECT_EQ(readAll(BaseIDFilePath(1)), EncodeBaseIDFile(rv57, 1, 16));

    // A type without a file of its own: nothing of the former type is left
    // to be saved under it.
    ui.dialogs.clear();
    LoadBaseIDListOfType(2);
    EXPECT_TRUE(s.BaseIDWork.empty());
    EXPECT_EQ(SaveBaseIDFile(2), BaseIDSave::NotFilled);
    EXPECT_FALSE(QFile::exists(BaseIDFilePath(2)));
}

TEST_F(BaseIDTest, SaveWarnsOnceForLongNamesAndReportsAFailedWrite) {
    model().ProjectNastr.LengthName = 4;
    baseID().BaseIDWork = {entry(1, QStringLiteral("ABCDEF")), entry(2, QStringLiteral("ok")),
                           entry(3, QStringLiteral("GHIJK"))};
    NoteBaseIDWorkChanged();
    ASSERT_EQ(SaveBaseIDFile(2), BaseIDSave::Saved);
    EXPECT_EQ(ui.dialogs.texts(),
              QStringList{S(u"Наименования параметров длиннее 4 символов записаны в файл базы данных ID параметров "
                            u"укороченными: ABCDEF, GHIJK")});
    LoadBaseIDFile(2);
    ASSERT_EQ(baseID().BaseIDFile.size(), 3u);
    EXPECT_EQ(baseID().BaseIDFile[0].Name, QStringLiteral("ABCD"));

    // A folder in place of the file cannot be replaced: told, not silent.
    QFile::remove(BaseIDFilePath(3));
    ASSERT_TRUE(QDir().mkpath(BaseIDFilePath(3)));
    ui.dialogs.clear();
    EXPECT_EQ(SaveBaseIDFile(3), BaseIDSave::Failed);
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_TRUE(ui.dialogs.texts()[0].startsWith(S(u"Не удалось записать файл базы данных ID параметров ")));
}

TEST_F(BaseIDTest, MergeCopiesTheFileListButNotItsVariants) {
    BaseIDState& s = baseID();
    s.BaseIDWork = {entry(9, QStringLiteral("old"))};
    s.BaseIDWork[0].VariantMask = 4;
    s.BaseIDFile = {entry(1, QStringLiteral("a")), entry(2, QStringLiteral("b"))};
    s.BaseIDFile[0].VariantMask = 1;

    // Without a netlist list nothing happens.
    const auto before = s.BaseIDWork;
    EXPECT_TRUE(MergeBaseIDFile());
    EXPECT_EQ(s.BaseIDWork, before);
    EXPECT_FALSE(s.WorkFilled);

    s.BaseIDNet = {entry(1, QStringLiteral("a"))};
    EXPECT_TRUE(MergeBaseIDFile());
    ASSERT_EQ(s.BaseIDWork.size(), 2u);
    EXPECT_EQ(s.BaseIDWork[0].ID, 1);
    EXPECT_EQ(s.BaseIDWork[0].VariantMask, 4);
    EXPECT_EQ(s.BaseIDWork[1].Name, QStringLiteral("b"));
    EXPECT_EQ(s.BaseIDWork[1].VariantMask, 0);
    EXPECT_TRUE(s.WorkFilled);
    ASSERT_FALSE(ui.sink.progress().empty());
    EXPECT_EQ(ui.sink.progress().back().text, S(u"Проверка вхождения BaseIDNet в BaseIDFile"));
    EXPECT_EQ(ui.sink.progress().back().maximum, 2);
}

TEST_F(BaseIDTest, FreeIDs) {
    struct Case {
        std::vector<std::int32_t> ids;
        int file, net;
    } cases[] = {
        {{1, 2, 4}, 3, 0}, {{1, 2, 3}, 4, 0}, {{0, 1, 3}, 2, 2}, {{1, 2}, 3, 0}, {{}, 1, 0}, {{0, 1}, 2, 2},
        {{-5, 99, 2}, 1, 0},
    };
    for (const Case& c : cases) {
        std::vector<TBaseIDParam> list;
        for (std::int32_t id : c.ids) list.push_back(entry(id, QString()));
        baseID().BaseIDWork = list;
        baseID().BaseIDNet = list;
        EXPECT_EQ(FreeBaseIDFile(), c.file) << ::testing::PrintToString(c.ids);
        EXPECT_EQ(FreeBaseIDNet(), c.net) << ::testing::PrintToString(c.ids);
    }
}

// Every criterion alone finds the first working entry that agrees on it;
// the indexed form gives the same answer for every combination.
TEST_F(BaseIDTest, MatchPerCriterion) {
    BaseIDState& s = baseID();
    const TBaseIDParam net = entry(7, QStringLiteral("Name  "), 0x23, 5, 50, 0x10, 3);
    s.BaseIDNet = {net};
    s.BaseIDWork = {
        entry(1, QStringLiteral("x"), 0, 0, 0, 0, 0),          // 0: nothing
        entry(7, QStringLiteral("x"), 0, 0, 0, 0, 0),          // 1: ID
        entry(1, QStringLiteral("Name"), 0, 0, 0, 0, 0),       // 2: name, trailing blanks ignored
        entry(1, QStringLiteral("x"), 0, 5, 0, 0, 0),          // 3: Min
        entry(1, QStringLiteral("x"), 0, 0, 50, 0, 0),         // 4: Max
        entry(1, QStringLiteral("x"), 0x23, 0, 0, 0, 0),       // 5: Flags
        entry(1, QStringLiteral("x"), 0, 0, 0, 0x10, 0),       // 6: Mask
        entry(1, QStringLiteral("x"), 0, 0, 0, 0, 3),          // 7: Version
        entry(7, QStringLiteral("Name"), 0x23, 5, 50, 0x10, 3), // 8: all
    };
    struct Case {
        bool id, name, min, max, flags, mask, version;
        int expected;
    } cases[] = {
        {false, false, false, false, false, false, false, 0}, {true, false, false, false, false, false, false, 1},
        {false, true, false, false, false, false, false, 2},  {false, false, true, false, false, false, false, 3},
        {false, false, false, true, false, false, false, 4},  {false, false, false, false, true, false, false, 5},
        {false, false, false, false, false, true, false, 6},  {false, false, false, false, false, false, true, 7},
        {true, true, true, true, true, true, true, 8},        {true, false, true, false, false, false, false, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindBaseIDMatch(true, c.id, c.name, c.min, c.max, c.flags, c.mask, c.version, 0), c.expected);
        EXPECT_EQ(FindBaseIDMatch(false, c.id, c.name, c.min, c.max, c.flags, c.mask, c.version, 0), -1);
        const BaseIDCriteria k{c.id, c.name, c.min, c.max, c.flags, c.mask, c.version};
        EXPECT_EQ(FindBaseIDMatches(true, k), std::vector<int>{c.expected});
    }
    // No agreeing entry, an index outside the netlist list, an empty working list.
    s.BaseIDNet[0].ID = 8;
    EXPECT_EQ(FindBaseIDMatch(true, true, false, false, false, false, false, false, 0), -1);
    EXPECT_EQ(FindBaseIDMatch(true, false, false, false, false, false, false, false, 1), -1);
    s.BaseIDWork.clear();
    EXPECT_EQ(FindBaseIDMatch(true, false, false, false, false, false, false, false, 0), -1);
    EXPECT_EQ(FindBaseIDMatches(true, {}), std::vector<int>{-1});
}

TEST_F(BaseIDTest, IndexedMatchAgreesWithTheScan) {
    // Small value ranges give many ties and many misses.
    std::mt19937 rng(7);
    const QString names[] = {QString(), QStringLiteral("  "), QStringLiteral("a"), QStringLiteral("a "),
                             QStringLiteral(" a"), QStringLiteral("b\t")};
    const auto random = [&] {
        return entry(std::int32_t(rng() % 3), names[rng() % 6], rng() % 2, std::uint16_t(rng() % 2),
                     std::uint16_t(rng() % 2), rng() % 2, std::uint16_t(rng() % 2));
    };
    BaseIDState& s = baseID();
    for (int i = 0; i < 60; ++i) s.BaseIDWork.push_back(random());
    for (int i = 0; i < 200; ++i) s.BaseIDNet.push_back(random());
    for (int bits = 0; bits < 128; ++bits) {
        const auto on = [bits](int b) { return bool((bits >> b) & 1); };
        const BaseIDCriteria k{on(0), on(1), on(2), on(3), on(4), on(5), on(6)};
        const std::vector<int> indexed = FindBaseIDMatches(true, k);
        for (int n = 0; n < int(s.BaseIDNet.size()); ++n)
            ASSERT_EQ(indexed[std::size_t(n)], FindBaseIDMatch(true, k.id, k.name, k.min, k.max, k.flags, k.mask, k.version, n))
                << "criteria " << bits << " entry " << n;
    }
}

TEST_F(BaseIDTest, VariantMaskTextAndTypeNames) {
    const QString sep = QStringLiteral(", \n\r");
    struct Case {
        std::uint16_t mask;
        QString names, digits;
    } cases[] = {
        {0, QString(), QStringLiteral("000000")},
        {2, QStringLiteral("RV57"), QStringLiteral("000010")},
        {34, QStringLiteral("RV57") + sep + QStringLiteral("Zuro07_universal"), QStringLiteral("100010")},
        {0x3F, QStringLiteral("Not") + sep + "RV57" + sep + "RV62" + sep + "OSK" + sep + "Pelta" + sep + "Zuro07_universal",
         QStringLiteral("111111")},
        {0xFFC1, QStringLiteral("Not"), QStringLiteral("000001")},  // bits above 5 have no name
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VariantMaskText(c.mask, false), c.names) << c.mask;
        EXPECT_EQ(VariantMaskText(c.mask, true), c.digits) << c.mask;
    }
    EXPECT_EQ(ProjectTypeName(5), QStringLiteral("Zuro07_universal"));
    EXPECT_EQ(ProjectTypeName(6), QString());
    EXPECT_EQ(ProjectTypeName(-1), QString());
}

// The project loader reads the file of its type when the project is a console
// project with Base ID support, after its progress text.
TEST_F(BaseIDTest, ProjectLoaderReadsTheFile) {
    const auto load = projectHooks().loadBaseIDFile;
    const auto save = shellServices().SaveBaseIDFile;
    installBaseIDHooks();
    struct Restore {
        decltype(load) l;
        decltype(save) s;
        ~Restore() {
            projectHooks().loadBaseIDFile = l;
            shellServices().SaveBaseIDFile = s;
        }
    } restore{load, save};
    const std::vector<TBaseIDParam> list{entry(3, S(u"Ток"))};
    writeAll(dir.filePath(QStringLiteral("RV62_BaseID_Prm.bin")), EncodeBaseIDFile(list, 2, 16));
    const QString pjk = dir.filePath(QStringLiteral("q.pjk"));
    writeAll(pjk, "q.net\r\n");
    writeAll(dir.filePath(QStringLiteral("q.ini")), "[Nastr]\r\nIndexProj=2\r\nYesSPO_Zuro07=1\r\nYesBaseID=1\r\n");
    ASSERT_TRUE(OpenAnotherProject(pjk));
    EXPECT_EQ(baseID().BaseIDFile, list);
    bool shown = false;
    for (const auto& p : ui.sink.progress()) shown = shown || p.text == S(u"Чтение файла базы ID Prm");
    EXPECT_TRUE(shown);

    // Without the console flag the file is not read.
    baseID().BaseIDFile.clear();
    writeAll(dir.filePath(QStringLiteral("q.ini")), "[Nastr]\r\nIndexProj=2\r\nYesBaseID=1\r\n");
    ASSERT_TRUE(OpenAnotherProject(pjk));
    EXPECT_TRUE(baseID().BaseIDFile.empty());
}

}  // namespace
}  // namespace movra::test
