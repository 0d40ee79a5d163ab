/*
 * Turns the mount-relative poses of racks, scrap bins and crew stations into hull-frame ones, and
 * settles which turret, if any, owns each of them after an add or a move. The placing functions
 * only read a blueprint, while settle changes owners in a working copy it is handed. Its two
 * callers treat that copy differently: settle_next leaves it to its own caller, settle_moved
 * commits it to the design and rebuilds. Both put the ownership messages first and the notes on
 * hull parts inside a turret after them, joined into pending_note.
 */
#include "client/editor/carried.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "client/editor/editor_state.hpp"
#include "sim/crew/layout.hpp"
#include "sim/crew/turret_seats.hpp"
#include "sim/design/design.hpp"
#include "sim/fittings/rack.hpp"

namespace client {

using sim::Content;
using sim::Vec2;

namespace carried {

namespace {

// The angle mount m stands at: its entry of `angles` when there is one, else its rest angle.
double angle_of(const sim::Blueprint& d, std::size_t m, std::optional<std::span<const double>> angles) {
  // A span shorter than the mount list is fine: the mounts past its end stand at rest. m itself is
  // not checked against d.mounts here, so callers test it first, as `placed` and station_placed
  // do.
  if (angles && m < angles->size()) return (*angles)[m];
  return d.mounts[m].rest_angle;
}

// A carried item's pose in the hull frame, its mount at that angle.
template <class Item>
std::optional<Item> placed(const sim::Blueprint& d, const Item& item, std::optional<std::span<const double>> angles) {
  // Without a mount the pose is in the hull frame already.
  if (!item.mount) return item;
  if (*item.mount >= d.mounts.size()) return std::nullopt;
  const double g = angle_of(d, *item.mount, angles);
  // The copy keeps its mount although its pose is now in the hull frame, so placing it a second
  // time would turn it twice. Whoever stores it as a hull item has to reset the mount, as copying
  // does.
  Item out = item;
  // The turn comes before the shift, so the item swings about the pivot and not about the hull's
  // origin. With the pivot at (2, 1), pos (1, 0) and g a half turn, it lands at (1, 1).
  out.pos = d.mounts[*item.mount].pivot + item.pos.rotated(g);
  out.angle = item.angle + g;
  return out;
}

}  // namespace

std::optional<sim::AmmoRack> rack_placed(const sim::Blueprint& d, std::size_t index,
                                         std::optional<std::span<const double>> angles) {
  if (index >= d.racks.size()) return std::nullopt;
  return placed(d, d.racks[index], angles);
}

std::optional<sim::ScrapBin> bin_placed(const sim::Blueprint& d, std::size_t index) {
  if (index >= d.scrap_bins.size()) return std::nullopt;
  return placed(d, d.scrap_bins[index], std::nullopt);
}

std::optional<Vec2> station_placed(const sim::Blueprint& d, std::size_t index,
                                   std::optional<std::span<const double>> angles) {
  if (index >= d.stations.size()) return std::nullopt;
  const sim::CrewStation& s = d.stations[index];
  // The same steps as `placed`, but only the position comes back: the mount's turn moves the
  // station and is not reported.
  if (!s.mount) return s.pos;
  if (*s.mount >= d.mounts.size()) return std::nullopt;
  return d.mounts[*s.mount].pivot + s.pos.rotated(angle_of(d, *s.mount, angles));
}

// Counts the valid entries before the one asked for. With three racks of which the second fails
// the shape test, index 2 gives 1, index 1 gives none and index 0 gives 0.
std::optional<std::size_t> compiled_index(const sim::Blueprint& d, StoreKind kind, std::size_t index) {
  const auto place_among = [&](const auto& list) -> std::optional<std::size_t> {
    // This test has to agree with the one the compile filters by, or every index after a left-out
    // store points at the wrong one.
    const auto valid = [](const auto& s) { return sim::rack::passes_shape_test(s.pos, s.angle, s.length, s.width); };
    if (index >= list.size() || !valid(list[index])) return std::nullopt;
    std::size_t before = 0;
    for (std::size_t i = 0; i < index; ++i) before += valid(list[i]) ? 1 : 0;
    return before;
  };
  return kind == StoreKind::ScrapBin ? place_among(d.scrap_bins) : place_among(d.racks);
}

}  // namespace carried

namespace {

std::string capital(std::string text) {
  // Only a leading ASCII letter is raised; a text that starts with a digit, a quote or an accented
  // letter comes back unchanged.
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

// An index past the end gives none, the same answer as for something the hull owns.
std::optional<std::size_t> owner_of(const sim::Blueprint& d, Content c) {
  switch (c.kind) {
    case Content::Kind::Station:
      if (c.index < d.stations.size() && d.stations[c.index].mount) return *d.stations[c.index].mount;
      return std::nullopt;
    case Content::Kind::Rack:
      return c.index < d.racks.size() ? d.racks[c.index].mount : std::nullopt;
    case Content::Kind::ScrapBin:
      return c.index < d.scrap_bins.size() ? d.scrap_bins[c.index].mount : std::nullopt;
  }
  return std::nullopt;
}

// Why a hull part may not ride in a turret, by its kind word.
std::optional<std::string_view> hull_reason(std::string_view kind) {
  // The sentences start in lower case and have no full stop because cannot_carry_note sets them
  // after "but" and adds its own ending. The kind words must match exactly; one not listed yields
  // no note at all.
  if (kind == "engine") return "an engine stays in the hull: its power drives the tracks and the turret drives through the hull";
  if (kind == "fuel tank" || kind == "tank")
    return "a fuel tank stays in the hull: fuel reaches the engines through pipes, and none runs through a turret ring";
  if (kind == "med bay" || kind == "medbay")
    return "a med bay stays in the hull: the wounded are carried to it across the hull's floor";
  if (kind == "loader arm" || kind == "arm")
    return "a loader arm is bolted to the hull: it swings into the turret at the angle the turret is turned to";
  if (kind == "rail") return "a rail runs along the hull's floor";
  if (kind == "door") return "a door is cut in the hull's walls";
  if (kind == "track" || kind == "wheel") return "running gear belongs to the hull";
  return std::nullopt;
}

}  // namespace

std::string EditorState::content_name(Content c) const {
  if (c.kind != Content::Kind::Station) return design.describe(c);
  if (c.index >= design.stations.size()) return fmt::format("crew station {}", c.index + 1);
  // The role is worded against the last compiled vehicle, while the station is read from the
  // design. Numbers shown count from 1, so index 0 reads "station 1".
  return fmt::format("{} (station {})", sim::crew::describe(design.stations[c.index].role, compiled.vehicle),
                     c.index + 1);
}

std::vector<std::pair<Content, std::string>> EditorState::turret_contents(std::size_t mount) const {
  std::vector<std::pair<Content, std::string>> out;
  for (const Content c : design.contents_of(mount)) out.emplace_back(c, content_name(c));
  return out;
}

std::vector<double> EditorState::shown_angles(bool live, Tool tool) const {
  std::vector<double> out;
  out.reserve(design.mounts.size());
  // Live angles count only while driving them or with the traverse tool; otherwise each turret is
  // shown at rest. The result has one entry per mount, in mount order, which is what the `angles`
  // parameters of the placing functions expect.
  const bool turning = live || tool == Tool::Traverse;
  for (std::size_t i = 0; i < design.mounts.size(); ++i)
    out.push_back(turning && i < mount_states.size() ? mount_states[i].angle : design.mounts[i].rest_angle);
  return out;
}

// Unlike content_name it reads the blueprint it is given, so settle can name things that are only
// in its working copy, and it puts "the" before a station's role to fit a sentence.
std::string EditorState::content_name_in(const sim::Blueprint& d, Content c) const {
  if (c.kind != Content::Kind::Station) return d.describe(c);
  if (c.index >= d.stations.size()) return fmt::format("crew station {}", c.index + 1);
  return fmt::format("the {} (station {})", sim::crew::describe(d.stations[c.index].role, compiled.vehicle),
                     c.index + 1);
}

// Owners change one content at a time, so on a refusal the earlier ones have already been changed
// in `work`: the caller must then drop the copy.
sim::Result<std::vector<std::string>> EditorState::settle(sim::Blueprint& work,
                                                          std::span<const Content> contents) const {
  std::vector<std::string> messages;
  for (const Content c : contents) {
    const std::vector<Vec2> footprint = work.footprint_at_rest(c);
    // Without a footprint there is nothing to test, so the content keeps its owner and no message
    // is made.
    if (footprint.empty()) continue;
    const bool is_station = c.kind == Content::Kind::Station;
    // Three outcomes: an error (it may not stay there), a value holding no turret (the hull takes
    // it), or a turret's index. Stations are asked through a stricter test that also needs the
    // compiled vehicle.
    const auto holder = is_station ? sim::contents::turret_for(work, footprint, &compiled.vehicle)
                                   : work.turret_for(footprint);
    if (!holder) return std::unexpected(fmt::format("{} cannot stay there: {}", capital(work.describe(c)), holder.error()));
    const std::optional<std::size_t> owner = owner_of(work, c);
    if (*holder) {
      const std::size_t u = **holder;
      // An empty owner never equals u, so a content of the hull goes on to be handed over, while
      // one already in this turret stays silent.
      if (owner == u) continue;
      work.set_owner(c, u);
      messages.push_back(fmt::format("{} is now carried by turret '{}' and turns with it",
                                     capital(content_name_in(work, c)), work.mounts[u].name));
    } else if (owner) {
      work.set_owner(c, std::nullopt);
      messages.push_back(fmt::format("{} is handed to the hull", capital(content_name_in(work, c))));
    } else if (is_station) {
      // Asks again by outline alone: a turret found now, but not by the station test, explains why
      // the station stays put. This message comes with no change to `work`.
      if (const auto plain = work.turret_for(footprint); plain && *plain)
        messages.push_back(fmt::format("{} stays in the hull: turret '{}' has no floor to stand on there",
                                       capital(content_name_in(work, c)), work.mounts[**plain].name));
    }
  }
  return messages;
}

std::optional<std::string> EditorState::settle_next(sim::Blueprint& work, std::span<const Content> contents,
                                                    std::span<const Picked> parts) {
  auto settled = settle(work, contents);
  // The returned text is the refusal; none means success. On a refusal pending_note is left as it
  // was.
  if (!settled) return std::move(settled.error());
  std::vector<std::string> notes = std::move(*settled);
  // Binding the loop to the member of the returned pair keeps the whole pair alive until the loop
  // ends.
  for (const HullOutline& o : drop_parts(work, parts).second)
    if (auto note = cannot_carry_note(work, o.kind, o.points)) notes.push_back(std::move(*note));
  if (!notes.empty()) pending_note = fmt::format("{}", fmt::join(notes, "; "));
  return std::nullopt;
}

bool EditorState::settle_moved(std::span<const Content> contents, std::span<const HullOutline> outlines) {
  sim::Blueprint work = design;
  auto settled = settle(work, contents);
  if (!settled) {
    // settle touched only the copy, so taking back the move itself is left to restore, with the
    // state kept in drag_start.
    if (drag_start) restore(*drag_start);
    pending_note = fmt::format("Not moved: {}", settled.error());
    return false;
  }
  // Compares the blueprints instead of asking whether there are messages, since a message can come
  // without a change of owner. An unchanged design skips the rebuild.
  if (!(work == design)) {
    design = std::move(work);
    rebuild();
  }
  std::vector<std::string> notes = std::move(*settled);
  for (const HullOutline& o : outlines)
    if (auto note = cannot_carry_note(design, o.kind, o.points)) notes.push_back(std::move(*note));
  if (!notes.empty()) pending_note = fmt::format("{}", fmt::join(notes, "; "));
  return true;
}

std::pair<std::vector<Content>, std::vector<HullOutline>> EditorState::drop_parts(const sim::Blueprint& d,
                                                                                  std::span<const Picked> parts) {
  std::vector<Content> contents;
  std::vector<HullOutline> outlines;
  const auto corners = [](const auto& outline) { return std::vector<Vec2>(outline.begin(), outline.end()); };
  for (const Picked& p : parts) {
    switch (p.kind) {
      case Picked::Kind::Rack: contents.push_back(Content::rack(p.index)); break;
      case Picked::Kind::Station: contents.push_back(Content::station(p.index)); break;
      case Picked::Kind::ScrapBin: contents.push_back(Content::scrap_bin(p.index)); break;
      case Picked::Kind::Engine:
        // The kind word must be one hull_reason knows, or the note is silently lost.
        if (p.index < d.engines.size()) outlines.push_back({"engine", corners(d.engines[p.index].outline())});
        break;
      case Picked::Kind::Tank:
        if (p.index < d.tanks.size()) outlines.push_back({"fuel tank", corners(d.tanks[p.index].outline())});
        break;
      case Picked::Kind::Arm:
        // An arm is tested by its one mounting point, not by an outline.
        if (p.index < d.arms.size()) outlines.push_back({"loader arm", {d.arms[p.index].pos}});
        break;
      case Picked::Kind::MedBay:
        if (p.index < d.medbays.size()) outlines.push_back({"med bay", corners(d.medbays[p.index].outline())});
        break;
      default: break;
    }
  }
  return {std::move(contents), std::move(outlines)};
}

std::optional<std::string> EditorState::cannot_carry_note(const sim::Blueprint& d, std::string_view kind,
                                                          std::span<const Vec2> points) {
  const auto reason = hull_reason(kind);
  if (!reason) return std::nullopt;
  const auto holder = d.turret_for(points);
  // A refused lookup counts like no turret: the note is only advice and blocks nothing.
  if (!holder || !*holder) return std::nullopt;
  return fmt::format("Inside turret '{}', but {}: it stays a part of the hull", d.mounts[**holder].name, *reason);
}

}  // namespace client
