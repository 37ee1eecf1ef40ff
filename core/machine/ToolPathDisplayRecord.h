#pragma once
// One recorded motion of a tool-path generation, and the record of the display file
// ("Display%d-<process>.dat"): 68 bytes, little-endian, floats in IEEE single precision, no header.
// Peers read the file record by record, so the layout below never changes.
#include <cstddef>
#include <cstdint>

struct ToolPathDisplayRecord {
    // Bits of `flags`. Bits 5 to 7 carry axis-mask bits 0 to 2; `axis_bits` carries bits 3 to 10.
    static constexpr std::uint8_t kStraight = 0x01;          // straight move (clear: arc)
    static constexpr std::uint8_t kRapid = 0x02;             // rapid straight move
    static constexpr std::uint8_t kIncremental = 0x04;       // G91 in force
    static constexpr std::uint8_t kCutterComp = 0x08;        // cutter radius compensation in force
    static constexpr std::uint8_t kCounterClockwise = 0x10;  // counter-clockwise arc
    static constexpr int kAxisMaskShift = 5;                 // axis-mask bits 0..2 in flags bits 5..7

    // An end coordinate of an axis the motion does not carry.
    static constexpr float kAbsentAxis = 1e-20f;

    std::uint8_t flags;
    std::uint8_t axis_bits;       // axis-mask bits 3 to 10
    std::uint16_t reserved0;      // 0
    float end[6];                 // X, Y, Z, A, B, C in work coordinates
    float centre[3];              // arc centre X, Y, Z in work coordinates
    float normal[3];              // arc plane normal: (0,0,1) G17, (0,1,0) G18, (1,0,0) G19
    std::int32_t source_line;     // program line index (from 0) within its container
    std::int32_t sequence_number; // the interpreter's count of lines read
    float feed_rate;
    std::uint8_t tool_offset;     // tool length offset number (H), 0 when none
    std::uint8_t coordinate_system; // 1 G54, 2 G55 ...; 0 for G28, G30 and G53 moves
    std::uint8_t container;       // 0 main program, n the n-th sub-program container
    std::uint8_t reserved1;       // 0

    bool IsStraight() const { return (flags & kStraight) != 0; }
    bool IsRapid() const { return (flags & kRapid) != 0; }
    bool IsCounterClockwise() const { return (flags & kCounterClockwise) != 0; }
    // The 11-bit axis mask: bit 0 X, 1 Y, 2 Z, 3 A, 4 B, 5 C.
    int AxisMask() const { return (flags >> kAxisMaskShift) | (axis_bits << 3); }
    void SetAxisMask(int mask)
    {
        flags = static_cast<std::uint8_t>((flags & 0x1F) | ((mask & 0x7) << kAxisMaskShift));
        axis_bits = static_cast<std::uint8_t>((mask >> 3) & 0xFF);
    }
};

static_assert(sizeof(ToolPathDisplayRecord) == 68);
static_assert(offsetof(ToolPathDisplayRecord, flags) == 0);
static_assert(offsetof(ToolPathDisplayRecord, axis_bits) == 1);
static_assert(offsetof(ToolPathDisplayRecord, reserved0) == 2);
static_assert(offsetof(ToolPathDisplayRecord, end) == 4);
static_assert(offsetof(ToolPathDisplayRecord, centre) == 28);
static_assert(offsetof(ToolPathDisplayRecord, normal) == 40);
static_assert(offsetof(ToolPathDisplayRecord, source_line) == 52);
static_assert(offsetof(ToolPathDisplayRecord, sequence_number) == 56);
static_assert(offsetof(ToolPathDisplayRecord, feed_rate) == 60);
static_assert(offsetof(ToolPathDisplayRecord, tool_offset) == 64);
static_assert(offsetof(ToolPathDisplayRecord, coordinate_system) == 65);
static_assert(offsetof(ToolPathDisplayRecord, container) == 66);
static_assert(offsetof(ToolPathDisplayRecord, reserved1) == 67);
