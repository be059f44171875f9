#include "engine/platform/preference_store.h"

#include "engine/platform/memory_preference_store.h"

namespace bw {

namespace {

PreferenceStore* currentStore = nullptr;

MemoryPreferenceStore& ProcessStore() {
    static MemoryPreferenceStore store;
    return store;
}

}  // namespace

PreferenceStore::~PreferenceStore() {
    if (currentStore == this) {
        currentStore = nullptr;
    }
}

int32_t PreferenceStore::GetInt(std::string_view key, int32_t defaultValue) const {
    const PreferenceValue* value = Find(key);
    if (value == nullptr || !std::holds_alternative<int32_t>(*value)) {
        return defaultValue;
    }
    return std::get<int32_t>(*value);
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    const PreferenceValue* value = Find(key);
    if (value == nullptr || !std::holds_alternative<float>(*value)) {
        return defaultValue;
    }
    return std::get<float>(*value);
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const PreferenceValue* value = Find(key);
    if (value == nullptr || !std::holds_alternative<std::string>(*value)) {
        return std::string(defaultValue);
    }
    return std::get<std::string>(*value);
}

void PreferenceStore::SetInt(std::string_view key, int32_t value) { Set(key, PreferenceValue(value)); }

void PreferenceStore::SetFloat(std::string_view key, float value) { Set(key, PreferenceValue(value)); }

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    Set(key, PreferenceValue(std::string(value)));
}

bool PreferenceStore::HasKey(std::string_view key) const { return Find(key) != nullptr; }

void PreferenceStore::DeleteKey(std::string_view key) {
    auto found = entries_.find(key);
    if (found == entries_.end()) {
        return;
    }
    entries_.erase(found);
    MarkChanged(key);
}

void PreferenceStore::DeleteAll() {
    entries_.clear();
    changedKeys_.clear();
    deleteAllPending_ = true;
}

bool PreferenceStore::Flush() {
    secondsSinceFlush_ = 0.0f;
    if (!IsDirty()) {
        return true;
    }

    changeBuffer_.clear();
    for (const std::string& key : changedKeys_) {
        changeBuffer_.push_back(Change{key, Find(key)});
    }
    const bool written = WriteChanges(PendingChanges{deleteAllPending_, changeBuffer_});
    changeBuffer_.clear();
    if (!written) {
        return false;
    }

    changedKeys_.clear();
    deleteAllPending_ = false;
    return true;
}

bool PreferenceStore::IsDirty() const { return deleteAllPending_ || !changedKeys_.empty(); }

void PreferenceStore::Tick(float unscaledDeltaSeconds) {
    secondsSinceFlush_ += unscaledDeltaSeconds;
    if (secondsSinceFlush_ < autoFlushSeconds) {
        return;
    }
    secondsSinceFlush_ = 0.0f;
    if (IsDirty()) {
        Flush();
    }
}

void PreferenceStore::ForEach(
    const std::function<void(const std::string&, const PreferenceValue&)>& visit) const {
    for (const auto& [key, value] : entries_) {
        visit(key, value);
    }
}

PreferenceStore& PreferenceStore::Current() {
    if (currentStore != nullptr) {
        return *currentStore;
    }
    return ProcessStore();
}

void PreferenceStore::SetCurrent(PreferenceStore* store) { currentStore = store; }

void PreferenceStore::LoadEntry(std::string key, PreferenceValue value) {
    entries_.insert_or_assign(std::move(key), std::move(value));
}

const PreferenceValue* PreferenceStore::Find(std::string_view key) const {
    auto found = entries_.find(key);
    if (found == entries_.end()) {
        return nullptr;
    }
    return &found->second;
}

void PreferenceStore::Set(std::string_view key, PreferenceValue value) {
    auto found = entries_.find(key);
    if (found == entries_.end()) {
        entries_.emplace(std::string(key), std::move(value));
        MarkChanged(key);
        return;
    }
    // Rewriting the value already held changes nothing on disk; a machine that saves its
    // position every frame while standing still costs no write.
    if (found->second == value) {
        return;
    }
    found->second = std::move(value);
    MarkChanged(key);
}

void PreferenceStore::MarkChanged(std::string_view key) {
    if (changedKeys_.find(key) == changedKeys_.end()) {
        changedKeys_.emplace(key);
    }
}

}  // namespace bw
