#include "sim/career/career.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "sim/career/missions.hpp"
#include "sim/career/research.hpp"
#include "sim/core/format.hpp"
#include "sim/core/json.hpp"
#include "sim/core/utf8.hpp"

namespace sim {

namespace {

constexpr std::uint32_t u32_max = std::numeric_limits<std::uint32_t>::max();

// Counters of a career stop at the top of their range rather than wrap
// round to nothing; a career file can hold any value.
std::uint32_t add_saturating(std::uint32_t a, std::uint32_t b) { return b > u32_max - a ? u32_max : a + b; }

// Characters a career name may not hold anywhere, since the name becomes
// the name of its file.
constexpr std::string_view forbidden = "/\\:*?\"<>|";

// A whole number of RP from a figure already rounded: limited to the u32
// range and cut.
std::uint32_t whole_rp(double x) {
  if (!(x > 0.0)) return 0;
  if (x >= 4294967295.0) return u32_max;
  return static_cast<std::uint32_t>(x);
}

std::string joined_titles(const std::vector<const research::Node*>& nodes) {
  std::string out;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (i > 0) out += " and ";
    out += nodes[i]->title;
  }
  return out;
}

}  // namespace

// ---- Creating and naming -----------------------------------------------------

Result<std::string> Career::checked_name(std::string_view raw) {
  const std::string_view name = utf8::trim(raw);
  if (name.empty()) return std::unexpected("give the career a name");
  if (utf8::count(name) > max_name) return std::unexpected(fmt::format("at most {} characters", max_name));
  bool refused = name.front() == '.';
  for (std::size_t i = 0; i < name.size() && !refused;) {
    const auto cp = utf8::next_code_point(name, i);
    // Bytes that are not UTF-8 make no file name either.
    refused = !cp || utf8::is_control(cp->first) || (cp->first < 128 && forbidden.find(char(cp->first)) != std::string_view::npos);
    i += cp ? cp->second : 1;
  }
  if (refused)
    return std::unexpected("letters, digits, spaces and simple punctuation only (no / \\ : * ? \" < > |)");
  return std::string(name);
}

Result<Career> Career::make(std::string_view name) {
  auto checked = checked_name(name);
  if (!checked) return std::unexpected(std::move(checked.error()));
  Career c;
  c.name = std::move(*checked);
  return c;
}

// ---- Research ---------------------------------------------------------------

Result<void> Career::can_buy(std::string_view key) const {
  const research::Node* node = research::find(key);
  if (!node) return std::unexpected(fmt::format("there is no research '{}'", key));
  auto has = [&](std::string_view k) { return std::find(bought.begin(), bought.end(), k) != bought.end(); };
  if (has(node->key)) return std::unexpected(fmt::format("{} is already researched", node->title));
  if (!research::is_current(*node)) return std::unexpected(fmt::format("{} is coming later", node->title));
  std::vector<const research::Node*> missing;
  for (const std::string_view need : node->needs) {
    const research::Node* prerequisite = research::find(need);
    if (prerequisite && !has(need)) missing.push_back(prerequisite);
  }
  if (!missing.empty()) return std::unexpected(fmt::format("{} needs {} first", node->title, joined_titles(missing)));
  if (points < node->cost)
    return std::unexpected(fmt::format("{} costs {} RP; this career has {}", node->title, node->cost, points));
  return {};
}

Result<void> Career::buy(std::string_view key) {
  if (auto ok = can_buy(key); !ok) return ok;
  points -= research::find(key)->cost;
  bought.emplace_back(key);
  return {};
}

// ---- Missions ---------------------------------------------------------------

Payout Career::finish(const Mission& mission, bool won, bool no_loss, bool knocked_out) {
  const double reward = mission.reward;
  auto record = std::find_if(missions.begin(), missions.end(), [&](const MissionRecord& r) { return r.id == mission.id; });
  const bool won_before = record != missions.end() && record->wins > 0;

  Payout out;
  if (won) {
    const double pay = won_before ? std::round(reward * 0.2) : reward;
    if (won_before) out.lines.push_back(fmt::format("won again (a fifth): {}", fixed(pay, 0)));
    else out.lines.push_back(fmt::format("first win: {}", fixed(pay, 0)));
    double bonus = 0.0;
    if (no_loss) {
      bonus = std::round(pay * 0.25);
      out.lines.push_back(fmt::format("no vehicle lost: +{}", fixed(bonus, 0)));
    }
    out.points = whole_rp(pay + bonus);
    out.first_win = !won_before;
  } else if (knocked_out) {
    const double pay = std::round(reward * 0.1);
    out.lines.push_back(fmt::format("lost, but knocked out an enemy: {}", fixed(pay, 0)));
    out.points = whole_rp(pay);
  } else {
    // Said as the line of a loss with a kill is, so that it stands beside
    // "Your vehicle was lost" without reading as if nothing had been lost.
    out.lines.push_back("lost, no enemy knocked out: 0");
  }

  if (record == missions.end()) {
    missions.push_back(MissionRecord{mission.id, 0, 0, false, 0});
    record = missions.end() - 1;
  }
  if (won) {
    record->wins = add_saturating(record->wins, 1);
    if (no_loss) record->flawless = true;
  } else {
    record->losses = add_saturating(record->losses, 1);
  }
  record->points = add_saturating(record->points, out.points);
  points = add_saturating(points, out.points);
  earned = add_saturating(earned, out.points);
  return out;
}

std::vector<Mission> Career::available() const {
  std::vector<Mission> out;
  for (Mission& m : career::missions::list_for(missions)) {
    const bool open = std::all_of(m.requires_.begin(), m.requires_.end(), [&](const std::string& id) {
      return std::any_of(missions.begin(), missions.end(),
                         [&](const MissionRecord& r) { return r.id == id && r.wins > 0; });
    });
    if (open) out.push_back(std::move(m));
  }
  return out;
}

// ---- The career file ----------------------------------------------------------

std::string Career::to_json() const { return json::to_string_pretty(*this, "  "); }

Result<Career> Career::from_json(std::string_view text) {
  auto unreadable = [](std::string_view why) { return fmt::format("the career file could not be read: {}", why); };
  auto tree = json::from_str<json::Value>(text);
  if (!tree) return std::unexpected(unreadable(tree.error()));
  // A career file is an object. Read by position, an array would pass the
  // format check below unlooked at and read as format 1 whatever it holds.
  if (tree->as_array())
    return std::unexpected(unreadable(
        json::invalid_type(json::Unexpected::kind_only(json::Unexpected::Kind::Seq), "struct Career").text()));
  // A newer game may have changed what any key means: its format number is
  // looked at before anything else is read.
  if (const json::Value* version = tree->get("version")) {
    const json::Number* n = version->as_number();
    if (n && n->kind == json::Number::Kind::Unsigned && n->u > format)
      return std::unexpected(fmt::format(
          "this career was saved by a newer version of the game (career format {}; this game reads up to {})", n->u,
          format));
  }
  auto career = json::from_value<Career>(*tree);
  if (!career) return std::unexpected(unreadable(career.error()));
  career->version = format;
  auto& keys = career->bought;
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return career;
}

// ---- The card a game shows the server -----------------------------------------

CareerCard CareerCard::of(const Career& career) { return {career.name, career.bought}; }

Result<void> CareerCard::check() const {
  const auto nodes = research::table();
  std::vector<bool> seen(nodes.size());
  auto index_of = [&](std::string_view key) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].key == key) return i;
    return std::nullopt;
  };
  for (const std::string& key : bought) {
    const auto i = index_of(key);
    if (!i || !research::is_current(nodes[*i]))
      return std::unexpected(
          fmt::format("the career '{}' claims research '{}' that this game does not know", shown_name(),
                      utf8::shown(key, 64)));
    for (const std::string_view need : nodes[*i].needs) {
      const auto n = index_of(need);
      if (n && !seen[*n])
        return std::unexpected(fmt::format("the career '{}' claims {} without {}", shown_name(), nodes[*i].title,
                                           nodes[*n].title));
    }
    seen[*i] = true;
  }
  return {};
}

std::string CareerCard::shown_name() const { return utf8::shown(name, Career::max_name); }

}  // namespace sim

TAVROSEL_JSON_DEFINE(sim::MissionRecord);
TAVROSEL_JSON_DEFINE(sim::Career);
TAVROSEL_JSON_DEFINE(sim::CareerCard);
