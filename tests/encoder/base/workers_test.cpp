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

TEST(Workers, HelpRunsOnlyStepsThatNoThreadHasStarted) {
    Workers workers(0);  // nothing runs a step unless it is helped or waited for
    std::vector<int> runs(3);
    Batch batch(workers, Urgency::b_rows, 3, [&](int step) {
        ++runs[step];
        if (step == 1) throw Failure{StatusCode::lossless_write_failed};
    });
    EXPECT_TRUE(batch.help());
    EXPECT_TRUE(batch.help());
    EXPECT_THAT(runs, testing::ElementsAre(1, 1, 0));
    EXPECT_THROW(batch.wait(), Failure);
    EXPECT_FALSE(batch.help());
    EXPECT_THAT(runs, testing::ElementsAre(1, 1, 1));
}

}  // namespace
}  // namespace movra
