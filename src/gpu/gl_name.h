#pragma once
// Owner of one OpenGL object name. Every GPU object of the layer holds its
// names through this type, so that a name is deleted exactly once, when its
// owner goes away. Included only by the layer's own sources and headers;
// the name type is a plain unsigned integer so that no GL header leaks.

#include <cstdint>
#include <utility>

namespace qz::gpu {

using GlName = uint32_t;

// What deletes a name of one object kind (buffers, textures, ...).
using GlDeleter = void (*)(GlName);

class GlObject {
public:
    GlObject() = default;
    GlObject(GlName name, GlDeleter deleter) : name_(name), deleter_(deleter) {}
    GlObject(GlObject&& other) noexcept
        : name_(std::exchange(other.name_, 0)), deleter_(other.deleter_) {}
    GlObject& operator=(GlObject&& other) noexcept {
        if (this != &other) {
            release();
            name_ = std::exchange(other.name_, 0);
            deleter_ = other.deleter_;
        }
        return *this;
    }
    GlObject(const GlObject&) = delete;
    GlObject& operator=(const GlObject&) = delete;
    ~GlObject() { release(); }

    GlName name() const { return name_; }
    explicit operator bool() const { return name_ != 0; }

private:
    void release() {
        if (name_ != 0 && deleter_ != nullptr) deleter_(name_);
        name_ = 0;
    }

    GlName name_ = 0;
    GlDeleter deleter_ = nullptr;
};

}  // namespace qz::gpu
