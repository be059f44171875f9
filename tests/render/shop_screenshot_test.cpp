// The shop, the two manager screens and the sandbox store's confirmation dialog over a fresh
// Park Bridge at phone size, rendered offscreen: every label fits its box in each of the nine
// languages, and the English pictures are written for the README:
//
//   build/<dir>/bw_render_tests --gtest_filter='ShopScreens.*'
//   -> /tmp/shop_screen.png, /tmp/shop_finance_manager.png, /tmp/shop_construction_manager.png,
//      /tmp/shop_store_dialog.png (540 x 960)

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/runtime/engine.h"
#include "engine/ui/ui_text.h"
#include "game/bridge_game_manager.h"
#include "game/register_game_components.h"
#include "localization/localization_manager.h"
#include "localization/localization_text_object.h"
#include "services/adapters/sandbox_store.h"
#include "tests/support/game_engine_options.h"
#include "tests/support/label_fit.h"
#include "ui/bridge_canvas_main.h"

namespace bw {
namespace {

// Runs the game in an offscreen engine, opens the shop, each manager screen and the store dialog
// in turn, and passes each to one helper. The helper steps through the languages, refills the
// labels, draws a frame and looks for overflowing text, then goes back to English and saves the
// picture. The current language is static state shared by the whole process, so it is put back
// after the test. Without an offscreen engine the test is skipped, not failed.
class ShopScreens : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameComponents();
        EngineOptions options = testing::GameEngineOptions(EngineMode::Offscreen, 1, 5);
        options.width = 540;
        options.height = 960;
        engine = std::make_unique<Engine>(options);
        std::string error;
        if (!engine->Init(&error)) {
            // TearDown runs after a skip as well, and the empty pointer tells it that there is
            // nothing to shut down.
            engine.reset();
            GTEST_SKIP() << "no offscreen engine: " << error;
        }
    }

    void TearDown() override {
        LocalizationManager::currentLanguageIndex = static_cast<int>(LocalizationLanguage::English);
        if (engine) engine->Shutdown();
    }

    // Every language's texts on the screen fit, the English ones are photographed.
    void CheckAndShoot(GameObject* screen, const char* file, const std::function<void()>& relabel = {}) {
        ASSERT_NE(screen, nullptr);
        for (int language = 0; language < LocalizationManager::kLanguageCount; ++language) {
            LocalizationManager::currentLanguageIndex = language;
            for (LocalizationTextObject* text : screen->GetComponentsInChildren<LocalizationTextObject>()) text->Setup();
            // Runs after Setup, so a text composed at run time has the last word over what Setup
            // wrote into the same label.
            if (relabel) relabel();
            engine->Frame();
            EXPECT_EQ(testing::OverflowingLabels(*screen), std::vector<std::string>())
                << file << " in " << LocalizationManager::LanguageName(static_cast<LocalizationLanguage>(language));
        }
        // The loop leaves the last language selected, so the labels are filled once more in
        // English and drawn before the picture is taken.
        LocalizationManager::currentLanguageIndex = static_cast<int>(LocalizationLanguage::English);
        for (LocalizationTextObject* text : screen->GetComponentsInChildren<LocalizationTextObject>()) text->Setup();
        if (relabel) relabel();
        engine->Frame();
        std::string error;
        ASSERT_TRUE(engine->SaveScreenshot(file, &error)) << error;
    }

    std::unique_ptr<Engine> engine;
};

TEST_F(ShopScreens, ShopManagersAndStoreDialogFitTheirLabelsInEveryLanguage) {
    for (int frame = 0; frame < 60; ++frame) engine->Frame();
    BridgeCanvasMain& canvas = *BridgeCanvasMain::instance;
    BridgeGameManager& game = *BridgeGameManager::instance;
    game.diamonds = 30;
    game.adRewardCounter = 3;

    canvas.OpenShop();
    CheckAndShoot(canvas.shopScreen, "/tmp/shop_screen.png");
    // Each screen is closed before the next one opens, so that it is not in the next picture.
    canvas.shopScreen->SetActive(false);

    canvas.OpenFinanceManagerScreen();
    CheckAndShoot(canvas.financeManagerScreen, "/tmp/shop_finance_manager.png");
    canvas.financeManagerScreen->SetActive(false);

    canvas.OpenConstructionManagerScreen();
    CheckAndShoot(canvas.constructionManagerScreen, "/tmp/shop_construction_manager.png");

    SandboxStore* store = SandboxStore::instance;
    ASSERT_NE(store, nullptr);
    canvas.constructionManagerScreen->SetActive(false);
    canvas.OpenShop();
    // Asking to buy opens the dialog and leaves the purchase waiting for an answer; Cancel at the
    // end of the test declines it.
    canvas.BuyStoreEntry("diamonds_150");
    ASSERT_TRUE(store->dialog->activeInHierarchy());
    const StoreProduct* product = store->FindProduct("diamonds_150");
    ASSERT_NE(product, nullptr);
    // The question is built from the product, so refilling the translated labels is not enough:
    // the callback asks for the sentence again in each language.
    CheckAndShoot(store->dialog, "/tmp/shop_store_dialog.png", [store, product] {
        store->questionText->GetComponent<UiText>()->SetText(store->QuestionFor(*product));
    });
    // The helper can return early on a failed assertion, so the language for the English sentence
    // is set here again.
    LocalizationManager::currentLanguageIndex = static_cast<int>(LocalizationLanguage::English);
    EXPECT_EQ(store->QuestionFor(*product), "Buy 150 diamonds for 2.99?");
    store->Cancel();
}

}  // namespace
}  // namespace bw
