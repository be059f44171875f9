/*
 * Simulates a shop with one purchase open at a time. Purchase notes the entry and opens the
 * dialog, Confirm or Cancel decides the result, and AnswerAfter holds it until Update has counted
 * down the delay and calls back. A non-empty pendingEntry means a purchase is open, and answering
 * means its result is already decided. Refusals and restored purchases skip the dialog and wait in
 * a queue that Update empties. Paid permanent entries are also written to the account file, which
 * is where restoring reads them from.
 */
#include "services/adapters/sandbox_store.h"

#include <chrono>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/runtime/engine.h"
#include "engine/ui/ui_actions.h"
#include "engine/ui/ui_text.h"
#include "localization/localization_manager.h"

namespace bw {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kAssets = fs::path(BW_SOURCE_DIR) / "assets";

// Accepts a null object, so a scene without the dialog still works, and leaves an object alone
// that is already in the wanted state.
void SetShown(GameObject* object, bool shown) {
    if (object && object->activeSelf() != shown) object->SetActive(shown);
}

// Replaces the first "{index}" of text by value.
std::string Fill(std::string text, int index, std::string_view value) {
    // Fill("{0} diamonds", 0, "150") looks for "{0}" and gives "150 diamonds"; a text without the
    // mark comes back unchanged.
    const std::string mark = "{" + std::to_string(index) + "}";
    if (const size_t at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), value);
    return text;
}

}  // namespace

void SandboxStore::Reflect(FieldVisitor& visitor) {
    visitor.Field("dialog", dialog);
    visitor.Field("questionText", questionText);
    visitor.Field("buyButton", buyButton);
    visitor.Field("cancelButton", cancelButton);
    visitor.Field("questionTextID", questionTextID);
    visitor.Field("diamondsTextID", diamondsTextID);
    visitor.Field("entryTextIDs", entryTextIDs);
    visitor.Field("productsFile", productsFile);
    visitor.Field("settingsFile", settingsFile);
    visitor.Field("accountFile", accountFile);
}

void SandboxStore::RegisterActions() {
    UiActions::Register<SandboxStore>("SandboxStore.Confirm", UiArgumentKind::None,
                                      [](SandboxStore& store, const UiArgument&) { store.Confirm(); });
    UiActions::Register<SandboxStore>("SandboxStore.Cancel", UiArgumentKind::None,
                                      [](SandboxStore& store, const UiArgument&) { store.Cancel(); });
}

void SandboxStore::Awake() {
    // A second copy leaves before it registers or loads anything. Any other adapter that is
    // already current also wins over this one.
    if (instance || StoreAdapter::Current()) {
        Destroy(gameObject());
        return;
    }
    instance = this;
    StoreAdapter::SetCurrent(this);
    DontDestroyOnLoad(gameObject()->Root());
    SetShown(dialog, false);
    LoadCatalogue(kAssets / productsFile);
}

void SandboxStore::OnDestroy() {
    // Both checks matter because a rejected copy is destroyed too: clearing without them would
    // unregister the store that is still running.
    if (instance == this) instance = nullptr;
    if (StoreAdapter::Current() == this) StoreAdapter::SetCurrent(nullptr);
}

void SandboxStore::LoadCatalogue(const fs::path& file) {
    catalogueError.clear();
    // Any problem in the file gives an empty catalogue, which makes IsReady false and has Purchase
    // refuse every entry.
    catalogue = StoreCatalogue::ReadFile(file, &catalogueError);
    if (catalogue.Empty()) {
        Log::Error("store: " + catalogueError + "; nothing can be bought");
    }
}

fs::path SandboxStore::DataFile(const std::string& name) const {
    const Engine* engine = Engine::Current();
    // An empty path means there is nowhere to keep data; callers test for it before they use the
    // file.
    if (!engine || engine->DataDirectory().empty()) return {};
    return engine->DataDirectory() / name;
}

HouseAdSettings::Store SandboxStore::ReadStoreSettings() const {
    fs::path file = DataFile(settingsFile);
    std::error_code error;
    // Without a file in the data directory, the one shipped in assets decides the outcome.
    if (file.empty() || !fs::exists(file, error)) file = kAssets / "house_ads.json";
    std::vector<std::string> problems;
    const HouseAdSettings settings = HouseAdSettings::ReadFile(file, &problems);
    for (const std::string& problem : problems) {
        // The file holds more than the store's section, so only the problems that mention the
        // store are logged here.
        if (problem.find("store") != std::string::npos) Log::Warning("store: " + problem);
    }
    return settings.store;
}

std::string SandboxStore::PriceText(std::string_view entry) const {
    const StoreProduct* product = catalogue.Find(entry);
    return product ? product->price : std::string();
}

std::string SandboxStore::QuestionFor(const StoreProduct& product) const {
    const LocalizationManager& texts = LocalizationManager::GetManager();
    std::string name;
    // The prefix "diamonds_" is 9 characters long, so "diamonds_150" leaves "150" as the amount.
    // "unlimited_diamonds" does not start with it and gets its name from the loop below.
    if (product.entry.rfind("diamonds_", 0) == 0) {
        name = Fill(texts.GetLocalizedString(diamondsTextID), 0, product.entry.substr(9));
    }
    // Names and text ids are paired by position, and the shorter list ends the loop. An entry
    // without a pair leaves the name empty in the question.
    for (size_t i = 0; i < std::size(kNamedEntries) && i < entryTextIDs.size(); ++i) {
        if (product.entry == kNamedEntries[i]) name = texts.GetLocalizedString(entryTextIDs[i]);
    }
    return Fill(Fill(texts.GetLocalizedString(questionTextID), 0, name), 1, product.price);
}

void SandboxStore::Purchase(std::string_view entry, Callback onResult) {
    StorePurchaseResult refused;
    refused.entry = std::string(entry);
    refused.outcome = StorePurchaseOutcome::Failed;
    const StoreProduct* product = catalogue.Find(entry);
    if (!product || IsPurchasing()) {
        refused.failureCode = product ? 7 : 4;  // busy, unknown product
        Log::Warningf("store: the purchase of \"{}\" cannot start ({})", refused.entry,
                      product ? "another purchase is open" : "no such product in the catalogue");
        // Refusals are queued because the callback must not run inside this call. A purchase that
        // is already open keeps its own entry and callback.
        queued.emplace_back(std::move(onResult), std::move(refused));
        return;
    }
    // From here on IsPurchasing is true, and it stays so until Update delivers the answer.
    pendingEntry = product->entry;
    pendingCallback = std::move(onResult);
    if (UiText* label = questionText ? questionText->GetComponent<UiText>() : nullptr) {
        label->SetText(QuestionFor(*product));
    }
    SetShown(dialog, true);
}

void SandboxStore::Confirm() {
    // The dialog's decision counts once: a second press while the answer is on its way would
    // otherwise replace the result and restart the delay.
    if (!IsPurchasing() || answering) return;
    SetShown(dialog, false);
    const HouseAdSettings::Store settings = ReadStoreSettings();
    StorePurchaseResult result;
    result.entry = pendingEntry;
    switch (settings.outcome) {
        case HouseAdSettings::StoreOutcome::Pay:
            result.outcome = StorePurchaseOutcome::Paid;
            result.transactionId = NewTransactionId();
            break;
        case HouseAdSettings::StoreOutcome::Cancel:
            result.outcome = StorePurchaseOutcome::Cancelled;
            break;
        case HouseAdSettings::StoreOutcome::Fail:
            result.outcome = StorePurchaseOutcome::Failed;
            result.failureCode = settings.failureCode;
            break;
    }
    AnswerAfter(settings.answerSeconds, std::move(result));
}

void SandboxStore::Cancel() {
    if (!IsPurchasing() || answering) return;
    SetShown(dialog, false);
    StorePurchaseResult result;
    result.entry = pendingEntry;
    result.outcome = StorePurchaseOutcome::Cancelled;
    // A delay of zero still goes through Update, so the callback never runs inside the button's
    // own action. The settings file has no say in a cancelled purchase.
    AnswerAfter(0.0f, std::move(result));
}

void SandboxStore::AnswerAfter(float seconds, StorePurchaseResult result) {
    answering = true;
    answerLeft = seconds;
    answer = std::move(result);
}

void SandboxStore::Update() {
    // The answers of the last frame's calls first: they were asked before this frame.
    std::vector<std::pair<Callback, StorePurchaseResult>> running;
    // Swapping empties the queue before any callback runs. A callback that triggers another
    // refusal or a restore adds to the fresh queue, which is answered on the next frame, and the
    // walk here is not disturbed.
    running.swap(queued);
    for (auto& [callback, result] : running) {
        if (callback) callback(result);
    }
    if (!answering) return;
    answerLeft -= Time::deltaTime;
    // With a delay of 1 second and frames of 0.25, answerLeft goes 0.75, 0.5, 0.25, 0, and the
    // fourth frame answers.
    if (answerLeft > 0.0f) return;
    answering = false;
    // Must come before the answer is moved from below; it also means the account file has been
    // dealt with by the time the callback runs.
    if (answer.outcome == StorePurchaseOutcome::Paid) RememberPermanent(answer);
    Callback callback = std::move(pendingCallback);
    const StorePurchaseResult result = std::move(answer);
    // The state is cleared before the callback, so the callback can start the next purchase
    // straight away instead of being refused as busy.
    pendingEntry.clear();
    pendingCallback = nullptr;
    ++purchasesAnswered;
    if (callback) callback(result);
}

std::string SandboxStore::NewTransactionId() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const long long millis = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    // The counter tells apart identifiers made in the same millisecond, such as sandbox-5000-1 and
    // sandbox-5000-2. It starts again with each store object, where the time keeps them distinct.
    return fmt::format("sandbox-{}-{}", millis, ++transactionCounter);
}

std::vector<StorePurchaseResult> SandboxStore::ReadAccount() const {
    std::vector<StorePurchaseResult> owned;
    const fs::path file = DataFile(accountFile);
    std::ifstream in(file);
    // A missing file is normal before the first permanent purchase, so it gives an empty list
    // without a warning.
    if (file.empty() || !in) return owned;
    std::ostringstream text;
    text << in.rdbuf();
    const json root = json::parse(text.str(), nullptr, false);
    const auto list = root.is_object() ? root.find("purchases") : root.end();
    if (root.is_discarded() || !root.is_object() || list == root.end() || !list->is_array()) {
        Log::Warning("store: " + file.string() + " is not a list of purchases; nothing to restore");
        return owned;
    }
    for (const json& item : *list) {
        // The contains checks have to come first, as reading an absent key of a const JSON object
        // is undefined. A malformed record is skipped and the rest still count.
        if (!item.is_object() || !item.contains("entry") || !item.contains("transactionId") || !item["entry"].is_string() ||
            !item["transactionId"].is_string()) {
            continue;
        }
        StorePurchaseResult result;
        result.outcome = StorePurchaseOutcome::Paid;
        result.entry = item["entry"].get<std::string>();
        result.transactionId = item["transactionId"].get<std::string>();
        owned.push_back(std::move(result));
    }
    return owned;
}

void SandboxStore::RememberPermanent(const StorePurchaseResult& result) const {
    const StoreProduct* product = catalogue.Find(result.entry);
    const fs::path file = DataFile(accountFile);
    // Consumable entries such as diamond packs are not recorded, so they are never restored.
    if (!product || !product->permanent || file.empty()) return;
    json list = json::array();
    for (const StorePurchaseResult& owned : ReadAccount()) {
        list.push_back({{"entry", owned.entry}, {"transactionId", owned.transactionId}});
    }
    list.push_back({{"entry", result.entry}, {"transactionId", result.transactionId}});
    // The list is written to a second file and renamed over the old one, so an interrupted write
    // does not leave a half-written account. The inner scope closes the stream, and so flushes it,
    // before the rename.
    const fs::path temporary = file.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << json{{"purchases", list}}.dump(2) << "\n";
    }
    std::error_code error;
    fs::rename(temporary, file, error);
    if (error) Log::Warning("store: cannot write " + file.string());
}

void SandboxStore::RestorePurchases(Callback onEach) {
    for (StorePurchaseResult& owned : ReadAccount()) {
        // Each record gets its own copy of the callback, run on the next Update even while a
        // purchase is open. An empty account produces no call at all.
        queued.emplace_back(onEach, std::move(owned));
    }
}

}  // namespace bw
