#include "sim/shell/gun.hpp"

#include <cmath>
#include <expected>
#include <numbers>

#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"

namespace sim {

Gun Gun::standard(double caliber) {
  return Gun{caliber, 48.0 * caliber, 6.0 * caliber, 4.5 * caliber, Feed{}};
}

double Gun::mass() const {
  constexpr double quarter_pi = std::numbers::pi / 4.0;
  constexpr double steel = 7850.0;
  const double outer = 1.6 * caliber;
  const double tube = (((outer * outer - caliber * caliber) * quarter_pi) * barrel_length) * steel;
  const double side = 3.0 * caliber;
  // The block is three calibres square and six tenths solid.
  const double block = (((side * side) * breech_length) * 0.6) * steel;
  const double m = block + tube;
  struct Visit {
    double m;
    double operator()(const Feed::Manual&) const { return m + 0.0; }
    double operator()(const Feed::Clip&) const { return m + 0.1 * m; }
    double operator()(const Feed::Autoloader&) const { return m + (0.35 * m + 80.0); }
  };
  return std::visit(Visit{m}, feed.value);
}

Result<void> Gun::validate() const {
  // Written so that NaN fails every test: each comparison is false for it.
  const auto positive = [](double v) { return std::isfinite(v) && v > 0.0; };
  if (!positive(caliber)) return std::unexpected("calibre must be a positive number");
  if (!positive(barrel_length)) return std::unexpected("barrel length must be a positive number");
  if (!positive(breech_length)) return std::unexpected("breech length must be a positive number");
  if (!(std::isfinite(recoil_length) && recoil_length >= 0.0))
    return std::unexpected("recoil length cannot be negative");
  if (const auto* clip = std::get_if<Feed::Clip>(&feed.value); clip && (clip->rounds < 2 || clip->rounds > 60))
    return std::unexpected("a clip holds between 2 and 60 rounds");
  return {};
}

namespace mount {

double loading_time(double caliber, double round_mass) {
  // max_num ignores a NaN operand, so NaN counts as 0 here.
  const double d = geom::max_num(caliber, 0.0);
  const double m = geom::max_num(round_mass, 0.0);
  const double s = std::sqrt(std::sqrt(d * m / 16000.0));
  double base;
  if (s < 0.02) {
    base = 0.1;
  } else if (s < 0.05) {
    base = (s - 0.02) * 100.0 + 0.3;
  } else {
    base = 65.0 * s + 1.0;
  }
  const double q = m / 100.0;
  // A heavy round slows the loader only logarithmically: past 100 kg it is
  // handled with tackle rather than lifted.
  const double weight = m <= 100.0 ? q * q + 1.0 : 0.25 * maths::log(q) + 2.0;
  return base * weight;
}

}  // namespace mount

TAVROSEL_JSON_DEFINE(Feed);
TAVROSEL_JSON_DEFINE(Gun);

}  // namespace sim
