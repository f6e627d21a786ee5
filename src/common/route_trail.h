// The uplink router's trail: what each lookup found for one message, for an
// operator's dry run. The router works the same with or without an observer;
// without one it builds no trail texts at all.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace veldar {

class TRouteObserver {
  public:
    virtual ~TRouteObserver() = default;
    // `step` names the lookup or the router's step ("hall state", "task
    // validation", "account words", ...); `outcome` says what it found, in the
    // message's own code page 936.
    virtual void Step(const std::string& step, const std::string& outcome) = 0;
};

// Reports a step when there is an observer; `outcome` is a callable giving the
// text, so nothing is formatted for a router without one.
template <typename MakeOutcome>
void Trail(TRouteObserver* observer, const std::string& step, MakeOutcome&& outcome) {
    if (observer) observer->Step(step, std::forward<MakeOutcome>(outcome)());
}

// A lookup that ended on a database error, which the router swallows.
inline void TrailError(TRouteObserver* observer, const std::string& step, const std::exception& error) {
    Trail(observer, step, [&] { return std::string("database error: ") + error.what(); });
}

}  // namespace veldar
