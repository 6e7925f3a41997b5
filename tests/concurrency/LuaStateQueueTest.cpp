// LuaStateQueueTest.cpp: order, waiting and time limits of the queue, driven from C++ with plain states.
#include "concurrency/LuaStateQueue.h"

#include "concurrency/LuaTestState.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <set>
#include <thread>
#include <vector>

using tw_test::LuaTestState;

namespace {

using clock_type = std::chrono::steady_clock;

// Builds a number message directly, so that send and take can be tested without a Lua state.
std::unique_ptr<LuaValueCopy> number_message(double value) {
    auto message = std::make_unique<LuaValueCopy>();
    message->type = tw::lua_type_number;
    message->number = value;
    return message;
}

long long elapsed_ms(clock_type::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - since).count();
}

TEST(LuaStateQueue, ReadsInTheOrderSent) {
    LuaStateQueue queue("fifo");
    LuaTestState sender;
    LuaTestState reader;
    // The three results sit at stack indices 1 to 3. Each is copied to the top, sent, and the copy
    // popped.
    ASSERT_TRUE(sender.run("return 'A', {b = 'B'}, 3"));
    for (int i = 1; i <= 3; ++i) {
        lua_pushvalue(sender, i);
        queue.send(sender);
        lua_pop(sender, 1);
    }
    for (int i = 0; i < 3; ++i) {
        // Each read pushes one message onto the reader's stack, so the three lie in sending order
        // and 'c' is set first.
        ASSERT_EQ(queue.read(reader, 0), LUA_OK);
    }
    lua_setglobal(reader, "c");
    lua_setglobal(reader, "b");
    lua_setglobal(reader, "a");
    ASSERT_TRUE(reader.run("return a == 'A' and b.b == 'B' and c == 3", 1));
    EXPECT_TRUE(lua_toboolean(reader, -1));
}

TEST(LuaStateQueue, IsEmptyUntilSentAndAgainAfterRead) {
    LuaStateQueue queue("empty");
    EXPECT_EQ(queue.get_identifier(), "empty");
    EXPECT_TRUE(queue.is_empty());
    queue.send(number_message(1));
    EXPECT_FALSE(queue.is_empty());
    // take(0) gives the message if one is waiting and null otherwise.
    EXPECT_NE(queue.take(0), nullptr);
    EXPECT_TRUE(queue.is_empty());
}

TEST(LuaStateQueue, ReadWithZeroLimitGivesNilAtOnce) {
    LuaStateQueue queue("zero");
    LuaTestState reader;
    auto start = clock_type::now();
    ASSERT_EQ(queue.read(reader, 0), LUA_OK);
    EXPECT_LT(elapsed_ms(start), 20);
    // A read that finds nothing still pushes exactly one value, a nil.
    EXPECT_EQ(lua_gettop(reader), 1);
    EXPECT_TRUE(lua_isnil(reader, -1));
}

TEST(LuaStateQueue, ReadWithShortLimitGivesNilAfterIt) {
    LuaStateQueue queue("short");
    LuaTestState reader;
    auto start = clock_type::now();
    ASSERT_EQ(queue.read(reader, 50), LUA_OK);
    long long waited = elapsed_ms(start);
    EXPECT_TRUE(lua_isnil(reader, -1));
    EXPECT_GE(waited, 50);
    // The upper bound of 500 leaves room for scheduling delays.
    EXPECT_LT(waited, 500);
}

TEST(LuaStateQueue, ReaderWaitingWithoutLimitWakesForAMessage) {
    LuaStateQueue queue("wake");
    std::unique_ptr<LuaValueCopy> received;
    std::thread reader([&] { received = queue.take(LuaStateQueue::wait_forever); });
    // The sleep lets the reader start waiting before the message is sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    queue.send(number_message(42));
    reader.join();
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->number, 42);
}

// Another reader takes the messages that wake this one; its limit still holds.
TEST(LuaStateQueue, LimitHoldsWhileOtherReadersTakeTheMessages) {
    LuaStateQueue queue("contended");
    std::thread greedy([&] {
        // The greedy reader takes every message until it sees a negative number.
        while (queue.take(LuaStateQueue::wait_forever)->number >= 0) {
        }
    });
    std::unique_ptr<LuaValueCopy> got;
    long long waited = 0;
    std::thread limited([&] {
        auto start = clock_type::now();
        // Sends every 15 ms may wake this reader while the greedy one empties the queue; the 100
        // ms limit must hold regardless.
        got = queue.take(100);
        waited = elapsed_ms(start);
    });
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        queue.send(number_message(i));
    }
    limited.join();
    // Sent only after the limited reader has finished, so it is the greedy reader that stops.
    queue.send(number_message(-1));
    greedy.join();
    if (got == nullptr) {
        // Checked only on a timeout: a reader that got a message returned early.
        EXPECT_LT(waited, 250);
    }
}

TEST(LuaStateQueue, EveryMessageReachesExactlyOneOfSeveralReaders) {
    constexpr int message_count = 20000;
    LuaStateQueue queue("shared");
    std::vector<std::vector<int>> seen(3);
    std::vector<std::thread> readers;
    for (auto& mine : seen) {
        readers.emplace_back([&queue, &mine] {
            for (;;) {
                std::unique_ptr<LuaValueCopy> message = queue.take(LuaStateQueue::wait_forever);
                if (message->number < 0) {
                    return;
                }
                mine.push_back(static_cast<int>(message->number));
            }
        });
    }
    for (int i = 0; i < message_count; ++i) {
        queue.send(number_message(i));
    }
    for (std::size_t i = 0; i < readers.size(); ++i) {
        // One -1 for each reader, since each reader stops at the first negative number it takes.
        queue.send(number_message(-1));
    }
    for (auto& reader : readers) {
        reader.join();
    }
    std::set<int> all;
    std::size_t total = 0;
    for (const auto& mine : seen) {
        total += mine.size();
        all.insert(mine.begin(), mine.end());
        EXPECT_TRUE(std::is_sorted(mine.begin(), mine.end())) << "each reader sees the sending order";
    }
    // A total equal to the count means nothing was lost, and an equal set size means no message
    // was read twice.
    EXPECT_EQ(total, static_cast<std::size_t>(message_count));
    EXPECT_EQ(all.size(), static_cast<std::size_t>(message_count));
    EXPECT_TRUE(queue.is_empty());
}

TEST(LuaStateQueue, RefusedValueQueuesNothing) {
    LuaStateQueue queue("refused");
    LuaTestState sender;
    // t[1] = {t} puts a cycle one level down. send throws CopyRefused, and the queue stays empty.
    ASSERT_TRUE(sender.run("local t = {} t[1] = {t} return t", 1));
    EXPECT_THROW(queue.send(sender), tw::CopyRefused);
    EXPECT_TRUE(queue.is_empty());
}

TEST(LuaStateQueue, DiscardsWaitingMessagesWhenDestroyed) {
    LuaTestState sender;
    // 100000 one-element tables make each message large, so memory that is not returned would
    // show.
    ASSERT_TRUE(sender.run("local t = {} for i = 1, 100000 do t[i] = {i} end return t", 1));
    auto fill_and_destroy = [&] {
        auto queue = std::make_unique<LuaStateQueue>("discard");
        queue->send(sender);
        queue->send(sender);
        queue.reset();
    };
    // The memory of discarded messages is given back: later rounds need no more of it.
    fill_and_destroy();
    // mallinfo2 comes from glibc, and uordblks counts allocated bytes. The four later rounds may
    // add at most 10%.
    const std::size_t after_one_round = mallinfo2().uordblks;
    for (int round = 0; round < 4; ++round) fill_and_destroy();
    EXPECT_LE(mallinfo2().uordblks, after_one_round + after_one_round / 10);
}

struct TimeoutCase {
    double given;
    std::uint32_t waited;
};

TEST(LuaStateQueue, TimeLimitFromAScriptNumber) {
    // Fractions are cut (50.9 gives 50), and negatives and infinity wait without limit. 4294967296
    // + 7 wraps to 7, and NaN gives 0.
    const TimeoutCase cases[] = {
        {0, 0},           {50, 50},         {50.9, 50},        {-1, LuaStateQueue::wait_forever},
        {-1.5, LuaStateQueue::wait_forever}, {4294967296.0 + 7, 7}, {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), LuaStateQueue::wait_forever},
    };
    for (const TimeoutCase& c : cases) {
        EXPECT_EQ(LuaStateQueue::timeout_from_number(c.given), c.waited) << c.given;
    }
}

}  // namespace
