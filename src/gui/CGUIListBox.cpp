/*
 * Builds a list box out of other elements and keeps them in step. The constructor and
 * setRelativePosition size the item layout and the scroll bar to the outer box's content area, and
 * arrange() places them and records the scroll origin. refresh() restacks the items, sets the
 * bar's range and moves the item layout to match the bar. Selection is an index into the item
 * layout's children: mouse and key handlers change m_selected, and report() tells the owner
 * GuiListBoxChanged or GuiListBoxSelectedAgain by comparing it with m_lastSelected. Any change to
 * the bar's position needs followScrollBar(), which draw() also calls each frame.
 */
#include "gui/CGUIListBox.h"

#include "gui/BreakText.h"
#include "gui/CGUIScrollBar.h"
#include "gui/GUIFrames.h"
#include "gui/GUIKeys.h"
#include "gui/IGUIEnvironment.h"
#include "gui/IGUIFont.h"
#include "gui/IGUILayout.h"
#include "gui/IGUISkin.h"
#include "gui/IGUIStaticText.h"
#include "gui/IGUIWindow.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace kelvo::gui
{

using namespace zu::event;
using namespace zu::gui;
using zu::video::SRecti;

namespace
{

// Room the item layout and the bar leave in the outer box: 2 pixels above
// and below, 4 to the right.
constexpr int32_t INSET = 4;

// The scroll bar's width, taken from the skin's size 0; the item layout gets the content width
// that is left.
int32_t barWidth(IGUIEnvironment* environment)
{
    return environment->getSkin()->getSize(0);
}

} // namespace

CGUIListBox::CGUIListBox(IGUIEnvironment* environment, IGUIElement* parent, int32_t id,
                         const SRecti& rectangle, bool border, bool selectByHover)
    : IGUIListBox(EGUIET_LIST_BOX, environment, parent, id, rectangle),
      m_selectByHover(selectByHover), m_border(border), m_owner(parent)
{
    setDebugName("CGUIListBox");
    setTabStop(true);
    setNoClip(true);
    const SRecti local = {0, 0, rectangle.getWidth(), rectangle.getHeight()};
    if (border)
        m_outer = environment->addFrame(local, this, -1);
    else
    {
        m_outer = environment->addLayout(local, this);
        m_outer->setNoClip(false);
    }
    m_outer->grab();
    const SRecti content = m_outer->getContentArea();
    const int32_t bar = barWidth(environment);
    // With a content area of 200 by 100 and a bar 16 wide, the item layout is 180 by 96 and the
    // bar 16 by 96.
    m_items = environment->addLayout(
        {0, 0, content.getWidth() - bar - INSET, content.getHeight() - INSET}, m_outer);
    m_items->grab();
    m_scrollBar = new CGUIScrollBar(environment, m_outer, -1,
                                    {0, 0, bar, content.getHeight() - INSET}, false);
    m_scrollBar->setTabStop(false);
    // arrange() must run before the bar is used, since followScrollBar() measures from the origin
    // it records.
    arrange();
    m_scrollBar->setPos(0);
    updateScrollBar();
}

// Gives back the references the constructor holds: the grabs of the two layouts and the one the
// scroll bar was made with.
CGUIListBox::~CGUIListBox()
{
    zu::dropAndClear(m_scrollBar);
    zu::dropAndClear(m_items);
    zu::dropAndClear(m_outer);
}

// Lays the outer box's children side by side with no gap; the item layout's place is where
// followScrollBar() measures from.
void CGUIListBox::arrange()
{
    m_outer->sortHorizontally(0);
    const SRecti& placed = m_items->getRelativePosition();
    m_scrollOrigin = {placed.left, placed.top};
}

void CGUIListBox::setRelativePosition(const SRecti& rectangle)
{
    IGUIListBox::setRelativePosition(rectangle);
    // The parts do not exist yet while the list is being made.
    if (!m_scrollBar) return;
    m_outer->setRelativePosition({0, 0, rectangle.getWidth(), rectangle.getHeight()});
    const SRecti content = m_outer->getContentArea();
    const int32_t bar = barWidth(m_environment);
    m_items->setRelativePosition(
        {0, 0, content.getWidth() - bar - INSET, content.getHeight() - INSET});
    m_scrollBar->setRelativePosition({0, 0, bar, content.getHeight() - INSET});
    arrange();
    // Restacks and re-ranges the bar without jumping to the end.
    refresh(false);
}

int32_t CGUIListBox::getItemCount() const
{
    // Every child of the item layout counts, including elements added to it directly rather than
    // through addItem.
    return int32_t(m_items->getChildren().size());
}

IGUIElement* CGUIListBox::getListItem(int32_t index) const
{
    if (index < 0 || index >= getItemCount()) return nullptr;
    // The children are walked one by one, so finding an item costs time in its index.
    auto it = m_items->getChildren().begin();
    std::advance(it, index);
    return *it;
}

IGUIScrollBar* CGUIListBox::getScrollBar() const
{
    return m_scrollBar;
}

int32_t CGUIListBox::emptyItemHeight() const
{
    return m_outer->getContentArea().getHeight() - INSET;
}

void CGUIListBox::shrinkItemLayout()
{
    SRecti r = m_items->getRelativePosition();
    r.bottom = r.top + emptyItemHeight();
    m_items->setRelativePosition(r);
}

void CGUIListBox::followScrollBar()
{
    // With an origin at y 2 and the bar at 30, the item layout's top goes to -28.
    m_items->moveTo(m_scrollOrigin.x, m_scrollOrigin.y - m_scrollBar->getPos());
}

void CGUIListBox::updateScrollBar()
{
    const int32_t contentHeight = m_items->getRelativePosition().getHeight();
    // The range is the stacked height less the content height, plus 2: 300 pixels of items in a
    // 100-pixel content area give 202.
    m_scrollBar->setMax(contentHeight - m_outer->getContentArea().getHeight() + 2);
    const int32_t count = getItemCount();
    if (count <= 0) return;
    // The small step is the mean item height and the large one five of them, held within int32_t:
    // 10 items stacking 200 pixels give 20 and 100. With no items the range is set but the steps
    // stay as they were.
    const int32_t step = contentHeight / count;
    const int64_t large = std::min<int64_t>(int64_t(step) * 5, std::numeric_limits<int32_t>::max());
    m_scrollBar->setSteps(step, int32_t(large));
}

void CGUIListBox::refresh(bool scrollToEnd)
{
    // Stacking only ever grows the layout; starting from its empty height
    // lets it shrink again after items went.
    shrinkItemLayout();
    m_items->sortVertically(m_spacing, false);
    updateScrollBar();
    // No jump while the bar is dragged, so the thumb under the mouse is not pulled away.
    if (scrollToEnd && m_scrollBar->getMax() > 0 && !m_scrollBar->isDragging())
        m_scrollBar->setPos(m_scrollBar->getMax());
    followScrollBar();
}

IGUIStaticText* CGUIListBox::addItem(const zu::core::CString& text, IGUIFont* font, uint32_t color,
                                     bool scrollToEnd, bool wrap)
{
    if (!font) font = m_environment->getSkin()->getFont();
    // Without its own font or the skin's there is nothing to measure with, and no item is made.
    if (!font) return nullptr;
    const int32_t width = m_items->getContentArea().getWidth() - ITEM_MARGIN;
    const int32_t lineHeight = font->getDimension("A").height;
    int32_t height = lineHeight;
    if (wrap)
    {
        std::vector<zu::core::CString> lines;
        breakText(text, m_wrapPrefix, font, width, lines);
        height = int32_t(lines.size()) * lineHeight;
    }
    IGUIStaticText* item = m_environment->addStaticText(text, {0, 0, width, height}, false, wrap,
                                                        m_items, -1, m_wrapPrefix);
    item->setOverrideColor(color);
    item->setOverrideFont(font);
    // Without scrollToEnd the item sits at the layout's top until the next refresh() stacks it.
    if (scrollToEnd) refresh(true);
    return item;
}

void CGUIListBox::clear()
{
    m_items->removeAllChildren();
    m_dragging = false;
    // Both indexes go, so the next choice is reported as a change.
    m_selected = m_lastSelected = -1;
    m_scrollBar->setPos(0);
    shrinkItemLayout();
    updateScrollBar();
    followScrollBar();
}

void CGUIListBox::setSelectable(bool on)
{
    m_selectable = on;
    if (!on)
        setSelected(-1);
    else if (getSelected() < 0 && getItemCount() > 0)
        setSelected(0);
}

int32_t CGUIListBox::getSelected() const
{
    // Items taken out of the layout behind the list's back leave no stale
    // index.
    return m_selected < getItemCount() ? m_selected : -1;
}

void CGUIListBox::setSelected(int32_t index)
{
    const bool valid = m_selectable && index >= 0 && index < getItemCount();
    // Setting both indexes makes a later report of the same index count as chosen again; an index
    // out of range, or a list that cannot select, gives -1.
    m_selected = m_lastSelected = valid ? index : -1;
}

void CGUIListBox::removeItem(int32_t index)
{
    if (IGUIElement* item = getListItem(index))
    {
        item->remove();
        // The indexes follow their items down; a removed item is no choice.
        for (int32_t* chosen : {&m_selected, &m_lastSelected})
        {
            // With 5 selected, removing item 3 makes it 4, removing item 5 makes it -1.
            if (*chosen == index)
                *chosen = -1;
            else if (*chosen > index)
                --*chosen;
        }
    }
    refresh(false);
}

void CGUIListBox::selectAt(zu::video::SPosition2i point, bool quiet, int32_t clicks)
{
    if (!m_selectable) return;
    IGUIElement* hit = m_items->getElementFromPoint(point);
    // A hit on the item layout itself (between items) chooses nothing.
    if (!hit || hit == m_items) return;
    // Climbs from the element hit to its ancestor among the items, so a press on anything inside
    // an item chooses that item.
    while (hit->getParent() != m_items)
        hit = hit->getParent();
    const auto& items = m_items->getChildren();
    const int32_t index =
        int32_t(std::distance(items.begin(), std::find(items.begin(), items.end(), hit)));
    // Only m_selected changes here; m_lastSelected keeps the previous report for report() to
    // compare against.
    m_selected = index;
    if (quiet) return;
    report(clicks);
}

void CGUIListBox::report(int32_t clicks)
{
    const int32_t index = m_selected;
    if (!m_owner || index < 0) return;
    const bool again = index == m_lastSelected;
    // A double click is only a second click on the item already reported.
    m_doubleClick = again && clicks > 1;
    m_lastSelected = index;
    // The owner may clear the list, or remove it, while it handles this.
    IGUIElement* owner = m_owner;
    // Both are held for the call, so neither is destroyed while the owner handles the event.
    grab();
    owner->grab();
    owner->onEvent(
        SEngineEvent::makeGui(this, again ? GuiListBoxSelectedAgain : GuiListBoxChanged));
    owner->drop();
    drop();
}

bool CGUIListBox::onEvent(const SEngineEvent& event)
{
    // A disabled list takes no part in what the user does.
    if (!m_enabled) return IGUIListBox::onEvent(event);
    if (event.type == GuiEvent)
    {
        if (event.gui.eventType == GuiFocusLost)
        {
            // Losing the focus ends any drag, so a later move selects nothing.
            m_dragging = false;
            // A drop-down tells its owner, which closes it unless the press
            // that took the focus landed on the owner itself.
            if (m_owner && m_owner != m_parent)
            {
                IGUIElement* owner = m_owner;
                grab();
                owner->grab();
                owner->onEvent(SEngineEvent::makeGui(this, GuiFocusLost));
                owner->drop();
                drop();
            }
            return true;
        }
        // The bar moved: the next frame draws the items where it says.
        if (event.gui.eventType == GuiScrollBarMoved && event.gui.caller == m_scrollBar)
        {
            followScrollBar();
            return true;
        }
    }
    else if (event.type == MouseEvent && onMouse(event))
        return true;
    else if (event.type == KeyEvent && event.key.action == KeyPressed && onKey(event.key.key))
        return true;
    return IGUIListBox::onEvent(event);
}

bool CGUIListBox::onKey(uint32_t key)
{
    if (!m_selectable) return false;
    // A drop-down keeps the arrows while it is open; a list lets the focus
    // move on from its first and last items.
    const bool dropDown = m_selectByHover;
    const int32_t count = getItemCount();
    const int32_t selected = getSelected();
    switch (key)
    {
    case KEY_UP:
    case KEY_DOWN:
    {
        const bool down = key == KEY_DOWN;
        // With nothing selected Down picks 0 and Up the last item; Down on the last item gives
        // count, which is out of range and selects nothing.
        const int32_t next = selected < 0 ? (down ? 0 : count - 1) : selected + (down ? 1 : -1);
        if (next < 0 || next >= count) return dropDown;
        m_selected = next;
        scrollToSelected();
        return true;
    }
    case KEY_ENTER:
    case KEY_SPACE:
        // As a click on the selected item.
        if (selected < 0) return dropDown;
        report(1);
        return true;
    case KEY_ESCAPE:
        if (!dropDown || !m_owner) return false;
        // A drop-down dismissed reports like its choice made again: the
        // owner closes it and keeps what was chosen.
        m_selected = m_lastSelected;
        report(1);
        return true;
    default:
        return false;
    }
}

void CGUIListBox::scrollToSelected()
{
    IGUIElement* item = getListItem(getSelected());
    if (!item) return;
    const SRecti& r = item->getRelativePosition();
    const int32_t view = m_outer->getContentArea().getHeight() - INSET;
    const int32_t pos = m_scrollBar->getPos();
    // Item positions are relative to the item layout, as the bar's position is: with a view of 96,
    // the bar at 0 and an item from 100 to 120, the bar moves to 24.
    if (r.top < pos)
        m_scrollBar->setPos(r.top);
    else if (r.bottom > pos + view)
        m_scrollBar->setPos(r.bottom - view);
    followScrollBar();
}

bool CGUIListBox::onMouse(const SEngineEvent& event)
{
    const SMouseEvent& mouse = event.mouse;
    const zu::video::SPosition2i point = {mouse.x, mouse.y};
    // Inside means inside the whole list, bar included.
    const bool inside = isInside(m_absoluteRect, point);
    switch (mouse.action)
    {
    case LeftDown:
        // While the list keeps the focus (a drop-down does) its bar still
        // works.
        if (m_environment->hasFocus(this) && isInside(m_scrollBar->getAbsolutePosition(), point))
        {
            // The bar is held while it handles the press, which it gets here directly.
            m_scrollBar->grab();
            const bool taken = m_scrollBar->onEvent(event);
            m_scrollBar->drop();
            if (taken) return true;
        }
        if (!inside || !m_selectable) return false;
        // A press inside starts a drag, during which moves select quietly, and takes the focus.
        m_dragging = true;
        m_environment->setFocus(this);
        return true;
    case LeftUp:
        if (!m_selectable) return false;
        m_dragging = false;
        // Only a list whose owner is its parent gives up the focus on release; a drop-down keeps
        // it.
        if (m_owner == m_parent) m_environment->removeFocus(this);
        selectAt(point, false, mouse.clicks);
        return true;
    case MouseMoved:
        // Moves change the selection without telling the owner; the release reports it.
        if ((!m_dragging && !m_selectByHover) || !inside) return false;
        selectAt(point, true, 0);
        return true;
    case MouseWheel:
    {
        if (!inside) return false;
        // Added in 64 bits and held to the bar's range, so the sum cannot overflow.
        const int64_t pos =
            int64_t(m_scrollBar->getPos()) + CGUIScrollBar::wheelDistance(mouse.wheel);
        m_scrollBar->setPos(int32_t(std::clamp(pos, int64_t(0), int64_t(m_scrollBar->getMax()))));
        followScrollBar();
        return true;
    }
    default:
        return false;
    }
}

void CGUIListBox::draw()
{
    if (!m_visible) return;
    // The bar may have been moved from outside since.
    followScrollBar();
    // A plain outer box draws nothing of its own: the items and the bar are
    // all there is.
    IGUIListBox::draw();
    // The highlight is drawn after the children so it lies over the item, cut to what the item
    // layout shows; an item scrolled out of view gets none.
    IGUIElement* item = getListItem(getSelected());
    if (!item) return;
    const SRecti& r = item->getAbsolutePosition();
    const SRecti visible = intersect(r, m_items->getAbsoluteClippingRect());
    if (visible.left >= visible.right || visible.top >= visible.bottom) return;
    drawSelectionHighlight(m_environment->getVideoDriver(), m_environment->getSkin(), r, &visible);
}

} // namespace kelvo::gui
