/*
 * Turns a press on a shop button into a call on the canvas. RegisterActions binds an action name
 * to Buy, and Buy hands over to BridgeCanvasMain: a diamond entry picks its handler by Kind and
 * passes itself, a store entry passes its name. Neither changes a balance here, and both do
 * nothing while no canvas exists.
 */
#include "ui/shop_entries.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/ui_actions.h"
#include "ui/bridge_canvas_main.h"

namespace bw {

void ShopDiamondBuyData::Reflect(FieldVisitor& visitor) {
    visitor.Field("diamondCost", diamondCost);
    visitor.Field("timeInHours", timeInHours);
    visitor.Field("timeInMinutes", timeInMinutes);
    visitor.Field("timeInSeconds", timeInSeconds);
    visitor.Field("boost", boost);
}

ShopDiamondBuyData::Boost ShopDiamondBuyData::Kind() const {
    if (boost == "speedX2") return Boost::SpeedX2;
    if (boost == "speedX4") return Boost::SpeedX4;
    if (boost == "powerX2") return Boost::PowerX2;
    if (boost == "powerX4") return Boost::PowerX4;
    // Catches "timeWarp", which has no comparison of its own, and any other text too: the match is
    // exact, so "SpeedX2" with a capital S also ends as a time warp.
    return Boost::TimeWarp;
}

void ShopDiamondBuyData::Init() { button = gameObject(); }

void ShopDiamondBuyData::Buy() {
    BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    if (!canvas) return;
    // There is no default branch: a new Boost value needs a case here as well as a comparison in
    // Kind.
    switch (Kind()) {
        case Boost::TimeWarp: canvas->OnBuyTimeWarp(*this); break;
        case Boost::SpeedX2: canvas->OnBuySuperWorkerSpeedX2(*this); break;
        case Boost::SpeedX4: canvas->OnBuySuperWorkerSpeedX4(*this); break;
        case Boost::PowerX2: canvas->OnBuySuperWorkerPowerX2(*this); break;
        case Boost::PowerX4: canvas->OnBuySuperWorkerPowerX4(*this); break;
    }
}

void ShopDiamondBuyData::RegisterActions() {
    UiActions::Register<ShopDiamondBuyData>("ShopDiamondBuyData.Buy", UiArgumentKind::None,
                                            [](ShopDiamondBuyData& entry, const UiArgument&) { entry.Buy(); });
}

void ShopProductButton::Reflect(FieldVisitor& visitor) {
    visitor.Field("entry", entry);
    visitor.Field("priceText", priceText);
}

void ShopProductButton::Buy() {
    if (BridgeCanvasMain* canvas = BridgeCanvasMain::instance) {
        canvas->BuyStoreEntry(entry);
    }
}

void ShopProductButton::RegisterActions() {
    UiActions::Register<ShopProductButton>("ShopProductButton.Buy", UiArgumentKind::None,
                                           [](ShopProductButton& product, const UiArgument&) { product.Buy(); });
}

}  // namespace bw
