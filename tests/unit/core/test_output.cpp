/*
 * Tests the core print, log and check output through hooks. A print hook appends to g_printed, and
 * a check hook records the last failed check while counting all of them; both are reset in SetUp,
 * and TearDown puts the process-wide hooks back to their defaults. The tests cover how long
 * printed lines are cut, percent signs in logged text, the check report format, what ZU_CHECK
 * returns and when it reaches the hook, a CString built from null, the default abort, and which
 * levels a quiet log keeps.
 */
#include "core/CString.h"
#include "core/Output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace zu::core;

namespace
{
std::string g_printed;
void capture(const char* text) { g_printed += text; }

struct CheckRecord
{
    std::string message, condition, file;
    int line = 0;
    int count = 0;
} g_check;

void recordCheck(const char* message, const char* condition, int line, const char* file)
{
    // Only the last check's text is kept, but count carries the previous value forward, so it
    // counts every call since SetUp.
    g_check = {message, condition, file, line, g_check.count + 1};
}

class OutputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_printed.clear();
        g_check = {};
        setPrintHook(capture);
    }
    // Both hooks are global to the process, so they go back to their defaults here before the next
    // test's SetUp runs.
    void TearDown() override
    {
        setPrintHook(nullptr);
        setCheckHook(nullptr);
    }
};
} // namespace

TEST_F(OutputTest, LongTextIsCutAt1023CharactersAndKeepsItsLineFeed)
{
    // Cut lines end in a line feed too, so the next line starts on its own.
    zuPrintLn("%s", std::string(1023, 'x').c_str());
    // A printed line, line feed included, holds at most 1023 characters: 1023 x's plus the feed do
    // not fit, so one x is dropped to keep the feed.
    EXPECT_EQ(g_printed, std::string(1022, 'x') + "\n");

    g_printed.clear();
    zuPrintLn("%s", std::string(5000, 'y').c_str());
    EXPECT_EQ(g_printed, std::string(1022, 'y') + "\n");

    g_printed.clear();
    zuPrint("%s\n", std::string(5000, 'w').c_str());
    EXPECT_EQ(g_printed, std::string(1022, 'w') + "\n");

    g_printed.clear();
    zuPrintLn("%s", std::string(1022, 'z').c_str());
    EXPECT_EQ(g_printed, std::string(1022, 'z') + "\n");
}

TEST_F(OutputTest, LoggedTextKeepsPercentSigns)
{
    // Before any logger exists the default sink prints the text as a line.
    zuLogText("100%s done %d", 0);
    EXPECT_EQ(g_printed, "100%s done %d\n");
}

TEST_F(OutputTest, CheckReportNamesConditionSourceAndLine)
{
    char report[1024];
    formatCheckReport(report, sizeof report, "No description", "num >= 0", 42,
                      "/work/main/src/other/CDeviceStub.cpp");
    // The report keeps only the part of the path after its src folder, drops the extension, and
    // joins the line number with a colon.
    EXPECT_STREQ(report, "Assertion failed: No description\nCondition: num >= 0 was false\n"
                         "Line: other/CDeviceStub:42");
}

TEST_F(OutputTest, FailedCheckGoesToTheHookAndReportsFalse)
{
    setCheckHook(recordCheck);
    int value = -1;
    bool ok = ZU_CHECK(value >= 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(g_check.count, 1);
    EXPECT_EQ(g_check.message, "No description");
    EXPECT_EQ(g_check.condition, "value >= 0");
    EXPECT_TRUE(ZU_CHECK_MSG(value < 0, "never reported"));
    // A check that passes never calls the hook, so the count stays at 1.
    EXPECT_EQ(g_check.count, 1);
}

TEST_F(OutputTest, StringFromNullPointerIsAProgrammingError)
{
    setCheckHook(recordCheck);
    const char* none = nullptr;
    CString s(none);
    EXPECT_EQ(g_check.count, 1);
    EXPECT_TRUE(s.empty());
}

void printToStderr(const char* text) { fputs(text, stderr); }

// The child process prints through this hook to standard error, which is where the death test
// looks for the report.
TEST(DefaultCheckHook, AbortsWithTheReport)
{
    // Death tests read standard error.
    EXPECT_DEATH((setPrintHook(printToStderr), ZU_CHECK_MSG(1 == 2, "numbers differ")),
                 "Assertion failed: numbers differ\nCondition: 1 == 2 was false");
}

TEST_F(OutputTest, AQuietLogKeepsWarningsErrorsAndTheScriptsLines)
{
    setQuietLog(true);
    zuLogText("info", ELL_INFORMATION);
    zuLog(ELL_BANNER, "banner %d", 1);
    zuLogText("warning", ELL_WARNING);
    zuLog(ELL_ERROR, "error %d", 2);
    zuLogText("Lua: printed", ELL_SCRIPT);
    setQuietLog(false);
    // While quiet, the information and banner lines are dropped.
    EXPECT_EQ(g_printed, "warning\nerror 2\nLua: printed\n");
    zuLogText("info again", ELL_INFORMATION);
    EXPECT_EQ(g_printed, "warning\nerror 2\nLua: printed\ninfo again\n");
}
