/*
 * Paints the manager's own controls by hand in paintEvent: a rounded gradient box with a dark
 * caption strip, a bevelled panel, an analogue clock redrawn by its own timer, and a text line
 * laid out with QTextLayout. The setters store the new value and call update(), so the change
 * shows at the next paint. Wrapped_Text's Text_Height and paintEvent share one layout helper, so
 * the height asked for matches what is drawn.
 */
#include "saverdeck/Deck_Widgets.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextLayout>
#include <QTime>

#include <cmath>

namespace {

// A full turn in radians, so i * Tau / 60 is the angle of minute mark i.
constexpr double Tau = 6.283185307179586;
// The caption's strip at the top of a group box, pixels.
constexpr int Caption_Height = 18;

}  // namespace

Gradient_Group_Box::Gradient_Group_Box(QWidget* parent, const QString& caption, QColor end)
    : QWidget(parent), Caption_(caption), End_(end) {}

void Gradient_Group_Box::Set_End_Colour(QColor end) {
  End_ = end;
  update();
}

void Gradient_Group_Box::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset puts the 1-pixel outline on pixel centres, so it stays crisp under
  // antialiasing and inside the widget.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QLinearGradient face(0, 0, 0, height());
  face.setColorAt(0, QColor(246, 250, 252));
  face.setColorAt(1, End_);
  QPainterPath outline;
  outline.addRoundedRect(box, 6, 6);
  p.fillPath(outline, face);
  p.setPen(QPen(QColor(74, 112, 150), 1));
  p.drawPath(outline);
  // A caption of only spaces draws no strip.
  if (Caption_.trimmed().isEmpty()) return;
  // The caption on a dark strip, as the frame's own labels are.
  QPainterPath strip;
  // Inset by one pixel so the outline stays visible around the strip.
  strip.addRoundedRect(QRectF(1, 1, width() - 2, Caption_Height), 5, 5);
  QLinearGradient dark(0, 0, 0, Caption_Height);
  dark.setColorAt(0, QColor(44, 62, 86));
  dark.setColorAt(1, QColor(22, 32, 46));
  p.fillPath(strip, dark);
  QFont font("DejaVu Sans");
  font.setPixelSize(11);
  p.setFont(font);
  p.setPen(QColor(200, 228, 255));
  p.drawText(QRect(4, 1, width() - 8, Caption_Height), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextDontClip, Caption_);
}

void Gradient_Group_Box::Set_Caption(const QString& caption) {
  Caption_ = caption;
  update();
}

void Raised_Panel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QLinearGradient face(0, 0, 0, height());
  face.setColorAt(0, QColor(52, 74, 102));
  face.setColorAt(1, QColor(20, 30, 44));
  p.fillRect(rect(), face);
  // Light on the top and left edges, shade on the bottom and right.
  p.setPen(QColor(150, 190, 230));
  p.drawLine(0, 0, width() - 1, 0);
  p.drawLine(0, 0, 0, height() - 1);
  p.setPen(QColor(8, 12, 18));
  p.drawLine(0, height() - 1, width() - 1, height() - 1);
  p.drawLine(width() - 1, 0, width() - 1, height() - 1);
}

Live_Clock::Live_Clock(QWidget* parent) : QWidget(parent) {
  // A tick a little after each whole second keeps the hand on time.
  QObject::connect(&Tick_, &QTimer::timeout, this, [this] {
    update();
    // The timer is restarted each tick with a new interval. At 12:00:00.300 it waits 1000 - 300 +
    // 5 = 705 ms, landing 5 ms past the next second, so drift does not build up.
    Tick_.start(1000 - QTime::currentTime().msec() + 5);
  });
  Tick_.start(1000 - QTime::currentTime().msec() + 5);
}

void Live_Clock::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The movie is drawn on a 303 x 230 stage and stretched over the panel.
  p.scale(width() / 303.0, height() / 230.0);
  QLinearGradient sky(0, 0, 0, 230);
  sky.setColorAt(0, QColor(10, 18, 36));
  sky.setColorAt(1, QColor(2, 4, 12));
  p.fillRect(QRectF(0, 0, 303, 230), sky);
  const QPointF centre(151.5, 115);
  const double r = 100;
  // The face: a dark dial with a blue glow at its rim.
  QRadialGradient glow(centre, r + 10);
  glow.setColorAt(0.0, QColor(16, 28, 52));
  glow.setColorAt(0.88, QColor(20, 40, 76));
  glow.setColorAt(0.95, QColor(80, 150, 255));
  glow.setColorAt(1.0, QColor(10, 18, 36, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(glow);
  p.drawEllipse(centre, r + 10, r + 10);
  p.setPen(QPen(QColor(120, 170, 230), 2));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(centre, r - 6, r - 6);
  // The marks: longer and brighter at the hours.
  for (int i = 0; i < 60; ++i) {
    // Angles start at 12 o'clock and run clockwise, so x uses sin and y uses -cos, since screen y
    // grows downwards. Mark 15 is at 3 o'clock.
    const double a = i * Tau / 60;
    const bool hour = i % 5 == 0;
    // Hour marks run from 78 to 90 units from the centre, the others from 84 to 90.
    const double inner = hour ? r - 22 : r - 16, outer = r - 10;
    p.setPen(QPen(hour ? QColor(216, 236, 255) : QColor(114, 152, 204), hour ? 3 : 1.2));
    p.drawLine(centre + QPointF(std::sin(a) * inner, -std::cos(a) * inner),
               centre + QPointF(std::sin(a) * outer, -std::cos(a) * outer));
  }
  QFont font("DejaVu Sans");
  font.setPixelSize(14);
  font.setBold(true);
  p.setFont(font);
  p.setPen(QColor(190, 216, 250));
  for (int hour = 1; hour <= 12; ++hour) {
    const double a = hour * Tau / 12, d = r - 36;
    const QPointF at = centre + QPointF(std::sin(a) * d, -std::cos(a) * d);
    // A 24 x 18 box centred on the point, 64 units out.
    p.drawText(QRectF(at.x() - 12, at.y() - 9, 24, 18), Qt::AlignCenter, QString::number(hour));
  }
  const QTime now = QTime::currentTime();
  auto hand = [&](double angle, double length, double tail, double w, QColor colour) {
    const QPointF dir(std::sin(angle), -std::cos(angle));
    // This offset is perpendicular to the hand and half its width long. The tail end is full width
    // and the tip a quarter of it, so the hand tapers.
    const QPointF side(-dir.y() * w / 2, dir.x() * w / 2);
    QPolygonF shape;
    shape << centre - dir * tail + side << centre + dir * length + side * 0.25 << centre + dir * length - side * 0.25
          << centre - dir * tail - side;
    p.setPen(QPen(QColor(60, 110, 200), 1));
    p.setBrush(colour);
    p.drawPolygon(shape);
  };
  const double minutes = now.minute() + now.second() / 60.0;
  // The hour hand moves with the minutes: at 3:30 it stands at (3 + 30/60) * 30 degrees = 105
  // degrees.
  hand((now.hour() % 12 + minutes / 60) * Tau / 12, r * 0.5, 12, 7, QColor(228, 236, 248));
  hand(minutes * Tau / 60, r * 0.78, 14, 5, QColor(228, 236, 248));
  hand(now.second() * Tau / 60, r * 0.86, 22, 1.6, QColor(255, 140, 60));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 160, 80));
  p.drawEllipse(centre, 4.5, 4.5);
}

namespace {

// Lays `text` out in lines of `width` pixels (one unbounded line when not
// wrapped), one under the other; returns the height they take.
qreal Lay_Out_Text(QTextLayout& layout, bool wrapped, int width) {
  QTextOption option;
  option.setWrapMode(wrapped ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  layout.setTextOption(option);
  qreal height = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    if (wrapped) line.setLineWidth(width);
    line.setPosition(QPointF(0, height));
    // Each line sits just below the one before, so the sum is the total height.
    height += line.height();
  }
  layout.endLayout();
  return height;
}

}  // namespace

void Wrapped_Text::Set_Text(const QString& text) {
  Text_ = text;
  update();
}

void Wrapped_Text::Set_Wrapped(bool wrapped) {
  Wrapped_ = wrapped;
  update();
}

int Wrapped_Text::Text_Height(int width) const {
  // An empty text is measured as a single space, so the height is one line's and never 0.
  QTextLayout layout(Text_.isEmpty() ? QString(" ") : Text_, font());
  return static_cast<int>(std::ceil(Lay_Out_Text(layout, Wrapped_, width)));
}

void Wrapped_Text::paintEvent(QPaintEvent*) {
  if (Text_.isEmpty()) return;
  QPainter p(this);
  p.setPen(palette().color(QPalette::WindowText));
  QTextLayout layout(Text_, font());
  // Laid out again at each paint at the current width, the same way Text_Height measures it.
  Lay_Out_Text(layout, Wrapped_, width());
  layout.draw(&p, QPointF(0, 0));
}
