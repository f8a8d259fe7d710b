#include "pipeline/build_command.h"
#include "online/quick_graph_data.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "compiler/component_model.h"
#include "eco/eco_line.h"
#include "compiler/derived_tables.h"
#include "compiler/func_order.h"
#include "compiler/net_compiler.h"
#include "compiler/netlist_reader.h"
#include "compiler/netlist_events.h"
#include "compiler/netlist_trends.h"
#include "compiler/plugin_loader.h"
#include "compiler/ram_var_name.h"
#include "console/console_build_steps.h"
#include "console/console_ini.h"
#include "console/console_scada_access.h"
#include "console/pult_tree.h"
#include "consoleimage/pult_lang_sections.h"
#include "consoleimage/pult_stream.h"
#include "consoleimage/spo_data.h"
#include "consoleimage/spo_refs.h"
#include "core/build_stamp.h"
#include "core/close_checks.h"
#include "core/project_file.h"
#include "core/main_state.h"
#include "core/project_model.h"
#include "core/project_settings.h"
#include "core/shell_services.h"
#include "gen/build_output.h"
#include "eco/eco_file.h"
#include "pipeline/generation_pass.h"
#include "pipeline/stale_outputs.h"
#include "gen/plugin_project.h"
#include "gen/journal_headers.h"
#include "gen/mem_image.h"
#include "lang/code_page_check.h"
#include "lang/lang_build_steps.h"
#include "lang/lang_project.h"
#include "office/message_workbook.h"
#include "params/base_id.h"
#include "platform/file_access.h"
#include "platform/dialogs.h"
#include "platform/ini_keep.h"
#include "platform/main_sink.h"
#include "platform/strict_field.h"
#include "platform/sync.h"
#include "platform/text_file.h"

namespace movra {

namespace {

constexpr LogColor Black = 0xFF000000;
const QString LF_CR = QStringLiteral("\n\r");

void enable(const QStringList& commands, bool on) {
    const BuildUiHooks& h = buildUiHooks();
    if (!h.enableCommand) return;
    for (const QString& c : commands) h.enableCommand(c, on);
}

void show(const QString& command, bool visible) {
    if (buildUiHooks().showCommand) buildUiHooks().showCommand(command, visible);
}

// "Message": a box titled with the main window's caption, error icon.
void message(const QString& text) { dialogs().messageBox(text, projectCaption(), mb::IconError); }

bool spoEnabled() {
    const TProjectNastr& n = model().ProjectNastr;
    return (n.VerForZuro07 && n.YesSPO_Zuro07) || (!n.VerForZuro07 && n.YesVelmar);
}

// The ten debugging buttons of the tool bar.
const QStringList& debugButtons() {
    static const QStringList list = {cmd::Functions, cmd::Watch,       cmd::WatchState,     cmd::Graphs,
                                     cmd::Check0x05, cmd::Setpoints,   cmd::QuickGraphs,    cmd::GraphsFileFunc,
                                     cmd::UserFunc1, cmd::UserFunc2};
    return list;
}

// Every ending of the build clears BuildBusy and hides the progress panel.
class BusyScope {
public:
    BusyScope() {
        mainState().BuildBusy = 1;
    }
    ~BusyScope() {
        mainState().BuildBusy = 0;
        mainSink().setProgressVisible(false);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

// The special parameters as the project held them before a build. The build
// sets every pointer to none before reading the netlist's, and a build that
// fails part way (a pointer naming no parameter, a number line of the ECO
// file the schematic did not take in) would leave those it had not read, or
// refused, as none: the special-parameters window would show «12771» where
// the project and its ECO file point at a parameter. A failed build writes no
// file; it leaves the pointers as it found them too.
class SpecialParamsKept {
public:
    SpecialParamsKept() : u07_(model().SpezPrmU07), rv57_(model().SpezPrmRV57) {}
    ~SpecialParamsKept() {
        if (kept_) return;
        model().SpezPrmU07 = u07_;
        model().SpezPrmRV57 = rv57_;
    }
    void keep() { kept_ = true; }
    SpecialParamsKept(const SpecialParamsKept&) = delete;
    SpecialParamsKept& operator=(const SpecialParamsKept&) = delete;

private:
    TSpezPrmU07 u07_;
    TSpezPrmRV57 rv57_;
    bool kept_ = false;
};

// The pause before the plug-in is initialised (the drive's tool chain expects
// it). On the application's thread it waits in a local event loop, so the
// window keeps painting and its clock keeps going, and the progress panel
// counts the wait; commands that must not run during a build are refused
// meanwhile because BuildBusy is set. Without an application, or on another
// thread, it sleeps.
void initPause(int ms) {
    if (ms <= 0) return;
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        movra::clock().sleepFor(Millis(ms));
        return;
    }
    const QString text = QStringLiteral(u"Пауза перед инициализацией прошивки");
    QEventLoop loop;
    QElapsedTimer elapsed;
    QTimer done;
    done.setSingleShot(true);
    done.setTimerType(Qt::PreciseTimer);
    QObject::connect(&done, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer tick;
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        mainSink().showProgress(text, static_cast<int>(std::min<qint64>(elapsed.elapsed(), ms)), ms);
    });
    mainSink().showProgress(text, 0, ms);
    elapsed.start();
    done.start(ms);
    tick.start();
    loop.exec();
    tick.stop();
    mainSink().showProgress(text, ms, ms);
}

// Member lines and their roles. Extensions are compared exactly.
int firstMemberWithExt(const QStringList& list, std::initializer_list<const char*> exts) {
    for (int i = 0; i < list.size(); ++i) {
        const QString ext = fileExt(list.at(i));
        for (const char* e : exts)
            if (ext == QLatin1StringView(e)) return i;
    }
    return -1;
}

void resetProjectNoCheck(bool newProject);

// Language files the project lists that could not be read (each refusal was
// shown): the build stops rather than make images without those languages.
// The last assembly stopped at the project's language files.
bool& langFilesRefused() {
    static bool refused = false;
    return refused;
}

bool refuseUnreadLanguages(const QStringList& names) {
    MainSink& sink = mainSink();
    sink.showLogPanel();
    sink.addLogLine(QStringLiteral(u"Языковые файлы проекта не прочитаны: ") + names.join(QStringLiteral(", ")) +
                        QStringLiteral(u". Исправьте или замените их (\"Создание языкового файла\" открывается и "
                                       u"без собранного проекта) и соберите проект снова."),
                    LogBlack);
    return false;
}

// «Нет» at the build's setpoint-tree question: the build's log says the
// edits were replaced once it reads the schematic.
static bool& treeEditsDeclined() {
    static bool declined = false;
    return declined;
}

// The section comments the writer puts above a component's lines
// (";  UST8 -----") whose every line `drop` (numbers from 1, sorted) leaves
// out: written again, the file would name a section with nothing in it.
std::vector<int> emptiedSections(const QStringList& lines, const std::vector<int>& drop) {
    static const QRegularExpression section(QStringLiteral("^;  (\\S+ )?-{3,}\\s*$"));
    const auto dropped = [&](qsizetype k) { return std::binary_search(drop.begin(), drop.end(), int(k) + 1); };
    std::vector<int> out;
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const QRegularExpressionMatch head = section.match(lines.at(k));
        if (!head.hasMatch() || head.capturedLength(1) == 0 || dropped(k)) continue;
        bool left = false, gone = false;
        for (qsizetype j = k + 1; j < lines.size() && !left; ++j) {
            if (section.match(lines.at(j)).hasMatch() || parseEcoMark(lines.at(j)).kind == EcoMark::Kind::End) break;
            if (lines.at(j).trimmed().isEmpty()) continue;
            if (dropped(j)) gone = true;
            else left = true;
        }
        if (gone && !left) out.push_back(int(k) + 1);
    }
    return out;
}

// Offers to write the ECO file again without the lines `drop` (numbers
// from 1, sorted), every other line kept as it stands: the question lists
// them, each with what is true of it (`marks`), says why (`why`) and what
// stays (`stays`); "Отмена" is the default. True when it was written.
// `beforeWriting`, when given, is asked after "OK": false writes nothing.
bool offerEcoWithout(const QStringList& lines, const QString& path, const std::vector<int>& drop,
                     const std::map<int, QString>& marks, const QString& why, const QString& stays,
                     const std::map<int, QString>& rewrites = {}, const std::function<bool()>& beforeWriting = {}) {
    const QString name = QFileInfo(path).fileName();
    // Of a long list, the first twenty lines are shown, and every line whose
    // mark is not the one most lines carry, wherever it stands: what is
    // said of few lines is what the user must not miss.
    std::map<QString, int> markCount;
    for (const auto& [n, mark] : marks) ++markCount[mark];
    QString common;
    for (const auto& [mark, count] : markCount)
        if (common.isEmpty() || count > markCount[common]) common = mark;
    // The box must fit the screen whatever the file holds: it shows at most
    // kOfferShown of the lines (the program's records «;#» and comments go
    // with their commands and are not shown), notable ones first; with any
    // left out, every line is in the build log before the question.
    constexpr std::size_t kOfferShown = 10;
    const auto isCommand = [&](int n) { return parseEcoLine(lines.value(n - 1)).kind != EcoLine::Kind::Blank; };
    std::size_t room = kOfferShown;
    for (int n : drop)
        if (const auto mark = marks.find(n); isCommand(n) && mark != marks.end() && mark->second != common && room > 0)
            --room;
    QStringList listed, notables, all;
    std::size_t shown = 0, hidden = 0, budget = kOfferShown;
    for (int n : drop) {
        const auto mark = marks.find(n);
        const bool notable = mark != marks.end() && mark->second != common;
        const QString line = QStringLiteral(u"строка %1: %2%3")
                                 .arg(n)
                                 .arg(lines.value(n - 1).trimmed(),
                                      mark == marks.end() ? QString() : QStringLiteral(u" (%1)").arg(mark->second));
        all << line;
        if (notable) notables << line;
        if (!isCommand(n)) continue;
        if ((!notable && room == 0) || budget == 0) {
            ++hidden;
            continue;
        }
        if (!notable) --room;
        --budget;
        ++shown;
        listed << line;
    }
    if (hidden > 0) listed << QStringLiteral(u"… и еще %1 (все перечислены в журнале сборки)").arg(hidden);
    // A kept line whose component the schematic has renamed is written
    // under its name now: the schematic applies lines by name.
    QStringList renamed, renamedShown;
    for (const auto& [n, text] : rewrites) {
        renamed << QStringLiteral(u"строка %1: %2 → %3").arg(n).arg(lines.value(n - 1).trimmed(), text.trimmed());
        if (isCommand(n)) renamedShown << renamed.last();
    }
    // Only records and comments rewritten: those are what the box shows.
    if (renamedShown.isEmpty()) renamedShown = renamed;
    constexpr qsizetype kRenamedShown = 5;
    if (renamedShown.size() > kRenamedShown) {
        const qsizetype more = renamedShown.size() - kRenamedShown;
        renamedShown = renamedShown.mid(0, kRenamedShown);
        renamedShown << QStringLiteral(u"… и еще %1 (все перечислены в журнале сборки)").arg(more);
        hidden += std::size_t(more);
    }
    if (hidden > 0) {
        for (const QString& line : all) mainSink().addLogLine(QStringLiteral(u"ECO файл %1: строка, которую запись заново уберет: %2").arg(name, line), LogBlack);
        for (const QString& line : renamed) mainSink().addLogLine(QStringLiteral(u"ECO файл %1: строка, которая будет записана с нынешним именем и ID компонента: %2").arg(name, line), LogBlack);
    }
    const QString renamedText =
        renamed.isEmpty() ? QString()
                          : QStringLiteral(u"\n\nЭти из остающихся строк будут записаны под тем именем и с тем ID, "
                                           u"которые их компонент носит в схеме теперь (схема переименовала его или "
                                           u"приняла изменение его ID из этого файла; компонент без ID узнан по "
                                           u"описанию и номерам):\n%1")
                                .arg(renamedShown.join(QLatin1Char('\n')));
    // The count is of the file's changes: the program's own records (";# id",
    // ";# was") that go with them are counted apart.
    qsizetype commands = 0;
    for (int n : drop)
        if (parseEcoLine(lines.value(n - 1)).kind != EcoLine::Kind::Blank) ++commands;
    const QString count = commands == qsizetype(drop.size())
                              ? QString::number(commands)
                              : QStringLiteral(u"%1, и записи программы «;#» к ним: %2")
                                    .arg(commands)
                                    .arg(qsizetype(drop.size()) - commands);
    const int answer = dialogs().messageBox(
        QStringLiteral(u"ECO файл %1: %2 (%3):\n%4%6\n\nЗаписать ECO файл заново без них? Остальные строки останутся %7%5.")
            .arg(name, why, count, listed.join(QLatin1Char('\n')), stays, renamedText,
                 renamed.isEmpty() ? QStringLiteral(u"как есть") : QStringLiteral(u"(названные выше — с нынешним именем и ID компонента)")),
        projectCaption(), mb::OkCancel | mb::IconQuestion | mb::DefButton2);
    if (answer != id::Ok) return false;
    if (beforeWriting && !beforeWriting()) return false;
    QStringList kept;
    const std::vector<int> emptied = emptiedSections(lines, drop);
    for (qsizetype k = 0; k < lines.size(); ++k)
        if (!std::binary_search(drop.begin(), drop.end(), int(k) + 1) &&
            !std::binary_search(emptied.begin(), emptied.end(), int(k) + 1))
            kept << (rewrites.count(int(k) + 1) ? rewrites.at(int(k) + 1) : lines.at(k));
    QString error;
    if (!writeTextLines(path, kept, &error)) {
        message(QStringLiteral(u"ECO файл %1 не записан: %2").arg(name, error));
        return false;
    }
    mainSink().addLogLine(QStringLiteral(u"ECO файл %1 записан заново без %2 строк (%3).").arg(name).arg(drop.size()).arg(why),
                          LogBlack);
    for (const QString& line : notables) mainSink().addLogLine(QStringLiteral(u"ECO файл %1: без %2").arg(name, line), LogBlack);
    for (const QString& line : renamed)
        mainSink().addLogLine(QStringLiteral(u"ECO файл %1: с нынешним именем и ID компонента %2").arg(name, line), LogBlack);
    return true;
}

// Where the netlist no longer has what some lines name, or holds other
// values than the file recorded: the offer to write the file again without
// those lines, each said for what it is.
bool offerEcoWithoutNotApplying(const QStringList& lines, const QString& path, const EcoCheck& check,
                                const std::vector<int>& drop) {
    // Half of a reorder written alone would clash in the next build and
    // lose the user's order: no such file is offered.
    if (const QString clash = ecoBlockNumbersCollideWithout(check, drop); !clash.isEmpty()) {
        const QString name = QFileInfo(path).fileName();
        message(QStringLiteral(u"ECO файл %1: записать его заново без строк, которые не применимы к схеме, нельзя: "
                               u"остальные строки порядка функций остались бы без них, и %2 — порядок функций был бы "
                               u"потерян, а сборка отказала бы снова. Внесите порядок функций в схему или задайте его "
                               u"в программе заново.")
                    .arg(name, clash));
        return false;
    }
    const auto among = [](const std::vector<int>& v, int n) { return std::find(v.begin(), v.end(), n) != v.end(); };
    std::map<int, QString> marks;
    bool gone = false, changed = false, asRecorded = false, several = false;
    for (const EcoResolved& r : check.lines) {
        if (!std::binary_search(drop.begin(), drop.end(), r.number) || r.line.kind == EcoLine::Kind::Blank) continue;
        if (among(check.asRecorded, r.number)) {
            marks[r.number] = r.line.kind == EcoLine::Kind::Rename
                                  ? QStringLiteral(u"в схеме прежнее имя, как при записи файла: схема это переименование "
                                                   u"не приняла или вернула имя")
                                  : QStringLiteral(u"в схеме прежнее значение, как при записи файла: схема эту строку не "
                                                   u"приняла или вернула значение");
            asRecorded = true;
        } else if (among(check.superseded, r.number)) {
            marks[r.number] = QStringLiteral(u"в схеме значение изменено после записи файла");
            changed = true;
        } else if (r.line.kind == EcoLine::Kind::Attribute && r.holdersUnproven) {
            // The schematic holds its ID, or the one the file gives, but not
            // on a component the file's records prove to be its.
            marks[r.number] = QStringLiteral(u"в схеме есть компоненты с ее ID или с ID, который дает файл (%1), но тот "
                                             u"ли это компонент, не доказать (названы в журнале сборки)")
                                  .arg(r.idHolders.size());
            several = true;
        } else if (r.line.kind == EcoLine::Kind::Attribute && r.journalNetUnproven && r.idHolders.size() == 1) {
            // The one journal of its description is another one, on another
            // net: the net's name alone does not make it the one.
            marks[r.number] = QStringLiteral(u"в схеме с ее описанием один журнал, %1, но тот ли это журнал, не "
                                             u"доказать (назван в журнале сборки)")
                                  .arg(netlistCompName(r.idHolders.front()));
            several = true;
        } else if (r.line.kind == EcoLine::Kind::Attribute && !r.idHolders.empty()) {
            // The schematic holds it, but not as one component: nothing says which.
            marks[r.number] = QStringLiteral(u"в схеме несколько компонентов (%1), к которым она может относиться, и "
                                             u"какой из них имелся в виду, не узнать (названы в журнале сборки)")
                                  .arg(r.idHolders.size());
            several = true;
        } else {
            gone = true;
        }
    }
    QStringList why;
    if (gone) why << QStringLiteral(u"схема больше не содержит того, что называют строки");
    if (several) why << QStringLiteral(u"к какому компоненту схемы относятся строки, не узнать");
    if (changed) why << QStringLiteral(u"схема изменила значения, которые задают строки, после того как файл был записан");
    if (asRecorded)
        why << QStringLiteral(u"схема держит значения (или имена), которые строки заменяли при записи файла, хотя "
                              u"приняла другие строки этого файла");
    QString stays = changed || asRecorded
                        ? QStringLiteral(u"; изменения этих строк будут потеряны, а значения схемы останутся")
                        : QStringLiteral(u"; изменения этих строк будут потеряны");
    // A renaming that stays and that the build follows by its record to a
    // name the schematic gave: what it will do is said, since nothing in the
    // file tells whether the schematic took it in before renaming.
    for (const EcoResolved& r : check.lines)
        if (r.line.kind == EcoLine::Kind::Rename && r.whole && r.comp >= 0 && !r.followed.isEmpty() && !r.taken &&
            !std::binary_search(drop.begin(), drop.end(), r.number))
            stays += QStringLiteral(u"; строка %1 «%2» останется, и сборка применит ее к компоненту, который схема "
                                    u"после записи файла назвала %3 (%5): он будет переименован в %4 — если "
                                    u"схема приняла это переименование и затем сама переименовала компонент, удалите "
                                    u"переименования из ECO файла, чтобы имя схемы осталось")
                         .arg(r.number)
                         .arg(r.line.text, r.followed, r.finalName, ecoFollowedBy(r));
    return offerEcoWithout(lines, path, drop, marks, why.join(QStringLiteral("; ")), stays);
}

// Where a refusal advises excluding the ECO file: where that is done in the
// program, so the way it advises is there to take.
QString ecoExclusionHow(const QString& refusal) {
    if (!refusal.contains(QStringLiteral(u"сключите"))) return {};
    return QStringLiteral(u"\n\nИсключить ECO файл из проекта: Проект → «Просмотреть проект», строка *.eco, клавиша "
                          u"Delete (файл останется на диске как есть).");
}

// Where a build's offer to write the ECO file again was declined: how to
// have it again (movra-build takes "Отмена", the default, for every question).
QString ecoRewriteHow(const QString& without) {
    return QStringLiteral(u"\nЗаписать ECO файл заново без %1: соберите проект снова в окне программы (Проект → "
                          u"«Собрать все», Ctrl+R) и ответьте «OK» на вопрос сборки.")
        .arg(without);
}

// A line whose candidates are several because the netlist itself holds
// two groups (or two menu groups) with one NUM: a netlist the build refuses
// on its own, whatever the file. Said first, as the netlist's fault, with
// the lines it leaves undecided: offering to drop them would lose the
// user's edits for nothing, since the build stops at the NUMs next, and
// once the NUMs differ the record names one group again. Empty: none such.
// (Two such groups the file's lines do not number refuse the same way.)
QString ecoSeveralByDuplicateNum(const EcoCheck& check, const QString& path) {
    const auto& comps = netlist().TblOpisComponentAll;
    const auto numOf = [&](int ci) -> std::optional<int> {
        if (ci < 0 || std::size_t(ci) >= comps.size()) return std::nullopt;
        const std::uint8_t k = comps[std::size_t(ci)].KindComp;
        if (k != kind::Group && k != kind::MenuGroup) return std::nullopt;
        QString v;
        if (!netlistAttrLine(netlistCompAttrs(ci), QStringLiteral("NUM"), v)) return std::nullopt;
        std::int64_t n = 0;
        if (parseField(v, kFieldU16, n) != FieldFault::None) return std::nullopt;
        return std::optional<int>(int(n));
    };
    QStringList pairs, undecided;
    for (const EcoResolved& r : check.lines) {
        if (r.line.kind != EcoLine::Kind::Attribute || r.comp >= 0 || r.idHolders.size() < 2) continue;
        bool tied = false;
        for (std::size_t a = 0; a < r.idHolders.size(); ++a)
            for (std::size_t b = a + 1; b < r.idHolders.size(); ++b) {
                const int ca = r.idHolders[a], cb = r.idHolders[b];
                const std::optional<int> na = numOf(ca), nb = numOf(cb);
                if (!na || !nb || *na != *nb || comps[std::size_t(ca)].KindComp != comps[std::size_t(cb)].KindComp) continue;
                tied = true;
                const QString pair = QStringLiteral(u"Группы %1 и %2 имеют одинаковый порядковый номер NUM = %3 (в схеме): "
                                                    u"их порядок в дереве уставок не определен.")
                                         .arg(netlistCompName(ca), netlistCompName(cb))
                                         .arg(*na);
                if (!pairs.contains(pair)) pairs << pair;
            }
        if (!tied) continue;
        QString record;
        for (const auto& [attr, value] : r.recordedIdentity)
            record += QStringLiteral(u"%1%2 «%3»")
                          .arg(record.isEmpty() ? QString() : QStringLiteral(u", "),
                               attr == QLatin1String("VALUE") ? QStringLiteral(u"описание") : attr, value);
        undecided << QStringLiteral(u"строка %1: %2%3")
                         .arg(r.number)
                         .arg(r.line.text.trimmed(),
                              record.isEmpty() ? QString() : QStringLiteral(u" (записана для группы: %1)").arg(record));
    }
    // Two groups with one NUM that no line of the file gives another NUM:
    // refused whatever the file's other lines are, so none of them is
    // offered for dropping before it.
    if (pairs.isEmpty()) {
        const auto numberedByFile = [&](int ci) {
            for (const EcoResolved& r : check.lines)
                if (r.line.kind == EcoLine::Kind::Attribute && r.line.fields.size() > 1 &&
                    r.line.fields[1].compare(QLatin1String("NUM"), Qt::CaseInsensitive) == 0 &&
                    (r.comp == ci || std::find(r.idHolders.begin(), r.idHolders.end(), ci) != r.idHolders.end()))
                    return true;
            return false;
        };
        for (std::size_t a = 0; a < comps.size(); ++a)
            for (std::size_t b = a + 1; b < comps.size(); ++b) {
                const std::optional<int> na = numOf(int(a)), nb = numOf(int(b));
                if (!na || !nb || *na != *nb || comps[a].KindComp != comps[b].KindComp || numberedByFile(int(a)) ||
                    numberedByFile(int(b)))
                    continue;
                pairs << QStringLiteral(u"Группы %1 и %2 имеют одинаковый порядковый номер NUM = %3 (в схеме): их порядок "
                                        u"в дереве уставок не определен.")
                             .arg(netlistCompName(int(a)), netlistCompName(int(b)))
                             .arg(*na);
            }
        if (pairs.isEmpty()) return {};
        return QStringLiteral(u"%1 Задайте им разные NUM в схеме. ECO файл %2 не изменен: его строки сборка проверит, когда "
                              u"NUM в схеме станут разными.")
            .arg(pairs.join(QLatin1Char(' ')), QFileInfo(path).fileName());
    }
    return QStringLiteral(u"%1 Задайте им разные NUM в схеме. К которой из них относятся строки ECO файла %2, поэтому не "
                          u"узнать (%3):\n%4\nКогда NUM в схеме станут разными, сборка проверит эти строки снова: группе, "
                          u"которую называет их запись (описание и NUM), они будут применены; оставьте записанный NUM той "
                          u"группе, для которой строки. ECO файл не изменен.")
        .arg(pairs.join(QLatin1Char(' ')), QFileInfo(path).fileName())
        .arg(undecided.size())
        .arg(ecoListCapped(undecided));
}

bool applyProjectEco(const QStringList& lines, const QString& path, bool lastLineEnded);

// The ECO file written again, read and checked anew.
bool applyEcoAsWritten(const QString& path) {
    QStringList again;
    QString error;
    bool ended = true;
    if (!readEcoFile(path, again, &error, &ended)) {
        message(error);
        return false;
    }
    return applyProjectEco(again, path, ended);
}

// The ECO file is applied whole or the build stops: a line the build cannot
// apply (an unknown command, a component the netlist lacks) would drop an
// edit, or put it on another component, while the build says it was made.
// Every such line goes to the log pane, all of them (a failed build writes
// no file); a line cut short or a value that does not fit its field stops
// the build too, the first twenty named and the rest counted. Applied, the file's lines are
// in the netlist's records, as the schematic would have them.
// The lines whose component the schematic holds as the file recorded it
// (a value or a name set back, or never taken in: nothing tells which),
// leaving out those it took in, and whether they are values, names or
// both: the questions and advice about them say it in those words.
struct AsRecorded {
    QStringList lines;
    bool values = false, names = false;
    QString say(const char16_t* value, const char16_t* name, const char16_t* both) const {
        return QString::fromUtf16(names ? (values ? both : name) : value);
    }
};
AsRecorded asRecordedLines(const EcoCheck& check) {
    AsRecorded out;
    for (const EcoResolved& r : check.lines)
        if ((r.line.kind == EcoLine::Kind::Attribute || r.line.kind == EcoLine::Kind::Rename) &&
            !std::binary_search(check.takenIn.begin(), check.takenIn.end(), r.number) &&
            std::find(check.asRecorded.begin(), check.asRecorded.end(), r.number) != check.asRecorded.end()) {
            out.lines << QStringLiteral(u"строка %1: %2").arg(r.number).arg(r.line.text.trimmed());
            (r.line.kind == EcoLine::Kind::Rename ? out.names : out.values) = true;
        }
    return out;
}

bool applyProjectEco(const QStringList& lines, const QString& path, bool lastLineEnded) {
    const EcoCheck check = checkEcoLines(lines, path, lastLineEnded);
    MainSink& sink = mainSink();
    if (check.refused.isEmpty() && check.damage.clean() && check.verdict.isEmpty()) {
        applyEcoToNetlist(check.lines, path);
        for (const QString& note : check.notes) sink.addLogLine(note, LogBlack);
        // The identification the file may set is read with the netlist.
        FieldReport damage = NetlistReport();
        if (!ReadProducerAttr(&damage)) {
            sink.showLogPanel();
            for (const QString& line : damage.messages()) sink.addLogLine(line, LogBlack);
            message(QStringLiteral(u"ECO файл %1: идентификация прошивки не прочитана (перечислено в журнале сборки).")
                        .arg(QFileInfo(path).fileName()));
            return false;
        }
        return true;
    }
    sink.showLogPanel();
    const QString name = QFileInfo(path).fileName();
    if (const QString tied = ecoSeveralByDuplicateNum(check, path); !tied.isEmpty()) {
        for (const QString& line : check.refused) sink.addLogLine(line, LogBlack);
        message(tied);
        return false;
    }
    // A file the schematic has taken in, whole or in part: the way forward
    // that keeps what the schematic still lacks is the file again without
    // what it took in, then checked anew.
    const auto againWithoutTakenIn = [&]() -> std::optional<bool> {
        if (check.takenIn.empty()) return std::nullopt;
        std::map<int, QString> marks;
        qsizetype left = 0;
        for (const EcoResolved& r : check.lines) {
            if (r.line.kind != EcoLine::Kind::Rename && r.line.kind != EcoLine::Kind::Attribute) continue;
            if (std::binary_search(check.takenIn.begin(), check.takenIn.end(), r.number))
                marks[r.number] = check.takenInMarks.count(r.number) ? check.takenInMarks.at(r.number)
                                                                     : QStringLiteral(u"схема уже приняла");
            // A renaming taken in, kept with the rest of its chain, is not
            // one the schematic has yet to take in.
            else if (std::find(check.takenInKept.begin(), check.takenInKept.end(), r.number) == check.takenInKept.end())
                ++left;
        }
        // A value the schematic changed since stays too, but is not applied
        // as it stands: the build asks about it next. So does a line whose
        // component the schematic removed.
        const QStringList changed = ecoLinesChangedBySchematic(check, path);
        left -= changed.size() + qsizetype(check.takenInGone.size());
        // A kept line whose value the schematic holds as the file recorded
        // it: not taken in, or taken in and set back, which nothing tells
        // apart. Applied, it would replace the schematic's value: the user
        // says which is meant before the file loses the lines that show it.
        // A renaming whose component has the name it had when the file was
        // written is such a line too (a name set back, or not taken in).
        const AsRecorded held = asRecordedLines(check);
        const QStringList& undecided = held.lines;
        left -= undecided.size();
        // Said of values, of names, or of both: what the lines hold.
        const auto valuesOr = [&](const char16_t* value, const char16_t* name, const char16_t* both) {
            return held.say(value, name, both);
        };
        // The offer lists the lines it drops too: these lists, each logged
        // whole, show a few lines each so the box fits the screen.
        constexpr qsizetype kStaysShown = 3;
        QString stays = left > 0 ? QStringLiteral(u"; строки, которых схема еще не приняла (%1), останутся, и сборка "
                                                  u"применит их")
                                       .arg(left)
                                 : QString();
        if (!changed.isEmpty())
            stays += QStringLiteral(u"; строки, значения которых схема изменила после записи файла (%1), останутся, и "
                                    u"сборка спросит о них следующим вопросом: %2")
                         .arg(changed.size())
                         .arg(ecoListCapped(changed, kStaysShown));
        if (!check.takenInGone.empty())
            stays += QStringLiteral(u"; строки, компонента которых в схеме больше нет (%1), останутся, и сборка "
                                    u"спросит о них следующим вопросом: %2")
                         .arg(check.takenInGone.size())
                         .arg(ecoListCapped(check.takenInGone, kStaysShown));
        if (!undecided.isEmpty())
            stays += QStringLiteral(u"; строки, в которых в схеме %3, как при записи файла (%1): схема их не приняла или "
                                    u"вернула %4, и какое из двух, не узнать; они останутся, и перед записью сборка "
                                    u"спросит, применить ли их: %2")
                         .arg(undecided.size())
                         .arg(ecoListCapped(undecided, kStaysShown))
                         .arg(valuesOr(u"прежнее значение", u"прежнее имя", u"прежнее значение или имя"),
                              valuesOr(u"значение", u"имя", u"значение (имя)"));
        stays += left > 0 || !changed.isEmpty() || !check.takenInGone.empty() || !undecided.isEmpty()
                     ? QStringLiteral(u". Изменения принятых строк не теряются: они уже в схеме")
                     : QStringLiteral(u"; изменения этих строк не теряются: они уже в схеме");
        // A renaming the schematic may have replaced by its own is not in it.
        if (!check.takenInMarks.empty())
            stays += QStringLiteral(u"; где схема сама переименовала или удалила компонент (сказано при строке), "
                                    u"останется то, что сделала схема");
        bool undecidedDeclined = false;
        const auto applyUndecided = [&] {
            if (undecided.isEmpty()) return true;
            const int answer = dialogs().messageBox(
                QStringLiteral(u"ECO файл %1: в схеме %4, как при записи файла, в строках (%2):\n%3\n\n"
                               u"Схема их не приняла или вернула %5: какое из двух, по файлу не узнать. "
                               u"Примененные, они заменят %6 схемы %7 файла.\n\nВзять %6 файла "
                               u"вместо %8 схемы? «Отмена»: файл не будет записан заново, проект не будет "
                               u"собран, %6 схемы останутся.")
                    .arg(name)
                    .arg(undecided.size())
                    .arg(ecoListCapped(undecided))
                    .arg(valuesOr(u"прежнее значение", u"прежнее имя", u"прежнее значение или имя"),
                         valuesOr(u"значение", u"имя", u"значение (имя)"),
                         valuesOr(u"значения", u"имена", u"значения и имена"),
                         valuesOr(u"значениями", u"именами", u"значениями и именами"),
                         valuesOr(u"значений", u"имен", u"значений и имен")),
                projectCaption(), mb::OkCancel | mb::IconQuestion | mb::DefButton2);
            undecidedDeclined = answer != id::Ok;
            return !undecidedDeclined;
        };
        // Not every line left out was taken in where the schematic renamed
        // or removed a component itself: the question says both.
        const QString why = check.takenInMarks.empty()
                                ? QStringLiteral(u"схема уже приняла эти строки")
                                : QStringLiteral(u"схема уже приняла эти строки или сама переименовала или удалила их "
                                                 u"компоненты (сказано при строке)");
        if (!offerEcoWithout(lines, path, check.takenIn, marks, why, stays,
                             check.takenInRewrites, applyUndecided)) {
            if (!undecidedDeclined) return std::nullopt;
            message(QStringLiteral(u"ECO файл %1 не изменен, проект не собран: в схеме прежние %4 строк (%2): %3. "
                                   u"Чтобы оставить %4 схемы, удалите эти строки из ECO файла%6; чтобы применить "
                                   u"%4 файла, соберите проект снова (Проект → «Собрать все», Ctrl+R) и ответьте "
                                   u"«OK» на вопрос о записи файла заново и на вопрос о прежних %5.")
                        .arg(name)
                        .arg(undecided.size())
                        .arg(ecoListCapped(undecided))
                        .arg(valuesOr(u"значения", u"имена", u"значения и имена"),
                             valuesOr(u"значениях", u"именах", u"значениях и именах"),
                             held.names ? QStringLiteral(u" (переименование — с записью «;# id» перед ним)") : QString()));
            return false;
        }
        return applyEcoAsWritten(path);
    };
    // The offer declined: where to take it again.
    const auto rewriteHow = [&] {
        if (check.takenIn.empty()) return QString();
        QString how = ecoRewriteHow(QStringLiteral(u"строк, которые схема уже приняла (остальные останутся)"));
        // The offer is followed by the question about values as recorded.
        if (!check.asRecorded.empty()) {
            const AsRecorded held = asRecordedLines(check);
            how += QStringLiteral(u" Затем сборка спросит о строках, где в схеме %1: «OK» возьмет %2 файла, «Отмена» не "
                                  u"запишет ничего.")
                       .arg(held.say(u"прежнее значение", u"прежнее имя", u"прежнее значение или имя"),
                            held.say(u"значения", u"имена", u"значения и имена"));
        }
        return how;
    };
    if (!check.verdict.isEmpty()) {
        for (const QString& line : check.refused) sink.addLogLine(line, LogBlack);
        if (const std::optional<bool> again = againWithoutTakenIn()) return *again;
        message(check.verdict + ecoExclusionHow(check.verdict) + rewriteHow());
        return false;
    }
    if (!check.refused.isEmpty()) {
        for (const QString& line : check.refused) sink.addLogLine(line, LogBlack);
        // A refusal of the whole file (another project's file, one the
        // schematic has taken in) is not about lines: it is said as it is.
        // (The lines it lists past the first ten come after it, for the log.)
        const bool wholeFile =
            (!check.refused.front().contains(QStringLiteral(u": строка ")) ||
             check.refused.front().startsWith(QStringLiteral(u"Файл %1: схема уже приняла этот ECO файл").arg(name))) &&
            std::all_of(check.refused.begin() + 1, check.refused.end(), [&](const QString& line) {
                return line.startsWith(QStringLiteral(u"Файл %1: в схеме нет: ").arg(name));
            });
        if (wholeFile) {
            if (const std::optional<bool> again = againWithoutTakenIn()) return *again;
            message(check.refused.front() + ecoExclusionHow(check.refused.front()) + rewriteHow());
            return false;
        }
        // The way forward without dropping every edit: the file again
        // without the lines that no longer apply, then checked anew.
        const std::vector<int> drop = ecoLinesNotApplying(check);
        if (!drop.empty() && offerEcoWithoutNotApplying(lines, path, check, drop)) return applyEcoAsWritten(path);
        // No offer where half a reorder would stay: none to take again.
        const bool offered = !drop.empty() && ecoBlockNumbersCollideWithout(check, drop).isEmpty();
        // A value the schematic changed since the file was written: which
        // of the two is meant is the user's to say, not the build's.
        if (!check.superseded.empty()) {
            QString first;
            for (const QString& line : check.refused)
                if (line.startsWith(QStringLiteral(u"Файл %1: строка %2: ").arg(name).arg(check.superseded.front()))) first = line;
            // Each kind said as it is: a value as recorded may never have
            // been taken in, not changed.
            const qsizetype asRecorded = qsizetype(check.asRecorded.size());
            const qsizetype changed = qsizetype(check.superseded.size()) - asRecorded;
            QStringList what;
            if (changed > 0)
                what << QStringLiteral(u"схема изменила значения, которые задает этот файл, после того как он был записан "
                                       u"(строк: %1)")
                            .arg(changed);
            if (asRecorded > 0)
                what << QStringLiteral(u"схема приняла одни строки этого файла, а в других держит значения (или имена), "
                                       u"которые они заменяли при записи файла: эти строки схема не приняла или вернула "
                                       u"их значения (имена) (строк: %1)")
                            .arg(asRecorded);
            // Excluding the file is advised only where it loses nothing: a
            // line the schematic does not hold is named, and what exclusion
            // does to it said, instead.
            QStringList pendingLog;
            const QString pending = ecoNotTakenInNote(check, lines, path, &pendingLog);
            for (const QString& line : pendingLog) sink.addLogLine(line, LogBlack);
            const QString refusal =
                QStringLiteral(u"ECO файл %1: %2; строки перечислены в журнале сборки. %3. Примененный, файл молча "
                               u"заменил бы значения схемы своими. Чтобы оставить значения схемы, удалите эти строки из "
                               u"ECO файла%5; чтобы оставить значения файла, внесите их в схему.%4%6")
                    .arg(name, what.join(QStringLiteral("; ")), first,
                         qsizetype(check.superseded.size()) < check.refused.size()
                             ? QStringLiteral(u" Другие строки (%1) не применимы к схеме по другим причинам.")
                                   .arg(check.refused.size() - qsizetype(check.superseded.size()))
                             : QString(),
                         pending.isEmpty()
                             ? QStringLiteral(u" (или исключите ECO файл из проекта, если схема приняла его целиком)")
                             : QString(),
                         pending);
            message(refusal + ecoExclusionHow(refusal) +
                    (!offered ? QString()
                              : ecoRewriteHow(QStringLiteral(u"этих строк (останутся значения схемы)"))));
            return false;
        }
        // Excluding the file is advised only where it loses nothing: a line
        // the schematic does not hold (a value, a renaming) is named instead.
        QStringList pendingLog;
        const QString pending = ecoNotTakenInNote(check, lines, path, &pendingLog);
        for (const QString& line : pendingLog) sink.addLogLine(line, LogBlack);
        const QString refusal = QStringLiteral(u"ECO файл %1: %2 строк не применимы к схеме (перечислены в журнале "
                                               u"сборки). Исправьте или удалите эти строки.%3")
                                    .arg(name)
                                    .arg(check.refused.size())
                                    .arg(pending.isEmpty() ? QStringLiteral(u" Если схема уже приняла этот ECO файл и "
                                                                            u"netlist выгружен заново, исключите ECO "
                                                                            u"файл из проекта.")
                                                           : pending);
        // Where an offer to write the file again without such lines was
        // made and declined, how to have it again.
        message(refusal + ecoExclusionHow(refusal) +
                (!offered ? QString() : ecoRewriteHow(QStringLiteral(u"строк, которые не применимы к схеме"))));
        return false;
    }
    for (const QString& line : check.damage.firstMessages()) sink.addLogLine(line, LogBlack);
    message(QStringLiteral(u"ECO файл %1 поврежден: строки оборваны, записи программы «;#» повреждены или значения не "
                           u"помещаются в поля параметров "
                           u"(%2, перечислены в журнале сборки).")
                .arg(name)
                .arg(check.damage.size()));
    return false;
}

bool assemble() {
    ProjectModel& m = model();
    BuildState& b = buildState();
    const ProjectFileState& pf = projectFileState();
    const QString projectPath = pf.ProjectPath;
    const QStringList members = pf.ProjectFileList;
    const bool adr32 = m.ProjectNastr.CodAdrShbln != 0;
    langFilesRefused() = false;

    // The build stamp names the project and its outputs a line each: a name
    // with a line break would make a stamp no reader can take, and a set of
    // outputs nothing can tell whole.
    if (const QString name = QFileInfo(projectPath).fileName();
        name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r'))) {
        message(QStringLiteral(u"Проект не собран: в имени файла проекта «%1» есть перевод строки, и отметка сборки "
                               u"не смогла бы его назвать. Переименуйте файл проекта.")
                    .arg(QString(name).replace(QLatin1Char('\n'), QStringLiteral("\\n")).replace(QLatin1Char('\r'), QStringLiteral("\\r"))));
        return false;
    }
    // A "Сохранить как" over this project cut short left files of two
    // projects: built, they would make one project's images of both. Said
    // first: the files it removed or left out are missing because of it.
    if (const QString cut = interruptedSaveAsText(projectPath); !cut.isEmpty()) {
        mainSink().showLogPanel();
        mainSink().addLogLine(cut, 0xFFFF0000);
        message(cut);
        return false;
    }
    // A project file under a spelling two projects could each take: built
    // without it, or with it, either project may get the other's data.
    if (const QStringList clashes = projectCaseClashes(projectPath); !clashes.isEmpty()) {
        const QString text = clashes.join(QLatin1Char('\n')) +
                             QStringLiteral(u"\nПереименуйте файл точно по имени проекта, чей он (или удалите его), и "
                                            u"соберите проект снова.");
        mainSink().showLogPanel();
        mainSink().addLogLine(text, 0xFFFF0000);
        message(text);
        return false;
    }
    // Every member must exist: a build without a listed language would make
    // images that lack it, whatever the project's kind.
    for (qsizetype i = 0; i < members.size(); ++i) {
        const QString& line = members.at(i);
        if (line.isEmpty()) continue;
        const QString path = GetFullFileName(projectPath, line);
        // A dangling link is there: the read names it as what it is.
        if (pathKind(path) != PathKind::Absent) continue;
        QString text = QStringLiteral(u"Файл:") + path + QStringLiteral(u" не найден");
        const QString ext = fileExt(line);
        if (ext == QLatin1StringView(".so") || ext == QLatin1StringView(".dll")) {
            // A project copied elsewhere keeps a relative library line that
            // now points nowhere: say which line it is and what it should name.
            text += QStringLiteral(u"\nСтрока %1 файла проекта %2 («%3») называет библиотеку прошивки: укажите в ней "
                                   u"путь к библиотеке, например к movra_simfw.so сборки (<папка сборки>/plugin/movra_simfw.so).")
                        .arg(i + 1)
                        .arg(projectPath, line);
            mainSink().addLogLine(text, 0xFFFF0000);
        } else if (ext == QLatin1StringView(".lng")) {
            text += QStringLiteral(u"\nСтрока %1 файла проекта %2 называет языковой файл: верните файл или уберите "
                                   u"язык из проекта.")
                        .arg(i + 1)
                        .arg(projectPath);
        }
        message(text);
        return false;
    }
    // So must the console data files the settings name as the project's. A
    // list spelt otherwise than the program writes it would let a lost file
    // pass unmissed: refused, naming the entry.
    QStringList unreadConsoleList;
    const QStringList consoleFiles = requiredConsoleFiles(projectPath, &unreadConsoleList);
    if (!unreadConsoleList.isEmpty()) {
        message(unreadConsoleList.join(u'\n'));
        return false;
    }
    for (const QString& path : consoleFiles) {
        if (pathKind(path) != PathKind::Absent) continue;
        message(QStringLiteral(u"Файл:") + path +
                QStringLiteral(u" не найден\nЭто файл данных пульта проекта (он назван в [ProjectFiles] файла настроек "
                               u"проекта): верните файл. Без него образы пульта были бы другими."));
        return false;
    }

    // A language file on a line the build does not read languages from (the
    // first three hold the netlist, the library and the ECO file) would be
    // listed and shown, and silently missing from the images: refused, naming
    // the line. So is any other file where the ECO file stands: the build
    // reads none from there. In a project without languages the files are
    // said to be left out.
    for (qsizetype i = 0; i < members.size(); ++i) {
        const QString& line = members.at(i);
        const bool eco = i == 2 && !line.trimmed().isEmpty() &&
                         fileExt(line).compare(QLatin1String(".eco"), Qt::CaseInsensitive) != 0;
        if (i < 3 && (isLangMember(line) || eco)) {
            const QString text =
                QStringLiteral(u"Проект не собран: строка %1 файла проекта %2 («%3»): %4.")
                    .arg(i + 1)
                    .arg(QFileInfo(projectPath).fileName(), line,
                         isLangMember(line)
                             ? QStringLiteral(u"на этой строке языковой файл не берется в сборку (строки 1–3 — "
                                              u"netlist, библиотека и ECO-файл): перенесите его ниже третьей строки "
                                              u"(третья строка пустая, если ECO-файла нет)")
                             : QStringLiteral(u"на третьей строке стоит ECO-файл (.eco) или ничего; этот файл сборка не "
                                              u"читает: уберите его со строки или оставьте строку пустой"));
            mainSink().showLogPanel();
            mainSink().addLogLine(text, LogBlack);
            message(text);
            return false;
        }
        if (i >= 3 && !line.trimmed().isEmpty() && !isLangMember(line)) {
            // Below the third line the build takes language files alone: any
            // other member is listed and shown, and read by no step.
            mainSink().showLogPanel();
            mainSink().addLogLine(QStringLiteral(u"Файл проекта %1, строка %2: файл %3 не языковой (Language<XXX>.lng) и "
                                                 u"сборкой не читается.")
                                      .arg(QFileInfo(projectPath).fileName())
                                      .arg(i + 1)
                                      .arg(line),
                                  LogBlack);
            continue;
        }
        if (!isLangMember(line) || i < 3 || m.ProjectNastr.YesPoliLang) continue;
        mainSink().showLogPanel();
        mainSink().addLogLine(QStringLiteral(u"Файл проекта %1: языковой файл %2 не взят в сборку: многоязычность в "
                                             u"настройках проекта выключена (YesPoliLang=0).")
                                  .arg(QFileInfo(projectPath).fileName(), line),
                              LogBlack);
    }

    // The tables are built anew from the schematic: tree edits that did not
    // go back into it through the ECO file are replaced, so no tree window
    // may ask about them afterwards.
    if (PultTreeChanged() || std::exchange(treeEditsDeclined(), false)) {
        PultTreeChanged() = false;
        mainSink().addLogLine(
            QStringLiteral(u"Изменения дерева уставок, не записанные в ECO-файл, заменены данными схемы"), LogBlack);
    }

    // The netlist: the first ".net" member.
    mainSink().showProgress(QStringLiteral(u"Чтение файла ") + projectPath, 1, 1);
    const int net = firstMemberWithExt(members, {".net"});
    if (net < 0) {
        mainSink().addLogLine(QStringLiteral(u"Файл проекта: ") + projectPath, LogBlack);
        message(QStringLiteral(u"В проект не включен файл с расширением .net"));
        return false;
    }
    {
        const QString path = GetFullFileName(projectPath, members.at(net));
        // The reader's own refusal names the file and the line or component:
        // the file is named again only after one that does not.
        bool named = false;
        if (!ReadNetList(path, &named)) {
            if (!named) message(QStringLiteral(u"Файл:") + path + QStringLiteral(u" не расшифрован"));
            return false;
        }
    }

    // The plug-in library: the first ".dll" member (".so" on this platform).
    mainSink().showProgress(QStringLiteral(u"Чтение файла - ") + projectPath, 1, 1);
    const int lib = firstMemberWithExt(members, {".dll", ".so"});
    if (lib < 0) {
        mainSink().addLogLine(QStringLiteral(u"Файл проекта: ") + projectPath, LogBlack);
        message(QStringLiteral(u"В проект не включен файл с расширением с расширение .dll"));
        return false;
    }
    {
        const QString path = GetFullFileName(projectPath, members.at(lib));
        if (!(adr32 ? LoadDllIFaceAdr32(path) : LoadDllIFace(path))) {
            // A library the user refused is intact: the build stops for that reason, not for a damaged file.
            if (pluginState().LastLoadRefused)
                dialogs().messageBox(QStringLiteral(u"Проект не собран: библиотека ") + path +
                                         QStringLiteral(u" не загружена, так как её загрузка отклонена."),
                                     projectCaption(), mb::IconInformation);
            else
                message(QStringLiteral(u"Файл:") + path + QStringLiteral(u" не расшифрован"));
            return false;
        }
    }

    // The ECO list is the project's ECO member as it is on disk now: a file
    // excluded from the project since the last build applies nothing, so a
    // project without one builds with none (the list of an earlier build
    // would put edits the user took out back into the outputs).
    mainSink().showProgress(QStringLiteral(u"Чтение файла ") + projectPath, 1, 1);
    const int eco = firstMemberWithExt(members, {".eco"});
    b.EcoList.clear();
    b.EcoListLoaded = false;
    // The build reads one ECO file, its extension written ".eco" as the other
    // members' are compared: another one listed, or one written otherwise,
    // would be a change the user listed and the image lacks.
    {
        QStringList listed;
        for (qsizetype i = 0; i < members.size(); ++i) {
            if (fileExt(members.at(i)).compare(QLatin1String(".eco"), Qt::CaseInsensitive) != 0) continue;
            const QString path = QFileInfo(GetFullFileName(projectPath, members.at(i))).absoluteFilePath();
            bool same = false;
            for (const QString& other : listed) same = same || QFileInfo(GetFullFileName(projectPath, other)).absoluteFilePath() == path;
            if (!same) listed << members.at(i);
        }
        if (listed.size() > 1) {
            message(QStringLiteral(u"Проект не собран: в проекте несколько ECO файлов (%1), а сборка применяет один. "
                                   u"Объедините их в один или исключите лишние из проекта.")
                        .arg(listed.join(QStringLiteral(", "))));
            return false;
        }
        if (listed.size() == 1 && eco < 0) {
            message(QStringLiteral(u"Проект не собран: файл проекта %1 не прочитан как ECO файл: расширение ECO файла "
                                   u"пишется «.eco». Переименуйте файл (или исправьте строку проекта).")
                        .arg(listed.front()));
            return false;
        }
    }
    if (eco >= 0) {
        mainSink().showProgress(QStringLiteral(u"Чтение файла *.eco"), 1, 1);
        const QString path = GetFullFileName(projectPath, members.at(eco));
        QStringList lines;
        b.EcoListLoaded = true;
        // An ECO file that cannot be read would silently drop its changes; one
        // saved in another encoding would carry garbled names.
        QString refusal;
        bool lastLineEnded = true;
        if (!readEcoFile(path, lines, &refusal, &lastLineEnded)) {
            message(refusal.isEmpty() ? QStringLiteral(u"Файл:") + path + QStringLiteral(u" не расшифрован") : refusal);
            return false;
        }
        if (!applyProjectEco(lines, path, lastLineEnded)) return false;
        b.EcoList = lines;
    }

    // The compilation. Each of its stages names what stopped it (a damaged
    // attribute, a prototype the library lacks, a duplicate number) in the
    // log pane, or the user cancelled its dialog: nothing is added here, since
    // a general verdict would blame a mismatch of netlist and library that is
    // often not there. The stage resets the project; the reset here covers
    // the stages that only report (it finds nothing left to undo otherwise).
    const bool compiled = adr32 ? PrepareStructAdr32(0) : PrepareStructAdr16(0);
    if (!compiled) {
        resetProjectNoCheck(false);
        return false;
    }

    // The netlist's Base ID list.
    if (baseID().BaseIDNet.empty()) {
        message(QStringLiteral(u"Не сформирован файл базы ID параметров по net!"));
        resetProjectNoCheck(false);
        return false;
    }

    // Units, reserve copies, bases, special parameters, function texts.
    if (!BuildDerivedTables()) return false;

    // Language structures.
    ResetLangData();
    BuildListText();
    BuildListTextFromStr(0, u"Русский");
    if (m.ProjectNastr.YesPoliLang) {
        // The console finds a message by its code: one given twice would
        // point it at the wrong text (named in the book read, ".xls" or ".xlsx").
        QString read;
        if (!ImportMessagePultXls(&read)) return false;
        const QString book = QFileInfo(read).fileName();
        if (const QStringList twice = MessageCodeFaults(book); !twice.isEmpty()) {
            mainSink().showLogPanel();
            for (const QString& line : twice) mainSink().addLogLine(line, LogBlack);
            message(QStringLiteral(u"Коды сообщений пульта в %1 повторяются (перечислено в журнале сборки).").arg(book));
            return false;
        }
    }

    // Trends. Each console step that fails ends the assembly: the console
    // image would be made without its data.
    try {
        FormNetToTrend_toPogl();
        InitMassTrend();
    } catch (...) {
        message(QStringLiteral(u"Ошибка формирования данных трендов из NET!"));
        return false;
    }

    // Console journal heads.
    try {
        PrepareHeadTable(0);
        RefrHeadTableLng();
    } catch (...) {
        message(QStringLiteral(u"Ошибка формирования HeadTable!"));
        return false;
    }

    // The built-in console texts for the language loader.
    CopyConsoleFixedTexts();

    // Language files.
    if (members.size() > 2 && m.ProjectNastr.YesPoliLang) {
        b.CountLangFile = countProjectLangFiles(members);
        movra::clock().sleepFor(Millis(100));
        const QString redo = QStringLiteral(u"Удалите из проекта языковые файлы. Создайте их снова и подключите в проект!");
        // A project whose languages could not be prepared is not built: its
        // images would silently lack them.
        try {
            QStringList refused;
            const bool prepared = PrepareLangData(true, b.CountLangFile, &refused);
            // A language the project lists and the build could not read (its
            // reader said why) would be missing from every console image.
            // The languages that were read stay loaded: the editor opens on
            // them after the refusal, and a save from it keeps every listed
            // file (the refused ones as they are on disk).
            if (!refused.isEmpty()) {
                langFilesRefused() = true;
                b.CountLangFile = 0;
                QStringList names;
                for (const QString& path : refused) names << QFileInfo(path).fileName();
                return refuseUnreadLanguages(names);
            }
            if (!prepared && b.CountLangFile > 0) {
                langFilesRefused() = true;
                b.CountLangFile = 0;
                SetAsideProjectLanguages();
                message(redo);
                return false;
            }
            // Languages of two saves (a save cut short between its files)
            // are no project's languages: named, and not built into images.
            // They stay loaded, so the editor opens on them and its save
            // makes the set whole.
            if (const LanguageSetState set = checkLanguageSet(projectFileState().ProjectPath, members); set.mixed) {
                langFilesRefused() = true;
                b.CountLangFile = 0;
                mainSink().showLogPanel();
                mainSink().addLogLine(set.text, 0xFFFF0000);
                message(set.text);
                return false;
            }
            // The header fields the console finds a language by go into the
            // image as they stand: a code page or an abbreviation it does not
            // know is refused here, not at the loading, so the file's texts
            // stay open in the editor.
            if (const QStringList faults = projectLangHeadFaults(); !faults.isEmpty()) {
                langFilesRefused() = true;
                b.CountLangFile = 0;
                mainSink().showLogPanel();
                for (const QString& line : faults) mainSink().addLogLine(line, LogBlack);
                mainSink().addLogLine(QStringLiteral(u"Такие языки не записываются в образ пульта. Исправьте или "
                                                     u"замените языковые файлы и соберите проект снова."),
                                      LogBlack);
                return false;
            }
            for (const QString& line : projectLangWidthNotes()) mainSink().addLogLine(line, LogBlack);
        } catch (const std::exception& e) {
            langFilesRefused() = true;
            SetAsideProjectLanguages();
            // The reason goes with the advice: it may name the file at fault.
            message(QString::fromLocal8Bit(e.what()) + QLatin1Char('\n') + redo);
            return false;
        } catch (...) {
            langFilesRefused() = true;
            SetAsideProjectLanguages();
            message(redo);
            return false;
        }
    } else {
        b.CountLangFile = 0;
    }

    // Texts an 8-bit console image would turn into "?": said once, with a count.
    if (const QString line = codePageLossLogLine(); !line.isEmpty()) mainSink().addLogLine(line, LogBlack);

    // Troubleshooting: a route array built only in part is no route array.
    bool routes = false;
    try {
        routes = PrepareEventULng();
    } catch (...) {
    }
    if (!routes) {
        message(QStringLiteral(u"Ошибка формирования TroublShuting!"));
        return false;
    }

    // Commands.
    const TProjectNastr& n = m.ProjectNastr;
    enable({cmd::ResortFunctions, cmd::SyncUstTree, cmd::UstTree}, true);
    enable({cmd::Menu}, n.VerForZuro07 != 0);
    enable({cmd::Spo}, spoEnabled());
    enable({cmd::TestEvent, cmd::AltHeader, cmd::Functional}, true);
    if (derivedTables().CountVer > 1) enable({cmd::WriteFunctional}, true);
    enable({cmd::TextSection}, true);
    show(cmd::AltHeader, n.VerForPelta != 0);
    show(cmd::BridgePanel, n.VerForPelta != 0);
    show(cmd::BridgeOff, n.VerForPelta != 0);
    enable({cmd::CreateEco}, true);

    // Base ID.
    MergeBaseIDFile();
    return true;
}

void disableOnReset() {
    if (buildUiHooks().forgetBuildVerdict) buildUiHooks().forgetBuildVerdict();
    enable({cmd::DebugMenu}, false);
    enable(debugButtons(), false);
    enable({cmd::CreateFileUst, cmd::TextSection, cmd::CreateEco, cmd::ResortFunctions, cmd::Spo, cmd::BaseId,
            cmd::TestEvent, cmd::EnableDebug, cmd::SyncUstTree, cmd::UstTree, cmd::Menu, cmd::AltHeader,
            cmd::Functional, cmd::WriteFunctional},
           false);
}

bool closeAllChildren() {
    const BuildUiHooks& h = buildUiHooks();
    return h.closeAllChildren ? h.closeAllChildren() : true;
}

// The reset without the busy check: the build itself resets after a failed
// compilation.
bool resetProjectChecked(bool newProject) {
    if (!closeAllChildren()) return false;
    ResetProjectModel();
    resetProjectFile(newProject);
    disableOnReset();
    return true;
}

void resetProjectNoCheck(bool newProject) { resetProjectChecked(newProject); }

// The built project let go, the project itself kept (its member list, its
// settings): as after opening it, nothing of the last build is shown or
// written until the next one, and no failure of that build is told as the
// reason the table is missing.
bool dropBuiltProject() {
    if (BuildBusy()) return false;
    if (!closeAllChildren()) return false;
    ResetProjectModel();
    buildState().LastBuildFailed = false;
    disableOnReset();
    return true;
}

// The work memory the simulated firmware runs in, sized by the image's
// layout. False when the image gives no usable layout.
bool allocateWorkMemory() {
    BuildState& b = buildState();
    releaseWorkMemory();
    std::uint32_t size = 0, bits = 0;
    const bool adr32 = model().ProjectNastr.CodAdrShbln != 0;
    if (!imageWorkMemSizes(adr32, size, bits)) return false;
    // A bit area beyond the work memory would put WorkMemWords outside it.
    if (bits > size) return false;
    const std::size_t words = (std::size_t(size) + 7) / 8;
    b.workMemBlock.assign(words, 0);
    b.workMemCopyBlock.assign(words, 0);
    b.workMemSize = size;
    b.bitAreaSize = bits;
    b.DumpBuffer.assign(DumpBufferSize, 0);
    return true;
}

// The debugging commands a build and "Включить отладку" enable.
// "Включить отладку" itself needs the image a build leaves, so it is enabled
// with them (a reset disables it again).
void enableDebugCommands() {
    const TProjectNastr& n = model().ProjectNastr;
    enable({cmd::DebugMenu}, true);
    enable(debugButtons(), true);
    enable({cmd::CreateFileUst, cmd::EnableDebug}, true);
    enable({cmd::BaseId}, n.YesBaseID != 0);
    enable({cmd::Spo}, spoEnabled());
    enable({cmd::TestEvent}, true);
}

// Hands the built project to the firmware library. The library reports its
// own failures (DllInitOK stays 0 and the user gets its message); an
// exception out of it would otherwise leave no trace, so its reason goes to
// the log pane.
void initialisePlugin() {
    // A started library holds its own samples in the graph channels again.
    quickGraphState().recordRead = false;
    try {
        InitOpisPrmDll(buildState().UstFileName, buildPluginProject());
    } catch (const std::exception& e) {
        mainSink().addLogLine(QStringLiteral(u"Прошивка не инициализирована: ") + QString::fromLocal8Bit(e.what()), Black);
    } catch (...) {
        mainSink().addLogLine(QStringLiteral(u"Прошивка не инициализирована: неизвестная ошибка"), Black);
    }
}

// A name of the temporary form of the program's renumbering: its letters
// and a number of 60000 or more.
bool temporaryForm(const QString& name) {
    static const QRegularExpression form(QStringLiteral("^([A-Za-z_]+)(\\d+)$"));
    const QRegularExpressionMatch m = form.match(name);
    std::int64_t number = 0;
    return m.hasMatch() &&
           parseField(m.captured(2), countRange(std::numeric_limits<std::int64_t>::max()), number) == FieldFault::None &&
           number >= 60000;
}

// A parameter or journal parameter still under the temporary form of the
// program's renumbering: a schematic that took in the first renamings of an
// ECO file but not the second holds it so, and a build without that file
// would put the name into the headers (a journal parameter's into the
// console's journal) with nothing said. Warned, not refused: a component may
// be named so on purpose.
void temporaryNamesWarning() {
    const QString rest = QStringLiteral(
        u"назван как временное имя, которое программа дает при перенумерации (номер 60000 и больше): если схема "
        u"приняла только первые переименования ECO файла, его переименования в окончательное имя в схеме нет, и %3. "
        u"Внесите в схему второе переименование из ECO файла (строку RefdesChange \"%1\" …) или переименуйте %2 в "
        u"программе и запишите ECO файл.");
    // A 32-bit parameter's second word is a row of its own, under the same
    // name and without the description: one warning per parameter, said with
    // the row that has it.
    QSet<QString> warned, described;
    for (const TParam& p : model().TblParam)
        if (!p.FullName.isEmpty()) described.insert(p.Name);
    for (const TParam& p : model().TblParam) {
        if (warned.contains(p.Name) || (p.FullName.isEmpty() && described.contains(p.Name)) || !temporaryForm(p.Name))
            continue;
        mainSink().addLogLine(QStringLiteral(u"Предупреждение: параметр %1 («%2», ID %3) ").arg(p.Name, p.FullName).arg(p.ID) +
                                  rest.arg(p.Name, QStringLiteral(u"параметр"),
                                           QStringLiteral(u"в заголовки записано имя %1").arg(p.Name)),
                              LogBlack);
        warned.insert(p.Name);
    }
    // Journal parameters: the table of the project's kind, each once.
    QSet<QString> journalWarned;
    const ProjectModel& m = model();
    for (const TJrnPrm& p : m.ProjectNastr.YesPoliLang ? m.TblJrnPrmN : m.TblJrnPrm) {
        if (journalWarned.contains(p.Name) || !temporaryForm(p.Name)) continue;
        mainSink().addLogLine(QStringLiteral(u"Предупреждение: параметр журнала %1 («%2», IDJRN %3, IDPRM %4) ")
                                      .arg(p.Name, p.FullName)
                                      .arg(p.IDJRN)
                                      .arg(p.IDPRM) +
                                  rest.arg(p.Name, QStringLiteral(u"параметр журнала"),
                                           QStringLiteral(u"он так и остается под этим именем")),
                              LogBlack);
        journalWarned.insert(p.Name);
    }
}

QString& rebuildNote() {
    static QString note;
    return note;
}

void numberingReport() {
    const QString text = NumberingReportText();
    if (text.isEmpty()) return;
    dialogs().messageBox(text, QStringLiteral(u"Предупреждение"), mb::IconInformation);
    takeLastEcoMemberRenames();
    if (model().ProjectNastr.YesPoliLang) CreateFileEcoN();
    else CreateFileEco();
    // The headers and images are written by now, under the netlist's names;
    // the file just written into the project renames parameters, so the next
    // build names them otherwise. Said in the verdict, not left to be found
    // in a header.
    const QStringList renamed = takeLastEcoMemberRenames();
    if (renamed.isEmpty()) return;
    rebuildNote() = ecoBuiltButRenumberedText(renamed);
}

}  // namespace

QString NumberingReportText() {
    const BuildState& b = buildState();
    if (!b.FuncNumGaps && !b.PrmNumGaps && !b.FuncOrderChanged) return QString();
    QString text;
    if (b.FuncNumGaps)
        text = QStringLiteral(u"Пропуски в нумерации функций -  ") + b.FuncNumGapsText +
               QStringLiteral(u". Порядок функций изменен!!!");
    if (b.PrmNumGaps) {
        if (!text.isEmpty()) text += LF_CR;
        text += QStringLiteral(u"Пропуски в нумерации уставок/параметров -  ") + b.PrmNumGapsText +
                QStringLiteral(u". Нумерация  изменена!!!") + LF_CR;
    }
    if (b.FuncOrderChanged) text += QStringLiteral(u"Изменился порядок функций. Проведена сортировка!!!") + LF_CR + LF_CR;
    text += QStringLiteral(u" Необходимо сохранить ECO файл, подтятуть его в схему и сгенерировать NET!!");
    // The words above are what the build has always said; where the saved
    // edits go, in the words of every other question about the ECO file.
    text += LF_CR + LF_CR + QStringLiteral(u"Изменения записываются в ECO файл. ") + ecoEditsWhereNote();
    return text;
}

bool AssembleProject() {
    try {
        return assemble();
    } catch (const AssemblyError& e) {
        message(e.text());
    } catch (const std::exception& e) {
        message(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

// A build reads the parameter system anew from the netlist: edits made since
// the last one (setpoint values in the file editor, the grid, a workbook
// import) are offered for saving first, as at exit. Cancel, or a Yes whose
// file dialog is cancelled, leaves the build undone.
static bool keepParamEditsBeforeBuild() {
    const QString title = QStringLiteral(u"Предупреждение");
    CloseChanges changes = detectCloseChanges(model());
    // The build keeps a changed function order (it is applied again); the
    // bases it makes anew from the netlist.
    changes.funcOrder = false;
    if (changes.setpoints && !offerToSaveSetpoints(title, true)) return false;
    if (!offerToSaveParamChanges(changes, title, true)) return false;
    // The setpoint tree's edits are asked about here too, before the build
    // sets the last one's product aside, so «Отмена» stops it with the table
    // still that build's and the edits still saveable, as the grid's are.
    // «Нет»: the build replaces them from the schematic, and says so; no
    // tree window asks again as it closes.
    treeEditsDeclined() = false;
    if (!AskSavePultTreeChanges()) return false;
    treeEditsDeclined() = std::exchange(PultTreeChanged(), false);
    // The console image a tree window wrote before (another session's,
    // whose edits were never put into the ECO file) holds edits the tables
    // no longer have: the build would replace them, so it asks first.
    if (!treeEditsDeclined())
        if (const QString lost = unsavedTreeOutputsText(projectFileState().ProjectPath); !lost.isEmpty() &&
            dialogs().messageBox(lost + QStringLiteral(u" Собрать проект?"), title,
                                 mb::YesNo | mb::IconWarning | mb::DefButton2) != id::Yes)
            return false;
    model().TblParamAsked = model().TblParam;
    return true;
}

void N37Click() {
    if (BuildBusy()) return;
    if (refuseDamagedProjectSettings(projectFileState().ProjectPath)) return;
    if (!keepParamEditsBeforeBuild()) return;
    if (!AssembleProject()) return;
    // The assembly loads the plug-in library anew, uninitialised. When a build
    // left its image and work memory, the simulation starts again on them, as
    // "Включить отладку" does, so the debugging commands still enabled run.
    if (!MicroProgStream().isEmpty() && buildState().workMemSize != 0) {
        try {
            InitOpisPrmDll(buildState().UstFileName, buildPluginProject());
        } catch (const std::exception& e) {
            mainSink().addLogLine(QStringLiteral(u"Симуляция не запущена: ") + QString::fromLocal8Bit(e.what()), 0xFFFF0000);
        }
    }
}

void N19Click() {
    if (BuildBusy()) return;
    if (!allocateWorkMemory()) {
        dialogs().messageBox(QStringLiteral(u"Память не распределена!"), QStringLiteral(u"Ошибка"), mb::IconError);
        return;
    }
    enableDebugCommands();
    initialisePlugin();
}

namespace {

// A project without a type cannot be built; the user is told so.
// The settings file is named: a missing file, or one without the key, is
// where the type went.
bool projectTypeChosen() {
    if (model().ProjectNastr.IndexProj != 0) return true;
    const QString ini = projectIniPath();
    const QString where =
        QFileInfo::exists(ini)
            ? QStringLiteral(u"Файл %1: [Nastr] IndexProj отсутствует или равен 0.").arg(QFileInfo(ini).fileName())
            : QStringLiteral(u"Файл настроек проекта %1 не найден.").arg(QFileInfo(ini).fileName());
    dialogs().messageBox(QStringLiteral(u"В настройках проекта не выбран тип проекта!\n") + where,
                         QStringLiteral(u"Информация"), mb::IconInformation);
    return false;
}

// Saves the project and reads it back from the file just written: the file
// last chosen in the open dialog may be another project by now (after
// "Сохранить как"). False when the project cannot be read back.
bool saveAndReloadProject() {
    // A project that could not be saved (the reason was shown) is not read
    // back: the reload would replace what is open by the older file.
    if (!SaveCommand()) return false;
    buildState().LangGapWarned = 0;
    projectFileState().ConsoleIniRead = false;
    mainSink().setProgressVisible(true);
    return OpenProjectFile(projectFileState().ProjectPath);
}

// Stops what reads from the drive, remembers the open windows so that a
// successful build can bring them back, and clears the log pane.
void setAsideLinkAndWindows() {
    const BuildUiHooks& h = buildUiHooks();
    if (h.stopReaderThreads) h.stopReaderThreads();
    if (h.saveOpenWindows) h.saveOpenWindows();
    mainSink().setLogLines({}, Black);
}

// The commands that work on a built project go grey until the build has
// made one again.
void disableBuiltProjectCommands() {
    enable({cmd::DebugMenu}, false);
    enable(debugButtons(), false);
    enable({cmd::CreateFileUst, cmd::ResortFunctions, cmd::SyncUstTree, cmd::UstTree, cmd::Menu, cmd::AltHeader,
            cmd::Functional, cmd::WriteFunctional, cmd::TextSection, cmd::Spo, cmd::TestEvent, cmd::BaseId,
            cmd::CreateEco},
           false);
}

// The keys the files read so far lacked and took their default, each named
// once in the log of a build that got past the stage reading them.
void logDefaultedKeys() {
    const QStringList lines = takeDefaultedKeys();
    for (const QString& line : lines) mainSink().addLogLine(line, LogBlack);
}

// A file that only renames, which the schematic has taken in: the netlist's
// own names already follow the numbering, so the file's renamings would move
// the names (and every header's naming) to other parameters. The parameters'
// order does not depend on their names, so the table built with the file
// tells what the netlist alone would need.
bool ecoRenamesNotTakenTwice() {
    const BuildState& b = buildState();
    const QString file = ecoNetlistState().file;
    if (file.isEmpty()) return true;
    bool renames = false;
    for (const QString& text : b.EcoList) {
        const EcoLine line = parseEcoLine(text);
        if (line.kind == EcoLine::Kind::Attribute) return true;  // its values tell: checked with the file
        if (line.kind == EcoLine::Kind::Rename) renames = true;
    }
    if (!renames) return true;
    const auto& comps = netlist().TblOpisComponentAll;
    bool paramRenamed = false;
    for (const TParam& p : model().TblParam)
        if (p.CompIndex >= 0 && std::size_t(p.CompIndex) < comps.size() &&
            comps[std::size_t(p.CompIndex)].compInst != netlistCompName(p.CompIndex))
            paramRenamed = true;
    if (!paramRenamed) return true;
    const std::optional<QStringList> needed = ParamRenamesNeeded();
    if (!needed || !needed->isEmpty()) return true;
    const QString name = QFileInfo(file).fileName();
    message(QStringLiteral(u"ECO файл %1: схема уже приняла этот ECO файл (имена параметров в netlist уже "
                           u"пронумерованы так, как он их переименовывает); примененный снова, он переставил бы "
                           u"имена параметров. Исключите ECO файл из проекта.")
                .arg(name) +
            ecoExclusionHow(QStringLiteral(u"Исключите")));
    return false;
}

// Reads the version file and the project's members and compiles them.
bool readAndAssemble() {
    if (!ReadVerIni()) return false;
    mainSink().showProgress(QStringLiteral(u"Чтение файла проекта"), 1, 1);
    // A refused assembly tells only its own reason.
    if (!AssembleProject() || !ecoRenamesNotTakenTwice()) return false;
    logDefaultedKeys();
    return true;
}

// A step after the assembly that failed, after its own message: the reason
// joins the log pane after what the build logged so far, and the build ends
// unbuilt, with nothing generated from the data it could not take. The
// assembled project stays (unlike after a failed compilation), so that the
// console-data editor can mend what stopped the build.
QString& stopReason() {
    static QString r;
    return r;
}

bool stopAfterAssembly(const QString& reason) {
    stopReason() = reason;
    MainSink& sink = mainSink();
    sink.showLogPanel();
    sink.addLogLine(QStringLiteral(u"Сборка прервана: ") + reason, LogBlack);
    return false;
}

// The console-system data, for projects that prepare it. A console INI file
// that the reload found bad was reported by its reader; the data it could not
// give would be missing from the console image, so the build stops there.
bool prepareSpoData() {
    if (!model().ProjectNastr.YesSPO_Zuro07) return true;
    // Each named with the sections not loaded and, where its reader kept
    // it, the place and value that stopped them.
    if (!damagedConsoleIniFiles().isEmpty())
        return stopAfterAssembly(QStringLiteral(u"файлы проекта повреждены и загружены не полностью: ") +
                                 keptIniDamageLines().join(QStringLiteral("; ")));
    // The Base ID file the reading found damaged (said then, with its
    // reason): the console data would number the parameters otherwise than
    // the project's database does.
    if (model().ProjectNastr.YesBaseID) {
        if (const QString why = BaseIDFileNotLoaded(model().ProjectNastr.IndexProj); !why.isEmpty())
            return stopAfterAssembly(QStringLiteral(u"файл базы данных ID параметров не загружен: ") + why);
    }
    // A SCADA access code is a parameter's address: one naming no parameter
    // of this build would reach the console as a dead entry.
    if (const QStringList dead = AccessCodesWithoutParameter(); !dead.isEmpty()) {
        for (const QString& line : firstLinesAndCount(dead)) mainSink().addLogLine(line, LogBlack);
        return stopAfterAssembly(QStringLiteral(u"в списках доступа по АСУ есть адреса без параметров"));
    }
    // A reference in the console settings (a parameter by name, ID, group
    // and number; a journal column) that finds nothing of this build, or
    // another parameter under its numbers, would reach the console pointing
    // elsewhere than the file and the editor say. (A route's transition to
    // no window of its route is refused by the reader of its file.)
    QString ecoNote;
    if (const QStringList faults = SpoReferenceFaults(&ecoNote); !faults.isEmpty()) {
        for (const QString& line : firstLinesAndCount(faults)) mainSink().addLogLine(line, LogBlack);
        return stopAfterAssembly(QStringLiteral(u"в файлах данных пульта есть ссылки, которые не находят в проекте "
                                                u"того, что называют"));
    }
    if (!ecoNote.isEmpty()) mainSink().addLogLine(ecoNote, LogBlack);
    QString reason;
    try {
        PrepareSPOData();
        return true;
    } catch (const ConsoleImageError& e) {
        reason = e.text();
    } catch (const std::exception& e) {
        reason = QString::fromLocal8Bit(e.what());
    } catch (...) {
        reason = QStringLiteral(u"неизвестная ошибка");
    }
    dialogs().messageBox(QStringLiteral(u"Ошибка переноса данных для СПО  после чтения INI!"), QStringLiteral(u"Ошибка"),
                         mb::IconError);
    return stopAfterAssembly(QStringLiteral(u"данные СПО не подготовлены: ") + reason);
}

// The PC tool's parameter lists go into its area of the console image by
// address: one naming no parameter, a current value to edit or a parameter
// twice would reach the tool unchecked.
bool pcToolListsInOrder() {
    // Checked whenever the project has the tool: the lists are its data
    // even when another area of the image stands in for them this time.
    if (!model().ProjectNastr.YesVelmar) return true;
    const QStringList faults = PcToolListFaults();
    if (faults.isEmpty()) return true;
    for (const QString& line : firstLinesAndCount(faults)) mainSink().addLogLine(line, LogBlack);
    return stopAfterAssembly(QStringLiteral(u"в списках параметров ПК-инструмента (PrmVelmar) есть адреса, которые не "
                                            u"находят в проекте своего параметра"));
}

// Lays out the image's sections and the work memory the simulation runs in.
// A failed generation pass has said why (its box or the log pane): one
// failure, one message.
bool allocateSectionsAndMemory() {
    mainSink().showProgress(QStringLiteral(u"Выделение памяти"), 1, 1);
    if (!CreateSections()) return false;
    if (allocateWorkMemory()) return true;
    dialogs().messageBox(QStringLiteral(u"Память не распределена!"), QStringLiteral(u"Ошибка"), mb::IconError);
    return false;
}

// The journal headers; a header that could not be made or written (its box
// says why) leaves the project unbuilt.
bool createJournalHeaders() {
    if (WriteJrnPrmHeaders(model().ProjectNastr.YesPoliLang != 0)) return true;
    return stopAfterAssembly(QStringLiteral(u"заголовки журналов не созданы"));
}

// The log an earlier failed build kept is no longer the latest
// compilation's: beside this build's log it would read as this one's. Only a
// file that starts as every compile log does is one a build kept; a file of
// the user's under that name is left and named.
void removeFailedCompileLog(const QString& project) {
    const QString path = failedCompileLogPath(project);
    if (pathKind(path) == PathKind::Absent) return;
    const QByteArray first = compileLogFirstLine();
    QByteArray head;
    const ReadOutcome read = readUserFileInPieces(path, first.size(), [&](QByteArrayView piece) {
        if (head.isEmpty()) head = piece.toByteArray();
    });
    QString why;
    if (read != ReadOutcome::Read || head != first) {
        mainSink().addLogLine(QStringLiteral(u"Файл %1 не удален: это не журнал компиляции, оставленный неудачной "
                                             u"сборкой (он начинается не так, как журнал)")
                                  .arg(QDir::toNativeSeparators(path)),
                              LogBlack);
        return;
    }
    if (!removeUserFile(path, &why))
        mainSink().addLogLine(QStringLiteral(u"Журнал прошлой неудачной компиляции не удален: ") + why, LogBlack);
}


// The files the build made, held until now, are written together; a write
// that fails leaves every file as it was and the project unbuilt.
// They are one set: the stamp names them, with their new bytes' hashes, as
// "incomplete" before the first rename and "complete" after the last, so
// that a kill in between leaves a set every reader knows to be mixed.
bool commitBuildOutputs(BuildOutputs& outputs) {
    QString error;
    const QString project = projectFileState().ProjectPath;
    std::vector<StampedOutput> stamped;
    // Hashed as they were written: 46 MB of a large project's outputs are
    // not read back for it.
    for (const QString& p : outputs.paths()) stamped.emplace_back(p, outputs.heldSha256(p));
    // Marked once every target passed its checks: a commit refused before
    // its first rename leaves the last build's stamp as it was, and one that
    // failed between renames leaves the set marked as not whole.
    bool renaming = false;
    // The stamp as it was: a commit whose first rename fails changed no
    // output, and gets it back rather than calling the last set mixed.
    const QString stampPath = buildStampPath(project);
    QByteArray earlierStamp;
    const PathKind stampKind = pathKind(stampPath);
    const bool hadStamp = stampKind == PathKind::Regular && readUserFile(stampPath, earlierStamp) == ReadOutcome::Read;
    const auto markOpen = [&](QString* why) { return renaming = writeBuildStamp(project, stamped, false, why); };
    const std::vector<StampedOutput> lastOutputs = LastBuildOutputs(project);
    // This build's outputs, taken before the commit hands them over.
    const QStringList written = outputs.paths();
    if (outputs.commit(&error, markOpen)) {
        // What the last build wrote and this one does not: its file would
        // stand beside this build's as if it were of it.
        for (const QString& line : staleOutputLines(RemoveStaleOutputs(project, lastOutputs, written)))
            mainSink().addLogLine(line, LogBlack);
        QString why;
        if (!writeBuildStamp(project, stamped, true, &why))
            mainSink().addLogLine(QStringLiteral(u"Отметка сборки не записана: ") + why, LogColor(0xFFFF0000));
        removeFailedCompileLog(project);
        return true;
    }
    dialogs().messageBox(error, QStringLiteral(u"Ошибка"), mb::IconError);
    if (renaming && outputs.renamed() == 0 &&
        (hadStamp ? writeFileAtomic(stampPath, earlierStamp)
                  : stampKind == PathKind::Absent && removeUserFile(stampPath)))
        renaming = false;
    // Failed between its renames: some outputs are the new build's already.
    return stopAfterAssembly(renaming ? QStringLiteral(u"файлы сборки записаны частично (они не из одной сборки); "
                                                       u"соберите проект заново")
                                      : QStringLiteral(u"файлы сборки не записаны"));
}

// While it lives, the work-memory header a failed firmware start names a
// variable from is read from the file the build holds (its temporary), not
// from the target, which still holds the last build's.
class HeldHeaderScope {
public:
    explicit HeldHeaderScope(const BuildOutputs& outputs) {
        heldHeaderReader() = [&outputs](const QString& path, QStringList& lines) {
            const QString wanted = QFileInfo(path).absoluteFilePath();
            for (const QString& p : outputs.paths())
                if (QFileInfo(p).absoluteFilePath() == wanted) {
                    const QString held = outputs.heldFile(p);
                    return !held.isEmpty() && readTextLines(held, lines);
                }
            return false;
        };
    }
    ~HeldHeaderScope() { heldHeaderReader() = nullptr; }
    HeldHeaderScope(const HeldHeaderScope&) = delete;
    HeldHeaderScope& operator=(const HeldHeaderScope&) = delete;
};

// While it lives, the compile log is one of the build's held outputs: a
// refused build leaves the last build's log beside the last build's images.
class HeldCompileLog {
public:
    HeldCompileLog() {
        netCompilerHooks().openCompileLog = [](const QString& path) -> std::unique_ptr<PieceOutput> {
            return std::make_unique<Held>(path);
        };
    }
    ~HeldCompileLog() { netCompilerHooks().openCompileLog = nullptr; }
    HeldCompileLog(const HeldCompileLog&) = delete;
    HeldCompileLog& operator=(const HeldCompileLog&) = delete;

private:
    class Held final : public PieceOutput {
    public:
        explicit Held(const QString& path) : writer_(path) {}
        void append(QByteArrayView piece) override { writer_.append(piece); }
        bool finish(QString& error) override { return writer_.finish(&error); }

    private:
        BuildOutputWriter writer_;
    };
};

// Without an initialised firmware only the debugging that needs no firmware
// stays available, and the project counts as not built.
void keepOfflineDebuggingOnly() {
    enable({cmd::DebugMenu, cmd::Functions, cmd::Watch, cmd::WatchState, cmd::Graphs, cmd::Check0x05}, false);
    enable({cmd::Setpoints, cmd::QuickGraphs, cmd::GraphsFileFunc, cmd::UserFunc1, cmd::UserFunc2}, true);
    enable({cmd::CreateFileUst, cmd::ResortFunctions, cmd::Templates, cmd::SyncUstTree, cmd::UstTree, cmd::Menu,
            cmd::AltHeader, cmd::Functional, cmd::WriteFunctional, cmd::TextSection, cmd::CreateEco, cmd::Spo,
            cmd::TestEvent, cmd::BaseId},
           false);
}

// Brings back the windows set aside before the build; a build that logged
// nothing hides the log pane.
void restoreWindowsAfterBuild() {
    const BuildUiHooks& h = buildUiHooks();
    if (h.restoreOpenWindows) h.restoreOpenWindows();
    if (mainSink().logLines().isEmpty() && h.hideLogPanel) h.hideLogPanel();
}

// A build that fails after its compilation keeps that compilation's log
// under a name of its own (the project's <project>.log stays the last good
// build's, beside that build's images): the pane names where it is.
void tellKeptCompileLog(const BuildOutputs& outputs, const QString& project) {
    MainSink& sink = mainSink();
    for (const BuildOutputs::Kept& k : outputs.kept()) {
        sink.showLogPanel();
        if (!k.error.isEmpty()) {
            sink.addLogLine(QStringLiteral(u"Журнал компиляции не сохранен: ") + k.error, LogBlack);
            // What stands at that name is not this compilation's.
            if (!k.earlier.isEmpty())
                sink.addLogLine(QStringLiteral(u"%1 - журнал прошлой сборки, не этой (%2)")
                                    .arg(QDir::toNativeSeparators(k.path), k.earlier),
                                LogBlack);
            continue;
        }
        QString line = QStringLiteral(u"Типы цепей этой компиляции: ") + QDir::toNativeSeparators(k.path);
        // Only a log the stamp of a finished build names with its bytes is
        // called the last good one: not an interrupted build's, nor a folder.
        // (The failure itself may have left other outputs unlike the stamp.)
        const QString good = compileLogPath(project);
        const QString goodName = QFileInfo(good).fileName();
        if (pathKind(good) == PathKind::Regular) {
            const BuildSetState set = checkBuildOutputs(project);
            if (set.kind != BuildSetState::NoStamp && !set.cutShort && set.ofBuild.contains(goodName))
                line += QStringLiteral(u" (%1 остался от последней удачной сборки)").arg(goodName);
        }
        sink.addLogLine(line, LogBlack);
    }
}

bool runHeldStages(BuildOutputs& outputs);

}  // namespace

bool LangFilesRefused() { return langFilesRefused(); }

QString BuildVerdictText(bool built, const QString& reason) {
    if (built)
        return rebuildNote().isEmpty() ? QStringLiteral(u"Проект собран") : rebuildNote();
    const QString text = QStringLiteral(u"Проект не собран");
    // A reason that says "Проект не собран" itself is not prefixed twice.
    if (reason.isEmpty()) return text;
    return reason.startsWith(text) ? reason : text + QStringLiteral(": ") + reason;
}

QString BuildStopReason() {
    if (!stopReason().isEmpty()) return stopReason();
    // A stage that failed in the log (the schematic's faults): its first
    // fault, after the line naming the file if the messages start with one.
    const QStringList& stage = buildStageFailure();
    if (stage.isEmpty()) return QString();
    QString first = stage.front().trimmed();
    if (first.endsWith(QLatin1Char(':')) && stage.size() > 1) first += QLatin1Char(' ') + stage[1].trimmed();
    return first;
}

namespace {
// A build killed while it wrote its files leaves its stamp unfinished: the
// next build says so first, with the files not of one build when it left
// some, so the user knows why the folder did not hold a whole build.
void tellInterruptedBuild(const QString& project) {
    const BuildSetState before = checkBuildOutputs(project);
    if (!before.cutShort) return;
    QString text = QStringLiteral(u"Прошлая сборка проекта %1 была прервана при записи файлов")
                       .arg(QDir::toNativeSeparators(project));
    text += before.kind == BuildSetState::Mixed ? QStringLiteral(u": ") + before.text
                                                : QStringLiteral(u"; ее файлы остались целыми.");
    mainSink().addLogLine(text + QStringLiteral(u" Эта сборка записывает их заново."),
                          before.kind == BuildSetState::Mixed ? 0xFFFF0000 : LogBlack);
}
}  // namespace

bool N29Click() {
    if (mainState().BuildBusy) return false;
    stopReason().clear();
    rebuildNote().clear();
    clearBuildStageFailure();
    resetDefaultedKeys();
    // A damaged [Nastr] value is named before the type check would blame it.
    if (refuseDamagedProjectSettings(projectFileState().ProjectPath)) return false;
    if (!projectTypeChosen()) return false;
    if (!keepParamEditsBeforeBuild()) return false;
    // BuildBusy from here on, not only once the product is dropped: saving and
    // reloading the project report progress, which lets the event loop run,
    // and a second "Собрать все" or a project command taken then would start
    // on a project half reloaded.
    BusyScope busy;
    if (!saveAndReloadProject()) return false;  // the busy scope hides the panel
    // The product of an earlier build is being replaced.
    mainState().ProjectBuilt = 0;
    buildState().LastBuildFailed = true;
    setAsideLinkAndWindows();
    disableBuiltProjectCommands();
    buildState().FuncOrderChanged = 0;
    mainSink().setLogLines({}, Black);
    if (!closeAllChildren()) return false;
    const QString project = projectFileState().ProjectPath;
    tellInterruptedBuild(project);
    // What the stages below make is held in memory and written only when all
    // of them passed: any return before the commit drops it, so a failed
    // build leaves the project folder as it found it, but for this build's
    // compile log, kept under a name of its own.
    BuildOutputs outputs;
    outputs.keepOnFailure(compileLogPath(project), failedCompileLogPath(project));
    const HeldCompileLog heldLog;
    SpecialParamsKept special;
    if (runHeldStages(outputs)) {
        special.keep();
        return true;
    }
    outputs.discard();
    tellKeptCompileLog(outputs, project);
    return false;
}

namespace {

// The stages of "Собрать все" whose files the build holds, to the commit and
// what follows a good one.
bool runHeldStages(BuildOutputs& outputs) {
    resetLangTextCutLog();
    if (!readAndAssemble()) return false;
    if (!prepareSpoData()) return false;
    if (!pcToolListsInOrder()) return false;
    logDefaultedKeys();
    if (!allocateSectionsAndMemory()) return false;
    if (!createJournalHeaders()) return false;
    if (buildUiHooks().newWatchStateList) buildUiHooks().newWatchStateList();
    initPause(buildSettings().initPauseMs);
    enableDebugCommands();
    mainSink().showProgress(QStringLiteral("ResetMicroProg"), 1, 1);
    // The firmware starts on the image in memory, before the files are
    // written: a start that fails leaves the project folder as it was. The
    // variable its failure names is looked up in the header the build holds.
    {
        const HeldHeaderScope heldHeaders(outputs);
        initialisePlugin();
    }
    if (!pluginState().DllInitOK) {
        keepOfflineDebuggingOnly();
        return false;
    }
    if (!commitBuildOutputs(outputs)) {
        disableBuiltProjectCommands();
        return false;
    }
    // The files are written: the table is this build's from here on, for the
    // windows brought back and the numbering report's ECO file below.
    buildState().LastBuildFailed = false;
    buildState().ParamTableOfLastBuild = buildState().ParamTablesMade;
    noteBuiltEcoValues();
    mainState().ProjectBuilt = 1;
    restoreWindowsAfterBuild();
    temporaryNamesWarning();
    numberingReport();
    show(cmd::LangFile, model().ProjectNastr.YesPoliLang != 0);
    return true;
}

}  // namespace

void ResetProjectModel() {
    BuildState& b = buildState();
    mainState().ProjectBuilt = 0;
    langFilesRefused() = false;
    pluginState().DllInitOK = 0;
    resetNetCompiler();
    releaseFuncNoNum();
    if (buildUiHooks().releaseWatchLists) buildUiHooks().releaseWatchLists();
    resetNetlist();
    resetEventTables();
    model().clearBuildTables();
    baseID().BaseIDNet.clear();
    DerivedTables& d = derivedTables();
    d.ListVer.clear();
    d.BasePrmList.clear();
    d.BasePrmIdx.clear();
    d.BasePrmCount = 0;
    d.FunctTextList.clear();
    b.EcoList.clear();
    b.EcoListLoaded = false;
    ReleaseMicroProgStream();
    releaseWorkMemory();
    ReleaseDllIFace(PluginRelease::Reset);
}

bool ResetProject(bool newProject) {
    if (BuildBusy()) return false;
    return resetProjectChecked(newProject);
}

void keepAllocatedMemory() {
#if defined(__GLIBC__)
    // A build of a large project makes and drops tables and texts of many
    // megabytes, stage after stage and build after build. By default the
    // allocator gives each large block pages of its own and hands freed
    // memory back to the system at once, so every stage faults fresh pages
    // in again. Large blocks come from the heap instead, the heap grows in
    // large steps, and what was freed stays for the next stage to reuse.
    static const bool once = [] {
        mallopt(M_MMAP_THRESHOLD, 64 << 20);
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
        mallopt(M_TOP_PAD, 16 << 20);
        return true;
    }();
    (void)once;
#endif
}

void installBuildServices() {
    keepAllocatedMemory();
    installConsoleServices();
    // The main window's reset: refused while a build runs (the build is
    // working on the model).
    shellServices().ResetProject = [](bool) {
        if (BuildBusy()) return;
        ResetProjectModel();
        if (buildUiHooks().forgetBuildVerdict) buildUiHooks().forgetBuildVerdict();
    };
    netCompilerHooks().resetProject = [](bool newProject) { return resetProjectChecked(newProject); };
    shellServices().DropBuild = dropBuiltProject;
    ShellServices& sv = shellServices();
    sv.WriteEcoFile = [] { return CreateProjectEcoFile(); };
    sv.WriteEcoFileTo = [](const QString& path) { return writeProjectEcoFileTo(path); };
    sv.EcoOutsideProjectNote = lastEcoOutsideProjectNote;
    sv.BaseValuesChanged = baseValuesChanged;
    sv.FuncOrderUnsaved = funcOrderUnsaved;
    // The main window's close: Cleanup reports its own failure, then the
    // library goes; a second release finds nothing loaded.
    sv.PluginLoaded = [] { return pluginState().HDllLib != nullptr; };
    sv.PluginCleanup = [] { ReleaseDllIFace(PluginRelease::MainClose); };
    sv.UnloadPlugin = [] { ReleaseDllIFace(PluginRelease::MainClose); };
    shellServices().ClearSPOExtras = ClearSPOExtras;
}

// The ECO file carries a changed order's call numbers back into the schematic.
void N38Click() {
    ShellServices& sv = shellServices();
    if (sv.FunctionRunnerRegistered && sv.FunctionRunnerRegistered() && sv.StopFunctionRunner) sv.StopFunctionRunner();
    funcOrder().FuncOrderRecheck = 0;
    buildState().FuncOrderChanged = 0;
    CheckFuncOrder(true);
    // The functions window shows the new order before anything else runs, so
    // "Шаг" runs the block its highlighted row names.
    mainSink().send(WM_RefreshDebug, kRefreshFunctionOrder, 0);
    if (!buildState().FuncOrderChanged) return;
    // The changed order is an edit until an ECO file carries it: a cancelled
    // ECO dialog leaves it to the exit's (or another project's) question.
    funcOrder().OrderUnsavedProject = projectFileState().ProjectPath;
    if (!CreateProjectEcoFile())
        mainSink().addLogLine(QStringLiteral(u"Новый порядок функций не записан в ECO файл: он будет предложен к сохранению "
                                             u"при выходе и при открытии другого проекта."),
                              LogColor(0xFF0000FF));
}

}  // namespace movra
