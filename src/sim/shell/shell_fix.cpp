/*
 * Checks a shell design and the sub-munitions nested in it against the limits a round must keep,
 * proposes changes that mend each fault, and can apply them until the design passes.
 * ShellDesign::find_all walks the tree and reports problems, each addressed by a path: the batch
 * indices that lead from the top shell to the one at fault. fixes_for turns a problem into
 * candidate changes and keeps those that make it vanish when tried on a copy. fix_all_for repeats
 * find, choose and apply on the design itself, and falls back to a plain solid shot when that
 * leads nowhere. The limits tested while finding and the values proposed while mending are written
 * separately and have to agree.
 */
#include "sim/shell/shell_fix.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

#include <fmt/format.h>

#include "sim/core/format.hpp"
#include "sim/core/minmax.hpp"

namespace sim {
namespace {

// The longest sub-munition name repeated in front of each problem inside it.
// Prefixes repeat a name once per problem and per level; a peer's design of
// huge names nested deep would otherwise multiply its size many times over.
constexpr std::size_t max_prefix_name = 200;

// A ball counts as not hollow whatever its body says. A ball with a filling therefore gets
// Rule::SolidBall and skips the wall and cavity checks, whose numbers would mean little for it.
bool hollow(const ShellDesign& s) {
  return s.nose != Nose::Ball && !std::holds_alternative<Body::Solid>(s.body.value);
}

// The words carry no article, so that a_word can put the right one in front. The views point at
// string literals and stay valid after the call.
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

// Looks at the first letter alone, in lower case: "impact fuse" becomes "an impact fuse" and "time
// fuse" becomes "a time fuse". An empty word gets "a ".
std::string a_word(std::string_view word) {
  const bool vowel = !word.empty() && std::string_view("aeiou").find(word.front()) != std::string_view::npos;
  return std::string(vowel ? "an " : "a ") + std::string(word);
}

// The enumerator's value is the index into the name table, so the table has to follow the
// enumerators' order from zero.
std::string_view nose_word(Nose nose) { return names_of(nose)[static_cast<std::size_t>(nose)]; }

// A name cut to at most max_prefix_name bytes, never inside a UTF-8 sequence.
std::string prefix_name(std::string_view name) {
  if (name.size() <= max_prefix_name) return std::string(name);
  // A byte of the form 10xxxxxx continues a character, so the cut moves back until it stands on a
  // first byte. With a three-byte character at bytes 199 to 201, byte 200 is a continuation, the
  // cut moves to 199 and the whole character is dropped. Reading name[end] is within bounds
  // because the name is longer than the limit here.
  std::size_t end = max_prefix_name;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  // The ellipsis comes on top of the limit, so a cut name can be slightly longer than
  // max_prefix_name bytes.
  return std::string(name.substr(0, end)) + "…";
}

// Collects the problems of one walk: every problem takes the path and the
// name prefix of the shell being checked.
struct Collector {
  // Both references belong to the caller. The walk lengthens and shortens the path in place, and
  // add copies it as it stands at that moment, so the path must already be right for the shell
  // being judged when add is called.
  std::vector<Problem>& out;
  std::vector<std::size_t>& path;
  std::string prefix;

  // A batch index is given when the fault lies with one batch of this shell; the path then still
  // leads to the carrier, not into the batch. The text is stored twice, with and without the names
  // in front. Braced initialisers are evaluated left to right, so the prefixed copy is made before
  // `own` is moved from.
  void add(Rule rule, std::string own, std::optional<std::size_t> batch = std::nullopt) {
    out.push_back(Problem{batch, path, prefix + own, std::move(own), {}, rule});
  }
};

// The checks of the shell itself, up to its nesting; false when the calibre
// is out of range and nothing else of this shell can be judged.
bool check_shape(const ShellDesign& s, const Derived& der, Collector& c) {
  const double d = s.caliber;
  // The finite test is needed for NaN, which would pass both comparisons. Returning false makes
  // the walk skip this shell's batches and its remaining checks, since the other limits scale with
  // the calibre.
  if (!std::isfinite(d) || d < 0.002 || d > 1.0) {
    c.add(Rule::CalibreOutOfRange, "the calibre must be between 2 and 1000 mm");
    return false;
  }
  if (s.nose != Nose::Ball) {
    // A blunt shell may be 1 calibre long, the other noses that reach this point need 2. The 1e-9
    // on either end lets through a length that rounding has pushed just past the limit.
    const double minimum = s.nose == Nose::Blunt ? 1.0 : 2.0;
    const double l = s.length_calibres;
    if (!std::isfinite(l) || l < minimum - 1e-9 || l > 5.000000001)
      c.add(Rule::LengthOutOfRange,
            fmt::format("a {} shell is {} to 5 calibres long (this one is {})", nose_word(s.nose), fixed(minimum, 0),
                        fixed(l, 2)));
  }
  // From here on the cavity checks run for a hollow body, and for any other body a fuse is itself
  // a fault because there is nowhere to put it.
  const bool is_hollow = hollow(s);
  if (s.nose == Nose::Ball && !std::holds_alternative<Body::Solid>(s.body.value))
    c.add(Rule::SolidBall, "a ball is solid: give it a pointed or blunt nose to hollow it");
  if (is_hollow) {
    // The two lower limits meet at a calibre of 20 mm. A 75 mm shell needs 3.75 mm, while a 10 mm
    // one needs 1 mm rather than 0.5 mm.
    const double thinnest = std::max(0.05 * d, 0.001);
    if (!std::isfinite(s.wall) || s.wall < thinnest - 1e-9) {
      c.add(Rule::WallTooThin,
            fmt::format("the wall must be at least {} mm (5 % of the calibre, and 1 mm)", fixed(thinnest * 1000.0, 1)));
    } else if (s.wall > 0.4 * d + 1e-9) {
      c.add(Rule::WallTooThick, fmt::format("the wall can be at most {} mm (40 % of the calibre)", fixed(0.4 * d * 1000.0, 1)));
    }
    // No cavity length means the cavity reaches as far as the body allows, so there is no number
    // to check.
    if (s.cavity_length) {
      const double cl = *s.cavity_length;
      if (!std::isfinite(cl) || cl < 0.0) {
        c.add(Rule::BadCavity, "the cavity's length must be a positive number");
      } else if (cl > der.max_cavity + 1e-9) {
        c.add(Rule::BadCavity, fmt::format("the cavity can be at most {} mm long in this body (it is {} mm)",
                                           fixed(der.max_cavity * 1000.0, 0), fixed(cl * 1000.0, 0)));
      }
    }
    // Compares volumes in cubic metres; the factor 1e6 turns them into cm³ for the message. The
    // slack of 1e-12 m³ is a thousandth of a cubic millimetre.
    if (der.fuse_volume > der.cavity_volume + 1e-12)
      c.add(Rule::FuseTooBig, fmt::format("the cavity holds {} cm³; {} needs {} cm³", fixed(der.cavity_volume * 1e6, 0),
                                          a_word(fuse_word(s.fuse)), fixed(der.fuse_volume * 1e6, 0)));
  } else if (!std::holds_alternative<Fuse::None>(s.fuse.value)) {
    // A ball is told apart because making it explosive does not help: a ball is solid by rule, and
    // MakeExplosive refuses it.
    if (s.nose == Nose::Ball) {
      c.add(Rule::NoRoomForFuse, fmt::format("a ball has no room for {}", a_word(fuse_word(s.fuse))));
    } else {
      c.add(Rule::NoRoomForFuse,
            fmt::format("a solid shot has no room for {}: make it explosive", a_word(fuse_word(s.fuse))));
    }
  }
  // Holds just when the fuse itself fits. With a fuse larger than the cavity, FuseTooBig already
  // names the cause, and a second complaint about missing TNT would send the player after the
  // wrong thing.
  const bool no_filling = is_hollow && der.tnt_kg <= 0.0 && der.cavity_volume >= der.fuse_volume;
  if (std::holds_alternative<Body::Explosive>(s.body.value) && no_filling)
    c.add(Rule::NoRoomForTnt, "the cavity has no room left for TNT");
  if (const auto* sc = std::get_if<Body::ShapedCharge>(&s.body.value)) {
    // An illegal stand-off is reported alone. Whether it leaves room for the charge is asked once
    // the number itself is in range.
    const double so = sc->standoff_calibres;
    if (!std::isfinite(so) || so < 0.0 || so > 2.0) {
      c.add(Rule::StandOffOutOfRange, "the stand-off must be 0 to 2 calibres");
    } else if (no_filling) {
      c.add(Rule::NoRoomForCharge, "the stand-off leaves no room for the charge");
    }
  }
  if (const auto* carrier = std::get_if<Body::Carrier>(&s.body.value)) {
    if (carrier->batches.empty()) c.add(Rule::EmptyCarrier, "a carrier shell needs something to carry");
    // The walk asks this of each carrier it judges, so the problem lands on the shell whose own
    // subtree is too deep. The Flatten fix starts counting levels at that same shell.
    if (s.nesting() >= 4) c.add(Rule::NestedTooDeep, "shells may be nested at most 3 deep");
  }
  return true;
}

// The checks of one batch, before the problems inside its sub-munition.
void check_batch(const ShellDesign& s, const Derived& der, const Batch& b, std::size_t i, Collector& c) {
  // The batch index goes along with each problem here, while the path stays that of the carrier.
  // batch_candidates relies on that pair to find the batch again.
  if (b.count == 0) c.add(Rule::EmptyBatch, "a batch of sub-munitions cannot be empty", i);
  if (!std::isfinite(b.spread_deg) || b.spread_deg < 0.0 || b.spread_deg > 360.0)
    c.add(Rule::SpreadOutOfRange, "spread must be between 0 and 360 degrees", i);
  if (!std::isfinite(b.direction_deg) || std::fabs(b.direction_deg) > 180.0)
    c.add(Rule::DirectionOutOfRange, "direction must be between -180 and 180 degrees", i);
  // Zero is refused and 3000 is allowed. NaN is caught by the finite test, as it is for spread and
  // direction.
  if (!std::isfinite(b.throw_speed) || b.throw_speed <= 0.0 || b.throw_speed > 3000.0)
    c.add(Rule::ThrowSpeedOutOfRange,
          "the throw speed must be above 0 and at most 3000 m/s (no amount of TNT throws anything faster than 3394 m/s)",
          i);
  // A calibre that is NaN or infinite is skipped here, because the walk enters the sub-munition
  // next and reports it there.
  const double sub = b.shell.caliber;
  if (hollow(s) && std::isfinite(sub)) {
    if (sub > der.bore + 1e-9) {
      c.add(Rule::SubTooWide, fmt::format("{} ({} mm) is wider than the cavity ({} mm)", b.shell.name,
                                          fixed(sub * 1000.0, 0), fixed(der.bore * 1000.0, 0)),
            i);
    } else if (const double length = b.shell.derive().length; length > der.cavity + 1e-9) {
      // Reached when the width fits, so a batch that is both too wide and too long shows one
      // problem at a time. Once the sub-munition is narrower, its length in metres is different
      // anyway.
      c.add(Rule::SubTooLong, fmt::format("{} ({} mm) is longer than the cavity ({} mm)", b.shell.name,
                                          fixed(length * 1000.0, 0), fixed(der.cavity * 1000.0, 0)),
            i);
    }
  }
}

// The checks after all batches: payload room, sub-munition count, charge and fuse.
void check_rest(const ShellDesign& s, const Derived& der, bool fired, Collector& c) {
  // The room left after the fuse. When it is negative the fuse alone is too big, which check_shape
  // has reported, and the payload is not blamed as well. Spare volume is negative by the amount
  // that is missing; the factor 1000 turns m³ into litres.
  const double beside_fuse = der.cavity_volume - der.fuse_volume;
  if (std::holds_alternative<Body::Carrier>(s.body.value) && hollow(s) && beside_fuse >= 0.0 &&
      der.spare_volume < -1e-12)
    c.add(Rule::PayloadTooBig,
          fmt::format("the payload and the TNT that throws it need {} L; the cavity has {} L beside the fuse "
                      "({} L too much)",
                      fixed(der.used_volume * 1000.0, 2), fixed(beside_fuse * 1000.0, 2),
                      fixed(-der.spare_volume * 1000.0, 2)));
  if (std::holds_alternative<Body::Carrier>(s.body.value)) {
    // The total includes nested sub-munitions, so a small count at the top can still break the
    // cap: 20 carriers with 30 bomblets each already bring 600 bomblets.
    const std::uint64_t subs = s.submunition_count();
    if (subs > shell_fix::max_submunitions)
      c.add(Rule::TooManySubmunitions,
            fmt::format("a shell can carry at most {} sub-munitions, nested ones included (this one carries {})",
                        shell_fix::max_submunitions, subs));
  }
  // Gunpowder belongs to the shell that leaves the gun. That one needs 0.5 to 15 calibres of it,
  // and a sub-munition must hold exactly 0, so a NaN charge is refused in both cases.
  const double charge = s.charge_calibres;
  if (fired && (!std::isfinite(charge) || charge < 0.5 || charge > 15.0))
    c.add(Rule::ChargeOutOfRange, "the gunpowder charge must be 0.5 to 15 calibres long");
  if (!fired && charge != 0.0)
    c.add(Rule::ChargeInSubmunition, "a sub-munition is thrown, not fired: it has no gunpowder");
  if (const auto* f = std::get_if<Fuse::Delayed>(&s.fuse.value)) {
    // Written as a negated comparison so that NaN is refused too; zero passes for both numbers.
    if (!(f->delay_s >= 0.0) || !(f->sensitivity_m >= 0.0))
      c.add(Rule::NegativeDelay, "fuse delay and sensitivity cannot be negative");
  } else if (const auto* t = std::get_if<Fuse::Timed>(&s.fuse.value)) {
    // The time must be valid even when the gunner sets the fuse, because it serves when nothing is
    // aimed at. The offset may be negative, which means short of the aim point, so it need only be
    // finite.
    if (!(t->time_s > 0.0) || !std::isfinite(t->time_s)) c.add(Rule::BadFuseTime, "the fuse time must be a positive number");
    if (!std::isfinite(t->offset_m))
      c.add(Rule::BadFuseOffset, "the fuse's distance past the aim point must be a number");
    // A sub-munition leaves its carrier without a gunner to set its fuse, so the flag is refused
    // below the top shell.
    if (!fired && t->set_by_aim)
      c.add(Rule::AimSetSubmunition, "only the shell the gun fires can have its fuse set by the gunner");
  } else if (const auto* p = std::get_if<Fuse::Proximity>(&s.fuse.value)) {
    // The distance must be above 0 and may reach 20 m; the arming distance below may be 0. The
    // negated comparisons catch NaN.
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
  // One shell on the way from the top to the shell being checked. The derived numbers are worked
  // out once on entry and kept, because the shape check, each batch check and the closing checks
  // all read them.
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
  // The caller may hand in a path that is not empty. What it held is left in place, and the length
  // is restored at the end.
  const std::size_t base_path = path.size();
  std::vector<Frame> frames;
  // Call this after path and prefix have been extended for the new shell: the sizes stored here
  // are the ones its own late checks return to. It can reallocate `frames`, so a reference into
  // that vector is dead afterwards.
  const auto enter = [&](const ShellDesign& s, bool is_fired) {
    Frame f{&s, s.derive(), is_fired, false, 0, path.size(), c.prefix.size()};
    f.judged = check_shape(s, f.derived, c);
    frames.push_back(std::move(f));
  };
  enter(*this, fired);
  while (!frames.empty()) {
    Frame& top = frames.back();
    // A shell whose calibre stopped the checks yields no carrier, so its batches are never entered
    // and its frame is finished at once.
    const auto* carrier = top.judged ? std::get_if<Body::Carrier>(&top.design->body.value) : nullptr;
    if (carrier && top.next < carrier->batches.size()) {
      // The counter moves on before the sub-munition's frame is pushed, since `top` may dangle
      // after that. The batch reference stays good because it points into the design, not into the
      // frames.
      const std::size_t i = top.next++;
      const Batch& b = carrier->batches[i];
      check_batch(*top.design, top.derived, b, i, c);
      path.push_back(i);
      // A fault inside a batch named "Bomblet" reads "Bomblet: the calibre must be ...", and one
      // level deeper a second name is added behind the first.
      c.prefix += prefix_name(b.shell.name);
      c.prefix += ": ";
      enter(b.shell, false);
      continue;
    }
    // All batches are done. The closing checks must report under this shell's own path and names,
    // so both are cut back to the sizes noted on entry.
    path.resize(top.path_size);
    c.prefix.resize(top.prefix_size);
    if (top.judged) check_rest(*top.design, top.derived, top.fired, c);
    frames.pop_back();
    if (!frames.empty()) {
      // Back to the parent's path and names before its next batch. Without this the index of batch
      // 1 would be appended behind that of batch 0, and the problem would carry the path {0, 1}
      // instead of {1}.
      path.resize(frames.back().path_size);
      c.prefix.resize(frames.back().prefix_size);
    }
  }
  path.resize(base_path);
}

// The design's own problems come first, then at most one about the guns: whether the charge fits
// the chamber of a gun that takes the round. With no guns given, the design is judged by itself,
// which the searches further down use.
std::vector<Problem> ShellDesign::find_all(std::span<const Gun> guns) const {
  std::vector<Problem> problems;
  std::vector<std::size_t> path;
  find_problems(true, path, problems);
  // A charge that is itself out of range on the top shell is not measured against chambers; the
  // number has to be mended first.
  for (const Problem& p : problems)
    if (p.rule == Rule::ChargeOutOfRange && p.path.empty()) return problems;
  const Gun* longest = nullptr;
  double longest_chamber = 0.0;
  for (const Gun& g : guns) {
    // A gun takes the round when the calibres differ by less than half a millimetre. The negated
    // form leaves out a NaN calibre on either side.
    if (!(std::fabs(g.caliber - caliber) < 0.0005)) continue;
    const double k = shell_model::chamber_calibres(g.caliber, g.breech_length);
    // One gun that can hold the charge is enough, and the others are then not looked at.
    if (k + 1e-9 >= charge_calibres) return problems;
    if (!longest || k >= longest_chamber) {
      longest = &g;
      longest_chamber = k;
    }
  }
  // No gun of this calibre is no fault of the shell.
  if (!longest) return problems;
  // Names the longest chamber found, as it comes closest to fitting. The breech asked for is the
  // charge plus 1.5 calibres: a charge of 4.5 calibres at 100 mm asks for 600 mm.
  const std::string own = fmt::format(
      "{}: its charge is {} calibres long ({} kg of gunpowder); the gun's chamber is {} calibres "
      "({} kg). Shorten the charge, or lengthen the breech to {} mm",
      name, fixed(charge_calibres, 2), fixed(gunpowder_kg(caliber, charge_calibres), 2), fixed(longest_chamber, 2),
      fixed(shell_model::gunpowder_capacity(longest->caliber, longest->breech_length), 2),
      fixed((charge_calibres + 1.5) * longest->caliber * 1000.0, 0));
  // No batch and an empty path: the fault belongs to the top shell. The sentence already starts
  // with the shell's name, so both texts are the same.
  problems.push_back(Problem{std::nullopt, {}, own, own, {}, Rule::ChamberTooShort});
  return problems;
}

bool ShellDesign::is_valid_for(std::span<const Gun> guns) const { return find_all(guns).empty(); }

}  // namespace sim

namespace sim::shell_fix {

// Finds explosive shells with an unusually high share of TNT, anywhere in the tree. This is advice
// and not a rule, so find_all does not report it and is_valid_for does not depend on it. Carriers
// are walked through but not judged themselves.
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
        // Advance before pushing, because the push may move the frames and leave `top` dangling.
        // The path gains one index for each frame but the first.
        const std::size_t i = top.next++;
        path.push_back(i);
        frames.push_back({&carrier->batches[i].shell, 0});
        continue;
      }
    } else if (std::holds_alternative<Body::Explosive>(s.body.value)) {
      const Derived der = s.derive();
      // The share must be above a quarter; exactly 25 % passes. A shell with 3 kg of TNT in 10 kg
      // has a share of 0.3 and is reported as 30 %. Without a positive finite mass there is no
      // share to speak of.
      if (std::isfinite(der.mass) && der.mass > 0.0 && der.tnt_kg / der.mass > 0.25) {
        std::string text = fmt::format(
            "it is {}% TNT by mass; real explosive rounds carry up to about 25% (the heaviest stock round, the "
            "152 mm HE, has 13%)",
            fixed(der.tnt_kg / der.mass * 100.0, 0));
        out.push_back(Problem{std::nullopt, path, text, text, {}, Rule::TooMuchTnt});
      }
    }
    frames.pop_back();
    // Takes off the index that led to the finished shell. The top shell has none, so the path
    // stays as it is when the last frame goes.
    if (!path.empty() && !frames.empty()) path.pop_back();
  }
  return out;
}

// One entry per batch, in batch order, as in the two functions below. Apply and describe_counts
// pair these lists up by index, so that order is the only link between a number and its batch.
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

// Scales all counts by one factor, rounding down, but keeps at least 1 and never goes above the
// count given. A factor of 0.3 turns 12, 5 and 1 into 3, 1 and 1. A batch given as 0 also comes
// out as 1.
std::vector<std::uint32_t> scaled_counts(std::span<const std::uint32_t> counts, double factor) {
  constexpr double u32_max = 4294967295.0;
  std::vector<std::uint32_t> out;
  out.reserve(counts.size());
  for (const std::uint32_t c : counts) {
    // The product is cut to the largest 32-bit value before the cast, because converting a larger
    // double to an integer is undefined.
    const double x = std::floor(static_cast<double>(c) * factor);
    // NaN fails both tests and becomes 0, like a factor of 0.
    const std::uint32_t cut = x > 0.0 ? static_cast<std::uint32_t>(std::min(x, u32_max)) : 0;
    out.push_back(cut == 0 ? 1 : std::min(cut, std::max(c, std::uint32_t{1})));
  }
  return out;
}

}  // namespace sim::shell_fix

// ---------------------------------------------------------------------------
// Fixes

namespace sim {
namespace {

Body::Carrier* carrier_of(ShellDesign& s) { return std::get_if<Body::Carrier>(&s.body.value); }

// The shell at `path` below the root, or null when a step leads nowhere.
ShellDesign* follow(ShellDesign& root, std::span<const std::size_t> path) {
  // An empty path gives the root itself. The pointer leads into the design's own batches, so it
  // dies when a batch list on the way is changed or replaced.
  ShellDesign* s = &root;
  for (const std::size_t i : path) {
    Body::Carrier* c = carrier_of(*s);
    if (!c || i >= c->batches.size()) return nullptr;
    s = &c->batches[i].shell;
  }
  return s;
}

// Returns false, with the design unchanged, when the number belongs to a body or fuse the shell
// does not have, such as a stand-off on a solid shot.
bool set_number(ShellDesign& s, const FixAction::SetNumber& f) {
  switch (f.number) {
    case DesignNumber::Caliber: s.caliber = f.value; return true;
    case DesignNumber::LengthCalibres: s.length_calibres = f.value; return true;
    case DesignNumber::Wall: s.wall = f.value; return true;
    // Storing a length here also ends the state in which the cavity simply reaches as far as it
    // can; FullCavity restores it.
    case DesignNumber::CavityLength: s.cavity_length = f.value; return true;
    case DesignNumber::ChargeCalibres: s.charge_calibres = f.value; return true;
    case DesignNumber::StandoffCalibres:
      if (auto* sc = std::get_if<Body::ShapedCharge>(&s.body.value)) {
        sc->standoff_calibres = f.value;
        return true;
      }
      return false;
    case DesignNumber::FuseTime:
      if (auto* t = std::get_if<Fuse::Timed>(&s.fuse.value)) {
        t->time_s = f.value;
        return true;
      }
      return false;
  }
  return false;
}

// Carries out one fix on the shell its path led to. Each overload tells whether the fix applied,
// and those that can refuse do so before their first change, so false means an untouched design.
struct Apply {
  ShellDesign& s;

  bool operator()(const FixAction::SetNumber& f) const { return set_number(s, f); }
  bool operator()(const FixAction::FullCavity&) const {
    s.cavity_length.reset();
    return true;
  }
  bool operator()(const FixAction::SetNose& f) const {
    s.nose = f.nose;
    return true;
  }
  bool operator()(const FixAction::MakeSolid&) const {
    // The fuse goes with the filling: a solid shot with a fuse left in it would break
    // NoRoomForFuse at once.
    s.body = Body{Body::Solid{}};
    s.fuse = Fuse{Fuse::None{}};
    return true;
  }
  bool operator()(const FixAction::MakeExplosive&) const {
    // Refused before anything changes: a caller may apply fixes to the design
    // it keeps, and a refusal must leave that design as it was.
    if (s.nose == Nose::Ball) return false;
    s.body = Body{Body::Explosive{}};
    // A former solid shot may have no usable wall, so one is chosen: a tenth of the calibre, but
    // at least the legal minimum. At 100 mm a wall of 0 becomes 10 mm, and at 8 mm it becomes 1 mm
    // instead of 0.8 mm. A wall that is already thick enough stays.
    const double thinnest = geom::max_num(0.05 * s.caliber, 0.001);
    if (!std::isfinite(s.wall) || !(s.wall >= thinnest)) s.wall = geom::max_num(0.1 * s.caliber, thinnest);
    return true;
  }
  bool operator()(const FixAction::SetCounts& f) const {
    Body::Carrier* c = carrier_of(s);
    // The lists were made for a certain number of batches. If the carrier has another number now,
    // the entries no longer match and the fix is refused.
    if (!c || c->batches.size() != f.new_.size()) return false;
    for (std::size_t i = 0; i < f.new_.size(); ++i) c->batches[i].count = f.new_[i];
    return true;
  }
  bool operator()(const FixAction::SetThrowSpeeds& f) const {
    Body::Carrier* c = carrier_of(s);
    if (!c || c->batches.size() != f.new_.size()) return false;
    for (std::size_t i = 0; i < f.new_.size(); ++i) c->batches[i].throw_speed = f.new_[i];
    return true;
  }
  Batch* batch(std::size_t i) const {
    Body::Carrier* c = carrier_of(s);
    return c && i < c->batches.size() ? &c->batches[i] : nullptr;
  }
  bool operator()(const FixAction::ShrinkSub& f) const {
    Batch* b = batch(f.batch);
    if (!b) return false;
    // The ratio of new to old calibre; from 40 to 30 mm it is 0.75. An old calibre of 0 or NaN
    // gives no usable ratio, and the fix is refused before anything is scaled.
    const double g = f.new_ / b->shell.caliber;
    if (!(g > 0.0) || !std::isfinite(g)) return false;
    shell_fix::scale_design(b->shell, g);
    // Multiplying by the ratio can miss the target by a rounding error, which might leave the
    // shell a hair too wide, so the exact value is written afterwards.
    b->shell.caliber = f.new_;
    return true;
  }
  bool operator()(const FixAction::SubLength& f) const {
    Batch* b = batch(f.batch);
    if (!b) return false;
    b->shell.length_calibres = f.new_;
    return true;
  }
  bool operator()(const FixAction::SetSpread& f) const {
    Batch* b = batch(f.batch);
    if (!b) return false;
    b->spread_deg = f.value;
    return true;
  }
  bool operator()(const FixAction::SetDirection& f) const {
    Batch* b = batch(f.batch);
    if (!b) return false;
    b->direction_deg = f.value;
    return true;
  }
  bool operator()(const FixAction::AddBatch&) const {
    if (!carrier_of(s)) return false;
    // The new batch is made to suit this carrier as it stands, before being added to the list.
    Batch added = Batch::default_for(s);
    carrier_of(s)->batches.push_back(std::move(added));
    return true;
  }
  bool operator()(const FixAction::Flatten& f) const {
    // This shell counts as level 0, the same start that candidates uses when it counts the
    // carriers for the text.
    shell_fix::flatten(s, 0, f.solid);
    return true;
  }
  bool operator()(const FixAction::SetFuse& f) const {
    s.fuse = f.fuse;
    return true;
  }
};

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += " and ";
    out += parts[i];
  }
  return out;
}

std::string describe_counts(const FixAction::SetCounts& f) {
  // With a single batch the bare numbers are clear enough. With several, the new counts carry
  // names, as in "Carry 8 bomblets and 1 flare instead of 12 and 1".
  if (f.old.size() == 1) return fmt::format("Carry {} instead of {}", f.new_.empty() ? 0 : f.new_[0], f.old[0]);
  std::vector<std::string> now;
  // Stops at the shorter list, so a fix whose names and counts differ in number cannot read past
  // the end.
  for (std::size_t i = 0; i < std::min(f.new_.size(), f.names.size()); ++i) {
    const std::string& name = f.names[i];
    if (f.new_[i] == 1) {
      now.push_back("1 " + name);
    } else {
      now.push_back(fmt::format("{} {}{}", f.new_[i], name, !name.empty() && name.back() == 's' ? "" : "s"));
    }
  }
  std::vector<std::string> before;
  for (const std::uint32_t c : f.old) before.push_back(std::to_string(c));
  return fmt::format("Carry {} instead of {}", joined(now), joined(before));
}

// Tells two kinds of change apart by counting the entries that differ. One differing batch is
// described by its exact speeds; otherwise the text gives a rough percentage for all of them, as
// slower_throw scales every batch by one factor.
std::string describe_speeds(const FixAction::SetThrowSpeeds& f) {
  using shell_fix::number_text;
  const std::size_t n = std::max(f.old.size(), f.new_.size());
  std::size_t differing = 0;
  std::size_t at = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // A NaN never equals, and an index in one list only differs.
    if (i >= f.old.size() || i >= f.new_.size() || !(f.old[i] == f.new_[i])) {
      ++differing;
      at = i;
    }
  }
  if (differing == 1 && at < f.old.size() && at < f.new_.size())
    return fmt::format("Throw them out at {} m/s instead of {} m/s", number_text(f.new_[at]), number_text(f.old[at]));
  double slower = 0.0;
  // The first batch stands for all: from 300 to 240 m/s gives 20 % slower. Where its old speed is
  // zero, negative or not finite, the division is left out and the text says 0 %.
  if (!f.old.empty() && !f.new_.empty() && f.old[0] > 0.0 && std::isfinite(f.old[0]))
    slower = (1.0 - f.new_[0] / f.old[0]) * 100.0;
  return fmt::format("Throw every batch out about {}% slower", fixed(slower, 0));
}

// Describes the fuse as a change, so the wording follows what a fix alters on it. Times are shown
// in milliseconds and the sensitivity in millimetres, hence the factors of 1000.
std::string describe_fuse(const Fuse& fuse) {
  using shell_fix::number_text;
  struct Visit {
    std::string operator()(const Fuse::None&) const { return "Remove the fuse"; }
    std::string operator()(const Fuse::Impact&) const { return "Use an impact fuse"; }
    std::string operator()(const Fuse::Delayed& f) const {
      return fmt::format("Set the fuse delay to {} ms and its sensitivity to {} mm", number_text(f.delay_s * 1000.0),
                         number_text(f.sensitivity_m * 1000.0));
    }
    std::string operator()(const Fuse::Timed& f) const {
      // For a fuse the gunner sets, the offset is what gets mended. One that is not set by aim is
      // described by its time, which also suits the fix that takes the setting away from a
      // sub-munition.
      if (f.set_by_aim) return fmt::format("Set the fuse offset to {} m", number_text(f.offset_m));
      return fmt::format("Make the fuse a fixed time of {} ms", number_text(f.time_s * 1000.0));
    }
    std::string operator()(const Fuse::Proximity& f) const {
      return fmt::format("Set the proximity fuse to sense within {} m, armed after {} m", number_text(f.distance_m),
                         number_text(f.arming_m));
    }
  };
  return std::visit(Visit{}, fuse.value);
}

std::string describe_number(const FixAction::SetNumber& f) {
  using shell_fix::mm_text;
  using shell_fix::number_text;
  switch (f.number) {
    case DesignNumber::Caliber: return fmt::format("Set the calibre to {} mm", mm_text(f.value));
    case DesignNumber::LengthCalibres: return fmt::format("Make it {} calibres long", number_text(f.value));
    case DesignNumber::Wall: return fmt::format("Make the wall {} mm thick", mm_text(f.value));
    case DesignNumber::CavityLength: return fmt::format("Make the cavity {} mm long", mm_text(f.value));
    case DesignNumber::StandoffCalibres: return fmt::format("Set the stand-off to {} calibres", number_text(f.value));
    case DesignNumber::ChargeCalibres:
      // A charge of zero is the fix for a sub-munition that holds gunpowder, so it gets its own
      // sentence.
      if (f.value == 0.0) return "Take out the gunpowder";
      return fmt::format("Set the gunpowder charge to {} calibres", number_text(f.value));
    case DesignNumber::FuseTime: return fmt::format("Set the fuse time to {} s", number_text(f.value));
  }
  return {};
}

}  // namespace

// The path is followed from this shell, and an empty one means the shell itself. Returns false
// when the path leads nowhere or the fix does not suit the shell found there. Success says nothing
// about whether the problem is gone; fix_takes_effect tests that.
bool ShellDesign::apply_fix(std::span<const std::size_t> path, const FixAction& fix) {
  ShellDesign* s = follow(*this, path);
  if (!s) return false;
  return std::visit(Apply{*s}, fix.value);
}

// Builds the sentence from the values stored in the fix alone, without the design. It therefore
// still reads correctly after the fix has been applied, which is when the repair loop asks for it.
std::string FixAction::describe() const {
  using shell_fix::mm_text;
  using shell_fix::number_text;
  struct Visit {
    std::string operator()(const SetNumber& f) const { return describe_number(f); }
    std::string operator()(const FullCavity&) const { return "Hollow the body as far as it goes"; }
    std::string operator()(const SetNose& f) const {
      return fmt::format("Give it a {} nose", names_of(f.nose)[static_cast<std::size_t>(f.nose)]);
    }
    std::string operator()(const MakeSolid&) const { return "Make it a solid shot"; }
    std::string operator()(const MakeExplosive&) const { return "Fill it with TNT (an explosive shell)"; }
    std::string operator()(const SetCounts& f) const { return describe_counts(f); }
    std::string operator()(const SetThrowSpeeds& f) const { return describe_speeds(f); }
    std::string operator()(const ShrinkSub& f) const {
      return fmt::format("Shrink the {} from {} to {} mm", f.name, mm_text(f.old), mm_text(f.new_));
    }
    std::string operator()(const SubLength& f) const {
      return fmt::format("Make the {} {} calibres long", f.name, number_text(f.new_));
    }
    std::string operator()(const SetSpread& f) const {
      return fmt::format("Set the spread to {} degrees", number_text(f.value));
    }
    std::string operator()(const SetDirection& f) const {
      return fmt::format("Set the direction to {} degrees", number_text(f.value));
    }
    std::string operator()(const AddBatch&) const { return "Add a batch of small bomblets"; }
    std::string operator()(const Flatten& f) const {
      return fmt::format("Turn {} into {}",
                         f.count == 1 ? std::string("the carrier nested too deep")
                                      : fmt::format("the {} carriers nested too deep", f.count),
                         f.solid ? "a solid shot" : "an explosive round");
    }
    std::string operator()(const SetFuse& f) const { return describe_fuse(f.fuse); }
  };
  return std::visit(Visit{}, value);
}

}  // namespace sim

namespace sim::shell_fix {

// Shows about three significant digits and drops trailing zeros: 123.4 gives "123", 12.34 gives
// "12.3" and 0.5 gives "0.5".
std::string number_text(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  double a = std::fabs(x);
  int decimals = 2;
  if (a >= 100.0) {
    decimals = 0;
  } else if (a >= 10.0) {
    decimals = 1;
  } else if (a > 0.0 && a < 1.0) {
    // Three significant digits, at most fifteen decimals.
    int count = 2;
    // Each factor of ten that is needed to reach 1 adds a decimal to the two at the start. For
    // 0.01234 it takes two steps, so four decimals are kept and the text is 0.0123. The cap ends
    // the loop for extremely small values.
    while (count < 15) {
      a *= 10.0;
      ++count;
      if (a >= 1.0) break;
    }
    decimals = count;
  }
  std::string text = fixed(x, decimals);
  // Zeros are stripped only behind a decimal point; without this test "100" would shrink to "1".
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

std::string mm_text(double metres) {
  const double v = metres * 1000.0;
  // A value within 0.05 of a whole millimetre is shown without a decimal: 0.075 m gives "75" and
  // 0.0123 m gives "12.3".
  if (std::fabs(v - std::round(v)) < 0.05) return fixed(v, 0);
  return fixed(v, 1);
}

// Multiplies the lengths kept in metres, here and in all nested shells. Lengths given in calibres
// follow the calibre by themselves and must not be scaled again; counts and throw speeds stay.
void scale_design(ShellDesign& design, double factor) {
  std::vector<ShellDesign*> pending{&design};
  while (!pending.empty()) {
    ShellDesign& s = *pending.back();
    pending.pop_back();
    s.caliber *= factor;
    s.wall *= factor;
    if (s.cavity_length) *s.cavity_length *= factor;
    if (auto* c = std::get_if<Body::Carrier>(&s.body.value))
      for (Batch& b : c->batches) pending.push_back(&b.shell);
  }
}

// Replaces each carrier at level 3 by a solid or explosive shell. `depth` is the level of `design`
// itself and must not start above 3, since the test is for equality. Replacing a body drops all
// its batches, so whatever was nested deeper goes with it and needs no visit.
void flatten(ShellDesign& design, std::uint64_t depth, bool solid) {
  std::vector<std::pair<ShellDesign*, std::uint64_t>> pending{{&design, depth}};
  while (!pending.empty()) {
    auto [s, level] = pending.back();
    pending.pop_back();
    auto* c = std::get_if<Body::Carrier>(&s->body.value);
    if (!c) continue;
    if (level == 3) {
      if (solid) {
        s->body = Body{Body::Solid{}};
        s->fuse = Fuse{Fuse::None{}};
      } else {
        // The fuse and the wall stay as they were, so a shell made explosive here can still go
        // off.
        s->body = Body{Body::Explosive{}};
      }
    } else {
      for (Batch& b : c->batches) pending.push_back({&b.shell, level + 1});
    }
  }
}

// Counts the carriers at level 3 and below, including those inside one that flatten would replace.
// A chain of carriers on levels 0 to 4 gives 2, although flatten changes just the one on level 3.
std::uint64_t count_deep(const ShellDesign& design, std::uint64_t depth) {
  std::uint64_t count = 0;
  std::vector<std::pair<const ShellDesign*, std::uint64_t>> pending{{&design, depth}};
  while (!pending.empty()) {
    auto [s, level] = pending.back();
    pending.pop_back();
    const auto* c = std::get_if<Body::Carrier>(&s->body.value);
    if (!c) continue;
    if (level >= 3) ++count;
    for (const Batch& b : c->batches) pending.push_back({&b.shell, level + 1});
  }
  return count;
}

// Tries the fix on a copy, so the design is left alone. It asks whether this one problem is gone,
// the same rule on the same shell and batch, and does not mind new problems the fix may cause. The
// repair loop therefore needs its own limit on changes.
bool fix_takes_effect(const ShellDesign& root, const Problem& problem, std::span<const Gun> guns, const FixAction& fix) {
  ShellDesign copy = root;
  if (!copy.apply_fix(problem.path, fix)) return false;
  // find_all never reports this rule, so a search for it there would find any fix good. The share
  // is measured again instead. A shell that is gone or no longer explosive counts as mended.
  if (problem.rule == Rule::TooMuchTnt) {
    const ShellDesign* s = &copy;
    for (const std::size_t i : problem.path) {
      const auto* c = std::get_if<Body::Carrier>(&s->body.value);
      if (!c || i >= c->batches.size()) return true;
      s = &c->batches[i].shell;
    }
    if (!std::holds_alternative<Body::Explosive>(s->body.value)) return true;
    const Derived der = s->derive();
    return !(der.mass > 0.0 && std::isfinite(der.mass) && der.tnt_kg / der.mass > 0.25);
  }
  for (const Problem& p : copy.find_all(guns))
    if (p.rule == problem.rule && p.path == problem.path && p.batch == problem.batch) return false;
  return true;
}

}  // namespace sim::shell_fix

// ---------------------------------------------------------------------------
// Proposals and the repair loop

namespace sim::shell_fix {
namespace {

// These limits repeat the numbers tested in check_shape, check_batch and check_rest. If they drift
// apart, a proposed value would still break the rule and fix_takes_effect would drop it, leaving
// the problem without a fix.
constexpr double kMinCalibre = 0.002;  // m
constexpr double kMaxCalibre = 1.0;    // m
constexpr double kMaxLength = 5.0;     // calibres, every nose but the ball
constexpr double kMaxStandoff = 2.0;   // calibres
constexpr double kMaxThrow = 3000.0;   // m/s
constexpr double kMaxProximity = 20.0;  // m
constexpr double kMaxTntShare = 0.25;
constexpr double kGunTolerance = 0.0005;  // m: a round belongs to a gun within this of its calibre
// The repair loop stops trusting offered fixes inside carriers after this many
// changes, and gives up on the design after kMaxChanges.
constexpr std::size_t kChangesBeforeSolid = 200;
// A fix may cause a new problem and two fixes may undo each other, so this count is what
// guarantees that the loop ends.
constexpr std::size_t kMaxChanges = 400;

// x rounded down (up) to a multiple of q, never past x itself: the tolerance
// keeps a value that is a multiple in decimal from dropping a whole step.
double down(double x, double q) { return std::min(x, std::floor(x / q + 1e-9) * q); }
// Minimum values are rounded up and maximum values down, which keeps a tidy number on the legal
// side. A least wall of 3.75 mm becomes 3.8 mm at a step of 0.1 mm.
double up(double x, double q) { return std::max(x, std::ceil(x / q - 1e-9) * q); }

// The thinnest wall a hollow body may have: 5 % of the calibre and 1 mm.
double min_wall(double d) { return geom::max_num(0.05 * d, 0.001); }

// The same lower bounds as in check_shape. The ball's 1 to 1 is there for completeness of the
// range, as its length is not checked.
double nose_min(Nose n) { return n == Nose::Pointed || n == Nose::Capped ? 2.0 : 1.0; }
double nose_max(Nose n) { return n == Nose::Ball ? 1.0 : kMaxLength; }

const Body::Carrier* carrier_of(const ShellDesign& s) { return std::get_if<Body::Carrier>(&s.body.value); }
Body::Carrier* carrier_of(ShellDesign& s) { return std::get_if<Body::Carrier>(&s.body.value); }
bool is_solid(const ShellDesign& s) { return std::holds_alternative<Body::Solid>(s.body.value); }
bool is_explosive(const ShellDesign& s) { return std::holds_alternative<Body::Explosive>(s.body.value); }

// The shell a path leads to, or null when a step is not a carrier's batch.
const ShellDesign* shell_at(const ShellDesign& top, std::span<const std::size_t> path) {
  const ShellDesign* s = &top;
  for (std::size_t i : path) {
    const Body::Carrier* c = carrier_of(*s);
    if (c == nullptr || i >= c->batches.size()) return nullptr;
    s = &c->batches[i].shell;
  }
  return s;
}
ShellDesign* shell_at(ShellDesign& top, std::span<const std::size_t> path) {
  // Removing the const is legitimate here, since the caller handed in a design it may change.
  return const_cast<ShellDesign*>(shell_at(static_cast<const ShellDesign&>(top), path));
}

// TNT over mass of an explosive shell, or none when it is not explosive or
// its mass is no positive finite number.
std::optional<double> tnt_share(const ShellDesign& s) {
  if (!is_explosive(s)) return std::nullopt;
  const Derived d = s.derive();
  if (!(std::isfinite(d.mass) && d.mass > 0.0)) return std::nullopt;
  return d.tnt_kg / d.mass;
}

// ---------------------------------------------------------------------------
// Searches

// Whether `shell`, checked alone as a fired round, still breaks `rule` on itself.
bool breaks_alone(const ShellDesign& shell, Rule rule) {
  // Nested problems are ignored by asking for an empty path. The shell is treated as fired even if
  // it is a sub-munition, which may add a charge problem, but only the rule asked about counts.
  const std::vector<Problem> problems = shell.find_all({});
  return std::any_of(problems.begin(), problems.end(),
                     [rule](const Problem& p) { return p.rule == rule && p.path.empty(); });
}

// The largest counts, as near the given ones as a search finds, with which a
// carrier no longer breaks `rule` (the payload's room, or the cap on
// sub-munitions). Every batch keeps at least one.
std::optional<std::vector<std::uint32_t>> largest_counts(const ShellDesign& shell,
                                                         std::span<const std::uint32_t> counts, Rule rule) {
  if (carrier_of(shell) == nullptr) return std::nullopt;
  ShellDesign trial = shell;
  auto& batches = carrier_of(trial)->batches;
  // Writes all counts before each test, so one trial copy can serve the whole search without
  // carrying anything over from the previous try.
  const auto still_breaks = [&](std::span<const std::uint32_t> c) {
    for (std::size_t i = 0; i < c.size() && i < batches.size(); ++i) batches[i].count = c[i];
    return breaks_alone(trial, rule);
  };
  const std::vector<std::uint32_t> ones(counts.size(), 1);
  // If one of each is already too much, no choice of counts can help and another kind of fix is
  // needed.
  if (still_breaks(ones)) return std::nullopt;
  std::vector<std::uint32_t> result;
  if (counts.size() == 1) {
    const std::uint32_t n = counts[0];
    if (n < 2) return std::nullopt;
    // Halving with `lo` known to pass and `hi` taken to fail. If at most 6 of 10 fit, it tries 5,
    // 7 and 6 and ends with 6.
    std::uint32_t lo = 1, hi = n;
    while (hi - lo > 1) {
      const std::uint32_t mid = lo + (hi - lo) / 2;
      const std::uint32_t c[] = {mid};
      if (still_breaks(c)) hi = mid;
      else lo = mid;
    }
    result = {lo};
  } else {
    // One factor for all batches keeps the mix the player chose.
    double lo = 0.0, hi = 1.0;
    // Sixty halvings narrow the factor far beyond what can change a 32-bit count. The lower bound
    // is used at the end, since that is the side that passes; at factor 0 it is one of each,
    // tested above.
    for (int round = 0; round < 60; ++round) {
      const double mid = (hi + lo) * 0.5;
      if (still_breaks(scaled_counts(counts, mid))) hi = mid;
      else lo = mid;
    }
    result = scaled_counts(counts, lo);
  }
  if (std::equal(result.begin(), result.end(), counts.begin(), counts.end())) return std::nullopt;
  return result;
}

// ---------------------------------------------------------------------------
// Candidates

// Fixes that give the cavity more room, each only where it changes something.
void room_fixes(const ShellDesign& s, std::vector<FixAction>& out) {
  // The order is one of preference: fix_all_for takes the first offered fix that does not set a
  // length, so stretching the shell comes last.
  if (s.cavity_length) out.push_back({FixAction::FullCavity{}});
  const double thinnest = up(min_wall(s.caliber), 0.0001);
  if (std::isfinite(s.wall) && s.wall > thinnest) out.push_back({FixAction::SetNumber{DesignNumber::Wall, thinnest}});
  if (s.nose != Nose::Ball && std::isfinite(s.length_calibres) && s.length_calibres < nose_max(s.nose))
    out.push_back({FixAction::SetNumber{DesignNumber::LengthCalibres, nose_max(s.nose)}});
}

// std::clamp hands NaN back unchanged, hence the separate value for it. Infinity is clamped to the
// nearer end.
double clamp_or(double x, double lo, double hi, double if_nan) { return std::isnan(x) ? if_nan : std::clamp(x, lo, hi); }

void batch_candidates(const ShellDesign& s, const Derived& d, const Problem& p, std::vector<FixAction>& out) {
  const Body::Carrier* c = carrier_of(s);
  // The problem may have been found on an earlier state of the design, so the batch it names is
  // looked up with care.
  if (c == nullptr || !p.batch || *p.batch >= c->batches.size()) return;
  const std::size_t i = *p.batch;
  const Batch& b = c->batches[i];
  const ShellDesign& sub = b.shell;
  switch (p.rule) {
    case Rule::EmptyBatch: {
      FixAction::SetCounts f{batch_shell_names(c->batches), batch_counts(c->batches), {}};
      // The fix carries all counts, not just the mended one. Starting from the old list keeps the
      // other batches as they are.
      f.new_ = f.old;
      f.new_[i] = 1;
      out.push_back({std::move(f)});
      break;
    }
    case Rule::SpreadOutOfRange:
      out.push_back({FixAction::SetSpread{i, clamp_or(b.spread_deg, 0.0, 360.0, 0.0)}});
      break;
    case Rule::DirectionOutOfRange:
      out.push_back({FixAction::SetDirection{i, clamp_or(b.direction_deg, -180.0, 180.0, 0.0)}});
      break;
    case Rule::ThrowSpeedOutOfRange: {
      FixAction::SetThrowSpeeds f{batch_throw_speeds(c->batches), {}};
      f.new_ = f.old;
      const double v = b.throw_speed;
      // NaN, zero and negative speeds become 100 m/s; anything above the limit, infinity included,
      // becomes 3000.
      f.new_[i] = v > 0.0 ? std::min(v, kMaxThrow) : 100.0;
      out.push_back({std::move(f)});
      break;
    }
    case Rule::SubTooWide: {
      const double bore = down(d.bore, 0.0001);
      if (bore >= kMinCalibre) out.push_back({FixAction::ShrinkSub{i, sub.name, sub.caliber, bore}});
      // The other way round: thin the carrier's wall until the bore equals the sub-munition's
      // calibre. For an 80 mm sub-munition in a 100 mm carrier that is 10 mm. It is offered only
      // if the wall stays legal.
      const double wall = down((s.caliber - sub.caliber) / 2.0, 0.0001);
      if (wall >= min_wall(s.caliber) - 1e-12) out.push_back({FixAction::SetNumber{DesignNumber::Wall, wall}});
      break;
    }
    case Rule::SubTooLong: {
      if (sub.nose != Nose::Ball) {
        // The cavity's length in calibres of the sub-munition: 150 mm for a 40 mm one gives 3.75.
        // A ball has no length to change, and a result below the shortest length for the nose is
        // not offered.
        const double length = down(d.cavity / sub.caliber, 0.01);
        if (length >= nose_min(sub.nose))
          out.push_back({FixAction::SubLength{i, sub.name, sub.length_calibres, length}});
      }
      room_fixes(s, out);
      break;
    }
    default: break;
  }
}

// Lists what might mend the problem, best first, without checking that it does; fixes_for filters
// the list afterwards. This lets a case offer a change that helps some shells and not others, such
// as MakeExplosive, which a ball refuses.
std::vector<FixAction> candidates(const ShellDesign& s, const Problem& p, std::span<const Gun> guns) {
  std::vector<FixAction> out;
  const Derived d = s.derive();
  const bool top = p.path.empty();
  const auto set = [&](DesignNumber n, double v) { out.push_back({FixAction::SetNumber{n, v}}); };
  switch (p.rule) {
    case Rule::CalibreOutOfRange:
      set(DesignNumber::Caliber,
          std::isfinite(s.caliber) ? std::clamp(s.caliber, kMinCalibre, kMaxCalibre) : (top ? 0.075 : 0.02));
      break;
    case Rule::LengthOutOfRange:
      set(DesignNumber::LengthCalibres, std::clamp(std::isfinite(s.length_calibres) ? s.length_calibres : 3.0,
                                                   nose_min(s.nose), nose_max(s.nose)));
      break;
    case Rule::SolidBall:
      out.push_back({FixAction::MakeSolid{}});
      out.push_back({FixAction::SetNose{Nose::Blunt}});
      break;
    case Rule::NoRoomForFuse:
      out.push_back({FixAction::SetFuse{Fuse{}}});
      out.push_back({FixAction::MakeExplosive{}});
      break;
    case Rule::WallTooThin: set(DesignNumber::Wall, up(min_wall(s.caliber), 0.0001)); break;
    case Rule::WallTooThick: set(DesignNumber::Wall, down(0.4 * s.caliber, 0.0001)); break;
    case Rule::BadCavity:
      out.push_back({FixAction::FullCavity{}});
      set(DesignNumber::CavityLength, down(d.max_cavity, 0.001));
      break;
    case Rule::FuseTooBig:
      room_fixes(s, out);
      if (!std::holds_alternative<Fuse::None>(s.fuse.value) && !std::holds_alternative<Fuse::Impact>(s.fuse.value))
        out.push_back({FixAction::SetFuse{Fuse{Fuse::Impact{}}}});
      out.push_back({FixAction::MakeSolid{}});
      break;
    case Rule::NoRoomForTnt:
      room_fixes(s, out);
      out.push_back({FixAction::MakeSolid{}});
      break;
    case Rule::StandOffOutOfRange:
      if (auto* sc = std::get_if<Body::ShapedCharge>(&s.body.value))
        set(DesignNumber::StandoffCalibres,
            std::isfinite(sc->standoff_calibres) ? std::clamp(sc->standoff_calibres, 0.0, kMaxStandoff) : 1.0);
      break;
    case Rule::NoRoomForCharge: {
      const double free = d.cavity_volume - d.fuse_volume;
      // The volume one calibre of stand-off takes up in the bore. With a 100 mm calibre, an 80 mm
      // bore and 400 cm³ free, it is about 503 cm³. Half the free room is then 0.398 calibres,
      // which is rounded down to 0.35.
      const double one_calibre = s.caliber * std::numbers::pi * 0.25 * d.bore * d.bore;
      // Half the free room goes to the stand-off, the rest to the charge.
      if (free > 0.0 && one_calibre > 0.0)
        set(DesignNumber::StandoffCalibres, std::min(down(0.5 * free / one_calibre, 0.05), kMaxStandoff));
      set(DesignNumber::StandoffCalibres, 0.0);
      room_fixes(s, out);
      break;
    }
    case Rule::EmptyCarrier:
      out.push_back({FixAction::AddBatch{}});
      out.push_back({FixAction::MakeSolid{}});
      break;
    case Rule::NestedTooDeep: {
      const std::uint64_t n = count_deep(s, 0);
      out.push_back({FixAction::Flatten{n, false}});
      out.push_back({FixAction::Flatten{n, true}});
      break;
    }
    case Rule::PayloadTooBig: {
      const Body::Carrier* c = carrier_of(s);
      if (c == nullptr) break;
      const std::vector<std::uint32_t> counts = batch_counts(c->batches);
      if (auto fewer = fewer_subs(s, counts))
        out.push_back({FixAction::SetCounts{batch_shell_names(c->batches), counts, std::move(*fewer)}});
      if (auto slower = slower_throw(s))
        out.push_back({FixAction::SetThrowSpeeds{batch_throw_speeds(c->batches), std::move(*slower)}});
      room_fixes(s, out);
      break;
    }
    case Rule::TooManySubmunitions: {
      const Body::Carrier* c = carrier_of(s);
      if (c == nullptr) break;
      const std::vector<std::uint32_t> counts = batch_counts(c->batches);
      if (auto fewer = largest_counts(s, counts, Rule::TooManySubmunitions))
        out.push_back({FixAction::SetCounts{batch_shell_names(c->batches), counts, std::move(*fewer)}});
      break;
    }
    case Rule::EmptyBatch:
    case Rule::SpreadOutOfRange:
    case Rule::DirectionOutOfRange:
    case Rule::ThrowSpeedOutOfRange:
    case Rule::SubTooWide:
    case Rule::SubTooLong: batch_candidates(s, d, p, out); break;
    case Rule::ChargeOutOfRange:
      set(DesignNumber::ChargeCalibres,
          std::isfinite(s.charge_calibres) ? std::clamp(s.charge_calibres, 0.5, 15.0) : 4.5);
      break;
    case Rule::ChargeInSubmunition: set(DesignNumber::ChargeCalibres, 0.0); break;
    case Rule::ChamberTooShort: {
      // Looks for the longest chamber, because find_all is content when one gun can hold the
      // charge. A charge below 0.5 calibres would break ChargeOutOfRange instead, so it is not
      // offered.
      double k = 0.0;
      for (const Gun& g : guns) {
        if (!(std::fabs(g.caliber - s.caliber) < kGunTolerance)) continue;
        const double chamber = shell_model::chamber_calibres(g.caliber, g.breech_length);
        if (!std::isnan(chamber)) k = std::max(k, chamber);
      }
      if (down(k, 0.01) >= 0.5) set(DesignNumber::ChargeCalibres, down(k, 0.01));
      break;
    }
    case Rule::NegativeDelay:
      if (auto* f = std::get_if<Fuse::Delayed>(&s.fuse.value)) {
        // Starts from the present fuse and replaces just the number that is wrong, as the cases
        // below also do.
        Fuse::Delayed mended = *f;
        if (!(f->delay_s >= 0.0)) mended.delay_s = 0.0025;
        if (!(f->sensitivity_m >= 0.0)) mended.sensitivity_m = 0.015;
        out.push_back({FixAction::SetFuse{Fuse{mended}}});
      }
      break;
    case Rule::BadFuseTime: set(DesignNumber::FuseTime, top ? 1.0 : 0.01); break;
    case Rule::BadFuseOffset:
      if (auto* f = std::get_if<Fuse::Timed>(&s.fuse.value)) {
        Fuse::Timed mended = *f;
        mended.offset_m = 0.0;
        out.push_back({FixAction::SetFuse{Fuse{mended}}});
      }
      break;
    case Rule::AimSetSubmunition:
      if (auto* f = std::get_if<Fuse::Timed>(&s.fuse.value)) {
        Fuse::Timed mended = *f;
        mended.set_by_aim = false;
        // Mended in the same step, since an offset that is not finite would be reported on this
        // fuse in the next round anyway.
        if (!std::isfinite(mended.offset_m)) mended.offset_m = 0.0;
        out.push_back({FixAction::SetFuse{Fuse{mended}}});
      }
      break;
    case Rule::ProximityOutOfRange:
      if (auto* f = std::get_if<Fuse::Proximity>(&s.fuse.value)) {
        Fuse::Proximity mended = *f;
        mended.distance_m = f->distance_m > 0.0 ? std::min(f->distance_m, kMaxProximity) : 3.0;
        out.push_back({FixAction::SetFuse{Fuse{mended}}});
      }
      break;
    case Rule::NegativeArming:
      if (auto* f = std::get_if<Fuse::Proximity>(&s.fuse.value)) {
        Fuse::Proximity mended = *f;
        // NaN and plus infinity become 20 m. Negative values become 0, and so does minus infinity.
        mended.arming_m = std::isnan(f->arming_m) || f->arming_m == INFINITY ? 20.0 : std::max(f->arming_m, 0.0);
        out.push_back({FixAction::SetFuse{Fuse{mended}}});
      }
      break;
    case Rule::TooMuchTnt:
      if (auto wall = solve_wall_for_share(s)) set(DesignNumber::Wall, *wall);
      if (auto cavity = solve_cavity_for_share(s)) set(DesignNumber::CavityLength, *cavity);
      break;
  }
  return out;
}

// Which problem the repair loop mends first on one shell: plain numbers, then
// room and structure, then sub-munitions that do not fit, then the payload.
int repair_priority(Rule r) {
  // Lower numbers go first. Calibres and walls decide how large the cavity is, so they have to be
  // right before it makes sense to shrink sub-munitions or cut their number.
  switch (r) {
    case Rule::FuseTooBig:
    case Rule::NoRoomForTnt:
    case Rule::NoRoomForCharge:
    case Rule::EmptyCarrier:
    case Rule::NestedTooDeep:
    case Rule::TooMuchTnt: return 1;
    case Rule::SubTooWide:
    case Rule::SubTooLong: return 2;
    case Rule::PayloadTooBig:
    case Rule::TooManySubmunitions: return 3;
    default: return 0;
  }
}

// The last resort of the repair loop: a plain solid shot of the same name
// whose charge fits the shortest chamber of its calibre among the guns.
void replace_by_plain_shot(ShellDesign& design, std::span<const Gun> guns, FixReport& report) {
  const double caliber =
      std::isfinite(design.caliber) ? std::clamp(design.caliber, kMinCalibre, kMaxCalibre) : 0.075;
  double charge = 4.5;
  for (const Gun& g : guns) {
    if (!(std::fabs(g.caliber - caliber) < kGunTolerance)) continue;
    const double chamber = shell_model::chamber_calibres(g.caliber, g.breech_length);
    // The shortest chamber is used here, unlike in the ChamberTooShort fix, so that each gun of
    // this calibre can take the shot wherever its chamber allows a legal charge at all.
    if (!std::isnan(chamber)) charge = std::min(charge, chamber);
  }
  charge = std::max(charge, 0.5);
  // Copied from the design so that the name survives; the fields set below are those that could
  // still be at fault.
  ShellDesign shot = design;
  shot.caliber = caliber;
  shot.length_calibres = 3.0;
  shot.nose = Nose::Pointed;
  shot.wall = 0.0;
  shot.cavity_length.reset();
  shot.body = Body{Body::Solid{}};
  shot.fuse = Fuse{};
  shot.charge_calibres = down(charge, 0.01);
  design = std::move(shot);
  report.replaced = true;
  // A chamber shorter than the shortest legal charge refuses even the plain
  // shot; the report must say so rather than pass the round as mended.
  report.remaining = design.find_all(guns);
}

}  // namespace

std::optional<std::vector<std::uint32_t>> fewer_subs(const ShellDesign& shell, std::span<const std::uint32_t> counts) {
  return largest_counts(shell, counts, Rule::PayloadTooBig);
}

// Looks for one factor that slows all batches until the charge that throws them leaves enough
// room. Speeds are whole m/s and at least 1, so a batch already at 1 m/s or less, or not finite,
// rules this fix out.
std::optional<std::vector<double>> slower_throw(const ShellDesign& shell) {
  const Body::Carrier* c = carrier_of(shell);
  if (c == nullptr) return std::nullopt;
  const std::vector<double> old = batch_throw_speeds(c->batches);
  for (double v : old)
    if (!(std::isfinite(v) && v > 1.0)) return std::nullopt;
  const auto speeds = [&](double f) {
    std::vector<double> out;
    out.reserve(old.size());
    for (double v : old) out.push_back(std::max(std::floor(v * f), 1.0));
    return out;
  };
  ShellDesign trial = shell;
  auto& batches = carrier_of(trial)->batches;
  const auto still_breaks = [&](double f) {
    const std::vector<double> v = speeds(f);
    for (std::size_t i = 0; i < v.size(); ++i) batches[i].throw_speed = v[i];
    return breaks_alone(trial, Rule::PayloadTooBig);
  };
  // At factor 0 every batch leaves at 1 m/s. If the payload is too big even then, the throwing
  // charge is not the cause.
  if (still_breaks(0.0)) return std::nullopt;
  double lo = 0.0, hi = 1.0;
  for (int round = 0; round < 50; ++round) {
    const double mid = (hi + lo) * 0.5;
    if (still_breaks(mid)) hi = mid;
    else lo = mid;
  }
  std::vector<double> result = speeds(lo);
  if (result == old) return std::nullopt;
  return result;
}

// Finds the thinnest wall, no thinner than the present one, that brings the TNT share down to a
// quarter. Each trial derives the whole shell anew, since the wall changes the mass as well as the
// room for TNT.
std::optional<double> solve_wall_for_share(const ShellDesign& shell) {
  ShellDesign trial = shell;
  const auto share = [&](double w) {
    trial.wall = w;
    // A share that cannot be measured counts as 1, all TNT, so the search moves away from it.
    return tnt_share(trial).value_or(1.0);
  };
  const double least = min_wall(shell.caliber);
  double lo = geom::max_num(shell.wall, least);
  if (lo == INFINITY) return std::nullopt;
  double hi = 0.4 * shell.caliber;
  const double at_thickest = share(hi);
  // If the thickest legal wall does not suffice, this fix cannot work. Past this point `hi` always
  // meets the limit, which makes it the value to return.
  if (!(at_thickest <= kMaxTntShare)) return std::nullopt;
  for (int round = 0; round < 50; ++round) {
    const double mid = (hi + lo) * 0.5;
    if (share(mid) <= kMaxTntShare) hi = mid;
    else lo = mid;
  }
  // Rounding goes towards the thicker wall and so towards less TNT, but not beyond 40 % of the
  // calibre, where WallTooThick begins.
  return std::min(up(hi, 0.0001), 0.4 * shell.caliber);
}

// Finds the longest cavity, up to the present one, whose TNT share stays within a quarter. Here
// `lo` is the side that passes, so it is rounded down to whole millimetres.
std::optional<double> solve_cavity_for_share(const ShellDesign& shell) {
  ShellDesign trial = shell;
  double lo = 0.0, hi = shell.derive().cavity;
  for (int round = 0; round < 50; ++round) {
    const double mid = (hi + lo) * 0.5;
    trial.cavity_length = mid;
    const std::optional<double> share = tnt_share(trial);
    if (share && *share <= kMaxTntShare) lo = mid;
    else hi = mid;
  }
  const double c = down(lo, 0.001);
  trial.cavity_length = c;
  const Derived d = trial.derive();
  // The shorter cavity must still hold the fuse and some TNT. fix_takes_effect looks at nothing
  // but the share for this rule, so a cavity that breaks FuseTooBig or NoRoomForTnt has to be
  // turned away here.
  if (d.tnt_kg > 0.0 && d.cavity_volume >= d.fuse_volume) return c;
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// The repair loop

}  // namespace sim::shell_fix

namespace sim {

// Proposals and the repair loop, as methods of the design they work on.

using namespace shell_fix;

std::vector<Problem> ShellDesign::problems_for(std::span<const Gun> guns) const {
  std::vector<Problem> problems = find_all(guns);
  // Each candidate costs a full check of a copy of the design, so fixes are worked out for a
  // limited number of problems. The rest are still returned, with an empty list.
  const std::size_t n = std::min(problems.size(), max_problems_with_fixes);
  for (std::size_t i = 0; i < n; ++i) problems[i].fixes = fixes_for(problems[i], guns);
  return problems;
}

std::vector<Problem> ShellDesign::advisories() const {
  std::vector<Problem> found = shell_fix::advisory_walk(*this);
  const std::size_t n = std::min(found.size(), max_problems_with_fixes);
  for (std::size_t i = 0; i < n; ++i) found[i].fixes = fixes_for(found[i], {});
  return found;
}

// The fixes come back in the order candidates lists them. An empty result can mean that the path
// leads nowhere, that there is no proposal, or that none of them made the problem vanish.
std::vector<FixAction> ShellDesign::fixes_for(const Problem& problem, std::span<const Gun> guns) const {
  const ShellDesign* s = shell_fix::shell_at(*this, problem.path);
  if (s == nullptr) return {};
  std::vector<FixAction> kept;
  for (FixAction& fix : shell_fix::candidates(*s, problem, guns))
    if (shell_fix::fix_takes_effect(*this, problem, guns, fix)) kept.push_back(std::move(fix));
  return kept;
}

// Changes this design in place and returns what was done. Each round checks afresh and makes one
// change, because a single change can remove several problems or bring new ones.
FixReport ShellDesign::fix_all_for(std::span<const Gun> guns) {
  ShellDesign& design = *this;
  FixReport report;
  for (;;) {
    const std::vector<Problem> problems = design.find_all(guns);
    if (problems.empty()) return report;

    // Deepest shell first; on one shell by repair priority, then in rule
    // order. Fixes are worked out in that order only until one problem has
    // some: the choice is the same as with every problem's fixes at hand,
    // at a fraction of the trials.
    std::vector<std::size_t> order(problems.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      const Problem &pa = problems[a], &pb = problems[b];
      // Deeper shells come first, since a carrier's checks depend on the size of what it carries.
      // The sort is stable, so problems that tie keep the order in which find_all gave them.
      if (pa.path.size() != pb.path.size()) return pa.path.size() > pb.path.size();
      return repair_priority(pa.rule) < repair_priority(pb.rule);
    });
    const Problem* chosen = nullptr;
    std::vector<FixAction> offered;
    for (std::size_t i : order) {
      offered = design.fixes_for(problems[i], guns);
      if (!offered.empty()) {
        chosen = &problems[i];
        break;
      }
    }

    FixAction fix;
    std::vector<std::size_t> path;
    bool use_offered = false;
    if (chosen != nullptr) {
      const ShellDesign* s = shell_at(design, chosen->path);
      // After 200 changes the fixes offered for a carrier are passed over and the branch below
      // makes a carrier solid instead. Fixes on other shells are still taken.
      use_offered = report.changes.size() < kChangesBeforeSolid || s == nullptr || carrier_of(*s) == nullptr;
    }
    if (use_offered) {
      // Stretching a shell changes everything about it; any other fix first.
      auto pick = std::find_if(offered.begin(), offered.end(), [](const FixAction& f) {
        auto* n = std::get_if<FixAction::SetNumber>(&f.value);
        return n == nullptr || n->number != DesignNumber::LengthCalibres;
      });
      // Falls back to the first offer when all of them set the shell's length. The fix and the
      // path are copied, so they do not depend on `offered` or `problems`.
      fix = pick != offered.end() ? *pick : offered.front();
      path = chosen->path;
    } else {
      // No fix left (or too many spent inside carriers): make the deepest
      // carrier with a problem solid, else the deepest hollow sub-munition.
      const Problem* target = nullptr;
      // Equal depth replaces the earlier choice, so the last of the deepest carriers wins. The top
      // shell qualifies too if it is a carrier with a problem of its own.
      for (const Problem& p : problems) {
        const ShellDesign* s = shell_at(design, p.path);
        if (s != nullptr && carrier_of(*s) != nullptr && (target == nullptr || p.path.size() >= target->path.size()))
          target = &p;
      }
      // No carrier has a problem of its own. The top shell is left out here, since making it solid
      // is the job of the plain shot that follows.
      if (target == nullptr) {
        for (const Problem& p : problems) {
          if (p.path.empty()) continue;
          const ShellDesign* s = shell_at(design, p.path);
          if ((s == nullptr || !is_solid(*s)) && (target == nullptr || p.path.size() >= target->path.size()))
            target = &p;
        }
      }
      if (target == nullptr) {
        replace_by_plain_shot(design, guns, report);
        return report;
      }
      // Making a shell solid removes its filling, its fuse and everything nested in it, so this
      // branch shrinks what is left to mend.
      fix = FixAction{FixAction::MakeSolid{}};
      path = target->path;
      report.made_solid = true;
    }

    // A refused fix would leave the design as it was and the next round would choose it again, so
    // the loop gives up here.
    if (!design.apply_fix(path, fix)) {
      replace_by_plain_shot(design, guns, report);
      return report;
    }
    // The path describes the design as it was at this change. A later change can remove the shell
    // it led to, which is why the sentence is stored along with it.
    report.changes.push_back({path, fix.describe()});
    if (report.changes.size() >= kMaxChanges) {
      replace_by_plain_shot(design, guns, report);
      return report;
    }
  }
}

TAVROSEL_JSON_DEFINE(Problem);
TAVROSEL_JSON_DEFINE(FixAction);
TAVROSEL_JSON_DEFINE(FixChange);
TAVROSEL_JSON_DEFINE(FixReport);

}  // namespace sim
