#include "client/editor/journal.hpp"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <tuple>
#include <utility>

#include <fmt/format.h>

#include "sim/core/angles.hpp"
#include "sim/core/describe.hpp"
#include "sim/core/format.hpp"
#include "sim/design/design.hpp"
#include "sim/fittings/door.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/fittings/medbay.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/station.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/fittings/wheel.hpp"
#include "sim/shell/shell_model.hpp"

namespace client::journal {

namespace {

using sim::json::Value;

// The last max_lines notes in a ring, note n (from 0) in slot n % max_lines:
// a note replaces the oldest line in its slot, so a full journal takes and
// gives back one line's memory a note (a deque took and gave back a block
// every sixteen, in different notes, which libFuzzer counts as a possible
// leak of the input that took it).
struct Journal {
  std::mutex mutex;
  std::vector<std::string> lines = std::vector<std::string>(max_lines);
  std::uint64_t count = 0;
};

Journal& journal() {
  static Journal j;
  return j;
}

std::int64_t now_unix_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The first `limit` characters (code points) of a UTF-8 text, and whether
// anything was cut.
bool cut_chars(std::string_view text, std::size_t limit, std::string& out) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) != 0x80) {
      if (chars == limit) {
        out.assign(text.substr(0, i));
        return true;
      }
      ++chars;
    }
  }
  out.assign(text);
  return false;
}

// An object of exactly the keys "x" and "y", both numbers.
bool is_point(const Value& v) {
  const auto* o = v.as_object();
  if (o == nullptr || o->size() != 2) return false;
  const Value* x = v.get("x");
  const Value* y = v.get("y");
  return x != nullptr && y != nullptr && x->as_number() != nullptr && y->as_number() != nullptr;
}

double number_of(const Value& v) { return v.as_number()->as_double(); }

// As the designer's fields show them: lengths and most figures to three
// decimals, angles to two.
std::string number_words(double x) { return sim::up_to(x, 3); }
std::string degree_words(double degrees) { return sim::up_to(degrees, 2) + "°"; }

// "racks" -> "rack", "patches" -> "patch", "glasses" -> "glass".
std::string singular(std::string word) {
  auto ends = [&](std::string_view tail) { return word.size() >= tail.size() && word.ends_with(tail); };
  if (ends("sses") || ends("ches")) word.resize(word.size() - 2);
  else if (ends("s")) word.pop_back();
  return word;
}

// A list's key said of more than one: "load" -> "loads"; a key already
// plural ("racks", "items") as it stands.
std::string plural(std::string word) {
  if (word.empty() || word.ends_with('s')) return word;
  if (word.ends_with("ch") || word.ends_with("sh") || word.ends_with('x')) return word + "es";
  return word + "s";
}

std::string spaced(std::string_view segment) {
  std::string s(segment);
  for (char& c : s)
    if (c == '_') c = ' ';
  return s;
}

// The position N of a segment "#N" or "#N:name" (a leading "+" allowed), if
// it is one; `name` gets the name, empty without one.
std::optional<std::uint64_t> list_position(std::string_view segment, std::string_view* name = nullptr) {
  if (segment.size() < 2 || segment[0] != '#') return std::nullopt;
  std::string_view digits = segment.substr(1);
  const std::size_t colon = digits.find(':');
  if (colon != std::string_view::npos) {
    if (name != nullptr) *name = digits.substr(colon + 1);
    digits = digits.substr(0, colon);
  }
  if (digits[0] == '+') digits.remove_prefix(1);
  if (digits.empty()) {
    if (name != nullptr) *name = {};
    return std::nullopt;
  }
  std::uint64_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') {
      if (name != nullptr) *name = {};
      return std::nullopt;
    }
    const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
    if (n > (UINT64_MAX - d) / 10) {
      if (name != nullptr) *name = {};
      return std::nullopt;
    }
    n = n * 10 + d;
  }
  return n;
}

// "mount N+1" for a whole non-negative number N, nothing otherwise (null:
// the part sits in the hull).
std::optional<std::string> mount_name(const Value* v) {
  const auto* n = v == nullptr ? nullptr : v->as_number();
  if (n == nullptr || n->kind != sim::json::Number::Kind::Unsigned) return std::nullopt;
  return "mount " + (n->u == UINT64_MAX ? std::string("18446744073709551616") : std::to_string(n->u + 1));
}

}  // namespace

std::string line(std::uint64_t number, std::int64_t unix_ms, std::string_view text) {
  const std::int64_t ms = unix_ms < 0 ? 0 : unix_ms;
  const std::int64_t day_ms = ms % 86'400'000;
  const std::int64_t h = day_ms / 3'600'000, m = day_ms / 60'000 % 60, s = day_ms / 1000 % 60, milli = day_ms % 1000;
  return fmt::format("{:>6}  {:02}:{:02}:{:02}.{:03}  {}", number, h, m, s, milli, text);
}

void note(std::string_view text) {
  Journal& j = journal();
  std::lock_guard lock(j.mutex);
  j.lines[j.count % max_lines] = line(j.count + 1, now_unix_ms(), text);
  ++j.count;
}

std::uint64_t position() {
  Journal& j = journal();
  std::lock_guard lock(j.mutex);
  return j.count;
}

std::string text() {
  Journal& j = journal();
  std::unique_lock lock(j.mutex, std::try_to_lock);
  if (!lock.owns_lock()) return "(the journal was busy)\n";
  std::string out;
  for (std::uint64_t n = j.count - std::min<std::uint64_t>(j.count, max_lines); n < j.count; ++n) {
    out += j.lines[n % max_lines];
    out += '\n';
  }
  return out;
}

void Diff::push(std::string l) {
  if (lines.size() >= max_diff_lines) {
    ++more;
    return;
  }
  lines.push_back(std::move(l));
}

std::string path_words(const Path& path) {
  if (path.empty()) return "the design";
  std::vector<std::string> words;
  for (const std::string& segment : path) {
    std::string_view name;
    if (const auto n = list_position(segment, &name)) {
      std::string said;
      if (!name.empty()) {
        const bool more = cut_chars(name, 40, said);
        said = "'" + said + (more ? "…" : "") + "'";
      } else {
        said = *n == UINT64_MAX ? "18446744073709551616" : std::to_string(*n + 1);
      }
      if (words.empty()) words.push_back("item " + said);
      else words.back() = singular(words.back()) + " " + said;
    } else {
      words.push_back(spaced(segment));
    }
  }
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += " / ";
    out += words[i];
  }
  return out;
}

std::string value_words(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null:
      return "none";
    case Value::Kind::Bool:
      return *v.as_bool() ? "on" : "off";
    case Value::Kind::Number:
      return number_words(number_of(v));
    case Value::Kind::String: {
      std::string cut;
      const bool more = cut_chars(*v.as_string(), 40, cut);
      return "'" + cut + (more ? "…" : "") + "'";
    }
    case Value::Kind::Array: {
      const std::size_t n = v.as_array()->size();
      return fmt::format("{} item{}", n, n == 1 ? "" : "s");
    }
    case Value::Kind::Object: {
      if (is_point(v))
        return "(" + sim::fixed(number_of(*v.get("x")), 2) + ", " + sim::fixed(number_of(*v.get("y")), 2) + ")";
      std::string cut;
      const bool more = cut_chars(sim::json::to_string(v), 60, cut);
      return cut + (more ? "…" : "");
    }
  }
  return "none";
}

std::string value_words(const Path& path, const Value& v) {
  if (v.as_number() == nullptr || path.empty()) return value_words(v);
  const std::string_view key = path.back();
  if (key.ends_with("_deg")) return degree_words(number_of(v));
  // The list a member's part sits in: "arms" for {"arms", "#0", "facing"}.
  std::string_view list;
  if (path.size() >= 3 && list_position(path[path.size() - 2])) list = path[path.size() - 3];
  const bool radians = key == "angle" || key.ends_with("_angle") || (list == "wheels" && key == "lock") ||
                       (list == "arms" && (key == "facing" || key == "arc")) ||
                       (list == "arcs" && (key == "start" || key == "sweep"));
  if (radians) return degree_words(number_of(v) * sim::degrees_per_radian);
  return value_words(v);
}

void carried_by(const Path& path, const Value* old_mount, const Value* new_mount, Diff& out) {
  const Path place_path(path.begin(), path.empty() ? path.end() : path.end() - 1);
  const std::string place = path_words(place_path);
  const auto was = mount_name(old_mount);
  const auto now = mount_name(new_mount);
  if (was && now) out.push(place + " / carried by " + *now + " instead of " + *was);
  else if (now) out.push(place + " / now carried by " + *now);
  else if (was) out.push(place + " / no longer carried by " + *was + ", now in the hull");
}

namespace {

// "#N", or "#N:name" when the item keeps one non-empty name through the
// change: a player knows a part by the name the windows show, and a
// renamed part is said by its number (the line says the rename).
std::string item_segment(std::size_t i, const Value& old_item, const Value& new_item) {
  std::string segment = "#" + std::to_string(i);
  const Value* was = old_item.as_object() != nullptr ? old_item.get("name") : nullptr;
  const Value* is = new_item.as_object() != nullptr ? new_item.get("name") : nullptr;
  if (was == nullptr || is == nullptr || !(*was == *is)) return segment;
  const auto name = was->as_string();
  if (!name || name->empty()) return segment;
  return segment + ":" + std::string(*name);
}

}  // namespace

void diff(const Value& old_value, const Value& new_value, Path& path, Diff& out) {
  if (old_value == new_value) return;
  const auto* old_list = old_value.as_array();
  const auto* new_list = new_value.as_array();
  if (old_list != nullptr && new_list != nullptr) {
    if (old_list->size() == new_list->size()) {
      for (std::size_t i = 0; i < old_list->size(); ++i) {
        path.push_back(item_segment(i, (*old_list)[i], (*new_list)[i]));
        diff((*old_list)[i], (*new_list)[i], path, out);
        path.pop_back();
      }
    } else {
      // "1 engine added", "rack 'belt' / 2 rounds removed": the count that
      // came or went, its noun agreeing with it.
      const std::size_t a = old_list->size(), b = new_list->size(), n = a < b ? b - a : a - b;
      const std::string name = path.empty() ? "items" : spaced(path.back());
      const Path parent(path.begin(), path.empty() ? path.end() : path.end() - 1);
      out.push(fmt::format("{}{} {} {}", parent.empty() ? "" : path_words(parent) + " / ", n,
                           n == 1 ? singular(name) : plural(name), a < b ? "added" : "removed"));
    }
    return;
  }
  const auto* old_object = old_value.as_object();
  const auto* new_object = new_value.as_object();
  if (old_object != nullptr && new_object != nullptr && !(is_point(old_value) && is_point(new_value))) {
    for (const auto& [key, old_member] : *old_object) {
      path.emplace_back(key);
      const Value* new_member = new_value.get(key);
      if (key == "mount") {
        if (new_member == nullptr || !(old_member == *new_member)) carried_by(path, &old_member, new_member, out);
      } else if (new_member != nullptr) {
        diff(old_member, *new_member, path, out);
      } else {
        out.push(path_words(path) + " removed (was " + value_words(path, old_member) + ")");
      }
      path.pop_back();
    }
    for (const auto& [key, new_member] : *new_object) {
      if (old_value.get(key) != nullptr) continue;
      path.emplace_back(key);
      if (key == "mount") carried_by(path, nullptr, &new_member, out);
      else out.push(path_words(path) + " added: " + value_words(path, new_member));
      path.pop_back();
    }
    return;
  }
  out.push(path_words(path) + " " + value_words(path, old_value) + " → " + value_words(path, new_value));
}

std::string change_text(const Value& old_value, const Value& new_value, std::string_view none) {
  Diff d;
  Path path;
  diff(old_value, new_value, path, d);
  if (d.more > 0) d.lines.push_back(fmt::format("and {} more change{}", d.more, d.more == 1 ? "" : "s"));
  if (d.lines.empty()) return std::string(none);
  std::string out;
  for (std::size_t i = 0; i < d.lines.size(); ++i) {
    if (i > 0) out += "; ";
    out += d.lines[i];
  }
  return out;
}

namespace {

void note_design_change(std::string_view label, const std::string& change) {
  note(label.empty() ? "set " + change : std::string(label) + ": " + change);
}

}  // namespace

void note_change(std::string_view label, const Value& old_design, const Value& new_design) {
  note_design_change(label, change_text(old_design, new_design, "no change to the design"));
}

namespace {

// The two designs in their stored form, each holding only the members in
// which they differ: equal members give no line of difference, and writing
// every wall and rack of both designs for every note was most of what a
// note cost.
std::pair<Value, Value> differing_members(const sim::Blueprint& old_design, const sim::Blueprint& new_design) {
  sim::json::ValueWriter old_out, new_out;
  old_out.open_record(sim::Blueprint::type_name);
  new_out.open_record(sim::Blueprint::type_name);
  std::apply(
      [&](const auto&... f) {
        (
            [&] {
              const auto& was = old_design.*(f.member);
              const auto& is = new_design.*(f.member);
              if (was == is) return;
              const auto write = [&](sim::json::ValueWriter& w, const auto& member) {
                if (f.omit && f.omit(member)) return;
                if (w.field(f.name)) sim::json::write_value(w, member);
              };
              write(old_out, was);
              write(new_out, is);
            }(),
            ...);
      },
      sim::json::description<sim::Blueprint>);
  old_out.close_record();
  new_out.close_record();
  return {old_out.take(), new_out.take()};
}

}  // namespace

std::string change_text(const sim::Blueprint& old_design, const sim::Blueprint& new_design, std::string_view none) {
  const auto [was, is] = differing_members(old_design, new_design);
  return change_text(was, is, none);
}

std::string change_head(const sim::Blueprint& old_design, const sim::Blueprint& new_design, std::string_view none) {
  const auto [was, is] = differing_members(old_design, new_design);
  Diff d;
  Path path;
  diff(was, is, path, d);
  if (d.lines.empty()) return std::string(none);
  const std::size_t more = d.lines.size() - 1 + d.more;
  if (more == 0) return d.lines.front();
  return fmt::format("{} and {} more change{}", d.lines.front(), more, more == 1 ? "" : "s");
}

void note_change(std::string_view label, const sim::Blueprint& old_design, const sim::Blueprint& new_design) {
  note_design_change(label, change_text(old_design, new_design, "no change to the design"));
}

void note_shell_change(std::string_view verb, const sim::ShellDesign& old_round, const sim::ShellDesign& new_round) {
  const std::string change =
      change_text(sim::json::to_value(old_round), sim::json::to_value(new_round), "no change");
  note(fmt::format("{} shell '{}': {}", verb.empty() ? std::string_view("set") : verb, new_round.name, change));
}

}  // namespace client::journal
