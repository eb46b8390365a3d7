// Cuts a simple polygon (convex or not, either winding) into triangles by
// clipping its ears, for filled 2D shapes.
#pragma once

#include "video/SGeometry.h"

#include <cstdint>
#include <vector>

namespace kelvo::video
{

// Triangle indices into points, three a triangle: count - 2 triangles for a
// simple polygon. A polygon that crosses itself is cut as far as ears are
// found and the rest is filled as a fan from its first remaining point, so
// something is always drawn. Fewer than three points give none.
std::vector<uint16_t> triangulatePolygon(const zu::video::SVector2f* points, uint16_t count);

} // namespace kelvo::video
