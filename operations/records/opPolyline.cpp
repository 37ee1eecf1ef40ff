/*
 * Validates polylines and reads them from job-file lines more strictly than a plain field-by-field
 * read. FromJobLine checks the tag, the number of values and the enabled flag, then lets
 * PolylineParams::JobLineFields pass each field to a StrictReader, which takes the tokens in the
 * same order. An operation is returned only when no value failed.
 */
#include "operations/records/opPolyline.h"

#include "operations/paths/PolylineShape.h"
#include "operations/records/DepthChecks.h"

#include <type_traits>

std::string opPolyline::Check(const JobSetup& job, const ToolRecord*) const
{
    if (auto message = CheckDepths(job, params.Ztop, params.Zdepth, params.Zstep); !message.empty()) return message;
    return PolylineCutFault(params);
}

namespace {

// Reads each visited field from its token, strictly: the first value that is missing or is
// not a number of the field's kind gives the error.
class StrictReader {
public:
    explicit StrictReader(std::vector<std::string_view> tokens) : tokens(std::move(tokens)) {}

    void operator()(std::string_view name, int& v) { Read(name, v, "a whole number"); }
    void operator()(std::string_view name, double& v) { Read(name, v, "a number"); }
    const std::string& Error() const { return error; }

private:
    template <class T>
    void Read(std::string_view name, T& v, const char* kind)
    {
        // After the first error the remaining fields are skipped, so the message names the
        // earliest bad value.
        if (!error.empty()) return;
        const size_t index = next++;
        // The index is not checked here: FromJobLine must have matched the number of tokens to the
        // number of fields beforehand.
        const std::string_view token = tokens[index];
        double number = 0;
        T value{};
        bool ok = Numbers::ParseWholeDouble(token, number);
        // The comparison refuses a fraction: 2.5 can equal no int.
        if constexpr (std::is_same_v<T, int>) ok = ok && Numbers::ParseInt(token, value) && value == number;
        else value = number;
        if (ok) v = value;
        else error = "value " + std::to_string(index + 1) + " (" + std::string(name) + ") is not " + kind + ": \"" +
                     std::string(token) + "\"";
    }

    std::vector<std::string_view> tokens;
    size_t next = 0;
    std::string error;
};

}  // namespace

std::unique_ptr<Operation> opPolyline::FromJobLine(std::string_view rest, std::string* error)
{
    auto fail = [&](const std::string& why) -> std::unique_ptr<Operation> {
        if (error) *error = why;
        return nullptr;
    };
    const size_t bar = rest.find('|');
    const std::string_view enabledField = rest.substr(0, bar);
    auto tokens = JobLine::Split(bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1));
    if (tokens.front() != FindOperationType(kType)->tag) return fail("the tag is not POLYLINE");
    tokens.erase(tokens.begin());
    // The bar after the last value leaves one empty token at the end. Only that one is dropped, so
    // a second empty token still counts as a value.
    if (tokens.size() > 1 && tokens.back().empty()) tokens.pop_back();
    if (tokens.size() != kJobLineValues)
        return fail(std::to_string(tokens.size()) + " values where " + std::to_string(kJobLineValues) + " belong");
    int on = 1;
    if (!Numbers::ParseInt(enabledField, on)) return fail("the enabled flag is not a number");
    // Starts from default parameters that the reader overwrites; on an error the half-filled
    // operation is destroyed with the pointer.
    auto op = std::make_unique<opPolyline>(PolylineParams{});
    StrictReader reader(std::move(tokens));
    PolylineParams::JobLineFields(op->params, reader);
    if (!reader.Error().empty()) return fail(reader.Error());
    // Any number other than 0 enables the operation.
    op->enabled = on != 0;
    return op;
}
