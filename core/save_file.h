#pragma once
// SaveFile: the whole preference store as one checked, versioned file, to move a game to
// another machine (bridgewright --export-save FILE / --import-save FILE).
//
// The file is JSON:
//
//     {"format": "bridgewright-save", "version": 1, "game": "0.1.0",
//      "exported": "2026-01-02T10:00:00Z", "entryCount": 2,
//      "entries": [{"key": "WORKERCURRENCY0", "int": 402},
//                  {"key": "WORKERPROGRESS_PERCENTAGEPark Bridge", "float": 22.25}],
//      "checksum": "fnv1a64:0123456789abcdef"}
//
// Entries are sorted by key; each holds exactly one of "int" (32-bit), "float" (a number, or
// "nan", "inf", "-inf") or "string". The checksum is FNV-1a (64 bits) over the compact JSON
// text of the "entries" array: it catches a damaged or edited file, it is no protection
// against someone who means to forge one. Read checks everything before it returns entries,
// so a file that fails any check changes nothing.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/preference_store.h"

namespace bw {

class SaveFile {
public:
    using Entry = std::pair<std::string, PreferenceValue>;

    // Writes every entry of the store to file (through a temporary file, so an existing file
    // is replaced whole or not at all). False with a reason on failure.
    static bool Write(const PreferenceStore& store, const std::filesystem::path& file, std::string* error);
    // The entries of a save file, or false with a reason that says what is wrong.
    static bool Read(const std::filesystem::path& file, std::vector<Entry>& entries, std::string* error);
    // The same checks on text already in memory (for tests and fuzzing).
    static bool Parse(const std::string& text, std::vector<Entry>& entries, std::string* error);
    // The file's text for these entries (sorted by key on the way). Throws
    // nlohmann::json::exception for a key or text that is not valid UTF-8.
    static std::string Format(std::vector<Entry> entries);
    // Replaces everything in the store with the entries (in memory; the caller flushes).
    static void Apply(const std::vector<Entry>& entries, PreferenceStore& store);

    static constexpr const char* kFormatName = "bridgewright-save";
    static constexpr int kVersion = 1;
    // Files larger than this are not read: no save of this game comes near it.
    static constexpr size_t kMaxFileBytes = 64u << 20;
};

}  // namespace bw
