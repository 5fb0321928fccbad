#include "platform/Bmp_File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

uint32_t Get_U32(std::string_view b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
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

// Pictures larger than this are refused rather than allocated.
constexpr uint64_t Max_Pixels = 64ull * 1024 * 1024;

} // namespace

namespace {

// Where the pixels of a bitmap file are and how to read them, from the head
// of the file (its headers and palette) and the file's whole size.
struct Bmp_Layout {
  int32_t Width = 0;
  int64_t Rows = 0;
  bool Top_Down = false;
  uint16_t Bits = 0;
  uint64_t Stride = 0;      // bytes of one row in the file, padded to 4
  uint64_t Data_Offset = 0; // where the first row in the file begins
  uint32_t Colours = 0;     // palette entries (8-bit files)
  size_t Palette_At = 0;    // offset of the palette in the head
};

// The reason, or nothing when the layout is sound. `head` holds at least the
// headers and the palette; `file_size` is the size of the whole file, which
// must hold every row. `max_pixels` bounds the picture (0: no bound).
const char* Bmp_Parse(std::string_view head, uint64_t file_size, uint64_t max_pixels, Bmp_Layout& l) {
  if (head.size() < 54 || head[0] != 'B' || head[1] != 'M') return "not a bitmap file";
  l.Data_Offset = Get_U32(head, 10);
  uint32_t header_size = Get_U32(head, 14);
  if (header_size < 40 || 14 + uint64_t{header_size} > head.size()) return "bitmap header too short";
  l.Width = static_cast<int32_t>(Get_U32(head, 18));
  auto height = static_cast<int32_t>(Get_U32(head, 22));
  l.Bits = Get_U16(head, 28);
  uint32_t compression = Get_U32(head, 30);
  l.Top_Down = height < 0;
  l.Rows = l.Top_Down ? -int64_t{height} : height;
  if (l.Width <= 0 || l.Rows <= 0 || l.Width > 65535 || l.Rows > 65535 ||
      (max_pixels && uint64_t(l.Width) * uint64_t(l.Rows) > max_pixels))
    return "bitmap size out of range";
  if (!(compression == 0 || (compression == 3 && l.Bits == 32))) return "compressed bitmaps are not read";
  if (l.Bits != 24 && l.Bits != 32 && l.Bits != 8) return "only 8-, 24- and 32-bit bitmaps are read";
  l.Stride = (uint64_t(l.Width) * l.Bits / 8 + 3) / 4 * 4;
  if (l.Data_Offset > file_size || l.Stride * uint64_t(l.Rows) > file_size - l.Data_Offset)
    return "bitmap data is cut short";
  l.Colours = l.Bits == 8 ? (Get_U32(head, 46) ? Get_U32(head, 46) : 256) : 0;
  l.Palette_At = 14 + header_size;
  if (l.Bits == 8 && (l.Colours > 256 || l.Palette_At + uint64_t{l.Colours} * 4 > std::min<uint64_t>(l.Data_Offset, head.size())))
    return "bitmap palette is cut short";
  return nullptr;
}

// Converts one file row into picture pixels, sampling source column
// column[x] (in pixels) for each output column x.
void Bmp_Convert_Row(const Bmp_Layout& l, std::string_view head, const char* src, const std::vector<uint32_t>& column,
                     uint8_t* dst) {
  const size_t out_bpp = l.Bits == 32 ? 4 : 3;
  for (size_t x = 0; x < column.size(); ++x, dst += out_bpp) {
    uint32_t sx = column[x];
    if (l.Bits == 8) {
      uint8_t index = static_cast<uint8_t>(src[sx]);
      if (index >= l.Colours) index = 0;
      std::memcpy(dst, head.data() + l.Palette_At + index * 4, 3);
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

} // namespace

std::optional<Pixel_Picture> Bmp_Decode(std::string_view b, std::string* error) {
  Bmp_Layout l;
  if (const char* why = Bmp_Parse(b, b.size(), Max_Pixels, l)) {
    if (error) *error = why;
    return std::nullopt;
  }
  Pixel_Picture p;
  p.Width = l.Width;
  p.Height = static_cast<int32_t>(l.Rows);
  p.Bits_Per_Pixel = l.Bits == 32 ? 32 : 24;
  p.Pixels.resize(static_cast<size_t>(p.Row_Bytes()) * p.Height);
  std::vector<uint32_t> column = Bmp_Samples(static_cast<uint32_t>(l.Width), static_cast<uint32_t>(l.Width));
  for (int64_t y = 0; y < l.Rows; ++y) {
    int64_t file_row = l.Top_Down ? y : l.Rows - 1 - y;
    Bmp_Convert_Row(l, b, b.data() + l.Data_Offset + file_row * l.Stride, column,
                    &p.Pixels[static_cast<size_t>(y) * p.Row_Bytes()]);
  }
  return p;
}

std::optional<Pixel_Picture> Bmp_Read_File_Reduced(const std::string& path, int32_t max_width, int32_t max_height,
                                                   std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<Pixel_Picture> {
    if (error) *error = why;
    return std::nullopt;
  };
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(std::string("cannot open the file: ") + std::strerror(errno));
  struct Closer {
    int Fd;
    ~Closer() { close(Fd); }
  } closer{fd};
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return fail("not a regular file");
  const uint64_t file_size = static_cast<uint64_t>(st.st_size);
  // The headers and the palette are in the first few hundred bytes.
  std::string head(static_cast<size_t>(std::min<uint64_t>(file_size, 64 * 1024)), '\0');
  if (pread(fd, head.data(), head.size(), 0) != static_cast<ssize_t>(head.size()))
    return fail("cannot read the file");
  Bmp_Layout l;
  if (const char* why = Bmp_Parse(head, file_size, 0, l)) return fail(why);

  Pixel_Picture p;
  p.Width = std::min(l.Width, std::max(max_width, 1));
  p.Height = static_cast<int32_t>(std::min<int64_t>(l.Rows, std::max(max_height, 1)));
  p.Bits_Per_Pixel = l.Bits == 32 ? 32 : 24;
  p.Pixels.resize(static_cast<size_t>(p.Row_Bytes()) * p.Height);
  std::vector<uint32_t> column = Bmp_Samples(static_cast<uint32_t>(p.Width), static_cast<uint32_t>(l.Width));
  std::vector<uint32_t> row = Bmp_Samples(static_cast<uint32_t>(p.Height), static_cast<uint32_t>(l.Rows));
  std::string line(static_cast<size_t>(l.Stride), '\0');
  for (int32_t y = 0; y < p.Height; ++y) {
    int64_t sy = row[static_cast<size_t>(y)];
    int64_t file_row = l.Top_Down ? sy : l.Rows - 1 - sy;
    auto at = static_cast<off_t>(l.Data_Offset + static_cast<uint64_t>(file_row) * l.Stride);
    if (pread(fd, line.data(), line.size(), at) != static_cast<ssize_t>(line.size()))
      return fail("the bitmap's rows cannot be read");
    Bmp_Convert_Row(l, head, line.data(), column, &p.Pixels[static_cast<size_t>(y) * p.Row_Bytes()]);
  }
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
  Put_U32(out, 2835); // 72 dpi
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
