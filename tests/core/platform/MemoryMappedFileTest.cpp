/*
 * Checks a class that maps a file into memory, for reading only or for reading and writing. The
 * tests create files in a temporary folder, open them and look at the mapped bytes, at the
 * object's state after closing or failing, and at the file itself. Failures come in two kinds:
 * opening an object that is already open returns false, while a file that cannot be mapped or is
 * held by another object throws.
 */
#include "core/platform/MemoryMappedFile.h"

#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>

namespace {

class MemoryMappedFileTest : public testing::Test {
protected:
    TempHome temp;

    std::string Write(const std::string& name, const std::string& bytes)
    {
        const auto path = (temp.Path() / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static std::string_view View(const wxMemoryMappedFile& file)
    {
        // The view is built from the size because mapped bytes carry no terminating zero. It is
        // valid only while the file stays open.
        return {static_cast<const char*>(file.GetData()), file.GetSize()};
    }
};

TEST_F(MemoryMappedFileTest, MapsAProgramReadOnly)
{
    const auto path = Write("part.tap", "G0 X1\r\nG1 Y2\r\nM30\r\n");
    wxMemoryMappedFile file;
    ASSERT_TRUE(file.Open(path, true));
    EXPECT_TRUE(file.IsOpen());
    EXPECT_TRUE(file.IsReadOnly());
    EXPECT_EQ(file.GetFileName(), path);
    EXPECT_EQ(View(file), "G0 X1\r\nG1 Y2\r\nM30\r\n");
}

TEST_F(MemoryMappedFileTest, ReadWriteMappingWritesBackOnClose)
{
    const auto path = Write("Display0.dat", "abcd");
    wxMemoryMappedFile file;
    ASSERT_TRUE(file.Open(path, false));
    static_cast<char*>(file.GetData())[1] = 'X';
    // The change was made directly in the mapped memory; closing must come before the file is read
    // back.
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetData(), nullptr);
    EXPECT_EQ(file.GetSize(), 0u);
    EXPECT_EQ(file.GetFileName(), "");
    file.Close();  // a second close is harmless
    EXPECT_EQ(Read(path), "aXcd");
}

TEST_F(MemoryMappedFileTest, SecondOpenKeepsTheFirstMapping)
{
    const auto first = Write("a.tap", "first");
    const auto second = Write("b.tap", "second");
    wxMemoryMappedFile file;
    ASSERT_TRUE(file.Open(first, true));
    EXPECT_FALSE(file.Open(second, true));
    EXPECT_EQ(View(file), "first");
    EXPECT_EQ(file.GetFileName(), first);
}

TEST_F(MemoryMappedFileTest, ReadersShareAFileAWriterHoldsItAlone)
{
    const auto path = Write("shared.tap", "G0 X0\r\n");
    wxMemoryMappedFile reader1, reader2, writer;
    ASSERT_TRUE(reader1.Open(path, true));
    ASSERT_TRUE(reader2.Open(path, true));
    // Both readers have to close before the writer can open, and the open writer then shuts out
    // even a reader.
    EXPECT_THROW(writer.Open(path, false), wxMemoryMappedFileShareViolationException);
    EXPECT_FALSE(writer.IsOpen());
    reader1.Close();
    reader2.Close();
    ASSERT_TRUE(writer.Open(path, false));
    EXPECT_THROW(reader1.Open(path, true), wxMemoryMappedFileShareViolationException);
}

TEST_F(MemoryMappedFileTest, FilesThatCannotBeMappedThrowTheirOwnException)
{
    wxMemoryMappedFile file;
    // A throwing open must leave the object looking as if it had never been opened, with no
    // half-set name or pointer.
    const auto expectClosed = [&] {
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(file.GetData(), nullptr);
        EXPECT_EQ(file.GetFileName(), "");
    };
    EXPECT_THROW(file.Open((temp.Path() / "missing.tap").string(), true), wxMemoryMappedFileNotFound);
    expectClosed();
    EXPECT_THROW(file.Open(Write("empty.tap", ""), true), wxMemoryMappedFileEmptyException);
    expectClosed();
    // A folder is refused with the same exception in either mode.
    for (bool readOnly : {true, false}) {
        EXPECT_THROW(file.Open(temp.Path().string(), readOnly), wxMemoryMappedInvalidFileType);
        expectClosed();
    }
    // The object is still usable after the failures.
    EXPECT_TRUE(file.Open(Write("ok.tap", "M30"), true));
}

TEST(MemoryMappedFileException, CarriesTheErrorCodeAndItsText)
{
    const wxMemoryMappedFileException error(EACCES);
    // Built from strerror, since the wording of the text differs between platforms.
    EXPECT_EQ(error.Message(), "error " + std::to_string(EACCES) + ": " + std::strerror(EACCES));
    EXPECT_STREQ(error.what(), error.Message().c_str());
}

}  // namespace
