/*
 * Holds the single AppState in a function-local static pointer created on first use; Glob
 * dereferences it and ResetAppState replaces it with a fresh object.
 */
#include "common/AppState.h"

namespace {
std::unique_ptr<AppState>& stateStore()
{
    static std::unique_ptr<AppState> s = std::make_unique<AppState>();
    return s;
}
} // namespace

AppState& Glob()
{
    return *stateStore();
}

void ResetAppState()
{
    stateStore() = std::make_unique<AppState>();
}
