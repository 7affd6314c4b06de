// Pages shown in the user's browser, through the desktop's opener.
#pragma once

#include <QUrl>
#include <functional>

class QObject;

namespace zorbel {

// Returns at once. `failed` runs, while `context` lives, when the page can't be shown: a local page that is missing,
// no opener, or an opener that ends with a failure, which may be later.
void open_in_browser(const QUrl& page, QObject* context, const std::function<void()>& failed);

}  // namespace zorbel
