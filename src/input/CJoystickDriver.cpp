/*
 * Keeps the state of joysticks and pads read through a backend and turns the changes between polls
 * into engine events. initialise takes a first look at which devices are there; poll, called once
 * per pass, reads every joystick number and every pad slot, sends button, added and removed events
 * to the receiver, and stores axes scaled to floats for getAxis and isButtonPressed. Numbers below
 * getJoystickCount() index the growable joystick list, numbers from FIRST_PAD on index the fixed
 * pad slots. Pad vibration is kept per slot, sent again at intervals while polled, and stopped
 * when the driver is destroyed.
 */
#include "input/CJoystickDriver.h"

#include "core/ITimer.h"
#include "core/Output.h"
#include "event/IEventReceiver.h"
#include "event/SEngineEvent.h"

#include <algorithm>

namespace kelvo::input
{
namespace
{

using namespace zu::input;
using zu::event::SEngineEvent;

// A slot's name until a pad with a name of its own sits in it.
const char* const PAD_SLOT_NAME = "Xbox 360 Controller";
const char* const UNNAMED = "Unknown device";

// Raw platform units to -1 .. 1 (or 0 .. 1): the most negative raw value
// would reach just beyond -1.
float scaled(int raw, float lowest)
{
    // Raw 16384 gives about 0.5 and 32767 exactly 1; with a lowest bound of 0, as the triggers
    // use, any negative raw value reads as 0.
    return std::clamp(static_cast<float>(raw) * (1.0f / 32767.0f), lowest, 1.0f);
}

zu::core::CString nameOrUnknown(const zu::core::CString& name)
{
    // An empty name from the backend becomes the fallback text, so a name passed through here is
    // never empty.
    return name.empty() ? zu::core::CString(UNNAMED) : name;
}

} // namespace

CJoystickDriver::CJoystickDriver(std::unique_ptr<IJoystickBackend> backend, zu::ITimer* timer)
    : m_backend(std::move(backend)), m_timer(timer)
{
    // The driver holds a reference to the timer while it lives; a null timer is accepted and only
    // turns off the timed renewal of vibration.
    if (m_timer) m_timer->grab();
    // An empty pad slot still answers getProductName with the slot name; lose puts this name back
    // when a pad leaves.
    for (SJoystickState& pad : m_pads)
        pad.productName = PAD_SLOT_NAME;
}

CJoystickDriver::~CJoystickDriver()
{
    // A pad left vibrating would go on for up to a minute after the game.
    for (int slot = 0; slot < PAD_SLOTS; ++slot)
        if (m_pads[slot].vibration[0] || m_pads[slot].vibration[1])
            m_backend->rumblePad(slot, 0, 0);
    // Releases the reference grabbed in the constructor.
    zu::dropAndClear(m_timer);
}

bool CJoystickDriver::initialise()
{
    // Without a ready backend the driver reports failure and every slot stays absent.
    if (!m_backend || !m_backend->isReady()) return false;
    zu::core::zuLogText("Successfully created DirectInput", zu::core::ELL_INFORMATION);
    m_backend->update();
    for (int slot = 0; slot < PAD_SLOTS; ++slot)
        if (m_backend->hasPad(slot))
        {
            zu::core::zuLogText("Found XBOX device", zu::core::ELL_INFORMATION);
            m_pads[slot].present = true;
            m_pads[slot].productName = nameOrUnknown(m_backend->getPadName(slot));
        }
    // The list takes one entry per backend slot; slots without a device stay in it as absent
    // entries.
    m_joysticks.resize(static_cast<size_t>(m_backend->getJoystickSlots()));
    for (size_t i = 0; i < m_joysticks.size(); ++i)
    {
        SJoystickState& joystick = m_joysticks[i];
        joystick.present = m_backend->hasJoystick(static_cast<int>(i));
        // connected starts equal to present, so the first poll of a joystick found here sends no
        // JoystickAdded event, since arrive runs only for an absent entry.
        joystick.connected = joystick.present;
        if (joystick.present)
        {
            zu::core::zuLogText("Found joystick device", zu::core::ELL_INFORMATION);
            joystick.productName = nameOrUnknown(m_backend->getJoystickName(static_cast<int>(i)));
        }
    }
    return true;
}

const CJoystickDriver::SJoystickState* CJoystickDriver::stateOf(int joystick) const
{
    // The joystick range is checked first, so if the joystick list reaches FIRST_PAD those numbers
    // name joysticks, not pads.
    if (joystick >= 0 && joystick < getJoystickCount())
        return &m_joysticks[static_cast<size_t>(joystick)];
    if (joystick >= FIRST_PAD && joystick < FIRST_PAD + PAD_SLOTS)
        return &m_pads[joystick - FIRST_PAD];
    return nullptr;
}

bool CJoystickDriver::isButtonPressed(int joystick, int button) const
{
    const SJoystickState* state = stateOf(joystick);
    // An unknown number or a button outside 0 .. JOYSTICK_BUTTONS-1 reads as not pressed.
    return state && button >= 0 && button < JOYSTICK_BUTTONS && state->buttons[button];
}

float CJoystickDriver::getAxis(int joystick, int axis) const
{
    const SJoystickState* state = stateOf(joystick);
    // Likewise an unknown number or axis reads as 0.
    return state && axis >= 0 && axis < JOYSTICK_AXES ? state->axes[axis] : 0.0f;
}

zu::core::CString CJoystickDriver::getProductName(int joystick) const
{
    const SJoystickState* state = stateOf(joystick);
    if (!state) return zu::core::CString();
    // A number freed by an unplugged joystick keeps no name of its own.
    return nameOrUnknown(state->productName);
}

bool CJoystickDriver::isConnected(int joystick) const
{
    const SJoystickState* state = stateOf(joystick);
    // present follows the added and removed events, while connected only records whether the last
    // read worked.
    return state && state->present;
}

int CJoystickDriver::getPadCount() const
{
    // Counts pad slots only; joysticks are not included.
    return static_cast<int>(std::count_if(std::begin(m_pads), std::end(m_pads),
                                          [](const SJoystickState& pad) { return pad.present; }));
}

void CJoystickDriver::setVibration(int joystick, int leftMotor, int rightMotor)
{
    // Only pad numbers vibrate; joystick numbers and unknown numbers are ignored.
    if (joystick < FIRST_PAD || joystick >= FIRST_PAD + PAD_SLOTS) return;
    SJoystickState& pad = m_pads[joystick - FIRST_PAD];
    // The motor values are cut to their low 16 bits, so 65536 becomes 0 and -1 becomes 65535.
    pad.vibration[0] = static_cast<uint16_t>(leftMotor & 0xFFFF);
    pad.vibration[1] = static_cast<uint16_t>(rightMotor & 0xFFFF);
    // The send time starts the interval after which pollPad sends the same values again.
    pad.vibrationSentAt = m_timer ? m_timer->getRealTime() : 0;
    // Sent even to an empty slot; the stored values are what pollPad starts when a pad arrives
    // there.
    m_backend->rumblePad(joystick - FIRST_PAD, pad.vibration[0], pad.vibration[1]);
}

void CJoystickDriver::setButton(SJoystickState& state, int joystick, int button, bool down,
                                zu::event::IEventReceiver& target)
{
    // Only a change raises an event, so a button held over many polls sends one press and later
    // one release.
    if (state.buttons[button] == down) return;
    state.buttons[button] = down;
    target.onEvent(SEngineEvent::makeJoystick(!down, joystick, button));
}

void CJoystickDriver::arrive(SJoystickState& state, int joystick, const zu::core::CString& name,
                             zu::event::IEventReceiver& target)
{
    zu::core::zuLogText(joystick < FIRST_PAD ? "Found joystick device" : "Found XBOX device",
                        zu::core::ELL_INFORMATION);
    state.present = true;
    state.productName = nameOrUnknown(name);
    target.onEvent(SEngineEvent::makeJoystickDevice(zu::event::JoystickAdded, joystick));
}

void CJoystickDriver::lose(SJoystickState& state, int joystick, int buttons,
                           zu::event::IEventReceiver& target)
{
    // An absent device is not lost again, so reads that keep failing poll after poll send only one
    // removed event.
    if (!state.present) return;
    // Held buttons are released first, so the receiver sees their release events before
    // JoystickRemoved.
    for (int b = 0; b < buttons; ++b)
        setButton(state, joystick, b, false, target);
    std::fill(std::begin(state.axes), std::end(state.axes), 0.0f);
    state.vibration[0] = state.vibration[1] = 0;
    state.present = false;
    // A joystick number loses its name, while a pad slot gets its slot name back as in the
    // constructor.
    state.productName = joystick < FIRST_PAD ? zu::core::CString() : PAD_SLOT_NAME;
    zu::core::zuLog(zu::core::ELL_INFORMATION, "Joystick %d was unplugged", joystick);
    target.onEvent(SEngineEvent::makeJoystickDevice(zu::event::JoystickRemoved, joystick));
}

void CJoystickDriver::poll(zu::event::IEventReceiver& target)
{
    if (!m_backend || !m_backend->isReady()) return;
    // A device that arrived is read at once instead of at its slot's next try.
    if (m_backend->update())
        for (SJoystickState& pad : m_pads)
            if (!pad.connected) pad.countdown = 0;

    // New entries beyond the current list start absent and are read in the loop below like the
    // others.
    const int slots = m_backend->getJoystickSlots();
    if (slots > getJoystickCount())
        m_joysticks.resize(static_cast<size_t>(slots), SJoystickState());
    for (int i = 0; i < getJoystickCount(); ++i)
        pollJoystick(i, target);
    // Trailing numbers nobody uses any more are given up.
    while (!m_joysticks.empty() && !m_joysticks.back().present &&
           getJoystickCount() > m_backend->getJoystickSlots())
        m_joysticks.pop_back();

    for (int slot = 0; slot < PAD_SLOTS; ++slot)
        pollPad(slot, target);
}

void CJoystickDriver::pollJoystick(int number, zu::event::IEventReceiver& target)
{
    SJoystickState& state = m_joysticks[static_cast<size_t>(number)];
    SJoystickReading reading;
    // A failed read counts as unplugging: connected goes false and lose sends the removed event
    // once.
    if (!m_backend->readJoystick(number, reading))
    {
        state.connected = false;
        lose(state, number, JOYSTICK_BUTTONS, target);
        return;
    }
    state.connected = true;
    // The first good read after an absence sends JoystickAdded before any button event of the same
    // read.
    if (!state.present) arrive(state, number, m_backend->getJoystickName(number), target);
    for (int b = 0; b < JOYSTICK_BUTTONS; ++b)
        setButton(state, number, b, reading.buttons[b], target);
    for (int a = 0; a < JOYSTICK_AXES; ++a)
        state.axes[a] = scaled(reading.axes[a], -1.0f);
}

void CJoystickDriver::pollPad(int slot, zu::event::IEventReceiver& target)
{
    SJoystickState& pad = m_pads[slot];
    const int joystick = FIRST_PAD + slot;
    // A disconnected slot waits while its countdown is above zero: from 2, two polls are skipped
    // and the third reads; a connected pad is read on every poll.
    if (!pad.connected && pad.countdown-- > 0) return;
    // Reset on every attempt, so a pad that has just gone missing waits RETRY_POLLS polls before
    // its next try.
    pad.countdown = RETRY_POLLS;
    SPadReading reading;
    if (!m_backend->readPad(slot, reading))
    {
        pad.connected = false;
        lose(pad, joystick, PAD_BUTTONS, target);
        return;
    }
    pad.connected = true;
    if (!pad.present)
    {
        arrive(pad, joystick, m_backend->getPadName(slot), target);
        // A vibration set for the empty slot starts with the pad.
        if (pad.vibration[0] || pad.vibration[1])
            setVibration(joystick, pad.vibration[0], pad.vibration[1]);
    }
    // The buttons arrive as one bit mask, bit b standing for button b.
    for (int b = 0; b < PAD_BUTTONS; ++b)
        setButton(pad, joystick, b, (reading.buttons >> b) & 1, target);
    // The four stick values fill axes 0, 1, 3 and 4 and the two triggers axes 6 and 7, the
    // triggers scaled to 0 .. 1.
    pad.axes[0] = scaled(reading.sticks[0], -1.0f);
    pad.axes[1] = scaled(reading.sticks[1], -1.0f);
    pad.axes[3] = scaled(reading.sticks[2], -1.0f);
    pad.axes[4] = scaled(reading.sticks[3], -1.0f);
    pad.axes[6] = scaled(reading.triggers[0], 0.0f);
    pad.axes[7] = scaled(reading.triggers[1], 0.0f);

    // While either motor is on, the same values are sent again once VIBRATION_RENEWAL_MS of real
    // time have passed since the last send; without a timer this never happens.
    if ((pad.vibration[0] || pad.vibration[1]) && m_timer &&
        m_timer->getRealTime() - pad.vibrationSentAt >= VIBRATION_RENEWAL_MS)
    {
        pad.vibrationSentAt = m_timer->getRealTime();
        m_backend->rumblePad(slot, pad.vibration[0], pad.vibration[1]);
    }
}

} // namespace kelvo::input
