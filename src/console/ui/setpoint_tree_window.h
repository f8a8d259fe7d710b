#pragma once
// The console setpoint tree window (TForm3, "Дерево уставок для пульта"): the
// tree of groups, journals and parameters the operator console shows, the
// editor of a group's or journal record's console properties (TForm13), the
// functional assignment and file number of a group, reordering of groups by
// dragging, the console images and their write into the drive; and the file
// number dialog (TFormInputNumFile).
#include <QDialog>
#include <QTreeWidget>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

#include "console/pult_tree.h"
#include "core/ui/shell_window.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QSpinBox;
class QToolButton;

namespace movra {

// TForm13: a group's or a journal record's name, help text, visibility for
// the three levels and element kind.
class PultElementEditor : public QDialog {
    Q_OBJECT
public:
    explicit PultElementEditor(QWidget* parent = nullptr);
    QLineEdit* nameEdit() const { return edit1_; }          // Edit1
    QPlainTextEdit* textEdit() const { return richEdit1_; }  // RichEdit1, at most 128 characters
    QCheckBox* visibility(int level) const { return vis_[level]; }  // 0 Master, 1 Techn, 2 User
    QComboBox* kindList() const { return kind_; }
    void setFlags(int flags);
    int flags() const;  // visibility bits + kind * 8
    // The lines of the text box joined without separators.
    QString joinedText() const;

private:
    QLineEdit* edit1_ = nullptr;
    QPlainTextEdit* richEdit1_ = nullptr;
    QCheckBox* vis_[3] = {};
    QComboBox* kind_ = nullptr;
};

// TFormInputNumFile: "Номер файла".
class InputNumFileDialog : public QDialog {
    Q_OBJECT
public:
    explicit InputNumFileDialog(QWidget* parent = nullptr);
    QSpinBox* editNumFile() const { return edit_; }  // EditNumFile, 0..65535

private:
    QSpinBox* edit_ = nullptr;
};

// The tree view: every drag over it is accepted; a drop goes to the window.
class PultTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit PultTreeView(QWidget* parent = nullptr);
    std::function<void(QTreeWidgetItem* target)> dropped;

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
};

class PultTreeWindow : public QWidget, public ShellWindow {
    Q_OBJECT
public:
    // `build` false makes an empty window for a stored tree (setNodes).
    explicit PultTreeWindow(QWidget* parent = nullptr, bool build = true);
    ~PultTreeWindow() override;

    // Item data: the three numbers of a node.
    static constexpr int StateRole = Qt::UserRole;
    static constexpr int ImageRole = Qt::UserRole + 1;
    static constexpr int SelectedRole = Qt::UserRole + 2;
    static int state(const QTreeWidgetItem* i);
    static int image(const QTreeWidgetItem* i);
    static int selected(const QTreeWidgetItem* i);

    QTreeWidget* tree() const { return tree_; }
    QProgressBar* stepBar() override { return bar_; }
    QWidget* progressPanel() const { return panel_; }
    QAction* n10() const { return n10_; }
    QAction* n2() const { return n2_; }
    QAction* n3() const { return n3_; }
    QToolButton* saveButton() const { return sbSave_; }
    QToolButton* writeButton() const { return speedButton1_; }

    // Fills the tree from the project tables and selects the first node; false
    // (the tree as it was) when the tables were refused.
    bool BuildPultTree();
    // A tree from elsewhere (a stored tree): the window shows it as it is.
    void setNodes(const std::vector<PultTreeNode>& roots);
    std::vector<PultTreeNode> nodes() const;
    // Stores the tree's group order into the project and rebuilds the tree.
    void SavePultTree();

    // The popup's items for the selected node (nothing selected: no node).
    void PopupMenu1Popup();
    // An element's new name and text: an empty name is refused, characters
    // CP1251 lacks are named and accepted only when the user agrees.
    // False (after saying why, the dialog set back to the group's own kind)
    // when the group cannot take the kind chosen in `d`.
    bool acceptKind(const TGroup* group, PultElementEditor& d);
    bool acceptElementTexts(const QString& name, const QString& text);
    void N10Click();  // "Редактировать элемент"
    void N2Click();   // "Редактировать функциональное назначение"
    void N3Click();   // "Редактировать номер файла"
    // Drop of the selected node on `target`; true when the tree changed.
    bool TreeViewPultDragDrop(QTreeWidgetItem* target);
    void sbSaveClick();        // "Сохранить файл"
    void SpeedButton2Click();  // "Сохранить файл с журналом"
    void SpeedButton1Click();  // "Создать файл и записать в привод"

    // How the window runs its modal dialogs (tests answer them).
    using DialogRunner = std::function<int(QDialog&)>;
    static DialogRunner& dialogRunner();

protected:
    void closeEvent(QCloseEvent* e) override;
    // Esc closes the window as its × does (the close asks about the edits).
    void keyPressEvent(QKeyEvent* e) override;

private:
    void showPopup(const QPoint& pos);
    int runDialog(QDialog& d);
    bool isRecordNode(const QTreeWidgetItem* i) const;
    bool isGroupNode(const QTreeWidgetItem* i) const;
    const TGroup* groupOf(const QTreeWidgetItem* i) const;
    void saveAndMakeImages();
    // The group order of the tree into the project (the save without the rebuild).
    void saveOrder();

    PultTreeView* tree_ = nullptr;
    QMenu* popup_ = nullptr;
    QAction* n10_ = nullptr;
    QAction* n2_ = nullptr;
    QAction* n3_ = nullptr;
    QToolButton* sbSave_ = nullptr;
    QToolButton* speedButton2_ = nullptr;
    QToolButton* speedButton1_ = nullptr;
    QWidget* panel_ = nullptr;
    QProgressBar* bar_ = nullptr;
    bool closed_ = false;
};

// While one exists, new tree windows come empty (a stored tree is loaded into
// them) instead of building their tree from the tables.
class NoPultTreeBuildScope {
public:
    NoPultTreeBuildScope();
    ~NoPultTreeBuildScope();
    NoPultTreeBuildScope(const NoPultTreeBuildScope&) = delete;
    NoPultTreeBuildScope& operator=(const NoPultTreeBuildScope&) = delete;
    static bool active();
};

}  // namespace movra
