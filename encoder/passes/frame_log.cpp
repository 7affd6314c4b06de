#include "encoder/passes/frame_log.h"

#include "encoder/base/fields.h"

namespace movra {

std::string frame_log_line(int number, const PictureJob& job) {
    constexpr const char* type_letters[] = {"", "I", "P", "B"};
    const ThreadContext& context = *job.context;
    return integer_field(number, 6) + text_field(type_letters[static_cast<int>(job.type)], 5) +
           integer_field(context.picture_bytes(), 9) + text_field(context.interlaced ? "I" : "P", 8) +
           integer_field(job.source->picture_record.field_mb_percent, 5) +
           text_field(context.alternate_scan ? "alt" : "zigzag", 11);
}

}  // namespace movra
