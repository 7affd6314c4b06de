// The chapter file: one chapter a line, as a frame number, as "hh:mm:ss.mmm" or as "CHAPTERnn=hh:mm:ss.mmm".
#pragma once

#include <set>
#include <span>
#include <string>

namespace movra {

// Source frame numbers. Both throw a Failure.
std::set<int> read_chapter_file(const std::string& name, double frame_rate);
std::set<int> read_chapter_lines(std::span<const std::string> lines, double frame_rate);

}  // namespace movra
