/*
 * Creates a Direct3D 9 driver that draws on the native Windows handle of an SDL window. It returns
 * null, with the reason logged, when SDL gives no window-manager info or the window is not a
 * Windows one.
 */
#include "platform/Direct3D9Window.h"

#include "core/Output.h"
#include "video/DirectX9/CVideoDirectX9.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace kelvo::platform
{

zu::video::IVideoDriver* createDirect3D9Driver(zu::io::IFileSystem* fileSystem, SDL_Window* window,
                                               zu::core::SDimension2i size, bool fullscreen,
                                               bool vsync)
{
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo requires the version field to be filled in first.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WINDOWS)
    {
        zu::core::zuLog(zu::core::ELL_ERROR, "The window has no handle to draw on: %s",
                        SDL_GetError());
        return nullptr;
    }
    return video::CVideoDirectX9::create(fileSystem, info.info.win.window, size, fullscreen, false,
                                         vsync);
}

} // namespace kelvo::platform
