// The Direct3D 9 driver on an SDL window (Windows only): it draws on the
// window's own handle, which SDL gives through its window-manager info.
#pragma once

#include "core/SDimension.h"

struct SDL_Window;

namespace zu::io
{
class IFileSystem;
}
namespace zu::video
{
class IVideoDriver;
}

namespace kelvo::platform
{

// The driver, or null (with the reason logged) when it cannot draw there.
zu::video::IVideoDriver* createDirect3D9Driver(zu::io::IFileSystem* fileSystem, SDL_Window* window,
                                               zu::core::SDimension2i size, bool fullscreen,
                                               bool vsync);

} // namespace kelvo::platform
