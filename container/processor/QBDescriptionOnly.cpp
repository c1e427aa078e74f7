/*
 * A process-wide atomic count of live scopes; isActive() is true on any thread while at least one
 * exists.
 */
#include "container/processor/QBDescriptionOnly.h"

#include <atomic>

namespace
{
std::atomic<int> openScopes { 0 };
} // namespace

QBDescriptionOnly::QBDescriptionOnly() noexcept { ++openScopes; }
QBDescriptionOnly::~QBDescriptionOnly() { --openScopes; }

bool QBDescriptionOnly::isActive() noexcept { return openScopes.load() > 0; }
