// The group boxes as the class library draws them: the frame's top line
// through the middle of the caption's line, around the controls placed in it.
#include "AppFixture.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>

namespace {

class GroupBoxes : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        CreateForms();
    }
};

TEST_F(GroupBoxes, FrameTheirControlsWithTheCaptionOnTheTopLine)
{
    for (TGroupBox* group : {Form1->GroupBox1, Form1->GroupBox6, Form1->GroupBox5}) {
        auto* box = static_cast<QGroupBox*>(group->Widget());
        SCOPED_TRACE(box->objectName().toStdString());
        const QImage image = box->grab().toImage();
        const QRgb background = box->palette().color(QPalette::Window).rgb();
        const QFontMetrics metrics(box->font());
        const int top = metrics.height() / 2 - 1;
        const int captionEnd = 8 + metrics.horizontalAdvance(box->title());
        auto line = [&](int x, int y) { return image.pixel(x, y) != background; };
        for (int x = 2; x < 8; ++x) EXPECT_TRUE(line(x, top)) << "top line, left of the caption, at x " << x;
        for (int x = captionEnd + 1; x < box->width() - 2; x += 7)
            EXPECT_TRUE(line(x, top)) << "top line, right of the caption, at x " << x;
        for (int y = top + 2; y < box->height() - 2; y += 3) EXPECT_TRUE(line(0, y)) << "left edge at y " << y;
        EXPECT_TRUE(line(box->width() / 2, box->height() - 2)) << "bottom edge";
        for (QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            EXPECT_GT(child->y(), top + 1) << child->objectName().toStdString() << " is not inside the frame";
        // the caption's text stands over the line, half above it
        bool textAbove = false;
        for (int x = 8; x < captionEnd; ++x)
            for (int y = 0; y < top; ++y) textAbove = textAbove || line(x, y);
        EXPECT_EQ(textAbove, !box->title().trimmed().isEmpty());
    }
}

}  // namespace
