#pragma once
// Private to platform/net: what the main thread knows of each request, whichever client carries it
// (libcurl's in http.cpp, the browser's fetch in http_web.cpp). A client fills an entry's answer in its
// Poll; the calls that only read the book (IsDone, Take, inFlight, PollFrame) are shared, in http.cpp.
#include <cstdint>
#include <map>
#include <string>

#include "platform/net/http.h"

namespace platform {

struct HttpBook {
    struct Entry {
        bool done = false;  // its answer is in, from the Poll that took it
        HttpResponse response;
        std::string host;  // for the log: never the path or the query, which may hold identifiers
    };
    std::map<Http::Id, Entry> entries;
    Http::Id next = 1;
    uint64_t polledFrame = ~uint64_t(0);
    bool sent = false;  // a request was handed over since the last poll

    static HttpBook& Get();
};

}  // namespace platform
