// IGUISkin: the look every GUI element shares: 20 colours, 10 sizes, the
// default button texts, the default font and the skin sprite package whose
// animations, looked up by name, are the widgets' images.
#pragma once

#include "core/CString.h"
#include "core/IUnknown.h"

#include <cstdint>

namespace zu::video
{
class ISpritePackage;
}

namespace zu::gui
{

class IGUIFont;

// What reads each colour (indexes 0 to 19). Elements drawn without skin
// images use 0 to 4 and 15 for their frames and faces:
//   0 dark shadow edges of raised and sunken frames; an image element with
//     no picture
//   1 shadow edges of frames; a label's border; menu separators; the line
//     under a tool bar
//   2 face of buttons, windows, frames, thumbs, tab pages and tool bars; a
//     pressed check box; under an opaque drop-down list or menu
//   3 light edges of frames; a label's border; the field of edit and combo
//     boxes; the dots of a detachable frame's resize corner
//   4 the square of a check box or radio button
//   5 a window's title bar
//   6 a window's and a detachable frame's caption
//   8 the text of every element (labels, buttons, check boxes, lists, edit
//     boxes, tabs)
//   9 the text of disabled elements
//  10 selected text's background in edit boxes and menus
//  11 selected text; tool-tip text
//  15 a scroll bar's track
//  16 the frame round the widget that has the keyboard focus
//  17 the shade a modal screen lays over what lies behind it
//  18 the chosen row of list boxes and menus
//  19 the edges of that row
// 7, 12, 13 and 14 are read by nothing.
//
// What each size (indexes 0 to 9) is for:
//   0 a scroll bar's breadth (the "VerScrollBackground" image's width)
//   1 read by nothing
//   2 a window's title bar buttons; the spacing of message boxes
//   3 a check box's square (the "CheckboxNormal" image's width)
//   4, 5 a message box's width and starting height
//   6, 7 a new button's width and height (the "TextButtonNormal" image's);
//     7 is also the height of the tab control's tabs
//   8, 9 a radio list's row height and the spacing between rows

class IGUISkin : public virtual IUnknown
{
public:
    static constexpr int32_t COLOR_COUNT = 20;
    static constexpr int32_t SIZE_COUNT = 10;
    // The largest size, in pixels; setSize holds sizes within 0 to this.
    static constexpr int32_t kMaxSize = 4096;
    static constexpr int32_t TEXT_COUNT = 4;

    virtual uint32_t getColor(int32_t index) const = 0;
    // An index outside the table is ignored.
    virtual void setColor(int32_t index, uint32_t color) = 0;
    virtual int32_t getSize(int32_t index) const = 0;
    virtual const core::CString& getDefaultText(int32_t index) const = 0;
    virtual void setDefaultText(int32_t index, const core::CString& text) = 0;
    // An index outside the table is ignored.
    virtual void setSize(int32_t index, int32_t value) = 0;
    virtual IGUIFont* getFont() const = 0;
    // Grabs the new font and drops the previous one; null is allowed.
    virtual void setFont(IGUIFont* font) = 0;
    virtual video::ISpritePackage* getSpritePackage() const = 0;
    // Its button, scroll bar and check box images set the matching sizes;
    // null removes the package.
    virtual void setSpritePackage(video::ISpritePackage* package) = 0;
};

} // namespace zu::gui
