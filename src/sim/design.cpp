/*
 * Saves a blueprint as one JSON record, loads it back through the file form and its upgrade step,
 * and appends outline lines and mounted turrets to it.
 */
#include "sim/design.hpp"

#include <utility>

#include "sim/design_file.hpp"

namespace sim {

void Blueprint::write_json(json::Writer& w) const {
  w.open_record(type_name);
  json::write_fields(w, *this);
  w.close_record();
}

json::Status Blueprint::read_json(json::Source& s, Blueprint& out) {
  BlueprintFile file;
  if (auto st = json::read_value(s, file); !st) return st;
  // Both parsing and upgrading can fail, so `out` is assigned only after both succeed and keeps
  // its old contents on error.
  auto design = design_file::upgrade(std::move(file));
  if (!design) return std::unexpected(json::custom_error(std::move(design.error())));
  out = std::move(*design);
  return {};
}

// Each side starts at the corner where the last ended, closing the loop.
void Blueprint::add_rect(double x0, double y0, double x1, double y1) {
  lines.push_back({{x0, y0}, {x1, y0}, 0});
  lines.push_back({{x1, y0}, {x1, y1}, 0});
  lines.push_back({{x1, y1}, {x0, y1}, 0});
  lines.push_back({{x0, y1}, {x0, y0}, 0});
}

void Blueprint::mount_turret(std::string_view mount_name, double pivot_x, Turret turret) {
  turrets.push_back(std::move(turret));
  // The turret is pushed first, so size() - 1 is its index: 2 when two were already there.
  mounts.push_back(Mount{std::string(mount_name), {pivot_x, 0.0}, 0.0,
                         static_cast<std::uint32_t>(turrets.size() - 1), false, MountMode::Player});
}

TAVROSEL_JSON_DEFINE(Blueprint);

}  // namespace sim
