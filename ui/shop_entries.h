#pragma once
// The shop's entries that carry data of their own.
//
// ShopDiamondBuyData: an entry bought with diamonds (a time warp or a bought boost): its cost
// and its duration, and which boost it buys. Its button's action "ShopDiamondBuyData.Buy" runs
// the canvas's handler for that boost with this entry.
//
// ShopProductButton: an entry paid with money through the store (store_adapter.h): the game's
// name of the entry and the label that shows the store's price. Its button's action
// "ShopProductButton.Buy" starts the purchase.

#include <string>

#include "engine/core/component.h"

namespace bw {

class ShopDiamondBuyData : public Component {
public:
    // What the entry buys.
    enum class Boost { TimeWarp, SpeedX2, SpeedX4, PowerX2, PowerX4 };

    // ---- set by the scene ----
    int diamondCost = 15;
    int timeInHours = 1;
    int timeInMinutes = 15;
    int timeInSeconds = 15;
    std::string boost = "timeWarp";  // "timeWarp", "speedX2", "speedX4", "powerX2", "powerX4"

    // ---- kept ----
    GameObject* button = nullptr;  // its own object, taken by Init

    // Seconds the entry lasts (or warps).
    int TotalTime() const { return timeInHours * 3600 + timeInMinutes * 60 + timeInSeconds; }
    Boost Kind() const;
    // Takes the button from its own object; the canvas calls it at creation.
    void Init();
    // The button's action: the canvas's handler of this entry's boost.
    void Buy();
    static void RegisterActions();

    const char* TypeName() const override { return "ShopDiamondBuyData"; }
    void Reflect(FieldVisitor& visitor) override;
};

class ShopProductButton : public Component {
public:
    // ---- set by the scene ----
    std::string entry;                // "diamonds_150", "no_ads", ...
    GameObject* priceText = nullptr;  // label showing the store's price

    // The button's action: buys the entry through the store.
    void Buy();
    static void RegisterActions();

    const char* TypeName() const override { return "ShopProductButton"; }
    void Reflect(FieldVisitor& visitor) override;
};

}  // namespace bw
