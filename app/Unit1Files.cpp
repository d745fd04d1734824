// The input list and the output folder.
#include "Unit1.h"

#include "windows.h"

#include <vector>

namespace {
// The name up to and including its last path separator.
AnsiString FolderOf(const AnsiString& name)
{
    // LastDelimiter gives the 1-based position of the last '/', or 0 when there is none. So
    // "/a/b.ac3" gives "/a/", and a bare name gives an empty folder.
    return name.SubString(1, name.LastDelimiter("/"));
}
}  // namespace

// While Button1 is disabled the drop is thrown away. DragFinish still runs on that path, so the
// drop handle is freed either way.
void TForm1::WMDropFiles(TMessage& Message)
{
    auto drop = reinterpret_cast<HDROP>(Message.WParam);
    if (!Button1->Enabled()) {
        DragFinish(drop);
        return;
    }
    // The index 0xFFFFFFFF asks for the number of dropped files rather than for a name.
    UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // the whole name, however long: a cut path would name another file
        std::vector<char> buffer(DragQueryFileA(drop, i, nullptr, 0) + 1);
        // The size passed counts the terminator, which is why the buffer holds the length plus
        // one.
        DragQueryFileA(drop, i, buffer.data(), UINT(buffer.size()));
        AnsiString name(buffer.data());
        DWORD attributes = GetFileAttributesA(name.c_str());
        // Only paths known to be folders are skipped. A path whose attributes cannot be read is
        // still added.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        // The output folder defaults to the first file's folder, but only when the list is empty
        // and no folder has been chosen yet.
        if (FileList->Items()->Count() == 0 && Edit1->Text().IsEmpty()) Edit1->SetText(FolderOf(name));
        FileList->Items()->Add(name);
        ClearFileList->SetEnabled(true);
        DeleteFile1->SetEnabled(true);
        BStart->SetEnabled(true);
        // Adding any file resets both progress bars, so no figure from an earlier run stays on
        // screen.
        Progress1->SetPosition(0);
        ProgressBar1->SetPosition(0);
    }
    DragFinish(drop);
}

void TForm1::Button1Click(TObject*)
{
    // If the dialog is cancelled, nothing changes.
    if (!OpenDialog->Execute()) return;
    if (FileList->Items()->Count() == 0 && Edit1->Text().IsEmpty())
        Edit1->SetText(FolderOf(OpenDialog->Files()->Strings(0)));
    FileList->Items()->AddStrings(*OpenDialog->Files());
    ClearFileList->SetEnabled(true);
    DeleteFile1->SetEnabled(true);
    BStart->SetEnabled(true);
    Progress1->SetPosition(0);
    ProgressBar1->SetPosition(0);
}

void TForm1::DeleteFile1Click(TObject*)
{
    // ItemIndex is -1 when nothing is selected, so the press does nothing.
    if (FileList->ItemIndex() < 0) return;
    FileList->Items()->Delete(FileList->ItemIndex());
    // Emptying the list one item at a time disables the same three buttons that ClearFileListClick
    // does.
    if (FileList->Items()->Count() == 0) {
        ClearFileList->SetEnabled(false);
        DeleteFile1->SetEnabled(false);
        BStart->SetEnabled(false);
    }
}

void TForm1::ClearFileListClick(TObject*)
{
    FileList->Items()->Clear();
    ClearFileList->SetEnabled(false);
    DeleteFile1->SetEnabled(false);
    BStart->SetEnabled(false);
}

void TForm1::Button2Click(TObject*)
{
    AnsiString folder = Edit1->Text();
    // folder starts as the current output folder so the dialog opens there. It is overwritten only
    // when the user confirms.
    if (!SelectDirectory("Виберіть папку для зберігання файлів", "", folder,
                         BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_NONEWFOLDERBUTTON))
        return;
    Edit1->SetText(folder);
    // The text is read back so the result always ends in '/', the same form FolderOf produces.
    AnsiString text = Edit1->Text();
    // an empty path has no last character; it stays empty
    if (!text.IsEmpty() && text[text.Length()] != '/') Edit1->SetText(text + "/");
}
