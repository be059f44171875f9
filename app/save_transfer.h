#pragma once
// bridgewright --export-save FILE / --import-save FILE: moving a game between machines.
//
// Both take the data directory's lock first, so they never run beside the game on the same
// directory. Export writes the whole store to a checked, versioned file (core/save_file.h).
// Import checks the whole file before it touches anything; a file that fails a check is
// rejected with the reason and the store stays as it was. A store that holds progress is
// backed up (into <data dir>/backups) before the import replaces it, so nothing is lost.
//
// Each returns the exit status of the process (see ExitStatus in app/exit_status.h).

#include <filesystem>

namespace bw {

int ExportSave(const std::filesystem::path& dataDirectory, const std::filesystem::path& file);
int ImportSave(const std::filesystem::path& dataDirectory, const std::filesystem::path& file);

}  // namespace bw
