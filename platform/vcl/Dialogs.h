// The open-file dialog and the folder-browse dialog.
#pragma once
#include "Classes.h"
#include "Controls.h"

#include <QStringList>
#include <optional>

enum TOpenOption { ofHideReadOnly = 1, ofAllowMultiSelect = 2, ofEnableSizing = 4 };

// What a dialog was asked to show, and what answers it: the files or folder
// chosen, or nothing when it was cancelled. Tests put their own answer in place.
struct TOpenDialogRequest {
    AnsiString Filter;
    int FilterIndex;
    unsigned Options;
};
struct TFolderDialogRequest {
    AnsiString Prompt;
    AnsiString Root;
    AnsiString InitialSelection;  // empty: none
    unsigned Flags;
};
using TOpenDialogHook = std::function<std::optional<QStringList>(const TOpenDialogRequest&)>;
using TFolderDialogHook = std::function<std::optional<QString>(const TFolderDialogRequest&)>;
void SetOpenDialogHook(TOpenDialogHook hook);
void SetFolderDialogHook(TFolderDialogHook hook);

class TOpenDialog : public TComponent {
public:
    // Made by the layout from a placeholder that carries its settings.
    TOpenDialog(TComponent* Owner, QWidget* placeholder);
    AnsiString Filter;
    int FilterIndex = 1;
    unsigned Options = 0;
    // Runs the dialog; after a confirmation Files holds the chosen files as
    // full paths, in the dialog's order.
    bool Execute();
    TStrings* Files() { return &files_; }
    AnsiString FileName() const { return files_.Count() ? files_.Strings(0) : AnsiString(); }

private:
    TStringList files_;
};

inline constexpr unsigned BIF_RETURNONLYFSDIRS = 0x0001;
inline constexpr unsigned BIF_NEWDIALOGSTYLE = 0x0040;
inline constexpr unsigned BIF_NONEWFOLDERBUTTON = 0x0200;

// The shell's folder browser: the prompt above the folder tree, the whole tree
// from the top (or from Root), the starting folder selected when it exists.
// On confirmation Directory becomes the chosen folder's path.
bool SelectDirectory(const AnsiString& Prompt, const AnsiString& Root, AnsiString& Directory,
                     unsigned Flags, TWinControl* Parent = nullptr);
