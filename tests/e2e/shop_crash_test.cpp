// The store's purchase survives the game being killed between the store's payment and the
// grant. A child process plays a fresh Park Bridge by clicks, buys 150 diamonds in the sandbox
// store and is killed right after the payment is recorded; the next start of the game on the
// same data directory grants the diamonds once, the store's repeated answer for the same
// transaction grants nothing, and a further start grants nothing more.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/bridge_save_load_manager.h"
#include "engine/platform/input.h"
#include "engine/platform/preference_store.h"
#include "engine/runtime/engine.h"
#include "game/bridge_game_manager.h"
#include "game/register_game_components.h"
#include "services/adapters/sandbox_store.h"
#include "services/store_ledger.h"
#include "tests/support/game_engine_options.h"
#include "tests/support/pointer_play.h"
#include "tests/support/temp_directory.h"
#include "ui/bridge_canvas_main.h"

namespace bw {
namespace {

using Keys = BridgeSaveLoadManager;

std::unique_ptr<Engine> StartGame(const std::filesystem::path& dataDirectory) {
    RegisterGameComponents();
    EngineOptions options = testing::GameEngineOptions(EngineMode::Headless, 1, 41);
    options.memoryStore = false;
    options.dataDirectory = dataDirectory;
    auto engine = std::make_unique<Engine>(options);
    std::string error;
    if (!engine->Init(&error)) return nullptr;
    testing::StepFrame(*engine);
    testing::StepFrame(*engine);
    return engine;
}

// The transactions the ledger holds: identifier of the last one, and how many.
std::pair<std::string, int> Transactions() {
    std::pair<std::string, int> found{"", 0};
    const std::string prefix = std::string(Keys::PREFIX) + StoreLedger::kKeyPrefix;
    PreferenceStore::Current().ForEach([&](const std::string& key, const PreferenceValue&) {
        if (key.rfind(prefix, 0) == 0) {
            found.first = key.substr(prefix.size());
            ++found.second;
        }
    });
    return found;
}

// The child: buys 150 diamonds by clicks; the kill comes right after the payment is recorded.
// Its exit codes say where it went wrong when it was not killed.
[[noreturn]] void BuyAndGetKilled(const std::filesystem::path& dataDirectory) {
    std::unique_ptr<Engine> engine = StartGame(dataDirectory);
    if (!engine) _exit(10);
    BridgeCanvasMain& canvas = *BridgeCanvasMain::instance;
    SandboxStore* store = SandboxStore::instance;
    if (!store || !testing::ClickButton(*engine, canvas.shopButton)) _exit(11);
    if (!testing::ClickButton(*engine, canvas.shopScreen->Find("Panel/Diamonds150"))) _exit(12);
    StoreLedger::afterPaymentRecorded = [] { raise(SIGKILL); };
    if (!testing::ClickButton(*engine, store->buyButton)) _exit(13);
    for (int frame = 0; frame < 120; ++frame) testing::StepFrame(*engine);
    _exit(14);  // the store never answered
}

TEST(StoreCrash, APurchaseKilledBeforeItsGrantIsGrantedOnceAtTheNextStart) {
    testing::TempDirectory dataDir("bw-store-crash-game");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) BuyAndGetKilled(dataDir.Path());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the child was not killed after the payment (exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << ")";

    for (int start = 0; start < 2; ++start) {
        std::unique_ptr<Engine> engine = StartGame(dataDir.Path());
        ASSERT_NE(engine, nullptr);
        BridgeGameManager& game = *BridgeGameManager::instance;
        EXPECT_EQ(game.diamonds, 150) << "start " << start;
        const auto [transaction, count] = Transactions();
        EXPECT_EQ(count, 1);
        EXPECT_EQ(StoreLedger::StateOf(transaction), StoreLedger::State::Granted);

        // The store answers its unfinished purchase once more, as stores do after a restart.
        StorePurchaseResult repeated;
        repeated.outcome = StorePurchaseOutcome::Paid;
        repeated.entry = "diamonds_150";
        repeated.transactionId = transaction;
        EXPECT_FALSE(StoreLedger::OnPaid(repeated, &BridgeCanvasMain::GrantStoreEntry));
        EXPECT_EQ(game.diamonds, 150);
        engine->Shutdown();
        Input::Reset();
    }
}

}  // namespace
}  // namespace bw
