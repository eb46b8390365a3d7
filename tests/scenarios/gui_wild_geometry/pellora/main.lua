-- Positions, sizes, spacings and skin sizes at the ends of the 32-bit range
-- (found by the script API fuzzer): the GUI holds its rectangles within its
-- coordinate limit instead of letting the sums overflow.
local big, low = 2 ^ 31 - 1, -2 ^ 31
local function show(label, c)
    print(label .. " " .. table.concat({c:getRelativePosition()}, " ") .. " | " ..
        table.concat({c:getAbsolutePosition()}, " "))
end
hook.add("gameInit", function()
    gui.setSkinConstant(2, big)
    local w = gui.createComponent("window")
    w:setRelativePosition(big, big, big, big)
    show("window", w)
    local b = gui.createComponent("button", w)
    b:setRelativePosition(low, low, big, big)
    show("button", b)
    b:move(big, low)
    b:moveTo(big, big)
    b:setWidth(big)
    b:setHeight(low)
    show("moved", b)
    local list = gui.createComponent("listbox", w)
    list:setRelativePosition(low, 0, big, big)
    local layout = gui.createComponent("layout")
    for i = 1, 4 do
        local l = gui.createComponent("label", layout)
        l:setRelativePosition(0, 0, big, big)
    end
    layout:sortFlow(big, big, true, true)
    layout:sortVertically(big, true)
    layout:sortHorizontally(big)
    layout:sortRiver(true, big, big)
    show("layout", layout)
    for _, l in ipairs({gui.createComponent("label", layout), gui.createComponent("label", layout)}) do
        l:setRelativePosition(big, big, big, big)
    end
    layout:sortRiver(true, 100, 100)
    show("river", layout)
    local combo = gui.createComponent("combobox", w)
    combo:setRelativePosition(big, big, big, big)
    show("combo", combo)
    -- A negative size is an empty element, so sizes can be subtracted: a
    -- frame (whose buttons are laid out from its width) shrunk below nothing
    -- and centred on a parent of the widest size.
    local wide = gui.createComponent("label")
    wide:setRelativePosition(low, low, big, big)
    local frame = gui.createComponent("dframe", wide)
    frame:setRelativePosition(big, big, 0, 0)
    frame:setWidth(low)
    show("dframe", frame)
    frame:centerOnParent()
    show("centred", frame)
end)
hook.add("frameUpdate", function() end)
hook.add("frameRender", function() end)
hook.add("gameClose", function() print("closed") end)
