#include "encoder/base/workers.h"

#include <gmock/gmock.h>

#include <latch>

#include "encoder/base/status.h"

namespace movra {
namespace {

TEST(Workers, NestedBatchesRunEveryStepOnce) {
    for (int threads : {0, 1, 4}) {
        Workers workers(threads);
        std::vector<int> runs(20 * 20);
        Batch(workers, Urgency::b_picture, 20, [&](int outer) {
            Batch(workers, Urgency::b_rows, 20, [&](int inner) { ++runs[20 * outer + inner]; }).wait();
        }).wait();
        EXPECT_THAT(runs, testing::Each(1));
    }
}

TEST(Workers, AFailureOnAnotherThreadReachesTheOneThatWaits) {
    Workers workers(1);
    std::latch started(1);
    Batch batch(workers, Urgency::intake, 1, [&](int) {
        started.count_down();
        throw Failure{StatusCode::lossless_write_failed};
    });
    started.wait();
    EXPECT_THROW(batch.wait(), Failure);
}

}  // namespace
}  // namespace movra
