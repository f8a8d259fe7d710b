/*
 * Builds the alternative header "PrmSystem.h" from the parameter table. prmSystemLines sorts
 * parameters into groups 0 to 99 by IDGR. It orders each group by number and refuses the whole
 * file when a group number is above 99 or a group's numbers are not consecutive. Each group gets a
 * "#ifdef MENU_PRM_<g>" block of rows from prmRow, then a "Group_Opis_m" block lists the groups
 * that were written. nvCount is passed through every row in output order. N52Click writes the
 * lines next to the project and reports the outcome in a message box.
 */
#include "gen/prm_system_header.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "compiler/derived_tables.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "gen/journal_headers.h"
#include "platform/delphi_numerics.h"
#include "platform/dialogs.h"
#include "platform/text_file.h"

namespace movra {

namespace {

const QString kTab = QStringLiteral("\t");

QString tabs(int n) { return QString(n, QLatin1Char('\t')); }
QString blanks(int n) { return QString(n, QLatin1Char(' ')); }

// One row of a group block.
QString prmRow(const std::vector<TParam>& tbl, std::size_t i, int& nvCount) {
    const ProjectModel& m = model();
    const TParam& p = tbl[i];
    const std::uint32_t f = p.FLGPRM;
    const int code = flgFormat(f);
    QString s = code != 0 ? QStringLiteral("menuPrmMacro(") + kTab + QLatin1Char('"')
                          : QStringLiteral("Sec_PrmMacro(") + blanks(6) + QLatin1Char('"');
    s += cStringText(p.FullName) + QLatin1Char('"') + kTab + blanks(8) + QLatin1Char(',') + kTab;
    // The second register of a 32-bit parameter has the address of the first.
    s += (code == 0 && i > 0) ? tbl[i - 1].ADDRPAR : p.ADDRPAR;
    s += kTab + QLatin1Char(',') + kTab + QString::number(flgEditType(f)) + blanks(4) + QLatin1Char(',') + kTab;
    s += displayFormatName(code) + kTab + QLatin1Char(',') + kTab;
    const QStringList& funcs = derivedTables().FunctTextList;
    const int fn = flgFunc(f);
    s += (fn < funcs.size() ? funcs[fn] : QString()) + kTab + QStringLiteral(" ,") + kTab;
    // Each limit and the default are written as four hex digits; 300 becomes "0x012C".
    for (std::uint16_t v : {p.LOWLIM, p.HIGHLIM, p.DEFAULTSET})
        s += QStringLiteral("0x") + IntToHex(v, 4) + kTab + blanks(4) + QLatin1Char(',');
    // A units index beyond the units table leaves the text empty.
    const QString unit = p.UNITRAZM < m.TblEdIzm.size() ? m.TblEdIzm[p.UNITRAZM].Text : QString();
    s += QLatin1Char('"') + cStringText(unit) + QLatin1Char('"') + QStringLiteral(" ,") + kTab;
    s += QString::number(flgDecimals(f)) + kTab + QLatin1Char(',') + kTab + QStringLiteral("NULL") + kTab +
         QLatin1Char(',') + kTab;
    // Only non-volatile rows take a number, so the numbers run 0, 1, 2 and so on across all groups
    // in output order.
    s += flgNonVolatile(f) ? QStringLiteral("nvSave, ") + QString::number(nvCount++) : QStringLiteral("nvNotSave, 0");
    s += QLatin1Char(',');
    // Base 0 is "NotBase" and bases 1 to the name count take BaseNames[base - 1], so base 2 gives
    // the second name. Any other value is written as a plain number.
    const int base = flgBase(f);
    if (base == 0) s += QStringLiteral("NotBase");
    else if (std::size_t(base) <= m.BaseNames.size()) s += m.BaseNames[std::size_t(base) - 1].Text;
    else s += QString::number(base);
    s += kTab + QLatin1Char(')');
    return s;
}

}  // namespace

// Maps a format code to one of 19 names by index; a code outside 0 to 18 gives an empty text.
QString displayFormatName(int code) {
    static const char* const names[] = {
        "sec2Frmt",   "NtxtFrmt",  "Hex16Frmt",  "int16Frmt",  "HourMinFrmt",  "MinSecFrmt", "floatFrmt",
        "int32Frmt",  "HmsFrmt",   "UTimeFrmt",  "refFrmt",    "MonDayFrmt",   "uns16Frmt",  "uns32Frmt",
        "refJrnFmt",  "Hex32Frmt", "ConfigFrmt", "OsUpdateFrmt", "IPv4Frmt",
    };
    if (code < 0 || code >= int(std::size(names))) return {};
    return QString::fromLatin1(names[code]);
}

QStringList prmSystemLines(QString* refusal) {
    if (refusal) refusal->clear();
    const auto& tbl = model().TblParam;
    // Per group, the numbers as "%2.2d" texts with the table index.
    std::array<std::vector<std::pair<QString, std::size_t>>, 100> groups;
    for (std::size_t i = 0; i < tbl.size(); ++i) {
        const TParam& p = tbl[i];
        // A parameter is skipped only when it has neither a group nor a number.
        if (p.IDGR == NoGroup && p.IDPRM == NoNumber) continue;
        if (p.IDGR > 99) {
            if (refusal)
                *refusal = QStringLiteral(u"Альтернативный .h файл не создан! Номер группы %1 параметра %2 больше 99 !")
                               .arg(p.IDGR)
                               .arg(p.Name);
            // A refusal returns an empty list, so no part of the file is written.
            return {};
        }
        // Numbers are padded to two digits, so 7 becomes "07" and sorts before "10" as text.
        groups[p.IDGR].emplace_back(QString::number(p.IDPRM).rightJustified(2, QLatin1Char('0')), i);
    }
    QStringList out;
    std::vector<int> written;
    int nvCount = 0;
    for (int g = 0; g < 100; ++g) {
        auto& list = groups[std::size_t(g)];
        if (list.empty()) continue;
        // The stable sort keeps table order among equal numbers. Two parameters numbered 5 then
        // fail the check below, since 5 is not 5 + 1.
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // The numbers must rise by exactly one, though the first number may be any value.
        for (std::size_t k = 1; k < list.size(); ++k)
            if (list[k].first.toInt() != list[k - 1].first.toInt() + 1) {
                if (refusal)
                    *refusal = QStringLiteral(u"Альтернативный .h файл не создан! Нарушена нумерация параметров в группе ") +
                               QString::number(g) + QStringLiteral(" !");
                return {};
            }
        out << QStringLiteral("#ifdef MENU_PRM_") + QString::number(g) + kTab + QStringLiteral("/*") + tabs(4) + blanks(4) +
                   QStringLiteral("flagsMenu") + tabs(27) + QStringLiteral("*/");
        out << QStringLiteral("/*               *nameItem") + kTab + QStringLiteral("            ,") + kTab +
                   QStringLiteral("    *dataPtr ,") + kTab + QStringLiteral("editType,") + kTab + QStringLiteral("typePrm") +
                   kTab + QStringLiteral("    ,") + kTab + QStringLiteral("*procPtr") + kTab + QStringLiteral(",minVal ") +
                   kTab + QStringLiteral(", maxVal    ,defaultVal ,") + kTab + QStringLiteral("unit , power,") + kTab +
                   QStringLiteral("textPtr") + kTab + QStringLiteral("    ,   nvSave, NnvSave, Base") + kTab +
                   QStringLiteral("*/");
        for (const auto& e : list) out << prmRow(tbl, e.second, nvCount);
        out << QString() << QStringLiteral("#endif") << QString() << QString();
        written.push_back(g);
    }
    // With no grouped parameter the result is empty and refusal stays clear.
    if (written.empty()) return {};
    out << QStringLiteral("#ifdef Group_Opis_m") + kTab + QStringLiteral("/*") + tabs(4) + QStringLiteral("flagsMenu,        */");
    out << QStringLiteral("/*") + kTab + QStringLiteral("            nameItem") + kTab + QLatin1Char(',') + kTab +
               QStringLiteral("pntOpisPrm , flag1, flag2 , flag3  */");
    // Only groups that got a block appear here, in ascending order, each pointing at PrmItem<g>.
    for (int g : written)
        out << QStringLiteral("menuGrpMacro(") + kTab + QStringLiteral(u"\"Меню ") + QString::number(g) +
                   QLatin1Char('"') + kTab + QLatin1Char(',') + kTab + QStringLiteral("PrmItem") + QString::number(g) +
                   kTab + QStringLiteral("  ,  0 , 0, 0") + kTab + QLatin1Char(')');
    out << QStringLiteral("#endif");
    return out;
}

bool N52Click() {
    QString refusal;
    const QStringList lines = prmSystemLines(&refusal);
    if (!refusal.isEmpty()) {
        dialogs().messageBox(refusal, QStringLiteral(u"Ошибка"), mb::IconError);
        return false;
    }
    // An empty list without a refusal returns false and shows no message.
    if (lines.isEmpty()) return false;
    const QString path = projectFolder() + QStringLiteral("/PrmSystem.h");
    QString error;
    if (!writeTextLines(path, lines, &error)) {
        dialogs().messageBox(error, QStringLiteral(u"Ошибка"), mb::IconError);
        return false;
    }
    // A success is information, not an error.
    dialogs().messageBox(QStringLiteral(u"Альтернативный .h файл успешно сформирован!"), QStringLiteral(u"Информация"),
                         mb::Ok);
    // True only once the file has been written.
    return true;
}

}  // namespace movra
