/*
 * Prepares each test by catching message boxes and shell launches in hooks, then setting up the
 * layers and initialising the application under the program's title. The forms are built only when
 * a test calls CreateForms. Teardown destroys the forms, nulls their globals, clears every hook
 * and pumps once. Pump drives Qt's event loop for at least the given time.
 */
#include "AppFixture.h"

#include "Dialogs.h"
#include "LayerSettings.h"
#include "Layout.h"

#include <QApplication>
#include <QElapsedTimer>

// Converts UTF-8 source text through the code page, so expected values compare with what the
// program holds.
AnsiString A(const char* utf8) { return AnsiString(win::Utf8ToAnsi(utf8)); }

void AppTest::SetUp()
{
    // Each box is recorded and answered with boxAnswer, which is IDOK unless a test changes it.
    win::SetMessageBoxHook([this](HWND owner, const std::string& text, const std::string& caption, UINT type) {
        boxes.push_back({owner, text, caption, type});
        return boxAnswer;
    });
    // A wide box fills only the wide text and caption fields and leaves the 8-bit ones empty.
    win::SetMessageBoxWHook([this](HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
        boxes.push_back({owner, {}, {}, type, text, caption});
        return boxAnswer;
    });
    // A default hook reports every launch as done, so tests that don't watch launches need none of
    // their own.
    SetShellExecuteHook([](HWND, const std::string&, const std::string&, int) { return true; });
    SetUpLayers();
    Application->Initialize();
    Application->SetTitle("Eac3to Velmora");
}

void AppTest::TearDown()
{
    Application->DestroyForms();
    // Nulled after the forms are destroyed, so no later test reaches a destroyed window through a
    // global.
    Form1 = nullptr;
    Form3 = nullptr;
    SetLayoutSource(nullptr);
    SetOpenDialogHook(nullptr);
    SetFolderDialogHook(nullptr);
    win::SetMessageBoxHook(nullptr);
    win::SetMessageBoxWHook(nullptr);
    win::SetRefusedNamesNotice(nullptr);
    SetShellExecuteHook(nullptr);
    Pump();
}

void AppTest::CreateForms()
{
    Application->CreateForm(&Form1);
    Application->CreateForm(&Form3);
}

void AppTest::ShowMainWindow()
{
    Form1->Show();
    // Qt may still count an earlier test's window as the active one
    for (int i = 0; i < 100 && Application->ActiveForm != Form1; ++i) {
        QApplication::setActiveWindow(nullptr);
        QApplication::setActiveWindow(Form1->Window());
        Pump(5);
    }
    // A failed ASSERT here returns only from this helper, so the calling test goes on with the
    // failure recorded.
    ASSERT_EQ(Application->ActiveForm, Form1) << "the main window never became active";
}

void AppTest::Pump(int ms)
{
    QElapsedTimer t;
    t.start();
    // Runs at least one pass, so Pump(0) still handles pending events once; each pass spends at
    // most 10 ms.
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    } while (t.elapsed() < ms);
}
