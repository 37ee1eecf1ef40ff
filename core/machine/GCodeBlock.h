#pragma once
// One parsed line of G-code: the words the block reader found, with their values, the G and
// M codes per modal group and the line's comment. The dialect's block execution reads it.
#include <array>
#include <cstdint>

namespace GCodeBlockDetail {
template <std::size_t N>
constexpr std::array<int, N> Absent()
{
    std::array<int, N> codes{};
    codes.fill(-1);
    return codes;
}
}  // namespace GCodeBlockDetail

// A block but for its comment, which is the larger part of it: a reset copies these alone.
struct GCodeBlockWords {
    static constexpr int kGroupCount = 21;    // G modal groups 0 to 20
    static constexpr int kMGroupCount = 10;   // M modal groups 0 to 9

    // Bits of word_flags: which words the line gave, and the macro statements read.
    enum Flag : std::uint32_t {
        A = 1u << 0, B = 1u << 1, C = 1u << 2, D = 1u << 3, E = 1u << 4, F = 1u << 5, H = 1u << 6, I = 1u << 7,
        J = 1u << 8, K = 1u << 9, L = 1u << 10, M = 1u << 11, P = 1u << 12, Q = 1u << 13, R = 1u << 14,
        S = 1u << 15,
        T = 1u << 16, U = 1u << 17, V = 1u << 18, W = 1u << 19, X = 1u << 20, Y = 1u << 21, Z = 1u << 22,
        IfRead = 1u << 23,
        IfTrue = 1u << 24, WhileRead = 1u << 25, WhileTrue = 1u << 26, SubNumberGiven = 1u << 27,
    };
    // The WHILE bits outlive the line; every other flag is cleared by Reset.
    static constexpr std::uint32_t kKeptFlags = WhileRead | WhileTrue;

    bool Has(Flag flag) const { return (word_flags & flag) != 0; }
    void Set(Flag flag) { word_flags |= flag; }
    void Put(Flag flag, bool on) { word_flags = on ? (word_flags | flag) : (word_flags & ~std::uint32_t(flag)); }

    std::uint32_t word_flags = 0;
    double a_number = -1.0;  // rotary words, scaled and mirrored
    double b_number = -1.0;
    double c_number = -1.0;
    double d_number = -1.0;
    int e_number = -1;
    double e_value = 0.0;  // E as read where it is a length (the 3D printer's filament)
    double f_number = -1.0;
    std::array<int, kGroupCount> g_modes = GCodeBlockDetail::Absent<kGroupCount>();  // G code times ten per group, -1 none
    int h_number = -1;                       // H truncated
    double h_value = 0.0;                    // H as read
    double i_number = 0.0;
    double j_number = 0.0;
    double k_number = 0.0;
    int l_number = -1;  // L truncated
    int last_m = -1;
    double l_value = 0.0;  // L as read
    int line_number = -1;  // N
    int motion_to_be = -1;
    int cycle_to_be = -1;
    int macro_to_be = -1;  // G66, G66.1 or G67 code
    int m_count = 0;
    std::array<int, kMGroupCount> m_modes = GCodeBlockDetail::Absent<kMGroupCount>();  // M code per group, -1 none
    double p_number = -1.0;
    double q_number = -1.0;
    double r_number = -1.0;
    double s_number = -1.0;
    double t_number = -1.0;
    double u_number = -1.0;
    double v_number = -1.0;
    double w_number = -1.0;
    double x_number = -1.0;  // X, Y, Z scaled and mirrored
    double y_number = -1.0;
    double z_number = -1.0;
    int sub_number = -1;  // P of an M98 block
    // Set by G65, G66, G66.1 and macro M codes: later words of the line are macro arguments.
    bool macro_arguments_only = false;
};

struct GCodeBlock : GCodeBlockWords {
    static constexpr int kCommentSize = 256;  // 255 characters and the terminating zero

    // Back to the state before a line: every word absent, no comment. I, J and K keep their
    // values (only their flags tell whether the line gave them).
    void Reset();

    // The last comment of the line, up to its terminating zero; what lies after that is left
    // from earlier lines and never read.
    std::array<char, kCommentSize> comment{};
};

inline void GCodeBlock::Reset()
{
    const double i = i_number, j = j_number, k = k_number;
    const std::uint32_t kept = word_flags & kKeptFlags;
    static const GCodeBlockWords kAbsent;  // copied, not built anew for every line
    static_cast<GCodeBlockWords&>(*this) = kAbsent;
    comment[0] = '\0';
    word_flags = kept;
    i_number = i;
    j_number = j;
    k_number = k;
}
