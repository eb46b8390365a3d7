/*
 * Turns each posted event into a text line "PASS kind ..." in the grammar that CEventScript
 * parses, flushing after each line so a killed run keeps its file. It remembers, per pad slot,
 * whether an attach line was written and the axis values last written. With that, recordPadAxes
 * writes only changes, and device events write only real arrivals and departures. Once a quit line
 * is written, no further lines go out.
 */
#include "other/CEventRecorder.h"

#include "event/KeyNames.h"
#include "input/IJoystickDriver.h"

#include <cstdarg>
#include <string>

namespace kelvo
{
namespace
{

using namespace zu::event;

// Only these three buttons have a replayable form; the index is the action for downs and the
// action minus LeftUp for ups.
const char* const kButtons[3] = {"left", "right", "middle"};
// The axes a pad has (2 and 5 do not exist).
const int kPadAxes[] = {0, 1, 3, 4, 6, 7};

// A key by name when it has one, else by number; the digit keys' names
// would read as numbers, so they go by number too.
std::string keyText(uint32_t code)
{
    const char* name = keyNameOf(code);
    // A digit key written by name would read back as a number, so it falls through to hex; "0x31"
    // reads back because the script parses numbers with base 0.
    if (name && !(name[0] >= '0' && name[0] <= '9'))
        return name;
    char number[16];
    snprintf(number, sizeof number, "0x%02X", code);
    return number;
}

std::string modifiers(const SKeyEvent& key)
{
    // Alt is not written; the one Alt line, Alt+Enter, is written whole by record.
    return std::string(key.control ? " ctrl" : "") + (key.shift ? " shift" : "");
}

// The pad slot of a joystick number, or -1 for a plain joystick.
int padSlot(int32_t joystick)
{
    const int slot = joystick - zu::input::FIRST_PAD;
    // Example: FIRST_PAD + 2 gives slot 2; a number below FIRST_PAD, or at FIRST_PAD + PAD_SLOTS
    // or above, gives -1.
    return slot >= 0 && slot < zu::input::PAD_SLOTS ? slot : -1;
}

} // namespace

std::unique_ptr<CEventRecorder> CEventRecorder::open(const zu::core::CString& path,
                                                     const zu::core::CString& header,
                                                     zu::core::CString& error)
{
    FILE* file = fopen(path.c_str(), "w");
    if (!file)
    {
        error = "cannot write " + path;
        return nullptr;
    }
    std::unique_ptr<CEventRecorder> recorder(new CEventRecorder(file));
    size_t start = 0;
    // Each header line becomes a comment: "a\nb" writes "# a" and "# b". A trailing newline adds
    // no empty comment, and an empty header writes nothing.
    while (start < header.size())
    {
        size_t end = header.find('\n', start);
        if (end == zu::core::CString::npos) end = header.size();
        fprintf(file, "# %s\n", header.substr(start, end - start).c_str());
        start = end + 1;
    }
    fflush(file);
    return recorder;
}

CEventRecorder::~CEventRecorder()
{
    if (m_file) fclose(m_file);
}

void CEventRecorder::line(uint32_t pass, const char* format, ...)
{
    // Longer lines are cut to 255 characters by vsnprintf.
    if (!m_file || m_quitWritten) return;
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    fprintf(m_file, "%u %s\n", pass, text);
    // A run that crashes or is killed keeps what it recorded.
    fflush(m_file);
}

void CEventRecorder::record(uint32_t pass, const SEngineEvent& event)
{
    switch (event.type)
    {
    case KeyEvent:
    {
        const SKeyEvent& key = event.key;
        if (key.action == KeyPressed || key.action == KeyReleased)
            line(pass, "key %s %s%s", keyText(key.key).c_str(),
                 key.action == KeyPressed ? "down" : "up", modifiers(key).c_str());
        else if (key.action == KeyCharacter)
        {
            // Printable characters other than space get their glyph after '#', which the script
            // drops as a comment.
            if (key.character > 0x20 && key.character < 0x7F)
                line(pass, "char %u  # %c", key.character, char(key.character));
            else
                line(pass, "char %u", key.character);
        }
        else if (key.action == KeyFullscreenToggle)
            line(pass, "key enter alt");
        // A paste request comes with its Ctrl+V press, which replays it.
        break;
    }
    case MouseEvent:
    {
        const SMouseEvent& mouse = event.mouse;
        if (mouse.action <= MiddleDown || (mouse.action >= LeftUp && mouse.action <= MiddleUp))
        {
            const bool down = mouse.action <= MiddleDown;
            const int button = down ? int(mouse.action) : int(mouse.action) - int(LeftUp);
            line(pass, "mouse %s %s %d %d clicks %d", kButtons[button], down ? "down" : "up",
                 mouse.x, mouse.y, mouse.clicks > 0 ? mouse.clicks : 1);
        }
        else if (mouse.action == MouseMoved)
            line(pass, "move %d %d", mouse.x, mouse.y);
        else if (mouse.action == MouseWheel)
            line(pass, "wheel %d %d %.9g", mouse.x, mouse.y,
                 double(mouse.wheel != 0.f ? mouse.wheel : mouse.wheel2));
        break;
    }
    case WindowEvent:
        if (event.window.kind == WindowResized)
            line(pass, "resize %d %d", event.window.width, event.window.height);
        else if (event.window.kind == WindowFocusChanged)
            line(pass, "focus %s", event.window.focused ? "in" : "out");
        break;
    case JoystickEvent:
    {
        const SJoystickEvent& joystick = event.joystick;
        const int slot = padSlot(joystick.joystick);
        if (slot >= 0 && joystick.button >= 0 && joystick.button < zu::input::PAD_BUTTONS)
            line(pass, "pad %d button %d %s", slot, joystick.button,
                 joystick.released ? "up" : "down");
        else if (m_file && !m_quitWritten)
            fprintf(m_file, "# %u: joystick %d button %d %s (plain joysticks do not replay)\n",
                    pass, joystick.joystick, joystick.button,
                    joystick.released ? "released" : "pressed");
        break;
    }
    case JoystickDeviceEvent:
    {
        const int slot = padSlot(event.joystickDevice.joystick);
        if (slot < 0) break;
        const bool added = event.joystickDevice.kind == JoystickAdded;
        // A pad seen before its arrival was announced is attached already.
        if (added == m_padAttached[slot]) break;
        line(pass, "pad %d %s", slot, added ? "attach" : "detach");
        m_padAttached[slot] = added;
        // The axes restart at 0, so the next recordPadAxes writes any non-zero value against the
        // fresh virtual pad.
        for (float& axis : m_padAxes[slot])
            axis = 0.f;
        break;
    }
    default:
        break;
    }
}

void CEventRecorder::recordPadAxes(uint32_t pass, const zu::input::IJoystickDriver& joysticks)
{
    for (int slot = 0; slot < zu::input::PAD_SLOTS; ++slot)
    {
        const int joystick = zu::input::FIRST_PAD + slot;
        if (!joysticks.isConnected(joystick)) continue;
        // A pad that was there before the recording began.
        if (!m_padAttached[slot])
        {
            line(pass, "pad %d attach  # plugged in before the recording", slot);
            m_padAttached[slot] = true;
        }
        for (int axis : kPadAxes)
        {
            const float value = joysticks.getAxis(joystick, axis);
            // Only axes that differ from the last written value are written; all of them start at
            // 0.
            if (value == m_padAxes[slot][axis]) continue;
            line(pass, "pad %d axis %d %.9g", slot, axis, double(value));
            m_padAxes[slot][axis] = value;
        }
    }
}

void CEventRecorder::recordQuit(uint32_t pass)
{
    line(pass, "quit");
    m_quitWritten = true;
}

void CEventRecorder::finish(uint32_t lastPass)
{
    // A run that ends without recordQuit gets its quit in the pass after its last, so the replay
    // runs every recorded pass.
    if (!m_quitWritten) recordQuit(lastPass + 1);
    if (m_file) fclose(m_file);
    // With the file null, line() and the destructor do nothing more.
    m_file = nullptr;
}

} // namespace kelvo
