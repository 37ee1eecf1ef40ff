#pragma once
// The generation worker's read-ahead: a thread of its own reads a program's own lines in order
// and lexes them (LexedLine::Lex, which depends on no modal state), a batch at a time, while
// the worker interprets the lines before them. At most kBatches batches wait ready, and never
// more lines than the worker has taken in order since its last jump; a worker that asks for a
// line other than the next one (a jump, a loop, a sub-program) reads that one itself, and the
// reader goes on after it once the worker has again taken kInOrderToReadAhead lines in order.
// The worker takes the lines of the batch in hand without the lock, and tells the reader how
// far it has gone whenever it takes the lock for another batch.
//
// The program must not change while a reader reads it: the worker owns the reader for one
// generation, and a load stops the generation first. The destructor stops and joins the thread.
#include "core/interp/GCodeInterpreter.h"
#include "core/platform/qlThread.h"

#include <memory>
#include <thread>
#include <vector>

class GcodeContainer;

class ToolPathLineReader {
public:
    static constexpr int kBatchLines = 512;
    static constexpr int kBatches = 4;
    static constexpr int kLowWater = 1;  // ready batches at which the reader reads again
    // Lines the worker takes in order (after a jump, or at the start) before the reader reads
    // ahead of it: a short loop or sub-program body is read by the worker alone.
    static constexpr int kInOrderToReadAhead = 32;

    // Reads `program`'s own lines from line `first` on.
    ToolPathLineReader(const GcodeContainer& program, int first);
    ~ToolPathLineReader();
    ToolPathLineReader(const ToolPathLineReader&) = delete;
    ToolPathLineReader& operator=(const ToolPathLineReader&) = delete;

    // Line `index` of the program's own lines, read and lexed, when it is the next one read
    // ahead: valid until the next call. Null past the end of the program, for a line out of
    // order and for the first lines in order after it (or after the start), which the caller
    // reads itself.
    const LexedLine* Take(int index);

private:
    struct Batch {
        int first = 0;  // the index of lines[0]
        int count = 0;  // the lines read; fewer than kBatchLines at the end of the program
        std::vector<LexedLine> lines = std::vector<LexedLine>(kBatchLines);
    };

    void Run();
    // The lines the reader may read now, at most a batch (under the lock).
    int LinesWanted() const;
    // Moves the ready batches and the one in hand to the spares and lets the reader start
    // again at `next` (under the lock).
    void Restart(int next);
    // Hands the worker's lines taken in order since it last took the lock to `expected` and
    // `in_order`, which the reader reads (under the lock).
    void Publish();
    // Take for a line other than the next of the batch in hand (under the lock).
    const LexedLine* TakeLocked(int index);

    const GcodeContainer& program;
    qlMutex mutex;
    // One condition for each side, each waited on by one thread only: a wake-up meant for one
    // side is never taken by the other.
    qlCondition batch_ready{&mutex};  // the worker waits for a batch
    qlCondition reader_wanted{&mutex};  // the reader waits for room, a restart or the stop
    std::vector<std::unique_ptr<Batch>> ready;  // in line order, oldest first
    std::vector<std::unique_ptr<Batch>> spares;
    // The worker's own: it takes the lines of the batch in hand without the lock.
    std::unique_ptr<Batch> current;  // the batch the worker takes lines from
    int taken = 0;                   // lines of `current` taken
    int taking;                      // the line the worker takes next, when it goes on in order
    int unpublished = 0;             // lines taken from `current` since the last Publish
    // Shared under the lock.
    int next_read;                   // the line the reader reads next
    int expected;                    // `taking` as of the worker's last Publish
    int in_order = 0;                // lines taken in order since the last jump (bounded)
    int restarts = 0;                // changes whenever the reader is sent elsewhere
    bool at_end = false;             // the reader has read the program's last line
    bool stopping = false;
    std::thread thread;
};
