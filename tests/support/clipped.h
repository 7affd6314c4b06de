// What a person would see cut off in a window: controls cut off by their parent or by a view further up, or smaller
// than their content; group titles, texts and tabs with too little room.
#pragma once

#include <QSize>
#include <string>
#include <vector>

class QWidget;

namespace test {

// Only the controls that are shown count. Each is named by its class and text, and what is wrong with it.
std::vector<std::string> clipped_controls(const QWidget& window);

// What a window may take of a screen of 1,024 x 768 that also shows a panel, beside its frame and title bar.
inline constexpr QSize small_screen_room(1024 - 2 * 8, 768 - 40 - 32 - 8);

}  // namespace test
