/*
 * Implements the OpenGL video driver on top of the null driver's bookkeeping, sending each state
 * change to a GL context that the driver creates and owns. Construction creates the context and,
 * only if it is valid, reads the implementation limits, sets fixed GL defaults, registers the
 * built-in material renderers and loads the 3D and fog state. Almost every method checks isValid
 * first, so a driver whose context failed still keeps its records but issues no GL calls. Frames
 * run through beginScene, the 2D and 3D state preparation, drawRenderState and endScene, which
 * shows any active render target and presents through the supplied callback. Pending 2D drawing is
 * flushed before anything that changes where or how pixels land: clears, targets, viewports,
 * scissors and the switch to 3D.
 */
#include "video/OpenGL/CVideoOpenGL.h"

#include "core/Output.h"
#include "video/ITexture.h"
#include "video/OpenGL/COpenGLCGMaterialRenderer.h"
#include "video/OpenGL/COpenGLContext.h"
#include "video/OpenGL/COpenGLMaterialRenderer.h"
#include "video/OpenGL/COpenGLSLMaterialRenderer.h"
#include "video/OpenGL/COpenGLShaderMaterialRenderer.h"
#include "video/OpenGL/COpenGLMesh.h"
#include "video/OpenGL/COpenGLTexture.h"
#include "video/null/CCgRuntime.h"

#include <GL/glew.h>

#include <cstring>

using zu::core::CMatrix4;
using zu::core::SDimension2i;
using namespace zu::video;

namespace kelvo::video
{
namespace
{

// Unpacks a 0xAARRGGBB colour into GL's RGBA order scaled to 0..1; for example 0x80FF0000 gives
// red 1, green 0, blue 0 and alpha 128/255, about 0.502.
void toFloats(uint32_t argb, GLfloat out[4])
{
    out[0] = float((argb >> 16) & 0xFF) / 255.f;
    out[1] = float((argb >> 8) & 0xFF) / 255.f;
    out[2] = float(argb & 0xFF) / 255.f;
    out[3] = float(argb >> 24) / 255.f;
}

void enable(GLenum capability, bool on)
{
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

// Yields null both for a null texture and for a texture of another driver type, so callers treat a
// foreign texture as if none were given.
COpenGLTexture* asOpenGL(ITexture* texture)
{
    // The static cast below is only reached once the driver type has been checked as OpenGL.
    if (!texture || texture->getDriverType() != zu::EDT_OPENGL) return nullptr;
    return static_cast<COpenGLTexture*>(texture);
}

} // namespace

CVideoOpenGL::CVideoOpenGL(zu::io::IFileSystem* fileSystem, PresentFunction present,
                           SDL_Window* window, SDimension2i screenSize, bool fullscreen,
                           bool stencil, bool vsync)
    : CVideoNull(fileSystem, screenSize), m_present(std::move(present))
{
    m_name = "OpenGL";
    ZU_CHECK_MSG(m_present, "present");
    zu::core::zuLogText("OpenGL Renderer", zu::core::ELL_INFORMATION);
    m_context = new COpenGLContext(window, stencil, vsync);
    // With an invalid context the driver stops here: limits, defaults and renderers are never set,
    // and isValid stays false for the object's whole life.
    if (!m_context->isValid()) return;
    m_stencil = m_context->hasStencil();
    m_fullscreen = fullscreen;
    m_nativeHandles.handles[2] = window;

    // The defaults of 8 and 1024 are kept only if the query leaves the variable untouched.
    GLint maxLights = 8;
    glGetIntegerv(GL_MAX_LIGHTS, &maxLights);
    m_maxLights = maxLights;
    GLint maxTextureSize = 1024;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    m_maxTextureSize = maxTextureSize;
    setInitialStates();
    registerRenderers();
    prepare3DStates();
    // Pushes the fog values already held by the base class into GL, so GL fog matches the recorded
    // state from the start.
    setFog(m_fogColor, m_fogLinear, m_fogStart, m_fogEnd, m_fogDensity, m_pixelFog, m_rangeFog);
}

CVideoOpenGL::~CVideoOpenGL()
{
    // GL objects go while the context is still current.
    if (isValid())
    {
        releaseBatch();
        removeAllResources();
    }
    // The context is deleted only after the GL resources above, and only then is the pointer
    // cleared.
    delete m_context;
    m_context = nullptr;
}

bool CVideoOpenGL::isValid() const
{
    // Both conditions are needed, since the context object exists even when its creation failed.
    return m_context && m_context->isValid();
}

void CVideoOpenGL::setInitialStates()
{
    // No texture is known to be bound yet, so later material binding cannot skip a bind because it
    // believes a texture is already there.
    for (ITexture*& texture : m_currentTextures)
        texture = nullptr;
    glViewport(0, 0, m_screenSize.width, m_screenSize.height);
    glShadeModel(GL_SMOOTH);
    const GLfloat black[4] = {0.f, 0.f, 0.f, 0.f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    glClearDepth(1.0);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glDepthFunc(GL_LEQUAL);
    // Scaled meshes keep unit normals, so scaling does not dim their lighting.
    glEnable(GL_NORMALIZE);
}

void CVideoOpenGL::registerRenderers()
{
    using Kind = COpenGLMaterialRenderer;
    // Each addRenderer call takes the next material-type index, so the table is rebuilt from index
    // 0.
    removeAllMaterialRenderers();
    // In material-type order; the light-map object serves its seven variants.
    const Kind::EKind order[] = {Kind::SOLID,
                                 Kind::SOLID_2_LAYER,
                                 Kind::LIGHTMAP,
                                 Kind::SPHERE_MAP,
                                 Kind::REFLECTION_2_LAYER,
                                 Kind::TRANSPARENT_ADD_COLOR,
                                 Kind::TRANSPARENT_ALPHA_CHANNEL,
                                 Kind::TRANSPARENT_VERTEX_ALPHA,
                                 Kind::TRANSPARENT_REFLECTION_2_LAYER};
    // Nine kinds make fifteen indices: SOLID is 0, SOLID_2_LAYER 1, LIGHTMAP fills 2 to 8,
    // SPHERE_MAP is 9, and TRANSPARENT_REFLECTION_2_LAYER ends at 14.
    for (Kind::EKind kind : order)
    {
        COpenGLMaterialRenderer* renderer = new COpenGLMaterialRenderer(this, kind);
        const int copies = kind == Kind::LIGHTMAP ? 7 : 1;
        for (int i = 0; i < copies; ++i)
            addRenderer(renderer);
        // The creation reference is released once the renderer has been added for all its indices.
        renderer->drop();
    }
}

// ---------------------------------------------------------------- frame

bool CVideoOpenGL::beginScene(bool backBuffer, bool zBuffer, uint32_t color, bool clear)
{
    CVideoNull::beginScene(backBuffer, zBuffer, color, clear);
    // When clear is false or the context is invalid, the frame still begins and nothing is
    // cleared.
    if (!isValid() || !clear) return true;
    GLbitfield mask = 0;
    if (backBuffer)
    {
        GLfloat c[4];
        toFloats(color, c);
        glClearColor(c[0], c[1], c[2], c[3]);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (zBuffer)
    {
        // glClear honours the depth write mask, so a last material with ZWriteEnable off would
        // otherwise leave the depth buffer uncleared.
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    // With neither buffer asked for, the mask stays zero and no clear is issued.
    if (mask) glClear(mask);
    return true;
}

void CVideoOpenGL::clearScreen(bool zBuffer, uint32_t color)
{
    if (!isValid()) return;
    // What was drawn before the clear must not land on top of it.
    flush2D();
    GLfloat c[4];
    toFloats(color, c);
    glClearColor(c[0], c[1], c[2], c[3]);
    if (zBuffer)
    {
        // Depth writes are turned back on for the same reason as in beginScene, or the depth clear
        // would do nothing.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    else
        glClear(GL_COLOR_BUFFER_BIT);
}

bool CVideoOpenGL::endScene()
{
    CVideoNull::endScene();
    if (!isValid()) return false;
    // A target still active is shown on the back buffer, and stays the
    // target of the next frame.
    ITexture* target = m_renderTarget;
    if (target)
    {
        // The reference keeps the target alive while m_renderTarget no longer points to it, until
        // it is rebound after presenting.
        target->grab();
        bindTarget(nullptr);
        setUseMaterialFor2D(false);
        drawImage(target, {0, 0});
        flush2D();
    }
    // The screenshot is taken before presenting, while the back buffer still holds the finished
    // frame with the target drawn on it.
    writePendingScreenshot();
    // A missing callback counts as a successful present.
    const bool presented = m_present ? m_present() : true;
    if (target)
    {
        bindTarget(target);
        target->drop();
    }
    return presented;
}

bool CVideoOpenGL::hasFeature(int feature) const
{
    // Feature 6 is the only one that depends on the context, following whether a stencil buffer
    // was obtained; the listed numbers are always true and any other number is false.
    switch (feature)
    {
    case 2:
    case 3:
    case 4:
    case 5:
    case 16:
    case 17:
    case 18:
    case 20:
    case 21:
        return true;
    case 6:
        return m_stencil;
    default:
        return false;
    }
}

// ---------------------------------------------------------------- states

void CVideoOpenGL::setTransform(ETransformState state, const CMatrix4& matrix)
{
    CVideoNull::setTransform(state, matrix);
    if (state != ETS_PROJECTION) return;
    // The unflipped matrix is kept so that loadProjection can apply it again with or without the
    // flip when the target changes.
    m_projectionCopy = matrix;
    // Targets are drawn upside down, so that they read upright as textures.
    if (m_renderTarget) m_matrices[ETS_PROJECTION](1, 1) = -matrix(1, 1);
}

void CVideoOpenGL::loadProjection()
{
    // Re-running setTransform re-applies or drops the target flip to match the current
    // m_renderTarget.
    setTransform(ETS_PROJECTION, m_projectionCopy);
}

void CVideoOpenGL::prepare3DStates()
{
    if (!isValid()) return;
    // Pending 2D drawing goes first, in the order it was made.
    flush2D();
    // Row-major matrices with the translation in the last row are what GL
    // reads as column-major: they are loaded as they are.
    const CMatrix4 modelView = m_matrices[ETS_WORLD] * m_matrices[ETS_VIEW];
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(modelView.m);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(m_matrices[ETS_PROJECTION].m);
    glMatrixMode(GL_MODELVIEW);

    // With resetAll set, the material renderer switch re-sends every state instead of only those
    // that differ from the last material.
    m_resetAllStates = true;
    m_transformChanged = false;
    switchMaterialRenderer(m_resetAllStates);
    m_resetAllStates = false;
    if (IMaterialRenderer* renderer = getRenderer(m_lastMaterial.MaterialType))
        renderer->beforeDraw(this, 0);
    // Mode 2 marks 3D drawing; drawRenderState reads it to decide who owns the texture stages.
    m_renderMode = 2;
}

void CVideoOpenGL::prepare2DStates(bool, bool texture, bool alphaChannel, bool)
{
    if (!isValid()) return;
    // Plain 2D drawing after 3D leaves the 3D material behind: a shader
    // program or generated coordinates must not reach sprites and text.
    if (!m_useMaterialFor2D && m_lastMaterial.MaterialType >= 0)
    {
        if (IMaterialRenderer* renderer = getRenderer(m_lastMaterial.MaterialType))
            renderer->unbind();
        m_lastMaterial.MaterialType = -1;
    }
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_PROJECTION);
    // With identity matrices, 2D vertices are taken as given in clip coordinates; the Y flip while
    // a target is bound matches the flip made for 3D.
    glLoadIdentity();
    if (m_renderTarget) glScalef(1.f, -1.f, 1.f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // Blend and alpha test are only touched for plain textured 2D drawing; with materials in 2D
    // they stay as the material left them.
    if (!m_useMaterialFor2D && texture)
    {
        if (alphaChannel)
        {
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glEnable(GL_BLEND);
            // Alpha test with a reference of 0 discards fully transparent pixels, so they do not
            // write anything.
            glAlphaFunc(GL_GREATER, 0.f);
            glEnable(GL_ALPHA_TEST);
        }
        else
        {
            glDisable(GL_BLEND);
            glDisable(GL_ALPHA_TEST);
        }
    }
    m_renderMode = 1;
}

void CVideoOpenGL::setBasicRenderStates(const MaterialState& material, const MaterialState& last,
                                        bool resetAll)
{
    // Every branch here sends a state only when resetAll is set or it differs from the last
    // material, keeping GL calls down between similar materials.
    if (resetAll || material.AmbientColor != last.AmbientColor ||
        material.DiffuseColor != last.DiffuseColor ||
        material.SpecularColor != last.SpecularColor ||
        material.EmissiveColor != last.EmissiveColor || material.Shininess != last.Shininess)
    {
        GLfloat c[4];
        toFloats(material.AmbientColor, c);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, c);
        toFloats(material.DiffuseColor, c);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, c);
        toFloats(material.SpecularColor, c);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, c);
        toFloats(material.EmissiveColor, c);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, c);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, material.Shininess);
    }
    // A forced wireframe re-sends the polygon mode on every call, since the material fields alone
    // would not show a change.
    if (resetAll || m_forceWireframe || material.Wireframe != last.Wireframe)
        glPolygonMode(GL_FRONT_AND_BACK,
                      (material.Wireframe || m_forceWireframe) ? GL_LINE : GL_FILL);
    if (resetAll || material.Lighting != last.Lighting) enable(GL_LIGHTING, material.Lighting);
    if (resetAll || material.ZBuffer != last.ZBuffer) enable(GL_DEPTH_TEST, material.ZBuffer);
    if (resetAll || material.ZWriteEnable != last.ZWriteEnable)
        glDepthMask(material.ZWriteEnable ? GL_TRUE : GL_FALSE);
    if (resetAll || material.BackfaceCulling != last.BackfaceCulling)
    {
        // Culling always removes back faces; only whether it is on follows the material.
        glCullFace(GL_BACK);
        enable(GL_CULL_FACE, material.BackfaceCulling);
    }
    if (resetAll || material.FrontfaceClockwise != last.FrontfaceClockwise)
        glFrontFace((material.FrontfaceClockwise || m_renderTarget) ? GL_CCW : GL_CW);
    if (resetAll || material.FogEnable != last.FogEnable) enable(GL_FOG, material.FogEnable);
}

// ---------------------------------------------------------------- shader materials

void CVideoOpenGL::setVertexShaderConstant(const float* data, int32_t startRegister, int32_t count)
{
    if (!isValid() || !data || !GLEW_ARB_vertex_program) return;
    // Each register takes four floats, so count registers read 4 * count values; startRegister 3
    // with count 2 fills registers 3 and 4 from data[0..3] and data[4..7].
    for (int32_t i = 0; i < count; ++i)
        glProgramLocalParameter4fvARB(GL_VERTEX_PROGRAM_ARB, GLuint(startRegister + i),
                                      data + 4 * i);
}

void CVideoOpenGL::setPixelShaderConstant(const float* data, int32_t startRegister, int32_t count)
{
    if (!isValid() || !data || !GLEW_ARB_fragment_program) return;
    for (int32_t i = 0; i < count; ++i)
        glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, GLuint(startRegister + i),
                                      data + 4 * i);
}

bool CVideoOpenGL::setVertexShaderConstant(const char* name, const float* floats, int32_t count)
{
    // Both named-constant overloads end in the pixel version, which logs and returns false without
    // setting anything.
    return setPixelShaderConstant(name, floats, count);
}

bool CVideoOpenGL::setPixelShaderConstant(const char*, const float*, int32_t)
{
    zu::core::zuLogText("Error: Please call services->setPixelShaderConstant(), not "
                        "VideoDriver->setPixelShaderConstant().",
                        zu::core::ELL_INFORMATION);
    return false;
}

int32_t CVideoOpenGL::createHighLevelMaterial(const CString& vertexText, const CString&,
                                              const CString&, const CString& pixelText,
                                              const CString&, const CString&,
                                              IShaderConstantSetCallBack* callback,
                                              int32_t baseMaterial, int32_t userData)
{
    // Empty text counts as no program for that stage; a refused request returns -1 without
    // creating a renderer.
    if (!isValid() || !hasProgramText(!vertexText.empty(), !pixelText.empty())) return -1;
    auto* renderer = new COpenGLSLMaterialRenderer(this, callback, baseMaterial, userData);
    // The new renderer and its build result go to registerShaderRenderer, which decides the
    // returned material index.
    return registerShaderRenderer(renderer, renderer->build(vertexText, pixelText));
}

int32_t CVideoOpenGL::createProgramMaterial(const CString& vertexText, const CString& pixelText,
                                            IShaderConstantSetCallBack* callback,
                                            int32_t baseMaterial, int32_t userData)
{
    if (!isValid() || !hasProgramText(!vertexText.empty(), !pixelText.empty())) return -1;
    auto* renderer = new COpenGLShaderMaterialRenderer(this, callback, baseMaterial, userData);
    return registerShaderRenderer(renderer, renderer->build(vertexText, pixelText));
}

int32_t CVideoOpenGL::createCgMaterial(const char* vertexText, const CString& vertexEntry,
                                       const char* pixelText, const CString& pixelEntry,
                                       IShaderConstantSetCallBack* callback, int32_t baseMaterial,
                                       bool compiled, int32_t userData)
{
    // The checks run from cheapest to the one that may create state: context, Cg runtime with
    // OpenGL support, program texts, then the Cg context.
    if (!isValid()) return -1;
    // Without the runtime (reported once when it was looked for) there is
    // nothing to build with.
    const SCgFunctions* cg = CCgRuntime::get();
    if (!cg || !cg->hasOpenGL()) return -1;
    // Here a null pointer, not an empty string, is what marks a stage without a program.
    if (!hasProgramText(vertexText != nullptr, pixelText != nullptr)) return -1;
    CGcontext context = getCgContext(cg);
    if (!context) return -1;
    auto* renderer =
        new COpenGLCGMaterialRenderer(this, this, cg, context, callback, baseMaterial, userData);
    return registerShaderRenderer(
        renderer,
        renderer->build(vertexText, vertexEntry.c_str(), pixelText, pixelEntry.c_str(), compiled));
}

// ---------------------------------------------------------------- geometry

Mesh* CVideoOpenGL::createMesh(EPrimitiveType type, const EVertexFeature* format,
                               uint16_t vertexCapacity)
{
    return new COpenGLMesh(this, type, format, vertexCapacity);
}

void CVideoOpenGL::drawRenderState(RenderState& renderState)
{
    // A missing mesh fails the check and draws nothing, as does an invalid context.
    if (!ZU_CHECK_MSG(renderState.mesh, "rs") || !isValid()) return;
    // In 3D and with materials in 2D, the material renderer owns the texture
    // environment and coordinate generation; plain 2D resets them.
    const bool materialStates = m_renderMode == 2 || m_useMaterialFor2D;
    for (int stage = 0; stage < MATERIAL_MAX_TEXTURES; ++stage)
    {
        // A copy: the state may be the driver's own batch state, which holds
        // a reference to its texture only, and must not keep the material's.
        SRenderStage s = renderState.stages[stage];
        // In material mode, a stage with no texture of its own takes the material's bound texture
        // and mirror flags.
        if (materialStates && !s.texture)
        {
            s.texture = m_currentTextures[stage];
            s.mirrorU = m_material.MirrorU;
            s.mirrorV = m_material.MirrorV;
        }
        glActiveTexture(GLenum(GL_TEXTURE0 + stage));
        COpenGLTexture* texture = asOpenGL(s.texture);
        glBindTexture(GL_TEXTURE_2D, texture ? texture->getOpenGLTextureName() : 0);
        // A stage without an OpenGL texture is bound to 0 and disabled, and its filter and wrap
        // settings are skipped.
        if (!texture)
        {
            glDisable(GL_TEXTURE_2D);
            continue;
        }
        glEnable(GL_TEXTURE_2D);
        if (!materialStates)
        {
            glDisable(GL_TEXTURE_GEN_S);
            glDisable(GL_TEXTURE_GEN_T);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        }
        // Point sampling forced by the driver overrides the stage's filter flag; linear filtering
        // on a texture with mip maps becomes trilinear.
        const bool linear = s.filter && !m_forcePointSampling;
        GLint minFilter = linear ? GL_LINEAR : GL_NEAREST;
        if (linear && texture->hasMipMaps()) minFilter = GL_LINEAR_MIPMAP_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
        // Mirror flags choose mirrored repeat; otherwise the texture wraps with plain repeat.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S,
                        s.mirrorU ? GL_MIRRORED_REPEAT : GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T,
                        s.mirrorV ? GL_MIRRORED_REPEAT : GL_REPEAT);
    }
    // Unit 0 is made active again before drawing, so later texture calls do not land on the last
    // stage set up.
    glActiveTexture(GL_TEXTURE0);
    renderState.mesh->draw();
}

// ---------------------------------------------------------------- targets, viewport, scissor

bool CVideoOpenGL::setRenderTarget(ITexture* texture)
{
    // Pending 2D drawing goes to the old target before the switch.
    flush2D();
    COpenGLTexture* target = asOpenGL(texture);
    // Scripts name targets, so a texture that is not one is refused, not a
    // programming error.
    if (texture && !(target && target->getOpenGLFBO()))
    {
        zu::core::zuLog(zu::core::ELL_ERROR, "Not a render target: %s", texture->getName().c_str());
        return false;
    }
    // A null texture passes the check above and returns drawing to the back buffer.
    bindTarget(texture);
    return true;
}

void CVideoOpenGL::bindTarget(ITexture* texture)
{
    // The target and projection are recorded even without a valid context, keeping the bookkeeping
    // in step.
    m_renderTarget = texture;
    loadProjection();
    if (!isValid()) return;
    COpenGLTexture* target = asOpenGL(texture);
    glBindFramebuffer(GL_FRAMEBUFFER, target ? target->getOpenGLFBO() : 0);
}

void CVideoOpenGL::setViewPort(const SRecti& rect)
{
    // The rectangle is clipped to the render size before use.
    const SRecti r = rect.clippedTo(m_renderSize.width, m_renderSize.height);
    // An empty rectangle is still recorded, but GL keeps its previous viewport.
    if (isValid() && r.getWidth() > 0 && r.getHeight() > 0)
    {
        flush2D();
        // GL counts rows from the bottom: with a render height of 600 and a rectangle from top 100
        // to bottom 300, the viewport starts at y = 300.
        glViewport(r.left, m_renderSize.height - r.bottom, r.getWidth(), r.getHeight());
    }
    m_viewPort = r;
}

void CVideoOpenGL::setScissor(const SRecti* rect)
{
    flush2D();
    if (!isValid()) return;
    // A null rectangle switches scissoring off.
    if (!rect)
    {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    // A script may give any numbers: the rectangle is first cut to the screen.
    const SRecti r = rect->clippedTo(m_screenSize.width, m_screenSize.height);
    // Rectangles have a top-left origin; the back buffer's rows count from the
    // bottom, while a target's rows are already stored top first.
    const int32_t y = m_renderTarget ? r.top : m_screenSize.height - r.bottom;
    glScissor(r.left, y, r.getWidth(), r.getHeight());
}

// ---------------------------------------------------------------- fog and lights

void CVideoOpenGL::setFog(uint32_t color, bool linear, float start, float end, float density,
                          bool pixelFog, bool rangeFog)
{
    CVideoNull::setFog(color, linear, start, end, density, pixelFog, rangeFog);
    if (!isValid()) return;
    // Only the parameters of the chosen mode are sent: start and end for linear fog, density for
    // exponential fog.
    glFogi(GL_FOG_MODE, linear ? GL_LINEAR : GL_EXP);
    if (linear)
    {
        glFogf(GL_FOG_START, start);
        glFogf(GL_FOG_END, end);
    }
    else
        glFogf(GL_FOG_DENSITY, density);
    GLfloat c[4];
    toFloats(color, c);
    glFogfv(GL_FOG_COLOR, c);
}

void CVideoOpenGL::clearLights()
{
    if (isValid())
        for (int32_t i = 0; i <= m_lastLightIndex; ++i)
            glDisable(GLenum(GL_LIGHT0 + i));
    m_lastLightIndex = -1;
    CVideoNull::clearLights();
}

void CVideoOpenGL::addLight(const SLight& light)
{
    // A light past the implementation's maximum is refused and takes no slot.
    if (!isValid() || m_lastLightIndex + 1 >= m_maxLights) return;
    ++m_lastLightIndex;
    // The world matrix is reset to identity before the light is recorded.
    setTransform(ETS_WORLD, CMatrix4());
    CVideoNull::addLight(light);
    // GL transforms light positions by the model-view matrix in force, so the
    // light is placed in world space through the view alone.
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(m_matrices[ETS_VIEW].m);
    const GLenum id = GLenum(GL_LIGHT0 + m_lastLightIndex);
    // A directional light's record holds the direction it shines in; GL
    // wants the direction towards the light.
    const float sign = light.directional ? -1.f : 1.f;
    const GLfloat position[4] = {sign * light.position[0], sign * light.position[1],
                                 sign * light.position[2], light.directional ? 0.f : 1.f};
    glLightfv(id, GL_POSITION, position);
    glLightfv(id, GL_DIFFUSE, light.diffuse);
    glLightfv(id, GL_SPECULAR, light.specular);
    glLightfv(id, GL_AMBIENT, light.ambient);
    glLightf(id, GL_CONSTANT_ATTENUATION, 0.f);
    // Only linear attenuation is used: a radius of 10 gives a factor of 0.1, and a radius of zero
    // or less gives none.
    glLightf(id, GL_LINEAR_ATTENUATION, light.radius > 0.f ? 1.f / light.radius : 0.f);
    glLightf(id, GL_QUADRATIC_ATTENUATION, 0.f);
    glEnable(id);
}

void CVideoOpenGL::setAmbientColor(uint32_t color)
{
    if (!isValid()) return;
    GLfloat c[4];
    toFloats(color, c);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, c);
}

// ---------------------------------------------------------------- sizes

void CVideoOpenGL::onResize(SDimension2i size)
{
    CVideoNull::onResize(size);
    // The viewport is reset to cover the whole new size.
    setViewPort({0, 0, size.width, size.height});
}

bool CVideoOpenGL::switchFullscreen(bool on, SDimension2i size)
{
    m_fullscreen = on;
    // Matrices and material states are reloaded in full before the resize; the result is always
    // reported as success.
    prepare3DStates();
    onResize(size);
    return true;
}

// ---------------------------------------------------------------- textures, screenshots

ITexture* CVideoOpenGL::createApiTexture(const CString& name, IImage* image)
{
    // A null image, an empty name, an invalid context or a size over the limit all return null.
    if (!image || name.empty() || !isValid() || !fitsTextureSize(image->getSize(), name))
        return nullptr;
    return new COpenGLTexture(name, image, getTextureFlag(ETCF_CREATE_MIP_MAPS));
}

ITexture* CVideoOpenGL::createTargetTexture(const CString& name, SDimension2i size, ECOLOR_FORMAT)
{
    if (!isValid() || size.width <= 0 || size.height <= 0 || !fitsTextureSize(size, name))
        return nullptr;
    COpenGLTexture* texture = new COpenGLTexture(name, size);
    // A target texture without a framebuffer object cannot be drawn into, so it is released and
    // null is returned.
    if (!texture->getOpenGLFBO())
    {
        texture->drop();
        return nullptr;
    }
    return texture;
}

bool CVideoOpenGL::fitsTextureSize(SDimension2i size, const CString& name) const
{
    // Each side is checked on its own: with a limit of 4096, 5000x100 is refused and logged with
    // its size.
    if (size.width <= m_maxTextureSize && size.height <= m_maxTextureSize) return true;
    zu::core::zuLog(zu::core::ELL_ERROR,
                    "Could not create OpenGL Texture. %s is %dx%d, the limit is %d", name.c_str(),
                    size.width, size.height, m_maxTextureSize);
    return false;
}

bool CVideoOpenGL::writeScreenshot(const CString& folder, const CString& name, ITexture* texture)
{
    // Screenshots of a texture, or with an invalid context, go to the base class; back-buffer
    // shots are deferred until endScene writes them before presenting.
    if (texture || !isValid()) return CVideoNull::writeScreenshot(folder, name, texture);
    return deferScreenshot(folder, name);
}

bool CVideoOpenGL::readPixels(ITexture* texture, std::vector<uint8_t>& rgbRows, SDimension2i& size)
{
    if (!isValid()) return false;
    // Rows are packed without padding: a width of 5 gives 15-byte rows, not rows rounded up to 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (texture)
    {
        COpenGLTexture* glTexture = asOpenGL(texture);
        // Textures of another driver are read by the base class.
        if (!glTexture) return CVideoNull::readPixels(texture, rgbRows, size);
        size = glTexture->getSize();
        if (size.width <= 0 || size.height <= 0) return false;
        // Three bytes per pixel for the RGB rows the GL read writes.
        rgbRows.resize(size_t(size.width) * size_t(size.height) * 3);
        glBindTexture(GL_TEXTURE_2D, glTexture->getOpenGLTextureName());
        // Image textures and targets both hold their top row first.
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgbRows.data());
        return true;
    }
    const SRecti& view = m_viewPort;
    size = {view.getWidth(), view.getHeight()};
    if (size.width <= 0 || size.height <= 0) return false;
    const size_t pitch = size_t(size.width) * 3;
    std::vector<uint8_t> bottomFirst(pitch * size_t(size.height));
    glReadBuffer(GL_BACK);
    // The viewport's top-left rectangle is turned into GL's bottom-left origin using the render
    // height.
    glReadPixels(view.left, m_renderSize.height - view.bottom, size.width, size.height, GL_RGB,
                 GL_UNSIGNED_BYTE, bottomFirst.data());
    rgbRows.resize(bottomFirst.size());
    // GL returns the bottom row first; with a height of 4, output row 0 is copied from source row
    // 3.
    for (int32_t y = 0; y < size.height; ++y)
        memcpy(rgbRows.data() + size_t(y) * pitch,
               bottomFirst.data() + size_t(size.height - 1 - y) * pitch, pitch);
    return true;
}

} // namespace kelvo::video
