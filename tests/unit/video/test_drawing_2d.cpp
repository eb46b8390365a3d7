// 2D drawing on the recording driver: the batch's flush rules and limits, quad
// layout, texel inset, lines, curves, vertex batches, shader quads and the 3D
// triangle lists.
#include "CRecordingDriver.h"
#include "VideoTestSupport.h"

#include "video/ITexture.h"
#include "video/null/CImage.h"

#include <cmath>
#include <functional>

using kelvo::video::CImage;
using videotest::CCapture;
using videotest::CRecordingDriver;
using videotest::SRecordedDraw;
using namespace zu::video;

namespace
{

// Each test gets a fresh file system and recording driver, built by the member initializers before
// SetUp runs, plus two 64 x 64 textures; that 64 is the divisor in every expected texture
// coordinate below.
class Drawing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_a = blank("a", 64, 64);
        m_b = blank("b", 64, 64);
    }
    void TearDown() override
    {
        // The driver goes before the file system it was built with.
        m_driver->drop();
        m_fs->drop();
    }

    ITexture* blank(const char* name, int w, int h)
    {
        return m_driver->addTexture({w, h}, name, ECF_A8R8G8B8, false);
    }
    // Index counts of the draws so far.
    std::vector<size_t> indexCounts() const
    {
        // One entry per recorded draw, in recording order; a batched quad takes 6 indices, so {12,
        // 6} reads as two quads and then one.
        std::vector<size_t> out;
        for (const SRecordedDraw& d : m_driver->draws)
            out.push_back(d.indices.size());
        return out;
    }

    // Tests query what was logged through the static CCapture::logged() and CCapture::checks().
    CCapture m_capture;
    kelvo::io::CFileSystem* m_fs = new kelvo::io::CFileSystem();
    // The 800 x 600 screen maps to clip space with x 0..800 going to -1..1 and y 0..600 going to
    // 1..-1, so (0, 600) lands at (-1, -1).
    CRecordingDriver* m_driver = new CRecordingDriver(m_fs, {800, 600});
    ITexture* m_a = nullptr;
    ITexture* m_b = nullptr;
};

const SRecti kWhole = {0, 0, 64, 64};

} // namespace

TEST_F(Drawing, OneDrawPerRunOfTheSameTexture)
{
    // Nothing reaches the recorder while consecutive images share a texture; the switch to b
    // flushes a's run, and endScene flushes b's.
    m_driver->beginScene(true, true, 0);
    m_driver->drawImage(m_a, {0, 0});
    m_driver->drawImage(m_a, {10, 10});
    EXPECT_TRUE(m_driver->draws.empty());
    m_driver->drawImage(m_b, {20, 20});
    m_driver->endScene();
    ASSERT_EQ(indexCounts(), (std::vector<size_t>{12, 6}));
    EXPECT_EQ(m_driver->draws[0].textures[0], m_a);
    EXPECT_EQ(m_driver->draws[1].textures[0], m_b);
    EXPECT_EQ(m_driver->draws[0].mode, 1);
    EXPECT_FALSE(m_driver->draws[0].filter2D); // drawImage samples points
    // Three quads of two triangles each make 6 primitives.
    EXPECT_EQ(m_driver->getPrimitivesDrawn(), 6u);
}

TEST_F(Drawing, QuadLayout)
{
    const uint32_t colors[4] = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004};
    // No beginScene is called, and endScene alone still flushes the batch.
    m_driver->drawImageQuad(m_a, {0, 0}, {800, 0}, {0, 600}, {800, 600}, {8, 16, 40, 48}, colors,
                            true, true);
    m_driver->endScene();
    ASSERT_EQ(m_driver->draws.size(), 1u);
    const SRecordedDraw& d = m_driver->draws[0];
    // 20 bytes per vertex: x, y, colour, u and v at four bytes each.
    EXPECT_EQ(d.stride, 20);
    // Two triangles, (0, 1, 3) and (2, 0, 3), share the diagonal between vertices 0 and 3.
    EXPECT_EQ(d.indices, (std::vector<uint16_t>{0, 1, 3, 2, 0, 3}));
    EXPECT_TRUE(d.alphaChannel);
    EXPECT_TRUE(d.filter2D);
    const struct
    {
        float x, y;
        uint32_t color;
        float u, v;
    } want[4] = {{-1, 1, colors[0], 8.5f / 64, 16.5f / 64},
                 {1, 1, colors[3], 39.5f / 64, 16.5f / 64},
                 {-1, -1, colors[1], 8.5f / 64, 47.5f / 64},
                 {1, -1, colors[2], 39.5f / 64, 47.5f / 64}};
    ASSERT_EQ(d.vertices.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(d.vertices[i].x, want[i].x) << i;
        EXPECT_EQ(d.vertices[i].y, want[i].y) << i;
        EXPECT_EQ(d.vertices[i].color, want[i].color) << i;
        EXPECT_EQ(d.vertices[i].u, want[i].u) << i;
        EXPECT_EQ(d.vertices[i].v, want[i].v) << i;
    }
}

TEST_F(Drawing, PointSamplingDropsTheTexelInset)
{
    for (bool point : {false, true})
    {
        m_driver->draws.clear();
        m_driver->setForcePointSampling(point);
        m_driver->drawImage(m_a, {0, 0}, {0, 0, 32, 32}, nullptr, 0xFFFFFFFF, false);
        m_driver->endScene();
        ASSERT_EQ(m_driver->draws.size(), 1u);
        const auto& v = m_driver->draws[0].vertices;
        // With forcing off, the 32-texel source spans 0.5/64 to 31.5/64; forced point sampling
        // keeps the exact edges 0 and 32/64 = 0.5.
        EXPECT_EQ(v[0].u, point ? 0.f : 0.5f / 64);
        EXPECT_EQ(v[3].u, point ? 0.5f : 31.5f / 64);
        EXPECT_EQ(v[3].v, point ? 0.5f : 31.5f / 64);
    }
}

TEST_F(Drawing, WhatFlushesTheBatch)
{
    const uint32_t white[4] = {~0u, ~0u, ~0u, ~0u};
    // Each step draws after one opaque point-sampled image of texture a.
    const struct
    {
        const char* what;
        std::function<void(CRecordingDriver*, ITexture*, ITexture*)> step;
        bool flushes;
    } cases[] = {
        {"same image again", [](auto d, auto a, auto) { d->drawImage(a, {1, 1}); }, false},
        {"other texture", [](auto d, auto, auto b) { d->drawImage(b, {1, 1}); }, true},
        {"alpha channel",
         [](auto d, auto a, auto) { d->drawImage(a, {0, 0}, kWhole, nullptr, ~0u, true); }, true},
        {"filter on", [](auto d, auto a, auto) { d->drawImageScaled(a, {0, 0}, kWhole, 2.f, ~0u, false); },
         true},
        {"quad with same settings",
         [&](auto d, auto a, auto) {
             d->drawImageQuad(a, {0, 0}, {1, 0}, {0, 1}, {1, 1}, kWhole, white, false, false);
         },
         false},
        {"rectangle", [](auto d, auto, auto) { d->drawRectangle(~0u, {0, 0, 5, 5}, nullptr); }, true},
        {"rectangle clipped away",
         [](auto d, auto, auto) {
             // The rectangle spans x 0..10 and the clip spans x 10..20, so nothing is left to draw
             // and the pending batch stays untouched.
             const SRecti clip = {10, 10, 20, 20};
             d->drawRectangle(~0u, {0, 0, 10, 30}, &clip);
         },
         false},
        {"material for 2D", [](auto d, auto, auto) { d->setUseMaterialFor2D(true); }, true},
        {"point sampling", [](auto d, auto, auto) { d->setForcePointSampling(true); }, true},
        {"3D line", [](auto d, auto, auto) { d->drawLine3D({0, 0, 0}, {1, 2, 3}, ~0u); }, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_driver->setUseMaterialFor2D(false);
        m_driver->setForcePointSampling(false);
        m_driver->endScene();
        m_driver->draws.clear();
        m_driver->drawImage(m_a, {0, 0});
        c.step(m_driver, m_a, m_b);
        size_t twoD = 0;
        for (const SRecordedDraw& d : m_driver->draws)
            twoD += d.primitiveType == PT_TRIANGLE_LIST && d.stride == 20;
        EXPECT_EQ(twoD, c.flushes ? 1u : 0u);
    }
}

TEST_F(Drawing, TranslucentRectangleAfterAnOpaqueOne)
{
    m_driver->drawRectangle(0xFF102030, {0, 0, 4, 4}, nullptr);
    m_driver->drawRectangle(0xFE102030, {0, 0, 4, 4}, nullptr);
    m_driver->drawRectangle(0x00102030, {0, 0, 4, 4}, nullptr);
    m_driver->endScene();
    // Alpha 0xFF stays opaque; 0xFE and 0x00 both count as translucent, share one untextured run
    // of 12 indices, and an alpha of zero is still drawn.
    ASSERT_EQ(indexCounts(), (std::vector<size_t>{6, 12}));
    EXPECT_FALSE(m_driver->draws[0].alphaChannel);
    EXPECT_TRUE(m_driver->draws[1].alphaChannel);
    EXPECT_EQ(m_driver->draws[1].textures[0], nullptr);
    EXPECT_EQ(m_driver->draws[1].vertices[0].u, 0.f);
}

TEST_F(Drawing, ClippedImagesAreSqueezedNotCut)
{
    const SRecti clip = {10, 10, 20, 20};
    m_driver->drawImage(m_a, {0, 0}, kWhole, &clip, ~0u, false);
    m_driver->endScene();
    ASSERT_EQ(m_driver->draws.size(), 1u);
    const auto& v = m_driver->draws[0].vertices;
    EXPECT_EQ(v[0].x, m_driver->map2D(10, 10).x);
    EXPECT_EQ(v[3].y, m_driver->map2D(20, 20).y);
    // The corners are clamped to the clip, 10..20 on screen, while u still reaches 63.5/64, so the
    // whole 64-texel image is squeezed into the clipped area.
    EXPECT_EQ(v[3].u, 63.5f / 64);
}

TEST_F(Drawing, BatchLimits)
{
    const struct
    {
        const char* what;
        int quads;
        std::vector<size_t> draws;
    } quadCases[] = {
        {"2730 quads fit", 2730, {16380}},
        {"the 2731st flushes first", 2731, {16380, 6}},
    };
    for (const auto& c : quadCases)
    {
        SCOPED_TRACE(c.what);
        m_driver->draws.clear();
        for (int i = 0; i < c.quads; ++i)
            m_driver->drawRectangle(~0u, {0, 0, 1, 1}, nullptr);
        m_driver->endScene();
        EXPECT_EQ(indexCounts(), c.draws);
    }

    // A line is drawn at once, behind a full batch of 16380 indices.
    m_driver->draws.clear();
    for (int i = 0; i < 2730; ++i)
        m_driver->drawRectangle(~0u, {0, 0, 1, 1}, nullptr);
    m_driver->drawLine({0, 0}, {5, 5}, ~0u);
    m_driver->endScene();
    // The line is recorded with no indices and comes first, since the rectangles wait for
    // endScene.
    EXPECT_EQ(indexCounts(), (std::vector<size_t>{0, 16380}));

    // Vertex batches flush when their indices would pass 16382.
    const SVector2f positions[3] = {{0, 0}, {1, 0}, {0, 1}};
    std::vector<uint32_t> indices(16380);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = uint32_t(i % 3);
    const struct
    {
        int second;
        std::vector<size_t> draws;
    } batchCases[] = {{2, {16382}}, {3, {16380, 3}}};
    for (const auto& c : batchCases)
    {
        m_driver->draws.clear();
        // The first batch leaves 16380 indices pending. Adding 2 reaches exactly 16382 and still
        // fits; adding 3 would make 16383, so the first batch goes alone.
        m_driver->drawVertexBatch(m_a, positions, positions, nullptr, indices.data(), 3, 16380);
        m_driver->drawVertexBatch(m_a, positions, positions, nullptr, indices.data(), 3, c.second);
        m_driver->endScene();
        EXPECT_EQ(indexCounts(), c.draws);
    }
}

TEST_F(Drawing, VertexBatchesOffsetTheirIndicesAndRefuseStrangers)
{
    const SVector2f positions[3] = {{0, 0}, {800, 0}, {0, 600}};
    const SVector2f uv[3] = {{0, 0}, {1, 0}, {0, 1}};
    const uint32_t colors[3] = {1, 2, 3};
    // 0x10002 keeps only its low 16 bits and becomes 2.
    const uint32_t indices[3] = {0x10002, 1, 0}; // only the low 16 bits count
    m_driver->drawVertexBatch(m_a, positions, uv, colors, indices, 3, 3);
    m_driver->drawVertexBatch(m_a, positions, uv, colors, indices, 3, 3);
    const uint32_t bad[3] = {0, 1, 3};
    // Index 3 names no vertex among three, so this batch is logged and dropped without flushing
    // the two before it.
    m_driver->drawVertexBatch(m_a, positions, uv, colors, bad, 3, 3);
    EXPECT_TRUE(CCapture::logged("names no vertex"));
    m_driver->endScene();
    ASSERT_EQ(m_driver->draws.size(), 1u);
    const SRecordedDraw& d = m_driver->draws[0];
    // The second batch's indices are shifted by the three vertices already held: 2, 1, 0 becomes
    // 5, 4, 3.
    EXPECT_EQ(d.indices, (std::vector<uint16_t>{2, 1, 0, 5, 4, 3}));
    EXPECT_TRUE(d.alphaChannel);
    EXPECT_TRUE(d.filter2D);
    // Vertex 4 is the second batch's point (800, 0), which maps to x = 1.
    EXPECT_EQ(d.vertices[4].x, 1.f);
    EXPECT_EQ(d.vertices[5].color, 3u);
}

TEST_F(Drawing, LinesAreMappedAndUntextured)
{
    // A 2D line is drawn at once as a line list of 12-byte vertices (x, y, colour) with no
    // texture.
    m_driver->drawLine({0, 600}, {800, 0}, 0xFF00FF00);
    ASSERT_EQ(m_driver->draws.size(), 1u);
    const SRecordedDraw& d = m_driver->draws[0];
    EXPECT_EQ(d.primitiveType, PT_LINE_LIST);
    EXPECT_EQ(d.stride, 12);
    EXPECT_EQ(d.textures[0], nullptr);
    EXPECT_EQ(d.vertices[0].x, -1.f);
    EXPECT_EQ(d.vertices[0].y, -1.f);
    EXPECT_EQ(d.vertices[1].x, 1.f);
    EXPECT_EQ(d.vertices[1].color, 0xFF00FF00u);
}

TEST_F(Drawing, CurveSegments)
{
    const struct
    {
        float segments;
        size_t lines;
    } cases[] = {{0.f, 0}, {-3.f, 0}, {NAN, 0}, {INFINITY, 0}, {4.f, 5}, {0.5f, 2}};
    for (const auto& c : cases)
        for (bool bezier : {true, false})
        {
            SCOPED_TRACE(::testing::Message() << c.segments << (bezier ? " bezier" : " hermite"));
            m_driver->draws.clear();
            if (bezier)
                m_driver->drawBezier({0, 0}, {400, 300}, {100, 0}, {0, 100}, c.segments, ~0u);
            else
                m_driver->drawHermite({0, 0}, {400, 300}, {100, 0}, {0, 100}, c.segments, ~0u);
            // Zero, negative, NaN and infinite counts draw nothing. Each segment is its own draw,
            // and the first has zero length: 4 gives one plus four, and 0.5 gives one plus one.
            ASSERT_EQ(m_driver->draws.size(), c.lines);
            if (c.lines == 0)
                continue;
            const auto& first = m_driver->draws.front().vertices;
            EXPECT_EQ(first[0].x, first[1].x); // a zero-length first segment
            EXPECT_EQ(first[0].y, first[1].y);
            const auto& last = m_driver->draws.back().vertices;
            EXPECT_EQ(last[1].x, m_driver->map2D(400, 300).x);
            EXPECT_EQ(last[1].y, m_driver->map2D(400, 300).y);
        }
}

TEST_F(Drawing, ShaderQuadCarriesCornerColoursAndSecondCoordinates)
{
    const SRecti second = {0, 0, 16, 16};
    const zu::core::SDimension2i secondSize = {32, 32};
    m_driver->drawImage(m_a, {0, 0});
    m_driver->drawShaderQuad({0, 0, 800, 600}, {0, 0, 64, 64}, {64, 64}, &second, &secondSize);
    // The pending image is flushed before the shader quad is drawn.
    ASSERT_EQ(m_driver->draws.size(), 2u); // the pending image first
    const SRecordedDraw& d = m_driver->draws[1];
    EXPECT_EQ(d.primitiveType, PT_TRIANGLE_STRIP);
    EXPECT_EQ(d.stride, 32);
    // These corner colours are fixed per corner and all have alpha zero; the quad's 32-byte
    // vertices also carry a second coordinate set.
    const uint32_t corners[4] = {0x00000000, 0x0000FF00, 0x00FF0000, 0x00FFFF00};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(d.vertices[i].color, corners[i]);
    // The second set gets the same half-texel inset: 16 texels of a 32-wide size end at 15.5/32.
    EXPECT_EQ(d.vertices[3].nx, 15.5f / 32);
    EXPECT_EQ(d.vertices[0].u, 0.5f / 64);
    EXPECT_FALSE(d.alphaChannel);
}

TEST_F(Drawing, ShaderRectScalesItsSourceToTheScreen)
{
    m_driver->installRecordingRenderers();
    m_driver->setTexture(0, m_a);
    // The render size is half the 800 x 600 screen, so render rectangles are doubled before
    // mapping.
    m_driver->setRenderScreenSize(400, 300);
    m_driver->drawShaderRect(EMT_SOLID_2_LAYER, {0, 0, 400, 300}, nullptr, nullptr, 0);
    ASSERT_EQ(m_driver->draws.size(), 1u);
    EXPECT_EQ(m_driver->draws[0].boundMaterial, int(EMT_SOLID_2_LAYER));
    // (0, 0, 400, 300) in render pixels is (0, 0, 800, 600) on the screen.
    EXPECT_EQ(m_driver->draws[0].vertices[3].u, 799.5f / 64);
    EXPECT_EQ(m_driver->draws[0].vertices[0].x, -1.f);
    const SRecti second = {0, 0, 8, 8};
    m_driver->drawShaderRect(EMT_SOLID, {0, 0, 4, 4}, nullptr, &second, 1); // stage 1 empty
    // Nothing is bound on stage 1, so the second coordinates stay at zero.
    EXPECT_EQ(m_driver->draws.back().vertices[3].nx, 0.f);
    EXPECT_TRUE(CCapture::checks().empty());
}

TEST_F(Drawing, TriangleListsAreCheckedBeforeDrawing)
{
    std::vector<S3DVertex> vertices(65537);
    const uint16_t indices[3] = {0, 1, 2};
    // 65537 is over the 65535-vertex limit, so the list is refused with a log message before any
    // index is looked at.
    m_driver->drawTriangleList(vertices.data(), 65537, indices, 1);
    EXPECT_TRUE(
        CCapture::logged("Could not draw triangles, too many vertices(65537), maximum is 65535."));
    const uint16_t outside[3] = {0, 1, 3};
    m_driver->drawTriangleList(vertices.data(), 3, outside, 1);
    EXPECT_TRUE(CCapture::logged("names no vertex"));
    EXPECT_TRUE(m_driver->draws.empty());

    vertices[2].z = 4.f;
    m_driver->drawTriangleList(vertices.data(), 3, indices, 1);
    ASSERT_EQ(m_driver->draws.size(), 1u);
    // Triangle lists are drawn at once with 36-byte vertices, and z is passed through as given.
    EXPECT_EQ(m_driver->draws[0].mode, 2);
    EXPECT_EQ(m_driver->draws[0].stride, 36);
    EXPECT_EQ(m_driver->draws[0].vertices[2].z, 4.f);

    m_driver->draws.clear();
    m_driver->drawBox3D({{0, 0, 0}, {1, 1, 1}}, ~0u);
    // The box records twelve draws. The first draw's indices repeat each triangle in both
    // windings: (0, 1, 2) with (0, 2, 1), and (0, 1, 3) with (0, 3, 1).
    EXPECT_EQ(m_driver->draws.size(), 12u);
    EXPECT_EQ(m_driver->draws[0].indices,
              (std::vector<uint16_t>{0, 1, 2, 0, 2, 1, 0, 1, 3, 0, 3, 1}));
}

namespace
{

// Twice the area the triangles of a draw cover, in clip-space units.
double coveredArea(const SRecordedDraw& draw)
{
    double twice = 0;
    // The step of three reads whole triangles, and the i + 2 guard ignores any leftover indices.
    for (size_t i = 0; i + 2 < draw.indices.size(); i += 3)
    {
        const auto& a = draw.vertices[draw.indices[i]];
        const auto& b = draw.vertices[draw.indices[i + 1]];
        const auto& c = draw.vertices[draw.indices[i + 2]];
        // The absolute cross product gives twice the triangle's area whatever its winding; clip
        // space stretches x and y differently, but ratios between draws of the same driver still
        // hold.
        twice += std::fabs((double(b.x) - a.x) * (double(c.y) - a.y) -
                           (double(b.y) - a.y) * (double(c.x) - a.x));
    }
    return twice;
}

} // namespace

TEST_F(Drawing, ShapesJoinTheRectanglesBatchAndCoverTheirArea)
{
    // A 200 x 200 square, a concave L of three of its quarters, a circle and
    // an outline, between two rectangles: one draw for all of them.
    const SVector2f square[] = {{100, 100}, {300, 100}, {300, 300}, {100, 300}};
    const SVector2f ell[] = {{100, 100}, {200, 100}, {200, 200}, {300, 200}, {300, 300},
                             {100, 300}};
    m_driver->drawPolygon(square, 4, 0xFF112233, true);
    m_driver->endScene();
    // The 200 x 200 square is the reference area for the shapes below.
    const double squareArea = coveredArea(m_driver->draws.back());
    m_driver->draws.clear();
    m_driver->drawPolygon(ell, 6, 0xFF112233, true);
    m_driver->endScene();
    // A triangulation that filled the notch would cover the whole square.
    EXPECT_NEAR(coveredArea(m_driver->draws.back()), squareArea * 0.75, squareArea * 1e-6);
    // Six points give six minus two, that is four triangles of three indices each.
    EXPECT_EQ(m_driver->draws.back().indices.size(), size_t(4 * 3));
    m_driver->draws.clear();

    m_driver->drawRectangle(0xFF00FF00, {0, 0, 4, 4}, nullptr);
    m_driver->drawCircle({400, 300}, 100, 0xFF445566, true);
    m_driver->drawCircle({400, 300}, 50, 0xFF445566, false);
    m_driver->drawPolygon(square, 4, 0xFF778899, false);
    m_driver->drawRectangle(0xFF00FF00, {8, 8, 12, 12}, nullptr);
    m_driver->endScene();
    // Filled shapes, outlines and rectangles of the same opaque, untextured kind all join one run.
    ASSERT_EQ(m_driver->draws.size(), 1u);
    const SRecordedDraw& draw = m_driver->draws[0];
    EXPECT_EQ(draw.textures[0], nullptr);
    EXPECT_FALSE(draw.alphaChannel);
    // The circle covers nearly pi r^2 (its sides cut a little off).
    m_driver->draws.clear();
    m_driver->drawCircle({400, 300}, 100, 0xFF445566, true);
    m_driver->endScene();
    const double circle = coveredArea(m_driver->draws.back());
    // A radius of 100 against a side of 200 gives a ratio near pi r^2 / (2r)^2 = pi / 4.
    EXPECT_NEAR(circle / squareArea, 3.14159265 / 4, 0.01);
    // A translucent shape starts a run of its own, as a rectangle does.
    m_driver->draws.clear();
    m_driver->drawCircle({400, 300}, 10, 0xFF445566, true);
    m_driver->drawCircle({400, 300}, 10, 0x80445566, true);
    m_driver->endScene();
    EXPECT_EQ(m_driver->draws.size(), 2u);
    EXPECT_TRUE(m_driver->draws[1].alphaChannel);
}

TEST_F(Drawing, ShapesRefuseWhatCannotBeDrawn)
{
    const SVector2f nan[] = {{0, 0}, {NAN, 1}, {2, 2}};
    const SVector2f line[] = {{0, 0}, {10, 10}};
    // One point over MAX_POLYGON_POINTS; the log text names 513 and 512.
    std::vector<SVector2f> many(IVideoDriver::MAX_POLYGON_POINTS + 1, {1, 1});
    m_driver->drawPolygon(nan, 3, 0xFFFFFFFF, true);
    m_driver->drawPolygon(nullptr, 3, 0xFFFFFFFF, true);
    m_driver->drawPolygon(line, 2, 0xFFFFFFFF, true);
    m_driver->drawPolygon(many.data(), int32_t(many.size()), 0xFFFFFFFF, true);
    m_driver->drawCircle({0, 0}, 0, 0xFFFFFFFF, true);
    m_driver->drawCircle({0, 0}, -5, 0xFFFFFFFF, false);
    m_driver->drawCircle({0, 0}, INFINITY, 0xFFFFFFFF, true);
    // Every call above is refused, whether for a NaN point, null points, two points filled, too
    // many points, or a zero, negative or infinite radius, so endScene has nothing to draw.
    m_driver->endScene();
    EXPECT_TRUE(m_driver->draws.empty());
    EXPECT_TRUE(CCapture::logged("A polygon of 513 points is refused: at most 512 are drawn"));
    // Two points are a line's outline: two sides.
    m_driver->drawPolygon(line, 2, 0xFFFFFFFF, false);
    m_driver->endScene();
    ASSERT_EQ(m_driver->draws.size(), 1u);
    // Each side of an outline is a quad of 6 indices, so two sides give 12.
    EXPECT_EQ(m_driver->draws[0].indices.size(), 12u);
}
