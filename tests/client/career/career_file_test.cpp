// Career files: one per career in the careers folder, saved whole, back to
// the file they came from, and never outside the folder.
#include "client/career/career_file.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
namespace cf = client::career_file;

namespace {

// A scratch tree for one test, removed with all it holds when the test ends. The process id keeps
// test programs running at once apart. The careers folder lies two levels below root, so a name
// such as "../../x" would land in root itself, where files_under finds it. Only root is created
// here; tests that put files in careers make that folder first.
struct Folder {
  fs::path root = fs::temp_directory_path() / ("tavrosel-career-test-" + std::to_string(::getpid()));
  fs::path careers = root / "game" / cf::folder_name;
  Folder() { fs::create_directories(root); }
  ~Folder() { fs::remove_all(root); }
};

void put(const fs::path& p, std::string_view text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// Paths are relative to root and sorted, because a directory is walked in no particular order.
std::vector<fs::path> files_under(const fs::path& root) {
  std::vector<fs::path> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out.push_back(fs::relative(e.path(), root));
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(CareerFile, CreatedSavedAndReadBack) {
  Folder f;
  sim::Career c = sim::Career::make("Ace").value();
  // The careers folder does not exist yet; create makes it along with the file.
  auto held = cf::create(f.careers, c);
  ASSERT_TRUE(held) << held.error();
  EXPECT_EQ(held->path, f.careers / "Ace.json");
  held->career.points = 40;
  ASSERT_TRUE(cf::save(*held));
  auto read = cf::load(f.careers / "Ace.json");
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->career.points, 40u);
  EXPECT_FALSE(read->unsaveable.has_value());
  EXPECT_EQ(files_under(f.root), std::vector<fs::path>{fs::path("game/careers/Ace.json")});  // no temporary left
  // A second career of the same name would write over the first.
  auto twin = cf::create(f.careers, c);
  // Refused by the name alone, though the points in the file differ by now.
  ASSERT_FALSE(twin);
  EXPECT_EQ(twin.error(), "a career named Ace exists already");
}

TEST(CareerFile, NamesThatCannotBeFileNamesAreRefused) {
  Folder f;
  for (const char* name : {"../../x", "", " Ace", "a/b", ".."}) {
    auto path = cf::path_for(f.careers, name);
    EXPECT_FALSE(path) << name;
  }
  // Letters outside ASCII are allowed and kept as they are.
  EXPECT_EQ(*cf::path_for(f.careers, "Zoë"), f.careers / "Zoë.json");
}

TEST(CareerFile, AnEditedNameReadsButIsNotSavedAnywhere) {
  Folder f;
  fs::create_directories(f.careers);
  for (const char* name : {"../../x", "", "a\\b"}) {
    const fs::path file = f.careers / "edited.json";
    // JSON needs the backslash doubled: the file holds a\\b, which reads back as a\b.
    const std::string text = std::string(R"({"name": ")") + (std::string(name) == "a\\b" ? "a\\\\b" : name) +
                             R"(", "points": 5})";
    put(file, text);
    auto held = cf::load(file);
    ASSERT_TRUE(held) << held.error();
    EXPECT_EQ(held->career.points, 5u);
    // Loading succeeds and keeps the points; the bad name only marks the career as one that save
    // must refuse.
    ASSERT_TRUE(held->unsaveable.has_value()) << name;
    EXPECT_EQ(held->unsaveable->rfind("edited.json cannot be saved: ", 0), 0u) << *held->unsaveable;
    auto saved = cf::save(*held);
    EXPECT_FALSE(saved) << name;
  }
  // Looks through the whole tree, so a file written outside careers by "../../x" would show up
  // too.
  EXPECT_EQ(files_under(f.root), std::vector<fs::path>{fs::path("game/careers/edited.json")});
}

TEST(CareerFile, SavedBackToTheFileItCameFrom) {
  Folder f;
  fs::create_directories(f.careers);
  const fs::path file = f.careers / "renamed by hand.json";
  put(file, R"({"name": "Ace", "points": 1})");
  auto held = cf::load(file);
  ASSERT_TRUE(held) << held.error();
  held->career.points = 2;
  ASSERT_TRUE(cf::save(*held));
  EXPECT_EQ(cf::load(file)->career.points, 2u);
  // Saving goes by the path the career was loaded from, not by its name, so no second file
  // appears.
  EXPECT_FALSE(fs::exists(f.careers / "Ace.json"));
}

TEST(CareerFile, ListedInFileOrderWithTheUnreadable) {
  Folder f;
  fs::create_directories(f.careers);
  put(f.careers / "b.json", R"({"name": "b"})");
  put(f.careers / "a.json", R"({"name": "a"})");
  put(f.careers / "c.json", R"({"version": 2})");
  put(f.careers / "notes.txt", "not a career");
  const auto listed = cf::list(f.careers);
  // Written as b, a, c but listed by file name. The text file is left out, while the unreadable
  // c.json keeps its place with an error.
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].first.filename(), "a.json");
  EXPECT_TRUE(listed[1].second);
  ASSERT_FALSE(listed[2].second);
  EXPECT_EQ(listed[2].second.error(),
            "this career was saved by a newer version of the game (career format 2; this game reads up to 1)");
  // A missing folder gives an empty list, not a failure.
  EXPECT_TRUE(cf::list(f.root / "missing").empty());
  // A file far larger than any career is refused before it is read.
  put(f.careers / "d.json", R"({"name": "d"})");
  // 4 << 20 is 4194304 bytes, so the file ends up a single byte over the limit.
  fs::resize_file(f.careers / "d.json", (std::size_t{4} << 20) + 1);
  const auto big = cf::load(f.careers / "d.json");
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error(), "cannot read " + (f.careers / "d.json").string() + ": it is larger than 4 MiB");
}
