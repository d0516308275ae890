#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

/** A few worker threads that run queued jobs in order of arrival.

    Unlike juce::ThreadPool, nothing here ever ends a thread by force: removeAllJobs() and the
    destructor drop the jobs that have not started and then wait, without a time limit, for the
    running ones to return and for every worker to end. A job must therefore be able to return
    promptly once its owner starts shutting down (its blocking calls cancelled or time-limited);
    that is the job's business, not the pool's.

    Threads: addJob, getNumJobs and removeAllJobs on any thread but a worker's; the destructor
    likewise. */
class JobPool
{
public:
    /** Starts numThreads workers, each named threadName. */
    explicit JobPool (int numThreads, const juce::String& threadName = "Pool");

    /** Drops the queued jobs, waits for the running ones and for every worker to end. */
    ~JobPool();

    /** Queues a job; it runs on the first free worker. Ignored while the pool is being
        destroyed. */
    void addJob (std::function<void()> job);

    /** Jobs queued or running. */
    int getNumJobs() const;

    /** Drops the queued jobs and waits, without a time limit, until no job runs. Later jobs
        are accepted again. */
    void removeAllJobs();

private:
    class Worker;

    mutable std::mutex lock;
    std::condition_variable changed;
    std::deque<std::function<void()>> queue;
    int running = 0;
    bool stopping = false;
    std::vector<std::unique_ptr<Worker>> workers;

    bool takeNext (std::function<void()>& job);
    void finished();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JobPool)
};
