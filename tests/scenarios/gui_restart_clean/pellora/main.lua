-- Ctrl+R while an edit box has the keyboard restarts all the same, and the
-- new script starts from a clean GUI: no skin package, sizes or focus left
-- from the last run. A click made with fakeButtonClick in gameInit reaches
-- onClick.
local RUNS = "$USERDATA$/GuiRestart/runs.txt"
kelvo.getUserFolderPath("GuiRestart")
local run = 0
local marker = ReadFile(RUNS)
if marker:isOk() then run = marker:readInt() end
marker:close()
local out = WriteFile(RUNS)
out:writeInt(run + 1)
out:close()

local function sizes(when)
    local button = gui.createComponent("button")
    local _, _, width = button:getRelativePosition()
    local box = gui.showMessageBox("Sizes", "A box as wide as the skin says.", "ok", false)
    local _, _, boxWidth = box:getRelativePosition()
    print(string.format("run %d %s: button %d, box %d", run + 1, when, width, boxWidth))
    gui.removeComponent(button)
    gui.removeComponent(box)
end

hook.add("gameInit", function()
    sizes("before the skin")
    gui.setSkin("skin.spr")
    gui.setSkinConstant(4, 300)
    sizes("with the skin")
    local go = gui.createComponent("button")
    function go:onClick() print("clicked in gameInit") end
    go:fakeButtonClick()
    local name = gui.createComponent("editbox")
    name:setRelativePosition(10, 10, 200, 24)
    -- The first run types into it; the second lets the keys go to the game.
    if run == 0 then name:setFocus() end
end)
hook.add("keyPress", function(key) print("key " .. key) end)
hook.add("keyCharacter", function(char) print("character " .. char) end)
hook.add("gameClose", function() print("closing run " .. (run + 1)) end)
