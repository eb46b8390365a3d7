/*
 * A device with no window and no input system, for runs driven only by scripts: createWindow
 * builds a null video driver at the requested size, run keeps the loop going until quit is flagged
 * and polls pads each pass, setFullscreen switches the null driver's mode and posts the change,
 * and setWindowSize passes the size to resizeForScript.
 */
#include "platform/CDeviceHeadless.h"

#include "core/Output.h"
#include "io/IFileSystem.h"
#include "video/null/CVideoNull.h"

namespace kelvo
{

CDeviceHeadless::CDeviceHeadless(const zu::core::CString& applicationVersion,
                                 const zu::core::CString& gameResources, zu::ITimer* timer)
    : CPlatformDevice(applicationVersion, gameResources, timer)
{
}

bool CDeviceHeadless::createWindow(zu::core::SDimension2i size, bool fullscreen, bool, bool, int)
{
    // With no driver type chosen the check fails, no driver is created and the caller gets false.
    if (!ZU_CHECK_MSG(m_driverType != zu::EDT_NONE, "No driver type set"))
        return false;
    m_fullscreen = fullscreen;
    m_videoDriver = new video::CVideoNull(m_fileSystem, size);
    m_videoDriver->switchFullscreen(fullscreen, size);
    m_videoDriver->setTextureFlag(zu::video::ETCF_CREATE_MIP_MAPS, true);
    createGUIAndScene();
    return true;
}

bool CDeviceHeadless::run()
{
    // Once quit is flagged every later pass returns false and pads are no longer polled.
    if (m_quit)
        return false;
    pollJoysticks();
    return true;
}

bool CDeviceHeadless::setFullscreen(bool on)
{
    if (!m_videoDriver)
        return false;
    // Asking for the mode already in use returns true without posting an event.
    if (m_videoDriver->isFullscreen() == on)
        return true;
    m_videoDriver->switchFullscreen(on, m_videoDriver->getScreenSize());
    m_fullscreen = on;
    postWindowEvent(zu::event::WindowFullscreenChanged, {}, on);
    return true;
}

void CDeviceHeadless::setWindowSize(zu::core::SDimension2i size)
{
    if (!ZU_CHECK_MSG(!m_fullscreen, "The window can't be resized while fullscreen"))
        return;
    resizeForScript(size);
}

} // namespace kelvo
