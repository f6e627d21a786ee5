/*
 * Keeps armed faults in a mutex-guarded list, which RaiseArmedFault searches with the statement
 * text it is given. The earliest armed match is taken out and thrown as an AdoError. armedCount
 * mirrors the list's size, so an execution skips the lock and the regex searches while nothing is
 * armed.
 */
#include "ado/fault_seam.h"

#include <atomic>
#include <mutex>
#include <regex>
#include <vector>

#include "ado/internal.h"

namespace veldar::ado {
namespace {

struct Armed {
    std::regex pattern;
    Diagnostic diagnostic;
};

std::mutex mutex;
std::vector<Armed> armed;
std::atomic<int> armedCount{0};
std::atomic<int> fired{0};

}  // namespace

namespace fault {

void FailNextExecution(Fault fault) {
    std::lock_guard<std::mutex> lock(mutex);
    // A malformed pattern throws std::regex_error here, before the list or its count changes.
    armed.push_back({std::regex(fault.pattern, std::regex::ECMAScript | std::regex::icase),
                     {std::move(fault.sqlState), fault.nativeCode, std::move(fault.message)}});
    armedCount.store(static_cast<int>(armed.size()));
}

int ClearFaults() {
    std::lock_guard<std::mutex> lock(mutex);
    const int n = static_cast<int>(armed.size());
    armed.clear();
    armedCount.store(0);
    return n;
}

int FiredFaults() {
    return fired.load();
}

}  // namespace fault

namespace detail {

void RaiseArmedFault(const std::string& sql) {
    // Relaxed is enough for this shortcut, since the list itself is read under the lock.
    if (armedCount.load(std::memory_order_relaxed) == 0) return;
    std::unique_lock<std::mutex> lock(mutex);
    for (auto it = armed.begin(); it != armed.end(); ++it) {
        if (!std::regex_search(sql, it->pattern)) continue;
        // Moved out first, because erase destroys the element and invalidates the iterator.
        Diagnostic d = std::move(it->diagnostic);
        armed.erase(it);
        armedCount.store(static_cast<int>(armed.size()));
        fired.fetch_add(1);
        lock.unlock();
        throw AdoError(std::vector<Diagnostic>{std::move(d)});
    }
}

}  // namespace detail
}  // namespace veldar::ado
