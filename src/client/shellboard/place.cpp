/*
 * Works out where the callouts, handles, lines and batch roses of a drawn shell go, and at which
 * scale the whole fits an area. fit guesses a view, has place lay it out and reads back the rows
 * used and the bounds, then retries smaller until nothing sticks out or its passes run out. Within
 * place, collect, plan_roses, rows and roses run in that order and share one Screen, in which
 * later steps read what earlier ones set. The round is measured in metres and scales with the
 * view, while text, rows and margins are in points and do not.
 */
#include "client/shellboard/place.hpp"

#include <algorithm>
#include <cmath>
#include <compare>

#include <fmt/format.h>

#include "client/rounds/ammo.hpp"
#include "client/shellboard/figures.hpp"
#include "sim/core/angles.hpp"
#include "sim/core/format.hpp"

namespace client::shellboard {

namespace {

using K = Value::Kind;
// Stands for no limit on a rose's radius, since plan_roses takes the minimum of it and the space
// there is.
constexpr float huge = std::numeric_limits<float>::max();

// A callout before placement.
struct Pending {
  Key key;
  std::string text;
  // The row it would like, 0 being nearest the round; rows may push it further out.
  unsigned row = 0;
  bool point = true;  // one anchor and a leader; else a span between a and b
  Point a, b;
  // The wished centre of the text, before it is clamped to the area or dodges a neighbour.
  float x = 0;
  bool fixed = false;
  bool below = false;
};

// The larger of the two, a value that is not a number counting as absent.
double larger(double a, double b) {
  // std::max returns its first argument when that is NaN, hence the tests. Two NaNs still give
  // NaN.
  if (std::isnan(b)) return a;
  if (std::isnan(a)) return b;
  return std::max(a, b);
}

// A nominal nose length for placing anchors and lines; the true contour comes from radius_at.
double nose_of(const sim::ShellDesign& s) {
  return s.nose == sim::Nose::Pointed || s.nose == sim::Nose::Capped ? 1.5 * s.caliber : 0.5 * s.caliber;
}

struct ViewFrame {
  View view;
  float X(double x) const { return static_cast<float>(view.origin.x + x * view.scale); }
  float Y(double y) const { return static_cast<float>(view.origin.y - y * view.scale); }
  float len(double m) const { return static_cast<float>(m * view.scale); }
};

Rect box_at(float cx, float cy, Point size) { return {cx - size.x / 2, cy - size.y / 2, cx + size.x / 2, cy + size.y / 2}; }

// Boxes up to 3 points apart count as touching: 0 to 10 and 13 to 20 collide, 0 to 10 and 14 to 20
// do not.
bool collides(const Rect& box, const std::vector<Rect>& placed) {
  for (const Rect& e : placed)
    if (box.y1 >= e.y0 - 3 && box.x1 >= e.x0 - 3 && e.x1 + 3 >= box.x0 && e.y1 + 3 >= box.y0) return true;
  return false;
}

void widen(Rect& r, Point p) {
  // A point with a NaN coordinate is dropped whole, so an undefined figure cannot reach the bounds
  // that fit judges by.
  if (std::isnan(p.x) || std::isnan(p.y)) return;
  r.x0 = std::min(r.x0, p.x);
  r.y0 = std::min(r.y0, p.y);
  r.x1 = std::max(r.x1, p.x);
  r.y1 = std::max(r.y1, p.y);
}

std::size_t batch_count(const Drawing& d) {
  const auto* carrier = std::get_if<sim::Body::Carrier>(&d.design.body.value);
  return carrier ? carrier->batches.size() : 0;
}

// Step 1 of `place`: every callout the drawn shell needs, with its handles,
// lines, carrier blocks and anchor points, in the order they are made.
std::vector<Pending> collect(const Drawing& dr, const sim::ShellDesign& root, const Setting& setting, const ViewFrame& f,
                             Screen& screen) {
  std::vector<Pending> out;
  const sim::ShellDesign& s = dr.design;
  const sim::Derived& der = dr.derived;
  const double d = s.caliber, L = der.length, m = nose_of(s);
  const float Y0 = f.view.origin.y, sc = f.view.scale;
  const double gc = setting.gun.caliber, gb = setting.gun.breech_length;
  const auto value_text = [&](Value v) { return text(root, dr.path, v, gc, gb); };
  // Registers a handle dragged along a straight line. per_unit is the number of points it moves
  // when the value grows by one, and (dx, dy) is the screen direction of growth.
  const auto along = [&](Value v, Point at, float per_unit, float dx, float dy) {
    screen.handles.push_back({v, Grab{Grab::Mode::Along, per_unit, dx, dy, 0.0}, at, 9.0f});
  };
  const auto anchor = [&](Anchor::Kind k, Point p, std::size_t batch = 0) { screen.anchors.push_back({{k, batch}, p}); };
  const auto point = [&](Key key, std::string t, unsigned row, Point a, float x, bool fixed, bool below) {
    out.push_back({key, std::move(t), row, true, a, a, x, fixed, below});
  };
  const auto span = [&](Key key, std::string t, unsigned row, Point a, Point b, float x, bool fixed, bool below) {
    out.push_back({key, std::move(t), row, false, a, b, x, fixed, below});
  };
  const bool ball = s.nose == sim::Nose::Ball;
  const float half = f.len(d / 2);

  // 1. Size.
  if (ball) {
    point(Key::note(), fmt::format("a ball, {} mm", ammo::calibre_text(d)), 0, {f.X(d / 2), Y0 - half}, f.X(d / 2),
          true, false);
  } else {
    const Value v{K::Length};
    span(Key::of(v), value_text(v), 0, {f.X(0), Y0 - f.len(std::max(radius_at(s, 0.0), 0.0))}, {f.X(L), Y0},
         f.X(L / 2), false, false);
    // Length is counted in calibres, so one unit is d * sc points: 100 for a calibre of 0.1 at
    // scale 1000.
    along(v, {f.X(L), Y0}, static_cast<float>(d * sc), 1, 0);
  }
  // 2. Nose and body.
  anchor(Anchor::Kind::Nose, {f.X(L - 0.5 * std::min(m, L)), Y0});
  anchor(Anchor::Kind::Body, {f.X(0.35 * L), Y0 - half});
  // 3. The complete round.
  if (dr.case_) {
    const sim::Stowed st = s.stowed();
    span(Key::note(), fmt::format("round {} mm, {}", mm_text(st.length), ammo::mass_text(st.mass)), 1,
         {f.X(-dr.case_->length), Y0 - f.len(dr.case_->half_width)}, {f.X(L), Y0}, f.X((L - dr.case_->length) / 2),
         true, false);
  }
  // 4. Calibre.
  {
    // The station where the body's full width ends, from which the extension lines run forward; a
    // ball is widest at its middle.
    const double c = ball ? d / 2 : std::max(L - m, 0.0);
    const float xc = f.X(L) + 22;
    screen.lines.push_back({{f.X(c) + 3, Y0 - half}, {xc + 4, Y0 - half}, false, true, false});
    screen.lines.push_back({{f.X(c) + 3, Y0 + half}, {xc + 4, Y0 + half}, false, true, false});
    screen.lines.push_back({{xc, Y0 - half}, {xc, Y0 + half}, true, false, false});
    // Half the calibre lies above the axis, so the handle moves sc / 2 points per metre, upwards.
    along(Value{K::Calibre}, {xc, Y0 - half}, sc / 2, 0, -1);
    anchor(Anchor::Kind::Calibre, {xc, Y0 - half});
  }
  // 5. Cavity and what fills it.
  if (dr.cavity) {
    const double cf = dr.cavity->from, ct = dr.cavity->to, r = dr.cavity->radius;
    const float rs = f.len(r);
    const float xw = f.X(cf + 0.25 * std::max(ct - cf, 0.0));
    screen.lines.push_back({{xw, Y0 - rs}, {xw, Y0 - half}, half - rs > 9, false, false});
    point(Key::of(Value{K::Wall}), "wall " + value_text(Value{K::Wall}), 0, {xw, Y0 - half}, xw, false, false);
    // The handle sits on the upper inner wall, and moving it down towards the axis thickens the
    // wall.
    along(Value{K::Wall}, {xw, Y0 - rs}, sc, 0, 1);
    anchor(Anchor::Kind::Wall, {xw, Y0 - rs});
    anchor(Anchor::Kind::Cavity, {f.X((cf + ct) / 2), Y0});
    span(Key::of(Value{K::Cavity}), "cavity " + value_text(Value{K::Cavity}), 0, {f.X(cf), Y0 + rs}, {f.X(ct), Y0 + rs},
         f.X((cf + ct) / 2), false, true);
    along(Value{K::Cavity}, {f.X(ct), Y0}, sc, 1, 0);
    const auto* sc_body = std::get_if<sim::Body::ShapedCharge>(&s.body.value);
    // The stand-off is measured from the liner's base, so a shaped charge drawn without a liner
    // gets none of these callouts.
    if (sc_body && dr.liner) {
      const double xb = dr.liner->base, o = sc_body->standoff_calibres * d;
      span(Key::of(Value{K::Standoff}), "stand-off " + value_text(Value{K::Standoff}), 1, {f.X(xb), Y0 + rs},
           {f.X(xb + o), Y0 + rs}, f.X(xb + o / 2), false, true);
      // The liner's base moves backwards as the stand-off grows, hence the direction -1.
      along(Value{K::Standoff}, {f.X(xb), Y0 - rs / 2}, static_cast<float>(d * sc), -1, 0);
      anchor(Anchor::Kind::Standoff, {f.X(xb + o / 2), Y0});
      point(Key::of(Choice::Liner),
            sc_body->liner == sim::Liner::Precision ? "precision liner ▾" : "standard liner ▾", 0,
            {f.X(xb - 0.3 * r), Y0 + 0.6f * rs}, f.X(xb), false, true);
      point(Key::note(), fmt::format("{} of TNT · jet {} mm", kg3(der.tnt_kg), mm_text(der.jet_calibres * d)), 1,
            {f.X((cf + xb) / 2), Y0 + 0.4f * rs}, f.X((cf + xb) / 2), true, true);
    } else if (std::holds_alternative<sim::Body::Explosive>(s.body.value) && der.tnt_kg > 0.0) {
      // Points at the first filler block, or at the cavity's middle when the drawing has no
      // filler.
      double c = (cf + ct) / 2;
      for (const Block& b : dr.blocks)
        if (b.kind == Block::Kind::Filler) {
          c = (b.from + b.to) / 2;
          break;
        }
      point(Key::note(), fmt::format("{} of TNT", kg3(der.tnt_kg)), 1, {f.X(c), Y0 + 0.5f * rs}, f.X(c), true, true);
    }
    for (const Block& b : dr.blocks)
      if (b.kind == Block::Kind::Empty) {
        // The first empty block alone gets the note, since spare_volume is one figure for the
        // whole shell. place recognises this note by its ending " L free", so a change of wording
        // has to be made there too.
        const double c = (b.from + b.to) / 2;
        point(Key::note(), fmt::format("{} L free", sim::fixed(der.spare_volume * 1000.0, 2)), 1,
              {f.X(c), Y0 + 0.5f * rs}, f.X(c),
              true, true);
        break;
      }
    const auto overflow = std::ranges::find_if(dr.blocks, [](const Block& b) { return b.kind == Block::Kind::Overflow; });
    if (overflow != dr.blocks.end()) {
      // An overfull load puts the anchor on the part that sticks out; otherwise it sits at the
      // cavity's front end.
      anchor(Anchor::Kind::Payload, {f.X((overflow->from + overflow->to) / 2), Y0 - 0.5f * rs});
    } else {
      anchor(Anchor::Kind::Payload, {f.X(ct), Y0});
    }
  } else {
    // A shell without a cavity keeps both anchors, at fixed shares of its length.
    anchor(Anchor::Kind::Cavity, {f.X(0.4 * L), Y0});
    anchor(Anchor::Kind::Wall, {f.X(0.3 * L), Y0 - half});
  }
  // 6. Nose.
  {
    const double p = std::max(L - 0.5 * std::min(m, L), 0.0);
    point(Key::of(Choice::Nose), fmt::format("{} nose ▾", nose_name(s.nose)), 0,
          {f.X(p), Y0 - f.len(std::max(radius_at(s, p), 0.0))}, f.X(p), false, false);
  }
  // 7. Fuse.
  {
    float xf = f.X(L);
    if (dr.fuse.kind == FuseMark::Kind::Tip) xf = f.X((dr.fuse.from + L) / 2);
    if (dr.fuse.kind == FuseMark::Kind::Chamber) xf = f.X((dr.fuse.from + dr.fuse.to) / 2);
    anchor(Anchor::Kind::Fuse, {xf, Y0});
    constexpr std::array<std::string_view, 5> names{"no fuse", "impact fuse", "delay fuse", "time fuse",
                                                    "proximity fuse"};
    // Indexed by the variant's position, so the names must keep its order. The min holds a
    // valueless variant, whose index is the largest size_t, inside the array.
    std::string name(names[std::min<std::size_t>(s.fuse.value.index(), 4)]);
    if (const auto* t = std::get_if<sim::Fuse::Timed>(&s.fuse.value); t && t->set_by_aim) name = "time fuse set by the gunner";
    const bool below = dr.fuse.kind == FuseMark::Kind::Chamber && dr.fuse.place == FuseMark::Place::Base;
    point(Key::of(Choice::Fuse), name + " ▾", 1, {xf, Y0}, xf, false, below);
  }
  // 8. Charge.
  if (dr.case_) {
    const double lc = dr.case_->length;
    const float h = f.len(dr.case_->half_width);
    span(Key::of(Value{K::Charge}), "charge " + value_text(Value{K::Charge}), 0, {f.X(-lc), Y0 + h}, {f.X(0), Y0 + h},
         f.X(-lc / 2), false, true);
    along(Value{K::Charge}, {f.X(-lc), Y0}, static_cast<float>(d * sc), -1, 0);
    anchor(Anchor::Kind::Charge, {f.X(-lc / 2), Y0 - h});
  } else if (dr.path.empty()) {
    anchor(Anchor::Kind::Charge, {f.X(0), Y0});
  }
  // 9. The gun's chamber.
  if (dr.breech) {
    const double chamber = chamber_of(gc, gb);
    // The calibre is bounded before it is cubed: a non-finite one counts as 0 and one above 10 as
    // 10. With g = 0.1 and a chamber of 4 calibres the figure is 800 * 0.001 * 4 = 3.2.
    const double g = std::isfinite(gc) ? std::clamp(gc, 0.0, 10.0) : 0.0;
    const float h = f.len(dr.breech->rim);
    span(Key::note(), fmt::format("chamber {} cal · {}", sim::fixed(chamber, 2), kg3(800.0 * g * g * g * chamber)), 1,
         {f.X(dr.breech->chamber), Y0 + h}, {f.X(0), Y0 + h}, f.X(dr.breech->chamber / 2), true, true);
  }
  // 10. The room in the carrier.
  if (dr.parent) {
    const double D = dr.parent->cavity_diameter, C = dr.parent->cavity_length;
    const double e = extent_of(dr).x_max;
    // The leader ends on the room's wall when extent_of counts that wall, which is up to a radius
    // of 0.9 calibres. Otherwise it stops at the round's own extent: for d = 0.04 and D = 0.1,
    // 0.05 exceeds 0.036, and a bare round gives 0.02.
    const double q = D / 2 <= 0.9 * d ? D / 2 : std::min(D / 2, extent_of(dr, false).radius);
    point(Key::note(), fmt::format("room in {}: {} × {} mm", dr.parent->name, mm_text(D), mm_text(C)), 1,
          {f.X(std::min(0.95 * e, 0.8 * C)), Y0 + f.len(q)}, f.X(C / 2), true, true);
  }
  // 11. The carrier's batches.
  for (std::size_t k = 0; k < batch_count(dr); ++k) {
    const auto payload = std::ranges::find_if(dr.blocks, [&](const Block& b) {
      return b.kind == Block::Kind::Payload && b.batch == k;
    });
    // A batch without a payload block gets no entry in screen.blocks, and as roses walks that
    // list, no rose either.
    if (payload == dr.blocks.end()) continue;
    const auto expeller = std::ranges::find_if(dr.blocks, [&](const Block& b) {
      return b.kind == Block::Kind::Expeller && b.batch == k;
    });
    const double e = expeller != dr.blocks.end() ? expeller->to : payload->to;
    // An expeller lengthens the rectangle, and the 1e-6 gives a payload of no length some width.
    const float xa = f.X(payload->from), xb = f.X(std::max(e, payload->from + 1e-6));
    const float r = f.len(payload->radius);
    const Rect rect{std::min(xa, xb), Y0 - r, std::max(xa, xb), Y0 + r};
    screen.blocks.push_back({k, rect});
    anchor(Anchor::Kind::Batch, {rect.centre().x, rect.y0}, k);
    const Value v{K::Count, k};
    point(Key::of(v), value_text(v), 1, rect.centre(), rect.centre().x, false, true);
  }
  return out;
}

// Step 5 of `place`: each callout into the first row, from its own, where
// it collides with nothing placed on its side.
void rows(std::vector<Pending>& pending, const Screen& s, const ViewFrame& f, float clear, Measure measure,
          Screen& screen, unsigned& used_above, unsigned& used_below) {
  // One list for each side and row, so a callout is tested only against its own row.
  std::vector<Rect> placed[2][6];
  const Rect& area = s.area;
  // Earlier callouts get the nearer rows, which is why place sorts pending first. place passes one
  // Screen as both s and screen: s is read for area and text_right, while labels and lines grow
  // through screen.
  for (Pending& p : pending) {
    const Point size = measure(p.text);
    const float lo = area.x0 + 2 + size.x / 2;
    // A text wider than the space would make hi less than lo, for which std::clamp is undefined.
    // With hi equal to lo it starts at the left margin.
    const float hi = std::max(lo, s.text_right - 2 - size.x / 2);
    const float x0 = std::clamp(p.x, lo, hi);
    const auto centre_y = [&](unsigned k) {
      // Rows are 22 points high and start 14 beyond the round; 11 more reach the row's middle.
      // With clear = 50, row 1 is centred 97 points from the axis. fit and roses reckon with the
      // same 22.
      const float off = clear + 14 + 22.0f * k + 11;
      return p.below ? f.view.origin.y + off : f.view.origin.y - off;
    };
    unsigned k = p.row;
    Rect box, line;
    for (;;) {
      const float yc = centre_y(k);
      auto& taken = placed[p.below ? 1 : 0][std::min(k, 5u)];
      bool free = false;
      // A span's line is tied to its two ends and cannot dodge sideways, so line and text must
      // both be free or it moves a row out.
      if (!p.point) {
        line = {std::min(p.a.x, p.b.x), yc - 2, std::max(p.a.x, p.b.x), yc + 2};
        box = box_at(x0, yc, size);
        free = !collides(line, taken) && !collides(box, taken);
      } else {
        // A point callout tries its wished place first and then wider and wider shifts before it
        // gives up the row.
        for (const float dx : {0.0f, 24.0f, -24.0f, 48.0f, -48.0f, 80.0f, -80.0f}) {
          box = box_at(std::clamp(x0 + dx, lo, hi), yc, size);
          if (!collides(box, taken)) {
            free = true;
            break;
          }
        }
      }
      // Row 5 is the last and takes the callout even where it overlaps, so the loop ends. The text
      // then goes back to its wished place.
      if (free || k > 4) {
        if (!free) box = box_at(x0, yc, size);
        if (!p.point) taken.push_back(line);
        taken.push_back(box);
        break;
      }
      ++k;
    }
    unsigned& used = p.below ? used_below : used_above;
    // Counts up to the farthest row used, including empty ones nearer in. fit reserves this height
    // in its next layout.
    used = std::max(used, k + 1);
    const float yc = centre_y(k);
    if (p.point) {
      screen.lines.push_back({{box.centre().x, p.below ? box.y0 : box.y1}, p.a, false, true, false});
    } else {
      const Point& left = p.a.x <= p.b.x ? p.a : p.b;
      const Point& right = p.a.x <= p.b.x ? p.b : p.a;
      const float tail = p.below ? yc + 4 : yc - 4;
      screen.lines.push_back({left, {left.x, tail}, false, true, false});
      screen.lines.push_back({right, {right.x, tail}, false, true, false});
      // A line of 1 point or less is left out, and the two heads of 7 points are drawn only when
      // more than 14 points hold them.
      if (right.x - left.x > 1)
        screen.lines.push_back({{left.x, yc}, {right.x, yc}, right.x - left.x > 14, p.fixed, false});
    }
    screen.labels.push_back({p.key, p.text, box, p.fixed});
  }
}

// The texts beside batch k's rose: its throw speed, direction and spread,
// and the TNT that throws it when the derived figures have it.
std::vector<std::pair<Key, std::string>> rose_texts(const Drawing& dr, const sim::ShellDesign& root,
                                                    const Setting& setting, std::size_t k) {
  const double gc = setting.gun.caliber, gb = setting.gun.breech_length;
  std::vector<std::pair<Key, std::string>> texts;
  for (const K kind : {K::Throw, K::Direction, K::Spread})
    texts.push_back({Key::of(Value{kind, k}), text(root, dr.path, Value{kind, k}, gc, gb)});
  // throws may have fewer entries than there are batches; the note is then left out.
  if (k < dr.derived.throws.size()) texts.push_back({Key::note(), fmt::format("{} of TNT", kg3(dr.derived.throws[k].charge_kg))});
  return texts;
}

// The batch roses, laid out in the order of the carrier blocks.
void roses(const Drawing& dr, const sim::ShellDesign& root, const Setting& setting, const RosePlan& plan,
           const ViewFrame& f, float clear, unsigned rows_below, Measure measure, Screen& screen) {
  const std::size_t n = batch_count(dr);
  if (n == 0) return;
  // A selection past the end falls back to the last batch, as in plan_roses, and the two must
  // agree. The return above keeps n - 1 from wrapping around.
  const std::size_t sel = std::min(n - 1, dr.batch);
  const Rect& area = screen.area;
  const auto radius_of = [&](std::size_t k) { return k < plan.radii.size() ? plan.radii[k] : 36.0f; };
  float rmax = 0;
  for (const float r : plan.radii) rmax = std::max(rmax, r);
  std::vector<std::pair<std::size_t, Rect>> shown;
  // With room for one rose in the column, only the selected batch is shown. The test against n
  // keeps the index into carrier->batches in range.
  for (const auto& block : screen.blocks)
    if (block.first < n && (!plan.one_in_column || block.first == sel)) shown.push_back(block);
  const auto* carrier = std::get_if<sim::Body::Carrier>(&dr.design.body.value);
  float next = area.x0 + 4;
  float xs = screen.text_right + 8;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const auto& [k, rect] = shown[i];
    const sim::Batch& batch = carrier->batches[k];
    const float r = radius_of(k);
    const bool texts_shown = k == sel || plan.all_texts;
    const std::vector<std::pair<Key, std::string>> texts = rose_texts(dr, root, setting, k);
    std::vector<Point> sizes;
    float widest = 0;
    for (const auto& t : texts) {
      sizes.push_back(measure(t.second));
      widest = std::max(widest, sizes.back().x);
    }
    const float tw = widest + (texts_shown ? 26.0f : 16.0f);
    float cx = 0, cy = 0;
    if (plan.column) {
      if (k == sel) {
        cx = screen.text_right + 20 + r;
        cy = area.y0 + 20 + r;
      } else {
        cx = xs + r;
        cy = area.y0 + 40 + 2 * rmax + r;
        xs += 2 * r + 16;
      }
    } else {
      // Roses go from left to right, and each would like to stand under its block. lo keeps it
      // clear of the one before, and hi leaves room for those still to come: a radius of 36
      // without texts reserves 72 + 14 + 16 = 102 points. When space runs short, lo wins.
      const float lo = next + r + 14;
      float room = 0;
      for (std::size_t j = i + 1; j < shown.size(); ++j) {
        const std::size_t b = shown[j].first;
        room += 2 * radius_of(b) + 14 + (plan.all_texts || b == sel ? 216.0f : 16.0f);
      }
      const float hi = std::max(area.x1 - r - tw - room, lo);
      cx = std::clamp(rect.centre().x, lo, hi);
      next = cx + r + tw;
      // Starts under the callout rows just used, so rows has to run before this.
      cy = f.view.origin.y + clear + 14 + 22.0f * std::max(rows_below, 1u) + 8 + 20 + r;
    }
    const float theta = static_cast<float>(batch.direction_deg) * static_cast<float>(sim::degree);
    const double speed = std::max(batch.throw_speed, 1.0);
    // The arrow's length is logarithmic in the speed: 1 or less gives 0.15 r, about 55 gives 0.45
    // r, and 3000 or more gives 0.75 r, still inside the ring.
    const float a = static_cast<float>((0.15 + 0.6 * std::clamp(std::log10(speed) / std::log10(3000.0), 0.0, 1.0)) * r);
    const Point tip{cx + std::cos(theta) * a, cy - std::sin(theta) * a};
    // paint_roses takes the throw handle as the mark of the selected rose, so the others must not
    // get one.
    if (k == sel) {
      screen.handles.push_back({Value{K::Throw, k}, Grab{Grab::Mode::Scale, std::cos(theta), -std::sin(theta), 0, 0},
                                tip, 14});
      screen.handles.push_back({Value{K::Direction, k}, Grab{Grab::Mode::Turn, cx, cy, 0, 0},
                                {cx + std::cos(theta) * (r + 12), cy - std::sin(theta) * (r + 12)}, 14});
      // The handle keeps at least 30 degrees from the arrow, so that a narrow fan does not put the
      // two on top of each other: a spread of 40 gives 30, not 20.
      const float fan = theta + static_cast<float>(std::max(std::clamp(batch.spread_deg, 0.0, 360.0) / 2, 30.0)) *
                                    static_cast<float>(sim::degree);
      screen.handles.push_back({Value{K::Spread, k}, Grab{Grab::Mode::Fan, cx, cy, 0, batch.direction_deg},
                                {cx + std::cos(fan) * 0.85f * r, cy - std::sin(fan) * 0.85f * r}, 14});
    }
    screen.roses.push_back({k, {cx, cy}, tip, {rect.centre().x, rect.y1}, batch.direction_deg, batch.spread_deg, r,
                            batch.mirrored});
    if (!texts_shown) continue;
    // Texts that would pass the area's right edge move left to end 2 points before it.
    const float left = std::min(cx + r + 26, area.x1 - widest - 2);
    float y = cy - 26;
    for (std::size_t t = 0; t < texts.size(); ++t) {
      const Point sz = sizes[t];
      screen.labels.push_back({texts[t].first, texts[t].second, {left, y - sz.y / 2, left + sz.x, y + sz.y / 2},
                               texts[t].first.kind == Key::Kind::Note});
      y += sz.y + 2;
    }
  }
}

}  // namespace

// Gives the reach of the drawing in metres, from which fit derives the scale. Parts that could
// dwarf the round count only up to a share of its size.
Extent extent_of(const Drawing& dr, bool with_parent) {
  const double d = dr.design.caliber, L = dr.derived.length;
  Extent e;
  e.x_min = 0.0;
  if (dr.case_) e.x_min = std::min(e.x_min, -dr.case_->length);
  if (dr.breech) e.x_min = std::min(e.x_min, dr.breech->face);
  if (dr.parent && with_parent) e.x_min = std::min(e.x_min, -0.02 * d);
  e.x_max = L;
  // A long room counts up to 1.3 shell lengths: with L = 0.2 and a room of 0.5 the extent ends at
  // 0.26.
  if (dr.parent && with_parent) e.x_max = larger(L, std::min(1.3 * L, dr.parent->cavity_length));
  for (const Block& b : dr.blocks)
    if (b.kind == Block::Kind::Overflow) e.x_max = larger(e.x_max, std::min(b.to, L + 0.6 * d));
  e.radius = d / 2;
  if (dr.breech) e.radius = larger(larger(e.radius, dr.breech->rim), dr.breech->bore);
  if (dr.case_) e.radius = larger(e.radius, dr.case_->half_width);
  if (dr.parent && with_parent && dr.parent->cavity_diameter / 2 <= 0.9 * d)
    e.radius = larger(e.radius, dr.parent->cavity_diameter / 2);
  return e;
}

// Chooses between a band of roses under the round and a column to its right, and sets their size.
// fit and place both call it and must pass the same row total and limit, or the space that fit
// reserves is not the space that place fills.
RosePlan plan_roses(const Drawing& dr, const sim::ShellDesign& root, const Setting& setting, const Rect& area,
                    unsigned rows, float rose_limit, Measure measure) {
  RosePlan plan;
  const std::size_t n = batch_count(dr);
  if (n == 0) return plan;
  const std::size_t sel = std::min(n - 1, dr.batch);
  const float W = area.width(), H = area.height();
  const float nf = static_cast<float>(n);
  // The band's radius is the least of what width and height allow and 150. With W = 800, H = 600,
  // two batches and 4 rows, the width gives (800 - 288 - 224) / 2 = 144 and the height min(184,
  // 180) = 180, so A is 144.
  const float A = std::min({(W - 288 * (nf - 1) - 224) / 2,
                            std::min((H - (22.0f * std::max(rows, 4u) + 98) - 46) / 2, std::max(0.3f * H, 80.0f)),
                            150.0f});
  const float a = std::min(rose_limit, A);
  float b = std::min(rose_limit, std::min({(0.45f * W - 230) / 2, (H - 46 - (n > 1 ? 92.0f : 0.0f)) / 2, 150.0f}));
  // When the selected rose would get too small, the row of small roses is given up and its 92
  // points of height go to the large one.
  if (n > 1 && b < 44) {
    plan.one_in_column = true;
    b = std::min({rose_limit, (0.45f * W - 230) / 2, (H - 46) / 2, 150.0f});
  }
  // The column is taken only when the band would give less than 80 points and the column gives
  // more.
  plan.column = a < 80 && a < b;
  if (!plan.column) plan.one_in_column = false;
  // 44 is the floor even where there is less room; fit stops its rose limit there as well and
  // relies on the scale.
  plan.large = std::max(plan.column ? b : a, 44.0f);
  plan.radii = rose_plan(n, sel, plan.large);
  if (plan.column) {
    // The column is as wide as its roses and the selected batch's texts
    // need, never wider than 236 points past the large rose: a column wider
    // than its texts would take the room the round and its callouts need.
    float widest = 0;
    for (const auto& t : rose_texts(dr, root, setting, sel)) widest = std::max(widest, measure(t.second).x);
    float others = 0;
    if (!plan.one_in_column)
      for (std::size_t k = 0; k < n; ++k)
        if (k != sel) others += 2 * plan.radii[k] + 16;
    const float need = std::max(2 * plan.large + 48 + widest, others > 0 ? others + 12 : 0.0f);
    plan.column_width = std::min(need, 2 * plan.large + 236);
  }
  plan.band = plan.column ? 0 : 2 * plan.large + 46;
  if (!plan.column) {
    float sum = 0;
    // Texts beside each rose take 2 r + 230 points: radii of 60 and 36 ask for 350 + 302 = 652.
    for (const float r : plan.radii) sum += 2 * r + 230;
    plan.all_texts = sum <= W;
  }
  return plan;
}

std::string scale_text(float scale, double& step) {
  // u is the length in metres that 80 points cover, and step the largest 1, 2 or 5 times a power
  // of ten not above it. Scale 1000 gives u = 0.08, p = 0.01 and a step of 0.05, labelled in mm
  // and drawn 50 points long. The lower bounds keep a zero scale out of the division and the
  // logarithm.
  const double u = std::max(80.0 / std::max<double>(scale, 1e-6), 1e-9);
  const double p = std::pow(10.0, std::floor(std::log10(u)));
  step = u >= 5 * p ? 5 * p : u >= 2 * p ? 2 * p : p;
  std::string out = step >= 1.0 ? trim(sim::fixed(step, 1)) + " m" : trim(sim::fixed(step * 1000.0, 1)) + " mm";
  // The divisor is the scale that counts as life size.
  const double magnification = scale / 3779.5276;
  if (magnification >= 1.5)
    out += fmt::format(" · drawn {} life size",
                       sim::fixed(magnification, magnification < 10 ? 1 : 0) + "×");
  return out;
}

Placed place(const Drawing& dr, const sim::ShellDesign& root, const Setting& setting, const Rect& area, View view,
             Measure measure, float rose_limit, bool editable_only, unsigned rows_above, unsigned rows_below) {
  Placed out;
  Screen& screen = out.screen;
  screen.area = area;
  screen.origin = view.origin;
  screen.scale = view.scale;
  const ViewFrame f{view};
  std::vector<Pending> pending = collect(dr, root, setting, f, screen);
  // Near rows come first, and within a row the spans before the points, because a span cannot
  // dodge. strong_order ranks NaN too, so the comparison stays a valid ordering when an x is
  // undefined.
  std::stable_sort(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) {
    if (a.row != b.row) return a.row < b.row;
    if (a.point != b.point) return !a.point;
    return std::strong_order(a.x, b.x) < 0;
  });
  if (editable_only)
    std::erase_if(pending, [](const Pending& p) {
      return p.key.kind == Key::Kind::Note && !std::string_view(p.text).ends_with(" L free");
    });
  const RosePlan plan = plan_roses(dr, root, setting, area, rows_above + rows_below, rose_limit, measure);
  // rows and roses both read text_right, so it has to be set before them.
  screen.text_right = area.x1 - plan.column_width;
  const Extent e = extent_of(dr);
  const float clear = f.len(e.radius);
  rows(pending, screen, f, clear, measure, screen, out.rows_above, out.rows_below);
  {
    // The calibre's text has a set place just right of its dimension line and takes no part in the
    // rows.
    const Value v{K::Calibre};
    const std::string t = text(root, dr.path, v, setting.gun.caliber, setting.gun.breech_length);
    const Point size = measure(t);
    const float x0 = f.X(dr.derived.length) + 28;
    screen.labels.push_back({Key::of(v), t, {x0, view.origin.y - size.y / 2, x0 + size.x, view.origin.y + size.y / 2},
                             false});
  }
  roses(dr, root, setting, plan, f, clear, out.rows_below, measure, screen);

  double step = 0.0;
  screen.scale_text = scale_text(view.scale, step);
  screen.scale_at = {area.x0 + 8, area.y1 - 10};
  screen.scale_length = static_cast<float>(view.scale * step);

  // The bounds start from the round and grow by what is laid out around it. fit judges by them
  // alone, so a new element on the Screen has to widen them as well.
  Rect& b = screen.bounds;
  const float xa = f.X(e.x_min), xb = f.X(e.x_max);
  b = {std::min(xa, xb), view.origin.y - clear, std::max(xa, xb), view.origin.y + clear};
  for (const Label& l : screen.labels) {
    widen(b, {l.rect.x0, l.rect.y0});
    widen(b, {l.rect.x1, l.rect.y1});
  }
  for (const Line& l : screen.lines) {
    widen(b, l.from);
    widen(b, l.to);
  }
  for (const Handle& h : screen.handles) {
    widen(b, {h.at.x - 6, h.at.y - 6});
    widen(b, {h.at.x + 6, h.at.y + 6});
  }
  // 20 points past the ring cover the direction handle, which stands 12 out and is counted with 6
  // of its own.
  for (const Rose& r : screen.roses) {
    widen(b, {r.centre.x - r.radius - 20, r.centre.y - r.radius - 20});
    widen(b, {r.centre.x + r.radius + 20, r.centre.y + r.radius + 20});
  }
  const Point ts = measure(screen.scale_text);
  widen(b, {area.x0 + 8, area.y1 - 10 - ts.y / 2});
  widen(b, {area.x0 + 8 + screen.scale_length + 6 + ts.x, area.y1 - 10 + ts.y / 2});
  return out;
}

// Starts from the largest scale that the area suggests and returns the first layout that fits.
// After ten passes it returns the last one with fits false, so the caller has to look at the flag.
Fitted fit(const Drawing& dr, const sim::ShellDesign& root, const Setting& setting, const Rect& area,
           std::optional<View> held, Measure measure, bool editable_only) {
  Fitted out;
  const auto fits = [&](const Screen& s) {
    return s.bounds.x0 >= area.x0 - 0.5f && s.bounds.y0 >= area.y0 - 0.5f && s.bounds.x1 <= area.x1 + 0.5f &&
           s.bounds.y1 <= area.y1 + 0.5f;
  };
  // A held view is kept as it is: one layout, no shrinking, and possibly one that does not fit.
  if (held) {
    out.screen = place(dr, root, setting, area, *held, measure, huge, editable_only, 2, 2).screen;
    out.layouts = 1;
    out.fits = fits(out.screen);
    return out;
  }
  const Extent e = extent_of(dr);
  const double span = e.x_max - e.x_min;
  float shrink = 1, rose_limit = huge;
  for (unsigned pass = 0; pass < 10; ++pass) {
    ++out.passes;
    unsigned above = 2, below = 2;
    Screen screen;
    // The scale depends on the row counts and the rows on the scale, so up to three layouts feed
    // the counts back until they repeat.
    for (int layout = 0; layout < 3; ++layout) {
      const RosePlan plan = plan_roses(dr, root, setting, area, above + below, rose_limit, measure);
      // The height that does not scale with the round: rows, margins and the roses' band.
      const float aK = (above + below) * 22.0f + 28 + plan.band + 22;
      const float w = std::max(area.width() - 100 - plan.column_width, 40.0f);
      const float h = std::max(area.height() - aK, 12.0f);
      // The tighter direction decides: a span of 0.5 in 600 points and a radius of 0.1 in 300 give
      // min(1200, 1500) = 1200. The lower bounds keep an empty extent from dividing by zero.
      const float s = static_cast<float>(std::min(w / std::max(span, 1e-6), h / std::max(2 * e.radius, 1e-6))) * shrink;
      const float ox = static_cast<float>(area.x0 + 14 + std::max((w - span * s) / 2, 0.0) - e.x_min * s);
      const float oy = static_cast<float>(area.y0 + above * 22.0f + 14 + 4 +
                                          std::max((area.height() - (2 * e.radius * s + aK)) / 2, 0.0) + e.radius * s);
      Placed placed = place(dr, root, setting, area, View{{ox, oy}, s}, measure, rose_limit, editable_only, above, below);
      ++out.layouts;
      const bool settled = placed.rows_above == above && placed.rows_below == below;
      above = placed.rows_above;
      below = placed.rows_below;
      screen = std::move(placed.screen);
      if (settled) break;
    }
    out.screen = std::move(screen);
    out.fits = fits(out.screen);
    if (out.fits) return out;
    // An overflow at the bottom also cuts the rose limit. The radius counts twice in the height,
    // so half the overflow comes off, and 2 more to spare: 20 too low with a radius of 90 gives 90
    // - 10 - 2 = 78.
    const float o = out.screen.bounds.y1 - area.y1;
    float rmax = 0;
    for (const Rose& r : out.screen.roses) rmax = std::max(rmax, r.radius);
    if (o > 0 && rmax > 44) rose_limit = std::max(rmax - o / 2 - 2, 44.0f);
    // Compounds over the passes, down to about 0.23 in the tenth.
    shrink *= 0.85f;
  }
  return out;
}

}  // namespace client::shellboard
