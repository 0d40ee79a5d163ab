# Writes the stored map texts into one C++ source: run as
#   cmake -DOUT=<file.cpp> -DDIR=<data/maps> -DSTEMS=<a;b;...> -P EmbedMaps.cmake
# Each text becomes a byte array (no string-literal limits, no escaping to get
# wrong); the stems keep the order given.
set(body "// Generated from data/maps/ by cmake/EmbedMaps.cmake: do not edit.\n\n")
string(APPEND body "#include \"sim/maps/stored_maps.hpp\"\n\nnamespace sim::maps {\n\nnamespace {\n\n")
set(table "")
foreach(stem IN LISTS STEMS)
  file(READ "${DIR}/${stem}.json" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(REGEX REPLACE "(([^,]*,){24})" "\\1\n" bytes "${bytes}")
  string(APPEND body "constexpr char ${stem}_text[${size}] = {\n${bytes}};\n\n")
  string(APPEND table "    {\"${stem}\", {${stem}_text, ${size}}},\n")
endforeach()
string(APPEND body "constexpr StoredMap texts[] = {\n${table}};\n\n}  // namespace\n\n")
string(APPEND body "std::span<const StoredMap> stored_map_texts() { return texts; }\n\n}  // namespace sim::maps\n")
file(WRITE "${OUT}.tmp" "${body}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
