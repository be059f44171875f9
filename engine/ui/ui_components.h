#pragma once
// Registers the interface components (UiCanvas, UiRect, UiImage, UiRawImage, UiText, UiButton,
// UiProgressBar, UiCanvasGroup, UiScrollList, UiLayoutGroup, UiEventSystem) and the built-in
// actions, installs the interface renderer as the engine's interface drawer, and adds the
// scene check that resolves buttons' "onClick" targets. Called by RegisterEngineComponents;
// calling it again is harmless.

namespace bw {

void RegisterUiComponents();

}  // namespace bw
