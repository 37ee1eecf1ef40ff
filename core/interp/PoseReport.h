#pragma once
// Inside the pose library only: how an operation hands back its status.
#include "core/interp/PoseMath.h"

#include <algorithm>
#include <initializer_list>

// Stores the status in pose_error and answers it.
inline int pose_report(int status)
{
    pose_error = status;
    return status;
}

// The status of an operation built from several steps: NotNormalized when any step failed.
inline int pose_report_steps(std::initializer_list<int> steps)
{
    const bool failed = std::any_of(steps.begin(), steps.end(), [](int s) { return s != PoseStatus::Ok; });
    return pose_report(failed ? PoseStatus::NotNormalized : PoseStatus::Ok);
}
