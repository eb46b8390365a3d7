/*
 * Implements the element tree: counted parent and child links, relative rectangles turned into
 * absolute and clipping ones, drawing, hit testing and event bubbling. setRelativePosition and
 * addChild both end in updateAbsolutePosition, which works down the subtree, so a child's
 * rectangles are right only once its parent's are. Methods that call into handlers (draw, remove,
 * offerKeyEvent, onEvent, sendGUIEvent) grab the elements involved first, so a handler that
 * removes them cannot free them mid-call. Children are let go by clearing their parent link before
 * they are dropped, so a departing child never reaches back into a list being emptied.
 */
#include "gui/IGUIElement.h"

#include "core/ITimer.h"
#include "core/Output.h"
#include "gui/IGUIEnvironment.h"

#include <algorithm>
#include <vector>

namespace zu::gui
{

IGUIElement::IGUIElement(EGUIElementType type, IGUIEnvironment* environment, IGUIElement* parent,
                         int32_t id, const video::SRecti& rectangle)
    : m_relativeRect(rectangle), m_absoluteRect(rectangle), m_clippingRect(rectangle), m_id(id),
      m_type(type), m_environment(environment)
{
    // Computed without the parent here; addChild recomputes it against the parent.
    updateAbsolutePosition();
    if (parent) parent->addChild(this);
}

IGUIElement::~IGUIElement()
{
    // Done first, so the holder of the notice sees the element gone as soon as its destruction
    // starts.
    if (m_destructionNotice) *m_destructionNotice = nullptr;
    for (IGUIElement* child : m_children)
    {
        // Cleared before the drop, so a child that dies here does not try to leave this element.
        child->m_parent = nullptr;
        child->drop();
    }
    m_children.clear();
    if (m_toolTip)
    {
        m_toolTip->remove();
        zu::dropAndClear(m_toolTip);
    }
}

void IGUIElement::setRelativePosition(const video::SRecti& wanted)
{
    // Held within the coordinate limit, so the sums below cannot overflow; a
    // negative size is an empty element, so a size never exceeds twice the
    // limit and the difference of two sizes fits in 32 bits.
    const int32_t left = video::clampCoordinate(wanted.left);
    const int32_t top = video::clampCoordinate(wanted.top);
    // Right and bottom are raised to left and top: {10, 10, 5, 20} becomes {10, 10, 10, 20}, zero
    // wide.
    const video::SRecti rectangle{left, top, std::max(left, video::clampCoordinate(wanted.right)),
                                  std::max(top, video::clampCoordinate(wanted.bottom))};
    // A move that keeps the size leaves the flag alone.
    if (rectangle.getWidth() != m_relativeRect.getWidth() ||
        rectangle.getHeight() != m_relativeRect.getHeight())
        m_sizeChanged = true;
    m_relativeRect = rectangle;
    updateAbsolutePosition();
}

video::SRecti IGUIElement::getChildClippingRect(bool fixed) const
{
    // Passes up through every noClip ancestor, carrying `fixed` along.
    if (m_noClip && m_parent) return m_parent->getChildClippingRect(fixed);
    return m_clippingRect;
}

void IGUIElement::updateAbsolutePosition()
{
    const video::SPosition2i origin =
        m_parent ? video::SPosition2i{m_parent->m_absoluteRect.left, m_parent->m_absoluteRect.top}
                 : video::SPosition2i{};
    auto at = [](int32_t relative, int32_t offset)
    { return video::clampCoordinate(int64_t(relative) + offset); };
    m_absoluteRect = {at(m_relativeRect.left, origin.x), at(m_relativeRect.top, origin.y),
                      at(m_relativeRect.right, origin.x), at(m_relativeRect.bottom, origin.y)};
    m_clippingRect = m_absoluteRect;
    // An unclipped element keeps its whole absolute rectangle as its clip.
    if (m_parent && !m_unclipped)
        m_clippingRect = intersect(m_clippingRect, m_parent->getChildClippingRect(m_fixed));
    // Children come after this element's rectangles are set, because they read them.
    for (IGUIElement* child : m_children)
        child->updateAbsolutePosition();
}

void IGUIElement::addChild(IGUIElement* child)
{
    if (!child || child == this) return;
    // Grab first: the old parent may hold the only reference.
    child->grab();
    // Adding a child to its own parent again removes and re-appends it, which puts it last in
    // drawing order; the grab keeps it alive meanwhile.
    if (child->m_parent) child->m_parent->removeChild(child);
    m_children.push_back(child);
    child->m_parent = this;
    child->updateAbsolutePosition();
}

void IGUIElement::removeChild(IGUIElement* child)
{
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return;
    m_children.erase(it);
    child->m_parent = nullptr;
    child->drop();
}

void IGUIElement::removeAllChildren()
{
    // The list is taken first: a child's removal may reach back into this
    // element.
    ChildList children;
    children.swap(m_children);
    for (IGUIElement* child : children)
    {
        // With the parent cleared, the child's remove skips removeChild on this element, whose
        // list is already empty.
        child->m_parent = nullptr;
        child->remove();
        child->drop();
    }
}

void IGUIElement::remove()
{
    // Whoever called this may hold no reference of its own.
    grab();
    // The focus is given up before the subtree is torn down.
    if (m_environment && m_environment->hasFocus(this)) m_environment->removeFocus(this);
    removeAllChildren();
    if (m_parent) m_parent->removeChild(this);
    drop();
}

void IGUIElement::draw()
{
    if (!m_visible) return;
    // A report's handler may remove this element, a child or an ancestor:
    // this element and the children it started with stay alive until the
    // drawing is done, and a child that left meanwhile is skipped.
    grab();
    if (m_reportOnDraw == EGUIDR_BEFORE_CHILDREN)
        sendToSelf(event::SEngineEvent::makeGui(this, event::GuiDrawReport));
    std::vector<IGUIElement*> children(m_children.begin(), m_children.end());
    for (IGUIElement* child : children)
        child->grab();
    for (IGUIElement* child : children)
        if (child->m_parent == this &&
            (!child->m_fixed || overlaps(child->m_absoluteRect, child->m_clippingRect)))
            child->draw();
    for (IGUIElement* child : children)
        child->drop();
    if (m_reportOnDraw == EGUIDR_AFTER_CHILDREN)
        sendToSelf(event::SEngineEvent::makeGui(this, event::GuiDrawReport));
    drop();
}

void IGUIElement::move(int32_t dx, int32_t dy)
{
    const video::SRecti& r = m_relativeRect;
    // Each edge is summed in 64 bits and then clamped.
    setRelativePosition({video::clampCoordinate(int64_t(r.left) + dx),
                         video::clampCoordinate(int64_t(r.top) + dy),
                         video::clampCoordinate(int64_t(r.right) + dx),
                         video::clampCoordinate(int64_t(r.bottom) + dy)});
}

void IGUIElement::moveTo(int32_t x, int32_t y)
{
    // Keeps the current width and height.
    setRelativePosition({video::clampCoordinate(x), video::clampCoordinate(y),
                         video::clampCoordinate(int64_t(x) + m_relativeRect.getWidth()),
                         video::clampCoordinate(int64_t(y) + m_relativeRect.getHeight())});
}

void IGUIElement::centerInRect(const video::SRecti& rectangle)
{
    // Only the rectangle's size counts, not its position, and the result is relative to this
    // element's own parent: a 200-wide rectangle and a 50-wide element give x = 75.
    moveTo((rectangle.getWidth() - m_relativeRect.getWidth()) / 2,
           (rectangle.getHeight() - m_relativeRect.getHeight()) / 2);
}

void IGUIElement::centerOnParent()
{
    // A script can ask this of a detached element: that is no reason to stop.
    if (!m_parent)
    {
        core::zuLogText("centerOnParent: the element has no parent", core::ELL_WARNING);
        return;
    }
    centerInRect(m_parent->m_relativeRect);
}

void IGUIElement::setEnabled(bool enabled)
{
    m_enabled = enabled;
    // Overwrites each descendant's own flag, so enabling also enables children that were disabled
    // on their own.
    for (IGUIElement* child : m_children)
        child->setEnabled(enabled);
}

void IGUIElement::setReportOnDraw(int32_t mode)
{
    // An out-of-range mode is ignored.
    if (mode >= EGUIDR_NONE && mode <= EGUIDR_AFTER_CHILDREN) m_reportOnDraw = mode;
}

bool IGUIElement::offerKeyEvent(const event::SEngineEvent& event)
{
    for (IGUIElement* child : m_children)
    {
        child->grab();
        const bool taken = child->offerKeyEvent(event);
        child->drop();
        // The list may have changed while the child had the event.
        if (taken) return true;
    }
    return false;
}

bool IGUIElement::bringToFront(IGUIElement* child)
{
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return false;
    // splice relinks the node in place, so no reference count changes.
    m_children.splice(m_children.end(), m_children, it);
    return true;
}

IGUIElement* IGUIElement::getElementFromId(int32_t id, bool searchChildren) const
{
    for (IGUIElement* child : m_children)
    {
        // A child is checked before its own subtree, and that whole subtree before the next child.
        if (child->m_id == id) return child;
        if (searchChildren)
            if (IGUIElement* found = child->getElementFromId(id, true)) return found;
    }
    return nullptr;
}

IGUIElement* IGUIElement::getElementFromPoint(video::SPosition2i point)
{
    // The clipping rectangle is checked first, so a point outside it skips the whole subtree.
    if (!isInside(m_clippingRect, point)) return nullptr;
    if (!m_visible) return nullptr;
    // Later children lie on top, so they are tried first.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
        if (IGUIElement* hit = (*it)->getElementFromPoint(point)) return hit;
    return isInside(m_absoluteRect, point) ? this : nullptr;
}

void IGUIElement::setToolTip(IGUIElement* frame)
{
    // Setting the current frame again does nothing.
    if (frame == m_toolTip) return;
    if (frame) frame->grab();
    if (m_toolTip)
    {
        m_toolTip->remove();
        m_toolTip->drop();
    }
    m_toolTip = frame;
    if (!frame) return;
    frame->setVisible(false);
    frame->setFixed(true);
    frame->setUnclipped(true);
    // Recomputed so that the new unclipped flag takes effect at once.
    frame->updateAbsolutePosition();
}

core::SDimension2i IGUIElement::getPreferredSize() const
{
    return {m_relativeRect.getWidth(), m_relativeRect.getHeight()};
}

bool IGUIElement::hasBeenResized()
{
    const bool changed = m_sizeChanged;
    m_sizeChanged = false;
    return changed;
}

bool IGUIElement::onEvent(const event::SEngineEvent& event)
{
    // A hook that consumes the event keeps it from bubbling up.
    if (m_eventHook && m_eventHook->onEvent(event)) return true;
    if (!m_parent) return true;
    IGUIElement* parent = m_parent;
    parent->grab();
    // The parent is held while it handles the event, in case a handler removes it.
    const bool consumed = parent->onEvent(event);
    parent->drop();
    return consumed;
}

bool IGUIElement::sendGUIEvent(event::GUIEventType type, int32_t value)
{
    if (!m_parent) return false;
    IGUIElement* parent = m_parent;
    grab();
    parent->grab();
    const bool consumed = parent->onEvent(event::SEngineEvent::makeGui(this, type, value));
    parent->drop();
    drop();
    return consumed;
}

bool IGUIElement::sendToSelf(const event::SEngineEvent& event)
{
    grab();
    const bool consumed = onEvent(event);
    drop();
    return consumed;
}

uint32_t IGUIElement::getTime() const
{
    ITimer* timer = m_environment ? m_environment->getTimer() : nullptr;
    return timer ? timer->getRealTime() : 0;
}

} // namespace zu::gui
