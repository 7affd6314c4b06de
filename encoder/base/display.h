// Where the passes show their progress. The dialog implements it; as it stands here it is the silent run's.
#pragma once

#include <string>

#include "encoder/base/planes.h"

namespace movra {

enum class Control {
    progress_bar = 1008,
    pass_label = 1013,
    current_bitrate = 1014,
    minimum_bitrate = 1015,
    maximum_bitrate = 1016,
    average_bitrate = 1017,
    statistics_caption = 1018,
    time_left = 1019,
    time_used = 1020,
    first_time = 1021,
    second_time = 1023,
    current_fps = 1027,
    frames = 1028,
    i_frames = 1029,
    p_frames = 1030,
    b_frames = 1031,
    info_line = 1053,
    frame_count = 1059,
    total_time = 1060,
    average_fps = 1061,
    gop_length = 1062,
    gop_b_pictures = 1063,
    gop_closed = 1064,
    percentage = 1065,
    buffer_bar = 1074,
    status_line = 1076,
    first_time_label = 1082,
    second_time_label = 1083,
};

// Every call may come from the pass thread or the intake thread.
class Display {
public:
    virtual ~Display() = default;

    virtual void set_text(Control, const std::string&) {}
    virtual void set_bar(Control, int /*percent*/) {}

    // What stands in front of the window's own title, such as " 42%  ".
    virtual void set_title_prefix(const std::string&) {}

    // The "show buffer" check box; disabling it also clears it.
    virtual void enable_show_buffer(bool) {}
    virtual bool show_buffer_flag() const { return false; }

    // The picture is only valid during the call.
    virtual void preview(const Picture&, const Geometry&) {}
};

}  // namespace movra
