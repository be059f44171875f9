// MatrixProduct gives glm's mat4 product to the bit, so that world matrices (and every place
// and timing derived from them) are what they were with glm's operator*.

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/core/game_object.h"

namespace bw {
namespace {

// Every element the same bits, or both not a number (which one propagates is the compiler's
// choice of operand order).
bool SameBits(const glm::mat4& a, const glm::mat4& b) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            const bool bothNaN = std::isnan(a[c][r]) && std::isnan(b[c][r]);
            if (!bothNaN && std::memcmp(&a[c][r], &b[c][r], sizeof(float)) != 0) {
                return false;
            }
        }
    }
    return true;
}

TEST(MatrixProduct, EqualsGlmsProductToTheBit) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const glm::mat4 turned = glm::mat4_cast(glm::quat(glm::vec3(0.0f, 1.2f, 0.0f)));
    const glm::mat4 placed = glm::translate(glm::mat4(1.0f), {-3.0f, 0.0f, 7.5f}) * turned *
                             glm::scale(glm::mat4(1.0f), {-1.0f, 2.0f, 0.0f});
    glm::mat4 signedZeros(-0.0f);
    signedZeros[3][3] = 1.0f;
    glm::mat4 tiny(1.0e-40f);
    glm::mat4 huge(3.0e38f);
    glm::mat4 notFinite(1.0f);
    notFinite[1][2] = kInfinity;
    notFinite[2][0] = std::numeric_limits<float>::quiet_NaN();
    const glm::mat4 cases[] = {glm::mat4(1.0f), turned, placed, signedZeros, tiny, huge, notFinite};
    for (size_t i = 0; i < std::size(cases); ++i) {
        for (size_t j = 0; j < std::size(cases); ++j) {
            SCOPED_TRACE(testing::Message() << i << " * " << j);
            EXPECT_TRUE(SameBits(MatrixProduct(cases[i], cases[j]), cases[i] * cases[j]));
        }
    }
}

TEST(MatrixProduct, EqualsGlmsProductForEntriesMixingZerosSignsAndSizes) {
    const float entries[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, -2.25f, 1.0e-40f, -1.0e-40f, 1.0e30f, 0.1f};
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
        glm::mat4 a;
        glm::mat4 b;
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) {
                a[c][r] = entries[random() % std::size(entries)];
                b[c][r] = entries[random() % std::size(entries)];
            }
        }
        ASSERT_TRUE(SameBits(MatrixProduct(a, b), a * b)) << "round " << round;
    }
}

}  // namespace
}  // namespace bw
