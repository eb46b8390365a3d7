/*
 * Runs a movable, optionally resizable panel that can fade out when left alone, lock in place, and
 * offer a popup menu and a hide button in its top corners. Dragging with the left button moves it,
 * snapped to the parent and to sibling layout elements, or resizes it from the lower-right handle.
 * Each mouse move restarts the fade clock that draw reads to set the frame's alpha. The menu is
 * built on demand under the root element with this frame as owner. Its picks come back as
 * GuiPopupClicked and are passed on by option index, with the first entry toggling the lock when
 * the frame is lockable.
 */
#include "gui/CGUIDetachableFrame.h"

#include "gui/CGUIButton.h"
#include "gui/IGUIEnvironment.h"
#include "gui/IGUIFont.h"
#include "gui/IGUIPopupMenu.h"
#include "gui/IGUISkin.h"
#include "video/IVideoDriver.h"

#include <algorithm>
#include <cstdlib>

namespace kelvo::gui
{

using namespace zu::event;
using namespace zu::gui;
using zu::video::SRecti;

namespace
{

// A button of the frame: from the skin images under the prefix, else a
// small raised square.
CGUIButton* makeButton(IGUIEnvironment* environment, IGUIElement* frame, const char* prefix)
{
    auto* button = new CGUIButton(environment, frame, -1, {0, 0, 100, 20}, "");
    zu::video::ISpritePackage* package = environment->getSkin()->getSpritePackage();
    button->setImages(package, prefix, true);
    // Without images the button becomes a square of the skin's size, so it still fits in a corner.
    if (!button->hasImages())
    {
        const int32_t size = environment->getSkin()->getSize(2);
        button->setRelativePosition({0, 0, size, size});
    }
    button->setFixed(true);
    button->setTabStop(false);
    return button;
}

SRecti movedBy(const SRecti& r, int32_t dx, int32_t dy)
{
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// The colour with its alpha scaled by alpha / 255.
uint32_t faded(uint32_t color, uint32_t alpha)
{
    // Only the top byte is scaled. For example, colour 0x80FF0000 with alpha 128 becomes
    // 0x40FF0000, since 128 * 128 / 255 is 64.
    return (((color >> 24) * alpha / 255) << 24) | (color & 0x00FFFFFF);
}

} // namespace

CGUIDetachableFrame::CGUIDetachableFrame(IGUIEnvironment* environment, IGUIElement* parent,
                                         int32_t id, const SRecti& rectangle, uint32_t fadeDelay,
                                         bool withMenuButton, bool withCloseButton)
    : IGUIDetachableFrame(EGUIET_DETACHABLE_FRAME, environment, parent, id, rectangle),
      m_fadeDelay(fadeDelay), m_hideable(withCloseButton),
      m_titleFont(environment->getSkin()->getFont()), m_itemFont(environment->getSkin()->getFont())
{
    setDebugName("CGUIDetachableFrame");
    if (zu::video::ISpritePackage* package = environment->getSkin()->getSpritePackage())
        m_pieces.load(package, "Frame");
    if (withMenuButton) m_menuButton = makeButton(environment, this, "PearlButton");
    if (withCloseButton) m_closeButton = makeButton(environment, this, "CloseBtn");
    // Buttons are placed once here; layOut runs again on every move, resize or image change.
    layOut();
}

CGUIDetachableFrame::~CGUIDetachableFrame()
{
    closeMenu();
    zu::dropAndClear(m_menuButton);
    zu::dropAndClear(m_closeButton);
}

IGUIElement* CGUIDetachableFrame::getMenu() const
{
    return m_menu;
}

IGUIElement* CGUIDetachableFrame::getMenuButton() const
{
    return m_menuButton;
}

IGUIElement* CGUIDetachableFrame::getCloseButton() const
{
    return m_closeButton;
}

void CGUIDetachableFrame::remove()
{
    // The menu lives at the top of the tree: it would outlive the frame.
    grab();
    closeMenu();
    IGUIDetachableFrame::remove();
    drop();
}

void CGUIDetachableFrame::setImages(zu::video::ISpritePackage* package,
                                    const zu::core::CString& prefix)
{
    m_pieces.load(package, prefix);
    layOut();
}

void CGUIDetachableFrame::setRelativePosition(const SRecti& rectangle)
{
    IGUIDetachableFrame::setRelativePosition(rectangle);
    layOut();
}

void CGUIDetachableFrame::layOut()
{
    const int32_t W = m_relativeRect.getWidth();
    // W is used below to right-align the close button when there is no top-right piece.
    m_pieces.layOut(W, m_relativeRect.getHeight());
    if (m_menuButton)
    {
        const SRecti& corner = m_pieces.rect(CGUIFramePieces::TOP_LEFT);
        m_menuButton->moveTo(corner.left, corner.top);
    }
    if (m_closeButton)
    {
        const int32_t width = m_closeButton->getRelativePosition().getWidth();
        const bool corner = m_pieces.has(CGUIFramePieces::TOP_RIGHT);
        const SRecti& piece = m_pieces.rect(CGUIFramePieces::TOP_RIGHT);
        // The close button's right edge meets the right edge of the top-right piece, or the
        // frame's own right edge when that piece is absent.
        m_closeButton->moveTo((corner ? piece.right : W) - width, corner ? piece.top : 0);
    }
}

SRecti CGUIDetachableFrame::getContentArea() const
{
    SRecti area = m_pieces.has(CGUIFramePieces::BACKGROUND)
                      ? m_pieces.rect(CGUIFramePieces::BACKGROUND)
                      : SRecti{0, 0, m_relativeRect.getWidth(), m_relativeRect.getHeight()};
    // A caption has a row of its own above the content.
    if (!m_text.empty()) area.top = std::max(area.top, std::min(area.bottom, captionArea().bottom));
    return area;
}

SRecti CGUIDetachableFrame::captionArea() const
{
    // Between the corner pieces and the buttons in them, as high as the
    // font's letters need, the top piece or the buttons, whichever is most.
    const int32_t W = m_relativeRect.getWidth();
    int32_t left = m_pieces.size(CGUIFramePieces::TOP_LEFT).width;
    int32_t right = W - m_pieces.size(CGUIFramePieces::TOP_RIGHT).width;
    int32_t height = m_pieces.size(CGUIFramePieces::TOP).height;
    if (m_menuButton)
    {
        left = std::max(left, m_menuButton->getRelativePosition().right);
        height = std::max(height, m_menuButton->getRelativePosition().bottom);
    }
    if (m_closeButton)
    {
        right = std::min(right, m_closeButton->getRelativePosition().left);
        height = std::max(height, m_closeButton->getRelativePosition().bottom);
    }
    if (IGUIFont* font = m_environment->getSkin()->getFont())
        height = std::max(height, font->getDimension("A").height + 4);
    // The right edge is at least left + 2, so a frame too narrow for its buttons gives an empty
    // caption rather than an inverted one.
    return {left + 2, 0, std::max(left + 2, right - 2), height};
}

SRecti CGUIDetachableFrame::handleArea() const
{
    if (m_pieces.has(CGUIFramePieces::SIZE_DRAG_HANDLE))
        return m_pieces.rect(CGUIFramePieces::SIZE_DRAG_HANDLE);
    // Without an image the lower-right corner is the handle.
    const int32_t W = m_relativeRect.getWidth(), H = m_relativeRect.getHeight();
    // The rectangle is in the frame's own coordinates, with (0,0) at its top-left.
    return {W - HANDLE_SIZE, H - HANDLE_SIZE, W, H};
}

void CGUIDetachableFrame::addMenuOption(const zu::core::CString& text, int32_t commandId)
{
    m_options.push_back({text, commandId});
}

const zu::core::CString& CGUIDetachableFrame::getMenuOptionText(int32_t index) const
{
    static const zu::core::CString none;
    // An index out of range gets a shared empty string, so the returned reference stays valid.
    return index >= 0 && index < getMenuOptionCount() ? m_options[size_t(index)].text : none;
}

int32_t CGUIDetachableFrame::getMenuOptionId(int32_t index) const
{
    return index >= 0 && index < getMenuOptionCount() ? m_options[size_t(index)].commandId : 0;
}

void CGUIDetachableFrame::setMenuVisible(bool visible)
{
    m_menuVisible = visible;
    if (m_menuButton) m_menuButton->setVisible(visible);
}

void CGUIDetachableFrame::setResizable(bool resizable, int32_t minimumWidth, int32_t minimumHeight)
{
    m_resizable = resizable;
    m_minimumWidth = minimumWidth;
    m_minimumHeight = minimumHeight;
}

void CGUIDetachableFrame::setLocked(bool locked)
{
    // Ignored unless the frame is lockable.
    if (m_lockable) m_locked = locked;
}

void CGUIDetachableFrame::setFadeable(bool fadeable)
{
    m_fadeable = fadeable;
    // Turning fading off shows the frame again, unless it is locked.
    if (!fadeable && !m_locked) m_fadedOut = false;
}

void CGUIDetachableFrame::setLockable(bool lockable)
{
    m_lockable = lockable;
    // Making the frame lockable also locks it; making it unlockable unlocks it.
    m_locked = lockable;
    if (!lockable && !m_fadeable) m_fadedOut = false;
}

void CGUIDetachableFrame::setHideable(bool hideable)
{
    m_hideable = hideable;
    if (m_closeButton) m_closeButton->setVisible(hideable);
}

void CGUIDetachableFrame::openMenu()
{
    closeMenu();
    // Only reached from a click on the menu button, so m_menuButton is set. The menu opens at the
    // button's lower-right corner.
    const SRecti& button = m_menuButton->getAbsolutePosition();
    IGUIPopupMenu* menu =
        m_environment->addPopupMenu({button.right, button.bottom}, 100, "Menu Options", m_titleFont,
                                    m_itemFont, m_environment->getRootGUIElement(), -1);
    if (!menu) return;
    // This grab is the reference m_menu owns; closeMenu or GuiPopupClosed gives it back.
    menu->grab();
    m_menu = menu;
    // Records whether entry 0 is the lock item, so picks are shifted correctly even if lockable
    // changes while the menu is open.
    m_menuHasLock = m_lockable;
    if (m_lockable) menu->addItem(m_locked ? "Unlock Window" : "Lock Window", LOCK_COMMAND);
    for (const SOption& option : m_options)
        menu->addItem(option.text, option.commandId);
    menu->setOwner(this);
}

void CGUIDetachableFrame::closeMenu()
{
    if (!m_menu) return;
    IGUIPopupMenu* menu = m_menu;
    // m_menu is cleared before removal, so calls back into the frame during it find no menu.
    m_menu = nullptr;
    menu->remove();
    menu->drop();
}

bool CGUIDetachableFrame::snap(SRecti& r) const
{
    // Without a parent there is nothing to snap to, and r is unchanged.
    if (!m_parent) return false;
    bool snappedX = false, snappedY = false;
    const SRecti& p = m_parent->getRelativePosition();
    // The bound is the parent's own area, in the coordinates r is in.
    const SRecti bound = {0, 0, p.getWidth(), p.getHeight()};
    // Inside a visible layout parent, the frame is first pushed back within the parent's area, one
    // axis at a time.
    if (m_parent->getType() == EGUIET_LAYOUT && m_parent->isVisible())
    {
        if (r.left < bound.left)
            r = movedBy(r, bound.left - r.left, 0), snappedX = true;
        else if (r.right > bound.right)
            r = movedBy(r, bound.right - r.right, 0), snappedX = true;
        if (r.top < bound.top)
            r = movedBy(r, 0, bound.top - r.top), snappedY = true;
        else if (r.bottom > bound.bottom)
            r = movedBy(r, 0, bound.bottom - r.bottom), snappedY = true;
    }
    // Then each visible sibling layout pulls the frame's edges to its own. The loop stops once
    // both axes have snapped.
    for (const IGUIElement* child : m_parent->getChildren())
    {
        if (snappedX && snappedY) break;
        if (child == this || child->getType() != EGUIET_LAYOUT || !child->isVisible()) continue;
        const SRecti& c = child->getRelativePosition();
        // Horizontal snapping only applies when the two overlap vertically. For example, with
        // r.left at 103, c.right at 100 and SNAP_DISTANCE at least 3, the frame moves 3 pixels
        // left.
        if (!snappedX && r.top < c.bottom && c.top < r.bottom)
        {
            if (std::abs(r.left - c.right) <= SNAP_DISTANCE)
                r = movedBy(r, c.right - r.left, 0), snappedX = true;
            else if (std::abs(r.right - c.left) <= SNAP_DISTANCE)
                r = movedBy(r, c.left - r.right, 0), snappedX = true;
        }
        if (!snappedY && r.left < c.right && c.left < r.right)
        {
            if (std::abs(r.top - c.bottom) <= SNAP_DISTANCE)
                r = movedBy(r, 0, c.bottom - r.top), snappedY = true;
            else if (std::abs(r.bottom - c.top) <= SNAP_DISTANCE)
                r = movedBy(r, 0, c.top - r.bottom), snappedY = true;
        }
    }
    return snappedX || snappedY;
}

bool CGUIDetachableFrame::onEvent(const SEngineEvent& event)
{
    // The hook is not consulted during a move or resize, so a drag in progress cannot be taken
    // over.
    if (m_eventHook && !m_moving && !m_resizing && m_eventHook->onEvent(event)) return true;
    if (event.type == GuiEvent)
    {
        const IGUIElement* caller = event.gui.caller;
        switch (event.gui.eventType)
        {
        case GuiFocusLost:
            // Losing focus ends any drag, so later mouse moves no longer move the frame.
            m_moving = m_resizing = false;
            return true;
        case GuiClicked:
            if (caller && caller == m_menuButton)
            {
                openMenu();
                return true;
            }
            if (caller && caller == m_closeButton && m_hideable)
            {
                setVisible(false);
                sendGUIEvent(GuiHidden);
                return true;
            }
            break;
        case GuiPopupClicked:
            // Only items in this frame's own open menu are handled.
            if (!caller || !m_menu || caller->getParent() != m_menu->getItemFrame()) break;
            // With the lock item present, value 0 is the lock and option i arrives as i + 1. For
            // example, value 3 is sent as 2.
            if (m_menuHasLock && event.gui.value == 0)
                m_locked = !m_locked;
            else
                // The script hears of the option as the frame's, by its index.
                sendGUIEvent(GuiPopupClicked, event.gui.value - (m_menuHasLock ? 1 : 0));
            return true;
        case GuiPopupClosed:
            if (!caller || caller != m_menu) break;
            // The menu has closed itself, so only the reference taken in openMenu is dropped,
            // without removing it again.
            zu::dropAndClear(m_menu);
            sendGUIEvent(GuiPopupClosed);
            return true;
        default:
            break;
        }
    }
    else if (event.type == MouseEvent && onMouse(event.mouse))
        return true;
    return IGUIDetachableFrame::onEvent(event);
}

bool CGUIDetachableFrame::onMouse(const SMouseEvent& mouse)
{
    const zu::video::SPosition2i point = {mouse.x, mouse.y};
    switch (mouse.action)
    {
    case LeftDown:
        // A locked frame does not take presses, so they reach what lies beneath it.
        if (m_locked) return false;
        m_pressPoint = m_lastPoint = point;
        m_pressCorner = {m_relativeRect.left, m_relativeRect.top};
        // When the frame already has focus, no new move or resize starts; the press is taken
        // unless the frame is faded out.
        if (m_environment->hasFocus(this)) return !m_fadedOut;
        {
            const zu::video::SPosition2i local = {point.x - m_absoluteRect.left,
                                                  point.y - m_absoluteRect.top};
            if (m_resizable && isInside(handleArea(), local))
                m_resizing = true;
            else
                m_moving = true;
        }
        m_fadedOut = false;
        // The frame takes focus and comes to the front of its siblings; LeftUp gives the focus
        // back.
        m_environment->setFocus(this);
        if (m_parent) m_parent->bringToFront(this);
        return true;
    case LeftUp:
    {
        bool handled = false;
        // A double click on a lockable frame locks it.
        if (mouse.clicks > 1 && m_lockable)
        {
            m_locked = true;
            handled = true;
        }
        if (!m_locked && !m_fadedOut) handled = true;
        if (m_moving || m_resizing)
        {
            m_moving = m_resizing = false;
            handled = true;
        }
        m_environment->removeFocus(this);
        return handled;
    }
    case MouseMoved:
        // Any mouse move restarts the fade clock and re-shows the buttons as the menu and hide
        // flags allow.
        m_lastActivity = getTime();
        m_activitySeen = true;
        if (m_menuButton) m_menuButton->setVisible(m_menuVisible);
        if (m_closeButton) m_closeButton->setVisible(m_hideable);
        if (m_moving && !m_locked)
        {
            const int32_t w = m_relativeRect.getWidth(), h = m_relativeRect.getHeight();
            // The position comes from the corner at press time plus the total mouse travel, not
            // step by step. For example, pressing at (50,40) with the corner at (10,10) and moving
            // to (70,45) gives (30,15) before snapping.
            const int32_t x = m_pressCorner.x + point.x - m_pressPoint.x;
            const int32_t y = m_pressCorner.y + point.y - m_pressPoint.y;
            SRecti candidate = {x, y, x + w, y + h};
            snap(candidate);
            setRelativePosition(candidate);
            return true;
        }
        if (m_resizing && !m_locked)
        {
            const SRecti& r = m_relativeRect;
            // A resize adds only the travel since the last move, and never goes below the minimum
            // width or height.
            const int32_t right =
                std::max(r.right + point.x - m_lastPoint.x, r.left + m_minimumWidth);
            const int32_t bottom =
                std::max(r.bottom + point.y - m_lastPoint.y, r.top + m_minimumHeight);
            m_lastPoint = point;
            setRelativePosition({r.left, r.top, right, bottom});
            sendGUIEvent(GuiResized);
            return true;
        }
        return false;
    default:
        return false;
    }
}

void CGUIDetachableFrame::drawFlat(uint32_t alpha) const
{
    // As a frame without images: a raised border round the face.
    zu::video::IVideoDriver* driver = m_environment->getVideoDriver();
    IGUISkin* skin = m_environment->getSkin();
    const SRecti& r = m_absoluteRect;
    auto fill = [&](int32_t index, const SRecti& rect)
    { driver->drawRectangle(faded(skin->getColor(index), alpha), rect, &m_clippingRect); };
    // Each edge is a one-pixel strip, and the face fills the inside.
    fill(3, {r.left, r.top, r.right, r.top + 1});
    fill(3, {r.left, r.top + 1, r.left + 1, r.bottom});
    fill(0, {r.right - 1, r.top + 1, r.right, r.bottom});
    fill(0, {r.left + 1, r.bottom - 1, r.right - 1, r.bottom});
    fill(2, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
}

void CGUIDetachableFrame::drawFlatHandle(uint32_t alpha) const
{
    // Six dots in a triangle in the lower-right corner.
    zu::video::IVideoDriver* driver = m_environment->getVideoDriver();
    const uint32_t color = faded(m_environment->getSkin()->getColor(3), alpha);
    const SRecti area = handleArea();
    const int32_t right = m_absoluteRect.left + area.right - 2;
    const int32_t bottom = m_absoluteRect.top + area.bottom - 2;
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t dot = 0; dot <= row; ++dot)
        {
            // Row r holds r + 1 dots along a diagonal, 4 pixels apart. For example, row 2 puts
            // dots 2x2 in size at x offsets -10, -6 and -2 from right, with y offsets -2, -6 and
            // -10 from bottom.
            const int32_t x = right - 4 * (row - dot) - 2, y = bottom - 4 * dot - 2;
            driver->drawRectangle(color, {x, y, x + 2, y + 2}, &m_clippingRect);
        }
}

void CGUIDetachableFrame::draw()
{
    if (!m_visible) return;
    uint32_t color = 0xFFFFFFFF;
    // The time since the last mouse move over the frame drives the fade.
    const uint32_t elapsed = getTime() - m_lastActivity;
    if (m_fadeable && m_activitySeen && elapsed >= m_fadeDelay &&
        !isInside(m_absoluteRect, m_environment->getLastMousePosition()))
    {
        if (m_menuButton) m_menuButton->setVisible(false);
        if (m_closeButton) m_closeButton->setVisible(false);
        // Past two delays the body is not drawn; only the base draw of the children runs. With a
        // delay of 0 this case is taken at once, before the division below.
        if (uint64_t(elapsed) >= 2 * uint64_t(m_fadeDelay))
        {
            m_fadedOut = true;
            IGUIDetachableFrame::draw();
            return;
        }
        // Opaque at one delay, clear at two.
        const uint32_t alpha = uint32_t((2 * uint64_t(m_fadeDelay) - elapsed) * 255 / m_fadeDelay);
        color = (alpha << 24) | 0x00FFFFFF;
    }
    // A fadeable frame draws no body until the mouse has first moved over it, nor while it is
    // locked; it then counts as faded out.
    if ((m_activitySeen && !m_locked) || !m_fadeable)
    {
        const zu::video::SPosition2i origin = {m_absoluteRect.left, m_absoluteRect.top};
        if (m_pieces.has(CGUIFramePieces::BACKGROUND))
            m_pieces.draw(origin, &m_clippingRect, color);
        else
            drawFlat(color >> 24);
        if (m_resizable && m_pieces.has(CGUIFramePieces::SIZE_DRAG_HANDLE))
            m_pieces.drawHandle(origin, &m_clippingRect, color);
        else if (m_resizable)
            drawFlatHandle(color >> 24);
        m_fadedOut = false;
    }
    else
    {
        m_fadedOut = true;
        IGUIDetachableFrame::draw();
        return;
    }
    IGUISkin* skin = m_environment->getSkin();
    IGUIFont* font = skin->getFont();
    if (!m_text.empty() && font)
    {
        const SRecti area = captionArea();
        const SRecti caption = {m_absoluteRect.left + area.left, m_absoluteRect.top + area.top,
                                m_absoluteRect.left + area.right, m_absoluteRect.top + area.bottom};
        const SRecti clip = intersect(caption, m_clippingRect);
        // The caption keeps the skin colour's RGB and takes the frame's current alpha, so it fades
        // with the body.
        const uint32_t textColor = (skin->getColor(6) & 0x00FFFFFF) | (color & 0xFF000000);
        font->draw(m_text, caption, textColor, EGUIA_UPPERLEFT, EGUIA_CENTER, &clip);
    }
    IGUIDetachableFrame::draw();
}

} // namespace kelvo::gui
