/*
 * Keeps one text record per transaction and moves it from paid to granted around the game's grant
 * callback. OnPaid, GrantPending and OnRestored each decide from the stored state whether
 * something is owed, then share GrantRecorded for the grant itself. The paid record has to be
 * flushed before a new grant starts, since GrantPending finds interrupted purchases by it.
 */
#include "services/store_ledger.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/bridge_save_load_manager.h"
#include "engine/core/log.h"
#include "engine/platform/preference_store.h"
#include "services/adapters/store_products.h"

namespace bw {

namespace {

using Keys = BridgeSaveLoadManager;

// These endings are part of the saved data; changing one would make existing records read as
// Unknown.
constexpr std::string_view kPaid = "|paid";
constexpr std::string_view kGranted = "|granted";

std::string KeyOf(std::string_view transactionId) { return std::string(StoreLedger::kKeyPrefix) + std::string(transactionId); }

// The recorded entry and state of a transaction.
std::pair<std::string, StoreLedger::State> ReadRecord(std::string_view transactionId) {
    const std::string value = Keys::LoadString(KeyOf(transactionId), "");
    for (const auto& [suffix, state] : {std::pair{kPaid, StoreLedger::State::Paid}, std::pair{kGranted, StoreLedger::State::Granted}}) {
        // The size must exceed the suffix, so a record without an entry counts as Unknown. For
        // example, "gems|paid" has 9 characters and the suffix 5, which leaves the entry "gems".
        if (value.size() > suffix.size() && value.compare(value.size() - suffix.size(), suffix.size(), suffix) == 0) {
            return {value.substr(0, value.size() - suffix.size()), state};
        }
    }
    return {std::string(), StoreLedger::State::Unknown};
}

// Does not flush; the caller chooses which changes reach the disk together.
void WriteRecord(std::string_view transactionId, std::string_view entry, std::string_view state) {
    Keys::SaveString(KeyOf(transactionId), std::string(entry) + std::string(state));
}

}  // namespace

bool StoreLedger::IsTransactionId(std::string_view text) {
    return !text.empty() && text.size() <= 100 && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    });
}

StoreLedger::State StoreLedger::StateOf(std::string_view transactionId) {
    if (!IsTransactionId(transactionId)) return State::Unknown;
    return ReadRecord(transactionId).second;
}

// The mark is written before the callback runs, so a flush made inside the grant already carries
// it. An empty callback counts as a failed grant, and the record then goes back to paid.
bool StoreLedger::GrantRecorded(const std::string& transactionId, const std::string& entry, const Grant& grant) {
    WriteRecord(transactionId, entry, kGranted);
    if (!grant || !grant(entry)) {
        WriteRecord(transactionId, entry, kPaid);  // still owed: the next start grants it
        return false;
    }
    Keys::Flush();
    Log::Infof("store: granted {} ({})", entry, transactionId);
    return true;
}

bool StoreLedger::OnPaid(const StorePurchaseResult& result, const Grant& grant) {
    if (result.outcome != StorePurchaseOutcome::Paid) {
        return false;
    }
    // Checked before anything is written, so an unusable identifier never becomes part of a key.
    if (!IsTransactionId(result.transactionId) || !StoreCatalogue::IsKnownEntry(result.entry)) {
        Log::Error("store: a paid answer without a usable transaction or entry was ignored; nothing is granted");
        return false;
    }
    switch (StateOf(result.transactionId)) {
        case State::Granted:
            Log::Infof("store: transaction {} is already granted; nothing more is granted", result.transactionId);
            return false;
        case State::Paid:  // owed since a grant that could not run: granted now, once
            // The entry comes from the record made at payment, not from the repeated answer.
            return GrantRecorded(result.transactionId, ReadRecord(result.transactionId).first, grant);
        case State::Unknown:
            break;
    }
    WriteRecord(result.transactionId, result.entry, kPaid);
    // From here on a stop of the process leaves a paid record for GrantPending to find.
    Keys::Flush();
    if (afterPaymentRecorded) {
        afterPaymentRecorded();
    }
    return GrantRecorded(result.transactionId, result.entry, grant);
}

int StoreLedger::GrantPending(const Grant& grant) {
    // Gathered first: granting writes entries of the store being visited.
    std::vector<std::pair<std::string, std::string>> owed;
    // The store is visited directly, so its full keys include the save manager's prefix, which
    // KeyOf leaves out.
    const std::string prefix = std::string(Keys::PREFIX) + kKeyPrefix;
    PreferenceStore::Current().ForEach([&](const std::string& key, const PreferenceValue&) {
        if (key.size() > prefix.size() && key.compare(0, prefix.size(), prefix) == 0) {
            const std::string transactionId = key.substr(prefix.size());
            auto [entry, state] = ReadRecord(transactionId);
            // A paid record whose entry the catalogue does not know is passed over but stays
            // stored, so it can still be granted once the entry is known.
            if (state == State::Paid && StoreCatalogue::IsKnownEntry(entry)) owed.emplace_back(transactionId, entry);
        }
    });
    // Sorting by transaction identifier makes the grant order independent of the store's visiting
    // order.
    std::sort(owed.begin(), owed.end());
    int granted = 0;
    for (const auto& [transactionId, entry] : owed) {
        Log::Infof("store: {} ({}) was paid before the game stopped; granting it now", entry, transactionId);
        // A failed grant is not counted and does not stop the remaining ones.
        if (GrantRecorded(transactionId, entry, grant)) ++granted;
    }
    return granted;
}

bool StoreLedger::OnRestored(const StorePurchaseResult& result, const std::function<bool(const std::string&)>& owned,
                             const Grant& grant) {
    if (!IsTransactionId(result.transactionId) || !StoreCatalogue::IsKnownEntry(result.entry)) {
        return false;
    }
    // An existing record keeps its state; only a new transaction starts as paid.
    if (StateOf(result.transactionId) == State::Unknown) {
        WriteRecord(result.transactionId, result.entry, kPaid);
        Keys::Flush();
    }
    // The player already holds the entry, so an owed record is closed without running the grant;
    // otherwise GrantPending would give it again.
    if (owned && owned(result.entry)) {
        if (StateOf(result.transactionId) == State::Paid) {
            WriteRecord(result.transactionId, result.entry, kGranted);
            Keys::Flush();
        }
        return false;
    }
    // Also reached for a transaction marked granted whose entry is no longer owned, which restores
    // it. Without an ownership callback, nothing counts as owned.
    return GrantRecorded(result.transactionId, result.entry, grant);
}

}  // namespace bw
