#pragma once
// Connects the parameter-system grid to the main window: the window class
// TForm6 that "Просмотреть/редактировать систему параметров" opens, with the
// commands of its tool bar.
#include <QObject>

#include <functional>

class QDialog;

namespace movra {

class MainWindow;
class ParamGridWindow;

void connectParamGridCommands(MainWindow& window);

// Every export of the parameter table asks this first: true, after saying
// why, when the table holds no record (before a build, or a project without
// parameters). Such an export would write a book, a document or a constants
// file with no parameter, over the one an earlier build left.
bool refuseEmptyParamTableExport();

// The tool-bar commands of a parameter-system window. The neighbouring
// editors are the main window's start-up windows, shown modally.
class ParamGridCommands : public QObject {
    Q_OBJECT
public:
    explicit ParamGridCommands(ParamGridWindow* window);

    // "Round": every limit and default becomes the raw value of its text in
    // the view "по Base"; Esc stops it between rows, and so does the window
    // going away meanwhile.
    void Round();
    // The constants file ConstDR.pas in the current folder.
    void WriteConstants();
    void ExportWorkbook();
    void ImportWorkbook();
    // The parameter document, or the register-map builder.
    void ExportDocument();
    void AddAttributes();
    void ExtraFlags();
    void BaseValues();

    // Runs a start-up window modally; tests replace it.
    using ModalRunner = std::function<int(QDialog&)>;
    static ModalRunner& modalRunner();
    // Runs the pending events between rows of Round (processEvents); tests
    // replace it to act while Round runs.
    static std::function<void()>& roundEvents();
    // How often Round runs them, in milliseconds (30; 0: before every row).
    static int& roundEventInterval();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    int runStartupWindow(const QString& className, const std::function<void(QDialog&)>& prepare = {});
    void openRegisterMap(int lang);

    ParamGridWindow* window_;
    bool escape_ = false;
};

// Makes a parameter-system window with its cell editors and tool-bar commands.
ParamGridWindow* makeParamGridWindowWithCommands(QWidget* parent);

}  // namespace movra
