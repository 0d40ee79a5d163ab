/*
 * Turns the request and the finished report into JSON text and back through `sim::json`, and words
 * the progress line, a subject's name and a level. The functions keep no state, so the two ends of
 * the pipe can use them independently.
 */
#include "client/bench/protocol.hpp"

#include <fmt/format.h>

#include "client/bench/messages.hpp"
#include "sim/core/json.hpp"
#include "sim/core/format.hpp"

namespace client::bench {

std::string to_json(const Request& request) { return sim::json::to_string(request); }

sim::Result<Request> request_from_json(std::string_view text) { return sim::json::from_str<Request>(text); }

std::string to_json(const Finished& finished) { return sim::json::to_string(finished); }

sim::Result<Finished> finished_from_json(std::string_view text) { return sim::json::from_str<Finished>(text); }

// The label comes last because the reader splits at the first space after the number, so a label
// may itself hold spaces: 0.5 and "side armour" give "progress 0.5000 side armour".
std::string progress_line(double fraction, std::string_view label) {
  return fmt::format("progress {} {}", sim::fixed(fraction, 4), label);
}

std::string subject_name(const Subject& subject) {
  if (const auto* tank = std::get_if<Subject::Tank>(&subject.value)) return tank->design.name;
  return std::get<Subject::Munition>(subject.value).fired.first.name;
}

std::string_view level_word(Level level) {
  switch (level) {
    case Level::Quick: return "quick";
    case Level::Full: return "full";
    case Level::Thorough: return "thorough";
  }
  // Reached only by a value that is none of the three levels.
  return "quick";
}

}  // namespace client::bench

TAVROSEL_JSON_DEFINE(client::bench::Subject);
TAVROSEL_JSON_DEFINE(client::bench::Outcome);
TAVROSEL_JSON_DEFINE(client::bench::Request);
TAVROSEL_JSON_DEFINE(client::bench::Finished);
