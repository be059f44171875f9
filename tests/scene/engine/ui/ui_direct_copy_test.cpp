// Every payout copies a floating amount (rects, a group, texts) and a coin burst (renderers):
// those types take their fields directly. A direct copy must hold what the copy through JSON
// holds for every field Reflect lists, and what Reflect cannot write and read back must take
// that path and end the same way.
#include <functional>
#include <string>

#include <gmock/gmock.h>

#include "engine/core/field_visitor.h"
#include "engine/core/template_library.h"
#include "engine/render/render_components.h"
#include "engine/ui/ui_canvas_group.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "tests/scene/engine/core/scene_test_components.h"

namespace bw::scene_testing {
namespace {

using FieldCopy = TemplateLibrary::FieldCopy;

std::string Fields(Component& component) {
    PathReferenceEncoder paths;
    JsonFieldWriter writer(paths);
    component.Reflect(writer);
    return writer.Result().dump();
}

class DirectCopies : public SceneTest {
protected:
    // The source's component of type T after setUp, and its direct and JSON copies.
    template <class T>
    void ExpectCopiesAlike(const std::function<void(T&)>& setUp, bool awayFromDefaults = true) {
        GameObject* source = GameObject::Create("Source");
        source->SetActive(false);
        T* original = source->AddComponent<T>();
        setUp(*original);
        T defaults;
        GameObject* direct = TemplateLibrary::Copy(*source, nullptr, nullptr, nullptr, FieldCopy::Direct);
        GameObject* throughJson = TemplateLibrary::Copy(*source, nullptr, nullptr, nullptr, FieldCopy::ThroughJson);
        T* directCopy = direct->GetComponent<T>();
        T* jsonCopy = throughJson->GetComponent<T>();
        ASSERT_NE(directCopy, nullptr);
        ASSERT_NE(jsonCopy, nullptr);
        if (awayFromDefaults) {
            ASSERT_NE(Fields(*original), Fields(defaults)) << "a field the direct copy left out would not show";
            EXPECT_EQ(Fields(*directCopy), Fields(*original));
        }
        EXPECT_EQ(Fields(*directCopy), Fields(*jsonCopy));
    }
};

TEST_F(DirectCopies, TextsRectsGroupsAndRenderersHoldWhatTheJsonCopyHolds) {
    ExpectCopiesAlike<UiText>([](UiText& text) {
        text.text = "+1.25K";
        text.font = "Display";
        text.fontWeight = FontWeight::Regular;
        text.fontSize = 61.5f;
        text.color = {0.1f, 0.2f, 0.3f, 0.4f};
        text.alignment = TextAlign::LowerRight;
        text.lineSpacing = 1.3f;
        text.wrap = false;
        text.bestFit = true;
        text.minFontSize = 11.0f;
        text.richText = false;
        text.outlineWidth = 2.5f;
        text.outlineColor = {0.9f, 0.8f, 0.7f, 0.6f};
        text.raycastTarget = true;
    });
    ExpectCopiesAlike<UiRect>([](UiRect& rect) {
        rect.anchorMin = {0.1f, 0.2f};
        rect.anchorMax = {0.8f, 0.9f};
        rect.pivot = {0.0f, 1.0f};
        rect.anchoredPosition = {-12.5f, 40.25f};
        rect.sizeDelta = {320.0f, 48.0f};
    });
    ExpectCopiesAlike<UiCanvasGroup>([](UiCanvasGroup& group) {
        group.alpha = 0.35f;
        group.interactable = false;
        group.blocksRaycasts = false;
    });
    ExpectCopiesAlike<MeshRenderer>([](MeshRenderer& renderer) {
        renderer.mesh = MeshKind::Cylinder;
        renderer.material = 2;
        renderer.color = {0.95f, 0.75f, 0.1f, 0.5f};
        renderer.texture = "planks";
        renderer.textureOffset = {0.25f, -1.5f};
    });
}

TEST_F(DirectCopies, WhatReflectCannotCarryTakesItsPathAndEndsTheSame) {
    // No name for the weight, the alignment or the mesh; a texture the renderer does not know.
    ExpectCopiesAlike<UiText>([](UiText& text) { text.fontWeight = static_cast<FontWeight>(7); }, false);
    ExpectCopiesAlike<UiText>([](UiText& text) { text.alignment = static_cast<TextAlign>(40); }, false);
    ExpectCopiesAlike<MeshRenderer>([](MeshRenderer& renderer) { renderer.mesh = static_cast<MeshKind>(99); }, false);
    ExpectCopiesAlike<MeshRenderer>([](MeshRenderer& renderer) { renderer.texture = "marble"; }, false);
}

}  // namespace
}  // namespace bw::scene_testing
