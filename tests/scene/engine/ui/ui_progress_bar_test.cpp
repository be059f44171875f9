// A progress bar keeps its value in 0..1, shows it in its fill, and tells its listeners about
// every change made through SetValue.

#include "engine/ui/ui_image.h"
#include "engine/ui/ui_progress_bar.h"
#include "tests/scene/engine/ui/ui_scene_fixture.h"

namespace bw::ui_testing {
namespace {

using nlohmann::json;

// Checks that a progress bar clamps its value, calls its listeners only on a real change, and
// passes the value on to its fill image. Two bars cover the two ways of showing it: a stretched
// image whose rectangle shrinks, and a Filled image that keeps the value in fillAmount.
class UiProgress : public UiSceneTest {};

TEST_F(UiProgress, ValuesAreClampedAndEveryChangeIsHeardOnce) {
    json stretched = Element("Fill", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}, {{{"type", "UiImage"}}});
    json filled = Element("Ring", {{"sizeDelta", {100, 100}}}, {{{"type", "UiImage"}, {"imageType", "Filled"}}});
    Load(CanvasScene({
        Element("Bar", {{"sizeDelta", {400, 40}}}, {{{"type", "UiProgressBar"}, {"fillImage", "Canvas/Bar/Fill"}}}, {stretched}),
        Element("Timer", {{"sizeDelta", {100, 100}}}, {{{"type", "UiProgressBar"}, {"fillImage", "Canvas/Timer/Ring"}}}, {filled}),
    }));
    auto* bar = Object("Canvas/Bar")->GetComponent<UiProgressBar>();
    std::vector<float> heard;
    bar->AddValueChangedListener([&](float value) { heard.push_back(value); });

    // 1.5 is clamped to 1 and heard; 1.0 then changes nothing and stays silent; -2 is heard as 0.
    bar->SetValue(1.5f);
    bar->SetValue(1.0f);
    bar->SetValue(-2.0f);
    bar->SetValue(0.25f);
    EXPECT_EQ(heard, (std::vector<float>{1.0f, 0.0f, 0.25f})) << "clamped; no call when nothing changed";
    // The bar's 400 units are 200 pixels on the screen, so a quarter is 50.
    EXPECT_NEAR(Rect("Canvas/Bar/Fill").ScreenRect().Size().x, 200 * 0.25f, 0.01f) << "the fill covers a quarter";

    // The value moves to 0.75, but the list keeps its three entries.
    bar->SetValueWithoutNotify(0.75f);
    EXPECT_EQ(heard.size(), 3u);
    EXPECT_FLOAT_EQ(bar->Value(), 0.75f);

    auto* timer = Object("Canvas/Timer")->GetComponent<UiProgressBar>();
    timer->SetValue(0.4f);
    EXPECT_FLOAT_EQ(Object("Canvas/Timer/Ring")->GetComponent<UiImage>()->fillAmount, 0.4f);
}

}  // namespace
}  // namespace bw::ui_testing
