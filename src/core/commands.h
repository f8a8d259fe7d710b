#pragma once
// Handler names of main-window commands that headless code enables, shows or
// runs.
#include <QString>

namespace movra {

// The commands whose state the build and the reset change, by the handler
// names of the main window's actions.
namespace cmd {
inline const QString DebugMenu = QStringLiteral("DebugMenu");  // the menu "Отладка"
inline const QString Functions = QStringLiteral("btnFuncClick");
inline const QString Watch = QStringLiteral("btnWatchClick");
inline const QString WatchState = QStringLiteral("btnWatchStateClick");
inline const QString Graphs = QStringLiteral("btnGraphClick");
inline const QString Check0x05 = QStringLiteral("btn0x05Click");
inline const QString Setpoints = QStringLiteral("btnReadWritePrmClick");
inline const QString QuickGraphs = QStringLiteral("btnQuickGraphClick");
inline const QString GraphsFileFunc = QStringLiteral("btnCombinedGraphClick");
inline const QString UserFunc1 = QStringLiteral("btnUserFunc1Click");
inline const QString UserFunc2 = QStringLiteral("btnUserFunc2Click");
inline const QString CreateFileUst = QStringLiteral("btnCreateFileUstClick");  // "Формирование файла уставок"
inline const QString ResortFunctions = QStringLiteral("N38Click");            // "Пересортировать функции"
inline const QString Templates = QStringLiteral("N39Click");                  // "Сформировать шаблоны"
inline const QString EnableDebug = QStringLiteral("N19Click");                // "Включить отладку"
inline const QString SyncUstTree = QStringLiteral("N31Click");                // "Синхронизировать дерево уставок"
inline const QString UstTree = QStringLiteral("N27Click");                    // "Дерево уставок"
inline const QString Menu = QStringLiteral("N60Click");                       // "Меню"
inline const QString AltHeader = QStringLiteral("NAltHeaderClick");           // "Сформировать альтернативный h файл"
inline const QString Functional = QStringLiteral("NFunctionalClick");         // "Функциональное исполнение"
inline const QString WriteFunctional = QStringLiteral("NWriteFunctionalClick");  // "Записать функционал в привод"
inline const QString TextSection = QStringLiteral("N34Click");                // "Секция текстов"
inline const QString LangFile = QStringLiteral("N32Click");                   // "Создание языкового файла"
inline const QString Spo = QStringLiteral("BitBtn_SPOClick");                 // "SPO"
inline const QString TestEvent = QStringLiteral("Butt_TestEvenClick");        // "Test Event"
inline const QString BaseId = QStringLiteral("SpButtBaseIDClick");            // "Base ID"
inline const QString CreateEco = QStringLiteral("SpeedButton4Click");         // "Создать ECO файл"
inline const QString BridgeOff = QStringLiteral("SpeedButton7Click");         // "Вывод моста из тестового режима"
inline const QString BridgePanel = QStringLiteral("BridgePanel");             // the panel of the two bridge buttons
}  // namespace cmd

}  // namespace movra
