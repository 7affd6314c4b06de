/*
 * Opens a video file as a clip whose frames are decoded and converted by number. The base class
 * gets the format and a function that reads through reader_ and converter_, while frames that are
 * packed 4:2:2 already can be handed on as they were decoded.
 */
#include "standins/frameserver/source.h"

#include "standins/frameserver/script.h"
#include "standins/video/converter.h"
#include "standins/video/reader.h"

namespace frameserver {
namespace {

Format format_of(const video::Properties& video) {
    const Chroma chroma = video.format == AV_PIX_FMT_YUYV422 ? Chroma::yuv422 : Chroma::yuv420;
    return {{video.width, video.height, chroma}, video.rate, video.frame_count};
}

class Source : public Clip {
public:
    // The base is built first: it reads the properties before the reader is moved away, and its
    // function must not run until both members exist.
    explicit Source(std::unique_ptr<video::Reader> reader)
        : Clip(format_of(reader->properties()), [this](int n) { return converter_.convert(reader_->frame(n)); }),
          reader_(std::move(reader)),
          converter_(shape()) {}

    bool steps_back_cheaply() const { return reader_->properties().intra_only; }

private:
    // What is packed in the file already need not be taken apart and packed again.
    Picture packed_picture(int n) override {
        const video::Frame frame = reader_->frame(n);
        if (frame->format != AV_PIX_FMT_YUYV422 || frame->width != shape().width || frame->height != shape().height) {
            return Clip::packed_picture(n);
        }
        // YUYV takes two bytes for each pixel. The frame goes along with the plane, which points
        // into its memory.
        return {{Plane{frame->data[0], frame->linesize[0], 2 * frame->width, frame->height}}, frame};
    }

    std::unique_ptr<video::Reader> reader_;
    video::Converter converter_;
};

}  // namespace

ClipRef open_source(const std::filesystem::path& file, const std::shared_ptr<CacheBudget>& budget) try {
    const auto source = std::make_shared<Source>(std::make_unique<video::Reader>(video::Files{file}));
    // Stepping back between key frames means decoding again from an earlier one, so such a clip
    // keeps its pictures.
    if (!source->steps_back_cheaply()) source->keep_pictures(budget);
    return source;
} catch (const std::runtime_error& error) {
    throw std::runtime_error("can't open " + in_quotes(file.string()) + ": " + error.what());
}

}  // namespace frameserver
