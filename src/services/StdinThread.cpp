// StdinThread.cpp: the console's reading thread and its line queue.
#include "services/StdinThread.h"

#include <SDL.h>

#include <iostream>

namespace {

struct MutexDeleter {
    void operator()(SDL_mutex* m) const { SDL_DestroyMutex(m); }
};

// Only one reader may read the process's standard input: two would split its characters between
// them, and the standard stream is not made for concurrent readers.
std::atomic<bool> standard_input_claimed{false};

}  // namespace

struct StdinThread::Queue {
    Queue(std::istream& in_stream, std::ostream& out_stream) : in(in_stream), out(out_stream) {}

    std::istream& in;
    std::ostream& out;
    std::unique_ptr<SDL_mutex, MutexDeleter> mutex;
    std::atomic<bool> has_lines{false};
    std::deque<std::string> lines;  // guarded by mutex, oldest first
    std::atomic<bool> finished{false};
};

StdinThread::StdinThread() : StdinThread(std::cin, std::cout) {}

StdinThread::StdinThread(std::istream& in, std::ostream& out) : in_(&in), out_(&out) {}

StdinThread::~StdinThread() = default;

bool StdinThread::start() {
    if (started_) {
        return true;
    }
    auto queue = std::make_shared<Queue>(*in_, *out_);
    queue->mutex.reset(SDL_CreateMutex());
    if (!queue->mutex) {
        *out_ << "\nCouldn't create mutex in StdinThread " << SDL_GetError() << '\n' << std::flush;
        return false;
    }
    queue_ = queue;
    started_ = true;

    if (in_ == &std::cin && standard_input_claimed.exchange(true)) {
        *out_ << "\nStandard input is already read by another console\n" << std::flush;
        return started_;
    }
    // The thread owns one reference to the queue; it is handed over only if the thread exists.
    auto handoff = std::make_unique<std::shared_ptr<Queue>>(std::move(queue));
    SDL_Thread* thread = SDL_CreateThread(read_lines, "StdinThread", handoff.get());
    if (thread == nullptr) {
        *out_ << "\nSDL_CreateThread failed in StdinThread::start(): " << SDL_GetError() << '\n' << std::flush;
        if (in_ == &std::cin) {
            standard_input_claimed = false;
        }
        return started_;
    }
    handoff.release();  // read_lines owns it now
    SDL_DetachThread(thread);
    return started_;
}

int StdinThread::read_lines(void* data) {
    std::shared_ptr<Queue> queue;
    {
        std::unique_ptr<std::shared_ptr<Queue>> handoff(static_cast<std::shared_ptr<Queue>*>(data));
        queue = std::move(*handoff);
    }
    std::istream& in = queue->in;
    std::ostream& out = queue->out;

    std::string line;
    while (std::getline(in, line)) {
        line += '\n';
        if (SDL_LockMutex(queue->mutex.get()) != 0) {
            out << "Couldn't lock mutex in stdin_thread " << SDL_GetError() << '\n' << "Dropping line!\n" << std::flush;
            continue;
        }
        queue->lines.push_back(std::move(line));
        queue->has_lines = true;
        SDL_UnlockMutex(queue->mutex.get());
        line.clear();
    }
    // One write, so that the closing report is not split by console output of the main thread.
    std::string report = in.bad()   ? "IO error in stdin\n"
                         : in.eof() ? "EOF error in stdin\n"
                                    : "Format error in stdin\n";
    report += "Aborting stdin reading\n";
    report += "stdin_thread() finished\n";
    out << report << std::flush;
    queue->finished = true;
    return 0;
}

bool StdinThread::has_line() const { return started_ && queue_->has_lines; }

std::optional<std::string> StdinThread::try_take_line() {
    if (!has_line()) {
        return std::nullopt;
    }
    if (SDL_TryLockMutex(queue_->mutex.get()) != 0) {
        return std::nullopt;  // busy (or failing): the line is taken in a later frame
    }
    std::optional<std::string> line;
    if (!queue_->lines.empty()) {
        line = std::move(queue_->lines.front());
        queue_->lines.pop_front();
    }
    if (queue_->lines.empty()) {
        queue_->has_lines = false;
    }
    SDL_UnlockMutex(queue_->mutex.get());
    return line;
}

bool StdinThread::finished() const { return started_ && queue_->finished; }
