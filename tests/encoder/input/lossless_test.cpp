/*
 * Checks the lossless coding from the single group of four differences up to whole pictures in a
 * file. The codes are compared as text of ones and zeros, and the file both as raw bytes and
 * through a reader. The fixture makes a temporary file, and its write() codes all pictures through
 * one writer and then flushes, which has to come last, before anything is read back.
 */
#include <gtest/gtest.h>

#include <bitset>
#include <random>

#include "encoder/input/lossless_file.h"
#include "encoder/input/lossless_groups.h"
#include "tests/encoder/fixtures.h"
#include "tests/encoder/input/opened_source.h"

namespace movra {
namespace {

std::string bit_text(std::span<const uint8_t> bytes) {
    std::string text;
    for (uint8_t byte : bytes) text += std::bitset<8>(byte).to_string();
    return text;
}

TEST(LosslessGroups, HaveTheCodesOfTheirClasses) {
    // A class of n starts with n zeros and a one, except that the last class has seven zeros
    // alone. From the third class on, four sign bits follow and then the four magnitudes: 3, -2,
    // 0, 1 gives 001, the signs 0100, and 11 10 00 01.
    const std::pair<std::array<int16_t, 4>, std::string> cases[] = {
        {{0, 0, 0, 0}, "1"},
        {{0, -1, 1, 0}, "01 0100111"},
        {{1, 1, 1, 1}, "01 1011010"},
        {{3, -2, 0, 1}, "001 0100 11 10 00 01"},
        {{0, 0, 0, -4}, "0001 0001 000 000 000 100"},
        {{15, -8, -1, 2}, "00001 0110 1111 1000 0001 0010"},
        {{-1, 0, 16, 0}, "000001 1000 00001 00000 10000 00000"},
        {{0, 63, 1, -32}, "0000001 0001 000000 111111 000001 100000"},
        {{-100, 0, 0, 0}, "0000000 1000 01100100 00000000 00000000 00000000"},
        {{64, -255, 255, -1}, "0000000 0101 01000000 11111111 11111111 00000001"},
    };
    for (auto [group, code] : cases) {
        BitWriter bits;
        lls_encode_groups(group, bits);
        bits.putbits(1, 1);  // shows where the code ends
        bits.align_bits();
        std::erase(code, ' ');
        const std::string text = bit_text(bits.bytes());
        // Padding adds zeros only, so the last one in the text is the marker: 1 1 000000 is cut
        // before its second one and leaves the code 1.
        EXPECT_EQ(text.substr(0, text.rfind('1')), code);
    }
}

struct LosslessFile : testing::Test {
    LosslessFile() { file.create_temporary(folder / "QVtmp.lls"); }

    void write(const std::vector<Picture>& pictures, const Geometry& geometry) {
        LosslessWriter writer(file, geometry);
        for (const Picture& picture : pictures) lossless_write(writer, picture, geometry, SimdLevel::sse2);
        writer.records.flush_twice();
    }

    test::TempFolder folder;
    platform::RecordFile file;
};

TEST_F(LosslessFile, PadsEachFrameToAByteAndEndsWithItsLastRecordTwice) {
    const Geometry geometry(16, 16, ChromaFormat::yuv420);
    Picture picture(geometry);
    std::fill_n(picture[1], geometry.chroma_size, 1);
    picture[2][geometry.chroma_size - 1] = 2;
    write({picture, picture}, geometry);

    const std::string bytes = test::read_file(file.path());
    ASSERT_EQ(bytes.size(), 2 * 65536);
    EXPECT_EQ(bytes.substr(0, 65536), bytes.substr(65536));
    // The 256 zeros of luma are 64 groups of one bit. In the first chroma plane only the first
    // group differs from its prediction, in the second only the last, by 2. That makes 64 + 9 + 30
    // + 15 = 118 bits, and two more fill 15 bytes.
    const std::string frame = std::string(64, '1') + "011011010" + std::string(15 + 15, '1') + "001000000000010" + "00";
    EXPECT_EQ(bit_text(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 30)), frame + frame);
}

TEST_F(LosslessFile, GivesBackPicturesOfEveryClassAcrossRecordsUntilItIsCutShort) {
    const Geometry geometry(176, 144, ChromaFormat::yuv422);
    std::mt19937 random(1);
    std::vector<Picture> pictures;
    for (int range : {1, 2, 3, 5, 9, 17, 33, 65, 256}) pictures.push_back(noise_picture(geometry, random, range));
    write(pictures, geometry);
    const auto read_all = [&] {
        LosslessReader reader(file, geometry);
        Picture picture(geometry);
        for (const Picture& written : pictures) {
            lossless_read(reader, picture, geometry, SimdLevel::sse2);
            EXPECT_TRUE(picture == written);
        }
    };
    // The whole file has to read back first, so that the failure below comes from the cut alone.
    read_all();
    std::filesystem::resize_file(file.path(), 3 * lossless_record_size);
    EXPECT_EQ(test::status_of(read_all), StatusCode::lossless_read_failed);
}

}  // namespace
}  // namespace movra
