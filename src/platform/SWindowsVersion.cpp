/*
 * Builds a readable Windows version name from the fields of an SWindowsVersion, such as "Microsoft
 * Windows 11 Professional (build 22631), 64-bit". describeWindowsVersion first picks a family name
 * from the major and minor version and, for 10.0, from the build number. For 6.x and 10.x it then
 * appends an edition from editionName. For 5.x it instead reads the edition from the suite-mask
 * bits and the architecture. Service pack, build and, from version 6 on, bitness are added last.
 */
#include "platform/SWindowsVersion.h"

#include <string>

namespace kelvo
{
namespace
{

// Maps the product-type number to an edition name. 4 and 10 share one name, and any unlisted value
// gives an empty string, so the version name then ends without an edition.
const char* editionName(uint32_t productType)
{
    switch (productType)
    {
    case 1: return "Ultimate Edition";
    case 2: return "Home Basic Edition";
    case 3: return "Home Premium Edition";
    case 4:
    case 10: return "Enterprise Edition";
    case 6: return "Business Edition";
    case 7: return "Standard Edition";
    case 8: return "Datacenter Edition";
    case 9: return "Small Business Server";
    case 11: return "Starter Edition";
    case 12: return "Datacenter Edition (core installation)";
    case 13: return "Standard Edition (core installation)";
    case 14: return "Enterprise Edition (core installation)";
    case 15: return "Enterprise Edition for Itanium-based Systems";
    case 17: return "Web Server Edition";
    case 18: return "Cluster Server Edition";
    case 25: return "Small Business Server Premium Edition";
    case 48: return "Professional";
    case 101: return "Home";
    case 121: return "Education";
    default: return "";
    }
}

// Suite-mask bits tested only by the 5.x branches below. For 6.x and 10.x the product type decides
// the edition, so these bits are not read there.
constexpr uint32_t SUITE_ENTERPRISE = 0x2;
constexpr uint32_t SUITE_DATACENTER = 0x80;
constexpr uint32_t SUITE_PERSONAL = 0x200;
constexpr uint32_t SUITE_BLADE = 0x400;
constexpr uint32_t SUITE_STORAGE_SERVER = 0x2000;
constexpr uint32_t SUITE_COMPUTE_SERVER = 0x4000;
constexpr uint32_t SUITE_HOME_SERVER = 0x8000;

} // namespace

// Traced for major 10, workstation, build 22631, product type 48, no service pack and x64:
// "Microsoft Windows 11 Professional (build 22631), 64-bit".
zu::core::CString describeWindowsVersion(const SWindowsVersion& v)
{
    // Anything not on the NT line, and NT 4 or older, gives an empty string rather than a partial
    // name.
    if (!v.ntFamily || v.major <= 4)
        return "";
    std::string text = "Microsoft ";
    using A = SWindowsVersion;
    // Each minor from 0 to 3 has a workstation name and a server name. The trailing space leaves
    // room for the edition appended below.
    if (v.major == 6)
    {
        if (v.minor == 0)
            text += v.workstation ? "Windows Vista " : "Windows Server 2008 ";
        else if (v.minor == 1)
            text += v.workstation ? "Windows 7 " : "Windows Server 2008 R2 ";
        else if (v.minor == 2)
            text += v.workstation ? "Windows 8 " : "Windows Server 2012 ";
        else if (v.minor == 3)
            text += v.workstation ? "Windows 8.1 " : "Windows Server 2012 R2 ";
        text += editionName(v.productType);
    }
    else if (v.major == 10)
    {
        // Windows 11 and the servers after 2016 kept version 10.0: the
        // build tells them apart.
        if (v.workstation)
            text += v.build >= 22000 ? "Windows 11 " : "Windows 10 ";
        else if (v.build >= 20348)
            text += "Windows Server 2022 ";
        else if (v.build >= 17763)
            text += "Windows Server 2019 ";
        else
            text += "Windows Server 2016 ";
        text += editionName(v.productType);
    }
    else if (v.major == 5 && v.minor == 2)
    {
        // The first matching test names the family. R2 wins over the storage and home server bits,
        // and an x64 workstation at 5.2 is the XP x64 edition.
        if (v.serverR2)
            text += "Windows Server 2003 R2, ";
        else if (v.suiteMask & SUITE_STORAGE_SERVER)
            text += "Windows Storage Server 2003";
        else if (v.suiteMask & SUITE_HOME_SERVER)
            text += "Windows Home Server";
        else if (v.workstation && v.architecture == A::ARCH_X64)
            text += "Windows XP Professional x64 Edition";
        else
            text += "Windows Server 2003, ";

        // Only servers get an edition here. The trailing ", " of the two Server 2003 names is what
        // this text follows.
        if (!v.workstation)
        {
            // On Itanium, a suite mask with neither the datacenter bit nor the enterprise bit adds
            // no edition at all.
            if (v.architecture == A::ARCH_ITANIUM)
            {
                if (v.suiteMask & SUITE_DATACENTER)
                    text += "Datacenter Edition for Itanium-based Systems";
                else if (v.suiteMask & SUITE_ENTERPRISE)
                    text += "Enterprise Edition for Itanium-based Systems";
            }
            else if (v.architecture == A::ARCH_X64)
            {
                if (v.suiteMask & SUITE_DATACENTER)
                    text += "Datacenter x64 Edition";
                else if (v.suiteMask & SUITE_ENTERPRISE)
                    text += "Enterprise x64 Edition";
                else
                    text += "Standard x64 Edition";
            }
            else if (v.suiteMask & SUITE_COMPUTE_SERVER)
                text += "Compute Cluster Edition";
            else if (v.suiteMask & SUITE_DATACENTER)
                text += "Datacenter Edition";
            else if (v.suiteMask & SUITE_ENTERPRISE)
                text += "Enterprise Edition";
            else if (v.suiteMask & SUITE_BLADE)
                text += "Web Edition";
            else
                text += "Standard Edition";
        }
    }
    else if (v.major == 5 && v.minor == 1)
    {
        // At 5.1 the personal bit alone separates Home from Professional, whatever the other bits.
        text += "Windows XP ";
        text += (v.suiteMask & SUITE_PERSONAL) ? "Home Edition" : "Professional";
    }
    else if (v.major == 5 && v.minor == 0)
    {
        text += "Windows 2000 ";
        if (v.workstation)
            text += "Professional";
        else if (v.suiteMask & SUITE_DATACENTER)
            text += "Datacenter Server";
        else if (v.suiteMask & SUITE_ENTERPRISE)
            text += "Advanced Server";
        else
            text += "Server";
    }
    // A non-empty service pack goes after a space, e.g. "... Professional Service Pack 3".
    if (!v.servicePack.empty())
        text += " " + v.servicePack.str();
    text += " (build " + std::to_string(v.build) + ")";
    // Bitness is added only from version 6 on; an architecture other than x64 or x86 adds nothing.
    if (v.major >= 6)
    {
        if (v.architecture == A::ARCH_X64)
            text += ", 64-bit";
        else if (v.architecture == A::ARCH_X86)
            text += ", 32-bit";
    }
    return text;
}

} // namespace kelvo
