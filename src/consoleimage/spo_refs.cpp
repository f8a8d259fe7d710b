/*
 * Checks the project's console references before the build uses them and reports each fault as one
 * line that names the file. SpoReferenceFaults walks SpoParamRefs in order and asks a
 * ParamRefTable, made from TblParam, about each site. It also checks the NameColumn texts of the
 * ErrGPrmSPOZur07 and PuskGPrmSPOZur07 sections with FindHeadColumn, and can add the ECO rename
 * note and the route faults. PcToolListFaults checks the two PC-tool address lists of the project
 * settings against an index of TblParam.
 */
#include "consoleimage/spo_refs.h"

#include <QFileInfo>

#include <algorithm>

#include "compiler/derived_tables.h"
#include "compiler/eco_netlist_state.h"
#include "console/console_routes.h"
#include "consoleimage/spo_data.h"
#include "core/console_tables.h"
#include "core/param_lookup.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_settings.h"
#include "platform/text_trim.h"

namespace movra {

// Each line carries only the bare file name of the console _SPO.ini path, and the project's
// base-ID setting decides how the table judges each reference.
QStringList SpoReferenceFaults(QString* ecoNote) {
    const QString file = QFileInfo(consoleIniPath(QStringLiteral("_SPO.ini"))).fileName();
    const auto line = [&](const QString& text) { return QStringLiteral(u"Файл %1: %2").arg(file, text); };
    QStringList out;
    const ConsoleTables& t = consoleTables();
    // A journal graph's column, named by (part of) its head text.
    const auto columns = [&](const char* section, const auto& rows) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const QString& name = rows[i].NameColumn;
            // FindHeadColumn also answers 0xFFFF for a blank name, so the second test keeps an
            // empty NameColumn from counting as a fault.
            if (FindHeadColumn(name) == 0xFFFF && !trimBlanks(name).isEmpty())
                out << line(QStringLiteral(u"[%1] NameColumn_%2 = \"%3\": нет столбца журнала с таким именем")
                                .arg(QString::fromLatin1(section))
                                .arg(i)
                                .arg(name));
        }
    };
    const ParamRefTable table(model().TblParam);
    const bool baseId = model().ProjectNastr.YesBaseID != 0;
    QString section;
    // The references come grouped by section, so a change of section marks the end of the one just
    // read; section starts empty, so the first reference only sets it.
    for (const ParamRefSite& r : SpoParamRefs()) {
        // The journal columns after their section's parameters, as the file reads.
        if (r.section != section) {
            if (section == QLatin1String("ErrGPrmSPOZur07")) columns("ErrGPrmSPOZur07", t.ErrGPrmSPOZur07);
            if (section == QLatin1String("PuskGPrmSPOZur07")) columns("PuskGPrmSPOZur07", t.PuskGPrmSPOZur07);
            section = r.section;
        }
        // An empty text from fault means the reference is in order.
        if (const QString f = table.fault(r, baseId); !f.isEmpty()) out << line(f);
    }
    // When asked for, the note is always overwritten: empty when no renamed names were followed.
    if (ecoNote) {
        const QStringList& renamed = table.followedEcoRenames();
        *ecoNote = renamed.isEmpty()
                       ? QString()
                       : QStringLiteral(u"Файл %1 называет параметры именами схемы до переименований ECO файла %2; "
                                        u"ссылки взяты по их ID и номерам под новыми именами: %3")
                             .arg(file, QFileInfo(ecoNetlistState().file).fileName(),
                                  renamed.join(QStringLiteral(", ")));
    }
    // The troubleshooting routes reach the image by their alarm's place.
    if (model().ProjectNastr.VerForZuro07) out << RouteIndexFaults();
    return out;
}

// The settings file is named after the project file, with its extension replaced by .ini.
QStringList PcToolListFaults() {
    const QString file = QFileInfo(projectFileState().ProjectPath).completeBaseName() + QStringLiteral(".ini");
    const auto& tbl = model().TblParam;
    const ParamIndexSnapshot index(tbl);
    const ProjectSettingsState& ps = projectSettings();
    QStringList out;
    // setpoints is true only for the edit list; each code is looked up by its group and number,
    // and a missing parameter or an UpperRegisterText reason ends that code's checks.
    const auto list = [&](const char* section, const std::vector<std::uint16_t>& codes, bool setpoints) {
        for (std::size_t i = 0; i < codes.size(); ++i) {
            const std::uint16_t a = codes[i];
            const auto at = [&](const QString& reason) {
                return QStringLiteral(u"Файл %1: [%2] %3 = \"%4\": %5")
                    .arg(file, QString::fromLatin1(section))
                    .arg(i)
                    .arg(a)
                    .arg(reason);
            };
            const int p = index.indexGrNum(prmCodeGroup(a), prmCodeNumber(a));
            if (p < 0) {
                out << at(QStringLiteral(u"нет параметра с этим адресом (группа %1, номер %2)")
                              .arg(prmCodeGroup(a))
                              .arg(prmCodeNumber(a)));
                continue;
            }
            if (const QString upper = UpperRegisterText(tbl, p); !upper.isEmpty()) {
                out << at(QStringLiteral(u"это ") + upper);
                continue;
            }
            const TParam& prm = tbl[std::size_t(p)];
            // The PC tool edits what the edit list names: a current value
            // there is nothing it can write.
            if (setpoints && !isUstKind(prm.Kind))
                out << at(QStringLiteral(u"%1 — не уставка (%2), а в список редактирования берутся уставки")
                              .arg(prm.Name, prm.Kind.trimmed()));
            // Not skipped after the setpoint fault above, so one code can yield two lines.
            if (const QString twice = RepeatedCodeText(codes, i, prm.Name); !twice.isEmpty()) out << at(twice);
        }
    };
    list("PrmVelmarCountEditPrm", ps.PrmVelmarEdit, true);
    list("PrmVelmarCountMonitorPrm", ps.PrmVelmarMonitor, false);
    return out;
}

}  // namespace movra
