#pragma once
// Where the game keeps its files: the preference store and the log.

#include <filesystem>

namespace bw {

// $XDG_DATA_HOME/bridgewright when XDG_DATA_HOME is set to an absolute path, else
// $HOME/.local/share/bridgewright. The command line's --data-dir replaces it.
std::filesystem::path DefaultDataDirectory();

}  // namespace bw
