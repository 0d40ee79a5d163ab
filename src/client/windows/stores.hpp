#pragma once
// The "Fuel and ammunition" window: the stores summary, the fuel tanks,
// the ammunition racks with each rack's loadout, the med bays and the scrap
// bins. The view model turns the design and its compiled vehicle into plain
// rows and figures; the handlers make one design change each and give the
// status sentence (or the refusal); `stores_body` draws them. The after-hit
// section's hooks (its row, the frame's step, the marks' pose lookup) are
// here too.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client/editor/stores.hpp"
#include "sim/geom/geom.hpp"

namespace sim {
struct AmmoRack;
struct Blueprint;
struct Pose;
struct Shell;
struct Vehicle;
}  // namespace sim
namespace client {
class EditorState;
}
namespace client::aftermath {
struct Aftermath;
}

namespace client::windows {
struct Context;
}

namespace client::windows::stores {

// "fuel tank", "rack", "med bay", "scrap bin".
std::string_view store_word(StoreKind kind);

// The summary at the top of the window.
struct Summary {
  std::optional<std::string> fuel;  // none: "unlimited (no tank)" in amber
  std::string endurance;            // weak unless `endurance_finite`
  bool endurance_finite = false;
  std::optional<std::string> rounds;  // none: "unlimited (no rack)" in amber
  struct GunLine {
    std::string text;
    bool amber = false;
  };
  std::vector<GunLine> guns;  // only with a rack
  std::vector<std::string> notes;
  std::vector<std::pair<std::string, std::uint64_t>> by_name;  // rounds aboard by name
};
Summary summary(const sim::Blueprint& design, const sim::Vehicle& vehicle);
// One entry of the summary's rounds by name, its count written as the
// rounds line above it writes one: "2,000 7.92 mm ball".
std::string rounds_entry(std::string_view name, std::uint64_t count);

// One selectable row of a store list.
struct StoreRow {
  std::string text;
  bool selected = false;
  bool faulty = false;  // a problem names it
  bool operator==(const StoreRow&) const = default;
};
std::vector<StoreRow> store_rows(const EditorState& editor, StoreKind kind);
// The picked store of that kind, while its index names one.
std::optional<std::size_t> picked_store(const EditorState& editor, StoreKind kind);

// ---- A rack's figures ----------------------------------------------------------------

// How many rounds of that shell the rack holds when it holds nothing else.
std::uint32_t rack_capacity(const sim::AmmoRack& rack, const sim::Shell& round, bool autoloader);

// The figures of one load line.
struct RackRow {
  std::string shell;
  std::optional<std::string> note;
  std::optional<std::uint32_t> alone;  // none for a round the design no longer knows
  double share = 0.0;                  // of the rack its rounds take
  std::uint32_t count = 0;
  bool calibre_gun = false;            // some gun has the round's calibre
  bool operator==(const RackRow&) const = default;
};
struct RackFigures {
  std::vector<RackRow> rows;
  double fill = 0.0;  // infinite when a round in it does not fit at all
  std::uint64_t total = 0;
  std::optional<std::string> note;  // "a round in it does not fit at all", "overfull: ..."
  double empty_mass = 0.0, loaded_mass = 0.0;
  double shelving_price = 0.0;
  bool autoloader = false;  // an autoloader draws from it: half the rounds
};
// None for an index past the racks.
std::optional<RackFigures> rack_figures(const sim::Blueprint& design, const sim::Vehicle& vehicle, std::size_t rack);
// "{} % full, {} rounds", or "a round does not fit".
std::string fill_text(const RackFigures& figures);

// A round the loadout editor offers, and whether some gun fires it.
struct RoundChoice {
  std::string name;
  bool fired = false;
  bool operator==(const RoundChoice&) const = default;
};
// The design's own rounds, then the stock rounds some gun fires that it has not.
std::vector<RoundChoice> round_choices(const sim::Blueprint& design, const sim::Vehicle& vehicle);

// A round "Fill with..." offers for a rack (one some gun fires), and the
// room left for it there (0 when none).
struct FillOffer {
  std::string name;
  std::uint32_t room = 0;
  bool operator==(const FillOffer&) const = default;
};
std::vector<FillOffer> fill_offers(const EditorState& editor, std::size_t rack, std::span<const RoundChoice> choices);
// Why "Fill with..." has nothing to add to the rack, said on the hover of
// the disabled menu: "The rack is full (56 of 56)", ...; none while an
// offer has room.
std::optional<std::string> fill_refusal(const RackFigures& figures, std::span<const FillOffer> offers);

// ---- Requests ------------------------------------------------------------------------

// The Add button of a store kind: flips that placement, ends a mount's or an
// engine's, a crew station's and the automation tools', and drops the tools'
// half-done input.
void toggle_add(Context& c, StoreKind kind);
// The med bay tool's button: the tool on, or back to Select.
void toggle_medbay_tool(Context& c);

// A store's name and placement as the fields show them (hull frame, the
// angle in degrees).
struct StorePlace {
  std::string name;
  sim::Vec2 pos;
  double degrees = 0.0;
  double length = 0.0, width = 0.0;
  bool operator==(const StorePlace&) const = default;
};
// The fields of a store: the tank or med bay as stored, a rack or bin where
// it stands with its turret at rest; none for an index past its list.
std::optional<StorePlace> store_place(const sim::Blueprint& design, StoreKind kind, std::size_t index);
// A field change, inside an interaction opened when none is; the name goes
// in as typed. A rack or bin moved is handed to the turret that now holds
// it, or to the hull; one that would straddle a turret's edge stays with its
// carrier. With symmetry on, its mirror twin takes the mirrored place in
// the same step and keeps its own name. The notes on who carries it go to
// the editor's note. Whether the design changed.
bool edit_store(EditorState& editor, StoreKind kind, std::size_t index, const StorePlace& place);
// "Scrap aboard": held within 0 to 2000 kg, 0 for a number that is not finite.
bool set_scrap(EditorState& editor, double kg);
// Delete: the status sentence, or none when nothing of that kind is picked.
std::optional<std::string> delete_store(EditorState& editor, StoreKind kind);

// What a loadout editor asks for in a frame.
struct LoadRequest {
  struct Count { std::size_t line = 0; std::uint32_t count = 0; };
  struct Round { std::size_t line = 0; std::string shell; };
  struct TakeOut { std::size_t line = 0; };
  struct Add { std::string shell; };
  struct Fill { std::string shell; };
  struct Empty {};
  std::variant<Count, Round, TakeOut, Add, Fill, Empty> value;
};
// Carries the request out on rack `rack` (and, under symmetry, loads its
// mirror twin the same) as one step, or as a step of the interaction for a
// count: the status sentence of what it did or, when the editor took no
// change, of why nothing happened; none for a count or a line or rack that
// is not there.
std::optional<std::string> load_request(EditorState& editor, std::size_t rack, const LoadRequest& request);

// "Fuel tank '{}' selected", "Rack '{}' selected", ... for a picked store.
std::string store_status_text(const sim::Blueprint& design, StoreKind kind, std::size_t index);

// ---- The after-hit hooks ----------------------------------------------------------------

// The frame's step of the after-hit world: the frame's interval, at most
// 0.1 s; whether it wants another frame.
bool tick_aftermath(aftermath::Aftermath& after, double dt);
// The pose of a recorded shot's frame n; the zero pose when the record holds
// no such frame, so that its marks still show, as if that frame stood at the
// origin.
sim::Pose shot_pose(const std::vector<sim::Pose>& poses, std::size_t frame);
// The after-hit row: the time since the first hit, Pause or Resume (which
// flips the pause), Restock; true when Restock was clicked, which the caller
// carries out with `restock` once it no longer reads the world.
bool aftermath_row(aftermath::Aftermath& after);
// Full tanks and racks, nothing burning, damage forgotten; the pause stays.
void restock(std::string& status, aftermath::Aftermath& after);

void stores_body(Context& c);

}  // namespace client::windows::stores
