#include "sim/world/nav_cache.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <span>

#include "sim/ai/nav_graph.hpp"
#include "sim/ai/primitives.hpp"
#include "sim/core/json.hpp"
#include "sim/obstacles/obstacle_index.hpp"
#include "sim/world/still.hpp"
#include "sim/world/world.hpp"

namespace sim {

double clearance_key(double clearance) { return std::ceil(4.0 * clearance) / 4.0; }

namespace {

bool graph_same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

bool graph_same_points(std::span<const Vec2> a, std::span<const Vec2> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!graph_same_bits(a[i].x, b[i].x) || !graph_same_bits(a[i].y, b[i].y)) return false;
  return true;
}

// Equal, and equal to the bit in every coordinate a graph is built from (a
// zero's sign included), so a graph built from one is the graph of the other.
bool same_obstacles(std::span<const Obstacle> a, std::span<const Obstacle> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const Obstacle& x = a[i];
    const Obstacle& y = b[i];
    if (!(x == y) || !graph_same_bits(x.pos.x, y.pos.x) || !graph_same_bits(x.pos.y, y.pos.y) || !graph_same_bits(x.angle, y.angle) ||
        !graph_same_bits(x.length, y.length) || !graph_same_bits(x.width, y.width) || !graph_same_points(x.corners, y.corners) ||
        x.pieces.size() != y.pieces.size())
      return false;
    for (std::size_t k = 0; k < x.pieces.size(); ++k)
      if (!graph_same_points(x.pieces[k], y.pieces[k])) return false;
  }
  return true;
}

// The graphs built in this process, shared by every world on the same
// battlefield: a map's graph for a clearance is built once, whichever world
// (or thread) first asks, and a later battle, replay or copy on that map
// finds it. The newest few are kept.
class SharedGraphs {
 public:
  std::shared_ptr<const NavGraph> find(std::uint64_t fingerprint, std::span<const Obstacle> obstacles, double half_size,
                                       double clearance) {
    const std::lock_guard<std::mutex> hold(lock_);
    for (const Entry& e : entries_)
      if (e.fingerprint == fingerprint && graph_same_bits(e.half_size, half_size) &&
          graph_same_bits(e.graph->clearance, clearance) && same_obstacles(e.obstacles, obstacles))
        return e.graph;
    return nullptr;
  }
  void keep(std::uint64_t fingerprint, std::span<const Obstacle> obstacles, double half_size,
            std::shared_ptr<const NavGraph> graph) {
    const std::lock_guard<std::mutex> hold(lock_);
    if (entries_.size() >= kept) entries_.pop_front();
    entries_.push_back({fingerprint, half_size, std::vector<Obstacle>(obstacles.begin(), obstacles.end()), std::move(graph)});
  }

 private:
  static constexpr std::size_t kept = 48;
  struct Entry {
    std::uint64_t fingerprint = 0;
    double half_size = 0.0;
    std::vector<Obstacle> obstacles;
    std::shared_ptr<const NavGraph> graph;
  };
  std::mutex lock_;
  std::deque<Entry> entries_;
};

SharedGraphs& shared_graphs() {
  static SharedGraphs graphs;
  return graphs;
}

}  // namespace

const NavGraph& NavCache::graph(const World& world, double clearance) {
  // The step holds the fingerprint while its obstacles cannot change.
  const std::optional<std::uint64_t> held = world::Still::obstacle_key(world);
  const std::uint64_t fingerprint = held ? *held : broadphase::obstacle_key(world.obstacles, world.half_size);
  if (fingerprint != key) {
    graphs.clear();
    key = fingerprint;
  }
  const double k = clearance_key(clearance);
  // Compared by bits, so that even a clearance that is no number finds the
  // graph built for it instead of building another on every call.
  for (const auto& g : graphs)
    if (std::bit_cast<std::uint64_t>(g->clearance) == std::bit_cast<std::uint64_t>(k)) return *g;
  std::shared_ptr<const NavGraph> built = shared_graphs().find(fingerprint, world.obstacles, world.half_size, k);
  if (!built) {
    built = std::make_shared<const NavGraph>(NavGraph::build(world.obstacles, world.half_size, k));
    shared_graphs().keep(fingerprint, world.obstacles, world.half_size, built);
  }
  graphs.push_back(std::move(built));
  return *graphs.back();
}

RouteWork route_work(const World& world) {
  RouteWork work{world.obstacles, world.half_size, {}};
  for (const Unit& u : world.units) {
    if (!u.brain.is<Brain::Hunter>()) continue;
    const double k = clearance_key(ai::clearance(u.vehicle));
    const bool known = std::any_of(work.clearances.begin(), work.clearances.end(),
                                   [&](double c) { return graph_same_bits(c, k); });
    if (!known) work.clearances.push_back(k);
  }
  return work;
}

void build_routes(const RouteWork& work) {
  const std::uint64_t fingerprint = broadphase::obstacle_key(work.obstacles, work.half_size);
  for (const double k : work.clearances) {
    if (shared_graphs().find(fingerprint, work.obstacles, work.half_size, k)) continue;
    auto built = std::make_shared<const NavGraph>(NavGraph::build(work.obstacles, work.half_size, k));
    shared_graphs().keep(fingerprint, work.obstacles, work.half_size, std::move(built));
  }
}

TAVROSEL_JSON_DEFINE(NavCache);

}  // namespace sim
