// Worker.h: a Lua function running on a thread of its own, in a Lua state that belongs to the worker
// alone, with two queues made for it: the inbox its parent sends to and the outbox its parent
// receives from. It is what LuaThread, LuaMain and LuaStateQueue make possible, put together so that
// a game needs three lines: start it, send and receive, stop it.
//
// Nothing of the worker's state is shared: the parent stages the function and its arguments on the
// host's stack before start(), and from then on only the thread touches the host until it has ended.
// The function's end is published through `finished_` (release/acquire), after its error text and its
// last message are in place, so the parent reads them only once it has seen the end.
//
// An error inside the function does not end the program: its message and traceback are kept and
// handed to the parent by the next receive, once the messages sent before it have been received.
// stop() sends the stop message, which the worker sees in its inbox, and waits for the thread; the
// destructor does the same, so a worker still running when its owner goes (at quit, say) is asked to
// end and joined, never left behind. A worker that never reads its inbox is waited for until its
// function returns.
#pragma once

#include "concurrency/LuaStateQueue.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

class LuaMain;
struct LuaValueCopy;

class Worker {
public:
    // The text of the stop message (scripts see it as zari.WORKER_STOP).
    static constexpr const char* stop_message = "tarnwick.worker.stop";

    // name: how errors name the worker. The thread starts only with start().
    Worker(std::unique_ptr<LuaMain> host, std::string name);
    ~Worker();  // stops and joins a running worker
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    LuaMain& host() { return *host_; }
    // Shared, so a handle to either queue in any state keeps it alive after the worker is gone.
    const std::shared_ptr<LuaStateQueue>& inbox() { return inbox_; }
    const std::shared_ptr<LuaStateQueue>& outbox() { return outbox_; }
    const std::string& name() const { return name_; }

    // Starts the thread, which calls the function on the host's stack below its n_args arguments.
    // Throws std::system_error when no thread can be made. Once only.
    void start(int n_args);

    struct Received {
        enum class Kind { message, timeout, finished, failed } kind;
        std::unique_ptr<LuaValueCopy> message;  // for a message
        std::string error;                      // for a failure: the worker's message and traceback
    };
    // The next message from the outbox, waiting up to timeout_ms (LuaStateQueue::wait_forever: no
    // limit). Once the function has ended and every message is taken: its error (reported once),
    // then `finished` for ever.
    Received receive(std::uint32_t timeout_ms);

    // Sends the stop message (once) unless the function has ended, then waits for the thread.
    void stop();
    bool has_ended() const { return finished_.load(std::memory_order_acquire); }

private:
    void run(int n_args);

    std::string name_;
    std::shared_ptr<LuaStateQueue> inbox_;
    std::shared_ptr<LuaStateQueue> outbox_;
    std::unique_ptr<LuaMain> host_;  // after the queues: its state, which refers to them, closes first
    std::thread thread_;
    std::string error_;  // written by the thread before finished_
    std::atomic<bool> finished_{false};
    bool error_reported_ = false;
    bool stop_sent_ = false;
};
