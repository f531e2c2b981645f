// cockpit-games-api-load: posts M distinct sessions from N concurrent clients spread over the given
// receivers, then reads back from the receivers' /stats how many were stored, and prints
//   sent M stored S lost L duplicated D p50_ms X p99_ms Y per_s Z
// The records are the game's own (its analytics records, written by its JSON writer). A post that gets no
// answer or a 5xx is sent again to the next receiver, as the game's outbox would, so a receiver that
// stored a session and lost the answer shows as a duplicate if keys were not unique.
//   cockpit-games-api-load --clients 100 --sessions 10000 http://127.0.0.1:8086 http://127.0.0.1:8087
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "receiver.h"
#include "sample_session.h"

namespace {

using nlohmann::json;

size_t Collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

struct Client {
    CURL* curl = curl_easy_init();
    curl_slist* headers = nullptr;
    std::string answer;
    explicit Client(const std::string& token) {
        headers = curl_slist_append(headers, "Content-Type: application/json");
        if (!token.empty()) headers = curl_slist_append(headers, ("Authorization: Bearer " + token).c_str());
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 15000L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    }
    ~Client() {
        curl_easy_cleanup(curl);
        curl_slist_free_all(headers);
    }
    // The HTTP status, or 0 when no answer came.
    long Send(const std::string& url, const std::string* body) {
        answer.clear();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        if (body) {
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->data());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(body->size()));
        } else {
            curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        }
        long status = 0;
        if (curl_easy_perform(curl) != CURLE_OK) return 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        return status;
    }
};

// Stored sessions per database, read from each receiver's /stats (receivers on one database count once).
bool StoredCounts(const std::vector<std::string>& urls, const std::string& token,
                  std::map<std::string, int64_t>& out) {
    Client client(token);
    for (const std::string& url : urls) {
        long status = client.Send(url + "/stats", nullptr);
        json stats = json::parse(client.answer, nullptr, false);
        if (status != 200 || !stats.is_object() || !stats.contains("store")) {
            std::cerr << "cockpit-games-api-load: no stats from " << url << " (HTTP " << status << ")\n";
            return false;
        }
        out[stats["store"].get<std::string>()] = stats.value("sessions", int64_t(0));
    }
    return true;
}

double Percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Posts sessions to games-API receivers and checks that each was stored once"};
    int clients = 10, sessions = 1000, players = 0, seed = 1;
    std::string token;
    std::vector<std::string> urls;
    app.add_option("--clients", clients, "concurrent clients")->check(CLI::Range(1, 1000));
    app.add_option("--sessions", sessions, "distinct sessions to post")->check(CLI::Range(1, 10000000));
    app.add_option("--players", players, "distinct devices the sessions come from (0: a quarter of them)");
    app.add_option("--seed", seed, "seed of the records' contents (session keys are always new)");
    app.add_option("--dashboard-token", token, "the receivers' dashboard token, to read /stats");
    app.add_option("urls", urls, "receivers' addresses (http://127.0.0.1:8086)")->required();
    CLI11_PARSE(app, argc, argv);
    for (std::string& u : urls)
        while (!u.empty() && u.back() == '/') u.pop_back();
    if (players <= 0) players = std::max(1, sessions / 4);
    curl_global_init(CURL_GLOBAL_DEFAULT);

    std::mt19937 rng{unsigned(seed)};
    std::vector<std::string> records;
    records.reserve(size_t(sessions));
    for (int i = 0; i < sessions; ++i)
        records.push_back(cockpit::SampleSession(rng, "load-device-" + std::to_string(i % players)));

    std::map<std::string, int64_t> before, after;
    if (!StoredCounts(urls, token, before)) return 2;

    std::atomic<int> next{0}, failed{0};
    std::vector<std::vector<double>> latencies{size_t(clients)};
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            Client client(token);
            for (int i; (i = next++) < sessions;) {
                bool ok = false;
                for (int attempt = 0; attempt < 3 && !ok; ++attempt) {
                    const std::string& url = urls[size_t(c + attempt) % urls.size()];
                    auto t0 = std::chrono::steady_clock::now();
                    long status =
                        client.Send(url + cockpit::GamesApiReceiver::kSessionPath, &records[size_t(i)]);
                    latencies[size_t(c)].push_back(
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                            .count());
                    ok = status >= 200 && status < 300;
                    if (status >= 400 && status < 500) break;  // refused for good: retrying would not help
                }
                if (!ok) ++failed;
            }
        });
    for (std::thread& t : threads) t.join();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!StoredCounts(urls, token, after)) return 2;

    int64_t stored = 0;
    for (auto& [store, count] : after) stored += count - before[store];
    std::vector<double> all;
    for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    int64_t lost = std::max<int64_t>(0, sessions - stored),
            duplicated = std::max<int64_t>(0, stored - sessions);
    std::printf("sent %d stored %lld lost %lld duplicated %lld p50_ms %.2f p99_ms %.2f per_s %.0f\n",
                sessions, (long long)stored, (long long)lost, (long long)duplicated, Percentile(all, 0.5),
                Percentile(all, 0.99), double(sessions) / seconds);
    if (failed > 0)
        std::fprintf(stderr, "cockpit-games-api-load: %d sessions got no success answer\n", failed.load());
    curl_global_cleanup();
    return lost == 0 && duplicated == 0 ? 0 : 1;
}
