// The page "User's Guide": a few words on the program, and links to its documentation.
#include "frontend/window/browser.h"
#include "frontend/window/form.h"

namespace zorbel {

// Binds the buttons before placing them; the returned layout gets its parent when page_control
// puts it on a tab.
QLayout* TForm1::guide_page() {
    bind({{Button28, &TForm1::Button28Click}, {Button29, &TForm1::Button29Click}, {Button30, &TForm1::Button30Click}});
    QGroupBox* story = group(
        "About",
        column({paragraph("I began Zorbel as a small batch front end for the Movra encoder."),
                paragraph("I wanted to point it at a folder of videos instead of setting up every encode by hand."),
                paragraph("It has since grown into a suite: it writes the scripts, adds pulldown, and extracts, "
                          "resamples and encodes the sound as AC-3."),
                paragraph("Now I start a batch in the evening and let it run overnight."),
                paragraph("In the morning all that is left to do is to author the DVD.")}));
    QGroupBox* links = group("More", column({Button28, Button30, Button29}));
    // The shares 1, 4 and 1 give the text four sixths of the width. Down the page, the free room
    // is split into one part above the heading and two below the links.
    return row({space(), grow(column({space(), heading("Welcome to Zorbel"), story, links, grow({}, 2)}), 4), space()});
}

void TForm1::open_page(WebPage page) {
    // The lambda is what open_in_browser gets for the case that no browser starts.
    open_in_browser(address_of(page), this, [this] { show_message(this, "Unable to start web browser."); });
}

void TForm1::Button28Click() { open_page(WebPage::user_guide); }
void TForm1::Button30Click() { open_page(WebPage::development); }
void TForm1::Button29Click() { open_page(WebPage::support); }

}  // namespace zorbel
