/*
 * Moves eight cutting values between a full tool record and the smaller strategy record, leaving
 * the tool's identity and tap data alone, and checks such values against fixed minimums and the
 * machine's limits.
 */
#include "operations/params/ToolStrategyRecord.h"

ToolStrategyRecord ToolStrategyRecord::Of(const ToolRecord& t)
{
    // The values are matched by position, so this order must follow the field declarations.
    return {t.SFM, t.ChipLoad, t.Speed, t.Feed, t.Plunge, t.Flood, t.Mist, t.RampAngle};
}

void ToolStrategyRecord::ApplyTo(ToolRecord& t) const
{
    t.SFM = SFM;
    t.ChipLoad = ChipLoad;
    t.Speed = Speed;
    t.Feed = Feed;
    t.Plunge = Plunge;
    t.Flood = Flood;
    t.Mist = Mist;
    t.RampAngle = RampAngle;
}

std::string CheckCuttingData(const ToolStrategyRecord& d, const JobSetup& job, double minPlunge,
                             const char* plungeMessage)
{
    // The first failing check decides the message; a value equal to its limit passes, and an empty
    // string means success.
    if (d.SFM < 1) return "Surface Feet per Minute must be larger than 1";
    if (d.ChipLoad < 0.0001) return "Chip Load must be larger than .0001";
    if (d.Speed < 10) return "Spiindle speed must be greater than 10";
    if (d.Feed < 0.001) return "Feed must be greater than .001";
    if (d.Plunge < minPlunge) return plungeMessage;
    if (d.Speed > job.MaxRPM) return "Requested speed greater than Machine maximum";
    if (d.Feed > job.MaxFeed) return "Requested feed greater than Machine maximum";
    if (d.Plunge > job.MaxPlunge) return "Requested Plunge greater than Machine maximum";
    return {};
}
