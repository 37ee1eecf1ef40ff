#pragma once
// Expected display-record bytes, built field by field, and the bytes of a recorded record.
#include "core/machine/ToolPathDisplayRecord.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

using Bytes = std::array<std::uint8_t, 68>;

// The expected bytes of a record, laid out field by field in little-endian order.
class ExpectedRecord {
public:
    ExpectedRecord& Byte(int offset, std::uint8_t value)
    {
        bytes[offset] = value;
        return *this;
    }
    ExpectedRecord& Float(int offset, float value) { return Put(offset, &value); }
    ExpectedRecord& Int(int offset, std::int32_t value) { return Put(offset, &value); }
    ExpectedRecord& Floats(int offset, std::vector<float> values)
    {
        for (float v : values) Float(offset, v), offset += 4;
        return *this;
    }
    const Bytes& Get() const { return bytes; }

private:
    ExpectedRecord& Put(int offset, const void* value)
    {
        const auto* p = static_cast<const std::uint8_t*>(value);
        for (int i = 0; i < 4; ++i) bytes[offset + i] = p[i];  // the machine is little-endian
        return *this;
    }
    Bytes bytes{};
};

inline Bytes BytesOf(const ToolPathDisplayRecord* record)
{
    Bytes bytes{};
    std::memcpy(bytes.data(), record, bytes.size());
    return bytes;
}
