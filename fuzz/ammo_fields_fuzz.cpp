// Field edits of the ammunition window from bytes, on the stock rounds: each
// input picks a stock round and then a run of edits (a number typed into a
// field, a nose, body or fuse chosen, a batch added, moved or removed, the
// first fix of the first problem applied) on a part of its carrier tree, the
// way the Fields tab, the tree and the problem rows make them. Every round an
// edit leaves derives, is checked and writes to JSON that reads back the same.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "client/rounds/ammo.hpp"
#include "client/ammo/ammo_ui.hpp"
#include "client/ammo/fields.hpp"
#include "client/rounds/fixes.hpp"
#include "client/ammo/library.hpp"
#include "client/shellboard/column.hpp"
#include "fuzz/fuzz_target.hpp"
#include "sim/core/json.hpp"

namespace fuzz_ammo_fields {

namespace {

namespace ammo = client::ammo;

void require(bool holds) {
  if (!holds) __builtin_trap();
}

struct Bytes {
  const std::uint8_t* at;
  std::size_t left;
  std::uint8_t byte() {
    if (left == 0) return 0;
    --left;
    return *at++;
  }
  double number() {
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = bits << 8 | byte();
    return std::bit_cast<double>(bits);
  }
};

// The round as the window would keep it: it derives, is checked and writes.
void committed(const sim::ShellDesign& round) {
  (void)round.derive();
  (void)round.stowed();
  (void)round.problems_for({});
  (void)round.advisories();
  (void)ammo::rows(round, {});
  const std::string text = sim::json::to_string(round);
  if (auto back = sim::json::from_str<sim::ShellDesign>(text)) require(sim::json::to_string(*back) == text);
}

// The number fields clamp what is typed to their ranges, as the controls do.
double clamped(double v, double lo, double hi) { return v >= lo ? (v <= hi ? v : hi) : lo; }

}  // namespace

TAVROSEL_FUZZ_TARGET(ammo_fields) {
  static const std::vector<sim::ShellDesign> stock = sim::shell_model::stock_rounds();
  if (stock.empty() || size > 512) return 0;
  Bytes in{data, size};
  sim::ShellDesign round = stock[in.byte() % stock.size()];
  ammo::AmmoUi ui;
  for (int step = 0; step < 24 && in.left > 0; ++step) {
    const std::vector<ammo::Row> rows = ammo::rows(round, {});
    ui.path = rows[in.byte() % rows.size()].path;
    sim::ShellDesign* s = ammo::shell_at(round, ui.path);
    if (!s) continue;
    const std::size_t depth = ui.path.size();
    switch (in.byte() % 12) {
      case 0: s->caliber = clamped(in.number(), 0.002, 1.0); break;
      case 1: ammo::set_nose(*s, static_cast<sim::Nose>(in.byte() % 4)); break;
      case 2: s->length_calibres = clamped(in.number(), s->nose == sim::Nose::Blunt ? 1.0 : 2.0, 5.0); break;
      case 3: {
        const auto kind = static_cast<ammo::BodyKind>(in.byte() % 4);
        if (s->nose == sim::Nose::Ball && kind != ammo::BodyKind::Solid) break;
        if (kind == ammo::BodyKind::Carrier && depth >= 3) break;
        (void)client::shellboard::choose_body(*s, kind);
        break;
      }
      case 4: s->wall = clamped(in.number(), s->caliber * 0.05 > 0.001 ? s->caliber * 0.05 : 0.001, 0.4 * s->caliber); break;
      case 5: ammo::set_fuse(*s, in.byte() % 5, depth); break;
      case 6: if (depth == 0) s->charge_calibres = clamped(in.number(), 0.5, 15.0); break;
      case 7: {
        using K = ammo::Action::Kind;
        const K kind = static_cast<K>(in.byte() % 6);
        ammo::run_actions(ui, round, std::vector<ammo::Action>{{kind, ui.path, (in.byte() & 1) ? 1 : -1}});
        break;
      }
      case 8:
        if (depth == 0) break;
        if (auto* up = ammo::shell_at(round, std::span(ui.path).first(depth - 1));
            auto* carrier = up ? std::get_if<sim::Body::Carrier>(&up->body.value) : nullptr) {
          sim::Batch* b = &carrier->batches[ui.path.back()];
          b->count = static_cast<std::uint32_t>(clamped(in.number(), 1, 20000));
          b->throw_speed = clamped(in.number(), 1, 3000);
          b->direction_deg = clamped(in.number(), -180, 180);
          b->spread_deg = clamped(in.number(), 0, 360);
          b->mirrored = in.byte() & 1;
          b->over_ground = in.byte() & 1;
        }
        break;
      case 9: {
        const std::vector<ammo::Issue> issues = ammo::to_issues(round.problems_for({}));
        if (!issues.empty()) (void)ammo::apply_issue_fix(round, issues.front(), in.byte() % 3);
        break;
      }
      case 10:
        if (s->cavity_length) s->cavity_length.reset();
        else s->cavity_length = clamped(in.number(), 0.0, s->derive().max_cavity);
        break;
      default: {
        const sim::ShellDesign before = round;
        if (ammo::fix_everything(round, {})) require(round != before || round.is_valid_for({}));
        break;
      }
    }
    committed(round);
  }
  return 0;
}

}  // namespace fuzz_ammo_fields
