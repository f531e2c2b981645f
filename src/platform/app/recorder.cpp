/*
 * Writes a session to a text file one line at a time, and hashes the game's map and prefab files.
 * Open starts the file, and Event goes through Line, the one place that writes, so a failed write
 * stops both until the next Open. Close also runs from Open and from the destructor, so one object
 * can record several sessions in turn.
 */
#include "platform/app/recorder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/core/log.h"
#include "platform/data/resources.h"

namespace platform {

namespace fs = std::filesystem;

Recorder::~Recorder() {
    Close();
}

bool Recorder::Open(const std::string& path, std::string& error) {
    Close();
    _file = std::fopen(path.c_str(), "w");
    if (!_file) {
        error = "cannot write the record " + path + " (" + std::strerror(errno) + ")";
        return false;
    }
    _path = path;
    // A write failure in an earlier file must not silence the new one.
    _failed = false;
    // ParseScript cuts a line at '#', so a replay skips this hint.
    Line("# a recorded session of cockpit-rush: replay it with --headless --script " +
         fs::path(path).filename().string() + " --data-dir EMPTY_DIR");
    return true;
}

void Recorder::Line(const std::string& text) {
    if (!_file || _failed) return;
    // Each line reaches the file at once: a session that crashes keeps its record up to the crash.
    if (std::fputs(text.c_str(), _file) < 0 || std::fputc('\n', _file) == EOF || std::fflush(_file) != 0) {
        _failed = true;
        PLOG_WARN("app", "the record " << _path << " could not be written (" << std::strerror(errno)
                                       << "); recording stops here");
    }
}

void Recorder::Event(int frame, const std::string& text) {
    Line("frame " + std::to_string(frame) + " " + text);
}

void Recorder::Close() {
    if (_file) std::fclose(_file);
    _file = nullptr;
}

namespace {
std::string Fnv1a(const std::string& bytes) {
    // Taken as unsigned char, so bytes above 0x7F are not sign-extended. Changing either constant
    // changes the hashes, and those in existing recordings would no longer match.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // 16 hex digits, padded with zeros, and the terminator.
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}
}  // namespace

std::map<std::string, std::string> HashContentFiles() {
    std::map<std::string, std::string> out;
    for (const fs::path& root : Resources::roots()) {
        for (const char* folder : {"Maps", "Prefabs"}) {
            std::error_code ec;
            if (!fs::is_directory(root / folder, ec)) continue;
            for (auto it = fs::recursive_directory_iterator(root / folder, ec);
                 !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
                if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
                std::string rel = fs::relative(it->path(), root, ec).generic_string();
                // Roots are visited in order, so a path already present came from an earlier root
                // and keeps its hash.
                if (ec || out.count(rel)) continue;
                std::ifstream in(it->path(), std::ios::binary);
                out[rel] = Fnv1a(std::string(std::istreambuf_iterator<char>(in), {}));
            }
        }
    }
    return out;
}

}  // namespace platform
