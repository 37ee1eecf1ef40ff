#pragma once
// How an operation's depth is divided into passes, and small cut arithmetic.
#include <string>

// The process-wide Z-step strategy; only "Equal " (with the blank) selects equal passes.
void SetZStepStrategy(const std::string& s);
const std::string& ZStepStrategy();

// The step to cut with and, in count, the bound that pass numbers are compared with.
// A step of 0, a negative step or non-finite input never yields an endless pass count:
// such a step becomes the whole depth (one pass), and a depth of 0 gives no pass. Equal passes
// take a step that a saved job's four decimals give for the depth divided into whole passes as
// that division, and their step as saved reads back as their count, with the top and bottom
// as saved too, so that a job cuts the same passes and saves the same step after a save and
// reopen.
double CalcZPasses(double Ztop, double Zdepth, double Zstep, double& count);

// The second leg of a right triangle with hypotenuse b and leg a.
double RightTriangleLeg(double a, double b);

double DegToRad(double deg);
