/*
 * Shows a popup menu as an element sized to cover its parent, holding a grabbed frame window at
 * the requested position whose children are static-text entries, with an optional title label as
 * the first child. The constructor and addItem add labels and then call arrange, which resizes the
 * frame to fit them and shifts it back inside the parent. onEvent tracks the hovered entry as the
 * mouse moves inside the frame, reports a click on release and then closes; some mouse actions
 * outside the frame close it too. close and remove share m_closed, so GuiPopupClosed is sent at
 * most once and never after a direct removal.
 */
#include "gui/CGUIPopupMenu.h"

#include "gui/CGUIWindow.h"
#include "gui/GUIFrames.h"
#include "gui/IGUIEnvironment.h"
#include "gui/IGUIFont.h"
#include "gui/IGUIStaticText.h"
#include "gui/IGUIWindow.h"

#include <algorithm>
#include <iterator>

namespace kelvo::gui
{

using namespace zu::event;
using namespace zu::gui;
using zu::video::SRecti;

namespace
{

// A rectangle at the origin as large as the parent, used both as the popup's own rectangle and as
// the area arrange keeps the frame within; a null parent gives an empty rectangle.
SRecti parentArea(const IGUIElement* parent)
{
    if (!parent) return {};
    const SRecti& r = parent->getRelativePosition();
    return {0, 0, r.getWidth(), r.getHeight()};
}

} // namespace

CGUIPopupMenu::CGUIPopupMenu(IGUIEnvironment* environment, IGUIElement* parent, int32_t id,
                             zu::video::SPosition2i position, int32_t width,
                             const zu::core::CString& title, IGUIFont* titleFont,
                             IGUIFont* itemFont)
    : IGUIPopupMenu(EGUIET_ELEMENT, environment, parent, id, parentArea(parent)),
      m_itemWidth(width), m_itemFont(itemFont)
{
    setDebugName("CGUIPopupMenu");
    // Starts 40 pixels high; the arrange call at the end of the constructor replaces this height.
    m_frame = environment->addFrame({position.x, position.y, position.x + width, position.y + 40},
                                    this, -1);
    // The frame is also a child of the popup; this extra reference is the one the destructor
    // drops.
    m_frame->grab();
    if (auto* frame = dynamic_cast<CGUIWindow*>(m_frame)) frame->setOpaque(true);
    if (titleFont && !title.empty())
    {
        const zu::core::SDimension2i size = titleFont->getDimension(title);
        IGUIStaticText* label = environment->addStaticText(title, {0, 0, size.width, size.height},
                                                           false, false, m_frame, -1, "");
        label->setOverrideFont(titleFont);
        // Marks the first child as the title, so entry() skips it when counting entries.
        m_hasTitle = true;
    }
    arrange();
}

CGUIPopupMenu::~CGUIPopupMenu()
{
    zu::dropAndClear(m_frame);
}

IGUIElement* CGUIPopupMenu::getItemFrame() const
{
    return m_frame;
}

void CGUIPopupMenu::addItem(const zu::core::CString& text, int32_t commandId)
{
    // Without an item font or a frame the text is dropped silently.
    if (!m_itemFont || !m_frame) return;
    const int32_t height = m_itemFont->getDimension(text).height;
    // The label's id is the command id; its width is refitted by arrange.
    IGUIStaticText* label = m_environment->addStaticText(text, {0, 0, m_itemWidth - 2, height},
                                                         false, false, m_frame, commandId, "");
    label->setOverrideFont(m_itemFont);
    arrange();
}

void CGUIPopupMenu::arrange()
{
    // The frame's content is as wide as the widest entry needs (the width
    // asked for at least) and as high as the entries: a frame with a border
    // of images grows by its border instead of cutting the entries off.
    int32_t width = m_itemWidth;
    int32_t height = SPACING;
    for (IGUIElement* child : m_frame->getChildren())
    {
        // Every child is treated as a static text; a label without an override font asks for no
        // width.
        IGUIFont* font = static_cast<IGUIStaticText*>(child)->getOverrideFont();
        const int32_t textWidth = font ? font->getDimension(child->getText()).width : 0;
        width = std::max(width, textWidth + 2 * PADDING);
        // Each entry adds its height plus one spacing: two entries 10 high give 1 + 11 + 11 = 23.
        height += child->getRelativePosition().getHeight() + SPACING;
    }
    for (IGUIElement* child : m_frame->getChildren())
    {
        const SRecti& r = child->getRelativePosition();
        // Entries take the frame width less the padding on both sides.
        child->setRelativePosition({0, 0, width - 2 * PADDING, r.getHeight()});
    }
    const SRecti& frame = m_frame->getRelativePosition();
    const SRecti content = m_frame->getContentArea();
    // The frame's size minus its content area is what its border takes; it is added so the content
    // keeps the computed size.
    const int32_t border = frame.getWidth() - content.getWidth();
    const int32_t borderHigh = frame.getHeight() - content.getHeight();
    SRecti placed = {frame.left, frame.top, frame.left + width + border,
                     frame.top + height + borderHigh};
    // On the screen, where there is room.
    const SRecti area = parentArea(m_parent);
    // With area 0..800 and frame 750..850, dx is max(-750, min(0, -50)) = -50, moving the frame
    // left by 50. For a frame wider than the area, the first term wins and its left edge ends at
    // the area's left.
    const int32_t dx = std::max(area.left - placed.left, std::min(0, area.right - placed.right));
    const int32_t dy = std::max(area.top - placed.top, std::min(0, area.bottom - placed.bottom));
    placed = {placed.left + dx, placed.top + dy, placed.right + dx, placed.bottom + dy};
    m_frame->setRelativePosition(placed);
    m_frame->sortVertically(SPACING, true);
}

IGUIElement* CGUIPopupMenu::entry(int32_t index) const
{
    const IGUIElement::ChildList& children = m_frame->getChildren();
    const int32_t first = m_hasTitle ? 1 : 0;
    // Negative and out-of-range indexes, including the -1 of no hover, give null.
    if (index < 0 || first + index >= int32_t(children.size())) return nullptr;
    return *std::next(children.begin(), first + index);
}

int32_t CGUIPopupMenu::entryAt(zu::video::SPosition2i point) const
{
    // Stops at the first null entry; returns the lowest index whose absolute rectangle holds the
    // point, or -1.
    for (int32_t i = 0; IGUIElement* e = entry(i); ++i)
        if (isInside(e->getAbsolutePosition(), point)) return i;
    return -1;
}

void CGUIPopupMenu::report(IGUIElement* caller, GUIEventType type, int32_t value)
{
    IGUIElement* owner = getOwner();
    if (!owner) return;
    // The owner may remove itself, or the popup, while it handles this.
    grab();
    caller->grab();
    owner->grab();
    owner->onEvent(SEngineEvent::makeGui(caller, type, value));
    owner->drop();
    caller->drop();
    drop();
}

void CGUIPopupMenu::close()
{
    // A second call, or a call after remove(), does nothing.
    if (m_closed) return;
    // Keeps the popup alive until this call ends, after remove() may have released the parent's
    // reference.
    grab();
    report(this, GuiPopupClosed);
    remove();
    drop();
}

void CGUIPopupMenu::remove()
{
    // Because of this flag, a popup removed directly never sends GuiPopupClosed.
    m_closed = true;
    m_owner = nullptr;
    grab();
    IGUIPopupMenu::remove();
    drop();
}

bool CGUIPopupMenu::onEvent(const SEngineEvent& event)
{
    // Disabled popups, non-mouse events and a popup without a frame get the base handling.
    if (!m_enabled || event.type != MouseEvent || !m_frame) return IGUIPopupMenu::onEvent(event);
    const zu::video::SPosition2i point = {event.mouse.x, event.mouse.y};
    const MouseAction action = event.mouse.action;
    if (isInside(m_frame->getAbsolutePosition(), point))
    {
        // Only moves update the hover; a release acts on the entry found at the last move.
        if (action == MouseMoved) m_hovered = entryAt(point);
        if (action == LeftUp && m_hovered >= 0)
        {
            // Keeps the popup valid through the owner's handling of the click and through close().
            grab();
            // The click's value is the entry index, not the command id.
            if (IGUIElement* chosen = entry(m_hovered)) report(chosen, GuiPopupClicked, m_hovered);
            close();
            drop();
        }
        // Every mouse event inside the frame is consumed.
        return true;
    }
    // Outside the frame, any action at or before Extra2Down in the enumeration closes the popup
    // and leaves the event unconsumed for what lies beneath.
    if (action <= Extra2Down)
    {
        close();
        return false;
    }
    // Other actions outside clear the hover.
    m_hovered = -1;
    return IGUIPopupMenu::onEvent(event);
}

void CGUIPopupMenu::draw()
{
    if (!m_visible) return;
    IGUIPopupMenu::draw();
    // The highlight is drawn over the frame's own drawing, clipped to the frame.
    if (IGUIElement* hovered = entry(m_hovered))
        drawSelectionHighlight(m_environment->getVideoDriver(), m_environment->getSkin(),
                               hovered->getAbsolutePosition(), &m_frame->getAbsoluteClippingRect());
}

} // namespace kelvo::gui
