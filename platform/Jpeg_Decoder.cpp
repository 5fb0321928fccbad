#include "platform/Jpeg_Decoder.h"

#include <turbojpeg.h>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <cstddef>
#include <cstdio>
// The library's message codes (JERR_...).
#include <jerror.h>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

struct Tj_Closer {
  void operator()(void* handle) const { tjDestroy(handle); }
};
using Tj_Handle = std::unique_ptr<void, Tj_Closer>;

void Set_Error(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// The fast interface's reading of the header: the picture's size, or false
// with the reason in *error (no data, a header it cannot read or place).
bool Tj_Read_Header(const Tj_Handle& tj, std::span<const uint8_t> bytes, int& width, int& height, std::string* error) {
  if (bytes.empty()) {
    Set_Error(error, "JPEG: no data");
    return false;
  }
  if (!tj) {
    Set_Error(error, std::string("JPEG: cannot start the decoder: ") + tjGetErrorStr2(nullptr));
    return false;
  }
  int subsampling = 0, colorspace = 0;
  // The library only reads the buffer; its interface is not const-correct.
  if (tjDecompressHeader3(tj.get(), const_cast<unsigned char*>(bytes.data()), bytes.size(), &width, &height,
                          &subsampling, &colorspace) != 0) {
    Set_Error(error, std::string("JPEG: not a readable JPEG header: ") + tjGetErrorStr2(tj.get()));
    return false;
  }
  return true;
}

bool Picture_Buffer_Matches(const Pixel_Picture& p) {
  if (p.Width < 0 || p.Height < 0) return false;
  if (p.Bits_Per_Pixel != 24 && p.Bits_Per_Pixel != 32) return false;
  return p.Pixels.size() ==
         static_cast<size_t>(p.Width) * static_cast<size_t>(p.Height) * static_cast<size_t>(p.Bytes_Per_Pixel());
}

// ---- the scaled decoder, on libjpeg's own interface (its scale_num /
// scale_denom and its memory limit have no TurboJPEG equivalent here).

// A progressive file with more scans than this is refused: a crafted one
// could otherwise make decoding endless (TurboJPEG's limit too).
constexpr int Jpeg_Max_Scans = 500;

struct Jpeg_Errors {
  jpeg_error_mgr Public;  // first: libjpeg sees only this part
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

// libjpeg's state for one file. The phases below each catch the library's
// errors with setjmp; their locals are all trivially destructible, so the
// jump skips no destructor.
struct Jpeg_Reader {
  jpeg_decompress_struct Info{};
  Jpeg_Errors Errors{};
  jpeg_progress_mgr Progress{};
  bool Created = false;
  Jpeg_Reader() = default;
  Jpeg_Reader(const Jpeg_Reader&) = delete;
  Jpeg_Reader& operator=(const Jpeg_Reader&) = delete;
  ~Jpeg_Reader() {
    if (Created) jpeg_destroy_decompress(&Info);
  }
};

[[noreturn]] void Jpeg_Error_Exit(j_common_ptr info) {
  auto* errors = reinterpret_cast<Jpeg_Errors*>(info->err);
  info->err->format_message(info, errors->Message);
  std::longjmp(errors->Jump, 1);
}

// A warning (premature end of data, a damaged marker) ends the decoding as
// an error: a half-grey picture is no picture. Trace messages are dropped.
void Jpeg_Emit_Message(j_common_ptr info, int level) {
  if (level < 0) Jpeg_Error_Exit(info);
}

void Jpeg_Count_Scans(j_common_ptr info) {
  auto* d = reinterpret_cast<j_decompress_ptr>(info);
  if (!info->is_decompressor || d->input_scan_number <= Jpeg_Max_Scans) return;
  auto* errors = reinterpret_cast<Jpeg_Errors*>(info->err);
  std::snprintf(errors->Message, sizeof errors->Message, "more than %d scans", Jpeg_Max_Scans);
  std::longjmp(errors->Jump, 1);
}

bool Jpeg_Read_Header(Jpeg_Reader& r, std::span<const uint8_t> bytes, uint64_t max_work_bytes) {
  r.Info.err = jpeg_std_error(&r.Errors.Public);
  r.Errors.Public.error_exit = Jpeg_Error_Exit;
  r.Errors.Public.emit_message = Jpeg_Emit_Message;
  if (setjmp(r.Errors.Jump)) return false;
  jpeg_create_decompress(&r.Info);
  r.Created = true;
  // Past this, the library asks for a backing store, which it does not
  // have: the decoding fails instead of growing.
  r.Info.mem->max_memory_to_use = static_cast<long>(std::min<uint64_t>(max_work_bytes, LONG_MAX));
  r.Progress.progress_monitor = Jpeg_Count_Scans;
  r.Info.progress = &r.Progress;
  jpeg_mem_src(&r.Info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&r.Info, TRUE);
  return true;
}

void Set_Refusal(Jpeg_Refusal* refusal, Jpeg_Refusal kind) {
  if (refusal) *refusal = kind;
}

// The header read and the picture's size checked against Jpeg_Max_Pixels;
// false with the reason in *error and its kind in *refusal.
bool Jpeg_Open(Jpeg_Reader& r, std::span<const uint8_t> bytes, uint64_t max_work_bytes, std::string* error,
               Jpeg_Refusal* refusal = nullptr) {
  if (bytes.empty()) {
    Set_Error(error, "JPEG: no data");
    Set_Refusal(refusal, Jpeg_Refusal::Not_Jpeg);
    return false;
  }
  if (!Jpeg_Read_Header(r, bytes, max_work_bytes)) {
    Set_Error(error, std::string("JPEG: not a readable JPEG header: ") + r.Errors.Message);
    Set_Refusal(refusal, Jpeg_Refusal::Not_Jpeg);
    return false;
  }
  const uint64_t width = r.Info.image_width, height = r.Info.image_height;
  if (width == 0 || height == 0 || width * height > Jpeg_Max_Pixels) {
    Set_Error(error,
              "JPEG: picture size " + std::to_string(width) + " x " + std::to_string(height) + " is out of range");
    Set_Refusal(refusal, width == 0 || height == 0 ? Jpeg_Refusal::Not_Jpeg : Jpeg_Refusal::Too_Large);
    return false;
  }
  return true;
}

bool Jpeg_Set_Scale(Jpeg_Reader& r, int32_t eighths, J_COLOR_SPACE color_space = JCS_EXT_BGR) {
  if (setjmp(r.Errors.Jump)) return false;
  r.Info.scale_num = static_cast<unsigned int>(eighths);
  r.Info.scale_denom = 8;
  r.Info.out_color_space = color_space;
  jpeg_calc_output_dimensions(&r.Info);
  return true;
}

bool Jpeg_Start(Jpeg_Reader& r) {
  if (setjmp(r.Errors.Jump)) return false;
  jpeg_start_decompress(&r.Info);
  return true;
}

// The rows straight into `out` (output_height rows of row_bytes bytes).
bool Jpeg_Read_Rows(Jpeg_Reader& r, uint8_t* out, size_t row_bytes) {
  if (setjmp(r.Errors.Jump)) return false;
  while (r.Info.output_scanline < r.Info.output_height) {
    JSAMPROW row = out + static_cast<size_t>(r.Info.output_scanline) * row_bytes;
    if (jpeg_read_scanlines(&r.Info, &row, 1) != 1) {
      std::snprintf(r.Errors.Message, sizeof r.Errors.Message, "the picture data ends early");
      return false;
    }
  }
  jpeg_finish_decompress(&r.Info);
  return true;
}

// The first `rows` rows into `out`; the rows after them but the last read
// through without making their pixels (the entropy decoding still runs, so
// damaged data is found as in a decoding), and the last one decoded into
// `last`, a row of scratch: skipping to the very end would take the rest of
// the data as read without looking at it.
bool Jpeg_Read_Top_Rows(Jpeg_Reader& r, uint8_t* out, size_t row_bytes, JDIMENSION rows, uint8_t* last) {
  if (setjmp(r.Errors.Jump)) return false;
  auto read_row = [&](JSAMPROW row) {
    if (jpeg_read_scanlines(&r.Info, &row, 1) == 1) return true;
    std::snprintf(r.Errors.Message, sizeof r.Errors.Message, "the picture data ends early");
    return false;
  };
  while (r.Info.output_scanline < rows)
    if (!read_row(out + static_cast<size_t>(r.Info.output_scanline) * row_bytes)) return false;
  const JDIMENSION rest = r.Info.output_height - r.Info.output_scanline;
  if (rest > 1 && jpeg_skip_scanlines(&r.Info, rest - 1) != rest - 1) {
    std::snprintf(r.Errors.Message, sizeof r.Errors.Message, "the picture data ends early");
    return false;
  }
  if (rest > 0 && !read_row(last)) return false;
  jpeg_finish_decompress(&r.Info);
  return true;
}

}  // namespace

std::optional<Jpeg_Top_Rows> Check_Jpeg_Top_Rows(std::span<const uint8_t> bytes, int32_t top_rows, std::string* error) {
  // Decode_Jpeg's decoder reads the header first and refuses what it cannot
  // place (a subsampling it does not know, say), which libjpeg itself would
  // decode: the check refuses it alike.
  int tj_width = 0, tj_height = 0;
  if (!Tj_Read_Header(Tj_Handle(tjInitDecompress()), bytes, tj_width, tj_height, error)) return std::nullopt;
  Jpeg_Reader reader;
  // No bound on the working memory beyond the size limit, as Decode_Jpeg.
  if (!Jpeg_Open(reader, bytes, UINT64_MAX, error)) return std::nullopt;
  const uint64_t width = reader.Info.image_width, height = reader.Info.image_height;
  // Blue, green, red, 255: the order and alpha of Decode_Jpeg's 32 bits.
  if (!Jpeg_Set_Scale(reader, 8, JCS_EXT_BGRA) || !Jpeg_Start(reader)) {
    Set_Error(error, std::string("JPEG: cannot be decoded: ") + reader.Errors.Message);
    return std::nullopt;
  }
  Jpeg_Top_Rows result;
  result.Width = static_cast<int32_t>(width);
  result.Height = static_cast<int32_t>(height);
  result.Top.Width = result.Width;
  result.Top.Height = static_cast<int32_t>(std::min<uint64_t>(static_cast<uint64_t>(std::max(top_rows, 0)), height));
  result.Top.Bits_Per_Pixel = 32;
  result.Top.Pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(result.Top.Height) * 4);
  std::vector<uint8_t> last(static_cast<size_t>(width) * 4);
  if (!Jpeg_Read_Top_Rows(reader, result.Top.Pixels.data(), static_cast<size_t>(result.Top.Row_Bytes()),
                          static_cast<JDIMENSION>(result.Top.Height), last.data())) {
    Set_Error(error, std::string("JPEG: damaged picture data: ") + reader.Errors.Message);
    return std::nullopt;
  }
  return result;
}

int32_t Jpeg_Scale_Eighths(int32_t width, int32_t height, int32_t fit_width, int32_t fit_height) {
  // libjpeg's scaled size is the full size times eighths / 8, rounded up.
  auto scaled = [](int64_t size, int32_t eighths) { return (size * eighths + 7) / 8; };
  // Below 8 pixels a side a smaller scale can round up to the full size;
  // that picture is decoded at full scale (the finer transform, same size).
  for (int32_t eighths = 1; eighths < 8; ++eighths)
    if (scaled(width, eighths) >= fit_width && scaled(height, eighths) >= fit_height)
      return scaled(width, eighths) == width && scaled(height, eighths) == height ? 8 : eighths;
  return 8;
}

std::optional<Pixel_Picture> Decode_Jpeg_Scaled(std::span<const uint8_t> bytes, int32_t fit_width, int32_t fit_height,
                                                std::string* error, const Jpeg_Scaled_Limits& limits,
                                                Jpeg_Refusal* refusal) {
  Set_Refusal(refusal, Jpeg_Refusal::None);
  Jpeg_Reader reader;
  if (!Jpeg_Open(reader, bytes, limits.Max_Work_Bytes, error, refusal)) return std::nullopt;
  const uint64_t width = reader.Info.image_width, height = reader.Info.image_height;
  const int32_t eighths =
      Jpeg_Scale_Eighths(static_cast<int32_t>(width), static_cast<int32_t>(height), fit_width, fit_height);
  if (!Jpeg_Set_Scale(reader, eighths)) {
    Set_Error(error, std::string("JPEG: cannot be decoded: ") + reader.Errors.Message);
    Set_Refusal(refusal, Jpeg_Refusal::Damaged);
    return std::nullopt;
  }
  const uint64_t out_width = reader.Info.output_width, out_height = reader.Info.output_height;
  if (out_width * out_height > limits.Max_Pixels) {
    Set_Error(error, "JPEG: a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                         " is too large to show even at " + std::to_string(eighths) + "/8 of its size");
    Set_Refusal(refusal, Jpeg_Refusal::Too_Large);
    return std::nullopt;
  }
  if (!Jpeg_Start(reader)) {
    // The library asks for a backing store only when its working memory
    // would pass the limit (a progressive file's full-size coefficients).
    if (reader.Errors.Public.msg_code == JERR_NO_BACKING_STORE) {
      Set_Error(error, "JPEG: decoding a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                           " needs more than " + std::to_string(limits.Max_Work_Bytes >> 20) +
                           " MiB of working memory");
      Set_Refusal(refusal, Jpeg_Refusal::Work_Memory);
    } else {
      Set_Error(error, std::string("JPEG: cannot be decoded: ") + reader.Errors.Message);
      Set_Refusal(refusal, Jpeg_Refusal::Damaged);
    }
    return std::nullopt;
  }
  Pixel_Picture picture;
  picture.Width = static_cast<int32_t>(out_width);
  picture.Height = static_cast<int32_t>(out_height);
  picture.Bits_Per_Pixel = 24;
  picture.Pixels.resize(static_cast<size_t>(out_width * out_height * 3));
  if (!Jpeg_Read_Rows(reader, picture.Pixels.data(), static_cast<size_t>(picture.Row_Bytes()))) {
    Set_Error(error, std::string("JPEG: damaged picture data: ") + reader.Errors.Message);
    Set_Refusal(refusal, Jpeg_Refusal::Damaged);
    return std::nullopt;
  }
  return picture;
}

std::optional<Pixel_Picture> Decode_Jpeg(std::span<const uint8_t> bytes, std::string* error, int32_t bits_per_pixel) {
  if (bits_per_pixel != 24 && bits_per_pixel != 32) {
    Set_Error(error, "JPEG: unsupported pixel format of " + std::to_string(bits_per_pixel) + " bits");
    return std::nullopt;
  }
  Tj_Handle tj(tjInitDecompress());
  int width = 0, height = 0;
  if (!Tj_Read_Header(tj, bytes, width, height, error)) return std::nullopt;
  auto* data = const_cast<unsigned char*>(bytes.data());
  const uint64_t pixel_bytes = static_cast<uint64_t>(bits_per_pixel / 8);
  if (width <= 0 || height <= 0 || static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > Jpeg_Max_Pixels) {
    Set_Error(error,
              "JPEG: picture size " + std::to_string(width) + " x " + std::to_string(height) + " is out of range");
    return std::nullopt;
  }
  Pixel_Picture picture;
  picture.Width = width;
  picture.Height = height;
  picture.Bits_Per_Pixel = bits_per_pixel;
  picture.Pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * pixel_bytes);
  // A warning (premature end of data, a damaged marker) stops the decoding as
  // an error: a half-grey picture is no picture. Progressive files are limited
  // in their number of scans so a crafted file cannot make decoding endless.
  // TJPF_BGRA fills alpha with 255.
  const int flags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
  if (tjDecompress2(tj.get(), data, bytes.size(), picture.Pixels.data(), width, picture.Row_Bytes(), height,
                    bits_per_pixel == 32 ? TJPF_BGRA : TJPF_BGR, flags) != 0) {
    Set_Error(error, std::string("JPEG: damaged picture data: ") + tjGetErrorStr2(tj.get()));
    return std::nullopt;
  }
  return picture;
}

bool Jpeg_Picture_Size(std::span<const uint8_t> bytes, int32_t& width, int32_t& height) {
  int w = 0, h = 0;
  if (!Tj_Read_Header(Tj_Handle(tjInitDecompress()), bytes, w, h, nullptr)) return false;
  width = w;
  height = h;
  return w > 0 && h > 0;
}

bool Picture_Set_Bits_Per_Pixel(Pixel_Picture& picture, int32_t bits_per_pixel) {
  if ((bits_per_pixel != 24 && bits_per_pixel != 32) || !Picture_Buffer_Matches(picture)) return false;
  if (picture.Bits_Per_Pixel == bits_per_pixel) return true;
  const size_t count = static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.Height);
  std::vector<uint8_t> out(count * static_cast<size_t>(bits_per_pixel / 8));
  const uint8_t* s = picture.Pixels.data();
  uint8_t* d = out.data();
  if (bits_per_pixel == 32) {
    for (size_t i = 0; i < count; ++i, s += 3, d += 4) {
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
      d[3] = 255;
    }
  } else {
    for (size_t i = 0; i < count; ++i, s += 4, d += 3) {
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    }
  }
  picture.Pixels = std::move(out);
  picture.Bits_Per_Pixel = bits_per_pixel;
  return true;
}
