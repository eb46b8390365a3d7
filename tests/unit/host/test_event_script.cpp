/*
 * Unit tests for the event-script parser and its pairing with the event recorder. They cover the
 * line forms for keys, characters, mouse, wheel, focus, resize, quit and virtual pads, and how
 * inputs are grouped by pass. They also check that errors name the line number and the forms
 * accepted for that kind of line. The last test writes engine events with CEventRecorder and loads
 * the file back as a script. eventsForPass(n) returns the inputs for pass n, including releases
 * the parser adds for pad taps, and an empty list for any pass with nothing.
 */
#include "other/CEventRecorder.h"
#include "other/CEventScript.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

using kelvo::CEventScript;
using kelvo::SScriptedInput;

TEST(EventScript, ParsesEveryKindOfLine)
{
    CEventScript script;
    zu::core::CString error;
    // Comment lines, trailing # comments, blank lines and runs of spaces are all accepted.
    ASSERT_TRUE(script.parse("# input for a test\n"
                             "2 key 0x52 ctrl   # Ctrl+R\n"
                             "2 char 97\n"
                             "3 mouse right click 10 20\n"
                             "3 move 1 2\n"
                             "4 wheel 5 6 -1\n"
                             "\n"
                             "9 quit\n",
                             error))
        << error.c_str();
    auto two = script.eventsForPass(2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].kind, SScriptedInput::Key);
    EXPECT_EQ(two[0].code, 0x52u);
    // A key line with neither down nor up sets both flags.
    EXPECT_TRUE(two[0].control && two[0].down && two[0].up) << "a plain key line is a tap";
    EXPECT_EQ(two[1].kind, SScriptedInput::Character);
    auto three = script.eventsForPass(3);
    ASSERT_EQ(three.size(), 2u);
    // "right" gives button code 1, and a click sets both down and up.
    EXPECT_EQ(three[0].code, 1u);
    EXPECT_TRUE(three[0].down && three[0].up);
    EXPECT_EQ(three[0].y, 20);
    EXPECT_FLOAT_EQ(script.eventsForPass(4)[0].wheel, -1.f);
    EXPECT_EQ(script.eventsForPass(9)[0].kind, SScriptedInput::Quit);
    // A pass between scripted passes yields an empty list.
    EXPECT_TRUE(script.eventsForPass(5).empty());
}

TEST(EventScript, MalformedLinesAreReportedWithTheirNumber)
{
    // Refused cases include a missing pass, pass 0, missing fields, pad button 14, axis values
    // past 1 or -1, nan, trailing characters on a number, and some axis and value pairs, such as
    // axis 2 with 0.
    const char* bad[] = {"key 5",
                         "0 key 5",
                         "1 key",
                         "1 mouse up 1 2",
                         "1 mouse left 1",
                         "1 jump",
                         "1 pad",
                         "1 pad 2",
                         "1 pad attach 2",
                         "1 pad -1 attach",
                         "1 pad button",
                         "1 pad button 14",
                         "1 pad button 1 tap",
                         "1 pad button 1 down 2",
                         "1 pad axis 1",
                         "1 pad axis 2 0",
                         "1 pad axis 8 0",
                         "1 pad axis 1 1.5",
                         "1 pad axis 6 -0.5",
                         "1 pad axis 1 nan",
                         "1 pad axis 1 0.5x",
                         "1 pad wiggle"};
    for (const char* line : bad)
    {
        CEventScript script;
        zu::core::CString error;
        EXPECT_FALSE(script.parse(zu::core::CString("1 quit\n") + line, error)) << line;
        EXPECT_NE(error.find("line 2"), zu::core::CString::npos) << error.c_str();
    }
}

TEST(EventScript, PadLinesNameAVirtualPadAndATapLastsOnePass)
{
    CEventScript script;
    zu::core::CString error;
    // A pad line without a number, as in "pad attach", addresses pad 0.
    ASSERT_TRUE(script.parse("2 pad attach\n"
                             "3 pad 1 button 0\n"
                             "3 pad button 13 down\n"
                             "4 pad 2 axis 1 -1.0\n"
                             "4 pad axis 7 0.25\n"
                             "5 pad button 13 up\n"
                             "6 pad 3 detach\n",
                             error))
        << error.c_str();
    auto two = script.eventsForPass(2);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(two[0].kind, SScriptedInput::Pad);
    EXPECT_EQ(two[0].padAction, SScriptedInput::PadAttach);
    EXPECT_EQ(two[0].pad, 0);

    auto three = script.eventsForPass(3);
    ASSERT_EQ(three.size(), 2u);
    EXPECT_EQ(three[0].padAction, SScriptedInput::PadButton);
    EXPECT_EQ(three[0].pad, 1);
    EXPECT_EQ(three[0].code, 0u);
    EXPECT_TRUE(three[0].down);
    EXPECT_EQ(three[1].code, 13u);
    EXPECT_TRUE(three[1].down);

    // The tap of pass 3 lets go in pass 4, before the lines written for 4.
    auto four = script.eventsForPass(4);
    ASSERT_EQ(four.size(), 3u);
    EXPECT_EQ(four[0].padAction, SScriptedInput::PadButton);
    // The added release belongs to pad 1's tap of button 0.
    EXPECT_EQ(four[0].pad, 1);
    EXPECT_FALSE(four[0].down);
    EXPECT_EQ(four[1].padAction, SScriptedInput::PadAxis);
    EXPECT_EQ(four[1].pad, 2);
    EXPECT_EQ(four[1].code, 1u);
    EXPECT_FLOAT_EQ(four[1].value, -1.f);
    EXPECT_FLOAT_EQ(four[2].value, 0.25f);

    // Pass 5's explicit up is its only input.
    EXPECT_FALSE(script.eventsForPass(5)[0].down);
    EXPECT_EQ(script.eventsForPass(6)[0].padAction, SScriptedInput::PadDetach);
    EXPECT_EQ(script.eventsForPass(6)[0].pad, 3);
}

TEST(EventScript, KeysByNameClicksFocusResizeAndWheelFractions)
{
    CEventScript script;
    zu::core::CString error;
    ASSERT_TRUE(script.parse("1 key left down\n"
                             "1 key f11\n"
                             "1 key 7 up\n"
                             "2 mouse left down 10 20 clicks 2\n"
                             "2 mouse move 5 6\n"
                             "3 wheel 1 2 0.25\n"
                             "3 wheel 1 2 -1.5\n"
                             "4 focus out\n"
                             "4 focus in\n"
                             "5 resize 1024 768\n",
                             error))
        << error.c_str();
    auto one = script.eventsForPass(1);
    ASSERT_EQ(one.size(), 3u);
    // The name "left" gives code 0x25 and "f11" gives 122.
    EXPECT_EQ(one[0].code, 0x25u);
    EXPECT_TRUE(one[0].down && !one[0].up);
    EXPECT_EQ(one[1].code, 122u);
    EXPECT_TRUE(one[1].down && one[1].up);
    // A number is a code, not the digit key's name.
    EXPECT_EQ(one[2].code, 7u);
    EXPECT_TRUE(!one[2].down && one[2].up);
    auto two = script.eventsForPass(2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].clicks, 2);
    EXPECT_TRUE(two[0].down && !two[0].up);
    EXPECT_EQ(two[1].kind, SScriptedInput::MouseMove);
    EXPECT_EQ(two[1].x, 5);
    auto three = script.eventsForPass(3);
    EXPECT_FLOAT_EQ(three[0].wheel, 0.25f);
    EXPECT_FLOAT_EQ(three[1].wheel, -1.5f);
    auto four = script.eventsForPass(4);
    ASSERT_EQ(four.size(), 2u);
    EXPECT_EQ(four[0].kind, SScriptedInput::Focus);
    // "focus out" stores down as false and "focus in" stores it as true.
    EXPECT_FALSE(four[0].down);
    EXPECT_TRUE(four[1].down);
    auto five = script.eventsForPass(5);
    EXPECT_EQ(five[0].kind, SScriptedInput::Resize);
    EXPECT_EQ(five[0].x, 1024);
    EXPECT_EQ(five[0].y, 768);
}

TEST(EventScript, ARefusedLineNamesTheFormsOfItsKind)
{
    const struct
    {
        const char* line;
        const char* hint;
    } cases[] = {
        {"5 mouse move 300", "a mouse line reads:\n  PASS mouse left|right|middle"},
        {"5 key nokey", "a key line reads:"},
        {"5 key left sideways", "a key line reads:"},
        {"5 key left down up", "a key line reads:"},
        {"5 wheel 1 2 inf", "a wheel line reads:\n  PASS wheel X Y NOTCHES"},
        {"5 focus maybe", "a focus line reads:"},
        {"5 resize 1 600", "a resize line reads:"},
        {"5 mouse left click 1 2 clicks 0", "a mouse line reads:"},
        {"5 quit now", "a quit line reads:"},
        {"5 pad button 14", "PASS pad [N] button B [down|up]"},
        {"5 jump 1 2", "the lines read (PASS counts from 1):\n  PASS key CODE"},
        {"jump", "the lines read"},
    };
    for (const auto& c : cases)
    {
        CEventScript script;
        zu::core::CString error;
        EXPECT_FALSE(script.parse(c.line, error)) << c.line;
        EXPECT_NE(error.find("line 1: " + zu::core::CString(c.line)), zu::core::CString::npos)
            << error.c_str();
        EXPECT_NE(error.find(c.hint), zu::core::CString::npos) << error.c_str();
    }
}

TEST(EventRecorder, WhatItWritesReadsBackAsTheSameInput)
{
    using namespace zu::event;
    // mkstemp replaces the XXXXXX with a unique name and creates the file; the descriptor is
    // closed because the recorder opens the file by path.
    char path[] = "/tmp/pellora-recorder-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    zu::core::CString error;
    // The header text contains a line break, and the load below must still succeed.
    auto recorder = kelvo::CEventRecorder::open(path, "a test\nline two", error);
    ASSERT_TRUE(recorder) << error.c_str();
    recorder->record(3, SEngineEvent::makeKey(0x25, KeyPressed, 0, true, false));
    recorder->record(3, SEngineEvent::makeKey(0x5A, KeyReleased, 0, false, true));
    recorder->record(3, SEngineEvent::makeKey(0xE9, KeyCharacter, 0xE9));
    recorder->record(4, SEngineEvent::makeKey(0x56, KeyPaste, 0, false, true));
    recorder->record(4, SEngineEvent::makeKey(0x0D, KeyFullscreenToggle));
    recorder->record(5, SEngineEvent::makeMouse(MouseMoved, -3, 40));
    recorder->record(5, SEngineEvent::makeMouse(RightDown, -3, 40, 2));
    recorder->record(6, SEngineEvent::makeMouse(RightUp, -3, 40, 2));
    recorder->record(6, SEngineEvent::makeMouse(MouseWheel, 900, 700, 1, -0.375f));
    recorder->record(7, SEngineEvent::makeJoystickDevice(JoystickAdded, 17));
    recorder->record(7, SEngineEvent::makeJoystick(false, 17, 13));
    recorder->record(8, SEngineEvent::makeJoystick(true, 17, 13));
    recorder->record(8, SEngineEvent::makeJoystick(false, 2, 5)); // a plain joystick: a comment
    recorder->record(9, SEngineEvent::makeJoystickDevice(JoystickRemoved, 17));
    // finish(11) makes the script end with a quit in pass 12.
    recorder->finish(11);

    CEventScript script;
    ASSERT_TRUE(script.load(path, error)) << error.c_str();
    // The file is removed once loaded, whether or not the checks below pass.
    unlink(path);
    auto three = script.eventsForPass(3);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[0].code, 0x25u);
    EXPECT_TRUE(three[0].down && !three[0].up && three[0].shift && !three[0].control);
    EXPECT_EQ(three[1].code, 0x5Au);
    EXPECT_TRUE(!three[1].down && three[1].up && three[1].control);
    EXPECT_EQ(three[2].kind, SScriptedInput::Character);
    EXPECT_EQ(three[2].code, 0xE9u);
    // The paste comes with its Ctrl+V; Alt+Enter is the key with Alt.
    auto four = script.eventsForPass(4);
    ASSERT_EQ(four.size(), 1u);
    EXPECT_TRUE(four[0].alt && four[0].code == 13u);
    auto five = script.eventsForPass(5);
    ASSERT_EQ(five.size(), 2u);
    EXPECT_EQ(five[0].kind, SScriptedInput::MouseMove);
    EXPECT_EQ(five[1].code, 1u);
    EXPECT_EQ(five[1].clicks, 2);
    EXPECT_EQ(five[1].x, -3);
    auto six = script.eventsForPass(6);
    ASSERT_EQ(six.size(), 2u);
    EXPECT_TRUE(!six[0].down && six[0].up);
    EXPECT_FLOAT_EQ(six[1].wheel, -0.375f);
    EXPECT_EQ(six[1].x, 900);
    auto seven = script.eventsForPass(7);
    ASSERT_EQ(seven.size(), 2u);
    EXPECT_EQ(seven[0].padAction, SScriptedInput::PadAttach);
    // The recorder renumbers joystick 17 as pad 1, the first pad it attaches.
    EXPECT_EQ(seven[0].pad, 1);
    EXPECT_EQ(seven[1].padAction, SScriptedInput::PadButton);
    EXPECT_EQ(seven[1].code, 13u);
    // makeJoystick with false as its first argument reads back as a press, and with true as a
    // release.
    EXPECT_TRUE(seven[1].down);
    auto eight = script.eventsForPass(8);
    // Joystick 2 was never attached, so its event is written only as a comment and pass 8 holds
    // just the release.
    ASSERT_EQ(eight.size(), 1u);
    EXPECT_FALSE(eight[0].down);
    EXPECT_EQ(script.eventsForPass(9)[0].padAction, SScriptedInput::PadDetach);
    // The run ended after pass 11.
    ASSERT_EQ(script.eventsForPass(12).size(), 1u);
    EXPECT_EQ(script.eventsForPass(12)[0].kind, SScriptedInput::Quit);
}
