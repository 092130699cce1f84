// A program that ends while a background job is in the middle of a decode: the job holds decode
// memory and gives it back only once it is asked to stop. The job pool was made before the
// decode budget, so a pool that is only joined by its own static's destructor would let the job
// give the memory back into a budget that is already gone. A static made after the budget (and
// so destroyed before it) checks that the job has ended by then; exit code 3 says it had not.
#include <QCoreApplication>
#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/graphics/decode_budget.h"
#include "platform/win/background_job.h"

namespace {

using Job = kv::BackgroundJob<int>;

std::atomic<bool> g_reserved{false};
std::atomic<bool> g_ended{false};

struct EndedBeforeStatics {
    ~EndedBeforeStatics() {
        if (!g_ended) {
            std::fputs("the job was still running when the statics were destroyed\n", stderr);
            std::_Exit(3);
        }
    }
};
// Neither is ever destroyed: nobody cancels the job, as when a program quits mid-decode.
QObject* g_context = nullptr;
Job* g_job = nullptr;

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    g_context = new QObject;
    g_job = new Job(
        g_context,
        [](std::stop_token stop, const Job::Report&) {
            kv::DecodeBudget::Reservation memory;
            QString reason;
            if (!kv::DecodeBudget::Reserve(1024, &memory, &reason)) return 1;
            g_reserved = true;
            std::mutex mutex;
            std::condition_variable_any never;
            std::unique_lock lock(mutex);
            never.wait(lock, stop, [] { return false; });
            memory.Release();
            g_ended = true;
            return 0;
        },
        [](int) {});
    g_job->start();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!g_reserved && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    if (!g_reserved) return 2;
    static EndedBeforeStatics check;  // made after the budget: destroyed before it
    return 0;
}
