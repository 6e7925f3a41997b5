// StdinThread.h: the developer console's reader: a background thread that reads lines from standard
// input and queues them, and a non-blocking take for the main thread.
//
// The reading thread blocks in the read and cannot be interrupted, so it is never stopped or waited for.
// It shares the line queue with its StdinThread through a reference count: destroying the StdinThread
// (with its LuaMain) leaves the queue alive for as long as the thread still reads into it.
#pragma once

#include <atomic>
#include <deque>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

struct SDL_mutex;

class StdinThread {
public:
    // Reads standard input and writes its messages to standard output.
    StdinThread();
    // Reads `in` and writes messages to `out`; both must outlive the reading thread (see finished()).
    StdinThread(std::istream& in, std::ostream& out);
    ~StdinThread();
    StdinThread(const StdinThread&) = delete;
    StdinThread& operator=(const StdinThread&) = delete;

    // Starts the reading thread once; false only when the queue's mutex cannot be made.
    bool start();
    bool started() const { return started_; }

    // True while a read line waits to be taken.
    bool has_line() const;
    // The oldest line (ending in a newline), or nothing when none waits or the queue is busy right now.
    std::optional<std::string> try_take_line();

    // True once the reading thread has written its last message and no longer uses its streams.
    bool finished() const;

private:
    struct Queue;
    static int read_lines(void* data);

    std::istream* in_;
    std::ostream* out_;
    bool started_ = false;
    std::shared_ptr<Queue> queue_;  // shared with the reading thread
};
