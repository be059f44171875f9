#pragma once
// A fresh directory under the system's temporary folder, removed with everything in it when
// the object goes. Tests and benchmarks keep their stores and files here, never in the home.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace bw::testing {

class TempDirectory {
public:
    explicit TempDirectory(const std::string& prefix = "bw-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (mkdtemp(pattern.data())) {
            path_ = pattern;
        }
    }
    ~TempDirectory() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace bw::testing
