// What every stand-in host shares, tested once for each: a host's services
// carry no context, so the newest host still alive serves the module,
// whatever order hosts go in.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace standin_hosts {

// `Served` is an editor of a number of lines and a host serving it, made by
// `Served(lines)`; `served.StartupInfo()` is that host's startup record and
// `Served::TotalLines(info)` the lines of the editor that a record's
// ECTL_GETINFO reaches.
template <class Served>
void ExpectTheNewestLivingHostServes() {
  Served oldest(1);
  const auto info = oldest.StartupInfo();
  auto middle = std::make_unique<Served>(2);
  auto newest = std::make_unique<Served>(3);
  EXPECT_EQ(Served::TotalLines(info), 3);
  middle.reset();  // before the newer one
  EXPECT_EQ(Served::TotalLines(info), 3);
  newest.reset();
  EXPECT_EQ(Served::TotalLines(info), 1);
  EXPECT_EQ(oldest.host.CallLog(), (std::vector<std::string>{"GETINFO"}));
}

}  // namespace standin_hosts
