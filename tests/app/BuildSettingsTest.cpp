// The build's settings reach the about window and the program as they were
// given, whatever characters they hold.
#include "AppFixture.h"

#include "awkward/BuildSettings.h"

#include <QFile>
#include <QLabel>

namespace {

class BuildSettings : public AppTest {};

TEST_F(BuildSettings, AnAuthorAndAnAddressWithMarkupArriveAsGiven)
{
    SetLayoutSource([](const std::string& resource) -> std::optional<QByteArray> {
        QFile f(resource == "TFORM3" ? QString(AWKWARD_SETTINGS_DIR "TFORM3.ui") : QString(":/forms/TFORM1.ui"));
        if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
        return f.readAll();
    });
    ASSERT_NO_THROW(CreateForms());
    ASSERT_NE(Form3, nullptr);
    EXPECT_EQ(Form3->Label6->Caption(), AnsiString(R"(Ann & Bob <b>"x"</b> \ 'y' )"));
    EXPECT_EQ(static_cast<QLabel*>(Form3->Label6->Widget())->textFormat(), Qt::PlainText);
    EXPECT_EQ(std::string(VELMORA_AUTHOR), R"(Ann & Bob <b>"x"</b> \ 'y' )");
    EXPECT_EQ(std::string(VELMORA_FORUM_URL), R"(https://forum.example.org/?a=1&b="2"\x</a>)");
}

}  // namespace
