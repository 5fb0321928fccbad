#include "platform/Bmp_File.h"

#include "platform/Platform_Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

uint32_t Get_U32(std::string_view b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t Get_U16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
void Put_U32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put_U16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// Pictures larger than this (4096 x 4096) are refused rather than allocated;
// a compressed picture is held to it by both readers, as a few hundred bytes
// of run-length data may claim any size and cost seconds to expand. Every
// picture the programs decode whole is far smaller (the larger custom
// pictures are read reduced, and only run-length ones are bounded there).
constexpr uint64_t Max_Pixels = 16ull * 1024 * 1024;

// Compression kinds of the bitmap header.
constexpr uint32_t Bmp_Rgb = 0, Bmp_Rle8 = 1, Bmp_Rle4 = 2, Bmp_Bitfields = 3, Bmp_Alpha_Bitfields = 6;

// One colour channel of a packed pixel (16 or 32 bits): where its bits lie.
struct Bmp_Channel {
  uint32_t Mask = 0;
  int Shift = 0;
  uint32_t Max = 0;  // the channel's largest value (Mask >> Shift); 0 for no channel

  // The channel of `pixel` on the scale 0..255 (`absent` when there is none).
  uint8_t Of(uint32_t pixel, uint8_t absent) const {
    if (Max == 0) return absent;
    const uint64_t v = (pixel & Mask) >> Shift;
    return static_cast<uint8_t>((v * 255 + Max / 2) / Max);
  }
};

// A mask whose set bits are one run (or none); false for scattered bits.
bool Bmp_Make_Channel(uint32_t mask, Bmp_Channel& c) {
  c = {};
  if (mask == 0) return true;
  c.Mask = mask;
  while (((mask >> c.Shift) & 1u) == 0) ++c.Shift;
  c.Max = mask >> c.Shift;
  return (c.Max & (c.Max + 1)) == 0;
}

}  // namespace

namespace {

// Where the pixels of a bitmap file are and how to read them, from the head
// of the file (its headers and palette) and the file's whole size.
struct Bmp_Layout {
  int32_t Width = 0;
  int64_t Rows = 0;
  bool Top_Down = false;
  uint16_t Bits = 0;             // 1, 4, 8, 16, 24 or 32
  uint32_t Compression = 0;      // Bmp_Rgb, Bmp_Rle8, Bmp_Rle4 or bit fields
  uint64_t Stride = 0;           // bytes of one row in the file, padded to 4
  uint64_t Data_Offset = 0;      // where the first row (or the run-length data) begins
  uint64_t Data_End = 0;         // the file's size
  uint32_t Colours = 0;          // palette entries (1-, 4- and 8-bit files)
  uint8_t Palette[256][3] = {};  // blue, green, red
  bool Packed = false;           // 16- or 32-bit pixels read through Channels
  Bmp_Channel Channels[4];       // blue, green, red, alpha
  bool Rle() const { return Compression == Bmp_Rle8 || Compression == Bmp_Rle4; }
  int Out_Bytes() const { return Bits == 32 ? 4 : 3; }
};

// The reason, or nothing when the layout is sound. `head` holds at least the
// headers and the palette; `file_size` is the size of the whole file, which
// must hold every row. `max_pixels` bounds the picture (0: no bound).
const char* Bmp_Parse(std::string_view head, uint64_t file_size, uint64_t max_pixels, Bmp_Layout& l) {
  if (head.size() < 26 || head[0] != 'B' || head[1] != 'M') return "not a bitmap file";
  l.Data_Offset = Get_U32(head, 10);
  l.Data_End = file_size;
  const uint32_t header_size = Get_U32(head, 14);
  const bool core = header_size == 12;  // the oldest header: 16-bit sides, 3-byte palette entries
  if ((!core && header_size < 40) || 14 + uint64_t{header_size} > head.size()) return "bitmap header too short";
  uint32_t used_colours = 0;
  size_t palette_at = 14 + header_size;
  if (core) {
    l.Width = Get_U16(head, 18);
    l.Rows = Get_U16(head, 20);
    l.Bits = Get_U16(head, 24);
    l.Compression = Bmp_Rgb;
  } else {
    l.Width = static_cast<int32_t>(Get_U32(head, 18));
    const auto height = static_cast<int32_t>(Get_U32(head, 22));
    l.Bits = Get_U16(head, 28);
    l.Compression = Get_U32(head, 30);
    used_colours = Get_U32(head, 46);
    l.Top_Down = height < 0;
    l.Rows = l.Top_Down ? -int64_t{height} : height;
  }
  if (l.Width <= 0 || l.Rows <= 0 || l.Width > 65535 || l.Rows > 65535) return "bitmap size out of range";
  const uint64_t pixels = uint64_t(l.Width) * uint64_t(l.Rows);
  if ((max_pixels && pixels > max_pixels) || (l.Rle() && pixels > Max_Pixels)) return "bitmap size out of range";
  if (l.Bits != 1 && l.Bits != 4 && l.Bits != 8 && l.Bits != 16 && l.Bits != 24 && l.Bits != 32)
    return "a bitmap has 1, 4, 8, 16, 24 or 32 bits per pixel";
  const bool fields = l.Compression == Bmp_Bitfields || l.Compression == Bmp_Alpha_Bitfields;
  if (!(l.Compression == Bmp_Rgb || (l.Compression == Bmp_Rle8 && l.Bits == 8) ||
        (l.Compression == Bmp_Rle4 && l.Bits == 4) || (fields && (l.Bits == 16 || l.Bits == 32))))
    return "the bitmap's compression does not match its pixels";
  if (l.Rle() && l.Top_Down) return "a top-down bitmap cannot be run-length compressed";

  // The channels of packed pixels: the masks follow a 40-byte header, or are
  // part of a longer one.
  if (l.Bits == 16 || l.Bits == 32) {
    uint32_t masks[4] = {0x001Fu, 0x03E0u, 0x7C00u, 0};  // 16 bits: 5 bits each
    if (fields) {
      const bool alpha = l.Compression == Bmp_Alpha_Bitfields || header_size >= 56;
      if (54 + (alpha ? 16u : 12u) > head.size()) return "bitmap header too short";
      masks[2] = Get_U32(head, 54);
      masks[1] = Get_U32(head, 58);
      masks[0] = Get_U32(head, 62);
      masks[3] = alpha ? Get_U32(head, 66) : 0;
      if (header_size == 40) palette_at += l.Compression == Bmp_Alpha_Bitfields ? 16 : 12;
    }
    const bool plain_32 =
        l.Bits == 32 && (!fields || (masks[0] == 0xFFu && masks[1] == 0xFF00u && masks[2] == 0xFF0000u &&
                                     (masks[3] == 0 || masks[3] == 0xFF000000u)));
    l.Packed = !plain_32;
    if (l.Packed) {
      for (int c = 0; c < 4; ++c) {
        if (l.Bits == 16 && masks[c] > 0xFFFFu) return "the bitmap's bit fields do not fit its pixels";
        if (!Bmp_Make_Channel(masks[c], l.Channels[c])) return "the bitmap's bit fields are not contiguous";
      }
    }
  }

  l.Stride = (uint64_t(l.Width) * l.Bits + 31) / 32 * 4;
  if (l.Data_Offset > file_size) return "bitmap data is cut short";
  if (!l.Rle() && l.Stride * uint64_t(l.Rows) > file_size - l.Data_Offset) return "bitmap data is cut short";

  if (l.Bits <= 8) {
    const uint32_t entry = core ? 3 : 4;
    const uint32_t full = 1u << l.Bits;
    l.Colours = used_colours ? used_colours : full;
    if (l.Colours > 256) return "bitmap palette is too large";
    const uint64_t room = std::min<uint64_t>(l.Data_Offset, head.size());
    // The oldest header has no count: its palette is what lies before the data.
    if (core && palette_at + uint64_t{l.Colours} * entry > room && room > palette_at)
      l.Colours = static_cast<uint32_t>(std::min<uint64_t>(l.Colours, (room - palette_at) / entry));
    if (l.Colours == 0 || palette_at + uint64_t{l.Colours} * entry > room) return "bitmap palette is cut short";
    for (uint32_t i = 0; i < l.Colours; ++i) std::memcpy(l.Palette[i], head.data() + palette_at + size_t{i} * entry, 3);
  }
  return nullptr;
}

// Pixel `x` of a file row: a palette index, or the packed bits of a 16- or
// 32-bit pixel.
uint32_t Bmp_Raw_Pixel(const char* row, uint32_t x, uint16_t bits) {
  const auto* b = reinterpret_cast<const uint8_t*>(row);
  switch (bits) {
    case 1:
      return (b[x / 8] >> (7 - x % 8)) & 1u;
    case 4:
      return (b[x / 2] >> (x % 2 ? 0 : 4)) & 0xFu;
    case 8:
      return b[x];
    case 16:
      return uint32_t{b[2 * x]} | uint32_t{b[2 * x + 1]} << 8;
    default:
      return uint32_t{b[4 * x]} | uint32_t{b[4 * x + 1]} << 8 | uint32_t{b[4 * x + 2]} << 16 |
             uint32_t{b[4 * x + 3]} << 24;
  }
}

// Writes the picture pixel of palette index `index` (an index past the
// palette takes its first colour).
void Bmp_Put_Index(const Bmp_Layout& l, uint32_t index, uint8_t* dst) {
  std::memcpy(dst, l.Palette[index < l.Colours ? index : 0], 3);
}

// Converts one file row into picture pixels, sampling source column
// column[x] (in pixels) for each output column x. `indices` rows (from the
// run-length reader) hold one palette index per byte.
void Bmp_Convert_Row(const Bmp_Layout& l, const char* src, bool indices, const std::vector<uint32_t>& column,
                     uint8_t* dst) {
  const size_t out_bpp = static_cast<size_t>(l.Out_Bytes());
  for (size_t x = 0; x < column.size(); ++x, dst += out_bpp) {
    const uint32_t sx = column[x];
    if (indices) {
      Bmp_Put_Index(l, static_cast<uint8_t>(src[sx]), dst);
    } else if (l.Bits <= 8) {
      Bmp_Put_Index(l, Bmp_Raw_Pixel(src, sx, l.Bits), dst);
    } else if (l.Packed) {
      const uint32_t pixel = Bmp_Raw_Pixel(src, sx, l.Bits);
      for (int c = 0; c < 3; ++c) dst[c] = l.Channels[c].Of(pixel, 0);
      if (out_bpp == 4) dst[3] = l.Channels[3].Of(pixel, 255);
    } else {
      std::memcpy(dst, src + size_t{sx} * out_bpp, out_bpp);
    }
  }
}

// Source index of each of `out` samples over `in` (out <= in): i * in / out.
std::vector<uint32_t> Bmp_Samples(uint32_t out, uint32_t in) {
  std::vector<uint32_t> at(out);
  for (uint32_t i = 0; i < out; ++i) at[i] = static_cast<uint32_t>(uint64_t{i} * in / out);
  return at;
}

// The bytes of a bitmap file, wherever they are: in memory or in a file.
class Bmp_Bytes {
 public:
  virtual ~Bmp_Bytes() = default;
  // Exactly `n` bytes at `at`, or false.
  virtual bool Read(uint64_t at, char* out, size_t n) = 0;
};

class Bmp_Memory_Bytes final : public Bmp_Bytes {
 public:
  explicit Bmp_Memory_Bytes(std::string_view bytes) : Bytes_(bytes) {}
  bool Read(uint64_t at, char* out, size_t n) override {
    if (at > Bytes_.size() || n > Bytes_.size() - at) return false;
    std::memcpy(out, Bytes_.data() + at, n);
    return true;
  }

 private:
  std::string_view Bytes_;
};

class Bmp_File_Bytes final : public Bmp_Bytes {
 public:
  explicit Bmp_File_Bytes(int fd) : Fd_(fd) {}
  bool Read(uint64_t at, char* out, size_t n) override {
    size_t done = 0;
    while (done < n) {
      const ssize_t got = pread(Fd_, out + done, n - done, static_cast<off_t>(at + done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      done += static_cast<size_t>(got);
    }
    return true;
  }

 private:
  int Fd_;
};

// The run-length data read byte by byte, a block at a time.
class Bmp_Stream {
 public:
  Bmp_Stream(Bmp_Bytes& bytes, uint64_t at, uint64_t end) : Bytes_(bytes), At_(at), End_(end) {}
  bool Next(uint8_t& byte) {
    if (Used_ == Held_) {
      if (At_ >= End_) return false;
      Held_ = static_cast<size_t>(std::min<uint64_t>(sizeof Block_, End_ - At_));
      if (!Bytes_.Read(At_, Block_, Held_)) return false;
      At_ += Held_;
      Used_ = 0;
    }
    byte = static_cast<uint8_t>(Block_[Used_++]);
    return true;
  }

 private:
  Bmp_Bytes& Bytes_;
  uint64_t At_, End_;
  char Block_[16384];
  size_t Held_ = 0, Used_ = 0;
};

// Reads the run-length data into `p`: each file row is expanded into
// palette indices and, when the picture keeps it, converted. Rows run
// bottom-up; pixels the data skips (end of line, delta, end of picture)
// take palette entry 0; runs past the right edge are cut there.
const char* Bmp_Read_Rle(const Bmp_Layout& l, Bmp_Bytes& bytes, const std::vector<uint32_t>& column,
                         const std::vector<uint32_t>& row, Pixel_Picture& p) {
  // The picture row each file row goes to, or -1.
  std::vector<int32_t> target(static_cast<size_t>(l.Rows), -1);
  for (size_t y = 0; y < row.size(); ++y) target[static_cast<size_t>(l.Rows - 1 - row[y])] = static_cast<int32_t>(y);
  std::string indices(static_cast<size_t>(l.Width), '\0');
  int64_t file_row = 0;
  uint64_t x = 0;
  auto finish_row = [&] {
    if (const int32_t y = target[static_cast<size_t>(file_row)]; y >= 0)
      Bmp_Convert_Row(l, indices.data(), true, column, &p.Pixels[static_cast<size_t>(y) * p.Row_Bytes()]);
    std::fill(indices.begin(), indices.end(), '\0');
    ++file_row;
  };
  auto put = [&](uint8_t index) {
    if (x < uint64_t(l.Width)) indices[x] = static_cast<char>(index);
    ++x;
  };
  const bool four = l.Compression == Bmp_Rle4;
  Bmp_Stream in(bytes, l.Data_Offset, l.Data_End);
  while (file_row < l.Rows) {
    uint8_t count = 0, value = 0;
    if (!in.Next(count) || !in.Next(value)) {
      // Data that ends in the last row lacks only its end marks.
      if (file_row < l.Rows - 1) return "bitmap data is cut short";
      finish_row();
      break;
    }
    if (count > 0) {
      for (int i = 0; i < count; ++i) put(four ? (i % 2 ? value & 0xF : value >> 4) : value);
    } else if (value == 0) {  // end of line
      finish_row();
      x = 0;
    } else if (value == 1) {  // end of picture
      while (file_row < l.Rows) finish_row();
    } else if (value == 2) {  // delta: right and up
      uint8_t dx = 0, dy = 0;
      if (!in.Next(dx) || !in.Next(dy)) return "bitmap data is cut short";
      x += dx;
      for (int i = 0; i < dy && file_row < l.Rows; ++i) finish_row();
    } else {  // absolute: `value` pixels as they are, padded to 16 bits
      const int stored = four ? (value + 1) / 2 : value;
      for (int i = 0; i < stored; ++i) {
        uint8_t b = 0;
        if (!in.Next(b)) return "bitmap data is cut short";
        if (!four) {
          put(b);
        } else {
          put(b >> 4);
          if (2 * i + 1 < value) put(b & 0xF);
        }
      }
      uint8_t pad = 0;
      if (stored % 2 && !in.Next(pad)) return "bitmap data is cut short";
    }
  }
  return nullptr;
}

// Reads the pixels of a parsed bitmap into `p`, whose size is already
// width x height (at most the bitmap's): rows and columns sampled.
const char* Bmp_Read_Pixels(const Bmp_Layout& l, Bmp_Bytes& bytes, Pixel_Picture& p) {
  p.Bits_Per_Pixel = l.Out_Bytes() * 8;
  p.Pixels.assign(static_cast<size_t>(p.Row_Bytes()) * static_cast<size_t>(p.Height), 0);
  const std::vector<uint32_t> column = Bmp_Samples(static_cast<uint32_t>(p.Width), static_cast<uint32_t>(l.Width));
  const std::vector<uint32_t> row = Bmp_Samples(static_cast<uint32_t>(p.Height), static_cast<uint32_t>(l.Rows));
  if (l.Rle()) return Bmp_Read_Rle(l, bytes, column, row, p);
  std::string line(static_cast<size_t>(l.Stride), '\0');
  for (int32_t y = 0; y < p.Height; ++y) {
    const int64_t sy = row[static_cast<size_t>(y)];
    const int64_t file_row = l.Top_Down ? sy : l.Rows - 1 - sy;
    if (!bytes.Read(l.Data_Offset + static_cast<uint64_t>(file_row) * l.Stride, line.data(), line.size()))
      return "the bitmap's rows cannot be read";
    Bmp_Convert_Row(l, line.data(), false, column, &p.Pixels[static_cast<size_t>(y) * p.Row_Bytes()]);
  }
  return nullptr;
}

}  // namespace

std::optional<Pixel_Picture> Bmp_Decode(std::string_view b, std::string* error) {
  auto fail = [&](const char* why) -> std::optional<Pixel_Picture> {
    if (error) *error = why;
    return std::nullopt;
  };
  Bmp_Layout l;
  if (const char* why = Bmp_Parse(b, b.size(), Max_Pixels, l)) return fail(why);
  Pixel_Picture p;
  p.Width = l.Width;
  p.Height = static_cast<int32_t>(l.Rows);
  Bmp_Memory_Bytes bytes(b);
  if (const char* why = Bmp_Read_Pixels(l, bytes, p)) return fail(why);
  return p;
}

std::optional<Pixel_Picture> Bmp_Read_File_Reduced(const std::string& path, int32_t max_width, int32_t max_height,
                                                   std::string* error, File_Refusal* refusal) {
  auto fail = [&](const std::string& why) -> std::optional<Pixel_Picture> {
    if (error) *error = why;
    return std::nullopt;
  };
  auto file = Read_Only_File::Open(path, error, refusal);
  if (!file) return std::nullopt;
  const uint64_t file_size = file->Size();
  Bmp_File_Bytes bytes(file->Fd());
  // The headers and the palette are in the first few hundred bytes.
  std::string head(static_cast<size_t>(std::min<uint64_t>(file_size, 64 * 1024)), '\0');
  if (!bytes.Read(0, head.data(), head.size())) return fail("cannot read the file");
  Bmp_Layout l;
  if (const char* why = Bmp_Parse(head, file_size, 0, l)) return fail(why);
  Pixel_Picture p;
  p.Width = std::min(l.Width, std::max(max_width, 1));
  p.Height = static_cast<int32_t>(std::min<int64_t>(l.Rows, std::max(max_height, 1)));
  if (const char* why = Bmp_Read_Pixels(l, bytes, p)) return fail(why);
  return p;
}

std::vector<uint8_t> Bmp_Encode(const Pixel_Picture& p) {
  uint32_t stride = (static_cast<uint32_t>(p.Width) * 3 + 3) / 4 * 4;
  uint32_t data_size = stride * static_cast<uint32_t>(p.Height);
  std::vector<uint8_t> out;
  out.reserve(54 + data_size);
  out.push_back('B');
  out.push_back('M');
  Put_U32(out, 54 + data_size);
  Put_U32(out, 0);
  Put_U32(out, 54);
  Put_U32(out, 40);
  Put_U32(out, static_cast<uint32_t>(p.Width));
  Put_U32(out, static_cast<uint32_t>(p.Height));
  Put_U16(out, 1);
  Put_U16(out, 24);
  Put_U32(out, 0);
  Put_U32(out, data_size);
  Put_U32(out, 2835);  // 72 dpi
  Put_U32(out, 2835);
  Put_U32(out, 0);
  Put_U32(out, 0);
  int bpp = p.Bytes_Per_Pixel();
  for (int32_t y = p.Height - 1; y >= 0; --y) {
    const uint8_t* row = &p.Pixels[static_cast<size_t>(y) * p.Row_Bytes()];
    for (int32_t x = 0; x < p.Width; ++x) out.insert(out.end(), row + x * bpp, row + x * bpp + 3);
    out.insert(out.end(), stride - static_cast<uint32_t>(p.Width) * 3, 0);
  }
  return out;
}
