// promser and promcard in a real terminal under tmux: the keys from the start to the function
// menu.
#pragma once

#include <gtest/gtest.h>

#include "tests/harness/tmux_session.h"

namespace testsupport {

// Past the title to SELECT FUNCTION for the 4630.
inline void PromserTo4630Functions(harness::TmuxSession& t) {
  ASSERT_TRUE(t.ok()) << t.error();
  ASSERT_TRUE(t.waitFor("Press  <RETURN> to Continue")) << t.capture();
  t.sendKeys({"Enter"});
  ASSERT_TRUE(t.waitFor("SELECT TCVR TYPE")) << t.capture();
  t.sendKeys({"Right", "Enter"});  // 4630
  ASSERT_TRUE(t.waitFor("SELECT FUNCTION")) << t.capture();
}

// Past the title to SELECT FUNCTION for the 4633 (promcard's card self-test may take a while).
inline void To4633Functions(harness::TmuxSession& t) {
  ASSERT_TRUE(t.ok()) << t.error();
  ASSERT_TRUE(t.waitFor("Press  <RETURN> to Continue", 30000)) << t.capture();
  t.sendKeys({"Enter"});
  ASSERT_TRUE(t.waitFor("SELECT TCVR TYPE")) << t.capture();
  t.sendKeys({"Down", "Enter"});  // 4633
  ASSERT_TRUE(t.waitFor("SELECT FUNCTION")) << t.capture();
}

}  // namespace testsupport
