/*
 * The edit box keeps its text as one byte per character, with a caret, an unordered selection
 * start and end, and a scroll start, all as indices into that text. Events arrive in onEvent and
 * go to onMouse or onKey; these change the text through replaceRange and move the caret through
 * moveCaret. After most keys, keepCaretVisible moves the scroll start until the caret lies inside
 * the box. draw measures prefixes of the displayed text with the active font to place the
 * selection, caret and text, each shifted left by the width of the scrolled-out prefix.
 * layOutPieces recomputes the end and background rectangles whenever the position or the images
 * change.
 */
#include "gui/CGUIEditBox.h"

#include "core/IOSOperator.h"
#include "gui/GUIFrames.h"
#include "gui/GUIKeys.h"
#include "gui/IGUIButton.h"
#include "gui/IGUIEnvironment.h"
#include "gui/IGUIFont.h"
#include "gui/IGUISkin.h"
#include "video/IVideoDriver.h"

#include <algorithm>
#include <limits>

namespace kelvo::gui
{

using namespace zu::event;
using namespace zu::gui;
using zu::video::SRecti;

CGUIEditBox::CGUIEditBox(IGUIEnvironment* environment, IGUIElement* parent, int32_t id,
                         const SRecti& rectangle, const zu::core::CString& text, bool background)
    : IGUIEditBox(EGUIET_EDIT_BOX, environment, parent, id, rectangle), m_background(background)
{
    setDebugName("CGUIEditBox");
    setTabStop(true);
    m_text = text;
    // The OS operator is held for the box's lifetime and dropped in the destructor; without an
    // environment it stays null and paste keys do nothing.
    m_osOperator = environment ? environment->getOSOperator() : nullptr;
    if (m_osOperator) m_osOperator->grab();
    // The frame layout is set first, so a box without images still has its ends and a left inset
    // of FRAME_INSET.
    layOutPieces();
    IGUISkin* skin = environment ? environment->getSkin() : nullptr;
    // Images load only when the box draws a background and the skin has a sprite package.
    if (background && skin && skin->getSpritePackage())
        setImages(skin->getSpritePackage(), "EditBox");
}

CGUIEditBox::~CGUIEditBox()
{
    zu::dropAndClear(m_overrideFont);
    zu::dropAndClear(m_osOperator);
}

IGUIFont* CGUIEditBox::activeFont() const
{
    // The override font comes first, then the skin's font; null when there is neither, and callers
    // then skip measuring.
    if (m_overrideFont) return m_overrideFont;
    IGUISkin* skin = m_environment ? m_environment->getSkin() : nullptr;
    return skin ? skin->getFont() : nullptr;
}

zu::core::CString CGUIEditBox::getDisplayedText() const
{
    // The mask has one '*' for each byte of the text, so caret and selection indices mean the same
    // in both.
    return m_password ? zu::core::CString(std::string(m_text.size(), '*')) : m_text;
}

void CGUIEditBox::setText(const zu::core::CString& text)
{
    m_text = text;
    m_caret = length();
    m_scrollStart = 0;
    clearSelection();
}

void CGUIEditBox::grabFocus()
{
    m_blinkStart = getTime();
    m_environment->setFocus(this);
    m_selectionStart = 0;
    m_selectionEnd = length();
    m_caret = length();
}

void CGUIEditBox::setOverrideFont(IGUIFont* font)
{
    // Grabbing before dropping keeps a font alive when it is set again while already current.
    if (font) font->grab();
    zu::dropAndClear(m_overrideFont);
    m_overrideFont = font;
}

void CGUIEditBox::setOverrideColor(uint32_t color)
{
    m_overrideColor = color;
    m_overrideColorEnabled = true;
}

void CGUIEditBox::setMax(int32_t length)
{
    // A negative length becomes 0, which means no limit. For example, a limit of 3 on "hello"
    // leaves "hel" and moves a caret at 5 back to 3.
    m_max = std::max(0, length);
    if (m_max == 0 || int32_t(m_text.size()) <= m_max) return;
    m_text = m_text.substr(0, size_t(m_max));
    // Nothing may point past the end of the shorter text.
    for (int32_t* index : {&m_caret, &m_selectionStart, &m_selectionEnd, &m_scrollStart})
        *index = std::min(*index, m_max);
}

void CGUIEditBox::setImages(zu::video::ISpritePackage* package, const zu::core::CString& prefix)
{
    m_images.load(package, prefix);
    if (!m_images.has(BACKGROUND))
    {
        layOutPieces();
        return;
    }
    // The background image sets the height; the ends are placed by the
    // layout that follows.
    SRecti r = m_relativeRect;
    // Only the height follows the image; setRelativePosition then lays out the ends for the new
    // rectangle.
    r.bottom = r.top + m_images.size(BACKGROUND).height;
    setRelativePosition(r);
}

void CGUIEditBox::setRelativePosition(const SRecti& rectangle)
{
    IGUIEditBox::setRelativePosition(rectangle);
    layOutPieces();
}

void CGUIEditBox::layOutPieces()
{
    const int32_t w = m_relativeRect.getWidth(), h = m_relativeRect.getHeight();
    // Without a background image the box keeps the field frame's ends.
    if (!m_images.has(BACKGROUND))
    {
        // With w = 100 and h = 20, the left end is 0..3, the background 3..97 and the right end
        // 97..100.
        m_leftRect = {0, 0, FRAME_INSET, h};
        m_backgroundRect = {FRAME_INSET, 0, w - FRAME_INSET, h};
        m_rightRect = {w - FRAME_INSET, 0, w, h};
        m_leftInset = FRAME_INSET;
        return;
    }
    const zu::core::SDimension2i left = m_images.size(LEFT);
    const zu::core::SDimension2i right = m_images.size(RIGHT);
    m_leftRect = {0, 0, left.width, left.height};
    // The right end is anchored at the right edge, and each end keeps its image's own height.
    m_rightRect = {w - right.width, 0, w, right.height};
    m_backgroundRect = {left.width, 0, w - right.width, m_images.size(BACKGROUND).height};
    m_leftInset = left.width;
}

void CGUIEditBox::selectionRange(int32_t& low, int32_t& high) const
{
    // The result is ordered and clamped to the text. For example, start 5 and end 2 in a 4-byte
    // text give low 2 and high 4.
    low = std::clamp(std::min(m_selectionStart, m_selectionEnd), 0, length());
    high = std::clamp(std::max(m_selectionStart, m_selectionEnd), 0, length());
}

void CGUIEditBox::replaceRange(int32_t low, int32_t high, const zu::core::CString& text)
{
    // For example, "abcdef" with 1..3 replaced by "XY" gives "aXYdef" and caret 3. The selection
    // is left alone; callers clear it.
    m_text = m_text.substr(0, size_t(low)) + text + m_text.substr(size_t(high));
    m_caret = low + int32_t(text.size());
}

void CGUIEditBox::moveCaret(int32_t to, bool select)
{
    if (select)
    {
        // The end of the selection that is not at the caret stays put.
        int32_t anchor = m_caret;
        // For example, with no selection and the caret at 4, Shift+Left selects 4..3; a second
        // press keeps anchor 4 and selects 4..2.
        if (hasSelection() && m_selectionEnd == m_caret)
            anchor = m_selectionStart;
        else if (hasSelection() && m_selectionStart == m_caret)
            anchor = m_selectionEnd;
        m_selectionStart = anchor;
        m_selectionEnd = to;
    }
    else
        clearSelection();
    m_caret = to;
    // Restarting the blink shows the caret at once at its new place.
    m_blinkStart = getTime();
}

int32_t CGUIEditBox::characterAt(int32_t x) const
{
    IGUIFont* font = activeFont();
    if (!font) return length();
    const zu::core::CString shown = getDisplayedText();
    // The x is taken relative to the text's first character: the box's left edge and inset are
    // removed, and the width of the scrolled-out prefix is added back.
    const int32_t scrolled = font->getDimension(shown.substr(0, size_t(m_scrollStart))).width;
    const int32_t i =
        font->getCharacterFromPos(shown, x - m_absoluteRect.left - m_leftInset + scrolled);
    // A negative answer from the font, such as a point past the text, maps to the end of the text.
    return i < 0 ? length() : i;
}

bool CGUIEditBox::focusNeighbour(int32_t step)
{
    if (!m_parent) return false;
    // The search covers the nearest ancestor that is more than a plain
    // layout, or the top layout.
    IGUIElement* scope = m_parent;
    while (scope->getType() == EGUIET_LAYOUT && scope->getParent())
        scope = scope->getParent();
    // The id is counted in 64 bits, so stepping past the int32 limits ends the loop instead of
    // wrapping.
    for (int64_t id = int64_t(m_id) + step;
         id >= std::numeric_limits<int32_t>::min() && id <= std::numeric_limits<int32_t>::max();
         id += step)
    {
        IGUIElement* found = scope->getElementFromId(int32_t(id), true);
        // A gap in the ids ends the search; other kinds are stepped over.
        if (!found) return false;
        if (auto* box = dynamic_cast<IGUIEditBox*>(found))
        {
            box->grabFocus();
            return true;
        }
    }
    return false;
}

void CGUIEditBox::pressEnter()
{
    sendGUIEvent(GuiEditBoxEnter);
    // A negative id means no button is associated.
    if (m_associatedButton < 0) return;
    IGUIElement* found =
        m_environment->getRootGUIElement()->getElementFromId(m_associatedButton, true);
    if (auto* button = dynamic_cast<IGUIButton*>(found)) button->click();
}

void CGUIEditBox::keepCaretVisible()
{
    IGUIFont* font = activeFont();
    if (!font) return;
    // The margin is the width of the caret glyph and a space.
    const int32_t margin = font->getDimension("_ ").width;
    const int32_t width = m_absoluteRect.getWidth();
    // In a box narrower than two margins, half the width is used as the near edge.
    const int32_t nearEdge = 2 * margin < width ? 2 * margin : width / 2;
    auto prefixWidth = [&](int32_t count)
    { return int64_t(font->getDimension(m_text.substr(0, size_t(count))).width); };
    const int64_t caretX = prefixWidth(m_caret) + margin;
    // Where the caret ends up when the view starts at that character; it
    // only moves left as the start moves right.
    auto caretAt = [&](int32_t start) { return caretX - prefixWidth(start); };
    // The view moves one character a round, at most this many rounds. A run
    // of rounds in one direction is found by halving, so that a long text
    // does not cost a measurement of all of it for every character.
    int64_t rounds = std::max<int64_t>(2 * int64_t(length()), 100);
    while (rounds > 0)
    {
        // caretAt only falls as the start grows, so both searches below are binary. For example,
        // with 10 px characters, margin 10, width 100 and caret 15 at start 0: x = 160 > 100, and
        // the smallest start with 160 - 10s <= 100 is 6.
        const int64_t x = caretAt(m_scrollStart);
        if (x > width && m_scrollStart < m_caret)
        {
            // The first start that brings the caret in; never past it.
            int32_t low = m_scrollStart + 1;
            int32_t high = int32_t(std::min<int64_t>(m_caret, m_scrollStart + rounds));
            while (low < high)
            {
                const int32_t mid = low + (high - low) / 2;
                if (caretAt(mid) <= width)
                    high = mid;
                else
                    low = mid + 1;
            }
            rounds -= low - m_scrollStart;
            m_scrollStart = low;
        }
        else if (x < nearEdge && m_scrollStart >= 1)
        {
            // The last start before this one that keeps the caret off the
            // near edge, or as far back as the rounds reach.
            int32_t low = int32_t(std::max<int64_t>(0, m_scrollStart - rounds));
            // For example, with the caret at 3 and start 6: x = 40 - 60 = -20, below the near edge
            // of 20. The largest start with 40 - 10s >= 20 is 2, so the view goes back to start 2.
            int32_t high = m_scrollStart - 1;
            while (low < high)
            {
                const int32_t mid = low + (high - low + 1) / 2;
                if (caretAt(mid) >= nearEdge)
                    low = mid;
                else
                    high = mid - 1;
            }
            rounds -= m_scrollStart - low;
            m_scrollStart = low;
        }
        else
            break;
    }
}

bool CGUIEditBox::onEvent(const SEngineEvent& event)
{
    // A disabled box hands every event to the base.
    if (!m_enabled) return IGUIEditBox::onEvent(event);
    switch (event.type)
    {
    case GuiEvent:
        if (event.gui.eventType != GuiFocusLost) break;
        // Losing focus ends a mouse drag and drops the selection.
        m_mouseSelecting = false;
        clearSelection();
        return true;
    // Mouse and keys are the box's alone: they never go on to the parent.
    case MouseEvent:
        return onMouse(event.mouse);
    case KeyEvent:
    {
        // A handler of the box's reports may remove it.
        grab();
        const bool consumed = onKey(event.key);
        drop();
        return consumed;
    }
    default:
        break;
    }
    return IGUIEditBox::onEvent(event);
}

bool CGUIEditBox::onMouse(const SMouseEvent& mouse)
{
    const bool inside = isInside(m_absoluteRect, {mouse.x, mouse.y});
    switch (mouse.action)
    {
    case LeftDown:
        if (!inside) return false;
        // The first click only focuses, and grabFocus selects everything; the caret is placed from
        // the next click on.
        if (!m_environment->hasFocus(this))
        {
            grabFocus();
            return true;
        }
        m_caret = characterAt(mouse.x);
        // A press during a drag keeps the drag's anchor.
        if (!m_mouseSelecting) m_selectionStart = m_caret;
        m_selectionEnd = m_caret;
        m_mouseSelecting = true;
        return true;
    case LeftUp:
        // A release outside the box still finishes a running drag, so dragging past the edge
        // works.
        if (!m_environment->hasFocus(this) || (!inside && !m_mouseSelecting)) return false;
        m_caret = characterAt(mouse.x);
        if (m_mouseSelecting) m_selectionEnd = m_caret;
        m_mouseSelecting = false;
        return true;
    case MouseMoved:
        if (!m_mouseSelecting) return false;
        m_caret = m_selectionEnd = characterAt(mouse.x);
        return true;
    default:
        return false;
    }
}

namespace
{

// Control and the Control combinations of editing (select all, copy, cut,
// paste, undo, redo) belong to the box; the others are the game's and the
// host's (Ctrl+R restarts).
bool isEditingControl(uint32_t key)
{
    // The letters are compared as upper-case key codes.
    return key == KEY_CONTROL || key == KEY_LEFT_CONTROL || key == KEY_RIGHT_CONTROL ||
           key == 'A' || key == 'C' || key == 'V' || key == 'X' || key == 'Y' || key == 'Z';
}

} // namespace

bool CGUIEditBox::onKey(const SKeyEvent& key)
{
    // Only what the box acts on, and the presses of keys that type, stay
    // with it: Escape, the function keys, Up and Down, Tab with no box to go
    // to and the Control combinations other than editing's go on to the
    // navigation and the game.
    if (key.action == KeyReleased || key.action == KeyFullscreenToggle) return false;
    // Only presses are filtered here; character events go on to the typing branch below.
    if (key.action == KeyPressed &&
        ((key.control && !isEditingControl(key.key)) || key.key == KEY_ESCAPE ||
         key.key == KEY_UP || key.key == KEY_DOWN || (key.key >= KEY_F1 && key.key <= KEY_F24)))
        return false;
    bool changed = false;
    int32_t low, high;
    // The range is taken once, before any edit, from the selection at the time of the key.
    selectionRange(low, high);
    if (key.action == KeyPaste && m_osOperator)
    {
        const zu::core::CString pasted = m_osOperator->getTextFromClipboard();
        if (!pasted.empty())
        {
            // Pasted text replaces the selection or goes in at the caret; an empty clipboard only
            // clears the selection.
            if (hasSelection())
                replaceRange(low, high, pasted);
            else
                replaceRange(m_caret, m_caret, pasted);
            changed = true;
            m_blinkStart = getTime();
        }
        clearSelection();
    }
    else if (key.action == KeyPressed)
    {
        switch (key.key)
        {
        case KEY_BACK:
            if (m_text.empty()) break;
            if (hasSelection())
            {
                replaceRange(low, high, "");
                changed = true;
            }
            else if (m_caret > 0)
            {
                // For example, "abc" with the caret at 2 becomes "ac" with the caret at 1.
                replaceRange(m_caret - 1, m_caret, "");
                changed = true;
            }
            m_blinkStart = getTime();
            clearSelection();
            break;
        case KEY_TAB:
            // With no edit box to move to, the key is not consumed, so the environment's
            // navigation can take Tab.
            if (!focusNeighbour(key.shift ? -1 : 1)) return false;
            break;
        case KEY_ENTER:
            // Enter returns before the scroll update and sends no change event.
            pressEnter();
            return true;
        case KEY_END:
            moveCaret(length(), key.shift);
            break;
        case KEY_HOME:
            moveCaret(0, key.shift);
            break;
        case KEY_LEFT:
            // At either end the caret stays, but moveCaret still updates the selection and
            // restarts the blink.
            moveCaret(m_caret > 0 ? m_caret - 1 : m_caret, key.shift);
            break;
        case KEY_RIGHT:
            moveCaret(m_caret < length() ? m_caret + 1 : m_caret, key.shift);
            break;
        case KEY_DELETE:
            if (m_text.empty()) break;
            if (hasSelection())
            {
                replaceRange(low, high, "");
                changed = true;
            }
            else if (m_caret < length())
            {
                // The caret stays where it was, because replaceRange puts it at the start of the
                // removed range.
                replaceRange(m_caret, m_caret + 1, "");
                changed = true;
            }
            m_blinkStart = getTime();
            clearSelection();
            break;
        default:
            break;
        }
    }
    else if (key.action == KeyCharacter && key.character >= FIRST_TYPED &&
             (m_max == 0 || length() < m_max))
    {
        // One byte a character: a code past 255 keeps its low byte.
        const char typed = char(key.character & 0xFF);
        if (hasSelection())
            replaceRange(low, high, zu::core::CString(&typed, 1));
        else
            replaceRange(m_caret, m_caret, zu::core::CString(&typed, 1));
        changed = true;
        m_blinkStart = getTime();
        clearSelection();
    }
    // Every path that reaches here consumes the key, including presses the switch ignores.
    keepCaretVisible();
    if (changed) sendGUIEvent(GuiEditBoxChanged);
    return true;
}

void CGUIEditBox::draw()
{
    if (!m_visible) return;
    const bool focused = m_environment->hasFocus(this);
    zu::video::IVideoDriver* driver = m_environment->getVideoDriver();
    IGUISkin* skin = m_environment->getSkin();
    SRecti r = m_absoluteRect;
    auto absolute = [&](const SRecti& piece)
    {
        return SRecti{r.left + piece.left, r.top + piece.top, r.left + piece.right,
                      r.top + piece.bottom};
    };
    // Without a background the box draws neither the frame nor the images.
    if (m_background)
    {
        if (!m_images.has(BACKGROUND))
            drawFieldFrame(driver, skin, r, &m_clippingRect);
        else
        {
            m_images.tile(BACKGROUND, absolute(m_backgroundRect), true, &m_clippingRect);
            m_images.draw(LEFT, {r.left + m_leftRect.left, r.top + m_leftRect.top},
                          &m_clippingRect);
            m_images.draw(RIGHT, {r.left + m_rightRect.left, r.top + m_rightRect.top},
                          &m_clippingRect);
        }
    }
    // From here on, r is the text area, which starts after the left end.
    r.left += m_leftInset;
    IGUIFont* font = activeFont();
    if (!font)
    {
        // Without a font only the base is drawn.
        IGUIEditBox::draw();
        return;
    }
    // Text scrolled out to the left stays off the box's left end.
    const SRecti clip = intersect(r, m_clippingRect);
    const zu::core::CString shown = getDisplayedText();
    auto widthOf = [&](int32_t from, int32_t to)
    { return font->getDimension(shown.substr(size_t(from), size_t(to - from))).width; };
    const int32_t scrollX = widthOf(0, m_scrollStart);
    const uint32_t normal = m_overrideColorEnabled ? m_overrideColor : skin->getColor(8);
    int32_t low, high;
    selectionRange(low, high);
    // The selection is drawn only while the box has the focus.
    const bool selected = focused && low < high;
    if (selected)
    {
        // For example, with the text area starting at 10, 8 px characters, no scroll and selection
        // 2..5, the highlight runs from 26 to 50, two pixels inside the top and bottom.
        const int32_t from = r.left + widthOf(0, low) - scrollX;
        driver->drawRectangle(skin->getColor(10),
                              {from, r.top + 2, from + widthOf(low, high), r.bottom - 2}, &clip);
    }
    // The caret shows for the first half of each period counted from the last edit: at 700 ms,
    // during 0..349 and 700..1049.
    if (focused && (getTime() - m_blinkStart) % BLINK_PERIOD < BLINK_PERIOD / 2)
        font->draw("_", {r.left + widthOf(0, m_caret) - scrollX, r.top, r.right, r.bottom}, normal,
                   EGUIA_UPPERLEFT, EGUIA_CENTER, &clip);
    if (!shown.empty())
    {
        // The text colour is the override colour, else skin colour 8 when selected or enabled,
        // else skin colour 9.
        const uint32_t color = m_overrideColorEnabled  ? m_overrideColor
                               : selected || m_enabled ? skin->getColor(8)
                                                       : skin->getColor(9);
        font->draw(shown, {r.left - scrollX, r.top, r.right, r.bottom}, color, EGUIA_UPPERLEFT,
                   EGUIA_CENTER, &clip);
        // The selected part is drawn again over the highlight, at the same offset, in its own
        // colour.
        if (selected)
            font->draw(shown.substr(size_t(low), size_t(high - low)),
                       {r.left - scrollX + widthOf(0, low), r.top, r.right, r.bottom},
                       m_overrideColorEnabled ? m_overrideColor : skin->getColor(11),
                       EGUIA_UPPERLEFT, EGUIA_CENTER, &clip);
    }
    // The base draws last, so child elements appear over the text.
    IGUIEditBox::draw();
}

} // namespace kelvo::gui
