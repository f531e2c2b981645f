#include "platform/data/savefiles.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace platform {
namespace fs = std::filesystem;

namespace {
// Only the owner's own files are changed: a folder named with --data-dir that belongs to someone else
// keeps its mode.
void Tighten(const fs::path& p, mode_t keep) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0 || st.st_uid != ::geteuid()) return;
    if ((st.st_mode & 07777 & ~keep) != 0) ::chmod(p.c_str(), st.st_mode & keep);
}
}  // namespace

void MakePrivateFolder(const fs::path& dir, std::error_code& ec, bool andItsFiles) {
    fs::create_directories(dir, ec);
    if (ec) return;
    Tighten(dir, S_IRWXU);
    if (!andItsFiles) return;
    std::error_code walk;
    for (auto it = fs::directory_iterator(dir, walk); !walk && it != fs::directory_iterator();
         it.increment(walk))
        if (it->is_regular_file(walk)) Tighten(it->path(), S_IRUSR | S_IWUSR);
}

void MakePrivateFile(const fs::path& file, bool withJournals) {
    // Created at 0600 from the start: SQLite gives its journals the mode of the main file.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0)
        ::close(fd);
    else
        Tighten(file, S_IRUSR | S_IWUSR);
    if (withJournals)
        for (const char* suffix : {"-wal", "-shm"}) Tighten(file.string() + suffix, S_IRUSR | S_IWUSR);
}

std::string WriteFailure(int systemErrno, const char* otherwise) {
    if (systemErrno == ENOSPC || systemErrno == EFBIG || systemErrno == EDQUOT)
        return "no room to write: the disk is full or a file size limit is reached";
    return otherwise ? otherwise : "unknown error";
}

}  // namespace platform
