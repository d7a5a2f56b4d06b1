/*
 * Compiles GLSL stages and links them into programs, turning GL failures into error values.
 * compile hands all the source strings of a stage to GL in one call, which concatenates them in
 * order. link attaches the vertex and optional fragment shader, links, then detaches them, so a
 * module can later be deleted independently of any program built from it. Logs are fetched only on
 * failure and are trimmed of trailing NULs and newlines.
 */
#include "gpu/shader.h"

#include <epoxy/gl.h>

#include <vector>

namespace qz::gpu {

namespace {

void delete_shader(GlName name) { glDeleteShader(name); }
void delete_program(GlName name) { glDeleteProgram(name); }

std::string shader_log(GlName shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length includes the terminating NUL, which the trimming loop strips along with
    // trailing newlines; a length of 0 gives an empty log.
    std::string log(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) glGetShaderInfoLog(shader, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

std::string program_log(GlName program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) glGetProgramInfoLog(program, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

}  // namespace

Result<ShaderModule> ShaderModule::compile(ShaderStage stage, std::span<const std::string_view> sources,
                                           std::string_view label) {
    // There are only two stages, so any stage other than vertex is compiled as a fragment shader.
    GlName name = glCreateShader(stage == ShaderStage::vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    if (name == 0) return error("шейдер " + std::string(label) + ": glCreateShader не удался");
    ShaderModule module;
    // The shader is owned from this point, so each later error return deletes it.
    module.object_ = GlObject(name, delete_shader);
    std::vector<const GLchar*> texts;
    std::vector<GLint> lengths;
    for (std::string_view source : sources) {
        texts.push_back(source.data());
        // Explicit lengths allow views that are not NUL-terminated to be passed as they are.
        lengths.push_back(static_cast<GLint>(source.size()));
    }
    glShaderSource(name, static_cast<GLsizei>(texts.size()), texts.data(), lengths.data());
    glCompileShader(name);
    GLint status = 0;
    glGetShaderiv(name, GL_COMPILE_STATUS, &status);
    // On failure, the error names the label and carries the driver's log.
    if (status != GL_TRUE) return error("шейдер " + std::string(label) + ": " + shader_log(name));
    return module;
}

Result<std::shared_ptr<const Program>> Program::link(const ShaderModule& vertex, const ShaderModule* fragment,
                                                     std::string_view label) {
    GlName name = glCreateProgram();
    if (name == 0) return error("программа " + std::string(label) + ": glCreateProgram не удался");
    // new is used rather than make_shared because the constructor is private.
    std::shared_ptr<Program> program(new Program());
    program->object_ = GlObject(name, delete_program);
    glAttachShader(name, vertex.name());
    if (fragment != nullptr) glAttachShader(name, fragment->name());
    glLinkProgram(name);
    // Detaching after linking does not affect the linked program; GL deletes an attached shader
    // only once it is detached.
    glDetachShader(name, vertex.name());
    if (fragment != nullptr) glDetachShader(name, fragment->name());
    GLint status = 0;
    glGetProgramiv(name, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) return error("программа " + std::string(label) + ": " + program_log(name));
    // The program is converted to a pointer to const, so holders cannot reach it mutably.
    std::shared_ptr<const Program> result = std::move(program);
    return result;
}

}  // namespace qz::gpu
