// The option line: the converter options chosen in the window, in Edit2.
#include "Unit1.h"

#include <set>
#include <utility>

namespace {
// Frame-rate pairs (source index, target index) that need the r8brain
// resampler. Not symmetric: 48.000 and 59.940 go to 29.970 with it, not back.
const std::set<std::pair<int, int>> R8brainPairs = {
    {1, 2}, {1, 4}, {1, 6}, {1, 9},
    {2, 1}, {2, 4}, {2, 6}, {2, 9},
    {3, 4}, {3, 5}, {3, 6}, {3, 7}, {3, 9}, {3, 10},
    {4, 1}, {4, 2}, {4, 3}, {4, 6},
    {5, 3}, {5, 6}, {5, 7}, {5, 9},
    {6, 1}, {6, 2}, {6, 3}, {6, 4}, {6, 5},
    {7, 3}, {7, 4}, {7, 5}, {7, 9},
    {8, 9}, {8, 10},
    {9, 1}, {9, 2}, {9, 3}, {9, 4}, {9, 5}, {9, 7}, {9, 8},
    {10, 3}, {10, 8},
};
// FileFormat's index for AC3. It chooses the bit rate option over the bit depth and resample
// options.
constexpr int Ac3 = 2;
}  // namespace

// Rebuilds Edit2 from scratch from the current controls on each call. Options are appended in a
// fixed order (frame rate, resample, bit depth, bit rate, no2ndpass), each with a leading space.
void TForm1::CreateCommandLine()
{
    AnsiString line;
    if (FrameRate->Checked()) {
        line += " -" + CFPS1->Text();
        line += " -ChangeTo" + CFPS2->Text();
        // Source index 1 to target 2 is in R8brainPairs, so -r8brain is added; 2 to 3 is not, so
        // it is left out.
        if (R8brainPairs.count({CFPS1->ItemIndex(), CFPS2->ItemIndex()})) line += " -r8brain";
    }
    // Index 0 means no resampling. For AC3 output, a rate above 48000 is dropped without any
    // notice.
    if (CResample->ItemIndex() != 0) {
        if (FileFormat->ItemIndex() != Ac3 || CResample->Text().ToInt() <= 48000)
            line += " -resampleTo" + CResample->Text();
    }
    if (FileFormat->ItemIndex() != Ac3 && CBitDepth->ItemIndex() != 0) {
        // Bit depth index 4 asks for -full instead of a -down option.
        if (CBitDepth->ItemIndex() == 4) line += " -full";
        else line += " -down" + CBitDepth->Text();
    }
    if (FileFormat->ItemIndex() == Ac3) line += " -" + CBitRate->Text();
    if (CheckBox1->Checked()) line += " -no2ndpass";
    Edit2->SetText(line);
}

void TForm1::FrameRateClick(TObject*)
{
    bool on = FrameRate->Checked();
    GroupBox1->SetEnabled(on);
    CFPS1->SetEnabled(on);
    CFPS2->SetEnabled(on);
    Label2->SetEnabled(on);
    Label3->SetEnabled(on);
    CreateCommandLine();
}

void TForm1::RadioButton1Click(TObject*)
{
    CreateCommandLine();
    // The bit rate box shows only for AC3, and the bit depth box only for other formats.
    bool ac3 = FileFormat->ItemIndex() == Ac3;
    Label11->SetVisible(ac3);
    CBitRate->SetVisible(ac3);
    Label10->SetVisible(!ac3);
    CBitDepth->SetVisible(!ac3);
}

void TForm1::FormActivate(TObject*)
{
    // Each time the window is activated, the option line and visibility are rebuilt for the
    // current format.
    RadioButton1Click(nullptr);
}
