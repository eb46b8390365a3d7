// The virtual-key codes and the pad buttons the widgets and the keyboard and
// pad navigation answer. Key codes are those of the key events; pads are the
// joysticks from FIRST_PAD on, with their buttons numbered as the joystick
// events number them.
#pragma once

#include <cstdint>

namespace kelvo::gui
{

enum EGUIKey : uint32_t
{
    KEY_BACK = 8,
    KEY_TAB = 9,
    KEY_ENTER = 13,
    KEY_ESCAPE = 27,
    KEY_CONTROL = 0x11,
    KEY_SPACE = 32,
    KEY_PAGE_UP = 33,
    KEY_PAGE_DOWN = 34,
    KEY_END = 35,
    KEY_HOME = 36,
    KEY_LEFT = 37,
    KEY_UP = 38,
    KEY_RIGHT = 39,
    KEY_DOWN = 40,
    KEY_DELETE = 46,
    KEY_F1 = 0x70,
    KEY_F24 = 0x87,
    KEY_LEFT_CONTROL = 0xA2,
    KEY_RIGHT_CONTROL = 0xA3
};

// The first joystick number of a game pad.
constexpr int32_t FIRST_PAD = 16;

enum EGUIPadButton : int32_t
{
    PAD_A = 0,
    PAD_B = 1,
    PAD_UP = 8,
    PAD_DOWN = 9,
    PAD_LEFT = 10,
    PAD_RIGHT = 11
};

// Keys that move the focus or close a dialog when the focused widget has no
// use for them.
inline bool isNavigationKey(uint32_t key)
{
    return key == KEY_TAB || key == KEY_ESCAPE || (key >= KEY_LEFT && key <= KEY_DOWN);
}

} // namespace kelvo::gui
