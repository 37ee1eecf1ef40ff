#pragma once
// A small job for the shell's tests: job settings, tools, a tool strategy and circles, built
// from records so that every value is known.
#include "app/JobList.h"
#include "operations/records/opCircle.h"
#include "operations/records/opJobSettings.h"
#include "operations/records/opTool.h"
#include "operations/records/opToolStrategy.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace JobFixture {

inline JobSetup Job()
{
    JobSetup j;
    j.Material = "Aluminum";
    j.MatNum = 1;
    j.Strategy = " As Entered";
    j.Rapid = 1;
    j.Clear = 0.1;
    j.MaxRPM = 4500;
    j.MaxFeed = 100;
    j.MaxPlunge = 60;
    return j;
}

inline ToolRecord Tool(int number, double feed)
{
    ToolRecord t;
    t.ToolNum = number;
    t.ToolDia = t.UserDia = 0.25;
    t.Flutes = 2;
    t.SFM = 100;
    t.ChipLoad = 0.001;
    t.Speed = 1000;
    t.Feed = feed;
    t.Plunge = 5;
    return t;
}

inline ToolStrategyRecord Strategy(double feed)
{
    ToolStrategyRecord s = ToolStrategyRecord::Of(Tool(0, feed));
    s.Speed = 2000;
    return s;
}

inline CircleParams Circle(double x)
{
    CircleParams c;
    c.Xorign = x;
    c.Dia = 4;
    c.Zdepth = -0.5;
    c.Zstep = 0.25;
    return c;
}

inline std::unique_ptr<Operation> Disabled(std::unique_ptr<Operation> op)
{
    op->SetEnabled(false);
    return op;
}

// The job settings, a tool and three circles at X 1, 2 and 3, the second disabled.
inline void AppendFiveRows(JobList& jobs)
{
    jobs.Append(std::make_unique<opJobSettings>(Job()));
    jobs.Append(std::make_unique<opTool>(Tool(1, 10)));
    jobs.Append(std::make_unique<opCircle>(Circle(1)));
    jobs.Append(Disabled(std::make_unique<opCircle>(Circle(2))));
    jobs.Append(std::make_unique<opCircle>(Circle(3)));
}

// The bytes of a file the shell wrote.
inline std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace JobFixture
