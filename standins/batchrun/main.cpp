// batchrun FILE.bat: the command interpreter for Zorbel's batch files.
#include <iostream>

#include "platform/paths.h"
#include "platform/text_file.h"
#include "standins/batchrun/interpreter.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: batchrun FILE.bat\n";
        return 2;
    }
    // The file is read whole, since a batch may delete itself.
    const auto lines = platform::read_lines(platform::native_path(argv[1]));
    if (!lines) {
        std::cerr << "batchrun: can't read " << argv[1] << '\n';
        return 2;
    }
    return batchrun::run_batch(*lines) ? 0 : 1;
}
