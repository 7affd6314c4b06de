#include "encoder/passes/picture_scheduler.h"

#include <gmock/gmock.h>

namespace movra {
namespace {

// The pool's threads take the queue from its front, so the thread that waits takes it from the back.
TEST(PictureScheduler, TheWaitingThreadCodesUnstartedPicturesLastFirst) {
    Workers workers(0);
    std::vector<int> order;
    std::list<Batch> pictures;
    for (int i = 0; i < 3; ++i)
        pictures.emplace_back(workers, Urgency::b_picture, 1, [&order, i](int) { order.push_back(i); });
    wait_for_pictures(pictures);
    EXPECT_THAT(order, testing::ElementsAre(2, 1, 0));
}

}  // namespace
}  // namespace movra
