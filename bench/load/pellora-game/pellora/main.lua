-- The host of the load benchmark (bench/load/run.py): hosts "load" on
-- LOAD_PORT for LOAD_CLIENTS clients, 60 frames a second (each frame sleeps
-- what is left of its 1/60 s, as vertical sync would), and every frame
-- broadcasts the positions of 64 players (128 numbers, about 650 bytes).
-- Clients send numbered packets of type 1; a packet of type 3 says how many
-- a client sent. From the moment the last client arrives it measures for
-- LOAD_SECONDS: every pass of the main loop (from the end of one frame's
-- sleep to the start of the next), the process's CPU time and its resident
-- memory. Then it waits up to 15 s for the clients' counts and prints
--   result ready
--   result window passes=N p50=.. p99=.. max=.. cpu=.. rss0=.. rss1=..
--   result client id=N received=R gaps=G reported=S|none departed=true|false
--   result departed N
local ffi = require("ffi")
ffi.cdef [[
    typedef struct { long sec; long nsec; } load_timespec;
    int clock_gettime(int clock, load_timespec* out);
    int nanosleep(const load_timespec* wanted, load_timespec* left);
]]
local CLOCK_MONOTONIC, CLOCK_PROCESS_CPUTIME_ID = 1, 2
local ts, wanted = ffi.new("load_timespec"), ffi.new("load_timespec")
local function clock(which)
    ffi.C.clock_gettime(which, ts)
    return tonumber(ts.sec) + tonumber(ts.nsec) * 1e-9
end
local function sleep(seconds)
    if seconds <= 0 then return end
    wanted.sec = math.floor(seconds)
    wanted.nsec = (seconds - math.floor(seconds)) * 1e9
    ffi.C.nanosleep(wanted, nil)
end
local function report(format, ...)
    io.stdout:write("result " .. string.format(format, ...) .. "\n")
    io.stdout:flush()
end
local function residentKiB()
    local f = io.open("/proc/self/status")
    if not f then return 0 end
    local kib = tonumber(f:read("*a"):match("VmRSS:%s*(%d+)")) or 0
    f:close()
    return kib
end

local port = tonumber(os.getenv("LOAD_PORT") or "3000")
local clients = tonumber(os.getenv("LOAD_CLIENTS") or "64")
local seconds = tonumber(os.getenv("LOAD_SECONDS") or "60")
local FRAME = 1 / 60

local connected, departed = 0, 0
local received, gaps, reported, gone = {}, {}, {}, {}
local windowStart, windowEnd, cpuStart, rssStart, rssEnd, cpuEnd
local passes, sleptUntil, frame, nextFrame = {}, nil, 0, nil
local state = {}
for i = 1, 128 do state[i] = i + 0.5 end

local function finish()
    table.sort(passes)
    local function at(p) return passes[math.max(1, math.ceil(p * #passes))] * 1000 end
    report("window passes=%d p50=%.3f p99=%.3f max=%.3f cpu=%.4f rss0=%d rss1=%d", #passes, at(0.5),
           at(0.99), passes[#passes] * 1000, (cpuEnd - cpuStart) / (windowEnd - windowStart), rssStart,
           rssEnd)
    for id, count in pairs(received) do
        report("client id=%d received=%d gaps=%d reported=%s departed=%s", id, count, gaps[id],
               tostring(reported[id] or "none"), tostring(gone[id] == true))
    end
    report("departed %d", departed)
    kelvo.exitGame()
end

hook.add("gameInit", function()
    kelvo.startHost("load", "Host", port, clients + 1)
    report("ready")
end)
hook.add("clientConnected", function(name, id)
    received[id], gaps[id] = 0, 0
    connected = connected + 1
    if connected == clients then
        windowStart, cpuStart, rssStart = clock(CLOCK_MONOTONIC), clock(CLOCK_PROCESS_CPUTIME_ID), residentKiB()
        report("all connected")
    end
end)
hook.add("clientDisconnected", function(id)
    departed = departed + 1
    gone[id] = true
end)
hook.add("packetReceived", function(packetId, values, from)
    if packetId == 1 then
        if values[1] ~= received[from] + 1 then gaps[from] = gaps[from] + 1 end
        received[from] = received[from] + 1
    elseif packetId == 3 then
        reported[from] = values[1]
    end
end)

hook.add("frameUpdate", function()
    local now = clock(CLOCK_MONOTONIC)
    frame = frame + 1
    state[1] = frame
    kelvo.broadcastPacket(2, state)
    if windowStart and not windowEnd then
        if now - windowStart >= seconds then
            windowEnd, cpuEnd, rssEnd = now, clock(CLOCK_PROCESS_CPUTIME_ID), residentKiB()
        end
    end
    if windowEnd then
        local all = true
        for id in pairs(received) do all = all and (reported[id] ~= nil or gone[id]) end
        if all or now - windowEnd > 15 then
            finish()
            return
        end
    end
    -- A pass: from the end of the last sleep (the rest of that frame, the
    -- delivery of what arrived, this frameUpdate) to this sleep.
    local work = clock(CLOCK_MONOTONIC)
    if windowStart and not windowEnd and sleptUntil then passes[#passes + 1] = work - sleptUntil end
    nextFrame = math.max((nextFrame or now) + FRAME, work)
    sleep(nextFrame - work)
    sleptUntil = clock(CLOCK_MONOTONIC)
end)
