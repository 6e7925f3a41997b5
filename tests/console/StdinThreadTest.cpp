// StdinThreadTest.cpp: the console reader thread: lines typed on its input reach the main thread in
// order through the non-blocking take, the end of input is reported, and the thread survives its owner.
#include "services/StdinThread.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Input that blocks the reader until the test types something, like a terminal.
class TypedInput : public std::streambuf {
public:
    void type(const std::string& text) {
        std::lock_guard lock(mutex_);
        pending_ += text;
        ready_.notify_all();
    }
    void close() { end(Ending::closed); }
    void break_down() { end(Ending::failed); }

protected:
    int_type underflow() override {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return !pending_.empty() || ending_ != Ending::open; });
        if (pending_.empty()) {
            if (ending_ == Ending::failed) {
                throw std::runtime_error("device gone");  // the stream turns this into its bad state
            }
            return traits_type::eof();
        }
        current_ = std::move(pending_);
        pending_.clear();
        setg(current_.data(), current_.data(), current_.data() + current_.size());
        return traits_type::to_int_type(current_.front());
    }

private:
    enum class Ending { open, closed, failed };
    void end(Ending how) {
        std::lock_guard lock(mutex_);
        ending_ = how;
        ready_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable ready_;
    std::string pending_;
    std::string current_;  // the reader's get area
    Ending ending_ = Ending::open;
};

// Output that the test can read while the reader writes to it.
class SharedOutput : public std::streambuf {
public:
    std::string text() const {
        std::lock_guard lock(mutex_);
        return text_;
    }
    // Waits (a bounded time) until the reader has written its last message.
    bool wait_until_finished() const {
        for (auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;) {
            if (text().ends_with("stdin_thread() finished\n")) {
                return true;
            }
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            std::lock_guard lock(mutex_);
            text_ += traits_type::to_char_type(c);
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        std::lock_guard lock(mutex_);
        text_.append(s, static_cast<std::size_t>(n));
        return n;
    }

private:
    mutable std::mutex mutex_;
    std::string text_;
};

constexpr const char* end_of_input_messages = "EOF error in stdin\nAborting stdin reading\nstdin_thread() finished\n";

class StdinThreadTest : public testing::Test {
protected:
    TypedInput input;
    SharedOutput output;
    std::istream in{&input};
    std::ostream out{&output};
};

TEST_F(StdinThreadTest, LinesTypedWhileTheMainThreadTakesThemArriveWholeAndInOrder) {
    StdinThread reader(in, out);
    ASSERT_TRUE(reader.start());

    constexpr int line_count = 2000;
    std::thread typist([this] {
        std::string batch;
        for (int i = 0; i < line_count; ++i) {
            batch += "line " + std::to_string(i) + "\n";
            if (i % 7 == 0) {
                input.type(batch.substr(0, batch.size() / 2));  // a line split across two reads
                input.type(batch.substr(batch.size() / 2));
                batch.clear();
            }
        }
        input.type(batch + "\nlast without newline");
        input.close();
    });

    std::vector<std::string> taken;
    for (auto deadline = std::chrono::steady_clock::now() + 20s;
         taken.size() < line_count + 2 && std::chrono::steady_clock::now() < deadline;) {
        if (auto line = reader.try_take_line()) {
            taken.push_back(*line);
        } else {
            SDL_Delay(0);
        }
    }
    typist.join();
    ASSERT_TRUE(output.wait_until_finished()) << output.text();

    ASSERT_EQ(taken.size(), line_count + 2u);
    for (int i = 0; i < line_count; ++i) {
        ASSERT_EQ(taken[static_cast<std::size_t>(i)], "line " + std::to_string(i) + "\n");
    }
    EXPECT_EQ(taken[line_count], "\n");  // an empty line is queued as a lone newline
    EXPECT_EQ(taken[line_count + 1], "last without newline\n");
    EXPECT_FALSE(reader.has_line());
    EXPECT_FALSE(reader.try_take_line());
    EXPECT_TRUE(reader.finished());
    EXPECT_EQ(output.text(), end_of_input_messages);
}

TEST_F(StdinThreadTest, IdleUntilStartedAndStartedOnlyOnce) {
    StdinThread reader(in, out);
    input.type("early\n");
    EXPECT_FALSE(reader.has_line());
    EXPECT_FALSE(reader.try_take_line());
    EXPECT_FALSE(reader.finished());

    ASSERT_TRUE(reader.start());
    ASSERT_TRUE(reader.start());  // a second start is a no-op: one thread reads
    input.close();
    ASSERT_TRUE(output.wait_until_finished());
    EXPECT_EQ(reader.try_take_line(), "early\n");
    EXPECT_EQ(output.text(), end_of_input_messages);
}

TEST_F(StdinThreadTest, AFailingInputIsReportedAsAnIoError) {
    StdinThread reader(in, out);
    ASSERT_TRUE(reader.start());
    input.type("kept\n");
    input.break_down();
    ASSERT_TRUE(output.wait_until_finished());
    EXPECT_EQ(output.text(), "IO error in stdin\nAborting stdin reading\nstdin_thread() finished\n");
    EXPECT_EQ(reader.try_take_line(), "kept\n");
}

TEST_F(StdinThreadTest, TheReaderKeepsItsQueueWhenItsOwnerIsDestroyed) {
    auto reader = std::make_unique<StdinThread>(in, out);
    ASSERT_TRUE(reader->start());
    input.type("before\n");
    reader.reset();  // the LuaMain went away while the thread blocks in the read
    input.type("after\n");
    input.close();
    ASSERT_TRUE(output.wait_until_finished());
    EXPECT_EQ(output.text(), end_of_input_messages);
}

}  // namespace
