/*
 * Keeps a vertical list of check boxes, created as its children, that behave as radio buttons,
 * with m_selected holding the checked box's index or -1. addRadioButton stacks each new box below
 * the last and grows the list to cover it; the first box added starts checked. onEvent restores
 * single selection on toggle events from its own boxes, which it recognises by their parent and by
 * the id -m_id. It reports GuiRadioChanged when the choice moves.
 */
#include "gui/CGUIRadioList.h"

#include "gui/CGUICheckBox.h"
#include "gui/IGUIEnvironment.h"
#include "gui/IGUISkin.h"

#include <algorithm>

namespace kelvo::gui
{

using namespace zu::event;
using namespace zu::gui;

namespace
{

// Skin sizes of the rows.
constexpr int32_t ROW_HEIGHT = 8;
constexpr int32_t ROW_SPACING = 9;

} // namespace

CGUIRadioList::CGUIRadioList(IGUIEnvironment* environment, IGUIElement* parent, int32_t id,
                             const zu::video::SRecti& rectangle)
    : IGUIRadioList(EGUIET_RADIO_LIST, environment, parent, id, rectangle)
{
    setDebugName("CGUIRadioList");
    setNoClip(true);
    if (IGUISkin* skin = environment ? environment->getSkin() : nullptr)
        m_textColor = skin->getColor(8);
}

CGUIRadioList::~CGUIRadioList()
{
    // Releases the reference m_items keeps for each box.
    for (IGUICheckBox* item : m_items)
        item->drop();
}

IGUICheckBox* CGUIRadioList::addRadioButton(const zu::core::CString& caption)
{
    IGUISkin* skin = m_environment ? m_environment->getSkin() : nullptr;
    // Without a skin no row size is known, so nothing is added and null is returned.
    if (!skin) return nullptr;
    const int32_t rowHeight = skin->getSize(ROW_HEIGHT);
    const int32_t spacing = skin->getSize(ROW_SPACING);
    // With spacing 3 and row height 12 the first row is {1, 0, 10, 15}. A second row starts at 15
    // + 3 = 18 and ends at 33, keeping the last box's left, right and height.
    zu::video::SRecti rect{1, 0, 10, spacing + rowHeight};
    if (!m_items.empty())
    {
        const zu::video::SRecti& last = m_items.back()->getRelativePosition();
        const int32_t top = last.bottom + spacing;
        rect = {last.left, top, last.right, top + last.getHeight()};
    }
    // The creation reference is the list's own.
    auto* item = new CGUICheckBox(m_environment, this, -m_id, rect, false, caption);
    // The first box becomes the selection.
    if (m_items.empty())
    {
        item->setChecked(true);
        m_selected = 0;
    }
    if (zu::video::ISpritePackage* package = skin->getSpritePackage())
    {
        item->setImages(package, "Radiobutton");
        const zu::video::SRecti& r = item->getRelativePosition();
        // Images may come out shorter than a row; the box is stretched down to the skin's row
        // height.
        if (r.getHeight() < rowHeight)
            item->setRelativePosition({r.left, r.top, r.right, r.top + rowHeight});
    }
    // Drawn in skin colours the item needs the room for its box and caption
    // as much as with images.
    item->fitWidthToText();
    const int32_t width = item->getRelativePosition().getWidth();
    item->setTextColor(m_textColor);
    m_items.push_back(item);

    const zu::video::SRecti& r = m_relativeRect;
    // Grows the list to the widest box plus 2 and down to the new box's bottom, in list
    // coordinates; it never narrows.
    setRelativePosition({r.left, r.top, std::max(r.right, r.left + width + 2),
                         r.top + item->getRelativePosition().bottom});
    return item;
}

IGUICheckBox* CGUIRadioList::getItem(int32_t index) const
{
    return index >= 0 && index < getItemCount() ? m_items[size_t(index)] : nullptr;
}

void CGUIRadioList::setSelection(int32_t index)
{
    // -1 chooses none; other indexes out of range change nothing.
    if (index < -1 || index >= getItemCount()) return;
    for (IGUICheckBox* item : m_items)
        item->setChecked(false);
    if (index >= 0) m_items[size_t(index)]->setChecked(true);
    m_selected = index;
}

bool CGUIRadioList::onEvent(const SEngineEvent& event)
{
    if (event.type == GuiEvent && event.gui.eventType == GuiCheckBoxToggled && event.gui.caller &&
        event.gui.caller->getParent() == this && event.gui.caller->getID() == -m_id)
    {
        // m_selected still names the box that was checked before this toggle.
        IGUICheckBox* selected = getItem(m_selected);
        // Clicking the selected item unchecked it: it stays the choice.
        if (selected && !selected->isChecked())
        {
            selected->setChecked(true);
            return true;
        }
        // Another box was checked: clear the old one, then take the checked index, the highest if
        // several are checked.
        if (selected) selected->setChecked(false);
        for (int32_t i = 0; i < getItemCount(); ++i)
            if (m_items[size_t(i)]->isChecked()) m_selected = i;
        // Sent only when the selection moved to another box.
        sendGUIEvent(GuiRadioChanged);
        return true;
    }
    return IGUIRadioList::onEvent(event);
}

} // namespace kelvo::gui
