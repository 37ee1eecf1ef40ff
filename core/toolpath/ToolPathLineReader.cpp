#include "core/toolpath/ToolPathLineReader.h"

#include "core/program/GcodeContainer.h"

#include <algorithm>
#include <limits>
#include <system_error>

ToolPathLineReader::ToolPathLineReader(const GcodeContainer& program, int first)
    : program(program), taking(first), next_read(first), expected(first)
{
    try {
        thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // No thread to spare: every line is read by the worker itself.
    }
}

ToolPathLineReader::~ToolPathLineReader()
{
    {
        const qlMutexLocker lock(&mutex);
        stopping = true;
        reader_wanted.Signal();
    }
    if (thread.joinable()) thread.join();
}

int ToolPathLineReader::LinesWanted() const
{
    if (at_end || ready.size() >= std::size_t(kBatches) || in_order < kInOrderToReadAhead) return 0;
    // No further ahead than the worker has gone in order since its last jump: lines read for
    // a loop's body or a sub-program left again soon are read in vain.
    const long long ahead = (long long)expected + in_order - next_read;
    return int(std::clamp<long long>(ahead, 0, kBatchLines));
}

void ToolPathLineReader::Run()
{
    std::unique_ptr<Batch> batch;
    for (;;) {
        int restart = 0;
        int wanted = 0;
        {
            const qlMutexLocker lock(&mutex);
            while (!stopping && (wanted = LinesWanted()) == 0) reader_wanted.Wait();
            if (stopping) return;
            if (!spares.empty()) {
                batch = std::move(spares.back());
                spares.pop_back();
            } else {
                batch = std::make_unique<Batch>();
            }
            batch->first = next_read;
            restart = restarts;
        }
        // The lines are read and lexed without the lock: the worker takes ready lines meanwhile.
        batch->count = 0;
        while (batch->count < wanted &&
               program.ReadLineUtf8(batch->first + batch->count, batch->lines[std::size_t(batch->count)].text) == 0)
            batch->lines[std::size_t(batch->count++)].Lex();
        const qlMutexLocker lock(&mutex);
        if (restart != restarts) {
            spares.push_back(std::move(batch));  // read for a place the worker has left
            continue;
        }
        next_read = batch->first + batch->count;
        at_end = batch->count < wanted;
        ready.push_back(std::move(batch));
        batch_ready.Signal();
    }
}

void ToolPathLineReader::Restart(int next)
{
    if (current) spares.push_back(std::move(current));
    for (auto& batch : ready) spares.push_back(std::move(batch));
    ready.clear();
    taken = 0;
    next_read = next;
    expected = next;
    in_order = 0;
    at_end = false;
    ++restarts;
}

void ToolPathLineReader::Publish()
{
    expected = taking;
    in_order = std::min(in_order + unpublished, kBatches * kBatchLines);
    unpublished = 0;
}

const LexedLine* ToolPathLineReader::Take(int index)
{
    // The next line of the batch in hand: no lock, as the reader is woken only when a batch
    // is taken, and then sees these lines published.
    if (current && index == taking && taken < current->count) {
        ++taking;
        ++unpublished;
        return &current->lines[std::size_t(taken++)];
    }
    if (!thread.joinable()) return nullptr;
    const qlMutexLocker lock(&mutex);
    Publish();
    const LexedLine* line = TakeLocked(index);
    taking = expected;
    return line;
}

const LexedLine* ToolPathLineReader::TakeLocked(int index)
{
    if (index != expected) {
        // Elsewhere than the reader is: the worker reads this line, and the reader the ones
        // after it once the worker has gone on in order for a while.
        if (index < std::numeric_limits<int>::max()) Restart(index + 1);
        return nullptr;
    }
    in_order = std::min(in_order + 1, kBatches * kBatchLines);
    if (!current || taken == current->count) {
        if (current) spares.push_back(std::move(current));
        if (ready.empty()) {
            if (in_order <= kInOrderToReadAhead) {
                // Not yet worth reading ahead: this line is the worker's, and the reader starts
                // after it.
                next_read = ++expected;
                return nullptr;
            }
            reader_wanted.Signal();
        }
        while (ready.empty() && !at_end) batch_ready.Wait();
        if (ready.empty()) return nullptr;  // past the program's last line
        current = std::move(ready.front());
        ready.erase(ready.begin());
        taken = 0;
        // The reader is woken once the queue runs low, not for every batch taken: it then fills
        // it again in one go, and two threads on one processor change places less often.
        if (ready.size() <= std::size_t(kLowWater)) reader_wanted.Signal();
        if (current->count == 0) return nullptr;
    }
    ++expected;
    return &current->lines[std::size_t(taken++)];
}
