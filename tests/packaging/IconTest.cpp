// The installed scalable icon is the program's own icon, app/lumigrab.xpm,
// pixel for pixel: each rectangle of the SVG painted into a 32 x 32 image
// gives back the XPM as Qt reads it, transparent parts included.
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace lumigrab {

namespace {

// Paints the SVG's rectangles (the only shapes it holds) and fails on
// anything else, so a hand-edited icon with other shapes is noticed here.
QImage PaintRectangles(const QString& path, QString& problem) {
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    problem = QStringLiteral("cannot read ") + path;
    return image;
  }
  QPainter painter(&image);
  QXmlStreamReader xml(&file);
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const QXmlStreamAttributes attributes = xml.attributes();
    if (xml.name() == QStringLiteral("svg")) {
      if (attributes.value(QStringLiteral("viewBox")) != QStringLiteral("0 0 32 32"))
        problem = QStringLiteral("the icon is not drawn on 32 x 32");
      continue;
    }
    if (xml.name() != QStringLiteral("rect")) {
      problem = QStringLiteral("unexpected element ") + xml.name().toString();
      break;
    }
    const QRect rect(attributes.value(QStringLiteral("x")).toInt(),
                     attributes.value(QStringLiteral("y")).toInt(),
                     attributes.value(QStringLiteral("width")).toInt(),
                     attributes.value(QStringLiteral("height")).toInt());
    painter.fillRect(rect, QColor(attributes.value(QStringLiteral("fill")).toString()));
  }
  if (xml.hasError()) problem = xml.errorString();
  return image;
}

TEST(Icon, ScalableIconIsTheProgramsIcon) {
  const QImage xpm = QImage(QStringLiteral(LUMIGRAB_SOURCE_DIR "/app/lumigrab.xpm"))
                         .convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(xpm.size(), QSize(32, 32));
  QString problem;
  const QImage svg = PaintRectangles(QStringLiteral(LUMIGRAB_SOURCE_DIR "/data/icons/lumigrab.svg"),
                                     problem);
  ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // Fully transparent pixels may differ in their (unseen) colour.
      const QRgb expected = qAlpha(xpm.pixel(x, y)) == 0 ? 0 : xpm.pixel(x, y);
      const QRgb painted = qAlpha(svg.pixel(x, y)) == 0 ? 0 : svg.pixel(x, y);
      ASSERT_EQ(painted, expected) << "at " << x << "," << y;
    }
}

}  // namespace

}  // namespace lumigrab
