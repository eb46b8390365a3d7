// The Direct3D 9 driver on a Win32 window of its own, run under Wine.
//   pellora-d3d9-frames frames FOLDER  draws the shared scenes and writes each
//                                      frame as FOLDER/<scene>.ppm
//   pellora-d3d9-frames checks         device loss and reset, lights, the
//                                      alpha-channel material, target read-back,
//                                      shader materials and their refusals, a
//                                      device that cannot be made
// Prints one line per failed check and exits with 1 when any failed.
#include "CDeviceWrapper9.h"
#include "CDirect3DWrapper9.h"
#include "DriverScenes.h"
#include "WineCheck.h"
#include "core/Output.h"
#include "io/CFileSystem.h"
#include "video/DirectX9/CD3DXLibrary.h"
#include "video/DirectX9/CDirectX9Texture.h"
#include "video/DirectX9/CVideoDirectX9.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace zu::video;
using kelvo::video::CVideoDirectX9;

namespace
{

// Every line the log sink in main receives, in arrival order. Checks clear it before a step so
// that logged() and loggedCount() only see what that step wrote.
std::vector<std::string> g_log;

// Matches substrings, not whole lines, so a short text such as "Resetting failed" is found inside
// any longer message that contains it.
bool logged(const char* text)
{
    for (const std::string& line : g_log)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// The driver with its frame read-back in reach.
class CFrameDriver : public CVideoDirectX9
{
  public:
    using CVideoDirectX9::CVideoDirectX9;
    // Hands the driver's protected readPixels to the checks. rgb receives three bytes per pixel
    // and size the image's dimensions. The checks pass null for the frame being drawn and compare
    // the size with the scenes' WIDTH and HEIGHT before indexing.
    bool read(ITexture* texture, std::vector<uint8_t>& rgb, zu::core::SDimension2i& size)
    {
        return readPixels(texture, rgb, size);
    }
};

// Reports the device lost at one Present, then answers the cooperative-level
// test from a script of results.
class CLossyDevice : public CDeviceWrapper9
{
  public:
    using CDeviceWrapper9::CDeviceWrapper9;
    // The real Present always runs first, so the frame is really shown. Only when loseAtPresent is
    // armed is its result replaced by D3DERR_DEVICELOST. The flag clears itself, so each arming
    // loses exactly one Present.
    HRESULT STDMETHODCALLTYPE Present(const RECT* a, const RECT* b, HWND c,
                                      const RGNDATA* d) override
    {
        const HRESULT real = m_real->Present(a, b, c, d);
        if (!loseAtPresent) return real;
        loseAtPresent = false;
        return D3DERR_DEVICELOST;
    }
    // Answers come from the front of levels until it is empty; after that the real device answers.
    // With levels {D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET}, the first call says lost, the second
    // says not reset, and the third asks the real device.
    HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override
    {
        if (levels.empty()) return m_real->TestCooperativeLevel();
        const HRESULT next = levels.front();
        levels.erase(levels.begin());
        return next;
    }
    // Counts every attempt before forwarding, whether or not the real Reset succeeds, so
    // checkDeviceLoss can tell that no reset was tried while the device still reported lost.
    HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* parameters) override
    {
        ++resets;
        return m_real->Reset(parameters);
    }
    bool loseAtPresent = false;
    // Consumed front to back, one entry per TestCooperativeLevel call.
    std::vector<HRESULT> levels;
    int resets = 0;
};

// Default handling only: the program needs a window to draw on, not its messages.
LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    return DefWindowProcW(window, message, w, l);
}

// AdjustWindowRect grows the rectangle by the overlapped window's frame and caption. That makes
// the client area, not the whole window, WIDTH by HEIGHT, matching the size the read-back checks
// expect.
HWND makeWindow()
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"PelloraD3D9Test";
    RegisterClassW(&windowClass);
    RECT rect{0, 0, scenes::WIDTH, scenes::HEIGHT};
    AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowExW(0, L"PelloraD3D9Test", L"Pellora Direct3D 9", WS_OVERLAPPEDWINDOW,
                                  0, 0, rect.right - rect.left, rect.bottom - rect.top, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
    ShowWindow(window, SW_SHOW);
    MSG message;
    // Drains the messages queued by creating and showing the window before the caller makes a
    // device on it.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
    return window;
}

// Writes a binary P6 file: a text header followed by the raw RGB triplets exactly as read()
// returned them. For a 64 by 32 image the header is "P6\n64 32\n255\n". rgb must hold
// width*height*3 bytes.
void writePpm(const std::vector<uint8_t>& rgb, zu::core::SDimension2i size, const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << size.width << " " << size.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
}

// Offset (y*width + x)*3, computed in size_t so large images cannot overflow int. Coordinates are
// not bounds-checked; callers confirm the size first.
const uint8_t* pixel(const std::vector<uint8_t>& rgb, zu::core::SDimension2i size, int x, int y)
{
    return &rgb[(size_t(y) * size_t(size.width) + size_t(x)) * 3];
}

// Allows one step per channel for rounding: 254 matches 255, but 253 does not.
bool is(const uint8_t* p, int r, int g, int b)
{
    return std::abs(p[0] - r) <= 1 && std::abs(p[1] - g) <= 1 && std::abs(p[2] - b) <= 1;
}

// The shader scenes' materials, made as the OpenGL program makes its own.
void makeShaderMaterials(CFrameDriver* driver)
{
    // One constants object serves both materials. This function's own reference is dropped once
    // both are made.
    auto* constants = new scenes::CSceneConstants();
    // The material ids go into shaderTypes(), where the scene draw functions pick them up. A
    // negative id is counted as a failed check, but drawing goes on.
    scenes::shaderTypes().highLevel = driver->createHLSLMaterial(
        scenes::shaders::HLSL_VERTEX, "main", "vs_2_0", scenes::shaders::HLSL_PIXEL, "main",
        "ps_2_0", constants, EMT_SOLID, 0);
    scenes::shaderTypes().assembly = driver->createAssemblyMaterial(
        scenes::shaders::ASM_VERTEX, scenes::shaders::ASM_PIXEL, constants, EMT_SOLID, 1);
    CHECK(scenes::shaderTypes().highLevel >= 0);
    CHECK(scenes::shaderTypes().assembly >= 0);
    constants->drop();
}

// Each scene is read back before endScene, while its frame is still the one being drawn. An empty
// read skips the file, but the failed CHECK is still counted. The function always returns 0, and
// main ignores it.
int drawFrames(CFrameDriver* driver, const std::string& folder)
{
    makeShaderMaterials(driver);
    int count = 0;
    const scenes::SScene* list = scenes::all(count);
    for (int i = 0; i < count; ++i)
    {
        driver->beginScene(true, true, list[i].clearColor);
        list[i].draw(driver);
        std::vector<uint8_t> rgb;
        zu::core::SDimension2i size;
        CHECK(driver->read(nullptr, rgb, size));
        if (!rgb.empty()) writePpm(rgb, size, folder + "/" + list[i].name + ".ppm");
        driver->endScene();
    }
    return 0;
}

// The real device gets an extra reference before it is wrapped. The driver then draws through
// CLossyDevice, so its Present, TestCooperativeLevel and Reset calls can be scripted.
void checkDeviceLoss(CFrameDriver* driver)
{
    IDirect3DDevice9* real = driver->getDevice();
    real->AddRef();
    auto* lossy = new CLossyDevice(real);
    driver->replaceDevice(lossy);

    // A texture, a render target and a mesh are made before the loss; after the reset they must
    // still draw.
    ITexture* texture = scenes::checker(driver);
    ITexture* target = driver->addTexture({64, 64}, "lossTarget", ECF_A8R8G8B8, true);
    scenes::identityTransforms(driver);
    const float facing[3] = {0.f, 0.f, 1.f};
    const float uv[4] = {0.f, 0.f, 1.f, 1.f};
    Mesh* mesh = scenes::quadMesh(driver, 0.f, 1.f, 1.f, 0.f, facing, 0xFF00FF00, uv);
    CHECK(texture && target && mesh);
    if (!texture || !target || !mesh) return;

    CHECK(driver->beginScene(true, true, 0xFF000000));
    // Arms a single lost Present for the endScene below.
    lossy->loseAtPresent = true;
    CHECK(driver->endScene()); // the frame that found the loss still counts
    CHECK(driver->isDeviceLost());
    CHECK(logged("DirectX9 device lost."));

    // Meant for the two beginScene calls below: the first sees the device still lost and must not
    // reset, the second sees it not reset and must reset it.
    lossy->levels = {D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET};
    CHECK(!driver->beginScene(true, true, 0xFF000000)); // still lost: no reset tried
    CHECK(!driver->endScene());
    CHECK(lossy->resets == 0);
    // Cleared so the checks that follow only see the reset's own messages.
    g_log.clear();
    CHECK(driver->beginScene(true, true, 0xFF000000)); // not reset: reset now
    CHECK(lossy->resets == 1);
    CHECK(!driver->isDeviceLost());
    CHECK(logged("Resetting D3D9 device."));
    CHECK(!logged("Resetting failed"));

    // Everything made before the loss still draws.
    CHECK(driver->setRenderTarget(target));
    // The target is cleared to red and drawn at (0,0), so pixel (10,10) must be red.
    driver->clearScreen(false, 0xFFFF0000);
    driver->setRenderTarget(nullptr);
    driver->drawImage(target, {0, 0});
    const uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    // A 40 by 40 quad at (0,80) to (40,120) shows the source rectangle {0,0,2,2}. Pixel (5,85)
    // falls on its top-left texel, which must be red, and (35,115) on its bottom-right texel,
    // which must be white.
    driver->drawImageQuad(texture, {0, 80}, {40, 80}, {0, 120}, {40, 120}, {0, 0, 2, 2}, white,
                          false, false);
    MaterialState material;
    material.Lighting = false;
    material.BackfaceCulling = false;
    driver->setMaterial(material);
    scenes::drawMesh(driver, mesh);
    std::vector<uint8_t> rgb;
    zu::core::SDimension2i size;
    CHECK(driver->read(nullptr, rgb, size));
    // Pixels are only indexed when the size matches; otherwise the indexes could run past rgb. The
    // read's own CHECK has already counted any failure.
    if (size.width == scenes::WIDTH && size.height == scenes::HEIGHT)
    {
        CHECK(is(pixel(rgb, size, 10, 10), 255, 0, 0)); // the target
        CHECK(is(pixel(rgb, size, 5, 85), 255, 0, 0));  // the texture's red texel
        CHECK(is(pixel(rgb, size, 35, 115), 255, 255, 255));
        CHECK(is(pixel(rgb, size, 120, 30), 0, 255, 0)); // the mesh
    }
    CHECK(driver->endScene());
    mesh->drop();
    driver->removeTexture(target);
}

void checkLights(CFrameDriver* driver)
{
    // Nine lights are added against a limit of eight. The ninth must neither be counted nor
    // enabled at device index 8.
    const int32_t maximum = driver->getMaxLightCount();
    CHECK(maximum == 8);
    driver->clearLights();
    for (int i = 0; i < 9; ++i)
        driver->addLight(SLight());
    CHECK(driver->getLightCount() == 8);
    IDirect3DDevice9* device = driver->getDevice();
    BOOL on = FALSE;
    CHECK(SUCCEEDED(device->GetLightEnable(7, &on)) && on);
    on = FALSE;
    // The ninth was never set up.
    CHECK(FAILED(device->GetLightEnable(8, &on)) || !on);
    driver->clearLights();
    // on starts TRUE, so the check proves that GetLightEnable itself wrote FALSE after
    // clearLights.
    on = TRUE;
    CHECK(SUCCEEDED(device->GetLightEnable(0, &on)) && !on);
}

// Expects the alpha-channel material to blend without an alpha test. prepare3DStates pushes the
// material into the device's render states, so GetRenderState reads back what the driver chose.
void checkAlphaChannel(CFrameDriver* driver)
{
    driver->beginScene(true, true, 0xFF0000FF);
    scenes::drawAlphaChannel(driver);
    IDirect3DDevice9* device = driver->getDevice();
    // The starting values are the opposite of those expected, so a GetRenderState that wrote
    // nothing fails both checks.
    DWORD test = TRUE, blend = FALSE;
    // drawAlphaChannel leaves the solid material set; bind the alpha one again.
    MaterialState material;
    material.MaterialType = EMT_TRANSPARENT_ALPHA_CHANNEL;
    driver->setMaterial(material);
    driver->prepare3DStates();
    device->GetRenderState(D3DRS_ALPHATESTENABLE, &test);
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    CHECK(test == FALSE);
    CHECK(blend == TRUE);
    // Restores the default material so the later checks start from the solid one.
    driver->setMaterial(MaterialState());
    driver->endScene();
}

void checkTargetScreenshot(CFrameDriver* driver)
{
    // The yellow rectangle covers rows 0 to 7 across the full width, and the rest is blue. Yellow
    // at (3,3) and blue at (60,30) therefore show that rows come back top first.
    ITexture* target = driver->addTexture({64, 32}, "shotTarget", ECF_A8R8G8B8, true);
    CHECK(target);
    if (!target) return;
    driver->beginScene(true, true, 0xFF000000);
    driver->setRenderTarget(target);
    driver->clearScreen(false, 0xFF0000FF);
    driver->drawRectangle(0xFFFFFF00, {0, 0, 64, 8}, nullptr);
    driver->setRenderTarget(nullptr);
    std::vector<uint8_t> rgb;
    zu::core::SDimension2i size;
    CHECK(driver->read(target, rgb, size));
    CHECK(size.width == 64 && size.height == 32);
    if (size.width == 64 && size.height == 32)
    {
        CHECK(is(pixel(rgb, size, 3, 3), 255, 255, 0)); // top rows first
        CHECK(is(pixel(rgb, size, 60, 30), 0, 0, 255));
    }
    // A render target's screenshot is written as a JPEG file, and says so.
    g_log.clear();
    // An empty folder and the prefix "target-". The log line is "Screenshot written: " followed by
    // the path; that prefix is 20 characters long, which is why substr(20) yields the path.
    CHECK(driver->writeScreenshot("", "target-", target));
    CHECK(logged("Screenshot written: target-"));
    // rfind with position 0 is a starts-with test.
    for (const std::string& line : g_log)
        if (line.rfind("Screenshot written: ", 0) == 0)
            CHECK(DeleteFileA(line.substr(20).c_str()));
    // One of the back buffer waits for the frame being drawn and is written
    // just before it is presented, so it holds that frame (a discarded back
    // buffer is undefined once presented).
    g_log.clear();
    // Fills the frame with green. The back-buffer screenshot requested next must not be written
    // until endScene.
    driver->drawRectangle(0xFF00FF00, {0, 0, scenes::WIDTH, scenes::HEIGHT}, nullptr);
    CHECK(driver->writeScreenshot("", "frame-", nullptr));
    CHECK(!logged("Screenshot written: frame-"));
    driver->endScene();
    CHECK(logged("Screenshot written: frame-"));
    for (const std::string& line : g_log)
        if (line.rfind("Screenshot written: ", 0) == 0)
        {
            const std::string file = line.substr(20);
            // Loads the written JPEG as a texture so its pixels can be read back; the centre pixel
            // must be close to green.
            ITexture* shot = driver->getTexture(file.c_str());
            CHECK(shot);
            if (shot && driver->read(shot, rgb, size))
            {
                // JPEG keeps the colour within a few steps.
                const uint8_t* p = pixel(rgb, size, size.width / 2, size.height / 2);
                // Each bound leaves 16 steps of slack for JPEG loss.
                CHECK(p[0] < 16 && p[1] > 239 && p[2] < 16);
            }
            if (shot) driver->removeTexture(shot);
            CHECK(DeleteFileA(file.c_str()));
        }

    // Texture formats: 16-bit by default, 32-bit for deep images with quality.
    const uint32_t pixels[1] = {0xFF102030};
    // A 1 by 1 texture gets 16-bit A1R5G5B5 by default and 32-bit A8R8G8B8 with
    // ETCF_OPTIMIZED_FOR_QUALITY set. The flag is cleared again so later textures get the default.
    ITexture* plain = scenes::makeTexture(driver, "formatPlain", pixels, 1, 1);
    CHECK(plain && plain->getColorFormat() == ECF_A1R5G5B5);
    driver->setTextureFlag(ETCF_OPTIMIZED_FOR_QUALITY, true);
    ITexture* deep = scenes::makeTexture(driver, "formatDeep", pixels, 1, 1);
    CHECK(deep && deep->getColorFormat() == ECF_A8R8G8B8);
    driver->setTextureFlag(ETCF_OPTIMIZED_FOR_QUALITY, false);
}

// Counts matching lines, one per line even when the text occurs twice in it.
int loggedCount(const char* text)
{
    int n = 0;
    for (const std::string& line : g_log)
        n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
}

// The tokens D3DX assembles from a text, as the bytes of a text string.
zu::core::CString assembled(const char* text)
{
    // Returns an empty string on any failure: the function cannot be loaded, assembly fails, or no
    // buffer comes back. The caller checks for emptiness.
    kelvo::video::CD3DXLibrary::AssembleFunction assemble =
        kelvo::video::CD3DXLibrary::assembleShader();
    ID3DXBuffer* code = nullptr;
    if (!assemble ||
        FAILED(assemble(text, UINT(strlen(text)), nullptr, nullptr, 0, &code, nullptr)) || !code)
        return "";
    // The token buffer is binary, so its length comes from GetBufferSize, not from a terminating
    // zero.
    zu::core::CString tokens(static_cast<const char*>(code->GetBufferPointer()),
                             code->GetBufferSize());
    code->Release();
    return tokens;
}

void checkShaders(CFrameDriver* driver)
{
    using kelvo::video::CD3DXLibrary;
    auto* constants = new scenes::CSceneConstants();
    // Constants by name reach the HLSL programs through the callback, and a
    // missing name is reported with the table's constants.
    const int32_t hlsl = driver->createHLSLMaterial(scenes::shaders::HLSL_VERTEX, "main", "1",
                                                    scenes::shaders::HLSL_PIXEL, "main", "ps_2_0",
                                                    constants, EMT_SOLID, 0);
    CHECK(hlsl >= 0);
    driver->beginScene(true, true, 0xFF000000);
    scenes::shaderTypes().highLevel = hlsl;
    scenes::drawHighLevelShader(driver);
    CHECK(constants->namedSet);
    MaterialState material;
    material.MaterialType = hlsl;
    driver->setMaterial(material);
    const float tint[4] = {1.f, 1.f, 1.f, 1.f};
    CHECK(driver->setNamedPixelConstant("tint", tint, 4));
    g_log.clear();
    CHECK(!driver->setNamedPixelConstant("nothing", tint, 4));
    CHECK(logged("HLSL Variable to set not found: 'nothing'. Available variables are:"));
    CHECK(logged("  'tint' Registers:[begin:"));
    // A fixed-function material has no named constants; the services say
    // nothing was refused.
    driver->setMaterial(MaterialState());
    g_log.clear();
    CHECK(!driver->setNamedPixelConstant("tint", tint, 4));
    CHECK(logged("Invalid material to set variable in."));
    CHECK(driver->setPixelShaderConstant("tint", tint, 4));
    driver->endScene();

    // Compile failures and bad targets fail with the compiler's reason.
    g_log.clear();
    // The pixel text does not compile. Creation must return -1, and the log must hold the failure
    // line plus at least one further line carrying the compiler's reason.
    CHECK(driver->createHLSLMaterial("", "", "", "float4 main( : COLOR {", "main", "ps_2_0",
                                     constants, EMT_SOLID, 0) == -1);
    CHECK(logged("HLSL pixel shader compilation failed:"));
    CHECK(g_log.size() >= 2);
    g_log.clear();
    CHECK(driver->createHLSLMaterial(scenes::shaders::HLSL_VERTEX, "main", "vs_9_9", "", "", "",
                                     constants, EMT_SOLID, 0) == -1);
    CHECK(logged("Invalid HLSL vertex shader compilation target"));
    g_log.clear();
    // Register v9000 makes assembly fail. The empty texts in the call after it are refused with
    // -1, and their log is not checked.
    CHECK(driver->createAssemblyMaterial("vs_1_1\nmov oPos, v9000\n", "", constants, EMT_SOLID,
                                         1) == -1);
    CHECK(logged("Vertex shader assembly failed:"));
    CHECK(driver->createAssemblyMaterial("", "", constants, EMT_SOLID, 1) == -1);

    // Without the D3DX library HLSL and assembly texts are refused, each
    // function reported once; precompiled tokens still make shaders.
    const zu::core::CString vertexTokens = assembled(scenes::shaders::ASM_VERTEX);
    const zu::core::CString pixelTokens = assembled(scenes::shaders::ASM_PIXEL);
    CHECK(!vertexTokens.empty() && !pixelTokens.empty());
    // No DLL has this name, so every D3DX lookup fails. setLibraryName(nullptr) below restores the
    // default before any later step needs D3DX.
    CD3DXLibrary::setLibraryName("pellora_no_such_d3dx.dll");
    g_log.clear();
    CHECK(driver->createHLSLMaterial(scenes::shaders::HLSL_VERTEX, "main", "vs_2_0",
                                     scenes::shaders::HLSL_PIXEL, "main", "ps_2_0", constants,
                                     EMT_SOLID, 0) == -1);
    CHECK(logged("Could not load shader function D3DXCompileShader from dll, shaders disabled: "
                 "pellora_no_such_d3dx.dll"));
    CHECK(driver->createHLSLMaterial("", "", "", scenes::shaders::HLSL_PIXEL, "main", "ps_2_0",
                                     constants, EMT_SOLID, 0) == -1);
    // The second HLSL attempt must fail without reporting the missing function again.
    CHECK(loggedCount("D3DXCompileShader") == 1);
    CHECK(driver->createAssemblyMaterial(scenes::shaders::ASM_VERTEX, "", constants, EMT_SOLID,
                                         1) == -1);
    CHECK(logged("Could not load shader function D3DXAssembleShader from dll"));
    // Precompiled token bytes need no D3DX, so this material must be created even with the library
    // missing.
    const int32_t tokens =
        driver->createAssemblyMaterial(vertexTokens, pixelTokens, constants, EMT_SOLID, 1);
    CHECK(tokens >= 0);
    CD3DXLibrary::setLibraryName(nullptr);
    if (tokens >= 0)
    {
        driver->beginScene(true, true, 0xFF000000);
        scenes::shaderTypes().assembly = tokens;
        scenes::drawAssemblyShader(driver);
        std::vector<uint8_t> rgb;
        zu::core::SDimension2i size;
        CHECK(driver->read(nullptr, rgb, size));
        if (size.width == scenes::WIDTH && size.height == scenes::HEIGHT)
        {
            // Two sample points of the assembly scene: inside the shaded quad and on the black
            // background.
            CHECK(is(pixel(rgb, size, 40, 30), 0, 64, 255));
            CHECK(is(pixel(rgb, size, 120, 90), 0, 0, 0));
        }
        driver->endScene();
    }
    // Resets the shared ids so no later scene draws with materials made here.
    scenes::shaderTypes() = scenes::SShaderTypes();
    constants->drop();
}

// Without a Cg runtime the driver said so once, at start-up; Cg materials
// are refused without another word.
void checkCgRefusal(CFrameDriver* driver)
{
    // Runs first in main, so g_log still holds the start-up messages; exactly one of them mentions
    // the Cg runtime.
    CHECK(loggedCount("Cg runtime") == 1);
    CHECK(logged("Cg runtime not found (cg.dll)"));
    g_log.clear();
    CHECK(driver->createCgMaterial("float4 main() : COLOR { return 1; }", "main", nullptr, "",
                                   nullptr, EMT_SOLID, false, 0) == -1);
    CHECK(driver->createCgMaterialFromFiles("", "", "", "", nullptr, EMT_SOLID, false, 0) == -1);
    CHECK(g_log.empty());
}

// The Direct3D object refuses every device.
class CNoDeviceDirect3D : public CDirect3DWrapper9
{
  public:
    using CDirect3DWrapper9::CDirect3DWrapper9;
    // Counts each attempt and always fails, writing null to the out pointer when one is given.
    HRESULT STDMETHODCALLTYPE CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*,
                                           IDirect3DDevice9** device) override
    {
        ++attempts;
        if (device) *device = nullptr;
        return D3DERR_NOTAVAILABLE;
    }
    // Static because the hook creates the wrapper inside the driver, where checkNoDevice cannot
    // reach the instance.
    static int attempts;
};

int CNoDeviceDirect3D::attempts = 0;

// Installed as the Direct3D hook: every Direct3D object the driver gets is wrapped so that it
// refuses devices.
IDirect3D9* refuseDevices(IDirect3D9* real)
{
    return new CNoDeviceDirect3D(real);
}

// A driver that cannot make its device is not handed out: start-up stops
// with the reason in the log.
void checkNoDevice(zu::io::IFileSystem* fileSystem, HWND window)
{
    // The hook is set only around this create call, so no other driver is affected.
    CVideoDirectX9::setDirect3DHook(refuseDevices);
    g_log.clear();
    CVideoDirectX9* driver = CVideoDirectX9::create(
        fileSystem, window, {scenes::WIDTH, scenes::HEIGHT}, false, false, false);
    CVideoDirectX9::setDirect3DHook(nullptr);
    CHECK(driver == nullptr);
    CHECK(CNoDeviceDirect3D::attempts == 3); // hardware, mixed, software processing
    CHECK(logged("Was not able to create Direct3D9 device."));
    CHECK(logged("Could not create a Direct3D 9 device on the window."));
    if (driver) driver->drop();
}

} // namespace

int main(int argc, char** argv)
{
    // Accepts "frames FOLDER" with exactly three arguments, or "checks" with any extra arguments;
    // anything else prints usage and exits with 2.
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!(mode == "frames" && argc == 3) && mode != "checks")
    {
        fprintf(stderr, "usage: %s frames FOLDER | checks\n", argv[0]);
        return 2;
    }
    // Set before the driver is made, so start-up messages such as the Cg notice are both stored
    // and printed.
    zu::core::setLogSink(
        [](const char* text, int)
        {
            g_log.emplace_back(text);
            printf("%s\n", text);
        });
    auto* fileSystem = new kelvo::io::CFileSystem();
    HWND window = makeWindow();
    // Constructed directly rather than through create, so a failed device still yields an object
    // that isValid can report on.
    auto* driver =
        new CFrameDriver(fileSystem, window, {scenes::WIDTH, scenes::HEIGHT}, false, false, false);
    if (!driver->isValid())
    {
        printf("FAILED: no Direct3D 9 device\n");
        driver->drop();
        fileSystem->drop();
        return 1;
    }
    if (mode == "frames")
        drawFrames(driver, argv[2]);
    else
    {
        checkCgRefusal(driver);
        checkShaders(driver);
        checkLights(driver);
        checkAlphaChannel(driver);
        checkTargetScreenshot(driver);
        checkDeviceLoss(driver);
    }
    driver->drop();
    // Runs after the main driver is dropped, on the same window and file system.
    if (mode == "checks") checkNoDevice(fileSystem, window);
    fileSystem->drop();
    printf("%s: %d failed checks\n", mode.c_str(), g_failures);
    return g_failures == 0 ? 0 : 1;
}
