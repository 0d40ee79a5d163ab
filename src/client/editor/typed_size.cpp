// Typing a part's size, the values and names sizing shares, the hard
// limits of engine and gun values and building the sized design.
#include <cctype>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "client/editor/editor_state.hpp"
#include "client/sketch/expr.hpp"
#include "client/editor/units.hpp"
#include "sim/core/maths.hpp"
#include "sim/fittings/wheel.hpp"

namespace client {

using sim::Vec2;

namespace {

std::string_view trimmed(std::string_view s) {
  // The cast matters: std::isspace is undefined for a negative char, which a byte of UTF-8 text
  // can be.
  const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// Follows the pick from its mount to that mount's turret and then to the gun slot. Each index is
// checked before it is used, so a pick that no longer fits the design, or one that is not a gun,
// gives null.
sim::GunSlot* slot_of(sim::Blueprint& d, const Picked& p) {
  if (p.kind != Picked::Kind::Gun || p.index >= d.mounts.size() || d.mounts[p.index].turret >= d.turrets.size())
    return nullptr;
  auto& guns = d.turrets[d.mounts[p.index].turret].guns;
  return p.slot < guns.size() ? &guns[p.slot] : nullptr;
}

const sim::GunSlot* slot_of(const sim::Blueprint& d, const Picked& p) {
  // The other overload only looks the slot up and writes nothing, and its result turns const again
  // on return.
  return slot_of(const_cast<sim::Blueprint&>(d), p);
}

template <class T>
std::string quoted_name(std::string_view word, const std::vector<T>& list, std::size_t i) {
  return fmt::format("{} '{}'", word, i < list.size() ? list[i].name : std::string("?"));
}

std::string upper_first(std::string s) {
  if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}

}  // namespace

// ---- Values, texts and names --------------------------------------------------------

std::optional<double> EditorState::size_value(const Picked& p, SizeDim dim) const {
  // Values come back as the design stores them, power in watts and lengths in metres. No value
  // means that the part lacks this dimension or the pick points past the end, and type_part_size
  // refuses on it.
  if (p.kind == Picked::Kind::Gun) {
    const sim::GunSlot* s = slot_of(design, p);
    if (!s) return std::nullopt;
    switch (dim) {
      case SizeDim::Calibre: return s->gun.caliber;
      case SizeDim::BarrelLength: return s->gun.barrel_length;
      case SizeDim::BreechLength: return s->gun.breech_length;
      case SizeDim::RecoilLength: return s->gun.recoil_length;
      default: return std::nullopt;
    }
  }
  if (p.kind == Picked::Kind::Engine) {
    if (dim != SizeDim::Power || p.index >= design.engines.size()) return std::nullopt;
    return design.engines[p.index].power;
  }
  if (dim != SizeDim::Length && dim != SizeDim::Width) return std::nullopt;
  // The remaining kinds are sized through a box, so only length and width apply, and a part
  // without a box has neither.
  const auto box = part_kind::size_box(part_kind_of(p.kind), design, p.index);
  if (!box) return std::nullopt;
  return dim == SizeDim::Length ? box->length : box->width;
}

std::optional<std::string> EditorState::size_text(const Picked& p, SizeDim dim) const {
  const auto v = size_value(p, dim);
  if (!v) return std::nullopt;
  switch (dim) {
    case SizeDim::Power: return units::kw(*v);
    case SizeDim::Calibre:
    case SizeDim::BreechLength:
    case SizeDim::RecoilLength: return units::mm(*v);
    default: return units::metres(*v);
  }
}

std::string EditorState::size_part_name(const Picked& p) const {
  const sim::Blueprint& d = design;
  switch (p.kind) {
    case Picked::Kind::Gun: return fmt::format("Gun {}", p.slot + 1);
    case Picked::Kind::Engine: return quoted_name("Engine", d.engines, p.index);
    case Picked::Kind::Track: return fmt::format("Track {}", p.index + 1);
    case Picked::Kind::Mount: return "mount";
    case Picked::Kind::Tank: return quoted_name("Fuel tank", d.tanks, p.index);
    case Picked::Kind::Rack: return quoted_name("Rack", d.racks, p.index);
    case Picked::Kind::Station: return "crew station";
    case Picked::Kind::Arm: return "loader arm";
    case Picked::Kind::Rail: return "rail";
    case Picked::Kind::Door: return "door";
    case Picked::Kind::Wheel: {
      if (p.index >= d.wheels.size()) return "?";
      const auto labels = sim::wheels::wheel_labels(d.wheels);
      return upper_first(p.index < labels.size() ? labels[p.index] : std::string("?"));
    }
    case Picked::Kind::MedBay: return quoted_name("Med bay", d.medbays, p.index);
    case Picked::Kind::ScrapBin: return quoted_name("Scrap bin", d.scrap_bins, p.index);
  }
  return "?";
}

// ---- Limits and the sized designs -----------------------------------------------------

namespace resize {

// Gives the refusal text for a value outside its limits, or nothing when it is within them. Here k
// picks the value: 0 and 1 an engine's power in watts, 2 barrel, 3 breech, 4 recoil, anything else
// the calibre, all in metres. The tests are negated so that a NaN fails them too. A calibre of
// 0.075 passes as 75 mm; 1.2 is refused.
std::optional<std::string> gauge_range(std::uint8_t k, double v) {
  switch (k) {
    case 0:
    case 1:
      if (!(v >= 1000.0)) return std::string("an engine has at least 1 kW");
      return std::nullopt;
    case 2:
      if (!(v >= 0.01)) return fmt::format("a {} is at least {} long", "barrel", units::mm(0.01));
      return std::nullopt;
    case 3:
      if (!(v >= 0.01)) return fmt::format("a {} is at least {} long", "breech block", units::mm(0.01));
      return std::nullopt;
    case 4:
      if (!(v >= 0.0)) return std::string("a recoil cannot be less than nothing");
      return std::nullopt;
    default:
      if (!(v >= 0.002 && v <= 1.0)) return fmt::format("a calibre is {} to {} mm", 2, 1000);
      return std::nullopt;
  }
}

sim::Blueprint with_box(const sim::Blueprint& design, const Picked& part, const std::optional<Picked>& twin,
                        const SizeBox& box) {
  sim::Blueprint d = design;
  part_kind::set_size_box(part_kind_of(part.kind), d, part.index, box);
  if (twin) {
    SizeBox m = box;
    m.centre = {box.centre.x, -box.centre.y};
    // Mirroring in the x axis turns an angle a into −a; pi − a is the same axis turned by half a
    // circle, and a rectangle looks alike both ways. A box at (2, 1.5) with angle 0.5 gives its
    // twin (2, −1.5) and about 2.64.
    m.angle = wrap_angle(pi - box.angle);
    part_kind::set_size_box(part_kind_of(twin->kind), d, twin->index, m);
  }
  return d;
}

namespace {

// Writes one value into the part and, for an engine, may shift its centre. A pick that does not
// resolve leaves the design untouched. The value is stored unchecked, so gauge_range has to be
// asked first.
void set_gauge(sim::Blueprint& d, const Picked& p, std::uint8_t k, double value, sim::Pose start, double side0,
               bool about_centre) {
  if (p.kind == Picked::Kind::Gun) {
    sim::GunSlot* s = slot_of(d, p);
    if (!s) return;
    if (k == 2) s->gun.barrel_length = value;
    else if (k == 3) s->gun.breech_length = value;
    else if (k == 4) s->gun.recoil_length = value;
    else if (k == 5) s->gun.caliber = value;
    return;
  }
  if (p.kind != Picked::Kind::Engine || p.index >= d.engines.size()) return;
  sim::Engine& e = d.engines[p.index];
  e.power = value;
  if (about_centre) return;
  // The centre moves by half the growth, so the end opposite the moving one stays put. With k 0,
  // growing from 2.0 m to 2.4 m shifts the centre 0.2 m along u, and the back end remains 1.0 m
  // behind the start. Counting from start and side0, not from the engine's present place, keeps
  // repeated calls from adding up.
  const double t = k == 0 ? 1.0 : -1.0;
  const Vec2 u{sim::maths::cos(start.angle), sim::maths::sin(start.angle)};
  e.pos = start.pos + u * (t * (units::engine_size(value) - side0) / 2.0);
}

}  // namespace

sim::Blueprint with_gauge(const sim::Blueprint& design, const Picked& part, const std::optional<Picked>& twin,
                          std::uint8_t k, double value, sim::Pose engine_start, double start_side,
                          bool about_centre) {
  sim::Blueprint d = design;
  set_gauge(d, part, k, value, engine_start, start_side, about_centre);
  if (twin) {
    const sim::Pose mirrored{{engine_start.pos.x, -engine_start.pos.y}, wrap_angle(pi - engine_start.angle)};
    set_gauge(d, *twin, k, value, mirrored, start_side, about_centre);
  }
  return d;
}

// Maps a dimension to the number that gauge_range and with_gauge expect. An engine's power gives
// 0; for a gun the numbers 2 to 5 are tried until dim_of_end agrees. Parts sized by a box have no
// such number.
std::optional<std::uint8_t> end_for(Picked::Kind kind, SizeDim dim) {
  if (kind == Picked::Kind::Engine) return dim == SizeDim::Power ? std::optional<std::uint8_t>(0) : std::nullopt;
  if (kind != Picked::Kind::Gun) return std::nullopt;
  for (std::uint8_t k = 2; k <= 5; ++k)
    if (dim_of_end(k) == dim) return k;
  return std::nullopt;
}

}  // namespace resize

// ---- Typed lengths ------------------------------------------------------------------------

std::string EditorState::length_text(std::string_view text) const {
  const std::string_view t = trimmed(text);
  // Inside a turret a bare number means millimetres. It counts as bare only if from_chars reads it
  // to the last character: "75" becomes "75 mm", while "7.5 cm" or an expression passes through as
  // typed.
  if (scope.turret && !t.empty()) {
    double v = 0.0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec == std::errc() && end == t.data() + t.size()) return fmt::format("{} mm", t);
  }
  return std::string(t);
}

sim::Result<double> EditorState::typed_length(std::string_view text) const {
  const std::string source = length_text(text);
  const auto values = expr::evaluate_parameters(design.parameters);
  const auto e = expr::parse(source);
  if (!e) return std::unexpected(e.error());
  const auto v = expr::evaluate(*e, design.parameters, values);
  if (!v) return v;
  // Zero, negative, infinite and NaN results are all refused here, since an expression can be well
  // formed and still give no usable length.
  if (!std::isfinite(*v) || !(*v > 0.0))
    return std::unexpected(fmt::format("'{}' is not a length more than zero", trimmed(text)));
  return *v;
}

// ---- Typing a size ---------------------------------------------------------------------------

sim::Result<std::string> EditorState::type_part_size(SizeDim dim, std::string_view text) {
  const auto refuse = [](std::string s) { return sim::Result<std::string>(std::unexpected(std::move(s))); };
  if (resize_drag || part_drag) return refuse("a drag is going on");
  const auto s = sizable();
  if (!s) return refuse("nothing with a size is selected");
  const Picked part = s->first;
  const auto current = size_value(part, dim);
  if (!current) return refuse("it has no such size");

  double v = 0.0;
  const std::string_view t = trimmed(text);
  if (dim == SizeDim::Power) {
    std::string_view body = t;
    // The unit is cut off and the rest read as an expression in kilowatts, so a typed 250 becomes
    // 250000 W with or without it.
    if (body.ends_with("kW") || body.ends_with("kw")) body.remove_suffix(2);
    const auto values = expr::evaluate_parameters(design.parameters);
    const auto e = expr::parse(body);
    if (!e) return refuse(e.error());
    const auto kw = expr::evaluate(*e, design.parameters, values);
    if (!kw) return refuse(kw.error());
    v = *kw * 1000.0;
  } else if (dim == SizeDim::RecoilLength && (t == "0" || t == "0mm" || t == "0 m" || t == "0 mm")) {
    // A recoil may be zero, which typed_length would refuse, so these spellings of nothing skip
    // it.
    v = 0.0;
  } else {
    const auto length = typed_length(text);
    if (!length) return refuse(length.error());
    v = *length;
  }
  const std::string name = size_part_name(part);
  // Retyping the same size succeeds without a commit. The tolerance absorbs the rounding error
  // that converting units can leave.
  if (std::fabs(v - *current) < 1e-12) return fmt::format("{}: unchanged", name);

  const std::optional<Picked> twin = find_twin(part);
  sim::Blueprint next;
  if (dim == SizeDim::Length || dim == SizeDim::Width) {
    // Only the typed side changes; the centre, the angle and the other side are taken over from
    // the present box.
    auto box = part_kind::size_box(part_kind_of(part.kind), design, part.index);
    if (!box) return refuse("it has no size");
    (dim == SizeDim::Length ? box->length : box->width) = v;
    next = resize::with_box(design, part, twin, *box);
  } else {
    const auto k = resize::end_for(part.kind, dim);
    if (!k) return refuse("it has no such size");
    // The hard limits are tested before a design is built, so a value outside them does not reach
    // size_troubles.
    if (auto limit = resize::gauge_range(*k, v)) return refuse(std::move(*limit));
    sim::Pose start;
    double side0 = 0.0;
    if (part.kind == Picked::Kind::Engine) {
      start = {design.engines[part.index].pos, design.engines[part.index].angle};
      side0 = units::engine_size(design.engines[part.index].power);
    }
    // The last argument holds an engine's centre, so a typed power moves both ends alike instead
    // of keeping one end fixed.
    next = resize::with_gauge(design, part, twin, *k, v, start, side0, true);
  }
  std::vector<Picked> parts{part};
  if (twin) parts.push_back(*twin);
  // These lists, like the text in before, must be read ahead of the commit, while they still
  // describe the old size.
  const auto problems = IssueKey::all(compiled.vehicle.issues), warnings = IssueKey::all(compiled.vehicle.warnings);
  const std::vector<std::size_t> fed =
      part.kind == Picked::Kind::Rack ? autoloaders_fed_by(part.index) : std::vector<std::size_t>{};
  const std::string noun = fmt::format("the {}", units::noun(s->second));
  const Trouble trouble = size_troubles(next, design, parts, problems, warnings, fed, noun);
  // A hard trouble stops the change with the design untouched; a milder one lets it through and is
  // added to the status after "; now".
  if (trouble.hard) return refuse(*trouble.hard);
  const std::string before = size_text(part, dim).value_or("");
  commit(std::move(next));
  // Read back from the design, so the status shows the stored value in display units, not the text
  // that was typed.
  const std::string after = size_text(part, dim).value_or("");
  const std::string suffix = trouble.text ? fmt::format("; now {}", *trouble.text) : std::string();
  return fmt::format("{}: {} {} \u2192 {} (typed){}", name, name_of(dim), before, after, suffix);
}

}  // namespace client
