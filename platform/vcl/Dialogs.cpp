/*
 * Runs the open-file and folder dialogs, or a hook installed in their place, and turns the answer
 * into 8-bit paths. TOpenDialog takes its filter and options from a layout placeholder and
 * converts the pipe-separated filter into Qt name filters. It then shows a Qt file dialog that
 * accepts typed names without checking them. SelectDirectory shows a folder tree built here. Both
 * pass the answer through TakeRepresentableNames and report a cancel when nothing remains, leaving
 * their previous result untouched.
 */
#include "Dialogs.h"

#include "CodePage.h"
#include "Forms.h"
#include "FileNames.h"
#include "ShellTexts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// An empty hook means the real dialog is shown.
TOpenDialogHook& OpenHook() { static TOpenDialogHook h; return h; }
TFolderDialogHook& FolderHook() { static TFolderDialogHook h; return h; }

// "Text|*.a; *.b|Text|*.*" as Qt's name filters: "Text (*.a *.b)".
QStringList QtFilters(const AnsiString& filter)
{
    QStringList parts = filter.ToQString().split('|');
    QStringList filters;
    // Parts go in label/pattern pairs, and a trailing label without patterns is dropped.
    // "Text|*.a; *.b|All|*.*" yields "Text (*.a *.b)" and "All (*)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            if (p == "*.*") p = "*";  // every file, also one without an extension
        }
        filters << QString("%1 (%2)").arg(parts[i], patterns.join(' '));
    }
    return filters;
}

// The names in the dialog's file name line: each name in quotes, as the
// dialog writes a choice of several, or else the whole text as one name.
QStringList TypedNames(const QString& text, bool several)
{
    if (text.isEmpty()) return {};
    // With one name allowed, or no quotes typed, the whole text is a single name even if it holds
    // spaces.
    if (!several || !text.contains('"')) return {text};
    QStringList names;
    static const QRegularExpression quoted("\"([^\"]*)\"");
    // For "a.txt" "" "b.txt" the names are a.txt and b.txt; empty quotes add nothing.
    for (const QRegularExpressionMatch& m : quoted.globalMatch(text))
        if (!m.captured(1).isEmpty()) names << m.captured(1);
    return names;
}

// Qt's own open dialog, taking the names it is given as they stand: none is
// tested for existence, and every one counts, in its order, repeats too.
class OpenFileDialog : public QFileDialog {
public:
    OpenFileDialog(QWidget* parent, bool several) : QFileDialog(parent), several_(several)
    {
        // Qt's own widget dialog is required because its children are looked up by object name
        // below.
        setOption(QFileDialog::DontUseNativeDialog);
        setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        // If either child is missing, the Open button keeps the dialog's own enabling. The
        // re-enabling is queued so it runs after the dialog's own reaction to the same edit.
        line_ = findChild<QLineEdit*>("fileNameEdit");
        auto* buttons = findChild<QDialogButtonBox*>("buttonBox");
        open_ = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
        // the dialog disables its button for a name that does not exist; any name will do
        if (line_ && open_)
            connect(line_, &QLineEdit::textChanged, this, [this] { EnableOpen(); }, Qt::QueuedConnection);
    }
    const QStringList& Chosen() const { return chosen_; }

    void accept() override
    {
        // Names come from the typed text, not the view's selection, so a name that does not exist
        // is still returned.
        QStringList names = line_ ? TypedNames(line_->text(), several_) : QStringList();
        // nothing typed, or one folder to open: as the dialog does it
        if (names.isEmpty() || (names.size() == 1 && QFileInfo(Resolved(names[0])).isDir())) {
            QFileDialog::accept();
            return;
        }
        chosen_.clear();
        for (const QString& name : names) chosen_ << Resolved(name);
        // QDialog::accept closes directly, skipping QFileDialog's own acceptance handling.
        QDialog::accept();
    }

private:
    // A relative name resolves against the folder the dialog shows; an absolute one stays as it
    // is.
    QString Resolved(const QString& name) const { return directory().absoluteFilePath(name); }
    void EnableOpen()
    {
        if (!line_->text().isEmpty()) open_->setEnabled(true);
    }
    bool several_;
    QLineEdit* line_ = nullptr;
    QPushButton* open_ = nullptr;
    QStringList chosen_;
};

QWidget* ActiveWindow()
{
    TForm* f = Application->ActiveForm;
    return f ? f->Window() : nullptr;
}

// A folder tree under a prompt, as the shell's folder browser shows it.
std::optional<QString> BrowseForFolder(const TFolderDialogRequest& request, QWidget* owner)
{
    QDialog dialog(owner);
    dialog.setWindowTitle(BrowseForFolderTitle(QLocale()));  // its buttons speak the same language
    dialog.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(&dialog);
    auto* prompt = new QLabel(request.Prompt.ToQString(), &dialog);
    prompt->setWordWrap(true);
    layout->addWidget(prompt);
    auto* model = new QFileSystemModel(&dialog);
    model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    QString root = request.Root.IsEmpty() ? QDir::rootPath() : win::AnsiToQString(request.Root.view());
    model->setRootPath(root);
    auto* tree = new QTreeView(&dialog);
    tree->setModel(model);
    tree->setHeaderHidden(true);
    // Only the name column stays visible.
    for (int c = 1; c < model->columnCount(); ++c) tree->hideColumn(c);
    layout->addWidget(tree);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // OK is enabled only while the current item is a folder. The first call below disables it
    // until something is selected.
    auto okWhenFolder = [=] {
        QModelIndex i = tree->currentIndex();
        buttons->button(QDialogButtonBox::Ok)->setEnabled(i.isValid() && model->isDir(i));
    };
    QObject::connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, &dialog, okWhenFolder);
    okWhenFolder();
    if (!request.InitialSelection.IsEmpty()) {
        // the model reads folders as they are opened: select the start once its parent is read
        QString start = QDir::cleanPath(win::AnsiToQString(request.InitialSelection.view()));
        auto select = [=] {
            QModelIndex index = model->index(start);
            tree->setCurrentIndex(index);
            tree->scrollTo(index, QAbstractItemView::PositionAtCenter);
        };
        QDialog* d = &dialog;
        QObject::connect(model, &QFileSystemModel::directoryLoaded, d, [=](const QString& loaded) {
            // The model reports each folder once it is read. Any loaded folder that is a prefix of
            // the start path may hold the next step toward it, so the selection is retried from
            // the event loop.
            if (start.startsWith(loaded)) QTimer::singleShot(0, d, select);
        });
        QTimer::singleShot(0, &dialog, select);  // once the tree has its size
    }
    dialog.resize(320, 400);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return model->filePath(tree->currentIndex());
}
}  // namespace

void SetOpenDialogHook(TOpenDialogHook hook) { OpenHook() = std::move(hook); }
void SetFolderDialogHook(TFolderDialogHook hook) { FolderHook() = std::move(hook); }

TOpenDialog::TOpenDialog(TComponent* Owner, QWidget* placeholder) : TComponent(Owner)
{
    SetName(AnsiString::FromQString(placeholder->objectName()));
    Filter = AnsiString::FromQString(placeholder->property("Filter").toString());
    // Options is a comma-separated list of names. Unknown names are ignored, and known ones add
    // their bits to the default 0.
    for (const QString& o : placeholder->property("Options").toString().split(',', Qt::SkipEmptyParts)) {
        QString t = o.trimmed();
        if (t == "ofHideReadOnly") Options |= ofHideReadOnly;
        if (t == "ofAllowMultiSelect") Options |= ofAllowMultiSelect;
        if (t == "ofEnableSizing") Options |= ofEnableSizing;
    }
    placeholder->hide();
}

bool TOpenDialog::Execute()
{
    TOpenDialogRequest request{Filter, FilterIndex, Options};
    std::optional<QStringList> chosen;
    if (OpenHook()) {
        chosen = OpenHook()(request);
    } else {
        OpenFileDialog dialog(ActiveWindow(), Options & ofAllowMultiSelect);
        QStringList filters = QtFilters(Filter);
        dialog.setNameFilters(filters);
        // FilterIndex counts from 1; a value out of range leaves Qt's default filter.
        if (FilterIndex >= 1 && FilterIndex <= filters.size()) dialog.selectNameFilter(filters[FilterIndex - 1]);
        dialog.setOption(QFileDialog::ReadOnly, false);
        dialog.setWindowModality(Qt::ApplicationModal);
        // Chosen holds the typed names. When the dialog's own accept ended it instead,
        // selectedFiles() answers.
        if (dialog.exec() == QDialog::Accepted)
            chosen = dialog.Chosen().isEmpty() ? dialog.selectedFiles() : dialog.Chosen();
    }
    if (!chosen) return false;
    QStringList names = TakeRepresentableNames(*chosen, HandleOfWidget(ActiveWindow()));
    // An empty list counts as a cancel and leaves Files as it was.
    if (names.isEmpty()) return false;
    files_.Clear();
    for (const QString& name : names) files_.Add(AnsiString::FromQString(QFileInfo(name).absoluteFilePath()));
    return true;
}

bool SelectDirectory(const AnsiString& Prompt, const AnsiString& Root, AnsiString& Directory,
                     unsigned Flags, TWinControl* Parent)
{
    QString start = win::AnsiToQString(Directory.view());
    // A start folder that does not exist is not passed on, so the browser opens with nothing
    // selected.
    bool startExists = !Directory.IsEmpty() && QFileInfo(start).isDir();
    TFolderDialogRequest request{Prompt, Root, startExists ? Directory : AnsiString(), Flags};
    QWidget* owner = Parent ? Parent->Widget() : ActiveWindow();
    std::optional<QString> chosen = FolderHook() ? FolderHook()(request) : BrowseForFolder(request, owner);
    if (!chosen) return false;
    // A hook may answer with any path; with BIF_RETURNONLYFSDIRS, one that is not an existing
    // folder counts as a cancel.
    if ((Flags & BIF_RETURNONLYFSDIRS) && !QFileInfo(*chosen).isDir()) return false;
    QStringList names = TakeRepresentableNames({*chosen}, HandleOfWidget(owner));
    if (names.isEmpty()) return false;
    // Directory changes only here; every false return leaves it untouched.
    Directory = AnsiString::FromQString(names.front());
    return true;
}
