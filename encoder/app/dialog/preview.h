// The dialog's "preview" group: a source picture at its aspect ratio, to be zoomed and dragged.
#pragma once

#include <QGroupBox>
#include <QImage>
#include <atomic>

#include "encoder/base/mpeg2.h"
#include "encoder/base/planes.h"

class QGraphicsPixmapItem;
class QGraphicsView;
class QLabel;
class QPushButton;

namespace movra {

// The source's lines in full-range RGB: by BT.601 up to 576 of them, by BT.709 above.
QImage picture_to_bmp(const Picture& picture, const Geometry& geometry);

class Preview : public QGroupBox {
public:
    Preview();

    // For every thread.
    bool preview_on() const { return preview_on_; }

    void set_aspect_ratio(AspectRatio aspect_ratio) { aspect_ratio_ = aspect_ratio; }
    void preview_draw(const QImage& image);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;

    void switch_preview(bool on);
    void set_zoom(int zoom);
    void scale_picture();

    std::atomic<bool> preview_on_ = false;
    AspectRatio aspect_ratio_ = AspectRatio::square_samples;
    int zoom_ = 1;  // at 1 the whole picture fits
    QGraphicsView* view_;
    QGraphicsPixmapItem* picture_;
    QPushButton* switch_;
    QPushButton* zoom_out_;
    QPushButton* zoom_in_;
    QLabel* zoom_label_;
};

}  // namespace movra
