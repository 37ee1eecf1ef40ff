/*
 * Hands out the stored G-code, or a lasting empty string when disabled.
 */
#include "operations/records/Operation.h"

const std::string& Operation::GetGcodeText() const
{
    static const std::string empty;
    return enabled ? gcode : empty;
}
