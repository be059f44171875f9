/*
 * Gives interface code null-tolerant access to scene objects: a call typically finds a component
 * on the object it receives, then reads or changes it, and a missing object or component means no
 * action or a fixed fallback value. The class holds no state; what outlasts a call is the listener
 * left on a bar and the click handler id, which the caller stores. Both placement routes pin the
 * anchors to the canvas's lower-left corner and divide pixels by the canvas scale.
 */
#include "ui/canvas_widgets.h"

#include "engine/core/game_object.h"
#include "engine/render/render_components.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_canvas_group.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_progress_bar.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"

namespace bw {

void CanvasWidgets::SetShown(GameObject* object, bool shown) {
    // Compares the object's own flag, whereas IsShown asks about the whole hierarchy: under an
    // inactive parent, IsShown stays false even after SetShown(object, true).
    if (object && object->activeSelf() != shown) {
        object->SetActive(shown);
    }
}

bool CanvasWidgets::IsShown(const GameObject* object) {
    return object && object->activeInHierarchy();
}

void CanvasWidgets::SetLabel(GameObject* object, std::string_view text) {
    if (UiText* label = object ? object->GetComponent<UiText>() : nullptr) {
        label->SetText(text);
    }
}

void CanvasWidgets::SetLabelInChildren(GameObject* object, std::string_view text) {
    if (UiText* label = object ? object->GetComponentInChildren<UiText>(true) : nullptr) {
        label->SetText(text);
    }
}

std::string CanvasWidgets::LabelText(const GameObject* object, std::string_view fallback) {
    const UiText* label = object ? object->GetComponent<UiText>() : nullptr;
    // A label whose text is empty returns that empty text, not the fallback.
    return label ? label->Text() : std::string(fallback);
}

void CanvasWidgets::SetLabelColor(GameObject* object, const glm::vec4& color) {
    if (UiText* label = object ? object->GetComponent<UiText>() : nullptr) {
        // Replaces all four channels, so an alpha written earlier by SetOpacity is lost.
        label->color = color;
    }
}

void CanvasWidgets::SetLabelColorInChildren(GameObject* object, const glm::vec4& color) {
    if (!object) {
        return;
    }
    for (UiText* label : object->GetComponentsInChildren<UiText>(true)) {
        label->color = color;
    }
}

void CanvasWidgets::SetBarValue(GameObject* object, float value) {
    if (UiProgressBar* bar = object ? object->GetComponent<UiProgressBar>() : nullptr) {
        bar->SetValue(value);
    }
}

float CanvasWidgets::BarValue(const GameObject* object) {
    const UiProgressBar* bar = object ? object->GetComponent<UiProgressBar>() : nullptr;
    return bar ? bar->Value() : 0.0f;
}

void CanvasWidgets::ShowBarWhilePositive(GameObject* object) {
    if (UiProgressBar* bar = object ? object->GetComponent<UiProgressBar>() : nullptr) {
        // Visibility changes only when the listener runs; the bar's present value is not applied
        // here.
        bar->AddValueChangedListener([object](float value) { SetShown(object, value > 0.0f); });
    }
}

void CanvasWidgets::SetPicture(GameObject* object, std::string_view sprite) {
    UiImage* image = object ? object->GetComponent<UiImage>() : nullptr;
    // Repeating the same sprite name neither builds a string nor calls the setter, which keeps
    // repeated calls cheap.
    if (image && image->sprite != sprite) {
        image->SetSprite(std::string(sprite));
    }
}

glm::vec4 CanvasWidgets::PictureColor(const GameObject* object) {
    const UiImage* image = object ? object->GetComponent<UiImage>() : nullptr;
    // Without an image the answer is opaque white, alpha included.
    return image ? image->color : glm::vec4(1.0f);
}

void CanvasWidgets::SetPictureColor(GameObject* object, const glm::vec4& color) {
    if (UiImage* image = object ? object->GetComponent<UiImage>() : nullptr) {
        image->SetColor(color);
    }
}

void CanvasWidgets::SetFill(GameObject* object, float amount) {
    if (UiImage* image = object ? object->GetComponent<UiImage>() : nullptr) {
        image->SetFillAmount(amount);
    }
}

float CanvasWidgets::Fill(const GameObject* object) {
    const UiImage* image = object ? object->GetComponent<UiImage>() : nullptr;
    return image ? image->fillAmount : 0.0f;
}

void CanvasWidgets::SetAnchoredPosition(GameObject* object, glm::vec2 position) {
    if (UiRect* rect = object ? object->GetComponent<UiRect>() : nullptr) {
        rect->SetAnchoredPosition(position);
    }
}

glm::vec2 CanvasWidgets::AnchoredPosition(const GameObject* object) {
    const UiRect* rect = object ? object->GetComponent<UiRect>() : nullptr;
    return rect ? rect->anchoredPosition : glm::vec2(0.0f);
}

void CanvasWidgets::SetOpacity(GameObject* object, float alpha) {
    if (!object) {
        return;
    }
    // Only the first component found is changed, in the order group, image, text: an object with
    // both an image and a text but no group fades just the image.
    if (UiCanvasGroup* group = object->GetComponent<UiCanvasGroup>()) {
        group->SetAlpha(alpha);
    } else if (UiImage* image = object->GetComponent<UiImage>()) {
        image->color.a = alpha;
    } else if (UiText* text = object->GetComponent<UiText>()) {
        text->color.a = alpha;
    }
}

void CanvasWidgets::SetInteractable(GameObject* object, bool interactable) {
    if (UiButton* button = object ? object->GetComponent<UiButton>() : nullptr) {
        button->SetInteractable(interactable);
    }
}

bool CanvasWidgets::IsInteractable(const GameObject* object) {
    const UiButton* button = object ? object->GetComponent<UiButton>() : nullptr;
    return button && button->IsInteractable();
}

void CanvasWidgets::RebindClick(GameObject* object, int& handlerId, std::function<void()> handler) {
    UiButton* button = object ? object->GetComponent<UiButton>() : nullptr;
    // Without a button the id keeps its old value and the new handler is dropped.
    if (!button) {
        return;
    }
    // The old handler goes first, so one press does not run both. The id must have come from this
    // same button.
    if (handlerId >= 0) {
        button->RemoveClickHandler(handlerId);
    }
    handlerId = button->AddClickHandler(std::move(handler));
}

// An element anchored at the canvas's lower-left corner is placed by the projected point;
// anything else (no rect, no camera) takes the world point as its position.
void CanvasWidgets::PlaceAtWorldPoint(GameObject* object, const glm::vec3& world) {
    if (!object) {
        return;
    }
    UiRect* rect = object->GetComponent<UiRect>();
    PlaceAtWorldPoint(object, rect, rect ? rect->Canvas() : nullptr, world);
}

void CanvasWidgets::PlaceAtWorldPoint(GameObject* object, UiRect* rect, UiCanvas* canvas, const glm::vec3& world) {
    if (!object) {
        return;
    }
    const Camera* camera = Camera::Main();
    // A missing canvas counts as scale 0, so the test below also keeps the later division from
    // dividing by zero.
    const float scale = canvas ? canvas->ScaleFactor() : 0.0f;
    if (!rect || !camera || !canvas || scale <= 0.0f) {
        object->SetPosition(world);
        return;
    }
    // Every floating amount moves every frame: the canvas found once above takes one dirty mark
    // for what SetAnchors and SetAnchoredPosition would each have looked it up for.
    const glm::vec3 screen = camera->WorldToScreenPoint(world, UiCanvas::ScreenSize());
    // With both anchors at zero, the anchored position is measured from the canvas's lower-left
    // corner.
    rect->anchorMin = glm::vec2(0.0f);
    rect->anchorMax = glm::vec2(0.0f);
    // Converts pixels to canvas units and drops the depth: pixel (540, 960) at scale 0.5 becomes
    // (1080, 1920).
    rect->anchoredPosition = glm::vec2(screen) / scale;
    // The rect's fields were written directly, so this mark is what requests the new layout.
    canvas->MarkLayoutDirty();
}

void CanvasWidgets::PlaceAtScreenPoint(GameObject* object, glm::vec2 screen) {
    UiRect* rect = object ? object->GetComponent<UiRect>() : nullptr;
    UiCanvas* canvas = rect ? rect->Canvas() : nullptr;
    // There is no world point to fall back on here, so the element stays where it was.
    if (!canvas || canvas->ScaleFactor() <= 0.0f) {
        return;
    }
    rect->SetAnchors(glm::vec2(0.0f), glm::vec2(0.0f));
    // At scale 1.5, screen point (300, 150) becomes (200, 100).
    rect->SetAnchoredPosition(screen / canvas->ScaleFactor());
}

}  // namespace bw
