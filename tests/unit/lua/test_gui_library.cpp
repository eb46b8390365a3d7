// The gui table over a real GUI environment on the recording driver: the ids
// of components, and components whose elements were destroyed behind the
// library's back (the environment cleared, a parent removed natively), whose
// tables must then do nothing and get no callbacks.
#include "gui/GuiTreeFixture.h"
#include "lua/LuaTestState.h"

#include "event/CEventSubscriberList.h"
#include "gui/IGUIDetachableFrame.h"
#include "gui/IGUIElement.h"
#include "gui/IGUIFileOpenDialog.h"
#include "gui/IGUIListBox.h"
#include "gui/IGUIPopupMenu.h"
#include "gui/IGUIWindow.h"
#include "lua/CGuiElementWrapper.h"
#include "lua/CLuaGuiLibrary.h"
#include "lua/CLuaWChar.h"

#include <gtest/gtest.h>

using zu::gui::IGUIElement;
using zu::video::SRecti;

namespace
{

class GuiLibrary : public guitest::GuiTree
{
  protected:
    GuiLibrary()
    {
        m_env->setUserEventReceiver(&m_list);
        zu::lua::CLuaWChar::install(lua.L);
        m_library = new zu::lua::CLuaGuiLibrary(m_env, lua.L);
        m_library->install(lua.L);
        lua.run("clicks = 0");
    }
    ~GuiLibrary() override
    {
        delete m_library;
        m_env->setUserEventReceiver(nullptr);
    }

    zu::event::CEventSubscriberList m_list;
    luatest::CState lua;
    zu::lua::CLuaGuiLibrary* m_library = nullptr;
};

TEST_F(GuiLibrary, ComponentsTakeIdsInCreationOrder)
{
    EXPECT_EQ(lua.run("return gui.isElementAt(400, 300)"), "false");
    EXPECT_EQ(lua.run("a = gui.createComponent('button') b = gui.createComponent('layout') "
                      "m = gui.createComponent('modal') return type(a), type(b), type(m)"),
              "table,table,table");
    for (int32_t id : {1001000, 1001001, 1001002})
    {
        zu::lua::CGuiElementWrapper* wrapper = m_library->findById(id);
        ASSERT_NE(wrapper, nullptr) << id;
        EXPECT_EQ(wrapper->getElement()->getID(), id);
    }
    // Ids are not reused after a removal.
    EXPECT_EQ(lua.run("gui.removeComponent(a) c = gui.createComponent('label') return 1"), "1");
    EXPECT_EQ(m_library->findById(1001000), nullptr);
    ASSERT_NE(m_library->findById(1001003), nullptr);
    EXPECT_EQ(lua.run("return gui.isElementAt(400, 300)"), "true"); // the modal screen
}

TEST_F(GuiLibrary, ClearedEnvironmentLeavesInertComponents)
{
    lua.run("b = gui.createComponent('button') b:setRelativePosition(10, 10, 100, 30) "
            "b.onClick = function() clicks = clicks + 1 end");
    click(50, 20);
    EXPECT_EQ(lua.run("return clicks"), "1");

    // Away from the button, so the hover lets go of it and the clear
    // destroys it.
    moveTo(700, 500);
    m_env->clear();
    EXPECT_EQ(m_library->findById(1001000)->getElement(), nullptr);
    // Every method of the kept table does nothing and returns nothing.
    EXPECT_EQ(lua.run("return select('#', b:isVisible()) + select('#', b:getText()) + select('#', b:isPressed())"), "0");
    EXPECT_EQ(lua.run("b:setText('x') b:remove() b:fakeButtonClick() return clicks"), "1");
    m_list.dispatchQueued();
    // A new button where the old one was gets the clicks; the old one none.
    lua.run("n = gui.createComponent('button') n:setRelativePosition(10, 10, 100, 30) "
            "n.onClick = function() clicks = clicks + 10 end");
    click(50, 20);
    EXPECT_EQ(lua.run("return clicks"), "11");
    // The inert component can still be removed by the script, once.
    EXPECT_EQ(lua.run("return gui.removeComponent(b), gui.removeComponent(b)"), "1,0");
}

TEST_F(GuiLibrary, ParentRemovedNativelyLeavesInertChildren)
{
    lua.run("w = gui.createComponent('window', nil, 'w') w:setRelativePosition(0, 0, 300, 200) "
            "b = gui.createComponent('button', w) b:setRelativePosition(20, 40, 80, 20) "
            "b.onClick = function() clicks = clicks + 1 end");
    m_library->findById(1001000)->getElement()->remove();
    EXPECT_EQ(m_library->findById(1001001)->getElement(), nullptr);
    click(50, 50);
    EXPECT_EQ(lua.run("return clicks, select('#', b:getAbsolutePosition())"), "0,0");
    // Both wrappers go, without touching the destroyed elements.
    EXPECT_EQ(lua.run("return gui.removeComponent('w') + gui.removeComponent(b)"), "2");
    EXPECT_EQ(m_library->getComponentCount(), 0u);
}

TEST_F(GuiLibrary, RemovalInsideACallbackWaitsForItsEnd)
{
    // The callback removes its own component and then still uses the table
    // and the component's name; the wrapper is deleted after it returns.
    lua.run("b = gui.createComponent('button', nil, 'b') b:setRelativePosition(10, 10, 100, 30) "
            "b.onClick = function(self) "
            "  n = gui.removeComponent(self) "
            "  again = gui.removeComponent('b') "
            "  results = select('#', self:isVisible()) "
            "end");
    click(50, 20);
    EXPECT_EQ(lua.run("return n, again, results"), "1,0,0");
    EXPECT_EQ(m_library->getComponentCount(), 0u);
    EXPECT_EQ(lua.run("return rawget(b, 0)"), "nil");
}

TEST_F(GuiLibrary, QueuedRemovalsNameTheComponent)
{
    lua.run("a = gui.createComponent('button') a:remove() a:remove() "
            "w = gui.createComponent('window') gui.createComponent('label', w) w:remove() "
            "gui.removeComponent(w)");
    EXPECT_EQ(m_library->getComponentCount(), 1u);
    m_list.dispatchQueued();
    EXPECT_EQ(m_library->getComponentCount(), 0u);

    // A request left from a library that is gone means nothing to the next.
    lua.run("x = gui.createComponent('button') x:remove()");
    delete m_library;
    m_library = new zu::lua::CLuaGuiLibrary(m_env, lua.L);
    m_library->install(lua.L);
    lua.run("y = gui.createComponent('button')");
    ASSERT_NE(m_library->findById(1001000), nullptr);
    m_list.dispatchQueued();
    EXPECT_NE(m_library->findById(1001000), nullptr);
    EXPECT_EQ(lua.run("return select('#', x:isVisible()), y:isVisible()"), "0,true");
}

// The script's own draw reports remove components, as a game's onDraw may:
// the label that removes itself before and after its children, and a child
// whose onDraw removes its window. The frame goes on (the address sanitizer
// watches what the drawing reads), the wrappers go, and the next frames
// draw what is left.
TEST_F(GuiLibrary, OnDrawMayRemoveItsComponentOrItsWindow)
{
    lua.run("removed = {} draws = 0 "
            "for mode = 1, 2 do "
            "  local l = gui.createComponent('label', nil, 'self' .. mode) "
            "  l:setRelativePosition(10, 10 + mode * 30, 100, 20) l:setReportOnDraw(mode) "
            "  function l:onDraw() removed[#removed + 1] = gui.removeComponent(self) end "
            "end "
            "w = gui.createComponent('window', nil, 'w') w:setRelativePosition(300, 40, 200, 100) "
            "for i = 1, 2 do "
            "  local c = gui.createComponent('label', w) c:setRelativePosition(5, 20 * i, 50, 20) "
            "  c:setReportOnDraw(i) "
            "  function c:onDraw() removed[#removed + 1] = gui.removeComponent('w') end "
            "end "
            "stays = gui.createComponent('label') stays:setReportOnDraw(2) "
            "function stays:onDraw() draws = draws + 1 end");
    EXPECT_EQ(m_library->getComponentCount(), 6u);
    for (int frame = 0; frame < 3; ++frame)
        drawFrame();
    // Each removed once: the labels alone, the window with its two children;
    // the second child never drew.
    EXPECT_EQ(lua.run("return table.concat(removed, ' '), draws"), "1 1 3,3");
    EXPECT_EQ(m_library->getComponentCount(), 1u);
    EXPECT_EQ(lua.run("return select('#', w:isVisible())"), "0");
}

// A detachable frame's menu calls onPopupClicked with the option's id and
// text, then onPopupClosed; the lock entry is the frame's own business.
TEST_F(GuiLibrary, AFramesMenuCallsOnPopupClickedWithTheOptionThenOnPopupClosed)
{
    lua.run(
        "seen = {} "
        "f = gui.createComponent('dframe') f:setRelativePosition(100, 100, 300, 200) "
        "f:setFadeable(false) f:setLockable(true) f:setLocked(false) "
        "f:addMenuOption(WChar('Clear the log'), 7) f:addMenuOption('Save', 9) "
        "function f:onPopupClicked(id, text) seen[#seen + 1] = id .. ' ' .. text:toString() end "
        "function f:onPopupClosed() seen[#seen + 1] = 'closed' end");
    auto* frame =
        dynamic_cast<zu::gui::IGUIDetachableFrame*>(m_library->findById(1001000)->getElement());
    ASSERT_NE(frame, nullptr);
    // Open the menu, then the entries: the title, the lock, the options.
    auto choose = [&](int entry)
    {
        const SRecti& button = frame->getMenuButton()->getAbsolutePosition();
        click((button.left + button.right) / 2, (button.top + button.bottom) / 2);
        auto* popup = dynamic_cast<zu::gui::IGUIPopupMenu*>(frame->getMenu());
        ASSERT_NE(popup, nullptr);
        const SRecti& r = (*std::next(popup->getItemFrame()->getChildren().begin(), entry))
                              ->getAbsolutePosition();
        moveTo(r.left + 2, r.top + 2);
        click(r.left + 2, r.top + 2);
    };
    choose(3);
    choose(1);
    EXPECT_TRUE(frame->isLocked());
    choose(2);
    EXPECT_EQ(lua.run("return table.concat(seen, ', ')"),
              "9 Save, closed, closed, 7 Clear the log, closed");
}

// gui.setFont with a file that cannot be loaded keeps the font there was,
// says so in one line and gives false.
TEST_F(GuiLibrary, AFontThatCannotBeLoadedKeepsTheOldOne)
{
    zu::gui::IGUIFont* before = skin()->getFont();
    lua.run("printed = {} print = function(line) printed[#printed + 1] = line end");
    EXPECT_EQ(lua.run("return gui.setFont('missing.fnt')"), "false");
    EXPECT_EQ(skin()->getFont(), before);
    EXPECT_EQ(lua.run("return #printed, printed[1]"),
              "1,gui.setFont: cannot load the font \"missing.fnt\"; the font stays as it was");
}

// A message box from the script: its buttons from words or flags, its answer
// from a click, Enter or Escape reaching onConfirm, onNo or onCancel, and its
// component going with it once answered.
TEST_F(GuiLibrary, AMessageBoxFromTheScriptAnswersThroughItsCallbacks)
{
    const struct
    {
        const char* buttons;
        uint32_t key;
        const char* answer;
    } cases[] = {
        {"'ok'", 13, "confirm"}, {"nil", 27, "none"},      {"'Yes No'", 13, "confirm"},
        {"'yes, no'", 27, "no"}, {"12 + 2", 27, "cancel"}, {"'ok cancel'", 27, "cancel"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.buttons);
        lua.run(std::string("answer = 'none' box = gui.showMessageBox(WChar('Quit'), "
                            "'Really quit?', ") +
                c.buttons +
                ") function box:onConfirm() answer = 'confirm' end "
                "function box:onNo() answer = 'no' end "
                "function box:onCancel() answer = 'cancel' end");
        ASSERT_EQ(m_library->getComponentCount(), 1u);
        EXPECT_EQ(lua.run("return gui.isElementAt(5, 5)"), "true") << "modal: a shade over all";
        pressKey(c.key);
        post(zu::event::SEngineEvent::makeKey(c.key, zu::event::KeyReleased));
        EXPECT_EQ(lua.run("return answer"), c.answer);
        m_list.dispatchQueued();
        if (std::string(c.answer) != "none")
        {
            EXPECT_EQ(m_library->getComponentCount(), 0u);
            EXPECT_EQ(lua.run("return gui.isElementAt(5, 5)"), "false");
        }
        else
        {
            // An OK box has no answer for Escape; its OK button has the focus.
            EXPECT_EQ(lua.run("return gui.getFocus() ~= nil"), "true");
            pressKey(13);
            post(zu::event::SEngineEvent::makeKey(13, zu::event::KeyReleased));
            EXPECT_EQ(lua.run("return answer"), "confirm");
            m_list.dispatchQueued();
            EXPECT_EQ(m_library->getComponentCount(), 0u);
        }
    }
    // Not modal, answered by a click on its button.
    lua.run("answer = 'none' box = gui.showMessageBox('Note', 'Saved.', 'ok', false, 'note') "
            "function box:onConfirm() answer = 'confirm' end");
    EXPECT_EQ(lua.run("return gui.isElementAt(5, 5)"), "false");
    IGUIElement* note = m_library->findByName("note")->getElement();
    ASSERT_NE(note, nullptr);
    const IGUIElement* ok = nullptr;
    for (const IGUIElement* e : note->getChildren())
        for (const IGUIElement* b : e->getChildren())
            if (b->getText() == "OK") ok = b;
    ASSERT_NE(ok, nullptr);
    const SRecti& r = ok->getAbsolutePosition();
    click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    EXPECT_EQ(lua.run("return answer"), "confirm");
    // Bad arguments give nothing and make nothing.
    EXPECT_EQ(
        lua.run("return select('#', gui.showMessageBox()), select('#', gui.showMessageBox(1, {}))"),
        "0,0");
}

// A file dialog from the script lists a folder; the chosen file reaches
// onFileSelect as a path ReadFile opens; Cancel reaches onCancel.
TEST_F(GuiLibrary, AFileDialogFromTheScriptReportsTheChosenPath)
{
    const std::string folder = iotest::makeScratchFolder("dialog");
    iotest::writeDiskFile(folder + "/save1.dat", "one");
    lua.run("picked = nil cancelled = false "
            "d = gui.openFileDialog(WChar('Load'), '" +
            folder +
            "') "
            "function d:onFileSelect(path) picked = path end "
            "function d:onCancel() cancelled = true end");
    auto* dialog =
        dynamic_cast<zu::gui::IGUIFileOpenDialog*>(m_library->findById(1001000)->getElement());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getFolder(), folder);
    // The file list is the second list box; its first item twice chooses it.
    std::vector<zu::gui::IGUIListBox*> lists;
    for (IGUIElement* e : dialog->getWindow()->getChildren())
        if (auto* list = dynamic_cast<zu::gui::IGUIListBox*>(e)) lists.push_back(list);
    ASSERT_EQ(lists.size(), 2u);
    ASSERT_EQ(lists[1]->getItemCount(), 1);
    const SRecti& item = lists[1]->getListItem(0)->getAbsolutePosition();
    click(item.left + 4, item.top + 4);
    click(item.left + 4, item.top + 4);
    EXPECT_EQ(lua.run("return picked"), folder + "/save1.dat");
    m_list.dispatchQueued();
    EXPECT_EQ(m_library->getComponentCount(), 0u);

    lua.run("d = gui.openFileDialog('Load', '" + folder +
            "', true, 'second') "
            "function d:onCancel() cancelled = true end");
    pressKey(27);
    EXPECT_EQ(lua.run("return cancelled"), "true");
    m_list.dispatchQueued();
    EXPECT_EQ(m_library->getComponentCount(), 0u);
}

// The focus from the script: setFocus on the kinds that take it (a radio
// list gives it to its chosen item), getFocus names the component, and the
// navigation moves it until the script switches it off.
TEST_F(GuiLibrary, TheScriptGivesAndReadsTheKeyboardFocus)
{
    lua.run("w = gui.createComponent('window') w:setRelativePosition(0, 0, 400, 300) "
            "a = gui.createComponent('button', w, 'a') a:setRelativePosition(10, 30, 100, 30) "
            "b = gui.createComponent('button', w, 'b') b:setRelativePosition(10, 80, 100, 30) "
            "r = gui.createComponent('radiolist', w, 'r') r:setRelativePosition(200, 30, 100, 60) "
            "r:addRadioButton('One') r:addRadioButton('Two') r:setSelection(1) "
            "l = gui.createComponent('label', w) "
            "function focusName() local f = gui.getFocus() return f and f == a and 'a' "
            "  or f == b and 'b' or f == r and 'r' or tostring(f) end");
    EXPECT_EQ(lua.run("return focusName()"), "nil");
    EXPECT_EQ(lua.run("b:setFocus() return focusName()"), "b");
    EXPECT_EQ(lua.run("r:setFocus() return focusName()"), "r");
    EXPECT_EQ(gui.getFocus(), m_library->findByName("r")->getElement()->getChildren().back());
    EXPECT_EQ(lua.run("l:setFocus() return focusName()"), "r") << "a label takes no focus";
    lua.run("a:setFocus()");
    pressKey(40); // Down
    EXPECT_EQ(lua.run("return focusName()"), "b");
    lua.run("gui.setKeyboardNavigation(false)");
    EXPECT_FALSE(pressKey(38));
    EXPECT_EQ(lua.run("return focusName()"), "b");
}

} // namespace
