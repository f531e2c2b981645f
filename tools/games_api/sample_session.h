#pragma once
// A session record as the game writes it (its own analytics records and JSON writer), with a new session key:
// one to three games from a random level on, an interstitial shown and paid after each. For load runs and
// tests of the receiver.
#include <random>
#include <string>

namespace cockpit {

std::string SampleSession(std::mt19937& rng, const std::string& deviceKey);

}  // namespace cockpit
