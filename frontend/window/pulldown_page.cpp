// The page "batchDGPulldown", which queues pulldown conversions of the encoded streams.
#include "frontend/window/form.h"

namespace zorbel {

// Only Button20 takes its two rates from the page, so Edit13 and Edit14 stand on either side of
// the arrow next to it.
QLayout* TForm1::pulldown_page() {
    bind({{Button16, &TForm1::Button16Click},
          {Button17, &TForm1::Button17Click},
          {Button18, &TForm1::Button18Click},
          {Button19, &TForm1::Button19Click},
          {Button20, &TForm1::Button20Click}});
    return column({
        heading("This Page is Optional"),
        note("After Selecting your Output Directory and FPS Conversion go to the Audio Setup page"),
        group("Output", row({Button16, Edit12})),
        group("FPS Conversion", row({Button17, Button18, Button19, space(), Edit13, label("-->"), Edit14, Button20})),
        grow(group("DGPulldown Batch Files", column({ListBox4}))),
    });
}

void TForm1::Button16Click() { choose_directory_into(Edit12); }
// The presets differ only in the pair of rates, source first. The line is made with what
// directories() gives at the click.
void TForm1::Button17Click() { append(ListBox4, pulldown_line(directories(), "23.976", "29.97")); }
void TForm1::Button18Click() { append(ListBox4, pulldown_line(directories(), "23.976", "25.00")); }
void TForm1::Button19Click() { append(ListBox4, pulldown_line(directories(), "25.00", "29.97")); }
// The rates go into the line as typed, with no check here. Button4Click() later writes the lines
// of ListBox4 to the pulldown batch.
void TForm1::Button20Click() { append(ListBox4, pulldown_line(directories(), text(Edit13), text(Edit14))); }

}  // namespace zorbel
