/*
 * Folds a stream of events into a Live and turns events into JSON text and back. Each event is
 * counted and dispatched on its kind: a Begin wipes the record and sizes its lists from the
 * skeleton, a piece goes to the slot its key names, and the settled events raise flags. As the
 * sizes come from Begin, an indexed event that precedes it or points past the end is dropped
 * silently.
 */
#include "sim/benchmark/live.hpp"

#include <algorithm>

#include "sim/core/json.hpp"

namespace sim::benchmark::live {

std::string Event::to_json() const { return json::to_string(*this); }

Result<Event> Event::from_json(std::string_view text) { return json::from_str<Event>(text); }

namespace {

// Keeps a list ordered by k: a later entry with the same k replaces the
// earlier one.
template <class T>
void place_by_k(std::vector<T>& list, T item) {
  // Stops at the first entry not below item.k, which serves both cases: with 0, 2, 3 stored, a 2
  // overwrites the middle entry and a 1 goes in before it. If every k is smaller, the item is
  // appended.
  auto at = std::find_if(list.begin(), list.end(), [&](const T& t) { return t.k >= item.k; });
  if (at != list.end() && at->k == item.k)
    *at = std::move(item);
  else
    list.insert(at, std::move(item));
}

void begin(Live& live, const Skeleton& skeleton) {
  // Carried over the reset below, which also clears cancelled and any first shot or drives; apply
  // has already counted this Begin.
  const std::uint64_t events = live.events;
  live = Live{};
  live.events = events;
  live.skeleton = skeleton;
  live.mounts.assign(skeleton.mounts, std::nullopt);
  live.repairs.assign(skeleton.jobs, std::nullopt);
  live.cells.assign(skeleton.report.cells.size(), {});
  live.cell_settled.assign(skeleton.report.cells.size(), false);
  live.runs.assign(skeleton.report.survive.size(), {});
  live.row_settled.assign(skeleton.report.survive.size(), false);
}

void take_piece(Live& live, const Key& key, const Piece& piece) {
  // Key and Piece list their alternatives in the same order, so equal indices mean a matching
  // pair; without this check the std::get calls below could throw.
  if (key.value.index() != piece.value.index()) return;
  std::visit(
      [&](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, Key::Drive>) {
          std::erase_if(live.drives, [&](const auto& d) { return d.first == k.test; });
          live.drives.emplace_back(k.test, std::get<Piece::Drive>(piece.value).mobility);
        } else if constexpr (std::is_same_v<K, Key::FirstShot>) {
          live.first_shot = std::get<Piece::FirstShot>(piece.value).seconds;
        } else if constexpr (std::is_same_v<K, Key::Mount>) {
          if (k.index < live.mounts.size()) live.mounts[k.index] = std::get<Piece::Mount>(piece.value).counts;
        } else if constexpr (std::is_same_v<K, Key::Repair>) {
          // An empty record still fills the outer optional, which keeps a job that ended without
          // one apart from a job not yet reported.
          if (k.index < live.repairs.size()) live.repairs[k.index] = std::get<Piece::Repair>(piece.value).record;
        } else if constexpr (std::is_same_v<K, Key::Shot>) {
          if (k.cell < live.cells.size()) {
            Try t = std::get<Piece::Shot>(piece.value).shot;
            // The key's number overrides the one inside the shot, since place_by_k orders by it.
            t.k = k.k;
            place_by_k(live.cells[k.cell], std::move(t));
          }
        } else if constexpr (std::is_same_v<K, Key::Run>) {
          if (k.row < live.runs.size()) {
            const auto& [hits, flag] = std::get<Piece::Run>(piece.value).result;
            place_by_k(live.runs[k.row], RunResult{k.k, hits, flag});
          }
        }
      },
      key.value);
}

}  // namespace

void Live::apply(const Event& event) {
  ++events;
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, Event::Begin>) {
          begin(*this, e.skeleton);
        } else if constexpr (std::is_same_v<E, Event::Piece>) {
          take_piece(*this, e.piece.first, e.piece.second);
        } else if constexpr (std::is_same_v<E, Event::CellSettled>) {
          if (e.cell < cell_settled.size()) cell_settled[e.cell] = true;
        } else {
          if (e.row < row_settled.size()) row_settled[e.row] = true;
        }
      },
      event.value);
}

}  // namespace sim::benchmark::live

namespace sim {
TAVROSEL_JSON_DEFINE(benchmark::live::GunCount);
TAVROSEL_JSON_DEFINE(benchmark::live::Key);
TAVROSEL_JSON_DEFINE(benchmark::live::Piece);
TAVROSEL_JSON_DEFINE(benchmark::live::Skeleton);
TAVROSEL_JSON_DEFINE(benchmark::live::Event);
}  // namespace sim
