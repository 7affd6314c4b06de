// Reads the values behind a switch or an ini key. A number outside its range is clamped.
#pragma once

#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "encoder/base/setting_names.h"
#include "platform/text.h"

namespace movra {

// Thrown for a value that is missing, or not of the kind asked for.
struct Unreadable {};

// The upper bound of a number that has none of its own.
inline constexpr int any_count = std::numeric_limits<int>::max();

// The whole word as a number. Both throw Unreadable.
int integer_of(std::string_view word, int low, int high);
float real_of(std::string_view word, float low, float high);

class Values {
public:
    // Every argument is one value, as it was typed.
    static Values of_command_line(std::span<const std::string> arguments) { return {arguments, true}; }

    // The words of the first line, separated by blanks, tabs or commas. There is at least one line.
    static Values of_lines(std::span<const std::string> lines);

    bool from_command_line() const { return from_command_line_; }
    bool items_left() const { return !items_.empty(); }

    std::string_view word();

    // A value that may hold blanks: the next argument, or the rest of the line without quotes around it.
    std::string_view text();

    int integer(int low, int high) { return integer_of(word(), low, high); }
    float real(float low, float high) { return real_of(word(), low, high); }

    // One of the names, in any case.
    template <class Value, size_t count>
    Value choice(const Named<Value> (&names)[count]) {
        const std::string name = platform::lower_case(word());
        const auto found = std::ranges::find(names, name, &Named<Value>::name);
        if (found == std::end(names)) throw Unreadable{};
        return found->value;
    }

    // Whether the line goes on with a number, and not with a remark or nothing.
    bool number_follows() const;

    // On to the next line that holds a word.
    void next_line();

private:
    Values(std::span<const std::string> items, bool from_command_line)
        : items_(items), from_command_line_(from_command_line) {}

    std::string_view next_item();

    std::span<const std::string> items_;  // the arguments or lines that are still to come
    std::string_view rest_;               // of the current line
    bool from_command_line_;
};

}  // namespace movra
