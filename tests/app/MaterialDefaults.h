#pragma once
// "Materials.txt" as a first use creates it, byte for byte.
inline constexpr const char* kDefaultMaterialBytes =
    "Aluminum,500,650,850,1000,1,.5\r\n"
    "Steel,95,130,250,250,1,.5\r\n"
    "Brass,260,325,550,750,1,.5\r\n"
    "Cast Iron, 95,110,225,270,1,.5\r\n"
    "Other,100,100,100,100,1,.5\r\n";
