// Keyboard and pad navigation on the recording driver: the order Tab and the
// arrows move the focus in, what the keys and a pad's buttons do to the
// focused widget, dialogs on a modal screen keeping the focus and closing
// with Escape or B, the frame drawn round the focus, the keys that go on to
// the game and the host whatever has the focus, and the GUI reset for a
// script that starts again.
#include "GuiTreeFixture.h"

#include "gui/CGUIEnvironment.h"
#include "gui/GUIKeys.h"
#include "gui/IGUIButton.h"
#include "gui/IGUICheckBox.h"
#include "gui/IGUIComboBox.h"
#include "gui/IGUIEditBox.h"
#include "gui/IGUIListBox.h"
#include "gui/IGUIModalScreen.h"
#include "gui/IGUIRadioList.h"
#include "gui/IGUIScrollBar.h"
#include "gui/IGUIWindow.h"

using namespace guitest;
using namespace zu::event;
using namespace kelvo::gui;
using zu::gui::IGUIElement;
using zu::video::SRecti;

namespace
{

class Navigation : public SkinnedGuiTree
{
  protected:
    // A tap of the key: pressed, then let go.
    bool tap(uint32_t key, bool shift = false)
    {
        const bool taken = pressKey(key, shift);
        releaseKey(key);
        return taken;
    }
    bool pad(int32_t button, bool released, int32_t joystick = 16)
    {
        return post(SEngineEvent::makeJoystick(released, joystick, button));
    }
    bool padTap(int32_t button, int32_t joystick = 16)
    {
        const bool taken = pad(button, false, joystick);
        pad(button, true, joystick);
        return taken;
    }
    // A window at (100, 100) 400 x 300 holding two rows of three buttons
    // (row 0 at y 40, row 1 at y 100, columns at x 20, 150, 280), made row by
    // row.
    zu::gui::IGUIWindow* makeGrid()
    {
        zu::gui::IGUIWindow* window = gui.addWindow({100, 100, 500, 400}, false, "Grid");
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 3; ++column)
            {
                const int32_t x = 20 + 130 * column, y = 40 + 60 * row;
                grid[row][column] = gui.addButton({x, y, x + 100, y + 30}, window, -1,
                                                  std::to_string(row * 3 + column).c_str());
            }
        return window;
    }
    // The GUI events the user receiver saw since the last call, hovering
    // left out.
    std::vector<int32_t> takeUser()
    {
        std::vector<int32_t> types;
        const std::vector<int32_t> all = userTypes();
        for (size_t i = m_taken; i < all.size(); ++i)
            if (all[i] != GuiHovered && all[i] != GuiLeft && all[i] != GuiButtonHovered &&
                all[i] != GuiButtonLeft)
                types.push_back(all[i]);
        m_taken = all.size();
        return types;
    }
    void recordUser() { m_taken = userTypes().size(); }
    // Everything the user receiver saw but hovering.
    std::vector<int32_t> answers()
    {
        m_taken = 0;
        return takeUser();
    }
    int clicksOf(const IGUIElement* element) const
    {
        int clicks = 0;
        for (const SLogged& e : log)
            if (e.caller == element && e.type == GuiClicked) ++clicks;
        return clicks;
    }
    zu::gui::IGUIButton* grid[2][3] = {};
    size_t m_taken = 0;
};

} // namespace

TEST_F(Navigation, TabFollowsTheTreeAndTheArrowsThePlaces)
{
    makeGrid();
    // Not stops: hidden and disabled buttons, the window's close button.
    grid[1][1]->setVisible(false);
    grid[1][2]->setEnabled(false);
    EXPECT_EQ(gui.getFocus(), nullptr);
    // The first Tab picks the first stop; Shift+Tab from nothing the last.
    EXPECT_TRUE(tap(KEY_TAB));
    EXPECT_EQ(gui.getFocus(), grid[0][0]);
    const IGUIElement* order[] = {grid[0][1], grid[0][2], grid[1][0], grid[0][0]};
    for (const IGUIElement* next : order)
    {
        EXPECT_TRUE(tap(KEY_TAB));
        EXPECT_EQ(gui.getFocus(), next);
    }
    EXPECT_TRUE(tap(KEY_TAB, true));
    EXPECT_EQ(gui.getFocus(), grid[1][0]) << "back round to the last";

    grid[1][1]->setVisible(true);
    const struct
    {
        const char* name;
        zu::gui::IGUIButton* from;
        uint32_t key;
        zu::gui::IGUIButton* to;
    } moves[] = {
        {"right", grid[0][0], KEY_RIGHT, grid[0][1]},
        {"down", grid[0][1], KEY_DOWN, grid[1][1]},
        {"left", grid[1][1], KEY_LEFT, grid[1][0]},
        {"up", grid[1][0], KEY_UP, grid[0][0]},
        // Nothing that way: the focus stays and the key is still taken.
        {"nothing above", grid[0][0], KEY_UP, grid[0][0]},
        {"nothing left", grid[1][0], KEY_LEFT, grid[1][0]},
        // The disabled button is skipped for the next one that way.
        {"past the disabled", grid[1][1], KEY_RIGHT, grid[0][2]},
        {"diagonal neighbour by the smaller offset", grid[0][2], KEY_DOWN, grid[1][1]},
    };
    for (const auto& m : moves)
    {
        SCOPED_TRACE(m.name);
        gui.setKeyboardFocus(m.from);
        EXPECT_TRUE(tap(m.key));
        EXPECT_EQ(gui.getFocus(), m.to);
    }
}

TEST_F(Navigation, EnterSpaceAndAClickTheFocusedButtonAndKeepTheFocus)
{
    makeGrid();
    gui.setKeyboardFocus(grid[0][1]);
    EXPECT_TRUE(tap(KEY_ENTER));
    EXPECT_TRUE(tap(KEY_SPACE));
    EXPECT_TRUE(padTap(0));
    EXPECT_EQ(clicksOf(grid[0][1]), 3);
    EXPECT_EQ(gui.getFocus(), grid[0][1]);
    // The d-pad moves as the arrows do: 8 up, 9 down, 10 left, 11 right.
    EXPECT_TRUE(padTap(11));
    EXPECT_EQ(gui.getFocus(), grid[0][2]);
    EXPECT_TRUE(padTap(9));
    EXPECT_EQ(gui.getFocus(), grid[1][2]);
    EXPECT_TRUE(padTap(10));
    EXPECT_TRUE(padTap(8));
    EXPECT_EQ(gui.getFocus(), grid[0][1]);
    // Joysticks that are no game pads (below 16) and other buttons are the
    // game's.
    EXPECT_FALSE(padTap(11, 0));
    EXPECT_FALSE(padTap(6));
    EXPECT_EQ(gui.getFocus(), grid[0][1]);
}

TEST_F(Navigation, WithNothingFocusedKeysStartOnlyOnAMenuOrDialog)
{
    // Buttons over the game, outside any window: the arrows, Enter and A
    // stay the game's.
    IGUIElement* hud = gui.addButton({10, 10, 90, 40}, nullptr, -1, "HUD");
    for (uint32_t key : {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN, KEY_TAB, KEY_ENTER, KEY_SPACE, KEY_ESCAPE})
        EXPECT_FALSE(tap(key)) << key;
    EXPECT_FALSE(padTap(9));
    EXPECT_FALSE(padTap(0));
    EXPECT_EQ(gui.getFocus(), nullptr);
    // A window with buttons: the first arrow picks its first button. Enter
    // and A with nothing chosen are still the game's.
    zu::gui::IGUIWindow* window = makeGrid();
    EXPECT_FALSE(tap(KEY_ENTER));
    EXPECT_FALSE(padTap(0));
    EXPECT_TRUE(tap(KEY_DOWN));
    EXPECT_EQ(gui.getFocus(), hud) << "the stops in tree order: the HUD button first";
    // Switched off, the keys are the game's again.
    gui.setKeyboardFocus(nullptr);
    m_env->setKeyboardNavigation(false);
    EXPECT_FALSE(tap(KEY_DOWN));
    EXPECT_FALSE(padTap(9));
    m_env->setKeyboardNavigation(true);
    // A focused button that is hidden no longer holds the keys.
    gui.setKeyboardFocus(grid[0][0]);
    window->setVisible(false);
    EXPECT_FALSE(tap(KEY_LEFT));
    EXPECT_EQ(gui.getFocus(), nullptr);
}

TEST_F(Navigation, AModalDialogKeepsTheFocusAndEscapeOrBClosesIt)
{
    makeGrid();
    for (bool byPad : {false, true})
    {
        SCOPED_TRACE(byPad ? "pad" : "keys");
        zu::gui::IGUIWindow* dialog = gui.addWindow({200, 200, 400, 350}, true, "Dialog");
        IGUIElement* yes = gui.addButton({10, 40, 90, 70}, dialog, -1, "Yes");
        IGUIElement* no = gui.addButton({100, 40, 180, 70}, dialog, -1, "No");
        // Only the dialog's buttons, the first one first, round and round.
        for (IGUIElement* expected : {yes, no, yes})
        {
            EXPECT_TRUE(tap(KEY_TAB));
            EXPECT_EQ(gui.getFocus(), expected);
        }
        EXPECT_TRUE(tap(KEY_DOWN)) << "the dialog keeps the arrows too";
        EXPECT_EQ(gui.getFocus(), yes);
        log.clear();
        EXPECT_TRUE(byPad ? padTap(1) : tap(KEY_ESCAPE));
        EXPECT_FALSE(dialog->isVisible()) << "closed as by its close button";
        EXPECT_EQ(answers(), std::vector<int32_t>{GuiHidden});
        // With the dialog gone (its screen goes with it) the grid is the
        // scope again, and Escape is the game's.
        EXPECT_FALSE(tap(KEY_ESCAPE));
        EXPECT_TRUE(tap(KEY_TAB));
        EXPECT_EQ(gui.getFocus(), grid[0][0]);
        dialog->getParent()->remove();
    }
}

TEST_F(Navigation, TheFocusIsFramedAfterAKeyNotAfterTheMouse)
{
    makeGrid();
    const uint32_t frame = skin()->getColor(kelvo::gui::CGUIEnvironment::FOCUS_COLOR);
    auto framed = [&]
    {
        drawFrame();
        std::vector<SRecti> edges;
        for (const SRectangleCall& call : m_driver->rectangles)
            if (call.color == frame) edges.push_back(call.rect);
        return edges;
    };
    tap(KEY_TAB);
    // Two pixels, three out from the button at (120, 140)-(220, 170).
    const std::vector<SRecti> edges = framed();
    ASSERT_EQ(edges.size(), 4u);
    EXPECT_EQ(edges[0], (SRecti{117, 137, 223, 139}));
    EXPECT_EQ(edges[1], (SRecti{117, 171, 223, 173}));
    EXPECT_TRUE(m_env->isFocusVisible());
    // A mouse press anywhere ends the frame; the next key brings it back.
    press(700, 500);
    release(700, 500);
    EXPECT_TRUE(framed().empty());
    gui.setFocus(grid[0][0]);
    EXPECT_TRUE(framed().empty()) << "a focus given by the mouse or code is not framed";
    tap(KEY_RIGHT);
    EXPECT_EQ(framed().size(), 4u);
}

TEST_F(Navigation, WidgetsUseTheKeysTheyUnderstandAndPassTheRest)
{
    zu::gui::IGUIWindow* window = gui.addWindow({0, 0, 600, 500}, false, "Widgets");
    auto* box = gui.addCheckBox(false, {10, 30, 200, 50}, window, 1, "Box");
    auto* bar = gui.addScrollBar(true, {10, 60, 210, 80}, window, 2);
    bar->setMax(3);
    auto* list = gui.addListBox({10, 90, 210, 190}, window, 3);
    for (const char* item : {"a", "b", "c"})
        list->addItem(item);
    list->setSelectable(true);
    list->setSelected(-1);
    auto* radio = gui.addRadioList({300, 30, 500, 100}, window, 4);
    radio->addRadioButton("One");
    radio->addRadioButton("Two");
    recordUser();

    // The check box toggles with Space, as a click.
    gui.setKeyboardFocus(box);
    EXPECT_TRUE(tap(KEY_SPACE));
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(takeUser(), std::vector<int32_t>{GuiCheckBoxToggled});

    // The bar moves along its axis until an end; past it the arrow moves the
    // focus; Up and Down are for the focus.
    gui.setKeyboardFocus(bar);
    for (int32_t expected : {1, 2, 3})
    {
        EXPECT_TRUE(tap(KEY_RIGHT));
        EXPECT_EQ(bar->getPos(), expected);
    }
    EXPECT_EQ(takeUser(),
              (std::vector<int32_t>{GuiScrollBarMoved, GuiScrollBarMoved, GuiScrollBarMoved}));
    EXPECT_TRUE(tap(KEY_RIGHT));
    EXPECT_EQ(gui.getFocus(), radio->getItem(1)) << "on to the right, to the choice level with it";
    gui.setKeyboardFocus(bar);
    EXPECT_TRUE(tap(KEY_LEFT));
    EXPECT_EQ(bar->getPos(), 2);
    takeUser();
    EXPECT_TRUE(tap(KEY_DOWN));
    EXPECT_EQ(gui.getFocus(), list);

    // The list moves its choice quietly with Up and Down and reports it with
    // Enter; from its first item Up moves the focus.
    EXPECT_TRUE(tap(KEY_DOWN));
    EXPECT_TRUE(tap(KEY_DOWN));
    EXPECT_EQ(list->getSelected(), 1);
    EXPECT_TRUE(takeUser().empty());
    EXPECT_TRUE(tap(KEY_ENTER));
    EXPECT_EQ(takeUser(), std::vector<int32_t>{GuiListBoxChanged});
    EXPECT_TRUE(tap(KEY_UP));
    EXPECT_TRUE(tap(KEY_UP));
    EXPECT_EQ(list->getSelected(), 0);
    EXPECT_EQ(gui.getFocus(), bar);

    // A radio choice is a stop of its own; Enter chooses it.
    gui.setKeyboardFocus(radio->getItem(1));
    EXPECT_TRUE(tap(KEY_ENTER));
    EXPECT_EQ(radio->getSelection(), 1);
    EXPECT_EQ(takeUser(), std::vector<int32_t>{GuiRadioChanged});
}

TEST_F(Navigation, AComboBoxOpensWithEnterAndItsListTakesTheKeys)
{
    zu::gui::IGUIWindow* window = gui.addWindow({0, 0, 400, 300}, false, "Combo");
    auto* combo = gui.addComboBox({10, 30, 210, 50}, window, 1);
    for (const char* item : {"Small", "Medium", "Large"})
        combo->addItem(item);
    IGUIElement* after = gui.addButton({10, 200, 110, 230}, window, 2, "After");
    recordUser();
    gui.setKeyboardFocus(combo);
    EXPECT_TRUE(tap(KEY_ENTER));
    zu::gui::IGUIListBox* open = combo->getDropDown();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(gui.getFocus(), open);
    // The open list keeps the arrows, even past its ends.
    EXPECT_TRUE(tap(KEY_UP));
    EXPECT_EQ(open->getSelected(), 0);
    EXPECT_TRUE(tap(KEY_DOWN));
    EXPECT_TRUE(tap(KEY_DOWN));
    EXPECT_TRUE(tap(KEY_DOWN));
    EXPECT_EQ(open->getSelected(), 2);
    EXPECT_TRUE(tap(KEY_ENTER));
    EXPECT_EQ(combo->getDropDown(), nullptr);
    EXPECT_EQ(combo->getSelected(), 2);
    EXPECT_EQ(takeUser(), std::vector<int32_t>{GuiComboBoxChanged});
    EXPECT_EQ(gui.getFocus(), combo) << "the keys go on from the box";
    // Escape closes the list and keeps the choice.
    EXPECT_TRUE(tap(KEY_SPACE));
    ASSERT_NE(combo->getDropDown(), nullptr);
    EXPECT_TRUE(tap(KEY_UP));
    EXPECT_TRUE(tap(KEY_ESCAPE));
    EXPECT_EQ(combo->getDropDown(), nullptr);
    EXPECT_EQ(combo->getSelected(), 2);
    EXPECT_TRUE(takeUser().empty());
    EXPECT_TRUE(tap(KEY_DOWN));
    EXPECT_EQ(gui.getFocus(), after);
}

TEST_F(Navigation, AMessageBoxAnswersTheButtonTheKeysChose)
{
    const struct
    {
        const char* name;
        std::vector<uint32_t> keys;
        int32_t answer;
    } cases[] = {
        {"Enter with nothing chosen", {KEY_ENTER}, GuiMessageBoxYes},
        {"Escape", {KEY_ESCAPE}, GuiMessageBoxCancel},
        {"on to No, then Enter", {KEY_TAB, KEY_TAB, KEY_ENTER}, GuiMessageBoxNo},
        {"on to Cancel by the arrows", {KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_SPACE}, GuiMessageBoxCancel},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        gui.addMessageBox("Quit", "Really quit?", true,
                          zu::gui::EMBF_YES | zu::gui::EMBF_NO | zu::gui::EMBF_CANCEL);
        log.clear();
        for (uint32_t key : c.keys)
            tap(key);
        EXPECT_EQ(answers(), std::vector<int32_t>{c.answer});
        EXPECT_TRUE(m_env->getChildren().empty()) << "the box and its screen went";
    }
}

TEST_F(Navigation, ControlCombinationsAndTheHostsKeysGoOnWhateverHasTheFocus)
{
    // An edit box in a dialog on a modal screen has the focus.
    zu::gui::IGUIWindow* dialog = gui.addWindow({100, 100, 400, 300}, true, "Name");
    zu::gui::IGUIEditBox* name = gui.addEditBox("Ann", {10, 40, 200, 60}, true, dialog, 1);
    name->grabFocus();
    // Ctrl+R (the restart), F11 (the screenshot) and the full-screen toggle
    // reach the host; typing stays the box's.
    EXPECT_FALSE(post(SEngineEvent::makeKey(0x52, KeyPressed, 0, false, true)));
    EXPECT_FALSE(post(SEngineEvent::makeKey(0x52, KeyReleased, 0, false, true)));
    EXPECT_FALSE(post(SEngineEvent::makeKey(0x7A, KeyPressed)));
    EXPECT_FALSE(post(SEngineEvent::makeKey(0x7A, KeyReleased)));
    EXPECT_FALSE(post(SEngineEvent::makeKey(0x0D, KeyFullscreenToggle)));
    EXPECT_TRUE(post(SEngineEvent::makeKey(0x42, KeyPressed)));
    typeText("x");
    EXPECT_EQ(name->getText().str(), "x") << "the whole text was selected";
    EXPECT_EQ(gui.getFocus(), name);
}

// A script that starts again (Ctrl+R) finds the GUI as new: no element, no
// focus left on a removed edit box taking the keys, the skin's package,
// colours, sizes and font back to the defaults, the navigation on.
TEST_F(Navigation, AResetGivesTheNextScriptANewGUI)
{
    const uint32_t text = skin()->getColor(8);
    const int32_t boxWidth = skin()->getSize(4);
    zu::gui::IGUIFont* builtIn = m_env->getBuiltInFont();
    useSkinPackage({{"TextButtonNormal", 60, 24}});
    skin()->setColor(8, 0xFF102030);
    skin()->setSize(4, 300);
    ASSERT_NE(skin()->getFont(), builtIn);
    zu::gui::IGUIWindow* window = gui.addWindow({0, 0, 300, 200}, false, "Name");
    zu::gui::IGUIEditBox* name = gui.addEditBox("Ann", {10, 30, 200, 50}, true, window, 1);
    name->grabFocus();
    m_env->setKeyboardNavigation(false);

    m_env->reset();
    EXPECT_TRUE(m_env->getChildren().empty());
    EXPECT_EQ(gui.getFocus(), nullptr);
    EXPECT_EQ(skin()->getSpritePackage(), nullptr);
    EXPECT_EQ(skin()->getColor(8), text);
    EXPECT_EQ(skin()->getSize(4), boxWidth);
    EXPECT_EQ(skin()->getSize(6), 80) << "the button size the package had set";
    EXPECT_EQ(skin()->getFont(), builtIn);
    EXPECT_TRUE(m_env->hasKeyboardNavigation());
    // Keys go to nobody now.
    EXPECT_FALSE(post(SEngineEvent::makeKey(0x41, KeyPressed)));
    EXPECT_FALSE(post(SEngineEvent::makeKey(0x41, KeyCharacter, 0x41)));
    drawFrame();
}
