#pragma once
// The Fields tab's column: every number and choice of the selected part of
// the round as a grid of labels and controls, above them the batch the part
// is thrown in when it is a sub-munition. The controls write straight into
// the round; the rules that keep a shell whole when a choice changes are the
// plain functions here.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "client/rounds/ammo.hpp"
#include "client/rounds/ammo_career.hpp"
#include "client/platform/fonts.hpp"

namespace client::ammo {

struct AmmoUi;

// A ball is solid, unfused and one calibre long; every nose clamps the
// body length to its range (pointed and capped 2..5, blunt 1..5).
void set_nose(sim::ShellDesign& shell, sim::Nose nose);
// The fuse at menu position 0..4 (none, impact, delayed, timed, proximity)
// with its defaults; a timed fuse on the fired round (depth 0) is set by the
// gunner, on a sub-munition it is a fixed 10 ms.
void set_fuse(sim::ShellDesign& shell, std::size_t position, std::size_t depth);
// The body menu's (or with `fuse` the fuse menu's) entries for the round as
// the career sees them: each label, with "(research {}, {} RP)" when a lock
// names the research that lifts it, and the career's note for its hover
// text, empty when the career allows that choice.
std::vector<std::pair<std::string, std::string>> career_marks(const CareerLink& career, const sim::ShellDesign& round,
                                                              bool fuse);
// The gun's chamber in calibres: breech over calibre less 1.5, never below 0.
double chamber_calibres(const sim::Gun& gun);

// The column for the node at `ui.path` of the round, judged against the gun.
void fields(AmmoUi& ui, sim::ShellDesign& round, const NamedGun& gun, const fonts::Faces& faces);

}  // namespace client::ammo
