#pragma once
// The depth checks most shape operations share.
#include "operations/params/JobSetup.h"

#include <string>
#include <string_view>

// Refusal of heights that would send the rapid moves between features through the clearance
// plane, where the descents stop: Clear above the top of the work.
inline constexpr std::string_view kRapidNotAboveClearanceMessage = "Rapid Height must be above the Clearance Height";
// Refusal of a clearance plane under the top of work: the rapid descents that stop there would
// plunge into the stock.
inline constexpr std::string_view kNegativeClearanceMessage = "Clearance Height cannot be negative";

// Empty when the clearance is not negative and the rapid height (an absolute Z) stands above the
// clearance plane of a top of work (Ztop + Clear); one of the messages above otherwise, and the
// rapid one for a value that is no number.
std::string CheckClearance(const JobSetup& job, double Ztop);

// Empty for a cut depth (step) of at least 0.0001, or under it by rounding alone (Equal passes
// write the step back as depth / passes); the refusal otherwise.
std::string CheckStep(double Zstep);

// In this order: a cut depth (step) as CheckStep asks, a top of work not above the rapid
// height, the clearance plane below it, a final depth below the top (finishMessage when not).
// Empty when all pass.
std::string CheckDepths(const JobSetup& job, double Ztop, double Zdepth, double Zstep,
                        const char* finishMessage = "Z finish must be less than Z start");
