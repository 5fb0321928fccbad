/*
 * Runs one HTTP GET at a time through a QNetworkAccessManager and waits for it in a nested
 * QEventLoop. Get hooks the reply's signals: metaDataChanged checks the announced size and reports
 * the body's start, and readyRead hands each piece to the sink or the result's body. A timer
 * checks the deadline and the Transfer_Watch limits. Every early end goes through fail_with, which
 * keeps the first reason and aborts the reply from the event loop. After the loop the outcome is
 * chosen from that reason, Abort's flag, the HTTP status and the network error, in that order.
 * Network_Failure and Fetch_Failure_Text turn failures into the user's words.
 */
#include "saverdeck/Http_Fetch.h"

#include "platform/Platform_Clock.h"

#include <QEventLoop>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <tuple>
#include <utility>

namespace {

std::string Size_Words(int64_t bytes) { return std::to_string(bytes) + " bytes"; }

int64_t Now_Ms() { return static_cast<int64_t>(Clock_Now_Us() / 1000); }

// The limits are looked at this often at most, milliseconds.
constexpr int64_t Watch_Period_Ms = 250;

// How a body that ended early is told: its bytes, and the size announced
// when there was one.
std::string Broken_Off_Words(int64_t received, int64_t announced) {
  // 500 bytes of an announced 2000 give "the body broke off after 500 of 2000 bytes"; with none
  // announced, it reads "the body broke off after 500 bytes".
  return "the body broke off after " +
         (announced > 0 ? std::to_string(received) + " of " + Size_Words(announced) : Size_Words(received));
}

// What the network layer reports, in the user's words. `host` is the
// server's name, `received` the body's bytes so far.
std::pair<Fetch_Failure, std::string> Network_Failure(QNetworkReply::NetworkError error, const QString& qt_words,
                                                      const std::string& host, int64_t received, int64_t announced) {
  std::string words = qt_words.toStdString();
  // The first letter is lowered, ASCII only, so the words fit as a clause after a colon.
  if (!words.empty() && words[0] >= 'A' && words[0] <= 'Z') words[0] = static_cast<char>(words[0] - 'A' + 'a');
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
      return {Fetch_Failure::Unreachable, "connection refused"};
    case QNetworkReply::HostNotFoundError:
      return {Fetch_Failure::Unreachable, "the host name " + host + " is not known"};
    case QNetworkReply::TimeoutError:
      return {Fetch_Failure::Unreachable, "the connection timed out"};
    case QNetworkReply::RemoteHostClosedError:
      // A close after some body bytes counts as a broken body; a close before any means no answer
      // at all.
      if (received > 0) return {Fetch_Failure::Broken_Off, Broken_Off_Words(received, announced)};
      return {Fetch_Failure::Broken_Off, "the server closed the connection without an answer"};
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
      return {Fetch_Failure::Unreachable, words};
    default:
      return {Fetch_Failure::Other, words};
  }
}

}  // namespace

std::string Fetch_Failure_Text(const std::string& server, const std::string& what, const Fetch_Result& result) {
  switch (result.Failure) {
    case Fetch_Failure::None:
    case Fetch_Failure::Stopped:
      return {};
    // The address message names no server, since Error already quotes it.
    case Fetch_Failure::Address:
      return "Cannot reach the catalogue server: " + result.Error;
    case Fetch_Failure::Unreachable:
      return "Cannot reach the catalogue server " + server + ": " + result.Error;
    default:
      return "Cannot get " + what + " from " + server + ": " + result.Error;
  }
}

Http_Fetcher::Http_Fetcher(const std::string& server, const Transfer_Limits& limits)
    : Server_(server), Limits_(limits) {
  while (!Server_.empty() && Server_.back() == '/') Server_.pop_back();
  // No cookies are kept between requests, no proxy is asked.
  Manager_.setCookieJar(nullptr);
  Manager_.setProxy(QNetworkProxy::NoProxy);
}

Http_Fetcher::~Http_Fetcher() { Abort(); }

void Http_Fetcher::Abort() {
  if (!Reply_) return;
  // Get reads this flag after its loop to report Stopped; with no request running, Abort does
  // nothing.
  Stop_Asked_ = true;
  // Ended from the event loop, not from inside whatever signal asked.
  QMetaObject::invokeMethod(Reply_, &QNetworkReply::abort, Qt::QueuedConnection);
}

void Http_Fetcher::Set_Deadline(int64_t clock_ms, const std::string& why) {
  Deadline_Ms_ = clock_ms;
  Deadline_Why_ = why;
}

Fetch_Result Http_Fetcher::Get(const std::string& target, size_t max_bytes, const Fetch_Events& events,
                               const std::function<bool(const char*, size_t, std::string*)>& sink) {
  Fetch_Result result;
  const QUrl url(QString::fromStdString(Server_ + target), QUrl::StrictMode);
  if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https") || url.host().isEmpty()) {
    result.Failure = Fetch_Failure::Address;
    result.Error = "the address " + Server_ + " is not an http or https address";
    return result;
  }
  QNetworkRequest request(url);
  request.setRawHeader("Accept", "text/html, */*");
  request.setRawHeader("Content-Type", "text/html");
  request.setHeader(QNetworkRequest::UserAgentHeader, "Mozilla/3.0 (compatible; saverdeck)");
  // A redirect is not followed; its 3xx status ends as a Status failure.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  auto status = [&](const std::string& text) {
    if (events.Status) events.Status(text);
  };
  // A deadline already past fails the request before any connection is made.
  if (Deadline_Ms_ && Now_Ms() >= *Deadline_Ms_) {
    result.Error = Deadline_Why_;
    result.Failure = Fetch_Failure::Time_Limit;
    status("Failed: " + result.Error);
    return result;
  }
  status("Connecting to " + url.authority().toStdString() + "...");

  QNetworkReply* reply = Manager_.get(request);
  // Reply_ makes Busy true and lets Abort reach this reply; the stop flag of an earlier request is
  // cleared.
  Reply_ = reply;
  Stop_Asked_ = false;
  std::string refused;  // why the client ended the request itself
  Fetch_Failure refused_kind = Fetch_Failure::None;
  bool began = false;
  // The watch counts in int64_t, so a max_bytes above INT64_MAX is clamped to it.
  Transfer_Watch watch(Limits_, Now_Ms(), static_cast<int64_t>(std::min<uint64_t>(max_bytes, INT64_MAX)));
  auto fail_with = [&](Fetch_Failure kind, std::string why) {
    // Only the first reason is kept; later calls only abort.
    if (refused.empty()) {
      refused = std::move(why);
      refused_kind = kind;
    }
    // Ended from the event loop, not from inside the reply's own signal.
    if (!reply->isFinished()) QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
  };
  QObject::connect(reply, &QNetworkReply::metaDataChanged, [&] {
    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Only the first 200 header starts the body; other statuses report nothing here.
    if (code != 200 || began) return;
    began = true;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const int64_t total = length.isValid() ? length.toLongLong() : 0;
    status("Connected. Receiving " + (total > 0 ? Size_Words(total) : std::string("a body of unknown size")) + "...");
    // An announced size above the limit ends the request before any body is read.
    if (total > 0 && static_cast<uint64_t>(total) > max_bytes) {
      fail_with(Fetch_Failure::Too_Large, "the server announces " + Size_Words(total) + ", more than the " +
                                              Size_Words(int64_t(max_bytes)) + " this file may have");
      return;
    }
    watch.Announced(total);
    if (events.Work_Begin) events.Work_Begin(total);
  });
  auto take = [&] {
    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // After a refusal, pieces still arriving are no longer read.
    if (code != 200 || !refused.empty()) return;  // an error response's body is not kept
    const QByteArray piece = reply->readAll();
    if (piece.isEmpty()) return;
    // The sum is taken in 64 bits. With 900 bytes received, a 200-byte piece and a 1000-byte
    // limit, 1100 > 1000 fails the request, and the piece is neither counted nor handed on.
    if (static_cast<uint64_t>(result.Received) + static_cast<uint64_t>(piece.size()) > max_bytes) {
      fail_with(Fetch_Failure::Too_Large,
                "the body is larger than the " + Size_Words(int64_t(max_bytes)) + " this file may have");
      return;
    }
    result.Received += piece.size();
    watch.Bytes(result.Received, Now_Ms());
    if (sink) {
      std::string why;
      if (!sink(piece.constData(), static_cast<size_t>(piece.size()), &why)) {
        fail_with(Fetch_Failure::Not_Kept, why);
        return;
      }
    } else {
      result.Body.append(piece.constData(), static_cast<size_t>(piece.size()));
    }
    if (events.Work) events.Work(result.Received);
  };
  QObject::connect(reply, &QNetworkReply::readyRead, take);
  // The time limits, looked at while the request runs, whether bytes
  // arrive or not.
  QTimer limits_timer;
  // A silence of 2000 ms and a window of 10000 ms give 2000 / 4 = 500, clamped to 250; a 20 ms
  // silence gives 5, raised to 10.
  const int64_t period = std::clamp<int64_t>(std::min(Limits_.Silence_Ms, Limits_.Window_Ms) / 4, 10, Watch_Period_Ms);
  limits_timer.setInterval(static_cast<int>(period));
  QObject::connect(&limits_timer, &QTimer::timeout, [&] {
    if (reply->isFinished() || !refused.empty()) return;
    const int64_t now = Now_Ms();
    // The update's deadline is checked first, so its reason wins over the watch's.
    if (Deadline_Ms_ && now >= *Deadline_Ms_) return fail_with(Fetch_Failure::Time_Limit, Deadline_Why_);
    if (const std::optional<std::string> why = watch.Check(now)) return fail_with(Fetch_Failure::Time_Limit, *why);
    if (events.Tick) events.Tick();
  });
  limits_timer.start();
  QEventLoop wait;
  QObject::connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
  // A reply that has already finished, such as an immediate error, needs no loop.
  if (!reply->isFinished()) wait.exec(QEventLoop::AllEvents);
  limits_timer.stop();
  // Reads what arrived after the last readyRead.
  if (reply->error() == QNetworkReply::NoError) take();
  // A body shorter than announced broke off, whatever the connection said.
  const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
  const int64_t announced = length.isValid() ? length.toLongLong() : 0;
  // With 2000 bytes announced and 1500 received, or with more than announced, the request fails as
  // Broken_Off even though the network layer reported no error.
  if (refused.empty() && reply->error() == QNetworkReply::NoError && length.isValid() && announced != result.Received)
    fail_with(Fetch_Failure::Broken_Off, Broken_Off_Words(result.Received, announced));

  const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // The client's own reason wins, then Abort, then the HTTP status, then the network error.
  if (!refused.empty()) {
    result.Error = refused;
    result.Failure = refused_kind;
  } else if (Stop_Asked_) {
    result.Error = "the transfer was stopped";
    result.Failure = Fetch_Failure::Stopped;
  } else if (code != 0 && code != 200) {
    result.Error = "the server answered " + std::to_string(code) + " " +
                   reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().toStdString();
    result.Failure = Fetch_Failure::Status;
  } else if (reply->error() != QNetworkReply::NoError) {
    std::tie(result.Failure, result.Error) =
        Network_Failure(reply->error(), reply->errorString(), url.host().toStdString(), result.Received, announced);
  } else {
    result.Ok = true;
  }
  // A failed request never hands back a partial body.
  if (!result.Ok) result.Body.clear();
  status(result.Ok ? "Done: " + Size_Words(result.Received) + " received." : "Failed: " + result.Error);
  Reply_ = nullptr;
  Stop_Asked_ = false;
  reply->deleteLater();
  return result;
}
