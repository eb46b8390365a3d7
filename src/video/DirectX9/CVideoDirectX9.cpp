/*
 * Drives Direct3D 9 on top of CVideoNull. The constructor loads d3d9.dll at run time, creates the
 * device, sets its first states and registers the fixed-function material renderers. A frame runs
 * beginScene, drawing set up by prepare2DStates or prepare3DStates and issued by drawRenderState,
 * then endScene, which presents and records a lost device. The next beginScene then retries
 * resetDevice until it succeeds. m_renderMode (0 unknown, 1 set by prepare2DStates, 2 set by
 * prepare3DStates), m_lastMaterial, m_lastDeclaration and m_currentTextures cache what the device
 * already holds; a reset clears them so the next frame sends everything again. Render-target
 * textures live in the default pool and are released and recreated around each reset. Assembly,
 * HLSL and Cg shader materials are built here, and named constants reach them through
 * setVertexShaderConstant and setPixelShaderConstant.
 */
#include "video/DirectX9/CVideoDirectX9.h"

#include "core/Output.h"
#include "video/DirectX9/CD3D9CGMaterialRenderer.h"
#include "video/DirectX9/CD3D9HLSLMaterialRenderer.h"
#include "video/DirectX9/CD3D9MaterialRenderer.h"
#include "video/DirectX9/CDirectX9Mesh.h"
#include "video/DirectX9/CDirectX9Texture.h"
#include "video/ITexture.h"
#include "video/null/CCgRuntime.h"

#include <cfloat>
#include <cstring>
#include <string>

using zu::core::CMatrix4;
using zu::core::ELL_ERROR;
using zu::core::ELL_INFORMATION;
using zu::core::ELL_WARNING;
using zu::core::SDimension2i;
using zu::core::zuLog;
using zu::core::zuLogText;
using namespace zu::video;

namespace kelvo::video
{
namespace
{

using CreateFunction = IDirect3D9*(WINAPI*)(UINT);
using FilterFunction = HRESULT(WINAPI*)(IDirect3DBaseTexture9*, const PALETTEENTRY*, UINT, DWORD);
// D3DX_DEFAULT: the library picks the filter.
constexpr DWORD kDefaultFilter = 0xFFFFFFFF;

// Copies the 16 floats across unchanged, so CMatrix4::m must hold them in the order Direct3D reads
// a D3DMATRIX; no transpose is done.
D3DMATRIX toD3D(const CMatrix4& matrix)
{
    D3DMATRIX out;
    memcpy(&out, matrix.m, sizeof out);
    return out;
}

// Splits a packed ARGB word into 0..1 floats: 0x80FF0000 gives red 1, green 0, blue 0 and alpha
// 128/255, about 0.502.
D3DCOLORVALUE colorValue(uint32_t argb)
{
    return {float((argb >> 16) & 0xFF) / 255.f, float((argb >> 8) & 0xFF) / 255.f,
            float(argb & 0xFF) / 255.f, float(argb >> 24) / 255.f};
}

D3DCOLORVALUE colorValue(const float c[4])
{
    return {c[0], c[1], c[2], c[3]};
}

// Render states such as fog start and density take a float through a DWORD argument, so the
// float's bits are copied unchanged rather than converted to an integer.
DWORD floatBits(float value)
{
    DWORD bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

// 2D geometry is moved up and left by a little less than half a pixel
// (1 / (2 x 1.07563) of one): enough to put pixel centres where the other
// driver has them, not so much that a line on a pixel edge changes rows.
constexpr float kPixelShift = 1.07563f;

// Set by setDirect3DHook and read once per construction, right after Direct3DCreate9. The hook can
// therefore wrap or replace the interface before any device is made from it, but only for drivers
// created after it was set.
CVideoDirectX9::Direct3DHook g_direct3DHook = nullptr;

// The driver type is checked before the static_cast, so a null texture, or one made by another
// driver, yields null instead of a wrong cast.
CDirectX9Texture* asDirectX9(ITexture* texture)
{
    if (!texture || texture->getDriverType() != zu::EDT_DIRECT3D9) return nullptr;
    return static_cast<CDirectX9Texture*>(texture);
}

// One vertex-declaration entry without its offset; declarationFor adds the offset as it walks the
// format.
struct SDeclarationElement
{
    BYTE type;
    BYTE usage;
    BYTE usageIndex;
};

// FT_END and any other feature not listed return false, and declarationFor then skips them without
// moving the offset.
bool elementFor(EVertexFeature feature, SDeclarationElement& out)
{
    switch (feature)
    {
    case FT_POSITION3D:
        out = {D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0};
        return true;
    case FT_POSITION2D:
        out = {D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_POSITION, 0};
        return true;
    case FT_NORMAL:
        out = {D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0};
        return true;
    case FT_TEXCOORD0:
        out = {D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0};
        return true;
    case FT_TEXCOORD1:
        out = {D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 1};
        return true;
    case FT_COLOR:
        out = {D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0};
        return true;
    default:
        return false;
    }
}

} // namespace

// Each setup failure below logs and returns early with m_device still null. The methods guarded by
// m_device then do nothing, and create checks the outcome through isValid.
CVideoDirectX9::CVideoDirectX9(zu::io::IFileSystem* fileSystem, HWND window,
                               SDimension2i screenSize, bool fullscreen, bool stencil, bool vsync)
    : CVideoNull(fileSystem, screenSize), m_window(window), m_vsync(vsync), m_stencil(stencil)
{
    m_name = "Direct3D9";
    m_fullscreen = fullscreen;
    zuLogText("DirectX9 Renderer", ELL_INFORMATION);
    // Scales x by 0.5 and y by -0.5, then moves both by 0.5, so a value in -1..1 lands in 0..1
    // with v flipped. For example, x = 1 gives u = 1 and y = 1 gives v = 0.
    const float sphere[16] = {0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1};
    memcpy(&m_sphereMap, sphere, sizeof m_sphereMap);
    // The identity is kept as a D3DMATRIX for the world, view and texture transforms that
    // prepare2DStates sets.
    memcpy(&m_identity, CMatrix4().m, sizeof m_identity);

    // Loading the library at run time lets the program start where Direct3D 9 is absent; that case
    // only logs and leaves the driver without a device.
    m_library = LoadLibraryA("d3d9.dll");
    if (!m_library)
    {
        zuLogText("Error, could not load d3d9.dll.", ELL_ERROR);
        return;
    }
    auto create = reinterpret_cast<CreateFunction>(
        reinterpret_cast<void*>(GetProcAddress(m_library, "Direct3DCreate9")));
    if (!create)
    {
        zuLogText("Error, could not get proc adress of Direct3DCreate9.", ELL_ERROR);
        return;
    }
    m_d3d = create(D3D_SDK_VERSION);
    if (!m_d3d)
    {
        zuLogText("Error initializing D3D.", ELL_ERROR);
        return;
    }
    // The hook sees the interface before the adapter is queried or a device is created, so
    // everything below uses whatever it returns.
    if (g_direct3DHook) m_d3d = g_direct3DHook(m_d3d);
    D3DADAPTER_IDENTIFIER9 identifier;
    if (SUCCEEDED(m_d3d->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &identifier)))
    {
        // DriverVersion packs four 16-bit parts, printed from the high word of HighPart down to
        // the low word of LowPart.
        const LARGE_INTEGER version = identifier.DriverVersion;
        zuLog(ELL_INFORMATION, "%s %s %d.%d.%d.%d", identifier.Description, identifier.Driver,
              int(HIWORD(version.HighPart)), int(LOWORD(version.HighPart)),
              int(HIWORD(version.LowPart)), int(LOWORD(version.LowPart)));
    }
    // The present parameters come first because they may switch m_stencil off and they describe
    // the device that createDevice builds.
    if (!fillPresentParameters(fullscreen, screenSize) || !createDevice(window)) return;

    m_device->GetDeviceCaps(&m_caps);
    zu::core::zuPrint("Direct3D9 Max Primitive Count: %d\n", int(m_caps.MaxPrimitiveCount));
    // The stencil buffer stays on only if the device can keep, increment and decrement stencil
    // values; lacking any of the three turns it off for clears and for hasFeature.
    const DWORD needed = D3DSTENCILCAPS_KEEP | D3DSTENCILCAPS_INCR | D3DSTENCILCAPS_DECR;
    if (m_stencil && (m_caps.StencilCaps & needed) != needed)
    {
        zuLogText("Device not able to use stencil buffer, disabling stencil buffer.", ELL_WARNING);
        m_stencil = false;
    }
    // Slot 0 holds the Direct3D interface, slot 1 the device and slot 2 the window; replaceDevice
    // keeps slot 1 current.
    m_nativeHandles.handles[0] = m_d3d;
    m_nativeHandles.handles[1] = m_device;
    m_nativeHandles.handles[2] = window;
    // States and renderers need the device. m_resetRenderStates set to true makes the first
    // prepare3DStates send every material state. setFog replays the fog values the base already
    // stores onto the new device.
    setInitialStates();
    registerRenderers();
    m_resetRenderStates = true;
    prepare3DStates();
    setFog(m_fogColor, m_fogLinear, m_fogStart, m_fogEnd, m_fogDensity, m_pixelFog, m_rangeFog);
    // Without a Cg runtime (reported once by the loader) Cg materials are
    // refused later.
    handDeviceToCg(CCgRuntime::get());
}

CVideoDirectX9* CVideoDirectX9::create(zu::io::IFileSystem* fileSystem, HWND window,
                                       SDimension2i screenSize, bool fullscreen, bool stencil,
                                       bool vsync)
{
    // The constructor never fails outright, so success is judged afterwards; the caller owns the
    // reference of a returned driver.
    auto* driver = new CVideoDirectX9(fileSystem, window, screenSize, fullscreen, stencil, vsync);
    if (driver->isValid()) return driver;
    // drop gives up the only reference from new, so a driver without a device is destroyed here
    // and null is returned.
    driver->drop();
    zuLogText("Could not create a Direct3D 9 device on the window. The graphics driver may not "
              "support Direct3D 9.",
              ELL_ERROR);
    return nullptr;
}

void CVideoDirectX9::setDirect3DHook(Direct3DHook hook)
{
    g_direct3DHook = hook;
}

// Fails with no device, no runtime, or a runtime without Direct3D 9 support. It returns true at
// once when this runtime already holds the device. m_cgRuntime records who got it, so
// replaceDevice and the destructor know whom to tell.
bool CVideoDirectX9::handDeviceToCg(const SCgFunctions* cg)
{
    if (!m_device || !cg || !cg->hasDirect3D9()) return false;
    if (m_cgRuntime == cg) return true;
    if (FAILED(cg->d3d9SetDevice(m_device)))
    {
        zuLogText("Error setting D3D device in CG context", ELL_WARNING);
        return false;
    }
    m_cgRuntime = cg;
    return true;
}

// Batch, resources and material renderers go first, while the device they were made from still
// exists. Cg is then told to let go of the device. Declarations and the back-buffer reference
// follow, and the device and the Direct3D interface are released last.
CVideoDirectX9::~CVideoDirectX9()
{
    if (m_device)
    {
        releaseBatch();
        removeAllResources();
        removeAllMaterialRenderers();
    }
    if (m_cgRuntime) m_cgRuntime->d3d9SetDevice(nullptr);
    m_cgRuntime = nullptr;
    releaseDeclarations();
    if (m_backBuffer) m_backBuffer->Release();
    if (m_device) m_device->Release();
    if (m_d3d) m_d3d->Release();
    m_device = nullptr;
    m_d3d = nullptr;
    // The library stays loaded: the runtime may keep threads of its own.
}

// Takes over the given device and keeps the caller's reference; the old one is released, and null
// is ignored. Renderers of the three known kinds get the new pointer, and others are left as they
// are.
void CVideoDirectX9::replaceDevice(IDirect3DDevice9* device)
{
    if (!device) return;
    if (m_device) m_device->Release();
    m_device = device;
    m_nativeHandles.handles[1] = device;
    for (int32_t i = 0; i < getRendererCount(); ++i)
    {
        IMaterialRenderer* renderer = getRenderer(i);
        if (auto* fixed = dynamic_cast<CD3D9MaterialRenderer*>(renderer))
            fixed->setDevice(device);
        else if (auto* shader = dynamic_cast<CD3D9ShaderMaterialRenderer*>(renderer))
            shader->setDevice(device);
        else if (auto* cg = dynamic_cast<CD3D9CGMaterialRenderer*>(renderer))
            cg->setDevice(device);
    }
    // m_cgRuntime is cleared first because handDeviceToCg returns early when the runtime is
    // already recorded; clearing it forces the new device to be handed over.
    if (m_cgRuntime)
    {
        const SCgFunctions* cg = m_cgRuntime;
        m_cgRuntime = nullptr;
        handDeviceToCg(cg);
    }
}

// m_present is kept for device creation and for every Reset, so onResize and switchFullscreen
// change it and then reset the device.
bool CVideoDirectX9::fillPresentParameters(bool fullscreen, SDimension2i size)
{
    D3DPRESENT_PARAMETERS& p = m_present;
    // Zeroing first leaves every field not named below at its zero value.
    p = {};
    p.BackBufferWidth = UINT(size.width);
    p.BackBufferHeight = UINT(size.height);
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.MultiSampleType = D3DMULTISAMPLE_NONE;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = nullptr;
    p.Windowed = fullscreen ? FALSE : TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.Flags = 0;
    p.FullScreen_RefreshRateInHz = 0;
    // With vsync, Present waits for one vertical blank; without it, frames are shown at once.
    p.PresentationInterval = m_vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
    if (!fullscreen)
    {
        D3DDISPLAYMODE mode;
        if (FAILED(m_d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode)))
        {
            zuLogText("Error: Could not get Adapter Display mode.", ELL_ERROR);
            return false;
        }
    }
    // D16 without stencil is the default. D24S8 is used only when the format exists and also
    // matches the X8R8G8B8 back buffer; otherwise m_stencil is switched off, and clears then leave
    // out the stencil flag.
    p.AutoDepthStencilFormat = D3DFMT_D16;
    if (m_stencil)
    {
        if (FAILED(m_d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8,
                                            D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8)))
        {
            zuLogText("Device does not support stencilbuffer, disabling stencil buffer.",
                      ELL_WARNING);
            m_stencil = false;
        }
        else if (FAILED(m_d3d->CheckDepthStencilMatch(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL,
                                                      D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8,
                                                      D3DFMT_D24S8)))
        {
            zuLogText("Depth-stencil format is not compatible with display format, disabling "
                      "stencil buffer.",
                      ELL_WARNING);
            m_stencil = false;
        }
        else
            p.AutoDepthStencilFormat = D3DFMT_D24S8;
    }
    return true;
}

bool CVideoDirectX9::createDevice(HWND window)
{
    // Hardware, then mixed, then software vertex processing is tried; the first device created
    // wins. FPU_PRESERVE stops Direct3D from lowering the floating-point precision of the calling
    // thread.
    const DWORD processing[] = {D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                D3DCREATE_MIXED_VERTEXPROCESSING,
                                D3DCREATE_SOFTWARE_VERTEXPROCESSING};
    for (DWORD flags : processing)
        if (SUCCEEDED(m_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                          flags | D3DCREATE_FPU_PRESERVE, &m_present, &m_device)))
            return true;
    // A failed CreateDevice may have written to m_device, so it is cleared to keep the null checks
    // elsewhere meaningful.
    m_device = nullptr;
    zuLogText("Was not able to create Direct3D9 device.", ELL_ERROR);
    return false;
}

// Runs after creation and after each reset, since Reset puts render states back to their defaults.
// Clearing m_currentTextures makes the next bind send every texture again, and m_renderMode 0
// makes the next prepare call resend its states.
void CVideoDirectX9::setInitialStates()
{
    for (ITexture*& texture : m_currentTextures)
        texture = nullptr;
    m_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    m_device->SetRenderState(D3DRS_AMBIENT, 0);
    // Scaled meshes keep unit normals, so scaling does not dim their lighting.
    m_device->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
    m_device->SetRenderState(D3DRS_COLORVERTEX, FALSE);
    m_device->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);
    m_device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    m_device->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
    m_device->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);
    m_renderMode = 0;
}

void CVideoDirectX9::registerRenderers()
{
    using Kind = CD3D9MaterialRenderer;
    // Any earlier registrations are removed first, so the renderers' indices start from the
    // beginning of the order below.
    removeAllMaterialRenderers();
    const Kind::EKind order[] = {Kind::SOLID,
                                 Kind::SOLID_2_LAYER,
                                 Kind::LIGHTMAP,
                                 Kind::SPHERE_MAP,
                                 Kind::REFLECTION_2_LAYER,
                                 Kind::TRANSPARENT_ADD_COLOR,
                                 Kind::TRANSPARENT_ALPHA_CHANNEL,
                                 Kind::TRANSPARENT_VERTEX_ALPHA,
                                 Kind::TRANSPARENT_REFLECTION_2_LAYER};
    for (Kind::EKind kind : order)
    {
        auto* renderer = new CD3D9MaterialRenderer(m_device, this, kind);
        // LIGHTMAP is registered seven times with the same object, so seven consecutive renderer
        // indices share one renderer.
        const int copies = kind == Kind::LIGHTMAP ? 7 : 1;
        for (int i = 0; i < copies; ++i)
            addRenderer(renderer);
        // drop gives up the reference from new; the renderer stays alive through the driver's
        // registrations.
        renderer->drop();
    }
}

// ---------------------------------------------------------------- frame

bool CVideoDirectX9::beginScene(bool backBuffer, bool zBuffer, uint32_t color, bool clear)
{
    // The base runs first, so its frame bookkeeping happens even with no device or a lost device.
    CVideoNull::beginScene(backBuffer, zBuffer, color, clear);
    if (!m_device) return false;
    // A lost device draws nothing until a reset works: no scene is begun
    // that endScene would not end.
    if (m_deviceLost && !resetDevice()) return false;
    if (clear)
    {
        DWORD flags = 0;
        if (backBuffer) flags |= D3DCLEAR_TARGET;
        if (zBuffer) flags |= D3DCLEAR_ZBUFFER;
        if (m_stencil) flags |= D3DCLEAR_STENCIL;
        // Clear is skipped when no flag is set, e.g. when a clear is asked for with both buffers
        // off and the stencil disabled.
        if (flags && FAILED(m_device->Clear(0, nullptr, flags, color, 1.f, 0)))
            zuLogText("DirectX9 clear failed.", ELL_WARNING);
    }
    const HRESULT hr = m_device->BeginScene();
    if (FAILED(hr))
    {
        // A loss found here marks the device lost, so the next beginScene tries resetDevice before
        // drawing.
        if (hr == D3DERR_DEVICELOST) m_deviceLost = true;
        zuLogText("DirectX9 begin scene failed.", ELL_WARNING);
        return false;
    }
    return true;
}

void CVideoDirectX9::clearScreen(bool zBuffer, uint32_t color)
{
    if (!m_device) return;
    // What was drawn before the clear must not land on top of it.
    flush2D();
    DWORD flags = D3DCLEAR_TARGET;
    if (zBuffer) flags |= D3DCLEAR_ZBUFFER;
    if (m_stencil) flags |= D3DCLEAR_STENCIL;
    m_device->Clear(0, nullptr, flags, color, 1.f, 0);
}

// The deferred screenshot is written after EndScene and before Present, while the back buffer
// still holds the frame; the discard swap effect gives no contents to read after Present.
bool CVideoDirectX9::endScene()
{
    // A lost device began no scene in beginScene, so there is nothing to end or present.
    if (m_deviceLost || !m_device) return false;
    CVideoNull::endScene();
    // A target still active is shown over the whole back buffer, and stays
    // the target of the next frame.
    CDirectX9Texture* target = asDirectX9(m_renderTarget);
    if (target && target->getDX9Texture())
    {
        IDirect3DSurface9* surface = nullptr;
        if (m_backBuffer && SUCCEEDED(target->getDX9Texture()->GetSurfaceLevel(0, &surface)))
        {
            // The back buffer is selected, cleared to opaque black and covered by the target
            // through an unfiltered stretch; the target is then selected again.
            m_device->SetRenderTarget(0, m_backBuffer);
            m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.f, 0);
            m_device->StretchRect(surface, nullptr, m_backBuffer, nullptr, D3DTEXF_NONE);
            m_device->SetRenderTarget(0, surface);
            surface->Release();
        }
    }
    if (FAILED(m_device->EndScene())) zuLogText("DirectX9 end scene failed.", ELL_WARNING);
    writePendingScreenshot();
    const HRESULT hr = m_device->Present(nullptr, nullptr, nullptr, nullptr);
    // Loss only sets the flag and still returns true, so the caller carries on and the next
    // beginScene resets. D3DERR_INVALIDCALL is not reported and also counts as success; any other
    // failure returns false.
    if (hr == D3DERR_DEVICELOST)
    {
        m_deviceLost = true;
        zuLogText("DirectX9 device lost.", ELL_WARNING);
    }
    else if (FAILED(hr) && hr != D3DERR_INVALIDCALL)
    {
        zuLogText("DirectX9 present failed.", ELL_WARNING);
        return false;
    }
    return true;
}

// Returns false while TestCooperativeLevel still reports loss, so the caller retries on a later
// frame. Every default-pool object and binding must be gone before Reset is called.
bool CVideoDirectX9::resetDevice()
{
    if (!m_device || m_device->TestCooperativeLevel() == D3DERR_DEVICELOST) return false;
    // Pending 2D drawing is flushed while its textures still exist. Every stage is then unbound
    // and the texture cache cleared, so no default-pool texture stays bound.
    flush2D();
    for (DWORD stage = 0; stage < MATERIAL_MAX_TEXTURES; ++stage)
        m_device->SetTexture(stage, nullptr);
    for (ITexture*& texture : m_currentTextures)
        texture = nullptr;
    // Switching back to the back buffer drops the device's hold on any target surface.
    setRenderTarget(nullptr);
    // Default-pool objects must all be gone before a reset can succeed.
    std::vector<CDirectX9Texture*> targets;
    // Each render-target texture releases its default-pool surface and is remembered in targets,
    // so it can be rebuilt once Reset is done.
    for (const auto& entry : getTextureCache())
        if (CDirectX9Texture* texture = asDirectX9(entry.second))
            if (texture->isRenderTarget())
            {
                texture->releaseTarget();
                targets.push_back(texture);
            }
    // The back-buffer reference taken by setTarget also blocks Reset; setTarget fetches a new one
    // on the next target change.
    if (m_backBuffer)
    {
        m_backBuffer->Release();
        m_backBuffer = nullptr;
    }
    // Bound vertex and index buffers are unbound as well, since they may be default-pool objects.
    m_device->SetStreamSource(0, nullptr, 0, 0);
    m_device->SetIndices(nullptr);
    zuLogText("Resetting D3D9 device.", ELL_INFORMATION);
    const HRESULT hr = m_device->Reset(&m_present);
    if (FAILED(hr))
    {
        std::string reason;
        // Known results get a name; anything else is reported as unreleased default-pool objects,
        // with the raw code.
        if (hr == D3DERR_OUTOFVIDEOMEMORY)
            reason = "Out of video memory";
        else if (hr == D3DERR_DRIVERINTERNALERROR)
            reason = "Driver internal error";
        else if (hr == D3DERR_DEVICELOST)
            reason = "Device lost";
        else
            reason = "D3DPOOL_DEFAULT contains unreleased resources, " + std::to_string(long(hr));
        zuLog(ELL_WARNING, "Resetting failed. Error code \"%s\"", reason.c_str());
        // The targets come back as far as the device allows, so a later
        // reset has them to release again.
        for (CDirectX9Texture* texture : targets)
            texture->recreateTarget(m_device);
        return false;
    }
    // Success makes every cache of device state stale. A null m_lastDeclaration forces the next
    // draw to set its declaration, and material type 0 with m_resetRenderStates makes the next
    // prepare3DStates send the full material state.
    m_deviceLost = false;
    m_lastDeclaration = nullptr;
    m_lastMaterial.MaterialType = 0;
    m_resetRenderStates = true;
    setInitialStates();
    // The lights went with the states.
    const std::vector<SLight> lights = m_lights;
    clearLights();
    for (const SLight& light : lights)
        addLight(light);
    prepare3DStates();
    setFog(m_fogColor, m_fogLinear, m_fogStart, m_fogEnd, m_fogDensity, m_pixelFog, m_rangeFog);
    // Targets are rebuilt last, once states, lights and fog are back on the device.
    for (CDirectX9Texture* texture : targets)
        texture->recreateTarget(m_device);
    return true;
}

// Numeric feature codes map to device caps checks; with no device, and for any code not listed,
// the answer is false. Code 4 is the mip-map check that setTextureFlag uses.
bool CVideoDirectX9::hasFeature(int feature) const
{
    if (!m_device) return false;
    switch (feature)
    {
    case 0:
    case 3:
        return true;
    case 1:
        return (m_caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
    case 4:
        return (m_caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP) != 0;
    case 6:
        return m_stencil && m_caps.StencilCaps != 0;
    case 7:
        // The shader checks are minimums: a device with pixel shader 2.0 answers true for codes 10
        // to 14 and false for 15.
        return m_caps.VertexShaderVersion >= D3DVS_VERSION(1, 1);
    case 8:
        return m_caps.VertexShaderVersion >= D3DVS_VERSION(2, 0);
    case 9:
        return m_caps.VertexShaderVersion >= D3DVS_VERSION(3, 0);
    case 10:
        return m_caps.PixelShaderVersion >= D3DPS_VERSION(1, 1);
    case 11:
        return m_caps.PixelShaderVersion >= D3DPS_VERSION(1, 2);
    case 12:
        return m_caps.PixelShaderVersion >= D3DPS_VERSION(1, 3);
    case 13:
        return m_caps.PixelShaderVersion >= D3DPS_VERSION(1, 4);
    case 14:
        return m_caps.PixelShaderVersion >= D3DPS_VERSION(2, 0);
    case 15:
        return m_caps.PixelShaderVersion >= D3DPS_VERSION(3, 0);
    default:
        return false;
    }
}

void CVideoDirectX9::setTextureFlag(uint32_t flag, bool on)
{
    // Asking for mip maps on a device that cannot use them stores the flag as off, so textures
    // created later get no mip levels.
    if (flag == ETCF_CREATE_MIP_MAPS && on && !hasFeature(4)) on = false;
    CVideoNull::setTextureFlag(flag, on);
}

bool CVideoDirectX9::canAutoGenerateMipMaps() const
{
    return m_device && (m_caps.Caps2 & D3DCAPS2_CANAUTOGENMIPMAP) != 0;
}

// The helper library and its entry point are looked up only on the first call. If either is
// missing, this call and every later one return false, and the library picks the filter when
// present.
bool CVideoDirectX9::filterTexture(IDirect3DTexture9* texture)
{
    static FilterFunction filter = nullptr;
    static bool tried = false;
    if (!tried)
    {
        tried = true;
        if (HMODULE library = LoadLibraryA("d3dx9_43.dll"))
            filter = reinterpret_cast<FilterFunction>(
                reinterpret_cast<void*>(GetProcAddress(library, "D3DXFilterTexture")));
    }
    return filter && SUCCEEDED(filter(texture, nullptr, 0, kDefaultFilter));
}

// ---------------------------------------------------------------- states

void CVideoDirectX9::setTransform(ETransformState state, const CMatrix4& matrix)
{
    // Only marks the matrices as changed; the device receives them at the next prepare3DStates.
    CVideoNull::setTransform(state, matrix);
    m_transformChanged = true;
}

// Flushes pending 2D drawing and resends the three matrices when coming from another mode or after
// a change. It marks the full material state for resending when entering 3D, then switches the
// material renderer and runs its beforeDraw.
void CVideoDirectX9::prepare3DStates()
{
    if (!m_device) return;
    // Pending 2D drawing goes first, in the order it was made.
    flush2D();
    if (m_renderMode != 2 || m_transformChanged)
    {
        const D3DMATRIX view = toD3D(m_matrices[ETS_VIEW]);
        const D3DMATRIX world = toD3D(m_matrices[ETS_WORLD]);
        const D3DMATRIX projection = toD3D(m_matrices[ETS_PROJECTION]);
        m_device->SetTransform(D3DTS_VIEW, &view);
        m_device->SetTransform(D3DTS_WORLD, &world);
        m_device->SetTransform(D3DTS_PROJECTION, &projection);
        m_transformChanged = false;
    }
    // Coming from 2D or from an unknown state, the 2D setup has overwritten culling, z and fill
    // states, so the whole material state is sent again.
    if (m_renderMode != 2)
    {
        m_device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
        m_resetRenderStates = true;
    }
    if (m_resetRenderStates)
        m_device->SetRenderState(D3DRS_CULLMODE,
                                 m_material.FrontfaceClockwise ? D3DCULL_CW : D3DCULL_CCW);
    // The flag is read before it is cleared, so switchMaterialRenderer still sees whether a full
    // send is due.
    const bool reset = m_resetRenderStates;
    switchMaterialRenderer(reset);
    m_resetRenderStates = false;
    if (IMaterialRenderer* renderer = getRenderer(m_lastMaterial.MaterialType))
        renderer->beforeDraw(this, 0);
    m_renderMode = 2;
}

void CVideoDirectX9::prepare2DStates(bool alpha, bool texture, bool alphaChannel, bool filter)
{
    if (!m_device) return;
    // Plain 2D drawing after 3D leaves the 3D material behind: a shader
    // or generated coordinates must not reach sprites and text.
    if (!m_useMaterialFor2D && m_lastMaterial.MaterialType >= 0)
    {
        // unbind lets the renderer undo what it set, and the material type -1 makes the next 3D
        // switch bind a renderer from scratch.
        if (IMaterialRenderer* renderer = getRenderer(m_lastMaterial.MaterialType))
            renderer->unbind();
        m_lastMaterial.MaterialType = -1;
        m_device->SetVertexShader(nullptr);
        m_device->SetPixelShader(nullptr);
    }
    // Sprites and text are drawn without culling or depth test, whatever the 3D material had set.
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_device->SetRenderState(D3DRS_ZENABLE, FALSE);
    m_device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    // The base maps 2D to clip space over the render size. A target smaller
    // than that takes the same pixels one to one (as the other driver does),
    // so clip space is scaled from the render size to the target's; and all
    // is moved by nearly half a pixel (kPixelShift).
    SDimension2i size = m_renderTarget ? m_renderTarget->getSize() : m_renderSize;
    // Zero or negative sizes fall back to 1 by 1, so the divisions below never divide by zero.
    if (size.width <= 0 || size.height <= 0) size = {1, 1};
    // With a render size of 800 by 600 and a 400 by 300 target, sx and sy are 2; with no target
    // they are 1.
    const float sx = float(m_renderSize.width) / float(size.width);
    const float sy = float(m_renderSize.height) / float(size.height);
    CMatrix4 projection;
    projection(0, 0) = sx;
    projection(1, 1) = sy;
    // With no target at 800 wide, x moves by -1/(800 x 1.07563), about -0.00116. With the 400-wide
    // target it is 2 - 1 - 0.00232, about 0.99768, which keeps the target's pixels anchored at the
    // top left.
    projection(3, 0) = sx - 1.f - 1.f / (float(size.width) * kPixelShift);
    // The y move has the opposite sign because clip space runs upward while screen rows run
    // downward: at 600 high with no target it is about +0.00155.
    projection(3, 1) = 1.f - sy + 1.f / (float(size.height) * kPixelShift);
    const D3DMATRIX p = toD3D(projection);
    m_device->SetTransform(D3DTS_WORLD, &m_identity);
    m_device->SetTransform(D3DTS_VIEW, &m_identity);
    m_device->SetTransform(D3DTS_PROJECTION, &p);
    // World, view and projection now hold 2D values, so the next prepare3DStates must send the 3D
    // matrices again.
    m_transformChanged = true;
    // With m_useMaterialFor2D the current material keeps its states; only culling, z, fill and the
    // matrices above are changed.
    if (!m_useMaterialFor2D)
    {
        m_device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
        m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
        m_device->SetRenderState(D3DRS_FOGENABLE, FALSE);
        m_device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
        m_device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        m_device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        m_device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        m_device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        m_device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
        m_device->SetTransform(D3DTS_TEXTURE0, &m_identity);
        // Point sampling is used when filtering is not asked for, or is forced off, so sprites
        // keep exact pixels.
        const D3DTEXTUREFILTERTYPE sampling =
            filter && !m_forcePointSampling ? D3DTEXF_LINEAR : D3DTEXF_POINT;
        m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        m_device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        if (texture)
        {
            m_device->SetSamplerState(0, D3DSAMP_MINFILTER, sampling);
            m_device->SetSamplerState(0, D3DSAMP_MAGFILTER, sampling);
            m_device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        }
        // The three alpha cases are texture alpha times vertex alpha, vertex alpha alone, and no
        // alpha stage at all.
        if (texture && alphaChannel)
        {
            m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
            m_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
            m_device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        }
        else if (alpha)
        {
            m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
            m_device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        }
        else
            m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        // Blending uses source alpha and one minus source alpha whenever either alpha source is in
        // use.
        const bool blend = alpha || (texture && alphaChannel);
        m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, blend ? TRUE : FALSE);
        if (blend)
        {
            m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        }
    }
    m_renderMode = 1;
}

// Sends only the states that differ from last, unless resetAll asks for everything; last must
// describe what the device already holds.
void CVideoDirectX9::setBasicRenderStates(const MaterialState& material, const MaterialState& last,
                                          bool resetAll)
{
    if (!m_device) return;
    if (resetAll || material.AmbientColor != last.AmbientColor ||
        material.DiffuseColor != last.DiffuseColor ||
        material.SpecularColor != last.SpecularColor ||
        material.EmissiveColor != last.EmissiveColor || material.Shininess != last.Shininess)
    {
        D3DMATERIAL9 m;
        m.Ambient = colorValue(material.AmbientColor);
        m.Diffuse = colorValue(material.DiffuseColor);
        m.Specular = colorValue(material.SpecularColor);
        m.Emissive = colorValue(material.EmissiveColor);
        m.Power = material.Shininess;
        m_device->SetMaterial(&m);
    }
    if (resetAll || material.BilinearFilter != last.BilinearFilter ||
        material.TrilinearFilter != last.TrilinearFilter)
    {
        const bool filtered = material.BilinearFilter || material.TrilinearFilter;
        for (DWORD stage = 0; stage < MATERIAL_MAX_TEXTURES; ++stage)
        {
            D3DTEXTUREFILTERTYPE mip = material.TrilinearFilter ? D3DTEXF_LINEAR : D3DTEXF_POINT;
            CDirectX9Texture* current = asDirectX9(m_currentTextures[stage]);
            // Only on a full reset, a stage with a material texture gets no mip filtering when the
            // bound texture has no mip levels. Otherwise the mip filter is linear for trilinear
            // and point for bilinear.
            if (resetAll && material.Textures[stage] && !(current && current->hasMipMaps()))
                mip = D3DTEXF_NONE;
            m_device->SetSamplerState(stage, D3DSAMP_MINFILTER,
                                      filtered ? D3DTEXF_LINEAR : D3DTEXF_POINT);
            m_device->SetSamplerState(stage, D3DSAMP_MAGFILTER,
                                      filtered ? D3DTEXF_LINEAR : D3DTEXF_POINT);
            m_device->SetSamplerState(stage, D3DSAMP_MIPFILTER, filtered ? mip : D3DTEXF_NONE);
        }
    }
    // m_forceWireframe is not part of last, so while it is on the fill mode is sent on every call.
    if (resetAll || m_forceWireframe || material.Wireframe != last.Wireframe)
        m_device->SetRenderState(D3DRS_FILLMODE, (material.Wireframe || m_forceWireframe)
                                                     ? D3DFILL_WIREFRAME
                                                     : D3DFILL_SOLID);
    if (resetAll || material.SmoothShading != last.SmoothShading)
        m_device->SetRenderState(D3DRS_SHADEMODE,
                                 material.SmoothShading ? D3DSHADE_GOURAUD : D3DSHADE_FLAT);
    // Specular highlights follow the lighting switch, so an unlit material also shows no specular.
    if (resetAll || material.Lighting != last.Lighting)
    {
        m_device->SetRenderState(D3DRS_LIGHTING, material.Lighting ? TRUE : FALSE);
        m_device->SetRenderState(D3DRS_SPECULARENABLE, material.Lighting ? TRUE : FALSE);
    }
    if (resetAll || material.ZBuffer != last.ZBuffer)
        m_device->SetRenderState(D3DRS_ZENABLE, material.ZBuffer ? D3DZB_TRUE : D3DZB_FALSE);
    if (resetAll || material.ZWriteEnable != last.ZWriteEnable)
        m_device->SetRenderState(D3DRS_ZWRITEENABLE, material.ZWriteEnable ? TRUE : FALSE);
    // Culling is off unless BackfaceCulling is set; then FrontfaceClockwise picks which winding is
    // culled.
    if (resetAll || material.BackfaceCulling != last.BackfaceCulling ||
        material.FrontfaceClockwise != last.FrontfaceClockwise)
    {
        D3DCULL cull = D3DCULL_NONE;
        if (material.BackfaceCulling) cull = material.FrontfaceClockwise ? D3DCULL_CW : D3DCULL_CCW;
        m_device->SetRenderState(D3DRS_CULLMODE, cull);
    }
    if (resetAll || material.FogEnable != last.FogEnable)
        m_device->SetRenderState(D3DRS_FOGENABLE, material.FogEnable ? TRUE : FALSE);
    // Mirroring is set only for stage 0; other stages keep their addressing.
    if (resetAll || material.MirrorU != last.MirrorU || material.MirrorV != last.MirrorV)
    {
        m_device->SetSamplerState(0, D3DSAMP_ADDRESSU,
                                  material.MirrorU ? D3DTADDRESS_MIRROR : D3DTADDRESS_WRAP);
        m_device->SetSamplerState(0, D3DSAMP_ADDRESSV,
                                  material.MirrorV ? D3DTADDRESS_MIRROR : D3DTADDRESS_WRAP);
    }
}

// ---------------------------------------------------------------- shader constants

void CVideoDirectX9::setVertexShaderConstant(const float* data, int32_t startRegister,
                                             int32_t count)
{
    // count is in four-float registers, so data must hold 4 x count floats; a null pointer or a
    // count of zero or less sends nothing.
    if (m_device && data && count > 0)
        m_device->SetVertexShaderConstantF(UINT(startRegister), data, UINT(count));
}

void CVideoDirectX9::setPixelShaderConstant(const float* data, int32_t startRegister, int32_t count)
{
    if (m_device && data && count > 0)
        m_device->SetPixelShaderConstantF(UINT(startRegister), data, UINT(count));
}

// A callback hands its named constants to the services it is given, which
// for an HLSL material are the driver's: they reach the material's constant
// tables through here.
bool CVideoDirectX9::setVertexShaderConstant(const char* name, const float* floats, int32_t count)
{
    // Returns true without setting anything when the current material has no shader renderer, so a
    // fixed-function material accepts and ignores named constants.
    return !hasNamedConstants() || setNamedVertexConstant(name, floats, count);
}

bool CVideoDirectX9::setPixelShaderConstant(const char* name, const float* floats, int32_t count)
{
    return !hasNamedConstants() || setNamedPixelConstant(name, floats, count);
}

// Looks at m_material.MaterialType, the material being set up now, not m_lastMaterial.
bool CVideoDirectX9::hasNamedConstants() const
{
    IMaterialRenderer* renderer = getRenderer(m_material.MaterialType);
    return dynamic_cast<CD3D9ShaderMaterialRenderer*>(renderer) ||
           dynamic_cast<CCGMaterialRenderer*>(renderer);
}

bool CVideoDirectX9::setNamedVertexConstant(const char* name, const float* floats, int32_t count)
{
    return setNamedConstant(true, name, floats, count);
}

bool CVideoDirectX9::setNamedPixelConstant(const char* name, const float* floats, int32_t count)
{
    return setNamedConstant(false, name, floats, count);
}

bool CVideoDirectX9::setNamedConstant(bool vertex, const char* name, const float* floats,
                                      int32_t count)
{
    // Dispatches on the renderer's kind; a null renderer, or one of none of the three kinds, gives
    // false.
    IMaterialRenderer* renderer = getRenderer(m_material.MaterialType);
    if (auto* shader = dynamic_cast<CD3D9ShaderMaterialRenderer*>(renderer))
        return shader->setVariable(vertex, name, floats, count);
    if (auto* cg = dynamic_cast<CCGMaterialRenderer*>(renderer))
        return vertex ? cg->setVertexShaderConstant(name, floats, count)
                      : cg->setPixelShaderConstant(name, floats, count);
    auto* fixed = dynamic_cast<CD3D9MaterialRenderer*>(renderer);
    return fixed && fixed->setVariable(vertex, name, floats, count);
}

// ---------------------------------------------------------------- geometry

Mesh* CVideoDirectX9::createMesh(EPrimitiveType type, const EVertexFeature* format,
                                 uint16_t vertexCapacity)
{
    // The mesh gets this driver, so it can ask declarationFor for its layout when it is drawn.
    return new CDirectX9Mesh(this, type, format, vertexCapacity);
}

// Builds one declaration per distinct feature list and caches it, with the list up to FT_END as
// the key; a null format gives an empty key.
IDirect3DVertexDeclaration9* CVideoDirectX9::declarationFor(const EVertexFeature* format)
{
    std::vector<int32_t> key;
    for (const EVertexFeature* f = format; f && *f != FT_END; ++f)
        key.push_back(*f);
    auto found = m_declarations.find(key);
    if (found != m_declarations.end()) return found->second;
    std::vector<D3DVERTEXELEMENT9> elements;
    WORD offset = 0;
    for (int32_t feature : key)
    {
        SDeclarationElement e;
        if (!elementFor(EVertexFeature(feature), e)) continue;
        elements.push_back({0, offset, e.type, D3DDECLMETHOD_DEFAULT, e.usage, e.usageIndex});
        // Offsets accumulate by element size: POSITION3D, NORMAL and TEXCOORD0 give offsets 0, 12
        // and 24, for a 32-byte vertex.
        offset = WORD(offset + (e.type == D3DDECLTYPE_FLOAT3   ? 12
                                : e.type == D3DDECLTYPE_FLOAT2 ? 8
                                                               : 4));
    }
    elements.push_back(D3DDECL_END());
    IDirect3DVertexDeclaration9* declaration = nullptr;
    // A failed creation is stored as null too, so later draws of the same format get null without
    // a retry.
    if (FAILED(m_device->CreateVertexDeclaration(elements.data(), &declaration)))
        declaration = nullptr;
    m_declarations[key] = declaration;
    return declaration;
}

void CVideoDirectX9::releaseDeclarations()
{
    for (auto& entry : m_declarations)
        if (entry.second) entry.second->Release();
    m_declarations.clear();
    // The cached pointer is cleared as well, so the next draw sets a declaration again.
    m_lastDeclaration = nullptr;
}

void CVideoDirectX9::drawRenderState(RenderState& renderState)
{
    // Nothing is drawn while the device is lost; beginScene brings it back first.
    if (!ZU_CHECK_MSG(renderState.mesh, "rs") || !m_device || m_deviceLost) return;
    // Material states are in force in 3D mode or when 2D uses the material. A stage without its
    // own texture then keeps the material's texture, and addressing stays the material's.
    const bool materialStates = m_renderMode == 2 || m_useMaterialFor2D;
    for (int stage = 0; stage < MATERIAL_MAX_TEXTURES; ++stage)
    {
        const SRenderStage& s = renderState.stages[stage];
        ITexture* texture = s.texture;
        if (!texture && materialStates) texture = m_currentTextures[stage];
        CDirectX9Texture* dx = asDirectX9(texture);
        m_device->SetTexture(DWORD(stage), dx ? dx->getDX9Texture() : nullptr);
        // In plain 2D each stage's own mirror flags set its addressing, overriding the material's.
        if (dx && !materialStates)
        {
            m_device->SetSamplerState(DWORD(stage), D3DSAMP_ADDRESSU,
                                      s.mirrorU ? D3DTADDRESS_MIRROR : D3DTADDRESS_WRAP);
            m_device->SetSamplerState(DWORD(stage), D3DSAMP_ADDRESSV,
                                      s.mirrorV ? D3DTADDRESS_MIRROR : D3DTADDRESS_WRAP);
        }
    }
    Mesh* mesh = renderState.mesh;
    // The mesh layout decides the declaration; offsets follow the table order
    // the mesh itself uses.
    IDirect3DVertexDeclaration9* declaration = declarationFor(mesh->getFormat());
    // The declaration is set only when it changes; a reset clears m_lastDeclaration so the next
    // draw sets it again.
    if (declaration != m_lastDeclaration)
    {
        m_device->SetVertexDeclaration(declaration);
        m_lastDeclaration = declaration;
    }
    mesh->draw();
}

// ---------------------------------------------------------------- targets, viewport, scissor

bool CVideoDirectX9::setRenderTarget(ITexture* texture)
{
    // Pending 2D drawing is flushed first, so it lands on the target it was made for.
    flush2D();
    CDirectX9Texture* target = asDirectX9(texture);
    // Scripts name targets, so a texture that is not one is refused, not a
    // programming error.
    if (texture && !(target && target->isRenderTarget() && target->getDX9Texture()))
    {
        zuLog(ELL_ERROR, "Not a render target: %s", texture->getName().c_str());
        return false;
    }
    // A null texture returns drawing to the back buffer.
    setTarget(target);
    return true;
}

void CVideoDirectX9::setTarget(CDirectX9Texture* target)
{
    m_renderTarget = target;
    if (!m_device) return;
    // The back buffer is fetched once, keeping a reference until a reset or the destructor, so it
    // can be selected again when the target is cleared.
    if (!m_backBuffer) m_device->GetRenderTarget(0, &m_backBuffer);
    IDirect3DSurface9* surface = nullptr;
    // If the target has no surface, drawing falls back to the back buffer and m_renderTarget is
    // cleared to match.
    if (target && SUCCEEDED(target->getDX9Texture()->GetSurfaceLevel(0, &surface)))
    {
        m_device->SetRenderTarget(0, surface);
        surface->Release();
    }
    else
    {
        m_renderTarget = nullptr;
        if (m_backBuffer) m_device->SetRenderTarget(0, m_backBuffer);
    }
    // Setting a target resets the viewport to the whole target.
    m_renderMode = 0;
}

void CVideoDirectX9::setViewPort(const SRecti& rect)
{
    // Clipped to the render size; an empty result is logged but still stored in m_viewPort.
    const SRecti r = rect.clippedTo(m_renderSize.width, m_renderSize.height);
    flush2D();
    D3DVIEWPORT9 view{DWORD(r.left),        DWORD(r.top), DWORD(r.getWidth()),
                      DWORD(r.getHeight()), 0.f,          1.f};
    if (r.getWidth() <= 0 || r.getHeight() <= 0 || !m_device ||
        FAILED(m_device->SetViewport(&view)))
        zuLogText("Failed setting setting the viewport.", ELL_WARNING);
    m_viewPort = r;
}

void CVideoDirectX9::setScissor(const SRecti* rect)
{
    flush2D();
    if (!m_device) return;
    if (!rect)
    {
        m_device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
        return;
    }
    // A script may give any numbers: the rectangle is first cut to the screen.
    const SRecti r = rect->clippedTo(m_screenSize.width, m_screenSize.height);
    // Clipped to the screen size, not the render size or the current target.
    RECT box{LONG(r.left), LONG(r.top), LONG(r.right), LONG(r.bottom)};
    m_device->SetScissorRect(&box);
    m_device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
}

// ---------------------------------------------------------------- fog and lights

void CVideoDirectX9::setFog(uint32_t color, bool linear, float start, float end, float density,
                            bool pixelFog, bool rangeFog)
{
    // The base keeps the values, so the constructor and resetDevice can replay them by calling
    // setFog again.
    CVideoNull::setFog(color, linear, start, end, density, pixelFog, rangeFog);
    if (!m_device) return;
    m_device->SetRenderState(D3DRS_FOGCOLOR, color);
    const D3DFOGMODE mode = linear ? D3DFOG_LINEAR : D3DFOG_EXP;
    // Pixel fog uses the table mode and vertex fog the vertex mode; the other mode is set to none,
    // so only one fog path is active.
    m_device->SetRenderState(pixelFog ? D3DRS_FOGTABLEMODE : D3DRS_FOGVERTEXMODE, mode);
    m_device->SetRenderState(pixelFog ? D3DRS_FOGVERTEXMODE : D3DRS_FOGTABLEMODE, D3DFOG_NONE);
    if (linear)
    {
        m_device->SetRenderState(D3DRS_FOGSTART, floatBits(start));
        m_device->SetRenderState(D3DRS_FOGEND, floatBits(end));
    }
    else
        m_device->SetRenderState(D3DRS_FOGDENSITY, floatBits(density));
    // Range fog is set only for vertex fog; with pixel fog the previous range setting stays.
    if (!pixelFog) m_device->SetRenderState(D3DRS_RANGEFOGENABLE, rangeFog ? TRUE : FALSE);
}

void CVideoDirectX9::clearLights()
{
    // Only slots 0 to m_lastLightIndex were enabled by addLight, so only those are switched off.
    if (m_device)
        for (int32_t i = 0; i <= m_lastLightIndex; ++i)
            m_device->LightEnable(DWORD(i), FALSE);
    m_lastLightIndex = -1;
    CVideoNull::clearLights();
}

void CVideoDirectX9::addLight(const SLight& light)
{
    // A light past the device's maximum is ignored and takes no slot.
    if (!m_device || m_lastLightIndex + 1 >= int32_t(m_caps.MaxActiveLights)) return;
    CVideoNull::addLight(light);
    ++m_lastLightIndex;
    D3DLIGHT9 l = {};
    l.Type = light.directional ? D3DLIGHT_DIRECTIONAL : D3DLIGHT_POINT;
    l.Diffuse = colorValue(light.diffuse);
    l.Specular = colorValue(light.specular);
    l.Ambient = colorValue(light.ambient);
    l.Position = {light.position[0], light.position[1], light.position[2]};
    // Direction copies the position, so for a directional light the position vector is read as its
    // direction.
    l.Direction = l.Position;
    l.Range = FLT_MAX;
    l.Attenuation0 = 0.f;
    // A radius of 50 gives 0.02. With the other two terms 0, the factor is 50/d: 1 at distance 50
    // and 0.5 at 100; a radius of 0 or less leaves this term 0.
    l.Attenuation1 = light.radius > 0.f ? 1.f / light.radius : 0.f;
    l.Attenuation2 = 0.f;
    // Slots fill in order from 0, so the light's index is its place in the current list.
    m_device->SetLight(DWORD(m_lastLightIndex), &l);
    m_device->LightEnable(DWORD(m_lastLightIndex), TRUE);
}

void CVideoDirectX9::setAmbientColor(uint32_t color)
{
    if (m_device) m_device->SetRenderState(D3DRS_AMBIENT, color);
}

// ---------------------------------------------------------------- sizes

void CVideoDirectX9::onResize(SDimension2i size)
{
    // Zero or negative sizes are refused before the base or the present parameters change.
    if (!ZU_CHECK_MSG(size.width > 0 && size.height > 0, "size.m_width > 0 && size.m_height > 0"))
        return;
    CVideoNull::onResize(size);
    if (!m_device) return;
    // The new back-buffer size takes effect only through the Reset below.
    m_present.BackBufferWidth = UINT(size.width);
    m_present.BackBufferHeight = UINT(size.height);
    resetDevice();
}

bool CVideoDirectX9::switchFullscreen(bool on, SDimension2i size)
{
    if (!m_device) return false;
    // Reset and resize are attempted even when the present parameters fail; the return value only
    // reports that failure.
    const bool filled = fillPresentParameters(on, size);
    m_fullscreen = on;
    resetDevice();
    CVideoNull::onResize(size);
    zu::core::zuPrintLn("ScreenSize %dx%d", size.width, size.height);
    zu::core::zuPrintLn("Physical Size %dx%d", size.width, size.height);
    return filled;
}

// ---------------------------------------------------------------- textures, screenshots

ITexture* CVideoDirectX9::createApiTexture(const CString& name, IImage* image)
{
    if (!image || name.empty() || !m_device) return nullptr;
    auto* texture =
        new CDirectX9Texture(name, image, this, m_device, getTextureFlag(ETCF_CREATE_MIP_MAPS));
    if (!texture->isValid())
    {
        texture->drop();
        return nullptr;
    }
    return texture;
}

ITexture* CVideoDirectX9::createTargetTexture(const CString& name, SDimension2i size,
                                              ECOLOR_FORMAT format)
{
    if (!m_device || size.width <= 0 || size.height <= 0) return nullptr;
    auto* texture = new CDirectX9Texture(name, size, format, m_device);
    if (!texture->isValid())
    {
        texture->drop();
        return nullptr;
    }
    return texture;
}

bool CVideoDirectX9::writeScreenshot(const CString& folder, const CString& name, ITexture* texture)
{
    // Textures and a deviceless driver go to the base; only the back buffer needs the frame-end
    // timing.
    if (texture || !m_device) return CVideoNull::writeScreenshot(folder, name, texture);
    // Back-buffer shots are deferred, because endScene writes them between EndScene and Present.
    return deferScreenshot(folder, name);
}

bool CVideoDirectX9::readPixels(ITexture* texture, std::vector<uint8_t>& rgbRows,
                                SDimension2i& size)
{
    if (!m_device) return false;
    IDirect3DSurface9* surface = nullptr;
    if (texture)
    {
        CDirectX9Texture* dx = asDirectX9(texture);
        // A texture from another driver is read by the base.
        if (!dx) return CVideoNull::readPixels(texture, rgbRows, size);
        if (!dx->getDX9Texture() || FAILED(dx->getDX9Texture()->GetSurfaceLevel(0, &surface)))
            return false;
    }
    else
    {
        // Pending 2D drawing is flushed first, so the back buffer holds everything issued so far.
        flush2D();
        if (FAILED(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface))) return false;
    }
    const bool read = readSurface(surface, rgbRows, size);
    surface->Release();
    return read;
}

// Converts a surface to tightly packed RGB rows, three bytes per pixel, top row first; size
// receives the surface's dimensions.
bool CVideoDirectX9::readSurface(IDirect3DSurface9* surface, std::vector<uint8_t>& rgbRows,
                                 SDimension2i& size)
{
    D3DSURFACE_DESC desc;
    if (FAILED(surface->GetDesc(&desc))) return false;
    // A multisampled surface cannot be locked or copied this way, so it is refused.
    if (!ZU_CHECK_MSG(desc.MultiSampleType == D3DMULTISAMPLE_NONE,
                      "rtDesc.MultiSampleType == D3DMULTISAMPLE_NONE"))
        return false;
    IDirect3DSurface9* source = surface;
    IDirect3DSurface9* copy = nullptr;
    // Video memory is read through a system-memory copy.
    if (desc.Pool == D3DPOOL_DEFAULT)
    {
        // The system-memory copy has the same size and format, so the conversion below reads it
        // like the original.
        if (FAILED(m_device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format,
                                                         D3DPOOL_SYSTEMMEM, &copy, nullptr)))
            return false;
        if (FAILED(m_device->GetRenderTargetData(surface, copy)))
        {
            copy->Release();
            return false;
        }
        source = copy;
    }
    D3DLOCKED_RECT locked;
    if (FAILED(source->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
    {
        if (copy) copy->Release();
        return false;
    }
    size = {int32_t(desc.Width), int32_t(desc.Height)};
    rgbRows.assign(size_t(desc.Width) * size_t(desc.Height) * 3, 0);
    // 32-bit pixels are stored blue, green, red, then alpha or unused in memory, so bytes 2, 1 and
    // 0 give R, G and B.
    const bool bit32 = desc.Format == D3DFMT_A8R8G8B8 || desc.Format == D3DFMT_X8R8G8B8;
    const bool r5g6b5 = desc.Format == D3DFMT_R5G6B5;
    for (UINT y = 0; y < desc.Height; ++y)
    {
        // Rows advance by Pitch, which may be wider than the pixels in a row.
        const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch;
        uint8_t* out = &rgbRows[size_t(y) * desc.Width * 3];
        for (UINT x = 0; x < desc.Width; ++x, out += 3)
        {
            if (bit32)
            {
                out[0] = row[x * 4 + 2];
                out[1] = row[x * 4 + 1];
                out[2] = row[x * 4 + 0];
                continue;
            }
            uint16_t p;
            memcpy(&p, row + x * 2, 2);
            // For R5G6B5 the pixel 0xF800 gives red 0xF8, green 0 and blue 0.
            if (r5g6b5)
            {
                out[0] = uint8_t((p >> 8) & 0xF8);
                out[1] = uint8_t((p >> 3) & 0xFC);
            }
            else
            {
                // Any other 16-bit format is read as five bits per channel with the top bit
                // ignored: 0x7C00 gives red 0xF8 and green 0.
                out[0] = uint8_t((p >> 7) & 0xF8);
                out[1] = uint8_t((p >> 2) & 0xF8);
            }
            // Blue is the low five bits in both layouts. The low bits of each channel stay zero,
            // so the brightest value is 0xF8, not 0xFF.
            out[2] = uint8_t((p << 3) & 0xF8);
        }
    }
    source->UnlockRect();
    if (copy) copy->Release();
    return true;
}

// ---------------------------------------------------------------- shader materials

int32_t CVideoDirectX9::createHLSLMaterial(const CString& vertexText, const CString& vertexEntry,
                                           const CString& vertexTarget, const CString& pixelText,
                                           const CString& pixelEntry, const CString& pixelTarget,
                                           IShaderConstantSetCallBack* callback,
                                           int32_t baseMaterial, int32_t userData)
{
    // Returns -1 with no device, or when hasProgramText rejects the pair of programs.
    if (!m_device || !hasProgramText(!vertexText.empty(), !pixelText.empty())) return -1;
    auto* renderer =
        new CD3D9HLSLMaterialRenderer(m_device, this, callback, baseMaterial, userData);
    return registerShaderRenderer(renderer, renderer->build(vertexText, vertexEntry, vertexTarget,
                                                            pixelText, pixelEntry, pixelTarget));
}

int32_t CVideoDirectX9::createAssemblyMaterial(const CString& vertexText, const CString& pixelText,
                                               IShaderConstantSetCallBack* callback,
                                               int32_t baseMaterial, int32_t userData)
{
    if (!m_device || !hasProgramText(!vertexText.empty(), !pixelText.empty())) return -1;
    auto* renderer =
        new CD3D9ShaderMaterialRenderer(m_device, this, callback, baseMaterial, userData);
    return registerShaderRenderer(renderer, renderer->build(vertexText, pixelText));
}

int32_t CVideoDirectX9::createCgMaterial(const char* vertexText, const CString& vertexEntry,
                                         const char* pixelText, const CString& pixelEntry,
                                         IShaderConstantSetCallBack* callback, int32_t baseMaterial,
                                         bool compiled, int32_t userData)
{
    // Without the runtime (reported once when it was looked for) there is
    // nothing to build with.
    const SCgFunctions* cg = CCgRuntime::get();
    // The device is handed to the Cg runtime before anything else, since the Cg context and
    // renderer need it already set.
    if (!handDeviceToCg(cg)) return -1;
    if (!hasProgramText(vertexText != nullptr, pixelText != nullptr)) return -1;
    CGcontext context = getCgContext(cg);
    // A null context means Cg cannot build, so -1 is returned before any renderer is made.
    if (!context) return -1;
    auto* renderer = new CD3D9CGMaterialRenderer(m_device, this, this, cg, context, callback,
                                                 baseMaterial, userData);
    return registerShaderRenderer(
        renderer,
        renderer->build(vertexText, vertexEntry.c_str(), pixelText, pixelEntry.c_str(), compiled));
}

} // namespace kelvo::video
