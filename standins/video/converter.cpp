/*
 * Hands a decoded frame on as it is when its size, format and range already fit the shape, and
 * otherwise scales it, keeping the scaler until the input changes.
 */
#include "standins/video/converter.h"

namespace video {

Picture Converter::convert(const Frame& frame) {
    const Scaler::Input input = input_of(*frame);
    if (input.width == shape_.width && input.height == shape_.height && input.format == shape_.pixel_format() &&
        !input.full_range) {
        // The picture shares ownership of the frame, as its planes point into the frame's memory.
        Picture whole{.planes = {}, .storage = frame};
        for (int p = 0; p < plane_count; ++p) whole.planes[p] = {frame->data[p], frame->linesize[p]};
        return whole.window(0, 0, shape_);
    }
    if (!scaler_ || scaler_->input() != input) scaler_.emplace(input, shape_);
    return scaler_->scale(*frame);
}

Scaler::Input Converter::input_of(const AVFrame& frame) const {
    const auto format = AVPixelFormat(frame.format);
    const uint64_t traits = av_pix_fmt_desc_get(format)->flags;
    const bool has_palette = traits & AV_PIX_FMT_FLAG_PAL, is_yuv = !has_palette && !(traits & AV_PIX_FMT_FLAG_RGB);
    // An odd last column or row is cut off, which is kinder than scaling by one sample.
    const int width = frame.width == shape_.width + 1 ? shape_.width : frame.width;
    const int height = frame.height == shape_.height + 1 ? shape_.height : frame.height;
    // A field has half the rows, and its 4:2:0 chroma half of those: 480 gives 240 and 120, but
    // 482 would give 241, which can't be halved.
    return {width, height, format, is_yuv && frame.color_range == AVCOL_RANGE_JPEG,
            frame.interlaced_frame && !has_palette && height % 4 == 0 && shape_.has_whole_fields()};
}

}  // namespace video
