#pragma once

// The socket library's sink as the client's windows implement it: it answers
// IUnknown and IVeltrixSink and counts no references (the window's own
// lifetime rules; it unregisters itself before it goes).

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
