/*
 * Arranges a layout's children that are not fixed and gives the clipping rectangle for its
 * children. Each arrangement reads the content area and lays the children out in list order from
 * their current sizes (the river one from their preferred sizes). It adds up positions in 64-bit
 * integers and clamps every corner with clampCoordinate. It then sets the layout's own rectangle
 * again and moves the children by the content area's corner, in that order. Here the content area
 * starts at (0, 0), so that move does nothing unless getContentArea is overridden.
 */
#include "gui/IGUILayout.h"

#include <algorithm>
#include <vector>

namespace zu::gui
{

namespace
{

// A substring test, not a word match: one river text can hold several keywords.
bool has(const core::CString& text, const char* keyword)
{
    return text.find(keyword) != core::CString::npos;
}

// Layouts add up sizes and spacings a script chose: the sums are taken wide
// and placed within the coordinate limit.
using video::clampCoordinate;

// Takes a position and a size, so x = 10, w = 20 gives left 10 and right 30; each corner is
// clamped on its own.
video::SRecti sized(int64_t x, int64_t y, int64_t w, int64_t h)
{
    return {clampCoordinate(x), clampCoordinate(y), clampCoordinate(x + w), clampCoordinate(y + h)};
}

video::SRecti shifted(const video::SRecti& r, int64_t dx, int64_t dy)
{
    return {clampCoordinate(r.left + dx), clampCoordinate(r.top + dy),
            clampCoordinate(r.right + dx), clampCoordinate(r.bottom + dy)};
}

} // namespace

// A copy in list order; moving the elements it holds moves the real children.
IGUIElement::ChildList IGUILayout::arrangedChildren() const
{
    ChildList children;
    for (IGUIElement* child : m_children)
        if (!child->isFixed()) children.push_back(child);
    return children;
}

// Only positive overflow grows the layout, so these arrangements never shrink it; a growHeight of
// -5 leaves the bottom alone.
void IGUILayout::finishArrangement(int64_t growWidth, int64_t growHeight)
{
    video::SRecti r = m_relativeRect;
    if (growWidth > 0) r.right = clampCoordinate(r.right + growWidth);
    if (growHeight > 0) r.bottom = clampCoordinate(r.bottom + growHeight);
    setRelativePosition(r);
    offsetChildrenToContent();
}

// Example: W = 100, spacings 5, three children 40 wide and 20 high. They go at x = 5 and 50. The
// third fails 95 + 40 < 95 and wraps to (5, 30). The layout then needs 30 + 20 + 5 = 55 pixels of
// height.
void IGUILayout::sortFlow(int32_t spacingX, int32_t spacingY, bool rightToLeft, bool growWidth)
{
    const video::SRecti content = getContentArea();
    const int64_t W = content.getWidth();
    const int64_t H = content.getHeight();
    int64_t y = spacingY, rowHeight = 0, widest = 0;
    bool first = true;
    int64_t x = spacingX;        // left to right
    int64_t edge = W - spacingX; // right to left
    for (IGUIElement* child : arrangedChildren())
    {
        const video::SRecti& r = child->getRelativePosition();
        const int64_t w = r.getWidth(), h = r.getHeight();
        // The first child never wraps, so a child wider than the row still gets a row of its own
        // and sticks out.
        const bool full = rightToLeft ? edge - w < spacingX : x + w >= W - spacingX;
        if (full && !first)
        {
            y += spacingY + rowHeight;
            rowHeight = 0;
            x = spacingX;
            edge = W - spacingX;
        }
        if (rightToLeft)
        {
            child->setRelativePosition(sized(edge - w, y, w, h));
            edge -= w + spacingX;
            // The width used from the right edge to the last placed child, its trailing spacing
            // included, like x in the other direction.
            widest = std::max<int64_t>(widest, (W - spacingX) - edge);
        }
        else
        {
            child->setRelativePosition(sized(x, y, w, h));
            x += w + spacingX;
            widest = std::max<int64_t>(widest, x);
        }
        rowHeight = std::max<int64_t>(rowHeight, h);
        first = false;
    }
    // Both growths include the trailing spacing.
    finishArrangement(growWidth ? widest - W : 0, y + rowHeight + spacingY - H);
}

void IGUILayout::sortVertically(int32_t spacing, bool centre)
{
    const video::SRecti content = getContentArea();
    const int64_t W = content.getWidth();
    int64_t y = spacing;
    for (IGUIElement* child : arrangedChildren())
    {
        const video::SRecti& r = child->getRelativePosition();
        const int64_t w = r.getWidth(), h = r.getHeight();
        // An uncentred child sits at x = 0, not at the spacing; a centred child wider than the
        // content gets a negative x.
        child->setRelativePosition(sized(centre ? (W - w) / 2 : 0, y, w, h));
        y += h + spacing;
    }
    // y already holds the spacing after the last child.
    finishArrangement(0, y - content.getHeight());
}

void IGUILayout::sortHorizontally(int32_t spacing)
{
    const video::SRecti content = getContentArea();
    const int64_t H = content.getHeight();
    int64_t x = spacing;
    for (IGUIElement* child : arrangedChildren())
    {
        const video::SRecti& r = child->getRelativePosition();
        const int64_t w = r.getWidth(), h = r.getHeight();
        // A child higher than the content gets a negative y.
        child->setRelativePosition(sized(x, (H - h) / 2, w, h));
        x += w + spacing;
    }
    finishArrangement(x - content.getWidth(), 0);
}

void IGUILayout::sortRiver(bool pack, int32_t spacingX, int32_t spacingY, bool emptyIsTab)
{
    struct SPlaced
    {
        IGUIElement* child;
        video::SRecti rect;
    };
    struct SRow
    {
        std::vector<SPlaced> items;
        std::vector<size_t> tabs; // indexes into items
        int64_t vertical = 0;
        int64_t horizontal = 0;
        int64_t height = 0;
    };

    // Grouping into rows by the keywords.
    std::vector<SRow> rows(1);
    size_t mostTabs = 0;
    for (IGUIElement* child : arrangedChildren())
    {
        core::CString text = child->getRiverText();
        // Without emptyIsTab, a child with no river text joins the current row and changes neither
        // its alignment nor its tabs.
        if (text.empty())
        {
            if (!emptyIsTab)
            {
                rows.back().items.push_back({child, {}});
                continue;
            }
            text = "tab";
        }
        // A "br" on an empty row starts no new row, so a leading "br" makes no blank row.
        if (has(text, "br") && !rows.back().items.empty()) rows.emplace_back();
        SRow& row = rows.back();
        row.items.push_back({child, {}});
        // The alignment belongs to the row, so the last child that names one sets it for the whole
        // row. Within a text, "top" wins over "middle", and "middle" over "bottom".
        if (has(text, "top"))
            row.vertical = 0;
        else if (has(text, "middle"))
            row.vertical = 1;
        else if (has(text, "bottom"))
            row.vertical = 2;
        if (has(text, "left"))
            row.horizontal = 0;
        else if (has(text, "center"))
            row.horizontal = 1;
        else if (has(text, "right"))
            row.horizontal = 2;
        if (has(text, "tab"))
        {
            // The index of this child within its row.
            row.tabs.push_back(row.items.size() - 1);
            mostTabs = std::max(mostTabs, row.tabs.size());
        }
    }

    // Each row from the left at its preferred sizes.
    int64_t rowY = spacingY;
    for (SRow& row : rows)
    {
        int64_t x = spacingX;
        for (SPlaced& item : row.items)
        {
            const core::SDimension2i size = item.child->getPreferredSize();
            // Each row's height is its tallest child; rowY moves down by that height plus
            // spacingY.
            item.rect = sized(x, rowY, size.width, size.height);
            x += int64_t(size.width) + spacingX;
            row.height = std::max<int64_t>(row.height, size.height);
        }
        rowY += row.height + spacingY;
    }

    // Tab stops: the t-th tab of every row goes to the rightmost of them,
    // taking the rest of its row along.
    for (size_t t = 0; t < mostTabs; ++t)
    {
        // Example: the first tab of row A has left = 50 and that of row B has 80. The stop is 80,
        // so row A's tabbed child and everything after it move 30 to the right. Stops are handled
        // in order, so a later stop sees the shifts made by the earlier ones.
        int64_t stop = int64_t(INT32_MIN);
        for (const SRow& row : rows)
            if (t < row.tabs.size())
                stop = std::max<int64_t>(stop, row.items[row.tabs[t]].rect.left);
        for (SRow& row : rows)
        {
            if (t >= row.tabs.size()) continue;
            const int64_t shift = stop - row.items[row.tabs[t]].rect.left;
            for (size_t i = row.tabs[t]; i < row.items.size() && shift > 0; ++i)
                row.items[i].rect = shifted(row.items[i].rect, shift, 0);
        }
    }

    const video::SRecti content = getContentArea();
    int64_t W = content.getWidth();
    int64_t growWidth = 0, growHeight = 0;
    if (pack)
    {
        // Starting at the spacings means an empty layout packs to twice each spacing: with spacing
        // 5 it becomes 10 wide.
        int64_t right = spacingX, bottom = spacingY;
        for (const SRow& row : rows)
            for (const SPlaced& item : row.items)
            {
                right = std::max<int64_t>(right, item.rect.right);
                bottom = std::max<int64_t>(bottom, item.rect.bottom);
            }
        // Packing may shrink the layout as well as grow it.
        growWidth = right + spacingX - W;
        growHeight = bottom + spacingY - content.getHeight();
        W += growWidth;
    }

    for (SRow& row : rows)
    {
        int64_t rowRight = int64_t(INT32_MIN);
        for (const SPlaced& item : row.items)
            rowRight = std::max<int64_t>(rowRight, item.rect.right);
        int64_t shift = 0;
        if (row.horizontal != 0)
        {
            // A right-aligned row ends spacingX before the width, after packing when pack is set;
            // the shift goes negative when the row is wider than that.
            shift = W - rowRight - spacingX;
            if (row.horizontal == 1) shift /= 2;
        }
        for (SPlaced& item : row.items)
        {
            int64_t down = 0;
            if (row.vertical != 0)
            {
                // Aligns each child inside the height of its row; "middle" halves the leftover
                // space.
                down = row.height - item.rect.getHeight();
                if (row.vertical == 1) down /= 2;
            }
            item.child->setRelativePosition(shifted(item.rect, shift, down));
        }
    }

    // Unlike finishArrangement, packing applies negative growth too. Without pack the rectangle is
    // set again unchanged.
    video::SRecti r = m_relativeRect;
    if (pack)
    {
        r.right = clampCoordinate(r.right + growWidth);
        r.bottom = clampCoordinate(r.bottom + growHeight);
    }
    setRelativePosition(r);
    offsetChildrenToContent();
}

video::SRecti IGUILayout::getContentArea() const
{
    return {0, 0, m_relativeRect.getWidth(), m_relativeRect.getHeight()};
}

void IGUILayout::offsetChildrenToContent()
{
    const video::SRecti content = getContentArea();
    // Nothing to move when the content area starts at the local origin.
    if (content.left == 0 && content.top == 0) return;
    for (IGUIElement* child : arrangedChildren())
        child->move(content.left, content.top);
}

video::SRecti IGUILayout::getChildClippingRect(bool fixed) const
{
    // A noClip layout with a parent hands its children the parent's clip.
    if (m_noClip && m_parent) return m_parent->getChildClippingRect(fixed);
    // Fixed children are clipped only to the layout's own clipping rectangle.
    if (fixed) return m_clippingRect;
    const video::SRecti content = getContentArea();
    video::SRecti clip = {clampCoordinate(int64_t(m_absoluteRect.left) + content.left),
                          clampCoordinate(int64_t(m_absoluteRect.top) + content.top),
                          clampCoordinate(int64_t(m_absoluteRect.left) + content.right),
                          clampCoordinate(int64_t(m_absoluteRect.top) + content.bottom)};
    // The content area in absolute pixels, cut down to the clip the parent gives this layout; that
    // clip depends on whether this layout is fixed itself.
    if (m_parent) clip = intersect(clip, m_parent->getChildClippingRect(m_fixed));
    return clip;
}

} // namespace zu::gui
