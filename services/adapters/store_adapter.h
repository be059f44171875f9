#pragma once
// StoreAdapter: the one door to the platform's store for the entries paid with money (the
// diamond packs, unlimited diamonds, no-ads, the permanent double cash and the two managers).
// The game names an entry by its own name ("diamonds_150"); the catalogue (store_products.h)
// maps it to the store's product identifier and the price the store shows. A purchase answers
// once through its callback, later (never inside the call): paid with a transaction identifier,
// cancelled by the player, or failed with the store's code. What a paid purchase grants, and
// that it is granted exactly once, is the game's business (services/store_ledger.h).
//
//     StoreAdapter* store = StoreAdapter::Current();
//     if (store && store->IsReady()) {
//         store->Purchase("diamonds_150", [](const StorePurchaseResult& result) { ... });
//     }

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

struct StoreProduct;

enum class StorePurchaseOutcome { Paid, Cancelled, Failed };

struct StorePurchaseResult {
    StorePurchaseOutcome outcome = StorePurchaseOutcome::Failed;
    std::string entry;          // the game's name of the entry
    std::string transactionId;  // set when paid (and for restored purchases)
    int failureCode = 0;        // the store's code when failed
};

class StoreAdapter {
public:
    using Callback = std::function<void(const StorePurchaseResult&)>;

    virtual ~StoreAdapter() = default;

    // True once the catalogue is known and purchases can start.
    virtual bool IsReady() const = 0;
    // The catalogue entry of a game entry, or null when the catalogue has none.
    virtual const StoreProduct* FindProduct(std::string_view entry) const = 0;
    // The price as the store shows it ("2.99"); empty for an unknown entry.
    virtual std::string PriceText(std::string_view entry) const = 0;
    // Starts buying an entry; the callback answers once. An unknown entry, or a purchase while
    // another one is open, fails at once (through the callback, on the next frame).
    virtual void Purchase(std::string_view entry, Callback onResult) = 0;
    // True while a purchase waits for its answer.
    virtual bool IsPurchasing() const = 0;
    // Answers every permanent entry this account has bought, one callback each, with the
    // purchase's own transaction identifier.
    virtual void RestorePurchases(Callback onEach) = 0;

    // The store of the running game, or null.
    static StoreAdapter* Current() { return current; }
    static void SetCurrent(StoreAdapter* store) { current = store; }

private:
    static inline StoreAdapter* current = nullptr;
};

}  // namespace bw
