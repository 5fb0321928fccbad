// The upload step and the preview skin on the null display, with the GL and
// GLU tables pointing at recorders: which pictures become textures in which
// order and format, the progress steps, the messages let through between
// skins, the start-skin rule, and the replaced preview texture.
#include <gtest/gtest.h>

#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/host/Host_State.h"
#include "glowsaver/host/Random_Unit.h"
#include "glowsaver/scene/Picture_Mirrors.h"
#include "glowsaver/scene/TexturesUnit.h"
#include "platform/Platform_GL.h"
#include "platform/Platform_Messages.h"
#include "platform/Resource_Module.h"

#include <turbojpeg.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// What the recording GL saw, in order: "enable", "build WxH format", "delete N",
// "message", and any texture parameter or environment call; and the texture
// bound at each build.
struct Gl_Log {
  // Each recorder appends here in call order, and the tests compare the whole sequence, so any
  // extra GL call the code makes shows up as a mismatch.
  std::vector<std::string> Events;
  // One entry per build: whichever name BindTexture last set when Build2DMipmaps ran, which is how
  // a test checks that each picture went into its own texture.
  std::vector<GLuint> Built_Names;
  std::vector<uint8_t> Last_Pixels; // of the last 4-byte build
  // Set by BindTexture and reported back through GetIntegerv, so code that reads the current 2D
  // binding sees the recorder's value.
  GLuint Bound = 0;
  // GenTextures pre-increments this, so names are handed out as 1, 2, 3, ... in the order they are
  // asked for; the full-screen test's expected numbers (skins 1 and 2, font 9, blob 20 as 40) rest
  // on this.
  GLuint Next_Name = 0;
  // Internal_Formats and Types get one entry per build, in step with Built_Names, so a test can
  // check every upload's format and type.
  std::vector<GLint> Internal_Formats;
  std::vector<GLenum> Types;
};
// The recording lambdas capture nothing and reach the log through this pointer; SetUp points it at
// the fixture's log and TearDown sets it back to null.
Gl_Log* Log = nullptr; // the running test's log

// Any format other than RGBA or BGRA is printed as its number, so an unexpected format still
// appears readably in a failed comparison.
std::string Format_Name(GLenum f) { return f == GL_RGBA ? "RGBA" : f == GL_BGRA ? "BGRA" : std::to_string(f); }

void Install_Recording_Gl() {
  // Fills the n names from Next_Name, so a request for 3 after 5 names have been given out yields
  // 6, 7, 8.
  Gl.GenTextures = [](GLsizei n, GLuint* names) {
    for (GLsizei i = 0; i < n; ++i) names[i] = ++Log->Next_Name;
  };
  Gl.BindTexture = [](GLenum, GLuint name) { Log->Bound = name; };
  // Only the 2D texture binding is answered; any other query leaves *value untouched.
  Gl.GetIntegerv = [](GLenum name, GLint* value) {
    if (name == GL_TEXTURE_BINDING_2D) *value = static_cast<GLint>(Log->Bound);
  };
  // Enabling anything but GL_TEXTURE_2D is still logged, as "enable other", so it breaks the exact
  // event lists.
  Gl.Enable = [](GLenum cap) { Log->Events.push_back(cap == GL_TEXTURE_2D ? "enable" : "enable other"); };
  Gl.DeleteTextures = [](GLsizei n, const GLuint* names) {
    for (GLsizei i = 0; i < n; ++i) Log->Events.push_back("delete " + std::to_string(names[i]));
  };
  // Parameter and environment calls all leave a mark, which lets the full-screen test prove that
  // none are made.
  Gl.TexParameteri = [](GLenum, GLenum, GLint) { Log->Events.push_back("TexParameter"); };
  Gl.TexParameterf = [](GLenum, GLenum, GLfloat) { Log->Events.push_back("TexParameter"); };
  Gl.TexEnvi = [](GLenum, GLenum, GLint) { Log->Events.push_back("TexEnv"); };
  Gl.TexEnvf = [](GLenum, GLenum, GLfloat) { Log->Events.push_back("TexEnv"); };
  // Records the size and format as "build WxH FORMAT", the bound name, the internal format and the
  // type, and reports success by returning 0.
  Glu.Build2DMipmaps = [](GLenum, GLint internal, GLsizei w, GLsizei h, GLenum format, GLenum type,
                          const void* pixels) -> GLint {
    Log->Events.push_back("build " + std::to_string(w) + "x" + std::to_string(h) + " " + Format_Name(format));
    Log->Built_Names.push_back(Log->Bound);
    const auto* bytes = static_cast<const uint8_t*>(pixels);
    // Copies w * h * 4 bytes whatever the format or type, for example 256 bytes for a 16 x 4
    // build; a test then compares them with the expected RGBA.
    Log->Last_Pixels.assign(bytes, bytes + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    Log->Internal_Formats.push_back(internal);
    Log->Types.push_back(type);
    return 0;
  };
}

// A 32-bit picture whose every byte is 100; the byte count w * h * 4 is worked out in int before
// it is widened.
std::unique_ptr<Pixel_Picture> Picture(int w, int h) {
  auto p = std::make_unique<Pixel_Picture>();
  p->Width = w;
  p->Height = h;
  p->Bits_Per_Pixel = 32;
  p->Pixels.assign(static_cast<size_t>(w * h * 4), 100);
  return p;
}

// A uniform BGR image of byte 90, compressed at quality 90 with 4:4:4 sampling; the library's
// buffer is copied out and then released with tjFree before the handle is destroyed.
Bytes Jpeg(int w, int h) {
  Bytes bgr(static_cast<size_t>(w * h * 3), 90);
  tjhandle tj = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  tjCompress2(tj, bgr.data(), w, 0, h, TJPF_BGR, &out, &size, TJSAMP_444, 90, 0);
  Bytes jpeg(out, out + size);
  tjFree(out);
  tjDestroy(tj);
  return jpeg;
}

// A 2 x 1 font strip, 32 bits with alpha.
Bytes Font_Tga() {
  return {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 32, 8, 1, 2, 3, 4, 5, 6, 7, 8};
}

class Texture_Upload : public testing::Test {
 protected:
  // Every shared piece of state (variables, host, loaded pictures, waiting textures, message
  // queue) is reset before the recorder is installed, so nothing a previous test left behind can
  // reach this one.
  void SetUp() override {
    Reset_All_Variables();
    Host = Host_State{};
    Loaded_Scene_Pictures() = Scene_Pictures{};
    Discard_Waiting_Textures();
    Messages_Reset();
    Log = &Log_;
    Install_Recording_Gl();
    // mkdtemp rewrites the XXXXXX in place, so after the call pattern holds the new folder's path.
    std::string pattern = (fs::temp_directory_path() / "textures_test.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Folder_ = pattern;
    // The default library holds only the font entry, which is enough for the full-screen upload;
    // tests that need other entries call Use_Library again.
    Use_Library({{"TGA/FONTLINES", Font_Tga()}});
  }
  // Gl_Unbind runs while Log still points at the fixture's log; only then is the pointer cleared
  // and the shared state reset as in SetUp.
  void TearDown() override {
    Gl_Unbind();
    Log = nullptr;
    Host = Host_State{};
    Loaded_Scene_Pictures() = Scene_Pictures{};
    Discard_Waiting_Textures();
    Messages_Reset();
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing inside TearDown.
    fs::remove_all(Folder_, ignored);
  }

  // Opens a resource library holding the given "TYPE/NAME" entries.
  void Use_Library(const std::vector<std::pair<std::string, Bytes>>& entries) {
    // ZIP_TRUNCATE makes each call replace the previous archive, so a second Use_Library leaves
    // only the new entries.
    const std::string path = (Folder_ / "library.zip").string();
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, bytes] : entries) {
      // zip_source_buffer does not copy the bytes; they must stay valid until zip_close, which is
      // why the archive is closed here while entries is still alive.
      zip_source_t* source = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
      ASSERT_GE(zip_file_add(z, name.c_str(), source, ZIP_FL_OVERWRITE), 0);
    }
    ASSERT_EQ(zip_close(z), 0);
    std::string error;
    // On failure the reason is left in error and printed by the assertion below.
    Host.Resource_Library = Resource_Module::Open(path, &error);
    ASSERT_TRUE(Host.Resource_Library) << error;
  }

  // Fills Skins_Quantity skins of distinct sizes (skin i: (i + 1) * 8 x 4).
  void Fill_Skins(int count) {
    // Widths grow by 8 per skin while heights stay at 4, so each skin's build event names it: two
    // skins give "8x4" and "16x4".
    All.Skins_Quantity = count;
    for (int i = 0; i < count; ++i) {
      All.Skin_Bitmaps[static_cast<size_t>(i)] = Picture((i + 1) * 8, 4);
      All.Skin_Widths[static_cast<size_t>(i)] = (i + 1) * 8;
      All.Skin_Heights[static_cast<size_t>(i)] = 4;
    }
  }

  // Every picture slot of the full-screen run, each with a size of its own.
  void Fill_Scene_Pictures() {
    auto& p = Loaded_Scene_Pictures();
    // Widths count from 1 within each group, and heights differ by group (UFOs 1, frames 3, blobs
    // 5), so every build string identifies exactly one picture.
    for (size_t i = 0; i < p.UFOs.size(); ++i) p.UFOs[i] = Picture(static_cast<int>(i) + 1, 1);
    p.Help_Panel = Picture(6, 2);
    // The help panel's size is also recorded in All, alongside its picture.
    All.Help_Panel_Width = 6;
    All.Help_Panel_Height = 2;
    p.StarBurst = Picture(7, 7);
    p.Background = Picture(9, 9);
    for (size_t i = 0; i < p.StarBurst_Frames.size(); ++i) p.StarBurst_Frames[i] = Picture(static_cast<int>(i) + 1, 3);
    for (size_t i = 0; i < p.Blobs.size(); ++i) p.Blobs[i] = Picture(static_cast<int>(i) + 1, 5);
  }

  // rfind(prefix, 0) == 0 tests whether an event starts with prefix, so Count("build") counts
  // every upload.
  int Count(const std::string& prefix) const {
    return static_cast<int>(std::count_if(Log_.Events.begin(), Log_.Events.end(),
                                          [&](const std::string& e) { return e.rfind(prefix, 0) == 0; }));
  }

  Gl_Log Log_;
  fs::path Folder_;
};

// Names follow the loader's order: skins 1 to 2, five UFOs 3 to 7, help panel 8, font 9, star
// burst 10, background 11, nine frames 12 to 20 and twenty blobs 21 to 40.
TEST_F(Texture_Upload, Full_Screen_Names_Every_Picture_In_The_Loaders_Order_And_Uploads_It_Later) {
  All.Run_Mode_Fullscreen = True32;
  Fill_Skins(2);
  Fill_Scene_Pictures();
  Upload_Scene_Textures(nullptr, nullptr);
  // At this point the font alone has been built; every other picture only has a name.
  EXPECT_EQ(Log_.Events, (std::vector<std::string>{"enable", "build 2x1 BGRA"})) << "only the font is uploaded at once";

  const auto& s = All;
  EXPECT_EQ(s.Skin_Textures[0], 1u);
  EXPECT_EQ(s.Skin_Textures[1], 2u);
  EXPECT_EQ(s.UFO_Textures[4], 7u);
  EXPECT_EQ(s.Help_Panel_Texture, 8u);
  EXPECT_EQ(s.Font_Texture, 9u);
  EXPECT_EQ(s.StarBurst_Texture, 10u);
  EXPECT_EQ(s.Background_Texture, 11u);
  EXPECT_EQ(s.StarBurst_Frame_Textures[8], 20u);
  EXPECT_EQ(s.Blob_Textures[19], 40u);
  // The skin pictures have been moved out of All into the upload's waiting list.
  EXPECT_FALSE(s.Skin_Bitmaps[0] || s.Skin_Bitmaps[1]) << "the pictures wait in the upload's list";
  const auto& p = Loaded_Scene_Pictures();
  EXPECT_FALSE(p.StarBurst || p.Background || p.Help_Panel || p.UFOs[0] || p.StarBurst_Frames[8] || p.Blobs[19]);
  // 40 names minus the font, which was built at once, leaves 39 waiting pictures.
  EXPECT_EQ(Waiting_Texture_Count(), 39u);

  // Finish builds the waiting pictures in naming order, after the font already in the log.
  Finish_Texture_Uploads();
  std::vector<std::string> expected = {"enable", "build 2x1 BGRA", "build 8x4 RGBA", "build 16x4 RGBA"};
  for (int i = 1; i <= 5; ++i) expected.push_back("build " + std::to_string(i) + "x1 RGBA");
  expected.push_back("build 6x2 RGBA"); // help panel
  expected.push_back("build 7x7 RGBA"); // star burst
  expected.push_back("build 9x9 RGBA"); // background
  for (int i = 1; i <= 9; ++i) expected.push_back("build " + std::to_string(i) + "x3 RGBA");
  for (int i = 1; i <= 20; ++i) expected.push_back("build " + std::to_string(i) + "x5 RGBA");
  EXPECT_EQ(Log_.Events, expected) << "no texture parameter or environment is set";
  // The font's name 9 comes first because it was built first, followed by 1 to 40 without 9.
  std::vector<GLuint> names = {9};
  for (GLuint n = 1; n <= 40; ++n)
    if (n != 9) names.push_back(n);
  EXPECT_EQ(Log_.Built_Names, names) << "each picture goes into its own texture";
  EXPECT_TRUE(std::all_of(Log_.Internal_Formats.begin(), Log_.Internal_Formats.end(),
                          [](GLint f) { return f == GL_RGBA; }));
  EXPECT_TRUE(std::all_of(Log_.Types.begin(), Log_.Types.end(), [](GLenum t) { return t == GL_UNSIGNED_BYTE; }));
  EXPECT_EQ(Waiting_Texture_Count(), 0u);
}

// The same upload is run with the font read from the library at upload time and with it prepared
// beforehand by Prepare_Font, once with a library holding the font and once without.
TEST_F(Texture_Upload, A_Font_Prepared_While_The_Pictures_Decode_Becomes_The_Texture_One_Read_At_The_Upload_Would) {
  struct Result {
    std::vector<std::string> Events;
    std::vector<uint8_t> Pixels;
    uint32_t Font_Texture;
  };
  // Each pass resets the variables, pictures and log but keeps the library, so both passes of one
  // iteration see the same entries.
  auto upload = [&](bool prepared) {
    Reset_All_Variables();
    Loaded_Scene_Pictures() = Scene_Pictures{};
    Log_ = Gl_Log{};
    All.Run_Mode_Fullscreen = True32;
    Fill_Skins(1);
    if (prepared) Loaded_Scene_Pictures().Font = Prepare_Font(*Host.Resource_Library);
    Upload_Scene_Textures(nullptr, nullptr);
    EXPECT_FALSE(Loaded_Scene_Pictures().Font) << "the prepared font is freed with its upload";
    return Result{Log_.Events, Log_.Last_Pixels, All.Font_Texture};
  };
  for (bool in_library : {true, false}) {
    SCOPED_TRACE(in_library ? "the library holds the font" : "the library has no font");
    // The second iteration swaps in a library with no "TGA/FONTLINES" entry, so the font is
    // missing in both passes.
    if (!in_library) Use_Library({{"TGA/OTHER", Font_Tga()}});
    const Result read = upload(false), prepared = upload(true);
    EXPECT_EQ(prepared.Events, read.Events);
    EXPECT_EQ(prepared.Pixels, read.Pixels);
    EXPECT_EQ(prepared.Font_Texture, read.Font_Texture);
    // The font gets a texture name only when the library holds it.
    EXPECT_EQ(read.Font_Texture != 0, in_library);
  }
}

TEST_F(Texture_Upload, A_Waiting_Picture_Is_Uploaded_Whole_When_First_Bound) {
  All.Run_Mode_Fullscreen = True32;
  Fill_Skins(2);
  // Skin 2 stands for its mirror tiling (16 x 4 from an 8 x 2 picture of
  // distinct bytes): it is uploaded tiled.
  Pixel_Picture quadrant = *Picture(8, 2);
  // Multiplying by 7 wraps modulo 256, but because 7 is odd the 64 bytes stay distinct, so any
  // misplaced byte in the tiling shows.
  for (size_t i = 0; i < quadrant.Pixels.size(); ++i) quadrant.Pixels[i] = static_cast<uint8_t>(i * 7);
  // The expected tiling is taken from the plain copy before the flag is set on the stored picture.
  const Pixel_Picture tiled = Mirror_Tile_Expand(quadrant);
  quadrant.Stands_For_Mirror_Tile = true;
  *All.Skin_Bitmaps[1] = quadrant;
  Fill_Scene_Pictures();
  Upload_Scene_Textures(nullptr, nullptr);
  // The log is cleared after the upload so only builds caused by binding are seen below.
  Log_.Events.clear();
  Log_.Built_Names.clear();

  // Binding the background twice must build it once only, on the first bind.
  Bind_Scene_Texture(All.Background_Texture);
  Bind_Scene_Texture(All.Background_Texture);
  EXPECT_EQ(Log_.Events, (std::vector<std::string>{"build 9x9 RGBA"})) << "uploaded once, when first bound";
  EXPECT_EQ(Log_.Bound, All.Background_Texture);

  Bind_Scene_Texture(All.Skin_Textures[1]);
  EXPECT_EQ(Log_.Events.back(), "build 16x4 RGBA");
  // Bitmap_To_RGBA gives one uint32 per pixel; its bytes are compared with the recorder's copy of
  // the 16 x 4 upload.
  const std::vector<uint32_t> expected = Bitmap_To_RGBA(tiled);
  EXPECT_EQ(Log_.Last_Pixels, std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(expected.data()),
                                                   reinterpret_cast<const uint8_t*>(expected.data() + expected.size())));

  // Binding 0 builds nothing and leaves nothing bound.
  Bind_Scene_Texture(0);
  EXPECT_EQ(Log_.Bound, 0u);
  // 39 waiting less the background and skin 2 gives 37.
  EXPECT_EQ(Waiting_Texture_Count(), 37u);
  // The rest at once (tests and the end of a context): the binding stays.
  Bind_Scene_Texture(All.Background_Texture);
  Finish_Texture_Uploads();
  EXPECT_EQ(Waiting_Texture_Count(), 0u);
  EXPECT_EQ(Log_.Bound, All.Background_Texture);
  // 2 builds made on binding plus the 37 from Finish.
  EXPECT_EQ(Count("build"), 39);
}

TEST_F(Texture_Upload, Preview_Uploads_One_Skin_Frame_And_Blob_And_Shows_The_Skin) {
  // In the preview only the first skin, the star burst, the first star-burst frame and the first
  // blob are uploaded, and the skin becomes layer A.
  All.Run_Mode_Preview = True32;
  Fill_Skins(1);
  Fill_Scene_Pictures();
  int advanced = 0;
  // Both callbacks add to one counter, so a final zero shows that neither was called.
  Upload_Scene_Textures([&] { ++advanced; }, [&] { ++advanced; });
  Finish_Texture_Uploads();
  EXPECT_EQ(Log_.Events,
            (std::vector<std::string>{"enable", "build 8x4 RGBA", "build 7x7 RGBA", "build 1x3 RGBA", "build 1x5 RGBA"}));
  EXPECT_EQ(All.Tunnel_Texture_A, All.Skin_Textures[0]);
  EXPECT_NE(All.Tunnel_Texture_A, 0u);
  EXPECT_EQ(advanced, 0) << "the preview has no progress bar";
  EXPECT_TRUE(Loaded_Scene_Pictures().Background) << "not a picture of the preview: left alone";
}

// Advances come to 3 plus one for each skin below the last two: six skins give 3 + 4 = 7, while
// one or two skins give just 3.
TEST_F(Texture_Upload, Progress_Advances_After_Skins_Below_The_Last_Two_Then_Per_Step) {
  struct Case {
    const char* Name;
    int Skins;
    int Advances;
  } cases[] = {
      {"one skin: the three steps only", 1, 3},
      {"two skins: still none from the skins", 2, 3},
      {"three skins: after skin 1", 3, 4},
      {"six skins: after skins 1 to 4", 6, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset_All_Variables();
    All.Run_Mode_Fullscreen = True32;
    Fill_Skins(c.Skins);
    int advances = 0, completes = 0;
    std::vector<int> order;
    // order records 1 per advance and 2 per completion, so its last entry shows that completion
    // came after every advance.
    Upload_Scene_Textures([&] { ++advances; order.push_back(1); }, [&] { ++completes; order.push_back(2); });
    EXPECT_EQ(advances, c.Advances);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(order.back(), 2) << "the bar is set to 110 last";
  }
}

TEST_F(Texture_Upload, Pending_Messages_Run_Before_Each_Skin_And_A_Quit_Stays_Queued) {
  All.Run_Mode_Fullscreen = True32;
  Fill_Skins(3);
  // A window whose procedure logs "message", so a dispatched message shows up among the GL events.
  Window_Handle window = Window_New_Handle();
  Window_Set_Proc(window, [](const Window_Message&) -> intptr_t {
    Log->Events.push_back("message");
    return 0;
  });
  Post_Message(window, 1024); // a message of the application's own
  Post_Quit_Message(0);
  Upload_Scene_Textures(nullptr, nullptr);
  ASSERT_GE(Log_.Events.size(), 2u);
  // The posted message is handled right after the first event, before the first skin's work, and
  // only once.
  EXPECT_EQ(Log_.Events[1], "message");
  EXPECT_EQ(Count("message"), 1);
  Window_Message m;
  // The quit message is left queued rather than consumed by the upload.
  ASSERT_TRUE(Peek_Message(m));
  EXPECT_EQ(m.Message, static_cast<uint32_t>(WM_QUIT)) << "the render loop still sees the quit";
}

TEST_F(Texture_Upload, The_Start_Skin_Is_Never_The_Last_With_Random_Skins) {
  // One skin: start skin 1, both layers show it.
  All.Run_Mode_Fullscreen = True32;
  // With a single skin the start skin is 1 and both layers show its texture.
  Fill_Skins(1);
  Upload_Scene_Textures(nullptr, nullptr);
  EXPECT_EQ(All.Current_Skin, 1);
  EXPECT_EQ(All.Tunnel_Texture_A, All.Skin_Textures[0]);
  EXPECT_EQ(All.Tunnel_Texture_B, All.Skin_Textures[0]);

  // Three skins over many seeds: start skin 1 or 2, layer B the next skin.
  std::set<int> seen;
  // Over 200 seeds the start skin is always 1 or 2 of 3 and both are seen, so skin 3, the last, is
  // never the start.
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    Reset_All_Variables();
    All.Run_Mode_Fullscreen = True32;
    Fill_Skins(3);
    Random_Set_State(seed);
    Upload_Scene_Textures(nullptr, nullptr);
    const auto& s = All;
    ASSERT_TRUE(s.Current_Skin == 1 || s.Current_Skin == 2) << "seed " << seed << ": " << s.Current_Skin;
    seen.insert(s.Current_Skin);
    // Current_Skin counts from 1: layer A shows Skin_Textures[Current_Skin - 1] and layer B
    // Skin_Textures[Current_Skin], the next skin, which exists because the start is never the
    // last.
    EXPECT_EQ(s.Tunnel_Texture_A, s.Skin_Textures[static_cast<size_t>(s.Current_Skin - 1)]);
    EXPECT_EQ(s.Tunnel_Texture_B, s.Skin_Textures[static_cast<size_t>(s.Current_Skin)]);
  }
  EXPECT_EQ(seen, (std::set<int>{1, 2}));

  // Without random skins: skin 1.
  Reset_All_Variables();
  All.Run_Mode_Fullscreen = True32;
  // With random skins off the start is skin 1, so layer B shows skin 2's texture at index 1.
  All.Use_Random_Skins = False32;
  Fill_Skins(3);
  Upload_Scene_Textures(nullptr, nullptr);
  EXPECT_EQ(All.Current_Skin, 1);
  EXPECT_EQ(All.Tunnel_Texture_B, All.Skin_Textures[1]);
}

TEST_F(Texture_Upload, A_Recorded_Size_That_Disagrees_With_The_Picture_Is_Not_Trusted) {
  All.Run_Mode_Fullscreen = True32;
  Fill_Skins(1);
  // The recorded width disagrees with the 8 x 4 picture, and the upload must still build 8x4.
  All.Skin_Widths[0] = 4096; // larger than the pixels held
  Upload_Scene_Textures(nullptr, nullptr);
  Finish_Texture_Uploads();
  EXPECT_EQ(Count("build 8x4 RGBA"), 1);
}

TEST_F(Texture_Upload, The_Preview_Skin_Is_Fitted_Tiled_And_Replaces_The_Last_One) {
  // Entry 1 is 300 x 200, entry 2 is 64 x 48, and entry 3 is three bytes that are no JPEG; skin 7
  // has no entry at all.
  Use_Library({{"JPEG/Texx_01", Jpeg(300, 200)}, {"JPEG/Texx_02", Jpeg(64, 48)}, {"JPEG/Texx_03", Bytes{1, 2, 3}}});
  All.Run_Mode_Settings = True32;
  struct Step {
    const char* Name;
    int Number;
    bool Ok;
    const char* Built; // nullptr: nothing built
    const char* Deleted;
  } steps[] = {
      {"skin 1: fitted to 256 x 256, not tiled", 1, true, "build 256x256 RGBA", nullptr},
      {"skin 2: small enough, tiled", 2, true, "build 128x96 RGBA", "delete 1"},
      {"skin 1 again", 1, true, "build 256x256 RGBA", "delete 2"},
      {"a missing skin", 7, false, nullptr, nullptr},
      {"a damaged skin", 3, false, nullptr, nullptr},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Name);
    Log_.Events.clear();
    const uint32_t before = All.Tunnel_Texture_A;
    // Each successful load builds a new texture (names 1, 2, 3 in turn) and only then deletes the
    // texture it replaces.
    EXPECT_EQ(Load_Preview_Skin(step.Number), step.Ok);
    std::vector<std::string> expected;
    if (step.Built) expected.push_back(step.Built);
    if (step.Deleted) expected.push_back(step.Deleted);
    EXPECT_EQ(Log_.Events, expected);
    // On success layer A holds the name just generated; a failed load leaves it as it was.
    EXPECT_EQ(All.Tunnel_Texture_A, step.Ok ? Log_.Next_Name : before);
  }
  // A texture another slot still shows is kept.
  All.Tunnel_Texture_B = All.Tunnel_Texture_A;
  Log_.Events.clear();
  EXPECT_TRUE(Load_Preview_Skin(2));
  EXPECT_EQ(Log_.Events, (std::vector<std::string>{"build 128x96 RGBA"}));
  // The full-screen run keeps the picture's size.
  All.Run_Mode_Settings = False32;
  All.Run_Mode_Fullscreen = True32;
  Log_.Events.clear();
  EXPECT_TRUE(Load_Preview_Skin(1));
  EXPECT_EQ(Log_.Events.front(), "build 300x200 RGBA");
}

} // namespace
