#!/usr/bin/env python3
"""Writes src/sim/core/alphanumeric_table.cpp: the ranges of code points that are
alphanumeric in Unicode's sense (the Alphabetic property, or a Number
category), from the Unicode Character Database that Debian's unicode-data
package installs in /usr/share/unicode."""
import os
import sys

ucd = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode"
here = os.path.dirname(os.path.abspath(__file__))
out_path = os.path.join(here, "..", "src", "sim", "core", "alphanumeric_table.cpp")


def ranges_of(path, keep):
    points = set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            fields = [x.strip() for x in line.split(";")]
            if not keep(fields):
                continue
            span = fields[0].split("..")
            lo = int(span[0], 16)
            hi = int(span[-1], 16)
            points.update(range(lo, hi + 1))
    return points


alphabetic = ranges_of(os.path.join(ucd, "DerivedCoreProperties.txt"), lambda f: f[1] == "Alphabetic")
numbers = ranges_of(os.path.join(ucd, "extracted", "DerivedGeneralCategory.txt"), lambda f: f[1] in ("Nd", "Nl", "No"))
points = sorted(alphabetic | numbers)

ranges = []
for p in points:
    if ranges and ranges[-1][1] + 1 == p:
        ranges[-1][1] = p
    else:
        ranges.append([p, p])

with open(os.path.join(ucd, "ReadMe.txt"), encoding="utf-8") as f:
    version = next((l.split("Version")[1].split()[0] for l in f if "Version" in l), "?")

with open(out_path, "w", encoding="utf-8") as out:
    out.write("// Written by scripts/unicode_alnum.py from the Unicode Character Database\n")
    out.write(f"// {version}: do not edit.\n")
    out.write('#include <algorithm>\n#include <array>\n\n#include "sim/core/utf8.hpp"\n\n')
    out.write("namespace sim::utf8 {\n\nnamespace {\n\n")
    out.write("struct Range {\n  char32_t first, last;\n};\n\n")
    out.write(f"constexpr std::array<Range, {len(ranges)}> alphanumeric_ranges{{{{\n")
    for lo, hi in ranges:
        out.write(f"    {{0x{lo:X}, 0x{hi:X}}},\n")
    out.write("}};\n\n}  // namespace\n\n")
    out.write("bool is_alphanumeric(char32_t c) {\n")
    out.write("  if (c < 0x80) return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');\n")
    out.write("  const auto* r = std::upper_bound(alphanumeric_ranges.begin(), alphanumeric_ranges.end(), c,\n")
    out.write("                                   [](char32_t v, const Range& x) { return v < x.first; });\n")
    out.write("  return r != alphanumeric_ranges.begin() && c <= (r - 1)->last;\n}\n\n")
    out.write("}  // namespace sim::utf8\n")
print(f"{len(ranges)} ranges")
