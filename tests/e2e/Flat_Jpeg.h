// Flat_Jpeg: a JPEG file of one colour that claims any size while staying
// small on disk and cheap to make: libjpeg writes it row by row from a
// single row, so a 9400 x 9400 picture needs neither its 265 MB of pixels
// nor more than a fraction of a second per megapixel. Optionally
// progressive (the encoder then holds the whole picture's coefficients:
// keep such pictures small). Tests that include it link JPEG::JPEG.
#pragma once

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// A JPEG file whose every row is `row` (red, green, blue per pixel;
// width * 3 bytes), so its columns may differ.
inline std::string Row_Jpeg(int width, int height, const std::vector<uint8_t>& row, int quality = 10,
                            bool progressive = false) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    JSAMPROW rows[1] = {const_cast<uint8_t*>(row.data())};
    while (info.next_scanline < info.image_height) jpeg_write_scanlines(&info, rows, 1);
    jpeg_finish_compress(&info);
    std::string jpeg(reinterpret_cast<char*>(out), size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return jpeg;
}

inline std::string Flat_Jpeg(int width, int height, uint8_t red, uint8_t green, uint8_t blue, int quality = 10,
                             bool progressive = false) {
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    for (size_t i = 0; i < row.size(); i += 3) {
        row[i] = red;
        row[i + 1] = green;
        row[i + 2] = blue;
    }
    return Row_Jpeg(width, height, row, quality, progressive);
}
