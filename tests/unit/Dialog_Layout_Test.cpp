// The settings dialog's layout as the user meets it, on the offscreen
// display with the generated resource library, at device pixel ratios 1
// and 2 (QT_SCALE_FACTOR): on every page and on the frame, each caption of a
// check box, radio button, push button and label is whole in its control
// (with the longest texts the sliders give their labels), no control
// overlaps another in part or runs past its group, no control stands under
// its group's caption, every group's caption is whole inside its group and
// says all of its words, and the tabs fit the page control. The About page
// shows the program's version.
#include "glowsaver/dialog/AdjustmentUnit.h"
#include "glowsaver/dialog/Skin_Page_Unit.h"
#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/host/Host_State.h"
#include "glowsaver/host/Launch_Unit.h"
#include "glowsaver/settings/Dialog_Controls.h"
#include "glowsaver/settings/Save_and_Load_Config.h"
#include "platform/Build_Info.h"
#include "platform/Platform_Display.h"
#include "platform/Resource_Module.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Unit_Test_Support.h"

namespace {

// Where a widget is, for messages: its class, its text and its place.
std::string Describe(const QWidget* w) {
  std::ostringstream out;
  out << w->metaObject()->className();
  if (const auto* b = qobject_cast<const QAbstractButton*>(w)) out << " \"" << b->text().toStdString() << "\"";
  if (const auto* l = qobject_cast<const QLabel*>(w)) out << " \"" << l->text().toStdString() << "\"";
  const QRect r = w->geometry();
  out << " at " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
  if (w->parentWidget()) {
    if (const auto* g = dynamic_cast<const Dialog_Group_Box*>(w->parentWidget()))
      out << " in group \"" << g->Caption().Lines.join(" ").toStdString() << "\"";
  }
  return out.str();
}

// True for a widget that is a part of a composite control (a combo box's
// list, a tab bar's buttons, a spin box's editor, a scroll area's bars).
bool Inside_Composite(const QWidget* w, const QWidget* top) {
  for (const QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
    if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QTabBar*>(p) ||
        qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QAbstractScrollArea*>(p))
      return true;
  return false;
}

// The room a control's text takes, with what the control draws round it.
QSize Text_Needs(const QWidget* w) {
  if (const auto* button = qobject_cast<const QPushButton*>(w)) {
    // The text with its mnemonic, a line per line, inside the button's
    // border and a little air.
    const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    return text + QSize(8, 4);
  }
  // A check box or radio button: its mark, the gap and the text across; the
  // text's line down (the hint adds a frame for the focus round it all).
  if (qobject_cast<const QAbstractButton*>(w)) return {w->sizeHint().width(), w->fontMetrics().height()};
  return w->sizeHint();
}

// The application object on the offscreen display, once for all tests.
class Qt_Display_Environment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "dialog_layout_test";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Desktop_Use(Make_Qt_Display(argc, argv, "Quenloth ScreenSaver"));
    ASSERT_NE(QApplication::instance(), nullptr) << "no offscreen display";
  }
  void TearDown() override { Desktop_Use(nullptr); }
};
::testing::Environment* const Qt_Display = ::testing::AddGlobalTestEnvironment(new Qt_Display_Environment);

class Dialog_Layout : public ::testing::Test {
 protected:
  Scratch_Folder Folder;
  std::unique_ptr<Settings_Dialog> Dialog;
  QWidget* Form = nullptr;

  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Reset_All_Variables();
    Reset_Settings_Controls();
    All.Run_Mode_Settings = True32;
    All.No_Music = All.No_Music_Chosen = True32;
    All.Install_Folder = Folder.Path + "/";
    All.Custom_Folder = All.Install_Folder + "Custom/";
    Load_Config();
    const char* tree = std::getenv("GLOWSAVER_TREE");
    if (!tree) tree = GLOWSAVER_TREE_DEFAULT;
    // The skin page with the tree's add-on packs in its list (without any,
    // the button offering them stands over the empty list, as designed).
    All.Plugins_Folder = std::string(tree) + "/Plugins/";
    ASSERT_TRUE(Scan_Skin_Packs()) << "no add-on packs in " << All.Plugins_Folder;
    Fill_Pack_List(Settings_Controls().Adjustment);
    std::string error;
    Host.Resource_Library = Resource_Module::Open(std::string(tree) + "/Plugins/ServiceFullSet.bioTarvik", &error);
    ASSERT_NE(Host.Resource_Library, nullptr) << error;
    Dialog = Make_Adjustment_Form();
    Form = dynamic_cast<QWidget*>(Dialog.get());
    ASSERT_NE(Form, nullptr);
  }
  void TearDown() override {
    Dialog.reset();
    Host.Resource_Library.reset();
    Reset_All_Variables();
    Reset_Settings_Controls();
  }

  // The controls the user sees: every widget of the dialog that is not a
  // part of a composite control and not hidden.
  std::vector<QWidget*> Controls() const {
    std::vector<QWidget*> all;
    for (QWidget* w : Form->findChildren<QWidget*>())
      if (!w->isHidden() && !Inside_Composite(w, Form)) all.push_back(w);
    return all;
  }

  void Expect_Texts_Whole(const std::string& when) {
    SCOPED_TRACE(when);
    for (QWidget* w : Controls()) {
      const auto* label = qobject_cast<QLabel*>(w);
      const auto* button = qobject_cast<QAbstractButton*>(w);
      if (!(label && !label->text().isEmpty() && !label->wordWrap()) && !(button && !button->text().isEmpty()))
        continue;
      const QSize needs = Text_Needs(w);
      EXPECT_LE(needs.width(), w->width()) << "the text is cut at the right: " << Describe(w);
      EXPECT_LE(needs.height(), w->height()) << "the text is cut at the bottom: " << Describe(w);
    }
  }

  // Controls of a page or a group: none runs past its parent, none lies
  // under its group's caption, and none overlaps a sibling in part (a
  // control that covers another whole stands in its place, such as the
  // pictures that replace the sound groups).
  void Expect_No_Overlaps() {
    for (QWidget* parent : Form->findChildren<QWidget*>()) {
      const auto* group = dynamic_cast<Dialog_Group_Box*>(parent);
      const bool page = parent->parentWidget() && parent->parentWidget()->parentWidget() &&
                        qobject_cast<QTabWidget*>(parent->parentWidget()->parentWidget());
      if (!group && !page) continue;
      std::vector<QWidget*> children;
      for (QWidget* c : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!c->isHidden()) children.push_back(c);
      const QRect caption = group ? group->Caption().Box : QRect();
      for (size_t i = 0; i < children.size(); ++i) {
        const QRect a = children[i]->geometry();
        EXPECT_TRUE(parent->rect().contains(a)) << "runs past its parent: " << Describe(children[i]);
        EXPECT_FALSE(caption.intersects(a)) << "under the group's caption: " << Describe(children[i]);
        for (size_t k = i + 1; k < children.size(); ++k) {
          const QRect b = children[k]->geometry();
          if (!a.intersects(b) || a.contains(b) || b.contains(a)) continue;
          ADD_FAILURE() << "overlap: " << Describe(children[i]) << " and " << Describe(children[k]);
        }
      }
    }
  }
};

TEST_F(Dialog_Layout, Every_Caption_Is_Whole_And_No_Control_Overlaps_Another_On_Any_Page) {
  auto* pages = Form->findChild<QTabWidget*>();
  ASSERT_NE(pages, nullptr);
  EXPECT_LE(pages->tabBar()->sizeHint().width(), pages->width()) << "the tabs are wider than the page control";
  // The About page fills its figures when it is first shown.
  pages->setCurrentIndex(pages->count() - 1);
  pages->setCurrentIndex(0);

  Expect_Texts_Whole("as opened");
  Expect_No_Overlaps();
  // The sliders' labels at their longest: every slider at its minimum,
  // then at its maximum (each move runs the slider's handler, which
  // writes its label).
  for (const bool maximum : {false, true}) {
    for (QSlider* slider : Form->findChildren<QSlider*>())
      slider->setValue(maximum ? slider->maximum() : slider->minimum());
    Expect_Texts_Whole(maximum ? "every slider at its maximum" : "every slider at its minimum");
  }

  for (const QWidget* w : Form->findChildren<QWidget*>()) {
    const auto* group = dynamic_cast<const Dialog_Group_Box*>(w);  // (no meta object of its own)
    if (!group) continue;
    const Group_Caption caption = group->Caption();
    if (caption.Lines.isEmpty()) continue;
    const std::string lines = caption.Lines.join(" | ").toStdString();
    EXPECT_LE(caption.Box.right(), group->width() - 6) << "the caption runs into the group's edge: " << lines;
    EXPECT_GE(caption.Font.pixelSize(), 9) << lines;
    const QFontMetrics metrics(caption.Font);
    for (const QString& line : caption.Lines)
      EXPECT_LE(metrics.horizontalAdvance(line), caption.Box.width()) << "a line is wider than its box: " << lines;
  }
}

TEST_F(Dialog_Layout, The_About_Page_Shows_The_Version_The_Program_Prints) {
  auto* pages = Form->findChild<QTabWidget*>();
  ASSERT_NE(pages, nullptr);
  ASSERT_EQ(pages->tabText(pages->count() - 1), "About");
  QStringList texts;
  for (const QLabel* label : pages->widget(pages->count() - 1)->findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains("Version " + QString::fromUtf8(Program_Version()))) << texts.join(" | ").toStdString();
}

// A caption that does not fit on one line breaks at its blanks: every word
// is there, in its order, and each line fits the group.
TEST(Group_Caption, A_Caption_Breaks_At_Its_Blanks_Into_Lines_That_Fit) {
  struct Case {
    const char* Name;
    QString Caption;
    int Width;
    int Lines;
  };
  const Case cases[] = {
      {"short, one line", " Music ", 313, 1},
      {"blanks at its ends take no room", " Volume                       ", 78, 1},
      {"too long for one line", " Sound-DSP  Effects  and  Reverberation  Control    ", 231, 2},
      {"three lines in a narrow group", "one two three four five six seven", 110, 3},
      {"empty", "", 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const Group_Caption layout = Group_Caption_Layout(c.Caption, c.Width);
    EXPECT_EQ(layout.Lines.size(), c.Lines) << layout.Lines.join(" | ").toStdString();
    EXPECT_EQ(layout.Lines.join(" ").simplified(), c.Caption.simplified());
    if (c.Lines > 0) {
      EXPECT_LE(layout.Box.right(), c.Width - 8);
    }
    for (const QString& line : layout.Lines) EXPECT_EQ(line, line.trimmed()) << "a line starts or ends with a blank";
  }
}

}  // namespace
