/*
 * Turns the journal records and journal parameters of the project model into three header texts
 * and writes them through the keep-if-same output rule. buildTexts pairs each parameter with the
 * journal record of the same number and sorts the pairs by that record's group. It then emits one
 * descriptor table plus two block lists, which tmsBlocks frames per group. Every range check
 * throws JournalRangeError, which WriteJrnPrmHeaders turns into one error box before any file is
 * written. The single-language and multilingual tables take the same path through templates.
 */
#include "gen/journal_headers.h"
#include "gen/build_output.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>

#include "compiler/param_builder.h"
#include "core/param_lookup.h"
#include "core/project_file.h"
#include "gen/header_writer.h"
#include "platform/text_file.h"
#include "platform/delphi_numerics.h"
#include "platform/dialogs.h"
#include "platform/text_file.h"

namespace movra {

namespace {

// Counts the format-14 parameters whose group equals the journal, plus the journal parameters that
// name it. The limit of 255 holds because the count fills the low byte of a journal row's first
// word.
template <typename Prm>
int countJrnPrms(const std::vector<TParam>& params, const std::vector<Prm>& prms, int journal) {
    int n = 0;
    for (const TParam& p : params)
        if (flgFormat(p.FLGPRM) == 14 && p.IDGR == journal) ++n;
    for (const Prm& p : prms)
        if (p.IDJRN == journal) ++n;
    if (n > 255)
        throw JournalRangeError(QStringLiteral(u"В журнале %1 больше 255 параметров").arg(journal));
    return n;
}

// One entry of a block list: the journal's group index and a table position.
using Entry = std::pair<int, int>;

// Pairs compare by group, then by table position, so rows come out grouped and, within a group, in
// table order.
void sortEntries(std::vector<Entry>& list) { std::stable_sort(list.begin(), list.end()); }

QString hex(std::uint64_t v, int digits) { return IntToHex(v, digits); }

// The key is used as a position in the group table, not matched against a group field.
const TGroup& groupOf(int key) {
    const auto& groups = model().TblGroup;
    if (key < 0 || std::size_t(key) >= groups.size())
        throw JournalRangeError(QStringLiteral(u"Журнал ссылается на несуществующую группу %1").arg(key));
    return groups[std::size_t(key)];
}

void checkByte(int v, const QString& what) {
    if (v < 0 || v > 255) throw JournalRangeError(what + QStringLiteral(u" больше 255: ") + QString::number(v));
}

// The block scheme of both TMS headers: one "#ifdef JRN_<NUMFILE>" block of
// rows per journal group, each followed by its "_REC_COUNT" block.
QStringList tmsBlocks(const std::vector<Entry>& list, const std::function<QString(int value, bool lastInBlock)>& row) {
    // Needs a non-empty list, since the first and last entries open and close the blocks. For
    // groups 2, 2, 5 it writes the block of group 2's file with two rows and a count of 2, then
    // the block of group 5's file with one row and a count of 1.
    QStringList out;
    auto countBlock = [&out](int numFile, int rows) {
        checkByte(rows, QStringLiteral(u"Число строк журнала"));
        out << QStringLiteral("#endif") << QStringLiteral(" ")
            << QStringLiteral("#ifdef JRN_") + QString::number(numFile) + QStringLiteral("_REC_COUNT")
            << QStringLiteral("    ") + QString::number(rows) << QStringLiteral("#endif");
    };
    out << QStringLiteral("#ifdef JRN_") + QString::number(groupOf(list.front().first).NUMFILE);
    int rows = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0 && list[i].first != list[i - 1].first) {
            countBlock(groupOf(list[i - 1].first).NUMFILE, rows);
            out << QStringLiteral(" ") << QStringLiteral("#ifdef JRN_") + QString::number(groupOf(list[i].first).NUMFILE);
            rows = 0;
        }
        // The last row of each block gets no trailing comma, and the row function learns this
        // through this flag.
        const bool last = i + 1 == list.size() || list[i + 1].first != list[i].first;
        out << row(list[i].second, last);
        ++rows;
    }
    countBlock(groupOf(list.back().first).NUMFILE, rows);
    return out;
}

template <typename Rec, typename Prm>
JournalHeaderTexts buildTexts(const std::vector<Rec>& recs, const std::vector<Prm>& prms, const QString& guard) {
    JournalHeaderTexts t;
    // With no journal parameters at all the texts stay empty, and WriteJrnPrmHeaders then writes
    // nothing.
    if (prms.empty()) return t;
    const ProjectModel& m = model();

    // Parameters that belong to a journal record, keyed by its group.
    std::vector<Entry> list;
    std::vector<int> keys;
    for (std::size_t i = 0; i < prms.size(); ++i) {
        // The first record whose number matches the parameter's IDJRN wins.
        auto rec = std::find_if(recs.begin(), recs.end(), [&](const Rec& r) { return r.Num == prms[i].IDJRN; });
        // A parameter of a journal the project lacks would vanish from every
        // header: the reference names nothing. 99 is the schematic's "no
        // journal" (an IDJRN not given): such a parameter is in none.
        if (rec == recs.end() && prms[i].IDJRN == kNoJournal) continue;
        if (rec == recs.end()) {
            QStringList have;
            for (const Rec& r : recs) have << QString::number(r.Num);
            throw JournalRangeError(QStringLiteral(u"параметр журнала %1 («%2») называет IDJRN %3, а журнала с этим "
                                                   u"номером в проекте нет (журналы: %4)")
                                        .arg(prms[i].Name, prms[i].FullName)
                                        .arg(prms[i].IDJRN)
                                        .arg(have.isEmpty() ? QStringLiteral(u"нет") : have.join(QStringLiteral(", "))));
        }
        // keys collects each distinct group once; its size becomes JRN_COUNT and is held to a
        // byte.
        list.emplace_back(rec->Group, int(i));
        if (std::find(keys.begin(), keys.end(), rec->Group) == keys.end()) keys.push_back(rec->Group);
    }
    // Reached when every parameter names no journal.
    if (list.empty()) return t;
    checkByte(int(keys.size()), QStringLiteral(u"Число журналов с параметрами"));
    sortEntries(list);

    // The declared length of the Name array in the descriptor struct.
    const QString n = QString::number(m.ProjectNastr.LengthName);
    const QString tab = QStringLiteral("\t");

    // _JPrm.h
    QStringList& a = t.jprm;
    a << QStringLiteral("#ifndef ") + guard << QStringLiteral("#define ") + guard << QStringLiteral(" ")
      << QStringLiteral("#include \"MicroDef.h\"") << QStringLiteral(" ");
    a << QStringLiteral("typedef struct{") << QStringLiteral("    u8\t\t\t\tIDGrp      ;")
      << QStringLiteral("    u8\t\t\t\tIDPrm      ;") << QStringLiteral("    u16\t\t\t\tUnit       ;")
      << QStringLiteral("    u16\t\t\t\tFlgPrm     ;") << QStringLiteral("    char\t\t\tName[") + n + QStringLiteral("]   ;")
      << QStringLiteral("    f32\t\t\t  Koeff      ;") << QStringLiteral("    u16\t\t\t\tRes[6]     ;")
      << QStringLiteral("}Descriptor_JPrm_type;") << QStringLiteral(" ");
    a << QStringLiteral("#define JRN_COUNT    ") + QString::number(keys.size()) << QStringLiteral(" ")
      << QStringLiteral("const Descriptor_JPrm_type Descriptor_field[JRN_COUNT][] = {")
      << QStringLiteral("//") + tab + QStringLiteral("IDGrp    IDPrm       Unit") + tab +
             QStringLiteral("             FlgPrm         Name[") + n + QStringLiteral("]") + tab +
             QStringLiteral("         Koeff")
      << QStringLiteral("{");
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Each group of the sorted list becomes one inner brace block of the two-dimensional
        // table.
        if (i > 0 && list[i].first != list[i - 1].first) a << QStringLiteral("},") << QStringLiteral(" ") << QStringLiteral("{");
        const Prm& p = prms[std::size_t(list[i].second)];
        // The unit index must name a row of the units table, since that row's Ident is printed.
        if (p.UNITRAZM >= m.TblEdIzm.size())
            throw JournalRangeError(QStringLiteral(u"Для параметра %1 не корректные единицы измерения").arg(p.Name));
        // Each column is the value plus a comma, padded by PadComma: IDJRN to 10, IDPRM to 10, the
        // unit Ident to 20, FLGPRM to 15 and the quoted, escaped full name to 20, then the
        // coefficient. The last row of all closes without a comma.
        a << QStringLiteral("    {") + PadComma(QString::number(p.IDJRN), 10) + PadComma(QString::number(p.IDPRM), 10) +
                 PadComma(m.TblEdIzm[p.UNITRAZM].Ident, 20) + PadComma(QString::number(p.FLGPRM), 15) +
                 QStringLiteral("\"") + PadComma(cStringText(p.FullName) + QStringLiteral("\""), 20) +
                 koeffText(p.K, QLatin1Char('.')) + (i + 1 == list.size() ? QStringLiteral("}") : QStringLiteral("},"));
    }
    a << QStringLiteral("}") << QStringLiteral("};") << QStringLiteral(" ") << QStringLiteral("#endif");

    // _TMS_JPrm.h
    t.tmsJprm = tmsBlocks(list, [&](int value, bool last) {
        const Prm& p = prms[std::size_t(value)];
        // The first word packs journal and parameter number: IDJRN 3 and IDPRM 17 give 3 * 256 +
        // 17 = 785, printed as "0311". The flag word is printed after SwapWordsBytes, and the
        // coefficient gets an f suffix.
        return QStringLiteral("    { 0x") + hex(std::uint32_t(p.IDJRN) * 256 + p.IDPRM, 4) + QStringLiteral(", 0x") +
               hex(p.UNITRAZM, 4) + QStringLiteral(", 0x") + hex(SwapWordsBytes(p.FLGPRM), 8) + QStringLiteral(", {") +
               WordsToHexLine(p.FullName, 8) + QStringLiteral("}, ") + koeffText(p.K, QLatin1Char('.')) +
               (last ? QStringLiteral("f}") : QStringLiteral("f},"));
    });

    // _TMS_Jrn.h: every journal record.
    std::vector<Entry> jrn;
    // Every journal record is listed, including ones with no parameters. The list is non-empty
    // here because at least one parameter matched a record.
    for (std::size_t i = 0; i < recs.size(); ++i) jrn.emplace_back(recs[i].Group, int(i));
    sortEntries(jrn);
    t.tmsJrn = tmsBlocks(jrn, [&](int value, bool last) {
        const Rec& r = recs[std::size_t(value)];
        checkByte(r.Num, QStringLiteral(u"Номер журнала"));
        const int count = countJrnPrms(m.TblParam, prms, r.Num);
        // Journal 2 with 5 parameters gives 2 * 256 + 5 = 0x0205; the last field is the NUMFILE of
        // the record's group.
        return QStringLiteral("    { 0x") + hex(std::uint32_t(r.Num) * 256 + std::uint32_t(count), 4) +
               QStringLiteral(", 0x0000, 0x") + hex(r.Flags, 4) + QStringLiteral(", {") + WordsToHexLine(r.Name, 8) +
               QStringLiteral("}, 0x0000, 0x0000, 0x") + hex(groupOf(r.Group).NUMFILE, 4) +
               (last ? QStringLiteral("}") : QStringLiteral("},"));
    });
    return t;
}

}  // namespace

void SortJrnPrm() { sortByJournal(model().TblJrnPrm); }
void SortJrnPrmN() { sortByJournal(model().TblJrnPrmN); }

// "12" at width 10 gives "12," followed by seven blanks.
QString PadComma(const QString& text, int width) {
    return (text + QLatin1Char(',')).leftJustified(width);
}

int CountJrnPrms(int journal) {
    const ProjectModel& m = model();
    // YesPoliLang picks the multilingual journal-parameter table; the format-14 parameters come
    // from TblParam either way.
    return m.ProjectNastr.YesPoliLang ? countJrnPrms(m.TblParam, m.TblJrnPrmN, journal)
                                      : countJrnPrms(m.TblParam, m.TblJrnPrm, journal);
}

QString cStringText(const QString& text) {
    QString s;
    s.reserve(text.size());
    // Only backslash and double quote are escaped, so a"b becomes a\"b; all other characters pass
    // unchanged.
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"')) s += QLatin1Char('\\');
        s += c;
    }
    return s;
}

JournalHeaderTexts journalHeaderTexts(bool multilingual, const QString& guard) {
    const ProjectModel& m = model();
    return multilingual ? buildTexts(m.TblJrnRecN, m.TblJrnPrmN, guard) : buildTexts(m.TblJrnRec, m.TblJrnPrm, guard);
}

bool WriteJrnPrmHeaders(bool multilingual) {
    const QString project = projectFileState().ProjectPath;
    // For a project file Plant.prj the guard is Plant_JPrm_h.
    const QString guard = changeFileExt(extractFileName(project), QStringLiteral("_JPrm_h"));
    JournalHeaderTexts t;
    try {
        t = journalHeaderTexts(multilingual, guard);
    } catch (const JournalRangeError& e) {
        dialogs().messageBox(QStringLiteral(u"Заголовки журналов не созданы: ") + QString::fromStdString(e.what()),
                             QStringLiteral(u"Ошибка"), mb::IconError);
        return false;
    }
    // When there is nothing to write, existing headers are left as they are and the step counts as
    // a success.
    if (t.empty()) return true;
    const std::pair<QString, const QStringList*> files[] = {
        {QStringLiteral("_JPrm.h"), &t.jprm},
        {QStringLiteral("_TMS_JPrm.h"), &t.tmsJprm},
        {QStringLiteral("_TMS_Jrn.h"), &t.tmsJrn},
    };
    // A failure stops at that file, so later headers keep their old text.
    for (const auto& [suffix, lines] : files) {
        QString error;
        if (!writeBuildOutput(changeFileExt(project, suffix), joinTextLines(*lines), &error, OutputRule::KeepIfSame)) {
            dialogs().messageBox(error, QStringLiteral(u"Ошибка"), mb::IconError);
            return false;
        }
    }
    return true;
}

// The result is dropped; any failure has already been shown in a message box.
void CreateJrnPrmHeaders() { WriteJrnPrmHeaders(false); }
void CreateJrnPrmHeadersN() { WriteJrnPrmHeaders(true); }

}  // namespace movra
