#pragma once
// The drive file windows: TForm19 reads a known drive file into a .bin file
// beside the project, TForm28 reads one with a click and then opens the user
// function and the quick graphs, TForm25 writes a PC file into the drive (or
// saves it with its user-file header as a .SCP file).
#include <QDialog>
#include <QWidget>

#include <vector>

#include "core/project_settings.h"
#include "core/ui/shell_window.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace movra {

// TForm19 "Прочитать файл из привода".
class DriveFileReadWindow : public QDialog, public ShellWindow {
    Q_OBJECT
public:
    explicit DriveFileReadWindow(QWidget* parent = nullptr);

    QProgressBar* stepBar() override { return bar_; }

    // On show, the properties graphFileName, graphNumFile, graphKolWord and
    // graphYesFileIndex (set by "Прочитать файл из привода") fill the edits once.
    // Rebuilds the grid from the known files; the current row follows CurrIndexFile.
    void fillGrid();
    // A click on a grid row (1-based; row 0 is the heading).
    void selectRow(int row);
    // "ADD", "EDIT", "DEL", "SAVE"; ADD and EDIT false when the edits were refused.
    bool addEntry();
    bool editEntry();
    void deleteEntry();
    void saveEntries();
    // "OK": starts the reader (false when refused or already running).
    bool startRead();
    // Cancel: stops a running reader, else closes.
    void cancel();

    QTableWidget* grid() const { return grid_; }
    QLineEdit* fileNoEdit() const { return fileNo_; }
    QLineEdit* wordsEdit() const { return words_; }
    QLineEdit* nameEdit() const { return name_; }
    QCheckBox* indexBox() const { return index_; }
    QCheckBox* noUserFuncBox() const { return noUserFunc_; }
    QCheckBox* noGrafBox() const { return noGraf_; }

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // `why`: what the thread said of a failure (empty when nothing).
    void readDone(int status, const QString& name, const QString& why);
    bool entryFromEdits(TFileGrafPrm& out);
    void proposeName();
    void layoutColumns();

    QTableWidget* grid_;
    QLineEdit* fileNo_;
    QLineEdit* words_;
    QLineEdit* name_;
    QCheckBox* index_;
    QCheckBox* noUserFunc_;
    QCheckBox* noGraf_;
    QProgressBar* bar_;
    QLabel* damage_ = nullptr;  // what the read of [FileData] could not take
};

// TForm28: one line per known file with an "OK" that reads it through TForm19.
class DriveFileQuickReadWindow : public QWidget, public ShellWindow {
    Q_OBJECT
public:
    explicit DriveFileQuickReadWindow(QWidget* parent = nullptr);
    // Reloads [FileData] and rebuilds the lines.
    void rebuild();
    // A line's "OK".
    void readLine(int index);
    int lineCount() const { return static_cast<int>(buttons_.size()); }
    QPushButton* lineButton(int i) const { return buttons_.at(static_cast<std::size_t>(i)); }

protected:
    void showEvent(QShowEvent* e) override;

private:
    QWidget* panel_;
    QVBoxLayout* lines_;
    std::vector<QPushButton*> buttons_;
};

// TForm25 "Запись файла  в привод".
class DriveFileWriteWindow : public QDialog, public ShellWindow {
    Q_OBJECT
public:
    explicit DriveFileWriteWindow(QWidget* parent = nullptr);

    QProgressBar* stepBar() override { return bar_; }

    // The chosen file and the file number shown; loads it (false with the
    // message when it cannot be read: the body stays empty).
    bool setFile(const QString& path, int fileNo);
    // "OK": starts the writer.
    bool startWrite();
    // "Сохранение файла": the header from the edits and the body as <path>.SCP.
    bool saveScp();
    void cancel();

    const QByteArray& body() const { return body_; }
    bool hadHeader() const { return hadHeader_; }
    QLineEdit* fileNoEdit() const { return fileNo_; }
    QLineEdit* versionEdit() const { return version_; }
    QLineEdit* signatureEdit() const { return signature_; }

private:
    void writeDone(int status, const QString& why = QString());

    QString path_;
    QByteArray body_;
    bool loaded_ = false;
    bool hadHeader_ = false;
    QLineEdit* fileNo_;
    QLineEdit* version_;
    QLineEdit* signature_;
    QProgressBar* bar_;
};

}  // namespace movra
