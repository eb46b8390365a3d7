#include "video/null/PolygonTriangles.h"

#include <cstddef>

namespace kelvo::video
{
namespace
{

using zu::video::SVector2f;

// Twice the signed area of the triangle; positive when a, b, c turn
// counter-clockwise in a y-up frame.
double cross(const SVector2f& a, const SVector2f& b, const SVector2f& c)
{
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

bool inside(const SVector2f& p, const SVector2f& a, const SVector2f& b, const SVector2f& c)
{
    return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

} // namespace

std::vector<uint16_t> triangulatePolygon(const SVector2f* points, uint16_t count)
{
    std::vector<uint16_t> triangles;
    if (!points || count < 3)
        return triangles;
    double area = 0;
    for (uint16_t i = 0; i < count; ++i)
    {
        const SVector2f& a = points[i];
        const SVector2f& b = points[(i + 1) % count];
        area += double(a.x) * b.y - double(b.x) * a.y;
    }
    // Walk the corners counter-clockwise, so a convex corner turns left.
    std::vector<uint16_t> left;
    left.reserve(count);
    for (uint16_t i = 0; i < count; ++i)
        left.push_back(area >= 0 ? i : uint16_t(count - 1 - i));
    triangles.reserve(size_t(count - 2) * 3);

    size_t misses = 0;
    for (size_t at = 0; left.size() > 3 && misses < left.size();)
    {
        const size_t n = left.size();
        const uint16_t ia = left[(at + n - 1) % n], ib = left[at % n], ic = left[(at + 1) % n];
        const SVector2f &a = points[ia], &b = points[ib], &c = points[ic];
        bool ear = cross(a, b, c) > 0;
        for (size_t k = 0; ear && k < n; ++k)
        {
            const uint16_t ip = left[k];
            if (ip != ia && ip != ib && ip != ic && inside(points[ip], a, b, c))
                ear = false;
        }
        if (ear)
        {
            triangles.insert(triangles.end(), {ia, ib, ic});
            left.erase(left.begin() + std::ptrdiff_t(at % n));
            misses = 0;
        }
        else
        {
            at = (at + 1) % n;
            ++misses;
        }
    }
    // The last triangle, or a fan over what no ear could be cut from.
    for (size_t k = 1; k + 1 < left.size(); ++k)
        triangles.insert(triangles.end(), {left[0], left[k], left[k + 1]});
    return triangles;
}

} // namespace kelvo::video
