/*
 * Runs one game script's Lua state and passes the engine's events into it. init builds the state,
 * the arg table, the kelvo library and the hook code, and the script libraries, then runs main.lua
 * and keeps a registry reference to hook.call. Each event method then goes through callback, which
 * pushes hook.call, the event name and the arguments and calls them through protectedCall with a
 * traceback handler. Each slot in m_callbacks goes from untried to active or off, and an error
 * switches it off and prints an error screen whose place screenshotWritten later extends.
 * g_manager points at the live manager.
 */
#include "host/CLuaManager.h"

#include "core/Output.h"
#include "host/CNetCatcher.h"
#include "io/IFileSystem.h"
#include "lua/CLuaAudioLibrary.h"
#include "lua/CLuaBox2dLibrary.h"
#include "lua/CLuaFileLibrary.h"
#include "lua/CLuaGuiLibrary.h"
#include "lua/CLuaKelvoLibrary.h"
#include "lua/CLuaNetLibrary.h"
#include "lua/CLuaParticleLibrary.h"
#include "lua/CLuaRaknetLibrary.h"
#include "lua/LuaPacketTable.h"
#include "lua/CLuaWChar.h"
#include "lua/CLuaXMLLibrary.h"
#include "lua/CLuaVideoLibrary.h"
#include "lua/luaCpp/LuaHelpers.h"
#include "net/CNetSession.h"
#include "net/CVariablePacketParser.h"
#include "other/IKelvoDevice.h"

#include <lua.hpp>

extern const char pellora_hook_lua[];
extern const unsigned pellora_hook_lua_size;

namespace pellora::lua
{
namespace
{

// The error screen's second line; its place in the print list tells where
// the screenshot line goes.
const char* const kResetLine = "Press #4CTRL+R#7 to reset the script parser";

// Set in init before any script code runs, and cleared only by the destructor of the manager it
// names.
CLuaManager* g_manager = nullptr;
// arg[0], then arg[1] ...
std::vector<zu::core::CString> g_scriptArguments;

// lua_tolstring also turns numbers into text; other error values, such as tables or nil, get a
// description that names their type.
zu::core::CString errorText(lua_State* L, int index)
{
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    if (text)
        return zu::core::CString(text, length);
    return zu::core::CString("(error object is a ") + luaL_typename(L, index) + " value)";
}

} // namespace

CLuaManager::CLuaManager() = default;

CLuaManager* CLuaManager::get() { return g_manager; }

void CLuaManager::setScriptArguments(const zu::core::CString& game,
                                     const std::vector<zu::core::CString>& arguments)
{
    // Replaces the stored list and puts the game first, so that it lands at arg[0].
    g_scriptArguments.assign(1, game);
    g_scriptArguments.insert(g_scriptArguments.end(), arguments.begin(), arguments.end());
}

void CLuaManager::init(zu::IKelvoDevice* device)
{
    m_device = device;
    m_audioDriver = device ? device->getAudioDriver() : nullptr;

    m_state = luaL_newstate();
    if (!m_state)
    {
        addErrorLine("Could not create the script state (out of memory)");
        return;
    }
    luaL_openlibs(m_state);
    // The array part is sized for the entries, plus one hash slot because index 0 is outside Lua's
    // array part.
    lua_createtable(m_state, int(g_scriptArguments.size()), 1);
    for (size_t i = 0; i < g_scriptArguments.size(); ++i)
    {
        zu::lua::pushText(m_state, g_scriptArguments[i]);
        // Indices start at 0: the game is arg[0] and the first command-line argument is arg[1].
        lua_rawseti(m_state, -2, int(i));
    }
    lua_setglobal(m_state, "arg");
    // The kelvo functions find the manager through the process-wide pointer
    // while main.lua runs.
    g_manager = this;
    m_kelvoLibrary = new zu::lua::CLuaKelvoLibrary(this);
    m_kelvoLibrary->install(m_state);

    // A broken hook is reported, but init goes on, so main.lua still runs and its own errors still
    // show.
    if (luaL_loadbuffer(m_state, pellora_hook_lua, pellora_hook_lua_size, "=hook") != 0 ||
        lua_pcall(m_state, 0, 0, 0) != 0)
    {
        addErrorLine(errorText(m_state, -1));
        lua_pop(m_state, 1);
    }

    zu::lua::CLuaWChar::install(m_state);
    m_netLibrary = new zu::lua::CLuaNetLibrary(device, m_state);
    m_netLibrary->install(m_state);
    zu::lua::CLuaRaknetLibrary::install(m_state);
    m_fileLibrary = new zu::lua::CLuaFileLibrary(device ? device->getFileSystem() : nullptr);
    m_fileLibrary->install(m_state);
    zu::lua::CLuaXMLLibrary::install(m_state);
    m_audioLibrary = new zu::lua::CLuaAudioLibrary(m_audioDriver);
    m_audioLibrary->install(m_state);
    m_box2dLibrary = new zu::lua::CLuaBox2dLibrary();
    m_box2dLibrary->install(m_state);
    m_videoLibrary = new zu::lua::CLuaVideoLibrary(device ? device->getVideoDriver() : nullptr,
                                                   device ? device->getGUIEnvironment() : nullptr,
                                                   device);
    m_videoLibrary->install(m_state);
    m_guiLibrary = new zu::lua::CLuaGuiLibrary(device ? device->getGUIEnvironment() : nullptr,
                                               m_state);
    m_guiLibrary->install(m_state);
    m_particleLibrary = new zu::lua::CLuaParticleLibrary(
        device ? device->getVideoDriver() : nullptr, m_audioDriver);
    m_particleLibrary->install(m_state);

    // Read through the file system, so a zipped game's script comes from its
    // archive as everything else does.
    zu::io::IFileSystem* fs = device ? device->getFileSystem() : nullptr;
    const zu::core::CString mainPath = "$GAME_RESOURCES$/pellora/main.lua";
    const bool ran =
        zu::lua::loadScriptFile(m_state, fs, mainPath) == 0 && lua_pcall(m_state, 0, 0, 0) == 0;
    // Packets queued while main.lua ran are sent now, whether it succeeded or not.
    zu::net::CNetSession::flushAll();
    if (!ran)
    {
        addErrorLine(errorText(m_state, -1));
        lua_pop(m_state, 1);
        // The hook reference stays unset, so isScriptLoaded is false and every callback returns at
        // once.
        m_hookRef = -1;
        return;
    }

    lua_getglobal(m_state, "hook");
    if (lua_istable(m_state, -1))
    {
        lua_getfield(m_state, -1, "call");
        // luaL_ref pops hook.call. A hook table without call stores nil, for which luaL_ref
        // returns LUA_REFNIL (-1), so the callbacks stay off.
        m_hookRef = luaL_ref(m_state, LUA_REGISTRYINDEX);
    }
    else
    {
        addErrorLine("The script replaced the hook table; no callback will be made");
        m_hookRef = -1;
    }
    // Pops the hook global in either branch, leaving the stack as main.lua left it.
    lua_pop(m_state, 1);
}

CLuaManager::~CLuaManager()
{
    // gameClose runs while every script library still exists, so a handler may
    // use any of them (to save the game, say). The state is closed before the
    // libraries go, so finalizers of their objects still find them.
    if (m_state)
    {
        // gameClose goes through the usual checks, so it is skipped when the script never loaded
        // or its slot is off.
        callback(CB_GAME_CLOSE, "gameClose", [](lua_State*) { return 0; });
        // The script's sessions end with it, before the next script starts:
        // the net objects' connections close and their devices go while the
        // state they call into is still open.
        delete m_netLibrary;
        m_netLibrary = nullptr;
        // Every component of this script goes before the state closes, so a
        // restarted script starts with an empty GUI and no old callbacks.
        delete m_guiLibrary;
        m_guiLibrary = nullptr;
        if (pellora::CNetCatcher* session = pellora::CNetCatcher::get()) session->disconnect();
        lua_close(m_state);
        m_state = nullptr;
    }
    // After the branch above, these two are already null; the deletes that follow cover the
    // remaining libraries either way.
    delete m_netLibrary;
    m_netLibrary = nullptr;
    delete m_guiLibrary;
    m_guiLibrary = nullptr;
    delete m_fileLibrary;
    m_fileLibrary = nullptr;
    delete m_audioLibrary;
    m_audioLibrary = nullptr;
    delete m_box2dLibrary;
    m_box2dLibrary = nullptr;
    delete m_particleLibrary;
    m_particleLibrary = nullptr;
    delete m_videoLibrary;
    m_videoLibrary = nullptr;
    delete m_kelvoLibrary;
    m_kelvoLibrary = nullptr;
    // The global is cleared only while it still names this manager, so a newer manager's pointer
    // survives.
    if (g_manager == this)
        g_manager = nullptr;
    m_printList.clear();
}

void CLuaManager::addErrorLine(const zu::core::CString& line)
{
    m_printingErrorScreen = true;
    addPrintLine(line);
    m_printingErrorScreen = false;
}

void CLuaManager::addPrintLine(const zu::core::CString& line)
{
    // Each line keeps whether it was printed as part of an error report, which decides whether it
    // shows while the console is hidden.
    m_printList.push_back({line, m_printingErrorScreen});
    // The script's own lines stay in a quiet log.
    zu::core::zuLog(zu::core::ELL_SCRIPT, "Lua: %s", line.c_str());
}

template <class PushArgs>
void CLuaManager::callback(ECallbackSlot slot, const char* name, PushArgs pushArgs)
{
    zu::core::CLock lock(m_lock);
    // With no hook (failed or replaced), no state, or a switched-off slot, the call is skipped and
    // pushArgs never runs.
    if (m_hookRef < 0 || !m_state || m_callbacks[slot] == CALLBACK_OFF)
        return;
    lua_rawgeti(m_state, LUA_REGISTRYINDEX, m_hookRef);
    lua_pushstring(m_state, name);
    // hook.call gets the event name first and then the pushed arguments.
    int nargs = 1 + pushArgs(m_state);
    if (protectedCall(nargs, name))
    {
        // Only the first successful call decides: a result that reads as integer 0 (a non-number
        // also reads as 0) makes the slot active, and any other value switches it off.
        if (m_callbacks[slot] == CALLBACK_UNTRIED)
            m_callbacks[slot] = lua_tointeger(m_state, -1) == 0 ? CALLBACK_ACTIVE : CALLBACK_OFF;
        lua_pop(m_state, 1);
    }
    else
        m_callbacks[slot] = CALLBACK_OFF;
    // The packets the callback sent leave now, together.
    zu::net::CNetSession::flushAll();
}

bool CLuaManager::protectedCall(int nargs, const char* callbackName)
{
    lua_State* L = m_state;
    // The function sits just below its arguments: with 5 values on the stack and nargs 2, it is at
    // index 3.
    int functionIndex = lua_gettop(L) - nargs;
    lua_pushcfunction(L, zu::lua::tracebackHandler);
    // The handler goes under the function: in that example the handler is at 3, the function at 4
    // and the arguments at 5 and 6.
    lua_insert(L, functionIndex);
    int status = lua_pcall(L, nargs, 1, functionIndex);
    // After the call, the one result or error sits just above the handler, and removing the
    // handler moves it to where the function was.
    lua_remove(L, functionIndex);
    if (status == 0)
        return true;
    zu::core::CString error = errorText(L, -1);
    // The message is popped before printing, so nothing is left on the stack after a failure.
    lua_pop(L, 1);
    printErrorScreen(error, callbackName);
    return false;
}

void CLuaManager::printThroughScript(const zu::core::CString& line)
{
    // The line goes to the script-side print, which may not reach addPrintLine; printErrorScreen
    // checks the list's size to find out.
    zu::lua::printThroughScript(m_state, line);
}

void CLuaManager::printErrorScreen(const zu::core::CString& error, const char* callbackName)
{
    // Every line of the screen stays on the console when it is hidden.
    const bool wasErrorScreen = m_printingErrorScreen;
    m_printingErrorScreen = true;
    printThroughScript("A Lua script error has occurred!");
    const size_t before = m_printList.size();
    printThroughScript(kResetLine);
    // The screenshot line comes once the file exists (screenshotWritten), in
    // this place when the lines went to the console.
    m_screenshotLineAt.push_back(m_printList.size() == before + 1 ? m_printList.size() : 0);
    // Taken once the frame showing these lines is finished.
    m_errorScreenshotDue = true;
    printThroughScript("");
    size_t start = 0;
    while (true)
    {
        size_t end = error.find('\n', start);
        // Each line of the message is printed on its own: "a\nb" gives "a" and then "b", and the
        // last piece takes the rest through npos.
        printThroughScript(error.substr(start, end == zu::core::CString::npos ? end : end - start));
        if (end == zu::core::CString::npos)
            break;
        start = end + 1;
    }
    // callbackName is null for errors that no callback raised, which switch nothing off.
    if (callbackName)
        printThroughScript(zu::core::CString("The callback ") + callbackName +
                           " has been switched off");
    m_printingErrorScreen = wasErrorScreen;
}

void CLuaManager::screenshotWritten(bool written)
{
    zu::core::CLock lock(m_lock);
    const zu::core::CString line = "A screenshot of this error has been saved";
    // Latest first, so the earlier places stay where they were.
    for (auto at = m_screenshotLineAt.rbegin(); written && at != m_screenshotLineAt.rend(); ++at)
    {
        // A stored place is used only while the reset line still sits just before it; if the list
        // was cleared or changed, the line goes through the script's print.
        if (*at > 0 && *at <= m_printList.size() && m_printList[*at - 1].text == kResetLine)
        {
            // With places 5 and 11, the line goes in at 11 first, so place 5 still follows its own
            // reset line.
            m_printList.insert(m_printList.begin() + std::ptrdiff_t(*at), {line, true});
            zu::core::zuLog(zu::core::ELL_SCRIPT, "Lua: %s", line.c_str());
        }
        else
        {
            m_printingErrorScreen = true;
            printThroughScript(line);
            m_printingErrorScreen = false;
        }
    }
    // The places are cleared even when no file was written, so a failed screenshot never gets its
    // line later.
    m_screenshotLineAt.clear();
}

void CLuaManager::frameUpdate(float dt)
{
    zu::core::CLock lock(m_lock);
    // The net objects' callbacks come just before frameUpdate.
    if (m_netLibrary) m_netLibrary->poll();
    callback(CB_FRAME_UPDATE, "frameUpdate", [dt](lua_State* L) {
        lua_pushnumber(L, dt);
        return 1;
    });
}

void CLuaManager::frameRender()
{
    // The render flag is set only around frameRender, the phase in which sprite states cannot be
    // made or removed.
    if (m_videoLibrary)
        m_videoLibrary->setInRender(true);
    callback(CB_FRAME_RENDER, "frameRender", [](lua_State*) { return 0; });
    if (m_videoLibrary)
        m_videoLibrary->setInRender(false);
}

void CLuaManager::gameInit()
{
    callback(CB_GAME_INIT, "gameInit", [](lua_State*) { return 0; });
}

void CLuaManager::mouseButton(int x, int y, int button, int clicks)
{
    callback(CB_MOUSE_BUTTON, "mouseButton", [=](lua_State* L) {
        lua_pushinteger(L, x);
        lua_pushinteger(L, y);
        lua_pushinteger(L, button);
        lua_pushinteger(L, clicks);
        return 4;
    });
}

void CLuaManager::keyPress(int key)
{
    callback(CB_KEY_PRESS, "keyPress", [=](lua_State* L) {
        lua_pushinteger(L, key);
        return 1;
    });
}

void CLuaManager::keyRelease(int key)
{
    callback(CB_KEY_RELEASE, "keyRelease", [=](lua_State* L) {
        lua_pushinteger(L, key);
        return 1;
    });
}

void CLuaManager::mouseRelease(int x, int y, int button)
{
    callback(CB_MOUSE_RELEASE, "mouseRelease", [=](lua_State* L) {
        lua_pushinteger(L, x);
        lua_pushinteger(L, y);
        lua_pushinteger(L, button);
        return 3;
    });
}

void CLuaManager::mouseMove(int x, int y)
{
    callback(CB_MOUSE_MOVE, "mouseMove", [=](lua_State* L) {
        lua_pushinteger(L, x);
        lua_pushinteger(L, y);
        return 2;
    });
}

void CLuaManager::mouseWheel(int x, int y, float notches)
{
    callback(CB_MOUSE_WHEEL, "mouseWheel", [=](lua_State* L) {
        lua_pushinteger(L, x);
        lua_pushinteger(L, y);
        lua_pushnumber(L, notches);
        return 3;
    });
}

void CLuaManager::windowFocus(bool focused)
{
    callback(CB_WINDOW_FOCUS, "windowFocus", [=](lua_State* L) {
        lua_pushboolean(L, focused);
        return 1;
    });
}

void CLuaManager::windowResize(int width, int height)
{
    callback(CB_WINDOW_RESIZE, "windowResize", [=](lua_State* L) {
        lua_pushinteger(L, width);
        lua_pushinteger(L, height);
        return 2;
    });
}

void CLuaManager::keyCharacter(int character)
{
    callback(CB_KEY_CHARACTER, "keyCharacter", [=](lua_State* L) {
        lua_pushinteger(L, character);
        return 1;
    });
}

void CLuaManager::joystickButtonPressed(int joystick, int button)
{
    // This event shares CB_JOYSTICK_BUTTON with the released event, so whichever comes first sets
    // the state for both.
    callback(CB_JOYSTICK_BUTTON, "joystickButtonPressed", [=](lua_State* L) {
        lua_pushinteger(L, joystick);
        lua_pushinteger(L, button);
        return 2;
    });
}

void CLuaManager::joystickButtonReleased(int joystick, int button)
{
    callback(CB_JOYSTICK_BUTTON, "joystickButtonReleased", [=](lua_State* L) {
        lua_pushinteger(L, joystick);
        lua_pushinteger(L, button);
        return 2;
    });
}

void CLuaManager::joystickAdded(int joystick)
{
    callback(CB_JOYSTICK_ADDED, "joystickAdded", [=](lua_State* L) {
        lua_pushinteger(L, joystick);
        return 1;
    });
}

void CLuaManager::joystickRemoved(int joystick)
{
    callback(CB_JOYSTICK_REMOVED, "joystickRemoved", [=](lua_State* L) {
        lua_pushinteger(L, joystick);
        return 1;
    });
}

void CLuaManager::connectFailed(const zu::core::CString& reason)
{
    // The lambda captures by reference safely because it runs inside callback, before reason goes
    // out of scope.
    callback(CB_CONNECT_FAILED, "connectFailed", [&](lua_State* L) {
        lua_pushlstring(L, reason.data(), reason.size());
        return 1;
    });
}

void CLuaManager::connectSucceeded(int clientId)
{
    callback(CB_CONNECT_SUCCEEDED, "connectSucceeded", [=](lua_State* L) {
        lua_pushinteger(L, clientId);
        return 1;
    });
}

void CLuaManager::clientConnected(const zu::core::CString& name, int clientId)
{
    callback(CB_CLIENT_CONNECTED, "clientConnected", [&](lua_State* L) {
        lua_pushlstring(L, name.data(), name.size());
        lua_pushinteger(L, clientId);
        return 2;
    });
}

void CLuaManager::clientDisconnected(int clientId)
{
    callback(CB_CLIENT_DISCONNECTED, "clientDisconnected", [=](lua_State* L) {
        lua_pushinteger(L, clientId);
        return 1;
    });
}

void CLuaManager::hostDisconnected()
{
    callback(CB_HOST_DISCONNECTED, "hostDisconnected", [](lua_State*) { return 0; });
}

void CLuaManager::packetReceived(const uint8_t* packet, int32_t length, int senderId)
{
    callback(CB_PACKET_RECEIVED, "packetReceived", [&](lua_State* L) {
        // The packet is parsed only when the call is really made, so a skipped slot costs no
        // parsing; length must not exceed the bytes packet points to.
        zu::net::CVariablePacketParser parser(packet, size_t(length));
        // Three arguments follow the name: the packet's type, its values as a table, and the
        // sender.
        lua_pushinteger(L, parser.getType());
        zu::lua::pushPacketTable(L, parser);
        lua_pushinteger(L, senderId);
        return 3;
    });
}

zu::net::CNetSession* CLuaManager::getNetSession() const
{
    // The session comes from CNetCatcher's global accessor, not from a member of this manager.
    return pellora::CNetCatcher::get();
}

} // namespace pellora::lua
