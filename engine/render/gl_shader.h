#pragma once
// A linked GLSL program. Shader sources are written without a #version line; the header below
// is put in front, so moving to GLES 3.0 means swapping kGlslHeader for
// "#version 300 es\nprecision highp float;\n".

#include <string>
#include <string_view>

namespace bw {

inline constexpr std::string_view kGlslHeader = "#version 330 core\n";

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links; on failure the error names the stage and carries the driver's log.
    bool Build(std::string_view vertexSource, std::string_view fragmentSource, std::string* error);
    void Destroy();
    // Forgets the program without deleting it: its context is gone, and with it the program.
    void Abandon() { program = 0; }

    void Use() const;
    int Uniform(const char* name) const;  // -1 when the program has no such uniform
    bool IsValid() const { return program != 0; }

private:
    unsigned int program = 0;
};

}  // namespace bw
