// The inline colour codes of texts drawn with sprite-package fonts and with
// the built-in font: "#0" to "#9" switch to one of the ten colours below
// (keeping the alpha of the colour the text is drawn in), "#o" switches to the
// font's override colour, "##" draws one "#". A "#" that ends the text is
// dropped; "#" before any other character is dropped and that character is
// drawn. Codes take no room.
#pragma once

#include "core/CString.h"

#include <cstddef>
#include <cstdint>

namespace kelvo::gui
{

// The RGB of "#0" to "#9"; docs/api.md lists them as they stand.
constexpr uint32_t COLOR_CODES[10] = {0x000000, 0xD5887A, 0xBDCD6F, 0xDAD578, 0xD1A744,
                                      0xA0809A, 0xB5C7EE, 0xFFFFFF, 0x9F6A5C, 0xF0E7B7};

// Walks a text by the colour-code rules: calls colorCode(0..9, or -1 for
// "#o") for each code and character(c, index) for each character that is
// drawn, until character returns false.
template <class Character, class ColorCode>
void walkColorCodes(const zu::core::CString& text, Character character, ColorCode colorCode)
{
    for (size_t i = 0; i < text.size(); ++i)
    {
        char c = text[i];
        if (c == '#')
        {
            if (i + 1 >= text.size())
                return;
            c = text[++i];
            if (c >= '0' && c <= '9')
            {
                colorCode(c - '0');
                continue;
            }
            if (c == 'o')
            {
                colorCode(-1);
                continue;
            }
        }
        if (!character(c, i))
            return;
    }
}

} // namespace kelvo::gui
