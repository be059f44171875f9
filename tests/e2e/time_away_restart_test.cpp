// Time away pays across a real restart of the game binary: the game is played, closed, and
// started again on the same data directory with the device's clock moved on (the
// BW_CLOCK_OFFSET_SECONDS variable). The return-to-game popup opens and pays for the time
// since the last save, up to the six-hour cap; started again at once, nothing is paid.

#include <algorithm>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/big_number.h"
#include "core/bridge_save_load_manager.h"
#include "engine/core/log.h"
#include "engine/platform/sqlite_preference_store.h"
#include "tests/support/run_app.h"
#include "tests/support/temp_directory.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using Keys = BridgeSaveLoadManager;

constexpr const char* kOfflinePopupShown = "Ads:Unpaused:Show";

// An amount a closed game left in its data directory (the balance by default), as a number.
double StoredBalance(const fs::path& dir, const char* key = Keys::CURRENCY) {
    Log::SetStderrEnabled(false);
    SqlitePreferenceStore store(dir);
    PreferenceStore::SetCurrent(&store);
    std::string digits = Keys::LoadBigNumber(key).GetStringFull();
    PreferenceStore::SetCurrent(nullptr);
    Log::SetStderrEnabled(true);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    return std::stod(digits);
}

// One session of two seconds on Harbour Bridge, the clock moved by `offsetSeconds`.
testing::AppRun PlaySession(const fs::path& dir, long offsetSeconds) {
    const std::string environment = "BW_CLOCK_OFFSET_SECONDS=" + std::to_string(offsetSeconds) + " ";
    return testing::detail::RunCommand(testing::detail::Command(
        environment, "--headless --seed 1 --scene 3 --seconds 2 --data-dir " + dir.string(), 120));
}

// What the second of two sessions earned more than the first, the clock moved by `away`
// seconds between them; whether the return-to-game popup opened.
struct Restart {
    double earned = 0.0;
    bool popupShown = false;
};

Restart PlayTwice(const fs::path& dir, long away) {
    const testing::AppRun first = PlaySession(dir, 0);
    EXPECT_EQ(first.status, 0) << first.output;
    EXPECT_EQ(first.output.find(kOfflinePopupShown), std::string::npos) << "nothing to pay at the first start";
    const double before = StoredBalance(dir);
    const testing::AppRun second = PlaySession(dir, away);
    EXPECT_EQ(second.status, 0) << second.output;
    return {StoredBalance(dir) - before, second.output.find(kOfflinePopupShown) != std::string::npos};
}

TEST(TimeAwayAcrossARestart, PaysForTheHoursSinceTheLastSaveUpToTheCap) {
    testing::TempDirectory at0{"bw-away-none"}, at3{"bw-away-3h"}, at30{"bw-away-30h"};
    const Restart none = PlayTwice(at0.Path(), 0);
    const Restart threeHours = PlayTwice(at3.Path(), 3 * 3600);
    const Restart thirtyHours = PlayTwice(at30.Path(), 30 * 3600);

    EXPECT_FALSE(none.popupShown) << "a restart within minutes pays nothing";
    EXPECT_TRUE(threeHours.popupShown);
    EXPECT_TRUE(thirtyHours.popupShown);

    // Both sessions play the same two seconds; what the later ones earned more is time away.
    const double paidFor3h = threeHours.earned - none.earned;
    const double paidFor30h = thirtyHours.earned - none.earned;
    ASSERT_GT(paidFor3h, 0.0);
    EXPECT_NEAR(paidFor30h / paidFor3h, 2.0, 0.01) << "thirty hours away pay the six of the cap";
}

// The statistics count the money of time away as earned: nothing is spent in these sessions,
// so all the player holds beyond the starting purse was earned.
TEST(TimeAwayAcrossARestart, CountsThePaymentForTimeAwayAsEarned) {
    testing::TempDirectory dir{"bw-away-earned"};
    const Restart threeHours = PlayTwice(dir.Path(), 3 * 3600);
    ASSERT_TRUE(threeHours.popupShown);
    const double purse = std::stod(Keys::DefaultCurrency().GetStringFull());
    EXPECT_GE(StoredBalance(dir.Path(), "STATS_TOTAL_EARNED"), StoredBalance(dir.Path()) - purse);
}

}  // namespace
}  // namespace bw
