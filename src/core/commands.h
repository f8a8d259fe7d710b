#pragma once
// The commands of the main window, in one table: each command's key (the
// handler name the main window's action carries), its caption, where it sits
// (menu, menu bar, tool bar) with its short-cut, and whether it starts hidden.
// The main window builds its menus and tool bars from the table; subsystems
// attach their handlers by key. A key not in the table is reported loudly.
#include <QString>

#include <vector>

namespace movra {

namespace cmd {
// "Файл"
inline const QString NewProject = QStringLiteral("NFileCreateClick");      // "Создать проект"
inline const QString OpenProject = QStringLiteral("N26Click");             // "Открыть проект"
inline const QString Save = QStringLiteral("NFileWriteClick");             // "Сохранить"
inline const QString SaveButton = QStringLiteral("sbSaveClick");           // button "Сохранить проект"
inline const QString SaveAs = QStringLiteral("N5Click");                   // "Сохранить как"
inline const QString Exit = QStringLiteral("NExitClick");                  // "Выход"
// "Проект"
inline const QString AddToProject = QStringLiteral("N24Click");            // "Добавить в проект"
inline const QString RemoveFromProject = QStringLiteral("N25Click");       // "Удалить из проекта"
inline const QString ViewProject = QStringLiteral("N17Click");             // "Просмотреть проект"
inline const QString ResetProject = QStringLiteral("N41Click");            // "Сбросить проект"
inline const QString Assemble = QStringLiteral("N37Click");                // "Собрать"
inline const QString BuildAll = QStringLiteral("N29Click");                // "Собрать все "
inline const QString ResortFunctions = QStringLiteral("N38Click");         // "Пересортировать функции"
inline const QString Templates = QStringLiteral("N39Click");               // "Сформировать шаблоны"
inline const QString EnableDebug = QStringLiteral("N19Click");             // "Включить отладку"
inline const QString DriveFile = QStringLiteral("N7Click");                // "Сформировать файл для привода"
inline const QString ViewUstTree = QStringLiteral("N6Click");              // "Просмотреть дерево уставок"
inline const QString SyncUstTree = QStringLiteral("N31Click");             // "Синхронизировать дерево уставок"
inline const QString Menu = QStringLiteral("N60Click");                    // "Меню"
inline const QString UstTree = QStringLiteral("N27Click");                 // "Дерево уставок"
inline const QString SortMenuGroups = QStringLiteral("N2Click");           // "Пересортировать группы меню"
inline const QString Functional = QStringLiteral("NFunctionalClick");      // "Функциональное исполнение"
inline const QString WriteFunctional = QStringLiteral("NWriteFunctionalClick");  // "Записать функционал в привод"
inline const QString TextFilesC = QStringLiteral("N33Click");              // "Создать текстовые файлы (язык С) "
inline const QString OpenFileUst = QStringLiteral("btnOpenFileUstClick");  // "Открыть файл уставок"
inline const QString AltHeader = QStringLiteral("NAltHeaderClick");        // "Сформировать альтернативный h файл"
// "Параметры"
inline const QString ParamSystem = QStringLiteral("N36Click");             // "Просмотреть/редактировать систему параметров"
inline const QString BaseValues = QStringLiteral("Base1Click");            // "Значения Base"
inline const QString CreateFileUst = QStringLiteral("btnCreateFileUstClick");  // "Формирование файла уставок"
inline const QString Ident = QStringLiteral("N210Click");                  // "Идентификация привода - команда $2В"
inline const QString TextSection = QStringLiteral("N34Click");             // "Секция текстов"
inline const QString JrnParams = QStringLiteral("btnJrnPrmClick");         // "Дополнительные параметры"
inline const QString ReadByGroups = QStringLiteral("N40Click");            // "Читать по группам"
inline const QString Read67 = QStringLiteral("N53Click");                  // "Обновлять систему параметров"
// On the menu bar itself
inline const QString LangFile = QStringLiteral("N32Click");                // "Создание языкового файла"
// "Отладка"
inline const QString Functions = QStringLiteral("btnFuncClick");           // "Функции", button "FUNC"
inline const QString Watch = QStringLiteral("btnWatchClick");              // "Watch"
inline const QString WatchState = QStringLiteral("btnWatchStateClick");    // "WatchState"
inline const QString Graphs = QStringLiteral("btnGraphClick");             // "Графики"
inline const QString Check0x05 = QStringLiteral("btn0x05Click");           // "Проверка 5 функции", button "0x05"
inline const QString DriveData = QStringLiteral("N45Click");               // "Данные привода"
inline const QString Setpoints = QStringLiteral("btnReadWritePrmClick");   // "Чтение/запись уставок", button "Prm"
inline const QString QuickGraphs = QStringLiteral("btnQuickGraphClick");   // "Быстрые графики"
inline const QString GraphsFileFunc = QStringLiteral("btnCombinedGraphClick");  // button "Графики+"
inline const QString UserFunc1 = QStringLiteral("btnUserFunc1Click");      // button "Функция 1"
inline const QString UserFunc2 = QStringLiteral("btnUserFunc2Click");      // button "Функция 2"
inline const QString ReadFileFromDrive = QStringLiteral("btnReadFileFromControlClick");  // "Прочитать файл из привода"
inline const QString UserFunc = QStringLiteral("btnUserFuncClick");        // "Вызов пользовательской функции"
inline const QString WriteFileToDrive = QStringLiteral("btnWriteFileToControlClick");  // "Записать файл в привод"
// "Связь с приводом" and the link buttons
inline const QString LinkSettings = QStringLiteral("N43Click");            // "Настройки"
inline const QString LinkParams = QStringLiteral("NsocketClick");          // "Параметры связи"
inline const QString Link = QStringLiteral("SpeedButton3Click");           // button "Связь" (Alt+C)
inline const QString TcpConnect = QStringLiteral("TcpConnectClick");       // button "Подключить"
inline const QString TcpDisconnect = QStringLiteral("TcpDisconnectClick");  // button "Отключить"
// "Календарь "
inline const QString CreateCalendar = QStringLiteral("N48Click");          // "Создать календарь"
inline const QString OpenCalendar = QStringLiteral("N49Click");            // "Открыть календарь"
inline const QString Holidays = QStringLiteral("N50Click");                // "Государственные праздники"
// "Помощь"
inline const QString Help = QStringLiteral("btnHelpClick");                // "Справка", button "Help"
inline const QString UnitConstants = QStringLiteral("N23Click");           // "Константы единиц измерения"
// Tool-bar buttons only
inline const QString CreateEco = QStringLiteral("SpeedButton4Click");      // "Создать ECO файл"
inline const QString TestEvent = QStringLiteral("Butt_TestEvenClick");     // "Test Event"
inline const QString BaseId = QStringLiteral("SpButtBaseIDClick");         // "Base ID"
inline const QString Spo = QStringLiteral("BitBtn_SPOClick");              // "SPO"
inline const QString BridgeOn = QStringLiteral("SpeedButton8Click");       // "Перевод моста в тестовый режим"
inline const QString BridgeOff = QStringLiteral("SpeedButton7Click");      // "Вывод моста из тестового режима"

// Not commands: what the build's enable and show requests name besides them.
inline const QString DebugMenu = QStringLiteral("DebugMenu");  // the menu "Отладка"
inline const QString BridgePanel = QStringLiteral("BridgePanel");  // the panel of the two bridge buttons
}  // namespace cmd

// The top-level menus, by their captions.
namespace menu {
inline const QString File = QStringLiteral(u"Файл");
inline const QString Project = QStringLiteral(u"Проект");
inline const QString Params = QStringLiteral(u"Параметры");
inline const QString Debug = QStringLiteral(u"Отладка");
inline const QString Link = QStringLiteral(u"Связь с приводом");
inline const QString Calendar = QStringLiteral(u"Календарь ");
inline const QString Window = QStringLiteral(u"Окно");  // the open-window list, not in the table
inline const QString Help = QStringLiteral(u"Помощь");
}  // namespace menu

// Where a command sits besides (or instead of) a menu.
enum class CommandPlace {
    Menu,     // an item of the top-level menu `menu`
    MenuBar,  // an item on the menu bar itself
    None,     // no menu item: a tool-bar button only
};

// The groups of tool-bar buttons, in their order on the two rows.
enum class ToolGroup {
    None,
    Project,  // first row: the project buttons
    Debug,    // first row, after a separator: the debugging buttons
    Link,     // second row: the link switches
    Tests,    // second row, after the exchange group
    Bridge,   // second row: the bridge-test panel
};

// The table names only the fields a command uses; the texts default to empty
// (`{}`), so a field left out is not a missing initializer.
struct MainCommand {
    QString key{};                           // the handler name ("N31Click")
    QString caption{};                       // the menu item (the button's when it has no item)
    CommandPlace place = CommandPlace::Menu;
    QString menu{};                          // the top-level menu of a Menu item
    ToolGroup group = ToolGroup::None;       // the tool-bar group of its button
    QString button{};                        // the button's caption
    QString shortcut{};                      // portable key text ("Ctrl+R")
    QString hint{};                          // the button's tool tip
    bool hidden = false;                     // starts hidden
    bool separatorBefore = false;            // a separator before the menu item
    bool checkable = false;                  // a ticked option
    bool enabledByBuild = false;             // enabled by a build, disabled by a project reset
    bool allowedDuringBuild = false;         // runs while a build lets the event loop run
};

// Every command of the main window, in menu order; buttons of one group
// appear in table order.
const std::vector<MainCommand>& mainCommands();
// The command of a key, or nullptr.
const MainCommand* findMainCommand(const QString& key);

// Reports a key that is not in its table: an error line in the log pane and a
// critical message; counted, so tests can insist that none happened.
void reportUnknownKey(const QString& table, const QString& key);
int unknownKeyReports();

}  // namespace movra
