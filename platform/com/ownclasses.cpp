#include "com/com.h"

namespace {

// The layer's own classes, each with the function that hands out its class
// object. The speech API's enumerator and audio destination join here as the
// speech module provides them.
constexpr std::span<const ComOwnClass> kOwnClasses{};

std::span<const ComOwnClass> gOwnClasses = kOwnClasses;

}  // namespace

std::span<const ComOwnClass> ComOwnClasses() { return gOwnClasses; }

void ComReplaceOwnClasses(std::span<const ComOwnClass> table) { gOwnClasses = table.empty() ? kOwnClasses : table; }
