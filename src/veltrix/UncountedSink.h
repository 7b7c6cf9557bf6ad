#pragma once

// A sink of the socket library that counts no references: it answers
// IUnknown and IVeltrixSink, and its owner's lifetime rules (it unregisters
// itself before it goes). The client's windows implement the sink this way.

#include "IVeltrix.h"

class UncountedSink : public IVeltrixSink
{
public:
    int32_t QueryInterface(const TGuid& iid, void** object) override
    {
        if (iid == IUnknown::IID || iid == IVeltrixSink::IID) {
            *object = static_cast<IVeltrixSink*>(this);
            return ComResult::Ok;
        }
        *object = nullptr;
        return ComResult::NoInterface;
    }
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }

protected:
    ~UncountedSink() = default;
};
