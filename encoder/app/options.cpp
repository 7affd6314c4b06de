/*
 * Maps the words of the ini file and of the command line to functions that store their values. A
 * table row joins a key, a switch or both with one such function. Most are instances of a few
 * small templates, with the field and its range as template arguments; the others are written out
 * because they touch several fields or read several values. The values are taken from Values in
 * the order in which they are written, and Unreadable passes through to the reader that made the
 * call.
 */
#include "encoder/app/options.h"

namespace movra {
namespace {

using G = GivenSettings;
using S = EncSettings;

// Divided by 1000 because the option is given in kbit/s, which bitrate multiplies back into bit/s.
constexpr int highest_kbit = level_limits(MpegLevel::high).bitrate / 1000;
constexpr int most_lines = level_limits(MpegLevel::high).height;
constexpr int longest_wait = 99;

// Of the P and B quantisers, and of a zone's bitrate.
constexpr float min_factor = 0.1f;
constexpr float max_factor = 10;

constexpr std::string_view default_matrix_names[] = {"mpeg", "mpeg standard"};
constexpr std::string_view matrix_names_without_tables[] = {"zvd",      "notch",   "muro1",     "qv",      "qvlow",
                                                            "kelpi1cd", "hvsgood", "hvsbetter", "hvsbest", "orelin6",
                                                            "orelin7",  "pim1",    "pim2",      "pim3"};

// Most options set one field, of either record.

template <class Value>
Value& field_of(G& given, Value G::*field) {
    return given.*field;
}

// The class of the member pointer picks the overload, so the templates below take &G::silent_flag
// and &S::smp_flag alike, and a table row needn't say which record it means.
template <class Value>
Value& field_of(G& given, Value S::*field) {
    return given.settings.*field;
}

// Reads nothing, as the word alone is the message. Opposite options name the same field with
// different values, so the later one counts: "-tff -bff" leaves top_field_first at false, which is
// not the same as never having been set.
template <auto field, auto value = true>
void set(G& given, Values&) {
    field_of(given, field) = value;
}

template <auto field>
void text(G& given, Values& values) {
    field_of(given, field) = values.text();
}

// The range of an option stands in its table row as template arguments: "-aq" passes 0 and 4.
template <auto field, int low, int high>
void integer(G& given, Values& values) {
    field_of(given, field) = values.integer(low, high);
}

template <auto field>
void factor(G& given, Values& values) {
    field_of(given, field) = values.real(min_factor, max_factor);
}

template <auto field, const auto& names>
void choice(G& given, Values& values) {
    field_of(given, field) = values.choice(names);
}

// The others.

void frames(G& given, Values& values) {
    // The first word has to be taken before it is known to be "all" or a number, so integer_of
    // converts the word in hand and doesn't read on. "-frames 100 200" stores 100 and 200.
    // "-frames all" stores 0 and any_count and takes no second value, which leaves the next
    // argument to be read as a switch.
    const std::string_view first = values.word();
    const bool all = platform::equal_in_any_case(first, "all");
    given.settings.first_frame = all ? 0 : integer_of(first, 0, any_count);
    given.settings.last_frame = all ? any_count : values.integer(0, any_count);
}

void bitrate(G& given, Values& values) {
    // "-b 4000" stores 4000000. It also drops a file size given earlier, for example by the ini
    // file.
    given.settings.bitrate = 1000 * values.integer(1, highest_kbit);
    given.file_size_kbytes = 0;
}

void max_bitrate(G& given, Values& values) {
    given.max_kbit = values.integer(1, any_count);
    // In the ini file, 999999 turns unlimited_pictures on and any other value turns it off. The
    // switch changes only max_kbit and leaves the flag as it was. Unlike the bitrate, this limit
    // stays in kbit/s.
    if (!values.from_command_line()) given.settings.unlimited_pictures = given.max_kbit == unlimited_kbit;
}

// The quantiser and its mode are stored together, so when both *CQ and *CQ_MAXBITRATE are given,
// the later one decides both. A value that can't be read throws before the mode changes.
template <RateMode mode>
void quantiser(G& given, Values& values) {
    given.settings.cq_value = values.real(min_quantiser, max_quantiser);
    given.quantiser_mode = mode;
}

// "-gop 15 2" sets a length of 15 and 2 B frames, and a GOP given by hand turns the automatic ones
// off.
void gop(G& given, Values& values) {
    given.settings.gop_length = values.integer(1, longest_gop);
    given.settings.b_frames = values.integer(0, any_count);
    given.settings.autogop_flag = false;
}

// Serves "-nointerlaced" and is the first step of the interlacing switches. It leaves
// progressive_flag alone, so interlacing has to clear that one itself.
void no_interlacing(G& given, Values&) { given.settings.interlaced_flag = given.settings.dv_source_flag = false; }

// A switch replaces whatever was said about interlacing before it; the keys add up.
template <bool S::*flag>
void interlacing(G& given, Values& values) {
    // After *DVSOURCE in the ini file, "-progressive" clears all three flags and then sets its
    // own. In the ini file, *INTERLACED and *DVSOURCE leave both of their flags set.
    if (values.from_command_line()) {
        no_interlacing(given, values);
        given.settings.progressive_flag = false;
    }
    given.settings.*flag = true;
}

// Names are compared and stored in lower case. One from matrix_names_without_tables is accepted
// and marked by the flag. One from neither list throws before the stored name and tables change.
// Resetting base_matrices drops the tables of an earlier *CUSTOMMATRIX, which would otherwise stay
// in force under the new name.
void matrix(G& given, Values& values) {
    const std::string name = platform::lower_case(values.text());
    given.matrix_without_tables = std::ranges::count(matrix_names_without_tables, name) > 0;
    if (!given.matrix_without_tables && std::ranges::count(default_matrix_names, name) == 0) throw Unreadable{};
    given.settings.matrix_name = name;
    given.settings.base_matrices = {};
}

void custom_matrix(G& given, Values& values) {
    // Filled apart from the settings and stored only when the last entry has been read, so that a
    // list that breaks off leaves the earlier matrix in place.
    QuantMatrices matrices;
    for (QuantMatrix* table : {&matrices.intra_matrix, &matrices.nonintra_matrix}) {
        for (int16_t& entry : *table) {
            // The line breaks don't matter: a new line is taken whenever no number is left on the
            // current one. A table in 8 lines of 8 reads the same as one in 4 lines of 16.
            if (!values.number_follows()) values.next_line();
            entry = static_cast<int16_t>(values.integer(0, max_matrix_entry));
        }
    }
    given.settings.base_matrices = clamped(matrices);
    given.settings.matrix_name = "custom";
    given.matrix_without_tables = false;
}

void shift(G& given, Values& values) {
    given.settings.shift_and_mask.picture_shift_lines = values.integer(-most_lines, most_lines);
}

void mask(G& given, Values& values) {
    ShiftAndMask& masked = given.settings.shift_and_mask;
    masked.mask_top_lines = values.integer(0, most_lines);
    masked.mask_bottom_lines = values.integer(0, most_lines);
    // The fill values are optional as a group. With nothing behind the two line counts, mask_fill
    // keeps what it had; once one number follows, a value is read for each entry.
    if (!values.number_follows()) return;
    for (uint8_t& fill : masked.mask_fill) fill = static_cast<uint8_t>(values.integer(0, 255));
}

void wait(G& given, Values& values) {
    given.wait_seconds = values.integer(0, longest_wait);
    // "-wait 10" sets both waits to 10, while *WAIT 10 in the ini file leaves the silent one at
    // its default of 0.
    if (values.from_command_line()) given.silent_wait_seconds = given.wait_seconds;
}

// A count, and as many lines that each begin with a frame number.
template <void (*read_line)(S&, int frame, Values&)>
void frame_list(G& given, Values& values) {
    // The count stands on the line of the key: after "*CHAPTER 2" the next two lines are read.
    // Entries are stored as they come, so those ahead of an unreadable line remain.
    for (int count = values.integer(0, any_count); count > 0; --count) {
        values.next_line();
        read_line(given.settings, values.integer(0, any_count), values);
    }
}

void chapter_line(S& settings, int frame, Values&) { settings.chapter_map.insert(frame); }

void zone_line(S& settings, int frame, Values& values) {
    // Initialisers in braces are evaluated from left to right, so the values are read in the order
    // of the line. The arguments of an ordinary function call would not promise that order.
    settings.zones.push_back({frame, values.integer(0, any_count), values.real(min_factor, max_factor)});
}

void pan_scan_line(S& settings, int frame, Values& values) {
    // 2048 * 16 is 32768, so the lowest offset, -2048, becomes -32768 and the highest, 2047,
    // becomes 32752. Both fit a signed 16-bit number, which 2048 itself would not.
    constexpr int bound = 2048;  // 16 bits of sixteenths of a sample
    // A second line for the same frame replaces the first. The braces keep the two reads in order
    // here too.
    settings.pan_scan[frame] = {values.integer(-bound, bound - 1), values.integer(-bound, bound - 1)};
}

// clang-format off
constexpr Option options[] = {
    // Files.
    {"*INPUT",          "-i",             text<&S::input_name>},
    {"*OUTPUT",         "-o",             text<&S::output_name>},
    {"*LOGFILE",        "-log",           text<&S::log_name>},
    {"",                "-ini",           text<&G::ini_name>},
    {"",                "-noini",         set<&G::no_ini_flag>},
    {"*DBPATH",         "",               text<&S::dbs_dir>},
    {"*LLPATH",         "",               text<&S::lossless_dir>},
    {"*LOSSLESS",       "-lossless",      set<&S::lossless_flag>},
    {"*SCENEFILE",      "",               set<&S::scd_file_flag>},
    {"*FRAMELOG",       "",               set<&S::frame_log_flag>},

    // Source.
    {"*FRAMES",         "-frames",        frames},
    {"*AVSMEMORY",      "-avsmemory",     integer<&S::avs_memory_mb, -1, any_count>},
    {"*AVSRELOAD",      "-avsreload",     set<&S::avs_reload_flag>},
    {"*PROGRESSIVE",    "-progressive",   interlacing<&S::progressive_flag>},
    {"*INTERLACED",     "-interlaced",    interlacing<&S::interlaced_flag>},
    {"*DVSOURCE",       "-dvsource",      interlacing<&S::dv_source_flag>},
    {"",                "-nointerlaced",  no_interlacing},
    {"*TFF",            "-tff",           set<&G::top_field_first>},
    {"*BFF",            "-bff",           set<&G::top_field_first, false>},
    {"*SHIFT",          "",               shift},
    {"*MASK",           "",               mask},

    // Rate.
    {"*BITRATE",        "-b",             bitrate},
    {"*FILESIZE",       "-filesize",      integer<&G::file_size_kbytes, 1, any_count>},
    {"*MAXBITRATE",     "-maxbitrate",    max_bitrate},
    {"*1PASS",          "-1pass",         set<&G::vbr_mode, RateMode::one_pass_vbr>},
    {"",                "-2pass",         set<&G::vbr_mode, RateMode::two_pass_vbr>},
    {"*CQ",             "-cq",            quantiser<RateMode::constant_quantiser>},
    {"*CQ_MAXBITRATE",  "-cq_maxbitrate", quantiser<RateMode::cq_max_bitrate>},
    {"*CQ_PFACTOR",     "-cq_pfactor",    factor<&S::p_factor>},
    {"*CQ_BFACTOR",     "-cq_bfactor",    factor<&S::b_factor>},
    {"*BIAS",           "-bias",          integer<&S::bias, 0, 100>},
    {"*NOVBV",          "",               set<&S::novbv_flag>},
    {"*ZONE",           "",               frame_list<zone_line>},

    // GOPs.
    {"*AUTOGOP",        "",               integer<&S::autogop_max, 12, 18>},
    {"*GOP",            "-gop",           gop},
    {"*B3",             "-b3",            set<&S::max_b_frames, most_b_pictures>},
    {"*CLOSEDGOPS",     "-closedgops",    set<&S::closed_gops_flag>},
    {"",                "-scene",         set<&S::no_scd_flag, false>},
    {"*NOSCENE",        "-noscene",       set<&S::no_scd_flag>},
    {"*CHAPTER",        "",               frame_list<chapter_line>},
    {"",                "-chapter",       text<&G::chapter_name>},
    {"*LASTIFRAME",     "",               set<&G::last_i_frame_flag>},

    // Pictures.
    {"*PROFILE",        "-profile",       choice<&S::encoder_profile, profile_names>},
    {"*DC_PREC",        "-dc_prec",       integer<&S::dc_precision, 8, 11>},
    {"*AQ",             "-aq",            integer<&S::aq_strength, 0, 4>},
    {"*INTRAVLC",       "",               integer<&S::intra_vlc_format, 0, 1>},
    {"*MATRIX",         "-matrix",        matrix},
    {"*CUSTOMMATRIX",   "",               custom_matrix},
    {"*ADAPTIVEMATRIX", "",               set<&S::adaptive_matrix_flag>},
    {"*LUMGAIN",        "",               integer<&S::matrix_level, 0, 4>},

    // Stream.
    {"*ASPECT",         "-aspectratio",   choice<&S::aspect_ratio, aspect_ratio_names>},
    {"*CHROMAFORMAT",   "",               choice<&G::chroma_format, chroma_format_names>},
    {"*PULLDOWN",       "-pulldown",      set<&S::pulldown_flag>},
    {"*PANSCAN",        "",               frame_list<pan_scan_line>},
    {"*NOENDCODE",      "",               set<&S::seq_end_code_flag, false>},

    // Process.
    {"*CPU",            "",               choice<&S::simd_level, simd_level_names>},
    {"*PRIORITY",       "-priority",      choice<&S::priority, priority_names>},
    {"*SMP",            "-smp",           set<&S::smp_flag>},
    {"*NOSMP",          "-nosmp",         set<&S::smp_flag, false>},
    {"*NOSMPDECODE",    "",               set<&S::read_ahead_flag, false>},
    {"*SILENT",         "-silent",        set<&G::silent_flag>},
    {"*WAIT",           "-wait",          wait},
    {"*SHUTDOWN",       "-shutdown",      set<&G::shutdown_flag>},
};
// clang-format on

template <class Predicate>
const Option* find_option(std::string_view word, Predicate matches) {
    const auto found = std::ranges::find_if(options, matches);
    // An empty word has to be refused here, because the table has rows with an empty name: an
    // empty argument would match *DBPATH, the first row without a switch. The result points into
    // the constant table, so it stays valid and nobody has to free it.
    return word.empty() || found == std::end(options) ? nullptr : found;
}

}  // namespace

// The word is compared with its leading '*', as the keys are stored with it.
const Option* find_key(std::string_view word) {
    return find_option(word, [&](const Option& option) { return platform::equal_in_any_case(option.key, word); });
}

const Option* find_switch(std::string_view argument) {
    return find_option(argument,
                       [&](const Option& option) { return platform::equal_in_any_case(option.switch_name, argument); });
}

}  // namespace movra
