/*
 * Turns a vehicle's mass and wheel states into contact loads, rolling resistance, grip, speeds and
 * wheel status texts. running_loads balances the weight over the contacts, gear_terms turns those
 * loads into a rolling coefficient and a traction per contact, and the standing start, the top
 * speed search and the report work from these terms. The terms list the tracks first and the
 * wheels after them, and start_of depends on that order to tell which wheel a term belongs to.
 * wheel_status computes no loads itself but takes them from its inputs. Nothing is kept between
 * calls, so a change of mass or tyre pressure shows once the loads are computed again. Loads are
 * newtons until divided by g.
 */
#include "sim/vehicle/running.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "sim/core/format.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"
#include "sim/core/result.hpp"
#include "sim/fittings/drivetrain.hpp"

namespace sim {

namespace {

// 30 km/h in m/s, that is 30 / 3.6.
constexpr double kmh30 = 8.333333333333334;
// A tyre at or above this pressure counts as sound, so one left a rounding error short of 1 does
// not show as inflating for ever.
constexpr double nearly_full = 0.999999999;


// Stands for a wheel or for one of the five points a track is split into. share reads point and k,
// writes load, and sets k to 0 as contacts lift, so the list cannot be reused for a second
// sharing.
struct WheelContact {
  Vec2 point;
  double k = 0.0;  // active stiffness; 0 once lifted off
  double load = 0.0;
};

std::vector<double> factors_of(std::span<const WheelState> wheels) {
  std::vector<double> f;
  f.reserve(wheels.size());
  for (const WheelState& w : wheels) f.push_back(w.stiffness());
  return f;
}

// Shares the weight among springy contacts (see running_loads).
void share(std::vector<WheelContact>& contacts, Vec2 c, double weight) {
  const std::size_t n = contacts.size();
  const double equal = weight / static_cast<double>(n);
  const auto all_equal = [&] {
    for (WheelContact& ct : contacts) ct.load = equal;
  };
  // With no spring left to divide the weight by, the contacts carry equal parts wherever they
  // stand.
  bool any = false;
  for (const WheelContact& ct : contacts) any = any || ct.k > 0.0;
  if (!any) return all_equal();
  // Each pass lifts one contact, so n passes end it.
  for (std::size_t pass = 0; pass <= n; ++pass) {
    // The load at offset (dx, dy) is taken as k × (p + dx × qx + dy × qy), a rigid body sinking by
    // p and tilting by q. These sums are the coefficients of three equations: the loads add up to
    // the weight, and their moments about the centre of mass are zero in x and in y. Offsets are
    // measured from that centre, which is why the two moment equations have zero on the right.
    double s0 = 0.0, sx = 0.0, sy = 0.0, sxx = 0.0, syy = 0.0, sxy = 0.0, r2 = 0.0;
    for (const WheelContact& ct : contacts) {
      const double dx = ct.point.x - c.x;
      const double dy = ct.point.y - c.y;
      const double k = ct.k;
      s0 += k;
      sx += k * dx;
      sy += k * dy;
      sxx += k * dx * dx;
      syy += k * dy * dy;
      sxy += k * dx * dy;
      if (k > 0.0) r2 = geom::max_num(r2, dx * dx + dy * dy);
    }
    if (!(s0 > 0.0)) return all_equal();
    // Contacts in one line, or a single one, leave the tilt across the line undetermined and would
    // make the determinant zero. This tiny stiffness, scaled to the layout's own size and springs,
    // settles that tilt at practically no cost to the loads.
    const double eps = geom::max_num(r2, 1e-6) * s0 * 1e-12;
    sxx += eps;
    syy += eps;
    // Cofactors of the symmetric 3 × 3 system, with d its determinant. Two equal springs at dx =
    // -1 and dx = 3 give p = 5/8 and qx = -1/8 of the weight per unit of k, hence loads of 3/4 and
    // 1/4, as a lever would.
    const double a1 = sxx * syy - sxy * sxy;
    const double b1 = syy * sx - sxy * sy;
    const double c1 = sxy * sx - sxx * sy;
    const double d = sy * c1 + (s0 * a1 - sx * b1);
    double p = 0.0, qx = 0.0, qy = 0.0;
    // Too small a determinant to divide by: the body sinks without tilting and each contact
    // carries in proportion to its spring.
    if (std::fabs(d) <= 1e-300) {
      p = weight / s0;
    } else {
      p = a1 * weight / d;
      qx = -b1 * weight / d;
      qy = c1 * weight / d;
    }
    // n means that nothing lifts. Otherwise the contact pulling hardest goes first and the rest
    // are solved again, since removing it can bring other negative loads back above zero.
    std::size_t lift = n;
    for (std::size_t i = 0; i < n; ++i) {
      WheelContact& ct = contacts[i];
      const double dx = ct.point.x - c.x;
      const double dy = ct.point.y - c.y;
      ct.load = ct.k * ((dy * qy + p) + dx * qx);
      if (ct.k > 0.0 && ct.load < 0.0 && (lift == n || ct.load < contacts[lift].load)) lift = i;
    }
    if (lift == n) {
      for (WheelContact& ct : contacts)
        if (ct.load < 0.0) ct.load = 0.0;
      return;
    }
    // A zero spring drops the contact from the next pass's sums and gives it no load there. It is
    // never put back.
    contacts[lift].k = 0.0;
    bool left = false;
    for (const WheelContact& ct : contacts) left = left || ct.k > 0.0;
    if (!left) {
      // Everything lifted: the weight sits on the contact nearest the centre.
      std::size_t nearest = 0;
      double best = inf;
      for (std::size_t i = 0; i < n; ++i) {
        const double dist = geom::length(contacts[i].point - c);
        if (dist < best) {
          best = dist;
          nearest = i;
        }
      }
      for (WheelContact& ct : contacts) ct.load = 0.0;
      contacts[nearest].load = weight;
      return;
    }
  }
}

}  // namespace

double GearTerm::resistance(double v) const {
  if (speed_scale > 0.0) {
    const double r = v / speed_scale;
    return load * rolling * (r * r + 1.0);
  }
  return load * rolling;
}

namespace running {

RunningLoads running_loads(const Vehicle& vehicle, const MassRecord& mass, std::span<const double> stiffness) {
  const double weight = mass.mass * g;
  RunningLoads out;
  // On tracks alone the weight is divided by contact area and the centre of mass plays no part, so
  // every track has the same ground pressure. With no contact area at all the loads are 0 and do
  // not add up to the weight.
  if (vehicle.wheels.empty()) {
    double total = 0.0;
    for (const Track& t : vehicle.tracks) total += t.contact_area();
    out.on_tracks.reserve(vehicle.tracks.size());
    for (const Track& t : vehicle.tracks) out.on_tracks.push_back(total > 0.0 ? (t.contact_area() * weight) / total : 0.0);
    return out;
  }

  std::vector<WheelContact> contacts;
  contacts.reserve(vehicle.tracks.size() * 5 + vehicle.wheels.size());
  // A spring that is negative, infinite or not a number would spoil the sums for every contact, so
  // it counts as lifted off from the start.
  const auto active = [](double k) { return std::isfinite(k) && k > 0.0 ? k : 0.0; };
  for (const Track& t : vehicle.tracks) {
    const Vec2 d = t.b - t.a;
    // A track is five springs along its line, the two ends with half the stiffness of the inner
    // three. One 4 long and 0.5 wide has 50,000 in total: 6,250 at each end and 12,500 at each
    // inner point. The weights must add up to 1 to keep that total.
    const double k = t.length() * geom::max_num(t.width, 0.0) * 25000.0;
    constexpr double at[4] = {0.0, 0.25, 0.5, 0.75};
    constexpr double share_of[5] = {0.125, 0.25, 0.25, 0.25, 0.125};
    for (int i = 0; i < 4; ++i) contacts.push_back({t.a + d * at[i], active(k * share_of[i])});
    contacts.push_back({t.b, active(k * share_of[4])});
  }
  for (std::size_t i = 0; i < vehicle.wheels.size(); ++i) {
    double k = 8000.0 * vehicle.wheels[i].size();
    if (i < stiffness.size()) k *= stiffness[i];
    contacts.push_back({vehicle.wheels[i].pos, active(k)});
  }
  share(contacts, mass.centre, weight);

  out.on_tracks.reserve(vehicle.tracks.size());
  // Relies on the order of filling: five contacts per track, then one per wheel. Changing the
  // number of points means changing the 5 here, in first_wheel and in the reserve too.
  for (std::size_t t = 0; t < vehicle.tracks.size(); ++t) {
    double sum = 0.0;
    for (std::size_t j = 0; j < 5; ++j) sum += contacts[t * 5 + j].load;
    out.on_tracks.push_back(sum);
  }
  const std::size_t first_wheel = vehicle.tracks.size() * 5;
  out.on_wheels.reserve(vehicle.wheels.size());
  for (std::size_t i = 0; i < vehicle.wheels.size(); ++i) out.on_wheels.push_back(contacts[first_wheel + i].load);
  return out;
}

std::vector<GearTerm> gear_terms(const Vehicle& vehicle, const MassRecord& mass, std::span<const WheelState> wheels) {
  const std::vector<double> factors = factors_of(wheels);
  const RunningLoads loads = running_loads(vehicle, mass, factors);
  std::vector<GearTerm> terms;
  if (vehicle.wheels.empty()) {
    double area = 0.0;
    for (const Track& t : vehicle.tracks) area += t.contact_area();
    // One coefficient serves all tracks because sharing by area gives them equal pressure. It is
    // 0.04 × (1 + pressure / 80,000), so 80 kPa gives 0.08; without contact area it is 1.
    const double h = area > 0.0 ? ((mass.mass * g) / area / 80000.0 + 1.0) * 0.04 : 1.0;
    for (std::size_t i = 0; i < vehicle.tracks.size() && i < loads.on_tracks.size(); ++i)
      terms.push_back({loads.on_tracks[i], h, 0.0, 0.8 * loads.on_tracks[i]});
    return terms;
  }
  // Beside wheels the tracks no longer share by area, so each has its own pressure and
  // coefficient, by the same formula.
  for (std::size_t i = 0; i < vehicle.tracks.size() && i < loads.on_tracks.size(); ++i) {
    const double load = loads.on_tracks[i];
    const double area = vehicle.tracks[i].contact_area();
    const double rolling = area > 0.0 ? ((load / g) * g / area / 80000.0 + 1.0) * 0.04 : 1.0;
    terms.push_back({load, rolling, 0.0, 0.8 * load});
  }
  // A wheel without a state gets no term, so its load adds neither resistance nor grip.
  const std::size_t n = std::min({wheels.size(), vehicle.wheels.size(), loads.on_wheels.size()});
  for (std::size_t i = 0; i < n; ++i) {
    const double load = loads.on_wheels[i];
    const Wheel& w = vehicle.wheels[i];
    // A broken wheel drags at half its load and passes no drive, but keeps its place in the list
    // so that later terms still match their wheels.
    if (wheels[i].part.broken) {
      terms.push_back({load, 0.5, 25.0, 0.0});
      continue;
    }
    const double s = w.size();
    const double c = geom::clamp_unit(wheels[i].pressure);
    // A full tyre grips with 0.55 of its load, an empty one with half of that.
    const double traction = w.driven ? (c * 0.5 + 0.5) * 0.55 * load : 0.0;
    const double u = 1.0 - c;
    const double cc = u * 0.25;
    // The contact patch grows as the tyre softens, from 0.2 × size when full to 0.45 × size when
    // empty. The lower bound keeps the division below finite.
    const double patch = geom::max_num((cc + 0.2) * s, 1e-6);
    const double base = (geom::max_num(load, 0.0) / patch / 600000.0 + 1.0) * 0.015;
    const double rating = (c * 0.7 + 0.3) * (s * 8000.0) * g;
    // Past three quarters of the rating the resistance climbs, doubling at full load. The rating
    // itself falls to 30 % for an empty tyre. A full tyre at exactly its rating presses 392,400
    // Pa, so base is about 0.0248 and the coefficient about 0.0496; softness adds u² / 4 before
    // this factor is applied.
    const double over = rating <= 0.0 ? 2.0 : geom::max_num((load / rating - 0.75) * 4.0, 0.0) + 1.0;
    terms.push_back({load, (u * cc + base) * over, 25.0, traction});
  }
  return terms;
}

double resistance(std::span<const GearTerm> terms, double v) {
  double r = 0.0;
  for (const GearTerm& t : terms) r += t.resistance(v);
  return r;
}

namespace {

// The terms' standing start. The drive pushes every driven track and wheel
// with one common force, so the one that grips least holds them all back:
// all of them together pass as much as that one does times their number.
StandingStart start_of(const Vehicle& vehicle, std::span<const GearTerm> terms, std::span<const WheelState> wheels,
                       double power) {
  StandingStart s;
  s.power = power;
  std::size_t driven = 0;
  double least = 0.0;
  const std::size_t tracks = vehicle.tracks.size();
  for (std::size_t j = 0; j < terms.size(); ++j) {
    // Terms past the tracks belong to wheels. Undriven and broken wheels are left out, because
    // their traction of 0 would bring the common limit down to nothing.
    if (j >= tracks) {
      const std::size_t i = j - tracks;
      if (i >= vehicle.wheels.size() || !vehicle.wheels[i].driven || (i < wheels.size() && wheels[i].part.broken))
        continue;
    }
    least = driven == 0 ? terms[j].traction : geom::min_num(least, terms[j].traction);
    ++driven;
  }
  // Tracks gripping 10 kN each beside two driven wheels gripping 4 kN each pass 4 × 4 = 16 kN when
  // there are two of them, not 28. With nothing driven this is 0, and so is the push.
  s.grip = least * static_cast<double>(driven);
  // min_num passes the power term through when the grip is not a number.
  s.push = geom::min_num(power / slowest_push, s.grip);
  s.resistance = resistance(terms, 0.0);
  return s;
}

}  // namespace

StandingStart standing_start(const Vehicle& vehicle, const MassRecord& mass, std::span<const WheelState> wheels,
                             double power) {
  return start_of(vehicle, gear_terms(vehicle, mass, wheels), wheels, power);
}

StandingStart standing_start(const Vehicle& vehicle) {
  double power = 0.0;
  for (const Engine& e : vehicle.engines) power += e.power;
  const std::vector<WheelState> fresh(vehicle.wheels.size());
  return standing_start(vehicle, vehicle.full_mass, fresh, power);
}

std::vector<std::string> cannot_move(const Vehicle& vehicle) {
  // Kilowatts that do roll it off: the resistance rounded up, never a
  // figure that reads as the power it has.
  const auto kw = [](double watts) { return fmt::format("{} kW", fixed(watts / 1000.0, 0)); };
  const auto kw_needed = [](double watts) { return fmt::format("{} kW", fixed(std::ceil(watts / 1000.0), 0)); };
  std::vector<std::string> out;
  if (vehicle.engines.empty()) out.emplace_back("cannot move: no engine");
  if (vehicle.tracks.empty() && vehicle.wheels.empty()) out.emplace_back("cannot move: no tracks");
  // The missing parts are reported first and end the search, since weighing power against
  // resistance says nothing useful without an engine or running gear.
  if (!out.empty() || !(vehicle.full_mass.mass > 0.0)) return out;
  const StandingStart start = standing_start(vehicle);
  if (!start.stalls()) return out;
  // A power is named only when the grip would carry it. With 8 kW, a resistance of 8,300 N and a
  // grip of 20 kN, the push is 8,000 N and the text asks for 9 kW.
  if (const std::optional<double> needed = start.power_needed())
    out.push_back(fmt::format("cannot move: too heavy for its {} (needs {} to move off)", kw(start.power),
                              kw_needed(*needed)));
  else
    out.emplace_back("cannot move: its tracks and driven wheels cannot grip enough to move it off");
  return out;
}

double top_speed_with(const Vehicle& vehicle, const MassRecord& mass, std::span<const WheelState> wheels,
                      double power) {
  const std::vector<GearTerm> terms = gear_terms(vehicle, mass, wheels);
  if (!(power > 0.0) || terms.empty()) return 0.0;
  // Resistance times speed is the power spent, and it rises with speed, so it meets the given
  // power at one point. If 200 m/s is still affordable, that is the answer; otherwise the loop
  // halves the range 60 times. Grip is not considered, so a vehicle that cannot start may still
  // get a speed here.
  if (power > resistance(terms, 200.0) * 200.0) return 200.0;
  double lo = 0.0;
  double hi = 200.0;
  for (int i = 0; i < 60; ++i) {
    const double mid = (hi + lo) * 0.5;
    if (power > resistance(terms, mid) * mid) lo = mid;
    else hi = mid;
  }
  return (hi + lo) * 0.5;
}

std::vector<double> wheel_loads_kg(const Vehicle& vehicle, const MassRecord& mass, std::span<const WheelState> wheels) {
  const std::vector<double> factors = factors_of(wheels);
  std::vector<double> kg = running_loads(vehicle, mass, factors).on_wheels;
  for (double& l : kg) l /= g;
  return kg;
}

std::optional<WheelStatus> wheel_status(const Vehicle& vehicle, std::span<const WheelState> states, std::size_t i,
                                        const WheelStatusInputs& inputs) {
  if (i >= vehicle.wheels.size() || i >= states.size()) return std::nullopt;
  const Wheel& wheel = vehicle.wheels[i];
  const WheelState& st = states[i];
  WheelStatus out;
  out.load_kg = i < inputs.loads_kg.size() ? inputs.loads_kg[i] : 0.0;
  const double p = st.pressure;
  // The order matters: broken hides everything else, and holes come before pressure, so a full
  // tyre that has just been hit already reads as punctured. A pressure that is not a number ends
  // as sound.
  if (st.part.broken) out.condition = WheelCondition::Destroyed;
  else if (st.holes > 0.0) out.condition = p < 0.15 ? WheelCondition::Flat : WheelCondition::Punctured;
  else if (!(p < 1.0)) out.condition = WheelCondition::Sound;
  else if (p < nearly_full) out.condition = inputs.compressor_power > 0.0 ? WheelCondition::Inflating : WheelCondition::Unpowered;
  else out.condition = WheelCondition::Sound;
  out.workers = i < inputs.workers.size() ? inputs.workers[i] : 0;
  out.label = i < vehicle.wheel_labels.size() ? vehicle.wheel_labels[i] : fmt::format("wheel {}", i + 1);

  constexpr std::string_view suffix = " wheel";
  // Views out.label, which must stay unchanged until the texts are built. "front left wheel"
  // becomes "front left tyre", while the numbered fallback "wheel 3" has no such ending and
  // becomes "wheel 3 tyre".
  std::string_view stem = out.label;
  if (stem.size() >= 6 && stem.ends_with(suffix)) stem.remove_suffix(suffix.size());
  const std::string tyre = fmt::format("{} tyre", stem);
  const std::string percent = fixed(std::round(100.0 * p), 0);
  switch (out.condition) {
    case WheelCondition::Sound:
      out.text = fmt::format("{}: sound", tyre);
      break;
    case WheelCondition::Punctured:
      out.text = fmt::format("{}: punctured ({} hole{}), {} % and falling", tyre, st.punctures,
                             st.punctures == 1 ? "" : "s", percent);
      break;
    case WheelCondition::Flat:
      out.text = fmt::format("{} flat: on the rim{}", tyre, out.workers > 0 ? ", being repaired" : "");
      break;
    case WheelCondition::Inflating:
      out.text = fmt::format("{}: repaired, inflating ({} %)", tyre, percent);
      break;
    case WheelCondition::Unpowered:
      out.text = fmt::format("{}: repaired, {} %: no power for the compressor", tyre, percent);
      break;
    case WheelCondition::Destroyed:
      out.text = fmt::format("{} destroyed{}", out.label, out.workers > 0 ? ": being changed" : "");
      break;
  }
  if (out.condition == WheelCondition::Inflating) {
    // The compressor's flow is split among the tyres being filled, this one included. With two
    // filling, a volume of 0.1 and a pressure of 0.5, the time is 2 × 0.1 × 0.5 / 0.005 = 20 s.
    // How much power the compressor has does not change it.
    std::size_t filling = 0;
    for (const WheelState& s : states)
      if (!s.part.broken && !(s.holes > 0.0) && s.pressure < 1.0) ++filling;
    const double n = static_cast<double>(std::max<std::size_t>(filling, 1));
    out.fill_time = n * geom::max_num(wheel.air_volume(), 1e-6) * (1.0 - p) / 0.005;
  }
  out.pressure = p;
  out.health = st.part.health;
  out.holes = st.holes;
  out.steer = st.steer;
  out.outline = wheel.outline(st.steer);
  out.stiffness = 8000.0 * wheel.size() * st.stiffness();
  out.punctures = st.punctures;
  return out;
}

std::vector<WheelStatus> wheel_statuses(const Vehicle& vehicle, std::span<const WheelState> states,
                                        const WheelStatusInputs& inputs) {
  std::vector<WheelStatus> out;
  // A state past the vehicle's last wheel yields no status and is dropped.
  for (std::size_t i = 0; i < states.size(); ++i)
    if (auto s = wheel_status(vehicle, states, i, inputs)) out.push_back(std::move(*s));
  return out;
}

}  // namespace running

std::optional<double> StandingStart::power_needed() const {
  // The push can never exceed the grip, so with grip at or below the resistance more power is no
  // help. The result is the threshold itself: moves() wants a push greater than the resistance,
  // not equal to it.
  if (!(grip > resistance)) return std::nullopt;
  return resistance * running::slowest_push;
}

RunningReport Vehicle::running_report() const {
  RunningReport r;
  const std::vector<WheelState> fresh(wheels.size());
  const std::vector<double> ones(wheels.size(), 1.0);
  const RunningLoads loads = running::running_loads(*this, full_mass, ones);
  const std::vector<std::string> labels = wheels::wheel_labels(wheels);
  if (loads.on_wheels.size() != wheels.size() || labels.size() != wheels.size())
    panic("running report: wheel index out of range");
  const bool steered_vehicle = turning.steering == SteeringKind::Steered;

  r.wheel_reports.reserve(wheels.size());
  for (std::size_t j = 0; j < wheels.size(); ++j) {
    const Wheel& w = wheels[j];
    const double load = loads.on_wheels[j];
    const double s = w.size();
    WheelReport wr;
    wr.label = labels[j];
    wr.outline = w.outline(0.0);
    wr.steers = w.steered && steered_vehicle;
    if (wr.steers) wr.lock_outlines = {w.outline(w.lock), w.outline(-w.lock)};
    wr.load_kg = load / running::g;
    wr.capacity_kg = w.rating_kg();
    // The small lower bounds here and in the ground pressure keep a wheel of size 0 from dividing
    // by zero.
    wr.load_share = wr.load_kg / geom::max_num(wr.capacity_kg, 1e-9);
    wr.ground_pressure = load / geom::max_num(0.2 * s, 1e-9);
    wr.mass_kg = w.mass();
    wr.driven = w.driven;
    r.wheel_capacity_kg += wr.capacity_kg;
    r.wheel_load_kg += wr.load_kg;
    r.wheel_reports.push_back(std::move(wr));
  }
  for (std::size_t t = 0; t < tracks.size(); ++t) {
    r.track_capacity_kg.push_back(tracks[t].contact_area() * 25000.0);
    if (t < loads.on_tracks.size()) r.track_loads_kg.push_back(loads.on_tracks[t] / running::g);
  }

  double power = 0.0;
  for (const Engine& e : engines) power += e.power;
  const double m = full_mass.mass;
  // At least 1 kg, so that accelerations stay finite for a vehicle without mass.
  const double big_m = geom::max_num(m, 1.0);
  const std::vector<GearTerm> terms = running::gear_terms(*this, full_mass, fresh);
  const StandingStart start = running::start_of(*this, terms, fresh, power);
  const double traction = start.grip;

  if (!wheels.empty()) {
    r.top_speed = top_speed;
  } else if (!tracks.empty() && m > 0.0) {
    double area = 0.0;
    for (const Track& t : tracks) area += t.contact_area();
    // Tracks have no speed term, so the top speed is simply power over resistance, with no search
    // and no 200 m/s limit. For 20,000 kg at 80 kPa the coefficient is 0.08 and the resistance
    // 15,696 N, so 300 kW gives about 19.1 m/s.
    const double f = area > 0.0 ? ((m * running::g) / area / 80000.0 + 1.0) * 0.04 * m : m;
    r.top_speed = power / (f * running::g);
  }
  // min_num passes the power term through when the traction is not a number.
  const auto drive = [&](double v) { return geom::min_num(power / geom::max_num(v, running::slowest_push), traction); };
  r.launch = geom::max_num((start.push - start.resistance) / big_m, 0.0);

  r.time_to_half = inf;
  double v = 0.0;
  double t = 0.0;
  // Steps the speed forward by 0.02 s at a time, so both times are multiples of that. It ends when
  // both marks are passed, when the acceleration is practically gone or not a number, or after 300
  // s. The marks are tested before each step, so a top speed of 0 has its half at time 0.
  for (;;) {
    if (!r.time_to_30 && v >= kmh30) r.time_to_30 = t;
    if (!std::isfinite(r.time_to_half) && v >= r.top_speed / 2.0) r.time_to_half = t;
    if (r.time_to_30 && std::isfinite(r.time_to_half)) break;
    const double a = (drive(v) - running::resistance(terms, v)) / big_m;
    if (!(a > 1e-6)) break;
    v = v + a * 0.02;
    t = t + 0.02;
    if (t >= 300.0) break;
  }

  r.turning = turning;
  r.mass = m;
  if (turning.pivots) {
    // On tracks alone the setting is enough; with wheels the drive must also overcome their
    // sideways scrub.
    if (wheels.empty()) {
      r.pivots = true;
    } else {
      const Vec2 c = full_mass.centre;
      double driving = 0.0;
      double resisting = 0.0;
      for (std::size_t i = 0; i < tracks.size() && i < loads.on_tracks.size(); ++i) {
        const Track& tr = tracks[i];
        const double load = loads.on_tracks[i];
        const Vec2 d = tr.b - tr.a;
        const double len = geom::length(d);
        const Vec2 u = len < 1e-12 ? Vec2{} : Vec2{d.x / len, d.y / len};
        const Vec2 h = tr.a + d * 0.5 - c;
        driving += std::fabs(h.x * u.y - h.y * u.x) * load * 0.8;
        constexpr double at[5] = {0.0, 0.25, 0.5, 0.75, 1.0};
        constexpr double weight[5] = {0.125, 0.25, 0.25, 0.25, 0.125};
        double scrub = 0.0;
        // Scrub acts at the five load points, each by its distance along the track from the
        // centre. A 4 m track centred lengthwise gives 1 × 0.35 × load, well under the 1.6 above,
        // so it turns.
        for (int k = 0; k < 5; ++k) scrub += std::fabs(geom::dot(tr.a + d * at[k] - c, u)) * load * 0.35 * weight[k];
        resisting += scrub;
      }
      for (std::size_t i = 0; i < wheels.size() && i < loads.on_wheels.size(); ++i) {
        const Wheel& w = wheels[i];
        const double load = loads.on_wheels[i];
        const Vec2 rr = w.pos - c;
        const double s = maths::sin(w.angle);
        const double co = maths::cos(w.angle);
        // The same two distances for a wheel: across its rolling direction it drives, along it it
        // scrubs. Undriven wheels only resist.
        if (w.driven) driving += std::fabs(rr.x * s - rr.y * co) * load * 0.55;
        resisting += std::fabs(rr.y * s + rr.x * co) * load * 0.45;
      }
      // The drive must win by 2 %, so a near balance counts as unable to turn.
      r.pivots = driving > 1.02 * resisting;
    }
  }
  return r;
}

}  // namespace sim
