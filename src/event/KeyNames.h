// The names of the key codes the devices produce (Windows virtual-key codes):
// the script's keys table, the key lines of events files and the recorder
// all use them. Letters and digits are named by themselves ("a", "7"), the
// function keys "f1" to "f24", the keypad's keys "kp0" to "kp9", "kpplus" and
// so on.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zu::event
{

struct SKeyName
{
    const char* name;
    uint32_t code;
};

// Every named key, ordered by code; each code has one name.
const SKeyName* keyNames(size_t& count);
// The code of a name, or 0 when no key has it.
uint32_t keyCodeOf(const char* name);
// The name of a code, or null when it has none.
const char* keyNameOf(uint32_t code);

} // namespace zu::event
