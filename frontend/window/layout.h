// Rows, columns and grids, so that a page can be written down as it looks; and the window's colours.
#pragma once

#include <QGridLayout>
#include <QGroupBox>
#include <QTabWidget>
#include <vector>

namespace zorbel {

// A control, a layout or, with neither, free room.
struct Cell {
    Cell() = default;
    Cell(QWidget* widget) : widget(widget) {}
    Cell(QLayout* layout) : layout(layout) {}

    QWidget* widget = nullptr;
    QLayout* layout = nullptr;
    int share = 0;  // of the spare room in its row or column
};

using Cells = std::vector<Cell>;

Cell grow(Cell cell, int share = 1);
inline Cell space() { return grow({}); }

QLayout* row(const Cells& cells);
QLayout* column(const Cells& cells);
QLayout* stack(const Cells& cells);  // a tight column, as of a field below its label
QGridLayout* grid(const std::vector<Cells>& rows);

QGroupBox* group(const QString& caption, QLayout* content);

struct Page {
    QString caption;
    QLayout* content;
};

QTabWidget* page_control(const std::vector<Page>& pages);

void apply_look(QWidget* window);

}  // namespace zorbel
