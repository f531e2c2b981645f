#pragma once
// Private to the renderer: GL helpers shared by its passes (shader building, checked errors).
#include <string>

#include <GLES3/gl3.h>

namespace platform::gl {

// A linked program from GLSL ES 3.00 sources, or 0 with a log line naming `what`.
GLuint BuildProgram(const char* what, const char* vertexSource, const char* fragmentSource);
// Logs GL errors raised since the last check, once per distinct place.
void CheckErrors(const char* where);

}  // namespace platform::gl
