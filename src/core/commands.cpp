/*
 * Builds the single table of the main window's commands (menu items, toolbar buttons, their
 * places, groups and flags) and lets callers look an entry up by its key. makeTable runs once, on
 * the first call to mainCommands, whose function-local static then keeps the vector for the rest
 * of the run. findMainCommand indexes that same vector on its own first call, so the pointers it
 * returns point into the table and stay valid as long as it lives. A lookup that misses can be
 * reported through reportUnknownKey, which counts each report and writes it to both the Qt
 * critical log and the main log pane; unknownKeyReports reads that count.
 */
#include "core/commands.h"

#include <QHash>
#include <QtGlobal>

#include <atomic>

#include "platform/main_sink.h"

namespace movra {
namespace {

using P = CommandPlace;
using G = ToolGroup;

// Each entry names only the fields it sets; the rest keep MainCommand's default member values.
// Designated initialisers must appear in the order the fields are declared in MainCommand, so a
// field added to an entry has to be placed by that order or the entry will not compile. The
// entries are grouped under comments by the menu or panel that shows them, and the vector keeps
// the order in which they are listed here.
std::vector<MainCommand> makeTable() {
    // Keys must be unique across the whole table, not just within one menu, because
    // findMainCommand indexes every entry by key alone.
    return {
        // "Файл"
        {.key = cmd::NewProject, .caption = QStringLiteral(u"Создать проект"), .menu = menu::File},
        {.key = cmd::OpenProject, .caption = QStringLiteral(u"Открыть проект"), .menu = menu::File, .group = G::Project,
         .button = QStringLiteral(u"Открыть проект")},
        {.key = cmd::Save, .caption = QStringLiteral(u"Сохранить"), .menu = menu::File},
        {.key = cmd::SaveButton, .caption = QStringLiteral(u"Сохранить проект"), .place = P::None, .group = G::Project,
         .button = QStringLiteral(u"Сохранить проект")},
        {.key = cmd::SaveAs, .caption = QStringLiteral(u"Сохранить как"), .menu = menu::File},
        {.key = cmd::Exit, .caption = QStringLiteral(u"Выход"), .menu = menu::File, .separatorBefore = true,
         .allowedDuringBuild = true},
        // "Проект"
        {.key = cmd::AddToProject, .caption = QStringLiteral(u"Добавить в проект"), .menu = menu::Project, .hidden = true},
        {.key = cmd::RemoveFromProject, .caption = QStringLiteral(u"Удалить из проекта"), .menu = menu::Project,
         .hidden = true},
        {.key = cmd::ViewProject, .caption = QStringLiteral(u"Просмотреть проект"), .menu = menu::Project},
        {.key = cmd::ResetProject, .caption = QStringLiteral(u"Сбросить проект"), .menu = menu::Project, .hidden = true},
        {.key = cmd::Assemble, .caption = QStringLiteral(u"Собрать"), .menu = menu::Project, .hidden = true},
        {.key = cmd::BuildAll, .caption = QStringLiteral(u"Собрать все "), .menu = menu::Project, .group = G::Project,
         .button = QStringLiteral(u"Включить отладку"), .shortcut = QStringLiteral("Ctrl+R")},
        {.key = cmd::CreateEco, .caption = QStringLiteral(u"Создать ECO файл"), .place = P::None, .group = G::Project,
         .button = QStringLiteral(u"Создать ECO файл"), .enabledByBuild = true},
        {.key = cmd::ResortFunctions, .caption = QStringLiteral(u"Пересортировать функции"), .menu = menu::Project,
         .enabledByBuild = true},
        {.key = cmd::Templates, .caption = QStringLiteral(u"Сформировать шаблоны"), .menu = menu::Project},
        {.key = cmd::EnableDebug, .caption = QStringLiteral(u"Включить отладку"), .menu = menu::Project, .hidden = true,
         .enabledByBuild = true},
        {.key = cmd::DriveFile, .caption = QStringLiteral(u"Сформировать файл для привода"), .menu = menu::Project,
         .hidden = true, .allowedDuringBuild = true},
        {.key = cmd::ViewUstTree, .caption = QStringLiteral(u"Просмотреть дерево уставок"), .menu = menu::Project,
         .hidden = true},
        {.key = cmd::SyncUstTree, .caption = QStringLiteral(u"Синхронизировать дерево уставок"), .menu = menu::Project,
         .hidden = true, .enabledByBuild = true},
        {.key = cmd::Menu, .caption = QStringLiteral(u"Меню"), .menu = menu::Project, .hidden = true,
         .enabledByBuild = true},
        {.key = cmd::UstTree, .caption = QStringLiteral(u"Дерево уставок"), .menu = menu::Project, .enabledByBuild = true},
        {.key = cmd::SortMenuGroups, .caption = QStringLiteral(u"Пересортировать группы меню"), .menu = menu::Project,
         .hidden = true},
        {.key = cmd::Functional, .caption = QStringLiteral(u"Функциональное исполнение"), .menu = menu::Project,
         .enabledByBuild = true},
        {.key = cmd::WriteFunctional, .caption = QStringLiteral(u"Записать функционал в привод"), .menu = menu::Project,
         .enabledByBuild = true},
        {.key = cmd::TextFilesC, .caption = QStringLiteral(u"Создать текстовые файлы (язык С) "), .menu = menu::Project,
         .hidden = true},
        {.key = cmd::OpenFileUst, .caption = QStringLiteral(u"Открыть файл уставок"), .menu = menu::Project},
        {.key = cmd::AltHeader, .caption = QStringLiteral(u"Сформировать альтернативный h файл"), .menu = menu::Project,
         .hidden = true, .enabledByBuild = true},
        // "Параметры"
        {.key = cmd::ParamSystem, .caption = QStringLiteral(u"Просмотреть/редактировать систему параметров"),
         .menu = menu::Params},
        {.key = cmd::BaseValues, .caption = QStringLiteral(u"Значения Base"), .menu = menu::Params},
        {.key = cmd::CreateFileUst, .caption = QStringLiteral(u"Формирование файла уставок"), .menu = menu::Params,
         .enabledByBuild = true},
        {.key = cmd::Ident, .caption = QStringLiteral(u"Идентификация привода - команда $2В"), .menu = menu::Params},
        {.key = cmd::TextSection, .caption = QStringLiteral(u"Секция текстов"), .menu = menu::Params,
         .enabledByBuild = true},
        {.key = cmd::JrnParams, .caption = QStringLiteral(u"Дополнительные параметры"), .menu = menu::Params,
         .hidden = true},
        {.key = cmd::ReadByGroups, .caption = QStringLiteral(u"Читать по группам"), .menu = menu::Params,
         .checkable = true, .allowedDuringBuild = true},
        {.key = cmd::Read67, .caption = QStringLiteral(u"Обновлять систему параметров"), .menu = menu::Params,
         .checkable = true, .allowedDuringBuild = true},
        // On the menu bar
        {.key = cmd::LangFile, .caption = QStringLiteral(u"Создание языкового файла"), .place = P::MenuBar},
        // "Отладка": the menu itself is enabled by a build
        {.key = cmd::Functions, .caption = QStringLiteral(u"Функции"), .menu = menu::Debug, .group = G::Debug,
         .button = QStringLiteral("FUNC"), .enabledByBuild = true},
        {.key = cmd::Watch, .caption = QStringLiteral("Watch"), .menu = menu::Debug, .group = G::Debug,
         .button = QStringLiteral("Watch"), .enabledByBuild = true},
        {.key = cmd::WatchState, .caption = QStringLiteral("WatchState"), .menu = menu::Debug, .group = G::Debug,
         .button = QStringLiteral("WatchState"), .enabledByBuild = true},
        {.key = cmd::Graphs, .caption = QStringLiteral(u"Графики"), .menu = menu::Debug, .group = G::Debug,
         .button = QStringLiteral(u"Графики"), .enabledByBuild = true},
        {.key = cmd::Check0x05, .caption = QStringLiteral(u"Проверка 5 функции"), .menu = menu::Debug,
         .group = G::Debug, .button = QStringLiteral("0x05"), .enabledByBuild = true},
        {.key = cmd::DriveData, .caption = QStringLiteral(u"Данные привода"), .menu = menu::Debug, .hidden = true},
        {.key = cmd::Setpoints, .caption = QStringLiteral(u"Чтение/запись уставок"), .menu = menu::Debug,
         .group = G::Debug, .button = QStringLiteral("Prm"), .enabledByBuild = true},
        {.key = cmd::QuickGraphs, .caption = QStringLiteral(u"Быстрые графики"), .menu = menu::Debug,
         .group = G::Debug, .button = QStringLiteral(u"Быстрые графики"), .enabledByBuild = true},
        {.key = cmd::GraphsFileFunc, .caption = QStringLiteral(u"Графики+"), .place = P::None, .group = G::Debug,
         .button = QStringLiteral(u"Графики+"), .enabledByBuild = true},
        {.key = cmd::UserFunc1, .caption = QStringLiteral(u"Функция 1"), .place = P::None, .group = G::Debug,
         .button = QStringLiteral(u"Функция 1"), .enabledByBuild = true},
        {.key = cmd::UserFunc2, .caption = QStringLiteral(u"Функция 2"), .place = P::None, .group = G::Debug,
         .button = QStringLiteral(u"Функция 2"), .enabledByBuild = true},
        {.key = cmd::ReadFileFromDrive, .caption = QStringLiteral(u"Прочитать файл из привода"), .menu = menu::Debug},
        {.key = cmd::UserFunc, .caption = QStringLiteral(u"Вызов пользовательской функции"), .menu = menu::Debug},
        {.key = cmd::WriteFileToDrive, .caption = QStringLiteral(u"Записать файл в привод"), .menu = menu::Debug},
        // "Связь с приводом" and the link buttons
        {.key = cmd::LinkSettings, .caption = QStringLiteral(u"Настройки"), .menu = menu::Link},
        {.key = cmd::LinkParams, .caption = QStringLiteral(u"Параметры связи"), .place = P::MenuBar},
        {.key = cmd::Link, .caption = QStringLiteral(u"Связь"), .place = P::None, .group = G::Link,
         .button = QStringLiteral(u"Связь"), .hint = QStringLiteral(u"Связь с приводом ВКЛ/ВЫКЛ (Alt+C)")},
        {.key = cmd::TcpConnect, .caption = QStringLiteral(u"Подключить"), .place = P::None, .group = G::Link,
         .button = QStringLiteral(u"Подключить")},
        {.key = cmd::TcpDisconnect, .caption = QStringLiteral(u"Отключить"), .place = P::None, .group = G::Link,
         .button = QStringLiteral(u"Отключить")},
        // "Календарь "
        {.key = cmd::CreateCalendar, .caption = QStringLiteral(u"Создать календарь"), .menu = menu::Calendar},
        {.key = cmd::OpenCalendar, .caption = QStringLiteral(u"Открыть календарь"), .menu = menu::Calendar},
        {.key = cmd::Holidays, .caption = QStringLiteral(u"Государственные праздники"), .menu = menu::Calendar},
        // The second row after the exchange group
        {.key = cmd::TestEvent, .caption = QStringLiteral("Test Event"), .place = P::None, .group = G::Tests,
         .button = QStringLiteral("Test Event"), .enabledByBuild = true},
        {.key = cmd::BaseId, .caption = QStringLiteral("Base ID"), .place = P::None, .group = G::Tests,
         .button = QStringLiteral("Base ID"), .enabledByBuild = true},
        {.key = cmd::Spo, .caption = QStringLiteral("SPO"), .place = P::None, .group = G::Tests,
         .button = QStringLiteral("SPO"), .enabledByBuild = true},
        // "Помощь"
        {.key = cmd::Help, .caption = QStringLiteral(u"Справка"), .menu = menu::Help, .group = G::Tests,
         .button = QStringLiteral("Help"), .allowedDuringBuild = true},
        {.key = cmd::UnitConstants, .caption = QStringLiteral(u"Константы единиц измерения"), .menu = menu::Help},
        // The bridge-test panel
        {.key = cmd::BridgeOn, .caption = QStringLiteral(u"Перевод моста в тестовый режим"), .place = P::None,
         .group = G::Bridge, .button = QStringLiteral(u"Перевод моста в тестовый режим")},
        {.key = cmd::BridgeOff, .caption = QStringLiteral(u"Вывод моста из тестового режима"), .place = P::None,
         .group = G::Bridge, .button = QStringLiteral(u"Вывод моста из тестового режима")},
    };
}

// Counts the calls to reportUnknownKey made during the run. It is atomic, so increments coming
// from more than one thread are not lost.
std::atomic<int> g_unknownKeys{0};

}  // namespace

// The table is built on the first call only. C++ makes that initialisation of a local static
// thread-safe, so two first calls arriving together still build it once. Every later call returns
// the same vector, which nothing changes afterwards.
const std::vector<MainCommand>& mainCommands() {
    static const std::vector<MainCommand> table = makeTable();
    return table;
}

// Returns the entry whose key equals `key`, or nullptr when no entry has it. The caller must check
// for null before dereferencing, and can hand the missing key to reportUnknownKey.
const MainCommand* findMainCommand(const QString& key) {
    // The index is built once, by a lambda called in the initialiser of a local static, which also
    // makes its construction thread-safe. It holds pointers to elements of mainCommands()' vector.
    // Those pointers stay valid because that vector is never resized or reassigned after it is
    // made.
    static const QHash<QString, const MainCommand*> byKey = [] {
        QHash<QString, const MainCommand*> h;
        for (const MainCommand& c : mainCommands()) {
            // Q_ASSERT_X is compiled out when QT_NO_DEBUG is defined, so it stops a duplicate key
            // only in debug builds. In a release build the duplicate passes, and the insert below
            // replaces the earlier pointer: the entry listed last wins the lookup.
            Q_ASSERT_X(!h.contains(c.key), "mainCommands", "a key listed twice");
            h.insert(c.key, &c);
        }
        return h;
    }();
    // QHash::value gives a default-constructed value for an absent key, which here is a null
    // pointer. The lookup therefore never inserts anything and never throws on a miss.
    return byKey.value(key);
}

// `table` names the caller's table in which the key was looked up, and it only labels the message.
// For example, key "Foo" and table "menu" give the line: Ошибка программы: ключ "Foo" не найден в
// таблице menu.
void reportUnknownKey(const QString& table, const QString& key) {
    // The count goes up on every call, so a key reported twice counts twice: it counts reports,
    // not distinct keys.
    ++g_unknownKeys;
    const QString line = QStringLiteral(u"Ошибка программы: ключ \"") + key + QStringLiteral(u"\" не найден в таблице ") + table;
    // The text goes in as an argument to "%s", never as the format string itself, so a '%' inside
    // a key or table name is printed as it is. qPrintable yields a local 8-bit copy that lives
    // only until the end of this statement.
    qCritical("%s", qPrintable(line));
    constexpr LogColor red = 0xFFFF0000;
    // The same line also goes to the main window's log, so the report shows up in the application
    // and not only on the debug output.
    mainSink().addLogLine(line, red);
}

// Returns the number of reportUnknownKey calls made so far in this run, duplicates included.
// Nothing in this code ever resets the counter.
int unknownKeyReports() { return g_unknownKeys.load(); }

}  // namespace movra
