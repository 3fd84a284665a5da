#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "kit/foundation/Dispatch.h"
#include "kit/ui/ImageView.h"

using namespace kit;

namespace {

// Counts its decodings, each giving the same picture.
struct CountedDecode {
    std::shared_ptr<std::atomic<int>> runs = std::make_shared<std::atomic<int>>(0);
    ImagePtr picture = Image::filled({32, 48}, Color::red(), 2);

    std::function<ImagePtr()> function() const {
        return [runs = runs, picture = picture] {
            ++*runs;
            return picture;
        };
    }
};

// Holds every worker of the shared pool until released, so that a block handed over
// meanwhile waits in the queue.
class BusyPool {
public:
    BusyPool() : workers_(std::max(2u, std::thread::hardware_concurrency())) {
        for (unsigned i = 0; i < workers_; ++i)
            dispatch::async(dispatch::Priority::High, [this] {
                std::unique_lock lock(mutex_);
                ++held_;
                changed_.notify_all();
                changed_.wait(lock, [this] { return released_; });
            });
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return held_ == workers_; });
    }
    ~BusyPool() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
        dispatch::waitForBackgroundWork();
    }

private:
    const unsigned workers_;
    std::mutex mutex_;
    std::condition_variable changed_;
    unsigned held_ = 0;
    bool released_ = false;
};

TEST(ImageViewDecoding, TheViewShowsWhatTheDecodingGivesDecodedOnceWhoeverComesFirst) {
    struct Case {
        const char* name;
        bool workerFirst;
    };
    for (const Case& c : {Case{"the worker has finished", true}, Case{"asked at once", false}}) {
        CountedDecode decode;
        auto view = make<ImageView>(Rect{0, 0, 10, 10});
        view->setImageDecodedBy(decode.function());
        if (c.workerFirst) dispatch::waitForBackgroundWork();
        EXPECT_EQ(view->image(), decode.picture) << c.name;
        EXPECT_EQ(view->currentImage(), decode.picture) << c.name;
        EXPECT_EQ(view->sizeThatFits({}), (Size{32, 48})) << c.name;
        dispatch::waitForBackgroundWork();
        EXPECT_EQ(*decode.runs, 1) << c.name;
    }
}

TEST(ImageViewDecoding, AQuestionBeforeAnyWorkerIsFreeDecodesOnTheSpot) {
    CountedDecode decode;
    auto view = make<ImageView>(Rect{0, 0, 10, 10});
    {
        BusyPool busy;
        view->setImageDecodedBy(decode.function());
        // Waiting for the queued block here would wait for the held workers for ever.
        EXPECT_EQ(view->image(), decode.picture);
        EXPECT_EQ(*decode.runs, 1);
    }
    EXPECT_EQ(*decode.runs, 1);
}

TEST(ImageViewDecoding, AnImageSetAfterwardsReplacesTheOneBeingDecoded) {
    CountedDecode decode;
    auto later = Image::filled({4, 4}, Color::black());
    auto view = make<ImageView>(Rect{0, 0, 10, 10});
    view->setImageDecodedBy(decode.function());
    view->setImage(later);
    dispatch::waitForBackgroundWork();
    EXPECT_EQ(view->image(), later);

    // Nothing, too, replaces it.
    view->setImageDecodedBy(decode.function());
    view->setImage(nullptr);
    dispatch::waitForBackgroundWork();
    EXPECT_EQ(view->image(), nullptr);
}

}  // namespace
