// glowsaver_help: writes the help page that the settings dialog's Help button
// and F1 open, with its pictures, into the install tree's Info/:
//
//   OUT/help.html            the page (one file, its style inline, no scripts)
//   OUT/show-*.jpg           frames of the show, 640 x 360
//   OUT/dialog.png           the settings dialog, a frame of the show in its panel
//   OUT/dialog-<page>.png    each of the dialog's five pages
//
// Usage: glowsaver_help GLOWSAVER TEMPLATE MAN_PAGE OUT
//
// The frames come from two deterministic offscreen runs of GLOWSAVER (fixed
// seeds, fixed settings, key presses), run side by side in folders of their
// own (Saver_Run). The dialog is the program's own settings dialog, made in
// this process on Qt's offscreen platform (no display needed) and painted
// into pictures with QWidget::grab; it loads its frame from the tree's
// resource library and lists the tree's skin packs, and its show does not run.
//
// The page is TEMPLATE with its markers filled in from the program's own
// data: @VERSION@ (the program's version), @HOT_KEYS@ (the keyboard commands,
// the help panel's table), @KNOWN_PACKS@ (the add-on packs the saver knows),
// @MUSIC_CHOICES@ (the Sound page's list), @SIZE(file)@ (a picture's width
// and height attributes) and @MAN(name)@ (the part of the manual page
// MAN_PAGE marked with that name, in HTML: Man_Excerpts), so that the page
// and the manual say the same. A marker left unfilled, or a marked part of
// the manual that the page does not show, fails the build.
//
// Each file is written aside and renamed; help.html comes last and stands for
// the whole folder. Everything is bounded: a saver run that has not ended
// within Help_Run_Limit is killed, and the whole tool ends with an error once
// Help_Tool_Limit has passed. Build-time tool; the GUI work on the main thread.
#include "glowsaver/dialog/AdjustmentUnit.h"
#include "glowsaver/dialog/Skin_Page_Unit.h"
#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/host/Host_State.h"
#include "glowsaver/host/Launch_Unit.h"
#include "glowsaver/host/WinMainUnit.h"
#include "glowsaver/settings/Dialog_Controls.h"
#include "platform/Build_Info.h"
#include "platform/Platform_Display.h"
#include "platform/Resource_Module.h"
#include "resources/Help_Keys.h"
#include "resources/Jpeg_Writer.h"
#include "resources/catalogue/Saver_Run.h"
#include "resources/help/Man_Excerpts.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTabWidget>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Longest time of one saver run, and of the whole tool (a stuck run or a
// stuck dialog fails the build instead of hanging it).
constexpr std::chrono::seconds Help_Run_Limit{300};
constexpr unsigned Help_Tool_Limit_Seconds = 600;
constexpr int Help_Shot_Width = 640;
constexpr int Help_Shot_Height = 360;
constexpr int Help_Jpeg_Quality = 86;
// Virtual milliseconds per frame: a whole timer tick per frame, as the
// catalogue's runs take them.
constexpr const char* Help_Frame_Ms = "40";

struct Help_Frame {
  int Frame;         // frame number of the run
  const char* File;  // file name in OUT
};

struct Help_Run {
  const char* Name;                // the run's folder in the work folder
  uint64_t Seed;                   // the saver's seed
  const char* Settings;            // the run's settings file (CR LF lines)
  const char* Presses;             // keys pressed during the run ("frame:key,..."), or ""
  std::vector<Help_Frame> Frames;  // ascending
};

// Run 1: the show as it starts with the default settings: the star-burst
// intro, then the tunnel with a blob show (B, 66) and a particle burst (P,
// 80). Run 2: no intro, the whirlpool style, and the help panel of the
// start-up overlay ("Show Help on Top").
const std::vector<Help_Run>& Help_Runs() {
  static const std::vector<Help_Run> runs = {
      {"intro", 7, "", "250:66,300:80", {{220, "show-intro.jpg"}, {400, "show-tunnel.jpg"}}},
      {"panel",
       41,
       "[Adjustment_Form_Section]\r\n"
       "CheckBox_Use_Extra_Layer / Cheked or Not=0\r\n"
       "RadioButton_DateTime / Cheked or Not=0\r\n"
       "RadioButton_Help / Cheked or Not=1\r\n"
       "RadioButton_MIX / Cheked or Not=0\r\n"
       "RadioButton_WRAP / Cheked or Not=1\r\n",
       "",
       {{100, "show-whirlpool.jpg"}, {220, "show-help-panel.jpg"}}},
  };
  return runs;
}

// The dialog's pages, in their order, and their pictures' names.
constexpr const char* Help_Page_Files[5] = {"dialog-main.png", "dialog-control.png", "dialog-skin.png",
                                            "dialog-sound.png", "dialog-about.png"};

void Help_Alarm(int) {
  static const char text[] = "glowsaver_help: did not finish in time\n";
  (void)!write(STDERR_FILENO, text, sizeof text - 1);
  _exit(1);
}

std::string Help_Read_File(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes aside and renames, so that a file in OUT is always whole.
void Help_Write_File(const fs::path& path, const std::string& bytes) {
  fs::path aside = path;
  aside += ".part";
  Saver_Run_Write_File(aside, bytes);
  fs::rename(aside, path);
}

void Help_Save_Png(const QImage& image, const fs::path& path) {
  fs::path aside = path;
  aside += ".part";
  if (!image.save(QString::fromStdString(aside.string()), "PNG"))
    throw std::runtime_error("cannot write " + aside.string());
  fs::rename(aside, path);
}

void Help_Save_Jpeg(const QImage& frame, const fs::path& path) {
  const QImage image = frame.convertToFormat(QImage::Format_RGB888);
  Jpeg_Picture picture(image.width(), image.height());
  const size_t row_bytes = static_cast<size_t>(image.width()) * 3u;
  for (int y = 0; y < image.height(); ++y) std::memcpy(picture.Pixel(0, y), image.constScanLine(y), row_bytes);
  const std::vector<uint8_t> jpeg = Jpeg_Encode(picture, Help_Jpeg_Quality);
  Help_Write_File(path, std::string(jpeg.begin(), jpeg.end()));
}

// One run's frames, as the saver saved them (PNG files in `frames`).
void Help_Run_Saver(const std::string& program, const Help_Run& run, const fs::path& work) {
  const fs::path folder = work / run.Name;
  fs::create_directories(folder);
  const std::map<std::string, std::string> environment = Saver_Run_Folders(program, folder);
  if (*run.Settings) Saver_Run_Write_File(folder / "install" / "Config.navigator", run.Settings);
  std::string list;
  for (const Help_Frame& f : run.Frames) list += (list.empty() ? "" : ",") + std::to_string(f.Frame);
  const std::string size = std::to_string(Help_Shot_Width) + "x" + std::to_string(Help_Shot_Height);
  std::vector<std::string> args = {"--seed", std::to_string(run.Seed), "--frame-ms", Help_Frame_Ms};
  args.insert(args.end(), {"--frames", std::to_string(run.Frames.back().Frame), "--offscreen", "--size", size});
  args.insert(args.end(), {"--save-frames", list, "--save-dir", (folder / "frames").string()});
  if (*run.Presses) args.insert(args.end(), {"--press", run.Presses});
  args.push_back("/s");
  Saver_Run(program, args, environment, folder / "saver.log", Help_Run_Limit);
}

QImage Help_Frame_Image(const fs::path& work, const Help_Run& run, const Help_Frame& frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06d.png", frame.Frame);
  const fs::path png = work / run.Name / "frames" / name;
  QImage image(QString::fromStdString(png.string()));
  if (image.isNull()) throw std::runtime_error("the saver did not save a readable frame " + png.string());
  if (image.width() != Help_Shot_Width || image.height() != Help_Shot_Height)
    throw std::runtime_error(png.string() + " has the wrong size");
  return image;
}

// The dialog's pictures: the whole window with `screen` in its TV-out panel
// (transparent outside its outline), and each page with its tab.
std::map<std::string, QImage> Help_Dialog_Pictures(const QImage& screen) {
  std::map<std::string, QImage> pictures;
  TAdjustment_Form form;
  // The eye stands over the pages until the preview starts; the preview does
  // not start here.
  for (QLabel* label : form.findChildren<QLabel*>())
    if (label->geometry() == QRect(415, 75, 320, 320) && !label->pixmap().isNull()) label->hide();
  auto* pages = form.findChild<QTabWidget*>();
  if (!pages || pages->count() != 5) throw std::runtime_error("the settings dialog has no five pages");

  QImage whole = form.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  {
    QPainter painter(&whole);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipPath(form.TVOut_Path());
    painter.drawImage(form.TVOut_Rect(), screen);
  }
  if (!form.mask().isEmpty()) {
    QImage shaped(whole.size(), QImage::Format_ARGB32_Premultiplied);
    shaped.fill(Qt::transparent);
    QPainter painter(&shaped);
    painter.setClipRegion(form.mask());
    painter.drawImage(0, 0, whole);
    painter.end();
    whole = shaped;
  }
  pictures["dialog.png"] = whole;

  for (int i = 0; i < 5; ++i) {
    pages->setCurrentIndex(i);
    QApplication::processEvents();
    pictures[Help_Page_Files[i]] = pages->grab().toImage();
  }
  return pictures;
}

std::string Help_Replace_All(std::string text, const std::string& marker, const std::string& value) {
  for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size()))
    text.replace(at, marker.size(), value);
  return text;
}

// @MAN(name)@: the manual's part of that name. Every marked part is shown.
std::string Help_Man_Parts(const std::string& text, const std::string& manual) {
  const std::map<std::string, Man_Excerpt> parts = Man_Excerpts(manual);
  std::set<std::string> shown;
  const std::regex marker("@MAN\\(([a-z0-9-]+)\\)@");
  std::string out;
  auto begin = text.cbegin();
  for (std::sregex_iterator it(text.begin(), text.end(), marker), end; it != end; ++it) {
    const std::string name = (*it)[1];
    const auto found = parts.find(name);
    if (found == parts.end()) throw std::runtime_error("the template shows a part the manual does not mark: " + name);
    out.append(begin, text.cbegin() + it->position());
    try {
      out += Man_Excerpt_Html(found->second);
    } catch (const std::exception& e) {
      throw std::runtime_error("the manual page's part " + name + ", " + e.what());
    }
    shown.insert(name);
    begin = text.cbegin() + it->position() + it->length();
  }
  out.append(begin, text.cend());
  for (const auto& [name, part] : parts)
    if (!shown.count(name)) throw std::runtime_error("the manual marks a part the page does not show: " + name);
  return out;
}

std::string Help_Page_Text(const std::string& page_template, const std::string& manual,
                           const std::map<std::string, QSize>& sizes) {
  std::string text = Help_Replace_All(page_template, "@VERSION@", Program_Version());
  std::string keys;
  for (const Help_Row& row : Help_Rows)
    keys += "<tr><td><kbd>" + Help_Html_Escape(row.Keys) + "</kbd></td><td>" + Help_Html_Escape(row.Effect) +
            "</td></tr>\n";
  text = Help_Replace_All(text, "@HOT_KEYS@", keys);
  std::string packs;
  for (size_t i = 0; i < All.Known_Pack_Files.size(); ++i)
    packs += "<li><code>" + Help_Html_Escape(All.Known_Pack_Files[i]) + "</code> (" +
             Help_Html_Escape(All.Known_Pack_Titles[i]) + ", " + std::to_string(All.Known_Pack_Sizes[i]) +
             " skins)</li>\n";
  text = Help_Replace_All(text, "@KNOWN_PACKS@", packs);
  std::string music;
  for (const std::string& item : Settings_Controls().Adjustment.ComboBox_SelectMusic.Items)
    music += (music.empty() ? "" : ", ") + std::string("&ldquo;") + Help_Html_Escape(item) + "&rdquo;";
  text = Help_Replace_All(text, "@MUSIC_CHOICES@", music);
  // @SIZE(file)@: the picture's size, so the page keeps its layout while it loads.
  const std::regex size_marker("@SIZE\\(([^)@]+)\\)@");
  std::string out;
  auto begin = text.cbegin();
  for (std::sregex_iterator it(text.begin(), text.end(), size_marker), end; it != end; ++it) {
    const std::string file = (*it)[1];
    auto found = sizes.find(file);
    if (found == sizes.end()) throw std::runtime_error("the template names a picture the tool does not make: " + file);
    out.append(begin, text.cbegin() + it->position());
    out += "width=\"" + std::to_string(found->second.width()) + "\" height=\"" +
           std::to_string(found->second.height()) + "\"";
    begin = text.cbegin() + it->position() + it->length();
  }
  out.append(begin, text.cend());
  // The manual's parts last, so that nothing in their text is taken for a marker.
  std::smatch left;
  if (std::regex_search(out, left, std::regex("@(?!MAN\\()[A-Z_]+[@(]")))
    throw std::runtime_error("the template has a marker the tool does not fill: " + left.str());
  return Help_Man_Parts(out, manual);
}

void Help_Make(int argc, char** argv) {
  const std::string program = argv[1];
  const fs::path page_template = argv[2];
  const fs::path manual_page = argv[3];
  const fs::path out = argv[4];
  fs::create_directories(out);
  const std::string text = Help_Read_File(page_template);
  const std::string manual = Help_Read_File(manual_page);
  // The manual's parts are checked before the saver runs: a part the page
  // cannot show fails at once.
  try {
    (void)Help_Man_Parts(text, manual);
  } catch (const std::exception& e) {
    throw std::runtime_error(manual_page.string() + ": " + e.what());
  }

  // The saver's runs, side by side, while this process makes the dialog.
  Saver_Work_Folder work("glowsaver-help");
  const std::vector<Help_Run>& runs = Help_Runs();
  std::vector<std::exception_ptr> failures(runs.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < runs.size(); ++i)
    threads.emplace_back([&, i] {
      try {
        Help_Run_Saver(program, runs[i], work.Path);
      } catch (...) {
        failures[i] = std::current_exception();
      }
    });
  struct Join_All {
    std::vector<std::thread>& Threads;
    ~Join_All() {
      for (std::thread& t : Threads)
        if (t.joinable()) t.join();
    }
  } join_all{threads};

  // The dialog on Qt's offscreen platform, with the tree's resource library
  // and skin packs.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  unsetenv("WAYLAND_DISPLAY");
  QApplication application(argc, argv);
  auto& s = All;
  s.Plugins_Folder = (fs::absolute(fs::path(program)).parent_path() / "Plugins").string() + "/";
  std::string error;
  Host.Resource_Library = Resource_Module::Open(s.Plugins_Folder + Resource_Library_Name, &error);
  if (!Host.Resource_Library) throw std::runtime_error("the resource library: " + error);
  Scan_Skin_Packs();
  Fill_Pack_List(Settings_Controls().Adjustment);

  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);

  std::map<std::string, QSize> sizes;
  QImage screen;
  for (const Help_Run& run : runs)
    for (const Help_Frame& frame : run.Frames) {
      QImage image = Help_Frame_Image(work.Path, run, frame);
      if (std::string(frame.File) == "show-tunnel.jpg") screen = image;
      Help_Save_Jpeg(image, out / frame.File);
      sizes[frame.File] = image.size();
    }
  for (const auto& [file, picture] : Help_Dialog_Pictures(screen)) {
    Help_Save_Png(picture, out / file);
    sizes[file] = picture.size();
  }
  Help_Write_File(out / "help.html", Help_Page_Text(text, manual, sizes));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: glowsaver_help GLOWSAVER TEMPLATE MAN_PAGE OUT_FOLDER\n");
    return 2;
  }
  signal(SIGALRM, Help_Alarm);
  alarm(Help_Tool_Limit_Seconds);
  const auto start = std::chrono::steady_clock::now();
  try {
    Help_Make(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "glowsaver_help: %s\n", e.what());
    return 1;
  }
  std::printf("glowsaver_help: the help page and its pictures in %.1f s\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return 0;
}
