#pragma once
// A geometry update queued by the script's natives for the renderer.

#include <cstdint>
#include <vector>

namespace qz {

// GeometryVertex records (11 floats each) and indices. An empty vertex list
// removes the geometry.
struct PendingGeometry {
    uint32_t id = 0;
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
};

}  // namespace qz
