// km in a real terminal with directory and file names that are not plain ASCII: Options,
// Location of Files with a typed u umlaut makes the UTF-8 directory on the host and finds one
// that exists; files saved there get UTF-8 names, and a host name with a character the PC
// cannot show is listed with a stand-in and still loads. A directory name with a wildcard is
// refused and nothing is made.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/harness/km_scratch_dir.h"
#include "tests/harness/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using harness::TmuxSession;

// km in its own scratch directory, whose path is short enough for the Location line (39
// characters), with what the file manager needs on top.
class KmInShortDir : public harness::KmInScratchDir {
 public:
  KmInShortDir() : KmInScratchDir("kmn") {}

  // Options, Location of Files: the line emptied, the directory typed, Enter.
  void typeLocation(const std::string& directory) {
    ASSERT_TRUE(t().sendKeys({"M-o"}));
    ASSERT_TRUE(t().waitFor("Location of Files")) << t().capture();
    ASSERT_TRUE(t().sendKeys({"l"}));
    ASSERT_TRUE(t().waitFor("Enter the top level directory for your files:")) << t().capture();
    ASSERT_TRUE(t().sendKeys({"C-y"}));
    ASSERT_TRUE(t().sendText(directory));
    ASSERT_TRUE(t().waitFor(directory)) << t().capture();
    ASSERT_TRUE(t().sendKeys({"Enter"}));
  }
  // Names in a host directory but for the configuration file, which km writes when it is idle.
  static std::set<std::string> names(const fs::path& d) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(d)) out.insert(e.path().filename().string());
    out.erase("CONFIG.KVM");
    return out;
  }
};

TEST(NamesUnderTmux, TypedUmlautsMakeAndFindUtf8NamesAndAWildcardMakesNothing) {
  TMUX_SKIP_IF_MISSING();
  KmInShortDir km;
  TmuxSession& t = km.t();
  ASSERT_NO_FATAL_FAILURE(km.waitForTheGrid());
  const std::string base = km.dir().string();
  fs::create_directories(km.dir() / "x-\xC3\xBC");  // exists already, in UTF-8

  // A new directory with a u umlaut, typed at the keyboard.
  ASSERT_NO_FATAL_FAILURE(km.typeLocation(base + "/dir \xC3\xBC"));
  ASSERT_TRUE(t.waitFor("dir \xC3\xBC does not exist.")) << t.capture();
  ASSERT_TRUE(t.sendKeys({"Enter"}));
  ASSERT_TRUE(t.waitFor("Directory created successfully.")) << t.capture();
  ASSERT_TRUE(t.sendKeys({"Enter"}));
  ASSERT_TRUE(t.waitForGone("Directory created successfully.")) << t.capture();
  const fs::path made = km.dir() / "dir \xC3\xBC";
  EXPECT_TRUE(fs::is_directory(made));
  EXPECT_EQ(km.names(km.dir()), (std::set<std::string>{"KM", "km", "dir \xC3\xBC", "x-\xC3\xBC"}));

  // Save As with a typed u umlaut: the file lands in the new directory under its UTF-8 name.
  ASSERT_TRUE(t.sendKeys({"M-a"}));
  ASSERT_TRUE(t.waitFor("Enter the desired name and comment below:")) << t.capture();
  ASSERT_TRUE(t.sendKeys({"BTab"}));
  ASSERT_TRUE(t.sendText("B\xC3\xBCro"));
  ASSERT_TRUE(t.waitFor("B\xC3\xBCro")) << t.capture();
  ASSERT_TRUE(t.sendKeys({"Enter"}));
  ASSERT_TRUE(t.waitFor("B\xC3\xBCro.kvm saved successfully.")) << t.capture();
  ASSERT_TRUE(t.sendKeys({"Enter"}));
  ASSERT_TRUE(t.waitForGone("saved successfully.")) << t.capture();
  ASSERT_TRUE(fs::exists(made / "B\xC3\xBCro.kvm")) << t.capture();
  EXPECT_TRUE(fs::exists(made / "COMMENTS.KV"));

  // A host name with the euro sign, which the PC cannot show: listed with the stand-in and
  // loaded all the same.
  fs::copy_file(made / "B\xC3\xBCro.kvm", made / "\xE2\x82\xAC.kvm");
  ASSERT_TRUE(t.sendKeys({"M-l"}));
  ASSERT_TRUE(t.waitFor("Load a Channel Data File")) << t.capture();
  ASSERT_TRUE(t.waitFor("B\xC3\xBCRO.KVM")) << t.capture();
  ASSERT_TRUE(t.waitFor(" \xE2\x96\xA0.KVM")) << t.capture();
  ASSERT_TRUE(t.sendKeys({"Down"}));
  ASSERT_TRUE(t.sendKeys({"Enter"}));
  ASSERT_TRUE(t.waitForGone("Load a Channel Data File")) << t.capture();
  EXPECT_TRUE(t.waitFor("File:\xE2\x96\xA0")) << t.capture();

  // The directory that exists under its UTF-8 name is taken without the question, and the
  // dialog shows it next time as DOS does.
  ASSERT_NO_FATAL_FAILURE(km.typeLocation(base + "/x-\xC3\xBC"));
  ASSERT_TRUE(t.waitForGone("Enter the top level directory for your files:")) << t.capture();
  EXPECT_EQ(t.capture().find("does not exist"), std::string::npos);
  ASSERT_TRUE(t.sendKeys({"M-o"}));
  ASSERT_TRUE(t.waitFor("Location of Files")) << t.capture();
  ASSERT_TRUE(t.sendKeys({"l"}));
  EXPECT_TRUE(t.waitFor("X-\xC3\xBC")) << t.capture();
  ASSERT_TRUE(t.sendKeys({"Escape"}));
  ASSERT_TRUE(t.waitForGone("Enter the top level directory for your files:")) << t.capture();

  // A wildcard in a directory name: refused, and nothing is made, TMP on the way included.
  ASSERT_NO_FATAL_FAILURE(km.typeLocation(base + "/TMP/KC*D"));
  ASSERT_TRUE(t.waitFor("KC*D does not exist.")) << t.capture();
  ASSERT_TRUE(t.sendKeys({"Enter"}));
  // "Directory ... could not be created. Path not found.", wrapped in the box.
  ASSERT_TRUE(t.waitFor("KC*D could not")) << t.capture();
  EXPECT_TRUE(t.waitFor("not found.")) << t.capture();
  ASSERT_TRUE(t.sendKeys({"Enter"}));
  ASSERT_TRUE(t.waitForGone("KC*D could not")) << t.capture();
  EXPECT_EQ(km.names(km.dir()), (std::set<std::string>{"KM", "km", "dir \xC3\xBC", "x-\xC3\xBC"}));
  // The data directory is still the one found before.
  ASSERT_TRUE(t.sendKeys({"M-o"}));
  ASSERT_TRUE(t.waitFor("Location of Files")) << t.capture();
  ASSERT_TRUE(t.sendKeys({"l"}));
  EXPECT_TRUE(t.waitFor("X-\xC3\xBC")) << t.capture();
  ASSERT_TRUE(t.sendKeys({"Escape"}));

  ASSERT_TRUE(t.sendKeys({"M-q"}));
  ASSERT_TRUE(t.waitFor("Are you sure you want to leave KV?")) << t.capture();
  ASSERT_TRUE(t.sendKeys({"Enter"}));
  EXPECT_TRUE(t.waitForExit(15000)) << t.capture();
}

}  // namespace
