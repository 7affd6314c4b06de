/*
 * Writes bit fields through a RecordWriter into a temporary file and reads them back with a
 * RecordReader, checking the padding at the end and the failure past it.
 */
#include "encoder/base/record_stream.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/support/files.h"

namespace movra {
namespace {

TEST(RecordStream, FieldsOfEveryWidthComeBackAcrossRecordBoundaries) {
    constexpr size_t record_size = 16;
    std::mt19937 random;
    std::vector<std::pair<uint32_t, int>> fields;
    BitWriter bits;
    for (int i = 0; i < 500; ++i) {
        const int width = 1 + i % 32;
        // The shift keeps the value within its width; widths start at 1, so it is never by 32.
        fields.emplace_back(random() >> (32 - width), width);
        bits.putbits(fields.back().first, width);
    }
    bits.align_bits();

    const test::TempFolder folder;
    platform::RecordFile file;
    ASSERT_TRUE(file.create_temporary(folder / "records"));
    RecordWriter writer(file, record_size, StatusCode::output_write_failed);
    writer.write(bits.bytes());
    writer.flush_twice();
    const std::string written = test::read_file(file.path());
    // The partly filled last record is written twice, hence the 2 beside the full records.
    ASSERT_EQ(written.size(), (bits.byte_count() / record_size + 2) * record_size);
    EXPECT_TRUE(written.ends_with(written.substr(written.size() - 2 * record_size, record_size)));

    RecordReader reader(file, record_size, StatusCode::dbs_read_failed);
    for (const auto& [value, width] : fields) ASSERT_EQ(reader.getbits(width), value);
    // These 64 bytes exceed what is left in the two final records.
    EXPECT_THROW(for (size_t i = 0; i < record_size; ++i) reader.skipbits(32), Failure);
}

}  // namespace
}  // namespace movra
