// Saver_Frames: frames of the real program's deterministic mode (seed 7,
// virtual clock, offscreen), as the gl tests that compare whole frames take
// them. Included after <gtest/gtest.h>.
#pragma once

#include "E2e_Support.h"

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Runs the program with folders of its own under `root`, whose install
// folder and key store root/keys.ini the caller has made; on `display` (an
// empty value: no display at all), offscreen at width x height, pressing
// `presses` ("frame:key,...", none when empty) and saving `frames`. Returns
// the saved frames as RGB888 pictures; a run that does not end, ends with an
// error, or misses a frame is a test failure named by `run`, and its frames
// are missing from the result.
inline std::map<int, QImage> Run_Deterministic_Saver(const std::string& run, const std::filesystem::path& root,
                                                     const std::string& display, int width, int height,
                                                     const std::string& presses, const std::vector<int>& frames) {
  std::string list;
  for (int n : frames) list += (list.empty() ? "" : ",") + std::to_string(n);
  const int last = frames.empty() ? 1 : *std::max_element(frames.begin(), frames.end());
  const std::filesystem::path saved = root / "frames";
  std::vector<std::string> args = {"--seed", "7", "--frames", std::to_string(last), "--offscreen", "--size",
                                   std::to_string(width) + "x" + std::to_string(height), "--save-frames", list,
                                   "--save-dir", saved.string(), "/s"};
  if (!presses.empty()) args.insert(args.begin(), {"--press", presses});
  // An empty value removes the variable from the child's environment.
  Child_Process saver(Tree_Folder() + "/glowsaver", args,
                      {{"DISPLAY", display},
                       {"QT_QPA_PLATFORM", ""},
                       {"WAYLAND_DISPLAY", ""},
                       {"LIBGL_ALWAYS_SOFTWARE", "1"},
                       {"GLOWSAVER_KEY_STORE", (root / "keys.ini").string()},
                       {"XDG_CONFIG_HOME", (root / "config").string()},
                       {"XDG_DATA_HOME", (root / "data").string()},
                       {"XDG_CACHE_HOME", (root / "cache").string()},
                       {"XSCREENSAVER_WINDOW", ""}});
  std::map<int, QImage> images;
  if (!saver.Wait_Exit(120000)) {
    ADD_FAILURE() << "the " << run << " run did not end";
    return images;
  }
  EXPECT_EQ(saver.Exit_Code(), 0) << saver.Stderr();
  for (int n : frames) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", n);
    QImage image((saved / name).string().c_str());
    if (image.isNull())
      ADD_FAILURE() << run << ": frame " << n << " was not saved\n" << saver.Stderr();
    else
      images[n] = image.convertToFormat(QImage::Format_RGB888);
  }
  return images;
}
