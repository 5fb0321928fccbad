/*
 * Backs each form control with a private Qt widget that paints from copies of the control's state,
 * but only when the application object is a QApplication. Each setter first records the new value
 * in the control's own fields, then pushes it to the widget and asks for a later paint with
 * update(); Repaint draws at once. The form's top-level widget is owned by Form_Window, and each
 * control's widget is its child, so Qt deletes those children with the form. Measure_Text gives
 * the size a Text_Label takes, and estimates it when there are no widgets.
 */
#include "platform/Platform_Forms.h"

#include "platform/Platform_Display.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace {

// False for a plain QCoreApplication or for no application at all, and then every control stays
// without a widget.
bool Have_Widgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

QFont To_Qt_Font(const Font_Spec& f) {
  QFont font(QString::fromStdString(f.Family));
  font.setPixelSize(f.Pixel_Height);
  // Heavy wins over Bold, so a spec with both set gets QFont::Black.
  font.setWeight(f.Heavy ? QFont::Black : f.Bold ? QFont::Bold : QFont::Normal);
  return font;
}

QColor Rgb(uint32_t rgb) { return QColor::fromRgb(rgb); }

// A copy in the format the painter draws fastest (a 24-bit picture would be
// converted again each time it is drawn, a full-screen stretch every paint).
QImage To_Qt_Image(const Pixel_Picture& p) {
  // Only 32 bits per pixel is read as RGB32, and any other depth is read as 24-bit BGR888.
  QImage::Format format = p.Bits_Per_Pixel == 32 ? QImage::Format_RGB32 : QImage::Format_BGR888;
  QImage view(p.Pixels.data(), p.Width, p.Height, p.Row_Bytes(), format);
  // The view wraps p.Pixels without owning them, so copy() or the conversion gives an image that
  // outlives the picture passed in.
  return format == QImage::Format_RGB32 ? view.copy() : view.convertToFormat(QImage::Format_RGB32);
}

class Picture_Widget : public QWidget {
 public:
  using QWidget::QWidget;
  QImage Picture;
  bool Stretch = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (Picture.isNull()) return;
    QPainter p(this);
    // Stretch scales the image to the whole widget; otherwise it is drawn at its own size from the
    // top-left corner and clipped by the widget.
    if (Stretch)
      p.drawImage(rect(), Picture);
    else
      p.drawImage(QPoint(0, 0), Picture);
  }
};

// The form's own window. A hidden form gives its native window back, and
// with it the window's backing store (as large as the screen for the
// full-screen splash); showing the form again makes them anew.
class Form_Widget : public QWidget {
 public:
  using QWidget::QWidget;
  void Release_Native_Window() { destroy(); }
};

class Label_Widget : public QWidget {
 public:
  using QWidget::QWidget;
  QString Caption;
  QFont Font;
  QColor From, To;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFontMetrics m(Font);
    QPainterPath path;
    // The baseline sits at the ascent, so the glyphs' tops start at the widget's top. The gradient
    // spans the widget's height, so equal From and To colours draw plain text.
    path.addText(QPointF(0, m.ascent()), Font, Caption);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, From);
    g.setColorAt(1, To);
    p.fillPath(path, g);
  }
};

class Bar_Widget : public QWidget {
 public:
  using QWidget::QWidget;
  int Progress = 0, Maximum = 100;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The trough is the same at every step: it is drawn once per size into a
    // picture of its own (stroking its antialiased outline is most of a
    // paint, and the splash repaints the bar at each texture it uploads).
    const qreal ratio = devicePixelRatioF();
    // The trough picture is rebuilt when the size or the device pixel ratio changes. For example,
    // a 200x20 bar at ratio 2 gets a 400x40 image.
    if (Trough_.isNull() || Trough_.size() != size() * ratio || Trough_.devicePixelRatio() != ratio) {
      Trough_ = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
      Trough_.setDevicePixelRatio(ratio);
      Trough_.fill(Qt::transparent);
      QPainter t(&Trough_);
      t.setRenderHint(QPainter::Antialiasing);
      t.setPen(QColor(90, 90, 110));
      t.setBrush(QColor(25, 25, 35));
      t.drawRoundedRect(Outline(), Radius(), Radius());
    }
    p.drawImage(QPointF(0, 0), Trough_);
    // A Maximum of zero or below leaves only the trough. Progress 150 of 100 clamps to a full bar,
    // and 25 of 100 fills a quarter of the outline's width.
    double fraction = Maximum > 0 ? std::clamp(Progress / double(Maximum), 0.0, 1.0) : 0.0;
    if (fraction <= 0) return;
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = Outline();
    QRectF fill(r.left(), r.top(), r.width() * fraction, r.height());
    QLinearGradient g(0, fill.top(), 0, fill.bottom());
    g.setColorAt(0, QColor(190, 225, 255));
    g.setColorAt(0.5, QColor(40, 120, 230));
    g.setColorAt(1, QColor(90, 170, 255));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(fill, Radius(), Radius());
  }

 private:
  // The outline is inset by half a pixel, so the one-pixel pen lies on pixel centres inside the
  // widget. The radius is half the height, which makes both ends fully round.
  QRectF Outline() const { return QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5); }
  qreal Radius() const { return Outline().height() / 2; }

  QImage Trough_;
};

} // namespace

// ---- form window ----------------------------------------------------------

Form_Window::Form_Window(const std::string& caption) {
  // Widget_ stays null here, and every method checks it, so a form made without widgets keeps only
  // its fields.
  if (!Have_Widgets()) return;
  Widget_ = std::make_unique<Form_Widget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
  Widget_->setWindowTitle(QString::fromStdString(caption));
  Widget_->setAutoFillBackground(true);
}

Form_Window::~Form_Window() = default;

void Form_Window::Set_Bounds(const Control_Bounds& b) {
  Bounds_ = b;
  // A form's place counts from the corner of the run's monitor (a show on
  // another monitor puts its splash there).
  int x = 0, y = 0;
  // The stored bounds stay relative to the monitor, and only the widget gets the monitor's offset.
  Desktop().Monitor_Origin(x, y);
  if (Widget_) Widget_->setGeometry(x + b.Left, y + b.Top, b.Width, b.Height);
}

void Form_Window::Set_Color(uint32_t rgb) {
  if (!Widget_) return;
  QPalette palette = Widget_->palette();
  palette.setColor(QPalette::Window, Rgb(rgb));
  Widget_->setPalette(palette);
}

void Form_Window::Set_Topmost(bool topmost) {
  if (Widget_) Widget_->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
}

void Form_Window::Show() {
  Visible_ = true;
  if (Widget_) Widget_->show();
}

void Form_Window::Hide() {
  Visible_ = false;
  if (!Widget_) return;
  Widget_->hide();
  // Called after hide(). A later Show(), or winId() in Native_Handle, creates the native window
  // again.
  static_cast<Form_Widget*>(Widget_.get())->Release_Native_Window();
}

void Form_Window::Repaint() {
  // repaint() paints synchronously, unlike the update() calls in the setters, and it is skipped
  // while the form is hidden.
  if (Widget_ && Visible_) Widget_->repaint();
}

Window_Handle Form_Window::Native_Handle() const {
  return Widget_ ? static_cast<Window_Handle>(Widget_->winId()) : 0;
}

// ---- controls -------------------------------------------------------------

Form_Control::Form_Control(Form_Window&, bool visible) : Visible_(visible) {}

Form_Control::~Form_Control() = default;

void Form_Control::Set_Bounds(const Control_Bounds& b) {
  Bounds_ = b;
  // A control's bounds are relative to the form's widget, so no monitor offset is added here.
  if (Widget_) Widget_->setGeometry(b.Left, b.Top, b.Width, b.Height);
}

void Form_Control::Set_Visible(bool visible) {
  Visible_ = visible;
  if (Widget_) Widget_->setVisible(visible);
}

void Form_Control::Repaint() {
  if (Widget_ && Visible_) Widget_->repaint();
}

Picture_Box::Picture_Box(Form_Window& form, bool auto_size, bool stretch, bool visible)
    : Form_Control(form, visible), Auto_Size_(auto_size), Stretch_(stretch) {
  if (!form.Widget()) return;
  // The form's widget is the parent and deletes this child, so Widget_ only points to it.
  auto* w = new Picture_Widget(form.Widget());
  w->Stretch = stretch;
  w->setVisible(visible);
  Widget_ = w;
}

void Picture_Box::Set_Picture(const Pixel_Picture& picture) {
  // With Auto_Size the control keeps its left and top but takes the picture's width and height,
  // even when there is no widget.
  if (Auto_Size_) Set_Bounds({Bounds_.Left, Bounds_.Top, picture.Width, picture.Height});
  if (auto* w = static_cast<Picture_Widget*>(Widget_)) {
    w->Picture = To_Qt_Image(picture);
    w->update();
  }
}

void Picture_Box::Clear() {
  if (auto* w = static_cast<Picture_Widget*>(Widget_)) {
    w->Picture = QImage();
    w->update();
  }
}

Text_Label::Text_Label(Form_Window& form, const Font_Spec& font, uint32_t gradient_from, uint32_t gradient_to,
                       bool visible)
    : Form_Control(form, visible), Font_(font) {
  if (!form.Widget()) return;
  auto* w = new Label_Widget(form.Widget());
  w->Font = To_Qt_Font(font);
  w->From = Rgb(gradient_from);
  w->To = Rgb(gradient_to);
  w->setVisible(visible);
  Widget_ = w;
}

void Text_Label::Set_Caption(const std::string& caption) {
  Caption_ = caption;
  // The bounds come from the measured caption, so the label's size is set without a screen too.
  Control_Bounds size = Measure_Text(Font_, caption);
  Set_Bounds({Bounds_.Left, Bounds_.Top, size.Width, size.Height});
  if (auto* w = static_cast<Label_Widget*>(Widget_)) {
    w->Caption = QString::fromStdString(caption);
    w->update();
  }
}

Progress_Bar::Progress_Bar(Form_Window& form, int maximum, bool visible)
    : Form_Control(form, visible), Maximum_(maximum) {
  if (!form.Widget()) return;
  auto* w = new Bar_Widget(form.Widget());
  w->Maximum = maximum;
  w->setVisible(visible);
  Widget_ = w;
}

void Progress_Bar::Set_Progress(int progress) {
  Progress_ = progress;
  if (auto* w = static_cast<Bar_Widget*>(Widget_)) {
    w->Progress = progress;
    w->update();
  }
}

Control_Bounds Measure_Text(const Font_Spec& font, const std::string& text) {
  // The estimate gives each byte two thirds of the font height and gives the height five quarters
  // of it. For example, 10 bytes at 27 px give 180x33.
  if (!Have_Widgets())
    return {0, 0, static_cast<int>(text.size()) * font.Pixel_Height * 2 / 3, font.Pixel_Height * 5 / 4};
  QFontMetrics m(To_Qt_Font(font));
  // The width is the text's advance plus two pixels, and the height is the font's line height.
  return {0, 0, m.horizontalAdvance(QString::fromStdString(text)) + 2, m.height()};
}
