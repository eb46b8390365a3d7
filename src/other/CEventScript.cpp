/*
 * Parses the events text into SScriptedInput entries, each tagged with its pass, for the device to
 * post. parse strips '#' comments and blank lines. parseLine then splits a line into words, reads
 * the pass and hands the kind and the remaining words to parseKind, which picks a per-kind parser
 * that fills the entry and checks its ranges. The first line that fails stops parsing with an
 * error naming its line number and the forms of its kind; eventsForPass returns the entries of one
 * pass in file order.
 */
#include "other/CEventScript.h"

#include "event/KeyNames.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kelvo
{
namespace
{

// The forms of each kind of line, for the message about a line that fits
// none.
struct SForm
{
    const char* kind;
    const char* lines;
};

const SForm kForms[] = {
    {"key", "PASS key CODE [down|up|press] [ctrl] [shift] [alt]   (CODE: a number or a key "
            "name such as left, a, f11)"},
    {"char", "PASS char CODE"},
    {"mouse", "PASS mouse left|right|middle [down|up|click] X Y [clicks N]"},
    {"move", "PASS move X Y"},
    {"wheel", "PASS wheel X Y NOTCHES"},
    {"focus", "PASS focus in|out"},
    {"resize", "PASS resize WIDTH HEIGHT"},
    {"pad", "PASS pad [N] attach|detach\n  PASS pad [N] button B [down|up]\n  PASS pad [N] axis A "
            "VALUE"},
    {"quit", "PASS quit"},
};

// "a mouse line reads: ..." for a known kind, every form otherwise.
std::string formsFor(const std::string& kind)
{
    // A known kind gets its own forms; an empty or unknown kind gets the whole list.
    for (const SForm& form : kForms)
        if (kind == form.kind)
            return std::string("a ") + form.kind + " line reads:\n  " + form.lines;
    std::string all = "the lines read (PASS counts from 1):";
    for (const SForm& form : kForms)
        all += std::string("\n  ") + form.lines;
    return all;
}

bool parseNumber(const std::string& word, long& out)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    // Base 0 takes decimal, hex with 0x and octal with a leading 0, so "010" is 8; trailing
    // characters or an out-of-range value (ERANGE) fail.
    out = std::strtol(word.c_str(), &end, 0);
    return *end == 0 && errno == 0;
}

bool parseIn(const std::string& word, long low, long high, long& out)
{
    return parseNumber(word, out) && out >= low && out <= high;
}

bool parseCoordinate(const std::string& word, int32_t& out)
{
    long value;
    if (!parseIn(word, INT32_MIN, INT32_MAX, value))
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

bool parseFinite(const std::string& word, float& out)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    // The 1e6 bound and the finiteness check keep the double within float range before the cast.
    if (*end != 0 || !std::isfinite(value) || std::fabs(value) > 1e6)
        return false;
    out = static_cast<float>(value);
    return true;
}

bool parseValue(const std::string& word, float& out)
{
    return parseFinite(word, out) && out >= -1.f && out <= 1.f;
}

// A key's code, or its name.
bool parseKey(const std::string& word, uint32_t& out)
{
    long number;
    if (parseNumber(word, number))
    {
        // A word that reads as a number is never tried as a name; codes 1..254 are the ones the
        // device's key state keeps.
        if (number < 1 || number > 254)
            return false;
        out = static_cast<uint32_t>(number);
        return true;
    }
    out = zu::event::keyCodeOf(word.c_str());
    // A result of 0 from keyCodeOf means the name is unknown.
    return out != 0;
}

using Words = std::vector<std::string>;

// key CODE [down|up|press] [ctrl] [shift] [alt]
bool parseKeyLine(const Words& rest, SScriptedInput& input)
{
    if (rest.empty() || !parseKey(rest[0], input.code))
        return false;
    int actions = 0;
    bool down = false, up = false;
    for (size_t i = 1; i < rest.size(); ++i)
    {
        const std::string& w = rest[i];
        if (w == "down" || w == "up" || w == "press")
        {
            // Counting the action words rejects lines such as "key a down up".
            ++actions;
            down = w == "down";
            up = w == "up";
        }
        else if (w == "ctrl")
            input.control = true;
        else if (w == "shift")
            input.shift = true;
        else if (w == "alt")
            input.alt = true;
        else
            return false;
    }
    if (actions > 1)
        return false;
    // Without a word, or with "press", a tap.
    input.down = !up;
    input.up = !down;
    return true;
}

// mouse left|right|middle [down|up|click] X Y [clicks N]
bool parseMouseLine(const Words& rest, SScriptedInput& input)
{
    const char* const buttons[] = {"left", "right", "middle"};
    size_t at = 0;
    if (rest.empty())
        return false;
    // 3 is no button, so it marks a first word that matched none.
    input.code = 3;
    for (uint32_t b = 0; b < 3; ++b)
        if (rest[0] == buttons[b])
            input.code = b;
    if (input.code == 3)
        return false;
    ++at;
    // Without an action word the line is a press only; "click" gives a press and a release.
    input.down = true;
    input.up = false;
    if (at < rest.size() && (rest[at] == "down" || rest[at] == "up" || rest[at] == "click"))
    {
        input.down = rest[at] != "up";
        input.up = rest[at] != "down";
        ++at;
    }
    // After the button and the action, exactly X Y, or X Y clicks N, must remain. at never exceeds
    // rest.size(), so the unsigned differences do not wrap.
    if (rest.size() - at != 2 && rest.size() - at != 4)
        return false;
    if (!parseCoordinate(rest[at], input.x) || !parseCoordinate(rest[at + 1], input.y))
        return false;
    if (rest.size() - at == 4)
    {
        long clicks;
        if (rest[at + 2] != "clicks" || !parseIn(rest[at + 3], 1, INT32_MAX, clicks))
            return false;
        input.clicks = static_cast<int32_t>(clicks);
    }
    return true;
}

// pad [N] attach | detach | button <b> [down|up] | axis <a> <value>
bool parsePad(const Words& rest, SScriptedInput& input, bool& tap)
{
    input.kind = SScriptedInput::Pad;
    size_t at = 0;
    long number;
    // Without a leading number, input.pad keeps the value SScriptedInput gives it.
    if (at < rest.size() && parseNumber(rest[at], number))
    {
        if (number < 0 || number > 255)
            return false;
        input.pad = static_cast<int>(number);
        ++at;
    }
    if (at == rest.size())
        return false;
    const std::string& verb = rest[at++];
    const size_t left = rest.size() - at;
    if (verb == "attach" || verb == "detach")
    {
        input.padAction = verb == "attach" ? SScriptedInput::PadAttach : SScriptedInput::PadDetach;
        return left == 0;
    }
    if (verb == "button")
    {
        input.padAction = SScriptedInput::PadButton;
        if (left < 1 || left > 2 || !parseIn(rest[at], 0, 13, number))
            return false;
        input.code = static_cast<uint32_t>(number);
        if (left == 2 && rest[at + 1] != "down" && rest[at + 1] != "up")
            return false;
        // A button with no down or up is a tap: this entry presses, and parseLine adds a release
        // in the next pass. up stays false; down alone tells a press from a release.
        tap = left == 1;
        input.down = left == 1 || rest[at + 1] == "down";
        input.up = false;
        return true;
    }
    if (verb == "axis")
    {
        input.padAction = SScriptedInput::PadAxis;
        // Axes 2 and 5 do not exist on a pad; the triggers do not go below 0.
        if (left != 2 || !parseIn(rest[at], 0, 7, number) || number == 2 || number == 5 ||
            !parseValue(rest[at + 1], input.value) || (number >= 6 && input.value < 0))
            return false;
        input.code = static_cast<uint32_t>(number);
        return true;
    }
    return false;
}

bool parseKind(const std::string& kind, const Words& rest, SScriptedInput& input, bool& tap)
{
    if (kind == "key")
    {
        input.kind = SScriptedInput::Key;
        return parseKeyLine(rest, input);
    }
    if (kind == "char")
    {
        long code;
        input.kind = SScriptedInput::Character;
        if (rest.size() != 1 || !parseIn(rest[0], 1, 0xFFFF, code))
            return false;
        input.code = static_cast<uint32_t>(code);
        return true;
    }
    // "mouse move X Y" is the move line too.
    const bool mouseMove = kind == "mouse" && !rest.empty() && rest[0] == "move";
    if (kind == "move" || mouseMove)
    {
        const size_t at = mouseMove ? 1 : 0;
        input.kind = SScriptedInput::MouseMove;
        return rest.size() == at + 2 && parseCoordinate(rest[at], input.x) &&
               parseCoordinate(rest[at + 1], input.y);
    }
    if (kind == "mouse")
    {
        input.kind = SScriptedInput::MouseButton;
        return parseMouseLine(rest, input);
    }
    if (kind == "wheel")
    {
        input.kind = SScriptedInput::Wheel;
        return rest.size() == 3 && parseCoordinate(rest[0], input.x) &&
               parseCoordinate(rest[1], input.y) && parseFinite(rest[2], input.wheel);
    }
    if (kind == "focus")
    {
        input.kind = SScriptedInput::Focus;
        // down carries the focus direction: true for in.
        input.down = rest.size() == 1 && rest[0] == "in";
        return rest.size() == 1 && (rest[0] == "in" || rest[0] == "out");
    }
    if (kind == "resize")
    {
        long width, height;
        input.kind = SScriptedInput::Resize;
        // Each side must be from 2 to 16384.
        if (rest.size() != 2 || !parseIn(rest[0], 2, 16384, width) ||
            !parseIn(rest[1], 2, 16384, height))
            return false;
        input.x = static_cast<int32_t>(width);
        input.y = static_cast<int32_t>(height);
        return true;
    }
    if (kind == "pad")
        return parsePad(rest, input, tap);
    if (kind == "quit")
    {
        input.kind = SScriptedInput::Quit;
        // A quit line takes no more words.
        return rest.empty();
    }
    return false;
}

// One line gives one input, or two for a tap of a pad button (pressed in
// its pass, released in the next). On failure, problem says what is wrong.
bool parseLine(const std::string& line, std::vector<SScriptedInput>& out, std::string& problem)
{
    std::istringstream stream(line);
    Words words;
    for (std::string w; stream >> w;)
        words.push_back(w);
    SScriptedInput input;
    long pass;
    // The pass must be 1 or more, so a line of pass 0 is never posted; every line also needs a
    // kind after the pass.
    if (words.size() < 2 || !parseIn(words[0], 1, INT32_MAX, pass))
    {
        problem = "it does not start with a pass number (from 1) and a kind; " + formsFor("");
        return false;
    }
    input.pass = static_cast<uint32_t>(pass);
    bool tap = false;
    const Words rest(words.begin() + 2, words.end());
    if (!parseKind(words[1], rest, input, tap))
    {
        problem = formsFor(words[1]);
        return false;
    }
    out.push_back(input);
    if (tap)
    {
        // The release copy keeps every field of the press except its pass and down.
        input.pass += 1;
        input.down = false;
        out.push_back(input);
    }
    return true;
}

} // namespace

bool CEventScript::parse(const zu::core::CString& text, zu::core::CString& error)
{
    // Entries are appended to m_events; parsing stops at the first bad line, and the lines before
    // it stay.
    std::istringstream lines(text.str());
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        // number counts every line, comments and blank ones included, so errors name the line as
        // an editor shows it.
        ++number;
        // Everything from the first '#' on is dropped, which also drops the character glyphs the
        // recorder writes.
        size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        // Blank lines hold only spaces, tabs and CR; the CR covers files with CRLF line ends.
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        std::string problem;
        if (!parseLine(line, m_events, problem))
        {
            error = "malformed event on line " + std::to_string(number) + ": " + line + "\n" +
                    problem;
            return false;
        }
    }
    return true;
}

bool CEventScript::load(const zu::core::CString& path, zu::core::CString& error)
{
    // A UTF-8 path, opened wide on Windows.
    std::ifstream file(std::filesystem::u8path(path.str()), std::ios::binary);
    if (!file)
    {
        error = "cannot open " + path;
        return false;
    }
    std::stringstream text;
    // The whole file is read, then parsed in one piece.
    text << file.rdbuf();
    return parse(text.str(), error);
}

std::vector<SScriptedInput> CEventScript::eventsForPass(uint32_t pass) const
{
    std::vector<SScriptedInput> out;
    // Each call scans all entries; the entries of the pass come back in file order.
    for (const SScriptedInput& e : m_events)
        if (e.pass == pass)
            out.push_back(e);
    return out;
}

} // namespace kelvo
