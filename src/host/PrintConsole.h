// The print console: the lines a script printed, drawn over its picture in
// white on a dark translucent band, newest at the bottom of the render size,
// each older line 15 pixels higher. There is no line limit: older lines go off the top of the screen
// until the script clears the list. A hidden console shows only the lines of
// error reports.
#pragma once

#include "host/CLuaManager.h"

#include <vector>

namespace zu::gui
{
class IGUIFont;
}
namespace zu::video
{
class IVideoDriver;
}

namespace pellora::states
{

// Draws the lines, oldest first in the list, with the font; nothing without a
// font or a driver. With showAll false only error lines are drawn.
void drawPrintConsole(zu::video::IVideoDriver* driver, zu::gui::IGUIFont* font,
                      const std::vector<lua::SPrintLine>& lines, bool showAll = true);

} // namespace pellora::states
