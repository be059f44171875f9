// The store's catalogue, the sandbox store's settings, and the ledger that grants every paid
// purchase exactly once: a repeated callback grants nothing more, a grant that cannot run now
// is owed to the next start, a restored purchase is granted only to a player who lacks it.
// The crash tests kill a child process between the recorded payment and the grant, and in the
// middle of the grant, over the real SQLite store, and grant after the "restart".

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/bridge_save_load_manager.h"
#include "engine/platform/memory_preference_store.h"
#include "engine/platform/sqlite_preference_store.h"
#include "services/adapters/house_ad_settings.h"
#include "services/adapters/store_products.h"
#include "services/store_ledger.h"
#include "tests/support/temp_directory.h"

namespace bw {
namespace {

using Keys = BridgeSaveLoadManager;

// ---- The catalogue ----

TEST(StoreCatalogue, ReadsTheShippedProducts) {
    std::string error;
    const StoreCatalogue catalogue =
        StoreCatalogue::ReadFile(std::filesystem::path(BW_SOURCE_DIR) / "assets" / "store_products.json", &error);
    ASSERT_EQ(error, "");
    // Parsing refuses unknown and repeated entries, so equal counts mean that every paid entry of
    // the shop has its product.
    EXPECT_EQ(catalogue.Products().size(), StoreCatalogue::kEntries.size());
    // Stops the test on a missing product, since the next lines dereference the result.
    ASSERT_NE(catalogue.Find("diamonds_150"), nullptr);
    EXPECT_EQ(catalogue.Find("diamonds_150")->price, "2.99");
    EXPECT_FALSE(catalogue.Find("diamonds_150")->permanent);
    EXPECT_TRUE(catalogue.Find("finance_manager")->permanent);
    EXPECT_EQ(catalogue.Find("diamonds_7"), nullptr);
}

TEST(StoreCatalogue, BadFilesAreClearErrorsAndSellNothing) {
    const std::string good = R"({"entry": "no_ads", "id": "app.x.no_ads", "price": "3.99"})";
    struct Case {
        const char* text;
        const char* error;
    };
    // Each product here has one fault and is otherwise well formed, so the expected message can
    // come from that fault alone. The number 3.99 gets the same message as a price of the wrong
    // length.
    const Case cases[] = {
        {"not json", "p.json: not a JSON object"},
        {R"({"products": []})", "p.json: \"products\" must be a non-empty list"},
        {R"({"products": [7]})", "p.json: products[0] must be an object"},
        {R"({"products": [{"entry": "gold_bars", "id": "app.x.gold", "price": "1"}]})",
         "p.json: products[0].entry must name one of the shop's paid entries"},
        {R"({"products": [{"entry": "no_ads", "id": "App X!", "price": "1"}]})",
         "p.json: products[0].id must be 1 to 150 of a-z, 0-9, '.' and '_'"},
        {R"({"products": [{"entry": "no_ads", "id": "app.x.no_ads", "price": ""}]})",
         "p.json: products[0].price must be a text of 1 to 16 characters"},
        {R"({"products": [{"entry": "no_ads", "id": "app.x.no_ads", "price": 3.99}]})",
         "p.json: products[0].price must be a text of 1 to 16 characters"},
    };
    for (const Case& c : cases) {
        std::string error;
        const StoreCatalogue catalogue = StoreCatalogue::Parse(c.text, "p.json", &error);
        EXPECT_TRUE(catalogue.Empty()) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    std::string error;
    // The same product twice: the message names products[1], the second of the pair, counted from
    // zero.
    const StoreCatalogue repeated = StoreCatalogue::Parse("{\"products\": [" + good + ", " + good + "]}", "p.json", &error);
    EXPECT_TRUE(repeated.Empty());
    EXPECT_EQ(error, "p.json: products[1] repeats an entry or an identifier");
    // One bad product among good ones sells nothing at all.
    const StoreCatalogue mixed = StoreCatalogue::Parse(
        "{\"products\": [" + good + R"(, {"entry": "double_cash", "id": "", "price": "1"}]})", "p.json", &error);
    EXPECT_TRUE(mixed.Empty());
}

// ---- The sandbox store's settings ----

TEST(SandboxStoreSettings, TheStoreSectionKeepsTheAdKeysWorking) {
    // One list serves all three calls. The final count of two therefore also shows that the file
    // without a store section reported nothing.
    std::vector<std::string> problems;
    const HouseAdSettings settings = HouseAdSettings::Parse(
        R"({"rewardDelaySeconds": 2, "store": {"outcome": "fail", "failureCode": 6, "answerSeconds": 1.5}})", "h.json",
        &problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_FLOAT_EQ(settings.rewardDelaySeconds, 2.0f);
    EXPECT_EQ(settings.store.outcome, HouseAdSettings::StoreOutcome::Fail);
    EXPECT_EQ(settings.store.failureCode, 6);
    EXPECT_FLOAT_EQ(settings.store.answerSeconds, 1.5f);

    const HouseAdSettings old = HouseAdSettings::Parse(R"({"rewardDelaySeconds": 1})", "h.json", &problems);
    EXPECT_EQ(old.store.outcome, HouseAdSettings::StoreOutcome::Pay) << "a file without the section pays";

    const HouseAdSettings bad =
        HouseAdSettings::Parse(R"({"store": {"outcome": "maybe", "answerSeconds": -1}})", "h.json", &problems);
    // Each bad value is replaced on its own and named in its own line: "maybe" reads as Pay, and
    // -1 second as 0.3.
    EXPECT_EQ(bad.store.outcome, HouseAdSettings::StoreOutcome::Pay);
    EXPECT_FLOAT_EQ(bad.store.answerSeconds, 0.3f);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("store.outcome"), std::string::npos);
    EXPECT_NE(problems[1].find("store.answerSeconds"), std::string::npos);
}

// ---- The ledger ----

// A player's diamonds and permanent entries, kept in the store as the game keeps them.
struct Player {
    static int Diamonds() { return Keys::LoadInt("DIAMONDS", 0); }
    static bool Owns(const std::string& entry) { return Keys::LoadBool("OWNS_" + entry, false); }
    // Diamonds are added to the stored balance, so a second grant shows up as a doubled sum. An
    // owned flag looks the same after two grants, which is why grants counts the calls as well.
    static bool Grant(const std::string& entry) {
        if (entry.rfind("diamonds_", 0) == 0) {
            // The prefix "diamonds_" is nine characters long, so "diamonds_150" leaves "150" to
            // add. std::stoi throws if no number follows the prefix.
            Keys::SaveInt("DIAMONDS", Diamonds() + std::stoi(entry.substr(9)));
        } else {
            Keys::SaveBool("OWNS_" + entry, true);
        }
        ++grants;
        return true;
    }
    // Lives in process memory, not in the store: it must be reset for each test, and a forked
    // child's count never reaches the parent.
    static inline int grants = 0;
};

StorePurchaseResult Paid(const std::string& entry, const std::string& transaction) {
    StorePurchaseResult result;
    result.outcome = StorePurchaseOutcome::Paid;
    result.entry = entry;
    result.transactionId = transaction;
    return result;
}

// Gives each ledger test an empty store in memory, which both the ledger and Player reach through
// PreferenceStore's current store.
class Ledger : public ::testing::Test {
protected:
    void SetUp() override {
        PreferenceStore::SetCurrent(&store);
        Player::grants = 0;
    }
    void TearDown() override {
        // The hook is static, so one left set would also run in later tests.
        StoreLedger::afterPaymentRecorded = nullptr;
        // The fixture's store is destroyed after this, so the global pointer to it must go first.
        PreferenceStore::SetCurrent(nullptr);
    }
    MemoryPreferenceStore store;
};

TEST_F(Ledger, APaymentIsGrantedOnceHoweverOftenTheStoreAnswers) {
    // True means that this very call made the grant; a repeat of t-1 returns false. The
    // transaction, not the entry, is what counts once, so t-2 brings the balance from 150 to 300.
    EXPECT_TRUE(StoreLedger::OnPaid(Paid("diamonds_150", "t-1"), &Player::Grant));
    EXPECT_FALSE(StoreLedger::OnPaid(Paid("diamonds_150", "t-1"), &Player::Grant)) << "the repeated callback";
    EXPECT_EQ(Player::Diamonds(), 150);
    EXPECT_EQ(StoreLedger::StateOf("t-1"), StoreLedger::State::Granted);
    EXPECT_TRUE(StoreLedger::OnPaid(Paid("diamonds_150", "t-2"), &Player::Grant)) << "a second purchase of a pack";
    EXPECT_EQ(Player::Diamonds(), 300);
    EXPECT_EQ(StoreLedger::GrantPending(&Player::Grant), 0);
    EXPECT_EQ(Player::grants, 2);
}

TEST_F(Ledger, AnswersThatAreNotUsablePaymentsGrantNothing) {
    // Built as a full payment with only the outcome changed, so nothing but the outcome can cause
    // the refusal.
    StorePurchaseResult cancelled = Paid("diamonds_40", "t-c");
    cancelled.outcome = StorePurchaseOutcome::Cancelled;
    StorePurchaseResult failed = Paid("diamonds_40", "t-f");
    failed.outcome = StorePurchaseOutcome::Failed;
    for (const StorePurchaseResult& result :
         {cancelled, failed, Paid("gold_bars", "t-g"), Paid("diamonds_40", ""), Paid("diamonds_40", "t x")}) {
        EXPECT_FALSE(StoreLedger::OnPaid(result, &Player::Grant)) << result.entry << " " << result.transactionId;
    }
    EXPECT_EQ(Player::grants, 0);
    // An empty store matters as much as the missing grant: a recorded payment would be handed out
    // by a later GrantPending.
    EXPECT_EQ(store.KeyCount(), 0u) << "nothing recorded";
}

TEST_F(Ledger, AGrantThatCannotRunNowIsOwedToTheNextStart) {
    // A callback that returns false says the grant wasn't made, so the entry stays at Paid instead
    // of moving to Granted.
    EXPECT_FALSE(StoreLedger::OnPaid(Paid("no_ads", "t-1"), [](const std::string&) { return false; }));
    EXPECT_EQ(StoreLedger::StateOf("t-1"), StoreLedger::State::Paid);
    // Stands in for the next start and returns how many owed purchases it granted: one now, none
    // when called again.
    EXPECT_EQ(StoreLedger::GrantPending(&Player::Grant), 1);
    EXPECT_TRUE(Player::Owns("no_ads"));
    EXPECT_EQ(StoreLedger::GrantPending(&Player::Grant), 0);
    EXPECT_FALSE(StoreLedger::OnPaid(Paid("no_ads", "t-1"), &Player::Grant));
    EXPECT_EQ(Player::grants, 1);
}

TEST_F(Ledger, TheStoresRepeatedAnswerGrantsWhatIsStillOwed) {
    EXPECT_FALSE(StoreLedger::OnPaid(Paid("diamonds_400", "t-1"), [](const std::string&) { return false; }));
    // The second way out of Paid: a repeated answer finds the purchase recorded but not granted
    // and completes it. The third call and GrantPending then find nothing owed, so the balance
    // stays at 400.
    EXPECT_TRUE(StoreLedger::OnPaid(Paid("diamonds_400", "t-1"), &Player::Grant));
    EXPECT_FALSE(StoreLedger::OnPaid(Paid("diamonds_400", "t-1"), &Player::Grant));
    EXPECT_EQ(StoreLedger::GrantPending(&Player::Grant), 0);
    EXPECT_EQ(Player::Diamonds(), 400);
}

TEST_F(Ledger, ARestoreGrantsOnlyWhatThePlayerLacks) {
    ASSERT_TRUE(StoreLedger::OnPaid(Paid("finance_manager", "t-1"), &Player::Grant));
    // Player::Owns is asked first, and an entry the player has is not granted again.
    EXPECT_FALSE(StoreLedger::OnRestored(Paid("finance_manager", "t-1"), &Player::Owns, &Player::Grant));
    EXPECT_EQ(Player::grants, 1);
    // The player's progress was wiped: the restore hands the manager back.
    Keys::SaveBool("OWNS_finance_manager", false);
    // The ledger already granted t-1, yet the restore grants again: what the player owns now
    // decides, not the recorded state. OnPaid with the same transaction would refuse.
    EXPECT_TRUE(StoreLedger::OnRestored(Paid("finance_manager", "t-1"), &Player::Owns, &Player::Grant));
    EXPECT_TRUE(Player::Owns("finance_manager"));
    // A purchase this device never saw (bought on another one).
    EXPECT_TRUE(StoreLedger::OnRestored(Paid("no_ads", "t-9"), &Player::Owns, &Player::Grant));
    EXPECT_EQ(StoreLedger::StateOf("t-9"), StoreLedger::State::Granted);
    // One grant for the payment, one after the wipe and one for the purchase from elsewhere.
    EXPECT_EQ(Player::grants, 3);
}

// ---- Killed between the payment and the grant ----

// Runs `body` in a child process over the SQLite store in `directory`; returns its wait status.
int InChild(const std::filesystem::path& directory, const std::function<void()>& body) {
    // The child opens its own store after the fork, because an SQLite connection must not be
    // carried across one. For the same reason callers open theirs only after InChild returns.
    const pid_t child = fork();
    if (child == 0) {
        SqlitePreferenceStore disk(directory);
        PreferenceStore::SetCurrent(&disk);
        body();
        // Leaves without running destructors or exit handlers, so the child never returns into the
        // test runner and runs the remaining tests a second time.
        _exit(0);
    }
    int status = 0;
    // Waits until the child has ended, so the database is never open in both processes.
    waitpid(child, &status, 0);
    return status;
}

// One moment at which the purchase is killed. The name becomes part of the test's name, where
// GoogleTest takes only letters, digits and underscores.
struct CrashPoint {
    const char* name;
    bool killInGrant;  // false: right after the payment is recorded; true: inside the grant, before its flush
};

class LedgerCrash : public ::testing::TestWithParam<CrashPoint> {};

TEST_P(LedgerCrash, TheKilledPurchaseIsGrantedOnceAfterTheRestart) {
    testing::TempDirectory directory("bw-store-crash");
    const bool killInGrant = GetParam().killInGrant;
    const int status = InChild(directory.Path(), [killInGrant] {
        // Set inside the child, so it changes only the child's copy of the hook; the parent's
        // OnPaid calls below run through.
        if (!killInGrant) StoreLedger::afterPaymentRecorded = [] { raise(SIGKILL); };
        StoreLedger::OnPaid(Paid("diamonds_150", "sandbox-1"), [killInGrant](const std::string& entry) {
            Player::Grant(entry);
            // SIGKILL can't be caught, so nothing gets flushed on the way out, and the ledger
            // never sees the true that would let it mark the purchase Granted.
            if (killInGrant) raise(SIGKILL);  // the grant's state is in memory, not on disk
            return true;
        });
    });
    // WTERMSIG has a meaning only if a signal ended the child, hence the order of the two checks.
    // A child that finished normally would have granted the purchase and left nothing to recover.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child was not killed";

    // Two restarts over the same directory: the first pays out what is owed, the second shows that
    // the Granted state itself reached the disk.
    for (int start = 0; start < 2; ++start) {
        SqlitePreferenceStore disk(directory.Path());
        PreferenceStore::SetCurrent(&disk);
        if (start == 0) {
            EXPECT_EQ(StoreLedger::StateOf("sandbox-1"), StoreLedger::State::Paid) << "recorded before the grant";
            // Holds for the kill inside the grant too: the 150 diamonds added there were lost with
            // the child. Had they been kept, the grant below would make 300.
            EXPECT_EQ(Player::Diamonds(), 0);
        }
        // Starts the count afresh for this restart.
        Player::grants = 0;
        EXPECT_EQ(StoreLedger::GrantPending(&Player::Grant), start == 0 ? 1 : 0) << "start " << start;
        // The store answers again at the next start, as stores do for unfinished purchases.
        EXPECT_FALSE(StoreLedger::OnPaid(Paid("diamonds_150", "sandbox-1"), &Player::Grant));
        EXPECT_EQ(Player::Diamonds(), 150) << "start " << start;
        EXPECT_EQ(StoreLedger::StateOf("sandbox-1"), StoreLedger::State::Granted);
        // This start's store is destroyed at the end of the pass, so the pointer is cleared before
        // that.
        PreferenceStore::SetCurrent(nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Store, LedgerCrash,
                         ::testing::Values(CrashPoint{"AfterThePaymentIsRecorded", false}, CrashPoint{"InsideTheGrant", true}),
                         [](const ::testing::TestParamInfo<CrashPoint>& info) { return std::string(info.param.name); });

// The counterpart to the crash points: the kill comes only after OnPaid has returned. The store
// gets no orderly close, so the grant and its Granted state must already be on disk by then.
TEST(LedgerCrashOnDisk, AGrantedPurchaseSurvivesTheRestartWithoutASecondGrant) {
    testing::TempDirectory directory("bw-store-done");
    const int status = InChild(directory.Path(), [] {
        StoreLedger::OnPaid(Paid("diamonds_40", "sandbox-2"), &Player::Grant);
        raise(SIGKILL);  // killed after the grant's flush
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    SqlitePreferenceStore disk(directory.Path());
    PreferenceStore::SetCurrent(&disk);
    EXPECT_EQ(StoreLedger::GrantPending(&Player::Grant), 0);
    // Exactly 40: zero would mean that the grant was lost, 80 that it was made twice.
    EXPECT_EQ(Player::Diamonds(), 40);
    PreferenceStore::SetCurrent(nullptr);
}

}  // namespace
}  // namespace bw
