// Ten minutes of the full-screen show with every option on (the settings a
// fresh install starts with: intro, preset chain, special effects, random
// skins and styles, alien objects, clock), drawn by the deterministic mode
// under an Xvfb of the test's own: 12,000 frames of 50 ms of virtual time,
// so the blob shows, particle bursts, UFO flights and skin changes of ten
// minutes all happen, in well under a minute of real time. The resident
// size after minute 2 and after minute 10 must stay within 5 %: nothing the
// show does in a loop keeps growing.
#include "E2e_Support.h"

#include <gtest/gtest.h>

// After GoogleTest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>

#include "Glowsaver_Fixture.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace glowsaver_e2e;

constexpr int Frame_Ms = 50;
constexpr int Minute_Frames = 60000 / Frame_Ms;

// VmRSS of process `pid` in kB; 0 when it cannot be read.
long Resident_Kb(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

class Long_Run : public Glowsaver {
protected:
    Long_Run() : Glowsaver(640, 480) {}
};

TEST_F(Long_Run, Ten_Minutes_With_Every_Option_On_Keep_The_Resident_Size_Flat) {
    const fs::path frames = fs::path(Home.Path()) / "frames";
    // A frame is saved after minute 2 and after minute 10; the size is read
    // as soon as its file appears, while the run goes on for half a minute more.
    const int minute_2 = 2 * Minute_Frames, minute_10 = 10 * Minute_Frames;
    auto saver = Start({"--seed", "7", "--frame-ms", std::to_string(Frame_Ms), "--frames",
                        std::to_string(minute_10 + Minute_Frames / 2), "--offscreen", "--size", "320x240",
                        "--save-frames", std::to_string(minute_2) + "," + std::to_string(minute_10), "--save-dir",
                        frames.string(), "/s"});
    auto size_at = [&](int frame) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06d.png", frame);
        const fs::path file = frames / name;
        long kb = 0;
        Wait_Until([&] { return fs::exists(file) || !saver->Running(); }, 240000);
        if (fs::exists(file)) kb = Resident_Kb(saver->Pid());
        return kb;
    };
    const long at_2 = size_at(minute_2);
    ASSERT_GT(at_2, 0) << "no frame after minute 2\n" << Output(*saver);
    const long at_10 = size_at(minute_10);
    ASSERT_GT(at_10, 0) << "no frame after minute 10\n" << Output(*saver);
    EXPECT_LE(std::abs(at_10 - at_2), at_2 / 20) << "resident " << at_2 << " kB after minute 2, " << at_10
                                                 << " kB after minute 10";
    ASSERT_TRUE(saver->Wait_Exit(120000)) << Output(*saver);
    EXPECT_EQ(saver->Exit_Code(), 0) << Output(*saver);
    std::printf("resident size: %ld kB after minute 2, %ld kB after minute 10\n", at_2, at_10);
}

}  // namespace
