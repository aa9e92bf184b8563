#include "tests/app_editor/editor_fixture.h"

namespace edtest {
namespace {

TEST_F(EditorTest, StartsWithAnEmptyGrid) {
  start();
  load({{3, 2000, 0}, {7, 12345, 67, 250, 0, "E", "S", "Harbour"}});
  for (int y = 0; y < 16; ++y) std::cout << scr::screen().rowText(y) << "\n";
  expectGridMatchesList("start");
}

}  // namespace
}  // namespace edtest
