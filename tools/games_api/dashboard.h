#pragma once
// The studio's page: one self-contained HTML document (its own script and styles, no outside scripts or
// fonts) that draws the figures of GET /stats as SVG bar charts, sized for a laptop or a phone.
#include <string>

#include <nlohmann/json.hpp>

namespace cockpit {

// Sent with the page: it may run only its own inline script and styles, and reach nothing outside.
inline constexpr const char* kDashboardPolicy =
    "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; base-uri 'none'; "
    "form-action 'self'; frame-ancestors 'none'";

// The page with `stats` (ComputeStats) inside it.
std::string DashboardPage(const nlohmann::json& stats);
// The form that asks for the dashboard's token; `wrong` after a refused one.
std::string LoginPage(bool wrong);

}  // namespace cockpit
