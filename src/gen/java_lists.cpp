/*
 * Builds the lines of two Java classes of string constants from the project's parameters and the
 * 32-bit net table, and writes them as UTF-8 files in the project folder. javaText does the shared
 * part: a fixed preamble, two version constants and one line per qualifying parameter. It takes
 * the shape of each constant as a function, which netlistJavaText and keylistJavaText supply.
 * writeJava saves the result and then reports nets that are unnamed or repeated.
 */
#include "gen/java_lists.h"

#include <QSet>
#include "gen/build_output.h"

#include <functional>

#include "compiler/component_model.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "platform/cp1251.h"
#include "platform/dialogs.h"
#include "platform/text_file.h"

namespace movra {

namespace {

// Zero-pads to three digits, so 7 gives "007"; a longer number such as 1234 is kept whole.
QString three(int v) { return QString::number(v).rightJustified(3, QLatin1Char('0')); }

// One constant: group and number texts, the net, its mark and the full name.
using ConstantLine = std::function<QString(const QString& g, const QString& p, const QString& net)>;

JavaListText javaText(const QString& className, const ConstantLine& constant) {
    JavaListText t;
    const NetlistTables& nt = netlist();
    t.lines << QStringLiteral(u"//Файл автоматически сгенерирован в Мовра. Ручная коррекция приведет к ошибкам.") << QString()
            << QStringLiteral("package appZuro07.generalModes.constants;") << QString()
            << QStringLiteral("public abstract class ") + className << QStringLiteral("{");
    t.lines << QStringLiteral("    public static final int    LOGIC_VERSION").leftJustified(70) + QStringLiteral("      = ") +
                   QString::number(std::uint32_t(nt.VerNumber)) + QLatin1Char(';');
    t.lines << QStringLiteral("    public static final int    LOGIC_SUB_VERSION").leftJustified(70) + QStringLiteral("      = ") +
                   QString::number(std::uint32_t(nt.VerSubNumber)) + QLatin1Char(';');
    // Looked up once per parameter: sets, not a walk of every net and of
    // every name already written.
    QSet<QString> nets;
    // Only the 32-bit net table is consulted, whatever the project's address width.
    nets.reserve(qsizetype(nt.TblNetVar32.size()));
    for (const TNetVarAdr32& v : nt.TblNetVar32) nets.insert(v.NameNet);
    QSet<QString> used;
    // A parameter gets a line only when its format is not 0, its kind contains UST or TEK, its
    // component index is in range, and the net on that component's pin 1 is in the net table.
    for (const TParam& p : model().TblParam) {
        if (flgFormat(p.FLGPRM) == 0) continue;
        if (!p.Kind.contains(QLatin1String("UST")) && !p.Kind.contains(QLatin1String("TEK"))) continue;
        if (p.CompIndex < 0 || std::size_t(p.CompIndex) >= nt.TblOpisComponentAll.size()) continue;
        const QString net = nt.TblOpisComponentAll[std::size_t(p.CompIndex)].PinNet(1);
        if (!nets.contains(net)) continue;
        QString mark = QStringLiteral("//       ");
        // A net already used by an earlier parameter still gets its line, but it is marked and
        // recorded in repeated.
        if (used.contains(net)) {
            t.repeated << net;
            mark = QStringLiteral("//FIXME  ");
        }
        // The unnamed mark is set last, so a repeated unnamed net carries this mark but is listed
        // in both lists.
        if (net.contains(QLatin1String("NET0"))) {
            t.unnamed << net;
            mark = QStringLiteral("//TODO   ");
        }
        used.insert(net);
        t.lines << QStringLiteral("    ") + constant(three(p.IDGR), three(p.IDPRM), net) + mark + p.FullName;
    }
    t.lines << QStringLiteral("}");
    return t;
}

bool writeJava(const QString& fileName, const JavaListText& t) {
    // The lines as the Windows code page holds them, then UTF-8.
    QStringList lines;
    for (const QString& l : t.lines) lines << fromCp1251(toCp1251(l));
    QString error;
    const bool ok = writeBuildOutput(projectFolder() + QLatin1Char('/') + fileName, joinTextLines(lines, TextEncoding::Utf8), &error);
    // The warnings below are shown even when the write failed; only the write decides the result.
    if (!ok) dialogs().messageBox(error, QStringLiteral(u"Ошибка"), mb::IconError);
    if (!t.unnamed.isEmpty())
        dialogs().messageBox(QStringLiteral(u"Есть неименованные NET: ") + t.unnamed.join(QStringLiteral(", ")) +
                                 QStringLiteral(" !"),
                             QStringLiteral(u"Предупреждение"), mb::IconInformation);
    if (!t.repeated.isEmpty())
        dialogs().messageBox(QStringLiteral(u"Есть повтор именованых NET: ") + t.repeated.join(QStringLiteral(" ,")) +
                                 QStringLiteral(" !"),
                             QStringLiteral(u"Предупреждение"), mb::IconInformation);
    return ok;
}

}  // namespace

JavaListText netlistJavaText() {
    // The net name is padded to column 70, then the group and number follow as "GGG@PPP": group 1
    // and number 23 give "001@023".
    return javaText(QStringLiteral("Netlist"), [](const QString& g, const QString& p, const QString& net) {
        return (QStringLiteral("public static final String ") + net).leftJustified(70) + QStringLiteral("  = \"") + g +
               QLatin1Char('@') + p + QStringLiteral("\"; ");
    });
}

JavaListText keylistJavaText() {
    // The key _GGG_PPP is padded to column 35, then the net name follows as the value, and the
    // whole line is padded to 80.
    return javaText(QStringLiteral("Keylist"), [](const QString& g, const QString& p, const QString& net) {
        return ((QStringLiteral("public static final String _") + g + QLatin1Char('_') + p).leftJustified(35) +
                         QStringLiteral("  =  \"") + net + QStringLiteral("\";")).leftJustified(80);
    });
}

bool MakeNetlistJava() { return writeJava(QStringLiteral("Netlist.java"), netlistJavaText()); }
bool MakeKeylistJava() { return writeJava(QStringLiteral("Keylist.java"), keylistJavaText()); }

}  // namespace movra
