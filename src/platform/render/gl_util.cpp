/*
 * Builds shader programs and reports GL errors for the renderer. BuildProgram compiles both stages
 * through Compile and links them; a failed step is logged with the driver's message and gives 0,
 * so callers test one value. These functions need a current GL context.
 */
#include "platform/render/gl_util.h"

#include <set>
#include <vector>

#include "platform/core/log.h"

namespace platform::gl {
namespace {

GLuint Compile(const char* what, GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // The driver may report length 0 when it has no message; one zeroed byte still gives the
        // log line a valid empty string.
        std::vector<char> log(size_t(std::max(len, 1)));
        glGetShaderInfoLog(s, GLsizei(log.size()), nullptr, log.data());
        PLOG_ERROR("render", what << (kind == GL_VERTEX_SHADER ? " vertex" : " fragment")
                                  << " shader does not compile: " << log.data());
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GLuint BuildProgram(const char* what, const char* vertexSource, const char* fragmentSource) {
    GLuint vs = Compile(what, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = Compile(what, GL_FRAGMENT_SHADER, fragmentSource);
    // Both stages are compiled before this test, so one run logs the errors of both.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Attached shaders are only marked for deletion and go away with the program, so the caller
    // owns just the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(size_t(std::max(len, 1)));
        glGetProgramInfoLog(p, GLsizei(log.size()), nullptr, log.data());
        PLOG_ERROR("render", what << " program does not link: " << log.data());
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

void CheckErrors(const char* where) {
    static std::set<std::string> reported;
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        // The loop keeps draining errors after a place has been reported; a leftover one would
        // otherwise show up under the next caller's name.
        if (reported.insert(where).second)
            PLOG_ERROR("render", "GL error 0x" << std::hex << e << " in " << where);
    }
}

}  // namespace platform::gl
