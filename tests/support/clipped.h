// What a person would see cut off in a window: controls that stick out of their parent or are smaller than their
// content, group titles wider than their box, and hints wider than their edit box.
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
