// The music of full-screen runs, heard through SDL's disk audio driver: the
// program writes the samples it plays (32-bit float stereo, 44100 Hz) to a
// file of the test's own, which the test reads back. A theme song plays at
// the level the volume slider gives (the output volume, 100 minus the
// position, is a linear gain); "Disable all music" opens no output at all;
// a custom song that does not exist leaves the output silent and the show
// goes on.
#include "E2e_Support.h"

#include <gtest/gtest.h>

// After GoogleTest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>

#include "Glowsaver_Fixture.h"

#include <signal.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace glowsaver_e2e;

constexpr size_t Frame_Bytes = 2 * sizeof(float);
// The stretch of the song the levels are measured on: from 0.5 s to 3.5 s
// after its first sound.
constexpr size_t First_Frame = 22050;
constexpr size_t Measured_Frames = 3 * 44100;
// Longest wait for that much sound, in milliseconds: the disk driver writes
// at the pace of a sound card once the show has loaded.
constexpr int Sound_Ms = 60000;

class Music_Runs : public Glowsaver {
protected:
    Music_Runs() : Glowsaver(Keys_Screen_Width, Keys_Screen_Height) {}

    fs::path Audio_File() const { return fs::path(Own_Home()) / "audio.raw"; }

    // Starts a full-screen run of the calm show with `music` added to its
    // settings, writing its sound to Audio_File().
    std::unique_ptr<Child_Process> Start_With_Music(const std::string& music) {
        Use_Own_Install_Folder();
        std::ofstream(fs::path(Install_Folder()) / "Config.navigator", std::ios::binary) << Still_Show_Settings << music;
        return Start({}, {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", Audio_File().string()}});
    }

    size_t Audio_Frames() const {
        std::error_code error;
        const auto size = fs::file_size(Audio_File(), error);
        return error ? 0 : size / Frame_Bytes;
    }

    // The samples written so far.
    std::vector<float> Audio_Samples() const {
        const std::string bytes = Read_File(Audio_File());
        std::vector<float> samples(bytes.size() / sizeof(float));
        if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
        return samples;
    }

    // Ends the run the orderly way.
    void End(Child_Process& saver) {
        saver.Signal(SIGTERM);
        ASSERT_TRUE(saver.Wait_Exit(Sigterm_Ms)) << Output(saver);
        EXPECT_EQ(saver.Exit_Code(), 0) << Output(saver);
    }

    // The RMS level (dB full scale) of the measured stretch of a run at
    // volume slider `position` playing theme song 2.
    double Level_At(int position) {
        Home_Override = (fs::path(Home.Path()) / ("volume-" + std::to_string(position))).string();
        fs::create_directories(Home_Override);
        auto saver = Start_With_Music("ComboBox_SelectMusic / ItemIndex=2\r\nTrackBar_Volume / Position=" +
                                      std::to_string(position) + "\r\n");
        // The device may play silence before the song has started (longer on
        // a busy machine): the stretch is measured from the song's first sound.
        auto song_start = [&] {
            const std::vector<float> samples = Audio_Samples();
            size_t i = 0;
            while (i < samples.size() && std::fabs(samples[i]) < 1e-4f) ++i;
            return i / 2;
        };
        EXPECT_TRUE(Wait_Until(
            [&] { return Audio_Frames() >= song_start() + First_Frame + Measured_Frames || !saver->Running(); },
            Sound_Ms))
            << Output(*saver);
        End(*saver);
        const std::vector<float> samples = Audio_Samples();
        const size_t first = song_start() + First_Frame;
        if (samples.size() < 2 * (first + Measured_Frames)) return -1000;
        double sum = 0;
        for (size_t i = 2 * first; i < 2 * (first + Measured_Frames); ++i) sum += double{samples[i]} * samples[i];
        return 10 * std::log10(sum / (2.0 * Measured_Frames) + 1e-30);
    }
};

TEST_F(Music_Runs, A_Theme_Song_Plays_At_The_Level_Of_The_Volume_Slider) {
    const double loud = Level_At(30);   // volume 70
    const double quiet = Level_At(80);  // volume 20
    std::printf("theme song 2 from 0.5 s to 3.5 s: %.2f dBFS at volume 70, %.2f dBFS at volume 20\n", loud, quiet);
    EXPECT_GT(loud, -40.0) << "the song is heard";
    EXPECT_LT(loud, 0.0);
    // 20 log10(70 / 20) = 10.88 dB.
    EXPECT_NEAR(loud - quiet, 10.88, 1.0) << "levels " << loud << " and " << quiet << " dB";
}

TEST_F(Music_Runs, Disable_All_Music_Opens_No_Output) {
    auto saver = Start_With_Music("CheckBox_NoMusic / Cheked or Not=1\r\nComboBox_SelectMusic / ItemIndex=1\r\n");
    ASSERT_TRUE(Wait_Fullscreen_Window(*saver)) << Output(*saver);
    ASSERT_TRUE(Wait_Run_Progress(*saver)) << Output(*saver);
    End(*saver);
    EXPECT_FALSE(fs::exists(Audio_File())) << Audio_Frames() << " frames written";
}

TEST_F(Music_Runs, A_Missing_Custom_Song_Plays_Nothing_And_The_Show_Goes_On) {
    auto saver = Start_With_Music("ComboBox_SelectMusic / ItemIndex=5\r\nMemo_of_Songs / Custom Song Path=" +
                                  (fs::path(Home.Path()) / "no such song.ogg").string() + "\r\n");
    auto window = Wait_Fullscreen_Window(*saver);
    ASSERT_TRUE(window) << Output(*saver);
    ASSERT_TRUE(Wait_Run_Progress(*saver)) << Output(*saver);
    // The tunnel: a picture of many colours, not a blank screen.
    EXPECT_TRUE(Wait_Until(
        [&] {
            const Rgb_Image shot = Capture_Window(X, *window);
            std::set<uint32_t> colours;
            for (size_t i = 0; i + 2 < shot.Rgb.size(); i += 3)
                colours.insert(uint32_t{shot.Rgb[i]} << 16 | uint32_t{shot.Rgb[i + 1]} << 8 | shot.Rgb[i + 2]);
            return colours.size() > 200;
        },
        Settle_Ms))
        << "the tunnel shows";
    End(*saver);
    EXPECT_GT(Audio_Frames(), 0u) << "the output was open";
    for (float sample : Audio_Samples()) ASSERT_EQ(sample, 0.0f) << "nothing plays";
}

}  // namespace
