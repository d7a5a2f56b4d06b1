/*
 * Maps each CompareFunction enumerator to the GL comparison enum with the same meaning, the value
 * pipeline depth state passes to glDepthFunc.
 */
#pragma once
// GL counterpart of a compare function; for the layer's sources only.

#include <epoxy/gl.h>

#include "gpu/texture.h"

namespace qz::gpu {

inline GLenum gl_compare(CompareFunction function) {
    switch (function) {
        case CompareFunction::never: return GL_NEVER;
        case CompareFunction::less: return GL_LESS;
        case CompareFunction::less_equal: return GL_LEQUAL;
        case CompareFunction::equal: return GL_EQUAL;
        case CompareFunction::greater: return GL_GREATER;
        case CompareFunction::greater_equal: return GL_GEQUAL;
        case CompareFunction::not_equal: return GL_NOTEQUAL;
        case CompareFunction::always: return GL_ALWAYS;
    }
    // Reached only for a value outside the enumerators, such as a cast integer; it falls back to
    // passing every fragment.
    return GL_ALWAYS;
}

}  // namespace qz::gpu
