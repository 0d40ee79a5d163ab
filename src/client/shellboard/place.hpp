#pragma once
// Laying one frame of the drawing board out: `place` collects the callouts
// the drawn shell needs with their handles, lines and anchor points, puts
// each box into a row above or below the round without overlapping the
// others, and adds the batch roses, the scale bar and the bounds; `fit`
// finds the screen mapping at which the round, its rows and its roses fit
// the canvas, in at most ten passes of three layouts.

#include <cstddef>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "client/shellboard/drag.hpp"
#include "client/shellboard/screen.hpp"
#include "sim/core/function_ref.hpp"

namespace client::shellboard {

// The box a callout text takes: the laid-out text's size plus 10 and 4 points.
using Measure = sim::FunctionRef<Point(std::string_view)>;

// The drawing's extent in metres: along the axis and the clearance radius.
struct Extent {
  double x_min = 0.0, x_max = 0.0;
  double radius = 0.0;  // R: the largest of what must clear the axis
};
// `with_parent` false leaves the carrier's room out of the radius.
Extent extent_of(const Drawing& drawing, bool with_parent = true);

// How the batch roses stand, worked out before the callout rows.
struct RosePlan {
  std::vector<float> radii;   // per batch
  float large = 0;            // the selected batch's radius
  bool column = false;        // at the right of the area, else in a row under the round
  bool one_in_column = false;  // the column holds the selected batch's rose only
  bool all_texts = false;     // every batch shows its texts
  float column_width = 0;     // 0 in the row
  float band = 0;             // the row's band under the round; 0 in the column
};
// `rows`: the callout rows above and below of the previous layout. The
// column is as wide as the roses and the selected batch's texts (measured)
// need, at most 236 points past the large rose's diameter.
RosePlan plan_roses(const Drawing& drawing, const sim::ShellDesign& root, const Setting& setting, const Rect& area,
                    unsigned rows, float rose_limit, Measure measure);

struct Placed {
  Screen screen;
  unsigned rows_above = 0, rows_below = 0;
};
Placed place(const Drawing& drawing, const sim::ShellDesign& root, const Setting& setting, const Rect& area, View view,
             Measure measure, float rose_limit, bool editable_only, unsigned rows_above, unsigned rows_below);

struct Fitted {
  Screen screen;
  bool fits = false;
  unsigned passes = 0;   // passes made (0 with a held mapping)
  unsigned layouts = 0;  // calls of `place`
};
// With a held mapping (a drag in progress) the picture is never rescaled.
Fitted fit(const Drawing& drawing, const sim::ShellDesign& root, const Setting& setting, const Rect& area,
           std::optional<View> held, Measure measure, bool editable_only);

// "{} m" or "{} mm" of the step 80 points stand for, and " · drawn {}× life
// size" when the drawing is at least one and a half times life size.
std::string scale_text(float scale, double& step);

}  // namespace client::shellboard
