// The 8-bit edit lines: what a line shows is what its text gives the run.
#include "AppFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// Each test builds both forms, since the edit lines under test belong to Form1.
class EditLine : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        CreateForms();
    }
    // Sends one key press per character; a surrogate pair travels in one event, so 🎵 arrives as a
    // single character.
    static void Type(QWidget* w, const QString& text)
    {
        for (qsizetype i = 0; i < text.size();) {
            qsizetype n = text[i].isHighSurrogate() ? 2 : 1;
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text.mid(i, n));
            QApplication::sendEvent(w, &press);
            i += n;
        }
    }
};

// Characters that code page 1251 holds, such as Ukrainian letters and €, stay in the line; others
// are dropped, e.g. "Ωμέγα 𝄞" leaves only the blank between them.
TEST_F(EditLine, TakesOnlyWhatCodePage1251Holds)
{
    struct Case { const char* name; TEdit* edit; bool paste; const char* input; const char* shown; };
    const Case cases[] = {
        {"Edit1Typed", Form1->Edit1, false, "/out/中文/Доріжки€/", "/out//Доріжки€/"},
        {"Edit1Pasted", Form1->Edit1, true, "/out/Ωμέγα 𝄞/", "/out/ /"},
        {"Edit4Typed", Form1->Edit4, false, " (їжак 🎵)", " (їжак )"},
        {"Edit2Pasted", Form1->Edit2, true, " -448 -日本 -no2ndpass", " -448 - -no2ndpass"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* line = static_cast<QLineEdit*>(c.edit->Widget());
        // Emptied first, since cases that share an edit line would otherwise add up.
        c.edit->SetText("");
        line->setFocus();
        if (c.paste) {
            QApplication::clipboard()->setText(QString::fromUtf8(c.input));
            line->paste();
        } else {
            Type(line, QString::fromUtf8(c.input));
        }
        EXPECT_EQ(line->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(c.edit->Text(), A(c.shown));
        // Converting the 8-bit text back gives exactly what the line shows.
        EXPECT_EQ(c.edit->Text().ToQString(), line->text());
    }
}

}  // namespace
