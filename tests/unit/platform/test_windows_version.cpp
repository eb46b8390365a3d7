/*
 * Checks that describeWindowsVersion turns a filled-in SWindowsVersion into the expected one-line
 * description, case by case from a table. Each case is built by make, with the fields make does
 * not take set afterwards, and then paired with its expected text. The loop at the end compares
 * each result's str() with that text. The cases with an empty expected string cover a major 4
 * minor 0 version and a version whose ntFamily flag is cleared.
 */
#include "platform/SWindowsVersion.h"

#include <gtest/gtest.h>

using kelvo::SWindowsVersion;

namespace
{
// Fills every field it takes, and suite, product and service pack default to 0, 0 and "", so most
// cases pass only version, build, role and architecture. Fields it does not set, such as serverR2
// and ntFamily, keep whatever SWindowsVersion gives them by default.
SWindowsVersion make(uint32_t major, uint32_t minor, uint32_t build, bool workstation,
                     SWindowsVersion::EArchitecture arch, uint32_t suite = 0,
                     uint32_t product = 0, const char* sp = "")
{
    SWindowsVersion v;
    v.major = major;
    v.minor = minor;
    v.build = build;
    v.workstation = workstation;
    v.architecture = arch;
    v.suiteMask = suite;
    v.productType = product;
    v.servicePack = sp;
    return v;
}
} // namespace

TEST(WindowsVersion, DescriptionsFollowTheVersionTable)
{
    using A = SWindowsVersion;
    struct Case
    {
        SWindowsVersion v;
        const char* text;
    };
    // serverR2 and ntFamily are not parameters of make, so these two cases are built first and
    // changed before they go into the table.
    SWindowsVersion r2 = make(5, 2, 3790, false, A::ARCH_X86, 0x2);
    r2.serverR2 = true;
    SWindowsVersion win9x = make(4, 10, 1998, true, A::ARCH_X86);
    win9x.ntFamily = false;
    // The expected strings are compared whole, so every space and punctuation mark in them is part
    // of what each case checks. This includes the Itanium case, whose text has no bitness suffix.
    const Case cases[] = {
        {make(6, 1, 7601, true, A::ARCH_X64, 0, 1, "Service Pack 1"),
         "Microsoft Windows 7 Ultimate Edition Service Pack 1 (build 7601), 64-bit"},
        {make(6, 0, 6002, false, A::ARCH_X86, 0, 12),
         "Microsoft Windows Server 2008 Datacenter Edition (core installation) (build 6002), 32-bit"},
        {make(6, 2, 9200, true, A::ARCH_X64, 0, 48), "Microsoft Windows 8 Professional (build 9200), 64-bit"},
        {make(6, 1, 7600, true, A::ARCH_ITANIUM, 0, 99), "Microsoft Windows 7  (build 7600)"},
        // The systems after Windows 8, named by what the system reports
        // rather than by what a program without a manifest is told.
        {make(6, 3, 9600, true, A::ARCH_X64, 0, 48), "Microsoft Windows 8.1 Professional (build 9600), 64-bit"},
        {make(6, 3, 9600, false, A::ARCH_X64, 0, 7),
         "Microsoft Windows Server 2012 R2 Standard Edition (build 9600), 64-bit"},
        {make(10, 0, 19045, true, A::ARCH_X64, 0, 48), "Microsoft Windows 10 Professional (build 19045), 64-bit"},
        {make(10, 0, 22631, true, A::ARCH_X64, 0, 101), "Microsoft Windows 11 Home (build 22631), 64-bit"},
        {make(10, 0, 17763, false, A::ARCH_X64, 0, 8),
         "Microsoft Windows Server 2019 Datacenter Edition (build 17763), 64-bit"},
        {make(10, 0, 20348, false, A::ARCH_X64, 0, 7),
         "Microsoft Windows Server 2022 Standard Edition (build 20348), 64-bit"},
        {make(10, 0, 14393, false, A::ARCH_X86, 0, 7),
         "Microsoft Windows Server 2016 Standard Edition (build 14393), 32-bit"},
        {make(5, 1, 2600, true, A::ARCH_X86, 0x200, 0, "Service Pack 3"),
         "Microsoft Windows XP Home Edition Service Pack 3 (build 2600)"},
        {make(5, 1, 2600, true, A::ARCH_X86), "Microsoft Windows XP Professional (build 2600)"},
        {make(5, 2, 3790, true, A::ARCH_X64), "Microsoft Windows XP Professional x64 Edition (build 3790)"},
        {make(5, 2, 3790, false, A::ARCH_X64, 0x80),
         "Microsoft Windows Server 2003, Datacenter x64 Edition (build 3790)"},
        {make(5, 2, 3790, false, A::ARCH_ITANIUM, 0x2),
         "Microsoft Windows Server 2003, Enterprise Edition for Itanium-based Systems (build 3790)"},
        {make(5, 2, 3790, false, A::ARCH_X86, 0x400), "Microsoft Windows Server 2003, Web Edition (build 3790)"},
        {make(5, 2, 3790, false, A::ARCH_X86, 0x4000 | 0x80),
         "Microsoft Windows Server 2003, Compute Cluster Edition (build 3790)"},
        {r2, "Microsoft Windows Server 2003 R2, Enterprise Edition (build 3790)"},
        {make(5, 2, 3790, false, A::ARCH_X86, 0x2000),
         "Microsoft Windows Storage Server 2003Standard Edition (build 3790)"},
        {make(5, 0, 2195, false, A::ARCH_X86, 0x2), "Microsoft Windows 2000 Advanced Server (build 2195)"},
        {make(5, 0, 2195, true, A::ARCH_X86), "Microsoft Windows 2000 Professional (build 2195)"},
        {make(4, 0, 1381, true, A::ARCH_X86), ""},
        {win9x, ""},
    };
    // EXPECT_EQ rather than ASSERT_EQ, so one mismatching case is reported and the remaining cases
    // still run.
    for (const Case& c : cases)
        EXPECT_EQ(kelvo::describeWindowsVersion(c.v).str(), c.text);
}
