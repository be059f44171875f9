#pragma once
// MakerLinks: the maker's feedback mail address and the addresses of its terms of use and
// privacy policy, which the settings panel and the rating prompt open. They are the maker's
// configuration, not the game's: read from maker_links.json in the data directory when it is
// there, else from the shipped assets/maker_links.json,
//
//     {"feedbackMail": "feedback@example.org", "feedbackSubject": "Feedback",
//      "termsOfUse": "https://example.org/terms", "privacyPolicy": "https://example.org/privacy"}
//
// A missing or malformed entry leaves that link empty (one warning naming the file and the
// field); an empty link opens nothing. The platform's opener takes only http(s) and mailto.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

struct MakerLinks {
    std::string feedbackMail;     // an address: name@host
    std::string feedbackSubject;  // optional
    std::string termsOfUse;       // https:// or http://
    std::string privacyPolicy;

    // The mailto: address of a new mail to feedbackMail, its subject percent-encoded; empty
    // without an address.
    std::string FeedbackMailUrl() const;

    // Reads the JSON text; each problem (naming the file and the field) goes to problems.
    static MakerLinks Parse(std::string_view text, std::string_view fileName, std::vector<std::string>* problems);
    // The data directory's file when it exists, else the shipped one (problems are logged).
    static MakerLinks Load(const std::filesystem::path& dataDirectory);

    static constexpr const char* kFileName = "maker_links.json";
};

}  // namespace bw
