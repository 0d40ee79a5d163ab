/*
 * Brings the stored record into a usable state at start-up and turns it back into text for saving.
 * Loading goes through settings_file::load, reports its note and then runs the repairs, so
 * defaults and values read from disk pass through the same correction. The player name is built
 * from environment variables.
 */
#include "client/settings/remembered.hpp"

#include <cstdio>
#include <cstdlib>

#include "client/settings/settings_file.hpp"
#include "sim/core/json.hpp"
#include "sim/core/utf8.hpp"

namespace client::remembered {

Retention ReplaySettings::effective() const {
  if (retention) return *retention;
  return keep > 0 ? Retention::newest(keep) : Retention::all();
}

namespace {

constexpr std::size_t name_chars = 24;

}  // namespace

std::string name_from(const char* username, const char* user) {
  std::string_view source;
  // Validity alone decides: a valid USERNAME made only of control characters yields "Player", and
  // USER is not tried.
  if (username && sim::utf8::valid(username)) source = username;
  else if (user && sim::utf8::valid(user)) source = user;
  std::string kept;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < source.size() && chars < name_chars;) {
    // Dereferenced without a check because source is either empty or valid UTF-8, and i advances
    // by whole code points.
    const auto [cp, length] = *sim::utf8::next_code_point(source, i);
    if (!sim::utf8::is_control(cp)) {
      kept.append(source.substr(i, length));
      // Only kept characters count towards the limit, so control characters use none of it.
      // Trimming comes after the cut, so leading blanks do use it up.
      ++chars;
    }
    i += length;
  }
  const std::string_view trimmed = sim::utf8::trim(kept);
  return trimmed.empty() ? std::string("Player") : std::string(trimmed);
}

std::string default_name() { return name_from(std::getenv("USERNAME"), std::getenv("USER")); }

void Remembered::correct() {
  using Job = sim::priorities::Job;
  // Older games wrote fire fighting first by default; that is not a choice.
  constexpr std::array<Job, 7> old_default{Job::FightFire, Job::Drive, Job::Gun, Job::Reload,
                                           Job::Repair,    Job::Heal,  Job::Mend};
  // Only an exact match of all seven positions is replaced; any other order stays as the player's
  // choice.
  if (crew_priorities.jobs == old_default) crew_priorities = sim::CrewPriorities{};
  if (sim::utf8::trim(address).empty()) address = std::string(default_address);
}

Remembered Remembered::load(const std::filesystem::path& path, bool keep_unreadable) {
  auto loaded = settings_file::load<Remembered>(path, keep_unreadable);
  if (loaded.note) std::fprintf(stderr, "note: %s\n", loaded.note->c_str());
  loaded.value.correct();
  return std::move(loaded.value);
}

std::string Remembered::text() const { return sim::json::to_string_pretty(*this, "  "); }

}  // namespace client::remembered

TAVROSEL_JSON_DEFINE(client::remembered::Remembered);
