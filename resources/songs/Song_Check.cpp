// glowsaver_songcheck: looks at the theme songs the way the player will meet
// them, for a developer without speakers.
//   glowsaver_songcheck TREE OUT_DIR
// Each "Song themeN.dmt" of TREE/Plugins is opened as the player opens it
// (libsndfile first, then libopenmpt), rendered at 44100 Hz stereo over one
// whole pass and 8 s on past the loop point, and written to OUT_DIR/themeN.wav
// (32-bit float) for sox (stat, stats, spectrogram). Printed per song: the
// loader, length, peak and RMS level, DC, the share of energy above 10 kHz,
// the levels of the first and last two seconds, and the sample step at the
// loop point beside the largest step around it.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <libopenmpt/libopenmpt.hpp>
#include <numbers>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

constexpr int Check_Rate = 44100;

struct Check_Render {
  std::string Loader;
  size_t Loop_Frames = 0;     // one pass
  std::vector<float> Frames;  // interleaved stereo: one pass and 8 s past the loop point
};

// Discards libopenmpt's log.
struct Check_Null_Buffer : std::streambuf {
  int overflow(int c) override { return c; }
};

bool Check_With_Sndfile(const std::string& path, Check_Render& out) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return false;
  out.Loader = "libsndfile";
  if (info.samplerate != Check_Rate || info.channels != 2) {
    std::printf("  unexpected format: %d Hz, %d channels\n", info.samplerate, info.channels);
  }
  std::vector<float> all(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
  sf_count_t got = sf_readf_float(f, all.data(), info.frames);
  sf_close(f);
  all.resize(static_cast<size_t>(got) * 2);
  out.Loop_Frames = static_cast<size_t>(got);
  out.Frames = all;
  // The player loops a stream by starting it again.
  out.Frames.insert(out.Frames.end(), all.begin(), all.begin() + std::min<size_t>(all.size(), 8 * Check_Rate * 2));
  return true;
}

bool Check_With_Openmpt(const std::string& path, Check_Render& out) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Check_Null_Buffer null_buffer;
  std::ostream null_log(&null_buffer);
  try {
    std::vector<float> block(2 * 4096);
    {
      openmpt::module once(bytes, null_log);
      once.set_repeat_count(0);
      size_t n;
      while ((n = once.read_interleaved_stereo(Check_Rate, 4096, block.data())) > 0) out.Loop_Frames += n;
    }
    openmpt::module looped(bytes, null_log);
    looped.set_repeat_count(1);
    out.Loader = "libopenmpt (" + looped.get_metadata("type") + ")";
    size_t want = out.Loop_Frames + 8 * Check_Rate;
    while (out.Frames.size() / 2 < want) {
      size_t n = looped.read_interleaved_stereo(Check_Rate, 4096, block.data());
      if (n == 0) break;
      out.Frames.insert(out.Frames.end(), block.begin(), block.begin() + static_cast<long>(2 * n));
    }
    out.Frames.resize(std::min(out.Frames.size(), 2 * want));
    return true;
  } catch (const openmpt::exception& e) {
    std::printf("  libopenmpt: %s\n", e.what());
    return false;
  }
}

double Check_Db(double v) { return 20.0 * std::log10(std::max(v, 1e-12)); }

void Check_Report(const Check_Render& r) {
  const size_t n = r.Loop_Frames;
  const std::vector<float>& x = r.Frames;
  double peak = 0, sum2 = 0, dc[2] = {0, 0};
  for (size_t i = 0; i < 2 * n; ++i) {
    peak = std::max(peak, static_cast<double>(std::abs(x[i])));
    sum2 += static_cast<double>(x[i]) * x[i];
    dc[i % 2] += x[i];
  }
  double rms = std::sqrt(sum2 / (2.0 * n));
  // Energy above 10 kHz: a 4th-order high-pass (two cookbook sections).
  double high2 = 0;
  for (int ch = 0; ch < 2; ++ch) {
    double b[3], a[3];
    double w = 2 * std::numbers::pi * 10000.0 / Check_Rate, cw = std::cos(w), alpha = std::sin(w) / (2 * 0.707);
    b[0] = (1 + cw) / 2, b[1] = -(1 + cw), b[2] = (1 + cw) / 2, a[0] = 1 + alpha, a[1] = -2 * cw, a[2] = 1 - alpha;
    double s[2][4] = {};
    for (size_t i = 0; i < n; ++i) {
      double v = x[2 * i + ch];
      for (auto& st : s) {
        double y = (b[0] * v + b[1] * st[0] + b[2] * st[1] - a[1] * st[2] - a[2] * st[3]) / a[0];
        st[1] = st[0], st[0] = v, st[3] = st[2], st[2] = y;
        v = y;
      }
      high2 += v * v;
    }
  }
  auto level = [&](size_t from, size_t to) {
    double s = 0;
    for (size_t i = 2 * from; i < 2 * to; ++i) s += static_cast<double>(x[i]) * x[i];
    return Check_Db(std::sqrt(s / (2.0 * (to - from))));
  };
  // Steps around the loop point (frames n-1 -> n), against the largest step
  // in the 50 ms either side of it.
  double join = 0, nearby = 0;
  const size_t around = Check_Rate / 20;
  for (int ch = 0; ch < 2; ++ch) {
    join = std::max(join, static_cast<double>(std::abs(x[2 * n + ch] - x[2 * (n - 1) + ch])));
    for (size_t i = n - around; i < n + around; ++i) {
      if (i == n) continue;
      nearby = std::max(nearby, static_cast<double>(std::abs(x[2 * i + ch] - x[2 * (i - 1) + ch])));
    }
  }
  std::printf("  loader %s\n  length %.2f s (%zu frames)\n", r.Loader.c_str(), static_cast<double>(n) / Check_Rate, n);
  std::printf("  peak %.2f dBFS  RMS %.2f dBFS  DC %.5f / %.5f\n", Check_Db(peak), Check_Db(rms), dc[0] / n, dc[1] / n);
  std::printf("  energy above 10 kHz %.1f dB under the whole\n",
              Check_Db(std::sqrt(sum2)) - Check_Db(std::sqrt(high2)));
  std::printf("  first 2 s %.2f dBFS, last 2 s %.2f dBFS\n", level(0, 2 * Check_Rate), level(n - 2 * Check_Rate, n));
  std::printf("  loop step %.5f, largest step within 50 ms %.5f\n", join, nearby);
  // Clicks anywhere: the largest step of the pass and where it is, beside
  // the step that only one frame in ten thousand exceeds.
  std::vector<float> steps(n - 1);
  size_t worst = 1;
  for (size_t i = 1; i < n; ++i) {
    float d = std::max(std::abs(x[2 * i] - x[2 * i - 2]), std::abs(x[2 * i + 1] - x[2 * i - 1]));
    steps[i - 1] = d;
    if (d > steps[worst - 1]) worst = i;
  }
  double largest = steps[worst - 1];
  std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() * 9999 / 10000), steps.end());
  std::printf("  largest step %.5f at %.3f s, 99.99th percentile step %.5f\n", largest,
              static_cast<double>(worst) / Check_Rate, steps[steps.size() * 9999 / 10000]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: glowsaver_songcheck <install tree> <output folder>\n");
    return 2;
  }
  int failures = 0;
  for (int t = 1; t <= 4; ++t) {
    std::string path = std::string(argv[1]) + "/Plugins/Song theme" + std::to_string(t) + ".dmt";
    std::printf("%s\n", path.c_str());
    Check_Render r;
    if (!Check_With_Sndfile(path, r) && !Check_With_Openmpt(path, r)) {
      std::printf("  no loader accepts it\n");
      ++failures;
      continue;
    }
    if (r.Loop_Frames < 4 * Check_Rate) {
      std::printf("  too short to check\n");
      ++failures;
      continue;
    }
    Check_Report(r);
    std::string wav = std::string(argv[2]) + "/theme" + std::to_string(t) + ".wav";
    SF_INFO info{};
    info.samplerate = Check_Rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(wav.c_str(), SFM_WRITE, &info);
    if (!f) {
      std::printf("  cannot write %s\n", wav.c_str());
      ++failures;
      continue;
    }
    sf_writef_float(f, r.Frames.data(), static_cast<sf_count_t>(r.Frames.size() / 2));
    sf_close(f);
  }
  return failures == 0 ? 0 : 1;
}
