// The studio's view: /stats over sessions that arrived on several days, the dashboard's token, and the page
// itself in headless Chromium, whose plots must show the numbers /stats gives.
#include <map>
#include <regex>

#include "harness.h"

namespace {

using namespace apitest;

// Checks the studio's figures from end to end. Week starts a receiver inside the test process,
// posts five sessions under a clock the test moves by hand, and leaves the server up at its base
// address for queries. One test compares the JSON of /stats with figures worked out beforehand, in
// both stores; one tries right and wrong tokens and methods; the last renders the page and
// compares its bars with what /stats answers. The expected figures follow from the visits listed
// in Week, so a change there must be carried into them.
constexpr int64_t kDay0 = 1798761600;  // 2027-01-01 00:00 UTC
constexpr int64_t kDay = 86400;

json Game(int level, const char* status, int playtime) {
    return {{"level", level}, {"score", 0.0}, {"status", status}, {"playtime", playtime}};
}

// Players A, B and C over a week: A on days 0 and 1, B on days 0 and 7, C on day 7.
struct Week {
    cockpit::GamesApiReceiver rx;
    TempDir dir;
    // Atomic because the test thread moves it while the receiver, serving on another thread, reads
    // it through the clock.
    std::atomic<int64_t> now{kDay0};
    std::string base;

    // An empty db means a SQLite file in this fixture's own folder; an empty token leaves /stats
    // open to requests without credentials.
    explicit Week(const std::string& token = "", std::string db = "") {
        // Clock and token are set before Start, so they are in place for the first request. The
        // lambda holds this, so a Week has to stay where it was built.
        rx.SetClock([this] { return now.load(); });
        rx.SetDashboardToken(token);
        // Port 0 lets the system pick a free port, and Start returns the one it got.
        int port = rx.Start("127.0.0.1", 0, db.empty() ? (dir.path / "api.db").string() : db);
        EXPECT_GT(port, 0) << rx.error();
        base = "http://127.0.0.1:" + std::to_string(port);
        struct Visit {
            int day;
            const char* player;
            json games;
            int interstitial, rewarded, banner;
        };
        for (const Visit& v : {
                 Visit{0, "A", json::array({Game(1, "WIN", 10000), Game(2, "LOSE", 30000)}), 1, 0, 2},
                 Visit{0, "B", json::array({Game(1, "LOSE", 20000)}), 0, 1, 0},
                 Visit{1, "A", json::array({Game(2, "WIN", 40000), Game(3, "START", 0)}), 0, 0, 0},
                 Visit{7, "B", json::array(), 2, 0, 0},
                 Visit{7, "C", json::array({Game(1, "WIN", 60000)}), 0, 0, 0},
             }) {
            // The day of a session is the day it arrives, so the clock moves before each post. One
            // hour past midnight keeps it well inside the UTC day: day 7 gives 1798761600 + 604800
            // + 3600.
            now = kDay0 + v.day * kDay + 3600;
            json record = json::parse(Session(v.player));
            // A copy, not a reference: the array it comes from is replaced below, and the copy
            // serves as the pattern for all three kinds of ad.
            json ad = record["session"]["ads_interstitial"][0];
            json& s = record["session"];
            s["games"] = v.games;
            // A vector of n copies becomes a JSON array of n ads; a count of 0 gives an empty
            // array rather than null.
            s["ads_interstitial"] = json(std::vector<json>(size_t(v.interstitial), ad));
            s["ads_rewarded"] = json(std::vector<json>(size_t(v.rewarded), ad));
            s["ads_banner"] = json(std::vector<json>(size_t(v.banner), ad));
            EXPECT_EQ(PostSession(base, record.dump()).status, 200);
        }
    }
};

// Both stores must give the same figures. The funnel counts players, not games: A plays level 2
// twice, losing and then winning, which makes reached 1, won 1 and lost 1, with a median of (30000
// + 40000) / 2 = 35000. Level 1 has finished games of 10000, 20000 and 60000, so its median is
// 20000.
TEST(DashboardStats, DaysRetentionFunnelPlayTimeAndAdsInEitherStore) {
    for (const char* store : {"sqlite", "postgresql"}) {
        SCOPED_TRACE(store);
        std::string db = store == std::string("sqlite") ? "" : FreshDatabase("week");
        // FreshDatabase returns an empty string when it fails, and Week takes an empty string for
        // SQLite. Without this stop, the PostgreSQL round would quietly test SQLite a second time.
        if (store != std::string("sqlite")) {
            ASSERT_FALSE(db.empty());
        }
        Week week("", db);
        json stats = json::parse(Http(week.base + "/stats").body);
        EXPECT_EQ(stats["sessions"], 5);
        EXPECT_EQ(stats["players"], 3);
        // Days without a session have no row. B and C both play on the last day, but only C is new
        // then, so that day has two players here and a cohort of one below.
        EXPECT_EQ(stats["days"], json::parse(R"([{"day":"2027-01-01","players":2,"sessions":2},
        {"day":"2027-01-02","players":1,"sessions":1},{"day":"2027-01-08","players":2,"sessions":2}])"));
        // Day 0's two players: A came back the next day, B a week later. C's day 1 has not come yet.
        EXPECT_EQ(stats["retention"],
                  json::parse(R"({"cohorts":[{"d1":1,"d7":1,"day":"2027-01-01","players":2},
        {"d1":null,"d7":null,"day":"2027-01-08","players":1}],
        "d1":{"players":2,"rate":0.5,"returned":1},"d7":{"players":2,"rate":0.5,"returned":1}})"));
        // A game still running counts as reached; medians are of finished games (an even count: the mean of
        // two).
        EXPECT_EQ(stats["levels"],
                  json::parse(R"([{"level":1,"lost":1,"median_playtime_ms":20000,"reached":3,"won":2},
        {"level":2,"lost":1,"median_playtime_ms":35000,"reached":1,"won":1},
        {"level":3,"lost":0,"median_playtime_ms":null,"reached":1,"won":0}])"));
        // Ads are summed over all sessions of a day, and a day that had sessions but no ads keeps
        // its row with zeros.
        EXPECT_EQ(stats["ads"], json::parse(R"([{"banner":2,"day":"2027-01-01","interstitial":1,"rewarded":1},
        {"banner":0,"day":"2027-01-02","interstitial":0,"rewarded":0},
        {"banner":0,"day":"2027-01-08","interstitial":2,"rewarded":0}])"));
    }
}

TEST(DashboardStats, TheTokenGuardsTheFiguresAndPostingAnswersNoneOfThem) {
    // The fixture's own posts carry no token and must still be answered 200: the token guards
    // reading, not posting.
    Week week("s3cret-token");
    struct Case {
        const char* what;
        std::string path, method;
        std::vector<std::string> headers;
        long status;
    };
    // The wrong tokens are near misses: one of the same length with another last letter, one with
    // a character added, one cut short. A comparison by length or by prefix alone would let one of
    // them in. The POST to /stats carries the right token, so its 405 is about the method.
    for (const Case& c : {
             Case{"no token", "/stats", "GET", {}, 401},
             Case{"a wrong bearer", "/stats", "GET", {"Authorization: Bearer s3cret-tokem"}, 401},
             Case{"a longer one", "/stats", "GET", {"Authorization: Bearer s3cret-token2"}, 401},
             Case{"the bearer", "/stats", "GET", {"Authorization: Bearer s3cret-token"}, 200},
             Case{"the cookie", "/dashboard", "GET", {"Cookie: cockpit_dashboard=s3cret-token"}, 200},
             Case{"a wrong cookie", "/dashboard", "GET", {"Cookie: cockpit_dashboard=nope"}, 401},
             Case{"the token in the form", "/dashboard?token=s3cret-token", "GET", {}, 303},
             Case{"a wrong one in the form", "/dashboard?token=s3cret", "GET", {}, 401},
             Case{"stats by POST", "/stats", "POST", {"Authorization: Bearer s3cret-token"}, 405},
             Case{"the session endpoint by GET", "/v6/analytics/session", "GET", {}, 405},
         }) {
        // Http does not follow redirects, so the 303 itself is seen here with its headers. With a
        // null body, the POST case goes out without one.
        Answer a = Http(week.base + c.path, nullptr, c.headers, 10000, c.method);
        EXPECT_EQ(a.status, c.status) << c.what;
        // Holds for the 303 and 405 answers as well as for the 401s.
        if (c.status != 200) {
            EXPECT_EQ(a.body.find("\"sessions\""), std::string::npos) << c.what;
        }
        if (c.status == 303) {
            EXPECT_NE(a.headers.find("Set-Cookie: cockpit_dashboard=s3cret-token; Path=/; HttpOnly"),
                      std::string::npos)
                << a.headers;
        }
    }
    Answer post = PostSession(week.base, Session("D"));
    EXPECT_EQ(post.status, 200);
    EXPECT_EQ(json::parse(post.body).size(), 2u) << "a post's answer is its key and whether it was stored";
}

// The DOM after the page's script ran, in headless Chromium at the given window size.
std::string RenderedPage(const std::string& url, int width, int height, const fs::path& dir) {
    // The first entry is an absolute path because Process does not search PATH. The profile lies
    // in the test's folder, so runs share no browser state.
    std::vector<std::string> args = {"/usr/bin/chromium",
                                     "--headless",
                                     "--disable-gpu",
                                     "--user-data-dir=" + (dir / "chromium").string(),
                                     "--window-size=" + std::to_string(width) + "," + std::to_string(height),
                                     "--dump-dom",
                                     url};
    if (geteuid() == 0) args.insert(args.begin() + 2, "--no-sandbox");  // Chromium's sandbox refuses root
    Process browser(args, dir, "chromium");
    // Wait returns -1 if the browser is still running after 120 seconds, which fails here too.
    EXPECT_EQ(browser.Wait(120), 0) << ReadFile(browser.err);
    return ReadFile(browser.out);
}

// The space before the name keeps a search for height from matching inside a longer name such as
// data-height. A missing attribute gives an empty string, on which a later std::stod throws.
std::string Attr(const std::string& tag, const std::string& name) {
    std::smatch m;
    return std::regex_search(tag, m, std::regex(" " + name + "=\"([^\"]*)\"")) ? m[1].str() : "";
}

TEST(DashboardPage, EveryPlotShowsTheNumbersOfStatsWideAndNarrow) {
    Week week;
    json stats = json::parse(Http(week.base + "/stats").body);
    // plot|series|category -> (value, label), from /stats.
    std::map<std::string, std::pair<double, std::string>> expected;
    // Null means there is nothing to draw, so no bar is expected; a zero is a value and does get
    // one.
    auto add = [&](const std::string& plot, const std::string& series, const std::string& cat, const json& v,
                   const std::string& label) {
        if (!v.is_null()) expected[plot + "|" + series + "|" + cat] = {v.get<double>(), label};
    };
    auto count = [](const json& v) { return std::to_string(v.get<int64_t>()); };
    for (const json& d : stats["days"]) {
        add("days", "sessions", d["day"], d["sessions"], count(d["sessions"]));
        add("days", "players", d["day"], d["players"], count(d["players"]));
    }
    for (const json& c : stats["retention"]["cohorts"])
        for (const char* n : {"d1", "d7"})
            if (!c[n].is_null()) {
                // The cohort holds a count of returned players while the page draws a share: 1 of
                // 2 gives the value 0.5 and the label "50 %".
                double rate = c[n].get<double>() / c["players"].get<double>();
                add("retention", n == std::string("d1") ? "day 1" : "day 7", c["day"], rate,
                    std::to_string(int(std::lround(rate * 100))) + " %");
            }
    for (const json& l : stats["levels"]) {
        std::string level = std::to_string(l["level"].get<int>());
        for (const char* n : {"reached", "won", "lost"}) add("funnel", n, level, l[n], count(l[n]));
        if (!l["median_playtime_ms"].is_null()) {
            char secs[32];
            // Only the label is in seconds; the bar's value stays in milliseconds, so 35000 is
            // labelled "35.0 s".
            std::snprintf(secs, sizeof secs, "%.1f s", l["median_playtime_ms"].get<double>() / 1000);
            add("playtime", "median play time", level, l["median_playtime_ms"], secs);
        }
    }
    for (const json& a : stats["ads"])
        for (const char* n : {"interstitial", "rewarded", "banner"})
            add("ads", n, a["day"], a[n], count(a[n]));
    // Three days by two series, two retention bars, three levels by three series, two medians, and
    // three days by three kinds of ad. Without this count, an empty /stats and an empty page would
    // agree.
    ASSERT_EQ(expected.size(), 6u + 2u + 9u + 2u + 9u);

    // A laptop, and the narrowest page headless Chromium lays out for --dump-dom (500 px; a 390 px phone is
    // looked at in screenshots, where the page redraws to the width it gets).
    for (auto [width, height] : {std::pair{1280, 800}, std::pair{500, 844}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        TempDir dir;
        std::string dom = RenderedPage(week.base + "/dashboard", width, height, dir.path);
        // Searched in the DOM after the script ran, so anything the script added is covered too.
        for (const char* outside : {" src=", "href=\"http", "@import", "url("})
            EXPECT_EQ(dom.find(outside), std::string::npos)
                << "the page loads nothing from outside: " << outside;
        std::map<std::string, std::pair<double, std::string>> drawn;
        std::map<std::string, double> scale;  // per plot: pixels per unit, the same for every bar
        std::regex section(R"re(<section class="plot" id="plot-(\w+)")re");
        auto sections = std::sregex_iterator(dom.begin(), dom.end(), section);
        for (auto it = sections; it != std::sregex_iterator(); ++it) {
            std::string plot = (*it)[1];
            // The match position counts from the start of the whole DOM, so it serves as an index
            // into it. The cut ends at the next closing tag, which relies on sections not being
            // nested.
            size_t from = size_t(it->position()), to = dom.find("</section>", from);
            std::string part = dom.substr(from, to - from);
            std::smatch box;
            ASSERT_TRUE(std::regex_search(part, box, std::regex(R"re(viewBox="0 0 ([\d.]+) )re"))) << plot;
            EXPECT_LE(std::stod(box[1]), width) << plot << " fits the window";
            std::regex bar(R"re(<rect [^>]*class="bar"[^>]*>)re");
            for (auto b = std::sregex_iterator(part.begin(), part.end(), bar); b != std::sregex_iterator();
                 ++b) {
                std::string tag = b->str(), series = Attr(tag, "data-series"),
                            cat = Attr(tag, "data-category");
                double value = std::stod(Attr(tag, "data-value")), h = std::stod(Attr(tag, "height"));
                std::smatch label;
                // Series and category go into the pattern unescaped, which works as long as they
                // hold only letters, digits, spaces and hyphens. The attributes must come in
                // exactly this order.
                std::regex text("<text [^>]*class=\"value\" data-series=\"" + series + "\" data-category=\"" +
                                cat + "\"[^>]*>([^<]*)</text>");
                EXPECT_TRUE(std::regex_search(part, label, text)) << plot << " " << series << " " << cat;
                // With no label found, the match is empty and an empty text is stored, so the
                // final comparison fails as well.
                drawn[plot + "|" + series + "|" + cat] = {value, label.size() > 1 ? label[1].str() : ""};
                // A zero bar has no ratio to check. The first bar above zero sets the plot's scale
                // and the others must agree to one part in a million: if 2 is drawn 100 high, 1
                // must be 50 high.
                if (value > 0) {
                    if (!scale.count(plot)) scale[plot] = h / value;
                    EXPECT_NEAR(h / value, scale[plot], 1e-6 * scale[plot])
                        << plot << " " << series << " " << cat;
                }
            }
        }
        // Comparing whole maps catches a missing bar and an extra one as well as a wrong value or
        // label.
        EXPECT_EQ(drawn, expected);
    }
}

}  // namespace
