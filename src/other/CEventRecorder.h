// CEventRecorder: writes the input a device posts, pass by pass, as the
// events file that CEventScript reads (--record FILE, replayed with --events
// FILE): keys with Ctrl and Shift, typed characters, mouse moves, buttons
// with their click counts, wheel turns, window focus and size, game pads
// (plugged in, buttons, sticks and triggers) and the pass the run ended in.
// With the same fixed frame time the replay takes the game through the same
// states. Plain joysticks, which the events file cannot work, are written as
// comments only.
#pragma once

#include "core/CString.h"
#include "event/SEngineEvent.h"

#include <cstdint>
#include <cstdio>
#include <memory>

namespace zu::input
{
class IJoystickDriver;
}

namespace kelvo
{

class CEventRecorder
{
public:
    // Opens the file for writing and writes the header lines (each given
    // line becomes a comment); null with error set when it cannot be made.
    static std::unique_ptr<CEventRecorder> open(const zu::core::CString& path,
                                                const zu::core::CString& header,
                                                zu::core::CString& error);
    ~CEventRecorder();
    CEventRecorder(const CEventRecorder&) = delete;
    CEventRecorder& operator=(const CEventRecorder&) = delete;

    // One event the device posts during the pass.
    void record(uint32_t pass, const zu::event::SEngineEvent& event);
    // The pads' sticks and triggers that moved since the last pass, read
    // after the joystick driver's poll of the pass.
    void recordPadAxes(uint32_t pass, const zu::input::IJoystickDriver& joysticks);
    // The run stops in this pass before the game updates (the window was
    // closed, or the process told to stop).
    void recordQuit(uint32_t pass);
    // Ends the file: a run that did not stop by recordQuit ends after its
    // last pass, lastPass.
    void finish(uint32_t lastPass);

private:
    explicit CEventRecorder(FILE* file) : m_file(file) {}
    void line(uint32_t pass, const char* format, ...) __attribute__((format(printf, 3, 4)));

    FILE* m_file;
    bool m_quitWritten = false;
    // Per pad slot: whether the file has attached its virtual pad, and the
    // axis values it last wrote.
    bool m_padAttached[4] = {};
    float m_padAxes[4][8] = {};
};

} // namespace kelvo
