// Whole encodes of synthetic clips, run within the test, with all that they leave behind.
#pragma once

#include <map>
#include <mutex>
#include <sstream>

#include "encoder/passes/session.h"
#include "tests/support/files.h"
#include "tests/support/mpeg2_decoder.h"
#include "tests/support/synthetic_clip.h"

namespace movra {

struct RecordingDisplay : Display {
    void set_text(Control control, const std::string& text) override {
        const std::scoped_lock lock(mutex);
        texts[control].push_back(text);
    }

    std::mutex mutex;
    std::map<Control, std::vector<std::string>> texts;
};

struct AcceptedGop : GopStructure {
    int first_picture;
    int64_t gop_bitrate;
    PictureQuants quants;
    QuantMatrices coded_matrices;
    MatrixSixteenths matrix_sixteenths;
};

struct Encode {
    // `ini` holds lines of an ini file. Runs set-up; the passes are left to the test.
    Encode(const test::SyntheticClip& clip, const std::string& ini);

    // All passes, or what is left of them.
    StatusCode run();
    StatusCode run_pass1();

    std::string stream() const { return test::read_file(folder / "out.m2v"); }
    double kbit_per_second() const;

    test::TempFolder folder;
    RecordingDisplay display;
    std::ostringstream errors;
    Reporter reporter{display, errors};
    RunControl control;
    Session session{reporter, control};

    // Of the last pass.
    std::vector<AcceptedGop> gops;
    std::vector<Picture> reconstructed;  // in display order
};

// Decodes the finished encode, and expects every picture to be the coders' own, within inverse-DCT tolerance.
test::DecodedStream expect_decodes_as_reconstructed(const Encode& encode);

}  // namespace movra
