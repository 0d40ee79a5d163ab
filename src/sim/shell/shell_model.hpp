#pragma once
// The shell design model: a munition as the player designs it (a few
// dimensions, what fills the body, what sets it off) and everything physical
// worked out from it. The design holds no derived number; `derive`, `stowed`
// and `to_shell_at` compute them afresh, so an edited design can never carry a
// stale mass.
//
// A design is a tree: a carrier body holds batches, each batch a whole design
// of its own. Designs arrive from peers, so every walk over the tree here is
// iterative with an explicit stack: a deep design costs heap proportional to
// its size, never call stack.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "sim/core/describe.hpp"
#include "sim/shell/gun.hpp"
#include "sim/shell/shell.hpp"
#include "sim/shell/stowed.hpp"

namespace sim {

enum class Nose : std::uint8_t {
  Pointed,  // an ogive 1.5 calibres long; the reference penetrator
  Capped,   // a pointed nose under a soft cap: glances off later
  Blunt,    // half a calibre, rounded
  Ball,     // the whole shell is a solid ball one calibre across
};
constexpr std::array<std::string_view, 4> names_of(Nose) { return {"pointed", "capped", "blunt", "ball"}; }
constexpr std::array<std::string_view, 4> shown_names_of(Nose) { return {"Pointed", "Capped", "Blunt", "Ball"}; }

enum class Liner : std::uint8_t {
  Standard,
  Precision,  // forms a jet 1.2 times as deep
};
constexpr std::array<std::string_view, 2> names_of(Liner) { return {"standard", "precision"}; }
constexpr std::array<std::string_view, 2> shown_names_of(Liner) { return {"Standard", "Precision"}; }

struct Batch;
struct Problem;
struct FixAction;
struct FixReport;

// What fills a designed shell. The one-line text names an alternative by its
// own name ("ShapedCharge") where JSON has "shaped_charge".
struct Body {
  // Steel all through: the record of the fired shell's solid warhead, which
  // is what it becomes when fired.
  using Solid = Warhead::Solid;
  struct Explosive {
    static constexpr std::string_view type_name = "explosive";
    static constexpr std::string_view text_name = "Explosive";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(); }
    bool operator==(const Explosive&) const = default;
  };
  struct ShapedCharge {
    double standoff_calibres = 0.0;  // empty space in front of the charge where the jet forms, calibres
    Liner liner = Liner::Standard;

    static constexpr std::string_view type_name = "shaped_charge";
    static constexpr std::string_view text_name = "ShapedCharge";
    template <class J = json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("standoff_calibres", &ShapedCharge::standoff_calibres),
                        J::field("liner", &ShapedCharge::liner));
    }
    bool operator==(const ShapedCharge&) const = default;
  };
  struct Carrier {
    // Packed from the base (first) to the nose (last); may be empty.
    std::vector<Batch> batches;

    static constexpr std::string_view type_name = "carrier";
    static constexpr std::string_view text_name = "Carrier";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(J::field("batches", &Carrier::batches)); }
    bool operator==(const Carrier&) const;  // needs Batch complete
  };

  // Default-constructs Solid. No initialiser: clang would instantiate the
  // converting constructor where the class ends, and with it the copy of a
  // batch list whose element type is not yet complete.
  std::variant<Solid, Explosive, ShapedCharge, Carrier> value;

  static constexpr std::string_view type_name = "Body";
  static constexpr json::Tagging tagging = json::Tagging::internal("type");
  bool operator==(const Body&) const = default;
};

// Pieces a body bursts into.
struct Shards {
  double speed = 0.0;         // m/s
  std::uint32_t pieces = 0;

  static constexpr std::string_view type_name = "Shards";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("speed", &Shards::speed), J::field("pieces", &Shards::pieces));
  }
  bool operator==(const Shards&) const = default;
};

// How one batch of a carrier is thrown out.
struct BatchThrow {
  double payload_kg = 0.0;  // the batch's sub-munitions
  double thrown_kg = 0.0;   // payload plus the batch's share of the casing
  double charge_kg = 0.0;   // TNT that throws it
  double speed = 0.0;       // the throw speed in use, m/s
  double efficiency = 0.0;  // share of that TNT's energy that becomes motion
  double room = 0.0;        // cavity volume the batch needs: packed sub-munitions and their TNT, m³

  static constexpr std::string_view type_name = "BatchThrow";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("payload_kg", &BatchThrow::payload_kg),
                   J::field("thrown_kg", &BatchThrow::thrown_kg),
                   J::field("charge_kg", &BatchThrow::charge_kg), J::field("speed", &BatchThrow::speed),
                   J::field("efficiency", &BatchThrow::efficiency), J::field("room", &BatchThrow::room));
  }
  bool operator==(const BatchThrow&) const = default;
};

// The physical numbers of a design; computed, never stored. Volumes m³,
// lengths m, masses kg.
struct Derived {
  std::optional<Shards> fragments;  // only an explosive body with TNT
  std::optional<Shards> casing;     // only a carrier with at least one batch
  std::vector<BatchThrow> throws;   // one per batch of a carrier, in batch order
  double length = 0.0;              // overall, nose included
  double volume = 0.0;              // outer volume
  double bore = 0.0;                // inner diameter of a hollow body
  double max_cavity = 0.0;          // longest cavity the body allows
  double cavity = 0.0;              // cavity length in use
  double cavity_volume = 0.0;
  double hollow = 0.0;              // cavity volume over outer volume
  double fuse_volume = 0.0;
  double fuse_kg = 0.0;
  double steel_kg = 0.0;
  double tnt_kg = 0.0;              // explosive filler, or a shaped charge's explosive
  double liner_kg = 0.0;            // a shaped charge's copper
  double payload_kg = 0.0;          // all sub-munitions of a carrier
  double throwing_tnt_kg = 0.0;     // the carrier's TNT that throws its batches
  double used_volume = 0.0;         // cavity volume the filling needs
  double spare_volume = 0.0;        // room beside the fuse less the used volume; negative: does not fit
  double mass = 0.0;                // the shell, without case and powder
  double quality = 0.0;             // penetrator quality, 1 for a solid pointed shot
  double glance_deg = 0.0;          // ricochet angle
  double jet_calibres = 0.0;        // a shaped charge's penetration
  double charge_fill = 0.0;         // a shaped charge's length in calibres at full bore

  static constexpr std::string_view type_name = "Derived";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(
        J::field("fragments", &Derived::fragments),       J::field("casing", &Derived::casing),
        J::field("throws", &Derived::throws),             J::field("length", &Derived::length),
        J::field("volume", &Derived::volume),             J::field("bore", &Derived::bore),
        J::field("max_cavity", &Derived::max_cavity),     J::field("cavity", &Derived::cavity),
        J::field("cavity_volume", &Derived::cavity_volume), J::field("hollow", &Derived::hollow),
        J::field("fuse_volume", &Derived::fuse_volume),   J::field("fuse_kg", &Derived::fuse_kg),
        J::field("steel_kg", &Derived::steel_kg),         J::field("tnt_kg", &Derived::tnt_kg),
        J::field("liner_kg", &Derived::liner_kg),         J::field("payload_kg", &Derived::payload_kg),
        J::field("throwing_tnt_kg", &Derived::throwing_tnt_kg),
        J::field("used_volume", &Derived::used_volume),   J::field("spare_volume", &Derived::spare_volume),
        J::field("mass", &Derived::mass),                 J::field("quality", &Derived::quality),
        J::field("glance_deg", &Derived::glance_deg),     J::field("jet_calibres", &Derived::jet_calibres),
        J::field("charge_fill", &Derived::charge_fill));
  }
  bool operator==(const Derived&) const = default;
};

// A munition as the player designs it. The record enforces no range: the
// derivation bounds what it reads and the design rules tell the player.
struct ShellDesign {
  std::string name;                    // racks and the fired shell know the round by it
  double caliber = 0.0;                // outer diameter, m
  double length_calibres = 0.0;        // body length, nose included
  Nose nose = Nose::Pointed;
  double wall = 0.0;                   // side and base walls of a hollow body, m
  std::optional<double> cavity_length; // from the base wall forward, m; none: as long as the body allows
  Body body;
  Fuse fuse;
  double charge_calibres = 0.0;        // powder charge as the case's length, calibres; 0 when not stored

  static constexpr std::string_view type_name = "ShellDesign";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("name", &ShellDesign::name),
                   J::field("caliber", &ShellDesign::caliber),
                   J::field("length_calibres", &ShellDesign::length_calibres),
                   J::field("nose", &ShellDesign::nose),
                   J::field("wall", &ShellDesign::wall),
                   J::field("cavity_length", &ShellDesign::cavity_length),
                   J::field("body", &ShellDesign::body),
                   J::field("fuse", &ShellDesign::fuse),
                   J::field("charge_calibres", &ShellDesign::charge_calibres).default_());
  }

  Derived derive() const;
  // The complete round: case, powder and shell.
  Stowed stowed() const;
  // Muzzle velocity from this gun, m/s.
  double velocity(const Gun& gun) const;
  // The fired munition at this muzzle velocity (m/s); each batch's shell
  // leaves at its batch's throw speed as stored.
  Shell to_shell_at(double muzzle_velocity) const;
  // kg of explosive, the sub-munitions' included (a mirrored batch counts twice).
  double explosive_content() const;
  // Sub-munitions at every depth; saturates at the largest u64.
  std::uint64_t submunition_count() const;
  // Depth of nested carriers: 0 for anything but a carrier.
  std::uint64_t nesting() const;

  // The design rules (shell_fix.hpp): appends the problems of this design and
  // of every sub-munition. `fired` is false for a sub-munition; `path` is this
  // design's place in the top-level design, restored on return.
  void find_problems(bool fired, std::vector<std::size_t>& path, std::vector<Problem>& problems) const;
  // Every problem of the design as loaded into these guns, chamber checks included.
  std::vector<Problem> find_all(std::span<const Gun> guns) const;
  bool is_valid_for(std::span<const Gun> guns) const;
  // Applies the fix (shell_fix.hpp) to the shell at `path` below this design,
  // in place; false when the path leads nowhere or the fix does not suit the
  // shell there, and then nothing is changed.
  bool apply_fix(std::span<const std::size_t> path, const FixAction& fix);

  // Proposals and repair (shell_fix.cpp). find_all with fixes attached to
  // the first shell_fix::max_problems_with_fixes problems; the rest are listed
  // without.
  std::vector<Problem> problems_for(std::span<const Gun> guns) const;
  // The advisories with their fixes (found with no guns), bounded the same way.
  std::vector<Problem> advisories() const;
  // The fixes offered for one problem, best first; each candidate was tried on
  // a copy of the design and kept only when it cures the problem.
  std::vector<FixAction> fixes_for(const Problem& problem, std::span<const Gun> guns) const;
  // Repairs the design in place, one fix at a time, and says what it did.
  FixReport fix_all_for(std::span<const Gun> guns);

  // Powder that a case of this many calibres holds, kg.
  static double gunpowder_kg(double caliber, double charge_calibres);
  // The inverse: the case length in calibres that holds this much powder.
  static double charge_calibres_for(double caliber, double kg);

  bool operator==(const ShellDesign&) const = default;
};

struct Batch {
  std::uint32_t count = 0;     // sub-munitions; each side when mirrored
  ShellDesign shell;           // the sub-munition's own design; may be a carrier again
  double spread_deg = 0.0;     // full width of the fan; 0 all along the direction, 360 all round
  double direction_deg = 0.0;  // middle of the fan from the line of flight, 90 to the left
  bool mirrored = false;       // thrown to both sides, as many again mirrored across the line of flight
  bool over_ground = false;    // aimed over the ground: the carrier's cross speed is cancelled first
  double throw_speed = 0.0;    // m/s on top of the carrier's own

  static constexpr std::string_view type_name = "Batch";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("count", &Batch::count),
                   J::field("shell", &Batch::shell),
                   J::field("spread_deg", &Batch::spread_deg),
                   J::field("direction_deg", &Batch::direction_deg).default_(),
                   J::field("mirrored", &Batch::mirrored).default_(),
                   J::field("over_ground", &Batch::over_ground).default_(),
                   J::field("throw_speed", &Batch::throw_speed));
  }

  // The batch a carrier being drawn starts with: as many shaped-charge
  // bomblets (at most six) as its cavity holds.
  static Batch default_for(const ShellDesign& carrier);

  bool operator==(const Batch&) const = default;
};

inline bool Body::Carrier::operator==(const Carrier& other) const { return batches == other.batches; }

namespace shell_model {

// Chamber of a gun, calibres: the breech less one and a half calibres.
double chamber_calibres(double caliber, double breech_length);
// Powder that fills that chamber, kg.
double gunpowder_capacity(double caliber, double breech_length);
// m/s for a shell of this mass (kg) on this much powder (kg) from this gun.
double muzzle_velocity(const Gun& gun, double shell_mass, double powder_kg);

// Whether a carrier's batches fit its bore and cavity and the filling fits
// beside the fuse.
bool payload_fits(const ShellDesign& design);
// The body length whose mass meets the target, kg.
ShellDesign fit_length(ShellDesign design, double target_mass);
// Fits a carrier's cavity to its payload and its length to the target mass.
ShellDesign fit_carrier(ShellDesign design, double target_mass);

// The work conversions may still do, counted in design nodes derived (a
// derivation of a carrier touches the carrier and each of its batches). Each
// search of a conversion is priced before it starts and skipped when the
// budget cannot pay for it: that shell is handed on as it stands (its notes
// tell what still differs, the design rules take it from there). The default
// converts any ordinary design untouched and bounds a hostile one to a small
// fraction of a second; a reader converting several shells of one design
// passes them all one budget.
struct ConversionBudget {
  static constexpr std::uint64_t standard = std::uint64_t{1} << 21;
  std::uint64_t nodes = standard;

  // Takes the price and says true when the budget holds it; else takes nothing.
  bool spend(std::uint64_t price);
};

// The design whose derived figures come as close as the shape rules allow to
// those of a fired shell of an older design file, fired from `gun` (none for
// sub-munitions). Every figure that had to change is told in a sentence
// appended to `notes`; `own_gun` says whether the gun is the design's own and
// only changes those sentences. The first form has a standard budget of its own.
ShellDesign convert(const Shell& old, const std::optional<Gun>& gun, bool own_gun, std::vector<std::string>& notes);
ShellDesign convert(const Shell& old, const std::optional<Gun>& gun, bool own_gun, std::vector<std::string>& notes,
                    ConversionBudget& budget);

// The fifteen rounds every design may load; a fresh list on every call.
std::vector<ShellDesign> stock_rounds();
// The first stock round of this name, ASCII letter case ignored.
std::optional<ShellDesign> stock_round(std::string_view name);

}  // namespace shell_model

TAVROSEL_JSON_DECLARE(Body);
TAVROSEL_JSON_DECLARE(Shards);
TAVROSEL_JSON_DECLARE(BatchThrow);
TAVROSEL_JSON_DECLARE(Derived);
TAVROSEL_JSON_DECLARE(ShellDesign);
TAVROSEL_JSON_DECLARE(Batch);

}  // namespace sim
