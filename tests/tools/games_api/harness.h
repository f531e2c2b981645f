#pragma once
// What the receiver's tests share: the receiver's binary as a child process, plain HTTP over libcurl, raw
// sockets for clients that misbehave, a throwaway PostgreSQL server, and game-written session records.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "receiver.h"
#include "sample_session.h"

extern char** environ;

namespace apitest {

using nlohmann::json;
namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A folder of its own for one test, removed after it.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "games-api-test-XXXXXX").string();
        path = mkdtemp(tmpl.data());
    }
    ~TempDir() { fs::remove_all(path); }
};

// A program of this build as a command: through the emulator in a cross build (COCKPIT_RUNNER).
inline std::vector<std::string> Built(std::vector<std::string> args) {
    std::istringstream runner(COCKPIT_RUNNER);
    std::vector<std::string> words;
    for (std::string w; runner >> w;) words.push_back(w);
    args.insert(args.begin(), words.begin(), words.end());
    return args;
}

// A child process whose output goes to files.
struct Process {
    pid_t pid = -1;
    fs::path out, err;
    int status = -1;

    Process(const std::vector<std::string>& args, const fs::path& dir, const std::string& name) {
        out = dir / (name + ".out");
        err = dir / (name + ".err");
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&files);
    }
    ~Process() { Stop(); }
    // The exit code once it ended by itself; -1 while it runs.
    int Wait(int seconds) {
        for (int i = 0; i < seconds * 100 && pid > 0; ++i) {
            int st = 0;
            if (waitpid(pid, &st, WNOHANG) == pid) {
                pid = -1;
                status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return status;
    }
    void Stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        if (Wait(5) < 0) {
            kill(pid, SIGKILL);
            Wait(5);
        }
    }
    // Peak resident memory so far, in megabytes (from /proc while it runs).
    double PeakRssMb() const {
        std::ifstream in("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(in, line);)
            if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
        return -1;
    }
};

// The receiver's binary, serving on a free loopback port.
struct Served {
    std::unique_ptr<Process> process;
    int port = -1;
    std::string url;

    Served(const fs::path& dir, const std::string& name, std::vector<std::string> extra) {
        std::vector<std::string> args = {GAMES_API_BINARY, "--port", "0", "--db",
                                         (dir / (name + ".db")).string()};
        args.insert(args.end(), extra.begin(), extra.end());
        process = std::make_unique<Process>(Built(args), dir, name);
        const std::string marker = "listening on http://127.0.0.1:";
        for (int i = 0; i < 500 && port < 0; ++i) {
            std::string text = ReadFile(process->out);
            if (auto at = text.find(marker); at != std::string::npos)
                port = std::stoi(text.substr(at + marker.size()));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        url = "http://127.0.0.1:" + std::to_string(port);
    }
};

struct Answer {
    long status = 0;  // 0: no answer
    std::string body, headers;
};

inline size_t Append(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

// One request; `body` makes it a POST. `timeoutMs` bounds the whole exchange.
inline Answer Http(const std::string& url, const std::string* body = nullptr,
                   const std::vector<std::string>& headers = {"Content-Type: application/json"},
                   long timeoutMs = 10000, const std::string& method = "") {
    Answer a;
    CURL* c = curl_easy_init();
    curl_slist* list = nullptr;
    for (const std::string& h : headers) list = curl_slist_append(list, h.c_str());
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &a.body);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, Append);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &a.headers);
    if (body) {
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body->data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body->size()));
    }
    if (!method.empty()) curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
    if (curl_easy_perform(c) == CURLE_OK) curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &a.status);
    curl_slist_free_all(list);
    curl_easy_cleanup(c);
    return a;
}

inline Answer PostSession(const std::string& base, const std::string& body, long timeoutMs = 10000) {
    return Http(base + cockpit::GamesApiReceiver::kSessionPath, &body, {"Content-Type: application/json"},
                timeoutMs);
}

// A session as the game writes it, from the given device.
inline std::string Session(const std::string& device = "device-1") {
    static std::mt19937 rng{25};
    return cockpit::SampleSession(rng, device);
}

// A raw TCP connection to the loopback port; -1 when refused.
inline int Connect(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

inline bool SendAll(int fd, const std::string& data) {
    for (size_t sent = 0; sent < data.size();) {
        ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += size_t(n);
    }
    return true;
}

// What the server sends until it closes the connection or `seconds` pass; `closed` says which.
inline std::string ReadUntilClosed(int fd, int seconds, bool& closed) {
    timeval tv{seconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::string got;
    char buf[4096];
    closed = false;
    for (;;) {
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n > 0) {
            got.append(buf, size_t(n));
            continue;
        }
        closed = n == 0 || errno == ECONNRESET;
        return got;
    }
}

// A throwaway PostgreSQL server (scripts/dev-postgres), started once for the test program.
struct DevPostgres {
    TempDir dir;
    std::string address;
    DevPostgres() {
        std::string script = std::string(COCKPIT_SOURCE_DIR) + "/scripts/dev-postgres";
        Process start({"/bin/bash", script, "start", dir.path.string()}, dir.path, "start");
        if (start.Wait(120) == 0) {
            address = ReadFile(start.out);
            while (!address.empty() && address.back() == '\n') address.pop_back();
        } else {
            address.clear();
            ADD_FAILURE() << "dev-postgres did not start: " << ReadFile(start.err);
        }
    }
    ~DevPostgres() {
        std::string script = std::string(COCKPIT_SOURCE_DIR) + "/scripts/dev-postgres";
        Process stop({"/bin/bash", script, "stop", dir.path.string()}, dir.path, "stop");
        stop.Wait(60);
    }
};

inline DevPostgres& Postgres() {
    static DevPostgres server;
    return server;
}

// SQL through psql, as a studio's operator would type it; false (with a failure) when it fails.
inline bool Psql(const std::string& uri, const std::string& sql) {
    TempDir dir;
    Process p({"/usr/bin/psql", uri, "-q", "-v", "ON_ERROR_STOP=1", "-c", sql}, dir.path, "psql");
    bool ok = p.Wait(60) == 0;
    EXPECT_TRUE(ok) << ReadFile(p.err);
    return ok;
}

// The address of a new, empty database on the shared server.
inline std::string FreshDatabase(const std::string& name) {
    std::string uri = Postgres().address;
    if (uri.empty() || !Psql(uri, "CREATE DATABASE " + name)) return {};
    return uri.replace(uri.find("/cockpit?"), 9, "/" + name + "?");
}

}  // namespace apitest
