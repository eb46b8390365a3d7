/*
 * Decides where keyboard and pad navigation move the focus. navigationScope picks the subtree to
 * search, tabStops gathers its reachable tab stops in tree order with the help of
 * isShownAndEnabled, and nextStop (Tab) or nearestStop (arrows) picks the new focus from that
 * list. No state is kept between calls.
 */
#include "gui/GUINavigation.h"

#include "gui/IGUIElement.h"
#include "gui/IGUIModalScreen.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kelvo::gui
{

using zu::gui::IGUIElement;
using zu::video::SRecti;

bool isShownAndEnabled(const IGUIElement* element, const IGUIElement* root)
{
    if (!element) return false;
    const SRecti& clip = element->getAbsoluteClippingRect();
    // An element clipped to nothing counts as hidden even when every flag is set.
    if (clip.left >= clip.right || clip.top >= clip.bottom) return false;
    for (const IGUIElement* e = element; e; e = e->getParent())
    {
        // The root's own flags are not checked; the walk stops on reaching it.
        if (e == root) return true;
        if (!e->isVisible() || !e->isEnabled()) return false;
    }
    // Not in the tree any more.
    return false;
}

IGUIElement* navigationScope(IGUIElement* root)
{
    const IGUIElement::ChildList& children = root->getChildren();
    // Walking from the back finds the child drawn last, the one on top.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->isVisible() && dynamic_cast<zu::gui::IGUIModalScreen*>(*it)) return *it;
    return root;
}

namespace
{

void collect(IGUIElement* element, const IGUIElement* root, std::vector<IGUIElement*>& out)
{
    for (IGUIElement* child : element->getChildren())
    {
        // A hidden or disabled element hides its whole subtree, so none of it is searched.
        if (!child->isVisible() || !child->isEnabled()) continue;
        if (child->isTabStop())
        {
            if (isShownAndEnabled(child, root)) out.push_back(child);
            continue;
        }
        collect(child, root, out);
    }
}

int64_t centre(int32_t low, int32_t high)
{
    // Summed in 64 bits so that two large coordinates cannot overflow.
    return (int64_t(low) + high) / 2;
}

// How far apart two ranges are (0 when they overlap).
int64_t gap(int32_t lowA, int32_t highA, int32_t lowB, int32_t highB)
{
    if (highA <= lowB) return int64_t(lowB) - highA;
    if (highB <= lowA) return int64_t(lowA) - highB;
    return 0;
}

} // namespace

std::vector<IGUIElement*> tabStops(IGUIElement* scope, const IGUIElement* root)
{
    std::vector<IGUIElement*> stops;
    collect(scope, root, stops);
    return stops;
}

bool anyInWindow(const std::vector<IGUIElement*>& stops)
{
    for (const IGUIElement* stop : stops)
        for (const IGUIElement* e = stop->getParent(); e; e = e->getParent())
            if (e->getType() == zu::gui::EGUIET_WINDOW ||
                e->getType() == zu::gui::EGUIET_DETACHABLE_FRAME)
                return true;
    return false;
}

IGUIElement* nextStop(const std::vector<IGUIElement*>& stops, const IGUIElement* from, int step)
{
    if (stops.empty()) return nullptr;
    const auto it = std::find(stops.begin(), stops.end(), from);
    if (it == stops.end()) return step > 0 ? stops.front() : stops.back();
    const int64_t count = int64_t(stops.size());
    // Adding count after the remainder keeps a negative step in range. With three stops, from at 0
    // and step -1, this gives (0 - 1 + 3) % 3 = 2, the last stop.
    const int64_t index = ((it - stops.begin()) + step % count + count) % count;
    return stops[size_t(index)];
}

IGUIElement* nearestStop(const std::vector<IGUIElement*>& stops, const IGUIElement* from, int dx,
                         int dy)
{
    const SRecti& a = from->getAbsolutePosition();
    const int64_t ax = centre(a.left, a.right), ay = centre(a.top, a.bottom);
    IGUIElement* best = nullptr;
    int64_t bestScore = std::numeric_limits<int64_t>::max();
    for (IGUIElement* stop : stops)
    {
        if (stop == from) continue;
        const SRecti& b = stop->getAbsolutePosition();
        const int64_t along =
            dx != 0 ? (centre(b.left, b.right) - ax) * dx : (centre(b.top, b.bottom) - ay) * dy;
        // Stops level with or behind `from` in that direction are left out.
        if (along <= 0) continue;
        const int64_t sideways =
            dx != 0 ? gap(a.top, a.bottom, b.top, b.bottom) : gap(a.left, a.right, b.left, b.right);
        // Example, moving right: a stop 40 ahead that overlaps vertically scores 40, and one 10
        // ahead but 20 below scores 10 + 60 = 70, so the first wins. On equal scores the earlier
        // stop is kept.
        const int64_t score = along + 3 * sideways;
        if (score < bestScore)
        {
            bestScore = score;
            best = stop;
        }
    }
    return best;
}

} // namespace kelvo::gui
