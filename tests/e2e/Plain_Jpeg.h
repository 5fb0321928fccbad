// Plain_Jpeg: a JPEG file of one colour, w x h pixels (libjpeg-turbo), for
// the e2e tests that hand the program pictures of a given size. Tests that
// include it link PkgConfig::TURBOJPEG.
#pragma once

#include <turbojpeg.h>

#include <string>
#include <vector>

inline std::string Plain_Jpeg(int w, int h) {
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 3, 90);
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    tjCompress2(tj, pixels.data(), w, 0, h, TJPF_RGB, &out, &size, TJSAMP_420, 50, 0);
    std::string jpeg(reinterpret_cast<char*>(out), size);
    tjFree(out);
    tjDestroy(tj);
    return jpeg;
}
