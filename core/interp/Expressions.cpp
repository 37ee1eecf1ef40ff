// Values of words: numbers, bracketed expressions, parameter references and unary functions.
#include "core/interp/GCodeInterpreter.h"

#include "core/interp/Canon.h"
#include "core/interp/InterpreterTrace.h"

#include <cmath>
#include <cstring>
#include <string_view>

namespace {

// Angles are degrees. They convert, and the functions run, in long double, so that the
// common angles come out exact (sin[30] is 0.5, asin[-0.5] is -30): fix, fup and round
// would turn a last bit astray into a whole unit (fix[asin[-0.5]] read -31).
constexpr long double kPi = 3.141592653589793238462643383279502884L;

long double Radians(double degrees)
{
    // The product is taken in long double because kPi is one; the double argument is widened
    // before anything is rounded.
    return degrees * kPi / 180;
}

double Degrees(long double radians)
{
    // The cast is the last step, so the result is rounded to double once, after the scaling, and
    // not at each operation.
    return static_cast<double>(radians * 180 / kPi);
}

// The order carries meaning: execute_binary sends everything up to kTimes to execute_binary1 and
// the rest to execute_binary2, so a new operator has to be placed on the side that handles it.
// Numbering starts at 1 because MatchName returns 0 for no match.
enum BinaryOp {
    kDivide = 1, kMod, kPower, kTimes, kAnd, kXor, kMinus, kOr, kPlus, kCloseBracket,
    kLt, kEq, kNe, kLe, kGe, kGt,
};
enum UnaryOp {
    kAbs = 1, kAcos, kAsin, kAtan, kCos, kExp, kFix, kFup, kLn, kRound, kSin, kSqrt, kTan, kGoto,
};

// The op is a BinaryOp or a UnaryOp depending on the table it stands in. The two enums overlap
// (kDivide and kAbs are both 1), so a number means something only together with its table.
struct OperatorName {
    std::string_view text;
    int op;
};

// Binary operators written as words, and the unary functions.
constexpr OperatorName kWordOperators[] = {
    {"mod", kMod}, {"and", kAnd}, {"xor", kXor}, {"or", kOr}, {"lt", kLt}, {"eq", kEq},
    {"ne", kNe},   {"le", kLe},   {"ge", kGe},   {"gt", kGt},
};
constexpr OperatorName kUnaryNames[] = {
    {"abs", kAbs}, {"acos", kAcos}, {"asin", kAsin}, {"atan", kAtan}, {"cos", kCos},
    {"exp", kExp}, {"fix", kFix},   {"fup", kFup},   {"goto", kGoto}, {"ln", kLn},
    {"round", kRound}, {"sin", kSin}, {"sqrt", kSqrt}, {"tan", kTan},
};

// Matches one of names at the position; 0 when none stands there.
template <std::size_t N>
int MatchName(const char* line, int& position, const OperatorName (&names)[N])
{
    // The first name that is a prefix of the text wins, whatever follows it. No name in either
    // table begins with another one; a longer name that did would have to be listed before the
    // shorter. The position moves only on a match, so callers can still look at the offending
    // letter afterwards.
    for (const auto& name : names) {
        if (std::strncmp(line + position, name.text.data(), name.text.size()) == 0) {
            position += int(name.text.size());
            return name.op;
        }
    }
    return 0;
}

}  // namespace

// Reads one operand and leaves the position behind it, recursing through brackets and functions. A
// leading minus belongs to the operand and so binds tighter than any operator: [-2**2] is (-2)**2
// = 4, while [0-2**2] is -4.
int GCodeInterpreter::read_real_value(char* line, int& position, double& value, ParameterBlock& parameters,
                                      bool implied_decimal)
{
    INTERP_CHECK(line[position] == '\0', kErrorNoCharactersFoundInReadingRealValue);
    const bool negative = line[position] == '-';
    if (negative) ++position;
    const char c = line[position];
    // The first character alone picks the reader, and only lower-case letters lead to a function
    // name. The implied_decimal flag reaches plain numbers only; operands within brackets are read
    // with it off.
    if (c == '[') INTERP_PASS(read_real_expression(line, position, value, parameters));
    else if (c == '#') INTERP_PASS(read_parameter(line, position, value, parameters));
    else if (c >= 'a' && c <= 'z') INTERP_PASS(read_unary(line, position, value, parameters));
    else INTERP_PASS(read_real_number(line, position, value, implied_decimal));
    // A value that overflowed, or an undefined one, would reach coordinates and feeds.
    INTERP_CHECK(!std::isfinite(value), kErrorValueNotFinite);
    if (negative) value = -value;
    return 0;
}

// Evaluates from '[' to its matching ']' and leaves the position after it. For [2+3*4**2] the
// levels fill with 2+, 3* and 4**; the ']' then folds them from the top: 4**2 = 16, 3*16 = 48,
// 2+48 = 50.
int GCodeInterpreter::read_real_expression(char* line, int& position, double& value, ParameterBlock& parameters)
{
    // Operator precedence with a stack: each level holds a value and the operator after it;
    // precedences rise strictly up the stack, so it never holds more than four levels.
    constexpr int kDepth = 5;
    double values[kDepth];
    int ops[kDepth];
    INTERP_CHECK(line[position] != '[', kErrorBugFunctionShouldNotHaveBeenCalled);
    ++position;
    INTERP_PASS(read_real_value(line, position, values[0], parameters, false));
    INTERP_PASS(read_operation(line, position, ops[0]));
    int i = 1;
    // The closing bracket counts as an operator of the lowest precedence, so it never opens a
    // level and folds all that are open. It reaches ops[0] only when values[0] holds the whole
    // result.
    while (ops[0] != kCloseBracket) {
        INTERP_CHECK(i >= kDepth, kErrorUnclosedExpression);
        INTERP_PASS(read_real_value(line, position, values[i], parameters, false));
        INTERP_PASS(read_operation(line, position, ops[i]));
        // Only a strictly higher precedence opens a new level. Equal ones are folded at once,
        // which makes operators work left to right, powers included: [8-3-2] is 3 and [2**3**2] is
        // 64.
        if (operator_precedence(ops[i]) > operator_precedence(ops[i - 1])) {
            ++i;
            continue;
        }
        INTERP_PASS(execute_binary(values[i - 1], ops[i - 1], values[i]));
        ops[i - 1] = ops[i];
        // The operator just moved down may also bind no tighter than the one below it, so folding
        // goes on until the precedences rise strictly again. Without this, the 48 in the example
        // above would not be added to the 2.
        while (i > 1 && operator_precedence(ops[i - 1]) <= operator_precedence(ops[i - 2])) {
            --i;
            INTERP_PASS(execute_binary(values[i - 1], ops[i - 1], values[i]));
            ops[i - 1] = ops[i];
        }
    }
    value = values[0];
    return 0;
}

int GCodeInterpreter::read_operation(char* line, int& position, int& op)
{
    const char c = line[position];
    switch (c) {
    case '+': op = kPlus; break;
    case '-': op = kMinus; break;
    case '/': op = kDivide; break;
    case ']': op = kCloseBracket; break;
    case '*':
        if (line[position + 1] == '*') {
            op = kPower;
            // Steps over the first star only; the increment shared by the symbol operators takes
            // the second.
            ++position;
        } else {
            op = kTimes;
        }
        break;
    default:
        op = MatchName(line, position, kWordOperators);
        // MatchName has already moved past the word, so the increment at the end must not run for
        // it.
        if (op != 0) return 0;
        switch (c) {
        // The line ended where an operator or ']' was due, so the bracket was never closed.
        case '\0': INTERP_ERROR(kErrorUnclosedExpression);
        case 'a': INTERP_ERROR(kErrorUnknownOperationNameStartingWithA);
        case 'e': INTERP_ERROR(kErrorUnknownOperationNameStartingWithE);
        case 'g': INTERP_ERROR(kErrorUnknownOperationNameStartingWithG);
        case 'l': INTERP_ERROR(kErrorUnknownOperationNameStartingWithL);
        case 'm': INTERP_ERROR(kErrorUnknownOperationNameStartingWithM);
        case 'n': INTERP_ERROR(kErrorUnknownOperationNameStartingWithN);
        case 'o': INTERP_ERROR(kErrorUnknownOperationNameStartingWithO);
        case 'x': INTERP_ERROR(kErrorUnknownOperationNameStartingWithX);
        default: INTERP_ERROR(kErrorUnknownOperation);
        }
    }
    ++position;
    return 0;
}

int GCodeInterpreter::read_operation_unary(char* line, int& position, int& op)
{
    op = MatchName(line, position, kUnaryNames);
    if (op != 0) return 0;
    switch (line[position]) {
    case 'a': INTERP_ERROR(kErrorUnknownWordStartingWithA);
    case 'c': INTERP_ERROR(kErrorUnknownWordStartingWithC);
    case 'e': INTERP_ERROR(kErrorUnknownWordStartingWithE);
    case 'f': INTERP_ERROR(kErrorUnknownWordStartingWithF);
    case 'g': INTERP_ERROR(kErrorUnknownWordStartingWithG);
    case 'l': INTERP_ERROR(kErrorUnknownWordStartingWithL);
    case 'r': INTERP_ERROR(kErrorUnknownWordStartingWithR);
    case 's': INTERP_ERROR(kErrorUnknownWordStartingWithS);
    case 't': INTERP_ERROR(kErrorUnknownWordStartingWithT);
    default: INTERP_ERROR(kErrorUnknownWordWhereUnaryOperationCouldBe);
    }
}

// Comparisons and logical operators share the level of plus and minus, so they too go left to
// right: [5gt2+1] is (5gt2)+1 = 2, and a sum on the right of a comparison needs its own brackets.
int GCodeInterpreter::operator_precedence(int op)
{
    switch (op) {
    case kCloseBracket: return 1;
    case kDivide: case kMod: case kTimes: return 3;
    case kPower: return 4;
    case kAnd: case kXor: case kMinus: case kOr: case kPlus:
    case kLt: case kEq: case kNe: case kLe: case kGe: case kGt: return 2;
    default: return 0;
    }
}

// Only looks, without moving the position. The list repeats the operators that read_operation
// accepts and has to be kept in step with it; "*" covers "**" as well, since just the beginning is
// compared.
bool GCodeInterpreter::is_binary_operator(const char* line, int position) const
{
    static constexpr std::string_view kTexts[] = {"*", "+", "-", "/", "]", "and", "eq", "ge",
                                                  "gt", "le", "lt", "mod", "ne", "or", "xor"};
    for (const auto text : kTexts)
        if (std::strncmp(line + position, text.data(), text.size()) == 0) return true;
    return false;
}

int GCodeInterpreter::execute_binary(double& left, int op, double right)
{
    INTERP_PASS(op <= kTimes ? execute_binary1(left, op, right) : execute_binary2(left, op, right));
    return 0;
}

// The result replaces the left operand. Overflow is not tested per operation; read_real_value
// rejects a bracket whose value comes back not finite.
int GCodeInterpreter::execute_binary1(double& left, int op, double right)
{
    switch (op) {
    case kDivide:
        INTERP_CHECK(right == 0.0, kErrorAttemptToDivideByZero);
        left /= right;
        return 0;
    case kMod: {
        // A zero divisor has no remainder: fmod would give NaN.
        INTERP_CHECK(right == 0.0, kErrorAttemptToDivideByZero);
        left = std::fmod(left, right);
        // fmod takes the sign of the dividend, so a negative remainder is shifted up by the size
        // of the divisor: -7 mod 3 gives -1, then 2. The result is not negative whatever the sign
        // of the divisor.
        if (left < 0.0) left += std::fabs(right);
        return 0;
    }
    case kPower:
        // A negative base has a real power only for a whole exponent; pow would return NaN
        // otherwise.
        INTERP_CHECK(left < 0.0 && std::floor(right) != right, kErrorAttemptToRaiseNegativeToNonIntegerPower);
        left = std::pow(left, right);
        return 0;
    case kTimes:
        left *= right;
        return 0;
    default:
        INTERP_ERROR(kErrorBugUnknownOperation);
    }
}

int GCodeInterpreter::execute_binary2(double& left, int op, double right)
{
    switch (op) {
    // For the logical operators any value other than exactly zero is true, and the results are 1
    // or 0.
    case kAnd: left = (left != 0.0 && right != 0.0) ? 1.0 : 0.0; return 0;
    case kXor: left = ((left != 0.0) != (right != 0.0)) ? 1.0 : 0.0; return 0;
    case kMinus: left -= right; return 0;
    case kOr: left = (left != 0.0 || right != 0.0) ? 1.0 : 0.0; return 0;
    case kPlus: left += right; return 0;
    case kLt: left = left < right ? 1.0 : 0.0; return 0;
    // Equality has a tolerance, but the ordering comparisons are exact. With 1.00005 and 1, both
    // eq and gt give 1, while le gives 0.
    case kEq: left = std::fabs(left - right) < 0.0001 ? 1.0 : 0.0; return 0;
    case kNe: left = std::fabs(left - right) >= 0.0001 ? 1.0 : 0.0; return 0;
    case kLe: left = left <= right ? 1.0 : 0.0; return 0;
    case kGe: left = left >= right ? 1.0 : 0.0; return 0;
    case kGt: left = left > right ? 1.0 : 0.0; return 0;
    default: INTERP_ERROR(kErrorBugUnknownOperation);
    }
}

int GCodeInterpreter::execute_unary(double& value, int op)
{
    switch (op) {
    case kAbs: value = std::fabs(value); return 0;
    case kAcos:
        // Outside -1 to 1 the arc cosine is undefined and would give NaN; the check names the
        // cause before that happens.
        INTERP_CHECK(value < -1.0 || value > 1.0, kErrorArgumentToAcosOutOfRange);
        value = Degrees(std::acos(static_cast<long double>(value)));
        return 0;
    case kAsin:
        INTERP_CHECK(value < -1.0 || value > 1.0, kErrorArgumentToAsinOutOfRange);
        value = Degrees(std::asin(static_cast<long double>(value)));
        return 0;
    case kAtan: value = Degrees(std::atan(static_cast<long double>(value))); return 0;
    case kCos: value = static_cast<double>(std::cos(Radians(value))); return 0;
    case kExp: value = std::exp(value); return 0;
    // This rounds down and not towards zero, and fup rounds up: fix[-2.5] is -3 and fup[-2.5] is
    // -2.
    case kFix: value = std::floor(value); return 0;
    case kFup: value = std::ceil(value); return 0;
    case kLn:
        INTERP_CHECK(value <= 0.0, kErrorZeroOrNegativeArgumentToLn);
        value = std::log(value);
        return 0;
    // A value rounded to zero is zero, not "-0", whose sign an atan would still see.
    case kRound: value = std::round(value) + 0.0; return 0;
    case kSin: value = static_cast<double>(std::sin(Radians(value))); return 0;
    case kSqrt:
        INTERP_CHECK(value < 0.0, kErrorNegativeArgumentToSqrt);
        value = std::sqrt(value);
        return 0;
    case kTan: value = static_cast<double>(std::tan(Radians(value))); return 0;
    case kGoto:
        // The hook gets the value cut towards zero, while the expression goes on with the value as
        // it was: goto[2.7] passes 2 and yields 2.7. It is called during evaluation, at the moment
        // the function is reached.
        if (canon != nullptr) canon->UnaryHook(std::trunc(value));
        return 0;
    default: INTERP_ERROR(kErrorBugUnknownOperation);
    }
}

int GCodeInterpreter::read_unary(char* line, int& position, double& value, ParameterBlock& parameters)
{
    int op = 0;
    INTERP_PASS(read_operation_unary(line, position, op));
    INTERP_CHECK(line[position] != '[', kErrorLeftBracketMissingAfterUnaryOperationName);
    INTERP_PASS(read_real_expression(line, position, value, parameters));
    // The arc tangent may have a second bracket that is still unread, so it needs the line and the
    // position, which execute_unary does not get.
    if (op == kAtan) INTERP_PASS(read_atan(line, position, value, parameters));
    else INTERP_PASS(execute_unary(value, op));
    return 0;
}

int GCodeInterpreter::read_atan(char* line, int& position, double& value, ParameterBlock& parameters)
{
    // A slash right after the first bracket always belongs to the arc tangent and is never a
    // division, so it must be followed by another bracket. To divide the angle, the function needs
    // brackets of its own: [[atan[1]]/3] is 15.
    if (line[position] != '/') {
        value = Degrees(std::atan(static_cast<long double>(value)));
        return 0;
    }
    ++position;
    INTERP_CHECK(line[position] != '[', kErrorLeftBracketMissingAfterSlashWithAtan);
    double x = 0.0;
    INTERP_PASS(read_real_expression(line, position, x, parameters));
    // The signs of both arguments choose the quadrant, and a zero second argument is allowed:
    // atan[1]/[-1] is 135 and atan[1]/[0] is 90, where a quotient would give -45 or fail.
    value = Degrees(std::atan2(static_cast<long double>(value), static_cast<long double>(x)));
    return 0;
}
