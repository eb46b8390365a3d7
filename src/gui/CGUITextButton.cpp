/*
 * A text button that sizes itself to its caption and to optional marker and top images from the
 * skin's sprite package, then draws them. Size is computed once, in the constructor, from the
 * measured caption and the image sizes. onEvent turns a left or right mouse release, or the
 * release of Enter or Space, into GuiClicked or GuiRightClicked. Markers are drawn on both sides
 * of the caption only while the pointer is over the button.
 */
#include "gui/CGUITextButton.h"

#include "gui/GUIKeys.h"
#include "gui/IGUIEnvironment.h"
#include "gui/IGUIFont.h"
#include "gui/IGUISkin.h"

#include <algorithm>

namespace kelvo::gui
{

using namespace zu::event;
using namespace zu::gui;

CGUITextButton::CGUITextButton(IGUIEnvironment* environment, IGUIElement* parent, int32_t id,
                               const zu::core::CString& caption,
                               const zu::core::CString& markerImage,
                               const zu::core::CString& topImage, IGUIFont* font,
                               uint32_t textColor)
    : IGUITextButton(EGUIET_TEXT_BUTTON, environment, parent, id, {0, 0, 10, 10}),
      m_caption(caption), m_textColor(textColor)
{
    setDebugName("CGUITextButton");
    setTabStop(true);
    IGUISkin* skin = environment ? environment->getSkin() : nullptr;
    // An explicit font wins over the skin's; with no environment and no font the caption is
    // neither measured nor drawn.
    m_font = font ? font : skin ? skin->getFont() : nullptr;
    if (m_font) m_captionSize = m_font->getDimension(m_caption);
    zu::core::SDimension2i size = m_captionSize;
    if (zu::video::ISpritePackage* package = skin ? skin->getSpritePackage() : nullptr)
    {
        if (!markerImage.empty())
        {
            m_marker.load(package, markerImage);
            // Markers flank the caption on both sides. Example: caption 60x17 and marker 12x20
            // give 84x20; a 100x10 top image then makes it 100x30.
            size.width += 2 * m_marker.size(0).width;
            size.height = std::max(size.height, m_marker.size(0).height);
        }
        if (!topImage.empty())
        {
            m_top.load(package, topImage);
            size.height += m_top.size(0).height;
            size.width = std::max(size.width, m_top.size(0).width);
        }
    }
    setRelativePosition({m_relativeRect.left, m_relativeRect.top, m_relativeRect.left + size.width,
                         m_relativeRect.top + size.height});
}

bool CGUITextButton::onEvent(const SEngineEvent& event)
{
    if (m_enabled)
    {
        const bool clickKey =
            event.type == KeyEvent && (event.key.key == KEY_ENTER || event.key.key == KEY_SPACE);
        // The press of the key is the button's too; the release clicks.
        if (clickKey && event.key.action == KeyPressed) return true;
        const bool released = (event.type == MouseEvent &&
                               (event.mouse.action == LeftUp || event.mouse.action == RightUp)) ||
                              (clickKey && event.key.action == KeyReleased);
        if (released)
        {
            // A key reaches only the focused button, which keeps the focus.
            if (event.type == MouseEvent) m_environment->removeFocus(this);
            const bool right = event.type == MouseEvent && event.mouse.action == RightUp;
            sendGUIEvent(right ? GuiRightClicked : GuiClicked);
            return true;
        }
    }
    return IGUITextButton::onEvent(event);
}

void CGUITextButton::draw()
{
    if (!m_visible) return;
    const zu::video::SRecti& r = m_absoluteRect;
    const int32_t width = r.getWidth(), height = r.getHeight();
    // Hover is tested against the clipping rectangle, so a partly hidden button is hovered only on
    // its visible part.
    const bool hovered =
        m_enabled && isInside(m_clippingRect, m_environment->getLastMousePosition());
    const zu::core::SDimension2i top = m_top.size(0);
    // The top image is centred horizontally at the top; the caption and markers are centred
    // vertically in the height left below it.
    m_top.draw(0, {r.left + (width - top.width) / 2, r.top}, &m_clippingRect);
    const int32_t below = top.height;
    if (m_font && !m_caption.empty())
        m_font->draw(m_caption,
                     {r.left + (width - m_captionSize.width) / 2,
                      r.top + below + (height - below - m_captionSize.height) / 2, r.right,
                      r.bottom},
                     m_textColor, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT, &m_clippingRect);
    if (hovered && m_marker.has(0))
    {
        const zu::core::SDimension2i marker = m_marker.size(0);
        const int32_t y = r.top + below + (height - below - marker.height) / 2;
        m_marker.draw(0, {r.left, y}, &m_clippingRect);
        m_marker.draw(0, {r.right - marker.width, y}, &m_clippingRect);
    }
    IGUITextButton::draw();
}

} // namespace kelvo::gui
