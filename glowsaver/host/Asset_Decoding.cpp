#include "glowsaver/host/Asset_Decoding.h"

#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/host/Host_State.h"
#include "glowsaver/host/Launch_Unit.h"
#include "glowsaver/host/Random_Unit.h"
#include "glowsaver/host/WinMainUnit.h"
#include "glowsaver/scene/Picture_Mirrors.h"
#include "glowsaver/scene/TexturesUnit.h"
#include "platform/Bmp_File.h"
#include "platform/Jpeg_Decoder.h"
#include "platform/Platform_Display.h"
#include "platform/Platform_Files.h"
#include "platform/Platform_Process.h"
#include "platform/Resource_Module.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

// String resources 65200, 65201 and 65231: the prefixes of the numbered pictures.
constexpr const char* Starburst_Prefix = "Starburst_";
constexpr const char* Blob_Prefix = "BlobPlasmaTex_";
constexpr const char* Skin_Prefix = "Texx_";

// Raised when a resource the run needs is not in its module: the loading stops.
struct Missing_Resource {
  std::string Name;
};

// Collects the jobs of one run in the loader's order.
struct Plan {
  std::vector<Decode_Job> Jobs;
  // A picture of the module, read by the job that decodes it.
  Decode_Job& Add(const Resource_Module& module, const std::string& name, std::unique_ptr<Pixel_Picture>* slot) {
    if (!module.Has("JPEG", name)) throw Missing_Resource{name};
    Decode_Job& job = Add_Bytes(name, {}, slot);
    job.Library = &module;
    return job;
  }
  Decode_Job& Add_Bytes(std::string name, std::vector<uint8_t> bytes, std::unique_ptr<Pixel_Picture>* slot) {
    Decode_Job job;
    job.Name = std::move(name);
    job.Bytes = std::move(bytes);
    job.Slot = slot;
    Jobs.push_back(std::move(job));
    return Jobs.back();
  }
};

// The built-in skins of pack Current_Skins_Pack.
void Plan_Builtin_Skins(Plan& plan, const Resource_Module& library) {
  auto& s = All;
  int p = std::clamp(s.Current_Skins_Pack, 1, 6) - 1;
  if (s.Use_Random_Skins) {
    int f = s.First_Skin_Of_Pack[p], l = s.Last_Skin_Of_Pack[p];
    if (l - f > s.Skins_Quantity) {
      l = f + s.Skins_Quantity - 1;
      s.Last_Skin_Of_Pack[p] = static_cast<uint8_t>(l);
    }
    int slot = 0;
    size_t first_skin_job = plan.Jobs.size();
    for (int n = f; n <= l; ++n) plan.Add(library, Skin_Prefix + Resource_Number(n), &s.Skin_Bitmaps[slot++]);
    if (p == 0) {
      // Pack 1: skin 1 is decoded once more; the extra last skin holds the
      // first decoding, skin 1 the new one (both are picture 01).
      Decode_Job again = plan.Jobs[first_skin_job];
      again.Slot = &s.Skin_Bitmaps[slot];
      plan.Jobs.push_back(std::move(again));
      s.Skins_Quantity = l - f + 2;
    } else {
      s.Skins_Quantity = l - f + 1;
    }
  } else {
    plan.Add(library, Skin_Prefix + Resource_Number(s.Start_Skin_Number), &s.Skin_Bitmaps[0]).Mirror_Tile = true;
    s.Skins_Quantity = 1;
  }
  int span = s.Last_Skin_Of_Pack[p] - s.First_Skin_Of_Pack[p] + 6;
  s.Progress_Step = static_cast<uint8_t>(s.Skins_Quantity == 1 ? 14 : 100 / span);
}

// The user's custom pictures ("*.bmp" in the custom folder, in name order).
// False when there are none and the show goes on with the built-in skins.
bool Plan_Custom_Skins(Plan& plan) {
  auto& s = All;
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(s.Custom_Folder, ec)) {
    std::string ext = entry.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".bmp") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  if (files.empty() && Run_Is_Unattended()) {
    // No one may be there to answer the box: the show goes on with the
    // built-in skins, and says why once.
    std::string text = Box_Display_Text(Empty_Custom_Folder_Text());
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::fprintf(stderr, "glowsaver: %s: %s; the show uses the built-in skins\n", s.Custom_Folder.c_str(),
                 text.c_str());
    s.Use_Custom_JPEG = False32;
    return false;
  }
  if (files.empty()) {
    Desktop().Show_Cursor(true);
    if (Host.Launch_Form) Host.Launch_Form->SetForeground_Timer.Set_Enabled(false);
    Show_Message_Box(Empty_Custom_Folder_Text(), Application_Title, Box_Icon::None);
    Halt_Process(0);
  }
  int loaded = 0;
  for (const auto& file : files) {
    if (loaded >= s.Skins_Quantity || loaded >= static_cast<int>(s.Skin_Bitmaps.size())) break;
    // Read when the job runs, and no larger than the settings dialog would
    // have made it: a huge picture costs no more than a converted one.
    Decode_Job job;
    job.Name = file.string();
    job.File = file.string();
    job.Max_Width = job.Max_Height = Custom_Skin_Max_Side;
    job.Bmp = true;
    job.Slot = &s.Skin_Bitmaps[loaded++];
    plan.Jobs.push_back(std::move(job));
  }
  s.Skins_Quantity = loaded;
  s.Progress_Step = static_cast<uint8_t>(s.Skins_Quantity == 1 ? 50 : 100 / (s.Skins_Quantity + 1));
  return true;
}

// An add-on pack that cannot be used: the pack's message, the reinstall
// page on Yes, and the end of the process.
[[noreturn]] void Report_Pack_Error(const std::string& file, const std::string& why) {
  std::fprintf(stderr, "glowsaver: skin pack: %s\n", why.c_str());
  if (Show_Message_Box(Pack_Load_Error_Text(file), "Confirm", Box_Icon::Question, Box_Buttons::Yes_No) ==
      Box_Answer::Yes)
    Open_Reinstall_Page();
  Halt_Process(0);
}

// The checked add-on packs, each fitted to 384 x 384.
void Plan_Pack_Skins(Plan& plan) {
  auto& s = All;
  int loaded = 0;
  for (int k = 0; k < s.Skin_Packs_Count && k < static_cast<int>(s.Skin_Pack_Files.size()); ++k) {
    const std::string& file = s.Skin_Pack_Files[k];
    std::string error;
    auto pack = Resource_Module::Open(s.Plugins_Folder + file, &error);
    if (!pack) Report_Pack_Error(file, error);
    for (int t = 1; t <= s.Skin_Pack_Sizes[k] && loaded < static_cast<int>(s.Skin_Bitmaps.size()); ++t) {
      // A picture the pack lacks, or one that is damaged or too large, is
      // the pack's fault: its own message, as for a pack that cannot load.
      std::string name = Skin_Prefix + Resource_Number(t);
      auto bytes = pack->Read("JPEG", name, &error);
      if (!bytes) Report_Pack_Error(file, error);
      Decode_Job& job = plan.Add_Bytes(name + " in " + file, std::move(*bytes), &s.Skin_Bitmaps[loaded++]);
      job.Fit_Width = job.Fit_Height = 384;
    }
  }
  s.Skins_Quantity = loaded;
  s.Progress_Step = 1;
}

// What the launch form's timer does to every loaded skin before the render
// loop: mirror-tile skins c .. Skins_Quantity (with random skins), record the
// sizes, 32 bits per pixel.
void Plan_Skin_Finish(Plan& plan) {
  auto& s = All;
  int first_tiled = s.Current_Skins_Pack == 1 && !s.Use_Custom_JPEG ? 2 : 1;
  for (auto& job : plan.Jobs) {
    for (int i = 0; i < s.Skins_Quantity; ++i) {
      if (job.Slot != &s.Skin_Bitmaps[i]) continue;
      job.Skin_Index = i;
      if (s.Run_Mode_Fullscreen && s.Use_Random_Skins && i + 1 >= first_tiled) job.Mirror_Tile = true;
    }
  }
}

// Reads the picture of a job that names a resource. False (the job failed,
// with the message of a resource that is not there) when it cannot be read.
bool Fetch_Bytes(Decode_Job& job) {
  if (!job.Library || !job.Bytes.empty()) return true;
  auto bytes = job.Library->Read("JPEG", job.Name);
  if (!bytes) {
    job.Failure = "Resource " + job.Name + " not found";
    return false;
  }
  job.Bytes = std::move(*bytes);
  return true;
}

// A JPEG resource that waits as its bytes until it is shown: read whole now,
// so that damage is found at the loading as in a decoding, but only the row
// the mirror tiling's rule looks at is made into pixels.
void Run_Waiting_Job(Decode_Job& job, bool* ok) {
  auto checked = Check_Jpeg_Top_Rows(job.Bytes, Mirror_Tile_Rule_Rows);
  if (!checked) {
    job.Failure = "JPEG image is not valid: " + job.Name;
    *ok = false;
    return;
  }
  auto picture = std::make_unique<Pixel_Picture>();
  picture->Width = checked->Width;
  picture->Height = checked->Height;
  picture->Bits_Per_Pixel = 32;
  if (job.Mirror_Tile) picture->Stands_For_Mirror_Tile = Mirror_Tile_Applies(checked->Top);
  picture->Encoded_Jpeg = std::move(job.Bytes);
  picture->Encoded_Jpeg.shrink_to_fit(); // read in chunks, it may hold up to twice its bytes
  *job.Slot = std::move(picture);
  std::vector<uint8_t>().swap(job.Bytes);
  *ok = true;
}

void Run_Job(Decode_Job& job, bool* ok) {
  if (job.Keep_Encoded && job.Fit_Width == 0 && !job.Bmp && job.File.empty()) return Run_Waiting_Job(job, ok);
  // A picture that is not fitted (fitting makes a 24-bit picture) is decoded
  // straight into 32 bits; the mirrors keep the format.
  std::optional<Pixel_Picture> picture;
  std::string why;
  File_Refusal refusal = File_Refusal::None;
  if (!job.File.empty())
    picture = Bmp_Read_File_Reduced(job.File, job.Max_Width, job.Max_Height, &why, &refusal);
  else if (job.Bmp || job.Fit_Width > 0)
    picture = Decode_Picture(job.Bytes, job.Bmp);
  else
    picture = Decode_Jpeg(job.Bytes, nullptr, 32);
  if (!picture) {
    // A file that could not be read says so; damaged data names its kind.
    job.Failure = refusal != File_Refusal::None ? "Cannot read " + why
                  : job.Bmp                      ? "Bitmap image is not valid: " + job.Name
                                                 : "JPEG image is not valid: " + job.Name;
    *ok = false;
    return;
  }
  if (job.Fit_Width > 0) *picture = Fit_Bitmap_WxH(job.Fit_Width, job.Fit_Height, *picture);
  // A picture to be mirror-tiled stands for its tiling until its upload:
  // a quarter of the memory while it waits, and the same texture.
  if (job.Mirror_Tile) picture->Stands_For_Mirror_Tile = Mirror_Tile_Applies(*picture);
  Picture_Set_Bits_Per_Pixel(*picture, 32);
  *job.Slot = std::make_unique<Pixel_Picture>(std::move(*picture));
  std::vector<uint8_t>().swap(job.Bytes);
  *ok = true;
}

} // namespace

void Write_Shape_Files(const Resource_Module& library, const std::string& path_1, const std::string& path_2) {
  for (int n = 1; n <= 2; ++n) {
    const std::string name = "txt_00" + std::to_string(n);
    std::string error;
    auto text = library.Read("TXT_DATA", name, &error);
    if (!text || !Write_File_Atomically(n == 1 ? path_1 : path_2,
                                        std::string_view(reinterpret_cast<const char*>(text->data()), text->size()),
                                        &error))
      std::fprintf(stderr, "glowsaver: shape file: %s\n", error.c_str());
  }
}

std::string Resource_Number(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

std::optional<Pixel_Picture> Decode_Picture(const std::vector<uint8_t>& bytes, bool bmp) {
  std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (bmp) return Bmp_Decode(view);
  return Decode_Jpeg(bytes);
}

uint64_t Decode_Job_Cost(const Decode_Job& job) {
  uint64_t w = 0, h = 0;
  if (!job.File.empty()) {
    // Read reduced: at most the bound (without one, as much as the budget).
    if (job.Max_Width <= 0 || job.Max_Height <= 0) return Decode_Memory_Budget;
    w = static_cast<uint64_t>(job.Max_Width);
    h = static_cast<uint64_t>(job.Max_Height);
  } else if (int32_t jw = 0, jh = 0; !job.Bmp && Jpeg_Picture_Size(job.Bytes, jw, jh)) {
    w = static_cast<uint64_t>(jw);
    h = static_cast<uint64_t>(jh);
  } else {
    // A BMP decodes to about its own size; bytes that are no picture fail early.
    return job.Bytes.size() * 2;
  }
  uint64_t picture = w * h * 4;
  uint64_t cost = job.Bytes.size() + 2 * picture; // decoded, then set to 32 bits
  if (job.Fit_Width > 0) cost += static_cast<uint64_t>(job.Fit_Width) * static_cast<uint64_t>(job.Fit_Height) * 8;
  return cost;
}

struct Decode_Run {
  std::vector<Decode_Job>& Jobs;
  std::vector<char> Ok;
  std::atomic<size_t> Next{0};
  // The budget: a job starts when what is in flight leaves room for it, or
  // when nothing is in flight (a job larger than the budget runs alone).
  std::mutex Budget_Lock;
  std::condition_variable Budget_Freed;
  uint64_t In_Flight = 0;
  std::mutex Done_Lock;
  std::condition_variable Worker_Done;
  size_t Running = 0;
  std::vector<std::thread> Threads;

  explicit Decode_Run(std::vector<Decode_Job>& jobs) : Jobs(jobs), Ok(jobs.size(), 0) {}
  ~Decode_Run() {
    for (auto& t : Threads)
      if (t.joinable()) t.join();
  }

  void Work() {
    for (size_t i; (i = Next.fetch_add(1)) < Jobs.size();) {
      if (!Fetch_Bytes(Jobs[i])) continue;
      const uint64_t cost = Decode_Job_Cost(Jobs[i]);
      {
        std::unique_lock<std::mutex> hold(Budget_Lock);
        Budget_Freed.wait(hold, [&] { return In_Flight == 0 || In_Flight + cost <= Decode_Memory_Budget; });
        In_Flight += cost;
      }
      bool good = false;
      Run_Job(Jobs[i], &good);
      Ok[i] = good;
      {
        std::lock_guard<std::mutex> hold(Budget_Lock);
        In_Flight -= cost;
      }
      Budget_Freed.notify_all();
    }
  }
};

std::unique_ptr<Decode_Run> Start_Decode_Jobs(std::vector<Decode_Job>& jobs) {
  auto run = std::make_unique<Decode_Run>(jobs);
  // The decoding runs on worker threads, one per core; the GUI thread goes
  // on, and when it waits a signal is answered at once even while a large
  // picture is being decoded (which cannot be interrupted).
  unsigned cores = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  const size_t workers = std::min<size_t>(cores, jobs.size());
  run->Running = workers; // before any worker can count itself out
  Decode_Run* r = run.get();
  for (size_t t = 0; t < workers; ++t)
    run->Threads.emplace_back([r] {
      r->Work();
      std::lock_guard<std::mutex> hold(r->Done_Lock);
      --r->Running;
      r->Worker_Done.notify_all();
    });
  return run;
}

bool Finish_Decode_Jobs(std::unique_ptr<Decode_Run> run, std::string* failed) {
  {
    std::unique_lock<std::mutex> hold(run->Done_Lock);
    while (run->Running > 0) {
      run->Worker_Done.wait_for(hold, std::chrono::milliseconds(20));
      if (run->Running > 0 && Signals_Termination_Pending()) {
        hold.unlock();
        End_Run_While_Loading();
      }
    }
  }
  for (auto& t : run->Threads) t.join();
  std::vector<Decode_Job>& jobs = run->Jobs;
  for (size_t i = 0; i < jobs.size(); ++i) {
    if (run->Ok[i]) continue;
    if (failed) *failed = jobs[i].Failure;
    return false;
  }
  // The skin tables record each skin's final size.
  for (const auto& job : jobs)
    if (job.Skin_Index >= 0 && *job.Slot) {
      All.Skin_Widths[job.Skin_Index] = Shown_Width(**job.Slot);
      All.Skin_Heights[job.Skin_Index] = Shown_Height(**job.Slot);
    }
  return true;
}

bool Run_Decode_Jobs(std::vector<Decode_Job>& jobs, std::string* failed) {
  return Finish_Decode_Jobs(Start_Decode_Jobs(jobs), failed);
}

namespace {

// The loading Begin_Load_Assets started and Finish_Load_Assets ends.
struct Loading {
  Plan Jobs;
  std::unique_ptr<Decode_Run> Run;
  std::thread Side_Work;
  ~Loading() {
    if (Side_Work.joinable()) Side_Work.join();
  }
};
std::unique_ptr<Loading>& Current_Loading() {
  static std::unique_ptr<Loading> loading;
  return loading;
}

} // namespace

bool Load_Assets() { return Begin_Load_Assets() && Finish_Load_Assets(); }

bool Begin_Load_Assets() {
  auto& s = All;
  Scene_Pictures& pictures = Loaded_Scene_Pictures();
  Randomize();
  if (!Host.Resource_Library) return false;
  const Resource_Module& library = *Host.Resource_Library;
  auto loading = std::make_unique<Loading>();
  Plan& plan = loading->Jobs;
  try {
    bool full = s.Run_Mode_Fullscreen != 0;
    if (full) plan.Add(library, "BCKGRND", &pictures.Background);
    Decode_Job& burst = plan.Add(library, Starburst_Prefix + Resource_Number(RandInt(46) + 1), &pictures.StarBurst);
    if (!full) burst.Fit_Width = burst.Fit_Height = 256;
    s.StarBurst_Frames_Count = 9;
    if (full) {
      for (int n = 15; n <= 23; ++n) plan.Add(library, Starburst_Prefix + Resource_Number(n), &pictures.StarBurst_Frames[n - 15]);
      s.StarBurst_Frame = RandInt(9) + 1;
    } else {
      plan.Add(library, Starburst_Prefix + Resource_Number(RandInt(9) + 15), &pictures.StarBurst_Frames[0]);
      s.StarBurst_Frame = 1;
    }
    if (full) {
      s.Blob_Textures_Count = 20;
      for (int n = 1; n <= 20; ++n)
        plan.Add(library, Blob_Prefix + Resource_Number(n), &pictures.Blobs[n - 1]).Mirror_Tile = true;
      s.Blob_Tex_Index = RandInt(19) + 1;
      s.Tentacle_Tex_Index = RandInt(19) + 1;
    } else {
      Decode_Job& blob = plan.Add(library, Blob_Prefix + Resource_Number(RandInt(20) + 1), &pictures.Blobs[0]);
      s.Blob_Textures_Count = 1;
      blob.Fit_Width = blob.Fit_Height = 128;
      s.Blob_Tex_Index = s.Tentacle_Tex_Index = 1;
    }
    if (full) {
      plan.Add(library, "Help_Panel", &pictures.Help_Panel);
      for (int n = 1; n <= 5; ++n) plan.Add(library, "ufo_texx_0" + std::to_string(n), &pictures.UFOs[n - 1]);
    }
    for (const char* text : {"txt_001", "txt_002"})
      if (!library.Has("TXT_DATA", text)) throw Missing_Resource{text};
    // Skins.
    if (s.Run_Mode_Settings) {
      // The dialog loads its own preview skin.
    } else if (s.Run_Mode_Preview) {
      int n = RandInt(s.Skins_Quantity) + 1;
      s.Skins_Quantity = 1;
      plan.Add(library, Skin_Prefix + Resource_Number(n), &s.Skin_Bitmaps[0]);
    } else if (!s.Use_Custom_JPEG || !Plan_Custom_Skins(plan)) {
      if (s.Skin_Packs_Selected && s.Skin_Packs_Found)
        Plan_Pack_Skins(plan);
      else
        Plan_Builtin_Skins(plan, library);
    }
    Plan_Skin_Finish(plan);
    // A full-screen run shows most of its pictures only later (skins at
    // their change, blobs with their show, UFOs in flight, the help panel
    // on F1): those wait as their JPEG. The first frame's own are kept
    // decoded: the background, the star burst and its first frame.
    if (full)
      for (Decode_Job& job : plan.Jobs)
        job.Keep_Encoded = job.Slot != &pictures.Background && job.Slot != &pictures.StarBurst &&
                           job.Slot != &pictures.StarBurst_Frames[static_cast<size_t>(std::clamp(s.StarBurst_Frame, 1, 9) - 1)];
  } catch (const Missing_Resource& missing) {
    Show_Message_Box("Resource " + missing.Name + " not found", Application_Title, Box_Icon::Error);
    return false;
  }
  loading->Run = Start_Decode_Jobs(plan.Jobs);
  // The run's shape files are written meanwhile (the morph objects read
  // them once the loading has finished), and a full-screen run's font is
  // made ready for its upload.
  loading->Side_Work = std::thread([&library, one = Shape_File_Path(1), two = Shape_File_Path(2),
                                    font = s.Run_Mode_Fullscreen ? &pictures.Font : nullptr] {
    Write_Shape_Files(library, one, two);
    if (font) *font = Prepare_Font(library);
  });
  Current_Loading() = std::move(loading);
  return true;
}

bool Finish_Load_Assets() {
  auto& s = All;
  std::unique_ptr<Loading> loading = std::move(Current_Loading());
  if (!loading) return true;
  if (loading->Side_Work.joinable()) loading->Side_Work.join();
  std::string failed;
  if (!Finish_Decode_Jobs(std::move(loading->Run), &failed)) {
    Show_Message_Box(failed, Application_Title, Box_Icon::Error);
    return false;
  }
  const Scene_Pictures& pictures = Loaded_Scene_Pictures();
  if (pictures.Help_Panel) {
    s.Help_Panel_Width = pictures.Help_Panel->Width;
    s.Help_Panel_Height = pictures.Help_Panel->Height;
  }
  return true;
}
