/*
 * Starts the application: initializes it, sets the title, creates the main form and then the about
 * form, and runs the message loop. Any exception that reaches here is shown in the application's
 * exception box. A non-Exception one is first rethrown as a plain Exception so it can be shown the
 * same way.
 */
#include "Velmora.h"

#include "Forms.h"
#include "Unit1.h"
#include "Unit3.h"

int WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    try {
        try {
            Application->Initialize();
            Application->MainFormOnTaskBar = true;
            Application->SetTitle("Eac3to Velmora");
            Application->CreateForm(&Form1);
            Application->CreateForm(&Form3);
            Application->Run();
        } catch (Exception& exception) {
            Application->ShowException(&exception);
        } catch (...) {
            try {
                throw Exception("");
            } catch (Exception& exception) {
                Application->ShowException(&exception);
            }
        }
    } catch (...) {
        // the display itself failed: nothing more can be shown
    }
    return 0;
}
