/*
 * Lookup and insertion for the picture cache, keeping the byte count equal to the pixel bytes of
 * the pictures it holds.
 */
#include "canvas/hud_ops.h"

namespace qz {

Picture* PictureCache::find(uint64_t key) {
    auto found = pictures_.find(key);
    return found == pictures_.end() ? nullptr : &found->second;
}

const Picture* PictureCache::find(uint64_t key) const {
    auto found = pictures_.find(key);
    return found == pictures_.end() ? nullptr : &found->second;
}

void PictureCache::insert(uint64_t key, Picture picture) {
    // Replacing a key first takes the old picture's bytes out, so the count never counts both.
    if (auto found = pictures_.find(key); found != pictures_.end()) bytes_ -= found->second.pixels.pixels.size();
    bytes_ += picture.pixels.pixels.size();
    pictures_.insert_or_assign(key, std::move(picture));
}

}  // namespace qz
