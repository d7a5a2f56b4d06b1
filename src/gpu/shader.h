#pragma once
// Shader modules and programs. A WebGPU module holds every entry point of
// a WGSL text; in GL each stage is compiled on its own from GLSL 4.50 text
// (one or more strings, the first holding the #version line) and a program
// links one vertex and an optional fragment stage. Compile and link
// failures are error values carrying the driver's log.

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "gpu/gl_name.h"

namespace qz::gpu {

enum class ShaderStage : uint8_t { vertex, fragment };

class ShaderModule {
public:
    static Result<ShaderModule> compile(ShaderStage stage, std::span<const std::string_view> sources,
                                        std::string_view label);
    GlName name() const { return object_.name(); }

private:
    ShaderModule() = default;
    GlObject object_;
};

class Program {
public:
    static Result<std::shared_ptr<const Program>> link(const ShaderModule& vertex, const ShaderModule* fragment,
                                                       std::string_view label);
    GlName name() const { return object_.name(); }

private:
    Program() = default;
    GlObject object_;
};

}  // namespace qz::gpu
