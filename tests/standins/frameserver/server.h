// The frame server as a program sees it, with a folder for scripts and videos.
#pragma once

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/frame_server.h"
#include "platform/library.h"
#include "tests/support/files.h"

namespace test {

class Server : public testing::Test {
protected:
    using Painter = std::function<int(int frame, int plane, int x, int y)>;

    Server();

    platform::AVSValue import(const std::filesystem::path& script);
    platform::PClip open(const std::string& script) { return import(folder.write("test.avs", script)).clip(); }

    // Empty when the script runs.
    std::string error_of(const std::string& script);

    // The planes of a frame, or its packed samples, without padding.
    std::string frame(const platform::PClip& clip, int n);
    std::vector<std::string> frames(const platform::PClip& clip);

    // Writes a 4:2:0 video of 25 frames a second and gives the script line that opens it.
    std::string paint(int width, int height, int count, const Painter& sample);

    TempFolder folder;
    platform::Library library;
    std::unique_ptr<platform::IScriptEnvironment> environment;
};

// "720x576 25/1 100 YV12"
std::string describe(const platform::PClip& clip);

inline const std::string load_plugins = R"(LoadPlugin("C:\program files\zorbel\Convolution3DYV12.dll")
LoadPlugin("C:\program files\zorbel\\MSharpen.dll")
LoadPlugin("reinterpolate411.DLL")
)";

}  // namespace test
