/*
 * Compiles a vertex and a fragment shader behind the common GLSL header and links them into one
 * program. Build replaces any earlier program, and on failure leaves none, so IsValid is then
 * false. Each call that reaches GL needs a current context.
 */
#include "engine/render/gl_shader.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

namespace bw {

namespace {

GLuint CompileStage(GLenum stage, std::string_view source, std::string* error) {
    GLuint shader = glCreateShader(stage);
    const char* parts[] = {kGlslHeader.data(), source.data()};
    // Explicit lengths are passed because a string_view need not end in a zero byte.
    const GLint lengths[] = {static_cast<GLint>(kGlslHeader.size()), static_cast<GLint>(source.size())};
    glShaderSource(shader, 2, parts, lengths);
    glCompileShader(shader);

    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) {
        return shader;
    }
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
    if (error) {
        *error = fmt::format("{} shader does not compile: {}",
                             stage == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
    }
    glDeleteShader(shader);
    // GL gives no shader the name 0, so it can mean failure.
    return 0;
}

}  // namespace

GlProgram::~GlProgram() { Destroy(); }

bool GlProgram::Build(std::string_view vertexSource, std::string_view fragmentSource, std::string* error) {
    Destroy();
    GLuint vertex = CompileStage(GL_VERTEX_SHADER, vertexSource, error);
    if (vertex == 0) {
        return false;
    }
    GLuint fragment = CompileStage(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (fragment == 0) {
        // The vertex stage already compiled and nothing owns it yet, so it must be deleted here.
        glDeleteShader(vertex);
        return false;
    }

    program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion and go when the program is deleted.
    glDeleteShader(vertex);
    glDeleteShader(fragment);

    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) {
        return true;
    }
    char log[2048] = {};
    glGetProgramInfoLog(program, sizeof(log), nullptr, log);
    if (error) {
        *error = fmt::format("shader program does not link: {}", log);
    }
    Destroy();
    return false;
}

void GlProgram::Destroy() {
    if (program != 0) {
        glDeleteProgram(program);
        program = 0;
    }
}

// Without a built program this passes 0, which unbinds the current one.
void GlProgram::Use() const { glUseProgram(program); }

int GlProgram::Uniform(const char* name) const { return glGetUniformLocation(program, name); }

}  // namespace bw
