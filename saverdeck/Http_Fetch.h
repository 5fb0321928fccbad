// Http_Fetch: the manager's HTTP client: one GET at a time to the catalogue
// server, waited for in a local event loop so that the window that asked
// keeps repainting and taking clicks (its HALT button, its close box).
//
// A request fails, with a readable reason, on a connection error, on any
// status but 200 (redirects are not followed: nothing outside the server's
// paths is asked for), when the body breaks off, when nothing arrives for
// 30 s, and when the announced or received body is larger than the
// request's limit. Only a complete body counts: an error response's body and
// a broken-off one are never handed on as a result. GUI thread.
#pragma once

#include <QNetworkAccessManager>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class QNetworkReply;

// What a running request reports, as it happens.
struct Fetch_Events {
  std::function<void(const std::string&)> Status;  // the client's state in words
  std::function<void(int64_t)> Work_Begin;         // the body starts: the announced size, 0 for none
  std::function<void(int64_t)> Work;               // bytes of the body received so far
};

struct Fetch_Result {
  bool Ok = false;
  std::string Error;  // why it failed
  std::string Body;   // the whole body, unless a sink took it
  int64_t Received = 0;
};

// Silence this long (no byte received) fails a request, milliseconds.
inline constexpr int Fetch_Silence_Ms = 30000;

class Http_Fetcher {
 public:
  // `server`: "http://host[:port]" or "https://host[:port]".
  explicit Http_Fetcher(const std::string& server);
  ~Http_Fetcher();
  // GETs `target` (a path beginning with "/"). The body is collected in
  // the result, or handed piece by piece to `sink` when given (false from
  // the sink fails the request with `sink_error`).
  Fetch_Result Get(const std::string& target, size_t max_bytes, const Fetch_Events& events,
                   const std::function<bool(const char*, size_t, std::string*)>& sink = {});
  // Ends the running request; its Get returns as failed.
  void Abort();
  bool Busy() const { return Reply_ != nullptr; }

 private:
  std::string Server_;
  QNetworkAccessManager Manager_;
  QNetworkReply* Reply_ = nullptr;
};
