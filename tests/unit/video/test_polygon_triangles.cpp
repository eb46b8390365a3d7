// Cutting polygons into triangles for filled shapes: simple polygons of either
// winding give count - 2 triangles that cover exactly their area, and
// polygons that cross themselves or repeat points still give triangles.
#include "video/null/PolygonTriangles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <vector>

using kelvo::video::triangulatePolygon;
using zu::video::SVector2f;

namespace
{

double polygonArea(const std::vector<SVector2f>& p)
{
    double twice = 0;
    for (size_t i = 0; i < p.size(); ++i)
    {
        const SVector2f& a = p[i];
        const SVector2f& b = p[(i + 1) % p.size()];
        twice += double(a.x) * b.y - double(b.x) * a.y;
    }
    return std::fabs(twice) / 2;
}

double trianglesArea(const std::vector<SVector2f>& p, const std::vector<uint16_t>& t)
{
    double sum = 0;
    for (size_t i = 0; i + 2 < t.size(); i += 3)
    {
        const SVector2f &a = p[t[i]], &b = p[t[i + 1]], &c = p[t[i + 2]];
        sum += std::fabs((double(b.x) - a.x) * (double(c.y) - a.y) -
                         (double(b.y) - a.y) * (double(c.x) - a.x)) /
               2;
    }
    return sum;
}

std::vector<SVector2f> star(int points, float outer, float inner)
{
    std::vector<SVector2f> p;
    for (int i = 0; i < points * 2; ++i)
    {
        const double angle = 3.14159265358979 * i / points;
        const float r = i % 2 ? inner : outer;
        p.push_back({float(r * std::cos(angle)), float(r * std::sin(angle))});
    }
    return p;
}

} // namespace

TEST(PolygonTriangles, SimplePolygonsOfEitherWindingCoverTheirArea)
{
    const std::vector<std::vector<SVector2f>> shapes = {
        {{0, 0}, {10, 0}, {10, 10}},
        {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
        // An L, a U and a comb: concave corners the fan would cross.
        {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}, {0, 20}},
        {{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}},
        {{0, 0}, {50, 0}, {50, 10}, {40, 10}, {40, 2}, {30, 2}, {30, 10}, {20, 10}, {20, 2},
         {10, 2}, {10, 10}, {0, 10}},
        star(5, 100, 40),
        star(128, 100, 90),
    };
    for (size_t s = 0; s < shapes.size(); ++s)
        for (bool reversed : {false, true})
        {
            std::vector<SVector2f> p = shapes[s];
            if (reversed)
                p.assign(shapes[s].rbegin(), shapes[s].rend());
            const std::vector<uint16_t> t = triangulatePolygon(p.data(), uint16_t(p.size()));
            EXPECT_EQ(t.size(), (p.size() - 2) * 3) << s;
            EXPECT_NEAR(trianglesArea(p, t), polygonArea(p), polygonArea(p) * 1e-5) << s;
        }
}

TEST(PolygonTriangles, OddInputStillGivesTrianglesAndEnds)
{
    // Too few points, a bow tie that crosses itself, collinear and repeated
    // points, a star of the most points a shape takes: triangles (or none),
    // never a hang, every index in range.
    EXPECT_TRUE(triangulatePolygon(nullptr, 3).empty());
    const SVector2f two[] = {{0, 0}, {1, 1}};
    EXPECT_TRUE(triangulatePolygon(two, 2).empty());
    const std::vector<std::vector<SVector2f>> odd = {
        {{0, 0}, {10, 10}, {10, 0}, {0, 10}},
        {{0, 0}, {5, 0}, {10, 0}, {20, 0}},
        {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}},
        star(256, 100, 10),
    };
    for (const auto& p : odd)
    {
        const auto start = std::chrono::steady_clock::now();
        const std::vector<uint16_t> t = triangulatePolygon(p.data(), uint16_t(p.size()));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(t.size() % 3, 0u);
        EXPECT_FALSE(t.empty());
        for (uint16_t i : t)
            EXPECT_LT(i, p.size());
    }
}
