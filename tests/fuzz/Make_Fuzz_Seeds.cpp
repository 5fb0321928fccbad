// Make_Fuzz_Seeds: writes the seed corpus of every fuzz target, small files
// made here and by the asset generator's JPEG and zip writers (16 x 16
// pictures, a module of a few entries, settings files the settings run
// writes). The corpus in corpus/<target>/ was made with it; run it again
// (make_fuzz_seeds tests/fuzz/corpus) when a parser learns a new form worth
// a seed. Inputs a fuzzer found that once broke a target are kept beside
// the made seeds as they were found (finding-*). Not part of any test.
#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/settings/Dialog_Controls.h"
#include "glowsaver/settings/Save_and_Load_Config.h"
#include "platform/Bmp_File.h"
#include "resources/Jpeg_Writer.h"
#include "resources/Zip_Writer.h"
#include "tests/unit/Bmp_Variant_Writer.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Writes seed `name` of `target` under the corpus folder `root`.
void Put(const fs::path& root, const std::string& target, const std::string& name, const Bytes& bytes) {
  // Makes the target's folder first; an existing one is left as it is, and the file itself is
  // replaced whole.
  fs::create_directories(root / target);
  std::ofstream(root / target / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
// Converts the text byte for byte, including any NUL bytes inside it, so the command-line seeds
// and the byte-order mark reach the file unchanged.
void Put(const fs::path& root, const std::string& target, const std::string& name, const std::string& text) {
  Put(root, target, name, Bytes(text.begin(), text.end()));
}

// A 16 x 16 picture: a diagonal ramp in red and green, blue in bands.
Jpeg_Picture Ramp(int size) {
  // Needs a size of at least 2, since the ramps divide by size - 1. For size 16, x = 15 gives red
  // 255 and x = 0 gives 0, and blue alternates in 4 x 4 blocks: block (0,0) gets 40, block (1,0)
  // gets 200.
  Jpeg_Picture p(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      uint8_t* px = p.Pixel(x, y);
      px[0] = static_cast<uint8_t>(x * 255 / (size - 1));
      px[1] = static_cast<uint8_t>(y * 255 / (size - 1));
      px[2] = static_cast<uint8_t>((x / 4 + y / 4) % 2 ? 200 : 40);
    }
  return p;
}

// Pixels are pushed row by row from the top, three bytes each plus a fourth (128 + y) for 32 bits.
// The x * 16 byte wraps only past x = 15.
Pixel_Picture Ramp_Bgr(int width, int height, int bits) {
  Pixel_Picture p;
  p.Width = width;
  p.Height = height;
  p.Bits_Per_Pixel = bits;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      p.Pixels.push_back(static_cast<uint8_t>(x * 16));
      p.Pixels.push_back(static_cast<uint8_t>(y * 16));
      p.Pixels.push_back(static_cast<uint8_t>(255 - x * 8));
      if (bits == 32) p.Pixels.push_back(static_cast<uint8_t>(128 + y));
    }
  return p;
}

// Little-endian writes into bytes that must already exist: `b` has to reach at + 2 (or at + 4 for
// Put_U32).
void Put_U16(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put_U32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// A bitmap file of another layout than Bmp_Encode writes: 32 bits, or 8 bits
// with a palette, bottom-up or top-down.
Bytes Bmp_File_Of(const Pixel_Picture& p, int bits, bool top_down) {
  // Rows are padded to four bytes. A width of 7 at 8 bits takes 7 bytes and becomes 8, and the
  // pixels start after the 14- and 40-byte headers plus 16 four-byte palette entries: 54 + 64 =
  // 118.
  const uint32_t palette = bits == 8 ? 16 : 0;
  const uint32_t stride = (static_cast<uint32_t>(p.Width) * static_cast<uint32_t>(bits) / 8 + 3) / 4 * 4;
  const uint32_t offset = 54 + palette * 4;
  Bytes b(offset + stride * static_cast<uint32_t>(p.Height), 0);
  b[0] = 'B';
  b[1] = 'M';
  // The compression field at 30 stays 0 (uncompressed), and 46 gives the colours used.
  Put_U32(b, 2, static_cast<uint32_t>(b.size()));
  Put_U32(b, 10, offset);
  Put_U32(b, 14, 40);
  Put_U32(b, 18, static_cast<uint32_t>(p.Width));
  // The negated height, cast to 32 bits, reads back as a negative number, which marks a top-down
  // file.
  Put_U32(b, 22, static_cast<uint32_t>(top_down ? -p.Height : p.Height));
  Put_U16(b, 26, 1);
  Put_U16(b, 28, static_cast<uint16_t>(bits));
  Put_U32(b, 46, palette);
  for (uint32_t i = 0; i < palette; ++i) {
    // Each palette entry is blue, green, red, with the fourth byte left 0.
    b[54 + i * 4] = static_cast<uint8_t>(i * 16);
    b[54 + i * 4 + 1] = static_cast<uint8_t>(255 - i * 16);
    b[54 + i * 4 + 2] = static_cast<uint8_t>(i * 8);
  }
  const size_t bpp = static_cast<size_t>(p.Bytes_Per_Pixel());
  for (int y = 0; y < p.Height; ++y) {
    // A bottom-up file stores the last picture row first: with 4 rows, picture row 0 goes to file
    // row 3.
    const size_t file_row = static_cast<size_t>(top_down ? y : p.Height - 1 - y);
    for (int x = 0; x < p.Width; ++x) {
      const uint8_t* s =
          &p.Pixels[(static_cast<size_t>(y) * static_cast<size_t>(p.Width) + static_cast<size_t>(x)) * bpp];
      uint8_t* d = &b[offset + file_row * stride + static_cast<size_t>(x) * static_cast<size_t>(bits) / 8];
      if (bits == 8)
        d[0] = static_cast<uint8_t>((x + y) % 17);  // index 16 lies past the palette
      else
        for (size_t c = 0; c < 4; ++c) d[c] = c < bpp ? s[c] : 255;
    }
  }
  return b;
}

// The 18-byte TGA header: ID length, colour-map type, image type, map length at 5, map entry bits
// at 7, width and height at 12 and 14, depth, descriptor. The map's first index and the picture's
// origin stay 0.
Bytes Tga_Header(uint8_t type, uint16_t width, uint16_t height, uint8_t depth, uint8_t descriptor,
                 uint8_t id_length = 0, uint16_t map_length = 0, uint8_t map_bits = 0) {
  Bytes b(18, 0);
  b[0] = id_length;
  b[1] = map_length ? 1 : 0;
  b[2] = type;
  Put_U16(b, 5, map_length);
  b[7] = map_bits;
  Put_U16(b, 12, width);
  Put_U16(b, 14, height);
  b[16] = depth;
  b[17] = descriptor;
  return b;
}

void Make_Tga_Seeds(const fs::path& root) {
  const std::string t = "Fuzz_TGA";
  {  // 4 x 4, 32 bits, uncompressed, top-left
    // Descriptor 0x28 is 8 alpha bits (0x08) with the top-origin bit (0x20); the 64 pixel bytes
    // that follow are exactly 4 x 4 x 4.
    Bytes b = Tga_Header(2, 4, 4, 32, 0x28);
    for (int i = 0; i < 64; ++i) b.push_back(static_cast<uint8_t>(i * 4));
    Put(root, t, "uncompressed-32-top-left.tga", b);
  }
  {  // 4 x 2, 24 bits, run-length: a run, a raw packet, a run cut at the end
    // The packets 0x82 (a run of 3) and 0x01 (2 raw pixels) cover 5 of the 8 pixels, and then 0x85
    // asks for a run of 6 where only 3 remain.
    Bytes b = Tga_Header(10, 4, 2, 24, 0x00);
    Bytes body = {0x82, 10, 20, 30, 0x01, 1, 2, 3, 4, 5, 6, 0x85, 200, 100, 50};
    b.insert(b.end(), body.begin(), body.end());
    Put(root, t, "rle-24.tga", b);
  }
  {  // 3 x 1, 32 bits, right-to-left, with an ID field and a colour map
    // Descriptor 0x18 is 8 alpha bits plus the right-to-left bit (0x10). The body is the 4-byte
    // ID, then 2 map entries of 3 bytes, then 12 pixel bytes (3 x 4).
    Bytes b = Tga_Header(2, 3, 1, 32, 0x18, 4, 2, 24);
    Bytes body = {'f', 'o', 'n', 't', 1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 12; ++i) body.push_back(static_cast<uint8_t>(255 - i));
    b.insert(b.end(), body.begin(), body.end());
    Put(root, t, "id-map-right-to-left.tga", b);
  }
  {  // 16 x 8, 8 bits, short stream
    // The header asks for 16 x 8 = 128 pixel bytes and gets 40.
    Bytes b = Tga_Header(3, 16, 8, 8, 0x20);
    for (int i = 0; i < 40; ++i) b.push_back(static_cast<uint8_t>(i));
    Put(root, t, "short-8.tga", b);
  }
  {  // 2 x 2, 32 bits, run-length, top-left, right-to-left
    Bytes b = Tga_Header(10, 2, 2, 32, 0x38);
    // A raw packet of 1 pixel, a run of 1 and a raw packet of 2 give exactly the 4 pixels (16
    // bytes of colour).
    Bytes body = {0x00, 1, 2, 3, 4, 0x80, 5, 6, 7, 8, 0x01, 9, 10, 11, 12, 13, 14, 15, 16};
    b.insert(b.end(), body.begin(), body.end());
    Put(root, t, "rle-32-both-flips.tga", b);
  }
}

// The layouts picture programs write besides the above: 1 and 4 bits,
// run-length data, 16 bits, bit fields, the oldest and the longest header.
void Make_Bmp_Variant_Seeds(const fs::path& root) {
  namespace bv = bmp_variant;
  // A 7 x 5 picture takes 35 values. The first 12 are i / 4 (0, 1, 2), and the rest i * 7 % 16, so
  // every index stays below the 16 palette entries.
  bv::Picture palette{7, 5, {}, {}};
  for (int i = 0; i < 16; ++i)
    palette.Palette.push_back(
        {static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i * 16), static_cast<uint8_t>(i * 8)});
  for (int i = 0; i < 35; ++i) palette.Values.push_back(static_cast<uint32_t>(i < 12 ? i / 4 : i * 7 % 16));
  // Cut to two colours, with every value reduced mod 2, so each index fits a 1-bit picture.
  bv::Picture two = palette;
  two.Palette.resize(2);
  for (auto& v : two.Values) v %= 2;
  bv::Picture packed{7, 5, {}, {}};
  // The product wraps modulo 2^32, spreading the values over all 32 bits; the 16-bit copy keeps
  // only their low half.
  for (int i = 0; i < 35; ++i) packed.Values.push_back(static_cast<uint32_t>(i) * 2654435761u);
  bv::Picture packed_16 = packed;
  for (auto& v : packed_16.Values) v &= 0xFFFF;
  // The seeds hold references to the pictures above, which live until the loop that writes them
  // ends.
  struct Seed {
    const char* Name;
    const bv::Picture& Picture;
    bv::Options Options;
  } seeds[] = {
      {"mono-1.bmp", two, {1, bv::Rgb, false, 40, {}}},
      {"palette-4.bmp", palette, {4, bv::Rgb, false, 40, {}}},
      {"rle-4.bmp", palette, {4, bv::Rle4, false, 40, {}}},
      {"rle-8.bmp", palette, {8, bv::Rle8, false, 40, {}}},
      {"rgb-555.bmp", packed_16, {16, bv::Rgb, false, 40, {}}},
      {"bitfields-565.bmp", packed_16, {16, bv::Bitfields, false, 40, {0xF800, 0x07E0, 0x001F, 0}}},
      {"bitfields-rgba-v5.bmp", packed, {32, bv::Bitfields, false, 124, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}}},
      {"core-header-8.bmp", palette, {8, bv::Rgb, false, 12, {}}},
  };
  for (const Seed& s : seeds) Put(root, "Fuzz_Bmp", s.Name, bv::Write(s.Picture, s.Options));
}

// jpeg_16 and bmp_16 are handed back to be packed into the module seeds.
void Make_Picture_Seeds(const fs::path& root, Bytes& jpeg_16, Bytes& bmp_16) {
  jpeg_16 = Jpeg_Encode(Ramp(16), 75);
  Put(root, "Fuzz_Jpeg", "ramp-16-q75.jpg", jpeg_16);
  Put(root, "Fuzz_Jpeg", "ramp-16-q20.jpg", Jpeg_Encode(Ramp(16), 20));
  Put(root, "Fuzz_Jpeg", "ramp-8-q90.jpg", Jpeg_Encode(Ramp(8), 90));
  {
    Jpeg_Picture odd(13, 5);
    // 13 x 5 is not a multiple of the 8-pixel JPEG block in either direction; each byte gets i *
    // 7, wrapping at 256.
    for (size_t i = 0; i < odd.Rgb.size(); ++i) odd.Rgb[i] = static_cast<uint8_t>(i * 7);
    Put(root, "Fuzz_Jpeg", "odd-13x5-q60.jpg", Jpeg_Encode(odd, 60));
  }
  {  // cut in the middle of its scan
    // Keeps the first three quarters of the 16 x 16 file's bytes.
    Bytes cut(jpeg_16.begin(), jpeg_16.begin() + static_cast<std::ptrdiff_t>(jpeg_16.size() * 3 / 4));
    Put(root, "Fuzz_Jpeg", "ramp-16-cut.jpg", cut);
  }

  const Pixel_Picture p24 = Ramp_Bgr(16, 16, 24);
  bmp_16 = Bmp_Encode(p24);
  Put(root, "Fuzz_Bmp", "ramp-16-24.bmp", bmp_16);
  Put(root, "Fuzz_Bmp", "ramp-5x3-24.bmp", Bmp_Encode(Ramp_Bgr(5, 3, 24)));
  Put(root, "Fuzz_Bmp", "ramp-8-32-top-down.bmp", Bmp_File_Of(Ramp_Bgr(8, 8, 32), 32, true));
  // The 8-bit file takes its indexes from x and y alone, so the 24-bit source only supplies the
  // size.
  Put(root, "Fuzz_Bmp", "ramp-7x4-8-palette.bmp", Bmp_File_Of(Ramp_Bgr(7, 4, 24), 8, false));
  Make_Bmp_Variant_Seeds(root);
}

void Make_Module_Seeds(const fs::path& root, const Bytes& jpeg_16, const Bytes& bmp_16) {
  const fs::path folder = root / "Fuzz_Resource_Module";
  fs::create_directories(folder);
  // `stored` sets Already_Compressed, as for the JPEG entries.
  auto asset = [](std::string type, std::string name, Bytes bytes, bool stored) {
    Resgen_Asset a;
    a.Type = std::move(type);
    a.Name = std::move(name);
    a.Bytes = std::move(bytes);
    a.Already_Compressed = stored;
    return a;
  };
  auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
  struct Module {
    const char* Name;
    std::vector<Resgen_Asset> Assets;
  } modules[] = {
      {"library.bioTarvik",
       {asset("JPEG", "Texx_01", jpeg_16, true), asset("BITMAP", "LogoTarvik", bmp_16, false),
        asset("TXT_DATA", "txt_001", text("POINTS 3\r\n0 0 0\r\n1 0 0\r\n0 1 0\r\n"), false)}},
      {"pack.dtexx",
       {asset("JPEG", "Texx_01", jpeg_16, true), asset("jpeg", "TEXX_01", text("a twin in other case"), false),
        asset("SWF", "Flash_01", text("FWS movie"), false)}},
      {"odd-names.bioTarvik",
       {asset("TGA", "FONTLINES", Tga_Header(2, 1, 1, 32, 0), false), asset("TXT_DATA", "a/b", text("nested"), false),
        asset("", "no-type", text("left out"), false)}},
  };
  for (const auto& m : modules) {
    std::string error;
    // A failed module write prints the writer's reason and ends the program with status 1.
    if (!Zip_Write_Module((folder / m.Name).string(), m.Assets, &error)) {
      std::fprintf(stderr, "make_fuzz_seeds: %s\n", error.c_str());
      std::exit(1);
    }
  }
}

// The file a settings run writes (every key, as Save_Config spells it), and
// hand-edited variants of it.
void Make_Settings_Seeds(const fs::path& root) {
  // Settings are saved into a folder of their own after a full reset, so the file holds the
  // defaults as a settings run spells them; the folder is removed once the bytes are read back.
  const fs::path install = fs::temp_directory_path() / "glowsaver-fuzz-seeds";
  fs::create_directories(install);
  Reset_All_Variables();
  Reset_Settings_Controls();
  All.Install_Folder = install.string() + "/";
  All.Run_Mode_Settings = True32;
  Save_Config();
  std::ifstream in(install / Config_File_Name, std::ios::binary);
  std::stringstream saved;
  saved << in.rdbuf();
  fs::remove_all(install);
  const std::string full = saved.str();
  const std::string t = "Fuzz_Settings_File";
  Put(root, t, "saved-by-settings-run.navigator", full);

  // Drops every CR, turning CR LF endings into LF alone.
  std::string lf;
  for (char c : full)
    if (c != '\r') lf += c;
  Put(root, t, "lf-line-ends.navigator", lf);
  // The edits mix key case and spacing, hex in two notations, quotes, values past their sliders
  // and the 32-bit limits, a repeated section in other case, and a comment line.
  Put(root, t, "hand-edited.navigator",
      "; edited by hand\n"
      "[adjustment_form_section]\n"
      "  TrackBar_TunVelo / Position = -0x7FFFFFFF \n"
      "TrackBar_Gamma / Position=\"9999\"\n"
      "TrackBar_Skins_Quanto / MAX=$FFFFFFFF\n"
      "TrackBar_Skins_Quanto / Position=-5\n"
      "TrackBar_SkinChanger / Position=2147483647\n"
      "ComboBox_WatchSkins / ItemIndex=-2147483648\n"
      "ComboBox_SelectMusic / ItemIndex=77\n"
      "CheckListBox_10Textures / This Checked Items [ 0 ] ordinal number=2\n"
      "CheckListBox_10Textures / This Checked Items [ 1 ] ordinal number=9\n"
      "CheckBox_RandomVelo / Cheked or Not=0\n"
      "CheckBox_Default_Gamma / Cheked or Not=0\n"
      "Memo_of_Songs / Custom Song Path='/music/a song.mp3'\n"
      "RadioButton_WRAP / Cheked or Not=1\n"
      "RadioButton_24h .Checked=0\n"
      "[Adjustment_Form_Section]\n"
      "TrackBar_Volume / Position=100\n"
      "[Current StarBurst Blob Help Tentacle and SkinsPack image interleaving section]\n"
      "curr_Skins_Pack=2147483647\n");
  Put(root, t, "empty.navigator", std::string());
  // Drops every LF, so CR LF endings leave CR alone.
  std::string cr;
  for (char c : full)
    if (c != '\n') cr += c;
  Put(root, t, "cr-line-ends.navigator", cr);
  // Prepends the UTF-8 byte-order mark to the saved file.
  Put(root, t, "byte-order-mark.navigator", "\xEF\xBB\xBF" + full);
}

// The first piece stands for the XSCREENSAVER_WINDOW value, and an empty one leaves it empty.
void Make_Command_Line_Seeds(const fs::path& root) {
  struct Seed {
    const char* Name;
    std::vector<std::string> Pieces;  // XSCREENSAVER_WINDOW, then the arguments
  } seeds[] = {
      {"full-screen", {"", "/s"}},
      {"preview", {"", "/p", "4194305"}},
      {"settings", {"", "/c:1234"}},
      {"root", {"0x2a00007", "-root"}},
      {"window-id", {"", "--root", "--window-id", "0x400001"}},
      {"deterministic",
       {"", "--seed", "7", "--frames=120", "--offscreen", "--size", "640x480", "--save-frames", "1,60,120",
        "--save-dir=/tmp/frames", "--frame-ms", "16.5", "--press", "300:13,600:107", "--print-frame-rate", "/s"}},
  };
  for (const auto& seed : seeds) {
    std::string joined;
    for (size_t i = 0; i < seed.Pieces.size(); ++i) {
      // A NUL goes only between pieces, so n pieces give n - 1 NULs: "full-screen" becomes "\0/s",
      // the form Fuzz_Split_At_Nul splits back into {"", "/s"}.
      if (i > 0) joined += '\0';
      joined += seed.Pieces[i];
    }
    Put(root, "Fuzz_Command_Line", seed.Name, joined);
  }
}

}  // namespace

// Takes exactly one argument, the corpus folder, and exits with 2 otherwise.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds CORPUS_FOLDER\n");
    return 2;
  }
  const fs::path root = argv[1];
  Bytes jpeg_16, bmp_16;
  Make_Tga_Seeds(root);
  // Must run before the module seeds, which pack the 16 x 16 JPEG and bitmap it fills in.
  Make_Picture_Seeds(root, jpeg_16, bmp_16);
  Make_Module_Seeds(root, jpeg_16, bmp_16);
  Make_Settings_Seeds(root);
  Make_Command_Line_Seeds(root);
  return 0;
}
