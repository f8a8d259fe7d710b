/*
 * Keeps every window class in one table that is built once, a hash from class key to its entry
 * that is built on the first lookup, and a lookup that also checks the kind. The hash holds
 * pointers into the table, so findWindowClass and windowClass depend on windowClasses having built
 * it. The kind-checked lookup reports a key that is missing, or that has a different kind, and
 * returns nullptr for both.
 */
#include "core/window_classes.h"

#include <QHash>

#include "core/commands.h"

namespace movra {
namespace {

// The object name is the key with one leading 'T' removed ("TForm19" gives "Form19",
// "TMovra_FormCalendar" gives "Movra_FormCalendar"), and a key without a leading 'T' is kept as it
// is; an empty u"" caption gives an empty QString.
WindowClass w(const char* key, const char16_t* caption, const char* role, WindowKind kind) {
    const QString k = QString::fromLatin1(key);
    return {k, k.startsWith(QLatin1Char('T')) ? k.mid(1) : k, QString::fromUtf16(caption), QString::fromLatin1(role), kind};
}

// The start-up entries must stay in creation order, because windowClasses promises that order to
// the code that creates them.
std::vector<WindowClass> makeTable() {
    using K = WindowKind;
    return {
        w("TForm1", u"", "the main window", K::Main),
        // Start-up windows, in creation order.
        w("TForm2", u"", "start-up window", K::Startup),
        w("TForm5", u"", "start-up window", K::Startup),
        w("TForm15", u"Настрoйки связи", "link settings", K::Startup),
        w("TFormEnterYear", u"Введите год", "year of a new calendar", K::Startup),
        w("TForm20", u"", "setpoint file transfer", K::Startup),
        w("TFormSetParams", u"", "start-up window", K::Startup),
        w("TFormSelectVer", u"", "version choice", K::Startup),
        w("TFormFunctional", u"", "functional variants", K::Startup),
        w("TForm19", u"Прочитать файл из привода", "drive-file read", K::Startup),
        w("TForm21", u"", "start-up window", K::Startup),
        w("TForm_EditJrnRec", u"", "journal record editor", K::Startup),
        w("TFormInputNumFile", u"", "file number input", K::Startup),
        w("TFormSortGrp", u"", "menu group sorting", K::Startup),
        w("TFMovra_EdIzm", u"Константы единиц измерения физических величин", "units constants", K::Startup),
        w("TForm23", u"", "start-up window", K::Startup),
        w("TForm24", u"Настройка дкумента ", "document settings", K::Startup),
        w("TForm25", u"Запись файла  в привод", "drive-file write", K::Startup),
        w("TFormAtrib", u"", "attributes", K::Startup),
        w("TFormDLL", u"", "PC-tool list", K::Startup),
        w("TFormDanZuro07", u"", "console data editor", K::Startup),
        w("TForm27", u"", "start-up window", K::Startup),
        w("TForm_NastrKartReg", u"", "register map settings", K::Startup),
        w("TF_ShowKartReg", u"", "register map view", K::Startup),
        w("TFormVixKartReg", u"", "register map output", K::Startup),
        w("TFormVxKartReg", u"", "register map input", K::Startup),
        w("TFormTablClient", u"", "client table", K::Startup),
        w("TFormWait", u"Информация", "link wait", K::Startup),
        // Child windows.
        w("TForm3", u"", "console setpoint tree", K::Child),
        w("TForm4", u"", "project window (caption: the project file)", K::Child),
        w("TForm6", u"", "parameter system", K::Child),
        w("TForm7", u"Секция текстов", "text section", K::Child),
        w("TForm8", u"Графики", "graphs", K::Child),
        w("TForm9", u"Функции", "functions", K::Child),
        w("TForm10", u"Watch", "watch", K::Child),
        w("TForm11", u"WatchState", "watch state", K::Child),
        w("TForm12", u"Base", "base values", K::Child),
        w("TForm14", u"Проверка 5 функции MODBUS", "function-5 test", K::Child),
        w("TForm16", u"Dump памяти из привода", "memory dump", K::Child),
        w("TForm17", u"Чтение/запись уставок", "setpoint read/write", K::Child),
        w("TForm18", u"Идентификация привода - команда $2B", "drive identification", K::Child),
        w("TForm22", u"", "language editor", K::Child),
        w("TForm26", u"", "console menu tree", K::Child),
        w("TForm28", u"Прочитать файл из привода", "drive-file quick read", K::Child),
        w("TForm_QuickGraph", u"", "quick graph of a file (caption: the file)", K::Child),
        w("TFormAbout", u"Мовра", "about", K::Child),
        w("TFormBaseID", u"", "Base ID", K::Child),
        w("TFormCreateFileUst", u"Формирование файла уставок", "setpoint file editor", K::Child),
        w("TFormEvent", u"Просмотр списка событий", "event list", K::Child),
        w("TFormJrnPrm", u"", "journal parameters", K::Child),
        w("TFormSocket", u"", "exchange journal (caption by link type)", K::Child),
        w("TFormStateHoliday", u"Государственные праздники", "public holidays", K::Child),
        w("TMovra_FormCalendar", u"Календарь", "calendar", K::Child),
    };
}

}  // namespace

// The function-local static is built once, on the first call, and is never changed after that, so
// the returned reference and the addresses of its elements stay valid for the rest of the run.
const std::vector<WindowClass>& windowClasses() {
    static const std::vector<WindowClass> table = makeTable();
    return table;
}

const WindowClass* findWindowClass(const QString& key) {
    // The hash is filled once from the static table and stores the addresses of its elements; a
    // key that appeared twice would keep only its last entry.
    static const QHash<QString, const WindowClass*> byKey = [] {
        QHash<QString, const WindowClass*> h;
        for (const WindowClass& c : windowClasses()) h.insert(c.key, &c);
        return h;
    }();
    // A key that is not in the hash gives a default-constructed pointer, that is nullptr, and
    // nothing is reported here.
    return byKey.value(key);
}

const WindowClass* windowClass(const QString& key, WindowKind kind) {
    const WindowClass* c = findWindowClass(key);
    // An entry with the right key but a different kind is handled the same way as a missing key:
    // it is reported and gives nullptr.
    if (c && c->kind == kind) return c;
    // The kind passed in chooses the report text: Startup gets the start-up wording, and every
    // other kind, Main included, gets the child-window wording.
    reportUnknownKey(kind == WindowKind::Startup ? QStringLiteral(u"окон, создаваемых при запуске")
                                                 : QStringLiteral(u"дочерних окон"),
                     key);
    return nullptr;
}

}  // namespace movra
