/*
 * Reads a text report of library components and writes one C header template per component into a
 * LIB_H folder beside the report. readLibReport walks the report into components, each with its
 * pins, which readPin builds and names. libTemplateLines turns a component into a fixed
 * four-section template text. CreateLibTemplates both writes that text and uses it to recognise
 * earlier templates in the folder before clearing it. Report faults stop the run before any file
 * is removed or written.
 */
#include "gen/lib_templates.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include "core/project_file.h"
#include "core/project_model.h"
#include "gen/journal_headers.h"
#include "platform/delphi_numerics.h"
#include "platform/dialogs.h"
#include "platform/file_access.h"
#include "platform/text_file.h"

namespace movra {

namespace {

// Returns the text after the first colon, trimmed: "Number of Pins: 3" gives "3", and a line
// without a colon gives an empty string.
QString valueOf(const QString& line) {
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : line.mid(colon + 1).trimmed();
}

const QString kStars = QStringLiteral("//") + QString(56, QLatin1Char('*'));

// Splitting on single blanks keeps empty fields, so runs of blanks shift the field positions.
// Field 4 is the pin name; when it is absent or empty, "Arg_" plus field 1 takes its place.
LibPin readPin(const QString& line, int j, int count, const LibComponent& c, const std::vector<LibPin>& before) {
    LibPin pin;
    const QStringList f = line.split(QLatin1Char(' '));
    pin.name = f.size() > 4 ? f[4] : QString();
    if (pin.name.isEmpty()) pin.name = QStringLiteral("Arg_") + (f.size() > 1 ? f[1] : QString());
    // A line containing Input is an input even if it also contains Output; a line with neither is
    // passive.
    const bool output = !line.contains(QLatin1String("Input")) && line.contains(QLatin1String("Output"));
    QString t = QString(8, QLatin1Char(' ')) + QStringLiteral("S16_PIN_TYPE | ");
    if (line.contains(QLatin1String("Input"))) t += QStringLiteral("INPUT_PIN_MODE");
    else if (output) t += QStringLiteral("OUTPUT_PIN_MODE");
    else t += QStringLiteral("PASSIVE_PIN_MODE");
    // The Output test here ignores Input, so any line mentioning Output marks a PERIF_1 pin as
    // independent.
    if (c.prefix == QLatin1String("UST") || (j == 1 && c.ident == QLatin1String("CONST")) ||
        (line.contains(QLatin1String("Output")) && c.ident == QLatin1String("PERIF_1")))
        t += QStringLiteral(" | INDEPEND_FLAG");
    // j counts from 1, so every pin line but the last ends in a comma inside the C initialiser.
    if (j < count) t += QLatin1Char(',');
    pin.typeLine = t;
    const QString base = ToCIdent(pin.name);
    QString name = base;
    // Clashes are checked case-insensitively, and only against earlier pins: names A and a give A
    // and a_1, and a third A gives A_2.
    for (int k = 1;; ++k) {
        bool taken = false;
        for (const LibPin& p : before)
            if (p.cName.compare(name, Qt::CaseInsensitive) == 0) taken = true;
        if (!taken) break;
        name = base + QLatin1Char('_') + QString::number(k);
    }
    pin.cName = name;
    return pin;
}

}  // namespace

QString ToCIdent(const QString& text) {
    QString s = text;
    for (QChar& c : s) {
        const char16_t u = c.unicode();
        // Only ASCII letters, digits and underscore survive, and each other UTF-16 unit becomes
        // one underscore. So "3-phase" turns into "3_phase", and then, because of its leading
        // digit, into "_3_phase".
        if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_'))
            c = QLatin1Char('_');
    }
    if (s.isEmpty() || (s[0] >= QLatin1Char('0') && s[0] <= QLatin1Char('9'))) s.prepend(QLatin1Char('_'));
    return s;
}

std::vector<LibComponent> readLibReport(const QStringList& raw, QStringList* faults) {
    QStringList lines = raw;
    // Tabs become blanks first, so readPin's split on blanks also separates tab-delimited fields.
    for (QString& l : lines) l.replace(QLatin1Char('\t'), QLatin1Char(' '));
    std::vector<LibComponent> out;
    // Declared outside the loop, so a component with no RefDes Prefix line of its own keeps the
    // prefix of the one before it.
    QString prefix;
    const qsizetype n = lines.size();
    auto fault = [&](qsizetype line, const QString& what) {
        if (faults) *faults << QStringLiteral(u"строка %1: %2").arg(line + 1).arg(what);
    };
    qsizetype i = 0;
    while (i < n) {
        if (!lines[i].contains(QLatin1String("Component Name:"))) {
            ++i;
            continue;
        }
        LibComponent c;
        c.name = valueOf(lines[i]);
        c.ident = ToCIdent(c.name);
        int count = 0;
        QStringList pinLines;
        qsizetype j = i + 1;
        // Scans from the component line until its pin header; if none follows, j reaches the end
        // and the outer loop stops.
        for (; j < n; ++j) {
            const QString& l = lines[j];
            if (l.contains(QLatin1String("RefDes Prefix:"))) {
                prefix = valueOf(l);
            } else if (l.contains(QLatin1String("Number of Pins:"))) {
                std::int32_t v = 0;
                // A count that is not a number, or is negative, records a fault and ends this
                // component with no pins.
                if (!TryStrToInt(valueOf(l), v) || v < 0) {
                    // A component without its pins is no template: said, never made empty.
                    fault(j, QStringLiteral(u"компонент %1: число выводов «%2» не годится").arg(c.name, valueOf(l)));
                    break;
                }
                count = v;
            } else if (l.contains(QLatin1String("Pin Name"))) {
                if (count > 0) {
                    // Takes up to count lines right after the header as pin lines; a report that
                    // ends early is a fault.
                    for (int t = 1; t <= count && j + 1 < n; ++t) pinLines << lines[++j];
                    if (pinLines.size() < count)
                        fault(j, QStringLiteral(u"компонент %1: выводов обещано %2, в отчете %3")
                                     .arg(c.name)
                                     .arg(count)
                                     .arg(pinLines.size()));
                }
                break;
            }
        }
        c.prefix = prefix;
        for (qsizetype k = 0; k < pinLines.size(); ++k)
            c.pins.push_back(readPin(pinLines[k], int(k) + 1, int(pinLines.size()), c, c.pins));
        // The component is kept even after a fault; the caller drops the whole result when faults
        // is non-empty.
        out.push_back(std::move(c));
        i = j + 1;
    }
    return out;
}

QStringList libTemplateLines(const LibComponent& c, bool adr32) {
    const QString& n = c.ident;
    const QString f = QStringLiteral("Func") + n + QStringLiteral("_1");
    const QString t = QStringLiteral("TblFunc") + n + QStringLiteral("_1");
    const QString s = QStringLiteral("Func") + n + QStringLiteral("_type");
    const QString w = adr32 ? QStringLiteral("u32") : QStringLiteral("u16");
    QStringList out;
    // Writes four sections, each under its own #ifdef and closed by a star line: the pin-pointer
    // struct with a function returning the address of Pnt_End, the pin-type table, the
    // OpisFuncBlock descriptor, and the function-pointer entry. For ident AND2 the names are
    // FuncAND2_1, TblFuncAND2_1 and FuncAND2_type.
    out << QStringLiteral("#ifdef    GET_FUNC_CODE") << QStringLiteral("typedef struct{")
        << QStringLiteral("    ") + w + QStringLiteral("  Pnt_Nfunc;") << QStringLiteral("    //") + w + QStringLiteral("  Pnt_State;")
        << QStringLiteral("    //") + w + QStringLiteral("  Pnt_nvState;");
    for (std::size_t j = 0; j < c.pins.size(); ++j)
        out << (QStringLiteral("    ") + w + QStringLiteral("  Pnt_") + c.pins[j].cName + QLatin1Char(';')).leftJustified(40) +
                   QStringLiteral("   //") + QString::number(j + 1) + QStringLiteral("  ") + c.pins[j].name;
    out << QStringLiteral("    ") + w + QStringLiteral("  Pnt_End;") << QLatin1Char('}') + s + QLatin1Char(';') << kStars;
    out << w + QStringLiteral(" *") + f + QLatin1Char('(') + s + QStringLiteral(" *progPnt, u32 ramPnt)") << QStringLiteral("{")
        << QStringLiteral("    return &progPnt->Pnt_End;") << QStringLiteral("};") << QStringLiteral("#endif") << kStars;
    out << QStringLiteral("#ifdef    GET_FUNC_TABL_OPIS")
        << QStringLiteral("const char ") + t + QLatin1Char('[') + QString::number(c.pins.size()) + QStringLiteral("]={");
    for (std::size_t j = 0; j < c.pins.size(); ++j)
        out << c.pins[j].typeLine.leftJustified(40) + QStringLiteral("   //") + QString::number(j + 1) + QStringLiteral("  ") +
                   c.pins[j].name;
    out << QStringLiteral("};") << QStringLiteral("#endif") << kStars;
    out << QStringLiteral("#ifdef    GET_FUNC_OPIS")
        << QStringLiteral("//SymbolName,  Prefix,  typePin, FuncPnt, SizeOfState, SizeOfNvState, ExeLogicBlock")
        << QStringLiteral("OpisFuncBlock(\"") + cStringText(c.name) + QStringLiteral("\", \"") + cStringText(c.prefix) +
               QStringLiteral("\", ") + t + QStringLiteral(", ") + f + QStringLiteral(", sizeof(") + t +
               QStringLiteral("), 0, 0, 1),")
        << QStringLiteral("#endif") << kStars;
    out << QStringLiteral("#ifdef    GET_FUNC_PNT") << QStringLiteral("    (pFuncMicro_type)") + f + QLatin1Char(',')
        << QStringLiteral("#endif") << kStars;
    return out;
}

void CreateLibTemplates(const QString& reportPath) {
    if (!QFileInfo::exists(reportPath)) {
        dialogs().messageBox(QStringLiteral(u"Файл:") + reportPath + QStringLiteral(u" не найден"), mainCaption(),
                             mb::IconError);
        return;
    }
    QStringList lines;
    QString error;
    if (!readTextLines(reportPath, lines, &error)) {
        dialogs().messageBox(error, mainCaption(), mb::IconError);
        return;
    }
    // The templates go into the report's folder's own LIB_H: a link there
    // (even to a folder) would put them, and the removal of old ones, into
    // another folder.
    QDir dir(QFileInfo(reportPath).absolutePath() + QStringLiteral("/LIB_H"));
    // Parsing comes after the folder is made, and report faults stop the run before any header is
    // removed or written.
    if (!makeUserFolder(dir.path(), &error)) {
        dialogs().messageBox(QStringLiteral(u"Шаблоны не созданы. ") + error, mainCaption(), mb::IconError);
        return;
    }

    QStringList faults;
    const std::vector<LibComponent> comps = readLibReport(lines, &faults);
    if (!faults.isEmpty()) {
        dialogs().messageBox(QStringLiteral(u"Шаблоны не созданы: отчет %1 поврежден\n").arg(reportPath) +
                                 faults.join(u'\n'),
                             mainCaption(), mb::IconError);
        return;
    }
    const bool adr32 = model().ProjectNastr.CodAdrShbln != 0;

    // Templates of an earlier run go; a header this run would not write
    // word for word (edited by hand, or not a template) goes only when the
    // user says so, and "Нет" keeps it beside the new ones.
    QSet<QByteArray> ours;
    // Holds the exact bytes of this run's templates; a header in the folder that equals one of
    // them counts as an earlier template.
    for (const LibComponent& c : comps) ours.insert(joinTextLines(libTemplateLines(c, adr32)));
    QStringList headers, foreign;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (!name.endsWith(QLatin1String(".h")) && !name.endsWith(QLatin1String(".H"))) continue;
        headers << name;
        QByteArray bytes;
        // An unreadable header counts as foreign too, so it is removed only on a Yes.
        if (!readFileBytes(dir.filePath(name), bytes) || !ours.contains(bytes)) foreign << name;
    }
    bool removeAll = true;
    if (!foreign.isEmpty()) {
        const int answer = dialogs().messageBox(
            QStringLiteral(u"В папке %1 есть файлы .h, которые эта команда сейчас не создала бы (изменены вручную "
                           u"или не шаблоны): %2.\nУдалить их вместе со старыми шаблонами?")
                .arg(dir.absolutePath(), foreign.join(QStringLiteral(", "))),
            mainCaption(), mb::YesNoCancel | mb::IconQuestion | mb::DefButton2);
        // Cancel leaves the folder as it is; No removes only the headers that match a template of
        // this run.
        if (answer == id::Cancel) return;
        removeAll = answer == id::Yes;
    }
    QStringList kept;
    for (const QString& name : headers)
        if ((removeAll || !foreign.contains(name)) && !removeUserFile(dir.filePath(name), &error)) kept << error;

    QStringList failed;
    for (const LibComponent& c : comps) {
        // Components with the same ident get ident.h, then ident_1.h and so on up to ident_99.h;
        // when all of these are taken, the path is counted as failed.
        QString path = dir.filePath(c.ident + QStringLiteral(".h"));
        // A name is free only when nothing stands there, a dangling link included.
        for (int k = 1; k <= 99 && pathKind(path) != PathKind::Absent; ++k)
            path = dir.filePath(c.ident + QLatin1Char('_') + QString::number(k) + QStringLiteral(".h"));
        // The loop ends at k = 99 without testing the last name it set, so that name is tested
        // here.
        if (pathKind(path) != PathKind::Absent || !writeTextLines(path, libTemplateLines(c, adr32))) failed << path;
    }
    // Failed files and removal errors share one error box; success is shown only when both lists
    // are empty.
    if (!failed.isEmpty() || !kept.isEmpty()) {
        QString text;
        if (!failed.isEmpty())
            text = QStringLiteral(u"Не созданы файлы (%1 из %2):\n").arg(failed.size()).arg(comps.size()) + failed.join(u'\n');
        if (!kept.isEmpty()) text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + kept.join(u'\n');
        dialogs().messageBox(text, mainCaption(), mb::IconError);
        return;
    }
    dialogs().messageBox(QStringLiteral(u"Файлы успешно созданы"), mainCaption(), mb::Ok);
}

void N39Click() {
    const QString path =
        dialogs().openFileName(QStringLiteral(u"Открыть"), projectFolder(), QStringLiteral(u"Файл Lib (*.txt)|*.txt"));
    // An empty path, from a cancelled dialog, does nothing.
    if (!path.isEmpty()) CreateLibTemplates(path);
}

}  // namespace movra
