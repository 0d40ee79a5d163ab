/*
 * Keeps one WinMemory per window id in an ordered map and converts that map to and from JSON.
 * Writing always nests the map in a record under the key "windows"; reading also takes a sequence
 * whose first element is the map. Both readers stop at the first error, still close the structure
 * they opened, and hand the two statuses to finish. Reading fills the caller's layout in place, so
 * a failed read can leave the entries read before the error.
 */
#include "client/settings/window_layout.hpp"

#include <cmath>

namespace client::window_layout {
namespace json = sim::json;

WinMemory& WindowLayout::set_open(std::string_view id, bool open) {
  auto it = windows.find(id);
  // The lookup takes the string_view directly, so a std::string is built only for a new id. Map
  // nodes do not move, so the returned reference survives later insertions, but not reset or
  // read_json, which clear the map.
  if (it == windows.end()) it = windows.emplace(std::string(id), WinMemory{}).first;
  it->second.open = open;
  return it->second;
}

bool WindowLayout::collapsed(std::string_view id) const {
  const auto it = windows.find(id);
  return it != windows.end() && it->second.collapsed;
}

void WindowLayout::reset(std::span<const std::pair<std::string, bool>> open) {
  windows.clear();
  for (const auto& [id, is_open] : open) {
    WinMemory m;
    m.open = is_open;
    windows[id] = m;
  }
}

void WindowLayout::write_json(json::Writer& w) const {
  w.open_record(type_name);
  if (w.field("windows")) {
    w.open_record("windows");
    for (const auto& [id, memory] : windows) {
      if (!w.field(id)) continue;
      // A copy, since this method is const and the cap may have to be cleared for writing while
      // the stored memory keeps it.
      WinMemory m = memory;
      // A cap that is not a finite number is written as null.
      if (m.cap && !std::isfinite(*m.cap)) m.cap.reset();
      json::write_value(w, m);
    }
    w.close_record();
  }
  w.close_record();
}

namespace {

json::Status read_windows(json::Source& s, std::map<std::string, WinMemory, std::less<>>& out) {
  auto form = s.begin_struct("a map");
  if (!form) return std::unexpected(std::move(form.error()));
  json::Status inner;
  if (*form == json::Form::Seq) {
    inner = std::unexpected(json::invalid_type(json::Unexpected::kind_only(json::Unexpected::Kind::Seq), "a map"));
    json::Status end = s.end_seq();
    return json::detail::finish(s, std::move(inner), std::move(end));
  }
  std::string key;
  while (inner) {
    auto more = s.next_key(key);
    if (!more) {
      inner = std::unexpected(std::move(more.error()));
      break;
    }
    if (!*more) break;
    inner = s.value_follows();
    if (!inner) break;
    WinMemory m;
    inner = json::read_value(s, m);
    // Window ids are a map's keys: a later member of one id replaces an earlier one.
    if (inner) out.insert_or_assign(key, m);
  }
  json::Status end = s.end_map();
  return json::detail::finish(s, std::move(inner), std::move(end));
}

}  // namespace

json::Status WindowLayout::read_json(json::Source& s, WindowLayout& out) {
  out.windows.clear();
  auto form = s.begin_struct("struct WindowLayout");
  if (!form) return std::unexpected(std::move(form.error()));
  json::Status inner;
  if (*form == json::Form::Seq) {
    auto more = s.next_element();
    // An empty sequence is accepted and leaves the layout empty.
    if (!more) inner = std::unexpected(std::move(more.error()));
    else if (*more) inner = read_windows(s, out.windows);
    json::Status end = s.end_seq();
    return json::detail::finish(s, std::move(inner), std::move(end));
  }
  bool seen = false;
  std::string key;
  while (inner) {
    auto more = s.next_key(key);
    if (!more) {
      inner = std::unexpected(std::move(more.error()));
      break;
    }
    if (!*more) break;
    inner = s.value_follows();
    if (!inner) break;
    if (key != "windows") {
      inner = s.skip_value();
      continue;
    }
    // A second "windows" is an error, although unknown keys are skipped and a repeated window id
    // inside the map simply overwrites.
    if (seen) {
      inner = std::unexpected(json::duplicate_field("windows"));
      break;
    }
    seen = true;
    inner = read_windows(s, out.windows);
  }
  json::Status end = s.end_map();
  return json::detail::finish(s, std::move(inner), std::move(end));
}

}  // namespace client::window_layout

TAVROSEL_JSON_DEFINE(client::window_layout::WinMemory);
TAVROSEL_JSON_DEFINE(client::window_layout::WindowLayout);
