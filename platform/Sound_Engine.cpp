// Sound_Engine: one audio device (SDL2) or the offline engine, channels
// decoded ahead on threads of their own, and the mix (see the header).
//
// Threads and what each touches:
// - the GUI thread calls every function of the header; it alone changes the
//   channel list and the handle tables, and takes the engine lock (SDL's
//   device lock, or a mutex of the offline engine) only to link or unlink a
//   channel, swap a channel's chain or copy a parameter block;
// - the mixing thread (SDL's callback, or Sound_Render on the caller's
//   thread) runs with the lock held; it reads each playing channel's ring
//   without a lock, runs its chain and sums; it allocates nothing;
// - each channel's decoder thread reads its file (libsndfile or libopenmpt),
//   resamples to 44100 Hz and writes the ring; it never takes the engine lock.
#include "platform/Sound_Engine.h"

#include "platform/Sound_Filters.h"

#include <SDL.h>
#include <dlfcn.h>
#include <libopenmpt/libopenmpt.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

constexpr size_t Ring_Frames = 32768;   // about 0.74 s decoded ahead
constexpr size_t Decode_Frames = 1024;  // frames the decoder writes at a time
constexpr size_t Mix_Frames = 1024;     // frames of one pass through the chains
// Frames decoded before a channel starts to play, and the longest wait for
// them (milliseconds).
constexpr uint64_t Prefill_Frames = 4 * Mix_Frames;
constexpr int Prefill_Wait_Ms = 500;
constexpr int Chain_Size = 16;             // entries of a channel's chain
constexpr int Device_Block_Frames = 1024;  // the device's block, about 23 ms
constexpr auto Decoder_Idle = std::chrono::milliseconds(5);
constexpr auto Render_Wait = std::chrono::seconds(5);
constexpr auto Output_Fade_Wait = std::chrono::milliseconds(200);  // longest wait for the output's fade-out
constexpr size_t Module_File_Limit = 256u << 20;                   // bytes of a module file read at most
constexpr int Effect_Priority = 1;                                 // the equalizer bands' and the reverb's

// ---- sources: a file's frames, stereo float at the file's own rate ----------------

class Source {
 public:
  virtual ~Source() = default;
  // Up to `frames` stereo frames into `out`; 0 at the end.
  virtual size_t Read(float* out, size_t frames) = 0;
  // Back to the first frame; false when the source cannot seek.
  virtual bool Rewind() = 0;
  int Rate = Sound_Frequency;
};

class Sndfile_Source final : public Source {
 public:
  static std::unique_ptr<Sndfile_Source> Open(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return nullptr;
    if (info.channels < 1 || info.channels > 1024 || info.samplerate < 1000 || info.samplerate > 768000) {
      sf_close(file);
      return nullptr;
    }
    auto source = std::unique_ptr<Sndfile_Source>(new Sndfile_Source(file, info.channels));
    source->Rate = info.samplerate;
    return source;
  }
  ~Sndfile_Source() override { sf_close(File); }

  size_t Read(float* out, size_t frames) override {
    size_t done = 0;
    while (done < frames) {
      const size_t want = std::min(frames - done, Decode_Frames);
      const sf_count_t got = sf_readf_float(File, Buffer.get(), static_cast<sf_count_t>(want));
      if (got <= 0) break;
      const float* in = Buffer.get();
      float* to = out + 2 * done;
      for (sf_count_t i = 0; i < got; ++i, in += Channels, to += 2) {
        to[0] = in[0];
        to[1] = Channels == 1 ? in[0] : in[1];
      }
      done += static_cast<size_t>(got);
      if (static_cast<size_t>(got) < want) break;
    }
    return done;
  }
  bool Rewind() override { return sf_seek(File, 0, SEEK_SET) == 0; }

 private:
  Sndfile_Source(SNDFILE* file, int channels)
      : File(file), Channels(channels), Buffer(std::make_unique<float[]>(Decode_Frames * channels)) {}
  SNDFILE* File;
  int Channels;
  std::unique_ptr<float[]> Buffer;  // one read's frames, all the file's channels
};

class Module_Source final : public Source {
 public:
  static std::unique_ptr<Module_Source> Open(const std::string& path, bool loop) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::vector<char> bytes;
    char block[65536];
    while (in.read(block, sizeof block) || in.gcount() > 0) {
      bytes.insert(bytes.end(), block, block + in.gcount());
      if (bytes.size() > Module_File_Limit) return nullptr;
    }
    if (in.bad() || bytes.empty()) return nullptr;
    int error = 0;
    openmpt_module* module =
        openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr,
                                           openmpt_error_func_ignore, nullptr, &error, nullptr, nullptr);
    if (!module) return nullptr;
    openmpt_module_set_repeat_count(module, loop ? -1 : 0);
    return std::unique_ptr<Module_Source>(new Module_Source(module));
  }
  ~Module_Source() override { openmpt_module_destroy(Module); }

  size_t Read(float* out, size_t frames) override {
    size_t done = 0;
    while (done < frames) {
      const size_t got =
          openmpt_module_read_interleaved_float_stereo(Module, Sound_Frequency, frames - done, out + 2 * done);
      if (got == 0) break;
      done += got;
    }
    return done;
  }
  bool Rewind() override { return openmpt_module_set_position_seconds(Module, 0.0) >= 0.0; }

 private:
  explicit Module_Source(openmpt_module* module) : Module(module) {}
  openmpt_module* Module;
};

// ---- the decoder's producer: looping and resampling ---------------------------------

// Gives the source's frames at 44100 Hz, looping seamlessly when asked: at
// the source's end it rewinds and goes on filling the same block. Fewer
// frames than asked only at the end of a source that does not loop.
class Producer {
 public:
  Producer(std::unique_ptr<Source> source, bool loop)
      : Src(std::move(source)), Loop(loop), Step(static_cast<double>(Src->Rate) / Sound_Frequency) {}

  size_t Read(float* out, size_t frames) {
    if (Src->Rate == Sound_Frequency) return Read_Looping(out, frames);
    return Resample(out, frames);
  }

 private:
  size_t Read_Looping(float* out, size_t frames) {
    size_t done = 0;
    while (done < frames && !Ended) {
      const size_t got = Src->Read(out + 2 * done, frames - done);
      done += got;
      if (got > 0) {
        Read_Since_Rewind = true;
        continue;
      }
      // The end: a source that gave nothing since its last rewind is empty.
      if (!Loop || !Read_Since_Rewind || !Src->Rewind()) Ended = true;
      Read_Since_Rewind = false;
    }
    return done;
  }

  bool Next_Input(float frame[2]) {
    if (In_Pos == In_Count) {
      In_Count = Read_Looping(In, Decode_Frames);
      In_Pos = 0;
      if (In_Count == 0) return false;
    }
    frame[0] = In[2 * In_Pos];
    frame[1] = In[2 * In_Pos + 1];
    ++In_Pos;
    return true;
  }

  // Linear interpolation between the two input frames around each output
  // frame's place; the place advances by source rate / 44100 per frame.
  size_t Resample(float* out, size_t frames) {
    if (!Primed) {
      Primed = true;
      Exhausted = !Next_Input(A) || !Next_Input(B);
    }
    size_t done = 0;
    while (done < frames && !Exhausted) {
      const float t = static_cast<float>(Frac);
      out[2 * done] = A[0] + (B[0] - A[0]) * t;
      out[2 * done + 1] = A[1] + (B[1] - A[1]) * t;
      ++done;
      Frac += Step;
      while (Frac >= 1.0) {
        Frac -= 1.0;
        A[0] = B[0];
        A[1] = B[1];
        if (!Next_Input(B)) {
          Exhausted = true;
          break;
        }
      }
    }
    return done;
  }

  std::unique_ptr<Source> Src;
  bool Loop;
  bool Ended = false;
  bool Read_Since_Rewind = false;
  // Resampling: the input frames A (at the place's whole part) and B (the
  // next), the place's fraction, the input read ahead.
  double Step;
  double Frac = 0.0;
  bool Primed = false;
  bool Exhausted = false;
  float A[2] = {}, B[2] = {};
  float In[2 * Decode_Frames] = {};
  size_t In_Count = 0, In_Pos = 0;
};

// ---- channels -------------------------------------------------------------------------

enum class Entry_Kind { Equalizer, Reverb, DSP };

struct Chain_Entry {
  Entry_Kind Kind = Entry_Kind::DSP;
  int Priority = 0;
  Sound_Handle Handle = 0;
  Sound_Peaking_Filter* Band = nullptr;   // Kind Equalizer
  Sound_Reverb_Unit* Reverb = nullptr;    // Kind Reverb
  Sound_DSP_Callback Callback = nullptr;  // Kind DSP
  void* User = nullptr;
};

struct Chain {
  Chain_Entry Entries[Chain_Size];
  int Count = 0;
};

struct Channel {
  Sound_Handle Handle = 0;
  Channel* Next = nullptr;  // the engine's list, changed under the lock

  // The ring: the decoder writes frames at Written, the mixer reads at Read.
  std::unique_ptr<float[]> Ring = std::make_unique<float[]>(2 * Ring_Frames);
  std::atomic<uint64_t> Written{0};
  std::atomic<uint64_t> Read{0};
  std::atomic<bool> Source_Done{false};  // set after the last frame is written
  std::atomic<bool> Playing{false};
  size_t Fade_In = Sound_Fade_Frames;  // frames of the fade-in done (the mixer's, set under the lock)

  // The decoder thread and its wake-ups (never taken by the mixer).
  std::unique_ptr<Producer> Decoder_Input;
  std::thread Decoder;
  std::mutex Wake_Mutex;
  std::condition_variable Wake;      // to the decoder: space, play, quit
  std::condition_variable Progress;  // from the decoder: frames written
  bool Wake_Flag = false;
  bool Quit = false;
  std::unique_ptr<float[]> Decode_Block = std::make_unique<float[]>(2 * Decode_Frames);

  // The mixer's block, the effects, the chain (two copies: the mixer runs
  // Active while the GUI thread builds the other, then swaps under the lock).
  std::unique_ptr<float[]> Block = std::make_unique<float[]>(2 * Mix_Frames);
  Sound_Peaking_Filter Bands[3];
  Sound_Reverb_Unit Reverb;
  Chain Chains[2];
  Chain* Active = &Chains[0];

  // GUI thread only: the effects' parameters as set.
  Sound_Equalizer_Params Band_Params[3];
  Sound_Reverb_Params Reverb_Params;
  Sound_Handle Band_Handles[3] = {};
  Sound_Handle Reverb_Handle = 0;

  void Notify_Decoder() {
    {
      std::lock_guard<std::mutex> lock(Wake_Mutex);
      Wake_Flag = true;
    }
    Wake.notify_one();
  }

  // The decoder ends with its channel, however the channel goes (freed, the
  // device closed, or an engine still open when the process ends).
  ~Channel() {
    {
      std::lock_guard<std::mutex> lock(Wake_Mutex);
      Quit = true;
    }
    Wake.notify_one();
    if (Decoder.joinable()) Decoder.join();
  }
};

void Decoder_Run(Channel* c) noexcept {
  float* block = c->Decode_Block.get();
  std::unique_lock<std::mutex> lock(c->Wake_Mutex);
  while (!c->Quit) {
    const uint64_t written = c->Written.load(std::memory_order_relaxed);
    const uint64_t space = Ring_Frames - (written - c->Read.load(std::memory_order_acquire));
    if (c->Source_Done.load(std::memory_order_relaxed)) {
      // Nothing more to decode: sleep until the channel is freed.
      c->Wake.wait(lock, [c] { return c->Quit; });
      continue;
    }
    if (space < Decode_Frames) {
      // The ring is full: the mixer frees space without telling (it takes
      // no lock), so look again shortly.
      c->Wake.wait_for(lock, Decoder_Idle, [c] { return c->Quit || c->Wake_Flag; });
      c->Wake_Flag = false;
      continue;
    }
    lock.unlock();
    const size_t got = c->Decoder_Input->Read(block, Decode_Frames);
    const size_t at = static_cast<size_t>(written % Ring_Frames);
    const size_t first = std::min(got, Ring_Frames - at);
    std::memcpy(c->Ring.get() + 2 * at, block, first * 2 * sizeof(float));
    std::memcpy(c->Ring.get(), block + 2 * first, (got - first) * 2 * sizeof(float));
    c->Written.store(written + got, std::memory_order_release);
    if (got < Decode_Frames) c->Source_Done.store(true, std::memory_order_release);
    lock.lock();
    c->Progress.notify_all();
  }
}

// ---- the engine --------------------------------------------------------------------------

struct Engine {
  SDL_AudioDeviceID Device = 0;                                // 0: the offline engine
  std::mutex Offline_Lock;                                     // the offline engine's stand-in for the device lock
  Channel* Channels = nullptr;                                 // the mixer's list, changed under the lock
  std::map<Sound_Handle, std::unique_ptr<Channel>> By_Handle;  // GUI thread only
  struct Effect_Ref {
    Channel* Owner;
    int Band;  // 0 .. 2, or -1 for the reverb
  };
  std::map<Sound_Handle, Effect_Ref> Effects;  // GUI thread only
  Sound_Peak_Limiter Limiter;                  // the output's last stage (the mixer's)

  // Freed channels' last frames, faded out, still to be mixed (under the lock).
  float Tail[2 * Sound_Fade_Frames] = {};
  size_t Tail_Start = 0, Tail_Count = 0;
  float Tail_Block[2 * Sound_Fade_Frames] = {};  // a freed channel's frames before the fade
  // The output's fade (under the lock): Output_On is what the GUI thread
  // asked; Output_Level the frames of the output's fade-in done, 0 silent
  // and Sound_Fade_Frames full. The offline engine's output is always on.
  bool Output_On = true;
  size_t Output_Level = Sound_Fade_Frames;
  bool Paused = false;  // GUI thread only: the device is paused

  // An engine still open when the process ends (an exit that skipped
  // Sound_Device_Close): the device, and with it the mixing thread, goes
  // before the channels it reads.
  ~Engine();
};

// The process's one engine and its settings: the interface is a set of free
// functions for one device, as the programs use it.
// The opening started by Sound_Device_Open_Async; joined before anything
// else of the engine is used (and when the process ends normally).
struct Device_Opening {
  std::thread Thread;
  bool Opened = false;
  ~Device_Opening() {
    if (Thread.joinable()) Thread.join();
  }
};

struct Engine_Globals {
  std::unique_ptr<Engine> Open;
  Device_Opening Opening;
  std::atomic<float> Gain{1.0f};  // volume / 100, read by the mixer
  int32_t Volume = 100;
  Sound_Handle Last_Handle = 0;
};
Engine_Globals& Globals() {
  static Engine_Globals globals;
  return globals;
}

// SDL2's audio functions, from the library loaded when an output is first
// opened (by the thread that opens it). A program that plays nothing (the
// manager, a preview) never loads SDL2 and the sound-server clients it
// brings, and a saver's start does not wait for them: linked, they cost
// every start some milliseconds before main.
struct Sdl_Audio {
  decltype(&SDL_SetHint) Set_Hint = nullptr;
  decltype(&SDL_GetError) Get_Error = nullptr;
  decltype(&SDL_InitSubSystem) Init_Sub_System = nullptr;
  decltype(&SDL_QuitSubSystem) Quit_Sub_System = nullptr;
  decltype(&SDL_OpenAudioDevice) Open_Audio_Device = nullptr;
  decltype(&SDL_CloseAudioDevice) Close_Audio_Device = nullptr;
  decltype(&SDL_PauseAudioDevice) Pause_Audio_Device = nullptr;
  decltype(&SDL_LockAudioDevice) Lock_Audio_Device = nullptr;
  decltype(&SDL_UnlockAudioDevice) Unlock_Audio_Device = nullptr;
  decltype(&SDL_TLSCleanup) Tls_Cleanup = nullptr;
};

// The functions, or null when SDL2 cannot be loaded (why, once, on stderr).
const Sdl_Audio* Sdl() {
  static const Sdl_Audio* const loaded = []() -> const Sdl_Audio* {
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      std::fprintf(stderr, "sound: no audio output: %s\n", dlerror());
      return nullptr;
    }
    static Sdl_Audio audio;
    bool complete = true;
    auto get = [&](auto& slot, const char* name) {
      void* address = dlsym(library, name);
      if (address)
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(address);
      else
        complete = false;
    };
    get(audio.Set_Hint, "SDL_SetHint");
    get(audio.Get_Error, "SDL_GetError");
    get(audio.Init_Sub_System, "SDL_InitSubSystem");
    get(audio.Quit_Sub_System, "SDL_QuitSubSystem");
    get(audio.Open_Audio_Device, "SDL_OpenAudioDevice");
    get(audio.Close_Audio_Device, "SDL_CloseAudioDevice");
    get(audio.Pause_Audio_Device, "SDL_PauseAudioDevice");
    get(audio.Lock_Audio_Device, "SDL_LockAudioDevice");
    get(audio.Unlock_Audio_Device, "SDL_UnlockAudioDevice");
    get(audio.Tls_Cleanup, "SDL_TLSCleanup");
    if (!complete) {
      std::fprintf(stderr, "sound: no audio output: the SDL2 library lacks a function the engine calls\n");
      return nullptr;
    }
    return &audio;
  }();
  return loaded;
}

Engine::~Engine() {
  if (Device) Sdl()->Close_Audio_Device(Device);
  Channels = nullptr;
}

Sound_Handle New_Handle() {
  auto& g = Globals();
  if (++g.Last_Handle == 0) ++g.Last_Handle;
  return g.Last_Handle;
}

void Lock(Engine& e) {
  if (e.Device)
    Sdl()->Lock_Audio_Device(e.Device);
  else
    e.Offline_Lock.lock();
}
void Unlock(Engine& e) {
  if (e.Device)
    Sdl()->Unlock_Audio_Device(e.Device);
  else
    e.Offline_Lock.unlock();
}

// One channel's next `frames` (<= Mix_Frames) through its chain, added to `out`.
void Mix_Channel(Channel& c, float* out, size_t frames) {
  float* block = c.Block.get();
  const bool done = c.Source_Done.load(std::memory_order_acquire);
  const uint64_t read = c.Read.load(std::memory_order_relaxed);
  const uint64_t available = c.Written.load(std::memory_order_acquire) - read;
  const size_t take = static_cast<size_t>(std::min<uint64_t>(available, frames));
  const size_t at = static_cast<size_t>(read % Ring_Frames);
  const size_t first = std::min(take, Ring_Frames - at);
  std::memcpy(block, c.Ring.get() + 2 * at, first * 2 * sizeof(float));
  std::memcpy(block + 2 * first, c.Ring.get(), (take - first) * 2 * sizeof(float));
  // An underrun, or the end: silence for the frames not there.
  std::memset(block + 2 * take, 0, (frames - take) * 2 * sizeof(float));
  c.Read.store(read + take, std::memory_order_release);
  if (done && take == available) c.Playing.store(false, std::memory_order_relaxed);
  for (size_t i = 0; i < frames && c.Fade_In < Sound_Fade_Frames; ++i) {
    const float gain = Sound_Fade_In_Gain(c.Fade_In++);
    block[2 * i] *= gain;
    block[2 * i + 1] *= gain;
  }

  const Chain& chain = *c.Active;
  for (int i = 0; i < chain.Count; ++i) {
    const Chain_Entry& entry = chain.Entries[i];
    switch (entry.Kind) {
      case Entry_Kind::Equalizer:
        entry.Band->Process(block, frames);
        break;
      case Entry_Kind::Reverb:
        entry.Reverb->Process(block, frames);
        break;
      case Entry_Kind::DSP:
        entry.Callback(entry.Handle, c.Handle, block, static_cast<uint32_t>(frames * 8), entry.User);
        break;
    }
  }
  for (size_t i = 0; i < 2 * frames; ++i) out[i] += block[i];
}

// The mix, with the lock held: every playing channel's chain and the
// freed channels' last frames, summed, times the volume, faded in or out
// with the output, through the peak limiter. A stopped output that has faded
// out is silence, and the channels keep their place.
void Mix(Engine& e, float* out, size_t frames) {
  std::memset(out, 0, frames * 2 * sizeof(float));
  const size_t heard = e.Output_On ? frames : std::min(frames, e.Output_Level);
  for (size_t done = 0; done < heard;) {
    const size_t n = std::min(Mix_Frames, heard - done);
    for (Channel* c = e.Channels; c; c = c->Next)
      if (c->Playing.load(std::memory_order_relaxed)) Mix_Channel(*c, out + 2 * done, n);
    done += n;
  }
  const size_t tail = std::min(heard, e.Tail_Count);
  for (size_t i = 0; i < 2 * tail; ++i) out[i] += e.Tail[2 * e.Tail_Start + i];
  e.Tail_Start += tail;
  e.Tail_Count -= tail;
  const float gain = Globals().Gain.load(std::memory_order_relaxed);
  if (gain != 1.0f)
    for (size_t i = 0; i < 2 * frames; ++i) out[i] *= gain;
  if (e.Output_On) {
    for (size_t i = 0; i < frames && e.Output_Level < Sound_Fade_Frames; ++i) {
      const float level = Sound_Fade_In_Gain(e.Output_Level++);
      out[2 * i] *= level;
      out[2 * i + 1] *= level;
    }
  } else {
    for (size_t i = 0; i < heard; ++i) {
      const float level = Sound_Fade_In_Gain(--e.Output_Level);
      out[2 * i] *= level;
      out[2 * i + 1] *= level;
    }
    if (e.Output_Level == 0) e.Tail_Count = 0;  // faded out: nothing is left to end
  }
  e.Limiter.Process(out, frames);
}

// With the lock held: the channel's next Sound_Fade_Frames frames through
// its chain, faded out to 0, added to the frames the mix plays next.
void Fade_Out_Into_Tail(Engine& e, Channel& c) {
  std::memmove(e.Tail, e.Tail + 2 * e.Tail_Start, e.Tail_Count * 2 * sizeof(float));
  std::fill(e.Tail + 2 * e.Tail_Count, std::end(e.Tail), 0.0f);
  e.Tail_Start = 0;
  std::fill(std::begin(e.Tail_Block), std::end(e.Tail_Block), 0.0f);
  Mix_Channel(c, e.Tail_Block, Sound_Fade_Frames);
  for (size_t k = 0; k < Sound_Fade_Frames; ++k) {
    const float gain = Sound_Fade_In_Gain(Sound_Fade_Frames - 1 - k);
    e.Tail[2 * k] += e.Tail_Block[2 * k] * gain;
    e.Tail[2 * k + 1] += e.Tail_Block[2 * k + 1] * gain;
  }
  e.Tail_Count = Sound_Fade_Frames;
}

void SDLCALL Device_Callback(void* user, Uint8* stream, int len) {
  Mix(*static_cast<Engine*>(user), reinterpret_cast<float*>(stream), static_cast<size_t>(len) / 8);
}

// Waits for an opening in the background to end. GUI thread only (the
// opening thread itself never calls it).
Engine_Globals& Settled_Globals() {
  auto& g = Globals();
  if (g.Opening.Thread.joinable()) g.Opening.Thread.join();
  return g;
}

Engine* Open_Engine() { return Settled_Globals().Open.get(); }

Channel* Find_Channel(Sound_Handle handle) {
  Engine* e = Open_Engine();
  if (!e || handle == 0) return nullptr;
  auto it = e->By_Handle.find(handle);
  return it == e->By_Handle.end() ? nullptr : it->second.get();
}

// Stops the channel's decoder and frees it; the channel is no longer linked.
void Destroy_Channel(std::unique_ptr<Channel> c) { c.reset(); }

Sound_Handle Open_Channel(std::unique_ptr<Source> source, bool loop) {
  Engine* e = Open_Engine();
  if (!e || !source) return 0;
  std::unique_ptr<Channel> c;
  try {
    c = std::make_unique<Channel>();
    c->Decoder_Input = std::make_unique<Producer>(std::move(source), loop);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "sound: out of memory for a channel\n");
    return 0;
  }
  c->Handle = New_Handle();
  // The equalizer bands and the reverb, at their priority, in this order.
  Chain& chain = c->Chains[0];
  for (int band = 0; band < 3; ++band) {
    c->Band_Handles[band] = New_Handle();
    Chain_Entry& entry = chain.Entries[chain.Count++];
    entry.Kind = Entry_Kind::Equalizer;
    entry.Priority = Effect_Priority;
    entry.Handle = c->Band_Handles[band];
    entry.Band = &c->Bands[band];
  }
  c->Reverb_Handle = New_Handle();
  Chain_Entry& reverb = chain.Entries[chain.Count++];
  reverb.Kind = Entry_Kind::Reverb;
  reverb.Priority = Effect_Priority;
  reverb.Handle = c->Reverb_Handle;
  reverb.Reverb = &c->Reverb;
  try {
    c->Decoder = std::thread(Decoder_Run, c.get());
  } catch (const std::system_error& error) {
    std::fprintf(stderr, "sound: no decoder thread: %s\n", error.what());
    return 0;
  }
  Channel* raw = c.get();
  for (int band = 0; band < 3; ++band) e->Effects[raw->Band_Handles[band]] = {raw, band};
  e->Effects[raw->Reverb_Handle] = {raw, -1};
  e->By_Handle[raw->Handle] = std::move(c);
  Lock(*e);
  raw->Next = e->Channels;
  e->Channels = raw;
  Unlock(*e);
  return raw->Handle;
}

// The effect `handle` if it is of the kind asked (band >= 0: a band).
bool Find_Effect(Sound_Handle handle, bool want_band, Channel*& owner, int& band) {
  Engine* e = Open_Engine();
  if (!e || handle == 0) return false;
  auto it = e->Effects.find(handle);
  if (it == e->Effects.end() || (it->second.Band >= 0) != want_band) return false;
  owner = it->second.Owner;
  band = it->second.Band;
  return true;
}

// Builds the channel's next chain with `change`, then swaps it in under the lock.
template <typename Change>
bool Change_Chain(Engine& e, Channel& c, Change change) {
  Chain& next = c.Active == &c.Chains[0] ? c.Chains[1] : c.Chains[0];
  next = *c.Active;
  if (!change(next)) return false;
  Lock(e);
  c.Active = &next;
  Unlock(e);
  return true;
}

}  // namespace

// ---- device ------------------------------------------------------------------------

float Sound_Fade_In_Gain(size_t frame) {
  if (frame >= Sound_Fade_Frames) return 1.0f;
  const double s = std::sin(1.5707963267948966 * static_cast<double>(frame) / Sound_Fade_Frames);
  return static_cast<float>(s * s);
}

namespace {

bool Open_Device(Engine_Globals& g) {
  if (g.Open) return false;
  // The programs end on SIGTERM and SIGINT their own way; SDL must not take
  // those signals over (its audio start-up brings up its event queue, which
  // would install handlers of its own).
  const Sdl_Audio* sdl = Sdl();
  if (!sdl) return false;
  sdl->Set_Hint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (sdl->Init_Sub_System(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "sound: no audio output: %s\n", sdl->Get_Error());
    return false;
  }
  auto engine = std::make_unique<Engine>();
  SDL_AudioSpec want{};
  want.freq = Sound_Frequency;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = Device_Block_Frames;
  want.callback = Device_Callback;
  want.userdata = engine.get();
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the hardware takes. Opened paused.
  engine->Device = sdl->Open_Audio_Device(nullptr, 0, &want, &have, 0);
  if (engine->Device == 0) {
    std::fprintf(stderr, "sound: no audio device: %s\n", sdl->Get_Error());
    sdl->Quit_Sub_System(SDL_INIT_AUDIO);
    return false;
  }
  // Opened paused: the output starts silent and fades in when started.
  engine->Output_On = false;
  engine->Output_Level = 0;
  engine->Paused = true;
  g.Open = std::move(engine);
  return true;
}

} // namespace

bool Sound_Device_Open() { return Open_Device(Settled_Globals()); }

bool Sound_Device_Open_Async() {
  auto& g = Settled_Globals();
  if (g.Open) return false;
  g.Opening.Opened = false;
  g.Opening.Thread = std::thread([&g] {
    g.Opening.Opened = Open_Device(g);
    // What SDL keeps for this thread (its error text) goes with the thread.
    if (const Sdl_Audio* sdl = Sdl()) sdl->Tls_Cleanup();
  });
  return true;
}

bool Sound_Device_Open_Result() { return Settled_Globals().Opening.Opened; }

bool Sound_Device_Open_Offline() {
  auto& g = Settled_Globals();
  if (g.Open) return false;
  g.Open = std::make_unique<Engine>();
  return true;
}

bool Sound_Device_Started() { return Open_Engine() != nullptr; }

void Sound_Output_Start() {
  Engine* e = Open_Engine();
  if (!e || !e->Device) return;
  Lock(*e);
  e->Output_On = true;
  Unlock(*e);
  if (e->Paused) Sdl()->Pause_Audio_Device(e->Device, 0);
  e->Paused = false;
}

void Sound_Output_Stop() {
  Engine* e = Open_Engine();
  if (!e || !e->Device || e->Paused) return;
  // The mixer fades the output out in its next block; the device is paused
  // once it has (bounded: a device that has stopped calling is paused anyway).
  Lock(*e);
  e->Output_On = false;
  Unlock(*e);
  const auto give_up = std::chrono::steady_clock::now() + Output_Fade_Wait;
  for (;;) {
    Lock(*e);
    const bool faded = e->Output_Level == 0;
    Unlock(*e);
    if (faded || std::chrono::steady_clock::now() >= give_up) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  Sdl()->Pause_Audio_Device(e->Device, 1);
  e->Paused = true;
  Lock(*e);
  e->Output_Level = 0;
  e->Tail_Count = 0;
  Unlock(*e);
}

void Sound_Device_Close() {
  auto& g = Settled_Globals();
  if (!g.Open) return;
  Engine& e = *g.Open;
  // Closing the device ends its mixing thread; then nothing reads the
  // channels. The output fades out first.
  const bool device = e.Device != 0;
  if (device) {
    Sound_Output_Stop();
    Sdl()->Close_Audio_Device(e.Device);
    e.Device = 0;
  }
  e.Channels = nullptr;
  for (auto& [handle, channel] : e.By_Handle) Destroy_Channel(std::move(channel));
  g.Open.reset();
  if (device) Sdl()->Quit_Sub_System(SDL_INIT_AUDIO);
}

void Sound_Set_Volume(int32_t volume) {
  auto& g = Globals();
  g.Volume = std::clamp(volume, 0, 100);
  g.Gain.store(static_cast<float>(g.Volume) / 100.0f, std::memory_order_relaxed);
}

int32_t Sound_Volume() { return Globals().Volume; }

// ---- channels ------------------------------------------------------------------------

Sound_Handle Sound_Open_Stream(const std::string& path, bool loop) {
  if (!Open_Engine()) return 0;
  return Open_Channel(Sndfile_Source::Open(path), loop);
}

Sound_Handle Sound_Open_Module(const std::string& path, bool loop) {
  if (!Open_Engine()) return 0;
  return Open_Channel(Module_Source::Open(path, loop), loop);
}

bool Sound_Play(Sound_Handle channel) {
  Channel* c = Find_Channel(channel);
  if (!c) return false;
  // A song starts with its first samples ready: the decoder has filled a few
  // device blocks (or its source has ended), so the output does not begin
  // with a gap while the decoder thread is still starting. Bounded, so a
  // stalled source cannot hold up the GUI thread.
  c->Notify_Decoder();
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(Prefill_Wait_Ms);
  while (c->Written.load(std::memory_order_acquire) - c->Read.load(std::memory_order_relaxed) < Prefill_Frames &&
         !c->Source_Done.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  Engine& e = *Open_Engine();
  Lock(e);
  if (!c->Playing.load(std::memory_order_relaxed)) {
    c->Fade_In = 0;
    c->Playing.store(true, std::memory_order_relaxed);
  }
  Unlock(e);
  c->Notify_Decoder();
  return true;
}

bool Sound_Free(Sound_Handle channel) {
  Engine* e = Open_Engine();
  Channel* c = Find_Channel(channel);
  if (!c) return false;
  // A channel that is heard ends with its next frames faded out: wait
  // (bounded) until the decoder has them, as the mix itself would.
  const bool heard = c->Playing.load(std::memory_order_relaxed);
  if (heard) {
    const auto give_up = std::chrono::steady_clock::now() +
                         (e->Device ? std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                          std::chrono::milliseconds(Prefill_Wait_Ms))
                                    : std::chrono::duration_cast<std::chrono::steady_clock::duration>(Render_Wait));
    std::unique_lock<std::mutex> wait(c->Wake_Mutex);
    c->Progress.wait_until(wait, give_up, [c] {
      return c->Source_Done.load(std::memory_order_acquire) ||
             c->Written.load(std::memory_order_acquire) - c->Read.load(std::memory_order_relaxed) >= Sound_Fade_Frames;
    });
  }
  Lock(*e);
  if (heard && (e->Output_On || e->Output_Level > 0)) Fade_Out_Into_Tail(*e, *c);
  for (Channel** link = &e->Channels; *link; link = &(*link)->Next) {
    if (*link == c) {
      *link = c->Next;
      break;
    }
  }
  Unlock(*e);
  for (int band = 0; band < 3; ++band) e->Effects.erase(c->Band_Handles[band]);
  e->Effects.erase(c->Reverb_Handle);
  auto owned = std::move(e->By_Handle[channel]);
  e->By_Handle.erase(channel);
  Destroy_Channel(std::move(owned));
  return true;
}

bool Sound_Is_Playing(Sound_Handle channel) {
  Channel* c = Find_Channel(channel);
  return c && c->Playing.load(std::memory_order_relaxed);
}

// ---- effects ---------------------------------------------------------------------------

Sound_Handle Sound_Equalizer_Band(Sound_Handle channel, int band) {
  Channel* c = Find_Channel(channel);
  if (!c || band < 0 || band > 2) return 0;
  return c->Band_Handles[band];
}

Sound_Handle Sound_Reverb(Sound_Handle channel) {
  Channel* c = Find_Channel(channel);
  return c ? c->Reverb_Handle : 0;
}

bool Sound_Set_Equalizer(Sound_Handle effect, const Sound_Equalizer_Params& params) {
  Channel* c = nullptr;
  int band = 0;
  if (!Find_Effect(effect, true, c, band)) return false;
  if (!std::isfinite(params.Center) || !std::isfinite(params.Bandwidth) || !std::isfinite(params.Gain)) return false;
  const auto coefficients = Sound_Peaking_Filter::Design(params, Sound_Frequency);
  Engine& e = *Open_Engine();
  Lock(e);
  c->Bands[band].Set(coefficients);
  Unlock(e);
  c->Band_Params[band] = params;
  return true;
}

bool Sound_Get_Equalizer(Sound_Handle effect, Sound_Equalizer_Params& params) {
  Channel* c = nullptr;
  int band = 0;
  if (!Find_Effect(effect, true, c, band)) return false;
  params = c->Band_Params[band];
  return true;
}

bool Sound_Set_Reverb(Sound_Handle effect, const Sound_Reverb_Params& params) {
  Channel* c = nullptr;
  int band = 0;
  if (!Find_Effect(effect, false, c, band)) return false;
  // Reverb_Mix may be minus infinity (no tail); NaN and plus infinity are refused.
  if (!std::isfinite(params.In_Gain) || !(params.Reverb_Mix <= std::numeric_limits<float>::max()) ||
      !std::isfinite(params.Reverb_Time) || !std::isfinite(params.High_Freq_RT_Ratio))
    return false;
  const auto settings = Sound_Reverb_Unit::Design(params, Sound_Frequency);
  Engine& e = *Open_Engine();
  Lock(e);
  c->Reverb.Set(settings);
  Unlock(e);
  c->Reverb_Params = params;
  return true;
}

bool Sound_Get_Reverb(Sound_Handle effect, Sound_Reverb_Params& params) {
  Channel* c = nullptr;
  int band = 0;
  if (!Find_Effect(effect, false, c, band)) return false;
  params = c->Reverb_Params;
  return true;
}

// ---- DSP callbacks ---------------------------------------------------------------------

Sound_Handle Sound_Attach_DSP(Sound_Handle channel, Sound_DSP_Callback callback, void* user, int priority) {
  Channel* c = Find_Channel(channel);
  if (!c || !callback || c->Active->Count >= Chain_Size) return 0;
  const Sound_Handle handle = New_Handle();
  Change_Chain(*Open_Engine(), *c, [&](Chain& chain) {
    // After every entry of a higher or equal priority.
    int at = 0;
    while (at < chain.Count && chain.Entries[at].Priority >= priority) ++at;
    for (int i = chain.Count; i > at; --i) chain.Entries[i] = chain.Entries[i - 1];
    Chain_Entry& entry = chain.Entries[at];
    entry = Chain_Entry{};
    entry.Kind = Entry_Kind::DSP;
    entry.Priority = priority;
    entry.Handle = handle;
    entry.Callback = callback;
    entry.User = user;
    ++chain.Count;
    return true;
  });
  return handle;
}

bool Sound_Remove_DSP(Sound_Handle channel, Sound_Handle dsp) {
  Channel* c = Find_Channel(channel);
  if (!c || dsp == 0) return false;
  // The swap takes the lock the mixer holds while it runs the chain: when
  // it is done, the old chain (with the callback) is no longer in use.
  return Change_Chain(*Open_Engine(), *c, [&](Chain& chain) {
    for (int at = 0; at < chain.Count; ++at) {
      if (chain.Entries[at].Kind != Entry_Kind::DSP || chain.Entries[at].Handle != dsp) continue;
      for (int i = at; i + 1 < chain.Count; ++i) chain.Entries[i] = chain.Entries[i + 1];
      --chain.Count;
      return true;
    }
    return false;
  });
}

// ---- offline mix ----------------------------------------------------------------------

bool Sound_Render(float* out, size_t frames) {
  Engine* e = Open_Engine();
  if (!e || e->Device) return false;
  for (size_t done = 0; done < frames;) {
    const size_t n = std::min(Mix_Frames, frames - done);
    // Wait (bounded) until every playing channel's decoder has the frames.
    const auto deadline = std::chrono::steady_clock::now() + Render_Wait;
    for (Channel* c = e->Channels; c; c = c->Next) {
      if (!c->Playing.load(std::memory_order_relaxed)) continue;
      std::unique_lock<std::mutex> lock(c->Wake_Mutex);
      c->Progress.wait_until(lock, deadline, [c, n] {
        return c->Source_Done.load(std::memory_order_acquire) ||
               c->Written.load(std::memory_order_acquire) - c->Read.load(std::memory_order_relaxed) >= n;
      });
    }
    Lock(*e);
    Mix(*e, out + 2 * done, n);
    Unlock(*e);
    for (Channel* c = e->Channels; c; c = c->Next) c->Notify_Decoder();
    done += n;
  }
  return true;
}
