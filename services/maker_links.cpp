/*
 * Reads a small JSON file into checked link strings and builds the feedback mail link from them.
 * Load picks one file and hands its text to Parse, which validates field by field and collects
 * messages that Load then logs. FeedbackMailUrl relies on that validation, because it adds the
 * mail address to the link unencoded.
 */
#include "services/maker_links.h"

#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace bw {

namespace {

namespace fs = std::filesystem;

// Requires exactly one '@' with text on both sides: "a@b" passes, while "@b", "a@" and "a@b@c"
// fail. Characters such as '?', '&' and '%' are refused, so an accepted address cannot add parts
// to the mailto: link.
bool IsMailAddress(std::string_view text) {
    const size_t at = text.find('@');
    if (at == std::string_view::npos || at == 0 || at + 1 >= text.size() || text.find('@', at + 1) != text.npos) {
        return false;
    }
    for (const char c : text) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             std::string_view("@._+-").find(c) != std::string_view::npos;
        if (!allowed) {
            return false;
        }
    }
    return true;
}

bool IsWebAddress(std::string_view text) {
    return (text.starts_with("https://") && text.size() > 8) || (text.starts_with("http://") && text.size() > 7);
}

// Letters, digits and -._~ stay; every other byte becomes %XX.
std::string PercentEncoded(std::string_view text) {
    std::string encoded;
    for (const char c : text) {
        // Without the unsigned cast, a byte above 0x7F could be formatted as a negative number. A
        // space becomes %20, and a two-byte UTF-8 letter becomes two escapes, such as %C3%A9.
        const unsigned char byte = static_cast<unsigned char>(c);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           std::string_view("-._~").find(c) != std::string_view::npos;
        encoded += plain ? std::string(1, c) : fmt::format("%{:02X}", byte);
    }
    return encoded;
}

}  // namespace

std::string MakerLinks::FeedbackMailUrl() const {
    if (feedbackMail.empty()) {
        return "";
    }
    std::string url = "mailto:" + feedbackMail;
    if (!feedbackSubject.empty()) {
        url += "?subject=" + PercentEncoded(feedbackSubject);
    }
    return url;
}

MakerLinks MakerLinks::Parse(std::string_view text, std::string_view fileName, std::vector<std::string>* problems) {
    MakerLinks links;
    auto problem = [&](std::string message) {
        if (problems) problems->push_back(fmt::format("{}: {}", fileName, message));
    };
    // With exceptions turned off, malformed text gives a discarded value, which fails the object
    // test below.
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (!document.is_object()) {
        problem("not a JSON object");
        return links;
    }
    // The values are the maker's: a message names the field, never what it holds.
    auto read = [&](const char* field, std::string& into, bool (*valid)(std::string_view)) {
        const auto found = document.find(field);
        if (found == document.end()) {
            problem(fmt::format("\"{}\" is missing", field));
            return;
        }
        if (!found->is_string() || (valid && !valid(found->get<std::string>()))) {
            problem(fmt::format("\"{}\" is not a usable address", field));
            return;
        }
        into = found->get<std::string>();
    };
    read("feedbackMail", links.feedbackMail, IsMailAddress);
    read("termsOfUse", links.termsOfUse, IsWebAddress);
    read("privacyPolicy", links.privacyPolicy, IsWebAddress);
    // Checked first because read reports an absent field as a problem, and the subject may be
    // absent.
    if (document.contains("feedbackSubject")) {
        read("feedbackSubject", links.feedbackSubject, nullptr);
    }
    return links;
}

MakerLinks MakerLinks::Load(const fs::path& dataDirectory) {
    fs::path file = fs::path(BW_SOURCE_DIR) / "assets" / kFileName;
    std::error_code failure;
    // The chosen file is used alone: a field missing from the data directory's file is not filled
    // from the shipped one. The error_code overload makes a failed lookup count as absent instead
    // of throwing.
    if (!dataDirectory.empty() && fs::exists(dataDirectory / kFileName, failure)) {
        file = dataDirectory / kFileName;
    }
    std::ifstream stream(file);
    if (!stream) {
        Log::Warningf("maker links: cannot read {}", file.string());
        return {};
    }
    std::stringstream text;
    text << stream.rdbuf();
    std::vector<std::string> problems;
    MakerLinks links = Parse(text.str(), file.string(), &problems);
    for (const std::string& line : problems) {
        Log::Warning("maker links: " + line);
    }
    return links;
}

}  // namespace bw
