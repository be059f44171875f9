/*
 * Turns the product file into a checked catalogue that is accepted whole or not at all. ReadFile
 * loads the text and hands it to Parse, which has ReadProduct check each item and then compares it
 * with those already read. The first problem ends the work with an empty catalogue and a message
 * saying where it is.
 */
#include "services/adapters/store_products.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace bw {

namespace {

using nlohmann::json;

// Reads one product; false with `error` set when it cannot be used.
bool ReadProduct(const json& item, size_t index, std::string_view fileName, StoreProduct& product, std::string* error) {
    auto fail = [&](std::string_view field, std::string_view expected) {
        if (error) *error = fmt::format("{}: products[{}].{} {}", fileName, index, field, expected);
        return false;
    };
    if (!item.is_object()) {
        if (error) *error = fmt::format("{}: products[{}] must be an object", fileName, index);
        return false;
    }
    const auto entry = item.find("entry");
    // The type test has to stand before get_ref, which throws when the value is not a string.
    if (entry == item.end() || !entry->is_string() || !StoreCatalogue::IsKnownEntry(entry->get_ref<const std::string&>())) {
        return fail("entry", "must name one of the shop's paid entries");
    }
    const auto id = item.find("id");
    if (id == item.end() || !id->is_string() || !StoreCatalogue::IsProductId(id->get_ref<const std::string&>())) {
        return fail("id", "must be 1 to 150 of a-z, 0-9, '.' and '_'");
    }
    const auto price = item.find("price");
    if (price == item.end() || !price->is_string() || price->get_ref<const std::string&>().empty() ||
        price->get_ref<const std::string&>().size() > 16) {
        return fail("price", "must be a text of 1 to 16 characters");
    }
    product.entry = entry->get<std::string>();
    product.id = id->get<std::string>();
    product.price = price->get<std::string>();
    // Whether an entry is permanent comes from the built-in table, not from the file. The check
    // above has already made sure that a row matches.
    for (const StoreCatalogue::EntryKind& kind : StoreCatalogue::kEntries) {
        if (product.entry == kind.entry) product.permanent = kind.permanent;
    }
    return true;
}

}  // namespace

bool StoreCatalogue::IsKnownEntry(std::string_view entry) {
    return std::any_of(kEntries.begin(), kEntries.end(), [entry](const EntryKind& kind) { return entry == kind.entry; });
}

bool StoreCatalogue::IsProductId(std::string_view text) {
    // "gold.pack_1" passes, while "Gold-1" fails on both the capital and the hyphen.
    return !text.empty() && text.size() <= 150 && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
    });
}

StoreCatalogue StoreCatalogue::Parse(std::string_view text, std::string_view fileName, std::string* error) {
    StoreCatalogue catalogue;
    // With exceptions turned off, malformed text yields a discarded value, which the next test
    // catches.
    const json root = json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        if (error) *error = fmt::format("{}: not a JSON object", fileName);
        return catalogue;
    }
    const auto list = root.find("products");
    if (list == root.end() || !list->is_array() || list->empty()) {
        if (error) *error = fmt::format("{}: \"products\" must be a non-empty list", fileName);
        return catalogue;
    }
    std::vector<StoreProduct> read;
    for (size_t i = 0; i < list->size(); ++i) {
        StoreProduct product;
        if (!ReadProduct((*list)[i], i, fileName, product, error)) {
            return catalogue;
        }
        // Entries must be unique because Find stops at the first match, and identifiers because
        // one store product must not stand for two entries.
        const bool repeated = std::any_of(read.begin(), read.end(), [&](const StoreProduct& other) {
            return other.entry == product.entry || other.id == product.id;
        });
        if (repeated) {
            if (error) *error = fmt::format("{}: products[{}] repeats an entry or an identifier", fileName, i);
            return catalogue;
        }
        read.push_back(std::move(product));
    }
    // Products reach the catalogue only here, so the early returns above hand back an empty one.
    catalogue.products = std::move(read);
    return catalogue;
}

StoreCatalogue StoreCatalogue::ReadFile(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file);
    if (!in) {
        if (error) *error = fmt::format("{}: cannot be read", file.string());
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), file.string(), error);
}

const StoreProduct* StoreCatalogue::Find(std::string_view entry) const {
    const auto found =
        std::find_if(products.begin(), products.end(), [entry](const StoreProduct& product) { return product.entry == entry; });
    // The pointer leads into this catalogue's own list: it must not be kept once the catalogue is
    // replaced or destroyed.
    return found == products.end() ? nullptr : &*found;
}

}  // namespace bw
