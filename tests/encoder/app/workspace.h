// A folder with a small source, which is the working directory while it lives.
#pragma once

#include "encoder/app/given_settings.h"
#include "tests/support/clips.h"
#include "tests/support/files.h"
#include "tests/support/process.h"

namespace test {

class Workspace : public TempFolder {
public:
    explicit Workspace(const ClipRecipe& recipe = {}) {
        std::filesystem::current_path(path());
        make_clip(path() / "clip.avi", recipe);
        write("clip.avs", "AviSource(\"clip.avi\")");
    }
    ~Workspace() { std::filesystem::current_path(before_); }

    // Two passes from "clip.avs" to "clip.m2v" with the temporary files beside them, unless told otherwise.
    movra::GivenSettings given(const std::string& switches = "", const std::string& ini_lines = "") const {
        write("clip.ini",
              "*INPUT clip.avs\n*OUTPUT clip.m2v\n*BITRATE 1000\n*DBPATH .\n*LLPATH .\n*PRIORITY normal\n" + ini_lines);
        return movra::read_settings(words_of("-ini clip.ini " + switches));
    }

private:
    const std::filesystem::path before_ = std::filesystem::current_path();
};

}  // namespace test
