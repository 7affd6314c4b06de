#include "encoder/base/workers.h"

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <list>
#include <thread>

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

// A thread that a batch wakes is no longer idle for the batch after it, even before it runs: each of these steps holds
// its thread until all of them run at once, so one wake lost or spent twice leaves a step that no pool thread takes.
TEST(Workers, BatchesStartedOneAfterAnotherWakeAThreadEach) {
    constexpr int threads = 4;
    Workers workers(threads);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // until they sleep
    std::latch all_running(threads);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const auto until_all_run = [&] {  // whether they all ran before the deadline
        for (; std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(std::chrono::milliseconds(1))) {
            if (all_running.try_wait()) return true;
        }
        return false;
    };
    std::list<Batch> batches;
    for (int i = 0; i < threads; ++i) {
        batches.emplace_back(workers, Urgency::b_picture, 1, [&](int) {
            all_running.count_down();
            until_all_run();
        });
    }
    EXPECT_TRUE(until_all_run());
    for (Batch& batch : batches) batch.wait();
}

// A batch that wakes no thread is still queued: a thread that comes free from other work takes a step of it. Both steps
// hold their threads until both run, so a step that only the waiting thread could take fails at the deadline.
TEST(Workers, ABatchThatWakesNoneGoesToAThreadThatComesFree) {
    Workers workers(1);
    std::atomic<bool> queued = false;
    Batch holder(workers, Urgency::b_picture, 1, [&](int) {
        while (!queued) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    std::latch both_running(2);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::atomic<int> ran = 0;
    Batch unwoken(
        workers, Urgency::anchor_rows, 2,
        [&](int) {
            both_running.count_down();
            while (!both_running.try_wait() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (both_running.try_wait()) ++ran;
        },
        Waking::none);
    queued = true;
    unwoken.wait();
    holder.wait();
    EXPECT_EQ(ran, 2);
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
