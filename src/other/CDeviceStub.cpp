/*
 * Holds the platform-independent device: it builds the timer, logger, file system and mode list at
 * construction, makes the audio and joystick drivers on first request, and drops everything in
 * dependency order on destruction. Every input, whether from the platform, the joystick poll or
 * the event script, goes through postEvent. postEvent adds a pointer move before a button pressed
 * elsewhere, records the event, offers it to the GUI, updates the key and button bytes and then
 * hands it to the user receiver. postScriptedInput must be called once per main-loop pass, since
 * it advances the pass number that the script and the recorder share.
 */
#include "other/CDeviceStub.h"

#include "audio/COpenALDriver.h"
#include "core/Output.h"
#include "event/IEventReceiver.h"
#include "gui/CGUIEnvironment.h"
#include "input/IJoystickDriver.h"
#include "io/CFileSystem.h"
#include "net/CSocketNetworkDevice.h"
#include "other/CLogger.h"
#include "other/CTimer.h"
#include "other/ICursorControl.h"
#include "core/IOSOperator.h"
#include "scene/CSceneManager.h"
#include "video/IVideoDriver.h"

#include <cstdlib>

namespace kelvo
{

CDeviceStub::CDeviceStub(const zu::core::CString& applicationVersion, zu::ITimer* timer)
{
    m_logger = new CLogger();
    // m_version already holds ENGINE_VERSION from its member initialiser, so the banner and the
    // comparison use the engine's version, not the application's.
    zu::core::zuLog(zu::core::ELL_BANNER, "Kelvo version %s", m_version.c_str());
    if (applicationVersion != m_version)
        zu::core::zuLog(zu::core::ELL_WARNING,
                        "Warning: The version of the Kelvo (%s) does not match the version of "
                        "the application (%s).",
                        m_version.c_str(), applicationVersion.c_str());
    if (timer)
    {
        // A caller's timer gets an extra reference here, which the destructor's dropAndClear
        // releases; otherwise the device owns a timer of its own.
        timer->grab();
        m_timer = timer;
    }
    else
        m_timer = new CTimer();
    m_fileSystem = new io::CFileSystem();
    m_videoModeList = new CVideoModeList();
}

CDeviceStub::~CDeviceStub()
{
    // Components go before the services they were built on; network
    // devices first, so no thread of theirs outlives anything.
    for (auto& entry : m_networkDevices)
        entry.second->drop();
    m_networkDevices.clear();
    zu::dropAndClear(m_guiEnvironment);
    // The scene's meshes and node textures belong to the driver.
    zu::dropAndClear(m_sceneManager);
    zu::dropAndClear(m_joystickDriver);
    zu::dropAndClear(m_audioDriver);
    zu::dropAndClear(m_videoDriver);
    zu::dropAndClear(m_cursorControl);
    zu::dropAndClear(m_videoModeList);
    // The file system and timer go after the audio driver and the GUI, which were handed them when
    // made.
    zu::dropAndClear(m_fileSystem);
    zu::dropAndClear(m_osOperator);
    zu::dropAndClear(m_timer);
    zu::dropAndClear(m_logger);
}

zu::audio::IAudioDriver* CDeviceStub::getAudioDriver()
{
    if (!m_audioDriver)
        m_audioDriver = createAudioDriver();
    return m_audioDriver;
}

zu::audio::IAudioDriver* CDeviceStub::createAudioDriver()
{
    return new audio::COpenALDriver(m_fileSystem, m_timer);
}

zu::input::IJoystickDriver* CDeviceStub::getJoystickDriver()
{
    // m_joysticksTried makes createJoystickDriver run only once, so a platform that returns null
    // is not asked again on every call.
    if (!m_joystickDriver && !m_joysticksTried)
    {
        m_joysticksTried = true;
        m_joystickDriver = createJoystickDriver();
    }
    return m_joystickDriver;
}

void CDeviceStub::pollJoysticks()
{
    if (!m_joystickDriver)
        return;
    m_joystickDriver->poll(m_eventPoster);
    // The axes are read after the poll of the pass, so the recorder writes the values this pass's
    // events left.
    if (m_recorder)
        m_recorder->recordPadAxes(m_pass, *m_joystickDriver);
}

void CDeviceStub::postScriptedPad(const SScriptedInput&)
{
    // The warning is logged at the first pad line only; later pad lines are dropped silently.
    if (!m_padLinesReported)
        zu::core::zuLogText("Event script: this device has no joystick driver for pad lines",
                            zu::core::ELL_WARNING);
    m_padLinesReported = true;
}

zu::IVideoModeList* CDeviceStub::getVideoModeList()
{
    // The list is filled on first request; if the platform adds no modes, it is asked again on
    // each request.
    if (m_videoModeList->getModeCount() == 0)
        fillVideoModeList(*m_videoModeList);
    return m_videoModeList;
}

bool CDeviceStub::setDriverType(zu::EDriverType type)
{
    // Only the first type other than EDT_NONE is kept; setting EDT_NONE leaves the type open to a
    // later call.
    if (m_driverType != zu::EDT_NONE)
        return false;
    m_driverType = type;
    return true;
}

// Key codes 0..254 index the first 255 bytes of m_inputState; 255 and above would reach the mouse
// bytes, so they read as up.
bool CDeviceStub::isKeyDown(uint32_t key) const { return key < 255 && m_inputState[key] != 0; }

bool CDeviceStub::isMouseButtonDown(int button) const
{
    if (!ZU_CHECK(button >= 0) || !ZU_CHECK(button < 5))
        return false;
    return m_inputState[255 + button] != 0;
}

void CDeviceStub::setEventReceiver(zu::event::IEventReceiver* receiver)
{
    // The receiver is kept so that createGUIAndScene can hand it to a GUI made later.
    m_userReceiver = receiver;
    if (m_logger)
        m_logger->setReceiver(receiver);
    if (m_guiEnvironment)
        m_guiEnvironment->setUserEventReceiver(receiver);
}

void CDeviceStub::createGUIAndScene()
{
    zu::dropAndClear(m_guiEnvironment);
    // The GUI is made even without a video driver; the scene manager only with one, otherwise it
    // stays null.
    m_guiEnvironment = new gui::CGUIEnvironment(m_fileSystem, m_videoDriver, m_timer, m_osOperator);
    zu::dropAndClear(m_sceneManager);
    if (m_videoDriver)
        m_sceneManager = new scene::CSceneManager(m_videoDriver, m_fileSystem);
    // The new GUI does not know the user receiver yet, so it is handed over again.
    setEventReceiver(m_userReceiver);
}

void CDeviceStub::postEvent(const zu::event::SEngineEvent& event)
{
    using namespace zu::event;
    // A button event away from the last known pointer spot first posts a move there. The nested
    // call takes the else branch and stores the spot, so it does not recurse again. Example: with
    // the pointer at (10,10), a press at (40,12) gives a move to (40,12), then the press.
    if (event.type == MouseEvent && event.mouse.action <= Extra2Up &&
        (!m_pointerKnown || event.mouse.x != m_pointerX || event.mouse.y != m_pointerY))
        postEvent(SEngineEvent::makeMouse(MouseMoved, event.mouse.x, event.mouse.y));
    else if (event.type == MouseEvent && event.mouse.action == MouseMoved)
    {
        m_pointerKnown = true;
        m_pointerX = event.mouse.x;
        m_pointerY = event.mouse.y;
    }
    // Every event is recorded, including those the GUI then consumes, so a replay gives the GUI
    // the same input.
    if (m_recorder)
        m_recorder->record(m_pass, event);
    // The GUI comes first: what it consumes changes no input state.
    if (m_guiEnvironment && m_guiEnvironment->postEventFromUser(event))
        return;

    // Only presses and releases change the key bytes; characters, paste and full-screen requests
    // do not.
    if (event.type == KeyEvent && event.key.key < 255)
    {
        if (event.key.action == KeyPressed)
            m_inputState[event.key.key] = 1;
        else if (event.key.action == KeyReleased)
            m_inputState[event.key.key] = 0;
    }
    else if (event.type == MouseEvent)
    {
        uint32_t action = event.mouse.action;
        // Downs are actions 0..4 and each up lies five after its down, as postMouseButton builds
        // them. Action 7 clears byte 255 + 7 - 5 = 257, the byte that action 2 set. Wheel and move
        // actions lie above and change nothing.
        if (action <= Extra2Down)
            m_inputState[255 + action] = 1;
        else if (action <= Extra2Up)
            m_inputState[255 + action - 5] = 0;
    }

    if (m_userReceiver)
        m_userReceiver->onEvent(event);
}

zu::net::INetworkDevice* CDeviceStub::createNetworkDevice(const zu::core::CString& name, int kind)
{
    // An existing name returns that device, whatever kind is asked for.
    if (zu::net::INetworkDevice* existing = getNetworkDevice(name))
        return existing;
    // Any other kind gives null and creates nothing.
    if (kind != net::CSocketNetworkDevice::MODE_PACKET && kind != net::CSocketNetworkDevice::MODE_RAW)
        return nullptr;
    auto* device =
        new net::CSocketNetworkDevice(name, static_cast<net::CSocketNetworkDevice::EMode>(kind));
    // Hosts listen on every address unless told otherwise (127.0.0.1 keeps a
    // game to this machine).
    if (const char* address = getenv("PELLORA_LISTEN_ADDRESS"))
        device->setListenAddress(address);
    m_networkDevices.emplace_back(name, device);
    return device;
}

zu::net::INetworkDevice* CDeviceStub::getNetworkDevice(const zu::core::CString& name)
{
    for (auto& entry : m_networkDevices)
        if (entry.first == name)
            return entry.second;
    return nullptr;
}

void CDeviceStub::removeNetworkDevice(const zu::core::CString& name)
{
    for (auto it = m_networkDevices.begin(); it != m_networkDevices.end(); ++it)
        if (it->first == name)
        {
            zu::net::INetworkDevice* device = it->second;
            // The entry is erased before the drop, so the list never holds a dropped device.
            m_networkDevices.erase(it);
            device->drop();
            return;
        }
}

void CDeviceStub::updateNetworkDevices()
{
    for (auto& entry : m_networkDevices)
        entry.second->update();
}

void CDeviceStub::setFlag(int index, bool value)
{
    // Indices outside 0..2 are ignored; getFlag reads them as false.
    if (index >= 0 && index < 3)
        m_flags[index] = value;
}

bool CDeviceStub::getFlag(int index) const { return index >= 0 && index < 3 && m_flags[index]; }

int32_t CDeviceStub::countClick(int button, int32_t x, int32_t y)
{
    uint32_t now = m_timer->getRealTime();
    // The unsigned subtraction keeps the interval right across a wrap of getRealTime. The window
    // runs from the last press, not the first: presses at 1000, 1200 and 1400 ms at the same spot
    // count 1, 2 and 3.
    bool series = button == m_lastClickButton && now - m_lastClickTime <= 250 &&
                  std::abs(x - m_lastClickX) <= 10 && std::abs(y - m_lastClickY) <= 10;
    if (!series)
    {
        // A broken series starts over here, so the increment below makes this press number 1.
        m_clickCount = 0;
        m_lastClickButton = button;
        m_lastClickX = x;
        m_lastClickY = y;
    }
    m_lastClickTime = now;
    return ++m_clickCount;
}

void CDeviceStub::postMouseButton(int button, bool down, int32_t x, int32_t y, int32_t clicks)
{
    using namespace zu::event;
    if (clicks <= 0)
        clicks = down ? countClick(button, x, y) : m_clickCount;
    else
    {
        // The given count starts or goes on with the series, as a counted one would.
        m_clickCount = clicks;
        m_lastClickButton = button;
        m_lastClickX = x;
        m_lastClickY = y;
        m_lastClickTime = m_timer->getRealTime();
    }
    // Presses use the button number as their action and releases use the button plus five, the
    // layout that postEvent's state bytes rely on.
    auto action = static_cast<MouseAction>(down ? button : button + 5);
    postEvent(SEngineEvent::makeMouse(action, x, y, clicks));
}

void CDeviceStub::postWindowEvent(zu::event::WindowEventKind kind, zu::core::SDimension2i size,
                                  bool flag)
{
    zu::event::SEngineEvent e{};
    e.type = zu::event::WindowEvent;
    e.window.kind = kind;
    e.window.width = size.width;
    e.window.height = size.height;
    // The one flag means focus gained for a focus event and full screen for every other kind.
    if (kind == zu::event::WindowFocusChanged)
        e.window.focused = flag;
    else
        e.window.fullscreen = flag;
    postEvent(e);
}

void CDeviceStub::resizeForScript(zu::core::SDimension2i size)
{
    // The driver is resized before the event is posted, so receivers of the event already find the
    // driver at the new size.
    if (m_videoDriver)
        m_videoDriver->onResize(size);
    postWindowEvent(zu::event::WindowResized, size);
}

void CDeviceStub::recordQuit()
{
    if (m_recorder)
        m_recorder->recordQuit(m_pass);
}

void CDeviceStub::finishRecording()
{
    if (m_recorder)
        m_recorder->finish(m_pass);
    // Resetting destroys the recorder, so events after this are not written.
    m_recorder.reset();
}

bool CDeviceStub::postScriptedInput()
{
    using namespace zu::event;
    // The pass advances even without a script, so the recorder's pass numbers stay those of the
    // main loop. The first call is pass 1, since script lines count from 1.
    ++m_pass;
    if (!m_eventScript)
        return true;
    for (const SScriptedInput& in : m_eventScript->eventsForPass(m_pass))
    {
        switch (in.kind)
        {
        case SScriptedInput::Key:
            if (in.alt && in.code == 13)
            {
                // Alt+Enter is only a full-screen toggle request.
                postEvent(SEngineEvent::makeKey(13, KeyFullscreenToggle, 0, in.shift, in.control));
                break;
            }
            // A key line with both down and up is a tap: press and release in the same pass.
            if (in.down)
            {
                postEvent(SEngineEvent::makeKey(in.code, KeyPressed, 0, in.shift, in.control));
                // A Ctrl press of code 0x56 also posts a paste request; the recorder writes only
                // the press, so this is how a replay pastes.
                if (in.control && in.code == 0x56)
                    postEvent(SEngineEvent::makeKey(in.code, KeyPaste, 0, in.shift, in.control));
            }
            if (in.up)
                postEvent(SEngineEvent::makeKey(in.code, KeyReleased, 0, in.shift, in.control));
            break;
        case SScriptedInput::Character:
            postEvent(SEngineEvent::makeKey(in.code, KeyCharacter, static_cast<uint16_t>(in.code)));
            break;
        case SScriptedInput::MouseButton:
            // An in.clicks of 0 lets postMouseButton count the click as it would for a real press.
            if (in.down)
                postMouseButton(static_cast<int>(in.code), true, in.x, in.y, in.clicks);
            if (in.up)
                postMouseButton(static_cast<int>(in.code), false, in.x, in.y, in.clicks);
            break;
        case SScriptedInput::MouseMove:
            postEvent(SEngineEvent::makeMouse(MouseMoved, in.x, in.y));
            break;
        case SScriptedInput::Wheel:
            postEvent(SEngineEvent::makeMouse(MouseWheel, in.x, in.y, 1, in.wheel));
            break;
        case SScriptedInput::Pad:
            postScriptedPad(in);
            break;
        case SScriptedInput::Focus:
            postWindowEvent(WindowFocusChanged, {}, in.down);
            break;
        case SScriptedInput::Resize:
            resizeForScript({in.x, in.y});
            break;
        case SScriptedInput::Quit:
            // Inputs after a quit in the same pass are not posted.
            return false;
        }
    }
    return true;
}

} // namespace kelvo
