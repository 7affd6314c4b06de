// The controls that the passes write to: the statistics group, and the progress bar and the lines below it.
#pragma once

#include <QWidget>

#include "encoder/base/display.h"

class QCheckBox;
class QGroupBox;
class QLabel;

namespace movra {

// Every control has its number as its object name.
QString control_name(Control control);

class Statistics : public QWidget {
public:
    Statistics();

    void set_text(Control control, const QString& text);
    void set_bar(Control control, int percent);

    QCheckBox* show_buffer() const { return show_buffer_; }

private:
    QCheckBox* show_buffer_;
    QGroupBox* group_;
    QLabel* warning_;
};

}  // namespace movra
