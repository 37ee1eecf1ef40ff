#pragma once
// The common base of the core's objects that are polled.
class TorvoObject {
public:
    virtual ~TorvoObject() = default;
    virtual void Poll() = 0;
};
