#include "saverdeck/Http_Fetch.h"

#include <QEventLoop>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {

std::string Size_Words(int64_t bytes) { return std::to_string(bytes) + " bytes"; }

}  // namespace

Http_Fetcher::Http_Fetcher(const std::string& server) : Server_(server) {
  while (!Server_.empty() && Server_.back() == '/') Server_.pop_back();
  // No cookies are kept between requests, no proxy is asked.
  Manager_.setCookieJar(nullptr);
  Manager_.setProxy(QNetworkProxy::NoProxy);
}

Http_Fetcher::~Http_Fetcher() { Abort(); }

void Http_Fetcher::Abort() {
  if (Reply_) Reply_->abort();
}

Fetch_Result Http_Fetcher::Get(const std::string& target, size_t max_bytes, const Fetch_Events& events,
                               const std::function<bool(const char*, size_t, std::string*)>& sink) {
  Fetch_Result result;
  const QUrl url(QString::fromStdString(Server_ + target), QUrl::StrictMode);
  if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https") || url.host().isEmpty()) {
    result.Error = "the catalogue server's address " + Server_ + " is not an http or https address";
    return result;
  }
  QNetworkRequest request(url);
  request.setRawHeader("Accept", "text/html, */*");
  request.setRawHeader("Content-Type", "text/html");
  request.setHeader(QNetworkRequest::UserAgentHeader, "Mozilla/3.0 (compatible; saverdeck)");
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setTransferTimeout(Fetch_Silence_Ms);
  auto status = [&](const std::string& text) {
    if (events.Status) events.Status(text);
  };
  status("Connecting to " + url.authority().toStdString() + "...");

  QNetworkReply* reply = Manager_.get(request);
  Reply_ = reply;
  std::string refused;  // why the client ended the request itself
  bool began = false;
  auto fail_with = [&](std::string why) {
    if (refused.empty()) refused = std::move(why);
    // Ended from the event loop, not from inside the reply's own signal.
    if (!reply->isFinished()) QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
  };
  QObject::connect(reply, &QNetworkReply::metaDataChanged, [&] {
    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (code != 200 || began) return;
    began = true;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const int64_t total = length.isValid() ? length.toLongLong() : 0;
    status("Connected. Receiving " + (total > 0 ? Size_Words(total) : std::string("a body of unknown size")) + "...");
    if (total > 0 && static_cast<uint64_t>(total) > max_bytes) {
      fail_with("the server announces " + Size_Words(total) + ", more than the " + Size_Words(int64_t(max_bytes)) +
                " this file may have");
      return;
    }
    if (events.Work_Begin) events.Work_Begin(total);
  });
  auto take = [&] {
    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (code != 200 || !refused.empty()) return;  // an error response's body is not kept
    const QByteArray piece = reply->readAll();
    if (piece.isEmpty()) return;
    if (static_cast<uint64_t>(result.Received) + static_cast<uint64_t>(piece.size()) > max_bytes) {
      fail_with("the body is larger than the " + Size_Words(int64_t(max_bytes)) + " this file may have");
      return;
    }
    result.Received += piece.size();
    if (sink) {
      std::string why;
      if (!sink(piece.constData(), static_cast<size_t>(piece.size()), &why)) {
        fail_with(why);
        return;
      }
    } else {
      result.Body.append(piece.constData(), static_cast<size_t>(piece.size()));
    }
    if (events.Work) events.Work(result.Received);
  };
  QObject::connect(reply, &QNetworkReply::readyRead, take);
  QEventLoop wait;
  QObject::connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
  if (!reply->isFinished()) wait.exec(QEventLoop::AllEvents);
  if (reply->error() == QNetworkReply::NoError) take();
  // A body shorter than announced broke off, whatever the connection said.
  const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
  if (refused.empty() && reply->error() == QNetworkReply::NoError && length.isValid() &&
      length.toLongLong() != result.Received)
    refused = "the body broke off after " + Size_Words(result.Received) + " of " + Size_Words(length.toLongLong());

  const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (!refused.empty()) {
    result.Error = refused;
  } else if (reply->error() == QNetworkReply::OperationCanceledError) {
    result.Error = "the transfer was stopped";
  } else if (reply->error() == QNetworkReply::TimeoutError) {
    result.Error = "nothing arrived for " + std::to_string(Fetch_Silence_Ms / 1000) + " s";
  } else if (code != 0 && code != 200) {
    result.Error = "the server answered " + std::to_string(code) + " " +
                   reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().toStdString();
  } else if (reply->error() != QNetworkReply::NoError) {
    result.Error = reply->errorString().toStdString();
  } else {
    result.Ok = true;
  }
  if (!result.Ok) result.Body.clear();
  status(result.Ok ? "Done: " + Size_Words(result.Received) + " received." : "Failed: " + result.Error);
  Reply_ = nullptr;
  reply->deleteLater();
  return result;
}
