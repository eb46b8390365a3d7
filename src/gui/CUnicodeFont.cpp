/*
 * Draws text with a sprite-package font. load turns each animation name of the package into a
 * character code and files one glyph per name into one of BUCKET_COUNT buckets by that code. Only
 * the glyphs up to the first with a height get their state at load, which fixes the font height.
 * findGlyph maps a character byte to its glyph and makes the state on first use. draw,
 * getDimension and getCharacterFromPos walk the text through walkColorCodes and move on by each
 * glyph's width, or by the space width where there is no glyph.
 */
#include "gui/CUnicodeFont.h"

#include "gui/ColorCodes.h"

#include "video/ISpriteAnimationState.h"
#include "video/ISpritePackage.h"
#include "video/IVideoDriver.h"

namespace kelvo::gui
{

namespace
{

// A name read as a decimal number: digits count, everything else is skipped,
// and a leading "-" negates. Overlong numbers wrap.
int32_t readCode(const zu::core::CString& name)
{
    // Example: "65" gives 65, "a1b2" gives 12, "-23" gives -23, and an empty name gives 0.
    uint32_t value = 0;
    for (size_t i = 0; i < name.size(); ++i)
        if (name[i] >= '0' && name[i] <= '9')
            value = value * 10 + uint32_t(name[i] - '0');
    if (!name.empty() && name[0] == '-')
        value = 0 - value;
    return int32_t(value);
}

} // namespace

CUnicodeFont::CUnicodeFont(zu::video::IVideoDriver* driver) : m_driver(driver)
{
    setDebugName("CUnicodeFont");
}

CUnicodeFont::~CUnicodeFont()
{
    for (std::vector<SGlyph>& bucket : m_buckets)
        for (SGlyph& glyph : bucket)
            if (glyph.state)
                glyph.state->release();
    // The states went back to the package, so it may go now.
    zu::dropAndClear(m_package);
}

bool CUnicodeFont::load(const zu::core::CString& fileName)
{
    // A second load on the same font fails, as does a font without a driver.
    if (!m_driver || m_package)
        return false;
    m_package = m_driver->getSpritePackage(fileName, false, true);
    if (!m_package)
        return false;
    // Held because glyphs are made on first use, which may come after a
    // script removed the package from the driver's cache.
    m_package->grab();

    // Names that read to the same code each get a glyph in the same bucket; findGlyph returns the
    // one filed first.
    m_buckets.assign(BUCKET_COUNT, {});
    m_height = 0;
    for (const zu::core::CString& name : m_package->getAnimationNames())
    {
        SGlyph glyph;
        glyph.code = readCode(name);
        // The first glyph that has a height gives the font its height.
        if (m_height == 0)
        {
            // Until some glyph gives a nonzero height, each glyph is resolved here. A name with no
            // state, or a state of height 0, leaves m_height at 0, so the next name is tried.
            setState(glyph, m_package->createState(name));
            m_height = glyph.height;
        }
        // A negative code wraps through uint32_t, as in findGlyph, so filing and lookup land in
        // the same bucket.
        m_buckets[uint32_t(glyph.code) % BUCKET_COUNT].push_back(glyph);
    }
    // With no glyph of any height, both the height and the space width stay 0.
    m_spaceWidth = m_height / 2;
    return true;
}

void CUnicodeFont::setState(SGlyph& glyph, zu::video::ISpriteAnimationState* state)
{
    // Set even for a null state, so a missing state is never asked for again.
    glyph.resolved = true;
    glyph.state = state;
    if (state)
    {
        const zu::core::SDimension2i size = state->getSize(0);
        glyph.width = size.width;
        glyph.height = size.height;
    }
}

CUnicodeFont::SGlyph* CUnicodeFont::findGlyph(char c)
{
    if (m_buckets.empty())
        return nullptr;
    // Bytes above 127 become negative codes: byte 0xE9 gives -23, which matches a name read as
    // "-23".
    const int32_t code = static_cast<signed char>(c);
    for (SGlyph& glyph : m_buckets[uint32_t(code) % BUCKET_COUNT])
    {
        if (glyph.code != code)
            continue;
        if (!glyph.resolved)
            setState(glyph, m_package->createState(code));
        return &glyph;
    }
    return nullptr;
}

void CUnicodeFont::draw(const zu::core::CString& text, const zu::video::SRecti& position,
                        uint32_t color, zu::gui::EGUIAlignment horizontal,
                        zu::gui::EGUIAlignment vertical, const zu::video::SRecti* clip)
{
    zu::video::SPosition2i at{position.left, position.top};
    // The text is measured only when an alignment needs it; upper-left draws from the rectangle's
    // corner.
    if (horizontal != zu::gui::EGUIA_UPPERLEFT || vertical != zu::gui::EGUIA_UPPERLEFT)
    {
        const zu::core::SDimension2i extent = getDimension(text);
        at.x += zu::gui::alignmentOffset(horizontal, position.getWidth(), extent.width);
        at.y += zu::gui::alignmentOffset(vertical, position.getHeight(), extent.height);
    }
    uint32_t current = color;
    walkColorCodes(
        text,
        [&](char c, size_t)
        {
            SGlyph* glyph = findGlyph(c);
            if (glyph && glyph->state)
                glyph->state->drawAt(at, clip, current);
            // A character with a glyph but no state still takes its glyph's width; one with no
            // glyph takes the space width.
            at.x += advance(glyph);
            return true;
        },
        [&](int code)
        { current = code < 0 ? m_overrideColor : (color & 0xFF000000) | COLOR_CODES[code]; });
    // The colour in force after the last code is what getLastColor returns.
    m_lastColor = current;
}

zu::core::SDimension2i CUnicodeFont::getDimension(const zu::core::CString& text)
{
    // The height is the font height for any text, even an empty one.
    zu::core::SDimension2i extent{0, m_height};
    walkColorCodes(
        text,
        [&](char c, size_t)
        {
            extent.width += advance(findGlyph(c));
            return true;
        },
        [](int) {});
    return extent;
}

int32_t CUnicodeFont::getCharacterFromPos(const zu::core::CString& text, int32_t x)
{
    // Counts drawn characters before the one under x, so codes do not count. With glyphs 8 wide,
    // "ab" and x = 10 leave 2 after "a" and -6 after "b", giving 1. An x past the text's width
    // gives -1.
    int32_t before = 0;
    int32_t found = -1;
    walkColorCodes(
        text,
        [&](char c, size_t)
        {
            x -= advance(findGlyph(c));
            if (x < 0)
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
