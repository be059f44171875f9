// Decorations: the panel's entries buy, greyed, free and locked; the reveal 1, 3, 5 ... seconds
// after purchases in a row, counted only while the panel is closed; purchases kept per bridge;
// the construction fences and the objects of a finished bridge.

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/ui/ui_button.h"
#include "engine/ui/ui_canvas_group.h"
#include "engine/ui/ui_text.h"
#include "tests/scene/game_fixture.h"
#include "world/bridge_decoration_button.h"
#include "world/bridge_decoration_manager.h"

namespace bw {
namespace {

using nlohmann::json;
using Keys = BridgeSaveLoadManager;

// Four decorations: a free one, two priced at 100 and 200, all unlocked from the start, and one
// at 50 that unlocks at asphalt row 10. The last priced one stands behind a fence until it is
// there; a ribbon waits for the finished bridge.
json WithDecorations(json scene) {
    // Decorations start inactive, so an active one has been revealed by the manager.
    auto object = [](const char* name) { return json{{"name", name}, {"active", false}}; };
    auto label = [](const char* name) {
        return json{{"name", name}, {"components", {{{"type", "UiRect"}}, {{"type", "UiText"}}}}};
    };
    auto button = [&](const char* name) {
        return json{{"name", name},
                    {"components", {{{"type", "UiRect"}}, {{"type", "UiButton"}}}},
                    {"children", json::array({label("Price")})}};
    };
    // Paths that start with "./" are resolved from the entry itself, so every copy of the template
    // reaches its own buttons and labels. The names of the children below must match these paths.
    scene["templates"]["Entry"] = {
        {"name", "Entry"},
        {"components",
         {{{"type", "UiRect"}},
          {{"type", "UiCanvasGroup"}},
          {{"type", "BridgeDecorationButton"},
           {"upgradeNormal", "./Buy"},
           {"upgradeInactive", "./Greyed"},
           {"upgradeFree", "./Free"},
           {"upgradeNormalText", "./Buy/Price"},
           {"upgradeInactiveText", "./Greyed/Price"},
           {"titleText", "./Title"},
           {"subtitleText", "./Subtitle"}}}},
        {"children", json::array({button("Buy"), button("Greyed"), button("Free"), label("Title"), label("Subtitle")})}};
    json& objects = scene["objects"];
    // The lists belong together by position: upgradeData[i] describes upgradeGOs[i], and the same
    // index picks the entry in the panel and the saved key. The fence stands at the same position
    // as the fountain that replaces it.
    objects.push_back(
        {{"name", "Decorations"},
         {"components",
          {{{"type", "BridgeDecorationManager"},
            {"upgradeData",
             {{{"name", "FlowerBeds"}, {"isFree", true}, {"availableFromLayerIndex", 0}, {"cost", 0}},
              {{"name", "LampPosts1"}, {"localizationId", 603}, {"availableFromLayerIndex", 0}, {"cost", 100}},
              {{"name", "Fountain"}, {"availableFromLayerIndex", 0}, {"cost", 200}},
              {{"name", "Statue"}, {"availableFromLayerIndex", 10}, {"cost", 50}}}},
            {"upgradeGOs", {"Decorations/Beds", "Decorations/Lamps", "Decorations/Fountain", "Decorations/Statue"}},
            {"autoUpgradeGOs", {"Decorations/Ribbon"}},
            {"autoUpgradeAtTheEnd", {1}},
            {"hidderUpgradeGOs", {"Decorations/Fountain"}},
            {"hidderGOs", {"Decorations/Fence"}}}}},
         {"children", json::array({object("Beds"), object("Lamps"), object("Fountain"), object("Statue"),
                                   object("Ribbon"), json{{"name", "Fence"}}})}});
    for (json& sceneObject : objects) {
        if (sceneObject["name"] != "Canvas") continue;
        // Relies on the canvas component being the first one on the Canvas object; the template,
        // the content and the marker are wired into it.
        json& canvas = sceneObject["components"][0];
        canvas["decorationUpgradeButtonTemplate"] = "@Entry";
        canvas["decorationUpgradeScrollviewContent"] = "Canvas/DecorationPanel/Content";
        canvas["decorationUpgradeAlert"] = "Canvas/DecorationAlert";
        sceneObject["children"].push_back({{"name", "DecorationAlert"}});
        for (json& child : sceneObject["children"]) {
            // Replaces any children the panel had, which leaves Content as its only child.
            if (child["name"] == "DecorationPanel") child["children"] = json::array({json{{"name", "Content"}}});
        }
    }
    return scene;
}

class Decorations : public testing::GameSceneTest {
protected:
    void Start(int bridge) {
        // Adds to the template in place, so a test calls Start once. To change bridges it calls
        // LoadBridge directly, which builds from the extended template again.
        sceneTemplate = WithDecorations(sceneTemplate);
        LoadBridge(bridge);
        Frame();
        // The fixture's bridge is 2 layers of 4 x 20 cubes.
        BridgeSegmentManager::instance->segmentTypes.resize(2);
    }

    BridgeDecorationButton& Entry(int index) {
        // The children of Content follow the order of upgradeData. The reference belongs to the
        // loaded scene, so it has to be fetched again after another LoadBridge.
        GameObject* content = Find("Canvas/DecorationPanel/Content");
        return *content->Child(static_cast<size_t>(index))->GetComponent<BridgeDecorationButton>();
    }
    // Looks at the parents as well, so an active object under an inactive one does not count as
    // shown; Visible below reads the object's own switch alone.
    bool Shown(const char* path) { return Find(path)->activeInHierarchy(); }
    void SetPanelOpen(bool open) { Find("Canvas/DecorationPanel")->SetActive(open); }
    static std::string Text(GameObject* label) { return label->GetComponent<UiText>()->Text(); }
    static bool Visible(GameObject* object) { return object->activeSelf(); }
    // Seconds of frames until the object shows, at most limit.
    float SecondsUntilShown(const char* path, float limit) {
        float seconds = 0.0f;
        // Returns 0 if the object already shows and about `limit` if it never does, so a missing
        // reveal fails the comparison instead of hanging the test.
        while (!Shown(path) && seconds < limit) {
            Frame(0.05f);
            seconds += 0.05f;
        }
        return seconds;
    }
};

TEST_F(Decorations, ThreeBoughtInARowAreRevealedOneThreeAndFiveSecondsLaterAndNotWhileThePanelIsOpen) {
    Start(1);
    game().currency = BigNumber(1000);
    SetPanelOpen(true);
    Frame();
    // The three clicks come with no frame between them, so all three purchases are waiting before
    // any countdown can advance. The price is taken at once: 1000 - 0 - 100 - 200 leaves 700.
    Entry(0).upgradeFree->GetComponent<UiButton>()->Click();
    Entry(1).upgradeNormal->GetComponent<UiButton>()->Click();
    Entry(2).upgradeNormal->GetComponent<UiButton>()->Click();
    EXPECT_EQ(BridgeDecorationButton::upgradeQueue, 3);
    EXPECT_EQ(game().currency, BigNumber(700));

    // Twice the longest wait of five seconds, so a countdown that ran with the panel open would
    // have revealed all three by now.
    Frames(200, 0.05f);  // ten seconds with the panel open
    EXPECT_FALSE(Shown("Decorations/Beds"));
    EXPECT_FALSE(Shown("Decorations/Lamps"));
    EXPECT_FALSE(Shown("Decorations/Fountain"));
    EXPECT_TRUE(Shown("Decorations/Fence"));

    SetPanelOpen(false);
    const float first = SecondsUntilShown("Decorations/Beds", 10.0f);
    EXPECT_NEAR(first, 1.0f, 0.11f);
    EXPECT_FALSE(Shown("Decorations/Lamps"));
    // Each call counts from zero, so the waits are added to get the time since the panel closed: 1
    // + 2 = 3, then 3 + 2 = 5. The tolerance of 0.11 allows for two steps of 0.05.
    const float second = first + SecondsUntilShown("Decorations/Lamps", 10.0f);
    EXPECT_NEAR(second, 3.0f, 0.11f);
    const float third = second + SecondsUntilShown("Decorations/Fountain", 10.0f);
    EXPECT_NEAR(third, 5.0f, 0.11f);
    EXPECT_EQ(BridgeDecorationButton::upgradeQueue, 0);
    // Gives the manager another frame to notice that the fountain stands before the fence is
    // checked.
    Frame();
    EXPECT_FALSE(Shown("Decorations/Fence")) << "the fence goes once its fountain stands";
}

TEST_F(Decorations, EachEntryShowsTheOneButtonItsStateCalls) {
    Start(1);
    game().currency = BigNumber(150);
    SetPanelOpen(true);
    Frame();
    struct Case {
        int index;
        bool buy, greyed, free;
    };
    // With 150 in hand, entry 0 is free, entry 1 at 100 can be bought and entry 2 at 200 is
    // greyed. Entry 3 at 50 would be affordable, but it is still locked and so shows no button.
    const Case cases[] = {{0, false, false, true}, {1, true, false, false}, {2, false, true, false}, {3, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const BridgeDecorationButton& entry = Entry(c.index);
        EXPECT_EQ(Visible(entry.upgradeNormal), c.buy);
        EXPECT_EQ(Visible(entry.upgradeInactive), c.greyed);
        EXPECT_EQ(Visible(entry.upgradeFree), c.free);
    }
    EXPECT_EQ(Text(Entry(1).upgradeNormalText), "100");
    EXPECT_EQ(Text(Entry(2).upgradeInactiveText), "200");
    EXPECT_EQ(Text(Entry(1).titleText), "Lamp posts 1") << "the language's name and the number of the name";
    EXPECT_EQ(Text(Entry(2).subtitleText), BridgeDecorationButton::DecorationText(14));
}

TEST_F(Decorations, AFreeOneCostsNothingAndIsThenPlaced) {
    Start(1);
    // With no money at all, a free entry that was charged or checked against the currency would
    // fail here.
    game().currency = BigNumber(0);
    SetPanelOpen(true);
    Frame();
    BridgeDecorationButton& entry = Entry(0);
    entry.upgradeFree->GetComponent<UiButton>()->Click();
    // The click buys at once, but the entry's buttons and subtitle are checked only after a frame
    // has refreshed them.
    Frame();
    EXPECT_EQ(game().currency, BigNumber(0));
    EXPECT_TRUE(entry.upgradeBought);
    EXPECT_FALSE(Visible(entry.upgradeFree));
    EXPECT_FALSE(Visible(entry.upgradeNormal));
    EXPECT_EQ(Text(entry.subtitleText), BridgeDecorationButton::DecorationText(113));
    EXPECT_TRUE(BridgeDecorationButton::UpgradesBought()[0]);
}

TEST_F(Decorations, ALockedOneIsHalfSeenIgnoresTouchesAndTellsHowMuchMustBeBuilt) {
    Start(1);
    // More than the price of 50, so the missing button below is due to the lock and not to the
    // money.
    game().currency = BigNumber(1000);
    SetPanelOpen(true);
    Frame();
    BridgeDecorationButton& entry = Entry(3);
    EXPECT_FALSE(entry.upgradeUnlocked);
    EXPECT_FLOAT_EQ(entry.canvasGroup->alpha, 0.5f);
    EXPECT_FALSE(entry.canvasGroup->interactable);
    EXPECT_FALSE(Visible(entry.upgradeNormal));
    EXPECT_FALSE(entry.upgradeNormal->GetComponent<UiButton>()->IsInteractable());
    // ((10 x 200 + 200) x 4) / (2 x 4 x 20) = 55, truncated.
    EXPECT_EQ(Text(entry.subtitleText), "55% " + BridgeDecorationButton::DecorationText(109));

    // Reaching the entry's row exactly is enough to unlock it: asphalt at 10 opens
    // availableFromLayerIndex 10.
    BridgeSegmentManager::instance->asphaltSize = 10.0f;
    Frame();
    EXPECT_TRUE(entry.upgradeUnlocked);
    EXPECT_FLOAT_EQ(entry.canvasGroup->alpha, 1.0f);
    EXPECT_TRUE(Visible(entry.upgradeNormal));
    EXPECT_TRUE(entry.upgradeNormal->GetComponent<UiButton>()->IsInteractable());
}

TEST_F(Decorations, UnlockPercentageTruncatesTheQuotient) {
    struct Case {
        int layer, width, cubes, expected;
    };
    // Worked through: (0 x 200 + 200) x 9 / 1440 = 1.25 gives 1, layer 40 gives 73800 / 1440 =
    // 51.25 and so 51, and layer 79 gives exactly 100. With no cubes the result is 100, with no
    // division by zero.
    const Case cases[] = {{0, 9, 1440, 1}, {10, 4, 160, 55}, {79, 9, 1440, 100}, {40, 9, 1440, 51}, {5, 4, 0, 100}};
    for (const Case& c : cases) {
        EXPECT_EQ(BridgeDecorationButton::UnlockPercentage(c.layer, c.width, c.cubes), c.expected)
            << c.layer << " " << c.width << " " << c.cubes;
    }
}

TEST_F(Decorations, APurchaseIsKeptForItsOwnBridgeOnly) {
    Start(1);
    game().currency = BigNumber(1000);
    SetPanelOpen(true);
    Frame();
    Entry(1).upgradeNormal->GetComponent<UiButton>()->Click();
    // The key joins the bridge's name and the decoration's index, so the same index under another
    // bridge still reads the default of 0.
    EXPECT_EQ(Keys::LoadInt(Keys::DecorationKey("Park Bridge", 1), 0), 1);
    EXPECT_EQ(Keys::LoadInt(Keys::DecorationKey("M_Bridge", 1), 0), 0);

    LoadBridge(2);
    Frame();
    // The purchase was still waiting for its reveal when the bridge changed. The queue and the
    // bought list are reached through the class and not through an entry, so loading has to set
    // them afresh for the new bridge.
    EXPECT_FALSE(Shown("Decorations/Lamps"));
    EXPECT_FALSE(BridgeDecorationButton::UpgradesBought()[1]);
    EXPECT_EQ(BridgeDecorationButton::upgradeQueue, 0);

    LoadBridge(1);
    Frame();
    // The panel was never closed after the purchase, so no countdown has run; the lamps can show
    // only because the saved purchase was read on loading.
    EXPECT_TRUE(Shown("Decorations/Lamps")) << "a saved purchase stands from the start";
    EXPECT_TRUE(BridgeDecorationButton::UpgradesBought()[1]);
    EXPECT_TRUE(Entry(1).upgradeBought);
}

TEST_F(Decorations, TheEndOfBridgeObjectsWaitForAllThreeTeams) {
    Start(1);
    BridgeSegmentManager& segments = *BridgeSegmentManager::instance;
    // The flags are set directly instead of building the bridge. Two of the three must leave the
    // ribbon hidden, which rules out a check that accepts any finished team.
    segments.areaDoneFlagRed = true;
    segments.areaDoneFlagBlue = true;
    Frame();
    EXPECT_FALSE(Shown("Decorations/Ribbon"));
    segments.areaDoneFlagYellow = true;
    Frame();
    EXPECT_TRUE(Shown("Decorations/Ribbon"));
}

TEST_F(Decorations, TheButtonsMarkerShowsWhenMoreAreUnlockedThanAtTheLastLookAndOneWaits) {
    Start(1);
    Frame();
    EXPECT_TRUE(Shown("Canvas/DecorationAlert")) << "three unlocked, none bought, never looked";
    // The click stores how many are unlocked at that moment, here three. The marker then needs a
    // higher count as well as something unbought, so the three still unbought no longer raise it.
    canvas().OnDecorationButtonClicked();
    Frame();
    EXPECT_FALSE(Shown("Canvas/DecorationAlert")) << "looked at with three unlocked";

    game().currency = BigNumber(1000);
    SetPanelOpen(true);
    Frame();
    // Buys the three unlocked entries through whichever button each one shows, for 300 in all.
    // That leaves the fourth as the only one that can still wait.
    for (int i = 0; i < 3; ++i) {
        BridgeDecorationButton& entry = Entry(i);
        (entry.upgradeFree->activeSelf() ? entry.upgradeFree : entry.upgradeNormal)->GetComponent<UiButton>()->Click();
    }
    SetPanelOpen(false);
    // Row 10 unlocks the statue: four unlocked against three at the last look, and one of them
    // unbought.
    BridgeSegmentManager::instance->asphaltSize = 10.0f;
    Frame();
    EXPECT_TRUE(Shown("Canvas/DecorationAlert")) << "a fourth unlocked and waits";
    canvas().OnDecorationButtonClicked();
    SetPanelOpen(true);
    Frame();
    Entry(3).upgradeNormal->GetComponent<UiButton>()->Click();
    SetPanelOpen(false);
    // Row 20 unlocks nothing further, since row 10 was the highest any entry asked for; the count
    // stays at the four already seen and none is unbought.
    BridgeSegmentManager::instance->asphaltSize = 20.0f;
    Frame();
    EXPECT_FALSE(Shown("Canvas/DecorationAlert")) << "all bought: nothing waits";
}

}  // namespace
}  // namespace bw
