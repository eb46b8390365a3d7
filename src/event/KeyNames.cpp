/*
 * Keeps a fixed table pairing lowercase key names with Windows virtual-key codes and looks rows up
 * in either direction by linear search. Pointers handed out point into this static table and its
 * string literals, so they stay valid for the whole run. Codes between rows have no name.
 */
#include "event/KeyNames.h"

#include <cstring>

namespace zu::event
{
namespace
{

// One row a code, in code order. docs/api.md lists this table as it stands.
const SKeyName kKeyNames[] = {
    {"backspace", 0x08},
    {"tab", 0x09},
    {"clear", 0x0C},
    {"enter", 0x0D},
    {"shift", 0x10},
    {"ctrl", 0x11},
    {"alt", 0x12},
    {"pause", 0x13},
    {"capslock", 0x14},
    {"escape", 0x1B},
    {"space", 0x20},
    {"pageup", 0x21},
    {"pagedown", 0x22},
    {"end", 0x23},
    {"home", 0x24},
    {"left", 0x25},
    {"up", 0x26},
    {"right", 0x27},
    {"down", 0x28},
    {"select", 0x29},
    {"execute", 0x2B},
    {"printscreen", 0x2C},
    {"insert", 0x2D},
    {"delete", 0x2E},
    {"help", 0x2F},
    {"0", 0x30},
    {"1", 0x31},
    {"2", 0x32},
    {"3", 0x33},
    {"4", 0x34},
    {"5", 0x35},
    {"6", 0x36},
    {"7", 0x37},
    {"8", 0x38},
    {"9", 0x39},
    {"a", 0x41},
    {"b", 0x42},
    {"c", 0x43},
    {"d", 0x44},
    {"e", 0x45},
    {"f", 0x46},
    {"g", 0x47},
    {"h", 0x48},
    {"i", 0x49},
    {"j", 0x4A},
    {"k", 0x4B},
    {"l", 0x4C},
    {"m", 0x4D},
    {"n", 0x4E},
    {"o", 0x4F},
    {"p", 0x50},
    {"q", 0x51},
    {"r", 0x52},
    {"s", 0x53},
    {"t", 0x54},
    {"u", 0x55},
    {"v", 0x56},
    {"w", 0x57},
    {"x", 0x58},
    {"y", 0x59},
    {"z", 0x5A},
    {"leftsuper", 0x5B},
    {"rightsuper", 0x5C},
    {"menu", 0x5D},
    {"sleep", 0x5F},
    {"kp0", 0x60},
    {"kp1", 0x61},
    {"kp2", 0x62},
    {"kp3", 0x63},
    {"kp4", 0x64},
    {"kp5", 0x65},
    {"kp6", 0x66},
    {"kp7", 0x67},
    {"kp8", 0x68},
    {"kp9", 0x69},
    {"kpmultiply", 0x6A},
    {"kpplus", 0x6B},
    {"kpseparator", 0x6C},
    {"kpminus", 0x6D},
    {"kpperiod", 0x6E},
    {"kpdivide", 0x6F},
    {"f1", 0x70},
    {"f2", 0x71},
    {"f3", 0x72},
    {"f4", 0x73},
    {"f5", 0x74},
    {"f6", 0x75},
    {"f7", 0x76},
    {"f8", 0x77},
    {"f9", 0x78},
    {"f10", 0x79},
    {"f11", 0x7A},
    {"f12", 0x7B},
    {"f13", 0x7C},
    {"f14", 0x7D},
    {"f15", 0x7E},
    {"f16", 0x7F},
    {"f17", 0x80},
    {"f18", 0x81},
    {"f19", 0x82},
    {"f20", 0x83},
    {"f21", 0x84},
    {"f22", 0x85},
    {"f23", 0x86},
    {"f24", 0x87},
    {"numlock", 0x90},
    {"scrolllock", 0x91},
    {"kpequals", 0x92},
    {"browserback", 0xA6},
    {"browserforward", 0xA7},
    {"browserrefresh", 0xA8},
    {"browserstop", 0xA9},
    {"browsersearch", 0xAA},
    {"browserfavorites", 0xAB},
    {"browserhome", 0xAC},
    {"mute", 0xAD},
    {"volumedown", 0xAE},
    {"volumeup", 0xAF},
    {"nexttrack", 0xB0},
    {"previoustrack", 0xB1},
    {"stopmedia", 0xB2},
    {"playpause", 0xB3},
    {"mail", 0xB4},
    {"mediaselect", 0xB5},
    {"semicolon", 0xBA},
    {"equals", 0xBB},
    {"comma", 0xBC},
    {"minus", 0xBD},
    {"period", 0xBE},
    {"slash", 0xBF},
    {"grave", 0xC0},
    {"leftbracket", 0xDB},
    {"backslash", 0xDC},
    {"rightbracket", 0xDD},
    {"apostrophe", 0xDE},
    {"nonusbackslash", 0xE2},
};

} // namespace

// count is written on every call; rows ascend by code, so walking them lists the keys sorted by
// code.
const SKeyName* keyNames(size_t& count)
{
    // The count comes from the array size at compile time, so adding a row needs no other change.
    count = sizeof kKeyNames / sizeof kKeyNames[0];
    return kKeyNames;
}

uint32_t keyCodeOf(const char* name)
{
    // Matching is exact and case-sensitive: "kp5" gives 0x65, while "KP5" and a null name give 0.
    // The null test sits inside the loop, so a null name is checked once per row and never
    // matches. No row uses code 0, so 0 can only mean not found.
    for (const SKeyName& key : kKeyNames)
        if (name && strcmp(key.name, name) == 0)
            return key.code;
    return 0;
}

const char* keyNameOf(uint32_t code)
{
    // The first row with the code wins, so 0x0D gives "enter".
    for (const SKeyName& key : kKeyNames)
        if (key.code == code)
            return key.name;
    // A code that falls between rows, such as 0x5E between "menu" and "sleep", ends here.
    return nullptr;
}

} // namespace zu::event
