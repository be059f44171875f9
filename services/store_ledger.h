#pragma once
// StoreLedger: every purchase paid with money, by its transaction identifier, in the preference
// store, so that each one is granted exactly once whatever happens between the store's answer
// and the game's grant.
//
//   1. The store answers "paid": the transaction is recorded as paid and the store is flushed,
//      before anything is granted. A transaction already granted grants nothing more (a
//      store that repeats its callback); one still owed is granted then.
//   2. The record is marked granted in memory, the grant runs, and one flush writes the mark
//      and the grant's state together (the store writes a flush in one transaction).
//   3. At the next start, every transaction still recorded as paid (the game stopped between
//      1 and 2) is granted by the same step 2.
//
//     StoreLedger::OnPaid(result, [](const std::string& entry) { return GrantEntry(entry); });
//     StoreLedger::GrantPending(grant);   // a scene's first frame
//
// Entries: "STORE_TRANSACTION_" + transaction identifier -> entry + "|paid" or "|granted".

#include <functional>
#include <string>
#include <string_view>

#include "services/adapters/store_adapter.h"

namespace bw {

class StoreLedger {
public:
    // Grants an entry to the player; false when it cannot now (no game in this scene), which
    // leaves the purchase for the next start.
    using Grant = std::function<bool(const std::string& entry)>;

    enum class State { Unknown, Paid, Granted };

    // A paid answer of the store: records, then grants. True when granted now.
    static bool OnPaid(const StorePurchaseResult& result, const Grant& grant);
    // Grants every purchase recorded as paid and not granted; returns how many were granted.
    static int GrantPending(const Grant& grant);
    // A purchase the store restored: recorded when new; granted when `owned` says the player
    // does not hold the entry now. True when granted.
    static bool OnRestored(const StorePurchaseResult& result, const std::function<bool(const std::string&)>& owned,
                           const Grant& grant);

    static State StateOf(std::string_view transactionId);
    // The identifiers the ledger accepts: 1 to 100 of A-Z a-z 0-9 . _ -
    static bool IsTransactionId(std::string_view text);

    static constexpr const char* kKeyPrefix = "STORE_TRANSACTION_";

    // Runs right after a payment is recorded and flushed, before its grant (the crash tests
    // end the process here). Empty in the game.
    static inline std::function<void()> afterPaymentRecorded;

private:
    static bool GrantRecorded(const std::string& transactionId, const std::string& entry, const Grant& grant);
};

}  // namespace bw
