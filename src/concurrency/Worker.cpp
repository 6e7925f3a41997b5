// Worker.cpp: the worker's thread, receiving with the end of the function in view, and stopping.
#include "concurrency/Worker.h"

#include "app/core/Diagnostics.h"
#include "app/host/LuaMain.h"
#include "concurrency/LuaValueCopy.h"

#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <new>
#include <optional>

namespace {

// How long one wait for a message lasts before the parent looks again whether the function ended.
constexpr std::uint32_t end_check_ms = 10;

}  // namespace

// name_ is declared first, so it is already built when the queue names are made from it.
Worker::Worker(std::unique_ptr<LuaMain> host, std::string name)
    : name_(std::move(name)), inbox_(std::make_shared<LuaStateQueue>(name_ + " inbox")),
      outbox_(std::make_shared<LuaStateQueue>(name_ + " outbox")), host_(std::move(host)) {}

Worker::~Worker() {
    stop();
    if (!error_.empty() && !error_reported_) {
        log_message("%s failed and nobody received its error: %s", name_.c_str(), error_.c_str());
    }
}

void Worker::start(int n_args) {
    // The thread holds this, so the worker must outlive it; assigning to a thread_ that is still
    // joinable calls std::terminate.
    thread_ = std::thread([this, n_args] { run(n_args); });
}

void Worker::run(int n_args) {
    lua_State* L = host_->get_lua_state();
    try {
        // One result: the function's return value, which becomes the outbox's last message unless
        // it is nil.
        if (host_->protected_call(n_args, 1, false) != LUA_OK) {
            error_ = host_->last_error();
        } else {
            if (!lua_isnil(L, -1)) {
                outbox_->send(tw::copy_from_lua(L));  // the result is the last message
            }
            // copy_from_lua leaves the value on the stack, so it is popped here either way.
            lua_pop(L, 1);
        }
    } catch (const tw::CopyRefused& e) {
        error_ = std::string("its result cannot be sent: ") + e.what();
    } catch (const std::bad_alloc&) {
        error_ = "not enough memory to send its result";
    }
    finished_.store(true, std::memory_order_release);
}

Worker::Received Worker::receive(std::uint32_t timeout_ms) {
    using clock = std::chrono::steady_clock;
    std::optional<clock::time_point> deadline;
    if (timeout_ms != LuaStateQueue::wait_forever) {
        deadline = clock::now() + std::chrono::milliseconds(timeout_ms);
    }
    for (;;) {
        // Seen before looking: whatever the function sent before it ended is in the outbox by then.
        const bool ended = has_ended();
        // Once the function has ended, waits are 0 and only drain the outbox; otherwise the wait
        // is capped, so the end is noticed within about 10 ms. With 25 ms left, the waits are 10,
        // 10 and 5.
        std::uint32_t wait = ended ? 0 : end_check_ms;
        if (deadline && !ended) {
            // Rounded up so that 0.4 ms left still waits 1 ms rather than spinning at 0.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - clock::now()).count();
            wait = static_cast<std::uint32_t>(std::clamp<long long>(left, 0, end_check_ms));
        }
        if (std::unique_ptr<LuaValueCopy> message = outbox_->take(wait)) {
            return {Received::Kind::message, std::move(message), {}};
        }
        if (ended) {
            if (!error_.empty() && !error_reported_) {
                error_reported_ = true;
                return {Received::Kind::failed, nullptr, error_};
            }
            return {Received::Kind::finished, nullptr, {}};
        }
        // Checked after the take, so a message arriving during the last wait is returned rather
        // than a time-out.
        if (deadline && clock::now() >= *deadline) {
            return {Received::Kind::timeout, nullptr, {}};
        }
    }
}

void Worker::stop() {
    if (!thread_.joinable()) {
        return;
    }
    // A worker that has ended reads no inbox, so no stop message is left behind for it.
    if (!has_ended() && !stop_sent_) {
        auto message = std::make_unique<LuaValueCopy>();
        message->type = tw::lua_type_string;
        message->text = stop_message;
        inbox_->send(std::move(message));
        stop_sent_ = true;
    }
    thread_.join();
}
