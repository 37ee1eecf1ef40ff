#pragma once
// Lines that several emitters write alike.
#include <string>

// "(Ztop: <top> Zdepth: <depth> Zstep: <step>)", numbers "%.4f " with their blank.
std::string DepthComment(double top, double depth, double step);

// "(will make  <count> cuts of:  <step>)".
std::string PassComment(double count, double step);

// The rotary-axis turn between teeth: "G0 A 00 " before the first, then "G0 A <angle> ".
std::string AxisIndexLine(double angle);
std::string AxisHomeLine();
