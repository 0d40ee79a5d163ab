/*
 * Works out which material each face of a redrawn arrangement should show and which marks express
 * it. Old faces arrive as sources, are cut into quads and clipped against the new faces' fill
 * quads, and the areas add up per face and source. Each face then picks a winner by area, with a
 * second chance for a painted source that lies mostly in that face. Last, fitting old marks are
 * kept and new ones are made for painted faces left without. Face 0 is skipped throughout the
 * transfer, so it neither gives nor takes paint.
 */
#include "client/selection/paint.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "sim/design/design.hpp"

namespace client {

using sim::Quad;
using sim::Vec2;

namespace select {

sim::Arrangement arrangement_of(std::span<const sim::StructLine> lines, std::span<const sim::StructArc> arcs) {
  return sim::blueprint::build_arrangement(lines, arcs);
}

namespace {

struct Box {
  double min_x, min_y, max_x, max_y;
};

Box box_of(const Quad& q) {
  Box b{q[0].x, q[0].y, q[0].x, q[0].y};
  for (const Vec2& p : q) {
    b.min_x = std::min(b.min_x, p.x);
    b.min_y = std::min(b.min_y, p.y);
    b.max_x = std::max(b.max_x, p.x);
    b.max_y = std::max(b.max_y, p.y);
  }
  return b;
}

// Half the sum of the cross products of neighbouring corners: positive for a counter-clockwise
// ring, negative for a clockwise one. The square (0,0), (2,0), (2,2), (0,2) gives 4, and -4 when
// listed backwards.
double signed_area(std::span<const Vec2> ring) {
  double twice = 0.0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const Vec2 a = ring[i], b = ring[(i + 1) % ring.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return twice / 2.0;
}

// The clipping below takes the left of each edge as inside, so a clockwise quad would have its
// inside thrown away.
Quad counter_clockwise(Quad q) {
  if (signed_area(q) < 0.0) std::reverse(q.begin(), q.end());
  return q;
}

// The area of q (counter-clockwise) inside the convex quad r (counter-clockwise):
// q clipped by r's four edges, each cut adding at most one corner.
double overlap_area(const Quad& q, const Quad& r) {
  // Four corners plus at most one more for each of the four cuts fit in eight places; the checks
  // on m keep the writes within the array.
  std::array<Vec2, 8> poly{q[0], q[1], q[2], q[3]}, next{};
  std::size_t n = 4;
  for (std::size_t e = 0; e < 4 && n > 0; ++e) {
    const Vec2 a = r[e], b = r[(e + 1) % 4];
    // Zero or more means p is on the inner side of this edge or on the edge itself.
    const auto side = [&](Vec2 p) { return sim::geom::cross(b - a, p - a); };
    std::size_t m = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const Vec2 p = poly[i], nx = poly[(i + 1) % n];
      const double sp = side(p), sn = side(nx);
      if (sp >= 0.0 && m < next.size()) next[m++] = p;
      if ((sp >= 0.0) != (sn >= 0.0) && m < next.size()) {
        // The point where the side value reaches zero: with sp = 3 and sn = -1, t is 0.75. One
        // value is negative and the other is not, so the divisor cannot be zero.
        const double t = sp / (sp - sn);
        next[m++] = p + (nx - p) * t;
      }
    }
    std::swap(poly, next);
    n = m;
  }
  if (n < 3) return 0.0;
  return std::fabs(signed_area(std::span<const Vec2>(poly.data(), n)));
}

struct Record {
  Quad quad;  // counter-clockwise
  std::size_t source = 0;
  Box box{};
};

// The cover a source gives a face, for choosing the face's material.
struct Cover {
  std::size_t source = 0;
  double area = 0.0;
};

// Whether cover a beats cover b: the greater area beyond a small relative
// tolerance, then painted before unpainted, then the higher layer, then
// (when `by_index`) the lower source index.
bool beats(const Cover& a, const Cover& b, std::span<const Source> sources, bool by_index) {
  // Nearly equal areas count as a tie, so rounding in the clipping does not decide the material.
  // Areas 2 and 2.000001 differ by less than the tolerance of about 0.000002 and go on to the next
  // rules.
  if (std::fabs(a.area - b.area) > std::max(a.area, b.area) * 1e-6 + 1e-9) return a.area > b.area;
  const bool pa = sources[a.source].material.value != 0, pb = sources[b.source].material.value != 0;
  if (pa != pb) return pa;
  if (sources[a.source].layer != sources[b.source].layer) return sources[a.source].layer > sources[b.source].layer;
  // Without `by_index` a full tie returns false, which leaves the current holder in place.
  return by_index && a.source < b.source;
}

}  // namespace

std::vector<sim::PaintMark> transfer_paint(std::span<const Source> sources, std::span<const sim::StructLine> lines,
                                           std::span<const sim::StructArc> arcs,
                                           std::span<const sim::PaintMark> marks) {
  const sim::Arrangement arr = arrangement_of(lines, arcs);
  const std::size_t faces = arr.faces.size();
  std::vector<std::vector<Quad>> fill(faces);
  for (std::size_t f = 1; f < faces; ++f) fill[f] = arr.fill_quads(f);

  std::vector<Record> records;
  for (std::size_t s = 0; s < sources.size(); ++s)
    for (const Quad& q : sources[s].quads) records.push_back({counter_clockwise(q), s, box_of(q)});

  // Records in 256 bands over their extent in y.
  constexpr std::size_t band_count = 256;
  // The small minimum for h keeps the band formula from dividing by zero when all records lie at
  // one y.
  double y0 = 0.0, y1 = 0.0, h = 1e-9;
  std::vector<std::vector<std::size_t>> bands(band_count);
  if (!records.empty()) {
    y0 = records[0].box.min_y;
    y1 = records[0].box.max_y;
    for (const Record& r : records) {
      y0 = std::min(y0, r.box.min_y);
      y1 = std::max(y1, r.box.max_y);
    }
    h = std::max((y1 - y0) / static_cast<double>(band_count), 1e-9);
  }
  const auto band = [&](double y) -> std::size_t {
    const double b = std::floor((y - y0) / h);
    // The negated test also sends a NaN to band 0. For y from 0 to 512, h is 2: y = 5 falls in
    // band 2, and y = 512 would be band 256 and is held to 255.
    if (!(b > 0.0)) return 0;
    if (b > static_cast<double>(band_count - 1)) return band_count - 1;
    return static_cast<std::size_t>(b);
  };
  for (std::size_t k = 0; k < records.size(); ++k)
    for (std::size_t b = band(records[k].box.min_y); b <= band(records[k].box.max_y); ++b) bands[b].push_back(k);

  // Per face, the area each source covers.
  std::vector<std::map<std::size_t, double>> cover(faces);
  if (!records.empty()) {
    // A record spanning several bands turns up once in each. The number of the last quad that met
    // it is stored here, so its area is added once per quad; numbering starts at 1, which leaves 0
    // for "not met yet".
    std::vector<std::size_t> seen_for(records.size(), 0);
    std::size_t quad_number = 0;
    for (std::size_t f = 1; f < faces; ++f) {
      for (const Quad& raw : fill[f]) {
        ++quad_number;
        const Box qb = box_of(raw);
        // Needed before the band lookup, which clamps: a quad beyond the records would otherwise
        // search the first or last band for nothing.
        if (qb.max_y < y0 || qb.min_y > y1) continue;
        const Quad q = counter_clockwise(raw);
        for (std::size_t b = band(qb.min_y); b <= band(qb.max_y); ++b) {
          for (const std::size_t k : bands[b]) {
            if (seen_for[k] == quad_number) continue;
            seen_for[k] = quad_number;
            const Record& r = records[k];
            if (r.box.max_x < qb.min_x || qb.max_x < r.box.min_x || r.box.max_y < qb.min_y || qb.max_y < r.box.min_y)
              continue;
            const double area = overlap_area(q, r.quad);
            // Quads that merely touch have no area and make no entry, so a neighbour along an edge
            // never competes for the face.
            if (area > 0.0) cover[f][r.source] += area;
          }
        }
      }
    }
  }

  // The face each painted source covers most (the lower face on a tie).
  std::vector<std::optional<Cover>> best(sources.size());
  std::vector<std::size_t> best_face(sources.size(), 0);
  for (std::size_t f = 1; f < faces; ++f)
    for (const auto& [s, a] : cover[f]) {
      if (sources[s].material.value == 0) continue;
      if (!best[s] || a > best[s]->area) {
        best[s] = Cover{s, a};
        best_face[s] = f;
      }
    }

  std::vector<sim::MaterialId> material(faces, sim::MaterialId{0});
  for (std::size_t f = 1; f < faces; ++f) {
    std::optional<Cover> candidate;
    for (const auto& [s, a] : cover[f]) {
      const Cover c{s, a};
      if (!candidate || beats(c, *candidate, sources, true)) candidate = c;
    }
    // An unpainted winner leaves the face open to the loop below, where painted sources that have
    // their largest share in this face may claim it. With 6 units of unpainted cover and 4 of such
    // a painted source, the face is painted.
    if (candidate && sources[candidate->source].material.value == 0) candidate.reset();
    for (std::size_t s = 0; s < sources.size(); ++s) {
      if (!best[s] || best_face[s] != f) continue;
      if (!candidate || beats(*best[s], *candidate, sources, false)) candidate = best[s];
    }
    if (candidate) material[f] = sources[candidate->source].material;
  }

  std::vector<sim::PaintMark> out;
  std::vector<bool> marked(faces, false);
  for (const sim::PaintMark& m : marks) {
    const sim::FaceId f = arr.locate(m.at);
    // The first mark that agrees with a face's material stands for it; later marks in that face,
    // and marks whose material no longer matches, are dropped.
    if (f == 0 || marked[f] || m.material.value == 0 || !(m.material == material[f])) continue;
    marked[f] = true;
    out.push_back(m);
  }
  for (std::size_t f = 1; f < faces; ++f) {
    // A face without fill quads has no quad to take a mark's point from.
    if (material[f].value == 0 || marked[f] || fill[f].empty()) continue;
    const Quad* largest = &fill[f][0];
    double largest_area = -1.0;
    for (const Quad& q : fill[f]) {
      const double a = std::fabs(signed_area(q));
      if (a >= largest_area) {
        largest_area = a;
        largest = &q;
      }
    }
    const Quad& q = *largest;
    out.push_back({(((q[0] + q[1]) + q[2]) + q[3]) * 0.25, material[f]});
  }
  return out;
}

std::vector<Source> sources_of(const sim::Arrangement& arrangement, sim::FunctionRef<sim::MaterialId(std::size_t)> material,
                               std::uint8_t layer) {
  std::vector<Source> out;
  for (std::size_t f = 1; f < arrangement.faces.size(); ++f) {
    std::vector<Quad> quads = arrangement.fill_quads(f);
    if (quads.empty()) continue;
    out.push_back({std::move(quads), material(f), layer});
  }
  return out;
}

std::vector<Source> sources_of(const sim::Hull& hull) {
  // A face index past the end of the material list counts as unpainted.
  return sources_of(
      hull.arrangement,
      [&](std::size_t f) { return f < hull.face_material.size() ? hull.face_material[f] : sim::MaterialId{0}; }, 0);
}

std::vector<sim::PaintMark> dedupe_marks(std::span<const sim::PaintMark> marks, const sim::Arrangement& arrangement) {
  std::vector<sim::FaceId> face(marks.size());
  for (std::size_t i = 0; i < marks.size(); ++i) face[i] = arrangement.locate(marks[i].at);
  std::vector<bool> keep(marks.size(), false);
  std::set<sim::FaceId> later;
  // Walking backwards, the first insertion of a face succeeds and belongs to its last mark. Marks
  // in faces 3, 5, 3 keep the second and third. Marks located in face 0 also count as sharing one
  // face.
  for (std::size_t i = marks.size(); i-- > 0;) keep[i] = later.insert(face[i]).second;
  std::vector<sim::PaintMark> out;
  for (std::size_t i = 0; i < marks.size(); ++i)
    if (keep[i]) out.push_back(marks[i]);
  return out;
}

}  // namespace select

}  // namespace client
