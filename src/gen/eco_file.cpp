/*
 * Produces the ECO change file, lines of CompAttrAdd, CompAttrModify and RefdesChange commands
 * that carry the project's edits back into the schematic, and checks such a file when it is read.
 * EcoWriter::build walks the model in a fixed order: parameters, their renumbering, call numbers
 * of the functions, the attribute component, groups, journals and special parameters. It adds a
 * line only where the netlist's stored attribute differs and throws EcoValueError for a text the
 * file cannot carry. checkEcoLines replays a file's lines against the netlist's component names,
 * collecting notices and damage. WriteEcoFile asks for a file name, writes the lines, logs the
 * result and clears the unsaved-edit marks; writeProjectEcoFileTo writes without a dialog.
 */
#include "gen/eco_file.h"
#include "core/project_session.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <optional>
#include <vector>

#include "compiler/component_model.h"
#include "compiler/derived_tables.h"
#include "compiler/eco_line.h"
#include "compiler/func_order.h"
#include "compiler/param_builder.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "gen/journal_headers.h"
#include "lang/code_page_check.h"
#include "core/special_param_table.h"
#include "platform/dialogs.h"
#include "platform/file_guard.h"
#include "platform/main_sink.h"
#include "platform/text_file.h"
#include "platform/workstation.h"

namespace movra {

namespace {

const QString kHyphens = QStringLiteral("----------------------");  // 22
// Two of these in a row close each of the larger sections; one closes each parameter block.
const QString kSeparator = QStringLiteral(";  ") + kHyphens;

// Nothing inside is escaped: EcoValueError::check throws on a double quote before a text reaches a
// line.
QString quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// A name split at its first decimal digit; the tail must be a decimal number.
struct SplitName {
    QString prefix;
    qint64 number = 0;
};
// Example: "PRM12" gives prefix "PRM" and number 12, and "A01" gives "A" and 1. "P1A" and "ABC"
// give none, and so does a tail longer than 9 digits, which keeps the number and the 60000 added
// to it far inside qint64.
std::optional<SplitName> splitName(const QString& name) {
    qsizetype k = 0;
    while (k < name.size() && !(name[k] >= QLatin1Char('0') && name[k] <= QLatin1Char('9'))) ++k;
    if (k == name.size()) return std::nullopt;
    const QString tail = name.mid(k);
    if (tail.size() > 9) return std::nullopt;
    for (QChar c : tail)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    return SplitName{name.left(k), tail.toLongLong()};
}

// Example: "PRM12" becomes "PRM60012". Renaming every candidate to these names first means a final
// name is never given while another parameter still holds it.
QString temporaryName(const SplitName& s) { return s.prefix + QString::number(s.number + 60000); }

class EcoWriter {
public:
    explicit EcoWriter(bool multilingual) : multi_(multilingual) {}

    // The sections come out in this order, the same order in which the file is later read.
    QStringList build() {
        const ProjectModel& m = model();
        attrComp_ = attributeComponent();
        paramSection();
        lines_ << kSeparator << kSeparator;
        paramRenames();
        lines_ << kSeparator << kSeparator;
        funcNumbers();
        attrSection();
        groups();
        // A multilingual project uses the N tables. The journal parameters are passed by non-const
        // reference because journals sorts them in place.
        if (multi_) journals(m.TblJrnRecN, model().TblJrnPrmN);
        else journals(m.TblJrnRec, model().TblJrnPrm);
        specialParams();
        return lines_;
    }

private:
    // Rule A: a line only when the component's stored attribute differs.
    void attr(const QString& comp, const QString& name, const QString& value, int compIndex) {
        // The component name is checked as well as the value, since both are written between
        // quotes.
        EcoValueError::check(comp, QString(), comp);
        EcoValueError::check(comp, name, value);
        const auto& comps = netlist().TblOpisComponentAll;
        const QString key = quoted(name);
        // The first attribute line of the component that contains the quoted name counts as its
        // stored value.
        std::optional<QString> stored;  // a line read from the record is a text of its own
        // An index of -1 or one past the netlist finds no stored line, so the attribute is always
        // added.
        if (compIndex >= 0 && std::size_t(compIndex) < comps.size())
            for (const QString& l : comps[std::size_t(compIndex)].ListAttr)
                if (l.contains(key)) {
                    stored = l;
                    break;
                }
        if (!stored) {
            lines_ << QStringLiteral("CompAttrAdd ") + quoted(comp) + QLatin1Char(' ') + key + QLatin1Char(' ') + quoted(value);
        } else if (!stored->contains(key + QLatin1Char(' ') + quoted(value))) {
            lines_ << QStringLiteral("CompAttrModify ") + quoted(comp) + QLatin1Char(' ') + key + QLatin1Char(' ') +
                          quoted(value);
        }
    }
    void attrInt(const QString& comp, const QString& name, std::uint32_t v, int compIndex) {
        attr(comp, name, ecoIntText(v), compIndex);
    }

    // The first component of kind Attr; with none, -1 makes attrSection and specialParams write
    // nothing.
    static int attributeComponent() {
        const auto& comps = netlist().TblOpisComponentAll;
        for (std::size_t i = 0; i < comps.size(); ++i)
            if (comps[i].KindComp == kind::Attr) return int(i);
        return -1;
    }

    // A unit index past TblEdIzm gives an empty text.
    static QString unitText(std::uint16_t unit) {
        const auto& units = model().TblEdIzm;
        return unit < units.size() ? QLatin1Char(' ') + units[unit].Text : QString();
    }
    // Example: two decimals give "_XX", so the format becomes "XX_XX" followed by a space and the
    // unit text.
    static QString decimalsText(std::uint32_t flg) {
        const int n = flgDecimals(flg);
        return n > 0 ? QLatin1Char('_') + QString(n, QLatin1Char('X')) : QString();
    }

    // Parameters.
    void paramSection() {
        const ProjectModel& m = model();
        const auto& tbl = m.TblParam;
        const DerivedTables& d = derivedTables();
        for (std::size_t i = 0; i < tbl.size(); ++i) {
            const TParam& p = tbl[i];
            // A row of format 0 is not a parameter of its own: it is the second word of the row
            // before it.
            if (flgFormat(p.FLGPRM) == 0) continue;
            EcoValueError::check(p.Name, QString(), p.Name);
            lines_ << QStringLiteral(";  ") + p.Name + QLatin1Char(' ') + kHyphens;
            // A row followed by a format-0 row takes its limits and default as one 32-bit value
            // made by pair32 from both rows' fields.
            const bool pair = i + 1 < tbl.size() && flgFormat(tbl[i + 1].FLGPRM) == 0;
            auto word = [&](std::uint16_t TParam::*f) {
                return pair ? pair32(p.*f, tbl[i + 1].*f) : std::uint32_t(p.*f);
            };
            const QString& n = p.Name;
            const int ci = p.CompIndex;
            attrInt(n, QStringLiteral("LOWLIM"), word(&TParam::LOWLIM), ci);
            attrInt(n, QStringLiteral("HIGHLIM"), word(&TParam::HIGHLIM), ci);
            attrInt(n, QStringLiteral("DEFAULTSET"), word(&TParam::DEFAULTSET), ci);
            attrInt(n, QStringLiteral("ID"), std::uint32_t(p.ID), ci);
            attrInt(n, QStringLiteral("IDGR"), p.IDGR, ci);
            attrInt(n, QStringLiteral("IDPRM"), p.IDPRM, ci);
            attrInt(n, QStringLiteral("UNITRAZM"), p.UNITRAZM, ci);
            attr(n, QStringLiteral("OFSHLP"), p.OFSHLP, ci);
            // ADDRPAR is written only for a single-language project.
            if (!multi_) attr(n, QStringLiteral("ADDRPAR"), p.ADDRPAR, ci);
            attrInt(n, QStringLiteral("SHORTNAME"), p.SHORTNAME, ci);
            attrInt(n, QStringLiteral("FLGPRM"), p.FLGPRM, ci);
            attr(n, QStringLiteral("VALUE"), p.FullName, ci);
            attrInt(n, QStringLiteral("VER"), p.VER, ci);

            QString format;
            // Format 1 is "XX"; a variable power and unit is "YY ZZ"; any other uses the decimals
            // and the unit.
            if (flgFormat(p.FLGPRM) == 1) format = QStringLiteral("XX");
            else if (flgVarPowUnit(p.FLGPRM)) format = QStringLiteral("YY ZZ");
            else format = QStringLiteral("XX") + decimalsText(p.FLGPRM) + unitText(p.UNITRAZM);
            attr(n, QStringLiteral("FORMAT"), format, ci);

            const int base = flgBase(p.FLGPRM);
            QString baseText;
            // The base number counts from 1 into BaseNames; one past the list is written as the
            // bare number, and 0 gives an empty text.
            if (base > 0)
                baseText = std::size_t(base) <= m.BaseNames.size() ? m.BaseNames[std::size_t(base) - 1].Text
                                                                   : QString::number(base);
            attr(n, QStringLiteral("BASE"), baseText, ci);
            const int f = flgFunc(p.FLGPRM);
            // A function number past FunctTextList gives an empty text.
            attr(n, QStringLiteral("FUNC"), f < d.FunctTextList.size() ? d.FunctTextList[f] : QString(), ci);
            lines_ << kSeparator;
        }
    }

    // Temporary names (+60000), then the final numbering.
    void paramRenames() {
        const auto& tbl = model().TblParam;
        // Candidates are the rows with a nonzero format, in table order.
        std::vector<int> cand;
        for (std::size_t i = 0; i < tbl.size(); ++i)
            if (flgFormat(tbl[i].FLGPRM) != 0) cand.push_back(int(i));
        std::vector<std::optional<SplitName>> split(tbl.size());
        for (int i : cand) {
            split[std::size_t(i)] = splitName(tbl[std::size_t(i)].Name);
            // A name without a numeric tail is neither moved to a temporary name nor renumbered.
            if (split[std::size_t(i)])
                lines_ << QStringLiteral("RefdesChange ") + quoted(tbl[std::size_t(i)].Name) + QLatin1Char(' ') +
                              quoted(temporaryName(*split[std::size_t(i)]));
        }
        lines_ << kSeparator << kSeparator;

        std::vector<int> sorted = cand;
        // The stable sort keeps the table order among parameters ComparePrm finds equal.
        std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) {
            return ComparePrm(tbl[std::size_t(a)], tbl[std::size_t(b)]) < 0;
        });
        std::vector<int> position(tbl.size(), 0);
        for (std::size_t k = 0; k < sorted.size(); ++k) position[std::size_t(sorted[k])] = int(k);
        // Position in sorted order of the first parameter whose Kind contains "TEK"; with none,
        // past the end, so no position is shifted.
        int firstTek = int(sorted.size());
        for (std::size_t k = 0; k < sorted.size(); ++k)
            if (tbl[std::size_t(sorted[k])].Kind.contains(QLatin1String("TEK"))) {
                firstTek = int(k);
                break;
            }
        // r counts the candidates before the first TEK one in table order, format 14 left out;
        // format-14 parameters are then numbered on from r.
        int r = 0;
        for (int i : cand) {
            const TParam& p = tbl[std::size_t(i)];
            if (flgFormat(p.FLGPRM) == 14) continue;
            if (p.Kind.contains(QLatin1String("TEK"))) break;
            ++r;
        }
        for (int i : cand) {
            const auto& s = split[std::size_t(i)];
            if (!s) continue;
            int p = position[std::size_t(i)];
            // Positions from the first TEK parameter on start again from 0. Example: sorted A, B,
            // T1, T2 with T1 the first TEK give A1, B2, T1 1, T2 2.
            if (p >= firstTek) p -= firstTek;
            // A format-14 parameter ignores its sorted place. Example: with three other candidates
            // before the first TEK, format-14 parameters get 4, 5 and on, in table order.
            if (flgFormat(tbl[std::size_t(i)].FLGPRM) == 14) p = r++;
            lines_ << QStringLiteral("RefdesChange ") + quoted(temporaryName(*s)) + QLatin1Char(' ') +
                          quoted(s->prefix + QString::number(p + 1));
        }
    }

    // Call numbers of the block functions.
    void funcNumbers() {
        const auto& comps = netlist().TblOpisComponentAll;
        const auto& order = funcOrder().ListFuncNum;
        for (std::size_t i = 0; i < order.size(); ++i) {
            const int c = order[i];
            if (c < 0 || std::size_t(c) >= comps.size()) continue;
            // NUM is the position in ListFuncNum; an entry outside the netlist is skipped but
            // still uses its number.
            attrInt(comps[std::size_t(c)].compInst, QStringLiteral("NUM"), std::uint32_t(i), c);
        }
    }

    // Bases and the firmware identity on the attribute component.
    void attrSection() {
        if (attrComp_ < 0) return;
        const NetlistTables& nt = netlist();
        const QString& a = nt.TblOpisComponentAll[std::size_t(attrComp_)].compInst;
        const auto& bases = model().BaseNames;
        const QStringList& prms = derivedTables().BasePrmList;
        for (std::size_t i = 0; i < bases.size(); ++i) {
            // One Base<i>_Val and Base<i>_Prm pair per base name, i counting from 0; a missing
            // BasePrmList entry writes an empty _Prm.
            const QString b = QStringLiteral("Base") + QString::number(i);
            attrInt(a, b + QStringLiteral("_Val"), std::uint32_t(bases[i].Value), attrComp_);
            attr(a, b + QStringLiteral("_Prm"), qsizetype(i) < prms.size() ? prms[qsizetype(i)] : QString(), attrComp_);
        }
        attr(a, QStringLiteral("Producer"), nt.VendorName, attrComp_);
        attr(a, QStringLiteral("Product"), nt.ProductCode, attrComp_);
        // The version text places the point as ecoVersionText works out from the digit count.
        attr(a, QStringLiteral("Version"), ecoVersionText(nt.VerNumber, nt.VerDigits), attrComp_);
        attrInt(a, QStringLiteral("SubVersion"), std::uint32_t(nt.VerSubNumber), attrComp_);
    }

    // Groups and menu groups that have a component of their own.
    void groups() {
        for (const TGroup& g : model().TblGroup) {
            // A menu group is named MGRP plus its number, any other GRP plus its number.
            if (!g.HasComp && !g.IsMenu) continue;
            const QString c = (g.IsMenu ? QStringLiteral("MGRP") : QStringLiteral("GRP")) + QString::number(g.Gr);
            attr(c, QStringLiteral("Value"), g.Name, g.CompIndex);
            attrInt(c, QStringLiteral("FLAGS"), g.Flags, g.CompIndex);
            attr(c, QStringLiteral("HELP"), g.Help, g.CompIndex);
            attrInt(c, QStringLiteral("VERPO"), g.VERPO, g.CompIndex);
            attrInt(c, QStringLiteral("NUMFILE"), g.NUMFILE, g.CompIndex);
            attrInt(c, QStringLiteral("NUM"), std::uint32_t(g.Order), g.CompIndex);
        }
    }

    // Journals, journal parameters and their numbering.
    template <typename Rec, typename Prm>
    void journals(const std::vector<Rec>& recs, std::vector<Prm>& prms) {
        for (const Rec& r : recs) {
            // Each journal record is the component JRN plus its number.
            const QString c = QStringLiteral("JRN") + QString::number(r.Num);
            attr(c, QStringLiteral("Value"), r.Name, r.CompIndex);
            attrInt(c, QStringLiteral("FLAGS"), r.Flags, r.CompIndex);
            attr(c, QStringLiteral("HELP"), r.Help, r.CompIndex);
        }
        // K is written with the workstation's decimal separator.
        const QChar sep = workstation().decimalSeparator;
        for (const Prm& p : prms) {
            attr(p.Name, QStringLiteral("Value"), p.FullName, p.CompIndex);
            attrInt(p.Name, QStringLiteral("IDJRN"), p.IDJRN, p.CompIndex);
            attrInt(p.Name, QStringLiteral("IDPRM"), p.IDPRM, p.CompIndex);
            attrInt(p.Name, QStringLiteral("UNITRAZM"), p.UNITRAZM, p.CompIndex);
            attrInt(p.Name, QStringLiteral("FLGPRM"), p.FLGPRM, p.CompIndex);
            attr(p.Name, QStringLiteral("K"), koeffText(p.K, sep), p.CompIndex);
            attr(p.Name, QStringLiteral("FORMAT"), QStringLiteral("XX") + decimalsText(p.FLGPRM) + unitText(p.UNITRAZM),
                 p.CompIndex);
            lines_ << kSeparator;
        }
        lines_ << kSeparator << kSeparator;
        // The same two passes as for parameters: each splittable name goes to its temporary name
        // first.
        for (const Prm& p : prms)
            if (const auto s = splitName(p.Name))
                lines_ << QStringLiteral("RefdesChange ") + quoted(p.Name) + QLatin1Char(' ') + quoted(temporaryName(*s));
        lines_ << kSeparator << kSeparator;
        // This reorders the model's own journal parameter table; the final numbers run from 1 in
        // that sorted order.
        sortJrnPrms(prms);
        for (std::size_t k = 0; k < prms.size(); ++k)
            if (const auto s = splitName(prms[k].Name))
                lines_ << QStringLiteral("RefdesChange ") + quoted(temporaryName(*s)) + QLatin1Char(' ') +
                              quoted(s->prefix + QString::number(k + 1));
        lines_ << kSeparator;
    }

    // Special parameters of the project type.
    void specialParams() {
        if (attrComp_ < 0) return;
        const ProjectModel& m = model();
        const QString& a = netlist().TblOpisComponentAll[std::size_t(attrComp_)].compInst;
        // Each special parameter code is written as a decimal number on the attribute component.
        auto code = [&](const char* name, std::uint16_t v) { attr(a, QLatin1String(name), QString::number(v), attrComp_); };
        auto work = [&](const std::vector<std::uint16_t>& list, int count) {
            // The count is clamped to the list's size; a code for which ParamCodeExists is false
            // is skipped but keeps its index, so the ADR_Work numbers can have gaps.
            const int n = std::min<int>(count, int(list.size()));
            for (int i = 0; i < n; ++i)
                if (ParamCodeExists(list[std::size_t(i)]))
                    attr(a, QStringLiteral("ADR_Work") + QString::number(i), QString::number(list[std::size_t(i)]),
                         attrComp_);
        };
        // Project types 5 and 6 use the U07 table; every other type uses the RV57 table.
        if (m.ProjectNastr.IndexProj == 5 || m.ProjectNastr.IndexProj == 6) {
            const TSpezPrmU07& s = m.SpezPrmU07;
            for (const SpezU07Row& r : kSpezU07Rows) code(r.ecoName, s.*r.field);
            work(s.ADR_WORK, s.CountWork);
        } else {
            const TSpezPrmRV57& s = m.SpezPrmRV57;
            for (const SpezRV57Row& r : kSpezRV57Rows) code(r.ecoName, s.*r.field);
            work(s.ADR_WORK, s.CountWork);
        }
        lines_ << kSeparator;
    }

    bool multi_;
    int attrComp_ = -1;
    QStringList lines_;
};

}  // namespace

namespace {

// The field of a parameter attribute the build applies as a number; none for
// a text and for an attribute the build leaves to the schematic editor.
std::optional<FieldRange> paramAttrField(const QString& attr, bool pair32) {
    // No field for an attribute means the build does not apply it as a number.
    if (attr == u"IDGR" || attr == u"IDPRM") return kFieldU8;
    if (attr == u"UNITRAZM") return kFieldU16;
    if (attr == u"FLGPRM" || attr == u"SHORTNAME") return kFieldU32;
    // A limit written signed or unsigned reads back, as the netlist's own.
    if (attr == u"LOWLIM" || attr == u"HIGHLIM" || attr == u"DEFAULTSET") return pair32 ? kField32 : kField16;
    return std::nullopt;
}

// The texts of a parameter the build applies as they stand.
bool appliedParamText(const QString& attr) { return attr == u"OFSHLP" || attr == u"ADDRPAR"; }

}  // namespace

EcoCheck checkEcoLines(const QStringList& lines, const QString& file, bool lastLineEnded) {
    EcoCheck out;
    out.damage.setFile(file);
    // Notices name only the file, without its folder.
    const QString name = QFileInfo(file).fileName();
    auto tell = [&](int n, const QString& why) {
        out.notApplied << QStringLiteral(u"Файл %1: строка %2: %3").arg(name).arg(n).arg(why);
    };
    auto notApplied = [&](int n, const EcoLine& line) { tell(n, QStringLiteral(u"не применена: ") + line.text); };
    // A line cut short lost what followed it: the changes it and the lines
    // after it carried would silently be missing from the build.
    auto cut = [&](int n, const EcoLine& line) {
        out.damage.invalid(QStringLiteral(u"строка %1").arg(n), line.text,
                           QStringLiteral(u"строка оборвана, файл обрезан или поврежден"));
    };
    const auto& comps = netlist().TblOpisComponentAll;
    // The names as the lines so far have left them: a renaming moves its component.
    QHash<QString, int> byName;
    byName.reserve(qsizetype(comps.size()));
    for (std::size_t i = comps.size(); i-- > 0;) byName.insert(comps[i].compInst, int(i));  // the first of a name wins
    // The last line that holds anything: a file that ends in it without a
    // line end was cut, unless the line is whole.
    qsizetype last = lines.size() - 1;
    while (last >= 0 && lines.at(last).trimmed().isEmpty()) --last;
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const int n = int(k) + 1;
        // The line is read as the compiler reads it.
        const EcoLine line = parseEcoLine(lines.at(k));
        if (line.kind == EcoLine::Kind::Blank) continue;
        const bool rename = line.kind == EcoLine::Kind::Rename;
        // Only the last non-blank line of a file without a final line end can be the cut one.
        const bool endOfCutFile = k == last && !lastLineEnded;
        if (line.kind == EcoLine::Kind::Unknown) {
            // An unknown command there is damage, since it may be a known one cut short; anywhere
            // else it is only a notice.
            if (endOfCutFile) cut(n, line);
            else tell(n, QStringLiteral(u"неизвестная команда: ") + line.text);
            continue;
        }
        const QStringList& f = line.fields;
        // A rename needs two fields and an attribute line three; fewer, or an empty first or
        // second field, counts as a cut line wherever it stands.
        if (f.size() < (rename ? 2 : 3) || f[0].isEmpty() || f[1].isEmpty()) {
            cut(n, line);
            continue;
        }
        const auto it = byName.constFind(f[0]);
        if (it == byName.cend()) {
            tell(n, QStringLiteral(u"компонент %1 не найден").arg(f[0]));
            continue;
        }
        const int ci = it.value();
        const OpisComponent_type& c = comps[std::size_t(ci)];
        const bool param = c.KindComp == kind::Param;
        if (rename) {
            // Later lines find the component under its new name; its old name is no longer found.
            byName.remove(f[0]);
            byName.insert(f[1], ci);
            // A rename of any non-parameter is noted as not applied, yet it is still followed for
            // the lines after it.
            if (!param) notApplied(n, line);
            continue;
        }
        if (!param) {
            notApplied(n, line);
            continue;
        }
        const std::optional<FieldRange> field = paramAttrField(f[1], is32BitProto(c.originalName));
        if (!field) {
            // OFSHLP and ADDRPAR are applied as texts; any other text attribute of a parameter
            // gets a notice.
            if (!appliedParamText(f[1])) notApplied(n, line);
            continue;
        }
        std::int64_t value = 0;
        // The value is parsed against the field's range only to record damage; the parsed number
        // is not used.
        out.damage.read(QStringLiteral(u"строка %1: %2 %3").arg(n).arg(f[0], f[1]), f[2], *field, value);
    }
    return out;
}

bool readEcoFile(const QString& path, QStringList& lines, QString* error, bool* lastLineEnded) {
    QByteArray bytes;
    if (!readFileBytes(path, bytes, error)) return false;
    // The program never writes an empty ECO file: one of zero bytes lost its
    // changes, and a build from it would silently lack them.
    if (bytes.isEmpty()) {
        if (error) *error = QStringLiteral(u"Файл %1 пуст (0 байт): изменения ECO не прочитаны.").arg(path);
        return false;
    }
    // A file in another text encoding is refused with its own message.
    if (const QString encoding = foreignTextEncoding(bytes); !encoding.isEmpty()) {
        if (error) *error = foreignEncodingMessage(path, encoding);
        return false;
    }
    lines = splitTextLines(bytes);
    // Either a LF or a CR as the last byte counts as an ended line.
    if (lastLineEnded) *lastLineEnded = bytes.endsWith('\n') || bytes.endsWith('\r');
    // "Создать ECO файл" asks before replacing a change made since by another
    // program (the schematic editor).
    noteFileLoaded(path, bytes);
    return true;
}

bool& PultTreeChanged() {
    // One flag for the whole process: cleared after each successful interactive ECO write and by
    // the session registrar below.
    static bool changed = false;
    return changed;
}

// An empty attribute chooses the message about the name; otherwise the message names the attribute
// and the parameter.
EcoValueError::EcoValueError(const QString& component, const QString& attribute, const QString& fault)
    : std::runtime_error("a text the ECO file cannot carry"),
      message_(attribute.isEmpty()
                   ? QStringLiteral(u"ECO файл не создан: имя %1 содержит %2.").arg(component, fault)
                   : QStringLiteral(u"ECO файл не создан: значение атрибута %1 параметра %2 содержит %3.")
                         .arg(attribute, component, fault)) {}

// Checked in order: a double quote, then a line break, then characters outside CP1251; the first
// that is found throws.
void EcoValueError::check(const QString& component, const QString& attribute, const QString& text) {
    if (text.contains(QLatin1Char('"'))) throw EcoValueError(component, attribute, QStringLiteral(u"двойную кавычку"));
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
        throw EcoValueError(component, attribute, QStringLiteral(u"перевод строки"));
    if (const QString lost = charsOutsideCp1251(text); !lost.isEmpty())
        throw EcoValueError(component, attribute,
                            QStringLiteral(u"знаки «%1», которых нет в кодировке Windows-1251").arg(lost));
}

QString ecoIntText(std::uint32_t v) { return QString::number(v); }

QString ecoVersionText(std::int32_t verNumber, std::int32_t verDigits) {
    // A negative number is printed as its unsigned value.
    QString s = QString::number(std::uint32_t(verNumber));
    // Example: 1234 with no digits gives "1234.".
    if (verDigits <= 0) return s + QLatin1Char('.');
    // A digit stays before the point, so the build reads the same version back.
    if (s.size() <= verDigits) s = s.rightJustified(verDigits + 1, QLatin1Char('0'));
    // Examples: 1234 with 2 digits gives "12.34"; 5 with 2 digits is padded to "005" and gives
    // "0.05".
    s.insert(s.size() - verDigits, QLatin1Char('.'));
    return s;
}

QStringList BuildEcoLines(bool multilingual) { return EcoWriter(multilingual).build(); }

// The first ".net" member of the project names the file, with its extension changed to ".eco";
// without one, "Test.eco" is used; either way it lands in the project folder.
QString proposedEcoPath() {
    const ProjectFileState& st = projectFileState();
    QString name = QStringLiteral("Test.eco");
    for (const QString& member : st.ProjectFileList)
        if (fileExt(member) == QLatin1String(".net")) {
            name = extractFileName(changeFileExt(GetFullFileName(st.ProjectPath, member), QStringLiteral(".eco")));
            break;
        }
    return projectFolder() + QLatin1Char('/') + name;
}

namespace {
// The ECO lines made and written to `path`; false with the reason (a value
// that does not fit, a failed write) in *error.
bool writeEcoLinesTo(const QString& path, bool multilingual, QString* error) {
    // error must not be null: both callers pass their own.
    QStringList lines;
    try {
        // Only EcoValueError is caught here; any other exception goes on to the caller.
        lines = BuildEcoLines(multilingual);
    } catch (const EcoValueError& e) {
        *error = e.message();
        return false;
    }
    return writeTextLines(path, lines, error);
}
}  // namespace

bool WriteEcoFile(bool multilingual) {
    // With no parameters nothing is asked and nothing written.
    if (model().TblParam.empty()) return false;
    const QString path = saveFileNameCompleted(QStringLiteral(u"Сохранить ECO файл"), proposedEcoPath(),
                                               QStringLiteral(u"Файл ECO(*.eco)|*.eco"));
    // An empty name means the dialog was cancelled.
    if (path.isEmpty()) return false;
    QString error;
    if (!writeEcoLinesTo(path, multilingual, &error)) {
        dialogs().messageBox(error, QStringLiteral(u"Ошибка"), mb::IconError);
        return false;
    }
    // The name is the user's choice (its extension completed): the log says which file it is.
    mainSink().addLogLine(QStringLiteral(u"ECO файл записан: ") + QDir::toNativeSeparators(path), LogBlack);
    // The marks below are cleared only after the file was written.
    PultTreeChanged() = false;
    // The bases and the function order it carries are no longer unsaved edits.
    markBaseValuesSaved();
    funcOrder().OrderUnsavedProject.clear();
    mainSink().addLogLine(ecoWrittenNote(path), LogBlack);
    mainSink().showLogPanel();
    return true;
}

QString ecoWrittenNote(const QString& path) {
    const ProjectFileState& st = projectFileState();
    QString member;
    // The member the build reads: the first ".eco" line, extension as written.
    for (const QString& line : st.ProjectFileList)
        if (fileExt(line) == QLatin1String(".eco")) {
            // The member is made a full path against the project path, so it can be compared with
            // the written path.
            member = GetFullFileName(st.ProjectPath, line);
            break;
        }
    const QString text = QStringLiteral(u"Изменения записаны в ECO файл ") + QDir::toNativeSeparators(path) +
                         QStringLiteral(u". ");
    // Both paths are made absolute, so a relative member and the chosen path still compare equal.
    if (!member.isEmpty() && QFileInfo(member).absoluteFilePath() == QFileInfo(path).absoluteFilePath())
        return text + QStringLiteral(u"Сборка проекта берет их из этого файла; в схему они попадут, когда файл "
                                     u"будет загружен в нее.");
    return text + QStringLiteral(u"Этот файл не входит в проект: сборка их не увидит, пока он не включен в проект "
                                 u"как файл *.eco или пока схема не примет его и netlist не будет выгружен заново.");
}

void CreateFileEco() { WriteEcoFile(false); }
void CreateFileEcoN() { WriteEcoFile(true); }

// The project's YesPoliLang setting chooses between the single-language and the multilingual
// tables.
bool CreateProjectEcoFile() { return WriteEcoFile(model().ProjectNastr.YesPoliLang != 0); }

// Without a dialog: a failure goes to the log, not to a message box.
bool writeProjectEcoFileTo(const QString& path) {
    if (model().TblParam.empty()) return false;
    QString error;
    if (writeEcoLinesTo(path, model().ProjectNastr.YesPoliLang != 0, &error)) return true;
    mainSink().addLogLine(error, LogColor(0xFFFF0000));
    return false;
}

namespace {
// Registered with its name and session order; its first callback clears the flag, and its second
// reports whether the flag is false.
const ProjectStateRegistrar kPultTreeChangedUnit{"gen.pultTreeChanged", session_order::PultTreeChanged,
                                                 [] { PultTreeChanged() = false; }, [] { return !PultTreeChanged(); }};
}  // namespace

}  // namespace movra
