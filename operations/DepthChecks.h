#pragma once
// The depth checks most shape operations share.
#include "operations/JobSetup.h"

#include <string>

// In this order: a cut depth (step) of at least 0.0001, a top of work not above the rapid
// height, a final depth below the top (finishMessage when not). Empty when all pass.
std::string CheckDepths(const JobSetup& job, double Ztop, double Zdepth, double Zstep,
                        const char* finishMessage = "Z finish must be less than Z start");
