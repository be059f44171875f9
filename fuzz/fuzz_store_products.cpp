// Feeds arbitrary text to the store's catalogue reader. Nothing may crash; a catalogue is either
// empty with a reason, or holds only known entries, each once, with a well-formed identifier
// and a price of 1 to 16 characters.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "services/adapters/store_products.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const bw::StoreCatalogue catalogue = bw::StoreCatalogue::Parse(text, "store_products.json", &error);
    Check(catalogue.Empty() != error.empty());
    std::set<std::string> entries;
    for (const bw::StoreProduct& product : catalogue.Products()) {
        Check(bw::StoreCatalogue::IsKnownEntry(product.entry));
        Check(bw::StoreCatalogue::IsProductId(product.id));
        Check(!product.price.empty() && product.price.size() <= 16);
        Check(entries.insert(product.entry).second);
        Check(catalogue.Find(product.entry) == &product);
    }
    return 0;
}
