/*
 * Unit tests drive a headless device with posted events, scripted input and a settable clock, and
 * check what reaches an event receiver and what input state the device keeps. FakeTimer gives
 * click counting a clock the test moves by hand. Recorder copies every event it is given and lets
 * each one pass on unhandled. NetworkRecorder ignores all traffic and exists only so that servers
 * can start. Each test makes its device with new and releases it with drop. The tests also cover
 * the driver type, the registry of network devices, thread shutdown, scaling of GUI coordinates
 * and edit-box focus.
 */
#include "event/IEventReceiver.h"
#include "core/ITimer.h"
#include "core/IOSOperator.h"
#include "gui/IGUIButton.h"
#include "gui/IGUIEditBox.h"
#include "gui/IGUIEnvironment.h"
#include "net/CSocketNetworkDevice.h"
#include "net/IPacketEventReceiver.h"
#include "net/SSessionParameters.h"
#include "platform/CDeviceHeadless.h"
#include "video/IVideoDriver.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <random>
#include <vector>

using namespace zu::event;

namespace
{

// Both getters read the single ms field, so setting it to 1500 makes getRealTime give 1500 and
// getSeconds give 1.5.
class FakeTimer : public zu::ITimer
{
public:
    uint32_t getRealTime() const override { return ms; }
    double getSeconds() const override { return ms / 1000.0; }
    uint32_t ms = 1000;
};

class Recorder : public IEventReceiver
{
public:
    // Returns false so that each event is reported as unhandled after its copy is stored.
    bool onEvent(const SEngineEvent& e) override
    {
        events.push_back(e);
        return false;
    }
    std::vector<SEngineEvent> events;
};

class NetworkRecorder : public zu::net::IPacketEventReceiver
{
public:
    // Both handlers do nothing; startServer only needs some receiver to hand traffic to.
    void handleNetworkEvent(const SEngineEvent&) override {}
    void handlePacket(uint8_t*, int32_t, int32_t) override {}
};

// Counts the threads of this process as the entries of /proc/self/task, skipping "." and "..". It
// returns 0 when the directory cannot be opened.
size_t threadCount()
{
    size_t n = 0;
    if (DIR* dir = opendir("/proc/self/task"))
    {
        while (dirent* entry = readdir(dir))
            n += entry->d_name[0] != '.';
        closedir(dir);
    }
    return n;
}

// A headless device with an 800 x 600 window (and so a GUI) that hands its
// events to the recorder.
kelvo::CDeviceHeadless* startWithWindow(Recorder& recorder)
{
    auto* device = new kelvo::CDeviceHeadless("0.7");
    // The driver type is set before createWindow, so the window opens on the null driver; a failed
    // createWindow is recorded as a test failure, but the device is still returned.
    device->setDriverType(zu::EDT_NULL);
    EXPECT_TRUE(device->createWindow({800, 600}, false, false, false, 0));
    device->setEventReceiver(&recorder);
    return device;
}

// Each press sets the fake clock to atMs, then expects countClick on that button and position to
// return expectedClicks.
struct Press
{
    uint32_t atMs;
    int button;
    int x, y;
    int expectedClicks;
};

} // namespace

// Worked case from the last series: (0,0) then (10,-10) continues to 2, even though that diagonal
// is about 14 px, so each axis is checked on its own against 10; (21,-10) is 11 px from (10,-10)
// in x and restarts at 1.
TEST(DeviceStub, ClickCountingFollowsTime250MsAndDistance10Px)
{
    const std::vector<std::vector<Press>> series = {
        // Two presses 200 ms and 5 px apart, then a third within 250 ms.
        {{1000, 0, 100, 100, 1}, {1200, 0, 105, 100, 2}, {1450, 0, 105, 95, 3}},
        // Exactly 250 ms continues; 251 ms restarts.
        {{1000, 0, 0, 0, 1}, {1250, 0, 0, 0, 2}, {1501, 0, 0, 0, 1}},
        // Another button in between restarts the count.
        {{1000, 0, 0, 0, 1}, {1100, 1, 0, 0, 1}, {1200, 0, 0, 0, 1}},
        // 11 pixels away restarts; 10 continues.
        {{1000, 0, 0, 0, 1}, {1010, 0, 10, -10, 2}, {1020, 0, 21, -10, 1}},
    };
    for (const auto& presses : series)
    {
        auto* timer = new FakeTimer();
        // The timer goes in as the third constructor argument. The test drops its own reference at
        // once but keeps writing ms afterwards, which relies on the device holding a reference of
        // its own.
        auto* device = new kelvo::CDeviceHeadless("0.7", "", timer);
        timer->drop();
        for (const Press& p : presses)
        {
            timer->ms = p.atMs;
            EXPECT_EQ(device->countClick(p.button, p.x, p.y), p.expectedClicks) << p.atMs;
        }
        device->drop();
    }
}

TEST(DeviceStub, InputStateFollowsPostedEventsAndScriptedInput)
{
    auto* device = new kelvo::CDeviceHeadless("0.7");
    Recorder recorder;
    device->setEventReceiver(&recorder);

    // No window is created here; key state is still tracked from posted events alone, and code
    // 500, never pressed, reads as up.
    device->postEvent(SEngineEvent::makeKey(0x41, KeyPressed));
    EXPECT_TRUE(device->isKeyDown(0x41));
    device->postEvent(SEngineEvent::makeKey(0x41, KeyReleased));
    EXPECT_FALSE(device->isKeyDown(0x41));
    EXPECT_FALSE(device->isKeyDown(500));

    auto script = std::make_unique<kelvo::CEventScript>();
    zu::core::CString error;
    ASSERT_TRUE(script->parse("1 key 0x56 down ctrl\n1 key 13 alt\n1 mouse middle down 3 4\n2 quit\n",
                              error));
    device->setEventScript(std::move(script));
    // The first call posts the pass-1 lines and returns true; the second call, further down,
    // reaches the pass-2 quit line and returns false.
    EXPECT_TRUE(device->postScriptedInput());
    // Ctrl+V gives a press and then a paste request; Alt+Enter only a toggle
    // request; the button moves the pointer first.
    ASSERT_EQ(recorder.events.size(), 2u + 5u);
    EXPECT_EQ(recorder.events[2].key.action, KeyPressed);
    EXPECT_EQ(recorder.events[3].key.action, KeyPaste);
    EXPECT_EQ(recorder.events[4].key.action, KeyFullscreenToggle);
    EXPECT_EQ(recorder.events[5].mouse.action, MouseMoved);
    EXPECT_EQ(recorder.events[6].mouse.action, MiddleDown);
    // The middle button is index 2 for isMouseButtonDown.
    EXPECT_TRUE(device->isMouseButtonDown(2));
    EXPECT_FALSE(device->postScriptedInput());
    device->drop();
}

TEST(DeviceStub, AButtonWhereThePointerIsNotMovesItThereFirst)
{
    Recorder recorder;
    kelvo::CDeviceHeadless* device = startWithWindow(recorder);
    // Collects only mouse events as {action, x, y, clicks} and clears the recorder, so each check
    // sees just what was posted since the one before.
    auto actions = [&] {
        std::vector<std::vector<int32_t>> out;
        for (const SEngineEvent& e : recorder.events)
            if (e.type == MouseEvent)
                out.push_back({int32_t(e.mouse.action), e.mouse.x, e.mouse.y, e.mouse.clicks});
        recorder.events.clear();
        return out;
    };
    device->postEvent(SEngineEvent::makeMouse(MouseMoved, 10, 10));
    device->postEvent(SEngineEvent::makeMouse(LeftDown, 10, 10, 1));
    // The release at (20,30) comes while the pointer is at (10,10), so the device inserts a move
    // to (20,30) before it; the wheel at (500,400) gets no inserted move.
    device->postEvent(SEngineEvent::makeMouse(LeftUp, 20, 30, 1));
    device->postEvent(SEngineEvent::makeMouse(MouseWheel, 500, 400, 1, 1.f));
    const std::vector<std::vector<int32_t>> posted = {
        {MouseMoved, 10, 10, 0}, {LeftDown, 10, 10, 1}, {MouseMoved, 20, 30, 0},
        {LeftUp, 20, 30, 1}, {MouseWheel, 500, 400, 1}};
    EXPECT_EQ(actions(), posted);

    // A scripted click too, with the click count the line gives.
    auto script = std::make_unique<kelvo::CEventScript>();
    zu::core::CString error;
    ASSERT_TRUE(script->parse("1 mouse right click 50 60 clicks 3\n1 mouse right click 50 60\n"
                              "2 focus out\n2 resize 640 480\n",
                              error))
        << error.c_str();
    device->setEventScript(std::move(script));
    device->postScriptedInput();
    // The first line gives 3 clicks. The second line gives none, and the device counts it as 4,
    // the same button at the same spot. Only one move appears, because the pointer is already at
    // (50,60) for the second click.
    const std::vector<std::vector<int32_t>> scripted = {{MouseMoved, 50, 60, 0},
                                                        {RightDown, 50, 60, 3},
                                                        {RightUp, 50, 60, 3},
                                                        {RightDown, 50, 60, 4},
                                                        {RightUp, 50, 60, 4}};
    EXPECT_EQ(actions(), scripted);
    // The second call posts pass 2; the resize also changes the driver's screen width to 640.
    device->postScriptedInput();
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events[0].window.kind, WindowFocusChanged);
    EXPECT_FALSE(recorder.events[0].window.focused);
    EXPECT_EQ(recorder.events[1].window.kind, WindowResized);
    EXPECT_EQ(recorder.events[1].window.width, 640);
    EXPECT_EQ(device->getVideoDriver()->getScreenSize().width, 640);
    device->setEventReceiver(nullptr);
    device->drop();
}

TEST(DeviceStub, SecondDriverTypeIsRefused)
{
    auto* device = new kelvo::CDeviceHeadless("0.7");
    // Only the first setDriverType succeeds; any later call returns false and keeps the first
    // type.
    EXPECT_TRUE(device->setDriverType(zu::EDT_OPENGL));
    EXPECT_FALSE(device->setDriverType(zu::EDT_NULL));
    EXPECT_EQ(device->getDriverType(), zu::EDT_OPENGL);
    device->drop();
}

TEST(DeviceStub, NetworkDevicesAreKeptByName)
{
    auto* device = new kelvo::CDeviceHeadless("0.7");
    // Kind 0 gives the socket device that the thread test below casts to and hosts on; kind 1
    // makes raw devices. Names are compared case-sensitively, so "Game" finds nothing.
    zu::net::INetworkDevice* packets = device->createNetworkDevice("game", 0);
    ASSERT_NE(packets, nullptr);
    // An existing name gives its device whatever the kind; unknown kinds give none.
    EXPECT_EQ(device->createNetworkDevice("game", 1), packets);
    EXPECT_EQ(device->getNetworkDevice("game"), packets);
    EXPECT_EQ(device->createNetworkDevice("other", 2), nullptr);
    EXPECT_EQ(device->getNetworkDevice("other"), nullptr);
    EXPECT_EQ(device->getNetworkDevice("Game"), nullptr);

    NetworkRecorder receiver;
    zu::net::SSessionParameters parameters;
    parameters.gameVersion = "g";
    zu::net::INetworkDevice* raw = device->createNetworkDevice("raw", 1);
    EXPECT_EQ(raw->startServer(&receiver, parameters), -1) << "raw devices do not host";

    // Removing one name leaves the others in place, and recreating "game" with kind 1 gives a raw
    // device rather than the old one.
    device->removeNetworkDevice("game");
    EXPECT_EQ(device->getNetworkDevice("game"), nullptr);
    EXPECT_EQ(device->getNetworkDevice("raw"), raw);
    zu::net::INetworkDevice* again = device->createNetworkDevice("game", 1);
    EXPECT_EQ(again->startServer(&receiver, parameters), -1) << "made anew, in raw mode";
    device->updateNetworkDevices();
    device->drop();
}

TEST(DeviceStub, ReleasingTheDeviceStopsItsNetworkThreads)
{
    size_t before = threadCount();
    auto* device = new kelvo::CDeviceHeadless("0.7");
    auto* host = static_cast<kelvo::net::CSocketNetworkDevice*>(device->createNetworkDevice("h", 0));
    host->setListenAddress("127.0.0.1");
    NetworkRecorder receiver;
    zu::net::SSessionParameters parameters;
    parameters.gameVersion = "g";
    std::mt19937 random(std::random_device{}());
    int result = -1;
    // Tries up to 30 random ports from 20000 to 59999, so a port that is already taken costs only
    // one attempt; startServer returns 0 once a port is bound.
    for (int attempt = 0; attempt < 30 && result != 0; ++attempt)
    {
        parameters.port = 20000 + int(random() % 40000);
        result = host->startServer(&receiver, parameters);
    }
    ASSERT_EQ(result, 0);
    EXPECT_GT(threadCount(), before);
    device->drop();
    // The count is taken right after drop, so the release must join the server's threads before it
    // returns.
    EXPECT_EQ(threadCount(), before);
}

TEST(DeviceStub, TheGuiWorksInRenderPixelsWhileScriptsKeepWindowPixels)
{
    Recorder recorder;
    auto* device = startWithWindow(recorder);
    zu::gui::IGUIEnvironment* gui = device->getGUIEnvironment();
    ASSERT_NE(gui, nullptr);
    // A 400 x 300 render size in the 800 x 600 window halves both window coordinates for the GUI.
    device->getVideoDriver()->setRenderScreenSize(400, 300);
    // The rectangle spans x 100..180 and y 100..130; 4 is the element id.
    zu::gui::IGUIElement* button = gui->addButton({100, 100, 180, 130}, nullptr, 4, "OK");
    gui->drawAll();

    // (280, 230) on the window is (140, 115) in render pixels: on the button.
    device->postEvent(SEngineEvent::makeMouse(MouseMoved, 280, 230));
    device->postEvent(SEngineEvent::makeMouse(LeftDown, 280, 230, 1));
    device->postEvent(SEngineEvent::makeMouse(LeftUp, 280, 230, 1));
    EXPECT_EQ(gui->getLastMousePosition().x, 140);
    EXPECT_EQ(gui->getLastMousePosition().y, 115);
    // The button took the press and the release; the move and the GUI's
    // reports reach the receiver, the move in window pixels.
    std::vector<int32_t> reports;
    int moves = 0;
    for (const SEngineEvent& e : recorder.events)
    {
        if (e.type == GuiEvent)
        {
            // Every GUI report must name the button as its caller.
            EXPECT_EQ(e.gui.caller, button);
            reports.push_back(e.gui.eventType);
        }
        else if (e.type == MouseEvent)
        {
            ++moves;
            EXPECT_EQ(e.mouse.action, MouseMoved);
            EXPECT_EQ(e.mouse.x, 280);
            EXPECT_EQ(e.mouse.y, 230);
        }
    }
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(reports, (std::vector<int32_t>{GuiButtonHovered, GuiClicked}));
    EXPECT_FALSE(device->isMouseButtonDown(0)) << "what the GUI took changes no input state";
    device->drop();
}

TEST(DeviceStub, AFocusedEditBoxTakesTheKeysFirstAndPastesTheDeviceClipboard)
{
    Recorder recorder;
    auto* device = startWithWindow(recorder);
    zu::gui::IGUIEnvironment* gui = device->getGUIEnvironment();
    ASSERT_NE(gui, nullptr);
    // The GUI uses the device's OS operator, so the clipboard text copied below is what the paste
    // reads.
    EXPECT_EQ(gui->getOSOperator(), device->getOSOperator());
    zu::gui::IGUIEditBox* box = gui->addEditBox("", {100, 100, 300, 120}, true, nullptr, 5);
    // (150, 110) lies inside the box rectangle, x 100..300 and y 100..120; the click gives the box
    // focus.
    device->postEvent(SEngineEvent::makeMouse(MouseMoved, 150, 110));
    device->postEvent(SEngineEvent::makeMouse(LeftDown, 150, 110, 1));
    device->postEvent(SEngineEvent::makeMouse(LeftUp, 150, 110, 1));
    ASSERT_TRUE(gui->hasFocus(box));
    recorder.events.clear();

    // "a" typed, then Ctrl+V as the device reports it: the key, the paste
    // request, the control character, the releases.
    device->postEvent(SEngineEvent::makeKey(0x41, KeyPressed));
    device->postEvent(SEngineEvent::makeKey(0x61, KeyCharacter, 0x61));
    device->postEvent(SEngineEvent::makeKey(0x41, KeyReleased));
    device->getOSOperator()->copyToClipboard(" and the clipboard");
    // The trailing true marks Control held, as the recorder test reads back in its second record.
    device->postEvent(SEngineEvent::makeKey(0x11, KeyPressed, 0, false, true));
    device->postEvent(SEngineEvent::makeKey(0x56, KeyPressed, 0, false, true));
    device->postEvent(SEngineEvent::makeKey(0x56, KeyPaste, 0, false, true));
    // The control character adds nothing to the text, as the expected result below shows.
    device->postEvent(SEngineEvent::makeKey(0x16, KeyCharacter, 0x16));
    device->postEvent(SEngineEvent::makeKey(0x56, KeyReleased, 0, false, true));
    device->postEvent(SEngineEvent::makeKey(0x11, KeyReleased));
    EXPECT_EQ(box->getText().str(), "a and the clipboard");

    // The receiver (and so the script) saw only the releases, and the key
    // state the device keeps is that of released keys.
    std::vector<uint32_t> released;
    for (const SEngineEvent& e : recorder.events)
        if (e.type == KeyEvent)
        {
            EXPECT_EQ(e.key.action, KeyReleased);
            released.push_back(e.key.key);
        }
    // Only the three releases reach the receiver, in the order they were posted.
    EXPECT_EQ(released, (std::vector<uint32_t>{0x41, 0x56, 0x11}));
    EXPECT_FALSE(device->isKeyDown(0x41));
    device->drop();
}
