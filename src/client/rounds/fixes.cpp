/*
 * Carries out repairs on a round and words the result for the player. Both repair functions change
 * the caller's round in place and pass the simulation's imperative labels through `past`, so a new
 * verb in those labels needs an entry in its table. An empty result means there is nothing to
 * report.
 */
#include "client/rounds/fixes.hpp"

#include <array>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace client::ammo {

std::optional<std::pair<Path, std::string>> apply_issue_fix(sim::ShellDesign& round, const Issue& issue,
                                                            std::size_t fix) {
  const auto& fixes = issue.problem.fixes;
  if (fix >= fixes.size()) return std::nullopt;
  // Kept because the sentence below names the batch as it was before the fix changed the round.
  const sim::ShellDesign kept = round;
  if (!round.apply_fix(issue.problem.path, fixes[fix])) return std::nullopt;
  // The fix may have removed the batch the issue pointed at, so the path is cut back to what still
  // exists in the changed round.
  Path path = clamp_path(round, issue.path);
  std::string sentence = past(fixes[fix].describe());
  // One count in a carrier with one batch gets a plainer sentence: 20 to 12 of "pellet" reads
  // "Carries 12 instead of 20 pellets". The carrier is looked up by the problem's own path, as the
  // issue's path may go on into the batch.
  if (const auto* counts = std::get_if<sim::FixAction::SetCounts>(&fixes[fix].value);
      counts && counts->old.size() == 1 && counts->new_.size() == 1) {
    const sim::ShellDesign* carrier = shell_at(kept, issue.problem.path);
    const auto* body = carrier ? std::get_if<sim::Body::Carrier>(&carrier->body.value) : nullptr;
    if (body && body->batches.size() == 1) {
      const std::string& name = body->batches.front().shell.name;
      const std::string plural = name.ends_with('s') ? name : name + "s";
      sentence = fmt::format("Carries {} instead of {} {}", counts->new_.front(), counts->old.front(), plural);
    }
  }
  return std::pair{std::move(path), std::move(sentence)};
}

std::optional<std::string> fix_everything(sim::ShellDesign& round, std::span<const sim::Gun> guns) {
  const sim::FixReport report = round.fix_all_for(guns);
  if (report.changes.empty() && !report.replaced) return std::nullopt;
  std::vector<std::string> lines;
  lines.reserve(report.changes.size());
  for (const sim::FixChange& change : report.changes) lines.push_back(past(change.sentence));
  std::string text;
  if (lines.size() == 1) {
    text = lines.front();
  } else if (lines.size() >= 2 && lines.size() <= 3) {
    text = fmt::format("Fixed everything: {}", fmt::join(lines, "; "));
  } else if (lines.size() >= 4) {
    // Five changes read "in 5 steps", with three written out and "2 more".
    text = fmt::format("Fixed everything in {} steps: {}; and {} more", lines.size(),
                       fmt::join(lines.begin(), lines.begin() + 3, "; "), lines.size() - 3);
  }
  if (report.replaced)
    text = fmt::format("This shell could not be repaired and was replaced by a plain shot. {}", text);
  else if (report.made_solid)
    text += " (a carrier with impossible numbers was turned into a solid shot)";
  // A replaced round without listed changes leaves a space after its sentence, which is trimmed
  // here.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  std::size_t lead = 0;
  while (lead < text.size() && blank(text[lead])) ++lead;
  return text.substr(lead);
}

std::string past(std::string_view label) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> words{{
      {"Set", "Set"}, {"Add", "Added"}, {"Use", "Now uses"}, {"Make", "Made"}, {"Turn", "Turned"},
      {"Give", "Gave"}, {"Fill", "Filled"}, {"Take", "Took"}, {"Carry", "Carries"}, {"Throw", "Throws"},
      {"Reduce", "Reduced"}, {"Shrink", "Shrank"}, {"Remove", "Removed"}, {"Hollow", "Hollowed"},
  }};
  const std::size_t space = label.find(' ');
  std::string_view first = label.substr(0, space);
  const std::string_view rest = space == std::string_view::npos ? std::string_view() : label.substr(space + 1);
  // The loop goes on after a match, so no replacement may equal a verb further down the table. An
  // unlisted verb stays as it is.
  for (const auto& [verb, done] : words)
    if (first == verb) first = done;
  std::string out = fmt::format("{} {}", first, rest);
  while (!out.empty() && (out.back() == ' ' || out.back() == '\t' || out.back() == '\n')) out.pop_back();
  return out;
}

}  // namespace client::ammo
