#include "operations/records/opHolePatterns.h"

#include "operations/emitters/HoleCycle.h"
#include "operations/emitters/HolePattern.h"
#include "operations/records/DepthChecks.h"
#include "operations/records/opCircle.h"
#include "operations/records/opPocketCircle.h"

namespace {

// The smallest peck or depth step, as for the cut depth of the shapes.
constexpr double kSmallestPeck = 0.0001;

// Milled, pocketed and tapped holes need a diameter; the drilled types do not read it.
bool LacksDiameter(int type, double holeDia)
{
    return type > kHoleHandDrill && holeDia <= 0;
}

// The peck of the G83 and G73 cycles, which controllers refuse when it is not positive, and the
// depth step of milled and pocketed holes, refused as the circle each hole is cut as refuses it.
std::string CheckPeck(int type, double peck)
{
    if (peck >= kSmallestPeck) return {};
    if (type == kHoleDeep || type == kHolePeck) return "Z Step/Peck must be larger than Zero";
    if (type == kHoleMilled || type == kHolePocketed) return "Cut depth must be larger than Zero";
    return {};
}

constexpr const char* kBelowRapid = "Rapid Height below depth of drill";
constexpr const char* kBelowDepth = "Ztop of work below Depth of hole";
constexpr const char* kNoDiameter = "Hole diameter must be larger than Zero";

// A tap taps and does nothing else, and only a tap taps, with repetitions that tap the first
// hole, turning forward at a feed above zero and, like any, within the machine's. A milled or
// pocketed hole is cut as a circle or a circular pocket and, like them, needs a tool narrower
// than the hole, or the hole comes out as wide as the tool.
std::string CheckCycle(int type, double holeDia, const JobSetup& job, const ToolRecord* tool)
{
    if (tool && tool->IsTap() && type != kHoleTapped) return std::string(kTapOnlyTapsMessage);
    if (tool && type == kHoleMilled && tool->ToolDia >= holeDia) return kToolLargerThanCircle;
    if (tool && type == kHolePocketed && tool->ToolDia >= holeDia) return kToolLargerThanPocket;
    if (tool && !tool->IsTap() && type == kHoleTapped) return std::string(kTapCycleNeedsATapMessage);
    if (tool && type == kHoleTapped && !TapsTheFirstHole(*tool)) return std::string(kTapRepsMessage);
    if (tool && type == kHoleTapped && !TapFeedsForward(*tool, job.Units)) return std::string(kTapFeedMessage);
    if (tool && type == kHoleTapped && TapFeed(*tool, job.Units) > job.MaxFeed)
        return "Requested feed greater than Machine maximum";
    return {};
}

}  // namespace

std::string opHoleCircle::Check(const JobSetup& job, const ToolRecord* tool) const
{
    if (params.Num < 2) return "Must have more than 1 hole";
    if (params.Depth > job.Rapid) return kBelowRapid;
    if (params.Ztop > job.Rapid) return "Rapid Height below Top of work";
    if (params.Depth > params.Ztop) return kBelowDepth;
    if (LacksDiameter(params.Type, params.HoleDia)) return kNoDiameter;
    if (auto message = CheckPeck(params.Type, params.Peck); !message.empty()) return message;
    if (auto message = CheckClearance(job, params.Ztop); !message.empty()) return message;
    if (auto message = CheckCycle(params.Type, params.HoleDia, job, tool); !message.empty()) return message;
    return CheckPatternBounds(params);
}

// A line of one hole is valid.
std::string opHoleLine::Check(const JobSetup& job, const ToolRecord* tool) const
{
    if (params.Num < 1) return "Must have more than 1 hole";
    if (params.Depth > params.Ztop) return kBelowDepth;
    if (params.Depth > job.Rapid) return kBelowRapid;
    if (LacksDiameter(params.Type, params.HoleDia)) return kNoDiameter;
    if (auto message = CheckPeck(params.Type, params.Peck); !message.empty()) return message;
    if (auto message = CheckClearance(job, params.Ztop); !message.empty()) return message;
    if (auto message = CheckCycle(params.Type, params.HoleDia, job, tool); !message.empty()) return message;
    return CheckPatternBounds(params);
}

// A depth above the rapid height is refused like in the other patterns: drilling from below
// the rapid plane would run the tool into the work.
std::string opHoleList::Check(const JobSetup& job, const ToolRecord* tool) const
{
    if (params.Depth > job.Rapid) return kBelowRapid;
    if (params.Depth > params.Ztop) return kBelowDepth;
    if (LacksDiameter(params.Type, params.HoleDia)) return kNoDiameter;
    if (auto message = CheckPeck(params.Type, params.Peck); !message.empty()) return message;
    if (auto message = CheckClearance(job, params.Ztop); !message.empty()) return message;
    if (auto message = CheckCycle(params.Type, params.HoleDia, job, tool); !message.empty()) return message;
    return CheckPatternBounds(params);
}

std::string opHoleRectangle::Check(const JobSetup& job, const ToolRecord* tool) const
{
    if (params.NumLength < 2) return "Must have more than 1 hole in Length";
    if (params.NumWidth < 2) return "Must have more than 1 hole in Width";
    if (params.Depth > params.Ztop) return kBelowDepth;
    if (params.Depth > job.Rapid) return kBelowRapid;
    if (LacksDiameter(params.Type, params.HoleDia)) return kNoDiameter;
    if (auto message = CheckPeck(params.Type, params.Peck); !message.empty()) return message;
    if (auto message = CheckClearance(job, params.Ztop); !message.empty()) return message;
    if (auto message = CheckCycle(params.Type, params.HoleDia, job, tool); !message.empty()) return message;
    return CheckPatternBounds(params);
}
