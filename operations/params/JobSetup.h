#pragma once
// The job settings and the tool record that every emitter and validation reads.
#include <string>

struct JobSetup {
    std::string FileName;
    std::string Material;       // first column of the material's row in "Materials.txt"
    int MatNum = 0;             // 1-based row of the material; -1 means none chosen
    double SfmHss = 0;          // surface speeds of the material, feet per minute
    double SfmHssTin = 0;
    double SfmCarbide = 0;
    double SfmCarbideTin = 0;
    double FeedFactor = 1;      // "% Feed" of the material (1 is 100 %); not stored in job files
    double PlungeFactor = 1;    // "% Plunge" of the material; not stored in job files
    std::string CustomCode;     // written verbatim after the modal line of the header
    int Units = 0;              // 0 inch, 1 metric
    std::string Strategy;       // "Equal " or " As Entered", as printed in the header
    bool UseGcodeComments = false;
    double Rapid = 0;           // absolute Z of rapid moves between features
    double Clear = 0;           // clearance above the top of the work
    std::string ToolTableName;
    double MaxRPM = 0;
    double MaxFeed = 0;
    double MaxPlunge = 0;

    // The values of the job-file line, in order.
    template <class Self, class Visitor>
    static void JobLineFields(Self& r, Visitor&& v)
    {
        v("FileName", r.FileName), v("Material", r.Material), v("MatNum", r.MatNum), v("SfmHss", r.SfmHss),
            v("SfmHssTin", r.SfmHssTin), v("SfmCarbide", r.SfmCarbide), v("SfmCarbideTin", r.SfmCarbideTin),
            v("CustomCode", r.CustomCode), v("Units", r.Units), v("Strategy", r.Strategy),
            v("UseGcodeComments", r.UseGcodeComments), v("Rapid", r.Rapid), v("Clear", r.Clear),
            v("ToolTableName", r.ToolTableName), v("MaxRPM", r.MaxRPM), v("MaxFeed", r.MaxFeed),
            v("MaxPlunge", r.MaxPlunge);
    }
};
