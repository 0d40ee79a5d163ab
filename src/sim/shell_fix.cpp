#include "sim/shell_fix.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace sim {
namespace {

// The longest sub-munition name repeated in front of each problem inside it.
// Prefixes repeat a name once per problem and per level; a peer's design of
// huge names nested deep would otherwise multiply its size many times over.
constexpr std::size_t max_prefix_name = 200;

bool hollow(const ShellDesign& s) {
  return s.nose != Nose::Ball && !std::holds_alternative<Body::Solid>(s.body.value);
}

std::string_view fuse_word(const Fuse& fuse) {
  struct Visit {
    std::string_view operator()(const Fuse::None&) const { return "no fuse"; }
    std::string_view operator()(const Fuse::Impact&) const { return "impact fuse"; }
    std::string_view operator()(const Fuse::Delayed&) const { return "delay fuse"; }
    std::string_view operator()(const Fuse::Timed& t) const {
      return t.set_by_aim ? "time fuse set by the gunner" : "time fuse";
    }
    std::string_view operator()(const Fuse::Proximity&) const { return "proximity fuse"; }
  };
  return std::visit(Visit{}, fuse.value);
}

std::string a_word(std::string_view word) {
  const bool vowel = !word.empty() && std::string_view("aeiou").find(word.front()) != std::string_view::npos;
  return std::string(vowel ? "an " : "a ") + std::string(word);
}

std::string_view nose_word(Nose nose) { return names_of(nose)[static_cast<std::size_t>(nose)]; }

// A name cut to at most max_prefix_name bytes, never inside a UTF-8 sequence.
std::string prefix_name(std::string_view name) {
  if (name.size() <= max_prefix_name) return std::string(name);
  std::size_t end = max_prefix_name;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return std::string(name.substr(0, end)) + "…";
}

// Collects the problems of one walk: every problem takes the path and the
// name prefix of the shell being checked.
struct Collector {
  std::vector<Problem>& out;
  std::vector<std::size_t>& path;
  std::string prefix;

  void add(Rule rule, std::string own, std::optional<std::size_t> batch = std::nullopt) {
    out.push_back(Problem{batch, path, prefix + own, std::move(own), rule});
  }
};

// Rules 1 to 13; false when the calibre is out of range and nothing else of
// this shell can be judged.
bool check_shape(const ShellDesign& s, const Derived& der, Collector& c) {
  const double d = s.caliber;
  if (!std::isfinite(d) || d < 0.002 || d > 1.0) {
    c.add(Rule::CalibreOutOfRange, "the calibre must be between 2 and 1000 mm");
    return false;
  }
  if (s.nose != Nose::Ball) {
    const double minimum = s.nose == Nose::Blunt ? 1.0 : 2.0;
    const double l = s.length_calibres;
    if (!std::isfinite(l) || l < minimum - 1e-9 || l > 5.000000001)
      c.add(Rule::LengthOutOfRange,
            fmt::format("a {} shell is {:.0f} to 5 calibres long (this one is {:.2f})", nose_word(s.nose), minimum, l));
  }
  const bool is_hollow = hollow(s);
  if (s.nose == Nose::Ball && !std::holds_alternative<Body::Solid>(s.body.value))
    c.add(Rule::SolidBall, "a ball is solid: give it a pointed or blunt nose to hollow it");
  if (is_hollow) {
    const double thinnest = std::max(0.05 * d, 0.001);
    if (!std::isfinite(s.wall) || s.wall < thinnest - 1e-9) {
      c.add(Rule::WallTooThin,
            fmt::format("the wall must be at least {:.1f} mm (5 % of the calibre, and 1 mm)", thinnest * 1000.0));
    } else if (s.wall > 0.4 * d + 1e-9) {
      c.add(Rule::WallTooThick, fmt::format("the wall can be at most {:.1f} mm (40 % of the calibre)", 0.4 * d * 1000.0));
    }
    if (s.cavity_length) {
      const double cl = *s.cavity_length;
      if (!std::isfinite(cl) || cl < 0.0) {
        c.add(Rule::BadCavity, "the cavity's length must be a positive number");
      } else if (cl > der.max_cavity + 1e-9) {
        c.add(Rule::BadCavity, fmt::format("the cavity can be at most {:.0f} mm long in this body (it is {:.0f} mm)",
                                           der.max_cavity * 1000.0, cl * 1000.0));
      }
    }
    if (der.fuse_volume > der.cavity_volume + 1e-12)
      c.add(Rule::FuseTooBig, fmt::format("the cavity holds {:.0f} cm³; {} needs {:.0f} cm³", der.cavity_volume * 1e6,
                                          a_word(fuse_word(s.fuse)), der.fuse_volume * 1e6));
  } else if (!std::holds_alternative<Fuse::None>(s.fuse.value)) {
    if (s.nose == Nose::Ball) {
      c.add(Rule::NoRoomForFuse, fmt::format("a ball has no room for {}", a_word(fuse_word(s.fuse))));
    } else {
      c.add(Rule::NoRoomForFuse,
            fmt::format("a solid shot has no room for {}: make it explosive", a_word(fuse_word(s.fuse))));
    }
  }
  const bool no_filling = is_hollow && der.tnt_kg <= 0.0 && der.cavity_volume >= der.fuse_volume;
  if (std::holds_alternative<Body::Explosive>(s.body.value) && no_filling)
    c.add(Rule::NoRoomForTnt, "the cavity has no room left for TNT");
  if (const auto* sc = std::get_if<Body::ShapedCharge>(&s.body.value)) {
    const double so = sc->standoff_calibres;
    if (!std::isfinite(so) || so < 0.0 || so > 2.0) {
      c.add(Rule::StandOffOutOfRange, "the stand-off must be 0 to 2 calibres");
    } else if (no_filling) {
      c.add(Rule::NoRoomForCharge, "the stand-off leaves no room for the charge");
    }
  }
  if (const auto* carrier = std::get_if<Body::Carrier>(&s.body.value)) {
    if (carrier->batches.empty()) c.add(Rule::EmptyCarrier, "a carrier shell needs something to carry");
    if (s.nesting() >= 4) c.add(Rule::NestedTooDeep, "shells may be nested at most 3 deep");
  }
  return true;
}

// Rules 14a to 14f of one batch.
void check_batch(const ShellDesign& s, const Derived& der, const Batch& b, std::size_t i, Collector& c) {
  if (b.count == 0) c.add(Rule::EmptyBatch, "a batch of sub-munitions cannot be empty", i);
  if (!std::isfinite(b.spread_deg) || b.spread_deg < 0.0 || b.spread_deg > 360.0)
    c.add(Rule::SpreadOutOfRange, "spread must be between 0 and 360 degrees", i);
  if (!std::isfinite(b.direction_deg) || std::fabs(b.direction_deg) > 180.0)
    c.add(Rule::DirectionOutOfRange, "direction must be between -180 and 180 degrees", i);
  if (!std::isfinite(b.throw_speed) || b.throw_speed <= 0.0 || b.throw_speed > 3000.0)
    c.add(Rule::ThrowSpeedOutOfRange,
          "the throw speed must be above 0 and at most 3000 m/s (no amount of TNT throws anything faster than 3394 m/s)",
          i);
  const double sub = b.shell.caliber;
  if (hollow(s) && std::isfinite(sub)) {
    if (sub > der.bore + 1e-9) {
      c.add(Rule::SubTooWide, fmt::format("{} ({:.0f} mm) is wider than the cavity ({:.0f} mm)", b.shell.name,
                                          sub * 1000.0, der.bore * 1000.0),
            i);
    } else if (const double length = b.shell.derive().length; length > der.cavity + 1e-9) {
      c.add(Rule::SubTooLong, fmt::format("{} ({:.0f} mm) is longer than the cavity ({:.0f} mm)", b.shell.name,
                                          length * 1000.0, der.cavity * 1000.0),
            i);
    }
  }
}

// Rules 15 to 23.
void check_rest(const ShellDesign& s, const Derived& der, bool fired, Collector& c) {
  const double beside_fuse = der.cavity_volume - der.fuse_volume;
  if (std::holds_alternative<Body::Carrier>(s.body.value) && hollow(s) && beside_fuse >= 0.0 &&
      der.spare_volume < -1e-12)
    c.add(Rule::PayloadTooBig,
          fmt::format("the payload and the TNT that throws it need {:.2f} L; the cavity has {:.2f} L beside the fuse "
                      "({:.2f} L too much)",
                      der.used_volume * 1000.0, beside_fuse * 1000.0, -der.spare_volume * 1000.0));
  const double charge = s.charge_calibres;
  if (fired && (!std::isfinite(charge) || charge < 0.5 || charge > 15.0))
    c.add(Rule::ChargeOutOfRange, "the gunpowder charge must be 0.5 to 15 calibres long");
  if (!fired && charge != 0.0)
    c.add(Rule::ChargeInSubmunition, "a sub-munition is thrown, not fired: it has no gunpowder");
  if (const auto* f = std::get_if<Fuse::Delayed>(&s.fuse.value)) {
    if (!(f->delay_s >= 0.0) || !(f->sensitivity_m >= 0.0))
      c.add(Rule::NegativeDelay, "fuse delay and sensitivity cannot be negative");
  } else if (const auto* t = std::get_if<Fuse::Timed>(&s.fuse.value)) {
    if (!(t->time_s > 0.0) || !std::isfinite(t->time_s)) c.add(Rule::BadFuseTime, "the fuse time must be a positive number");
    if (!std::isfinite(t->offset_m))
      c.add(Rule::BadFuseOffset, "the fuse's distance past the aim point must be a number");
    if (!fired && t->set_by_aim)
      c.add(Rule::AimSetSubmunition, "only the shell the gun fires can have its fuse set by the gunner");
  } else if (const auto* p = std::get_if<Fuse::Proximity>(&s.fuse.value)) {
    if (!(p->distance_m > 0.0) || !std::isfinite(p->distance_m) || p->distance_m > 20.0)
      c.add(Rule::ProximityOutOfRange, "a proximity fuse senses between 0 and 20 m");
    if (!(p->arming_m >= 0.0) || !std::isfinite(p->arming_m))
      c.add(Rule::NegativeArming, "the arming distance cannot be negative");
  }
}

}  // namespace

// Depth first, each batch's own checks before the problems inside it and the
// shell's remaining checks after all its batches. The walk keeps its own
// stack so that a deep design from a peer costs heap, not call stack.
void ShellDesign::find_problems(bool fired, std::vector<std::size_t>& path, std::vector<Problem>& problems) const {
  struct Frame {
    const ShellDesign* design;
    Derived derived;
    bool fired;
    bool judged;               // false when the calibre stopped every other check
    std::size_t next = 0;      // the next batch to check
    std::size_t path_size;     // the path and prefix of this shell, restored when it is done
    std::size_t prefix_size;
  };
  Collector c{problems, path, {}};
  const std::size_t base_path = path.size();
  std::vector<Frame> frames;
  const auto enter = [&](const ShellDesign& s, bool is_fired) {
    Frame f{&s, s.derive(), is_fired, false, 0, path.size(), c.prefix.size()};
    f.judged = check_shape(s, f.derived, c);
    frames.push_back(std::move(f));
  };
  enter(*this, fired);
  while (!frames.empty()) {
    Frame& top = frames.back();
    const auto* carrier = top.judged ? std::get_if<Body::Carrier>(&top.design->body.value) : nullptr;
    if (carrier && top.next < carrier->batches.size()) {
      const std::size_t i = top.next++;
      const Batch& b = carrier->batches[i];
      check_batch(*top.design, top.derived, b, i, c);
      path.push_back(i);
      c.prefix += prefix_name(b.shell.name);
      c.prefix += ": ";
      enter(b.shell, false);
      continue;
    }
    path.resize(top.path_size);
    c.prefix.resize(top.prefix_size);
    if (top.judged) check_rest(*top.design, top.derived, top.fired, c);
    frames.pop_back();
    if (!frames.empty()) {
      path.resize(frames.back().path_size);
      c.prefix.resize(frames.back().prefix_size);
    }
  }
  path.resize(base_path);
}

std::vector<Problem> ShellDesign::find_all(std::span<const Gun> guns) const {
  std::vector<Problem> problems;
  std::vector<std::size_t> path;
  find_problems(true, path, problems);
  for (const Problem& p : problems)
    if (p.rule == Rule::ChargeOutOfRange && p.path.empty()) return problems;
  const Gun* longest = nullptr;
  double longest_chamber = 0.0;
  for (const Gun& g : guns) {
    if (!(std::fabs(g.caliber - caliber) < 0.0005)) continue;
    const double k = shell_model::chamber_calibres(g.caliber, g.breech_length);
    if (k + 1e-9 >= charge_calibres) return problems;
    if (!longest || k >= longest_chamber) {
      longest = &g;
      longest_chamber = k;
    }
  }
  if (!longest) return problems;
  const std::string own = fmt::format(
      "{}: its charge is {:.2f} calibres long ({:.2f} kg of gunpowder); the gun's chamber is {:.2f} calibres "
      "({:.2f} kg). Shorten the charge, or lengthen the breech to {:.0f} mm",
      name, charge_calibres, gunpowder_kg(caliber, charge_calibres), longest_chamber,
      shell_model::gunpowder_capacity(longest->caliber, longest->breech_length),
      (charge_calibres + 1.5) * longest->caliber * 1000.0);
  problems.push_back(Problem{std::nullopt, {}, own, own, Rule::ChamberTooShort});
  return problems;
}

bool ShellDesign::is_valid_for(std::span<const Gun> guns) const { return find_all(guns).empty(); }

}  // namespace sim

namespace sim::shell_fix {

std::vector<Problem> advisory_walk(const ShellDesign& design) {
  std::vector<Problem> out;
  struct Frame {
    const ShellDesign* design;
    std::size_t next;
  };
  std::vector<std::size_t> path;
  std::vector<Frame> frames{{&design, 0}};
  while (!frames.empty()) {
    Frame& top = frames.back();
    const ShellDesign& s = *top.design;
    if (const auto* carrier = std::get_if<Body::Carrier>(&s.body.value)) {
      if (top.next < carrier->batches.size()) {
        const std::size_t i = top.next++;
        path.push_back(i);
        frames.push_back({&carrier->batches[i].shell, 0});
        continue;
      }
    } else if (std::holds_alternative<Body::Explosive>(s.body.value)) {
      const Derived der = s.derive();
      if (std::isfinite(der.mass) && der.mass > 0.0 && der.tnt_kg / der.mass > 0.25) {
        std::string text = fmt::format(
            "it is {:.0f}% TNT by mass; real explosive rounds carry up to about 25% (the heaviest stock round, the "
            "152 mm HE, has 13%)",
            der.tnt_kg / der.mass * 100.0);
        out.push_back(Problem{std::nullopt, path, text, text, Rule::TooMuchTnt});
      }
    }
    frames.pop_back();
    if (!path.empty() && !frames.empty()) path.pop_back();
  }
  return out;
}

std::vector<std::uint32_t> batch_counts(std::span<const Batch> batches) {
  std::vector<std::uint32_t> out;
  out.reserve(batches.size());
  for (const Batch& b : batches) out.push_back(b.count);
  return out;
}

std::vector<std::string> batch_shell_names(std::span<const Batch> batches) {
  std::vector<std::string> out;
  out.reserve(batches.size());
  for (const Batch& b : batches) out.push_back(b.shell.name);
  return out;
}

std::vector<double> batch_throw_speeds(std::span<const Batch> batches) {
  std::vector<double> out;
  out.reserve(batches.size());
  for (const Batch& b : batches) out.push_back(b.throw_speed);
  return out;
}

std::vector<std::uint32_t> scaled_counts(std::span<const std::uint32_t> counts, double factor) {
  constexpr double u32_max = 4294967295.0;
  std::vector<std::uint32_t> out;
  out.reserve(counts.size());
  for (const std::uint32_t c : counts) {
    const double x = std::floor(static_cast<double>(c) * factor);
    // NaN fails both tests and becomes 0, like a factor of 0.
    const std::uint32_t cut = x > 0.0 ? static_cast<std::uint32_t>(std::min(x, u32_max)) : 0;
    out.push_back(cut == 0 ? 1 : std::min(cut, std::max(c, std::uint32_t{1})));
  }
  return out;
}

}  // namespace sim::shell_fix
