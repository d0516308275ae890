/*
 * Runs queued functions on a fixed set of threads. Jobs are appended under the mutex, and each
 * worker loops through takeNext, the job itself and finished, so the queue, the running count and
 * the stopping flag change under one lock. The same condition variable serves workers waiting for
 * a job and removeAllJobs waiting for the running count to reach zero.
 */
#include "infra/JobPool.h"

class JobPool::Worker : public juce::Thread
{
public:
    Worker (JobPool& p, const juce::String& name) : juce::Thread (name), pool (p) {}

    void run() override
    {
        std::function<void()> job;

        while (pool.takeNext (job))
        {
            try
            {
                // An exception must not leave the loop: finished() has to follow every takeNext
                // that returned true, or the running count would never come back to zero.
                job();
            }
            catch (const std::exception& e)
            {
                juce::Logger::writeToLog (" ERROR, " + juce::String (e.what()));
            }
            catch (...)
            {
                juce::Logger::writeToLog (" ERROR, unknown error in a pool job");
            }

            job = nullptr;   // what the job holds goes before the next one starts
            pool.finished();
        }
    }

private:
    JobPool& pool;
};

//==============================================================================
JobPool::JobPool (int numThreads, const juce::String& threadName)
{
    for (int i = 0; i < juce::jmax (1, numThreads); ++i)
    {
        workers.push_back (std::make_unique<Worker> (*this, threadName));
        workers.back()->startThread();
    }
}

JobPool::~JobPool()
{
    {
        const std::lock_guard<std::mutex> sl (lock);
        stopping = true;
        queue.clear();
    }

    changed.notify_all();

    for (auto& w : workers)
        w->waitForThreadToExit (-1);

    workers.clear();
}

void JobPool::addJob (std::function<void()> job)
{
    if (job == nullptr)
        return;

    {
        const std::lock_guard<std::mutex> sl (lock);

        if (stopping)
            return;

        queue.push_back (std::move (job));
    }

    // Wakes everyone, because a single wake-up could land on a thread waiting in removeAllJobs,
    // which has no use for the new job.
    changed.notify_all();
}

int JobPool::getNumJobs() const
{
    const std::lock_guard<std::mutex> sl (lock);
    return (int) queue.size() + running;
}

void JobPool::removeAllJobs()
{
    std::unique_lock<std::mutex> sl (lock);
    queue.clear();
    // A job calling this would wait for itself, since it is counted in running.
    changed.wait (sl, [this] { return running == 0; });
}

bool JobPool::takeNext (std::function<void()>& job)
{
    std::unique_lock<std::mutex> sl (lock);
    changed.wait (sl, [this] { return stopping || ! queue.empty(); });

    if (stopping)
        return false;

    job = std::move (queue.front());
    queue.pop_front();
    ++running;
    return true;
}

void JobPool::finished()
{
    {
        const std::lock_guard<std::mutex> sl (lock);
        --running;
    }

    changed.notify_all();
}
