// The print console on the recording driver, and the GUI environment the
// device makes with its window: the one the console and the skin font live in.
#include "gui/GuiTestSupport.h"

#include "event/IEventReceiver.h"
#include "gui/CGUIEnvironment.h"
#include "gui/IGUISkin.h"
#include "host/PrintConsole.h"
#include "io/CFileSystem.h"
#include "platform/CDeviceHeadless.h"

using guitest::CImageCallRecorder;
using guitest::SImageCall;

namespace
{

class PrintConsole : public ::testing::Test
{
protected:
    // The GUI environment was made from the driver and the file system, and the driver from the
    // file system. They are dropped in the reverse of that order.
    void TearDown() override
    {
        m_gui->drop();
        m_driver->drop();
        m_fs->drop();
    }

    // The calls that start a line: those at the left margin.
    std::vector<SImageCall> lineStarts() const
    {
        // The console's left margin is at x 10, so keeping only those calls gives one entry per
        // drawn line, in draw order. Every other recorded call is a later character of some line.
        std::vector<SImageCall> out;
        for (const SImageCall& call : m_driver->calls)
            if (call.x == 10)
                out.push_back(call);
        return out;
    }

    // Default member initializers run in declaration order. The file system therefore exists
    // before the recorder uses it, and both exist before the GUI environment. The recorder's 800
    // by 600 render size gives the 600-pixel height the positions below are checked against.
    kelvo::io::CFileSystem* m_fs = new kelvo::io::CFileSystem();
    CImageCallRecorder* m_driver = new CImageCallRecorder(m_fs, {800, 600});
    kelvo::gui::CGUIEnvironment* m_gui = new kelvo::gui::CGUIEnvironment(m_fs, m_driver);
};

// Builds console lines with the error flag false, i.e. ordinary print output, for tests that only
// care about text and position.
std::vector<pellora::lua::SPrintLine> plain(std::initializer_list<const char*> texts)
{
    std::vector<pellora::lua::SPrintLine> lines;
    for (const char* text : texts)
        lines.push_back({text, false});
    return lines;
}

} // namespace

TEST_F(PrintConsole, ThirtyLinesOnA600PixelRenderSize)
{
    std::vector<pellora::lua::SPrintLine> lines;
    for (int i = 0; i < 30; ++i)
        lines.push_back({"line " + zu::core::CString::fromInt(i), false});
    pellora::states::drawPrintConsole(m_driver, m_gui->getSkin()->getFont(), lines);

    // Newest first, at the bottom; each older one 15 pixels higher.
    const std::vector<SImageCall> starts = lineStarts();
    ASSERT_EQ(starts.size(), 30u);
    // With a 600-pixel render height the newest line sits at 580. The oldest of 30 is 29 steps of
    // 15 higher: 580 - 435 = 145.
    EXPECT_EQ(starts.front().y, 580);
    EXPECT_EQ(starts.back().y, 145);
    for (size_t i = 0; i < starts.size(); ++i)
        EXPECT_EQ(starts[i].y, 580 - 15 * int32_t(i)) << i;
    // "line 29" has seven characters, the others six or seven.
    EXPECT_EQ(m_driver->calls.size(), 20u * 7 + 10u * 6);
    // The recorder gets one call per character: ten lines of six characters and twenty of seven
    // make 200. Each call is drawn opaque white and unclipped.
    for (const SImageCall& call : m_driver->calls)
    {
        EXPECT_EQ(call.color, 0xFFFFFFFFu);
        EXPECT_FALSE(call.clipped);
    }
}

TEST_F(PrintConsole, FollowsTheRenderSize)
{
    // At a 400-pixel height the bottom line moves to 400 - 20 = 380, so the layout follows the
    // render size rather than the 600 the recorder began with.
    m_driver->setRenderScreenSize(640, 400);
    pellora::states::drawPrintConsole(m_driver, m_gui->getSkin()->getFont(), plain({"a", "b"}));
    const std::vector<SImageCall> starts = lineStarts();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].y, 380);
    EXPECT_EQ(starts[1].y, 365);
}

TEST_F(PrintConsole, NothingWithoutLinesOrFont)
{
    // An empty list of lines draws nothing.
    pellora::states::drawPrintConsole(m_driver, m_gui->getSkin()->getFont(), {});
    // A null font draws nothing, even with lines to show.
    pellora::states::drawPrintConsole(m_driver, nullptr, plain({"text"}));
    // The false argument hides the console; these lines carry no error flag, so nothing is left to
    // draw.
    pellora::states::drawPrintConsole(m_driver, m_gui->getSkin()->getFont(), plain({"a", "b"}),
                                      false);
    EXPECT_TRUE(m_driver->calls.empty());
}

TEST_F(PrintConsole, AHiddenConsoleShowsOnlyErrorLinesClosedUp)
{
    // Only E1 and E2 have the error flag set, so only they survive hiding.
    const std::vector<pellora::lua::SPrintLine> lines = {
        {"score 10", false}, {"E1", true}, {"score 20", false}, {"E2", true}, {"x", false}};
    pellora::states::drawPrintConsole(m_driver, m_gui->getSkin()->getFont(), lines, false);
    // The two error lines, newest at the bottom, with no gaps for the others.
    const std::vector<SImageCall> starts = lineStarts();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].y, 580);
    EXPECT_EQ(starts[1].y, 565);
    // Two characters in each of the two error lines give 4 calls.
    EXPECT_EQ(m_driver->calls.size(), 4u);
}

namespace
{

// Ignores every event; only its address matters, to check that the device passes it on to the GUI
// as the user receiver.
class Recorder : public zu::event::IEventReceiver
{
public:
    bool onEvent(const zu::event::SEngineEvent&) override { return false; }
};

} // namespace

TEST(DeviceGUI, MadeWithTheWindowAndGivenTheUserReceiver)
{
    auto* device = new kelvo::CDeviceHeadless("0.7");
    // Before createWindow the device has no GUI environment at all.
    EXPECT_EQ(device->getGUIEnvironment(), nullptr);
    Recorder recorder;
    device->setEventReceiver(&recorder);
    device->setDriverType(zu::EDT_NULL);
    ASSERT_TRUE(device->createWindow({640, 480}, false, false, false, 0));

    // The cast to the concrete environment checks the type and gives access to
    // getUserEventReceiver and getLastMousePosition.
    auto* gui = dynamic_cast<kelvo::gui::CGUIEnvironment*>(device->getGUIEnvironment());
    ASSERT_NE(gui, nullptr);
    EXPECT_EQ(gui->getVideoDriver(), device->getVideoDriver());
    EXPECT_NE(gui->getBuiltInFont(), nullptr);
    EXPECT_EQ(gui->getSkin()->getFont(), gui->getBuiltInFont());
    EXPECT_EQ(gui->getUserEventReceiver(), &recorder);
    // Clearing the device's receiver clears the GUI's as well, so the GUI never keeps a pointer to
    // a receiver the device has let go.
    device->setEventReceiver(nullptr);
    EXPECT_EQ(gui->getUserEventReceiver(), nullptr);

    // Mouse events pass the GUI on their way.
    device->postEvent(zu::event::SEngineEvent::makeMouse(zu::event::MouseMoved, 12, 34));
    EXPECT_EQ(gui->getLastMousePosition().x, 12);
    EXPECT_EQ(gui->getLastMousePosition().y, 34);
    // Only the device is dropped; the GUI pointer came from getGUIEnvironment and is not dropped
    // by the test.
    device->drop();
}
