// What the operating-system services share on every system: the clipboard
// and message boxes through SDL, and folder texts. The system's own calls are
// in COSOperatorPosix.cpp and COSOperatorWindows.cpp.
#include "platform/COSOperator.h"

#include "core/Output.h"

#include <SDL.h>

#include <vector>

namespace kelvo
{

COSOperator::COSOperator(const zu::core::CString& description)
    : m_description(description), m_executablePath(findExecutablePath())
{
}

zu::core::CString COSOperator::normaliseFolder(zu::core::CString folder)
{
    folder.replace('\\', '/');
    if (!folder.endsWith("/"))
        folder += '/';
    return folder;
}

// The system clipboard needs SDL's video subsystem; without a display the
// clipboard is kept inside the process.
void COSOperator::copyToClipboard(const zu::core::CString& text)
{
    if (text.empty())
        return;
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(text.c_str()) == 0)
        return;
    m_clipboard = text;
}

zu::core::CString COSOperator::getTextFromClipboard()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_HasClipboardText())
    {
        char* text = SDL_GetClipboardText();
        if (text)
        {
            m_clipboard = text;
            SDL_free(text);
        }
    }
    return m_clipboard;
}

int32_t COSOperator::showMessageBox(const zu::core::CString& caption,
                                    const zu::core::CString& text, int32_t kind)
{
    enum
    {
        OK_OR_YES = 1,
        CANCEL = 2,
        NO = 3
    };
    const Uint32 enter = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    const Uint32 escape = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    std::vector<SDL_MessageBoxButtonData> buttons;
    switch (kind)
    {
    case 1:
        buttons = {{enter, OK_OR_YES, "OK"}, {escape, CANCEL, "Cancel"}};
        break;
    case 2:
        buttons = {{enter, OK_OR_YES, "Yes"}, {escape, NO, "No"}};
        break;
    case 3:
        buttons = {{enter, OK_OR_YES, "Yes"}, {0, NO, "No"}, {escape, CANCEL, "Cancel"}};
        break;
    default:
        buttons = {{enter | escape, OK_OR_YES, "OK"}};
        break;
    }
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_INFORMATION;
    data.title = caption.c_str();
    data.message = text.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    int pressed = 0;
    if (SDL_ShowMessageBox(&data, &pressed) != 0)
    {
        // No display: the text still reaches the log.
        zu::core::zuLog(zu::core::ELL_WARNING, "%s: %s", caption.c_str(), text.c_str());
        return 0;
    }
    return pressed > 0 ? pressed : 0;
}

zu::core::CString COSOperator::getExecutableFolder() const
{
    // Windows paths end their folders with backslashes.
    const size_t slash = m_executablePath.str().find_last_of("/\\");
    if (slash == zu::core::CString::npos)
        return "./";
    return normaliseFolder(m_executablePath.substr(0, slash));
}

} // namespace kelvo
