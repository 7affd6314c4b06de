// The two kinds of text in the dialog: values, and the quieter captions beside them.
#pragma once

#include <QLabel>

namespace movra {

// Between the rows of a table of captions and values, in pixels.
inline constexpr int row_spacing = 2;

// File names and script errors are never taken for markup.
inline QLabel* plain_label(const QString& text = {}) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

inline QLabel* caption_label(const QString& text) {
    QLabel* label = plain_label(text);
    QPalette palette = label->palette();
    QColor colour = palette.color(QPalette::WindowText);
    colour.setAlphaF(0.6f);
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

}  // namespace movra
