#pragma once
// StoreCatalogue: the entries paid with money, read from assets/store_products.json:
//
//     {"products": [
//        {"entry": "diamonds_150", "id": "app.bridgewright.diamonds150", "price": "2.99"},
//        ...
//     ]}
//
// "entry" is the game's name of the entry and must be one of kEntries; "id" is the store's
// product identifier (configuration: 1 to 150 of a-z 0-9 . _); "price" the text the store
// shows. A file that is not such a list, an unknown or repeated entry, a bad identifier or an
// empty price is an error naming the file, the product's index and the field; the catalogue
// is then empty and nothing can be bought (nothing is granted from a catalogue in doubt).

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

struct StoreProduct {
    std::string entry;
    std::string id;
    std::string price;
    bool permanent = false;  // bought once for good, restorable
};

class StoreCatalogue {
public:
    struct EntryKind {
        const char* entry;
        bool permanent;
    };
    // Every entry the game sells for money.
    static constexpr std::array<EntryKind, 9> kEntries{{
        {"diamonds_40", false},
        {"diamonds_150", false},
        {"diamonds_400", false},
        {"diamonds_1000", false},
        {"unlimited_diamonds", true},
        {"no_ads", true},
        {"double_cash", true},
        {"finance_manager", true},
        {"construction_manager", true},
    }};

    // Reads the JSON text; on any error the catalogue is empty and `error` says why.
    static StoreCatalogue Parse(std::string_view text, std::string_view fileName, std::string* error);
    static StoreCatalogue ReadFile(const std::filesystem::path& file, std::string* error);

    const StoreProduct* Find(std::string_view entry) const;
    const std::vector<StoreProduct>& Products() const { return products; }
    bool Empty() const { return products.empty(); }

    static bool IsKnownEntry(std::string_view entry);
    static bool IsProductId(std::string_view text);

private:
    std::vector<StoreProduct> products;
};

}  // namespace bw
