/*
 * Reports changed files below one folder, one path per successful poll. On Linux an inotify
 * descriptor holds a watch on the folder and on each subfolder, and m_watches maps each watch back
 * to its folder's path so that event names can become full paths. When no descriptor was opened
 * (m_notify negative), m_times keeps each file's modification time and poll rescans the tree at
 * most every 500 ms, comparing against that snapshot. The constructor sets up one of the two ways,
 * and poll then uses that same way.
 */
#include "platform/CFolderWatcher.h"

#include "core/Output.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#ifdef __linux__
#include <sys/inotify.h>
#include <unistd.h>
#endif

namespace kelvo::platform
{
namespace
{

using zu::core::CString;

#ifdef __linux__
// A file is reported once its writer closes it, not on each write, and also when a name is
// created, deleted or moved in or out.
constexpr uint32_t kEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE;
#endif

// A steady clock, so changes to the wall clock neither stretch nor skip the 500 ms rescan
// interval.
int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Calls visit(path, isFolder, modification time) for every entry below
// folder, skipping "." names and not following links.
template <class Visit> void walk(const CString& folder, Visit visit, int depth = 0)
{
    namespace fs = std::filesystem;
    // Deep enough for any game, bounded against link loops.
    if (depth > 32)
        return;
    std::error_code error;
    fs::directory_iterator it(fs::u8path(folder.str()), error);
    if (error)
        return;
    // The loop stops at the first error from increment; entries listed before that error have
    // already been visited.
    for (const fs::directory_iterator end; !error && it != end; it.increment(error))
    {
        const fs::directory_entry& entry = *it;
        const std::string name = entry.path().filename().u8string();
        if (name.empty() || name[0] == '.')
            continue;
        const CString path = folder + "/" + name;
        std::error_code itemError;
        // symlink_status, not status: a link to a folder counts as not a folder, so the walk does
        // not follow it.
        const fs::file_status status = entry.symlink_status(itemError);
        if (itemError)
            continue;
        const bool isFolder = fs::is_directory(status);
        const auto written = entry.last_write_time(itemError);
        // The time is 0 when it cannot be read, and is in the file clock's own ticks; it is only
        // compared for equality with an earlier scan.
        visit(path, isFolder, itemError ? int64_t(0) : int64_t(written.time_since_epoch().count()));
        if (isFolder)
            walk(path, visit, depth + 1);
    }
}

} // namespace

CFolderWatcher::CFolderWatcher(const CString& folder) : m_folder(folder)
{
#ifdef __linux__
    // Non-blocking, so poll's read returns at once when no event waits.
    m_notify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
#endif
    // The fallback takes its first snapshot here, so the first poll reports only changes made
    // after construction.
    if (m_notify >= 0)
        watchTree(folder);
    else
    {
        zu::core::zuLog(zu::core::ELL_WARNING,
                        "No change notification here: looking for changed files twice a second");
        scan(folder, m_times);
        m_lastScan = nowMs();
    }
}

CFolderWatcher::~CFolderWatcher()
{
#ifdef __linux__
    if (m_notify >= 0)
        close(m_notify);
#endif
}

void CFolderWatcher::watchTree(const CString& folder)
{
#ifdef __linux__
    auto add = [this](const CString& path) {
        // A folder that cannot be watched is skipped without a message, and its changes are never
        // reported.
        int watch = inotify_add_watch(m_notify, path.c_str(), kEvents);
        if (watch >= 0)
            m_watches[watch] = path;
    };
    add(folder);
    // inotify watches are not recursive, so every subfolder needs its own watch; files need none.
    walk(folder, [&](const CString& path, bool isFolder, int64_t) {
        if (isFolder)
            add(path);
    });
#else
    (void)folder;
#endif
}

void CFolderWatcher::scan(const CString& folder, std::map<CString, int64_t>& times) const
{
    walk(folder, [&](const CString& path, bool isFolder, int64_t written) {
        if (!isFolder)
            times[path] = written;
    });
}

bool CFolderWatcher::poll(CString& changed)
{
    if (m_notify < 0)
    {
        const int64_t now = nowMs();
        // Rescans run at most twice a second; earlier calls report nothing.
        if (now - m_lastScan < 500)
            return false;
        m_lastScan = now;
        std::map<CString, int64_t> times;
        scan(m_folder, times);
        bool found = false;
        // std::map is sorted, so the first new or changed path in path order is reported. The swap
        // below stores every new time, so the other changes are never reported. Example: a.txt and
        // b.txt both change within one interval; only a.txt is returned.
        for (const auto& entry : times)
        {
            auto before = m_times.find(entry.first);
            if (before == m_times.end() || before->second != entry.second)
            {
                changed = entry.first;
                found = true;
                break;
            }
        }
        // Deletions are looked for only when nothing is new. A deletion plus an addition leaves
        // the counts equal, but then the added path is already found by the loop above.
        if (!found && times.size() != m_times.size())
            for (const auto& entry : m_times)
                if (!times.count(entry.first))
                {
                    changed = entry.first;
                    found = true;
                    break;
                }
        // The new scan becomes the baseline for the next comparison.
        m_times.swap(times);
        return found;
    }

#ifdef __linux__
    // Aligned for the event header cast; one read can fill the buffer with several variable-length
    // records.
    alignas(inotify_event) char buffer[4096];
    bool found = false;
    // Bounded: a folder changing faster than it can be read cannot hold the
    // frame loop here.
    for (int round = 0; round < 16; ++round)
    {
        // With IN_NONBLOCK, an empty queue makes read return -1, which ends the rounds.
        ssize_t length = read(m_notify, buffer, sizeof buffer);
        if (length <= 0)
            break;
        // Each record is a header followed by len bytes of padded name, so the offset moves past
        // both.
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= length;)
        {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event)) + event->len;
            auto folder = m_watches.find(event->wd);
            // Events with len 0 concern the watched folder itself; hidden names are skipped as the
            // walk skips them.
            if (folder == m_watches.end() || event->len == 0 || event->name[0] == '.')
                continue;
            const CString path = folder->second + "/" + event->name;
            // A new or moved-in folder gets watches on itself and its subfolders. The files
            // already inside it are not reported.
            if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO)))
                watchTree(path);
            else if (!(event->mask & IN_ISDIR))
            {
                // Later events overwrite this, so the last file event read is the one returned.
                // Folder deletions are ignored.
                changed = path;
                found = true;
            }
        }
    }
    return found;
#else
    return false;
#endif
}

} // namespace kelvo::platform
