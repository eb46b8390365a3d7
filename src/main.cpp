// The process entry: reads the command line, then runs the host application
// one pass after another until it stops.
//
// The runtime's options come from the environment variable PELLORA_OPTIONS
// and from the command line. A fused game hands its whole command line to
// its script, so there the variable is the only place for them.
#include "core/Output.h"
#include "host/CGameArchive.h"
#include "host/CPelloraMain.h"
#include "platform/COSOperator.h"
#include "platform/CommandLine.h"
#include "platform/FilePaths.h"
#include "platform/ProcessMemory.h"
#include "platform/StopSignals.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// What the words of the command line (and of PELLORA_OPTIONS) ask for.
struct SCommandLine
{
    // The name messages go out under: the executable's own file name, so a
    // fused game speaks as itself.
    std::string program = "pellora";
    pellora::SLaunchOptions options;
    std::string fuseFrom;
    std::string fuseRuntime;
    std::string fuseTo;
    bool fuseAsked = false;
};

void printUsage(FILE* out, const std::string& program)
{
    fprintf(out,
            "Usage: %s [options] [GAME [game arguments]]\n"
            "       %s --fuse GAME.zip [--runtime RUNTIME] -o OUTPUT\n",
            program.c_str(), program.c_str());
}

void printHelp(const std::string& program)
{
    printf("%s\n", pellora::kProductLine);
    printUsage(stdout, program);
    printf("\n"
           "Runs the game GAME: a game folder, or a zip archive of one (any file name).\n"
           "Without GAME it runs the game fused into this executable, or the one in the\n"
           "executable's folder. A game folder holds pellora.cfg, pellora/main.lua,\n"
           "pellora/font.fnt and its assets. What follows GAME and is not one of the\n"
           "options below goes to the script, as the table arg.\n"
           "\n"
           "Options:\n"
           "  --headless        run without a window or display (null video driver)\n"
           "  --frames N        quit after N passes of the main loop\n"
           "  --events FILE     post the input events listed in FILE at given passes\n"
           "  --record FILE     write the input of this run to FILE, as the events file\n"
           "                    that --events replays (with --fixed-dt, exactly)\n"
           "  --watch           restart the script whenever a file of the game folder\n"
           "                    changes\n"
           "  --fixed-dt S      every pass reports a frame time of S seconds, so scripted\n"
           "                    runs (--events, --frames) play the same way every time\n"
           "  --quiet           print only warnings, errors and what the script prints\n"
           "  --verbose         print the information lines too (a fused game is quiet\n"
           "                    without it)\n"
           "  --fuse ZIP -o OUT write OUT: this runtime with the zipped game in it, which\n"
           "                    runs that game when started without arguments\n"
           "  --runtime FILE    with --fuse: fuse with that runtime instead (pellora.exe of\n"
           "                    the Windows release, for a Windows game); the DLLs beside\n"
           "                    it and their LICENSES.txt are copied beside OUT\n"
           "  --version         print the version and exit\n"
           "  --help            print this help and exit\n"
           "\n"
           "A fused game hands all its arguments to its script; give it these options in\n"
           "the environment variable PELLORA_OPTIONS instead, for example\n"
           "  PELLORA_OPTIONS=\"--headless --frames 100\" ./mygame\n");
}

bool parseCount(const char* text, unsigned& out)
{
    char* end = nullptr;
    unsigned long value = strtoul(text, &end, 10);
    if (!*text || *end || value > UINT_MAX)
        return false;
    out = static_cast<unsigned>(value);
    return true;
}

// The words of PELLORA_OPTIONS: blanks separate them, double quotes keep
// blanks inside one ("--record \"my run.events\"").
std::vector<std::string> environmentWords()
{
    std::vector<std::string> words;
    const char* text = getenv("PELLORA_OPTIONS");
    if (!text)
        return words;
    std::string word;
    bool inWord = false, quoted = false;
    for (const char* c = text;; ++c)
    {
        const bool blank = *c == 0 || (!quoted && (*c == ' ' || *c == '\t' || *c == '\n'));
        if (blank)
        {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
            if (*c == 0)
                break;
        }
        else if (*c == '"')
        {
            quoted = !quoted;
            inWord = true;
        }
        else
        {
            word += *c;
            inWord = true;
        }
    }
    return words;
}

// Reads runtime options from words; where a game may be named (the plain
// runtime's command line), also the game and the arguments after it.
// Returns -1 to go on, or the status to exit with.
int readWords(const std::vector<std::string>& words, bool gameAllowed, SCommandLine& line)
{
    pellora::SLaunchOptions& options = line.options;
    const char* program = line.program.c_str();
    const size_t count = words.size();
    for (size_t i = 0; i < count; ++i)
    {
        const char* arg = words[i].c_str();
        if (!strcmp(arg, "--version"))
        {
            printf("%s\n", pellora::kProductLine);
            return 0;
        }
        if (!strcmp(arg, "--help") || !strcmp(arg, "-h"))
        {
            printHelp(line.program);
            return 0;
        }
        if (!strcmp(arg, "--headless"))
            options.headless = true;
        else if (!strcmp(arg, "--frames") && i + 1 < count)
        {
            if (!parseCount(words[++i].c_str(), options.frames))
            {
                fprintf(stderr, "%s: --frames needs a whole number, not '%s'\n", program,
                        words[i].c_str());
                return 2;
            }
        }
        else if (!strcmp(arg, "--events") && i + 1 < count)
            options.eventsFile = words[++i];
        else if (!strcmp(arg, "--record") && i + 1 < count)
            options.recordFile = words[++i];
        else if (!strcmp(arg, "--fixed-dt") && i + 1 < count)
        {
            const char* text = words[++i].c_str();
            char* end = nullptr;
            const double step = strtod(text, &end);
            if (!*text || *end || !(step > 0) || step > 10)
            {
                fprintf(stderr, "%s: --fixed-dt needs seconds above 0 (at most 10), not '%s'\n",
                        program, text);
                return 2;
            }
            options.fixedStep = float(step);
        }
        else if (!strcmp(arg, "--watch"))
            options.watch = true;
        else if (!strcmp(arg, "--quiet"))
            options.quiet = true;
        else if (!strcmp(arg, "--verbose"))
            options.quiet = false;
        else if (!strcmp(arg, "--fuse") && i + 1 < count)
        {
            line.fuseFrom = words[++i];
            line.fuseAsked = true;
        }
        else if (!strcmp(arg, "--runtime") && i + 1 < count)
        {
            line.fuseRuntime = words[++i];
            line.fuseAsked = true;
        }
        else if (!strcmp(arg, "-o") && i + 1 < count)
        {
            line.fuseTo = words[++i];
            line.fuseAsked = true;
        }
        else if (!options.gameDir.empty() || !options.gameArchive.empty())
            options.gameArguments.push_back(arg);
        else if (arg[0] == '-' || !gameAllowed)
        {
            fprintf(stderr, "%s: unknown option '%s'%s (see --help)\n", program, arg,
                    gameAllowed ? "" : " in PELLORA_OPTIONS");
            return 2;
        }
        else
        {
            // Aliases hold absolute folders, so listing a folder (which
            // changes the working directory) cannot change what they name.
            zu::core::CString resolved;
            bool isFolder = false;
            if (!kelvo::platform::findPath(arg, resolved, isFolder))
            {
                fprintf(stderr, "%s: no game folder or zipped game '%s'\n", program, arg);
                return 2;
            }
            (isFolder ? options.gameDir : options.gameArchive) = resolved;
        }
    }
    return -1;
}

// --fuse ZIP [--runtime RUNTIME] -o OUTPUT: a copy of this runtime (or of
// RUNTIME, say the Windows one) that carries the game, with what the runtime
// needs beside it.
int fuse(const SCommandLine& line)
{
    const char* program = line.program.c_str();
    if (line.fuseFrom.empty() || line.fuseTo.empty())
    {
        fprintf(stderr, "%s: --fuse needs a zipped game and -o with the file to write\n",
                program);
        return 2;
    }
    const zu::core::CString executable = line.fuseRuntime.empty()
                                             ? kelvo::COSOperator::findExecutablePath()
                                             : zu::core::CString(line.fuseRuntime);
    zu::core::CString error;
    std::vector<zu::core::CString> copied;
    if (!pellora::CGameArchive::fuse(executable, line.fuseFrom.c_str(), line.fuseTo.c_str(),
                                     error) ||
        !pellora::CGameArchive::copyCompanions(executable, line.fuseTo.c_str(), copied, error))
    {
        fprintf(stderr, "%s: %s\n", program, error.c_str());
        return 1;
    }
    printf("Wrote %s: it runs %s when started without arguments\n", line.fuseTo.c_str(),
           line.fuseFrom.c_str());
    for (const zu::core::CString& name : copied)
        printf("Copied %s beside it\n", name.c_str());
    return 0;
}

// Whether the executable's folder holds a game (pellora/main.lua).
bool gameBesideExecutable(const zu::core::CString& executable)
{
    // Windows paths end their folders with backslashes.
    const size_t slash = executable.str().find_last_of("/\\");
    const zu::core::CString folder = slash == zu::core::CString::npos
                                         ? zu::core::CString(".")
                                         : executable.substr(0, slash);
    zu::core::CString found;
    bool isFolder = false;
    return kelvo::platform::findPath((folder + "/pellora/main.lua").c_str(), found, isFolder) &&
           !isFolder;
}

} // namespace

int main(int argc, char** narrowArguments)
{
    kelvo::platform::configureProcessMemory();
    kelvo::platform::attachToConsole();
    const std::vector<std::string> argv =
        kelvo::platform::commandLineArguments(argc, narrowArguments);
    SCommandLine line;
    if (!argv.empty() && !argv[0].empty())
    {
        const size_t slash = argv[0].find_last_of("/\\");
        line.program = slash == std::string::npos ? argv[0] : argv[0].substr(slash + 1);
    }
    line.options.programName = line.program;
    const zu::core::CString executable = kelvo::COSOperator::findExecutablePath();
    // A fused game's arguments are all its own; it is quiet unless told.
    const bool fused = pellora::CGameArchive::hasFusedGame(executable);
    line.options.quiet = fused;

    int status = readWords(environmentWords(), false, line);
    if (status >= 0)
        return status;
    std::vector<std::string> words(argv.begin() + (argv.empty() ? 0 : 1), argv.end());
    if (fused)
        line.options.gameArguments.assign(words.begin(), words.end());
    else if ((status = readWords(words, true, line)) >= 0)
        return status;

    if (line.fuseAsked)
        return fuse(line);

    pellora::SLaunchOptions& options = line.options;
    if (!fused && options.gameDir.empty() && options.gameArchive.empty() &&
        !gameBesideExecutable(executable))
    {
        fprintf(stderr, "%s: no game to run: name a game folder or a zipped game\n",
                line.program.c_str());
        printUsage(stderr, line.program);
        fprintf(stderr, "Run %s --help for the options.\n", line.program.c_str());
        return 2;
    }

    zu::core::setQuietLog(options.quiet);
    kelvo::platform::installStopSignals();
    pellora::CPelloraMain app(options);
    // A runtime that could not start says so in its exit code.
    int failed = app.init();
    while (app.isRunning())
        app.run();
    app.shutdown();
    // A game stopped by a signal says so, as shells expect.
    if (const int signal = kelvo::platform::stopSignal())
        return 128 + signal;
    return failed ? 1 : 0;
}
