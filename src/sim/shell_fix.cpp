/*
 * Judges a shell design against the design rules, works out changes that cure what it finds and
 * can repair a whole design in place. find_problems walks the tree and find_all adds the chamber
 * check against the guns. A problem is located by its path of batch indices from the root, which
 * `follow` turns back into a shell. fixes_for tries ordered candidates on copies and keeps those
 * that make the problem vanish from a fresh listing. fix_all_for repeats listing, choosing and
 * applying, because one change can alter what other rules say, and falls back on a plain solid
 * shot.
 */
#include "sim/shell_fix.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

namespace sim {
namespace {

// The longest sub-munition name repeated in front of each problem inside it.
// Prefixes repeat a name once per problem and per level; a peer's design of
// huge names nested deep would otherwise multiply its size many times over.
constexpr std::size_t max_prefix_name = 200;

// A ball counts as solid whatever its body record says, so a ball with a filling gets SolidBall
// and no complaints about wall or cavity, whose derived figures belong to hollow bodies.
bool hollow(const ShellDesign& s) {
  return s.nose != Nose::Ball && !std::holds_alternative<Body::Solid>(s.body.value);
}

// The words carry no article, because a_word puts one in front when a message needs it.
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

// Looks at the first letter alone, and only at lower-case vowels: "impact fuse" gives "an impact
// fuse", "delay fuse" gives "a delay fuse". An empty word is taken as starting with a consonant.
std::string a_word(std::string_view word) {
  const bool vowel = !word.empty() && std::string_view("aeiou").find(word.front()) != std::string_view::npos;
  return std::string(vowel ? "an " : "a ") + std::string(word);
}

// The enumerator's value is the index, so the order of names_of must follow the order of the
// enumerators.
std::string_view nose_word(Nose nose) { return names_of(nose)[static_cast<std::size_t>(nose)]; }

// A name cut to at most max_prefix_name bytes, never inside a UTF-8 sequence.
std::string prefix_name(std::string_view name) {
  // A name that fits is returned whole, without the ellipsis; so name[end] below is a valid byte.
  if (name.size() <= max_prefix_name) return std::string(name);
  // name[end] is the first byte dropped. While it is a continuation byte (binary 10xxxxxx) the cut
  // would split a character, so the end moves back to that character's lead byte. With a two-byte
  // character at bytes 199 and 200, the end goes from 200 to 199 and the whole character is left
  // out. The ellipsis comes on top of the limit.
  std::size_t end = max_prefix_name;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return std::string(name.substr(0, end)) + "…";
}

// Collects the problems of one walk: every problem takes the path and the
// name prefix of the shell being checked.
struct Collector {
  // Both references belong to the caller of the walk. `path` and `prefix` must already describe
  // the shell being checked when `add` runs, because the problem takes copies of them as they
  // stand.
  std::vector<Problem>& out;
  std::vector<std::size_t>& path;
  std::string prefix;

  // `batch` is set for rules about one batch of a carrier; the path is then the carrier's own, not
  // that of the sub-munition.
  void add(Rule rule, std::string own, std::optional<std::size_t> batch = std::nullopt) {
    // Initialisers in braces are evaluated left to right, so `prefix + own` reads the text before
    // the next member moves it away.
    out.push_back(Problem{batch, path, prefix + own, std::move(own), {}, rule});
  }
};

// Rules 1 to 13; false when the calibre is out of range and nothing else of
// this shell can be judged.
bool check_shape(const ShellDesign& s, const Derived& der, Collector& c) {
  const double d = s.caliber;
  // Nearly every later limit is a share of the calibre, so a bad one ends the checks of this
  // shell. find_problems then also skips its batches and its remaining rules.
  if (!std::isfinite(d) || d < 0.002 || d > 1.0) {
    c.add(Rule::CalibreOutOfRange, "the calibre must be between 2 and 1000 mm");
    return false;
  }
  if (s.nose != Nose::Ball) {
    // min_length repeats these minimums for the fixes. If the two disagree, a proposed length
    // fails this same rule and is dropped as no cure.
    const double minimum = s.nose == Nose::Blunt ? 1.0 : 2.0;
    const double l = s.length_calibres;
    // The small slack at both ends lets through lengths that arithmetic left a hair outside, and
    // the finite test comes first because a NaN would pass both comparisons.
    if (!std::isfinite(l) || l < minimum - 1e-9 || l > 5.000000001)
      c.add(Rule::LengthOutOfRange,
            fmt::format("a {} shell is {:.0f} to 5 calibres long (this one is {:.2f})", nose_word(s.nose), minimum, l));
  }
  const bool is_hollow = hollow(s);
  if (s.nose == Nose::Ball && !std::holds_alternative<Body::Solid>(s.body.value))
    c.add(Rule::SolidBall, "a ball is solid: give it a pointed or blunt nose to hollow it");
  if (is_hollow) {
    // The two floors meet at a calibre of 20 mm: a 75 mm shell needs 3.75 mm, a 10 mm shell needs
    // 1 mm rather than 0.5.
    const double thinnest = std::max(0.05 * d, 0.001);
    // A NaN or infinite wall is reported here as too thin, so the upper limit below compares
    // finite numbers only.
    if (!std::isfinite(s.wall) || s.wall < thinnest - 1e-9) {
      c.add(Rule::WallTooThin,
            fmt::format("the wall must be at least {:.1f} mm (5 % of the calibre, and 1 mm)", thinnest * 1000.0));
    } else if (s.wall > 0.4 * d + 1e-9) {
      c.add(Rule::WallTooThick, fmt::format("the wall can be at most {:.1f} mm (40 % of the calibre)", 0.4 * d * 1000.0));
    }
    // Without a stored length the cavity is as long as the body allows, so there is nothing to
    // judge. A length of exactly 0 passes this rule; whether the fuse and filling still fit is
    // decided further down.
    if (s.cavity_length) {
      const double cl = *s.cavity_length;
      if (!std::isfinite(cl) || cl < 0.0) {
        c.add(Rule::BadCavity, "the cavity's length must be a positive number");
      } else if (cl > der.max_cavity + 1e-9) {
        c.add(Rule::BadCavity, fmt::format("the cavity can be at most {:.0f} mm long in this body (it is {:.0f} mm)",
                                           der.max_cavity * 1000.0, cl * 1000.0));
      }
    }
    // Compared in cubic metres with a slack of a millionth of a cubic centimetre; the message
    // shows cubic centimetres.
    if (der.fuse_volume > der.cavity_volume + 1e-12)
      c.add(Rule::FuseTooBig, fmt::format("the cavity holds {:.0f} cm³; {} needs {:.0f} cm³", der.cavity_volume * 1e6,
                                          a_word(fuse_word(s.fuse)), der.fuse_volume * 1e6));
  } else if (!std::holds_alternative<Fuse::None>(s.fuse.value)) {
    // Reached for solid shots and balls that have a fuse. The texts differ because a solid shot
    // can be made explosive, while a ball would first need another nose.
    if (s.nose == Nose::Ball) {
      c.add(Rule::NoRoomForFuse, fmt::format("a ball has no room for {}", a_word(fuse_word(s.fuse))));
    } else {
      c.add(Rule::NoRoomForFuse,
            fmt::format("a solid shot has no room for {}: make it explosive", a_word(fuse_word(s.fuse))));
    }
  }
  // The last condition holds back the filling rules when the fuse alone overflows the cavity: that
  // shell gets FuseTooBig and not a second problem with the same cause.
  const bool no_filling = is_hollow && der.tnt_kg <= 0.0 && der.cavity_volume >= der.fuse_volume;
  if (std::holds_alternative<Body::Explosive>(s.body.value) && no_filling)
    c.add(Rule::NoRoomForTnt, "the cavity has no room left for TNT");
  if (const auto* sc = std::get_if<Body::ShapedCharge>(&s.body.value)) {
    const double so = sc->standoff_calibres;
    if (!std::isfinite(so) || so < 0.0 || so > 2.0) {
      // A stand-off out of range is reported alone, since the room left for the charge depends on
      // it.
      c.add(Rule::StandOffOutOfRange, "the stand-off must be 0 to 2 calibres");
    } else if (no_filling) {
      c.add(Rule::NoRoomForCharge, "the stand-off leaves no room for the charge");
    }
  }
  // These two rules do not ask whether the body is hollow, so a ball recorded as a carrier gets
  // them beside SolidBall.
  if (const auto* carrier = std::get_if<Body::Carrier>(&s.body.value)) {
    if (carrier->batches.empty()) c.add(Rule::EmptyCarrier, "a carrier shell needs something to carry");
    // A carrier of plain shells nests 1 deep, so 4 means four carriers inside one another. In a
    // chain of five, both the outermost carrier and the one inside it are reported.
    if (s.nesting() >= 4) c.add(Rule::NestedTooDeep, "shells may be nested at most 3 deep");
  }
  return true;
}

// Rules 14a to 14f of one batch.
void check_batch(const ShellDesign& s, const Derived& der, const Batch& b, std::size_t i, Collector& c) {
  // The first four checks are independent, so one batch can show several problems. Each is filed
  // under the carrier's path with the batch index i, and that is how batch_candidates finds the
  // batch again.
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
  // The bore and cavity mean something for a hollow body only. A non-finite calibre is left to the
  // sub-munition's own shape check, which the walk runs next.
  if (hollow(s) && std::isfinite(sub)) {
    // Length is measured only when the sub-munition fits across, so one that is too wide is not
    // reported twice and its derivation is skipped.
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
  // Negative when the fuse alone is too big. FuseTooBig has then been reported, so the payload
  // rule stays quiet.
  const double beside_fuse = der.cavity_volume - der.fuse_volume;
  if (std::holds_alternative<Body::Carrier>(s.body.value) && hollow(s) && beside_fuse >= 0.0 &&
      der.spare_volume < -1e-12)
    c.add(Rule::PayloadTooBig,
          fmt::format("the payload and the TNT that throws it need {:.2f} L; the cavity has {:.2f} L beside the fuse "
                      "({:.2f} L too much)",
                      der.used_volume * 1000.0, beside_fuse * 1000.0, -der.spare_volume * 1000.0));
  // The same field is judged in two ways: the fired shell needs 0.5 to 15 calibres of powder, a
  // sub-munition exactly 0. A NaN fails both, because it compares unequal to 0.
  const double charge = s.charge_calibres;
  if (fired && (!std::isfinite(charge) || charge < 0.5 || charge > 15.0))
    c.add(Rule::ChargeOutOfRange, "the gunpowder charge must be 0.5 to 15 calibres long");
  if (!fired && charge != 0.0)
    c.add(Rule::ChargeInSubmunition, "a sub-munition is thrown, not fired: it has no gunpowder");
  if (const auto* f = std::get_if<Fuse::Delayed>(&s.fuse.value)) {
    // Written as a negated `>=` so that a NaN counts as a problem; `< 0.0` would let it through.
    // The fuse checks below use the same form.
    if (!(f->delay_s >= 0.0) || !(f->sensitivity_m >= 0.0))
      c.add(Rule::NegativeDelay, "fuse delay and sensitivity cannot be negative");
  } else if (const auto* t = std::get_if<Fuse::Timed>(&s.fuse.value)) {
    // The time is judged even when the gunner sets the fuse by aim, so such a fuse still needs a
    // positive stored time.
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
  // One shell on the way from the root to the shell being checked. The derived figures are kept
  // here, so the carrier's batches and its last rules use a single derivation. The design pointer
  // is borrowed from the tree, which the walk does not change.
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
  // The caller may hand in a path that is not empty; the walk adds to it and cuts it back to this
  // size at the end.
  const std::size_t base_path = path.size();
  std::vector<Frame> frames;
  // The path and prefix must already include this shell, because their sizes are recorded here as
  // the point to return to and check_shape files problems under them.
  const auto enter = [&](const ShellDesign& s, bool is_fired) {
    Frame f{&s, s.derive(), is_fired, false, 0, path.size(), c.prefix.size()};
    f.judged = check_shape(s, f.derived, c);
    frames.push_back(std::move(f));
  };
  // For a carrier with two batches the order is: the carrier's shape, batch 0, the shell of batch
  // 0 complete, batch 1, the shell of batch 1 complete, then the carrier's remaining rules.
  enter(*this, fired);
  while (!frames.empty()) {
    Frame& top = frames.back();
    // A carrier with a bad calibre gets a null here, so nothing inside it is checked until the
    // calibre is mended.
    const auto* carrier = top.judged ? std::get_if<Body::Carrier>(&top.design->body.value) : nullptr;
    if (carrier && top.next < carrier->batches.size()) {
      // Advanced before the descent, so that the walk goes on with the following batch when it
      // comes back to this frame.
      const std::size_t i = top.next++;
      const Batch& b = carrier->batches[i];
      // Runs before the index is pushed, because a batch problem belongs to the carrier.
      check_batch(*top.design, top.derived, b, i, c);
      path.push_back(i);
      // The top design's own name is not in the prefix. A problem two levels down reads "bomblet:
      // pellet: the wall must be ...".
      c.prefix += prefix_name(b.shell.name);
      c.prefix += ": ";
      // Pushing a frame may move the vector's storage and leave `top` dangling, so nothing after
      // this call may touch it; the loop fetches it again.
      enter(b.shell, false);
      continue;
    }
    path.resize(top.path_size);
    c.prefix.resize(top.prefix_size);
    if (top.judged) check_rest(*top.design, top.derived, top.fired, c);
    frames.pop_back();
    // Takes the finished shell's index and name off again, so the parent's next batch is filed
    // under the parent and not under its sibling.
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
  // A charge that is out of range by itself is not compared with any chamber: one problem with the
  // charge is enough, and its fix brings the comparison back.
  for (const Problem& p : problems)
    if (p.rule == Rule::ChargeOutOfRange && p.path.empty()) return problems;
  const Gun* longest = nullptr;
  double longest_chamber = 0.0;
  for (const Gun& g : guns) {
    // Guns of another calibre do not count. The match allows half a millimetre, and the negated
    // form also drops a NaN on either side.
    if (!(std::fabs(g.caliber - caliber) < 0.0005)) continue;
    const double k = shell_model::chamber_calibres(g.caliber, g.breech_length);
    // One gun that can take the charge is enough, however short the chambers of the others are.
    if (k + 1e-9 >= charge_calibres) return problems;
    // Remembers the roomiest chamber, since that gun needs the smallest change; among equals the
    // last one wins.
    if (!longest || k >= longest_chamber) {
      longest = &g;
      longest_chamber = k;
    }
  }
  // With no gun of this calibre there is no chamber problem. Callers use that by passing no guns
  // when they want the design judged alone.
  if (!longest) return problems;
  // The breech length in the advice turns chamber_calibres round: the charge plus 1.5 calibres. A
  // charge of 6 calibres in a 100 mm gun asks for 7.5 × 100 = 750 mm.
  const std::string own = fmt::format(
      "{}: its charge is {:.2f} calibres long ({:.2f} kg of gunpowder); the gun's chamber is {:.2f} calibres "
      "({:.2f} kg). Shorten the charge, or lengthen the breech to {:.0f} mm",
      name, charge_calibres, gunpowder_kg(caliber, charge_calibres), longest_chamber,
      shell_model::gunpowder_capacity(longest->caliber, longest->breech_length),
      (charge_calibres + 1.5) * longest->caliber * 1000.0);
  // The text is given twice, as the full text and as the shell's own, because a problem of the top
  // design has no prefix.
  problems.push_back(Problem{std::nullopt, {}, own, own, {}, Rule::ChamberTooShort});
  return problems;
}

// Advisories such as TooMuchTnt do not come from find_all, so they do not make a design invalid.
bool ShellDesign::is_valid_for(std::span<const Gun> guns) const { return find_all(guns).empty(); }

}  // namespace sim

namespace sim::shell_fix {

// Reports explosive shells that are more than a quarter TNT, at any depth. Carriers add no problem
// of their own; their walk goes on into the batches.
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
        // The push may invalidate `top`, but `s` and `carrier` point into the design and stay
        // good. The loop starts over either way.
        frames.push_back({&carrier->batches[i].shell, 0});
        continue;
      }
    } else if (std::holds_alternative<Body::Explosive>(s.body.value)) {
      const Derived der = s.derive();
      // The mass is tested first so that the division has a meaningful result. Exactly 25 % is not
      // reported, which matches the `<= 0.25` the solvers aim for.
      if (std::isfinite(der.mass) && der.mass > 0.0 && der.tnt_kg / der.mass > 0.25) {
        std::string text = fmt::format(
            "it is {:.0f}% TNT by mass; real explosive rounds carry up to about 25% (the heaviest stock round, the "
            "152 mm HE, has 13%)",
            der.tnt_kg / der.mass * 100.0);
        out.push_back(Problem{std::nullopt, path, text, text, {}, Rule::TooMuchTnt});
      }
    }
    frames.pop_back();
    // The path has one entry fewer than the stack, as the root has no index. An entry therefore
    // comes off only while a parent frame remains.
    if (!path.empty() && !frames.empty()) path.pop_back();
  }
  return out;
}

// This list and the two after it keep batch order, so entry i speaks of batch i. The fixes for
// counts and speeds are matched to batches by that position alone.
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

// Scales the counts by one factor, rounding down but keeping at least one sub-munition per batch
// and never exceeding the old count, except that 0 becomes 1. {10, 3, 1} at 0.4 gives {4, 1, 1}.
// The results never fall as the factor grows, which the search in fewer_subs depends on.
std::vector<std::uint32_t> scaled_counts(std::span<const std::uint32_t> counts, double factor) {
  constexpr double u32_max = 4294967295.0;
  std::vector<std::uint32_t> out;
  out.reserve(counts.size());
  for (const std::uint32_t c : counts) {
    // Computed in double and capped before the cast, because converting a double beyond the 32-bit
    // range is undefined.
    const double x = std::floor(static_cast<double>(c) * factor);
    // NaN fails both tests and becomes 0, like a factor of 0.
    const std::uint32_t cut = x > 0.0 ? static_cast<std::uint32_t>(std::min(x, u32_max)) : 0;
    // The cap at the old count applies even to a factor above 1, so this can thin a payload out
    // but not add to it.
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
  // An empty path is the root itself. The pointer holds only until a batch list or body above it
  // is replaced.
  ShellDesign* s = &root;
  for (const std::size_t i : path) {
    Body::Carrier* c = carrier_of(*s);
    if (!c || i >= c->batches.size()) return nullptr;
    s = &c->batches[i].shell;
  }
  return s;
}

// Writes the value as given without judging it. It returns false when the shell lacks the part the
// number belongs to, such as a stand-off without a shaped charge.
bool set_number(ShellDesign& s, const FixAction::SetNumber& f) {
  switch (f.number) {
    case DesignNumber::Caliber: s.caliber = f.value; return true;
    case DesignNumber::LengthCalibres: s.length_calibres = f.value; return true;
    case DesignNumber::Wall: s.wall = f.value; return true;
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

// Carries out one fix on the shell that the path led to. Batch indices in a fix count within this
// shell, and false means the fix does not suit it.
struct Apply {
  ShellDesign& s;

  bool operator()(const FixAction::SetNumber& f) const { return set_number(s, f); }
  bool operator()(const FixAction::FullCavity&) const {
    // Dropping the stored length is what makes the cavity as long as the body allows, now and
    // after later changes to the body.
    s.cavity_length.reset();
    return true;
  }
  bool operator()(const FixAction::SetNose& f) const {
    s.nose = f.nose;
    return true;
  }
  bool operator()(const FixAction::MakeSolid&) const {
    s.body = Body{Body::Solid{}};
    // The fuse has to go with the filling, since a solid shot with a fuse breaks the NoRoomForFuse
    // rule.
    s.fuse = Fuse{Fuse::None{}};
    return true;
  }
  bool operator()(const FixAction::MakeExplosive&) const {
    s.body = Body{Body::Explosive{}};
    if (s.nose == Nose::Ball) return false;
    // A shell that was solid may have no usable wall, so a missing or too thin one becomes 10 % of
    // the calibre, at least 1 mm: 7.5 mm at 75 mm calibre, 1 mm at 5 mm. A wall that is already
    // thick enough is kept.
    const double thinnest = std::fmax(0.05 * s.caliber, 0.001);
    if (!std::isfinite(s.wall) || !(s.wall >= thinnest)) s.wall = std::fmax(0.1 * s.caliber, thinnest);
    return true;
  }
  bool operator()(const FixAction::SetCounts& f) const {
    Body::Carrier* c = carrier_of(s);
    // Refused when the number of batches differs from the list, since the entries could then no
    // longer be matched to their batches.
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
    // Shrinking 40 mm to 30 mm gives 0.75, which scales the sub-munition and everything inside it.
    // An old calibre of 0 or NaN gives no usable ratio, so the fix is refused before anything is
    // scaled.
    const double g = f.new_ / b->shell.caliber;
    if (!(g > 0.0) || !std::isfinite(g)) return false;
    shell_fix::scale_design(b->shell, g);
    // Scaling may miss the wanted calibre by a rounding error, so it is set exactly; otherwise the
    // shell could still come out wider than the bore.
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
    // The batch is fitted to the carrier as it stands, so it is built before it joins the list.
    Batch added = Batch::default_for(s);
    carrier_of(s)->batches.push_back(std::move(added));
    return true;
  }
  bool operator()(const FixAction::Flatten& f) const {
    // Depth 0 makes the addressed shell the outermost carrier, the same starting level that
    // count_deep gets.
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

// With a single batch the name is left out: "Carry 4 instead of 10". With several, the new counts
// are named and the old ones follow as bare numbers in the same order: "Carry 4 bombs and 1 dart
// instead of 10 and 3".
std::string describe_counts(const FixAction::SetCounts& f) {
  if (f.old.size() == 1) return fmt::format("Carry {} instead of {}", f.new_.empty() ? 0 : f.new_[0], f.old[0]);
  std::vector<std::string> now;
  for (std::size_t i = 0; i < std::min(f.new_.size(), f.names.size()); ++i) {
    const std::string& name = f.names[i];
    if (f.new_[i] == 1) {
      now.push_back("1 " + name);
    } else {
      // The plural is a plain "s", left off when the name already ends in one.
      now.push_back(fmt::format("{} {}{}", f.new_[i], name, !name.empty() && name.back() == 's' ? "" : "s"));
    }
  }
  std::vector<std::string> before;
  for (const std::uint32_t c : f.old) before.push_back(std::to_string(c));
  return fmt::format("Carry {} instead of {}", joined(now), joined(before));
}

// If one speed alone has changed, both numbers are quoted; otherwise the text gives a percentage.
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
  // The first batch stands for the rest, which suits slower_throw because it scales every speed by
  // one factor: 200 to 150 m/s reads as 25% slower. It stays 0 when the first old speed cannot be
  // divided by.
  double slower = 0.0;
  if (!f.old.empty() && !f.new_.empty() && f.old[0] > 0.0 && std::isfinite(f.old[0]))
    slower = (1.0 - f.new_[0] / f.old[0]) * 100.0;
  return fmt::format("Throw every batch out about {:.0f}% slower", slower);
}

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
      // A charge of 0 is the fix for a sub-munition with gunpowder, so it reads as a removal and
      // not as a length.
      if (f.value == 0.0) return "Take out the gunpowder";
      return fmt::format("Set the gunpowder charge to {} calibres", number_text(f.value));
    case DesignNumber::FuseTime: return fmt::format("Set the fuse time to {} s", number_text(f.value));
  }
  // Reached only by a value outside the enumeration.
  return {};
}

}  // namespace

// Applies the change without asking whether the design gets better. Trying a fix beforehand is the
// work of fix_takes_effect, on a copy.
bool ShellDesign::apply_fix(std::span<const std::size_t> path, const FixAction& fix) {
  ShellDesign* s = follow(*this, path);
  if (!s) return false;
  return std::visit(Apply{*s}, fix.value);
}

// Uses the fix's own stored values and not the design, so the sentence comes out the same before
// and after the fix is applied.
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

// Keeps about three significant digits and drops trailing zeros: 150.4 gives "150", 12.34 gives
// "12.3", 3.14159 gives "3.14" and 0.5 gives "0.5".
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
    // Each pass moves the first significant digit one place nearer the point. 0.0123 takes two
    // passes to 1.23, so count ends at 4 and the text is "0.0123". The bound ends the loop for
    // tiny values, which then print as zero.
    while (count < 15) {
      a *= 10.0;
      ++count;
      if (a >= 1.0) break;
    }
    decimals = count;
  }
  std::string text = fmt::format("{:.{}f}", x, decimals);
  // Zeros are trimmed only behind a decimal point, otherwise "100" would become "1".
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

std::string mm_text(double metres) {
  const double v = metres * 1000.0;
  // Within 0.05 mm of a whole number the decimal is dropped: 74.97 mm reads "75", 74.9 mm reads
  // "74.9".
  if (std::fabs(v - std::round(v)) < 0.05) return fmt::format("{:.0f}", v);
  return fmt::format("{:.1f}", v);
}

// Scales the lengths held in metres through the whole tree. Body length, stand-off and charge are
// held in calibres, so they follow the calibre and must not be scaled again.
void scale_design(ShellDesign& design, double factor) {
  std::vector<ShellDesign*> pending{&design};
  while (!pending.empty()) {
    // Refers to the design and not to the stack entry, so it survives the pop. No batch list is
    // resized here, so the stored pointers stay good.
    ShellDesign& s = *pending.back();
    pending.pop_back();
    s.caliber *= factor;
    s.wall *= factor;
    if (s.cavity_length) *s.cavity_length *= factor;
    if (auto* c = std::get_if<Body::Carrier>(&s.body.value))
      for (Batch& b : c->batches) pending.push_back(&b.shell);
  }
}

// Replaces the carriers at level 3 and leaves levels 0 to 2, so at most three carriers remain
// inside one another. `depth` is the level of `design` and must not be above 3, because the test
// is for that exact level.
void flatten(ShellDesign& design, std::uint64_t depth, bool solid) {
  std::vector<std::pair<ShellDesign*, std::uint64_t>> pending{{&design, depth}};
  while (!pending.empty()) {
    auto [s, level] = pending.back();
    pending.pop_back();
    auto* c = std::get_if<Body::Carrier>(&s->body.value);
    if (!c) continue;
    if (level == 3) {
      if (solid) {
        // Replacing the body destroys the batches below it, and `c` with them. Nothing deeper was
        // pushed yet, so no pointer on the stack leads into what is gone.
        s->body = Body{Body::Solid{}};
        s->fuse = Fuse{Fuse::None{}};
      } else {
        s->body = Body{Body::Explosive{}};
      }
    } else {
      for (Batch& b : c->batches) pending.push_back({&b.shell, level + 1});
    }
  }
}

// Counts the carriers at level 3 and below for the wording of the Flatten fix. A chain of five
// carriers counts 2, although flattening replaces the upper one and the lower disappears with it.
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

// A fix works when the same rule no longer shows at the same path and batch. Other problems it may
// bring up are not held against it; the repair loop meets those in its next listing.
bool fix_takes_effect(const ShellDesign& root, const Problem& problem, std::span<const Gun> guns, const FixAction& fix) {
  ShellDesign copy = root;
  if (!copy.apply_fix(problem.path, fix)) return false;
  // find_all does not report this advisory, so the TNT share is worked out here directly, with the
  // same threshold as advisory_walk.
  if (problem.rule == Rule::TooMuchTnt) {
    const ShellDesign* s = &copy;
    for (const std::size_t i : problem.path) {
      const auto* c = std::get_if<Body::Carrier>(&s->body.value);
      // When the path no longer leads to a shell, or the shell is no longer explosive, the
      // advisory has nothing left to apply to and counts as cured.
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

namespace sim {
namespace {

// x rounded down (up) to a multiple of q, never past x itself.
double down(double x, double q) { return std::min(x, std::floor(x / q + 1e-9) * q); }
double up(double x, double q) { return std::max(x, std::ceil(x / q - 1e-9) * q); }

double max_length(Nose nose) { return nose == Nose::Ball ? 1.0 : 5.0; }
// Must agree with the minimum in check_shape, since the length fixes clamp to it.
double min_length(Nose nose) { return nose == Nose::Pointed || nose == Nose::Capped ? 2.0 : 1.0; }
// The limit of WallTooThin. fmax ignores a NaN, so a broken calibre still gives 1 mm.
double min_wall(const ShellDesign& s) { return std::fmax(0.05 * s.caliber, 0.001); }

const ShellDesign* follow(const ShellDesign& root, std::span<const std::size_t> path) {
  const ShellDesign* s = &root;
  for (const std::size_t i : path) {
    const auto* c = std::get_if<Body::Carrier>(&s->body.value);
    if (!c || i >= c->batches.size()) return nullptr;
    s = &c->batches[i].shell;
  }
  return s;
}

FixAction number(DesignNumber n, double value) { return FixAction{FixAction::SetNumber{n, value}}; }

// More room in the cavity: the full cavity, the thinnest wall, the longest body.
void room_fixes(const ShellDesign& s, std::vector<FixAction>& out) {
  // A shell without a stored cavity length already uses the full cavity, so the step is left out.
  // The order counts: the mildest change is tried first.
  if (s.cavity_length) out.push_back(FixAction{FixAction::FullCavity{}});
  // Rounded up to a tenth of a millimetre so that the proposed wall does not fall below the limit.
  const double thinnest = up(min_wall(s), 0.0001);
  if (std::isfinite(s.wall) && s.wall > thinnest) out.push_back(number(DesignNumber::Wall, thinnest));
  if (s.nose != Nose::Ball && std::isfinite(s.length_calibres) && s.length_calibres < max_length(s.nose))
    out.push_back(number(DesignNumber::LengthCalibres, max_length(s.nose)));
}

// Whether the carrier still shows its own payload problem with no guns.
bool payload_too_big(const ShellDesign& s) {
  // Judges the carrier as if it were the top design, even when it is a sub-munition. The charge
  // problems that this brings up are passed over by the test on rule and path.
  for (const Problem& p : s.find_all({}))
    if (p.rule == Rule::PayloadTooBig && p.path.empty()) return true;
  return false;
}

// Gives 1.0, far above the limit, for a shell that is not explosive or has no usable mass. The
// searches for 25 % then see such a trial as a failure and do not settle on it.
double share_of_tnt(const ShellDesign& s) {
  if (!std::holds_alternative<Body::Explosive>(s.body.value)) return 1.0;
  const Derived der = s.derive();
  if (!(der.mass > 0.0) || !std::isfinite(der.mass)) return 1.0;
  return der.tnt_kg / der.mass;
}

// The candidates of the batch rules; none when the problem names no batch of a carrier.
void batch_candidates(const ShellDesign& s, const Derived& der, const Problem& p, std::vector<FixAction>& out) {
  const auto* carrier = std::get_if<Body::Carrier>(&s.body.value);
  // A problem listed before the design changed may name a batch that is gone; it gets no
  // candidates.
  if (!p.batch || !carrier || *p.batch >= carrier->batches.size()) return;
  const std::size_t i = *p.batch;
  const Batch& b = carrier->batches[i];
  const ShellDesign& sub = b.shell;
  const auto& batches = carrier->batches;
  switch (p.rule) {
    case Rule::EmptyBatch: {
      auto counts = shell_fix::batch_counts(batches);
      auto now = counts;
      now[i] = 1;
      out.push_back(FixAction{FixAction::SetCounts{shell_fix::batch_shell_names(batches), counts, now}});
      break;
    }
    case Rule::SpreadOutOfRange:
      // Clamping cannot mend a NaN, so that becomes 0, while an infinite spread is brought to the
      // nearer limit.
      out.push_back(FixAction{FixAction::SetSpread{i, std::isnan(b.spread_deg) ? 0.0 : std::clamp(b.spread_deg, 0.0, 360.0)}});
      break;
    case Rule::DirectionOutOfRange:
      out.push_back(FixAction{
          FixAction::SetDirection{i, std::isnan(b.direction_deg) ? 0.0 : std::clamp(b.direction_deg, -180.0, 180.0)}});
      break;
    case Rule::ThrowSpeedOutOfRange: {
      auto speeds = shell_fix::batch_throw_speeds(batches);
      auto now = speeds;
      // Zero, negative and NaN speeds all fail the test and become 100 m/s; 5000 m/s becomes 3000.
      now[i] = b.throw_speed > 0.0 ? std::min(b.throw_speed, 3000.0) : 100.0;
      out.push_back(FixAction{FixAction::SetThrowSpeeds{speeds, now}});
      break;
    }
    case Rule::SubTooWide: {
      // Rounded down so that the shrunken sub-munition still fits. Below 2 mm it would break the
      // calibre rule, so it is not offered.
      const double bore = down(der.bore, 0.0001);
      if (bore >= 0.002) out.push_back(FixAction{FixAction::ShrinkSub{i, sub.name, sub.caliber, bore}});
      // The other way round: the wall that leaves a bore as wide as the sub-munition. An 80 mm
      // sub-munition in a 100 mm carrier gives 10 mm. It is offered only while the wall stays
      // thick enough.
      const double wall = down((s.caliber - sub.caliber) / 2.0, 0.0001);
      if (wall >= min_wall(s) - 1e-12) out.push_back(number(DesignNumber::Wall, wall));
      break;
    }
    case Rule::SubTooLong: {
      // A ball is one calibre long by definition, so only more room in the carrier can help it.
      if (sub.nose != Nose::Ball) {
        // The cavity in calibres of the sub-munition: 120 mm for a 40 mm shell gives 3. If that is
        // shorter than its nose allows, only the room fixes remain.
        const double length = down(der.cavity / sub.caliber, 0.01);
        if (length >= min_length(sub.nose))
          out.push_back(FixAction{FixAction::SubLength{i, sub.name, sub.length_calibres, length}});
      }
      room_fixes(s, out);
      break;
    }
    default:
      break;
  }
}

// Lists changes that may cure the problem, best first and untested. The order is part of the
// result, because the repair loop takes the first suitable one that passes the trial.
std::vector<FixAction> candidates(const ShellDesign& s, const Derived& der, const Problem& p,
                                  std::span<const Gun> guns) {
  std::vector<FixAction> out;
  const double d = s.caliber;
  const bool top = p.path.empty();
  switch (p.rule) {
    case Rule::CalibreOutOfRange:
      // A finite calibre goes to the nearer limit. Where nothing can be saved, the fired shell
      // gets 75 mm and a sub-munition 20 mm.
      out.push_back(number(DesignNumber::Caliber, std::isfinite(d) ? std::clamp(d, 0.002, 1.0) : top ? 0.075 : 0.02));
      break;
    case Rule::LengthOutOfRange: {
      const double l = std::isfinite(s.length_calibres) ? s.length_calibres : 3.0;
      out.push_back(number(DesignNumber::LengthCalibres, std::clamp(l, min_length(s.nose), max_length(s.nose))));
      break;
    }
    case Rule::SolidBall:
      out.push_back(FixAction{FixAction::MakeSolid{}});
      out.push_back(FixAction{FixAction::SetNose{Nose::Blunt}});
      break;
    case Rule::NoRoomForFuse:
      out.push_back(FixAction{FixAction::SetFuse{Fuse{}}});
      out.push_back(FixAction{FixAction::MakeExplosive{}});
      break;
    // A lower limit is rounded up and the upper limit in the next case down, so rounding does not
    // push the new wall back over its limit.
    case Rule::WallTooThin: out.push_back(number(DesignNumber::Wall, up(min_wall(s), 0.0001))); break;
    case Rule::WallTooThick: out.push_back(number(DesignNumber::Wall, down(0.4 * d, 0.0001))); break;
    case Rule::BadCavity:
      // The full cavity comes first as it needs no number; the second keeps a stored length,
      // rounded down to whole millimetres.
      out.push_back(FixAction{FixAction::FullCavity{}});
      out.push_back(number(DesignNumber::CavityLength, down(der.max_cavity, 0.001)));
      break;
    case Rule::FuseTooBig:
      room_fixes(s, out);
      if (!std::holds_alternative<Fuse::None>(s.fuse.value) && !std::holds_alternative<Fuse::Impact>(s.fuse.value))
        out.push_back(FixAction{FixAction::SetFuse{Fuse{Fuse::Impact{}}}});
      out.push_back(FixAction{FixAction::MakeSolid{}});
      break;
    case Rule::NoRoomForTnt:
      room_fixes(s, out);
      out.push_back(FixAction{FixAction::MakeSolid{}});
      break;
    case Rule::StandOffOutOfRange:
      if (const auto* sc = std::get_if<Body::ShapedCharge>(&s.body.value)) {
        const double so = sc->standoff_calibres;
        out.push_back(number(DesignNumber::StandoffCalibres, std::isfinite(so) ? std::clamp(so, 0.0, 2.0) : 1.0));
      }
      break;
    case Rule::NoRoomForCharge: {
      const double free = der.cavity_volume - der.fuse_volume;
      // The volume of one calibre of stand-off.
      const double per_calibre = (((d * std::numbers::pi) * 0.25) * der.bore) * der.bore;
      // Gives half the room beside the fuse to the stand-off and leaves the rest to the charge. If
      // that room is worth 3.1 calibres, the stand-off becomes 1.55. The results are in steps of
      // 0.05 and at most 2, the limit of the rule.
      if (free > 0.0 && per_calibre > 0.0)
        out.push_back(number(DesignNumber::StandoffCalibres, std::min(down(0.5 * free / per_calibre, 0.05), 2.0)));
      // No stand-off at all leaves the charge the most room this body has; the steps after it
      // enlarge the cavity.
      out.push_back(number(DesignNumber::StandoffCalibres, 0.0));
      room_fixes(s, out);
      break;
    }
    case Rule::EmptyCarrier:
      out.push_back(FixAction{FixAction::AddBatch{}});
      out.push_back(FixAction{FixAction::MakeSolid{}});
      break;
    case Rule::NestedTooDeep: {
      const std::uint64_t n = shell_fix::count_deep(s, 0);
      out.push_back(FixAction{FixAction::Flatten{n, false}});
      out.push_back(FixAction{FixAction::Flatten{n, true}});
      break;
    }
    case Rule::PayloadTooBig:
      if (const auto* carrier = std::get_if<Body::Carrier>(&s.body.value)) {
        // Fewer sub-munitions come first, then a slower throw, which needs less TNT, and a roomier
        // body last. The first two are left out when no such change would make the payload fit.
        const auto counts = shell_fix::batch_counts(carrier->batches);
        if (auto fewer = shell_fix::fewer_subs(s, counts))
          out.push_back(FixAction{FixAction::SetCounts{shell_fix::batch_shell_names(carrier->batches), counts, *fewer}});
        if (auto slower = shell_fix::slower_throw(s))
          out.push_back(FixAction{FixAction::SetThrowSpeeds{shell_fix::batch_throw_speeds(carrier->batches), *slower}});
        room_fixes(s, out);
      }
      break;
    case Rule::EmptyBatch:
    case Rule::SpreadOutOfRange:
    case Rule::DirectionOutOfRange:
    case Rule::ThrowSpeedOutOfRange:
    case Rule::SubTooWide:
    case Rule::SubTooLong: batch_candidates(s, der, p, out); break;
    case Rule::ChargeOutOfRange: {
      const double c = s.charge_calibres;
      out.push_back(number(DesignNumber::ChargeCalibres, std::isfinite(c) ? std::clamp(c, 0.5, 15.0) : 4.5));
      break;
    }
    case Rule::ChargeInSubmunition: out.push_back(number(DesignNumber::ChargeCalibres, 0.0)); break;
    case Rule::ChamberTooShort: {
      // The longest matching chamber, since find_all is content when one gun can take the charge.
      // It is rounded down to a hundredth of a calibre and not offered below 0.5, where the charge
      // rule would object.
      double k = 0.0;
      for (const Gun& g : guns) {
        if (!(std::fabs(g.caliber - d) < 0.0005)) continue;
        const double chamber = shell_model::chamber_calibres(g.caliber, g.breech_length);
        if (!std::isnan(chamber)) k = std::max(k, chamber);
      }
      if (down(k, 0.01) >= 0.5) out.push_back(number(DesignNumber::ChargeCalibres, down(k, 0.01)));
      break;
    }
    case Rule::NegativeDelay:
      // Replaces only the number that is negative or NaN and keeps the other as the player set it.
      if (const auto* f = std::get_if<Fuse::Delayed>(&s.fuse.value))
        out.push_back(FixAction{FixAction::SetFuse{Fuse{Fuse::Delayed{f->delay_s >= 0.0 ? f->delay_s : 0.0025,
                                                                      f->sensitivity_m >= 0.0 ? f->sensitivity_m : 0.015}}}});
      break;
    case Rule::BadFuseTime: out.push_back(number(DesignNumber::FuseTime, top ? 1.0 : 0.01)); break;
    case Rule::BadFuseOffset:
      if (const auto* t = std::get_if<Fuse::Timed>(&s.fuse.value))
        out.push_back(FixAction{FixAction::SetFuse{Fuse{Fuse::Timed{t->time_s, t->set_by_aim, 0.0}}}});
      break;
    case Rule::AimSetSubmunition:
      // Keeps the stored time and turns off the setting by aim. If that time is bad too,
      // BadFuseTime is listed separately with a fix of its own.
      if (const auto* t = std::get_if<Fuse::Timed>(&s.fuse.value))
        out.push_back(FixAction{
            FixAction::SetFuse{Fuse{Fuse::Timed{t->time_s, false, std::isfinite(t->offset_m) ? t->offset_m : 0.0}}}});
      break;
    case Rule::ProximityOutOfRange:
      if (const auto* f = std::get_if<Fuse::Proximity>(&s.fuse.value))
        out.push_back(FixAction{FixAction::SetFuse{
            Fuse{Fuse::Proximity{f->distance_m > 0.0 ? std::min(f->distance_m, 20.0) : 3.0, f->arming_m, f->on_entry}}}});
      break;
    case Rule::NegativeArming:
      if (const auto* f = std::get_if<Fuse::Proximity>(&s.fuse.value)) {
        // Tells the two infinities apart: plus infinity and NaN become 20 m, minus infinity and
        // negative distances become 0.
        const double arming = std::isnan(f->arming_m) || f->arming_m == INFINITY ? 20.0 : std::max(f->arming_m, 0.0);
        out.push_back(FixAction{FixAction::SetFuse{Fuse{Fuse::Proximity{f->distance_m, arming, f->on_entry}}}});
      }
      break;
    case Rule::TooMuchTnt:
      if (auto wall = shell_fix::solve_wall_for_share(s)) out.push_back(number(DesignNumber::Wall, *wall));
      if (auto cavity = shell_fix::solve_cavity_for_share(s)) out.push_back(number(DesignNumber::CavityLength, *cavity));
      break;
  }
  return out;
}

// Lower numbers are repaired first. The payload comes last because its fix depends on the cavity
// and on the size of the sub-munitions, which the earlier groups still change.
int repair_priority(Rule rule) {
  switch (rule) {
    case Rule::FuseTooBig:
    case Rule::NoRoomForTnt:
    case Rule::NoRoomForCharge:
    case Rule::EmptyCarrier:
    case Rule::NestedTooDeep:
    case Rule::TooMuchTnt: return 1;
    case Rule::SubTooWide:
    case Rule::SubTooLong: return 2;
    case Rule::PayloadTooBig: return 3;
    default: return 0;
  }
}

bool is_carrier(const ShellDesign* s) { return s && std::holds_alternative<Body::Carrier>(s->body.value); }

}  // namespace

std::vector<FixAction> ShellDesign::fixes_for(const Problem& problem, std::span<const Gun> guns) const {
  const ShellDesign* s = follow(*this, problem.path);
  if (!s) return {};
  std::vector<FixAction> out;
  // Each trial copies the whole design and usually lists its problems afresh, so the cost grows
  // with the size of the design times the number of candidates. The order of the candidates is
  // kept.
  for (FixAction& f : candidates(*s, s->derive(), problem, guns))
    if (shell_fix::fix_takes_effect(*this, problem, guns, f)) out.push_back(std::move(f));
  return out;
}

std::vector<Problem> ShellDesign::problems_for(std::span<const Gun> guns) const {
  std::vector<Problem> problems = find_all(guns);
  for (Problem& p : problems) p.fixes = fixes_for(p, guns);
  return problems;
}

std::vector<Problem> ShellDesign::advisories() const {
  std::vector<Problem> problems = shell_fix::advisory_walk(*this);
  for (Problem& p : problems) p.fixes = fixes_for(p, {});
  return problems;
}

FixReport ShellDesign::fix_all_for(std::span<const Gun> guns) {
  FixReport report;
  for (;;) {
    // Listed afresh in every round, since the last change may have cured other problems, created
    // new ones or removed the shells they were about.
    const std::vector<Problem> problems = problems_for(guns);
    if (problems.empty()) return report;

    // Deepest first; on one shell the plain numbers, then room and structure,
    // then sub-munitions that do not fit, and a payload too big last.
    const Problem* chosen = nullptr;
    for (const Problem& p : problems) {
      if (p.fixes.empty()) continue;
      // Both comparisons are strict, so among problems of equal depth and priority the first one
      // listed is taken.
      if (!chosen || p.path.size() > chosen->path.size() ||
          (p.path.size() == chosen->path.size() && repair_priority(p.rule) < repair_priority(chosen->rule)))
        chosen = &p;
    }
    FixAction fix;
    std::vector<std::size_t> path;
    // After 200 changes a carrier is no longer mended but made solid below, which ends cycles in
    // which one fix undoes another. Other shells go on being mended.
    if (chosen && (report.changes.size() < 200 || !is_carrier(follow(*this, chosen->path)))) {
      // Takes the best fix that leaves the body length alone, and a change of length only when
      // nothing else is on offer.
      const auto it = std::find_if(chosen->fixes.begin(), chosen->fixes.end(), [](const FixAction& f) {
        const auto* n = std::get_if<FixAction::SetNumber>(&f.value);
        return !(n && n->number == DesignNumber::LengthCalibres);
      });
      fix = it != chosen->fixes.end() ? *it : chosen->fixes.front();
      path = chosen->path;
    } else {
      // Nothing mends it, or carriers keep trading one problem for another:
      // make the deepest carrier, else the deepest sub-munition, solid.
      const Problem* target = nullptr;
      for (const Problem& p : problems)
        if (is_carrier(follow(*this, p.path)) && (!target || p.path.size() >= target->path.size())) target = &p;
      // The top design is passed over, because making it solid is the job of the last resort.
      // Shells that are already solid are passed over too, as the same change would alter nothing
      // and come round again.
      if (!target) {
        for (const Problem& p : problems) {
          if (p.path.empty()) continue;
          const ShellDesign* s = follow(*this, p.path);
          if (s && std::holds_alternative<Body::Solid>(s->body.value)) continue;
          if (!target || p.path.size() >= target->path.size()) target = &p;
        }
      }
      // No fix and nothing left to simplify: go on to the replacement.
      if (!target) break;
      fix = FixAction{FixAction::MakeSolid{}};
      path = target->path;
      report.made_solid = true;
    }
    if (!apply_fix(path, fix)) break;
    report.changes.emplace_back(std::move(path), fix.describe());
    // The hard bound on the loop, whatever the fixes do to one another.
    if (report.changes.size() >= 400) break;
  }

  // The last resort: a plain solid shot that fits the shortest chamber of its calibre.
  const double c = std::isfinite(caliber) ? std::clamp(caliber, 0.002, 1.0) : 0.075;
  // Starts from 4.5 calibres and drops to the shortest matching chamber, so that the shot loads in
  // each of those guns. With chambers of 5.2 and 3.456 calibres it ends at 3.45.
  double charge = 4.5;
  for (const Gun& g : guns) {
    if (!(std::fabs(g.caliber - c) < 0.0005)) continue;
    const double k = shell_model::chamber_calibres(g.caliber, g.breech_length);
    if (!std::isnan(k)) charge = std::min(charge, k);
  }
  // Lifted to the least charge the rules accept for a fired shell.
  charge = std::max(charge, 0.5);
  *this = ShellDesign{std::move(name), c, 3.0, Nose::Pointed, 0.0, std::nullopt, Body{}, Fuse{}, down(charge, 0.01)};
  // Tells the caller that the design was replaced; the changes already listed stay in the report.
  report.replaced = true;
  return report;
}

}  // namespace sim

namespace sim::shell_fix {

// Finds the largest counts that fit, or none when fewer sub-munitions are no answer. The caller is
// expected to have a payload problem: the search takes the present counts as too many without
// testing them.
std::optional<std::vector<std::uint32_t>> fewer_subs(const ShellDesign& carrier, std::span<const std::uint32_t> counts) {
  const auto shows_problem = [&](std::span<const std::uint32_t> trial) {
    ShellDesign copy = carrier;
    if (auto* c = std::get_if<Body::Carrier>(&copy.body.value))
      for (std::size_t i = 0; i < trial.size() && i < c->batches.size(); ++i) c->batches[i].count = trial[i];
    return payload_too_big(copy);
  };
  const std::vector<std::uint32_t> ones(counts.size(), 1);
  // If one sub-munition per batch is still too much, no smaller payload exists, as an empty batch
  // breaks a rule of its own.
  if (shows_problem(ones)) return std::nullopt;
  std::vector<std::uint32_t> result;
  if (counts.size() == 1) {
    const std::uint32_t n = counts[0];
    if (n < 2) return std::nullopt;
    std::uint32_t lo = 1;
    std::uint32_t hi = n;
    // `lo` fits and `hi` does not, and the loop ends when they are neighbours. From 10 where 6
    // fit: 5 fits, 7 does not, 6 fits, and the result is 6.
    while (hi - lo > 1) {
      const std::uint32_t mid = lo + (hi - lo) / 2;
      const std::uint32_t trial[] = {mid};
      if (shows_problem(trial)) {
        hi = mid;
      } else {
        lo = mid;
      }
    }
    result = {lo};
  } else {
    // Several batches shrink by one common factor, which keeps their proportions. At factor 0
    // every count becomes 1, which was shown to fit above, so `lo` starts on a good value.
    double lo = 0.0;
    double hi = 1.0;
    for (int i = 0; i < 60; ++i) {
      const double mid = (hi + lo) * 0.5;
      if (shows_problem(scaled_counts(counts, mid))) {
        hi = mid;
      } else {
        lo = mid;
      }
    }
    result = scaled_counts(counts, lo);
  }
  // An unchanged list is no fix.
  if (std::equal(result.begin(), result.end(), counts.begin(), counts.end())) return std::nullopt;
  return result;
}

// Looks for the highest common factor on the throw speeds at which the payload fits, since a
// slower throw needs less TNT.
std::optional<std::vector<double>> slower_throw(const ShellDesign& carrier) {
  const auto* c = std::get_if<Body::Carrier>(&carrier.body.value);
  if (!c) return std::nullopt;
  const std::vector<double> old = batch_throw_speeds(c->batches);
  // Speeds that are broken or already at 1 m/s or less end the search: the floor of 1 m/s could
  // only raise them.
  for (const double v : old)
    if (!std::isfinite(v) || !(v > 1.0)) return std::nullopt;
  const auto speeds = [&](double f) {
    std::vector<double> out;
    out.reserve(old.size());
    // Whole metres per second, at least 1: 255 and 101 m/s at half speed give 127 and 50.
    for (const double v : old) out.push_back(std::max(std::floor(v * f), 1.0));
    return out;
  };
  const auto shows_problem = [&](double f) {
    ShellDesign copy = carrier;
    auto& batches = std::get<Body::Carrier>(copy.body.value).batches;
    const auto trial = speeds(f);
    for (std::size_t i = 0; i < batches.size(); ++i) batches[i].throw_speed = trial[i];
    return payload_too_big(copy);
  };
  // Factor 0 means 1 m/s for every batch. If the payload is too big even then, the sub-munitions
  // themselves take the room and speed cannot help.
  if (shows_problem(0.0)) return std::nullopt;
  double lo = 0.0;
  double hi = 1.0;
  for (int i = 0; i < 50; ++i) {
    const double mid = (hi + lo) * 0.5;
    if (shows_problem(mid)) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  std::vector<double> now = speeds(lo);
  if (now == old) return std::nullopt;
  return now;
}

std::optional<double> solve_wall_for_share(const ShellDesign& shell) {
  const auto share = [&](double wall) {
    ShellDesign copy = shell;
    copy.wall = wall;
    return share_of_tnt(copy);
  };
  // The search starts at the present wall or the thinnest allowed, whichever is thicker, so the
  // fix does not thin the wall. fmax ignores a NaN wall.
  double lo = std::fmax(shell.wall, min_wall(shell));
  if (lo == INFINITY) return std::nullopt;
  double hi = 0.4 * shell.caliber;
  const double at_hi = share(hi);
  // Even the thickest permitted wall must bring the share down to 25 %, otherwise there is no
  // answer. From here on `hi` is a wall that meets the limit, and the search moves it towards the
  // thinnest such wall.
  if (!(at_hi <= 0.25)) return std::nullopt;
  for (int i = 0; i < 50; ++i) {
    const double mid = (hi + lo) * 0.5;
    if (share(mid) <= 0.25) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  // Rounded up, towards less TNT, but held to the 40 % limit on the wall.
  return std::min(up(hi, 0.0001), 0.4 * shell.caliber);
}

std::optional<double> solve_cavity_for_share(const ShellDesign& shell) {
  // Starts from the cavity in use, so the result can only be shorter. `lo` rises towards the
  // longest cavity whose TNT share is within 25 %.
  double hi = shell.derive().cavity;
  double lo = 0.0;
  ShellDesign copy = shell;
  for (int i = 0; i < 50; ++i) {
    const double mid = (hi + lo) * 0.5;
    copy.cavity_length = mid;
    if (share_of_tnt(copy) <= 0.25 && std::holds_alternative<Body::Explosive>(copy.body.value)) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  // Rounded down to whole millimetres, which errs towards less TNT.
  const double c = down(lo, 0.001);
  copy.cavity_length = c;
  const Derived der = copy.derive();
  // A very short cavity also meets the share, with no TNT in it or no room for the fuse. It is
  // refused, because it would trade an advisory for a broken rule.
  if (der.tnt_kg > 0.0 && der.cavity_volume >= der.fuse_volume) return c;
  return std::nullopt;
}

}  // namespace sim::shell_fix
