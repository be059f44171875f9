/*
 * Turns a preference store into a checksummed JSON text and back. Write copies the store's
 * entries, has Format sort and serialise them, and puts the text in place through a temporary
 * file. Read limits the size and hands the text to Parse, which checks the header fields, then the
 * checksum, then each entry, and fills the caller's list only at the very end. Apply is a separate
 * step, so a caller can hold a fully checked list before the store loses anything. Failures travel
 * as false plus a reason set by Fail.
 */
#include "core/save_file.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/platform/platform_services.h"

namespace bw {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

uint64_t Fnv1a64(const std::string& text) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : text) {
        // Going through unsigned char matters for bytes above 127: where char is signed, 0xE9
        // would be widened to 0xFFFFFFFFFFFFFFE9 and change the high bits too, giving another hash
        // for the same text.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// Hashes the compact dump of the parsed value, not the file's own bytes, so indentation and the
// order of members inside an entry don't affect it. The order of the entries does. dump() throws
// on text that is not UTF-8, which is one way Format comes to throw.
std::string Checksum(const json& entries) { return fmt::format("fnv1a64:{:016x}", Fnv1a64(entries.dump())); }

std::string UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // The text takes 20 characters and a terminator, as in 2026-01-02T10:00:00Z. The final Z
    // states UTC, so the time must come from gmtime_r and not from local time.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

json EntryJson(const std::string& key, const PreferenceValue& value) {
    json entry{{"key", key}};
    if (const int32_t* number = std::get_if<int32_t>(&value)) {
        entry["int"] = *number;
    } else if (const float* real = std::get_if<float>(&value)) {
        // JSON has no NaN or infinity and the library would write null for them, so they go out as
        // words that ReadEntry turns back into floats.
        if (std::isnan(*real)) {
            entry["float"] = "nan";
        } else if (std::isinf(*real)) {
            entry["float"] = *real > 0 ? "inf" : "-inf";
        } else {
            // Widening to double is exact, so narrowing it again in ReadEntry gives the same
            // float: 0.1f is written as 0.10000000149011612 and comes back as 0.1f.
            entry["float"] = static_cast<double>(*real);
        }
    } else {
        entry["string"] = std::get<std::string>(value);
    }
    return entry;
}

// Always returns false, so a caller can set the reason and leave in one statement. A null error is
// allowed and drops the reason.
bool Fail(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return false;
}

// One entry of the "entries" array; false with a reason naming the entry.
bool ReadEntry(const json& item, size_t index, SaveFile::Entry& entry, std::string* error) {
    const std::string where = fmt::format("entry {}", index);
    if (!item.is_object() || !item.contains("key") || !item["key"].is_string()) {
        return Fail(error, where + " has no text \"key\"");
    }
    entry.first = item["key"].get<std::string>();
    const std::string named = fmt::format("entry {} (\"{}\")", index, entry.first.substr(0, 60));
    const int kinds = static_cast<int>(item.contains("int")) + static_cast<int>(item.contains("float")) +
                      static_cast<int>(item.contains("string"));
    // The size test also refuses unknown extra members: "key" plus one kind makes exactly two.
    if (kinds != 1 || item.size() != 2) {
        return Fail(error, named + " must hold \"key\" and exactly one of \"int\", \"float\", \"string\"");
    }
    if (item.contains("int")) {
        const json& number = item["int"];
        if (!number.is_number_integer()) {
            return Fail(error, named + ": \"int\" is not a whole number");
        }
        // The parser stores non-negative whole numbers as unsigned, so they are compared as such.
        // Read as int64_t, 18446744073709551615 would become -1 and seem to fit.
        const bool fits = number.is_number_unsigned()
                              ? number.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                              : number.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                                    number.get<int64_t>() <= std::numeric_limits<int32_t>::max();
        if (!fits) {
            return Fail(error, named + ": \"int\" does not fit in 32 bits");
        }
        entry.second = static_cast<int32_t>(number.get<int64_t>());
        return true;
    }
    if (item.contains("float")) {
        const json& real = item["float"];
        if (real.is_number()) {
            const double value = real.get<double>();
            // Checked before the cast, because converting a double outside float's range, such as
            // 1e39, is undefined.
            if (std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max())) {
                return Fail(error, named + ": \"float\" is beyond single precision");
            }
            entry.second = static_cast<float>(value);
            return true;
        }
        const std::string text = real.is_string() ? real.get<std::string>() : "";
        if (text == "nan") {
            entry.second = std::numeric_limits<float>::quiet_NaN();
        } else if (text == "inf" || text == "-inf") {
            const float infinity = std::numeric_limits<float>::infinity();
            entry.second = text == "inf" ? infinity : -infinity;
        } else {
            return Fail(error, named + ": \"float\" is not a number");
        }
        return true;
    }
    if (!item["string"].is_string()) {
        return Fail(error, named + ": \"string\" is not a text");
    }
    entry.second = item["string"].get<std::string>();
    return true;
}

}  // namespace

std::string SaveFile::Format(std::vector<Entry> entries) {
    // Sorting makes the entries, and with them the checksum, independent of the order in which the
    // store lists them.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.first < b.first; });
    json list = json::array();
    for (const auto& [key, value] : entries) {
        list.push_back(EntryJson(key, value));
    }
    // The count and the checksum are taken here while list is still whole; the move into "entries"
    // below empties it, so that has to come last.
    json file{{"format", kFormatName},
              {"version", kVersion},
              {"game", PlatformServices::AppVersion()},
              {"exported", UtcNow()},
              {"entryCount", list.size()},
              {"checksum", Checksum(list)}};
    file["entries"] = std::move(list);
    return file.dump(1) + "\n";
}

bool SaveFile::Write(const PreferenceStore& store, const fs::path& file, std::string* error) {
    std::vector<Entry> entries;
    entries.reserve(store.KeyCount());
    store.ForEach([&](const std::string& key, const PreferenceValue& value) { entries.emplace_back(key, value); });
    std::string text;
    try {
        // The text is built completely before any file is opened, so a failure here leaves the
        // disk untouched.
        text = Format(std::move(entries));
    } catch (const json::exception&) {
        // JSON holds UTF-8 only; the game's own keys and texts always are.
        return Fail(error, "a key or text of the store is not valid UTF-8");
    }

    // The temporary file sits beside the target, so the rename stays within one directory and need
    // not copy across file systems.
    const fs::path part(file.string() + ".part");
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushing before the test brings out errors, such as a full disk, that buffered output
        // would otherwise report only on closing. The enclosing block then closes the stream
        // before the rename.
        out.flush();
        if (!out) {
            std::error_code ignored;
            fs::remove(part, ignored);
            return Fail(error, fmt::format("cannot write {}", part.string()));
        }
    }
    std::error_code renameError;
    fs::rename(part, file, renameError);
    if (renameError) {
        std::error_code ignored;
        fs::remove(part, ignored);
        return Fail(error, fmt::format("cannot write {}: {}", file.string(), renameError.message()));
    }
    return true;
}

bool SaveFile::Read(const fs::path& file, std::vector<Entry>& entries, std::string* error) {
    std::error_code sizeError;
    const uintmax_t size = fs::file_size(file, sizeError);
    if (sizeError) {
        return Fail(error, fmt::format("cannot read it: {}", sizeError.message()));
    }
    // Tested before anything is loaded, so a huge file costs no memory. A file of exactly
    // kMaxFileBytes, 67108864 bytes, is still read.
    if (size > kMaxFileBytes) {
        return Fail(error, fmt::format("it is {} bytes, far more than any save of this game", size));
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return Fail(error, "cannot read it");
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Parse(text, entries, error);
}

bool SaveFile::Parse(const std::string& text, std::vector<Entry>& entries, std::string* error) {
    // With exceptions turned off, malformed text gives a discarded value instead of a throw.
    const json file = json::parse(text, nullptr, false);
    if (file.is_discarded() || !file.is_object()) {
        return Fail(error, "it is not a Bridgewright save file (not JSON)");
    }
    if (!file.contains("format") || file["format"] != kFormatName) {
        return Fail(error, "it is not a Bridgewright save file (no \"format\": \"bridgewright-save\")");
    }
    if (!file.contains("version") || !file["version"].is_number_integer()) {
        return Fail(error, "it has no format version");
    }
    const int64_t version = file["version"].get<int64_t>();
    // The version is judged before the entries and the checksum, so a file from a newer format is
    // reported as such and not as damaged.
    if (version > kVersion) {
        return Fail(error, fmt::format("it was made by a newer version of the game (format version {}; this one "
                                       "reads version {})",
                                       version, kVersion));
    }
    if (version < 1) {
        return Fail(error, fmt::format("its format version {} is not one this game ever wrote", version));
    }
    if (!file.contains("entries") || !file["entries"].is_array()) {
        return Fail(error, "it has no \"entries\" list");
    }
    const json& list = file["entries"];
    // Covers the entries alone: a changed "game" or "exported" value passes unnoticed.
    if (!file.contains("checksum") || !file["checksum"].is_string() || file["checksum"] != Checksum(list)) {
        return Fail(error, "its checksum does not match: the file is damaged or was edited");
    }
    // The count is optional, but when present it must match. A negative count fails the type test,
    // since the parser stores only non-negative numbers as unsigned.
    if (file.contains("entryCount") &&
        (!file["entryCount"].is_number_unsigned() || file["entryCount"].get<uint64_t>() != list.size())) {
        return Fail(error, "its entry count does not match its entries");
    }

    // Entries gather in a local list, so a bad entry halfway through leaves the caller's list as
    // it was.
    std::vector<Entry> read;
    read.reserve(list.size());
    std::set<std::string> keys;
    for (size_t index = 0; index < list.size(); ++index) {
        Entry entry;
        if (!ReadEntry(list[index], index, entry, error)) {
            return false;
        }
        // A repeated key is refused because Apply would let the later value silently replace the
        // earlier one.
        if (!keys.insert(entry.first).second) {
            return Fail(error, fmt::format("entry {} repeats the key \"{}\"", index, entry.first.substr(0, 60)));
        }
        read.push_back(std::move(entry));
    }
    entries = std::move(read);
    return true;
}

void SaveFile::Apply(const std::vector<Entry>& entries, PreferenceStore& store) {
    // Clearing first removes keys that the entries don't mention; otherwise old and imported
    // progress would mix.
    store.DeleteAll();
    for (const auto& [key, value] : entries) {
        if (const int32_t* number = std::get_if<int32_t>(&value)) {
            store.SetInt(key, *number);
        } else if (const float* real = std::get_if<float>(&value)) {
            store.SetFloat(key, *real);
        } else {
            store.SetString(key, std::get<std::string>(value));
        }
    }
}

}  // namespace bw
