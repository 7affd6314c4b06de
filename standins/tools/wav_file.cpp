/*
 * Finds the channel count by walking a WAV file's chunks until the "fmt " one, and compares the
 * file's length with the 32-bit limit.
 */
#include "standins/tools/wav_file.h"

#include <cstdint>
#include <fstream>

#include "standins/tools/tool.h"

namespace tools {
namespace {

struct ChunkHeader {
    char name[4];
    uint32_t size;
};

struct FormatStart {
    uint16_t encoding;
    uint16_t channels;
};

template <class Record>
bool read(std::istream& file, Record& record) {
    return file.read(reinterpret_cast<char*>(&record), sizeof record).good();
}

}  // namespace

int channel_count(const std::filesystem::path& wav) {
    constexpr int file_header_size = 12;
    std::ifstream file(wav, std::ios::binary);
    file.seekg(file_header_size);
    // Chunks are padded to an even length, so one of 5 bytes is skipped as 6. The sum is 64-bit,
    // since a size near 4 GiB would wrap.
    for (ChunkHeader chunk; read(file, chunk); file.seekg(int64_t{chunk.size} + chunk.size % 2, std::ios::cur)) {
        if (FormatStart format; std::string_view(chunk.name, 4) == "fmt " && read(file, format)) return format.channels;
    }
    throw Failure(wav.string() + " is not a WAV file");
}

bool outgrows_header(const std::filesystem::path& wav) { return std::filesystem::file_size(wav) > UINT32_MAX; }

}  // namespace tools
