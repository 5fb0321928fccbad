/*
 * Sets the desktop background to a bitmap file by running the desktop's own tool, chosen from
 * XDG_CURRENT_DESKTOP: gsettings on GNOME, Unity and Cinnamon, xfconf-query on Xfce, and feh as a
 * last resort when an X display is set. Every tool runs through Run, which waits for it and counts
 * only a normal exit with status zero.
 */
#include "platform/Desktop_Wallpaper.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include "platform/Session_Bus.h"

#include <cstdlib>

namespace {

bool Run(const QString& program, const QStringList& arguments) {
  if (QStandardPaths::findExecutable(program).isEmpty()) return false;
  QProcess p;
  // The desktop's own tool, as the user would run it (gsettings reaches
  // dconf over the session bus).
  p.setProcessEnvironment(Session_Bus_User_Process_Environment());
  p.start(program, arguments);
  // A tool still running after 3000 ms is killed and counts as failed.
  if (!p.waitForFinished(3000)) {
    p.kill();
    return false;
  }
  return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

bool Apply_Desktop_Wallpaper(const std::string& bmp_path) {
  QString path = QString::fromStdString(bmp_path);
  QString uri = "file://" + path;
  QString desktop = QString::fromLocal8Bit(std::getenv("XDG_CURRENT_DESKTOP")).toUpper();
  bool done = false;
  if (desktop.contains("GNOME") || desktop.contains("UNITY") || desktop.contains("CINNAMON")) {
    done = Run("gsettings", {"set", "org.gnome.desktop.background", "picture-uri", uri});
    // Only the picture-uri setting decides success; the dark variant and the stretching are set as
    // extras whose result is ignored.
    Run("gsettings", {"set", "org.gnome.desktop.background", "picture-uri-dark", uri});
    Run("gsettings", {"set", "org.gnome.desktop.background", "picture-options", "stretched"});
  } else if (desktop.contains("XFCE")) {
    done = Run("xfconf-query", {"-c", "xfce4-desktop", "-p", "/backdrop/screen0/monitor0/workspace0/last-image",
                                "-s", path});
  }
  // feh also runs when the desktop's tool was missing or failed.
  if (!done && std::getenv("DISPLAY")) done = Run("feh", {"--no-fehbg", "--bg-scale", path});
  return done;
}
