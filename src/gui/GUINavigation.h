// Keyboard and pad navigation: which widgets the arrow keys, Tab and a pad's
// d-pad move the focus between, and where each key takes it. The widgets
// that can take the focus this way are the tab stops (IGUIElement::isTabStop)
// that are shown and enabled, inside the top-most modal screen while one is
// shown, else anywhere on the screen.
#pragma once

#include <vector>

namespace zu::gui
{
class IGUIElement;
}

namespace kelvo::gui
{

// Whether the element is on the screen: it and every ancestor up to the root
// visible, enabled, and not clipped away.
bool isShownAndEnabled(const zu::gui::IGUIElement* element, const zu::gui::IGUIElement* root);

// The element whose tab stops the focus moves between: the top-most visible
// modal screen among the root's children, else the root.
zu::gui::IGUIElement* navigationScope(zu::gui::IGUIElement* root);

// The scope's tab stops that can take the focus, in tree order (each child's
// subtree before the next child). The parts of a tab stop are not searched.
std::vector<zu::gui::IGUIElement*> tabStops(zu::gui::IGUIElement* scope,
                                            const zu::gui::IGUIElement* root);

// Whether one of the stops lies in a window, frame or detachable frame: a
// menu or dialog is on the screen, not just widgets over the game.
bool anyInWindow(const std::vector<zu::gui::IGUIElement*>& stops);

// The stop after `from` in tree order (step 1) or before it (step -1),
// wrapping around; the first (last) when `from` is none of them.
zu::gui::IGUIElement* nextStop(const std::vector<zu::gui::IGUIElement*>& stops,
                               const zu::gui::IGUIElement* from, int step);

// The stop nearest to `from` in the direction (dx, dy), one of them 0 and the
// other 1 or -1: among the stops whose centres lie that way, the one least
// far along it, with a sideways offset counting three times as much; null
// when none lies that way.
zu::gui::IGUIElement* nearestStop(const std::vector<zu::gui::IGUIElement*>& stops,
                                  const zu::gui::IGUIElement* from, int dx, int dy);

} // namespace kelvo::gui
