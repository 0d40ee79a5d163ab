#pragma once
// The Replays screen's colours, shared by its list and its playback face.

#include <cstdint>

#include <imgui.h>

namespace client::replay_ui::colours {

inline const ImVec4 red{255 / 255.f, 110 / 255.f, 100 / 255.f, 1.f};
inline const ImVec4 green{110 / 255.f, 220 / 255.f, 130 / 255.f, 1.f};
inline const ImVec4 grey{150 / 255.f, 156 / 255.f, 166 / 255.f, 1.f};
inline const ImVec4 amber{255 / 255.f, 200 / 255.f, 80 / 255.f, 1.f};
inline const ImVec4 white{230 / 255.f, 233 / 255.f, 238 / 255.f, 1.f};
inline const ImVec4 yellow{255 / 255.f, 235 / 255.f, 150 / 255.f, 1.f};
inline const ImVec4 blue{110 / 255.f, 180 / 255.f, 245 / 255.f, 1.f};
inline const ImVec4 orange{245 / 255.f, 140 / 255.f, 105 / 255.f, 1.f};

// A team's colour wherever a playback names it (the vehicle list, the scores
// table), as the map draws its vehicles: the side the view shows as friends
// (`client::own_side`) in blue, the others orange, or near-white in a
// free-for-all, where the others are no one side.
inline const ImVec4& of_team(std::uint8_t team, std::uint8_t own_side, bool free_for_all) {
  if (team == own_side) return blue;
  return free_for_all ? white : orange;
}

}  // namespace client::replay_ui::colours
