-- The callbacks keyRelease, mouseRelease, mouseMove, mouseWheel,
-- windowFocus and windowResize, the keys table, the
-- console switch, shapes given junk, and a callback first added after its
-- first occasion staying off.
hook.add("keyPress", function(k) print("keyPress " .. k .. (k == keys.left and " left" or "")) end)
hook.add("keyRelease", function(k)
    print("keyRelease " .. k .. " held " .. tostring(kelvo.isKeyPressed(k)))
end)
hook.add("mouseMove", function(x, y) print("mouseMove " .. x .. " " .. y) end)
hook.add("mouseButton", function(x, y, b, n)
    print(string.format("mouseButton %d %d %d %d at %d %d", x, y, b, n, kelvo.getMousePosition()))
end)
hook.add("mouseRelease", function(x, y, b)
    print(string.format("mouseRelease %d %d %d held %s", x, y, b, tostring(kelvo.isMouseButtonPressed(b))))
end)
hook.add("mouseWheel", function(x, y, n) print(string.format("mouseWheel %d %d %g", x, y, n)) end)
hook.add("windowFocus", function(focused) print("windowFocus " .. tostring(focused)) end)
hook.add("windowResize", function(w, h)
    print("windowResize " .. w .. " " .. h .. " screen " .. table.concat({video.getScreenSize()}, "x"))
end)

print("keys " .. table.concat({keys.a, keys.f11, keys.enter, keys["7"], keys.kp5, keys.escape}, " "))
print("console " .. tostring(kelvo.isConsoleVisible()))
kelvo.setConsoleVisible(false)
print("console " .. tostring(kelvo.isConsoleVisible()))

local frames = 0
local many = {}
for i = 1, 2000 do many[i] = i end
hook.add("frameUpdate", function()
    frames = frames + 1
    if frames == 4 then
        -- keyCharacter came first in pass 2 with no entry: it stays off.
        hook.add("keyCharacter", function(c) print("late keyCharacter " .. c) end)
    end
    if frames == 8 then video.setScreenSize(1024, 768) end
end)
hook.add("frameRender", function()
    video.renderCircle()
    video.renderCircle(1, 2, "x")
    video.renderCircle(10, 10, 0 / 0, false, 255, 1, 2, 3)
    video.renderCircle(10, 10, 1e30)
    video.renderPolygon()
    video.renderPolygon("nope")
    video.renderPolygon({})
    video.renderPolygon({1, 2, 3})
    video.renderPolygon({1, 2, 3, 4, "x", 6, 7, 8})
    video.renderPolygon({0, 0, 1 / 0, 5, 9, 9}, true, 128)
    video.renderPolygon({0, 0, 50, 0, 25, 40}, false, 255, 10, 20, 30)
    video.renderPolygon(many)
end)
