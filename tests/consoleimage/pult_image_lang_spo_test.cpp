// The multilingual console images that carry the console software's blocks:
// header tail, block summary, section header forms and the places of the
// blocks worked out by hand for each member, both targets and no, one and two
// languages, read back by the independent decoder spo_decode.py; the files
// of a run (version-numbered copies, DebugLang.txt), the checks of the later
// protocol, a capacity overflow and a failing block through the entry.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "compiler/component_model.h"
#include "compiler/derived_tables.h"
#include "compiler/netlist_events.h"
#include "consoleimage/console_image.h"
#include "consoleimage/pult_image.h"
#include "consoleimage/pult_image_lang.h"
#include "consoleimage/spo_block.h"
#include "consoleimage/spo_data.h"
#include "core/console_tables.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_session.h"
#include "core/project_settings.h"
#include "gen/mem_image.h"
#include "image_bytes.h"
#include "image_fixture.h"
#include "lang/lang_layout.h"
#include "lang/lang_tables.h"
#include "test_support.h"

namespace movra::test {
namespace {

// Commands for the decoder, run together in one interpreter start (which is
// slow on a loaded machine); each image is written once.
class Decoder {
public:
    // Queues a command for `image`; its result is run()[returned index].
    int add(const QByteArray& image, const QString& command, const QStringList& args) {
        if (files_.isEmpty() || image != last_) {
            last_ = image;
            files_ << dir_.filePath(QStringLiteral("image%1.bin").arg(files_.size()));
            QFile f(files_.back());
            f.open(QIODevice::WriteOnly);
            f.write(image);
        }
        QJsonArray cmd = {command, files_.back()};
        for (const QString& a : args) cmd.append(a);
        commands_.append(cmd);
        return int(commands_.size() - 1);
    }
    // Empty when python3 is missing.
    QJsonArray run() {
        const QString python = python3Path();
        if (python.isEmpty()) return {};
        const QString list = dir_.filePath(QStringLiteral("commands.json"));
        QFile f(list);
        f.open(QIODevice::WriteOnly);
        f.write(QJsonDocument(commands_).toJson());
        f.close();
        QProcess p;
        p.start(python, {QStringLiteral(MOVRA_SOURCE_DIR "/tests/consoleimage/spo_decode.py"), QStringLiteral("batch"), list});
        p.waitForFinished(120000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    }

private:
    QTemporaryDir dir_;
    QStringList files_;
    QByteArray last_;
    QJsonArray commands_;
};

#define EXPECT_DECODED(obj)                          \
    EXPECT_TRUE((obj)["errors"].toArray().isEmpty()) \
        << QJsonDocument((obj)["errors"].toArray()).toJson().toStdString()

QByteArray le32(std::uint32_t v) {
    QByteArray b(4, '\0');
    put(b, 0, v, 4);
    return b;
}

// The section of english() (or its German twin) in one header form. The
// layout counts 88 + 60 + 30 = 178 header bytes whatever the form, so the
// pointers are those of the plain multilingual image: target 1 in words from
// 178 = 89 (names 2 x 4, group 4, megagroup 4, helps 5 x 4 to 107, the unit
// to 108, the journal name to 110); target 2 in 4-byte units with the header
// padded to 180 = 45 and the journal name padded to 220 = 55, 56 in all.
enum class Form { Short, Full, Trailing };
QByteArray section(int target, Form form, const char* name, const char* abbrev) {
    const bool t1 = target == 1;
    const QByteArray end = hex(t1 ? "6E000000" : "38000000");
    QByteArray s = end;  // SectSize
    s += txt(name, 32) + txt(name, 32) + txt(abbrev, 8) + txt("1252", 16);
    // Prm, Grp, MGrp, Txt, EdIzm, Help, Jrn, MessP.
    s += t1 ? hex("59000000 5D000000 5F000000 6B000000 6B000000 61000000 6C000000 6E000000")
            : hex("2D000000 2F000000 30000000 36000000 36000000 31000000 37000000 38000000");
    const QByteArray tables = end + end + end + end;  // no column heads, filters or status words
    if (form == Form::Full) s += tables;
    s += hex("0500 0500");
    s += t1 ? hex("00000000 0100 02000000 0000 04000000 0200 06000000 0000 08000000 0200")
            : hex("00000000 0100 01000000 0000 02000000 0200 03000000 0000 04000000 0200");
    if (form == Form::Trailing) s += tables;
    s += form == Form::Short ? QByteArray(20, '\0') : end;  // the route-window pointer: no texts, at the end
    if (!t1) s += hex("0000");
    s += txt("Spd", 4) + txt("Log", 4) + txt("Grp", 4) + txt("Jr", 4);
    s += txt("h", 4) + txt("-", 4) + txt("gh", 4) + txt("-", 4) + txt("jh", 4);
    s += txt("V", 2);
    if (!t1) s += hex("0000");
    s += txt("J", 4);
    return s;
}

struct Member {
    const char* name;
    PrmLayout layout;
    LangSpoMember member;
    bool baseId, adr32;
    Form form;
    int menusEnd;  // 150 + two descriptors + 10 bytes of number arrays (aligned) + 60 of menus
    std::uint32_t jrn1, jrn2;
};
const Member kMembers[] = {
    {"CreatePultMemLangSPO", PrmLayout::Plain16, LangSpoMember::Plain, false, false, Form::Short, 284, 91, 46},
    {"CreatePultMemLangSPOAdr32", PrmLayout::Adr32, LangSpoMember::Proto5, false, true, Form::Trailing, 288, 92, 46},
    {"CreatePultMemLangSPOID", PrmLayout::Id16, LangSpoMember::BaseId, true, false, Form::Full, 292, 93, 46},
    {"CreatePultMemLangSPOIDAdr32", PrmLayout::IdAdr32, LangSpoMember::BaseId, true, true, Form::Full, 296, 94, 47},
};

class PultImageLangSpoTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetConsoleBuildState();
        langTables().reset();
        resetLangEmptyTextWarning();
        pultLangCapacityLimit() = 0;
        netlist().VendorName = QStringLiteral("V");
        netlist().ProductCode = QStringLiteral("P");
        netlist().VerNumber = 37000;
        TProjectNastr& n = model().ProjectNastr;
        n.LengthName = 4;
        n.LengthMess = 4;
        n.LengthHelp = 4;
        n.LengthEdIzm = 2;
        n.IndexProj = 3;
        fw.sign = 0xA5A5A5A5u;
        fw.quantityUst = 1;
        smallProject();
    }
    void TearDown() override {
        firmwareFactsSource() = nullptr;
        pultLangCapacityLimit() = 0;
        langTables().reset();
        resetProjectSession();
    }
    TParam& param(std::uint32_t flg, int gr, int num) {
        TParam p;
        p.FLGPRM = flg;
        p.IDGR = std::uint8_t(gr);
        p.IDPRM = std::uint8_t(num);
        model().TblParam.push_back(p);
        fw.descriptors.push_back({0x1234u + std::uint32_t(fw.descriptors.size()), 0, 0, 0});
        return model().TblParam.back();
    }
    // A parameter of group 1, a reference to journal 3, the group, a journal
    // group and journal 3 in it.
    void smallProject() {
        TParam& p = param(3, 1, 2);
        p.UNITRAZM = 5;
        p.VER = 7;
        p.AdrVisible = 1;
        p.ID = 0x11223344;
        param(14, 3, 1);
        TGroup g;
        g.Gr = 1;
        g.NUMFILE = 9;
        model().TblGroup.push_back(g);
        g = TGroup{};
        g.Gr = 2;
        g.Flags = 0x18;
        g.IsMenu = 1;
        model().TblGroup.push_back(g);
        TJrnRecN j;
        j.Num = 3;
        j.Group = 1;
        model().TblJrnRecN.push_back(j);
    }
    TListLang& language(const char* name, const char* abbrev, const char* iso) {
        TListLang r = smallLanguage(name, abbrev);
        r.PageHead.IsoName = QString::fromLatin1(iso);
        langTables().ListLang.push_back(r);
        return langTables().ListLang.back();
    }
    void useMember(const Member& m) {
        model().ProjectNastr.YesBaseID = m.baseId;
        model().ProjectNastr.CodAdrShbln = m.adr32;
    }
    QByteArray build(const Member& m, int target, PultLangSpoRun* out = nullptr) {
        useMember(m);
        LayoutLangSections(target);
        QString step;
        PultLangSpoRun run;
        run.member = m.member;
        const PultLangResult r = buildPultImageLangSpo(m.layout, target, false, fw, step, run);
        if (out) *out = run;
        return r.image;
    }
    QByteArray readFile(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    FirmwareFacts fw;
    ScopedUi ui;
};

// For every member and target with no, one and two languages: the whole
// header worked out by hand (tail, QuantityMessPult without console
// messages), the body up to the menus equal to the image without the blocks,
// the special parameters (17 words of the project type, 2 zero bytes), the
// block summary of the later protocol and the block itself (15 bases of
// 16 bytes, one 20-byte acronym per language, 4 bytes of events, nothing
// else) where the header says, and the language sections in the member's
// header form, found as the console finds them.
TEST_F(PultImageLangSpoTest, HeaderTailBlocksAndSectionsByHand) {
    struct Decoded {
        QString trace;
        int languages, target;
        bool proto5;
        Form form;
        int special, blockAt, bases, acronyms, sections, sectionBytes;
        int sp = 0, block = 0, lang = 0;
    };
    std::vector<Decoded> queued;
    Decoder dec;
    for (int languages : {0, 1, 2}) {
        langTables().ListLang.clear();
        if (languages >= 1) language("English", "Eng", "en_US");
        if (languages >= 2) language("Deutsch", "Deu", " de_DE ");
        for (const Member& m : kMembers) {
            for (int target : {1, 2}) {
                SCOPED_TRACE(testing::Message() << m.name << ", target " << target << ", languages " << languages);
                const bool proto5 = m.member == LangSpoMember::Proto5;
                const int unit = 2 * target;
                PultLangSpoRun run;
                const QByteArray img = build(m, target, &run);
                ASSERT_FALSE(img.isEmpty());
                EXPECT_FALSE(run.incomplete);
                // Byte positions: the message index (empty) at the menus' end,
                // the special parameters there, 36 bytes; the summary (26) in
                // the later protocol, the bases at the next multiple of 4, the
                // acronyms, the events, the sections.
                const int special = m.menusEnd;
                const int block = special + 36;
                const int bases = proto5 ? block + 26 : block;
                const int acronyms = (bases + 240 + 3) / 4 * 4;
                const int events = acronyms + 20 * languages;
                const int sections = events + 4;
                const int sectionBytes = target == 1 ? 220 : 224;
                ASSERT_EQ(img.size(), sections + languages * sectionBytes);

                QByteArray want(150, char(0xFF));
                put(want, 4, 0xA5A5A5A5u, 4);
                put(want, 8, img.size() / 2, 4);
                put(want, 12, 0x02040404, 4);
                put(want, 16, (m.menusEnd - 60) / unit, 4);
                put(want, 20, target == 1 ? 75 : 38, 4);
                put(want, 24, 2, 2);
                put(want, 26, 1, 2);
                want.replace(28, 32, txt("V", 32));
                want.replace(60, 32, txt("P", 32));
                put(want, 92, 37000, 4);
                put(want, 108, 1, 2);
                // JrnStart after one descriptor: 182, 184, 186 or 188 bytes;
                // target 2 rounds 45.5 and 46.5 to even.
                put(want, 110, target == 1 ? m.jrn1 : m.jrn2, 4);
                put(want, 114, 1, 2);
                put(want, 116, 1, 2);
                put(want, 118, special / unit, 4);
                if (!m.baseId) put(want, 122, 0, 2);  // no console messages
                put(want, 124, sections / unit, 4);
                put(want, 128, languages, 4);
                want[132] = char((m.baseId ? 2 : 0) | (proto5 ? 4 : 0));
                if (!proto5) want[133] = 3;
                put(want, 134, proto5 ? 5 : 3, 2);
                put(want, 136, special / unit, 4);
                put(want, 140, 17, 2);
                put(want, 142, block / unit, 4);
                put(want, 0, crc16(img, 150, img.size()), 4);
                put(want, 146, crc16(want, 0, 146), 4);
                EXPECT_EQ(img.left(150).toHex(' '), want.toHex(' '));

                // Descriptors, arrays and menus as in the image without the blocks.
                QString step;
                const QByteArray plain = buildPultImageLang(m.layout, target, false, fw, step).image;
                EXPECT_EQ(img.mid(150, m.menusEnd - 150), plain.mid(150, m.menusEnd - 150));

                if (proto5) {
                    // CountSection: the bases, and the acronyms when there are
                    // languages; CountBase: the project names no base.
                    QByteArray summary = hex(languages ? "0200" : "0100") + hex("0000");  // no base names
                    // The bases start 2 bytes past a multiple of 4: target 2
                    // rounds to even, 7 units on from an odd AdrPrmVelmar, 6
                    // from an even one; target 1 is 13 words on.
                    const std::uint32_t pbase = target == 1 ? std::uint32_t(block / 2 + 13)
                                                            : std::uint32_t(block / 4 + ((block / 4) % 2 ? 7 : 6));
                    summary += le32(pbase);
                    summary += QByteArray(1, char(languages)) + QByteArray(1, '\0');
                    summary += le32(acronyms / unit) + hex("0000") + le32(events / unit) + hex("0000 00000000");
                    EXPECT_EQ(img.mid(block, 26).toHex(' '), summary.toHex(' '));
                }
                if (languages >= 1)
                    EXPECT_EQ(img.mid(sections, sectionBytes).toHex(' '),
                              section(target, m.form, "English", "Eng").toHex(' '));
                if (languages >= 2)
                    EXPECT_EQ(img.mid(sections + sectionBytes).toHex(' '),
                              section(target, m.form, "Deutsch", "Deu").toHex(' '));
                const char* form = m.form == Form::Short ? "short" : m.form == Form::Full ? "full" : "trailing";
                Decoded q{QString(), languages, target, proto5, m.form,
                          special, block, bases, acronyms, sections, sectionBytes};
                q.trace = QStringLiteral("%1, target %2, languages %3").arg(QString::fromLatin1(m.name)).arg(target).arg(languages);
                q.sp = dec.add(img, QStringLiteral("spezprm"), {QString::number(special), QStringLiteral("rv57"), QStringLiteral("17")});
                q.block = dec.add(img, QStringLiteral("block"),
                                  {QString::number(bases), QString::number(target), QStringLiteral("4"), QStringLiteral("0"),
                                   QString::number(languages), QStringLiteral("none"), QStringLiteral("0")});
                q.lang = dec.add(img, QStringLiteral("lang"),
                                 {QString::number(target), QStringLiteral("0"), QString::fromLatin1(form), QStringLiteral("0")});
                queued.push_back(q);
            }
        }
    }

    // What the decoder read: the special parameters end where the block
    // starts, the block ends where the sections start, the sections follow
    // each other by SectSize to the end of the image.
    const QJsonArray out = dec.run();
    if (out.isEmpty()) GTEST_SKIP() << "python3 missing";
    for (const Decoded& q : queued) {
        SCOPED_TRACE(q.trace.toStdString());
        const QJsonObject sp = out[q.sp].toObject(), b = out[q.block].toObject(), l = out[q.lang].toObject();
        EXPECT_DECODED(sp);
        EXPECT_DECODED(b);
        EXPECT_DECODED(l);
        EXPECT_EQ(sp["end"].toInt(), q.blockAt);
        EXPECT_EQ(b["end"].toInt(), q.sections);
        EXPECT_EQ(b["starts"].toObject()["PLangAcronym"].toInt(), q.acronyms);
        QJsonArray iso;
        if (q.languages >= 1) iso.append(QStringLiteral("en_US"));
        if (q.languages >= 2) iso.append(QStringLiteral("de_DE"));
        EXPECT_EQ(b["Acronyms"].toArray(), iso);
        const QJsonArray secs = l["sections"].toArray();
        ASSERT_EQ(secs.size(), q.languages);
        for (int i = 0; i < q.languages; ++i) {
            const QJsonObject s = secs[i].toObject();
            EXPECT_EQ(s["start"].toInt(), q.sections + i * q.sectionBytes);
            EXPECT_EQ(s["Acronym"].toString(), i == 0 ? QStringLiteral("Eng") : QStringLiteral("Deu"));
            EXPECT_EQ(s["Reserv"].toInt(), 5);
            EXPECT_EQ(s["PntTxtPrm"].toInt(), q.target == 1 ? 89 : 45);
            if (q.form != Form::Short) EXPECT_EQ(s["PntTextNameEventUL"].toInt(), q.target == 1 ? 110 : 56);
            if (q.form != Form::Short) EXPECT_EQ(s["PntTextSostStatus"].toInt(), q.target == 1 ? 110 : 56);
        }
        if (q.proto5) {
            const QJsonObject sum = l["summary"].toObject(), ptr = b["pointers"].toObject();
            EXPECT_EQ(l["summaryAt"].toInt(), q.blockAt);
            for (const char* k : {"PBase", "PLangAcronym", "PntSectionTrend"})
                EXPECT_EQ(sum[QLatin1String(k)].toInt(), ptr[QLatin1String(k)].toInt()) << k;
            EXPECT_EQ(sum["CountLang"].toInt(), q.languages);
        }
    }
}

// Console messages in use: QuantityMessPult counts the codes in every member
// (the Base ID ones included) and the special parameters follow the 8 bytes
// of the index.
TEST_F(PultImageLangSpoTest, MessageIndexBeforeTheSpecialParameters) {
    TMasMessPult& mp = langTables().MasMessPult;
    mp.Flag = 1;
    mp.Count = 3;
    mp.Items = {{5, QStringLiteral("a")}, {7, QStringLiteral("b")}, {5, QStringLiteral("c")}};
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.name);
        const QByteArray img = build(m, 1);
        ASSERT_FALSE(img.isEmpty());
        EXPECT_EQ(le(img, 118, 4), std::uint32_t(m.menusEnd / 2));      // MessPultStart
        EXPECT_EQ(le(img, 122, 2), 2u);                                  // QuantityMessPult
        EXPECT_EQ(img.mid(m.menusEnd, 8), hex("05 0000 02 07 0100 01"));  // codes 5 (twice, from 0) and 7
        EXPECT_EQ(le(img, 136, 4), std::uint32_t(m.menusEnd / 2 + 4));  // SpecialPrm
    }
}

// The route-window texts (block 13): a field of its own width per text of a
// group of five, an empty text as zero bytes, where PntTextNameEventUL says
// (in the Short form, where the layout put it).
TEST_F(PultImageLangSpoTest, RouteWindowTextsAsBlockThirteen) {
    ConsoleTables& ct = consoleTables();
    ct.DlNameWind = 4;
    ct.DlHelpWind = 6;
    ct.DlNameKnWind = 2;
    TListLang& r = language("English", "Eng", "en_US");
    r.CountTrShut = 5;
    r.TrShutText = {QStringLiteral("ttl"), QStringLiteral("helps"), QStringLiteral("y"), QStringLiteral("n"), QString()};
    const QByteArray want = txt("ttl", 4) + txt("helps", 6) + txt("y", 2) + txt("n", 2) + QByteArray(2, '\0');
    for (const Member& m : kMembers)
        for (int target : {1, 2}) {
            SCOPED_TRACE(testing::Message() << m.name << ", target " << target);
            const QByteArray img = build(m, target);
            ASSERT_FALSE(img.isEmpty());
            const int unit = 2 * target;
            const int start = int(le(img, 124, 4)) * unit;
            const THeadOfLanguage& h = langTables().ListLang[0].SectionLang.Head;
            // 220 or 224 bytes of the other texts: the route texts follow on
            // a unit (110 words, 56 units) and end the section, 16 bytes on.
            EXPECT_EQ(h.PntTextNameEventUL, target == 1 ? 110u : 56u);
            EXPECT_EQ(img.mid(start + int(h.PntTextNameEventUL) * unit).toHex(' '), want.toHex(' '));
            EXPECT_EQ(le(img, start, 4) * std::uint32_t(unit), std::uint32_t(img.size() - start));  // SectSize
        }
}

// The later protocol's checks of the sections, for target 1 only: sections
// of different sizes (the second language has a console message) give the
// length message once, measured against the second language's SectSize;
// every block lies where its pointer says, so no position message, for
// 8-bit texts too.
TEST_F(PultImageLangSpoTest, LaterProtocolSectionChecks) {
    language("English", "Eng", "en_US");
    TListLang& d = language("Deutsch", "Deu", "de_DE");
    d.CountMess = 1;
    d.MessPult.Count = 1;
    d.MessPult.Items = {{5, QStringLiteral("m")}};
    for (int target : {1, 2}) {
        ui.dialogs.clear();
        EXPECT_FALSE(build(kMembers[1], target).isEmpty());
        QStringList texts;
        for (const auto& rec : ui.dialogs.records()) texts << rec.text;
        // The second section: 184 header bytes, texts to 230: 115 words.
        EXPECT_EQ(texts, target == 1 ? QStringList{QStringLiteral(
                                           u"Реальный размер языковой секции (1) 00DC не совпадает с расчетным: 00E6 на 10")}
                                     : QStringList{});
    }
    // The other members make no checks.
    ui.dialogs.clear();
    EXPECT_FALSE(build(kMembers[0], 1).isEmpty());
    EXPECT_TRUE(ui.dialogs.records().empty());
}

// A parameter beyond the firmware descriptor table: the later protocol writes
// its record whole with zeros where the tables would give values (no
// language: no pointers); the others end with a range error.
TEST_F(PultImageLangSpoTest, RecordBeyondTheFirmwareTable) {
    fw.descriptors.resize(1);
    const QByteArray img = build(kMembers[1], 1);
    ASSERT_FALSE(img.isEmpty());
    EXPECT_EQ(img.mid(184, 34).toHex(' '),
              hex("00 00 0000 00000000 0000 0000 FFFFFFFF 0000 FFFFFFFF FFFF 0000 00000000 0000 0000").toHex(' '));
    EXPECT_THROW(build(kMembers[0], 1), ConsoleImageError);
    EXPECT_THROW(build(kMembers[2], 1), ConsoleImageError);
}

// Through the entry: the copies named by the version (the TMS one first), none
// from the Base ID members (an older one stays); a failing special-parameter
// or console-software block: both targets written with copies and log, its
// message per target, the entry's once, result false; a capacity overflow:
// no file of either target, the previous DebugLang.txt kept, and a capacity
// below a block section fails that section too.
TEST_F(PultImageLangSpoTest, EntryFilesFailingBlockAndOverflow) {
    QTemporaryDir dir;
    projectFileState().ProjectPath = dir.filePath(QStringLiteral("Drive.pjk"));
    model().ProjectNastr.YesAddAttr = 1;
    firmwareFactsSource() = [this](PrmLayout) { return fw; };
    language("English", "Eng", "en_US");
    auto file = [&](const char* name) { return readFile(dir.filePath(QString::fromLatin1(name))); };
    auto files = [&] { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); };

    ASSERT_TRUE(MakePultMemFilesLang(0, 0));
    ASSERT_EQ(ui.dialogs.records().size(), 1u);  // the second parameter has no help text
    EXPECT_EQ(ui.dialogs.records()[0].text, QStringLiteral(u"В языковых данных есть пустые позиции! Они будут заполнены\u00A0`\u2060-\u2060`!"));
    EXPECT_EQ(file("Drive_SPO_37000.mem"), file("Drive_Pult.mem"));
    EXPECT_EQ(file("Drive_TMS_SPO_37000.mem"), file("Drive_PultTMS.mem"));
    EXPECT_EQ(le(file("Drive_Pult.mem"), 134, 2), 3u);
    EXPECT_FALSE(file("Drive_Pult.mem").isEmpty());
    EXPECT_FALSE(file("Drive_PultTMS.mem").isEmpty());

    for (int adr32 : {0, 1}) {
        SCOPED_TRACE(adr32);
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        QFile old(dir.filePath(QStringLiteral("Drive_SPO_37000.mem")));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        model().ProjectNastr.YesBaseID = 1;
        model().ProjectNastr.CodAdrShbln = adr32;
        ASSERT_TRUE(MakePultMemFilesLang(0, 0));
        EXPECT_EQ(file("Drive_SPO_37000.mem"), QByteArray("old"));
        EXPECT_FALSE(files().contains(QStringLiteral("Drive_TMS_SPO_37000.mem")));
        EXPECT_FALSE(file("DebugLang.txt").isEmpty());
    }
    model().ProjectNastr.YesBaseID = 0;
    model().ProjectNastr.CodAdrShbln = 0;

    // A block that fails makes no image: its message once, for the first
    // target, the entry's once, and no file of either target written.
    const char* const images[] = {"Drive_Pult.mem",      "Drive_PultTMS.mem",  "Drive_SPO_37000.mem",
                                  "Drive_TMS_SPO_37000.mem", "Drive_Pult_Mem.h", "Drive_PultTMS_Mem.h"};
    // The special parameters' work list is shorter than its count.
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    model().SpezPrmRV57.CountWork = 2;
    ui.dialogs.clear();
    EXPECT_FALSE(MakePultMemFilesLang(0, 0));
    QStringList texts;
    for (const auto& rec : ui.dialogs.records()) texts << rec.text;
    EXPECT_EQ(texts, QStringList({QStringLiteral(u"Ошибка подготовки специальных символов в ФОП! "),
                                  QStringLiteral(u"Ошибка создания файла описателя параметров")}));
    for (const char* name : images) EXPECT_FALSE(files().contains(QString::fromLatin1(name))) << name;
    model().SpezPrmRV57.CountWork = 0;

    // The console-software block fails: the netlist counts an event group its
    // list does not hold, so the trend section is left out.
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    eventTables().SumEventNet.Count = 1;
    ui.dialogs.clear();
    EXPECT_FALSE(MakePultMemFilesLang(0, 0));
    texts.clear();
    for (const auto& rec : ui.dialogs.records()) texts << rec.text;
    const QString trend = QStringLiteral(u"Ошибка подготовки секции трендов в ФОП! ");
    const QString spo = QStringLiteral(u"Ошибка подготовки данных ФОП для СПО! ");
    EXPECT_EQ(texts, QStringList({trend, spo, QStringLiteral(u"Ошибка создания файла описателя параметров")}));
    for (const char* name : images) EXPECT_FALSE(files().contains(QString::fromLatin1(name))) << name;
    eventTables().SumEventNet.Count = 0;

    // An image larger than its capacity.
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    QFile log(dir.filePath(QStringLiteral("DebugLang.txt")));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write("old");
    log.close();
    pultLangCapacityLimit() = 600;
    ui.dialogs.clear();
    EXPECT_FALSE(MakePultMemFilesLang(0, 0));
    texts.clear();
    for (const auto& rec : ui.dialogs.records()) texts << rec.text;
    // 588 + 20 bytes of the acronym + 224 bytes of the section; the generic
    // target is not tried after the TMS320 one failed.
    EXPECT_EQ(texts, QStringList({QStringLiteral(u"Превышение памяти отведенной под данные пульта -808"),
                                  QStringLiteral(u"Ошибка создания файла описателя параметров")}));
    for (const QString& f : files())  // the constants header of the languages is no file of the images
        EXPECT_TRUE(f == u"DebugLang.txt" || f.endsWith(u"Const.h")) << f.toStdString();
    EXPECT_EQ(file("DebugLang.txt"), QByteArray("old"));

    // The block's sections are held to the same capacity: below the 240
    // bytes of the bases, that section fails and is left out, so each image
    // is 240 bytes shorter, and still too long.
    pultLangCapacityLimit() = 200;
    ui.dialogs.clear();
    EXPECT_FALSE(MakePultMemFilesLang(0, 0));
    texts.clear();
    for (const auto& rec : ui.dialogs.records()) texts << rec.text;
    const QString bases = QStringLiteral(u"Ошибка подготовки секции баз в ФОП! ");
    EXPECT_EQ(texts, QStringList({bases, spo, QStringLiteral(u"Превышение памяти отведенной под данные пульта -568"),
                                  QStringLiteral(u"Ошибка создания файла описателя параметров")}));
    EXPECT_EQ(file("DebugLang.txt"), QByteArray("old"));
}

// DebugLang.txt read back through iconv, line by line as worked out by hand:
// the later protocol with two languages (positions, the estimates and S(i)
// per section); the plain member without languages (its word marks with the
// Latin "c", the five-digit hexadecimal form) and with two languages and a
// console message (its section forms: ") слов", S(i), E and F, the message
// pointers); the Base ID members log no QuantityMessPult without console
// messages, and with them that line, the four table pointers and the message
// pointers without estimates.
TEST_F(PultImageLangSpoTest, DebugLangLineByLine) {
    const QString iconv = QStandardPaths::findExecutable(QStringLiteral("iconv"));
    if (iconv.isEmpty()) GTEST_SKIP() << "iconv missing";
    QTemporaryDir dir;
    projectFileState().ProjectPath = dir.filePath(QStringLiteral("Drive.pjk"));
    firmwareFactsSource() = [this](PrmLayout) { return fw; };
    auto lines = [&] {
        QProcess p;
        p.start(iconv, {QStringLiteral("-f"), QStringLiteral("CP1251"), QStringLiteral("-t"), QStringLiteral("UTF-8"),
                        dir.filePath(QStringLiteral("DebugLang.txt"))});
        p.waitForFinished(30000);
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
        QStringList l = text.split(QStringLiteral("\r\n"));
        l.removeLast();
        return l;
    };
    const QString rule34(34, QLatin1Char('-'));
    const QString latinC = QStringLiteral(u"c") + QStringLiteral(u"лов");  // a Latin c, then Cyrillic
    const QStringList block0 = {QStringLiteral(u"---------Начало блока СПО----"), QStringLiteral(u"CountSection: 1(0x0001) слов"),
                                QStringLiteral(u"CountBase: 0(0x0000) слов")};

    // The plain member, no language; the version 74565.
    netlist().VerNumber = 74565;
    QString step;
    useMember(kMembers[0]);
    LayoutLangSections(1);
    ASSERT_TRUE(CreatePultMemLangSPO(1, false, step));
    EXPECT_EQ(lines(), QStringList({rule34, QStringLiteral(u"Заголовок ФОП"), rule34,
                                    QStringLiteral("Sign: 2779096485(0xA5A5A5A5)"), QStringLiteral("NomProtocol: 3(0x0003)"),
                                    QStringLiteral("Flag: 0(0x0000)"), QStringLiteral("MaxLengthName: 4(0x0004)"),
                                    QStringLiteral("MaxLengthMess: 4(0x0004)"), QStringLiteral("MaxLengthHelp: 4(0x0004)"),
                                    QStringLiteral("MaxLengthEdIzm: 2(0x0002)"), QStringLiteral("PrmStart: 75(0x004B)  ") + latinC,
                                    QStringLiteral("QuantityPrm: 1(0x0001)"), QStringLiteral("JrnStart: 91(0x005B)"),
                                    QStringLiteral("QuantityFildJrn: 1(0x0001)"), QStringLiteral("QuantityMenu: 2(0x0002)"),
                                    QStringLiteral("QuantityJrn: 1(0x0001)"), QStringLiteral("MenuStart: 112(0x0070)") + latinC,
                                    QStringLiteral("DeviceType: 74565(0x12345)"), QStringLiteral("QuantityUst: 1(0x0001)"),
                                    QStringLiteral("QuantityMessPult: 0(0x0000)"), QStringLiteral("MessPultStart: 142(0x008E)"),
                                    QStringLiteral(u"SpecialPrm: 142(0x008E) слов"), QStringLiteral("QuantitySpecialPrm: 17(0x0011)"),
                                    QStringLiteral(u"AdrPrmVelmar: 160(0x00A0) слов")}) +
                                       block0 +
                                       QStringList({QStringLiteral("PBase: 160(0x00A0)"), QStringLiteral("PLangAcronym: 280(0x0118)"),
                                                    QStringLiteral("CountLang: 0(0x0000)"), QStringLiteral("YesSectionTrend: 0(0x0000)"),
                                                    QStringLiteral("PntSectionTrend:: 280(0x0118)"),
                                                    QStringLiteral(u"---------Конец блока СПО----"),
                                                    QStringLiteral(u"Pnt1LngTxt: 282(0x011A) слов"),
                                                    QStringLiteral("QuantityLng: 0(0x0000)")}));
    // A Base ID member without console messages: no QuantityMessPult line.
    useMember(kMembers[2]);
    ASSERT_TRUE(CreatePultMemLangSPOID(1, false, step));
    EXPECT_FALSE(lines().join(QLatin1Char('|')).contains(QStringLiteral("QuantityMessPult")));
    EXPECT_TRUE(lines().contains(QStringLiteral("MessPultStart: 146(0x0092)")));

    // The later protocol, two languages.
    netlist().VerNumber = 37000;
    language("English", "Eng", "en_US");
    language("Deutsch", "Deu", "de_DE");
    useMember(kMembers[1]);
    LayoutLangSections(1);
    ui.dialogs.clear();
    ASSERT_TRUE(CreatePultMemLangSPOAdr32(1, false, step));
    QStringList want = {rule34, QStringLiteral(u"Заголовок ФОП"), rule34,
                        QStringLiteral("Sign: 2779096485(0xA5A5A5A5)"), QStringLiteral("NomProtocol: 5(0x0005)"),
                        QStringLiteral("Flag: 4(0x0004)"), QStringLiteral("MaxLengthName: 4(0x0004)"),
                        QStringLiteral("MaxLengthMess: 4(0x0004)"), QStringLiteral("MaxLengthHelp: 4(0x0004)"),
                        QStringLiteral("MaxLengthEdIzm: 2(0x0002)"), QStringLiteral("PrmStart: 75(0x004B)"),
                        QStringLiteral("QuantityPrm: 1(0x0001)"), QStringLiteral("JrnStart: 92(0x005C)"),
                        QStringLiteral("QuantityFildJrn: 1(0x0001)"), QStringLiteral("QuantityMenu: 2(0x0002)"),
                        QStringLiteral("QuantityJrn: 1(0x0001)"), QStringLiteral("MenuStart: 114(0x0072)"),
                        QStringLiteral("EndStart: 134(0x0086)"),  // after the two group menus
                        QStringLiteral("DeviceType: 37000(0x9088)"), QStringLiteral("QuantityUst: 1(0x0001)"),
                        QStringLiteral("QuantityMessPult: 0(0x0000)"), QStringLiteral("MessPultStart: 144(0x0090)"),
                        QStringLiteral(u"SpecialPrm: 144(0x0090) слов"), QStringLiteral("QuantitySpecialPrm: 17(0x0011)"),
                        QStringLiteral(u"AdrPrmVelmar: 162(0x00A2) слов"),
                        QStringLiteral(u"---------Начало блока СПО----"), QStringLiteral(u"CountSection: 2(0x0002) слов"),
                        QStringLiteral(u"CountBase: 0(0x0000) слов"), QStringLiteral("PBase: 175(0x00AF)"),
                        QStringLiteral("PLangAcronym: 296(0x0128)"), QStringLiteral("CountLang: 2(0x0002)"),
                        QStringLiteral("YesSectionTrend: 0(0x0000)"), QStringLiteral("PntSectionTrend:: 316(0x013C)"),
                        QStringLiteral(u"---------Конец блока СПО----"), QStringLiteral("Pnt1LngTxt: 318(0x013E)"),
                        QStringLiteral("QuantityLng: 2(0x0002)")};
    // S(i) = Pnt1LngTxt + 110 i (words and bytes mixed, as the log has it);
    // the estimates add twice the pointer.
    struct Lang {
        const char* name;
        const char* abbrev;
        int s, acronymAt;
    };
    for (const Lang& l : {Lang{"English", "Eng", 318, 352}, Lang{"Deutsch", "Deu", 428, 462}}) {
        auto e = [&](int p) {
            return QString::number(p) + QStringLiteral("(0x") + QString::number(p, 16).toUpper().rightJustified(4, QLatin1Char('0')) +
                   QStringLiteral(") ~=0x") + QString::number(2 * p + l.s, 16).toUpper().rightJustified(4, QLatin1Char('0'));
        };
        const int n = l.s == 318 ? 1 : 2;
        want << QString(28, QLatin1Char('-')) << QStringLiteral(u"Заголовок секции языка%1").arg(n)
             << QStringLiteral(u"Начало секции: %1(0x0%2)").arg(l.s).arg(QString::number(l.s, 16).toUpper())
             << QStringLiteral("SectSize: 110(0x006E)") << QStringLiteral("Name:  ") + QLatin1String(l.name)
             << QStringLiteral("NameLocal: ") + QLatin1String(l.name)
             << QStringLiteral("Pnt_Acronym: %1(0x0%2)").arg(l.acronymAt).arg(QString::number(l.acronymAt, 16).toUpper())
             << QStringLiteral("Acronym: ") + QLatin1String(l.abbrev) << QStringLiteral("CodPageAnsi: 1252")
             << QStringLiteral("PntTxtPrm: ") + e(89) << QStringLiteral("PntTxtGrp: ") + e(93)
             << QStringLiteral("PntTxtMGrp: ") + e(95) << QStringLiteral("PntTxtTxt: ") + e(107)
             << QStringLiteral("PntTxtEdIzm: ") + e(107) << QStringLiteral("PntTxtHelp: ") + e(97)
             << QStringLiteral("PntTxtJrn: ") + e(108) << QStringLiteral("PntTxtMessP: ") + e(110)
             << QStringLiteral("LengthPntHelpMass: ") + e(5) << QStringLiteral("Reserv: 5(0x0005)");
        for (int k = 0; k < 5; ++k)  // F(d, PntTxtHelp) = 2 d + 2 x 97 + S(i)
            want << QStringLiteral("PntHelpMass_Pnt %1: %2(0x000%2) ~=0x%3")
                        .arg(k)
                        .arg(2 * k)
                        .arg(QString::number(4 * k + 194 + l.s, 16).toUpper().rightJustified(4, QLatin1Char('0')));
        for (const char* p : {"PntTextColumnHead", "PntTextColumnSymName", "PntTextCheckBox", "PntTextSostStatus",
                              "PntTextNameEventUL"})
            want << QLatin1String(p) + QStringLiteral(": ") + e(110);
    }
    EXPECT_EQ(lines(), want);
    // A log that cannot be written (a folder of its name): not reported, the
    // result stays true.
    QFile::remove(dir.filePath(QStringLiteral("DebugLang.txt")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("DebugLang.txt")));
    ui.dialogs.clear();
    EXPECT_TRUE(CreatePultMemLangSPOAdr32(1, false, step));
    EXPECT_TRUE(ui.dialogs.records().empty());
    ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral("DebugLang.txt")));

    // The plain member, two languages with one console message each. The
    // index of code 5 (4 bytes) follows the menus at 284: SpecialPrm 288/2 =
    // 144, 36 bytes on AdrPrmVelmar 324/2 = 162 = PBase, the bases (240) to
    // 564 = 282, the two acronyms to 604 = 302, the trend words to 608:
    // Pnt1LngTxt 304. Each section: header 88 + 60 + 6 x 5 helps + 6 x 1
    // message = 184 bytes, PntTxtPrm 92; names to 192 (PntTxtGrp 96), 196
    // (PntTxtMGrp 98), 200 (PntTxtHelp 100, the helps 0, 2, 4, 6, 8 words on),
    // helps to 220 (PntTxtTxt, PntTxtEdIzm 110), the unit to 222 (PntTxtJrn
    // 111), the journal to 226 (PntTxtMessP 113, the message 0 on), the
    // message to 230: SectSize 115. S(i) = 304 + 115 i; E(x) = 2 (x + 304)
    // and F(d, b) = 2 (d + b + 304), the same in both sections.
    TMasMessPult& mp = langTables().MasMessPult;
    mp.Flag = 1;
    mp.Count = 1;
    mp.Items = {{5, QStringLiteral("m")}};
    for (TListLang& l : langTables().ListLang) {
        l.CountMess = 1;
        l.MessPult.Count = 1;
        l.MessPult.Items = {{5, QStringLiteral("m")}};
    }
    useMember(kMembers[0]);
    LayoutLangSections(1);
    ASSERT_TRUE(CreatePultMemLangSPO(1, false, step));
    want = QStringList{rule34, QStringLiteral(u"Заголовок ФОП"), rule34,
                       QStringLiteral("Sign: 2779096485(0xA5A5A5A5)"), QStringLiteral("NomProtocol: 3(0x0003)"),
                       QStringLiteral("Flag: 0(0x0000)"), QStringLiteral("MaxLengthName: 4(0x0004)"),
                       QStringLiteral("MaxLengthMess: 4(0x0004)"), QStringLiteral("MaxLengthHelp: 4(0x0004)"),
                       QStringLiteral("MaxLengthEdIzm: 2(0x0002)"), QStringLiteral("PrmStart: 75(0x004B)  ") + latinC,
                       QStringLiteral("QuantityPrm: 1(0x0001)"), QStringLiteral("JrnStart: 91(0x005B)"),
                       QStringLiteral("QuantityFildJrn: 1(0x0001)"), QStringLiteral("QuantityMenu: 2(0x0002)"),
                       QStringLiteral("QuantityJrn: 1(0x0001)"), QStringLiteral("MenuStart: 112(0x0070)") + latinC,
                       QStringLiteral("DeviceType: 37000(0x9088)"), QStringLiteral("QuantityUst: 1(0x0001)"),
                       QStringLiteral("QuantityMessPult: 1(0x0001)"), QStringLiteral("MessPultStart: 142(0x008E)"),
                       QStringLiteral(u"SpecialPrm: 144(0x0090) слов"), QStringLiteral("QuantitySpecialPrm: 17(0x0011)"),
                       QStringLiteral(u"AdrPrmVelmar: 162(0x00A2) слов"),
                       QStringLiteral(u"---------Начало блока СПО----"), QStringLiteral(u"CountSection: 2(0x0002) слов"),
                       QStringLiteral(u"CountBase: 0(0x0000) слов"), QStringLiteral("PBase: 162(0x00A2)"),
                       QStringLiteral("PLangAcronym: 282(0x011A)"), QStringLiteral("CountLang: 2(0x0002)"),
                       QStringLiteral("YesSectionTrend: 0(0x0000)"), QStringLiteral("PntSectionTrend:: 302(0x012E)"),
                       QStringLiteral(u"---------Конец блока СПО----"), QStringLiteral(u"Pnt1LngTxt: 304(0x0130) слов"),
                       QStringLiteral("QuantityLng: 2(0x0002)")};
    struct Section {
        const char *number, *start, *name, *abbrev;
    };
    for (const Section& l : {Section{"1", "304(0x0130", "English", "Eng"}, Section{"2", "419(0x01A3", "Deutsch", "Deu"}}) {
        want << QString(28, QLatin1Char('-')) << QStringLiteral(u"Заголовок секции языка") + QLatin1String(l.number)
             << QStringLiteral(u"Начало секции: ") + QLatin1String(l.start) + QStringLiteral(u") слов")
             << QStringLiteral(u"SectSize: 115(0x0073) слов") << QStringLiteral("Name:  ") + QLatin1String(l.name)
             << QStringLiteral("NameLocal: ") + QLatin1String(l.name) << QStringLiteral("Acronym: ") + QLatin1String(l.abbrev)
             << QStringLiteral("CodPageAnsi: 1252") << QStringLiteral("PntTxtPrm: 92(0x005C) ~=0x0318")
             << QStringLiteral("PntTxtGrp: 96(0x0060) ~=0x0320") << QStringLiteral("PntTxtMGrp: 98(0x0062) ~=0x0324")
             << QStringLiteral("PntTxtTxt: 110(0x006E) ~=0x033C") << QStringLiteral("PntTxtEdIzm: 110(0x006E) ~=0x033C")
             << QStringLiteral("PntTxtHelp: 100(0x0064) ~=0x0328") << QStringLiteral("PntTxtJrn: 111(0x006F) ~=0x033E")
             << QStringLiteral("PntTxtMessP: 113(0x0071) ~=0x0342")
             << QStringLiteral("LengthPntHelpMass: 5(0x0005) ~=0x026A")
             << QStringLiteral("PntHelpMass_Pnt 0: 0(0x0000) ~=0x0328")
             << QStringLiteral("PntHelpMass_Pnt 1: 2(0x0002) ~=0x032C")
             << QStringLiteral("PntHelpMass_Pnt 2: 4(0x0004) ~=0x0330")
             << QStringLiteral("PntHelpMass_Pnt 3: 6(0x0006) ~=0x0334")
             << QStringLiteral("PntHelpMass_Pnt 4: 8(0x0008) ~=0x0338")
             << QStringLiteral("PntMessPultMass_Pnt 0: 0(0x0000) ~=0x0342");
    }
    EXPECT_EQ(lines(), want);

    // A Base ID member (32-bit addresses), one language with two console
    // messages, codes 5 and 7. The index (8 bytes) follows the menus at 296:
    // MessPultStart 148, SpecialPrm 304/2 = 152, AdrPrmVelmar 340/2 = 170 =
    // PBase, the bases to 580 = 290, the acronym to 600 = 300, the trend
    // words to 604: Pnt1LngTxt 302 = S(0). The section: header 88 + 60 +
    // 6 x 5 + 6 x 2 = 190 bytes, PntTxtPrm 95; names to 198 (PntTxtGrp 99),
    // 202 (PntTxtMGrp 101), 206 (PntTxtHelp 103), helps to 226 (PntTxtTxt,
    // PntTxtEdIzm 113), the unit to 228 (PntTxtJrn 114), the journal to 232
    // (PntTxtMessP 116, the messages 0 and 2 on), the messages to 240: the
    // four table pointers 120, SectSize 120. No estimates, no word marks.
    mp.Count = 2;
    mp.Items = {{5, QStringLiteral("m")}, {7, QStringLiteral("n")}};
    langTables().ListLang.pop_back();
    TListLang& one = langTables().ListLang.front();
    one.CountMess = 2;
    one.MessPult.Count = 2;
    one.MessPult.Items = mp.Items;
    useMember(kMembers[3]);
    LayoutLangSections(1);
    ASSERT_TRUE(CreatePultMemLangSPOIDAdr32(1, false, step));
    want = QStringList{rule34, QStringLiteral(u"Заголовок ФОП"), rule34,
                       QStringLiteral("Sign: 2779096485(0xA5A5A5A5)"), QStringLiteral("NomProtocol: 3(0x0003)"),
                       QStringLiteral("Flag: 2(0x0002)"), QStringLiteral("MaxLengthName: 4(0x0004)"),
                       QStringLiteral("MaxLengthMess: 4(0x0004)"), QStringLiteral("MaxLengthHelp: 4(0x0004)"),
                       QStringLiteral("MaxLengthEdIzm: 2(0x0002)"), QStringLiteral("PrmStart: 75(0x004B)"),
                       QStringLiteral("QuantityPrm: 1(0x0001)"), QStringLiteral("JrnStart: 94(0x005E)"),
                       QStringLiteral("QuantityFildJrn: 1(0x0001)"), QStringLiteral("QuantityMenu: 2(0x0002)"),
                       QStringLiteral("QuantityJrn: 1(0x0001)"), QStringLiteral("MenuStart: 118(0x0076)"),
                       QStringLiteral("DeviceType: 37000(0x9088)"), QStringLiteral("QuantityUst: 1(0x0001)"),
                       QStringLiteral("QuantityMessPult: 2(0x0002)"), QStringLiteral("MessPultStart: 148(0x0094)"),
                       QStringLiteral(u"SpecialPrm: 152(0x0098) слов"), QStringLiteral("QuantitySpecialPrm: 17(0x0011)"),
                       QStringLiteral(u"AdrPrmVelmar: 170(0x00AA) слов"),
                       QStringLiteral(u"---------Начало блока СПО----"), QStringLiteral(u"CountSection: 2(0x0002) слов"),
                       QStringLiteral(u"CountBase: 0(0x0000) слов"), QStringLiteral("PBase: 170(0x00AA)"),
                       QStringLiteral("PLangAcronym: 290(0x0122)"), QStringLiteral("CountLang: 1(0x0001)"),
                       QStringLiteral("YesSectionTrend: 0(0x0000)"), QStringLiteral("PntSectionTrend:: 300(0x012C)"),
                       QStringLiteral(u"---------Конец блока СПО----"), QStringLiteral("Pnt1LngTxt: 302(0x012E)"),
                       QStringLiteral("QuantityLng: 1(0x0001)"), QString(28, QLatin1Char('-')),
                       QStringLiteral(u"Заголовок секции языка1"), QStringLiteral(u"Начало секции: 302(0x012E)"),
                       QStringLiteral("SectSize: 120(0x0078)"), QStringLiteral("Name:  English"),
                       QStringLiteral("NameLocal: English"), QStringLiteral("Acronym: Eng"), QStringLiteral("CodPageAnsi: 1252"),
                       QStringLiteral("PntTxtPrm: 95(0x005F)"), QStringLiteral("PntTxtGrp: 99(0x0063)"),
                       QStringLiteral("PntTxtMGrp: 101(0x0065)"), QStringLiteral("PntTxtTxt: 113(0x0071)"),
                       QStringLiteral("PntTxtEdIzm: 113(0x0071)"), QStringLiteral("PntTxtHelp: 103(0x0067)"),
                       QStringLiteral("PntTxtJrn: 114(0x0072)"), QStringLiteral("PntTxtMessP: 116(0x0074)"),
                       QStringLiteral("PntTextColumnHead: 120(0x0078)"), QStringLiteral("PntTextColumnSymName: 120(0x0078)"),
                       QStringLiteral("PntTextCheckBox: 120(0x0078)"), QStringLiteral("PntTextSostStatus: 120(0x0078)"),
                       QStringLiteral("LengthPntHelpMass: 5(0x0005)"), QStringLiteral("PntHelpMass_Pnt 0: 0(0x0000)"),
                       QStringLiteral("PntHelpMass_Pnt 1: 2(0x0002)"), QStringLiteral("PntHelpMass_Pnt 2: 4(0x0004)"),
                       QStringLiteral("PntHelpMass_Pnt 3: 6(0x0006)"), QStringLiteral("PntHelpMass_Pnt 4: 8(0x0008)"),
                       QStringLiteral("PntMessPultMass_Pnt 0: 0(0x0000)"), QStringLiteral("PntMessPultMass_Pnt 1: 2(0x0002)")};
    EXPECT_EQ(lines(), want);
}

// The menu-structure message of these members: the netlist's record and the
// first language's record of the same index, one line each; the image is
// still written.
TEST_F(PultImageLangSpoTest, MenuStructureMessageTwoLines) {
    TListLang& l = language("English", "Eng", "en_US");
    TGroup nested;
    nested.Gr = 4;
    nested.Parent = 0;
    model().TblGroup.push_back(nested);
    nested.Parent = 1;  // the language has the group elsewhere
    l.GrpUni.push_back(nested);
    const QString text = QStringLiteral(u"NetList  Группа=4- не мегогруппа, не группа групп, находится в группе 0\n"
                                        u"Lang  Группа=4- не мегогруппа, не группа групп, находится в группе 1\n\n"
                                        u"Обнаружено несоответствие структуры меню! Необходимо пересоздать языковые "
                                        u"файлы и перекомпилировать проект! ");
    EXPECT_EQ(langMenuStructureProblemSpo(), text);
    model().TblGroup.back().IsMenu = 1;
    EXPECT_TRUE(langMenuStructureProblemSpo().startsWith(QStringLiteral(u"NetList  Группа=4- не мегогруппа, группа групп, \nLang  ")));
    model().TblGroup.back().IsMenu = 0;

    QTemporaryDir dir;
    projectFileState().ProjectPath = dir.filePath(QStringLiteral("Drive.pjk"));
    firmwareFactsSource() = [this](PrmLayout) { return fw; };
    useMember(kMembers[0]);
    LayoutLangSections(1);
    QString step;
    EXPECT_TRUE(CreatePultMemLangSPO(1, false, step));
    ASSERT_FALSE(ui.dialogs.records().empty());
    EXPECT_EQ(ui.dialogs.records()[0].text, text);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Drive_Pult.mem"))));
}

// The Base ID member with 16-bit addresses shows its run on a bar of 40:
// position 1, then 33 steps of one, the last after DebugLang.txt; the
// others show position 1 of 1.
TEST_F(PultImageLangSpoTest, ProgressOfTheRun) {
    QTemporaryDir dir;
    projectFileState().ProjectPath = dir.filePath(QStringLiteral("Drive.pjk"));
    firmwareFactsSource() = [this](PrmLayout) { return fw; };
    language("English", "Eng", "en_US");
    ui.sink.setProgressVisible(true);
    QString step;
    const QString text = QStringLiteral(u"Формирование файлов _Pult.mem, _Pult_Mem.mem");
    useMember(kMembers[2]);
    LayoutLangSections(1);
    ASSERT_TRUE(CreatePultMemLangSPOID(1, false, step));
    const auto p = ui.sink.progress();
    ASSERT_EQ(p.size(), 34u);
    for (std::size_t i = 0; i < p.size(); ++i) {
        EXPECT_EQ(p[i].text, text);
        EXPECT_EQ(p[i].position, int(i) + 1);
        EXPECT_EQ(p[i].maximum, 40);
    }
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("DebugLang.txt"))));
    useMember(kMembers[3]);
    const std::size_t before = ui.sink.progress().size();
    ASSERT_TRUE(CreatePultMemLangSPOIDAdr32(1, false, step));
    ASSERT_EQ(ui.sink.progress().size(), before + 1);
    EXPECT_EQ(ui.sink.progress().back().position, 1);
    EXPECT_EQ(ui.sink.progress().back().maximum, 1);
}

}  // namespace
}  // namespace movra::test
