/*
 * Builds the about window from the TFORM3 layout, binding six labels and Label2's click handler.
 * That handler opens the build's forum address through the shell. Form3 is the global pointer, and
 * the destructor clears it only while it still points here.
 */
#include "Unit3.h"

#include "BuildSettings.h"
#include "windows.h"

TForm3* Form3 = nullptr;

// The forum page, a setting of the build.
static const char ForumAddress[] = VELMORA_FORUM_URL;

TForm3::TForm3(TComponent* Owner) : TForm(Owner)
{
    ReadLayout("TFORM3", TPublished<TForm3>(this)
                             .Field("Label4", &TForm3::Label4)
                             .Field("Label1", &TForm3::Label1)
                             .Field("Label2", &TForm3::Label2)
                             .Field("Label3", &TForm3::Label3)
                             .Field("Label5", &TForm3::Label5)
                             .Field("Label6", &TForm3::Label6)
                             .Method("Label2Click", &TForm3::Label2Click)
                             .Binding());
}

TForm3::~TForm3()
{
    if (Form3 == this) Form3 = nullptr;
}

void TForm3::Label2Click(TObject*)
{
    ShellExecuteA(Form3->Handle(), "open", ForumAddress, nullptr, nullptr, SW_SHOW);
}
