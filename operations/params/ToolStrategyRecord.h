#pragma once
// The cutting data of a tool: what a tool strategy hands to the operations after it, and what
// a tool and a tool strategy check against the machine.
#include "operations/params/JobSetup.h"
#include "operations/params/ToolRecord.h"

#include <string>

struct ToolStrategyRecord {
    double SFM = 0;
    double ChipLoad = 0;
    double Speed = 0;
    double Feed = 0;
    double Plunge = 0;
    int Flood = 0;
    int Mist = 0;
    double RampAngle = 0;

    static ToolStrategyRecord Of(const ToolRecord& tool);
    void ApplyTo(ToolRecord& tool) const;

    template <class Self, class Visitor>
    static void JobLineFields(Self& r, Visitor&& v)
    {
        v("SFM", r.SFM), v("ChipLoad", r.ChipLoad), v("Speed", r.Speed), v("Feed", r.Feed), v("Plunge", r.Plunge),
            v("Flood", r.Flood), v("Mist", r.Mist), v("RampAngle", r.RampAngle);
    }
};

// The checks of cutting data, in order: least values, then the machine's maxima. A tool and
// a strategy differ only in the least plunge rate and its message.
std::string CheckCuttingData(const ToolStrategyRecord& d, const JobSetup& job, double minPlunge,
                             const char* plungeMessage);
