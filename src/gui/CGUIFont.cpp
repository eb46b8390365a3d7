/*
 * Builds a bitmap font from a texture whose glyphs are marked by key-coloured corner pixels, then
 * draws and measures text with it. load scans the locked pixels once, storing a rectangle per
 * glyph and clearing markers and background to transparent. glyphFor maps a character to a glyph
 * index. draw, getDimension and getCharacterFromPos go through walk, which visits characters one
 * by one or hands the text to walkColorCodes when m_colorCodes is set. Until load has found
 * glyphs, the other calls return early.
 */
#include "gui/CGUIFont.h"

#include "gui/ColorCodes.h"

#include "core/Output.h"
#include "video/ITexture.h"
#include "video/IVideoDriver.h"

#include <algorithm>

namespace kelvo::gui
{

using zu::core::ELL_ERROR;
using zu::video::SRecti;

namespace
{

// No character reaches a glyph past these; a picture that is no font (every
// pixel a marker) must not make millions of them.
constexpr size_t MAX_GLYPHS = 256;

// Finds the glyph rectangles in locked pixels of one format and clears the
// markers and the background to transparent. Lower-right markers go to the
// glyphs in the order their upper-left markers were found; markers are
// counted in `opened` and `closed`, the first MAX_GLYPHS kept. False when a
// lower-right marker has no glyph left to close.
template <class Pixel>
bool scanMarkers(uint8_t* pixels, int32_t pitch, zu::core::SDimension2i size, Pixel alphaMask,
                 std::vector<SRecti>& glyphs, size_t& opened, size_t& closed)
{
    // The first pixel stays equal to the upper-left key, so it also opens the first glyph at (0,
    // 0). The lower-right key is overwritten with the background so that it is not counted as a
    // closing marker.
    Pixel* firstRow = reinterpret_cast<Pixel*>(pixels);
    const Pixel upperLeft = firstRow[0];
    const Pixel lowerRight = firstRow[1];
    const Pixel background = firstRow[2];
    firstRow[1] = background;
    // Clears the alpha bits of the background: a 32-bit 0xFF000000 becomes 0x00000000, and the
    // 16-bit mask 0x7FFF drops the one alpha bit.
    const Pixel transparent = Pixel(background & alphaMask);

    for (int32_t y = 0; y < size.height; ++y)
    {
        // Rows are addressed by pitch, which can exceed width times pixel size; the size_t product
        // avoids int overflow on large textures.
        Pixel* row = reinterpret_cast<Pixel*>(pixels + size_t(y) * size_t(pitch));
        for (int32_t x = 0; x < size.width; ++x)
        {
            Pixel& p = row[x];
            if (p == upperLeft)
            {
                p = transparent;
                // Every marker is counted, even past MAX_GLYPHS, so load compares the true numbers
                // of openings and closings.
                if (opened++ < MAX_GLYPHS)
                    glyphs.push_back({x, y, x, y});
            }
            else if (p == lowerRight)
            {
                // A closing with no open glyph aborts the scan; pixels cleared so far stay
                // cleared.
                if (closed >= opened)
                    return false;
                p = transparent;
                // Closings beyond the kept glyphs are counted but not stored.
                if (closed < glyphs.size())
                {
                    // A marker left of its glyph's corner makes an empty glyph.
                    glyphs[closed].right = std::max(x, glyphs[closed].left);
                    glyphs[closed].bottom = y;
                }
                ++closed;
            }
            else if (p == background)
                p = transparent;
        }
    }
    return true;
}

} // namespace

CGUIFont::CGUIFont(zu::video::IVideoDriver* driver) : m_driver(driver)
{
    setDebugName("CGUIFont");
}

CGUIFont::~CGUIFont() { zu::dropAndClear(m_texture); }

bool CGUIFont::load(zu::video::ITexture* texture)
{
    if (!texture)
        return false;
    // The grab comes before the drop, so reloading the same texture cannot free it in between.
    texture->grab();
    zu::dropAndClear(m_texture);
    m_texture = texture;
    m_glyphs.clear();
    m_wrongCharacter = 0;

    const zu::video::ECOLOR_FORMAT format = texture->getColorFormat();
    if (format != zu::video::ECF_A8R8G8B8 && format != zu::video::ECF_A1R5G5B5)
    {
        zu::core::zuLogText("Unsupported font texture color format.", ELL_ERROR);
        return false;
    }
    const zu::core::SDimension2i size = texture->getSize();
    // The three key colours sit in the first row.
    const bool hasKeys = size.width >= 3 && size.height >= 1;
    // A texture smaller than 3 by 1 is not locked; with no glyphs, load then logs and returns
    // false.
    uint8_t* pixels = hasKeys ? static_cast<uint8_t*>(texture->lock()) : nullptr;
    if (hasKeys && !pixels)
    {
        zu::core::zuLogText("Could not lock texture while preparing texture for a font.",
                            ELL_ERROR);
        return false;
    }

    size_t opened = 0, closed = 0;
    if (pixels)
    {
        const int32_t pitch = texture->getPitch();
        const bool ok =
            format == zu::video::ECF_A8R8G8B8
                ? scanMarkers<uint32_t>(pixels, pitch, size, 0x00FFFFFF, m_glyphs, opened, closed)
                : scanMarkers<uint16_t>(pixels, pitch, size, 0x7FFF, m_glyphs, opened, closed);
        texture->unlock();
        if (!ok)
            return false;
    }

    // These messages only log. The return value depends only on whether any glyph was kept and
    // closed.
    if (closed == 0 || m_glyphs.empty())
        zu::core::zuLogText("The amount of upper corner pixels or lower corner pixels is == 0, "
                            "font file may be corrupted.",
                            ELL_ERROR);
    else if (closed != opened)
        zu::core::zuLogText("The amount of upper corner pixels and the lower corner pixels is "
                            "not equal, font file may be corrupted.",
                            ELL_ERROR);

    // With more than 127 glyphs, unmapped characters draw glyph 127; otherwise glyph 0, the one
    // for code 32.
    if (m_glyphs.size() > 127)
        m_wrongCharacter = 127;
    return !m_glyphs.empty() && closed > 0;
}

int32_t CGUIFont::glyphFor(const zu::core::CString& text, size_t i) const
{
    const char c = text[i];
    // Bytes above 127 turn negative, so their index falls below zero and gets the wrong-character
    // glyph. For 'A', 65 - 32 = 33.
    const int32_t value = static_cast<signed char>(c);
    const int32_t count = int32_t(m_glyphs.size());
    // Symbols are one-character captions; inside longer texts the codes 2 to 9
    // (a tab in a traceback, say) keep the plain rule.
    if (m_firstSymbolGlyph >= 0 && text.size() == 1 && value >= 2 && value <= 9 &&
        m_firstSymbolGlyph + value - 2 < count)
        return m_firstSymbolGlyph + value - 2;
    const int32_t index = value - 32;
    return index < 0 || index >= count ? m_wrongCharacter : index;
}

int32_t CGUIFont::glyphWidth(const zu::core::CString& text, size_t i) const
{
    // Callers must check that m_glyphs is not empty, since glyphFor can return 0.
    return m_glyphs[size_t(glyphFor(text, i))].getWidth();
}

// The first glyph's height stands for the whole font.
int32_t CGUIFont::height() const { return m_glyphs.empty() ? 0 : m_glyphs[0].getHeight(); }

template <class Character, class Code>
void CGUIFont::walk(const zu::core::CString& text, Character character, Code code) const
{
    if (m_colorCodes)
    {
        walkColorCodes(text, character, code);
        return;
    }
    // A character callback returning false stops the walk.
    for (size_t i = 0; i < text.size(); ++i)
        if (!character(text[i], i))
            return;
}

void CGUIFont::draw(const zu::core::CString& text, const SRecti& position, uint32_t color,
                    zu::gui::EGUIAlignment horizontal, zu::gui::EGUIAlignment vertical,
                    const SRecti* clip)
{
    if (!m_driver || m_glyphs.empty())
        return;
    zu::video::SPosition2i at{position.left, position.top};
    // Upper-left needs no offset, which saves the extra walk done by getDimension.
    if (horizontal != zu::gui::EGUIA_UPPERLEFT || vertical != zu::gui::EGUIA_UPPERLEFT)
    {
        const zu::core::SDimension2i extent = getDimension(text);
        at.x += zu::gui::alignmentOffset(horizontal, position.getWidth(), extent.width);
        at.y += zu::gui::alignmentOffset(vertical, position.getHeight(), extent.height);
    }
    uint32_t current = color;
    walk(
        text,
        [&](char, size_t i)
        {
            const SRecti& glyph = m_glyphs[size_t(glyphFor(text, i))];
            m_driver->drawImage(m_texture, at, glyph, clip, current, true);
            at.x += glyph.getWidth();
            return true;
        },
        [&](int code)
        { current = code < 0 ? m_overrideColor : (color & 0xFF000000) | COLOR_CODES[code]; });
    // Records the colour in effect after the last colour code, for the caller to read back.
    m_lastColor = current;
}

zu::core::SDimension2i CGUIFont::getDimension(const zu::core::CString& text)
{
    // Empty text still reports the font height.
    zu::core::SDimension2i extent{0, height()};
    if (m_glyphs.empty())
        return extent;
    walk(
        text,
        [&](char, size_t i)
        {
            extent.width += glyphWidth(text, i);
            return true;
        },
        [](int) {});
    return extent;
}

int32_t CGUIFont::getCharacterFromPos(const zu::core::CString& text, int32_t x)
{
    if (m_glyphs.empty())
        return -1;
    int32_t sum = 0;
    int32_t before = 0;
    int32_t found = -1;
    walk(
        text,
        [&](char, size_t i)
        {
            // For widths 5 and 6 and x = 8, the sum goes 5, then 11 ≥ 8, so the result is 1. If x
            // ≤ 0, the result is 0. If x lies past the whole text, the result is -1. "before"
            // counts visited characters, not byte positions.
            sum += glyphWidth(text, i);
            if (sum >= x)
            {
                found = before;
                return false;
            }
            ++before;
            return true;
        },
        [](int) {});
    return found;
}

} // namespace kelvo::gui
