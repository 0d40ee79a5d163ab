/*
 * Darkens what the viewing team cannot see by laying one cached mask texture over the map and flat
 * fog round it. draw_fog finds the visible part of the map and the team's living units, then
 * brings the calling thread's cache up to date in a fixed order: occluders, settings, lost
 * viewers, new and moved viewers. Only when that changed something, or the mask no longer fits the
 * view, does rebuild run. It feeds the view polygons and hearing circles to Raster::polygon, which
 * stores signed differences, and sums each row into alpha values for the texture.
 */
#include "client/drive/fog_ui.hpp"

#include <algorithm>
#include <bit>
#include <limits>
#include <cmath>
#include <numbers>
#include <optional>

#include "client/drive/drive_state.hpp"
#include "sim/vision/occluders.hpp"
#include "sim/world/world.hpp"

namespace client::fog_ui {

using painter::Point;
using painter::Rgba;

namespace {

constexpr Rgba fog_colour{0, 0, 0, 150};
// Equals the alpha of fog_colour, so that mask cells nobody sees are as dark as the flat fog
// beside them.
constexpr double fog_alpha = 150.0;

struct Box {
  sim::Vec2 min, max;
  bool valid() const { return min.x < max.x && min.y < max.y; }
  // The overlap of two boxes. Where they lie apart the result is inverted, which valid() reports:
  // x 0..2 with 5..9 gives 5..2.
  Box operator&(const Box& o) const {
    return {{std::max(min.x, o.min.x), std::max(min.y, o.min.y)}, {std::min(max.x, o.max.x), std::min(max.y, o.max.y)}};
  }
  bool contains(const Box& o) const { return min.x <= o.min.x && min.y <= o.min.y && max.x >= o.max.x && max.y >= o.max.y; }
};

struct View {
  std::size_t unit = 0;
  // The point the polygon was computed from, which may lag behind the unit's present place.
  sim::Vec2 eye;
  sim::ViewPolygon polygon;
};

// A living unit of the viewing team and the point it sees from.
struct Eye {
  std::size_t unit = 0;
  sim::Vec2 eye;
};

struct FogCache {
  std::optional<ImTextureID> mask;  // none while no texture could be made
  bool made = false;                 // a raster was built for the present views and occluders
  Box bounds;
  double cell = 0.0;
  std::vector<View> views;
  Raster raster;
  std::optional<sim::Occluders> occluders;
  std::uint64_t key = 0;
  std::uint64_t context = 0;  // the serial of the textures the mask belongs to
  painter::Textures* textures = nullptr;
  std::optional<std::uint8_t> team;
  // Negative at first, so that the first real settings count as a change.
  double view_range = -1.0, hearing = -1.0;
  bool dirty = true;
  std::vector<std::uint8_t> image;
  Report report;
};

thread_local FogCache CACHE;

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// A hash of what the occluders are built from.
std::uint64_t obstacles_key(const sim::World& w) {
  std::uint64_t s = 0xcbf29ce484222325ull;
  const auto mix = [&](std::uint64_t word) { s = std::rotl((s ^ word) * 0x100000001b3ull, 17); };
  mix(bits(w.half_size));
  mix(bits(static_cast<double>(w.obstacles.size())));
  for (const sim::Obstacle& o : w.obstacles) {
    mix(bits(o.pos.x));
    mix(bits(o.pos.y));
    mix(bits(o.angle));
    mix(bits(o.length));
    mix(bits(o.width));
    // Corner count and water flag share one word: four corners give 4.0 on land and 4.5 as water.
    mix(bits(static_cast<double>(o.corners.size()) + (o.water ? 0.5 : 0.0)));
    if (!o.corners.empty()) {
      const sim::Vec2 first = o.pose().to_world(o.corners.front());
      mix(bits(first.x));
      mix(bits(first.y));
    }
  }
  // The low bit is set so that a key is never 0, the value an empty cache starts with.
  return s | 1u;
}

void raster_polygon(Raster& r, std::span<const std::array<float, 2>> points) {
  if (points.size() >= 3) r.polygon(points);
}

// The raster and its image made again from the views.
void rebuild(FogCache& c, const Box& q, const Box& s, const Box& v, double cell, double hearing,
             painter::Textures* textures) {
  // A fifth of the visible size is added on each side, so that a small pan stays inside the mask's
  // bounds and needs no new raster. A view 100 m wide gets 20 m more left and right, cut off where
  // sight or map ends.
  const sim::Vec2 margin = (v.max - v.min) * 0.2;
  const sim::Vec2 lo{std::max(q.min.x - margin.x, s.min.x), std::max(q.min.y - margin.y, s.min.y)};
  const sim::Vec2 hi{std::min(q.max.x + margin.x, s.max.x), std::min(q.max.y + margin.y, s.max.y)};
  double k = cell;
  // Cells needed once both ends are widened to whole cells: 1.3 to 4.1 at 0.5 m becomes 1.0 to
  // 4.5, so 7 cells. Rounding takes out the error of the division, and a side never has fewer than
  // one cell.
  const auto count = [&](double a, double b) {
    return std::max(std::round((std::ceil(b / k) * k - std::floor(a / k) * k) / k), 1.0);
  };
  double nx = count(lo.x, hi.x), ny = count(lo.y, hi.y);
  // Doubling keeps the cell a power of two while the raster shrinks: 3000 m at 2 m would be 1500
  // cells, at 4 m it is 750.
  while ((nx > 1024.0 || ny > 1024.0) && k < 64.0) {
    k *= 2.0;
    nx = count(lo.x, hi.x);
    ny = count(lo.y, hi.y);
  }
  // The raster's origin is the top left corner, snapped to the cell grid, so cell borders keep
  // their places in the world while the view pans. World y grows upward and rows grow downward,
  // hence the ceiling here and the flipped y in cell_of.
  const double x0 = std::floor(lo.x / k) * k, y0 = std::ceil(hi.y / k) * k;
  Raster& r = c.raster;
  r.width = static_cast<std::uint32_t>(nx);
  r.height = static_cast<std::uint32_t>(ny);
  r.stride = r.width + 2;
  const std::size_t cells = std::size_t{r.stride} * r.height;
  // The buffer only grows and isn't cleared here: each rebuild must find every cell zero, which
  // the summing loop below ensures by zeroing what it has read, the spare cells included.
  if (r.cells.size() < cells) r.cells.resize(cells, 0.0f);

  const auto cell_of = [&](sim::Vec2 p) -> std::array<float, 2> {
    return {static_cast<float>((p.x - x0) / k), static_cast<float>((y0 - p.y) / k)};
  };
  std::vector<std::array<float, 2>> points;
  for (const View& view : c.views) {
    const sim::ViewPolygon& poly = view.polygon;
    if (poly.points.size() > 2) {
      points.clear();
      for (std::size_t i = 0; i < poly.points.size(); ++i) {
        sim::Vec2 p = poly.points[i];
        // A point where sight was blocked moves half a cell further from the eye, so the clear
        // area reaches slightly onto the obstacle's face. The length test avoids dividing by zero
        // for a point on the eye itself.
        if (i < poly.blocked.size() && poly.blocked[i]) {
          const sim::Vec2 d = p - view.eye;
          const double len = sim::geom::length(d);
          if (len > 1e-9) p = p + d * (k / 2.0 / len);
        }
        points.push_back(cell_of(p));
      }
      raster_polygon(r, points);
    }
    if (hearing > 0.0) {
      points.clear();
      // The hearing circle is drawn as a polygon of 48 corners. Coverage is signed, so overlapping
      // shapes add up only if they wind the same way; opposite windings would cancel out.
      for (int j = 0; j < 48; ++j) {
        const double a = 2.0 * std::numbers::pi * j / 48.0;
        points.push_back(cell_of(view.eye + sim::Vec2{std::cos(a), std::sin(a)} * hearing));
      }
      raster_polygon(r, points);
    }
  }

  c.image.resize(std::size_t{r.width} * r.height * 4);
  std::uint8_t* px = c.image.data();
  for (std::uint32_t row = 0; row < r.height; ++row) {
    float* line = r.cells.data() + std::size_t{row} * r.stride;
    float sum = 0.0f;
    for (std::uint32_t col = 0; col < r.width; ++col) {
      // The running sum turns the stored differences into coverage. Its size is capped at 1, so
      // overlapping views clear a cell no more than one does: a sum of 0 gives alpha 150, 0.5
      // gives 75, and 1 or 2 gives 0.
      sum += line[col];
      line[col] = 0.0f;
      const double alpha = std::clamp(fog_alpha - std::min(std::fabs(static_cast<double>(sum)), 1.0) * fog_alpha + 0.5,
                                      0.0, 255.0);
      *px++ = 0;
      *px++ = 0;
      *px++ = 0;
      *px++ = static_cast<std::uint8_t>(alpha);
    }
    line[r.width] = 0.0f;
    line[r.width + 1] = 0.0f;
  }
  if (textures) {
    const painter::Image image{r.width, r.height, c.image};
    // One texture is kept and overwritten at later rebuilds. Without textures the raster and the
    // report are still made.
    if (!c.mask) c.mask = textures->load("fog of war", image);
    else textures->replace(*c.mask, image);
  }
  c.bounds = {{x0, std::floor(lo.y / k) * k}, {std::ceil(hi.x / k) * k, y0}};
  c.cell = k;
  c.made = true;
  c.dirty = false;
  c.report.rebuilt = true;
}

}  // namespace

// ---- Rasterising ---------------------------------------------------------------------------

namespace {

// One piece of an edge within 0..width, summed into the rows it crosses.
void piece(Raster& r, float ax, float ay, float bx, float by) {
  // A level edge crosses no row and adds nothing. For the others the direction gives the sign, so
  // a shape's two sides cancel to the right of it.
  if (ay == by) return;
  float dir = 1.0f;
  if (ay > by) {
    dir = -1.0f;
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  const float h = static_cast<float>(r.height), w = static_cast<float>(r.width);
  if (by <= 0.0f || ay >= h) return;
  const float dxdy = (bx - ax) / (by - ay);
  // An edge that starts above the raster is moved along its slope to where it meets row 0.
  float x = ay < 0.0f ? ax - ay * dxdy : ax;
  const auto first = static_cast<std::int64_t>(std::floor(std::max(ay, 0.0f)));
  const auto last = static_cast<std::int64_t>(std::ceil(std::min(by, h)));
  for (std::int64_t row = first; row < last; ++row) {
    const float rf = static_cast<float>(row);
    const float dy = std::min(rf + 1.0f, by) - std::max(rf, ay);
    // The running x may drift past the raster's sides by a rounding error:
    // the row works with it held inside.
    const float xnext = x + dxdy * dy;
    const float xa = std::clamp(x, 0.0f, w), xb = std::clamp(xnext, 0.0f, w);
    const float d = dy * dir;
    const float x0 = std::min(xa, xb), x1 = std::max(xa, xb);
    const float x0floor = std::floor(x0);
    const auto x0i = static_cast<std::int64_t>(x0floor);
    const float x1ceil = std::ceil(x1);
    const auto x1i = static_cast<std::int64_t>(x1ceil);
    float* line = r.cells.data() + row * static_cast<std::int64_t>(r.stride);
    // Within one column the edge splits its height between that cell and the next. A vertical edge
    // at x = 2.25 through a full row adds 0.75 to cell 2 and 0.25 to cell 3, so the sum reads 0.75
    // and then 1. At x = width this writes both spare cells.
    if (x1i <= x0i + 1) {
      const float xmf = 0.5f * (xa + xb) - x0floor;
      line[x0i] += d - d * xmf;
      line[x0i + 1] += d * xmf;
    } else {
      // Across several columns each cell gets the growth in covered area over the one before. From
      // x = 0.5 to 2.5 in one full row, cells 0 to 3 get 0.0625, 0.4375, 0.4375 and 0.0625, which
      // add up to 1.
      const float s = 1.0f / (x1 - x0);
      const float x0f = x0 - x0floor;
      const float a0 = 0.5f * s * (1.0f - x0f) * (1.0f - x0f);
      const float x1f = x1 - x1ceil + 1.0f;
      const float am = 0.5f * s * x1f * x1f;
      line[x0i] += d * a0;
      if (x1i == x0i + 2) {
        line[x0i + 1] += d * (1.0f - a0 - am);
      } else {
        const float a1 = s * (1.5f - x0f);
        line[x0i + 1] += d * (a1 - a0);
        for (std::int64_t xi = x0i + 2; xi < x1i - 1; ++xi) line[xi] += d * s;
        const float a2 = a1 + static_cast<float>(x1i - x0i - 3) * s;
        line[x1i - 1] += d * (1.0f - a2 - am);
      }
      line[x1i] += d * am;
    }
    x = xnext;
  }
}

}  // namespace

void Raster::polygon(std::span<const std::array<float, 2>> points) {
  // The cells must already be sized for width, stride and height; nothing is allocated here.
  if (width == 0 || height == 0 || cells.size() < std::size_t{stride} * height) return;
  const float w = static_cast<float>(width);
  const auto clamp_x = [&](float x) { return std::clamp(x, 0.0f, w); };
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto [ax, ay] = points[i];
    const auto [bx, by] = points[(i + 1) % points.size()];
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) continue;
    // Where the edge crosses the raster's left and right sides.
    float ts[2];
    int n = 0;
    if (ax != bx) {
      for (const float edge : {0.0f, w}) {
        const float t = (edge - ax) / (bx - ax);
        if (t > 0.0f && t < 1.0f) ts[n++] = t;
      }
      if (n == 2 && ts[0] > ts[1]) std::swap(ts[0], ts[1]);
    }
    float px = ax, py = ay;
    for (int k = 0; k <= n; ++k) {
      const float qx = k < n ? ax + (bx - ax) * ts[k] : bx;
      const float qy = k < n ? ay + (by - ay) * ts[k] : by;
      // Parts beyond a side are pressed flat onto it instead of being dropped. An edge left of the
      // raster must still start coverage at column 0, or the rows it spans would stay fogged.
      piece(*this, clamp_x(px), py, clamp_x(qx), qy);
      px = qx;
      py = qy;
    }
  }
}

double cell_size(double scale) {
  // At 22 points per metre, 4 / 22 is about 0.18, whose logarithm -2.46 rounds to -2, so a cell is
  // 0.25 m.
  const double e = std::round(std::log2(4.0 / std::max(scale, 1e-6)));
  return std::clamp(std::exp2(e), 0.125, 2.0);
}

// Refers into the calling thread's cache, so the next draw_fog or reset_cache on that thread
// changes what it shows.
const Report& last_report() { return CACHE.report; }

void reset_cache() { CACHE = FogCache{}; }

std::vector<draw::WoundMark> wound_marks(const DriveState& drive) {
  const sim::World& w = *drive.world;
  std::vector<draw::WoundMark> out;
  // The marks of the hits on a unit show wherever it does, its outside.
  for (std::size_t i = 0; i < w.units.size(); ++i) {
    if (w.units[i].cleared || !drive.sees(i)) continue;
    const std::vector<draw::WoundMark> marks = drive.wound_marks_of(i);
    out.insert(out.end(), marks.begin(), marks.end());
  }
  return out;
}

void draw_fog(painter::Painter& p, const drive_ui::ScreenRect& rect, const drive_ui::WorldToScreen& view,
              const DriveState& drive) {
  const sim::World& w = *drive.world;
  const std::optional<std::uint8_t> team = drive.viewing_team();
  if (!w.vision || !team) return;
  FogCache& c = CACHE;
  c.report = {};

  // The map on the screen within the rect, and the world rectangle it shows.
  const double h = w.half_size;
  const Point ms = view.to_screen({-h, h}), me = view.to_screen({h, -h});
  const Point amin{std::max(std::min(ms.x, me.x), rect.left), std::max(std::min(ms.y, me.y), rect.top)};
  const Point amax{std::min(std::max(ms.x, me.x), rect.right), std::min(std::max(ms.y, me.y), rect.bottom)};
  // Written as negations so that a NaN size also ends the step.
  if (!(amax.x > amin.x) || !(amax.y > amin.y)) return;
  const double scale = view.scale;
  const Box v{{(amin.x - view.origin.x) / scale, (view.origin.y - amax.y) / scale},
              {(amax.x - view.origin.x) / scale, (view.origin.y - amin.y) / scale}};

  std::vector<Eye> viewers;
  for (std::size_t i = 0; i < w.units.size(); ++i) {
    const sim::Unit& u = w.units[i];
    if (u.team == *team && !u.is_knocked_out()) viewers.push_back({i, u.com()});
  }
  const sim::FogSettings& fog = w.vision->settings;
  const double reach = std::max(fog.view_range, fog.hearing);
  constexpr double inf = std::numeric_limits<double>::infinity();
  // Starts inside out, so the first eye sets every side and no eyes leave it invalid.
  Box sight{{inf, inf}, {-inf, -inf}};
  for (const Eye& vw : viewers) {
    sight.min = {std::min(sight.min.x, vw.eye.x - reach), std::min(sight.min.y, vw.eye.y - reach)};
    sight.max = {std::max(sight.max.x, vw.eye.x + reach), std::max(sight.max.y, vw.eye.y + reach)};
  }
  const painter::ClipScope clip(p, amin, amax);
  const Box q = v & sight;
  if (viewers.empty() || !q.valid()) {
    p.fill_rect(amin, amax, 0.0f, fog_colour);
    return;
  }
  const Box map{{-h, -h}, {h, h}};
  const Box s = sight & map;

  // The occluders, rebuilt only for new obstacles or a new context.
  painter::Textures* textures = p.textures();
  const std::uint64_t context = textures ? textures->serial() : 0;
  const std::uint64_t key = obstacles_key(w);
  // Views computed from the old occluders go with them. The old mask is released only if its
  // textures are still the current ones; otherwise its handle is just forgotten.
  if (context != c.context || !c.occluders || key != c.key) {
    c.occluders = sim::Occluders::build(w.obstacles);
    c.views.clear();
    if (c.mask && c.textures && c.context == context) c.textures->release(*c.mask);
    c.mask.reset();
    c.made = false;
    c.context = context;
    c.textures = textures;
    c.key = key;
    c.report.occluders_built = true;
  }
  if (c.team != team || c.view_range != fog.view_range || c.hearing != fog.hearing) {
    c.views.clear();
    c.team = team;
    c.view_range = fog.view_range;
    c.hearing = fog.hearing;
    c.dirty = true;
  }
  const auto is_viewer = [&](std::size_t unit) {
    return std::any_of(viewers.begin(), viewers.end(), [&](const Eye& vw) { return vw.unit == unit; });
  };
  const std::size_t before = c.views.size();
  // Must come before candidates are gathered, since they hold indices into the views; the
  // additions below only append.
  std::erase_if(c.views, [&](const View& vw) { return !is_viewer(vw.unit); });
  if (c.views.size() != before) c.dirty = true;

  struct Candidate {
    double d;
    std::size_t view;
    sim::Vec2 eye;
  };
  std::vector<Candidate> moved;
  for (const Eye& vw : viewers) {
    const auto it = std::find_if(c.views.begin(), c.views.end(), [&](const View& x) { return x.unit == vw.unit; });
    if (it == c.views.end()) {
      c.views.push_back({vw.unit, vw.eye, c.occluders->view(vw.eye, fog.view_range)});
      c.dirty = true;
      ++c.report.computed;
      continue;
    }
    const double d = sim::geom::length(vw.eye - it->eye);
    // Measured from where the view was last computed, so slow creeping adds up: at 0.1 m a frame
    // the third frame passes the limit.
    if (d > 0.25) moved.push_back({d, static_cast<std::size_t>(it - c.views.begin()), vw.eye});
  }
  std::stable_sort(moved.begin(), moved.end(), [](const Candidate& a, const Candidate& b) { return a.d > b.d; });
  for (std::size_t i = 0; i < moved.size(); ++i) {
    // The four largest moves are computed each frame, and beyond those only moves over 1 m. With
    // 2.0, 1.5, 1.2, 1.1, 1.05 and 0.6 m the last one waits, keeping its old eye so that its
    // distance can still grow.
    if (i >= 4 && !(moved[i].d > 1.0)) continue;
    View& vw = c.views[moved[i].view];
    vw.eye = moved[i].eye;
    vw.polygon = c.occluders->view(vw.eye, fog.view_range);
    c.dirty = true;
    ++c.report.computed;
  }

  const double cell = cell_size(scale);
  const Box qs = q & s;
  if (c.dirty || !c.made || !c.bounds.contains(qs) || c.cell != cell) rebuild(c, qs, s, v, cell, fog.hearing, textures);
  c.report.views = c.views.size();
  c.report.cell = c.cell;
  c.report.width = c.raster.width;
  c.report.height = c.raster.height;
  c.report.bounds = {c.bounds.min.x, c.bounds.min.y, c.bounds.max.x, c.bounds.max.y};

  // The mask, and flat fog round it within the visible map.
  const Point b0 = view.to_screen(c.bounds.min), b1 = view.to_screen(c.bounds.max);
  const Point mmin{std::min(b0.x, b1.x), std::min(b0.y, b1.y)}, mmax{std::max(b0.x, b1.x), std::max(b0.y, b1.y)};
  if (c.mask) p.image(*c.mask, mmin, mmax);
  // The strips above and below take the full width and the side strips only the height between, as
  // overlapping translucent fog would look darker.
  const float top = std::clamp(mmin.y, amin.y, amax.y), bottom = std::clamp(mmax.y, amin.y, amax.y);
  const float left = std::clamp(mmin.x, amin.x, amax.x), right = std::clamp(mmax.x, amin.x, amax.x);
  if (top > amin.y) p.fill_rect(amin, {amax.x, top}, 0.0f, fog_colour);
  if (amax.y > bottom) p.fill_rect({amin.x, bottom}, amax, 0.0f, fog_colour);
  if (left > amin.x && bottom > top) p.fill_rect({amin.x, top}, {left, bottom}, 0.0f, fog_colour);
  if (amax.x > right && bottom > top) p.fill_rect({right, top}, {amax.x, bottom}, 0.0f, fog_colour);
}

}  // namespace client::fog_ui
