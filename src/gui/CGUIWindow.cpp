/*
 * A window or a frame whose look comes from CGUIFramePieces loaded from the skin's sprite package,
 * with skin colours and sizes as the fallback. The constructor decides between window and frame,
 * creates three title buttons for a window, then either loads the images or lays out; setImages
 * and setRelativePosition lay out again. onEvent handles dragging by the title, hiding on the
 * close button and focus loss, after an optional event hook. draw paints either the pieces or a
 * coloured border, then the caption. answerAndRemove sends an answer and removes the window,
 * grabbing it so that it outlives the handler.
 */
#include "gui/CGUIWindow.h"

#include "gui/CGUIButton.h"
#include "gui/IGUIEnvironment.h"
#include "gui/IGUIFont.h"
#include "gui/IGUISkin.h"
#include "video/ISpritePackage.h"
#include "video/IVideoDriver.h"

namespace kelvo::gui
{

using namespace zu::event;
using namespace zu::gui;
using zu::video::SRecti;

CGUIWindow::CGUIWindow(IGUIEnvironment* environment, IGUIElement* parent, int32_t id,
                       const SRecti& rectangle, bool isFrame)
    : IGUIWindow(EGUIET_WINDOW, environment, parent, id, rectangle), m_isFrame(isFrame)
{
    setDebugName("CGUIWindow");
    IGUISkin* skin = environment ? environment->getSkin() : nullptr;
    zu::video::ISpritePackage* package = skin ? skin->getSpritePackage() : nullptr;
    // A skin with frame images but no window images draws windows as frames.
    if (!m_isFrame && package && package->hasAnimation("FrameBackground") &&
        !package->hasAnimation("WindowBackground"))
        m_isFrame = true;
    if (!m_isFrame && environment)
    {
        const char captions[3] = {3, 2, 4};
        for (int i = 0; i < 3; ++i)
        {
            // The tree holds one reference, the window keeps the creation one.
            auto* button = new CGUIButton(environment, this, -1, {0, 0, 100, 20},
                                          zu::core::CString(&captions[i], 1));
            button->setOverrideFont(environment->getBuiltInFont());
            button->setFixed(true);
            // Only the close button is shown at first.
            button->setVisible(i == 0);
            // Escape closes a dialog; the title buttons are for the mouse.
            button->setTabStop(false);
            m_buttons[i] = button;
        }
    }
    // With no package, layOut still places the buttons from the skin's sizes.
    if (package)
        setImages(package, m_isFrame ? "Frame" : "Window");
    else
        layOut();
}

CGUIWindow::~CGUIWindow()
{
    // Drops the creation reference each button kept.
    for (CGUIButton*& button : m_buttons)
        zu::dropAndClear(button);
}

IGUIButton* CGUIWindow::getCloseButton() const
{
    return m_buttons[0];
}

IGUIButton* CGUIWindow::getSecondTitleButton() const
{
    return m_buttons[1];
}

IGUIButton* CGUIWindow::getThirdTitleButton() const
{
    return m_buttons[2];
}

void CGUIWindow::removeExtraTitleButtons()
{
    for (int i = 1; i < 3; ++i)
        if (m_buttons[i])
        {
            // The button leaves the tree first, then the window's own reference is dropped; the
            // close button stays.
            m_buttons[i]->remove();
            zu::dropAndClear(m_buttons[i]);
        }
}

void CGUIWindow::setImages(zu::video::ISpritePackage* package, const zu::core::CString& prefix)
{
    m_pieces.load(package, prefix);
    layOut();
}

void CGUIWindow::setRelativePosition(const SRecti& rectangle)
{
    IGUIWindow::setRelativePosition(rectangle);
    layOut();
}

void CGUIWindow::layOut()
{
    const int32_t W = m_relativeRect.getWidth();
    m_pieces.layOut(W, m_relativeRect.getHeight());
    CGUIButton* close = m_buttons[0];
    if (!close) return;
    // A close button without images is as wide as the title bar is high.
    if (!close->hasImages())
    {
        // Skin size 2 is also the title bar height in draw.
        const int32_t size = m_environment->getSkin()->getSize(2);
        close->setRelativePosition({0, 0, size, size});
    }
    const int32_t t = close->getRelativePosition().getWidth();
    const int32_t h = close->getRelativePosition().getHeight();
    for (int i = 0; i < 3; ++i)
        if (m_buttons[i])
        {
            // Buttons run right to left, 4 pixels from the right edge, 2 pixels apart, 3 from the
            // top. With W = 300 and t = 18 they span 278-296, 258-276 and 238-256.
            const int32_t right = W - 4 - i * (t + 2);
            m_buttons[i]->setRelativePosition({right - t, 3, right, 3 + h});
        }
    // With a border image the close button sits in the top right piece.
    if (m_pieces.has(CGUIFramePieces::TOP_RIGHT))
    {
        const zu::core::SDimension2i corner = m_pieces.size(CGUIFramePieces::TOP_RIGHT);
        // Only the close button moves, centred vertically in the corner: corner 40x30 with an
        // 18x18 button gives (242, 6).
        close->moveTo(W - t - corner.width, (corner.height - h) / 2);
    }
}

SRecti CGUIWindow::getContentArea() const
{
    if (m_pieces.has(CGUIFramePieces::BACKGROUND))
        return m_pieces.rect(CGUIFramePieces::BACKGROUND);
    const int32_t W = m_relativeRect.getWidth(), H = m_relativeRect.getHeight();
    if (m_isFrame) return {0, 0, W, H};
    // Inside the border, below the title bar.
    return {2, m_environment->getSkin()->getSize(2) + 4, W - 2, H - 2};
}

SRecti CGUIWindow::captionRect() const
{
    if (m_pieces.has(CGUIFramePieces::BACKGROUND)) return m_pieces.captionRect(m_absoluteRect);
    const SRecti& r = m_absoluteRect;
    const int32_t button = m_environment->getSkin()->getSize(2);
    // The right end leaves room for the close button plus 7 pixels.
    return {r.left + 4, r.top + 2, r.right - 2 - button - 5, r.top + 2 + button + 2};
}

bool CGUIWindow::onEvent(const SEngineEvent& event)
{
    // The hook sees events first and can consume them, except during a drag.
    if (m_eventHook && !m_dragging && m_eventHook->onEvent(event)) return true;
    if (event.type == GuiEvent)
    {
        if (event.gui.eventType == GuiFocusLost)
        {
            m_dragging = false;
            return true;
        }
        if (event.gui.eventType == GuiClicked && m_buttons[0] && event.gui.caller == m_buttons[0])
        {
            // The window is hidden, not removed.
            setVisible(false);
            sendGUIEvent(GuiHidden);
            return true;
        }
    }
    else if (event.type == MouseEvent)
    {
        const zu::video::SPosition2i point = {event.mouse.x, event.mouse.y};
        switch (event.mouse.action)
        {
        case LeftDown:
            m_dragPoint = point;
            // A window that already has the focus starts no drag and returns false; a frame never
            // drags and hands the press to the base class.
            if (m_environment->hasFocus(this) || m_isFrame)
                return m_isFrame ? IGUIWindow::onEvent(event) : false;
            {
                const SRecti& top = m_pieces.rect(CGUIFramePieces::TOP);
                const zu::video::SPosition2i local = {point.x - m_absoluteRect.left,
                                                      point.y - m_absoluteRect.top};
                // A drag starts from a press on the Top piece, or anywhere when there is none, and
                // brings the window to the front.
                if (!m_pieces.has(CGUIFramePieces::TOP) || isInside(top, local))
                {
                    m_dragging = true;
                    m_environment->setFocus(this);
                    if (m_parent) m_parent->bringToFront(this);
                }
            }
            // The element under the mouse still gets the press.
            return false;
        case LeftUp:
            m_dragging = false;
            // Releasing ends the drag and gives the focus up.
            m_environment->removeFocus(this);
            return m_isFrame ? IGUIWindow::onEvent(event) : false;
        case MouseMoved:
            if (!m_dragging) break;
            move(point.x - m_dragPoint.x, point.y - m_dragPoint.y);
            // Moving the reference point each time keeps every move relative to the last event.
            m_dragPoint = point;
            return true;
        default:
            break;
        }
    }
    return IGUIWindow::onEvent(event);
}

void CGUIWindow::draw()
{
    if (!m_visible) return;
    zu::video::IVideoDriver* driver = m_environment->getVideoDriver();
    IGUISkin* skin = m_environment->getSkin();
    const SRecti& r = m_absoluteRect;
    const SRecti* clip = &m_clippingRect;
    if (m_pieces.has(CGUIFramePieces::BACKGROUND))
    {
        if (m_opaque)
        {
            // Setting the top byte makes the face fully opaque. The three rectangles cover a
            // full-height column between the background's left and right edges, plus the side
            // bands at the background's height, leaving the corners uncovered.
            const uint32_t face = skin->getColor(2) | 0xFF000000;
            const SRecti& bg = m_pieces.rect(CGUIFramePieces::BACKGROUND);
            driver->drawRectangle(face, {r.left + bg.left, r.top, r.left + bg.right, r.bottom},
                                  clip);
            driver->drawRectangle(
                face, {r.left, r.top + bg.top, r.left + bg.left, r.top + bg.bottom}, clip);
            driver->drawRectangle(
                face, {r.left + bg.right, r.top + bg.top, r.right, r.top + bg.bottom}, clip);
        }
        m_pieces.draw({r.left, r.top}, clip, 0xFFFFFFFF);
    }
    else
    {
        auto fill = [&](int32_t color, SRecti rect)
        { driver->drawRectangle(skin->getColor(color), rect, clip); };
        // Skin colour 3 on the top and left, 0 on the outer and 1 on the inner right and bottom
        // lines, 2 on the face.
        fill(3, {r.left, r.top, r.right, r.top + 1});
        fill(3, {r.left, r.top, r.left + 1, r.bottom});
        fill(0, {r.right - 1, r.top, r.right, r.bottom});
        fill(1, {r.right - 2, r.top + 1, r.right - 1, r.bottom - 1});
        fill(0, {r.left, r.bottom - 1, r.right, r.bottom});
        fill(1, {r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1});
        fill(2, {r.left + 1, r.top + 1, r.right - 2, r.bottom - 2});
        // A frame is a window without a title bar.
        if (!m_isFrame)
        {
            const int32_t button = skin->getSize(2);
            // The title bar is skin size 2 plus 2 pixels high, 2 pixels inside the border.
            fill(5, {r.left + 2, r.top + 2, r.right - 2, r.top + 2 + button + 2});
        }
    }
    IGUIFont* font = skin->getFont();
    if (!m_isFrame && !m_text.empty() && font)
    {
        const SRecti caption = captionRect();
        // Clipping to the caption area too keeps a long title from running under the title
        // buttons.
        const SRecti captionClip = intersect(caption, m_clippingRect);
        font->draw(m_text, caption, skin->getColor(6), EGUIA_UPPERLEFT, EGUIA_CENTER, &captionClip);
    }
    IGUIWindow::draw();
}

void CGUIWindow::answerAndRemove(GUIEventType type, bool withScreen)
{
    // Grabs keep the window and its parent alive while the handler runs.
    grab();
    IGUIElement* screen = withScreen ? m_parent : nullptr;
    if (screen) screen->grab();
    sendGUIEvent(type);
    // The screen is removed in place of the window only while it is still the window's parent;
    // otherwise the window alone is removed.
    if (screen && getParent() == screen)
        screen->remove();
    else
        remove();
    if (screen) screen->drop();
    drop();
}

} // namespace kelvo::gui
