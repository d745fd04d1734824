/*
 * Turns a form's layout resource into its window. The Qt designer loader builds the widgets and
 * the window's own properties are applied. Each named widget then gets its library component, and
 * the events the widgets and the window name are bound to the form's published methods. Last,
 * every published field is checked and filled. A source set for tests replaces the compiled-in
 * files, and any mismatch throws through Damaged, deleting the half-built window as the exception
 * leaves.
 */
#include "LayoutReader.h"

#include "ComCtrls.h"
#include "Dialogs.h"
#include "MemoWidget.h"
#include "StdCtrls.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QUiLoader>

namespace {

TLayoutSource& Source()
{
    // Empty until SetLayoutSource sets one; while it is empty, layouts come from the resource
    // files.
    static TLayoutSource source;
    return source;
}

AnsiString Text(const QString& s) { return AnsiString::FromQString(s); }

QString Prop(const QObject* o, const char* name) { return o->property(name).toString(); }

// Names are comma-separated with spaces allowed, and unknown names are ignored: "akLeft, akRight"
// gives akLeft | akRight, and "" gives 0.
TAnchors ParseAnchors(const QString& text)
{
    TAnchors a = 0;
    for (const QString& part : text.split(',', Qt::SkipEmptyParts)) {
        QString p = part.trimmed();
        if (p == "akLeft") a |= akLeft;
        else if (p == "akTop") a |= akTop;
        else if (p == "akRight") a |= akRight;
        else if (p == "akBottom") a |= akBottom;
    }
    return a;
}

// The library's component for a widget the layout made, or null.
TComponent* MakeComponent(TForm* form, QWidget* w)
{
    // The first match decides: the vclClass property is looked at before any widget class, and a
    // widget of no listed class gets no component.
    QString cls = Prop(w, "vclClass");
    if (cls == "TOpenDialog") return new TOpenDialog(form, w);
    if (auto* x = qobject_cast<QLabel*>(w)) return new TLabel(form, x);
    if (auto* x = qobject_cast<QPushButton*>(w)) return new TButton(form, x);
    if (auto* x = qobject_cast<QLineEdit*>(w)) return new TEdit(form, x);
    if (auto* x = qobject_cast<QPlainTextEdit*>(w)) return new TMemo(form, x);
    if (auto* x = qobject_cast<QListWidget*>(w)) return new TListBox(form, x);
    if (auto* x = qobject_cast<QComboBox*>(w)) return new TComboBox(form, x);
    if (auto* x = qobject_cast<QCheckBox*>(w)) return new TCheckBox(form, x);
    if (auto* x = qobject_cast<QGroupBox*>(w)) return new TGroupBox(form, x);
    if (auto* x = qobject_cast<QProgressBar*>(w)) return new TProgressBar(form, x);
    return nullptr;
}

// A memo's widget is ours: its copy gives long lines back whole.
class Loader : public QUiLoader {
public:
    // Only QPlainTextEdit is replaced. The name is set as the standard loader would, so the memo
    // is still found by name, and MakeComponent still casts it to QPlainTextEdit.
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override
    {
        if (className != "QPlainTextEdit") return QUiLoader::createWidget(className, parent, name);
        auto* memo = new MemoWidget(parent);
        memo->setObjectName(name);
        return memo;
    }
};

[[noreturn]] void Damaged(const char* resourceName, const AnsiString& why)
{
    throw Exception(AnsiString("Error reading ") + resourceName + ": " + why);
}

void BindEvents(const char* resourceName, QObject* source, TControl* control, TForm* form,
                const TLayoutBinding& published)
{
    for (const QByteArray& name : source->dynamicPropertyNames()) {
        if (!name.startsWith("On")) continue;
        // The property's value names the published method. Damaged throws, so nothing after a
        // missing() call runs.
        std::string method = Prop(source, name.constData()).toStdString();
        auto missing = [&] { Damaged(resourceName, AnsiString("method ") + method.c_str() + " not found"); };
        if (name == "OnKeyDown") {
            auto e = published.key(method);
            // A key event needs a control, so an OnKeyDown on the window itself is reported here.
            if (!e || !control) missing();
            control->OnKeyDown = *e;
        } else if (name == "OnCloseQuery") {
            auto e = published.closeQuery(method);
            if (!e) missing();
            form->OnCloseQuery = *e;
        } else {
            auto e = published.notify(method);
            if (!e) missing();
            // OnClick and OnChange on the window itself, and any other name starting with On, end
            // as unknown events.
            if (name == "OnActivate") form->OnActivate = *e;
            else if (name == "OnClick" && control) control->OnClick = *e;
            else if (name == "OnChange" && control) control->OnChange = *e;
            else Damaged(resourceName, Text("unknown event " + QString(name)));
        }
    }
}

void ApplyWindowSettings(QWidget* window, TPosition& position)
{
    QFont font(Prop(window, "FontName").isEmpty() ? window->font().family() : Prop(window, "FontName"));
    // Only the size of the height counts, so -12 and 12 both give 12 pixels; 0 keeps the default
    // size.
    if (int height = window->property("FontHeight").toInt(); height != 0) font.setPixelSize(std::abs(height));
    window->setFont(font);

    QString pos = Prop(window, "Position");
    position = pos == "poScreenCenter" ? poScreenCenter : pos == "poMainFormCenter" ? poMainFormCenter : poDesigned;

    // The layout gives the outer minimum and its design frame (outer less client).
    int frameW = window->property("FrameWidth").toInt(), frameH = window->property("FrameHeight").toInt();
    // The minimum is set for the client: a minimum of 400 with a frame width of 16 gives 384. A
    // zero minimum leaves the widget's own.
    if (int w = window->property("ConstraintsMinWidth").toInt()) window->setMinimumWidth(w - frameW);
    if (int h = window->property("ConstraintsMinHeight").toInt()) window->setMinimumHeight(h - frameH);

    QString icons = Prop(window, "BorderIcons");
    if (Prop(window, "BorderStyle") == "bsSingle") {
        // bsSingle fixes the window at the size the layout gave it and never adds minimize or
        // maximize buttons.
        window->setFixedSize(window->size());
        Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (icons.contains("biSystemMenu")) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        window->setWindowFlags(flags);
    } else {
        Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (icons.contains("biSystemMenu")) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (icons.contains("biMinimize")) flags |= Qt::WindowMinimizeButtonHint;
        if (icons.contains("biMaximize")) flags |= Qt::WindowMaximizeButtonHint;
        window->setWindowFlags(flags);
    }
}

}  // namespace

void SetLayoutSource(TLayoutSource source) { Source() = std::move(source); }

std::optional<QByteArray> ReadLayoutResource(const std::string& resourceName)
{
    // A set source answers alone, even when it gives nullopt; otherwise "Main" is read from
    // ":/forms/Main.ui".
    if (Source()) return Source()(resourceName);
    QFile file(QString(":/forms/%1.ui").arg(QString::fromStdString(resourceName)));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

QWidget* BuildLayout(TForm* form, const char* resourceName, const TLayoutBinding& published,
                     TPosition& position)
{
    std::optional<QByteArray> data = ReadLayoutResource(resourceName);
    if (!data) throw EResNotFound(AnsiString("Resource ") + resourceName + " not found");

    QBuffer buffer(&*data);
    buffer.open(QIODevice::ReadOnly);
    // The layouts use the standard widgets only: the designer's plugins, which
    // the loader reads as it is made (one brings in all of Qt Quick), would
    // cost start-up time and memory.
    const QStringList libraryPaths = QCoreApplication::libraryPaths();
    // The paths are restored as soon as the loader is made, so the rest of the program keeps its
    // plugin paths.
    QCoreApplication::setLibraryPaths({});
    Loader loader;
    QCoreApplication::setLibraryPaths(libraryPaths);
    QWidget* window = loader.load(&buffer, nullptr);
    if (!window) Damaged(resourceName, Text(loader.errorString()));
    // Owns the window until the end, so every throw below deletes it.
    std::unique_ptr<QWidget> owned(window);
    // A root widget that is not a window is made one.
    if (!window->isWindow()) window->setWindowFlag(Qt::Window);

    ApplyWindowSettings(window, position);
    form->SetName(Text(window->objectName()));

    std::vector<std::pair<QWidget*, TComponent*>> made;
    // findChildren reaches every descendant. Unnamed widgets and Qt's internal ones (named
    // "qt_...") get no component, and all components are made before any event is bound.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || w->objectName().startsWith("qt_")) continue;
        if (TComponent* c = MakeComponent(form, w)) made.emplace_back(w, c);
    }
    for (auto [w, c] : made) {
        auto* control = dynamic_cast<TControl*>(c);
        if (control) {
            // A label sizes itself to its text unless the layout sets AutoSize to "false".
            if (auto* label = qobject_cast<QLabel*>(w); label && w->property("AutoSize").toString() != "false") {
                label->adjustSize();
                control->SetAutoSize(true);
            }
            // Only clBlue is read as a font colour.
            if (Prop(w, "FontColor") == "clBlue") {
                QPalette palette = w->palette();
                palette.setColor(QPalette::WindowText, Qt::blue);
                w->setPalette(palette);
            }
            QString anchors = Prop(w, "Anchors");
            control->SetAnchors(anchors.isEmpty() ? akLeft | akTop : ParseAnchors(anchors));
        }
        BindEvents(resourceName, w, control, form, published);
    }
    // The window binds with no control, so only OnActivate and OnCloseQuery are valid on it.
    BindEvents(resourceName, window, nullptr, form, published);

    // Each published field must name a component of its class, or the layout is reported damaged.
    for (const std::string& field : published.fields) {
        TComponent* c = form->FindComponent(AnsiString(field));
        if (!c || !published.bindField(field, c))
            Damaged(resourceName, AnsiString("no component for the field ") + field.c_str());
    }
    // The caller takes ownership of the window.
    return owned.release();
}
