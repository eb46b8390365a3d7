#include "gui/CGUIEnvironment.h"

#include "core/IOSOperator.h"
#include "core/ITimer.h"
#include "core/Output.h"
#include "event/SEngineEvent.h"
#include "gui/CGUIFont.h"
#include "gui/CGUISkin.h"
#include "gui/CUnicodeFont.h"
#include "gui/GUIKeys.h"
#include "gui/GUINavigation.h"
#include "gui/IGUIButton.h"
#include "gui/IGUIEditBox.h"
#include "gui/IGUIWindow.h"
#include "io/CMemoryReadFile.h"
#include "io/IFileSystem.h"
#include "video/IVideoDriver.h"

#include <algorithm>

// The built-in font's image, embedded at build time from BuiltInFont.bmp.
extern const char pellora_builtin_font[];
extern const unsigned pellora_builtin_font_size;

namespace kelvo::gui
{

using namespace zu::event;
using zu::gui::IGUIElement;

namespace
{

zu::video::SRecti screenRect(zu::video::IVideoDriver* driver)
{
    if (!driver) return {};
    const zu::core::SDimension2i size = driver->getRenderSize();
    return {0, 0, size.width, size.height};
}

} // namespace

CGUIEnvironment::CGUIEnvironment(zu::io::IFileSystem* fileSystem, zu::video::IVideoDriver* driver,
                                 zu::ITimer* timer, zu::IOSOperator* osOperator)
    : IGUILayout(zu::gui::EGUIET_LAYOUT, this, nullptr, 0, screenRect(driver)), m_driver(driver),
      m_fileSystem(fileSystem), m_timer(timer), m_osOperator(osOperator)
{
    setDebugName("CGUIEnvironment");
    if (m_fileSystem) m_fileSystem->grab();
    if (m_timer) m_timer->grab();
    if (m_osOperator) m_osOperator->grab();
    // The skin starts with the built-in font, so it must exist first.
    makeBuiltInFont();
    m_skin = new CGUISkin();
    m_skin->setFont(getBuiltInFont());
    m_hoverParent = new zu::gui::IGUIHoverParent(this, this);
}

CGUIEnvironment::~CGUIEnvironment()
{
    letGo(m_hovered);
    m_hovered = nullptr;
    zu::dropAndClear(m_hoverParent);
    zu::dropAndClear(m_skin);
    letGo(m_focus);
    m_focus = nullptr;
    zu::dropAndClear(m_fileSystem);
    zu::dropAndClear(m_osOperator);
    zu::dropAndClear(m_timer);
    for (SFontEntry& entry : m_fonts)
        entry.font->drop();
    m_fonts.clear();
    m_builtInFont = nullptr;
    // The elements go while the environment they ask about still stands.
    while (!m_children.empty())
        IGUIElement::removeChild(m_children.front());
}

void CGUIEnvironment::clear()
{
    while (!m_children.empty())
        IGUIElement::removeChild(m_children.front());
}

void CGUIEnvironment::reset()
{
    // The focus and the hover go first: a focused edit box left over would
    // go on taking the keys.
    forgetHoverAndFocus();
    clear();
    zu::dropAndClear(m_skin);
    m_skin = new CGUISkin();
    m_skin->setFont(getBuiltInFont());
    m_focusVisible = false;
    m_navigation = true;
}

zu::video::SPosition2i CGUIEnvironment::toRenderPixels(int32_t x, int32_t y) const
{
    if (!m_driver) return {x, y};
    const zu::core::SDimension2i window = m_driver->getScreenSize();
    const zu::core::SDimension2i render = m_driver->getRenderSize();
    if (window == render || window.width <= 0 || window.height <= 0) return {x, y};
    return {int32_t(int64_t(x) * render.width / window.width),
            int32_t(int64_t(y) * render.height / window.height)};
}

void CGUIEnvironment::drawAll()
{
    if (!m_driver) return;
    const zu::video::SRecti screen = screenRect(m_driver);
    if (screen.right != m_absoluteRect.right || screen.bottom != m_absoluteRect.bottom)
    {
        setRelativePosition(screen);
        m_hoverParent->setRelativePosition(screen);
    }
    draw();
    drawFocus();
    IGUIElement* frame = m_hovered ? m_hovered->getToolTip() : nullptr;
    if (frame)
    {
        placeToolTip(m_hovered, frame);
        m_hoverParent->draw();
    }
}

void CGUIEnvironment::placeToolTip(IGUIElement* element, IGUIElement* frame)
{
    const zu::video::SRecti& e = element->getAbsolutePosition();
    const int32_t width = frame->getRelativePosition().getWidth();
    const int32_t height = frame->getRelativePosition().getHeight();
    frame->moveTo(e.left + e.getWidth() / 2 - width / 2, e.top - height - TOOL_TIP_GAP);
    const zu::video::SRecti& bounds = m_hoverParent->getAbsolutePosition();
    if (frame->getAbsolutePosition().top < bounds.top)
        frame->move(0, height + e.getHeight() + 2 * TOOL_TIP_GAP);
    const zu::video::SRecti& placed = frame->getAbsolutePosition();
    if (placed.left < bounds.left)
        frame->move(bounds.left - placed.left, 0);
    else if (placed.right > bounds.right)
        frame->move(bounds.right - placed.right, 0);
}

bool CGUIEnvironment::tell(IGUIElement* element, const SEngineEvent& event)
{
    element->grab();
    const bool consumed = element->onEvent(event);
    element->drop();
    return consumed;
}

void CGUIEnvironment::keep(IGUIElement* element)
{
    if (element && element != static_cast<IGUIElement*>(this)) element->grab();
}

void CGUIEnvironment::letGo(IGUIElement* element)
{
    if (element && element != static_cast<IGUIElement*>(this)) element->drop();
}

void CGUIEnvironment::drawFocus()
{
    IGUIElement* focus = m_focus;
    if (!m_focusVisible || !focus || !isShownAndEnabled(focus, this)) return;
    // Two pixels round the widget, cut where its own clip ends (plus the
    // frame), so a widget scrolled half away shows half a frame.
    const zu::video::SRecti& r = focus->getAbsolutePosition();
    const zu::video::SRecti& c = focus->getAbsoluteClippingRect();
    const zu::video::SRecti clip = {c.left - 3, c.top - 3, c.right + 3, c.bottom + 3};
    const uint32_t color = m_skin->getColor(FOCUS_COLOR);
    const zu::video::SRecti o = {r.left - 3, r.top - 3, r.right + 3, r.bottom + 3};
    m_driver->drawRectangle(color, {o.left, o.top, o.right, o.top + 2}, &clip);
    m_driver->drawRectangle(color, {o.left, o.bottom - 2, o.right, o.bottom}, &clip);
    m_driver->drawRectangle(color, {o.left, o.top + 2, o.left + 2, o.bottom - 2}, &clip);
    m_driver->drawRectangle(color, {o.right - 2, o.top + 2, o.right, o.bottom - 2}, &clip);
}

void CGUIEnvironment::setKeyboardFocus(IGUIElement* element)
{
    if (auto* box = dynamic_cast<zu::gui::IGUIEditBox*>(element))
        box->grabFocus();
    else
        setFocus(element);
    m_focusVisible = element != nullptr;
}

void CGUIEnvironment::setFocus(IGUIElement* element)
{
    if (element == m_focus) return;
    removeFocus(m_focus);
    keep(element);
    m_focus = element;
}

void CGUIEnvironment::removeFocus(IGUIElement* element)
{
    if (!element || element != m_focus) return;
    m_focus = nullptr;
    // The environment's reference is the one given up; the event is about
    // the root, so it reaches no script.
    tell(element, SEngineEvent::makeGui(this, GuiFocusLost));
    letGo(element);
}

bool CGUIEnvironment::hasFocus(const IGUIElement* element) const
{
    return element && element == m_focus;
}

void CGUIEnvironment::forgetHoverAndFocus()
{
    if (m_hovered && m_hovered->getToolTip()) m_hovered->getToolTip()->setVisible(false);
    letGo(m_hovered);
    letGo(m_focus);
    m_hovered = m_focus = nullptr;
}

void CGUIEnvironment::addChild(IGUIElement* child)
{
    if (!child) return;
    forgetHoverAndFocus();
    IGUILayout::addChild(child);
}

void CGUIEnvironment::removeChild(IGUIElement* child)
{
    if (std::find(m_children.begin(), m_children.end(), child) == m_children.end()) return;
    forgetHoverAndFocus();
    IGUILayout::removeChild(child);
}

bool CGUIEnvironment::onEvent(const SEngineEvent& event)
{
    if (m_userReceiver && event.type == GuiEvent &&
        event.gui.caller != static_cast<IGUIElement*>(this))
        return m_userReceiver->onEvent(event);
    return false;
}

void CGUIEnvironment::updateHover(zu::video::SPosition2i point)
{
    IGUIElement* old = m_hovered;
    IGUIElement* hit = getElementFromPoint(point);
    // The local references keep both alive whatever the handlers do to the
    // tree or to the hovered element.
    if (old) old->grab();
    if (hit) hit->grab();
    letGo(old);
    m_hovered = hit;
    keep(hit);
    // Hovering nothing tells nobody.
    if (hit && hit != old)
    {
        if (old)
        {
            tell(old, SEngineEvent::makeGui(old, GuiLeft));
            if (old->getType() == zu::gui::EGUIET_BUTTON)
                tell(old, SEngineEvent::makeGui(old, GuiButtonLeft));
        }
        tell(hit, SEngineEvent::makeGui(hit, GuiHovered));
        if (hit->getType() == zu::gui::EGUIET_BUTTON)
            tell(hit, SEngineEvent::makeGui(hit, GuiButtonHovered));
        for (IGUIElement* frame : m_hoverParent->getChildren())
            frame->setVisible(false);
        if (IGUIElement* frame = hit->getToolTip()) frame->setVisible(true);
    }
    if (hit) hit->drop();
    if (old) old->drop();
}

bool CGUIEnvironment::postEventFromUser(const SEngineEvent& event)
{
    switch (event.type)
    {
    case MouseEvent:
        return onMouse(event);
    case KeyEvent:
        return onKey(event);
    case JoystickEvent:
        return onPad(event);
    default:
        return false;
    }
}

bool CGUIEnvironment::onMouse(SEngineEvent event)
{
    // The wheel reports screen coordinates: it keeps the last position.
    if (event.mouse.action != MouseWheel)
        m_lastMouse = toRenderPixels(event.mouse.x, event.mouse.y);
    event.mouse.x = m_lastMouse.x;
    event.mouse.y = m_lastMouse.y;
    const MouseAction action = event.mouse.action;
    const bool press = action <= Extra2Down;
    // The mouse is in use: the focus is no longer drawn.
    if (press) m_focusVisible = false;
    if (IGUIElement* focus = m_focus)
    {
        const bool release = action == LeftUp || action == RightUp || action == MiddleUp;
        // A release away from the focused element is not its business.
        if (release && !zu::gui::isInside(focus->getAbsolutePosition(), m_lastMouse))
            removeFocus(focus);
        else if (tell(focus, event))
            return true;
    }
    updateHover(m_lastMouse);
    IGUIElement* hovered = m_hovered;
    if (!hovered || hovered == static_cast<IGUIElement*>(this)) return false;
    // A press over an element is the GUI's, as isElementAt tells the game,
    // even when the element has no use for it (a label, a window's title):
    // it does not reach the game as well.
    return tell(hovered, event) || press;
}

bool CGUIEnvironment::onKey(const SEngineEvent& event)
{
    const SKeyEvent& key = event.key;
    IGUIElement* focus = m_focus;
    // A focus that was hidden, disabled or taken out of the tree is gone.
    if (focus && focus != static_cast<IGUIElement*>(this) && !isShownAndEnabled(focus, this))
    {
        removeFocus(focus);
        focus = nullptr;
    }
    if (focus && focus != static_cast<IGUIElement*>(this) && tell(focus, event))
    {
        if (key.action == KeyPressed && isNavigationKey(key.key)) m_focusVisible = true;
        return true;
    }
    if (offerKeyEvent(event)) return true;
    return m_navigation && navigate(key);
}

bool CGUIEnvironment::navigate(const SKeyEvent& key)
{
    if (key.action != KeyPressed || !isNavigationKey(key.key)) return false;
    IGUIElement* scope = navigationScope(this);
    if (key.key == KEY_ESCAPE) return closeDialog(scope);
    const std::vector<IGUIElement*> stops = tabStops(scope, this);
    IGUIElement* focus = m_focus;
    const bool focusInside = std::find(stops.begin(), stops.end(), focus) != stops.end();
    if (!focusInside)
    {
        // With nothing chosen yet, the keys start on a menu or a dialog, not
        // on widgets lying over the game, which may use the arrows itself.
        if (stops.empty() || (scope == static_cast<IGUIElement*>(this) && !anyInWindow(stops)))
            return false;
        setKeyboardFocus(key.key == KEY_TAB && key.shift ? stops.back() : stops.front());
        return true;
    }
    IGUIElement* target = nullptr;
    if (key.key == KEY_TAB)
        target = nextStop(stops, focus, key.shift ? -1 : 1);
    else
    {
        const int dx = key.key == KEY_LEFT ? -1 : key.key == KEY_RIGHT ? 1 : 0;
        const int dy = dx != 0 ? 0 : key.key == KEY_UP ? -1 : 1;
        target = nearestStop(stops, focus, dx, dy);
    }
    // Nothing that way: the focus stays, and the key is still the GUI's.
    if (target && target != focus) setKeyboardFocus(target);
    m_focusVisible = true;
    return true;
}

bool CGUIEnvironment::closeDialog(IGUIElement* scope)
{
    if (scope == static_cast<IGUIElement*>(this)) return false;
    const ChildList& children = scope->getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        auto* window = dynamic_cast<zu::gui::IGUIWindow*>(*it);
        if (!window || !window->isVisible()) continue;
        zu::gui::IGUIButton* close = window->getCloseButton();
        if (!close || !close->isVisible() || !close->isEnabled()) return false;
        close->click();
        return true;
    }
    return false;
}

bool CGUIEnvironment::onPad(const SEngineEvent& event)
{
    const SJoystickEvent& pad = event.joystick;
    if (!m_navigation || pad.joystick < FIRST_PAD) return false;
    // The pad's buttons and the keys they stand for.
    static const struct
    {
        int32_t button;
        uint32_t key;
    } keys[] = {{PAD_UP, KEY_UP},       {PAD_DOWN, KEY_DOWN}, {PAD_LEFT, KEY_LEFT},
                {PAD_RIGHT, KEY_RIGHT}, {PAD_A, KEY_ENTER},   {PAD_B, KEY_ESCAPE}};
    uint32_t key = 0;
    for (const auto& entry : keys)
        if (entry.button == pad.button) key = entry.key;
    if (key == 0) return false;
    const bool pressed = pad.released == 0;
    const bool taken = onKey(SEngineEvent::makeKey(key, pressed ? KeyPressed : KeyReleased));
    if (taken && pressed) m_focusVisible = m_focus != nullptr;
    return taken;
}

zu::gui::IGUISkin* CGUIEnvironment::getSkin() const
{
    return m_skin;
}

zu::gui::IGUIFont* CGUIEnvironment::getBuiltInFont() const
{
    return m_builtInFont;
}

zu::gui::IGUIFont* CGUIEnvironment::fontOr(zu::gui::IGUIFont* font) const
{
    return font ? font : m_skin ? m_skin->getFont() : nullptr;
}

zu::gui::IGUIFont* CGUIEnvironment::getFont(const zu::core::CString& fileName)
{
    auto it = std::lower_bound(m_fonts.begin(), m_fonts.end(), fileName,
                               [](const SFontEntry& e, const zu::core::CString& name)
                               { return e.name < name; });
    if (it != m_fonts.end() && it->name == fileName) return it->font;
    // A failed load registers nothing, so the next request tries the file again.
    zu::gui::IGUIFont* font = loadFont(fileName);
    if (font) addFont(fileName, font);
    return font;
}

zu::gui::IGUIFont* CGUIEnvironment::loadFont(const zu::core::CString& fileName)
{
    if (!m_driver || fileName.empty()) return nullptr;
    if (fileName.find(".fnt") != zu::core::CString::npos)
    {
        auto* font = new CUnicodeFont(m_driver);
        if (font->load(fileName)) return font;
        font->drop();
        return nullptr;
    }
    const bool wasCached = m_driver->findTexture(fileName) != nullptr;
    zu::video::ITexture* texture = m_driver->getTexture(fileName);
    if (!texture) return nullptr;
    auto* font = new CGUIFont(m_driver);
    if (font->load(texture)) return font;
    font->drop();
    // Finding the glyphs rewrites the pixels, so a texture this request
    // brought in is useless now; the next request reads the file again.
    if (!wasCached) m_driver->removeTexture(texture);
    return nullptr;
}

void CGUIEnvironment::addFont(const zu::core::CString& fileName, zu::gui::IGUIFont* font)
{
    auto it = std::upper_bound(m_fonts.begin(), m_fonts.end(), fileName,
                               [](const zu::core::CString& name, const SFontEntry& e)
                               { return name < e.name; });
    m_fonts.insert(it, SFontEntry{fileName, font});
}

void CGUIEnvironment::makeBuiltInFont()
{
    auto* font = new CGUIFont(m_driver);
    bool made = false;
    if (m_driver)
    {
        // An earlier environment on this driver left the image in the texture
        // cache with its markers already cleared.
        m_driver->removeTexture(BUILT_IN_FONT_NAME);
        auto* file = new io::CMemoryReadFile(
            pellora_builtin_font, int32_t(pellora_builtin_font_size), false, BUILT_IN_FONT_NAME);
        made = font->load(m_driver->getTexture(file));
        file->drop();
    }
    if (!made)
    {
        zu::core::zuLogText("Error: Could not load built-in Font.", zu::core::ELL_ERROR);
        font->drop();
        return;
    }
    font->setSymbolGlyphs(BUILT_IN_FIRST_SYMBOL);
    // The console's and the error screen's lines colour themselves.
    font->setColorCodes(true);
    m_builtInFont = font;
    addFont(BUILT_IN_FONT_NAME, font);
}

} // namespace kelvo::gui
