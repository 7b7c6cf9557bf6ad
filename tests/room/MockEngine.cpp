#include "MockEngine.h"

std::vector<MockEngine*> MockEngine::next;

MockEngine::MockEngine()
{
    // Calls nobody asked about are allowed, and quiet.
    ON_CALL(*this, Release()).WillByDefault(testing::Return(0));
}

int32_t MockEngine::factory(IClientEngine** engine)
{
    if (next.empty()) {
        *engine = nullptr;
        return ComResult::NotImplemented;
    }
    *engine = next.front();
    next.erase(next.begin());
    return ComResult::Ok;
}
