#pragma once
// The console-data editor the page tests drive offscreen: a project with the
// operator console switched on, its file in a temporary folder, and the
// editor's widgets found by their object names.
#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include "../console_fixture.h"
#include "compiler/netlist_events.h"
#include "console/ui/console_editor_window.h"
#include "test_support.h"

namespace movra::test {

// Clears the project, its settings and the console tables, switches the
// console on and places the project file Pump.pjk in folder.
inline void resetConsoleProject(const QTemporaryDir& folder) {
    resetConsoleState();
    model().ProjectNastr.YesSPO_Zuro07 = 1;
    projectFileState().ProjectPath = folder.path() + QStringLiteral("/Pump.pjk");
}

// A console of version 1 over one parameter and one event net: the word
// "Word" at address 300, with a value of each text.
inline void setOneEventWord(const QStringList& values) {
    model().ProjectNastr.VerForZuro07 = 1;
    model().TblParam.resize(1);
    resetEventTables();
    TEventNet w;
    w.EventText = QStringLiteral("Word");
    w.EventPrmAdr = 300;
    for (const QString& v : values) {
        TREvt e;
        e.ValueText = v;
        w.MassValue.push_back(e);
    }
    TGGEventNet g;
    g.MassGrEvent = {w};
    eventTables().MassGEventNet = {g};
}

// The editor is made before SetUp: a test's SetUp calls resetConsoleProject()
// first, then fills what its pages show, and shows the window in the test.
class ConsoleEditorTest : public ::testing::Test {
protected:
    void resetConsoleProject() { test::resetConsoleProject(dir); }
    template <typename T>
    T* child(const char* name) {
        T* w = window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QTemporaryDir dir;
    ScopedUi ui;
    ConsoleEditorWindow window;
};

}  // namespace movra::test
