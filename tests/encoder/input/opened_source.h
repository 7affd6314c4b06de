// A source as set-up leaves it, with all that it reports on record.
#pragma once

#include <sstream>

#include "encoder/input/source.h"
#include "tests/support/files.h"

namespace test {

// The code of the Failure that the action throws.
movra::StatusCode status_of(auto action) {
    // Only a Failure is turned into a code; an exception of another type passes through to the
    // test. An action that returns normally counts as success.
    try {
        action();
    } catch (const movra::Failure& failure) {
        return failure.code;
    }
    return movra::StatusCode::success;
}

inline std::vector<uint8_t> plane_of(const movra::Picture& picture, const movra::Geometry& geometry, int plane) {
    return {picture[plane], picture[plane] + geometry.plane_size(plane)};
}

// Is itself the display that its reporter writes to, so a test can read what was shown. Call
// open() before fetch(): it finds the size from the source, and the picture is allocated from
// that.
struct OpenedSource : movra::Display {
    void open(const std::filesystem::path& input, movra::ChromaFormat format = movra::ChromaFormat::yuv420) {
        settings.input_name = input;
        const movra::SourceInfo info = open_source(source, settings);
        check_source_kind(source, format);
        settings.geometry = {info.width, info.height, format};
        // Frames count from 0, so a clip of 40 ends with frame 39.
        settings.last_frame = info.frame_count - 1;
        picture = movra::Picture(settings.geometry);
    }

    void fetch(int frame, int pass = 1) { fetch_frame(source, settings, frame, picture, pass, reporter); }
    std::vector<uint8_t> plane(int plane) const { return plane_of(picture, settings.geometry, plane); }

    // Text for other controls is dropped; the info line keeps the latest text only.
    void set_text(movra::Control control, const std::string& text) override {
        if (control == movra::Control::info_line) info_line = text;
    }

    TempFolder folder;
    std::string info_line;
    std::ostringstream errors;
    movra::Reporter reporter{*this, errors};
    movra::EncSettings settings;
    movra::Source source;
    movra::Picture picture;
};

}  // namespace test
