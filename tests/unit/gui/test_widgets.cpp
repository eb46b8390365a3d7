// The basic widgets on the recording driver: check boxes, radio lists,
// click areas and text buttons driven by posted input, and what buttons,
// check boxes, images and the shared frames draw, in skin colours and from
// a skin package.
#include "GuiTreeFixture.h"

#include "gui/CGUICheckBox.h"
#include "gui/GUIFrames.h"
#include "gui/IGUICheckBox.h"
#include "gui/IGUIImage.h"
#include "gui/IGUILayout.h"
#include "gui/IGUIRadioList.h"
#include "gui/IGUITextButton.h"
#include "video/ISpritePackage.h"

using namespace guitest;
using namespace zu::event;
using zu::gui::IGUIElement;
using zu::video::SRecti;

namespace
{

using Widgets = SkinnedGuiTree;

} // namespace

TEST_F(Widgets, ACheckBoxTogglesOnAClickOnIt)
{
    // A releaseX of 30 lies inside the box's 10 to 200 span and 400 lies outside it; the press is
    // always at (30, 20), inside.
    const struct
    {
        const char* name;
        bool enabled;
        int32_t releaseX;
        bool checked;
        std::vector<int32_t> events;
    } cases[] = {
        {"clicked", true, 30, true, {GuiCheckBoxToggled}},
        {"released outside", true, 400, false, {}},
        {"disabled", false, 30, false, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        zu::gui::IGUICheckBox* box = gui.addCheckBox(false, {10, 10, 200, 30}, nullptr, 5, "Sound");
        box->setEnabled(c.enabled);
        // Clearing after the box is added means only events from this press and release are
        // counted.
        log.clear();
        press(30, 20);
        release(c.releaseX, 20);
        EXPECT_EQ(box->isChecked(), c.checked);
        std::vector<int32_t> toggles;
        // Only toggle events are kept, because hover and press events can also reach the log
        // during the click.
        for (int32_t type : userTypes())
            if (type == GuiCheckBoxToggled) toggles.push_back(type);
        EXPECT_EQ(toggles, c.events);
        // Each case makes its own box at the same spot, so the old one goes before the next press.
        box->remove();
    }
}

// Created checked and with no parent, the box takes the press and the release itself, stays
// checked, and logs nothing, since no parent is there to hear a toggle.
TEST_F(Widgets, ACheckBoxWithoutAParentKeepsItsStateAndLetsTheReleaseBubble)
{
    // Made with new rather than by the factory, so the test holds the only reference and must drop
    // it at the end.
    auto* box = new kelvo::gui::CGUICheckBox(m_env, nullptr, 5, {10, 10, 200, 30}, true, "Sound");
    EXPECT_TRUE(box->onEvent(SEngineEvent::makeMouse(LeftDown, 20, 20)));
    EXPECT_TRUE(box->isPressed());
    // Bubbling ends at an element without a parent, which consumes it.
    EXPECT_TRUE(box->onEvent(SEngineEvent::makeMouse(LeftUp, 20, 20)));
    EXPECT_TRUE(box->isChecked());
    EXPECT_FALSE(box->isPressed());
    EXPECT_TRUE(log.empty());
    // Releases the reference new gave; with no parent nothing else holds one.
    box->drop();
}

TEST_F(Widgets, ACheckBoxIsHighlightedWhileHovered)
{
    auto* box = static_cast<kelvo::gui::CGUICheckBox*>(
        gui.addCheckBox(false, {10, 10, 200, 30}, nullptr, 5, "Sound"));
    // (30, 20) lies inside the box, so the move both highlights it and logs a GuiHovered event.
    moveTo(30, 20);
    EXPECT_TRUE(box->isHighlighted());
    // The hover event goes on to the script.
    EXPECT_EQ(userTypes(), std::vector<int32_t>{GuiHovered});
    // A point far outside the box's rectangle clears the highlight again.
    moveTo(400, 300);
    EXPECT_FALSE(box->isHighlighted());
}

TEST_F(Widgets, RadioItemsCarryTheNegativeListIdAndOneStaysChosen)
{
    // The list's id is 1001005 and every item it makes carries the negation, -1001005.
    zu::gui::IGUIRadioList* list = gui.addRadioList({50, 50, 60, 60}, nullptr, 1001005);
    const char* const captions[] = {"Easy", "Normal", "Hard"};
    for (const char* caption : captions)
        ASSERT_NE(list->addRadioButton(caption), nullptr);
    ASSERT_EQ(list->getItemCount(), 3);
    // Rows: skin size 8 high plus size 9, size 9 apart; each wide enough for
    // its box and caption.
    const int32_t rowHeight = skin()->getSize(8), spacing = skin()->getSize(9);
    // Width is the row height (the square box) plus six pixels a caption character plus TEXT_GAP,
    // but never less than the item before, so a running maximum is compared.
    int32_t widest = 0;
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        zu::gui::IGUICheckBox* item = list->getItem(i);
        EXPECT_EQ(item->getID(), -1001005);
        EXPECT_EQ(item->isChecked(), i == 0);
        const SRecti& r = item->getRelativePosition();
        EXPECT_EQ(r.left, 1);
        EXPECT_EQ(r.top, i * (rowHeight + 2 * spacing));
        EXPECT_EQ(r.getHeight(), rowHeight + spacing);
        // An item starts as wide as the one before it.
        widest = std::max(widest, r.getHeight() + CHAR * int32_t(strlen(captions[i])) +
                                      kelvo::gui::CGUICheckBox::TEXT_GAP);
        EXPECT_EQ(r.getWidth(), widest);
    }
    // The list grows to hold its last item: its own top of 50 plus that item's bottom.
    EXPECT_EQ(list->getRelativePosition().bottom,
              50 + list->getItem(2)->getRelativePosition().bottom);
    EXPECT_EQ(list->getSelection(), 0);

    // Five pixels into an item's absolute rectangle, so the click lands on that item and no other.
    auto clickItem = [&](int32_t index)
    {
        const SRecti& r = list->getItem(index)->getAbsolutePosition();
        click(r.left + 5, r.top + 5);
    };
    // Counts GuiRadioChanged among the user events logged since the last clear.
    auto changes = [&]
    {
        const std::vector<int32_t> types = userTypes();
        return std::count(types.begin(), types.end(), GuiRadioChanged);
    };
    // Moving the choice from item 0 to item 2 unchecks 0, checks 2 and reports one change.
    clickItem(2);
    EXPECT_EQ(changes(), 1);
    EXPECT_EQ(list->getSelection(), 2);
    EXPECT_FALSE(list->getItem(0)->isChecked());
    EXPECT_TRUE(list->getItem(2)->isChecked());
    // Clicking the chosen item leaves it chosen and tells nobody.
    log.clear();
    // A second click on the chosen item changes nothing and reports nothing.
    clickItem(2);
    EXPECT_EQ(changes(), 0);
    EXPECT_TRUE(list->getItem(2)->isChecked());
    EXPECT_EQ(list->getSelection(), 2);

    // There are only three items, so index 7 is ignored and the choice stays at 2.
    list->setSelection(7);
    EXPECT_EQ(list->getSelection(), 2);
    list->setSelection(1);
    EXPECT_EQ(list->getSelection(), 1);
    EXPECT_TRUE(list->getItem(1)->isChecked());
    EXPECT_FALSE(list->getItem(2)->isChecked());
    // An index past the last item yields nullptr.
    EXPECT_EQ(list->getItem(3), nullptr);

    // -1 chooses none; a click then chooses again, and tells.
    list->setSelection(-1);
    EXPECT_EQ(list->getSelection(), -1);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_FALSE(list->getItem(i)->isChecked()) << i;
    // Only -1 means no choice; -2 is ignored and the selection stays -1.
    list->setSelection(-2);
    EXPECT_EQ(list->getSelection(), -1);
    log.clear();
    // With nothing chosen, a click chooses item 0 and counts as a change.
    clickItem(0);
    EXPECT_EQ(changes(), 1);
    EXPECT_EQ(list->getSelection(), 0);
    EXPECT_TRUE(list->getItem(0)->isChecked());
}

// Each of the six mouse-button actions over the area becomes its own user event with the area as
// caller.
TEST_F(Widgets, AClickAreaReportsEveryButton)
{
    zu::gui::IGUILayout* area = gui.addClickArea({0, 0, 100, 100}, nullptr, 9);
    const struct
    {
        MouseAction action;
        GUIEventType report;
    } cases[] = {
        {LeftDown, GuiLeftPressed}, {RightDown, GuiRightPressed}, {MiddleDown, GuiMiddlePressed},
        {LeftUp, GuiLeftReleased},  {RightUp, GuiRightReleased},  {MiddleUp, GuiMiddleReleased},
    };
    // The pointer is put over the area first; whatever this move logs is cleared inside the loop.
    moveTo(50, 50);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.action);
        log.clear();
        // Every button action over the area is consumed, and the log then holds exactly one user
        // event for it.
        EXPECT_TRUE(post(SEngineEvent::makeMouse(c.action, 50, 50, 1)));
        EXPECT_EQ(log, (EventLog{{"user", area, c.report}}));
    }
    log.clear();
    // A plain move is neither consumed nor reported; the area reports button actions only.
    EXPECT_FALSE(moveTo(60, 60));
    EXPECT_TRUE(log.empty());
    // Without a parent nobody hears of it, and the event is not consumed.
    area->grab();
    area->remove();
    // With no parent to report to, the event goes unheard and onEvent returns false.
    EXPECT_FALSE(area->onEvent(SEngineEvent::makeMouse(LeftDown, 50, 50, 1)));
    area->drop();
}

TEST_F(Widgets, ATextButtonClicksOnAnyReleaseOverIt)
{
    // The button is sized from its caption: five characters wide and one line high.
    zu::gui::IGUITextButton* button =
        gui.addTextButton("Start", "", "", nullptr, 0xFF102030, nullptr, 3);
    // Sized to its caption in the skin font.
    EXPECT_EQ(button->getRelativePosition().getWidth(), 5 * CHAR);
    EXPECT_EQ(button->getRelativePosition().getHeight(), LINE);
    // A press is not the text button's (the GUI keeps it from the game).
    press(10, 5);
    release(10, 5);
    release(10, 5, RightUp);
    gui.setFocus(button);
    EXPECT_TRUE(post(SEngineEvent::makeKey(32, KeyPressed)));
    EXPECT_TRUE(post(SEngineEvent::makeKey(32, KeyReleased)));
    // Focus stays on the button after the key events.
    EXPECT_EQ(gui.getFocus(), button) << "the keys go on from it";
    button->setEnabled(false);
    release(10, 5);
    std::vector<int32_t> clicks;
    // Only the button's own click events are collected; the log holds others as well.
    for (const SLogged& e : log)
        if (e.caller == button && (e.type == GuiClicked || e.type == GuiRightClicked))
            clicks.push_back(e.type);
    EXPECT_EQ(clicks, (std::vector<int32_t>{GuiClicked, GuiRightClicked, GuiClicked}));
}

TEST_F(Widgets, AButtonDrawsARaisedFrameAndASunkenOneWhilePressed)
{
    IGUIElement* button = gui.addButton({10, 20, 90, 50}, nullptr, 1, "Go");
    // Both frames use skin colours 0, 3, 1 and 2; raised ends the inner face at 88, 48, while
    // sunken swaps 0 and 3 and shifts the face to start at 12, 22.
    const std::vector<SFill> raised = {
        {0, {10, 20, 90, 50}}, {3, {10, 20, 89, 49}}, {1, {11, 21, 89, 49}}, {2, {11, 21, 88, 48}}};
    const std::vector<SFill> sunken = {
        {3, {10, 20, 90, 50}}, {0, {10, 20, 89, 49}}, {1, {11, 21, 89, 49}}, {2, {12, 22, 89, 49}}};
    // "Go" is 10 high in a 30-high button, so its top is 20 + 10 = 30, one lower while pressed;
    // colour 8 is the normal caption and 9 the disabled one.
    const struct
    {
        const char* name;
        std::function<void()> make;
        std::vector<SFill> frame;
        int32_t captionTop;
        int32_t captionColor;
    } cases[] = {
        // "Go" is 12 x 10, centred in 80 x 30.
        {"normal", [] {}, raised, 30, 8},
        {"pressed", [&] { press(20, 30); }, sunken, 31, 8},
        {"disabled", [&] { button->setEnabled(false); }, raised, 30, 9},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case's setup runs on the same button and is not undone before the next case.
        c.make();
        drawFrame();
        // fills turns the recorded rectangles into skin colour indexes and positions.
        EXPECT_EQ(fills(m_driver->rectangles, skin()), c.frame);
        for (const SRectangleCall& call : m_driver->rectangles)
        {
            // Every rectangle is clipped to the button, whose right edge is 90.
            EXPECT_TRUE(call.clipped);
            EXPECT_EQ(call.clip.right, 90);
        }
        // Two glyph calls for "Go"; the first sits at 10 + (80 - 12) / 2 = 44.
        ASSERT_EQ(m_driver->calls.size(), 2u);
        EXPECT_EQ(m_driver->calls[0].x, 10 + (80 - 12) / 2);
        EXPECT_EQ(m_driver->calls[0].y, c.captionTop);
        EXPECT_EQ(m_driver->calls[0].color, skin()->getColor(c.captionColor));
    }
}

TEST_F(Widgets, TheSharedFieldFrame)
{
    // The field frame is a colour-3 fill, one-pixel colour-1 lines on the top and left, and
    // colour-3 lines on the right and bottom.
    kelvo::gui::drawFieldFrame(m_driver, skin(), {0, 0, 50, 20}, nullptr);
    EXPECT_EQ(fills(m_driver->rectangles, skin()), (std::vector<SFill>{{3, {0, 0, 50, 20}},
                                                                       {1, {0, 0, 50, 1}},
                                                                       {1, {0, 0, 1, 20}},
                                                                       {3, {49, 0, 50, 20}},
                                                                       {3, {0, 19, 50, 20}}}));
}

TEST_F(Widgets, WithASkinPackageButtonsTakeTheirImagesAndCloseButtonsLoseTheirCaption)
{
    zu::video::ISpritePackage* package = useSkinPackage({{"TextButtonNormal", 60, 24},
                                                         {"TextButtonHighlighted", 60, 24},
                                                         {"TextButtonPressed", 60, 24},
                                                         {"TextButtonDisabled", 60, 24},
                                                         {"CloseBtnNormal", 16, 16},
                                                         {"CloseBtnHighlighted", 16, 16},
                                                         {"CloseBtnPressed", 16, 16},
                                                         {"CloseBtnDisabled", 16, 16}});
    ASSERT_NE(package, nullptr);
    // Skin sizes 6 and 7 take the 60 x 24 size of the text-button images.
    EXPECT_EQ(skin()->getSize(6), 60);
    EXPECT_EQ(skin()->getSize(7), 24);
    // Asked for 190 x 190, the button takes the image's 60 x 24 instead.
    IGUIElement* plain = gui.addButton({10, 10, 200, 200}, nullptr, 1, "OK");
    // Caption code 3 marks a close button: it takes the 16-wide close images and its caption is
    // cleared.
    IGUIElement* close = gui.addButton({300, 10, 400, 30}, nullptr, 2, "\x03");
    EXPECT_EQ(plain->getRelativePosition().getWidth(), 60);
    EXPECT_EQ(plain->getRelativePosition().getHeight(), 24);
    EXPECT_EQ(close->getRelativePosition().getWidth(), 16);
    EXPECT_TRUE(close->getText().empty());
    EXPECT_EQ(plain->getText(), "OK");

    drawFrame();
    EXPECT_TRUE(m_driver->rectangles.empty()) << "images instead of frames";
    // The OK image, its caption (2 glyphs) and the close image.
    ASSERT_EQ(m_driver->calls.size(), 4u);
    EXPECT_EQ(m_driver->calls[0].x, 10);
    EXPECT_EQ(m_driver->calls[0].source.getWidth(), 60);
    EXPECT_EQ(m_driver->calls[3].source.getWidth(), 16);

    // A new size holds, and the image is stretched over it: pieces cut from
    // it (not squeezed by a clip), the corners as they are, the middle
    // repeated, nothing drawn outside the button and every pixel once.
    plain->setRelativePosition({10, 10, 110, 40});
    // After resizing to 100 x 30 the button keeps that size rather than snapping back to the
    // image's.
    drawFrame();
    EXPECT_EQ(plain->getRelativePosition(), (SRecti{10, 10, 110, 40}));
    zu::video::ITexture* page = nullptr;
    const SRecti normal = sourceOf(package, "TextButtonNormal", &page);
    int pieces = 0;
    int64_t covered = 0;
    bool topLeft = false, bottomRight = false;
    for (const SImageCall& call : m_driver->calls)
    {
        // Only calls whose source lies inside the normal image on its page count as pieces of it.
        if (call.texture != page || call.source.left < normal.left ||
            call.source.right > normal.right || call.source.top < normal.top ||
            call.source.bottom > normal.bottom)
            continue;
        ++pieces;
        EXPECT_FALSE(call.clipped);
        const SRecti at = {call.x, call.y, call.x + call.source.getWidth(),
                           call.y + call.source.getHeight()};
        EXPECT_GE(at.left, 10);
        EXPECT_GE(at.top, 10);
        EXPECT_LE(at.right, 110);
        EXPECT_LE(at.bottom, 40);
        // The pieces' areas must add up to exactly the button's 100 x 30 = 3000 pixels.
        covered += int64_t(at.getWidth()) * at.getHeight();
        topLeft = topLeft || (at.left == 10 && at.top == 10 && call.source.left == normal.left &&
                              call.source.top == normal.top);
        bottomRight = bottomRight ||
                      (at.right == 110 && at.bottom == 40 && call.source.right == normal.right &&
                       call.source.bottom == normal.bottom);
    }
    // More than four pieces means the corners plus repeated middle pieces.
    EXPECT_GT(pieces, 4);
    EXPECT_EQ(covered, 100 * 30);
    EXPECT_TRUE(topLeft && bottomRight) << "the corners as they are";

    // Without a package the code-3 caption stays: the built-in font's close mark.
    skin()->setSpritePackage(nullptr);
    // With the package gone, the "\x03" caption stays, to be drawn by the built-in font.
    EXPECT_EQ(gui.addButton({0, 0, 16, 16}, nullptr, 3, "\x03")->getText(), "\x03");
}

TEST_F(Widgets, ACheckBoxWithoutImagesDrawsItsBoxAndCheckMark)
{
    zu::gui::IGUICheckBox* box = gui.addCheckBox(true, {10, 10, 200, 30}, nullptr, 5, "Sound");
    // Skin size 3 is 18, so the box runs from 11 to 29, centred in the 20 pixels of height.
    drawFrame();
    // Skin size 3 (18) square, centred in the 20 pixels of height.
    const SRecti r = {10, 11, 28, 29};
    // The square inside is colour 4, so the light check mark reads on it.
    EXPECT_EQ(fills(m_driver->rectangles, skin()), (std::vector<SFill>{{3, r},
                                                                       {1, {10, 11, 27, 28}},
                                                                       {4, {11, 12, 27, 28}},
                                                                       {0, {11, 12, 26, 27}},
                                                                       {4, {12, 13, 26, 27}}}));
    // The check mark in the built-in font, then "Sound" after the box and a gap.
    ASSERT_FALSE(m_driver->calls.empty());
    // The first draw is the check mark from the built-in font's texture, in text colour 8.
    const SImageCall& mark = m_driver->calls.front();
    EXPECT_EQ(mark.texture,
              static_cast<kelvo::gui::CGUIFont*>(m_env->getBuiltInFont())->getTexture());
    EXPECT_EQ(mark.color, skin()->getColor(8));
    const SImageCall& text = m_driver->calls[1];
    // The caption starts after the 18-pixel box and TEXT_GAP.
    EXPECT_EQ(text.x, 10 + 18 + kelvo::gui::CGUICheckBox::TEXT_GAP);
    // The caption is centred in the 20 pixels of height: 10 + (20 - LINE) / 2.
    EXPECT_EQ(text.y, 10 + (20 - LINE) / 2);
    box->setChecked(false);
    drawFrame();
    // Unchecked, only the five glyphs of "Sound" are drawn, with no mark.
    EXPECT_EQ(m_driver->calls.size(), 5u) << "only the caption";
}

TEST_F(Widgets, AnImageWithoutAPictureIsARectangleOfColourZero)
{
    zu::gui::IGUIImage* image = gui.addImage({5, 5, 25, 15}, nullptr, 4, "logo");
    EXPECT_EQ(image->getText(), "logo");
    drawFrame();
    // With no picture, the image draws a single colour-0 fill over its rectangle.
    EXPECT_EQ(fills(m_driver->rectangles, skin()), (std::vector<SFill>{{0, {5, 5, 25, 15}}}));

    const std::string path = writePackage(m_folder + "/art.spr", {{"star", 12, 8}});
    // Setting the sprite resizes the element to the sprite's 12 x 8 while it keeps its top-left
    // corner at 5, 5.
    image->setImage("star", m_driver->getSpritePackage(path.c_str(), false, true));
    EXPECT_EQ(image->getRelativePosition().getWidth(), 12);
    EXPECT_EQ(image->getRelativePosition().getHeight(), 8);
    // The image colour is passed straight to the draw call as its tint.
    image->setImageColor(0x80FFFFFF);
    drawFrame();
    EXPECT_TRUE(m_driver->rectangles.empty());
    ASSERT_EQ(m_driver->calls.size(), 1u);
    EXPECT_EQ(m_driver->calls[0].x, 5);
    EXPECT_EQ(m_driver->calls[0].color, 0x80FFFFFFu);
}
