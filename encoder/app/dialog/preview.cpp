/*
 * Converts pictures to RGB and shows them in a view that can be zoomed and dragged. picture_to_bmp
 * touches no widget, so the thread that holds the picture can call it; the image then goes to
 * preview_draw on the window's thread. The picture item keeps the samples at their own size. New
 * images, zoom steps and resizes all end in scale_picture, which works out the view's transform
 * afresh.
 */
#include "encoder/app/dialog/preview.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace movra {
namespace {

constexpr int largest_zoom = 8;

// The shares of red and blue in luma.
struct ColourMatrix {
    float red;
    float blue;
};
constexpr ColourMatrix bt601 = {0.299f, 0.114f};
constexpr ColourMatrix bt709 = {0.2126f, 0.0722f};

// Luma spans 16..235, chroma 16..240.
QRgb rgb_of(int y, int cb, int cr, const ColourMatrix& shares) {
    const float luma = (y - 16) * (255.f / 219);
    // Chroma carries a colour's distance from luma, which is at most 1 minus that colour's share.
    // With BT.601, a cr of 240 adds 255 * 0.701, about 179, to red.
    const float red = luma + (cr - 128) * (255.f / 112) * (1 - shares.red);
    const float blue = luma + (cb - 128) * (255.f / 112) * (1 - shares.blue);
    // Luma is the weighted sum of the three colours, solved here for green.
    const float green = (luma - shares.red * red - shares.blue * blue) / (1 - shares.red - shares.blue);
    // Legal samples can still combine to values outside a byte: y 235 with cr 240 gives a red of
    // about 434 in BT.601, which becomes 255.
    const auto byte = [](float value) { return std::clamp(qRound(value), 0, 255); };
    return qRgb(byte(red), byte(green), byte(blue));
}

double width_over_height(AspectRatio aspect_ratio, QSizeF samples) {
    switch (aspect_ratio) {
        case AspectRatio::standard_4_3: return 4.0 / 3;
        case AspectRatio::wide_16_9: return 16.0 / 9;
        case AspectRatio::wide_221_100: return 2.21;
        case AspectRatio::square_samples: break;
    }
    return samples.width() / samples.height();
}

}  // namespace

QImage picture_to_bmp(const Picture& picture, const Geometry& geometry) {
    const ColourMatrix shares = geometry.source_height > level_limits(MpegLevel::main).height ? bt709 : bt601;
    QImage image(geometry.frame_width, geometry.source_height, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        // When chroma has half the frame's lines, rows 6 and 7 both take chroma row 3. Likewise x
        // / 2 gives two neighbours the same chroma sample, without interpolation.
        const int chroma_row = y * geometry.chroma_height / geometry.frame_height;
        const uint8_t* luma = picture.luma() + y * geometry.frame_width;
        const uint8_t* cb = picture[1] + chroma_row * geometry.half_width;
        const uint8_t* cr = picture[2] + chroma_row * geometry.half_width;
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < geometry.frame_width; ++x) row[x] = rgb_of(luma[x], cb[x / 2], cr[x / 2], shares);
    }
    return image;
}

Preview::Preview()
    : QGroupBox("preview"),
      view_(new QGraphicsView(new QGraphicsScene(this))),
      picture_(view_->scene()->addPixmap({})),
      switch_(new QPushButton),
      zoom_out_(new QPushButton("zoom out")),
      zoom_in_(new QPushButton("zoom in")),
      zoom_label_(new QLabel) {
    view_->setFrameShape(QFrame::NoFrame);
    view_->setBackgroundBrush(QColor(24, 24, 24));
    // Scroll bars would take room from the viewport, whose size the scale is computed from.
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport is what the picture is fitted to, so its resizes are the ones to follow.
    view_->viewport()->installEventFilter(this);
    picture_->setTransformationMode(Qt::SmoothTransformation);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(switch_);
    buttons->addStretch();
    for (QWidget* widget : QWidgetList{zoom_label_, zoom_out_, zoom_in_}) buttons->addWidget(widget);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_, 1);
    layout->addLayout(buttons);

    connect(switch_, &QPushButton::clicked, this, [this] { switch_preview(!preview_on_); });
    connect(zoom_out_, &QPushButton::clicked, this, [this] { set_zoom(zoom_ / 2); });
    connect(zoom_in_, &QPushButton::clicked, this, [this] { set_zoom(zoom_ * 2); });
    switch_preview(false);
}

void Preview::preview_draw(const QImage& image) {
    if (!preview_on_) return;  // switched off while the picture was on its way
    picture_->setPixmap(QPixmap::fromImage(image));
    // The scene's own rectangle grows but never shrinks, so the view is told the limits of
    // dragging for each image.
    view_->setSceneRect(image.rect());
    scale_picture();
}

bool Preview::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Resize) scale_picture();
    // False lets the viewport handle the event as usual.
    return false;
}

void Preview::switch_preview(bool on) {
    preview_on_ = on;
    switch_->setText(on ? "preview off" : "preview on");
    // Drops the old picture, so that switching on again shows nothing stale before the next one
    // arrives.
    picture_->setPixmap({});
    // The zoom stays as it was; the call brings the label and the buttons in line with the switch.
    set_zoom(zoom_);
}

void Preview::set_zoom(int zoom) {
    zoom_ = zoom;
    zoom_label_->setText(QString("%1x").arg(zoom));
    zoom_label_->setEnabled(preview_on_);
    // The buttons halve and double, so the steps are 1, 2, 4 and 8. Disabling them at the ends
    // keeps the zoom from reaching 0.
    zoom_out_->setEnabled(preview_on_ && zoom > 1);
    zoom_in_->setEnabled(preview_on_ && zoom < largest_zoom);
    view_->setDragMode(zoom > 1 ? QGraphicsView::ScrollHandDrag : QGraphicsView::NoDrag);
    scale_picture();
}

void Preview::scale_picture() {
    const QSizeF samples = picture_->pixmap().size();
    // Without a picture the divisions below would be by zero.
    if (samples.isEmpty()) return;
    const QSizeF shape(width_over_height(aspect_ratio_, samples), 1);
    // A 720x576 picture at 16:9 in a viewport of 800x600 fits as 800x450. Zoom 2 makes that
    // 1600x900, so the scales are about 2.22 across and 1.56 down.
    const QSizeF shown = shape.scaled(view_->viewport()->size(), Qt::KeepAspectRatio) * zoom_;
    view_->setTransform(QTransform::fromScale(shown.width() / samples.width(), shown.height() / samples.height()));
}

}  // namespace movra
