/*
 * Shows one string chosen from m_items in a field, with a drop button on its right. The button, a
 * click on the field, or Enter or Space on the focused box toggles a list box built from the
 * items. The list is created under the root element with this box as owner, and m_list holds its
 * creation reference until closeList removes and drops it. A change reported by that list closes
 * it, selects the chosen index and sends GuiComboBoxChanged. Pairs of grab and drop keep the box
 * alive while closing or feeding the list could remove it.
 */
#include "gui/CGUIComboBox.h"

#include "gui/CGUIButton.h"
#include "gui/CGUIListBox.h"
#include "gui/CGUIWindow.h"
#include "gui/GUIFrames.h"
#include "gui/GUIKeys.h"
#include "gui/GUINavigation.h"
#include "gui/IGUIEnvironment.h"
#include "gui/IGUIFont.h"
#include "gui/IGUISkin.h"

#include <algorithm>

namespace kelvo::gui
{

using namespace zu::event;
using namespace zu::gui;
using zu::video::SRecti;

CGUIComboBox::CGUIComboBox(IGUIEnvironment* environment, IGUIElement* parent, int32_t id,
                           const SRecti& rectangle)
    : IGUIComboBox(EGUIET_COMBO_BOX, environment, parent, id, rectangle)
{
    setDebugName("CGUIComboBox");
    setTabStop(true);
    // The button is a 20 by 20 child; setRelativePosition then moves it to the right edge and
    // takes its height for the whole box.
    m_button = new CGUIButton(environment, this, -1, {0, 0, 20, 20}, "");
    // The box takes the focus as a whole; Enter opens it.
    m_button->setTabStop(false);
    zu::video::ISpritePackage* package = environment->getSkin()->getSpritePackage();
    if (package)
    {
        m_button->setRelativePosition({0, 0, 20, 20});
        m_button->setImages(package, "Combobox", true);
        setImages(package, "EditBox");
    }
    // Runs after the button exists, so the box's height is cut to the button's and the button is
    // placed.
    setRelativePosition(rectangle);
}

CGUIComboBox::~CGUIComboBox()
{
    closeList();
    zu::dropAndClear(m_button);
}

IGUIElement* CGUIComboBox::getButton() const
{
    return m_button;
}

IGUIListBox* CGUIComboBox::getDropDown() const
{
    // A list that is still referenced but has been taken out of the tree reads as null here.
    return isOpen() ? m_list : nullptr;
}

void CGUIComboBox::remove()
{
    // The list lives at the top of the tree: it would outlive the box.
    grab();
    closeList();
    IGUIComboBox::remove();
    drop();
}

void CGUIComboBox::setRelativePosition(const SRecti& rectangle)
{
    // The height comes from the button, or 20 before it exists. For example, a rectangle 150 wide
    // with a 20-wide button puts the button at x 130 to 150, top 0.
    const int32_t height = m_button ? m_button->getRelativePosition().getHeight() : 20;
    IGUIComboBox::setRelativePosition(
        {rectangle.left, rectangle.top, rectangle.right, rectangle.top + height});
    if (!m_button) return;
    const int32_t width = m_button->getRelativePosition().getWidth();
    const int32_t x = rectangle.getWidth() - width;
    m_button->setRelativePosition({x, 0, x + width, height});
}

zu::core::CString CGUIComboBox::getItem(int32_t index) const
{
    // An index out of range gives an empty string rather than failing.
    return index >= 0 && index < getItemCount() ? m_items[size_t(index)] : zu::core::CString();
}

int32_t CGUIComboBox::addItem(const zu::core::CString& text)
{
    m_items.push_back(text);
    // The first item added while nothing is selected becomes the selection and the shown text.
    if (m_selected < 0)
    {
        m_selected = 0;
        setText(text);
    }
    return getItemCount() - 1;
}

void CGUIComboBox::clear()
{
    m_items.clear();
    // With m_selected back at -1, the next addItem selects its item again.
    m_selected = -1;
}

void CGUIComboBox::setSelected(int32_t index)
{
    // An index out of range is ignored; the selection and the text stay as they were.
    if (index < 0 || index >= getItemCount()) return;
    m_selected = index;
    setText(m_items[size_t(index)]);
}

void CGUIComboBox::setImages(zu::video::ISpritePackage* package, const zu::core::CString& prefix)
{
    m_images.load(package, prefix);
}

bool CGUIComboBox::isOpen() const
{
    // A list something else took out of the tree is closed.
    return m_list && m_list->getParent();
}

void CGUIComboBox::toggle()
{
    if (isOpen())
        closeList();
    else
        openList();
}

void CGUIComboBox::openList()
{
    // Any list already open is removed first, so at most one list belongs to the box.
    closeList();
    if (m_parent) m_parent->bringToFront(this);
    IGUIFont* font = m_environment->getSkin()->getFont();
    // Rows are clamped to 1..MAX_ROWS. For example, 3 items, a font 14 high and a box 20 high give
    // a list 3 * 15 + 20 = 65 pixels tall, hanging from the box's bottom edge.
    const int32_t rows = std::clamp(getItemCount(), 1, MAX_ROWS);
    const int32_t line = font ? font->getDimension("A").height : 0;
    const SRecti& r = m_absoluteRect;
    const SRecti area = {r.left, r.bottom, r.right, r.bottom + rows * (line + 1) + r.getHeight()};
    auto* list =
        new CGUIListBox(m_environment, m_environment->getRootGUIElement(), -1, area, true, true);
    m_list = list; // keeps the creation reference
    if (auto* outer = dynamic_cast<CGUIWindow*>(list->getOuterBox())) outer->setOpaque(true);
    for (const zu::core::CString& item : m_items)
        list->addItem(item, nullptr, 0xFFFFFFFF, false, false);
    list->refresh(false);
    list->setOwner(this);
    // Selectable first, so that the choice is marked in the list.
    list->setSelectable(true);
    list->setSelected(m_selected);
    // Focus moves to the list so it gets the keys; when it later loses focus, onEvent sees that as
    // GuiFocusLost from the list.
    m_environment->setFocus(list);
}

void CGUIComboBox::closeList()
{
    if (!m_list) return;
    IGUIListBox* list = m_list;
    // m_list is cleared before the removal, so any call back into the box during it finds the list
    // already closed.
    m_list = nullptr;
    // A list worked with the keys hands the focus back to the box, so the
    // keys go on from there.
    const bool keys = m_environment->hasFocus(list) && m_environment->isFocusVisible();
    list->setOwner(nullptr);
    list->remove();
    list->drop();
    // The focus only returns if the box and its ancestors up to the root still allow it.
    if (keys && isShownAndEnabled(this, m_environment->getRootGUIElement()))
        m_environment->setKeyboardFocus(this);
}

bool CGUIComboBox::offerToList(const SEngineEvent& event)
{
    IGUIListBox* list = m_list;
    // Both are held, because the list's handler may close the list or remove the box while it
    // runs.
    grab();
    list->grab();
    const bool taken = list->onEvent(event);
    list->drop();
    drop();
    return taken;
}

bool CGUIComboBox::onEvent(const SEngineEvent& event)
{
    if (event.type == GuiEvent)
    {
        const IGUIElement* caller = event.gui.caller;
        const bool fromList = isOpen() && caller == m_list;
        switch (event.gui.eventType)
        {
        case GuiClicked:
            if (caller != m_button) break;
            toggle();
            return true;
        case GuiListBoxChanged:
            if (fromList)
            {
                // The choice is read before closeList drops the list.
                const int32_t chosen = m_list->getSelected();
                // The grab keeps the box alive in case the receiver of GuiComboBoxChanged removes
                // it.
                grab();
                closeList();
                // An index outside the items changes nothing, but the change event is still sent.
                if (chosen >= 0 && chosen < getItemCount()) setSelected(chosen);
                sendGUIEvent(GuiComboBoxChanged);
                drop();
            }
            // A GuiListBoxChanged from any other caller is consumed here as well.
            return true;
        case GuiListBoxSelectedAgain:
            if (!fromList) break;
            closeList();
            return true;
        case GuiFocusLost:
            // The open list lost the focus: a press elsewhere closes it; one
            // on the box toggles it when released.
            if (!fromList) break;
            if (!isInside(m_absoluteRect, m_environment->getLastMousePosition())) closeList();
            return true;
        default:
            break;
        }
    }
    else if (event.type == MouseEvent && m_enabled && onMouse(event))
        return true;
    else if (event.type == KeyEvent && m_enabled && event.key.action == KeyPressed &&
             (event.key.key == KEY_ENTER || event.key.key == KEY_SPACE))
    {
        // The focused box opens with Enter or Space; its list then has the
        // keys (Up, Down, Enter to choose, Escape to close).
        toggle();
        return true;
    }
    return IGUIComboBox::onEvent(event);
}

bool CGUIComboBox::onMouse(const SEngineEvent& event)
{
    const zu::video::SPosition2i point = {event.mouse.x, event.mouse.y};
    const bool inside = isInside(m_absoluteRect, point);
    // The list lies outside the box's own rectangle, so its hits are tested against the list's
    // absolute position.
    const bool inList = isOpen() && isInside(m_list->getAbsolutePosition(), point);
    switch (event.mouse.action)
    {
    case LeftDown:
        // Presses over the open list go to it first; one it does not take is only kept when it is
        // also over the box.
        if (inList && offerToList(event)) return true;
        if (inside) return true;
        // A press elsewhere gives up the focus and returns false, leaving the press for other
        // elements.
        m_environment->removeFocus(this);
        return false;
    case LeftUp:
        if (inList && offerToList(event)) return true;
        if (inside)
        {
            toggle();
            return true;
        }
        // A release elsewhere closes the list and gives up the focus.
        closeList();
        m_environment->removeFocus(this);
        return false;
    default:
        return false;
    }
}

void CGUIComboBox::draw()
{
    if (!m_visible) return;
    IGUISkin* skin = m_environment->getSkin();
    const SRecti& r = m_absoluteRect;
    // The text and the field images stop at the button's left edge, so they never run under it.
    const int32_t buttonLeft = m_button ? m_button->getAbsolutePosition().left : r.right;
    if (m_images.has(0) || m_images.has(1))
    {
        // Image 1 is the left cap drawn at the corner; image 0 is tiled from its right edge to the
        // button.
        const zu::core::SDimension2i left = m_images.size(1);
        m_images.draw(1, {r.left, r.top}, &m_clippingRect);
        m_images.tile(0, {r.left + left.width, r.top, buttonLeft, r.bottom}, true, &m_clippingRect);
    }
    else
        drawFieldFrame(m_environment->getVideoDriver(), skin, r, &m_clippingRect);
    IGUIFont* font = skin->getFont();
    if (font && m_selected >= 0 && m_selected < getItemCount())
        font->draw(m_items[size_t(m_selected)], {r.left + 2, r.top, buttonLeft, r.bottom},
                   skin->getColor(8), EGUIA_UPPERLEFT, EGUIA_CENTER, &m_clippingRect);
    IGUIComboBox::draw();
}

} // namespace kelvo::gui
