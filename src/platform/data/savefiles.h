#pragma once
// The player's save files. Private: the saves hold identifiers (the advertising id) and are the owner's
// alone. The data folder is kept at 0700 and every save in it at 0600, whatever the umask, and an older
// install's looser modes are tightened when the files are next opened.
#include <filesystem>
#include <string>
#include <system_error>

namespace platform {

// Makes `dir` (and its missing parents); the folder itself ends at 0700 when it is the owner's, and with
// `andItsFiles` so do the files directly in it (0600). `ec` as std::filesystem::create_directories sets it.
void MakePrivateFolder(const std::filesystem::path& dir, std::error_code& ec, bool andItsFiles = false);
// Creates `file` empty at 0600 when it is missing, else takes group and other bits off it; the same for
// the SQLite journal files beside it (-wal, -shm) when `withJournals`.
void MakePrivateFile(const std::filesystem::path& file, bool withJournals = false);

// Why a write to a save failed, from the system's error number: a full disk and a file-size limit (the
// process ignores SIGXFSZ, so such a write fails instead of ending it) read alike; else `otherwise`.
std::string WriteFailure(int systemErrno, const char* otherwise);

}  // namespace platform
