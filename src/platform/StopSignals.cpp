#include "platform/StopSignals.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>

namespace kelvo::platform
{
namespace
{

volatile std::sig_atomic_t firstSignal = 0;
// When the first one arrived, in steady-clock milliseconds. Tools such as
// timeout send their signal to the process and then to its whole group, so
// one request arrives twice at once; only a signal some time after the first
// is a second request.
std::atomic<long long> firstAt{0};
constexpr long long kRepeatMs = 500;

long long nowMs()
{
    // The steady clock reads the monotonic clock, which a handler may read.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

extern "C" void onStopSignal(int signal)
{
    const long long now = nowMs();
    if (firstSignal)
    {
        if (now - firstAt >= kRepeatMs) std::_Exit(128 + signal);
    }
    else
    {
        firstAt = now;
        firstSignal = signal;
    }
    // std::signal may reset the handler to the default on some C libraries.
    std::signal(signal, onStopSignal);
}

} // namespace

void installStopSignals()
{
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
}

int stopSignal()
{
    return firstSignal;
}

} // namespace kelvo::platform
