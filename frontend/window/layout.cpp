/*
 * Turns lists of cells into Qt layouts and sets the look of the application. Rows and columns go
 * through one function, which sees from each cell whether to add a widget, a layout or free room;
 * grids place cells by their position in the nested lists. Groups and tab pages then wrap a
 * finished layout in a widget, which takes ownership of it.
 */
#include "frontend/window/layout.h"

#include <QApplication>
#include <QStyle>
#include <QStyleOptionGroupBox>

namespace zorbel {
namespace {

constexpr int gap = 8;
constexpr int group_margin = 12;

// The kind selectors match a property that Qt looks at when it applies the style to a widget, so a
// later change of kind needs the style applied again. Of rules with equal weight the later one
// wins: pressed stands after hover, or a pressed main button would keep its hover colour.
constexpr char style_sheet[] = R"(
    QWidget { font-family: "DejaVu Sans"; font-size: 12px; }
    QListWidget, QPlainTextEdit { font-family: "DejaVu Sans Mono", monospace; font-size: 11px;
                                  background: #fbfcfd; border: 1px solid #ccd3dc; border-radius: 3px; }

    QTabWidget::pane { border: none; border-top: 1px solid #ccd3dc; }
    QTabBar::tab { padding: 8px 9px 6px; color: #4b5868; border-bottom: 2px solid transparent; }
    QTabBar::tab:hover { border-bottom-color: #aab6c5; }
    QTabBar::tab:selected { color: #1d5fae; border-bottom-color: #1d5fae; }
    QGroupBox QTabBar::tab { padding: 3px 12px 4px; }

    QGroupBox { background: white; border: 1px solid #d8dee6; border-radius: 6px; padding-top: 22px;
                font-weight: bold; }
    QGroupBox::title { subcontrol-origin: padding; left: 10px; top: 8px; color: #26384f; }

    QPushButton { background: #f6f8fa; border: 1px solid #bcc5d0; border-radius: 4px; padding: 5px 12px; }
    QPushButton:hover, QPushButton:focus { border-color: #1d5fae; }
    QPushButton:pressed { background: #dfe6ee; }
    QPushButton:disabled { color: #a2abb6; border-color: #dde2e8; }
    QPushButton[kind="main"] { background: #1d5fae; border-color: #1d5fae; color: white; }
    QPushButton[kind="main"]:hover, QPushButton[kind="main"]:focus { background: #2a72c8; }
    QPushButton[kind="main"]:pressed { background: #174c8c; }
    QPushButton[kind="browse"] { padding: 3px 0; }

    QDialogButtonBox { dialogbuttonbox-buttons-have-icons: 0; }

    QLabel[kind="note"] { color: #66727f; font-size: 11px; }
    QLabel[kind="heading"] { color: #26384f; font-size: 17px; font-weight: bold; }
)";

// Qt leaves the title out of a group's minimum width when a style sheet places it. It gets as much room behind it as
// before it.
class TitledGroup : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

    QSize minimumSizeHint() const override {
        QStyleOptionGroupBox option;
        initStyleOption(&option);
        const QRect label = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
        // A title 80 pixels wide that begins at 10 needs 80 + 2 * 10 = 100 pixels.
        const int width = fontMetrics().horizontalAdvance(title()) + 2 * label.left();
        // The height of 0 leaves the inherited height as it is; only the width can grow.
        return QGroupBox::minimumSizeHint().expandedTo({width, 0});
    }
};

QLayout* box(QBoxLayout::Direction direction, const Cells& cells) {
    auto* layout = new QBoxLayout(direction);
    layout->setSpacing(gap);
    for (const Cell& cell : cells) {
        if (cell.widget) {
            layout->addWidget(cell.widget, cell.share);
        } else if (cell.layout) {
            layout->addLayout(cell.layout, cell.share);
        } else {
            layout->addStretch(cell.share);
        }
    }
    return layout;
}

}  // namespace

Cell grow(Cell cell, int share) {
    cell.share = share;
    return cell;
}

QLayout* row(const Cells& cells) { return box(QBoxLayout::LeftToRight, cells); }

QLayout* column(const Cells& cells) { return box(QBoxLayout::TopToBottom, cells); }

QLayout* stack(const Cells& cells) {
    QLayout* layout = column(cells);
    // 8 / 4 leaves 2 pixels, replacing the gap that box has set.
    layout->setSpacing(gap / 4);
    return layout;
}

QGridLayout* grid(const std::vector<Cells>& rows) {
    auto* layout = new QGridLayout;
    layout->setSpacing(gap);
    for (int y = 0; y < std::ssize(rows); ++y) {
        for (int x = 0; x < std::ssize(rows[y]); ++x) {
            const Cell& cell = rows[y][x];
            if (cell.widget) layout->addWidget(cell.widget, y, x);
            if (cell.layout) layout->addLayout(cell.layout, y, x);
            // A share of 0 is skipped so that it can't undo one set for this column by an earlier
            // row. With several nonzero shares the last row wins.
            if (cell.share) layout->setColumnStretch(x, cell.share);
        }
    }
    return layout;
}

QGroupBox* group(const QString& caption, QLayout* content) {
    auto* box = new TitledGroup(caption);
    // Left 12, top 8, right 12, bottom 12; the style sheet adds 22 pixels of padding above for the
    // title.
    content->setContentsMargins(group_margin, gap, group_margin, group_margin);
    box->setLayout(content);
    return box;
}

QTabWidget* page_control(const std::vector<Page>& pages) {
    auto* control = new QTabWidget;
    control->setUsesScrollButtons(false);  // every tab stays in sight
    for (const auto& [caption, content] : pages) {
        auto* sheet = new QWidget;
        content->setContentsMargins(gap, gap, gap, gap);
        sheet->setLayout(content);
        control->addTab(sheet, caption);
    }
    return control;
}

// The style sheet's colours are light ones, so the rest must not follow a dark desktop.
void apply_look(QWidget* window) {
    // Style and palette hold for the whole application; the style sheet below only for the window
    // and its children.
    QApplication::setStyle("Fusion");
    // The button colour comes first, then the window's background; Qt derives the other roles from
    // them.
    QPalette palette(QColor("#f6f8fa"), QColor("#eef1f5"));
    palette.setColor(QPalette::Highlight, QColor("#1d5fae"));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    for (auto role : {QPalette::WindowText, QPalette::Text}) {
        // This sets the colour for all states, so the grey for disabled text has to come after it.
        palette.setColor(role, QColor("#1b2430"));
        palette.setColor(QPalette::Disabled, role, QColor("#a2abb6"));
    }
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor("#f3f5f8"));
    QApplication::setPalette(palette);
    window->setStyleSheet(style_sheet);
}

}  // namespace zorbel
