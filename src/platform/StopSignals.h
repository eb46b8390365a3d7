// The interrupt and terminate signals (Ctrl+C in a terminal, `kill`,
// `timeout`) end the game as closing its window does: the main loop sees the
// request at its next pass, so gameClose runs and files are closed. A second
// signal ends the process at once, for a script caught in an endless loop.
// Installed before the window system starts, which then leaves them alone.
#pragma once

namespace kelvo::platform
{

// Call once in main, before any device exists.
void installStopSignals();

// The first stop signal that arrived, or 0.
int stopSignal();

} // namespace kelvo::platform
