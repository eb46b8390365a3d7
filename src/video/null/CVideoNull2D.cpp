// The 2D side of the shared driver base: the batch (one indexed triangle
// list per run of sprites with the same texture, blend mode and filter, and
// the rules that flush it), images, rectangles, shapes, lines, vertex batches,
// curves and the shader rectangles, all in render pixels mapped to clip
// space by map2D.
#include "video/null/CVideoNull.h"

#include "core/Output.h"
#include "video/IMaterialRenderer.h"
#include "video/ITexture.h"
#include "video/null/PolygonTriangles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using zu::core::ELL_ERROR;
using zu::core::SDimension2i;
using zu::core::zuLog;
using namespace zu::video;

namespace kelvo::video
{

namespace
{

// Curve points become whole pixels; values no pixel can have are pinned.
int32_t toPixel(float value)
{
    // NaN is the only value not equal to itself, so a NaN coordinate becomes pixel 0 instead of
    // going through an undefined conversion.
    if (!(value == value)) return 0;
    // 2147483520 is the largest float below 2^31, so anything at or past it is pinned there
    // instead of overflowing the int32_t cast.
    if (value >= 2147483520.f) return 2147483520;
    if (value <= -2147483520.f) return -2147483520;
    // Casting truncates toward zero, so 3.9 becomes 3 and -3.9 becomes -3.
    return int32_t(value);
}

} // namespace

// ---------------------------------------------------------------- the 2D batch

void CVideoNull::releaseBatch()
{
    // Passing null drops the reference the batch grabbed. It must come before the mesh goes so the
    // texture is not left grabbed.
    setBatchTexture(nullptr);
    zu::dropAndClear(m_batchMesh);
    // m_batchState.mesh aliases m_batchMesh, so it is cleared too; otherwise a later submit of the
    // state would use a dropped mesh.
    m_batchState.mesh = nullptr;
}

void CVideoNull::flush2D()
{
    // The batch's own texture, alpha and filter are passed back, so the pending vertices are drawn
    // and the batch keeps its settings. Nothing happens when no batch mesh exists yet, so flushing
    // never creates one.
    if (m_batchMesh)
        flushBatch(m_batchState.stages[0].texture, m_batchAlphaChannel,
                   m_batchState.stages[0].filter);
}

Mesh* CVideoNull::batchMesh()
{
    if (!m_batchMesh)
    {
        // The mesh is created lazily on first use with no reserved vertices. The state is pointed
        // at the same mesh so submit(m_batchState) draws what was appended.
        m_batchMesh = createMesh(PT_TRIANGLE_LIST, FORMAT_2D_BATCH, 0);
        m_batchState.mesh = m_batchMesh;
    }
    return m_batchMesh;
}

void CVideoNull::setBatchTexture(ITexture* texture)
{
    // The batch keeps its texture alive until it has been drawn, even when the
    // cache or a script lets go of it in between.
    ITexture*& current = m_batchState.stages[0].texture;
    // Handing in the current texture changes nothing, which keeps flush2D's pass-through of the
    // same texture from touching its count.
    if (current == texture) return;
    // The new texture is grabbed before the old one is dropped.
    if (texture) texture->grab();
    if (current) current->drop();
    current = texture;
}

void CVideoNull::flushBatch(ITexture* texture, bool alphaChannel, bool filter)
{
    // Pending vertices are drawn first, with the state they were collected under. Then a dirty
    // material is rebound. Only then does the batch adopt the new texture, alpha and filter and
    // empty its mesh.
    Mesh* mesh = batchMesh();
    if (mesh->getVertexCount() > 0)
    {
        // The stored m_batchAlphaChannel and filter are used, not the arguments; those describe
        // what comes next, not what is already in the mesh.
        prepare2DStates(true, true, m_batchAlphaChannel, m_batchState.stages[0].filter);
        submit(m_batchState);
    }
    if (m_materialDirty2D)
    {
        int32_t last = m_lastMaterial.MaterialType;
        // MaterialType -1 marks that no renderer is bound, so only an index inside
        // m_materialRenderers is unbound.
        if (last >= 0 && last < int32_t(m_materialRenderers.size()))
            m_materialRenderers[size_t(last)]->unbind();
        int32_t type = resolveMaterialType(m_material.MaterialType);
        if (m_useMaterialFor2D)
        {
            if (type >= 0)
            {
                // The copy carries the resolved type, so m_material keeps the type that was asked
                // for.
                MaterialState material = m_material;
                material.MaterialType = type;
                m_materialRenderers[size_t(type)]->bind(material, m_lastMaterial,
                                                        m_resetRenderStates, this);
                // The bound material becomes the "last" one that the next bind compares against.
                m_lastMaterial = material;
            }
            else
            {
                // -1 records that nothing is bound, so the next dirty flush skips the unbind
                // above.
                m_lastMaterial.MaterialType = -1;
            }
        }
        else
        {
            // With materials off for 2D, the resolved renderer is unbound and nothing counts as
            // bound.
            if (type >= 0) m_materialRenderers[size_t(type)]->unbind();
            m_lastMaterial.MaterialType = -1;
        }
        m_materialDirty2D = false;
    }
    setBatchTexture(texture);
    m_batchAlphaChannel = alphaChannel;
    m_batchState.stages[0].filter = filter;
    // Clearing comes after submit, so the submitted vertices are not thrown away before they are
    // drawn.
    mesh->clear();
}

void CVideoNull::appendQuad(const SVector2f corners[4], const uint32_t colors[4],
                            const SVector2f uv[4])
{
    // Corners and uv in the order top-left, top-right, bottom-left,
    // bottom-right; colours top-left, bottom-left, bottom-right, top-right.
    static const int kColorOf[4] = {0, 3, 1, 2};
    // This makes two triangles over the corner indices: top-left, top-right, bottom-right, then
    // bottom-left, top-left, bottom-right.
    static const uint16_t kOrder[6] = {0, 1, 3, 2, 0, 3};
    Mesh* mesh = batchMesh();
    // The vertex count is taken before append, so the new indices point at the four vertices about
    // to be written.
    const uint16_t base = mesh->getVertexCount();
    uint8_t* vertices = nullptr;
    uint16_t* indices = nullptr;
    // The batch layout is fixed, so the vertices are written in place.
    if (!mesh->append(4, 6, vertices, indices)) return;
    // Each vertex is stride bytes long, and each feature sits at its own offset inside it.
    const int32_t stride = mesh->getStride();
    const int32_t position = mesh->getFeatureOffset(FT_POSITION2D);
    const int32_t color = mesh->getFeatureOffset(FT_COLOR);
    const int32_t texcoord = mesh->getFeatureOffset(FT_TEXCOORD0);
    for (int i = 0; i < 4; ++i)
    {
        uint8_t* v = vertices + i * stride;
        const SVector2f p = map2D(corners[i].x, corners[i].y);
        // Eight bytes hold the two floats of the clip-space position and of the uv; the colour
        // takes four.
        memcpy(v + position, &p, 8);
        memcpy(v + color, &colors[kColorOf[i]], 4);
        memcpy(v + texcoord, &uv[i], 8);
    }
    for (int i = 0; i < 6; ++i)
        indices[i] = uint16_t(base + kOrder[i]);
}

bool CVideoNull::drawImageQuad(ITexture* texture, SVector2f topLeft, SVector2f topRight,
                               SVector2f bottomLeft, SVector2f bottomRight,
                               const SRecti& sourceRect, const uint32_t colors[4],
                               bool useAlphaChannel, bool filter)
{
    // Returns whether the batch was flushed, not whether anything was drawn. A null texture or
    // colour array draws nothing and returns false.
    if (!ZU_CHECK(texture) || !colors) return false;
    Mesh* mesh = batchMesh();
    bool flushed = false;
    // A flush happens on any change of texture, alpha, filter or material. It also happens when
    // the mesh is full: its index count passes BATCH_QUAD_LIMIT, or four more vertices would
    // exceed Mesh::MAX_COUNT.
    if (texture != m_batchState.stages[0].texture || useAlphaChannel != m_batchAlphaChannel ||
        filter != m_batchState.stages[0].filter || m_materialDirty2D ||
        mesh->getIndexCount() > BATCH_QUAD_LIMIT || mesh->getVertexCount() > Mesh::MAX_COUNT - 4)
    {
        flushBatch(texture, useAlphaChannel, filter);
        flushed = true;
    }
    SDimension2i size = texture->getSourceSize();
    // An empty texture draws nothing, though the flush above may already have switched the batch
    // to it.
    if (size.width <= 0 || size.height <= 0) return flushed;
    const float w = float(size.width);
    const float h = float(size.height);
    // The inset pulls each uv edge inward by m_texelInset texels. For example, source 0..32 of a
    // 64-wide texture with inset 0.5 gives u0 = 0.5/64 = 0.0078125 and u1 = 31.5/64 = 0.4921875.
    const float inset = m_texelInset;
    const float u0 = (float(sourceRect.left) + inset) / w;
    const float v0 = (float(sourceRect.top) + inset) / h;
    const float u1 = (float(sourceRect.right) - inset) / w;
    const float v1 = (float(sourceRect.bottom) - inset) / h;
    const SVector2f corners[4] = {topLeft, topRight, bottomLeft, bottomRight};
    const SVector2f uv[4] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
    appendQuad(corners, colors, uv);
    return flushed;
}

void CVideoNull::drawImage(ITexture* texture, SPosition2i position, const SRecti& sourceRect,
                           const SRecti* clipRect, uint32_t color, bool useAlphaChannel)
{
    if (!ZU_CHECK(texture)) return;
    float x0 = float(position.x);
    float y0 = float(position.y);
    // The sum is done in int64_t, so a position near the int32_t limit plus a width cannot
    // overflow before the float conversion.
    float x1 = float(int64_t(position.x) + sourceRect.getWidth());
    float y1 = float(int64_t(position.y) + sourceRect.getHeight());
    if (clipRect)
    {
        // Clamping squeezes a clipped image rather than cutting it.
        auto clamp = [](float v, int32_t lo, int32_t hi) {
            // Clamps v into lo..hi.
            return v < float(lo) ? float(lo) : v > float(hi) ? float(hi) : v;
        };
        // The uv still span the whole sourceRect, so an image at x 90 with width 20 and a clip
        // right edge of 100 gets x1 = 100: all 20 texels are squeezed into 10 pixels.
        x0 = clamp(x0, clipRect->left, clipRect->right);
        x1 = clamp(x1, clipRect->left, clipRect->right);
        y0 = clamp(y0, clipRect->top, clipRect->bottom);
        y1 = clamp(y1, clipRect->top, clipRect->bottom);
    }
    const uint32_t colors[4] = {color, color, color, color};
    // Unscaled images are drawn unfiltered.
    drawImageQuad(texture, {x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}, sourceRect, colors,
                  useAlphaChannel, false);
}

void CVideoNull::drawImage(ITexture* texture, SPosition2i position)
{
    if (!ZU_CHECK(texture)) return;
    SDimension2i size = texture->getSourceSize();
    // The whole source size is drawn, with a white colour and no alpha blending.
    drawImage(texture, position, {0, 0, size.width, size.height}, nullptr, 0xFFFFFFFF, false);
}

void CVideoNull::drawImageScaled(ITexture* texture, SVector2f position, const SRecti& sourceRect,
                                 float scale, uint32_t color, bool useAlphaChannel)
{
    if (!ZU_CHECK(texture)) return;
    // The drawn size is the source size times scale; a 16-pixel-wide source at scale 1.5 covers 24
    // pixels, starting at a fractional position if one is given.
    const float w = float(sourceRect.getWidth()) * scale;
    const float h = float(sourceRect.getHeight()) * scale;
    const float x = position.x;
    const float y = position.y;
    const uint32_t colors[4] = {color, color, color, color};
    // Scaled images are drawn filtered, unlike drawImage.
    drawImageQuad(texture, {x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}, sourceRect, colors,
                  useAlphaChannel, true);
}

void CVideoNull::drawRectangle(uint32_t color, const SRecti& rect, const SRecti* clipRect)
{
    SRecti r = rect;
    if (clipRect)
    {
        // Rectangles that only touch the clip edge or lie outside it draw nothing. Otherwise the
        // rectangle is cut down to the overlap.
        if (clipRect->top >= r.bottom || r.top >= clipRect->bottom || clipRect->left >= r.right ||
            r.left >= clipRect->right)
            return;
        r.left = r.left > clipRect->left ? r.left : clipRect->left;
        r.top = r.top > clipRect->top ? r.top : clipRect->top;
        r.right = r.right < clipRect->right ? r.right : clipRect->right;
        r.bottom = r.bottom < clipRect->bottom ? r.bottom : clipRect->bottom;
    }
    // Blending is on whenever the top byte of the colour is below 0xFF.
    const bool alpha = color < 0xFF000000u;
    Mesh* mesh = batchMesh();
    // Rectangles join an untextured, unfiltered batch. The flush rules otherwise match
    // drawImageQuad's.
    if (m_batchState.stages[0].texture || m_batchAlphaChannel != alpha ||
        m_batchState.stages[0].filter || m_materialDirty2D ||
        mesh->getIndexCount() > BATCH_QUAD_LIMIT || mesh->getVertexCount() > Mesh::MAX_COUNT - 4)
        flushBatch(nullptr, alpha, false);
    const float l = float(r.left), t = float(r.top), rr = float(r.right), b = float(r.bottom);
    const SVector2f corners[4] = {{l, t}, {rr, t}, {l, b}, {rr, b}};
    const uint32_t colors[4] = {color, color, color, color};
    // An untextured quad has all uv at zero.
    const SVector2f uv[4] = {};
    appendQuad(corners, colors, uv);
}

void CVideoNull::appendTriangles(const SVector2f* points, uint16_t count, const uint16_t* indices,
                                 uint32_t indexCount, uint32_t color)
{
    const bool alpha = color < 0xFF000000u;
    Mesh* mesh = batchMesh();
    // Unlike the quad checks, these add the incoming counts, so the whole shape fits or the batch
    // is flushed first.
    if (m_batchState.stages[0].texture || m_batchAlphaChannel != alpha ||
        m_batchState.stages[0].filter || m_materialDirty2D ||
        mesh->getIndexCount() + indexCount > BATCH_VERTEX_LIMIT ||
        mesh->getVertexCount() + uint32_t(count) > Mesh::MAX_COUNT)
        flushBatch(nullptr, alpha, false);
    // The base is read after any flush, so the caller's indices 0..count-1 are shifted onto the
    // new vertices.
    const uint16_t base = mesh->getVertexCount();
    uint8_t* vertices = nullptr;
    uint16_t* slots = nullptr;
    // If the mesh refuses the space, the shape is silently dropped.
    if (!mesh->append(count, uint16_t(indexCount), vertices, slots)) return;
    const int32_t stride = mesh->getStride();
    const int32_t position = mesh->getFeatureOffset(FT_POSITION2D);
    const int32_t colour = mesh->getFeatureOffset(FT_COLOR);
    const int32_t texcoord = mesh->getFeatureOffset(FT_TEXCOORD0);
    // Every vertex gets this default-built SVector2f as its texture coordinate.
    const SVector2f noUV;
    for (uint16_t i = 0; i < count; ++i)
    {
        uint8_t* v = vertices + i * stride;
        const SVector2f p = map2D(points[i].x, points[i].y);
        memcpy(v + position, &p, 8);
        memcpy(v + colour, &color, 4);
        memcpy(v + texcoord, &noUV, 8);
    }
    for (uint32_t i = 0; i < indexCount; ++i)
        slots[i] = uint16_t(base + indices[i]);
}

void CVideoNull::appendOutline(const SVector2f* points, uint16_t count, uint32_t color)
{
    // A side from p to q becomes a quad one pixel across, centred on the
    // line through the pixel centres, so a side at y = 10 covers row 10 as a
    // rectangle's top edge at 10 does.
    static const uint16_t kQuad[6] = {0, 1, 2, 2, 1, 3};
    // Side i runs to point i + 1, and the last wraps to point 0, so the outline is closed. With
    // two points the one side is drawn there and back.
    for (uint16_t i = 0; i < count; ++i)
    {
        const SVector2f p = points[i], q = points[(i + 1) % count];
        const float dx = q.x - p.x, dy = q.y - p.y;
        const float length = std::sqrt(dx * dx + dy * dy);
        // Zero-length or NaN sides are skipped.
        if (!(length > 0.f)) continue;
        // Half a pixel across, and half a pixel beyond each end, so corners meet.
        const float ux = dx / length * 0.5f, uy = dy / length * 0.5f;
        // Both ends move to the pixel centre and outward by half a pixel.
        const float px = p.x + 0.5f - ux, py = p.y + 0.5f - uy;
        const float qx = q.x + 0.5f + ux, qy = q.y + 0.5f + uy;
        // (-uy, ux) and (uy, -ux) are the half-pixel offsets across the side. For example, side
        // (0,10) to (4,10) gives ux = 0.5 and uy = 0; the ends become (0,10.5) and (5,10.5), and
        // the corners are (0,11), (0,10), (5,11) and (5,10). That covers row 10 from x 0 to 5.
        const SVector2f quad[4] = {
            {px - uy, py + ux}, {px + uy, py - ux}, {qx - uy, qy + ux}, {qx + uy, qy - ux}};
        // kQuad splits the four corners into the triangles 0,1,2 and 2,1,3.
        appendTriangles(quad, 4, kQuad, 6, color);
    }
}

void CVideoNull::drawPolygon(const SVector2f* points, int32_t count, uint32_t color, bool filled)
{
    // The limit is checked before anything else and logged only once, because
    // m_reportedLongPolygon stays set.
    if (count > MAX_POLYGON_POINTS)
    {
        if (!m_reportedLongPolygon)
            zuLog(ELL_ERROR, "A polygon of %d points is refused: at most %d are drawn", count,
                  MAX_POLYGON_POINTS);
        m_reportedLongPolygon = true;
        return;
    }
    if (!points || count < 2) return;
    // A single non-finite coordinate drops the whole polygon.
    for (int32_t i = 0; i < count; ++i)
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return;
    if (!filled)
    {
        appendOutline(points, uint16_t(count), color);
        return;
    }
    // The triangulation returns indices into points, and nothing for fewer than three points. So a
    // filled two-point polygon draws nothing.
    const std::vector<uint16_t> triangles = triangulatePolygon(points, uint16_t(count));
    if (!triangles.empty())
        appendTriangles(points, uint16_t(count), triangles.data(), uint32_t(triangles.size()),
                        color);
}

void CVideoNull::drawCircle(SVector2f center, float radius, uint32_t color, bool filled)
{
    // Zero, negative, NaN and infinite radii, and non-finite centres, draw nothing.
    if (!(radius > 0.f) || !std::isfinite(radius) || !std::isfinite(center.x) ||
        !std::isfinite(center.y))
        return;
    // Sides of about three pixels, between 8 and the most a polygon takes.
    const double around = 2.0 * 3.14159265358979 * double(radius) / 3.0;
    // The circumference is split into sides of about three pixels. For example, radius 30 gives
    // 188.5 / 3 = 62.8, rounded up to 63 sides; radius 1 gives 2.1, raised to 8.
    const int32_t sides =
        int32_t(std::min(double(MAX_POLYGON_POINTS), std::max(8.0, std::ceil(around))));
    // One slot more than the sides holds the centre for the filled fan.
    std::vector<SVector2f> points(size_t(sides) + 1);
    for (int32_t i = 0; i < sides; ++i)
    {
        const double angle = 2.0 * 3.14159265358979 * i / sides;
        points[size_t(i)] = {float(center.x + radius * std::cos(angle)),
                             float(center.y + radius * std::sin(angle))};
    }
    if (!filled)
    {
        // The outline uses only the rim points and leaves the spare slot out.
        appendOutline(points.data(), uint16_t(sides), color);
        return;
    }
    // A fan around the centre, the last point.
    points[size_t(sides)] = center;
    std::vector<uint16_t> fan;
    fan.reserve(size_t(sides) * 3);
    // Each triangle joins the centre, point i and the next point, the last wrapping to 0. That
    // makes 3 × sides indices over sides + 1 vertices.
    for (int32_t i = 0; i < sides; ++i)
        fan.insert(fan.end(), {uint16_t(sides), uint16_t(i), uint16_t((i + 1) % sides)});
    appendTriangles(points.data(), uint16_t(sides + 1), fan.data(), uint32_t(fan.size()), color);
}

void CVideoNull::drawLine(SPosition2i start, SPosition2i end, uint32_t color)
{
    Mesh* batch = batchMesh();
    // The batch is flushed and reset to untextured, opaque and unfiltered when it differs from
    // that, when the material is dirty, or when its index count passes BATCH_LINE_LIMIT. Otherwise
    // the pending batch is left as it is.
    if (m_batchState.stages[0].texture || m_batchAlphaChannel || m_batchState.stages[0].filter ||
        m_materialDirty2D || batch->getIndexCount() > BATCH_LINE_LIMIT)
        flushBatch(nullptr, false, false);
    // Each line is its own two-vertex line-list mesh. It is submitted at once with a default
    // RenderState, not added to the batch.
    Mesh* mesh = createMesh(PT_LINE_LIST, FORMAT_2D_LINE, 2);
    for (SPosition2i point : {start, end})
    {
        S3DVertex v;
        SVector2f p = map2D(float(point.x), float(point.y));
        v.x = p.x;
        v.y = p.y;
        v.color = color;
        mesh->addVertex(v);
    }
    RenderState state;
    state.mesh = mesh;
    submit(state);
    // The call's own reference to the line mesh is released after submit.
    mesh->drop();
}

void CVideoNull::drawVertexBatch(ITexture* texture, const SVector2f* positions,
                                 const SVector2f* texCoords, const uint32_t* colors,
                                 const uint32_t* indices, int32_t vertexCount, int32_t indexCount)
{
    // Missing positions, no vertices, a negative index count, or indices without an array draw
    // nothing.
    if (!positions || vertexCount <= 0 || indexCount < 0 || (indexCount > 0 && !indices)) return;
    // Negative counts were refused above, so the unsigned casts compare real sizes.
    if (uint32_t(vertexCount) > Mesh::MAX_COUNT || uint32_t(indexCount) > Mesh::MAX_COUNT)
    {
        zuLog(ELL_ERROR, "Vertex batch refused: %d vertices and %d indices pass the limit of %u",
              vertexCount, indexCount, unsigned(Mesh::MAX_COUNT));
        return;
    }
    // Only the low 16 bits of each index are used, and they must name an existing vertex. For
    // example, 0x10002 with 5 vertices is read as 2 and accepted.
    for (int32_t i = 0; i < indexCount; ++i)
        if ((indices[i] & 0xFFFF) >= uint32_t(vertexCount))
        {
            zuLog(ELL_ERROR, "Vertex batch refused: index %u names no vertex of %d",
                  unsigned(indices[i] & 0xFFFF), vertexCount);
            return;
        }
    Mesh* mesh = batchMesh();
    // Vertex batches are drawn textured with blending and filtering on. The checks cover the
    // vertex and index limits together with the incoming counts.
    if (texture != m_batchState.stages[0].texture || !m_batchAlphaChannel ||
        !m_batchState.stages[0].filter || m_materialDirty2D ||
        uint32_t(indexCount) + mesh->getIndexCount() > BATCH_VERTEX_LIMIT ||
        uint32_t(vertexCount) + mesh->getVertexCount() > Mesh::MAX_COUNT ||
        uint32_t(indexCount) + mesh->getIndexCount() > Mesh::MAX_COUNT)
        flushBatch(texture, true, true);
    const uint16_t base = mesh->getVertexCount();
    for (int32_t i = 0; i < vertexCount; ++i)
    {
        S3DVertex v;
        SVector2f p = map2D(positions[i].x, positions[i].y);
        v.x = p.x;
        v.y = p.y;
        // A missing colour array gives white vertices. Missing texture coordinates leave the
        // S3DVertex defaults.
        v.color = colors ? colors[i] : 0xFFFFFFFF;
        if (texCoords)
        {
            v.u = texCoords[i].x;
            v.v = texCoords[i].y;
        }
        mesh->addVertex(v);
    }
    for (int32_t i = 0; i < indexCount; ++i)
        mesh->addIndex(uint16_t(base + (indices[i] & 0xFFFF)));
}

void CVideoNull::drawCurve(bool bezier, SVector2f start, SVector2f end, SVector2f startTangent,
                           SVector2f endTangent, float segments, uint32_t color)
{
    // Zero, negative and NaN counts would never reach t = 1.
    if (!(segments > 0.f) || !std::isfinite(segments)) return;
    // The cap bounds the number of lines one curve can produce.
    const float kMaxSegments = 65536.f;
    if (segments > kMaxSegments) segments = kMaxSegments;
    // The loop steps t from 0 below 1. With 4 segments that is t = 0, 0.25, 0.5 and 0.75; t = 0
    // gives start, so the first line has zero length. The closing line after the loop then makes
    // five lines in all.
    const float step = 1.f / segments;
    // For the Bezier form, the inner control points are each end offset by its tangent.
    const SVector2f c1 = {start.x + startTangent.x, start.y + startTangent.y};
    const SVector2f c2 = {end.x + endTangent.x, end.y + endTangent.y};
    SVector2f previous = start;
    for (float t = 0.f; t < 1.f; t += step)
    {
        SVector2f point;
        if (bezier)
        {
            const float s = 1.f - t;
            // These are the cubic Bernstein weights of start, c1, c2 and end.
            const float a = s * s * s, b = 3.f * s * s * t, c = 3.f * s * t * t, d = t * t * t;
            point = {start.x * a + c1.x * b + c2.x * c + end.x * d,
                     start.y * a + c1.y * b + c2.y * c + end.y * d};
        }
        else
        {
            const float t2 = t * t, t3 = t2 * t;
            // The Hermite basis weighs the tangents themselves, not the control points.
            const float h1 = 2.f * t3 - 3.f * t2 + 1.f, h2 = t3 - 2.f * t2 + t;
            const float h3 = 3.f * t2 - 2.f * t3, h4 = t3 - t2;
            point = {start.x * h1 + startTangent.x * h2 + end.x * h3 + endTangent.x * h4,
                     start.y * h1 + startTangent.y * h2 + end.y * h3 + endTangent.y * h4};
        }
        // Each point is cut to whole pixels by toPixel before the line is drawn.
        drawLine({toPixel(previous.x), toPixel(previous.y)}, {toPixel(point.x), toPixel(point.y)},
                 color);
        previous = point;
    }
    // The loop stops short of t = 1, so this last line reaches end exactly.
    drawLine({toPixel(previous.x), toPixel(previous.y)}, {toPixel(end.x), toPixel(end.y)}, color);
}

void CVideoNull::drawBezier(SVector2f start, SVector2f end, SVector2f startTangent,
                            SVector2f endTangent, float segments, uint32_t color)
{
    drawCurve(true, start, end, startTangent, endTangent, segments, color);
}

void CVideoNull::drawHermite(SVector2f start, SVector2f end, SVector2f startTangent,
                             SVector2f endTangent, float segments, uint32_t color)
{
    drawCurve(false, start, end, startTangent, endTangent, segments, color);
}

void CVideoNull::draw2DMesh(RenderState& renderState, const zu::core::CMatrix4& transform)
{
    Mesh* source = renderState.mesh;
    // Only a mesh with 2D positions and at least one vertex is drawn.
    if (!source || !source->hasVertexFeature(FT_POSITION2D) || !source->getVertices() ||
        source->getVertexCount() == 0)
        return;
    // The batch is always flushed here and left untextured, so the mesh is drawn after the batched
    // work before it.
    flushBatch(nullptr, false, false);
    // A copy in clip space; the script's mesh keeps its pixels.
    Mesh* mesh =
        createMesh(source->getPrimitiveType(), source->getFormat(), source->getVertexCount());
    uint8_t* vertices = nullptr;
    uint16_t* indices = nullptr;
    // If the copy can't get its space, it is dropped and nothing is drawn.
    if (!mesh->append(source->getVertexCount(), source->getIndexCount(), vertices, indices))
    {
        mesh->drop();
        return;
    }
    const size_t stride = size_t(source->getStride());
    memcpy(vertices, source->getVertices(), stride * source->getVertexCount());
    if (source->getIndexCount() > 0)
        memcpy(indices, source->getIndices(), size_t(source->getIndexCount()) * 2);
    const int32_t position = source->getFeatureOffset(FT_POSITION2D);
    for (uint16_t i = 0; i < source->getVertexCount(); ++i)
    {
        float p[2];
        uint8_t* at = vertices + size_t(i) * stride + size_t(position);
        memcpy(p, at, sizeof p);
        // Positions are treated as row vectors: x' = x·m00 + y·m10 + m30. For example, a matrix
        // whose (3,0) entry is 5 moves every point 5 pixels right.
        const float x = p[0] * transform(0, 0) + p[1] * transform(1, 0) + transform(3, 0);
        const float y = p[0] * transform(0, 1) + p[1] * transform(1, 1) + transform(3, 1);
        const SVector2f mapped = map2D(x, y);
        memcpy(at, &mapped, sizeof mapped);
    }
    prepare2DStates(true, true, true, true);
    // The caller's state is kept except for the mesh, which becomes the transformed copy.
    RenderState state = renderState;
    state.mesh = mesh;
    submit(state);
    mesh->drop();
}

// ---------------------------------------------------------------- shader rectangles

void CVideoNull::drawShaderQuad(const SRecti& destRect, const SRecti& sourceRect,
                                SDimension2i sourceSize, const SRecti* secondRect,
                                const SDimension2i* secondSize)
{
    // Any pending batch is drawn first, and the batch is left untextured.
    flushBatch(nullptr, false, false);
    const float inset = m_texelInset;
    auto coords = [inset](const SRecti& r, SDimension2i size, SVector2f out[4])
    {
        // For an empty texture size the coordinates stay at zero.
        if (size.width <= 0 || size.height <= 0) return;
        const float w = float(size.width), h = float(size.height);
        const float u0 = (float(r.left) + inset) / w, v0 = (float(r.top) + inset) / h;
        const float u1 = (float(r.right) - inset) / w, v1 = (float(r.bottom) - inset) / h;
        out[0] = {u0, v0};
        out[1] = {u1, v0};
        out[2] = {u0, v1};
        out[3] = {u1, v1};
    };
    SVector2f first[4] = {}, second[4] = {};
    coords(sourceRect, sourceSize, first);
    // Second coordinates exist only when both the rect and the size are given; otherwise they stay
    // zero.
    if (secondRect && secondSize) coords(*secondRect, *secondSize, second);

    // Green grows to the right and red downwards, so a shader can tell where
    // in the rectangle it is.
    static const uint32_t kCornerColors[4] = {0x00000000, 0x0000FF00, 0x00FF0000, 0x00FFFF00};
    const float l = float(destRect.left), t = float(destRect.top);
    const float r = float(destRect.right), b = float(destRect.bottom);
    const SVector2f corners[4] = {{l, t}, {r, t}, {l, b}, {r, b}};
    // The strip order top-left, top-right, bottom-left, bottom-right gives two triangles covering
    // the rectangle.
    Mesh* mesh = createMesh(PT_TRIANGLE_STRIP, FORMAT_SHADER_QUAD, 4);
    for (int i = 0; i < 4; ++i)
    {
        S3DVertex v;
        SVector2f p = map2D(corners[i].x, corners[i].y);
        v.x = p.x;
        v.y = p.y;
        // The second texture's coordinates travel in the normal's x and y.
        v.nx = second[i].x;
        v.ny = second[i].y;
        v.nz = 0.f;
        v.color = kCornerColors[i];
        v.u = first[i].x;
        v.v = first[i].y;
        mesh->addVertex(v);
    }
    prepare2DStates(true, true, false, false);
    RenderState state;
    state.mesh = mesh;
    submit(state);
    mesh->drop();
}

void CVideoNull::drawShaderRect(int32_t materialType, const SRecti& destRect,
                                const SRecti* sourceRect, const SRecti* secondRect, int secondStage)
{
    // A failed shader creation hands scripts -1; such a rectangle is skipped.
    if (materialType < 0 || materialType >= int32_t(m_materialRenderers.size()))
    {
        // insert reports true only the first time, so each bad type is logged once.
        if (m_reportedMaterialTypes.insert(materialType).second)
            zuLog(ELL_ERROR, "Material type %d has no renderer; the shader rectangle is skipped",
                  materialType);
        return;
    }
    MaterialState material;
    material.MaterialType = materialType;
    // The shader sees the textures currently set on every stage.
    for (int i = 0; i < MATERIAL_MAX_TEXTURES; ++i)
        material.Textures[i] = m_currentTextures[i];
    material.ZBuffer = false;
    material.ZWriteEnable = false;
    material.BilinearFilter = false;
    material.TrilinearFilter = false;

    // Without a source rectangle, the source is the destination itself.
    SRecti r = sourceRect ? *sourceRect : destRect;
    // Only the source rectangle is scaled from render pixels to screen pixels. For example, render
    // 640×360 on a 1280×720 screen gives sx = 2, so left 10 becomes 20.
    if (m_renderSize != m_screenSize && m_renderSize.width > 0 && m_renderSize.height > 0)
    {
        const float sx = float(m_screenSize.width) / float(m_renderSize.width);
        const float sy = float(m_screenSize.height) / float(m_renderSize.height);
        r.left = toPixel(float(r.left) * sx);
        r.right = toPixel(float(r.right) * sx);
        r.top = toPixel(float(r.top) * sy);
        r.bottom = toPixel(float(r.bottom) * sy);
    }
    SDimension2i secondSize;
    const SRecti* second = nullptr;
    if (secondRect)
    {
        // A stage outside 0..MATERIAL_MAX_TEXTURES-1 counts as empty.
        ITexture* secondTexture = (secondStage >= 0 && secondStage < MATERIAL_MAX_TEXTURES)
                                      ? material.Textures[secondStage]
                                      : nullptr;
        if (secondTexture)
        {
            secondSize = secondTexture->getSize();
            second = secondRect;
        }
        else if (m_reportedEmptyStages.insert(secondStage).second)
        {
            zuLog(ELL_ERROR, "Shader rectangle: texture stage %d is empty; its coordinates are 0",
                  secondStage);
        }
    }
    SDimension2i firstSize;
    if (material.Textures[0]) firstSize = material.Textures[0]->getSize();

    // flushBatch binds m_material only while m_useMaterialFor2D is set, so it is forced on around
    // the quad, then the caller's setting is restored.
    const bool useMaterial = m_useMaterialFor2D;
    setUseMaterialFor2D(true);
    setMaterial(material);
    drawShaderQuad(destRect, r, firstSize, second, second ? &secondSize : nullptr);
    setUseMaterialFor2D(useMaterial);
}

void CVideoNull::drawShaderFullscreen(int32_t materialType)
{
    // The whole render area is used as destination and source, with no second texture.
    drawShaderRect(materialType, {0, 0, m_renderSize.width, m_renderSize.height}, nullptr, nullptr,
                   0);
}

} // namespace kelvo::video
