-- Slow, paused and silent peers, as test_stalls.py runs them; the game times
-- its own frames. The environment says what it does:
--   ROLE     host: hosts "stalls" on PORT; join: joins it on 127.0.0.1;
--            joins: joins PORT with the built-in session and PORT2 with a
--            net object, half a second after the start, and reports how
--            long each took to fail
--   SEND     bytes a frame sent to the other side (the host to every client,
--            a joiner to the host), as numbered packets of type 1 of at most
--            16,000 bytes of text each
--   PAUSE    seconds of one frame spent asleep (a level load), one second
--            after the session connected
--   SECONDS  how long the game runs (default 20); packet 99 ends it sooner
-- Every event and every packet other than the numbered ones is printed; at
-- the end, the worst time between two frames less the game's own sleeps
-- (its 10 ms a frame, and the pause), "worst frame N ms", and what came of
-- the numbered packets.
local c = dofile("../../common.lua")
local role = os.getenv("ROLE") or ""
local send = tonumber(os.getenv("SEND") or "0")
local pause = tonumber(os.getenv("PAUSE") or "0")
local seconds = tonumber(os.getenv("SECONDS") or "20")
local port2 = tonumber(os.getenv("PORT2") or "0")

local started, last, worst, skip, napped = nil, nil, 0, false, 0
local connectedAt, paused = nil, false
local sentCount, expected, gaps = 0, 0, 0
local joinedAt, failures = nil, 0
local object

local function since(t) return string.format("%.1f", kelvo.getSeconds() - t) end

local function connected()
    connectedAt = connectedAt or kelvo.getSeconds()
end

local function sendStream()
    local left = send
    while left > 0 do
        local size = math.min(left, 16000)
        sentCount = sentCount + 1
        local values = {sentCount, string.rep("x", size)}
        if role == "host" then
            kelvo.broadcastPacket(1, values)
        else
            kelvo.sendPacket(1000, 1, values)
        end
        left = left - size
    end
end

local function finish()
    print(string.format("worst frame %d ms", math.floor(worst * 1000 + 0.5)))
    print(string.format("sent %d received %d gaps %d", sentCount, expected, gaps))
    kelvo.exitGame()
end

hook.add("gameInit", function()
    started = kelvo.getSeconds()
    if role == "host" then
        kelvo.startHost("stalls", "Host", c.port, 8)
        print("hosting")
    elseif role == "join" then
        kelvo.joinHost("stalls", "Joiner", "127.0.0.1", c.port)
    end
end)
hook.add("clientConnected", function(name, id)
    print("clientConnected " .. name .. " " .. id)
    connected()
end)
hook.add("clientDisconnected", function(id) print("clientDisconnected " .. id) end)
hook.add("connectSucceeded", function(id)
    print("connectSucceeded " .. id)
    connected()
end)
hook.add("connectFailed", function(reason)
    print("connectFailed " .. reason .. " after " .. since(joinedAt or started))
    failures = failures + 1
end)
hook.add("hostDisconnected", function() print("hostDisconnected") end)
hook.add("packetReceived", function(packetId, values, from)
    if packetId == 1 then
        if values[1] ~= expected + 1 then gaps = gaps + 1 end
        expected = values[1] or expected
        return
    end
    print(string.format("packetReceived %d from %d: %d values", packetId, from, table.maxn(values)))
    if packetId == 99 then finish() end
end)

hook.add("frameUpdate", function()
    local now = kelvo.getSeconds()
    if last and not skip then worst = math.max(worst, now - last - napped) end
    last, skip = now, false
    if now - started > seconds then
        finish()
        return
    end
    if role == "joins" and not joinedAt and now - started > 0.5 then
        joinedAt = now
        kelvo.joinHost("stalls", "Joiner", "127.0.0.1", c.port)
        object = net.createDevice()
        function object:onConnect(id) print("onConnect " .. id) end
        function object:onFail(reason)
            print("onFail " .. reason .. " after " .. since(joinedAt))
            failures = failures + 1
        end
        object:joinHost("stalls", "Object", "127.0.0.1", port2)
    end
    if role == "joins" and failures == 2 then
        finish()
        return
    end
    if connectedAt and pause > 0 and not paused and now - connectedAt > 1 then
        paused = true
        print("pausing")
        c.nap(pause * 1000)
        skip = true
        print("resumed")
    end
    if connectedAt and send > 0 then sendStream() end
    local before = kelvo.getSeconds()
    c.nap(10)
    napped = kelvo.getSeconds() - before
end)
