#include "net/protocol/results.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "sim/core/json.hpp"

namespace net {

namespace {

// The texts are the game's own English sentences and the players' names:
// folding the ASCII letters is what tells "Every" from "every".
char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool says_reason(std::string_view summary, std::string_view reason) {
  if (reason.empty()) return true;
  return std::search(summary.begin(), summary.end(), reason.begin(), reason.end(),
                     [](char a, char b) { return folded(a) == folded(b); }) != summary.end();
}

std::string summary_with_reason(std::string_view summary, std::string_view reason) {
  if (says_reason(summary, reason)) return std::string(summary);
  if (summary.empty()) return std::string(reason);
  return fmt::format("{} ({})", summary, reason);
}

}  // namespace net


TAVROSEL_JSON_DEFINE(net::BossScore);
TAVROSEL_JSON_DEFINE(net::ScoreRow);
TAVROSEL_JSON_DEFINE(net::Scoreboard);
TAVROSEL_JSON_DEFINE(net::Results);
