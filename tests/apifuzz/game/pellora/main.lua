-- The script API fuzzer. From a seed it calls the functions, constructors and
-- methods of every table and class of the API reference (api_list.lua, which
-- the reference's generator writes) with arguments drawn from good values and
-- junk, hands objects of one class to the methods of another, keeps using
-- objects after they were removed or closed, sets every callback to a
-- function that itself calls and removes things, and now and then restarts
-- the script. Errors a call raises are expected (they are the API's argument
-- checks); what it looks for is the runtime crashing, hanging, leaking or
-- tripping a sanitizer.
--
-- Arguments (after the game folder): SEED PORT1 PORT2 STATEFILE [SKIP], SKIP
-- naming tables and classes to leave alone ("gui,Component"), to look past
-- a known fault.
-- Network calls name only 127.0.0.1 or ::1 and the two ports given, which
-- the test picked free for this run: nothing else is ever sent to.

local list = dofile("api_list.lua")
local seed = tonumber(arg[1]) or 1
local ports = {tonumber(arg[2]) or 47001, tonumber(arg[3]) or 47002}
local stateFile = arg[4]

-- Restarts: each run of the script continues the seed with a new stream.
local restarts = 0
if stateFile then
    local f = io.open(stateFile, "r")
    if f then
        restarts = tonumber(f:read("*l")) or 0
        f:close()
    end
end

-- xorshift32: the same sequence for a seed on every machine.
local rngState = (seed * 2654435761 + restarts * 40503 + 1) % 4294967296
if rngState == 0 then rngState = 1 end
local bit = require("bit")
local function rand32()
    local x = rngState
    x = bit.bxor(x, bit.lshift(x, 13))
    x = bit.bxor(x, bit.rshift(x, 17))
    x = bit.bxor(x, bit.lshift(x, 5))
    rngState = x % 4294967296
    return rngState
end
local function roll(n) return rand32() % n + 1 end          -- 1..n
local function chance(p) return rand32() / 4294967296 < p end
local function pick(t) return t[roll(#t)] end

local calls, raised = 0, 0
-- Entries called at least once in this run, for the coverage line.
local reached, reachedCount = {}, 0
local function reach(entry)
    if not reached[entry] then
        reached[entry] = true
        reachedCount = reachedCount + 1
    end
end

-- Functions (and their owners) the fuzzer must not call: ending the game
-- cuts the run short; restarts come from their own schedule below.
local skipped = {["kelvo.exitGame"] = true, ["kelvo.resetGame"] = true}
local skippedOwners = {}
for owner in (arg[5] or ""):gmatch("[^,]+") do skippedOwners[owner] = true end

-- What the reference lists, by owner; classes are the owners of methods.
local functions, methods, constructors = {}, {}, {}
for _, e in ipairs(list.functions) do
    if skippedOwners[e.owner] then
        -- left alone
    elseif e.kind == "method" then
        methods[e.owner] = methods[e.owner] or {}
        table.insert(methods[e.owner], e)
    elseif e.kind == "constructor" then
        table.insert(constructors, e)
    elseif not skipped[e.owner .. "." .. e.name] then
        table.insert(functions, e)
    end
end
local classes = {}
for name in pairs(methods) do table.insert(classes, name) end
table.sort(classes)

-- Objects made so far, by class, kept after they are removed or closed.
local objects = {}
local function keep(class, value)
    local t = type(value)
    if (t ~= "userdata" and t ~= "table") or not methods[class] then return end
    local pool = objects[class] or {}
    objects[class] = pool
    if #pool < 24 then table.insert(pool, value) else pool[roll(#pool)] = value end
end
local function anyObject()
    local class = pick(classes)
    local pool = objects[class]
    return pool and #pool > 0 and pick(pool) or nil
end

-- Numbers and texts the API handed back (slots, ids, texture names, guids).
local seenNumbers, seenTexts = {1, 0}, {"x"}
local function remember(value)
    if type(value) == "number" then
        if #seenNumbers < 64 then table.insert(seenNumbers, value) else seenNumbers[roll(64)] = value end
    elseif type(value) == "string" and #value < 200 then
        if #seenTexts < 64 then table.insert(seenTexts, value) else seenTexts[roll(64)] = value end
    end
end

local huge = string.rep("W", 70000)
local junk = {
    function() return nil end, function() return true end, function() return false end,
    function() return 0 / 0 end, function() return math.huge end, function() return -math.huge end,
    function() return 2 ^ 31 end, function() return -2 ^ 31 end, function() return 2 ^ 31 - 1 end,
    function() return 2 ^ 32 end, function() return 2 ^ 53 end, function() return -2 ^ 53 end,
    function() return 1e308 end, function() return -1 end, function() return 0.5 end,
    function() return "" end, function() return huge end, function() return "\0" end,
    function() return "%s%n%d" end, function() return "12" end, function() return "\255\254\128" end,
    function() return {} end, function() return {1, 2, 3} end, function() return {{}, x = {}} end,
    function() return print end, function() return coroutine.create(print) end,
    function() return anyObject() end, function() return anyObject() end,
}
local function junkValue() return pick(junk)() end

-- Files: copies of real assets and damaged ones, all in the game's own
-- folder, the user folder or the temp folder of this run.
local assets = {"demo.spr", "skin.spr", "demo.par", "boom.ogg", "music.ogg", "font.fnt", "title.fnt",
                "knot.obj", "crt.frag", "star.png", "photo.jpg", "settings.xml", "pack.zip",
                "cut.spr", "cut.ogg", "cut.png", "cut.par", "cut.jpg", "cut.xml", "noise.bin"}
local paths = {"$TEMP$/fuzz/a.txt", "$TEMP$/fuzz/b.sav", "$USERDATA$/fuzz/c.xml", "$USERDATA$/d.sav",
               "$TEMP$/fuzz", "$GAME_RESOURCES$/assets", "$GAME_RESOURCES$/assets/pack.zip/inner.txt",
               "$NOPE$/x", "fuzz-relative.txt", "assets/none.png", "$TEMP$/fuzz/\228\184\173.txt"}
local function path()
    if chance(0.6) then
        local name = pick(assets)
        return chance(0.5) and "$GAME_RESOURCES$/assets/" .. name or "assets/" .. name
    end
    return pick(paths)
end

local words = {"hello", "Hello, world", "caption #1red#7 text", "\206\177\206\178", "a\nb\tc", "",
               "frame", "walk", "star", "idle", "fire", "PLAYER"}
local function text() return chance(0.7) and pick(words) or pick(seenTexts) end

local tableKeys = {"radius", "width", "height", "density", "friction", "restitution", "type", "x", "y",
                   "isSensor", "bullet", "angle", "fixedRotation", "userData", "category", "mask",
                   "group", "name", "value", 1, 2, 3}
local function randomTable(depth)
    local t = {}
    for _ = 1, roll(6) - 1 do
        local v
        if depth < 2 and chance(0.15) then v = randomTable(depth + 1)
        elseif chance(0.6) then v = (roll(2001) - 1001) / (chance(0.5) and 1 or 10)
        else v = chance(0.5) and text() or junkValue() end
        t[pick(tableKeys)] = v
    end
    return t
end

local componentTypes = {"label", "button", "checkbox", "combobox", "radiolist", "editbox", "window",
                        "frame", "dframe", "layout", "tabrow", "listbox", "vscroll", "hscroll",
                        "clickarea", "modal"}

local callFunction -- set below: a function that makes a few random calls

-- A good value for a parameter, guessed from its name.
local function good(name, class)
    local n = name:lower()
    if n == "host" then return chance(0.5) and "127.0.0.1" or "::1" end
    if n == "port" then return pick(ports) end
    if n == "family" then return pick({4, 6, 0}) end
    if n == "type" and chance(0.7) then return pick(componentTypes) end
    if n:find("path") or n:find("file") or n:find("folder") or n:find("package") then return path() end
    if n == "self" then return class and objects[class] and pick(objects[class]) or anyObject() end
    if n == "component" or n == "parent" then return objects.Component and pick(objects.Component) end
    if n == "other" or n == "writefile" then return anyObject() end
    if n == "f" or n:find("func") then return callFunction end
    if n == "definition" or n == "shape" or n == "fixture" or n == "options" or n == "constants"
        or n == "values" or n == "indices" or n:find("coordinates") or n:match("^[xyzuvargbn]s$") then
        return randomTable(0)
    end
    if n == "a" or n == "r" or n == "g" or n == "b" or n:match("^[argb]%d$") then return roll(256) - 1 end
    if n:find("text") or n:find("title") or n:find("caption") or n:find("name") or n == "value"
        or n == "animation" or n == "prefix" or n == "filter" or n == "pattern" or n == "mode"
        or n == "char" then
        return chance(0.3) and pick(seenNumbers) or text()
    end
    if n:find("visible") or n:find("enable") or n == "on" or n == "flag" or n:find("ed$")
        or n == "loop" or n == "relative" or n == "mirror" or n == "solid" or n == "empty"
        or n == "pack" or n == "resize" or n == "centre" or n == "interrupt" or n == "raw" then
        return chance(0.5)
    end
    if n:find("id") or n == "slot" or n == "index" or n == "guid" or n == "mesh" or n == "node"
        or n == "n" or n == "type" or n:find("count") then
        return chance(0.6) and pick(seenNumbers) or roll(20) - 2
    end
    if chance(0.2) then return (roll(2001) - 1001) / 10 end
    return roll(900) - 50
end

-- Arguments for one call: usually what the signature names, sometimes too
-- few or too many, each a good value or junk. A host is never left out or
-- junk, so nothing goes to an address the function would pick itself.
local function arguments(entry, class)
    local params = entry.params
    local count = #params
    local hostAt
    for i, p in ipairs(params) do if p == "host" then hostAt = i end end
    if chance(0.2) then count = roll(count + 1) - 1 end
    if chance(0.1) then count = count + roll(3) end
    if hostAt and count < hostAt then count = hostAt end
    local args = {}
    for i = 1, count do
        local name = params[i] or "extra"
        if name == "host" or name == "port" or not chance(0.25) then
            args[i] = good(name == "..." and "value" or name, class)
        else
            args[i] = junkValue()
        end
    end
    return args, count
end

local function record(ok, ...)
    calls = calls + 1
    if not ok then
        raised = raised + 1
        return
    end
    for i = 1, select("#", ...) do remember((select(i, ...))) end
    return ...
end

local function callEntry(entry)
    if entry.kind == "function" then
        local owner = _G[entry.owner]
        local f = owner and owner[entry.name]
        if type(f) ~= "function" then return end
        reach(entry)
        local args, count = arguments(entry)
        local ok, result = pcall(f, unpack(args, 1, count))
        record(ok, result)
        if ok then
            local returns = entry.returns or ""
            for _, class in ipairs(classes) do
                if returns:find(class, 1, true) == 1 then keep(class, result) end
            end
        end
    elseif entry.kind == "constructor" then
        local f = _G[entry.owner]
        if not f then return end
        reach(entry)
        local args, count = arguments(entry)
        local ok, result = pcall(f, unpack(args, 1, count))
        record(ok, result)
        if ok then keep(entry.owner, result) end
    end
end

-- A method of a class, on one of its objects or, now and then, on an object
-- of another class or on junk.
local function callMethod(class)
    local entry = pick(methods[class])
    local own = objects[class]
    if not own or #own == 0 then return end
    local f
    local okIndex, found = pcall(function() return own[1][entry.name] end)
    if okIndex then f = found end
    if type(f) ~= "function" then return end
    reach(entry)
    local self = pick(own)
    if chance(0.08) then self = anyObject() elseif chance(0.04) then self = junkValue() end
    local args, count = arguments(entry, class)
    local ok, result = pcall(f, self, unpack(args, 1, count))
    record(ok, result)
    if ok then
        local returns = entry.returns or ""
        for _, c in ipairs(classes) do
            if returns:find(c, 1, true) == 1 then keep(c, result) end
        end
    end
end

local objectCallbacks = {}
for _, c in ipairs(list.callbacks) do
    if c.owner ~= "" then
        objectCallbacks[c.owner] = objectCallbacks[c.owner] or {}
        table.insert(objectCallbacks[c.owner], c.name)
    end
end

local depth = 0
local function randomCall()
    local r = rand32() % 100
    if r < 35 then
        callEntry(pick(functions))
    elseif r < 42 then
        callEntry(pick(constructors))
    elseif r < 92 then
        callMethod(pick(classes))
    else
        -- A callback field on an object: one that calls and removes things.
        local class = chance(0.7) and "Component" or pick(classes)
        local names = objectCallbacks[class]
        local pool = objects[class]
        if names and pool and #pool > 0 then
            local target = pick(pool)
            pcall(function() target[pick(names)] = callFunction end)
        end
    end
end

-- Callbacks call a few things themselves, removing components among them,
-- but never nest deeper than a few levels.
callFunction = function(self, ...)
    if depth > 3 then return end
    depth = depth + 1
    for _ = 1, roll(4) do randomCall() end
    if type(self) == "table" and chance(0.2) then
        pcall(gui.removeComponent, self)
    end
    depth = depth - 1
end

for _, c in ipairs(list.callbacks) do
    if c.owner == "" then
        hook.add(c.name, function(...) pcall(callFunction, nil, ...) end)
    end
end

local passes = 0
hook.add("frameUpdate", function()
    passes = passes + 1
    for _ = 1, 150 do pcall(randomCall) end
    -- Now and then the whole script starts again.
    if passes > 20 and chance(0.01) then
        if stateFile then
            local f = io.open(stateFile, "w")
            if f then
                f:write(restarts + 1, "\n")
                f:close()
            end
        end
        kelvo.resetGame()
    end
end)
hook.add("frameRender", function()
    for _ = 1, 40 do pcall(randomCall) end
end)
hook.add("gameClose", function()
    -- The test adds these up over restarts and seeds.
    io.stdout:write(string.format("apifuzz: seed %d run %d: %d calls, %d raised, %d of %d entries\n",
                                  seed, restarts, calls, raised, reachedCount, #list.functions))
    io.stdout:flush()
end)
