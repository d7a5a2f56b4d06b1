// The voxel world description, as QZN.voxTables receives it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vox/vox_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)qz::parse_vox_tables(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
