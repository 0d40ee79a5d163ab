#pragma once
// The Markdown texts of the tank and munition reports, which the player
// copies or saves: every figure is explained in words next to it, so they
// read without the report window. Also the table of headline figures that
// opens every benchmark report. All only read their input and never fail.

#include <span>
#include <string>
#include <string_view>

namespace sim::benchmark {
struct Headline;
struct MunitionReport;
struct TankReport;
}  // namespace sim::benchmark

namespace sim::benchmark::text {

// The whole tank report.
std::string tank(const TankReport& report);
// The whole munition report (munition_text.cpp).
std::string munition(const MunitionReport& report);

// Appends the headline table, the reference column under its title.
void headlines_table(std::string& out, std::span<const Headline> headlines, std::string_view reference_title);

}  // namespace sim::benchmark::text
