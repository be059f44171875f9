#pragma once
// SandboxStore: the desktop's store. It sells the catalogue of assets/store_products.json at
// its prices, and asks for each purchase in a confirmation dialog drawn by the interface
// toolkit on a canvas of its own above the game's ("Buy 150 diamonds for 2.99?" / Cancel).
// Cancel answers cancelled; Buy answers what the "store" section of house_ads.json in the data
// directory says (read at every purchase, so a tester can switch it while playing): paid with a
// new transaction identifier, cancelled, or failed with its code, answerSeconds later on the
// game clock. The permanent entries it sold are this sandbox account's purchases, kept in
// sandbox_store_account.json in the data directory; RestorePurchases answers them.
//
// It is a component of the persistent "Store" object: the first one to wake becomes the
// current StoreAdapter and survives scene changes; later copies remove themselves.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "services/adapters/house_ad_settings.h"
#include "services/adapters/store_adapter.h"
#include "services/adapters/store_products.h"

namespace bw {

class SandboxStore : public Component, public StoreAdapter {
public:
    // ---- set by the scene ----
    GameObject* dialog = nullptr;        // the confirmation dialog, hidden while none is open
    GameObject* questionText = nullptr;  // label: the question
    GameObject* buyButton = nullptr;
    GameObject* cancelButton = nullptr;
    int questionTextID = 400;            // "Buy {0} for {1}?"
    int diamondsTextID = 401;            // "{0} diamonds"
    // The names of the other entries in the question, in the order of kNamedEntries.
    std::vector<int> entryTextIDs{402, 403, 404, 405, 406};
    std::string productsFile = "store_products.json";  // in assets/
    std::string settingsFile = "house_ads.json";        // in the data directory
    std::string accountFile = "sandbox_store_account.json";

    // ---- kept ----
    StoreCatalogue catalogue;
    std::string catalogueError;  // why the catalogue is empty, when it is
    int purchasesAnswered = 0;

    static inline SandboxStore* instance = nullptr;
    static constexpr const char* kNamedEntries[] = {"unlimited_diamonds", "no_ads", "double_cash", "finance_manager",
                                                    "construction_manager"};

    // ---- operations ----
    // The dialog's controls (also "SandboxStore.Confirm" and "SandboxStore.Cancel").
    void Confirm();
    void Cancel();
    // The question the dialog asks for an entry.
    std::string QuestionFor(const StoreProduct& product) const;
    // Reads the catalogue again (tests).
    void LoadCatalogue(const std::filesystem::path& file);
    static void RegisterActions();

    // ---- StoreAdapter ----
    bool IsReady() const override { return !catalogue.Empty(); }
    const StoreProduct* FindProduct(std::string_view entry) const override { return catalogue.Find(entry); }
    std::string PriceText(std::string_view entry) const override;
    void Purchase(std::string_view entry, Callback onResult) override;
    bool IsPurchasing() const override { return !pendingEntry.empty(); }
    void RestorePurchases(Callback onEach) override;

    // ---- lifecycle ----
    const char* TypeName() const override { return "SandboxStore"; }
    void Reflect(FieldVisitor& visitor) override;
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    HouseAdSettings::Store ReadStoreSettings() const;
    std::filesystem::path DataFile(const std::string& name) const;
    std::string NewTransactionId();
    void RememberPermanent(const StorePurchaseResult& result) const;
    std::vector<StorePurchaseResult> ReadAccount() const;
    // Answers later, on the game clock: never inside the call that asked.
    void AnswerAfter(float seconds, StorePurchaseResult result);

    std::string pendingEntry;  // the purchase the dialog or the answer waits for
    Callback pendingCallback;
    bool answering = false;
    float answerLeft = 0.0f;
    StorePurchaseResult answer;
    std::vector<std::pair<Callback, StorePurchaseResult>> queued;  // answered on the next frame
    int transactionCounter = 0;
};

}  // namespace bw
