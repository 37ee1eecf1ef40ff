#pragma once
// A controller on a profile whose loaded program text is generated through its own dialect,
// and the display records the generation left.
#include "core/controller/Controller.h"
#include "core/controller/ControllerTable.h"
#include "core/toolpath/ToolPath.h"
#include "tests/core/ControllerFixture.h"

#include <string>

class GenerationFixture : public ControllerFixture {
protected:
    // Loads the text, generates and waits; the number of records.
    int Generate(const std::string& program)
    {
        EXPECT_EQ(tvCntlLoadGcodeString(kInstance, program.c_str()), 0);
        EXPECT_EQ(tvToolPathGenerate(kInstance), 0);
        ControllerTable::Find(kInstance)->GetToolPath()->WaitForGeneration();
        int count = 0;
        void* record = nullptr;
        while (tvToolPathGetExecution(kInstance, count, &record, nullptr) == 0) ++count;
        return count;
    }
    const ToolPathDisplayRecord& Record(int index)
    {
        void* record = nullptr;
        EXPECT_EQ(tvToolPathGetExecution(kInstance, index, &record, nullptr), 0);
        return *static_cast<const ToolPathDisplayRecord*>(record);
    }
    std::string LastError()
    {
        char text[2048] = {};
        return tvCntlGetLastError(kInstance, text, sizeof text) == 0 ? text : "";
    }
};
