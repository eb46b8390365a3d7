/*
 * Lays out, draws and drives a row of tab buttons whose look comes from a sprite image set. Tabs
 * live in m_tabs, each with an x offset that layOutTabs recomputes whenever the row is resized or
 * a tab is added or chosen. tabAt reads those offsets back for hit testing, using the same overlap
 * order that draw paints in. The tab width and the row height come from the TabNormal image, so
 * setImages sets the geometry. Mouse releases and Left/Right keys change the active tab and send
 * GuiTabChanged; closing a tab sends GuiTabClosed before the row erases it.
 */
#include "gui/CGUITabButtonRow.h"

#include "gui/GUIKeys.h"
#include "gui/IGUIEnvironment.h"
#include "gui/IGUIFont.h"
#include "gui/IGUISkin.h"
#include "video/IVideoDriver.h"

#include <algorithm>

namespace kelvo::gui
{

using namespace zu::event;
using namespace zu::gui;
using zu::video::SRecti;

// The text colour (skin colour 8) and the font are read once here, so a later skin change reaches
// the row only through setTextColor or setFont; the environment and its skin must not be null.
CGUITabButtonRow::CGUITabButtonRow(IGUIEnvironment* environment, IGUIElement* parent, int32_t id,
                                   const SRecti& rectangle)
    : IGUITabButtonRow(EGUIET_TAB_BUTTON_ROW, environment, parent, id, rectangle),
      m_textColor(environment->getSkin()->getColor(8)), m_font(environment->getSkin()->getFont())
{
    setDebugName("CGUITabButtonRow");
    setTabStop(true);
}

// Every tab is as wide as the TabNormal image, whatever its caption.
int32_t CGUITabButtonRow::tabWidth() const
{
    return m_images.size(TAB_NORMAL).width;
}

void CGUITabButtonRow::layOutTabs()
{
    const int32_t w = tabWidth();
    const int32_t n = getTabCount();
    // Example: W = 300, w = 100, n = 5; 300 < 500, so step = (300 - 100) / 4 = 50, tabs start at
    // 0, 50, 100, 150, 200 and the last ends on the right edge. The 64-bit product keeps n * w
    // from overflowing, n < 2 keeps the division from being by zero, and a row narrower than one
    // tab gives step 0.
    const int32_t W = m_relativeRect.getWidth();
    // One tab, however wide, simply starts at the left edge.
    const int32_t step = int64_t(W) >= int64_t(n) * w || n < 2 ? w : std::max(0, W - w) / (n - 1);
    for (int32_t i = 0; i < n; ++i)
        m_tabs[size_t(i)].x = i * step;
}

int32_t CGUITabButtonRow::getTabX(int32_t index) const
{
    return valid(index) ? m_tabs[size_t(index)].x : 0;
}

int32_t CGUITabButtonRow::tabAt(int32_t x) const
{
    const int32_t w = tabWidth();
    const int32_t n = getTabCount();
    // Later tabs cover earlier ones up to the active tab, which covers both
    // sides; past it, earlier ones cover later ones.
    for (int32_t i = 0; i < n; ++i)
    {
        const int32_t left = m_tabs[size_t(i)].x;
        if (x < left || x >= left + w) continue;
        // Example with step 50, width 100 and active tab 2: x = 70 lies in tabs 0 and 1, and tab 0
        // is skipped because tab 1 starts at 50, so the result is 1. x = 170 lies in tabs 2 and 3,
        // and tab 2 wins because it is not before the active tab.
        if (i < m_active && i + 1 < n && x >= m_tabs[size_t(i + 1)].x) continue;
        return i;
    }
    return -1;
}

void CGUITabButtonRow::setRelativePosition(const SRecti& rectangle)
{
    // Any resize spreads the tabs again over the new width.
    IGUITabButtonRow::setRelativePosition(rectangle);
    layOutTabs();
}

int32_t CGUITabButtonRow::addTab(const zu::core::CString& caption, bool closable)
{
    const int32_t index = getTabCount();
    // A new tab starts unhighlighted; its x is set by the layout below. Indices are positions, so
    // erasing a tab shifts the indices of the ones after it.
    m_tabs.push_back({caption, closable, false, 0});
    // The first tab added becomes active.
    if (m_active < 0) m_active = 0;
    layOutTabs();
    return index;
}

zu::core::CString CGUITabButtonRow::getTabCaption(int32_t index) const
{
    return valid(index) ? m_tabs[size_t(index)].caption : zu::core::CString();
}

bool CGUITabButtonRow::setActiveTab(int32_t index)
{
    if (!valid(index)) return false;
    m_active = index;
    layOutTabs();
    return true;
}

void CGUITabButtonRow::highlightTab(int32_t index, bool on)
{
    // Highlighting only switches the caption to m_highlightColor.
    if (valid(index)) m_tabs[size_t(index)].highlighted = on;
}

void CGUITabButtonRow::setImages(zu::video::ISpritePackage* package,
                                 const zu::core::CString& prefix)
{
    m_images.load(package, prefix);
    // The close marks are found by their whole names, hence the empty prefix.
    m_closeMarks.load(package, "");
    const zu::core::SDimension2i tab = m_images.size(TAB_NORMAL);
    const zu::core::SDimension2i mark = m_closeMarks.size(0);
    // The close mark sits 2 pixels in from the tab's right edge and is centred vertically, e.g. a
    // 120x30 tab and a 16x16 mark give (102, 7).
    m_closeOffset = {tab.width - mark.width - 2, (tab.height - mark.height) / 2};
    // The row takes the tab image's height; going through the override lays the tabs out again.
    setRelativePosition({m_relativeRect.left, m_relativeRect.top, m_relativeRect.right,
                         m_relativeRect.top + tab.height});
}

bool CGUITabButtonRow::onEvent(const SEngineEvent& event)
{
    if (event.type == GuiEvent && event.gui.eventType == GuiFocusLost)
    {
        m_hovered = -1;
        return true;
    }
    if (event.type == KeyEvent && event.key.action == KeyPressed &&
        (event.key.key == KEY_LEFT || event.key.key == KEY_RIGHT))
    {
        // Left and Right choose the tab beside the active one; past the
        // first or the last the focus may move on.
        const int32_t next = m_active + (event.key.key == KEY_LEFT ? -1 : 1);
        // At the first or last tab, the key goes to the base class so that the focus can move on.
        if (!valid(next)) return IGUITabButtonRow::onEvent(event);
        m_active = next;
        layOutTabs();
        sendGUIEvent(GuiTabChanged);
        return true;
    }
    if (event.type != MouseEvent) return IGUITabButtonRow::onEvent(event);
    const SMouseEvent& mouse = event.mouse;
    // The inside test uses absolute coordinates; x is relative to the row, as tabAt expects.
    const bool inside = isInside(m_absoluteRect, {mouse.x, mouse.y});
    const int32_t x = mouse.x - m_absoluteRect.left;
    switch (mouse.action)
    {
    case MouseMoved:
        m_hovered = inside ? tabAt(x) : -1;
        // Set for any tab the pointer is past the close offset on; drawTab shows it only on the
        // active closable tab.
        m_overClose = m_hovered >= 0 && x - m_tabs[size_t(m_hovered)].x > m_closeOffset.x;
        break;
    case LeftDown:
        // The press is kept so that the release, handled below, chooses the tab.
        if (inside) return true;
        break;
    case LeftUp:
    {
        int32_t i = inside ? tabAt(x) : -1;
        if (i < 0) break;
        const STab& tab = m_tabs[size_t(i)];
        if (i == m_active && tab.closable && x - tab.x > m_closeOffset.x)
        {
            // The handler may remove the row: it stays alive until done.
            grab();
            sendGUIEvent(GuiTabClosed, i);
            // The handler may already have removed tabs, so the erase is done only if the index
            // still exists.
            if (i < getTabCount()) m_tabs.erase(m_tabs.begin() + i);
            // The tab that took the closed one's place becomes active, or the new last one:
            // closing tab 2 of 3 makes tab 1 active, and closing the only tab leaves -1.
            if (i >= getTabCount()) i = getTabCount() - 1;
            m_hovered = -1;
            m_active = i;
            layOutTabs();
            sendGUIEvent(GuiTabChanged);
            drop();
            return true;
        }
        // A click on any other part of a tab activates it and sends GuiTabChanged, even when it
        // was active already.
        m_active = i;
        layOutTabs();
        sendGUIEvent(GuiTabChanged);
        return true;
    }
    default:
        break;
    }
    return IGUITabButtonRow::onEvent(event);
}

void CGUITabButtonRow::drawTab(int32_t index)
{
    const STab& tab = m_tabs[size_t(index)];
    const zu::video::SPosition2i at = {m_absoluteRect.left + tab.x, m_absoluteRect.top};
    const bool hovered = index == m_hovered;
    // The active image is used only if it is loaded, and the hover image wins over it.
    const bool active = index == m_active && m_images.has(TAB_ACTIVE);
    m_images.draw(hovered  ? TAB_HIGHLIGHTED
                  : active ? TAB_ACTIVE
                           : TAB_NORMAL,
                  at, &m_clippingRect);
    if (hovered && index == m_active && tab.closable)
        m_closeMarks.draw(m_overClose ? 1 : 0, {at.x + m_closeOffset.x, at.y + m_closeOffset.y},
                          &m_clippingRect);
    // The hovered tab's caption is left out here and drawn after all tabs, so that it lies above
    // overlapping neighbours.
    if (!hovered) drawCaption(index);
}

void CGUITabButtonRow::drawCaption(int32_t index)
{
    if (!m_font) return;
    const STab& tab = m_tabs[size_t(index)];
    const int32_t left = m_absoluteRect.left + tab.x;
    const int32_t top = m_absoluteRect.top;
    // The caption is centred in the tab's image area, inset 6 pixels on each side.
    const SRecti area = {left + 6, top, left + tabWidth() - 6,
                         top + m_images.size(TAB_NORMAL).height};
    if (index == m_hovered && index != m_active)
    {
        const int32_t width = m_font->getDimension(tab.caption).width;
        const int32_t x = area.left + (area.getWidth() - width) / 2;
        // A hovered tab that is not active gets a rectangle behind its caption: the text's
        // measured width plus 1 pixel each side, 3 pixels in from the top and bottom.
        m_environment->getVideoDriver()->drawRectangle(
            0x80000000, {x - 1, area.top + 3, x + width + 1, area.bottom - 3}, &m_clippingRect);
    }
    m_font->draw(tab.caption, area, tab.highlighted ? m_highlightColor : m_textColor, EGUIA_CENTER,
                 EGUIA_CENTER, &m_clippingRect);
}

void CGUITabButtonRow::draw()
{
    if (!m_visible || !m_images.has(TOP)) return;
    // Hover is dropped when the mouse has left the row, or when its index no longer names a tab.
    if (!isInside(m_absoluteRect, m_environment->getLastMousePosition())) m_hovered = -1;
    if (!valid(m_hovered)) m_hovered = -1;
    const int32_t n = getTabCount();
    // With no active tab, active = n, so the first loop draws every tab in order. With n = 5 and
    // active 2, the order is 0, 1, 4, 3, 2.
    const int32_t active = valid(m_active) ? m_active : n;
    // The active tab last, so it lies on top of its neighbours.
    for (int32_t i = 0; i < active; ++i)
        drawTab(i);
    for (int32_t i = n - 1; i >= active; --i)
        drawTab(i);
    if (m_hovered >= 0) drawCaption(m_hovered);

    const SRecti& r = m_absoluteRect;
    const int32_t topHeight = m_images.size(TOP).height;
    if (valid(m_active))
    {
        const int32_t x = r.left + m_tabs[size_t(m_active)].x;
        // The Top strip is tiled along the bottom on both sides of the active tab, leaving a gap
        // under that tab.
        m_images.tile(TOP, {r.left, r.bottom - topHeight, x, r.bottom}, true, &m_clippingRect);
        m_images.tile(TOP, {x + tabWidth(), r.bottom - topHeight, r.right, r.bottom}, true,
                      &m_clippingRect);
    }
    else
        m_images.tile(TOP, {r.left, r.bottom - topHeight, r.right, r.bottom}, true,
                      &m_clippingRect);
    if (m_parent && m_images.has(TOP_INNER))
    {
        const SRecti& p = m_parent->getAbsolutePosition();
        const SRecti& parentClip = m_parent->getAbsoluteClippingRect();
        // TopInner spans the parent's whole width just below the row, clipped by the parent's clip
        // rather than the row's.
        m_images.tile(TOP_INNER,
                      {p.left, r.bottom, p.right, r.bottom + m_images.size(TOP_INNER).height}, true,
                      &parentClip);
    }
    IGUITabButtonRow::draw();
}

} // namespace kelvo::gui
