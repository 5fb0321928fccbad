// Sound_Bench: the sound engine's cost per stereo frame, stage by stage and
// for the whole chain of one channel, next to an anchor measured in the same
// run: the plain copy of the samples (memcpy of the block).
//
// The stages: the module decode (libopenmpt rendering the theme song of the
// install tree, or a module the bench writes itself), the engine's own ring
// read and sum into the mix, the three equalizer bands (all in use), the
// reverb (tail at 0 dB), the music's three sample effects (rotate, echo,
// flanger) as the engine calls them, and the output's peak limiter. A stage is
// a row of the Stages table: add one there and it is timed alone and joins
// the whole chain.
//
// Every stage works in place on blocks of 1024 frames (the device's block)
// of the decoded music; each figure is the best of several runs. Prints
// figures; asserts nothing.
//
// Usage: sound_bench [seconds of music per run]   (GLOWSAVER_TREE names the install tree)
#include "glowsaver/sound/Sound_DspEffects.h"
#include "platform/Sound_Engine.h"
#include "platform/Sound_Filters.h"
#include "tests/unit/Sound_Test_Files.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#ifndef GLOWSAVER_TREE_DEFAULT
#define GLOWSAVER_TREE_DEFAULT "build/tree"
#endif

namespace {

constexpr size_t Block_Frames = 1024;
constexpr int Runs = 5;

// A stage: works in place on `frames` interleaved stereo frames.
struct Stage {
  const char* Name;
  std::function<void(float* block, size_t frames)> Run;
};

long long Now_Ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string Read_File(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Module_Deleter {
  void operator()(openmpt_module* module) const { openmpt_module_destroy(module); }
};
using Module_Ptr = std::unique_ptr<openmpt_module, Module_Deleter>;

Module_Ptr Open_Module(const std::string& bytes) {
  Module_Ptr module(openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr,
                                                       openmpt_error_func_ignore, nullptr, nullptr, nullptr, nullptr));
  if (module) openmpt_module_set_repeat_count(module.get(), -1);
  return module;
}

// Nanoseconds per frame of `run` over the music, block by block (best of Runs).
// `music` is copied into the block before each call, outside the timing.
double Ns_Per_Frame(const std::vector<float>& music, const std::function<void(float*, size_t)>& run) {
  const size_t frames = music.size() / 2;
  std::vector<float> block(2 * Block_Frames);
  double best = 1e30;
  for (int r = 0; r < Runs; ++r) {
    long long total = 0;
    for (size_t at = 0; at + Block_Frames <= frames; at += Block_Frames) {
      std::memcpy(block.data(), music.data() + 2 * at, sizeof(float) * 2 * Block_Frames);
      const long long start = Now_Ns();
      run(block.data(), Block_Frames);
      total += Now_Ns() - start;
    }
    best = std::min(best, static_cast<double>(total) / static_cast<double>(frames / Block_Frames * Block_Frames));
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 10.0;
  const char* tree_env = std::getenv("GLOWSAVER_TREE");
  const std::string tree = tree_env && *tree_env ? tree_env : GLOWSAVER_TREE_DEFAULT;

  // The music: the theme song when the tree has it, else our own module.
  std::string song_name = tree + "/Plugins/Song theme1.dmt";
  std::string bytes = Read_File(song_name);
  Module_Ptr module = bytes.empty() ? nullptr : Open_Module(bytes);
  if (!module) {
    song_name = "a generated four-channel module";
    bytes = Make_Test_Module(true);
    module = Open_Module(bytes);
  }
  if (!module) {
    std::fprintf(stderr, "sound_bench: no module to play\n");
    return 1;
  }
  const size_t frames = static_cast<size_t>(seconds * Sound_Frequency) / Block_Frames * Block_Frames;
  std::vector<float> music(2 * frames);
  for (size_t done = 0; done < frames;) {
    const size_t got = openmpt_module_read_interleaved_float_stereo(module.get(), Sound_Frequency, frames - done,
                                                                    music.data() + 2 * done);
    if (got == 0) break;
    done += got;
  }

  // The stages' state, as a channel holds it.
  Module_Ptr decoder = Open_Module(bytes);
  std::vector<float> ring(2 * 32768, 0.0f), mix(2 * Block_Frames, 0.0f);
  size_t ring_at = 0;
  Sound_Peaking_Filter bands[3];
  bands[0].Set(Sound_Peaking_Filter::Design({125.0f, 12.0f, 6.0f}, Sound_Frequency));
  bands[1].Set(Sound_Peaking_Filter::Design({1000.0f, 12.0f, -4.0f}, Sound_Frequency));
  bands[2].Set(Sound_Peaking_Filter::Design({8000.0f, 12.0f, 3.0f}, Sound_Frequency));
  auto reverb = std::make_unique<Sound_Reverb_Unit>();
  reverb->Set(Sound_Reverb_Unit::Design({0.0f, 0.0f, 1200.0f, 0.5f}, Sound_Frequency));
  Sound_Peak_Limiter limiter;
  Reset_Rotate(Rotate_DSP_State());
  Reset_Echo(Echo_DSP_State());
  Reset_Flanger(Flanger_DSP_State());
  const auto bytes_of = [](size_t n) { return static_cast<uint32_t>(n * 2 * sizeof(float)); };

  // Add a stage here: it is timed alone and joins the whole chain.
  const Stage stages[] = {
      {"module decode (libopenmpt)",
       [&](float* block, size_t n) {
         openmpt_module_read_interleaved_float_stereo(decoder.get(), Sound_Frequency, n, block);
       }},
      {"ring read and sum into the mix",
       [&](float* block, size_t n) {
         std::memcpy(block, ring.data() + 2 * ring_at, sizeof(float) * 2 * n);
         ring_at = (ring_at + n) % (32768 - Block_Frames);
         for (size_t i = 0; i < 2 * n; ++i) mix[i] += block[i];
       }},
      {"equalizer band 125 Hz +6 dB", [&](float* block, size_t n) { bands[0].Process(block, n); }},
      {"equalizer band 1000 Hz -4 dB", [&](float* block, size_t n) { bands[1].Process(block, n); }},
      {"equalizer band 8000 Hz +3 dB", [&](float* block, size_t n) { bands[2].Process(block, n); }},
      {"reverb (mix 0 dB, 1200 ms)", [&](float* block, size_t n) { reverb->Process(block, n); }},
      {"DSP rotate", [&](float* block, size_t n) { Rotate_DSP(0, 0, block, bytes_of(n), nullptr); }},
      {"DSP echo", [&](float* block, size_t n) { Echo_DSP(0, 0, block, bytes_of(n), nullptr); }},
      {"DSP flanger", [&](float* block, size_t n) { Flanger_DSP(0, 0, block, bytes_of(n), nullptr); }},
      {"peak limiter (the output's last stage)", [&](float* block, size_t n) { limiter.Process(block, n); }},
  };

  std::printf("sound_bench: %s, %.0f s of music per run, blocks of %zu frames, best of %d runs\n", song_name.c_str(),
              seconds, Block_Frames, Runs);
  const double anchor =
      Ns_Per_Frame(music, [&](float* block, size_t n) { std::memcpy(mix.data(), block, sizeof(float) * 2 * n); });
  std::printf("%-40s %10s %12s\n", "stage", "ns/frame", "x the copy");
  std::printf("%-40s %10.2f %12.1f\n", "anchor: plain copy of the block", anchor, 1.0);
  for (const Stage& stage : stages) {
    const double ns = Ns_Per_Frame(music, stage.Run);
    std::printf("%-40s %10.2f %12.1f\n", stage.Name, ns, ns / anchor);
  }
  const double whole = Ns_Per_Frame(music, [&](float* block, size_t n) {
    for (const Stage& stage : stages) stage.Run(block, n);
  });
  std::printf("%-40s %10.2f %12.1f\n", "whole chain", whole, whole / anchor);
  std::printf("whole chain: %.1f ns/frame (budget 230 ns/frame = 1%% of one core at 44100 Hz)\n", whole);
  return 0;
}
