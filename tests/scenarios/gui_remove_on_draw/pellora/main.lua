-- Components removed from their own onDraw, before and after their children
-- are drawn, and a window removed from its child's onDraw: the frame goes on
-- and the next frames draw what is left.
local draws = {}
local function note(name) draws[name] = (draws[name] or 0) + 1 end
hook.add("gameInit", function()
    local before = gui.createComponent("label", nil, "before")
    before:setRelativePosition(10, 10, 100, 20)
    before:setReportOnDraw(1)
    before.onDraw = function(self) note("before"); print("before removed " .. gui.removeComponent(self)) end
    local after = gui.createComponent("window", nil, "after")
    after:setRelativePosition(10, 40, 200, 100)
    gui.createComponent("label", after):setRelativePosition(5, 5, 50, 20)
    after:setReportOnDraw(2)
    after.onDraw = function(self) note("after"); print("after removed " .. gui.removeComponent(self)) end
    local window = gui.createComponent("window", nil, "parent")
    window:setRelativePosition(300, 40, 200, 100)
    local first = gui.createComponent("label", window, "first")
    first:setRelativePosition(5, 30, 50, 20)
    first:setReportOnDraw(1)
    first.onDraw = function() note("first"); print("parent removed " .. gui.removeComponent("parent")) end
    local second = gui.createComponent("label", window, "second")
    second:setRelativePosition(5, 60, 50, 20)
    second:setReportOnDraw(2)
    second.onDraw = function() note("second") end
    local stays = gui.createComponent("label", nil, "stays")
    stays:setRelativePosition(10, 200, 100, 20)
    stays:setReportOnDraw(2)
    stays.onDraw = function() note("stays") end
end)
local pass = 0
hook.add("frameUpdate", function()
    pass = pass + 1
    if pass == 4 then
        print(string.format("draws: before %d, after %d, first %d, second %d, stays %d",
            draws.before or 0, draws.after or 0, draws.first or 0, draws.second or 0, draws.stays or 0))
    end
end)
