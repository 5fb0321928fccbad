#include "platform/Desktop_Open.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "platform/Session_Bus.h"

#include <cstdio>
#include <memory>

void Desktop_Open(const std::string& target, std::function<void(const std::string& reason)> failed) {
  auto report = std::make_shared<std::function<void(const std::string&)>>(std::move(failed));
  const QString opener = QStandardPaths::findExecutable(QString::fromUtf8(Desktop_Opener));
  if (opener.isEmpty()) {
    if (*report) (*report)(std::string(Desktop_Opener) + " is not installed");
    return;
  }
  // No parent: the process object lives until the opener has ended (then it
  // deletes itself), so an opener that runs on is never killed by its
  // destructor.
  auto* process = new QProcess;
  process->setProgram(opener);
  process->setArguments({QString::fromStdString(target)});
  process->setProcessEnvironment(Session_Bus_User_Process_Environment());
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  process->setStandardInputFile(QProcess::nullDevice());
  QObject::connect(process, &QProcess::errorOccurred, process, [process, report](QProcess::ProcessError error) {
    // Crashes are reported by finished(); only a start that failed ends here.
    if (error != QProcess::FailedToStart) return;
    const std::string why =
        std::string(Desktop_Opener) + " could not be started: " + process->errorString().toStdString();
    std::fprintf(stderr, "desktop open: %s\n", why.c_str());
    process->deleteLater();
    if (*report) (*report)(why);
  });
  QObject::connect(
      process, &QProcess::finished, process, [process, report](int exit_code, QProcess::ExitStatus status) {
        process->deleteLater();
        if (status == QProcess::NormalExit && exit_code == 0) return;
        const std::string why = status == QProcess::CrashExit
                                    ? std::string(Desktop_Opener) + " crashed"
                                    : std::string(Desktop_Opener) + " found no program for it (exit status " +
                                          std::to_string(exit_code) + ")";
        std::fprintf(stderr, "desktop open: %s\n", why.c_str());
        if (*report) (*report)(why);
      });
  process->start();
}

bool Desktop_Open_Url(const std::string& url) {
  const QUrl address(QString::fromStdString(url));
  if (!Session_Bus_Kept_Off()) return QDesktopServices::openUrl(address);
  // What QDesktopServices runs on a Linux desktop: xdg-open with the
  // encoded address. Without xdg-open it looks for a browser of its own,
  // which then gets this process's environment as it is.
  const QString opener = QStandardPaths::findExecutable(QString::fromUtf8(Desktop_Opener));
  if (opener.isEmpty()) return QDesktopServices::openUrl(address);
  QProcess process;
  process.setProgram(opener);
  process.setArguments({QString::fromUtf8(address.toEncoded())});
  process.setProcessEnvironment(Session_Bus_User_Process_Environment());
  process.setStandardInputFile(QProcess::nullDevice());
  return process.startDetached();
}
