/*
 * Writes each listed feature picture as raw RGB bytes, three to a pixel, into the directory named
 * by TMP_PICS. Without that variable the test passes and writes nothing. The files carry no
 * header, so whoever reads them must know the width and height.
 */
#include "dialogs/shapes/FeaturePictures.h"
#include <gtest/gtest.h>
#include <wx/image.h>
#include <cstdlib>
#include <fstream>
TEST(TmpPictures, Dump)
{
    const char* dir = getenv("TMP_PICS");
    if (!dir) return;
    const std::pair<const char*, wxBitmap (*)()> all[] = {{"EngraveMeasure", FeaturePictures::EngraveMeasure}, {"InsideThread", FeaturePictures::InsideThread}, {"OutsideThread", FeaturePictures::OutsideThread}, {"Gear", FeaturePictures::Gear}, {"GearAxisLocation", FeaturePictures::GearAxisLocation}, {"GearCutDepth", FeaturePictures::GearCutDepth}, {"SplineShaft", FeaturePictures::SplineShaft}, {"SplineDepths", FeaturePictures::SplineDepths}};
    for (auto [name, f] : all) {
        wxImage img = f().ConvertToImage();
        std::ofstream(std::string(dir) + "/" + name + ".rgb", std::ios::binary).write(reinterpret_cast<const char*>(img.GetData()), img.GetWidth() * img.GetHeight() * 3);
    }
}
