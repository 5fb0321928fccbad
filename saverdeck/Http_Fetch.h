// Http_Fetch: the manager's HTTP client: one GET at a time to the catalogue
// server, waited for in a local event loop so that the window that asked
// keeps repainting and taking clicks (its HALT button, its close box).
//
// A request fails, with a readable reason, on a connection error, on any
// status but 200 (redirects are not followed: nothing outside the server's
// paths is asked for), when the body breaks off, when nothing arrives for
// the time limits of Transfer_Limits (silence, too slow, too long for its
// size, the end of the update it belongs to), and when the announced or
// received body is larger than the request's limit; each with its own
// kind and reason, so a transfer that timed out never reads as one the user
// stopped, and a server that cannot be reached is told apart from one that
// answered badly. Only a complete body counts: an error response's body and a
// broken-off one are never handed on as a result. GUI thread.
#pragma once

#include "saverdeck/Transfer_Limits.h"

#include <QNetworkAccessManager>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QNetworkReply;

// What a running request reports, as it happens.
struct Fetch_Events {
  std::function<void(const std::string&)> Status;  // the client's state in words
  std::function<void(int64_t)> Work_Begin;         // the body starts: the announced size, 0 for none
  std::function<void(int64_t)> Work;               // bytes of the body received so far
  std::function<void()> Tick;                      // a few times a second while the request runs
};

// Why a request failed, by what it means to the user.
enum class Fetch_Failure {
  None,         // it did not fail
  Address,      // the server's address is not an http or https address
  Unreachable,  // no connection to the server: refused, unknown host, no route
  Status,       // the server answered with a status other than 200
  Too_Large,    // the body is larger than the request's limit
  Broken_Off,   // the connection ended before the body was complete
  Time_Limit,   // a time limit of Transfer_Limits, or the update's deadline
  Stopped,      // Abort ended it
  Not_Kept,     // the sink refused a piece
  Other,        // anything else the network layer reports
};

struct Fetch_Result {
  bool Ok = false;
  Fetch_Failure Failure = Fetch_Failure::None;
  std::string Error;  // why it failed, a clause in lower case ("connection refused")
  std::string Body;   // the whole body, unless a sink took it
  int64_t Received = 0;
  bool Stopped() const { return Failure == Fetch_Failure::Stopped; }
  bool Limit() const { return Failure == Fetch_Failure::Time_Limit; }
};

// A failed request for `what` ("the catalogue") from `server` in the words
// the transfer window shows: "Cannot reach the catalogue server
// http://127.0.0.1:8080: connection refused" when no connection was made,
// else "Cannot get the catalogue from http://127.0.0.1:8080: the server
// answered 404 Not Found". Empty for a request that succeeded or that the
// user stopped. Pure.
std::string Fetch_Failure_Text(const std::string& server, const std::string& what, const Fetch_Result& result);

class Http_Fetcher {
 public:
  // `server`: "http://host[:port]" or "https://host[:port]".
  explicit Http_Fetcher(const std::string& server, const Transfer_Limits& limits = Read_Transfer_Limits());
  ~Http_Fetcher();
  // GETs `target` (a path beginning with "/"). The body is collected in
  // the result, or handed piece by piece to `sink` when given (false from
  // the sink fails the request with `sink_error`).
  Fetch_Result Get(const std::string& target, size_t max_bytes, const Fetch_Events& events,
                   const std::function<bool(const char*, size_t, std::string*)>& sink = {});
  // Ends the running request; its Get returns as failed ("the transfer
  // was stopped").
  void Abort();
  bool Busy() const { return Reply_ != nullptr; }
  // The server's address as requests use it (without a trailing "/").
  const std::string& Server() const { return Server_; }
  // Requests still running at `clock_ms` (Clock_Now_Us / 1000) end then,
  // with `why`; later requests fail at once.
  void Set_Deadline(int64_t clock_ms, const std::string& why);

 private:
  std::string Server_;
  Transfer_Limits Limits_;
  std::optional<int64_t> Deadline_Ms_;
  std::string Deadline_Why_;
  bool Stop_Asked_ = false;
  QNetworkAccessManager Manager_;
  QNetworkReply* Reply_ = nullptr;
};
