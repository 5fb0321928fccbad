// Curl_Fetch: one HTTP GET by the curl program, for the e2e tests of the web
// servers and of what they serve: the status, the body (kept in a file of
// the caller's folder) and how long the fetch took. Never through a proxy,
// the target as given (no "/../" squashed, no globbing). GoogleTest main
// thread.
#pragma once

#include "E2e_Support.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

struct Curl_Fetch {
    int Curl_Exit = 0;      // curl's exit code: 0, or 18 for a body cut short, 7 for no connection ...
    int Http_Status = 0;    // the HTTP status; 0 when none came
                            // (not "Status": Xlib makes that a macro)
    std::string Body;       // the bytes received
    std::string Body_File;  // where they are
    double Seconds = 0.0;   // from curl's start to its end, as the test's clock saw it
    std::string Error;      // what curl said on stderr
};

// Fetches `url` into `folder`/`file_name`. Throws std::runtime_error when
// curl does not end within `timeout_ms`.
inline Curl_Fetch Fetch_With_Curl(const std::string& url, const std::string& folder,
                                  const std::string& file_name = "body", int timeout_ms = 30000) {
    Curl_Fetch fetch;
    fetch.Body_File = folder + "/" + file_name;
    auto start = std::chrono::steady_clock::now();
    Child_Process curl("curl",
                       {"--silent", "--show-error", "--noproxy", "*", "--globoff", "--path-as-is", "--max-time",
                        std::to_string(timeout_ms / 1000), "--output", fetch.Body_File, "--write-out", "%{http_code}",
                        url},
                       {});
    if (!curl.Wait_Exit(timeout_ms + 5000)) throw std::runtime_error("e2e: curl " + url + " did not end");
    fetch.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fetch.Curl_Exit = curl.Exit_Code();
    fetch.Http_Status = std::atoi(curl.Stdout().c_str());
    fetch.Error = curl.Stderr();
    std::ifstream in(fetch.Body_File, std::ios::binary);
    fetch.Body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return fetch;
}
