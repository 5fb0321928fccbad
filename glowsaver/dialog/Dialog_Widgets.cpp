/*
 * Binds the dialog's Qt widgets to their control records and draws its group boxes. Each
 * Dialog_Binder helper creates a widget, connects its user signal to a record operation wrapped in
 * Act, and registers a refresher that copies the record back into the widget with the widget's
 * signals blocked. Act runs the change and then every refresher, so a handler that alters other
 * records shows across the whole dialog at once. Focus_Watch, installed through Enables_Apply,
 * enables Apply and Restore when a bound widget takes the focus or a mouse press. Group captions
 * are fitted to the group's width by shrinking the font and wrapping at blanks, then painted into
 * the top border.
 */
#include "glowsaver/dialog/Dialog_Widgets.h"

#include "glowsaver/dialog/Main_Page_Unit.h"
#include "glowsaver/settings/Dialog_Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

namespace {

// The Yes glyph: a green check mark, drawn at 16 and 32 pixels so it is
// sharp at device pixel ratios 1 and 2.
QIcon Yes_Glyph() {
  QIcon icon;
  for (int side : {16, 32}) {
    QPixmap picture(side, side);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Scaling by side/16 lets one set of 16-unit coordinates serve both sizes: at 32 pixels every
    // point and pen width doubles.
    painter.scale(side / 16.0, side / 16.0);
    QPainterPath tick;
    tick.moveTo(2.5, 8.5);
    tick.lineTo(6.5, 12.5);
    tick.lineTo(13.5, 3.5);
    // The dark 3.6-wide stroke goes down first and the light 2.2-wide stroke on top, leaving a
    // 0.7-unit dark rim on each side of the green tick.
    painter.setPen(QPen(QColor(20, 60, 20), 3.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(tick);
    painter.setPen(QPen(QColor(96, 224, 96), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(tick);
    // The painter is ended so all drawing is finished before the pixmap is added to the icon.
    painter.end();
    icon.addPixmap(picture);
  }
  return icon;
}

// Enables Apply and Restore when the watched widget takes the focus.
class Focus_Watch : public QObject {
 public:
  Focus_Watch(QObject* parent, std::function<void()> on_focus) : QObject(parent), On_Focus_(std::move(on_focus)) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // A mouse press counts too, so clicking a widget that takes no focus still enables the
    // buttons; returning false lets the widget handle the event as usual.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) On_Focus_();
    return false;
  }

 private:
  std::function<void()> On_Focus_;
};

}  // namespace

QString Dialog_Text(const std::string& text) {
  QString s = QString::fromUtf8(text);
  // Only CR is replaced, so a CR LF pair becomes two LFs.
  s.replace("\r", "\n");
  return s;
}

void Click_Label::mousePressEvent(QMouseEvent* event) {
  // A left click runs On_Click only while the label is enabled and has an action, and is then
  // consumed; every other press goes on to QLabel.
  if (event->button() == Qt::LeftButton && On_Click && isEnabled()) {
    On_Click();
    return;
  }
  QLabel::mousePressEvent(event);
}

void Click_Label::enterEvent(QEnterEvent* event) {
  if (On_Hover) On_Hover();
  QLabel::enterEvent(event);
}

bool Hover_Watch::eventFilter(QObject* watched, QEvent* event) {
  // Only Enter events of the filter's own parent count, so the watcher must be both parented to
  // and installed on the same widget; the event is never stopped.
  if (event->type() == QEvent::Enter && watched == parent()) On_Enter_();
  return false;
}

Dialog_Group_Box::Dialog_Group_Box(QWidget* parent, const QString& caption, QColor end)
    : QWidget(parent), Caption_(caption), End_(end) {}

namespace {

// The caption's left end and the room kept clear at its right end and
// round its lines, pixels.
constexpr int Caption_Left = 8;
constexpr int Caption_Right_Margin = 8;
constexpr int Caption_Pad = 4;

// `text` broken at its runs of blanks into lines no wider than `room` in
// `metrics`, each as long as it may be; empty when a word alone is wider.
QStringList Caption_Lines(const QString& text, const QFontMetrics& metrics, int room) {
  QStringList lines;
  int start = 0;
  while (start < text.size()) {
    int end = text.size();  // the line runs to the end of the text ...
    // If the rest of the text fits, it becomes the last line whole.
    if (metrics.horizontalAdvance(text.mid(start)) > room) {
      // ... or to the last run of blanks before it gets too wide.
      end = -1;
      // A break point is the first blank of a run; end keeps the last one whose preceding text
      // still fits. Example: for "ab cd ef" where "ab cd" fits but the whole does not, break
      // points 2 and 5 both fit, end is 5 and the line is "ab cd".
      for (int i = start + 1; i < text.size(); ++i) {
        if (text[i] != QLatin1Char(' ') || text[i - 1] == QLatin1Char(' ')) continue;
        if (metrics.horizontalAdvance(text.mid(start, i - start)) > room) break;
        end = i;
      }
      // No break point fits, so the first word alone is too wide and the whole wrap fails; the
      // caller then tries the next size.
      if (end < 0) return {};
    }
    lines << text.mid(start, end - start);
    // The blanks at the break are skipped, so no line after the first starts with a blank.
    start = end;
    while (start < text.size() && text[start] == QLatin1Char(' ')) ++start;
  }
  return lines;
}

}  // namespace

Group_Caption Group_Caption_Layout(const QString& caption, int width) {
  Group_Caption layout;
  layout.Font = QFont(QStringLiteral("DejaVu Sans"));
  layout.Font.setBold(true);
  const QString text = caption.trimmed();
  // An empty or all-blank caption keeps Lines empty and Box a null QRect, so nothing is drawn and
  // Content_Top falls back to 14.
  if (text.isEmpty()) return layout;
  // The room is the width less 24 pixels: a 200-pixel group leaves 176 pixels for the text.
  const int room = width - Caption_Left - 2 * Caption_Pad - Caption_Right_Margin;
  // One line at 11 or 10 pixels, else as few lines as fit at 11 down to 8.
  struct Try {
    int Size;
    bool Wrap;
  };
  // One line, even at 10 pixels, is preferred to wrapping at 11; wrapping then steps down a pixel
  // at a time until the lines fit.
  constexpr Try tries[] = {{11, false}, {10, false}, {11, true}, {10, true}, {9, true}, {8, true}};
  for (const Try& t : tries) {
    layout.Font.setPixelSize(t.Size);
    const QFontMetrics metrics(layout.Font);
    layout.Lines = t.Wrap ? Caption_Lines(text, metrics, room)
                          : (metrics.horizontalAdvance(text) <= room ? QStringList{text} : QStringList{});
    // The 8-pixel try always ends the loop, so Font size, Line_Height and Box are always set for a
    // non-empty caption.
    if (!layout.Lines.isEmpty() || t.Size == 8) {
      // At the smallest size, whatever does not fit is cut at the right.
      if (layout.Lines.isEmpty()) layout.Lines = QStringList{text};
      int widest = 0;
      for (const QString& line : layout.Lines) widest = std::max(widest, metrics.horizontalAdvance(line));
      layout.Line_Height = metrics.height();
      // Box starts at x 8 and y 0, is padded 4 pixels on each side of the widest line, and is one
      // line height tall per line.
      layout.Box =
          QRect(Caption_Left, 0, widest + 2 * Caption_Pad, layout.Line_Height * static_cast<int>(layout.Lines.size()));
      break;
    }
  }
  return layout;
}

int Dialog_Group_Box::Content_Top() const {
  const Group_Caption caption = Caption();
  // Controls start 3 pixels below the last caption line but never above y 14: two lines of height
  // 13 give a Box bottom of 25, so content starts at 28.
  return std::max(14, caption.Box.bottom() + 3);
}

void Dialog_Group_Box::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Group_Caption caption = Caption();
  // The face's border runs through the middle of the caption's first line.
  const QRectF face = QRectF(rect()).adjusted(0.5, 7.5, -0.5, -0.5);
  QLinearGradient gradient(0, face.top(), 0, face.bottom());
  gradient.setColorAt(0, QColor(250, 252, 255));
  gradient.setColorAt(1, End_);
  p.setPen(QPen(QColor(40, 120, 130), 1));
  p.setBrush(gradient);
  p.drawRoundedRect(face, 5, 5);
  if (caption.Lines.isEmpty()) return;
  p.setFont(caption.Font);
  // The border is blanked behind the first line; the others stand on the face.
  p.fillRect(QRect(caption.Box.left(), 0, caption.Box.width(), caption.Line_Height), QColor(250, 252, 255));
  p.setPen(QColor(10, 70, 80));
  for (int i = 0; i < caption.Lines.size(); ++i)
    p.drawText(QRect(caption.Box.left() + Caption_Pad, i * caption.Line_Height, caption.Box.width() - Caption_Pad,
                     caption.Line_Height),
               Qt::AlignLeft | Qt::AlignVCenter, caption.Lines[i]);
}

void Dialog_Binder::Refresh() {
  // Refreshers run in the order the widgets were bound; each blocks its widget's signals, so a
  // refresh never loops back into Act.
  for (const auto& refresh : Refreshers_) refresh();
}

void Dialog_Binder::Act(const std::function<void()>& change) {
  change();
  // Refresh runs even when the change altered nothing, so every bound widget is shown anew after
  // each user action.
  Refresh();
}

void Dialog_Binder::Enables_Apply(QWidget* widget) {
  // The watcher is parented to the widget, so Qt deletes it with the widget; the change goes
  // through Act so the enabled buttons show at once.
  widget->installEventFilter(new Focus_Watch(widget, [this] { Act([this] { Enable_Apply_And_Restore(D_); }); }));
}

QAbstractButton* Dialog_Binder::Check(QWidget* parent, const QString& text, QRect at, Check_Control& control) {
  auto* box = new QCheckBox(text, parent);
  box->setGeometry(at);
  // The record is captured by reference and must outlive the widget; clicked comes only from the
  // user or click(), never from setChecked.
  QObject::connect(box, &QCheckBox::clicked, box,
                   [this, &control](bool checked) { Act([&] { D_.Set_Checked(control, checked); }); });
  Refreshers_.push_back([box, &control] {
    QSignalBlocker block(box);
    box->setChecked(control.Checked);
    box->setEnabled(control.Enabled);
  });
  Enables_Apply(box);
  return box;
}

QAbstractButton* Dialog_Binder::Radio(QWidget* parent, const QString& text, QRect at, Check_Control& control) {
  auto* radio = new QRadioButton(text, parent);
  radio->setAutoExclusive(false);  // the records keep the groups
  radio->setGeometry(at);
  QObject::connect(radio, &QRadioButton::clicked, radio,
                   [this, &control](bool) { Act([&] { D_.Set_Checked(control, true); }); });
  Refreshers_.push_back([radio, &control] {
    QSignalBlocker block(radio);
    radio->setChecked(control.Checked);
    radio->setEnabled(control.Enabled);
  });
  Enables_Apply(radio);
  return radio;
}

QSlider* Dialog_Binder::Slider(QWidget* parent, QRect at, Track_Bar& bar, bool vertical, bool inverted) {
  auto* slider = new QSlider(vertical ? Qt::Vertical : Qt::Horizontal, parent);
  slider->setGeometry(at);
  slider->setInvertedAppearance(inverted);
  // valueChanged also fires on programmatic moves, but refreshes block signals, so only the user's
  // moves reach Set_Position.
  QObject::connect(slider, &QSlider::valueChanged, slider,
                   [this, &bar](int value) { Act([&] { D_.Set_Position(bar, value); }); });
  Refreshers_.push_back([slider, &bar] {
    QSignalBlocker block(slider);
    // The range is set before the value, so a position outside the old range is not clamped to it.
    slider->setRange(bar.Min, bar.Max);
    slider->setValue(bar.Position);
    slider->setEnabled(bar.Enabled);
  });
  Enables_Apply(slider);
  return slider;
}

QComboBox* Dialog_Binder::Combo(QWidget* parent, QRect at, Combo_Box& box, std::function<void()> on_change) {
  auto* combo = new QComboBox(parent);
  combo->setGeometry(at);
  combo->setMaxVisibleItems(18);
  // activated fires only on the user's choice, not on setCurrentIndex during a refresh.
  QObject::connect(combo, &QComboBox::activated, combo, [this, &box, on_change](int index) {
    Act([&] {
      D_.Set_Item_Index(box, index);
      if (on_change) on_change();
    });
  });
  Refreshers_.push_back([combo, &box] {
    QSignalBlocker block(combo);
    // The list is cleared only when the item count differs; otherwise texts are overwritten in
    // place. Example: a record with 3 items and a widget with 5 clears the widget, then adds the
    // 3.
    if (combo->count() != static_cast<int>(box.Items.size())) combo->clear();
    for (size_t i = 0; i < box.Items.size(); ++i) {
      const QString item = QString::fromStdString(box.Items[i]);
      if (static_cast<int>(i) < combo->count())
        combo->setItemText(static_cast<int>(i), item);
      else
        combo->addItem(item);
    }
    combo->setCurrentIndex(box.ItemIndex);
    combo->setEnabled(box.Enabled);
  });
  Enables_Apply(combo);
  return combo;
}

QLabel* Dialog_Binder::Label(QWidget* parent, QRect at, Label_Control& label, std::function<void()> on_click) {
  auto* widget = new Click_Label(Dialog_Text(label.Caption), parent);
  widget->setGeometry(at);
  if (on_click) {
    QFont font = widget->font();
    font.setUnderline(true);
    widget->setFont(font);
    widget->setCursor(Qt::PointingHandCursor);
    // The action runs through Act so everything it changes is shown at once; Click_Label itself
    // checks that the label is enabled.
    widget->On_Click = [this, on_click] { Act(on_click); };
  }
  Refreshers_.push_back([widget, &label] {
    widget->setText(Dialog_Text(label.Caption));
    widget->setVisible(label.Visible);
    widget->setEnabled(label.Enabled);
  });
  return widget;
}

QPushButton* Dialog_Binder::Button(QWidget* parent, QRect at, Button_Control& button, std::function<void()> on_click) {
  auto* widget = new QPushButton(Dialog_Text(button.Caption), parent);
  widget->setGeometry(at);
  widget->setCursor(Qt::PointingHandCursor);
  QObject::connect(widget, &QPushButton::clicked, widget, [this, on_click] { Act(on_click); });
  Refreshers_.push_back([widget, &button] {
    widget->setText(Dialog_Text(button.Caption));  // "&" marks the mnemonic, as Qt reads it too
    // The Yes glyph (a check mark) where the record asks for it.
    if (button.Glyph != !widget->icon().isNull()) widget->setIcon(button.Glyph ? Yes_Glyph() : QIcon());
    widget->setVisible(button.Visible);
    widget->setEnabled(button.Enabled);
  });
  return widget;
}

void Dialog_Binder::Group(QWidget* widget, Group_Control& group) {
  Refreshers_.push_back([widget, &group] {
    // Hiding or disabling the container affects every child widget inside it.
    widget->setVisible(group.Visible);
    widget->setEnabled(group.Enabled);
  });
}
