/*
 * Turns JSON text into a HouseAdSettings value by starting from the defaults and overwriting a
 * field only once its new value has passed a check. ReadFile loads the whole file and hands the
 * text to Parse, which walks the known keys and leaves the checking of numbers and identifiers to
 * a Reader. Fields are independent: a wrong one adds a line to the caller's problem list and the
 * rest are still read. A missing key keeps its default silently, and a key the code does not look
 * for is ignored without a report.
 */
#include "services/adapters/house_ad_settings.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace bw {

namespace {

using nlohmann::json;

// Reads the fields of one JSON object into settings, reporting what it cannot use.
class Reader {
public:
    // Keeps only a view of the file name and a bare pointer to the list, so both must outlive the
    // Reader. Parse keeps it on its own stack for that reason.
    Reader(std::string_view fileName, std::vector<std::string>* problems) : fileName(fileName), problems(problems) {}

    // A null list drops the report, but the callers still return early, so the default is kept
    // either way.
    void Problem(std::string_view field, std::string_view expected) const {
        if (problems) {
            problems->push_back(fmt::format("{}: \"{}\" {}; the default is used", fileName, field, expected));
        }
    }

    // A number in [low, high] (high < low: no upper bound).
    template <class Number>
    void ReadNumber(const json& object, const char* key, std::string_view path, double low, double high,
                    Number& value) const {
        // `key` is looked up in the object at hand, while `path` is the full name used in reports,
        // such as "fillRate" against "rewarded.fillRate".
        const auto found = object.find(key);
        if (found == object.end()) {
            return;
        }
        // Whole numbers pass as well, so 5 and 5.0 are both good for a float field.
        if (!found->is_number()) {
            Problem(path, "must be a number");
            return;
        }
        const double read = found->get<double>();
        // Both ends are allowed. For fillRate with 0 and 1, a value of 1.0 is taken, while 1.5 is
        // reported and the field stays as it was; it is not clamped to the nearer end.
        if (read < low || (high >= low && read > high)) {
            Problem(path, high >= low ? fmt::format("must lie between {} and {}", low, high)
                                      : fmt::format("must be at least {}", low));
            return;
        }
        // The range is checked as a double before this cast narrows the value to the field's own
        // type, float or double.
        value = static_cast<Number>(read);
    }

    // An identifier of the account; a wrong one is reported by its field only.
    void ReadIdentifier(const json& object, const char* key, std::string_view path, bool (*valid)(std::string_view),
                        std::string_view shape, std::string& value) const {
        const auto found = object.find(key);
        if (found == object.end()) {
            return;
        }
        // The order matters: get_ref throws on a value that is not a string, so the type test has
        // to come first and stop the evaluation.
        if (!found->is_string() || !valid(found->get_ref<const std::string&>())) {
            // The message is built from the expected shape alone. Adding the text that was read
            // would put account identifiers into the problem list.
            Problem(path, fmt::format("must be {}", shape));
            return;
        }
        value = found->get<std::string>();
    }

    // Fields missing from the object keep what `format` already holds, so the rewarded and
    // interstitial defaults can differ, as their countdowns of 5 and 3 seconds do.
    void ReadFormat(const json& root, const char* key, HouseAdSettings::Format& format) const {
        const auto found = root.find(key);
        if (found == root.end()) {
            return;
        }
        if (!found->is_object()) {
            Problem(key, "must be an object");
            return;
        }
        const std::string prefix = std::string(key) + ".";
        // loadSeconds may be negative: a load that never answers.
        ReadNumber(*found, "loadSeconds", prefix + "loadSeconds", -1.0e9, 1.0e9, format.loadSeconds);
        ReadNumber(*found, "fillRate", prefix + "fillRate", 0.0, 1.0, format.fillRate);
        ReadNumber(*found, "displayFailureRate", prefix + "displayFailureRate", 0.0, 1.0, format.displayFailureRate);
        ReadNumber(*found, "countdownSeconds", prefix + "countdownSeconds", 0.0, 600.0, format.countdownSeconds);
        // A high of -1 lies below the low of 0, which switches the upper bound off: any revenue
        // from 0 up is taken.
        ReadNumber(*found, "revenue", prefix + "revenue", 0.0, -1.0, format.revenue);
    }

private:
    std::string_view fileName;
    std::vector<std::string>* problems;
};

}  // namespace

bool HouseAdSettings::IsAdUnitId(std::string_view text) {
    // The length is tested first, so empty text fails at once. Uppercase A to F fails too; nothing
    // is converted.
    return text.size() == 16 &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool HouseAdSettings::IsSdkKey(std::string_view text) {
    // Plain character ranges are compared instead of calling isalnum, so the result does not
    // depend on the locale.
    return text.size() == 86 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
           });
}

HouseAdSettings HouseAdSettings::Parse(std::string_view text, std::string_view fileName,
                                       std::vector<std::string>* problems) {
    HouseAdSettings settings;
    // The last argument turns exceptions off: malformed text comes back as a discarded value,
    // which the next test catches together with valid JSON of another kind, such as a list.
    const json root = json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        if (problems) {
            problems->push_back(fmt::format("{}: not a JSON object; the defaults are used", fileName));
        }
        return settings;
    }
    const Reader reader(fileName, problems);

    reader.ReadIdentifier(root, "sdkKey", "sdkKey", &IsSdkKey, "86 letters, digits, '-' or '_'", settings.sdkKey);
    if (const auto units = root.find("adUnits"); units != root.end()) {
        // A wrong container is one problem for the whole group; its three identifiers are then not
        // looked at.
        if (!units->is_object()) {
            reader.Problem("adUnits", "must be an object");
        } else {
            const char* shape = "16 lowercase hexadecimal digits";
            reader.ReadIdentifier(*units, "banner", "adUnits.banner", &IsAdUnitId, shape, settings.bannerAdUnit);
            reader.ReadIdentifier(*units, "interstitial", "adUnits.interstitial", &IsAdUnitId, shape,
                                  settings.interstitialAdUnit);
            reader.ReadIdentifier(*units, "rewarded", "adUnits.rewarded", &IsAdUnitId, shape, settings.rewardedAdUnit);
        }
    }

    reader.ReadNumber(root, "initializeSeconds", "initializeSeconds", 0.0, 600.0, settings.initializeSeconds);
    reader.ReadFormat(root, "rewarded", settings.rewarded);
    reader.ReadFormat(root, "interstitial", settings.interstitial);
    // This top-level "banner" holds only the revenue. The banner's identifier is read from
    // "adUnits" above.
    if (const auto banner = root.find("banner"); banner != root.end()) {
        if (!banner->is_object()) {
            reader.Problem("banner", "must be an object");
        } else {
            reader.ReadNumber(*banner, "revenue", "banner.revenue", 0.0, -1.0, settings.bannerRevenue);
        }
    }

    if (const auto codes = root.find("failureCodes"); codes != root.end()) {
        // all_of is true for an empty list, so emptiness needs its own test. It keeps failureCodes
        // from ever being left without a code to take.
        const bool allIntegers =
            codes->is_array() && !codes->empty() &&
            std::all_of(codes->begin(), codes->end(), [](const json& code) { return code.is_number_integer(); });
        if (!allIntegers) {
            reader.Problem("failureCodes", "must be a non-empty list of whole numbers");
        } else {
            // The default code is dropped only after the whole list has passed, so [204, -1009]
            // gives two codes, not three, and a list with one wrong entry, such as [204, "x"],
            // leaves the default alone.
            settings.failureCodes.clear();
            for (const json& code : *codes) {
                settings.failureCodes.push_back(code.get<int>());
            }
        }
    }
    if (const auto code = root.find("displayFailureCode"); code != root.end()) {
        // A number written with a fraction, even -23.0, is not an integer to the JSON library and
        // is reported.
        if (!code->is_number_integer()) {
            reader.Problem("displayFailureCode", "must be a whole number");
        } else {
            settings.displayFailureCode = code->get<int>();
        }
    }
    reader.ReadNumber(root, "rewardDelaySeconds", "rewardDelaySeconds", 0.0, 600.0, settings.rewardDelaySeconds);

    if (const auto store = root.find("store"); store != root.end()) {
        if (!store->is_object()) {
            reader.Problem("store", "must be an object");
        } else {
            if (const auto outcome = store->find("outcome"); outcome != store->end()) {
                // A value that is not a string matches none of the words below and so ends in the
                // same report as an unknown word. The comparison is exact: "Pay" is refused.
                const std::string text = outcome->is_string() ? outcome->get<std::string>() : std::string();
                if (text == "pay") {
                    settings.store.outcome = StoreOutcome::Pay;
                } else if (text == "cancel") {
                    settings.store.outcome = StoreOutcome::Cancel;
                } else if (text == "fail") {
                    settings.store.outcome = StoreOutcome::Fail;
                } else {
                    reader.Problem("store.outcome", "must be \"pay\", \"cancel\" or \"fail\"");
                }
            }
            if (const auto code = store->find("failureCode"); code != store->end()) {
                if (!code->is_number_integer()) {
                    reader.Problem("store.failureCode", "must be a whole number");
                } else {
                    settings.store.failureCode = code->get<int>();
                }
            }
            reader.ReadNumber(*store, "answerSeconds", "store.answerSeconds", 0.0, 600.0, settings.store.answerSeconds);
        }
    }
    return settings;
}

HouseAdSettings HouseAdSettings::ReadFile(const std::filesystem::path& file, std::vector<std::string>* problems) {
    // A failed open is reported here, while an empty file opens well and is reported by Parse as
    // not being a JSON object.
    std::ifstream in(file);
    if (!in) {
        if (problems) {
            problems->push_back(fmt::format("{}: cannot be read; the defaults are used", file.string()));
        }
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    // Both temporary strings live until Parse returns, so the views it takes of them stay valid.
    // The settings hold their own copies of the text.
    return Parse(text.str(), file.string(), problems);
}

}  // namespace bw
