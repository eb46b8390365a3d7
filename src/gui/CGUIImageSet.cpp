#include "gui/CGUIImageSet.h"

#include "gui/IGUIElement.h"

#include "video/ISpriteAnimationState.h"
#include "video/ISpritePackage.h"
#include "video/IVideoDriver.h"

#include <algorithm>

namespace kelvo::gui
{

CGUIImageSet::CGUIImageSet(std::initializer_list<const char*> suffixes)
    : m_suffixes(suffixes), m_states(suffixes.size(), nullptr)
{
}

CGUIImageSet::~CGUIImageSet()
{
    release();
}

void CGUIImageSet::load(zu::video::ISpritePackage* package, const zu::core::CString& prefix)
{
    release();
    if (!package) return;
    for (size_t i = 0; i < m_suffixes.size(); ++i)
        m_states[i] = package->createState(prefix + m_suffixes[i]);
}

void CGUIImageSet::release()
{
    for (zu::video::ISpriteAnimationState*& state : m_states)
        if (state)
        {
            state->release();
            state = nullptr;
        }
}

zu::core::SDimension2i CGUIImageSet::size(size_t index) const
{
    return m_states[index] ? m_states[index]->getSize(0) : zu::core::SDimension2i{};
}

void CGUIImageSet::draw(size_t index, zu::video::SPosition2i position,
                        const zu::video::SRecti* clip, uint32_t color) const
{
    if (m_states[index]) m_states[index]->drawAt(position, clip, color);
}

namespace
{

// The first copy of a tiling that starts at `origin` in steps of `step` and
// reaches `from`: copies before it lie wholly outside what is drawn.
int64_t firstCopy(int64_t origin, int64_t from, int64_t step)
{
    return from <= origin ? origin : origin + (from - origin) / step * step;
}

} // namespace

void CGUIImageSet::tile(size_t index, const zu::video::SRecti& area, bool horizontal,
                        const zu::video::SRecti* clip, uint32_t color) const
{
    zu::video::ISpriteAnimationState* state = m_states[index];
    if (!state) return;
    const zu::core::SDimension2i size = state->getSize(0);
    const int32_t step = horizontal ? size.width : size.height;
    // An image without extent would never get anywhere.
    if (step <= 0) return;
    const zu::video::SRecti cut = clip ? zu::gui::intersect(area, *clip) : area;
    if (cut.left >= cut.right || cut.top >= cut.bottom) return;
    // Only the copies that reach into the cut are drawn, so the cost follows
    // the pixels shown, not the size of the area.
    const int64_t end = horizontal ? cut.right : cut.bottom;
    for (int64_t at = horizontal ? firstCopy(area.left, cut.left, step)
                                 : firstCopy(area.top, cut.top, step);
         at < end; at += step)
    {
        const zu::video::SPosition2i position =
            horizontal ? zu::video::SPosition2i{int32_t(at), area.top}
                       : zu::video::SPosition2i{area.left, int32_t(at)};
        state->drawAt(position, &cut, color);
    }
}

void CGUIImageSet::tileBoth(size_t index, const zu::video::SRecti& area,
                            const zu::video::SRecti* clip, uint32_t color) const
{
    const int32_t step = size(index).height;
    if (step <= 0) return;
    const zu::video::SRecti cut = clip ? zu::gui::intersect(area, *clip) : area;
    if (cut.left >= cut.right || cut.top >= cut.bottom) return;
    for (int64_t y = firstCopy(area.top, cut.top, step); y < cut.bottom; y += step)
    {
        const int32_t bottom = int32_t(std::min<int64_t>(y + step, area.bottom));
        tile(index, {area.left, int32_t(y), area.right, bottom}, true, &cut, color);
    }
}

namespace
{

// One band of a stretched image along one axis: the part of the area from
// `start` to `end`, showing the image's pixels from `slice` on, `step`
// pixels of them a copy (0: one copy).
struct SBand
{
    int64_t start, end, slice, step;
};

// The three bands of an image `size` pixels long drawn over `length`: the
// ends keep a third of the image each (at most half the area), the middle
// repeats what lies between them.
void bands(int64_t origin, int64_t length, int32_t size, SBand out[3])
{
    const int64_t margin = std::max<int64_t>(size / 3, 0);
    const int64_t end = std::min(margin, length / 2);
    const int64_t middle = std::max<int64_t>(size - 2 * margin, 1);
    out[0] = {origin, origin + end, 0, 0};
    out[1] = {origin + end, origin + length - end, margin, middle};
    out[2] = {origin + length - end, origin + length, size - end, 0};
}

} // namespace

void CGUIImageSet::drawStretched(zu::video::IVideoDriver* driver, size_t index,
                                 const zu::video::SRecti& area, const zu::video::SRecti* clip,
                                 uint32_t color) const
{
    zu::video::ISpriteAnimationState* state = m_states[index];
    if (!state) return;
    const int32_t frame = state->getFrame();
    const zu::core::SDimension2i size = state->getSize(frame);
    const zu::video::SRecti source = state->getSourceRect(frame);
    zu::video::ITexture* texture = state->getTexture(frame);
    const bool onePiece = texture && source.getWidth() == size.width &&
                          source.getHeight() == size.height && size.width > 0 && size.height > 0;
    if (!onePiece || (size.width == area.getWidth() && size.height == area.getHeight()))
    {
        state->drawAt({area.left, area.top}, clip, color);
        return;
    }
    const zu::video::SRecti cut = clip ? zu::gui::intersect(area, *clip) : area;
    if (cut.left >= cut.right || cut.top >= cut.bottom) return;
    SBand columns[3], rows[3];
    bands(area.left, area.getWidth(), size.width, columns);
    bands(area.top, area.getHeight(), size.height, rows);
    for (const SBand& row : rows)
    {
        const int64_t rowStep = row.step ? row.step : row.end - row.start;
        if (rowStep <= 0) continue;
        // Copies wholly outside the cut are not drawn.
        for (int64_t y = firstCopy(row.start, cut.top, rowStep); y < row.end && y < cut.bottom;
             y += rowStep)
            for (const SBand& column : columns)
            {
                const int64_t columnStep = column.step ? column.step : column.end - column.start;
                if (columnStep <= 0) continue;
                for (int64_t x = firstCopy(column.start, cut.left, columnStep);
                     x < column.end && x < cut.right; x += columnStep)
                {
                    // The piece on the screen, cut to the clip, and the same
                    // cut made to the image's pixels it shows.
                    const zu::video::SRecti piece = {int32_t(x), int32_t(y),
                                                     int32_t(std::min(x + columnStep, column.end)),
                                                     int32_t(std::min(y + rowStep, row.end))};
                    const zu::video::SRecti shown = zu::gui::intersect(piece, cut);
                    if (shown.left >= shown.right || shown.top >= shown.bottom) continue;
                    const int32_t sx = source.left + int32_t(column.slice + (shown.left - x));
                    const int32_t sy = source.top + int32_t(row.slice + (shown.top - y));
                    driver->drawImage(texture, {shown.left, shown.top},
                                      {sx, sy, sx + shown.getWidth(), sy + shown.getHeight()},
                                      nullptr, color, true);
                }
            }
    }
}

void CGUIImageSet::restart(size_t index) const
{
    if (m_states[index]) m_states[index]->reset();
}

} // namespace kelvo::gui
