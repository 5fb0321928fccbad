/*
 * Builds the screensaver's settings dialog as a skinned Qt window whose widgets are bound to the
 * records in Dlg() through Binder_. The constructor loads the frame, installs the page handlers,
 * builds the five tab pages and the frame's own controls, and connects the timers. User actions
 * change the records inside Binder_.Act, and followers registered with Binder_.Also,
 * Follow_Records among them, copy the records back onto the widgets. Showing runs FormShow, then
 * Skin_Opened, then Tardy_FrameWork_TimerTimer until the layout is finished. Every way out (OK,
 * Cancel, Escape, the close box, double-clicks on the frame, Close_Soon) ends in Close, which
 * tears down once and ends the application.
 */
#include "glowsaver/dialog/AdjustmentUnit.h"

#include "glowsaver/dialog/Main_Page_Unit.h"
#include "glowsaver/dialog/Skin_Page_Unit.h"
#include "glowsaver/dialog/Sound_Page_Unit.h"
#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/host/Host_State.h"
#include "glowsaver/host/Launch_Unit.h"
#include "glowsaver/host/Random_Unit.h"
#include "glowsaver/host/WinMainUnit.h"
#include "glowsaver/scene/GL_Utilities.h"
#include "glowsaver/scene/TexturesUnit.h"
#include "glowsaver/settings/Dialog_Controls.h"
#include "glowsaver/sound/Sound_DspEffects.h"
#include "platform/Build_Info.h"
#include "platform/Desktop_Open.h"
#include "platform/Movie_Widget.h"
#include "platform/Platform_Display.h"
#include "platform/Platform_Files.h"
#include "platform/Platform_Process.h"
#include "platform/Platform_System_Info.h"
#include "platform/Resource_Module.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTime>
#include <QToolTip>
#include <QTreeView>

#include <cstdio>
#include <functional>
#include <random>

namespace {

// Each handler and lambda below reaches the records through this call instead of holding a
// reference, so the lambdas capture nothing of them.
Dialog_Controls& Dlg() { return Settings_Controls().Adjustment; }

// The page control's size inside the frame, pixels.
constexpr Skin_Window_Params Dialog_Skin_Params{{325, 436}, {0, 0}, 92};
const char* const Dialog_Slogan = "Test your supernatural abilities!  Catch the chance to learn Alien secrets!";
const char* const Dialog_Title = "Quenloth  Screensaver  Settings";
// Shared by the Restore button and by the clickable volume, equalizer, reverb and effects labels
// on the Sound page.
const char* const Restore_Hint = " Click to Restore Defaults! ";
const char* const Logo_Hint = " Click to check out other super screen savers! ";
// The help page's file name in Info/ (string resource 65228).
const char* const Help_Page_Name = "help.html";

// What Help says when the page cannot be shown: where it should be, or
// where it is, so that it can still be opened by hand.
std::string Help_Missing_Text(const std::string& page) {
  // The page argument is the full path that Help_BitBtnClick builds from the info folder and the
  // page name.
  return "The help page is missing:\r" + page + "\r\rIt comes with the program: installing it again brings it back.";
}
std::string Help_Not_Opened_Text(const std::string& page, const std::string& reason) {
  return "No program could open the help page: " + reason + ".\r\rOpen it in your web browser:\r" + page;
}

// The look of the controls inside the frame: dark glass buttons and tabs in
// the frame's aqua, light faces for the pages (the manager's look in the
// dialog's own colour).
const char* const Dialog_Style = R"(
QPushButton {
  color: #d6fbff; font: bold 11px "DejaVu Sans";
  border: 1px solid #4fd0d8; border-radius: 6px;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2f5a62, stop:0.5 #1a343a, stop:1 #10242a);
}
QPushButton:hover { border-color: #9ff4fa; color: #ffffff; }
QPushButton:pressed { background: #0c1a1e; }
QPushButton:focus { border-color: #ffc25a; }
QPushButton:disabled { color: #73898c; border-color: #3c5a5e; background: #1a2628; }
QTabWidget::pane { border: 0; }
QTabBar::tab {
  color: #c6f6ff; font: bold 11px "DejaVu Sans"; padding: 4px 5px; margin-right: 1px;
  border: 1px solid #4fb8c4; border-bottom: 0; border-top-left-radius: 6px; border-top-right-radius: 6px;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2c5660, stop:1 #14282e);
}
QTabBar::tab:selected { color: #ffffff; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4f98a6, stop:1 #224a52); }
QCheckBox, QRadioButton, QLabel { color: #0c2a30; font: 11px "DejaVu Sans"; }
QCheckBox:disabled, QRadioButton:disabled, QLabel:disabled { color: #6a8084; }
QComboBox { font: 11px "DejaVu Sans"; }
QToolTip { color: #10243a; background: #fffbe0; border: 1px solid #7a6a30; }
)";

// A file dialog filter of the form "Label|*.a;*.b|Label (*.c)|*.c" in Qt's
// form "Label (*.a *.b);;Label (*.c)": a label that ends with its patterns in
// brackets stays as it is (Qt reads the last brackets).
QString Qt_File_Filter(const char* filter) {
  // Example: "Pictures|*.jpg;*.png|All (*.*)|*.*" splits into four parts, which give "Pictures
  // (*.jpg *.png)" and "All (*.*)" unchanged, joined as "Pictures (*.jpg *.png);;All (*.*)".
  const QStringList parts = QString::fromUtf8(filter).split('|');
  QStringList entries;
  // Parts are taken in label/pattern pairs. A trailing label with no pattern part is dropped, and
  // an empty filter gives one empty part, no entries and an empty result.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    entries << (parts[i].endsWith(')') ? parts[i] : parts[i] + " (" + patterns + ")");
  }
  return entries.join(";;");
}

// Runs an action when the left mouse button goes down on the watched widget
// or on a child of it that leaves the press to its parent.
class Press_Watch : public QObject {
 public:
  // The watched object is passed as the parent, so the filter is deleted together with the widget
  // it watches.
  Press_Watch(QObject* parent, std::function<void()> on_press) : QObject(parent), On_Press_(std::move(on_press)) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // Only a left press is consumed: returning true keeps it from reaching the widget. Other
    // buttons and all other events go on as usual.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      On_Press_();
      return true;
    }
    return false;
  }

 private:
  std::function<void()> On_Press_;
};

// The tab widget takes ownership of the page. Tabs appear in call order, which fixes the mapping
// Active_Page = tab index + 1 used throughout this file.
QWidget* Sheet(QTabWidget* control, const char* caption) {
  auto* page = new QWidget;
  control->addTab(page, QString::fromUtf8(caption));
  return page;
}

}  // namespace

TAdjustment_Form::TAdjustment_Form()
    : Messages_([this](uint32_t message) {
        // The full-screen preview process reports its end with this message, and the preview is
        // handed back through Fullscreen_Preview_Ended. Preview_Watch_Timer covers runs that never
        // send it.
        if (message == WM_FULLSCREEN_PREVIEW_ENDED) Binder_.Act([] { Fullscreen_Preview_Ended(Dlg()); });
      }),
      Binder_(Dlg()) {
  auto& s = All;
  Dialog_Controls& d = Dlg();
  setWindowTitle("Quenloth ScreenSaver Settings");
  setStyleSheet(Dialog_Style);
  std::string error;
  // With no resource library, or a failed load, error holds the reason. The frame's random choices
  // take a fresh seed from std::random_device.
  if (!Host.Resource_Library || !Skin_Load(*Host.Resource_Library, Dialog_Skin_Params, QString::fromUtf8(Dialog_Slogan),
                                           std::random_device{}(), &error)) {
    // The frame's pieces are missing from a replaced library: the dialog
    // still works, as a plain window.
    std::fprintf(stderr, "glowsaver: the settings dialog's frame: %s\n", error.c_str());
    // The plain window gets the skinned window's size, so the controls placed from Places() still
    // fit inside it.
    resize(Skin_Window_Width, Skin_Window_Height);
  }
  Install_Sound_Page_Handlers(d);
  Install_Main_Page_Handlers(d);
  Install_Skin_Page_Handlers(d);
  d.Show_Message = [](const std::string& text) { Show_Message_Box(text, Application_Title, Box_Icon::Information); };
  d.Run_Apply = [this] { return Apply_BitBtnClick(); };
  // An empty name means the user cancelled the file dialog, so nothing is returned. Otherwise the
  // path is returned as UTF-8.
  d.Open_Music_File = [this]() -> std::optional<std::string> {
    const QString file =
        QFileDialog::getOpenFileName(this, "Browse File...", QString(), Qt_File_Filter(Music_File_Filter));
    if (file.isEmpty()) return std::nullopt;
    return file.toStdString();
  };
  // The start skin: a random item.
  d.Set_Item_Index(d.ComboBox_WatchSkins, RandInt(static_cast<int32_t>(d.ComboBox_WatchSkins.Items.size())));

  // The preview panel: a native window cut to its outline; the render loop
  // draws into a child window of it.
  Main_TVOut_Panel = new QWidget(this);
  // The panel needs its own native window, because Skin_Opened passes its winId to
  // Make_Preview_Window. The mask cuts it to the preview's outline.
  Main_TVOut_Panel->setGeometry(TVOut_Rect());
  Main_TVOut_Panel->setAttribute(Qt::WA_NativeWindow);
  Main_TVOut_Panel->setAutoFillBackground(true);
  Main_TVOut_Panel->setStyleSheet("background: black;");
  Main_TVOut_Panel->setMask(TVOut_Region());
  Main_TVOut_Panel->setToolTip(" In FULL Screen use Key  -\" F1 \"- for operative Help ! ");

  // The pages come first and the frame controls second. The eye label is made after both and
  // raised, so it stacks over them.
  Build_Pages();
  Build_Frame_Controls();
  // The eye stands over the pages until the preview starts; as often as not
  // in a round frame.
  Panel_for_EYE_Flash = new QLabel(this);
  // A fixed 320 by 320 place. The picture is stretched to fill it whatever its proportions, and
  // with no picture in the library the label stays empty but still covers the pages.
  Panel_for_EYE_Flash->setGeometry(415, 75, 320, 320);
  if (auto eye = Host.Resource_Library ? Host.Resource_Library->Read("JPEG", "Flash_EYE_with_Magica") : std::nullopt) {
    QPixmap picture;
    picture.loadFromData(eye->data(), static_cast<uint>(eye->size()), "JPEG");
    Panel_for_EYE_Flash->setPixmap(picture.scaled(320, 320, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  }
  // Half the time, when RandInt(2) gives 0, a 317-pixel ellipse mask makes the eye round.
  if (RandInt(2) == 0) Panel_for_EYE_Flash->setMask(QRegion(0, 0, 317, 317, QRegion::Ellipse));
  Panel_for_EYE_Flash->raise();
  // Installed on the whole application, so F1 and Escape reach eventFilter from whichever child
  // has focus. The destructor removes it.
  qApp->installEventFilter(this);

  // Whether this timer runs, and at what interval, is set only by Follow_Records from the record's
  // Enabled and Interval.
  QObject::connect(&RandomSkins_Changer_Timer, &QTimer::timeout, this,
                   [this] { Binder_.Act([] { RandomSkins_Changer_TimerTimer(Dlg()); }); });
  // A full-screen run that ends without its message (killed, or ended
  // before its show began) still gives the preview back.
  QObject::connect(&Preview_Watch_Timer, &QTimer::timeout, this, [this] {
    // This acts only while the render is paused for a full-screen run whose process has gone.
    // Clearing the pid marks that run as handled.
    if (!All.Render_Paused || Process_Running(Preview_Pid_)) return;
    Preview_Pid_ = 0;
    Binder_.Act([] { Fullscreen_Preview_Ended(Dlg()); });
  });
  // Polled every 500 ms for the whole life of the form.
  Preview_Watch_Timer.start(500);
  QObject::connect(&Current_Timer, &QTimer::timeout, this, [this] {
    // The format gives, for example, " 9:05:07 ": no leading zero on the hour, and a space on each
    // side.
    if (Time_Label) Time_Label->setText(" " + QTime::currentTime().toString("H:mm:ss") + " ");
    // Past midnight the picker shows the new day (a second the timer
    // skipped cannot keep it on the old one).
    const QDate today = QDate::currentDate();
    // Picker_Day_ holds the day last put into the picker, so the picker is set once per change of
    // day rather than every second.
    if (DateTimePicker1 && today != Picker_Day_) {
      DateTimePicker1->setDate(today);
      Picker_Day_ = today;
    }
  });
  // The About animations start at one of their three variants.
  s.About_Anim_Variant = static_cast<uint8_t>(RandInt(3) + 1);
  // Follow_Records becomes one of the followers. Refresh is called only after the view size and
  // screen metrics are in place.
  Binder_.Also([this] { Follow_Records(); });
  // The logical panel size for now. Skin_Opened later scales it by the device pixel ratio.
  s.View_Width = Skin_TVOut_Width;
  s.View_Height = Skin_TVOut_Height;
  Read_Screen_Metrics();
  Binder_.Refresh();
}

TAdjustment_Form::~TAdjustment_Form() {
  // Clearing the hook first keeps any later message from calling into a destroyed form.
  Messages_Set_Hook({});
  qApp->removeEventFilter(this);
}

// Copies records onto widgets. Active_Page counts from 1 and tab indices from 0, so Active_Page 5
// selects index 4, the About tab.
void TAdjustment_Form::Follow_Records() {
  Dialog_Controls& d = Dlg();
  if (Page_Control) {
    Page_Control->setVisible(d.Page_Control.Visible);
    // The index is set only when it differs, so a refresh does not emit currentChanged again. The
    // handler in Build_Pages also returns early when the record already matches.
    if (Page_Control->currentIndex() != d.Active_Page - 1) Page_Control->setCurrentIndex(d.Active_Page - 1);
  }
  if (Panel_Notification) Panel_Notification->setVisible(d.Panel_Notification.Visible);
  if (Panel_ShellTree) Panel_ShellTree->setVisible(d.Panel_ShellTree.Visible);
  // The random-skins changer runs as its record says.
  if (d.RandomSkins_Changer_Timer.Enabled) {
    // QTimer::start restarts the countdown. Calling it on every refresh would keep pushing the
    // timeout back, so it is called only when the timer is stopped or the interval changed.
    if (!RandomSkins_Changer_Timer.isActive() ||
        RandomSkins_Changer_Timer.interval() != static_cast<int>(d.RandomSkins_Changer_Timer.Interval))
      RandomSkins_Changer_Timer.start(static_cast<int>(d.RandomSkins_Changer_Timer.Interval));
  } else {
    RandomSkins_Changer_Timer.stop();
  }
}

void TAdjustment_Form::Build_Pages() {
  Page_Control = new QTabWidget(this);
  const Skin_Place at = Places().Page_Control;
  // The pages are 60 pixels shorter than the skin's area, 436 - 60 = 376. The OK/Apply/Cancel row
  // in Build_Frame_Controls goes into the freed strip.
  Page_Control->setGeometry(at.Left, at.Top, Dialog_Skin_Params.Page_Control.Width,
                            Dialog_Skin_Params.Page_Control.Height - 60);
  Build_Main_Page(Sheet(Page_Control, "Main"));
  Build_Control_Page(Sheet(Page_Control, "Control"));
  Build_Skin_Page(Sheet(Page_Control, "Skin (Plugins)"));
  Build_Sound_Page(Sheet(Page_Control, "Sound"));
  Build_About_Page(Sheet(Page_Control, "About"));
  // An early return when the record already holds this page, which is the case when Follow_Records
  // moved the tab.
  QObject::connect(Page_Control, &QTabWidget::currentChanged, this, [this](int index) {
    if (Dlg().Active_Page == index + 1) return;
    Binder_.Act([index] {
      Dlg().Active_Page = index + 1;
      Enable_Apply_And_Restore(Dlg());
    });
    // Page_ControlChange reads Dlg().Active_Page, so it must run after the Act that stores the new
    // page.
    Page_ControlChange();
  });
}

void TAdjustment_Form::Build_Main_Page(QWidget* page) {
  Dialog_Controls& d = Dlg();
  Dialog_Binder& b = Binder_;
  const QColor end = Group_End();
  auto* video = new Dialog_Group_Box(page, " Video Options ", end);
  video->setGeometry(4, 2, 150, 86);
  b.Check(video, "Exit on mouse move", {6, 16, 142, 18}, d.CheckBox_ExitMouse);
  b.Check(video, "Keyboard Control", {6, 38, 142, 18}, d.CheckBox_KeyBControl);
  b.Check(video, "Enable extra layers", {6, 60, 142, 18}, d.CheckBox_Enable_Extra_Layer);

  auto* overlay = new Dialog_Group_Box(page, " Video start-up overlay ", end);
  overlay->setGeometry(157, 2, 160, 86);
  b.Radio(overlay, "Show Help on Top", {6, 14, 150, 17}, d.RadioButton_Help);
  b.Radio(overlay, "Show FPS", {6, 31, 90, 17}, d.RadioButton_FPS);
  b.Radio(overlay, "Show None", {6, 48, 90, 17}, d.RadioButton_None);
  b.Radio(overlay, "Show Time", {6, 65, 90, 17}, d.RadioButton_DateTime);
  // The 12h/24h pair beside the radios, clear of their captions.
  auto* clock = new QWidget(overlay);
  // The 12h/24h pair sits at x 100 inside the overlay group. The FPS and None captions beside it
  // are 90 wide from x 6, so they end at 96.
  clock->setGeometry(100, 31, 54, 34);
  b.Group(clock, d.Panel_12h_24h);
  b.Radio(clock, "12h", {0, 0, 54, 17}, d.RadioButton_12h);
  b.Radio(clock, "24h", {0, 17, 54, 17}, d.RadioButton_24h);

  auto* gamma = new Dialog_Group_Box(page, " Gamma correction ", end);
  gamma->setGeometry(4, 90, 313, 58);
  b.Check(gamma, "Use by DeskTop Default", {6, 14, 170, 18}, d.CheckBox_Default_Gamma);
  b.Label(gamma, {180, 14, 60, 18}, d.glLabel_Darken, [] { glLabel_Darken_Click(Dlg()); });
  b.Label(gamma, {240, 14, 66, 18}, d.glLabel_Brighten, [] { glLabel_Brighten_Click(Dlg()); });
  b.Slider(gamma, {6, 32, 252, 22}, d.TrackBar_Gamma);
  b.Label(gamma, {264, 34, 44, 18}, d.glLabel_Gamma);

  auto* skin = new Dialog_Group_Box(page, " Skin Control (see preview in plasma-window) ", end);
  skin->setGeometry(4, 150, 313, 200);
  b.Group(skin, d.GroupBox_Skin_Control);
  b.Combo(skin, {8, 16, 296, 22}, d.ComboBox_WatchSkins, [] { ComboBox_WatchSkinsChange(Dlg()); });
  b.Check(skin, "Use Random Skins", {8, 42, 150, 18}, d.CheckBox_UseRandomSkins);
  b.Check(skin, "Show Alien Objects", {160, 42, 150, 18}, d.CheckBox_Show_Alien_Objects);
  b.Check(skin, "Set current tunnel as wallpaper on exit", {8, 62, 296, 18}, d.CheckBox_Wallpaper_on_exit);
  b.Label(skin, {8, 84, 296, 18}, d.glLabel3);
  auto* quantity = b.Slider(skin, {8, 102, 296, 22}, d.TrackBar_Skins_Quanto);
  quantity->setToolTip(" Use More Skins - but slow loading! ");
  b.Label(skin, {8, 126, 70, 18}, d.Label_Less, [] { Label_Less_Click(Dlg()); });
  b.Label(skin, {120, 126, 70, 18}, d.Label_Lite, [] { Label_Lite_Click(Dlg()); });
  b.Label(skin, {234, 126, 70, 18}, d.Label_All, [] { Label_All_Click(Dlg()); });
  b.Button(skin, {8, 146, 120, 46}, d.GetMoreSkins_BitBtn, [] { GetMoreSkins_BitBtnClick(Dlg()); });
  // In custom JPEG mode the covering button stands over the group.
  auto* bevel = new Dialog_Group_Box(page, "", end);
  bevel->setGeometry(skin->geometry());
  b.Group(bevel, d.glBevel_Instead);
  b.Button(bevel, QRect(25, 25, 313 - 50, 200 - 50), d.StartSkin_Select_IF_Hide_Instead_BitBtn,
           [] { StartSkin_Select_IF_Hide_Instead_BitBtnClick(Dlg()); });
}

void TAdjustment_Form::Build_Control_Page(QWidget* page) {
  Dialog_Controls& d = Dlg();
  Dialog_Binder& b = Binder_;
  const QColor end = Group_End();
  auto* speed = new Dialog_Group_Box(page, " Speed control ", end);
  speed->setGeometry(4, 2, 313, 96);
  b.Check(speed, "Random Velocities", {8, 14, 200, 18}, d.CheckBox_RandomVelo);
  b.Label(speed, {8, 34, 200, 18}, d.Label_TunVelo);
  b.Slider(speed, {8, 52, 296, 22}, d.TrackBar_TunVelo);
  b.Label(speed, {8, 74, 120, 18}, d.Label_Flight_Intwards);
  b.Label(speed, {200, 74, 104, 18}, d.Label_Flight_Outwards)->setAlignment(Qt::AlignRight);

  auto* skins = new Dialog_Group_Box(page, " Skins changing ", end);
  skins->setGeometry(4, 100, 313, 118);
  b.Radio(skins, "One skin per cycle", {8, 14, 150, 18}, d.RadioButton_CycleSkin);
  b.Radio(skins, "Change skins randomly", {8, 32, 180, 18}, d.RadioButton_RandomSkins);
  b.Radio(skins, "Don't auto-change skins", {8, 50, 180, 18}, d.RadioButton_OneSkin);
  b.Radio(skins, "Skins changing with:", {8, 68, 160, 18}, d.RadioButton_SkinsChanging);
  b.Label(skins, {240, 68, 66, 18}, d.Label_SkinChanger);
  b.Slider(skins, {8, 88, 296, 22}, d.TrackBar_SkinChanger);

  auto* presets = new Dialog_Group_Box(page, " Global effects ", end);
  presets->setGeometry(4, 220, 313, 130);
  b.Check(presets, "Use presets cycle  /", {8, 14, 150, 18}, d.CheckBox_UsePresetsCycle);
  b.Label(presets, {160, 14, 50, 18}, d.Label_Presets_Every);
  b.Label(presets, {210, 14, 90, 18}, d.Label_PresetsChanger);
  b.Slider(presets, {8, 34, 296, 22}, d.TrackBar_PresetsChanger);
  b.Check(presets, "Use Special Effects", {8, 64, 150, 18}, d.CheckBox_UseSpecialEffects);
  b.Button(presets, {160, 62, 144, 28}, d.BitBtn_StopEffects, [] { BitBtn_StopEffectsClick(Dlg()); });
}

void TAdjustment_Form::Build_Skin_Page(QWidget* page) {
  Dialog_Controls& d = Dlg();
  Dialog_Binder& b = Binder_;
  auto* group = new Dialog_Group_Box(page, " Skin selection options ", Group_End());
  group->setGeometry(4, 2, 313, 348);
  b.Label(group, {8, 16, 296, 18}, d.Label1);
  auto* list = new QListWidget(group);
  list->setGeometry(8, 36, 296, 150);
  // The row is read before Act, while the item still belongs to the list. The check is written to
  // the record, then the click handler and the Apply/Restore state run.
  QObject::connect(list, &QListWidget::itemChanged, this, [this, list](QListWidgetItem* item) {
    const int row = list->row(item);
    Binder_.Act([row, item] {
      Dlg().Set_Item_Checked(Dlg().CheckListBox_10Textures, row, item->checkState() == Qt::Checked);
      CheckListBox_10TexturesClickCheck(Dlg());
      Enable_Apply_And_Restore(Dlg());
    });
  });
  b.Also([list] {
    const Dialog_Controls& c = Dlg();
    // Blocking signals keeps clear, addItem and setCheckState from emitting itemChanged, which
    // would write every row back into the records during a refresh.
    QSignalBlocker block(list);
    // The list is rebuilt only when its item count differs from Pack_List_Items.
    if (list->count() != static_cast<int>(c.Pack_List_Items.size())) {
      list->clear();
      for (const std::string& name : c.Pack_List_Items) list->addItem(QString::fromStdString(name));
    }
    for (int i = 0; i < list->count(); ++i) {
      list->item(i)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
      // Indexed by list row, so Checked must hold at least as many entries as the list has items.
      list->item(i)->setCheckState(c.CheckListBox_10Textures.Checked[static_cast<size_t>(i)] ? Qt::Checked
                                                                                             : Qt::Unchecked);
    }
    list->setEnabled(c.CheckListBox_10Textures.Enabled);
  });
  b.Check(group, "Select / Discard All items", {8, 190, 296, 18}, d.CheckBox_SelectALL);
  auto* packs_button =
      b.Button(group, {8, 212, 296, 44}, d.No_Add_texx_BitBtn, [] { Desktop_Open_Url(All.Reinstall_Page_Url); });
  // The button follows the record's Top but never goes below 212. Top 180 places it at 180; Top
  // 300 leaves it at 212.
  b.Also([packs_button] { packs_button->move(8, std::min(212, Dlg().No_Add_texx_BitBtn.Top)); });
  b.Label(group, {8, 262, 296, 18}, d.F1_Label);
  b.Check(group, "Use Custom JPEG", {8, 300, 200, 18}, d.CheckBox_Use_Custom_JPEG);

  // The notice and the folder chooser, in place of the pages.
  const QRect over(Places().Page_Control.Left - 10, Places().Page_Control.Top + 30, 330, 330);
  Panel_Notification = new Dialog_Group_Box(this, "", QColor(255, 230, 160));
  Panel_Notification->setGeometry(over);
  // Expects at least nine notice lines. They are spaced 26 pixels apart from y 14, so the last is
  // at 222, clear of the buttons at 280. Only the first is bold red.
  for (int i = 0; i < 9; ++i) {
    auto* line = new QLabel(QString::fromUtf8(Custom_JPEG_Notice_Lines[i]), Panel_Notification);
    line->setGeometry(10, 14 + i * 26, 310, 22);
    line->setAlignment(Qt::AlignCenter);
    if (i == 0) line->setStyleSheet("font: bold 14px \"DejaVu Sans\"; color: #8a1010;");
  }
  auto* accept = new QPushButton("Accept", Panel_Notification);
  accept->setGeometry(40, 280, 110, 32);
  QObject::connect(accept, &QPushButton::clicked, this, [this] { Binder_.Act([] { Notice_Accept_Click(Dlg()); }); });
  auto* cancel = new QPushButton("Cancel", Panel_Notification);
  cancel->setGeometry(180, 280, 110, 32);
  QObject::connect(cancel, &QPushButton::clicked, this, [this] { Binder_.Act([] { Notice_Cancel_Click(Dlg()); }); });

  Panel_ShellTree = new Dialog_Group_Box(this, " Choose the folder of your pictures ", Group_End());
  Panel_ShellTree->setGeometry(over);
  Shell_Model = new QFileSystemModel(Panel_ShellTree);
  // Directories only, without . and ..; the model covers the whole tree from the root.
  Shell_Model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  Shell_Model->setRootPath("/");
  Shell_Tree = new QTreeView(Panel_ShellTree);
  Shell_Tree->setModel(Shell_Model);
  // Columns 1 to 3 are QFileSystemModel's size, type and date, so only the name column is shown.
  for (int column = 1; column < 4; ++column) Shell_Tree->hideColumn(column);
  // The chosen folder, also typed or pasted: the tree follows it.
  auto* path = new QLineEdit(Panel_ShellTree);
  path->setGeometry(8, 18, 314, 24);
  path->setPlaceholderText("Folder");
  Shell_Tree->setGeometry(8, 46, 314, 232);
  Shell_Tree->setHeaderHidden(true);
  Shell_Tree->setCurrentIndex(Shell_Model->index(QDir::homePath()));
  path->setText(QDir::homePath());
  // The field is updated first, so Folder_Tree_Click runs with the field already showing the
  // clicked folder.
  QObject::connect(Shell_Tree, &QTreeView::clicked, this, [this, path](const QModelIndex& index) {
    path->setText(Shell_Model->filePath(index));
    Binder_.Act([] { Folder_Tree_Click(Dlg()); });
  });
  // textEdited fires only on user edits, never on setText, so the update from a tree click does
  // not come back here. Text that is not an existing directory is ignored until it becomes one.
  QObject::connect(path, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (!QFileInfo(text).isDir()) return;
    Shell_Tree->setCurrentIndex(Shell_Model->index(text));
    Binder_.Act([] { Folder_Tree_Click(Dlg()); });
  });
  b.Button(Panel_ShellTree, {40, 286, 110, 32}, d.BitBtn_Select, [this, path] {
    // A typed folder that exists wins. Otherwise the tree's current folder is used.
    const QString folder =
        QFileInfo(path->text()).isDir() ? path->text() : Shell_Model->filePath(Shell_Tree->currentIndex());
    BitBtn_SelectClick(Dlg(), folder.toStdString());
  });
  auto* folder_cancel = new QPushButton("Cancel", Panel_ShellTree);
  folder_cancel->setGeometry(180, 286, 110, 32);
  QObject::connect(folder_cancel, &QPushButton::clicked, this,
                   [this] { Binder_.Act([] { Folder_Cancel_Click(Dlg()); }); });
}

void TAdjustment_Form::Build_Sound_Page(QWidget* page) {
  Dialog_Controls& d = Dlg();
  Dialog_Binder& b = Binder_;
  const QColor end = Group_End();
  auto* music = new Dialog_Group_Box(page, " Music ", end);
  music->setGeometry(4, 2, 313, 70);
  b.Group(music, d.glGroupBox_MusicSelect);
  b.Combo(music, {8, 16, 200, 22}, d.ComboBox_SelectMusic, [] { ComboBox_SelectMusicChange(Dlg()); });
  b.Check(music, "Autoplay", {214, 18, 90, 18}, d.CheckBox_Autoplay);
  // Placed on the page rather than in the Music group, apart from the group tied to
  // glGroupBox_MusicSelect.
  b.Check(page, "Disable all music", {12, 76, 200, 18}, d.CheckBox_NoMusic);

  auto* volume = new Dialog_Group_Box(page, " Volume ", end);
  volume->setGeometry(4, 98, 78, 176);
  b.Group(volume, d.glGroupBox_Volume);
  b.Slider(volume, {8, 18, 24, 130}, d.TrackBar_Volume, true, true);
  auto* bar = new QProgressBar(volume);
  bar->setGeometry(40, 18, 14, 130);
  bar->setOrientation(Qt::Vertical);
  bar->setTextVisible(false);
  // The record's percent is clamped to the bar's range: 130 shows 100, and -5 shows 0.
  b.Also([bar] { bar->setValue(std::clamp(Dlg().glProgressBar_Volume.Percent, 0, 100)); });
  b.Label(volume, {8, 152, 60, 18}, d.Label_Volume_Level);
  b.Label(page, {12, 276, 70, 18}, d.Label_Volume, [] { Label_Volume_Click(Dlg()); })->setToolTip(Restore_Hint);

  // Its caption takes two lines in this width: the equalizer's sliders start
  // below them, each with its band's label centred under it.
  auto* dsp = new Dialog_Group_Box(page, " Sound-DSP  Effects  and  Reverberation  Control    ", end);
  dsp->setGeometry(86, 98, 231, 176);
  b.Group(dsp, d.glGroupBox_DSP);
  // Content_Top lies below the two-line caption. Each slider runs from it to y 120, where the
  // level labels start; with a top of 34 the sliders are 86 tall.
  const int top = dsp->Content_Top();
  Track_Bar* bands[] = {&d.TrackBar_Equalizer1, &d.TrackBar_Equalizer2, &d.TrackBar_Equalizer3};
  Label_Control* levels[] = {&d.Label_Equalizer1_Level, &d.Label_Equalizer2_Level, &d.Label_Equalizer3_Level};
  for (int k = 0; k < 3; ++k) {
    // Sliders sit at x 16, 60 and 104, 24 wide, and labels 40 wide start 8 pixels further left.
    // Slider and label then share a centre: 16 + 12 = 8 + 20 = 28.
    b.Slider(dsp, {16 + k * 44, top, 24, 120 - top}, *bands[k], true, true);
    b.Label(dsp, {8 + k * 44, 120, 40, 18}, *levels[k])->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  }
  b.Slider(dsp, {8, 144, 170, 22}, d.TrackBar_Reverb);
  b.Label(dsp, {180, 146, 44, 18}, d.Label_Reverb_Level);
  // At x 146, clear of the third slider, which ends at 104 + 24 = 128.
  auto* equalizer = b.Label(dsp, {146, top + 6, 80, 18}, d.Label_Equalizer, [] { Label_Equalizer_Click(Dlg()); });
  equalizer->setToolTip(Restore_Hint);
  b.Label(dsp, {146, top + 36, 80, 18}, d.Label_Reverb, [] { Label_Reverb_Click(Dlg()); })->setToolTip(Restore_Hint);

  auto* fx = new Dialog_Group_Box(page, " Sound-FX  Effects  Control    ", end);
  fx->setGeometry(4, 296, 313, 54);
  b.Group(fx, d.glGroupBox_FX);
  b.Check(fx, "Rotate", {8, 18, 70, 18}, d.CheckBox_Rotate);
  b.Check(fx, "Echo", {80, 18, 60, 18}, d.CheckBox_Echo);
  b.Check(fx, "Flanger", {144, 18, 70, 18}, d.CheckBox_Flanger);
  b.Label(fx, {220, 18, 90, 18}, d.Label_DSP_Effects, [] { Label_DSP_Effects_Click(Dlg()); })->setToolTip(Restore_Hint);

  // With all music off, four pictures stand where the groups were.
  const QRect places[4] = {{4, 2, 313, 70}, {4, 98, 78, 176}, {86, 98, 231, 176}, {4, 296, 313, 54}};
  // The four rectangles repeat those of the groups above. Made last, the pictures stack over the
  // groups, and each is tied to its Image_Music record.
  for (int i = 0; i < 4; ++i) {
    auto* picture = new QLabel(page);
    picture->setGeometry(places[i]);
    picture->setStyleSheet(
        "background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #0c2a30, stop:1 #3fa8b4);"
        "border-radius: 6px;");
    b.Group(picture, d.Image_Music[static_cast<size_t>(i)]);
  }
}

void TAdjustment_Form::Build_About_Page(QWidget* page) {
  auto* group = new Dialog_Group_Box(page, " About and Useful info ", Group_End());
  group->setGeometry(4, 2, 313, 348);
  Panel_Major_Update = new QWidget(group);
  Panel_Major_Update->setGeometry(8, 16, 150, 150);
  // A press on the About pictures opens the product page.
  Panel_Major_Update->setCursor(Qt::PointingHandCursor);
  // The filter's parent is the panel, so it lives as long as the panel.
  Panel_Major_Update->installEventFilter(new Press_Watch(Panel_Major_Update, [this] { Open_Product_Page(); }));
  auto* title = new QLabel("Quenloth Screensaver", group);
  title->setGeometry(166, 20, 140, 18);
  Time_Label = new QLabel(group);
  Time_Label->setGeometry(166, 44, 140, 18);
  auto* today = new QLabel(" TODAY is ", group);
  today->setGeometry(166, 70, 80, 18);
  // Set before the picker is made, so the day check in Current_Timer starts out equal and does not
  // reset the picker at once.
  Picker_Day_ = QDate::currentDate();
  DateTimePicker1 = new QDateEdit(Picker_Day_, group);
  DateTimePicker1->setGeometry(166, 90, 130, 24);
  // The version `glowsaver --version` prints.
  auto* version = new QLabel("Version " + QString::fromUtf8(Program_Version()), group);
  version->setGeometry(166, 124, 140, 18);
  const char* captions[] = {"CPU speed :", "Video memory :", "Memory load :", "Total :"};
  // Pointers to the label members, so the loop can create and store all four. Rows are 26 pixels
  // apart from y 190.
  QLabel** values[] = {&Label_Mashine_CPU_speed, &Label_VideoCardMemo, &Label_RAM_Load, &Label_RAM_Total};
  for (int i = 0; i < 4; ++i) {
    auto* caption = new QLabel(captions[i], group);
    caption->setGeometry(8, 190 + i * 26, 120, 18);
    *values[i] = new QLabel(group);
    (*values[i])->setGeometry(130, 190 + i * 26, 170, 18);
  }
}

void TAdjustment_Form::Build_Frame_Controls() {
  Dialog_Controls& d = Dlg();
  Dialog_Binder& b = Binder_;
  const Skin_Place pages = Places().Page_Control;
  // The row sits 50 pixels above the end of the skin's area, inside the 60 pixels Build_Pages left
  // free. Buttons at offsets 10, 115 and 220, each 95 wide, leave 10-pixel gaps and end at 315,
  // within the width of 325.
  const int bottom = pages.Top + Dialog_Skin_Params.Page_Control.Height - 50;
  b.Button(this, {pages.Left + 10, bottom, 95, 34}, d.OK_BitBtn, [this] { OK_BitBtnClick(); });
  b.Button(this, {pages.Left + 115, bottom, 95, 34}, d.Apply_BitBtn, [this] { Apply_BitBtnClick(); });
  b.Button(this, {pages.Left + 220, bottom, 95, 34}, d.Cancel_BitBtn, [this] { Cancel_BitBtnClick(); });

  // The start-tunnel group under the preview.
  const Skin_Place tunnel = Places().glGroupBox_Channels_Monitoring;
  auto* group = new Dialog_Group_Box(this, " Set Start Plasma tunnel type ", Group_End());
  group->setGeometry(tunnel.Left, tunnel.Top, 300, 50);
  b.Group(group, d.Channels_Monitoring_GroupBox);
  Check_Control* radios[] = {&d.RadioButton_Plasma, &d.RadioButton_MIX, &d.RadioButton_WRAP};
  const char* captions[] = {"Plasma", "Morphing", "Whirlpool"};
  // A click that checks one swaps the preview's style (its record's handler).
  for (int i = 0; i < 3; ++i) b.Radio(group, captions[i], {10 + i * 96, 22, 92, 18}, *radios[i]);

  // Restore, Preview and Help beside the logo; the links above them.
  const int row = Places().Bottom_Image.Top - 70;
  const int left = Places().Main_Logo_Image.Left + Sizes().Main_Logo_Image.Width + 8;
  b.Button(this, {left, row, 95, 57}, d.Restore_BitBtn, [this] { Restore_BitBtnClick(); })->setToolTip(Restore_Hint);
  b.Button(this, {left + 102, row, 100, 27}, d.Preview_BitBtn, [this] { Preview_BitBtnClick(); });
  b.Button(this, {left + 102, row + 30, 100, 27}, d.Help_BitBtn, [this] { Help_BitBtnClick(); });
  auto* links = new Dialog_Group_Box(this, "", Group_End());
  links->setGeometry(left, row - 38, 202, 30);
  auto* home = new Click_Label("Home :", links);
  home->setGeometry(10, 9, 80, 18);
  home->On_Click = [] { Desktop_Open_Url(All.Product_Page_Url); };
  auto* support = new Click_Label("Support :", links);
  support->setGeometry(110, 9, 80, 18);
  support->On_Click = [support] {
    // The link turns maroon before its page is opened.
    support->setStyleSheet("color: maroon;");
    Desktop_Open_Url(All.Support_Page_Url);
  };
  // Over one link it turns fuchsia and the other blue; over the group both are blue.
  home->On_Hover = [home, support] {
    home->setStyleSheet("color: fuchsia;");
    support->setStyleSheet("color: blue;");
  };
  support->On_Hover = [home, support] {
    support->setStyleSheet("color: fuchsia;");
    home->setStyleSheet("color: blue;");
  };
  links->installEventFilter(new Hover_Watch(links, [home, support] {
    home->setStyleSheet("color: blue;");
    support->setStyleSheet("color: blue;");
  }));
  // Both links are underlined and show a pointing hand.
  for (QLabel* label : {static_cast<QLabel*>(home), static_cast<QLabel*>(support)}) {
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    label->setCursor(Qt::PointingHandCursor);
  }
  // The title panel over the pages.
  auto* title = new QLabel(QString::fromUtf8(Dialog_Title), this);
  title->setGeometry(Places().Page_Control.Left, 40, 290, 24);
  title->setAlignment(Qt::AlignCenter);
  title->setStyleSheet("color: #9ff4fa; font: bold 13px \"DejaVu Sans\"; background: transparent;");
  title->setAttribute(Qt::WA_TransparentForMouseEvents);  // the window is dragged by it
}

void TAdjustment_Form::Fill_Pack_List() {
  // The global function is named with ::, so this member does not call itself.
  Binder_.Act([] { ::Fill_Pack_List(Dlg()); });
}

void TAdjustment_Form::FormShow() {
  Binder_.Refresh();
  // Refreshes the widgets from the records, then opens the skin unless it is still growing.
  if (!Skin_Growing()) Skin_Open();
}

void TAdjustment_Form::Skin_Opened() {
  // The preview window inside the panel, at the panel's device size.
  const qreal ratio = devicePixelRatioF();
  // The preview window is made only once; a later Skin_Opened reuses it. Its close callback goes
  // through Close_Soon, so closing never runs inside that callback.
  if (!All.Settings_Preview_Window)
    Messages_.Make_Preview_Window(static_cast<Window_Handle>(Main_TVOut_Panel->winId()), Skin_TVOut_Width,
                                  Skin_TVOut_Height, [this] { Close_Soon(); });
  // The view size is in device pixels. With a ratio of 2, a panel W wide gives a view 2W wide.
  All.View_Width = static_cast<int>(Skin_TVOut_Width * ratio);
  All.View_Height = static_cast<int>(Skin_TVOut_Height * ratio);
  Dlg().Dialog_Visible = true;
  raise();
  // Restarts the "processing ..." banner from the right edge.
  Processing_Text_Offset = 0;
  Tardy_FrameWork_Timer.Set_Enabled(true);
}

void TAdjustment_Form::Tardy_FrameWork_TimerTimer() {
  Text_Style style;
  style.Family = "Verdana";
  style.Point_Size = 10;
  style.Bold = true;
  style.Color_Rgb = 0x00FFFF;
  style.Background_Rgb = 0x000000;
  Desktop().Draw_Text(All.Settings_Preview_Window, Skin_TVOut_Width - Processing_Text_Offset, Skin_TVOut_Height - 27,
                      "processing ... ", style);
  // Each tick draws the banner 7 pixels further left: offsets 0, 7, …, 105, sixteen ticks. After
  // the draw at 105 the offset reaches 112 > 110, and the layout is finished.
  Processing_Text_Offset += 7;
  if (Processing_Text_Offset <= 110) return;
  Tardy_FrameWork_Timer.Set_Enabled(false);
  Binder_.Act([] { Finish_Dialog_Layout(Dlg()); });
  // The launch form's pool timer is enabled only once the dialog's layout has been finished.
  if (Host.Launch_Form) Host.Launch_Form->Main_POOL_Timer.Set_Enabled(true);
}

void TAdjustment_Form::Preview_Started() {
  Panel_for_EYE_Flash->hide();
  // From now on each message goes to Dialog_Message_Hook. When the hook says so, the form closes
  // from the event loop.
  Messages_Set_Hook([this](const Window_Message& m) {
    if (Dialog_Message_Hook(m)) Close_Soon();
  });
  Binder_.Act([] {
    Dialog_Controls& d = Dlg();
    d.Preview_BitBtn.Enabled = true;
    d.Apply_BitBtn.Enabled = false;
    // ComboBox item indices count from 0, while Load_Preview_Skin takes skin numbers from 1.
    Load_Preview_Skin(d.ComboBox_WatchSkins.ItemIndex + 1);
    Load_Sound_Controls(d);
    // Only the record is set here. The tab follows it through Follow_Records, whose own index
    // change then finds the record already matching.
    d.Active_Page = 1;
  });
}

void TAdjustment_Form::Style_Swap_Ended() {
  Binder_.Act([] { Start_Tunnel_Swap_Ended(Dlg()); });
}

void TAdjustment_Form::Page_ControlChange() {
  // Leaving the About page, page 5, stops the clock. Nothing else here runs for other pages.
  if (Dlg().Active_Page != 5) {
    Current_Timer.stop();
    return;
  }
  // The system figures are read only on the first visit to About.
  if (About_First_Visit) {
    About_First_Visit = false;
    Picker_Day_ = QDate::currentDate();
    DateTimePicker1->setDate(Picker_Day_);
    const Memory_Figures memory = Read_Memory_Figures();
    Label_Mashine_CPU_speed->setText(QString::number(static_cast<int>(Cpu_Speed_MHz())) + " MHz");
    Label_VideoCardMemo->setText(
        QString::fromStdString(Video_Memory_Text(static_cast<uint64_t>(Video_Memory_MB()) * 1000000)));
    Label_RAM_Load->setText(QString::number(memory.Load_Percent) + "%");
    // Decimal megabytes: 8,000,000,000 bytes show as "8000 Mb".
    Label_RAM_Total->setText(QString::number(memory.Total_Bytes / 1000000) + " Mb");
  }
  Current_Timer.start(1000);
  Time_Label->setText(" " + QTime::currentTime().toString("H:mm:ss") + " ");
  // The next animation replaces the one before.
  delete About_Movie;
  About_Movie = nullptr;
  if (auto movie = Next_About_Animation()) {
    // 150 - 8 = 142, which leaves a 4-pixel margin around the movie in the panel.
    const int side = Panel_Major_Update->height() - 8;
    About_Movie = new Movie_Widget(Panel_Major_Update, *movie, Movie_Scale::Show_All);
    About_Movie->setGeometry(4, 4, side, side);
    About_Movie->installEventFilter(new Press_Watch(About_Movie, [this] { Open_Product_Page(); }));
    About_Movie->show();
    About_Movie->Play();
  }
}

void TAdjustment_Form::OK_BitBtnClick() {
  // Applies only when Apply is enabled, then closes whether or not the save succeeded.
  if (Dlg().Apply_BitBtn.Enabled) Apply_BitBtnClick();
  Cancel_BitBtnClick();
}

bool TAdjustment_Form::Apply_BitBtnClick() {
  bool saved = false;
  // saved stays false unless Apply_Settings reports success. d.Run_Apply returns it to the page
  // handlers.
  Binder_.Act([&saved] { saved = Apply_Settings(Dlg(), false, "", 0); });
  return saved;
}

void TAdjustment_Form::Cancel_BitBtnClick() { Close(); }

void TAdjustment_Form::Restore_BitBtnClick() {
  Binder_.Act([] { Restore_Defaults(Dlg()); });
}

void TAdjustment_Form::Preview_BitBtnClick() {
  // The running program's own path, started again for the full-screen run.
  const std::string program = Executable_Folder() + Executable_Name();
  Binder_.Act([this, &program] {
    // The pid is kept for Preview_Watch_Timer. The callback writes Preview_Wait_Text in yellow
    // into the preview window, 35 pixels in and 30 up from its bottom.
    Preview_Pid_ = Start_Fullscreen_Preview(Dlg(), program, Handle(), [] {
      Text_Style style;
      style.Family = "Verdana";
      style.Point_Size = 10;
      style.Bold = true;
      style.Color_Rgb = 0xFFFF00;
      Desktop().Draw_Text(All.Settings_Preview_Window, 35, Skin_TVOut_Height - 30, Preview_Wait_Text, style);
    });
  });
}

void TAdjustment_Form::Help_BitBtnClick() {
  const std::string page = All.Info_Folder + Help_Page_Name;
  // A missing page is reported at once with its full path, and no open is tried.
  if (!File_Exists(page)) {
    Show_Message_Box(Help_Missing_Text(page), Application_Title, Box_Icon::Error);
    return;
  }
  // The desktop's handler opens it; when there is none, the box says where
  // the page is. (The box comes later, from the event loop.)
  Desktop_Open(page, [page](const std::string& reason) {
    Show_Message_Box(Help_Not_Opened_Text(page, reason), Application_Title, Box_Icon::Information);
  });
}

void TAdjustment_Form::Exit_Clicked() { Cancel_BitBtnClick(); }

void TAdjustment_Form::Piece_Double_Clicked(Skin_Piece piece) {
  // A double-click on any of these four frame pieces closes like Cancel. Other pieces do nothing.
  if (piece == Skin_Piece::Left_Image_top || piece == Skin_Piece::Top_Image || piece == Skin_Piece::Right_Image_top ||
      piece == Skin_Piece::Right_Image_bottom)
    Cancel_BitBtnClick();
}

bool TAdjustment_Form::Piece_Pressed(Skin_Piece piece) {
  // true tells the caller the press was used, and only the logo uses one.
  if (piece != Skin_Piece::Main_Logo_Image) return false;
  Open_Product_Page();
  return true;
}

void TAdjustment_Form::Open_Product_Page() { Desktop_Open_Url(All.Product_Page_Url); }

void TAdjustment_Form::Close_Soon() {
  // Queued, so Close runs after the current caller, such as a message hook or the preview window's
  // callback, has returned.
  QMetaObject::invokeMethod(
      this, [this] { Close(); }, Qt::QueuedConnection);
}

bool TAdjustment_Form::event(QEvent* event) {
  // The logo's hint, over the logo.
  if (event->type() == QEvent::ToolTip) {
    // Every tooltip event to the form is consumed. Off the logo, any shown tip is hidden.
    auto* help = static_cast<QHelpEvent*>(event);
    const auto piece = Skin_Piece_At(Sizes(), Places(), help->pos().x(), help->pos().y());
    if (piece == Skin_Piece::Main_Logo_Image)
      QToolTip::showText(help->globalPos(), QString::fromUtf8(Logo_Hint), this);
    else
      QToolTip::hideText();
    return true;
  }
  return Skinned_Window::event(event);
}

void TAdjustment_Form::closeEvent(QCloseEvent* event) {
  // A close asked of the window (its close box, the window manager) hides
  // the dialog the way Cancel does.
  event->ignore();
  // Ignoring the event keeps Qt from closing the window itself; Close hides it and ends the
  // application.
  Close();
}

bool TAdjustment_Form::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses in widgets whose top window is this form are handled; other windows, such as
  // message boxes, keep their keys. F1 and Escape are consumed, and every other key passes.
  if (event->type() != QEvent::KeyPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key == Qt::Key_F1) {
    Help_BitBtnClick();
    return true;
  }
  if (key == Qt::Key_Escape) {
    Cancel_BitBtnClick();
    return true;
  }
  return false;
}

void TAdjustment_Form::Close() {
  // The many paths that end here run the teardown once. A second call, for example a queued
  // Close_Soon after Cancel, returns at once.
  if (Closed_) return;
  Closed_ = true;
  auto& s = All;
  // FormHide: the loop stops, the temporary files go, the music is released.
  s.App_Closing = True32;
  s.Main_Loop_Stop = True32;
  Dlg().Dialog_Visible = false;
  Messages_Set_Hook({});
  Tardy_FrameWork_Timer.Set_Enabled(false);
  RandomSkins_Changer_Timer.stop();
  Current_Timer.stop();
  hide();
  Free_Resource_Library();
  // Music is released only when it was not turned off.
  if (!s.No_Music) Release_Music(false);
  // On a first launch the program is installed as the screensaver before it exits, and its
  // messages are shown in an information box.
  if (s.First_Launch_Flag)
    Install_As_Screensaver(Executable_Folder() + Executable_Name(), [](const std::string& text) {
      Show_Message_Box(text, Application_Title, Box_Icon::Information);
    });
  Remove_Process_Temp_Folder();
  Application_Terminate();
}

// main registers this with Settings_Dialog_Register, so the host makes the dialog without
// including its header.
std::unique_ptr<Settings_Dialog> Make_Adjustment_Form() { return std::make_unique<TAdjustment_Form>(); }
