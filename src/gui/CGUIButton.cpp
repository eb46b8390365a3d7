/*
 * Implements a button that is either momentary or, with m_pushButton set, toggles between pressed
 * and highlighted on each click. Mouse and key handlers move it through normal, highlighted,
 * pressed and disabled states and send click events; draw shows the current state's image from a
 * sprite package, or a sunken or raised frame when that image is missing, with centred text on
 * top.
 */
#include "gui/CGUIButton.h"

#include "gui/GUIFrames.h"
#include "gui/IGUIEnvironment.h"
#include "gui/IGUIFont.h"
#include "gui/IGUISkin.h"
#include "video/IVideoDriver.h"

namespace kelvo::gui
{

using namespace zu::event;
using namespace zu::gui;

CGUIButton::CGUIButton(IGUIEnvironment* environment, IGUIElement* parent, int32_t id,
                       const zu::video::SRecti& rectangle, const zu::core::CString& caption,
                       bool drawUnclipped)
    : IGUIButton(EGUIET_BUTTON, environment, parent, id, rectangle), m_drawUnclipped(drawUnclipped)
{
    setDebugName("CGUIButton");
    setTabStop(true);
    if (!caption.empty()) m_text = caption;
    IGUISkin* skin = environment ? environment->getSkin() : nullptr;
    zu::video::ISpritePackage* package = skin ? skin->getSpritePackage() : nullptr;
    // Without a skin sprite package the button keeps the rectangle it was given and draw falls
    // back to frames.
    if (!package) return;
    // With a skin every button takes the size of its images.
    if (!caption.empty() && caption[0] == CLOSE_CAPTION)
    {
        setImages(package, "CloseBtn", true);
        m_text = zu::core::CString();
    }
    else
        setImages(package, "TextButton", true);
}

CGUIButton::~CGUIButton()
{
    zu::dropAndClear(m_overrideFont);
}

void CGUIButton::setOverrideFont(IGUIFont* font)
{
    // Grabbing the new font before dropping the old keeps it alive when the same font is set
    // again.
    if (font) font->grab();
    zu::dropAndClear(m_overrideFont);
    m_overrideFont = font;
}

void CGUIButton::setOverrideColor(uint32_t color)
{
    m_overrideColor = color;
    m_overrideColorEnabled = true;
}

void CGUIButton::setImages(zu::video::ISpritePackage* package, const zu::core::CString& prefix,
                           bool fitSize)
{
    m_images.load(package, prefix);
    // Resizing keeps the top-left corner and takes the normal-state image size; with no normal
    // image the rectangle stays as given.
    if (!fitSize || !m_images.has(EGBS_NORMAL)) return;
    const zu::core::SDimension2i size = m_images.size(EGBS_NORMAL);
    setRelativeRect({m_relativeRect.left, m_relativeRect.top, m_relativeRect.left + size.width,
                     m_relativeRect.top + size.height});
    updateAbsolutePosition();
}

void CGUIButton::setState(EGUIButtonState state)
{
    // Repeating the current state is a no-op, so restart is called only on a real change.
    if (state == m_state) return;
    m_state = state;
    m_images.restart(size_t(state));
}

void CGUIButton::setPressed(bool pressed)
{
    setState(pressed ? EGBS_PRESSED : m_enabled ? EGBS_NORMAL : EGBS_DISABLED);
}

void CGUIButton::click()
{
    sendGUIEvent(GuiClicked);
}

bool CGUIButton::onEvent(const SEngineEvent& event)
{
    if (!m_enabled)
    {
        // A disabled button is forced to the disabled state, yet the event still goes to the base
        // class.
        setState(EGBS_DISABLED);
        return IGUIButton::onEvent(event);
    }
    switch (event.type)
    {
    case GuiEvent:
        if (event.gui.eventType == GuiLeft || event.gui.eventType == GuiHovered)
        {
            // When keepsPressed is true the state is left alone, but the hover event is still
            // consumed.
            if (!keepsPressed())
                setState(event.gui.eventType == GuiLeft ? EGBS_NORMAL : EGBS_HIGHLIGHTED);
            return true;
        }
        break;
    case MouseEvent:
        if (onMouse(event.mouse)) return true;
        // A press outside while focused is left for the element under it.
        if (event.mouse.action == LeftDown || event.mouse.action == RightDown) return false;
        break;
    case KeyEvent:
        if (onKey(event.key)) return true;
        break;
    default:
        break;
    }
    return IGUIButton::onEvent(event);
}

bool CGUIButton::onMouse(const SMouseEvent& mouse)
{
    const bool inside = isInside(m_absoluteRect, {mouse.x, mouse.y});
    switch (mouse.action)
    {
    case LeftDown:
    case RightDown:
        if (m_environment->hasFocus(this) && !inside)
        {
            m_environment->removeFocus(this);
            return false;
        }
        if (!m_pushButton) setState(EGBS_PRESSED);
        m_environment->setFocus(this);
        return true;
    case LeftUp:
    case RightUp:
    {
        const EGUIButtonState old = m_state;
        m_environment->removeFocus(this);
        if (!m_pushButton)
            setState(EGBS_HIGHLIGHTED);
        else if (inside)
            setState(m_state == EGBS_PRESSED ? EGBS_HIGHLIGHTED : EGBS_PRESSED);
        // A push button clicks when its state changed: a pressed one released inside turns
        // highlighted and sends an event, and released outside it stays pressed and sends none. A
        // momentary button clicks when it was pressed before the release.
        const bool clicked = m_pushButton ? m_state != old : old == EGBS_PRESSED;
        if (clicked) sendGUIEvent(mouse.action == LeftUp ? GuiClicked : GuiRightClicked);
        return true;
    }
    default:
        return false;
    }
}

bool CGUIButton::onKey(const SKeyEvent& key)
{
    // 13 and 32 are the enter and space codes; other keys are left to the base class.
    if (key.key != 13 && key.key != 32) return false;
    if (key.action == KeyPressed)
    {
        setState(keepsPressed() ? EGBS_HIGHLIGHTED : EGBS_PRESSED);
        return true;
    }
    // A click needs the press to have left the state at pressed, so when keepsPressed made it
    // highlighted no click follows; a push button stays pressed after the click.
    if (key.action == KeyReleased && m_state == EGBS_PRESSED)
    {
        // The keys reach only the focused button: it keeps the focus, so
        // the next key goes on from here.
        if (!m_pushButton) setState(EGBS_HIGHLIGHTED);
        sendGUIEvent(GuiClicked);
        return true;
    }
    return false;
}

void CGUIButton::draw()
{
    if (!m_visible) return;
    // The state follows m_enabled before anything is drawn, and re-enabling returns it to normal
    // rather than highlighted.
    if (!m_enabled && m_state != EGBS_DISABLED)
        setState(EGBS_DISABLED);
    else if (m_enabled && m_state == EGBS_DISABLED)
        setState(EGBS_NORMAL);
    zu::video::IVideoDriver* driver = m_environment->getVideoDriver();
    IGUISkin* skin = m_environment->getSkin();
    const zu::video::SRecti* clip = m_drawUnclipped ? nullptr : &m_clippingRect;
    // A button given another size than its images' stretches them, corners
    // kept.
    if (m_images.has(size_t(m_state)))
        m_images.drawStretched(driver, size_t(m_state), m_absoluteRect, clip);
    else if (m_state == EGBS_PRESSED)
        drawSunkenFrame(driver, skin, m_absoluteRect, clip);
    else
        drawRaisedFrame(driver, skin, m_absoluteRect, clip);

    IGUIFont* font = m_overrideFont ? m_overrideFont : skin->getFont();
    if (!m_text.empty() && font)
    {
        zu::video::SRecti area = m_absoluteRect;
        // The text of a pressed button sits 2 pixels lower, in line with the sunken look.
        if (m_state == EGBS_PRESSED) area.top += 2;
        const uint32_t color =
            m_overrideColorEnabled ? m_overrideColor : skin->getColor(m_enabled ? 8 : 9);
        font->draw(m_text, area, color, EGUIA_CENTER, EGUIA_CENTER, clip);
    }
    // The base class draws last, so whatever it draws lies over the button.
    IGUIButton::draw();
}

} // namespace kelvo::gui
